// The morph modifier made for a new host node with shapes, its channels,
// the controllers the shape animation asks for, and dialog 106's choice.
#include "ImportStepsFixture.h"

#include "geometry/ZuMoxShape.h"
#include "plugin/MoxMaxResources.h"
#include "plugin/MorphMergeChoice.h"
#include "platform/hostsdk/Dialogs.h"
#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/Modifiers.h"

#include <string>

using namespace stepstest;

namespace {

// Feeds a mesh with shapes through the importer: Shaped builds the file node, Run imports it, and
// MorphOf fetches the modifier that the host node ended up with.
class MorphTest : public StepsTest
{
protected:
    // A mesh node of three points with a shape per count: shape i named Si,
    // its points (i, p, 0.5).
    ZuMoxNode* Shaped(const char* name, const std::vector<int>& counts)
    {
        ZuMoxMesh* mesh = import->GetManager().CreateMesh();
        mesh->InitControlPoints(3);
        for (std::size_t i = 0; i < counts.size(); ++i) {
            ZuMoxShape* shape = import->GetManager().CreateShape();
            shape->InitControlPoints(counts[i]);
            for (int p = 0; p < counts[i]; ++p)
                shape->GetControlPoints()[p] = ZugeTVector(double(i), p, 0.5, 1);
            // A check that only records the failure: the fatal ASSERT form returns without a
            // value, which a function returning a node does not allow.
            EXPECT_GE(mesh->AddShape(shape, ("S" + std::to_string(i)).c_str()), 0);
        }
        return Add(name, mesh);
    }
    static MorphModifier* MorphOf(const char* node)
    {
        return dynamic_cast<MorphModifier*>(FindMorpherModifier(Node(node)));
    }
};

// A channel as the dump would tell it.
std::string Describe(const MorphModifier& morph, int i)
{
    // Packs one channel into a line of text. x, y and the range are cut to whole numbers and z
    // gets six decimals, so point (2, 1, 0.5) becomes "(2 1 0.500000)". Another modifier as owner,
    // a nonzero delta or a weight other than 1 adds words of its own, so one string comparison
    // covers those as well.
    const MorphChannel& c = morph.Channel(i);
    std::string text = std::string(c.name.data()) + " use " + std::to_string(c.inUse) + " flag " +
                       std::to_string(c.secondFlag) + " points " + std::to_string(c.pointCount) + " range " +
                       std::to_string(int(c.lower)) + " " + std::to_string(int(c.upper)) +
                       (c.owner == &morph ? "" : " foreign");
    for (int p = 0; p < c.pointCount; ++p) {
        const Point3& v = c.points[std::size_t(p)];
        text += " (" + std::to_string(int(v.x)) + " " + std::to_string(int(v.y)) + " " + std::to_string(v.z) + ")";
        if (!(c.deltas[std::size_t(p)] == Point3(0.0f, 0.0f, 0.0f)) || c.weights[std::size_t(p)] != 1.0)
            text += " bad delta or weight";
    }
    return text;
}

}  // namespace

TEST_F(MorphTest, ShapesFillChannelsInOrder)
{
    // The middle shape has no points. It still takes channel 1 with its name and second flag, but
    // stays out of use, so the third shape keeps channel 2 instead of moving up.
    Shaped("Face", {3, 0, 2});
    ASSERT_TRUE(Run());
    MorphModifier* morph = MorphOf("Face");
    ASSERT_NE(morph, nullptr);
    EXPECT_EQ(Describe(*morph, 0), "S0 use 1 flag 1 points 3 range 0 100 (0 0 0.500000) (0 1 0.500000) (0 2 0.500000)");
    EXPECT_EQ(Describe(*morph, 1), "S1 use 0 flag 1 points 0 range 0 100");
    EXPECT_EQ(Describe(*morph, 2), "S2 use 1 flag 1 points 2 range 0 100 (2 0 0.500000) (2 1 0.500000)");
    // Channels beyond the three shapes have an empty name, hence the text starts with the space
    // before "use".
    for (int i = 3; i < MorphModifier::ChannelCount; ++i)
        ASSERT_EQ(Describe(*morph, i), " use 0 flag 0 points 0 range 0 100") << i;
    // On a derived object of its own over the mesh.
    auto* derived = static_cast<DerivedObject*>(Node("Face")->GetObjectRef());
    ASSERT_EQ(derived->GetSuperClassId(), hostid::DerivedObject);
    EXPECT_EQ(derived->NumModifiers(), 1);
    EXPECT_EQ(derived->GetObjectRef()->GetClassId(), hostid::TriangleObject);
}

TEST_F(MorphTest, ShapesPastTheHundredthGetNoChannel)
{
    for (int shapes : {100, 101, 150}) {
        SCOPED_TRACE(shapes);
        SetUp();
        Shaped("Face", std::vector<int>(std::size_t(shapes), 1));
        ASSERT_TRUE(Run());
        MorphModifier* morph = MorphOf("Face");
        ASSERT_NE(morph, nullptr);
        for (int i = 0; i < MorphModifier::ChannelCount; ++i)
            ASSERT_EQ(Describe(*morph, i),
                      "S" + std::to_string(i) + " use 1 flag 1 points 1 range 0 100 (" + std::to_string(i) +
                          " 0 0.500000)");
        // Index 100 is the first past the last channel. With 100 shapes there is no such shape;
        // with 101 or 150 the shape exists but got no channel. The answers are the same: no
        // controller and rank -1.
        EXPECT_EQ(GetMorphChannelController(Node("Face"), 100), nullptr);
        EXPECT_EQ(GetMorphChannelRank(Node("Face"), 100), -1);
    }
}

TEST_F(MorphTest, ControllersCountTheChannelsInUse)
{
    // Channels 0 and 2 come into use and channel 1 does not, so rank and channel number differ for
    // the third shape.
    Shaped("Face", {3, 0, 3});
    ASSERT_TRUE(Run());
    HostNode* face = Node("Face");
    MorphModifier* morph = MorphOf("Face");
    ASSERT_NE(morph, nullptr);
    Controller* first = morph->GetChannel(0)->weightBlock.GetController(0);
    Controller* third = morph->GetChannel(2)->weightBlock.GetController(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(GetMorphChannelController(face, 0), first);
    EXPECT_EQ(GetMorphChannelController(face, 1), third);
    // Two channels are in use, so rank 2 is the first without a controller, although channel 2
    // itself has one.
    for (int n : {-1, 2, 99})
        EXPECT_EQ(GetMorphChannelController(face, n), nullptr) << n;
    // The shape animation asks by rank: the empty shape between the others
    // has none, and the third shape's weights reach the third channel.
    const int ranks[] = {0, -1, 1, -1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(GetMorphChannelRank(face, i), ranks[i]) << i;
    // Shape 2 has rank 1, and rank 1 leads to channel 2's controller. Passing the shape's index
    // straight to GetMorphChannelController would give null, as checked above.
    EXPECT_EQ(GetMorphChannelController(face, GetMorphChannelRank(face, 2)), third);
    EXPECT_EQ(GetMorphChannelController(nullptr, 0), nullptr);
    EXPECT_EQ(GetMorphChannelRank(nullptr, 0), -1);
}

TEST_F(MorphTest, TheClassAndTheCases)
{
    EXPECT_TRUE(IsMorphModifierAvailable());
    sbhost::HostOptions options;
    // With the morph class missing from the host the import still succeeds and leaves the bare
    // mesh on the node; a direct call to CreateMorphModifier gives null and does not replace the
    // object either.
    options.noMorph = true;
    sbhost::SetOptions(options);
    EXPECT_FALSE(IsMorphModifierAvailable());
    Shaped("Face", {3});
    ASSERT_TRUE(Run());
    EXPECT_EQ(Node("Face")->GetObjectRef()->GetClassId(), hostid::TriangleObject);
    EXPECT_EQ(import->CreateMorphModifier(import->GetManager().GetNode(0), Node("Face")), nullptr);
    EXPECT_EQ(Node("Face")->GetObjectRef()->GetClassId(), hostid::TriangleObject);

    SetUp();
    sbhost::SetOptions(sbhost::HostOptions());
    ZuMoxNode* face = Shaped("Face", {3});
    ZuMoxNode* plain = Add("Plain", import->GetManager().CreateMesh());
    ASSERT_TRUE(Run());
    HostObject* derived = Node("Face")->GetObjectRef();
    // A second modifier comes on a new derived object over the first.
    HostObject* again = import->CreateMorphModifier(face, Node("Face"));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, derived);
    EXPECT_EQ(Node("Face")->GetObjectRef(), again);
    EXPECT_EQ(static_cast<DerivedObject*>(again)->GetObjectRef(), derived);
    // No shapes, no geometry, no object.
    HostObject* mesh = Node("Plain")->GetObjectRef();
    // Three refusals: a mesh without shapes, a node without an attribute, and a host node that has
    // no object to wrap. Each returns null and leaves the host node's object reference as it was.
    EXPECT_EQ(import->CreateMorphModifier(plain, Node("Plain")), nullptr);
    EXPECT_EQ(import->CreateMorphModifier(Add("Empty"), Node("Plain")), nullptr);
    EXPECT_EQ(Node("Plain")->GetObjectRef(), mesh);
    ImportNodeHandle* bare = import->m_import.CreateNode();
    EXPECT_EQ(import->CreateMorphModifier(face, bare->GetHostNode()), nullptr);
    EXPECT_EQ(bare->GetHostNode()->GetObjectRef(), nullptr);
}

// Dialog 106

namespace {

// Dialog tests need no import. The fixture registers the module with its resource table and makes
// two nodes as candidates; a test then loads scripted answers, calls Show and reads the faults.
class MergeChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sbhost::Reset();
        sbhost::SetOptions(sbhost::HostOptions());
        m_module = sbhost::RegisterModule("scenebridge", GetMoxMaxResources());
        m_a = m_manager.CreateNode("Model::Wing");
        m_b = m_manager.CreateNode("Model::Tail \"2\"");
    }
    void TearDown() override
    {
        sbhost::UnregisterModule(m_module);
        sbhost::Reset();
    }
    void Answers(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(sbhost::LoadAnswersText(text, "answers", &error)) << error;
    }
    std::string Faults()
    {
        // The script is finished before the faults are read, so faults raised by finishing it are
        // included. Without faults the result is an empty string.
        sbhost::FinishAnswers();
        std::string all;
        for (const std::string& f : sbhost::Faults())
            all += f + "\n";
        return all;
    }

    ModuleHandle m_module = nullptr;
    // Lives as long as the test object, not as one SetUp, so repeated SetUp calls add nodes of the
    // same names to it; m_a and m_b point to the latest pair.
    MoxMaxMoxSdkManager m_manager{MoxMaxMoxSdkManager::eDecode};
    ZuMoxNode* m_a = nullptr;
    ZuMoxNode* m_b = nullptr;
};

}  // namespace

TEST_F(MergeChoiceTest, CandidatesAreHeldOnce)
{
    MorphMergeChoice choice;
    EXPECT_EQ(choice.GetSelectedIndex(), 0);
    EXPECT_EQ(choice.AddNode(m_a), 0);
    EXPECT_EQ(choice.AddNode(m_b), 1);
    // A node already held is refused with -1 and the count stays at 2, so an index stands for one
    // node.
    EXPECT_EQ(choice.AddNode(m_a), -1);
    EXPECT_EQ(choice.GetNodeCount(), 2);
    EXPECT_EQ(choice.FindIndex(m_b), 1);
    EXPECT_EQ(choice.FindIndex(nullptr), -1);
    // The search begins after the given index and does not wrap: from -1 it finds the node at 0,
    // from 0 it no longer does.
    EXPECT_EQ(choice.FindNextIndex(-1, m_a), 0);
    EXPECT_EQ(choice.FindNextIndex(0, m_a), -1);
    EXPECT_EQ(choice.FindNextIndex(0, m_b), 1);
    EXPECT_EQ(choice.GetNode(1), m_b);
    for (int i : {-1, 2})
        EXPECT_EQ(choice.GetNode(i), nullptr);
    MorphMergeChoice none;
    // A choice without candidates also starts at selected index 0, so the null from Show, not the
    // index, tells that there was nothing to choose.
    EXPECT_EQ(none.Show(m_module, sbhost::MainWindowHandle()), nullptr);
}

TEST_F(MergeChoiceTest, TheUsersAnswers)
{
    struct Case
    {
        const char* actions;
        int chosen;  // 0 the first candidate, 1 the second
        const char* fault;
    };
    // Pressing 1 with the list untouched takes the first candidate, after selecting row 1 the
    // second. A selection of -1 still yields the first, so Show returns a candidate even when no
    // row is picked.
    const Case cases[] = {
        {"  press 1\n", 0, ""},
        {"  select 1199 1\n  press 1\n", 1, ""},
        {"  select 1199 -1\n  press 1\n", 0, ""},
        // Neither ends the dialog: the stand-in closes it as a fault.
        {"  escape\n", 0, "dialog 106 left open after its answers\n"},
        {"  close\n", 0, "dialog 106 left open after its answers\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actions);
        SetUp();
        // Quotes inside a name need a backslash in the script too: \\\"2\\\" in this literal
        // reaches the script as \"2\" and stands for the "2" in the second node's name.
        Answers(std::string("dialog 106\n"
                            "  expect title \"Composited Nurbs Morphing Merge Back...\"\n"
                            "  expect items 1199 \"Model::Wing\" \"Model::Tail \\\"2\\\"\"\n"
                            "  expect selected 1199 0\n") +
                c.actions + "end\n");
        MorphMergeChoice choice;
        choice.AddNode(m_a);
        choice.AddNode(m_b);
        EXPECT_EQ(choice.Show(m_module, sbhost::MainWindowHandle()), c.chosen ? m_b : m_a);
        EXPECT_EQ(Faults(), c.fault);
    }
}

TEST_F(MergeChoiceTest, TheDialogResource)
{
    const ResourceTable* table = GetMoxMaxResources();
    const DialogResource* dialog = nullptr;
    for (int i = 0; i < table->dialogCount; ++i)
        if (table->dialogs[i].id == 106)
            dialog = &table->dialogs[i];
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->caption, "Composited Nurbs Morphing Merge Back...");
    EXPECT_EQ(dialog->width, 186);
    EXPECT_EQ(dialog->height, 162);
    EXPECT_STREQ(dialog->fontName, "MS Sans Serif");
    EXPECT_EQ(dialog->fontSize, 8);
    std::vector<std::string> texts;
    for (int i = 0; i < dialog->controlCount; ++i) {
        const ControlResource& c = dialog->controls[i];
        texts.push_back(std::to_string(c.id) + " " + c.text);
        if (c.id == 1200) {
            EXPECT_EQ(c.style & (kStyleReadOnly | kStyleMultiLine), kStyleReadOnly | kStyleMultiLine);
        } else if (c.id == 1199) {
            // Rows must line up with candidate indexes. With the two nodes above, a sorted list
            // would put Model::Tail before Model::Wing, so row 1 would show Wing while GetNode(1)
            // returns Tail.
            EXPECT_EQ(c.style & kStyleSorted, 0u) << "the list keeps the candidates' order";
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"1 Ok", "-1 Composited Nurbs Morphing Merge Back...",
                                               "-1 Description", "1200 ",
                                               "-1 Select node to export shape animation from.", "1199 "}));
    Answers("dialog 106\n"
            "  expect text 1200 \"As explained during the export process, the nurbscomponents are exported as "
            "multiple nurbs node in MOX.  If the shape animationdata is different from a component nurbs node to "
            "another, it will be necessaryto choose the node from which we will import shape animation in the "
            "correspondingMax nurbs node (which is a single node containing all nurbs elements).\"\n"
            "  press 1\n"
            "end\n");
    MorphMergeChoice choice;
    choice.AddNode(m_a);
    EXPECT_EQ(choice.Show(m_module, sbhost::MainWindowHandle()), m_a);
    EXPECT_EQ(Faults(), "");
    ASSERT_EQ(HostCore::Get().Dialogs().size(), 1u);
    EXPECT_NE(HostCore::Get().Dialogs()[0].text.find("centre"), std::string::npos)
        << HostCore::Get().Dialogs()[0].text;
}

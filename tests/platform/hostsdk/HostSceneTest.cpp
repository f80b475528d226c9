/*
 * Checks the text form of a host scene: LoadHostSceneText parses lines for nodes, modifiers,
 * attributes, character parts and solver bones, and the tests read the outcome back through the
 * host's own node, object and controller calls. Good text goes through the fixture's Load; bad
 * text goes straight to the parser, so that its error can be compared word for word. The scene is
 * shared state reached by FindNode and RootNode, and options that decide which lines are accepted
 * are set with Fresh before loading.
 */
#include "HostFixture.h"

#include "platform/hostsdk/Character.h"
#include "platform/hostsdk/Controllers.h"
#include "platform/hostsdk/CustomAttributes.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Interface.h"
#include "platform/hostsdk/Modifiers.h"

#include <cmath>

namespace {

class HostSceneTest : public HostTest
{
protected:
    // ASSERT_TRUE returns from the function it stands in, which therefore has to be void, and only
    // from that one: the calling test runs on after a failed load.
    void Load(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(sbhost::LoadHostSceneText(text, "scene", &error)) << error;
    }
};

}  // namespace

TEST_F(HostSceneTest, NodesObjectsAndPlaces)
{
    Load("# the host scene before an import\n"
         "node \"Root\" object dummy\n"
         "node \"Arm\" parent \"Root\" object bone at 1 2 3\n"
         "node \"Box\" object mesh hidden\n"
         "node \"Box\" parent \"Root\"\n"
         "node \"box\" parent \"Box\" object light spot\n"
         "node \"Eye\" object camera\n"
         "node \"Aim\" object target\n"
         "node \"Dome\" object nurbs\n");
    HostNode* root = sbhost::FindNode("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetObjectRef()->GetClassId(), hostid::Dummy);
    HostNode* arm = sbhost::FindNode("Arm");
    EXPECT_EQ(arm->GetParentNode(), root);
    EXPECT_EQ(arm->GetObjectRef()->GetClassId(), hostid::Bone);
    EXPECT_EQ(arm->GetNodeTM(0).GetTrans(), Point3(1.0f, 2.0f, 3.0f));
    // The first Box depth first is the one under Root; the lower-case box
    // hangs under the second, the latest of that name before it.
    HostNode* box = sbhost::FindNode("Box");
    EXPECT_EQ(box->GetParentNode(), root);
    EXPECT_EQ(sbhost::FindNode("box")->GetParentNode(), box);
    EXPECT_EQ(sbhost::FindNode("box")->GetObjectRef()->GetClassId(), hostid::SpotLight);
    // Root, the hidden Box, Eye, Aim and Dome name no parent, which makes 5; Arm, the second Box
    // and box hang deeper and are not counted.
    EXPECT_EQ(sbhost::RootNode()->NumberOfChildren(), 5);
    // Children keep the order of their lines, so index 1 is the top-level Box. FindNode gives the
    // other Box, which is why this one is reached by its place.
    EXPECT_TRUE(sbhost::RootNode()->GetChildNode(1)->IsHidden());
    EXPECT_EQ(sbhost::FindNode("Eye")->GetObjectRef()->GetSuperClassId(), hostid::Camera);
    EXPECT_EQ(sbhost::FindNode("Aim")->GetObjectRef()->GetClassId(), hostid::Target);
    HostObject* dome = sbhost::FindNode("Dome")->GetObjectRef();
    EXPECT_EQ(dome->GetSuperClassId(), hostid::GeometricObject);
    EXPECT_EQ(dome->GetClassId(), hostid::NurbsObject);
}

TEST_F(HostSceneTest, ModifiersAndAttributes)
{
    Load("node \"Body\" object mesh\n"
         "modifier \"Body\" skin\n"
         "modifier \"Body\" morph\n"
         "attribute \"Body\" \"Custom_Attributes\" float \"Weight\" boolean \"On\" colour \"Tint\"\n");
    HostNode* body = sbhost::FindNode("Body");
    HostObject* object = body->GetObjectRef();
    // Modifiers wrap the object, so the node now refers to a DerivedObject; the cast below is
    // valid only once this id has been checked.
    ASSERT_EQ(object->GetSuperClassId(), hostid::DerivedObject);
    DerivedObject* derived = static_cast<DerivedObject*>(object);
    ASSERT_EQ(derived->NumModifiers(), 2);
    // The modifier read last comes first: skin stands before morph in the text, yet morph has
    // index 0 and skin index 1.
    EXPECT_EQ(derived->GetModifier(0)->GetClassId(), hostid::Morph);
    EXPECT_EQ(derived->GetModifier(1)->GetClassId(), hostid::Skin);
    EXPECT_EQ(FindNodeModifier(body, hostid::Skin), derived->GetModifier(1));
    // The attribute sits on the mesh below the modifiers, so its container is asked of the derived
    // object's own object reference.
    CustomAttributeContainer* container = derived->GetObjectRef()->GetCustAttribContainer();
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->GetNumCustAttribs(), 1);
    ParameterBlock* block = container->GetCustAttrib(0)->GetParamBlock(0);
    ASSERT_EQ(block->Count(), 3);
    // Parameters keep the order of their line, counted from 0: Weight, On, Tint.
    EXPECT_EQ(block->GetParameterType(1), kParamBool);
    EXPECT_STREQ(block->GetLocalName(2), "Tint");
}

TEST_F(HostSceneTest, BipedPartsAndSolverBonesNeedTheirOptions)
{
    std::string error;
    EXPECT_FALSE(sbhost::LoadHostSceneText("node \"Hips\" object bone\npart \"Hips\" 11 0\n", "scene", &error));
    EXPECT_EQ(error, "scene:2: part lines need the character add-on");
    EXPECT_FALSE(sbhost::LoadHostSceneText("node \"B\" object bone\nsolver-bone \"B\"\n", "scene", &error));
    EXPECT_EQ(error, "scene:2: solver-bone lines need the character solver");
    sbhost::HostOptions options;
    options.characterAddon = true;
    options.solver = true;
    Fresh(options);
    Load("node \"Hips\" object bone\n"
         "node \"Spine\" parent \"Hips\" object bone\n"
         "part \"Hips\" 11 0 at 0 0 90\n"
         "part \"Spine\" 8 0 at 0 0 100 rotate 0 0 90\n"
         "solver-bone \"Spine\"\n");
    HostNode* hips = sbhost::FindNode("Hips");
    HostNode* spine = sbhost::FindNode("Spine");
    EXPECT_EQ(hips->GetTMController()->GetClassId(), hostid::BipedRoot);
    EXPECT_EQ(spine->GetTMController()->GetClassId(), hostid::BipedPart);
    // The text gives degrees, so 90 becomes pi / 2, and a place in the scene rather than under the
    // parent: Spine is at height 100, not at 190, although Hips stands at 90.
    EXPECT_TRUE(Near(spine->GetNodeTM(0), RotateZMatrix(float(M_PI / 2)) * TransMatrix(Point3(0.0f, 0.0f, 100.0f)),
                     1e-4f));
    BipedCore* core = static_cast<BipedCore*>(GetCOREInterface(hostid::BipedCore));
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->GetRootNode(spine), hips);
    int group = -1, index = -1;
    EXPECT_TRUE(core->GetPartIdentification(spine, &group, &index));
    EXPECT_EQ(group, 8);
    EXPECT_TRUE(core->IsValidPart(spine, 8, 0));
    BipedStructure record;
    EXPECT_TRUE(core->FillStructure(hips, &record, GetCOREInterface()));
    EXPECT_EQ(record.figureTransforms.size(), 2u);
    EXPECT_NE(GetInterfaceAs<BipedTransformQuery>(hips->GetTMController(), hostid::BipedTransformQuery), nullptr);
    EXPECT_NE(spine->GetObjectRef()->GetInterface(hostid::SolverBone), nullptr);
    // Hips had no solver-bone line: the mark belongs to one object and does not spread to its
    // parent.
    EXPECT_EQ(hips->GetObjectRef()->GetInterface(hostid::SolverBone), nullptr);
}

TEST_F(HostSceneTest, BadLinesNameFileAndLineAndLeaveNothing)
{
    // Each text goes wrong on its last line. The numbers fail in three ways: the third is missing,
    // 1e999 is beyond the range of a double, and a comma is no decimal point.
    struct Case
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"node \"A\" parent \"B\"\n", "scene:1: no earlier node \"B\""},
        {"node \"A\" parent \"A\"\n", "scene:1: no earlier node \"A\""},
        {"node \"A\" object teapot\n", "scene:1: unknown object teapot"},
        {"node \"A\" object light neon\n", "scene:1: light omni, spot or directional expected, not neon"},
        {"node \"A\" at 1 2\n", "scene:1: a number expected"},
        {"node \"A\" at 1 2 1e999\n", "scene:1: bad number \"1e999\""},
        {"node \"A\" at 1,5 2 3\n", "scene:1: bad number \"1,5\""},
        {"node A\n", "scene:1: a quoted text expected"},
        {"node \"A\\x4\"\n", "scene:1: bad escape or missing closing quote"},
        {"node \"A\"\nmodifier \"A\" skin\n", "scene:2: a modifier needs a node with an object"},
        {"node \"A\" object mesh\nmodifier \"A\" bend\n", "scene:2: skin, physique or morph expected, not bend"},
        {"node \"A\" object mesh\nmodifier \"A\" physique\n", "scene:2: the host has no physique modifier class"},
        {"node \"A\" object mesh\nattribute \"A\" \"C\" vector \"V\"\n",
         "scene:2: float, integer, colour or boolean expected, not vector"},
        {"group \"A\"\n", "scene:1: unknown line group"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(sbhost::LoadHostSceneText(c.text, "scene", &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(sbhost::RootNode()->NumberOfChildren(), 0) << c.text;
    }
}

TEST_F(HostSceneTest, AnyBytesRoundTripThroughTheEscapes)
{
    std::string all;
    // Zero is left out because it ends a C string and Unquote reads through a plain char pointer;
    // the other 255 values occur once each.
    for (int c = 1; c < 256; ++c)
        all += char(c);
    std::string quoted = sbhost::Quote(all);
    EXPECT_EQ(quoted.find_first_of("\x01\x1F\x7F\x80\xFF"), std::string::npos);
    std::string back;
    // Unquote starts behind the opening quote, hence the + 1, and leaves the cursor behind the
    // closing one, which here is the terminating zero.
    const char* cursor = quoted.c_str() + 1;
    ASSERT_TRUE(sbhost::Unquote(cursor, back));
    EXPECT_EQ(back, all);
    EXPECT_EQ(*cursor, '\0');
    // Names with quotes, backslashes and control bytes reach their nodes.
    Load("node \"say \\\"hi\\\" \\\\ \\x01\"\nnode \"Q'\\\\\" parent \"say \\\"hi\\\" \\\\ \\x01\"\n");
    // The scene text carries two layers of escapes, the compiler's and the scene's. Only the
    // compiler's is left here, so \x01 is the byte itself.
    HostNode* odd = sbhost::FindNode("say \"hi\" \\ \x01");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(sbhost::Quote(odd->GetName()), "\"say \\\"hi\\\" \\\\ \\x01\"");
    EXPECT_EQ(sbhost::FindNode("Q'\\")->GetParentNode(), odd);
}

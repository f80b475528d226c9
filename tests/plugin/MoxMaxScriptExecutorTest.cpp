// Script text, the script executor, the character script and the read-back,
// in process against the stand-in's engine and character solver.
#include "CommaLocale.h"
#include "GoldenFile.h"
#include "SmallStack.h"

#include "base/ZugeAffineMatrix.h"
#include "platform/hostsdk/Character.h"
#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Inspection.h"
#include "platform/script/Script.h"
#include "plugin/MoxMaxMoxSdkManager.h"
#include "plugin/MoxMaxScriptExecutor.h"
#include "plugin/MoxMaxScriptText.h"
#include "rigging/ZuCharacterParamValues.h"
#include "rigging/ZuMoxCharacter.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;

// Doubles its one argument and answers unsupplied for any other count, so "Twice 2.5" run as
// script text gives the float 5.0.
Value* Twice(Value** args, int count)
{
    return count == 1 ? Float::intern(args[0]->ToFloat() * 2) : &unsupplied;
}

// Lets an exception leave a primitive, which RunScriptText has to turn into undefined with its
// frames closed.
Value* Throws(Value**, int)
{
    throw std::runtime_error("a primitive that throws");
}

// Answers a plain number; a later test registers it under the creation function's name, so that
// creation yields something other than a node.
Value* Seven(Value**, int)
{
    return Integer::intern(7);
}

// Each test starts with an empty host and no script records, with the solver switched on. The
// scene side is made through mManager and the host side through HostCore or script text; the two
// meet only by node name, so a test that wants a link resolved has to use the same name on both
// sides.
class ScriptExecutorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        sbhost::Reset();
        sbscript::Reset();
        sbhost::HostOptions options;
        options.solver = true;
        sbhost::SetOptions(options);
        mScene = mManager.CreateSceneContainer();
    }
    // The scene's objects go first, while the host is still as the test left it, and the host and
    // script state are emptied after them.
    void TearDown() override
    {
        mManager.DestroyAllObjects();
        sbhost::Reset();
        sbscript::Reset();
    }

    // A failed ASSERT here ends only this helper, not the test that called it, because gtest's
    // fatal failures return from the current function.
    static void HostScene(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(sbhost::LoadHostSceneText(text, "host", &error)) << error;
    }
    // Makes the node directly rather than through scene text, so names with quotes, backslashes or
    // other awkward characters reach the host unparsed. The node has no object until a test gives
    // it one.
    static HostNode* HostChild(HostNode* parent, const std::string& name)
    {
        HostNode* node = HostCore::Get().Make<HostNode>(name.c_str());
        parent->AttachChild(node, 0);
        return node;
    }
    // Without a parent the node hangs under the scene's root, so the searches that start there can
    // reach it.
    ZuMoxNode* SceneNode(const char* name, ZuMoxNode* parent = nullptr)
    {
        ZuMoxNode* node = mManager.CreateNode(name);
        (parent ? parent : mScene->GetRootNode())->AddChild(node);
        return node;
    }
    ZuMoxCharacter* Character(const char* name)
    {
        return mScene->GetCharacter(mScene->CreateCharacter(name));
    }
    // The defaults make an identity offset: no translation, no rotation and a scaling of one. With
    // a zero scaling the offset matrix would collapse.
    static void Link(ZuMoxCharacter* character, int id, ZuMoxNode* node, ZugeTVector t = {}, ZugeTVector r = {},
                     ZugeTVector s = {1, 1, 1})
    {
        ZuMoxCharacterLinkRecord link;
        link.node = node;
        link.translationOffset = t;
        link.rotationOffset = r;
        link.scalingOffset = s;
        ASSERT_TRUE(character->SetLinkRecord(id, link, true));
    }
    // Gives the script lines run since the last sbscript::Reset, oldest first. Tests that index
    // into the result reset the records just before the run they look at.
    static std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (const sbscript::ScriptRecord& r : sbscript::Records())
            texts.push_back(r.text);
        return texts;
    }
    // Joins the pieces written to the listener, so an expected message does not depend on how many
    // writes produced it.
    static std::string Listener()
    {
        std::string text;
        for (const std::string& part : HostCore::Get().Listener())
            text += part;
        return text;
    }
    // A missing node, a node without an object and an object without the solver interface all give
    // null, so a null answer can stand for "no character was built".
    static SolverCharacter* Solver(const char* name)
    {
        HostNode* node = sbhost::FindNode(name);
        HostObject* object = node ? node->GetObjectRef() : nullptr;
        return object ? GetInterfaceAs<SolverCharacter>(object, hostid::SolverCharacter) : nullptr;
    }
    // The value frame must be null here, so a test that installs a frame of its own has to take it
    // out before calling this.
    static void ExpectFramesClosed()
    {
        EXPECT_EQ(sbscript::OpenAllocFrames(), 0);
        EXPECT_EQ(GetValueFrame(), nullptr);
    }

    MoxMaxMoxSdkManager mManager{MoxMaxMoxSdkManager::eDecode};
    ZuMoxSceneContainer* mScene = nullptr;
};

// Inside the literal only the single quote and the backslash gain a backslash, so the name a'b
// becomes $'a\'b'. Double quotes and UTF-8 bytes pass as they are, and a name that tries to end
// the literal early, such as x'; delete $*; ', stays one name. Control characters, 0x7F and an
// embedded zero byte make the call fail.
TEST_F(ScriptExecutorTest, NameLiteralsReadBackAsExactlyTheirName)
{
    // Long enough to show that no fixed buffer cuts the literal.
    const std::string longName(100 * 1024, 'n');
    struct Row
    {
        std::string name;
        bool ok;
        std::string literal;
    } rows[] = {
        {"a'b", true, "$'a\\'b'"},
        {"a\\b", true, "$'a\\\\b'"},
        {"a\\'b", true, "$'a\\\\\\'b'"},
        {"'", true, "$'\\''"},
        {"\\", true, "$'\\\\'"},
        {"a\"b", true, "$'a\"b'"},
        {"", true, "$''"},
        {"Gr\xC3\xBC\xC3\x9F" "e", true, "$'Gr\xC3\xBC\xC3\x9F" "e'"},
        {"x'; delete $*; '", true, "$'x\\'; delete $*; \\''"},
        {longName + "'", true, "$'" + longName + "\\''"},
        {"a\x01" "b", false, ""},
        {"a\nb", false, ""},
        {"a\x7F", false, ""},
        {std::string("a\0b", 3), false, ""},
    };
    for (const Row& row : rows) {
        // Shortened because one of the names is 100 KB long and would flood a failure message.
        SCOPED_TRACE(row.name.substr(0, 20));
        // The starting "x" shows that the literal is appended to what is there, and that a refused
        // name leaves the text untouched: its row expects "x" followed by nothing.
        std::string out = "x";
        // The length is passed explicitly, since "a\0b" taken as a C string would end after the
        // first letter and be accepted.
        EXPECT_EQ(ScriptNameLiteral(ZuString(row.name.data(), int(row.name.size())), out), row.ok);
        EXPECT_EQ(out, "x" + row.literal);
        if (!row.ok)
            continue;
        // The stand-in reads the literal as the node of exactly that name,
        // next to one whose name is the literal's text.
        HostNode* node = HostChild(HostCore::Get().Root(), row.name);
        HostChild(HostCore::Get().Root(), row.literal);
        // Nameless nodes go unnamed in scripts too.
        EXPECT_EQ(RunScriptText(row.literal.c_str())->ToNode(), row.name.empty() ? nullptr : node);
        // The same name given as a C string must yield the same literal. Only accepted rows get
        // this far, and none of them holds a zero byte that would shorten it.
        std::string fromText;
        ASSERT_TRUE(ScriptNameLiteral(row.name.c_str(), fromText));
        EXPECT_EQ(fromText, row.literal);
    }
    EXPECT_TRUE(sbhost::Faults().empty()) << sbhost::Faults().front();
}

// Letters outside ASCII are refused in either encoding tried here, UTF-8 for "Gr\xC3\xBC" and
// single bytes for "\xE9t\xE9", and so is the empty text.
TEST_F(ScriptExecutorTest, IdentifiersAreAsciiWordsNotBeginningWithADigit)
{
    struct Row
    {
        std::string text;
        bool identifier;
    } rows[] = {{"Weight", true}, {"_a1", true},       {"1a", false}, {"My Weight", false}, {"a.b", false},
                {"a-b", false},   {"Gr\xC3\xBC", false}, {"\xE9t\xE9", false}, {"", false}};
    for (const Row& row : rows)
        EXPECT_EQ(IsScriptIdentifier(ZuString(row.text.c_str())), row.identifier) << row.text;
}

// Doubles are written in fixed notation with six decimals and no exponent, however large: the
// biggest row has 39 digits before the point. That keeps a third at 0.333333, which bounds the
// precision of everything the script passes on.
TEST_F(ScriptExecutorTest, NumbersAreWrittenAsTheCLocaleWritesThem)
{
    struct Row
    {
        double value;
        const char* text;
    } rows[] = {{0.0, "0.000000"},
                {-0.5, "-0.500000"},
                {1e30, "1000000000000000019884624838656.000000"},
                {3.4028234663852886e38, "340282346638528859811704183484516925440.000000"},
                {1.0 / 3.0, "0.333333"}};
    // Run once for each locale, because C formatting takes its decimal sign from the current
    // locale and a comma inside a script number would change what the script says.
    auto check = [&rows](const char* pass) {
        for (const Row& row : rows) {
            std::string out;
            EXPECT_TRUE(ScriptNumber(row.value, out));
            EXPECT_EQ(out, row.text) << pass;
        }
        std::string out;
        // A number that is not finite has no script form, so the call answers false and leaves it
        // to the caller to drop the line.
        EXPECT_FALSE(ScriptNumber(std::nan(""), out));
        EXPECT_FALSE(ScriptNumber(HUGE_VAL, out));
        // The smallest int is spelled as a subtraction because 2147483648 itself does not fit an
        // int. An int argument is written without decimals.
        ScriptNumber(-2147483647 - 1, out);
        EXPECT_EQ(out, "-2147483648") << pass;
    };
    check("C locale");
    CommaLocale comma;
    // By now the C locale pass has been checked, so a machine without such a locale loses only the
    // second pass.
    if (!comma.Active())
        GTEST_SKIP() << "no comma-decimal locale";
    check("comma locale");
}

TEST_F(ScriptExecutorTest, RunScriptTextAnswersAValueOrUndefinedAndClosesItsFrames)
{
    Primitive twice("Twice", Twice);
    Primitive throws("Throws", Throws);
    // The caller's own frame stays the current one afterwards.
    ValueFrame mine;
    // A frame that is not null tells restoring apart from clearing: a run that merely set the
    // frame to null at its end would pass without it.
    SetValueFrame(&mine);
    struct Row
    {
        const char* text;
        const char* value;
        bool fault;
        const char* error;
    } rows[] = {
        {"Twice 2.5", "5.0", false, ""},
        {"for i in 1 to 3 do print i", "undefined", true, "script not modelled: reserved word for"},
        {"Twice nothing", "undefined", false, "script error: no variable nothing"},
        {"Throws 1", "undefined", false, "exception from a primitive"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Faults pile up over the rows, so each row is measured against the count before it. Only
        // the "for" loop adds one; script errors and exceptions do not count as faults.
        std::size_t faults = sbhost::Faults().size();
        Value* value = RunScriptText(row.text);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->Print(), row.value);
        EXPECT_EQ(sbhost::Faults().size(), faults + (row.fault ? 1 : 0));
        EXPECT_EQ(sbscript::Records().back().error, row.error);
        EXPECT_EQ(sbscript::OpenAllocFrames(), 0);
        EXPECT_EQ(GetValueFrame(), &mine);
    }
    // The frame is a local of this test and must not stay installed; ExpectFramesClosed below also
    // asks for null.
    SetValueFrame(nullptr);
    // The value outlives the frames of the run.
    Value* kept = RunScriptText("Twice 4");
    // A second run gives the engine the chance to reuse the first result's storage: kept must
    // still print 8.0 and not the 16.0 of this run.
    RunScriptText("Twice 8");
    EXPECT_EQ(kept->Print(), "8.0");
    // Null text is answered with the undefined object itself, compared here by address.
    EXPECT_EQ(RunScriptText(nullptr), &undefined);
    ExpectFramesClosed();
}

// Builds a character of two bones with offsets and a few parameters, then checks it twice: as the
// lines of script that ran, against the golden file, and as the state the solver ended up with.
TEST_F(ScriptExecutorTest, TheCharacterScriptAsTheSolverKeepsIt)
{
    HostScene("node \"Pelvis\" object bone\nnode \"Thigh\" parent \"Pelvis\" object bone\n"
              "node \"Prop\" object dummy\n");
    // These carry the names of the host nodes above, which is how a linked scene node finds its
    // host counterpart.
    ZuMoxNode* pelvis = SceneNode("Pelvis");
    ZuMoxNode* thigh = SceneNode("Thigh", pelvis);
    ZuMoxNode* prop = SceneNode("Prop");
    ZuMoxCharacter* hero = Character("Hero");
    Link(hero, 0, pelvis);
    Link(hero, 1, thigh, {1, 2, 3}, {90, 0, 0}, {2, 2, 2});
    // Ids past the slots are linked but have no line.
    Link(hero, 100, prop);
    ZuCharacterParamValues* params = hero->GetParamValues();
    int floor = ZuCharacterParamFind("FloorContact");
    int mirror = ZuCharacterParamFind("Mirror");
    int damping = ZuCharacterParamFind("Damping");
    // The three parameters differ on purpose: the floor contact gets a mode and a value, the
    // mirror only a mode, and the damping a value that has no script name and so must not show up
    // in any line.
    params->SetMode(floor, 1);
    params->SetValue(floor, -0.5);
    params->SetMode(mirror, 1);
    params->SetValue(damping, 42);
    BuildCharactersByScript(mScene);
    EXPECT_TRUE(sbhost::Faults().empty()) << sbhost::Faults().front();
    ExpectFramesClosed();
    EXPECT_EQ(Listener(), "Number of characters in the file 1\n");

    std::string golden;
    // One golden line per script run, in order, with the value it answered and its error if there
    // was one.
    for (const sbscript::ScriptRecord& r : sbscript::Records())
        golden += r.text + " -> " + r.value + (r.error.empty() ? "" : " (" + r.error + ")") + "\n";
    ExpectGolden(golden, "character_script.txt");
    std::vector<std::string> texts = Texts();
    // The pelvis has an identity offset, so its matrix shows the change of axes alone: the second
    // row becomes (0,0,1) and the third (0,-1,0). It also shows that the id in the pose call
    // counts from 0, as the link ids do.
    EXPECT_EQ(texts[2], "$'Constraint::Hero'.setBoneInitialPose 0 (Matrix3 [1.000000,0.000000,0.000000] "
                        "[0.000000,0.000000,1.000000] [0.000000,-1.000000,0.000000] [0.000000,0.000000,0.000000])");
    for (const std::string& text : texts)
        EXPECT_EQ(text.find("Damping"), std::string::npos);

    // What the solver was given is the scene's character.
    SolverCharacter* solver = Solver("Constraint::Hero");
    ASSERT_NE(solver, nullptr);
    // Three nodes are linked but only two arrive, since id 100 has no slot name.
    EXPECT_EQ(solver->bones.size(), 2u);
    EXPECT_EQ(solver->bones["Hips"], sbhost::FindNode("Pelvis"));
    EXPECT_EQ(solver->bones["LeftUpleg"], sbhost::FindNode("Thigh"));
    // Asserted before the map is indexed, because operator[] would quietly add an empty pose for a
    // missing id.
    ASSERT_EQ(solver->initialPoses.count(1), 1u);
    ZugeAffineMatrix offset;
    // The expected pose is worked out directly from the thigh's link offsets, without the script.
    // The comparison allows 1e-5 because the script carried the matrix with six decimals.
    offset.SetFromTRS({1, 2, 3}, {90, 0, 0}, {2, 2, 2});
    Matrix3 expected;
    MoxToHostMatrix(offset, expected);
    EXPECT_TRUE(solver->initialPoses[1].Equals(expected, 1e-5f));
    EXPECT_EQ(solver->values["Adv_Floor_Contact_Mode"], 1);
    EXPECT_EQ(solver->values["Adv_Floor_Contact"], -0.5);
    EXPECT_EQ(solver->values["Adv_Mirror_Animation_Mode"], params->GetMode(mirror));
    EXPECT_EQ(solver->calls, std::vector<std::string>{"characterize true getTStance:false"});
}

TEST_F(ScriptExecutorTest, CharactersTheScriptLeavesOrSkips)
{
    HostScene("node \"Pelvis\" object bone\nnode \"Driven\" object bone\nsolver-bone \"Driven\"\n");
    // No characters: the count alone.
    BuildCharactersByScript(mScene);
    EXPECT_EQ(Listener(), "Number of characters in the file 0\n");
    EXPECT_TRUE(sbscript::Records().empty());

    // Links past the slots only: creation, name, characterize and the
    // parameters, no bone line.
    ZuMoxCharacter* far = Character("Far");
    Link(far, 150, SceneNode("Pelvis"));
    // One bone the solver already drives skips the character whole.
    ZuMoxCharacter* driven = Character("Driven");
    // "Fresh" exists only in the scene and comes first; the driven bone is at id 5, so the check
    // has to look past the first link before giving up on the character.
    Link(driven, 0, SceneNode("Fresh"));
    Link(driven, 5, SceneNode("Driven"));
    // Drops earlier records so that the indexes below count from this run's first line.
    sbscript::Reset();
    BuildCharactersByScript(mScene);
    std::vector<std::string> texts = Texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "LBG_CreateNewLimbrig()");
    EXPECT_EQ(texts[1], "$'Constraint::Far'.characterize true getTStance:false");
    int created = 0;
    for (const std::string& text : texts) {
        created += text == "LBG_CreateNewLimbrig()";
        // A bone line assigns a node literal, so the text " = $'" marks one; parameter lines have
        // a number on the right and are not caught by this.
        EXPECT_EQ(text.find(" = $'"), std::string::npos) << text;
        EXPECT_EQ(text.find("setBoneInitialPose"), std::string::npos) << text;
        EXPECT_EQ(text.find("Driven"), std::string::npos) << text;
    }
    // Two characters but one creation: the driven one is turned down before anything is created,
    // so no half-built solver character is left in the host.
    EXPECT_EQ(created, 1);
    EXPECT_NE(Solver("Constraint::Far"), nullptr);

    // A creation that answers undefined (no solver) or a number skips the
    // character.
    sbhost::SetOptions(sbhost::HostOptions());
    sbscript::Reset();
    BuildCharactersByScript(mScene);
    // This run and the next record the creation call and nothing more. "Far" stops at the answer,
    // and "Driven" still does not get as far as a creation.
    EXPECT_EQ(Texts(), std::vector<std::string>{"LBG_CreateNewLimbrig()"});
    // Takes the creation function's name, so the script now gets the integer 7 where it needs a
    // node.
    Primitive seven("LBG_CreateNewLimbrig", Seven);
    sbscript::Reset();
    BuildCharactersByScript(mScene);
    EXPECT_EQ(Texts(), std::vector<std::string>{"LBG_CreateNewLimbrig()"});
    ExpectFramesClosed();
}

// The third argument picks the form: type 1 writes a mode line and then _x, _y and _z, type 0 a
// mode line and the first value, and type 2 writes nothing, not even the mode.
TEST_F(ScriptExecutorTest, ParameterLinesByValueType)
{
    const double values[3] = {1.5, -2, 0.25};
    std::vector<std::string> lines;
    AppendCharacterParameterLines("$'C'", "Adv_Hips_P___Offset", 1, 2, values, lines);
    AppendCharacterParameterLines("$'C'", "Adv_Floor_Contact", 0, 1, values, lines);
    AppendCharacterParameterLines("$'C'", "Adv_Other", 2, 1, values, lines);
    // Each component is judged alone: the NaN in x and the infinity in z lose their lines, while y
    // and the mode are still written.
    const double bad[3] = {std::nan(""), 1, HUGE_VAL};
    AppendCharacterParameterLines("$'C'", "Adv_Bad", 1, 0, bad, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "$'C'.Adv_Hips_P___Offset_Mode = 2", "$'C'.Adv_Hips_P___Offset_x = 1.500000",
                         "$'C'.Adv_Hips_P___Offset_y = -2.000000", "$'C'.Adv_Hips_P___Offset_z = 0.250000",
                         "$'C'.Adv_Floor_Contact_Mode = 1", "$'C'.Adv_Floor_Contact = 1.500000",
                         "$'C'.Adv_Bad_Mode = 0", "$'C'.Adv_Bad_y = 1.000000"}));
    EXPECT_STREQ(GetCharacterParamScriptName("HipsTOffset"), "Adv_Hips_P___Offset");
    // An empty name and null mean different things: the empty one is a known parameter that
    // scripts do not carry, null is a parameter nobody knows. Callers have to test for both.
    EXPECT_STREQ(GetCharacterParamScriptName("Damping"), "");
    EXPECT_EQ(GetCharacterParamScriptName("NoSuchParameter"), nullptr);
    // Slots run from 0 to 67; ids on either side give null rather than reading outside the names.
    EXPECT_STREQ(GetCharacterBoneSlotName(67), "Reference");
    EXPECT_EQ(GetCharacterBoneSlotName(68), nullptr);
    EXPECT_EQ(GetCharacterBoneSlotName(-1), nullptr);
}

// Takes a character through the whole circle: scene to script, script to solver, and solver back
// into a second scene. The offsets are uneven on purpose, so that a swapped axis, sign or order of
// rotation would show.
TEST_F(ScriptExecutorTest, ReadBackGivesTheCharacterTheScriptBuilt)
{
    HostScene("node \"Pelvis\" object bone at 4 5 6\nnode \"Thigh\" parent \"Pelvis\" object bone at 0 0 -3\n"
              "node \"Loose\" object bone\n");
    ZuMoxNode* pelvis = SceneNode("Pelvis");
    ZuMoxNode* thigh = SceneNode("Thigh", pelvis);
    ZuMoxCharacter* hero = Character("Hero");
    const ZugeTVector t0(1, 2, 3), r0(10, 20, 30), s0(1.5, 1.5, 1.5), t1(0, -4, 0.5), r1(0, 45, 0), s1(1, 1, 1);
    Link(hero, 0, pelvis, t0, r0, s0);
    Link(hero, 1, thigh, t1, r1, s1);
    ZuCharacterParamValues* params = hero->GetParamValues();
    int floor = ZuCharacterParamFind("FloorContact");
    params->SetMode(floor, 1);
    params->SetValue(floor, 0.25);
    BuildCharactersByScript(mScene);
    // Taken after the build, so it holds the pose the read-back has to leave behind.
    Matrix3 before = sbhost::FindNode("Pelvis")->GetNodeTM(0);

    // A second manager and scene hold the same two names and no character, so whatever is found
    // there below can only have come from the host.
    MoxMaxMoxSdkManager fresh{MoxMaxMoxSdkManager::eDecode};
    ZuMoxSceneContainer* scene = fresh.CreateSceneContainer();
    ZuMoxNode* pelvis2 = fresh.CreateNode("Pelvis");
    scene->GetRootNode()->AddChild(pelvis2);
    ZuMoxNode* thigh2 = fresh.CreateNode("Thigh");
    pelvis2->AddChild(thigh2);
    // The build has written its own message, which would otherwise stand in front of the one
    // checked next.
    HostCore::Get().Listener().clear();
    ReadCharactersFromHost(scene);
    EXPECT_EQ(Listener(), "Number of Limbrigs in the scene 1\n");
    ASSERT_EQ(scene->GetCharacterCount(), 1);
    ZuMoxCharacter* back = scene->GetCharacter(0);
    // The name is that of the host node, prefix included, and not the "Hero" the first scene used.
    EXPECT_STREQ(back->GetName(), "Constraint::Hero");
    struct Expected
    {
        int id;
        ZuMoxNode* node;
        ZugeTVector t, r, s;
    } expected[] = {{0, pelvis2, t0, r0, s0}, {1, thigh2, t1, r1, s1}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        ZuMoxCharacterLinkRecord link;
        ASSERT_TRUE(back->GetLinkRecord(e.id, &link));
        EXPECT_EQ(link.node, e.node);
        for (int i = 0; i < 3; ++i) {
            // The offsets come back through a matrix written with six decimals, so they are near
            // and not equal. The rotations are in degrees and get the widest margin.
            EXPECT_NEAR(link.translationOffset[i], e.t[i], 1e-4);
            EXPECT_NEAR(link.rotationOffset[i], e.r[i], 1e-3);
            EXPECT_NEAR(link.scalingOffset[i], e.s[i], 1e-5);
        }
    }
    ZuMoxCharacterLinkRecord unset;
    // Every id without a bone must be without a record as well, including those past the named
    // slots.
    for (int id = 2; id < eCharacterNodeCount; ++id)
        EXPECT_FALSE(back->GetLinkRecord(id, &unset)) << id;
    const ZuCharacterParamValues* read = back->GetParamValues();
    for (int i = 0; i < ZuCharacterParamCount(); ++i) {
        const char* stem = GetCharacterParamScriptName(ZuCharacterParamGetName(i));
        // Parameters with no script name were not in the script, so the host has nothing to give
        // back for them.
        if (!stem || !*stem)
            continue;
        EXPECT_EQ(read->GetMode(i), params->GetMode(i)) << ZuCharacterParamGetName(i);
        // Values come back in single precision, so the original is narrowed the same way before an
        // exact comparison.
        EXPECT_EQ(read->GetValue(i), double(float(params->GetValue(i)))) << ZuCharacterParamGetName(i);
    }
    // The bones are back where they were, and every frame was closed.
    EXPECT_TRUE(sbhost::FindNode("Pelvis")->GetNodeTM(0).Equals(before, 1e-5f));
    EXPECT_TRUE(sbhost::Faults().empty()) << sbhost::Faults().front();
    ExpectFramesClosed();
    // TearDown empties only the fixture's own manager, so this one is emptied here.
    fresh.DestroyAllObjects();
}

TEST_F(ScriptExecutorTest, ReadBackLeavesWhatTheHostDoesNotAnswer)
{
    HostScene("node \"Pelvis\" object bone\nnode \"Stranger\" object bone\n");
    // No solver character: the count alone.
    ReadCharactersFromHost(mScene);
    EXPECT_EQ(Listener(), "Number of Limbrigs in the scene 0\n");
    EXPECT_EQ(mScene->GetCharacterCount(), 0);
    EXPECT_TRUE(sbscript::Records().empty());

    // A slot on a host node the scene lacks, and a value without its mode.
    ZuMoxNode* pelvis = SceneNode("Pelvis");
    // Script run directly makes a character no build would leave: one slot on a node the scene
    // lacks, and one value set without its mode. Creation itself names the node Limbrig001.
    sbscript::RunText("LBG_CreateNewLimbrig()");
    sbscript::RunText("$'Limbrig001'.Hips = $'Pelvis'");
    sbscript::RunText("$'Limbrig001'.LeftUpleg = $'Stranger'");
    sbscript::RunText("$'Limbrig001'.Adv_Floor_Contact = 0.75");
    ReadCharactersFromHost(mScene);
    ASSERT_EQ(mScene->GetCharacterCount(), 1);
    ZuMoxCharacter* character = mScene->GetCharacter(0);
    ZuMoxCharacterLinkRecord link;
    ASSERT_TRUE(character->GetLinkRecord(0, &link));
    EXPECT_EQ(link.node, pelvis);
    // "Stranger" is in the host but has no scene node of that name, so slot 1 is left without a
    // record and the character is kept.
    EXPECT_FALSE(character->GetLinkRecord(1, &link));
    int floor = ZuCharacterParamFind("FloorContact");
    // The mode was not set and reads as the default, while the value is taken all the same. 0.75
    // is exact in single precision, so it can be compared for equality.
    EXPECT_EQ(character->GetParamValues()->GetMode(floor), ZuCharacterParamGetDefaultMode(floor));
    EXPECT_EQ(character->GetParamValues()->GetValue(floor), 0.75);
    EXPECT_TRUE(sbhost::Faults().empty()) << sbhost::Faults().front();
}

// A host scene 10,000 nodes deep and 10,000 wide, on a small stack: the
// character script and the read-back find the nodes at the ends of both.
TEST_F(ScriptExecutorTest, DeepAndWideHostScenesOnASmallStack)
{
    HostNode* root = HostCore::Get().Root();
    HostNode* deep = root;
    // Each node becomes the parent of the next, so D9999 lies 10,000 levels below the root.
    for (int i = 0; i < 10000; ++i)
        deep = HostChild(deep, "D" + std::to_string(i));
    HostNode* wide = HostChild(root, "Wide");
    HostNode* last = nullptr;
    for (int i = 0; i < 10000; ++i)
        last = HostChild(wide, "W" + std::to_string(i));
    // HostChild gives no object, and the solver mark is set on an object, not on a node.
    deep->SetObjectRef(HostCore::Get().Make<DummyObject>());
    last->SetObjectRef(HostCore::Get().Make<DummyObject>());
    MarkSolverBone(deep->GetObjectRef());

    ZuMoxCharacter* driven = Character("Driven");
    Link(driven, 0, SceneNode("D9999"));
    ZuMoxCharacter* built = Character("Built");
    Link(built, 0, SceneNode("W9999"));
    // Carries the scene through the void pointer, because a lambda passed as a plain function
    // pointer cannot capture.
    struct Run
    {
        ZuMoxSceneContainer* scene;
    } run{mScene};
    // 256 KB over 10,000 levels leaves about 26 bytes a level, too little for a recursive call, so
    // the searches have to keep their own list of nodes to visit.
    ASSERT_TRUE(scenetest::RunOnSmallStack(
        256 * 1024,
        [](void* data) -> void* {
            BuildCharactersByScript(static_cast<Run*>(data)->scene);
            return nullptr;
        },
        &run));
    // The first character's bone lies at the bottom of the chain.
    EXPECT_EQ(Solver("Constraint::Driven"), nullptr);
    SolverCharacter* solver = Solver("Constraint::Built");
    ASSERT_NE(solver, nullptr);
    EXPECT_EQ(solver->bones["Hips"], last);

    // The solver character moves to the bottom of the chain.
    HostNode* character = sbhost::FindNode("Constraint::Built");
    deep->AttachChild(character, 0);
    std::vector<HostNode*> found;
    CollectHostCharacterNodes(root, found);
    EXPECT_EQ(found, std::vector<HostNode*>{character});
    // Collecting again into a vector that already holds the character must not list it twice.
    CollectHostCharacterNodes(root, found);
    EXPECT_EQ(found.size(), 1u);
    EXPECT_EQ(FindHostNodeByName(root, "W9999"), last);
    EXPECT_EQ(FindHostNodeByName(root, "D9999"), deep);
    EXPECT_EQ(FindHostNodeByName(nullptr, "D9999"), nullptr);
    EXPECT_EQ(FindHostNodeInScene("nobody"), nullptr);

    MoxMaxMoxSdkManager fresh{MoxMaxMoxSdkManager::eDecode};
    ZuMoxSceneContainer* scene = fresh.CreateSceneContainer();
    ZuMoxNode* parent = scene->GetRootNode();
    // Makes the scene side deep too: W9999 ends up below 3,000 nodes, so finding the scene node by
    // name is put to the same test as the host search.
    for (int i = 0; i < 3000; ++i) {
        ZuMoxNode* node = fresh.CreateNode(("S" + std::to_string(i)).c_str());
        parent->AddChild(node);
        parent = node;
    }
    ZuMoxNode* w = fresh.CreateNode("W9999");
    parent->AddChild(w);
    run.scene = scene;
    ASSERT_TRUE(scenetest::RunOnSmallStack(
        256 * 1024,
        [](void* data) -> void* {
            ReadCharactersFromHost(static_cast<Run*>(data)->scene);
            return nullptr;
        },
        &run));
    ASSERT_EQ(scene->GetCharacterCount(), 1);
    ZuMoxCharacterLinkRecord link;
    ASSERT_TRUE(scene->GetCharacter(0)->GetLinkRecord(0, &link));
    EXPECT_EQ(link.node, w);
    EXPECT_EQ(FindSceneNodeByName(scene->GetRootNode(), "W9999"), w);
    EXPECT_TRUE(sbhost::Faults().empty()) << sbhost::Faults().front();
    fresh.DestroyAllObjects();
}

}  // namespace

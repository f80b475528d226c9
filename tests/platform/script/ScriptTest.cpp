/*
 * Feeds script text to sbscript::RunText and compares the printed result with the text expected,
 * along with the state the run leaves behind. Failures come in two kinds that both print as
 * "undefined": text outside the modelled forms adds an entry to sbhost::Faults, while an error
 * during evaluation adds no fault and shows in the last of sbscript::Records. The fixture resets
 * host and script state before each test, and its two Primitive members give scripts native
 * functions to call. Tests that name nodes must load a scene first, and globals set by one RunText
 * call can be read by a later one.
 */
#include "platform/script/Script.h"

#include "platform/hostsdk/CustomAttributes.h"
#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Inspection.h"

#include <gtest/gtest.h>

namespace {

// Doubles its single argument, so 2.5 gives 5.0. The result is a Float even for a whole number: 3
// gives 6.0.
Value* Twice(Value** args, int count)
{
    // Any other count returns the shared unsupplied value before args[0] is read.
    if (count != 1)
        return &unsupplied;
    return Float::intern(args[0]->ToFloat() * 2);
}

// Joins the printed form of each argument with a closing ";", which shows a test how the parser
// delivered each one. With no arguments the loop does not run and the result is an empty string.
Value* Texts(Value** args, int count)
{
    std::string all;
    for (int i = 0; i < count; ++i)
        all += args[i]->Print() + ";";
    return new String(all.c_str());
}

class ScriptTest : public testing::Test
{
protected:
    void SetUp() override
    {
        sbhost::Reset();
        sbscript::Reset();
        // Options are set after the reset so that they are the ones in force when the test body
        // runs.
        sbhost::HostOptions options;
        options.solver = true;
        sbhost::SetOptions(options);
    }
    void TearDown() override { sbhost::Reset(); }

    // Returns the first node, or null when the text made none. A load failure is reported with
    // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value, so
    // the test goes on after it.
    static HostNode* Scene(const char* text)
    {
        std::string error;
        EXPECT_TRUE(sbhost::LoadHostSceneText(text, "scene", &error)) << error;
        return sbhost::AllNodes().empty() ? nullptr : sbhost::AllNodes().front();
    }

    // Searches the whole list for a substring, so a fault raised earlier in the same test matches
    // too.
    static bool HasFault(const std::string& part)
    {
        for (const std::string& f : sbhost::Faults())
            if (f.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Members are built before SetUp runs, so the resets there have to leave registered primitives
    // in place for scripts to find these two.
    Primitive mTwice{"Twice", Twice};
    Primitive mTexts{"Texts", Texts};
};

}  // namespace

TEST_F(ScriptTest, TheModelledFormsAndTheirValues)
{
    Scene("node \"N\" object mesh\nnode \"it's \\\\ here\" object dummy\n");
    // Cases run in order on one scene. The last one attaches attributes to node N, and the checks
    // after the loop read them.
    struct Case
    {
        const char* text;
        const char* value;
    } cases[] = {
        {"Twice 2.5", "5.0"},
        {"twice(3)", "6.0"},
        {"Texts \"a\\\"b\" #create 7 -1.5 true false [1,2,3]", "\"\\\"a\\\\\\\"b\\\";#create;7;-1.5;true;false;[1.0,2.0,3.0];\""},
        {"Texts()", "\"\""},
        {"x = 4; Twice x", "8.0"},
        {"$'N'", "\"$'N'\""},
        {"$'it\\'s \\\\ here'", "\"$'it\\\\'s \\\\\\\\ here'\""},
        {"$'missing'", "undefined"},
        {"Texts (Matrix3 [1,0,0] [0,0,1] [0,-1,0] [0,0,0])", "\"(matrix3 [1.0,0.0,0.0] [0.0,0.0,1.0] [0.0,-1.0,0.0] [0.0,0.0,0.0]);\""},
        {"LBG_PreMergeAnimation()", "OK"},
        {"_ca0=attributes Custom_Attributes (parameters main rollout:params (Weight type:#float ui:Weight "
         "default:0.0 On type:#boolean ui:On default:false Tint type:#color ui:Tint default:[255,255,255] ) "
         "rollout params \"Custom_Attributes\" (spinner Weight \"Weight\" range:[0.000000,10.000000,0.000000] "
         "type:#float checkbox On \"On\" type:#boolean colorpicker Tint \"Tint\" type:#color ));"
         "custAttributes.add $'N' _ca0 #unique",
         "true"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sbscript::RunText(c.text), c.value) << c.text;
        // gtest evaluates the streamed message only when the check fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(sbhost::Faults().empty()) << c.text << ": " << sbhost::Faults().front();
    }
    HostObject* mesh = sbhost::FindNode("N")->GetObjectRef();
    ASSERT_NE(mesh->GetCustAttribContainer(), nullptr);
    CustomAttribute* ca = mesh->GetCustAttribContainer()->GetCustAttrib(0);
    EXPECT_STREQ(ca->GetName(), "Custom_Attributes");
    // Parameters keep the order of their declaration: Weight is 0, On is 1 and Tint is 2.
    ParameterBlock* block = ca->GetParamBlock(0);
    ASSERT_EQ(block->Count(), 3);
    EXPECT_EQ(block->GetParameterType(0), kParamFloat);
    EXPECT_EQ(block->GetParameterType(1), kParamBool);
    EXPECT_EQ(block->GetParameterType(2), kParamColor);
    Point3 tint;
    Interval valid = Forever();
    EXPECT_TRUE(block->GetValue(2, 0, tint, valid));
    // Colour defaults are written from 0 to 255 but stored from 0 to 1, so 255 comes back as 1.0
    // in each channel.
    EXPECT_EQ(tint, Point3(1.0f, 1.0f, 1.0f));
    // One record is kept per RunText call, not per statement: "x = 4; Twice x" counts once.
    EXPECT_EQ(sbscript::Records().size(), sizeof cases / sizeof cases[0]);
}

TEST_F(ScriptTest, TextsOutsideTheFormsAreFaultsAndUndefined)
{
    const char* texts[] = {
        "",
        "for i in 1 to 3 do print i",
        "$Box.pos",
        "$'open",
        "$'bad\\escape'",
        "$'ctrl\x01'",
        "Twice (1",
        "\"unterminated",
        "a.b.c = 1",
        "attributes X (parameters main rollout:params (W type:#vector ui:W default:0 ) rollout params \"X\" ())",
        "1 +",
        "Twice 99999999999",
        "@",
    };
    for (const char* text : texts) {
        // The count is taken before the run so that the check below can demand exactly one new
        // fault, which also makes back() valid.
        std::size_t before = sbhost::Faults().size();
        EXPECT_EQ(sbscript::RunText(text), "undefined") << text;
        ASSERT_EQ(sbhost::Faults().size(), before + 1) << text;
        // Calling rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(sbhost::Faults().back().rfind("script not modelled: ", 0), 0u) << sbhost::Faults().back();
    }
    // Nesting is capped, whatever the length of the text.
    std::string deep(65, '(');
    // 65 open parentheses are one more than the limit of 64. The 60 used below are accepted, and
    // the inner call still returns 2.0.
    deep += "1" + std::string(65, ')');
    EXPECT_EQ(sbscript::RunText(deep), "undefined");
    EXPECT_TRUE(HasFault("nesting beyond 64"));
    std::string fine(60, '(');
    fine += "Twice 1" + std::string(60, ')');
    EXPECT_EQ(sbscript::RunText(fine), "2.0");
}

TEST_F(ScriptTest, ErrorsWhileRunningAreThrownAndRecordedNotFaults)
{
    Scene("node \"N\" object mesh\n");
    // Each text parses, and fails only when it is evaluated. $'nobody' alone is just undefined,
    // but setting a property on it is an error. An error in the middle of a sequence makes the
    // whole text undefined, even though the statement before it succeeded.
    struct Case
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"Unknown 1", "script error: function Unknown not modelled"},
        {"Twice y", "script error: no variable y"},
        {"$'nobody'.Hips = $'N'", "script error: no node named \"nobody\""},
        {"$'N'.Hips = $'N'", "script error: property Hips of \"N\" not modelled"},
        {"custAttributes.add $'N' 3 #unique",
         "script error: custAttributes.add takes a node, an attributes definition and a name"},
        {"Twice key:1 2", "script error: keyword arguments to Twice not modelled"},
        {"Twice 1; Unknown 2; Twice 3", "script error: function Unknown not modelled"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sbscript::RunText(c.text), "undefined") << c.text;
        // Guards the two back() calls that follow.
        ASSERT_FALSE(sbscript::Records().empty());
        EXPECT_EQ(sbscript::Records().back().text, c.text);
        EXPECT_EQ(sbscript::Records().back().error, c.error);
    }
    EXPECT_TRUE(sbhost::Faults().empty()) << sbhost::Faults().front();
    // What the engine throws is its script error, which a caller's handler
    // takes; every frame it opened is its caller's to close.
    push_alloc_frame();
    StringStream* stream = new StringStream("Unknown 1");
    Value* code = Parser(GetCurrentOutput()).compile_all(stream);
    // Compiling accepts the unknown function, and only Evaluate throws. The loop below is refused
    // by compile_all itself.
    EXPECT_THROW(static_cast<CodeValue*>(code)->Evaluate(), ScriptError);
    StringStream* refused = new StringStream("for i in 1 to 3 do print i");
    EXPECT_THROW(Parser(GetCurrentOutput()).compile_all(refused), ScriptError);
    // The one frame still open is the one this test pushed, so neither throw closed it.
    EXPECT_EQ(sbscript::OpenAllocFrames(), 1);
    pop_alloc_frame();
    EXPECT_EQ(sbscript::OpenAllocFrames(), 0);
}

TEST_F(ScriptTest, TheSolverCharacterTakesItsProperties)
{
    Scene("node \"Pelvis\" object bone\nnode \"Q'\\\\\" object bone\n");
    // Creation comes first because the lines below address the character by the name it returns.
    EXPECT_EQ(sbscript::RunText("LBG_CreateNewLimbrig()"), "\"$'Limbrig001'\"");
    const char* lines[] = {
        "$'Limbrig001'.Hips = $'Pelvis'",
        "$'Limbrig001'.LeftUpleg = $'Q\\'\\\\'",
        "$'Limbrig001'.setBoneInitialPose 0 (Matrix3 [1,0,0] [0,0,1] [0,-1,0] [0,0,0])",
        "$'Limbrig001'.characterize true getTStance:false",
        "$'Limbrig001'.Adv_Floor_Contact_Mode = 1",
        "$'Limbrig001'.Adv_Floor_Contact = 0.5",
        "$'Limbrig001'.setInitialPose true",
    };
    for (const char* line : lines)
        EXPECT_NE(sbscript::RunText(line), "undefined") << line << ": " << sbhost::Faults().back();
    EXPECT_EQ(sbscript::RunText("$'Limbrig001'.Hips"), "\"$'Pelvis'\"");
    EXPECT_EQ(sbscript::RunText("$'Limbrig001'.leftupleg"), "\"$'Q\\\\'\\\\\\\\'\"");
    EXPECT_EQ(sbscript::RunText("$'Limbrig001'.Adv_Floor_Contact_Mode"), "1");
    EXPECT_EQ(sbscript::RunText("$'Limbrig001'.Adv_Floor_Contact"), "0.5");
    // A slot that was never assigned reads as undefined, without a fault.
    EXPECT_EQ(sbscript::RunText("$'Limbrig001'.Spine"), "undefined");
    EXPECT_TRUE(sbhost::Faults().empty()) << sbhost::Faults().front();
    // The bones it was given answer the solver's bone interface.
    HostObject* pelvis = sbhost::FindNode("Pelvis")->GetObjectRef();
    EXPECT_NE(pelvis->GetInterface(hostid::SolverBone), nullptr);
    HostObject* character = sbhost::FindNode("Limbrig001")->GetObjectRef();
    EXPECT_NE(character->GetInterface(hostid::SolverCharacter), nullptr);
}

TEST_F(ScriptTest, TheInitialPoseMovesTheAssignedBonesAndGivesThemBack)
{
    Scene("node \"Pelvis\" object bone at 1 2 3\nnode \"Thigh\" parent \"Pelvis\" object bone at 0 -4 0\n"
          "node \"Loose\" object bone at 7 7 7\n");
    // Pose index 0 belongs to Hips and index 1 to LeftUpleg, as the matrices expected further down
    // show.
    EXPECT_EQ(sbscript::RunText("LBG_CreateNewLimbrig()"), "\"$'Limbrig001'\"");
    // The child's slot comes first: the parent still moves before it.
    for (const char* line : {"$'Limbrig001'.LeftUpleg = $'Thigh'", "$'Limbrig001'.Hips = $'Pelvis'",
                             "$'Limbrig001'.Spine = $'Loose'",
                             "$'Limbrig001'.setBoneInitialPose 1 (Matrix3 [1,0,0] [0,1,0] [0,0,1] [5,0,0])",
                             "$'Limbrig001'.setBoneInitialPose 0 (Matrix3 [1,0,0] [0,0,1] [0,-1,0] [0,10,0])"})
        EXPECT_NE(sbscript::RunText(line), "undefined") << line;
    HostNode* pelvis = sbhost::FindNode("Pelvis");
    HostNode* thigh = sbhost::FindNode("Thigh");
    HostNode* loose = sbhost::FindNode("Loose");
    // Taken before any pose is applied, as the reference for the restore at the end.
    Matrix3 pelvisBefore = pelvis->GetNodeTM(0), thighBefore = thigh->GetNodeTM(0), looseBefore = loose->GetNodeTM(0);
    EXPECT_EQ(sbscript::RunText("$'Limbrig001'.setInitialPose true"), "OK");
    Matrix3 hips(true);
    hips.row[1] = Point3(0.0f, 0.0f, 1.0f);
    hips.row[2] = Point3(0.0f, -1.0f, 0.0f);
    hips.row[3] = Point3(0.0f, 10.0f, 0.0f);
    // Poses are absolute, not relative to the parent. Applied relative to the moved pelvis, the
    // thigh would end at [5,10,0] instead of [5,0,0].
    Matrix3 leg(true);
    leg.row[3] = Point3(5.0f, 0.0f, 0.0f);
    EXPECT_TRUE(pelvis->GetNodeTM(0).Equals(hips, 1e-5f));
    EXPECT_TRUE(thigh->GetNodeTM(0).Equals(leg, 1e-5f));
    // A tolerance of 0 demands an exact match: a bone with a slot but no pose must not be touched
    // at all.
    EXPECT_TRUE(loose->GetNodeTM(0).Equals(looseBefore, 0)) << "no pose was given for it";
    EXPECT_EQ(sbscript::RunText("$'Limbrig001'.setInitialPose false"), "OK");
    EXPECT_TRUE(pelvis->GetNodeTM(0).Equals(pelvisBefore, 1e-5f));
    EXPECT_TRUE(thigh->GetNodeTM(0).Equals(thighBefore, 1e-5f));
    EXPECT_TRUE(sbhost::Faults().empty()) << sbhost::Faults().front();
}

TEST_F(ScriptTest, PrimitivesComeAndGoWithTheirObjects)
{
    {
        Primitive scoped("Scoped", Twice);
        EXPECT_EQ(sbscript::RunText("Scoped 1"), "2.0");
    }
    EXPECT_EQ(sbscript::RunText("Scoped 1"), "undefined");
    std::vector<std::string> names = sbscript::PrimitiveNames();
    // Each test builds a new fixture that registers Twice again, so a count of one shows that no
    // earlier registration lingers.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Twice"), 1);
}

TEST_F(ScriptTest, FramesFreeWhatWasNotMadePermanent)
{
    push_alloc_frame();
    Value* kept = Float::intern(1.5f)->make_heap_permanent();
    // Not read again after the frame is popped, since popping ends the life of values that were
    // not made permanent.
    Value* dropped = Float::intern(2.5f);
    (void)dropped;
    pop_alloc_frame();
    EXPECT_EQ(kept->Print(), "1.5");
    // Compares pointers: names differing only in case intern to the same object.
    EXPECT_EQ(Name::intern("Merge"), Name::intern("merge"));
    EXPECT_EQ(undefined.Print(), "undefined");
    // The only push was already matched above, so this extra pop must be reported as a fault.
    pop_alloc_frame();
    EXPECT_TRUE(HasFault("pop_alloc_frame without push_alloc_frame"));
    GetCurrentOutput()->Print("listener %d\n", 3);
    EXPECT_EQ(HostCore::Get().Listener().back(), "listener 3\n");
}

TEST_F(ScriptTest, SuperclassesAreNamedWhileTheyLiveAndListTheirHostClasses)
{
    {
        MAXSuperClass helpers("Helpers", hostid::Helper, &non_reftarg_maxwrapper_class, Twice, 1, 2);
        struct Case
        {
            const char* text;
            const char* value;
        } cases[] = {
            {"helpers", "Helpers"},
            {"Helpers.Classes", "#(Dummy, Target)"},
            {"x = Helpers.classes; x", "#(Dummy, Target)"},
            {"Texts Helpers", "\"Helpers;\""},
        };
        for (const Case& c : cases)
            EXPECT_EQ(sbscript::RunText(c.text), c.value) << c.text;
        EXPECT_TRUE(sbhost::Faults().empty()) << sbhost::Faults().front();
        // One unknown property is an error at run time and goes to the records. A chain of two, as
        // in Helpers.classes.count, is refused as a form and goes to the faults, which is why the
        // check for no faults stands before both.
        EXPECT_EQ(sbscript::RunText("Helpers.count"), "undefined");
        EXPECT_EQ(sbscript::Records().back().error, "script error: property count of Helpers not modelled");
        EXPECT_EQ(sbscript::RunText("Helpers.classes.count"), "undefined");
        EXPECT_TRUE(HasFault("script not modelled: \"Helpers.classes.count\""));
    }
    EXPECT_EQ(sbscript::RunText("Helpers"), "undefined");
    EXPECT_EQ(sbscript::Records().back().error, "script error: no variable Helpers");
    // The list kept in a global owns its classes.
    EXPECT_EQ(sbscript::RunText("x"), "#(Dummy, Target)");
    // The whole list is compared, so the lookups in between must add no events. The trailing 0x1
    // 0x2 are the last two constructor arguments.
    EXPECT_EQ(sbscript::ExtensionEvents(),
              (std::vector<std::string>{"made superclass \"Helpers\" id 0x50 parent non_reftarg_maxwrapper_class "
                                        "creator function further 0x1 0x2",
                                        "destroyed superclass \"Helpers\""}));
}

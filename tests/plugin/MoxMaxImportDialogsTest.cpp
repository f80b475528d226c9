// The import options dialogs in the stand-in host, driven by answers: what
// each shows from the user parameters, and what each writes back.
#include "CommaLocale.h"
#include "io/MoxSceneFixture.h"
#include "io/ZuMoxImporter.h"
#include "platform/hostsdk/Dialogs.h"
#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostFixture.h"
#include "plugin/MoxMaxImportDialogs.h"
#include "plugin/MoxMaxModule.h"
#include "plugin/MoxMaxMoxSdkManager.h"
#include "plugin/MoxMaxResources.h"
#include "plugin/MoxMaxUserParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;

// Pairs a fresh host with the registered module and rebuilt parameters. A test sets parameters,
// loads answers, shows the dialog, then checks AllFaults() and the parameters. The parameters and
// the module instance are global, so TearDown has to undo both.
class ImportDialogTest : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(mScratch.Ok());
        Host(sbhost::HostOptions());
    }
    // The importer goes back to its manager while that still exists, and the instance pointer is
    // cleared before the module it names is unregistered. The table is rebuilt last, so changed
    // parameters do not reach later tests.
    void TearDown() override
    {
        if (mImporter)
            mManager.DestroyImporter(mImporter);
        MoxMaxModule::SetInstance(nullptr);
        sbhost::UnregisterModule(mModule);
        HostTest::TearDown();
        GetUserParams().BuildTable();
    }

    // A fresh host with these options, the module's resources and the
    // parameters' defaults as that host gives them.
    void Host(const sbhost::HostOptions& options)
    {
        // On the first call there is no module yet. Later calls, made by tests that loop over
        // cases, drop the previous one before registering again. Parameters have to be set after
        // this call, because the rebuilt table discards earlier values.
        Fresh(options);
        if (mModule)
            sbhost::UnregisterModule(mModule);
        mModule = sbhost::RegisterModule("scenebridge", GetMoxMaxResources());
        MoxMaxModule::SetInstance(mModule);
        GetUserParams().BuildTable();
    }

    // An importer over a MOX file of these takes.
    ZuMoxImporter* Takes(const std::vector<std::string>& names)
    {
        moxtest::SceneRecipe recipe;
        recipe.takes.present = true;
        for (const std::string& name : names)
            recipe.takes.takes.push_back(moxtest::InlineTake(name, "", 0, 10, 0, 10));
        // These are EXPECT checks because an ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_FALSE(moxtest::WriteSceneFile(mScratch, recipe, "takes.mox").empty());
        // The fixture remembers one importer, and TearDown destroys just that one. A loop that
        // calls this again must first destroy the old importer and set the member to null.
        mImporter = mManager.CreateImporter();
        EXPECT_TRUE(mImporter->Initialize(mScratch.Path("takes.mox").c_str())) << mImporter->GetLastErrorText();
        return mImporter;
    }
    // An importer of another file kind, as the driver hands it over.
    ZuMoxImporter* OfKind(int kind)
    {
        // No file is opened here; the importer knows nothing but its kind, which is enough for the
        // title and for the missing takes.
        mImporter = mManager.CreateImporter();
        mImporter->SetFileKind(kind);
        return mImporter;
    }

    void Answers(const std::string& text)
    {
        std::string error;
        // A failed ASSERT leaves this helper but not the calling test, which would go on to show
        // the dialog without its answers.
        ASSERT_TRUE(sbhost::LoadAnswersText(text, "answers", &error)) << error;
    }
    int Show(ZuMoxImporter* importer, bool mox)
    {
        // Returns the index of the chosen entry in the take list after OK, and -1 after a cancel.
        // Index 0 is "No animation", so the first take is 1.
        return ShowImportDialog(importer, mModule, sbhost::MainWindowHandle(), mox);
    }
    // Every opening's record, in order.
    static std::string Record()
    {
        std::string text;
        for (const sbhost::DialogRecord& d : HostCore::Get().Dialogs())
            text += d.text;
        return text;
    }
    static std::string AllFaults()
    {
        // The answers are finished before the faults are collected. The "expect" lines of an
        // answers text do not influence what Show returns, so a test has to compare this text with
        // "" to learn whether they held.
        sbhost::FinishAnswers();
        std::string text;
        for (const std::string& f : sbhost::Faults())
            text += f + "\n";
        return text;
    }

    static MoxMaxUserParams& Params() { return GetUserParams(); }

    ScratchDir mScratch;
    MoxMaxMoxSdkManager mManager{MoxMaxMoxSdkManager::eDecode};
    ZuMoxImporter* mImporter = nullptr;
    ModuleHandle mModule = nullptr;
};

// Dialog 101 on initialisation

TEST_F(ImportDialogTest, TheMainDialogShowsTheFileAndTheParameters)
{
    // The values differ from one another on purpose of the mapping: cameras belong to box 1070,
    // markers to 1090, the character option to 1237 and the rotation to 1130. The character box is
    // checked although it is disabled.
    Params().SetBool(eParamImportCameras, false);
    Params().SetBool(eParamImportMarkers, true);
    Params().SetBool(eParamImportCharacter, true);
    Params().SetBool(eParamImportZUPRotation, false);
    // The scale is shown with six decimals, as "2.500000" in control 1229.
    Params().SetMasterScale(2.5, true);
    Answers("dialog 101\n"
            "  expect title \"MOX Importer 2005.08\"\n"
            "  expect text 1170 \"Build Number: 20050801\"\n"
            "  expect items 1239 \"No animation\" \"Walk\" \"Run\"\n"
            "  expect selected 1239 2\n"
            "  expect enabled 1239 on\n"
            "  expect text 1229 \"2.500000\"\n"
            "  expect text 1230 \"Detected destination world unit = Unit\\x0A1 centimeter = 1 unit\"\n"
            "  expect checked 1000 on\n"
            "  expect checked 1021 off\n"
            "  expect checked 1020 off\n"
            "  expect checked 1040 on\n"
            "  expect checked 1050 on\n"
            "  expect checked 1060 on\n"
            "  expect checked 1070 off\n"
            "  expect checked 1080 on\n"
            "  expect checked 1090 on\n"
            "  expect checked 1061 on\n"
            "  expect checked 1237 on\n"
            "  expect enabled 1237 off\n"
            "  expect checked 1130 off\n"
            "  expect checked 1120 off\n"
            "  expect checked 1041 on\n"
            "  expect enabled 1041 off\n"
            "  expect checked 1233 off\n"
            "  expect text 1231 \"1.000000\"\n"
            "  press 2\n"
            "end\n");
    // Button 2 cancels, hence -1 although the list has entry 2 selected.
    EXPECT_EQ(Show(Takes({"Walk", "Run"}), true), -1);
    EXPECT_EQ(AllFaults(), "");
    std::string record = Record();
    // The constant key box belongs to another dialog: the write fails, and
    // is no fault.
    EXPECT_NE(record.find("SetCheck: no control 1224"), std::string::npos) << record;
    EXPECT_NE(record.find("centred on its parent"), std::string::npos);
    // Hidden controls are filled in all the same, and the record names their state, so the text
    // can be checked without the control being visible.
    EXPECT_NE(record.find("1229 edit \"2.500000\" hidden"), std::string::npos);
    EXPECT_NE(record.find("1232 edit \"\" disabled hidden"), std::string::npos);
}

// Mode 7 matches none of the three radios and must leave all of them off, not fall back to one.
TEST_F(ImportDialogTest, EachImportModeChecksItsRadio)
{
    const struct
    {
        int mode;
        const char* on;
    } cases[] = {{eLoadExclusiveMerge, "1021"}, {eLoadMerge, "1000"}, {eLoadCreate, "1020"}, {7, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Host(sbhost::HostOptions());
        Params().SetLoadMode(c.mode);
        std::string answers = "dialog 101\n";
        // Writes one expectation for each radio, so a mode that checks its own radio but leaves
        // another one on fails too.
        for (const char* id : {"1021", "1000", "1020"})
            answers += std::string("  expect checked ") + id + (c.on && std::string(id) == c.on ? " on\n" : " off\n");
        Answers(answers + "  press 2\nend\n");
        EXPECT_EQ(Show(Takes({"Walk"}), true), -1);
        EXPECT_EQ(AllFaults(), "");
        mManager.DestroyImporter(mImporter);
        mImporter = nullptr;
    }
}

// The list is empty and disabled, without even the "No animation" entry, so nothing is selected
// and the control reports -1. OK must turn that into 0, because -1 would mean a cancel.
TEST_F(ImportDialogTest, AnotherFileKindHasItsExtensionAsTitleAndNoTakes)
{
    Answers("dialog 101\n"
            "  expect title \"Import BVH File\"\n"
            "  expect enabled 1239 off\n"
            "  expect items 1239\n"
            "  expect selected 1239 -1\n"
            "  press 1\n"
            "end\n");
    EXPECT_EQ(Show(OfKind(6), false), 0);
    EXPECT_EQ(AllFaults(), "");
}

// The take section is present but has no entries. The list stays enabled in use with its one fixed
// entry, and OK answers 0.
TEST_F(ImportDialogTest, AFileWithoutTakesListsNoAnimationAlone)
{
    Answers("dialog 101\n"
            "  expect items 1239 \"No animation\"\n"
            "  expect selected 1239 0\n"
            "  press 1\n"
            "end\n");
    EXPECT_EQ(Show(Takes({}), true), 0);
    EXPECT_EQ(AllFaults(), "");
}

// What the host offers decides which boxes are usable, and OK writes the limited values back: with
// application 2 both skins and shapes end up false, while a missing morph modifier turns off
// shapes alone.
TEST_F(ImportDialogTest, TheHostDecidesBonesLimbrigSkinsAndShapes)
{
    struct Case
    {
        const char* what;
        int application;
        bool noMorph, solver;
        // Lines of answers placed between the dialog's opening and its OK; the last one must end
        // with a line break, since "press 1" is appended directly.
        const char* expects;
        bool skins, shapes;
    };
    const Case cases[] = {
        {"full application", 1, false, false,
         "expect checked 1041 on\n expect enabled 1060 on\n expect enabled 1050 on\n expect enabled 1237 off\n", true,
         true},
        {"design edition", 2, false, false,
         "expect checked 1041 off\n expect enabled 1060 off\n expect enabled 1050 off\n expect enabled 1206 off\n"
         "expect enabled 1207 off\n expect checked 1060 off\n expect checked 1050 off\n",
         false, false},
        {"no morph modifier", 1, true, false,
         "expect enabled 1050 off\n expect checked 1050 off\n expect enabled 1060 on\n expect enabled 1207 on\n", true,
         false},
        {"with the solver", 3, false, true, "expect enabled 1237 on\n expect checked 1041 off\n", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sbhost::HostOptions options;
        options.applicationId = c.application;
        options.noMorph = c.noMorph;
        options.solver = c.solver;
        // The host is rebuilt with the options before the dialog opens, because both the parameter
        // defaults and the state of the boxes depend on it.
        Host(options);
        Answers(std::string("dialog 101\n") + c.expects + "press 1\nend\n");
        // The dialog works without an importer: there are no takes to choose from, and OK answers
        // 0.
        EXPECT_EQ(Show(nullptr, false), 0);
        EXPECT_EQ(AllFaults(), "");
        EXPECT_EQ(Params().GetBool(eParamImportSkins), c.skins);
        EXPECT_EQ(Params().GetBool(eParamImportShapes), c.shapes);
    }
}

// Dialog 101's commands

TEST_F(ImportDialogTest, OkWritesTheSwitchesAndAnswersTheTake)
{
    // Switches nearly all boxes away from their defaults and presses OK. Box 1120 is not touched;
    // it starts off, which is why the rescale option is expected false below.
    Answers("dialog 101\n"
            "  radio 1020\n"
            "  expect checked 1000 off\n"
            "  check 1040 off\n"
            "  check 1060 off\n"
            "  check 1050 off\n"
            "  check 1070 off\n"
            "  check 1080 off\n"
            "  check 1090 on\n"
            "  check 1061 off\n"
            "  check 1130 off\n"
            "  select 1239 1\n"
            "  press 1\n"
            "end\n");
    // Entry 1 is "Walk". The selection is the return value and is not kept in the parameters.
    EXPECT_EQ(Show(Takes({"Walk", "Run"}), true), 1);
    EXPECT_EQ(AllFaults(), "");
    MoxMaxUserParams& p = Params();
    EXPECT_EQ(p.GetLoadMode(), eLoadCreate);
    const int offs[] = {eParamImportGeometries, eParamImportSkins,       eParamImportShapes,
                        eParamImportCameras,    eParamImportLights,      eParamImportAnimation,
                        eParamImportZUPRotation, eParamImportRescaleScene};
    for (int off : offs)
        EXPECT_FALSE(p.GetBool(off)) << off;
    EXPECT_TRUE(p.GetBool(eParamImportMarkers));
    EXPECT_FALSE(p.GetBool(eParamImportCharacter)) << "the hidden box keeps its value";
}

// On OK the radios are asked in a fixed order: 1000 wins over 1021, and 1021 over 1020. With none
// checked the mode in the parameters stays, here 7.
TEST_F(ImportDialogTest, TheRadiosAreReadMergeFirstAndNoneKeepsTheMode)
{
    // The user cannot check two at once; the program can.
    static std::function<void(WindowHandle)> s_checks;
    // The dialog procedure is passed as a plain function, so this lambda must not capture
    // anything. The work of each case therefore goes through the static function object.
    auto proc = [](WindowHandle d, unsigned m, std::uintptr_t f, std::intptr_t s) -> std::intptr_t {
        // The real procedure runs first. Its initialisation sets the radios from the load mode,
        // and checks made before it would be overwritten.
        std::intptr_t r = ImportDialogProc(d, m, f, s);
        if (m == kDialogInit)
            s_checks(d);
        return r;
    };
    const struct
    {
        std::vector<int> checked;
        int mode;
    } cases[] = {{{1021, 1000, 1020}, eLoadMerge},
                 {{1021, 1020}, eLoadExclusiveMerge},
                 {{1020}, eLoadCreate},
                 {{}, 7}};
    for (const auto& c : cases) {
        Host(sbhost::HostOptions());
        Params().SetLoadMode(7);
        // Holds the case by reference, which is valid just for the round in which the dialog runs.
        s_checks = [&c](WindowHandle d) {
            // All three are cleared first, so the state at OK is exactly the case's list and owes
            // nothing to mode 7 or the defaults.
            for (int id : {1000, 1020, 1021})
                SetCheck(d, id, 0);
            for (int id : c.checked)
                SetCheck(d, id, 1);
        };
        Answers("dialog 101\n  press 1\nend\n");
        // Opened directly, not through Show, so that the wrapping procedure can be used. The 1 is
        // the dialog's own result for OK and not a take index.
        EXPECT_EQ(RunModalDialog(mModule, eImportDialogId, sbhost::MainWindowHandle(), proc, 0), 1);
        EXPECT_EQ(Params().GetLoadMode(), c.mode) << c.checked.size();
        EXPECT_EQ(AllFaults(), "");
    }
    // The stored lambda still refers to a case of the finished loop and must not be called again.
    s_checks = nullptr;
}

// OK computes the master scale afresh. With rescaling it is 1; without it, it is the number of
// host units in a centimetre: 0.3937 for inches and 1 for generic units. The unit text describes
// the host in both cases.
TEST_F(ImportDialogTest, TheScaleIsOneWithRescaleElseTheHostUnits)
{
    const struct
    {
        bool rescale;
        int unit;
        double scale;
        const char* unitText;
    } cases[] = {
        {true, sbhost::Inch, 1.0, "Detected destination world unit = Inches\n1 centimeter = 0.3937000 inches"},
        {false, sbhost::Inch, 0.393700, "Detected destination world unit = Inches\n1 centimeter = 0.3937000 inches"},
        {false, sbhost::Generic, 1.0, "Detected destination world unit = Unit\n1 centimeter = 1 unit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rescale);
        sbhost::HostOptions options;
        options.unitType = c.unit;
        Host(options);
        // A value that none of the cases expects, so a scale left untouched by OK fails the
        // comparison.
        Params().SetMasterScale(7.0, true);
        Answers(std::string("dialog 101\n  check 1120 ") + (c.rescale ? "on" : "off") + "\n  press 1\nend\n");
        EXPECT_EQ(Show(nullptr, false), 0);
        EXPECT_EQ(AllFaults(), "");
        // The parameter is compared as text, in the same form in which FloatToText writes the
        // number.
        EXPECT_EQ(Params().GetText(eParamImportMasterScale), ZuString(FloatToText(c.scale)));
        EXPECT_STREQ(Params().GetUnitText(true), c.unitText);
        EXPECT_EQ(Params().GetBool(eParamImportRescaleScene), c.rescale);
    }
}

// A cleared camera box is lost on cancel because boxes are read at OK. The radio is different: its
// command stores the mode immediately, so cancelling does not bring the old mode back.
TEST_F(ImportDialogTest, CancelAndTheCloseBoxAnswerMinusOneAndWriteNothing)
{
    for (const char* action : {"press 2", "escape", "close"}) {
        SCOPED_TRACE(action);
        Host(sbhost::HostOptions());
        Answers(std::string("dialog 101\n  check 1070 off\n  radio 1020\n  ") + action + "\nend\n");
        EXPECT_EQ(Show(Takes({"Walk"}), true), -1);
        EXPECT_EQ(AllFaults(), "");
        EXPECT_TRUE(Params().GetBool(eParamImportCameras));
        EXPECT_EQ(Params().GetLoadMode(), eLoadCreate) << "the radio's own command sets the mode at once";
        mManager.DestroyImporter(mImporter);
        mImporter = nullptr;
    }
}

// Reset puts the import parameters back and refreshes the controls from them. The take list is
// left alone: entry 0, chosen before the reset, is still selected and becomes the result.
// Application 2 is used to show that the host's limits are applied again afterwards.
TEST_F(ImportDialogTest, ResetRestoresTheImportDefaultsButNotTheTakesOrTitle)
{
    sbhost::HostOptions options;
    options.applicationId = 2;
    Host(options);
    // These follow Host(), which rebuilds the table. They are set away from the defaults, so that
    // the values after the reset can be told from values that were never touched.
    Params().SetLoadMode(eLoadExclusiveMerge);
    Params().SetBool(eParamImportCameras, false);
    Params().SetBool(eParamImportRescaleScene, false);
    Params().SetBool(eParamImportZUPRotation, false);
    Params().SetBool(eParamImportLights, false);
    Params().SetMasterScale(3.0, true);
    Params().SetBool(eParamExportCameras, false);
    Answers("dialog 101\n"
            "  select 1239 0\n"
            "  check 1120 on\n"
            "  check 1130 on\n"
            "  press 3\n"
            "  expect title \"MOX Importer 2005.08\"\n"
            "  expect items 1239 \"No animation\" \"Walk\" \"Run\"\n"
            "  expect selected 1239 0\n"
            "  expect checked 1000 on\n"
            "  expect checked 1021 off\n"
            "  expect checked 1070 on\n"
            "  expect checked 1080 on\n"
            "  expect checked 1120 off\n"
            "  expect checked 1130 off\n"
            "  expect text 1229 \"1.000000\"\n"
            "  expect checked 1060 off\n"
            "  expect checked 1050 off\n"
            "  press 1\n"
            "end\n");
    EXPECT_EQ(Show(Takes({"Walk", "Run"}), true), 0);
    EXPECT_EQ(AllFaults(), "");
    EXPECT_FALSE(Params().GetBool(eParamImportSkins)) << "the design edition's limits hold after a reset";
    EXPECT_FALSE(Params().GetBool(eParamExportCameras)) << "export options stay";
    // The plug-in's own options are not among the import defaults: the
    // boxes show them again as they are.
    EXPECT_FALSE(Params().GetBool(eParamImportRescaleScene));
    EXPECT_FALSE(Params().GetBool(eParamImportZUPRotation));
}

// Take names come from the file: any length.
TEST_F(ImportDialogTest, ALongTakeNameIsListedWholeAndItsNotificationIsHarmless)
{
    // The last character differs from the rest, so a name that was cut short anywhere cannot match
    // the record. Selecting entry 1 and then 2 makes the list send its notification for the long
    // name as well.
    std::string name(100000, 't');
    name[99999] = 'z';
    Answers("dialog 101\n"
            "  select 1239 1\n"
            "  select 1239 2\n"
            "  press 1\n"
            "end\n");
    EXPECT_EQ(Show(Takes({"short", name}), true), 2);
    EXPECT_EQ(AllFaults(), "");
    EXPECT_NE(Record().find("items 3 \"No animation\" \"short\" \"" + name + "\" selected 2"), std::string::npos);
}

// Dialog 107

TEST_F(ImportDialogTest, TheBoneSizesFollowEachOtherWhileLocked)
{
    Params().SetBoneWidth(2.0);
    Params().SetBoneHeight(3.0);
    Params().SetBoneTaper(0.5);
    Answers("dialog 101\n  press 1206\n  press 2\nend\n"
            "dialog 107\n"
            "  expect title \"MOX Import advanced parameters.\"\n"
            "  expect text 1202 \"2.000000\"\n"
            "  expect text 1203 \"3.000000\"\n"
            "  expect text 1204 \"0.500000\"\n"
            "  expect checked 1201 on\n"
            "  text 1202 \"4.5\"\n"
            "  expect text 1203 \"4.5\"\n"
            "  text 1203 \"6\"\n"
            "  expect text 1202 \"6\"\n"
            "  check 1201 off\n"
            "  text 1203 \"7\"\n"
            "  expect text 1202 \"6\"\n"
            "  check 1201 on\n"
            "  expect text 1203 \"6\"\n"
            "  text 1204 \"0.25\"\n"
            "  press 1\n"
            "end\n");
    // The main dialog is cancelled, yet the bone sizes below are kept: the OK of dialog 107 has
    // already written them.
    EXPECT_EQ(Show(nullptr, false), -1);
    EXPECT_EQ(AllFaults(), "");
    // The steps: width 4.5 sets height 4.5; height 6 sets width 6; unlocked, height 7 leaves width
    // 6; locking again copies the width over the height, so both end as 6.
    EXPECT_EQ(Params().GetBoneWidth(), 6.0);
    EXPECT_EQ(Params().GetBoneHeight(), 6.0);
    EXPECT_EQ(Params().GetBoneTaper(), 0.25);
    EXPECT_TRUE(Params().GetBool(eParamImportBoneWidthHeghtLock));
    EXPECT_NE(Record().find("dialog 107 \"MOX Import advanced parameters.\"\n  centred on its parent"),
              std::string::npos)
        << Record();
}

// In this dialog button 2 is a reset and not a cancel, and it leaves the dialog open. It restores
// 1, 1 and 0.9 and turns the lock on again, which matters for the last step: the text typed as the
// width is copied to the height.
TEST_F(ImportDialogTest, BoneResetKeepsTheDialogOpen)
{
    Params().SetBoneWidth(2.0);
    Params().SetBool(eParamImportBoneWidthHeghtLock, false);
    Answers("dialog 101\n  press 1206\n  press 2\nend\n"
            "dialog 107\n"
            "  text 1203 \"9\"\n"
            "  press 2\n"
            "  expect text 1202 \"1.000000\"\n"
            "  expect text 1203 \"1.000000\"\n"
            "  expect text 1204 \"0.900000\"\n"
            "  expect checked 1201 on\n"
            "  close\n"
            "  text 1202 \"abc\"\n"
            "  press 1\n"
            "end\n");
    Show(nullptr, false);
    EXPECT_EQ(AllFaults(), "") << "the close box does nothing";
    // Text without a leading number is read as 0 and stored, not refused.
    EXPECT_EQ(Params().GetBoneWidth(), 0.0);
    EXPECT_EQ(Params().GetBoneHeight(), 0.0) << "a locked width is the height";
    EXPECT_EQ(Params().GetBoneTaper(), 0.9);
}

// Dialog 108

TEST_F(ImportDialogTest, TheSkinSystemChecksItsRadioAndOkGivesZeroOrOne)
{
    // System 5 checks neither radio. OK stores 0 if 1207 is checked and 1 otherwise, so leaving
    // both off turns 5 into 1.
    const struct
    {
        int system;
        const char* skin;
        const char* physique;
        const char* action;
        int result;
    } cases[] = {
        {0, "on", "off", "", 0},
        {1, "off", "on", "", 1},
        {5, "off", "off", "", 1},
        {5, "off", "off", "  radio 1207\n", 0},
        {0, "on", "off", "  radio 1208\n  expect checked 1207 off\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        Host(sbhost::HostOptions());
        Params().SetEnvelopeSystem(c.system);
        // The action is inserted after the two expectations, so these describe the dialog as it
        // opened, before any radio was chosen.
        Answers(std::string("dialog 101\n  press 1207\n  press 1\nend\n") + "dialog 108\n  expect checked 1207 " +
                c.skin + "\n  expect checked 1208 " + c.physique + "\n" + c.action + "  press 1\nend\n");
        EXPECT_EQ(Show(nullptr, false), 0);
        EXPECT_EQ(AllFaults(), "");
        EXPECT_EQ(Params().GetEnvelopeSystem(), c.result);
    }
}

// Dialog 110

TEST_F(ImportDialogTest, TheCurveFiltersAndTheResamplingRate)
{
    // Stays in scope for the whole loop. The rate must be read with a point as its decimal sign
    // whatever the locale says: "0.5" has to give 0.5 and not stop at 0.
    CommaLocale comma;
    const struct
    {
        const char* text;
        double rate;
        bool commaLocale;
    } cases[] = {{"25", 25.0, false}, {"abc", 0.0, false}, {"0.5", 0.5, true}, {"12.5fps", 12.5, false}};
    // The rate is read from the front of the text: "12.5fps" gives 12.5, and "abc", with no number
    // to read, gives 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Without the comma locale this case would prove nothing about locales, so it is skipped.
        if (c.commaLocale && !comma.Active())
            continue;
        Host(sbhost::HostOptions());
        Params().SetBool(eParamImportApplyKeySync, true);
        // Escape does not close dialog 110: the text typed after it still arrives and is stored by
        // OK. Boxes 1224 and 1225 are cleared while 1223 is left on, which tells the three options
        // apart below.
        Answers(std::string("dialog 101\n  press 1208\n  press 1\nend\n") +
                "dialog 110\n"
                "  expect checked 1224 on\n"
                "  expect checked 1223 on\n"
                "  expect checked 1225 on\n"
                "  expect text 1227 \"30.000000\"\n"
                "  check 1224 off\n"
                "  check 1225 off\n"
                "  escape\n"
                "  text 1227 \"" +
                c.text + "\"\n  press 1\nend\n");
        EXPECT_EQ(Show(nullptr, false), 0);
        EXPECT_EQ(AllFaults(), "");
        EXPECT_FALSE(Params().GetBool(eParamImportApplyCstKeyRed));
        EXPECT_FALSE(Params().GetBool(eParamImportApplyKeySync));
        EXPECT_TRUE(Params().GetBool(eParamImportApplyUnroll));
        // The typed rate is stored in the export parameter.
        EXPECT_EQ(Params().GetDouble(eParamExportSamplingRate), c.rate);
        EXPECT_EQ(Params().GetDouble(eParamImportSamplingRate), 30.0) << "the import side is not the dialog's";
    }
}

// The resources the procedures rely on.
TEST_F(ImportDialogTest, TheTemplatesHoldTheirControls)
{
    const ResourceTable* table = GetMoxMaxResources();
    // Searches the table in order and gives null for an unknown number, which the loop below turns
    // into a failure before the pointer is used.
    auto find = [table](int id) -> const DialogResource* {
        for (int i = 0; i < table->dialogCount; ++i)
            if (table->dialogs[i].id == id)
                return &table->dialogs[i];
        return nullptr;
    };
    const struct
    {
        int dialog;
        const char* caption;
        std::vector<int> ids;
    } cases[] = {
        {101, "MOX Importer", {1, 2, 3, 1000, 1020, 1021, 1040, 1041, 1050, 1060, 1061, 1070, 1080, 1090, 1120, 1130,
                               1170, 1206, 1207, 1208, 1229, 1230, 1231, 1232, 1233, 1235, 1236, 1237, 1239}},
        {107, "MOX Import advanced parameters.", {1, 2, 1201, 1202, 1203, 1204}},
        {108, "MOX Import advanced parameters.", {1, 1207, 1208}},
        {110, "MOX Import advanced parameters.", {1, 1223, 1224, 1225, 1227}},
    };
    for (const auto& c : cases) {
        const DialogResource* d = find(c.dialog);
        ASSERT_NE(d, nullptr) << c.dialog;
        EXPECT_STREQ(d->caption, c.caption);
        // Controls with a negative number are left out. The rest are sorted because the expected
        // lists are in ascending order and the template's own order does not matter. A number used
        // twice would make the lists differ.
        std::vector<int> ids;
        for (int i = 0; i < d->controlCount; ++i)
            if (d->controls[i].id >= 0)
                ids.push_back(d->controls[i].id);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids) << c.dialog;
    }
    // Not null here: the loop above has already asserted that dialog 101 exists.
    const DialogResource* main = find(101);
    for (int i = 0; i < main->controlCount; ++i) {
        const ControlResource& r = main->controls[i];
        // Both flags are checked in both directions, so a control that is hidden or disabled
        // without being named here fails too. 1041 is disabled but visible; 1232, 1235 and 1236
        // are both hidden and disabled.
        bool hidden = r.id == 1229 || r.id == 1230 || r.id == 1231 || r.id == 1233 || r.id == 1237 || r.id == 1232 ||
                      r.id == 1235 || r.id == 1236;
        bool disabled = r.id == 1232 || r.id == 1235 || r.id == 1236 || r.id == 1041;
        EXPECT_EQ((r.style & kStyleHidden) != 0, hidden) << r.id;
        EXPECT_EQ((r.style & kStyleDisabled) != 0, disabled) << r.id;
    }
}

}  // namespace

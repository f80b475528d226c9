// The import operation in process: the take the silent choice reads, the
// take nodes that read leaves, and the characters option.
#include "SandboxEnvironment.h"
#include "io/MoxSceneFixture.h"
#include "motion/ZuMotionKinds.h"
#include "platform/hostsdk/HostFixture.h"
#include "platform/hostsdk/Dialogs.h"
#include "plugin/MoxMaxImport.h"
#include "plugin/MoxMaxModule.h"
#include "plugin/MoxMaxResources.h"
#include "plugin/MoxMaxUserParams.h"
#include "platform/registry/Registry.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxTakeInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;

class MoxMaxImportFileTest : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        sbreg::UseStoreFile(m_sandbox.Path("registry").c_str());
        std::string error;
        ASSERT_TRUE(sbhost::ChooseTempFolder(m_sandbox.Path("").c_str(), &error)) << error;
    }
    void TearDown() override
    {
        GetUserParams().SetFloat(eParamImportTakeIndex, -1.0);
        sbreg::UseStoreFile(nullptr);
        HostTest::TearDown();
    }

    std::string Fixture(const char* name) { return std::string(SB_E2E_FIXTURES_DIR) + "/" + name; }

    SandboxEnvironment m_environment;
    ScratchDir m_sandbox;
    ImportInterface m_importInterface;
};

TEST_F(MoxMaxImportFileTest, TheSilentTakeChoiceFollowsTheTakeIndexOption)
{
    struct Case
    {
        const char* file;
        double index;
        int chosen;
        const char* current;
    } cases[] = {
        {"three-takes.mox", -1.0, 3, "C"}, {"three-takes.mox", 0.0, 3, "C"}, {"three-takes.mox", 2.0, 2, "B"},
        {"three-takes.mox", 2.9, 2, "B"},  {"three-takes.mox", 3.0, 3, "C"}, {"three-takes.mox", NAN, 3, "C"},
        {"three-takes.mox", 1.0, 1, "A"},  {"no-takes.mox", 2.0, 0, "Default"},
    };
    for (const Case& c : cases) {
        GetUserParams().SetFloat(eParamImportTakeIndex, c.index);
        MoxMaxImport import;
        EXPECT_EQ(import.ImportFile(Fixture(c.file).c_str(), &m_importInterface, GetCOREInterface(), true), 1)
            << c.file << " " << c.index;
        EXPECT_EQ(import.GetChosenTake(), c.chosen) << c.file << " " << c.index;
        EXPECT_STREQ(import.GetScene()->GetCurrentTakeName(), c.current) << c.file << " " << c.index;
    }
}

// The chosen take alone is read: a node has the default take and the
// chosen one where the file animates it there (the head nods in "Nod", the
// light sweeps in "Sweep"). "No animation" in the dialog chooses none: the
// file's own selection stands and the default take is current.
TEST_F(MoxMaxImportFileTest, TheTakeNodesOfARead)
{
    struct Case
    {
        double index;  // NaN: through the dialog
        std::vector<std::string> head, light;
        const char* current;
    } cases[] = {
        {1.0, {"Default", "Nod"}, {"Default"}, "Nod"},
        {2.0, {"Default"}, {"Default", "Sweep"}, "Sweep"},
        {-1.0, {"Default"}, {"Default", "Sweep"}, "Sweep"},
        {NAN, {"Default", "Nod"}, {"Default", "Sweep"}, "Default"},
    };
    std::string demo = std::string(SB_SAMPLES_DIR) + "/demo.mox";
    ModuleHandle module = sbhost::RegisterModule("scenebridge", GetMoxMaxResources());
    MoxMaxModule::SetInstance(module);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        bool prompts = std::isnan(c.index);
        GetUserParams().SetFloat(eParamImportTakeIndex, prompts ? -1.0 : c.index);
        std::string error;
        if (prompts) {
            ASSERT_TRUE(sbhost::LoadAnswersText("dialog 101\n  select 1239 0\n  press 1\nend\n", "answers", &error))
                << error;
        }
        MoxMaxImport import;
        ASSERT_EQ(import.ImportFile(demo.c_str(), &m_importInterface, GetCOREInterface(), !prompts), 1);
        EXPECT_STREQ(import.GetScene()->GetCurrentTakeName(), c.current);
        auto takesOf = [&](const char* name) {
            std::vector<std::string> takes;
            ZuMoxNode* node = import.GetScene()->GetRootNode()->FindChild(name, true);
            for (int i = 0; node && i < node->GetTakeNodeCount(); ++i)
                takes.push_back(node->GetTakeNodeName(i));
            return takes;
        };
        EXPECT_EQ(takesOf("Model::Head"), c.head);
        EXPECT_EQ(takesOf("Model::KeyLight"), c.light);
    }
    sbhost::FinishAnswers();
    EXPECT_TRUE(sbhost::Faults().empty()) << sbhost::Faults().front();
    MoxMaxModule::SetInstance(nullptr);
    sbhost::UnregisterModule(module);
}

// Without the characters option the reader leaves the file's characters.
TEST_F(MoxMaxImportFileTest, TheCharacterOptionDecidesWhetherCharactersAreRead)
{
    moxtest::SceneRecipe recipe;
    recipe.models = {};
    recipe.oldLayout = true;
    recipe.version = 5800;
    recipe.definitions = false;
    recipe.extraTop.push_back([](ZuMox& mox) {
        mox.BeginField("CHARACTER");
        mox.OpenFieldBlock();
        mox.EndFieldBlock();
    });
    ASSERT_FALSE(moxtest::WriteSceneFile(m_sandbox, recipe, "hero.mox").empty());
    for (bool on : {true, false}) {
        GetUserParams().SetBool(eParamImportCharacter, on);
        MoxMaxImport import;
        EXPECT_EQ(import.ImportFile(m_sandbox.Path("hero.mox").c_str(), &m_importInterface, GetCOREInterface(), true),
                  1);
        EXPECT_EQ(import.GetScene()->GetCharacterCount(), on ? 1 : 0) << on;
    }
    GetUserParams().SetBool(eParamImportCharacter, false);
}

// A skeleton and the motions picked in the chooser: one take per motion in
// the chooser's order, each at its own rate and over its own frames; the
// last one read is current.
TEST_F(MoxMaxImportFileTest, PickedMotionsBecomeTakesInTheirOrder)
{
    // As the module does when it loads.
    ZuRegisterMotionKinds();
    ModuleHandle module = sbhost::RegisterModule("scenebridge", GetMoxMaxResources());
    MoxMaxModule::SetInstance(module);
    struct Case
    {
        std::vector<std::string> picks;
        const char* current;
    } cases[] = {{{"walk1.amc", "walk2.amc", "walk3.amc"}, "walk3"}, {{"walk3.amc", "walk1.amc"}, "walk1"}};
    for (const Case& c : cases) {
        std::string answers = "open-file\n  pick \"" + std::string(SB_E2E_FIXTURES_DIR) + "\"";
        for (const std::string& pick : c.picks)
            answers += " \"" + pick + "\"";
        std::string error;
        ASSERT_TRUE(sbhost::LoadAnswersText(answers + "\nend\n", "answers", &error)) << error;
        MoxMaxImport import;
        ASSERT_EQ(import.ImportFile(Fixture("walk.asf").c_str(), &m_importInterface, GetCOREInterface(), false), 1);
        ZuMoxSceneContainer* scene = import.GetScene();
        EXPECT_STREQ(scene->GetCurrentTakeName(), c.current);
        std::vector<std::string> takes;
        for (int i = 0; i < scene->GetTakeInfoCount(); ++i)
            takes.push_back(scene->GetTakeInfoAt(i)->mName.Buffer());
        std::vector<std::string> expected;
        for (const std::string& pick : c.picks)
            expected.push_back(pick.substr(0, pick.size() - 4));
        EXPECT_EQ(takes, expected);
        // Each motion from time 0, a frame a period at 30 frames a second,
        // or 120 where the file says so.
        const struct
        {
            const char* take;
            double start, stop;
        } spans[] = {{"walk1", 0, 2 / 30.0}, {"walk2", 0, 4 / 30.0}, {"walk3", 0, 12 / 120.0}};
        for (const auto& span : spans) {
            ZuMoxTakeInfo* info = scene->GetTakeInfo(span.take);
            if (!info)
                continue;
            EXPECT_NEAR(info->mLocalTimeSpan.GetStart().ToSeconds(), span.start, 1e-9) << span.take;
            EXPECT_NEAR(info->mLocalTimeSpan.GetStop().ToSeconds(), span.stop, 1e-9) << span.take;
        }
    }
    sbhost::FinishAnswers();
    EXPECT_TRUE(sbhost::Faults().empty()) << sbhost::Faults().front();
    MoxMaxModule::SetInstance(nullptr);
    sbhost::UnregisterModule(module);
}

// A picked motion that is missing or does not read is told under warning 0
// and left out; the skeleton and the other motions stand.
TEST_F(MoxMaxImportFileTest, APickedMotionThatFailsLeavesTheSkeletonAndTheOthers)
{
    ZuRegisterMotionKinds();
    ModuleHandle module = sbhost::RegisterModule("scenebridge", GetMoxMaxResources());
    MoxMaxModule::SetInstance(module);
    for (const char* motion : {"walk1.amc", "walk2.amc"})
        std::filesystem::copy_file(Fixture(motion), m_sandbox.Path(motion));
    // Its header reads; a bone the skeleton lacks fails the read.
    m_sandbox.WriteBytes("stranger.amc", ":FULLY-SPECIFIED\n:DEGREES\n1\nroot 0 0 0 0 0 0\nstranger 1 2 3\n");
    std::string answers =
        "open-file\n  pick \"" + m_sandbox.Root() + "\" \"walk1.amc\" \"missing.amc\" \"stranger.amc\" \"walk2.amc\"\n"
        "end\n";
    std::string error;
    ASSERT_TRUE(sbhost::LoadAnswersText(answers, "answers", &error)) << error;
    MoxMaxImport import;
    ASSERT_EQ(import.ImportFile(Fixture("walk.asf").c_str(), &m_importInterface, GetCOREInterface(), false), 1);
    ZuMoxSceneContainer* scene = import.GetScene();
    std::vector<std::string> takes;
    for (int i = 0; i < scene->GetTakeInfoCount(); ++i)
        takes.push_back(scene->GetTakeInfoAt(i)->mName.Buffer());
    EXPECT_EQ(takes, (std::vector<std::string>{"walk1", "walk2"}));
    EXPECT_STREQ(scene->GetCurrentTakeName(), "walk2");
    EXPECT_NE(scene->GetRootNode()->FindChild("Model::ASF:lhip", true), nullptr);
    sbhost::FinishAnswers();
    EXPECT_TRUE(sbhost::Faults().empty()) << sbhost::Faults().front();
    // Both failures are told, each in the importer's words.
    std::string log = m_sandbox.ReadBytes("max60imp.log");
    const std::string head = "The following error occured while attempting to read the MOX file. ";
    std::size_t first = log.find(head);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(head, first + 1), std::string::npos) << log;
    MoxMaxModule::SetInstance(nullptr);
    sbhost::UnregisterModule(module);
}

}  // namespace

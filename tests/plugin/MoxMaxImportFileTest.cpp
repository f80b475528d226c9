// The import operation in process: the take the silent choice reads.
#include "SandboxEnvironment.h"
#include "platform/hostsdk/HostFixture.h"
#include "plugin/MoxMaxImport.h"
#include "plugin/MoxMaxUserParams.h"
#include "platform/registry/Registry.h"
#include "scene/ZuMoxSceneContainer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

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

}  // namespace

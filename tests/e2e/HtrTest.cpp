// HTR files through the host with the character solver installed: the arm
// read with the rotation-offset pass and without it, as the user's settings
// say, and a broken file.
#include "E2eFixture.h"
#include "SandboxEnvironment.h"
#include "base/ZuSettingsFile.h"

namespace {

class HtrTest : public E2eTest
{
protected:
    // The settings key in the sandboxed configuration folder.
    void SetPass(const std::string& value)
    {
        std::filesystem::create_directories(sandbox.ConfigFolder() + "/scenebridge");
        ZuSettingsFile settings("@Application.txt", false);
        EXPECT_TRUE(settings.SetValue("MotionImportHTR", "MinimizeRotationOffset", value.c_str(), ""));
    }

    SbhostResult Import(const std::string& path) { return Sbhost("import", {path}, {"--solver", "--suppress-prompts"}); }

    SandboxEnvironment sandbox;
};

TEST_F(HtrTest, TheArmImportsWithThePassAndWithout)
{
    for (const char* pass : {"", "No"}) {
        SCOPED_TRACE(pass);
        if (*pass)
            SetPass(pass);
        SbhostResult r = Import(Fixture("arm.htr"));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        EXPECT_NE(r.out.find("  result 1\n"), std::string::npos);
        EXPECT_EQ(Faults(r.out), "");
        ExpectGolden(ImportPart(r.out), *pass ? "htr_arm_no_pass.dump" : "htr_arm.dump");
    }
}

TEST_F(HtrTest, ABrokenFileAnswersZeroWithTheImportersText)
{
    Fixture("arm.htr");
    std::string bytes = mScratch.ReadBytes("arm.htr");
    bytes.replace(bytes.find("ScaleFactor 1.0"), 15, "ScaleFactor 0");
    SbhostResult r = Import(Write("broken.htr", bytes));
    EXPECT_EQ(r.code, 1) << r.err << r.out;
    EXPECT_NE(r.out.find("  result 0\n"), std::string::npos);
    const std::string log = DumpSection(r.out, "log");
    EXPECT_NE(log.find("[MOX I/O Error] The following error occured while attempting to read the MOX file. "),
              std::string::npos)
        << log;
    EXPECT_EQ(Faults(r.out), "");
}

}  // namespace

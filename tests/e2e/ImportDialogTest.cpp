// The import options dialogs through the host: an answers file picks the
// take, the mode, the content and the resampling rate, and the import and
// the options saved follow the picks.
#include "E2eFixture.h"

namespace {

class ImportDialogTest : public E2eTest
{
protected:
    std::string Demo()
    {
        std::string file = mScratch.Path("demo.mox");
        std::filesystem::copy_file(std::string(SB_SAMPLES_DIR) + "/demo.mox", file,
                                   std::filesystem::copy_options::overwrite_existing);
        return file;
    }
};

TEST_F(ImportDialogTest, TheFirstTakeInANewSceneWithoutCamerasAtTwentyFiveFrames)
{
    std::string answers = Write("answers",
                                "dialog 101\n"
                                "  expect title \"MOX Importer 2005.08\"\n"
                                "  expect items 1239 \"No animation\" \"Nod\" \"Sweep\"\n"
                                "  expect selected 1239 2\n"
                                "  select 1239 1\n"
                                "  radio 1020\n"
                                "  check 1070 off\n"
                                "  press 1208\n"
                                "  press 1\n"
                                "end\n"
                                "dialog 110\n"
                                "  text 1227 \"25\"\n"
                                "  press 1\n"
                                "end\n");
    SbhostResult r = Sbhost("import", {Demo()}, {"--answers", answers});
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(Faults(r.out), "");
    EXPECT_NE(DumpSection(r.out, "import").find("  new scene asked, answered 1\n"), std::string::npos);
    // The registry's keys stand at the margin: the rest of the dump.
    std::string registry = r.out.substr(r.out.find("\nregistry\n"));
    for (const char* line : {"  \"kImportLoadMode\" string \"kCreate\"\n", "  \"kImportCameras\" dword 0x00000000 0\n",
                             "  \"kExportSamplingRate\" dword 0x41C80000 25\n"})
        EXPECT_NE(registry.find(line), std::string::npos) << line << registry;

    // Nod turns the head over 2 s; Sweep, the light's take, is not read.
    std::string scene = DumpSection(r.out, "scene");
    AxisKeys head = FindAxis(scene, "Head", "rotation", "z");
    AxisKeys light = FindAxis(scene, "KeyLight", "rotation", "y");
    EXPECT_EQ(head.count, 51);
    EXPECT_EQ(light.count, -1);
    ASSERT_FALSE(head.times.empty());
    for (int t : head.times)
        EXPECT_EQ(t % 192, 0) << t;
    EXPECT_EQ(head.times.back(), 9600);
    EXPECT_EQ(scene.find("node \"Camera\""), std::string::npos) << "cameras off";
}

}  // namespace

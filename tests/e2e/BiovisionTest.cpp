// BVH files through the host with the character solver installed: the
// walk read without prompts, the options dialog with them, and a file cut
// short.
#include "E2eFixture.h"

namespace {

class BiovisionTest : public E2eTest
{
};

TEST_F(BiovisionTest, TheWalkImportsWithoutPrompts)
{
    SbhostResult r = Sbhost("import", {Fixture("walk.bvh")}, {"--solver", "--suppress-prompts"});
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("  result 1\n"), std::string::npos);
    EXPECT_EQ(Faults(r.out), "");
    ExpectGolden(ImportPart(r.out), "bvh_walk.dump");
}

// The options dialog names the file's kind and offers no takes; "Ok"
// imports what the silent road imports.
TEST_F(BiovisionTest, PromptsOpenTheOptionsDialog)
{
    std::string answers = Write("answers",
                                "dialog 101\n"
                                "  expect title \"Import BVH File\"\n"
                                "  expect enabled 1239 off\n"
                                "  expect items 1239\n"
                                "  expect enabled 1237 on\n"
                                "  press 1\n"
                                "end\n");
    SbhostResult r = Sbhost("import", {Fixture("walk.bvh")}, {"--solver", "--answers", answers});
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(Faults(r.out), "");
    ExpectGolden(ImportPart(r.out), "bvh_walk_prompts.dump");
    SbhostResult silent = Sbhost("import", {Fixture("walk.bvh")}, {"--solver", "--suppress-prompts"});
    EXPECT_EQ(DumpSection(r.out, "scene"), DumpSection(silent.out, "scene"));

    // Without animation the skeleton stands in its rest pose.
    answers = Write("answers", "dialog 101\n  check 1061 off\n  press 1\nend\n");
    SbhostResult still = Sbhost("import", {Fixture("walk.bvh")}, {"--solver", "--answers", answers});
    EXPECT_EQ(Faults(still.out), "");
    std::string scene = DumpSection(still.out, "scene");
    EXPECT_NE(scene.find("node \"BVH:Hips\""), std::string::npos) << scene;
    EXPECT_EQ(scene.find(" keys "), std::string::npos) << scene;
}

// Cut in the frames the read fails, cut in the hierarchy the options call
// already does; the importer tells either in its own words.
TEST_F(BiovisionTest, AFileCutShortAnswersZeroWithTheImportersText)
{
    Fixture("walk.bvh");
    const std::string bytes = mScratch.ReadBytes("walk.bvh");
    const struct
    {
        std::size_t size;
        const char* text;
    } cases[] = {{bytes.size() - 40, "Unidentified error"}, {bytes.size() / 2, "Unidentified error"}};
    for (const auto& c : cases) {
        SbhostResult r = Sbhost("import", {Write("cut.bvh", bytes.substr(0, c.size))}, {"--solver", "--suppress-prompts"});
        EXPECT_EQ(r.code, 1) << r.err << r.out;
        EXPECT_NE(r.out.find("  result 0\n"), std::string::npos);
        std::string log = DumpSection(r.out, "log");
        EXPECT_NE(log.find(std::string("[MOX I/O Error] The following error occured while attempting to read the MOX "
                                       "file. ") + c.text + "\""),
                  std::string::npos)
            << log;
        EXPECT_EQ(Faults(r.out), "");
    }
}

}  // namespace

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

TEST_F(BiovisionTest, PromptsOpenTheOptionsDialog)
{
    SbhostResult r = Sbhost("import", {Fixture("walk.bvh")}, {"--solver"});
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(Faults(r.out), "");
    ExpectGolden(ImportPart(r.out), "bvh_walk_prompts.dump");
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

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

// A root and a thumb whose first keys the constant key reducer thinned: the
// bone pass writes back the transform it reads at time 0, which differs from
// the thumb's tracks by rounding where they hold no key; the host moves
// those tracks by the difference, and the import ends without a fault.
TEST_F(BiovisionTest, ABonePassOverThinnedKeysEndsWithoutAFault)
{
    std::string bvh = "HIERARCHY\nROOT Hips\n{\n\tOFFSET 0 0 0\n"
                      "\tCHANNELS 6 Xposition Yposition Zposition Zrotation Yrotation Xrotation\n"
                      "\tJOINT RThumb\n\t{\n\t\tOFFSET 0 -3.44416 0\n\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n"
                      "\t\tEnd Site\n\t\t{\n\t\t\tOFFSET 0 -1 0\n\t\t}\n\t}\n}\n"
                      "MOTION\nFrames: 20\nFrame Time: 0.008333\n";
    const char* const turns[] = {"2.9084 48.7994 -0.2728", "2.8054 48.8084 -0.2637", "2.8636 48.8655 -0.2732",
                                 "2.7925 48.9378 -0.2714", "2.7776 49.0995 -0.281",  "2.7445 49.19 -0.2838",
                                 "2.7179 49.2616 -0.2858", "2.6794 49.3188 -0.2855", "2.6362 49.3632 -0.2838",
                                 "2.5819 49.4001 -0.2803", "2.5211 49.4336 -0.2758", "2.4612 49.4773 -0.2719",
                                 "2.3847 49.5257 -0.2662", "2.3079 49.5816 -0.2608", "2.2195 49.6448 -0.2543",
                                 "2.1249 49.7176 -0.2472", "2.0508 49.7717 -0.2414", "1.9807 49.8105 -0.235",
                                 "1.9207 49.8437 -0.2294", "1.8784 49.8769 -0.2259"};
    for (const char* turn : turns)
        bvh += std::string("0 0 0 0 0 0 ") + turn + "\n";
    SbhostResult r = Sbhost("import", {Write("two.bvh", bvh)}, {"--solver", "--suppress-prompts"});
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("  result 1\n"), std::string::npos);
    EXPECT_EQ(Faults(r.out), "");
    // The move shows in the dump, below the keys it moved.
    std::string scene = DumpSection(r.out, "scene");
    EXPECT_NE(scene.find("track moved at t=0 by "), std::string::npos) << scene;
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

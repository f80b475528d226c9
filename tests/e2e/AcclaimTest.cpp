// Acclaim skeletons and motions: the chooser of motion files, a skeleton
// read alone, and the reads that fail.
#include "E2eFixture.h"

namespace {

class AcclaimTest : public E2eTest
{
};

TEST_F(AcclaimTest, ASkeletonAsksForMotionFilesOnlyWithPrompts)
{
    std::string skeleton = Write("walk.asf", "not really a skeleton\n");
    std::string answers =
        Write("answers", "open-file\n  pick \"" + mScratch.Path("") + "\" \"a.amc\" \"b.amc\" \"c.amc\"\nend\n");
    SbhostResult asked = Sbhost("import", {skeleton}, {"--solver", "--answers", answers});
    EXPECT_EQ(asked.code, 0) << asked.err << asked.out;
    std::string dialogs = DumpSection(asked.out, "dialogs");
    EXPECT_NE(dialogs.find("  open-file \"Select Acclaim's motion file\" filter \"Acclaim's motion file (*.AMC)\"\n"),
              std::string::npos)
        << dialogs;
    EXPECT_NE(dialogs.find("    result picked\n"), std::string::npos) << dialogs;
    // The options dialog follows the chooser; the skeleton does not read,
    // which the warning dialog tells.
    EXPECT_NE(dialogs.find("  dialog 101 \"MOX Importer\"\n"), std::string::npos) << dialogs;
    EXPECT_NE(dialogs.find("title \"Import ASF File\""), std::string::npos) << dialogs;
    EXPECT_NE(dialogs.find("  dialog 105 "), std::string::npos) << dialogs;
    EXPECT_NE(asked.out.find("  result 1\n"), std::string::npos);

    for (const char* file : {"walk.asf", "walk.amc"}) {
        std::string path = Write(file, "not really a motion\n");
        SbhostResult silent = Sbhost("import", {path}, {"--solver", "--suppress-prompts"});
        EXPECT_EQ(silent.code, 1) << file << silent.out;
        EXPECT_EQ(DumpSection(silent.out, "dialogs"), "dialogs\n") << file;
        EXPECT_NE(silent.out.find("[MOX I/O Error] The following error occured while attempting to read the MOX file. "),
                  std::string::npos)
            << file << silent.out;
    }
    // A motion read well formed still needs its skeleton.
    SbhostResult motion = Sbhost("import", {Fixture("walk1.amc")}, {"--solver", "--suppress-prompts"});
    EXPECT_EQ(motion.code, 1) << motion.out;
    EXPECT_NE(motion.out.find("  result 0\n"), std::string::npos);
    EXPECT_NE(DumpSection(motion.out, "log").find("[MOX I/O Error] The following error occured while attempting to "
                                                  "read the MOX file. "),
              std::string::npos)
        << motion.out;
}

TEST_F(AcclaimTest, ASkeletonAloneImportsInItsRestPose)
{
    SbhostResult r = Sbhost("import", {Fixture("walk.asf")}, {"--solver", "--suppress-prompts"});
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("  result 1\n"), std::string::npos);
    EXPECT_EQ(Faults(r.out), "");
    ExpectGolden(ImportPart(r.out), "asf_walk.dump");
}

// Motions picked in the chooser: each read as a take after the skeleton,
// the last one current and given to the host at its own rate: the third,
// at 120 frames a second, keys its positions every 40 ticks over 480.
TEST_F(AcclaimTest, PickedMotionsFollowTheSkeleton)
{
    std::string skeleton = Fixture("walk.asf");
    for (const char* motion : {"walk1.amc", "walk2.amc", "walk3.amc"})
        Fixture(motion);
    std::string answers = Write("answers", "open-file\n  pick \"" + mScratch.Path("") +
                                               "\" \"walk1.amc\" \"walk2.amc\" \"walk3.amc\"\nend\n");
    SbhostResult r = Sbhost("import", {skeleton}, {"--solver", "--answers", answers});
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(Faults(r.out), "");
    EXPECT_NE(DumpSection(r.out, "import").find("  animation range 0 480\n"), std::string::npos) << r.out;
    ExpectGolden(ImportPart(r.out), "asf_walk_motions.dump");

    // The chooser cancelled: the skeleton alone, as without prompts.
    answers = Write("answers", "open-file\n  cancel\nend\n");
    SbhostResult cancelled = Sbhost("import", {skeleton}, {"--solver", "--answers", answers});
    EXPECT_EQ(cancelled.code, 0) << cancelled.err << cancelled.out;
    EXPECT_EQ(Faults(cancelled.out), "");
    SbhostResult silent = Sbhost("import", {skeleton}, {"--solver", "--suppress-prompts"});
    EXPECT_EQ(DumpSection(cancelled.out, "scene"), DumpSection(silent.out, "scene"));
    EXPECT_NE(DumpSection(cancelled.out, "scene").find("node \"ASF:lhip\""), std::string::npos)
        << DumpSection(cancelled.out, "scene");
}

}  // namespace

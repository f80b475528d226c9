/*
 * Exercises TRC marker files at three levels: the file class alone, the reader and writer classes,
 * and whole imports and exports through a manager. Read cases put text into the test directory,
 * load it into the shared scene and compare names, float keys and take times; write cases compare
 * the bytes or read the file back. The manager and scene belong to the fixture, so cases that
 * compare several successful reads replace the scene in between. The time-code cases place a .tc
 * file beside walk.trc and watch how it changes the start time and which questions reach the
 * caller.
 */
#include "CommaLocale.h"
#include "MotionIo.h"
#include "base/ZuFile.h"
#include "motion/ZuMoxFileMotionAnalysisTrc.h"
#include "motion/ZuMoxReaderMotionAnalysisTrc.h"
#include "motion/ZuMoxWriterMotionAnalysisTrc.h"
#include "rigging/ZuMoxMarker.h"
#include "scene/ZuMoxTakeInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace markertest;

namespace {

// Reader and writer numbers are separate: 8 selects the TRC reader in ReadFile and ImportFile, 10
// the TRC writer in ExportFile.
constexpr int kTrcReader = 8;
constexpr int kTrcWriter = 10;

// Adds lookups by marker name to the base fixture, which supplies the manager, the scene and the
// test directory.
class ZuMoxFileMotionAnalysisTrcTest : public MarkerTest
{
protected:
    // Gives null both for a marker that is not in the scene and for one without a current take, so
    // callers that dereference the result rely on the marker having been read.
    ZuMoxTakeNode* Take(const char* name)
    {
        ZuMoxNode* node = Find(name);
        return node ? node->GetCurrentTakeNode() : nullptr;
    }

    // x, y, z and occlusion keys of a marker, frame by frame.
    std::vector<std::vector<float>> Track(const char* name)
    {
        // A missing marker yields an empty track, which differs from any expected set of four
        // curves and so fails the comparison instead of crashing.
        ZuMoxTakeNode* take = Take(name);
        if (!take)
            return {};
        std::vector<std::vector<float>> track;
        // The order fixes the indices the tests use: 0 to 2 are the x, y and z positions, 3 is
        // occlusion, where 1 marks a gap.
        for (ZuFCurve* curve : {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                                take->GetOcclusion()})
            track.push_back(Values(curve));
        return track;
    }

    // Destroying the manager's objects takes the old scene with them, so the scene pointer has to
    // be replaced before anything else uses it. Node pointers obtained earlier are invalid
    // afterwards.
    void FreshScene()
    {
        manager->DestroyAllObjects();
        scene = manager->CreateSceneContainer();
    }
};

// Narrows each value once, after the product was formed in double. An expectation written as 15 *
// 0.1 is therefore the float of that double product, which lets the tracks be compared for exact
// equality.
std::vector<float> F(std::initializer_list<double> values)
{
    std::vector<float> out;
    for (double v : values)
        out.push_back(float(v));
    return out;
}

// Reads the fixture marker by marker. The markers hang below one reference node, the root's first
// child, whose name joins the TRC prefix and "optical"; markers without a name are called by their
// one-based column, such as *Unnamed_5.
TEST_F(ZuMoxFileMotionAnalysisTrcTest, TypeFourFileMarkerByMarker)
{
    ReadResult r = ReadFile(manager, scene, kTrcReader, Write("walk.trc", FixtureBytes("walk.trc")));
    ASSERT_TRUE(r.ok) << r.code;
    ZuMoxNode* reference = scene->GetRootNode()->GetChild(0);
    ASSERT_TRUE(reference);
    EXPECT_STREQ(reference->GetName(), "Model::TRC:optical");
    // Stops the test on a wrong count, because the loop below dereferences six children.
    ASSERT_EQ(reference->GetChildCount(), 6);
    const char* names[] = {"Model::LFT_HEAD", "Model::RFHD", "Model::C7", "Model::STRN", "Model::*Unnamed_5",
                           "Model::*Unnamed_6"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(reference->GetChild(i)->GetName(), names[i]);
    // Millimetres to centimetres, as floats of the products.
    EXPECT_EQ(Track("LFT_HEAD"), (std::vector<std::vector<float>>{F({10 * 0.1, 15 * 0.1, 16 * 0.1, 18 * 0.1}),
                                                                  F({20 * 0.1, 25 * 0.1, 26 * 0.1, 28 * 0.1}),
                                                                  F({30 * 0.1, 35 * 0.1, 36 * 0.1, 38 * 0.1}),
                                                                  F({0, 0, 0, 0})}));
    // Empty cells: occluded, holding the last valid position.
    EXPECT_EQ(Track("RFHD"), (std::vector<std::vector<float>>{F({11 * 0.1, 11 * 0.1, 17 * 0.1, 19 * 0.1}),
                                                              F({21 * 0.1, 21 * 0.1, 27 * 0.1, 29 * 0.1}),
                                                              F({31 * 0.1, 31 * 0.1, 37 * 0.1, 39 * 0.1}),
                                                              F({0, 1, 0, 0})}));
    // A row with fewer markers than declared.
    EXPECT_EQ(Track("C7"), (std::vector<std::vector<float>>{F({12.5 * 0.1, -12.5 * 0.1, 0, 1 * 0.1}),
                                                            F({22.5 * 0.1, -22.5 * 0.1, 0, 2 * 0.1}),
                                                            F({32.5 * 0.1, -32.5 * 0.1, 0, 3 * 0.1}),
                                                            F({0, 0, 1, 0})}));
    // The second sample shows that exponent notation is accepted in a cell: 1e2 mm becomes 10 cm.
    // The third sample is 0, as for C7, because the short row holds no value for this marker.
    EXPECT_EQ(Track("STRN")[0], F({13 * 0.1, 1e2 * 0.1, 0, 4 * 0.1}));
    EXPECT_EQ(Track("STRN")[1], F({23 * 0.1, 2e1 * 0.1, 0, 5 * 0.1}));
    EXPECT_EQ(Track("STRN")[2], F({33 * 0.1, 0.003 * 0.1, 0, 6 * 0.1}));
    // A row with more markers than declared.
    EXPECT_EQ(Track("*Unnamed_6"), (std::vector<std::vector<float>>{F({0, 0, 0, -1 * 0.1}), F({0, 0, 0, -2 * 0.1}),
                                                                    F({0, 0, 0, -3 * 0.1}), F({1, 1, 1, 0})}));
    // Start frame 31 at 30 a second.
    ZuMoxTakeInfo* info = scene->GetTakeInfo("walk");
    ASSERT_TRUE(info);
    // Frame numbers count from one, so frame 31 starts (31 - 1) / 30 = 1 second into the take.
    EXPECT_EQ(info->mLocalTimeSpan.GetStart().Get(), ZuTimeTicksPerSecond);
    // The start offset applies to the keys as well as to the take's span: key 3 lies three frame
    // periods after second 1.
    EXPECT_EQ(Take("C7")->GetTransformTX()->KeyGetTime(3).Get(), ZuTimeTicksPerSecond + 3 * (ZuTimeTicksPerSecond / 30));
}

// The importer's road, its options call and then the import, leaves the
// scene the reader's own sequence leaves, node by node and key by key.
TEST_F(ZuMoxFileMotionAnalysisTrcTest, TheImporterLeavesTheSameScene)
{
    // Both reads use the same path, since the take is named after the file and a different name
    // would make the two states differ.
    const std::string path = Write("walk.trc", FixtureBytes("walk.trc"));
    ASSERT_TRUE(ReadFile(manager, scene, kTrcReader, path).ok);
    // The state is kept as text because the scene it describes is destroyed before the second
    // read.
    const std::string read = SceneState(manager, scene);
    // Makes sure the dump really reaches the last marker and its attribute; otherwise two equally
    // empty dumps would pass the final comparison.
    EXPECT_NE(read.find("Model::*Unnamed_6 attribute "), std::string::npos) << read;
    manager->DestroyAllObjects();
    scene = manager->CreateSceneContainer();
    ASSERT_TRUE(ImportFile(manager, scene, kTrcReader, path));
    EXPECT_EQ(SceneState(manager, scene), read);
}

// Positions in this file are scaled by 100 to centimetres, so 0.5 is expected as 50.
TEST_F(ZuMoxFileMotionAnalysisTrcTest, TypeThreeFileInMetresWithCrLf)
{
    ReadResult r = ReadFile(manager, scene, kTrcReader, Write("run.trc", FixtureBytes("run.trc")));
    ASSERT_TRUE(r.ok) << r.code;
    EXPECT_EQ(Track("A"), (std::vector<std::vector<float>>{F({0.5 * 100, 0.5 * 100}), F({-0.25 * 100, -0.25 * 100}),
                                                           F({1 * 100, 1 * 100}), F({0, 0})}));
    // The second sample is occluded but repeats 200, 300 and 400, because holding the last valid
    // position is on when no options are given.
    EXPECT_EQ(Track("B"), (std::vector<std::vector<float>>{F({200, 200}), F({300, 300}), F({400, 400}), F({0, 1})}));
    EXPECT_EQ(scene->GetTakeInfo("run")->mLocalTimeSpan.GetStart().Get(), 0);
}

// A gap at the end of a row is an occluded sample whatever ends the line:
// the last marker's three empty fields, the row's first marker or its
// second, with LF and with CRLF, holding the last valid position or not.
TEST_F(ZuMoxFileMotionAnalysisTrcTest, AGapAtTheEndOfARowIsASample)
{
    // Tabs decide what a row holds. Row 2 ends in three tabs after 9, which are three empty fields
    // for B; row 3 has six empty fields; row 4 has three, which belong to A, and nothing for B.
    const char* const rows[] = {"1\t0.000\t1\t2\t3\t4\t5\t6", "2\t0.033\t7\t8\t9\t\t\t", "3\t0.067\t\t\t\t\t\t",
                                "4\t0.100\t\t\t"};
    for (const char* end : {"\n", "\r\n"}) {
        // The doubled line end closes the coordinate titles and adds the blank line that precedes
        // the rows. The header declares two markers, four frames and centimetres, so values arrive
        // unscaled.
        std::string text = std::string("PathFileType\t3\t(X/Y/Z)\tgap.trc") + end +
                           "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits" + end + "30\t30\t4\t2\tcm" + end +
                           "Frame#\tTime\tA\t\t\tB\t\t" + end + "\t\tX1\tY1\tZ1\tX2\tY2\tZ2" + end + end;
        for (const char* row : rows)
            text += row + std::string(end);
        const std::string path = Write("gap.trc", text);
        for (bool hold : {true, false}) {
            SCOPED_TRACE(std::string(end[0] == '\r' ? "CRLF" : "LF") + (hold ? ", holding" : ", not holding"));
            // Each of the four combinations reads a file of the same name and marker names, so the
            // markers of the previous round must be gone before Track looks them up.
            FreshScene();
            // Option 6 controls gaps: 1 repeats the last valid position, 0 leaves the position at
            // zero. The occlusion keys come out the same either way.
            ReadResult r = ReadFile(manager, scene, kTrcReader, path,
                                    [hold](ZuStreamOptionsMotion& o) { o.SetOption(6, hold ? 1 : 0); });
            ASSERT_TRUE(r.ok) << r.code;
            // The last frame's row has no sample for B: it is 0 and occluded
            // either way.
            EXPECT_EQ(Track("A"), hold ? (std::vector<std::vector<float>>{F({1, 7, 7, 7}), F({2, 8, 8, 8}),
                                                                          F({3, 9, 9, 9}), F({0, 0, 1, 1})})
                                       : (std::vector<std::vector<float>>{F({1, 7, 0, 0}), F({2, 8, 0, 0}),
                                                                          F({3, 9, 0, 0}), F({0, 0, 1, 1})}));
            // With holding on, B repeats 4, 5, 6 through its two empty samples and then drops to 0
            // in frame 4. Holding covers fields that are present but empty, not a sample the row
            // lacks.
            EXPECT_EQ(Track("B"), hold ? (std::vector<std::vector<float>>{F({4, 4, 4, 0}), F({5, 5, 5, 0}),
                                                                          F({6, 6, 6, 0}), F({0, 1, 1, 1})})
                                       : (std::vector<std::vector<float>>{F({4, 0, 0, 0}), F({5, 0, 0, 0}),
                                                                          F({6, 0, 0, 0}), F({0, 1, 1, 1})}));
        }
    }
}

// A header and one row around the given lines.
std::string Header(const std::string& line1, const std::string& line2, const std::string& line3,
                   const std::string& names = "Frame#\tTime\tA\t\t\n\t\tX1\tY1\tZ1\n",
                   const std::string& rows = "1\t0.0\t1\t2\t3\n")
{
    // The names and rows arguments carry their own line ends, so a caller can leave either out or
    // cut it short. The defaults describe one marker A and one frame, matching counts of 1 and 1
    // in the third line.
    return line1 + "\n" + line2 + "\n" + line3 + "\n" + names + rows;
}

// Type 3 goes with the five column titles below; type 4 needs three more, which the tests add
// where they use it.
const std::string kLine1 = "PathFileType\t3\t(X/Y/Z)\tx.trc";
const std::string kLine2 = "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits";

// The scale is the number of centimetres in one file unit, so m gives 100 and mm gives 0.1, and
// the letter case of the unit does not matter.
TEST_F(ZuMoxFileMotionAnalysisTrcTest, UnitsInAnyCase)
{
    struct Case
    {
        const char* unit;
        double scale;
    } cases[] = {{"m", 100.0}, {"cm", 1.0}, {"mm", 0.1}, {"MM", 0.1}, {"Cm", 1.0}, {"M", 100.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        // Uses the file class directly, because the header's scale is handed out here and no scene
        // is needed to check it.
        ZuMoxFileMotionAnalysisTrc file;
        ASSERT_TRUE(file.Open(Write("u.trc", Header(kLine1, kLine2, std::string("30\t30\t1\t1\t") + c.unit)).c_str(),
                              "r"));
        int markers = 0, frames = 0;
        ZuTime start;
        double rate = 0, scale = 0;
        ASSERT_TRUE(file.ReadHeader(markers, start, frames, rate, scale));
        EXPECT_EQ(scale, c.scale);
        EXPECT_EQ(markers, 1);
        EXPECT_EQ(frames, 1);
        EXPECT_EQ(rate, 30.0);
    }
}

// Every entry in the table must be refused by the importer as corrupted. The entries vary the
// helper lines around one rule at a time, and the closing import of the undamaged lines shows that
// the lines themselves are not what fails.
TEST_F(ZuMoxFileMotionAnalysisTrcTest, BrokenFilesThroughTheImporter)
{
    const std::string line4 = "PathFileType\t4\t(X/Y/Z)\tx.trc";
    // Type 4 requires the three Orig titles and their values together; the table has one case with
    // values but no titles and one with titles but no values.
    const std::string line4Titles = kLine2 + "\tOrigDataRate\tOrigDataStartFrame\tOrigNumFrames";
    // The numeric cases sit just outside what is accepted: 0, negative, nan and 1e400, which
    // exceeds a double, for the rate; -1 for the counts. Five markers would need fifteen values,
    // more than the file holds, and 99999999999 does not fit a 32-bit int.
    struct Case
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"first word", Header("PathFile\t3\t(X/Y/Z)\tx", kLine2, "30\t30\t1\t1\tmm")},
        {"axes word", Header("PathFileType\t3\t(X/Z/Y)\tx", kLine2, "30\t30\t1\t1\tmm")},
        {"type 2", Header("PathFileType\t2\t(X/Y/Z)\tx", kLine2, "30\t30\t1\t1\tmm")},
        {"type 5", Header("PathFileType\t5\t(X/Y/Z)\tx", kLine2, "30\t30\t1\t1\tmm")},
        {"no file name", Header("PathFileType\t3\t(X/Y/Z)", kLine2, "30\t30\t1\t1\tmm")},
        {"title", Header(kLine1, "DataRate\tCameraRate\tFrames\tNumMarkers\tUnits", "30\t30\t1\t1\tmm")},
        {"type 4 without Orig columns", Header(line4, kLine2, "30\t30\t1\t1\tmm\t30\t1\t1")},
        {"type 4 without Orig values", Header(line4, line4Titles, "30\t30\t1\t1\tmm")},
        {"rate 0", Header(kLine1, kLine2, "0\t30\t1\t1\tmm")},
        {"rate -1", Header(kLine1, kLine2, "-1\t30\t1\t1\tmm")},
        {"rate 1e400", Header(kLine1, kLine2, "1e400\t30\t1\t1\tmm")},
        {"rate nan", Header(kLine1, kLine2, "nan\t30\t1\t1\tmm")},
        {"frames -1", Header(kLine1, kLine2, "30\t30\t-1\t1\tmm")},
        {"markers -1", Header(kLine1, kLine2, "30\t30\t1\t-1\tmm")},
        {"markers clamped beyond the bytes", Header(kLine1, kLine2, "30\t30\t1\t99999999999\tmm")},
        {"markers beyond the bytes", Header(kLine1, kLine2, "30\t30\t1\t5\tmm")},
        {"unit in", Header(kLine1, kLine2, "30\t30\t1\t1\tin")},
        {"fewer names", Header(kLine1, kLine2, "30\t30\t1\t2\tmm", "Frame#\tTime\tA\t\t\n", "")},
        {"title Q1", Header(kLine1, kLine2, "30\t30\t1\t1\tmm", "Frame#\tTime\tA\t\t\n\t\tX1\tQ1\tZ1\n")},
        {"row without a frame number", Header(kLine1, kLine2, "30\t30\t1\t1\tmm", "Frame#\tTime\tA\n\t\tX1\tY1\tZ1\n",
                                              "x\t0.0\t1\t2\t3\n")},
        {"row without a time", Header(kLine1, kLine2, "30\t30\t1\t1\tmm", "Frame#\tTime\tA\n\t\tX1\tY1\tZ1\n",
                                      "1\t\t1\t2\t3\n")},
        {"no Frame# line", Header(kLine1, kLine2, "30\t30\t1\t1\tmm", "Frames\tTime\tA\n\t\tX1\tY1\tZ1\n")},
    };
    // Puts a marked node in the scene first, so the refused imports run against a scene that is
    // not empty.
    Marked("Other");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectCorrupted(manager, scene, kTrcReader, Write("broken.trc", c.text));
    }
    // The good form of the same lines reads.
    EXPECT_TRUE(ImportFile(manager, scene, kTrcReader, Write("good.trc", Header(kLine1, kLine2, "30\t30\t1\t1\tmm"))));
}

// Rows that stop before the declared frames keep what they hold; a header
// cut or damaged is still refused.
TEST_F(ZuMoxFileMotionAnalysisTrcTest, AFileCutShortKeepsItsRows)
{
    // Declares six frames and two markers but passes no rows, so the loop below can append as many
    // as it wants to keep.
    const std::string head = Header(kLine1, kLine2, "30\t30\t6\t2\tmm", "Frame#\tTime\tA\t\t\tB\t\t\n\t\tX1\tY1\tZ1\tX2\tY2\tZ2\n\n", "");
    std::vector<std::string> rows;
    // Frame numbers start at 1 while times start at 0, hence (j - 1) / 30. A's x equals the frame
    // number in millimetres, which makes a lost or shifted row visible.
    for (int j = 1; j <= 6; ++j)
        rows.push_back(std::to_string(j) + "\t" + std::to_string((j - 1) / 30.0) + "\t" + std::to_string(j) +
                       "\t2\t3\t4\t5\t6\n");
    for (int kept : {0, 1, 3}) {
        SCOPED_TRACE(kept);
        FreshScene();
        std::string text = head;
        for (int j = 0; j < kept; ++j)
            text += rows[size_t(j)];
        // B is the last marker and "cut" the take named after the file; the last two numbers are
        // the frames present and the frames declared.
        ExpectFramesKept(manager, scene, kTrcReader, Write("cut.trc", text), "B", "cut", kept, 6);
        if (kept == 3) {
            // Exactly three keys are expected for the three rows: the frames that are declared but
            // not there are not padded. 1, 2 and 3 mm become 0.1, 0.2 and 0.3 cm.
            EXPECT_EQ(Track("A")[0], F({0.1, 0.2, 0.3}));
        }
    }
    // Cut inside the header, or with a count no number reads as.
    FreshScene();
    // The first cut keeps "6", a tab and "2", the three characters after the match, and so loses
    // the unit. The second ends before the coordinate titles. The third spells the frame count as
    // a word.
    for (const std::string& text : {head.substr(0, head.find("6\t2\tmm") + 3), head.substr(0, head.find("\t\tX1")),
                                    Header(kLine1, kLine2, "30\t30\tsix\t2\tmm")}) {
        SCOPED_TRACE(text);
        ExpectCorrupted(manager, scene, kTrcReader, Write("header.trc", text));
    }
}

// A time-code file has three lines: the code, the kind of clock and the rate. The parser must turn
// them into a time, or refuse them and leave the caller's time alone.
TEST_F(ZuMoxFileMotionAnalysisTrcTest, TimeCodeFiles)
{
    // With SMPTE at 30, frame 15 adds 15 / 30 of a second, 29 is the last frame allowed and 30 is
    // refused. EBU counts 25 frames a second even when the third line says 30. The system clock at
    // 60 does accept frame 60, as a full second.
    struct Case
    {
        const char* lines;
        bool valid;
        double seconds;
    } cases[] = {
        {"00:00:01:15\nSMPTE\n30\n", true, 1.5},
        {"00:00:01:29\nSMPTE\n30\n", true, 1.0 + 29.0 / 30},
        {"00:00:01:30\nSMPTE\n30\n", false, 0},
        {"00:00:02:24\nEBU\n30\n", true, 2.0 + 24.0 / 25},
        {"00:00:02:25\nEBU\n25\n", false, 0},
        {"00:01:00:00\nsystem clock\n60\n", true, 60.0},
        {"00:00:00:60\nSystem Clock\n60\n", true, 1.0},
        {"00:00:00:01\nSystem Clock\n17\n", false, 0},
        {"00:00:01:00\nNTSC\n30\n", false, 0},
        {"00:00:01:00\nSMPTE\n", false, 0},
        {"00:00:01\nSMPTE\n30\n", false, 0},
        {"00:00:01:00\nSMPTE\nnan\n", false, 0},
        // A rate beyond any int has no mode: the global one.
        {"00:00:01:00\nSMPTE\n1e300\n", true, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Write("tc.tc", c.lines);
        ZuFile file;
        ASSERT_TRUE(file.Open(dir.Path("tc.tc").c_str(), "rt"));
        // 7 ticks is an arbitrary start that no case produces, so a refused file that still wrote
        // to the argument would show.
        ZuTime start(7);
        EXPECT_EQ(ZuMoxReaderMotionAnalysisTrc::ParseTimeCode(file, start), c.valid);
        if (c.valid)
            EXPECT_NEAR(start.ToSeconds(), c.seconds, 1e-9);
        else
            EXPECT_EQ(start.Get(), 7);
    }
    // Rates without a mode of their own give 0, and so do values that cannot become an int: 3e9 is
    // beyond a 32-bit int, and NaN and infinity have no integer value at all.
    struct Rate
    {
        double rate;
        int mode;
    } rates[] = {{24, 11}, {25, 10}, {29.97, 8}, {30, 6}, {50, 4}, {60, 3}, {100, 2}, {120, 1}, {17, 0}, {-1, 0},
                 {3e9, 0}, {NAN, 0}, {INFINITY, 0}};
    for (const Rate& r : rates)
        EXPECT_EQ(ZuMoxReaderMotionAnalysisTrc::TimeModeOfRate(r.rate), r.mode) << r.rate;
}

TEST_F(ZuMoxFileMotionAnalysisTrcTest, TimeCodeFileBesideTheTrcFile)
{
    const std::string trc = Write("walk.trc", FixtureBytes("walk.trc"));
    // New options answer every question with its default, 1.
    auto start = [&] {
        // A new reader for each call makes it look for the .tc file again, so the files written
        // between the calls take effect.
        ZuMoxReaderMotionAnalysisTrc reader(manager);
        EXPECT_TRUE(reader.FileOpen(trc.c_str()));
        auto* options = static_cast<ZuStreamOptionsMotion*>(reader.GetReadOptions(true));
        // -1 stands for missing options and matches none of the expected times.
        const double seconds = options ? options->GetStart().ToSeconds() : -1.0;
        // The options belong to the caller here and have to be released by hand.
        if (options)
            options->Destroy();
        return seconds;
    };
    // Without a time-code file the start is the header's: frame 31 at 30 a second, or 1 second.
    EXPECT_EQ(start(), 1.0);
    Write("walk.tc", "00:00:01:15\nSMPTE\n30\n");
    // The time code replaces the header's start and is not added to it, as 1.5 and not 2.5 is
    // expected.
    EXPECT_NEAR(start(), 1.5, 1e-9);
    Write("walk.tc", "00:00:01:25\nEBU\n25\n");
    // Frame 25 does not exist at 25 a second, so the file is refused and the start falls back to
    // the header's.
    EXPECT_EQ(start(), 1.0);
}

// The question and its answers through the caller's callbacks.
class TimeCodeReader : public ZuMoxReaderMotionAnalysisTrc
{
public:
    using ZuMoxReaderMotionAnalysisTrc::ZuMoxReaderMotionAnalysisTrc;
    // Lets a test pass in options it created itself, with callbacks attached and a known start,
    // where GetReadOptions would hand out new ones.
    void Defaults(ZuStreamOptionsMotion* options) { SetDefaultOptions(options); }
};

TEST_F(ZuMoxFileMotionAnalysisTrcTest, TimeCodeQuestions)
{
    const std::string trc = Write("walk.trc", FixtureBytes("walk.trc"));
    auto defaults = [&](int answer) {
        // The recorded messages and the answer are static, shared by all calls, so each run clears
        // them before it sets its own answer.
        Calls::Clear();
        Calls::Answer() = answer;
        TimeCodeReader reader(manager);
        EXPECT_TRUE(reader.FileOpen(trc.c_str()));
        ZuStreamOptionsMotion* options = ZuStreamOptionsMotion::Create();
        // The callbacks have to be attached before the defaults are set, since the questions are
        // asked during that call.
        Calls::Attach(options);
        // 5 ticks marks a start that was left alone; the checks below look for it whenever no time
        // code was loaded.
        options->SetStart(ZuTime(5));
        reader.Defaults(options);
        const ZuTime start = options->GetStart();
        EXPECT_EQ(Entries(options), Only({{3, 1}, {4, 1}, {6, 1}}));
        return start;
    };
    // No time-code file: nothing is asked.
    EXPECT_EQ(defaults(1).Get(), 5);
    EXPECT_TRUE(Calls::Messages().empty());

    Write("walk.tc", "00:00:01:15\nSMPTE\n30\n");
    // Answer 0 declines and answer 1 loads. A declined file leaves the start as it was and brings
    // no further message.
    EXPECT_EQ(defaults(0).Get(), 5);
    EXPECT_EQ(Calls::Messages(), (std::vector<std::string>{"Time Code File|Load walk.tc?|Yes|No"}));
    EXPECT_NEAR(defaults(1).ToSeconds(), 1.5, 1e-9);

    Write("walk.tc", "00:00:01:25\nEBU\n25\n");
    // The file is opened only after consent, so an invalid one produces two messages: the question
    // and then the complaint.
    EXPECT_EQ(defaults(1).Get(), 5);
    EXPECT_EQ(Calls::Messages(),
              (std::vector<std::string>{"Time Code File|Load walk.tc?|Yes|No", "Time Code File|walk.tc is invalid|Ok"}));

    chmod(dir.Path("walk.tc").c_str(), 0);
    // A process with root rights can read the file in spite of mode 0. The check is skipped then,
    // since opening would succeed.
    if (access(dir.Path("walk.tc").c_str(), R_OK) != 0) {
        EXPECT_EQ(defaults(1).Get(), 5);
        EXPECT_EQ(Calls::Messages(), (std::vector<std::string>{"Time Code File|Load walk.tc?|Yes|No",
                                                               "Time Code File|Unable to open walk.tc|Ok"}));
    }
    // mkfifo fails if the name exists, so the ordinary file has to go first.
    std::remove(dir.Path("walk.tc").c_str());

    // A FIFO of that name is not a time-code file: nothing is asked, and
    // nothing waits for a writer.
    ASSERT_EQ(mkfifo(dir.Path("walk.tc").c_str(), 0600), 0);
    EXPECT_EQ(defaults(1).Get(), 5);
    EXPECT_TRUE(Calls::Messages().empty());
}

TEST_F(ZuMoxFileMotionAnalysisTrcTest, DefaultsOfTheWriter)
{
    ZuMoxWriterMotionAnalysisTrc writer(manager);
    EXPECT_EQ(Entries(writer.GetWriteOptions()), Only({{3, 1}, {11, 0}, {13, 0}}));
    EXPECT_EQ(std::string(writer.GetDescription().Buffer()), "Motion Analysis TRC File Exporter");
    ZuMoxReaderMotionAnalysisTrc reader(manager);
    EXPECT_EQ(std::string(reader.GetDescription().Buffer()), "Motion Analysis TRC File Importer");
    EXPECT_EQ(std::string(reader.GetNamePrefix().Buffer()), "TRC");
}

// Compares a whole exported file byte by byte, including the trailing tabs and the blank before
// each row's line end.
TEST_F(ZuMoxFileMotionAnalysisTrcTest, WrittenText)
{
    ZuMoxNode* m1 = Marked("ns:M1");
    m1->SetLocalTranslation(ZugeTVector(1, 2, 3, 1));
    // The export starts at 0.5 seconds, after the last key, so x stays at 1.5 cm and is written as
    // 15.00000 mm. Y and z have no keys and come from the local translation.
    Key(m1, &ZuMoxTakeNode::GetTransformTX, {{0.0, 1.0f}, {2.0 / 30, 1.5f}});
    ZuMoxNode* gap = MarkerNode("Gap");
    gap->SetLocalTranslation(ZugeTVector(-0.123456, 1e-7, 100, 1));
    // The second exported frame falls on the key with value 1, and its three fields are written
    // empty. The frames on either side are visible.
    Key(gap, &ZuMoxTakeNode::GetOcclusion, {{0.5, 0.0f}, {0.5 + 1.0 / 30, 1.0f}, {0.5 + 2.0 / 30, 0.0f}});
    const std::string path = dir.Path("out.trc");
    ASSERT_TRUE(ExportFile(manager, scene, kTrcWriter, path, [](ZuStreamOptionsMotion& o) {
        // Mode 6 is 30 frames a second. With the start at half a second the first frame is 0.5 *
        // 30 + 1 = 16, which appears as OrigDataStartFrame, while the rows themselves are numbered
        // from 1.
        o.SetFrameRate(6, 0.0);
        o.SetFrameCount(3);
        o.SetStart(ZuTime(ZuTimeTicksPerSecond / 2));
    }));
    EXPECT_EQ(dir.ReadBytes("out.trc"),
              "PathFileType\t4\t(X/Y/Z)\tBrisvel\t\n"
              "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\tOrigDataRate\tOrigDataStartFrame\tOrigNumFrames\t\n"
              "30.00\t30.00\t3\t2\tmm\t30.00\t16\t3\t\n"
              "Frame#\tTime\tM1\t\t\tGap\t\t\t\n"
              "\t\tX1\tY1\tZ1\tX2\tY2\tZ2\t\n\n"
              "1\t0.500\t15.00000\t20.00000\t30.00000\t-1.23456\t0.00000\t1000.00000 \n"
              "2\t0.533\t15.00000\t20.00000\t30.00000\t\t\t \n"
              "3\t0.567\t15.00000\t20.00000\t30.00000\t-1.23456\t0.00000\t1000.00000 \n");
}

TEST_F(ZuMoxFileMotionAnalysisTrcTest, RoundTrip)
{
    // The fixed seed gives the same positions and gaps on each run, so a failure can be repeated.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> position(-500.0, 500.0);
    const char* names[] = {"Left Knee", "Tab\there", "Car\rriage", "Plain", "ns:Line\nbreak"};
    const int frames = 40;
    std::vector<ZuMoxNode*> nodes;
    std::vector<std::vector<ZugeTVector>> expected(5);
    for (int k = 0; k < 5; ++k) {
        ZuMoxNode* node = MarkerNode(names[k]);
        node->CreateTakeNode("Take");
        node->SetCurrentTakeNode("Take");
        ZuMoxTakeNode* take = node->GetCurrentTakeNode();
        ZuFCurve* curves[4] = {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                               take->GetOcclusion()};
        // The keys are set by index below, so the buffers get their full length first.
        for (ZuFCurve* c : curves)
            c->ResizeKeyBuffer(frames);
        for (int j = 0; j < frames; ++j) {
            const ZuTime t(ZuTimeTicksPerSecond * 3 / 2 + j * (ZuTimeTicksPerSecond / 120));
            // The fourth component carries occlusion. About one sample in four becomes a gap.
            ZugeTVector v(float(position(random)), float(position(random)), float(position(random)),
                          random() % 4 == 0 ? 1.0 : 0.0);
            for (int a = 0; a < 4; ++a)
                curves[a]->KeySet(j, t, float(v[a]), ZuFCurveKey::eInterpolationConstant, ZuFCurveKey::eTangentAuto, 0,
                                  0, 0, 1.0f / 3, 1.0f / 3, 0, 0);
            expected[size_t(k)].push_back(v);
        }
        nodes.push_back(node);
    }
    const std::string path = dir.Path("round.trc");
    ASSERT_TRUE(ExportFile(manager, scene, kTrcWriter, path, [&](ZuStreamOptionsMotion& o) {
        o.SetFrameRate(1, 0.0);
        o.SetFrameCount(frames);
        o.SetStart(ZuTime(ZuTimeTicksPerSecond * 3 / 2));
    }));
    ZuMoxSceneContainer* back = manager->CreateSceneContainer();
    // Holding is switched off so that the positions come back as the file has them.
    ASSERT_TRUE(ImportFile(manager, back, kTrcReader, path, [](ZuStreamOptionsMotion& o) { o.SetOption(6, 0); }));
    ZuMoxNode* reference = back->GetRootNode()->GetChild(0);
    ASSERT_TRUE(reference);
    ASSERT_EQ(reference->GetChildCount(), 5);
    // Space, tab, carriage return and line feed would break the tab-separated columns, so each
    // comes back as an underscore. The "ns:" prefix is dropped.
    const char* readNames[] = {"Model::Left_Knee", "Model::Tab_here", "Model::Car_riage", "Model::Plain",
                               "Model::Line_break"};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        ZuMoxNode* node = reference->GetChild(k);
        EXPECT_STREQ(node->GetName(), readNames[k]);
        ZuMoxTakeNode* take = node->GetCurrentTakeNode();
        ZuFCurve* curves[4] = {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                               take->GetOcclusion()};
        ASSERT_EQ(curves[0]->KeyGetCount(), frames);
        for (int j = 0; j < frames; ++j) {
            const ZugeTVector& v = expected[size_t(k)][size_t(j)];
            EXPECT_EQ(curves[3]->KeyGetValue(j), float(v[3])) << j;
            // Occluded samples are written as empty fields, so their positions are lost and only
            // visible ones are compared. Five decimals of a millimetre round by at most 5e-7 cm,
            // and the relative term covers float precision near 500.
            for (int a = 0; a < 3 && v[3] == 0.0; ++a)
                EXPECT_NEAR(curves[a]->KeyGetValue(j), v[a], 1e-6 + std::fabs(v[a]) * 1e-7) << j;
        }
        EXPECT_EQ(curves[0]->KeyGetTime(0).Get(), ZuTimeTicksPerSecond * 3 / 2);
        EXPECT_EQ(curves[0]->KeyGetTime(1).Get() - curves[0]->KeyGetTime(0).Get(), ZuTimeTicksPerSecond / 120);
    }
    ZuMoxTakeInfo* info = back->GetTakeInfo("round");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->mLocalTimeSpan.GetStart().Get(), ZuTimeTicksPerSecond * 3 / 2);
}

TEST_F(ZuMoxFileMotionAnalysisTrcTest, EmptyNamesKeepTheirColumns)
{
    // An empty name is written as an underscore and still takes its three columns, so the name
    // after it stays above X2, Y2 and Z2.
    ZuMoxFileMotionAnalysisTrc file;
    ASSERT_TRUE(file.Open(dir.Path("names.trc").c_str(), "w"));
    ZuString empty, plain("P");
    ZuMotionNames names;
    names.Add(&empty);
    names.Add(&plain);
    file.WriteMarkerNames(names);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(dir.ReadBytes("names.trc"), "Frame#\tTime\t_\t\t\tP\t\t\t\n\t\tX1\tY1\tZ1\tX2\tY2\tZ2\t\n\n");
}

TEST_F(ZuMoxFileMotionAnalysisTrcTest, CommaLocaleReadsAndWritesTheSame)
{
    ZuMoxNode* m = Marked("M");
    m->SetLocalTranslation(ZugeTVector(1.25, -2.5, 1e-3, 1));
    auto write = [&](const char* name) {
        EXPECT_TRUE(ExportFile(manager, scene, kTrcWriter, dir.Path(name), [](ZuStreamOptionsMotion& o) {
            o.SetFrameRate(3, 0.0);
            o.SetFrameCount(2);
        }));
        return dir.ReadBytes(name);
    };
    const std::string plain = write("plain.trc");
    // Besides proving that the fixture reads under the normal locale, this leaves walk.trc in the
    // test directory for the second read below.
    ReadResult plainRead = ReadFile(manager, manager->CreateSceneContainer(), kTrcReader, Write("walk.trc", FixtureBytes("walk.trc")));
    ASSERT_TRUE(plainRead.ok);
    // The locale changes here, after the reference file was written. Numbers such as the rate
    // 60.00 would get a comma if the writer followed the locale.
    CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no comma locale";
    EXPECT_EQ(write("comma.trc"), plain);
    FreshScene();
    ReadResult r = ReadFile(manager, scene, kTrcReader, dir.Path("walk.trc"));
    ASSERT_TRUE(r.ok);
    // A reader that followed the locale would stop at the point and take 12.5 as 12.
    EXPECT_EQ(Track("C7")[0], F({12.5 * 0.1, -12.5 * 0.1, 0, 1 * 0.1}));
    EXPECT_EQ(scene->GetTakeInfo("walk")->mLocalTimeSpan.GetStart().Get(), ZuTimeTicksPerSecond);
}

TEST_F(ZuMoxFileMotionAnalysisTrcTest, AFullDiskFailsTheWrite)
{
    for (int i = 0; i < 20; ++i)
        Marked(("Marker" + std::to_string(i)).c_str());
    ExpectFullDisk(manager, scene, kTrcWriter, dir.Path("full.trc"), 2000, 8192);

    // A directory cannot be opened for writing, so the failure comes from FileCreate itself,
    // before any marker is written.
    ZuMoxWriterMotionAnalysisTrc blocked(manager);
    EXPECT_FALSE(blocked.FileCreate(dir.Root().c_str()));
    EXPECT_EQ(blocked.GetLastErrorCode(), 1);
    EXPECT_EQ(std::string(blocked.GetLastErrorText()), "Cannot open file \"" + dir.Root() + "\" for writing.");
}

// One tick below infinity at 120 frames a second is a frame number far beyond an int. The header
// then holds the largest int, 2147483647, instead of a wrapped value.
TEST_F(ZuMoxFileMotionAnalysisTrcTest, StartFramesSaturate)
{
    Marked("M");
    ASSERT_TRUE(ExportFile(manager, scene, kTrcWriter, dir.Path("far.trc"), [](ZuStreamOptionsMotion& o) {
        o.SetFrameRate(1, 0.0);
        o.SetFrameCount(0);
        o.SetStart(ZuTime(ZuTimeInfinite.Get() - 1));
    }));
    EXPECT_NE(dir.ReadBytes("far.trc").find("\tmm\t120.00\t2147483647\t0\t\n"), std::string::npos);
}

}  // namespace

/*
 * Checks the reading and writing of BRD marker text, where a line holds a frame, a sensor, a
 * position after P, a quaternion after Q, and a time as seconds and microseconds. Most reading
 * tests write a short text to the test directory and load it, either with a reader used directly
 * to inspect tracks, frame range and rate, or through the importer to inspect the keys in a scene.
 * A randomized test compares loaded tracks with a plain model that inserts one record at a time.
 * The writing tests export markers and compare bytes, progress messages, or the motion after it is
 * read back.
 */
#include "MotionIo.h"
#include "base/ZugeEuler.h"
#include "base/ZugeQuaternion.h"
#include "motion/ZuMoxFileAscension.h"
#include "motion/ZuMoxReaderAscension.h"
#include "motion/ZuMoxWriterAscension.h"
#include "scene/ZuMoxTakeInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace markertest;
using bvhtest::FilterSettings;

namespace {

// The import helpers take the first number and the export helpers the second; the two are not
// interchangeable.
constexpr int kBrdReader = 16;
constexpr int kBrdWriter = 18;

// Builds one line with y and z at 0 and no rotation, so x alone identifies a record. Record(11, 0,
// 11, 0.0, 40000) gives "11 0 P 11 0 0 Q 0 0 0 1 0 40000". Fields are parted by spaces here and by
// tabs in written files, and the reader takes both.
std::string Record(int frame, int sensor, double x, double seconds = 0.0, int microseconds = 0)
{
    char line[160];
    std::snprintf(line, sizeof line, "%d %d P %g 0 0 Q 0 0 0 1 %g %d\n", frame, sensor, x, seconds, microseconds);
    return line;
}

// The base fixture supplies the manager, the scene and the test directory; the helpers here only
// add ways to look at what was read.
class ZuMoxReaderAscensionTest : public TextWriterTest
{
protected:
    // Keys of T X/Y/Z, R X/Y/Z and Occlusion of a marker.
    static std::vector<std::vector<float>> Track(ZuMoxSceneContainer* in, const char* name)
    {
        // The order of these accessors fixes the indices the tests use: 0 to 2 for translation, 3
        // to 5 for rotation and 6 for occlusion. Moving an entry would shift the expectations
        // without a compile error.
        return KeyValues(in, name, {&ZuMoxTakeNode::GetTransformTX, &ZuMoxTakeNode::GetTransformTY,
                                    &ZuMoxTakeNode::GetTransformTZ, &ZuMoxTakeNode::GetTransformRX,
                                    &ZuMoxTakeNode::GetTransformRY, &ZuMoxTakeNode::GetTransformRZ,
                                    &ZuMoxTakeNode::GetOcclusion});
    }

    // The file's records through a reader of its own, loaded.
    std::unique_ptr<ZuMoxReaderAscension> Loaded(const std::string& text)
    {
        auto reader = std::make_unique<ZuMoxReaderAscension>(manager);
        // EXPECT is used because the ASSERT macros need a function returning void. A failed load
        // is therefore reported, but the caller still gets the reader and goes on. Tests that call
        // this in a loop destroy each reader before load.brd is written again.
        EXPECT_TRUE(reader->FileOpen(Write("load.brd", text).c_str()));
        EXPECT_TRUE(reader->Load());
        return reader;
    }
};

TEST_F(ZuMoxReaderAscensionTest, RecordFields)
{
    // 5.25 s is whole seconds and microseconds on the line, and 5.25 s again.
    ZugeVector4 q(0.0, 0.0, 0.0, 1.0);
    {
        // The writing object lives in a block of its own, so it is gone before the same path is
        // opened for reading.
        ZuMoxFileAscension file(false);
        ASSERT_TRUE(file.Open(dir.Path("time.brd").c_str(), "w"));
        ZuTime t;
        t.SetFromSeconds(5.25);
        // The fourth component of the position has no field on the line; only 1, 2.5 and -3 are
        // written.
        file.WriteRecord(3, 1, ZugeTVector(1, 2.5, -3, 0), q, t);
        ASSERT_TRUE(file.Close());
    }
    EXPECT_EQ(dir.ReadBytes("time.brd"), "3\t1\tP\t1\t2.5\t-3\tQ\t0\t0\t0\t1\t5\t250000\n");
    ZuMoxFileAscension file(false);
    ASSERT_TRUE(file.Open(dir.Path("time.brd").c_str(), "r"));
    int frame = 0, sensor = 0;
    ZugeTVector position;
    ZuTime time;
    ASSERT_TRUE(file.ReadRecord(frame, sensor, position, q, time, true));
    EXPECT_EQ(time.ToSeconds(), 5.25);
    EXPECT_EQ(frame, 3);
    EXPECT_EQ(sensor, 1);
    EXPECT_EQ(position[1], 2.5);
    // A second read finds nothing after the single record and returns false, the same result a bad
    // line gives, so callers must ask IsEndOfFile to know which it was.
    EXPECT_FALSE(file.ReadRecord(frame, sensor, position, q, time, false));
    EXPECT_TRUE(file.IsEndOfFile());

    // Malformed lines are told apart from the end of the file.
    for (const char* line : {"1 2 p 1 2 3 Q 0 0 0 1 5 0\n", "1 2 P 1 2 3 q 0 0 0 1 5 0\n", "1 2 P 1 2 3 Q 0 0 0 1 5\n",
                             "1 P 1 2 3 Q 0 0 0 1 5 0\n", "x 2 P 1 2 3 Q 0 0 0 1 5 0\n"}) {
        // Each line breaks one thing: the case of P, the case of Q, the microseconds left out, the
        // sensor left out, and a frame that is not a number.
        SCOPED_TRACE(line);
        ZuMoxFileAscension bad(false);
        ASSERT_TRUE(bad.Open(Write("bad.brd", line).c_str(), "r"));
        EXPECT_FALSE(bad.ReadRecord(frame, sensor, position, q, time, true));
        // This must hold even for the line without microseconds, where the text runs out in the
        // middle of the record.
        EXPECT_FALSE(bad.IsEndOfFile());
    }
}

TEST_F(ZuMoxReaderAscensionTest, FixtureSensorsAndFrames)
{
    // A named local lasts until the end of the test; an unnamed temporary would be gone before the
    // file is read.
    FilterSettings off(0, false);
    // Sensors 3 and 1 interleaved, frames 10 to 13 out of order, a blank line,
    // and a repeated (1, 12) whose later record wins.
    ReadResult r = ReadFile(manager, scene, kBrdReader, Write("walk.brd", FixtureBytes("walk.brd")));
    ASSERT_TRUE(r.ok) << r.code;
    ZuMoxNode* reference = scene->GetRootNode()->GetChild(0);
    ASSERT_TRUE(reference);
    EXPECT_STREQ(reference->GetName(), "Model::BRD:reference");
    EXPECT_EQ(reference->GetNodeAttribute()->GetAttributeType(), ZuMoxNodeAttribute::eOpticalReference);
    ASSERT_EQ(reference->GetChildCount(), 2);
    // Markers stand in sensor order, 1 before 3, whatever the order of the lines, and take their
    // names from the sensor number.
    EXPECT_STREQ(reference->GetChild(0)->GetName(), "Model::Marker1");
    EXPECT_STREQ(reference->GetChild(1)->GetName(), "Model::Marker3");
    EXPECT_EQ(reference->GetChild(0)->GetNodeAttribute()->GetAttributeType(), ZuMoxNodeAttribute::eMarker);

    const std::vector<std::vector<float>> one = Track(scene, "Marker1");
    ASSERT_EQ(one.size(), 7u);
    // One key for each of the frames 10 to 13. Index 2 is frame 12, so -2.25 is the value of the
    // later of the two repeated records.
    EXPECT_EQ(one[0], (std::vector<float>{-1, -1.5f, -2.25f, -2.5f}));
    // Occlusion 0 means that the sensor has a record for the frame; a missing one would give 1.
    EXPECT_EQ(one[6], (std::vector<float>{0, 0, 0, 0}));
    for (int a = 3; a < 6; ++a)
        EXPECT_EQ(one[size_t(a)].size(), 4u);
    EXPECT_NEAR(one[5][0], 90.0f, 1e-4);
    EXPECT_NEAR(one[3][0], 0.0f, 1e-4);
    EXPECT_EQ(Track(scene, "Marker3")[0], (std::vector<float>{1, 1.5f, 2, 2.5f}));

    // The rotation keys turn as the record's quaternion does.
    const std::vector<std::vector<float>> three = Track(scene, "Marker3");
    double fromKeys[16] = {}, fromRecord[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ZugeEulerXYZToMatrix(fromKeys, three[3][3], three[4][3], three[5][3]);
    // A turn of 120 degrees about the axis (1, 1, 1), matched with the keys of frame 13, the last
    // one. Matrices are compared because different Euler angles can describe the same rotation.
    const double q[4] = {0.5, 0.5, 0.5, 0.5};
    ZugeQuaternionToMatrix(fromRecord, q);
    // Index 10 is the last element of the 3x3 rotation within a 4x4 matrix. Indices 3 and 7 lie
    // between its rows and start as 0 in both arrays.
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR(fromKeys[i], fromRecord[i], 1e-6) << i;

    // Times 5.00 to 5.12 s over frames 10 to 13 are 25 frames a second,
    // and the take starts at frame 10 of them.
    ZuMoxTakeInfo* info = scene->GetTakeInfo("walk");
    ASSERT_TRUE(info);
    // Key times follow the frame number, not the recorded time: frame 10 is at 10/25 = 0.4 s and
    // frame 13 at 0.52 s, although the records say 5.00 and 5.12 s.
    EXPECT_EQ(info->mLocalTimeSpan.GetStart().Get(), 10 * (ZuTimeTicksPerSecond / 25));
    EXPECT_EQ(info->mLocalTimeSpan.GetStop().Get(), 13 * (ZuTimeTicksPerSecond / 25));
    // The take is named after the file without its extension.
    EXPECT_STREQ(scene->GetCurrentTakeName(), "walk");
}

TEST_F(ZuMoxReaderAscensionTest, FramesTenToNineteen)
{
    FilterSettings off(0, false);
    std::string text;
    // Steps of 40000 microseconds put the last record at 0.36 s, and 9 frame steps over 0.36 s
    // give the rate of 25.
    for (int f = 10; f < 20; ++f)
        text += Record(f, 0, f, 0.0, (f - 10) * 40000);
    std::unique_ptr<ZuMoxReaderAscension> reader = Loaded(text);
    EXPECT_EQ(reader->GetFirstFrame(), 10);
    EXPECT_EQ(reader->GetLastFrame(), 19);
    EXPECT_NEAR(reader->GetFrameRate(), 25.0, 1e-9);
    ZuStreamOptions* options = reader->GetReadOptions(true);
    auto* motion = static_cast<ZuStreamOptionsMotion*>(options);
    // Both ends count: 19 - 10 + 1.
    EXPECT_EQ(motion->GetFrameCount(), 10);
    EXPECT_EQ(motion->GetStart().Get(), 10 * (ZuTimeTicksPerSecond / 25));
    EXPECT_EQ(motion->GetOption(4), 0);
    // Option 6 is the one AMissingFrame switches to hold a position over a gap; it is on by
    // default.
    EXPECT_EQ(motion->GetOption(6), 1);
    ASSERT_TRUE(reader->Read(scene, options));
    // Read uses the options, so they can be destroyed only after it returns.
    options->Destroy();
    EXPECT_EQ(Track(scene, "Marker0")[0], (std::vector<float>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
}

TEST_F(ZuMoxReaderAscensionTest, AMissingFrame)
{
    FilterSettings off(0, false);
    // Sensor 0 has frames 14 and 16 but not 15, while sensor 1 has all three. The range is 14 to
    // 16 for both, so sensor 0 still needs a key at 15.
    std::string text = Record(14, 0, 4, 0, 0) + Record(16, 0, 6, 0, 80000);
    for (int f = 14; f <= 16; ++f)
        text += Record(f, 1, f, 0, (f - 14) * 40000);
    const std::string path = Write("gap.brd", text);
    for (int hold : {1, 0}) {
        SCOPED_TRACE(hold);
        // A new container for each pass keeps the Marker0 of the first pass from being found in
        // the second.
        ZuMoxSceneContainer* read = manager->CreateSceneContainer();
        ASSERT_TRUE(ImportFile(manager, read, kBrdReader, path, [&](ZuStreamOptionsMotion& o) { o.SetOption(6, hold); }));
        const std::vector<std::vector<float>> track = Track(read, "Marker0");
        // With holding on, the gap repeats the 4 of frame 14; with it off, the gap is 0.
        EXPECT_EQ(track[0], (std::vector<float>{4, hold ? 4.0f : 0.0f, 6}));
        // The gap is marked as occluded in both modes, so a held position can still be told from a
        // recorded one.
        EXPECT_EQ(track[6], (std::vector<float>{0, 1, 0}));
        EXPECT_EQ(Track(read, "Marker1")[6], (std::vector<float>{0, 0, 0}));
    }
}

TEST_F(ZuMoxReaderAscensionTest, RatesWithoutAUsableDuration)
{
    const double fallback = ZuTime::GetFrameRate(ZuTime::GetGlobalTimeMode());
    // The rate is the frame distance divided by the time between first and last frame: 1 frame in
    // 0.5 s is 2.0. When that time is zero or negative, as in the first three cases, the rate of
    // the global time mode is used instead.
    const struct
    {
        const char* what;
        std::string text;
        double rate;
    } cases[] = {
        {"equal times", Record(0, 0, 1, 2.0) + Record(1, 0, 1, 2.0) + Record(2, 0, 1, 2.0), fallback},
        {"falling times", Record(0, 0, 1, 3.0) + Record(1, 0, 1, 2.0), fallback},
        {"one frame", Record(7, 0, 1, 3.0), fallback},
        {"rising times", Record(0, 0, 1, 3.0) + Record(1, 0, 1, 3.5), 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Loaded(c.text)->GetFrameRate(), c.rate);
    }
}

TEST_F(ZuMoxReaderAscensionTest, BrokenFilesThroughTheImporter)
{
    // The frame cases guard the size of the range. INT_MAX - INT_MIN does not fit an int; a
    // distance of 2e9 does, but would ask for two billion keys. The last text has 53 characters
    // yet spans 71 frames for each of two sensors.
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"lower-case p", "1 2 p 1 2 3 Q 0 0 0 1 5 0\n"},
        {"a bad line after good ones", Record(0, 0, 1) + Record(1, 0, 1) + "1 0 P 1 2\n"},
        {"frames INT_MIN and INT_MAX", Record(INT_MIN, 0, 1) + Record(INT_MAX, 0, 1)},
        {"frames 2e9 apart", Record(0, 0, 1) + Record(2000000000, 0, 1)},
        {"more frames than bytes for two sensors", Record(0, 0, 1) + Record(70, 1, 1)},
    };
    // The scene already holds a marker, so the failing reads start from one with content.
    Marked("Other");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectCorrupted(manager, scene, kBrdReader, Write("broken.brd", c.text));
    }
    // No record at all is a file without sensors.
    ReadResult r = ReadFile(manager, scene, kBrdReader, Write("empty.brd", "\n\n"));
    EXPECT_TRUE(r.ok);
}

// The insertions the loading stands for, written out: tracks kept sorted
// by sensor with a missing one put in its place, each record put before the
// first of a larger frame or over the one of its frame.
struct Insertions
{
    std::vector<ZuBrdSensorTrack> tracks;
    int firstFrame = 0, lastFrame = 0;
    ZuTime firstTime, lastTime;
    // Tells the first record apart from the initial zeros. Without it, a file that begins at frame
    // 5 would keep 0 as its first frame.
    bool any = false;

    void Add(int sensor, const ZuBrdRecord& record)
    {
        // Stops at the first track whose sensor is not smaller, which is either the track wanted
        // or the place to insert it.
        size_t t = 0;
        while (t < tracks.size() && tracks[t].sensor < sensor)
            ++t;
        if (t == tracks.size() || tracks[t].sensor != sensor)
            tracks.insert(tracks.begin() + long(t), ZuBrdSensorTrack{sensor, {}});
        std::vector<ZuBrdRecord>& records = tracks[t].records;
        size_t r = 0;
        while (r < records.size() && records[r].frame < record.frame)
            ++r;
        if (r < records.size() && records[r].frame == record.frame)
            records[r] = record;
        else
            records.insert(records.begin() + long(r), record);
        // The comparisons are strict, so a repeat of the first or last frame replaces the record
        // in its track but not the time kept here. With frame 3 at 0.1 s and again at 0.4 s, the
        // track holds 0.4 s while firstTime stays 0.1 s.
        if (!any) {
            any = true;
            firstFrame = lastFrame = record.frame;
            firstTime = lastTime = record.time;
        } else if (record.frame < firstFrame) {
            firstFrame = record.frame;
            firstTime = record.time;
        } else if (record.frame > lastFrame) {
            lastFrame = record.frame;
            lastTime = record.time;
        }
    }
};

TEST_F(ZuMoxReaderAscensionTest, LoadingEqualsInsertingRecordByRecord)
{
    // A fixed seed gives the same sequence in each run, so the round shown by a failure can be
    // repeated.
    std::mt19937 random(11);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        struct Line
        {
            int sensor;
            int microseconds;
            ZuBrdRecord record;
        };
        std::vector<Line> lines;
        const int count = 1 + int(random() % 40);
        for (int i = 0; i < count; ++i) {
            Line line;
            // Sensors run from -1 to 2 and frames from -3 to 8. Negative numbers are thus covered,
            // and with up to 40 lines on 48 pairs, repeated pairs are common.
            line.sensor = int(random() % 4) - 1;
            line.record.frame = int(random() % 12) - 3;
            // The x value is the index of the line, which shows which of several records for one
            // frame was kept.
            line.record.position = ZugeTVector(double(i), double(random() % 100), 0, 0);
            line.microseconds = int(random() % 1000) * 1000;
            line.record.time.SetFromSeconds(line.microseconds * 1e-6);
            lines.push_back(line);
        }
        // Falling frames make each new frame of a sensor go in front of the others. The order
        // std::sort gives to equal frames does not matter, since the text and the model are both
        // built from the sorted list.
        if (round % 3 == 1)
            std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.record.frame > b.record.frame; });
        if (round % 3 == 2)
            lines.insert(lines.end(), lines.begin(), lines.end());
        std::string text;
        Insertions expected;
        for (const Line& line : lines) {
            char buffer[200];
            std::snprintf(buffer, sizeof buffer, "%d %d P %g %g 0 Q 0 0 0 1 0 %d\n", line.record.frame, line.sensor,
                          line.record.position[0], line.record.position[1], line.microseconds);
            text += buffer;
            ZuBrdRecord record = line.record;
            record.quaternion = ZugeVector4(0, 0, 0, 1);
            expected.Add(line.sensor, record);
        }
        std::unique_ptr<ZuMoxReaderAscension> reader = Loaded(text);
        const std::vector<ZuBrdSensorTrack>& tracks = reader->GetTracks();
        // Stops the test on a different count, as the loop below indexes both lists with the same
        // t.
        ASSERT_EQ(tracks.size(), expected.tracks.size());
        for (size_t t = 0; t < tracks.size(); ++t) {
            EXPECT_EQ(tracks[t].sensor, expected.tracks[t].sensor);
            ASSERT_EQ(tracks[t].records.size(), expected.tracks[t].records.size());
            for (size_t r = 0; r < tracks[t].records.size(); ++r) {
                EXPECT_EQ(tracks[t].records[r].frame, expected.tracks[t].records[r].frame);
                EXPECT_EQ(tracks[t].records[r].position[0], expected.tracks[t].records[r].position[0]);
                EXPECT_EQ(tracks[t].records[r].time.Get(), expected.tracks[t].records[r].time.Get());
            }
        }
        EXPECT_EQ(reader->GetFirstFrame(), expected.firstFrame);
        EXPECT_EQ(reader->GetLastFrame(), expected.lastFrame);
        // These are the times of the first record seen for the end frames, which can differ from
        // the time left in a track after a repeat.
        EXPECT_EQ(reader->GetFirstTime().Get(), expected.firstTime.Get());
        EXPECT_EQ(reader->GetLastTime().Get(), expected.lastTime.Get());
    }
}

TEST_F(ZuMoxReaderAscensionTest, Defaults)
{
    // Option 11 is the one WrittenRecords uses to treat gaps as valid data; it is on by default.
    EXPECT_EQ(Entries(ZuMoxWriterAscension(manager).GetWriteOptions()), Only({{11, 1}, {13, 0}}));
    ZuMoxReaderAscension reader(manager);
    ASSERT_TRUE(reader.FileOpen(Write("walk.brd", FixtureBytes("walk.brd")).c_str()));
    const std::vector<int> entries = Entries(reader.GetReadOptions(true));
    EXPECT_EQ(entries[4], 0);
    EXPECT_EQ(entries[6], 1);
    // A file named Default keeps its keys out of the rest take.
    ASSERT_TRUE(ImportFile(manager, scene, kBrdReader, Write("Default.brd", FixtureBytes("walk.brd"))));
    // The take is called "Default 1" because the plain name belongs to the rest take.
    EXPECT_TRUE(scene->GetTakeInfo("Default 1"));
    EXPECT_EQ(Find("Marker1")->GetCurrentTakeNode()->GetTransformTX()->KeyGetCount() > 0, true);
}

TEST_F(ZuMoxReaderAscensionTest, WrittenRecords)
{
    ZuMoxNode* a = Marked("A");
    ZuMoxNode* b = MarkerNode("B");
    // The keys fall on frames 0 and 2 at 30 frames a second, so frame 1 is interpolated to x = 2.
    Key(a, &ZuMoxTakeNode::GetTransformTX, {{0.0, 1.0f}, {2.0 / 30, 3.0f}});
    Key(b, &ZuMoxTakeNode::GetOcclusion, {{0.0, 0.5f}});
    const std::string path = dir.Path("out.brd");
    // A negative argument leaves option 11 untouched, so that the writer's own default is tested.
    auto lines = [&](int gapsAsValid) {
        EXPECT_TRUE(ExportFile(manager, scene, kBrdWriter, path, [&](ZuStreamOptionsMotion& o) {
            o.SetFrameRate(0, 30.0);
            o.SetFrameCount(3);
            if (gapsAsValid >= 0)
                o.SetOption(11, gapsAsValid);
        }));
        return dir.ReadBytes("out.brd");
    };
    // The defaults write every marker in every frame, frames and sensors
    // counted from 0.
    EXPECT_EQ(lines(-1), "0\t0\tP\t1\t0\t0\tQ\t0\t0\t0\t1\t0\t0\n"
                         "0\t1\tP\t0\t0\t0\tQ\t0\t0\t0\t1\t0\t0\n"
                         "1\t0\tP\t2\t0\t0\tQ\t0\t0\t0\t1\t0\t33333.3\n"
                         "1\t1\tP\t0\t0\t0\tQ\t0\t0\t0\t1\t0\t33333.3\n"
                         "2\t0\tP\t3\t0\t0\tQ\t0\t0\t0\t1\t0\t66666.7\n"
                         "2\t1\tP\t0\t0\t0\tQ\t0\t0\t0\t1\t0\t66666.7\n");
    // Occlusion 0.5 is a gap when gaps are not valid data.
    const std::string skipped = lines(0);
    // One line for each of the three frames is left, all of them for A, which keeps its sensor
    // number 0.
    EXPECT_EQ(std::count(skipped.begin(), skipped.end(), '\n'), 3);
    EXPECT_EQ(skipped.find("\t1\tP"), std::string::npos);
    EXPECT_EQ(lines(1), lines(-1));

    // With the mark removed from both nodes there is nothing to write; the export still succeeds
    // and leaves an empty file.
    a->SetRootMark(false, false);
    b->SetRootMark(false, false);
    EXPECT_EQ(lines(-1), "");
}

TEST_F(ZuMoxReaderAscensionTest, WriterProgress)
{
    Marked("A");
    Marked("B");
    ASSERT_TRUE(ExportFile(manager, scene, kBrdWriter, dir.Path("long.brd"), [](ZuStreamOptionsMotion& o) {
        o.SetFrameRate(0, 30.0);
        o.SetFrameCount(130);
    }));
    std::vector<std::string> progress;
    // Other progress messages may be recorded too; rfind with position 0 matches only at the start
    // of the string.
    for (const std::string& p : Calls::Progress())
        if (p.rfind("Writing BRD animation frames", 0) == 0)
            progress.push_back(p);
    // Messages come every 49 frames from frame 0. The next would be at 147, past the last frame,
    // 129.
    EXPECT_EQ(progress, (std::vector<std::string>{"Writing BRD animation frames 0",
                                                  "Writing BRD animation frames 49",
                                                  "Writing BRD animation frames 98"}));
}

TEST_F(ZuMoxReaderAscensionTest, RoundTrip)
{
    FilterSettings off(0, false);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> value(-100.0, 100.0);
    // Staying within 80 degrees keeps the middle angle away from 90, where the other two turn
    // about the same axis and cannot be separated.
    std::uniform_real_distribution<double> angle(-80.0, 80.0);
    constexpr int kFrames = 4;
    std::vector<std::vector<std::array<float, 6>>> expected(3);
    for (int k = 0; k < 3; ++k) {
        ZuMoxNode* node = Marked(("N" + std::to_string(k)).c_str());
        std::vector<std::pair<double, float>> keys[6];
        for (int j = 0; j < kFrames; ++j) {
            std::array<float, 6> v;
            for (int c = 0; c < 6; ++c) {
                v[size_t(c)] = float(c < 3 ? value(random) : angle(random));
                // Keys lie exactly on the frames of the export at 60 a second, so the written
                // values are the keys and not interpolations.
                keys[c].push_back({j / 60.0, v[size_t(c)]});
            }
            expected[size_t(k)].push_back(v);
        }
        ZuFCurve* (ZuMoxTakeNode::*curves[6])() = {&ZuMoxTakeNode::GetTransformTX, &ZuMoxTakeNode::GetTransformTY,
                                                   &ZuMoxTakeNode::GetTransformTZ, &ZuMoxTakeNode::GetTransformRX,
                                                   &ZuMoxTakeNode::GetTransformRY, &ZuMoxTakeNode::GetTransformRZ};
        for (int c = 0; c < 6; ++c)
            Key(node, curves[c], keys[c]);
    }
    const std::string path = dir.Path("trip.brd");
    ASSERT_TRUE(ExportFile(manager, scene, kBrdWriter, path, [](ZuStreamOptionsMotion& o) {
        o.SetFrameRate(0, 60.0);
        o.SetFrameCount(kFrames);
    }));
    ZuMoxReaderAscension reader(manager);
    ASSERT_TRUE(reader.FileOpen(path.c_str()));
    ASSERT_TRUE(reader.Load());
    // Times are written with six significant digits, as in 16666.7 microseconds, so the rate is
    // compared with a relative tolerance.
    EXPECT_NEAR(reader.GetFrameRate(), 60.0, 60.0 * 1e-5);
    ZuMoxSceneContainer* back = manager->CreateSceneContainer();
    ASSERT_TRUE(ImportFile(manager, back, kBrdReader, path));
    for (int k = 0; k < 3; ++k) {
        // The file carries sensor numbers but no names, so N0 to N2 come back as Marker0 to
        // Marker2.
        const std::vector<std::vector<float>> track = Track(back, ("Marker" + std::to_string(k)).c_str());
        ASSERT_EQ(track.size(), 7u);
        for (int j = 0; j < kFrames; ++j) {
            const std::array<float, 6>& v = expected[size_t(k)][size_t(j)];
            // The relative part allows for the rounding of the text, and the fixed 1e-4 covers
            // values near 0.
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(track[size_t(c)][size_t(j)], v[size_t(c)], std::fabs(v[size_t(c)]) * 1e-5 + 1e-4);
            double written[16] = {}, read[16] = {};
            // The angles went through a quaternion and may return as another triple for the same
            // rotation, so the matrices are compared.
            ZugeEulerXYZToMatrix(written, v[3], v[4], v[5]);
            ZugeEulerXYZToMatrix(read, track[3][size_t(j)], track[4][size_t(j)], track[5][size_t(j)]);
            for (int i = 0; i < 11; ++i)
                EXPECT_NEAR(read[i], written[i], 1e-5);
        }
    }
}

TEST_F(ZuMoxReaderAscensionTest, TheLocaleChangesNoByte)
{
    // The decimal sign has to stay a point, also in the microseconds, or the numbers could not be
    // read back under another locale.
    EXPECT_EQ(LocaleFreeBytes(kBrdWriter, "locale.brd"), "0\t0\tP\t1.5\t0\t0\tQ\t0\t0\t0\t1\t0\t0\n"
                                                         "1\t0\tP\t-2.25\t0\t0\tQ\t0\t0\t0\t1\t0\t33333.3\n");
}

TEST_F(ZuMoxReaderAscensionTest, AFullDiskFailsTheWrite)
{
    // Running out of space has to surface as a failed export instead of a file that is silently
    // too short.
    ExpectFullDiskFails(kBrdWriter, "full.brd");
}

}  // namespace

/*
 * Exercises C3D marker files, mostly by building the bytes from a described file, reading them and
 * comparing samples, labels, rates and start times. The first group of tests reads images without
 * a scene; the fixture tests after them go through the importer, the exporter and the writer
 * class. A sample is a four-component vector, with the position in scene centimetres and occlusion
 * last. Exports are compared with independently built bytes or read back, and damaged input must
 * either read or be refused with the scene unchanged.
 */
#include "C3dBuilder.h"
#include "C3dWalk.h"
#include "MotionIo.h"
#include "motion/ZuMoxFileVicon.h"
#include "motion/ZuMoxReaderVicon.h"
#include "motion/ZuMoxWriterVicon.h"
#include "rigging/ZuMoxMarker.h"
#include "scene/ZuMoxTakeInfo.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace markertest;
namespace c3d = c3dtest;

namespace {

// 11 selects the C3D reader in ReadFile and ImportFile, 13 the C3D writer in ExportFile.
constexpr int kC3dReader = 11;
constexpr int kC3dWriter = 13;

// Reads with actor prefixes allowed unless told otherwise; whether they appear in the labels still
// depends on the file, as the label test shows.
c3d::MarkerImage Read(const std::string& bytes, bool actorPrefix = true)
{
    return c3d::ReadMarkerImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), actorPrefix);
}

// One float point (1, 2, 3) in one frame under the records given after the
// "POINT" group.
c3d::File OnePoint(std::vector<c3d::Record> records, c3d::Format format = c3d::kIntel)
{
    c3d::File file;
    file.format = format;
    // The group gets id 1, so records passed in with group id 1 belong to "POINT" and those with
    // another id do not.
    file.records = {c3d::Group("POINT", 1)};
    file.records.insert(file.records.end(), records.begin(), records.end());
    c3d::Point p;
    p.x = 1.0, p.y = 2.0, p.z = 3.0;
    file.frames = {{p}};
    return file;
}

// Returns NaN in all components when there is no sample. NaN fails every nearness check, so a file
// that did not read cannot pass by chance.
ZugeTVector FirstSample(const c3d::File& file, bool actorPrefix = true)
{
    c3d::MarkerImage image = Read(c3d::Build(file), actorPrefix);
    EXPECT_TRUE(image.frames);
    return image.rows.empty() || image.rows[0].empty() ? ZugeTVector(NAN, NAN, NAN, NAN) : image.rows[0][0];
}

// The tolerance is relative for large values, with an absolute part of 1e-12 for expected zeros.
void ExpectSample(const ZugeTVector& got, double x, double y, double z, double w)
{
    const double want[4] = {x, y, z, w};
    for (int a = 0; a < 4; ++a)
        EXPECT_NEAR(got[a], want[a], 1e-12 + std::fabs(want[a]) * 1e-12) << "component " << a;
}

// Runs each number format with integer and float points, and with and without analog data, twelve
// files in all for three formats. The marker results must not depend on the analog data stored in
// the file.
TEST(ZuMoxFileVicon, ReadsEachFormatMarkerByMarker)
{
    for (c3d::Format f : c3d::kFormats)
        for (bool floats : {false, true})
            for (int analog : {0, 2}) {
                SCOPED_TRACE(testing::Message() << c3d::FormatName(f) << (floats ? " float" : " integer") << " analog "
                                                << analog);
                const c3d::File file = c3d::SampleFile(f, floats, analog);
                c3d::MarkerImage image = Read(c3d::Build(file));
                ASSERT_TRUE(image.frames);
                EXPECT_EQ(image.markerCount, 3);
                EXPECT_EQ(image.frameCount, 4);
                EXPECT_EQ(image.rate, 100.0);
                // First frame 1 at 100 a second.
                EXPECT_EQ(image.start.Get(), ZuTimeSecondsToTicks(0.01));
                EXPECT_EQ(image.labels, (std::vector<std::string>{"M0", "M1", "M2"}));
                // The file's point through the axes {1, 3, 2}, millimetres to
                // centimetres, integers by the header's scale.
                const double unit = 0.1 * (floats ? 1.0 : double(float(file.header.scale)));
                // Stops on a wrong number of frames before the loops index the rows.
                ASSERT_EQ(image.rows.size(), 4u);
                for (int k = 0; k < 4; ++k)
                    for (int j = 0; j < 3; ++j) {
                        SCOPED_TRACE(testing::Message() << "frame " << k << " marker " << j);
                        const c3d::Point& p = file.frames[size_t(k)][size_t(j)];
                        // File (x, y, z) becomes scene (-x, z, y), so a file point (1, 2, 3) in
                        // millimetres arrives as (-0.1, 0.3, 0.2).
                        ExpectSample(image.rows[size_t(k)][size_t(j)], -p.x * unit, p.z * unit, p.y * unit,
                                     p.valid ? 0.0 : 1.0);
                    }
            }
}

// Covers the factor from file units to centimetres. A missing, unknown or non-text unit counts as
// millimetres, case and trailing blanks are ignored, and a unit in another group has no effect.
TEST(ZuMoxFileVicon, UnitsOfThePointGroup)
{
    struct Case
    {
        const char* what;
        std::vector<c3d::Record> records;
        double scale;
    } cases[] = {
        {"none", {}, 0.1},
        {"m", {c3d::Text(1, "UNITS", {"m"}, 1)}, 100.0},
        {"M", {c3d::Text(1, "UNITS", {"M "}, 2)}, 100.0},
        {"mm", {c3d::Text(1, "UNITS", {"mm"}, 2)}, 0.1},
        {"cm", {c3d::Text(1, "UNITS", {"cm"}, 2)}, 1.0},
        {"in", {c3d::Text(1, "UNITS", {"in"}, 2)}, 2.54},
        {"ft", {c3d::Text(1, "UNITS", {"ft"}, 2)}, 30.48},
        {"unknown", {c3d::Text(1, "UNITS", {"yd"}, 2)}, 0.1},
        {"not text", {c3d::Words(c3d::kIntel, 1, "UNITS", {'m'})}, 0.1},
        {"twice", {c3d::Text(1, "UNITS", {"cm"}, 2), c3d::Text(1, "UNITS", {"cm"}, 2)}, 1.0},
        {"another group's mV",
         {c3d::Text(1, "UNITS", {"cm"}, 2), c3d::Group("ANALOG", 2), c3d::Text(2, "UNITS", {"mV"}, 2)},
         1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c3d::File file = OnePoint(c.records);
        // The point (1, 2, 3) becomes (-1, 3, 2) times the factor: in inches, (-2.54, 7.62, 5.08).
        ExpectSample(FirstSample(file), -1.0 * c.scale, 3.0 * c.scale, 2.0 * c.scale, 0.0);
    }
}

TEST(ZuMoxFileVicon, ScreenAxes)
{
    // +X with +Z gives the same result as a file without axis parameters. An unreadable X axis is
    // taken like +X, a missing sign counts as plus, lower case is accepted, and a minus turns the
    // sign of one scene component.
    struct Case
    {
        const char* x;
        const char* y;
        double scene[3];  // of the file point (1, 2, 3)
    } cases[] = {
        {"+X", "+Z", {-1, 3, 2}}, {"+X", "+Y", {-1, 2, 3}}, {"Q", "+Y", {-1, 2, 3}},
        {"-X", "+Y", {1, 2, 3}},  {"+Y", "+Z", {3, -1, 2}}, {"x", "-z", {-1, 3, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " " + c.y);
        // Centimetres make the factor 1, so the expected values are the file's own numbers
        // reordered. The width of X_SCREEN follows the text, which also covers one-character
        // values.
        c3d::File file = OnePoint({c3d::Text(1, "UNITS", {"cm"}, 2), c3d::Text(1, "X_SCREEN", {c.x}, int(strlen(c.x))),
                                   c3d::Text(1, "Y_SCREEN", {c.y}, 2)});
        ExpectSample(FirstSample(file), c.scene[0], c.scene[1], c.scene[2], 0.0);
    }
    // Axes of another group, or not text, leave the map.
    c3d::File other = OnePoint({c3d::Text(1, "UNITS", {"cm"}, 2), c3d::Group("ANALOG", 2),
                                c3d::Text(2, "X_SCREEN", {"+Y"}, 2), c3d::Words(c3d::kIntel, 1, "Y_SCREEN", {'Y'})});
    ExpectSample(FirstSample(other), -1, 3, 2, 0.0);
}

TEST(ZuMoxFileVicon, Labels)
{
    // The value is 0 and prefixes are still kept: what counts is that the parameter exists, and it
    // may stand before or after the labels.
    const c3d::Record prefixes = c3d::Words(c3d::kIntel, 1, "USES_PREFIXES", {0});
    // Dropping a prefix removes the text up to the first colon, and colons that remain become
    // underscores, so "A:B:C" gives "B_C". Trailing blanks and tabs go, leading ones stay. Markers
    // without a label get their zero-based index in four digits.
    struct Case
    {
        const char* what;
        int points;
        std::vector<c3d::Record> records;
        bool actorPrefix;
        std::vector<std::string> names;
    } cases[] = {
        {"prefixes kept", 2, {c3d::Text(1, "LABELS", {"Actor1:LFHD", "Actor1:RFHD"}, 12), prefixes}, true,
         {"Actor1_LFHD", "Actor1_RFHD"}},
        {"prefixes kept only when asked", 2, {prefixes, c3d::Text(1, "LABELS", {"Actor1:LFHD", "Actor1:RFHD"}, 12)},
         false, {"LFHD", "RFHD"}},
        {"prefixes dropped without the parameter", 2, {c3d::Text(1, "LABELS", {"Actor1:LFHD", "A:B:C"}, 12)}, true,
         {"LFHD", "B_C"}},
        {"trailing white space", 2, {c3d::Text(1, "LABELS", {"Knee \t", " Hip"}, 8)}, true, {"Knee", " Hip"}},
        {"one-dimensional labels are one label", 2, {c3d::Text(1, "LABELS", {"Solo:One"}, 8)}, true,
         {"One", "0001"}},
        {"fewer rows than points", 3, {c3d::Text(1, "LABELS", {"A", "B"}, 1)}, true, {"A", "B", "0002"}},
        {"labels of another group", 1, {c3d::Group("ANALOG", 2), c3d::Text(2, "LABELS", {"X", "Y"}, 1)}, true,
         {"0000"}},
        {"labels not text", 1, {c3d::Words(c3d::kIntel, 1, "LABELS", {65, 66})}, true, {"0000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c3d::File file = OnePoint(c.records);
        // The count in the header and the points in the frame are separate values and have to grow
        // together.
        file.header.pointCount = c.points;
        file.frames[0].resize(size_t(c.points));
        EXPECT_EQ(Read(c3d::Build(file), c.actorPrefix).labels, c.names);
    }

    // "POINT" may carry any id; its labels are the ones read.
    c3d::File renumbered = OnePoint({c3d::Text(1, "LABELS", {"One"}, 3), c3d::Text(3, "LABELS", {"Three"}, 5)});
    // Moves "POINT" to id 3, which leaves the first label record without its group. A reader that
    // assumed id 1 would return "One".
    renumbered.records[0] = c3d::Group("POINT", 3);
    EXPECT_EQ(Read(c3d::Build(renumbered)).labels, std::vector<std::string>{"Three"});

    // A dimension byte holds 255 rows at most: the markers past them are
    // named by index.
    c3d::File many = OnePoint({});
    // 300 points exceed the 255 rows one label record can hold, so markers 255 to 299 have to be
    // named "0255" to "0299".
    many.header.pointCount = 300;
    many.frames[0].resize(300);
    std::vector<std::string> rows, expected;
    for (int i = 0; i < 300; ++i) {
        char index[8];
        std::snprintf(index, sizeof index, "%04d", i);
        if (i < 255)
            rows.push_back("P" + std::to_string(i));
        expected.push_back(i < 255 ? rows.back() : index);
    }
    // Four characters are enough for the longest label, "P254".
    many.records.push_back(c3d::Text(1, "LABELS", rows, 4));
    const std::vector<std::string> labels = Read(c3d::Build(many)).labels;
    ASSERT_EQ(labels.size(), expected.size());
    for (size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(labels[i], expected[i]) << i;
}

TEST(ZuMoxFileVicon, Validity)
{
    // MIPS integers: the fourth word is big-endian, the camera byte its high
    // byte, so a residual with bit 7 set leaves the point valid.
    c3d::File mips = OnePoint({}, c3d::kMips);
    // A positive scale makes the points integers; float files carry a negative one. Each of the
    // three points then tests one state of the fourth word.
    mips.header.scale = 0.5;
    mips.header.pointCount = 3;
    mips.frames[0].resize(3);
    mips.frames[0][0].residual = 0xFF;
    mips.frames[0][1].valid = false;
    mips.frames[0][2].cameras = 0x7F;
    c3d::MarkerImage image = Read(c3d::Build(mips));
    ASSERT_EQ(image.rows.size(), 1u);
    // The fourth component is occlusion: 0 for a valid point and 1 for a gap.
    EXPECT_EQ(image.rows[0][0][3], 0.0);
    EXPECT_EQ(image.rows[0][1][3], 1.0);
    EXPECT_EQ(image.rows[0][2][3], 0.0);

    // Float w: truncated, valid while not negative; no integer, no point.
    struct Case
    {
        double w;
        double occluded;
    } cases[] = {{0.0, 0}, {0.75, 0}, {-0.5, 0}, {-1.0, 1}, {3e9, 1}, {-3e9, 1}, {NAN, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        c3d::File file = OnePoint({});
        // The test file is built with 0 in place of NaN, and the bit pattern is put in afterwards.
        // The last four bytes are w, because the single point ends the file.
        file.frames[0][0].w = std::isnan(c.w) ? 0.0 : c.w;
        std::string bytes = c3d::Build(file);
        if (std::isnan(c.w))
            bytes.replace(bytes.size() - 4, 4, c3d::BitsBytes(c3d::kIntel, 0x7FC00000u));
        c3d::MarkerImage read = Read(bytes);
        ASSERT_EQ(read.rows.size(), 1u);
        EXPECT_EQ(read.rows[0][0][3], c.occluded);
    }
}

// Checks how a TIMECODES record shifts the start, and that reading it does not move the file
// position other code depends on.
TEST(ZuMoxFileVicon, TimeCodesAndTheSection)
{
    // The base is frame 1 at 30 a second, or 1/30. Hours, minutes, seconds and frames are added to
    // it: 1, 2, 3, 15 is 3600 + 120 + 3 + 15 / 30 = 3723.5 seconds. A record with three values or
    // with floats adds nothing, and a good one after it is not used.
    struct Case
    {
        const char* what;
        std::vector<c3d::Record> records;
        double start;
    } cases[] = {
        {"none", {}, 1.0 / 30},
        {"one second", {c3d::Words(c3d::kIntel, 1, "TIMECODES", {0, 0, 1, 0})}, 1.0 + 1.0 / 30},
        {"any group, frames at the default rate", {c3d::Words(c3d::kIntel, 5, "TIMECODES", {1, 2, 3, 15})},
         3723.5 + 1.0 / 30},
        {"three values", {c3d::Words(c3d::kIntel, 1, "TIMECODES", {0, 0, 1})}, 1.0 / 30},
        {"floats", {c3d::Floats(c3d::kIntel, 1, "TIMECODES", {0, 0, 1, 0})}, 1.0 / 30},
        {"the first one counts",
         {c3d::Floats(c3d::kIntel, 1, "TIMECODES", {0, 0, 1, 0}), c3d::Words(c3d::kIntel, 1, "TIMECODES", {0, 0, 2, 0})},
         1.0 / 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c3d::File file = OnePoint(c.records);
        c3d::MarkerImage image = Read(c3d::Build(file));
        EXPECT_TRUE(image.frames);
        EXPECT_NEAR(image.start.ToSeconds(), c.start, 1e-9);
    }

    // The block reader is left where it stood, on the section.
    c3d::File file = OnePoint({c3d::Words(c3d::kIntel, 1, "TIMECODES", {0, 0, 1, 0})});
    // Moves the parameter section to the third block, so that a reader going back to a fixed
    // second block would be noticed. Blocks count from one, and block 3 starts at byte 2 * 512.
    file.header.parameterBlock = 3;
    c3d::Stream stream(c3d::Build(file));
    ZuMoxFileVicon vicon;
    vicon.OpenStream(stream.File());
    int markers = 0, frames = 0;
    ZuTime start;
    double rate = 0, scale = 0;
    // The header has to be read first: it sets the number format and leaves the position at the
    // parameter section.
    ASSERT_TRUE(vicon.ReadHeader(markers, start, frames, rate, scale));
    EXPECT_EQ(vicon.GetPosition(), 2 * 512);
    ZuStreamOptionsMotion* options = ZuStreamOptionsMotion::Create();
    vicon.ReadTimecodes(options);
    // These options were not given the header's start, so the result is the time code alone,
    // exactly one second.
    EXPECT_EQ(options->GetStart().Get(), ZuTimeTicksPerSecond);
    options->Destroy();
    EXPECT_EQ(vicon.GetPosition(), 2 * 512);
}

// Adds scene helpers for the C3D tests: lookup of a take, markers keyed from a list of samples,
// and common export options.
class ZuMoxFileViconTest : public MarkerTest
{
protected:
    // Null when the marker does not exist or has no current take.
    ZuMoxTakeNode* Take(const char* name)
    {
        ZuMoxNode* node = Find(name);
        return node ? node->GetCurrentTakeNode() : nullptr;
    }

    // A marked node whose translation and occlusion are keyed frame by frame
    // at 30 a second.
    ZuMoxNode* Track(const char* name, const std::vector<ZugeTVector>& frames, double startSeconds = 0.0)
    {
        // Returns an optical marker whose fourth sample component drives occlusion. Key j lies at
        // startSeconds + j / 30, matching the rate that Frames sets, so each exported frame falls
        // on a key.
        ZuMoxNode* node = Marked(name);
        ZuMoxMarker* marker = manager->CreateMarker();
        node->SetNodeAttribute(marker);
        marker->SetType(ZuMoxMarker::eOptical);
        for (int a = 0; a < 4; ++a) {
            // Picks the accessor by component, so one loop can key x, y, z and occlusion from the
            // same samples.
            ZuFCurve* (ZuMoxTakeNode::*curve)() = a == 0   ? &ZuMoxTakeNode::GetTransformTX
                                                 : a == 1 ? &ZuMoxTakeNode::GetTransformTY
                                                 : a == 2 ? &ZuMoxTakeNode::GetTransformTZ
                                                          : &ZuMoxTakeNode::GetOcclusion;
            std::vector<std::pair<double, float>> keys;
            for (size_t j = 0; j < frames.size(); ++j)
                keys.push_back({startSeconds + double(j) / 30, float(frames[j][a])});
            Key(node, curve, keys);
        }
        return node;
    }

    // Mode 6 is 30 frames a second. The start is rounded to the nearest tick, since starts such as
    // 65534 / 30 have no exact value in seconds and cutting them off could land in the frame
    // before.
    static void Frames(ZuStreamOptionsMotion& o, int count, double startSeconds = 0.0)
    {
        o.SetFrameRate(6, 0.0);
        o.SetFrameCount(count);
        o.SetStart(ZuTime(std::llround(startSeconds * double(ZuTimeTicksPerSecond))));
    }
};

// Builds the expected file from its description and compares it with the export byte for byte,
// once with integers and once with floats.
TEST_F(ZuMoxFileViconTest, WrittenBytes)
{
    // Positions half a step past whole integer steps; the constant keys of
    // occlusion make frame 2 of M1 a gap.
    const double step = double(std::bit_cast<float>(0x3E1460BEu)) * 0.1;
    // Takes coordinates in integer steps and returns centimetres. The half steps make rounding
    // visible: 10.5 steps must be stored as 10, not 11.
    auto at = [&](double a, double b, double c) { return ZugeTVector(a * step, b * step, c * step, 0.0); };
    const std::vector<ZugeTVector> m1 = {at(10.5, -20.5, 30.5), at(11.5, -21.5, 31.5), at(12.5, -22.5, 32.5)};
    const std::vector<ZugeTVector> m2 = {at(-100.5, 200.5, 0.5), at(-101.5, 201.5, 1.5), at(-102.5, 202.5, 2.5)};
    const std::vector<ZugeTVector> f1 = {{1.5, -2.25, 12.125, 0}, {2.5, -3.25, 13.125, 0}, {3.5, -4.25, 14.125, 1}};
    const std::vector<ZugeTVector> f2 = {{-0.5, 8, 0, 0}, {-1.5, 9, 1, 0}, {-2.5, 10, 2, 0}};
    for (bool floats : {false, true}) {
        SCOPED_TRACE(floats ? "float" : "integer");
        manager->DestroyAllObjects();
        scene = manager->CreateSceneContainer();
        std::vector<ZugeTVector> a = floats ? f1 : m1, b = floats ? f2 : m2;
        // The float samples already mark their third M1 sample as occluded; this gives the integer
        // ones the same gap.
        if (!floats)
            a[2][3] = 1.0;
        Track("ns:M1", a);
        Track("Mark2", b);
        const std::string path = dir.Path("out.c3d");
        std::string status;
        ASSERT_TRUE(ExportFile(
            manager, scene, kC3dWriter, path,
            [&](ZuStreamOptionsMotion& o) {
                Frames(o, 3);
                o.SetOption(12, floats ? 1 : 0);
            },
            &status));
        // No point lies outside the integer range, so there is no message about samples turned
        // into gaps.
        EXPECT_EQ(status, "");

        c3d::File e;
        e.format = c3d::kDec;
        c3d::Header& h = e.header;
        h.pointCount = 2;
        // Frames count from zero at time 0, so three frames run from 0 to 2.
        h.firstFrame = 0;
        h.lastFrame = 2;
        h.scale = floats ? -1.0 : double(std::bit_cast<float>(0x3E1460BEu));
        h.rate = 30.0;
        // The order of the records matters because the bytes are compared. DATA_START is 3: one
        // header block, one block of parameters, then the points. The label M1 has lost its "ns:"
        // prefix.
        e.records = {
            c3d::Group("POINT", 1),
            c3d::Words(c3d::kDec, 1, "USED", {2}),
            c3d::Words(c3d::kDec, 1, "FRAMES", {3}),
            c3d::Words(c3d::kDec, 1, "DATA_START", {3}),
            c3d::Floats(c3d::kDec, 1, "SCALE", {h.scale}),
            c3d::Floats(c3d::kDec, 1, "RATE", {30.0}),
            c3d::Text(1, "X_SCREEN", {"+X"}, 2),
            c3d::Text(1, "Y_SCREEN", {"+Z"}, 2),
            c3d::Text(1, "UNITS", {"mm  "}, 4),
            c3d::Text(1, "LABELS", {"M1", "Mark2"}, 6),
            c3d::Text(1, "DESCRIPTIONS", {"", ""}, 32),
        };
        // The file point is (-x, z, y): whole steps toward zero, or tenths
        // of a centimetre as floats.
        for (int j = 0; j < 3; ++j) {
            std::vector<c3d::Point> row;
            for (const std::vector<ZugeTVector>* track : {&a, &b}) {
                const ZugeTVector& s = (*track)[size_t(j)];
                c3d::Point p;
                const double unit = floats ? 0.1 : step;
                // Reverses the reading map. An M1 sample of (10.5, -20.5, 30.5) steps gives
                // (-10.5, 30.5, -20.5) and, after truncation, (-10, 30, -20).
                p.x = -s[0] / unit, p.y = s[2] / unit, p.z = s[1] / unit;
                if (!floats)
                    p.x = std::trunc(p.x), p.y = std::trunc(p.y), p.z = std::trunc(p.z);
                p.valid = s[3] == 0.0;
                row.push_back(p);
            }
            e.frames.push_back(row);
        }
        const std::string expected = c3d::Build(e);
        const std::string written = dir.ReadBytes("out.c3d");
        // Two blocks come before the data, and each point has four words of 2 or 4 bytes: 1024 + 3
        // * 2 * 8 = 1072 bytes for integers and 1024 + 3 * 2 * 16 = 1120 for floats.
        EXPECT_EQ(written.size(), 2 * 512 + 3 * 2 * (floats ? 16u : 8u));
        // Hex text keeps a mismatch readable where raw bytes would not be.
        EXPECT_EQ(c3d::Hex(written), c3d::Hex(expected));
    }
}

// Exports random tracks that start at 2 seconds and reads them back into a second scene of the
// same manager, so the source tracks stay available for both passes.
TEST_F(ZuMoxFileViconTest, RoundTrips)
{
    std::mt19937 random(11);
    // 450 cm stays inside the integer range; a position of 500 already lies outside it, and such
    // samples would come back as gaps.
    std::uniform_real_distribution<double> position(-450.0, 450.0);
    // The literal is split because a hex escape takes every hex digit that follows, and "cd" would
    // be read as part of it. The label read back ends before the first byte that is not ASCII.
    const char* names[] = {"Knee", "ns:Hip", "Ab\xC3\xA9" "cd", "Toe"};
    const char* readNames[] = {"Model::Knee", "Model::Hip", "Model::Ab", "Model::Toe"};
    const int frames = 20;
    std::vector<std::vector<ZugeTVector>> tracks(4);
    for (int k = 0; k < 4; ++k) {
        for (int j = 0; j < frames; ++j)
            tracks[size_t(k)].push_back(ZugeTVector(float(position(random)), float(position(random)),
                                                    float(position(random)), random() % 5 == 0 ? 1.0 : 0.0));
        Track(names[k], tracks[size_t(k)], 2.0);
    }
    const double step = double(std::bit_cast<float>(0x3E1460BEu)) * 0.1;
    for (bool floats : {true, false}) {
        SCOPED_TRACE(floats ? "float" : "integer");
        const std::string path = dir.Path(floats ? "float.c3d" : "integer.c3d");
        ASSERT_TRUE(ExportFile(manager, scene, kC3dWriter, path, [&](ZuStreamOptionsMotion& o) {
            Frames(o, frames, 2.0);
            o.SetOption(12, floats ? 1 : 0);
        }));
        ZuMoxSceneContainer* back = manager->CreateSceneContainer();
        // With holding off, the occluded frames keep the position stored in the file instead of
        // repeating an earlier one.
        ASSERT_TRUE(ImportFile(manager, back, kC3dReader, path, [](ZuStreamOptionsMotion& o) { o.SetOption(6, 0); }));
        ZuMoxNode* reference = back->GetRootNode()->GetChild(0);
        ASSERT_TRUE(reference);
        EXPECT_STREQ(reference->GetName(), "Model::C3D:optical");
        ASSERT_EQ(reference->GetChildCount(), 4);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            ZuMoxNode* node = reference->GetChild(k);
            EXPECT_STREQ(node->GetName(), readNames[k]);
            ZuMoxTakeNode* take = node->GetCurrentTakeNode();
            ZuFCurve* curves[4] = {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                                   take->GetOcclusion()};
            ASSERT_EQ(curves[0]->KeyGetCount(), frames);
            EXPECT_EQ(curves[0]->KeyGetTime(0).Get(), 2 * ZuTimeTicksPerSecond);
            for (int j = 0; j < frames; ++j) {
                const ZugeTVector& v = tracks[size_t(k)][size_t(j)];
                EXPECT_EQ(curves[3]->KeyGetValue(j), float(v[3])) << j;
                // Positions are compared for occluded frames too, since a C3D gap still stores its
                // coordinates, unlike a TRC gap. Integers are truncated and can lose almost one
                // step, hence the bound just above a step.
                for (int a = 0; a < 3; ++a)
                    EXPECT_NEAR(curves[a]->KeyGetValue(j), v[a], floats ? 1e-4 + std::fabs(v[a]) * 2e-7 : step * 1.01) << j;
            }
        }
        ZuMoxTakeInfo* info = back->GetTakeInfo(floats ? "float" : "integer");
        ASSERT_TRUE(info);
        EXPECT_EQ(info->mLocalTimeSpan.GetStart().Get(), 2 * ZuTimeTicksPerSecond);
    }
}

TEST_F(ZuMoxFileViconTest, IntegerPointsOutOfRangeBecomeGaps)
{
    // One sample in range, two beyond it along different axes and with different signs, and one
    // beyond it that is occluded from the start.
    Track("Far", {{100, 0, 0, 0}, {600, 0, 0, 0}, {0, -700, 0, 0}, {0, 0, 500, 1}});
    for (bool floats : {false, true}) {
        SCOPED_TRACE(floats ? "float" : "integer");
        const std::string path = dir.Path("far.c3d");
        std::string status;
        ASSERT_TRUE(ExportFile(
            manager, scene, kC3dWriter, path,
            [&](ZuStreamOptionsMotion& o) {
                Frames(o, 4);
                o.SetOption(12, floats ? 1 : 0);
                // A single marked node is its own origin otherwise.
                o.SetOption(13, 1);
            },
            &status));
        // The occluded sample beyond the range was a gap already.
        EXPECT_EQ(status, floats ? "" : "2 samples outside the C3D integer range were written as gaps.\n");
        // Read straight from the bytes, without a scene, so the stored gaps are seen before any
        // import option can alter them.
        c3d::MarkerImage image = Read(dir.ReadBytes("far.c3d"));
        ASSERT_EQ(image.rows.size(), 4u);
        // The two middle samples become gaps in the integer file only; floats hold them as they
        // are.
        const double occluded[] = {0, floats ? 0.0 : 1.0, floats ? 0.0 : 1.0, 1};
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(image.rows[size_t(j)][0][3], occluded[j]) << j;
        // An out-of-range sample is stored at zero in the integer file, not at the edge of the
        // range.
        EXPECT_NEAR(image.rows[1][0][0], floats ? 600.0 : 0.0, 1e-3);
    }
}

// Frame numbers in the header are 16 bits wide, so the last one may be 65,535 at most and the
// first may not be negative. The limit is on the last frame, not on the count: 65,536 frames fit
// when they start at frame 0.
TEST_F(ZuMoxFileViconTest, TakesTheHeaderCannotHold)
{
    Track("M", {{1, 2, 3, 0}, {1, 2, 3, 0}});
    struct Case
    {
        const char* what;
        int frames;
        double start;
        bool ok;
    } cases[] = {
        {"last frame 65,535", 2, 65534.0 / 30, true},
        {"65,536 frames from frame 0", 65536, 0.0, true},
        {"65,536 frames from frame 1", 65536, 1.0 / 30, false},
        {"last frame 65,536", 2, 65535.0 / 30, false},
        {"a start before frame 0", 2, -1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The writer is driven by hand, as its error code and text are read after the refusal.
        ZuMoxWriterVicon writer(manager);
        const std::string path = dir.Path("range.c3d");
        // The two good cases come first, so for the refused ones this holds a complete file of the
        // same name. A FileCreate that emptied the file would be caught by the comparison at the
        // end.
        const std::string before = dir.ReadBytes("range.c3d");
        ASSERT_TRUE(writer.FileCreate(path.c_str()));
        auto* options = static_cast<ZuStreamOptionsMotion*>(writer.GetWriteOptions());
        Frames(*options, c.frames, c.start);
        const bool ok = writer.Write(scene, options);
        // The options are released and the file is closed before its bytes are compared, so
        // anything the writer still had to put on disk would be there.
        options->Destroy();
        writer.FileClose();
        EXPECT_EQ(ok, c.ok);
        if (c.ok)
            continue;
        EXPECT_EQ(writer.GetLastErrorCode(), 5);
        EXPECT_STREQ(writer.GetLastErrorText(), "Frame range or marker count does not fit a C3D file.");
        // A refused write leaves the file there before as it was.
        EXPECT_TRUE(dir.ReadBytes("range.c3d") == before);
    }
}

TEST_F(ZuMoxFileViconTest, LabelsOfManyAndLongNames)
{
    // 300 markers of 200-character names: 255 rows of 127 characters.
    const int count = 300;
    // A memory stream with one MiB of room stands in for the disk file.
    c3d::Stream room = c3d::Stream::Room(1 << 20);
    ZuMoxFileVicon file;
    file.OpenStream(room.File());
    // One frame of floats, as the scale of -1 says. The calls that follow keep the order of the
    // file: header, names, frames, end.
    file.WriteHeader(count, ZuTime(), 1, 30.0, -1.0);
    std::vector<ZuString> texts;
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i) {
        const std::string name = "M" + std::to_string(i) + std::string(200, 'x');
        texts.emplace_back(name.c_str());
        char index[8];
        std::snprintf(index, sizeof index, "%04d", i);
        // Labels are cut to 127 characters, so M0 keeps its two characters and 125 of the 200 x.
        // From marker 255 on there is no row left and the reader gives the index.
        expected.push_back(i < 255 ? name.substr(0, 127) : index);
    }
    ZuMotionNames names;
    // The pointers are taken in a second loop, once the vector has stopped growing. Growth moves
    // the strings, and pointers taken earlier would dangle.
    for (ZuString& text : texts)
        names.Add(&text);
    file.WriteMarkerNames(names);
    std::vector<ZugeTVector> samples(count, ZugeTVector(1, 2, 3, 0));
    file.WriteFrame(samples.data(), count, ZuTime(), 1);
    file.WriteEnd();
    EXPECT_FALSE(file.HasWriteError());
    const std::string bytes = room.Written();
    EXPECT_EQ(Read(bytes).labels, expected);

    // The record as stored: rows and width in its dimensions.
    c3d::Stream stream(bytes);
    ZuViconLoaderBase loader;
    // The writer produces DEC numbers, so the loader has to be set to that format before it
    // decodes anything.
    loader.SetFileProcessor(ZuViconProcessorDec);
    ASSERT_TRUE(loader.ReadHeaderBlock(stream.File()));
    // SeekBlock counts from zero, so 1 is the parameter section right after the header. Its first
    // four bytes come ahead of the records and are skipped.
    ASSERT_TRUE(loader.SeekBlock(1));
    ASSERT_EQ(loader.SkipBytes(4), 4);
    int seen = 0;
    // Each record is handed over to the caller, which deletes it; null ends the list.
    while (ZuViconParameter* p = loader.ReadRecord()) {
        if (p->NameIs("LABELS") || p->NameIs("DESCRIPTIONS")) {
            ++seen;
            EXPECT_EQ(p->GetData()->GetDimension(0), 255);
            // Dimension 0 is the number of rows and dimension 1 their width. A label row takes 128
            // bytes, one more than the 127 characters that are read back.
            EXPECT_EQ(p->GetData()->GetDimension(1), p->NameIs("LABELS") ? 128 : 32);
        }
        delete p;
    }
    // Without this count the loop would pass even if neither record had been written.
    EXPECT_EQ(seen, 2);
}

TEST_F(ZuMoxFileViconTest, AFullDiskFailsTheWrite)
{
    for (int k = 0; k < 5; ++k)
        Marked(("M" + std::to_string(k)).c_str());
    ExpectFullDisk(manager, scene, kC3dWriter, dir.Path("full.c3d"), 400, 8192);
}

TEST_F(ZuMoxFileViconTest, DefaultsAndTheImporter)
{
    ZuMoxWriterVicon writer(manager);
    // Option 12 is 1 by default, so an export writes floats unless told otherwise.
    EXPECT_EQ(Entries(writer.GetWriteOptions()), Only({{3, 1}, {11, 0}, {12, 1}, {13, 0}}));
    EXPECT_EQ(std::string(writer.GetDescription().Buffer()), "Vicon C3D File Exporter");

    c3d::File file = c3d::SampleFile(c3d::kDec, true);
    // The sample file starts at frame 1 at 100 a second, or 0.01 seconds, and the time code adds a
    // full second to that.
    file.records.push_back(c3d::Words(c3d::kDec, 1, "TIMECODES", {0, 0, 1, 0}));
    const std::string path = Write("walk.c3d", c3d::Build(file));
    ZuMoxReaderVicon reader(manager);
    EXPECT_EQ(std::string(reader.GetDescription().Buffer()), "Vicon C3D File Importer");
    EXPECT_EQ(std::string(reader.GetNamePrefix().Buffer()), "C3D");
    ASSERT_TRUE(reader.FileOpen(path.c_str()));
    ZuStreamOptions* options = reader.GetReadOptions(true);
    ASSERT_TRUE(options);
    // The reader combines both parts already when it fills the default options, before any import
    // runs.
    EXPECT_EQ(static_cast<ZuStreamOptionsMotion*>(options)->GetStart().Get(),
              ZuTimeSecondsToTicks(0.01) + ZuTimeTicksPerSecond);
    std::vector<int> entries = Entries(options);
    for (int i : {3, 4, 6, 7})
        EXPECT_EQ(entries[size_t(i)], 1) << i;
    // Closes the direct reader before the importer opens the same path.
    reader.FileClose();

    ASSERT_TRUE(ImportFile(manager, scene, kC3dReader, path));
    ZuMoxNode* reference = Find("C3D:optical");
    ASSERT_TRUE(reference);
    ASSERT_EQ(reference->GetChildCount(), 3);
    EXPECT_STREQ(reference->GetChild(0)->GetName(), "Model::M0");
    ZuMoxTakeNode* take = Take("M1");
    ASSERT_TRUE(take);
    // The occluded sample holds the last valid position.
    EXPECT_EQ(Values(take->GetTransformTX()), (std::vector<float>{-0.1f, -1.1f, -1.1f, -3.1f}));
    // Occlusion stays 1 in the third frame even though the position there repeats the one before.
    EXPECT_EQ(Values(take->GetOcclusion()), (std::vector<float>{0, 0, 1, 0}));
    ZuMoxTakeInfo* info = scene->GetTakeInfo("walk");
    ASSERT_TRUE(info);
    // The import ends up with the same start as the options above, so the time code is added once
    // and not again.
    EXPECT_EQ(info->mLocalTimeSpan.GetStart().Get(), ZuTimeSecondsToTicks(0.01) + ZuTimeTicksPerSecond);
}

// The importer reads all three number formats, integer and real, to the
// same keys.
TEST_F(ZuMoxFileViconTest, EachFormatThroughTheImporter)
{
    for (c3d::Format f : c3d::kFormats)
        for (bool floats : {false, true}) {
            SCOPED_TRACE(testing::Message() << c3d::FormatName(f) << (floats ? " float" : " integer"));
            // Each round creates the same node names, so the previous scene has to go before Find
            // and Take look them up.
            manager->DestroyAllObjects();
            scene = manager->CreateSceneContainer();
            const c3d::File file = c3d::SampleFile(f, floats);
            ASSERT_TRUE(ImportFile(manager, scene, kC3dReader, Write("each.c3d", c3d::Build(file))));
            ZuMoxNode* reference = Find("C3D:optical");
            ASSERT_TRUE(reference);
            ASSERT_EQ(reference->GetChildCount(), 3);
            ZuMoxTakeNode* take = Take("M1");
            ASSERT_TRUE(take);
            // x = 10 frame + 1 in file units, -x in the scene; frame 2 is
            // occluded and holds frame 1.
            const double unit = 0.1 * (floats ? 1.0 : double(float(file.header.scale)));
            const std::vector<float> x = Values(take->GetTransformTX());
            ASSERT_EQ(x.size(), 4u);
            // In file units with the sign of the scene: frame 2 would be -21 but is occluded, so
            // it repeats -11 from frame 1.
            const double expected[] = {-1, -11, -11, -31};
            for (size_t k = 0; k < 4; ++k)
                EXPECT_NEAR(x[k], expected[k] * unit, 1e-6) << k;
            EXPECT_EQ(Values(take->GetOcclusion()), (std::vector<float>{0, 0, 1, 0}));
        }
}

// Each damaged file must be refused by the importer as corrupted. The last part shows the limit of
// that rule: a file that declares no frames is still valid.
TEST_F(ZuMoxFileViconTest, BrokenFilesThroughTheImporter)
{
    const c3d::File good = c3d::SampleFile(c3d::kIntel, true);
    const std::string bytes = c3d::Build(good);
    // Byte offset of the first frame: header and parameter section rounded up to whole blocks. A
    // section of 600 bytes would give 512 + 600 = 1112, rounded up to 1536.
    const size_t dataAt = size_t(1 + (512 + c3d::SectionBytes(good).size() + 511) / 512 - 1) * 512;
    // Edits a copy of the good description and builds it anew, so the other cases are not
    // affected. The helper after it patches the finished bytes instead: word 9 of two-byte words
    // begins at byte (9 - 1) * 2 = 16.
    auto with = [&](auto edit) {
        c3d::File file = good;
        edit(file);
        return c3d::Build(file);
    };
    // Header word 9.
    auto dataStart = [&](int block) { return std::string(bytes).replace(16, 2, c3d::Word(c3d::kIntel, block)); };
    // The frame count is last - first + 1. Frames 5 to 3 give -1 and are refused, while last =
    // first - 1 would give 0 and is allowed. The cut files lack bytes for frames the header still
    // declares.
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"key 0x4F", with([](c3d::File& f) { f.header.keyByte = 0x40; })},
        {"parameter block 0xA02", with([](c3d::File& f) { f.header.keyByte = 0x5A; })},
        {"parameter block 1", with([](c3d::File& f) { f.header.parameterBlock = 1; })},
        {"parameter block 0", with([](c3d::File& f) { f.header.parameterBlock = 0, f.header.dataStart = 3; })},
        {"no points", with([](c3d::File& f) { f.header.pointCount = 0; })},
        {"last frame below the first - 1", with([](c3d::File& f) { f.header.firstFrame = 5, f.header.lastFrame = 3; })},
        {"data start 0", dataStart(0)},
        {"data start 1", dataStart(1)},
        {"data start past the file", with([](c3d::File& f) { f.header.dataStart = 9; }).substr(0, 3 * 512)},
        {"no room for the first frame", bytes.substr(0, dataAt + 40)},
        {"a later frame cut", bytes.substr(0, bytes.size() - 20)},
        {"frames beyond the bytes", with([](c3d::File& f) { f.header.lastFrame = 65535; })},
        {"shorter than a block", bytes.substr(0, 300)},
        {"empty", ""},
    };
    // A marked node makes the scene non-empty before the refused imports start.
    Marked("Other");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectCorrupted(manager, scene, kC3dReader, Write("broken.c3d", c.bytes));
    }
    // No frames: the data may start right after the file.
    c3d::File empty = good;
    // With the first frame at 1, a last frame of 0 declares zero frames, which agrees with the
    // empty list on the next line.
    empty.header.lastFrame = 0;
    empty.frames.clear();
    std::string none = c3d::Build(empty);
    c3d::MarkerImage image = Read(none);
    EXPECT_TRUE(image.frames);
    EXPECT_EQ(image.frameCount, 0);
    // Labels come from the parameter section, so all three are there even without a single frame.
    EXPECT_EQ(image.labels.size(), 3u);
}

// A sample of the damaged files of the mutation test through the reader
// base: each reads, or fails with "File is corrupted" and the scene as it was.
TEST_F(ZuMoxFileViconTest, DamagedFilesThroughTheReader)
{
    Marked("Other");
    // The state every refused read has to leave behind. It is taken once, so the scene must match
    // it again at the start of each round.
    const std::string before = SceneState(manager, scene);
    for (auto [format, floats] : {std::pair{c3d::kDec, true}, std::pair{c3d::kIntel, false}}) {
        const c3d::File file = c3d::SampleFile(format, floats);
        const std::vector<std::string> mutants = c3d::Mutants(c3d::Build(file), format);
        int read = 0;
        // Takes every 97th mutant, which spreads the sample over the whole list at a fraction of
        // its running time.
        for (size_t i = 0; i < mutants.size(); i += 97) {
            SCOPED_TRACE(testing::Message() << c3d::FormatName(format) << " mutant " << i);
            ReadResult r = ReadFile(manager, scene, kC3dReader, Write("m.c3d", mutants[i]));
            // A damaged file may still be readable, so success is allowed; on failure the only
            // code accepted is 0, the one for a corrupted file.
            EXPECT_TRUE(r.ok || r.code == 0) << r.code << " " << r.text;
            if (r.ok) {
                ++read;
                // A successful read has added nodes, so the scene is rebuilt with the single
                // marked node to match the saved state again.
                manager->DestroyAllObjects();
                scene = manager->CreateSceneContainer();
                Marked("Other");
            } else {
                EXPECT_EQ(SceneState(manager, scene), before);
            }
        }
        // At least one mutant must read; otherwise a reader that refused everything would pass.
        EXPECT_GT(read, 0);
    }
}

}  // namespace

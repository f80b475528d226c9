// The curve filters after a BRD, VPM and MOV import equal the landed
// filters run by hand on the keys read without them.
#include "MotionIo.h"
#include "curves/ZuFCurveFilterConstantKeyReducer.h"
#include "curves/ZuFCurveFilterUnroll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace markertest;
using bvhtest::FilterSettings;

namespace {

// A turn about Z through the +-180 seam, degrees; X moves, Y stays at 5.
const double kTurn[] = {150, 170, -170, -150, -130};

// Five rows for one marker that turns about Z. The turn is stored as a quaternion, so each angle
// enters as the sine and cosine of its half: 150 degrees gives 75, and -170 gives -85, whose sine
// is negative.
std::string BrdText()
{
    std::string text;
    for (int j = 0; j < 5; ++j) {
        const double half = kTurn[j] * M_PI / 360.0;
        char line[200];
        // Seventeen significant digits carry a double through text without loss. The last column
        // steps by 40000 where the other two texts step by 0.04.
        std::snprintf(line, sizeof line, "%d 0 P %d 5 0 Q 0 0 %.17g %.17g 0 %d\n", j, j, std::sin(half), std::cos(half),
                      j * 40000);
        text += line;
    }
    return text;
}

std::string VpmText()
{
    std::string text = "Segment:\tA\nFrames:\t5\nFrame Time:\t0.04\nX Y Z X Y Z X Y Z\nI I I D D D P P P\n";
    for (int j = 0; j < 5; ++j)
        text += std::to_string(j) + " 5 0 0 0 " + std::to_string(kTurn[j]) + " 100 100 100\n";
    return text;
}

// A row leads with its time and the text holds no name, which is why the test looks for "Marker0"
// here and for "A" in the VPM scene. Row 2 reads 0.080000 2 5 0 0 0 -170.000000 1 1 1.
std::string MovText()
{
    std::string text;
    for (int j = 0; j < 5; ++j)
        text += std::to_string(j * 0.04) + " " + std::to_string(j) + " 5 0 0 0 " + std::to_string(kTurn[j]) + " 1 1 1\n";
    return text;
}

using Keys = std::vector<std::pair<long long, float>>;

// A null curve gives an empty list, so it equals only a curve that is also null or has no keys.
// Times and values are compared exactly.
Keys KeysOf(ZuFCurve* curve)
{
    Keys keys;
    for (int i = 0; curve && i < curve->KeyGetCount(); ++i)
        keys.push_back({(long long)curve->KeyGetTime(i).Get(), curve->KeyGetValue(i)});
    return keys;
}

class MotionTextFiltersTest : public MarkerTest
{
};

TEST_F(MotionTextFiltersTest, FiltersAfterImportEqualTheFiltersByHand)
{
    const struct
    {
        const char* what;
        int kind;
        std::string file;
        std::string text;
        const char* node;
        // Whether the pass by hand also reduces the occlusion curve; where false, that curve is
        // compared as it was read.
        bool occlusion;
    } formats[] = {
        {"BRD", 16, "turn.brd", BrdText(), "Marker0", true},
        {"VPM", 14, "turn.vpm", VpmText(), "A", false},
        {"MOV", 15, "turn.mov", MovText(), "Marker0", false},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.what);
        const std::string path = Write(f.file, f.text);
        ZuMoxSceneContainer* raw = manager->CreateSceneContainer();
        {
            FilterSettings off(0, false);
            ASSERT_TRUE(ImportFile(manager, raw, f.kind, path));
        }
        ZuMoxSceneContainer* filtered = manager->CreateSceneContainer();
        {
            FilterSettings startUp(2, true);
            ASSERT_TRUE(ImportFile(manager, filtered, f.kind, path));
        }
        ZuMoxTakeNode* byHand = raw->GetRootNode()->FindChild(f.node, true)->GetCurrentTakeNode();
        ZuMoxTakeNode* read = filtered->GetRootNode()->FindChild(f.node, true)->GetCurrentTakeNode();
        // The order of the slots matters: translation 0 to 2, rotation 3 to 5, scale 6 to 8,
        // occlusion 9. The filters take a pointer to the first of three neighbours.
        auto curvesOf = [](ZuMoxTakeNode* take) {
            return std::vector<ZuFCurve*>{take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                                          take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ(),
                                          take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ(),
                                          take->GetOcclusion()};
        };
        std::vector<ZuFCurve*> mine = curvesOf(byHand);
        // The seam is crossed before the filters, and unrolled after them.
        EXPECT_LT(mine[5]->KeyGetValue(2), 0.0f);
        // Unrolling comes first, so that the reducer judges the rotation keys by their continuous
        // values.
        ZuFCurveFilterUnroll().Apply(&mine[3], 3);
        ZuFCurveFilterConstantKeyReducer reducer;
        for (int group = 0; group < 9; group += 3)
            reducer.Apply(&mine[size_t(group)], 3);
        if (f.occlusion)
            reducer.Apply(&mine[9], 1);
        const std::vector<ZuFCurve*> theirs = curvesOf(read);
        for (size_t c = 0; c < mine.size(); ++c)
            EXPECT_EQ(KeysOf(theirs[c]), KeysOf(mine[c])) << c;
        // One full turn up, -170 becomes 190, next to the 170 before it. Index 2 still finds that
        // key only while no earlier key is dropped, which holds as Z turns at every row.
        EXPECT_NEAR(theirs[5]->KeyGetValue(2), 190.0f, 1e-3);
        // Y is 5 in all five rows, so a reducer that ran leaves fewer keys. This rules out an
        // equality reached because neither side filtered.
        EXPECT_LT(theirs[1]->KeyGetCount(), 5);
    }
}

}  // namespace

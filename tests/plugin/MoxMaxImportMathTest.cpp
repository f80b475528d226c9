/*
 * Checks the arithmetic of the import as free functions, without a scene: the unit and up-axis
 * conversion, the turn of untargeted cameras and lights, duplicate names, dummy and bone sizes,
 * progress and time. Small tables carry input and expected value through one loop. Where a formula
 * copied into the test could hide a slip, the expected value comes by a second route, such as
 * matrices built from Euler angles or a pairwise comparison of names. The random tests use fixed
 * seeds, so a failing round comes back on the next run.
 */
#include "plugin/MoxMaxImportMath.h"

#include "base/ZuNameMap.h"
#include "base/ZuRotationOrder.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace moxsdk_2005_08_beta1;

namespace {

// The conversion state of an import as the import object keeps it.
struct Conversion
{
    // Identity is the neutral start: MultiplyConversionMatrix multiplies into what conversion
    // already holds.
    Conversion()
    {
        ZugeMatrixIdentity(rotation);
        ZugeMatrixIdentity(scale);
        ZugeMatrixIdentity(conversion);
    }
    // Passes the whole state on, so a second call continues from the first.
    void Multiply(double unitScale, bool zUp)
    {
        MultiplyConversionMatrix(conversion, rotation, scale, rootEulerX, unitScale, zUp);
    }
    // Sixteen entries, four to a row; points are rows, so a translation stands in entries 12 to
    // 14.
    double rotation[16], scale[16], conversion[16];
    // In radians, while Turn below takes degrees.
    double rootEulerX = 0.0;
};

const double kNaN = std::nan("");

// The 1e-12 absorbs the rounding of sine and cosine: the cosine of a quarter turn comes out near
// 6e-17, not 0.
void ExpectMatrixNear(const double* actual, const double* expected)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << "entry " << i;
}

// Angles in degrees. The identity comes first so that all sixteen entries are defined, whichever
// of them the Euler call writes.
std::vector<double> Turn(double x, double y, double z)
{
    std::vector<double> m(16);
    ZugeMatrixIdentity(m.data());
    ZugeEulerXYZToMatrix(m.data(), x, y, z);
    return m;
}

}  // namespace

TEST(MoxMaxImportMathTest, ConversionMatrixByUnitScaleAndUpAxis)
{
    struct Case
    {
        double unitScale;
        bool zUp;
        double rootX;
    } cases[] = {{1.0, false, 0.0}, {1.0, true, M_PI / 2}, {2.54, false, 0.0}, {2.54, true, M_PI / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unitScale) + (c.zUp ? " Z up" : ""));
        Conversion state;
        state.Multiply(c.unitScale, c.zUp);
        // R first, then the unit scale.
        std::vector<double> expected = c.zUp ? Turn(90, 0, 0) : Turn(0, 0, 0);
        // The unit scale goes into the 3x3 block alone, so the comparison also demands a zero
        // translation and a corner of 1.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                expected[4 * row + col] *= c.unitScale;
        ExpectMatrixNear(state.conversion, expected.data());
        // The rotation is kept free of the unit scale: with 2.54 and Z up it is still the plain
        // quarter turn.
        ExpectMatrixNear(state.rotation, (c.zUp ? Turn(90, 0, 0) : Turn(0, 0, 0)).data());
        EXPECT_NEAR(state.rootEulerX, c.rootX, 1e-15);
        // A point on Y goes to Z when the scene is turned up.
        double p[3] = {0, 1, 0}, q[3];
        // With 2.54 and Z up, (0, 1, 0) must arrive at (0, 0, 2.54); a turn the wrong way would
        // give a negative Z.
        ZugeMatrixTransformPoint(q, state.conversion, p);
        EXPECT_NEAR(q[1], c.zUp ? 0.0 : c.unitScale, 1e-12);
        EXPECT_NEAR(q[2], c.zUp ? c.unitScale : 0.0, 1e-12);
    }
}

TEST(MoxMaxImportMathTest, EveryCallMultipliesIntoTheConversion)
{
    Conversion state;
    state.Multiply(2.0, false);
    state.Multiply(2.0, false);
    EXPECT_DOUBLE_EQ(state.conversion[0], 4.0);
}

TEST(MoxMaxImportMathTest, OnlyTheInverseOfTheConversionCancelsIt)
{
    Conversion state;
    state.Multiply(2.54, true);
    double inverse[16];
    ZugeMatrixIdentity(inverse);
    ZugeAffineMatrixInverse(inverse, state.conversion);
    EXPECT_TRUE(CancelsConversion(inverse, state.conversion));
    double identity[16];
    // ZugeMatrixIdentity returns the matrix it fills, so this line also prepares identity for the
    // checks below.
    EXPECT_FALSE(CancelsConversion(ZugeMatrixIdentity(identity), state.conversion));

    Conversion plain;
    plain.Multiply(1.0, false);
    EXPECT_TRUE(CancelsConversion(identity, plain.conversion));
    // The X translation brackets the tolerance: 0.001 is too far off, 0.00001 still counts as
    // cancelling.
    identity[12] = 0.001;
    EXPECT_FALSE(CancelsConversion(identity, plain.conversion));
    identity[12] = 0.00001;
    EXPECT_TRUE(CancelsConversion(identity, plain.conversion));
}

TEST(MoxMaxImportMathTest, UntargetedCamerasAndLightsTurnInFrontOfTheirPostRotation)
{
    struct Case
    {
        bool camera;
        ZugeTVector post;
        int order;
    } cases[] = {
        {false, {0, 0, 0}, 0}, {true, {0, 0, 0}, 0},  {false, {10, 20, 30}, 0}, {true, {10, 20, 30}, 0},
        {false, {10, 20, 30}, 5}, {true, {-40, 15, 70}, 3}, {false, {10, 20, 30}, 99}, {true, {5, 0, 0}, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.camera) + " order " + std::to_string(c.order));
        // Orders outside 0 to 6, here 99 and -3, must act like order 0.
        int order = c.order >= 0 && c.order <= 6 ? c.order : 0;
        ZuRotationOrder source = ZuRotationOrder::FromNodeOrder(ERotationOrder(order));
        ZugeTVector result = CorrectedPostRotation(c.camera, c.post, c.order);
        // The result, in the source order, is the correction then the post-rotation.
        double got[16], post[16], expected[16];
        ZugeMatrixIdentity(got);
        ZugeMatrixIdentity(post);
        ZugeMatrixIdentity(expected);
        const double r[3] = {result[0], result[1], result[2]};
        const double p[3] = {c.post[0], c.post[1], c.post[2]};
        source.EulerToMatrix(got, r);
        source.EulerToMatrix(post, p);
        std::vector<double> correction = c.camera ? Turn(0, 90, 0) : Turn(90, 0, 0);
        ZugeMatrixMultiplyRotation(expected, post, correction.data());
        // Entries 0 to 10 cover the 3x3 block. Matrices are compared because different Euler
        // triples can describe the same turn.
        for (int i = 0; i < 11; ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-9) << "entry " << i;
    }
    // With no post-rotation the correction stands alone: 90 degrees about Y for a camera, 90 about
    // X for a light.
    ZugeTVector camera = CorrectedPostRotation(true, ZugeTVector(0, 0, 0), 0);
    EXPECT_NEAR(camera[0], 0.0, 1e-9);
    EXPECT_NEAR(camera[1], 90.0, 1e-9);
    EXPECT_NEAR(camera[2], 0.0, 1e-9);
    ZugeTVector light = CorrectedPostRotation(false, ZugeTVector(0, 0, 0), 0);
    EXPECT_NEAR(light[0], 90.0, 1e-9);
    EXPECT_NEAR(light[1], 0.0, 1e-9);
}

TEST(MoxMaxImportMathTest, RotationSpaceDiffersBeyondTheTolerance)
{
    // A turn of 1e-7 is ignored, one of 1 in either rotation counts. Order 77 differs from 0 even
    // with zero rotations, so it is not folded to 0 as CorrectedPostRotation does.
    struct Case
    {
        ZugeTVector pre, post;
        int order;
        bool differs;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 0, false}, {{0, 0, 1e-7}, {0, 0, 0}, 0, false}, {{0, 0, 1}, {0, 0, 0}, 0, true},
        {{0, 0, 0}, {0, 1, 0}, 0, true},  {{0, 0, 0}, {0, 0, 0}, 1, true},     {{0, 0, 0}, {0, 0, 0}, 77, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RotationSpaceDiffers(c.pre, c.post, c.order), c.differs)
            << c.pre[2] << " " << c.post[1] << " order " << c.order;
}

namespace {

// Copies the name into a string, so the result does not depend on the map, which is gone when
// Duplicates returns.
void Collect(const char* name, void* context)
{
    static_cast<std::vector<std::string>*>(context)->push_back(name);
}

std::vector<std::string> Duplicates(const std::vector<std::string>& names)
{
    ZuNameMap map;
    map.SetExact(true);
    for (const std::string& name : names)
        map.Add(name.c_str(), nullptr);
    std::vector<std::string> found;
    ForEachDuplicateName(map, Collect, &found);
    return found;
}

// The check as the pairwise comparison over the map order.
std::vector<std::string> PairwiseDuplicates(const std::vector<std::string>& names)
{
    ZuNameMap map;
    map.SetExact(true);
    for (const std::string& name : names)
        map.Add(name.c_str(), nullptr);
    std::vector<std::string> found;
    for (int i = 0; i < map.GetCount(); ++i) {
        const char* a = nullptr;
        map.GetAt(i, &a);
        // One flag an entry, however many equals follow: of three B the first two are reported
        // once each and the last has no later equal, which gives two.
        bool marked = false;
        for (int j = i + 1; j < map.GetCount(); ++j) {
            const char* b = nullptr;
            map.GetAt(j, &b);
            if (std::string(b) != "Mox_Root" && std::string(a) == b)
                marked = true;
        }
        if (marked)
            found.push_back(a);
    }
    return found;
}

}  // namespace

TEST(MoxMaxImportMathTest, DuplicateNamesAreTheEqualNeighboursOfTheSortedMap)
{
    // The encoded host names of A_ncl1_1, A, A.
    EXPECT_EQ(Duplicates({"A_ncl1_1", "A", "A_ncl1_1"}), std::vector<std::string>{"A_ncl1_1"});
    EXPECT_EQ(Duplicates({"B", "B", "B"}), (std::vector<std::string>{"B", "B"}));
    // Mox_Root may repeat unreported, and names that differ in case are different names.
    EXPECT_EQ(Duplicates({"Mox_Root", "Mox_Root", "a", "A"}), std::vector<std::string>{});
    EXPECT_EQ(Duplicates({}), std::vector<std::string>{});
}

TEST(MoxMaxImportMathTest, DuplicateNamesEqualThePairwiseCheck)
{
    std::mt19937 random(41);
    // Eight names and up to eleven picks make repeats frequent; case pairs and a byte above 127
    // try the sort order.
    const char* alphabet[] = {"A", "a", "B", "Mox_Root", "A_ncl1_1", "b", "\xff", ""};
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> names;
        int count = int(random() % 12);
        for (int i = 0; i < count; ++i)
            names.push_back(alphabet[random() % 8]);
        ASSERT_EQ(Duplicates(names), PairwiseDuplicates(names)) << "round " << round;
    }
}

TEST(MoxMaxImportMathTest, DummySizesUnderAncestorScalings)
{
    // The size is divided by the mean of the product and by the unit scale: 1 / 0.125 / 2 = 4.
    // With a NaN mean the unit scale still applies, giving 0.5. The inverse of 1e-310 overflows to
    // infinity, so that row keeps its size too.
    struct Case
    {
        ZugeTVector product;
        double unitScale, size;
    } cases[] = {
        {{1, 1, 1}, 1.0, 1.0},
        // Ancestors scaled 2 and 4: the inverse product 1/8.
        {{0.125, 0.125, 0.125}, 1.0, 8.0},
        {{0.125, 0.125, 0.125}, 2.0, 4.0},
        // A mean of 0 or not finite leaves the size.
        {{-1, 0.5, 0.5}, 1.0, 1.0},
        {{kNaN, 1, 1}, 2.0, 0.5},
        {{1e-310, 1e-310, 1e-310}, 1.0, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(DummyBoxSize(1.0, c.product, c.unitScale), c.size) << c.product[0] << " " << c.unitScale;
    EXPECT_DOUBLE_EQ(InverseScaleFactor(4.0), 0.25);
    EXPECT_DOUBLE_EQ(InverseScaleFactor(0.0), 1.0);
    EXPECT_DOUBLE_EQ(InverseScaleFactor(kNaN), 1.0);
    EXPECT_DOUBLE_EQ(InverseScaleFactor(INFINITY), 1.0);
}

TEST(MoxMaxImportMathTest, BoneLengthFromTheChildrensMean)
{
    // The X of the mean is the length when the mean lies close to +X: (5, 0.01, 0) gives exactly
    // 5. Sideways, backward, zero or not finite, it gives way to the last argument, 3.
    struct Case
    {
        double mean[3];
        double length;
    } cases[] = {
        {{5, 0, 0}, 5.0}, {{5, 0.01, 0}, 5.0},  {{5, 1, 0}, 3.0},   {{-5, 0, 0}, 3.0},
        {{0, 0, 0}, 3.0}, {{kNaN, 0, 0}, 3.0}, {{INFINITY, 0, 0}, 3.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(BoneLengthFromMean(c.mean, 2.0, 3.0), c.length) << c.mean[0] << " " << c.mean[1];
}

TEST(MoxMaxImportMathTest, ProgressAndHostTicksStayInRangeAndExact)
{
    EXPECT_EQ(ProgressPercent(0, 4), 0);
    EXPECT_EQ(ProgressPercent(1, 4), 25);
    // 66.67 is cut, not rounded.
    EXPECT_EQ(ProgressPercent(2, 3), 66);
    EXPECT_EQ(ProgressPercent(9, 4), 100);
    EXPECT_EQ(ProgressPercent(-1, 4), 0);
    EXPECT_EQ(ProgressPercent(3, 0), 0);
    // 100 * INT_MAX does not fit an int, so the product must be formed in a wider type.
    EXPECT_EQ(ProgressPercent(INT_MAX, INT_MAX), 100);

    const int64_t second = ZuTimeTicksPerSecond;
    // A second is 4800 host ticks. 500000 seconds would be 2.4e9 ticks, past INT_MAX, so the
    // result stops at the limit.
    struct Row
    {
        int64_t time;
        int ticks;
    } rows[] = {
        {second, 4800},
        {second * 3 / 2, 7200},
        {second / 100000, 0},
        {-second / 100000, 0},
        {-second * 3 / 2, -7200},
        // Frame 41 at 25 frames a second: 7871.999... through seconds.
        {second * 41 / 25, 7872},
        {second / 3, 1600},
        {second * 500000, INT_MAX},
        {-second * 500000, INT_MIN},
        {ZuTimeInfinite.Get(), INT_MAX},
        {ZuTimeMinusInfinite.Get(), INT_MIN},
    };
    for (const Row& row : rows)
        EXPECT_EQ(HostTicksFromTime(ZuTime(row.time)), row.ticks) << row.time;
    EXPECT_EQ(TimeFromHostTicks(7200).Get(), second * 3 / 2);
    // 9622116.25 scene ticks a host tick: truncated toward zero.
    EXPECT_EQ(TimeFromHostTicks(1).Get(), 9622116);
    EXPECT_EQ(TimeFromHostTicks(-1).Get(), -9622116);
    // The quarter tick is added in whole numbers: INT_MIN / -4 is exactly 536870912, and
    // subtracting it adds a quarter of INT_MIN.
    EXPECT_EQ(TimeFromHostTicks(INT_MIN).Get(), int64_t(INT_MIN) * 9622116 - int64_t(INT_MIN) / -4);

    // Every frame time of the common rates lands on its exact tick.
    std::mt19937 random(45);
    // 4800 is divisible by these rates (200, 192, 160, 96 and 80 ticks a frame), so the expected
    // tick is whole.
    for (int rate : {24, 25, 30, 50, 60})
        for (int i = 0; i < 2000; ++i) {
            int64_t frame = int64_t(random() % 200000) - 100000;
            ASSERT_EQ(HostTicksFromTime(ZuTime(frame * second / rate)), frame * 4800 / rate) << frame << " at " << rate;
        }
}

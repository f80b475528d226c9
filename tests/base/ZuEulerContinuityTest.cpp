/*
 * Checks how angles in degrees are moved by whole turns towards a reference, and how a triple of
 * Euler angles is chosen to lie closest to a reference triple while keeping its rotation. The
 * single-angle functions come first and are held to the library's results down to the last bit.
 * The triple tests build on them: a rotation has two equivalent triples, and the returned flag
 * tells whether the second was taken. Random inputs start from fixed seeds, so a failing trial
 * comes up again on the next run.
 */
#include "base/ZuEulerContinuity.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "GeometryFixture.h"
#include "base/ZuRotationOrder.h"

namespace {

using namespace geometry_fixture;

TEST(ZuEulerContinuityTest, AngleNearest)
{
    // A gap of exactly half a turn leaves the angle alone, so 0 stays 0 near both 180 and -180.
    // For 45 near 1000 the gap of 955 is about 2.65 turns, which rounds to 3 and gives 45 + 1080 =
    // 1125.
    struct Case
    {
        double angle, reference, expected;
    } cases[] = {
        {350, 0, -10}, {10, 360, 370}, {0, 180, 0}, {0, -180, 0}, {720, 0, 0}, {-190, 0, 170}, {45, 1000, 1125},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZuAngleNearest(c.angle, c.reference), c.expected) << c.angle << " near " << c.reference;
    }
    EXPECT_EQ(ZuAngleMod360(-30), 330);
    EXPECT_EQ(ZuAngleMod360(720), 0);
    EXPECT_EQ(ZuAngleMod360(365), 5);
}

// The fold of any angle into a turn keeps the bits of the two remainders by
// the library, across every size, whole turns (with their signs of zero) and
// the values next to them.
TEST(ZuEulerContinuityTest, Mod360KeepsTheLibraryRemaindersBits)
{
    std::mt19937 random(23);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    auto expectSame = [](double angle) {
        // The inner remainder keeps the sign of the angle, so a turn is added before the second
        // one: -30 becomes 330 and stays, while 365 becomes 5, then 365, then 5 again.
        const double expected = std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
        // Bits are compared because == would take -0.0 for 0.0 and would fail a NaN, which the
        // infinite inputs produce, against itself.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(ZuAngleMod360(angle)), std::bit_cast<std::uint64_t>(expected))
            << angle;
    };
    for (int trial = 0; trial < 200000; ++trial) {
        const double scale = std::pow(10.0, double(trial % 15));
        const double angle = unit(random) * scale;
        expectSame(angle);
        const double turns = std::round(angle / 360.0) * 360.0;
        expectSame(turns);
        expectSame(std::nextafter(turns, 0.0));
        expectSame(std::nextafter(turns, 1e300));
    }
    for (double angle : {-0.0, 0.0, 360.0, -360.0, 720.0, -720.0, 1e12, -1e12, 1e300, double(INFINITY), -double(INFINITY), double(NAN)})
        expectSame(angle);
}

// The nearest angle keeps the bits of the turns counted with the library's
// modf, for every size of difference, half turns and their neighbours, and
// signed zeros.
TEST(ZuEulerContinuityTest, AngleNearestKeepsTheModfBits)
{
    std::mt19937 random(29);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    auto expectSame = [](double angle, double reference) {
        double turns = 0.0;
        // modf cuts towards zero and the fraction keeps the sign of the gap, so the two branches
        // below round to the nearest turn, leaving exact halves alone. For 350 near 0 the gap is
        // -0.97 turns: turns starts at zero, drops to -1, and the angle becomes -10.
        const double fraction = std::modf((reference - angle) * 0.002777777777777778, &turns);
        if (fraction > 0.5)
            turns += 1.0;
        else if (fraction < -0.5)
            turns -= 1.0;
        const double expected = angle + 360.0 * turns;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(ZuAngleNearest(angle, reference)),
                  std::bit_cast<std::uint64_t>(expected))
            << angle << " near " << reference;
    };
    for (int trial = 0; trial < 200000; ++trial) {
        const double scale = std::pow(10.0, double(trial % 18));
        const double reference = unit(random) * 400.0;
        expectSame(reference + unit(random) * scale, reference);
        // An odd number of half turns puts the gap on the tie, or within rounding of it, where the
        // choice of turn is most delicate.
        const double half = reference + 180.0 * double(1 + 2 * int(unit(random) * 5.0));
        expectSame(half, reference);
        expectSame(std::nextafter(half, 0.0), reference);
    }
    for (double angle : {0.0, -0.0, 180.0, -180.0, 1e300, -1e300})
        for (double reference : {0.0, -0.0, 180.0})
            expectSame(angle, reference);
}

TEST(ZuEulerContinuityTest, ClosestPicksTheNearerSolution)
{
    const int xyz[3] = {0, 1, 2};
    const double zero[3] = {0, 0, 0};
    double out[3];
    // The second solution adds 180 to the outer angles and takes 180 minus the middle one: (360,
    // 10, 360), which comes to (0, 10, 0) near zero and beats the direct triple.
    const double flipped[3] = {180, 170, 180};
    EXPECT_TRUE(ZuEulerClosest(out, flipped, zero, xyz));
    ExpectNear(out, std::initializer_list<double>{0, 10, 0}.begin(), 3, 1e-12);

    // Input and output may be the same array. The result is false although 190 became -170,
    // because the flag reports only a switch to the second solution, not a change of values.
    double inPlace[3] = {190, 10, 0};
    EXPECT_FALSE(ZuEulerClosest(inPlace, inPlace, zero, xyz));
    ExpectNear(inPlace, std::initializer_list<double>{-170, 10, 0}.begin(), 3, 1e-12);
}

TEST(ZuEulerContinuityTest, GimbalSpreadsTheDifference)
{
    const int xyz[3] = {0, 1, 2};
    const double reference[3] = {10, 90, 30};
    double out[3];
    // With the middle angle at 90 the rotation depends only on the difference of the outer two, so
    // both may shift by the same amount. Their gaps to the reference are 10 and 30, and each takes
    // the average, 20.
    const double at90[3] = {0, 90, 0};
    ZuEulerClosest(out, at90, reference, xyz);
    ExpectNear(out, std::initializer_list<double>{20, 90, 20}.begin(), 3, 1e-12);

    const double reference270[3] = {10, -90, 30};
    // At -90 it is the sum that must hold, so the outer angles shift in opposite directions: (10 -
    // 30) / 2 = -10 for the first and 10 for the last.
    const double at270[3] = {0, -90, 0};
    ZuEulerClosest(out, at270, reference270, xyz);
    ExpectNear(out, std::initializer_list<double>{-10, -90, 10}.begin(), 3, 1e-12);
}

// Whatever the order, the closest triple is the same rotation.
TEST(ZuEulerContinuityTest, ClosestKeepsTheRotationInEveryOrder)
{
    RandomAngles random(17);
    for (int index = 0; index < 12; ++index) {
        ZuRotationOrder order(index);
        int axes[3];
        order.GetAxes(axes);
        for (int n = 0; n < 40; ++n) {
            double in[3] = {random.Uniform(-400, 400), random.Uniform(-400, 400), random.Uniform(-400, 400)};
            // Random angles would hardly ever hit the positions where the outer axes line up, so
            // every fourth case forces one: 180 or 0 for odd indexes, 90 or 270 for even ones.
            if (n % 4 == 0) {
                in[axes[1]] = (index & 1) ? 180.0 * (n % 8 == 0) : (n % 8 == 0 ? 90.0 : 270.0);
            }
            double reference[3] = {random.Uniform(-200, 200), random.Uniform(-200, 200), random.Uniform(-200, 200)};
            double out[3], m[16], closest[16];
            Identity(m);
            Identity(closest);
            order.ClosestEuler(out, in, reference);
            order.EulerToMatrix(m, in);
            order.EulerToMatrix(closest, out);
            SCOPED_TRACE(std::to_string(index) + " case " + std::to_string(n));
            ExpectRotationNear(closest, m, 1e-9);
            for (int c = 0; c < 3; ++c) {
                EXPECT_LE(std::fabs(out[c] - reference[c]), 270.0);
            }
        }
    }
}

TEST(ZuEulerContinuityTest, SphericIsCopied)
{
    const double in[3] = {400, 5, 6};
    const double reference[3] = {0, 0, 0};
    double out[3];
    // Index 12 lies past the twelve orders looped over above. Its triple comes back untouched, so
    // 400 is not even brought down to 40.
    EXPECT_FALSE(ZuRotationOrder(12).ClosestEuler(out, in, reference));
    ExpectNear(out, in, 3, 0);
}

TEST(ZuEulerContinuityTest, RMatrixMultiplyIsTheRotationFromAToB)
{
    double a[16], b[16], dst[16], expected[16], aT[16];
    Elementary(a, 0, 30);
    double turn[16];
    Elementary(turn, 1, 50);
    Product(b, a, turn);
    // B * transpose(A): A undone, then B.
    Identity(aT);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            aT[4 * r + c] = a[4 * c + r];
        }
    }
    Product(expected, b, aT);
    ZugeRMatrixMultiply(dst, a, b);
    ExpectRotationNear(dst, expected, 1e-15);
    // The destination is also the first source here, so the product must not depend on elements of
    // A that it has already overwritten.
    ZugeRMatrixMultiply(a, a, b);
    ExpectRotationNear(a, expected, 1e-15);
}

TEST(ZuEulerContinuityTest, ArrayHelpers)
{
    const double a[3] = {3, 4, 12}, b[3] = {1, 1, 1};
    double d[3];
    ZuDoublesSubtract(d, a, b, 3);
    EXPECT_EQ(d[2], 11);
    EXPECT_EQ(ZuDoublesSquaredSum(a, 3), 169);
    // The tolerance is inclusive: 1.5 lies exactly 0.5 from 1.0 and still counts as near.
    EXPECT_TRUE(ZuDoublesNear(1.0, 1.5, 0.5));
    EXPECT_FALSE(ZuDoublesNear(1.0, 1.6, 0.5));
    ZuDoublesCopy(d, a, 3);
    EXPECT_EQ(d[1], 4);
}

// Both solutions written out with the public nearest-angle step: the closest
// triple keeps their bits and the choice between them, for inputs near the
// reference (where the second solution is never needed), at the edge of
// that band, far from it, whole turns away and of every size.
TEST(ZuEulerContinuityTest, ClosestMatchesBothSolutionsWrittenOut)
{
    std::mt19937 random(31);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    // With offsets up to 5.7 on each axis the squared distance stays below 3 * 5.7 * 5.7 = 97.47,
    // inside the limit of 100 counted below; offsets up to 10 can fall on either side of it.
    const double scales[] = {0.5, 5.7, 10.0, 180.0, 2e6};
    int near = 0;
    for (int trial = 0; trial < 60000; ++trial) {
        double ref[3], in[3];
        const double scale = scales[trial % 5];
        for (int a = 0; a < 3; ++a) {
            ref[a] = unit(random) * (trial % 7 == 0 ? 1e7 : 400.0);
            in[a] = ref[a] + unit(random) * scale + 360.0 * double(int(unit(random) * 3.0));
        }
        {
            const int axes[3] = {0, 1, 2};
            const double g = ZuAngleNearest(in[0], ref[0]), h = ZuAngleNearest(in[1], ref[1]),
                         l = ZuAngleNearest(in[2], ref[2]);
            const double m = ZuAngleNearest(in[0] + 180.0, ref[0]), o = ZuAngleNearest(180.0 - in[1], ref[1]),
                         t = ZuAngleNearest(in[2] + 180.0, ref[2]);
            auto sq = [](double x) { return x * x; };
            // The squares are added from the last axis to the first. Floating-point sums depend on
            // their order, so another order could tip a near tie and change the expected choice.
            const double direct = sq(ref[2] - l) + sq(ref[1] - h) + sq(ref[0] - g);
            const double second = sq(ref[2] - t) + sq(ref[1] - o) + sq(ref[0] - m);
            // An exact tie goes to the second solution.
            const bool flipped = second <= direct;
            const double expected[3] = {flipped ? m : g, flipped ? o : h, flipped ? t : l};
            const double middle = ZuAngleMod360(expected[1]);
            // Close to 90 or 270 the outer angles are spread over the reference, so neither triple
            // written out here need be the answer.
            if (std::fabs(middle - 90.0) <= 1e-6 || std::fabs(middle - 270.0) <= 1e-6)
                continue;
            near += direct <= 100.0;
            double out[3];
            ASSERT_EQ(ZuEulerClosest(out, in, ref, axes), flipped) << trial;
            for (int a = 0; a < 3; ++a)
                ASSERT_EQ(std::bit_cast<std::uint64_t>(out[a]), std::bit_cast<std::uint64_t>(expected[a]))
                    << trial << " " << a;
        }
    }
    // Two of the five scales keep every trial inside the limit, about 24000 of 60000, so this
    // guards against the near case going largely untested.
    EXPECT_GT(near, 20000);
}

}  // namespace

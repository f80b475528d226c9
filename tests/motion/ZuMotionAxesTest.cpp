#include "base/ZugeAffineMatrix.h"
#include "base/ZugeQuaternion.h"
#include "motion/ZuMotionAxes.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace moxsdk_2005_08_beta1;

namespace {

bool SameBits(const double* a, const double* b, int n)
{
    return std::memcmp(a, b, sizeof(double) * std::size_t(n)) == 0;
}

// Frame after frame the memo gives, to the bit, what the matrix gives made
// afresh: kept while only the translation moves, made again when an axis
// changes, also back to axes it held before.
TEST(ZuMotionAxesTest, TheMemoFollowsEveryChangeOfTheAxes)
{
    const ZugeAffineMatrix turned(ZugeTVector(5, 0, 0, 1), ZugeTVector(10, 20, 30, 1), ZugeTVector(1, 2, 3, 1));
    const ZugeAffineMatrix moved(ZugeTVector(-7, 4, 1, 1), ZugeTVector(10, 20, 30, 1), ZugeTVector(1, 2, 3, 1));
    const ZugeAffineMatrix other(ZugeTVector(5, 0, 0, 1), ZugeTVector(10, 20, 31, 1), ZugeTVector(1, 2, 3, 1));
    const ZugeAffineMatrix flat(ZugeTVector(5, 0, 0, 1), ZugeTVector(0, 0, 0, 1), ZugeTVector(1, 1, 1, 1));
    // Equal to flat as numbers, not as bits: its angles carry the sign.
    ZugeAffineMatrix signedZero = flat;
    static_cast<double*>(signedZero)[1] = -0.0;
    const ZugeAffineMatrix* const frames[] = {&turned, &moved, &other, &turned, &flat, &signedZero, &other};
    ZuMotionAxesMemo memo;
    for (const ZugeAffineMatrix* m : frames) {
        const ZugeTVector rotation = ZuMotionRotation(*m);
        const ZugeTVector scaling = m->GetScaling();
        ZugeVector4 turn;
        ZugeEulerXYZToQuaternion(turn, rotation);
        EXPECT_TRUE(SameBits(memo.Turn(*m), turn, 4));
        EXPECT_TRUE(SameBits(memo.Rotation(*m), rotation, 4));
        EXPECT_TRUE(SameBits(memo.Scaling(*m), scaling, 4));
    }
}

}  // namespace

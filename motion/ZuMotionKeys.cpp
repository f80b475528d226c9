/*
 * Sets single motion keys, sizes key buffers and runs the filters on a keyed triple.
 */
#include "motion/ZuMotionKeys.h"

#include "curves/ZuFCurve.h"
#include "motion/ZuMotionImport.h"

#include <algorithm>

namespace moxsdk_2005_08_beta1 {

bool ZuMotionKeySet(ZuFCurve* curve, int index, ZuTime time, double value)
{
    return curve && curve->KeySetAutoCubic(index, time, float(value));
}

int ZuMotionKeyCapacity(std::int64_t count, std::int64_t bytesLeft, std::int64_t lineBytes)
{
    // The extra one leaves room for a last line cut short: 1000 bytes at 30 a line give 33 + 1 =
    // 34 keys, even if the header claims 500.
    const std::int64_t fits = std::max<std::int64_t>(bytesLeft, 0) / std::max<std::int64_t>(lineBytes, 1) + 1;
    return int(std::max<std::int64_t>(std::min({count, fits, std::int64_t(ZuFCurve::kMaxKeyCount)}), 0));
}

int ZuMotionGrowCapacity(int capacity, int index, std::int64_t count)
{
    // Doubled in 64 bits so that it cannot overflow. The caps below may leave the result at or
    // under index, which the caller must check.
    std::int64_t grown = std::max<std::int64_t>(std::int64_t(capacity) * 2, 16);
    grown = std::max<std::int64_t>(grown, std::int64_t(index) + 1);
    return int(std::min({grown, count, std::int64_t(ZuFCurve::kMaxKeyCount)}));
}

void ZuMotionFilterTriple(ZuFCurve** triple, bool rotation)
{
    if (rotation)
        ZuMotionFilterRotation(triple);
    ZuMotionReduceConstantKeys(triple, 3);
}

}  // namespace moxsdk_2005_08_beta1

#include "motion/ZuMotionFrameTime.h"

namespace moxsdk_2005_08_beta1 {

bool ZuMotionFrameTime(ZuTime start, ZuTime period, std::int64_t index, ZuTime& time)
{
    std::int64_t offset = 0;
    std::int64_t ticks = 0;
    if (__builtin_mul_overflow(period.Get(), index, &offset) ||
        __builtin_add_overflow(start.Get(), offset, &ticks))
        return false;
    if (ticks >= ZuTimeInfinite.Get() || ticks <= ZuTimeMinusInfinite.Get())
        return false;
    time = ZuTime(ticks);
    return true;
}

float ZuMotionPercent(std::int64_t i, std::int64_t n)
{
    if (n <= 0 || i <= 0)
        return 0.0f;
    // i < n in every caller; the quotient keeps 100 x i inside 64 bits.
    return float(i / n * 100 + (i % n) * 100 / n);
}

}  // namespace moxsdk_2005_08_beta1

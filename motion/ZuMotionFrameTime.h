#pragma once

#include "base/ZuTime.h"

#include <cstdint>

namespace moxsdk_2005_08_beta1 {

// The key time of frame index of a motion: start + index x period. False
// when that leaves the time line (the infinities are off it); time is then
// untouched.
bool ZuMotionFrameTime(ZuTime start, ZuTime period, std::int64_t index, ZuTime& time);

// The progress of frame i of n in whole percent, (100 x i) / n without overflow.
float ZuMotionPercent(std::int64_t i, std::int64_t n);

}  // namespace moxsdk_2005_08_beta1

#pragma once

#include "base/ZuTime.h"

#include <cstdint>

class ZuFCurve;

namespace moxsdk_2005_08_beta1 {

// A motion key at the index: cubic, automatic tangents, both weights 1/3.
bool ZuMotionKeySet(ZuFCurve* curve, int index, ZuTime time, double value);

// The keys a count read from a header may reserve at first: what the rest
// of the file can hold at the least bytes a line takes, at most the count.
int ZuMotionKeyCapacity(std::int64_t count, std::int64_t bytesLeft, std::int64_t lineBytes);
// The room to grow to for a key at the index: doubled, at most the count.
int ZuMotionGrowCapacity(int capacity, int index, std::int64_t count);

// The process-wide filters on a keyed triple: the rotation filter for a
// rotation, then the constant key reducer, as the settings ask.
void ZuMotionFilterTriple(ZuFCurve** triple, bool rotation);

}  // namespace moxsdk_2005_08_beta1

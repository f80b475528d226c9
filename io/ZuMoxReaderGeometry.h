#pragma once
// Steps the MOX reader's geometry readers share: arrays filled from the
// values of the current field, and index arrays checked against the array
// they address.
#include "base/ZuArrayTemplate.h"
#include "geometry/ZuMoxArrayGrowth.h"
#include "io/ZuMox.h"

namespace moxsdk_2005_08_beta1 {

// Count ints of the current field replace the array; false, and the array
// empty, when memory refused.
bool ZuReadIntValues(ZuMox& file, ZuArrayTemplate<int>& out, int count);

// Count items of width doubles each replace the array; false, and the
// array empty, when memory refused. Components past the width stay zero.
template <class T>
bool ZuReadDoubleTuples(ZuMox& file, ZuArrayTemplate<T>& out, int count, int width)
{
    out.ResetCount();
    if (count <= 0)
        return true;
    if (!ZuResizeGrowth(out, count))
        return false;
    T* items = out.GetArray();
    for (int i = 0; i < count; ++i)
        file.ReadValueDoubles(items[i], width);
    return true;
}

// Entries outside [0, directCount) become 0; with no direct entries at all
// the index array is emptied.
void ZuClampIndexes(ZuArrayTemplate<int>& indexes, int directCount);
// Every entry lies in [0, directCount).
bool ZuIndexesFit(const ZuArrayTemplate<int>& indexes, int directCount);

}  // namespace moxsdk_2005_08_beta1

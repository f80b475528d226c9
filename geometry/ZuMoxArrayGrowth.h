#pragma once

#include "base/ZuArrayCore.h"

namespace moxsdk_2005_08_beta1 {

// Growth for the arrays a surface builds item by item. The core grows by
// one block per overflow, so n additions of one item copy n * n / step
// items; these at least double the capacity instead, in whole blocks.

// The growth past the capacity, out of line.
bool ZuReserveGrowthSlow(ZuArrayCore& array, int count);

// Room for at least count items. False when memory or the array limit
// refuses; the items stay as they were either way.
inline bool ZuReserveGrowth(ZuArrayCore& array, int count)
{
    return count <= array.GetCapacity() || ZuReserveGrowthSlow(array, count);
}

// Count items, new ones zero, growing as ZuReserveGrowth does; a shorter
// count cuts without freeing. False, and the array as it was, when the
// growth is refused.
bool ZuResizeGrowth(ZuArrayCore& array, int count);

} // namespace moxsdk_2005_08_beta1

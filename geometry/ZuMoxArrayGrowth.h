#pragma once

#include "base/ZuArrayCore.h"

namespace moxsdk_2005_08_beta1 {

// Growth for the arrays a surface builds item by item. The core grows by
// one block per overflow, so n additions of one item copy n * n / step
// items; these at least double the capacity instead, in whole blocks.

// Room for at least count items. False when memory or the array limit
// refuses; the items stay as they were either way.
bool ZuReserveGrowth(ZuArrayCore& array, int count);
// Count items, new ones zero, growing as ZuReserveGrowth does; a shorter
// count cuts without freeing. False, and the array as it was, when the
// growth is refused.
bool ZuResizeGrowth(ZuArrayCore& array, int count);

} // namespace moxsdk_2005_08_beta1

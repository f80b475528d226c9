/*
 * Grows arrays by doubling, so that adding items one at a time does not copy the whole array at
 * every block.
 */
#include "geometry/ZuMoxArrayGrowth.h"

#include <climits>

namespace moxsdk_2005_08_beta1 {

bool ZuReserveGrowthSlow(ZuArrayCore& array, int count)
{
    if (count <= array.GetCapacity())
        return true;
    int capacity = array.GetCapacity();
    // Doubling above INT_MAX / 2 would overflow, hence the cap. From capacity 100, count 101 asks
    // for 200 and count 500 asks for 500.
    int wanted = capacity > INT_MAX / 2 ? INT_MAX : capacity * 2;
    if (wanted < count)
        wanted = count;
    // Near the limit the doubling may not fit where the count itself does.
    return array.SetCapacity(wanted) >= count || array.SetCapacity(count) >= count;
}

bool ZuResizeGrowth(ZuArrayCore& array, int count)
{
    if (count < 0)
        return false;
    if (count <= array.GetCount()) {
        array.Resize(count);
        return true;
    }
    if (!ZuReserveGrowth(array, count))
        return false;
    array.Resize(count);
    return array.GetCount() == count;
}

} // namespace moxsdk_2005_08_beta1

/*
 * Deletes the take records an array points to and empties it, leaving their thumbnails alone.
 */
#include "scene/ZuMoxTakeInfo.h"

namespace moxsdk_2005_08_beta1 {

void DeleteTakeInfoArray(ZuArrayTemplate<ZuMoxTakeInfo*>& array)
{
    for (int i = array.GetCount() - 1; i >= 0; --i) {
        delete array[i];
        array[i] = nullptr;
    }
    array.Clear();
}

} // namespace moxsdk_2005_08_beta1

#pragma once

#include "io/ZuStreamOptionsMotion.h"

namespace moxsdk_2005_08_beta1 {

// The options when they are the motion formats' own, else null.
inline ZuStreamOptionsMotion* ZuAsMotionOptions(ZuStreamOptions* options)
{
    return options && options->IsA(ZuStreamOptionsMotion::ClassId()) ? static_cast<ZuStreamOptionsMotion*>(options)
                                                                      : nullptr;
}

}  // namespace moxsdk_2005_08_beta1

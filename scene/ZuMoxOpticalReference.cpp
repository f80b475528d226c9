/*
 * Returns the fixed type name and type name list of a reference for optical markers.
 */
#include "scene/ZuMoxOpticalReference.h"

namespace moxsdk_2005_08_beta1 {

ZuString ZuMoxOpticalReference::GetTypeName() const
{
    return ZuString("Optical");
}

ZuStringList ZuMoxOpticalReference::GetTypeNames() const
{
    return MakeTypeNames({"Marker"});
}

} // namespace moxsdk_2005_08_beta1

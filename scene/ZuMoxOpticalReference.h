#pragma once

#include "scene/ZuMoxNodeAttribute.h"

namespace moxsdk_2005_08_beta1 {

// A reference for optical markers: a kind and its names, nothing more.
class ZuMoxOpticalReference : public ZuMoxNodeAttribute
{
public:
    explicit ZuMoxOpticalReference(ZuMoxSdkManager* manager) : ZuMoxNodeAttribute(manager) {}

    int GetAttributeType() const override { return eOpticalReference; }
    // "Optical".
    ZuString GetTypeName() const override;
    // "Marker".
    ZuStringList GetTypeNames() const override;
};

} // namespace moxsdk_2005_08_beta1

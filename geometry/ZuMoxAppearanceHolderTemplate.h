#pragma once

#include "scene/ZuMoxOwnerHolderTemplate.h"

namespace moxsdk_2005_08_beta1 {

// The holder of a material, texture or clip.
template <class Owner>
class ZuMoxAppearanceHolderTemplate : public ZuMoxOwnerHolderTemplate<Owner>
{
public:
    using ZuMoxOwnerHolderTemplate<Owner>::ZuMoxOwnerHolderTemplate;

protected:
    ~ZuMoxAppearanceHolderTemplate() override = default;
};

} // namespace moxsdk_2005_08_beta1

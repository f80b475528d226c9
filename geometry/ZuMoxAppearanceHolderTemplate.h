#pragma once

#include "scene/ZuMoxPropertyHandler.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxCustomProperty;
class ZuMoxTakeNodeContainer;

// The holder of a material, texture or clip: it serves its owner's takes
// and forgets the owner before the owner goes, so that connections dropped
// while it is destroyed concern no live object.
template <class Owner>
class ZuMoxAppearanceHolderTemplate : public ZuMoxPropertyHandler
{
public:
    explicit ZuMoxAppearanceHolderTemplate(Owner* owner) : m_owner(owner) {}

    void OnCustomPropertyChanged(ZuMoxCustomProperty* handle) override
    {
        if (m_owner)
            m_owner->UpdatePropertyCurveDefaults(handle);
    }
    ZuMoxTakeNodeContainer* GetTakeNodeContainer() override { return m_owner; }
    Owner* GetOwner() const { return m_owner; }

    // For the owner's destructor: the owner hears of nothing that
    // happens while the holder goes.
    void DestroyForOwner()
    {
        m_owner = nullptr;
        Destroy();
    }

protected:
    ~ZuMoxAppearanceHolderTemplate() override = default;

    Owner* m_owner;
};

} // namespace moxsdk_2005_08_beta1

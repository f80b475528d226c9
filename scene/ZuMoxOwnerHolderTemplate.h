#pragma once

#include "scene/ZuMoxPropertyHandler.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxCustomProperty;
class ZuMoxTakeNodeContainer;

// The holder of an object that has nothing but its takes to serve: it
// forwards the handles' writes to its owner and forgets the owner before
// the owner goes, so that connections dropped while it is destroyed
// concern no live object.
template <class Owner>
class ZuMoxOwnerHolderTemplate : public ZuMoxPropertyHandler
{
public:
    explicit ZuMoxOwnerHolderTemplate(Owner* owner) : m_owner(owner) {}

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
    ~ZuMoxOwnerHolderTemplate() override = default;

    Owner* m_owner;
};

} // namespace moxsdk_2005_08_beta1

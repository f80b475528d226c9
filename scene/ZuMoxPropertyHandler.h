#pragma once

#include "objects/ZuObject.h"

class ZuDataType;
class ZuProperty;

namespace moxsdk_2005_08_beta1 {

class ZuMoxCustomProperty;
class ZuMoxTakeNodeContainer;

// The property holder of an animatable scene object: the object's
// properties are the holder's, and the holder ties them to its container,
// whose takes give the animatable ones their curve nodes.
//
// A concrete holder declares its member properties in its constructor,
// one line each and in the order of its table:
//     m_size.Declare("Size", this, nullptr, nullptr);
// The member property stores the value. Enumerations need a fixed
// underlying type (enum E : int): curves and files may hand them any int.
// Holder classes take their identity with ZU_CLASS under this class.
class ZuMoxPropertyHandler : public ZuObject
{
public:
    ZU_CLASS(ZuMoxPropertyHandler, ZuObject)

    // A handle wrote a value into one of the holder's properties: the
    // container writes it into the property's curves.
    virtual void OnCustomPropertyChanged(ZuMoxCustomProperty* handle) = 0;
    virtual ZuMoxTakeNodeContainer* GetTakeNodeContainer() = 0;
    // A dynamic property of the holder, animatable (definition flag 0x2)
    // when asked; null when the object model refuses it.
    virtual ZuProperty* CreateProperty(const char* name, int type, ZuDataType* dataType, bool animatable,
                                       bool userDefined = false, ZuProperty* target = nullptr);

    // A property leaving the list first has the container make the handles
    // it defers: they stand for the list as it was.
    bool NotifyState(const ZuNotifyChain* chain, int code, ZuPlug* plug, const void* a, const void* b,
                     const void* c) override;
    bool DetachProperty(ZuPlug* plug) override;
    bool PropertyNotify(int code, ZuProperty* property, int flag, int reserved) override;

protected:
    ~ZuMoxPropertyHandler() override = default;

private:
    void MakeDeferredHandles();
};

// Makes the holder's property that a free-standing handle describes: of the
// data type named by the handle's type, with its flags, its label (or
// name) and its limits, and binds the handle to it. False for a null or
// bound handle, a type without data type, or a property the holder refused.
bool CreatePropertyFromCustomProperty(ZuMoxPropertyHandler* holder, ZuMoxCustomProperty* handle);

} // namespace moxsdk_2005_08_beta1

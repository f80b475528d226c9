/*
 * Creates dynamic properties for a holder and keeps its container's deferred handles in step with
 * the property list. A plug being destroyed, a plug being detached and a property being removed
 * all lead to the same step: the container makes the handles it has deferred, and only then does
 * the ZuObject base handle the event. The free function at the end works from the other side,
 * turning a free-standing handle into a property through CreateProperty and binding the two.
 */
#include "scene/ZuMoxPropertyHandler.h"

#include "objects/ZuDataType.h"
#include "objects/ZuProperty.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxTakeNodeContainer.h"

#include <initializer_list>

namespace moxsdk_2005_08_beta1 {

ZuProperty* ZuMoxPropertyHandler::CreateProperty(const char* name, int type, ZuDataType* dataType, bool animatable,
                                                 bool userDefined, ZuProperty* target)
{
    ZuProperty* property = CreateDynamicProperty(name, type, dataType, false, userDefined, target, false);
    if (property && animatable)
        property->SetDefinitionFlag(ZuPropertyFlags::Animatable, true);
    return property;
}

void ZuMoxPropertyHandler::MakeDeferredHandles()
{
    // A holder without a container, or one whose container defers nothing, passes through
    // unchanged, so the three callers need no test of their own.
    if (ZuMoxTakeNodeContainer* container = GetTakeNodeContainer(); container && container->AreCustomPropertiesDeferred())
        container->MakeDeferredCustomProperties();
}

bool ZuMoxPropertyHandler::NotifyState(const ZuNotifyChain* chain, int code, ZuPlug* plug, const void* a,
                                       const void* b, const void* c)
{
    // A notice about the holder itself or about a plug of another owner does not touch this
    // holder's list, so neither makes the handles.
    if (code == ZuPlugStateDestroying && plug != this && plug && plug->GetOwner() == this)
        MakeDeferredHandles();
    return ZuObject::NotifyState(chain, code, plug, a, b, c);
}

bool ZuMoxPropertyHandler::DetachProperty(ZuPlug* plug)
{
    if (plug && plug->GetOwner() == this)
        MakeDeferredHandles();
    return ZuObject::DetachProperty(plug);
}

bool ZuMoxPropertyHandler::PropertyNotify(int code, ZuProperty* property, int flag, int reserved)
{
    if (code == ZuPropertyRemoving)
        MakeDeferredHandles();
    return ZuObject::PropertyNotify(code, property, flag, reserved);
}

bool CreatePropertyFromCustomProperty(ZuMoxPropertyHandler* holder, ZuMoxCustomProperty* handle)
{
    if (!holder || !handle || handle->GetProperty())
        return false;
    const char* typeName = ZuMoxCustomProperty::GetTypeName(handle->GetType());
    ZuDataType* dataType = typeName ? FindDataType(typeName) : nullptr;
    if (!dataType)
        return false;
    ZuString name = handle->GetName();
    ZuProperty* property = holder->CreateProperty(name, DataTypeToPropertyType(dataType), dataType, false);
    if (!property)
        return false;
    // Flags, label and limits are all read while the handle still stands alone, before SetProperty
    // ties it to the property.
    int flags = 0;
    for (int flag : {ZuMoxCustomProperty::eFlagAnimatable, ZuMoxCustomProperty::eFlagUser,
                     ZuMoxCustomProperty::eFlagThird})
        if (handle->GetFlag(flag))
            flags |= flag;
    // CreateProperty was asked for a property that is not animatable because the handle's own
    // flags are translated and set here.
    property->SetDefinitionFlag(ZuMoxCustomProperty::GetPropertyFlagBits(flags), true);
    if (flags & ZuMoxCustomProperty::eFlagAnimatable)
        property->SetStateFlag(ZuProperty::StateAnimated, true);
    ZuString label = handle->GetLabel(true);
    if (!label.IsEmpty())
        property->SetLabel(label);
    // The limits a file gave the handle stay with the property, which the
    // handle reads from now on.
    property->SetLimits(handle->GetMinLimit(), handle->GetMaxLimit());
    // Binding comes last, so each refusal above leaves the handle unbound.
    handle->SetProperty(property);
    handle->SetPropertyHandler(holder);
    handle->SetMadeFromHandle(true);
    return true;
}

} // namespace moxsdk_2005_08_beta1

/*
 * Keeps a constraint's settings as properties of a holder object and gives the concrete kinds
 * their shared steps for reading, writing and extending them. A number written by name goes into
 * the holder's property; RefreshCurves then looks up its handle, the holder passes the change
 * back, and the constraint updates the curve defaults. Object lists store holders rather than
 * objects, so writing goes from object to holder and reading goes back. Without a holder or
 * property, writes do nothing and reads return a fallback. The kind template has to make the
 * holder before it calls CompleteConstruction.
 */
#include "rigging/ZuMoxConstraint.h"

#include "objects/ZuDataType.h"
#include "objects/ZuProperty.h"
#include "objects/ZuPropertyObjectList.h"
#include "rigging/ZuMoxCharacterProperties.h"
#include "rigging/ZuMoxConstraintAim.h"
#include "rigging/ZuMoxConstraintChannel.h"
#include "rigging/ZuMoxConstraintParent.h"
#include "rigging/ZuMoxConstraintSingleChainIK.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSceneKinds.h"
#include "scene/ZuMoxSdkManager.h"

#include <initializer_list>

namespace moxsdk_2005_08_beta1 {

namespace {

// The constructor hands this table to m_error with a count of 1, so an added text needs a higher
// count there.
const char* const kErrorTexts[] = {"Error"};

} // namespace

// Holders

ZuProperty* ZuMoxConstraintProperty::CreateAnimatedProperty(const char* name, const char* dataTypeName)
{
    ZuDataType* dataType = FindDataType(dataTypeName);
    // An unknown type name ends as null here instead of reaching CreateProperty, so callers have
    // to test the result before writing a value.
    ZuProperty* property = dataType ? CreateProperty(name, DataTypeToPropertyType(dataType), dataType, false) : nullptr;
    if (property) {
        property->SetDefinitionFlag(ZuPropertyFlags::Animatable, true);
        property->SetStateFlag(ZuProperty::StateAnimated, true);
    }
    return property;
}

void ZuMoxConstraintProperty::CreateAnimatedVector(const char* name, const ZugeTVector& value)
{
    if (ZuProperty* property = CreateAnimatedProperty(name, "Vector"))
        WriteVector(property, value);
}

void ZuMoxConstraintProperty::CreateAnimatedNumber(const char* name, const char* dataTypeName, double value)
{
    if (ZuProperty* property = CreateAnimatedProperty(name, dataTypeName))
        property->SetDouble(value);
}

void ZuMoxConstraintProperty::WriteVector(ZuProperty* property, const ZugeTVector& value)
{
    // Four values, so that no property type reads past them.
    const double values[4] = {value[0], value[1], value[2], 1.0};
    // The caller's w is dropped: (2, 3, 4, 9) is stored as 2, 3, 4, 1. The property is used
    // unchecked, so it must not be null.
    property->SetDoubleArray(values);
}

void ZuMoxConstraintKindProperties::OnCustomPropertyChanged(ZuMoxCustomProperty* handle)
{
    // The kind template's destructor clears m_constraint before it destroys the holder, so changes
    // reported during teardown stop here instead of reaching a half-destroyed constraint.
    if (m_constraint)
        m_constraint->UpdatePropertyCurveDefaults(handle);
}

ZuMoxTakeNodeContainer* ZuMoxConstraintKindProperties::GetTakeNodeContainer()
{
    // Null once the constraint has let go of its holder, which makes OwnerOf answer null for such
    // a holder too.
    return m_constraint;
}

// Kinds

bool IsValidConstraintType(int kind)
{
    // The bounds have to agree with the cases of GetConstraintClassId: a new kind needs a change
    // in both places.
    return kind >= 1 && kind <= 7;
}

int GetConstraintClassId(int kind)
{
    switch (kind) {
    case 1:
        return ZuMoxConstraintPositionProperties::ClassId();
    case 2:
        return ZuMoxConstraintRotationProperties::ClassId();
    case 3:
        return ZuMoxConstraintScaleProperties::ClassId();
    case 4:
        return ZuMoxConstraintParentProperties::ClassId();
    case 5:
        return ZuMoxConstraintSingleChainIKProperties::ClassId();
    case 6:
        return ZuMoxConstraintAimProperties::ClassId();
    case 7:
        return ZuMoxCharacterProperties::ClassId();
    default:
        return -1;
    }
}

// The constraint base

ZuMoxConstraint::ZuMoxConstraint(ZuMoxSdkManager* manager, const char* name)
    : ZuMoxTakeNodeContainer(manager, name, &m_error), m_content(nullptr), m_error(kErrorTexts, 1)
{
    // The scene layer tells constraint holders apart from here on.
    ZuMoxSceneLaterKinds& kinds = GetSceneLaterKinds();
    // The holder id is recorded as a value, but the kind mapping as a function, so the scene layer
    // can ask for a kind's class without including the constraint headers.
    kinds.mConstraintHolderClassId = ZuMoxConstraintProperty::ClassId();
    kinds.mConstraintClassId = &GetConstraintClassId;
}

ZuMoxConstraint::~ZuMoxConstraint() = default;

ZuStringList ZuMoxConstraint::GetTypeNames() const
{
    ZuStringList names;
    names.Add("");
    return names;
}

bool ZuMoxConstraint::SetSceneContent(ZuMoxSceneContent* content)
{
    // Without this test, setting the same content again would remove the constraint and add it
    // back.
    if (content == m_content)
        return true;
    if (m_content)
        m_content->RemoveConstraint(this);
    // Assigned between leaving and joining: RemoveConstraint still finds the old content in
    // GetSceneContent, AddConstraint already finds the new one. A null content only leaves.
    m_content = content;
    if (content)
        content->AddConstraint(this);
    return true;
}

ZuMoxConstraint* ZuMoxConstraint::OwnerOf(ZuObject* holder)
{
    // The class test has to come first, because the static_cast below checks nothing at run time.
    if (!holder || !holder->IsA(ZuMoxConstraintProperty::ClassId()))
        return nullptr;
    // A holder of this class may answer with null or with a container that is no ZuMoxConstraint;
    // the dynamic_cast turns both into null.
    return dynamic_cast<ZuMoxConstraint*>(static_cast<ZuMoxPropertyHandler*>(holder)->GetTakeNodeContainer());
}

// Values

ZuProperty* ZuMoxConstraint::FindHolderProperty(const char* name) const
{
    ZuMoxPropertyHandler* holder = GetPropertyHandler();
    return holder ? holder->FindProperty(name) : nullptr;
}

void ZuMoxConstraint::RefreshCurves(ZuProperty* property)
{
    ZuMoxPropertyHandler* holder = GetPropertyHandler();
    // A property without a handle is left alone. Otherwise the call goes through the holder, whose
    // override leads back to UpdatePropertyCurveDefaults.
    if (ZuMoxCustomProperty* handle = holder ? FindCustomPropertyByProperty(property) : nullptr)
        holder->OnCustomPropertyChanged(handle);
}

void ZuMoxConstraint::SetNumber(const char* name, double value)
{
    if (ZuProperty* property = FindHolderProperty(name)) {
        // The value goes in before the refresh, since the refresh takes the curve defaults from
        // what the property holds by then.
        property->SetDouble(value);
        RefreshCurves(property);
    }
}

double ZuMoxConstraint::GetNumber(const char* name, double missing) const
{
    ZuProperty* property = FindHolderProperty(name);
    return property ? property->GetDouble() : missing;
}

void ZuMoxConstraint::SetVector(const char* name, const ZugeTVector& value, bool refreshCurves)
{
    ZuProperty* property = FindHolderProperty(name);
    if (!property)
        return;
    ZuMoxConstraintProperty::WriteVector(property, value);
    if (refreshCurves)
        RefreshCurves(property);
}

ZugeTVector ZuMoxConstraint::GetVector(const char* name, const ZugeTVector& missing) const
{
    ZuProperty* property = FindHolderProperty(name);
    if (!property)
        return missing;
    // Filled beforehand, so a component the property does not write reads as 0. The returned w is
    // 1 whatever the property put in the fourth place.
    double values[4] = {0.0, 0.0, 0.0, 1.0};
    property->GetDoubleArray(values);
    return ZugeTVector(values[0], values[1], values[2], 1.0);
}

// Object lists

void ZuMoxConstraint::SetListObject(ZuPropertyObjectList* list, ZuMoxTakeNodeContainer* object)
{
    // A null object is treated like one without a holder, so this call cannot be used to clear the
    // list.
    ZuMoxPropertyHandler* holder = object ? object->GetPropertyHandler() : nullptr;
    if (list && holder)
        list->SetAt(0, holder);
}

ZuMoxTakeNodeContainer* ZuMoxConstraint::GetListObject(ZuPropertyObjectList* list, int index)
{
    if (!list || index < 0 || index >= list->GetCount())
        return nullptr;
    ZuObject* element = list->GetObject(index);
    // Generic connection code may have placed any object here.
    if (!element || !element->IsA(ZuMoxPropertyHandler::ClassId()))
        return nullptr;
    return static_cast<ZuMoxPropertyHandler*>(element)->GetTakeNodeContainer();
}

int ZuMoxConstraint::GetListCount(ZuPropertyObjectList* list)
{
    return list ? list->GetCount() : 0;
}

// Weighted sources

ZuString ZuMoxConstraint::SourcePropertyName(ZuMoxTakeNodeContainer* source, const char* suffix, bool initial)
{
    // The source is used unchecked; AddWeightedSource and GetSourceWeightOf test it first. A
    // source whose name without prefix is "Cube" gives "Cube.Weight".
    return (initial ? source->GetInitialNameWithoutPrefix() : source->GetNameWithoutPrefix()) + suffix;
}

bool ZuMoxConstraint::AddWeightedSource(ZuPropertyObjectList* list, ZuMoxTakeNodeContainer* source, double weight,
                                        bool offsets)
{
    ZuMoxPropertyHandler* sourceHolder = source ? source->GetPropertyHandler() : nullptr;
    // GetPropertyHandler returns the general holder type, so the cast relies on the kinds' holders
    // deriving from ZuMoxConstraintProperty, which has CreateAnimatedProperty.
    auto* holder = static_cast<ZuMoxConstraintProperty*>(GetPropertyHandler());
    // Tested before anything is changed, so a refused source leaves neither a list entry nor
    // properties behind.
    if (!list || !sourceHolder || !holder)
        return false;
    list->Add(sourceHolder);
    // A name taken already gets a number: what was made is written, never
    // the earlier source's property of that name.
    ZuProperty* weightProperty = holder->CreateAnimatedProperty(SourcePropertyName(source, ".Weight", false), "Number");
    ZuProperty* offsetT = nullptr;
    ZuProperty* offsetR = nullptr;
    if (offsets) {
        offsetT = holder->CreateAnimatedProperty(SourcePropertyName(source, ".Offset T", false), "Translation");
        offsetR = holder->CreateAnimatedProperty(SourcePropertyName(source, ".Offset R", false), "Translation");
    }
    // InitTakeNode does nothing without a current take.
    InitTakeNode(GetCurrentTakeNode());
    // Curves and handles have to exist before the values are written: RefreshCurves finds a
    // property through its handle, and without one the curves would not receive the weight or the
    // offsets.
    CreateCustomPropertyHandles();
    if (weightProperty) {
        weightProperty->SetDouble(weight);
        RefreshCurves(weightProperty);
    }
    // Both pointers are null when no offsets were asked for. A property that could not be made is
    // skipped as well, and the result is still true.
    for (ZuProperty* offset : {offsetT, offsetR}) {
        if (offset) {
            ZuMoxConstraintProperty::WriteVector(offset, ZugeTVector(0.0, 0.0, 0.0, 1.0));
            RefreshCurves(offset);
        }
    }
    return true;
}

double ZuMoxConstraint::GetSourceWeightOf(ZuMoxTakeNodeContainer* source) const
{
    // A result of 100 does not prove that the source is in the list, since the list is not
    // consulted.
    return source ? GetNumber(SourcePropertyName(source, ".Weight", true), 100.0) : 100.0;
}

bool ZuMoxConstraint::RemoveListSource(ZuPropertyObjectList* list, ZuMoxTakeNodeContainer* source)
{
    ZuMoxPropertyHandler* holder = source ? source->GetPropertyHandler() : nullptr;
    // Takes out the list entry only; the weight and offset properties made for the source are not
    // touched here.
    return list && holder && list->Remove(holder);
}

bool ZuMoxConstraint::RemoveListSourceAt(ZuPropertyObjectList* list, int index)
{
    // An index outside the list, or an element that is no property holder, becomes a null source
    // and so gives false.
    return RemoveListSource(list, GetListObject(list, index));
}

// Takes and handles

ZuMoxCustomProperty* ZuMoxConstraint::CreateManagerCustomProperty(ZuProperty* property)
{
    ZuMoxSdkManager* manager = GetManager();
    return manager ? manager->CreateCustomProperty(property) : nullptr;
}

void ZuMoxConstraint::CompleteConstruction()
{
    // Called from the kind template's constructor, not from this class's own, because
    // GetPropertyHandler resolves to the template's override only there. The holder's constructor
    // has finished by then, so the handles made last can cover the properties it declared.
    CreateDefaultTakeNode();
    if (ZuMoxPropertyHandler* holder = GetPropertyHandler())
        holder->SetName(GetName());
    CreateCustomPropertyHandles();
}

} // namespace moxsdk_2005_08_beta1

/*
 * Gives one interface to a custom property that is either a live ZuProperty or just a description
 * held in a record of its own. m_wrapping decides between them: the description calls ask the
 * property first and turn to the record only for a handle that wraps nothing. Values and enum
 * texts exist only with a property, so those calls do nothing on a free handle. A value that was
 * written is reported to the property handler through Changed. The objects that list the handle
 * are remembered, so that its destructor can make them forget it.
 */
#include "scene/ZuMoxCustomProperty.h"

#include "base/ZuStringList.h"
#include "base/ZugeRGBVector.h"
#include "objects/ZuProperty.h"
#include "scene/ZuMoxObject.h"
#include "scene/ZuMoxPropertyHandler.h"

#include <cstring>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// The position of a name is its type number, "Color" being 3 for instance. GetTypeName and
// GetTypeFromName both rely on this, so the order must stay in step with the type enumeration.
const char* const kTypeNames[] = {"Unidentified", "Bool", "Real", "Color", "Integer", "Vector", "Enum"};
constexpr int kTypeCount = int(sizeof kTypeNames / sizeof kTypeNames[0]);

bool IsNonEmpty(const char* text)
{
    return text && *text;
}

} // namespace

// Wraps the property and makes no record. With a null property the handle has neither, and it
// answers with an empty name and the unidentified type.
ZuMoxCustomProperty::ZuMoxCustomProperty(ZuMoxSdkManager* manager, ZuProperty* property)
    : m_wrapping(property != nullptr), m_madeFromHandle(false), m_record(nullptr), m_property(property),
      m_manager(manager), m_firstLister(nullptr), m_moreListers(16)
{
}

// A type name that is not known gives the unidentified type, and no flags are set.
ZuMoxCustomProperty::ZuMoxCustomProperty(ZuMoxSdkManager* manager, const char* name, const char* typeName,
                                         const char* label)
    : ZuMoxCustomProperty(manager, name, GetTypeFromName(typeName), label, 0)
{
}

// Makes a free handle, which describes a property without having one.
ZuMoxCustomProperty::ZuMoxCustomProperty(ZuMoxSdkManager* manager, const char* name, int type, const char* label,
                                         int flags)
    : m_wrapping(false), m_madeFromHandle(false), m_record(new (std::nothrow) ZuMoxCustomPropertyRecord),
      m_manager(manager), m_firstLister(nullptr), m_moreListers(16)
{
    // Without memory for its record the handle stands for nothing.
    if (!m_record)
        return;
    // Null texts are stored as empty ones.
    m_record->mName = name ? name : "";
    m_record->mType = type;
    m_record->mLabel = label ? label : "";
    m_record->mFlags = flags;
}

// Each object that lists this handle is told to drop it, or it would keep a pointer to a deleted
// one. The loop goes by index and relies on m_moreListers staying unchanged during the calls.
ZuMoxCustomProperty::~ZuMoxCustomProperty()
{
    if (m_firstLister)
        m_firstLister->ForgetCustomProperty(this);
    for (int i = 0; i < m_moreListers.GetCount(); ++i)
        m_moreListers[i]->ForgetCustomProperty(this);
    delete m_record;
}

// The first lister has a field of its own and the array takes the others. The array is filled only
// while that field is set. The same object added twice is listed twice.
void ZuMoxCustomProperty::AddListing(ZuMoxObject* object)
{
    if (!object)
        return;
    if (!m_firstLister)
        m_firstLister = object;
    else
        m_moreListers.AddDoubling(object);
}

// Keeps the rule that m_firstLister is null only when the array is empty too.
void ZuMoxCustomProperty::RemoveListing(ZuMoxObject* object)
{
    if (!object)
        return;
    if (object != m_firstLister) {
        m_moreListers.Remove(object);
        return;
    }
    // The next lister moves up: with A first and B and C in the array, removing A makes B the
    // first and leaves C in the array.
    m_firstLister = m_moreListers.GetCount() > 0 ? m_moreListers.RemoveAt(0) : nullptr;
}

bool ZuMoxCustomProperty::IsListedBy(const ZuMoxObject* object) const
{
    // Find takes a pointer to a non-const object, hence the cast; the object itself is not
    // changed.
    return object && (object == m_firstLister || m_moreListers.Find(const_cast<ZuMoxObject*>(object)) >= 0);
}

void ZuMoxCustomProperty::SetPropertyHandler(ZuMoxPropertyHandler* holder)
{
    m_holder = HdlZuObject(holder);
}

ZuMoxPropertyHandler* ZuMoxCustomProperty::GetPropertyHandler() const
{
    // The cast holds because SetPropertyHandler puts nothing but a ZuMoxPropertyHandler into
    // m_holder.
    return static_cast<ZuMoxPropertyHandler*>(m_holder.Get());
}

ZuProperty* ZuMoxCustomProperty::GetProperty() const
{
    // Can be null for a wrapping handle too, when the stored object handle gives null, so callers
    // test the result each time.
    return m_wrapping ? static_cast<ZuProperty*>(m_property.Get()) : nullptr;
}

// Switches between the two states. A record made earlier is kept while a property is wrapped but
// not copied into it, and it answers again once null is set here.
void ZuMoxCustomProperty::SetProperty(ZuProperty* property)
{
    m_property = HdlZuObject(property);
    m_wrapping = property != nullptr;
    if (!property)
        m_madeFromHandle = false;
}

bool ZuMoxCustomProperty::WrapsProperty(const ZuProperty* property) const
{
    // Null matches nothing, not even a free handle, whose own property is null.
    return property && property == GetProperty();
}

// Tests the state and not the property, so a wrapping handle never falls back on the description
// in an old record.
ZuMoxCustomPropertyRecord* ZuMoxCustomProperty::FreeRecord()
{
    return m_wrapping ? nullptr : m_record;
}

const ZuMoxCustomPropertyRecord* ZuMoxCustomProperty::FreeRecord() const
{
    return m_wrapping ? nullptr : m_record;
}

// Called by the value setters after a write that succeeded. Changes of label, flags, limits or
// enum texts do not come through here, and without a handler nobody is told.
void ZuMoxCustomProperty::Changed()
{
    if (ZuMoxPropertyHandler* holder = GetPropertyHandler())
        holder->OnCustomPropertyChanged(this);
}

// Description

ZuString ZuMoxCustomProperty::GetName() const
{
    // The property's name wins; a handle with neither property nor record gives an empty string.
    if (ZuProperty* property = GetProperty())
        return ZuString(property->GetName());
    const ZuMoxCustomPropertyRecord* record = FreeRecord();
    return record ? record->mName : ZuString("");
}

// Compares exactly, case included, and without building a ZuString. A handle without a name counts
// as one with the empty name, while a null argument matches nothing.
bool ZuMoxCustomProperty::HasName(const char* name) const
{
    if (!name)
        return false;
    const char* own = nullptr;
    if (ZuProperty* property = GetProperty())
        own = property->GetName();
    else if (const ZuMoxCustomPropertyRecord* record = FreeRecord())
        own = record->mName.Buffer();
    return std::strcmp(own ? own : "", name) == 0;
}

// With orName, an empty label is replaced by the name: a property "Size" without a label gives
// "Size" with it and an empty string without it.
ZuString ZuMoxCustomProperty::GetLabel(bool orName) const
{
    ZuString label("");
    if (ZuProperty* property = GetProperty()) {
        // A null label leaves the empty string set above.
        if (IsNonEmpty(property->GetLabel()))
            label = property->GetLabel();
    } else if (const ZuMoxCustomPropertyRecord* record = FreeRecord()) {
        label = record->mLabel;
    }
    return orName && label.IsEmpty() ? GetName() : label;
}

void ZuMoxCustomProperty::SetLabel(const char* text)
{
    if (ZuProperty* property = GetProperty())
        property->SetLabel(text);
    else if (ZuMoxCustomPropertyRecord* record = FreeRecord())
        record->mLabel = text ? text : "";
}

int ZuMoxCustomProperty::GetType() const
{
    if (ZuProperty* property = GetProperty())
        return GetTypeOf(property);
    const ZuMoxCustomPropertyRecord* record = FreeRecord();
    return record ? record->mType : int(eCustomUnidentified);
}

// Several property types share one custom type: float and double are both Real, and the two colour
// types are both Color. The exact type cannot be told from the result.
int ZuMoxCustomProperty::GetTypeOf(const ZuProperty* property)
{
    // A null property is treated as one of unknown type and ends in the default case.
    switch (property ? property->GetType() : ZuPropertyUnknown) {
    case ZuPropertyInt:
        return eCustomInteger;
    case ZuPropertyBool:
        return eCustomBool;
    case ZuPropertyFloat:
    case ZuPropertyDouble:
        return eCustomReal;
    case ZuPropertyEnum:
        return eCustomEnum;
    case ZuPropertyVector3D:
        return eCustomVector;
    case ZuPropertyColorRGB:
    case ZuPropertyColorRGBA:
        return eCustomColor;
    default:
        return eCustomUnidentified;
    }
}

// Translates the flags of a handle into the bits of a property's flag word. Each flag is looked at
// separately, so combinations work, and flags without a counterpart are dropped.
unsigned ZuMoxCustomProperty::GetPropertyFlagBits(int flags)
{
    unsigned bits = 0;
    if (flags & eFlagAnimatable)
        bits |= ZuPropertyFlags::Animatable;
    if (flags & eFlagUser)
        bits |= ZuPropertyFlags::UserDefined;
    // The bit the scene-file reader also gives the properties it makes.
    if (flags & eFlagThird)
        bits |= ZuPropertyFlags::Unclaimed;
    return bits;
}

const char* ZuMoxCustomProperty::GetTypeName(int type)
{
    return type >= 0 && type < kTypeCount ? kTypeNames[type] : nullptr;
}

int ZuMoxCustomProperty::GetTypeFromName(const char* name)
{
    if (!name)
        return eCustomUnidentified;
    // Starts at 1 because "Unidentified" would give the same result as the return after the loop.
    for (int type = 1; type < kTypeCount; ++type)
        if (std::strcmp(name, kTypeNames[type]) == 0)
            return type;
    return eCustomUnidentified;
}

// At most one of the two branches runs, since a wrapping handle has no free record and a free one
// has no property. Only the given bits change: with flags 5, switching 1 off leaves 4.
void ZuMoxCustomProperty::SetFlag(int flag, bool on)
{
    if (ZuMoxCustomPropertyRecord* record = FreeRecord())
        record->mFlags = on ? (record->mFlags | flag) : (record->mFlags & ~flag);
    if (ZuProperty* property = GetProperty())
        property->SetDefinitionFlag(GetPropertyFlagBits(flag), on);
}

bool ZuMoxCustomProperty::GetFlag(int flag) const
{
    if (ZuProperty* property = GetProperty())
        return GetFlagOf(property, flag);
    const ZuMoxCustomPropertyRecord* record = FreeRecord();
    // The record answers true when at least one of the given bits is set.
    return record && (record->mFlags & flag) != 0;
}

bool ZuMoxCustomProperty::GetFlagOf(const ZuProperty* property, int flag)
{
    // Takes exactly one of the three known flags. A combination or an unknown bit gives false,
    // unlike in the record's test.
    if (!property || (flag != eFlagAnimatable && flag != eFlagUser && flag != eFlagThird))
        return false;
    return (property->GetFlagWord() & GetPropertyFlagBits(flag)) != 0;
}

// The limits are written as a pair, so the other one is read first and written back unchanged.
void ZuMoxCustomProperty::SetMinLimit(double minimum)
{
    SetLimits(minimum, GetMaxLimit());
}

void ZuMoxCustomProperty::SetMaxLimit(double maximum)
{
    SetLimits(GetMinLimit(), maximum);
}

void ZuMoxCustomProperty::SetLimits(double minimum, double maximum)
{
    if (ZuMoxCustomPropertyRecord* record = FreeRecord()) {
        record->mMinimum = minimum;
        record->mMaximum = maximum;
    }
    if (ZuProperty* property = GetProperty())
        property->SetLimits(minimum, maximum);
}

// Without a property or record the range is open, from minus to plus HUGE_VAL.
double ZuMoxCustomProperty::GetMinLimit() const
{
    if (ZuProperty* property = GetProperty())
        return property->GetMinLimit();
    const ZuMoxCustomPropertyRecord* record = FreeRecord();
    return record ? record->mMinimum : -HUGE_VAL;
}

double ZuMoxCustomProperty::GetMaxLimit() const
{
    if (ZuProperty* property = GetProperty())
        return property->GetMaxLimit();
    const ZuMoxCustomPropertyRecord* record = FreeRecord();
    return record ? record->mMaximum : HUGE_VAL;
}

// Values

void ZuMoxCustomProperty::SetBoolValue(bool value)
{
    // Stored as 1 or 0 through SetIntValue, which also does the reporting.
    SetIntValue(value ? 1 : 0);
}

void ZuMoxCustomProperty::SetIntValue(int value)
{
    ZuProperty* property = GetProperty();
    // The handler hears of the change only when the property took the value. A free handle has
    // nowhere to store one, and the call has no effect.
    if (property && property->SetInt(value))
        Changed();
}

void ZuMoxCustomProperty::SetDoubleValue(double value)
{
    if (WriteDouble(GetProperty(), value))
        Changed();
}

// Like the other value getters, this leaves the argument untouched when there is no property, so
// the caller should put its default there beforehand.
void ZuMoxCustomProperty::GetBoolValue(bool& value) const
{
    if (ZuProperty* property = GetProperty())
        value = property->GetInt() != 0;
}

void ZuMoxCustomProperty::GetIntValue(int& value) const
{
    if (ZuProperty* property = GetProperty())
        value = property->GetInt();
}

void ZuMoxCustomProperty::GetDoubleValue(double& value) const
{
    ReadDouble(GetProperty(), value);
}

void ZuMoxCustomProperty::SetColorValue(const ZugeRGBVector& color)
{
    if (WriteColor(GetProperty(), color))
        Changed();
}

void ZuMoxCustomProperty::GetColorValue(ZugeRGBVector& color) const
{
    ZuProperty* property = GetProperty();
    // Room for four numbers, as a colour property may carry an alpha.
    double values[4] = {};
    // The alpha of the caller's colour is kept; the one stored in the property is not handed out.
    if (IsColorProperty(property) && property->GetDoubleArray(values))
        color.Set(values[0], values[1], values[2], color[3]);
}

void ZuMoxCustomProperty::SetVectorValue(double x, double y, double z)
{
    if (WriteVector(GetProperty(), x, y, z))
        Changed();
}

void ZuMoxCustomProperty::GetVectorValue(double& x, double& y, double& z) const
{
    ReadVector(GetProperty(), x, y, z);
}

bool ZuMoxCustomProperty::IsColorProperty(const ZuProperty* property)
{
    return property && (property->GetType() == ZuPropertyColorRGB || property->GetType() == ZuPropertyColorRGBA);
}

bool ZuMoxCustomProperty::WriteDouble(ZuProperty* property, double value)
{
    return property && property->SetDouble(value);
}

bool ZuMoxCustomProperty::WriteColor(ZuProperty* property, const ZugeRGBVector& color)
{
    if (!IsColorProperty(property))
        return false;
    // The alpha written is 1, whatever the given colour holds: (0.2, 0.4, 0.6) with alpha 0.5 is
    // passed on as 0.2, 0.4, 0.6, 1.
    const double values[4] = {color[0], color[1], color[2], 1.0};
    return property->SetDoubleArray(values);
}

// Serves vector and colour properties alike, with x, y and z as red, green and blue for a colour.
// Any other type gives false, and then SetVectorValue reports no change.
bool ZuMoxCustomProperty::WriteVector(ZuProperty* property, double x, double y, double z)
{
    if (IsColorProperty(property))
        return WriteColor(property, ZugeRGBVector(x, y, z, 1.0));
    // The fourth number only fills the array; a vector has three.
    const double values[4] = {x, y, z, 0.0};
    return property && property->GetType() == ZuPropertyVector3D && property->SetDoubleArray(values);
}

void ZuMoxCustomProperty::ReadDouble(ZuProperty* property, double& value)
{
    if (property)
        value = property->GetDouble();
}

// The three results are set together or not at all, so a property of another type or a failed read
// leaves the caller's numbers as they were.
void ZuMoxCustomProperty::ReadVector(ZuProperty* property, double& x, double& y, double& z)
{
    double values[4] = {};
    if (!property || (!IsColorProperty(property) && property->GetType() != ZuPropertyVector3D) ||
        !property->GetDoubleArray(values))
        return;
    x = values[0];
    y = values[1];
    z = values[2];
}

// Enum texts

ZuProperty* ZuMoxCustomProperty::EnumProperty() const
{
    ZuProperty* property = GetProperty();
    // The enum calls below all go through this test, so on a property of another type they change
    // nothing.
    return property && property->GetType() == ZuPropertyEnum ? property : nullptr;
}

// Gives the index of the new text, or -1 for a null or empty text, a property that is not an enum
// or a missing list.
int ZuMoxCustomProperty::AddEnumValue(const char* text)
{
    ZuProperty* property = EnumProperty();
    ZuStringList* list = property && IsNonEmpty(text) ? property->GetEnumList(true) : nullptr;
    return list ? list->Add(text) : -1;
}

void ZuMoxCustomProperty::InsertEnumValue(int index, const char* text)
{
    ZuProperty* property = EnumProperty();
    if (!property || !IsNonEmpty(text) || index < 0)
        return;
    ZuStringList* list = property->GetEnumList(true);
    // An index equal to the count is allowed and puts the text at the end: with three texts, 0 to
    // 3 are accepted.
    if (list && index <= list->GetCount())
        list->InsertAt(index, text);
}

// Tells two cases apart: -1 when the property is not an enum, 0 when it is one without texts.
int ZuMoxCustomProperty::GetEnumCount() const
{
    ZuProperty* property = EnumProperty();
    if (!property)
        return -1;
    ZuStringList* list = property->GetEnumList(false);
    return list ? list->GetCount() : 0;
}

void ZuMoxCustomProperty::SetEnumValue(int index, const char* text)
{
    ZuProperty* property = EnumProperty();
    ZuStringList* list = property && IsNonEmpty(text) ? property->GetEnumList(false) : nullptr;
    // Only an existing text can be replaced, so here, unlike in InsertEnumValue, the count itself
    // is out of range.
    if (list && index >= 0 && index < list->GetCount())
        list->SetStringAt(index, text);
}

// Takes out the text alone; the value of the property is not adjusted.
void ZuMoxCustomProperty::RemoveEnumValue(int index)
{
    ZuProperty* property = EnumProperty();
    ZuStringList* list = property ? property->GetEnumList(false) : nullptr;
    if (list && index >= 0 && index < list->GetCount())
        list->RemoveAt(index);
}

ZuString ZuMoxCustomProperty::GetEnumValue(int index) const
{
    ZuProperty* property = EnumProperty();
    ZuStringList* list = property ? property->GetEnumList(true) : nullptr;
    // An empty string stands for no such text. The calls above refuse empty texts, so one added
    // through them is not mistaken for this.
    if (!list || index < 0 || index >= list->GetCount())
        return ZuString("");
    return ZuString(list->GetStringAt(index));
}

} // namespace moxsdk_2005_08_beta1

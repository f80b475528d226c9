// The property blocks of objects: "Properties" (version 5 layout), one
// field per property named by it, and "Properties60" (version 6 layout),
// one "Property" field per property holding its name, its type text, its
// flags text, its value and, for user properties, its enumeration texts or
// its limits.

#include "io/IMoxObject.h"

#include "base/ZuStringList.h"
#include "objects/ZuDataType.h"
#include "objects/ZuObject.h"
#include "objects/ZuProperty.h"
#include "scene/ZuMoxNameSet.h"

#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr int BlockVersion = 100;

// How a type code's value stands in a field.
enum class Shape
{
    None,
    Int,
    Bool,
    Double,
    Time,
    Text,
    Vector3,
    Vector4,
};

// charptr values are stored only in "Properties60".
Shape ShapeOf(int code, bool properties60)
{
    switch (code) {
    case ZuPropertyInt:
    case ZuPropertyEnum:
        return Shape::Int;
    case ZuPropertyBool:
    case ZuPropertyAction:
        return Shape::Bool;
    case ZuPropertyDouble:
        return Shape::Double;
    case ZuPropertyTime:
        return Shape::Time;
    case ZuPropertyString:
        return Shape::Text;
    case ZuPropertyCharPtr:
        return properties60 ? Shape::Text : Shape::None;
    case ZuPropertyVector3D:
    case ZuPropertyColorRGB:
        return Shape::Vector3;
    case ZuPropertyVector4D:
    case ZuPropertyColorRGBA:
        return Shape::Vector4;
    default:
        return Shape::None;
    }
}

int NumberCount(Shape shape)
{
    switch (shape) {
    case Shape::Int:
    case Shape::Bool:
    case Shape::Double:
        return 1;
    case Shape::Vector3:
        return 3;
    case Shape::Vector4:
        return 4;
    default:
        return 0;
    }
}

// A value as a field holds it. Numbers always have room for four
// components, so no type text can make a buffer too small.
struct FieldValue
{
    explicit FieldValue(Shape s) : shape(s) {}

    Shape shape;
    double numbers[4] = {};
    ZuTime time;
    ZuString text;
};

// The property's value in the shape, through its own numeric access, its
// time storage and its text form.
FieldValue ValueOf(ZuProperty* property, Shape shape)
{
    FieldValue value(shape);
    if (NumberCount(shape) > 0)
        property->GetDoubleArray(value.numbers);
    else if (shape == Shape::Time && property->GetStorageType() == ZuPropertyTime)
        property->GetValue(&value.time);
    else if (shape == Shape::Text)
        value.text = PropertyValueToText(property);
    return value;
}

void WriteValue(ZuMox& file, const FieldValue& value)
{
    switch (value.shape) {
    case Shape::Int:
        file.WriteValueInt(TruncateToInt(value.numbers[0]));
        break;
    case Shape::Bool:
        file.WriteValueInt(value.numbers[0] != 0.0 ? 1 : 0);
        break;
    case Shape::Time:
        file.WriteValueTime(value.time);
        break;
    case Shape::Text:
        file.WriteValueString(value.text.IsValid() ? value.text.Buffer() : "");
        break;
    default:
        for (int i = 0; i < NumberCount(value.shape); ++i)
            file.WriteValueDouble(value.numbers[i]);
    }
}

// Reads the field's next values over the defaults value holds: a value the
// field lacks keeps its default.
void ReadValue(ZuMox& file, FieldValue& value)
{
    switch (value.shape) {
    case Shape::Int:
        if (file.GetRemainingValueCount() > 0)
            value.numbers[0] = file.ReadValueInt();
        break;
    case Shape::Bool:
        if (file.GetRemainingValueCount() > 0)
            value.numbers[0] = file.ReadValueInt() != 0 ? 1.0 : 0.0;
        break;
    case Shape::Time:
        if (file.GetRemainingValueCount() > 0)
            value.time = file.ReadValueTime();
        break;
    case Shape::Text:
        if (file.GetRemainingValueCount() > 0)
            value.text = file.ReadValueString();
        break;
    default:
        for (int i = 0; i < NumberCount(value.shape) && file.GetRemainingValueCount() > 0; ++i)
            value.numbers[i] = file.ReadValueDouble();
    }
}

// Gives the value to the property through what the property itself offers:
// SetValue only with a value of its own storage type, numbers through its
// numeric access (which takes as many components as the property has), texts
// through its text setter.
void ApplyValue(ZuProperty* property, const FieldValue& value)
{
    switch (value.shape) {
    case Shape::None:
        break;
    case Shape::Int:
    case Shape::Bool:
    case Shape::Double:
        property->SetDouble(value.numbers[0]);
        break;
    case Shape::Time:
        if (property->GetStorageType() == ZuPropertyTime)
            property->SetValue(&value.time);
        break;
    case Shape::Text:
        if (property->GetStorageType() == ZuPropertyString) {
            ZuString text(value.text.IsValid() ? value.text.Buffer() : "");
            property->SetValue(&text);
        } else if (property->GetStorageType() == ZuPropertyCharPtr && property->GetDefinition().m_setter.IsSet()) {
            // Only through the owner's setter, which keeps its own copy: a
            // cached pointer would outlive the text read.
            char* text = const_cast<char*>(value.text.IsValid() ? value.text.Buffer() : "");
            property->SetValue(&text);
        } else {
            property->SetFromText(value.text.IsValid() ? value.text.Buffer() : "");
        }
        break;
    default:
        property->SetDoubleArray(value.numbers);
    }
}

bool IsStored(ZuProperty* property)
{
    return property && !property->IsStateFlagSet(ZuProperty::StateNotStored);
}

// Enumeration texts rather than limits follow a user property of the
// enumeration data type, or of the enum code when it has no data type.
bool HasEnumTexts(ZuProperty* property)
{
    ZuDataType* dataType = property->GetDataType();
    return dataType ? dataType == FindDataType("Enum") : property->GetType() == ZuPropertyEnum;
}

// The type text and the code of the value of a "Property" field. An
// animatable property stands under its data type; without one, under its
// type code as the others do.
struct EntryType
{
    const char* text;
    int code;
};

EntryType EntryTypeOf(ZuProperty* property)
{
    ZuDataType* dataType = property->IsAnimatable() ? property->GetDataType() : nullptr;
    if (dataType)
        return EntryType{dataType->GetName(), DataTypeToPropertyType(dataType)};
    return EntryType{GetPropertyTypeName(property->GetType()), property->GetType()};
}

ZuString FlagsOf(ZuProperty* property)
{
    ZuString flags("");
    if (property->IsAnimatable()) {
        flags += "A";
        if (property->IsStateFlagSet(ZuProperty::StateAnimated))
            flags += "+";
    }
    if (property->IsUserProperty())
        flags += "U";
    return flags;
}

}  // namespace

bool IMoxObject::FieldWriteProperty(ZuProperty* property)
{
    if (!IsStored(property) || property->IsAnimatable())
        return false;
    int code = property->GetType();
    Shape shape = ShapeOf(code, false);
    BeginField(property->GetName());
    WriteValue(*this, ValueOf(property, shape));
    EndField();
    return shape != Shape::None || code == ZuPropertyObject || code == ZuPropertyReference;
}

bool IMoxObject::FieldReadProperty(ZuProperty* property)
{
    if (!IsStored(property) || property->IsAnimatable())
        return false;
    if (!FindField(property->GetName()))
        return false;
    int code = property->GetType();
    Shape shape = ShapeOf(code, false);
    FieldValue value = ValueOf(property, shape);
    ReadValue(*this, value);
    ApplyValue(property, value);
    EndReadField();
    return shape != Shape::None || code == ZuPropertyObject || code == ZuPropertyReference;
}

struct IMoxObject::PropertyList
{
    ZuObject* object = nullptr;
    const ZuArrayTemplate<ZuProperty*>* array = nullptr;
    // Each name of the array to its first property.
    ZuMoxNameSet* names = nullptr;

    int GetCount() const { return object ? object->GetPropertyCount() : array ? array->GetCount() : 0; }
    ZuProperty* Get(int index) const { return object ? object->GetProperty(index) : (*array)[index]; }
    ZuProperty* Find(const char* name) const
    {
        if (object)
            return object->FindProperty(name);
        int number = names && array ? names->Find(name ? name : "") : -1;
        return number >= 0 ? (*array)[names->Value(number)] : nullptr;
    }
};

bool IMoxObject::WritePropertyBlock(const PropertyList& list)
{
    BeginField(m_oldLayout ? "Properties" : "Properties60");
    OpenFieldBlock();
    if (m_oldLayout)
        WriteIntField("Version", BlockVersion);
    for (int i = 0; i < list.GetCount(); ++i) {
        ZuProperty* property = list.Get(i);
        if (!IsStored(property))
            continue;
        if (m_oldLayout) {
            FieldWriteProperty(property);
            continue;
        }
        EntryType type = EntryTypeOf(property);
        BeginField("Property");
        WriteValueString(property->GetName());
        WriteValueString(type.text);
        WriteValueString(FlagsOf(property));
        WriteValue(*this, ValueOf(property, ShapeOf(type.code, true)));
        if (property->IsUserProperty()) {
            if (HasEnumTexts(property)) {
                ZuString texts("");
                if (ZuStringList* enums = property->GetEnumList(false)) {
                    enums->GetText(texts);
                    WriteValueString(texts.IsValid() ? texts.Buffer() : "");
                }
            } else {
                WriteValueDouble(property->GetMinLimit());
                WriteValueDouble(property->GetMaxLimit());
            }
        }
        EndField();
    }
    CloseFieldBlock();
    EndField();
    return true;
}

bool IMoxObject::FieldWriteProperties(ZuObject* list)
{
    PropertyList properties;
    properties.object = list;
    return WritePropertyBlock(properties);
}

bool IMoxObject::FieldWriteProperties(const ZuArrayTemplate<ZuProperty*>& list)
{
    PropertyList properties;
    properties.array = &list;
    return WritePropertyBlock(properties);
}

bool IMoxObject::ReadPropertyEntry(const char* name, const PropertyList& list, ZuObject* creator)
{
    ZuString typeText(ReadValueString());
    ZuString flags(ReadValueString());
    bool animatable = std::strchr(flags, 'A') != nullptr;
    bool animated = std::strchr(flags, '+') != nullptr;
    bool user = std::strchr(flags, 'U') != nullptr;
    ZuDataType* dataType = animatable ? FindDataType(typeText) : nullptr;
    // A property without a data type is written under its type code.
    int code = dataType ? DataTypeToPropertyType(dataType) : PropertyTypeFromName(typeText);

    ZuProperty* property = list.Find(name);
    if (!property && creator) {
        property = creator->CreateDynamicProperty(name, code, dataType, animatable, user, nullptr, false);
        if (!property && animatable)
            property = creator->CreateDynamicProperty(name, code, dataType, false, user, nullptr, false);
        if (property && !user)
            property->SetDefinitionFlag(ZuPropertyFlags::Unclaimed, true);
    }
    if (!property) {
        EndReadField();
        return false;
    }
    if (animated)
        property->SetStateFlag(ZuProperty::StateAnimated, true);
    FieldValue value(ShapeOf(code, true));
    ReadValue(*this, value);
    ApplyValue(property, value);
    if (user) {
        // Files may hold limits where the texts of such a property would
        // stand: a binary value that is no text is taken as limits.
        bool texts = HasEnumTexts(property) && (!IsBinary() || GetNextValueType() == 'S');
        if (texts) {
            if (GetRemainingValueCount() > 0)
                if (ZuStringList* enumList = property->GetEnumList(true))
                    enumList->SetText(ReadValueString());
        } else {
            double minimum = ReadValueDouble();
            double maximum = ReadValueDouble();
            property->SetLimits(minimum, maximum);
        }
    }
    EndReadField();
    return true;
}

bool IMoxObject::FieldReadProperties(ZuObject* list, ZuObject* creator)
{
    PropertyList properties;
    properties.object = list;
    return ReadPropertyBlock(properties, creator);
}

bool IMoxObject::FieldReadProperties(const ZuArrayTemplate<ZuProperty*>& list, ZuObject* creator)
{
    ZuMoxNameSet names;
    for (int i = 0; i < list.GetCount(); ++i) {
        bool added = false;
        int number = list[i] ? names.Insert(list[i]->GetName(), added) : -1;
        if (added)
            names.Value(number) = i;
    }
    PropertyList properties;
    properties.array = &list;
    properties.names = &names;
    return ReadPropertyBlock(properties, creator);
}

bool IMoxObject::ReadPropertyBlock(const PropertyList& list, ZuObject* creator)
{
    if (!FindField(m_oldLayout ? "Properties" : "Properties60"))
        return true;
    if (FieldHasBlock()) {
        EnterFieldBlock();
        if (m_oldLayout) {
            if (ReadFieldInt("Version", 0) > 99)
                for (int i = 0; i < list.GetCount(); ++i)
                    if (ZuProperty* property = list.Get(i); property && IsStored(property))
                        FieldReadProperty(property);
        } else if (int named = GetFieldInstanceCount("Property"); named > 0) {
            for (int n = 0; n < named; ++n)
                if (FindFieldInstance("Property", n)) {
                    ZuString name(ReadValueString());
                    ReadPropertyEntry(name, list, creator);
                }
        } else {
            // By position: each field is a property of its name.
            for (int i = 0; i < GetFieldCount(); ++i) {
                ZuString name(GetFieldName(i));
                int instances = GetFieldInstanceCount(name);
                for (int k = 0; k < instances; ++k)
                    if (SelectField(i, k))
                        ReadPropertyEntry(name, list, creator);
            }
        }
        LeaveFieldBlock();
    }
    EndReadField();
    return true;
}

bool IMoxObject::WriteObjectProperties(IZuObject* object)
{
    if (auto* model = object ? static_cast<ZuObject*>(object->QueryInterface(ZuInterfaceObject)) : nullptr)
        FieldWriteProperties(model);
    return true;
}

bool IMoxObject::ReadObjectProperties(IZuObject* object)
{
    if (auto* model = object ? static_cast<ZuObject*>(object->QueryInterface(ZuInterfaceObject)) : nullptr)
        FieldReadProperties(model, model);
    return true;
}

}  // namespace moxsdk_2005_08_beta1

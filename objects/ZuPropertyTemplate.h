#pragma once

#include "base/ZuString.h"
#include "base/ZuTime.h"
#include "base/ZugeRGBVector.h"
#include "base/ZugeTVector.h"
#include "objects/ZuProperty.h"

#include <new>
#include <type_traits>

// Type codes of the value types of property templates.
constexpr int GetPropertyTypeOf(const double*) { return ZuPropertyDouble; }
constexpr int GetPropertyTypeOf(const float*) { return ZuPropertyFloat; }
constexpr int GetPropertyTypeOf(const bool*) { return ZuPropertyBool; }
constexpr int GetPropertyTypeOf(const int*) { return ZuPropertyInt; }
constexpr int GetPropertyTypeOf(char* const*) { return ZuPropertyCharPtr; }
constexpr int GetPropertyTypeOf(const ZuTime*) { return ZuPropertyTime; }
constexpr int GetPropertyTypeOf(const ZuString*) { return ZuPropertyString; }
constexpr int GetPropertyTypeOf(ZuObject* const*) { return ZuPropertyObject; }
constexpr int GetPropertyTypeOf(const ZugeVector4*) { return ZuPropertyVector4D; }
constexpr int GetPropertyTypeOf(const ZugeTVector*) { return ZuPropertyVector3D; }
constexpr int GetPropertyTypeOf(const ZugeRGBAVector*) { return ZuPropertyColorRGBA; }
constexpr int GetPropertyTypeOf(const ZugeRGBVector*) { return ZuPropertyColorRGB; }
constexpr int GetPropertyTypeOf(ZuProperty* const*) { return ZuPropertyReference; }

// How a template's value cache is set up, copied into and out of value
// buffers, and handed to and taken from the owner's accessors.
template <class T, class = void>
struct ZuPropertyValueTraits
{
    static constexpr int Code = GetPropertyTypeOf(static_cast<const T*>(nullptr));
    static constexpr int Storage = Code;

    static T Initial() { return T(); }
    static void Read(const T& cache, void* buffer) { *static_cast<T*>(buffer) = cache; }
    static void Write(T& cache, const void* value) { cache = *static_cast<const T*>(value); }
    static T ForSetter(const void* value) { return *static_cast<const T*>(value); }
    static void FromGetter(T& cache, const T& value) { cache = value; }
};

// Enumerations behave as int values whose type code the holder sets (6).
template <class T>
struct ZuPropertyValueTraits<T, std::enable_if_t<std::is_enum_v<T>>>
{
    static_assert(sizeof(T) == sizeof(int), "enumeration values are stored as int");
    static constexpr int Code = ZuPropertyUnknown;
    static constexpr int Storage = ZuPropertyInt;

    static T Initial() { return T(0); }
    static void Read(const T& cache, void* buffer) { *static_cast<T*>(buffer) = cache; }
    static void Write(T& cache, const void* value) { cache = *static_cast<const T*>(value); }
    static T ForSetter(const void* value) { return *static_cast<const T*>(value); }
    static void FromGetter(T& cache, const T& value) { cache = value; }
};

// The vector members: the value buffers hold Components doubles; the
// cache keeps four, the last one fixed at its initial value.
template <class T, int Components, int LastCached, int LastForSetter>
struct ZuPropertyVectorTraits
{
    static constexpr int Code = GetPropertyTypeOf(static_cast<const T*>(nullptr));
    static constexpr int Storage = Code;

    static T Initial()
    {
        T value;
        for (int i = 0; i < 4; ++i)
            value[i] = i < 3 ? 0.0 : LastCached;
        return value;
    }
    static void Read(const T& cache, void* buffer)
    {
        auto* out = static_cast<double*>(buffer);
        for (int i = 0; i < Components; ++i)
            out[i] = cache[i];
    }
    static void Write(T& cache, const void* value)
    {
        const auto* in = static_cast<const double*>(value);
        for (int i = 0; i < Components; ++i)
            cache[i] = in[i];
    }
    static T ForSetter(const void* value)
    {
        const auto* in = static_cast<const double*>(value);
        return T(in[0], in[1], in[2], Components == 4 ? in[3] : double(LastForSetter));
    }
    static void FromGetter(T& cache, const T& value)
    {
        for (int i = 0; i < Components; ++i)
            cache[i] = value[i];
    }
};

template <>
struct ZuPropertyValueTraits<ZugeVector4> : ZuPropertyVectorTraits<ZugeVector4, 4, 0, 0>
{
};
template <>
struct ZuPropertyValueTraits<ZugeTVector> : ZuPropertyVectorTraits<ZugeTVector, 3, 1, 1>
{
};
template <>
struct ZuPropertyValueTraits<ZugeRGBVector> : ZuPropertyVectorTraits<ZugeRGBVector, 3, 1, 0>
{
};
template <>
struct ZuPropertyValueTraits<ZugeRGBAVector> : ZuPropertyVectorTraits<ZugeRGBAVector, 4, 0, 0>
{
};

// The typed properties: ZuProperty with a value cache of T. Without a
// getter the cache is the value; with one, the cache holds the last value
// read. A setter receives every written value and leaves the cache alone.
//
// A holder declares a member property in one line:
//     m_intensity.Declare("Intensity", this, &Holder::GetIntensity, &Holder::SetIntensity);
// (the accessors may be const getters, setters taking T or const T&, or
// nullptr). Properties made at run time use the dynamic constructor through
// Create; their owner destroys them.
template <class T>
class ZuPropertyTemplate : public ZuProperty
{
public:
    using Traits = ZuPropertyValueTraits<T>;
    using GetCall = ZuOwnerCall<T()>;
    using SetCall = ZuOwnerCall<void(const T&)>;

    ZuPropertyTemplate() : m_cache(Traits::Initial())
    {
        SetStorageType(Traits::Storage);
        SetType(Traits::Code);
    }
    // Attaches to owner under an owned copy of name (quotes dropped), sets
    // the state, the flags (dynamic, user-defined as asked), the data type,
    // the reference target and the type code, and adds the property to the
    // owner's list. Build it with new: the owner destroys it.
    ZuPropertyTemplate(ZuObject* owner, const char* name, ZuDataType* dataType, bool userDefined,
                       ZuProperty* target, int state)
        : m_cache(Traits::Initial())
    {
        SetStorageType(Traits::Storage);
        if (!BuildDynamic(owner, name, dataType, userDefined, target, state, Traits::Code))
            MarkIncomplete();
    }
    ~ZuPropertyTemplate() override = default;

    // The dynamic constructor on the heap; null when the property could not
    // be completed.
    static ZuPropertyTemplate* Create(ZuObject* owner, const char* name, ZuDataType* dataType, bool userDefined,
                                      ZuProperty* target, int state)
    {
        auto* property = new (std::nothrow) ZuPropertyTemplate(owner, name, dataType, userDefined, target, state);
        if (property && property->IsIncomplete()) {
            property->Destroy();
            return nullptr;
        }
        return property;
    }

    template <class Owner, class Getter, class Setter>
    void Register(const char* name, Owner* owner, Getter getter, Setter setter)
    {
        static_assert(std::is_base_of_v<ZuObject, Owner>, "properties belong to objects");
        ZuProperty::Register(name, owner, GetCall::Bind(getter), SetCall::Bind(setter));
    }
    // Register, then append to the owner's property list.
    template <class Owner, class Getter, class Setter>
    void Declare(const char* name, Owner* owner, Getter getter, Setter setter)
    {
        Register(name, owner, getter, setter);
        if (owner)
            owner->AddProperty(this);
    }

    void GetValue(void* buffer, int = 0, ZuTime = ZuTime()) override
    {
        if (ZuObject* owner = AccessorOwner<T()>(GetDefinition().m_getter))
            Traits::FromGetter(m_cache, GetCall::Call(GetDefinition().m_getter, owner));
        if (buffer)
            Traits::Read(m_cache, buffer);
    }
    void SetValue(const void* value, int = 0, ZuTime = ZuTime()) override
    {
        if (!value)
            return;
        // A listener that destroys the property waits for the end.
        ZuPlugBusyScope busy(this);
        NotifyEdit(nullptr, ZuEditValueChanging, this, value, &m_cache, nullptr);
        if (ZuObject* owner = AccessorOwner<void(const T&)>(GetDefinition().m_setter))
            SetCall::Call(GetDefinition().m_setter, owner, Traits::ForSetter(value));
        else
            Traits::Write(m_cache, value);
        NotifyEdit(nullptr, ZuEditValueChanged, this, value, nullptr, nullptr);
    }

    T Get()
    {
        T buffer = Traits::Initial();
        GetValue(&buffer, 0, ZuTime());
        return m_cache;
    }
    T Get(int index)
    {
        T buffer = Traits::Initial();
        GetValue(&buffer, index, ZuTime());
        return m_cache;
    }
    T Get(ZuTime time)
    {
        T buffer = Traits::Initial();
        GetValue(&buffer, 0, time);
        return m_cache;
    }
    template <class Any>
    T Get(const Any&, ZuTime time)
    {
        return Get(time);
    }
    void Set(const T& value) { SetValue(&value, 0, ZuTime()); }
    // As Set, to the setter or the cache, without the change notifications.
    void SetSilently(const T& value)
    {
        if (ZuObject* owner = AccessorOwner<void(const T&)>(GetDefinition().m_setter))
            SetCall::Call(GetDefinition().m_setter, owner, Traits::ForSetter(&value));
        else
            Traits::Write(m_cache, &value);
    }
    void Set(const T& value, int index) { SetValue(&value, index, ZuTime()); }
    void Set(const T& value, ZuTime time) { SetValue(&value, 0, time); }
    template <class Any>
    void Set(const T& value, const Any&, ZuTime time)
    {
        Set(value, time);
    }

    ZuPropertyTemplate& operator=(const T& value)
    {
        Set(value);
        return *this;
    }
    // Writes the other's value (its getter applied) through this property's
    // setter, and then into this cache as well.
    ZuPropertyTemplate& operator=(ZuPropertyTemplate& other)
    {
        T value = other.Get();
        SetValue(&value, 0, ZuTime());
        m_cache = value;
        return *this;
    }

    const T& GetCache() const { return m_cache; }

private:
    T m_cache;
};

// A property of the type code made at run time on owner, through the
// template of that code: 1, 2, 4, 7, 8, 9, 12 to 15 with their own, 6
// and 16 as int and bool properties given that code, 17 as a reference to
// target. Null for every other code.
ZuProperty* ZuCreatePropertyOfType(ZuObject* owner, const char* name, int type, ZuDataType* dataType,
                                   bool userDefined, ZuProperty* target);

#pragma once

#include "base/ZuString.h"
#include "base/ZuTime.h"
#include "objects/ZuObject.h"
#include "objects/ZuPlug.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

class ZuDataType;
class ZuPropertyNameIndex;
class ZuStringList;

// Type codes of properties; the scene files write and read their names.
enum EPropertyType
{
    ZuPropertyUnknown = 0,
    ZuPropertyInt = 1,
    ZuPropertyBool = 2,
    ZuPropertyFloat = 3,
    ZuPropertyDouble = 4,
    ZuPropertyCharPtr = 5,
    ZuPropertyEnum = 6,
    ZuPropertyTime = 7,
    ZuPropertyString = 8,
    ZuPropertyObject = 9,
    ZuPropertyEventType = 10,
    ZuPropertyStringList = 11,
    ZuPropertyVector4D = 12,
    ZuPropertyVector3D = 13,
    ZuPropertyColorRGB = 14,
    ZuPropertyColorRGBA = 15,
    ZuPropertyAction = 16,
    ZuPropertyReference = 17,
    ZuPropertyTypeCount = 18,
};

// A member function of a property's owner, held without its class and
// signature: the typed side that bound it (ZuOwnerCall) calls it back. The
// call is made only on an owner of the member's class and through the
// signature it was bound with.
struct ZuOwnerMember
{
    // Member function pointers of one class all take this room.
    using Function = void (ZuObject::*)();
    using Caller = void (*)();

    alignas(Function) unsigned char m_function[sizeof(Function)] = {};
    Caller m_caller = nullptr;
    int (*m_classId)() = nullptr;
    const void* m_signature = nullptr;

    bool IsSet() const { return m_caller != nullptr; }
    bool operator==(const ZuOwnerMember& other) const;
};

// An owner member as a property's definition keeps it: one record per
// distinct member for the whole process, so that the properties of every
// instance of a holder share their accessors instead of each holding a copy.
class ZuSharedOwnerMember
{
public:
    ZuSharedOwnerMember() = default;
    ZuSharedOwnerMember(const ZuOwnerMember& member) : m_record(Share(member)) {}
    ZuSharedOwnerMember& operator=(const ZuOwnerMember& member)
    {
        m_record = Share(member);
        return *this;
    }

    bool IsSet() const { return m_record != nullptr; }
    const ZuOwnerMember& Get() const { return m_record ? *m_record : s_unset; }
    // One record per member: equal members share the same record.
    const ZuOwnerMember* GetRecord() const { return m_record; }
    operator const ZuOwnerMember&() const { return Get(); }

private:
    // The process's record of the member; null for an unset member, or when
    // the table cannot grow (the accessor is then not kept).
    static const ZuOwnerMember* Share(const ZuOwnerMember& member);

    static const ZuOwnerMember s_unset;
    const ZuOwnerMember* m_record = nullptr;
};

template <class Signature>
class ZuOwnerCall;

// Binds owner members callable as R(A...) and calls them.
template <class R, class... A>
class ZuOwnerCall<R(A...)>
{
public:
    template <class Owner, class FR, class... FA>
    static ZuOwnerMember Bind(FR (Owner::*function)(FA...))
    {
        return Make<Owner, FR (ZuObject::*)(FA...)>(function);
    }
    template <class Owner, class FR, class... FA>
    static ZuOwnerMember Bind(FR (Owner::*function)(FA...) const)
    {
        return Make<Owner, FR (ZuObject::*)(FA...) const>(function);
    }
    static ZuOwnerMember Bind(std::nullptr_t) { return ZuOwnerMember(); }

    // True when member was bound through this signature for owner's class.
    static bool Fits(const ZuOwnerMember& member, const ZuObject* owner)
    {
        return member.m_caller && member.m_signature == &s_signature && owner && owner->IsA(member.m_classId());
    }
    // Only after Fits.
    static R Call(const ZuOwnerMember& member, ZuObject* owner, A... args)
    {
        auto caller = reinterpret_cast<R (*)(ZuObject*, const unsigned char*, A...)>(member.m_caller);
        return caller(owner, member.m_function, args...);
    }

private:
    template <class Owner, class Erased, class F>
    static ZuOwnerMember Make(F function)
    {
        static_assert(std::is_base_of_v<ZuObject, Owner>, "owner members belong to an object class");
        ZuOwnerMember member;
        Erased erased = static_cast<Erased>(function);
        static_assert(sizeof erased == sizeof member.m_function, "member function pointers of one size");
        std::memcpy(member.m_function, &erased, sizeof erased);
        member.m_caller = reinterpret_cast<ZuOwnerMember::Caller>(&Invoke<Erased>);
        member.m_classId = &Owner::ClassId;
        member.m_signature = &s_signature;
        return member;
    }
    template <class Erased>
    static R Invoke(ZuObject* owner, const unsigned char* function, A... args)
    {
        Erased member;
        std::memcpy(&member, function, sizeof member);
        if constexpr (std::is_void_v<R>)
            (owner->*member)(args...);
        else
            return (owner->*member)(args...);
    }

    static inline const char s_signature = 0;
};

using ZuEnumTextCall = ZuOwnerCall<const char*(int)>;

// The definition of a property: flags, name, label, type, accessors,
// limits and enum texts. A property shares its definition with every
// property of the same one (a record for the process) while it has no
// details and no owned name.
struct ZuPropertyFlags
{
    // What few properties set, kept apart: the label, the data type, the
    // limits and the enum texts.
    struct Details
    {
        char* m_label = nullptr;
        ZuDataType* m_dataType = nullptr;
        double m_minimum = 0.0;
        double m_maximum = 100.0;
        ZuStringList* m_enumTexts = nullptr;
    };

    // Definition flags.
    static constexpr unsigned Dynamic = 0x1;
    static constexpr unsigned Animatable = 0x2;
    static constexpr unsigned List = 0x4;
    static constexpr unsigned ObjectList = 0x8;
    static constexpr unsigned WorldSlot = 0x10;
    static constexpr unsigned OwnedName = 0x20;
    static constexpr unsigned UserDefined = 0x40;
    // Made by the scene-file reader and not yet claimed by a declaration.
    static constexpr unsigned Unclaimed = 0x80;
    static constexpr unsigned ReferenceMark = 0x100;
    static constexpr unsigned EnumTextCallback = 0x200;

    ZuPropertyFlags() = default;
    // The details are copied (the label and enum texts as pointers).
    ZuPropertyFlags(const ZuPropertyFlags& other);
    ZuPropertyFlags& operator=(const ZuPropertyFlags& other);
    ~ZuPropertyFlags() { delete m_details; }

    char* GetLabel() const { return m_details ? m_details->m_label : nullptr; }
    ZuDataType* GetDataType() const { return m_details ? m_details->m_dataType : nullptr; }
    double GetMinimum() const { return m_details ? m_details->m_minimum : Details().m_minimum; }
    double GetMaximum() const { return m_details ? m_details->m_maximum : Details().m_maximum; }
    ZuStringList* GetEnumTexts() const { return m_details ? m_details->m_enumTexts : nullptr; }
    // Made on first use; null when memory runs out.
    Details* EditDetails();
    // False when the details of a copy could not be made.
    bool HasDetailsOf(const ZuPropertyFlags& other) const { return m_details || !other.m_details; }

    void SetFlag(unsigned bits, bool on) { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }
    // The callback is a member of the owner; flag 0x200 follows whether one is given.
    template <class Owner>
    void SetEnumTextCallback(const char* (Owner::*callback)(int))
    {
        StoreEnumTextCallback(ZuEnumTextCall::Bind(callback));
    }
    template <class Owner>
    void SetEnumTextCallback(const char* (Owner::*callback)(int) const)
    {
        StoreEnumTextCallback(ZuEnumTextCall::Bind(callback));
    }
    void SetEnumTextCallback(std::nullptr_t) { StoreEnumTextCallback(ZuOwnerMember()); }
    void StoreEnumTextCallback(const ZuOwnerMember& callback)
    {
        m_enumTextCallback = callback;
        SetFlag(EnumTextCallback, callback.IsSet());
    }

    unsigned m_flags = 0;
    int m_type = ZuPropertyUnknown;
    // Owned (freed with the property) only with OwnedName, and then not
    // when it is a text of ZuProperty::KeepLastingName.
    const char* m_name = "";
    ZuSharedOwnerMember m_getter;
    ZuSharedOwnerMember m_setter;
    ZuSharedOwnerMember m_enumTextCallback;
    // Null while every detail has its default. The label and the enum texts
    // are owned by the property.
    Details* m_details = nullptr;
};

class ZuProperty;

// What GetFlags hands out for an edit: a copy of the property's definition,
// which the property takes when the edit ends (with the full expression).
class ZuPropertyFlagsEdit
{
public:
    explicit ZuPropertyFlagsEdit(ZuProperty* property);
    ~ZuPropertyFlagsEdit();
    ZuPropertyFlagsEdit(const ZuPropertyFlagsEdit&) = delete;
    ZuPropertyFlagsEdit& operator=(const ZuPropertyFlagsEdit&) = delete;

    ZuPropertyFlags* operator->() { return &m_edited; }
    ZuPropertyFlags& operator*() { return m_edited; }

private:
    ZuProperty* m_property;
    ZuPropertyFlags m_edited;
    // False when the details could not be copied: the edit is then dropped.
    bool m_complete;
};

// A named, typed value of an owner object. The value lives in the owner,
// reached through a getter and a setter of the owner, or in the value cache
// of the typed subclasses (ZuPropertyTemplate). Every change of a value, a
// name, a limit or the state is announced through the plug's notifications,
// which a property with an owner passes to it.
//
// A property made at run time (the dynamic constructors, the factory of its
// owner) belongs to its owner, which destroys it; a member property of a
// holder lives and dies with the holder.
class ZuProperty : public ZuPlug
{
public:
    // State bits.
    static constexpr unsigned StateListMark = 1;
    static constexpr unsigned StateDisabled = 4;
    static constexpr unsigned StateAnimated = 8;
    static constexpr unsigned StateNotStored = 16;
    static constexpr unsigned StateReadOnly = 32;

    ZuProperty();
    ZuProperty(const ZuProperty&) = delete;
    ZuProperty& operator=(const ZuProperty&) = delete;

    ZU_CLASS(ZuProperty, ZuPlug)

protected:
    ~ZuProperty() override;

public:
    // Leaving an owner also leaves the owner's world.
    bool SetOwner(ZuPlug* plug) override;

    // Numeric access by type code; what does not apply answers 0 or false.
    virtual int GetInt();
    virtual bool SetInt(int value);
    virtual double GetDouble();
    virtual bool SetDouble(double value);
    // Three components for Vector3D and ColorRGB, four for Vector4D and
    // ColorRGBA, one for the numeric codes.
    virtual bool GetDoubleArray(double* values);
    virtual bool SetDoubleArray(const double* values);
    // With makeUnique the text first takes a number that no other property
    // of the owner has; quote characters are dropped.
    virtual void Rename(const char* text, bool makeUnique);
    // Read and write the value; the base has none. The typed subclasses
    // ignore index and time.
    virtual void GetValue(void* buffer, int index = 0, ZuTime time = ZuTime());
    virtual void SetValue(const void* value, int index = 0, ZuTime time = ZuTime());
    // A new property of the same type on owner, under a free name.
    virtual ZuProperty* CloneProperty(ZuObject* owner);
    virtual void SetFromText(const char* text);
    // Through SetValue, only between properties of the same type code.
    virtual void CopyValue(ZuProperty* other);
    virtual void Copy(ZuProperty* other);

    // A name the library gives run-time properties over and over, kept for
    // the life of the process: a property named so points at the text
    // rather than at a copy of its own, so that its definition can be shared.
    // The flag word shows an owned name all the same. False for a text with
    // a quote, or when the table is full (such names are copied).
    static bool KeepLastingName(const char* text);

    // Declaration: attaches to the owner and keeps the name text itself.
    void Register(const char* name, ZuObject* owner, const ZuOwnerMember& getter, const ZuOwnerMember& setter);
    void SetType(int code);
    int GetType() const { return m_definition->m_type; }
    void SetNameAndType(const char* name, int code);
    const char* GetName() const { return m_definition->m_name; }
    const char* GetLabel() const { return m_definition->GetLabel(); }
    void SetLabel(const char* text);
    void SetDataType(ZuDataType* dataType);
    // The explicit data type, else the one of the type code.
    ZuDataType* GetDataType() const;
    static ZuDataType* GetDataTypeOf(const ZuPropertyFlags& definition);
    ZuPropertyFlagsEdit GetFlags() { return ZuPropertyFlagsEdit(this); }
    const ZuPropertyFlags* GetFlags() const { return m_definition; }
    const ZuPropertyFlags& GetDefinition() const { return *m_definition; }
    unsigned GetFlagWord() const { return m_definition->m_flags; }
    void SetFlagWord(unsigned flags);
    // The definition flags of bits on or off, and the enum-text callback
    // (the callbacks ZuPropertyFlags::SetEnumTextCallback takes).
    void SetDefinitionFlag(unsigned bits, bool on);
    template <class Callback>
    void SetEnumTextCallback(Callback callback)
    {
        ZuPropertyFlags bound;
        bound.SetEnumTextCallback(callback);
        StoreEnumTextCallback(bound.m_enumTextCallback);
    }
    void StoreEnumTextCallback(const ZuOwnerMember& callback);
    // Takes edited as the definition, shared when it can be; false (and the
    // definition unchanged) when memory runs out.
    bool AdoptDefinition(const ZuPropertyFlags& edited);
    bool IsDynamic() const { return HasFlag(ZuPropertyFlags::Dynamic); }
    bool IsAnimatable() const { return HasFlag(ZuPropertyFlags::Animatable); }
    bool IsList() const { return HasFlag(ZuPropertyFlags::List); }
    bool IsObjectList() const { return HasFlag(ZuPropertyFlags::ObjectList); }
    bool IsUserProperty() const { return HasFlag(ZuPropertyFlags::UserDefined); }
    bool IsUnclaimed() const { return HasFlag(ZuPropertyFlags::Unclaimed); }

    // State changes always notify (state 31), even when no bit changed.
    void SetStateFlag(unsigned bits, bool on);
    void SetState(unsigned state);
    unsigned GetState() const { return m_state; }
    bool IsStateFlagSet(unsigned bits) const { return (m_state & bits) != 0; }
    bool IsAnimated() const { return IsStateFlagSet(StateAnimated); }
    void SetEnabled(bool enabled) { SetStateFlag(StateDisabled, !enabled); }
    bool IsEnabled() const { return !IsStateFlagSet(StateDisabled); }
    void SetStateFlag32(bool on) { SetStateFlag(StateReadOnly, on); }

    // Limits describe the value; nothing clamps to them. A change notifies
    // (state 31); setting the stored values does not.
    bool SetLimits(double minimum, double maximum);
    bool SetMinLimit(double minimum) { return SetLimits(minimum, GetMaxLimit()); }
    bool SetMaxLimit(double maximum) { return SetLimits(GetMinLimit(), maximum); }
    double GetMinLimit() const { return m_definition->GetMinimum(); }
    double GetMaxLimit() const { return m_definition->GetMaximum(); }

    // Null for a property with an enum-text callback.
    ZuStringList* GetEnumList(bool create);
    // Null when there is no text for the index.
    const char* GetEnumText(int index);

    ZuObject* GetOwnerObject() const;
    bool IsReference() const { return GetType() == ZuPropertyReference; }
    void ConnectReference(ZuProperty* target);
    // A reference's target (its first source); any other property itself.
    ZuProperty* GetReferencedProperty();
    // Destinations that are properties; 0 for a child plug.
    int GetDestinationCount();

    const char* GetTypeName() const;
    bool IsNumeric() const;
    bool IsVector() const;
    int GetWorldSlot() const { return m_worldSlot; }

    // For properties made with new outside the dynamic constructors: the
    // owner destroys the property when it removes it.
    void MarkOwnedByOwner() { SetMark(MarkOwned, true); }
    bool IsOwnedByOwner() const { return HasMark(MarkOwned); }
    // Set for good once an object's list takes the property: one never
    // listed is in no list, and adding it needs no search of the list.
    void MarkListed() { SetMark(MarkWasListed, true); }
    bool WasListed() const { return HasMark(MarkWasListed); }
    // The type code of the value GetValue writes and SetValue reads; 0 for none.
    int GetStorageType() const { return int(GetSubclassBits() & StorageBits); }

protected:
    // The steps of the dynamic constructors; false (and nothing attached)
    // when the name could not be copied.
    bool BuildDynamic(ZuObject* owner, const char* name, ZuDataType* dataType, bool userDefined,
                      ZuProperty* target, int state, int code);
    // Codes 0 to 31 (the template value types use up to 17).
    void SetStorageType(int code) { SetSubclassBits(StorageBits, unsigned(code)); }
    // The dynamic constructors of the typed subclasses record here whether
    // they completed.
    void MarkIncomplete() { SetMark(MarkIncompleteBuild, true); }
    bool IsIncomplete() const { return HasMark(MarkIncompleteBuild); }
    // The owner, when the accessor was bound for this signature and its class.
    template <class Signature>
    ZuObject* AccessorOwner(const ZuOwnerMember& accessor) const
    {
        ZuObject* owner = accessor.IsSet() ? GetOwnerObject() : nullptr;
        return ZuOwnerCall<Signature>::Fits(accessor, owner) ? owner : nullptr;
    }

private:
    friend class ZuWorld;
    friend class ZuPropertyNameIndex;

    bool HasFlag(unsigned bit) const { return (m_definition->m_flags & bit) != 0; }
    // In the plug's subclass bits: the storage code, then the marks.
    static constexpr unsigned StorageBits = 0x1f;
    static constexpr unsigned MarkOwned = 0x20;
    static constexpr unsigned MarkWasListed = 0x40;
    static constexpr unsigned MarkOwnsDefinition = 0x80;
    static constexpr unsigned MarkIncompleteBuild = 0x100;
    // A name index holds the property as its own (ZuPropertyNameIndex::HolderOf).
    static constexpr unsigned MarkNameIndexed = 0x200;
    bool HasMark(unsigned mark) const { return (GetSubclassBits() & mark) != 0; }
    void SetMark(unsigned mark, bool on) { SetSubclassBits(mark, on ? mark : 0); }
    bool OwnsDefinition() const { return HasMark(MarkOwnsDefinition); }
    // Edits the definition (its own copy, or a copy then shared); false when
    // memory runs out.
    template <class Edit>
    bool EditDefinition(Edit edit);
    // The name, owned or not; the previous owned name is freed.
    bool StoreName(const char* name, bool owned);
    // Around every change of the name, for the name index that holds the property.
    void BeginNameChange();
    void EndNameChange();
    void SetWorldSlot(int slot) { m_worldSlot = slot; }
    // Replaces the name with an owned copy without quote characters.
    bool StoreOwnedName(const char* text);
    ZuString MakeUniqueName(const char* text) const;
    // True when the value storage can serve the type code.
    bool StorageServes(int code) const;
    // How the numeric access reads and writes the value of the type code.
    enum ENumericKind
    {
        NumericNone,
        NumericInt,
        NumericBool,
        NumericFloat,
        NumericDouble,
        NumericVector,
    };
    ENumericKind GetNumericKind() const;

    // In this order the members fill the plug's tail and leave the typed
    // subclasses room for a value from the next word.
    // The property's identifier in its owner's world; -1 for none.
    int m_worldSlot = -1;
    // A record of the process, or the property's own (MarkOwnsDefinition).
    const ZuPropertyFlags* m_definition;
    unsigned m_state;
};

// The plug when it is a property, else null.
ZuProperty* AsProperty(ZuPlug* plug);
// Null for a null property or an index beyond the property connections.
ZuProperty* GetSourceProperty(ZuProperty* property, int index);
ZuProperty* GetDestinationProperty(ZuProperty* property, int index);

// 0 when no name matches exactly.
int PropertyTypeFromName(const char* name);
// "" for codes without a name.
const char* GetPropertyTypeName(int code);
bool IsNumericPropertyType(int code);
// Truncated toward zero with the range of int kept; NaN gives 0.
int TruncateToInt(double value);
bool IsVectorPropertyType(int code);
int DataTypeToPropertyType(const ZuDataType* dataType);
ZuDataType* PropertyTypeToDataType(int code);
ZuString PropertyValueToText(ZuProperty* property);

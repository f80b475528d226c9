/*
 * Holds a property's definition and converts its value to and from numbers, arrays and text. Equal
 * definitions are one record shared through a process-wide table; a property has a record of its
 * own only when it has a name copy, label, enum texts or limits, or when the table has no room.
 * Edits mostly run through EditDefinition, which changes a copy, and AdoptDefinition, which shares
 * or keeps it. The naming methods bracket each change with BeginNameChange and EndNameChange so
 * that a name index can follow. Value access first checks that the storage type fits the declared
 * type.
 */
#include "objects/ZuProperty.h"

#include "base/ZuHeap.h"
#include "base/ZuOpenHash.h"
#include "base/ZuStringList.h"
#include "objects/ZuDataType.h"
#include "objects/ZuPropertyNameIndex.h"
#include "objects/ZuPropertyTemplate.h"
#include "objects/ZuWorld.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <atomic>
#include <mutex>
#include <new>

namespace {

// Room for the value of any type code but the string (12 to 15: four doubles).
struct ValueBuffer
{
    // Zeroed, so that a GetValue that writes nothing reads back as 0, false or null. The 32 bytes
    // are four doubles of 8.
    alignas(16) unsigned char bytes[32] = {};
    void* Get() { return bytes; }
    template <class T>
    T As() const
    {
        // Copied out byte by byte, as reading the array through a pointer of another type would
        // break the aliasing rules.
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
};

// Indexed by type code, so the order must follow the codes. PropertyTypeFromName searches the same
// table, and upper and lower case count there.
const char* const TypeNames[ZuPropertyTypeCount] = {
    "unknown", "int",      "bool",  "float",      "double",   "charptr",  "enum",      "ZuTime",    "ZuString",
    "object",  "event",    "stringlist", "Vector4D", "Vector3D", "ColorRGB", "ColorRGBA", "Action", "Reference",
};

int VectorComponents(int code)
{
    return code == ZuPropertyVector4D || code == ZuPropertyColorRGBA ? 4 : 3;
}

// A finite value beyond the float range becomes an infinity of the same sign, because the plain
// cast is undefined there: 1e39 gives plus infinity, -1e39 minus infinity. NaN and infinities go
// through the cast unchanged.
float NarrowToFloat(double value)
{
    if (std::isfinite(value) && std::fabs(value) > double(FLT_MAX))
        return std::copysign(HUGE_VALF, float(value > 0 ? 1 : -1));
    return float(value);
}

// The decimal text of digits plus one; leading zeros dropped.
ZuString IncrementDecimal(const char* digits)
{
    // The last digit is kept even when it is zero, so 000 becomes 0 and is then raised to 1.
    while (digits[0] == '0' && digits[1] != 0)
        ++digits;
    ZuString number(digits);
    int i = number.GetLen() - 1;
    // Adds one from the right with a carry, on the text itself, so no length of number overflows:
    // 199 becomes 200. When all digits are nines the loop runs off the left end and 999 becomes
    // 1000.
    for (; i >= 0; --i) {
        if (number[i] != '9') {
            ++number[i];
            return number;
        }
        number[i] = '0';
    }
    return ZuString("1") + number;
}

// Null and the empty text count as the same.
bool SameText(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// The index-th peer that is a property, among sources or destinations.
ZuProperty* NthPropertyPeer(ZuPlug* plug, bool sources, int index)
{
    if (!plug || index < 0)
        return nullptr;
    int count = sources ? plug->GetSrcCount() : plug->GetDstCount();
    for (int i = 0; i < count; ++i) {
        ZuProperty* peer = AsProperty(sources ? plug->GetSrc(i) : plug->GetDst(i));
        // The index counts down on property peers alone: with peers plug, property, property,
        // index 1 gives the third.
        if (peer && index-- == 0)
            return peer;
    }
    return nullptr;
}

// The one table of its kind for the process, never destroyed: properties of
// objects that outlive the static destructors still point into it.
template <class Table>
Table& ProcessTable()
{
    // Built in raw static storage, so no destructor is registered for it. The language lets one
    // thread run the initialisation of the static pointer while others wait.
    alignas(Table) static unsigned char storage[sizeof(Table)];
    static Table* table = new (storage) Table;
    return *table;
}

// The texts of ZuProperty::KeepLastingName. Few and fixed by the code that
// names them, so a walk finds them; readers take no lock.
class LastingNames
{
public:
    static LastingNames& Global() { return ProcessTable<LastingNames>(); }

    // The kept text of the same bytes, or null.
    const char* Find(const char* text) const
    {
        // Pairs with the release store in Keep: a reader that sees a count also sees the texts
        // below it.
        int count = m_count.load(std::memory_order_acquire);
        for (int i = 0; i < count; ++i)
            if (m_texts[i][0] == text[0] && std::strcmp(m_texts[i], text) == 0)
                return m_texts[i];
        return nullptr;
    }
    // Compares pointers, not bytes. A property's own copy with the same letters as a kept text is
    // not held here and must still be freed.
    bool Holds(const char* text) const
    {
        int count = m_count.load(std::memory_order_acquire);
        for (int i = 0; i < count; ++i)
            if (m_texts[i] == text)
                return true;
        return false;
    }
    // Keeps the pointer itself, so the text must last as long as the process. A text with the same
    // bytes as a kept one succeeds without taking room; a new one fails once the 64 places are
    // full.
    bool Keep(const char* text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (Find(text))
            return true;
        int count = m_count.load(std::memory_order_relaxed);
        if (count == Capacity)
            return false;
        // The text is written before the count goes up, or a reader without the lock could meet a
        // null entry.
        m_texts[count] = text;
        m_count.store(count + 1, std::memory_order_release);
        return true;
    }

private:
    static constexpr int Capacity = 64;
    std::mutex m_mutex;
    std::atomic<int> m_count{0};
    const char* m_texts[Capacity] = {};
};

// An owned name the property must free: not a kept text.
bool HoldsNameCopy(const ZuPropertyFlags& definition)
{
    // StoreOwnedName sets the flag for a kept text too, so the flag alone does not tell whether
    // the name may be freed.
    return (definition.m_flags & ZuPropertyFlags::OwnedName) && !LastingNames::Global().Holds(definition.m_name);
}

// One record per distinct value of Record, kept for the life of the
// process; Traits gives the hash and the equality of values. The thread
// remembers the last record of each of RecentSlots hash values (room taken
// from every thread's stack).
template <class Record, class Traits, unsigned RecentSlots>
class SharedRecords
{
public:
    static SharedRecords& Global() { return ProcessTable<SharedRecords>(); }

    // Null when the table cannot grow.
    const Record* Share(const Record& value)
    {
        unsigned hash = Traits::Hash(value);
        // Objects of a class share the same few values over and over: the
        // thread's last ones are found without the lock. Records never die.
        static_assert((RecentSlots & (RecentSlots - 1)) == 0, "a power of two");
        // The low bits of the hash pick the slot: with 128 slots, hash 130 falls in slot 2.
        // Different hashes can meet in one slot, so the value is compared before the record is
        // used, and a miss goes on to the table and refills the slot.
        static thread_local const Record* recent[RecentSlots];
        const Record*& slot = recent[hash & (RecentSlots - 1)];
        if (slot && Traits::Equal(*slot, value))
            return slot;
        std::lock_guard<std::mutex> lock(m_mutex);
        int at = m_index.At(Place(hash, value));
        if (at >= 0)
            return slot = m_records[at];
        // Room in the index is made before a record is created, so that failing here leaves
        // nothing to undo.
        if (!m_index.Reserve([this](int held) { return Traits::Hash(*m_records[held]); }))
            return nullptr;
        auto* record = new (std::nothrow) Record(value);
        if (!record)
            return nullptr;
        int added = m_records.AddDoubling(record);
        if (added < 0) {
            delete record;
            return nullptr;
        }
        // The place is worked out again because the one found before Reserve need not hold once
        // the index has grown.
        m_index.Set(Place(hash, value), added);
        return slot = record;
    }

private:
    int Place(unsigned hash, const Record& value) const
    {
        return m_index.Place(hash, [this, &value](int held) { return Traits::Equal(*m_records[held], value); });
    }

    std::mutex m_mutex;
    ZuArrayTemplate<Record*> m_records;
    ZuOpenHash m_index;
};

// Folds one word into the hash. The multiplication carries low bits upwards and makes the order of
// the words count, which is why callers return the high half.
std::uint64_t MixHash(std::uint64_t bits, std::uint64_t word)
{
    return (bits ^ word) * 0x9E3779B97F4A7C15ull;
}

struct OwnerMemberTraits
{
    // Takes the function bytes eight at a time, the last piece padded with zeros; 20 bytes would
    // go in as 8, 8 and 4. The class id and signature are left out, which is allowed because Equal
    // compares them as well.
    static unsigned Hash(const ZuOwnerMember& member)
    {
        std::uint64_t bits = reinterpret_cast<std::uintptr_t>(member.m_caller);
        for (size_t i = 0; i < sizeof member.m_function; i += sizeof(std::uint64_t)) {
            std::uint64_t word = 0;
            std::memcpy(&word, member.m_function + i, std::min(sizeof word, sizeof member.m_function - i));
            bits = MixHash(bits, word);
        }
        return unsigned(bits >> 32);
    }
    static bool Equal(const ZuOwnerMember& a, const ZuOwnerMember& b) { return a == b; }
};

// Definitions that can be shared: no details but a data type, and a name
// that is no copy of the property's own. The name, the data type and the
// accessors are compared as pointers, the accessors being shared records.
struct DefinitionTraits
{
    // Must use nothing that Equal ignores, or equal definitions would miss each other. Limits and
    // texts are left out: in a definition that can be shared they have their default values.
    static unsigned Hash(const ZuPropertyFlags& definition)
    {
        std::uint64_t bits = MixHash(definition.m_flags, std::uint64_t(unsigned(definition.m_type)));
        bits = MixHash(bits, reinterpret_cast<std::uintptr_t>(definition.m_name));
        bits = MixHash(bits, reinterpret_cast<std::uintptr_t>(definition.m_getter.GetRecord()));
        bits = MixHash(bits, reinterpret_cast<std::uintptr_t>(definition.m_setter.GetRecord()));
        bits = MixHash(bits, reinterpret_cast<std::uintptr_t>(definition.m_enumTextCallback.GetRecord()));
        bits = MixHash(bits, reinterpret_cast<std::uintptr_t>(definition.GetDataType()));
        return unsigned(bits >> 32);
    }
    static bool Equal(const ZuPropertyFlags& a, const ZuPropertyFlags& b)
    {
        return a.m_flags == b.m_flags && a.m_type == b.m_type && a.m_name == b.m_name &&
               a.m_getter.GetRecord() == b.m_getter.GetRecord() && a.m_setter.GetRecord() == b.m_setter.GetRecord() &&
               a.m_enumTextCallback.GetRecord() == b.m_enumTextCallback.GetRecord() && SameDetails(a, b);
    }
    // Labels, enum texts and name copies are freed with the one property that has them, so a
    // definition that points to any of these must not be seen by others. Limits other than the
    // defaults also keep a definition private.
    static bool CanShare(const ZuPropertyFlags& definition)
    {
        return OnlyDataType(definition.m_details) && !HoldsNameCopy(definition);
    }

private:
    // Limits are compared to the bit: -0 is a limit of its own.
    static bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
    // Details that were made but hold only defaults pass as shareable. SameDetails still tells
    // them from a null pointer, so the two cases become separate records.
    static bool OnlyDataType(const ZuPropertyFlags::Details* details)
    {
        const ZuPropertyFlags::Details defaults;
        return !details || (!details->m_label && !details->m_enumTexts &&
                            SameBits(details->m_minimum, defaults.m_minimum) &&
                            SameBits(details->m_maximum, defaults.m_maximum));
    }
    static bool SameDetails(const ZuPropertyFlags& a, const ZuPropertyFlags& b)
    {
        if (!a.m_details || !b.m_details)
            return !a.m_details && !b.m_details;
        return a.m_details->m_dataType == b.m_details->m_dataType && a.m_details->m_label == b.m_details->m_label &&
               a.m_details->m_enumTexts == b.m_details->m_enumTexts &&
               SameBits(a.m_details->m_minimum, b.m_details->m_minimum) &&
               SameBits(a.m_details->m_maximum, b.m_details->m_maximum);
    }
};

// A node alone uses about 90 definitions and 40 accessors.
using SharedOwnerMembers = SharedRecords<ZuOwnerMember, OwnerMemberTraits, 128>;
using SharedDefinitions = SharedRecords<ZuPropertyFlags, DefinitionTraits, 512>;

// What a property starts with.
const ZuPropertyFlags* EmptyDefinition()
{
    // If the table cannot take even this record, a static one stands in, so a property has a
    // definition from its first moment. Neither is marked as the property's own, and so neither is
    // deleted.
    static const ZuPropertyFlags* empty = [] {
        const ZuPropertyFlags* shared = SharedDefinitions::Global().Share(ZuPropertyFlags());
        alignas(ZuPropertyFlags) static unsigned char fallback[sizeof(ZuPropertyFlags)];
        return shared ? shared : new (fallback) ZuPropertyFlags;
    }();
    return empty;
}

// The empty definition with the type code; null where the table could not
// take it.
const ZuPropertyFlags* TypedEmptyDefinition(int code)
{
    // Filled for all codes at the first call, so later calls are a plain array read. The code must
    // be in range, which SetType checks before calling.
    struct Typed
    {
        const ZuPropertyFlags* m_records[ZuPropertyTypeCount];
        Typed()
        {
            for (int i = 0; i < ZuPropertyTypeCount; ++i) {
                ZuPropertyFlags definition;
                definition.m_type = i;
                m_records[i] = SharedDefinitions::Global().Share(definition);
            }
        }
    };
    static const Typed typed;
    return typed.m_records[code];
}

} // namespace

// NaN gives 0 and values out of range stop at the nearest limit, because the plain cast is
// undefined for them: 3e9 gives 2147483647, while -2.9 gives -2.
int TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

ZuProperty::ZuProperty()
    : m_definition(EmptyDefinition()), m_state(0)
{
}

// The owner and the index are told first, while the name can still be read. The texts are then
// freed before the definition that points to them; a shared definition has no label, enum texts or
// name copy, so only private ones have something to free.
ZuProperty::~ZuProperty()
{
    ZuObject* owner = GetOwnerObject();
    if (owner)
        owner->ForgetProperty(this);
    // An object that lists the property without owning it forgets it too,
    // rather than keep a dangling entry.
    if (HasMark(MarkNameIndexed))
        if (ZuPropertyNameIndex* index = ZuPropertyNameIndex::HolderOf(this))
            index->GetObject()->ForgetProperty(this);
    delete m_definition->GetEnumTexts();
    if (HoldsNameCopy(*m_definition))
        ZuHeapFree(const_cast<char*>(m_definition->m_name));
    ZuHeapFree(m_definition->GetLabel());
    if (OwnsDefinition())
        delete m_definition;
}

// Definitions of the property

template <class Edit>
bool ZuProperty::EditDefinition(Edit edit)
{
    // A definition of the property's own that stays its own is edited in place.
    if (OwnsDefinition() && !DefinitionTraits::CanShare(*m_definition)) {
        // Writing through the cast is allowed because this record belongs to this property alone.
        // A shared record is seen by other properties, so it is replaced by another and not
        // written to.
        auto* own = const_cast<ZuPropertyFlags*>(m_definition);
        edit(*own);
        // Dropping an owned name can make it shareable; if the table cannot
        // take it, the property keeps its own.
        if (DefinitionTraits::CanShare(*own))
            AdoptDefinition(ZuPropertyFlags(*own));
        return true;
    }
    ZuPropertyFlags edited(*m_definition);
    // Without memory the copy has lost its details. Giving up here keeps the old definition with
    // its limits and texts.
    if (!edited.HasDetailsOf(*m_definition))
        return false;
    edit(edited);
    return AdoptDefinition(edited);
}

// Makes the edited values the property's definition, from the table if they can be shared and as a
// private copy otherwise. On false the old definition is untouched. Only the old record is
// deleted: a name or label that the edit replaced is left to the caller to free, as StoreName and
// SetLabel do.
bool ZuProperty::AdoptDefinition(const ZuPropertyFlags& edited)
{
    const ZuPropertyFlags* shared =
        DefinitionTraits::CanShare(edited) ? SharedDefinitions::Global().Share(edited) : nullptr;
    const ZuPropertyFlags* next = shared;
    // One the table cannot take is kept as the property's own until a later
    // edit shares it.
    if (!next) {
        auto* own = new (std::nothrow) ZuPropertyFlags(edited);
        if (own && !own->HasDetailsOf(edited)) {
            delete own;
            own = nullptr;
        }
        next = own;
    }
    if (!next)
        return false;
    // Done only once the replacement exists, so a failed allocation cannot leave the property
    // without a definition.
    if (OwnsDefinition())
        delete m_definition;
    m_definition = next;
    SetMark(MarkOwnsDefinition, !shared);
    return true;
}

// Gathers several changes in a copy that the destructor writes back in one go. The whole
// definition is written, so a change made to the property directly in the meantime is lost. If the
// details could not be copied, the edits are dropped.
ZuPropertyFlagsEdit::ZuPropertyFlagsEdit(ZuProperty* property)
    : m_property(property), m_edited(property->GetDefinition()),
      m_complete(m_edited.HasDetailsOf(property->GetDefinition()))
{
}

ZuPropertyFlagsEdit::~ZuPropertyFlagsEdit()
{
    if (m_complete)
        m_property->AdoptDefinition(m_edited);
}

// The detaching comes before the base call, while GetOwnerObject still gives the old owner and its
// world.
bool ZuProperty::SetOwner(ZuPlug* plug)
{
    // A slot in the world of an owner the property leaves would outlive it.
    if (plug != GetOwner() && GetWorldSlot() != -1)
        if (ZuObject* owner = GetOwnerObject(); owner && owner->GetWorld())
            owner->GetWorld()->DetachProperty(this);
    return ZuPlug::SetOwner(plug);
}

// Numeric access

bool ZuProperty::StorageServes(int code) const
{
    // An enum is stored as an int and an action as a bool. The four vector and colour types serve
    // each other, since the value buffer has room for four components whichever is stored. Types
    // not listed, such as event and string list, cannot be read through a buffer.
    switch (code) {
    case ZuPropertyInt:
    case ZuPropertyEnum:
        return GetStorageType() == ZuPropertyInt;
    case ZuPropertyBool:
    case ZuPropertyAction:
        return GetStorageType() == ZuPropertyBool;
    case ZuPropertyFloat:
    case ZuPropertyDouble:
    case ZuPropertyCharPtr:
    case ZuPropertyTime:
    case ZuPropertyString:
    case ZuPropertyObject:
    case ZuPropertyReference:
        return GetStorageType() == code;
    case ZuPropertyVector4D:
    case ZuPropertyVector3D:
    case ZuPropertyColorRGB:
    case ZuPropertyColorRGBA:
        return IsVectorPropertyType(GetStorageType());
    default:
        return false;
    }
}

// The number methods below all switch on this result. A type whose storage does not match gives
// NumericNone, so they answer 0 or false and do not misread a value of another size.
ZuProperty::ENumericKind ZuProperty::GetNumericKind() const
{
    int code = GetType();
    if (!StorageServes(code))
        return NumericNone;
    switch (code) {
    case ZuPropertyInt:
    case ZuPropertyEnum:
        return NumericInt;
    case ZuPropertyBool:
    case ZuPropertyAction:
        return NumericBool;
    case ZuPropertyFloat:
        return NumericFloat;
    case ZuPropertyDouble:
        return NumericDouble;
    default:
        return IsVectorPropertyType(code) ? NumericVector : NumericNone;
    }
}

// Only int and bool kinds are read here; a float or double property gives 0, and GetDouble is the
// call that reads it.
int ZuProperty::GetInt()
{
    ValueBuffer value;
    switch (GetNumericKind()) {
    case NumericInt:
        GetValue(value.Get());
        return value.As<int>();
    case NumericBool:
        GetValue(value.Get());
        return value.As<bool>() ? 1 : 0;
    default:
        return 0;
    }
}

// For a bool or action any value but 0 means true, so -1 sets it.
bool ZuProperty::SetInt(int value)
{
    bool flag = value != 0;
    switch (GetNumericKind()) {
    case NumericInt:
        SetValue(&value);
        return true;
    case NumericBool:
        SetValue(&flag);
        return true;
    default:
        return false;
    }
}

double ZuProperty::GetDouble()
{
    ValueBuffer value;
    switch (GetNumericKind()) {
    case NumericInt:
    case NumericBool:
        return double(GetInt());
    case NumericFloat:
        GetValue(value.Get());
        return double(value.As<float>());
    case NumericDouble:
        GetValue(value.Get());
        return value.As<double>();
    default:
        return 0.0;
    }
}

// Int and bool kinds are cut to a whole number first, so 2.9 stores 2 in an int, and 0.5 becomes 0
// and stores false in a bool.
bool ZuProperty::SetDouble(double value)
{
    float narrow = NarrowToFloat(value);
    switch (GetNumericKind()) {
    case NumericInt:
    case NumericBool:
        return SetInt(TruncateToInt(value));
    case NumericFloat:
        SetValue(&narrow);
        return true;
    case NumericDouble:
        SetValue(&value);
        return true;
    default:
        return false;
    }
}

// The caller must give room for as many doubles as the type has components, three or four for
// vectors and colours. A single number is written to the first element and the rest is left alone.
bool ZuProperty::GetDoubleArray(double* values)
{
    ENumericKind kind = GetNumericKind();
    if (!values || kind == NumericNone)
        return false;
    if (kind != NumericVector) {
        values[0] = GetDouble();
        return true;
    }
    // The storage may have four components where the type has three, so the value goes through the
    // full buffer and the caller gets just the number that belongs to the type.
    ValueBuffer value;
    GetValue(value.Get());
    std::memcpy(values, value.bytes, sizeof(double) * size_t(VectorComponents(GetType())));
    return true;
}

bool ZuProperty::SetDoubleArray(const double* values)
{
    ENumericKind kind = GetNumericKind();
    if (!values || kind == NumericNone)
        return false;
    if (kind != NumericVector) {
        SetDouble(values[0]);
        return true;
    }
    // The buffer starts as zeros, so when a type of three components lies on storage of four, the
    // fourth is set to 0.
    ValueBuffer value;
    std::memcpy(value.bytes, values, sizeof(double) * size_t(VectorComponents(GetType())));
    SetValue(value.Get());
    return true;
}

// Names

bool ZuProperty::KeepLastingName(const char* text)
{
    // Quotes are refused because StoreOwnedName strips them from its copies, while a kept text is
    // used as it stands.
    return text && !std::strchr(text, '"') && LastingNames::Global().Keep(text);
}

// Gives the property a name that need not outlive the call: a kept text with the same bytes if
// there is one, otherwise a heap copy without double quotes. On false the old name stays.
bool ZuProperty::StoreOwnedName(const char* text)
{
    text = text ? text : "";
    const char* lasting = LastingNames::Global().Find(text);
    char* copy = nullptr;
    if (!lasting) {
        size_t length = std::strlen(text);
        // Dropping quotes only shortens the text, so the full length plus the final zero is
        // enough.
        copy = static_cast<char*>(ZuHeapRealloc(nullptr, length + 1));
        if (!copy)
            return false;
        size_t n = 0;
        for (size_t i = 0; i < length; ++i)
            if (text[i] != '"')
                copy[n++] = text[i];
        copy[n] = 0;
    }
    BeginNameChange();
    bool stored = StoreName(lasting ? lasting : copy, true);
    EndNameChange();
    if (!stored)
        ZuHeapFree(copy);
    return stored;
}

// Callers bracket this with BeginNameChange and EndNameChange. An unowned name is stored as a bare
// pointer and must outlive its use here.
bool ZuProperty::StoreName(const char* name, bool owned)
{
    // Noted before the edit and freed only after it succeeded, because until then the definition
    // still points to it.
    char* previous = HoldsNameCopy(*m_definition) ? const_cast<char*>(m_definition->m_name) : nullptr;
    bool stored = EditDefinition([&](ZuPropertyFlags& definition) {
        definition.m_name = name ? name : "";
        definition.SetFlag(ZuPropertyFlags::OwnedName, owned);
    });
    if (stored)
        ZuHeapFree(previous);
    return stored;
}

// Call this while the old name is still in place, and EndNameChange after the new one is stored or
// the store failed. Both do nothing for a property that no index lists.
void ZuProperty::BeginNameChange()
{
    if (HasMark(MarkNameIndexed))
        if (ZuPropertyNameIndex* index = ZuPropertyNameIndex::HolderOf(this))
            index->BeginRename(this);
}

void ZuProperty::EndNameChange()
{
    if (HasMark(MarkNameIndexed))
        if (ZuPropertyNameIndex* index = ZuPropertyNameIndex::HolderOf(this))
            index->EndRename(this);
}

// Trims blanks, and takes 1 for an empty name. The name is kept if no other property of the owner
// has it; otherwise a number is counted up. With Item 9 taken the next try is Item 10, and with
// Item taken it is Item 1. Without an owner nothing can clash.
ZuString ZuProperty::MakeUniqueName(const char* text) const
{
    ZuString work(text ? text : "");
    int first = 0;
    int end = work.GetLen();
    while (first < end && work[first] == ' ')
        ++first;
    while (end > first && work[end - 1] == ' ')
        --end;
    work = work.Mid(first, end - first);
    if (work.IsEmpty())
        work = "1";

    // Numbers are written where the trailing digits stand, or after a blank.
    int digits = work.GetLen();
    while (digits > 0 && work[digits - 1] >= '0' && work[digits - 1] <= '9')
        --digits;
    ZuString stem;
    ZuString counter;
    if (digits == work.GetLen()) {
        stem = work + " ";
        counter = "1";
    } else {
        stem = work.Left(digits);
        // Leading zeros go with the increment, so after Item 09 comes Item 10, and after Item 007
        // comes Item 8.
        counter = IncrementDecimal(work.Buffer() + digits);
    }

    ZuObject* owner = GetOwnerObject();
    ZuString candidate = work;
    // Each new candidate is checked against the whole list again, as it may clash with a property
    // already passed. The counter only rises and the list is finite, so the loop ends.
    for (bool clash = owner != nullptr; clash;) {
        clash = false;
        for (int i = 0; i < owner->GetPropertyCount() && !clash; ++i) {
            ZuProperty* other = owner->GetProperty(i);
            clash = other && other != this && SameText(other->GetName(), candidate);
        }
        if (clash) {
            candidate = stem + counter;
            counter = IncrementDecimal(counter);
        }
    }
    return candidate;
}

void ZuProperty::Rename(const char* text, bool makeUnique)
{
    // A listener told of the renaming may destroy the property; the scope holds that back until
    // this method is through.
    ZuPlugBusyScope busy(this);
    ZuString candidate = makeUnique ? MakeUniqueName(text) : ZuString(text ? text : "");
    // A listener can refuse the name here, before anything has been changed.
    if (!NotifyState(nullptr, ZuStateRenaming, this, candidate.Buffer(), GetName(), nullptr))
        return;
    if (!StoreOwnedName(candidate))
        return;
    NotifyState(nullptr, ZuStateRenamed, this, candidate.Buffer(), GetName(), nullptr);
}

// Values

void ZuProperty::GetValue(void*, int, ZuTime)
{
}

void ZuProperty::SetValue(const void*, int, ZuTime)
{
}

void ZuProperty::SetFromText(const char*)
{
}

// Does nothing unless both properties have the same type and each has storage that fits it. No
// conversion is tried, so an int is not copied to a double.
void ZuProperty::CopyValue(ZuProperty* other)
{
    if (!other || other == this || other->GetType() != GetType())
        return;
    int code = GetType();
    if (!StorageServes(code) || !other->StorageServes(code))
        return;
    // A string is an object with memory of its own and cannot pass through the raw buffer, so it
    // is handed over as a ZuString.
    if (code == ZuPropertyString) {
        ZuString text;
        other->GetValue(&text);
        SetValue(&text);
        return;
    }
    ValueBuffer value;
    other->GetValue(value.Get());
    SetValue(value.Get());
}

void ZuProperty::Copy(ZuProperty* other)
{
    CopyValue(other);
}

// Makes a property of the same type, name and limits on the given owner; the value is not copied
// here. Null for an animatable property or without an owner. The caller must not expect a charptr
// back, since such a property is cloned as a string.
ZuProperty* ZuProperty::CloneProperty(ZuObject* owner)
{
    if (!owner || IsAnimatable())
        return nullptr;
    ZuString name(GetName());
    // Each round adds to the name already lengthened, so if Size and Size 0 are both taken the
    // clone is called Size 0 1.
    for (int n = 0; owner->FindProperty(name); ++n)
        name = name + " " + n;
    int type = GetType() == ZuPropertyCharPtr ? ZuPropertyString : GetType();
    // A reference is cloned onto the property it refers to, not onto the reference itself.
    ZuProperty* target = type == ZuPropertyReference ? GetReferencedProperty() : nullptr;
    ZuProperty* clone = ZuCreatePropertyOfType(owner, name, type, nullptr, IsUserProperty(), target);
    if (clone)
        clone->SetLimits(GetMinLimit(), GetMaxLimit());
    return clone;
}

// Definitions

ZuPropertyFlags::ZuPropertyFlags(const ZuPropertyFlags& other)
    : m_flags(other.m_flags), m_type(other.m_type), m_name(other.m_name), m_getter(other.m_getter),
      m_setter(other.m_setter), m_enumTextCallback(other.m_enumTextCallback),
      m_details(other.m_details ? new (std::nothrow) Details(*other.m_details) : nullptr)
{
}

ZuPropertyFlags& ZuPropertyFlags::operator=(const ZuPropertyFlags& other)
{
    if (this == &other)
        return *this;
    // A failed allocation leaves the details null while the rest is still copied. Code that must
    // not lose them asks HasDetailsOf afterwards.
    Details* details = other.m_details ? new (std::nothrow) Details(*other.m_details) : nullptr;
    delete m_details;
    m_details = details;
    m_flags = other.m_flags;
    m_type = other.m_type;
    m_name = other.m_name;
    m_getter = other.m_getter;
    m_setter = other.m_setter;
    m_enumTextCallback = other.m_enumTextCallback;
    return *this;
}

// Makes the details on first need. Null without memory, so callers test the result before writing.
ZuPropertyFlags::Details* ZuPropertyFlags::EditDetails()
{
    if (!m_details)
        m_details = new (std::nothrow) Details;
    return m_details;
}

// Shared owner members

bool ZuOwnerMember::operator==(const ZuOwnerMember& other) const
{
    // The whole function buffer is compared, so two members are equal only if its unused bytes
    // match too.
    return std::memcmp(m_function, other.m_function, sizeof m_function) == 0 && m_caller == other.m_caller &&
           m_classId == other.m_classId && m_signature == other.m_signature;
}

const ZuOwnerMember ZuSharedOwnerMember::s_unset;

// Null for a member that is not set, and also when the table cannot take a new one.
const ZuOwnerMember* ZuSharedOwnerMember::Share(const ZuOwnerMember& member)
{
    return member.IsSet() ? SharedOwnerMembers::Global().Share(member) : nullptr;
}

// Declaration and definition

void ZuProperty::Register(const char* name, ZuObject* owner, const ZuOwnerMember& getter,
                          const ZuOwnerMember& setter)
{
    if (owner)
        owner->AttachProperty(this);
    // A name copy from before is freed only after the edit has replaced it; if the edit fails, the
    // property goes on using it.
    char* previous = HoldsNameCopy(*m_definition) ? const_cast<char*>(m_definition->m_name) : nullptr;
    BeginNameChange();
    // One edit: each one looks the definition up among the shared ones.
    bool stored = EditDefinition([&](ZuPropertyFlags& definition) {
        // The pointer is stored without a copy, so the name must last at least as long as the
        // property uses it.
        definition.m_name = name ? name : "";
        definition.SetFlag(ZuPropertyFlags::OwnedName, false);
        definition.m_getter = getter;
        definition.m_setter = setter;
    });
    EndNameChange();
    if (stored)
        ZuHeapFree(previous);
}

void ZuProperty::SetNameAndType(const char* name, int code)
{
    BeginNameChange();
    StoreName(name, false);
    EndNameChange();
    SetType(code);
}

void ZuProperty::SetType(int code)
{
    if (code == m_definition->m_type)
        return;
    // What every typed property starts with, found without a look-up.
    if (m_definition == EmptyDefinition() && code >= 0 && code < ZuPropertyTypeCount)
        if (const ZuPropertyFlags* typed = TypedEmptyDefinition(code)) {
            // The empty definition is not owned by the property, so there is nothing to delete
            // when the pointer moves on.
            m_definition = typed;
            return;
        }
    EditDefinition([code](ZuPropertyFlags& definition) { definition.m_type = code; });
}

void ZuProperty::SetFlagWord(unsigned flags)
{
    // An unchanged word skips the edit, and with it the copy and the table look-up.
    if (flags != m_definition->m_flags)
        EditDefinition([flags](ZuPropertyFlags& definition) { definition.m_flags = flags; });
}

void ZuProperty::SetDefinitionFlag(unsigned bits, bool on)
{
    SetFlagWord(on ? (m_definition->m_flags | bits) : (m_definition->m_flags & ~bits));
}

void ZuProperty::StoreEnumTextCallback(const ZuOwnerMember& callback)
{
    EditDefinition([&callback](ZuPropertyFlags& definition) { definition.StoreEnumTextCallback(callback); });
}

// An empty or null text removes the label. Otherwise the text is copied, and the property falls
// back on a definition of its own, since one with a label cannot be shared.
void ZuProperty::SetLabel(const char* text)
{
    char* previous = m_definition->GetLabel();
    if (!text || !*text) {
        // Details exist wherever there is a label, so the pointer can be used here without a test.
        if (previous && EditDefinition([](ZuPropertyFlags& definition) { definition.m_details->m_label = nullptr; }))
            ZuHeapFree(previous);
        return;
    }
    size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(ZuHeapRealloc(nullptr, length + 1));
    if (!copy)
        return;
    std::memcpy(copy, text, length + 1);
    bool stored = EditDefinition([copy](ZuPropertyFlags& definition) {
        if (ZuPropertyFlags::Details* details = definition.EditDetails())
            details->m_label = copy;
    });
    // The edit succeeds even when no details could be made for the label, so the label is read
    // back. Only if it is the copy was the old one replaced; otherwise the copy is the one to
    // free.
    if (stored && GetLabel() == copy)
        ZuHeapFree(previous);
    else
        ZuHeapFree(copy);
}

void ZuProperty::SetDataType(ZuDataType* dataType)
{
    if (dataType == m_definition->GetDataType())
        return;
    EditDefinition([dataType](ZuPropertyFlags& definition) {
        if (ZuPropertyFlags::Details* details = definition.EditDetails())
            details->m_dataType = dataType;
    });
}

ZuDataType* ZuProperty::GetDataType() const
{
    return GetDataTypeOf(*m_definition);
}

// A data type set on the definition wins over the one that follows from the type code. Int, bool,
// enum and other codes not listed give null here, though PropertyTypeToDataType knows some of
// them.
ZuDataType* ZuProperty::GetDataTypeOf(const ZuPropertyFlags& definition)
{
    if (ZuDataType* dataType = definition.GetDataType())
        return dataType;
    switch (definition.m_type) {
    case ZuPropertyDouble:
        return FindDataType("Number");
    case ZuPropertyTime:
        return FindDataType("Time");
    case ZuPropertyVector4D:
        return FindDataType("Vector4");
    case ZuPropertyVector3D:
        return FindDataType("Vector");
    case ZuPropertyColorRGB:
        return FindDataType("Color");
    case ZuPropertyColorRGBA:
        return FindDataType("ColorAndAlpha");
    default:
        return nullptr;
    }
}

// Sets up a property made at run time: name, owner, definition, then the connection to a target if
// there is one. False means the name could not be stored, and then the property has joined no
// owner.
bool ZuProperty::BuildDynamic(ZuObject* owner, const char* name, ZuDataType* dataType, bool userDefined,
                              ZuProperty* target, int state, int code)
{
    m_state = unsigned(state);
    // The name first: a property that cannot have it is attached nowhere.
    if (!StoreOwnedName(name))
        return false;
    if (owner)
        owner->AttachProperty(this);
    // One edit where nothing is announced between the steps: each edit
    // looks the definition up among the shared ones.
    EditDefinition([&](ZuPropertyFlags& definition) {
        definition.SetFlag(ZuPropertyFlags::UserDefined, userDefined);
        definition.SetFlag(ZuPropertyFlags::Dynamic, true);
        if (dataType != definition.GetDataType())
            if (ZuPropertyFlags::Details* details = definition.EditDetails())
                details->m_dataType = dataType;
        if (!target)
            definition.m_type = code;
    });
    if (target) {
        // With a target the type is set only after the connection is made, so listeners to the
        // connection still see the type from before.
        ConnectSrc(target, 0);
        SetType(code);
    }
    MarkOwnedByOwner();
    if (owner)
        owner->AddProperty(this);
    return true;
}

// State and limits

void ZuProperty::SetStateFlag(unsigned bits, bool on)
{
    // Listeners are told even when the bits already stood that way; SetLimits, by contrast, stays
    // silent when nothing changes.
    m_state = on ? (m_state | bits) : (m_state & ~bits);
    NotifyState(nullptr, ZuStatePropertyChanged, this, nullptr, nullptr, nullptr);
}

void ZuProperty::SetState(unsigned state)
{
    m_state = state;
    NotifyState(nullptr, ZuStatePropertyChanged, this, nullptr, nullptr, nullptr);
}

bool ZuProperty::SetLimits(double minimum, double maximum)
{
    // Limits other than the defaults give the property a definition of its own. Setting the
    // defaults again lets it go back to a shared one, if it has no label, enum texts or name copy.
    if (minimum != GetMinLimit() || maximum != GetMaxLimit()) {
        EditDefinition([minimum, maximum](ZuPropertyFlags& definition) {
            if (ZuPropertyFlags::Details* details = definition.EditDetails()) {
                details->m_minimum = minimum;
                details->m_maximum = maximum;
            }
        });
        NotifyState(nullptr, ZuStatePropertyChanged, this, nullptr, nullptr, nullptr);
    }
    return true;
}

// Enum texts

ZuStringList* ZuProperty::GetEnumList(bool create)
{
    // With a callback the texts come from the owner, so there is no list to hand out. Otherwise
    // the property owns the list it returns, which is null if none exists and none was asked for.
    if (HasFlag(ZuPropertyFlags::EnumTextCallback))
        return nullptr;
    if (!m_definition->GetEnumTexts() && create)
        if (auto* list = new (std::nothrow) ZuStringList) {
            EditDefinition([list](ZuPropertyFlags& definition) {
                if (ZuPropertyFlags::Details* details = definition.EditDetails())
                    details->m_enumTexts = list;
            });
            // The edit may have had no memory for the list, so it is read back and deleted if the
            // definition did not take it.
            if (m_definition->GetEnumTexts() != list)
                delete list;
        }
    return m_definition->GetEnumTexts();
}

// Asks the owner's callback for a built-in property that has one, after checking that the callback
// fits the owner. All others look in the list. Null for an index outside the list or where no text
// can be had.
const char* ZuProperty::GetEnumText(int index)
{
    if (!IsUserProperty() && HasFlag(ZuPropertyFlags::EnumTextCallback)) {
        const ZuOwnerMember& callback = m_definition->m_enumTextCallback;
        ZuObject* owner = GetOwnerObject();
        return ZuEnumTextCall::Fits(callback, owner) ? ZuEnumTextCall::Call(callback, owner, index) : nullptr;
    }
    ZuStringList* list = m_definition->GetEnumTexts();
    if (!list || index < 0 || index >= list->GetCount())
        return nullptr;
    return list->GetStringAt(index);
}

// Owner and references

ZuObject* ZuProperty::GetOwnerObject() const
{
    // Also null when the owner is a plug that does not offer the object interface.
    ZuPlug* owner = GetOwner();
    return owner ? static_cast<ZuObject*>(owner->QueryInterface(ZuInterfaceObject)) : nullptr;
}

void ZuProperty::ConnectReference(ZuProperty* target)
{
    if (target)
        ConnectSrc(target, 0);
}

// A reference gives its first source that is a property, or null while it has none; any other
// property gives itself.
ZuProperty* ZuProperty::GetReferencedProperty()
{
    return IsReference() ? NthPropertyPeer(this, true, 0) : this;
}

// Counts property peers only, as GetDestinationProperty does, so indexes from 0 to one below the
// count are valid there. A child plug reports none.
int ZuProperty::GetDestinationCount()
{
    if (GetPlugFlags() & FlagChild)
        return 0;
    int count = 0;
    for (int i = 0; i < GetDstCount(); ++i)
        if (AsProperty(GetDst(i)))
            ++count;
    return count;
}

const char* ZuProperty::GetTypeName() const
{
    return GetPropertyTypeName(GetType());
}

bool ZuProperty::IsNumeric() const
{
    return IsNumericPropertyType(GetType());
}

bool ZuProperty::IsVector() const
{
    return IsVectorPropertyType(GetType());
}

// Free functions

ZuProperty* AsProperty(ZuPlug* plug)
{
    // Null passes through, so a handle that has lost its object can be given here directly.
    return plug && plug->IsA(ZuProperty::ClassId()) ? static_cast<ZuProperty*>(plug) : nullptr;
}

ZuProperty* GetSourceProperty(ZuProperty* property, int index)
{
    return NthPropertyPeer(property, true, index);
}

ZuProperty* GetDestinationProperty(ZuProperty* property, int index)
{
    return NthPropertyPeer(property, false, index);
}

int PropertyTypeFromName(const char* name)
{
    if (!name)
        return ZuPropertyUnknown;
    for (int code = 0; code < ZuPropertyTypeCount; ++code)
        if (std::strcmp(TypeNames[code], name) == 0)
            return code;
    return ZuPropertyUnknown;
}

const char* GetPropertyTypeName(int code)
{
    return code >= 0 && code < ZuPropertyTypeCount ? TypeNames[code] : "";
}

bool IsNumericPropertyType(int code)
{
    switch (code) {
    case ZuPropertyInt:
    case ZuPropertyBool:
    case ZuPropertyFloat:
    case ZuPropertyDouble:
    case ZuPropertyEnum:
    case ZuPropertyAction:
        return true;
    default:
        return false;
    }
}

bool IsVectorPropertyType(int code)
{
    // Relies on the four vector and colour codes standing next to each other.
    return code >= ZuPropertyVector4D && code <= ZuPropertyColorRGBA;
}

int DataTypeToPropertyType(const ZuDataType* dataType)
{
    if (!dataType)
        return ZuPropertyUnknown;
    static const struct
    {
        const char* name;
        int code;
    } named[] = {
        {"Action", ZuPropertyAction}, {"Bool", ZuPropertyBool},        {"Integer", ZuPropertyInt},
        {"Color", ZuPropertyColorRGB}, {"ColorAndAlpha", ZuPropertyColorRGBA}, {"Enum", ZuPropertyEnum},
    };
    // The type's own name is tried before its base, so a type called Color gives the RGB code
    // whatever it is based on.
    for (const auto& entry : named)
        if (SameText(dataType->GetName(), entry.name))
            return entry.code;
    static const struct
    {
        const char* name;
        int code;
    } kinds[] = {
        {"Time", ZuPropertyTime},
        {"Number", ZuPropertyDouble},
        {"Vector", ZuPropertyVector3D},
        {"Vector4", ZuPropertyVector4D},
    };
    const ZuDataType* base = dataType->GetBaseType();
    // Here the base decides: a type of any other name whose base is called Vector gives the
    // three-component code. Without a base the result is unknown.
    for (const auto& entry : kinds)
        if (base && SameText(base->GetName(), entry.name))
            return entry.code;
    return ZuPropertyUnknown;
}

// Float, string, object and the other codes not listed have no data type here, so a code does not
// always survive the way there and back.
ZuDataType* PropertyTypeToDataType(int code)
{
    switch (code) {
    case ZuPropertyAction:
        return FindDataType("Action");
    case ZuPropertyBool:
        return FindDataType("Bool");
    case ZuPropertyInt:
        return FindDataType("Integer");
    case ZuPropertyColorRGB:
        return FindDataType("Color");
    case ZuPropertyColorRGBA:
        return FindDataType("ColorAndAlpha");
    case ZuPropertyEnum:
        return FindDataType("Enum");
    case ZuPropertyTime:
        return FindDataType("Time");
    case ZuPropertyDouble:
        return FindDataType("Number");
    case ZuPropertyVector3D:
        return FindDataType("Vector");
    case ZuPropertyVector4D:
        return FindDataType("Vector4");
    default:
        return nullptr;
    }
}

// Writes the value for display. Reads are guarded by the storage type, so a property whose storage
// does not fit shows an empty or zero value. Event, string list and reference properties give a
// question mark.
ZuString PropertyValueToText(ZuProperty* property)
{
    if (!property)
        return ZuString("?");
    int code = property->GetType();
    ValueBuffer value;
    switch (code) {
    case ZuPropertyInt:
        return ZuString(property->GetInt());
    case ZuPropertyBool:
    case ZuPropertyAction:
        return ZuString(property->GetInt() ? "True" : "False");
    case ZuPropertyFloat:
    case ZuPropertyDouble:
        return ZuString(property->GetDouble());
    case ZuPropertyCharPtr: {
        if (property->GetStorageType() == ZuPropertyCharPtr)
            property->GetValue(value.Get());
        // If the storage did not match, the buffer is still zero and this is a null pointer, which
        // becomes the empty text.
        const char* text = value.As<const char*>();
        return ZuString(text ? text : "");
    }
    case ZuPropertyEnum: {
        const char* text = property->GetEnumText(property->GetInt());
        return ZuString(text ? text : "");
    }
    case ZuPropertyTime: {
        if (property->GetStorageType() == ZuPropertyTime)
            property->GetValue(value.Get());
        char text[ZuTimeStringSize];
        value.As<ZuTime>().GetTimeString(text, sizeof text, 5, 0, 2);
        return ZuString(text);
    }
    case ZuPropertyString: {
        ZuString text("");
        if (property->GetStorageType() == ZuPropertyString)
            property->GetValue(&text);
        return text;
    }
    case ZuPropertyObject: {
        if (property->GetStorageType() == ZuPropertyObject)
            property->GetValue(value.Get());
        // An empty object property shows a fixed word, which tells a list from a single object.
        if (ZuObject* object = value.As<ZuObject*>())
            return ZuString(object->GetFullName());
        return ZuString(property->IsObjectList() ? "ObjectList!" : "Object!");
    }
    case ZuPropertyVector4D:
    case ZuPropertyColorRGBA:
    case ZuPropertyVector3D:
    case ZuPropertyColorRGB: {
        // Zeros stand if the read is refused, so the text still has the right number of
        // components, in the form {x,y,z} for three.
        double components[4] = {};
        property->GetDoubleArray(components);
        ZuString text("{");
        for (int i = 0; i < VectorComponents(code); ++i) {
            if (i)
                text += ",";
            text += ZuString(components[i]);
        }
        text += "}";
        return text;
    }
    default:
        return ZuString("?");
    }
}

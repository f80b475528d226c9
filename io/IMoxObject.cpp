/*
 * Turns storable objects into named fields with blocks and back, on top of field calls inherited
 * from the base classes. Reading finds a field, enters its block, makes an object through the
 * named-entry registry and lets it retrieve itself; writing mirrors those steps. Objects read this
 * way are recorded in a name map, which can be swapped for another, and in a map of handles, so
 * that later fields can refer to them by name. A successful retrieve leaves the field's block open
 * for nested reading, and EndObject must then close it.
 */
#include "io/IMoxObject.h"

#include "base/ZuString.h"
#include "objects/ZuNamedEntryRegistry.h"
#include "objects/ZuObject.h"
#include "objects/ZuTemporaryFileManager.h"

#include <cstring>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// Passed to Retrieve in the second pass, which FinishRetrievedObjects runs over the objects
// collected by AddRetrievedObject.
constexpr int FinishRetrieveMode = 8;
constexpr int StoreMode = 3;

ZuObject* ObjectOf(IZuObject* object)
{
    return object ? static_cast<ZuObject*>(object->QueryInterface(ZuInterfaceObject)) : nullptr;
}

IMoxStorable* StorableOf(IZuObject* object)
{
    return object ? static_cast<IMoxStorable*>(object->QueryInterface(ZuInterfaceStorable)) : nullptr;
}

const char* TextOr(const char* text, const char* fallback)
{
    return text && *text ? text : fallback;
}

// The length of the name without its instance suffix: a name holding "::"
// and ending in '&', three characters and '&'.
std::size_t LengthWithoutSuffix(const char* name, bool* suffixed)
{
    // For "Model::A&abc&" the length is 13, the characters at 12 and 8 are both '&', and 8 is
    // returned, leaving "Model::A". The length test must come before the indexing, because length
    // - 5 is unsigned and would wrap on a shorter name.
    std::size_t length = std::strlen(name);
    *suffixed = std::strstr(name, "::") && length > 4 && name[length - 1] == '&' && name[length - 5] == '&';
    return *suffixed ? length - 5 : length;
}

ZuString KeyOf(const char* name)
{
    bool suffixed = false;
    std::size_t length = LengthWithoutSuffix(name, &suffixed);
    return suffixed ? ZuString(name, int(length)) : ZuString(name);
}

// Keys are plain addresses, so a lookup matches only when both sides converted the object to the
// same pointer type first; different bases of one object may lie at different addresses.
ZuSortedPairKey KeyOfPointer(const void* pointer)
{
    return reinterpret_cast<ZuSortedPairKey>(pointer);
}

}  // namespace

// The full name of a ZuObject wins over its storable name. A null object, or one with neither
// interface, gives an empty string.
ZuString GetMoxObjectName(IZuObject* object)
{
    if (ZuObject* model = ObjectOf(object))
        return ZuString(model->GetFullName());
    if (IMoxStorable* storable = StorableOf(object))
        return ZuString(TextOr(storable->GetStorableName(), ""));
    return ZuString("");
}

IMoxObject::IMoxObject()
    : m_optionFlags(),
      m_ownNames(20),
      m_names(&m_ownNames),
      m_handles(20),
      m_referenceSet(20),
      m_restrictToReferences(false),
      m_oldLayout(false),
      m_auxiliaryFlag1(false),
      m_auxiliaryFlag2(false)
{
    m_ownNames.SetExact(true);
    m_handles.SetExact(true);
}

IMoxObject::~IMoxObject()
{
    // Each handle was allocated by RegisterHandle and belongs to m_handles, which stores bare
    // pointers, so they are deleted one by one.
    m_held.Release();
    for (int i = 0; i < m_handles.GetCount(); ++i)
        delete static_cast<HdlZuObject*>(m_handles.GetAt(i));
}

IMoxObject* IMoxObject::Create()
{
    return new (std::nothrow) IMoxObject;
}

void* IMoxObject::QueryInterface(int interfaceId, int)
{
    switch (interfaceId) {
    case ZuInterfaceSelf:
    case ZuInterfaceMoxObject:
        return this;
    case ZuInterfaceObjectHolder:
        // The cast matters because the caller gets a void pointer: it must already hold the
        // address of the IPTObjectHolder base, which can differ from this.
        return static_cast<IPTObjectHolder*>(this);
    default:
        return nullptr;
    }
}

void IMoxObject::Destroy(int)
{
    delete this;
}

bool IMoxObject::GetOptionFlag(int position) const
{
    return position >= 0 && position < OptionFlagCount && m_optionFlags[position];
}

// Returns the position it was given, even when that is out of range and nothing was stored.
int IMoxObject::SetOptionFlag(int position, bool value)
{
    if (position >= 0 && position < OptionFlagCount)
        m_optionFlags[position] = value;
    return position;
}

// Names

void IMoxObject::ReserveNames(int count)
{
    for (ZuNameMap* map : {m_names, &m_handles})
        map->Reserve(count);
}

bool IMoxObject::AddName(const char* name, IZuObject* object)
{
    // The count before and after tells whether an entry was really added; an Add that leaves the
    // count unchanged reports false.
    int before = m_names->GetCount();
    return m_names->Add(name, object) > before;
}

// A suffixed name is stored only under its shortened form, the key FindObject and UnregisterObject
// compute. The result tells whether the name exactly as given was added, so it is false for every
// suffixed name.
bool IMoxObject::RegisterObject(const char* name, IZuObject* object)
{
    if (!name || !object)
        return false;
    if (!std::strstr(name, "::"))
        return AddName(name, object);
    bool suffixed = false;
    std::size_t length = LengthWithoutSuffix(name, &suffixed);
    if (suffixed)
        AddName(ZuString(name, int(length)), object);
    if (ZuObject* model = ObjectOf(object)) {
        const char* own = model->GetFullName();
        std::size_t ownLength = own ? std::strlen(own) : 0;
        // A ZuObject registered as "Model::Arm" whose full name is "Arm" (3 characters against 10)
        // also becomes findable as "Arm", unless that name is already taken.
        if (ownLength > 0 && ownLength < std::strlen(name) && !m_names->Find(own))
            AddName(own, object);
    }
    return !suffixed && AddName(name, object);
}

IZuObject* IMoxObject::FindObject(const char* name) const
{
    if (!name)
        return nullptr;
    return static_cast<IZuObject*>(m_names->Find(KeyOf(name)));
}

void IMoxObject::UnregisterObject(const char* name)
{
    int index = -1;
    // The position decides, not the value Find returns, so an entry that holds a null value is not
    // taken for a missing one.
    if (name && (m_names->Find(KeyOf(name), &index), index >= 0))
        m_names->RemoveAt(index);
}

// The map is borrowed: it must stay alive while in use, and the returned one lets the caller
// restore the earlier state. Null changes nothing. Handles are not exchanged.
ZuNameMap* IMoxObject::ExchangeNameMap(ZuNameMap* map)
{
    if (!map)
        return nullptr;
    ZuNameMap* previous = m_names;
    m_names = map;
    return previous;
}

void IMoxObject::ForgetRetrieved(IZuObject* object)
{
    for (int i = 0; i < m_retrieved.GetCount(); ++i)
        if (m_retrieved[i] == object) {
            m_retrieved.RemoveAt(i);
            return;
        }
}

void IMoxObject::ForgetObject(IZuObject* object)
{
    if (!object)
        return;
    // One object can stand under several names, so the whole map is searched, from the end because
    // a removal moves the entries behind it. Handles are left alone.
    for (int i = m_names->GetCount() - 1; i >= 0; --i)
        if (m_names->GetAt(i) == object)
            m_names->RemoveAt(i);
    ForgetRetrieved(object);
}

void IMoxObject::ForgetObjects(IZuObject* const* objects, int count)
{
    if (!objects || count <= 0)
        return;
    // Collecting the objects in a set first lets one pass over the names remove them all, instead
    // of one pass for each object.
    ZuSortedPairArray set(count < 20 ? 20 : count);
    for (int i = 0; i < count; ++i)
        if (objects[i])
            set.Add(KeyOfPointer(objects[i]), objects[i]);
    RemoveNamesOf(set);
    for (int i = 0; i < count; ++i)
        if (objects[i])
            ForgetRetrieved(objects[i]);
}

void IMoxObject::ReplaceObjects(IZuObject* const* from, IZuObject* const* to, int count)
{
    if (!from || !to || count <= 0)
        return;
    // Two tables are needed because the name map holds IZuObject addresses while a handle yields a
    // ZuPlug address for the same object.
    ZuSortedPairArray names(count < 20 ? 20 : count);
    ZuSortedPairArray plugs(count < 20 ? 20 : count);
    for (int i = 0; i < count; ++i)
        if (from[i] && to[i]) {
            names.Add(KeyOfPointer(from[i]), to[i]);
            if (ZuObject* plug = ObjectOf(from[i]))
                plugs.Add(KeyOfPointer(static_cast<ZuPlug*>(plug)), to[i]);
        }
    // Each entry is looked up once, so replacements do not chain: with A to B and B to C, a name
    // for A ends at B and a name for B at C.
    for (int i = 0; i < m_names->GetCount(); ++i) {
        void*& value = m_names->GetValueRef(i);
        if (void* target = names.Find(KeyOfPointer(value)))
            value = target;
    }
    for (int i = 0; i < m_handles.GetCount(); ++i) {
        auto* handle = static_cast<HdlZuObject*>(m_handles.GetAt(i));
        ZuPlug* plug = handle ? handle->Get() : nullptr;
        // The handle is assigned in place, not reallocated, so pointers given out by
        // RegisterHandle keep working and see the new object.
        if (void* target = plug ? plugs.Find(KeyOfPointer(plug)) : nullptr)
            *handle = HdlZuObject(ObjectOf(static_cast<IZuObject*>(target)));
    }
}

void IMoxObject::RemoveNamesOf(const ZuSortedPairArray& objects)
{
    // The lambda captures nothing; the set reaches it through the second argument.
    auto listed = [](const void* value, const void* set) {
        return static_cast<const ZuSortedPairArray*>(set)->Find(KeyOfPointer(value)) != nullptr;
    };
    m_names->RemoveValuesIf(listed, &objects);
}

// There is one handle per name, owned by this object and valid until ClearNames or destruction. A
// name may be registered with a null object first; a later call with the object fills the same
// handle, so earlier holders see it. A handle that is already valid is kept.
HdlZuObject* IMoxObject::RegisterHandle(const char* name, IZuObject* object)
{
    if (!name)
        return nullptr;
    if (auto* existing = static_cast<HdlZuObject*>(m_handles.Find(name))) {
        if (!existing->IsValid() && object)
            *existing = HdlZuObject(ObjectOf(object));
        return existing;
    }
    auto* handle = new (std::nothrow) HdlZuObject(ObjectOf(object));
    if (!handle)
        return nullptr;
    int before = m_handles.GetCount();
    // If the map did not take the handle, nothing else would own it, so it is deleted here.
    if (m_handles.Add(name, handle) == before) {
        delete handle;
        return nullptr;
    }
    return handle;
}

const HdlZuObject* IMoxObject::FindHandle(const char* name) const
{
    return name ? static_cast<const HdlZuObject*>(m_handles.Find(name)) : nullptr;
}

// Every pointer obtained from RegisterHandle or FindHandle dangles after this call. The names
// cleared are those of the map currently in use.
void IMoxObject::ClearNames()
{
    m_names->Clear();
    for (int i = 0; i < m_handles.GetCount(); ++i)
        delete static_cast<HdlZuObject*>(m_handles.GetAt(i));
    m_handles.Clear();
}

// Reading

IZuObject* IMoxObject::FindObjectByValue(const char* suffix)
{
    ZuString name(ReadValueString());
    if (suffix)
        name += suffix;
    return FindObject(name);
}

IZuObject* IMoxObject::FindObjectByField(const char* field, const char* suffix)
{
    if (!FindField(field))
        return nullptr;
    IZuObject* object = FindObjectByValue(suffix);
    EndReadField();
    return object;
}

IZuObject* IMoxObject::MakeObject(const char* field, const char* type, const char* name)
{
    ZuString group = ZuString("MoxStorable/") + field;
    return static_cast<IZuObject*>(ZuNamedEntryRegistry::Invoke(group, type, 0, name, 0, 0));
}

// On failure the object is destroyed, so the caller must not use its pointer after a false result.
bool IMoxObject::RetrieveMade(IZuObject* object, int mode)
{
    IMoxStorable* storable = StorableOf(object);
    if (storable && storable->Retrieve(this, mode))
        return true;
    object->Destroy();
    return false;
}

// A returned object means its block is still open and EndObject is due; on null the field has
// already been closed.
IZuObject* IMoxObject::RetrieveObject(const char* field, int mode, IZuObject** previous)
{
    if (!field || !FindField(field))
        return nullptr;
    ZuString name(ReadValueString());
    if (!FieldHasBlock()) {
        EndReadField();
        return nullptr;
    }
    EnterFieldBlock();
    // A missing or empty type reads as "Default", the counterpart of BeginObject, which leaves the
    // field out when there is no subtype.
    ZuString type(TextOr(ReadFieldString("Type", ""), "Default"));
    IZuObject* object = MakeObject(field, type, name);
    // These two types are registered under the name the new object reports, not the one read from
    // the field.
    if (object && (type == "BindPose" || type == "RestPose"))
        if (IMoxStorable* storable = StorableOf(object))
            name = TextOr(storable->GetStorableName(), "");
    // The old holder of the name is handed back, not destroyed, and loses its names before the new
    // object is registered under this one.
    if (previous && (*previous = FindObject(name)))
        ForgetObject(*previous);
    if (object && RetrieveMade(object, mode)) {
        RegisterObject(name, object);
        RegisterHandle(name, object);
        return object;
    }
    // A model that could not be made or retrieved is replaced by a "Null" one under the same name.
    // Its own data is not read and it gets no handle, but its block stays open as after a normal
    // success.
    if (ZuString(field).CompareNoCase("Model") == 0)
        if ((object = MakeObject(field, "Null", name))) {
            RegisterObject(name, object);
            return object;
        }
    LeaveFieldBlock();
    EndReadField();
    return nullptr;
}

IZuObject* IMoxObject::RetrieveNamedObject(const char* suffix, const char* field, char* name, int nameLength,
                                           int mode, bool* found)
{
    if (found)
        *found = false;
    if (!field || !FindField(field))
        return nullptr;
    ZuString base(ReadValueString());
    int suffixLength = suffix ? int(std::strlen(suffix)) : 0;
    if (suffixLength > 0) {
        int end = base.GetLen();
        // Repeated suffixes are all removed and one is put back for the lookup: "Arm_x_x" with
        // suffix "_x" shrinks from 7 to 5 to 3 characters, giving base "Arm" and lookup "Arm_x".
        while (end >= suffixLength && std::memcmp(base.Buffer() + end - suffixLength, suffix, size_t(suffixLength)) == 0)
            end -= suffixLength;
        base = base.Left(end);
    }
    ZuString lookup = suffixLength > 0 ? base + suffix : base;
    if (!FieldHasBlock()) {
        EndReadField();
        return nullptr;
    }
    EnterFieldBlock();
    // Only a caller that passes found can get an existing object; without it a new one is made
    // each time. The block is open in both cases.
    if (found)
        if (IZuObject* known = FindObject(lookup)) {
            *found = true;
            return known;
        }
    ZuString type(TextOr(ReadFieldString("Type", ""), "Default"));
    IZuObject* object = MakeObject(field, type, base);
    if (object && RetrieveMade(object, mode)) {
        if (name && nameLength > 0) {
            // One place is kept for the terminator: with nameLength 4, "Wrist" is cut to "Wri".
            int copied = base.GetLen() < nameLength - 1 ? base.GetLen() : nameLength - 1;
            std::memcpy(name, base.Buffer(), size_t(copied));
            name[copied] = 0;
        }
        RegisterObject(lookup, object);
        RegisterHandle(base, object);
        return object;
    }
    LeaveFieldBlock();
    EndReadField();
    return nullptr;
}

IZuObject* IMoxObject::RetrieveNamedObject(const char* field, char* name, int nameLength, int mode)
{
    return RetrieveNamedObject("", field, name, nameLength, mode, nullptr);
}

IZuObject* IMoxObject::RetrieveNamedObject(const char* suffix, const char* field, int mode, bool* found)
{
    return RetrieveNamedObject(suffix, field, nullptr, 0, mode, found);
}

IZuObject* IMoxObject::RetrieveNamedObject(const char* field, int mode)
{
    return RetrieveNamedObject("", field, nullptr, 0, mode, nullptr);
}

bool IMoxObject::RetrieveReference(IZuObject* object, const char* field, int mode)
{
    if (!field || !FindField(field))
        return false;
    if (!FieldHasBlock()) {
        EndReadField();
        return false;
    }
    EnterFieldBlock();
    IMoxStorable* storable = StorableOf(object);
    // An object that is not storable counts as success with nothing read, and its block is open
    // for the caller.
    if (!storable)
        return true;
    if (!storable->Retrieve(this, mode))
        return false;
    RegisterHandle(TextOr(storable->GetStorableName(), ""), object);
    return true;
}

void IMoxObject::AddRetrievedObject(IZuObject* object)
{
    if (m_oldLayout && object)
        m_retrieved.Add(object);
}

void IMoxObject::FinishRetrievedObjects()
{
    // The count is read again on each round, so objects added while others finish are visited too.
    for (int i = 0; i < m_retrieved.GetCount(); ++i)
        if (IMoxStorable* storable = StorableOf(m_retrieved[i]))
            storable->Retrieve(this, FinishRetrieveMode);
}

void IMoxObject::EndObject()
{
    // The block is left before its field ends, the reverse of the order in which they were opened.
    LeaveFieldBlock();
    EndReadField();
}

// Writing

bool IMoxObject::BeginObject(IZuObject* object)
{
    IMoxStorable* storable = StorableOf(object);
    if (!storable)
        return false;
    BeginField(TextOr(storable->GetStorableTypeName(), ""));
    WriteValueString(GetMoxObjectName(object));
    OpenFieldBlock();
    if (const char* subType = storable->GetStorableSubTypeName(); subType && *subType)
        WriteStringField("Type", subType);
    return true;
}

bool IMoxObject::StoreObject(IZuObject* object)
{
    if (!BeginObject(object))
        return false;
    // BeginObject has already proved the interface present. The block and field are closed even
    // when Store fails, which keeps the nesting balanced.
    bool stored = StorableOf(object)->Store(this, StoreMode);
    CloseFieldBlock();
    EndField();
    return stored;
}

// Writes the name without a block, the form FindObjectByField resolves.
void IMoxObject::WriteObjectReference(const char* field, IZuObject* object)
{
    BeginField(field);
    WriteObjectName(object);
    EndField();
}

void IMoxObject::WriteObjectName(IZuObject* object)
{
    WriteValueString(GetMoxObjectName(object));
}

// Reference filter

void IMoxObject::SetReferenceObject(IZuObject* object, bool restrict)
{
    ZuObject* reference = ObjectOf(object);
    m_reference = HdlZuObject(reference);
    m_restrictToReferences = restrict;
    // The set is a snapshot of the sources at this moment; later connections are not seen until
    // the next call. Restricting with a null reference leaves it empty, so IsObjectAccepted then
    // refuses everything.
    m_referenceSet.Clear();
    if (!restrict || !reference)
        return;
    for (int i = 0; i < reference->GetSrcCount(); ++i)
        if (ZuObject* source = reference->GetSrcObject(i))
            m_referenceSet.Add(KeyOfPointer(source), source);
}

bool IMoxObject::IsObjectAccepted(IZuObject* object) const
{
    if (!m_restrictToReferences)
        return true;
    ZuObject* model = ObjectOf(object);
    return model && m_referenceSet.Find(KeyOfPointer(model));
}

// Media

bool IMoxObject::ExtractEmbeddedMedia(ZuString& fileName, ZuString& relativeName, const char* folder,
                                      bool* extracted)
{
    // A local flag is used because the caller may pass null for extracted, while the
    // temporary-file manager needs the value as well.
    bool written = false;
    bool done = ZuMox::ExtractEmbeddedMedia(fileName, relativeName, folder, &written);
    if (done)
        if (ZuTemporaryFileManager* manager = ZuGetTemporaryFileManager())
            manager->Add(fileName, written);
    if (extracted)
        *extracted = written;
    return done;
}

}  // namespace moxsdk_2005_08_beta1

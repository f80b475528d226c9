// The property side of ZuObject: its property list, the dynamic-property
// factory, value copies, merging and the value storage of evaluations.
#include "objects/ZuObject.h"

#include "base/ZuHeap.h"
#include "objects/ZuDataType.h"
#include "objects/ZuProperty.h"
#include "objects/ZuPropertyNameIndex.h"
#include "objects/ZuPropertyTemplate.h"
#include "objects/ZuWorld.h"

#include <climits>
#include <cstring>

namespace {

// Value blocks indexes beyond this are refused: contexts are few.
constexpr int MaxValueBlocks = 1 << 16;

ZuString WithoutQuotes(const char* text)
{
    ZuString result;
    for (const char* c = text ? text : ""; *c; ++c)
        if (*c != '"')
            result += *c;
    return result;
}

// A plug without an owner is its own root, and null gives null.
ZuPlug* RootOf(ZuPlug* plug)
{
    while (plug && plug->GetOwner())
        plug = plug->GetOwner();
    return plug;
}

// Pairs the properties of two objects of one class by index, or by name
// where the names differ; animatable ones are skipped.
template <class CopyOne>
void CopyAlike(ZuObject* to, ZuObject* from, CopyOne copy)
{
    // The class test runs one way only: to has to be of from's class. The shorter property list
    // then bounds the walk.
    if (!from || from == to || !to->IsA(from->GetClassId()))
        return;
    int count = to->GetPropertyCount() < from->GetPropertyCount() ? to->GetPropertyCount() : from->GetPropertyCount();
    for (int i = 0; i < count; ++i) {
        ZuProperty* source = from->GetProperty(i);
        ZuProperty* target = to->GetProperty(i);
        if (!source || !target || source->IsAnimatable() || target->IsAnimatable())
            continue;
        if (std::strcmp(source->GetName(), target->GetName()) != 0)
            target = to->FindProperty(source->GetName());
        if (target)
            copy(target, source);
    }
}

int64_t RoundUp(int64_t value, int64_t step)
{
    // Meant for values from 0 up and a positive step: 13 with step 8 gives 20 / 8 * 8 = 16.
    return (value + step - 1) / step * step;
}

} // namespace

// The property list

int ZuObject::GetPropertyCount()
{
    return m_properties.GetCount();
}

ZuProperty* ZuObject::GetProperty(int index)
{
    return m_properties.IsValidIndex(index) ? m_properties[index] : nullptr;
}

// Null means there is no usable index, and callers then walk m_properties. A call can delete a
// broken index, so a pointer had from an earlier call must not be used after another lookup.
ZuPropertyNameIndex* ZuObject::NameIndex() const
{
    if (m_propertyIndex && m_propertyIndex->IsBroken())
        DropNameIndex();
    return m_propertyIndex;
}

void ZuObject::DropNameIndex() const
{
    delete m_propertyIndex;
    m_propertyIndex = nullptr;
}

void ZuObject::PropertyListed(ZuProperty* property)
{
    // Called once the property is in m_properties. An index that cannot take it is dropped whole,
    // because an incomplete one would report listed properties as absent.
    if (ZuPropertyNameIndex* index = NameIndex()) {
        if (!index->Add(property))
            DropNameIndex();
        return;
    }
    // Short lists are walked: a node's 69 properties are found fastest so.
    // An index refused for want of memory is tried again a step later.
    int count = m_properties.GetCount();
    // An index dropped earlier also comes back here, at the next multiple of MinCount, built from
    // the whole list.
    if (count >= ZuPropertyNameIndex::MinCount && count % ZuPropertyNameIndex::MinCount == 0)
        m_propertyIndex = ZuPropertyNameIndex::Create(this, m_properties);
}

void ZuObject::PropertyUnlisted(ZuProperty* property)
{
    if (ZuPropertyNameIndex* index = NameIndex())
        index->Remove(property);
}

// A null name is looked up as the empty one. Without an index, the first property of that name in
// list order is found.
ZuProperty* ZuObject::FindProperty(const char* name) const
{
    const char* key = name ? name : "";
    if (ZuPropertyNameIndex* index = NameIndex())
        return index->Find(key);
    // Most names differ in the first character: the call is spared for them.
    for (int i = 0; i < m_properties.GetCount(); ++i)
        if (const char* held = m_properties[i]->GetName(); held[0] == key[0] && std::strcmp(held, key) == 0)
            return m_properties[i];
    return nullptr;
}

int ZuObject::FindPropertyIndex(const ZuProperty* property) const
{
    if (ZuPropertyNameIndex* index = NameIndex())
        return index->PositionOf(property, m_properties);
    return m_properties.Find(const_cast<ZuProperty*>(property));
}

int ZuObject::GetUserPropertyCount() const
{
    int count = 0;
    for (int i = 0; i < m_properties.GetCount(); ++i)
        if (m_properties[i]->IsUserProperty())
            ++count;
    return count;
}

ZuArrayTemplate<ZuProperty*> ZuObject::UserProperties() const
{
    ZuArrayTemplate<ZuProperty*> users(64);
    for (int i = 0; i < m_properties.GetCount(); ++i)
        if (m_properties[i]->IsUserProperty())
            users.AddDoubling(m_properties[i]);
    return users;
}

ZuProperty* ZuObject::GetUserProperty(int index) const
{
    // The && lets index count down at user properties only. With user properties at places 2 and
    // 5, index 1 drops to 0 at place 2 and matches at place 5; an index past the last one gives
    // null.
    for (int i = 0; i < m_properties.GetCount(); ++i)
        if (m_properties[i]->IsUserProperty() && index-- == 0)
            return m_properties[i];
    return nullptr;
}

bool ZuObject::IsListed(const ZuProperty* property) const
{
    // The mark spares the search for a property that was never listed. A marked one may have been
    // removed since, or be listed elsewhere, so the search decides.
    return property->WasListed() && FindPropertyIndex(property) >= 0;
}

int ZuObject::AddProperty(ZuProperty* property)
{
    if (!property || IsListed(property))
        return -1;
    int dynamic = int(property->GetFlagWord() & ZuPropertyFlags::Dynamic);
    PropertyNotify(ZuPropertyAdding, property, dynamic, 0);
    // Asked again, because the notification just sent may have led to the property being listed
    // already; a second entry would break the rule that each is listed once.
    if (!IsListed(property) && m_properties.Add(property) >= 0) {
        property->MarkListed();
        PropertyListed(property);
    }
    PropertyNotify(ZuPropertyAdded, property, dynamic, 0);
    return -1;
}

bool ZuObject::RemovePropertyAt(int index)
{
    if (!m_properties.IsValidIndex(index))
        return false;
    ZuProperty* property = m_properties[index];
    // Read once up front, so both notifications carry the same value even if the flags change
    // between them.
    int dynamic = int(property->GetFlagWord() & ZuPropertyFlags::Dynamic);
    PropertyNotify(ZuPropertyRemoving, property, dynamic, 0);
    // References go while the property is still listed and connected, since they are found through
    // its destination connections. This can remove other properties of this object too, hence the
    // new search for the place below.
    RemoveReferencesTo(property);
    // Each property is listed once: where the notifications left it in
    // place, its index is still its place.
    bool inPlace = m_properties.IsValidIndex(index) && m_properties[index] == property;
    int at = inPlace ? index : FindPropertyIndex(property);
    if (at >= 0) {
        m_properties.RemoveAt(at);
        PropertyUnlisted(property);
    }
    if (m_world)
        m_world->DetachProperty(property);
    PropertyNotify(ZuPropertyRemoved, property, dynamic, 0);
    return true;
}

bool ZuObject::DestroyPropertyAt(int index)
{
    if (!m_properties.IsValidIndex(index))
        return false;
    ZuProperty* property = m_properties[index];
    if (!RemovePropertyAt(index))
        return false;
    // Only a property this object owns is destroyed. A listed property that belongs elsewhere
    // lives on and merely loses its connections on both sides.
    if (property->GetOwner() == this && property->IsOwnedByOwner()) {
        // A busy property goes later, when this object may be gone.
        if (property->IsBusy())
            DetachProperty(property);
        property->Destroy();
    } else {
        property->DisconnectAllSrc();
        property->DisconnectAllDst();
    }
    return true;
}

bool ZuObject::DetachProperty(ZuPlug* plug)
{
    // The base class detaches the plug first; when it refuses, the list is left alone. A plug that
    // is not a property needs nothing more.
    if (!ZuPlug::DetachProperty(plug))
        return false;
    if (ZuProperty* property = AsProperty(plug))
        ForgetProperty(property);
    return true;
}

// Drops the property from the list, the index and the world without the notifications and the
// removal of references that RemovePropertyAt performs.
void ZuObject::ForgetProperty(ZuProperty* property)
{
    int at = FindPropertyIndex(property);
    if (at >= 0) {
        m_properties.RemoveAt(at);
        PropertyUnlisted(property);
    }
    if (m_world)
        m_world->DetachProperty(property);
}

// Goes through DestroyPropertyAt, so a property this object owns must not be used after the call.
bool ZuObject::RemoveProperty(ZuProperty* property)
{
    int index = FindPropertyIndex(property);
    return index >= 0 && DestroyPropertyAt(index);
}

void ZuObject::RemoveAllProperties()
{
    // Destroying one property can take others with it, so the place is worked out anew each round.
    // From 10 properties with i at 9, losing one leaves 9 and i goes to 8; losing three leaves 7
    // and i goes to 6.
    for (int i = m_properties.GetCount() - 1; i >= 0;) {
        DestroyPropertyAt(i);
        int count = m_properties.GetCount();
        i = count < i ? count - 1 : i - 1;
    }
}

void ZuObject::RemoveReferencesTo(ZuProperty* property)
{
    // References are not searched for references of their own. This also ends the recursion, as
    // removing a reference below comes back here through RemovePropertyAt.
    if (!property || property->IsReference())
        return;
    for (int i = property->GetDstCount() - 1; i >= 0;) {
        ZuProperty* reference = AsProperty(property->GetDst(i));
        if (reference && reference->IsReference()) {
            if (ZuObject* owner = reference->GetOwnerObject())
                owner->RemoveProperty(reference);
            else
                DisconnectPlugs(property, reference);
        }
        // Removing a reference may cut several connections at once. The index falls in every
        // round, so the walk ends even if a connection stays.
        int count = property->GetDstCount();
        i = count < i ? count - 1 : i - 1;
    }
}

// Dynamic properties

ZuProperty* ZuObject::CreateDynamicProperty(const char* name, int type, ZuDataType* dataType, bool animatable,
                                            bool userDefined, ZuProperty* target, bool returnExisting)
{
    // An object flagged against user properties still accepts references, though they are
    // user-defined as well.
    if (TestObjectFlags(ObjectFlagNoUserProperties) && userDefined && type != ZuPropertyReference)
        return nullptr;
    // The stored name drops the quotes, so the clash is looked for without them.
    ZuString unique = WithoutQuotes(name);
    if (ZuProperty* existing = FindProperty(unique)) {
        // The existing property comes back as it is, whatever its type, data type or flags.
        if (returnExisting)
            return existing;
        // The first free of base + " 0", " 1", ...; the index knows where
        // the numbers taken before begin to run out.
        ZuString base = unique;
        ZuPropertyNameIndex* index = NameIndex();
        // The number is only where to start; each candidate is still looked up. With "Size" and
        // "Size 0" taken, n goes from 0 to 1 and gives "Size 1".
        int n = index ? index->FirstUntriedNumber(base) : 0;
        for (unique = base + " " + n; FindProperty(unique);)
            unique = base + " " + ++n;
        // Fetched again, because the lookups above may have dropped a broken index and left the
        // old pointer dangling.
        if ((index = NameIndex()))
            index->SetFirstUntriedNumber(base, n);
    }
    ZuProperty* property = ZuCreatePropertyOfType(this, unique, type, dataType, userDefined, target);
    if (!property)
        return nullptr;
    // Default limits; CreateReferenceProperty and CreatePropertyFrom replace them with those of
    // their model.
    property->SetLimits(0.0, 100.0);
    if (animatable)
        property->SetDefinitionFlag(ZuPropertyFlags::Animatable, true);
    return property;
}

// Gives code-declared properties precedence over a user's. A user property of that name is
// renamed, "Size" to "Size 1", to free the name. A matching dynamic property still marked
// unclaimed is taken over with what it holds. Against any other holder of the name a new property
// is made, under a numbered name.
ZuProperty* ZuObject::DeclareProperty(const char* name, int type, ZuDataType* dataType, bool animatable,
                                      bool* created)
{
    if (ZuProperty* existing = FindProperty(name)) {
        if (existing->IsUserProperty()) {
            existing->Rename(ZuString(name) + " 1", true);
        } else if (existing->GetDefinition().GetDataType() == dataType &&
                   (existing->GetType() == type || existing->GetType() == ZuPropertyUnknown) &&
                   existing->IsAnimatable() == animatable && existing->IsDynamic() && existing->IsUnclaimed()) {
            // Clearing the mark lets one declaration take the property over; a second one of the
            // same name gets a new property.
            existing->SetDefinitionFlag(ZuPropertyFlags::Unclaimed, false);
            if (created)
                *created = false;
            return existing;
        }
    }
    if (created)
        *created = true;
    return CreateDynamicProperty(name, type, dataType, animatable, false, nullptr, false);
}

ZuProperty* ZuObject::CreateReferenceProperty(ZuProperty* property, const char* name)
{
    if (!property || property->GetType() == ZuPropertyObject)
        return nullptr;
    bool named = name && *name;
    ZuString referenceName;
    if (named) {
        referenceName = name;
    } else {
        ZuObject* owner = property->GetOwnerObject();
        // Without a given name the reference is called after its target, such as "Cube.Size" for
        // Size of Cube. A target without an owner object gives ".Size".
        referenceName = ZuString(owner ? owner->GetName() : "") + "." + property->GetName();
    }
    ZuProperty* reference =
        CreateDynamicProperty(referenceName, ZuPropertyReference, nullptr, false, true, property, false);
    if (!reference)
        return nullptr;
    // A reference is useless without its target as a source, so one that failed to connect is
    // taken away again.
    if (!reference->IsConnectedSrc(property)) {
        RemoveProperty(reference);
        return nullptr;
    }
    reference->SetLimits(property->GetMinLimit(), property->GetMaxLimit());
    if (named)
        reference->SetDefinitionFlag(ZuPropertyFlags::ReferenceMark, true);
    return reference;
}

ZuProperty* ZuObject::CreatePropertyLike(ZuProperty* property)
{
    if (!property)
        return nullptr;
    return CreatePropertyFrom(property->GetDefinition(),
                              property->IsReference() ? property->GetReferencedProperty() : nullptr);
}

ZuProperty* ZuObject::CreatePropertyFrom(const ZuPropertyFlags& definition, ZuProperty* target)
{
    bool animatable = (definition.m_flags & ZuPropertyFlags::Animatable) != 0;
    // An animatable property's type follows from its data type; m_type decides only for the
    // others.
    ZuDataType* dataType = animatable ? ZuProperty::GetDataTypeOf(definition) : nullptr;
    int type = animatable ? DataTypeToPropertyType(dataType) : definition.m_type;
    bool reference = definition.m_type == ZuPropertyReference;
    // Existing properties are not reused, so a name already taken yields a numbered copy. Only the
    // definition and limits are carried over, not the value.
    ZuProperty* like = CreateDynamicProperty(definition.m_name, type, dataType, animatable,
                                             (definition.m_flags & ZuPropertyFlags::UserDefined) != 0,
                                             reference ? target : nullptr, false);
    if (like)
        like->SetLimits(definition.GetMinimum(), definition.GetMaximum());
    return like;
}

// Copies

void ZuObject::CopyFrom(ZuObject* object, int flags)
{
    // The steps run in a fixed order: user properties are created before the copy by name, so that
    // the new ones are there to receive values.
    if (!object)
        return;
    if (flags & CopyValuesFlag)
        CopyValues(object);
    if (flags & CopyValuesExFlag)
        CopyValuesEx(object);
    if (flags & CopyLikeUserProperties) {
        // Taken first, in one walk: copying an object's user properties
        // onto itself must end.
        ZuArrayTemplate<ZuProperty*> users = object->UserProperties();
        for (int i = 0; i < users.GetCount(); ++i)
            CreatePropertyLike(users[i]);
    }
    if (flags & CopyByName)
        CopyValuesByName(object);
}

void ZuObject::CopyValues(ZuObject* object)
{
    CopyAlike(this, object, [](ZuProperty* to, ZuProperty* from) { to->Copy(from); });
}

// Pairs properties as CopyValues does, but passes each value through its text form, which the
// target reads back.
void ZuObject::CopyValuesEx(ZuObject* object)
{
    CopyAlike(this, object, [](ZuProperty* to, ZuProperty* from) { to->SetFromText(PropertyValueToText(from)); });
}

void ZuObject::CopyValuesByName(ZuObject* object)
{
    if (!object)
        return;
    ZuArrayTemplate<ZuProperty*> users = object->UserProperties();
    for (int i = 0; i < users.GetCount(); ++i) {
        ZuProperty* from = users[i];
        // Asked for in each round, since the index can be dropped between rounds; the walk below
        // then takes over. Both ways fill user properties only, and the classes of the two objects
        // do not matter.
        if (ZuPropertyNameIndex* index = NameIndex()) {
            if (ZuProperty* to = index->FindUserProperty(from->GetName()))
                to->Copy(from);
            continue;
        }
        for (int k = 0; k < m_properties.GetCount(); ++k) {
            ZuProperty* to = m_properties[k];
            if (to->IsUserProperty() && std::strcmp(to->GetName(), from->GetName()) == 0) {
                to->Copy(from);
                break;
            }
        }
    }
}

// Merging

bool ZuObject::Merge(ZuObject* object, int flags, IZuMergeDisposer* disposer, IZuMergeContext* context)
{
    if (!object)
        return false;
    // Values and connections go from this object to the other one, while the name and namespace
    // under 0x40 come the other way.
    if (flags & 0x2)
        object->CopyValues(this);
    if ((flags & (0x4 | 0x8 | 0x10)) && m_selection)
        SetFlags(0);
    if (flags & 0x4)
        MergeConnections(2, 0, object, context);
    if (flags & 0x8)
        MergeConnections(1, 0, object, context);
    if (flags & 0x40) {
        // Copies, taken before the object is handed to the disposer, after which it may no longer
        // exist to be asked.
        ZuString name(object->GetName());
        ZuString nameSpace(object->GetOwnNameSpace());
        object->Reserved72(disposer);
        object->SetObjectFlags(ObjectFlagMergedAway);
        if (disposer) {
            // The disposer receives a handle, which does not keep the object alive.
            ZuArrayTemplate<HdlZuObject> merged(1);
            merged.Add(HdlZuObject(object));
            disposer->Dispose(merged);
        }
        SetNameSpace(nameSpace);
        SetName(name);
        return true;
    }
    return (flags & 0x2) != 0;
}

void ZuObject::MergePlugConnections(bool sources, ZuPlug* from, ZuPlug* to, IZuMergeContext* context)
{
    // Moved peers go after the ones to had before, in their old order.
    int place = sources ? to->GetSrcCount() : to->GetDstCount();
    ZuObject* root = AsObject(RootOf(from));
    for (int i = (sources ? from->GetSrcCount() : from->GetDstCount()) - 1; i >= 0;) {
        ZuPlug* peer = sources ? from->GetSrc(i) : from->GetDst(i);
        // Some peers are left on from: a source that the root object declines, and, among
        // destinations, this object's own entity.
        bool stays = !peer || (sources ? root && !root->Reserved73(peer) : peer == GetEntity());
        if (!stays) {
            ZuObject* peerRoot = AsObject(RootOf(peer));
            bool known = context && peerRoot && context->FindByFullName(peerRoot->GetFullName());
            // A peer already connected to the target would be connected twice, so it is only cut
            // off from the old plug. The same goes for a peer whose root object the context knows
            // by full name.
            if (known || (sources ? to->IsConnectedSrc(peer) : to->IsConnectedDst(peer)))
                sources ? DisconnectPlugs(peer, from) : DisconnectPlugs(from, peer);
            else
                sources ? peer->ReplaceDst(from, to, place) : peer->ReplaceSrc(from, to, place);
        }
        int count = sources ? from->GetSrcCount() : from->GetDstCount();
        i = count < i ? count - 1 : i - 1;
    }
}

// Kind 1 moves sources and kind 2 destinations; other kinds do nothing. The objects' own plugs
// come first, then the properties paired by name. A property without a counterpart keeps its
// connections.
void ZuObject::MergeConnections(int kind, int, ZuObject* object, IZuMergeContext* context)
{
    if (!object || object == this || (kind != 1 && kind != 2))
        return;
    bool sources = kind == 1;
    MergePlugConnections(sources, this, object, context);
    for (int i = 0; i < m_properties.GetCount(); ++i) {
        ZuProperty* property = m_properties[i];
        if (property->GetPlugFlags() & FlagChild)
            continue;
        if (ZuProperty* counterpart = object->FindProperty(property->GetName()))
            MergePlugConnections(sources, property, counterpart, context);
    }
}

// Value storage

bool ZuObject::CopyValueBlock(ZuValueBlock*, const ZuValueBlock*)
{
    // Nothing to copy at this level. The source is null for a block just made, and may be null
    // later when the source index is out of range.
    return true;
}

// Called for each block just before its memory is freed.
bool ZuObject::ReleaseValueBlock(ZuValueBlock*)
{
    return true;
}

namespace {

ZuValueBlock* NewValueBlock(ZuValueBlock* old, int oldSize, int size)
{
    // A block is one allocation: the header, size bytes of values and 8 spare bytes. Growing from
    // 16 to 24 keeps 16 + 8 bytes and zeroes the 8 after them. The new size must not be below the
    // old one, or the length to clear would wrap around.
    size_t bytes = sizeof(ZuValueBlock) + size_t(size) + 8;
    auto* block = static_cast<ZuValueBlock*>(ZuHeapRealloc(old, bytes));
    if (!block)
        return nullptr;
    unsigned char* data = reinterpret_cast<unsigned char*>(block + 1);
    int kept = old ? oldSize + 8 : 0;
    std::memset(data + kept, 0, bytes - sizeof(ZuValueBlock) - size_t(kept));
    // The stamp is reset and the data pointer set anew, because the block may have moved and its
    // values have to be fetched again for the next evaluation.
    block->m_stamp = -1;
    block->m_data = data;
    return block;
}

} // namespace

bool ZuObject::GrowValueBlocks(int newSize)
{
    for (int i = 0; i < m_valueBlocks.GetCount(); ++i) {
        ZuValueBlock* grown = NewValueBlock(m_valueBlocks[i], m_valueBlockSize, newSize);
        if (!grown)
            return false;
        // Stored at once, as the old pointer may be dead. The recorded size is left to the caller,
        // who raises it only after every block has grown.
        m_valueBlocks[i] = grown;
    }
    return true;
}

// Reserves the same offset in all value blocks, present and later. Growing can move the blocks, so
// block and data pointers had before this call must be fetched again.
int ZuObject::AllocateValueSlot(ZuProperty*, int size)
{
    if (size < 0)
        return -1;
    // The alignment is read off the size: 12 bytes align to 4, 6 bytes to 2. With 4 bytes in use,
    // a slot of 8 starts at 8 and the block becomes 16 long.
    int alignment = size % 8 == 0 ? 8 : size % 4 == 0 ? 4 : size % 2 == 0 ? 2 : 1;
    int64_t offset = RoundUp(m_valueBlockSize, alignment);
    // Computed in 64 bits, so the sum cannot overflow before it is compared with the limit.
    int64_t newSize = RoundUp(offset + size, 4);
    if (newSize > INT_MAX / 2 || !GrowValueBlocks(int(newSize)))
        return -1;
    m_valueBlockSize = int(newSize);
    return int(offset);
}

ZuValueBlock* ZuObject::GetValueBlock(int index)
{
    if (index < 0 || index >= MaxValueBlocks)
        return nullptr;
    // Blocks are made without gaps: with only block 0 present, asking for 3 makes 1, 2 and 3. If
    // memory runs out on the way, those already made stay.
    while (m_valueBlocks.GetCount() <= index) {
        ZuValueBlock* block = NewValueBlock(nullptr, 0, m_valueBlockSize);
        if (!block)
            return nullptr;
        if (m_valueBlocks.Add(block) < 0) {
            ZuHeapFree(block);
            return nullptr;
        }
        CopyValueBlock(block, nullptr);
    }
    return m_valueBlocks[index];
}

ZuValueBlock* ZuObject::GetValueBlockFor(const ZuEvaluationContext* context, const void* state)
{
    // Without a state the caller gets block 0 directly, with no look at the context or the stamp.
    if (!state)
        return GetValueBlock(0);
    const ZuEvaluationContext& info = context ? *context : GetDefaultEvaluationContext();
    ZuValueBlock* block = GetValueBlock(info.m_blockIndex);
    // A block is refilled from its source block once per stamp, and further calls with that stamp
    // keep what was written since. Making the source block may extend the array but does not move
    // this block.
    if (block && block->m_stamp != info.m_stamp) {
        CopyValueBlock(block, GetValueBlock(info.m_sourceIndex));
        block->m_stamp = info.m_stamp;
    }
    return block;
}

void ZuObject::FreeValueBlocks()
{
    for (int i = 0; i < m_valueBlocks.GetCount(); ++i) {
        ReleaseValueBlock(m_valueBlocks[i]);
        ZuHeapFree(m_valueBlocks[i]);
    }
    // The block size is kept, so slot offsets given out earlier still fit blocks made afterwards.
    m_valueBlocks.Clear();
}

bool CollectPropertyOwners(const ZuArrayTemplate<ZuProperty*>& properties, ZuArrayTemplate<ZuObject*>& owners)
{
    // The answer tells whether an owner was added, not whether one was found: owners already in
    // the array are not repeated and do not count. Null properties and those without an owner
    // object are passed over.
    int before = owners.GetCount();
    for (int i = 0; i < properties.GetCount(); ++i)
        if (ZuObject* owner = properties[i] ? properties[i]->GetOwnerObject() : nullptr)
            owners.AddUnique(owner);
    return owners.GetCount() > before;
}

#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuCallbackList.h"
#include "base/ZuString.h"
#include "objects/HdlZuObject.h"
#include "objects/ZuPlug.h"

#include <cstdint>

class ZuDataType;
class ZuObject;
class ZuProperty;
struct ZuPropertyFlags;
class ZuPropertyNameIndex;
class ZuWorld;

// Codes of ZuObject::PostEvent, delivered to the object's entity and to
// every object among its destinations.
enum EZuObjectEvent
{
    ZuEventDestroying = 1,
    ZuEventSourceConnected = 4,
    ZuEventSourceDisconnected = 5,
    ZuEventSelected = 6,
    ZuEventUnselected = 7,
    ZuEventNameChanging = 8,
    ZuEventNameSpaceChanging = 9,
    ZuEventNameChangingDirect = 10,
    ZuEventNameSpaceChangingDirect = 11,
    ZuEventNameChanged = 12,
    ZuEventNameSpaceChanged = 13,
    ZuEventNameChangedDirect = 14,
    ZuEventNameSpaceChangedDirect = 15,
    ZuEventMarked = 16,
    ZuEventUnmarked = 17,
    ZuEventSelect = 18,
    ZuEvent25 = 25,
    ZuEvent26 = 26,
    ZuEventSelectedAgain = 27,
    ZuEventSourceConnecting = 30,
    ZuEventSourceDisconnecting = 31,
    ZuEventSourcesChanged = 33,
    ZuEventSourceMoving = 34,
    ZuEventSourceMoved = 35,
};

// State codes of NotifyState sent by objects and properties (23 is the
// plug's ZuPlugStateDestroying).
enum EZuObjectState
{
    ZuStateSelected = 24,
    ZuStateUnselected = 25,
    ZuStateSelectedAgain = 26,
    // Objects: a = new name, b = old. Properties: the same before, and
    // b = the stored new name after; a false answer cancels a property's rename.
    ZuStateRenaming = 27,
    ZuStateRenamed = 28,
    ZuStateNameSpaceChanging = 29,
    ZuStateNameSpaceChanged = 30,
    // A property's state word or limits changed.
    ZuStatePropertyChanged = 31,
};

// Edit codes of NotifyEdit sent by properties: a = the new value, b = the
// value cache (before only).
enum EZuPropertyEdit
{
    ZuEditValueChanging = 20,
    ZuEditValueChanged = 21,
};

// Codes of PropertyNotify around the changes of an object's property list.
enum EZuPropertyListChange
{
    ZuPropertyAdding = 8,
    ZuPropertyRemoving = 9,
    ZuPropertyAdded = 11,
    ZuPropertyRemoved = 12,
};

// The record an object's listeners receive on a connection request.
struct ZuObjectConnectionEvent
{
    static constexpr int32_t Kind = 0x52362;

    ZuEventHeader header;
    ZuPlug* plug;
    HdlZuObject object;
    HdlZuObject other;
    int kind;
};

// What the value storage reads of an evaluation: its stamp, the block of its
// own values and the block a stale one is refreshed from.
struct ZuEvaluationContext
{
    int m_stamp = -1;
    int m_blockIndex = 0;
    int m_sourceIndex = 1;
};

// One evaluation context's property values in an object.
struct ZuValueBlock
{
    // -1 until an evaluation refreshed it.
    int m_stamp;
    unsigned char* m_data;
};

// What a scene merge hands to ZuObject::Merge: the objects of the scenes
// being merged, by full name.
class IZuMergeContext
{
public:
    // The object of that full name in either of the merge's lists, or null.
    virtual ZuObject* FindByFullName(const char* fullName) = 0;

protected:
    ~IZuMergeContext() = default;
};

// Receives the objects a merge made redundant, as handles.
class IZuMergeDisposer
{
public:
    virtual void Dispose(const ZuArrayTemplate<HdlZuObject>& objects) = 0;

protected:
    ~IZuMergeDisposer() = default;
};

// The named, typed object of the model: a plug that owns a list of
// properties, carries a name and a namespace, flags and a selection, and
// turns the connection notifications of itself and its properties into
// object events. Every scene property holder derives from it.
//
// Entities (a subclass of a later layer) receive the notifications and
// events of their members through the four entity hooks, which answer true
// without effect here.
class ZuObject : public ZuPlug
{
public:
    // Object flags.
    static constexpr unsigned InitialObjectFlags = 0x153DF;
    static constexpr unsigned ObjectFlagMergedAway = 0x2;
    static constexpr unsigned ObjectFlagNoUserProperties = 0x20;
    static constexpr unsigned ObjectFlagUniqueNaming = 0x10000;
    // Status flags.
    static constexpr unsigned StatusDestroying = 0x8;
    // Selection flags.
    static constexpr unsigned SelectionSelected = 0x1;
    static constexpr unsigned SelectionMarked = 0x2;
    // Copy flags of CopyFrom.
    static constexpr int CopyValuesFlag = 0x1;
    static constexpr int CopyLikeUserProperties = 0x4;
    static constexpr int CopyByName = 0x8;
    static constexpr int CopyValuesExFlag = 0x10;

    ZuObject();
    // Takes the full name; with an owner, connects as the owner's source.
    explicit ZuObject(const char* fullName, ZuPlug* owner = nullptr);

    // IZuObject
    void* QueryInterface(int interfaceId, int reserved = 0) override;
    // Deselects, prepares and deletes; an object busy in a connection change
    // goes when the change ends, as plugs do.
    void Destroy(int reserved = 0) override;

protected:
    ~ZuObject() override;

public:
    // ZuPlug
    void AttachToWorld(ZuWorld* world) override;
    void PrepareDestroy() override;
    ZU_CLASS_FIXED(ZuObject, ZuPlug, 1)
    int GetClassTag() const override { return 1; }
    bool IsConnectedPair(ZuPlug* a, ZuPlug* b) override;
    bool IsOwnedOnly(int all) override;
    bool NotifyEdit(const ZuNotifyChain* chain, int code, ZuPlug* plug, const void* a, const void* b,
                    const void* c) override;
    bool NotifyState(const ZuNotifyChain* chain, int code, ZuPlug* plug, const void* a, const void* b,
                     const void* c) override;
    bool NotifyConnect(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index, ZuPlug* other, int flags,
                       ZuPlug* extra) override;
    int GetPropertyCount() override;
    ZuProperty* GetProperty(int index) override;
    // A property that leaves the object leaves its property list too.
    bool DetachProperty(ZuPlug* plug) override;

    // The virtual operations below keep this order: subclasses of every
    // later layer override them by slot.
    virtual void RemoveAllProperties();
    virtual void DisconnectAll();
    virtual void ResetState();
    virtual void Reserved32();
    virtual void Deselect();
    virtual void SetOwnerObject(ZuObject* object);
    // The class of the members and containers of objects that group
    // members; -1 for none.
    virtual int GetMemberClassId() const;
    // A blank or empty text gives ZuDefaultObjectName.
    virtual void SetName(const char* text);
    virtual const char* GetName() const;
    virtual void SetNameSpace(const char* text);
    virtual void SetNameDirect(const char* text);
    virtual void SetNameSpaceDirect(const char* text);
    // Takes the namespace and the name of the text; drops the other parts.
    virtual void SetFullName(const char* text);
    virtual void InvalidateFullName(bool members);
    virtual bool PostEvent(int code, const void* a, const void* b, int index);
    virtual bool OnEvent(int code, ZuObject* sender, const void* a, const void* b);
    virtual void PostEvent25();
    virtual void PostEvent26();
    virtual int Reserved47(int a, int b, int c);
    // Replaces the selection flags with their events; false (with the
    // selected-again events on a selected object) when nothing changes.
    virtual bool SetFlags(unsigned flags);
    virtual bool CanAddToList(ZuObject* list, int operation, ZuObject* object, int index);
    virtual bool ConnectRequest(ZuPlug* plug, int kind, ZuPlug* other, int index);
    virtual bool ConnectNotify(int kind, ZuObject* other, int index);
    virtual bool CanConnect(int kind, ZuObject* other, int index);
    virtual bool PropertyNotify(int code, ZuProperty* property, int flag, int reserved);
    virtual bool CopyValueBlock(ZuValueBlock* block, const ZuValueBlock* source);
    virtual bool ReleaseValueBlock(ZuValueBlock* block);
    // The dynamic-property factory: types 1, 2, 4, 6, 7, 8, 9, 13, 14, 15,
    // 16 and 17; null for the others and for user properties refused by
    // ObjectFlagNoUserProperties. A clashing name takes " 0", " 1", ...
    virtual ZuProperty* CreateDynamicProperty(const char* name, int type, ZuDataType* dataType, bool animatable,
                                              bool userDefined, ZuProperty* target, bool returnExisting);
    // Appends (with PropertyNotify before and after); answers -1. A null
    // property or one already listed is not added.
    virtual int AddProperty(ZuProperty* property);
    virtual bool RemovePropertyAt(int index);
    // Removes; then a property made at run time is destroyed and a member
    // property of its holder is disconnected.
    virtual bool DestroyPropertyAt(int index);
    virtual void RemoveReferencesTo(ZuProperty* property);
    virtual ZuProperty* CreateReferenceProperty(ZuProperty* property, const char* name);
    virtual ZuProperty* CreatePropertyLike(ZuProperty* property);
    virtual void CopyFrom(ZuObject* object, int flags);
    virtual void CopyValues(ZuObject* object);
    // As CopyValues, through the target's text form of the value.
    virtual void CopyValuesEx(ZuObject* object);
    virtual void CopyValuesByName(ZuObject* object);
    virtual bool Reserved67();
    virtual bool Reserved68();
    virtual bool Merge(ZuObject* object, int flags, IZuMergeDisposer* disposer, IZuMergeContext* context);
    virtual bool Reserved70();
    virtual void MergeConnections(int kind, int reserved, ZuObject* object, IZuMergeContext* context);
    virtual void Reserved72(IZuMergeDisposer* disposer);
    virtual bool Reserved73(ZuPlug* plug);
    virtual bool CheckDestinations();
    virtual bool Reserved75();
    // The hooks an entity offers its members (called on the entity).
    virtual bool EntityStateHook(const ZuNotifyChain* chain, int code, ZuPlug* plug, const void* a, const void* b,
                                 const void* c);
    virtual bool EntityEditHook(const ZuNotifyChain* chain, int code, ZuPlug* plug, const void* a, const void* b,
                                const void* c);
    virtual bool EntityConnectHook(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index, ZuPlug* other,
                                   int flags, ZuPlug* extra);
    virtual bool EntityEventHook(ZuObject* object, int code, const void* a, const void* b, int index);

    // Properties
    ZuProperty* FindProperty(const char* name) const;
    int FindPropertyIndex(const ZuProperty* property) const;
    // A declaration meeting what the scene-file reader made: an unclaimed
    // like property is taken over (created false), a user property of the
    // name steps aside; otherwise a new one is made (created true).
    ZuProperty* DeclareProperty(const char* name, int type, ZuDataType* dataType, bool animatable, bool* created);
    // CreatePropertyLike from a property's definition alone (the property
    // may be gone); target is used only by a reference definition.
    ZuProperty* CreatePropertyFrom(const ZuPropertyFlags& definition, ZuProperty* target);
    int GetUserPropertyCount() const;
    ZuProperty* GetUserProperty(int index) const;
    // The user properties in list order, in one walk.
    ZuArrayTemplate<ZuProperty*> UserProperties() const;
    bool RemoveProperty(ZuProperty* property);
    // Removes and destroys the property of object and clears the pointer;
    // false when either is null or the object does not hold the property.
    static bool DestroyPropertyRef(ZuObject* object, ZuProperty*& property);

    // Names
    ZuString GetNameSpace() const;
    ZuString GetMemberNameSpace() const;
    const char* GetOwnNameSpace() const;
    const char* GetOwnMemberNameSpace() const;
    const char* GetFullName();
    ZuString GetQualifiedName(bool chain) const;
    // Mode 0 compares short names, 1 full names.
    ZuObject* FindSrcByName(const char* text, int mode, int classId = -1);

    // Flags
    bool TestObjectFlags(unsigned mask) const { return (m_objectFlags & mask) != 0; }
    bool TestAllObjectFlags(unsigned mask) const { return (m_objectFlags & mask) == mask; }
    void SetObjectFlags(unsigned mask) { m_objectFlags |= mask; }
    void ClearObjectFlags(unsigned mask) { m_objectFlags &= ~mask; }
    unsigned GetObjectFlags() const { return m_objectFlags; }
    void ReplaceObjectFlags(unsigned flags) { m_objectFlags = flags; }
    void SetObjectFlagsRecursive(unsigned mask, bool on);
    void SetStatus(unsigned mask, bool on) { m_status = on ? (m_status | mask) : (m_status & ~mask); }
    bool TestStatus(unsigned mask) const { return (m_status & mask) != 0; }
    void ClearStatus(unsigned mask) { m_status &= ~mask; }
    int GetChangeCounter() const { return m_changeCounter; }
    void IncrementChangeCounter() { ++m_changeCounter; }

    // Selection
    void Select();
    unsigned GetSelectionFlags() const { return m_selection; }
    bool IsSelected() const { return (m_selection & SelectionSelected) != 0; }
    void SetSelected(bool selected);
    int GetSelectionSerial() const { return m_selectionSerial; }
    void SelectSources(bool select, ZuObject* except, unsigned mask);

    // Listeners of connection requests, each receiving ZuObjectConnectionEvent.
    bool AddObjectListener(ZuCallbackFunction function, void* userData);
    bool RemoveObjectListener(void* userData, ZuCallbackFunction function);

    // Entity and dependencies
    // Makes this object its entity's current object.
    void MakeCurrent();
    ZuObject* GetEntity() const;
    bool IsMemberOf(ZuObject* entity) const;
    bool HasOnlyEntityDestination();
    // Flags 0x1: object feeds this object directly; 0x2: through any chain of
    // destinations; 0x4: every destination regardless of class id.
    bool IsDependentOn(ZuObject* object, int flags, int classId);

    // The world the object is attached to and its identifier there.
    ZuWorld* GetWorld() const { return m_world; }
    int GetWorldIndex() const { return m_worldIndex; }

    // Value storage for evaluation contexts (no caller in this library).
    // The offset of the slot in every block; -1 when storage could not grow.
    int AllocateValueSlot(ZuProperty* property, int size);
    ZuValueBlock* GetValueBlock(int index);
    ZuValueBlock* GetValueBlockFor(const ZuEvaluationContext* context, const void* state);
    int GetValueBlockSize() const { return m_valueBlockSize; }

private:
    friend class ZuProperty;
    friend class ZuWorld;

    struct PendingReplacement
    {
        ZuPlug* m_plug;
        ZuPlug* m_peer;
        ZuPlug* m_replacement;
        bool m_sourceSide;
    };

    void SetWorldSlot(ZuWorld* world, int index)
    {
        m_world = world;
        m_worldIndex = index;
    }
    // A property going away on its own leaves the list without notifications.
    void ForgetProperty(ZuProperty* property);
    // The list by name once it is long; null below that or without memory.
    ZuPropertyNameIndex* NameIndex() const;
    void DropNameIndex() const;
    // After the property was appended to the list or removed from it.
    void PropertyListed(ZuProperty* property);
    void PropertyUnlisted(ZuProperty* property);
    bool IsListed(const ZuProperty* property) const;
    // The announced change of the name or the namespace.
    void ChangeName(const ZuString& name, int before, int after);
    void ChangeNameSpace(const ZuString& nameSpace, const ZuString& own, bool member, int before, int after);
    // The first destination of the member class; null without one.
    ZuObject* GetContainer() const;
    ZuString NameSpaceChain(bool member) const;
    // Calls visit for this object and its member objects, each once.
    template <class Visit>
    void ForThisAndMembers(Visit visit);
    void NotifyNameSpaceChanged(const char* nameSpace);
    void InheritNameSpace(ZuObject* member);
    void RecordReplacement(int code, ZuPlug* plug, ZuPlug* other, ZuPlug* extra);
    void MergePlugConnections(bool sources, ZuPlug* from, ZuPlug* to, IZuMergeContext* context);
    bool GrowValueBlocks(int newSize);
    void FreeValueBlocks();

    ZuWorld* m_world;
    int m_worldIndex;
    HdlZuObject m_entity;
    ZuString* m_name;
    ZuString* m_nameSpace;
    ZuString* m_memberNameSpace;
    ZuString* m_fullName;
    bool m_fullNameStale;
    ZuCallbackList* m_listeners;
    int m_changeCounter;
    unsigned m_objectFlags;
    unsigned m_status;
    unsigned m_selection;
    int m_selectionSerial;
    ZuArrayTemplate<PendingReplacement> m_replacements;
    ZuArrayTemplate<ZuValueBlock*> m_valueBlocks;
    int m_valueBlockSize;
    ZuArrayTemplate<ZuProperty*> m_properties;
    mutable ZuPropertyNameIndex* m_propertyIndex;
    unsigned m_reserved[2];
};

// The plug when it is an object, else null.
ZuObject* AsObject(ZuPlug* plug);

// Appends the owner of each property unless already listed; true when the
// array grew.
bool CollectPropertyOwners(const ZuArrayTemplate<ZuProperty*>& properties, ZuArrayTemplate<ZuObject*>& owners);

// The process-wide default evaluation context (stamp -1, block 0, source 1).
const ZuEvaluationContext& GetDefaultEvaluationContext();
void SetDefaultEvaluationContext(const ZuEvaluationContext& context);
bool IsDefaultEvaluationContextSet();

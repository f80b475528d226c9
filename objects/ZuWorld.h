#pragma once

#include "base/ZuArrayTemplate.h"
#include "objects/ZuBitSet.h"

namespace sbos {
class CriticalSection;
}

class ZuEvaluationInfo;
class ZuObject;
class ZuProperty;
class ZuWorld;

// A record of an evaluation, with its own identifier in its world, a
// reference count and a tree of child records. Each child holds a
// reference on its parent.
class ZuEvaluationInfo
{
public:
    // Kind 1 is refused (null): such a record would create a companion of
    // its own kind at creation, and so without end. Null also when storage
    // could not be had.
    static ZuEvaluationInfo* Create(ZuWorld* world, int kind, ZuEvaluationInfo* parent);
    // A kind-0 child of this record.
    ZuEvaluationInfo* CreateChild();
    void AddRef() { ++m_references; }
    // The last release frees the record, its identifier and its place among
    // its parent's children, and releases the parent.
    void Release();

    ZuWorld* GetWorld() const { return m_world; }
    int GetReferenceCount() const { return m_references; }
    int GetId() const { return m_id; }
    int GetKind() const { return m_kind; }
    ZuEvaluationInfo* GetParent() const { return m_parent; }
    int GetChildCount() const { return m_children.GetCount(); }
    ZuEvaluationInfo* GetChild(int index) const { return m_children.GetAt(index); }
    int GetInheritedValue() const { return m_inherited; }
    int GetChildCreationCount() const { return m_childCreations; }
    int GetSerial() const { return m_serial; }

private:
    friend class ZuWorld;

    ZuEvaluationInfo(ZuWorld* world, int kind, ZuEvaluationInfo* parent);
    ~ZuEvaluationInfo() = default;

    ZuWorld* m_world;
    int m_references;
    int m_id;
    int m_kind;
    ZuEvaluationInfo* m_companion;
    ZuEvaluationInfo* m_parent;
    ZuArrayTemplate<ZuEvaluationInfo*> m_children;
    int m_inherited;
    int m_childCreations;
    int m_serial;
};

// The registry of the library's objects, and of the properties that ask for
// one (definition flag 0x10), by small identifiers reused as they are freed.
// One world exists while the library is initialised.
class ZuWorld
{
public:
    // Null when storage could not be had.
    static ZuWorld* Create();
    // Objects and records still attached forget the world.
    virtual ~ZuWorld();
    ZuWorld(const ZuWorld&) = delete;
    ZuWorld& operator=(const ZuWorld&) = delete;

    // For callers that share the world between threads; the world itself
    // never takes the lock.
    void Lock();
    void Unlock();

    // The identifier (also stored in the object), after the object's 0x10
    // properties; the current one for an object already attached here; -1
    // when the table could not grow or the object is in another world.
    int AttachObject(ZuObject* object);
    // Objects of other worlds are left alone.
    void DetachObject(ZuObject* object);
    // The identifier, written into the property's world slot; -1 on failure.
    int AttachProperty(ZuProperty* property);
    void DetachProperty(ZuProperty* property);

    // Null for a free or unknown identifier.
    ZuObject* GetObject(int id) const;
    ZuProperty* GetProperty(int id) const;
    int GetObjectTableSize() const { return m_objects.GetCount(); }
    const ZuBitSet& GetObjectIds() const { return m_objectIds; }
    const ZuBitSet& GetPropertyIds() const { return m_propertyIds; }
    const ZuBitSet& GetEvaluationInfoIds() const { return m_infoIds; }
    // The two records the world makes (identifiers 0 and 1).
    ZuEvaluationInfo* GetEvaluationInfo(int which) const { return which == 0 || which == 1 ? m_infos[which] : nullptr; }

private:
    friend class ZuEvaluationInfo;

    // The identifiers of ids freed below the end of their table, lowest
    // first (a min-heap), so that the first free one needs no walk of ids;
    // when one could not be kept, the walk serves from then on.
    struct FreeIds
    {
        ZuArrayTemplate<int> heap{64};
        bool complete = true;
    };

    ZuWorld();
    // The first free identifier of ids, marked, with table grown to hold
    // it; -1 on failure.
    template <class T>
    static int Allocate(ZuBitSet& ids, FreeIds& free, ZuArrayTemplate<T*>& table, T* item);
    template <class T>
    static void Free(ZuBitSet& ids, FreeIds& free, ZuArrayTemplate<T*>& table, int id, T* item);

    sbos::CriticalSection* m_section;
    ZuEvaluationInfo* m_infos[2];
    ZuBitSet m_infoIds;
    FreeIds m_freeInfoIds;
    // The live records by identifier.
    ZuArrayTemplate<ZuEvaluationInfo*> m_infoTable;
    ZuBitSet m_objectIds;
    FreeIds m_freeObjectIds;
    ZuArrayTemplate<ZuObject*> m_objects;
    ZuBitSet m_propertyIds;
    FreeIds m_freePropertyIds;
    ZuArrayTemplate<ZuProperty*> m_properties;
};

// The process-wide world.
void SetWorld(ZuWorld* world);
ZuWorld* GetWorld();
// Deletes the world when it is not null; the global pointer forgets it.
void DeleteWorld(ZuWorld* world);

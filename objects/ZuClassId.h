#pragma once

#include "base/ZuOpenHash.h"

class ZuClassIdFilter;

// The static identity record of one class of the object model. It points at
// the class's id variable instead of holding the id, so a record can be built
// before the class is registered.
struct ZuClassIdRecord
{
    constexpr ZuClassIdRecord(int* classId, const char* name, ZuClassIdRecord* parent, int extra)
        : m_classId(classId), m_parent(parent), m_name(name), m_filter(nullptr), m_owned(false), m_extra(extra)
    {
    }

    int* m_classId;
    ZuClassIdRecord* m_parent;
    const char* m_name;
    // Made at registration; null before it and after the registry's final release.
    ZuClassIdFilter* m_filter;
    // Only records the registry allocated itself (dynamic classes).
    bool m_owned;
    int m_extra;
};

// Table of class records indexed by id: slot 0 holds the root record "None"
// (id -1), slot id + 1 the record of class id. One registry serves the
// process (Global); others exist only for tests of the counters and bounds.
class ZuClassIdRegistry
{
public:
    static constexpr int SlotCount = 700;
    // Ids beyond this would need a slot past the table.
    static constexpr int MaxId = SlotCount - 2;
    static constexpr int FirstCounterId = 3;

    ZuClassIdRegistry();
    // Deletes the filters and the owned records still held.
    ~ZuClassIdRegistry();
    ZuClassIdRegistry(const ZuClassIdRegistry&) = delete;
    ZuClassIdRegistry& operator=(const ZuClassIdRegistry&) = delete;

    // Made on first use and never destroyed, so no exit-time destructor can
    // see it gone.
    static ZuClassIdRegistry& Global();

    // Id -1 takes the next counter id. Writes the id into the record's id
    // variable and makes the record's filter. Refuses (-1) an id outside 1 to
    // MaxId, a counter past MaxId, or a slot that holds another record;
    // registering a record again answers its id.
    int Register(ZuClassIdRecord* record, int id);
    int RegisterDynamic(const char* name);
    // 0 when no record has that exact name.
    int FindByName(const char* name) const;
    ZuClassIdRecord* GetRecord(int id) const;
    ZuClassIdFilter* GetFilter(int id) const;
    int NextClassId(int id);

    // The first reference also takes one on the handle table. The final
    // release retires the filters (views that hold one stay safe; lookups
    // answer null), deletes the owned records and clears their slots; a later
    // first reference hands the retired filters back.
    void AddRef();
    void Release();

    int GetCounter() const { return m_counter; }
    int GetReferenceCount() const { return m_references; }

private:
    static bool IsSlotId(int id) { return id >= -1 && id <= MaxId; }
    void InstallRoot();
    void RetireFilter(int slot);
    // The slots by record name, lowest slot first; false without memory.
    bool IndexNames() const;

    ZuClassIdRecord* m_slots[SlotCount];
    // Filters of the final release, kept alive for the views that use them.
    ZuClassIdFilter* m_retired[SlotCount];
    int m_rootId;
    ZuClassIdRecord m_root;
    int m_counter;
    int m_secondCounter;
    int m_references;
    // Remade after the slots changed, at the next lookup by name.
    mutable ZuOpenHash m_byName;
    mutable bool m_byNameStale;
};

// The process-wide registry.
int RegisterClassId(ZuClassIdRecord* record, int id);
int RegisterDynamicClassId(const char* name);
int FindClassIdByName(const char* name);
ZuClassIdRecord* GetClassIdRecord(int id);
ZuClassIdFilter* GetClassIdFilter(int id);
int NextClassId(int ignored, int id);
void AddRefClassIdRegistry();
void ReleaseClassIdRegistry();
// The id of a class named "ZuComponent", looked up once; 0 while there is none.
int GetComponentClassId();

// Registers a class after its parent, on first use of its id. Ids thus follow
// the order in which classes are first used, never the link order.
int ZuRegisterClassIdentity(ZuClassIdRecord* record, int (*parentClassId)(), int fixedId);

// Parent of the root classes.
struct ZuNoParentClass
{
    static int ClassId() { return 0; }
    static constexpr ZuClassIdRecord* ClassRecordAddress() { return nullptr; }
    static bool IsA(int) { return false; }
};

// The static half of a class identity: the record, the id variable and the
// accessors that register the class on first use.
#define ZU_CLASS_STATICS(Class, Parent, FixedId)                                                         \
public:                                                                                                  \
    static int ClassId()                                                                                 \
    {                                                                                                    \
        return s_zuClassId != 0 ? s_zuClassId                                                            \
                                : ZuRegisterClassIdentity(&s_zuClassRecord, &Parent::ClassId, FixedId); \
    }                                                                                                    \
    static ZuClassIdRecord* ClassRecord()                                                                \
    {                                                                                                    \
        ClassId();                                                                                       \
        return &s_zuClassRecord;                                                                         \
    }                                                                                                    \
    static constexpr ZuClassIdRecord* ClassRecordAddress() { return &s_zuClassRecord; }                 \
                                                                                                         \
private:                                                                                                 \
    static inline constinit int s_zuClassId = 0;                                                         \
    static inline constinit ZuClassIdRecord s_zuClassRecord{&s_zuClassId, #Class,                        \
                                                            Parent::ClassRecordAddress(), 0};            \
                                                                                                         \
public:

// A class's identity with a fixed id; only the two roots of the model use one.
#define ZU_CLASS_FIXED(Class, Parent, FixedId)                                                \
    ZU_CLASS_STATICS(Class, Parent, FixedId)                                                  \
    bool IsA(int id) const override { return id == ClassId() || Parent::IsA(id); }           \
    int GetClassId() const override { return ClassId(); }                                     \
    const char* GetClassName() const override { return s_zuClassRecord.m_name; }              \
    ZuClassIdRecord* GetClassRecord() const override { return ClassRecord(); }

// The one line in the body of every class of the model below its roots:
//     ZU_CLASS(ZuClassIdFilter, ZuPlugFilter)
// It answers the identity operations; the class tag and label are inherited.
#define ZU_CLASS(Class, Parent) ZU_CLASS_FIXED(Class, Parent, -1)

#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuOpenHash.h"

#include <cstdint>

class ZuObject;
class ZuProperty;

// The property list of an object by name, for lists long enough that
// walking them per lookup would cost the square of their length. An object
// makes one once its list passes MinCount and keeps it in step with every
// addition, removal and renaming; lookups answer what a walk of the list
// would: the first property in list order whose name is the same bytes.
//
// Each listed property gets a stamp that grows with every addition; as the
// list only grows at its end, list order is stamp order, so a property's
// place follows from its stamp by bisection. Properties of one name form a
// group in stamp order. A property renames through the one index that holds
// it (the process keeps which one that is, so that properties need no room
// for it); one that another object's index holds already is kept aside here
// and searched in full (a property in two lists is rare).
//
// Numbered names: for each base name the index remembers the first number
// from which base + " " + number may be free, which a property leaving a
// numbered name lowers again.
class ZuPropertyNameIndex
{
public:
    static constexpr int MinCount = 128;

    // Over the list as it stands; null when memory runs out.
    static ZuPropertyNameIndex* Create(ZuObject* object, const ZuArrayTemplate<ZuProperty*>& list);
    // Lets go of the properties it holds.
    ~ZuPropertyNameIndex();
    ZuPropertyNameIndex(const ZuPropertyNameIndex&) = delete;
    ZuPropertyNameIndex& operator=(const ZuPropertyNameIndex&) = delete;

    ZuObject* GetObject() const { return m_object; }
    // A renaming found no memory: the index must be let go.
    bool IsBroken() const { return m_broken; }

    // The index that holds the property as its own, or null.
    static ZuPropertyNameIndex* HolderOf(const ZuProperty* property);

    // The property was appended to the list; false when memory runs out.
    bool Add(ZuProperty* property);
    // The property left the list.
    void Remove(ZuProperty* property);
    // Around a change of the name of a property this index holds.
    void BeginRename(ZuProperty* property);
    void EndRename(ZuProperty* property);

    // The first listed property of that name, or null.
    ZuProperty* Find(const char* name) const;
    // The first listed user property of that name, or null.
    ZuProperty* FindUserProperty(const char* name) const;
    bool Contains(const ZuProperty* property) const;
    // The property's place in list, which the index follows; -1 when absent.
    int PositionOf(const ZuProperty* property, const ZuArrayTemplate<ZuProperty*>& list) const;

    // The numbers below this one are taken after base (base + " " + n); 0
    // when unknown or when properties kept aside could have changed that.
    int FirstUntriedNumber(const char* base) const;
    void SetFirstUntriedNumber(const char* base, int number);

private:
    struct Record
    {
        ZuProperty* property;
        std::int64_t stamp;
        int group;
        int previous;
        int next;
    };
    struct Group
    {
        unsigned hash;
        int first;
        int last;
    };
    struct Aside
    {
        ZuProperty* property;
        std::int64_t stamp;
    };
    struct Numbered
    {
        char* base;
        unsigned hash;
        int first;
    };

    explicit ZuPropertyNameIndex(ZuObject* object) : m_object(object) {}

    // The group of that name, or -1.
    int FindGroup(const char* name, unsigned hash) const;
    // Links a held record into the group of its property's name.
    bool Link(int record);
    void Unlink(int record);
    // The first property of the name that pick accepts, in list order.
    template <class Pick>
    ZuProperty* FindFirst(const char* name, Pick pick) const;
    std::int64_t StampOf(const ZuProperty* property) const;
    // The property's own record here, or -1.
    int RecordOf(const ZuProperty* property) const;
    int RecordPlace(const ZuProperty* property) const;
    int AsideIndex(const ZuProperty* property) const;
    // A property left a name: a number it held after a base is free again.
    void Freed(const char* name);
    int FindNumbered(const char* base, unsigned hash) const;

    ZuObject* m_object;
    bool m_broken = false;
    std::int64_t m_nextStamp = 0;
    ZuArrayTemplate<Record> m_records{64};
    int m_freeRecord = -1;
    ZuArrayTemplate<Group> m_groups{64};
    int m_freeGroup = -1;
    ZuOpenHash m_byName;
    // The records by their property.
    ZuOpenHash m_byProperty;
    ZuArrayTemplate<Aside> m_aside{4};
    ZuArrayTemplate<Numbered> m_numbered{4};
    ZuOpenHash m_numberedByBase;
};

#pragma once

#include <cstdint>

namespace moxsdk_2005_08_beta1 {

// The untyped form of the manager's ownership lists: items in the order
// they were appended, each found by its pointer in one step.
//
// Items sit in slots that never move while a walk is open; a removed item
// leaves a hole, which a count tree over the slots passes over, so that the
// item at an index is found in a logarithmic number of steps. When holes
// outnumber the items the slots are squeezed together. Nothing here throws:
// an append that cannot have its memory fails and leaves the list as it was.
class ZuMoxObjectListCore
{
public:
    ZuMoxObjectListCore() = default;
    ~ZuMoxObjectListCore();
    ZuMoxObjectListCore(const ZuMoxObjectListCore&) = delete;
    ZuMoxObjectListCore& operator=(const ZuMoxObjectListCore&) = delete;

    int GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    // False for null and when memory ran out. An item listed already keeps
    // its place (true).
    bool Append(void* item);
    // False when the item is not listed.
    bool Remove(const void* item);
    bool Contains(const void* item) const { return FindEntry(item) >= 0; }
    // Null outside 0 to count - 1.
    void* GetAt(int index) const;
    // The first item, taken out of the list; null when the list is empty.
    void* TakeFirst();
    // Forgets every item and releases the memory.
    void Clear();

    // Slots in order, holes being null. Items appended during a walk are met
    // by it; removals keep the slots where they are until the walk ends.
    int GetSlotCount() const { return m_slotCount; }
    void* GetSlot(int slot) const { return m_slots[slot]; }
    void BeginWalk() { ++m_walks; }
    void EndWalk();
    // The occurrence-th item (from 0) that matches, without changing the list.
    template <class Match>
    void* FindMatch(Match match, int occurrence = 0) const
    {
        if (occurrence < 0)
            return nullptr;
        for (int slot = 0; slot < m_slotCount; ++slot) {
            void* item = m_slots[slot];
            if (item && match(item) && occurrence-- == 0)
                return item;
        }
        return nullptr;
    }

private:
    struct Entry
    {
        const void* item;
        int slot;
    };

    unsigned Home(const void* item) const;
    int FindEntry(const void* item) const;
    void InsertEntry(const void* item, int slot);
    void EraseEntry(int at);
    bool ReserveSlot();
    bool ReserveEntry();
    void AddToTree(int slot, int delta);
    void RebuildTree();
    void SqueezeIfSparse();

    void** m_slots = nullptr;
    // Counts of live items over the slots, one-based (a Fenwick tree).
    int* m_tree = nullptr;
    int m_slotCount = 0;
    int m_slotCapacity = 0;
    int m_count = 0;
    // No slot before this one holds an item.
    int m_first = 0;
    int m_walks = 0;
    // Open addressing over the live items, a power of two in size.
    Entry* m_table = nullptr;
    int m_tableSize = 0;
    int m_tableShift = 64;
};

// The typed view: a list of T pointers that owns nothing itself.
template <class T>
class ZuMoxObjectListTemplate
{
public:
    using Item = T;

    int GetCount() const { return m_core.GetCount(); }
    bool IsEmpty() const { return m_core.IsEmpty(); }
    bool Append(T* item) { return m_core.Append(item); }
    bool Remove(const T* item) { return m_core.Remove(item); }
    bool Contains(const T* item) const { return m_core.Contains(item); }
    T* GetAt(int index) const { return static_cast<T*>(m_core.GetAt(index)); }
    T* TakeFirst() { return static_cast<T*>(m_core.TakeFirst()); }
    void Clear() { m_core.Clear(); }

    // Calls visit with each item in order until it answers false; visit may
    // remove and append items.
    template <class Visit>
    void ForEach(Visit visit)
    {
        m_core.BeginWalk();
        for (int slot = 0; slot < m_core.GetSlotCount(); ++slot)
            if (T* item = static_cast<T*>(m_core.GetSlot(slot)); item && !visit(item))
                break;
        m_core.EndWalk();
    }
    // The occurrence-th item (from 0) that matches, without changing the list.
    template <class Match>
    T* FindMatch(Match match, int occurrence = 0) const
    {
        return static_cast<T*>(
            m_core.FindMatch([&match](void* item) { return match(static_cast<T*>(item)); }, occurrence));
    }

private:
    ZuMoxObjectListCore m_core;
};

} // namespace moxsdk_2005_08_beta1

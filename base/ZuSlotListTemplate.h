#pragma once

#include "base/ZuHeap.h"

#include <cstring>
#include <type_traits>

// A list of items in order for lists that grow to many thousands and lose
// items anywhere. Items sit in slots; a removed item leaves a hole unless it
// was the last, and a count tree over the slots (built when a hole first
// needs it) turns indexes into slots and back in a logarithmic number of
// steps. Holes are squeezed out once they outnumber the items. An
// open-addressing table finds the slots of a key in one step, so a lookup,
// an append and a removal cost no walk of the list; an insertion before the
// end moves the items after it, as a plain array does.
//
// Traits give the item type and its key:
//   using Item; using Key;            both trivially copyable, Key with ==
//   static bool IsHole(const Item&);  static void MakeHole(Item&);
//   static bool IsKeyed(const Item&)  whether the table finds the item
//   static Key KeyOf(const Item&);    static unsigned Hash(const Key&);
// Items with one key share a probe run, so many copies of one key are found
// in time proportional to their number.
//
// Nothing allocates but Reserve: after Reserve (extra), that many items can
// be inserted or replaced without failing.
template <class Traits>
class ZuSlotListTemplate
{
public:
    using Item = typename Traits::Item;
    using Key = typename Traits::Key;
    static_assert(std::is_trivially_copyable_v<Item> && std::is_trivially_copyable_v<Key>,
                  "slots and table entries are moved as plain bytes");

    ZuSlotListTemplate() = default;
    ~ZuSlotListTemplate()
    {
        ZuHeapFree(m_slots);
        ZuHeapFree(m_tree);
        ZuHeapFree(m_table);
    }
    ZuSlotListTemplate(const ZuSlotListTemplate&) = delete;
    ZuSlotListTemplate& operator=(const ZuSlotListTemplate&) = delete;

    int GetCount() const { return m_count; }
    // For 0 <= index < count.
    const Item& At(int index) const { return m_slots[SlotOf(index)]; }

    bool Reserve(int extra)
    {
        if (extra < 0)
            return false;
        if ((long long)m_slotCount + extra > m_capacity) {
            long long need = (long long)m_slotCount + extra;
            long long capacity = m_capacity ? 2LL * m_capacity : 16;
            if (capacity < need)
                capacity = need;
            size_t slotBytes = 0, treeBytes = 0;
            if (capacity > 0x3fffffff || !ZuHeapBytes(size_t(capacity), sizeof(Item), 1, &slotBytes) ||
                !ZuHeapBytes(size_t(capacity) + 1, sizeof(int), 1, &treeBytes))
                return false;
            auto* slots = static_cast<Item*>(ZuHeapRealloc(m_slots, slotBytes));
            if (!slots)
                return false;
            m_slots = slots;
            int* tree = static_cast<int*>(ZuHeapRealloc(m_tree, treeBytes));
            if (!tree)
                return false;
            m_tree = tree;
            m_capacity = int(capacity);
        }
        if ((long long)(m_tableCount + extra) * 2 > m_tableSize) {
            long long size = m_tableSize ? m_tableSize : 16;
            while ((long long)(m_tableCount + extra) * 2 > size)
                size *= 2;
            size_t bytes = 0;
            if (size > 0x40000000 || !ZuHeapBytes(size_t(size), sizeof(Entry), 1, &bytes))
                return false;
            auto* table = static_cast<Entry*>(ZuHeapRealloc(nullptr, bytes));
            if (!table)
                return false;
            ZuHeapFree(m_table);
            m_table = table;
            m_tableSize = int(size);
            Reindex();
        }
        return true;
    }

    // An index outside 0 to count - 1 appends.
    void Insert(int index, Item item)
    {
        if (index < 0 || index >= m_count) {
            int slot = m_slotCount++;
            m_slots[slot] = item;
            if (m_treeValid)
                AppendToTree(slot);
            Enter(item, slot);
            ++m_count;
            return;
        }
        if (m_slotCount != m_count)
            Squeeze();
        std::memmove(static_cast<void*>(m_slots + index + 1), m_slots + index, sizeof(Item) * size_t(m_slotCount - index));
        m_slots[index] = item;
        ++m_slotCount;
        ++m_count;
        m_treeValid = false;
        Reindex();
    }

    // For 0 <= index < count; the item is no hole.
    void Replace(int index, Item item)
    {
        int slot = SlotOf(index);
        Erase(slot);
        m_slots[slot] = item;
        Enter(item, slot);
    }

    // For 0 <= index < count.
    void Remove(int index)
    {
        int slot = SlotOf(index);
        Erase(slot);
        --m_count;
        if (slot == m_slotCount - 1) {
            // Trailing holes go with it; tree nodes past the end are not read.
            do
                --m_slotCount;
            while (m_slotCount > 0 && Traits::IsHole(m_slots[m_slotCount - 1]));
        } else {
            Traits::MakeHole(m_slots[slot]);
            if (m_treeValid)
                AddToTree(slot, -1);
        }
        int holes = m_slotCount - m_count;
        if (holes > 8 && holes > m_count)
            Squeeze();
    }

    // The index of the key's last or first item; -1 when it has none.
    int FindLast(const Key& key) const { return Find(key, true); }
    int FindFirst(const Key& key) const { return Find(key, false); }

    // Forgets the items, keeps the memory.
    void Clear()
    {
        m_slotCount = 0;
        m_count = 0;
        m_treeValid = false;
        Reindex();
    }

    // The slots in order, holes included, for walks over every item.
    int GetSlotCount() const { return m_slotCount; }
    const Item& GetSlot(int slot) const { return m_slots[slot]; }

private:
    // An empty place has a negative slot.
    struct Entry
    {
        Key m_key;
        int m_slot;
    };

    static int LowBit(int i) { return i & -i; }

    int SlotOf(int index) const
    {
        if (m_slotCount == m_count)
            return index;
        if (!m_treeValid)
            BuildTree();
        int slot = 0;
        int left = index + 1;
        int step = 1;
        while (step * 2 <= m_slotCount)
            step *= 2;
        for (; step > 0; step /= 2)
            if (slot + step <= m_slotCount && m_tree[slot + step] < left) {
                slot += step;
                left -= m_tree[slot];
            }
        return slot;
    }

    int IndexOf(int slot) const
    {
        if (m_slotCount == m_count)
            return slot;
        if (!m_treeValid)
            BuildTree();
        int index = 0;
        for (int i = slot; i > 0; i -= LowBit(i))
            index += m_tree[i];
        return index;
    }

    void BuildTree() const
    {
        for (int i = 1; i <= m_slotCount; ++i)
            m_tree[i] = Traits::IsHole(m_slots[i - 1]) ? 0 : 1;
        for (int i = 1; i <= m_slotCount; ++i)
            if (int j = i + LowBit(i); j <= m_slotCount)
                m_tree[j] += m_tree[i];
        m_treeValid = true;
    }

    void AddToTree(int slot, int delta) const
    {
        // Nodes past the used slots are made again when a slot is appended there.
        for (int i = slot + 1; i <= m_slotCount; i += LowBit(i))
            m_tree[i] += delta;
    }

    void AppendToTree(int slot) const
    {
        int i = slot + 1;
        int value = Traits::IsHole(m_slots[slot]) ? 0 : 1;
        for (int j = i - 1; j > i - LowBit(i); j -= LowBit(j))
            value += m_tree[j];
        m_tree[i] = value;
    }

    unsigned Home(const Key& key) const { return Traits::Hash(key) & unsigned(m_tableSize - 1); }

    void Enter(const Item& item, int slot)
    {
        if (!Traits::IsKeyed(item))
            return;
        Key key = Traits::KeyOf(item);
        unsigned mask = unsigned(m_tableSize - 1);
        unsigned place = Home(key);
        while (m_table[place].m_slot >= 0)
            place = (place + 1) & mask;
        m_table[place] = Entry{key, slot};
        ++m_tableCount;
    }

    void Erase(int slot)
    {
        if (!Traits::IsKeyed(m_slots[slot]))
            return;
        Key key = Traits::KeyOf(m_slots[slot]);
        unsigned mask = unsigned(m_tableSize - 1);
        unsigned place = Home(key);
        while (m_table[place].m_slot >= 0 && m_table[place].m_slot != slot)
            place = (place + 1) & mask;
        if (m_table[place].m_slot < 0)
            return;
        --m_tableCount;
        // Entries after the hole that would no longer be reached move back.
        for (unsigned next = (place + 1) & mask; m_table[next].m_slot >= 0; next = (next + 1) & mask) {
            unsigned home = Home(m_table[next].m_key);
            bool reached = place <= next ? (home > place && home <= next) : (home > place || home <= next);
            if (!reached) {
                m_table[place] = m_table[next];
                place = next;
            }
        }
        m_table[place].m_slot = -1;
    }

    int Find(const Key& key, bool last) const
    {
        if (m_tableCount == 0)
            return -1;
        unsigned mask = unsigned(m_tableSize - 1);
        int found = -1;
        for (unsigned place = Home(key); m_table[place].m_slot >= 0; place = (place + 1) & mask) {
            int slot = m_table[place].m_slot;
            if (m_table[place].m_key == key && (found < 0 || (last ? slot > found : slot < found)))
                found = slot;
        }
        return found < 0 ? -1 : IndexOf(found);
    }

    void Reindex()
    {
        if (!m_table)
            return;
        std::memset(static_cast<void*>(m_table), 0xff, sizeof(Entry) * size_t(m_tableSize));
        m_tableCount = 0;
        for (int slot = 0; slot < m_slotCount; ++slot)
            if (!Traits::IsHole(m_slots[slot]))
                Enter(m_slots[slot], slot);
    }

    void Squeeze()
    {
        int to = 0;
        for (int slot = 0; slot < m_slotCount; ++slot)
            if (!Traits::IsHole(m_slots[slot]))
                m_slots[to++] = m_slots[slot];
        m_slotCount = to;
        m_treeValid = false;
        Reindex();
    }

    Item* m_slots = nullptr;
    int m_slotCount = 0;
    int m_capacity = 0;
    int m_count = 0;
    // Live items per range of slots, one-based (a Fenwick tree over
    // m_capacity slots); valid only while m_treeValid.
    mutable int* m_tree = nullptr;
    mutable bool m_treeValid = false;
    // Power of two in size, at most half full.
    Entry* m_table = nullptr;
    int m_tableSize = 0;
    int m_tableCount = 0;
};

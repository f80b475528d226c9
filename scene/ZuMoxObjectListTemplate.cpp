#include "scene/ZuMoxObjectListTemplate.h"

#include "base/ZuHeap.h"

#include <climits>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr int kMinimumCapacity = 16;
constexpr int kTakeAhead = 8;

int LowBit(int i)
{
    return i & -i;
}

} // namespace

ZuMoxObjectListCore::~ZuMoxObjectListCore()
{
    Clear();
}

void ZuMoxObjectListCore::Clear()
{
    ZuHeapFree(m_slots);
    ZuHeapFree(m_tree);
    ZuHeapFree(m_table);
    m_slots = nullptr;
    m_tree = nullptr;
    m_table = nullptr;
    m_slotCount = m_slotCapacity = m_count = m_first = 0;
    m_tableSize = 0;
    m_tableShift = 64;
}

bool ZuMoxObjectListCore::Append(void* item)
{
    if (!item)
        return false;
    if (!ReserveSlot() || !ReserveEntry())
        return false;
    // One probe finds the item or the place for it.
    unsigned mask = unsigned(m_tableSize - 1);
    unsigned at = Home(item);
    for (; m_table[at].item; at = (at + 1) & mask)
        if (m_table[at].item == item)
            return true;
    int slot = m_slotCount++;
    m_slots[slot] = item;
    // The new tree node counts its own slot and the nodes it covers.
    int node = slot + 1;
    int count = 1;
    for (int step = 1; step < LowBit(node); step <<= 1)
        count += m_tree[node - step];
    m_tree[node] = count;
    m_table[at] = {item, slot};
    ++m_count;
    return true;
}

bool ZuMoxObjectListCore::Remove(const void* item)
{
    int at = FindEntry(item);
    if (at < 0)
        return false;
    int slot = m_table[at].slot;
    EraseEntry(at);
    m_slots[slot] = nullptr;
    AddToTree(slot, -1);
    --m_count;
    while (m_first < m_slotCount && !m_slots[m_first])
        ++m_first;
    SqueezeIfSparse();
    return true;
}

void* ZuMoxObjectListCore::GetAt(int index) const
{
    if (index < 0 || index >= m_count)
        return nullptr;
    if (m_count == m_slotCount)
        return m_slots[index];
    // The slot whose prefix count first reaches index + 1.
    int top = 1;
    while (top <= m_slotCount / 2)
        top <<= 1;
    int node = 0;
    int rest = index + 1;
    for (int step = top; step > 0; step >>= 1)
        if (node + step <= m_slotCount && m_tree[node + step] < rest) {
            node += step;
            rest -= m_tree[node];
        }
    return m_slots[node];
}

void* ZuMoxObjectListCore::TakeFirst()
{
    while (m_first < m_slotCount && !m_slots[m_first])
        ++m_first;
    if (m_first >= m_slotCount)
        return nullptr;
    // Items are taken in slot order while their entries lie anywhere in the
    // table: the entry of an item a few slots on is fetched ahead.
    if (m_first + kTakeAhead < m_slotCount && m_slots[m_first + kTakeAhead])
        __builtin_prefetch(&m_table[Home(m_slots[m_first + kTakeAhead])]);
    void* item = m_slots[m_first];
    Remove(item);
    return item;
}

void ZuMoxObjectListCore::EndWalk()
{
    if (m_walks > 0 && --m_walks == 0)
        SqueezeIfSparse();
}

// Slots and the count tree

bool ZuMoxObjectListCore::ReserveSlot()
{
    if (m_slotCount < m_slotCapacity)
        return true;
    if (m_slotCapacity > INT_MAX / 2 - 1)
        return false;
    int capacity = m_slotCapacity < kMinimumCapacity ? kMinimumCapacity : m_slotCapacity * 2;
    void* slots = ZuHeapRealloc(m_slots, size_t(capacity) * sizeof(void*));
    if (!slots)
        return false;
    m_slots = static_cast<void**>(slots);
    // A tree that cannot follow leaves the slots larger, which is harmless.
    void* tree = ZuHeapRealloc(m_tree, size_t(capacity + 1) * sizeof(int));
    if (!tree)
        return false;
    m_tree = static_cast<int*>(tree);
    m_slotCapacity = capacity;
    return true;
}

void ZuMoxObjectListCore::AddToTree(int slot, int delta)
{
    for (int node = slot + 1; node <= m_slotCount; node += LowBit(node))
        m_tree[node] += delta;
}

void ZuMoxObjectListCore::RebuildTree()
{
    for (int node = 1; node <= m_slotCount; ++node)
        m_tree[node] = m_slots[node - 1] ? 1 : 0;
    for (int node = 1; node <= m_slotCount; ++node) {
        int parent = node + LowBit(node);
        if (parent <= m_slotCount)
            m_tree[parent] += m_tree[node];
    }
}

// Squeezing once holes outnumber the items costs at most as much as the
// removals that made them.
void ZuMoxObjectListCore::SqueezeIfSparse()
{
    if (m_walks > 0 || m_slotCount - m_count <= m_count)
        return;
    int kept = 0;
    for (int slot = m_first; slot < m_slotCount; ++slot) {
        void* item = m_slots[slot];
        if (!item)
            continue;
        m_slots[kept] = item;
        m_table[FindEntry(item)].slot = kept;
        ++kept;
    }
    m_slotCount = kept;
    m_first = 0;
    RebuildTree();
}

// The table of slots by item

unsigned ZuMoxObjectListCore::Home(const void* item) const
{
    uint64_t key = uint64_t(reinterpret_cast<uintptr_t>(item)) * 0x9E3779B97F4A7C15ull;
    return unsigned(key >> m_tableShift);
}

int ZuMoxObjectListCore::FindEntry(const void* item) const
{
    if (!item || m_tableSize == 0)
        return -1;
    unsigned mask = unsigned(m_tableSize - 1);
    for (unsigned at = Home(item);; at = (at + 1) & mask) {
        if (m_table[at].item == item)
            return int(at);
        if (!m_table[at].item)
            return -1;
    }
}

void ZuMoxObjectListCore::InsertEntry(const void* item, int slot)
{
    unsigned mask = unsigned(m_tableSize - 1);
    unsigned at = Home(item);
    while (m_table[at].item)
        at = (at + 1) & mask;
    m_table[at] = {item, slot};
}

// Entries after the erased one move back into the gap when their probe
// passes through it, so a lookup never stops early at a hole.
void ZuMoxObjectListCore::EraseEntry(int erased)
{
    unsigned mask = unsigned(m_tableSize - 1);
    unsigned gap = unsigned(erased);
    for (unsigned at = (gap + 1) & mask; m_table[at].item; at = (at + 1) & mask) {
        unsigned home = Home(m_table[at].item);
        bool homeAfterGap = gap <= at ? (gap < home && home <= at) : (gap < home || home <= at);
        if (homeAfterGap)
            continue;
        m_table[gap] = m_table[at];
        gap = at;
    }
    m_table[gap] = {nullptr, 0};
}

bool ZuMoxObjectListCore::ReserveEntry()
{
    // At most half full, so probes stay short.
    if (int64_t(m_count + 1) * 2 <= m_tableSize)
        return true;
    if (m_tableSize > INT_MAX / 4)
        return false;
    int size = m_tableSize < kMinimumCapacity ? kMinimumCapacity : m_tableSize * 2;
    void* block = ZuHeapRealloc(nullptr, size_t(size) * sizeof(Entry));
    if (!block)
        return false;
    std::memset(block, 0, size_t(size) * sizeof(Entry));
    Entry* old = m_table;
    int oldSize = m_tableSize;
    m_table = static_cast<Entry*>(block);
    m_tableSize = size;
    int shift = 64;
    for (int bits = size; bits > 1; bits >>= 1)
        --shift;
    m_tableShift = shift;
    for (int i = 0; i < oldSize; ++i)
        if (old[i].item)
            InsertEntry(old[i].item, old[i].slot);
    ZuHeapFree(old);
    return true;
}

} // namespace moxsdk_2005_08_beta1

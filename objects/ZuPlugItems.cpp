/*
 * Keeps one side's connections as an ordered array of slots, where a removal in the middle leaves
 * a hole instead of shifting the rest. A binary indexed tree over the occupied slots turns an
 * index into a slot and back, and an open-addressed table leads from a peer to its slots. Reserve
 * must have made room before Insert, which does not check for it. Without holes, slot and index
 * are equal and the tree is not read; otherwise it is built on demand when m_treeValid is false.
 */
#include "objects/ZuPlugItems.h"

#include "base/ZuHeap.h"
#include "base/ZuOpenHash.h"

#include <cstring>

namespace {

// The lowest set bit of i is the number of slots that tree node i sums: node 12 (binary 1100)
// gives 4 and covers slots 8 to 11.
int LowBit(int i)
{
    return i & -i;
}

} // namespace

ZuPlugItemSide::~ZuPlugItemSide()
{
    ZuHeapFree(m_slots);
    ZuHeapFree(m_tree);
    ZuHeapFree(m_table);
}

bool ZuPlugItemSide::Reserve(int extra)
{
    if (extra < 0)
        return false;
    if ((long long)m_slotCount + extra > m_capacity) {
        long long need = (long long)m_slotCount + extra;
        long long capacity = m_capacity ? 2LL * m_capacity : 16;
        if (capacity < need)
            capacity = need;
        size_t slotBytes = 0, treeBytes = 0;
        // The tree needs one element more than the slots because its nodes count from 1.
        if (capacity > 0x3fffffff || !ZuHeapBytes(size_t(capacity), sizeof(ZuPlugConnection), 1, &slotBytes) ||
            !ZuHeapBytes(size_t(capacity) + 1, sizeof(int), 1, &treeBytes))
            return false;
        auto* slots = static_cast<ZuPlugConnection*>(ZuHeapRealloc(m_slots, slotBytes));
        if (!slots)
            return false;
        // The new address is stored at once, so that if the tree allocation below fails, the side
        // still works with its old m_capacity.
        m_slots = slots;
        int* tree = static_cast<int*>(ZuHeapRealloc(m_tree, treeBytes));
        if (!tree)
            return false;
        m_tree = tree;
        m_capacity = int(capacity);
    }
    // The table stays at most half full, so a probe always meets an empty place and ends. With 8
    // entries in 16 places, one more needs 18 and doubles the size to 32.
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

// Slots and indexes

int ZuPlugItemSide::SlotOf(int index) const
{
    if (m_slotCount == m_count)
        return index;
    if (!m_treeValid)
        BuildTree();
    // Goes down from the largest power of two, skipping a run of slots while it holds fewer than
    // left items. For item, hole, item and index 1, node 2 holds 1, less than 2, so slot becomes 2
    // and left 1; node 3 is not skipped and slot 2 is the answer.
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

int ZuPlugItemSide::IndexOf(int slot) const
{
    if (m_slotCount == m_count)
        return slot;
    if (!m_treeValid)
        BuildTree();
    // The index is the number of occupied slots before this one. For slot 6 the loop adds node 6
    // (slots 4 and 5) and node 4 (slots 0 to 3).
    int index = 0;
    for (int i = slot; i > 0; i -= LowBit(i))
        index += m_tree[i];
    return index;
}

void ZuPlugItemSide::BuildTree() const
{
    for (int i = 1; i <= m_slotCount; ++i)
        m_tree[i] = m_slots[i - 1].m_peer ? 1 : 0;
    // Each node adds its sum to the next node that covers it. Going upwards, a node is complete
    // before it is passed on, so the build takes linear time.
    for (int i = 1; i <= m_slotCount; ++i)
        if (int j = i + LowBit(i); j <= m_slotCount)
            m_tree[j] += m_tree[i];
    m_treeValid = true;
}

void ZuPlugItemSide::AddToTree(int slot, int delta) const
{
    // Nodes past the used slots are made again when a slot is appended there.
    for (int i = slot + 1; i <= m_slotCount; i += LowBit(i))
        m_tree[i] += delta;
}

void ZuPlugItemSide::AppendToTree(int slot) const
{
    int i = slot + 1;
    int value = m_slots[slot].m_peer ? 1 : 0;
    // Adds the finished nodes that the new one covers: for slot 7, node 8 takes in nodes 7, 6 and
    // 4.
    for (int j = i - 1; j > i - LowBit(i); j -= LowBit(j))
        value += m_tree[j];
    m_tree[i] = value;
}

// The table of peers

unsigned ZuPlugItemSide::Home(const ZuPlug* peer) const
{
    return ZuHashPointer(peer) & unsigned(m_tableSize - 1);
}

void ZuPlugItemSide::Enter(const ZuPlug* peer, int slot)
{
    unsigned mask = unsigned(m_tableSize - 1);
    unsigned place = Home(peer);
    while (m_table[place].m_peer)
        place = (place + 1) & mask;
    m_table[place] = Entry{peer, slot};
    ++m_tableCount;
}

void ZuPlugItemSide::Erase(const ZuPlug* peer, int slot)
{
    unsigned mask = unsigned(m_tableSize - 1);
    unsigned place = Home(peer);
    // A peer may be connected more than once, so the slot must match as well.
    while (m_table[place].m_peer && (m_table[place].m_peer != peer || m_table[place].m_slot != slot))
        place = (place + 1) & mask;
    if (!m_table[place].m_peer)
        return;
    --m_tableCount;
    // Entries after the hole that would no longer be reached move back.
    for (unsigned next = (place + 1) & mask; m_table[next].m_peer; next = (next + 1) & mask) {
        unsigned home = Home(m_table[next].m_peer);
        // An entry stays if its home lies after the hole, up to its own place, counted around the
        // table's end. With the hole at 14 of 16 and an entry at 1, home 15 stays, while home 13
        // moves into the hole.
        bool reached = place <= next ? (home > place && home <= next) : (home > place || home <= next);
        if (!reached) {
            m_table[place] = m_table[next];
            place = next;
        }
    }
    m_table[place] = Entry{nullptr, -1};
}

void ZuPlugItemSide::Reindex()
{
    if (!m_table)
        return;
    std::memset(static_cast<void*>(m_table), 0, sizeof(Entry) * size_t(m_tableSize));
    m_tableCount = 0;
    for (int slot = 0; slot < m_slotCount; ++slot)
        if (m_slots[slot].m_peer)
            Enter(m_slots[slot].m_peer, slot);
}

void ZuPlugItemSide::Squeeze()
{
    int to = 0;
    for (int slot = 0; slot < m_slotCount; ++slot)
        if (m_slots[slot].m_peer)
            m_slots[to++] = m_slots[slot];
    // Slot numbers have changed, so the tree is dropped and the table refilled.
    m_slotCount = to;
    m_treeValid = false;
    Reindex();
}

// Items

void ZuPlugItemSide::Insert(int index, ZuPlug* peer, unsigned char flags)
{
    // An append shifts nothing, so existing holes can stay, and the tree and table each take just
    // one new entry.
    if (index < 0 || index >= m_count) {
        int slot = m_slotCount++;
        m_slots[slot] = ZuPlugConnection{peer, flags};
        if (m_treeValid)
            AppendToTree(slot);
        Enter(peer, slot);
        ++m_count;
        return;
    }
    // Without holes the index can serve as the slot number below.
    if (m_slotCount != m_count)
        Squeeze();
    std::memmove(static_cast<void*>(m_slots + index + 1), m_slots + index,
                 sizeof(ZuPlugConnection) * size_t(m_slotCount - index));
    m_slots[index] = ZuPlugConnection{peer, flags};
    ++m_slotCount;
    ++m_count;
    m_treeValid = false;
    Reindex();
}

void ZuPlugItemSide::Remove(int index)
{
    int slot = SlotOf(index);
    // Must come before the slot is cleared, since the table entry is looked up by the peer stored
    // there.
    Erase(m_slots[slot].m_peer, slot);
    --m_count;
    if (slot == m_slotCount - 1) {
        // Trailing holes go with it; tree nodes past the end are not read.
        do
            --m_slotCount;
        while (m_slotCount > 0 && !m_slots[m_slotCount - 1].m_peer);
    } else {
        m_slots[slot].m_peer = nullptr;
        if (m_treeValid)
            AddToTree(slot, -1);
    }
    // Squeezing waits until holes outnumber items and exceed 8, which spreads its cost over many
    // removals: 9 holes with 8 items squeeze, with 9 items they do not.
    int holes = m_slotCount - m_count;
    if (holes > 8 && holes > m_count)
        Squeeze();
}

int ZuPlugItemSide::FindLast(const ZuPlug* peer) const
{
    if (!peer || m_tableCount == 0)
        return -1;
    unsigned mask = unsigned(m_tableSize - 1);
    int last = -1;
    // The probe runs on to an empty place because a peer's entries are in no slot order.
    for (unsigned place = Home(peer); m_table[place].m_peer; place = (place + 1) & mask)
        if (m_table[place].m_peer == peer && m_table[place].m_slot > last)
            last = m_table[place].m_slot;
    return last < 0 ? -1 : IndexOf(last);
}

void ZuPlugItemSide::Clear()
{
    m_slotCount = 0;
    m_count = 0;
    m_treeValid = false;
    // With no slots left this just empties the table; the memory is kept for reuse.
    Reindex();
}

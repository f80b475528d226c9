#pragma once

class ZuPlug;

struct ZuPlugConnection
{
    ZuPlug* m_peer;
    unsigned char m_flags;
};

// One side (the sources or the destinations) of a plug with many
// connections, in order. Items sit in slots; a removed item leaves a hole
// unless it was the last, and a count tree over the slots (built when a
// hole first needs it) turns indexes into slots and back in a logarithmic
// number of steps. Holes are squeezed out once they outnumber the items. An
// open-addressing table finds the slots of a peer in one step, so a lookup,
// an append and a removal cost no walk of the list; an insertion before the
// end moves the items after it, as a plain array does.
//
// Nothing allocates but Reserve: after Reserve (extra), that many items can
// be inserted without failing.
class ZuPlugItemSide
{
public:
    ZuPlugItemSide() = default;
    ~ZuPlugItemSide();
    ZuPlugItemSide(const ZuPlugItemSide&) = delete;
    ZuPlugItemSide& operator=(const ZuPlugItemSide&) = delete;

    int GetCount() const { return m_count; }
    // For 0 <= index < count.
    const ZuPlugConnection& At(int index) const { return m_slots[SlotOf(index)]; }
    bool Reserve(int extra);
    // An index outside 0 to count appends.
    void Insert(int index, ZuPlug* peer, unsigned char flags);
    // For 0 <= index < count.
    void Remove(int index);
    // The index of the peer's last item; -1 when it has none.
    int FindLast(const ZuPlug* peer) const;
    // Forgets the items, keeps the memory.
    void Clear();

private:
    struct Entry
    {
        const ZuPlug* m_peer;
        int m_slot;
    };

    int SlotOf(int index) const;
    int IndexOf(int slot) const;
    void BuildTree() const;
    void AddToTree(int slot, int delta) const;
    void AppendToTree(int slot) const;
    unsigned Home(const ZuPlug* peer) const;
    void Enter(const ZuPlug* peer, int slot);
    void Erase(const ZuPlug* peer, int slot);
    void Reindex();
    void Squeeze();

    ZuPlugConnection* m_slots = nullptr;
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

// Both sides of such a plug.
struct ZuPlugItemIndex
{
    ZuPlugItemSide m_sides[2];
    ZuPlugItemSide& Side(bool sources) { return m_sides[sources ? 0 : 1]; }
    const ZuPlugItemSide& Side(bool sources) const { return m_sides[sources ? 0 : 1]; }
};

#pragma once

#include "base/ZuOpenHash.h"
#include "base/ZuSlotListTemplate.h"

class ZuPlug;

struct ZuPlugConnection
{
    ZuPlug* m_peer;
    unsigned char m_flags;
};

struct ZuPlugConnectionTraits
{
    using Item = ZuPlugConnection;
    using Key = const ZuPlug*;
    static bool IsHole(const Item& item) { return !item.m_peer; }
    static void MakeHole(Item& item) { item.m_peer = nullptr; }
    static bool IsKeyed(const Item& item) { return item.m_peer != nullptr; }
    static Key KeyOf(const Item& item) { return item.m_peer; }
    static unsigned Hash(const Key& key) { return ZuHashPointer(key); }
};

// One side (the sources or the destinations) of a plug with many
// connections, in order, found by peer in one step.
class ZuPlugItemSide : public ZuSlotListTemplate<ZuPlugConnectionTraits>
{
public:
    // An index outside 0 to count appends.
    void Insert(int index, ZuPlug* peer, unsigned char flags)
    {
        ZuSlotListTemplate::Insert(index, ZuPlugConnection{peer, flags});
    }
    // The index of the peer's last item; -1 when it has none.
    int FindLast(const ZuPlug* peer) const { return peer ? ZuSlotListTemplate::FindLast(peer) : -1; }
};

// Both sides of such a plug.
struct ZuPlugItemIndex
{
    ZuPlugItemSide m_sides[2];
    ZuPlugItemSide& Side(bool sources) { return m_sides[sources ? 0 : 1]; }
    const ZuPlugItemSide& Side(bool sources) const { return m_sides[sources ? 0 : 1]; }
};

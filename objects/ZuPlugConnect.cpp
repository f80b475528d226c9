// The core connection routines of ZuPlug: connect, disconnect, replace and
// move, with the mirroring into child plugs.
#include "objects/ZuPlug.h"

#include "objects/ZuPlugFilter.h"

namespace {

// Plugs held busy until the end of a scope, last held first released.
class BusyHold
{
public:
    BusyHold() = default;
    // Letting go of a plug can destroy it, so code after the scope must not use a pointer that
    // only this hold kept alive.
    ~BusyHold()
    {
        for (int i = m_plugs.GetCount() - 1; i >= 0; --i)
            m_plugs[i]->EndBusy();
    }
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;

    // The plug is recorded before its counter is raised, so a refused Add leaves nothing to undo.
    // A plug may be held several times; each hold gets its own release.
    bool Hold(ZuPlug* plug)
    {
        if (m_plugs.Add(plug) < 0)
            return false;
        plug->BeginBusy();
        return true;
    }

private:
    ZuArrayTemplate<ZuPlug*> m_plugs{8};
};

} // namespace

// The plugs registered below a root (children, their children, ...), each
// after its parent, held busy while a connection change runs through them.
class ZuPlugConnector
{
public:
    struct Entry
    {
        ZuPlug* m_plug;
        // Index of the parent entry; -1 for a child of the root.
        int m_parent;
        // For a new connection this is the outcome of DecideTaking and is cleared again if the
        // insert fails; for a removal it is set from Accepts alone.
        bool m_taking;
        // Position in the plug's own list; -1 when it holds no item.
        int m_position;
    };

    // The entry list doubles as the work queue of a breadth-first walk. A root with children A and
    // B, where A has child C, gives A (parent -1), B (parent -1), C (parent 0). Parents thus stand
    // at lower indices than their children, which DecideTaking relies on.
    class Descendants
    {
    public:
        // False when the working storage cannot grow.
        bool Collect(ZuPlug* root)
        {
            m_root = root;
            for (int i = 0; i < root->GetChildCount(); ++i)
                if (!Add(root->GetChild(i), -1))
                    return false;
            // The count is read again on each round because Add appends to the list being walked.
            // The plug is copied out of its entry first, so no reference into the array is kept
            // across an Add.
            for (int e = 0; e < m_entries.GetCount(); ++e) {
                ZuPlug* plug = m_entries[e].m_plug;
                for (int i = 0; i < plug->GetChildCount(); ++i)
                    if (!Add(plug->GetChild(i), e))
                        return false;
            }
            return true;
        }
        int Count() const { return m_entries.GetCount(); }
        Entry& operator[](int index) { return m_entries[index]; }
        ZuPlug* ParentOf(int index) { return ParentEntryOf(index) ? ParentEntryOf(index)->m_plug : m_root; }
        Entry* ParentEntryOf(int index)
        {
            int parent = m_entries[index].m_parent;
            return parent < 0 ? nullptr : &m_entries[parent];
        }
        // Makes room in all descendants, even those that may later decline: who takes part is
        // decided after the first notifications, when a refused allocation could no longer be
        // hidden.
        bool Reserve()
        {
            for (int i = 0; i < m_entries.GetCount(); ++i)
                if (!m_entries[i].m_plug->ReserveItems(1))
                    return false;
            return true;
        }

    private:
        bool Add(ZuPlug* plug, int parent)
        {
            if (m_entries.Add(Entry{plug, parent, false, -1}) < 0)
                return false;
            if (!m_busy.Hold(plug)) {
                // An entry without a hold could be left pointing at a destroyed plug, so it goes
                // again at once.
                m_entries.RemoveLast();
                return false;
            }
            return true;
        }

        ZuPlug* m_root = nullptr;
        ZuArrayTemplate<Entry> m_entries{16};
        BusyHold m_busy;
    };

    static bool Connect(ZuPlug* src, ZuPlug* srcPos, ZuPlug* dst, ZuPlug* dstPos, int flags);
    static bool Checked(ZuPlug* src, ZuPlug* srcPos, ZuPlug* dst, ZuPlug* dstPos, int flags);
    static bool Disconnect(ZuPlug* src, ZuPlug* dst, bool checked);
    static void NotifyReplace(ZuPlug* d, ZuPlug* s, bool after, ZuPlug* replacement);

private:
    // Decides which descendants take part in a new connection of peer, and
    // where each inserts its mirror (position is the root's insert position).
    static void DecideTaking(Descendants& kids, bool sources, ZuPlug* peer, int position);
    static void InsertMirrors(Descendants& kids, bool sources, ZuPlug* peer, unsigned char flags);
    // Removes peer's mirror from every descendant that still has one.
    static void RemoveMirrors(Descendants& kids, bool sources, ZuPlug* peer);
    static void Announce(Descendants& kids, bool takingOnly, int code, bool withPosition, ZuPlug* peer, int flags);
    // Without working storage: drops the mirrors of peer below plug silently.
    static void DropMirrors(ZuPlug* plug, bool sources, ZuPlug* peer);
};

void ZuPlugConnector::DecideTaking(Descendants& kids, bool sources, ZuPlug* peer, int position)
{
    // The code names the side on which the asked plug would list the peer: a plug gaining a source
    // is asked ZuConnectMaySource.
    int askCode = sources ? ZuConnectMaySource : ZuConnectMayDestination;
    for (int i = 0; i < kids.Count(); ++i) {
        Entry& kid = kids[i];
        Entry* parentEntry = kids.ParentEntryOf(i);
        bool parentTakes = parentEntry ? parentEntry->m_taking : true;
        int parentPosition = parentEntry ? parentEntry->m_position : position;
        // The order of the tests matters: below a parent that declines, no plug is asked, since a
        // child may list only what its parent lists. Accepts comes before the question, so
        // listeners hear nothing of peers it turns down.
        kid.m_taking = parentTakes && kid.m_plug->Accepts(sources, peer) &&
                       kid.m_plug->NotifyConnect(nullptr, askCode, kid.m_plug, -1, peer, 0, nullptr);
        // The position is mapped from the direct parent's list, not from the root's. If the parent
        // lists A, B, C and the child mirrors A and C, an insert at 2 in the parent becomes an
        // insert at 1 in the child.
        kid.m_position = kid.m_taking ? kids.ParentOf(i)->MapPosition(kid.m_plug, sources, parentPosition) : -1;
    }
}

void ZuPlugConnector::InsertMirrors(Descendants& kids, bool sources, ZuPlug* peer, unsigned char flags)
{
    for (int i = 0; i < kids.Count(); ++i) {
        Entry& kid = kids[i];
        if (!kid.m_taking)
            continue;
        int count = kid.m_plug->ItemCount(sources);
        // Listeners ran between the decision and this insert and may have shortened the list, so
        // the stored position is cut to the current count.
        int position = kid.m_position > count ? count : kid.m_position;
        if (kid.m_plug->InsertItem(sources, position, peer, flags))
            kid.m_position = position;
        else
            kid.m_taking = false;
    }
}

// Works from a fresh search rather than from m_taking, so a mirror is found even if notifications
// moved it. The index found stays in the entry, where Announce later uses it both to choose whom
// to tell and to report where the item stood.
void ZuPlugConnector::RemoveMirrors(Descendants& kids, bool sources, ZuPlug* peer)
{
    for (int i = 0; i < kids.Count(); ++i) {
        Entry& kid = kids[i];
        kid.m_position = kid.m_plug->FindItem(sources, peer);
        kid.m_plug->RemoveItem(sources, kid.m_position);
    }
}

// With takingOnly the entries are chosen by m_taking, which suits both phases of connecting and
// the phase before a removal. Without it they are chosen by a position of 0 or more, which after
// RemoveMirrors means those that did hold the peer.
void ZuPlugConnector::Announce(Descendants& kids, bool takingOnly, int code, bool withPosition, ZuPlug* peer,
                               int flags)
{
    for (int i = 0; i < kids.Count(); ++i) {
        Entry& kid = kids[i];
        if (takingOnly ? !kid.m_taking : kid.m_position < 0)
            continue;
        kid.m_plug->NotifyConnect(nullptr, code, kid.m_plug, withPosition ? kid.m_position : -1, peer, flags,
                                  nullptr);
    }
}

// Recurses over the child lists instead of collecting them, so it needs no array that could fail
// to grow.
void ZuPlugConnector::DropMirrors(ZuPlug* plug, bool sources, ZuPlug* peer)
{
    for (int i = 0; i < plug->GetChildCount(); ++i) {
        ZuPlug* child = plug->GetChild(i);
        child->RemoveItem(sources, child->FindItem(sources, peer));
        DropMirrors(child, sources, peer);
    }
}

// Takes both plugs as roots: it neither climbs nor asks them, though their descendants are still
// asked. The order is reserve, announce, decide, insert in the roots, insert in the mirrors,
// announce again, so After listeners find the change made on both ends.
bool ZuPlugConnector::Connect(ZuPlug* src, ZuPlug* srcPos, ZuPlug* dst, ZuPlug* dstPos, int flags)
{
    if (!src || !dst)
        return false;
    // Items store their flags in one byte; bits above the low eight are dropped here.
    unsigned char itemFlags = (unsigned char)flags;
    bool oneWay = (itemFlags & ZuConnectionOneWay) != 0;
    ZuPlugBusyScope srcBusy(src);
    ZuPlugBusyScope dstBusy(dst);
    Descendants dstKids;
    Descendants srcKids;
    // Room for every item first, so that a refused allocation refuses the
    // connection before anything is announced.
    if (!dstKids.Collect(dst) || !dst->ReserveItems(1) || !dstKids.Reserve())
        return false;
    // For a one-way connection srcKids stays empty, so the later calls that walk it do nothing and
    // need no test of their own.
    if (!oneWay && (!srcKids.Collect(src) || !src->ReserveItems(1) || !srcKids.Reserve()))
        return false;

    dst->NotifyConnect(nullptr, ZuConnectSourceBefore, dst, -1, src, itemFlags, nullptr);
    if (!oneWay)
        src->NotifyConnect(nullptr, ZuConnectDestinationBefore, src, -1, dst, itemFlags, nullptr);

    // Positions are looked up after the root notifications, which may have changed the lists. The
    // new item goes before dstPos: with sources A, B, C and dstPos B, s is 1. A null or unlisted
    // dstPos means the end.
    int s = dstPos ? dst->FindSrc(dstPos) : -1;
    if (s < 0)
        s = dst->ItemCount(true);
    int r = -1;
    if (!oneWay) {
        r = srcPos ? src->FindDst(srcPos) : -1;
        if (r < 0)
            r = src->ItemCount(false);
    }
    // Must run before the roots get their new items, because mirror positions are mapped from the
    // parent lists as they stand now.
    DecideTaking(dstKids, true, src, s);
    if (!oneWay)
        DecideTaking(srcKids, false, dst, r);
    Announce(dstKids, true, ZuConnectSourceBefore, false, src, itemFlags);
    Announce(srcKids, true, ZuConnectDestinationBefore, false, dst, itemFlags);

    // Listeners may have changed the lists meanwhile; positions are clamped.
    if (s > dst->ItemCount(true))
        s = dst->ItemCount(true);
    if (!dst->InsertItem(true, s, src, itemFlags))
        return false;
    if (oneWay) {
        // The source does not list a one-way destination, so this record is its means of finding
        // dst when it is detached. If it cannot be made, the item in dst is taken back.
        if (!src->AddOneWayTarget(dst)) {
            dst->RemoveItem(true, s);
            return false;
        }
    } else {
        if (r > src->ItemCount(false))
            r = src->ItemCount(false);
        // A two-way connection stands on both ends or on neither. No notification runs between the
        // two inserts, so s still names the item to take back.
        if (!src->InsertItem(false, r, dst, itemFlags)) {
            dst->RemoveItem(true, s);
            return false;
        }
    }
    InsertMirrors(dstKids, true, src, itemFlags);
    InsertMirrors(srcKids, false, dst, itemFlags);

    dst->NotifyConnect(nullptr, ZuConnectSourceAfter, dst, s, src, itemFlags, nullptr);
    if (!oneWay)
        src->NotifyConnect(nullptr, ZuConnectDestinationAfter, src, r, dst, itemFlags, nullptr);
    Announce(dstKids, true, ZuConnectSourceAfter, true, src, itemFlags);
    Announce(srcKids, true, ZuConnectDestinationAfter, true, dst, itemFlags);
    return true;
}

// Asks at the level given, then climbs one owner step on each side that is a mirror and asks
// again. With src a child of A and dst a root, the first round asks src and dst, the second asks A
// and dst, and A is connected to dst. The positions are peers rather than indices, so they still
// apply in the root lists.
bool ZuPlugConnector::Checked(ZuPlug* src, ZuPlug* srcPos, ZuPlug* dst, ZuPlug* dstPos, int flags)
{
    BusyHold asked;
    for (;;) {
        // Tested on every round because different plugs can climb to the same one: two children of
        // one owner, or a child and its owner, are refused here.
        if (!src || !dst || src == dst)
            return false;
        // The questions run listeners, which may destroy plugs. The holds last until Connect has
        // returned; a side that does not climb is simply held again on the next round.
        if (!asked.Hold(src) || !asked.Hold(dst))
            return false;
        // Once set at some level the flag stays for the levels above, and it must be set before
        // the source's question, which one-way connections skip.
        if (dst->m_flags & ZuPlug::FlagOneWayDestination)
            flags |= ZuConnectionOneWay;
        if (!dst->Accepts(true, src) || !dst->NotifyConnect(nullptr, ZuConnectMaySource, dst, -1, src, 0, nullptr))
            return false;
        if (!(flags & ZuConnectionOneWay) &&
            (!src->Accepts(false, dst) ||
             !src->NotifyConnect(nullptr, ZuConnectMayDestination, src, -1, dst, 0, nullptr)))
            return false;
        // Only child plugs climb: a plug that merely has an owner (a
        // property) is a root of its own connections.
        bool climbed = false;
        if (dst->IsMirror()) {
            dst = dst->m_owner;
            climbed = true;
        }
        if (src->IsMirror()) {
            src = src->m_owner;
            climbed = true;
        }
        if (!climbed)
            break;
    }
    return Connect(src, srcPos, dst, dstPos, flags);
}

bool ZuPlugConnector::Disconnect(ZuPlug* src, ZuPlug* dst, bool checked)
{
    // Checked removal acts on the roots, from where it reaches the mirrors. Unchecked removal
    // takes the plugs as given, so a dying child empties its own list without disconnecting its
    // owner.
    if (checked) {
        while (src && src->IsMirror())
            src = src->m_owner;
        while (dst && dst->IsMirror())
            dst = dst->m_owner;
    }
    if (!src || !dst)
        return false;
    if (checked && !(dst->Accepts(true, src) && src->Accepts(false, dst)))
        return false;
    // A one-way connection gives c of 0 or more with e at -1. One item per side is removed in a
    // call, so a pair connected twice remains connected once.
    int c = dst->FindSrc(src);
    int e = src->FindDst(dst);
    if (c < 0 && e < 0)
        return false;

    Descendants dstKids;
    Descendants srcKids;
    if (!dstKids.Collect(dst) || !srcKids.Collect(src)) {
        if (checked)
            return false;
        // Unchecked removal serves dying plugs and must not fail: without
        // working storage it goes silently.
        if (c >= 0) {
            // The flag is read before RemoveItem, while the index still names this item.
            if (dst->ItemAt(true, c).m_flags & ZuConnectionOneWay)
                src->RemoveOneWayTarget(dst);
            dst->RemoveItem(true, c);
            DropMirrors(dst, true, src);
        }
        if (e >= 0) {
            src->RemoveItem(false, e);
            DropMirrors(src, false, dst);
        }
        return true;
    }
    // Descendants are not asked about a removal; Accepts alone chooses who hears the Before codes.
    for (int i = 0; i < dstKids.Count(); ++i)
        dstKids[i].m_taking = c >= 0 && dstKids[i].m_plug->Accepts(true, src);
    for (int i = 0; i < srcKids.Count(); ++i)
        srcKids[i].m_taking = e >= 0 && srcKids[i].m_plug->Accepts(false, dst);

    dst->Reserved24();
    src->Reserved24();
    ZuPlugBusyScope srcBusy(src);
    ZuPlugBusyScope dstBusy(dst);
    // Remembered because c and e are searched again after the notifications, and a side that was
    // not connected at the start must stay untouched.
    bool hadSource = c >= 0;
    bool hadDestination = e >= 0;
    if (hadSource)
        dst->NotifyConnect(nullptr, ZuDisconnectSourceBefore, dst, c, src, 0, nullptr);
    if (hadDestination)
        src->NotifyConnect(nullptr, ZuDisconnectDestinationBefore, src, e, dst, 0, nullptr);
    Announce(dstKids, true, ZuDisconnectSourceBefore, false, src, 0);
    Announce(srcKids, true, ZuDisconnectDestinationBefore, false, dst, 0);

    // Searched again: the notifications may have changed the lists.
    c = hadSource ? dst->FindSrc(src) : -1;
    // If a listener has already removed the connection, both indices are -1: the root After codes
    // are then skipped, but Reserved25 still runs and the result is still true.
    e = hadDestination ? src->FindDst(dst) : -1;
    if (c >= 0 && (dst->ItemAt(true, c).m_flags & ZuConnectionOneWay))
        src->RemoveOneWayTarget(dst);
    dst->RemoveItem(true, c);
    src->RemoveItem(false, e);
    RemoveMirrors(dstKids, true, src);
    RemoveMirrors(srcKids, false, dst);

    // c and e are the indices the items had just before they were removed; they no longer name the
    // peer in the lists.
    if (c >= 0)
        dst->NotifyConnect(nullptr, ZuDisconnectSourceAfter, dst, c, src, 0, nullptr);
    if (e >= 0)
        src->NotifyConnect(nullptr, ZuDisconnectDestinationAfter, src, e, dst, 0, nullptr);
    Announce(dstKids, false, ZuDisconnectSourceAfter, true, src, 0);
    Announce(srcKids, false, ZuDisconnectDestinationAfter, true, dst, 0);
    dst->Reserved25();
    src->Reserved25();
    return true;
}

// Tells d, then s, each followed by its direct children. The code tells on which side of the
// connection the receiver stands, and replacement travels as the extra argument, null when nothing
// takes the old peer's place.
void ZuPlugConnector::NotifyReplace(ZuPlug* d, ZuPlug* s, bool after, ZuPlug* replacement)
{
    struct Side
    {
        ZuPlug* plug;
        ZuPlug* peer;
        int code;
    };
    Side sides[2] = {
        {d, s, after ? ZuReplaceDestinationSideAfter : ZuReplaceDestinationSideBefore},
        {s, d, after ? ZuReplaceSourceSideAfter : ZuReplaceSourceSideBefore},
    };
    for (const Side& side : sides) {
        side.plug->NotifyConnect(nullptr, side.code, side.plug, -1, side.peer, 0, replacement);
        for (int i = 0; i < side.plug->GetChildCount(); ++i)
            side.plug->GetChild(i)->NotifyConnect(nullptr, side.code, side.plug, -1, side.peer, 0, replacement);
    }
}

bool ConnectPlugs(ZuPlug* src, ZuPlug* srcPos, ZuPlug* dst, ZuPlug* dstPos, int flags)
{
    return ZuPlugConnector::Connect(src, srcPos, dst, dstPos, flags);
}

bool ConnectPlugsChecked(ZuPlug* src, ZuPlug* srcPos, ZuPlug* dst, ZuPlug* dstPos, int flags)
{
    return ZuPlugConnector::Checked(src, srcPos, dst, dstPos, flags);
}

bool ConnectPlugPair(ZuPlug* src, ZuPlug* dst, int flags)
{
    // Null positions append the new item at the end of both lists.
    return ConnectPlugsChecked(src, nullptr, dst, nullptr, flags);
}

bool ConnectPlugsAt(ZuPlug* src, int srcIndex, ZuPlug* dst, int dstIndex, int flags)
{
    // Indices become peers here because Checked may climb to owners, whose lists have other
    // indices. An index outside the list gives null and so means the end.
    ZuPlug* srcPos = src ? src->GetDst(srcIndex) : nullptr;
    ZuPlug* dstPos = dst ? dst->GetSrc(dstIndex) : nullptr;
    return ConnectPlugsChecked(src, srcPos, dst, dstPos, flags);
}

bool DisconnectPlugs(ZuPlug* src, ZuPlug* dst)
{
    return ZuPlugConnector::Disconnect(src, dst, true);
}

// Members that run through the core

bool ZuPlug::ReplaceSrc(ZuPlug* oldSrc, ZuPlug* newSrc, int index)
{
    return Replace(true, oldSrc, newSrc, index);
}

bool ZuPlug::ReplaceDst(ZuPlug* oldDst, ZuPlug* newDst, int index)
{
    return Replace(false, oldDst, newDst, index);
}

// Replacing B in A, B, C leaves A, C; the item now at index 1 is C, and connecting before it gives
// A, N, C. If the last item was replaced, here is null and the new one is appended. The result
// tells whether the new connection was made: with a null newPeer the old one is removed and false
// is returned.
bool ZuPlug::Replace(bool sources, ZuPlug* oldPeer, ZuPlug* newPeer, int index)
{
    int i = FindItem(sources, oldPeer);
    if (i < 0)
        return false;
    ZuPlugBusyScope thisBusy(this);
    ZuPlugBusyScope oldBusy(oldPeer);
    ZuPlugBusyScope newBusy(newPeer);
    // d and s name the ends of the old connection, so both rounds of notifications go to the same
    // plugs. The busy scopes above keep them alive for the second.
    ZuPlug* d = sources ? this : oldPeer;
    ZuPlug* s = sources ? oldPeer : this;
    ZuPlugConnector::NotifyReplace(d, s, false, newPeer);
    bool connected = false;
    if (sources ? DisconnectPlugs(oldPeer, this) : DisconnectPlugs(this, oldPeer)) {
        // Before the item that now stands where the old one stood.
        ZuPlug* here = i < ItemCount(sources) ? ItemAt(sources, i).m_peer : nullptr;
        ZuPlug* there = !newPeer ? nullptr : sources ? newPeer->GetDst(index) : newPeer->GetSrc(index);
        // Flags start from 0 rather than from the old item's; Checked still adds the one-way bit
        // where the destination demands it.
        connected = sources ? ConnectPlugsChecked(newPeer, there, this, here, 0)
                            : ConnectPlugsChecked(this, here, newPeer, there, 0);
    }
    // Sent even when the disconnection or the new connection was refused, so each Before code sent
    // to d and s is followed by its After code.
    ZuPlugConnector::NotifyReplace(d, s, true, newPeer);
    return connected;
}

bool ZuPlug::MoveSrc(int index, int position)
{
    // position names a gap between items, so both index and index + 1 would leave the item where
    // it is; these moves return false without notifying.
    if (index < 0 || index >= ItemCount(true) || position < 0 || position > ItemCount(true) || position == index ||
        position == index + 1)
        return false;
    ZuPlugBusyScope busy(this);
    // A copy, since listeners and RemoveItem may change the storage the item sits in.
    ZuPlugConnection item = ItemAt(true, index);
    // Children move first, while this list still has the old order that MapIndex and MapPosition
    // work from. A move that changes nothing in a child's shorter list returns false there, which
    // is ignored.
    for (int i = 0; i < GetChildCount(); ++i) {
        ZuPlug* child = GetChild(i);
        int childIndex = MapIndex(child, true, index);
        if (childIndex >= 0)
            child->MoveSrc(childIndex, MapPosition(child, true, position));
    }
    NotifyConnect(nullptr, ZuMoveSourceBefore, this, index, item.m_peer, item.m_flags, nullptr);
    // A listener may have changed the list; then the move no longer applies.
    if (index >= ItemCount(true) || ItemAt(true, index).m_peer != item.m_peer || position > ItemCount(true))
        return false;
    RemoveItem(true, index);
    // Taking the item out shifts later ones down by one. Moving index 1 to position 3 in A, B, C,
    // D leaves A, C, D and inserts at 2, giving A, C, B, D.
    int newIndex = position > index ? position - 1 : position;
    InsertItem(true, newIndex, item.m_peer, item.m_flags);
    NotifyConnect(nullptr, ZuMoveSourceAfter, this, newIndex, item.m_peer, item.m_flags, nullptr);
    return true;
}

bool ZuPlug::MoveSrcTo(int from, int to)
{
    if (from < 0 || from >= ItemCount(true) || to < 0 || to >= ItemCount(true) || from == to)
        return false;
    // A mirror's order follows its owner's, so the move is translated and made there; it comes
    // back to this plug through the owner's MoveSrc.
    if (IsMirror())
        return m_owner->MoveSrcTo(m_owner->UnmapIndex(this, true, from), m_owner->UnmapIndex(this, true, to));
    // Turns a final index into a gap: from 1 to 2 needs position 3, as the item itself still
    // counts, while from 3 to 1 needs position 1.
    return MoveSrc(from, to >= from ? to + 1 : to);
}

void ZuPlug::DetachEverything()
{
    // What PrepareDestroy could not remove (refused disconnections, one-way
    // connections this plug does not list) goes without the checks, so that
    // no peer keeps a pointer to this plug.
    while (ItemCount(true) > 0) {
        int count = ItemCount(true);
        ZuPlug* peer = ItemAt(true, count - 1).m_peer;
        // If the disconnection failed or left the count as it was, for example because a listener
        // connected the peer again, the item is dropped directly so that the loop does not stall
        // on it.
        if (!ZuPlugConnector::Disconnect(peer, this, false) || ItemCount(true) == count)
            RemoveItem(true, count - 1);
    }
    while (ItemCount(false) > 0) {
        int count = ItemCount(false);
        ZuPlug* peer = ItemAt(false, count - 1).m_peer;
        if (!ZuPlugConnector::Disconnect(this, peer, false) || ItemCount(false) == count)
            RemoveItem(false, count - 1);
    }
    ZuArrayTemplate<ZuPlug*>* targets = m_extras ? m_extras->m_oneWayTargets : nullptr;
    while (targets && targets->GetCount() > 0) {
        int count = targets->GetCount();
        ZuPlug* target = targets->GetLast();
        // Disconnect normally shortens this list through RemoveOneWayTarget; an entry whose target
        // no longer lists this plug makes it return false and is removed here.
        if (!ZuPlugConnector::Disconnect(this, target, false) || targets->GetCount() == count)
            targets->RemoveLast();
    }
}

/*
 * Keeps, for each plug, an ordered list of source peers and one of destination peers, and offers
 * filtered views of both. A plug may own child plugs that mirror the items their filter accepts;
 * the owner fills them in PopulateChild, and the Map methods translate positions between the two
 * lists. Notifications climb the owner chain until they reach a filtered view or a plug without
 * owner, where Dispatch calls the listeners. A busy count kept in the flag word postpones
 * destruction while such calls run. Rarely needed data sits in an extras block allocated on first
 * use.
 */
#include "objects/ZuPlug.h"

#include "base/ZuHeap.h"
#include "objects/ZuConnectionSnapshot.h"
#include "objects/ZuObject.h"
#include "objects/ZuPlugConnectionStamp.h"
#include "objects/ZuPlugFilter.h"
#include "objects/ZuPlugHandleTable.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {

// Plugs alive in the process. The step from 0 to 1 takes a reference on the handle table and the
// step back to 0 releases it, so each constructor run must be matched by a destructor run.
int g_livePlugs = 0;
// The registry's root filter, which plugs capture when made: one object for
// the process, set aside and restored as the same object, so plugs mark it
// with a bit rather than hold it.
std::atomic<ZuClassIdFilter*> g_rootFilter{nullptr};

// Tells Dispatch which of a listener's three handlers to call; the connect handler takes other
// arguments than the edit and state handlers.
enum EListenerChannel
{
    ChannelEdit,
    ChannelState,
    ChannelConnect,
};

// True when target is plug or sits among the plugs registered below it.
bool ReachesThroughChildren(const ZuPlug* plug, const ZuPlug* target)
{
    // There is no guard against loops here: the recursion ends because AddChildPlug refuses a
    // registration that would close one.
    if (plug == target)
        return true;
    for (int i = 0; i < plug->GetChildCount(); ++i)
        if (ReachesThroughChildren(plug->GetChild(i), target))
            return true;
    return false;
}

} // namespace

ZuPlug::ZuPlug()
    : m_extras(nullptr), m_owner(nullptr), m_links(nullptr), m_flags(FlagAcceptsSources | FlagAcceptsDestinations),
      m_userTag(0), m_busyOverflow(0)
{
    // While the registry has set its filters aside, plugs start without one.
    if (ZuClassIdFilter* root = GetClassIdFilter(-1)) {
        // A load, not a locked exchange, for every plug after the first.
        ZuClassIdFilter* known = g_rootFilter.load(std::memory_order_acquire);
        // If another thread stores its filter first, the failed exchange loads that value into
        // known, so the comparison below is right for winner and loser alike.
        if (!known && g_rootFilter.compare_exchange_strong(known, root, std::memory_order_acq_rel))
            known = root;
        // A root other than the one first recorded cannot be expressed by the bit, so it is stored
        // like an ordinary filter.
        if (known == root)
            m_flags |= FilterRoot;
        else
            SetFilter(root, 0);
    }
    if (g_livePlugs++ == 0)
        AddRefHandleTable();
}

ZuPlug::~ZuPlug()
{
    // Whatever path led here, the notifications sent below must not start
    // a second destruction.
    m_flags &= ~FlagDestroyPending;
    // Dispatch raises and lowers the count around each delivery. Starting from at least 1, it
    // never falls to 0 there, so EndBusy cannot call Destroy on a plug already being torn down.
    if (GetBusyCount() == 0)
        SetBusyCount(1);

    // The pointer is cleared as well because the extras block stays in use by the steps below
    // until it is deleted.
    if (m_extras) {
        delete m_extras->m_snapshot;
        m_extras->m_snapshot = nullptr;
    }
    // A mirror's items are copies its owner made, so it only leaves the owner's child list; other
    // plugs have connections of their own to take apart.
    if (IsMirror())
        m_owner->RemoveChildPlug(this);
    else
        DetachEverything();
    // Must come before the extras block is deleted, since the child list lives in it.
    RemoveAllChildren();
    GetHandleTable()->Release(this);
    if (m_extras) {
        delete m_extras->m_listeners;
        delete m_extras->m_oneWayTargets;
        delete m_extras;
    }
    // Items are stored either in an index object or in one heap block, and each form has its own
    // way of being freed.
    if (IsIndexed())
        delete m_links->m_index;
    else if (m_links)
        ZuHeapFree(m_links->m_items);
    delete m_links;
    if (--g_livePlugs == 0)
        ReleaseHandleTable();
}

int ZuPlug::GetLiveCount()
{
    return g_livePlugs;
}

void* ZuPlug::QueryInterface(int interfaceId, int)
{
    // The result travels as void*, so it has to be the ZuPlug pointer itself: AsPlug casts it
    // straight back.
    if (interfaceId == ZuInterfaceSelf || interfaceId == ZuInterfaceSelfAlt || interfaceId == ZuInterfacePlug)
        return this;
    return nullptr;
}

void ZuPlug::Destroy(int)
{
    // A busy plug is still in use further up the call stack. The request is only noted, and
    // EndBusy calls Destroy again when the count returns to 0.
    if (IsBusy()) {
        m_flags |= FlagDestroyPending;
        return;
    }
    DestroyNow();
}

void ZuPlug::DestroyNow()
{
    // Held busy so that a listener calling Destroy during the notifications merely sets the
    // pending bit, which the destructor clears. PrepareDestroy runs before delete, while the
    // object still has its full type.
    SetBusyCount(1);
    PrepareDestroy();
    delete this;
}

void ZuPlug::AttachToWorld(ZuWorld*)
{
}

void ZuPlug::PrepareDestroy()
{
    // Sent first, so listeners still see the connections and children in place.
    NotifyState(nullptr, ZuPlugStateDestroying, this, nullptr, nullptr, nullptr);
    // A mirror lists connections that belong to its owner, and those must survive the mirror.
    if (!IsMirror()) {
        DisconnectAllSrc();
        DisconnectAllDst();
    }
    RemoveAllChildren();
}

bool ZuPlug::IsA(int id) const
{
    return id == ClassId();
}

int ZuPlug::GetClassId() const
{
    return ClassId();
}

const char* ZuPlug::GetClassName() const
{
    return s_zuClassRecord.m_name;
}

ZuClassIdRecord* ZuPlug::GetClassRecord() const
{
    return ClassRecord();
}

int ZuPlug::GetClassTag() const
{
    return 2;
}

const char* ZuPlug::GetClassLabel() const
{
    return "";
}

ZuPlug* ZuPlug::CreateFilteredChild(ZuClassIdFilter*)
{
    // The filter is not applied here; GetFilteredPlug sets it once the new plug has an owner.
    return CreatePlug();
}

bool ZuPlug::IsConnectedPair(ZuPlug* a, ZuPlug* b)
{
    return m_owner ? m_owner->IsConnectedPair(a, b) : false;
}

bool ZuPlug::IsOwnedOnly(int)
{
    return m_owner != nullptr;
}

bool ZuPlug::NotifyEdit(const ZuNotifyChain* chain, int code, ZuPlug* plug, const void* a, const void* b,
                        const void* c)
{
    // An owned plug leaves delivery to its owner, while a filtered view delivers to its own
    // listeners. The plug argument is passed on unchanged, so the receiver still learns where the
    // event began.
    if (m_owner && !(m_flags & FlagFilteredView))
        return m_owner->NotifyEdit(chain, code, plug, a, b, c);
    Dispatch(ChannelEdit, chain, code, plug, -1, nullptr, 0, nullptr, a, b, c);
    return true;
}

bool ZuPlug::NotifyState(const ZuNotifyChain* chain, int code, ZuPlug* plug, const void* a, const void* b,
                         const void* c)
{
    if (m_owner && !(m_flags & FlagFilteredView))
        return m_owner->NotifyState(chain, code, plug, a, b, c);
    Dispatch(ChannelState, chain, code, plug, -1, nullptr, 0, nullptr, a, b, c);
    return true;
}

bool ZuPlug::NotifyConnect(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index, ZuPlug* other, int flags,
                           ZuPlug* extra)
{
    if (m_owner && !(m_flags & FlagFilteredView)) {
        // Unlike the other two notifications, this one records each plug it climbs through. The
        // links live on the stack, so a handler must not keep the chain pointer after it returns.
        ZuNotifyChain link{chain, this};
        return m_owner->NotifyConnect(&link, code, plug, index, other, flags, extra);
    }
    Dispatch(ChannelConnect, chain, code, plug, index, other, flags, extra, nullptr, nullptr, nullptr);
    return true;
}

bool ZuPlug::SetOwner(ZuPlug* plug)
{
    // False means nothing changed, which includes clearing the owner of a plug that has none.
    if (plug == m_owner)
        return false;
    if (plug) {
        // Taking an owner that is itself owned, directly or further up, by this plug would close a
        // loop, and the notifications would climb it without end.
        for (ZuPlug* up = plug; up; up = up->m_owner)
            if (up == this)
                return false;
        // Leaves the old owner first, so that its child list does not keep a plug that now belongs
        // elsewhere.
        SetOwner(nullptr);
        // Set before registering, because AddChildPlug accepts only plugs whose owner it already
        // is. If it refuses, the plug ends up without owner; it does not go back to the former
        // one.
        m_owner = plug;
        if ((m_flags & FlagChild) && !plug->AddChildPlug(this)) {
            m_owner = nullptr;
            return false;
        }
        return true;
    }
    if ((m_flags & FlagChild) && m_owner)
        m_owner->RemoveChildPlug(this);
    m_owner = nullptr;
    return true;
}

int ZuPlug::GetPropertyCount()
{
    return 0;
}

ZuProperty* ZuPlug::GetProperty(int)
{
    return nullptr;
}

bool ZuPlug::AttachProperty(ZuPlug* plug)
{
    if (!plug || plug->m_owner == this)
        return false;
    if (plug->m_owner)
        plug->m_owner->DetachProperty(plug);
    // Ownership is recorded in the owned plug's owner pointer; the owner itself lists the plug
    // only if it carries FlagChild.
    return plug->SetOwner(this);
}

bool ZuPlug::DetachProperty(ZuPlug* plug)
{
    if (!plug || plug->m_owner != this)
        return false;
    plug->SetOwner(nullptr);
    return true;
}

void ZuPlug::RaiseEvent16()
{
    NotifyConnect(nullptr, ZuConnectEvent16, this, -1, nullptr, 0, nullptr);
}

void ZuPlug::RaiseEvent17()
{
    NotifyConnect(nullptr, ZuConnectEvent17, this, -1, nullptr, 0, nullptr);
}

void ZuPlug::Reserved24()
{
}

void ZuPlug::Reserved25()
{
}

void ZuPlug::Reserved26()
{
}

void ZuPlug::Reserved27()
{
}

bool ZuPlug::Reserved28()
{
    return true;
}

// Views and counts

ZuPlug* ZuPlug::View(int classId)
{
    // Both ids mean the unfiltered plug. Any other id may create a view on first use, so even a
    // count query can allocate. If the id has no filter, GetFilteredPlug also returns this plug.
    if (classId == -1 || classId == ClassId())
        return this;
    return GetFilteredPlug(GetClassIdFilter(classId));
}

int ZuPlug::GetSrcCount(int classId)
{
    ZuPlug* view = View(classId);
    return view ? view->ItemCount(true) : 0;
}

int ZuPlug::GetDstCount(int classId)
{
    ZuPlug* view = View(classId);
    return view ? view->ItemCount(false) : 0;
}

ZuPlug* ZuPlug::GetSrc(int index, int classId)
{
    ZuPlug* view = View(classId);
    // The range is checked against the view, whose indices differ from the plug's own as soon as
    // the filter leaves an item out.
    if (!view || index < 0 || index >= view->ItemCount(true))
        return nullptr;
    return view->ItemAt(true, index).m_peer;
}

ZuPlug* ZuPlug::GetDst(int index, int classId)
{
    ZuPlug* view = View(classId);
    if (!view || index < 0 || index >= view->ItemCount(false))
        return nullptr;
    return view->ItemAt(false, index).m_peer;
}

ZuObject* ZuPlug::GetSrcObject(int index, int classId)
{
    return AsObject(GetSrc(index, classId));
}

ZuObject* ZuPlug::GetDstObject(int index, int classId)
{
    return AsObject(GetDst(index, classId));
}

unsigned char ZuPlug::GetSrcFlags(int index) const
{
    // No range check, unlike GetSrc: the index must be valid, and it counts this plug's own items,
    // not those of a class view.
    return ItemAt(true, index).m_flags;
}

unsigned char ZuPlug::GetDstFlags(int index) const
{
    return ItemAt(false, index).m_flags;
}

int ZuPlug::FindSrc(const ZuPlug* plug) const
{
    return FindItem(true, plug);
}

int ZuPlug::FindDst(const ZuPlug* plug) const
{
    return FindItem(false, plug);
}

void ZuPlug::SetPlugFlags(unsigned mask, bool on)
{
    // The same word holds the busy count, the filter bits and the child bits, so callers may
    // change these three flags and no others.
    mask &= FlagAcceptsSources | FlagAcceptsDestinations | FlagOneWayDestination;
    m_flags = on ? (m_flags | mask) : (m_flags & ~mask);
}

ZuClassIdFilter* ZuPlug::GetFilter() const
{
    // g_rootFilter is set once from null and then stays, so a plug carrying the bit reads the same
    // filter it was compared with when the bit was set.
    if (m_flags & FilterRoot)
        return g_rootFilter.load(std::memory_order_relaxed);
    return (m_flags & FilterInExtras) ? m_extras->m_filter : nullptr;
}

bool ZuPlug::FilterAccepts(ZuPlug* peer) const
{
    ZuClassIdFilter* filter = GetFilter();
    return !filter || filter->Accept(peer);
}

bool ZuPlug::Accepts(bool asSource, ZuPlug* peer) const
{
    return (m_flags & (asSource ? FlagAcceptsSources : FlagAcceptsDestinations)) && FilterAccepts(peer);
}

// Connection items

bool ZuPlug::ReserveItems(int extra)
{
    // Makes room for extra more items without changing the existing ones, possibly switching the
    // storage form. Callers must therefore look at IsIndexed after this call, not before.
    if (!m_links)
        m_links = new (std::nothrow) Links;
    if (!m_links)
        return false;
    Links& links = *m_links;
    // The side to be filled is not known here, so both get the room.
    if (IsIndexed())
        return links.m_index->Side(true).Reserve(extra) && links.m_index->Side(false).Reserve(extra);
    // Summed in 64 bits so that large counts cannot overflow int.
    long long need = (long long)links.m_srcCount + links.m_dstCount + extra;
    if (need > IndexedFrom) {
        // Each side moves to its own list, in order.
        auto* index = new (std::nothrow) ZuPlugItemIndex();
        // Both lists are reserved before anything moves, so a failure leaves the packed block as
        // it was.
        if (!index || !index->Side(true).Reserve(links.m_srcCount + extra) ||
            !index->Side(false).Reserve(links.m_dstCount + extra)) {
            delete index;
            return false;
        }
        // The packed block holds sources first: with 3 sources and 2 destinations, items 0 to 2 go
        // to the source side and 3 and 4 to the destination side.
        for (int i = 0; i < links.m_srcCount + links.m_dstCount; ++i) {
            bool sources = i < links.m_srcCount;
            index->Side(sources).Insert(-1, links.m_items[i].m_peer, links.m_items[i].m_flags);
        }
        ZuHeapFree(links.m_items);
        links.m_index = index;
        // The indexed form has no slot count, and -1 takes its place. No method here goes back to
        // the packed form; ClearItems keeps the index too.
        links.m_itemCapacity = -1;
        return true;
    }
    if (need <= links.m_itemCapacity)
        return true;
    long long grown = (long long)links.m_itemCapacity * 2;
    // Doubles, but never below the need or below 4: needing 1 with no capacity gives 4, needing 5
    // with capacity 4 gives 8, and needing 10 with capacity 4 gives 10.
    long long capacity = grown > need ? grown : need < 4 ? 4 : need;
    size_t bytes = 0;
    if (!ZuHeapBytes(size_t(capacity), sizeof(ZuPlugConnection), 1, &bytes))
        return false;
    // Kept in a separate variable so that on failure m_items still names the old block.
    void* items = ZuHeapRealloc(links.m_items, bytes);
    if (!items)
        return false;
    links.m_items = static_cast<ZuPlugConnection*>(items);
    links.m_itemCapacity = int(capacity);
    return true;
}

bool ZuPlug::InsertItem(bool sources, int index, ZuPlug* peer, unsigned char flags)
{
    if (!ReserveItems(1))
        return false;
    int count = ItemCount(sources);
    // A negative index or one past the end appends.
    if (index < 0 || index > count)
        index = count;
    Links& links = *m_links;
    if (IsIndexed()) {
        links.m_index->Side(sources).Insert(index, peer, flags);
    } else {
        // Destinations start right after the sources. With 3 sources and 2 destinations,
        // destination index 1 lands at slot 4 and moves one item up; source index 1 lands at slot
        // 1 and moves four, destinations included.
        int at = (sources ? 0 : links.m_srcCount) + index;
        int total = links.m_srcCount + links.m_dstCount;
        std::memmove(links.m_items + at + 1, links.m_items + at, sizeof(ZuPlugConnection) * (total - at));
        links.m_items[at] = ZuPlugConnection{peer, flags};
    }
    // The counts are kept in both storage forms. Insertions, removals and clearing all touch the
    // connection stamp afterwards.
    ++(sources ? links.m_srcCount : links.m_dstCount);
    ZuPlugConnectionStamp().Touch();
    return true;
}

void ZuPlug::RemoveItem(bool sources, int index)
{
    // An index out of range is ignored and leaves the stamp alone. Only this plug's list changes;
    // the peer's matching entry is not touched here.
    if (index < 0 || index >= ItemCount(sources))
        return;
    Links& links = *m_links;
    if (IsIndexed()) {
        links.m_index->Side(sources).Remove(index);
    } else {
        int at = (sources ? 0 : links.m_srcCount) + index;
        int total = links.m_srcCount + links.m_dstCount;
        std::memmove(links.m_items + at, links.m_items + at + 1, sizeof(ZuPlugConnection) * (total - at - 1));
    }
    --(sources ? links.m_srcCount : links.m_dstCount);
    ZuPlugConnectionStamp().Touch();
}

int ZuPlug::FindItem(bool sources, const ZuPlug* peer) const
{
    // Searches from the end in both storage forms, so of several connections to one peer the
    // latest is found; -1 means none.
    if (!m_links)
        return -1;
    if (IsIndexed())
        return m_links->m_index->Side(sources).FindLast(peer);
    const ZuPlugConnection* items = m_links->m_items + (sources ? 0 : m_links->m_srcCount);
    for (int i = ItemCount(sources) - 1; i >= 0; --i)
        if (items[i].m_peer == peer)
            return i;
    return -1;
}

void ZuPlug::ClearItems()
{
    // Empties the lists but keeps their storage for refilling, as PopulateChild does right after.
    if (IsIndexed()) {
        m_links->m_index->Side(true).Clear();
        m_links->m_index->Side(false).Clear();
    }
    if (m_links) {
        m_links->m_srcCount = 0;
        m_links->m_dstCount = 0;
    }
    ZuPlugConnectionStamp().Touch();
}

int ZuPlug::MapPosition(const ZuPlug* child, bool sources, int ownerPosition) const
{
    int ownCount = ItemCount(sources);
    int mirrorCount = child->ItemCount(sources);
    // Past the last item every mirrored item lies before: the child's items
    // are a subsequence of this plug's. Appending so costs no walk.
    if (ownerPosition >= ownCount)
        return mirrorCount;
    // Counts the mirrored items that lie before ownerPosition. With own items A B C D and a child
    // holding B D, position 3 passes A, B and C, matches B alone and gives 1, between B and D.
    int j = 0;
    for (int k = 0; k < ownerPosition && k < ownCount && j < mirrorCount; ++k)
        if (ItemAt(sources, k).m_peer == child->ItemAt(sources, j).m_peer)
            ++j;
    return j;
}

int ZuPlug::MapIndex(const ZuPlug* child, bool sources, int ownerIndex) const
{
    int ownCount = ItemCount(sources);
    int mirrorCount = child->ItemCount(sources);
    // Walks both lists together, pairing repeated peers in order. With own items A B C D and child
    // items B D, index 3 gives 1, while index 2 gives -1 because C is not mirrored.
    for (int k = 0, j = 0; k < ownCount && j < mirrorCount && k <= ownerIndex; ++k) {
        if (ItemAt(sources, k).m_peer == child->ItemAt(sources, j).m_peer) {
            if (k == ownerIndex)
                return j;
            ++j;
        }
    }
    return -1;
}

int ZuPlug::UnmapIndex(const ZuPlug* child, bool sources, int childIndex) const
{
    int ownCount = ItemCount(sources);
    int mirrorCount = child->ItemCount(sources);
    // The reverse of MapIndex: with the same lists, child index 1 is D and gives 3. It relies on
    // the child keeping the owner's order.
    for (int k = 0, j = 0; k < ownCount && j < mirrorCount; ++k) {
        if (ItemAt(sources, k).m_peer == child->ItemAt(sources, j).m_peer) {
            if (j == childIndex)
                return k;
            ++j;
        }
    }
    return -1;
}

void ZuPlug::PopulateChild(ZuPlug* child)
{
    // Rebuilt from nothing, so the items come out in this plug's order whatever the child held
    // before.
    child->ClearItems();
    for (int side = 0; side < 2; ++side) {
        bool sources = side == 0;
        for (int i = 0; i < ItemCount(sources); ++i) {
            ZuPlugConnection item = ItemAt(sources, i);
            if (child->Accepts(sources, item.m_peer))
                child->InsertItem(sources, child->ItemCount(sources), item.m_peer, item.m_flags);
        }
    }
    // Grandchildren are filled from the child's new items, so they cannot hold a peer the child
    // has filtered out.
    for (int i = 0; i < child->GetChildCount(); ++i)
        child->PopulateChild(child->GetChild(i));
}

// Child plugs and views

ZuPlug* ZuPlug::GetFilteredPlug(ZuClassIdFilter* filter)
{
    if (!filter)
        return this;
    // These filters are taken to exclude nothing a plug can connect to, so no view is made for
    // them.
    ZuClassIdFilter* root = GetClassIdFilter(-1);
    ZuClassIdFilter* plugs = GetClassIdFilter(ClassId());
    if ((root && filter->IsSameFilter(root)) || (plugs && filter->IsSameFilter(plugs)))
        return this;
    // Reuses a registered child whose filter is equivalent, even if it is a different filter
    // object.
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        ZuPlug* child = GetChild(i);
        ZuClassIdFilter* own = child->GetFilter();
        if (own && own->IsSameFilter(filter))
            return child;
    }
    ZuPlug* view = CreateFilteredChild(filter);
    if (!view)
        return nullptr;
    // The order matters. Attaching sets the owner while the view is not yet a child; SetFilter
    // then stores the filter before registering, so the first filling already goes through it.
    if (!AttachProperty(view) || !view->SetFilter(filter, FlagChild) || view->m_owner != this) {
        view->Destroy();
        return nullptr;
    }
    // From here on the view delivers notifications itself instead of passing them up, and
    // RemoveAllChildren destroys it along with its owner.
    view->m_flags |= FlagFilteredView;
    return view;
}

bool ZuPlug::SetFilter(ZuClassIdFilter* filter, unsigned childFlag)
{
    bool changed = filter != GetFilter();
    if (changed) {
        bool root = filter && filter == g_rootFilter.load(std::memory_order_acquire);
        // The root filter costs one bit; only another filter needs the extras block. A failed
        // allocation returns before the flags change, so the old filter stays in force.
        Extras* extras = filter && !root ? GetExtras() : m_extras;
        if (filter && !root && !extras)
            return false;
        m_flags &= ~FilterMask;
        // Also wipes the pointer when the plug moves to the root filter or to none, so that no
        // stale filter remains.
        if (extras)
            extras->m_filter = filter && !root ? filter : nullptr;
        if (root)
            m_flags |= FilterRoot;
        else if (filter)
            m_flags |= FilterInExtras;
    }
    bool want = (childFlag & FlagChild) != 0;
    bool have = (m_flags & FlagChild) != 0;
    if (want == have) {
        // A registered child reflects its new filter at once.
        if (have && changed && m_owner)
            m_owner->PopulateChild(this);
        return true;
    }
    if (!want) {
        if (m_owner)
            m_owner->RemoveChildPlug(this);
        m_flags &= ~FlagChild;
        return true;
    }
    // Set first because AddChildPlug requires it, and taken back if the owner refuses. A plug
    // without owner keeps the flag, and SetOwner registers it later.
    m_flags |= FlagChild;
    if (m_owner && !m_owner->AddChildPlug(this)) {
        m_flags &= ~FlagChild;
        return false;
    }
    return true;
}

bool ZuPlug::AddChildPlug(ZuPlug* plug)
{
    // Only a child plug this one owns: its destructor then finds the
    // registration (a plug that merely has an owner does not look for one).
    // A plug that reaches this one through its own children would make the
    // mirroring recurse without end.
    if (!plug || !plug->IsMirror() || plug->m_owner != this || (m_extras && m_extras->m_children.Find(plug) >= 0) ||
        ReachesThroughChildren(plug, this))
        return false;
    Extras* extras = GetExtras();
    if (!extras || extras->m_children.Add(plug) < 0)
        return false;
    PopulateChild(plug);
    return true;
}

void ZuPlug::RemoveChildPlug(ZuPlug* plug)
{
    if (!m_extras || !m_extras->m_children.Remove(plug))
        return;
    // Mirrors nobody keeps up to date would soon point at dead peers.
    plug->ClearItems();
    // The list was just emptied, so this empties the mirrors further down as well.
    for (int i = 0; i < plug->GetChildCount(); ++i)
        plug->PopulateChild(plug->GetChild(i));
}

void ZuPlug::RemoveAllChildren()
{
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        // Destroying a child can remove others from the list. If i was 5 and 2 children are left,
        // i becomes 2 and the loop's decrement goes on at 1, the last one.
        if (i >= GetChildCount()) {
            i = GetChildCount();
            continue;
        }
        ZuPlug* child = GetChild(i);
        RemoveChildPlug(child);
        // The child may outlive this plug (a busy view, a plain child).
        child->m_owner = nullptr;
        // A view serves its owner alone and goes with it, or later if it is busy; a plain child
        // lives on without owner.
        if (child->m_flags & FlagFilteredView)
            child->Destroy();
    }
}

// Disconnecting everything

void ZuPlug::DisconnectAll(bool sources, ZuClassIdFilter* only)
{
    // Listeners may ask for this plug's destruction while the loop runs; staying busy puts that
    // off until the scope ends.
    ZuPlugBusyScope busy(this);
    int i = ItemCount(sources) - 1;
    while (i >= 0) {
        ZuPlug* peer = ItemAt(sources, i).m_peer;
        if (peer && (!only || only->Accept(peer))) {
            if (sources)
                DisconnectPlugs(peer, this);
            else
                DisconnectPlugs(this, peer);
        }
        // A step may remove one item, several or none. From i = 4, a count of 4 or 5 leads to 3,
        // and a count of 2 leads to 1. The index falls each time, so the loop ends even if a
        // disconnect is refused or listeners connect anew.
        int count = ItemCount(sources);
        i = count < i ? count - 1 : i - 1;
    }
}

void ZuPlug::DisconnectAllSrc()
{
    DisconnectAll(true, nullptr);
}

void ZuPlug::DisconnectAllDst()
{
    DisconnectAll(false, nullptr);
}

void ZuPlug::DisconnectAllSrcOfClass(int classId)
{
    DisconnectAll(true, GetClassIdFilter(classId));
}

void ZuPlug::DisconnectAllDstOfClass(int classId)
{
    DisconnectAll(false, GetClassIdFilter(classId));
}

// Connection shortcuts

bool ZuPlug::ConnectSrc(ZuPlug* src, int flags)
{
    return ConnectPlugsChecked(src, nullptr, this, nullptr, flags);
}

bool ZuPlug::ConnectDst(ZuPlug* dst, int flags)
{
    return ConnectPlugsChecked(this, nullptr, dst, nullptr, flags);
}

bool ZuPlug::ConnectSrcAt(int index, ZuPlug* src, int flags)
{
    // The position is passed as the plug now at that index. Out of range this is null, the same
    // argument ConnectSrc gives.
    return ConnectPlugsChecked(src, nullptr, this, GetSrc(index), flags);
}

bool ZuPlug::ConnectDstAt(int index, ZuPlug* dst, int flags)
{
    return ConnectPlugsChecked(this, GetDst(index), dst, nullptr, flags);
}

bool ZuPlug::DisconnectSrc(ZuPlug* src)
{
    return DisconnectPlugs(src, this);
}

bool ZuPlug::DisconnectDst(ZuPlug* dst)
{
    return DisconnectPlugs(this, dst);
}

bool ZuPlug::DisconnectSrcAt(int index)
{
    ZuPlug* src = GetSrc(index);
    return src && DisconnectPlugs(src, this);
}

bool ZuPlug::DisconnectDstAt(int index)
{
    ZuPlug* dst = GetDst(index);
    return dst && DisconnectPlugs(this, dst);
}

bool ZuPlug::ReplaceSrcAt(int index, ZuPlug* newSrc)
{
    if (index < 0)
        return false;
    // Past the last item there is nothing to replace, so the new source is simply connected.
    if (index >= ItemCount(true))
        return ConnectPlugPair(newSrc, this, 0);
    return ReplaceSrc(ItemAt(true, index).m_peer, newSrc, -1);
}

bool ZuPlug::ReplaceDstAt(int index, ZuPlug* newDst)
{
    if (index < 0)
        return false;
    if (index >= ItemCount(false))
        return ConnectPlugPair(this, newDst, 0);
    return ReplaceDst(ItemAt(false, index).m_peer, newDst, -1);
}

bool ZuPlug::MoveSrcBefore(ZuPlug* a, ZuPlug* b)
{
    return MoveSrcTo(FindSrc(a), FindSrc(b));
}

bool ZuPlug::SwapSrc(int a, int b)
{
    // Swapping an item with itself changes nothing (the two moves below
    // would swap it with its neighbour).
    if (a == b)
        return true;
    int hi = a > b ? a : b;
    int lo = a > b ? b : a;
    MoveSrcTo(hi, lo);
    // The first move pushed the lower item up one place, hence lo + 1. Swapping 0 and 2 in A B C
    // gives C A B, then C B A.
    MoveSrcTo(lo + 1, hi);
    return true;
}

// One-way connections

bool ZuPlug::AddOneWayTarget(ZuPlug* dst)
{
    Extras* extras = GetExtras();
    if (!extras)
        return false;
    if (!extras->m_oneWayTargets) {
        extras->m_oneWayTargets = new (std::nothrow) ZuArrayTemplate<ZuPlug*>(16);
        if (!extras->m_oneWayTargets)
            return false;
    }
    return extras->m_oneWayTargets->Add(dst) >= 0;
}

void ZuPlug::RemoveOneWayTarget(ZuPlug* dst)
{
    ZuArrayTemplate<ZuPlug*>* targets = m_extras ? m_extras->m_oneWayTargets : nullptr;
    if (!targets)
        return;
    // Removes one entry per call, looking from the end of the list.
    int index = targets->FindBefore(targets->GetCount(), dst);
    if (index >= 0)
        targets->RemoveAt(index);
}

ZuPlug::Extras* ZuPlug::GetExtras()
{
    // Null when memory runs out, so callers have to check before using the block.
    if (!m_extras)
        m_extras = new (std::nothrow) Extras;
    return m_extras;
}

// Handles

ZuPlugHandleRecord* ZuPlug::GetHandle()
{
    Extras* extras = GetExtras();
    if (!extras)
        return nullptr;
    // Allocated on the first request and returned again afterwards, so all handles to a plug share
    // one record until the destructor releases it.
    if (!extras->m_handleRecord) {
        ZuPlugHandleTable* table = GetHandleTable();
        extras->m_handleRecord = table->Allocate(this, table->NextSerial());
    }
    return extras->m_handleRecord;
}

// Listeners

bool ZuPlug::AddCallback(ICallback* listener, ZuPlugEditHandler edit, ZuPlugStateHandler state,
                         ZuPlugConnectHandler connect)
{
    Extras* extras = listener ? GetExtras() : nullptr;
    if (!extras)
        return false;
    if (!extras->m_listeners) {
        extras->m_listeners = new (std::nothrow) ZuArrayTemplate<ZuPlugListener>(16);
        if (!extras->m_listeners)
            return false;
    }
    // The list is not checked for duplicates: a listener added twice is called twice and has to be
    // removed twice.
    return extras->m_listeners->Add(ZuPlugListener{listener, edit, state, connect, true}) >= 0;
}

void ZuPlug::RemoveCallback(ICallback* listener)
{
    if (!HasListeners())
        return;
    ZuArrayTemplate<ZuPlugListener>& listeners = *m_extras->m_listeners;
    for (int i = 0; i < listeners.GetCount(); ++i) {
        ZuPlugListener& record = listeners[i];
        // Marked rather than removed, since a running Dispatch walks this list by index and would
        // skip a listener if the items moved. Records already inactive are passed over, so a
        // repeated call reaches the next registration.
        if (record.m_active && record.m_listener == listener) {
            record.m_active = false;
            break;
        }
    }
    if (m_extras->m_dispatchDepth == 0)
        PurgeInactiveListeners();
}

void ZuPlug::PurgeInactiveListeners()
{
    ZuArrayTemplate<ZuPlugListener>& listeners = *m_extras->m_listeners;
    // Backwards, so that a removal does not shift records still to be checked.
    for (int i = listeners.GetCount() - 1; i >= 0; --i)
        if (!listeners[i].m_active)
            listeners.RemoveAt(i);
}

void ZuPlug::Dispatch(int channel, const ZuNotifyChain* chain, int code, ZuPlug* plug, int index, ZuPlug* other,
                      int flags, ZuPlug* extra, const void* a, const void* b, const void* c)
{
    if (!HasListeners())
        return;
    // Busy, so that a handler destroying this plug waits for the delivery to end.
    BeginBusy();
    // Handlers can cause further deliveries on the same plug. The depth lets just the outermost
    // one purge the list, when no loop is walking it.
    ++m_extras->m_dispatchDepth;
    // Handlers may add listeners (called in this delivery) or remove them
    // (skipped from then on); records are copied because the list may move.
    for (int i = 0; i < m_extras->m_listeners->GetCount(); ++i) {
        ZuPlugListener record = (*m_extras->m_listeners)[i];
        if (!record.m_active)
            continue;
        ICallback* listener = record.m_listener;
        if (channel == ChannelEdit && record.m_edit)
            (listener->*record.m_edit)(chain, code, plug, a, b, c);
        else if (channel == ChannelState && record.m_state)
            (listener->*record.m_state)(chain, code, plug, a, b, c);
        else if (channel == ChannelConnect && record.m_connect)
            (listener->*record.m_connect)(chain, code, plug, index, other, flags, extra);
    }
    if (--m_extras->m_dispatchDepth == 0)
        PurgeInactiveListeners();
    // Has to be the last step: it may carry out a pending Destroy, after which the plug no longer
    // exists.
    EndBusy();
}

// Busy counter

int ZuPlug::GetBusyCount() const
{
    // Stops at MaxBusyCount; nesting beyond that is held in m_busyOverflow, and the true depth is
    // the sum of both.
    return int((m_flags & BusyMask) >> BusyShift);
}

void ZuPlug::SetBusyCount(int count)
{
    if (count < 0)
        count = 0;
    // A count of MaxBusyCount + 3 stores the maximum in the flag word and 3 in the overflow.
    m_busyOverflow = count > MaxBusyCount ? count - MaxBusyCount : 0;
    if (count > MaxBusyCount)
        count = MaxBusyCount;
    m_flags = (m_flags & ~BusyMask) | (unsigned(count) << BusyShift);
}

void ZuPlug::BeginBusy()
{
    int count = GetBusyCount();
    if (count == MaxBusyCount)
        ++m_busyOverflow;
    else
        m_flags = (m_flags & ~BusyMask) | (unsigned(count + 1) << BusyShift);
}

void ZuPlug::EndBusy()
{
    // The overflow is used up first, so the field in the flags leaves its maximum only when it
    // again holds the whole count.
    if (m_busyOverflow > 0) {
        --m_busyOverflow;
        return;
    }
    int count = GetBusyCount();
    // A call without a matching BeginBusy is ignored, as the subtraction would otherwise run into
    // the neighbouring flags.
    if (count == 0)
        return;
    m_flags = (m_flags & ~BusyMask) | (unsigned(count - 1) << BusyShift);
    if (count == 1 && (m_flags & FlagDestroyPending)) {
        // Cleared before the call, because Destroy may delete the plug and nothing may be written
        // to it afterwards.
        m_flags &= ~FlagDestroyPending;
        Destroy();
    }
}

// Free functions

ZuPlug* CreatePlug()
{
    // Returns null when memory runs out, and GetFilteredPlug passes that on as a missing view.
    ZuPlug* plug = new (std::nothrow) ZuPlug;
    if (plug)
        plug->AttachToWorld(nullptr);
    return plug;
}

ZuPlug* AsPlug(IZuObject* object)
{
    return object ? static_cast<ZuPlug*>(object->QueryInterface(ZuInterfacePlug)) : nullptr;
}

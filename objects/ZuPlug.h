#pragma once

#include "base/ZuArrayTemplate.h"
#include "objects/IZuObject.h"
#include "objects/ZuClassId.h"
#include "objects/ZuPlugItems.h"

#include <cstdint>
#include <type_traits>

class HdlZuObject;
class ZuConnectionSnapshot;
class ZuGenericObjectList;
class ZuObject;
class ZuPlug;
class ZuPointerSet;
class ZuProperty;
class ZuWorld;
struct ZuPlugHandleRecord;

// Codes of NotifyConnect. Codes 0 and 1 are questions whose answer matters.
enum EZuConnectCode
{
    ZuConnectMaySource = 0,
    ZuConnectMayDestination = 1,
    ZuConnectSourceBefore = 2,
    ZuConnectDestinationBefore = 3,
    ZuConnectSourceAfter = 4,
    ZuConnectDestinationAfter = 5,
    ZuDisconnectSourceBefore = 6,
    ZuDisconnectDestinationBefore = 7,
    ZuDisconnectSourceAfter = 8,
    ZuDisconnectDestinationAfter = 9,
    ZuReplaceSourceSideBefore = 10,
    ZuReplaceSourceSideAfter = 11,
    ZuReplaceDestinationSideBefore = 12,
    ZuReplaceDestinationSideAfter = 13,
    ZuMoveSourceBefore = 14,
    ZuMoveSourceAfter = 15,
    ZuConnectEvent16 = 16,
    ZuConnectEvent17 = 17,
};

// State code sent by PrepareDestroy.
inline constexpr int ZuPlugStateDestroying = 23;

// Connection flag: the connection is listed on the destination side only.
inline constexpr int ZuConnectionOneWay = 0x2;

// The plugs a notification passed through on its way to an owner, nearest
// first; a direct notification has none (null).
struct ZuNotifyChain
{
    const ZuNotifyChain* m_previous;
    ZuPlug* m_plug;
};


// Handlers of a listener, called with the listener as their object.
using ZuPlugEditHandler = void (ICallback::*)(const ZuNotifyChain* chain, int code, ZuPlug* plug, const void* a,
                                              const void* b, const void* c);
using ZuPlugStateHandler = ZuPlugEditHandler;
using ZuPlugConnectHandler = void (ICallback::*)(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index,
                                                 ZuPlug* other, int flags, ZuPlug* extra);

struct ZuPlugListener
{
    ICallback* m_listener;
    ZuPlugEditHandler m_edit;
    ZuPlugStateHandler m_state;
    ZuPlugConnectHandler m_connect;
    bool m_active;
};

// The connection node of the model. A plug lists its sources and its
// destinations in order; a connection is recorded on both ends (one-way
// connections on the destination only). Child plugs mirror the connections of
// their owner that pass their class filter (class-filtered views); every
// connection change happens between root plugs and is mirrored to the
// children. Plugs never own their peers.
//
// Destruction is two-phase: Destroy on a busy plug only marks it, and the
// plug goes when its busy counter drops back to 0. Connection changes and
// listener deliveries hold the plugs they touch busy, so a plug destroyed
// from inside a notification outlives the change that notified it.
class ZuPlug : public ICallback
{
public:
    // Plug flags.
    static constexpr unsigned FlagAcceptsSources = 0x1;
    static constexpr unsigned FlagAcceptsDestinations = 0x2;
    // Every connection made to this plug as destination is one-way.
    static constexpr unsigned FlagOneWayDestination = 0x4;
    static constexpr unsigned FlagChild = 0x8;
    static constexpr unsigned FlagFilteredView = 0x10;
    static constexpr unsigned FlagDestroyPending = 0x10000;
    static constexpr int MaxBusyCount = 15;

    ZuPlug();

    // IZuObject
    void* QueryInterface(int interfaceId, int reserved = 0) override;
    void Destroy(int reserved = 0) override;

    // The virtual operations below keep this order: subclasses of every
    // later layer override them by slot.
protected:
    virtual ~ZuPlug();

public:
    virtual void AttachToWorld(ZuWorld* world);
    virtual void PrepareDestroy();

    virtual bool IsA(int id) const;
    virtual int GetClassId() const;
    virtual const char* GetClassName() const;
    virtual ZuClassIdRecord* GetClassRecord() const;
    // 1 for objects and their subclasses, 2 for the other plugs.
    virtual int GetClassTag() const;
    // The group part of full object names.
    virtual const char* GetClassLabel() const;

    virtual ZuPlug* CreateFilteredChild(ZuClassIdFilter* filter);
    virtual bool IsConnectedPair(ZuPlug* a, ZuPlug* b);
    virtual bool IsOwnedOnly(int all);
    virtual bool NotifyEdit(const ZuNotifyChain* chain, int code, ZuPlug* plug, const void* a, const void* b,
                            const void* c);
    virtual bool NotifyState(const ZuNotifyChain* chain, int code, ZuPlug* plug, const void* a, const void* b,
                             const void* c);
    virtual bool NotifyConnect(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index, ZuPlug* other,
                               int flags, ZuPlug* extra);
    // False when plug is already the owner, or when plug is this plug or one
    // of the plugs this plug owns through their owner chain.
    virtual bool SetOwner(ZuPlug* plug);
    virtual int GetPropertyCount();
    virtual ZuProperty* GetProperty(int index);
    virtual bool AttachProperty(ZuPlug* plug);
    virtual bool DetachProperty(ZuPlug* plug);
    virtual void RaiseEvent16();
    virtual void RaiseEvent17();
    // Called on both plugs before and after a disconnection changes them.
    virtual void Reserved24();
    virtual void Reserved25();
    virtual void Reserved26();
    virtual void Reserved27();
    virtual bool Reserved28();

    ZU_CLASS_STATICS(ZuPlug, ZuNoParentClass, 2)

    // Class id -1 or ZuPlug's id means all connections; any other id reads
    // the view of that class (made on first use).
    int GetSrcCount(int classId = -1);
    int GetDstCount(int classId = -1);
    // Null for an index outside the view.
    ZuPlug* GetSrc(int index, int classId = -1);
    ZuPlug* GetDst(int index, int classId = -1);
    // The same peer when it is an object, else null.
    ZuObject* GetSrcObject(int index, int classId = -1);
    ZuObject* GetDstObject(int index, int classId = -1);
    unsigned char GetSrcFlags(int index) const;
    unsigned char GetDstFlags(int index) const;
    // Searched from the last item; -1 when absent.
    int FindSrc(const ZuPlug* plug) const;
    int FindDst(const ZuPlug* plug) const;
    bool IsConnectedSrc(const ZuPlug* plug) const { return FindSrc(plug) >= 0; }
    bool IsConnectedDst(const ZuPlug* plug) const { return FindDst(plug) >= 0; }

    ZuPlug* GetOwner() const { return m_owner; }
    ZuPlug* GetOwnerIfChild() const { return (m_flags & FlagChild) ? m_owner : nullptr; }
    unsigned GetPlugFlags() const { return m_flags & ~(SubclassMask | FilterMask); }
    // Only the accept and one-way bits can be changed from outside.
    void SetPlugFlags(unsigned mask, bool on);
    ZuClassIdFilter* GetFilter() const;
    int GetChildCount() const { return m_extras ? m_extras->m_children.GetCount() : 0; }
    ZuPlug* GetChild(int index) const { return m_extras->m_children.GetAt(index); }

    bool ConnectSrc(ZuPlug* src, int flags = 0);
    bool ConnectDst(ZuPlug* dst, int flags = 0);
    // Inserts before the item at index; at the end when index is out of range.
    bool ConnectSrcAt(int index, ZuPlug* src, int flags = 0);
    bool ConnectDstAt(int index, ZuPlug* dst, int flags = 0);
    bool DisconnectSrc(ZuPlug* src);
    bool DisconnectDst(ZuPlug* dst);
    bool DisconnectSrcAt(int index);
    bool DisconnectDstAt(int index);
    // Visits every remaining item once even when notifications remove others.
    void DisconnectAllSrc();
    void DisconnectAllDst();
    void DisconnectAllSrcOfClass(int classId);
    void DisconnectAllDstOfClass(int classId);

    // Replaces a connection keeping its position; index places the other end
    // among the new plug's items (the end when out of range).
    bool ReplaceSrc(ZuPlug* oldSrc, ZuPlug* newSrc, int index = -1);
    bool ReplaceDst(ZuPlug* oldDst, ZuPlug* newDst, int index = -1);
    // An index at or past the end connects the new plug instead.
    bool ReplaceSrcAt(int index, ZuPlug* newSrc);
    bool ReplaceDstAt(int index, ZuPlug* newDst);

    // Moves the source at index to stand before position (0 to count).
    bool MoveSrc(int index, int position);
    // Moves the source at from so that it ends at to.
    bool MoveSrcTo(int from, int to);
    bool MoveSrcBefore(ZuPlug* a, ZuPlug* b);
    bool SwapSrc(int a, int b);

    // The view of this plug for filter: this plug for no filter or a filter
    // that accepts everything; null only when a new view cannot be made.
    ZuPlug* GetFilteredPlug(ZuClassIdFilter* filter);
    // False only when registering as a child of the owner fails, or when
    // memory runs out for a filter other than the root one.
    bool SetFilter(ZuClassIdFilter* filter, unsigned childFlag);
    // Registers a child plug (FlagChild) this plug owns and fills its
    // mirror; false for any other plug, for one already registered, or when
    // the list cannot grow.
    bool AddChildPlug(ZuPlug* plug);
    void RemoveChildPlug(ZuPlug* plug);
    void RemoveAllChildren();

    // The plug's weak-handle record, made on first use; null when the handle
    // table cannot grow.
    ZuPlugHandleRecord* GetHandle();

    // A free value of the plug's owner (characters keep their node ids here);
    // the plug itself never reads it.
    uint32_t GetUserTag() const { return m_userTag; }
    void SetUserTag(uint32_t tag) { m_userTag = tag; }

    // Handlers may be null. False when the list cannot grow.
    bool AddCallback(ICallback* listener, ZuPlugEditHandler edit, ZuPlugStateHandler state,
                     ZuPlugConnectHandler connect);
    template <class L>
        requires std::is_base_of_v<ICallback, L>
    bool AddCallback(L* listener,
                     std::type_identity_t<void (L::*)(const ZuNotifyChain*, int, ZuPlug*, const void*, const void*,
                                                      const void*)>
                         edit,
                     std::type_identity_t<void (L::*)(const ZuNotifyChain*, int, ZuPlug*, const void*, const void*,
                                                      const void*)>
                         state,
                     std::type_identity_t<void (L::*)(const ZuNotifyChain*, int, ZuPlug*, int, ZuPlug*, int, ZuPlug*)>
                         connect)
    {
        return AddCallback(static_cast<ICallback*>(listener), static_cast<ZuPlugEditHandler>(edit),
                           static_cast<ZuPlugStateHandler>(state), static_cast<ZuPlugConnectHandler>(connect));
    }
    void RemoveCallback(ICallback* listener);

    // The busy counter saturates at MaxBusyCount; phases nested deeper are
    // still counted, so the plug is never destroyed while one is open.
    void BeginBusy();
    void EndBusy();
    // Busy phases open, the saturated ones included.
    bool IsBusy() const { return GetBusyCount() != 0 || m_busyOverflow != 0; }
    int GetBusyCount() const;
    void SetBusyCount(int count);

    // Between the plug and lists of objects. Peers that are no objects are
    // passed over, or stand as empty handles in collected lists. The walks
    // from the last item take each remaining item once even when a step
    // changes the list.
    void CollectSourcesToList(ZuGenericObjectList* list, int classId = -1);
    void CollectSourcesOfExactClass(ZuGenericObjectList* list, int classId);
    void ConnectListObjects(const ZuGenericObjectList* list);
    void DisconnectSrcObjects();
    void DisconnectSrcObjectsOfClass(int classId);
    void DisconnectSrcObjectsOfExactClass(int classId);
    HdlZuObject GetSrcHandle(int index, int classId = -1);
    void DestroySrcObjects();
    // Each destination object lets go of this plug.
    void LeaveDstObjects();
    // Destroys the destination objects of the class (-1 for any) that
    // nothing but their owner holds.
    void DestroyOwnedOnlyDestinations(int all, int classId);

    // Snapshot of connections, into list or (null) the plug's own snapshot:
    // a record per source and per destination item, the items of each
    // property of an object after its own. A connection between two plugs
    // of one saving is recorded once. With clear the list is emptied first.
    // False when a record cannot be made (those before it stay) or while
    // the list is being restored.
    bool SaveConnections(ZuConnectionSnapshot* list, bool clear);
    // Connects the saved source records, then the destination records, again
    // (appended, with their flags), where both plugs still live. A property
    // peer that is gone is made again on its owner, once however many records
    // name it, and takes the records' place; a remade reference property is
    // already connected to its target. Connections that still stand are
    // doubled, as connecting twice does. The count of connections made; -1
    // without a list or while it is being restored.
    int RestoreConnections(ZuConnectionSnapshot* list = nullptr);
    ZuConnectionSnapshot* GetConnectionSnapshot() const { return m_extras ? m_extras->m_snapshot : nullptr; }

    // Plugs alive in the process; the first takes a reference on the handle
    // table and the last releases it.
    static int GetLiveCount();

protected:
    // Destroy without the busy test: marks the plug busy, prepares and deletes.
    void DestroyNow();

    // Bits of the flag word that a subclass keeps for itself (eleven of
    // them), so that it needs no word of its own; GetPlugFlags leaves them out.
    static constexpr unsigned SubclassShift = 5;
    static constexpr unsigned SubclassMask = 0x7ffu << SubclassShift;
    unsigned GetSubclassBits() const { return (m_flags & SubclassMask) >> SubclassShift; }
    void SetSubclassBits(unsigned mask, unsigned bits)
    {
        m_flags = (m_flags & ~((mask << SubclassShift) & SubclassMask)) | (((bits & mask) << SubclassShift) & SubclassMask);
    }

private:
    friend class ZuPlugConnector;
    friend class ZuPlugHandleTable;

    static constexpr unsigned BusyShift = 27;
    static constexpr unsigned BusyMask = 0xfu << BusyShift;
    // Where the filter is: none, the root filter of the class registry as
    // every plug captures it when made (nearly all plugs), or in the extras.
    static constexpr unsigned FilterRoot = 0x20000;
    static constexpr unsigned FilterInExtras = 0x40000;
    static constexpr unsigned FilterMask = FilterRoot | FilterInExtras;

    // A child registered in its owner: its lists mirror the owner's.
    bool IsMirror() const { return (m_flags & FlagChild) && m_owner; }
    ZuPlug* View(int classId);
    bool FilterAccepts(ZuPlug* peer) const;
    bool Accepts(bool asSource, ZuPlug* peer) const;

    // Connection items. Up to a few dozen they sit in one array, sources
    // first; past that each side keeps its own list with a table of peers
    // (ZuPlugItemIndex), so that finds and removals cost no walk.
    static constexpr int IndexedFrom = 32;
    // Made at the first connection: most properties are never connected.
    struct Links
    {
        // m_index while IsIndexed.
        union {
            ZuPlugConnection* m_items = nullptr;
            ZuPlugItemIndex* m_index;
        };
        int m_srcCount = 0;
        int m_dstCount = 0;
        int m_itemCapacity = 0;
    };
    bool IsIndexed() const { return m_links && m_links->m_itemCapacity < 0; }
    // For 0 <= index < count.
    const ZuPlugConnection& ItemAt(bool sources, int index) const
    {
        return IsIndexed() ? m_links->m_index->Side(sources).At(index)
                           : m_links->m_items[sources ? index : m_links->m_srcCount + index];
    }
    int ItemCount(bool sources) const
    {
        return m_links ? (sources ? m_links->m_srcCount : m_links->m_dstCount) : 0;
    }
    bool ReserveItems(int extra);
    // Index clamped to the list; false when the items cannot grow.
    bool InsertItem(bool sources, int index, ZuPlug* peer, unsigned char flags);
    void RemoveItem(bool sources, int index);
    int FindItem(bool sources, const ZuPlug* peer) const;
    void ClearItems();
    // Position in child's list that corresponds to ownerPosition in this
    // plug's list (child's items are a subsequence of this plug's).
    int MapPosition(const ZuPlug* child, bool sources, int ownerPosition) const;
    // Index in child's list of this plug's item at ownerIndex; -1 when the
    // child does not mirror it.
    int MapIndex(const ZuPlug* child, bool sources, int ownerIndex) const;
    // Index in this plug's list of child's item at childIndex.
    int UnmapIndex(const ZuPlug* child, bool sources, int childIndex) const;
    void PopulateChild(ZuPlug* child);

    bool AddOneWayTarget(ZuPlug* dst);
    void RemoveOneWayTarget(ZuPlug* dst);
    void DisconnectAll(bool sources, ZuClassIdFilter* only);
    bool Replace(bool sources, ZuPlug* oldPeer, ZuPlug* newPeer, int index);
    void DetachEverything();
    // Peers in saved were saved in the same call.
    bool SaveItems(ZuConnectionSnapshot* list, const ZuPointerSet* saved);

    // What few plugs use, made on first use: most plugs are properties that
    // never get a child view, a listener, a one-way target or a snapshot.
    struct Extras
    {
        ZuConnectionSnapshot* m_snapshot = nullptr;
        ZuArrayTemplate<ZuPlug*> m_children{16};
        ZuArrayTemplate<ZuPlugListener>* m_listeners = nullptr;
        int m_dispatchDepth = 0;
        // Destinations of this plug's one-way connections: they list this
        // plug while it does not, and must forget it when it dies.
        ZuArrayTemplate<ZuPlug*>* m_oneWayTargets = nullptr;
        ZuPlugHandleRecord* m_handleRecord = nullptr;
        // With FilterInExtras.
        ZuClassIdFilter* m_filter = nullptr;
    };
    // Null when memory runs out.
    Extras* GetExtras();
    bool HasListeners() const { return m_extras && m_extras->m_listeners; }

    void Dispatch(int channel, const ZuNotifyChain* chain, int code, ZuPlug* plug, int index, ZuPlug* other,
                  int flags, ZuPlug* extra, const void* a, const void* b, const void* c);
    void PurgeInactiveListeners();

    Extras* m_extras;
    ZuPlug* m_owner;
    Links* m_links;
    unsigned m_flags;
    uint32_t m_userTag;
    // Busy phases beyond the saturated counter.
    int m_busyOverflow;
};

// Holds a plug busy for a scope; the end may destroy the plug.
class ZuPlugBusyScope
{
public:
    explicit ZuPlugBusyScope(ZuPlug* plug) : m_plug(plug)
    {
        if (m_plug)
            m_plug->BeginBusy();
    }
    ~ZuPlugBusyScope()
    {
        if (m_plug)
            m_plug->EndBusy();
    }
    ZuPlugBusyScope(const ZuPlugBusyScope&) = delete;
    ZuPlugBusyScope& operator=(const ZuPlugBusyScope&) = delete;

private:
    ZuPlug* m_plug;
};

// A new plain plug, attached to no world.
ZuPlug* CreatePlug();
// The core connection between two plugs, without checks.
bool ConnectPlugs(ZuPlug* src, ZuPlug* srcPos, ZuPlug* dst, ZuPlug* dstPos, int flags);
// Asks both ends at every level of their owner climb, then connects the roots.
bool ConnectPlugsChecked(ZuPlug* src, ZuPlug* srcPos, ZuPlug* dst, ZuPlug* dstPos, int flags);
bool ConnectPlugPair(ZuPlug* src, ZuPlug* dst, int flags);
bool ConnectPlugsAt(ZuPlug* src, int srcIndex, ZuPlug* dst, int dstIndex, int flags);
bool DisconnectPlugs(ZuPlug* src, ZuPlug* dst);
// The plug behind an object of the model (through its plug interface).
ZuPlug* AsPlug(IZuObject* object);

#pragma once

#include "base/ZuArrayTemplate.h"

#include <cstdint>

// What every event record handed to a callback list starts with. Records of
// other modules put their own fields after these two.
struct ZuEventHeader
{
    int32_t kind;
    bool handled;
};

// The record ZuPostEvent makes on the heap; FlushPosted frees it.
struct ZuPostedEvent
{
    static constexpr int32_t Kind = 512;

    ZuEventHeader header;
    int32_t data1;
    int32_t data2;
};

// A receiver's entry point. The kind is pointer-wide because some senders
// pass an interface pointer as the kind.
using ZuCallbackFunction = void (*)(void* receiver, intptr_t kind, void* event);

// A receiver that answers through an interface rather than a plain function.
class IZuCallbackReceiver
{
public:
    virtual intptr_t OnCallback(intptr_t kind, void* event) = 0;

protected:
    ~IZuCallbackReceiver() = default;
};

// False for a null event.
bool ZuIsEventHandled(const void* event);
void ZuFillPostedEvent(ZuPostedEvent* event, int32_t data1, int32_t data2);
// 0 when the receiver is null.
intptr_t ZuCallReceiver(IZuCallbackReceiver* receiver, intptr_t kind, void* event);

// The observer list. Receivers are called in the order they registered, and
// may add, remove, clear, fire again or destroy the list from inside a call:
// every walk in progress is kept pointing at the next receiver it owes a call.
class ZuCallbackList
{
public:
    static constexpr uint32_t AllEvents = 0x7FFFFFFF;

    ZuCallbackList();
    ~ZuCallbackList();
    ZuCallbackList(const ZuCallbackList&) = delete;
    ZuCallbackList& operator=(const ZuCallbackList&) = delete;

    // False only when no memory was had.
    bool Add(void* receiver, ZuCallbackFunction function, uint32_t mask);
    bool AddWithData(void* receiver, ZuCallbackFunction function, intptr_t extra);
    // The first node matching both; false when there is none.
    bool Remove(void* receiver, ZuCallbackFunction function);
    // Stops after a receiver sets the event's handled flag; always true.
    bool Fire(intptr_t kind, void* event);
    // Only the nodes whose mask shares a bit with mask; never stops early.
    void FireMasked(intptr_t kind, void* event, uint32_t mask);
    // Delivers each node's extra word as a heap ZuPostedEvent, newest first,
    // with kind 0, and frees record and node.
    bool FlushPosted();
    bool Clear();
    // Clear for a list of posted events: their records are freed too.
    void ClearPosted();
    int GetCount() const { return mNodes.GetCount(); }

private:
    struct Node
    {
        void* receiver;
        ZuCallbackFunction function;
        intptr_t extra;
        uint32_t mask;
    };

    // One delivery in progress, on the stack of Fire or FlushPosted.
    struct Walk
    {
        Walk* previous;
        ZuCallbackList* list; // null once the list is destroyed
        int current;
        int lowerBound;
    };

    bool Insert(void* receiver, ZuCallbackFunction function, intptr_t extra, uint32_t mask);
    template <class Deliver>
    void WalkDown(Deliver deliver);

    ZuArrayTemplate<Node*> mNodes;
    Walk* mWalk;
};

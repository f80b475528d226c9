#include "base/ZuCallbackList.h"

#include <new>

bool ZuIsEventHandled(const void* event)
{
    return event && static_cast<const ZuEventHeader*>(event)->handled;
}

void ZuFillPostedEvent(ZuPostedEvent* event, int32_t data1, int32_t data2)
{
    event->header.kind = ZuPostedEvent::Kind;
    event->header.handled = false;
    event->data1 = data1;
    event->data2 = data2;
}

intptr_t ZuCallReceiver(IZuCallbackReceiver* receiver, intptr_t kind, void* event)
{
    return receiver ? receiver->OnCallback(kind, event) : 0;
}

ZuCallbackList::ZuCallbackList() : mNodes(16), mWalk(nullptr)
{
}

ZuCallbackList::~ZuCallbackList()
{
    Clear();
    // Walks still on the stack return without touching this list again.
    for (Walk* walk = mWalk; walk; walk = walk->previous)
        walk->list = nullptr;
}

bool ZuCallbackList::Insert(void* receiver, ZuCallbackFunction function, intptr_t extra, uint32_t mask)
{
    Node* node = new (std::nothrow) Node{receiver, function, extra, mask};
    if (!node)
        return false;
    // Newest at index 0: walks run from the top down, so the earliest
    // registration is called first and a node added during a walk lies below
    // its lower bound.
    if (mNodes.InsertAt(0, node) < 0) {
        delete node;
        return false;
    }
    for (Walk* walk = mWalk; walk; walk = walk->previous) {
        ++walk->current;
        ++walk->lowerBound;
    }
    return true;
}

bool ZuCallbackList::Add(void* receiver, ZuCallbackFunction function, uint32_t mask)
{
    return Insert(receiver, function, 0, mask);
}

bool ZuCallbackList::AddWithData(void* receiver, ZuCallbackFunction function, intptr_t extra)
{
    return Insert(receiver, function, extra, AllEvents);
}

bool ZuCallbackList::Remove(void* receiver, ZuCallbackFunction function)
{
    for (int i = 0; i < mNodes.GetCount(); ++i) {
        Node* node = mNodes[i];
        if (node->receiver != receiver || node->function != function)
            continue;
        mNodes.RemoveAt(i);
        delete node;
        for (Walk* walk = mWalk; walk; walk = walk->previous) {
            if (i < walk->current)
                --walk->current;
            if (i < walk->lowerBound)
                --walk->lowerBound;
        }
        return true;
    }
    return false;
}

// A walk record lives on the stack of the delivering call and is unlinked
// before that call returns, unless the list itself was destroyed meanwhile:
// the compiler cannot see that second case and warns of the stored address.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"

template <class Deliver>
void ZuCallbackList::WalkDown(Deliver deliver)
{
    Walk walk{mWalk, this, mNodes.GetCount() - 1, 0};
    mWalk = &walk;
    while (walk.current >= walk.lowerBound) {
        if (!walk.list)
            return;
        // A copy: the receiver may free its node.
        Node node = *mNodes[walk.current];
        if (deliver(node))
            break;
        --walk.current;
    }
    if (walk.list)
        walk.list->mWalk = walk.previous;
}

bool ZuCallbackList::Fire(intptr_t kind, void* event)
{
    WalkDown([&](const Node& node) {
        node.function(node.receiver, kind, event);
        return ZuIsEventHandled(event);
    });
    return true;
}

void ZuCallbackList::FireMasked(intptr_t kind, void* event, uint32_t mask)
{
    WalkDown([&](const Node& node) {
        if (node.mask & mask)
            node.function(node.receiver, kind, event);
        return false;
    });
}

bool ZuCallbackList::FlushPosted()
{
    Walk walk{mWalk, this, 0, 0};
    mWalk = &walk;
    for (;;) {
        if (!walk.list)
            return true;
        if (mNodes.GetCount() == 0)
            break;
        Node* node = mNodes.RemoveAt(0);
        auto* record = reinterpret_cast<ZuPostedEvent*>(node->extra);
        node->function(node->receiver, 0, record);
        delete record;
        delete node;
    }
    mWalk = walk.previous;
    // Older walks lost track of their nodes: they end after their current call.
    for (Walk* older = mWalk; older; older = older->previous) {
        older->current = 0;
        older->lowerBound = 0;
    }
    return true;
}

#pragma GCC diagnostic pop

bool ZuCallbackList::Clear()
{
    for (int i = 0; i < mNodes.GetCount(); ++i)
        delete mNodes[i];
    mNodes.Clear();
    for (Walk* walk = mWalk; walk; walk = walk->previous) {
        walk->current = 0;
        walk->lowerBound = 0;
    }
    return true;
}

void ZuCallbackList::ClearPosted()
{
    for (int i = 0; i < mNodes.GetCount(); ++i)
        delete reinterpret_cast<ZuPostedEvent*>(mNodes[i]->extra);
    Clear();
}

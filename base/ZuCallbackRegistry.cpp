/*
 * Holds three process-wide objects, for posted events, named callback lists and exit calls,
 * together with the functions that work on them. ZuRunExitCalls has to come before
 * ZuDestroyCallbackRegistries, which drops whatever is still queued without calling it.
 * ZuNamedCallback ties one receiver to a named list and looks that list up by name each time, so
 * it holds no pointer that could go stale.
 */
#include "base/ZuCallbackRegistry.h"

#include "base/ZuNameMap.h"

#include <new>

namespace {

// Made on first use; once destroyed, never made again.
template <class T>
class ProcessWide
{
public:
    T* Get()
    {
        // A failed allocation leaves mDestroyed unset, so a later call tries again.
        if (!mObject && !mDestroyed)
            mObject = new (std::nothrow) T;
        return mObject;
    }
    T* Existing() const { return mObject; }
    void Destroy()
    {
        delete mObject;
        mObject = nullptr;
        mDestroyed = true;
    }

private:
    T* mObject;
    bool mDestroyed;
};

struct NameMap : ZuNameMap
{
    NameMap() : ZuNameMap(20) {}
};

struct ExitCall
{
    void* argument;
    ZuExitFunction function;
};

struct ExitCalls : ZuArrayTemplate<ExitCall>
{
    ExitCalls() : ZuArrayTemplate<ExitCall>(16) {}
};

// Zero-initialised before any code runs, so no order of initialisers matters.
constinit ProcessWide<ZuCallbackList> s_posted{};
constinit ProcessWide<NameMap> s_named{};
constinit ProcessWide<ExitCalls> s_exitCalls{};

ZuCallbackList* FindNamedList(const char* name, int* index = nullptr)
{
    NameMap* map = s_named.Get();
    return map && name ? static_cast<ZuCallbackList*>(map->Find(name, index)) : nullptr;
}

// Adds an empty list under the name; null when it could not be stored.
ZuCallbackList* AddNamedList(NameMap* map, const char* name)
{
    auto* list = new (std::nothrow) ZuCallbackList;
    // Add's result is compared with the earlier count: an equal value is taken to mean that
    // nothing was stored and the list is still ours to free.
    int before = map->GetCount();
    if (list && map->Add(name, list) == before) {
        delete list;
        return nullptr;
    }
    return list;
}

void RemoveNamedListAt(int index)
{
    // The map must exist and the index must come from a lookup or count made since the map last
    // changed; neither is checked here.
    NameMap* map = s_named.Existing();
    auto* list = static_cast<ZuCallbackList*>(map->GetAt(index));
    map->RemoveAt(index);
    delete list;
}

} // namespace

bool ZuPostEvent(void* receiver, ZuCallbackFunction function, int32_t data1, int32_t data2)
{
    ZuCallbackList* posted = s_posted.Get();
    if (!posted)
        return false;
    auto* record = new (std::nothrow) ZuPostedEvent;
    if (!record)
        return false;
    ZuFillPostedEvent(record, data1, data2);
    // Once added, the record belongs to the node's extra word, and FlushPosted or ClearPosted
    // frees it. A refused add leaves it with this function.
    if (!posted->AddWithData(receiver, function, reinterpret_cast<intptr_t>(record))) {
        delete record;
        return false;
    }
    return true;
}

bool ZuAddNamedCallbackList(const char* name)
{
    if (NameMap* map = s_named.Get(); map && name)
        AddNamedList(map, name);
    return true;
}

bool ZuFireNamedCallbackList(const char* name, intptr_t kind, void* event)
{
    ZuCallbackList* list = FindNamedList(name);
    // True means that the list was found, not that a receiver handled the event.
    return list && list->Fire(kind, event);
}

bool ZuRemoveNamedCallbackList(const char* name)
{
    int index = -1;
    if (!FindNamedList(name, &index))
        return false;
    RemoveNamedListAt(index);
    return true;
}

bool ZuRemoveAllNamedCallbackLists()
{
    if (NameMap* map = s_named.Existing()) {
        while (map->GetCount() > 0)
            RemoveNamedListAt(map->GetCount() - 1);
    }
    return false;
}

bool ZuAddExitCall(ZuExitFunction function, void* argument)
{
    ExitCalls* calls = s_exitCalls.Get();
    return calls && calls->Add({argument, function}) >= 0;
}

void ZuRunExitCalls()
{
    if (ZuCallbackList* posted = s_posted.Existing(); posted && posted->GetCount() > 0)
        posted->FlushPosted();
    ExitCalls* calls = s_exitCalls.Existing();
    while (calls && calls->GetCount() > 0) {
        // Taken off before it runs, so a call that adds more calls or re-enters ZuRunExitCalls
        // does not meet itself again.
        ExitCall call = calls->RemoveLast();
        call.function(call.argument);
        // The call may have destroyed the registries; Existing then gives null and the loop ends.
        calls = s_exitCalls.Existing();
    }
}

void ZuDestroyCallbackRegistries()
{
    // Destroying the list alone would free its nodes but not the records they point to.
    if (ZuCallbackList* posted = s_posted.Existing())
        posted->ClearPosted();
    s_posted.Destroy();
    // Lists left in the map can no longer be reached by name: they go with it.
    ZuRemoveAllNamedCallbackLists();
    s_named.Destroy();
    s_exitCalls.Destroy();
}

ZuNamedCallback::ZuNamedCallback() : mReceiver(nullptr), mFunction(nullptr)
{
}

ZuNamedCallback::~ZuNamedCallback()
{
    Unregister();
}

bool ZuNamedCallback::Register(const char* name, void* receiver, ZuCallbackFunction function)
{
    NameMap* map = s_named.Get();
    if (!map || !name)
        return false;
    // Done after the checks, so a null name or a missing map keeps the old registration. A failure
    // from here on leaves the handle unregistered.
    Unregister();
    ZuCallbackList* list = FindNamedList(name);
    if (!list)
        list = AddNamedList(map, name);
    if (!list || !list->Add(receiver, function, ZuCallbackList::AllEvents))
        return false;
    mName = name;
    mReceiver = receiver;
    mFunction = function;
    return true;
}

bool ZuNamedCallback::Unregister()
{
    if (!mFunction)
        return false;
    ZuCallbackFunction function = mFunction;
    // Cleared before the lookup, so the handle counts as unregistered even if the named list is
    // already gone.
    mFunction = nullptr;
    int index = -1;
    ZuCallbackList* list = FindNamedList(mName, &index);
    if (!list)
        return false;
    list->Remove(mReceiver, function);
    // Removing a node does not alter the map, so index still points at this list.
    if (list->GetCount() == 0)
        RemoveNamedListAt(index);
    return true;
}

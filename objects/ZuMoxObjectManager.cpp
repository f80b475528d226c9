/*
 * Keeps one event hub for the process and passes event records to its receivers.
 * ZuGetObjectManager makes the hub, receivers join through Register, and ZuNotifyObjectManager
 * builds a record on the stack that Fire hands to the callback list, so the record is gone once
 * delivery ends. The destructor clears s_hub and sets s_hubDestroyed, which keeps a destroyed hub
 * from being made again.
 */
#include "objects/ZuMoxObjectManager.h"

#include <new>

namespace {

constinit ZuMoxObjectManager* s_hub = nullptr;
constinit bool s_hubDestroyed = false;

} // namespace

ZuObjectManagerEvent::ZuObjectManagerEvent(int code, void* context)
    : header{ZuMoxObjectManager::EventId, false}, code(code), context(context), text{}, value1(1), value2(0),
      values(16)
{
}

ZuMoxObjectManager::~ZuMoxObjectManager()
{
    if (s_hub == this) {
        s_hub = nullptr;
        s_hubDestroyed = true;
    }
}

void* ZuMoxObjectManager::QueryInterface(int interfaceId, int)
{
    if (interfaceId == ZuInterfaceSelf || interfaceId == ZuInterfaceSelfAlt)
        return static_cast<ICallback*>(this);
    if (interfaceId == ZuInterfaceRegister)
        return static_cast<IRegister*>(this);
    return nullptr;
}

void ZuMoxObjectManager::Destroy(int)
{
    delete this;
}

bool ZuMoxObjectManager::Register(int eventId, void* receiver, ZuCallbackFunction function, uint32_t)
{
    if (eventId != EventId)
        return false;
    m_receivers.Add(receiver, function, ZuCallbackList::AllEvents);
    return true;
}

bool ZuMoxObjectManager::Unregister(int eventId, void* receiver, ZuCallbackFunction function)
{
    if (eventId != EventId)
        return false;
    m_receivers.Remove(receiver, function);
    return true;
}

void ZuMoxObjectManager::Fire(void* event)
{
    // The cast to IRegister comes first because this second base has another address than the hub
    // itself.
    m_receivers.Fire(reinterpret_cast<intptr_t>(static_cast<IRegister*>(this)), event);
}

IZuObject* ZuGetObjectManager()
{
    if (!s_hub && !s_hubDestroyed)
        s_hub = new (std::nothrow) ZuMoxObjectManager;
    return s_hub ? static_cast<ICallback*>(s_hub) : nullptr;
}

void ZuDestroyObjectManager()
{
    if (s_hub)
        s_hub->Destroy();
}

void ZuNotifyObjectManager(void* context, int code)
{
    if (!s_hub)
        return;
    ZuObjectManagerEvent event(code, context);
    s_hub->Fire(&event);
}

ZuObjectManagerEvent* ZuAsObjectManagerEvent(void* event)
{
    auto* header = static_cast<ZuEventHeader*>(event);
    // The cast back relies on header being the record's first member; kind tells the record from
    // other events.
    return header && header->kind == ZuMoxObjectManager::EventId ? static_cast<ZuObjectManagerEvent*>(event)
                                                                  : nullptr;
}

#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuCallbackList.h"
#include "objects/IRegister.h"

// The process-wide event hub: receivers register with its IRegister part,
// and library code notifies it with a code and a context, which reaches
// every receiver as one event record.
class ZuMoxObjectManager : public ICallback, public IRegister
{
public:
    static constexpr int EventId = 0x34538402;
    // Asks the temporary-file managers to clear their records.
    static constexpr int CodeClearTemporaryFiles = 15;
    // A password did not match.
    static constexpr int CodePasswordMismatch = 16;

    // Ids 0 and 2 give the object, 3 its IRegister part.
    void* QueryInterface(int interfaceId, int reserved = 0) override;
    void Destroy(int reserved = 0) override;
    virtual ~ZuMoxObjectManager();

    // Only for EventId; the mask is not used.
    bool Register(int eventId, void* receiver, ZuCallbackFunction function, uint32_t mask) override;
    bool Unregister(int eventId, void* receiver, ZuCallbackFunction function) override;

    void Fire(void* event);

private:
    friend IZuObject* ZuGetObjectManager();
    ZuMoxObjectManager() = default;

    ZuCallbackList m_receivers;
};

// What receivers of the hub get; the event kind is the hub's IRegister
// part. The working area is theirs to use during the delivery.
struct ZuObjectManagerEvent
{
    ZuObjectManagerEvent(int code, void* context);
    ~ZuObjectManagerEvent() = default;
    ZuObjectManagerEvent(const ZuObjectManagerEvent&) = delete;
    ZuObjectManagerEvent& operator=(const ZuObjectManagerEvent&) = delete;

    void SetCode(int value) { code = value; }
    void SetContext(void* value) { context = value; }

    // header.kind is ZuMoxObjectManager::EventId; a receiver that sets
    // header.handled stops the delivery.
    ZuEventHeader header;
    int32_t code;
    void* context;
    char text[256];
    int32_t value1;
    int32_t value2;
    ZuArrayTemplate<int32_t> values;
};

// The hub, made on first use; null once it has been destroyed, for the rest
// of the process.
IZuObject* ZuGetObjectManager();
void ZuDestroyObjectManager();
// Nothing when the hub does not exist.
void ZuNotifyObjectManager(void* context, int code);
// The hub's event record behind a delivery, or null when event is another's.
ZuObjectManagerEvent* ZuAsObjectManagerEvent(void* event);

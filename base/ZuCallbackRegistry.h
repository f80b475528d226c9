#pragma once

#include "base/ZuCallbackList.h"
#include "base/ZuString.h"

// Process-wide registries beside the lists: posted events, callback lists
// reached by name, and calls to run at the end. Each is made on first use, at
// most once in the life of the process; once ZuDestroyCallbackRegistries has
// run, the functions that need one return false or do nothing.

// Queues an event record {512, false, data1, data2} for the receiver; false
// when the posted-event list is gone or no memory was had.
bool ZuPostEvent(void* receiver, ZuCallbackFunction function, int32_t data1, int32_t data2);

// A name already present is added again. True also when nothing could be added.
bool ZuAddNamedCallbackList(const char* name);
// False when the map or the name is missing.
bool ZuFireNamedCallbackList(const char* name, intptr_t kind, void* event);
bool ZuRemoveNamedCallbackList(const char* name);
// Always false.
bool ZuRemoveAllNamedCallbackLists();

using ZuExitFunction = void (*)(void* argument);
bool ZuAddExitCall(ZuExitFunction function, void* argument);
// Flushes the posted events, then runs the exit calls from the last added to
// the first, including those added meanwhile.
void ZuRunExitCalls();

void ZuDestroyCallbackRegistries();

// A registration on a named list; the list is made on the first registration
// and destroyed with its last one.
class ZuNamedCallback
{
public:
    ZuNamedCallback();
    ~ZuNamedCallback();
    ZuNamedCallback(const ZuNamedCallback&) = delete;
    ZuNamedCallback& operator=(const ZuNamedCallback&) = delete;

    // A handle already registered is unregistered first.
    bool Register(const char* name, void* receiver, ZuCallbackFunction function);
    // False when nothing is registered or the named list is gone.
    bool Unregister();

    const ZuString& GetName() const { return mName; }
    bool IsRegistered() const { return mFunction != nullptr; }

private:
    ZuString mName;
    void* mReceiver;
    ZuCallbackFunction mFunction;
};

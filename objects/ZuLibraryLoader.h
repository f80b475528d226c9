#pragma once

#include "base/ZuCallbackList.h"
#include "objects/IZuObject.h"

struct ZuClassIdRecord;
class ZuNamedCallback;

// Extension libraries. Code is loaded only from the one folder the host
// configures (ZuSetLibraryFolder), and only while that folder and the
// library file belong to this user or to root and neither their group nor
// others may write them; until a folder is configured nothing loads.
// Looking an entry point up and unloading never load a library.

// The entry points of an extension library: "LIBRARY_INIT" receives the
// argument of the loading call, the event entry points receive null.
using ZuLibraryEntryPoint = int (*)(void* argument);

inline constexpr const char* ZuLibraryInitEntry = "LIBRARY_INIT";
inline constexpr const char* ZuLibraryOpenEvent = "LIBRARY_OPEN";
inline constexpr const char* ZuLibraryReadyEvent = "LIBRARY_READY";
inline constexpr const char* ZuLibraryCloseEvent = "LIBRARY_CLOSE";
inline constexpr const char* ZuLibraryReleaseEvent = "LIBRARY_RELEASE";

// An absolute path to a trusted folder turns loading on for that folder;
// null or "" turns it off. A refused folder answers false and leaves loading
// off.
bool ZuSetLibraryFolder(const char* folder);
// The configured folder with its links resolved; "" while loading is off.
const char* ZuGetLibraryFolder();

// Loads every library of the folder in name order and calls its
// "LIBRARY_INIT" with the argument: the last library's answer, true for a
// folder without libraries, false for a folder that is not the configured
// one.
bool ZuInitLibraries(const char* folder, void* argument);
// The answer of "LIBRARY_INIT", 0 when the library or the entry point is
// missing or the library lies outside the configured folder.
int ZuInitLibrary(const char* path, void* argument);
// The path of the library being initialised.
const char* ZuGetCurrentLibraryName();
// The n-th library file of the folder in name order, in a buffer shared by
// all calls; "" when there are fewer.
const char* ZuGetLibraryFileName(const char* folder, int n);
// The entry point of folder/name plus the system's library extension, when
// that library is loaded; the address is valid while it stays loaded.
void* ZuGetLibraryEntry(const char* folder, const char* name, const char* entryPoint);
bool ZuLoadLibrary(const char* path);
// Null when the library is not loaded or has no such entry point.
void* ZuHasLibraryEntry(const char* path, const char* entryPoint);
// Undoes one load; false when the library is not loaded.
bool ZuUnloadLibrary(const char* path);

// Maps the four library-wide named events to the entry points of the same
// names in the library at its path. The library is the one the scan loaded;
// it is neither loaded nor initialised again.
class zuLibraryBaseProxy : public ICallback
{
public:
    explicit zuLibraryBaseProxy(const char* path);
    virtual ~zuLibraryBaseProxy();
    zuLibraryBaseProxy(const zuLibraryBaseProxy&) = delete;
    zuLibraryBaseProxy& operator=(const zuLibraryBaseProxy&) = delete;

    // Ids 0 and 2 give the proxy.
    void* QueryInterface(int interfaceId, int reserved = 0) override;
    // The proxy list owns its proxies: Destroy does nothing.
    void Destroy(int reserved = 0) override;

    // The entry point's answer, 0 when the library is not loaded or lacks it.
    int CallEntry(const char* entryPoint);
    const char* GetPath() const { return m_path ? m_path : ""; }
    bool IsRegistered() const;

private:
    static constexpr int EventCount = 4;
    static const char* const s_events[EventCount];
    static void OnOpen(void* proxy, intptr_t kind, void* event);
    static void OnReady(void* proxy, intptr_t kind, void* event);
    static void OnClose(void* proxy, intptr_t kind, void* event);
    static void OnRelease(void* proxy, intptr_t kind, void* event);

    char* m_path;
    ZuNamedCallback* m_handles[EventCount];
};

// False when no memory was had.
bool ZuAddLibraryProxy(const char* path);
int ZuGetLibraryProxyCount();
// Library end: the proxies go, with their registrations.
void ZuEndLibraries();

// Class records contributed by libraries. Names wait in a pending list
// until the registry is asked for them by the first query.
bool ZuAddLibraryClass(ZuClassIdRecord* record);
bool ZuAddPendingLibraryClass(const char* className);
bool ZuIsLibraryClass(ZuClassIdRecord* record);
int ZuGetLibraryClassCount();
// Null outside the list; the pending names are not resolved first.
ZuClassIdRecord* ZuGetLibraryClass(int index);
bool ZuClearLibraryClasses();

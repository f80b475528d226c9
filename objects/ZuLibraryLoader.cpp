/*
 * Loads shared libraries from one configured folder, calls their entry points by name and keeps
 * what they contribute. Loading goes through LoadAllowed, which compares the resolved path with
 * the folder that ZuSetLibraryFolder stored, so that folder has to be set first. Lookups,
 * unloading and the proxies use OpenLoaded instead, which reaches a library already in the process
 * and takes a reference that has to be given back. Proxies, class lists and the name buffer share
 * one LoaderState, made on first use and torn down when the process ends.
 */
#include "objects/ZuLibraryLoader.h"

#include "base/ZuCallbackRegistry.h"
#include "base/ZuSortedPairArray.h"
#include "base/ZuStringList.h"
#include "objects/ZuClassId.h"
#include "objects/ZuProgress.h"
#include "platform/os/OsDirectory.h"
#include "platform/os/OsLibrary.h"
#include "platform/os/OsPath.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Counts the ending zero, so the longest name that fits has 255 characters.
constexpr int NameBufferSize = 256;
// Compared with a length that leaves the ending zero out: a path of 255 characters still passes,
// one of 256 does not.
constexpr int EntryPathMax = 255;

struct LoaderState;
// Both functions are declared here because the destructor of LoaderState calls them.
void DeleteProxies(ZuArrayTemplate<zuLibraryBaseProxy*>& proxies);
void ClearClasses(LoaderState& state);

struct LoaderState
{
    LoaderState() = default;
    // Library end when the process goes.
    ~LoaderState()
    {
        // Deleting the proxies also drops their event registrations, which hold plain pointers to
        // them.
        DeleteProxies(proxies);
        ClearClasses(*this);
    }
    // The state owns its proxies and both arrays through plain pointers; a copy would free them
    // twice.
    LoaderState(const LoaderState&) = delete;
    LoaderState& operator=(const LoaderState&) = delete;

    ZuString currentName;
    ZuArrayTemplate<zuLibraryBaseProxy*> proxies{16};
    // Keys and values are class records.
    ZuSortedPairArray* classes = nullptr;
    // Keys and values are copies of class names, freed on resolution.
    ZuSortedPairArray* pending = nullptr;
    char nameBuffer[NameBufferSize] = {};
    // The configured folder, resolved; empty while loading is off.
    char folder[sbos::PathMax + 1] = {};
};

// A local static is built at the first call, so code that runs before main can use the loader too.
LoaderState& State()
{
    static LoaderState state;
    return state;
}

void DeleteProxies(ZuArrayTemplate<zuLibraryBaseProxy*>& proxies)
{
    // Destroy alone leaves a proxy alive and registered: the list's
    // ownership ends here.
    while (proxies.GetCount() > 0) {
        // The pointer leaves the list before the proxy is deleted, so the list never holds a dead
        // entry.
        zuLibraryBaseProxy* proxy = proxies.RemoveLast();
        proxy->Destroy();
        delete proxy;
    }
}

ZuString JoinPath(const char* folder, const char* name)
{
    ZuString path(folder);
    path += "/";
    path += name;
    return path;
}

// The library files of a folder, in name order.
bool ListLibraries(const char* folder, ZuStringList& names)
{
    if (!folder)
        return false;
    ZuString pattern = JoinPath(folder, "*");
    pattern += sbos::LibrarySuffix;
    sbos::FindEntry entry;
    sbos::Find* find = sbos::FindFirst(pattern, &entry);
    // FindFirst has already filled entry, so the body runs before the first FindNext. A null
    // search skips the loop, and the answer is still true with an empty list.
    for (bool more = find != nullptr; more; more = sbos::FindNext(find, &entry))
        if (!(entry.attributes & sbos::AttributeDirectory))
            names.Add(entry.name);
    sbos::FindClose(find);
    // Callers index into this list or depend on which entry is last, so the order must not be left
    // to the directory.
    names.Sort();
    return true;
}

// The configured folder while it may still be trusted; null otherwise.
const char* TrustedFolder()
{
    // The folder is checked again at each call, not just when it is set: if its owner or rights
    // change later, loading stops until the check passes again.
    const char* folder = State().folder;
    return folder[0] && sbos::IsTrustedFolder(folder) ? folder : nullptr;
}

bool IsConfiguredFolder(const char* folder)
{
    // The stored folder is already resolved, so resolving the argument too lets a link to the same
    // folder match.
    const char* trusted = TrustedFolder();
    char resolved[sbos::PathMax + 1];
    return trusted && sbos::ResolvePath(folder, resolved, sizeof resolved) && std::strcmp(resolved, trusted) == 0;
}

// Loads path when it resolves to a trusted file directly inside the
// configured folder; null otherwise.
sbos::Library* LoadAllowed(const char* path)
{
    const char* trusted = TrustedFolder();
    char resolved[sbos::PathMax + 1];
    if (!trusted || !sbos::ResolvePath(path, resolved, sizeof resolved))
        return nullptr;
    // The part before the last slash must equal the folder: in "/opt/x/a.so" the slash is at 6,
    // the length of "/opt/x". A file in the root has its slash at 0; the length becomes 1 so that
    // "/" itself is compared.
    char* slash = std::strrchr(resolved, '/');
    size_t parent = slash == resolved ? 1 : size_t(slash - resolved);
    // Without the length test, strncmp alone would accept the parent "/opt" for the folder
    // "/opt/x", as the first 4 characters agree.
    if (std::strlen(trusted) != parent || std::strncmp(resolved, trusted, parent) != 0 ||
        !sbos::IsTrustedFile(resolved))
        return nullptr;
    // Loads by the resolved path, the one the checks above were made on.
    return sbos::LoadLibrary(resolved);
}

// A non-null answer carries a reference of its own, which the caller returns with FreeLibrary.
sbos::Library* OpenLoaded(const char* path)
{
    char resolved[sbos::PathMax + 1];
    return sbos::ResolvePath(path, resolved, sizeof resolved) ? sbos::OpenLoadedLibrary(resolved) : nullptr;
}

ZuLibraryEntryPoint EntryPoint(sbos::Library* library, const char* name)
{
    return reinterpret_cast<ZuLibraryEntryPoint>(sbos::FindLibrarySymbol(library, name));
}

// Loads and initialises one library; found tells whether it had the entry.
int InitLoaded(const char* path, void* argument, bool* found)
{
    // Set before the load, so that a library can ask for its path while it starts. The value
    // remains after the call, also when the load is refused.
    State().currentName = path;
    ZuLibraryEntryPoint init = EntryPoint(LoadAllowed(path), ZuLibraryInitEntry);
    *found = init != nullptr;
    // A library that was loaded stays loaded, with or without the entry point; ZuUnloadLibrary
    // undoes that.
    return init ? init(argument) : 0;
}

void* LoadedEntry(const char* path, const char* entryPoint)
{
    sbos::Library* library = OpenLoaded(path);
    void* address = sbos::FindLibrarySymbol(library, entryPoint);
    // Gives back the reference OpenLoaded took. The address stays usable only because an earlier
    // load still holds the library.
    sbos::FreeLibrary(library);
    return address;
}

void DeletePendingNames(LoaderState& state)
{
    if (!state.pending)
        return;
    // Key and value of an entry are the same copy, so freeing the values alone frees each name
    // once.
    for (int i = 0; i < state.pending->GetCount(); ++i)
        std::free(state.pending->GetAt(i));
    delete state.pending;
    state.pending = nullptr;
}

void ClearClasses(LoaderState& state)
{
    // Only the array is deleted; the loader does not own the class records.
    delete state.classes;
    state.classes = nullptr;
    DeletePendingNames(state);
}

// Turns waiting names into class records when a query needs them. The whole list goes afterwards,
// so a name the registry does not know by then is dropped, not retried; a name added later starts
// a new list.
void ResolvePendingClasses()
{
    LoaderState& state = State();
    if (!state.pending)
        return;
    for (int i = 0; i < state.pending->GetCount(); ++i) {
        int id = FindClassIdByName(static_cast<const char*>(state.pending->GetAt(i)));
        if (ZuClassIdRecord* record = id != 0 ? GetClassIdRecord(id) : nullptr)
            ZuAddLibraryClass(record);
    }
    DeletePendingNames(state);
}

} // namespace

bool ZuSetLibraryFolder(const char* folder)
{
    LoaderState& state = State();
    // Cleared first, so that the early returns below leave loading off even if a folder was set
    // before.
    state.folder[0] = 0;
    if (!folder || !folder[0])
        return true;
    char resolved[sbos::PathMax + 1];
    // A relative folder would depend on the current directory.
    if (folder[0] != '/' || !sbos::ResolvePath(folder, resolved, sizeof resolved) ||
        !sbos::IsTrustedFolder(resolved))
        return false;
    // Fits because both buffers have the same size; the copy includes the ending zero.
    std::memcpy(state.folder, resolved, std::strlen(resolved) + 1);
    return true;
}

const char* ZuGetLibraryFolder()
{
    return State().folder;
}

bool ZuInitLibraries(const char* folder, void* argument)
{
    ZuStringList names;
    if (!IsConfiguredFolder(folder) || !ListLibraries(folder, names))
        return false;
    bool result = true;
    for (int i = 0; i < names.GetCount(); ++i) {
        const char* name = names.GetStringAt(i);
        ZuString text("Initialization... (");
        text += name;
        text += ")";
        if (IProgress* progress = ZuProgress::GetDefault())
            progress->Reserved2(text, "Please wait!", 0);
        bool found = false;
        int answer = InitLoaded(JoinPath(folder, name), argument, &found);
        // Overwritten in each round: answers of 0 and then 1 give true. A failure does not stop
        // the loop.
        result = found && answer != 0;
    }
    return result;
}

int ZuInitLibrary(const char* path, void* argument)
{
    bool found = false;
    return path ? InitLoaded(path, argument, &found) : 0;
}

const char* ZuGetCurrentLibraryName()
{
    return State().currentName;
}

const char* ZuGetLibraryFileName(const char* folder, int n)
{
    char* buffer = State().nameBuffer;
    buffer[0] = 0;
    // The folder is listed anew at each call, so n can mean another file once the contents change.
    ZuStringList names;
    if (!ListLibraries(folder, names) || n < 0 || n >= names.GetCount())
        return buffer;
    const char* name = names.GetStringAt(n);
    // A cut name would name another file.
    if (std::strlen(name) < NameBufferSize)
        std::memcpy(buffer, name, std::strlen(name) + 1);
    return buffer;
}

void* ZuGetLibraryEntry(const char* folder, const char* name, const char* entryPoint)
{
    if (!folder || !name)
        return nullptr;
    ZuString path = JoinPath(folder, name);
    path += sbos::LibrarySuffix;
    // The limit applies to the whole path, with folder, slash and suffix.
    return path.GetLen() <= EntryPathMax ? LoadedEntry(path, entryPoint) : nullptr;
}

bool ZuLoadLibrary(const char* path)
{
    // The reference taken here stays open; ZuUnloadLibrary later finds the library by its path and
    // gives it back.
    return LoadAllowed(path) != nullptr;
}

void* ZuHasLibraryEntry(const char* path, const char* entryPoint)
{
    return LoadedEntry(path, entryPoint);
}

bool ZuUnloadLibrary(const char* path)
{
    sbos::Library* library = OpenLoaded(path);
    if (!library)
        return false;
    // Two references go: the one OpenLoaded has just taken and the one of an earlier load.
    sbos::FreeLibrary(library);
    sbos::FreeLibrary(library);
    return true;
}

// Proxies

const char* const zuLibraryBaseProxy::s_events[EventCount] = {ZuLibraryOpenEvent, ZuLibraryReadyEvent,
                                                              ZuLibraryCloseEvent, ZuLibraryReleaseEvent};

// Names in s_events and functions in handlers are matched by index, so both lists must keep the
// same order. A failed allocation leaves a null path or handle, which IsRegistered reports
// afterwards.
zuLibraryBaseProxy::zuLibraryBaseProxy(const char* path) : m_path(path ? strdup(path) : nullptr), m_handles{}
{
    static constexpr ZuCallbackFunction handlers[EventCount] = {&OnOpen, &OnReady, &OnClose, &OnRelease};
    for (int i = 0; i < EventCount; ++i) {
        m_handles[i] = new (std::nothrow) ZuNamedCallback;
        if (m_handles[i])
            m_handles[i]->Register(s_events[i], this, handlers[i]);
    }
}

zuLibraryBaseProxy::~zuLibraryBaseProxy()
{
    std::free(m_path);
    // Also runs for a proxy that ZuAddLibraryProxy rejects, where some handles may be null.
    for (ZuNamedCallback* handle : m_handles) {
        if (handle)
            handle->Unregister();
        delete handle;
    }
}

void* zuLibraryBaseProxy::QueryInterface(int interfaceId, int)
{
    return interfaceId == ZuInterfaceSelf || interfaceId == ZuInterfaceSelfAlt ? this : nullptr;
}

void zuLibraryBaseProxy::Destroy(int)
{
}

bool zuLibraryBaseProxy::IsRegistered() const
{
    for (ZuNamedCallback* handle : m_handles)
        if (!handle || !handle->IsRegistered())
            return false;
    return m_path != nullptr;
}

int zuLibraryBaseProxy::CallEntry(const char* entryPoint)
{
    if (!m_path)
        return 0;
    // Held for the length of the call, so that the call cannot unload it.
    sbos::Library* library = OpenLoaded(m_path);
    ZuLibraryEntryPoint entry = EntryPoint(library, entryPoint);
    int answer = entry ? entry(nullptr) : 0;
    sbos::FreeLibrary(library);
    return answer;
}

// The constructor registered this as a zuLibraryBaseProxy pointer, so the void pointer is cast
// back to exactly that type. The entry point's answer is dropped, here and in the three handlers
// below.
void zuLibraryBaseProxy::OnOpen(void* proxy, intptr_t, void*)
{
    static_cast<zuLibraryBaseProxy*>(proxy)->CallEntry(ZuLibraryOpenEvent);
}

void zuLibraryBaseProxy::OnReady(void* proxy, intptr_t, void*)
{
    static_cast<zuLibraryBaseProxy*>(proxy)->CallEntry(ZuLibraryReadyEvent);
}

void zuLibraryBaseProxy::OnClose(void* proxy, intptr_t, void*)
{
    static_cast<zuLibraryBaseProxy*>(proxy)->CallEntry(ZuLibraryCloseEvent);
}

void zuLibraryBaseProxy::OnRelease(void* proxy, intptr_t, void*)
{
    static_cast<zuLibraryBaseProxy*>(proxy)->CallEntry(ZuLibraryReleaseEvent);
}

bool ZuAddLibraryProxy(const char* path)
{
    auto* proxy = new (std::nothrow) zuLibraryBaseProxy(path);
    // The list owns the proxy only once Add succeeds. Until then a failure deletes it here, and
    // its destructor takes back the registrations already made.
    if (!proxy || !proxy->IsRegistered() || State().proxies.Add(proxy) < 0) {
        delete proxy;
        return false;
    }
    return true;
}

int ZuGetLibraryProxyCount()
{
    return State().proxies.GetCount();
}

void ZuEndLibraries()
{
    // The class lists and the loaded libraries stay as they are.
    DeleteProxies(State().proxies);
}

// Class list

bool ZuAddLibraryClass(ZuClassIdRecord* record)
{
    LoaderState& state = State();
    if (!state.classes)
        state.classes = new (std::nothrow) ZuSortedPairArray(20);
    // The record's address is the key, so ZuIsLibraryClass finds a record by identity, not by
    // name.
    return state.classes && state.classes->Add(reinterpret_cast<ZuSortedPairKey>(record), record);
}

bool ZuAddPendingLibraryClass(const char* className)
{
    LoaderState& state = State();
    if (!className)
        return false;
    if (!state.pending)
        state.pending = new (std::nothrow) ZuSortedPairArray(20);
    char* copy = strdup(className);
    // The key is the copy's address, not its text, so the same name added twice waits as two
    // entries. Until Add succeeds the copy belongs to this function.
    if (!state.pending || !copy || !state.pending->Add(reinterpret_cast<ZuSortedPairKey>(copy), copy)) {
        std::free(copy);
        return false;
    }
    return true;
}

bool ZuIsLibraryClass(ZuClassIdRecord* record)
{
    ResolvePendingClasses();
    ZuSortedPairArray* classes = State().classes;
    return classes && classes->Find(reinterpret_cast<ZuSortedPairKey>(record)) != nullptr;
}

int ZuGetLibraryClassCount()
{
    ResolvePendingClasses();
    ZuSortedPairArray* classes = State().classes;
    return classes ? classes->GetCount() : 0;
}

ZuClassIdRecord* ZuGetLibraryClass(int index)
{
    // A loop over the indexes should call ZuGetLibraryClassCount first: that resolves the pending
    // names, and new records can shift the others in the sorted array.
    ZuSortedPairArray* classes = State().classes;
    return classes ? static_cast<ZuClassIdRecord*>(classes->GetAt(index)) : nullptr;
}

bool ZuClearLibraryClasses()
{
    // Names still waiting are dropped too, so a later query does not bring them back.
    ClearClasses(State());
    return true;
}

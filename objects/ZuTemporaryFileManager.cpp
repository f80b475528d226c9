/*
 * Keeps a list of file paths and, when the list is cleared, may delete the files and the folders
 * they leave empty. Clearing happens on request, on an event from the hub, or in the destructor.
 * The manager registers with the hub in its constructor and has to unregister the same receiver
 * and function before it goes. One process-wide instance is made on demand and held by a
 * function-local static, which deletes it at exit.
 */
#include "objects/ZuTemporaryFileManager.h"

#include "base/ZuDirectory.h"
#include "base/ZuFile.h"
#include "objects/IRegister.h"
#include "objects/ZuMoxObjectManager.h"
#include "platform/os/OsDirectory.h"

#include <new>

namespace {

IRegister* HubRegister()
{
    IZuObject* hub = ZuGetObjectManager();
    return hub ? static_cast<IRegister*>(hub->QueryInterface(ZuInterfaceRegister)) : nullptr;
}

// Destroyed with the process; a manager destroyed earlier is not made again.
struct ProcessManager
{
    ~ProcessManager()
    {
        // The pointer is cleared before the delete, so code that asks for the manager while it is
        // being destroyed gets null; made stays true, which keeps a second one from being built.
        ZuTemporaryFileManager* dying = manager;
        manager = nullptr;
        delete dying;
    }
    ZuTemporaryFileManager* manager = nullptr;
    bool made = false;
};

ProcessManager& Process()
{
    static ProcessManager process;
    return process;
}

} // namespace

ZuTemporaryFileManager::ZuTemporaryFileManager() : m_keepFiles(true), m_records(16)
{
    if (IRegister* hub = HubRegister())
        hub->Register(ZuMoxObjectManager::EventId, this, &OnHubEvent, ZuCallbackList::AllEvents);
}

ZuTemporaryFileManager::~ZuTemporaryFileManager()
{
    if (IRegister* hub = HubRegister())
        hub->Unregister(ZuMoxObjectManager::EventId, this, &OnHubEvent);
    ClearRecords();
    // Covers a manager ended through Destroy, which would otherwise leave the static a dangling
    // pointer to delete again.
    if (Process().manager == this)
        Process().manager = nullptr;
}

void* ZuTemporaryFileManager::QueryInterface(int interfaceId, int)
{
    return interfaceId == ZuInterfaceSelfAlt ? this : nullptr;
}

void ZuTemporaryFileManager::Destroy(int)
{
    delete this;
}

void ZuTemporaryFileManager::Add(const char* path, bool deleteFile)
{
    if (!path)
        return;
    for (int i = 0; i < m_records.GetCount(); ++i)
        if (m_records[i]->path == path)
            return;
    // Until the list accepts it the record belongs to this method, so a failed path copy or a
    // failed Add frees it here.
    Record* record = new (std::nothrow) Record{ZuString(path), deleteFile};
    if (record && (!record->path.IsValid() || m_records.Add(record) < 0))
        delete record;
}

bool ZuTemporaryFileManager::RemoveRecordedFile(const char* path)
{
    if (!path)
        return false;
    for (int i = 0; i < m_records.GetCount(); ++i) {
        Record* record = m_records[i];
        if (record->path == path && record->deleteFile) {
            // The record is forgotten even if the file cannot be removed; the result tells the
            // caller.
            m_records.RemoveAt(i);
            bool removed = ZuRemoveFile(record->path) == 0;
            delete record;
            return removed;
        }
    }
    return false;
}

const char* ZuTemporaryFileManager::GetRecordPath(int index) const
{
    return index >= 0 && index < m_records.GetCount() ? m_records[index]->path.Buffer() : nullptr;
}

bool ZuTemporaryFileManager::GetRecordDeletesFile(int index) const
{
    return index >= 0 && index < m_records.GetCount() && m_records[index]->deleteFile;
}

void ZuTemporaryFileManager::ClearRecords()
{
    // Taken out first: a record's removal must not meet a list in change.
    ZuArrayTemplate<Record*> records(16);
    records.Copy(m_records);
    m_records.Clear();
    for (int i = 0; i < records.GetCount(); ++i) {
        // The keep-files flag overrides what each record asked for when it was added.
        if (m_keepFiles)
            records[i]->deleteFile = false;
        DestroyRecord(records[i]);
    }
}

void ZuTemporaryFileManager::DestroyRecord(Record* record)
{
    if (record->deleteFile) {
        ZuRemoveFile(record->path);
        // The folder comes from the whole path: a shortened copy could name
        // another folder. A bare file name has no folder of its own.
        int slash = record->path.ReverseFind('/');
        int backslash = record->path.ReverseFind('\\');
        int cut = slash > backslash ? slash : backslash;
        if (cut >= 0) {
            ZuString folder = record->path.Left(cut + 1);
            // Only an empty folder is removed, so nothing that arrived after
            // the test can go with it.
            if (folder.IsValid() && ZuIsDirectoryEmpty(folder))
                sbos::RemoveDirectory(folder);
        }
    }
    delete record;
}

void ZuTemporaryFileManager::OnHubEvent(void* receiver, intptr_t, void* event)
{
    // The manager registered for all events, so others arrive here too and are passed over.
    ZuObjectManagerEvent* record = ZuAsObjectManagerEvent(event);
    if (record && record->code == ZuMoxObjectManager::CodeClearTemporaryFiles)
        static_cast<ZuTemporaryFileManager*>(receiver)->ClearRecords();
}

ZuTemporaryFileManager* ZuGetTemporaryFileManager()
{
    ProcessManager& process = Process();
    if (!process.manager && !process.made) {
        process.made = true;
        process.manager = new (std::nothrow) ZuTemporaryFileManager;
    }
    return process.manager;
}

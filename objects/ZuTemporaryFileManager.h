#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuString.h"
#include "objects/IZuObject.h"

#include <cstdint>

// Files the library wrote for its own use. The manager listens to the event
// hub and forgets its records on a clear notification. Only with the keep-
// files flag cleared does forgetting a record remove its file (when the
// record asks for that) and then the file's folder once it is left empty.
class ZuTemporaryFileManager : public ICallback
{
public:
    // Keeps files; registers with the hub.
    ZuTemporaryFileManager();
    ZuTemporaryFileManager(const ZuTemporaryFileManager&) = delete;
    ZuTemporaryFileManager& operator=(const ZuTemporaryFileManager&) = delete;

    // Id 2 gives the object.
    void* QueryInterface(int interfaceId, int reserved = 0) override;
    void Destroy(int reserved = 0) override;
    // Unregisters from the hub, then clears the records.
    virtual ~ZuTemporaryFileManager();

    // Nothing when a record of exactly that path is held.
    void Add(const char* path, bool deleteFile);
    // When a record of exactly that path asks for its file's removal, removes
    // the file (whatever the keep-files flag) and forgets the record; true
    // when the file went. Its folder stays.
    bool RemoveRecordedFile(const char* path);
    void SetKeepFiles(bool keep) { m_keepFiles = keep; }
    bool GetKeepFiles() const { return m_keepFiles; }
    void ClearRecords();
    int GetRecordCount() const { return m_records.GetCount(); }
    const char* GetRecordPath(int index) const;
    // False outside the records.
    bool GetRecordDeletesFile(int index) const;

private:
    struct Record
    {
        ZuString path;
        bool deleteFile;
    };

    static void OnHubEvent(void* receiver, intptr_t kind, void* event);
    static void DestroyRecord(Record* record);

    bool m_keepFiles;
    ZuArrayTemplate<Record*> m_records;
};

// The process-wide manager, made on the first call and destroyed at exit;
// null once destroyed.
ZuTemporaryFileManager* ZuGetTemporaryFileManager();

#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuString.h"

class ZuLogFile;

namespace moxsdk_2005_08_beta1 {

class ZuMoxObject;

// One warning of a catalogue: its texts and the elements it concerns.
class ZuMoxUserNotificationEntry
{
public:
    ZuMoxUserNotificationEntry(const char* title, const char* description);
    ~ZuMoxUserNotificationEntry();
    ZuMoxUserNotificationEntry(const ZuMoxUserNotificationEntry&) = delete;
    ZuMoxUserNotificationEntry& operator=(const ZuMoxUserNotificationEntry&) = delete;

    ZuString GetTitle() const { return m_title; }
    ZuString GetDescription() const { return m_description; }
    int GetDetailCount() const { return m_details.GetCount(); }
    // The empty text outside the details.
    ZuString GetDetail(int index) const;
    void AddDetail(const char* text);

private:
    ZuString m_title;
    ZuString m_description;
    ZuArrayTemplate<ZuString*> m_details{16};
};

using ZuMoxUserNotificationEntryList = ZuArrayTemplate<ZuMoxUserNotificationEntry*>;

// Numbered warnings collected during an import, written to a log in the
// user's temporary folder and shown by the subclass. An entry's index is
// its warning code.
class ZuMoxUserNotification
{
public:
    // The buffer the temporary folder is read into, its zero included.
    static constexpr int LogFolderSize = 1024;

    // No entries and no log until InitAccumulator.
    ZuMoxUserNotification(const char* logFileName, const char* header);
    virtual ~ZuMoxUserNotification();
    ZuMoxUserNotification(const ZuMoxUserNotification&) = delete;
    ZuMoxUserNotification& operator=(const ZuMoxUserNotification&) = delete;

    // The temporary folder with its separator; false when it cannot be had
    // whole in LogFolderSize bytes.
    virtual bool GetLogFolder(ZuString& folder);
    virtual void BuildCatalogue() = 0;
    virtual void CloseOutput() = 0;
    virtual void OpenOutput() = 0;
    // Shows the warning of the index (all of them outside the catalogue)
    // and, unless skipLog, adds their log lines. False only when the user
    // chose to abort.
    virtual bool Output(bool show, int index, bool skipLog);
    virtual bool ShowEntries(const ZuMoxUserNotificationEntryList& entries, bool show) = 0;
    virtual bool ShowEntry(ZuMoxUserNotificationEntry* entry, bool show) = 0;
    virtual void ReleaseOutput() = 0;
    virtual bool HasSucceeded() { return true; }

    // The log folder becomes the application folder and the log is made
    // there; without a folder there is no log and the application folder
    // stays. Then the catalogue and the output.
    void InitAccumulator();
    // The new entry's code.
    int AddEntry(const char* title, const char* description);
    // A code outside the catalogue does nothing; an empty text adds no
    // detail. The warning's output is refreshed, and shown at once with
    // show; nothing is logged.
    void AddDetail(int code, const char* text, bool show);
    // The object's name, empty or not.
    void AddDetail(int code, const ZuMoxObject* object, bool show);
    bool OutputAll(int index, bool skipLog) { return Output(true, index, skipLog); }
    // Output released, entries deleted, the log written when it holds lines.
    bool CloseAccumulator();

    int GetEntryCount() const { return m_entries.GetCount(); }
    ZuMoxUserNotificationEntry* GetEntry(int code) const;
    const ZuMoxUserNotificationEntryList& GetEntries() const { return m_entries; }
    // Null without a log.
    const ZuLogFile* GetLog() const { return m_log; }
    // What the last CloseAccumulator answered.
    bool GetResult() const { return m_result != 0; }

private:
    void AddLogLines(const ZuMoxUserNotificationEntry* entry);
    void DeleteEntries();

    ZuString m_logFileName;
    ZuString m_logHeader;
    ZuLogFile* m_log = nullptr;
    int m_result = 0;
    ZuMoxUserNotificationEntryList m_entries{16};
};

// A detail as a log line carries it: control bytes as \xHH and the
// backslash doubled, so that a name from a file cannot forge log lines.
ZuString ZuEscapeLogDetail(const ZuString& detail);

}  // namespace moxsdk_2005_08_beta1

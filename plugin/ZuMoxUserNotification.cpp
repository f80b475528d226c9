/*
 * Collects numbered warnings, each with a list of details, and hands them to a subclass that shows
 * them. InitAccumulator makes the log, has the subclass fill the catalogue and then opens the
 * output. AddDetail appends to an entry and refreshes the output without logging; Output with
 * skipLog false writes the details to the log. CloseAccumulator shuts the output down, then frees
 * the entries and the log, both of which the class owns.
 */
#include "plugin/ZuMoxUserNotification.h"

#include "base/ZuDirectory.h"
#include "base/ZuLogFile.h"
#include "base/ZuSettingsFile.h"
#include "scene/ZuMoxObject.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

ZuMoxUserNotificationEntry::ZuMoxUserNotificationEntry(const char* title, const char* description)
    : m_title(title ? title : ""), m_description(description ? description : "")
{
}

ZuMoxUserNotificationEntry::~ZuMoxUserNotificationEntry()
{
    m_details.DeleteAll();
}

ZuString ZuMoxUserNotificationEntry::GetDetail(int index) const
{
    return index >= 0 && index < m_details.GetCount() ? *m_details[index] : ZuString("");
}

void ZuMoxUserNotificationEntry::AddDetail(const char* text)
{
    auto* detail = new (std::nothrow) ZuString(text ? text : "");
    if (detail && m_details.Add(detail) < 0)
        delete detail;
}

ZuMoxUserNotification::ZuMoxUserNotification(const char* logFileName, const char* header)
    : m_logFileName(logFileName ? logFileName : ""), m_logHeader(header ? header : "")
{
}

// The output hooks are not called here, as the subclass part is gone by now; CloseAccumulator has
// to run before destruction to close the output.
ZuMoxUserNotification::~ZuMoxUserNotification()
{
    DeleteEntries();
    delete m_log;
}

bool ZuMoxUserNotification::GetLogFolder(ZuString& folder)
{
    char buffer[LogFolderSize];
    int length = ZuGetTempDirectory(LogFolderSize, buffer);
    if (length <= 0) {
        folder.Empty();
        return false;
    }
    folder = ZuString(buffer, length);
    return true;
}

void ZuMoxUserNotification::InitAccumulator()
{
    delete m_log;
    m_log = nullptr;
    ZuString folder;
    if (GetLogFolder(folder)) {
        ZuSetApplicationFolder(folder);
        m_log = new (std::nothrow) ZuLogFile(m_logFileName, m_logHeader, true, true);
    }
    // Emptied first so that codes start at 0 again on a second call; the output opens last, with
    // the catalogue complete.
    DeleteEntries();
    BuildCatalogue();
    OpenOutput();
}

int ZuMoxUserNotification::AddEntry(const char* title, const char* description)
{
    auto* entry = new (std::nothrow) ZuMoxUserNotificationEntry(title, description);
    if (!entry)
        return -1;
    int code = m_entries.Add(entry);
    if (code < 0)
        delete entry;
    return code;
}

ZuMoxUserNotificationEntry* ZuMoxUserNotification::GetEntry(int code) const
{
    return code >= 0 && code < m_entries.GetCount() ? m_entries[code] : nullptr;
}

void ZuMoxUserNotification::AddDetail(int code, const char* text, bool show)
{
    ZuMoxUserNotificationEntry* entry = GetEntry(code);
    // Has to return here: Output takes an unknown code to mean all entries.
    if (!entry)
        return;
    if (text && *text)
        entry->AddDetail(text);
    Output(show, code, true);
}

void ZuMoxUserNotification::AddDetail(int code, const ZuMoxObject* object, bool show)
{
    ZuMoxUserNotificationEntry* entry = GetEntry(code);
    if (!entry)
        return;
    // A null object still adds an empty detail, which counts and gets a log line, unlike an empty
    // text in the overload above.
    entry->AddDetail(object ? object->GetName() : "");
    Output(show, code, true);
}

bool ZuMoxUserNotification::Output(bool show, int index, bool skipLog)
{
    ZuMoxUserNotificationEntry* entry = GetEntry(index);
    bool result = entry ? ShowEntry(entry, show) : ShowEntries(m_entries, show);
    // Logging does not depend on the answer. Each call writes all details held so far, so a second
    // logged call repeats the earlier lines.
    if (!skipLog) {
        if (entry) {
            AddLogLines(entry);
        } else {
            for (int i = 0; i < m_entries.GetCount(); ++i)
                AddLogLines(m_entries[i]);
        }
    }
    return result;
}

void ZuMoxUserNotification::AddLogLines(const ZuMoxUserNotificationEntry* entry)
{
    if (!m_log)
        return;
    ZuString head = "[" + entry->GetTitle() + "] " + entry->GetDescription() + " ";
    for (int i = 0; i < entry->GetDetailCount(); ++i)
        m_log->AddLine(head + ZuEscapeLogDetail(entry->GetDetail(i)));
}

bool ZuMoxUserNotification::CloseAccumulator()
{
    // The subclass has been given pointers to the entries, so its output goes before they are
    // freed. HasSucceeded is asked last, when entries and log are gone.
    ReleaseOutput();
    CloseOutput();
    DeleteEntries();
    delete m_log;
    m_log = nullptr;
    m_result = HasSucceeded();
    return m_result != 0;
}

void ZuMoxUserNotification::DeleteEntries()
{
    m_entries.DeleteAll();
}

ZuString ZuEscapeLogDetail(const ZuString& detail)
{
    static const char digits[] = "0123456789ABCDEF";
    auto isControl = [](unsigned char c) { return c < 0x20 || c == 0x7F; };
    // Measured first: names can be long, and the text is stored at its size.
    long long length = 0;
    for (int i = 0; i < detail.GetLen(); ++i) {
        unsigned char c = static_cast<unsigned char>(detail[i]);
        // Has to match what the second loop writes: a\b followed by a line feed measures 1 + 2 + 1
        // + 4 = 8 and comes out as a\\b\x0A.
        length += c == '\\' ? 2 : isControl(c) ? 4 : 1;
    }
    ZuString escaped;
    // Escaping can make a text four times as long, past the range of int, so the sum is wider and
    // an oversized text yields the empty one.
    if (length > 0x7FFFFFFF || !escaped.AllocBuffer(int(length)))
        return ZuString("");
    char* out = escaped.Buffer();
    for (int i = 0; i < detail.GetLen(); ++i) {
        unsigned char c = static_cast<unsigned char>(detail[i]);
        if (c == '\\') {
            *out++ = '\\';
            *out++ = '\\';
        } else if (isControl(c)) {
            *out++ = '\\';
            *out++ = 'x';
            *out++ = digits[c >> 4];
            *out++ = digits[c & 15];
        } else {
            *out++ = char(c);
        }
    }
    return escaped;
}

}  // namespace moxsdk_2005_08_beta1

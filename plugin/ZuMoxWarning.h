#pragma once

#include "plugin/ZuMoxUserNotification.h"
#include "platform/hostsdk/HostTypes.h"

class Interface;

namespace moxsdk_2005_08_beta1 {

// The log file of an import and its header.
inline constexpr const char ZuMoxImportLogHeader[] = "Import:";
// "max", the decimal 60 and "imp.log".
ZuString ZuMoxImportLogName();

// The warnings of one import: the catalogue's 19 entries, the log in the
// host's temporary folder and the warning dialog over the host's window.
class ZuMoxWarning : public ZuMoxUserNotification
{
public:
    ZuMoxWarning(const char* logFileName, const char* header, ModuleHandle module, Interface* mainInterface);
    ~ZuMoxWarning() override;

    // The folder the host names (GetTempPathA).
    bool GetLogFolder(ZuString& folder) override;
    void BuildCatalogue() override;
    void CloseOutput() override {}
    void OpenOutput() override;
    bool ShowEntries(const ZuMoxUserNotificationEntryList& entries, bool show) override;
    bool ShowEntry(ZuMoxUserNotificationEntry* entry, bool show) override;
    void ReleaseOutput() override;

    // The warnings the dialog would show next; null outside OpenOutput and
    // ReleaseOutput.
    const ZuMoxUserNotificationEntryList* GetDialogList() const { return m_dialogList; }

private:
    bool ShowDialogList(bool show);

    ZuMoxUserNotificationEntryList* m_dialogList = nullptr;
    ModuleHandle m_module;
    Interface* m_mainInterface;
};

}  // namespace moxsdk_2005_08_beta1

// The temporary folder the host reports.
#include "platform/hostsdk/Dialogs.h"
#include "platform/hostsdk/HostCore.h"
#include "platform/os/OsDirectory.h"
#include "platform/os/OsSystem.h"

#include <cstring>

namespace sbhost {

// An empty name counts as no name. The folder is stored only at the end, so a failed call leaves
// the earlier choice in place.
bool ChooseTempFolder(const char* named, std::string* error)
{
    std::string ignored;
    std::string& err = error ? *error : ignored;
    std::string folder;
    if (named && *named) {
        folder = named;
        if (!sbos::IsUserFolder(folder.c_str())) {
            err = folder + ": not a folder of this user (or a link)";
            return false;
        }
    } else if (const char* tmpdir = sbos::GetEnvironment("TMPDIR"); tmpdir && *tmpdir) {
        folder = tmpdir;
    } else {
        folder = Format("/tmp/scenebridge-%u", sbos::GetUserId());
        // Creation is skipped for a link, and its result is not read: the check below decides,
        // which also accepts a folder left by an earlier run.
        if (!sbos::IsSymbolicLink(folder.c_str()))
            sbos::CreateDirectory(folder.c_str(), true);
        if (!sbos::IsUserFolder(folder.c_str())) {
            err = folder + ": refused, a link or not the user's";
            return false;
        }
    }
    if (folder.back() != '/')
        folder += '/';
    HostCore::Get().TempFolder() = folder;
    return true;
}

const std::string& TempFolder()
{
    return HostCore::Get().TempFolder();
}

}  // namespace sbhost

unsigned long GetTempPathA(unsigned long size, char* buffer)
{
    HostCore& core = HostCore::Get();
    // Without an earlier choice the first call picks the folder, and later calls reuse it.
    if (core.TempFolder().empty()) {
        std::string error;
        if (!sbhost::ChooseTempFolder(nullptr, &error)) {
            core.Fault("GetTempPathA: " + error);
            return 0;
        }
    }
    const std::string& folder = core.TempFolder();
    // The size must leave room for the closing zero. A folder of 10 characters needs 11: a shorter
    // or null buffer gets the answer 11 and stays untouched, while a successful copy answers 10.
    if (!buffer || size <= folder.size())
        return (unsigned long)(folder.size() + 1);
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return (unsigned long)(folder.size());
}

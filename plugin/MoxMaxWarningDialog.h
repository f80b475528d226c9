#pragma once

#include "plugin/ZuMoxUserNotification.h"
#include "platform/hostsdk/HostTypes.h"

#include <cstdint>

namespace moxsdk_2005_08_beta1 {

// Dialog 105: one warning a page, its title, description and affected
// elements, with paging, Continue and Abort.
enum EWarningDialog : int
{
    eWarningDialogId = 105,
    eWarningContinue = 1,
    eWarningAbort = 2,
    eWarningPosition = 1194,
    eWarningDetails = 1195,
    eWarningDescription = 1196,
    eWarningTitle = 1197,
    eWarningPrevious = 1198,
    eWarningNext = 1199,
};

// Runs the dialog modally over the warnings: 1 when it ended with Abort,
// 0 otherwise (Continue, or a dialog that did not open). An empty list
// opens nothing.
int ShowWarningDialog(const ZuMoxUserNotificationEntryList& entries, ModuleHandle module, WindowHandle parent);
std::intptr_t WarningDialogProc(WindowHandle dialog, unsigned message, std::uintptr_t first, std::intptr_t second);

}  // namespace moxsdk_2005_08_beta1

/*
 * Runs a modal dialog that pages through a list of warnings and reports whether the user chose to
 * stop. ShowWarningDialog passes the list's address as the dialog's init parameter.
 * WarningDialogProc stores it in the file-wide s_state, shows the first page, then turns button
 * presses into page turns or an end code. The state is shared, so two runs must not overlap.
 */
#include "plugin/MoxMaxWarningDialog.h"

#include "platform/hostsdk/Dialogs.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// One modal run at a time: the list and the page it shows.
struct WarningDialogState
{
    // Borrowed from the caller of ShowWarningDialog, never freed here. It is null outside a run,
    // and EntryCount then gives 0, so ShowPage and TurnPage do nothing.
    const ZuMoxUserNotificationEntryList* entries = nullptr;
    int index = 0;
};

WarningDialogState s_state;

int EntryCount()
{
    return s_state.entries ? s_state.entries->GetCount() : 0;
}

void ShowPage(WindowHandle dialog)
{
    int count = EntryCount();
    if (s_state.index < 0 || s_state.index >= count)
        return;
    const ZuMoxUserNotificationEntry* entry = (*s_state.entries)[s_state.index];
    SetControlText(dialog, eWarningTitle, entry->GetTitle());
    SetControlText(dialog, eWarningDescription, entry->GetDescription());
    for (int i = 0; i < entry->GetDetailCount(); ++i) {
        ZuString detail = entry->GetDetail(i);
        SendControlMessage(dialog, eWarningDetails, kListAddItem, 0, reinterpret_cast<std::intptr_t>(detail.Buffer()));
    }
    // The index counts from 0 and the text from 1: index 0 of 3 entries reads "Warning 1 out of
    // 3."
    ZuString position = ZuString("Warning ") + (s_state.index + 1) + " out of " + count + ".";
    SetControlText(dialog, eWarningPosition, position);
}

void TurnPage(WindowHandle dialog, int step)
{
    int next = s_state.index + step;
    if (next < 0 || next >= EntryCount())
        return;
    s_state.index = next;
    // ShowPage only appends to the details list, so the old page's lines must go first.
    SendControlMessage(dialog, eWarningDetails, kListReset, 0, 0);
    ShowPage(dialog);
}

}  // namespace

std::intptr_t WarningDialogProc(WindowHandle dialog, unsigned message, std::uintptr_t first, std::intptr_t second)
{
    if (message == kDialogInit) {
        s_state.entries = reinterpret_cast<const ZuMoxUserNotificationEntryList*>(second);
        s_state.index = 0;
        ShowPage(dialog);
        // With several entries both buttons stay enabled, even at the ends, where TurnPage ignores
        // a step out of range.
        if (EntryCount() == 1) {
            EnableControl(dialog, eWarningPrevious, false);
            EnableControl(dialog, eWarningNext, false);
        }
        CenterWindow(dialog, GetParentWindow(dialog));
        return 0;
    }
    // The close box is the cancel command, as the system sends it.
    if (message == kDialogClose) {
        EndModalDialog(dialog, 0);
        return 1;
    }
    if (message != kDialogCommand)
        return 0;
    switch (CommandId(first)) {
    case eWarningPrevious:
        TurnPage(dialog, -1);
        return 0;
    case eWarningNext:
        TurnPage(dialog, 1);
        return 0;
    case eWarningContinue:
        EndModalDialog(dialog, 1);
        return 1;
    case eWarningAbort:
        EndModalDialog(dialog, 0);
        return 1;
    default:
        return 0;
    }
}

int ShowWarningDialog(const ZuMoxUserNotificationEntryList& entries, ModuleHandle module, WindowHandle parent)
{
    if (entries.GetCount() == 0)
        return 0;
    std::intptr_t result = RunModalDialog(module, eWarningDialogId, parent, WarningDialogProc,
                                          reinterpret_cast<std::intptr_t>(&entries));
    // The list belongs to the caller and may go after the return, so the pointer to it is dropped.
    s_state = WarningDialogState();
    // The dialog's end code is turned round: 0 from Abort or the close box gives 1, while 1 from
    // Continue, or any other code, gives 0.
    return result == 0 ? 1 : 0;
}

}  // namespace moxsdk_2005_08_beta1

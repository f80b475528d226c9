#pragma once
// The windowing layer of the host platform: modal dialogs built from a
// module's resource table, their controls, the open-file dialog, string
// resources and the temporary folder. The user is the answers file: each
// opening of a dialog consumes the next block for its id, and its actions
// send what a user's action sends.
#include "platform/hostsdk/HostTypes.h"

#include <cstdint>

// ------------------------------------------------------------ resources

enum ControlKind {
    kPushButton,
    kDefaultPushButton,
    kCheckBox,
    kRadioButton,
    kGroupBox,
    kStaticText,
    kEdit,
    kComboBox,
    kListBox
};

enum ControlStyle : unsigned long {
    kStyleHidden = 1,
    kStyleDisabled = 2,
    kStyleSorted = 4,
    kStyleReadOnly = 8,
    kStyleMultiLine = 16,
    kStyleNoSelection = 32,
    // Kept for the resource's readers; the stand-in has no screen.
    kStyleBorder = 64,
    kStyleVerticalScroll = 128,
    kStyleAutoHorizontalScroll = 256,
    kStyleRightAligned = 512,
    kStyleNoIntegralHeight = 1024,
};

// Styles of a dialog as a whole.
enum DialogStyle : unsigned long {
    kDialogModalFrame = 1,
    kDialogPopup = 2,
    kDialogCaption = 4,
};

// Places and sizes are in dialog units; the stand-in keeps them as given.
struct ControlResource
{
    int id;
    ControlKind kind;
    unsigned long style;
    const char* text;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct DialogResource
{
    int id;
    const char* caption;
    const ControlResource* controls;
    int controlCount;
    int width = 0;
    int height = 0;
    unsigned long style = 0;
    const char* fontName = nullptr;
    int fontSize = 0;
};

struct StringResource
{
    int id;
    const char* text;
};

// What a module exports under the name "ModuleResources".
struct ResourceTable
{
    const DialogResource* dialogs;
    int dialogCount;
    const StringResource* strings;
    int stringCount;
};

using ModuleResourcesFunction = const ResourceTable* (*)();

// ------------------------------------------------------------- dialogs

// Messages to a dialog procedure. A command's first parameter holds the
// control id in its low 16 bits and the notification in its high 16 bits.
constexpr unsigned kDialogInit = 1;
constexpr unsigned kDialogCommand = 2;
constexpr unsigned kDialogClose = 3;
constexpr unsigned kNotifyClicked = 0;
constexpr unsigned kNotifySelectionChanged = 1;
constexpr unsigned kNotifyTextChanged = 2;
// The command a dialog's cancel (Escape) sends.
constexpr int kCancelCommand = 2;

inline int CommandId(std::uintptr_t first)
{
    return int(first & 0xFFFF);
}

inline unsigned CommandNotification(std::uintptr_t first)
{
    return unsigned(first >> 16);
}

inline std::uintptr_t MakeCommand(int id, unsigned notification)
{
    return (std::uintptr_t(notification) << 16) | std::uintptr_t(id & 0xFFFF);
}

// Answers non-zero when it handled the message.
using DialogProcedure = std::intptr_t (*)(WindowHandle dialog, unsigned message, std::uintptr_t first,
                                          std::intptr_t second);

// Runs the dialog until it ends; its result, or -1 when it cannot open (no
// such resource, or prompts suppressed).
std::intptr_t RunModalDialog(ModuleHandle module, int dialogId, WindowHandle owner, DialogProcedure procedure,
                             std::intptr_t parameter);
bool EndModalDialog(WindowHandle dialog, std::intptr_t result);
WindowHandle GetParentWindow(WindowHandle window);
bool SetControlText(WindowHandle dialog, int id, const char* text);
// Copies at most size - 1 bytes and a zero; answers the bytes copied.
int GetControlText(WindowHandle dialog, int id, char* buffer, int size);
bool SetCheck(WindowHandle dialog, int id, int state);
int GetCheck(WindowHandle dialog, int id);
bool EnableControl(WindowHandle dialog, int id, bool enable);
bool IsControlEnabled(WindowHandle dialog, int id);
bool ShowControl(WindowHandle dialog, int id, bool show);
bool SetWindowTitle(WindowHandle window, const char* text);
int GetWindowTitle(WindowHandle window, char* buffer, int size);
// Recorded; the stand-in has no screen.
void CenterWindow(WindowHandle window, WindowHandle parent);

// Messages of combo and list boxes. Sorted list boxes keep their items in
// byte order after ASCII case folding.
constexpr unsigned kListAddItem = 0x100;         // second: the text; answers its index
constexpr unsigned kListReset = 0x101;
constexpr unsigned kListSetSelection = 0x102;    // first: the index, -1 for none
constexpr unsigned kListGetSelection = 0x103;    // answers the index or -1
constexpr unsigned kListGetItemText = 0x104;     // first: index, second: a buffer of its length + 1
constexpr unsigned kListGetItemLength = 0x105;   // first: index; -1 outside the list
constexpr unsigned kListGetCount = 0x106;
std::intptr_t SendControlMessage(WindowHandle dialog, int id, unsigned message, std::uintptr_t first,
                                 std::intptr_t second);

// --------------------------------------------------------- the system

// The length copied (without the zero) when the buffer holds it, else the
// size needed (with the zero) and nothing written.
int LoadStringResource(ModuleHandle module, int id, char* buffer, int size);
unsigned long GetTempPathA(unsigned long size, char* buffer);

constexpr unsigned long kOpenExplorer = 1;
constexpr unsigned long kOpenMultipleSelection = 2;
constexpr int kOpenBufferTooSmall = 0x3003;

struct OpenFileRequest
{
    WindowHandle owner = nullptr;
    ModuleHandle instance = nullptr;
    const char* filter = nullptr;
    char* file = nullptr;  // in: the initial text; out: the picks
    unsigned long fileSize = 0;
    const char* title = nullptr;
    const char* defaultExtension = nullptr;
    unsigned long flags = 0;
    int error = 0;                 // kOpenBufferTooSmall when the picks do not fit
    unsigned long neededSize = 0;  // then: the bytes they need
};

// True when the user picked. One pick gives its whole path; several give the
// folder, then each name, each text ending in a zero and the list in a
// second zero.
bool ShowOpenFileDialog(OpenFileRequest* request);

// ------------------------------------------------------------ modules

namespace sbhost {

// A module handle for a resource table (the loader's, or a test's).
ModuleHandle RegisterModule(const char* name, const ResourceTable* resources);
void UnregisterModule(ModuleHandle module);
// The host's main window.
WindowHandle MainWindowHandle();
void ResetDialogs();

}  // namespace sbhost

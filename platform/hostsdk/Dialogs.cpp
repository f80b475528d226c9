/*
 * Runs modal dialogs without a screen: answers text is parsed into blocks, and a block plays the
 * user for one dialog or open-file request. RunModalDialog builds a window from the module's
 * resource table, calls the procedure directly, performs the block's actions and records states
 * and changes as text in the host core. The procedure acts back on the window through the control
 * functions, which can send further notifications, and it may open nested dialogs. Blocks, modules
 * and nesting depth sit in one shared state, so answers must be loaded before the dialog that
 * needs them opens; FinishAnswers reports those left over.
 */
#include "platform/hostsdk/Dialogs.h"

#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostText.h"
#include "platform/hostsdk/TextLines.h"

#include <algorithm>
#include <cstring>
#include <memory>

// A dialog, or the main window (id 0).
struct HostWindow
{
    // One control: its template data and its changing state. Controls are added only while
    // RunModalDialog builds the window, so pointers from Find stay valid through nested
    // notifications.
    struct Control
    {
        int id = 0;
        ControlKind kind = kStaticText;
        // The disabled and hidden bits only give enabled and visible their starting values; the
        // read-only and sorted bits are tested later, on use.
        unsigned long style = 0;
        std::string text;
        int check = 0;
        bool enabled = true;
        bool visible = true;
        std::vector<std::string> items;
        // Index into items, -1 for none.
        int selection = -1;
    };

    int dialogId = 0;
    std::string title;
    std::vector<Control> controls;
    // The owner given to RunModalDialog; a plain reference that is not deleted here.
    HostWindow* parent = nullptr;
    // Once set, Send delivers nothing more to the procedure and RunModalDialog performs no further
    // actions.
    bool ended = false;
    std::intptr_t result = 0;
    DialogProcedure procedure = nullptr;
    // Points at a string local to RunModalDialog, so it holds only while the dialog runs. It is
    // null for the main window, where Log does nothing.
    std::string* log = nullptr;
    // Change notifications sent from within change notifications.
    int notifying = 0;

    Control* Find(int id)
    {
        for (Control& c : controls)
            if (c.id == id)
                return &c;
        return nullptr;
    }
};

// What a module handle points to. The resource table is referred to, not copied, so it must
// outlive the registration.
struct HostModule
{
    std::string name;
    const ResourceTable* resources;
};

namespace {

// With 16 dialogs open a 17th is refused, which ends a procedure that keeps opening dialogs before
// the stack runs out.
constexpr int MaxNesting = 16;
// Bounds the recursion of a procedure that sets an edit's text while handling that edit's own
// change notification.
constexpr int MaxNotifyNesting = 64;

// One line of a dialog block. The verb decides which fields count: number serves select and expect
// selected, on serves check and the expect switches, and texts holds one entry for text and title
// or any number for items.
struct Action
{
    std::string verb;  // check radio text select press escape close expect
    std::string what;  // for expect: text checked enabled items title selected
    int id = 0;
    bool on = false;
    int number = 0;
    std::vector<std::string> texts;
    int line = 0;
};

// The answers for one dialog or one open-file request. Dialog blocks use dialogId and actions;
// open-file blocks use cancel or picks.
struct Block
{
    bool openFile = false;
    int dialogId = 0;
    int line = 0;
    std::vector<Action> actions;
    bool cancel = false;
    std::vector<std::string> picks;  // folder, then names
    // Used blocks are marked, not erased, so the block an outer dialog is working through stays in
    // place while nested dialogs take theirs.
    bool consumed = false;
};

struct DialogState
{
    std::vector<Block> blocks;
    std::string answersName;
    std::vector<std::unique_ptr<HostModule>> modules;
    int nesting = 0;
};

// The state is allocated once and not destroyed, so it can still be used while other static
// objects are torn down at exit.
DialogState& State()
{
    static DialogState* state = new DialogState();
    return *state;
}

// Its address alone marks the main window. It has no procedure and no log, so Send and Log pass
// over it, and the control functions refuse it by comparing handles.
HostWindow* MainWindow()
{
    static HostWindow main;
    return &main;
}

// The names are indexed by the enum value, so their order must follow ControlKind.
const char* KindName(ControlKind kind)
{
    static const char* const names[] = {"button", "default-button", "check", "radio", "group",
                                        "static", "edit",           "combo", "list"};
    return names[kind];
}

// Writes the whole visible state of a control on one line, since LogChanges finds changes by
// comparing these lines. State left out here would change without a trace in the record.
std::string StateLine(const HostWindow::Control& c)
{
    std::string line = Format("%d %s %s", c.id, KindName(c.kind), sbhost::Quote(c.text).c_str());
    if (c.kind == kCheckBox || c.kind == kRadioButton)
        line += c.check ? " on" : " off";
    if (!c.enabled)
        line += " disabled";
    if (!c.visible)
        line += " hidden";
    if (c.kind == kComboBox || c.kind == kListBox) {
        line += Format(" items %d", int(c.items.size()));
        for (const std::string& item : c.items)
            line.append(" ").append(sbhost::Quote(item));
        line += Format(" selected %d", c.selection);
    }
    return line;
}

// The title comes first, then the controls in template order, so line i describes the same thing
// in every snapshot of one window.
std::vector<std::string> StateLines(const HostWindow& w)
{
    std::vector<std::string> lines{"title " + sbhost::Quote(w.title)};
    for (const HostWindow::Control& c : w.controls)
        lines.push_back(StateLine(c));
    return lines;
}

void Log(HostWindow* w, const std::string& line)
{
    if (w && w->log)
        *w->log += line + "\n";
}

// Logs the lines that changed since before.
void LogChanges(HostWindow* w, const std::vector<std::string>& before)
{
    std::vector<std::string> after = StateLines(*w);
    // A changed list is logged as its full new line with all items, not as a difference.
    for (std::size_t i = 0; i < after.size(); ++i)
        if (i >= before.size() || before[i] != after[i])
            Log(w, "    " + after[i]);
}

HostWindow::Control* ControlOf(WindowHandle dialog, int id, const char* operation)
{
    HostCore& core = HostCore::Get();
    if (!dialog || dialog == MainWindow()) {
        core.Fault(Format("%s on a window that is no dialog", operation));
        return nullptr;
    }
    // As the system does, a control the template lacks answers failure;
    // the dialog's record tells.
    HostWindow::Control* c = dialog->Find(id);
    if (!c)
        Log(dialog, Format("  %s: no control %d", operation, id));
    return c;
}

const DialogResource* FindDialog(ModuleHandle module, int id)
{
    if (!module || !module->resources)
        return nullptr;
    const ResourceTable* table = module->resources;
    for (int i = 0; i < table->dialogCount; ++i)
        if (table->dialogs[i].id == id)
            return &table->dialogs[i];
    return nullptr;
}

// Takes the first unused match in load order: two blocks for dialog 5 answer its first and second
// opening. The caller marks the block consumed. Open-file blocks match whatever the id.
Block* NextBlock(bool openFile, int dialogId)
{
    for (Block& b : State().blocks)
        if (!b.consumed && b.openFile == openFile && (openFile || b.dialogId == dialogId))
            return &b;
    return nullptr;
}

// Calls the procedure at once, on the caller's stack, and ignores its answer. A dialog that has
// ended receives nothing more.
void Send(HostWindow* w, unsigned message, std::uintptr_t first, std::intptr_t second)
{
    if (w->procedure && !w->ended)
        w->procedure(w, message, first, second);
}

// A user cannot reach a disabled or hidden control, so an action on one is a fault in the answers.
// A control that is both is reported as disabled.
bool Usable(HostWindow* w, HostWindow::Control* c, const Action& a)
{
    if (c->enabled && c->visible)
        return true;
    HostCore::Get().Fault(Format("answers line %d: dialog %d control %d is %s", a.line, w->dialogId, a.id,
                                 c->enabled ? "hidden" : "disabled"));
    return false;
}

std::string OnOff(bool on)
{
    return on ? "on" : "off";
}

// Turns both sides into text and compares that, so the fault can show them as they are. Unlike the
// user's actions, it may look at disabled and hidden controls.
void Expect(HostWindow* w, const Action& a)
{
    HostCore& core = HostCore::Get();
    std::string found, wanted;
    if (a.what == "title") {
        found = sbhost::Quote(w->title);
        wanted = sbhost::Quote(a.texts[0]);
    } else {
        HostWindow::Control* c = w->Find(a.id);
        if (!c) {
            core.Fault(Format("answers line %d: dialog %d has no control %d", a.line, w->dialogId, a.id));
            return;
        }
        if (a.what == "text") {
            found = sbhost::Quote(c->text);
            wanted = sbhost::Quote(a.texts[0]);
        } else if (a.what == "checked") {
            found = OnOff(c->check != 0);
            wanted = OnOff(a.on);
        } else if (a.what == "enabled") {
            found = OnOff(c->enabled);
            wanted = OnOff(a.on);
        } else if (a.what == "selected") {
            found = Format("%d", c->selection);
            wanted = Format("%d", a.number);
        } else {
            // Every item gets a leading space on both sides, so an empty list equals an expect
            // items line without texts, and order and count both matter.
            for (const std::string& item : c->items)
                found.append(" ").append(sbhost::Quote(item));
            for (const std::string& item : a.texts)
                wanted.append(" ").append(sbhost::Quote(item));
        }
    }
    if (found != wanted)
        core.Fault(Format("answers line %d: dialog %d expected %s%s %s, found %s", a.line, w->dialogId,
                          a.what.c_str(), a.what == "title" ? "" : Format(" %d", a.id).c_str(), wanted.c_str(),
                          found.c_str()));
}

// Does what the user's action does.
void Perform(HostWindow* w, const Action& a)
{
    HostCore& core = HostCore::Get();
    if (a.verb == "expect") {
        Log(w, Format("  expect %s (line %d)", a.what.c_str(), a.line));
        Expect(w, a);
        return;
    }
    // Taken before the action, so the log shows the user's own change together with all that the
    // procedure did in response.
    std::vector<std::string> before = StateLines(*w);
    if (a.verb == "escape") {
        Log(w, "  escape");
        Send(w, kDialogCommand, MakeCommand(kCancelCommand, kNotifyClicked), 0);
    } else if (a.verb == "close") {
        Log(w, "  close");
        Send(w, kDialogClose, 0, 0);
    } else {
        HostWindow::Control* c = w->Find(a.id);
        if (!c) {
            core.Fault(Format("answers line %d: dialog %d has no control %d", a.line, w->dialogId, a.id));
            return;
        }
        if (!Usable(w, c, a))
            return;
        if (a.verb == "check") {
            Log(w, Format("  check %d %s", a.id, OnOff(a.on).c_str()));
            // The state changes before the message goes out, so the procedure reads the new value.
            // Checking a box that is already on sends nothing.
            if ((c->check != 0) != a.on) {
                c->check = a.on;
                Send(w, kDialogCommand, MakeCommand(a.id, kNotifyClicked), 0);
            }
        } else if (a.verb == "radio") {
            Log(w, Format("  radio %d", a.id));
            // Sets this button alone; others keep their state unless the procedure changes them.
            // The click is sent even when the button was already on.
            c->check = 1;
            Send(w, kDialogCommand, MakeCommand(a.id, kNotifyClicked), 0);
        } else if (a.verb == "text") {
            Log(w, Format("  text %d %s", a.id, sbhost::Quote(a.texts[0]).c_str()));
            if (c->style & kStyleReadOnly) {
                core.Fault(Format("answers line %d: control %d is read-only", a.line, a.id));
                return;
            }
            c->text = a.texts[0];
            Send(w, kDialogCommand, MakeCommand(a.id, kNotifyTextChanged), 0);
        } else if (a.verb == "select") {
            Log(w, Format("  select %d %d", a.id, a.number));
            // -1 is allowed and clears the selection. With 3 items, -1 to 2 pass and 3 is a fault.
            if (a.number < -1 || a.number >= int(c->items.size())) {
                core.Fault(Format("answers line %d: control %d has no item %d", a.line, a.id, a.number));
                return;
            }
            c->selection = a.number;
            Send(w, kDialogCommand, MakeCommand(a.id, kNotifySelectionChanged), 0);
        } else {
            Log(w, Format("  press %d", a.id));
            Send(w, kDialogCommand, MakeCommand(a.id, kNotifyClicked), 0);
        }
    }
    LogChanges(w, before);
}

// Fills the action from the rest of the line and demands that nothing follows. It checks form and
// number ranges only; whether the control or item exists is found out in Perform, when the dialog
// is open.
bool ParseAction(sbhost::LineCursor& cursor, const std::string& verb, Action& a)
{
    a.verb = verb;
    a.line = cursor.Number();
    if (verb == "escape" || verb == "close")
        return cursor.End();
    if (verb == "expect") {
        if (!cursor.Word(a.what))
            return false;
        if (a.what == "title") {
            // Perform and Expect read texts[0] unchecked for text and title, so the entry must be
            // made here.
            a.texts.emplace_back();
            return cursor.Text(a.texts[0]) && cursor.End();
        }
        if (!cursor.Integer(a.id, 0, 65535))
            return false;
        if (a.what == "text") {
            a.texts.emplace_back();
            return cursor.Text(a.texts[0]) && cursor.End();
        }
        if (a.what == "checked" || a.what == "enabled")
            return cursor.Switch(a.on) && cursor.End();
        if (a.what == "selected")
            return cursor.Integer(a.number, -1, 1 << 30) && cursor.End();
        if (a.what == "items") {
            while (!cursor.AtEnd()) {
                a.texts.emplace_back();
                if (!cursor.Text(a.texts.back()))
                    return false;
            }
            return true;
        }
        return cursor.Fail("expect text, checked, enabled, selected, items or title, not " + a.what);
    }
    if (!cursor.Integer(a.id, 0, 65535))
        return false;
    if (verb == "check")
        return cursor.Switch(a.on) && cursor.End();
    if (verb == "radio" || verb == "press")
        return cursor.End();
    if (verb == "text") {
        a.texts.emplace_back();
        return cursor.Text(a.texts[0]) && cursor.End();
    }
    if (verb == "select")
        return cursor.Integer(a.number, -1, 1 << 30) && cursor.End();
    return cursor.Fail("unknown action " + verb);
}

}  // namespace

namespace sbhost {

WindowHandle MainWindowHandle()
{
    return MainWindow();
}

// Each module has its own allocation, so the handle stays valid while later registrations grow the
// list.
ModuleHandle RegisterModule(const char* name, const ResourceTable* resources)
{
    State().modules.push_back(std::make_unique<HostModule>(HostModule{name ? name : "", resources}));
    return State().modules.back().get();
}

// Deletes the module, after which its handle must not be used. A handle that is not registered is
// ignored.
void UnregisterModule(ModuleHandle module)
{
    auto& modules = State().modules;
    for (auto it = modules.begin(); it != modules.end(); ++it) {
        if (it->get() == module) {
            modules.erase(it);
            return;
        }
    }
}

// Drops unused blocks without reporting them, so FinishAnswers has to run first where leftovers
// matter. Registered modules stay. It must not run while a dialog is open, which still works from
// its block.
void ResetDialogs()
{
    State().blocks.clear();
    State().nesting = 0;
}

// Parses the whole text into a local list first, so a text that fails leaves the blocks loaded
// before untouched. A good text adds its blocks after those.
bool LoadAnswersText(const std::string& text, const char* name, std::string* error)
{
    std::string ignored;
    std::string& err = error ? *error : ignored;
    std::vector<Line> lines;
    if (!TokenizeText(text, name, lines, err))
        return false;
    std::vector<Block> blocks;
    Block* open = nullptr;
    for (const Line& line : lines) {
        LineCursor cursor(line, name, err);
        std::string verb;
        if (!cursor.Word(verb))
            return false;
        if (!open) {
            Block b;
            b.line = line.number;
            if (verb == "dialog") {
                if (!cursor.Integer(b.dialogId, 1, 65535) || !cursor.End())
                    return false;
            } else if (verb == "open-file") {
                b.openFile = true;
                if (!cursor.End())
                    return false;
            } else {
                return cursor.Fail("dialog or open-file expected, not " + verb);
            }
            blocks.push_back(std::move(b));
            // The pointer survives because blocks grows only when no block is open, and end clears
            // the pointer before the next one is added.
            open = &blocks.back();
            continue;
        }
        if (verb == "end") {
            if (!cursor.End())
                return false;
            if (open->openFile && !open->cancel && open->picks.empty())
                return cursor.Fail("an open-file block needs pick or cancel");
            open = nullptr;
            continue;
        }
        if (open->openFile) {
            if (!open->picks.empty() || open->cancel)
                return cursor.Fail("an open-file block holds one pick or cancel");
            if (verb == "cancel") {
                open->cancel = true;
                if (!cursor.End())
                    return false;
            } else if (verb == "pick") {
                while (!cursor.AtEnd()) {
                    open->picks.emplace_back();
                    if (!cursor.Text(open->picks.back()))
                        return false;
                }
                // Two entries are the least: the folder and one file name.
                if (open->picks.size() < 2)
                    return cursor.Fail("pick needs a folder and at least one name");
                // The open-file result separates names with zero bytes and ends at an empty one,
                // so either kind of pick would cut the list short.
                for (const std::string& p : open->picks)
                    if (p.empty() || p.find('\0') != std::string::npos)
                        return cursor.Fail("picks must be texts without zero bytes");
            } else {
                return cursor.Fail("pick or cancel expected, not " + verb);
            }
            continue;
        }
        Action a;
        if (!ParseAction(cursor, verb, a))
            return false;
        open->actions.push_back(std::move(a));
    }
    if (open) {
        err = Format("%s:%d: block without end", name, open->line);
        return false;
    }
    // Reached only once every line has parsed and every block has its end.
    State().answersName = name;
    for (Block& b : blocks)
        State().blocks.push_back(std::move(b));
    return true;
}

// The path also serves as the name shown in parse errors.
bool LoadAnswers(const char* path, std::string* error)
{
    std::string ignored;
    std::string& err = error ? *error : ignored;
    std::string text;
    if (!ReadFileText(path, text, err))
        return false;
    return LoadAnswersText(text, path, &err);
}

// To be called after the last dialog: each block nobody used becomes a fault.
void FinishAnswers()
{
    for (Block& b : State().blocks) {
        if (b.consumed)
            continue;
        // Marked so that a second call does not report the same block again.
        b.consumed = true;
        if (b.openFile)
            AddFault(Format("answers line %d: open-file block not consumed", b.line));
        else
            AddFault(Format("answers line %d: block for dialog %d not consumed", b.line, b.dialogId));
    }
}

}  // namespace sbhost

// Runs the dialog to its end before returning. The answer is the value given to EndModalDialog, or
// -1 when the dialog could not open or was left open; a procedure that ends with -1 itself looks
// the same to the caller.
std::intptr_t RunModalDialog(ModuleHandle module, int dialogId, WindowHandle owner, DialogProcedure procedure,
                             std::intptr_t parameter)
{
    HostCore& core = HostCore::Get();
    if (core.SuppressingPrompts()) {
        core.Fault(Format("unexpected dialog %d", dialogId));
        return -1;
    }
    const DialogResource* resource = FindDialog(module, dialogId);
    if (!resource) {
        core.Fault(Format("dialog %d is not among the module's resources", dialogId));
        return -1;
    }
    if (State().nesting >= MaxNesting) {
        core.Fault(Format("dialog %d opened %d deep", dialogId, MaxNesting));
        return -1;
    }
    HostWindow w;
    w.dialogId = dialogId;
    w.title = resource->caption ? resource->caption : "";
    w.parent = owner;
    w.procedure = procedure;
    for (int i = 0; i < resource->controlCount; ++i) {
        const ControlResource& r = resource->controls[i];
        HostWindow::Control c;
        c.id = r.id;
        c.kind = r.kind;
        c.style = r.style;
        c.text = r.text ? r.text : "";
        c.enabled = !(r.style & kStyleDisabled);
        c.visible = !(r.style & kStyleHidden);
        w.controls.push_back(std::move(c));
    }
    // The record's place is taken before the procedure runs, so an outer dialog stands before the
    // nested ones it opens. It is kept as an index because nested dialogs append to the same list.
    std::size_t recordIndex = core.Dialogs().size();
    core.Dialogs().push_back({});
    std::string log = Format("dialog %d %s\n", dialogId, sbhost::Quote(w.title).c_str());
    w.log = &log;
    ++State().nesting;

    // Initialisation comes before the first snapshot and any answer, so the record starts from the
    // state the procedure set up.
    Send(&w, kDialogInit, 0, parameter);
    Log(&w, "  after initialisation:");
    for (const std::string& line : StateLines(w))
        Log(&w, "    " + line);
    // A dialog that ends itself during initialisation takes no block; the block stays for the next
    // opening.
    Block* block = w.ended ? nullptr : NextBlock(false, dialogId);
    if (block) {
        block->consumed = true;
        for (const Action& a : block->actions) {
            // An action can end the dialog, as pressing its OK button may. Actions still left then
            // mean the answers do not fit the dialog.
            if (w.ended) {
                core.Fault(Format("answers line %d: dialog %d ended before this action", a.line, dialogId));
                break;
            }
            Perform(&w, a);
        }
    } else if (!w.ended) {
        // Without a block the user is taken to accept the dialog as it stands, by the first
        // default button in template order.
        const HostWindow::Control* button = nullptr;
        for (const HostWindow::Control& c : w.controls)
            if (c.kind == kDefaultPushButton && !button)
                button = &c;
        if (button) {
            Log(&w, Format("  default button %d pressed", button->id));
            std::vector<std::string> before = StateLines(w);
            Send(&w, kDialogCommand, MakeCommand(button->id, kNotifyClicked), 0);
            LogChanges(&w, before);
        } else {
            core.Fault(Format("dialog %d has no answers and no default button", dialogId));
        }
    }
    // No more input can come at this point, so a dialog still open gets a fault and -1 in place of
    // waiting.
    if (!w.ended) {
        core.Fault(Format("dialog %d left open after its answers", dialogId));
        w.result = -1;
    }
    Log(&w, Format("  result %ld", long(w.result)));
    --State().nesting;
    // The text is copied into the record only now; until then nested dialogs find an empty entry
    // at this index.
    core.Dialogs()[recordIndex].text = log;
    return w.result;
}

// Only marks the dialog; RunModalDialog returns after the procedure has come back from the current
// message. A second call is a fault and leaves the first result standing.
bool EndModalDialog(WindowHandle dialog, std::intptr_t result)
{
    if (!dialog || dialog == MainWindow() || dialog->ended) {
        HostCore::Get().Fault("EndModalDialog on a window that is no open dialog");
        return false;
    }
    dialog->ended = true;
    dialog->result = result;
    return true;
}

WindowHandle GetParentWindow(WindowHandle window)
{
    return window && window != MainWindow() ? window->parent : nullptr;
}

bool SetControlText(WindowHandle dialog, int id, const char* text)
{
    HostWindow::Control* c = ControlOf(dialog, id, "SetControlText");
    if (!c)
        return false;
    c->text = text ? text : "";
    // An edit tells its dialog of every change, its program's too.
    if (c->kind == kEdit) {
        // The text is already stored here, so the answer is true even though this notification is
        // withheld.
        if (dialog->notifying >= MaxNotifyNesting) {
            HostCore::Get().Fault(Format("dialog %d: change notifications of control %d nested %d deep",
                                         dialog->dialogId, id, MaxNotifyNesting));
            return true;
        }
        // Counted up around the call because the procedure may set an edit's text again and come
        // back here before it returns.
        ++dialog->notifying;
        Send(dialog, kDialogCommand, MakeCommand(id, kNotifyTextChanged), 0);
        --dialog->notifying;
    }
    return true;
}

// Cuts the text to the buffer and always ends it with a zero: "hello" into 4 bytes gives "hel" and
// answers 3. For a missing control the buffer is left as it was.
int GetControlText(WindowHandle dialog, int id, char* buffer, int size)
{
    HostWindow::Control* c = ControlOf(dialog, id, "GetControlText");
    if (!c || !buffer || size <= 0)
        return 0;
    int n = std::min(int(c->text.size()), size - 1);
    std::memcpy(buffer, c->text.data(), std::size_t(n));
    buffer[n] = 0;
    return n;
}

// Any state but 0 counts as checked. The procedure is not told, unlike when the user's check
// action changes the box.
bool SetCheck(WindowHandle dialog, int id, int state)
{
    HostWindow::Control* c = ControlOf(dialog, id, "SetCheck");
    if (!c)
        return false;
    c->check = state ? 1 : 0;
    return true;
}

// 0 means unchecked or no such control.
int GetCheck(WindowHandle dialog, int id)
{
    HostWindow::Control* c = ControlOf(dialog, id, "GetCheck");
    return c ? c->check : 0;
}

// Answers whether the control exists, not its former state. A disabled control makes later user
// actions on it faults.
bool EnableControl(WindowHandle dialog, int id, bool enable)
{
    HostWindow::Control* c = ControlOf(dialog, id, "EnableControl");
    if (!c)
        return false;
    c->enabled = enable;
    return true;
}

bool IsControlEnabled(WindowHandle dialog, int id)
{
    HostWindow::Control* c = ControlOf(dialog, id, "IsControlEnabled");
    return c && c->enabled;
}

// Visibility is kept apart from enabling; a user action needs both.
bool ShowControl(WindowHandle dialog, int id, bool show)
{
    HostWindow::Control* c = ControlOf(dialog, id, "ShowControl");
    if (!c)
        return false;
    c->visible = show;
    return true;
}

// The title is part of the snapshot, so a change made during an action appears in the record and
// can be tested with expect title.
bool SetWindowTitle(WindowHandle window, const char* text)
{
    if (!window || window == MainWindow()) {
        HostCore::Get().Fault("SetWindowTitle on a window that is no dialog");
        return false;
    }
    window->title = text ? text : "";
    return true;
}

// The main window answers a fixed title, as SetWindowTitle refuses to change it. Longer titles are
// cut to size - 1 characters.
int GetWindowTitle(WindowHandle window, char* buffer, int size)
{
    if (!window || !buffer || size <= 0)
        return 0;
    const std::string title = window == MainWindow() ? std::string("scenebridge host") : window->title;
    int n = std::min(int(title.size()), size - 1);
    std::memcpy(buffer, title.data(), std::size_t(n));
    buffer[n] = 0;
    return n;
}

// Windows have no position here, so the call leaves only a line in the dialog's record.
void CenterWindow(WindowHandle window, WindowHandle parent)
{
    if (window && window != MainWindow())
        Log(window, parent ? "  centred on its parent" : "  centred");
}

// Handles the list messages for combo and list boxes; first carries an index and second a text or
// buffer pointer, as the message needs. Failures answer -1. No message here notifies the
// procedure.
std::intptr_t SendControlMessage(WindowHandle dialog, int id, unsigned message, std::uintptr_t first,
                                 std::intptr_t second)
{
    HostWindow::Control* c = ControlOf(dialog, id, "SendControlMessage");
    if (!c)
        return -1;
    HostCore& core = HostCore::Get();
    if (c->kind != kComboBox && c->kind != kListBox) {
        core.Fault(Format("SendControlMessage 0x%X to control %d, which is no list", message, id));
        return -1;
    }
    int count = int(c->items.size());
    int index = int(std::intptr_t(first));
    switch (message) {
    case kListAddItem: {
        const char* text = reinterpret_cast<const char*>(second);
        std::string item = text ? text : "";
        auto at = c->items.end();
        // A sorted list places a new item after those that compare equal, so equal items keep the
        // order they were added in.
        if (c->style & kStyleSorted)
            at = std::upper_bound(c->items.begin(), c->items.end(), item, sbhost::FoldedLess);
        // Computed before the insertion, which can invalidate the iterator.
        std::ptrdiff_t position = at - c->items.begin();
        c->items.insert(at, item);
        // Keeps the same item selected: with a and c listed and c selected at 1, adding b at 1
        // moves the selection to 2. No selection, -1, is below every position and stays.
        if (c->selection >= position)
            ++c->selection;
        return position;
    }
    case kListReset:
        c->items.clear();
        c->selection = -1;
        return 0;
    case kListSetSelection:
        // Index -1 clears the selection and answers -1, the same value as a refused index.
        if (index < -1 || index >= count)
            return -1;
        c->selection = index;
        return index;
    case kListGetSelection:
        return c->selection;
    case kListGetItemLength:
        return index >= 0 && index < count ? std::intptr_t(c->items[std::size_t(index)].size()) : -1;
    // Copies the ending zero too, so the buffer must hold one byte more than kListGetItemLength
    // answers.
    case kListGetItemText: {
        char* buffer = reinterpret_cast<char*>(second);
        if (index < 0 || index >= count || !buffer)
            return -1;
        const std::string& item = c->items[std::size_t(index)];
        std::memcpy(buffer, item.c_str(), item.size() + 1);
        return std::intptr_t(item.size());
    }
    case kListGetCount:
        return count;
    default:
        core.Fault(Format("SendControlMessage 0x%X not modelled", message));
        return -1;
    }
}

// Answers the number of characters copied, cut to size - 1. An unknown id answers 0 and leaves the
// buffer alone, while an empty string answers 0 and writes the ending zero.
int LoadStringResource(ModuleHandle module, int id, char* buffer, int size)
{
    if (!module || !module->resources || !buffer || size <= 0)
        return 0;
    const ResourceTable* table = module->resources;
    for (int i = 0; i < table->stringCount; ++i) {
        if (table->strings[i].id != id)
            continue;
        const char* text = table->strings[i].text ? table->strings[i].text : "";
        int n = std::min(int(std::strlen(text)), size - 1);
        std::memcpy(buffer, text, std::size_t(n));
        buffer[n] = 0;
        return n;
    }
    return 0;
}

// Answers true only when a pick was written to the caller's buffer. After false, error tells a
// buffer that was too small from a cancel, which leaves it 0.
bool ShowOpenFileDialog(OpenFileRequest* request)
{
    HostCore& core = HostCore::Get();
    if (!request || !request->file || request->fileSize == 0) {
        core.Fault("ShowOpenFileDialog without a file buffer");
        return false;
    }
    std::string log = Format("open-file %s filter %s\n", sbhost::Quote(request->title ? request->title : "").c_str(),
                             sbhost::Quote(request->filter ? request->filter : "").c_str());
    request->error = 0;
    if (core.SuppressingPrompts()) {
        core.Fault("unexpected open-file dialog");
        return false;
    }
    Block* block = NextBlock(true, 0);
    bool picked = false;
    // With no block left the request counts as cancelled, without a fault.
    if (!block) {
        log += "  no answers: cancelled\n";
    } else if (block->cancel) {
        block->consumed = true;
        log += "  cancel\n";
    } else {
        block->consumed = true;
        std::string out;
        // The first entry is the folder, so more than two entries mean at least two files.
        bool several = block->picks.size() > 2;
        if (several && !(request->flags & kOpenMultipleSelection)) {
            core.Fault(Format("answers line %d: several picks for a single-selection dialog", block->line));
            // After the fault the first name is still handed over, as a single pick.
            several = false;
        }
        // Several picks become folder, names and a closing empty entry, each ended by a zero:
        // folder d with a and b gives d, a, b and one more zero, 7 bytes. A single pick is joined
        // as d/a and ended by two zeros, 5 bytes.
        if (several) {
            for (const std::string& p : block->picks) {
                out += p;
                out += '\0';
            }
        } else {
            out = block->picks[0] + "/" + block->picks[1];
            out += '\0';
        }
        out += '\0';
        for (std::size_t i = 1; i < block->picks.size(); ++i)
            log += "  pick " + sbhost::Quote(block->picks[0]) + " " + sbhost::Quote(block->picks[i]) + "\n";
        // Nothing is copied unless the whole result fits. The block is used up all the same, so a
        // retry with a larger buffer needs a block of its own.
        if (out.size() > request->fileSize) {
            request->error = kOpenBufferTooSmall;
            request->neededSize = (unsigned long)(out.size());
            log += Format("  buffer of %lu bytes too small for %lu\n", request->fileSize, request->neededSize);
        } else {
            std::memcpy(request->file, out.data(), out.size());
            picked = true;
        }
    }
    log += picked ? "  result picked\n" : "  result cancelled\n";
    core.Dialogs().push_back({log});
    return picked;
}

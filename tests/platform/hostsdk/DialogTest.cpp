/*
 * Runs modal dialogs without a user, driven by answers given as text. Answers loads the blocks,
 * Run opens a dialog of the registered test module, and the next block's actions reach Procedure
 * as messages. Results are read from the dialog's return value, from its log record and from the
 * list of faults. Other tests cover the parser's errors, the open-file dialog, string resources
 * and the temporary folder.
 */
#include "HostFixture.h"

#include "ScratchDir.h"
#include "platform/hostsdk/Dialogs.h"
#include "platform/hostsdk/HostCore.h"

#include <cstring>

namespace {

// Rows give id, kind, style and first text. Procedure and the answers address controls by these
// ids, so a changed id has to be followed there.
const ControlResource Controls[] = {
    {1, kDefaultPushButton, 0, "Ok"},
    {2, kPushButton, 0, "Cancel"},
    {10, kCheckBox, 0, "Enable"},
    {11, kRadioButton, 0, "A"},
    {12, kRadioButton, 0, "B"},
    {13, kEdit, kStyleDisabled, "text"},
    {14, kComboBox, 0, ""},
    {15, kListBox, kStyleSorted, ""},
    {16, kStaticText, 0, "label"},
    {17, kEdit, kStyleReadOnly, "fixed"},
};
// The second dialog borrows one row of Controls, the check box, so it has no button that could end
// it.
const DialogResource Dialogs[] = {
    {200, "Test dialog", Controls, int(sizeof Controls / sizeof Controls[0])},
    {201, "No button", Controls + 2, 1},
};
const StringResource Strings[] = {{300, "Test string"}};
// The counts are written by hand and must match the two arrays.
const ResourceTable Resources = {Dialogs, 2, Strings, 1};

// Ok ends with 1, Cancel and the close box with 0; the check box enables
// the edit, the radios exclude each other, typing marks the label.
std::intptr_t Procedure(WindowHandle dialog, unsigned message, std::uintptr_t first, std::intptr_t)
{
    // Runs before the first action, so the answers can rely on filled lists and on radio 11 being
    // set.
    if (message == kDialogInit) {
        for (const char* item : {"zero", "one", "two"})
            SendControlMessage(dialog, 14, kListAddItem, 0, reinterpret_cast<std::intptr_t>(item));
        // Added out of order on purpose: the sorted list must show Alpha, alpha, beta, gamma,
        // without regard to case.
        for (const char* item : {"beta", "Alpha", "gamma", "alpha"})
            SendControlMessage(dialog, 15, kListAddItem, 0, reinterpret_cast<std::intptr_t>(item));
        SetCheck(dialog, 11, 1);
        return 1;
    }
    if (message == kDialogClose) {
        EndModalDialog(dialog, 0);
        return 1;
    }
    // Whatever is not the start or the close box is read as a command, whose first parameter packs
    // a control's id and a notification code.
    int id = CommandId(first);
    if (id == 1)
        EndModalDialog(dialog, 1);
    else if (id == kCancelCommand)
        EndModalDialog(dialog, 0);
    else if (id == 10)
        EnableControl(dialog, 13, GetCheck(dialog, 10) != 0);
    else if (id == 11 || id == 12)
        SetCheck(dialog, id == 11 ? 12 : 11, 0);
    else if (id == 13 && CommandNotification(first) == kNotifyTextChanged)
        SetControlText(dialog, 16, "edited");
    return 1;
}

class DialogTest : public HostTest
{
protected:
    void SetUp() override
    {
        // The base sets up the host before the module is registered with it; TearDown undoes the
        // two in reverse order.
        HostTest::SetUp();
        mModule = sbhost::RegisterModule("test", &Resources);
    }
    void TearDown() override
    {
        sbhost::UnregisterModule(mModule);
        HostTest::TearDown();
    }

    std::intptr_t Run(int id = 200) { return RunModalDialog(mModule, id, sbhost::MainWindowHandle(), Procedure, 0); }

    // A failed ASSERT leaves just this helper, not the test that called it, so the test goes on
    // without answers.
    void Answers(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(sbhost::LoadAnswersText(text, "answers", &error)) << error;
    }

    // at() throws for a dialog that left no record, so the test fails instead of reading past the
    // end.
    static std::string Record(std::size_t i) { return HostCore::Get().Dialogs().at(i).text; }

    ModuleHandle mModule = nullptr;
};

}  // namespace

TEST_F(DialogTest, ActionsSendWhatTheUsersActionsSend)
{
    // Lines are carried out in order, so each expect sees the state left by the actions above it:
    // control 13 is off until 10 is checked, and 11 goes off once 12 is chosen.
    Answers("dialog 200\n"
            "  expect title \"Test dialog\"\n"
            "  expect enabled 13 off\n"
            "  expect items 15 \"Alpha\" \"alpha\" \"beta\" \"gamma\"\n"
            "  check 10 on\n"
            "  expect enabled 13 on\n"
            "  text 13 \"typed \\\"here\\\"\"\n"
            "  expect text 16 \"edited\"\n"
            "  radio 12\n"
            "  expect checked 11 off\n"
            "  select 14 2\n"
            "  expect selected 14 2\n"
            "  press 1\n"
            "end\n");
    EXPECT_EQ(Run(), 1);
    // The streamed text is evaluated only when the check fails, and then front() has an element.
    EXPECT_TRUE(sbhost::Faults().empty()) << sbhost::Faults().front();
    std::string log = Record(0);
    EXPECT_NE(log.find("  after initialisation:\n    title \"Test dialog\"\n"), std::string::npos) << log;
    // The log lists what an action changed: typing alters 13, and Procedure's reaction to it
    // alters 16.
    EXPECT_NE(log.find("  text 13 \"typed \\\"here\\\"\"\n    13 edit \"typed \\\"here\\\"\"\n    16 static \"edited\"\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("  result 1\n"), std::string::npos);
}

TEST_F(DialogTest, EscapeAndTheCloseBoxEndAsTheProcedureSays)
{
    // Two blocks for the same dialog are used up one per run, in order. Escape arrives as the
    // cancel command and close as the close message; both end with 0.
    Answers("dialog 200\n escape\nend\ndialog 200\n close\nend\n");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(sbhost::Faults().empty());
}

TEST_F(DialogTest, WithoutAnswersTheDefaultButtonIsPressed)
{
    EXPECT_EQ(Run(), 1);
    EXPECT_NE(Record(0).find("  default button 1 pressed\n"), std::string::npos);
    // A dialog without a default button stays open: a fault, and -1.
    EXPECT_EQ(Run(201), -1);
    EXPECT_TRUE(HasFault("dialog 201 has no answers and no default button"));
    EXPECT_TRUE(HasFault("dialog 201 left open after its answers"));
}

TEST_F(DialogTest, FaultsOfTheAnswers)
{
    // A faulty action is reported and skipped, and the block goes on, so a later press 1 still
    // gives result 1. The first case never presses a button, hence -1. Line numbers count from the
    // dialog line as 1; item 3 is missing because the three items are 0 to 2.
    struct Case
    {
        const char* answers;
        std::intptr_t result;
        const char* fault;
    } cases[] = {
        {"dialog 200\n check 10 on\nend\n", -1, "dialog 200 left open after its answers"},
        {"dialog 200\n expect text 16 \"other\"\n press 1\nend\n", 1,
         "answers line 2: dialog 200 expected text 16 \"other\", found \"label\""},
        {"dialog 200\n press 13\n press 1\nend\n", 1, "answers line 2: dialog 200 control 13 is disabled"},
        {"dialog 200\n text 17 \"x\"\n press 1\nend\n", 1, "answers line 2: control 17 is read-only"},
        {"dialog 200\n select 14 3\n press 1\nend\n", 1, "answers line 2: control 14 has no item 3"},
        {"dialog 200\n press 99\n press 1\nend\n", 1, "answers line 2: dialog 200 has no control 99"},
        {"dialog 200\n press 1\n press 2\nend\n", 1, "answers line 3: dialog 200 ended before this action"},
    };
    for (const Case& c : cases) {
        // Starting afresh keeps a fault from the case before from satisfying HasFault.
        Fresh(sbhost::HostOptions());
        Answers(c.answers);
        EXPECT_EQ(Run(), c.result) << c.answers;
        EXPECT_TRUE(HasFault(c.fault)) << c.answers << (sbhost::Faults().empty() ? "" : sbhost::Faults()[0]);
    }
}

TEST_F(DialogTest, UnexpectedAndUnconsumedDialogs)
{
    Answers("dialog 200\n press 1\nend\ndialog 777\n press 1\nend\n");
    HostCore::Get().BeginImport("file", true);
    // During this import the dialog is refused although the next block is meant for it; the block
    // stays unused and is reported at the end.
    EXPECT_EQ(Run(), -1);
    EXPECT_TRUE(HasFault("unexpected dialog 200"));
    HostCore::Get().EndImport(1);
    EXPECT_EQ(RunModalDialog(mModule, 999, nullptr, Procedure, 0), -1);
    EXPECT_TRUE(HasFault("dialog 999 is not among the module's resources"));
    // Each block left over is named by the line it starts on, here 1 and 4.
    sbhost::FinishAnswers();
    EXPECT_TRUE(HasFault("answers line 1: block for dialog 200 not consumed"));
    EXPECT_TRUE(HasFault("answers line 4: block for dialog 777 not consumed"));
}

TEST_F(DialogTest, BadAnswersFilesNameTheirLine)
{
    // The error names the line where reading failed, except that a block without end is reported
    // at its opening line.
    struct Case
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"dialog 200\n press 1\n", "answers:1: block without end"},
        {"dialog 0\nend\n", "answers:1: 0 outside 1 to 65535"},
        {"press 1\n", "answers:1: dialog or open-file expected, not press"},
        {"dialog 200\n check 10 maybe\nend\n", "answers:2: on or off expected, not maybe"},
        {"dialog 200\n text 13 \"open\nend\n", "answers:2: bad escape or missing closing quote"},
        {"dialog 200\n text 13 \"\\q\"\nend\n", "answers:2: bad escape or missing closing quote"},
        {"dialog 200\n select 14 1.5\nend\n", "answers:2: an integer expected, not 1.5"},
        {"dialog 200\n wave 1\nend\n", "answers:2: unknown action wave"},
        {"open-file\nend\n", "answers:2: an open-file block needs pick or cancel"},
        {"open-file\n pick \"only\"\nend\n", "answers:2: pick needs a folder and at least one name"},
        {"dialog 200\n press 1 2\nend\n", "answers:2: unexpected 2"},
        {"dialog 200 \x01\n", "answers:1: unexpected byte 0x01"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(sbhost::LoadAnswersText(c.text, "answers", &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::string error;
    // The limit counts the whole line: 70000 characters behind a # already exceed 65536.
    std::string longLine = "dialog 200\n press 1 #" + std::string(70000, 'x') + "\nend\n";
    EXPECT_FALSE(sbhost::LoadAnswersText(longLine, "answers", &error));
    EXPECT_EQ(error, "answers:2: line longer than 64 KiB");
    // Nothing of a refused file stays.
    sbhost::FinishAnswers();
    EXPECT_TRUE(sbhost::Faults().empty());
}

TEST_F(DialogTest, OpenFilePicksCancelAndATooSmallBuffer)
{
    // Each call of ShowOpenFileDialog uses up one block, in this order.
    Answers("open-file\n pick \"/data\" \"a.amc\" \"b.amc\" \"c.amc\"\nend\n"
            "open-file\n cancel\nend\n"
            "open-file\n pick \"/data\" \"one.amc\"\nend\n"
            "open-file\n pick \"/data\" \"a-long-name.amc\" \"b.amc\"\nend\n");
    char buffer[256];
    OpenFileRequest request;
    request.file = buffer;
    request.fileSize = sizeof buffer;
    request.flags = kOpenExplorer | kOpenMultipleSelection;
    std::strcpy(buffer, "*.amc");
    ASSERT_TRUE(ShowOpenFileDialog(&request));
    // With several names the buffer holds the folder and then each name, all zero-terminated, and
    // one more zero at the end: 6 + 3 x 6 + 1 = 25 bytes.
    EXPECT_EQ(std::string(buffer, 25), std::string("/data\0a.amc\0b.amc\0c.amc\0\0", 25));
    EXPECT_FALSE(ShowOpenFileDialog(&request));
    // Cancelling also returns false; error 0 tells it from a failure.
    EXPECT_EQ(request.error, 0);
    ASSERT_TRUE(ShowOpenFileDialog(&request));
    // A single name comes back as one joined path, even with multiple selection allowed.
    EXPECT_STREQ(buffer, "/data/one.amc");
    request.fileSize = 16;
    EXPECT_FALSE(ShowOpenFileDialog(&request));
    EXPECT_EQ(request.error, kOpenBufferTooSmall);
    // The size needed includes all the zeros: 6 for the folder, 16 and 6 for the names and 1 for
    // the end.
    EXPECT_EQ(request.neededSize, 29u);
    EXPECT_TRUE(sbhost::Faults().empty());
}

TEST_F(DialogTest, StringResourcesAndListMessages)
{
    char text[8];
    // Eight bytes hold seven characters and the ending zero; the result counts the characters
    // without it.
    EXPECT_EQ(LoadStringResource(mModule, 300, text, sizeof text), 7);
    EXPECT_STREQ(text, "Test st");
    EXPECT_EQ(LoadStringResource(mModule, 301, text, sizeof text), 0);
    Answers("dialog 200\n press 1\nend\n");
    EXPECT_EQ(Run(), 1);
}

TEST_F(DialogTest, TheTemporaryFolderAnswersWithItsBufferRule)
{
    ScratchDir scratch;
    std::string error;
    ASSERT_TRUE(sbhost::ChooseTempFolder(scratch.Root().c_str(), &error)) << error;
    std::string folder = scratch.Root() + "/";
    // Too small on purpose. The call then answers the size needed with the ending zero and leaves
    // the buffer alone; when the path fits, it answers the length without the zero.
    char small[4] = "abc";
    EXPECT_EQ(GetTempPathA(sizeof small, small), folder.size() + 1);
    EXPECT_STREQ(small, "abc");
    char big[1024];
    EXPECT_EQ(GetTempPathA(sizeof big, big), folder.size());
    EXPECT_EQ(std::string(big), folder);
    EXPECT_FALSE(sbhost::ChooseTempFolder(scratch.Path("missing").c_str(), &error));
    EXPECT_EQ(error, scratch.Path("missing") + ": not a folder of this user (or a link)");
}

// A program's own writes: a control the template lacks answers failure and
// is recorded, no fault; an edit tells its dialog of every change, and two
// edits that keep answering each other are stopped.
TEST_F(DialogTest, TheProgramsWritesToMissingControlsAndEdits)
{
    // Static, because the lambda must convert to a plain function pointer and so can't capture a
    // local.
    static int changes = 0;
    // The initialiser above runs once per process, so a repeated test needs this reset.
    changes = 0;
    auto procedure = [](WindowHandle dialog, unsigned message, std::uintptr_t first, std::intptr_t) -> std::intptr_t {
        if (message == kDialogInit) {
            EXPECT_FALSE(SetCheck(dialog, 99, 1));
            EXPECT_EQ(GetCheck(dialog, 99), 0);
            EXPECT_FALSE(SetControlText(dialog, 98, "x"));
            // Read-only stops the answers, as an earlier test shows, but not the program. The
            // notification arrives inside this call, so changes is 1 when it returns.
            EXPECT_TRUE(SetControlText(dialog, 17, "program"));
            EXPECT_EQ(changes, 1) << "the change notification came at once";
            EXPECT_TRUE(SetControlText(dialog, 16, "a static"));
            EXPECT_EQ(changes, 1) << "a static text tells nothing";
            // Control 13 starts disabled, and the answers type into it.
            EnableControl(dialog, 13, true);
            return 1;
        }
        int id = CommandId(first);
        if (message == kDialogCommand && CommandNotification(first) == kNotifyTextChanged) {
            // The first change, made during initialisation, is just counted; from the second on,
            // each is answered by a write to the other edit.
            ++changes;
            // Each edit copies itself into the other: without a guard of
            // the program's own this never ends.
            if (changes > 1)
                SetControlText(dialog, id == 13 ? 17 : 13, "ping");
        }
        if (id == 1)
            EndModalDialog(dialog, 1);
        return 1;
    };
    Answers("dialog 200\n  text 13 \"typed\"\n  press 1\nend\n");
    EXPECT_EQ(RunModalDialog(mModule, 200, sbhost::MainWindowHandle(), procedure, 0), 1);
    std::string log = Record(0);
    EXPECT_NE(log.find("  SetCheck: no control 99\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  SetControlText: no control 98\n"), std::string::npos) << log;
    // One change from initialisation, one from the typed text, then 64 nested ones before the host
    // stops.
    EXPECT_EQ(changes, 2 + 64);
    ASSERT_EQ(sbhost::Faults().size(), 1u);
    // The nested writes alternate, beginning with 17, so the 64th goes to 13 and the one that is
    // stopped is for 17.
    EXPECT_EQ(sbhost::Faults()[0], "dialog 200: change notifications of control 17 nested 64 deep");
}

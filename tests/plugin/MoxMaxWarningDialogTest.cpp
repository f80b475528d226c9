/*
 * Drives the warning dialog through prepared scripts and checks what it shows and what it returns.
 * A test passes a script to Answers before the dialog opens, fills a ZuMoxWarning with AddDetail
 * and calls OutputAll, whose result tells whether the import goes on. Faults must then be empty,
 * and DialogCount tells how many dialogs opened. The first test compares the dialog resource
 * itself, whose control ids the scripts use.
 */
#include "WarningFixture.h"

#include "plugin/MoxMaxWarningDialog.h"

using namespace warningtest;

namespace {

// Three warnings with details, in code order.
void AddThree(ZuMoxWarning& warning)
{
    // Four calls give three warnings, because both details of code 2 belong to one. "b" goes in
    // before "a", so the order "a" "b" expected by the paging test shows that the list box sorts.
    warning.AddDetail(2, "b", false);
    warning.AddDetail(2, "a", false);
    warning.AddDetail(3, "surface", false);
    warning.AddDetail(4, "elbow", false);
}

}  // namespace

TEST_F(WarningTest, TheDialogResource)
{
    const ResourceTable* table = GetMoxMaxResources();
    ASSERT_NE(table, nullptr);
    const DialogResource* dialog = nullptr;
    // Without a match the pointer stays null, and the assertion below stops the test before a
    // field is read.
    for (int i = 0; i < table->dialogCount; ++i)
        if (table->dialogs[i].id == 105)
            dialog = &table->dialogs[i];
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->caption, "MOX Import/Export Warning!");
    EXPECT_EQ(dialog->width, 186);
    EXPECT_EQ(dialog->height, 193);
    EXPECT_STREQ(dialog->fontName, "MS Sans Serif");
    EXPECT_EQ(dialog->fontSize, 8);
    EXPECT_EQ(dialog->style, kDialogModalFrame | kDialogPopup | kDialogCaption);
    // Compared by position, because the two static texts share the id -1 and could not be told
    // apart by it.
    const ControlResource expected[] = {
        {1, kDefaultPushButton, 0, "Continue", 97, 172, 50, 14},
        {2, kPushButton, 0, "Abort", 38, 172, 50, 14},
        {1198, kPushButton, 0, "<", 159, 146, 10, 11},
        {1199, kPushButton, 0, ">", 169, 146, 10, 11},
        {1197, kGroupBox, 0, "Static", 7, 7, 171, 138},
        {1196, kEdit, kStyleMultiLine | kStyleReadOnly | kStyleBorder | kStyleVerticalScroll, "", 13, 30, 159, 49},
        {-1, kStaticText, 0, "Description", 13, 20, 36, 8},
        {1195, kListBox,
         kStyleSorted | kStyleNoSelection | kStyleNoIntegralHeight | kStyleBorder | kStyleVerticalScroll, "", 13, 98,
         159, 42},
        {-1, kStaticText, 0, "Affected elements", 14, 88, 58, 8},
        {1194, kEdit, kStyleReadOnly | kStyleRightAligned | kStyleAutoHorizontalScroll, "", 13, 147, 137, 13},
    };
    // This has to be an ASSERT: the loop runs to the dialog's own count and would read past the
    // end of expected if the dialog had more controls.
    ASSERT_EQ(dialog->controlCount, int(sizeof expected / sizeof expected[0]));
    for (int i = 0; i < dialog->controlCount; ++i) {
        const ControlResource& c = dialog->controls[i];
        const ControlResource& e = expected[i];
        SCOPED_TRACE(e.text);
        EXPECT_EQ(c.id, e.id);
        EXPECT_EQ(c.kind, e.kind);
        EXPECT_EQ(c.style, e.style);
        EXPECT_STREQ(c.text, e.text);
        EXPECT_EQ(std::vector<int>({c.x, c.y, c.width, c.height}), std::vector<int>({e.x, e.y, e.width, e.height}));
    }
}

TEST_F(WarningTest, OneWarningHasNoPaging)
{
    // The doubled backslash hands \x0A to the script as four characters, so the quoted text stays
    // on one script line. With a single warning both paging buttons, 1198 and 1199, must be off.
    Answers("dialog 105\n"
            "  expect title \"MOX Import/Export Warning!\"\n"
            "  expect text 1197 \"Import of BindPose\"\n"
            "  expect text 1196 \"This .mox file does not contain a BindPose section.\\x0AExecuting the command "
            "'Assume Skin Pose' may not give the expected results.\"\n"
            "  expect items 1195 \" \"\n"
            "  expect text 1194 \"Warning 1 out of 1.\"\n"
            "  expect enabled 1198 off\n"
            "  expect enabled 1199 off\n"
            "  press 1\n"
            "end\n");
    auto warning = Open();
    // A single space counts as a detail and is listed as an item, unlike the empty string in the
    // next test.
    warning->AddDetail(17, " ", false);
    EXPECT_TRUE(warning->OutputAll(-1, false));
    EXPECT_EQ(DialogCount(), 1u);
    EXPECT_EQ(Faults(), "");
}

TEST_F(WarningTest, PagingStaysWithinTheList)
{
    // The position goes 1, 1, 2, 3, 3, 2: "<" on the first page and ">" on the last change
    // nothing, and the texts must still be right after such a press.
    Answers("dialog 105\n"
            "  expect text 1194 \"Warning 1 out of 3.\"\n"
            "  expect items 1195 \"a\" \"b\"\n"
            "  press 1198\n"
            "  expect text 1194 \"Warning 1 out of 3.\"\n"
            "  expect text 1197 \"Object names duplicated.\"\n"
            "  press 1199\n"
            "  expect text 1197 \"Import of nurbs.\"\n"
            "  expect items 1195 \"surface\"\n"
            "  press 1199\n"
            "  expect text 1194 \"Warning 3 out of 3.\"\n"
            "  expect items 1195 \"elbow\"\n"
            "  press 1199\n"
            "  expect text 1194 \"Warning 3 out of 3.\"\n"
            "  expect text 1197 \"Modified rotation space.\"\n"
            "  expect items 1195 \"elbow\"\n"
            "  press 1198\n"
            "  expect text 1194 \"Warning 2 out of 3.\"\n"
            "  expect items 1195 \"surface\"\n"
            "  expect enabled 1198 on\n"
            "  press 1\n"
            "end\n");
    auto warning = Open();
    AddThree(*warning);
    // An empty detail adds no item: the first page still lists just "a" and "b", and the total
    // stays 3.
    warning->AddDetail(2, "", false);
    EXPECT_TRUE(warning->OutputAll(-1, false));
    EXPECT_EQ(Faults(), "");
}

// Abort is the one answer that stops the import; Escape and the close box
// are the cancel command.
TEST_F(WarningTest, HowTheDialogEnds)
{
    struct Case
    {
        const char* action;
        bool result;
    } cases[] = {{"press 1", true}, {"press 2", false}, {"escape", false}, {"close", false}};
    for (const Case& c : cases) {
        sbhost::Reset();
        Answers(std::string("dialog 105\n  ") + c.action + "\nend\n");
        auto warning = Open();
        AddThree(*warning);
        EXPECT_EQ(warning->OutputAll(-1, true), c.result) << c.action;
        // With true as the second argument of OutputAll the log stays empty, whichever way the
        // dialog ends.
        EXPECT_EQ(warning->GetLog()->GetLineCount(), 0) << "skipped";
        EXPECT_EQ(Faults(), "") << c.action;
    }
    // Without answers the default button continues.
    sbhost::Reset();
    // The default button is control 1 in the resource, so the result is the same as for "press 1".
    auto warning = Open();
    AddThree(*warning);
    EXPECT_TRUE(warning->OutputAll(2, false));
    EXPECT_EQ(DialogCount(), 1u);
}

TEST_F(WarningTest, ShowOpensTheDialogForOneWarning)
{
    Answers("dialog 105\n"
            "  expect text 1197 \"Import of nurbs.\"\n"
            "  expect text 1194 \"Warning 1 out of 1.\"\n"
            "  press 2\n"
            "end\n");
    auto warning = Open();
    warning->AddDetail(2, "b", false);
    // The true opens the dialog during AddDetail and for this warning alone: the detail of code 2
    // is already stored, yet the text says 1 out of 1.
    warning->AddDetail(3, "surface", true);
    warning->AddDetail(5, "", true);
    EXPECT_EQ(DialogCount(), 1u) << "a warning without details shows nothing";
    EXPECT_EQ(Faults(), "");
}

TEST_F(WarningTest, AListThatCannotBeShownCountsAsContinue)
{
    ZuMoxUserNotificationEntryList empty;
    EXPECT_EQ(ShowWarningDialog(empty, mModule, nullptr), 0);
    EXPECT_EQ(DialogCount(), 0u);

    // A module without the resource, and a host that suppresses prompts.
    auto warning = Open();
    AddThree(*warning);
    // Neither a module nor an interface is given here, and OutputAll must still return true.
    ZuMoxWarning elsewhere(ZuMoxImportLogName(), ZuMoxImportLogHeader, nullptr, nullptr);
    elsewhere.InitAccumulator();
    elsewhere.AddDetail(2, "x", false);
    EXPECT_TRUE(elsewhere.OutputAll(-1, false));
    // Suppression is tied to the running import, so EndImport has to follow the check. The dialog
    // count is read once afterwards and covers both cases.
    HostCore::Get().BeginImport("file", true);
    EXPECT_TRUE(warning->OutputAll(-1, false));
    HostCore::Get().EndImport(1);
    EXPECT_EQ(DialogCount(), 0u);
    ZuMoxWarning closed(ZuMoxImportLogName(), ZuMoxImportLogHeader, mModule, GetCOREInterface());
    EXPECT_TRUE(closed.OutputAll(-1, false)) << "before InitAccumulator there is nothing to show";
}

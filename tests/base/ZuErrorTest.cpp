/*
 * Checks an error object that pairs a code with a text, taken either from a caller's table or set
 * by hand. The tests share the table kTexts, whose last slot is null, so they can try a null entry
 * as well as codes past the end. After each change they read back code and text, and a text that
 * cannot be found must read as empty, not null.
 */
#include "base/ZuError.h"

#include <gtest/gtest.h>

namespace {
const char* const kTexts[] = {"first", "second", "third", nullptr};
}

TEST(ZuErrorTest, NewErrorHasNoCodeAndEmptyText)
{
    ZuError e(kTexts, 4);
    EXPECT_EQ(e.GetCode(), -1);
    EXPECT_STREQ(e.GetText(), "");
    EXPECT_EQ(e.GetTextCount(), 4);
}

TEST(ZuErrorTest, CodesTextsAndClear)
{
    ZuError e(kTexts, 4);
    e.SetCode(2);
    EXPECT_EQ(e.GetCode(), 2);
    EXPECT_STREQ(e.GetText(), "third");
    // This compares addresses: GetText returns a buffer other than the table's string, while
    // GetTableText hands out the table's own pointer.
    EXPECT_NE(e.GetText(), kTexts[2]);

    e.SetCodeAndText(0, "custom detail");
    EXPECT_EQ(e.GetCode(), 0);
    EXPECT_STREQ(e.GetText(), "custom detail");

    e.SetText("other");
    EXPECT_EQ(e.GetCode(), 0);
    EXPECT_STREQ(e.GetText(), "other");

    e.SetCodeAndText(1, nullptr);
    EXPECT_EQ(e.GetCode(), 1);
    EXPECT_STREQ(e.GetText(), "");

    e.Clear();
    EXPECT_EQ(e.GetCode(), -1);
    EXPECT_STREQ(e.GetText(), "");
}

TEST(ZuErrorTest, TableEntriesAndCodesOutsideTheTable)
{
    ZuError e(kTexts, 4);
    EXPECT_EQ(e.GetTableText(1), kTexts[1]);
    EXPECT_EQ(e.GetTableText(3), nullptr);
    EXPECT_EQ(e.GetTableText(4), nullptr);
    EXPECT_EQ(e.GetTableText(-1), nullptr);

    // The code is kept as given; the text reads empty instead of past the table.
    e.SetCode(7);
    EXPECT_EQ(e.GetCode(), 7);
    EXPECT_STREQ(e.GetText(), "");
    e.SetCode(3);
    EXPECT_STREQ(e.GetText(), "");

    ZuError none;
    none.SetCode(0);
    EXPECT_EQ(none.GetCode(), 0);
    EXPECT_STREQ(none.GetText(), "");
}

TEST(ZuErrorTest, CopyKeepsCodeTextAndTable)
{
    ZuError e(kTexts, 4);
    e.SetCode(1);
    ZuError copy(e);
    e.SetCode(0);
    EXPECT_EQ(copy.GetCode(), 1);
    EXPECT_STREQ(copy.GetText(), "second");
    EXPECT_EQ(copy.GetTableText(2), kTexts[2]);
}

/*
 * Checks a list of texts that each carry an integer reference, and its one-string form with "~" as
 * separator. ListOf builds a list from that form and Texts copies the list out for comparison. The
 * tests cover reading and writing the form, editing by position, ownership of item objects,
 * searching, sorting with bisection, copying and refused growth. The list owns its items, so
 * several tests depend on the leak sanitizer to notice an item that is not deleted.
 */
#include "base/ZuStringList.h"

#include "base/ZuHeapFailure.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An invalid text reads as "" here, just like an empty one; a test that has to tell them apart
// must ask the item's text for IsValid.
std::vector<std::string> Texts(const ZuStringList& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetCount(); ++i)
        texts.emplace_back(list.GetStringAt(i));
    return texts;
}

ZuStringList ListOf(const char* textForm)
{
    ZuStringList list;
    list.SetText(textForm);
    return list;
}

using Strings = std::vector<std::string>;

} // namespace

TEST(ZuStringListTest, TextFormReading)
{
    // The result is the index of the last item, so "a~b~c" gives 2. It is 0 for one item and also
    // for none.
    struct Case { const char* text; Strings items; int result; };
    // A "~" ends an item and does not start another: "a~" is one item and "~~" is two empty ones,
    // not three.
    const Case cases[] = {
        {"a~b~c", {"a", "b", "c"}, 2},
        {"a~~b", {"a", "", "b"}, 2},
        {"~a", {"", "a"}, 1},
        {"a~", {"a"}, 0},
        {"~", {""}, 0},
        {"~~", {"", ""}, 1},
        {"single", {"single"}, 0},
        {"", {}, 0},
        {nullptr, {}, 0},
    };
    for (const Case& c : cases) {
        ZuStringList list;
        // This item must be gone after SetText, even when the text is empty or null.
        list.Add("stale");
        EXPECT_EQ(list.SetText(c.text), c.result) << (c.text ? c.text : "null");
        EXPECT_EQ(Texts(list), c.items) << (c.text ? c.text : "null");
        for (int i = 0; i < list.GetCount(); ++i)
            EXPECT_EQ(list.GetReferenceAt(i), 0);
    }
}

TEST(ZuStringListTest, TextFormWriting)
{
    ZuString out;
    // GetText returns the number of items, 3 here, where SetText returns 2 for the same text.
    EXPECT_EQ(ListOf("a~b~c").GetText(out), 3);
    EXPECT_EQ(out, "a~b~c");

    // The form is appended to what the string already holds; an empty list appends nothing.
    ZuString prefixed("x");
    EXPECT_EQ(ListOf("a~b").GetText(prefixed), 2);
    EXPECT_EQ(prefixed, "xa~b");

    ZuString untouched("x");
    EXPECT_EQ(ZuStringList().GetText(untouched), 0);
    EXPECT_EQ(untouched, "x");

    ZuString withEmpty;
    ListOf("~a~~b").GetText(withEmpty);
    EXPECT_EQ(withEmpty, "~a~~b");

    // A "~" inside a text splits it on the way back.
    ZuStringList tilde;
    tilde.Add("p~q");
    ZuString form;
    tilde.GetText(form);
    EXPECT_EQ(Texts(ListOf(form)), (Strings{"p", "q"}));

    // An invalid text propagates as string concatenation does.
    ZuStringList withInvalid;
    withInvalid.Add("a");
    // A null text is stored as an item with an invalid text, which then makes the whole output
    // invalid, including the "x" it began with.
    withInvalid.Add(nullptr);
    ZuString bad("x");
    withInvalid.GetText(bad);
    EXPECT_FALSE(bad.IsValid());
}

TEST(ZuStringListTest, InsertSetAndRemove)
{
    ZuStringList list;
    EXPECT_EQ(list.InsertAt(0, "b", 2), 0);
    EXPECT_EQ(list.InsertAt(0, "a", 1), 0);
    // A position past the end is cut to the end: with two items 99 becomes 2, which is the value
    // returned.
    EXPECT_EQ(list.InsertAt(99, "d", 4), 2);
    EXPECT_EQ(list.InsertAt(2, "c", 3), 2);
    EXPECT_EQ(Texts(list), (Strings{"a", "b", "c", "d"}));
    // The reference travels with its text: "d" went in at 2 and was pushed to 3 by "c".
    EXPECT_EQ(list.GetReferenceAt(3), 4);

    // Unlike InsertAt, SetStringAt refuses a position outside the list, here the one just past the
    // end.
    EXPECT_FALSE(list.SetStringAt(4, "e"));
    EXPECT_FALSE(list.SetStringAt(-1, "e"));
    EXPECT_EQ(Texts(list), (Strings{"a", "b", "c", "d"}));
    EXPECT_TRUE(list.SetStringAt(1, "B"));
    // Setting null succeeds: the item stays in place, its text is invalid, and GetStringAt reads
    // it as "".
    EXPECT_TRUE(list.SetStringAt(2, nullptr));
    EXPECT_FALSE(list.GetItemAt(2)->text.IsValid());
    EXPECT_STREQ(list.GetStringAt(2), "");

    list.SetReferenceAt(0, 10);
    EXPECT_EQ(list.GetReferenceAt(0), 10);

    // Both removals return the number of items left, from four to 3 and then 2.
    EXPECT_EQ(list.RemoveAt(2), 3);
    EXPECT_EQ(list.RemoveLast(), 2);
    EXPECT_EQ(Texts(list), (Strings{"a", "B"}));
    EXPECT_TRUE(list.Remove("a"));
    EXPECT_FALSE(list.Remove("a"));
    EXPECT_EQ(Texts(list), (Strings{"B"}));

    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    // Clearing also gives up the array of item slots, and the list can be filled again afterwards.
    EXPECT_EQ(list.GetItemArray().GetData(), nullptr);
    EXPECT_EQ(list.Add("again"), 0);
}

TEST(ZuStringListTest, OwnedItemObjects)
{
    ZuStringList list;
    // The list takes over both objects, so the test deletes neither and does not touch first again
    // after RemoveItem.
    auto* first = new ZuStringListItem("first", 1);
    auto* second = new ZuStringListItem("second", 2);
    EXPECT_EQ(list.AddItem(second), 0);
    EXPECT_EQ(list.InsertItemAt(0, first), 0);
    EXPECT_EQ(list.GetItemAt(1), second);
    EXPECT_EQ(list.FindItem(second), 1);

    // Same text and reference but another address: FindItem and RemoveItem go by the object
    // itself, not by its contents.
    ZuStringListItem stranger("second", 2);
    EXPECT_EQ(list.FindItem(&stranger), -1);
    EXPECT_FALSE(list.RemoveItem(&stranger));
    EXPECT_TRUE(list.RemoveItem(first));
    EXPECT_EQ(Texts(list), (Strings{"second"}));
    EXPECT_EQ(list.AddItem(nullptr), -1);
}

TEST(ZuStringListTest, SearchesByTextAndReference)
{
    ZuStringList list;
    list.Add("Name", 7);
    list.Add("zero", 0);
    list.Add("Name", 8);
    // With equal texts the first one wins, here and in GetReference, and case counts.
    EXPECT_EQ(list.Find("Name"), 0);
    EXPECT_EQ(list.Find("name"), -1);
    EXPECT_EQ(list.GetReference("Name"), 7);
    // 0 is the answer both for a missing text and for a stored 0; only Find tells them apart.
    EXPECT_EQ(list.GetReference("absent"), 0);
    EXPECT_EQ(list.GetReference("zero"), 0);
    EXPECT_EQ(list.FindReference(8), 2);
    EXPECT_EQ(list.FindReference(9), -1);

    // References are wide enough for a pointer value.
    int target = 0;
    intptr_t address = reinterpret_cast<intptr_t>(&target);
    list.Add("pointer", address);
    EXPECT_EQ(reinterpret_cast<int*>(list.GetReference("pointer")), &target);
    EXPECT_EQ(list.FindReference(address), 3);
}

TEST(ZuStringListTest, SortAndBisectCaseInsensitively)
{
    ZuStringList list = ListOf("delta~Name~alpha~Charlie~_under");
    EXPECT_EQ(list.FindSorted("x"), nullptr);
    // Plain byte order would give Charlie, Name, _under, alpha, delta.
    list.Sort();
    // Letters fold to lower case, so '_' sorts before them.
    EXPECT_EQ(Texts(list), (Strings{"_under", "alpha", "Charlie", "delta", "Name"}));

    ZuStringListItem** slot = list.FindSorted("name");
    ASSERT_NE(slot, nullptr);
    // The result points to the slot in the list's own array, so the position follows by
    // subtraction, here 4.
    EXPECT_EQ(slot, list.GetItemArray().GetArray() + 4);
    EXPECT_STREQ((*slot)->text.Buffer(), "Name");
    EXPECT_NE(list.FindSorted("CHARLIE"), nullptr);
    EXPECT_EQ(list.FindSorted("bravo"), nullptr);
    EXPECT_EQ(ZuStringList().FindSorted("a"), nullptr);
}

TEST(ZuStringListTest, CopiesAreIndependent)
{
    // Held by pointer so that the source can be destroyed before the assigned list is read.
    auto source = std::make_unique<ZuStringList>();
    source->Add("one", 1);
    source->Add("two", 2);
    {
        // The copy dies at the end of this block; had it shared its items, the source would be
        // left with deleted ones.
        ZuStringList copy(*source);
        EXPECT_EQ(Texts(copy), (Strings{"one", "two"}));
        EXPECT_EQ(copy.GetReferenceAt(1), 2);
        EXPECT_NE(copy.GetItemAt(0), source->GetItemAt(0));
    }
    EXPECT_EQ(Texts(*source), (Strings{"one", "two"}));

    ZuStringList assigned = ListOf("stale~items");
    assigned = *source;
    // From here on the assigned list must live on its own items and references.
    source.reset();
    EXPECT_EQ(Texts(assigned), (Strings{"one", "two"}));
    EXPECT_EQ(assigned.GetReferenceAt(0), 1);

    assigned = assigned;
    EXPECT_EQ(assigned.GetCount(), 2);

    // Deleting through the base destroys the items too (checked by the leak sanitizer).
    std::unique_ptr<ZuStringListTemplate<ZuStringListItem>> base(new ZuStringList(assigned));
    EXPECT_EQ(base->GetCount(), 2);
}

TEST(ZuStringListTest, RefusedGrowthDropsTheNewItem)
{
    ZuStringList list;
    // Sixteen items fill the first block of slots, with references 0 to 15. This has to happen
    // before the allocation failure begins.
    for (int i = 0; i < 16; ++i)
        list.Add("filler", i);
    ZuHeapFailure failure;
    // The 17th item needs a second block of item slots; the item made for it is
    // deleted (the leak sanitizer checks) and the list stays as it was.
    EXPECT_EQ(list.InsertAt(0, "refused", 99), -1);
    // The list takes ownership even when it refuses the item, so the caller must not delete it.
    EXPECT_EQ(list.AddItem(new ZuStringListItem("also refused")), -1);
    EXPECT_EQ(list.GetCount(), 16);
    EXPECT_EQ(list.FindReference(99), -1);
    // Reference 0 still in front shows that the refused insertion at 0 did not shift the items.
    EXPECT_EQ(list.GetReferenceAt(0), 0);
}

/*
 * Exercises a process-wide registry that maps a group path and an entry name to a chain of
 * callbacks. The tests register instantiations of one callback template, invoke them through the
 * registry, and tell from the returned address which one ran. Arguments seen by the callback land
 * in file-level variables, which hold the latest call only. Because the registry is static, the
 * fixture empties it after each test, so no test depends on another's entries.
 */
#include "objects/ZuNamedEntryRegistry.h"

#include "objects/ZuLibraryLoader.h"
#include "objects/ZuPlug.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each callback answers a pointer that tells which one ran with what.
char g_answers[4];
int g_lastA, g_lastB;
std::string g_lastText;

// Each N gives a separate function with its own address and its own result, so N must stay below
// the size of g_answers.
template <int N>
void* Answer(int a, const char* text, int b)
{
    g_lastA = a;
    g_lastB = b;
    // A std::string must not be built from a null pointer, so null text is recorded as a visible
    // word.
    g_lastText = text ? text : "(null)";
    return &g_answers[N];
}

class NamedEntries : public ::testing::Test
{
protected:
    // Without this, groups left by one test would upset the exact group counts and -1 lookups in
    // the next.
    void TearDown() override { ZuNamedEntryRegistry::Clear(); }

    using R = ZuNamedEntryRegistry;
    // Fills in what most tests don't care about: the flag is true, the text is "second" and the
    // handle is empty.
    static bool Add(const char* group, const char* name, R::Callback callback, const char* data = "")
    {
        return R::Register(group, name, data, callback, true, "second", HdlZuObject());
    }
};

} // namespace

TEST_F(NamedEntries, EmptyRegistryAnswersNothing)
{
    EXPECT_EQ(R::Invoke("MoxStorable/Mesh", "mesh", 0, "", 0, 0), nullptr);
    // Null group, name and text must be answered like an unknown entry.
    EXPECT_EQ(R::Invoke(nullptr, nullptr, 0, nullptr, 0, 0), nullptr);
    EXPECT_EQ(R::GetGroupCount(), 0);
    EXPECT_EQ(R::GetGroupIndex("A"), -1);
    EXPECT_FALSE(R::Unregister("A", "x", 0));
    EXPECT_EQ(R::GetEntryName(0, 0, 0), nullptr);
    EXPECT_FALSE(R::GetEntryHandle(0, 0, 0).IsValid());
    EXPECT_EQ(R::InvokeAt(0, 0, 0, 1, "", 2), nullptr);
}

TEST_F(NamedEntries, GroupPathsCreateTheirParents)
{
    ASSERT_TRUE(Add("A/B/C", "entry", &Answer<0>));
    ASSERT_TRUE(Add("Streams/", "obj", &Answer<0>));
    // Three groups come from "A/B/C" (A, A/B and A/B/C) and one from "Streams/", which keeps its
    // slash as part of the path.
    EXPECT_EQ(R::GetGroupCount(), 4);
    for (const char* group : {"A", "A/B", "A/B/C", "Streams/"})
        EXPECT_GE(R::GetGroupIndex(group), 0) << group;
    EXPECT_EQ(R::GetGroupIndex("Streams"), -1) << "a final slash makes no parent";
    int c = R::GetGroupIndex("a/b/c");
    ASSERT_GE(c, 0) << "paths compare without case";
    EXPECT_STREQ(R::GetGroupPath(c), "A/B/C");
    EXPECT_EQ(R::GetEntryCount(c), 1);
    // A parent made on the way to a deeper group exists but holds no entries.
    EXPECT_EQ(R::GetEntryCount(R::GetGroupIndex("A/B")), 0);
}

TEST_F(NamedEntries, ChainsOfOneName)
{
    ZuPlug* plug = CreatePlug();
    HdlZuObject handle(plug);
    ASSERT_TRUE(R::Register("Kinds", "mox", "first", &Answer<0>, true, "one", handle));
    // The name differs from "mox" only in case, so this joins the same chain at position 1 instead
    // of starting a new entry.
    ASSERT_TRUE(R::Register("Kinds", "MOX", "second", &Answer<1>, false, "two", HdlZuObject()));
    ASSERT_TRUE(Add("Kinds", "obj", &Answer<2>));

    // The last argument is the position in the chain, in order of registration; the three before
    // it reach the callback.
    EXPECT_EQ(R::Invoke("Kinds", "mox", 5, "data", 6, 0), &g_answers[0]);
    EXPECT_EQ(g_lastA, 5);
    EXPECT_EQ(g_lastText, "data");
    EXPECT_EQ(g_lastB, 6);
    EXPECT_EQ(R::Invoke("Kinds", "mox", 0, "", 0, 1), &g_answers[1]);
    EXPECT_EQ(R::Invoke("Kinds", "mox", 0, "", 0, 2), nullptr);
    EXPECT_EQ(R::Invoke("Kinds", "mox", 0, "", 0, -1), nullptr);

    int group = R::GetGroupIndex("Kinds");
    int entry = R::GetEntryIndex(group, "mox");
    ASSERT_GE(entry, 0);
    EXPECT_EQ(R::GetChainLength(group, entry), 2);
    // Each link keeps its own spelling, although the lookup by "mox" found the chain.
    EXPECT_STREQ(R::GetEntryName(group, entry, 1), "MOX");
    EXPECT_STREQ(R::GetEntryData(group, entry, 0), "first");
    EXPECT_STREQ(R::GetEntryText(group, entry, 1), "two");
    EXPECT_STREQ(R::GetEntryLibrary(group, entry, 0), ZuGetCurrentLibraryName());
    EXPECT_TRUE(R::GetEntryFlag(group, entry, 0));
    EXPECT_FALSE(R::GetEntryFlag(group, entry, 1));
    EXPECT_EQ(R::GetEntryCallback(group, entry, 1), &Answer<1>);
    EXPECT_EQ(R::GetEntryHandle(group, entry, 0), handle);
    // Position 2 is past the end of a chain of two and yields an empty handle.
    EXPECT_EQ(R::GetEntryHandle(group, entry, 2), HdlZuObject());
    EXPECT_EQ(R::InvokeAt(group, entry, 1, 0, "", 0), &g_answers[1]);
    EXPECT_EQ(R::GetEntryIndex(group, "none"), -1);
    plug->Destroy();
}

TEST_F(NamedEntries, UnregisterByPosition)
{
    // Builds the chain 0, 1, 2. Removing position 2 leaves 0, 1, and removing position 0 then
    // leaves 1 alone.
    for (R::Callback callback : {&Answer<0>, &Answer<1>, &Answer<2>})
        ASSERT_TRUE(Add("G", "n", callback));
    ASSERT_TRUE(Add("G", "other", &Answer<3>));

    EXPECT_FALSE(R::Unregister("G", "n", 3)) << "the chain is shorter";
    EXPECT_TRUE(R::Unregister("G", "n", 2));
    EXPECT_EQ(R::Invoke("G", "n", 0, "", 0, 2), nullptr);
    EXPECT_TRUE(R::Unregister("G", "n", 0));
    EXPECT_EQ(R::Invoke("G", "n", 0, "", 0, 0), &g_answers[1]) << "the next entry moves up";
    // An unknown name in an existing group counts as success, whereas an unknown group answers
    // false.
    EXPECT_TRUE(R::Unregister("G", "missing", 0));
    EXPECT_TRUE(R::Unregister("G", "n", 5)) << "a chain of one goes whatever the position";
    EXPECT_EQ(R::Invoke("G", "n", 0, "", 0, 0), nullptr);
    // "other" still lives in the group, so losing the whole "n" chain does not remove it.
    EXPECT_GE(R::GetGroupIndex("G"), 0);
    EXPECT_TRUE(R::Unregister("G", "other", 0));
    EXPECT_EQ(R::GetGroupIndex("G"), -1) << "a group left empty goes";
}

TEST_F(NamedEntries, LinkedEntriesShareTheTargetCallback)
{
    ASSERT_TRUE(Add("Readers", "mox", &Answer<2>));
    // The target is named in another case on purpose: "readers" and "MOX" must still find the
    // entry added above.
    ASSERT_TRUE(R::RegisterLinked("Aliases", "mxa", "", "readers", "MOX", "", HdlZuObject()));
    // Linking to a missing target still registers the entry; invoking it then answers null.
    ASSERT_TRUE(R::RegisterLinked("Aliases", "none", "", "Readers", "missing", "", HdlZuObject()));
    EXPECT_EQ(R::Invoke("Aliases", "mxa", 0, "", 0, 0), &g_answers[2]);
    EXPECT_EQ(R::Invoke("Aliases", "none", 0, "", 0, 0), nullptr);
    int group = R::GetGroupIndex("Aliases");
    EXPECT_FALSE(R::GetEntryFlag(group, R::GetEntryIndex(group, "mxa"), 0));
}

TEST_F(NamedEntries, ClearEmptiesTheLibraryClassesToo)
{
    ASSERT_TRUE(Add("G", "n", &Answer<0>));
    ASSERT_TRUE(ZuAddLibraryClass(ZuPlug::ClassRecord()));
    // One call has to empty both tables, so the fixture's TearDown also drops library classes.
    R::Clear();
    EXPECT_EQ(R::GetGroupCount(), 0);
    EXPECT_EQ(ZuGetLibraryClassCount(), 0);
    ASSERT_TRUE(Add("G", "n", &Answer<1>)) << "usable again";
    EXPECT_EQ(R::Invoke("G", "n", 0, "", 0, 0), &g_answers[1]);
}

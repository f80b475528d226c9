/*
 * Runs tables of names through the functions that take object names apart, put them together, and
 * combine or strip namespaces. A full text reads first:::group::nameSpace:name, and each row holds
 * the input with the exact strings expected. The rows carry the edge cases: missing parts, null
 * texts and repeated separators.
 */
#include "objects/ZuObjectNaming.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ZuObjectNamingTest, SplitTable)
{
    // Each separator splits at its last occurrence: "a:::b:::c" gives first "a:::b" and name "c",
    // and "g::a::b:c" gives group "g::a" with namespace "b". Missing parts come back as empty
    // strings, not null.
    const struct
    {
        const char* text;
        const char* first;
        const char* group;
        const char* nameSpace;
        const char* name;
    } cases[] = {
        {"name", "", "", "", "name"},
        {"ns:name", "", "", "ns", "name"},
        {"a:b:name", "", "", "a:b", "name"},
        {"grp::ns:name", "", "grp", "ns", "name"},
        {"grp::name", "", "grp", "", "name"},
        {"first:::grp::ns:name", "first", "grp", "ns", "name"},
        {"a:::b:::c", "a:::b", "", "", "c"},
        {"g::a::b:c", "", "g::a", "b", "c"},
        {"ns:", "", "", "ns", ""},
        {"", "", "", "", ""},
        {nullptr, "", "", "", ""},
    };
    for (const auto& c : cases) {
        ZuObjectNameParts parts = SplitObjectName(c.text);
        // A std::string must not be built from a null pointer, so the null row needs a label of
        // its own.
        std::string label = c.text ? c.text : "(null)";
        EXPECT_STREQ(parts.m_first, c.first) << label;
        EXPECT_STREQ(parts.m_group, c.group) << label;
        EXPECT_STREQ(parts.m_nameSpace, c.nameSpace) << label;
        EXPECT_STREQ(parts.m_name, c.name) << label;
    }
}

TEST(ZuObjectNamingTest, JoinTable)
{
    const struct
    {
        const char* group;
        const char* nameSpace;
        const char* name;
        const char* joined;
    } cases[] = {
        {"g", "ns", "n", "g::ns:n"},
        {"", "ns", "n", "ns:n"},
        {"g", "", "n", "g::n"},
        {"", "", "n", "n"},
        {nullptr, nullptr, nullptr, ""},
    };
    // The first part is passed in each row and must not show up in the joined text.
    for (const auto& c : cases)
        EXPECT_STREQ(JoinObjectName("ignored", c.group, c.nameSpace, c.name), c.joined) << c.joined;
}

TEST(ZuObjectNamingTest, NameSpaceTables)
{
    const struct
    {
        const char* parent;
        const char* own;
        const char* combined;
    } combine[] = {
        {"", "own", "own"},
        {"", ":own", "own"},
        {"p", "", "p"},
        {"p", ":own", "p:own"},
        {"p", "own", "p:own"},
        // Already inside the parent's namespace.
        {"p", "x:p:own", "x:p:own"},
        {"p", "own:", "p:own"},
        {"p:", "", "p"},
        {"", "", ""},
        {"a:b", "c", "a:b:c"},
    };
    for (const auto& c : combine)
        EXPECT_STREQ(CombineNameSpace(c.parent, c.own), c.combined) << c.parent << " + " << c.own;

    // Leading parts are dropped only as far as both sides agree: "a:x" against "a:y:z" shares just
    // "a" and leaves "y:z".
    const struct
    {
        const char* chain;
        const char* nameSpace;
        const char* stripped;
    } strip[] = {
        {"a", "a:x", "x"},
        {"a:x", "a:x", ""},
        {"a:x:y", "a:x", ""},
        {"b", "a:x", "a:x"},
        // Only whole parts count.
        {"ab", "a:x", "a:x"},
        {"a:x", "a:y:z", "y:z"},
        {"", "a", "a"},
        {"a", "", ""},
    };
    for (const auto& c : strip)
        EXPECT_STREQ(StripNameSpace(c.chain, c.nameSpace), c.stripped) << c.chain << " - " << c.nameSpace;
}

} // namespace

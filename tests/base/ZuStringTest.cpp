/*
 * Checks a string class that keeps up to 62 bytes inside the object and longer texts in a heap
 * block of exact size. Besides empty and filled there is an invalid state, entered through null or
 * negative arguments and failed allocations. It reads as an empty text, so comparisons do not show
 * it and the tests ask IsValid separately. It spreads through copies, concatenation, appending,
 * extraction and case changes until a new value is assigned. Further tests cover searching,
 * comparison, tokens, replacement, the pointer helpers and a UTF-8 conversion.
 */
#include "base/ZuString.h"

#include "base/ZuHeapFailure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The text is inline exactly when the buffer address falls within the bytes of the object itself.
bool IsInline(const ZuString& s)
{
    const char* object = reinterpret_cast<const char*>(&s);
    return s.Buffer() >= object && s.Buffer() < object + sizeof(ZuString);
}

// Built from the length, so zero bytes inside the text are kept; a comparison by pointer alone
// would stop at the first.
std::string Text(const ZuString& s)
{
    return std::string(s.Buffer(), size_t(s.GetLen()));
}

} // namespace

TEST(ZuStringTest, StorageIsInlineUpTo62BytesAndExactOnTheHeap)
{
    ZuString s(std::string(62, 'a').c_str());
    EXPECT_TRUE(IsInline(s));
    EXPECT_EQ(s.GetLen(), 62);
    EXPECT_EQ(s.GetCapacity(), 62);

    // 63 bytes is the shortest text that goes to the heap.
    s = std::string(63, 'b').c_str();
    EXPECT_FALSE(IsInline(s));
    EXPECT_EQ(s.GetLen(), 63);
    EXPECT_EQ(s.GetCapacity(), 63);
    // The terminating zero is not counted in the capacity: with capacity 63 it sits at index 63.
    EXPECT_EQ(s.Buffer()[63], 0);

    s = "short";
    EXPECT_TRUE(IsInline(s));
    // The capacity follows the text even when inline: 5, not 62.
    EXPECT_EQ(s.GetCapacity(), 5);

    // Every append sizes the buffer exactly.
    s += std::string(100, 'x').c_str();
    EXPECT_EQ(s.GetLen(), 105);
    EXPECT_EQ(s.GetCapacity(), 105);
    // There is no spare room after an append, so this single character needs a larger buffer
    // again.
    s += 'y';
    EXPECT_EQ(s.GetCapacity(), 106);
}

TEST(ZuStringTest, InvalidStateReadsEmptyButPropagates)
{
    // The cast picks the constructor for a text pointer; a null one gives the invalid state.
    ZuString bad(static_cast<const char*>(nullptr));
    EXPECT_FALSE(bad.IsValid());
    EXPECT_EQ(bad.GetLen(), 0);
    EXPECT_TRUE(bad.IsEmpty());
    EXPECT_STREQ(bad.Buffer(), "");
    // Equality cannot tell invalid from empty, only IsValid can.
    EXPECT_TRUE(bad == "");
    EXPECT_TRUE(bad == ZuString());

    EXPECT_FALSE(ZuString(bad).IsValid());
    EXPECT_FALSE((bad + "x").IsValid());
    EXPECT_FALSE((ZuString("x") + bad).IsValid());
    EXPECT_FALSE((ZuString("x") + static_cast<const char*>(nullptr)).IsValid());

    ZuString absorbing(bad);
    // Appending valid values does not bring an invalid string back; they are dropped.
    absorbing += "more";
    absorbing += 'c';
    absorbing += 5;
    EXPECT_FALSE(absorbing.IsValid());
    EXPECT_FALSE(absorbing.AppendBuffer(1, "z"));

    ZuString turned("ok");
    turned += bad;
    EXPECT_FALSE(turned.IsValid());

    ZuString assigned("text");
    // An empty text is a value like any other, so the result is valid, unlike with null.
    assigned = "";
    EXPECT_TRUE(assigned.IsValid());
    EXPECT_TRUE(IsInline(assigned));
    EXPECT_TRUE(assigned.IsEmpty());

    // A new value makes an invalid string valid again.
    bad = "again";
    EXPECT_TRUE(bad.IsValid());
    EXPECT_EQ(bad, "again");
}

TEST(ZuStringTest, ConstructionFromBuffersNumbersAndFills)
{
    // With a length given, the zero byte is part of the text and does not end it.
    ZuString withZero("a\0b", 3);
    EXPECT_EQ(withZero.GetLen(), 3);
    EXPECT_EQ(Text(withZero), std::string("a\0b", 3));
    // A negative length or a null buffer with a positive one makes the string invalid.
    EXPECT_FALSE(ZuString("abc", -1).IsValid());
    EXPECT_FALSE(ZuString(nullptr, 2).IsValid());

    EXPECT_EQ(ZuString(-42), "-42");
    EXPECT_EQ(ZuString(1.5f), "1.500000");
    EXPECT_EQ(ZuString(-0.25), "-0.250000");

    // Filling with zero characters gives a valid empty string; only a negative count is invalid.
    ZuString none('x', 0);
    EXPECT_TRUE(none.IsValid());
    EXPECT_EQ(none.GetLen(), 0);
    EXPECT_FALSE(ZuString('x', -1).IsValid());
    EXPECT_EQ(ZuString('x', 3), "xxx");

    ZuString c;
    // A zero character is stored as one character, so the length is 1.
    c = '\0';
    EXPECT_EQ(c.GetLen(), 1);

    ZuString assigned;
    EXPECT_EQ(assigned.Assign(3, "abcdef"), "abc");
    // The count is an upper limit: the copy ends at the terminator after two characters, though 30
    // are allowed.
    EXPECT_EQ(assigned.Assign(30, "ab"), "ab");
    EXPECT_FALSE(assigned.Assign(-1, "ab").IsValid());
}

TEST(ZuStringTest, LargeFloatTextsAreNotCut)
{
    // "%f" of 1e60 needs 68 characters, more than the usual number buffer.
    char expected[400];
    snprintf(expected, sizeof(expected), "%f", 1e60);
    EXPECT_EQ(ZuString(1e60), expected);
    EXPECT_EQ(ZuString(1e60).GetLen(), int(strlen(expected)));

    // This takes a sign, 309 digits, a point and six decimals, 317 characters, which still fit the
    // array of 400.
    snprintf(expected, sizeof(expected), "%f", -1.7976931348623157e308);
    ZuString s("v=");
    s += -1.7976931348623157e308;
    EXPECT_EQ(s, ZuString("v=") + expected);

    // The float is widened first because its value is not exactly 3.0e38, and the digits printed
    // are those of the float.
    snprintf(expected, sizeof(expected), "%f", double(3.0e38f));
    ZuString f;
    EXPECT_EQ(f.AssignFloat(3.0e38f), expected);
}

TEST(ZuStringTest, AllocBuffer)
{
    ZuString s("old");
    ASSERT_TRUE(s.AllocBuffer(70));
    // The length becomes the requested size at once, with the terminator behind it.
    EXPECT_EQ(s.GetLen(), 70);
    EXPECT_EQ(s.Buffer()[70], 0);
    ASSERT_TRUE(s.AllocBuffer(0));
    EXPECT_TRUE(s.IsValid());
    EXPECT_TRUE(IsInline(s));
    // A negative size does more than fail: it leaves the string invalid.
    EXPECT_FALSE(s.AllocBuffer(-1));
    EXPECT_FALSE(s.IsValid());
}

TEST(ZuStringTest, FailedAllocationLeavesTheInvalidState)
{
    std::string longText(100, 'l');
    // Both strings are made before the failure begins, since the 100 characters need a heap block.
    ZuString heap(longText.c_str());
    ZuString grown("x");
    {
        ZuHeapFailure failure;
        // Inline texts never touch the heap.
        ZuString small(std::string(62, 's').c_str());
        EXPECT_TRUE(small.IsValid());
        // Adding nothing to a full inline text needs no block, so it works even now.
        small += "";
        EXPECT_TRUE(small.IsValid());

        ZuString big(longText.c_str());
        EXPECT_FALSE(big.IsValid());
        // A copy needs a block of its own, so copying the heap string fails too.
        EXPECT_FALSE(ZuString(heap).IsValid());
        // 63 is the smallest size that has to allocate.
        EXPECT_FALSE(grown.AllocBuffer(63));
        EXPECT_FALSE(grown.IsValid());

        // The last 60 of the 100 characters still fit inline. Three more make 63 and need the
        // heap, and the failure costs the whole text, not just the addition.
        ZuString appended(heap.Buffer() + 40);
        EXPECT_TRUE(appended.IsValid());
        EXPECT_FALSE(appended.AppendBuffer(3, "abc"));
        EXPECT_FALSE(appended.IsValid());
        EXPECT_FALSE((small + "z").IsValid());
    }
    // The failed copies must leave their source as it was.
    EXPECT_EQ(Text(heap), longText);
}

TEST(ZuStringTest, AssignFromOwnText)
{
    ZuString heap(std::string(80, 'h').append("tail").c_str());
    // The new text lies in the string's own block, so it must be copied before that block is
    // released. Its four characters then go inline.
    heap = heap.Buffer() + 80;
    EXPECT_EQ(heap, "tail");
    EXPECT_TRUE(IsInline(heap));

    // Here source and target overlap within the inline buffer, two bytes apart.
    ZuString in("abcdef");
    in = in.Buffer() + 2;
    EXPECT_EQ(in, "cdef");

    ZuString twice(std::string(40, 'q').c_str());
    // Going from 40 to 80 characters moves the text from inline to the heap while it is also the
    // text being appended.
    twice += twice;
    EXPECT_EQ(Text(twice), std::string(80, 'q'));
    // Appends the last 10 of its own 80 characters, giving 90.
    twice.Append(twice.Buffer() + 70);
    EXPECT_EQ(Text(twice), std::string(90, 'q'));

    ZuString self("same");
    self = self;
    EXPECT_EQ(self, "same");
}

TEST(ZuStringTest, MoveTakesTheHeapBlock)
{
    ZuString source(std::string(100, 'm').c_str());
    const char* block = source.Buffer();
    ZuString moved(std::move(source));
    // The same address shows that the block was handed over and not copied.
    EXPECT_EQ(moved.Buffer(), block);
    EXPECT_EQ(moved.GetLen(), 100);

    ZuString small("tiny");
    ZuString target;
    target = std::move(small);
    EXPECT_EQ(target, "tiny");
    // Inline bytes live in the object, so they have to be copied; the buffer must lie in the
    // target and not in the source.
    EXPECT_TRUE(IsInline(target));

    ZuString bad(static_cast<const char*>(nullptr));
    ZuString fromBad(std::move(bad));
    EXPECT_FALSE(fromBad.IsValid());
}

TEST(ZuStringTest, IndexOperators)
{
    ZuString s("abc");
    EXPECT_EQ(s[1], 'b');
    s[1] = 'B';
    EXPECT_EQ(s, "aBc");

    // An index outside gives a reference to a character that reads 0. Writing to it must change
    // neither the text nor what a later read past the end returns.
    char& outside = s[-1];
    EXPECT_EQ(outside, 0);
    outside = 'z';
    EXPECT_EQ(s[3], 0);
    EXPECT_EQ(s, "aBc");

    const ZuString& c = s;
    EXPECT_EQ(c[-1], 0);
    EXPECT_EQ(c[3], 0);
    EXPECT_EQ(c[2], 'c');
}

TEST(ZuStringTest, Searches)
{
    ZuString s("abcabc");
    // A null pattern gives 0 whatever the start, an empty one gives the start cut to the length
    // (100 becomes 6), and a negative start finds nothing.
    struct Case { const char* pattern; int start; int expected; };
    const Case cases[] = {
        {"bc", 0, 1}, {"bc", 2, 4}, {"bc", 5, -1}, {"x", 0, -1},
        {nullptr, 3, 0}, {"", 4, 4}, {"", 100, 6}, {"a", -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.Find(c.pattern, c.start), c.expected) << (c.pattern ? c.pattern : "null") << " @" << c.start;

    EXPECT_EQ(s.Find('c', 0), 2);
    EXPECT_EQ(s.Find('c', 3), 5);
    EXPECT_EQ(s.Find('c', -1), -1);
    // The terminator is not a match for a zero character.
    EXPECT_EQ(s.Find('\0', 0), -1);
    EXPECT_EQ(s.ReverseFind('a'), 3);
    EXPECT_EQ(s.ReverseFind('z'), -1);
    // Finds the first character that is in the set: no "x" here, so the "c" at 2.
    EXPECT_EQ(s.FindOneOf("xc", 0), 2);
    EXPECT_EQ(s.FindOneOf("xc", 3), 5);
    EXPECT_EQ(s.FindOneOf(nullptr, 0), -1);

    // Searches stop at the first zero byte.
    ZuString embedded("ab\0cd", 5);
    EXPECT_EQ(embedded.Find("cd"), -1);
}

TEST(ZuStringTest, Comparisons)
{
    ZuString z("z");
    // Bytes compare as unsigned: 0xE9 comes after "z" (0x7A), where a signed char would be
    // negative and come before it. The result is cut to -1, 0 or 1.
    EXPECT_EQ(z.Compare("\xE9"), -1);
    EXPECT_EQ(ZuString("\xE9").Compare("z"), 1);
    EXPECT_EQ(z.Compare("z"), 0);
    // Null compares like an empty text.
    EXPECT_EQ(z.Compare(nullptr), 1);
    EXPECT_EQ(ZuString().Compare(nullptr), 0);
    EXPECT_EQ(ZuString("abc").Compare("abd"), -1);

    EXPECT_EQ(ZuString("Name").CompareNoCase("nAME"), 0);
    // Upper-cased: '_' (0x5F) sorts after 'A'..'Z'.
    EXPECT_EQ(ZuString("a").CompareNoCase("_"), -1);
    EXPECT_EQ(ZuString("").CompareNoCase(nullptr), 0);
    // Only ASCII letters are folded, so these two bytes, an accented letter in both cases in
    // Latin-1, stay different.
    EXPECT_EQ(ZuString("\xE9").CompareNoCase("\xC9"), 1);
    EXPECT_EQ(ZuStricmp("Name", "nAME"), 0);
    // ZuStricmp folds to lower case, so "a" (0x61) comes after "_" (0x5F), the opposite of
    // CompareNoCase. Texts sorted with one must not be bisected with the other.
    EXPECT_EQ(ZuStricmp("a", "_"), 1);
    EXPECT_EQ(ZuStricmp("ab", "ABC"), -1);
    EXPECT_EQ(ZuStricmp(nullptr, ""), 0);

    ZuString a("a"), b("b");
    EXPECT_TRUE(a < b && a <= b && b > a && b >= a && a != b && !(a == b));
    EXPECT_TRUE(a < "b" && a <= "a" && b > "a" && b >= "b" && a != "b" && a == "a");
}

TEST(ZuStringTest, Appends)
{
    ZuString s("n=");
    s += 12;
    // A char is appended as a character, not as its number.
    s += ',';
    s += 0.5f;
    EXPECT_EQ(s, "n=12,0.500000");

    ZuString limited("x");
    limited.Append("abcdef", 3);
    EXPECT_EQ(limited, "xabc");
    // A count of -1 takes the whole text, whereas 0 makes the string invalid.
    limited.Append("yz", -1);
    EXPECT_EQ(limited, "xabcyz");
    limited.Append("yz", 0);
    EXPECT_FALSE(limited.IsValid());

    ZuString withZero("a");
    // Appending another string goes by its length, so the zero byte and the "b" behind it both
    // arrive.
    withZero += ZuString("\0b", 2);
    EXPECT_EQ(withZero.GetLen(), 3);

    // The number 1 follows "abcd" directly and 2.0f adds "2.000000", hence the "12" in the middle.
    EXPECT_EQ(ZuString("a") + ZuString("b") + "c" + 'd' + 1 + 2.0f, "abcd12.000000");
    ZuString bad("ok");
    bad.Append(static_cast<const char*>(nullptr));
    EXPECT_FALSE(bad.IsValid());

    ZuString raw("r");
    // Null is accepted when there are no bytes to take; with a count of 2 it makes the string
    // invalid. The count comes first here, unlike in Append.
    EXPECT_TRUE(raw.AppendBuffer(0, nullptr));
    EXPECT_FALSE(raw.AppendBuffer(2, nullptr));
    EXPECT_FALSE(raw.IsValid());
}

TEST(ZuStringTest, Extraction)
{
    ZuString s("abc");
    // The valid flag is needed because an invalid result also equals the expected "".
    struct Case { int first; int count; bool valid; const char* expected; };
    // The start may equal the length, which gives a valid empty text, but 4 is invalid even for
    // zero characters. A count beyond the end is cut, so {1, 10} gives "bc".
    const Case mids[] = {
        {1, 10, true, "bc"}, {0, 0, true, ""}, {3, 1, true, ""},
        {4, 0, false, ""}, {-1, 1, false, ""}, {1, -1, false, ""},
    };
    for (const Case& c : mids) {
        ZuString r = s.Mid(c.first, c.count);
        EXPECT_EQ(r.IsValid(), c.valid) << c.first << "," << c.count;
        EXPECT_EQ(r, c.expected) << c.first << "," << c.count;
    }
    EXPECT_TRUE(s.Mid(3).IsValid());
    EXPECT_EQ(s.Mid(3), "");
    EXPECT_FALSE(s.Mid(4).IsValid());
    EXPECT_EQ(s.Mid(1), "bc");
    EXPECT_EQ(s.Right(5), "abc");
    EXPECT_EQ(s.Right(2), "bc");
    // Too large a count takes the whole text, a negative one is invalid; Left follows the same
    // rule.
    EXPECT_FALSE(s.Right(-1).IsValid());
    EXPECT_EQ(s.Left(2), "ab");
    EXPECT_EQ(s.Left(10), "abc");
    EXPECT_FALSE(s.Left(-1).IsValid());
    EXPECT_FALSE(ZuString(static_cast<const char*>(nullptr)).Left(0).IsValid());
}

TEST(ZuStringTest, CaseReverseAndTrim)
{
    // Only ASCII letters change; the byte 0xE9 stays as it is.
    EXPECT_EQ(ZuString("aB\xE9z").Upper(), "AB\xE9Z");
    EXPECT_EQ(ZuString("aB\xC9Z").Lower(), "ab\xC9z");
    EXPECT_EQ(ZuString("abc").Reverse(), "cba");
    ZuString bad(static_cast<const char*>(nullptr));
    EXPECT_FALSE(bad.Upper().IsValid());
    EXPECT_FALSE(bad.Lower().IsValid());
    EXPECT_FALSE(bad.Reverse().IsValid());
    EXPECT_FALSE(bad.Trim(2).IsValid());

    ZuString s("  a  ");
    // Mode 0 trims the right end, 1 the left and 2 both. The next call still sees the blanks on
    // the right, so Trim returns a new string and leaves this one alone.
    EXPECT_EQ(s.Trim(0), "  a");
    EXPECT_EQ(s.Trim(1), "a  ");
    EXPECT_EQ(s.Trim(2), "a");
    // Tabs, line ends, vertical tabs and form feeds count as blanks, and mode 7 trims both ends
    // like 2.
    EXPECT_EQ(ZuString("\t\n\v\f\r x \r\n").Trim(7), "x");
    EXPECT_EQ(ZuString("   ").Trim(2), "");
}

TEST(ZuStringTest, Pad)
{
    struct Case { const char* text; int mode; int width; const char* expected; };
    // Mode 0 pads on the right, 1 on the left, 2 on both sides and 3 not at all. An odd rest goes
    // to the right: width 5 leaves three fill characters, one before and two after. A text wider
    // than the width is cut.
    const Case cases[] = {
        {"ab", 2, 6, "**ab**"}, {"ab", 2, 5, "*ab**"}, {"abcd", 0, 2, "ab"},
        {"ab", 0, 4, "ab**"}, {"ab", 1, 4, "**ab"}, {"ab", 3, 4, "ab"}, {"ab", 1, 2, "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZuString(c.text).Pad(c.mode, c.width, '*'), c.expected) << c.text << " " << c.mode << " " << c.width;
    EXPECT_FALSE(ZuString("ab").Pad(0, -1, '*').IsValid());
}

TEST(ZuStringTest, LineEndConversions)
{
    struct Case { const char* text; const char* toLf; const char* toCrLf; };
    // Only a carriage return directly before a line feed belongs to the pair: "\r\r\n" loses one,
    // and a lone one stays. In the other direction an existing pair is not doubled.
    const Case cases[] = {
        {"a\r\nb", "a\nb", "a\r\nb"},
        {"x\ny", "x\ny", "x\r\ny"},
        {"q", "q", "q"},
        {"\n\n", "\n\n", "\r\n\r\n"},
        {"a\r\r\nb\r", "a\r\nb\r", "a\r\r\nb\r"},
        {"line\nlonger tail after the last line feed", "line\nlonger tail after the last line feed",
         "line\r\nlonger tail after the last line feed"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZuString(c.text).ConvertCrLfToLf(), c.toLf) << c.text;
        EXPECT_EQ(ZuString(c.text).ConvertLfToCrLf(), c.toCrLf) << c.text;
    }
    ZuString bad(static_cast<const char*>(nullptr));
    // Unlike the case changes, the conversions turn an invalid string into a valid empty one.
    EXPECT_TRUE(bad.ConvertCrLfToLf().IsValid());
    EXPECT_TRUE(bad.ConvertLfToCrLf().IsEmpty());
}

TEST(ZuStringTest, Tokens)
{
    ZuString s(",a,,b,");
    // Separators in a row count as one, and those at either end make no empty token.
    EXPECT_EQ(s.GetTokenCount(","), 2);
    EXPECT_EQ(s.GetToken(0, ","), "a");
    EXPECT_EQ(s.GetToken(1, ","), "b");
    // A token that does not exist is a valid empty string, so callers need GetTokenCount to know
    // the range.
    ZuString beyond = s.GetToken(2, ",");
    EXPECT_TRUE(beyond.IsValid());
    EXPECT_TRUE(beyond.IsEmpty());
    EXPECT_TRUE(s.GetToken(-1, ",").IsValid());

    ZuString words(" one\ttwo  three ");
    EXPECT_EQ(words.GetTokenCount(" \t"), 3);
    EXPECT_EQ(words.GetToken(2, " \t"), "three");
    // Without separators the whole text is one token.
    EXPECT_EQ(words.GetTokenCount(nullptr), 1);
    EXPECT_EQ(words.GetToken(0, nullptr), " one\ttwo  three ");
    EXPECT_EQ(ZuString("").GetTokenCount(","), 0);
    EXPECT_EQ(ZuString(",,,").GetTokenCount(","), 0);
    EXPECT_EQ(ZuString(static_cast<const char*>(nullptr)).GetTokenCount(","), 0);

    // Tokens of two strings can be taken interleaved: no tokenizer state is shared.
    ZuString x("1;2;3"), y("a;b;c");
    EXPECT_EQ(x.GetToken(1, ";") + y.GetToken(2, ";") + x.GetToken(2, ";"), "2c3");

    // Count and token agree within the length, past an embedded zero too.
    ZuString embedded("a\0,b", 4);
    EXPECT_EQ(embedded.GetTokenCount(","), 2);
    EXPECT_EQ(embedded.GetToken(1, ","), "b");
}

TEST(ZuStringTest, FindAndReplace)
{
    ZuString s("abcb");
    // Only the first match at or after the start is replaced; the second "b" stays.
    EXPECT_TRUE(s.FindAndReplace("b", "XY", 0));
    EXPECT_EQ(s, "aXYcb");
    // The search starts at 3, the "c" of "aXYcb", and meets the "b" at 4.
    EXPECT_TRUE(s.FindAndReplace("b", "XY", 3));
    EXPECT_EQ(s, "aXYcXY");
    EXPECT_FALSE(s.FindAndReplace("q", "r", 0));
    EXPECT_EQ(s, "aXYcXY");
    EXPECT_FALSE(s.FindAndReplace(nullptr, "r", 0));
    // A null replacement is refused, while an empty one deletes the match.
    EXPECT_FALSE(s.FindAndReplace("X", nullptr, 0));
    EXPECT_TRUE(s.FindAndReplace("XY", "", 0));
    EXPECT_EQ(s, "acXY");

    ZuString own("path/name");
    // The replacement "name" lies inside the string being changed, so it must be read before the
    // buffer is overwritten.
    EXPECT_TRUE(own.FindAndReplace("/", own.Buffer() + 5, 0));
    EXPECT_EQ(own, "pathnamename");
}

TEST(ZuStringTest, FindAndReplaceNeverTruncates)
{
    // The result must fit 4095 bytes: at the bound it is made, one beyond it is refused.
    std::string head(4000, 'h');
    ZuString fits((head + "#" + std::string(89, 't')).c_str());
    // 4000 + 6 + 89 is exactly 4095.
    EXPECT_TRUE(fits.FindAndReplace("#", "!!!!!!", 0));
    EXPECT_EQ(fits.GetLen(), 4096 - 1);

    std::string original = head + "#" + std::string(90, 't');
    ZuString tooLong(original.c_str());
    // One more character makes 4096: the call is refused and the text stays complete.
    EXPECT_FALSE(tooLong.FindAndReplace("#", "!!!!!!", 0));
    EXPECT_EQ(Text(tooLong), original);

    // A match at byte 4096 or later is never replaced, even by a shorter text.
    std::string far = std::string(4096, 'f') + "#";
    ZuString late(far.c_str());
    EXPECT_FALSE(late.FindAndReplace("#", "", 0));
    EXPECT_EQ(Text(late), far);
}

TEST(ZuStringTest, PointerHelpers)
{
    ZuString* p = ZuStringPtrEnsure(nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsEmpty());
    EXPECT_EQ(ZuStringPtrEnsure(p), p);
    // An empty string is given up and null comes back, so p must not be used again until it gets a
    // new string.
    EXPECT_EQ(ZuStringPtrReleaseIfEmpty(p), nullptr);

    p = ZuStringPtrNew();
    *p = "kept";
    EXPECT_EQ(ZuStringPtrReleaseIfEmpty(p), p);
    EXPECT_EQ(ZuStringPtrOrEmpty(p), p);
    // A string with text comes back unchanged and still belongs to the caller, who deletes it
    // here.
    ZuStringPtrDelete(p);
    ZuStringPtrDelete(nullptr);
    EXPECT_EQ(ZuStringPtrReleaseIfEmpty(nullptr), nullptr);

    const ZuString* e = ZuStringPtrOrEmpty(nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->IsEmpty());
    // Each call with null returns the same shared empty string, which the caller does not delete.
    EXPECT_EQ(ZuStringPtrOrEmpty(nullptr), e);
}

TEST(ZuStringTest, Utf8ToSingleByte)
{
    char out[16];
    // Each multi-byte sequence becomes a single "?", whether it has two or three bytes. The
    // literal is split because "b" and "c" would otherwise be read as further hex digits of the
    // escape before them.
    EXPECT_EQ(ZuUtf8ToSingleByte("a\xC3\xA9" "b\xE2\x82\xAC" "c", out, sizeof(out), '?'), 5);
    EXPECT_STREQ(out, "a?b?c");

    // A stray continuation byte is copied as it is.
    EXPECT_EQ(ZuUtf8ToSingleByte("\x80x", out, sizeof(out), '?'), 2);
    EXPECT_STREQ(out, "\x80x");

    // The size includes the terminator, so a buffer of 4 takes three characters, and the result
    // does not count the terminator.
    EXPECT_EQ(ZuUtf8ToSingleByte("abcdef", out, 4, '?'), 3);
    EXPECT_STREQ(out, "abc");

    out[0] = 'k';
    // With size 0 nothing is written, not even a terminator.
    EXPECT_EQ(ZuUtf8ToSingleByte("abc", out, 0, '?'), 0);
    EXPECT_EQ(out[0], 'k');
}

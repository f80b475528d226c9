/*
 * Builds parameter records byte by byte, reads them back through the loader and checks the
 * resulting names, group ids, values and descriptions. Malformed lengths, offsets, types and
 * dimensions are included, and most such records are followed by a well-formed one that shows
 * where the reader resumed. Other tests go the opposite way, writing parameters to a stream and
 * comparing bytes or walking the result again. The value array is also tested alone, for
 * conversions, rows and refused shapes. The last test runs from the file header to the records and
 * checks where the walk ends.
 */
#include "motion/ZuViconParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "C3dBuilder.h"
#include "base/ZuHeap.h"
#include "motion/ZuViconLoaderBase.h"
#include "motion/ZuViconRecord.h"

using namespace moxsdk_2005_08_beta1;
using namespace c3dtest;

namespace {

using Records = std::vector<std::unique_ptr<ZuViconParameter>>;

// Every record of bytes that start with the first record, to the end of the file.
Records Walk(const std::string& bytes, Format f = kIntel)
{
    // The stream and loader end with this function while the records are returned, so a record
    // must not depend on either of them afterwards.
    Stream stream(bytes);
    ZuViconLoaderBase loader;
    loader.SetFile(stream.File());
    loader.SetFileProcessor(f);
    Records records;
    while (ZuViconParameter* p = loader.ReadRecord())
    {
        // ReadRecord hands over ownership, so the pointer goes straight into a unique_ptr.
        // Stopping at 101 records turns a walk that makes no progress into a failed count instead
        // of a hang.
        records.emplace_back(p);
        if (records.size() > 100)
            break;
    }
    return records;
}

// Only the records are joined, with neither section header nor end marker, so a walk over them
// ends at the end of the bytes unless a record stops it earlier.
std::string Bytes(const std::vector<Record>& records, Format f = kIntel)
{
    std::string out;
    for (const Record& r : records)
        out += RecordBytes(f, r);
    return out;
}

// The record as written by the writer.
std::string Written(const ZuViconParameter& p)
{
    // The room exceeds the largest record written here, 65035 bytes, so a result of "refused"
    // comes from the record's own limits and not from a full stream.
    Stream stream = Stream::Room(70000);
    ZuViconLoaderBase loader;
    loader.SetFile(stream.File());
    if (!p.Write(loader))
        return "refused";
    return stream.Written();
}

// The length comes from the element count, not from a terminator, because a row may be followed
// directly by the next row's characters. A null array and one without text both give "(none)",
// which differs from empty text.
std::string Chars(const ZuViconArray* a)
{
    if (!a || !a->GetText())
        return "(none)";
    return std::string(a->GetText(), static_cast<std::size_t>(a->GetElementCount()));
}

// The list follows the array's own order, slowest dimension first: two labels of four characters
// give "2,4", while the file stores 4 and then 2. A null array gives an empty string.
std::string Dims(const ZuViconArray* a)
{
    std::string out;
    for (int i = 0; a && i < a->GetDimensionCount(); ++i)
        out += (i ? "," : "") + std::to_string(a->GetDimension(i));
    return out;
}

TEST(ZuViconParameter, RecordTable)
{
    // This group follows the record under test in most cases. If the reader consumes the wrong
    // number of bytes, it will not find NEXT intact.
    const Record next = Group("NEXT", 9);
    auto locked = Floats(kIntel, 1, "RATE", {60.0});
    locked.locked = true;
    auto withDescription = Words(kIntel, 1, "USED", {3});
    withDescription.description = "count of points";
    // A length byte of 15 with 3 bytes left in the record.
    auto descriptionPastOffset = withDescription;
    descriptionPastOffset.description = "cou";
    descriptionPastOffset.descriptionLength = 15;
    auto offsetTwo = Words(kIntel, 1, "USED", {3});
    offsetTwo.rawBody = true;
    // The offset counts from the first byte of its own word, so 2 covers that word alone and
    // leaves no body at all.
    offsetTwo.offset = 2;
    // Type, dimension count and half the float.
    auto shortOffset = Floats(kIntel, 1, "SCALE", {2.0});
    shortOffset.rawBody = true;
    // The reader must give up the value here and not take the other half of the float from the
    // record that follows.
    shortOffset.body = Byte(4) + Byte(0) + FloatBytes(kIntel, 2.0).substr(0, 2);
    auto longOffset = Words(kIntel, 1, "USED", {3});
    // The offset word takes 2 bytes; the body takes 5: type, dimension count, a 2-byte value and
    // the description length. The last 20 are filler that the reader has to skip to reach NEXT.
    longOffset.offset = 2 + 5 + 20;
    // The dimension promises ten words, 20 bytes, but only one word is supplied.
    auto beyond = Parameter(1, "BIG", 2, {10}, Word(kIntel, 1));
    // The product of 255 dimensions of 255 overflows any integer type, so the element count has to
    // be bounded while it is being multiplied.
    std::vector<int> huge(255, 255);
    auto hugeDims = Parameter(1, "HUGE", 2, huge, "");
    auto zeroDims = Parameter(1, "NONE", 2, {3, 0}, "");
    auto typed = [](int type) { return Parameter(1, "T" + std::to_string(type), type, {2}, "abcdefgh"); };
    // Sets the length byte apart from the name, so the two can disagree or the byte can be
    // negative.
    auto lengthByte = [](int length, const std::string& name) {
        Record r = Group(name, 1);
        r.nameLength = length;
        return r;
    };
    auto offsetOf = [](Record r, int offset) {
        r.offset = offset;
        return r;
    };

    struct Case
    {
        const char* what;
        std::string bytes;
        int count;  // records found
        std::function<void(const Records&)> check;
    };
    const Case cases[] = {
        {"group", Bytes({Group("POINT", 1), next}), 2,
         [](const Records& r) {
             EXPECT_TRUE(r[0]->IsGroup());
             EXPECT_TRUE(r[0]->NameIs("POINT"));
             EXPECT_EQ(r[0]->GetGroupId(), 1);
             EXPECT_EQ(r[0]->GetData(), nullptr);
             EXPECT_EQ(r[0]->GetDescription(), nullptr);
             // Name length 5, then group id 1 negated to ff because this is a group, the five
             // letters, offset 3 and an empty description. The offset covers its own 2 bytes and
             // the description length.
             EXPECT_EQ(Hex(Written(*r[0])), "05ff504f494e54030000");
         }},
        {"locked", Bytes({locked, next}), 2,
         [](const Records& r) {
             EXPECT_TRUE(r[0]->IsLocked());
             EXPECT_TRUE(r[0]->IsParameter());
             EXPECT_STREQ(r[0]->GetName(), "RATE");
             EXPECT_EQ(r[0]->GetData()->GetFloat(), 60.0f);
             // A locked record stores its name length negated, so RATE gives -4, or FC. The id
             // stays positive because this is a parameter.
             EXPECT_EQ(Written(*r[0]).substr(0, 2), "\xFC\x01");
         }},
        {"two strings", Bytes({Text(1, "LABELS", {"LFHD", "RFHD"}, 4), next}), 2,
         [](const Records& r) {
             const ZuViconArray* a = r[0]->GetData();
             EXPECT_EQ(Dims(a), "2,4");
             EXPECT_EQ(Chars(a), "LFHDRFHD");
             // Index 8 is one past the eight characters, so the text must carry a terminator
             // outside its element count.
             EXPECT_EQ(a->GetText()[8], '\0');
             ZuViconArray row = a->Row(1);
             EXPECT_EQ(Chars(&row), "RFHD");
             // Type -1, dimension count 2, then 4 and 2.
             EXPECT_EQ(Hex(Written(*r[0]).substr(8, 6)), "0f00ff020402");
         }},
        {"single word", Bytes({Words(kIntel, 1, "USED", {3}), next}), 2,
         [](const Records& r) {
             EXPECT_EQ(r[0]->GetData()->GetInt16(), 3);
             // A dimension count of 0 in the file is presented as one dimension of 1, and the next
             // check shows that it is written back as 0.
             EXPECT_EQ(Dims(r[0]->GetData()), "1");
             EXPECT_EQ(Hex(Written(*r[0])), "0401" + Hex("USED") + "0700020003000" "0");
         }},
        {"a byte of 5 reads 1", Bytes({Parameter(1, "FLAG", 1, {}, Byte(5)), next}), 2,
         [](const Records& r) { EXPECT_EQ(r[0]->GetData()->GetInt32(), 1); }},
        {"description", Bytes({withDescription, next}), 2,
         [&](const Records& r) {
             EXPECT_STREQ(r[0]->GetDescription(), "count of points");
             EXPECT_EQ(Written(*r[0]), RecordBytes(kIntel, withDescription));
         }},
        {"description past the offset", Bytes({descriptionPastOffset, next}), 2,
         [](const Records& r) { EXPECT_STREQ(r[0]->GetDescription(), "cou"); }},
        {"name of 127", Bytes({Group(std::string(127, 'n'), 1), next}), 2,
         [](const Records& r) {
             EXPECT_EQ(r[0]->GetNameLength(), 127);
             EXPECT_TRUE(r[0]->NameIs(std::string(127, 'n').c_str()));
         }},
        {"name length -128", Bytes({lengthByte(-128, std::string(128, 'm')), next}), 2,
         [](const Records& r) {
             // -128 has no positive counterpart in a signed byte, so the length must be widened
             // before it is negated. The 31-character check shows that a mere prefix of the name
             // does not match.
             EXPECT_TRUE(r[0]->IsLocked());
             EXPECT_TRUE(r[0]->NameIs(std::string(128, 'm').c_str()));
             EXPECT_FALSE(r[0]->NameIs(std::string(31, 'm').c_str()));
         }},
        {"name past the end of the file", Bytes({lengthByte(20, "SHORT")}).substr(0, 7), 1,
         [](const Records& r) { EXPECT_TRUE(r[0]->NameIs("SHORT")); }},
        {"offset 0 runs to the end", Bytes({offsetOf(withDescription, 0), next}), 1,
         [](const Records& r) {
             // Offset 0 marks the last record, so its body is still read in full but NEXT is not
             // reached.
             EXPECT_EQ(r[0]->GetData()->GetInt16(), 3);
             EXPECT_STREQ(r[0]->GetDescription(), "count of points");
         }},
        {"offset 1 ends the walk", Bytes({Group("FIRST", 1), offsetOf(Group("P", 2), 1), next}), 1,
         [](const Records& r) { EXPECT_TRUE(r[0]->NameIs("FIRST")); }},
        {"offset 2", Bytes({offsetTwo, next}), 2,
         [](const Records& r) {
             // A parameter without a body still has a value array, of type 0, whereas a group's
             // GetData is null.
             EXPECT_EQ(r[0]->GetData()->GetType(), 0u);
             EXPECT_EQ(r[0]->GetDescription(), nullptr);
         }},
        {"offset 65535", Bytes({offsetOf(Words(kIntel, 1, "USED", {3}), 65535), next}), 1,
         [](const Records& r) { EXPECT_EQ(r[0]->GetData()->GetInt16(), 3); }},
        {"offset too short", Bytes({shortOffset, next}), 2,
         [](const Records& r) {
             EXPECT_EQ(r[0]->GetData()->GetType(), 0u);
             EXPECT_EQ(r[0]->GetData()->GetFloat(), 0.0f);
         }},
        {"offset too long", Bytes({longOffset}) + std::string(20, 'x') + Bytes({next}), 2,
         [](const Records& r) { EXPECT_EQ(r[0]->GetData()->GetInt16(), 3); }},
        {"255 dimensions of 255", Bytes({hugeDims, next}), 2,
         [](const Records& r) {
             EXPECT_EQ(r[0]->GetData()->GetType(), 0u);
             EXPECT_EQ(r[0]->GetData()->GetElementCount(), 0);
         }},
        {"a dimension of 0", Bytes({zeroDims, next}), 2,
         [](const Records& r) {
             // The shape is kept although it holds nothing, and reading the first element gives 0.
             EXPECT_EQ(Dims(r[0]->GetData()), "0,3");
             EXPECT_EQ(r[0]->GetData()->GetElementCount(), 0);
             EXPECT_EQ(r[0]->GetData()->GetInt16(), 0);
             EXPECT_EQ(Chars(r[0]->GetData()), "(none)");
         }},
        {"data beyond the record", Bytes({beyond, next}), 2,
         [](const Records& r) { EXPECT_EQ(r[0]->GetData()->GetType(), 0u); }},
        {"types 0, 3 and 7", Bytes({typed(0), typed(3), typed(7), next}), 4,
         [](const Records& r) {
             // The offset alone is enough to step over a type the reader does not know, so the
             // three records are still counted and NEXT follows.
             for (int i = 0; i < 3; ++i)
             {
                 EXPECT_EQ(r[i]->GetData()->GetType(), 0u);
                 EXPECT_EQ(r[i]->GetData()->GetInt32(), 0);
             }
             EXPECT_TRUE(r[3]->NameIs("NEXT"));
         }},
        {"name length 0 ends the section", Bytes({Group("A", 1), lengthByte(0, ""), next}), 1, [](const Records&) {}},
        {"id 0 ends the section", Bytes({Group("A", 1), Group("B", 0), next}), 1, [](const Records&) {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Records records = Walk(c.bytes);
        // This has to stop the test on a mismatch, because the checks index the records without
        // testing the size.
        ASSERT_EQ(static_cast<int>(records.size()), c.count);
        c.check(records);
        if (c.count > 1)
        {
            EXPECT_TRUE(records.back()->NameIs("NEXT"));
        }
    }
}

TEST(ZuViconParameter, ValuesInEachFormat)
{
    for (Format f : kFormats)
    {
        SCOPED_TRACE(FormatName(f));
        // 300 is 0x012C, so a wrong byte order changes it visibly, and -2 checks that the sign
        // survives.
        Records r = Walk(Bytes({Words(f, 2, "W", {-2, 300, 7}), Floats(f, 2, "F", {0.1449, -3.5})}, f), f);
        ASSERT_EQ(r.size(), 2u);
        // The raw storage is read instead of the getters, to show that the elements are already in
        // the machine's own form whatever the file format was.
        const auto* words = static_cast<const std::int16_t*>(r[0]->GetData()->GetData());
        EXPECT_EQ(r[0]->GetGroupId(), 2);
        EXPECT_EQ(r[0]->GetData()->GetType(), ZuViconArray::eInt16);
        EXPECT_EQ(words[0], -2);
        EXPECT_EQ(words[1], 300);
        EXPECT_EQ(words[2], 7);
        const auto* floats = static_cast<const float*>(r[1]->GetData()->GetData());
        // 0.1449 has no exact binary form, so equality here needs every mantissa bit to survive
        // the conversion.
        EXPECT_EQ(floats[0], 0.1449f);
        EXPECT_EQ(floats[1], -3.5f);
    }
}

// Integer conversions keep the low bits, fractions are cut toward zero, and a double too large for
// a 64-bit integer gives that type's maximum.
TEST(ZuViconParameter, GettersAndSetters)
{
    std::uint8_t u8 = 200;
    float negative = -2.7f;
    std::uint32_t u32 = 0xFFFFFFFFu;
    std::int8_t s8 = -1;
    std::uint16_t u16 = 65535;
    double big = 1e30;
    float nan = NAN;
    char letter = 'A';
    struct Case
    {
        const char* what;
        void* data;
        std::uint32_t type;
        std::function<void(ZuViconArray&)> check;
    };
    const Case cases[] = {
        {"unsigned 8-bit 200", &u8, ZuViconArray::eUInt8,
         [](ZuViconArray& a) {
             EXPECT_EQ(a.GetInt16(), 200);
             // The bits of 200 read as a signed byte: 200 - 256 = -56.
             EXPECT_EQ(a.GetInt8(), -56);
             EXPECT_EQ(a.GetDouble(), 200.0);
         }},
        {"float -2.7", &negative, ZuViconArray::eFloat,
         [](ZuViconArray& a) {
             EXPECT_EQ(a.GetInt16(), -2);
             // The fraction is dropped first, giving -2, and the low byte of -2 is 254.
             EXPECT_EQ(a.GetUInt8(), 254);
             EXPECT_EQ(a.GetDouble(), static_cast<double>(-2.7f));
         }},
        {"unsigned 32-bit", &u32, ZuViconArray::eUInt32,
         [](ZuViconArray& a) {
             EXPECT_EQ(a.GetDouble(), 4294967295.0);
             EXPECT_EQ(a.GetInt64(), 4294967295LL);
             EXPECT_EQ(a.GetInt16(), -1);
         }},
        {"signed 8-bit -1", &s8, ZuViconArray::eInt8,
         [](ZuViconArray& a) {
             EXPECT_EQ(a.GetUInt16(), 65535);
             EXPECT_EQ(a.GetInt32(), -1);
             EXPECT_EQ(a.GetFloat(), -1.0f);
         }},
        {"unsigned 16-bit 65535", &u16, ZuViconArray::eUInt16,
         [](ZuViconArray& a) {
             EXPECT_EQ(a.GetInt16(), -1);
             EXPECT_EQ(a.GetInt32(), 65535);
             EXPECT_EQ(a.GetUInt64(), 65535u);
         }},
        {"double 1e30", &big, ZuViconArray::eDouble,
         [](ZuViconArray& a) {
             // Casting 1e30 directly to a 64-bit integer is undefined in C++, so the getter must
             // limit the value before converting it.
             EXPECT_EQ(a.GetInt64(), INT64_MAX);
             EXPECT_EQ(a.GetUInt64(), UINT64_MAX);
             EXPECT_EQ(a.GetFloat(), 1e30f);
         }},
        {"float NaN", &nan, ZuViconArray::eFloat, [](ZuViconArray& a) { EXPECT_EQ(a.GetInt32(), 0); }},
        {"character", &letter, ZuViconArray::eCharacter,
         [](ZuViconArray& a) {
             EXPECT_EQ(a.GetInt8(), 65);
             EXPECT_EQ(a.GetChar(0), 'A');
             EXPECT_EQ(a.GetChar(1), '\0');
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZuViconArray a;
        ASSERT_TRUE(a.Create(c.data, c.type, {1}));
        c.check(a);
    }
    // Values without elements answer 0 and store nothing.
    ZuViconArray empty;
    EXPECT_EQ(empty.GetInt32(), 0);
    EXPECT_EQ(empty.SetInt32(5), 0);
    EXPECT_EQ(empty.GetText(), nullptr);
    ZuViconArray none;
    ASSERT_TRUE(none.Create(nullptr, ZuViconArray::eInt16, {0}));
    EXPECT_EQ(none.SetInt16(5), 0);
    EXPECT_EQ(none.GetInt16(), 0);
    int dims[2] = {1, 1};
    std::int32_t raw = 9;
    ZuViconArray unknown;
    unknown.Wrap(&raw, dims, 0x3, 1);
    EXPECT_EQ(unknown.GetInt32(), 0);
    EXPECT_EQ(unknown.SetInt32(4), 0);
    // The refused store must not have reached the caller's variable.
    EXPECT_EQ(raw, 9);

    struct Store
    {
        std::uint32_t type;
        double value;
        double stored;
    };
    // 300 keeps its low byte, 300 - 256 = 44. 1000000255 is a multiple of 256 plus 255, which is
    // -1 as a signed byte.
    const Store stores[] = {
        {ZuViconArray::eUInt8, 300, 44},   {ZuViconArray::eInt16, -2.7, -2},      {ZuViconArray::eFloat, 7, 7},
        {ZuViconArray::eUInt16, -1, 65535}, {ZuViconArray::eDouble, 0.1, 0.1},    {ZuViconArray::eInt8, 1000000255, -1},
        {ZuViconArray::eUInt32, NAN, 0},    {ZuViconArray::eCharacter, 66, 66},
    };
    for (const Store& s : stores)
    {
        ZuViconArray a;
        ASSERT_TRUE(a.Create(nullptr, s.type, {1}));
        // A setter returns what the element holds after conversion, not its argument, and the
        // getter then confirms the same value from storage.
        EXPECT_EQ(a.SetDouble(s.value), s.stored) << std::hex << s.type << " " << s.value;
        EXPECT_EQ(a.GetDouble(), s.stored);
    }
    ZuViconArray shorts;
    ASSERT_TRUE(shorts.Create(nullptr, ZuViconArray::eInt16, {1}));
    // 70000 - 65536 = 4464.
    EXPECT_EQ(shorts.SetInt32(70000), 4464);
    EXPECT_EQ(shorts.SetFloat(-2.7f), -2.0f);
    EXPECT_EQ(shorts.SetUInt8(250), 250);
}

TEST(ZuViconParameter, RowsOfAnyDimension)
{
    ZuViconArray one;
    ASSERT_TRUE(one.Create(const_cast<char*>("abc"), ZuViconArray::eCharacter, {3}));
    ZuViconArray two;
    ASSERT_TRUE(two.Create(const_cast<char*>("abcdefgh"), ZuViconArray::eCharacter, {2, 4}));
    std::int16_t values[24];
    // Each element equals its own index, so the first value of a row shows directly where the row
    // starts.
    for (int i = 0; i < 24; ++i)
        values[i] = static_cast<std::int16_t>(i);
    ZuViconArray three;
    ASSERT_TRUE(three.Create(values, ZuViconArray::eInt16, {2, 3, 4}));
    struct Case
    {
        const char* what;
        std::function<ZuViconArray()> row;
        int ndims;
        std::int64_t count;
        int first;  // the first element, as int
    };
    // Taking a row removes the slowest dimension. An element and an out-of-range row both report 0
    // dimensions, so only the count, 1 or 0, tells them apart. Row 1 of the 2 x 3 x 4 array starts
    // at 1 x 12 = 12, and its row 2 at 12 + 2 x 4 = 20.
    const Case cases[] = {
        {"one dimension, element 1", [&] { return one.Row(1); }, 0, 1, 'b'},
        {"one dimension, past the end", [&] { return one.Row(3); }, 0, 0, 0},
        {"two dimensions, row 1", [&] { return two.Row(1); }, 1, 4, 'e'},
        {"two dimensions, row 2", [&] { return two.Row(2); }, 0, 0, 0},
        {"two dimensions, row -1", [&] { return two.Row(-1); }, 0, 0, 0},
        {"three dimensions, row 1", [&] { return three.Row(1); }, 2, 12, 12},
        {"a row of a row", [&] { return three.Row(1).Row(2); }, 1, 4, 20},
        {"a row of an element", [&] { return one.Row(0).Row(0); }, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The row of a row is read after the intermediate row is gone, so it must not depend on
        // that temporary.
        ZuViconArray row = c.row();
        EXPECT_EQ(row.GetDimensionCount(), c.ndims);
        EXPECT_EQ(row.GetElementCount(), c.count);
        EXPECT_EQ(row.GetInt32(), c.first);
    }
    ZuViconArray row = two.Row(1);
    EXPECT_EQ(row.GetDimension(0), 4);
    EXPECT_EQ(row.GetChar(3), 'h');
    EXPECT_EQ(row.GetChar(4), '\0');
    EXPECT_EQ(three.Row(1).GetDimension(1), 4);
}

TEST(ZuViconParameter, WritingRefusesWhatTheRecordCannotHold)
{
    // A dimension takes one byte in the record, so 256 is a valid array size that cannot be
    // written.
    int tooWide[1] = {256};
    ZuViconArray wide;
    ASSERT_TRUE(wide.Create(nullptr, ZuViconArray::eCharacter, 1, tooWide));
    EXPECT_EQ(Written(ZuViconParameter("WIDE", 1, false, nullptr, &wide)), "refused");
    ZuViconArray doubles;
    ASSERT_TRUE(doubles.Create(nullptr, ZuViconArray::eDouble, {2}));
    EXPECT_EQ(Written(ZuViconParameter("D", 1, false, nullptr, &doubles)), "refused");
    // 255 x 255 words: beyond the offset word.
    ZuViconArray large;
    // 255 x 255 words need 130050 bytes, while the same shape in characters needs 65025 and stays
    // below the offset limit of 65535.
    ASSERT_TRUE(large.Create(nullptr, ZuViconArray::eInt16, {255, 255}));
    EXPECT_EQ(Written(ZuViconParameter("L", 1, false, nullptr, &large)), "refused");
    ZuViconArray fits;
    ASSERT_TRUE(fits.Create(nullptr, ZuViconArray::eCharacter, {255, 255}));
    std::string bytes = Written(ZuViconParameter("L", 1, false, nullptr, &fits));
    // 3 bytes for name length, id and the one-letter name, 2 for the offset, 4 for type, dimension
    // count and two dimensions, then the characters and the description length.
    EXPECT_EQ(bytes.size(), 3 + 2 + 4 + 255u * 255 + 1);
    // Names are cut to 127 bytes and read back so.
    std::string name(200, 'q');
    Records back = Walk(Written(ZuViconParameter(name.c_str(), -3, false, nullptr, nullptr)));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->GetNameLength(), 127);
    EXPECT_EQ(back[0]->GetGroupId(), 3);

    EXPECT_FALSE(wide.Create(nullptr, 0x7, {1}));
    EXPECT_FALSE(wide.Create(nullptr, ZuViconArray::eInt16, {-1}));
    std::vector<int> many(256, 1);
    EXPECT_FALSE(wide.Create(nullptr, ZuViconArray::eInt16, 256, many.data()));
    // The product is 2^32, which would wrap to 0 in 32 bits and look like an empty array.
    EXPECT_FALSE(wide.Create(nullptr, ZuViconArray::eInt16, {65536, 65536}));
    ZuHeapSetFailureHook([](std::size_t) { return true; });
    EXPECT_FALSE(wide.Create(nullptr, ZuViconArray::eInt16, {2}));
    // The hook is global, so it has to be removed before later code allocates.
    ZuHeapSetFailureHook(nullptr);
    // The array held 256 elements after its first Create, so the failed attempts must not leave
    // the old contents in place.
    EXPECT_EQ(wide.GetElementCount(), 0);
}

TEST(ZuViconParameter, PointGroupWrittenAndWalkedBack)
{
    Stream stream = Stream::Room(1024);
    ZuViconLoaderBase writer;
    writer.SetFile(stream.File());
    ZuViconHeader& h = writer.Header();
    h.pointCount = 2;
    h.firstFrame = 10;
    h.lastFrame = 12;
    h.scale = -1.0f;
    h.frameRate = 60.0f;
    h.dataStart = 0;
    ASSERT_TRUE(writer.WritePointParameters());
    std::string section = stream.Written();

    // The first four bytes are the section's own header, not a record. The walk uses DEC because
    // WriteFloat produces DEC numbers.
    Records r = Walk(section.substr(4), kDec);
    ASSERT_EQ(r.size(), 9u);
    const char* names[] = {"POINT", "USED", "FRAMES", "DATA_START", "SCALE", "RATE", "X_SCREEN", "Y_SCREEN", "UNITS"};
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_TRUE(r[i]->NameIs(names[i])) << i;
        EXPECT_EQ(r[i]->GetGroupId(), 1) << i;
        EXPECT_EQ(r[i]->IsGroup(), i == 0) << i;
        EXPECT_FALSE(r[i]->IsLocked()) << i;
    }
    EXPECT_EQ(r[1]->GetData()->GetInt32(), 2);
    // Both end frames count: 12 - 10 + 1 = 3.
    EXPECT_EQ(r[2]->GetData()->GetInt32(), 3);
    EXPECT_EQ(r[3]->GetData()->GetInt32(), 0);
    EXPECT_EQ(r[4]->GetData()->GetFloat(), -1.0f);
    EXPECT_EQ(r[5]->GetData()->GetFloat(), 60.0f);
    EXPECT_EQ(Chars(r[6]->GetData()), "+X");
    EXPECT_EQ(Chars(r[7]->GetData()), "+Z");
    EXPECT_EQ(Chars(r[8]->GetData()), "mm  ");
    // The single 16-bit values: dimension count 0 and offset word 7.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(Written(*r[i]).substr(2 + r[i]->GetNameLength(), 4), std::string("\x07\x00\x02\x00", 4)) << i;
}

TEST(ZuViconParameter, TheWalkStopsAtTheDataStartBlock)
{
    // The name has 122 characters; with length byte, id, 2-byte offset and description length the
    // record takes 127. Four records and the 4-byte section header fill 4 + 4 x 127 = 512 bytes,
    // exactly one block. The first letter tells the records apart.
    auto Name = [](int i) { return std::string(1, static_cast<char>('A' + i)) + std::string(121, 'x'); };
    struct Case
    {
        const char* what;
        int parameterBlock;
        int dataStart;
        int seen;
    };
    // Records of 127 bytes: four fill the section's first block.
    const Case cases[] = {
        {"data in block 3", 2, 3, 4},
        {"data in block 2 (before the section)", 3, 2, 10},
        {"data in block 5", 2, 5, 10},
        {"section in block 3, data in block 4", 3, 4, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        File file;
        file.format = kDec;
        file.header.parameterBlock = c.parameterBlock;
        file.header.dataStart = c.dataStart;
        for (int i = 0; i < 10; ++i)
            file.records.push_back(Group(Name(i), 1));
        Stream stream(Build(file));
        ZuViconLoaderBase loader;
        // The number form must be set before the header is read, because the header's words are
        // decoded with it.
        loader.SetFileProcessor(ZuViconLoaderBase::DetectProcessor(stream.File()));
        ASSERT_EQ(loader.GetFileProcessor(), ZuViconProcessorDec);
        ASSERT_TRUE(loader.ReadHeaderBlock(stream.File()));
        // The header counts blocks from 1, SeekBlock from 0.
        ASSERT_TRUE(loader.SeekBlock(loader.Header().parameterBlock - 1));
        ASSERT_EQ(loader.SkipBytes(4), 4);
        int seen = 0;
        while (ZuViconParameter* p = loader.ReadRecord())
        {
            EXPECT_TRUE(p->NameIs(Name(seen).c_str()));
            ++seen;
            delete p;
        }
        // The data start limits the walk only when it lies after the section: block 3 after a
        // section at block 2 leaves one block and four records, while a data start before the
        // section is ignored and all ten are read.
        EXPECT_EQ(seen, c.seen);
    }
}

}  // namespace

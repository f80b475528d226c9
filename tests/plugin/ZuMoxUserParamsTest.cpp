/*
 * Checks the parameter table that holds each import and export option as text under a fixed index.
 * The tests write through one typed setter or as raw text and read back through another accessor,
 * which pins down the text forms and what unusable text gives. Others compare the whole table
 * before and after a call, to show which entries a reset, a unit detection or a settings file may
 * touch. The index ranges written out here follow the order of the base table, so moving an entry
 * means updating them.
 */
#include "UserParamsFixture.h"

#include "CommaLocale.h"
#include "ScratchDir.h"
#include "base/ZuSettingsFile.h"

#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

using namespace paramtest;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

// Kept apart from its test so that the same expectations can run a second time under a
// decimal-comma locale.
void ExpectTextForms()
{
    FixedHostParams params;
    struct FloatCase
    {
        double value;
        const char* text;
    } floats[] = {
        {30.0, "30.000000"},
        {25.0, "25.000000"},
        {0.00009, "0.000090"},
        {-1.0, "-1.000000"},
        {1e-7, "0.000000"},
        {1e38, "99999996802856924650656260769173209088.000000"},
        {1e300, "inf"},
        {std::nan(""), "nan"},
        {Inf, "inf"},
    };
    // Values pass through single precision and are written with six decimals. So 1e38 comes back
    // as the nearest float, 1e300 exceeds the float range and becomes "inf", and 1e-7 is rounded
    // away to "0.000000".
    for (const FloatCase& c : floats) {
        params.SetFloat(eParamExportSamplingRate, c.value);
        EXPECT_STREQ(params.GetText(eParamExportSamplingRate), c.text) << c.value;
    }
    params.SetFloat(eParamExportSamplingRate, 25.0);
    EXPECT_EQ(params.GetDouble(eParamExportSamplingRate), 25.0);

    struct BoolCase
    {
        const char* text;
        bool value;
    } bools[] = {{"true", true}, {"True", false}, {"true ", false}, {"TRUE", false}, {"", false}, {"1", false}};
    // Exactly "true" in lower case counts as true; a capital, a trailing space or "1" reads as
    // false.
    for (const BoolCase& c : bools) {
        params.SetText(eParamImportAnimation, c.text);
        EXPECT_EQ(params.GetBool(eParamImportAnimation), c.value) << '"' << c.text << '"';
    }
    params.SetBool(eParamImportAnimation, false);
    EXPECT_STREQ(params.GetText(eParamImportAnimation), "false");

    struct DoubleCase
    {
        const char* text;
        double value;
    } doubles[] = {{"  2.5x", 2.5}, {"+3", 3.0}, {"", 0.0}, {"abc", 0.0}, {"1e400", Inf}, {"0,5", 0.0}};
    // Leading spaces and a plus sign are accepted and reading stops at the first character that
    // does not fit: "  2.5x" gives 2.5, and "0,5" stops at the comma and gives 0. Text without a
    // number gives 0 as well, so a reader can't tell it from a stored zero.
    for (const DoubleCase& c : doubles) {
        params.SetText(eParamImportUnrollPrec, c.text);
        EXPECT_EQ(params.GetDouble(eParamImportUnrollPrec), c.value) << '"' << c.text << '"';
    }
}

}  // namespace

TEST(ZuMoxUserParams, BuildTableGivesTheBaseTable)
{
    FixedHostParams params;
    ASSERT_EQ(params.GetCount(), int(eParamBaseCount));
    for (int i = 0; i < params.GetCount(); ++i) {
        const ZuMoxUserParamEntry* entry = params.GetEntry(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->GetKey(), Table[i].key) << i;
        EXPECT_EQ(entry->GetKind(), Table[i].kind) << i;
        EXPECT_STREQ(entry->GetValue(), Table[i].value) << i;
    }
    params.SetText(eParamAsciiMox, "changed");
    // The count is 3 although there are no rows, so the call must not go by the count alone.
    params.AppendEntries(nullptr, 3);
    params.BuildTable();
    EXPECT_EQ(params.GetCount(), int(eParamBaseCount)) << "the table is rebuilt, not extended";
    EXPECT_STREQ(params.GetText(eParamAsciiMox), "false");
    EXPECT_EQ(params.loads + params.saves, 0) << "nothing persists by itself";
}

// The base table fills indexes 0 to 50, so the two appended rows land on 51 and 52 and the count
// becomes 53.
TEST(ZuMoxUserParams, AppendedEntriesCopyTheirRows)
{
    FixedHostParams params;
    const ZuMoxUserParamSpec rows[] = {{"kFirst", eUserParamNumber, "-1"}, {"kSecond", eUserParamText, "t"}};
    params.AppendEntries(rows, 2);
    ASSERT_EQ(params.GetCount(), 53);
    EXPECT_STREQ(params.GetEntry(51)->GetKey(), "kFirst");
    EXPECT_EQ(params.GetEntry(51)->GetKind(), eUserParamNumber);
    EXPECT_EQ(params.GetDouble(51), -1.0);
    EXPECT_STREQ(params.GetEntry(52)->GetValue(), "t");
}

TEST(ZuMoxUserParams, TextForms)
{
    ExpectTextForms();
}

// Under such a locale the C library's own conversions would write "30,000000" and stop reading
// "2.5" at the point, so a settings file would depend on the user's system.
TEST(ZuMoxUserParams, TextFormsIgnoreTheProcessLocale)
{
    CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma";
    ExpectTextForms();
}

// Callers pass fixed indexes; one outside the table changes nothing.
TEST(ZuMoxUserParams, IndexesOutsideTheTableReadEmpty)
{
    FixedHostParams params;
    std::string before = Values(params);
    // The base count is the first index past the end; the two extremes catch index arithmetic that
    // would overflow.
    for (int index : {-1, int(eParamBaseCount), INT_MAX, INT_MIN}) {
        EXPECT_EQ(params.GetEntry(index), nullptr);
        params.SetText(index, "true");
        params.SetBool(index, true);
        params.SetFloat(index, 2.0);
        EXPECT_FALSE(params.GetBool(index));
        EXPECT_EQ(params.GetDouble(index), 0.0);
        EXPECT_STREQ(params.GetText(index), "");
    }
    EXPECT_EQ(Values(params), before);
}

// Export covers 2 to 27; import covers 29 to 50 and also 2 and 3, which the two share. Entries 0,
// 1 and 28 belong to neither reset and must keep their text.
TEST(ZuMoxUserParams, ResetsTouchExactlyTheirEntries)
{
    struct Case
    {
        const char* name;
        void (ZuMoxUserParams::*reset)();
        std::vector<int> entries;
        // The four precisions sit next to each other, so export has them at 17 to 20 and import at
        // 40 to 43.
        int firstPrecision;  // T, R, S, O from here
    } cases[] = {
        {"export", &ZuMoxUserParams::ResetExportDefaults, {}, 17},
        {"import", &ZuMoxUserParams::ResetImportDefaults, {2, 3}, 40},
    };
    for (int i = 2; i <= 27; ++i)
        cases[0].entries.push_back(i);
    for (int i = 29; i <= 50; ++i)
        cases[1].entries.push_back(i);
    const char* precisions[] = {"0.009", "0.00009", "0.009", "0.004"};
    for (const Case& c : cases) {
        std::map<int, std::string> expected;
        for (int i : c.entries)
            expected[i] = Table[i].value;
        // These four overwrite the table values just stored, because a reset gives its own
        // precisions and not those of a newly built table.
        for (int k = 0; k < 4; ++k)
            expected[c.firstPrecision + k] = precisions[k];
        FixedHostParams params;
        // Filling the table with a marker makes a write visible even where the reset puts back the
        // table's own value.
        for (int i = 0; i < params.GetCount(); ++i)
            params.SetText(i, "x");
        (params.*c.reset)();
        std::map<int, std::string> changed;
        for (int i = 0; i < params.GetCount(); ++i)
            if (params.GetText(i) != "x")
                changed[i] = params.GetText(i);
        EXPECT_EQ(changed, expected) << c.name;
    }
    // The translation precision shows the difference: 0.00009 in a new table, 0.009 after a reset.
    FixedHostParams fresh;
    EXPECT_EQ(fresh.GetDouble(eParamExportCstKeyRedTPrec), 0.00009);
    fresh.ResetExportDefaults();
    EXPECT_EQ(fresh.GetDouble(eParamExportCstKeyRedTPrec), 0.009);
}

// Export multiplies the host's factor 2.0 by the centimetres in a unit, so inches give 2 x 2.54 =
// 5.08. The odd last digits come from single precision: miles give 321868.8, whose nearest float
// prints as 321868.812500. An unknown code leaves the text alone but still sets a scale, 1 for
// import and the bare 2.0 for export.
TEST(ZuMoxUserParams, DetectUnitsByCode)
{
    struct Case
    {
        int code;
        const char* importText;  // null: unchanged
        const char* importScale;
        const char* exportText;  // null: unchanged
        const char* exportScale;  // the host's 2.0 times the centimetres per unit
    } cases[] = {
        {0, "Detected destination world unit = Unit\n1 centimeter = 1 unit", "1.000000",
         "Detected source world unit = Unit\n1 unit = 1 centimeter", "2.000000"},
        {1, "Detected destination world unit = Inches\n1 centimeter = 0.3937000 inches", "0.393700",
         "Detected source world unit = Inch\n1 inch = 2.54 centimeters", "5.080000"},
        {2, "Detected destination world unit = Feet\n1 centimeter = 0.0328080 feet", "0.032808",
         "Detected source world unit = Feet\n1 feet = 30.48 centimeters", "60.959999"},
        {3, "Detected destination world unit = Yard\n1 centimeter = 0.010936 yards", "0.010936",
         "Detected source world unit = Yard\n1 yard = 91.44 centimeters", "182.880005"},
        {4, "Detected destination world unit = Miles\n1 centimeter = 0.0000062 miles", "0.000006",
         "Detected source world unit = Mile\n1 mile = 160934.4 centimeters", "321868.812500"},
        {5, "Detected destination world unit = Millimeters\n1 centimeter = 10 millimeters", "10.000000",
         "Detected source world unit = Millimeter\n1 millimeter = 0.1 centimeters", "0.200000"},
        {6, "Detected destination world unit = Centimeters\n1 centimeter = 1 centimeter", "1.000000",
         "Detected source world unit = Centimeter\n1 centimeter = 1 centimeter", "2.000000"},
        {7, "Detected destination world unit = Meter\n1 centimeter = 0.01 meter", "0.010000",
         "Detected source world unit = Meter\n1 meter = 100 centimeters", "200.000000"},
        {8, "Detected destination world unit = Kilometer\n1 centimeter = 0.00001 kilometer", "0.000010",
         "Detected source world unit = Kilometer\n1 kilometer = 100000 centimeters", "200000.000000"},
        {9, nullptr, "1.000000", nullptr, "2.000000"},
        {-1, nullptr, "1.000000", nullptr, "2.000000"},
    };
    for (const Case& c : cases) {
        for (bool textOnly : {false, true}) {
            SCOPED_TRACE(testing::Message() << "code " << c.code << (textOnly ? ", text only" : ""));
            FixedHostParams params;
            params.unitCode = c.code;
            // Marker values in both directions' entries show whether a call left the text or the
            // scale untouched.
            for (int index : {eParamExportMasterUnitStr, eParamImportMasterUnitStr})
                params.SetText(index, "before");
            for (int index : {eParamExportMasterScale, eParamImportMasterScale})
                params.SetText(index, "7");

            // Import has to run first: the check below expects that the host has not yet been
            // asked for a factor, and the export call does ask, even when it changes the text
            // alone.
            params.DetectUnits(true, textOnly);
            EXPECT_STREQ(params.GetText(eParamImportMasterUnitStr), c.importText ? c.importText : "before");
            EXPECT_STREQ(params.GetText(eParamImportMasterScale), textOnly ? "7" : c.importScale);
            EXPECT_EQ(params.askedCode, -100) << "the import factor is the unit's own";

            params.DetectUnits(false, textOnly);
            EXPECT_EQ(params.askedCode, c.code);
            EXPECT_STREQ(params.GetText(eParamExportMasterUnitStr), c.exportText ? c.exportText : "before");
            EXPECT_STREQ(params.GetText(eParamExportMasterScale), textOnly ? "7" : c.exportScale);
            EXPECT_STREQ(params.GetUnitText(true), params.GetText(eParamImportMasterUnitStr));
            EXPECT_STREQ(params.GetUnitText(false), params.GetText(eParamExportMasterUnitStr));
        }
    }
}

// The import reads its scale and rate through these accessors only: a stored
// value that no size or period can rest on gives the table default.
TEST(ZuMoxUserParams, ScaleAndRateFallBackOnUnusableValues)
{
    // Zero, negative, infinite and unreadable values fall back to scale 1 and rate 30. A tiny
    // positive value such as 1e-30 is accepted, and comes back without rounding to single
    // precision.
    struct Case
    {
        const char* text;
        double scale;
        double rate;
    } cases[] = {
        {"0", 1.0, 30.0},      {"-2", 1.0, 30.0},    {"nan", 1.0, 30.0},     {"inf", 1.0, 30.0},
        {"-inf", 1.0, 30.0},   {"abc", 1.0, 30.0},   {"0.000000", 1.0, 30.0}, {"2.5", 2.5, 2.5},
        {"1e-30", 1e-30, 1e-30},
    };
    for (const Case& c : cases) {
        for (bool import : {true, false}) {
            FixedHostParams params;
            params.SetText(import ? eParamImportMasterScale : eParamExportMasterScale, c.text);
            params.SetText(import ? eParamImportSamplingRate : eParamExportSamplingRate, c.text);
            EXPECT_EQ(params.GetMasterScale(import), c.scale) << c.text;
            EXPECT_EQ(params.GetSamplingRate(import), c.rate) << c.text;
            // The fallback happens on reading, so the stored text survives and would be saved
            // again as it was.
            EXPECT_STREQ(params.GetText(import ? eParamImportMasterScale : eParamExportMasterScale), c.text)
                << "the entry keeps its text";
        }
    }
    FixedHostParams params;
    params.SetMasterScale(0.5, true);
    params.SetSamplingRate(24.0, false);
    EXPECT_STREQ(params.GetText(eParamImportMasterScale), "0.500000");
    EXPECT_STREQ(params.GetText(eParamExportSamplingRate), "24.000000");
    // Still the table's own "1.0" and not "1.000000", which shows that setting the import scale
    // did not write the export entry.
    EXPECT_STREQ(params.GetText(eParamExportMasterScale), "1.0");
}

// The two directions are not full inverses. A mode outside 0 to 2 gives an empty text, and an
// empty, null or unknown text reads as 1, so mode 3 would come back as merge. The comparison is
// exact: "kcreate" and "kCreate " both fall to 1 as well.
TEST(ZuMoxUserParams, LoadModeTexts)
{
    struct Case
    {
        int mode;
        const char* text;
    } cases[] = {{0, "kExclusiveMerge"}, {1, "kMerge"}, {2, "kCreate"}, {3, ""}, {5, ""}, {-1, ""}};
    for (const Case& c : cases)
        EXPECT_STREQ(LoadModeToText(c.mode), c.text) << c.mode;
    struct Back
    {
        const char* text;
        int mode;
    } backs[] = {{"kExclusiveMerge", 0}, {"kMerge", 1}, {"kCreate", 2}, {"merge", 1},
                 {"kcreate", 1},         {"kCreate ", 1}, {"", 1},      {"create", 1}};
    for (const Back& b : backs)
        EXPECT_EQ(TextToLoadMode(b.text), b.mode) << '"' << b.text << '"';
    EXPECT_EQ(TextToLoadMode(nullptr), 1);
}

TEST(ZuMoxUserParams, SettingsFileForm)
{
    ScratchDir dir;
    FixedHostParams stored;
    // A distinct text per index makes two swapped entries show up when the file is read back.
    for (int i = 0; i < stored.GetCount(); ++i)
        stored.SetText(i, ("value " + std::to_string(i)).c_str());
    {
        // The settings object is destroyed at the end of the block, before the file is read, so
        // the check does not depend on when the object writes.
        ZuSettingsFile file("options.txt", dir.Root().c_str());
        stored.Store(file, "Import");
    }
    std::string text = dir.ReadBytes("options.txt");
    // The file order differs from the index order in two places: entry 0 comes after 4 and entry 1
    // after 29. Entries 15 and 38 are not stored.
    const int order[] = {2,  3,  4,  0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 16, 17, 18,
                         19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 1,  30, 31, 32, 33, 34,
                         35, 36, 37, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50};
    std::size_t at = 0;
    // The search position moves forward alone, so a key written ahead of its predecessor is not
    // found and ends the test.
    for (int index : order) {
        std::size_t found = text.find(std::string(Table[index].key), at);
        ASSERT_NE(found, std::string::npos) << Table[index].key << " in its place:\n" << text;
        at = found;
    }
    for (int left : {15, 38})
        EXPECT_EQ(text.find(Table[left].key), std::string::npos) << Table[left].key;

    FixedHostParams retrieved;
    // An entry that the file does not carry must come through Retrieve with the value it had.
    retrieved.SetText(eParamExportPivotToNull, "kept");
    {
        ZuSettingsFile file("options.txt", dir.Root().c_str());
        retrieved.Retrieve(file, "Import");
    }
    for (int index : order)
        EXPECT_STREQ(retrieved.GetText(index), stored.GetText(index)) << index;
    EXPECT_STREQ(retrieved.GetText(eParamExportPivotToNull), "kept");
    EXPECT_STREQ(retrieved.GetText(eParamImportNullsToPivot), "false");

    // A section without the keys changes nothing.
    dir.WriteBytes("other.txt", "[Other]\nkShowWarnings = false\n");
    // The file does hold a key of the table, but under another section name, so it must not be
    // picked up.
    FixedHostParams untouched;
    std::string before = Values(untouched);
    ZuSettingsFile other("other.txt", dir.Root().c_str());
    untouched.Retrieve(other, "Import");
    EXPECT_EQ(Values(untouched), before);
}

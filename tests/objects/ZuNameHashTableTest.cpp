/*
 * Tests a table that stores names in numbered slots, hashes them into buckets, keeps their texts
 * in a shared buffer and adds or raises a number when a name is taken. The first tests pin down
 * single rules with fixed names. The last one runs random operations on the table and on
 * PlainNameTable, a slow model built from vectors, and compares their answers after every step.
 * The model calls the same NormalizeName and HashName as the code under test, so those two are
 * checked by the fixed cases and not by the comparison.
 */
#include "objects/ZuNameHashTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Only the addresses are used, as eight distinct values that are never null.
int g_values[8];
void* Value(int i)
{
    return &g_values[i];
}

// Stores each text through MakeUnique and answers what was stored.
std::string Store(ZuNameHashTable& table, const char* text, int value = 0)
{
    // A std::string cannot be built from null, so a refused name is turned into text the tests can
    // compare.
    const char* stored = table.MakeUnique(text, Value(value));
    return stored ? stored : "(null)";
}

} // namespace

TEST(ZuNameHashTableTest, NormalizeNameTrimsAndFindsTheNumber)
{
    // name is the part before the counting digits, not the whole result. "Cube12" keeps all 6
    // characters, its digits start at 4, and the first 4 give "Cube". When no digits count, suffix
    // equals the length, as 8 for "clip.mp4"; in "clip.mp45" only the 5 counts.
    struct Case
    {
        const char* text;
        const char* name;
        int suffix;
    } cases[] = {
        {"  Cube  ", "Cube", 4},       {"   ", "Default", 7},     {"", "Default", 7},
        {"Cube12", "Cube", 4},         {"12", "", 0},            {"clip.mp4", "clip.mp4", 8},
        {"clip.mp45", "clip.mp4", 8},  {"clip.mpg7", "clip.mpg7", 9}, {"a.sd2", "a.sd2", 5},
        {".mp4", ".mp4", 4},           {"x1.mp", "x1.mp", 5},    {"Cube 3", "Cube ", 5},
    };
    for (const Case& c : cases) {
        ZuString name;
        // Starts at a value no case expects, so a suffix that was never written shows up.
        int suffix = -1;
        int length = NormalizeName(c.text, name, &suffix);
        EXPECT_EQ(length, name.GetLen()) << c.text;
        EXPECT_EQ(std::string(name.Left(suffix)), c.name) << c.text;
        EXPECT_EQ(suffix, c.suffix) << c.text;
    }
}

TEST(ZuNameHashTableTest, MakeUniqueNumbersTakenNames)
{
    ZuNameHashTable table(10, 64);
    EXPECT_EQ(Store(table, "Cube"), "Cube");
    EXPECT_EQ(Store(table, "Cube"), "Cube 1");
    EXPECT_EQ(Store(table, " Cube "), "Cube 2");
    EXPECT_EQ(Store(table, "cube"), "cube") << "a different case lands in another bucket";
    EXPECT_EQ(Store(table, "Cube1"), "Cube1");
    // A name that ends in a number is counted on without a space: "Cube1" gives "Cube2", whereas
    // "Cube" gave "Cube 1".
    EXPECT_EQ(Store(table, "Cube1"), "Cube2");
    EXPECT_EQ(Store(table, "Node007"), "Node007");
    // The digits are read as a number, so leading zeros are lost: 007 plus 1 is 8.
    EXPECT_EQ(Store(table, "Node007"), "Node8");

    EXPECT_EQ(Store(table, "Light9"), "Light9");
    EXPECT_EQ(Store(table, "Light10"), "Light10");
    // Counting starts at 10, which is taken by the line above, and goes on to 11.
    EXPECT_EQ(Store(table, "Light9"), "Light11");

    EXPECT_EQ(Store(table, "clip.mp4"), "clip.mp4");
    EXPECT_EQ(Store(table, "clip.mp4"), "clip.mp4 1") << "the digit after .mp is no counter";

    // Blanks alone are trimmed and replaced by "Default", but an empty or null text is refused and
    // stores nothing.
    EXPECT_EQ(Store(table, "  "), "Default");
    EXPECT_EQ(Store(table, ""), "(null)");
    EXPECT_EQ(table.MakeUnique(nullptr, Value(0)), nullptr);
    EXPECT_EQ(Store(table, "  "), "Default 1");
}

TEST(ZuNameHashTableTest, NamesOfAnyLengthAndHugeNumbers)
{
    ZuNameHashTable table(4, 4);
    std::string longName(5000, 'n');
    EXPECT_EQ(Store(table, longName.c_str()), longName);
    EXPECT_EQ(Store(table, longName.c_str()), longName + " 1");
    EXPECT_EQ(table.Lookup((longName + " 1").c_str()), Value(0));

    // Too many digits to count on: the number stays part of the name.
    std::string huge = "Part" + std::string(40, '9');
    EXPECT_EQ(Store(table, huge.c_str()), huge);
    EXPECT_EQ(Store(table, huge.c_str()), huge + " 1");
    // Eighteen nines are the largest number still counted on. Adding 1 gives nineteen digits,
    // which would themselves count as too long if that name came again.
    std::string big = "Part999999999999999999";
    EXPECT_EQ(Store(table, big.c_str()), big);
    EXPECT_EQ(Store(table, big.c_str()), "Part1000000000000000000") << "eighteen digits still count";
}

TEST(ZuNameHashTableTest, LookupIgnoresCaseOnlyWithinABucket)
{
    // Zero bits still give two buckets. Each of the four letters differs by 32 between the cases,
    // 128 in all, so both spellings fall into the same one of two buckets but into different ones
    // of the wide table.
    ZuNameHashTable two(0, 8);
    EXPECT_EQ(two.GetBucketCount(), 2);
    two.MakeUnique("cube", Value(1));
    EXPECT_EQ(two.Lookup("CUBE"), Value(1)) << "the sums differ by 128, an even number";
    EXPECT_EQ(two.Lookup("cube"), Value(1));

    ZuNameHashTable wide(10, 8);
    wide.MakeUnique("cube", Value(1));
    EXPECT_EQ(wide.Lookup("CUBE"), nullptr);
    EXPECT_EQ(wide.Lookup("cube"), Value(1));
    EXPECT_EQ(wide.Lookup(""), nullptr);
    EXPECT_EQ(wide.Lookup(nullptr), nullptr);
    EXPECT_EQ(wide.Lookup("cub"), nullptr);
}

TEST(ZuNameHashTableTest, RemoveReusesSlotAndBufferSpace)
{
    ZuNameHashTable table(10, 2);
    table.MakeUnique("First", Value(1));
    table.MakeUnique("Second", Value(2));
    // Each text takes its length plus one for the terminator, so the two names use 6 + 7 = 13.
    // "Third" begins there, and removing it brings the use back to 13.
    int used = table.GetBufferUsed();
    const char* third = table.MakeUnique("Third", Value(3));
    table.Remove("Third");
    EXPECT_EQ(table.GetBufferUsed(), used);
    EXPECT_EQ(table.GetSlotCount(), 2);
    const char* again = table.Insert(Value(4), table.Hash("Fourth"), "Fourth", 6);
    EXPECT_EQ(again, third) << "the removed text's space is reused";
    EXPECT_STREQ(table.GetNameAt(2), "Fourth");

    // A removal in the middle leaves the slot in place with a placeholder text and a null value,
    // so the numbers of the later slots do not change.
    table.Remove("First");
    EXPECT_STREQ(table.GetNameAt(0), ZuNameHashTable::EmptySpaceText);
    EXPECT_EQ(table.GetValueAt(0), nullptr);
    EXPECT_EQ(table.GetNameAt(3), nullptr);
    EXPECT_EQ(table.GetNameAt(-1), nullptr);
    EXPECT_EQ(table.Lookup("First"), nullptr);
    EXPECT_EQ(table.Lookup("Second"), Value(2));
    EXPECT_STREQ(table.FindValueText(Value(2)), "Second");
    EXPECT_EQ(table.FindValueText(Value(1)), nullptr);

    // Removing the texts at the end reclaims the space of the earlier removal.
    table.Remove("Fourth");
    // "Second" is now the last text, and "First" before it is already gone. No live text is left,
    // so the use drops from 13 straight to 0.
    table.Remove("Second");
    EXPECT_EQ(table.GetBufferUsed(), 0);
    EXPECT_EQ(table.GetSlotCount(), 0);
    EXPECT_EQ(Store(table, "First", 5), "First") << "a removed name is free again";
    EXPECT_EQ(table.GetSlotCount(), 1);
}

TEST(ZuNameHashTableTest, RemoveGoesByTextAndClearEmptiesEverything)
{
    ZuNameHashTable table(3, 1);
    // The first copy stays "Bone" and the others become "Bone 1" to "Bone 39", so the number in a
    // name equals its i.
    for (int i = 0; i < 40; ++i)
        table.MakeUnique("Bone", Value(i % 8));
    EXPECT_EQ(table.GetSlotCount(), 40);
    EXPECT_EQ(table.Lookup("Bone 39"), Value(39 % 8));
    // With 3 bits there are 8 buckets, and the 32 between b and B is a multiple of 8. The other
    // spelling therefore reaches the same bucket and removes "Bone 7".
    table.Remove("bone 7");
    EXPECT_EQ(table.Lookup("Bone 7"), nullptr);
    // Numbers are tried from 1 upwards, so the gap at 7 is filled before 40 is reached, and the
    // slot count returns to 40.
    EXPECT_EQ(Store(table, "Bone"), "Bone 7");
    table.Remove("Nothing");
    EXPECT_EQ(table.GetSlotCount(), 40);

    table.Clear();
    EXPECT_EQ(table.GetSlotCount(), 0);
    EXPECT_EQ(table.GetBufferUsed(), 0);
    EXPECT_EQ(table.Lookup("Bone"), nullptr);
    EXPECT_EQ(Store(table, "Bone"), "Bone");
}

namespace {

// The table as plain vectors: slots taken lowest free first, buckets as
// lists walked from their end, the buffer's use counted from the texts'
// offsets, and MakeUnique trying every number from its first.
class PlainNameTable
{
public:
    // The mask is one less than the number of buckets: 3 bits give mask 7 and 8 buckets, and 0 or
    // fewer bits give mask 1 and 2 buckets.
    explicit PlainNameTable(int bits) : m_mask(bits <= 0 ? 1 : (1 << bits) - 1), m_buckets(size_t(m_mask) + 1) {}

    // Walks from the end of the bucket, so the latest of several equal texts wins; Insert can
    // store such duplicates. On a miss, or for an empty text, it answers -1 and leaves position
    // untouched.
    int Find(int bucket, const std::string& text, int* position) const
    {
        if (text.empty())
            return -1;
        const std::vector<int>& slots = m_buckets[size_t(bucket & m_mask)];
        for (int i = int(slots.size()) - 1; i >= 0; --i) {
            const Slot& slot = m_slots[size_t(slots[size_t(i)])];
            if (slot.text.size() == text.size() && SameNoCase(slot.text, text)) {
                if (position)
                    *position = i;
                return slots[size_t(i)];
            }
        }
        return -1;
    }
    int Hash(const std::string& text) const { return HashName(text.c_str(), m_mask); }
    void* Lookup(const std::string& text) const
    {
        int slot = Find(Hash(text), text, nullptr);
        return slot < 0 ? nullptr : m_slots[size_t(slot)].value;
    }
    // Takes the lowest free slot and adds one only when none is free. It does not look for
    // duplicates, and the bucket is the caller's choice, so a text may sit where its own hash
    // would not find it.
    std::string Insert(void* value, int bucket, const std::string& text)
    {
        size_t slot = 0;
        while (slot < m_slots.size() && m_slots[slot].live)
            ++slot;
        if (slot == m_slots.size())
            m_slots.emplace_back();
        m_slots[slot] = Slot{true, text, value, m_used};
        m_used += int(text.size()) + 1;
        m_buckets[size_t(bucket & m_mask)].push_back(int(slot));
        return text;
    }
    std::string MakeUnique(const std::string& text, void* value)
    {
        if (text.empty())
            return "(null)";
        ZuString normal;
        int suffix = 0;
        int length = NormalizeName(text.c_str(), normal, &suffix);
        std::string name(normal.Buffer(), size_t(length));
        if (Find(Hash(name), name, nullptr) < 0)
            return Insert(value, Hash(name), name);
        // For "Bone12" the suffix starts at 4, so there are 2 digits, n is 13 and the base is
        // "Bone", giving "Bone13". For "Cube" there are none, so the base is "Cube " and n starts
        // at 1.
        int digits = length - suffix;
        unsigned long long n = 1;
        std::string base = name + " ";
        // Up to 18 digits fit an unsigned 64-bit number with ample room to count on. Longer ones
        // are treated as part of the name.
        if (digits > 0 && digits <= 18) {
            n = std::stoull(name.substr(size_t(suffix))) + 1;
            base = name.substr(0, size_t(suffix));
        }
        for (;; ++n) {
            std::string candidate = base + std::to_string(n);
            if (Find(Hash(candidate), candidate, nullptr) < 0)
                return Insert(value, Hash(candidate), candidate);
        }
    }
    void Remove(const std::string& text)
    {
        int position = -1;
        int found = Find(Hash(text), text, &position);
        if (found < 0)
            return;
        Slot& slot = m_slots[size_t(found)];
        // Only removing the text at the very end shrinks the use, down to the end of the last live
        // text. Gaps left by earlier removals are given back at that moment and not before.
        if (slot.offset + int(slot.text.size()) + 1 == m_used) {
            m_used = 0;
            for (const Slot& other : m_slots)
                if (&other != &slot && other.live)
                    m_used = std::max(m_used, other.offset + int(other.text.size()) + 1);
        }
        std::vector<int>& bucket = m_buckets[size_t(Hash(text))];
        bucket.erase(bucket.begin() + position);
        // The slot is cleared after its offset and text have been used, and before the trimming
        // below, which goes by live. Only free slots at the end are dropped, so live slots keep
        // their numbers.
        slot = Slot{};
        while (!m_slots.empty() && !m_slots.back().live)
            m_slots.pop_back();
    }
    int SlotCount() const { return int(m_slots.size()); }
    int Used() const { return m_used; }
    std::string NameAt(int slot) const
    {
        return m_slots[size_t(slot)].live ? m_slots[size_t(slot)].text : ZuNameHashTable::EmptySpaceText;
    }
    void* ValueAt(int slot) const { return m_slots[size_t(slot)].value; }

private:
    struct Slot
    {
        bool live = false;
        std::string text;
        void* value = nullptr;
        int offset = 0;
    };
    // Compares as far as a reaches, so both texts must have the same length; Find checks that
    // first.
    static bool SameNoCase(const std::string& a, const std::string& b)
    {
        for (size_t i = 0; i < a.size(); ++i)
            if (ZuFoldAsciiLower(a[i]) != ZuFoldAsciiLower(b[i]))
                return false;
        return true;
    }

    int m_mask;
    std::vector<std::vector<int>> m_buckets;
    std::vector<Slot> m_slots;
    int m_used = 0;
};

} // namespace

// Copies of few names in several cases, numbered names, direct insertions
// into any bucket, removals and lookups, with narrow and wide bucket masks:
// every answer, slot, bucket place and the buffer's use as the plain table's.
TEST(ZuNameHashTableTest, MatchesAPlainTableUnderRandomUse)
{
    // The seed is fixed, so a build repeats the same steps on each run and a failure can be
    // reached again.
    std::mt19937 random(5);
    auto pick = [&random](int below) { return int(random() % unsigned(below)); };
    auto randomName = [&]() {
        // Few stems in several spellings make collisions frequent. They include a name to be
        // trimmed, a bare number and an empty text; pick(12) must match their count.
        static const char* const stems[] = {"Cube", "cube", "CUBE", "Cube 3", "Bone12", "bone", "Light9", "clip.mp4",
                                            "  Cube ", "x", "7", ""};
        std::string name = stems[pick(12)];
        if (pick(4) == 0)
            name += (pick(2) ? " " : "") + std::to_string(pick(30));
        return name;
    };
    // These widths give 2, 8 and 1024 buckets, from crowded buckets with many case matches to
    // nearly empty ones.
    for (int bits : {0, 3, 10}) {
        SCOPED_TRACE(bits);
        ZuNameHashTable table(bits, 4);
        PlainNameTable plain(bits);
        for (int step = 0; step < 2000; ++step) {
            std::string name = randomName();
            void* value = Value(pick(8));
            // Of ten draws one inserts directly, three remove, one searches and five go through
            // MakeUnique, so the table grows while slots and buffer space are freed and taken
            // again.
            switch (pick(10)) {
            case 0: {
                // The bucket may lie beyond the mask, and both tables have to reduce it alike:
                // with 2 buckets, 37 becomes 1.
                int bucket = pick(64);
                const char* stored = table.Insert(value, bucket, name.c_str(), int(name.size()));
                ASSERT_NE(stored, nullptr);
                ASSERT_EQ(std::string(stored), plain.Insert(value, bucket, name));
                break;
            }
            case 1:
            case 2:
            case 3:
                table.Remove(name.c_str());
                plain.Remove(name);
                break;
            case 4: {
                int bucket = pick(64);
                // No search writes -2, so equal positions after a miss show that the table left
                // the output alone too.
                int position = -2;
                int expectedPosition = -2;
                ASSERT_EQ(table.Find(bucket, name.c_str(), int(name.size()), &position),
                          plain.Find(bucket, name, &expectedPosition))
                    << name;
                ASSERT_EQ(position, expectedPosition) << name;
                break;
            }
            default: {
                int kept = pick(8);
                ASSERT_EQ(Store(table, name.c_str(), kept), plain.MakeUnique(name, Value(kept))) << name;
                break;
            }
            }
            // Checked after every step, so a difference is reported at the operation that caused
            // it and not thousands of steps later.
            ASSERT_EQ(table.Lookup(name.c_str()), plain.Lookup(name)) << name;
            ASSERT_EQ(table.GetSlotCount(), plain.SlotCount()) << step;
            ASSERT_EQ(table.GetBufferUsed(), plain.Used()) << step;
        }
        for (int slot = 0; slot < plain.SlotCount(); ++slot) {
            ASSERT_EQ(std::string(table.GetNameAt(slot)), plain.NameAt(slot)) << slot;
            ASSERT_EQ(table.GetValueAt(slot), plain.ValueAt(slot)) << slot;
        }
    }
}

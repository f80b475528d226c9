/*
 * Tests how a curve stores and finds its keys: searching with a hint, inserting in time order, and
 * taking and giving back the blocks of keys and the table that refers to them. FillIndexed gives
 * each key the value of its index, so a key that has moved can be recognised by its value. The
 * memory checks read a counter shared by all curves, so they compare it with a reading taken
 * earlier in the same test.
 */
#include "CurveFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using namespace curvetest;

// The key's own time stays at zero, because KeyInsert stamps it with the time it is given.
Key MakeKey(float value)
{
    Key key;
    key.Init();
    key.Set(ZuTime(), value, Key::eInterpolationLinear, 0, 0.0f, 0.0f, 0, 0.3f, 0.3f, 0.0f, 0.0f);
    return key;
}

// Keys at whole seconds 0 .. n - 1 with the value of their index.
void FillIndexed(ZuFCurve& curve, int n)
{
    for (int i = 0; i < n; ++i)
        curve.KeyAppend(Sec(i), float(i));
}

TEST(ZuFCurveStorageTest, EmptyCurve)
{
    ZuFCurve curve;
    // -1 is kept for a curve without keys. With keys, a time before the first gives -0.5.
    EXPECT_EQ(curve.KeyFind(Sec(1)), -1.0);
    EXPECT_TRUE(curve.CheckKeyBlocks());
    EXPECT_EQ(curve.KeyInsert(Sec(3), MakeKey(1.0f)), 0);
    EXPECT_EQ(curve.KeyGetCount(), 1);
    EXPECT_EQ(curve.KeyGetTime(0), Sec(3));
    float white[3] = {1.0f, 1.0f, 1.0f};
    EXPECT_TRUE(std::equal(white, white + 3, curve.GetColor()));
    EXPECT_EQ(curve.GetPreExtrapolation(), 1);
    EXPECT_EQ(curve.GetPostExtrapolationCount(), 0);
    EXPECT_EQ(ZuFCurve::GetMinimumKeySpacing(), ZuTime(461861));
}

TEST(ZuFCurveStorageTest, KeyFindGivesFractionsAndMovesTheHint)
{
    ZuFCurve curve;
    FillIndexed(curve, 4); // 0 s .. 3 s
    struct Case
    {
        // A result is a whole index on a key and index plus fraction between two. Before the first
        // key it is -0.5, after the last it is the count minus 0.5, here 3.5. Between keys the
        // outgoing hint depends on where the search came from: for 1.25 s it stops at 2 coming
        // from key 0 and at 1 coming from key 3. Hints out of range, such as -5 and 99, are
        // accepted.
        int hintIn;
        double seconds;
        double result;
        int hintOut;
    } cases[] = {
        {0, 0.0, 0.0, 0},   {0, 1.0, 1.0, 1},   {0, 1.25, 1.25, 2}, {3, 1.25, 1.25, 1},
        {2, -1.0, -0.5, 0}, {1, 7.0, 3.5, 4},   {-5, 0.5, 0.5, 1},  {99, 2.0, 2.0, 2},
        {4, 3.0, 3.0, 3},   {3, 2.75, 2.75, 2},
    };
    for (const Case& c : cases) {
        int hint = c.hintIn;
        EXPECT_DOUBLE_EQ(curve.KeyFind(Sec(c.seconds), &hint), c.result) << c.seconds;
        EXPECT_EQ(hint, c.hintOut) << c.seconds;
    }
}

TEST(ZuFCurveStorageTest, FarJumpsAgreeWithALinearSearch)
{
    std::mt19937 random(7);
    std::vector<int64_t> times;
    ZuFCurve curve;
    int64_t t = -1000000;
    for (int i = 0; i < 3000; ++i) {
        // Each step is at least one tick, so the times rise strictly and a probe can match one key
        // at most.
        t += 1 + random() % 100000;
        times.push_back(t);
        curve.KeyAppend(ZuTime(t), 0.0f);
    }
    for (int probe = 0; probe < 2000; ++probe) {
        // Probes run from 50 ticks before the first key to 49 after the last, so both outer cases
        // can come up along with hits and gaps.
        int64_t when = times.front() - 50 + int64_t(random() % uint64_t(times.back() - times.front() + 100));
        int hint = int(random() % 3000);
        double x = curve.KeyFind(ZuTime(when), &hint);
        auto it = std::lower_bound(times.begin(), times.end(), when);
        if (it == times.end()) {
            EXPECT_EQ(x, 3000 - 0.5);
        } else if (*it == when) {
            EXPECT_EQ(x, double(it - times.begin()));
        } else if (it == times.begin()) {
            EXPECT_EQ(x, -0.5);
        } else {
            int j = int(it - times.begin()) - 1;
            EXPECT_GT(x, j);
            EXPECT_LT(x, j + 1);
        }
    }
}

TEST(ZuFCurveStorageTest, KeysOutOfOrderOrAtOneTimeDoNotHang)
{
    ZuFCurve curve;
    FillIndexed(curve, 60);
    // Raw setters may break the order and put keys on one time.
    curve.KeySetTime(10, Sec(50));
    curve.KeySetTime(40, Sec(3));
    curve.KeySetTime(20, Sec(19));
    for (int hint : {0, 10, 30, 59}) {
        for (double s : {-1.0, 2.5, 3.0, 19.0, 30.5, 50.0, 70.0}) {
            int h = hint;
            double x = curve.KeyFind(Sec(s), &h);
            EXPECT_GE(x, -0.5);
            EXPECT_LE(x, 59.5);
            EXPECT_TRUE(std::isfinite(curve.Evaluate(Sec(s), &h)));
        }
    }
    EXPECT_GE(curve.KeyInsert(Sec(25.5), MakeKey(1.0f)), 0);
}

TEST(ZuFCurveStorageTest, InsertKeepsOrderAndReplacesOnEqualTimes)
{
    ZuFCurve curve;
    EventLog log;
    log.Attach(curve);
    int hint = 0;
    EXPECT_EQ(curve.KeyInsert(Sec(2), MakeKey(2.0f), &hint), 0);
    // Inserting ahead of the existing key shifts it up, and the returned index is where the new
    // key now stands.
    EXPECT_EQ(curve.KeyInsert(Sec(1), MakeKey(1.0f), &hint), 0);
    EXPECT_EQ(curve.KeyInsert(Sec(3), MakeKey(3.0f), &hint), 2);
    EXPECT_EQ(hint, 2);
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[1].type, 0x810);
    EXPECT_EQ(log.entries[1].first, 0);
    log.Clear();
    // A key already stands at 2 s, so its record is overwritten and the count stays at 3.
    // Listeners get a different event type from the one for an added key.
    EXPECT_EQ(curve.KeyInsert(Sec(2), MakeKey(9.0f)), 1);
    EXPECT_EQ(curve.KeyGetCount(), 3);
    EXPECT_EQ(curve.KeyGetValue(1), 9.0f);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].type, 0xE010);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(curve.KeyGetValue(i), i == 1 ? 9.0f : float(i + 1));
}

TEST(ZuFCurveStorageTest, InsertOneTickFromAKeyOfALongSegmentInserts)
{
    // In a long segment j + fraction rounds onto the key; the insert must not.
    ZuFCurve curve;
    for (int i = 0; i < 20000; ++i)
        curve.KeyAppend(ZuTime(int64_t(i) << 40), 0.0f);
    // The fraction here is 1 / 2^40, while doubles near 12345 are 2^-39 apart. The sum rounds back
    // to 12345, which looks like an exact hit, so the insert has to compare the times themselves.
    int p = curve.KeyInsert(ZuTime((int64_t(12345) << 40) + 1), MakeKey(1.0f));
    EXPECT_EQ(p, 12346);
    EXPECT_EQ(curve.KeyGetCount(), 20001);
    p = curve.KeyInsert(ZuTime((int64_t(500) << 40) - 1), MakeKey(1.0f));
    EXPECT_EQ(p, 500);
    for (int i = 1; i < curve.KeyGetCount(); ++i)
        ASSERT_LT(curve.KeyGetTime(i - 1), curve.KeyGetTime(i));
}

TEST(ZuFCurveStorageTest, BlocksAcrossInsertion)
{
    ZuFCurve curve;
    FillIndexed(curve, 25);
    int before = ZuFCurve::GetKeyMemoryUsed();
    curve.KeyInsert(Sec(30), MakeKey(25.0f)); // 26th key: block 1
    EXPECT_EQ(ZuFCurve::GetKeyMemoryUsed() - before, 1024);
    EXPECT_TRUE(curve.CheckKeyBlocks());
    // All 26 keys move up by one, and the last key of block 0 has to cross into block 1.
    curve.KeyInsert(Sec(-1), MakeKey(-1.0f)); // key 24 moves into block 1
    EXPECT_EQ(curve.KeyGetCount(), 27);
    EXPECT_EQ(curve.KeyGetValue(0), -1.0f);
    EXPECT_EQ(curve.KeyGetValue(25), 24.0f);
    EXPECT_EQ(curve.KeyGetValue(26), 25.0f);
    for (int i = 1; i <= 24; ++i)
        EXPECT_EQ(curve.KeyGetValue(i), float(i - 1));
}

TEST(ZuFCurveStorageTest, ReserveCountsTablesAndBlocks)
{
    int base = ZuFCurve::GetKeyMemoryUsed();
    {
        ZuFCurve curve;
        ASSERT_TRUE(curve.ResizeKeyBuffer(1601));
        EXPECT_EQ(curve.KeyGetCapacity(), 3200);
        // One table of two steps (512 bytes) and the 65 blocks of 1601 keys.
        EXPECT_EQ(ZuFCurve::GetKeyMemoryUsed() - base, 512 + 65 * 1024);
        EXPECT_EQ(curve.KeyGetCount(), 0);
        EXPECT_TRUE(curve.CheckKeyBlocks());
        ASSERT_TRUE(curve.ResizeKeyBuffer(3201)); // table grows, blocks carried over
        // 3201 keys need 129 blocks, one more than two table steps can hold, so a third step
        // brings the table to 768 bytes.
        EXPECT_EQ(ZuFCurve::GetKeyMemoryUsed() - base, 768 + 129 * 1024);
        EXPECT_TRUE(curve.CheckKeyBlocks());
    }
    // The curve has gone out of scope, and its destructor must have given back the table as well
    // as the blocks.
    EXPECT_EQ(ZuFCurve::GetKeyMemoryUsed(), base);
}

TEST(ZuFCurveStorageTest, ReserveRefusesBeyondTheBound)
{
    ZuFCurve curve;
    FillIndexed(curve, 3);
    int used = ZuFCurve::GetKeyMemoryUsed();
    EXPECT_FALSE(curve.ResizeKeyBuffer(ZuFCurve::kMaxKeyCount + 1));
    EXPECT_FALSE(curve.ResizeKeyBuffer(INT32_MAX));
    EXPECT_EQ(ZuFCurve::GetKeyMemoryUsed(), used);
    EXPECT_EQ(curve.KeyGetCount(), 3);
    EXPECT_TRUE(curve.CheckKeyBlocks());
    // Batches that could not reserve cannot raise the count past the blocks.
    EXPECT_FALSE(curve.KeyBatchBegin(ZuFCurve::kMaxKeyCount + 1));
    // The count stops at 25, all that the single block of the three keys can hold. A higher count
    // would let later reads reach blocks that do not exist.
    curve.KeyBatchEnd(ZuFCurve::kMaxKeyCount + 1);
    EXPECT_EQ(curve.KeyGetCount(), 25);
}

TEST(ZuFCurveStorageTest, ShrinkReleasesBlocksAndTable)
{
    int base = ZuFCurve::GetKeyMemoryUsed();
    ZuFCurve curve;
    FillIndexed(curve, 5000); // table of 4 steps, 200 blocks
    EXPECT_EQ(ZuFCurve::GetKeyMemoryUsed() - base, 4 * 256 + 200 * 1024);
    // Removing keys only lowers the count. Blocks and table are given back by KeyShrink.
    curve.KeyRemove(1600, 4999);
    EXPECT_EQ(curve.KeyGetCount(), 1600);
    EXPECT_TRUE(curve.CheckKeyBlocks());
    curve.KeyShrink();
    // 1,600 keys: 64 blocks in one step of table (65 slots would overflow it).
    EXPECT_EQ(ZuFCurve::GetKeyMemoryUsed() - base, 256 + 64 * 1024);
    EXPECT_EQ(curve.KeyGetCapacity(), 1600);
    EXPECT_TRUE(curve.CheckKeyBlocks());
    EXPECT_EQ(curve.KeyGetValue(1599), 1599.0f);
    curve.KeyRemove(0, 1599);
    curve.KeyShrink();
    EXPECT_EQ(ZuFCurve::GetKeyMemoryUsed(), base);
    EXPECT_TRUE(curve.CheckKeyBlocks());
    curve.KeyAppend(Sec(1), 1.0f); // usable again
    EXPECT_EQ(curve.KeyGetCount(), 1);
}

TEST(ZuFCurveStorageTest, SetRecordChecksTheNeighbours)
{
    ZuFCurve curve;
    FillIndexed(curve, 3);
    Key key = MakeKey(7.0f);
    key.SetTime(Sec(2));
    // The key's time equals that of key 2, and equal times are refused like passing ones, because
    // times must rise strictly.
    EXPECT_FALSE(curve.KeySetRecord(1, key)); // would pass key 2
    key.SetTime(Sec(0.5));
    EXPECT_TRUE(curve.KeySetRecord(1, key));
    EXPECT_EQ(curve.KeyGetValue(1), 7.0f);
    key.SetTime(Sec(5));
    EXPECT_TRUE(curve.ResizeKeyBuffer(4));
    EXPECT_TRUE(curve.KeySetRecord(3, key)); // an append at count
    EXPECT_EQ(curve.KeyGetCount(), 4);
    // Index 9 would leave a gap after the 4 keys. Only an index up to the count is accepted.
    EXPECT_FALSE(curve.KeySetRecord(9, key)); // past the count
}

TEST(ZuFCurveStorageTest, AppendStartsFromAFreshKey)
{
    ZuFCurve curve;
    FillIndexed(curve, 3);
    curve.KeySetSelected(2, true);
    curve.KeySetTangentVelocityMode(2, Key::eVelocityMask);
    curve.KeyRemoveAt(2); // the slot keeps the stale record
    // The append reuses the slot of the removed key, so selection and velocity mode must be reset
    // or they would come back on the new key.
    int index = curve.KeyAppend(Sec(4), 4.0f);
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(curve.KeyGetSelected(2));
    EXPECT_EQ(curve.KeyGetTangentVelocityMode(2), 0);
    EXPECT_EQ(curve.KeyGetTangentMode(2), Key::eTangentAuto);
    EXPECT_EQ(curve.KeyGetDataDouble(2, 3), 3333 * 0.00010001f);

    ZuFCurve other;
    // The value comes from the source key but the time from the argument, 10 s instead of 4 s.
    EXPECT_EQ(other.KeyAppendFrom(Sec(10), curve, 2), 0);
    EXPECT_EQ(other.KeyGetTime(0), Sec(10));
    EXPECT_EQ(other.KeyGetValue(0), 4.0f);
    EXPECT_EQ(other.KeyGetSelectionCount(), 0);
}

} // namespace

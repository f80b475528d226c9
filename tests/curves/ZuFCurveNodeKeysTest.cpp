/*
 * Exercises the key-level queries and edits of a curve node: finding, counting, stamping, adding,
 * removing and replacing keys, and saving and restoring a node's state. A test builds a small tree
 * with the fixture's helpers, calls the method on the top node, then reads the leaves' curves back
 * to see what reached them. Masks, tolerances and layer flags narrow which curves and keys take
 * part, and many expected values show where that narrowing ends. No tree is shared between tests,
 * but inside a test later checks often build on the edits before them, so the order of the steps
 * matters.
 */
#include "CurveNodeFixture.h"

#include "curves/ZuFCurveNodeState.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using namespace curvetest;
using Node = ZuFCurveNode;

// IsKey answers 2 when the examined curves all have a key at the time, 1 when some do and 0 when
// none does. At one second X and Y have keys but Z does not, which gives 1; masking Z out turns
// the same time into 2. An empty selection also gives 2, so a caller can't take 2 as proof that a
// key exists.
TEST(ZuFCurveNodeKeysTest, IsKeyCountsTheMaskedCurves)
{
    NodePtr r = Rotation({{0, 1}, {1, 5}}, {{0, 2}, {1, 6}}, {{0, 3}, {2, 7}});
    const char all[] = {1, 1, 1, 1};
    const char noZ[] = {1, 1, 0, 1};
    const char none[] = {0, 0, 0, 0};
    struct Case
    {
        double seconds;
        const char* mask;
        // A key counts only if its value lies in this range. At zero seconds the values are 1, 2
        // and 3, so a minimum of 1.5 drops X and leaves a partial match, while 10 to 20 drops all
        // three.
        double minimum, maximum;
        int result;
    };
    const Case cases[] = {
        {1, nullptr, -1e9, 1e9, 1}, // only X and Y
        {0, nullptr, -1e9, 1e9, 2},
        {0, all, -1e9, 1e9, 2},
        {0, all, 1.5, 1e9, 1},      // X's value is out of range
        {0, all, 10, 20, 0},
        {1, noZ, -1e9, 1e9, 2},
        {1, none, -1e9, 1e9, 2},    // nothing examined
        {0.5, nullptr, -1e9, 1e9, 0},
        {2, nullptr, -1e9, 1e9, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r->IsKey(Sec(c.seconds), nullptr, c.mask, 0.0, c.minimum, c.maximum), c.result) << c.seconds;
}

TEST(ZuFCurveNodeKeysTest, IsKeyToleranceIsAFractionOfTheInterval)
{
    NodePtr leaf(Leaf("L", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    struct Case
    {
        double seconds, tolerance, minimum, maximum;
        int result;
    };
    const Case cases[] = {
        {2.995, 0.01, 2.5, 3.5, 2}, // takes key 3
        {2.995, 0.01, 1.5, 2.5, 0},
        {2.995, 0.0, -1e9, 1e9, 0},
        {2.995, 0.001, -1e9, 1e9, 0},
        {2.0, 0.0, 1.5, 2.5, 2},
        {2.004, 0.01, 1.5, 2.5, 2}, // nearest is key 2
        {5.0, 0.6, -1e9, 1e9, 0},   // after the last key: no key past the end
        {-1.0, 0.6, -1e9, 1e9, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leaf->IsKey(Sec(c.seconds), nullptr, nullptr, c.tolerance, c.minimum, c.maximum), c.result)
            << c.seconds << " " << c.tolerance;
    // Passing a hint must not change the answer.
    int hint = 0;
    EXPECT_EQ(leaf->IsKey(Sec(3), &hint, nullptr, 0.0, -1e9, 1e9), 2);
    // A curve without keys has no gap to measure a tolerance in, so the answer is 0 even with a
    // wide tolerance.
    ZuFCurve* empty = ZuFCurve::Create();
    leaf->SetFCurve(empty, true);
    EXPECT_EQ(leaf->IsKey(Sec(0), nullptr, nullptr, 0.5, -1e9, 1e9), 0);
}

// Both searches are strict and run across the selected curves together: from 2 the previous key is
// Y's at 1.5 and the next is X's at 3, although X has a key at 2 itself. Where no such key exists
// the input time comes back, so a caller must compare the result with the input to learn that
// nothing was found.
TEST(ZuFCurveNodeKeysTest, PreviousAndNextKeyTimes)
{
    NodePtr r = Rotation({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{1.5, 0}}, {{5, 0}});
    const char onlyX[] = {1, 0, 0, 0};
    struct Case
    {
        double seconds;
        const char* mask;
        double previous, next;
    };
    const Case cases[] = {
        {1.2, nullptr, 1, 1.5},
        {1.2, onlyX, 1, 2},
        {2, nullptr, 1.5, 3},
        {0, nullptr, 0, 1},     // no earlier key: the time itself
        {-4, nullptr, -4, 0},
        {5, nullptr, 3, 5},     // the last key: the time itself
        {9, nullptr, 5, 9},
        {3, onlyX, 2, 3},
    };
    for (const Case& c : cases) {
        ZuTime previous, next;
        // The functions return the address they were given, so these lines check the return value
        // and fill the times compared below.
        EXPECT_EQ(r->KeyFindPrevious(&previous, Sec(c.seconds), c.mask), &previous);
        EXPECT_EQ(r->KeyFindNext(&next, Sec(c.seconds), c.mask, false), &next);
        EXPECT_EQ(previous, Sec(c.previous)) << c.seconds;
        EXPECT_EQ(next, Sec(c.next)) << c.seconds;
    }

    // A tick away from a key is not the key, however close in fractions.
    ZuTime t;
    r->KeyFindNext(&t, Sec(3) - ZuTime(1), onlyX, false);
    EXPECT_EQ(t, Sec(3));
    r->KeyFindPrevious(&t, Sec(2) + ZuTime(1), onlyX);
    EXPECT_EQ(t, Sec(2));

    // Layers take part only when asked.
    Node* layer = r->GetLayer(1, true);
    // The layer's key at 0.5 is earlier than the first base key after zero, which is at 1. The
    // last argument alone therefore decides between the two answers.
    ASSERT_NE(layer, nullptr);
    layer->EnsureCurves();
    Fill(*layer->Get(2)->GetFCurve(), {{0.5, 0}}, Key::eInterpolationLinear);
    r->KeyFindNext(&t, Sec(0), nullptr, false);
    EXPECT_EQ(t, Sec(1));
    r->KeyFindNext(&t, Sec(0), nullptr, true);
    EXPECT_EQ(t, Sec(0.5));
}

// Having no keys is reported differently by the three kinds of query. GetAnimationInterval returns
// false and leaves its arguments alone, GetKeyIntervalOnly gives an inverted interval from plus to
// minus infinity, and the first and last key times become minus and plus infinity. Code that swaps
// one query for another must allow for this.
TEST(ZuFCurveNodeKeysTest, IntervalsAndFirstAndLastKeys)
{
    NodePtr r = Rotation({}, {}, {});
    ZuTime start = Sec(10), stop = Sec(20);
    EXPECT_FALSE(r->GetAnimationInterval(&start, &stop));
    EXPECT_EQ(start, Sec(10));
    EXPECT_EQ(stop, Sec(20));
    ZuTime first, last;
    r->GetKeyIntervalOnly(&first, &last);
    EXPECT_EQ(first, ZuTimeInfinite);
    EXPECT_EQ(last, ZuTimeMinusInfinite);
    r->GetFirstKeyTime(&first, nullptr, true);
    r->GetLastKeyTime(&last, nullptr, true);
    EXPECT_EQ(first, ZuTimeMinusInfinite);
    EXPECT_EQ(last, ZuTimeInfinite);

    Fill(*r->Get(1)->GetFCurve(), {{12, 0}, {14, 0}}, Key::eInterpolationLinear);
    Fill(*r->Get(2)->GetFCurve(), {{11, 0}, {13, 0}}, Key::eInterpolationLinear);
    // The incoming interval is widened, not replaced. The keys span 11 to 14, so 10 to 20 stays as
    // it is, while 15 to 15 grows to 11 at the start and keeps 15 at the end. A caller that wants
    // the keys' interval alone uses GetKeyIntervalOnly.
    EXPECT_TRUE(r->GetAnimationInterval(&start, &stop));
    EXPECT_EQ(start, Sec(10));
    EXPECT_EQ(stop, Sec(20));
    start = Sec(15);
    stop = Sec(15);
    EXPECT_TRUE(r->GetAnimationInterval(&start, &stop));
    EXPECT_EQ(start, Sec(11));
    EXPECT_EQ(stop, Sec(15));

    // X has no keys and Z is masked out, so the times come from Y alone, and Z's earlier key at 11
    // must not show.
    const char noZ[] = {1, 1, 0, 1};
    r->GetFirstKeyTime(&first, noZ, false);
    r->GetLastKeyTime(&last, noZ, false);
    EXPECT_EQ(first, Sec(12));
    EXPECT_EQ(last, Sec(14));
    // The search compares against the key already in the pointer, so it has to start as null for a
    // fresh search.
    ZuFCurveKey* key = nullptr;
    r->FindFirstKey(&key, nullptr, false);
    EXPECT_EQ(key, r->Get(2)->GetFCurve()->KeyGetPtr(0));
    // A key already held takes part.
    r->FindLastKey(&key, nullptr, false);
    EXPECT_EQ(key, r->Get(1)->GetFCurve()->KeyGetPtr(1));

    // Layers widen the interval.
    Node* layer = r->GetLayer(2, true);
    // The layer's key at 30 moves the end of GetKeyIntervalOnly, which takes no layer flag,
    // whereas GetLastKeyTime with false still stops at the base's 14.
    layer->EnsureCurves();
    Fill(*layer->Get(0)->GetFCurve(), {{30, 0}}, Key::eInterpolationLinear);
    r->GetKeyIntervalOnly(&first, &last);
    EXPECT_EQ(first, Sec(11));
    EXPECT_EQ(last, Sec(30));
    r->GetLastKeyTime(&last, nullptr, false);
    EXPECT_EQ(last, Sec(14));
}

TEST(ZuFCurveNodeKeysTest, CountsAndStamps)
{
    // With no curves the minimum and maximum keep the starting values of a search, INT_MAX and
    // INT_MIN, so they mean nothing while the curve count is 0. The childless node counts as a
    // leaf without a curve, which makes AllLeavesHaveCurves false.
    NodePtr node(ZuFCurveNode::Create("Group", nullptr, 0, 0));
    int curves, keys, minimum, maximum;
    node->KeyCountStatistics(&curves, &keys, &minimum, &maximum);
    EXPECT_EQ(std::vector<int>({curves, keys, minimum, maximum}), std::vector<int>({0, 0, INT_MAX, INT_MIN}));
    EXPECT_FALSE(node->AllLeavesHaveCurves());

    node->Add(Leaf("A", {{0, 0}, {1, 0}}));
    node->Add(Leaf("B", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    node->Add(Leaf("C", {{0, 0}, {1, 0}, {2, 0}}));
    // The leaves hold 2, 5 and 3 keys: three curves, 10 keys, smallest count 2 and largest 5.
    node->KeyCountStatistics(&curves, &keys, &minimum, &maximum);
    EXPECT_EQ(std::vector<int>({curves, keys, minimum, maximum}), std::vector<int>({3, 10, 2, 5}));
    EXPECT_TRUE(node->AllLeavesHaveCurves());
    // One leaf without a curve is enough to make the answer false again.
    node->Add(ZuFCurveNode::Create("Bare", nullptr, 0, 0));
    EXPECT_FALSE(node->AllLeavesHaveCurves());

    // Stamps are read from the parent, so a change in a child's curve has to show up there without
    // the parent being told.
    int stamp = node->GetUpdateStamp();
    int keyStamp = node->GetKeyUpdateStamp();
    node->Get(1)->GetFCurve()->KeySetValue(2, 5.0f);
    EXPECT_GT(node->GetUpdateStamp(), stamp);
    EXPECT_GT(node->GetKeyUpdateStamp(), keyStamp);
    // Selection changes the stamp but not the key stamp.
    stamp = node->GetUpdateStamp();
    keyStamp = node->GetKeyUpdateStamp();
    node->Get(0)->GetFCurve()->KeySetSelected(0, true);
    EXPECT_NE(node->GetUpdateStamp(), stamp);
    EXPECT_EQ(node->GetKeyUpdateStamp(), keyStamp);
}

// The two stamps cover different ground: keys written on a layer move the base's key stamp but
// leave its update stamp as it was. Code that watches the update stamp of the base alone will miss
// edits on layers.
TEST(ZuFCurveNodeKeysTest, KeyStampIncludesLayers)
{
    NodePtr t = Channel("Lcl Translation", "T");
    t->EnsureCurves();
    Node* layer = t->GetLayer(1, true);
    layer->EnsureCurves();
    int stamp = t->GetUpdateStamp();
    int keyStamp = t->GetKeyUpdateStamp();
    Fill(*layer->Get(0)->GetFCurve(), {{0, 1}});
    EXPECT_EQ(t->GetUpdateStamp(), stamp);
    EXPECT_NE(t->GetKeyUpdateStamp(), keyStamp);
}

// A curve counts as sampled when it has at least two evenly spaced keys, no further apart than the
// period, with automatic tangents. Spacing of 1 passes for periods 1 and 2 and fails for 0.5, and
// 0, 1, 3, 4 fails even for a period of 5 because of the gap in the middle.
TEST(ZuFCurveNodeKeysTest, SampledZeroAutoCurve)
{
    struct Case
    {
        std::vector<double> times;
        bool zeroAuto;
        double period;
        bool result;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, true, 1, true},
        {{0, 1, 2, 3}, true, 2, true},
        {{0, 1, 2, 3}, true, 0.5, false}, // further apart than the period
        {{0, 1, 3, 4}, true, 5, false},   // not evenly spaced
        {{0, 1, 2, 3}, false, 1, false},  // user keys
        {{0}, true, 1, false},
    };
    for (const Case& c : cases) {
        NodePtr node(ZuFCurveNode::Create("Group", nullptr, 0, 0));
        // This leaf's keys are five seconds apart, too far for the periods of 1 and 2 that expect
        // true, so those answers must come from the other leaf: one sampled curve in the tree is
        // enough.
        node->Add(Leaf("Other", {{0, 0}, {5, 0}}));
        ZuFCurveNode* leaf = Leaf("Sampled");
        ZuFCurve& curve = *leaf->GetFCurve();
        // KeySet writes to a key by index, so the buffer needs its full size before the loop. The
        // values climb 0, 1, 2, which shows that the curve need not be flat to qualify.
        curve.ResizeKeyBuffer(int(c.times.size()));
        for (size_t k = 0; k < c.times.size(); ++k)
            curve.KeySet(int(k), Sec(c.times[k]), float(k), Key::eInterpolationCubic,
                         c.zeroAuto ? Key::eTangentAuto : Key::eTangentUser, 0.0f, 0.0f, 0, Key::kDefaultWeightValue,
                         Key::kDefaultWeightValue, 0.0f, 0.0f);
        node->Add(leaf);
        EXPECT_EQ(node->HasSampledZeroAutoCurve(Sec(c.period)), c.result) << c.times.size() << " " << c.period;
    }
}

// KeyAddAt uses up one value per curve in child order and returns the address after the last one
// used. That lets a caller with several channels walk through a single array; the fourth value,
// 99, must stay unread.
TEST(ZuFCurveNodeKeysTest, KeyAddAtKeysEveryCurveInValueOrder)
{
    NodePtr t = Channel("Lcl Translation", "T");
    t->EnsureCurves();
    // Y starts with a linear key at the time that is about to be keyed, so the checks below also
    // prove that a replaced key loses its old interpolation and value and does not gain a twin.
    Fill(*t->Get(1)->GetFCurve(), {{1, 9}, {2, 9}}, Key::eInterpolationLinear);
    const double values[] = {1, 2, 3, 99};
    EXPECT_EQ(t->KeyAddAt(Sec(2), values), values + 3);
    for (int c = 0; c < 3; ++c) {
        const ZuFCurve& curve = *t->Get(c)->GetFCurve();
        // The new key is the last one in each curve: X and Z were empty, and Y had nothing after
        // two seconds.
        int k = curve.KeyGetCount() - 1;
        EXPECT_EQ(curve.KeyGetTime(k), Sec(2));
        EXPECT_EQ(curve.KeyGetValue(k), float(values[c]));
        EXPECT_EQ(curve.KeyGetInterpolation(k), Key::eInterpolationCubic);
        EXPECT_EQ(curve.KeyGetTangentMode(k), Key::eTangentAuto);
        EXPECT_EQ(curve.KeyGetPtr(k)->GetDataFloat(0), 0.0f);
        EXPECT_EQ(curve.KeyGetPtr(k)->GetDataFloat(1), 0.0f);
        EXPECT_FLOAT_EQ(curve.KeyGetRightTangentWeight(k), 0.33333334f);
    }
    EXPECT_EQ(KeySeconds(*t->Get(1)->GetFCurve()), (std::vector<double>{1, 2})) << "replaced";

    // The default values follow the same pointer convention. The -1 in fourth place shows that
    // reading back writes three values and no more.
    double defaults[4] = {0, 0, 0, -1};
    const double set[] = {4, 5, 6};
    EXPECT_EQ(t->SetDefaultValues(set), set + 3);
    EXPECT_EQ(t->GetDefaultValues(defaults), defaults + 3);
    EXPECT_EQ(std::vector<double>(defaults, defaults + 4), (std::vector<double>{4, 5, 6, -1}));
}

TEST(ZuFCurveNodeKeysTest, KeyRemoveAtAndBetween)
{
    NodePtr r = Rotation({{0, 0}, {1, 1}, {2, 2}}, {{0, 0}, {1, 1}, {2, 2}}, {{0, 0}, {1.002, 1}, {2, 2}});
    const char noY[] = {1, 0, 1, 1};
    // Evaluating fills the cache. Without this step the check after the removal would pass even if
    // KeyRemoveAt left the cache alone.
    curvetest::Values(*r, 0.5);
    ASSERT_TRUE(r->IsCacheValid());
    // With a tolerance of zero the time must match exactly: X loses its key, Y is masked out, and
    // Z's key at 1.002 survives. The call still returns true, since one removal is enough.
    EXPECT_TRUE(r->KeyRemoveAt(Sec(1), noY, 0.0));
    EXPECT_FALSE(r->IsCacheValid()) << "the cache of the changed tree is reset";
    EXPECT_EQ(KeySeconds(*r->Get(0)->GetFCurve()), (std::vector<double>{0, 2}));
    EXPECT_EQ(KeySeconds(*r->Get(1)->GetFCurve()), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(KeySeconds(*r->Get(2)->GetFCurve()).size(), 3u) << "not exactly on the key";
    // The tolerance of 0.01 now reaches Z's key at 1.002, and Y is no longer masked. After this no
    // curve has a key near one second, so repeating the call returns false.
    EXPECT_TRUE(r->KeyRemoveAt(Sec(1), nullptr, 0.01));
    EXPECT_EQ(KeySeconds(*r->Get(1)->GetFCurve()), (std::vector<double>{0, 2}));
    EXPECT_EQ(KeySeconds(*r->Get(2)->GetFCurve()), (std::vector<double>{0, 2}));
    EXPECT_FALSE(r->KeyRemoveAt(Sec(1), nullptr, 0.01));

    // The span includes its start side but not its end: the keys at 0 go and those exactly at 2
    // stay.
    r->KeyRemoveBetween(Sec(-1), Sec(2));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(KeySeconds(*r->Get(c)->GetFCurve()), (std::vector<double>{2}));
}

TEST(ZuFCurveNodeKeysTest, MaskPositionsShiftWithTheChildIndex)
{
    // Child i reads the mask from position i on: T's curves read positions
    // 0 to 2, R's 1 to 3, and S (position 2) is skipped with all below it.
    NodePtr transform = Transform(3);
    const char mask[] = {1, 1, 0, 1};
    EXPECT_TRUE(transform->KeyRemoveAt(Sec(1), mask, 0.0));
    std::vector<int> counts;
    for (int part = 0; part < 3; ++part)
        for (int c = 0; c < 3; ++c)
            counts.push_back(transform->Get(part)->Get(c)->GetFCurve()->KeyGetCount());
    // The curves start with three keys, so a 2 marks one that lost its key at one second. T's
    // curves read 1, 1, 0 from the mask and R's read 1, 0, 1, which gives 2, 2, 3 and 2, 3, 2.
    EXPECT_EQ(counts, (std::vector<int>{2, 2, 3, 2, 3, 2, 3, 3, 3}));
}

// With the option on, whole turns are added to bring an angle within half a turn of the key before
// it. X goes from 350 to 370 rather than falling to 10, while Z's 5 is already near -10 and stays.
// With the option off the 10 is stored as given, straight after 370.
TEST(ZuFCurveNodeKeysTest, AppendedAnglesStayNearThePreviousKey)
{
    NodePtr r = Rotation({{0, 350}}, {{0, 0}}, {{0, -10}});
    const double values[] = {10, 0, 5, 77};
    EXPECT_EQ(r->KeyAppendValues(Sec(1), values, true), values + 3);
    EXPECT_EQ(KeyValues(*r->Get(0)->GetFCurve()), (std::vector<float>{350, 370}));
    EXPECT_EQ(KeyValues(*r->Get(2)->GetFCurve()), (std::vector<float>{-10, 5}));
    EXPECT_EQ(KeySeconds(*r->Get(0)->GetFCurve()), (std::vector<double>{0, 1}));

    EXPECT_EQ(r->KeyAppendValues(Sec(2), values, false), values + 3);
    EXPECT_EQ(KeyValues(*r->Get(0)->GetFCurve()), (std::vector<float>{350, 370, 10}));

    // A leaf ignores the option.
    NodePtr leaf(Leaf("L", {{0, 350}}));
    EXPECT_EQ(leaf->KeyAppendValues(Sec(1), values, true), values + 1);
    EXPECT_EQ(KeyValues(*leaf->GetFCurve()), (std::vector<float>{350, 10}));
    double untouched[3] = {-1, -1, -1};
    leaf->ClosestToPreviousKey(untouched, values, Sec(1));
    EXPECT_EQ(untouched[0], -1);
}

// The second argument says whether the lock is to be respected. On a locked node true makes the
// setter return false and change nothing, while false writes regardless; once the lock is released
// true works as well.
TEST(ZuFCurveNodeKeysTest, ExtrapolationSettersRespectTheLock)
{
    NodePtr leaf(Leaf("L", {{0, 1}}));
    leaf->IncrementLock();
    EXPECT_FALSE(leaf->SetPostExtrapolation(ZuFCurve::eExtrapolationMirror, true));
    EXPECT_NE(leaf->GetFCurve()->GetPostExtrapolation(), ZuFCurve::eExtrapolationMirror);
    EXPECT_TRUE(leaf->SetPostExtrapolation(ZuFCurve::eExtrapolationMirror, false));
    EXPECT_EQ(leaf->GetFCurve()->GetPostExtrapolation(), ZuFCurve::eExtrapolationMirror);
    EXPECT_TRUE(leaf->SetPreExtrapolationCount(3, false));
    EXPECT_EQ(leaf->GetFCurve()->GetPreExtrapolationCount(), 3);
    leaf->DecrementLock();
    EXPECT_TRUE(leaf->SetPreExtrapolation(ZuFCurve::eExtrapolationRepetition, true));
    EXPECT_TRUE(leaf->SetPostExtrapolationCount(2, true));
    EXPECT_EQ(leaf->GetFCurve()->GetPreExtrapolation(), ZuFCurve::eExtrapolationRepetition);
    EXPECT_EQ(leaf->GetFCurve()->GetPostExtrapolationCount(), 2);

    const float colour[3] = {0.25f, 0.5f, 0.75f};
    leaf->SetColor(colour);
    EXPECT_EQ(std::vector<float>(leaf->GetColor(), leaf->GetColor() + 3), std::vector<float>(colour, colour + 3));

    // Without a curve there is nothing to set, so the setter returns false even when told to
    // ignore the lock, and the colour is null, which callers must check. The last call passes
    // simply by returning.
    NodePtr bare(ZuFCurveNode::Create("Bare", nullptr, 0, 0));
    EXPECT_FALSE(bare->SetPreExtrapolation(ZuFCurve::eExtrapolationConstant, false));
    EXPECT_EQ(bare->GetColor(), nullptr);
    bare->SetColor(colour);
}

// Finds what to add to Euler angles to bring them close to a reference. Normally these are whole
// turns: 0 against 181 gains 360, as 179 away beats 181. When the method returns true, the
// equivalent triple is meant, where the middle angle is negated before its offset is added: 170
// becomes 180 - 170 = 10, and the outer angles move by half a turn plus whole turns.
TEST(ZuFCurveNodeKeysTest, EulerTurnOffsets)
{
    NodePtr r = Channel("Lcl Rotation", "R");
    struct Case
    {
        double angles[3], reference[3];
        bool alternative;
        double offsets[3];
    };
    const Case cases[] = {
        {{10, 20, 30}, {370, 20, -330}, false, {360, 0, -360}},
        {{0, 0, 0}, {180, 0, 0}, false, {0, 0, 0}},     // half a turn stays
        {{0, 0, 0}, {181, 0, 0}, false, {360, 0, 0}},
        {{0, 170, 0}, {180, 10, 180}, true, {180, 180, 180}},
        {{0, 170, 0}, {540, 10, 180}, true, {540, 180, 180}},
    };
    for (const Case& c : cases) {
        double out[3];
        EXPECT_EQ(r->EulerTurnOffsets(out, c.angles, c.reference), c.alternative) << c.reference[0];
        EXPECT_EQ(std::vector<double>(out, out + 3), std::vector<double>(c.offsets, c.offsets + 3))
            << c.reference[0];
    }
}

TEST(ZuFCurveNodeKeysTest, ReplaceSpanKeepsRotationsContinuous)
{
    NodePtr own = Rotation({{0, 350}, {1, 355}, {4, 360}, {5, 365}}, {{0, 0}, {5, 0}}, {{0, 0}, {5, 0}});
    NodePtr source = Rotation({{2, 0}, {3, 5}}, {{2, 0}, {3, 0}}, {{2, 0}, {3, 0}});
    // The tree's X is near 355 around the span and the source begins at 0, so the source gains one
    // turn and its 0 and 5 arrive as 360 and 365. The tree's next key, 360, is within half a turn
    // of 365 and needs no shift.
    own->ReplaceSpan(*source, Sec(2), Sec(3), false, true);
    const ZuFCurve& x = *own->Get(0)->GetFCurve();
    EXPECT_EQ(KeySeconds(x), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    // The source moves a turn up to meet the tree; the keys after the span
    // move to meet the source.
    EXPECT_EQ(KeyValues(x), (std::vector<float>{350, 355, 360, 365, 360, 365}));

    // Ordinary trees go curve by curve.
    NodePtr t = Channel("Lcl Translation", "T");
    t->EnsureCurves();
    NodePtr other = Channel("Lcl Translation", "T");
    other->EnsureCurves();
    for (int c = 0; c < 3; ++c) {
        Fill(*t->Get(c)->GetFCurve(), {{0, 1}, {2, 1}, {4, 1}}, Key::eInterpolationLinear);
        Fill(*other->Get(c)->GetFCurve(), {{1, 7}, {3, 8}}, Key::eInterpolationLinear);
    }
    // The tree's own key at 2 lies inside the span and is dropped, while those at 0 and 4 stay.
    // The source's values go in unshifted.
    t->ReplaceSpan(*other, Sec(1), Sec(3), false, true);
    EXPECT_EQ(KeySeconds(*t->Get(2)->GetFCurve()), (std::vector<double>{0, 1, 3, 4}));
    EXPECT_EQ(KeyValues(*t->Get(2)->GetFCurve()), (std::vector<float>{1, 7, 8, 1}));

    // A rotation node missing a component curve is replaced curve by curve.
    NodePtr partial = Rotation({{0, 350}, {5, 365}}, {{0, 0}}, {{0, 0}});
    // Without Z there is no full set of angles to compare, so the source's 0 and 5 land between
    // 350 and 365 as they are. Their being unshifted also shows that the first replacement did not
    // write its turn back into the source.
    partial->Get(2)->SetFCurve(nullptr, true);
    partial->ReplaceSpan(*source, Sec(2), Sec(3), false, true);
    EXPECT_EQ(KeyValues(*partial->Get(0)->GetFCurve()), (std::vector<float>{350, 0, 5, 365}));
}

// A quaternion and its multiples give the same rotation, but interpolating between keys of
// different lengths distorts the result. The source is therefore scaled to the tree's length: its
// W of 1 becomes 2. X, Y and Z are zero, so W alone is the length.
TEST(ZuFCurveNodeKeysTest, ReplaceSpanScalesQuaternions)
{
    auto quaternion = [](std::initializer_list<Point> w) {
        NodePtr q(ZuFCurveNode::Create("Q", nullptr, 0, 0));
        for (const char* name : {"X", "Y", "Z", "W"})
            q->Add(Leaf(name, {{0, 0}, {4, 0}}));
        Fill(*q->Get(3)->GetFCurve(), w, Key::eInterpolationLinear);
        q->SetLayerType(Node::eLayerQuaternion, nullptr);
        return q;
    };
    NodePtr own = quaternion({{0, 2}, {4, 2}});
    NodePtr source = quaternion({{1, 1}, {3, 1}});
    // If the type had not been accepted, the curves would be replaced one by one and W would read
    // 2, 1, 1, 2, so this is checked first.
    ASSERT_EQ(own->GetLayerType(), Node::eLayerQuaternion);
    own->ReplaceSpan(*source, Sec(1), Sec(3), false, true);
    EXPECT_EQ(KeySeconds(*own->Get(3)->GetFCurve()), (std::vector<double>{0, 1, 3, 4}));
    EXPECT_EQ(KeyValues(*own->Get(3)->GetFCurve()), (std::vector<float>{2, 2, 2, 2}));
}

TEST(ZuFCurveNodeKeysTest, SnapshotRestoresCachesCandidatesAndLayers)
{
    NodePtr t = Channel("Lcl Translation", "T");
    t->EnsureCurves();
    for (int c = 0; c < 3; ++c)
        Fill(*t->Get(c)->GetFCurve(), {{0, float(c)}, {2, float(c + 2)}}, Key::eInterpolationLinear);
    t->AddLayer(1);
    t->GetNextLayer()->EnsureCurves();
    // Evaluation fills the cache at one second with 1, 2 and 3, the midpoints of the three curves.
    // The candidate and the default are changed only afterwards, so the record holds a cache that
    // differs from both.
    std::vector<double> before = curvetest::Values(*t, 1);
    t->Get(0)->GetFCurve()->SetCandidate(Sec(1), 42.0);
    t->Get(1)->GetFCurve()->SetDefaultValue(3.5f);

    ZuFCurveNodeState state;
    ASSERT_TRUE(t->SaveState(&state));
    // The record mirrors the node's shape: a linked record for the next layer and one entry per
    // child.
    EXPECT_EQ(state.mLayerId, 0);
    ASSERT_NE(state.mNext, nullptr);
    EXPECT_EQ(state.mNext->mLayerId, 1);
    EXPECT_EQ(state.mChildren.GetCount(), 3);

    // Disturbs what the record should bring back. Layer 2 is added after the save, so restoring
    // has to remove it as well as repair the cache and the default.
    t->ResetCache(0, true);
    t->Get(1)->GetFCurve()->SetDefaultValue(0.0f);
    t->AddLayer(2);
    ASSERT_EQ(LayerIds(*t), (std::vector<int>{0, 1, 2}));
    t->RestoreState(&state, true);
    EXPECT_EQ(LayerIds(*t), (std::vector<int>{0, 1}));
    EXPECT_TRUE(t->IsCacheValid());
    double cached[4];
    ZuTime time;
    int count = t->GetCache(cached, &time, 4);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(time, Sec(1));
    EXPECT_EQ(std::vector<double>(cached, cached + 3), before);
    EXPECT_EQ(t->Get(0)->GetFCurve()->GetCandidate(), 42.0);
    EXPECT_EQ(t->Get(0)->GetFCurve()->GetCandidateTime(), Sec(1));
    EXPECT_EQ(t->Get(1)->GetFCurve()->GetValue(), 3.5f);

    // Saving again into the same record replaces what it held.
    NodePtr leaf(Leaf("L", {{0, 1}}));
    ASSERT_TRUE(leaf->SaveState(&state));
    EXPECT_EQ(state.mNext, nullptr);
    EXPECT_EQ(state.mChildren.GetCount(), 0);
    state.Clear();
    EXPECT_EQ(state.mCachedTime, ZuTime());
}

TEST(ZuFCurveNodeKeysTest, SnapshotKeepsEveryChild)
{
    NodePtr group(ZuFCurveNode::Create("Group", nullptr, 0, 0));
    for (int i = 0; i < 6; ++i)
        group->Add(Leaf("C", {{0, float(i)}}));
    // Different candidates per child would reveal one that was lost or restored to the wrong
    // place. They are cleared after the save, so the values checked at the end can come only from
    // the record.
    for (int i = 0; i < 6; ++i)
        group->Get(i)->GetFCurve()->SetCandidate(Sec(1), i * 10.0);
    ZuFCurveNodeState state;
    ASSERT_TRUE(group->SaveState(&state));
    for (int i = 0; i < 6; ++i)
        group->Get(i)->GetFCurve()->ClearCandidate();
    group->RestoreState(&state, false);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(group->Get(i)->GetFCurve()->GetCandidate(), i * 10.0) << i;
}

} // namespace

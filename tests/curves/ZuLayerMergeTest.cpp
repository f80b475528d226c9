/*
 * Checks MergeLayers, which combines the layers of a channel into one set of curves, and the
 * helpers it is tested with: key-time cursors, slope matching and refinement. The yardstick is the
 * channel's own evaluation, which folds the layers at a given time; a merged key has to hold that
 * fold. Results may go to an output node, to a target layer of the chain, or nowhere, and flags
 * decide whether layers are then flattened or deleted. Because a merge can change the chain it
 * reads, the tests take expected folds before they call it. Constant keys take a path of their own
 * that keeps key times and needs no sampling period.
 */
#include "CurveNodeFixture.h"
#include "FrameFixture.h"
#include "curves/ZuFCurveTools.h"
#include "curves/ZuLayerMerge.h"

#include "base/ZugeEuler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

using namespace curvetest;
using Node = ZuFCurveNode;
using Fill3 = std::function<void(int layer, int component, ZuFCurve& curve)>;

// The distance of 1/120 s is also what the merge options hold by default: the key-time tests leave
// mKeyDelta alone and expect keys this far from the source keys.
const ZuTime kDelta = ZuLayerMergeSeconds(1.0 / 120.0);

// A channel of the type with layers 1 to layers; fill gives each component
// curve of each layer its keys.
NodePtr Layered(const char* type, int layers, const Fill3& fill)
{
    NodePtr node = Channel(type, "C");
    node->EnsureCurves();
    for (int id = 1; id <= layers; ++id)
        node->AddLayer(id);
    // The walk starts at the node itself, so layer 0 is the base. The ids were added in rising
    // order, which makes the position in the chain equal to the layer id.
    int l = 0;
    for (Node* layer = node.get(); layer; layer = layer->GetNextLayer(), ++l) {
        // Added layers need curves of their own before fill can be handed a reference to one.
        layer->EnsureCurves();
        for (int c = 0; c < layer->GetCount(); ++c)
            fill(l, c, *layer->Get(c)->GetFCurve());
    }
    return node;
}

// Keys of one kind at frames with the given values.
void FrameKeys(ZuFCurve& curve, std::initializer_list<std::pair<int64_t, float>> keys,
               int interpolation = Key::eInterpolationLinear, int constantMode = 0)
{
    // Earlier keys are dropped, so a curve can be refilled. The keys are appended in the order
    // given, and the callers list their frames in rising order.
    curve.KeyClear();
    for (auto [frame, value] : keys) {
        int k = curve.KeyAppend(Frames(frame), value);
        curve.KeySetInterpolation(k, interpolation);
        curve.KeySetConstantMode(k, constantMode);
    }
}

// The channel's own evaluation with every layer: the fold the merge bakes.
std::vector<double> Folded(Node& node, ZuTime t)
{
    // There is room for at least four values, even for a channel with three components.
    std::vector<double> values(size_t(std::max(node.GetValueCount(), 4)));
    node.EvaluateEx(values.data(), t, nullptr, false);
    return values;
}

std::vector<float> KeyValues(const ZuFCurve& curve)
{
    std::vector<float> values;
    for (int i = 0; i < curve.KeyGetCount(); ++i)
        values.push_back(curve.KeyGetValue(i));
    return values;
}

ZuLayerIdList IdList(std::initializer_list<int> ids)
{
    ZuLayerIdList list;
    for (int id : ids)
        list.Add(id);
    return list;
}

// An empty receiver of the given type. Its curves are created up front so that a test can read
// them after the merge.
NodePtr Output(const char* type)
{
    NodePtr output = Channel(type, "Out");
    output->EnsureCurves();
    return output;
}

// --- Sampling ---------------------------------------------------------------

// Every merged key lies on the grid from start to the first grid time after
// stop and holds the fold of the layers there.
TEST(ZuLayerMergeTest, SampledCurvesEqualTheFoldAtEverySample)
{
    const char* types[] = {"Lcl Translation", "Lcl Scaling", "Lcl Rotation"};
    std::mt19937 random(17);
    std::uniform_int_distribution<int> layers(1, 3), periodFrames(1, 4), startFrames(-6, 3), length(0, 30);
    // The type follows from the round number, so each of the three gets ten rounds whatever the
    // random numbers are. A length of 0 is possible as well and still gives two samples.
    for (int round = 0; round < 30; ++round) {
        const char* type = types[round % 3];
        bool scaling = round % 3 == 1;
        NodePtr node = Layered(type, layers(random), [&](int, int, ZuFCurve& curve) {
            RandomCurve(random, curve);
            // Scaling layers multiply: keep them near 1.
            if (scaling)
                for (int k = 0; k < curve.KeyGetCount(); ++k)
                    curve.KeySetValue(k, 1.0f + curve.KeyGetValue(k) / 100.0f);
        });
        ZuTime start = Frames(startFrames(random));
        ZuTime stop = start + Frames(length(random));
        ZuTime period = Frames(periodFrames(random));
        NodePtr output = Output(type);
        ASSERT_TRUE(MergeLayers(node.get(), nullptr, 0, 0, start, stop, period, output.get(), nullptr, false, nullptr));
        // The whole periods in the span, one key at start and one past the stop: 0 to 10 by 5
        // gives 2 + 2 = 4 keys, at 0, 5, 10 and 15.
        int64_t samples = (stop - start).Get() / period.Get() + 2;
        for (int c = 0; c < 3; ++c) {
            const ZuFCurve& merged = *output->Get(c)->GetFCurve();
            ASSERT_EQ(merged.KeyGetCount(), samples) << round;
            for (int k = 0; k < merged.KeyGetCount(); ++k)
                EXPECT_EQ(merged.KeyGetTime(k), start + period * k);
        }
        for (int k = 0; k < samples; ++k) {
            ZuTime t = start + period * k;
            std::vector<double> fold = Folded(*node, t);
            double got[3];
            for (int c = 0; c < 3; ++c)
                got[c] = output->Get(c)->GetFCurve()->KeyGetValue(k);
            if (round % 3 != 2) {
                // The tolerance grows with the value, since the keys hold floats while the fold is
                // computed in doubles.
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(got[c], fold[c], 1e-4 * (1 + std::fabs(fold[c]))) << round << " " << k;
                continue;
            }
            // Angles may be another triple of the same rotation.
            double a[16], b[16];
            // Different angle triples can describe one rotation, so the rotation parts of the two
            // matrices are compared instead of the angles.
            ZugeEulerXYZToMatrix(a, got[0], got[1], got[2]);
            ZugeEulerXYZToMatrix(b, fold[0], fold[1], fold[2]);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(a[4 * r + c], b[4 * r + c], 1e-4) << round << " " << k;
        }
    }
}

TEST(ZuLayerMergeTest, GridReachesTheFirstTimeAfterStop)
{
    NodePtr node = Layered("Lcl Translation", 1, [](int layer, int c, ZuFCurve& curve) {
        FrameKeys(curve, {{0, float(layer + c)}, {30, float(10 * layer + c)}});
    });
    struct Case
    {
        int64_t start, stop, period;
        std::vector<int64_t> frames;
    } cases[] = {
        {0, 10, 5, {0, 5, 10, 15}},
        {0, 12, 5, {0, 5, 10, 15}},
        {3, 3, 4, {3, 7}},
        {4, 3, 1, {}}, // start after stop: no samples
    };
    for (const Case& test : cases) {
        NodePtr output = Output("Lcl Translation");
        // A start after the stop is not an error: the merge returns true and leaves the curve
        // without keys.
        ASSERT_TRUE(MergeLayers(node.get(), nullptr, 0, 0, Frames(test.start), Frames(test.stop), Frames(test.period),
                                output.get(), nullptr, false, nullptr));
        std::vector<ZuTime> expected;
        for (int64_t f : test.frames)
            expected.push_back(Frames(f));
        EXPECT_EQ(KeyTimes(*output->Get(1)->GetFCurve()), expected) << test.start << " " << test.stop;
    }
}

// Refused merges change nothing: an open stop, a grid that does not advance,
// a key delta of no ticks, and more samples than a curve may hold.
TEST(ZuLayerMergeTest, RefusesSamplingWithoutEnd)
{
    ZuLayerMergeOptions zeroDelta;
    zeroDelta.mKeepKeyTimes = true;
    // This time is so short that it comes to no ticks at all. The copy named ignored has the same
    // delta but switches off the mode that uses it.
    zeroDelta.mKeyDelta = ZuLayerMergeSeconds(1e-12);
    ZuLayerMergeOptions ignored = zeroDelta;
    ignored.mKeepKeyTimes = false;
    struct Case
    {
        ZuTime start, stop, period;
        const ZuLayerMergeOptions* options;
        bool merged;
    } cases[] = {
        {Frames(0), ZuTimeInfinite, Frames(1), nullptr, false},
        {ZuTimeMinusInfinite, Frames(10), Frames(1), nullptr, false},
        {Frames(0), Frames(10), ZuTime(), nullptr, false},
        {Frames(0), Frames(10), ZuTime(-5), nullptr, false},
        {Frames(0), Frames(10), ZuLayerMergeSeconds(1e-12), nullptr, false},
        {Frames(0), Frames(10), Frames(1), &zeroDelta, false},
        {Frames(0), Frames(10), Frames(1), &ignored, true}, // the delta is not used
        {Frames(0), Sec(2e6), Frames(1), nullptr, false},
        {ZuTime(ZuTimeInfinite.Get() - 10), ZuTime(ZuTimeInfinite.Get() - 5), ZuTime(10), nullptr, false},
    };
    for (const Case& test : cases) {
        NodePtr node = Layered("Lcl Translation", 1, [](int layer, int, ZuFCurve& curve) {
            FrameKeys(curve, {{0, 1.0f}, {10, float(layer)}});
        });
        NodePtr output = Output("Lcl Translation");
        FrameKeys(*output->Get(0)->GetFCurve(), {{3, 7.0f}});
        // The flags ask for flattening and for replaced curves, so a merge that started work
        // before checking its arguments would leave traces in the node or in the output.
        EXPECT_EQ(MergeLayers(node.get(), nullptr, 0, eZuLayerMergeFlatten | eZuLayerMergeReplaceCurves, test.start,
                              test.stop, test.period, output.get(), nullptr, false, test.options),
                  test.merged)
            << test.stop.Get() << " " << test.period.Get();
        if (test.merged)
            continue;
        // The output still has its key at frame 3, and both layers still have the values they were
        // built with.
        EXPECT_EQ(KeyTimes(*output->Get(0)->GetFCurve()), FrameTimes({3}));
        EXPECT_EQ(KeyValues(*node->Get(0)->GetFCurve()), (std::vector<float>{1.0f, 0.0f}));
        EXPECT_EQ(KeyValues(*node->GetNextLayer()->Get(0)->GetFCurve()), (std::vector<float>{1.0f, 1.0f}));
    }
}

TEST(ZuLayerMergeTest, TimeWarpMovesTheEvaluationNotTheKeys)
{
    for (bool useWarp : {false, true}) {
        NodePtr node(Leaf("X", {{0, 0}, {1, 10}}));
        Node* warp = Node::Create("warp", FindDataType("TimeWarp"), 0, 0);
        warp->SetFCurve(ZuFCurve::Create(), true);
        // The warp curve maps a time to another time in seconds, so 0.3 s is evaluated at 0.6 s
        // and gives 6 instead of 3. The key stays at 0.3 s.
        Fill(*warp->GetFCurve(), {{0, 0}, {1, 2}}, Key::eInterpolationLinear); // twice the time, in seconds
        ASSERT_TRUE(node->SetTimeWarp(warp));
        NodePtr output(Leaf("Out"));
        ASSERT_TRUE(MergeLayers(node.get(), nullptr, 0, 0, Sec(0), Sec(0.2), Sec(0.1), output.get(), nullptr, useWarp,
                                nullptr));
        const ZuFCurve& merged = *output->GetFCurve();
        // The times are the same with and without the warp; only the values below differ.
        EXPECT_EQ(KeyTimes(merged), (std::vector<ZuTime>{Sec(0), Sec(0.1), Sec(0.2), Sec(0.3)}));
        double factor = useWarp ? 2.0 : 1.0;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(merged.KeyGetValue(k), 10.0 * factor * 0.1 * k, 1e-4) << useWarp << " " << k;
    }
}

// With a source, the target layer takes what makes the chain follow it.
TEST(ZuLayerMergeTest, SourceSolvesTheTargetLayer)
{
    for (const char* type : {"Lcl Translation", "Lcl Scaling"}) {
        NodePtr node = Layered(type, 2, [](int layer, int c, ZuFCurve& curve) {
            // The target layer 1 is left without keys, so what it holds afterwards comes from the
            // merge. At frame 0 the first component of the other layers is 1 and 3 while the
            // source has 10: layer 1 has to be 6 in a sum and 10 / 3 in a product.
            if (layer != 1)
                FrameKeys(curve, {{0, 1.0f + layer + c}, {10, 2.0f + layer}});
        });
        NodePtr source = Channel(type, "Source");
        source->EnsureCurves();
        for (int c = 0; c < 3; ++c)
            FrameKeys(*source->Get(c)->GetFCurve(), {{0, 10.0f + c}, {10, 20.0f}});
        ASSERT_TRUE(MergeLayers(node.get(), nullptr, 1, eZuLayerMergeReplaceCurves, Frames(0), Frames(10), Frames(2),
                                nullptr, source.get(), false, nullptr));
        // The samples run from 0 to 12, one past the stop, so there are seven.
        EXPECT_EQ(node->GetNextLayer()->Get(0)->GetFCurve()->KeyGetCount(), 7);
        for (int64_t f = 0; f <= 10; f += 2) {
            std::vector<double> fold = Folded(*node, Frames(f));
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(fold[c], source->Get(c)->GetFCurve()->Evaluate(Frames(f)), 1e-4) << type << " " << f;
        }
    }
}

// --- Key-time mode --------------------------------------------------------------

ZuLayerMergeOptions KeyTimesOnly()
{
    ZuLayerMergeOptions options;
    options.mKeepKeyTimes = true;
    options.mMatchTangents = false;
    options.mRefine = false;
    return options;
}

TEST(ZuLayerMergeTest, KeyTimesAreSampledAndKept)
{
    NodePtr node = Layered("Lcl Translation", 1, [](int layer, int c, ZuFCurve& curve) {
        if (layer == 1 && c == 2)
            FrameKeys(curve, {{0, 1.0f}, {7, 3.0f}});
    });
    ZuLayerMergeOptions options = KeyTimesOnly();
    NodePtr keys = Output("Lcl Translation");
    ASSERT_TRUE(MergeLayers(node.get(), nullptr, 0, 0, Frames(0), Frames(10), Frames(5), keys.get(), nullptr, false,
                            &options));
    // Only the component keyed at 7 frames gets a key there.
    EXPECT_EQ(KeyTimes(*keys->Get(2)->GetFCurve()), FrameTimes({0, 7}));
    EXPECT_EQ(KeyTimes(*keys->Get(0)->GetFCurve()), FrameTimes({0}));
    EXPECT_EQ(KeyValues(*keys->Get(2)->GetFCurve()), (std::vector<float>{1.0f, 3.0f}));

    // With sample curves, all components share one set of times: the grid 0, 5, 10 and 15, the key
    // times, and a time kDelta before and after each key. The one before frame 0 is missing
    // because it would lie ahead of the start.
    options.mUseSampleCurves = true;
    NodePtr samples = Output("Lcl Translation");
    ASSERT_TRUE(MergeLayers(node.get(), nullptr, 0, 0, Frames(0), Frames(10), Frames(5), samples.get(), nullptr,
                            false, &options));
    std::vector<ZuTime> expected = {Frames(0),           kDelta,    Frames(5),          Frames(7) - kDelta,
                                    Frames(7), Frames(7) + kDelta, Frames(10), Frames(15)};
    EXPECT_EQ(KeyTimes(*samples->Get(0)->GetFCurve()), expected);
}

// Keys before the start and keys denser than the samples are all reached.
TEST(ZuLayerMergeTest, KeyTimesOfDenseLayersAreNotLeftBehind)
{
    NodePtr node = Layered("Lcl Translation", 1, [](int layer, int, ZuFCurve& curve) {
        if (layer == 0) {
            FrameKeys(curve, {{0, 0.0f}, {20, 1.0f}});
            return;
        }
        curve.KeyClear();
        // Five keys fall into each sampling period, thirty lie before the start and twenty after
        // the stop. Taking one key per sample, or starting at the first key of the curve, would
        // miss some of the frames expected below.
        for (int64_t f = -30; f <= 40; ++f)
            curve.KeyAppend(Frames(f), float(f % 3));
    });
    ZuLayerMergeOptions options = KeyTimesOnly();
    NodePtr keys = Output("Lcl Translation");
    ASSERT_TRUE(MergeLayers(node.get(), nullptr, 0, 0, Frames(0), Frames(20), Frames(5), keys.get(), nullptr, false,
                            &options));
    std::vector<ZuTime> every;
    for (int64_t f = 0; f <= 20; ++f)
        every.push_back(Frames(f));
    EXPECT_EQ(KeyTimes(*keys->Get(1)->GetFCurve()), every);
}

TEST(ZuLayerMergeTest, KeyTimeResultFollowsTheSamplesAfterMatchingAndRefinement)
{
    // Two scaling layers keyed at the same times: their product is no cubic.
    NodePtr node = Layered("Lcl Scaling", 1, [](int layer, int c, ZuFCurve& curve) {
        // The first component runs 1, 4, 1 in the base and 1, 5, 1 in the layer, so the product
        // reaches 20 at frame 30. The product of two cubics can be of degree six, and three cubic
        // keys cannot follow that.
        FrameKeys(curve, {{0, 1.0f}, {30, 4.0f + c + layer}, {60, 1.0f}}, Key::eInterpolationCubic);
    });
    ZuLayerMergeOptions options;
    options.mKeepKeyTimes = true;
    NodePtr keys = Output("Lcl Scaling");
    ASSERT_TRUE(MergeLayers(node.get(), nullptr, 0, 0, Frames(0), Frames(60), Frames(1), keys.get(), nullptr, false,
                            &options));
    for (int c = 0; c < 3; ++c) {
        const ZuFCurve& curve = *keys->Get(c)->GetFCurve();
        // Refinement must add to the three source keys but stay below the 61 frames of the range,
        // or nothing would be gained over plain sampling.
        EXPECT_GT(curve.KeyGetCount(), 3);
        EXPECT_LT(curve.KeyGetCount(), 61);
        for (int k = 0; k < curve.KeyGetCount(); ++k)
            EXPECT_NEAR(curve.KeyGetValue(k), Folded(*node, curve.KeyGetTime(k))[c], 1e-4);
        // Between the keys it stays near the samples.
        for (int64_t f = 0; f <= 60; ++f)
            EXPECT_NEAR(curve.Evaluate(Frames(f)), Folded(*node, Frames(f))[c], 1.0) << c << " " << f;
    }
}

TEST(ZuLayerMergeTest, NextKeyTimeOfCursors)
{
    ZuFCurve a, b, c;
    FrameKeys(a, {{0, 0.0f}, {10, 0.0f}});
    FrameKeys(b, {{5, 0.0f}});
    FrameKeys(c, {{5, 0.0f}});
    // Two layers are set up: the first has curves for components 0 and 1, the second for component
    // 0. Entries without a curve stay as they are and have to be skipped.
    ZuLayerMergeCursors cursors[2];
    cursors[0].mComponent[0].mCurve = &a;
    cursors[0].mComponent[1].mCurve = &b;
    cursors[1].mComponent[0].mCurve = &c;
    ZuComponentList components;
    auto list = [&] {
        std::vector<int> ids;
        for (int i = 0; i < components.GetCount(); ++i)
            ids.push_back(components[i]);
        return ids;
    };
    ZuTime next;
    EXPECT_EQ(*NextKeyTimeOfCursors(&next, Frames(0), cursors, 2, &components), Frames(5));
    // Component 1 comes first because its key at 5 is met in the first layer, and component 0
    // follows from the second layer. Curve a also belongs to component 0, but its next key is at
    // 10.
    EXPECT_EQ(list(), (std::vector<int>{1, 0}));
    EXPECT_EQ(*NextKeyTimeOfCursors(&next, Frames(5), cursors, 2, &components), Frames(10));
    EXPECT_EQ(list(), (std::vector<int>{0}));
    // With no key left, the answer is ZuTimeInfinite, which a caller can use as the end of its
    // loop.
    EXPECT_EQ(*NextKeyTimeOfCursors(&next, Frames(10), cursors, 2, &components), ZuTimeInfinite);
    EXPECT_EQ(list(), (std::vector<int>{0})) << "left alone without keys";
    // Every key at or before the time is passed at once.
    ZuLayerMergeCursors dense[1];
    ZuFCurve many;
    for (int f = 0; f < 50; ++f)
        many.KeyAppend(Frames(f), 0.0f);
    dense[0].mComponent[3].mCurve = &many;
    // The cursor is fresh, so one call has to pass the 31 keys from 0 to 30 before it finds 31. A
    // null component list is accepted.
    EXPECT_EQ(*NextKeyTimeOfCursors(&next, Frames(30), dense, 1, nullptr), Frames(31));
}

// --- Slope matching and refinement -------------------------------------------

TEST(ZuLayerMergeTest, MatchKeyTangents)
{
    ZuFCurve reference;
    Fill(reference, {{0, 0}, {1, 5}}, Key::eInterpolationLinear);
    struct Case
    {
        std::vector<Point> keys;
        float slope;
        ZuTime delta;
        int index;
        bool changed;
    } cases[] = {
        {{{0, 0}, {1, 1}}, 1.0f, kDelta, 0, true},
        {{{0, 0}, {1, 1}}, 1.0f, ZuTime(), 0, false},
        {{{0, 0}, {1, 1}}, 1.0f, ZuTime(-5), 0, false},
        {{{0, 0}, {1, 1}}, 1.0f, kDelta, 2, false},
        {{{0.5, 2.5}}, 1.0f, kDelta, 0, false}, // a single key has no side to compare
        {{{0, 0}, {1, 5}}, 5.0f, kDelta, 0, false}, // already within the tolerance
    };
    for (const Case& test : cases) {
        ZuFCurve curve;
        curve.ResizeKeyBuffer(int(test.keys.size()));
        int i = 0;
        for (const Point& p : test.keys)
            curve.KeySet(i++, Sec(p.seconds), p.value, Key::eInterpolationCubic, Key::eTangentUser, test.slope,
                         test.slope, 0, Key::kDefaultWeightValue, Key::kDefaultWeightValue, 0.0f, 0.0f);
        ZuFCurve before;
        // A copy from before the call is needed because the curve is edited in place.
        before.CopyFrom(curve, true);
        MatchKeyTangents(test.index, &curve, &reference, test.delta, 1.0);
        EXPECT_EQ(!ZuFCurveIsEqual(curve, before), test.changed) << test.index;
        if (test.changed) {
            // Key 0 started as a user key, whose two sides share one slope; the break mode lets
            // the right side change without the left.
            EXPECT_EQ(curve.KeyGetTangentMode(0), Key::eTangentBreak);
            EXPECT_NEAR(curve.KeyGetRightDerivative(0), 5.0f, 1e-3);
        }
    }
    // Null curves and null nodes must be accepted and ignored.
    MatchKeyTangents(0, nullptr, &reference, kDelta, 1.0);
    MatchNodeTangents(nullptr, nullptr, kDelta, 1.0);
}

TEST(ZuLayerMergeTest, RefineSpanBisectsWhereTheCurveStrays)
{
    ZuFCurve reference;
    reference.KeyClear();
    // The reference climbs to about 4 near frame 8 while the curve under test is flat at 0, so the
    // tolerances used here are clearly exceeded.
    for (int f = 0; f <= 30; ++f)
        reference.KeyAppend(Frames(f), float(4.0 * std::sin(f / 5.0)));
    auto flat = [](ZuFCurve& curve) { Fill(curve, {{0, 0}, {1, 0}}, Key::eInterpolationLinear); };

    // Halves of 1/120 s are not tested.
    ZuFCurve curve;
    flat(curve);
    // Cutting 1/60 s in two leaves halves of 1/120 s, so the span is not divided even though the
    // tolerance is tight.
    RefineSpan(Sec(0), Sec(1.0 / 60.0), &curve, &reference, 0.01, 2, true, kDelta, 1.0, false, nullptr, nullptr);
    EXPECT_EQ(curve.KeyGetCount(), 2);
    RefineSpan(Sec(0), Sec(1), &curve, &reference, 0.01, 1, true, kDelta, 1.0, false, nullptr, nullptr);
    EXPECT_EQ(curve.KeyGetCount(), 2) << "one part has no cut";
    // A reversed span is left alone as well.
    RefineSpan(Sec(1), Sec(0), &curve, &reference, 0.01, 2, true, kDelta, 1.0, false, nullptr, nullptr);
    EXPECT_EQ(curve.KeyGetCount(), 2);

    // With a sibling, every added key time is keyed there too.
    ZuFCurve sibling, siblingReference;
    flat(sibling);
    Fill(siblingReference, {{0, 1}, {1, 3}}, Key::eInterpolationLinear);
    ZuFCurveList siblings, references;
    // The two lists go together by position: a sibling takes its values from the reference at the
    // same index.
    siblings.Add(&sibling);
    references.Add(&siblingReference);
    for (int parts : {2, 3}) {
        // Both curves go back to two keys, so the pass with three parts does not start from the
        // keys of the pass with two.
        flat(curve);
        flat(sibling);
        RefineSpan(Sec(0), Sec(1), &curve, &reference, 0.25, parts, false, kDelta, 1.0, true, &siblings, &references);
        ASSERT_GT(curve.KeyGetCount(), 4) << parts;
        EXPECT_EQ(KeyTimes(sibling), KeyTimes(curve));
        // The first and last keys are skipped: they were there before the call and do not have to
        // lie on the reference.
        for (int k = 1; k + 1 < curve.KeyGetCount(); ++k) {
            ZuTime t = curve.KeyGetTime(k);
            // Added keys sit exactly on the references. A sibling key at 0.5 s would get 2,
            // halfway between 1 and 3.
            EXPECT_FLOAT_EQ(curve.KeyGetValue(k), reference.Evaluate(t));
            EXPECT_FLOAT_EQ(sibling.KeyGetValue(k), siblingReference.Evaluate(t));
        }
    }
}

TEST(ZuLayerMergeTest, RefineNodeAgainstWalksEverySegment)
{
    NodePtr reference = Channel("Lcl Translation", "R");
    reference->EnsureCurves();
    NodePtr node = Channel("Lcl Translation", "N");
    node->EnsureCurves();
    for (int c = 0; c < 3; ++c) {
        ZuFCurve& r = *reference->Get(c)->GetFCurve();
        r.KeyClear();
        for (int f = 0; f <= 60; ++f)
            r.KeyAppend(Frames(f), float(c == 1 ? 0.0 : 5.0 * std::sin(f / 6.0)));
        // The keys at 0, 30 and 60 already match the reference, so any deviation lies between them
        // and has to be found inside the segments.
        FrameKeys(*node->Get(c)->GetFCurve(), {{0, 0.0f}, {30, r.Evaluate(Frames(30))}, {60, r.Evaluate(Frames(60))}});
    }
    RefineNodeAgainst(node.get(), reference.get(), 0.25, 2, true, kDelta, 1.0, false, nullptr, nullptr);
    EXPECT_GT(node->Get(0)->GetFCurve()->KeyGetCount(), 3);
    EXPECT_EQ(node->Get(1)->GetFCurve()->KeyGetCount(), 3) << "flat and within the tolerance";
    // Child counts that differ leave the node alone.
    NodePtr leaf(Leaf("L", {{0, 0}, {2, 0}}));
    RefineNodeAgainst(leaf.get(), reference.get(), 0.25, 2, true, kDelta, 1.0, false, nullptr, nullptr);
    EXPECT_EQ(leaf->GetFCurve()->KeyGetCount(), 2);
    // With siblings, a key one child needs goes to the others as well.
    NodePtr shared = Channel("Lcl Translation", "S");
    shared->EnsureCurves();
    for (int c = 0; c < 3; ++c)
        FrameKeys(*shared->Get(c)->GetFCurve(), {{0, 0.0f}, {60, reference->Get(c)->GetFCurve()->Evaluate(Frames(60))}});
    // Here the siblings are the other children of the node, so no lists are passed in.
    RefineNodeAgainst(shared.get(), reference.get(), 0.25, 2, false, kDelta, 1.0, true, nullptr, nullptr);
    // Component 1 lies on its flat reference and needs no key of its own. It gets some because its
    // neighbours follow a sine.
    EXPECT_GT(shared->Get(1)->GetFCurve()->KeyGetCount(), 2);
    for (int c = 1; c < 3; ++c)
        EXPECT_EQ(KeyTimes(*shared->Get(c)->GetFCurve()), KeyTimes(*shared->Get(0)->GetFCurve()));
}

// --- Stepped merges -------------------------------------------------------------

TEST(ZuLayerMergeTest, ConstantKeysMergeAsSteps)
{
    const int constant = Key::eInterpolationConstant;
    NodePtr node = Layered("Lcl Translation", 1, [&](int layer, int c, ZuFCurve& curve) {
        // Components 1 and 2 keep no keys in either layer, yet they must end up with the same key
        // times as the first.
        if (c != 0)
            return;
        if (layer == 0)
            FrameKeys(curve, {{0, 1.0f}, {10, 2.0f}, {40, 5.0f}}, constant);
        else
            FrameKeys(curve, {{5, 10.0f}}, constant);
    });
    NodePtr output = Output("Lcl Translation");
    // A period of zero is accepted here, since steps are merged at their own key times and not on
    // a grid.
    ASSERT_TRUE(MergeLayers(node.get(), nullptr, 0, 0, Frames(0), Frames(20), ZuTime(), output.get(), nullptr, false,
                            nullptr));
    for (int c = 0; c < 3; ++c) {
        const ZuFCurve& merged = *output->Get(c)->GetFCurve();
        // The times are the union of both layers' keys up to the stop at 20, so the key at 40 is
        // left out.
        EXPECT_EQ(KeyTimes(merged), FrameTimes({0, 5, 10}));
        for (int k = 0; k < merged.KeyGetCount(); ++k) {
            EXPECT_EQ(merged.KeyGetInterpolation(k), constant);
            EXPECT_EQ(merged.KeyGetConstantMode(k), 0);
        }
    }
    // The layer holds its value 10 before its first key too, which gives 1 + 10 at frames 0 and 5
    // and 2 + 10 at frame 10.
    EXPECT_EQ(KeyValues(*output->Get(0)->GetFCurve()), (std::vector<float>{11.0f, 11.0f, 12.0f}));
    EXPECT_EQ(KeyValues(*output->Get(1)->GetFCurve()), (std::vector<float>{0.0f, 0.0f, 0.0f}));

    // A listed layer, or a source, is sampled instead.
    ZuLayerIdList ids = IdList({0, 1});
    // A real period is needed this time. The result is a regular grid with one time past the stop,
    // and the key at frame 5 is no longer there.
    ASSERT_TRUE(MergeLayers(node.get(), &ids, 0, 0, Frames(0), Frames(20), Frames(10), output.get(), nullptr, false,
                            nullptr));
    EXPECT_EQ(KeyTimes(*output->Get(0)->GetFCurve()), FrameTimes({0, 10, 20, 30}));
}

TEST(ZuLayerMergeTest, NextStepsBecomeTwoStandardStepsWhereOthersDiffer)
{
    const int constant = Key::eInterpolationConstant;
    const int next = Key::eConstantNext;
    struct Case
    {
        bool yKeyedBetween;
        std::vector<ZuTime> times;
        std::vector<int> modes;
        std::vector<float> values;
    } cases[] = {
        // Every curve keyed with a step to the next value: one such key.
        {false, {Frames(0), Frames(10)}, {next, next}, {1.0f, 3.0f}},
        // At 5 frames only Y is keyed: a step there and one 1/120 s later.
        {true, {Frames(0), Frames(5), Frames(5) + kDelta, Frames(10)}, {next, 0, 0, next}, {1.0f, 3.0f, 3.0f, 3.0f}},
    };
    for (const Case& test : cases) {
        NodePtr node = Layered("Lcl Translation", 0, [&](int, int c, ZuFCurve& curve) {
            if (c == 1 && test.yKeyedBetween)
                FrameKeys(curve, {{0, 4.0f}, {5, 6.0f}, {10, 7.0f}}, constant, next);
            else
                FrameKeys(curve, {{0, 1.0f + c}, {10, 3.0f + c}}, constant, next);
        });
        NodePtr output = Output("Lcl Translation");
        ASSERT_TRUE(MergeLayers(node.get(), nullptr, 0, 0, Frames(0), Frames(10), Frames(1), output.get(), nullptr,
                                false, nullptr));
        const ZuFCurve& x = *output->Get(0)->GetFCurve();
        EXPECT_EQ(KeyTimes(x), test.times);
        EXPECT_EQ(KeyValues(x), test.values);
        // The second bound keeps the loop inside the expected modes when the key count is wrong,
        // because the EXPECT on the times does not end the test.
        for (int k = 0; k < x.KeyGetCount() && k < int(test.modes.size()); ++k) {
            EXPECT_EQ(x.KeyGetInterpolation(k), constant);
            EXPECT_EQ(x.KeyGetConstantMode(k), test.modes[size_t(k)]) << k;
        }
    }
}

TEST(ZuLayerMergeTest, SteppedScalingMultipliesTheLayers)
{
    NodePtr node = Layered("Lcl Scaling", 1, [](int layer, int, ZuFCurve& curve) {
        FrameKeys(curve, {{4, layer == 0 ? 2.0f : 3.0f}}, Key::eInterpolationConstant);
    });
    NodePtr output = Output("Lcl Scaling");
    // Open ends are allowed for stepped curves, whose keys are finite in number; sampling over the
    // same range is refused. The single key holds 2 * 3 = 6.
    ASSERT_TRUE(MergeLayers(node.get(), nullptr, 0, 0, ZuTimeMinusInfinite, ZuTimeInfinite, ZuTime(), output.get(),
                            nullptr, false, nullptr));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(KeyValues(*output->Get(c)->GetFCurve()), (std::vector<float>{6.0f}));
}

// --- Receivers and flags ------------------------------------------------------------

NodePtr ThreeLayers()
{
    // The first component runs over twenty frames from 0 to 1 in the base, from 1 to 11 in layer 1
    // and from 2 to 21 in layer 2. At frame 10 that is 0.5, 6 and 11.5, so the fold is 18.
    return Layered("Lcl Translation", 2, [](int layer, int c, ZuFCurve& curve) {
        FrameKeys(curve, {{0, float(layer + c)}, {20, float(10 * layer + c + 1)}});
    });
}

TEST(ZuLayerMergeTest, ReplacingTheBaseCurvesKeepsTheirColourAndTag)
{
    NodePtr node = ThreeLayers();
    ZuFCurve* old = node->Get(0)->GetFCurve();
    const float red[3] = {1.0f, 0.0f, 0.0f};
    old->SetColor(red);
    old->SetTag(42);
    // The folds are recorded first, because the merge rewrites the base and flattens the layers
    // they depend on.
    std::vector<std::vector<double>> folds;
    for (int64_t f = 0; f <= 20; f += 5)
        folds.push_back(Folded(*node, Frames(f)));
    ASSERT_TRUE(MergeLayers(node.get(), nullptr, 0, eZuLayerMergeFlatten | eZuLayerMergeReplaceCurves, Frames(0),
                            Frames(20), Frames(5), nullptr, nullptr, false, nullptr));
    // The curve is fetched from the node again and old is not used any more, since the merge was
    // asked to replace the curves.
    ZuFCurve* merged = node->Get(0)->GetFCurve();
    EXPECT_EQ(merged->GetTag(), 42);
    EXPECT_EQ(merged->GetColor()[0], 1.0f);
    EXPECT_EQ(merged->GetColor()[1], 0.0f);
    EXPECT_EQ(KeyTimes(*merged), FrameTimes({0, 5, 10, 15, 20, 25}));
    // The other layers were flattened: the channel shows the same motion.
    EXPECT_EQ(LayerIds(*node), (std::vector<int>{0, 1, 2}));
    for (int64_t f = 0, i = 0; f <= 20; f += 5, ++i) {
        // The base now carries the whole motion. If the other layers had kept their keys, their
        // share would be counted twice.
        std::vector<double> now = Folded(*node, Frames(f));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(now[c], folds[size_t(i)][c], 1e-4) << f;
    }
    for (Node* layer = node->GetNextLayer(); layer; layer = layer->GetNextLayer())
        EXPECT_EQ(layer->Get(2)->GetFCurve()->Evaluate(Frames(10)), 0.0f);
}

TEST(ZuLayerMergeTest, FlattenAndDeleteTheListedLayers)
{
    // Flatten layer 1 only; the result goes nowhere.
    NodePtr node = ThreeLayers();
    ZuLayerIdList one = IdList({1});
    ASSERT_TRUE(MergeLayers(node.get(), &one, 0, eZuLayerMergeFlatten | eZuLayerMergeDeleteLayers, Frames(0),
                            Frames(20), Frames(5), nullptr, nullptr, false, nullptr));
    // Both flags were given, yet layer 1 is still in the chain: flattening takes the place of
    // deletion.
    EXPECT_EQ(LayerIds(*node), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(node->GetNextLayer()->Get(1)->GetFCurve()->Evaluate(Frames(10)), 0.0f);
    // Layers that are not listed, the base among them, must keep their motion.
    EXPECT_NE(node->GetNextLayer()->GetNextLayer()->Get(1)->GetFCurve()->Evaluate(Frames(10)), 0.0f);
    EXPECT_NE(node->Get(1)->GetFCurve()->Evaluate(Frames(10)), 0.0f);

    // Delete layers 0 and 2: the base loses its keys, layer 2 goes.
    node = ThreeLayers();
    // Id 7 does not exist in the chain and is simply passed over.
    ZuLayerIdList ids = IdList({0, 2, 7});
    NodePtr output = Output("Lcl Translation");
    ASSERT_TRUE(MergeLayers(node.get(), &ids, 0, eZuLayerMergeDeleteLayers, Frames(0), Frames(20), Frames(10),
                            output.get(), nullptr, false, nullptr));
    // The base cannot leave the chain because it is the channel node itself, so deleting it means
    // clearing its keys.
    EXPECT_EQ(LayerIds(*node), (std::vector<int>{0, 1}));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(node->Get(c)->GetFCurve()->KeyGetCount(), 0);
    // The listed layers 0 and 2 were merged before they went.
    EXPECT_EQ(KeyValues(*output->Get(2)->GetFCurve()), (std::vector<float>{6.0f, 16.0f, 26.0f, 26.0f}));

    // The target of a span replacement stays.
    node = ThreeLayers();
    ZuLayerIdList two = IdList({1, 2});
    ASSERT_TRUE(MergeLayers(node.get(), &two, 2, eZuLayerMergeDeleteLayers | eZuLayerMergeReplaceSpan, Frames(0),
                            Frames(20), Frames(10), nullptr, nullptr, false, nullptr));
    // Layer 1 goes, but layer 2 is listed and is also the target, and deleting it would throw the
    // result away.
    EXPECT_EQ(LayerIds(*node), (std::vector<int>{0, 2}));
}

TEST(ZuLayerMergeTest, SpanOfTheTargetLayerIsReplaced)
{
    NodePtr node = ThreeLayers();
    ZuFCurve before;
    before.CopyFrom(*node->GetNextLayer()->Get(0)->GetFCurve(), true);
    // The expected value has to be read before the merge: layer 1 is part of the fold, and the
    // merge changes it.
    std::vector<double> foldAt10 = Folded(*node, Frames(10));
    ASSERT_TRUE(MergeLayers(node.get(), nullptr, 1, eZuLayerMergeReplaceSpan, Frames(5), Frames(14), Frames(5),
                            nullptr, nullptr, false, nullptr));
    const ZuFCurve& layer = *node->GetNextLayer()->Get(0)->GetFCurve();
    // The old keys at the ends stay; the span holds the samples 5 to 15.
    EXPECT_EQ(layer.KeyGetTime(0), Frames(0));
    EXPECT_EQ(layer.KeyGetTime(layer.KeyGetCount() - 1), Frames(20));
    // Layer 1 now holds the fold of all three layers at frame 10, which is 18, where its own curve
    // had 6 before.
    EXPECT_NEAR(layer.Evaluate(Frames(10)), foldAt10[0], 1e-4);
    EXPECT_FALSE(ZuFCurveIsEqual(layer, before));
}

TEST(ZuLayerMergeTest, TargetLayerIsAddedWhereTheChainLacksIt)
{
    NodePtr node = ThreeLayers();
    // The chain is now 0, 1, 3, so the missing target 2 has to be inserted between two existing
    // layers and not appended at the end.
    node->DetachLayer(2, true);
    node->AddLayer(3);
    ASSERT_TRUE(MergeLayers(node.get(), nullptr, 2, eZuLayerMergeReplaceCurves, Frames(0), Frames(10), Frames(5),
                            nullptr, nullptr, false, nullptr));
    EXPECT_EQ(LayerIds(*node), (std::vector<int>{0, 1, 2, 3}));
    // The new layer holds the samples at 0, 5, 10 and 15.
    EXPECT_EQ(node->FindLayerExact(2)->Get(0)->GetFCurve()->KeyGetCount(), 4);

    // Above every layer: nothing is added and the result reaches no layer.
    ASSERT_TRUE(MergeLayers(node.get(), nullptr, 9, eZuLayerMergeReplaceCurves, Frames(0), Frames(10), Frames(5),
                            nullptr, nullptr, false, nullptr));
    EXPECT_EQ(LayerIds(*node), (std::vector<int>{0, 1, 2, 3}));
}

} // namespace

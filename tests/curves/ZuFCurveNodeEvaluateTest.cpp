/*
 * Checks the values a curve node gives at a time against values found another way: read straight
 * from its curves, taken from a freshly built node, or composed from rotation matrices. Each test
 * builds a small tree, gives its curves keys or defaults, and evaluates it through the Values
 * helper or the node's own calls. Rotations are mostly compared by what they do to a few probe
 * vectors, because different angle triples can stand for the same rotation. Evaluation caches its
 * result in the node, so several tests go past the cache or reset it before they ask for the same
 * time again.
 */
#include "CurveNodeFixture.h"

#include "base/ZuRotationOrder.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeQuaternion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace {

using namespace curvetest;
using Node = ZuFCurveNode;

// An aggregate, so that the probes can be written as brace lists and the rotation helpers can
// return their results by value and be nested.
struct Vec3
{
    double v[3];
};

// A vector rotated by the rotation of the angles in the order given.
Vec3 Rotate(const double* angles, Vec3 p, int order = 0)
{
    // The array starts uninitialised; setting the identity first gives every element a value,
    // whichever of them the Euler conversion writes.
    double m[16];
    ZugeMatrixIdentity(m);
    ZuRotationOrder(order).EulerToMatrix(m, angles);
    Vec3 out;
    ZugeMatrixRotateVector(out.v, m, p.v);
    return out;
}

// The counterpart of Rotate for a quaternion stored as X, Y, Z, W. With it a channel's resulting
// angles can be checked against quaternions applied one after the other.
Vec3 RotateByQuaternion(const double* q, Vec3 p)
{
    double m[16];
    ZugeMatrixIdentity(m);
    ZugeQuaternionToMatrix(m, q);
    Vec3 out;
    ZugeMatrixRotateVector(out.v, m, p.v);
    return out;
}

void ExpectNear(const Vec3& a, const Vec3& b, double tolerance = 1e-9)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a.v[i], b.v[i], tolerance) << i;
}

// Two rotations that agree on the X and Y axes agree everywhere, since the image of Z follows from
// the other two. The oblique third vector has a part along each axis, so no single-axis rotation
// leaves it in place.
const Vec3 kProbes[] = {{{1, 0, 0}}, {{0, 1, 0}}, {{0.3, -0.5, 0.8}}};

TEST(ZuFCurveNodeEvaluateTest, TransformValuesFollowTheChildOrder)
{
    NodePtr root = Transform();
    // Child 1 is the rotation, so its three angles are values 3 to 5 of the nine; the translation
    // comes before them and the scaling after.
    root->Get(1)->SetQuaternionInterpolation(true);
    ASSERT_EQ(root->GetValueCount(), 9);
    for (double s : {0.0, 1.0, 2.0}) {
        std::vector<double> values = Values(*root, s);
        std::vector<double> curves(9);
        root->EvaluateCurves(curves.data(), Sec(s), nullptr);
        EXPECT_EQ(values, curves) << s; // on keys the rotation path gives the curves' angles
    }
    // Between keys the rotation takes its quaternion path; "S" still follows it.
    std::vector<double> values = Values(*root, 1.5);
    std::vector<double> curves(9);
    root->EvaluateCurves(curves.data(), Sec(1.5), nullptr);
    // The rotation's indices 3 to 5 are left out, as only they may differ between the keys. That 6
    // to 8 still match shows that the rotation wrote exactly three values and the scaling landed
    // in its own slots.
    for (int i : {0, 1, 2, 6, 7, 8})
        EXPECT_EQ(values[i], curves[i]) << i;
    EXPECT_NE(values[3], curves[3]);
}

// Each case lacks something the quaternion path needs: enough keys, a curve on every component,
// three components, or a time inside the keys. The node must then give just what its curves give,
// even though quaternion interpolation is switched on.
TEST(ZuFCurveNodeEvaluateTest, RotationPathFallsBackToThePlainPath)
{
    struct Case
    {
        const char* what;
        NodePtr node;
    };
    std::vector<Case> cases;
    cases.push_back({"one key on X", Rotation({{0, 10}}, {{0, 0}, {1, 90}}, {{0, 0}, {1, 50}})});
    cases.push_back({"Y without curve", Rotation({{0, 0}, {1, 90}}, {{0, 0}, {1, 90}}, {{0, 0}, {1, 50}})});
    cases.back().node->Get(1)->SetFCurve(nullptr, true);
    cases.push_back({"two children", Rotation({{0, 0}, {1, 90}}, {{0, 0}, {1, 90}}, {{0, 0}, {1, 50}})});
    cases.back().node->Delete(2);
    // The keys start at 1 and the evaluation below is at 0.5, so there is no segment to
    // interpolate in.
    cases.push_back({"before the first key", Rotation({{1, 0}, {2, 90}}, {{1, 0}, {2, 90}}, {{1, 0}, {2, 50}})});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.node->SetQuaternionInterpolation(true);
        // The cases differ in shape, so the buffer is sized from the node; the comparison below
        // then also catches a wrong number of values.
        std::vector<double> curves(size_t(c.node->GetCurveCount()));
        c.node->EvaluateCurves(curves.data(), Sec(0.5), nullptr);
        EXPECT_EQ(Values(*c.node, 0.5, false), curves);
    }
}

TEST(ZuFCurveNodeEvaluateTest, QuaternionPathTakesTheShortArc)
{
    // The order has to reach both the channel and the Rotate calls below, or the same angles would
    // be read as another rotation.
    for (int order : {0, 6}) {
        SCOPED_TRACE(order);
        NodePtr r = Rotation({{0, 10}, {1, 80}, {2, 0}}, {{0, 20}, {1, 60}, {2, 0}}, {{0, -30}, {1, 100}, {2, 0}});
        r->SetRotationOrder(order);
        r->SetQuaternionInterpolation(true);
        std::vector<double> start = Values(*r, 0.0);
        std::vector<double> mid = Values(*r, 0.5);
        std::vector<double> end = Values(*r, 1.0);
        // On a key the result is the key's own angles, compared exactly: the way through the
        // quaternion may not leave rounding in them.
        EXPECT_EQ(start, (std::vector<double>{10, 20, -30}));
        // At the middle of a linear segment the rotation is half way: the
        // step from the start to the middle, taken twice, reaches the end.
        for (const Vec3& p : kProbes) {
            Vec3 atStart = Rotate(start.data(), p, order);
            Vec3 atMid = Rotate(mid.data(), p, order);
            Vec3 atEnd = Rotate(end.data(), p, order);
            // Equal steps about one axis move a point along equal chords, so the two squared
            // distances must match. Taking the square root would add nothing to the comparison.
            double lengthStartMid = 0, lengthMidEnd = 0;
            for (int i = 0; i < 3; ++i) {
                lengthStartMid += (atMid.v[i] - atStart.v[i]) * (atMid.v[i] - atStart.v[i]);
                lengthMidEnd += (atEnd.v[i] - atMid.v[i]) * (atEnd.v[i] - atMid.v[i]);
            }
            EXPECT_NEAR(lengthStartMid, lengthMidEnd, 1e-9);
        }
        // The per-component path would be another rotation.
        Vec3 plain = Rotate(std::vector<double>{45, 40, 35}.data(), kProbes[2], order);
        Vec3 quaternion = Rotate(mid.data(), kProbes[2], order);
        // The plain angles are the means of the key values: (10 + 80) / 2 = 45, (20 + 60) / 2 = 40
        // and (-30 + 100) / 2 = 35. The threshold lies far above rounding error, so a quaternion
        // path that merely averaged the angles would fail here.
        EXPECT_GT(std::fabs(plain.v[0] - quaternion.v[0]) + std::fabs(plain.v[1] - quaternion.v[1]), 1e-3);
    }
}

TEST(ZuFCurveNodeEvaluateTest, CubicQuaternionPathIsContinuousAtTheKeys)
{
    for (int mode : {Key::eTangentAuto, Key::eTangentTCB, Key::eTangentUser}) {
        SCOPED_TRACE(mode);
        NodePtr r = Channel("Lcl Rotation", "R");
        r->EnsureCurves();
        for (int c = 0; c < 3; ++c) {
            // The three components get different values at the first three keys, which makes the
            // rotation axis change from segment to segment; turning about one fixed axis would
            // test much less.
            ZuFCurve& curve = *r->Get(c)->GetFCurve();
            Fill(curve, {{0, float(10 * c)}, {1, float(40 + 5 * c)}, {2, float(-20 + c)}, {3, 15}},
                 Key::eInterpolationCubic, mode);
        }
        r->SetQuaternionInterpolation(true);
        // Keys 1 and 2 are the inner ones, with a segment on both sides, so each of them joins two
        // separately computed pieces.
        for (double key : {1.0, 2.0}) {
            std::vector<double> at = Values(*r, key, false);
            for (double side : {-1e-7, 1e-7}) {
                std::vector<double> near = Values(*r, key + side, false);
                // The angles themselves may jump to an equivalent triple at a key, so the rotated
                // probes are compared. The tolerance of 1e-5 leaves room for the curve's real
                // movement during 1e-7 seconds.
                for (const Vec3& p : kProbes)
                    ExpectNear(Rotate(at.data(), p), Rotate(near.data(), p), 1e-5);
            }
        }
        // The quaternion path changes the values between the keys.
        std::vector<double> mid = Values(*r, 1.5, false);
        std::vector<double> curves(3);
        r->EvaluateCurves(curves.data(), Sec(1.5), nullptr);
        EXPECT_NE(mid, curves);
    }
}

// A rotation channel on the quaternion path with two layers, its keys of
// mixed tangent modes at uneven times; the same seed builds the same one.
NodePtr LayeredRotation(unsigned seed)
{
    // The standard fixes the number sequence of this generator for a given seed, so two calls with
    // the same seed build identical keys. The order of the draws below is part of that result.
    std::mt19937 random(seed);
    NodePtr r = Channel("Lcl Rotation", "R");
    r->EnsureCurves();
    r->SetQuaternionInterpolation(true);
    const int modes[] = {Key::eTangentAuto, Key::eTangentTCB, Key::eTangentUser, Key::eTangentAutoBreak};
    for (int id = 0; id < 3; ++id) {
        // Id 0 is the channel itself, the base layer; ids 1 and 2 are created on demand.
        ZuFCurveNode* layer = id == 0 ? r.get() : r->GetLayer(id, true);
        for (int c = 0; c < 3; ++c) {
            ZuFCurve& curve = *layer->Get(c)->GetFCurve();
            double t = 0;
            for (int k = 0; k < 40; ++k) {
                // Keys are 0.2 to 1.19 seconds apart, so the order of appending is also the order
                // of time.
                t += 0.2 + double(random() % 100) / 100.0;
                // Keys 4, 13, 22 and 31 of the second component come 0.05 late. That is less than
                // the smallest gap of 0.2, so the keys stay in ascending order. The cast to int
                // comes before the subtraction because the generator's numbers are unsigned and
                // would wrap below 180.
                int i = curve.KeyAppend(Sec(c == 1 && k % 9 == 4 ? t + 0.05 : t), float(int(random() % 360) - 180));
                curve.KeySetInterpolation(i, Key::eInterpolationCubic);
                curve.KeySetTangentMode(i, modes[random() % 4]);
            }
        }
    }
    return r;
}

// Layers and the key values of the quaternion path are read through search
// hints kept from call to call: along runs forward and back and at scattered
// times the values are those of a channel evaluated once at that time.
TEST(ZuFCurveNodeEvaluateTest, LayeredQuaternionPathGivesTheFreshValues)
{
    NodePtr r = LayeredRotation(41);
    std::mt19937 random(43);
    std::vector<double> times;
    for (int i = 0; i < 160; ++i)
        times.push_back(i * 0.2);
    // The backward run steps by 0.6 and is shifted by 0.07, so it asks for other times than the
    // forward run instead of repeating them.
    for (int i = 159; i >= 0; i -= 3)
        times.push_back(i * 0.2 + 0.07);
    for (int i = 0; i < 60; ++i)
        times.push_back(double(random() % 3300) / 100.0);
    // One hint serves all the calls, so after a jump in time it points at a far-off key. It may
    // change the cost of the search but never the value.
    int hint = 0;
    for (double t : times) {
        double values[3];
        r->EvaluateEx(values, Sec(t), &hint, false);
        // A node built anew for each time has no earlier call to remember, and it gets no hint
        // either; its values are therefore the reference.
        NodePtr fresh = LayeredRotation(41);
        double wanted[3];
        fresh->EvaluateEx(wanted, Sec(t), nullptr, false);
        // Comparing the bits is stricter than comparing doubles: it tells 0 from -0, and a NaN
        // matches only the same NaN. The first difference ends the test.
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(std::bit_cast<uint64_t>(values[i]), std::bit_cast<uint64_t>(wanted[i])) << t << " " << i;
    }
}

TEST(ZuFCurveNodeEvaluateTest, QuaternionChannels)
{
    NodePtr q = Channel("Lcl Rotation", "Q");
    q->SetLayerType(Node::eLayerQuaternion, nullptr);
    // This is the identity quaternion. The channel holds four curves but gives three values,
    // because the base node turns its quaternion into angles.
    SetDefaults(*q, {0, 0, 0, 1});
    ASSERT_EQ(q->GetValueCount(), 3);
    EXPECT_EQ(Values(*q, 0), (std::vector<double>{0, 0, 0}));
    // A turn of 90 degrees about X has sin 45 and cos 45, both the square root of 0.5, as its X
    // and W components.
    double h = std::sqrt(0.5);
    SetDefaults(*q, {h, 0, 0, h});
    // The identity's result for time 0 was cached by the read above, and the same time is asked
    // again next, so the cache has to go first.
    q->ResetCache(0, true);
    std::vector<double> angles = Values(*q, 0);
    EXPECT_NEAR(angles[0], 90.0, 1e-9);
    EXPECT_NEAR(angles[1], 0.0, 1e-9);
    // The cache holds the quaternion; a hit gives the angles again.
    double cache[4];
    EXPECT_EQ(q->GetCache(cache, nullptr), 4);
    EXPECT_NEAR(cache[0], h, 1e-7); // curves hold floats
    EXPECT_EQ(Values(*q, 0), angles);
    // A layer node writes its four components.
    q->AddLayer(1);
    Node* layer = q->GetNextLayer();
    EXPECT_EQ(layer->GetValueCount(), 4);
    // The new layer was given no values and still reads as the identity, so adding it leaves the
    // product unchanged.
    EXPECT_EQ(Values(*layer, 0), (std::vector<double>{0, 0, 0, 1}));
}

TEST(ZuFCurveNodeEvaluateTest, CacheAndFrozenState)
{
    NodePtr t = Channel("Lcl Translation", "T");
    t->EnsureCurves();
    for (int c = 0; c < 3; ++c)
        Fill(*t->Get(c)->GetFCurve(), {{0, 0}, {10, float(10 * (c + 1))}}, Key::eInterpolationLinear);
    // The curves rise by 1, 2 and 3 per second, so the values at time t are t, 2t and 3t: 1, 2, 3
    // here and 5, 10, 15 at time 5.
    std::vector<double> atOne = Values(*t, 1);
    EXPECT_EQ(atOne, (std::vector<double>{1, 2, 3}));
    EXPECT_TRUE(t->IsCacheValid());
    double cached[3];
    // The return value points one past the last value written; with no valid cache it is the
    // pointer passed in, as checked further down.
    EXPECT_EQ(t->GetCachedValues(cached) - cached, 3);
    EXPECT_EQ(std::vector<double>(cached, cached + 3), atOne);
    t->SetFrozen(true);
    // A frozen node answers with its cached values whatever the time, here those of time 1.
    // Passing false goes past the cache and gets the values of time 5 even so.
    EXPECT_EQ(Values(*t, 5), atOne);
    EXPECT_EQ(Values(*t, 5, false), (std::vector<double>{5, 10, 15}));
    t->SetFrozen(false);
    EXPECT_EQ(Values(*t, 5), (std::vector<double>{5, 10, 15}));
    t->ResetCache(0, false);
    EXPECT_FALSE(t->IsCacheValid());
    EXPECT_FALSE(t->Get(0)->IsCacheValid());
    EXPECT_EQ(t->GetCachedValues(cached), cached);

    // The cache follows the node's shape: more children, more values.
    Values(*t, 5);
    // The cache was filled for three values just before; a fourth child must make it invalid
    // without an explicit reset.
    t->FindOrAddChild("W", true)->GetFCurve()->SetDefaultValue(7.0f);
    EXPECT_FALSE(t->IsCacheValid());
    EXPECT_EQ(Values(*t, 5), (std::vector<double>{5, 10, 15, 7}));
}

TEST(ZuFCurveNodeEvaluateTest, ChannelsOfAnyWidth)
{
    for (int width : {0, 1, 5, 20}) {
        SCOPED_TRACE(width);
        NodePtr node(Node::Create("wide", nullptr, Node::eLayerAdditive, 0));
        for (int i = 0; i < width; ++i)
            node->Add(Leaf("c", {}, float(i)));
        std::vector<double> expected;
        for (int i = 0; i < width; ++i)
            expected.push_back(i);
        EXPECT_EQ(Values(*node, 1), expected);
        EXPECT_EQ(Values(*node, 1), expected); // from the cache
        node->AddLayer(1);
        // The layer was built with the same children as the node, so each child has a counterpart
        // at the same index.
        for (int i = 0; i < width; ++i)
            node->GetNextLayer()->Get(i)->GetFCurve()->SetDefaultValue(0.5f);
        node->ResetCache(0, true);
        for (double& v : expected)
            v += 0.5;
        EXPECT_EQ(Values(*node, 1), expected);
        double few[2] = {-1, -1};
        // With room for one value the call writes one but returns the full width, from which a
        // caller can tell how much room is needed. The -1 in the second slot shows that nothing
        // went past the bound.
        EXPECT_EQ(node->EvaluateBounded(few, 1, Sec(1)), width);
        EXPECT_EQ(few[1], -1.0);
        if (width > 0) {
            EXPECT_EQ(few[0], 0.5);
        }
    }
    // A leaf without curve writes nothing, from the cache neither.
    NodePtr empty(Node::Create("empty", nullptr, 0, 0));
    EXPECT_TRUE(Values(*empty, 0).empty());
    EXPECT_TRUE(Values(*empty, 0).empty());
}

TEST(ZuFCurveNodeEvaluateTest, LayersFoldByTheirType)
{
    // Additive and multiplicative: component by component.
    NodePtr t = Channel("Lcl Translation", "T");
    SetDefaults(*t, {1, 2, 3});
    t->AddLayer(1);
    SetDefaults(*t->GetNextLayer(), {10, 20, 30});
    t->AddLayer(2);
    SetDefaults(*t->GetLayer(2, false), {100, 200, 300});
    // Each component is a sum over the layers, for example 1 + 10 + 100 = 111.
    EXPECT_EQ(Values(*t, 0), (std::vector<double>{111, 222, 333}));

    NodePtr s = Channel("Lcl Scaling", "S");
    SetDefaults(*s, {2, 3, 4});
    s->AddLayer(1);
    SetDefaults(*s->GetNextLayer(), {0.5, 2, -1});
    // Products this time: 2 * 0.5 = 1, 3 * 2 = 6 and 4 * -1 = -4.
    EXPECT_EQ(Values(*s, 0), (std::vector<double>{1, 6, -4}));

    // Euler: the layers' rotations apply first, then the base's.
    for (int order : {0, 2, 10}) {
        SCOPED_TRACE(order);
        NodePtr r = Channel("Lcl Rotation", "R");
        r->SetRotationOrder(order);
        const double base[3] = {30, -40, 75};
        const double one[3] = {-20, 15, 110};
        const double two[3] = {5, 80, -60};
        SetDefaults(*r, {base[0], base[1], base[2]});
        r->AddLayer(1);
        SetDefaults(*r->GetNextLayer(), {one[0], one[1], one[2]});
        r->AddLayer(2);
        SetDefaults(*r->GetLayer(2, false), {two[0], two[1], two[2]});
        std::vector<double> total = Values(*r, 0);
        for (const Vec3& p : kProbes) {
            // The innermost call applies layer 2, then layer 1, then the base. Adding up the
            // angles would not give this result, because rotations about different axes do not
            // commute.
            Vec3 direct = Rotate(base, Rotate(one, Rotate(two, p, order), order), order);
            ExpectNear(Rotate(total.data(), p, order), direct);
        }
    }

    // Quaternion: the product base * layer 1 * layer 2.
    NodePtr q = Channel("Lcl Rotation", "Q");
    q->SetLayerType(Node::eLayerQuaternion, nullptr);
    double q0[4], q1[4], q2[4];
    ZugeEulerXYZToQuaternion(q0, 10, 20, 30);
    ZugeEulerXYZToQuaternion(q1, -50, 5, 60);
    ZugeEulerXYZToQuaternion(q2, 90, -30, 0);
    SetDefaults(*q, {q0[0], q0[1], q0[2], q0[3]});
    q->AddLayer(1);
    SetDefaults(*q->GetNextLayer(), {q1[0], q1[1], q1[2], q1[3]});
    q->AddLayer(2);
    SetDefaults(*q->GetLayer(2, false), {q2[0], q2[1], q2[2], q2[3]});
    std::vector<double> total = Values(*q, 0);
    // The tolerance is wider than for the Euler layers: whole degrees fit exactly in the curves'
    // floats, but quaternion components are rounded to about seven digits.
    for (const Vec3& p : kProbes)
        ExpectNear(Rotate(total.data(), p), RotateByQuaternion(q0, RotateByQuaternion(q1, RotateByQuaternion(q2, p))),
                   1e-6);

    // A node with its own curve folds that value alone.
    NodePtr own(Leaf("own", {}, 2.0f));
    own->SetLayerType(Node::eLayerMultiplicative, nullptr);
    own->AddLayer(1);
    own->GetNextLayer()->GetFCurve()->SetDefaultValue(4.0f);
    EXPECT_EQ(Values(*own, 0), (std::vector<double>{8}));
}

// A channel answers with its curves only where reading them gives, to the
// bit, what its evaluation gives; every other shape is left to evaluation.
TEST(ZuFCurveNodeEvaluateTest, PlainCurvesOnlyWhereTheyGiveTheValues)
{
    // The shape function is run on a fresh rotation channel, and plain says whether the channel
    // must still offer its curves afterwards.
    struct Case
    {
        const char* what;
        std::function<void(Node&)> shape;
        bool plain;
    };
    // Receives the curves of the asks made inside the shape functions. It is declared before the
    // table because the lambdas refer to it when they run.
    ZuFCurve* scratch[3] = {};
    const std::vector<Case> cases = {
        {"rotation", [](Node&) {}, true},
        {"translation", [](Node& n) { n.SetLayerType(Node::eLayerNone, nullptr); }, true},
        {"quaternion interpolation", [](Node& n) { n.SetQuaternionInterpolation(true); }, false},
        {"next layer", [](Node& n) { n.AddLayer(1); }, false},
        {"time warp",
         [](Node& n) {
             Node* warp = Leaf("warp", {}, 0.25f);
             n.SetTimeWarp(warp);
         },
         false},
        {"time warp on a leaf",
         [](Node& n) {
             Node* warp = Leaf("warp", {}, 0.25f);
             n.Get(1)->SetTimeWarp(warp);
         },
         false},
        {"own curve", [](Node& n) { n.SetFCurve(ZuFCurve::Create(), true); }, false},
        {"leaf without curve", [](Node& n) { n.Get(2)->SetFCurve(nullptr, true); }, false},
        {"leaf with a child", [](Node& n) { n.Get(0)->Add(Leaf("deeper", {}, 5.0f)); }, false},
        {"two leaves", [](Node& n) { n.Delete(2); }, false},
        {"next layer on a leaf", [](Node& n) { n.Get(1)->AddLayer(1); }, false},
        {"quaternion layer", [](Node& n) { n.SetLayerType(Node::eLayerQuaternion, nullptr); }, false},
        {"layer taken off again",
         [&](Node& n) {
             n.AddLayer(1);
             // The ask in the middle makes the node settle on a refusal, so the final ask shows
             // that taking the layer off renews the answer. A failing ASSERT here leaves only the
             // lambda.
             ASSERT_FALSE(n.GetPlainCurves(scratch, 3));
             n.DetachLayer(1, true);
         },
         true},
        {"quaternion interpolation off again",
         [&](Node& n) {
             n.SetQuaternionInterpolation(true);
             ASSERT_FALSE(n.GetPlainCurves(scratch, 3));
             n.SetQuaternionInterpolation(false);
         },
         true},
        {"time warp taken off again",
         [&](Node& n) {
             ASSERT_TRUE(n.SetTimeWarp(Leaf("warp", {}, 0.25f)));
             ASSERT_FALSE(n.GetPlainCurves(scratch, 3));
             n.SetTimeWarp(nullptr);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodePtr r = Rotation({{0, 0}, {1, 90}, {2, -30}}, {{0, 10}, {1, 30}}, {{0, 0}, {2, 60}});
        // Asked before the change too: the answer is kept between asks.
        ZuFCurve* curves[3] = {};
        ASSERT_TRUE(r->GetPlainCurves(curves, 3));
        c.shape(*r);
        ASSERT_EQ(r->GetPlainCurves(curves, 3), c.plain);
        if (!c.plain)
            continue;
        // The hint is shared by three curves with different keys, so it is often wrong for the
        // curve being read, and the values must not depend on it.
        int hint = 0;
        // The times lie before the first key, on keys, between keys and past the last key. Because
        // the curves end at different keys, some times are past the end of one curve and inside
        // another.
        for (double s : {-1.0, 0.0, 0.4, 1.0, 1.7, 2.0, 3.0}) {
            double direct[3];
            for (int i = 0; i < 3; ++i)
                direct[i] = curves[i]->Evaluate(Sec(s), &hint);
            const std::vector<double> values = Values(*r, s, false);
            ASSERT_EQ(values.size(), 3u);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(std::bit_cast<std::uint64_t>(direct[i]), std::bit_cast<std::uint64_t>(values[i])) << s;
        }
    }
}

TEST(ZuFCurveNodeEvaluateTest, TimeWarps)
{
    NodePtr t = Channel("Lcl Translation", "T");
    t->EnsureCurves();
    Fill(*t->Get(0)->GetFCurve(), {{0, 0}, {10, 100}}, Key::eInterpolationLinear);
    Node* warp = Node::Create("warp", FindDataType("TimeWarp"), 0, 0);
    warp->SetFCurve(ZuFCurve::Create(), true);
    warp->GetFCurve()->SetDefaultValue(2.0f);
    ASSERT_TRUE(t->SetTimeWarp(warp));
    // X rises by 10 per second, and the warp is constantly 2, so asking for time 7 reads X at time
    // 2, which is 20.
    EXPECT_EQ(Values(*t, 7)[0], 20.0);

    // A chain of warps stops being applied past its depth bound.
    Node* inner = warp;
    // The chain is twice as long as the bound. The first warp has no keys and gives 2 at any time,
    // so the result stays 20 wherever the chain is cut; the point is that the evaluation ends.
    for (int i = 0; i < 2 * Node::kMaxTimeWarpDepth; ++i) {
        Node* next = Leaf("w", {{0, 0}, {100, 50}});
        ASSERT_TRUE(inner->SetTimeWarp(next));
        inner = next;
    }
    EXPECT_EQ(Values(*t, 7, false)[0], 20.0);

    // A loop made through the child lists is cut where it comes back.
    NodePtr looped = Channel("Lcl Translation", "L");
    looped->EnsureCurves();
    Node* back = Leaf("back", {}, 3.0f);
    ASSERT_TRUE(looped->Get(0)->SetTimeWarp(back));
    back->SetSharedChildren(true);
    back->Add(looped.get());
    EXPECT_EQ(Values(*looped, 1, false).size(), 3u);
    // The loop is opened before the channel goes out of scope, so that it is not released while
    // its own warp still lists it as a child.
    back->Remove(0);
}

TEST(ZuFCurveNodeEvaluateTest, SingleLayers)
{
    NodePtr r = Rotation({{0, 0}, {1, 90}}, {{0, 0}, {1, 30}}, {{0, 0}, {1, 60}});
    r->SetQuaternionInterpolation(true);
    r->AddLayer(1);
    SetDefaults(*r->GetNextLayer(), {1, 2, 3});
    // The layer's own values come back unfolded, without the base's keys in them. A layer id that
    // does not exist, such as 7, writes nothing and returns the pointer it was given.
    double layer[3] = {0, 0, 0};
    EXPECT_EQ(r->EvaluateLayer(layer, Sec(0.5), 1, nullptr) - layer, 3);
    EXPECT_EQ(std::vector<double>(layer, layer + 3), (std::vector<double>{1, 2, 3}));
    double missing = -1;
    EXPECT_EQ(r->EvaluateLayer(&missing, Sec(0.5), 7, nullptr), &missing);
    // Layer 0 alone is the base rotation: its own quaternion path, no fold.
    double base[3];
    r->EvaluateLayerCached(base, Sec(0.5), 0, nullptr);
    // The clone must evaluate without layer 1 for this comparison to hold. It lives only to the
    // end of the statement, by which time the values have been copied out.
    std::vector<double> plainBase = Values(*NodePtr(r->CloneWithKeys(false)), 0.5, false);
    EXPECT_EQ(std::vector<double>(base, base + 3), plainBase);
}

} // namespace

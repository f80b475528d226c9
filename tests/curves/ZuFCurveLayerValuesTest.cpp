/*
 * Checks the functions that combine the values of animation layers and take them apart again. A
 * channel node heads a chain of layers; each test gives the layers known default values, without
 * keys, so that the result tells which layers took part. How two values combine depends on the
 * layer type: sum, product, or composed rotation. To find what one layer must hold for a wanted
 * total, CollectLayersAround first sorts the others into those below and above it, and
 * ComputeTargetLayerValues then undoes both lists. Further tests cover the interpolation query
 * over keys and the rotation between two directions.
 */
#include "CurveNodeFixture.h"

#include "curves/ZuFCurveLayerValues.h"

#include "base/ZuRotationOrder.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeVectorMath.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace curvetest;
using Node = ZuFCurveNode;

TEST(ZuFCurveLayerValuesTest, InterpolationTestNeedsKeysAndAllOfThem)
{
    // The wanted interpolation is a mask, so a key matches when its own kind is among the given
    // ones. A null node and a node without keys answer false, although no key contradicts the
    // mask.
    const int constant = Key::eInterpolationConstant;
    NodePtr t = Channel("Lcl Translation", "T");
    t->EnsureCurves();
    EXPECT_FALSE(NodeKeysAllOfInterpolation(t.get(), constant, false)) << "no key";
    EXPECT_FALSE(NodeKeysAllOfInterpolation(nullptr, constant, false));
    for (int c = 0; c < 3; ++c)
        Fill(*t->Get(c)->GetFCurve(), {{0, 1}, {1, 2}}, constant);
    EXPECT_TRUE(NodeKeysAllOfInterpolation(t.get(), constant, false));
    EXPECT_TRUE(NodeKeysAllOfInterpolation(t.get(), constant | Key::eInterpolationLinear, false));
    EXPECT_FALSE(NodeKeysAllOfInterpolation(t.get(), Key::eInterpolationLinear, false));

    // A layer of linear keys counts only with the layers.
    Node* layer = t->GetLayer(1, true);
    ASSERT_NE(layer, nullptr);
    layer->EnsureCurves();
    Fill(*layer->Get(1)->GetFCurve(), {{0, 1}}, Key::eInterpolationLinear);
    EXPECT_TRUE(NodeKeysAllOfInterpolation(t.get(), constant, false));
    EXPECT_FALSE(NodeKeysAllOfInterpolation(t.get(), constant, true));

    t->Get(2)->GetFCurve()->KeySetInterpolation(1, Key::eInterpolationLinear);
    EXPECT_FALSE(NodeKeysAllOfInterpolation(t.get(), constant, false));
    // The caller sets the start values, true and false. The constant keys clear the first flag,
    // and seenKey is set even though not all keys match, which lets a caller tell a mismatch from
    // a node without keys.
    bool allMatch = true, seenKey = false;
    CollectNodeInterpolation(t.get(), Key::eInterpolationLinear, false, allMatch, seenKey);
    EXPECT_FALSE(allMatch);
    EXPECT_TRUE(seenKey);
}

// A translation channel with layers 0 to 3; every component of layer k is
// worth 2^k, so a fold tells which layers it took.
NodePtr LayeredTranslation()
{
    NodePtr t = Channel("Lcl Translation", "T");
    t->EnsureCurves();
    for (int id = 1; id <= 3; ++id)
        t->AddLayer(id);
    // Starts at the channel itself, which is layer 0, and follows the chain. The values 1, 2, 4
    // and 8 make each set of layers add up to a different sum.
    for (Node* layer = t.get(); layer; layer = layer->GetNextLayer()) {
        layer->EnsureCurves();
        SetDefaults(*layer, {double(1 << layer->GetLayerId()), double(1 << layer->GetLayerId()),
                             double(1 << layer->GetLayerId())});
    }
    return t;
}

ZuLayerIdList IdList(const std::vector<int>& ids)
{
    ZuLayerIdList list;
    for (int id : ids)
        list.Add(id);
    return list;
}

// Keeps the order of the list, so the comparisons below check the order of the layers as well as
// which ones were found.
std::vector<int> Ids(const ZuLayerNodeList& list)
{
    std::vector<int> ids;
    for (int i = 0; i < list.GetCount(); ++i)
        ids.push_back(list[i]->GetLayerId());
    return ids;
}

TEST(ZuFCurveLayerValuesTest, CombinationsAndInversesByLayerType)
{
    NodePtr t = Channel("Lcl Translation", "T");
    double a[4] = {1, 2, 3, 0}, b[4] = {10, 20, 30, 0}, out[4];
    CombineLayerValues(t.get(), out, a, b);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{11, 22, 33}));
    // Input and output are the same array here, so inverting has to work in place.
    InvertLayerValues(t.get(), out, out);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{-11, -22, -33}));

    NodePtr s(Leaf("Scale"));
    s->SetLayerType(Node::eLayerMultiplicative, nullptr);
    // The leaf has one component, so pointers to single doubles are enough. A channel would need
    // room for its other components.
    double two = 2, three = 3, product = 0;
    CombineLayerValues(s.get(), &product, &two, &three);
    EXPECT_EQ(product, 6);
    double four = 4;
    InvertLayerValues(s.get(), &four, &four);
    EXPECT_EQ(four, 0.25);

    NodePtr q = Channel("Lcl Translation", "Q");
    q->SetLayerType(Node::eLayerQuaternion, nullptr);
    // For this type all four numbers count: the inverse negates the first three and keeps the
    // fourth.
    double quaternion[4] = {0.1, 0.2, 0.3, 0.9};
    InvertLayerValues(q.get(), out, quaternion);
    EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double>{-0.1, -0.2, -0.3, 0.9}));

    // Types above 4 leave the output alone.
    NodePtr other = Channel("Lcl Translation", "O");
    other->SetLayerType(5, nullptr);
    double untouched[4] = {7, 7, 7, 7};
    CombineLayerValues(other.get(), untouched, a, b);
    InvertLayerValues(other.get(), untouched, a);
    EXPECT_EQ(std::vector<double>(untouched, untouched + 4), (std::vector<double>{7, 7, 7, 7}));
}

TEST(ZuFCurveLayerValuesTest, EulerLayersComposeInXYZWhateverTheOrder)
{
    NodePtr r = Channel("Lcl Rotation", "R");
    ASSERT_EQ(r->GetLayerType(), Node::eLayerEuler);
    // An order other than XYZ is set on purpose. The expected matrix is built in XYZ, so the test
    // fails if the folding follows the order of the node.
    r->SetRotationOrder(10);
    const double a[3] = {30, 0, 0}, b[3] = {0, 40, 10};
    double out[4];
    CombineLayerValues(r.get(), out, a, b);
    // The rotation b first, then a, in XYZ order.
    double ma[16], mb[16], expected[16], got[16];
    ZugeMatrixIdentity(ma);
    ZugeMatrixIdentity(mb);
    ZugeMatrixIdentity(got);
    ZugeEulerXYZToMatrix(ma, a[0], a[1], a[2]);
    ZugeEulerXYZToMatrix(mb, b[0], b[1], b[2]);
    ZugeMatrixMultiplyRotation(expected, ma, mb);
    ZugeEulerXYZToMatrix(got, out[0], out[1], out[2]);
    // Matrices are compared because one rotation can be written with several sets of angles. The
    // indices pick the 3x3 rotation part; the rest of expected was given no start values here.
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
        EXPECT_NEAR(got[i], expected[i], 1e-9) << i;

    // A rotation and its inverse fold to none.
    double inverse[4], none[4];
    // Combining b with its inverse has to give zero angles, which ties the two functions together
    // without a table of expected numbers.
    InvertLayerValues(r.get(), inverse, b);
    CombineLayerValues(r.get(), none, b, inverse);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(none[i], 0.0, 1e-9) << i;
}

TEST(ZuFCurveLayerValuesTest, ChainFoldsTheListedLayers)
{
    NodePtr t = LayeredTranslation();
    struct Case
    {
        std::vector<int> ids;
        bool withIds;
        int position;
        double sum;
    };
    // No list means the whole chain, 1 + 2 + 4 + 8 = 15, whereas an empty list takes no layer and
    // gives 0. Ids without a layer, such as 5 or -1, are skipped. The position is an index into
    // the list, not a layer id: 0 and 2 from position 1 leave just layer 2, worth 4.
    const Case cases[] = {
        {{}, false, 0, 15},    {{0, 2}, true, 0, 5},    {{2, 5}, true, 0, 4}, {{0, 2}, true, 1, 4},
        {{1, 3}, true, 0, 10}, {{}, true, 0, 0},        {{4}, true, 0, 0},    {{-1, 0, 3}, true, 0, 9},
    };
    for (const Case& c : cases) {
        ZuLayerIdList ids = IdList(c.ids);
        double values[4] = {0, 0, 0, 0};
        EvaluateLayerChainValues(t.get(), values, Sec(0), c.withIds ? &ids : nullptr, c.position, nullptr);
        EXPECT_EQ(values[0], c.sum) << c.ids.size() << " from " << c.position;
        EXPECT_EQ(values[2], c.sum);
    }
}

TEST(ZuFCurveLayerValuesTest, LayersAroundATarget)
{
    NodePtr t = LayeredTranslation();
    struct Case
    {
        std::vector<int> ids;
        bool withIds;
        int target;
        std::vector<int> below, above;
    };
    // Without a list the chain is split by id, and a target of 9 that does not exist puts all four
    // layers below. With a list its own order counts: for 3, 0, 1 around 2 nothing is below,
    // although 0 and 1 are smaller, because 3 comes first. Listed ids without a layer, 5 and 7,
    // are left out.
    const Case cases[] = {
        {{}, false, 2, {0, 1}, {3}},
        {{}, false, 0, {}, {1, 2, 3}},
        {{}, false, 3, {0, 1, 2}, {}},
        {{}, false, 9, {0, 1, 2, 3}, {}},
        {{0, 1, 3, 5}, true, 1, {0}, {3}},
        {{1, 2, 3}, true, 0, {}, {1, 2, 3}},
        {{2, 7, 3}, true, 2, {}, {3}},
        {{3, 0, 1}, true, 2, {}, {3}}, // a found layer of id 0 ends the layers above
    };
    for (const Case& c : cases) {
        ZuLayerIdList ids = IdList(c.ids);
        ZuLayerNodeList below, above;
        CollectLayersAround(t.get(), c.withIds ? &ids : nullptr, c.target, below, above);
        EXPECT_EQ(Ids(below), c.below) << c.target;
        EXPECT_EQ(Ids(above), c.above) << c.target;
    }
}

TEST(ZuFCurveLayerValuesTest, TargetValuesUndoTheOtherLayers)
{
    // Additive: below worth 3 and 2, above worth 1, target 10.
    NodePtr t = Channel("Lcl Translation", "T");
    t->EnsureCurves();
    t->AddLayer(1);
    t->AddLayer(2);
    t->AddLayer(3);
    // Layer 2 is the target, so the first component needs 10 - (3 + 2) - 1 = 4. The second uses
    // doubled values, 20 - (6 + 4) - 2 = 8, and the third has nothing to undo and keeps its 5.
    const double worth[] = {3, 2, 0, 1};
    for (Node* layer = t.get(); layer; layer = layer->GetNextLayer()) {
        layer->EnsureCurves();
        double w = worth[layer->GetLayerId()];
        SetDefaults(*layer, {w, 2 * w, 0});
    }
    ZuLayerNodeList below, above;
    CollectLayersAround(t.get(), nullptr, 2, below, above);
    const double target[4] = {10, 20, 5, 0};
    double out[4];
    ComputeTargetLayerValues(t.get(), out, target, Sec(0), below, above, nullptr, nullptr);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{4, 8, 5}));

    // Multiplicative: target / below / above.
    NodePtr s = Channel("Lcl Scaling", "S");
    ASSERT_EQ(s->GetLayerType(), Node::eLayerMultiplicative);
    s->EnsureCurves();
    s->AddLayer(1);
    s->AddLayer(2);
    // The 0 belongs to the target layer itself. It would spoil the division if the layer were
    // wrongly counted among its neighbours; without it the first component is 16 / 2 / 4 = 2.
    const double factors[] = {2, 0, 4};
    for (Node* layer = s.get(); layer; layer = layer->GetNextLayer()) {
        layer->EnsureCurves();
        double f = factors[layer->GetLayerId()];
        SetDefaults(*layer, {f, f, f});
    }
    // Both lists still hold the layers of the translation channel, so they are emptied before they
    // are filled for the scaling one.
    below.ResetCount();
    above.ResetCount();
    CollectLayersAround(s.get(), nullptr, 1, below, above);
    const double wanted[4] = {16, 8, 1, 0};
    ComputeTargetLayerValues(s.get(), out, wanted, Sec(0), below, above, nullptr, nullptr);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{2, 1, 0.125}));

    // Nothing around: the target itself.
    below.ResetCount();
    above.ResetCount();
    ComputeTargetLayerValues(s.get(), out, wanted, Sec(0), below, above, nullptr, nullptr);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{16, 8, 1}));
}

TEST(ZuFCurveLayerValuesTest, EulerTargetLiesNearTheReference)
{
    NodePtr r = Channel("Lcl Rotation", "R");
    r->EnsureCurves();
    r->AddLayer(1);
    Node* layer = r->GetNextLayer();
    layer->EnsureCurves();
    // Both layers are without rotation, so the result is the target itself and any difference
    // comes from moving it toward the reference.
    SetDefaults(*r, {0, 0, 0});
    SetDefaults(*layer, {0, 0, 0});
    ZuLayerNodeList below, above;
    CollectLayersAround(r.get(), nullptr, 1, below, above);
    ASSERT_EQ(Ids(below), (std::vector<int>{0}));
    // Each reference angle is one whole turn above the target, so 10, 20, 30 has to come out as
    // 370, 380, 390. The rotation is the same, but the angles continue from the reference.
    const double target[4] = {10, 20, 30, 0}, reference[3] = {370, 380, 390};
    double out[4];
    ComputeTargetLayerValues(r.get(), out, target, Sec(0), below, above, nullptr, reference);
    EXPECT_NEAR(out[0], 370, 1e-9);
    EXPECT_NEAR(out[1], 380, 1e-9);
    EXPECT_NEAR(out[2], 390, 1e-9);
    // Spheric XYZ is not moved.
    r->SetRotationOrder(12);
    ComputeTargetLayerValues(r.get(), out, target, Sec(0), below, above, nullptr, reference);
    EXPECT_NEAR(out[0], 10, 1e-9);
}

TEST(ZuFCurveLayerValuesTest, RotationBetweenDirections)
{
    const double a[3] = {1, 1, 1};
    double out[3];
    // These are points, and the directions run from a to each of them. The first two give 2, 0, 0
    // and 8, 0, 0, so the distance must not matter and the angles are zero.
    const double same[3] = {3, 1, 1}, sameFar[3] = {9, 1, 1}, opposite[3] = {-4, 1, 1};
    EXPECT_TRUE(EulerBetweenDirections(a, same, sameFar, out));
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{0, 0, 0}));
    EXPECT_TRUE(EulerBetweenDirections(a, same, opposite, out));
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{180, 0, 0}));

    // Otherwise the angles turn the first direction into the second.
    const double b[3] = {2, 1, 1}, c[3] = {1, 3, 2};
    EXPECT_TRUE(EulerBetweenDirections(a, b, c, out));
    // The direction from a to b is already 1, 0, 0, which is why u is written out. The one from a
    // to c is 0, 2, 1 and has to be normalized, since turning a unit vector keeps its length of 1.
    double m[16], u[3] = {1, 0, 0}, turned[3], v[3], direction[3];
    ZugeMatrixIdentity(m);
    ZugeEulerXYZToMatrix(m, out[0], out[1], out[2]);
    ZugeMatrixRotateVector(turned, m, u);
    ZugeTVectorNormalize(v, ZugeTVectorSubtract(direction, c, a));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(turned[i], v[i], 1e-9) << i;
}

} // namespace

/*
 * Checks how layers stacked on a base channel are kept, copied, solved for and keyed. Layers form
 * a chain ordered by id, and evaluating the base folds their values together: sums for
 * translation, products for scaling, composed rotations for rotation. Solving runs the other way,
 * finding what one layer must hold for the fold to reach a wanted total, and candidates use it
 * before they become keys. Many tests set curve defaults instead of keys, which gives constant
 * values that can be worked out by hand.
 */
#include "CurveNodeFixture.h"

#include "base/ZuRotationOrder.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeQuaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace curvetest;
using Node = ZuFCurveNode;

// Reads the children's curves directly, so they must exist: call EnsureCurves on the node first.
std::vector<double> Defaults(const Node& node)
{
    std::vector<double> values;
    for (int i = 0; i < node.GetCount(); ++i)
        values.push_back(node.Get(i)->GetFCurve()->GetValue());
    return values;
}

// There must be no more values than children with curves. Values are narrowed to float, which is
// why tests with arbitrary numbers compare with a tolerance.
void SetLayerDefaults(Node& node, const std::vector<double>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        node.Get(int(i))->GetFCurve()->SetDefaultValue(float(values[i]));
}

// The rotation of Euler angles, as a matrix to compare rotations by.
std::vector<double> RotationOf(const double* angles, int order)
{
    // The matrix starts as the identity so that its entries are defined before the conversion. The
    // last four hold no rotation and are left out of the result.
    double m[16];
    ZugeMatrixIdentity(m);
    ZuRotationOrder(order).EulerToMatrix(m, angles);
    return std::vector<double>(m, m + 12);
}

// Angles can't be compared directly because different triples can describe one rotation: in XYZ
// order, 0, 170, 0 equals 180, 10, 180. Their matrices agree.
void ExpectSameRotation(const double* a, const double* b, int order, double tolerance)
{
    std::vector<double> ma = RotationOf(a, order), mb = RotationOf(b, order);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(ma[i], mb[i], tolerance) << i;
}

// The chain is sorted by id whatever the order of adding, and adding an id that is present changes
// nothing. Ids may have gaps, as nothing fills the place of a detached layer.
TEST(ZuFCurveNodeLayersTest, ChainsKeepTheirOrder)
{
    NodePtr t = Channel("Lcl Translation", "T");
    t->AddLayer(1);
    t->AddLayer(3);
    t->AddLayer(2);
    t->AddLayer(2);
    EXPECT_EQ(LayerIds(*t), (std::vector<int>{0, 1, 2, 3}));
    for (Node* layer = t->GetNextLayer(); layer; layer = layer->GetNextLayer()) {
        EXPECT_EQ(layer->GetBaseLayer(), t.get());
        ASSERT_EQ(layer->GetCount(), 3);
        // A layer repeats the base's children, and each child is linked to the base child at the
        // same index with the same layer id as its parent.
        EXPECT_EQ(layer->Get(1)->GetBaseLayer(), t->Get(1));
        EXPECT_EQ(layer->Get(1)->GetLayerId(), layer->GetLayerId());
        EXPECT_EQ(layer->Get(1)->GetNameRecord(), t->Get(1)->GetNameRecord());
    }
    EXPECT_EQ(t->FindLayer(2)->GetLayerId(), 2);
    EXPECT_EQ(t->FindLayer(4), nullptr);
    // The id asked for need not exist: for 9 the answer is the last layer with a smaller id, 3.
    // Nothing comes before the base, so 0 gives null.
    EXPECT_EQ(t->FindLayerPredecessor(3)->GetLayerId(), 2);
    EXPECT_EQ(t->FindLayerPredecessor(9)->GetLayerId(), 3);
    EXPECT_EQ(t->FindLayerPredecessor(0), nullptr);

    // With false the detached layer is handed over, cut loose from the chain and its own base, and
    // the caller must destroy it. With true the result is null even though the layer is gone, so
    // null does not mean that nothing happened. The base can't be detached.
    Node* two = t->DetachLayer(2, false);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->GetNextLayer(), nullptr);
    EXPECT_EQ(two->GetBaseLayer(), two);
    EXPECT_EQ(LayerIds(*t), (std::vector<int>{0, 1, 3}));
    Node::Destroy(two);
    EXPECT_EQ(t->DetachLayer(3, true), nullptr);
    EXPECT_EQ(t->DetachLayer(0, true), nullptr);
    EXPECT_EQ(LayerIds(*t), (std::vector<int>{0, 1}));

    // With layers off every layer id means the base.
    NodePtr off = Channel("Lcl Translation", "T");
    off->SetLayersEnabled(false);
    off->AddLayer(2);
    // AddLayer does nothing, GetLayer answers with the base, and CreateLayer gives null, so code
    // that creates layers must check for null when they may be disabled.
    EXPECT_EQ(off->GetNextLayer(), nullptr);
    EXPECT_EQ(off->GetLayer(2, true), off.get());
    EXPECT_EQ(off->CreateLayer(1, false), nullptr);
}

// A new layer must not change the total, so it starts at 0 where values add, at 1 where they
// multiply, and at the identity 0, 0, 0, 1 for quaternions.
TEST(ZuFCurveNodeLayersTest, NewLayersStartNeutral)
{
    const float red[3] = {1.0f, 0.0f, 0.0f};
    struct Case
    {
        const char* type;
        bool quaternion;
        std::vector<double> neutral;
    } cases[] = {
        {"Lcl Translation", false, {0, 0, 0}},
        {"Lcl Scaling", false, {1, 1, 1}},
        {"Lcl Rotation", false, {0, 0, 0}},
        {"Lcl Rotation", true, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        NodePtr node = Channel(c.type, "n");
        // Set before the curves are made, so that EnsureCurves works on the four components a
        // quaternion has.
        if (c.quaternion)
            node->SetLayerType(Node::eLayerQuaternion, nullptr);
        node->EnsureCurves();
        node->Get(1)->GetFCurve()->SetColor(red);
        // The base holds 5 throughout, so a layer that copied the base's values instead of
        // starting neutral would be noticed. The colour, by contrast, is taken over from the base.
        SetLayerDefaults(*node, std::vector<double>(c.neutral.size(), 5.0));
        Node* layer = node->GetLayer(1, true);
        ASSERT_TRUE(layer);
        EXPECT_EQ(Defaults(*layer), c.neutral);
        EXPECT_EQ(layer->Get(1)->GetFCurve()->GetColor()[0], 1.0f);
        EXPECT_EQ(layer->Get(1)->GetFCurve()->GetColor()[1], 0.0f);
        std::vector<double> neutral(c.neutral.size());
        node->GetNeutralValues(neutral.data());
        EXPECT_EQ(neutral, c.neutral);
    }
}

TEST(ZuFCurveNodeLayersTest, CopyLayersMatchesTheSourceChain)
{
    NodePtr source = Channel("Lcl Translation", "T");
    source->EnsureCurves();
    source->AddLayer(2);
    SetLayerDefaults(*source->GetNextLayer(), {7, 8, 9});
    Fill(*source->GetNextLayer()->Get(0)->GetFCurve(), {{0, 1}, {1, 2}});
    NodePtr target = Channel("Lcl Translation", "T");
    target->EnsureCurves();
    target->AddLayer(1);
    target->AddLayer(3);
    // The target ends with the same ids as the source: its own layers 1 and 3 go and 2 is made.
    // Copying duplicates the curves, so both sides have two keys afterwards.
    target->CopyLayers(source.get(), false);
    EXPECT_EQ(LayerIds(*target), (std::vector<int>{0, 2}));
    EXPECT_EQ(Defaults(*target->GetNextLayer()), (std::vector<double>{7, 8, 9}));
    EXPECT_EQ(target->GetNextLayer()->Get(0)->GetFCurve()->KeyGetCount(), 2);
    EXPECT_EQ(source->GetNextLayer()->Get(0)->GetFCurve()->KeyGetCount(), 2);

    // Moving takes the curves away from the source.
    NodePtr moved = Channel("Lcl Translation", "T");
    moved->EnsureCurves();
    // The source's layer node stays in its chain but is left without a curve, so code that moves
    // layers must not read the source's curves afterwards.
    moved->CopyLayers(source.get(), true);
    EXPECT_EQ(moved->GetNextLayer()->Get(0)->GetFCurve()->KeyGetCount(), 2);
    EXPECT_EQ(source->GetNextLayer()->Get(0)->GetFCurve(), nullptr);

    NodePtr from = Channel("Lcl Translation", "T");
    from->EnsureCurves();
    SetLayerDefaults(*from, {4, 5, 6});
    // Layer 5 does not exist yet; it is made at the end of the chain and takes its values from the
    // given node.
    Node* set = target->SetLayerFrom(5, from.get());
    ASSERT_TRUE(set);
    EXPECT_EQ(LayerIds(*target), (std::vector<int>{0, 2, 5}));
    EXPECT_EQ(Defaults(*set), (std::vector<double>{4, 5, 6}));
}

TEST(ZuFCurveNodeLayersTest, SolvedLayerValues)
{
    // Additive: 2 on the base, 3 on layer 1, 10 wanted: layer 2 holds 5.
    NodePtr t = Channel("Lcl Translation", "T");
    t->EnsureCurves();
    SetLayerDefaults(*t, {2, 0, 0});
    t->AddLayer(1);
    SetLayerDefaults(*t->GetNextLayer(), {3, 1, 1});
    const double target[3] = {10, 4, 0};
    double out[3];
    // Layer 2 is not in the chain yet, so solving does not need the layer to exist. The components
    // are 10 - 2 - 3 = 5, 4 - 0 - 1 = 3 and 0 - 0 - 1 = -1.
    t->ComputeLayerValue(out, target, Sec(0), 2, nullptr);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{5, 3, -1}));

    // Multiplicative: 2 on the base, 8 wanted: layer 1 holds 4; a zero
    // factor leaves the layer as it is.
    NodePtr s = Channel("Lcl Scaling", "S");
    s->EnsureCurves();
    SetLayerDefaults(*s, {2, 0, 1});
    s->AddLayer(1);
    SetLayerDefaults(*s->GetNextLayer(), {1, 3, 1});
    const double wanted[3] = {8, 5, 6};
    // X is 8 / 2 = 4 and Z is 6 / 1 = 6. Y would divide by the base's 0, so the layer's present 3
    // is returned, and the wanted 5 can't be reached.
    s->ComputeLayerValue(out, wanted, Sec(0), 1, nullptr);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{4, 3, 6}));
    // Solving for the base divides by the layers above it: 8 / 1, 5 / 3 and 6 / 1.
    s->ComputeLayerValue(out, wanted, Sec(0), 0, nullptr);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{8, 5.0 / 3, 6}));
}

// Each layer type, random layer values and targets: the solved value of any
// layer, put on that layer, folds into the target.
TEST(ZuFCurveNodeLayersTest, SolveThenFoldGivesTheTarget)
{
    // The fixed seed makes a failure repeatable. Values from 0.5 to 3 keep scaling factors away
    // from zero, where no solution exists.
    std::mt19937 random(12);
    std::uniform_real_distribution<double> angle(-170.0, 170.0);
    std::uniform_real_distribution<double> value(0.5, 3.0);
    struct Kind
    {
        const char* type;
        bool quaternion;
        int order;
    } kinds[] = {
        {"Lcl Translation", false, 0}, {"Lcl Scaling", false, 0}, {"Lcl Rotation", false, 0},
        {"Lcl Rotation", false, 8},    {"Lcl Rotation", true, 0},
    };
    auto randomValues = [&](const Kind& kind) {
        std::vector<double> v(kind.quaternion ? 4 : 3);
        if (kind.quaternion) {
            double q[4];
            // Built from angles so that it has unit length, as four independent random numbers
            // would not.
            ZugeEulerXYZToQuaternion(q, angle(random), angle(random) / 2, angle(random));
            v.assign(q, q + 4);
        } else {
            for (double& x : v)
                x = std::string(kind.type) == "Lcl Rotation" ? angle(random) / (&x == &v[1] ? 2 : 1) : value(random);
        }
        return v;
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(std::string(kind.type) + (kind.quaternion ? " quaternion" : ""));
        for (int round = 0; round < 20; ++round) {
            NodePtr node = Channel(kind.type, "n");
            if (kind.quaternion)
                node->SetLayerType(Node::eLayerQuaternion, nullptr);
            node->SetRotationOrder(kind.order);
            node->EnsureCurves();
            SetLayerDefaults(*node, randomValues(kind));
            for (int id : {1, 2, 3}) {
                node->AddLayer(id);
                SetLayerDefaults(*node->GetLayer(id, false), randomValues(kind));
            }
            // Picks from 0 to 3, so the base is solved for as well as the layers, including those
            // with further layers above them.
            int solved = int(random() % 4);
            std::vector<double> target = randomValues(kind);
            std::vector<double> out(target.size());
            node->ComputeLayerValue(out.data(), target.data(), Sec(0), solved, nullptr);
            SetLayerDefaults(*node->GetLayer(solved, false), out);
            // The defaults have just changed, and the total must be folded from them and not taken
            // from an earlier cached evaluation.
            node->ResetCache(0, true);
            std::vector<double> total = Values(*node, 0);
            if (kind.quaternion) {
                double angles[3];
                // Evaluating a quaternion channel gives Euler angles, so the target is converted
                // before the two are compared.
                ZugeQuaternionToEulerXYZ(angles, target.data());
                ExpectSameRotation(total.data(), angles, 0, 1e-5);
            } else if (std::string(kind.type) == "Lcl Rotation") {
                ExpectSameRotation(total.data(), target.data(), kind.order, 1e-5);
            } else {
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(total[i], target[i], 1e-5 * std::fabs(target[i]));
            }
        }
    }
}

// With no keys on the channel, the solved value goes straight into the layer's defaults: 4, 5, 6
// minus the base's 1 gives 3, 4, 5, and evaluation shows the wanted total at once.
TEST(ZuFCurveNodeLayersTest, CandidateOnChannelsWithoutKeys)
{
    NodePtr t = Channel("Lcl Translation", "T");
    t->EnsureCurves();
    SetLayerDefaults(*t, {1, 1, 1});
    const double values[3] = {4, 5, 6};
    EXPECT_EQ(t->SetCandidate(Sec(2), values, 1), values + 3);
    // The layer was made and follows the candidate through its defaults.
    ASSERT_EQ(LayerIds(*t), (std::vector<int>{0, 1}));
    EXPECT_EQ(Defaults(*t->GetNextLayer()), (std::vector<double>{3, 4, 5}));
    EXPECT_EQ(t->GetCandidateState(), Node::eCandidateSet);
    EXPECT_EQ(Values(*t, 2), (std::vector<double>{4, 5, 6}));
    // A layer node takes no candidate.
    EXPECT_EQ(t->GetNextLayer()->SetCandidate(Sec(2), values, 1), values);
}

// The base lines reach 4, 8 and 12 at four seconds, so at one second they are 1, 2 and 3. The
// wanted 10, 20, 30 leaves 9, 18, 27 for the layer. Setting the candidate adds no keys; that takes
// the KeyCandidate call.
TEST(ZuFCurveNodeLayersTest, CandidateKeyedIntoALayer)
{
    NodePtr t = Channel("Lcl Translation", "T");
    t->EnsureCurves();
    for (int c = 0; c < 3; ++c)
        Fill(*t->Get(c)->GetFCurve(), {{0, 0}, {4, float(4 * (c + 1))}}, Key::eInterpolationLinear);
    t->AddLayer(1);
    const double wanted[3] = {10, 20, 30};
    t->SetCandidate(Sec(1), wanted, 1);
    EXPECT_EQ(t->GetNextLayer()->KeyGetCount(false), 0);
    double candidate[3];
    ZuTime when;
    ASSERT_TRUE(t->GetCandidate(candidate, &when, 1));
    EXPECT_EQ(when, Sec(1));
    EXPECT_EQ(std::vector<double>(candidate, candidate + 3), (std::vector<double>{9, 18, 27}));
    EXPECT_EQ(t->GetCandidateState(), Node::eCandidateTransferred);

    // An infinite time stands for the candidate's own time, here one second.
    ASSERT_TRUE(t->KeyCandidate(nullptr, 1, nullptr, false, Key::eInterpolationLinear, 0, false, false,
                                ZuTimeInfinite, 0.0));
    EXPECT_EQ(t->GetNextLayer()->KeyGetCount(false), 3);
    EXPECT_EQ(t->GetCacheState(), Node::eCacheInvalid);
    EXPECT_EQ(Values(*t, 1), (std::vector<double>{10, 20, 30}));
    // Two keys on the base's Z plus the new one on the layer.
    EXPECT_EQ(t->KeyCountOfChildInLayers(2), 3);

    // With a mask only the selected children take keys.
    const double again[3] = {0, 0, 0};
    t->SetCandidate(Sec(3), again, 1);
    const char mask[3] = {1, 0, 1};
    // X and Z gain a second key at three seconds and Y keeps its single one. X's base is 3 there,
    // so the layer gets -3 to make the total 0.
    t->KeyCandidate(nullptr, 1, mask, false, Key::eInterpolationLinear, 0, false, false, ZuTimeInfinite, 0.0);
    EXPECT_EQ(t->GetNextLayer()->Get(0)->KeyGetCount(false), 2);
    EXPECT_EQ(t->GetNextLayer()->Get(1)->KeyGetCount(false), 1);
    EXPECT_EQ(Values(*t, 3)[0], 0.0);

    // Keying the neutral value at a time.
    t->KeyCandidate(nullptr, 1, nullptr, true, Key::eInterpolationLinear, 0, false, false, Sec(5), 0.0);
    EXPECT_EQ(t->GetNextLayer()->Get(1)->GetFCurve()->KeyGetCount(), 2);
    EXPECT_EQ(t->GetNextLayer()->Get(1)->GetFCurve()->Evaluate(Sec(5)), 0.0f);
}

// Wanted rotations are given as three Euler angles even when the channel stores quaternions, so
// the same request is tried on both kinds and must lead to the same rotation.
TEST(ZuFCurveNodeLayersTest, RotationCandidates)
{
    for (bool quaternion : {false, true}) {
        SCOPED_TRACE(quaternion);
        NodePtr r = Channel("Lcl Rotation", "R");
        if (quaternion)
            r->SetLayerType(Node::eLayerQuaternion, nullptr);
        r->EnsureCurves();
        double base[4] = {0, 0, 0, 1};
        if (quaternion)
            ZugeEulerXYZToQuaternion(base, 30, 10, -20);
        else
            base[0] = 30, base[1] = 10, base[2] = -20;
        // Equal keys at 0 and 2 hold the base still, so its rotation at one second is the one set
        // here, without interpolation error.
        for (int c = 0; c < r->GetCount(); ++c)
            Fill(*r->Get(c)->GetFCurve(), {{0, float(base[c])}, {2, float(base[c])}}, Key::eInterpolationLinear);
        r->AddLayer(1);
        const double wanted[3] = {50, -35, 120};
        r->SetCandidate(Sec(1), wanted, 1);
        ASSERT_TRUE(r->KeyCandidate(nullptr, 1, nullptr, false, Key::eInterpolationLinear, 0, false, false,
                                    ZuTimeInfinite, 0.0));
        EXPECT_GT(r->GetNextLayer()->KeyGetCount(false), 0);
        std::vector<double> total = Values(*r, 1);
        ExpectSameRotation(total.data(), wanted, 0, 1e-5);
    }
}

} // namespace

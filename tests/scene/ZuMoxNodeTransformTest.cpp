/*
 * Checks the matrices a node evaluates against a second calculation, the oracle, and against
 * numbers worked out by hand. There are two results, one from the current take at a time and one
 * from the default values, each with a cache of its own, and a large part of the tests settles
 * when those caches hold and when they are dropped. Those tests often compare a node that was
 * evaluated before a change with a twin that got the change first, and want equality to the last
 * bit. The others feed in awkward input: zero scalings, numbers outside the enumerations, removed
 * channels and a very deep chain. Translation stands in row 3 of a matrix, so GetElement(3, 0) is
 * x.
 */
#include "TransformFixture.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "curves/ZuFCurve.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>


using namespace scenetest;

namespace {

// Adds nothing to its base but the suite name.
class ZuMoxNodeTransformTest : public TransformTest
{
};

// Tests the oracle itself, which the random trees are measured with: if this fails, a mismatch
// there says nothing about the nodes.
TEST_F(ZuMoxNodeTransformTest, TheOracleTurnsAsTheBaseLibrary)
{
    // One axis at a time fixes the sign; the sequences of the orders are
    // the oracle's own, and the spherical order the base library's.
    for (int axis = 0; axis < 3; ++axis) {
        double r[3] = {0, 0, 0};
        // A single angle leaves no order to get wrong, so this part tests axis and sign alone. The
        // oracle builds matrices for column vectors and the library for row vectors, hence the
        // transposition.
        r[axis] = 30.0;
        ZugeAffineMatrix m;
        ZugeEulerXYZToMatrix(m, r[0], r[1], r[2]);
        EXPECT_TRUE(NearMatrix(m, Transposed(AxisRotation(axis, 30.0)), 1e-15)) << axis;
    }
    // Three different angles, none of them 0, so that two orders cannot give the same matrix by
    // accident. The loop covers the six Euler sequences, 0 to 5.
    const double r[3] = {10, 20, 30};
    for (int order = 0; order < 6; ++order) {
        ZugeAffineMatrix m;
        ZuRotationOrder::FromNodeOrder(ERotationOrder(order)).EulerToMatrix(m, r);
        EXPECT_TRUE(NearMatrix(m, Transposed(EulerColumn(r, order)), 1e-14)) << order;
    }
}

TEST_F(ZuMoxNodeTransformTest, RandomTreesMatchTheOracle)
{
    // The fixed seed gives the same numbers on each run, so a failing round can be repeated. The
    // rounds share one generator: leaving one out changes the trees of those after it.
    std::mt19937 random(21);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // Rounds 0 to 4 use trees of 40 nodes, the last one a chain of 200.
        const bool chain = round == 5;
        Tree tree = RandomTree(random, chain, chain ? 200 : 40);
        // Computed before KeyAll puts keys on the curves and compared with the nodes afterwards:
        // keys must not alter a default matrix.
        std::vector<OracleGlobal> defaults = Oracle(tree, true, ZuTime());
        KeyAll(tree, random);
        for (size_t i = 0; i < tree.nodes.size(); ++i)
            ASSERT_TRUE(NearMatrix(tree.nodes[i]->ComputeDefaultGlobalTransform(), defaults[i].matrix)) << i;
        // Each step to another time has to replace what the nodes cached for the time before.
        for (double seconds : {0.0, 0.5, 1.0, 1.7, 2.0}) {
            SCOPED_TRACE(seconds);
            ZuTime time = Seconds(seconds);
            std::vector<OracleGlobal> globals = Oracle(tree, false, time);
            // Leaves first on odd rounds: the climb then evaluates the
            // ancestors on the way.
            for (size_t k = 0; k < tree.nodes.size(); ++k) {
                // With 40 nodes an odd round runs through i = 39, 38 and so on down to 0, an even
                // one from 0 up to 39. Round 5 is odd, so the chain is asked from its far end
                // first.
                size_t i = round % 2 ? tree.nodes.size() - 1 - k : k;
                ASSERT_TRUE(NearMatrix(tree.nodes[i]->EvaluateGlobalTransform(time), globals[i].matrix)) << i;
                // The cached rotation and scaling are compared as well as the matrix, because two
                // wrong parts can still multiply to a right product.
                ASSERT_TRUE(NearMatrix(tree.nodes[i]->GetTimeEvalCache().mGlobalRotation, globals[i].rotation));
                ASSERT_TRUE(NearMatrix(tree.nodes[i]->GetTimeEvalCache().mGlobalScaling,
                                       Rotation3(globals[i].scaling)));
            }
        }
    }
}

// Cases small enough to work out by hand. Each block has its own setups, so nothing carries over
// from one to the next.
TEST_F(ZuMoxNodeTransformTest, EdgeCases)
{
    auto global = [](ZuMoxNode* node) { return RowMatrix(node->ComputeDefaultGlobalTransform()); };
    // Length of one row of the upper 3x3 part. In a row matrix without shear this is the scaling
    // along that axis.
    auto axisLength = [](const Mat& m, int axis) {
        return std::sqrt(m[axis][0] * m[axis][0] + m[axis][1] * m[axis][1] + m[axis][2] * m[axis][2]);
    };

    {
        SCOPED_TRACE("limits");
        NodeSetup setup;
        setup.t[0] = 7.0;
        ZuMoxNode* clamped = Configured(setup);
        ZuMoxNodeProperties& p = *clamped->GetProperties();
        p.m_translationMinX.Set(true);
        p.m_translationMaxX.Set(true);
        p.m_translationMax.Set(ZugeTVector(5, 0, 0, 1));
        // Carries the values to the transform state that the evaluation uses. It is needed because
        // the lines above write the properties directly and not through the node's setters.
        clamped->CopyPropertiesToState();
        // The translation of 7 lies above the maximum of 5, and the flags for x are on, so x comes
        // out as 5.
        EXPECT_DOUBLE_EQ(clamped->EvaluateLocalTransform(Seconds(1)).GetElement(3, 0), 5.0);
        ZuMoxNode* activeOnly = Configured(setup);
        activeOnly->GetProperties()->m_translationActive.Set(true);
        activeOnly->GetProperties()->m_translationMax.Set(ZugeTVector(5, 5, 5, 1));
        activeOnly->CopyPropertiesToState();
        EXPECT_TRUE(activeOnly->GetTransformState().mTranslationLimits.GetActive());
        // The general switch has reached the state, but no flag of a single axis is set: x stays 7
        // in spite of the maximum of 5.
        EXPECT_DOUBLE_EQ(activeOnly->EvaluateLocalTransform(Seconds(1)).GetElement(3, 0), 7.0);
    }
    {
        SCOPED_TRACE("rotation order and activity");
        NodeSetup setup;
        setup.r[0] = 30;
        setup.r[1] = 40;
        setup.r[2] = 50;
        setup.pre[2] = 90;
        setup.post[0] = 20;
        setup.order = eEulerXZY;
        // The result when rotation is not active: the angles are taken in the order XYZ, whatever
        // order is stored, and pre- and post-rotation have no effect.
        Mat xyz = Transposed(EulerColumn(setup.r, 0));
        // Pre-rotation, then the angles in the order XZY, then the inverse of the post-rotation.
        // For a rotation the transpose is the inverse, which explains the inner call; the outer
        // one turns the column form into the node's row form.
        Mat xzy = Transposed(EulerColumn(setup.pre, 0) * EulerColumn(setup.r, 1) *
                             Transposed(EulerColumn(setup.post, 0)));
        ZuMoxNode* inactive = Configured(setup);
        EXPECT_TRUE(NearMatrix(inactive->ComputeDefaultGlobalTransform(), xyz));
        setup.rotationActive = true;
        ZuMoxNode* active = Configured(setup);
        EXPECT_TRUE(NearMatrix(active->ComputeDefaultGlobalTransform(), xzy));
        // The rotation stays active here, yet this setting takes order, pre- and post-rotation out
        // of the matrix again, as if it were off.
        setup.limitOnly = true;
        ZuMoxNode* limitOnly = Configured(setup);
        EXPECT_TRUE(NearMatrix(limitOnly->ComputeDefaultGlobalTransform(), xyz));
    }
    {
        SCOPED_TRACE("rotation pivot");
        NodeSetup setup;
        setup.t[0] = 1;
        setup.r[0] = 90;
        setup.rotationPivot[1] = 10;
        // Seen from the pivot (0, 10, 0) the origin lies at (0, -10, 0). A turn of 90 degrees
        // about x takes that to (0, 0, -10); adding the pivot and the translation (1, 0, 0) gives
        // (1, 10, -10).
        Mat m = global(Configured(setup));
        EXPECT_NEAR(m[3][0], 1.0, 1e-12);
        EXPECT_NEAR(m[3][1], 10.0, 1e-12);
        EXPECT_NEAR(m[3][2], -10.0, 1e-12);
    }
    {
        SCOPED_TRACE("inherit types 0 and 1");
        NodeSetup parentSetup;
        parentSetup.s[0] = 2;
        parentSetup.r[2] = 90;
        // Type 0 multiplies the scalings axis by axis: (2, 1, 1) of the parent times (1, 3, 1) of
        // the child is (2, 3, 1), whatever the child's turn. Type 1 sees the parent's scaling in
        // the child's frame. At 90 degrees the factor 2 falls on y, which gives (1, 2 * 3, 1) =
        // (1, 6, 1).
        for (double turn : {90.0, 45.0}) {
            ZuMoxNode* parent = Configured(parentSetup);
            NodeSetup childSetup;
            childSetup.r[2] = turn;
            childSetup.s[1] = 3;
            ZuMoxNode* plain = Configured(childSetup);
            childSetup.inherit = 1;
            ZuMoxNode* framed = Configured(childSetup);
            ASSERT_TRUE(parent->AddChild(plain));
            ASSERT_TRUE(parent->AddChild(framed));
            plain->ComputeDefaultGlobalTransform();
            framed->ComputeDefaultGlobalTransform();
            Mat s0 = RowMatrix(plain->GetDefaultEvalCache().mGlobalScaling);
            Mat s1 = RowMatrix(framed->GetDefaultEvalCache().mGlobalScaling);
            double expected[3] = {2, 3, 1};
            EXPECT_TRUE(NearMatrix(plain->GetDefaultEvalCache().mGlobalScaling, Diagonal(expected)));
            if (turn == 90.0) {
                // The parent's x scaling lies along the child's y axis.
                double along[3] = {1, 6, 1};
                EXPECT_TRUE(NearMatrix(framed->GetDefaultEvalCache().mGlobalScaling, Diagonal(along)));
            } else {
                // At 45 degrees the child's axes lie between those of the parent, so the factor 2
                // spreads over both and the scaling is no longer diagonal. The element works out
                // at half or more in size, well clear of the 0.1.
                EXPECT_GT(std::fabs(s1[0][1]), 0.1) << "a shear";
            }
            // Exactly 0 at both turns: a product taken axis by axis has no element off the
            // diagonal.
            EXPECT_EQ(s0[0][1], 0.0);
        }
    }
    {
        SCOPED_TRACE("inherit type 2");
        NodeSetup top;
        NodeSetup scaled;
        scaled.s[0] = scaled.s[1] = scaled.s[2] = 2;
        scaled.t[0] = 1;
        NodeSetup child;
        child.inherit = 2;
        child.t[1] = 3;
        child.r[0] = 30;
        ZuMoxNode* a = Configured(top);
        ZuMoxNode* b = Configured(scaled);
        ZuMoxNode* c = Configured(child);
        ASSERT_TRUE(a->AddChild(b));
        ASSERT_TRUE(b->AddChild(c));
        // Type 2 keeps the parent's scaling off the child's axes, so their lengths are 1 although
        // b doubles everything. The position is still scaled: 1 from b, and 2 * 3 = 6 along y.
        Mat m = global(c);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(axisLength(m, axis), 1.0, 1e-12);
        // The translation is still the parent's to scale.
        EXPECT_NEAR(m[3][0], 1.0, 1e-12);
        EXPECT_NEAR(m[3][1], 6.0, 1e-12);
    }
}

// Pins how long a cached matrix is handed out without reading the curves again. Code that edits
// keys directly has to switch the take, even to the current one, before it asks for the same time
// again.
TEST_F(ZuMoxNodeTransformTest, CachesHoldUntilATakeSwitchOrACopy)
{
    ZuMoxNode* node = Node("Cube");
    ZuMoxTakeNode* take = node->CreateTakeNode("Walk");
    // x is 1 at 0 s and 3 at 2 s, so the middle at 1 s gives 2.
    AddKeys(take->GetTransformTX(), {{0.0, 1.0f}, {2.0, 3.0f}});
    ASSERT_TRUE(node->SetCurrentTakeNode("Walk"));
    EXPECT_DOUBLE_EQ(node->EvaluateGlobalTransform(Seconds(1)).GetElement(3, 0), 2.0);
    // Moves the second key to 5, after which 1 s would no longer give 2 if it were computed
    // afresh. The old 2 is expected as long as the time stays the same; at 2 s the curves are read
    // and give 5.
    take->GetTransformTX()->KeySetValue(1, 5.0f);
    EXPECT_DOUBLE_EQ(node->EvaluateGlobalTransform(Seconds(1)).GetElement(3, 0), 2.0) << "the curves not read";
    EXPECT_DOUBLE_EQ(node->EvaluateLocalTransform(Seconds(1)).GetElement(3, 0), 2.0);
    EXPECT_DOUBLE_EQ(node->EvaluateGlobalTransform(Seconds(2)).GetElement(3, 0), 5.0);
    take->GetTransformTX()->KeySetValue(1, 7.0f);
    // Walk is the current take already, but selecting it again still drops the cached 5 of 2 s, so
    // the new key value 7 is read.
    ASSERT_TRUE(node->SetCurrentTakeNode("Walk"));
    EXPECT_DOUBLE_EQ(node->EvaluateGlobalTransform(Seconds(2)).GetElement(3, 0), 7.0);

    node->SetLocalTranslation(ZugeTVector(4, 0, 0, 1));
    EXPECT_DOUBLE_EQ(node->ComputeDefaultGlobalTransform().GetElement(3, 0), 4.0);
    // The default matrix belongs to no time, so no later request replaces it either: after this
    // write it stays at 4 until a take switch or a copy drops it.
    node->SetLocalTranslation(ZugeTVector(9, 0, 0, 1));
    EXPECT_DOUBLE_EQ(node->ComputeDefaultGlobalTransform().GetElement(3, 0), 4.0) << "computed once";
    EXPECT_DOUBLE_EQ(node->EvaluateDefaultLocalTransform().GetElement(3, 0), 4.0);

    ZuMoxNode* source = Node("Sphere");
    source->SetLocalTranslation(ZugeTVector(6, 0, 0, 1));
    // Copy replaces the takes, the keyed Walk among them, and drops both results. The 6 of the
    // source then comes back from the defaults and at 2 s alike.
    node->Copy(*source);
    EXPECT_DOUBLE_EQ(node->ComputeDefaultGlobalTransform().GetElement(3, 0), 6.0);
    EXPECT_DOUBLE_EQ(node->EvaluateGlobalTransform(Seconds(2)).GetElement(3, 0), 6.0);
}

// A writer's evaluation takes the local values alone; the matrix asked for
// afterwards at the same time is the one a fresh evaluation makes.
TEST_F(ZuMoxNodeTransformTest, TheLocalMatrixFollowsAWritersEvaluation)
{
    // Makes a new node with the same two keyed curves on each call, so that a node with a history
    // can be compared with one that has no cache yet.
    auto build = [this] {
        ZuMoxNode* node = Node("Cube");
        ZuMoxTakeNode* take = node->CreateTakeNode("Walk");
        AddKeys(take->GetTransformTX(), {{0.0, 1.0f}, {2.0, 3.0f}});
        AddKeys(take->GetTransformRY(), {{0.0, 0.0f}, {2.0, 90.0f}});
        EXPECT_TRUE(node->SetCurrentTakeNode("Walk"));
        return node;
    };
    ZuMoxNode* node = build();
    // Leaves the matrix of 0.5 s in the cache, the one that could be handed out by mistake for 1
    // s. The last check makes sure that the two times give different matrices at all.
    node->EvaluateLocalTransform(Seconds(0.5));
    node->EvaluateLocalTransformCache(Seconds(1), false);
    const Mat lazy = RowMatrix(node->EvaluateLocalTransform(Seconds(1)));
    EXPECT_EQ(lazy, RowMatrix(build()->EvaluateLocalTransform(Seconds(1))));
    EXPECT_NE(lazy, RowMatrix(build()->EvaluateLocalTransform(Seconds(0.5))));
}

// What a node keeps across take switches (its default pose, its parent) is
// taken again after every change that alters a result: after the change and
// a take switch the node evaluates, to the bit, as one that saw the change
// before its first evaluation.
TEST_F(ZuMoxNodeTransformTest, WhatOutlivesATakeSwitchFollowsEveryChange)
{
    using Step = std::function<void(ZuMoxNode*)>;
    struct Case
    {
        const char* name;
        // Runs while the node is built, before its first evaluation, and may be empty. It sets up
        // what the change needs without being the change under test.
        Step prepare;
        Step change;
    };
    // This helper and the next look into take 0, although Walk is the current take: the default
    // pose comes from the curves of take 0.
    auto curve = [](ZuMoxNode* n, const char* step, const char* component) {
        return n->GetTakeNode(0)->GetCurve("Transform", step, component);
    };
    auto channel = [](ZuMoxNode* n, const char* path) {
        return n->GetTakeNode(0)->GetRootCurveNode()->FindChildByPath(path);
    };
    // A channel with three component curves of the defaults.
    auto vectorChannel = [](const char* name, float x, float y, float z) {
        // The three components share one name, so their position alone tells x, y and z apart.
        // They have to be added in that order.
        ZuFCurveNode* made = ZuFCurveNode::Create(name, nullptr, 0, 0);
        for (float value : {x, y, z}) {
            ZuFCurveNode* component = ZuFCurveNode::Create("C", nullptr, 0, 0);
            ZuFCurve* curve = ZuFCurve::Create();
            curve->SetDefaultValue(value);
            component->SetFCurve(curve, true);
            made->Add(component);
        }
        return made;
    };
    NodeSetup parentSetup;
    parentSetup.t[1] = 2;
    parentSetup.r[2] = 30;
    // An uneven scaling below a turned child is what makes the inherit types differ; with equal
    // factors the case that changes the type would alter nothing.
    parentSetup.s[0] = 2;
    NodeSetup setup;
    setup.t[0] = 1;
    setup.r[0] = 20;
    setup.r[1] = 10;
    setup.s[2] = 1.5;
    setup.rotationPivot[1] = 1;
    setup.scalingPivot[0] = 0.5;
    setup.pre[2] = 15;
    // Without active rotation the cases for pre-rotation, post-rotation and order would have no
    // effect, and the check that each change alters the pose would fail.
    setup.rotationActive = true;
    // A new case has to alter the default pose of the node built from the setups above, as the
    // loop insists on it. The case that adds a channel T at the root relies on that channel being
    // found ahead of the T below Transform.
    const std::vector<Case> cases = {
        {"default value", nullptr, [&](ZuMoxNode* n) { curve(n, "T", "X")->SetDefaultValue(5.0f); }},
        {"default value written silently", nullptr,
         [&](ZuMoxNode* n) { curve(n, "R", "Y")->SetDefaultValueSilently(33.0f); }},
        {"property through its handle", nullptr, [](ZuMoxNode* n) { n->SetLocalScaling(ZugeTVector(2, 3, 4, 1)); }},
        {"last key removed", [&](ZuMoxNode* n) { curve(n, "S", "Z")->KeyAppend(Seconds(1), 3.0f); },
         [&](ZuMoxNode* n) { curve(n, "S", "Z")->KeyRemoveAt(0); }},
        {"channel removed", nullptr,
         [&](ZuMoxNode* n) { channel(n, "Transform")->RemoveChild(channel(n, "Transform/R")); }},
        {"channel ahead of the transform", nullptr,
         [&](ZuMoxNode* n) { n->GetTakeNode(0)->GetRootCurveNode()->AddSorted(vectorChannel("T", 7, 8, 9)); }},
        {"curve replaced", nullptr,
         [&](ZuMoxNode* n) { channel(n, "Transform/T")->Get(0)->SetFCurve(ZuFCurve::Create(), true); }},
        {"takes made again", nullptr,
         [](ZuMoxNode* n) {
             // The property alone: the new take 0 starts from it.
             const double values[4] = {6, 5, 4, 1};
             n->GetProperties()->FindProperty("Lcl Translation")->SetDoubleArray(values);
             n->ResetTakeNodes();
         }},
        {"rotation pivot", nullptr, [](ZuMoxNode* n) { n->SetRotationPivot(0, ZugeTVector(0, 3, 1, 1)); }},
        {"pre-rotation", nullptr, [](ZuMoxNode* n) { n->SetPreRotation(0, ZugeTVector(40, 0, 0, 1)); }},
        {"post-rotation", nullptr, [](ZuMoxNode* n) { n->SetPostRotation(0, ZugeTVector(0, 25, 0, 1)); }},
        {"scaling offset", nullptr, [](ZuMoxNode* n) { n->SetScalingOffset(0, ZugeTVector(1, 1, 0, 1)); }},
        {"rotation order", nullptr, [](ZuMoxNode* n) { n->SetRotationOrder(0, eEulerZYX); }},
        {"rotation space for limits only", nullptr, [](ZuMoxNode* n) { n->SetRotationSpaceForLimitOnly(0, true); }},
        {"inherit type", nullptr, [](ZuMoxNode* n) { n->SetTransformInheritType(eInheritRSrs); }},
        {"limits", nullptr,
         [](ZuMoxNode* n) {
             // The setup puts x at 1, above the new maximum of 0.25, so the limit has something to
             // clamp.
             n->GetProperties()->m_translationMaxX.Set(true);
             n->GetProperties()->m_translationMax.Set(ZugeTVector(0.25, 0, 0, 1));
             n->CopyPropertiesToState();
         }},
        {"rotation switched off", nullptr,
         [](ZuMoxNode* n) {
             n->GetProperties()->m_rotationActive.Set(false);
             n->CopyPropertiesToState();
         }},
        {"new parent", nullptr,
         [&](ZuMoxNode* n) {
             // The same parent moved to x = -4. The node still hangs below its first parent when
             // AddChild is called, so the change goes from one parent to another in a single step.
             NodeSetup other = parentSetup;
             other.t[0] = -4;
             EXPECT_TRUE(Configured(other)->AddChild(n));
         }},
        {"parent left", nullptr, [](ZuMoxNode* n) { n->GetParent()->RemoveChild(n); }},
        {"property that names a channel renamed",
         [&](ZuMoxNode* n) {
             // The channel is in the tree from the start under another name and tied to m_axisLen.
             // Renaming that property gives the channel the name T, so a node that remembers which
             // channels it found has to look again although the tree itself was not touched.
             ZuFCurveNode* named = vectorChannel("Extra", 7, 8, 9);
             n->GetTakeNode(0)->GetRootCurveNode()->AddSorted(named);
             named->SetProperty(&n->GetProperties()->m_axisLen);
         },
         [](ZuMoxNode* n) { n->GetProperties()->m_axisLen.Rename("T", false); }},
    };
    // The three matrices of one evaluation. They are compared without tolerance, since two nodes
    // with the same input are expected to do the same arithmetic.
    struct Results
    {
        Mat defaultGlobal;
        Mat defaultLocal;
        Mat keyedGlobal;
        bool operator==(const Results&) const = default;
    };
    auto build = [&](const Case& c) {
        ZuMoxNode* node = Configured(setup);
        EXPECT_TRUE(Configured(parentSetup)->AddChild(node));
        AddKeys(node->CreateTakeNode("Walk")->GetTransformTX(), {{0.0, 1.0f}, {2.0, 3.0f}});
        // Handles write the current take too: the same one for both nodes.
        EXPECT_TRUE(node->SetCurrentTakeNode("Walk"));
        if (c.prepare)
            c.prepare(node);
        return node;
    };
    auto evaluate = [](ZuMoxNode* node) {
        // Selecting the current take again drops what a take switch drops. What is still wrong
        // after that can come only from the things a node keeps across switches.
        node->SetCurrentTakeNode("Walk");
        return Results{RowMatrix(node->ComputeDefaultGlobalTransform()),
                       RowMatrix(node->EvaluateDefaultLocalTransform()),
                       RowMatrix(node->EvaluateGlobalTransform(Seconds(1)))};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuMoxNode* node = build(c);
        const Results before = evaluate(node);
        // Evaluates twice with no change between: reusing what was kept must give the same bits as
        // working it out the first time.
        EXPECT_EQ(evaluate(node), before);
        c.change(node);
        const Results after = evaluate(node);
        // Guards the case itself: with a change that has no effect, the comparison with the fresh
        // node would pass even if the node had noticed nothing.
        EXPECT_NE(after.defaultGlobal, before.defaultGlobal) << "the change alters the default pose";
        ZuMoxNode* fresh = build(c);
        // The twin gets the change before it is evaluated for the first time, so it cannot hold
        // anything from before.
        c.change(fresh);
        EXPECT_EQ(after, evaluate(fresh));
    }
}

// The channels a node found in its current take are found again after any
// change of that take's tree: the next time evaluates as on a node that had
// the change from the start.
TEST_F(ZuMoxNodeTransformTest, ChannelsOfTheCurrentTakeFollowItsTree)
{
    using Step = std::function<void(ZuMoxNode*)>;
    // Take 1 is Walk, the current take. The test above changes take 0; here the tree that the
    // evaluation at a time reads is changed.
    auto root = [](ZuMoxNode* n) { return n->GetTakeNode(1)->GetRootCurveNode(); };
    // Runs from value at 0 s to twice the value at 4 s, so that 1 s and 1.5 s give different
    // results.
    auto keyed = [](const char* name, float value) {
        ZuFCurveNode* made = ZuFCurveNode::Create(name, nullptr, 0, 0);
        for (int i = 0; i < 3; ++i) {
            ZuFCurveNode* component = ZuFCurveNode::Create("C", nullptr, 0, 0);
            ZuFCurve* curve = ZuFCurve::Create();
            curve->KeyAppend(Seconds(0), value);
            curve->KeyAppend(Seconds(4), 2 * value);
            component->SetFCurve(curve, true);
            made->Add(component);
        }
        return made;
    };
    struct Case
    {
        const char* name;
        Step prepare;
        Step change;
    };
    const std::vector<Case> cases = {
        {"channel removed", nullptr,
         [&](ZuMoxNode* n) {
             ZuFCurveNode* transform = root(n)->FindChildByPath("Transform");
             transform->RemoveChild(transform->FindChildByPath("T"));
         }},
        {"channel ahead of the transform", nullptr, [&](ZuMoxNode* n) { root(n)->AddSorted(keyed("T", 7)); }},
        {"curve replaced", nullptr,
         [&](ZuMoxNode* n) {
             ZuFCurve* curve = ZuFCurve::Create();
             curve->KeyAppend(Seconds(0), 9.0f);
             root(n)->FindChildByPath("Transform/T/X")->SetFCurve(curve, true);
         }},
        {"property that names a channel renamed",
         [&](ZuMoxNode* n) {
             // As in the test above, the channel is present before the first evaluation, and it is
             // the renaming alone that makes it the S the node has to find.
             ZuFCurveNode* named = keyed("Extra", 3);
             root(n)->AddSorted(named);
             named->SetProperty(&n->GetProperties()->m_axisLen);
         },
         [](ZuMoxNode* n) { n->GetProperties()->m_axisLen.Rename("S", false); }},
    };
    auto build = [&](const Case& c) {
        ZuMoxNode* node = Node("Cube");
        AddKeys(node->CreateTakeNode("Walk")->GetTransformTX(), {{0.0, 1.0f}, {2.0, 3.0f}});
        EXPECT_TRUE(node->SetCurrentTakeNode("Walk"));
        if (c.prepare)
            c.prepare(node);
        return node;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuMoxNode* node = build(c);
        const Mat before = RowMatrix(node->EvaluateGlobalTransform(Seconds(1)));
        c.change(node);
        // No take switch stands between the change and this call. The later time makes the node
        // read its channels again, and it must not go on with those it found at 1 s.
        const Mat after = RowMatrix(node->EvaluateGlobalTransform(Seconds(1.5)));
        ZuMoxNode* fresh = build(c);
        c.change(fresh);
        EXPECT_EQ(after, RowMatrix(fresh->EvaluateGlobalTransform(Seconds(1.5))));
        // A third node, without the change, shows that the change matters at 1.5 s.
        EXPECT_NE(after, RowMatrix(build(c)->EvaluateGlobalTransform(Seconds(1.5)))) << "the change alters the result";
        EXPECT_NE(before, after);
    }
}

TEST_F(ZuMoxNodeTransformTest, RemovingTakesKeepsTheCurrentOneOrSwitchesToTheOneBefore)
{
    ZuMoxNode* node = Node("Takes");
    node->SetLocalTranslation(ZugeTVector(1, 2, 3, 1));
    // The z translation tells which take was read: 3 from take 0, 5 from One, 7 from Two.
    AddKeys(node->CreateTakeNode("One")->GetTransformTZ(), {{0.0, 5.0f}});
    AddKeys(node->CreateTakeNode("Two")->GetTransformTZ(), {{0.0, 7.0f}});
    ASSERT_TRUE(node->SetCurrentTakeNode(2));
    EXPECT_DOUBLE_EQ(node->EvaluateGlobalTransform(Seconds(1)).GetElement(3, 2), 7.0);
    // Two moves from index 2 to index 1. The current take has to follow the take and not the
    // number, so name and value stay the same.
    ASSERT_TRUE(node->RemoveTakeNode(1));
    EXPECT_STREQ(node->GetCurrentTakeNodeName(), "Two");
    EXPECT_DOUBLE_EQ(node->EvaluateGlobalTransform(Seconds(1)).GetElement(3, 2), 7.0);
    // Now the current take itself goes. The one before it is take 0, so z falls back to 3.
    ASSERT_TRUE(node->RemoveTakeNode("Two"));
    EXPECT_EQ(node->GetCurrentTakeNodeIndex(), 0);
    EXPECT_DOUBLE_EQ(node->EvaluateGlobalTransform(Seconds(1)).GetElement(3, 2), 3.0) << "switched to take 0";
}

TEST_F(ZuMoxNodeTransformTest, ALocalTimeOfTheParentDoesNotLeakIntoAChild)
{
    // Type 2 reads the parent's own local scaling, which must be of the
    // time of the parent's global matrix.
    ZuMoxNode* parent = Node("Parent");
    ZuMoxNode* child = Node("Child");
    ASSERT_TRUE(parent->AddChild(child));
    child->SetTransformInheritType(eInheritRrs);
    ZuMoxTakeNode* take = parent->CreateTakeNode("Walk");
    // The current take is set node by node, so the child needs a Walk of its own to be evaluated
    // in the same take as its parent.
    child->CreateTakeNode("Walk");
    AddKeys(take->GetTransformSX(), {{0.0, 1.0f}, {2.0, 3.0f}});
    ASSERT_TRUE(parent->SetCurrentTakeNode("Walk"));
    ASSERT_TRUE(child->SetCurrentTakeNode("Walk"));
    parent->EvaluateGlobalTransform(Seconds(1));
    // Leaves the parent's local values at 2 s, where the x scaling is 3, while its global matrix
    // is that of 1 s with a scaling of 2. Taking the 3 out of that matrix would give the child 2/3
    // instead of 1.
    parent->EvaluateLocalTransform(Seconds(2));
    const ZugeAffineMatrix& m = child->EvaluateGlobalTransform(Seconds(1));
    EXPECT_NEAR(m.GetElement(0, 0), 1.0, 1e-12);
}

TEST_F(ZuMoxNodeTransformTest, StoredValuesOutsideTheRangesEvaluateAsTheFirst)
{
    NodeSetup setup;
    setup.r[0] = 30;
    setup.r[1] = 40;
    setup.s[0] = 2;
    setup.pre[1] = 15;
    setup.rotationActive = true;
    ZuMoxNode* parent = Configured(setup);
    ZuMoxNode* plain = Configured(setup);
    // This order, and the inherit type 7 below, lie outside their enumerations. The two nodes
    // agree in everything else, so equal matrices show that such numbers evaluate like the first
    // entry while the stored values stay readable.
    setup.order = 9;
    ZuMoxNode* strange = Configured(setup);
    EXPECT_EQ(strange->GetProperties()->m_rotationOrder.Get(), 9) << "kept as stored";
    EXPECT_EQ(strange->GetTransformState().mRotation.mRotationOrderIndex, 18);
    strange->SetTransformInheritType(ETransformInheritType(7));
    ETransformInheritType stored;
    strange->GetTransformInheritType(stored);
    EXPECT_EQ(stored, 7);
    ASSERT_TRUE(parent->AddChild(plain));
    // Both nodes need a parent that is scaled and turned: without one the inherit type would have
    // nothing to act on.
    ASSERT_TRUE(parent->AddChild(strange));
    EXPECT_EQ(RowMatrix(strange->EvaluateGlobalTransform(Seconds(1))),
              RowMatrix(plain->EvaluateGlobalTransform(Seconds(1))));
    EXPECT_EQ(RowMatrix(strange->ComputeDefaultGlobalTransform()), RowMatrix(plain->ComputeDefaultGlobalTransform()));
}

TEST_F(ZuMoxNodeTransformTest, MissingChannelsAndTakesGiveTheStartValues)
{
    ZugeAffineMatrix identity;
    {
        ZuMoxNode* node = Node("NoTransform");
        node->SetLocalTranslation(ZugeTVector(1, 2, 3, 1));
        node->SetLocalScaling(ZugeTVector(2, 2, 2, 1));
        ZuFCurveNode* root = node->GetTakeNode(0)->GetRootCurveNode();
        // T, R and S go together with Transform. The values set above must not show through: a
        // channel that is not there counts as 0 for translation and rotation and as 1 for scaling,
        // which makes the identity.
        root->RemoveChild(root->Get(root->FindName("Transform")));
        EXPECT_EQ(node->EvaluateGlobalTransform(Seconds(1)), identity);
        EXPECT_EQ(node->ComputeDefaultGlobalTransform(), identity);
    }
    {
        // A channel of more components than three.
        ZuMoxNode* node = Node("Wide");
        // The search starts at the root and still finds the T that lies below Transform.
        ZuFCurveNode* translation = node->GetTakeNode(0)->GetRootCurveNode()->FindChildByPath("T");
        ASSERT_NE(translation, nullptr);
        // T now has five components. The two extra ones hold 8, so a read that took them for part
        // of the vector would show in the result (1, 2, 3).
        for (const char* name : {"W", "V"}) {
            ZuFCurveNode* extra = ZuFCurveNode::Create(name, nullptr, 0, 0);
            extra->SetFCurve(ZuFCurve::Create(), true);
            extra->GetFCurve()->SetDefaultValue(8.0f);
            translation->Add(extra);
        }
        node->SetLocalTranslation(ZugeTVector(1, 2, 3, 1));
        EXPECT_EQ(RowMatrix(node->EvaluateGlobalTransform(Seconds(1))),
                  RowMatrix(ZugeAffineMatrix(ZugeTVector(1, 2, 3), ZugeTVector(), ZugeTVector(1, 1, 1))));
        EXPECT_DOUBLE_EQ(node->ComputeDefaultGlobalTransform().GetElement(3, 2), 3.0);
    }
}

// Every place that divides by a scaling, a length or a determinant, with 0
// there: the results stay finite.
TEST_F(ZuMoxNodeTransformTest, ZeroScalingsGiveFiniteMatrices)
{
    // The inherit types decide which division meets the zeros of the parent's scaling, so each row
    // pairs a place for the zeros with a pair of types.
    struct Case
    {
        const char* name;
        int parentInherit;
        int childInherit;
        double parentScaling[3];
    };
    const Case cases[] = {
        {"type 2 below a flat parent", 0, 2, {0, 1, 1}},
        {"type 0 from a flat global", 0, 0, {1, 0, 1}},
        {"type 1 from a singular global", 0, 1, {1, 1, 0}},
        {"below a sheared singular parent", 1, 2, {0, 0, 1}},
        {"all zero", 2, 0, {0, 0, 0}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        NodeSetup top;
        // Scaled along x alone and turned by 30 degrees, so that a parent of inherit type 1 gets a
        // shear from above in addition to its own zeros.
        top.s[0] = 2;
        top.r[2] = 30;
        NodeSetup parentSetup;
        std::copy(test.parentScaling, test.parentScaling + 3, parentSetup.s);
        parentSetup.r[0] = 40;
        parentSetup.inherit = test.parentInherit;
        parentSetup.rotationPivot[1] = 2;
        parentSetup.scalingPivot[0] = 1;
        parentSetup.rotationActive = true;
        NodeSetup childSetup;
        childSetup.t[0] = 3;
        childSetup.r[1] = 20;
        childSetup.inherit = test.childInherit;
        ZuMoxNode* a = Configured(top);
        ZuMoxNode* b = Configured(parentSetup);
        ZuMoxNode* c = Configured(childSetup);
        ASSERT_TRUE(a->AddChild(b));
        ASSERT_TRUE(b->AddChild(c));
        EXPECT_TRUE(AllFinite(c->EvaluateGlobalTransform(Seconds(1))));
        EXPECT_TRUE(AllFinite(c->ComputeDefaultGlobalTransform()));
        // Fills the writer caches along their dependency: local from the defaults, then global
        // from local. Further down local is derived from global again, which has to undo the
        // parent's matrix and so meets its zeros. The calls on the top node reach b and c, whose
        // caches are the ones checked.
        a->UpdateLocalTransformCacheFromDefault(true);
        a->UpdateGlobalTransformCache(1, true);
        for (ZuMoxNode* node : {b, c})
            EXPECT_TRUE(AllFinite(node->GetGlobalTransformCache()));
        a->UpdateLocalTransformCacheFromGlobal(2, true);
        for (ZuMoxNode* node : {b, c}) {
            const ZuMoxTransformCache& local = node->GetLocalWriterCache();
            EXPECT_TRUE(AllFinite(local.mMatrix) && AllFinite(local.mRotation) && AllFinite(local.mScaling));
            // One check for three numbers: a part that is infinite or not a number makes the sum
            // so too.
            EXPECT_TRUE(std::isfinite(local.mTranslation[0] + local.mTranslation[1] + local.mTranslation[2]));
        }
        // The setters divide by the axis lengths of what they are given.
        ZugeAffineMatrix flat(ZugeTVector(1, 2, 3), ZugeTVector(10, 20, 30), ZugeTVector(0, 1, 0));
        // Two of the three axes of this matrix have the length 0, so both setters have to split
        // off the scaling without dividing by it.
        c->SetGlobalTransformCache(flat);
        c->SetLocalTransformCache(flat);
        for (const ZuMoxTransformCache* cache : {&c->GetGlobalWriterCache(), &c->GetLocalWriterCache()})
            EXPECT_TRUE(AllFinite(cache->mMatrix) && AllFinite(cache->mRotation) && AllFinite(cache->mScaling));
    }
}

// A stack that a climb or a walk recursing once per level would overflow.
void* EvaluateDeepChain(void* data)
{
    // The manager comes in through the untyped pointer that a function of this form receives. It
    // has to outlive the call, as the nodes are created in it.
    auto* manager = static_cast<ZuMoxSdkManager*>(data);
    std::vector<ZuMoxNode*> links;
    // Each of the 5000 links sits one unit along x from its parent, so the last one ends at x =
    // 5000. A link left out or counted twice changes the sum by 1.
    for (int i = 0; i < 5000; ++i) {
        links.push_back(manager->CreateNode(("Link" + std::to_string(i)).c_str()));
        links.back()->SetLocalTranslation(ZugeTVector(1, 0, 0, 1));
    }
    // Joined from the bottom up, so that no join climbs a long chain.
    for (size_t i = links.size() - 1; i > 0; --i)
        EXPECT_TRUE(links[i - 1]->AddChild(links[i]));
    ZuMoxNode* top = links.front();
    ZuMoxNode* last = links.back();
    EXPECT_DOUBLE_EQ(last->EvaluateGlobalTransform(Seconds(1)).GetElement(3, 0), 5000.0);
    EXPECT_DOUBLE_EQ(last->ComputeDefaultGlobalTransform().GetElement(3, 0), 5000.0);
    top->UpdateLocalTransformCacheFromDefault(true);
    top->UpdateGlobalTransformCache(3, true);
    EXPECT_DOUBLE_EQ(last->GetGlobalTransformCache().GetElement(3, 0), 5000.0);
    last->SetGlobalTransformCacheState(0, false);
    top->SetLocalTransformCacheState(0, true);
    last->UpdateLocalTransformCacheFromGlobal(4, false);
    // The local x is recovered from two global positions, 5000 - 4999 = 1. That passes through an
    // inverse matrix, hence a tolerance instead of an exact comparison.
    EXPECT_NEAR(last->GetLocalWriterCache().mTranslation[0], 1.0, 1e-9);
    top->UpdateLocalTransformCacheFromGlobal(4, true);
    // The results of this call and its two neighbours are not compared; they have to get through
    // the chain on the small stack. The matrix asked for afterwards adds up the links once more.
    top->EvaluateLocalTransformCache(Seconds(1), true);
    top->StoreLocalTransformCacheToProperties(true);
    EXPECT_DOUBLE_EQ(last->GetPivotSetMatrix(0, false).GetElement(3, 0), 5000.0);
    return nullptr;
}

TEST_F(ZuMoxNodeTransformTest, DeepChainsAreEvaluatedWithoutRecursion)
{
    // 128 KB for 5000 levels is about 26 bytes a level, less than a call frame takes. Code that
    // recurses once per link would therefore overflow and end the whole test program instead of
    // failing this one check.
    EXPECT_TRUE(RunOnSmallStack(128 * 1024, EvaluateDeepChain, m_manager));
}

} // namespace

/*
 * Checks that moving a node's pivot settings into its animation leaves the motion unchanged. The
 * two random tests build a keyed tree, sample every node's global matrix, run the bake or the
 * conversion on the root, sample again and compare the two lists entry by entry. Both samplings
 * must walk the same nodes in the same order, since matrices are paired by index alone. The last
 * two tests use a single mesh node with hand-picked numbers, covering what the matrix comparison
 * cannot see: the control points, the mesh pivot and the individual curve values.
 */
#include "geometry/ZuMoxMesh.h"
#include "GeometryFixture.h"
#include "base/ZugeMatrixMath.h"
#include "scene/TransformFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace geometrytest;

namespace {

// Last frame, counted inclusively: 61 samples at 30 per second cover 0 to 2 seconds. Being a
// multiple of 6, it also gets a key of its own in Key.
constexpr int kFrames = 60;

class ZuMoxPivotBakeTest : public GeometryClasses, public AppearanceClasses, public TransformTest
{
protected:
    // Up to 20 nodes, four levels at most, below a plain root: each with an
    // active source set of random pivots, offsets, pre- and post-rotations
    // and order, rotation active, positive scalings and an inherit type,
    // keyed in two takes. One of them holds a mesh.
    ZuMoxNode* RandomTree(std::mt19937& random, std::vector<ZuMoxNode*>& nodes)
    {
        // The serial number gives each round's root a different name.
        ZuMoxNode* root = Node(("Root" + std::to_string(m_serial++)).c_str());
        nodes = {root};
        std::vector<int> depth = {0};
        const int count = std::uniform_int_distribution<int>(2, 20)(random);
        for (int i = 1; i < count; ++i) {
            // Draws again until the parent is shallow enough. This ends because node 0 stays at
            // depth 0 and can always be drawn; a parent at depth 3 gives a child at depth 4, which
            // then takes no children.
            int parent = 0;
            do
                parent = std::uniform_int_distribution<int>(0, i - 1)(random);
            while (depth[parent] >= 4);
            NodeSetup setup = RandomSetup(random, false, 6);
            setup.rotationActive = true;
            setup.limitOnly = false;
            for (double* v : {setup.rotationOffset, setup.rotationPivot, setup.scalingOffset, setup.scalingPivot,
                              setup.pre, setup.post})
                RandomTriple(random, v, -5.0, 5.0, 0.8);
            ZuMoxNode* node = Configured(setup);
            // Active even where every term came out zero.
            node->SetPivotState(0, 0);
            // An EXPECT, because ASSERT macros return without a value and so cannot be used in a
            // function that returns a pointer.
            EXPECT_TRUE(nodes[parent]->AddChild(node));
            nodes.push_back(node);
            depth.push_back(depth[parent] + 1);
        }
        // Starting at index 1 leaves the root without the mesh. The range is never empty, as the
        // count drawn above is at least 2.
        ZuMoxNode* meshNode = nodes[std::uniform_int_distribution<size_t>(1, nodes.size() - 1)(random)];
        ZuMoxMesh* mesh = m_manager->CreateMesh();
        mesh->InitControlPoints(3);
        for (int i = 0; i < 3; ++i)
            mesh->GetControlPoints()[i] = ZugeTVector(i, 1, 2, 1);
        meshNode->SetNodeAttribute(mesh);
        // Gives the bake a geometric translation to clear. The matrix comparison does not look at
        // the points it moves; TheGeometricTransformMovesTheControlPoints does.
        meshNode->SetGeometricTranslation(0, ZugeTVector(1, 2, 3));
        for (ZuMoxNode* node : nodes)
            Key(random, node);
        return root;
    }

    // Fills 18 curves per node, three parts by three axes in two takes, with 11 keys each at
    // frames 0, 6, up to 60. The loop uses takes 0 and 1, so the node must already have one take
    // when it comes in.
    void Key(std::mt19937& random, ZuMoxNode* node)
    {
        if (node->GetTakeNodeCount() < 2)
            node->CreateTakeNode("Walk");
        // Turns within 80 degrees keep the converted rotations away from the
        // gimbal, where the Euler XYZ angles of a matrix are given to 1e-3
        // only.
        const double ranges[3][2] = {{-10.0, 10.0}, {-80.0, 80.0}, {0.5, 2.0}};
        // Same order as the rows of ranges, which the part index also selects: translation,
        // rotation, scaling.
        const char* const parts[] = {"T", "R", "S"};
        const char* const axes[] = {"X", "Y", "Z"};
        for (int t = 0; t < 2; ++t)
            for (int part = 0; part < 3; ++part)
                for (const char* axis : axes) {
                    ZuFCurve* curve = node->GetTakeNode(t)->GetCurve("Transform", parts[part], axis);
                    curve->SetDefaultValue(float(Uniform(random, ranges[part][0], ranges[part][1])));
                    for (int frame = 0; frame <= kFrames; frame += 6)
                        curve->KeyAppend(Seconds(frame / 30.0),
                                         float(Uniform(random, ranges[part][0], ranges[part][1])));
                }
    }

    // The global matrices of every node at every frame of both takes.
    static std::vector<ZugeAffineMatrix> Globals(const std::vector<ZuMoxNode*>& nodes)
    {
        // The result is ordered by take, then frame, then node, so a failing index can be traced
        // back. With 5 nodes a take fills 305 entries, and matrix 312 is take 1, frame 1, node 2.
        // The nodes are left on take 1.
        std::vector<ZugeAffineMatrix> globals;
        for (int take = 0; take < 2; ++take) {
            // The whole tree changes take before anything is evaluated, because a global matrix
            // also depends on the ancestors' animation.
            for (ZuMoxNode* node : nodes)
                node->SetCurrentTakeNode(take);
            for (int frame = 0; frame <= kFrames; ++frame)
                for (ZuMoxNode* node : nodes)
                    globals.push_back(node->EvaluateGlobalTransform(Seconds(frame / 30.0)));
        }
        return globals;
    }

    static ::testing::AssertionResult SameMotion(const std::vector<ZugeAffineMatrix>& before,
                                                 const std::vector<ZugeAffineMatrix>& after)
    {
        // The largest translation component in the first list, but at least 1, scales the
        // tolerance for entries 12 to 15. With a size of 250 these may differ by 0.025, while the
        // rotation and scaling entries keep 1e-4.
        double size = 1.0;
        for (const ZugeAffineMatrix& m : before)
            for (int c = 0; c < 3; ++c)
                size = std::max(size, std::fabs(m.GetElement(3, c)));
        // The length of the first list sets the range, so the second must be at least as long.
        for (size_t i = 0; i < before.size(); ++i)
            for (int e = 0; e < 16; ++e) {
                const double tolerance = (e >= 12 ? size : 1.0) * 1e-4;
                // Written as a negated "within tolerance" so that a NaN, which fails every
                // comparison, is reported as a difference.
                if (!(std::fabs(static_cast<const double*>(before[i])[e] - static_cast<const double*>(after[i])[e]) <=
                      tolerance))
                    return ::testing::AssertionFailure() << "matrix " << i << " entry " << e << ": "
                                                         << static_cast<const double*>(before[i])[e] << " then "
                                                         << static_cast<const double*>(after[i])[e];
            }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(ZuMoxPivotBakeTest, BakingKeepsEveryGlobalMatrix)
{
    std::mt19937 random(27);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        std::vector<ZuMoxNode*> nodes;
        ZuMoxNode* root = RandomTree(random, nodes);
        // Taken before the bake, which changes both the pivots and the curves.
        const std::vector<ZugeAffineMatrix> before = Globals(nodes);
        ASSERT_TRUE(root->BakePivots());
        EXPECT_TRUE(SameMotion(before, Globals(nodes)));
        // Equal matrices alone would also pass if the bake did nothing, so both pivot sets must
        // also come out with XYZ order and zero vectors.
        for (ZuMoxNode* node : nodes)
            for (int set = 0; set < 2; ++set) {
                const ZuMoxPivotSet& pivots = *node->GetPivotSet(set);
                EXPECT_EQ(pivots.mRotationOrder, eEulerXYZ);
                for (const ZugeTVector* v : {&pivots.mRotationOffset, &pivots.mRotationPivot,
                                             &pivots.mScalingOffset, &pivots.mScalingPivot, &pivots.mPreRotation,
                                             &pivots.mPostRotation, &pivots.mGeometricTranslation})
                    EXPECT_FALSE(IsNonZero(*v));
            }
    }
}

// Conversion into an active destination set, which then is what set 0
// holds. The destination's pre- and post-rotations and its pivots do not
// both differ from the source's: the converter turns a pivot change by the
// converted rotation, which is the node's own only where neither the
// destination's pre- nor its post-rotation takes part.
TEST_F(ZuMoxPivotBakeTest, ConversionIntoAnActiveSetKeepsEveryGlobalMatrix)
{
    std::mt19937 random(2705);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // Even rounds vary the offsets and pivots, odd rounds the pre- and post-rotations.
        const bool rotations = round % 2 == 1;
        std::vector<ZuMoxNode*> nodes;
        ZuMoxNode* root = RandomTree(random, nodes);
        const std::vector<ZugeAffineMatrix> before = Globals(nodes);
        auto random3 = [&random](double low, double high) {
            return ZugeTVector(Uniform(random, low, high), Uniform(random, low, high), Uniform(random, low, high),
                               1.0);
        };
        for (ZuMoxNode* node : nodes) {
            node->SetPivotState(1, 0);
            node->SetRotationOrder(1, ERotationOrder(std::uniform_int_distribution<int>(0, 6)(random)));
            if (rotations) {
                node->SetPreRotation(1, random3(-60.0, 60.0));
                node->SetPostRotation(1, random3(-60.0, 60.0));
                // Copies the source's offsets and pivots, so that in these rounds the two sets
                // differ in rotations and order but not in pivots. The braced list needs a single
                // pair type, so a getter or setter with another signature cannot join it.
                for (auto [get, set] :
                     {std::pair{&ZuMoxNode::GetRotationOffset, &ZuMoxNode::SetRotationOffset},
                      std::pair{&ZuMoxNode::GetRotationPivot, &ZuMoxNode::SetRotationPivot},
                      std::pair{&ZuMoxNode::GetScalingOffset, &ZuMoxNode::SetScalingOffset},
                      std::pair{&ZuMoxNode::GetScalingPivot, &ZuMoxNode::SetScalingPivot}})
                    (node->*set)(1, (node->*get)(0));
            } else {
                node->SetRotationOffset(1, random3(-3.0, 3.0));
                node->SetRotationPivot(1, random3(-3.0, 3.0));
                node->SetScalingOffset(1, random3(-3.0, 3.0));
                node->SetScalingPivot(1, random3(-3.0, 3.0));
            }
        }
        // The 30.0 matches the frame / 30.0 steps at which Globals samples.
        ASSERT_TRUE(root->ConvertPivotAnimation(1, 30.0, false));
        // The converted curves fit the settings of set 1, so those are copied into set 0 before
        // the second sampling.
        for (ZuMoxNode* node : nodes) {
            ERotationOrder order;
            node->GetRotationOrder(1, order);
            node->SetRotationOrder(0, order);
            for (auto [get, set] : {std::pair{&ZuMoxNode::GetRotationOffset, &ZuMoxNode::SetRotationOffset},
                                    std::pair{&ZuMoxNode::GetRotationPivot, &ZuMoxNode::SetRotationPivot},
                                    std::pair{&ZuMoxNode::GetScalingOffset, &ZuMoxNode::SetScalingOffset},
                                    std::pair{&ZuMoxNode::GetScalingPivot, &ZuMoxNode::SetScalingPivot},
                                    std::pair{&ZuMoxNode::GetPreRotation, &ZuMoxNode::SetPreRotation},
                                    std::pair{&ZuMoxNode::GetPostRotation, &ZuMoxNode::SetPostRotation}})
                (node->*set)(0, (node->*get)(1));
            // The second sampling asks for the same takes and times as the first, so results kept
            // from before the conversion must not be reused.
            node->InvalidateEvaluationCaches();
        }
        EXPECT_TRUE(SameMotion(before, Globals(nodes)));
    }
}

TEST_F(ZuMoxPivotBakeTest, TheGeometricTransformMovesTheControlPoints)
{
    ZuMoxNode* node = Node("Mesh");
    ZuMoxMesh* mesh = m_manager->CreateMesh();
    mesh->InitControlPoints(2);
    mesh->GetControlPoints()[0] = ZugeTVector(1, 0, 0, 1);
    mesh->GetControlPoints()[1] = ZugeTVector(0, 2, 0, 1);
    node->SetNodeAttribute(mesh);
    node->SetGeometricTranslation(0, ZugeTVector(5, 6, 7));
    node->SetGeometricRotation(0, ZugeTVector(0, 0, 90));
    node->SetPivotState(0, 0);
    ASSERT_TRUE(node->BakePivots());
    // Turned a quarter about z, then moved.
    ExpectVector(mesh->GetControlPoints()[0], 5, 7, 7);
    // (0, 2, 0) turns to (-2, 0, 0), and adding (5, 6, 7) gives (3, 6, 7). Moving first would give
    // (-8, 5, 7), so the expected values also fix the order of the two steps.
    ExpectVector(mesh->GetControlPoints()[1], 3, 6, 7);
    EXPECT_DOUBLE_EQ(mesh->GetControlPoints()[1][3], 1.0);
}

TEST_F(ZuMoxPivotBakeTest, ARotationPivotGoesIntoTheTranslationAndTheGeometryPivot)
{
    ZuMoxNode* node = Node("Mesh");
    ZuMoxMesh* mesh = m_manager->CreateMesh();
    mesh->InitControlPoints(1);
    mesh->GetControlPoints()[0] = ZugeTVector(1, 1, 1, 1);
    node->SetNodeAttribute(mesh);
    NodeSetup setup;
    setup.rotationPivot[0] = 2.0;
    setup.rotationPivot[1] = -4.0;
    // The scalings 2 and 0 reach both cases of the division: x gives -2 / 2 = -1, and y, with its
    // zero replaced by 1, gives 4 / 1 = 4.
    setup.s[0] = 2.0;
    setup.s[1] = 0.0;
    setup.t[2] = 1.0;
    Apply(node, setup);
    // The pointer is used again after the conversion, so the test expects the curve to be changed
    // in place.
    ZuFCurve* x = node->GetTakeNode(0)->GetCurve("Transform", "T", "X");
    x->KeyAppend(Seconds(1.0), 3.0f);
    ASSERT_TRUE(node->ConvertPivotAnimationToTranslation(1, 30.0, false));
    // w = -l / S, a zero scaling taken as 1; the points stay where they are.
    const ZugeAffineMatrix pivot = mesh->GetPivot();
    EXPECT_DOUBLE_EQ(pivot.GetElement(3, 0), -1.0);
    EXPECT_DOUBLE_EQ(pivot.GetElement(3, 1), 4.0);
    EXPECT_DOUBLE_EQ(pivot.GetElement(3, 2), 0.0);
    ExpectVector(mesh->GetControlPoints()[0], 1, 1, 1);
    // The pivot's x of 2 is added to the curve's default value, 0 to 2, as well as to its key, 3
    // to 5.
    EXPECT_FLOAT_EQ(x->GetValue(), 2.0f);
    EXPECT_FLOAT_EQ(x->KeyGetValue(0), 5.0f);
    // The unkeyed axes shift too: y goes from 0 to -4, while z keeps its 1 because the pivot has
    // no z part.
    ExpectVector(node->GetLocalTranslation(), 2, -4, 1);
}

} // namespace

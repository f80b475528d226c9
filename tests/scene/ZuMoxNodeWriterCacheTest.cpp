/*
 * Checks the transform caches a node keeps for writing and the matrices of its pivot sets against
 * direct evaluation, hand-built products and worked values. Local caches are filled from a matrix,
 * from the defaults or by evaluation, carried down the tree into global caches, and taken back to
 * local ones or stored to properties and curves. A state number on each cache decides whether a
 * pass computes a node or skips it, so passes that must do work use a number the nodes don't yet
 * carry. Matrices are in row form, with the translation in row 3, so a global matrix is the local
 * one times the parent's global.
 */
#include "TransformFixture.h"
#include "base/ZugeMatrixMath.h"
#include "curves/ZuFCurve.h"

#include <gtest/gtest.h>

using namespace scenetest;

namespace {

// Adds a source of random matrices to the shared fixture, for the round trip from local caches to
// global ones and back.
class ZuMoxNodeWriterCacheTest : public TransformTest
{
protected:
    // Rotations stay within 80 degrees, clear of the 90 degree middle angle where Euler angles
    // stop being unique. Scalings start at 0.5, so the matrix can always be inverted.
    static ZugeAffineMatrix RandomMatrix(std::mt19937& random)
    {
        double t[3], r[3], s[3];
        RandomTriple(random, t, -10.0, 10.0);
        RandomTriple(random, r, -80.0, 80.0);
        RandomTriple(random, s, 0.5, 2.0);
        // About one matrix in five is a mirror. A single negated axis makes the determinant
        // negative, which a split into rotation and scaling has to cope with.
        if (Uniform(random, 0.0, 1.0) < 0.2)
            s[1] = -s[1];
        return ZugeAffineMatrix(Vec(t), Vec(r), Vec(s));
    }
};

TEST_F(ZuMoxNodeWriterCacheTest, InEulerXYZTheWriterCachesEvaluateAsTheNodes)
{
    // The seed is fixed so that a failing tree comes back on the next run. Both passes draw from
    // the same generator, so the keyed tree is not the unkeyed one with keys added.
    std::mt19937 random(5);
    for (bool keyed : {false, true}) {
        SCOPED_TRACE(keyed);
        Tree tree = RandomTree(random, false, 30, 0);
        if (keyed)
            KeyAll(tree, random);
        ZuTime time = Seconds(1.5);
        ZuMoxNode* root = tree.nodes[0];
        // The local caches must be evaluated before the global pass, because that pass multiplies
        // what it finds in them and does not evaluate the nodes itself.
        root->EvaluateLocalTransformCache(time, true);
        root->UpdateGlobalTransformCache(1, true);
        for (ZuMoxNode* node : tree.nodes) {
            EXPECT_EQ(node->GetGlobalTransformCacheState(), 1);
            // The reference value comes from evaluating the node directly at the same time,
            // without the caches.
            EXPECT_TRUE(NearMatrix(node->GetGlobalTransformCache(), RowMatrix(node->EvaluateGlobalTransform(time))));
        }
    }
}

TEST_F(ZuMoxNodeWriterCacheTest, FromGlobalGivesBackTheLocalCaches)
{
    std::mt19937 random(8);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        Tree tree = RandomTree(random, false, 40);
        // Without active rotation the order's angles turn in Euler XYZ:
        // only order 0 then reads back what it wrote.
        for (size_t i = 0; i < tree.nodes.size(); ++i) {
            // The setup has to be applied again after the order is changed, since the node does
            // not see edits made to the setup alone.
            NodeSetup& setup = tree.setups[i];
            if (!setup.rotationActive || setup.limitOnly) {
                setup.order = 0;
                Apply(tree.nodes[i], setup);
            }
        }
        // Holds copies of the local caches, because the way back from the global caches overwrites
        // the originals.
        std::vector<ZuMoxTransformCache> set;
        for (ZuMoxNode* node : tree.nodes) {
            node->SetLocalTransformCache(RandomMatrix(random));
            set.push_back(node->GetLocalWriterCache());
        }
        // The locals go into the globals under state 1 and come back under state 2. Finding 2 on a
        // local cache afterwards shows that the second pass wrote it, so the comparison is not
        // just with the values set above.
        tree.nodes[0]->UpdateGlobalTransformCache(1, true);
        tree.nodes[0]->UpdateLocalTransformCacheFromGlobal(2, true);
        for (size_t i = 0; i < tree.nodes.size(); ++i) {
            SCOPED_TRACE(i);
            const ZuMoxTransformCache& local = tree.nodes[i]->GetLocalWriterCache();
            EXPECT_EQ(local.mState, 2);
            // The tolerance is relative above 1 and absolute below it: a translation of 8 may be
            // off by 8e-9, one of 0.01 by 1e-9.
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(local.mTranslation[c], set[i].mTranslation[c],
                            1e-9 * std::max(1.0, std::fabs(set[i].mTranslation[c])));
            EXPECT_TRUE(NearMatrix(local.mRotation, RowMatrix(set[i].mRotation)));
            // Only the 3x3 part of the scaling is compared.
            EXPECT_TRUE(NearMatrix(local.mScaling, Rotation3(RowMatrix(set[i].mScaling))));
        }
    }
}

TEST_F(ZuMoxNodeWriterCacheTest, StatesSkipNodesAndTheirSubtrees)
{
    std::vector<ZuMoxNode*> chain = Chain({"A", "B", "C"});
    ZuMoxNode* side = Node("D");
    ASSERT_TRUE(chain[0]->AddChild(side));
    // Each node moves one unit along x, so a global x is simply the node's depth: A 1, B and D 2,
    // C 3.
    for (ZuMoxNode* node : {chain[0], chain[1], chain[2], side})
        node->SetLocalTransformCache(ZugeAffineMatrix(ZugeTVector(1, 0, 0), ZugeTVector(), ZugeTVector(1, 1, 1)));

    // B already has the state: it and C are left alone, D is not.
    chain[1]->SetGlobalTransformCacheState(5, false);
    // A gets 1 and D gets 1 + 1 = 2. The descent stops at B, whose global matrix keeps its default
    // value, and C below it never receives a state.
    chain[0]->UpdateGlobalTransformCache(5, true);
    EXPECT_EQ(chain[2]->GetGlobalTransformCacheState(), ZuMoxTransformCache::eNoState);
    EXPECT_DOUBLE_EQ(side->GetGlobalTransformCache().GetElement(3, 0), 2.0);
    EXPECT_EQ(chain[1]->GetGlobalTransformCache(), ZugeAffineMatrix());

    // Putting every node back to 0 makes the next pass with state 5 compute B and C as well.
    chain[0]->SetGlobalTransformCacheState(0, true);
    for (ZuMoxNode* node : {chain[0], chain[1], chain[2], side})
        EXPECT_EQ(node->GetGlobalTransformCacheState(), 0);
    chain[0]->UpdateGlobalTransformCache(5, true);
    EXPECT_DOUBLE_EQ(chain[2]->GetGlobalTransformCache().GetElement(3, 0), 3.0);
    // Nothing is computed a second time.
    chain[2]->SetLocalTransformCache(ZugeAffineMatrix(ZugeTVector(9, 0, 0), ZugeTVector(), ZugeTVector(1, 1, 1)));
    // All nodes already carry state 5, so the new local x of 9 does not show and C stays at 3.
    chain[0]->UpdateGlobalTransformCache(5, true);
    EXPECT_DOUBLE_EQ(chain[2]->GetGlobalTransformCache().GetElement(3, 0), 3.0);
    // A leaf brings its ancestors to the state on its own.
    chain[0]->SetGlobalTransformCacheState(0, true);
    // State 6 is new to the whole chain, so A and B are computed before C and the result is 1 + 1
    // + 9 = 11. D is not an ancestor of C and keeps state 0.
    chain[2]->UpdateGlobalTransformCache(6, false);
    EXPECT_DOUBLE_EQ(chain[2]->GetGlobalTransformCache().GetElement(3, 0), 11.0);
    EXPECT_EQ(chain[0]->GetGlobalTransformCacheState(), 6);
    EXPECT_EQ(side->GetGlobalTransformCacheState(), 0);

    chain[0]->SetLocalTransformCacheState(7, true);
    chain[0]->UpdateLocalTransformCacheFromGlobal(7, true);
    EXPECT_DOUBLE_EQ(chain[2]->GetLocalWriterCache().mTranslation[0], 9.0) << "skipped";
}

TEST_F(ZuMoxNodeWriterCacheTest, SettersFillTheirParts)
{
    NodeSetup setup;
    setup.order = eEulerYXZ;
    setup.inherit = 1;
    ZuMoxNode* node = Configured(setup);
    ZugeAffineMatrix m(ZugeTVector(1, 2, 3), ZugeTVector(10, 20, 30), ZugeTVector(2, 3, 4));

    node->SetGlobalTransformCache(m);
    // This reference is taken once and read again after the second setter call, so it shows the
    // node's live cache and not a copy.
    const ZuMoxTransformCache& global = node->GetGlobalWriterCache();
    EXPECT_EQ(global.mMatrix, m);
    EXPECT_EQ(global.mRotation, ZugeAffineMatrix()) << "the parts only for type 0";
    node->SetTransformInheritType(eInheritRrSs);
    node->SetGlobalTransformCache(m);
    ExpectVector(global.mTranslation, 1, 2, 3);
    EXPECT_TRUE(NearMatrix(global.mRotation, RowMatrix(ZugeAffineMatrix(10, 20, 30))));
    EXPECT_NEAR(global.mScaling.GetElement(0, 0), 2.0, 1e-12);
    EXPECT_NEAR(global.mScaling.GetElement(2, 2), 4.0, 1e-12);

    // The local rotation turns in the node's order by the Euler XYZ angles.
    node->SetLocalTransformCache(m);
    // The local setter fills the parts while the global one depends on the inherit type. The
    // angles 10, 20, 30 are kept and reread in the node's order, so the cached rotation is not the
    // rotation of m itself.
    const ZuMoxTransformCache& local = node->GetLocalWriterCache();
    ZugeAffineMatrix yxz;
    const double angles[3] = {10, 20, 30};
    ZuRotationOrder(6).EulerToMatrix(yxz, angles);
    EXPECT_TRUE(NearMatrix(local.mRotation, RowMatrix(yxz), 1e-12));
    EXPECT_NEAR(local.mScaling.GetElement(2, 2), 4.0, 1e-12);
    ExpectVector(local.mTranslation, 1, 2, 3);
}

TEST_F(ZuMoxNodeWriterCacheTest, LocalCachesStoreToPropertiesAndCurves)
{
    NodeSetup setup;
    setup.order = eEulerZXY;
    setup.rotationActive = true;
    ZuMoxNode* node = Configured(setup);
    ZugeAffineMatrix m(ZugeTVector(1, 2, 3), ZugeTVector(10, 20, 30), ZugeTVector(2, 3, 4));
    node->SetLocalTransformCache(m);
    const ZuMoxTransformCache& local = node->GetLocalWriterCache();

    node->StoreLocalTransformCacheToProperties(false);
    ExpectVector(node->GetLocalTranslation(), 1, 2, 3);
    ZugeTVector r = node->GetLocalRotation();
    ZugeAffineMatrix back;
    // The stored angles need not be 10, 20, 30. What counts is that, turned in the node's order,
    // they rebuild the cached rotation.
    ZuRotationOrder(8).EulerToMatrix(back, r);
    EXPECT_TRUE(NearMatrix(back, RowMatrix(local.mRotation), 1e-12)) << "angles of the node's order";
    EXPECT_NEAR(node->GetLocalScaling()[1], 3.0, 1e-12);

    // The default take takes defaults, and with them the properties.
    node->SetLocalTransformCache(ZugeAffineMatrix(ZugeTVector(5, 6, 7), ZugeTVector(), ZugeTVector(1, 1, 2)));
    // With the default take current, the value goes into the curve's default and no key is made,
    // whatever time is passed. The properties change along with it.
    node->StoreLocalTransformCacheToCurves(Seconds(1), false);
    ZuMoxTakeNode* defaults = node->GetTakeNode(0);
    EXPECT_EQ(defaults->GetTransformTY()->KeyGetCount(), 0);
    EXPECT_FLOAT_EQ(defaults->GetTransformTY()->GetValue(), 6.0f);
    ExpectVector(node->GetLocalTranslation(), 5, 6, 7);
    ExpectVector(node->GetLocalScaling(), 1, 1, 2);

    // Another take takes keys at the time.
    ZuMoxTakeNode* walk = node->CreateTakeNode("Walk");
    ASSERT_TRUE(node->SetCurrentTakeNode("Walk"));
    node->SetLocalTransformCache(ZugeAffineMatrix(ZugeTVector(8, 9, 10), ZugeTVector(), ZugeTVector(3, 1, 1)));
    node->StoreLocalTransformCacheToCurves(Seconds(2), false);
    ZuFCurve* curves[] = {walk->GetTransformTX(), walk->GetTransformRZ(), walk->GetTransformSX()};
    const float values[] = {8.0f, 0.0f, 3.0f};
    for (int i = 0; i < 3; ++i) {
        // Asserted, because the checks below read key 0 and need it to exist.
        ASSERT_EQ(curves[i]->KeyGetCount(), 1) << i;
        EXPECT_EQ(curves[i]->KeyGetTime(0), Seconds(2));
        EXPECT_NEAR(curves[i]->KeyGetValue(0), values[i], 1e-6);
    }
    // Storing to a take other than the default leaves the properties at the values of the earlier
    // store.
    ExpectVector(node->GetLocalTranslation(), 5, 6, 7);
    ASSERT_TRUE(node->SetCurrentTakeNode("Walk"));
    EXPECT_DOUBLE_EQ(node->EvaluateGlobalTransform(Seconds(2)).GetElement(3, 1), 9.0);
}

TEST_F(ZuMoxNodeWriterCacheTest, FromDefaultTheLocalCacheIsTheDefaultMatrix)
{
    std::vector<ZuMoxNode*> chain = Chain({"A", "B"});
    NodeSetup setup;
    setup.t[0] = 1;
    setup.r[1] = 30;
    setup.s[2] = 2;
    Apply(chain[1], setup);
    // The call starts at A and reaches B through the recursive flag.
    chain[0]->UpdateLocalTransformCacheFromDefault(true);
    EXPECT_EQ(chain[1]->GetLocalTransformCache(), chain[1]->EvaluateDefaultLocalTransform());
    chain[1]->CreateTakeNode("Walk");
    ASSERT_TRUE(chain[1]->SetCurrentTakeNode("Walk"));
    AddKeys(chain[1]->GetTakeNode(1)->GetTransformTX(), {{0.0, 4.0f}});
    // Evaluation writes the parts of the cache but not its matrix. The key moves the cached x from
    // 1 to 4 while mMatrix still holds the default transform, so after this call the parts are the
    // ones to read.
    chain[0]->EvaluateLocalTransformCache(Seconds(0), true);
    EXPECT_DOUBLE_EQ(chain[1]->GetLocalWriterCache().mTranslation[0], 4.0);
    EXPECT_EQ(chain[1]->GetLocalWriterCache().mMatrix, chain[1]->EvaluateDefaultLocalTransform()) << "untouched";
}

// Pivot-set matrices

TEST_F(ZuMoxNodeWriterCacheTest, InactivePivotSetMatricesArePlainProducts)
{
    std::vector<ZuMoxNode*> chain = Chain({"A", "B", "C"});
    ZuMoxNode* side = Node("D");
    ASSERT_TRUE(chain[1]->AddChild(side));
    std::mt19937 random(3);
    std::vector<Mat> expected;
    for (ZuMoxNode* node : chain) {
        double t[3], r[3], s[3];
        RandomTriple(random, t, -5.0, 5.0);
        RandomTriple(random, r, -80.0, 80.0);
        RandomTriple(random, s, 0.5, 2.0);
        // Pivots of an inactive set play no part.
        node->SetRotationPivot(1, ZugeTVector(1, 2, 3));
        node->SetPostRotation(1, ZugeTVector(0, 0, 45));
        node->SetLocalTranslation(Vec(t));
        node->SetLocalRotation(Vec(r));
        node->SetLocalScaling(Vec(s));
        Mat local = Transposed(Translate(t) * EulerColumn(r, 0) * Diagonal(s));
        // The parent's product goes on the right, so the entry for C is C * B * A in row form.
        expected.push_back(expected.empty() ? local : local * expected.back());
    }
    // Asking for the leaf computes more than its own chain: D, a sibling of C, is up to date
    // afterwards too. The flags belong to one set, so set 0 stays out of date.
    ZugeMatrix& leaf = chain[2]->GetPivotSetMatrix(1, false);
    EXPECT_TRUE(NearMatrix(leaf, expected[2]));
    for (ZuMoxNode* node : {chain[0], chain[1], chain[2], side})
        EXPECT_TRUE(node->GetPivotSet(1)->mMatrixUpToDate) << node->GetName();
    EXPECT_TRUE(NearMatrix(chain[1]->GetPivotSetMatrix(1, false), expected[1]));
    EXPECT_FALSE(chain[0]->GetPivotSet(0)->mMatrixUpToDate) << "the other set";

    chain[0]->SetLocalTranslation(ZugeTVector(100, 0, 0, 1));
    // Without the second argument, a matrix marked up to date is returned as stored, even though A
    // has moved since. Passing true computes it again.
    EXPECT_EQ(&chain[2]->GetPivotSetMatrix(1, false), &leaf);
    EXPECT_TRUE(NearMatrix(leaf, expected[2])) << "stored";
    // A's translation is added last, so the leaf's x shifts by exactly the change in A's x, from
    // its old value to 100.
    EXPECT_NEAR(chain[2]->GetPivotSetMatrix(1, true).GetElement(3, 0), expected[2][3][0] - expected[0][3][0] + 100,
                1e-9);

    // The getters decompose it; a mirror has all three scalings negated.
    chain[2]->SetLocalScaling(ZugeTVector(1, -2, 3, 1));
    chain[2]->SetLocalRotation(ZugeTVector(10, 20, 30, 1));
    // The parents are reset to identity so that C's global matrix equals its local one and can be
    // compared with C's own properties.
    chain[0]->SetLocalTranslation(ZugeTVector(0, 0, 0, 1));
    chain[0]->SetLocalRotation(ZugeTVector(0, 0, 0, 1));
    chain[0]->SetLocalScaling(ZugeTVector(1, 1, 1, 1));
    chain[1]->SetLocalTranslation(ZugeTVector(0, 0, 0, 1));
    chain[1]->SetLocalRotation(ZugeTVector(0, 0, 0, 1));
    chain[1]->SetLocalScaling(ZugeTVector(1, 1, 1, 1));
    // Passing true here refreshes the matrix after the edits above. The scaling and rotation
    // getters below rely on that and pass false.
    ExpectVector(chain[2]->GetPivotSetTranslation(1, true), chain[2]->GetLocalTranslation()[0],
                 chain[2]->GetLocalTranslation()[1], chain[2]->GetLocalTranslation()[2]);
    ZugeTVector scaling = chain[2]->GetPivotSetScaling(1, false);
    ExpectVector(scaling, -1, -2, -3);
    ZugeTVector rotation = chain[2]->GetPivotSetRotation(1, false);
    // Scaling (1, -2, 3) reads back as (-1, -2, -3), so the rotation must differ from 10, 20, 30
    // to make up for it. Only the two together are checked, by rebuilding the matrix.
    ZugeAffineMatrix rebuilt(ZugeTVector(), rotation, scaling);
    EXPECT_TRUE(NearMatrix(rebuilt, Rotation3(RowMatrix(chain[2]->GetPivotSetMatrix(1, false)))));

    // Only sets 0 and 1 exist. An index on either side of them yields a default matrix and unit
    // scaling.
    for (int set : {-1, 2}) {
        EXPECT_EQ(chain[2]->GetPivotSetMatrix(set, true), ZugeMatrix());
        ExpectVector(chain[2]->GetPivotSetScaling(set, false), 1, 1, 1);
    }
}

TEST_F(ZuMoxNodeWriterCacheTest, ActivePivotSetMatricesFollowThePivots)
{
    NodeSetup parentSetup;
    parentSetup.t[0] = 1;
    parentSetup.rotationPivot[1] = 2;
    parentSetup.post[2] = 90;
    parentSetup.rotationActive = true;
    NodeSetup childSetup;
    childSetup.t[2] = 3;
    childSetup.r[0] = 30;
    childSetup.s[1] = 2;
    childSetup.rotationOffset[0] = 4;
    childSetup.rotationPivot[2] = 1;
    childSetup.pre[1] = 20;
    childSetup.post[0] = 10;
    // The expected matrix below leaves the scaling pivot out, so this value shows that it has no
    // effect here.
    childSetup.scalingPivot[0] = 7;
    ZuMoxNode* parent = Configured(parentSetup);
    ZuMoxNode* child = Configured(childSetup);
    ASSERT_TRUE(parent->AddChild(child));
    int state = -1;
    child->GetPivotState(0, state);
    ASSERT_EQ(state, ZuMoxPivotSet::eActive);

    // Literally: S, Post, R, Pre, with the node's pivot and offset and the
    // parent's pivot taken back through its post-rotation.
    auto local = [](const NodeSetup& n, const NodeSetup* up) {
        double t[3];
        for (int i = 0; i < 3; ++i)
            t[i] = n.t[i] + n.rotationPivot[i] + n.rotationOffset[i];
        if (up) {
            Mat back = EulerColumn(up->post, 0);
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 3; ++k)
                    t[i] -= up->rotationPivot[k] * back[k][i];
        }
        Mat rows = Transposed(EulerColumn(n.pre, 0) * EulerColumn(n.r, 0) * EulerColumn(n.post, 0) * Diagonal(n.s));
        for (int c = 0; c < 3; ++c)
            rows[3][c] = t[c];
        return rows;
    };
    Mat expected = local(childSetup, &parentSetup) * local(parentSetup, nullptr);
    EXPECT_TRUE(NearMatrix(child->GetPivotSetMatrix(0, false), expected));

    // Evaluation takes the post-rotation's inverse where this matrix takes
    // the post-rotation: the two agree only without one.
    NodeSetup preOnly;
    preOnly.r[0] = 30;
    preOnly.pre[1] = 20;
    preOnly.rotationActive = true;
    ZuMoxNode* plain = Configured(preOnly);
    EXPECT_TRUE(NearMatrix(plain->GetPivotSetMatrix(0, false), RowMatrix(plain->ComputeDefaultGlobalTransform())));
    preOnly.post[2] = 40;
    ZuMoxNode* withPost = Configured(preOnly);
    EXPECT_FALSE(NearMatrix(withPost->GetPivotSetMatrix(0, false),
                            RowMatrix(withPost->ComputeDefaultGlobalTransform()), 1e-3));
    // The inner transpose inverts the post-rotation, and the outer one turns the whole product
    // into row form.
    Mat inverted = Transposed(EulerColumn(preOnly.pre, 0) * EulerColumn(preOnly.r, 0) *
                              Transposed(EulerColumn(preOnly.post, 0)));
    EXPECT_TRUE(NearMatrix(withPost->ComputeDefaultGlobalTransform(), inverted));
}

} // namespace

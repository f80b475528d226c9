/*
 * Proves that a node's transform caches affect speed and memory only, never results. Identical
 * random trees get the same edits, but their nodes make their caches early, late or, through a
 * heap hook that refuses the allocation, not at all; the matrices they return must then match bit
 * for bit. A pass over the caches in the manner of a motion writer is compared as well. The last
 * test lets the list of ancestors fail to grow in a deep chain. The comparison depends on equal
 * seeds and on drawing random numbers in the same order for each tree.
 */
#include "TransformFixture.h"
#include "base/ZuHeap.h"
#include "curves/ZuFCurve.h"
#include "scene/ZuMoxTakeNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace scenetest;

namespace {

class ZuMoxNodeCacheBlockTest : public TransformTest
{
protected:
    // Compares the sixteen doubles as raw bytes, which is stricter than ==: 0.0 and -0.0 differ,
    // and a NaN equals the same NaN. Any change in the order of the arithmetic is likely to show.
    static bool SameBits(const ZugeAffineMatrix& a, const ZugeAffineMatrix& b)
    {
        return std::memcmp(static_cast<const double*>(a), static_cast<const double*>(b), 16 * sizeof(double)) == 0;
    }

    // Every request for a node's block of caches fails while in scope.
    struct NoCacheBlocks
    {
        // The hook recognises the block only by its size, so another allocation of exactly that
        // many bytes would fail too. The destructor clears the hook instead of restoring an
        // earlier one, so these scopes must not be nested.
        NoCacheBlocks()
        {
            ZuHeapSetFailureHook([](size_t bytes) { return bytes == sizeof(ZuMoxNodeEvaluation); });
        }
        ~NoCacheBlocks() { ZuHeapSetFailureHook(nullptr); }
    };

    // The same edit on the node of the same index in each tree.
    static void Edit(std::vector<Tree*> trees, std::mt19937& random)
    {
        // All random values are drawn once, before the loop over the trees, so each tree gets the
        // same edit. The index comes from the size of the first tree, so the trees must have
        // equally many nodes. Values are drawn even for kinds that ignore them, which keeps the
        // sequence independent of the kind.
        const size_t index = std::uniform_int_distribution<size_t>(0, trees[0]->nodes.size() - 1)(random);
        const int kind = std::uniform_int_distribution<int>(0, 5)(random);
        const double x = Uniform(random, -40.0, 40.0);
        const double y = Uniform(random, -40.0, 40.0);
        const int which = std::uniform_int_distribution<int>(0, 2)(random);
        for (Tree* tree : trees) {
            ZuMoxNode* node = tree->nodes[index];
            switch (kind) {
            case 0: {
                ZuFCurve* curves[3] = {node->GetTakeNode(1)->GetTransformTX(), node->GetTakeNode(1)->GetTransformRY(),
                                       node->GetTakeNode(1)->GetTransformSZ()};
                // Translation and rotation take x as it is. A scale is kept near 1, as x from -40
                // to 40 gives 0.6 to 1.4, so it never reaches zero or turns negative.
                curves[which]->KeySetValue(1, float(which == 2 ? 1.0 + x / 100.0 : x));
                break;
            }
            case 1:
                node->GetTakeNode(0)->GetTransformRZ()->SetDefaultValue(float(x));
                break;
            case 2:
                node->SetRotationPivot(0, ZugeTVector(x, y, 0.5, 1.0));
                break;
            case 3:
                node->SetPreRotation(0, ZugeTVector(0.0, x, y, 1.0));
                node->SetRotationActive(true);
                node->CopyPropertiesToState();
                break;
            case 4:
                // Picks the rotation orders with the values 0, 2 and 4.
                node->SetRotationOrder(0, ERotationOrder(which * 2));
                break;
            default:
                // Values 1 and 2 both choose take 1, so the keyed curves edited in the first case
                // are current more often than the defaults of take 0.
                node->SetCurrentTakeNode(which == 0 ? 0 : 1);
                break;
            }
        }
    }
};

TEST_F(ZuMoxNodeCacheBlockTest, CachesMadeEarlyLateOrNeverGiveTheSameBits)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Rounds 0 and 1 use trees of 30 nodes, the last one a chain of 60, where a result depends
        // on many ancestors.
        const bool chain = round == 2;
        const int count = chain ? 60 : 30;
        // Three trees of one seed: early caches its nodes before anything
        // else happens to them, late after the edits; of partly, only every
        // third node can, so the others are computed afresh below and above
        // nodes that hold their caches.
        std::mt19937 seeds[3] = {std::mt19937(round), std::mt19937(round), std::mt19937(round)};
        // Each tree has its own generator with the same seed. KeyAll later goes on with that same
        // generator, so the three trees must be built and keyed in the same order of draws to stay
        // alike.
        Tree early = RandomTree(seeds[0], chain, count);
        for (ZuMoxNode* node : early.nodes) {
            node->ComputeDefaultGlobalTransform();
            node->EvaluateGlobalTransform(Seconds(0.25));
            node->UpdateLocalTransformCacheFromDefault(false);
        }
        Tree late = RandomTree(seeds[1], chain, count);
        Tree partly = RandomTree(seeds[2], chain, count);
        // Nodes 0, 3, 6 and so on get their block now, before the hook is ever set, and keep it.
        // The others ask for one only while requests fail.
        for (size_t i = 0; i < partly.nodes.size(); i += 3)
            ASSERT_TRUE(partly.nodes[i]->MakeTransformCaches());
        KeyAll(early, seeds[0]);
        KeyAll(late, seeds[1]);
        KeyAll(partly, seeds[2]);
        // Edits and times come from a separate generator, so they do not disturb the seeds that
        // built the trees.
        std::mt19937 random(100 + round);
        for (int step = 0; step < 12; ++step) {
            SCOPED_TRACE(step);
            Edit({&early, &late, &partly}, random);
            // Only a take switch lets a cache see an edit.
            for (Tree* tree : {&early, &late, &partly})
                for (ZuMoxNode* node : tree->nodes)
                    node->SetCurrentTakeNode(node->GetCurrentTakeNodeIndex());
            const ZuTime time = Seconds(Uniform(random, -0.5, 2.5));
            // Odd steps go through the list backwards: with 30 nodes, k = 0 visits node 29. Later
            // nodes are then evaluated before the earlier ones have been visited at this time,
            // which makes each evaluation look further up for itself.
            const bool leavesFirst = step % 2 == 1;
            for (size_t k = 0; k < early.nodes.size(); ++k) {
                const size_t i = leavesFirst ? early.nodes.size() - 1 - k : k;
                ZugeAffineMatrix partial[4];
                {
                    // Covers the partly cached tree only. The hook is cleared before the other two
                    // are evaluated, so the late tree can make its blocks there.
                    NoCacheBlocks failing;
                    ZuMoxNode* node = partly.nodes[i];
                    partial[0] = node->EvaluateGlobalTransform(time);
                    partial[1] = node->EvaluateLocalTransform(time);
                    partial[2] = node->ComputeDefaultGlobalTransform();
                    partial[3] = node->EvaluateDefaultLocalTransform();
                }
                for (const Tree* tree : {&early, &late}) {
                    ZuMoxNode* node = tree->nodes[i];
                    ASSERT_TRUE(SameBits(node->EvaluateGlobalTransform(time), partial[0])) << i;
                    ASSERT_TRUE(SameBits(node->EvaluateLocalTransform(time), partial[1])) << i;
                    ASSERT_TRUE(SameBits(node->ComputeDefaultGlobalTransform(), partial[2])) << i;
                    ASSERT_TRUE(SameBits(node->EvaluateDefaultLocalTransform(), partial[3])) << i;
                }
            }
            // A writer pass, as the motion writers run it, from the root.
            auto pass = [time](Tree& tree) {
                // The order matters: the root's local cache is filled and its global cache and
                // state are set by hand before the nodes are updated, and the local caches are
                // derived from the global ones last.
                ZuMoxNode* root = tree.nodes[0];
                root->EvaluateLocalTransformCache(time, true);
                root->SetGlobalTransformCache(ZugeAffineMatrix());
                root->SetGlobalTransformCacheState(0, true);
                root->SetGlobalTransformCacheState(1, false);
                for (ZuMoxNode* node : tree.nodes)
                    node->UpdateGlobalTransformCache(1, false);
                root->UpdateLocalTransformCacheFromGlobal(2, true);
            };
            pass(early);
            pass(late);
            {
                // The pass must run through even where no block can be had. Nodes without one take
                // no part: they report no state and give a default-built matrix instead of
                // failing.
                NoCacheBlocks failing;
                pass(partly);
                for (size_t i = 0; i < partly.nodes.size(); ++i) {
                    // These nodes have had their blocks since the start of the round, so the
                    // checks for missing caches do not apply to them.
                    if (i % 3 == 0)
                        continue;
                    ZuMoxNode* node = partly.nodes[i];
                    ASSERT_EQ(node->GetGlobalTransformCacheState(), ZuMoxTransformCache::eNoState);
                    ASSERT_EQ(node->GetLocalTransformCacheState(), ZuMoxTransformCache::eNoState);
                    ASSERT_TRUE(SameBits(node->GetGlobalTransformCache(), ZugeAffineMatrix()));
                }
            }
            // Only the early and late trees can be compared here, since both have caches
            // throughout. The local state 2 was given to the root alone, so finding it on each
            // node shows that the last call of the pass went down the whole tree.
            for (size_t i = 0; i < early.nodes.size(); ++i) {
                ASSERT_EQ(early.nodes[i]->GetGlobalTransformCacheState(), late.nodes[i]->GetGlobalTransformCacheState());
                ASSERT_EQ(late.nodes[i]->GetLocalTransformCacheState(), 2);
                ASSERT_TRUE(SameBits(early.nodes[i]->GetGlobalTransformCache(), late.nodes[i]->GetGlobalTransformCache()))
                    << i;
                ASSERT_TRUE(SameBits(early.nodes[i]->GetLocalTransformCache(), late.nodes[i]->GetLocalTransformCache()))
                    << i;
            }
        }
    }
}

TEST_F(ZuMoxNodeCacheBlockTest, AClimbCutShortIsComputedAfresh)
{
    // The climb lists 64 ancestors, then cannot grow: the node above them
    // holds another time, so what is below it is computed afresh.
    std::mt19937 seeds[2] = {std::mt19937(7), std::mt19937(7)};
    // In a chain of 100 the last node has 99 ancestors, well beyond the 64 that can be listed, so
    // 35 are left out of the climb.
    Tree cut = RandomTree(seeds[0], true, 100);
    Tree whole = RandomTree(seeds[1], true, 100);
    KeyAll(cut, seeds[0]);
    KeyAll(whole, seeds[1]);
    // Fills the caches with results for 0.5 seconds in this tree only. If the shortened climb
    // trusted the first node it did not list, the matrix would mix 0.5 with 1.5 seconds.
    cut.nodes.back()->EvaluateGlobalTransform(Seconds(0.5));
    ZugeAffineMatrix global;
    {
        // Refuses only large requests, so smaller ones still succeed during the climb. The hook is
        // cleared right after the one call, before the other tree is evaluated, whose climb can
        // therefore grow its list.
        ZuHeapSetFailureHook([](size_t bytes) { return bytes >= 1024; });
        global = cut.nodes.back()->EvaluateGlobalTransform(Seconds(1.5));
        ZuHeapSetFailureHook(nullptr);
    }
    EXPECT_TRUE(SameBits(global, whole.nodes.back()->EvaluateGlobalTransform(Seconds(1.5))));
}

} // namespace

/*
 * Checks that a node shows the same values whether its pivot block is made at once, late, or
 * cannot be made. Two equal trees are built from equal seeds and given the same edits, and then
 * their pivot sets, transform states and matrices are compared bit by bit. A hook in the heap
 * recognises requests for a block by their size, and either counts them or makes them fail. The
 * hook is global, so it is set only for the scope of a guard object.
 */
#include "TransformFixture.h"
#include "base/ZuHeap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace scenetest;

namespace {

// Compares bits and not values: 0.0 and -0.0 are different here, and a NaN equals itself when its
// bits match. A lost sign of zero is thus caught, which == would let pass.
bool SameBits(const double* a, const double* b, int n)
{
    return std::memcmp(a, b, sizeof(double) * size_t(n)) == 0;
}

// Compares the bounds whether or not the flags make them count, so two states that act alike can
// still differ here.
bool SameLimits(const ZuMoxLimitState& a, const ZuMoxLimitState& b)
{
    return a.mFlags == b.mFlags && SameBits(a.mMin, b.mMin, 4) && SameBits(a.mMax, b.mMax, 4);
}

// Goes field by field, as padding between the fields may hold anything. A field added to the set
// has to be added here too, or a difference in it goes unseen. The matrix is compared even when it
// is marked as not up to date.
bool SameSet(const ZuMoxPivotSet& a, const ZuMoxPivotSet& b)
{
    for (ZugeTVector ZuMoxPivotSet::*field :
         {&ZuMoxPivotSet::mRotationOffset, &ZuMoxPivotSet::mRotationPivot, &ZuMoxPivotSet::mRotationPivotUpdateOffset,
          &ZuMoxPivotSet::mPreRotation, &ZuMoxPivotSet::mPostRotation, &ZuMoxPivotSet::mScalingOffset,
          &ZuMoxPivotSet::mScalingPivot, &ZuMoxPivotSet::mScalingPivotUpdateOffset,
          &ZuMoxPivotSet::mGeometricTranslation, &ZuMoxPivotSet::mGeometricRotation,
          &ZuMoxPivotSet::mGeometricScaling})
        if (!SameBits(a.*field, b.*field, 4))
            return false;
    return a.mRotationOrder == b.mRotationOrder && a.mRotationSpaceForLimitOnly == b.mRotationSpaceForLimitOnly &&
           a.mPivotState == b.mPivotState && a.mMatrixUpToDate == b.mMatrixUpToDate &&
           SameBits(a.mMatrix, b.mMatrix, 16);
}

// Covers the flags, the offsets and pivots, the rotation part with its two matrices, and the three
// limit states, whose bounds are compared by bits as well.
bool SameState(const ZuMoxTransformState& a, const ZuMoxTransformState& b)
{
    const ZuMoxRotationState& ra = a.mRotation;
    const ZuMoxRotationState& rb = b.mRotation;
    return a.mFlags == b.mFlags && a.mInheritType == b.mInheritType &&
           SameBits(a.mRotationOffset, b.mRotationOffset, 4) && SameBits(a.mRotationPivot, b.mRotationPivot, 4) &&
           SameBits(a.mScalingOffset, b.mScalingOffset, 4) && SameBits(a.mScalingPivot, b.mScalingPivot, 4) &&
           a.mRotationSpaceForLimitOnly == b.mRotationSpaceForLimitOnly && ra.mFlags == rb.mFlags &&
           SameBits(ra.mPreRotation, rb.mPreRotation, 16) && SameBits(ra.mPostRotation, rb.mPostRotation, 16) &&
           ra.mRotationOrderIndex == rb.mRotationOrderIndex && SameLimits(ra.mLimits, rb.mLimits) &&
           SameLimits(a.mTranslationLimits, b.mTranslationLimits) && SameLimits(a.mScalingLimits, b.mScalingLimits);
}

// Every request for a node's pivot block fails while in scope.
struct NoPivotBlocks
{
    // Returning true makes the request fail. The block is known by its size alone, so another
    // request of exactly that size would fail too. The destructor clears the hook and does not put
    // an earlier one back, so these guards must not be nested.
    NoPivotBlocks() { ZuHeapSetFailureHook([](size_t bytes) { return bytes == sizeof(ZuMoxPivotData); }); }
    ~NoPivotBlocks() { ZuHeapSetFailureHook(nullptr); }
};

// Counts the requests for a pivot block while in scope, failing none.
struct CountedPivotBlocks
{
    // The hook's lambda captures nothing, so the count has to be static. The constructor sets it
    // to zero, so each scope counts afresh.
    static inline int sAsked = 0;
    CountedPivotBlocks()
    {
        sAsked = 0;
        ZuHeapSetFailureHook([](size_t bytes) {
            // Adds 1 when the size matches and 0 otherwise; the false that follows lets the
            // request go through.
            sAsked += bytes == sizeof(ZuMoxPivotData);
            return false;
        });
    }
    ~CountedPivotBlocks() { ZuHeapSetFailureHook(nullptr); }
};

// Supplies the plain trees and the random edits that the tests below apply to two trees side by
// side.
class ZuMoxNodePivotBlockTest : public TransformTest
{
protected:
    // Nodes with their local values set and nothing else: each holds the
    // start pivots until an edit writes others.
    Tree PlainTree(std::mt19937& random, bool chain, int count)
    {
        Tree tree;
        for (int i = 0; i < count; ++i) {
            ZuMoxNode* node = Node(("P" + std::to_string(m_serial++)).c_str());
            node->SetLocalTranslation(ZugeTVector(Uniform(random, -5, 5), Uniform(random, -5, 5), 1.0, 1.0));
            node->SetLocalRotation(ZugeTVector(Uniform(random, -80, 80), 0.0, Uniform(random, -80, 80), 1.0));
            // A parent comes earlier in the list than its child. In a chain node 3 hangs below
            // node 2; otherwise it hangs below one of the nodes 0 to 2. Node 0 gets -1 either way
            // and is the root.
            const int parent = chain ? i - 1 : i > 0 ? std::uniform_int_distribution<int>(0, i - 1)(random) : -1;
            if (parent >= 0) {
                EXPECT_TRUE(tree.nodes[size_t(parent)]->AddChild(node));
            }
            tree.nodes.push_back(node);
            tree.parents.push_back(parent);
            // The three lists run in parallel, so a default setup is added for each node to keep
            // the indexes in step.
            tree.setups.push_back(NodeSetup());
        }
        return tree;
    }

    // The same edit on the node of the same index in each tree; half of
    // the values written are the start values a node without block holds,
    // or differ from them only in the bits.
    // Kinds past 9 make the blocks of the whole tree.
    static void Edit(std::vector<Tree*> trees, std::mt19937& random, int kinds)
    {
        // The random numbers are drawn before the loop over the trees, so each tree gets the same
        // edit with the same values.
        const size_t index = std::uniform_int_distribution<size_t>(0, trees[0]->nodes.size() - 1)(random);
        const int kind = std::uniform_int_distribution<int>(0, kinds - 1)(random);
        const int set = std::uniform_int_distribution<int>(0, 1)(random);
        // The start value, two that differ from it only in bits, or any.
        const int shape = std::uniform_int_distribution<int>(0, 5)(random);
        // Shapes 0 to 2 are the start value and its two near twins, 3 to 5 give random values, so
        // each group has half of the draws.
        const bool start = shape < 3;
        const ZugeTVector shapes[3] = {ZugeTVector(0.0, 0.0, 0.0, 1.0), ZugeTVector(-0.0, 0.0, 0.0, 1.0),
                                       ZugeTVector(0.0, 0.0, 0.0, 0.0)};
        const ZugeTVector v = shape < 3 ? shapes[shape]
                                        : ZugeTVector(Uniform(random, -9, 9), Uniform(random, -9, 9), -0.0, 1.0);
        // 0 goes with the start values, 1 or 2 with the others. Case 3 doubles it, so the rotation
        // order written is 0, 2 or 4.
        const int choice = start ? 0 : std::uniform_int_distribution<int>(1, 2)(random);
        for (Tree* tree : trees) {
            ZuMoxNode* node = tree->nodes[index];
            ZuMoxNodeProperties& p = *node->GetProperties();
            switch (kind) {
            case 0:
                node->SetRotationPivot(set, v);
                break;
            case 1:
                node->SetPreRotation(set, v);
                // Writes the same vector to the other set, so one edit touches both sets of the
                // node.
                node->SetPostRotation(1 - set, v);
                break;
            case 2:
                // Writes through the reference the getter returns, a road that does not pass a
                // setter with the value.
                node->GetScalingPivot(set) = v;
                break;
            case 3:
                node->SetRotationOrder(set, ERotationOrder(choice * 2));
                break;
            case 4:
                node->SetPivotState(set, start ? 1 : 0);
                node->SetRotationSpaceForLimitOnly(set, !start);
                break;
            case 5:
                node->ResetPivotSet(set);
                break;
            case 6:
                // Here the values go into the properties first, and CopyPropertiesToState then
                // carries them into the node's state.
                p.m_rotationPivot.Set(v);
                p.m_rotationActive.Set(!start);
                p.m_translationMinX.Set(!start);
                p.m_translationMin.Set(v);
                node->CopyPropertiesToState();
                break;
            case 7:
                node->SetTransformInheritType(ETransformInheritType(choice));
                break;
            case 8:
                node->SetGeometricTranslation(set, v);
                node->SetScalingOffset(set, v);
                break;
            case 9:
                node->BakePivots();
                break;
            default:
                node->GetPivotSetMatrix(set, start);
                break;
            }
        }
    }
};

TEST_F(ZuMoxNodePivotBlockTest, BlocksMadeEarlyOrLateHoldTheSameBits)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const bool chain = round == 2;
        const int count = chain ? 40 : 25;
        // Two generators with the same seed, one per tree, so both trees get the same local values
        // and later the same keys. The edits have a third generator of their own.
        std::mt19937 seeds[2] = {std::mt19937(round), std::mt19937(round)};
        Tree early = PlainTree(seeds[0], chain, count);
        // Asking for a pivot set makes the block, so each node of the first tree has one before
        // the first edit.
        for (ZuMoxNode* node : early.nodes)
            ASSERT_NE(node->GetPivotSet(0), nullptr);
        Tree late = PlainTree(seeds[1], chain, count);
        KeyAll(early, seeds[0]);
        KeyAll(late, seeds[1]);
        std::mt19937 random(200 + round);
        // Read through what makes no block until the end of the round: the
        // state shows in the evaluation.
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE(step);
            // The first 30 steps draw from kinds 0 to 9. In the last ten kind 10 can come up as
            // well, which makes the blocks of the whole tree in the middle of the edits.
            Edit({&early, &late}, random, step < 30 ? 10 : 11);
            const ZuTime time = Seconds(Uniform(random, -0.5, 2.5));
            for (size_t i = 0; i < early.nodes.size(); ++i) {
                ZuMoxNode* a = early.nodes[i];
                ZuMoxNode* b = late.nodes[i];
                // After each edit the whole tree is compared and not just the node edited, since
                // an edit also moves the nodes below it.
                for (int set = 0; set < 2; ++set) {
                    ASSERT_TRUE(SameBits(a->GetGeometricTranslation(set), b->GetGeometricTranslation(set), 4)) << i;
                    ERotationOrder orders[2];
                    a->GetRotationOrder(set, orders[0]);
                    b->GetRotationOrder(set, orders[1]);
                    ASSERT_EQ(orders[0], orders[1]) << i;
                }
                a->SetCurrentTakeNode(a->GetCurrentTakeNodeIndex());
                b->SetCurrentTakeNode(b->GetCurrentTakeNodeIndex());
                ASSERT_TRUE(SameBits(a->EvaluateGlobalTransform(time), b->EvaluateGlobalTransform(time), 16)) << i;
            }
        }
        // From here on the blocks may be made: GetPivotSet makes those the second tree still
        // lacks, and they have to hold the same bits as the ones made before the edits.
        for (size_t i = 0; i < early.nodes.size(); ++i) {
            ASSERT_TRUE(SameState(early.nodes[i]->GetTransformState(), late.nodes[i]->GetTransformState())) << i;
            for (int set = 0; set < 2; ++set) {
                ASSERT_TRUE(SameSet(*early.nodes[i]->GetPivotSet(set), *late.nodes[i]->GetPivotSet(set))) << i;
                ASSERT_TRUE(SameBits(early.nodes[i]->GetPivotSetMatrix(set, true),
                                     late.nodes[i]->GetPivotSetMatrix(set, true), 16))
                    << i;
            }
        }
    }
}

TEST_F(ZuMoxNodePivotBlockTest, ReadingStartPropertiesMakesNoBlock)
{
    // What a read of a node left at its start values does: the limit states
    // it fills differ from the start ones only in bounds no flag lets count.
    ZuMoxNode* early = Node("Early");
    ZuMoxNode* late = Node("Late");
    ASSERT_NE(early->GetPivotSet(0), nullptr);
    early->CopyPropertiesToState();
    {
        CountedPivotBlocks counted;
        late->CopyPropertiesToState();
        // The second call starts from the state the first one left, which already differs from
        // that of a fresh node, and must not ask for a block either.
        late->CopyPropertiesToState();
        EXPECT_EQ(CountedPivotBlocks::sAsked, 0);
    }
    // The read did change the state: this bound is now 0, while a node that was not read still has
    // 1. The count of zero above therefore does not come from a read that did nothing.
    EXPECT_EQ(late->GetTransformState().mScalingLimits.mMin[0], 0.0);
    EXPECT_EQ(Node("Fresh")->GetTransformState().mScalingLimits.mMin[0], 1.0);
    // The block the getter made starts from the state held.
    EXPECT_TRUE(SameState(early->GetTransformState(), late->GetTransformState()));
}

TEST_F(ZuMoxNodePivotBlockTest, NodesWithoutBlocksReadTheValuesTheyHold)
{
    // A chain whose middle node cannot make its block: its writes are left
    // out, and the pivot-set matrices of it and below it come from the
    // values each node holds.
    std::mt19937 seeds[2] = {std::mt19937(3), std::mt19937(3)};
    Tree starved = PlainTree(seeds[0], true, 6);
    Tree whole = PlainTree(seeds[1], true, 6);
    // Node 2 is left at its start values in both trees; the others get the pivot (i, 1, 2), so
    // node 4 has (4, 1, 2).
    for (Tree* tree : {&starved, &whole})
        for (size_t i = 0; i < tree->nodes.size(); ++i)
            if (i != 2)
                tree->nodes[i]->SetRotationPivot(1, ZugeTVector(double(i), 1.0, 2.0, 1.0));
    const ZugeTVector moved(5.0, 6.0, 7.0, 1.0);
    ZuMoxNode* middle = starved.nodes[2];
    ZugeMatrix matrices[6];
    {
        NoPivotBlocks failing;
        middle->SetRotationPivot(1, moved);
        // The getter still has to return something that can be written to. The checks below expect
        // that what is written there does not show in the node.
        middle->GetPreRotation(1) = moved;
        middle->SetTransformInheritType(eInheritRrs);
        EXPECT_TRUE(SameBits(middle->GetRotationPivot(1), ZugeTVector(0.0, 0.0, 0.0, 1.0), 4));
        EXPECT_TRUE(SameBits(middle->GetPreRotation(1), ZugeTVector(0.0, 0.0, 0.0, 1.0), 4));
        ETransformInheritType type;
        middle->GetTransformInheritType(type);
        EXPECT_EQ(type, eInheritRrSs);
        EXPECT_EQ(middle->GetTransformState().mInheritType, eInheritRrSs);
        // The set is not null even though no block can be made, and it equals a default one, so
        // callers can read it without a special case.
        ASSERT_NE(middle->GetPivotSet(1), nullptr);
        EXPECT_TRUE(SameSet(*middle->GetPivotSet(1), ZuMoxPivotSet()));
        // The matrices are copied out while requests still fail, and compared after the hook is
        // gone.
        for (size_t i = 0; i < 6; ++i)
            matrices[i] = starved.nodes[i]->GetPivotSetMatrix(1, true);
    }
    // The second tree could make its blocks, and its node 2 was not moved either, so its matrices
    // are what the first tree has to give without a block.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_TRUE(SameBits(matrices[i], whole.nodes[i]->GetPivotSetMatrix(1, true), 16)) << i;
    // Stored below the gap only once the block could be made.
    EXPECT_FALSE(starved.nodes[4]->GetPivotSet(1)->mMatrixUpToDate);
    // The same write as before, now with the hook cleared: it has to take effect, so the failed
    // request leaves no lasting mark on the node.
    middle->SetRotationPivot(1, moved);
    EXPECT_TRUE(SameBits(middle->GetRotationPivot(1), moved, 4));
}

} // namespace

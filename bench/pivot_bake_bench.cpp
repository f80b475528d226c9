// Pivot baking of a skeleton: every node with a pre-rotation and a rotation
// pivot, one 10-minute take keyed every second and sampled at 30 frames a
// second. The bake of 64 nodes against the matrix converter run alone over
// copies of the same 64 transform channels with the matrices the bake
// gives it; and the bake of 128 nodes against that of 64.

#include "RatioReporter.h"

#include "base/ZugeAffineMatrix.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveFilterMatrixConverter.h"
#include "curves/ZuFCurveNode.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeProperties.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <memory>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;

// Builds keyed skeletons and times the pivot bake on them, next to the matrix converter applied
// directly to cloned channels. Both sides start from the same Skeleton class and the same pivot
// constants, which keeps their input equal. Baking changes the skeleton, so the bake gets a new
// one per iteration, while the converter keeps one skeleton and clones its channels. Building and
// freeing happen with the timer paused.
constexpr int kSeconds = 600;
constexpr int kChainLength = 8;
// Used both for the bones and for the converter's matrices; the comparison holds only while the
// two agree.
const ZugeTVector kPreRotation(10.0, 20.0, 5.0, 1.0);
const ZugeTVector kRotationPivot(1.0, 0.5, 0.0, 1.0);

struct ManagerDeleter
{
    void operator()(ZuMoxSdkManager* manager) const { delete manager; }
};

// Curve nodes are released through their own static Destroy, so a plain unique_ptr would not do
// for the clones.
struct NodeDeleter
{
    void operator()(ZuFCurveNode* node) const { ZuFCurveNode::Destroy(node); }
};

// Chains of eight below a root that bakes nothing.
class Skeleton
{
public:
    explicit Skeleton(int nodes) : m_manager(ZuMoxSdkManager::Create())
    {
        m_root = m_manager->CreateNode("Root");
        ZuMoxNode* parent = m_root;
        for (int i = 0; i < nodes; ++i) {
            // Every eighth bone starts a new chain at the root: 64 nodes make 8 chains and 128
            // make 16. Doubling the count thus adds chains without making them deeper.
            if (i % kChainLength == 0)
                parent = m_root;
            ZuMoxNode* node = m_manager->CreateNode("Bone");
            ZuMoxNodeProperties& p = *node->GetProperties();
            p.m_preRotation.Set(kPreRotation);
            p.m_rotationPivot.Set(kRotationPivot);
            p.m_rotationActive.Set(true);
            // Comes after the Set calls above, so that the values copied to the state are the new
            // ones.
            node->CopyPropertiesToState();
            ZuMoxTakeNode* take = node->GetDefaultTakeNode();
            const char* const parts[] = {"T", "R", "S"};
            const char* const axes[] = {"X", "Y", "Z"};
            for (int part = 0; part < 3; ++part)
                for (int axis = 0; axis < 3; ++axis) {
                    ZuFCurve* curve = take->GetCurve("Transform", parts[part], axes[axis]);
                    // Both ends are keyed, so 600 seconds need 601 keys; room for them is
                    // requested once, before the appends.
                    curve->ResizeKeyBuffer(kSeconds + 1);
                    for (int s = 0; s <= kSeconds; ++s) {
                        // A sawtooth from -8 to 8 with its own multiplier, 1 to 9, per curve. For
                        // part 1, axis 2 the multiplier is 6, so s = 5 gives 30 % 17 - 8 = 5 and a
                        // key value of 25.
                        float wave = float((s * (3 * part + axis + 1)) % 17) - 8.0f;
                        // The cast makes the product 64 bits wide. Scaling keys stay between 0.92
                        // and 1.08, so no scale reaches zero; the others lie between -40 and 40.
                        curve->KeyAppend(ZuTime(int64_t(s) * ZuTimeTicksPerSecond),
                                         part == 2 ? 1.0f + 0.01f * wave : 5.0f * wave);
                    }
                }
            parent->AddChild(node);
            parent = node;
            m_bones.push_back(node);
        }
    }

    ZuMoxNode* GetRoot() const { return m_root; }
    const std::vector<ZuMoxNode*>& GetBones() const { return m_bones; }

private:
    // The nodes are created by this manager. The root and bone pointers below do not own them and
    // are valid only as long as it lives.
    std::unique_ptr<ZuMoxSdkManager, ManagerDeleter> m_manager;
    ZuMoxNode* m_root;
    std::vector<ZuMoxNode*> m_bones;
};

void Bake(benchmark::State& state, int nodes)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto skeleton = std::make_unique<Skeleton>(nodes);
        state.ResumeTiming();
        // One call on the root bakes the whole skeleton; a false result is reported as an error
        // instead of a time.
        if (!skeleton->GetRoot()->BakePivots())
            state.SkipWithError("a take was refused");
        state.PauseTiming();
        // Freed by hand while the timer is paused; left to the end of the scope, the destruction
        // would be timed.
        skeleton.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * nodes);
}

// The converter as the bake sets it up for one bone: the pre-rotation and
// the rotation pivot go, the sampling at 30 a second.
void ConvertAlone(benchmark::State& state, int nodes)
{
    const Skeleton skeleton(nodes);
    ZuFCurveFilterMatrixConverter converter;
    ZugeAffineMatrix pivot;
    // Elements 12 to 14 hold the translation, so this matrix moves by the rotation pivot.
    for (int i = 0; i < 3; ++i)
        static_cast<double*>(pivot)[12 + i] = kRotationPivot[i];
    converter.SetSourceMatrix(11, pivot);
    converter.SetSourceMatrix(3, ZugeAffineMatrix(kPreRotation[0], kPreRotation[1], kPreRotation[2]));
    ZuTime period;
    // At 30 samples a second the 600-second take has about 18,000 sample times per curve, far more
    // than its 601 keys.
    period.SetFromSeconds(1.0 / 30.0);
    converter.SetPeriod(period);
    converter.SetResampleRotation(true);
    converter.SetApplyConstantKeyReducer(false);
    converter.SetAlignStartToPeriod(true);
    converter.SetEndAtStop(true);
    for (auto _ : state) {
        state.PauseTiming();
        // The converter works on the channel it is given, so each iteration needs clones that have
        // not been converted yet.
        std::vector<std::unique_ptr<ZuFCurveNode, NodeDeleter>> channels;
        for (ZuMoxNode* bone : skeleton.GetBones()) {
            ZuFCurveNode* root = bone->GetDefaultTakeNode()->GetRootCurveNode();
            channels.emplace_back(root->Get(root->FindName("Transform"))->CloneWithKeys(false));
        }
        state.ResumeTiming();
        for (auto& channel : channels) {
            // Set again for each channel, so that none starts with a setting left from the one
            // before.
            converter.SetTranslationAffected(false);
            if (!converter.Apply(*channel, true))
                state.SkipWithError("the converter refused a channel");
        }
        state.PauseTiming();
        channels.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * nodes);
}

} // namespace

int main(int argc, char** argv)
{
    RegisterRatioCase(
        "Bake, 64 nodes", [](benchmark::State& s) { ConvertAlone(s, 64); }, [](benchmark::State& s) { Bake(s, 64); });
    // The 64-node bake is the baseline here, so a cost that is linear in the number of nodes shows
    // as a ratio near 2.
    RegisterRatioCase(
        "Bake, 128 over 64 nodes", [](benchmark::State& s) { Bake(s, 64); }, [](benchmark::State& s) { Bake(s, 128); });
    return RunWithRatios(argc, argv);
}

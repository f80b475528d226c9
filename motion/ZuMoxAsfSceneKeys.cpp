// The keys of AMC frames in a skeleton's curves, and the nodes that take
// them.
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveFilterConstantKeyReducer.h"
#include "curves/ZuFCurveFilterGimbleKiller.h"
#include "curves/ZuFCurveFilterUnroll.h"
#include "curves/ZuFCurveSettings.h"
#include "motion/ZuMotionImport.h"
#include "motion/ZuMotionKeys.h"
#include "motion/ZuMoxAsfScene.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeAttribute.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

namespace moxsdk_2005_08_beta1 {

namespace {

// The triple's keys in time order, the later of equal times kept: frames
// may come in any order.
bool SortByTime(ZuFCurve** triple)
{
    const int n = triple[0]->KeyGetCount();
    struct Key
    {
        ZuTime time;
        float values[3];
    };
    std::vector<Key> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        keys[size_t(i)].time = triple[0]->KeyGetTime(i);
        for (int a = 0; a < 3; ++a)
            keys[size_t(i)].values[a] = triple[a]->KeyGetValue(i);
    }
    // The sort has to be stable, since keys of equal time must stay in the order their frames were
    // read. Keys at 2, 1, 2 become 1, 2, 2 with the later frame last, and the loop below lets it
    // replace the earlier one, leaving 1, 2.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    std::vector<Key> kept;
    kept.reserve(keys.size());
    for (const Key& key : keys) {
        if (!kept.empty() && kept.back().time == key.time)
            kept.back() = key;
        else
            kept.push_back(key);
    }
    // A failed append leaves the three curves with uneven key counts; EndKeys answers the false by
    // destroying the triple.
    for (int a = 0; a < 3; ++a) {
        triple[a]->KeyClear();
        for (const Key& key : kept) {
            if (triple[a]->KeyAppend(key.time, key.values[a]) < 0)
                return false;
        }
    }
    return true;
}

}  // namespace

// Slots 0 to 2 hold translation x, y, z and slots 3 to 5 rotation. After success a part has its
// three curves or none, which is why later code tests just the first slot of a part.
bool ZuMoxAsfBone::CreateCurves()
{
    static const float kColours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (ZuMoxAsfBone* bone : Subtree()) {
        bone->DestroyOwnCurves();
        const bool wanted[2] = {bone->HasTranslationDof(), bone->HasRotationDof()};
        for (int part = 0; part < 2; ++part) {
            for (int a = 0; wanted[part] && a < 3; ++a) {
                ZuFCurve* curve = ZuFCurve::Create();
                if (!curve)
                    return false;
                curve->SetColor(kColours[a]);
                bone->curves[part * 3 + a] = curve;
            }
        }
        bone->unordered = false;
    }
    return true;
}

void ZuMoxAsfBone::DestroyOwnCurves()
{
    for (ZuFCurve*& curve : curves) {
        ZuFCurve::Destroy(curve);
        curve = nullptr;
    }
}

void ZuMoxAsfBone::DestroyCurves()
{
    for (ZuMoxAsfBone* bone : Subtree())
        bone->DestroyOwnCurves();
}

bool ZuMoxAsfBone::BeginKeys(std::int64_t frames, std::int64_t bytesLeft)
{
    // A frame keys a bone through a line of at least two bytes a value. The
    // bones share the file's bytes: each starts with room for the frames
    // that could name every bone, and a bone named in more frames grows.
    const std::vector<ZuMoxAsfBone*> bones = Subtree();
    // Bones without curves add nothing. Two keyed bones of 6 and 3 dofs make a frame at least 12 +
    // 6 = 18 bytes.
    std::int64_t frameBytes = 0;
    for (const ZuMoxAsfBone* bone : bones)
        frameBytes += bone->curves[0] || bone->curves[3] ? 2 * std::max(bone->dofCount, 1) : 0;
    const int capacity = ZuMotionKeyCapacity(frames, bytesLeft, frameBytes);
    bool reserved = true;
    for (ZuMoxAsfBone* bone : bones) {
        bone->keyCount = 0;
        bone->keyCapacity = capacity;
        // KeyBatchBegin stands left of the && so that it still runs after another curve has
        // failed: ReadFrames answers a false with EndKeys, which ends the batch on the curves of
        // the whole subtree.
        for (ZuFCurve* curve : bone->curves) {
            if (curve)
                reserved = curve->KeyBatchBegin(bone->keyCapacity) && reserved;
        }
    }
    return reserved;
}

// The values follow the order of the bone's dofs. Translation goes through the bone's axes, is
// moved by the offset and is brought into the parent's axes; the turns are composed in dof order
// and set between the same two axis matrices. WriteBoneFrame takes the inverse path, so a change
// here needs its counterpart there.
bool ZuMoxAsfBone::AddFrameKeys(const double* values, ZuTime time, double lengthScale, double angleScale)
{
    double t[3] = {0.0, 0.0, 0.0};
    ZugeAffineMatrix r;
    for (int i = 0; i < dofCount; ++i) {
        // Kinds run tx, ty, tz, rz, ry, rx from 0 to 5, so eRx - dof makes rx axis 0, ry axis 1
        // and rz axis 2.
        const int dof = dofs[i];
        if (dof <= eTz) {
            t[dof] += values[i] * lengthScale;
            continue;
        }
        // r then the turn.
        ZugeMatrixTurnAbout(r, eRx - dof, values[i] * angleScale, false);
    }
    const double* m = axisMatrix;
    const double* inverse = parentAxisInverse;
    double moved[3];
    for (int c = 0; c < 3; ++c)
        moved[c] = t[0] * m[c] + t[1] * m[4 + c] + t[2] * m[8 + c] + offset[c];
    double translation[3];
    for (int c = 0; c < 3; ++c)
        translation[c] = moved[0] * inverse[c] + moved[1] * inverse[4 + c] + moved[2] * inverse[8 + c];
    ZugeAffineMatrix chain;
    ZugeMatrixMultiplyRotation(chain, axisMatrix, r);
    // Here chain is both operand and result, so the multiply must allow the two to be the same
    // matrix.
    ZugeMatrixMultiplyRotation(chain, parentAxisInverse, chain);
    double rotation[3];
    ZugeMatrixToEulerXYZ(rotation, chain);
    if (!curves[0] && !curves[3])
        return true;
    // The bone's curves share one count and one capacity and so grow together. When the capacity
    // can grow no further, the frame fails.
    if (keyCount >= keyCapacity) {
        const int grown = ZuMotionGrowCapacity(keyCapacity, keyCount, ZuFCurve::kMaxKeyCount);
        if (keyCount >= grown)
            return false;
        for (ZuFCurve* curve : curves) {
            if (curve && !curve->ResizeKeyBuffer(grown))
                return false;
        }
        keyCapacity = grown;
    }
    const double* keyed[2] = {translation, rotation};
    for (int part = 0; part < 2; ++part) {
        ZuFCurve* x = curves[part * 3];
        if (!x)
            continue;
        // Equal times set the flag too, because SortByTime is also what drops repeats: times 10,
        // 20, 20 set it at the third key. Comparing neighbours is enough, as keys without such a
        // pair rise strictly.
        if (keyCount > 0 && time <= x->KeyGetPtr(keyCount - 1)->GetTime())
            unordered = true;
        for (int a = 0; a < 3; ++a)
            ZuMotionCubicKey(*curves[part * 3 + a]->KeyGetPtr(keyCount), time, float(keyed[part][a]));
    }
    ++keyCount;
    return true;
}

// The filter settings of the bone this is called on hold for its whole subtree. The order matters:
// batches end before keys are counted or sorted, the rotation filters see keys in time order, and
// the constant key reducer comes last so that it judges the filtered values.
void ZuMoxAsfBone::EndKeys()
{
    const bool reduce = GetApplyConstantKeyReducer();
    const int mode = GetRotationFilterMode();
    for (ZuMoxAsfBone* bone : Subtree()) {
        for (int part = 0; part < 2; ++part) {
            ZuFCurve** triple = bone->curves + part * 3;
            if (!triple[0])
                continue;
            for (int a = 0; a < 3; ++a)
                triple[a]->KeyBatchEnd(bone->keyCount);
            bool kept = true;
            if (bone->unordered) {
                for (int a = 0; a < 3; ++a)
                    triple[a]->KeyModifyBegin();
                kept = SortByTime(triple);
                for (int a = 0; a < 3; ++a)
                    triple[a]->KeyModifyEnd();
            }
            // A triple with fewer than two keys is destroyed, so a file of one frame leaves no
            // curves, nor do two frames at the same time, which the sort merges into one key.
            if (!kept || triple[0]->KeyGetCount() < 2) {
                for (int a = 0; a < 3; ++a) {
                    ZuFCurve::Destroy(triple[a]);
                    triple[a] = nullptr;
                }
                continue;
            }
            if (part == 1 && mode == 2) {
                ZuFCurveFilterUnroll unroll;
                unroll.Apply(triple, 3);
            } else if (part == 1 && mode == 1) {
                ZuFCurveFilterGimbleKiller killer;
                killer.Apply(triple, 3);
            }
            if (reduce) {
                ZuFCurveFilterConstantKeyReducer reducer;
                reducer.Apply(triple, 3);
            }
        }
        bone->unordered = false;
    }
}

ZuMoxNode* ZuMoxAsfScene::CreateNodes(ZuMoxSdkManager* manager, ZuMoxNode* parent, const char* takeName,
                                      bool limits)
{
    if (!root || !parent)
        return nullptr;
    ZuMoxNode* existing = parent->FindChild("root", true);
    if (!existing || !existing->GetParent()) {
        ZuMoxNode* node = root->CreateNode(manager, takeName, limits);
        return node && parent->AddChild(node) ? node : nullptr;
    }
    // Into the skeleton an earlier import made: bones find their nodes by
    // name below their parent's, and the rest get new ones.
    std::vector<std::pair<ZuMoxAsfBone*, ZuMoxNode*>> pending{{root, existing->GetParent()}};
    // The stack starts with the root bone and the parent of the node found, so the root is looked
    // up by name like its descendants.
    while (!pending.empty()) {
        auto [bone, under] = pending.back();
        pending.pop_back();
        ZuMoxNode* node = under->FindChild(bone->name.Buffer(), false);
        if (node && node->GetNodeAttribute() && node->GetNodeAttribute()->GetAttributeType() == ZuMoxNodeAttribute::eSkeleton) {
            if (!bone->ApplyToNode(node, takeName))
                return nullptr;
            for (auto child = bone->children.rbegin(); child != bone->children.rend(); ++child)
                pending.push_back({*child, node});
            continue;
        }
        // The children of a bone without a matching node are not queued: the walk leaves that
        // subtree to CreateNode, as the call for the root above does.
        ZuMoxNode* made = bone->CreateNode(manager, takeName, limits);
        if (!made || !under->AddChild(made))
            return nullptr;
    }
    return existing;
}

}  // namespace moxsdk_2005_08_beta1

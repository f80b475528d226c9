// A skeleton built from a node tree for the ASF writer, and its bones bound
// to the nodes whose channels the AMC writer samples.
#include "base/ZugeEuler.h"
#include "base/ZugeVectorMath.h"
#include "curves/ZuFCurveNode.h"
#include "motion/ZuAsfSteps.h"
#include "motion/ZuMoxAsfScene.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeWalk.h"
#include "scene/ZuMoxTakeNode.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace moxsdk_2005_08_beta1 {

using namespace asfsteps;

namespace {

// One inch is 2.54 centimetres, and this is 1 / 2.54.
constexpr double kInchesPerCentimetre = 0.39370078740157477;

// Fills three or all six dof slots. Ending in Rx, Ry, Rz makes AsfRotationOrderFromDofs return 0,
// the order SetBoneFromNode stores for the axis angles.
void SetDofs(ZuMoxAsfBone* bone, bool withTranslation)
{
    bone->dofCount = 0;
    if (withTranslation) {
        for (int dof : {ZuMoxAsfBone::eTx, ZuMoxAsfBone::eTy, ZuMoxAsfBone::eTz})
            bone->dofs[bone->dofCount++] = dof;
    }
    for (int dof : {ZuMoxAsfBone::eRx, ZuMoxAsfBone::eRy, ZuMoxAsfBone::eRz})
        bone->dofs[bone->dofCount++] = dof;
}

// The frame a bone starts in: where its parent ends, in the parent's axes.
void TakeFrame(ZuMoxAsfBone* bone, const ZuMoxAsfBone& parent)
{
    // Reads the parent's vector and axes as they stand, so the parent must have been through
    // SetBoneFromNode first.
    bone->offset = parent.boneVector;
    bone->offset[3] = 1.0;
    bone->parentAxis = parent.axisMatrix;
    bone->parentAxisInverse = parent.axisInverse;
}

bool Keyed(const ZuFCurveNode* channel)
{
    // A missing channel counts as unkeyed, so a bone bound to no take looks static.
    return channel && channel->KeyGetCount(false) > 0;
}

// The nodes below a top in walk order, each with the end of its subtree,
// and the places of each name: the first node of a name below any node in
// logarithmic time.
class NodeIndex
{
public:
    bool Build(ZuMoxNode* top)
    {
        m_order.clear();
        m_end.clear();
        m_places.clear();
        std::vector<int> parents;
        std::unordered_map<ZuMoxNode*, int> at;
        m_order.push_back(top);
        parents.push_back(-1);
        at.emplace(top, 0);
        const bool walked = ZuMoxWalkBelow(top, [&](ZuMoxNode* node, ZuMoxNode* parent) {
            auto found = at.find(parent);
            at.emplace(node, int(m_order.size()));
            m_order.push_back(node);
            // The parent's place is recorded as the walk goes, giving the pass below a way up the
            // tree without asking the nodes again.
            parents.push_back(found == at.end() ? 0 : found->second);
            return ZuMoxWalkStep::eDescend;
        });
        if (!walked)
            return false;
        m_end.resize(m_order.size());
        for (size_t i = 0; i < m_order.size(); ++i)
            m_end[i] = int(i) + 1;
        // A child's place is above its parent's, so going backwards each end is final before it is
        // passed up. With A (1) below the top, B (2) below A and C (3) below the top, the ends
        // become 4, 3, 3 and 4.
        for (size_t i = m_order.size(); i-- > 1;)
            m_end[size_t(parents[i])] = std::max(m_end[size_t(parents[i])], m_end[i]);
        for (size_t i = 0; i < m_order.size(); ++i) {
            const char* name = m_order[i]->GetName();
            // Places are added in rising order, so each list is already sorted for the binary
            // search in FindBelow.
            m_places[name ? name : ""].push_back(int(i));
        }
        m_at = std::move(at);
        return true;
    }

    // The first node of the name strictly below the node, in walk order.
    ZuMoxNode* FindBelow(ZuMoxNode* node, const char* name) const
    {
        // The index is keyed by full node names, while bones carry theirs without the prefix, so
        // it is put back before the lookup.
        auto self = m_at.find(node);
        auto places = m_places.find(MakeObjectName("Model::", name).Buffer());
        if (self == m_at.end() || places == m_places.end())
            return nullptr;
        const std::vector<int>& list = places->second;
        // The search starts past the node's own place, which excludes the node itself; the end
        // test then rejects a match outside its subtree. With the node at 1 and its end at 3, only
        // place 2 qualifies.
        auto first = std::upper_bound(list.begin(), list.end(), self->second);
        return first != list.end() && *first < m_end[size_t(self->second)] ? m_order[size_t(*first)] : nullptr;
    }

private:
    std::vector<ZuMoxNode*> m_order;
    std::vector<int> m_end;
    std::unordered_map<ZuMoxNode*, int> m_at;
    std::unordered_map<std::string, std::vector<int>> m_places;
};

}  // namespace

ZuMoxAsfBone* ZuMoxAsfBone::CreateRoot(ZuMoxNode* node)
{
    auto* bone = new (std::nothrow) ZuMoxAsfBone;
    if (!bone)
        return nullptr;
    bone->name = "root";
    // The root gets translation dofs whatever the export asked for its other bones. The caller
    // owns the result.
    SetDofs(bone, true);
    bone->BindCurveNodes(node);
    return bone;
}

void ZuMoxAsfBone::BindCurveNodes(ZuMoxNode* node)
{
    ZuMoxTakeNode* take = node ? node->GetCurrentTakeNode() : nullptr;
    // Returns without touching the channels, so bindings from an earlier write would remain;
    // BindNodes clears them beforehand for that reason.
    if (!take || node->IsDefaultTake(take))
        return;
    translationChannel = TransformChannel(take, "T");
    rotationChannel = TransformChannel(take, "R");
    scalingChannel = TransformChannel(take, "S");
}

void ZuMoxAsfBone::ClearBindings()
{
    for (ZuMoxAsfBone* bone : Subtree())
        bone->translationChannel = bone->rotationChannel = bone->scalingChannel = nullptr;
}

void ZuMoxAsfBone::PruneStaticLeaves()
{
    // Parents first: a bone's children are judged before anything below
    // them went.
    std::vector<ZuMoxAsfBone*> pending{this};
    while (!pending.empty()) {
        ZuMoxAsfBone* bone = pending.back();
        pending.pop_back();
        // Counting down keeps the places still to be judged valid across the erase. In a chain of
        // zero-length bones only the last goes: the one above it was judged while it still had a
        // child. The bone the call starts on is never removed.
        for (size_t i = bone->children.size(); i-- > 0;) {
            ZuMoxAsfBone* child = bone->children[i];
            if (!child->children.empty() || child->length != 0.0 || Keyed(child->translationChannel) ||
                Keyed(child->rotationChannel))
                continue;
            bone->children.erase(bone->children.begin() + std::ptrdiff_t(i));
            delete child;
        }
        for (ZuMoxAsfBone* child : bone->children)
            pending.push_back(child);
    }
}

void ZuMoxAsfScene::SetBoneFromNode(ZuMoxAsfBone* bone, const ZugeTVector& translation, const ZugeTVector& rotation,
                                    const ZugeTVector& scale) const
{
    ZugeAffineMatrix turn;
    ZugeEulerXYZToMatrix(turn, rotation[0], rotation[1], rotation[2]);
    // The bone's parentAxis has to be set before this. Multiplying by it takes the node's local
    // rotation into the skeleton's common axes; ComputeLocalTransforms cancels it again with the
    // parent's inverse.
    bone->axisMatrix = Then(turn, bone->parentAxis);
    bone->axisInverse.SetIdentity();
    Transpose(bone->axisInverse, bone->axisMatrix);
    ZugeMatrixToEulerXYZ(bone->axis, bone->axisMatrix);
    bone->rotationOrder = 0;
    const ZugeTVector scaled(translation[0] * scale[0], translation[1] * scale[1], translation[2] * scale[2], 1.0);
    bone->boneVector = RowTimes(scaled, bone->axisMatrix);
    const double length = bone->boneVector.Length();
    bone->direction = bone->boneVector;
    // A zero vector has no direction to normalise, so it stays zero and the division by zero is
    // avoided.
    if (length > 0.0) {
        for (int c = 0; c < 3; ++c)
            bone->direction[c] /= length;
    }
    bone->direction[3] = 1.0;
    // Converted only after normalising: boneVector stays in the nodes' centimetres, while length
    // is in file units. A translation of (0, 2.54, 0) with unit scales, no rotations and a length
    // unit of 1 gives direction (0, 1, 0) and length 1.
    bone->length = length * lengthUnit * kInchesPerCentimetre;
}

bool ZuMoxAsfScene::BuildFromNodes(ZuMoxNode* rootNode, bool withTranslation, const ZugeTVector& scale)
{
    if (!rootNode)
        return false;
    GetSkeletonName() = "ASF";
    lengthUnit = 1.0;
    delete root;
    // Set before BuildBones, which recognises the root bone by comparing with this member.
    root = ZuMoxAsfBone::CreateRoot(rootNode);
    if (!root || !BuildBones(rootNode, root, withTranslation, scale))
        return false;
    root->PruneStaticLeaves();
    // Comes after the pruning, which deletes bones the index must not point to.
    RebuildIndex();
    return true;
}

bool ZuMoxAsfScene::BuildBones(ZuMoxNode* top, ZuMoxAsfBone* topBone, bool withTranslation,
                               const ZugeTVector& topScale)
{
    const ZugeTVector zero(0.0, 0.0, 0.0, 1.0);
    std::vector<std::tuple<ZuMoxNode*, ZuMoxAsfBone*, ZugeTVector>> pending{{top, topBone, topScale}};
    while (!pending.empty()) {
        auto [node, bone, parentScale] = pending.back();
        pending.pop_back();
        const ZugeTVector own = node->GetLocalScaling();
        // Scales multiply down the tree component by component, so a bone's vector includes the
        // scaling of its node and of those above it.
        const ZugeTVector scale(own[0] * parentScale[0], own[1] * parentScale[1], own[2] * parentScale[2], 1.0);
        const int count = node->GetChildCount();
        std::vector<ZuMoxNode*> children;
        for (int i = 0; i < count; ++i) {
            if (ZuMoxNode* child = node->GetChild(i))
                children.push_back(child);
        }
        const bool isRoot = bone == root;
        bool needDummies = false;
        if (!children.empty()) {
            const ZugeTVector first = children[0]->GetLocalTranslation();
            // At the root the children would start at its position, which
            // the file keeps at zero: any offset there needs a dummy.
            if (isRoot && first.Length() > 0.0)
                needDummies = true;
            // A bone has one end and its children all start there. Children at (0, 10, 0) and (5,
            // 10, 0) cannot share it, so the bone gets zero length and each child hangs from its
            // own dummy that reaches its position.
            for (size_t i = 1; i < children.size() && !needDummies; ++i)
                needDummies = ZugeTVectorCompare(children[i]->GetLocalTranslation(), first, 1e-6) != 0;
        }
        const ZugeTVector rotation = isRoot ? zero : node->GetLocalRotation();
        // A leaf keeps its node's orientation too, so that its rest pose
        // reads back.
        const ZugeTVector translation = needDummies || children.empty() ? zero : children[0]->GetLocalTranslation();
        // Has to run before the loop, since TakeFrame copies this bone's vector and axes into the
        // children.
        SetBoneFromNode(bone, translation, rotation, scale);
        for (ZuMoxNode* child : children) {
            const ZuString name = child->GetNameWithoutPrefix();
            ZuMoxAsfBone* parent = bone;
            if (needDummies) {
                auto dummy = std::unique_ptr<ZuMoxAsfBone>(new (std::nothrow) ZuMoxAsfBone);
                if (!dummy)
                    return false;
                dummy->name = name + "Dummy";
                TakeFrame(dummy.get(), *bone);
                // With no rotation the dummy keeps the bone's axes, so the child below it still
                // has the right parent axes. Its dofCount stays 0, which is what RemoveDummyBones
                // looks for.
                SetBoneFromNode(dummy.get(), child->GetLocalTranslation(), zero, scale);
                parent = dummy.get();
                bone->AddChild(dummy.release());
            }
            auto made = std::unique_ptr<ZuMoxAsfBone>(new (std::nothrow) ZuMoxAsfBone);
            if (!made)
                return false;
            made->name = name;
            TakeFrame(made.get(), *parent);
            made->BindCurveNodes(child);
            SetDofs(made.get(), withTranslation);
            // The raw pointer is taken before release gives the bone to its parent; the bone's own
            // vector and axes are filled in when this entry is popped.
            ZuMoxAsfBone* next = made.get();
            parent->AddChild(made.release());
            pending.push_back({child, next, scale});
        }
    }
    return true;
}

bool ZuMoxAsfScene::BindNodes(ZuMoxNode* rootNode)
{
    if (!root || !rootNode)
        return false;
    // Cleared before anything can fail, so a failed call leaves no channel of an earlier write and
    // a bone without a node ends with none.
    root->ClearBindings();
    NodeIndex index;
    if (!index.Build(rootNode))
        return false;
    root->BindCurveNodes(rootNode);
    // (node searched below, bone, nearest bound ancestor)
    std::vector<std::tuple<ZuMoxNode*, ZuMoxAsfBone*, ZuMoxAsfBone*>> pending{{rootNode, root, root}};
    while (!pending.empty()) {
        auto [node, bone, ancestor] = pending.back();
        pending.pop_back();
        for (auto at = bone->children.rbegin(); at != bone->children.rend(); ++at) {
            ZuMoxAsfBone* child = *at;
            ZuMoxNode* found = index.FindBelow(node, child->name.Buffer());
            // The bone is passed over, but its children are still searched for below the same node
            // and keep the same bound ancestor.
            if (!found) {
                pending.push_back({node, child, ancestor});
                continue;
            }
            // Takes the axes of the nearest bone that has a node rather than of the direct parent,
            // which may be a dummy without one.
            CopyRotation(child->parentAxis, ancestor->axisMatrix);
            CopyRotation(child->parentAxisInverse, ancestor->axisInverse);
            child->BindCurveNodes(found);
            pending.push_back({found, child, child});
        }
    }
    return true;
}

}  // namespace moxsdk_2005_08_beta1

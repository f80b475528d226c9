#include "rigging/ZuMoxCharacterPose.h"

#include "rigging/ZuMoxCharacter.h"
#include "scene/ZuMoxNameSet.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeWalk.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

namespace moxsdk_2005_08_beta1 {

namespace {

const char* const kCharacterName = "PoseCharacter";

// The nodes below a root by current name, each name holding the first node
// of that name a search from the root finds: a node before its children,
// children in order.
class NodeNameIndex
{
public:
    explicit NodeNameIndex(ZuMoxNode* root) : m_nodes(64)
    {
        ZuMoxWalkBelow(root, [this](ZuMoxNode* node, ZuMoxNode*) {
            bool added = false;
            int number = m_names.Insert(node->GetName(), added);
            if (added && m_nodes.AddDoubling(node) != number)
                return ZuMoxWalkStep::eStop;
            return ZuMoxWalkStep::eDescend;
        });
    }

    // The namesake of a node of another hierarchy, by the name the
    // hierarchy's own search would look for.
    ZuMoxNode* Find(const ZuMoxNode* node) const
    {
        if (!node)
            return nullptr;
        int number = m_names.Find(MakeObjectName("Model::", node->GetName()));
        return number >= 0 && number < m_nodes.GetCount() ? m_nodes[number] : nullptr;
    }

private:
    ZuMoxNameSet m_names;
    ZuArrayTemplate<ZuMoxNode*> m_nodes;
};

// The children of source copied below the destination, depth first, on a
// stack of its own; each node's child count is read once, before its
// children are copied. A copy joins its parent once its own subtree is
// complete, so that no addition climbs a deep chain to refuse a loop, and
// the whole copy enters the destination's content a top node at a time.
void CopyNodeHierarchy(ZuMoxSdkManager* manager, ZuMoxNode* source, ZuMoxNode* destination)
{
    struct Frame
    {
        ZuMoxNode* mSource;
        ZuMoxNode* mCopy;
        ZuMoxNode* mParent;
        int mCount;
        int mNext;
    };
    if (!manager || !source || !destination)
        return;
    ZuArrayTemplate<Frame> stack(64);
    if (stack.Add(Frame{source, destination, nullptr, source->GetChildCount(), 0}) < 0)
        return;
    while (stack.GetCount() > 0) {
        Frame& frame = stack[stack.GetCount() - 1];
        if (frame.mNext >= frame.mCount) {
            Frame done = stack.RemoveLast();
            if (done.mParent)
                done.mParent->AddChild(done.mCopy);
            continue;
        }
        ZuMoxNode* child = frame.mSource->GetChild(frame.mNext++);
        ZuMoxNode* parent = frame.mCopy;
        ZuMoxNode* copy = child ? manager->CreateNode(child->GetName()) : nullptr;
        if (!copy)
            continue;
        copy->Copy(*child);
        if (stack.AddDoubling(Frame{child, copy, parent, child->GetChildCount(), 0}) < 0) {
            // Without room to go deeper the copy stays a leaf.
            parent->AddChild(copy);
            continue;
        }
    }
}

void CopyCharacter(const ZuMoxCharacter& source, ZuMoxCharacter& destination, ZuMoxNode* root)
{
    const NodeNameIndex namesakes(root);
    destination.SetInput(source.GetInputType(), source.GetInputObject());
    for (int id = 0; id < eCharacterNodeCount; ++id) {
        ZuMoxCharacterLinkRecord from;
        ZuMoxNode* node = source.GetLinkRecord(id, &from) ? namesakes.Find(from.node) : nullptr;
        if (!node)
            continue;
        ZuMoxCharacterLinkRecord to;
        to.node = node;
        to.translationOffset = from.translationOffset;
        to.rotationOffset = from.rotationOffset;
        to.scalingOffset = from.scalingOffset;
        to.parentRotationOffset = from.parentRotationOffset;
        to.hasRotationSpace = from.hasRotationSpace;
        to.rotationLimits = from.rotationLimits;
        to.preRotation = from.preRotation;
        to.postRotation = from.postRotation;
        to.rotationOrder = from.rotationOrder;
        to.axisLength = from.axisLength;
        destination.SetLinkRecord(id, to, true);
    }
    destination.CopyParametersFrom(source);
    const ZuMoxControlSet* from = source.GetControlSet();
    ZuMoxControlSet* to = destination.GetControlSet();
    to->SetType(from->GetType());
    to->SetLockXForm(from->GetLockXForm());
    to->SetLockPick(from->GetLockPick());
    for (int id = 0; id < eCharacterNodeCount; ++id) {
        ZuMoxControlSetLink link;
        if (!from->GetFKLink(id, &link))
            continue;
        if (link.node)
            link.node = namesakes.Find(link.node);
        to->SetFKLink(id, link);
    }
    for (int id = 0; id < eCharacterEffectorCount; ++id) {
        ZuMoxControlSetEffector effector;
        if (from->GetEffector(id, &effector) && (effector.node = namesakes.Find(effector.node)))
            to->SetEffector(id, effector);
        ZuMoxNode* aux = nullptr;
        if (from->GetAuxEffector(id, &aux, 1) && (aux = namesakes.Find(aux)))
            to->SetAuxEffector(id, aux, 1);
    }
}

} // namespace

ZuMoxCharacterPose::ZuMoxCharacterPose(ZuMoxSdkManager* manager, const char* name)
    : ZuMoxObject(manager, name), m_scene(manager ? manager->CreateSceneContainer() : nullptr)
{
    ResetPose();
}

ZuMoxCharacterPose::~ZuMoxCharacterPose()
{
    if (m_scene && GetManager())
        GetManager()->DestroySceneContainer(m_scene, true);
    m_scene = nullptr;
}

void ZuMoxCharacterPose::ResetPose()
{
    if (!m_scene)
        return;
    m_scene->Clear();
    m_scene->CreateCharacter(kCharacterName);
}

ZuMoxNode* ZuMoxCharacterPose::GetRootNode() const
{
    return m_scene ? m_scene->GetRootNode() : nullptr;
}

ZuMoxCharacter* ZuMoxCharacterPose::GetCharacter() const
{
    return m_scene ? m_scene->GetCharacter(0) : nullptr;
}

void ZuMoxCharacterPose::CopyPose(const ZuMoxCharacterPose& other)
{
    if (&other == this || !m_scene)
        return;
    CopyName(&other);
    CopyNodeHierarchy(GetManager(), other.GetRootNode(), GetRootNode());
    ZuMoxCharacter* from = other.GetCharacter();
    ZuMoxCharacter* to = GetCharacter();
    if (from && to)
        CopyCharacter(*from, *to, GetRootNode());
}

} // namespace moxsdk_2005_08_beta1

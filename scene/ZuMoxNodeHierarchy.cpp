/*
 * Keeps a node's place in the scene tree and its membership in a scene's content. Parent and
 * children are read from the connections between property objects, a child being a source of its
 * parent. AddChild lets CheckNewChild judge a link before it touches the old one, and
 * SetSceneContent goes through MoveToContent, which carries a whole subtree from one content to
 * another. The recursive queries share a subtree walk that starts at the node itself, and a
 * visitor returns false to end it early.
 */
#include "scene/ZuMoxNode.h"

#include "scene/ZuMoxNodeFinder.h"
#include "scene/ZuMoxNodeProperties.h"
#include "scene/ZuMoxNodeWalk.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSceneKinds.h"

#include <cstring>
#include <new>

namespace moxsdk_2005_08_beta1 {

ZuMoxNode* ZuMoxNode::GetParent() const
{
    return m_properties ? ZuMoxNodeProperties::NodeOf(m_properties->GetDst(0, GetClassId())) : nullptr;
}

int ZuMoxNode::GetChildCount(bool recursive) const
{
    if (!m_properties)
        return 0;
    if (!recursive)
        return m_properties->GetSrcCount(GetClassId());
    // The walk visits this node too, so the count starts at -1: a node with two children, one of
    // them with a child of its own, gives four visits and the result 3.
    int count = -1;
    ZuMoxWalkSubtree(const_cast<ZuMoxNode*>(this), [&count](ZuMoxNode*) {
        ++count;
        return true;
    });
    return count;
}

ZuMoxNode* ZuMoxNode::GetChild(int index) const
{
    return m_properties ? ZuMoxNodeProperties::NodeOf(m_properties->GetSrc(index, GetClassId())) : nullptr;
}

bool ZuMoxNode::IsThisOrAncestor(const ZuMoxNode* node) const
{
    for (const ZuMoxNode* at = this; at; at = at->GetParent())
        if (at == node)
            return true;
    return false;
}

// Returns 0 when the link is allowed, else an error code. With leavesParent the caller promises to
// detach the child from its present parent first; without it, a child that has a parent or is
// already in this node's content is refused.
int ZuMoxNode::CheckNewChild(ZuMoxNode* child, bool leavesParent, bool checkNames)
{
    // A node below itself would make every walk of the tree endless, and a
    // second parent would let one climb miss the way round.
    if (child == this || (child->GetChildCount(false) > 0 && IsThisOrAncestor(child)))
        return eCyclicGraph;
    if (!leavesParent && child->GetParent())
        return eCyclicGraph;
    ZuMoxSceneContent* content = child->m_content;
    // A scene's root moved below a node would leave that scene without one.
    if (content && content->GetRootNode() == child)
        return eCyclicGraph;
    if (!leavesParent && content && content == m_content)
        return eCyclicGraph;
    // A move inside one content brings in no new names, so they are checked only for a child from
    // elsewhere.
    if (!checkNames || !m_content || content == m_content)
        return 0;
    ZuMoxNodeFinderDuplicateName finder(nullptr);
    finder.Find(child);
    if (int clash = finder.GetClashCode()) {
        child->m_error.SetCode(clash);
        return clash;
    }
    return 0;
}

bool ZuMoxNode::AddChild(ZuMoxNode* child)
{
    if (!child || !child->m_properties || !m_properties)
        return false;
    ZuMoxNode* oldParent = child->GetParent();
    if (int refusal = CheckNewChild(child, oldParent != nullptr, true)) {
        m_error.SetCode(refusal);
        return false;
    }
    // The index is taken before the disconnect, which removes the child from the sources. A
    // refused child that stood third goes back to index 2, so its siblings keep their order.
    int oldIndex = -1;
    if (oldParent) {
        oldIndex = oldParent->m_properties->FindSrc(child->m_properties);
        oldParent->m_properties->DisconnectSrc(child->m_properties);
    }
    // The names were checked above; the rule needs not walk them again.
    m_checkedChild = child;
    bool connected = m_properties->ConnectSrc(child->m_properties);
    m_checkedChild = nullptr;
    // Refused all the same (no memory, or a listener said no): the child
    // goes back where it was.
    if (!connected && oldParent && !child->GetParent())
        oldParent->m_properties->ConnectSrcAt(oldIndex, child->m_properties);
    return connected;
}

// Hands back the pointer it was given even when nothing was disconnected, so the result does not
// tell whether the child was one of this node's.
ZuMoxNode* ZuMoxNode::RemoveChild(ZuMoxNode* child)
{
    if (child && child->m_properties && m_properties)
        m_properties->DisconnectSrc(child->m_properties);
    return child;
}

ZuMoxNode* ZuMoxNode::FindChild(const char* name, bool recursive, bool initialName) const
{
    ZuString target = MakeObjectName("Model::", name);
    auto matches = [&target, initialName](const ZuMoxNode* node) {
        return std::strcmp(initialName ? node->GetInitialName() : node->GetName(), target) == 0;
    };
    if (!recursive) {
        for (int i = 0; i < GetChildCount(false); ++i) {
            ZuMoxNode* child = GetChild(i);
            if (!child)
                break;
            if (matches(child))
                return child;
        }
        return nullptr;
    }
    ZuMoxNode* found = nullptr;
    // This node must not find itself. Returning false at the first match keeps a later one from
    // replacing it.
    ZuMoxWalkSubtree(const_cast<ZuMoxNode*>(this), [this, &found, &matches](ZuMoxNode* node) {
        if (node != this && matches(node))
            found = node;
        return found == nullptr;
    });
    return found;
}

void ZuMoxNode::AddChildName(const char* name)
{
    // The list holds pointers to copies made here, so a copy that Add turns down with a negative
    // index is deleted at once.
    ZuString* copy = new (std::nothrow) ZuString(name ? name : "");
    if (copy && m_childNames.Add(copy) < 0)
        delete copy;
}

const char* ZuMoxNode::GetChildName(int index) const
{
    return m_childNames.IsValidIndex(index) ? m_childNames[index]->Buffer() : nullptr;
}

void ZuMoxNode::SetRootMark(bool mark, bool recursive)
{
    if (!recursive) {
        m_rootMark = mark;
        return;
    }
    ZuMoxWalkSubtree(this, [mark](ZuMoxNode* node) {
        node->m_rootMark = mark;
        return true;
    });
}

bool ZuMoxNode::GetRootMark(bool inDescendants) const
{
    if (!inDescendants)
        return m_rootMark;
    bool marked = false;
    // The node's own mark counts too. The walk has to stop at the first marked node, because
    // another visit would overwrite the answer.
    ZuMoxWalkSubtree(const_cast<ZuMoxNode*>(this), [&marked](ZuMoxNode* node) {
        marked = node->m_rootMark;
        return !marked;
    });
    return marked;
}

// The interval found is merged into the caller's values, so both must be set beforehand: 2 s and 3
// s with keys from 1 s to 2.5 s become 1 s and 3 s. Without keys they stay unchanged.
bool ZuMoxNode::GetAnimationInterval(ZuTime* start, ZuTime* stop)
{
    if (!start || !stop)
        return false;
    ZuTime first = ZuTimeInfinite;
    ZuTime last = ZuTimeMinusInfinite;
    bool keyed = false;
    ZuMoxWalkSubtree(this, [&](ZuMoxNode* node) {
        // The call stands before the || so that it runs for each node, not just up to the first
        // keyed one. The qualified name picks the base's version; the plain name would start this
        // walk again.
        keyed = node->ZuMoxTakeNodeContainer::GetAnimationInterval(&first, &last) || keyed;
        return true;
    });
    if (!keyed)
        return false;
    *start = ZuTimeMin(*start, first);
    *stop = ZuTimeMax(*stop, last);
    return true;
}

bool ZuMoxNode::SetSceneContent(ZuMoxSceneContent* content, bool asRoot)
{
    return MoveToContent(content, asRoot, true);
}

bool ZuMoxNode::MoveToContent(ZuMoxSceneContent* content, bool asRoot, bool checkNames)
{
    if (content == m_content)
        return true;
    ZuMoxNodeFinderDuplicateName finder(asRoot ? content : nullptr);
    // On the way out nothing can clash: the walk only collects.
    if (!content || !checkNames)
        for (int flag = 0; flag < ZuMoxNodeFinderDuplicateName::eCheckCount; ++flag)
            finder.SetCheckFlag(flag, false);
    // A clash returns before any node has moved.
    finder.Find(this);
    if (content)
        if (int clash = finder.GetClashCode()) {
            m_error.SetCode(clash);
            return false;
        }
    ZuArrayTemplate<ZuMoxNode*>& nodes = finder.GetNodes();
    // Noted before the nodes are removed, since m_content may change then and the media uses are
    // still to be taken out of the old content.
    ZuMoxSceneContent* old = m_content;
    for (int i = 0; i < nodes.GetCount(); ++i) {
        ZuMoxNode* node = nodes[i];
        if (node->m_content)
            node->m_content->RemoveNode(node);
    }
    if (old)
        finder.ForEachMediaUse([old](int kind, ZuMoxTakeNodeContainer* object) { old->RemoveMediaUse(kind, object); });
    if (content) {
        // The previous root leaves with its subtree before the content is cleared and the new
        // nodes come in.
        if (asRoot) {
            if (ZuMoxNode* root = content->GetRootNode())
                root->MoveToContent(nullptr, true, false);
            content->ClearContent();
        }
        for (int i = 0; i < nodes.GetCount(); ++i)
            content->AddNode(nodes[i]);
        finder.ForEachMediaUse(
            [content](int kind, ZuMoxTakeNodeContainer* object) { content->AddMediaUse(kind, object); });
    }
    // The uses moved with the nodes; each geometry's own record of its
    // content follows, or a later detach would count down in a content the
    // geometry left, which may be gone.
    if (auto follow = GetSceneLaterKinds().mFollowSceneContent)
        for (int i = 0; i < nodes.GetCount(); ++i)
            if (ZuMoxNodeAttribute* geometry = nodes[i]->GetGeometryAttribute())
                follow(geometry, nodes[i]->m_content);
    return true;
}

} // namespace moxsdk_2005_08_beta1

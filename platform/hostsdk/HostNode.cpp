/*
 * Keeps a tree of scene nodes and works out their world transforms when asked. A child remembers
 * its slot in the parent's vector, so Detach need not search; the holes it leaves are closed later
 * by Children. GetNodeTM runs the transform controllers from the top down and caches the result
 * with its time and scene stamp, so AttachChild, SetTMController and SetNodeTM call InvalidateTree
 * after a change. Display and bone settings sit in a block that EditSettings creates at first
 * need.
 */
#include "platform/hostsdk/HostNode.h"

#include "platform/hostsdk/Controllers.h"
#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Materials.h"

// Like the other pose setters, marks the pose as written whatever the value: SetSkinScale with (1,
// 1, 1) on a fresh pose changes no number but still sets the flag.
void SkinPose::SetFirstSwitch(int on)
{
    firstSwitch = on;
    written = true;
}

void SkinPose::SetSecondSwitch(int on)
{
    secondSwitch = on;
    written = true;
}

void SkinPose::SetPositionInUse(int on)
{
    positionInUse = on;
    written = true;
}

void SkinPose::SetRotationInUse(int on)
{
    rotationInUse = on;
    written = true;
}

void SkinPose::SetScaleInUse(int on)
{
    scaleInUse = on;
    written = true;
}

void SkinPose::SetSkinPosition(const Point3& p)
{
    position = p;
    written = true;
}

void SkinPose::SetSkinRotation(const Point3& angles)
{
    rotation = angles;
    written = true;
}

void SkinPose::SetSkinScale(const Point3& s)
{
    scale = s;
    written = true;
}

HostNode::HostNode(const char* name, bool root)
    : Animatable(0, ClassId(), "node"), mName(name ? name : ""), mRoot(root)
{
    // Because a controller is made here and SetTMController refuses null, GetNodeTM and SetNodeTM
    // use mTM without a null test.
    TransformController* tm = HostCore::Get().Make<TransformController>();
    tm->SetOwnerNode(this);
    mTM = tm;
    if (!root)
        HostCore::Get().IndexName(this);
}

// Reading creates no settings block: a node without one answers from a shared constant holding the
// defaults, for example -1 from FurtherSwitch.
const HostNode::NodeSettings& HostNode::Settings() const
{
    static const NodeSettings none;
    return mSettings ? *mSettings : none;
}

HostNode::NodeSettings& HostNode::EditSettings()
{
    if (!mSettings)
        mSettings = std::make_unique<NodeSettings>();
    return *mSettings;
}

HostInterface* HostNode::GetInterface(const InterfaceId& id)
{
    if (IsDeleted())
        return nullptr;
    // The caller writes through this pointer, so merely asking for the pose creates the settings
    // block; the written flag stays false until a setter runs.
    return id == hostid::SkinPose ? &EditSettings().pose : nullptr;
}

const char* HostNode::GetName() const
{
    // Points into mName, so the pointer must not be kept across SetName.
    return mName.c_str();
}

void HostNode::SetName(const char* name)
{
    if (Dead("HostNode::SetName"))
        return;
    HostCore& core = HostCore::Get();
    if (core.Tracing())
        core.Trace("SetName %s %s", Describe().c_str(), sbhost::Quote(name ? name : "").c_str());
    // The node leaves the index while it still has its old name and returns under the new one. The
    // constructor does not index the root, so it is passed over here too.
    if (!mRoot)
        core.UnindexName(this);
    mName = name ? name : "";
    if (!mRoot)
        core.IndexName(this);
}

// Closes the holes in place and keeps the order. With slots A, null, C and mHoles 1, C moves to
// slot 1, its mSlot becomes 1 and the vector shrinks to 2. The write position never passes the
// read position, so no child is lost. The result is the live list: copy it before attaching or
// detaching children in a loop.
const std::vector<HostNode*>& HostNode::Children()
{
    if (mHoles) {
        std::size_t kept = 0;
        for (HostNode* child : mChildren) {
            if (child) {
                child->mSlot = int(kept);
                mChildren[kept++] = child;
            }
        }
        mChildren.resize(kept);
        mHoles = 0;
    }
    return mChildren;
}

int HostNode::NumberOfChildren()
{
    if (Dead("HostNode::NumberOfChildren"))
        return 0;
    // Holes are subtracted, not closed: three slots with one hole give 2.
    return int(mChildren.size()) - mHoles;
}

HostNode* HostNode::GetChildNode(int index)
{
    if (Dead("HostNode::GetChildNode"))
        return nullptr;
    const std::vector<HostNode*>& children = Children();
    if (index < 0 || std::size_t(index) >= children.size()) {
        HostCore::Get().Fault(Format("HostNode::GetChildNode %d outside the %d children of %s", index,
                                     int(children.size()), Describe().c_str()));
        return nullptr;
    }
    return children[std::size_t(index)];
}

HostNode* HostNode::GetParentNode() const
{
    if (Dead("HostNode::GetParentNode"))
        return nullptr;
    return mParent;
}

// Leaves the siblings where they are, since their mSlot values must stay true. A last slot is
// dropped; one further in becomes null and is counted in mHoles. Cached world transforms are left
// alone, so AttachChild invalidates them afterwards.
void HostNode::Detach()
{
    if (!mParent)
        return;
    std::vector<HostNode*>& siblings = mParent->mChildren;
    if (mSlot >= 0 && std::size_t(mSlot) < siblings.size() && siblings[std::size_t(mSlot)] == this) {
        if (std::size_t(mSlot) + 1 == siblings.size()) {
            siblings.pop_back();
        } else {
            siblings[std::size_t(mSlot)] = nullptr;
            ++mParent->mHoles;
        }
    }
    mParent = nullptr;
    mSlot = -1;
}

// Does not look for an earlier parent: without Detach first, the old parent's list would keep an
// entry for this node.
void HostNode::Link(HostNode* parent)
{
    mParent = parent;
    mSlot = int(parent->mChildren.size());
    parent->mChildren.push_back(this);
}

void HostNode::AttachChild(HostNode* child, int keepPosition)
{
    if (Dead("HostNode::AttachChild"))
        return;
    HostCore& core = HostCore::Get();
    if (!child || child->IsDeleted() || child->mRoot || child == this) {
        core.Fault(Format("HostNode::AttachChild of %s to %s refused",
                          child ? child->Describe().c_str() : "no node", Describe().c_str()));
        return;
    }
    // Attaching an ancestor would close the tree into a ring, and walks up through mParent would
    // not end.
    for (HostNode* up = mParent; up; up = up->mParent) {
        if (up == child) {
            core.Fault(Format("HostNode::AttachChild of %s below itself refused", child->Describe().c_str()));
            return;
        }
    }
    if (core.Tracing())
        core.Trace("AttachChild %s under %s keep=%d", child->Describe().c_str(), Describe().c_str(), keepPosition);
    HostTime t = core.Options().time;
    // Has to be read before Detach, while the child still hangs under its old parent.
    Matrix3 world = keepPosition ? child->GetNodeTM(t) : Matrix3(true);
    child->Detach();
    child->Link(this);
    child->InvalidateTree();
    if (keepPosition)
        child->SetNodeTM(t, world);
}

void HostNode::Delete(HostTime t, int keepChildren)
{
    if (Dead("HostNode::Delete"))
        return;
    HostCore& core = HostCore::Get();
    if (mRoot) {
        core.Fault("HostNode::Delete of the scene root refused");
        return;
    }
    if (core.Tracing())
        core.Trace("Delete %s t=%d keep=%d", Describe().c_str(), t, keepChildren);
    // A copy, because AttachChild takes children out of mChildren during the loop. The time t is
    // only traced; AttachChild keeps their places at the time in the host options.
    std::vector<HostNode*> children = Children();
    HostNode* parent = mParent;
    if (keepChildren) {
        for (HostNode* child : children)
            (parent ? parent : core.Root())->AttachChild(child, 1);
    } else {
        std::vector<HostNode*> stack(children.begin(), children.end());
        // A stack of its own spares the call stack in deep trees. Children are pushed before
        // DeleteThis because OnDelete empties the node's list, and the nodes further down would be
        // missed.
        while (!stack.empty()) {
            HostNode* node = stack.back();
            stack.pop_back();
            for (HostNode* below : node->Children())
                stack.push_back(below);
            node->DeleteThis();
        }
    }
    DeleteThis();
}

// Cuts the links that lead here: the parent's slot, the name index, the children's mParent and the
// target pair. Children are orphaned, not deleted, so Delete deals with them beforehand.
void HostNode::OnDelete()
{
    HostCore& core = HostCore::Get();
    Detach();
    core.UnindexName(this);
    for (HostNode* child : mChildren)
        if (child)
            child->mParent = nullptr;
    mChildren.clear();
    mHoles = 0;
    if (mTargetOf)
        mTargetOf->mTarget = nullptr;
    if (mTarget)
        mTarget->mTargetOf = nullptr;
}

HostObject* HostNode::GetObjectRef()
{
    if (Dead("HostNode::GetObjectRef"))
        return nullptr;
    return mObject;
}

void HostNode::SetObjectRef(HostObject* object)
{
    if (Dead("HostNode::SetObjectRef"))
        return;
    HostCore& core = HostCore::Get();
    if (object && object->IsDeleted()) {
        core.Fault(Format("HostNode::SetObjectRef of %s with a deleted object", Describe().c_str()));
        return;
    }
    if (core.Tracing())
        core.Trace("SetObjectRef %s %s", Describe().c_str(), object ? Format("#%d", object->Serial()).c_str() : "none");
    mObject = object;
}

ObjectState HostNode::EvalWorldState(HostTime)
{
    ObjectState state;
    if (Dead("HostNode::EvalWorldState") || !mObject)
        return state;
    // Evaluated gives null for a derived object that refers to nothing, so obj needs a test even
    // when the node has an object.
    state.obj = mObject->Evaluated();
    return state;
}

Controller* HostNode::GetTMController()
{
    if (Dead("HostNode::GetTMController"))
        return nullptr;
    return mTM;
}

bool HostNode::SetTMController(Controller* c)
{
    if (Dead("HostNode::SetTMController"))
        return false;
    if (!c || c->IsDeleted() || c->GetValueType() != ValueType::Transform)
        return false;
    mTM = c;
    c->SetOwnerNode(this);
    InvalidateTree();
    return true;
}

// Relies on a rule GetNodeTM keeps: above a node with a valid world, the nodes up to the root are
// marked valid too. An invalid node thus has nothing valid below it, and the walk can stop there.
void HostNode::InvalidateTree()
{
    if (!mWorldValid)
        return;
    std::vector<HostNode*> stack{this};
    while (!stack.empty()) {
        HostNode* node = stack.back();
        stack.pop_back();
        if (!node->mWorldValid)
            continue;
        node->mWorldValid = false;
        for (HostNode* child : node->mChildren)
            if (child)
                stack.push_back(child);
    }
}

Matrix3 HostNode::GetNodeTM(HostTime t, Interval* valid)
{
    if (Dead("HostNode::GetNodeTM"))
        return Matrix3(true);
    if (mRoot)
        return Matrix3(true);
    HostCore& core = HostCore::Get();
    unsigned long stamp = core.SceneStamp();
    // A changed scene stamp outdates the cached worlds throughout the tree without a walk over it.
    if (mWorldValid && mWorldTime == t && mWorldStamp == stamp) {
        if (valid)
            *valid &= Interval(t, t);
        return mWorld;
    }
    // Walk up to the first node whose world is known, then down again.
    std::vector<HostNode*> chain;
    for (HostNode* node = this; node && !node->mRoot; node = node->mParent) {
        if (node->mWorldValid && node->mWorldTime == t && node->mWorldStamp == stamp)
            break;
        chain.push_back(node);
    }
    Matrix3 world(true);
    // The chain holds at least this node, which has just failed the cache test. For root, A, B, C
    // in a line with A cached, the chain is C, B: world starts as A's, then passes through B and
    // C. Under the root or without a parent it starts as identity.
    HostNode* top = chain.back()->mParent;
    if (top && !top->mRoot)
        world = top->mWorld;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        HostNode* node = *it;
        Interval ignored = Forever();
        // Goes in holding the parent's world and comes back as the node's own, which is why the
        // chain is run from its far end.
        node->mTM->GetValue(t, &world, ignored, kRelative);
        node->mWorld = world;
        node->mWorldTime = t;
        node->mWorldStamp = stamp;
        node->mWorldValid = true;
    }
    if (valid)
        *valid &= Interval(t, t);
    return mWorld;
}

Matrix3 HostNode::GetParentTM(HostTime t)
{
    if (Dead("HostNode::GetParentTM"))
        return Matrix3(true);
    return mParent ? mParent->GetNodeTM(t) : Matrix3(true);
}

void HostNode::SetNodeTM(HostTime t, const Matrix3& tm)
{
    if (Dead("HostNode::SetNodeTM"))
        return;
    if (mRoot) {
        NotModelled("SetNodeTM");
        return;
    }
    if (HostCore::Get().Tracing())
        HostCore::Get().Trace("SetNodeTM %s t=%d", Describe().c_str(), t);
    // World is local times parent, so local is the wanted world times the parent's inverse. Under
    // a parent moved by (10, 0, 0), a wanted position of (15, 0, 0) gives a local one of (5, 0,
    // 0).
    Matrix3 local = tm * Inverse(GetParentTM(t));
    mTM->SetValue(t, &local);
    InvalidateTree();
}

Matrix3 HostNode::GetObjectTM(HostTime t)
{
    Matrix3 offset(true);
    offset.PreTranslate(mOffsetPosition);
    PreRotateMatrix(offset, mOffsetRotation);
    ApplyScaling(offset, mOffsetScale);
    // GetNodeTM leaves the offset out, so children do not inherit it; it moves this node's object
    // alone.
    return offset * GetNodeTM(t);
}

void HostNode::SetObjectOffsetPosition(const Point3& p)
{
    if (Dead("HostNode::SetObjectOffsetPosition"))
        return;
    if (HostCore::Get().Tracing())
        HostCore::Get().Trace("SetObjectOffsetPosition %s (%g %g %g)", Describe().c_str(), double(p.x), double(p.y),
                              double(p.z));
    mOffsetPosition = p;
}

void HostNode::SetObjectOffsetRotation(const Quat& q)
{
    if (Dead("HostNode::SetObjectOffsetRotation"))
        return;
    if (HostCore::Get().Tracing())
        HostCore::Get().Trace("SetObjectOffsetRotation %s quat(%g %g %g %g)", Describe().c_str(), double(q.x),
                              double(q.y), double(q.z), double(q.w));
    mOffsetRotation = q;
}

void HostNode::SetObjectOffsetScale(const ScaleValue& s)
{
    if (Dead("HostNode::SetObjectOffsetScale"))
        return;
    if (HostCore::Get().Tracing())
        HostCore::Get().Trace("SetObjectOffsetScale %s (%g %g %g)", Describe().c_str(), double(s.s.x), double(s.s.y),
                              double(s.s.z));
    mOffsetScale = s;
}

void HostNode::Hide(bool hidden)
{
    if (Dead("HostNode::Hide"))
        return;
    if (HostCore::Get().Tracing())
        HostCore::Get().Trace("Hide %s %d", Describe().c_str(), int(hidden));
    EditSettings().hidden = hidden;
}

void HostNode::SetBoneDisplay(int on)
{
    if (Dead("HostNode::SetBoneDisplay"))
        return;
    if (HostCore::Get().Tracing())
        HostCore::Get().Trace("SetBoneDisplay %s %d", Describe().c_str(), on);
    EditSettings().boneDisplay = on;
}

void HostNode::SetBoneOption(int n, int value, HostTime t)
{
    if (Dead("HostNode::SetBoneOption"))
        return;
    // Options count from 1, the array from 0: option 3 is kept in boneOptions[2].
    if (n < 1 || n > 6) {
        HostCore::Get().Fault(Format("HostNode::SetBoneOption %d not modelled on %s", n, Describe().c_str()));
        return;
    }
    if (HostCore::Get().Tracing())
        HostCore::Get().Trace("SetBoneOption %s %d=%d", Describe().c_str(), n, value);
    EditSettings().boneOptions[n - 1] = value;
    if (n == 1)
        EditSettings().boneOptionTime = t;
}

int HostNode::GetBoneOption(int n) const
{
    return n >= 1 && n <= 6 ? Settings().boneOptions[n - 1] : 0;
}

void HostNode::SetWireColor(unsigned long colour)
{
    if (!Dead("HostNode::SetWireColor"))
        EditSettings().wireColor = colour;
}

// The default is -1, so a 0 written here can be told from no write. The same holds for
// SetNodeSetting.
void HostNode::SetFurtherSwitch(int value)
{
    if (!Dead("HostNode::SetFurtherSwitch"))
        EditSettings().furtherSwitch = value;
}

void HostNode::SetNodeSetting(int value)
{
    if (!Dead("HostNode::SetNodeSetting"))
        EditSettings().nodeSetting = value;
}

void HostNode::UpdateBone(HostTime)
{
    if (!Dead("HostNode::UpdateBone"))
        ++EditSettings().boneUpdates;
}

Controller* HostNode::GetVisibilityController()
{
    if (Dead("HostNode::GetVisibilityController"))
        return nullptr;
    return mVisibility;
}

bool HostNode::SetVisibilityController(Controller* c)
{
    if (Dead("HostNode::SetVisibilityController"))
        return false;
    // Null is refused, so a visibility controller can be exchanged here but not taken away.
    if (!c || c->IsDeleted() || c->GetValueType() != ValueType::Float)
        return false;
    if (HostCore::Get().Tracing())
        HostCore::Get().Trace("SetVisibilityController %s %s", Describe().c_str(), Format("#%d", c->Serial()).c_str());
    mVisibility = c;
    return true;
}

float HostNode::GetVisibility(HostTime t)
{
    if (Dead("HostNode::GetVisibility"))
        return 1;
    return mVisibility ? mVisibility->GetFloat(t) : 1.0f;
}

MtlBase* HostNode::GetMaterial()
{
    if (Dead("HostNode::GetMaterial"))
        return nullptr;
    return mMaterial;
}

void HostNode::SetMaterial(MtlBase* material)
{
    if (Dead("HostNode::SetMaterial"))
        return;
    if (material && material->IsDeleted()) {
        HostCore::Get().Fault(Format("HostNode::SetMaterial of %s with a deleted material", Describe().c_str()));
        return;
    }
    if (HostCore::Get().Tracing())
        HostCore::Get().Trace("SetMaterial %s %s", Describe().c_str(),
                              material ? Format("#%d", material->Serial()).c_str() : "none");
    mMaterial = material;
}

HostNode* HostNode::GetTarget()
{
    if (Dead("HostNode::GetTarget"))
        return nullptr;
    return mTarget;
}

void HostNode::SetIsTarget(bool target)
{
    if (!Dead("HostNode::SetIsTarget"))
        EditSettings().isTarget = target;
}

// Clears the old target's back pointer before setting the new pair; null just ends the pairing.
// OnDelete uses both pointers to clear the far end.
void HostNode::BindTarget(HostNode* target)
{
    if (mTarget)
        mTarget->mTargetOf = nullptr;
    mTarget = target;
    if (target)
        target->mTargetOf = this;
}

void HostNode::Refresh()
{
    if (!Dead("HostNode::Refresh"))
        ++EditSettings().refreshes;
}

void HostNode::RefreshTree()
{
    if (!Dead("HostNode::RefreshTree"))
        ++EditSettings().treeRefreshes;
}

std::string HostNode::Describe() const
{
    return Format("node %s", sbhost::Quote(mName).c_str());
}

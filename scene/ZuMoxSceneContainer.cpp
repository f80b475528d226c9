/*
 * Builds, resets and tears down a scene, and runs take operations over the objects in it.
 * ForEachTakeObject is the common walk: FanOut uses it to apply one operation to each object and
 * gather failures, while the name queries use it directly. Take descriptions are kept apart from
 * the takes themselves, as copies accepted only for a name the walk can find. Clear and the
 * destructor share their helpers, and both begin with the characters, while the nodes those link
 * are still alive. Content, manager and settings may each be null, which is why they are tested
 * before use.
 */
#include "scene/ZuMoxSceneContainer.h"

#include "objects/ZuObjectList.h"
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxGenericNode.h"
#include "scene/ZuMoxGlobalCameraSettings.h"
#include "scene/ZuMoxGlobalLightSettings.h"
#include "scene/ZuMoxGlobalTimeSettings.h"
#include "scene/ZuMoxNameSet.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeWalk.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSceneInfo.h"
#include "scene/ZuMoxSceneKinds.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeInfo.h"
#include "scene/ZuMoxTakeNodeContainer.h"

#include <cstring>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// Indexed by EError. FanOut replaces this text with a message that names the take.
const char* const kErrorTexts[ZuMoxSceneContainer::eErrorCount] = {"Take error."};

// The media kinds of the content (ZuMoxSceneContent::GetMediaObject).
constexpr int kMaterials = 1;
constexpr int kTextures = 2;

// The comparison is exact, case included, and a take without a name is passed over.
bool HasTake(ZuMoxTakeNodeContainer* object, const char* name)
{
    for (int i = 0; i < object->GetTakeNodeCount(); ++i)
        if (const char* take = object->GetTakeNodeName(i); take && std::strcmp(take, name) == 0)
            return true;
    return false;
}

} // namespace

// Content, switcher node and settings are made in the body without throwing, so a scene can exist
// with some of them null. The switcher node also needs a manager.
ZuMoxSceneContainer::ZuMoxSceneContainer(ZuMoxSdkManager* manager)
    : m_manager(manager), m_content(nullptr), m_cameraSwitcherNode(nullptr), m_controlSetPlugs(16),
      m_characterPoses(16), m_poses(16), m_lightSettings(nullptr), m_cameraSettings(nullptr),
      m_timeSettings(nullptr), m_currentTakeName(""), m_takeInfos(16), m_error(kErrorTexts, eErrorCount)
{
    m_content = new (std::nothrow) ZuMoxSceneContent(manager);
    m_cameraSwitcherNode = manager ? manager->CreateNode("Camera Switcher") : nullptr;
    if (m_cameraSwitcherNode) {
        m_cameraSwitcherNode->SetVisibility(false);
        m_cameraSwitcherNode->SetShadingMode(1);
        m_cameraSwitcherNode->SetNodeAttribute(manager->CreateCameraSwitcher());
    }
    m_lightSettings = new (std::nothrow) ZuMoxGlobalLightSettings();
    m_cameraSettings = new (std::nothrow) ZuMoxGlobalCameraSettings(manager, this);
    m_timeSettings = new (std::nothrow) ZuMoxGlobalTimeSettings();
}

// The order matters: characters, then the content, then what the manager destroys, then the arrays
// and settings. Poses are only dropped from the list, since the scene does not own them.
ZuMoxSceneContainer::~ZuMoxSceneContainer()
{
    // Characters go while the nodes they link still live.
    DestroyCharacters();
    if (m_content) {
        // Nothing may reach the content through a pointer of its own once
        // it is gone.
        DetachListedObjects();
        m_content->ClearContent();
        delete m_content;
        // Later steps that ask for the root or the content's objects now find null instead of a
        // deleted content.
        m_content = nullptr;
    }
    if (m_cameraSwitcherNode && m_manager)
        m_manager->DestroyNode(m_cameraSwitcherNode, true);
    if (m_sceneInfo && m_manager)
        m_manager->DestroySceneInfo(m_sceneInfo);
    DeleteControlSetPlugs();
    DeleteCharacterPoses();
    m_poses.Clear();
    delete m_lightSettings;
    delete m_cameraSettings;
    delete m_timeSettings;
    DeleteTakeInfoArray(m_takeInfos);
}

ZuMoxNode* ZuMoxSceneContainer::GetRootNode() const
{
    return m_content ? m_content->GetRootNode() : nullptr;
}

bool ZuMoxSceneContainer::SetCameraSwitcherNode(ZuMoxNode* node)
{
    if (!node)
        return false;
    if (node == m_cameraSwitcherNode)
        return true;
    // The old node is destroyed together with its children, so a new node at any depth below it
    // would go too. With old above A above node, the walk passes A, meets old, and cuts node from
    // A; A still goes with the old tree.
    for (ZuMoxNode* above = node->GetParent(); above; above = above->GetParent())
        if (above == m_cameraSwitcherNode) {
            node->GetParent()->RemoveChild(node);
            break;
        }
    // Without a manager the old node is merely forgotten.
    if (m_cameraSwitcherNode && m_manager)
        m_manager->DestroyNode(m_cameraSwitcherNode, true);
    m_cameraSwitcherNode = node;
    return true;
}

void ZuMoxSceneContainer::Clear()
{
    DestroyCharacters();
    ZuMoxNode* switcher = m_cameraSwitcherNode;
    // A switcher node somewhere below the root would be destroyed with its branch in the next
    // loop, yet it is still used further down.
    if (switcher && switcher->GetParent())
        switcher->GetParent()->RemoveChild(switcher);
    ZuMoxNode* root = GetRootNode();
    if (root && m_manager) {
        // Goes from the last child to the first. With three children, child 2 is taken out and at
        // most two may remain before child 1 follows; if three are still there, the loop ends.
        for (int count = root->GetChildCount(); count > 0; --count) {
            ZuMoxNode* child = root->GetChild(count - 1);
            root->RemoveChild(child);
            m_manager->DestroyNode(child, true);
            if (root->GetChildCount() >= count)
                break;
        }
    }
    // Only take node 0 stays on the root and the switcher. Of three take nodes, index 2 goes first
    // and then 1, so the indices still to be visited do not shift.
    for (ZuMoxNode* node : {root, switcher}) {
        if (!node)
            continue;
        // A refused removal must not spin.
        for (int count = node->GetTakeNodeCount(); count > 1 && node->RemoveTakeNode(count - 1); --count) {
        }
    }
    // These are the values the constructor gives a new switcher node, so the two places must
    // change together. The switcher attribute itself is kept and only its camera index reset.
    if (switcher) {
        switcher->SetName("Camera Switcher");
        switcher->SetVisibility(false);
        switcher->SetShadingMode(1);
        if (ZuMoxCameraSwitcher* attribute = switcher->GetCameraSwitcher())
            attribute->SetDefaultCameraIndex(0);
    }
    if (m_sceneInfo && m_manager)
        m_manager->DestroySceneInfo(m_sceneInfo);
    // Cleared so that neither the getter nor the destructor meets information already destroyed.
    m_sceneInfo = nullptr;
    DeleteControlSetPlugs();
    DeleteCharacterPoses();
    m_poses.Clear();
    DestroyTakeNodeContainers();
    // The settings objects are reset in place, so pointers obtained from the getters still lead to
    // them.
    if (m_lightSettings)
        m_lightSettings->Reset();
    if (m_cameraSettings)
        m_cameraSettings->Reset();
    if (m_timeSettings)
        m_timeSettings->Reset();
    m_currentTakeName = "";
    DeleteTakeInfoArray(m_takeInfos);
}

// A container listed more than once, or one whose own content pointer names
// another content, would not leave through its SetSceneContent: each goes
// from this content outright, from a copy of the list.
void ZuMoxSceneContainer::DestroyTakeNodeContainers()
{
    if (!m_content)
        return;
    // Removal changes the content's list, so the loop that removes runs over a copy instead of the
    // list itself.
    ZuArrayTemplate<ZuMoxTakeNodeContainer*> containers(64);
    for (int i = 0; i < m_content->GetTakeNodeContainerCount(); ++i)
        if (containers.AddDoubling(m_content->GetTakeNodeContainer(i)) < 0)
            break;
    for (int i = 0; i < containers.GetCount(); ++i) {
        ZuMoxTakeNodeContainer* container = containers[i];
        // Repeats only while the refusal is eTakeNodeContainerStillInUse; success or a different
        // error ends it.
        while (!m_content->RemoveTakeNodeContainer(container) &&
               m_content->GetLastErrorID() == ZuMoxSceneContent::eTakeNodeContainerStillInUse) {
        }
        // Containers that are not generic nodes only leave the list; they are not destroyed here.
        auto* generic = dynamic_cast<ZuMoxGenericNode*>(container);
        if (!generic)
            continue;
        if (generic->GetSceneContent() == m_content)
            generic->SetSceneContent(nullptr);
        if (m_manager)
            m_manager->DestroyGenericNode(generic);
    }
    // What a pass could not remove (memory for the copy ran out) goes as a
    // list entry only.
    while (m_content->GetTakeNodeContainerCount() > 0) {
        ZuMoxTakeNodeContainer* left = m_content->GetTakeNodeContainer(0);
        // Each round must shorten the list. If three entries were there before and three remain,
        // the loop stops instead of trying the first one for ever.
        int before = m_content->GetTakeNodeContainerCount();
        while (!m_content->RemoveTakeNodeContainer(left) &&
               m_content->GetLastErrorID() == ZuMoxSceneContent::eTakeNodeContainerStillInUse) {
        }
        if (auto* generic = dynamic_cast<ZuMoxGenericNode*>(left); generic && generic->GetSceneContent() == m_content)
            generic->SetSceneContent(nullptr);
        if (m_content->GetTakeNodeContainerCount() >= before)
            break;
    }
}

// Content

int ZuMoxSceneContainer::GetTakeNodeContainerCount() const
{
    return m_content ? m_content->GetTakeNodeContainerCount() : 0;
}

ZuMoxTakeNodeContainer* ZuMoxSceneContainer::GetTakeNodeContainer(int index) const
{
    return m_content ? m_content->GetTakeNodeContainer(index) : nullptr;
}

// The node is told its content instead of being put on the list directly, so that its own pointer
// takes part in the change.
bool ZuMoxSceneContainer::AddGenericNode(ZuMoxGenericNode* node)
{
    return node && m_content && node->SetSceneContent(m_content);
}

// Works through the node's own pointer, whichever scene that names. No scene is compared, which is
// why the method can be static.
bool ZuMoxSceneContainer::RemoveGenericNode(ZuMoxGenericNode* node)
{
    return node && node->SetSceneContent(nullptr);
}

// The object list holds property holders, so each is asked for the container behind it. Objects of
// other classes and holders without a container are left out. When the array cannot grow, it keeps
// what was gathered so far and the caller gets no sign of it.
void ZuMoxSceneContainer::FillListedObjects(ZuArrayTemplate<ZuMoxTakeNodeContainer*>& objects) const
{
    objects.Clear();
    ZuGenericObjectList* list = m_content ? m_content->GetObjectList() : nullptr;
    for (int i = 0; list && i < list->GetSrcCount(); ++i) {
        auto* holder = dynamic_cast<ZuMoxPropertyHandler*>(list->GetSrcObject(i));
        if (ZuMoxTakeNodeContainer* owner = holder ? holder->GetTakeNodeContainer() : nullptr)
            if (objects.AddDoubling(owner) < 0)
                return;
    }
}

// Poses

ZuMoxPose* ZuMoxSceneContainer::GetPose(int index) const
{
    return m_poses.IsValidIndex(index) ? m_poses[index] : nullptr;
}

// The search before the add is what keeps a pose from being listed twice.
bool ZuMoxSceneContainer::AddPose(ZuMoxPose* pose)
{
    return pose && m_poses.Find(pose) < 0 && m_poses.Add(pose) >= 0;
}

bool ZuMoxSceneContainer::RemovePose(ZuMoxPose* pose)
{
    return m_poses.Remove(pose);
}

bool ZuMoxSceneContainer::RemovePoseAt(int index)
{
    if (!m_poses.IsValidIndex(index))
        return false;
    m_poses.RemoveAt(index);
    return true;
}

// Takes

// The switcher node, the nodes, textures and materials; then the take-node
// containers with the constraints and characters, or with every owner of
// the object list. Visit answers whether to go on.
template <class Visit>
void ZuMoxSceneContainer::ForEachTakeObject(ETakeObjects objects, Visit visit) const
{
    // A visitor that answers false ends the whole walk, not just the current group. Nodes, media
    // and containers are passed on without a null test, so each visitor must make its own.
    if (m_cameraSwitcherNode && !visit(static_cast<ZuMoxTakeNodeContainer*>(m_cameraSwitcherNode)))
        return;
    if (!m_content)
        return;
    for (int i = 0; i < m_content->GetNodeCount(); ++i)
        if (!visit(static_cast<ZuMoxTakeNodeContainer*>(m_content->GetNode(i))))
            return;
    // Textures come before materials, which also fixes the order in which FillTakeNameArray meets
    // their names.
    for (int kind : {kTextures, kMaterials})
        for (int i = 0; i < m_content->GetMediaCount(kind); ++i)
            if (!visit(m_content->GetMediaObject(kind, i)))
                return;
    if (objects == eMediaTakeObjects)
        return;
    for (int i = 0; i < m_content->GetTakeNodeContainerCount(); ++i)
        if (!visit(m_content->GetTakeNodeContainer(i)))
            return;
    const int constraintClass = GetSceneLaterKinds().mConstraintHolderClassId;
    ZuGenericObjectList* list = m_content->GetObjectList();
    for (int i = 0; list && i < list->GetSrcCount(); ++i) {
        auto* holder = dynamic_cast<ZuMoxPropertyHandler*>(list->GetSrcObject(i));
        // For eNamedTakeObjects only holders of the constraint class count, and none at all when
        // the class id is negative. eEveryTakeObject lets each holder through, so a deformer is
        // reached by MakeTakeCurrent but not by HasTakeName.
        if (!holder || (objects == eNamedTakeObjects && (constraintClass < 0 || !holder->IsA(constraintClass))))
            continue;
        if (ZuMoxTakeNodeContainer* owner = holder->GetTakeNodeContainer())
            if (!visit(owner))
                return;
    }
}

template <class Operation>
bool ZuMoxSceneContainer::FanOut(ETakeObjects objects, const char* failure, const char* name, Operation operation)
{
    // One failure does not stop the walk, and nothing is undone: objects that succeeded keep the
    // change. A null object is no failure, and with nothing to visit the answer is true.
    bool all = true;
    ForEachTakeObject(objects, [&](ZuMoxTakeNodeContainer* object) {
        if (object && !operation(object))
            all = false;
        return true;
    });
    // Success leaves an earlier error text in place, so callers should go by the return value.
    if (!all) {
        ZuString message(failure);
        message += name ? name : "";
        m_error.SetCodeAndText(eTakeError, message);
    }
    return all;
}

bool ZuMoxSceneContainer::AddTakeToAll(const char* name)
{
    return FanOut(eMediaTakeObjects, "At least one node, texture or material already has a take called ", name,
                  [name](ZuMoxTakeNodeContainer* object) { return object->CreateTakeNode(name) != nullptr; });
}

// An object without the take makes the result false, but the others still lose theirs: with the
// take on A and not on B, A's is removed and false comes back. The take descriptions and the
// current take name are not touched.
bool ZuMoxSceneContainer::RemoveTakeFromAll(const char* name)
{
    return FanOut(eMediaTakeObjects, "Not all nodes, textures and materials have a take called ", name,
                  [name](ZuMoxTakeNodeContainer* object) { return object->RemoveTakeNode(name); });
}

// Null is stored as an empty name, while the objects are handed the null itself.
bool ZuMoxSceneContainer::MakeTakeCurrent(const char* name)
{
    m_currentTakeName = name ? name : "";
    return FanOut(eEveryTakeObject, "Not all nodes have a take node called ", name,
                  [name](ZuMoxTakeNodeContainer* object) { return object->SetCurrentTakeNode(name); });
}

// The array must hold only strings made with new, or nulls, because its old entries are deleted
// first.
void ZuMoxSceneContainer::FillTakeNameArray(ZuArrayTemplate<ZuString*>& names) const
{
    for (int i = 0; i < names.GetCount(); ++i)
        delete names[i];
    names.Clear();
    ZuMoxNameSet seen;
    ForEachTakeObject(eNamedTakeObjects, [&](ZuMoxTakeNodeContainer* object) {
        if (!object)
            return true;
        for (int i = 0; i < object->GetTakeNodeCount(); ++i) {
            const char* take = object->GetTakeNodeName(i);
            // Add answers true only for a name not seen before. A switcher with take T0 and a node
            // with T0 and T1 give T0, T1.
            if (!take || !seen.Add(take))
                continue;
            // A copy that cannot be appended has no other owner and is deleted here. When memory
            // runs out, a name may thus be absent from the result.
            ZuString* copy = new (std::nothrow) ZuString(take);
            if (copy && names.AddDoubling(copy) < 0)
                delete copy;
        }
        return true;
    });
}

bool ZuMoxSceneContainer::HasTakeName(const char* name) const
{
    if (!name)
        return false;
    bool found = false;
    ForEachTakeObject(eNamedTakeObjects, [&](ZuMoxTakeNodeContainer* object) {
        // The result is overwritten for each object, which works only because the walk ends at the
        // first hit.
        found = object && HasTake(object, name);
        return !found;
    });
    return found;
}

ZuMoxTakeInfo* ZuMoxSceneContainer::GetTakeInfo(const char* name) const
{
    // A null name fails the loop condition at once and gives null.
    for (int i = 0; name && i < m_takeInfos.GetCount(); ++i)
        if (m_takeInfos[i] && m_takeInfos[i]->mName == name)
            return m_takeInfos[i];
    return nullptr;
}

ZuMoxTakeInfo* ZuMoxSceneContainer::GetTakeInfoAt(int index) const
{
    return m_takeInfos.IsValidIndex(index) ? m_takeInfos[index] : nullptr;
}

// Some object must already have the take, so takes are created before they are described. A take
// found only on a deformer is not enough, since HasTakeName does not look there.
bool ZuMoxSceneContainer::SetTakeInfo(const ZuMoxTakeInfo& info)
{
    if (!HasTakeName(info.mName))
        return false;
    if (ZuMoxTakeInfo* existing = GetTakeInfo(info.mName)) {
        // The caller may pass the stored description itself, obtained from GetTakeInfo and edited
        // in place; there is then nothing to copy.
        if (existing != &info)
            *existing = info;
        return true;
    }
    ZuMoxTakeInfo* copy = new (std::nothrow) ZuMoxTakeInfo(info);
    // The array takes ownership only when Add succeeds; otherwise the copy is deleted, which does
    // nothing for null.
    if (!copy || m_takeInfos.Add(copy) < 0) {
        delete copy;
        return false;
    }
    return true;
}

// Conversion passes of the scene folder

void ZuMoxSceneContainer::FixSkeletonInheritType(ZuMoxNode* node)
{
    ZuMoxWalkBelow(node, [](ZuMoxNode* child, ZuMoxNode* parent) {
        // This start value differs from eInheritRrs, so a node whose type is not written by the
        // call below stays as it is.
        ETransformInheritType type = eInheritRrSs;
        // A skeleton node under another skeleton node is left alone, so in an unbroken chain only
        // the topmost can change.
        if (child->GetOldModelMark() && child->GetSkeleton() && parent && !parent->GetSkeleton()) {
            child->GetTransformInheritType(type);
            if (type == eInheritRrs)
                child->SetTransformInheritType(eInheritRSrs);
        }
        // The walk goes on below changed and unchanged nodes alike, since marked skeletons may
        // start at any depth.
        return ZuMoxWalkStep::eDescend;
    });
}

} // namespace moxsdk_2005_08_beta1

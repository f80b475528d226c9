/*
 * Keeps the membership of one scene: which nodes, media, take-node containers, deformers and
 * constraints belong to it. Nodes sit in a list and point back to the content. Media and
 * containers go through ZuMoxUseList, which counts uses. Deformers and constraints share one
 * object list and are told apart only on reading, by holder class and the hooks of
 * GetSceneLaterKinds. Failures that have a code put it in m_error, and successful calls leave the
 * earlier code standing. The constructor enters the root node; ClearContent cuts the back pointers
 * before it empties the lists.
 */
#include "scene/ZuMoxSceneContent.h"

#include "objects/ZuObjectList.h"
#include "scene/ZuMoxGenericNode.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNameSet.h"
#include "scene/ZuMoxNodeFinder.h"
#include "scene/ZuMoxNodeWalk.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSceneKinds.h"
#include "scene/ZuMoxSdkManager.h"

#include <cstring>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// Indexed by EError, so the order must follow the enum: eVideoNameClash is 10 and its text is the
// eleventh entry.
const char* const kErrorTexts[ZuMoxSceneContent::eErrorCount] = {
    "Node is null.",
    "Node is already owned by the entity.",
    "Node does not belong to the entity.",
    "Parameter is out of range.",
    "Material still in use.",
    "Material not found.",
    "Texture still in use.",
    "Texture not found.",
    "Video still in use.",
    "Video not found.",
    "Video name clash.",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

// The owner of a listed holder.
ZuMoxTakeNodeContainer* OwnerOf(ZuObject* holder)
{
    // The IsA test is what makes the static_cast valid. A null holder or one of another class
    // gives null, so callers must expect a null owner.
    return holder && holder->IsA(ZuMoxPropertyHandler::ClassId())
               ? static_cast<ZuMoxPropertyHandler*>(holder)->GetTakeNodeContainer()
               : nullptr;
}

bool IsOfClass(ZuObject* holder, int classId)
{
    // A negative class id stands for a class that is not known and matches no holder.
    return holder && classId >= 0 && holder->IsA(classId);
}

} // namespace

// Use lists

int ZuMoxUseList::Place(const ZuMoxTakeNodeContainer* object) const
{
    // Gives a position in the index, not a slot number; At turns it into the number of an m_counts
    // slot, negative when the object is not listed.
    return m_index.Place(ZuMoxHashPointer(object), [this, object](int number) { return m_counts[number].mObject == object; });
}

unsigned ZuMoxUseList::HashOf(int number) const
{
    // The index holds only slot numbers, so the hash is worked out again from the slot's object.
    // The slot must therefore keep its object for as long as its number is in the index.
    return ZuMoxHashPointer(m_counts[number].mObject);
}

int ZuMoxUseList::GetUses(const ZuMoxTakeNodeContainer* object) const
{
    int number = object ? m_index.At(Place(object)) : -1;
    return number >= 0 ? m_counts[number].mUses : 0;
}

bool ZuMoxUseList::AddUse(ZuMoxTakeNodeContainer* object)
{
    if (!object)
        return false;
    // An object listed already only gains a use and keeps its position in the order.
    if (int number = m_index.At(Place(object)); number >= 0) {
        ++m_counts[number].mUses;
        return true;
    }
    // Room in the index is made before a slot is taken, so a failure here leaves the lists as they
    // were.
    if (!m_index.Reserve([this](int number) { return HashOf(number); }))
        return false;
    bool reused = m_free.GetCount() > 0;
    // A freed slot is taken before the array grows: with slots 0, 1 and 2 in use and 1 given up,
    // the next new object gets 1 again.
    int number = reused ? m_free.GetLast() : m_counts.AddDoubling(Count{nullptr, 0});
    if (number < 0 || !m_order.Append(object))
        return false;
    // The number leaves the free list only once Append has succeeded; a failed Append keeps it
    // there for the next object.
    if (reused)
        m_free.RemoveLast();
    m_counts[number] = Count{object, 1};
    // The place is looked up here and not carried over from the first lookup, because Reserve may
    // have rearranged the index.
    m_index.Set(Place(object), number);
    return true;
}

int ZuMoxUseList::RemoveUse(const ZuMoxTakeNodeContainer* object)
{
    int place = object ? Place(object) : -1;
    int number = m_index.At(place);
    if (number < 0)
        return -1;
    // With 2 uses the first call ends here and answers 1; the second brings the count to 0 and
    // goes on to unlist the object.
    if (--m_counts[number].mUses > 0)
        return m_counts[number].mUses;
    // Must come before mObject is set to null, since HashOf reads the object of a slot that is
    // still indexed.
    m_index.Erase(place, [this](int n) { return HashOf(n); });
    m_order.Remove(object);
    m_counts[number].mObject = nullptr;
    // Without room to keep it for reuse the slot merely stays unused.
    m_free.AddDoubling(number);
    return 0;
}

ZuMoxTakeNodeContainer* ZuMoxUseList::FindNamed(const char* name, int* index) const
{
    // A scan in joining order that asks each object for its name now, so a rename needs no update
    // here. Of two equal names the earlier one wins, and a null name skips the loop and ends as
    // not found.
    for (int i = 0; name && i < m_order.GetCount(); ++i) {
        ZuMoxTakeNodeContainer* object = m_order.GetAt(i);
        if (std::strcmp(object->GetName(), name) == 0) {
            if (index)
                *index = i;
            return object;
        }
    }
    if (index)
        *index = -1;
    return nullptr;
}

void ZuMoxUseList::Clear()
{
    // All four go together: m_index and m_free hold numbers of m_counts slots, and would point at
    // nothing if only some were emptied.
    m_order.Clear();
    m_counts.Clear();
    m_free.Clear();
    m_index.Clear();
}

// Construction

ZuMoxSceneContent::ZuMoxSceneContent(ZuMoxSdkManager* manager)
    : m_root(nullptr), m_objects(new (std::nothrow) ZuGenericObjectList()), m_error(kErrorTexts, eErrorCount)
{
    // Without a manager, or when the node does not accept this content, the scene has no root and
    // m_root stays null.
    ZuMoxNode* root = manager ? manager->CreateNode("RootNode") : nullptr;
    if (root && root->SetSceneContent(this, true))
        m_root = root;
}

ZuMoxSceneContent::~ZuMoxSceneContent()
{
    // Comes first because it still disconnects the sources of m_objects, which is destroyed next.
    ClearContent();
    if (m_objects)
        m_objects->Destroy();
}

void ZuMoxSceneContent::ClearContent()
{
    auto forget = GetSceneLaterKinds().mForgetSceneContent;
    // The back pointers are reset directly and not through RemoveNode, which would take nodes out
    // of the list while it is being walked.
    m_nodes.ForEach([forget](ZuMoxNode* node) {
        node->m_content = nullptr;
        // The geometry attribute is asked for only when a forget hook is set.
        if (ZuMoxNodeAttribute* geometry = forget ? node->GetGeometryAttribute() : nullptr)
            forget(geometry);
        return true;
    });
    // Generic nodes let go of a content that may go next.
    for (int i = 0; i < m_containers.GetCount(); ++i)
        if (auto* generic = dynamic_cast<ZuMoxGenericNode*>(m_containers.GetAt(i));
            generic && generic->GetSceneContent() == this)
            generic->ForgetSceneContent();
    m_root = nullptr;
    m_nodes.Clear();
    m_materials.Clear();
    m_textures.Clear();
    m_videos.Clear();
    m_containers.Clear();
    if (m_objects)
        m_objects->DisconnectAllSrc();
}

// Nodes

ZuMoxNode* ZuMoxSceneContent::GetNode(int index)
{
    ZuMoxNode* node = m_nodes.GetAt(index);
    if (!node)
        m_error.SetCode(eOutOfRange);
    return node;
}

bool ZuMoxSceneContent::AddNode(ZuMoxNode* node)
{
    if (!node) {
        m_error.SetCode(eNodeIsNull);
        return false;
    }
    // A node is listed exactly where its content pointer says; one of
    // another scene is owned there: it moves with its subtree.
    if (node->m_content) {
        m_error.SetCode(eNodeAlreadyOwned);
        return false;
    }
    // The back pointer is set only after the node is in the list, so a failed Append leaves the
    // node without a content and free to be added again. That failure sets no code.
    if (!m_nodes.Append(node))
        return false;
    node->m_content = this;
    return true;
}

bool ZuMoxSceneContent::RemoveNode(ZuMoxNode* node)
{
    if (!node) {
        m_error.SetCode(eNodeIsNull);
        return false;
    }
    // Removal is also the membership test: a node of another scene is not in this list, so it is
    // refused with its own content pointer untouched. Only this one node leaves; its children are
    // not visited here.
    if (!m_nodes.Remove(node)) {
        m_error.SetCode(eNodeNotOwned);
        return false;
    }
    node->m_content = nullptr;
    // Otherwise GetRootNode would go on handing out a node that is no longer listed.
    if (node == m_root)
        m_root = nullptr;
    return true;
}

void ZuMoxSceneContent::FillNodeArrayByAttributeType(ZuArrayTemplate<ZuMoxNode*>& nodes, int attributeType,
                                                     bool walkTree)
{
    // Whatever the caller had in the array is dropped, even when no node matches.
    nodes.Clear();
    auto take = [&nodes, attributeType](ZuMoxNode* node) {
        if (node->GetAttributeOfType(attributeType))
            nodes.AddDoubling(node);
        return true;
    };
    // The tree walk starts at m_root and so meets only nodes below it, while the list also covers
    // members that do not hang under the root.
    if (walkTree)
        ZuMoxWalkSubtree(m_root, take);
    else
        m_nodes.ForEach(take);
}

// Materials, textures and videos

ZuMoxTakeNodeContainer* ZuMoxSceneContent::ListedAt(const ZuMoxUseList& list, int index)
{
    ZuMoxTakeNodeContainer* object = list.GetAt(index);
    if (!object)
        m_error.SetCode(eOutOfRange);
    return object;
}

ZuMoxTakeNodeContainer* ZuMoxSceneContent::FindNamed(const ZuMoxUseList& list, const char* name, int notFound,
                                                     int* index)
{
    ZuMoxTakeNodeContainer* object = list.FindNamed(name, index);
    if (!object)
        m_error.SetCode(notFound);
    return object;
}

bool ZuMoxSceneContent::RemoveUse(ZuMoxUseList& list, ZuMoxTakeNodeContainer* object, int stillInUse, int notFound)
{
    // False does not mean that nothing changed. With 2 uses the first call takes one off and
    // answers false with the still-in-use code; the second reaches 0 and answers true. Only the
    // not-found code means the list was left alone.
    int left = list.RemoveUse(object);
    if (left != 0)
        m_error.SetCode(left < 0 ? notFound : stillInUse);
    return left == 0;
}

int ZuMoxSceneContent::FindMaterialIndex(const ZuString& name)
{
    // Only the index is wanted here; a miss leaves it at -1 and sets the not-found code.
    int index = -1;
    FindNamed(m_materials, name, eMaterialNotFound, &index);
    return index;
}

bool ZuMoxSceneContent::AddMaterial(ZuMoxTakeNodeContainer* material)
{
    m_materials.AddUse(material);
    return true;
}

bool ZuMoxSceneContent::RemoveMaterial(ZuMoxTakeNodeContainer* material)
{
    return RemoveUse(m_materials, material, eMaterialStillInUse, eMaterialNotFound);
}

int ZuMoxSceneContent::FindTextureIndex(const ZuString& name)
{
    int index = -1;
    FindNamed(m_textures, name, eTextureNotFound, &index);
    return index;
}

bool ZuMoxSceneContent::AddTexture(ZuMoxTakeNodeContainer* texture)
{
    m_textures.AddUse(texture);
    return true;
}

bool ZuMoxSceneContent::RemoveTexture(ZuMoxTakeNodeContainer* texture)
{
    return RemoveUse(m_textures, texture, eTextureStillInUse, eTextureNotFound);
}

int ZuMoxSceneContent::FindVideoIndex(const ZuString& name)
{
    int index = -1;
    FindNamed(m_videos, name, eVideoNotFound, &index);
    return index;
}

bool ZuMoxSceneContent::AddVideo(ZuMoxTakeNodeContainer* video)
{
    if (!video)
        return false;
    // A video listed already counts one more use; another of its name is
    // a clash.
    if (m_videos.GetUses(video) == 0 && m_videos.FindNamed(video->GetName())) {
        m_error.SetCode(eVideoNameClash);
        return false;
    }
    m_videos.AddUse(video);
    return true;
}

bool ZuMoxSceneContent::RemoveVideo(ZuMoxTakeNodeContainer* video)
{
    return RemoveUse(m_videos, video, eVideoStillInUse, eVideoNotFound);
}

ZuMoxUseList* ZuMoxSceneContent::MediaList(int kind)
{
    return const_cast<ZuMoxUseList*>(static_cast<const ZuMoxSceneContent*>(this)->MediaList(kind));
}

const ZuMoxUseList* ZuMoxSceneContent::MediaList(int kind) const
{
    switch (kind) {
    case ZuMoxNodeFinderDuplicateName::eCheckMaterials:
        return &m_materials;
    case ZuMoxNodeFinderDuplicateName::eCheckTextures:
        return &m_textures;
    case ZuMoxNodeFinderDuplicateName::eCheckVideos:
        return &m_videos;
    default:
        // An unknown kind has no list, so the count above it reads 0 and the object null.
        return nullptr;
    }
}

int ZuMoxSceneContent::GetMediaCount(int kind) const
{
    const ZuMoxUseList* list = MediaList(kind);
    return list ? list->GetCount() : 0;
}

ZuMoxTakeNodeContainer* ZuMoxSceneContent::GetMediaObject(int kind, int index) const
{
    const ZuMoxUseList* list = MediaList(kind);
    // Unlike the typed getters this one is const and sets no code for an index outside the list.
    return list ? list->GetAt(index) : nullptr;
}

bool ZuMoxSceneContent::AddMediaUse(int kind, ZuMoxTakeNodeContainer* object)
{
    // Goes through the typed methods and not straight to the lists, so that a video still passes
    // the name check of AddVideo.
    switch (kind) {
    case ZuMoxNodeFinderDuplicateName::eCheckMaterials:
        return AddMaterial(object);
    case ZuMoxNodeFinderDuplicateName::eCheckTextures:
        return AddTexture(object);
    case ZuMoxNodeFinderDuplicateName::eCheckVideos:
        return AddVideo(object);
    default:
        return false;
    }
}

bool ZuMoxSceneContent::RemoveMediaUse(int kind, ZuMoxTakeNodeContainer* object)
{
    switch (kind) {
    case ZuMoxNodeFinderDuplicateName::eCheckMaterials:
        return RemoveMaterial(object);
    case ZuMoxNodeFinderDuplicateName::eCheckTextures:
        return RemoveTexture(object);
    case ZuMoxNodeFinderDuplicateName::eCheckVideos:
        return RemoveVideo(object);
    default:
        return false;
    }
}

// Take-node containers

ZuMoxTakeNodeContainer* ZuMoxSceneContent::FindTakeNodeContainer(const char* fullName) const
{
    return m_containers.FindNamed(fullName);
}

bool ZuMoxSceneContent::AddTakeNodeContainer(ZuMoxTakeNodeContainer* container)
{
    m_containers.AddUse(container);
    return true;
}

bool ZuMoxSceneContent::RemoveTakeNodeContainer(ZuMoxTakeNodeContainer* container)
{
    return RemoveUse(m_containers, container, eTakeNodeContainerStillInUse, eTakeNodeContainerNotFound);
}

// Deformers, constraints and characters

bool ZuMoxSceneContent::AddListed(ZuMoxTakeNodeContainer* object)
{
    ZuMoxPropertyHandler* holder = object ? object->GetPropertyHandler() : nullptr;
    // The list holds the property handler, not the object. Entries are not counted: a second add
    // is refused, and one removal is enough to unlist.
    if (!holder || !m_objects || m_objects->IsConnectedSrc(holder))
        return false;
    return m_objects->ConnectSrc(holder);
}

bool ZuMoxSceneContent::RemoveListed(ZuMoxTakeNodeContainer* object, int notFound)
{
    if (!object)
        return true;
    ZuMoxPropertyHandler* holder = object->GetPropertyHandler();
    // DisconnectSrc answering false is taken to mean that the holder was not listed, so no
    // separate lookup is made.
    if (!holder || !m_objects || !m_objects->DisconnectSrc(holder)) {
        m_error.SetCode(notFound);
        return false;
    }
    return true;
}

bool ZuMoxSceneContent::AddDeformer(ZuMoxTakeNodeContainer* deformer)
{
    // The kind is not checked on entry; the walks below sort the shared list by holder class.
    return AddListed(deformer);
}

bool ZuMoxSceneContent::RemoveDeformer(ZuMoxTakeNodeContainer* deformer)
{
    return RemoveListed(deformer, eDeformerNotFound);
}

bool ZuMoxSceneContent::AddConstraint(ZuMoxTakeNodeContainer* constraint)
{
    return AddListed(constraint);
}

bool ZuMoxSceneContent::RemoveConstraint(ZuMoxTakeNodeContainer* constraint)
{
    return RemoveListed(constraint, eConstraintNotFound);
}

template <class Visit>
void ZuMoxSceneContent::ForEachDeformer(int kind, Visit visit) const
{
    const ZuMoxSceneLaterKinds& kinds = GetSceneLaterKinds();
    // A kind outside 0 to 2 visits nothing, which makes its count 0.
    if (!m_objects || kind < eAnyDeformer || kind > eClusterDeformer)
        return;
    for (int i = 0; i < m_objects->GetSrcCount(); ++i) {
        ZuObject* holder = m_objects->GetSrcObject(i);
        if (!IsOfClass(holder, kinds.mDeformerHolderClassId))
            continue;
        ZuMoxTakeNodeContainer* owner = OwnerOf(holder);
        // For eAnyDeformer the holder class alone decides, so visit may receive a null owner. A
        // skin or cluster needs both an owner and the hook that tells its kind.
        if (kind != eAnyDeformer && !(owner && kinds.mDeformerKind && kinds.mDeformerKind(owner) == kind))
            continue;
        if (!visit(owner))
            return;
    }
}

template <class Visit>
void ZuMoxSceneContent::ForEachConstraint(int kind, Visit visit) const
{
    const ZuMoxSceneLaterKinds& kinds = GetSceneLaterKinds();
    if (!m_objects)
        return;
    // Kind -1 keeps the general holder class. Kind 3 asks the hook: a class id of 0 or more
    // filters by that class, while -1 sets all, and then deformers are visited too.
    int classId = kinds.mConstraintHolderClassId;
    if (kind >= 0)
        classId = kinds.mConstraintClassId ? kinds.mConstraintClassId(kind) : -1;
    // Every constraint holder, or the holder class of the kind; a kind
    // without one takes every object listed.
    bool all = kind >= 0 && classId < 0;
    for (int i = 0; i < m_objects->GetSrcCount(); ++i) {
        ZuObject* holder = m_objects->GetSrcObject(i);
        if (!all && !IsOfClass(holder, classId))
            continue;
        if (!visit(OwnerOf(holder)))
            return;
    }
}

namespace {

// The number of owners a walk of the object list meets, and the index-th.
template <class Walk>
int CountOf(Walk walk)
{
    int count = 0;
    // The visitor is passed along by value, so it captures by reference for the result to reach
    // this function. Null owners are counted too, which keeps the count in step with the indices
    // of NthOf.
    walk([&count](ZuMoxTakeNodeContainer*) {
        ++count;
        return true;
    });
    return count;
}

template <class Walk>
ZuMoxTakeNodeContainer* NthOf(Walk walk, int index)
{
    ZuMoxTakeNodeContainer* found = nullptr;
    walk([&found, &index](ZuMoxTakeNodeContainer* owner) {
        // For index 2 the visits see 2, 1 and 0; the third takes the owner, index becomes -1 and
        // the walk stops. A negative index stops at the first visit with null.
        if (index-- == 0)
            found = owner;
        return index >= 0;
    });
    return found;
}

} // namespace

int ZuMoxSceneContent::GetDeformerCount(int kind) const
{
    return CountOf([this, kind](auto visit) { ForEachDeformer(kind, visit); });
}

ZuMoxTakeNodeContainer* ZuMoxSceneContent::GetDeformerObject(int index, int kind) const
{
    // Uses the same walk as the count, so indices 0 to count - 1 fit it. Each call starts again
    // from the front of the list, so a loop over all indices costs quadratic time.
    return NthOf([this, kind](auto visit) { ForEachDeformer(kind, visit); }, index);
}

int ZuMoxSceneContent::GetConstraintCount() const
{
    return GetConstraintCountOfType(-1);
}

int ZuMoxSceneContent::GetConstraintCountOfType(int kind) const
{
    return CountOf([this, kind](auto visit) { ForEachConstraint(kind, visit); });
}

ZuMoxTakeNodeContainer* ZuMoxSceneContent::GetConstraintObject(int index, int kind) const
{
    return NthOf([this, kind](auto visit) { ForEachConstraint(kind, visit); }, index);
}

ZuMoxTakeNodeContainer* ZuMoxSceneContent::FindListed(const char* name, bool deformer) const
{
    if (!name || !m_objects)
        return nullptr;
    const ZuMoxSceneLaterKinds& kinds = GetSceneLaterKinds();
    int classId = deformer ? kinds.mDeformerHolderClassId : kinds.mConstraintHolderClassId;
    for (int i = 0; i < m_objects->GetSrcCount(); ++i) {
        ZuObject* holder = m_objects->GetSrcObject(i);
        ZuMoxTakeNodeContainer* owner = OwnerOf(holder);
        // The first owner of that name settles the search, and its class is checked only then: if
        // a constraint "A" is listed before a deformer "A", a search for the deformer answers
        // null.
        if (owner && std::strcmp(owner->GetName(), name) == 0)
            return IsOfClass(holder, classId) ? owner : nullptr;
    }
    return nullptr;
}

} // namespace moxsdk_2005_08_beta1

/*
 * Walks a subtree, gathers the nodes that pass a test, and on that walk looks for names that
 * clash. Apply drops the names read earlier and starts the walk, which hands its nodes to Check;
 * Check sends the node, then its geometry's materials, textures and videos, through lists that
 * record what was seen and what was a duplicate. The content's names are read into sets at the
 * first check that needs them. GetClashCode then turns the duplicate lists into one error code.
 */
#include "scene/ZuMoxNodeFinder.h"

#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeWalk.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSceneKinds.h"

#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

// Layer element types of the geometry.
constexpr int kMaterialElement = 2;
constexpr int kTextureElement = 3;

constexpr char kNodePrefix[] = "Model::";
// Without the terminating zero that sizeof counts: 8 - 1 = 7, the index of the first character
// after the prefix.
constexpr size_t kNodePrefixLength = sizeof kNodePrefix - 1;

const char* NameOf(const ZuMoxObject* object)
{
    return object->GetName();
}

} // namespace

// The base walk

ZuMoxNodeFinder::ZuMoxNodeFinder() : m_start(nullptr), m_found(64)
{
}

void ZuMoxNodeFinder::Apply(ZuMoxNode* node)
{
    ZuMoxWalkSubtree(node, [this](ZuMoxNode* at) {
        if (Check(at))
            m_found.AddDoubling(at);
        // The same answer whether or not Check passed, so a node that fails does not steer the
        // walk.
        return true;
    });
}

ZuArrayTemplate<ZuMoxNode*>& ZuMoxNodeFinder::Find(ZuMoxNode* node)
{
    m_start = node;
    Apply(node);
    // The finder's own array, not a copy: a later run adds to it and ClearFound empties it.
    return m_found;
}

// The lists of one kind

template <class T>
void ZuMoxNodeFinderDuplicateName::Lists<T>::Clear()
{
    mSeen.Clear();
    mDuplicates.Clear();
    mPointers.Clear();
    mNames.Clear();
    // Both counts index mSeen, so they go back to zero along with the list and the sets.
    mPointed = mNamed = 0;
}

// Meeting the same item again also answers true, since its own name is in the set by then.
template <class T>
bool ZuMoxNodeFinderDuplicateName::Lists<T>::NoteChecked(T* item)
{
    // Catches up with what NoteUnchecked appended. After two unchecked items mPointed is 0 and the
    // count 2, so both enter the set before the new item is tested.
    for (; mPointed < mSeen.GetCount(); ++mPointed)
        mPointers.Add(mSeen[mPointed]);
    for (; mNamed < mSeen.GetCount(); ++mNamed)
        mNames.Add(NameOf(mSeen[mNamed]));
    // An item seen before has its name in the set already: one probe
    // answers whether the name was seen and enters it if not.
    bool added = false;
    bool named = mNames.Insert(NameOf(item), added) >= 0 && !added;
    if (mPointers.Add(item)) {
        mSeen.AddDoubling(item);
        // The new item's pointer and name went into the sets above, so the next catch-up can start
        // after it.
        mPointed = mNamed = mSeen.GetCount();
    }
    return named;
}

template <class T>
void ZuMoxNodeFinderDuplicateName::Lists<T>::Reindex()
{
    // The pointers stay, as a rename does not change them. With mNamed at 0 the next NoteChecked
    // reads the names of the whole mSeen list again.
    mNames.Clear();
    mNamed = 0;
}

// The duplicate-name finder

ZuMoxNodeFinderDuplicateName::ZuMoxNodeFinderDuplicateName(ZuMoxSceneContent* content)
    : m_checks{true, false, false, false, true}, m_content(content), m_contentIndexed(false)
{
}

void ZuMoxNodeFinderDuplicateName::Reset()
{
    m_nodes.Clear();
    for (Lists<ZuMoxTakeNodeContainer>& media : m_media)
        media.Clear();
    m_containers.Clear();
    ClearFound();
    // Makes the next IndexContent clear and refill the content's sets, which are left as they are
    // here. The check flags also survive a reset.
    m_contentIndexed = false;
}

bool ZuMoxNodeFinderDuplicateName::GetCheckFlag(int index) const
{
    return index >= 0 && index < eCheckCount && m_checks[index];
}

void ZuMoxNodeFinderDuplicateName::SetCheckFlag(int index, bool on)
{
    if (index >= 0 && index < eCheckCount)
        m_checks[index] = on;
}

// A direct call to CheckNode or to a media check skips this refresh and works with the names read
// last.
void ZuMoxNodeFinderDuplicateName::Apply(ZuMoxNode* node)
{
    // Names may have changed since the last run.
    m_nodes.Reindex();
    for (Lists<ZuMoxTakeNodeContainer>& media : m_media)
        media.Reindex();
    m_containers.Reindex();
    m_contentIndexed = false;
    ZuMoxNodeFinder::Apply(node);
}

void ZuMoxNodeFinderDuplicateName::IndexContent()
{
    if (m_contentIndexed)
        return;
    m_contentIndexed = true;
    m_contentNodes.Clear();
    for (ZuMoxNameSet& names : m_contentMedia)
        names.Clear();
    if (!m_content)
        return;
    // Below the root only, as a search of the root's children finds them.
    ZuMoxNode* root = m_content->GetRootNode();
    ZuMoxWalkSubtree(root, [this, root](ZuMoxNode* node) {
        if (node != root)
            m_contentNodes.Add(node->GetName());
        return true;
    });
    // Kinds 1 to 3 go to slots 0 to 2, the same shift that CheckMedia uses for its lookup.
    for (int kind = eCheckMaterials; kind <= eCheckVideos; ++kind)
        for (int i = 0; i < m_content->GetMediaCount(kind); ++i)
            if (ZuMoxTakeNodeContainer* object = m_content->GetMediaObject(kind, i))
                m_contentMedia[kind - eCheckMaterials].Add(object->GetName());
}

bool ZuMoxNodeFinderDuplicateName::Check(ZuMoxNode* node)
{
    bool found = CheckNode(node);
    if (ZuMoxNodeAttribute* geometry = node ? node->GetGeometryAttribute() : nullptr) {
        // Results are kept in variables before they are combined: a direct || would skip the
        // texture check after a material clash, and those textures would go unrecorded.
        bool materials = CheckMaterials(geometry);
        bool textures = CheckTextures(geometry);
        CheckVideos(geometry);
        found = found || materials || textures;
    }
    return found;
}

bool ZuMoxNodeFinderDuplicateName::CheckNode(ZuMoxNode* node)
{
    if (!node)
        return false;
    if (!m_checks[eCheckNodes]) {
        // With the check off the node is still collected, so GetNodes() is filled either way.
        m_nodes.NoteUnchecked(node);
        return false;
    }
    bool duplicate = false;
    if (m_content && m_content->GetRootNode()) {
        IndexContent();
        // A node's name keeps its prefix through MakeObjectName unless
        // nothing follows it: no copy is needed for the lookup.
        const char* name = node->GetName();
        // "Model::Cube" has 'C' at index 7 and is looked up as it stands; "Cube", and "Model::"
        // with nothing after it, go through MakeObjectName first.
        if (std::strncmp(name, kNodePrefix, kNodePrefixLength) == 0 && name[kNodePrefixLength] != '\0')
            duplicate = m_contentNodes.Contains(name);
        else
            duplicate = m_contentNodes.Contains(MakeObjectName(kNodePrefix, name));
    }
    // NoteChecked stands on the left of || so that it runs, and records the node, even when the
    // content already gave a clash. Of two nodes with one name, the second is the one listed.
    duplicate = m_nodes.NoteChecked(node) || duplicate;
    if (duplicate)
        m_nodes.mDuplicates.AddDoubling(node);
    return duplicate;
}

bool ZuMoxNodeFinderDuplicateName::CheckMedia(int kind, ZuMoxTakeNodeContainer* object, bool foundBefore)
{
    Lists<ZuMoxTakeNodeContainer>& lists = m_media[kind - eCheckMaterials];
    if (!m_checks[kind]) {
        lists.NoteUnchecked(object);
        return false;
    }
    bool duplicate = false;
    if (m_content) {
        IndexContent();
        duplicate = m_contentMedia[kind - eCheckMaterials].Contains(object->GetName());
    }
    // Only the first clash of a call is looked for among what was seen.
    bool seen = lists.NoteChecked(object);
    // A clash with the content counts regardless of foundBefore. Without such a clash, three
    // different objects named alike in one call give: the first recorded, the second recorded and
    // listed, the third just recorded.
    duplicate = duplicate || (!foundBefore && seen);
    if (duplicate)
        lists.mDuplicates.AddDoubling(object);
    return duplicate;
}

bool ZuMoxNodeFinderDuplicateName::CheckLayerObjects(int kind, ZuMoxNodeAttribute* geometry)
{
    auto layerObjects = GetSceneLaterKinds().mLayerObjects;
    if (!geometry || !layerObjects)
        return false;
    ZuArrayTemplate<ZuMoxTakeNodeContainer*> objects(16);
    layerObjects(geometry, kind == eCheckMaterials ? kMaterialElement : kTextureElement, objects);
    bool found = false;
    for (int i = 0; i < objects.GetCount(); ++i)
        if (objects[i])
            found = CheckMedia(kind, objects[i], found) || found;
    return found;
}

bool ZuMoxNodeFinderDuplicateName::CheckMaterials(ZuMoxNodeAttribute* geometry)
{
    return CheckLayerObjects(eCheckMaterials, geometry);
}

bool ZuMoxNodeFinderDuplicateName::CheckTextures(ZuMoxNodeAttribute* geometry)
{
    return CheckLayerObjects(eCheckTextures, geometry);
}

// Reads the textures from the geometry again instead of using the recorded ones, so it does not
// depend on CheckTextures or its flag.
bool ZuMoxNodeFinderDuplicateName::CheckVideos(ZuMoxNodeAttribute* geometry)
{
    auto layerObjects = GetSceneLaterKinds().mLayerObjects;
    if (!geometry || !layerObjects)
        return false;
    ZuArrayTemplate<ZuMoxTakeNodeContainer*> textures(16);
    layerObjects(geometry, kTextureElement, textures);
    bool found = false;
    for (int i = 0; i < textures.GetCount(); ++i) {
        // A texture's video is the owner of the first source of its holder.
        ZuMoxPropertyHandler* holder = textures[i] ? textures[i]->GetPropertyHandler() : nullptr;
        ZuObject* source = holder ? holder->GetSrcObject(0) : nullptr;
        // The class test must come before the cast, since a source may be another kind of object;
        // such a texture is passed over.
        ZuMoxTakeNodeContainer* video =
            source && source->IsA(ZuMoxPropertyHandler::ClassId())
                ? static_cast<ZuMoxPropertyHandler*>(source)->GetTakeNodeContainer()
                : nullptr;
        if (video)
            found = CheckMedia(eCheckVideos, video, found) || found;
    }
    return found;
}

// What gets listed is the object that already holds the name, and it is appended again on each
// call that finds it.
bool ZuMoxNodeFinderDuplicateName::CheckTakeNodeContainerName(const char* name)
{
    if (!name || !m_checks[eCheckTakeNodeContainers])
        return false;
    ZuMoxTakeNodeContainer* found = m_content ? m_content->FindTakeNodeContainer(name) : nullptr;
    // A hit in the content ends this loop before it starts, so the content's object wins over a
    // recorded one.
    for (int i = 0; i < m_containers.mSeen.GetCount() && !found; ++i)
        if (std::strcmp(m_containers.mSeen[i]->GetName(), name) == 0)
            found = m_containers.mSeen[i];
    if (!found)
        return false;
    m_containers.mDuplicates.AddDoubling(found);
    return true;
}

// The order of the tests decides when several kinds clash: duplicates among both textures and
// materials give the texture code. Take node container clashes have no code here, and the lists
// add up over runs until Reset.
int ZuMoxNodeFinderDuplicateName::GetClashCode() const
{
    if (m_nodes.mDuplicates.GetCount() > 0)
        return ZuMoxNode::eNodeNameClash;
    if (m_media[eCheckTextures - eCheckMaterials].mDuplicates.GetCount() > 0)
        return ZuMoxNode::eTextureNameClash;
    if (m_media[eCheckVideos - eCheckMaterials].mDuplicates.GetCount() > 0)
        return ZuMoxNode::eVideoNameClash;
    if (m_media[eCheckMaterials - eCheckMaterials].mDuplicates.GetCount() > 0)
        return ZuMoxNode::eMaterialNameClash;
    return 0;
}

} // namespace moxsdk_2005_08_beta1

/*
 * Makes, lists, finds and tears down the objects of a scene model. A create operation calls a
 * factory, which answers null for an object whose checked parts are missing, and hands the result
 * to the list for its kind; destroying takes the object off that list before deleting it.
 * Registered objects are kept in m_registry and m_registered, which have to change together.
 * ForEachOwningList fixes the order shared by DestroyAllObjects, MarkObjects and
 * DestroyObjectsSinceMark, and the mark has to be taken before the last of these is called. A
 * failed lookup for a destroy operation leaves its code in m_error.
 */
#include "scene/ZuMoxSdkManager.h"

#include "objects/ZuObjectList.h"
#include "objects/ZuSdk.h"
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxGenericNode.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeAttribute.h"
#include "scene/ZuMoxNull.h"
#include "scene/ZuMoxOpticalReference.h"
#include "scene/ZuMoxPose.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneInfo.h"
#include "scene/ZuMoxSceneKinds.h"
#include "scene/ZuMoxSdkManagerKinds.h"
#include "scene/ZuMoxSkeleton.h"
#include "scene/ZuMoxTakeNodeContainer.h"
#include "scene/ZuMoxThumbnail.h"

#include <algorithm>
#include <initializer_list>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// Indexed by error code: code 0 has a text and code 1 has none. The array is sized by eErrorCount,
// so a new code needs its entry here.
const char* const kErrorTexts[ZuMoxSdkManager::eErrorCount] = {"Object not found", nullptr};

// The library stays started while the module that holds the manager is
// loaded, whoever else starts and ends it.
ZuSdkReference s_libraryReference;

} // namespace

// The constructor cannot answer null itself, so the one allocation it may fail on, the registry,
// is checked here and a manager without it is deleted.
ZuMoxSdkManager* ZuMoxSdkManager::Create()
{
    ZuMoxSdkManager* manager = new (std::nothrow) ZuMoxSdkManager();
    if (manager && !manager->m_registry) {
        delete manager;
        return nullptr;
    }
    return manager;
}

// A manager constructed directly rather than through Create may be left with a null m_registry.
// RegisterObject then refuses and deletes each object it is given, and DestroyRegisteredHolders
// does nothing.
ZuMoxSdkManager::ZuMoxSdkManager()
    : m_customProperties(this), m_registry(new (std::nothrow) ZuGenericObjectList()), m_nodeStrategy(nullptr), m_materialStrategy(nullptr),
      m_textureStrategy(nullptr), m_videoStrategy(nullptr), m_error(kErrorTexts, eErrorCount)
{
}

ZuMoxSdkManager::~ZuMoxSdkManager()
{
    // Virtual dispatch in a destructor stops at this class, and the qualified name says so: an
    // override of DestroyAllObjects in a derived manager does not run here.
    ZuMoxSdkManager::DestroyAllObjects();
    // ForEachOwningList does not visit this list, so DestroyAllObjects has left it filled.
    DestroyList(m_imageHandlerRegistries);
    for (ZuRenamingStrategy** strategy : {&m_nodeStrategy, &m_materialStrategy, &m_textureStrategy, &m_videoStrategy})
        InstallStrategy(*strategy, nullptr);
    // The registry goes after the objects, because DestroyRegisteredHolders still walks it and
    // disconnects holders from it.
    if (m_registry)
        m_registry->Destroy();
}

void ZuMoxSdkManager::ReportNotFound()
{
    m_error.SetCode(eObjectNotFound);
}

// Factories of the kinds of this folder

ZuMoxSceneContainer* ZuMoxSdkManager::NewSceneContainer()
{
    ZuMoxSceneContainer* scene = new (std::nothrow) ZuMoxSceneContainer(this);
    // The constructor has no way to report a part it could not make, so each one is tested here. A
    // scene lacking any of them is deleted, and callers need not test for the parts again.
    if (scene && (!scene->GetRootNode() || !scene->GetCameraSwitcherNode() || !scene->GetGlobalLightSettings() ||
                  !scene->GetGlobalCameraSettings() || !scene->GetGlobalTimeSettings())) {
        delete scene;
        return nullptr;
    }
    return scene;
}

ZuMoxNode* ZuMoxSdkManager::NewNode(const char* fullName)
{
    ZuMoxNode* node = new (std::nothrow) ZuMoxNode(this, fullName);
    if (node && !node->GetProperties()) {
        delete node;
        return nullptr;
    }
    return node;
}

ZuMoxNull* ZuMoxSdkManager::NewNull()
{
    ZuMoxNull* null = new (std::nothrow) ZuMoxNull(this);
    if (null && !null->GetPropertyHandler()) {
        delete null;
        return nullptr;
    }
    return null;
}

ZuMoxSkeleton* ZuMoxSdkManager::NewSkeleton()
{
    ZuMoxSkeleton* skeleton = new (std::nothrow) ZuMoxSkeleton(this);
    if (skeleton && !skeleton->GetPropertyHandler()) {
        delete skeleton;
        return nullptr;
    }
    return skeleton;
}

ZuMoxOpticalReference* ZuMoxSdkManager::NewOpticalReference()
{
    return new (std::nothrow) ZuMoxOpticalReference(this);
}

ZuMoxCustomProperty* ZuMoxSdkManager::NewCustomProperty(ZuProperty* property)
{
    return property ? new (std::nothrow) ZuMoxCustomProperty(this, property) : nullptr;
}

ZuMoxCustomProperty* ZuMoxSdkManager::NewNamedCustomProperty(const char* name, const char* typeName,
                                                             const char* label)
{
    // Only the name and the label are required. A null typeName is passed on, since it is a valid
    // way to ask for type 0.
    return name && label ? new (std::nothrow) ZuMoxCustomProperty(this, name, typeName, label) : nullptr;
}

ZuMoxPose* ZuMoxSdkManager::NewPose(const char* fullName, int type)
{
    ZuMoxPose* pose = new (std::nothrow) ZuMoxPose(this, fullName, type != 0);
    if (pose && !pose->GetPropertyHandler()) {
        delete pose;
        return nullptr;
    }
    return pose;
}

ZuMoxGenericNode* ZuMoxSdkManager::NewGenericNode(const char* name)
{
    if (!name)
        return nullptr;
    ZuMoxGenericNode* node = new (std::nothrow) ZuMoxGenericNode(this, name);
    if (node && !node->GetPropertyHandler()) {
        delete node;
        return nullptr;
    }
    return node;
}

ZuMoxThumbnail* ZuMoxSdkManager::NewThumbnail()
{
    return new (std::nothrow) ZuMoxThumbnail();
}

ZuMoxSceneInfo* ZuMoxSdkManager::NewSceneInfo()
{
    return new (std::nothrow) ZuMoxSceneInfo();
}

// Create operations that need no class of a later kind

ZuMoxSceneContainer* ZuMoxSdkManager::CreateSceneContainer()
{
    return Adopt(m_scenes, NewSceneContainer());
}

ZuMoxNode* ZuMoxSdkManager::CreateNode(const char* name)
{
    // NewNode is virtual, so a node class supplied by a derived manager is listed and renamed in
    // the same way. FindNode adds the same "Model::" prefix, and the two must stay alike for a
    // node to be found by its short name.
    return AdoptRenamed(m_nodes, NewNode(MakeObjectName("Model::", name)), m_nodeStrategy);
}

ZuMoxNull* ZuMoxSdkManager::CreateNull()
{
    return Adopt(m_nodeAttributes, NewNull());
}

ZuMoxSkeleton* ZuMoxSdkManager::CreateSkeleton()
{
    return Adopt(m_nodeAttributes, NewSkeleton());
}

ZuMoxOpticalReference* ZuMoxSdkManager::CreateOpticalReference()
{
    return Adopt(m_nodeAttributes, NewOpticalReference());
}

ZuMoxCameraSwitcher* ZuMoxSdkManager::CreateCameraSwitcher()
{
    // There is no virtual factory for this kind: a derived manager cannot put a class of its own
    // in its place.
    return Adopt(m_nodeAttributes, new (std::nothrow) ZuMoxCameraSwitcher(this));
}

ZuMoxLink* ZuMoxSdkManager::CreateLink()
{
    return Adopt(m_links, NewLink());
}

ZuMoxPose* ZuMoxSdkManager::CreatePose(const char* name, int type)
{
    // The prefix is added here but not by FindPose, so a pose has to be looked up by its full
    // name, prefix included. No renaming strategy is applied to poses.
    return Adopt(m_poses, NewPose(MakeObjectName("Pose::", name), type));
}

ZuMoxCustomProperty* ZuMoxSdkManager::CreateCustomProperty(ZuProperty* property)
{
    return Adopt(m_customProperties, NewCustomProperty(property));
}

ZuMoxCustomProperty* ZuMoxSdkManager::CreateNamedCustomProperty(const char* name, const char* typeName,
                                                                const char* label)
{
    return Adopt(m_customProperties, NewNamedCustomProperty(name, typeName, label));
}

ZuMoxGenericNode* ZuMoxSdkManager::CreateGenericNode(const char* name)
{
    return Adopt(m_genericNodes, NewGenericNode(name));
}

ZuMoxThumbnail* ZuMoxSdkManager::CreateThumbnail()
{
    return Adopt(m_thumbnails, NewThumbnail());
}

ZuMoxSceneInfo* ZuMoxSdkManager::CreateSceneInfo()
{
    return Adopt(m_sceneInfos, NewSceneInfo());
}

ZuMoxMeshConverter* ZuMoxSdkManager::CreateGeometryConverter()
{
    return Adopt(m_geometryConverters, NewGeometryConverter());
}

ZuImageHandlerRegistry* ZuMoxSdkManager::CreateImageHandlerRegistry()
{
    return Adopt(m_imageHandlerRegistries, NewImageHandlerRegistry());
}

ZuMoxExporter* ZuMoxSdkManager::CreateExporter()
{
    return Adopt(m_exporters, NewExporter());
}

ZuMoxImporter* ZuMoxSdkManager::CreateImporter()
{
    return Adopt(m_importers, NewImporter());
}

// The object registry

bool ZuMoxSdkManager::RegisterObject(ZuMoxObject* object)
{
    if (!object)
        return false;
    ZuMoxPropertyHandler* holder = object->GetPropertyHandler();
    // Listing comes first because it is the easier step to undo: if the registry then refuses the
    // holder, the object is simply taken off m_registered again.
    bool listed = holder && m_registry && m_registered.Append(object);
    if (!listed || !m_registry->ConnectSrc(holder)) {
        if (listed)
            m_registered.Remove(object);
        // The object belongs to the manager from the call on, even when registering fails. After
        // false the caller must not touch the pointer.
        delete object;
        return false;
    }
    return true;
}

bool ZuMoxSdkManager::DestroyRegisteredObject(ZuMoxObject* object)
{
    // The object is looked at only once it is known to be one of ours.
    ZuMoxPropertyHandler* holder = m_registered.Contains(object) ? object->GetPropertyHandler() : nullptr;
    // An object without a holder and one the registry does not know end alike: the error is set
    // and the object stays alive.
    if (!holder || !m_registry->DisconnectSrc(holder)) {
        ReportNotFound();
        return false;
    }
    m_registered.Remove(object);
    delete object;
    return true;
}

bool ZuMoxSdkManager::DestroyRegisteredObjectIfAny(ZuMoxObject* object)
{
    // The qualified call bypasses an override of DestroyRegisteredObject in a derived manager. An
    // object that is not registered still sets the error code.
    return ZuMoxSdkManager::DestroyRegisteredObject(object);
}

bool ZuMoxSdkManager::OwnsRegisteredHolder(ZuObject* holder)
{
    // The holder classes are those the later folders made known.
    const ZuMoxSceneLaterKinds& kinds = GetSceneLaterKinds();
    // A class id of -1 means the kind is not known yet and is skipped. Until one is known this
    // answers false for every holder, and DestroyRegisteredHolders leaves their owners alone.
    for (int classId : {kinds.mConstraintHolderClassId, kinds.mDeformerHolderClassId})
        if (classId >= 0 && holder->IsA(classId))
            return true;
    return false;
}

void ZuMoxSdkManager::DestroyRegisteredHolders(bool unmarkedOnly)
{
    if (!m_registry)
        return;
    // Counted again at each step: an owner's destructor may unregister others.
    for (int i = m_registry->GetSrcCount() - 1; i >= 0; i = std::min(i, m_registry->GetSrcCount()) - 1) {
        // With six holders the walk starts at 5. If deleting that owner unregisters two others as
        // well, three are left, and min(5, 3) - 1 continues at 2, the last one remaining.
        ZuObject* holder = m_registry->GetSrcObject(i);
        if (!holder || !OwnsRegisteredHolder(holder))
            continue;
        ZuMoxTakeNodeContainer* owner = static_cast<ZuMoxPropertyHandler*>(holder)->GetTakeNodeContainer();
        // MarkObjects stored the registered objects as ZuMoxObject pointers, so the owner is
        // looked up as the same type: a pointer to a derived class may hold a different address.
        if (unmarkedOnly && m_marked.Contains(static_cast<ZuMoxObject*>(owner)))
            continue;
        // Both records are dropped before the delete, so that whatever the owner's destructor
        // calls on the manager no longer finds it.
        m_registry->DisconnectSrc(holder);
        m_registered.Remove(owner);
        delete owner;
    }
}

// Destroy operations

bool ZuMoxSdkManager::DestroySceneContainer(ZuMoxSceneContainer* scene, bool recursive)
{
    if (!m_scenes.Remove(scene)) {
        ReportNotFound();
        return false;
    }
    // The root is read now because the scene is gone by the time it is needed. Without recursive
    // the nodes stay alive and listed.
    ZuMoxNode* root = recursive ? scene->GetRootNode() : nullptr;
    DeleteObject(scene);
    // The result speaks for the nodes too: false can come back from a failed walk after the scene
    // itself has been deleted.
    return !recursive || DestroyNode(root, true);
}

bool ZuMoxSdkManager::DestroyNode(ZuMoxNode* node, bool recursive)
{
    // Being listed is the proof that the pointer is ours, and it is tested before the node is
    // looked at.
    if (!m_nodes.Remove(node)) {
        ReportNotFound();
        return false;
    }
    if (!recursive) {
        DeleteObject(node);
        return true;
    }
    // Children first, the deepest first, on a stack of its own: a chain
    // from a file may be any number of levels deep.
    bool destroyed = true;
    ZuArrayTemplate<ZuMoxNode*> stack(64);
    // The node has already left m_nodes, so no later call could destroy it. It is deleted here
    // without walking its children, and false tells that the work is incomplete.
    if (stack.Add(node) < 0) {
        DeleteObject(node);
        return false;
    }
    while (stack.GetCount() > 0) {
        ZuMoxNode* top = stack.GetLast();
        // The first child is asked for each time, which relies on a deleted child leaving its
        // parent. For a root with children arm and leg, where arm has a child hand, the order is
        // hand, arm, leg, root.
        if (ZuMoxNode* child = top->GetChild(0)) {
            // Nodes on the stack are off the list already, so a child that leads back to one of
            // them counts as not ours, and the walk cannot circle.
            bool ours = m_nodes.Remove(child);
            if (ours && stack.AddDoubling(child) >= 0)
                continue;
            // A child not ours, or one the stack has no room for, is let
            // go alive: the walk must not meet it again.
            if (ours)
                m_nodes.Append(child);
            else
                ReportNotFound();
            destroyed = false;
            top->RemoveChild(child);
            continue;
        }
        stack.RemoveLast();
        // The node gives up its attribute before either is deleted. DestroyNodeAttribute stands
        // first in the condition so that it runs even when an earlier step has already failed.
        if (ZuMoxNodeAttribute* attribute = top->SetNodeAttribute(nullptr))
            destroyed = DestroyNodeAttribute(attribute) && destroyed;
        DeleteObject(top);
    }
    return destroyed;
}

bool ZuMoxSdkManager::DestroyNodeAttribute(ZuMoxNodeAttribute* attribute)
{
    if (!m_nodeAttributes.Remove(attribute)) {
        ReportNotFound();
        return false;
    }
    // The node lets go of it first, so that it never holds a deleted one.
    auto* node = dynamic_cast<ZuMoxNode*>(attribute->GetNode());
    // When the node holds some other attribute, that one must stay in place, and only this
    // attribute's own side of the link is cut.
    if (node && node->GetNodeAttribute() == attribute)
        node->SetNodeAttribute(nullptr);
    else
        attribute->DisconnectFromNode();
    DeleteObject(attribute);
    return true;
}

bool ZuMoxSdkManager::DestroyLink(ZuMoxLink* link)
{
    return DestroyListed(m_links, link);
}

bool ZuMoxSdkManager::DestroyMaterial(ZuMoxMaterial* material)
{
    return DestroyListed(m_materials, material);
}

bool ZuMoxSdkManager::DestroyShape(ZuMoxShape* shape)
{
    return DestroyListed(m_shapes, shape);
}

bool ZuMoxSdkManager::DestroyTexture(ZuMoxTexture* texture)
{
    return DestroyListed(m_textures, texture);
}

bool ZuMoxSdkManager::DestroyVideo(ZuMoxVideo* video)
{
    return DestroyListed(m_videos, video);
}

bool ZuMoxSdkManager::DestroyPose(ZuMoxPose* pose)
{
    return DestroyListed(m_poses, pose);
}

bool ZuMoxSdkManager::DestroyCustomProperty(ZuMoxCustomProperty* handle)
{
    return DestroyListed(m_customProperties, handle);
}

bool ZuMoxSdkManager::DestroyGenericNode(ZuMoxGenericNode* node)
{
    return DestroyListed(m_genericNodes, node);
}

bool ZuMoxSdkManager::DestroyThumbnail(ZuMoxThumbnail* thumbnail)
{
    return DestroyListed(m_thumbnails, thumbnail);
}

bool ZuMoxSdkManager::DestroySceneInfo(ZuMoxSceneInfo* sceneInfo)
{
    return DestroyListed(m_sceneInfos, sceneInfo);
}

bool ZuMoxSdkManager::DestroyGeometryConverter(ZuMoxMeshConverter* converter)
{
    return DestroyListed(m_geometryConverters, converter);
}

bool ZuMoxSdkManager::DestroyImageHandlerRegistry(ZuImageHandlerRegistry* registry)
{
    return DestroyListed(m_imageHandlerRegistries, registry);
}

bool ZuMoxSdkManager::DestroyExporter(ZuMoxExporter* exporter)
{
    return DestroyListed(m_exporters, exporter);
}

bool ZuMoxSdkManager::DestroyImporter(ZuMoxImporter* importer)
{
    return DestroyListed(m_importers, importer);
}

// The overload is picked by the pointer's static type, for list walks the list's item type. Each
// needs the complete class in view, because deleting through an incomplete type would not run its
// destructor properly.
void ZuMoxSdkManager::DeleteObject(ZuMoxSceneContainer* scene)
{
    delete scene;
}

void ZuMoxSdkManager::DeleteObject(ZuMoxNode* node)
{
    // Connections are cut while the node is still whole, before its destructor begins.
    node->DisconnectAll();
    delete node;
}

void ZuMoxSdkManager::DeleteObject(ZuMoxNodeAttribute* attribute)
{
    // Teardown deletes the nodes next: both forget each other, takes as
    // they are.
    auto* node = dynamic_cast<ZuMoxNode*>(attribute->GetNode());
    // The node may point to a different attribute by now, and must then keep it.
    if (node && node->GetNodeAttribute() == attribute)
        node->ForgetNodeAttribute();
    attribute->ForgetNode();
    delete attribute;
}

void ZuMoxSdkManager::DeleteObject(ZuMoxPose* pose)
{
    delete pose;
}

void ZuMoxSdkManager::DeleteObject(ZuMoxGenericNode* node)
{
    delete node;
}

void ZuMoxSdkManager::DeleteObject(ZuMoxCustomProperty* handle)
{
    delete handle;
}

void ZuMoxSdkManager::DeleteObject(ZuMoxThumbnail* thumbnail)
{
    delete thumbnail;
}

void ZuMoxSdkManager::DeleteObject(ZuMoxSceneInfo* sceneInfo)
{
    delete sceneInfo;
}

// Finds

ZuMoxNode* ZuMoxSdkManager::FindNode(const char* name, int occurrence)
{
    return FindNamed(m_nodes, MakeObjectName("Model::", name), occurrence);
}

ZuMoxPose* ZuMoxSdkManager::FindPose(const char* fullName)
{
    // The name is compared as given, with no prefix added, and occurrence 0 asks for the first
    // match in creation order.
    return FindNamed(m_poses, fullName, 0);
}

ZuMoxGenericNode* ZuMoxSdkManager::FindGenericNode(const char* fullName)
{
    return FindNamed(m_genericNodes, fullName, 0);
}

ZuMoxCustomProperty* ZuMoxSdkManager::FindCustomProperty(const char* name)
{
    if (!name)
        return nullptr;
    return m_customProperties.FindMatch([name](const ZuMoxCustomProperty* handle) { return handle->HasName(name); });
}

// Scene operations

int ZuMoxSdkManager::GetBindPoseCount(const ZuMoxSceneContainer* scene) const
{
    int count = 0;
    for (int i = 0; scene && i < scene->GetPoseCount(); ++i)
        if (ZuMoxPose* pose = scene->GetPose(i); pose && pose->IsBindPose())
            ++count;
    return count;
}

// Teardown

template <class Visit>
void ZuMoxSdkManager::ForEachOwningList(Visit visit)
{
    // Attributes come before nodes because deleting an attribute still reaches its node.
    // m_registered and m_imageHandlerRegistries are not visited, so callers deal with them
    // separately. A list missing here would be passed over by teardown and marking alike.
    visit(m_scenes);
    visit(m_nodeAttributes);
    visit(m_nodes);
    visit(m_links);
    visit(m_materials);
    visit(m_shapes);
    visit(m_textures);
    visit(m_videos);
    visit(m_poses);
    visit(m_customProperties);
    visit(m_genericNodes);
    visit(m_thumbnails);
    visit(m_sceneInfos);
    visit(m_geometryConverters);
    visit(m_exporters);
    visit(m_importers);
}

void ZuMoxSdkManager::DestroyAllObjects()
{
    // A destructor may create what an earlier step already emptied: the
    // round runs again until every list is empty.
    bool listed = true;
    while (listed) {
        ForEachOwningList([this](auto& list) { DestroyList(list); });
        listed = false;
        // Emptiness is checked only after the whole round, since deleting from a late list may add
        // to an early one. If a pose's destructor listed a node, m_nodes would be filled again and
        // a second round would run.
        ForEachOwningList([&listed](auto& list) { listed = listed || !list.IsEmpty(); });
    }
    // Constraints, characters and deformers are in none of the visited lists. They go through the
    // registry, marked or not.
    DestroyRegisteredHolders(false);
    for (ZuRenamingStrategy* strategy : {m_nodeStrategy, m_materialStrategy, m_textureStrategy, m_videoStrategy})
        if (strategy)
            strategy->Clear();
}

bool ZuMoxSdkManager::MarkObjects()
{
    // A new mark replaces the old one; marks do not nest.
    m_marked.Clear();
    bool marked = true;
    // By index: the handle list then makes every handle it stands for, so
    // that those of the objects marked are marked too.
    auto mark = [this, &marked](auto& list) {
        for (int i = 0; marked && i < list.GetCount(); ++i)
            marked = m_marked.Append(list.GetAt(i));
    };
    ForEachOwningList(mark);
    // These two lists lie outside ForEachOwningList but are cleaned up after a mark as well, so
    // their present objects must be remembered too.
    mark(m_registered);
    mark(m_imageHandlerRegistries);
    // A partial mark is thrown away. After false DestroyObjectsSinceMark should not be called to
    // return to this point: with nothing marked, every object would count as new.
    if (!marked)
        m_marked.Clear();
    return marked;
}

// From the newest back; a destructor may take others with it. A list keeps
// its order and adds at its end, so what was listed since the mark follows
// every marked object still listed: the walk ends at the first it meets (an
// object on a marked one's address counts as marked with all before it).
template <class L>
bool ZuMoxSdkManager::DestroyUnmarked(L& list)
{
    bool destroyed = false;
    // With objects 0 to 2 marked and 3 and 4 new, the walk deletes 4, then 3, and stops at 2. If
    // deleting 4 takes 3 with it, min(4, 3) - 1 leads straight to 2.
    for (int i = list.GetCount() - 1; i >= 0; i = std::min(i, list.GetCount()) - 1) {
        typename L::Item* object = list.GetAt(i);
        if (!object)
            continue;
        if (m_marked.Contains(object))
            break;
        list.Remove(object);
        DeleteObject(object);
        destroyed = true;
    }
    return destroyed;
}

// The handles of objects gone since the mark would be made only to be
// destroyed.
bool ZuMoxSdkManager::DestroyUnmarked(ZuMoxCustomPropertyList& list)
{
    list.DropOrphanedBlocks();
    // The explicit template argument selects the general version. A plain call would choose this
    // overload again and never end.
    return DestroyUnmarked<ZuMoxCustomPropertyList>(list);
}

void ZuMoxSdkManager::DestroyObjectsSinceMark()
{
    // As DestroyAllObjects: rounds until one finds nothing to destroy.
    bool destroyed = true;
    while (destroyed) {
        destroyed = false;
        // The call stands before the || so that each list is walked even after an earlier one has
        // destroyed something.
        ForEachOwningList([this, &destroyed](auto& list) { destroyed = DestroyUnmarked(list) || destroyed; });
    }
    DestroyRegisteredHolders(true);
    DestroyUnmarked(m_imageHandlerRegistries);
    // Cleared last, because destroy operations called from destructors may have set the code on
    // the way. The marks are kept, so a later call returns to the same objects.
    m_error.Clear();
}

// Renaming strategies

void ZuMoxSdkManager::InstallStrategy(ZuRenamingStrategy*& slot, ZuRenamingStrategy* strategy)
{
    // Installing the strategy already in the slot must do nothing; otherwise it would be deleted
    // and its dead pointer stored again.
    if (slot == strategy)
        return;
    delete slot;
    slot = strategy;
}

void ZuMoxSdkManager::SetNodeRenamingStrategy(ZuRenamingStrategy* strategy)
{
    // The manager takes ownership, and null removes the present strategy.
    InstallStrategy(m_nodeStrategy, strategy);
}

void ZuMoxSdkManager::SetMaterialRenamingStrategy(ZuRenamingStrategy* strategy)
{
    InstallStrategy(m_materialStrategy, strategy);
}

void ZuMoxSdkManager::SetTextureRenamingStrategy(ZuRenamingStrategy* strategy)
{
    InstallStrategy(m_textureStrategy, strategy);
}

void ZuMoxSdkManager::SetVideoRenamingStrategy(ZuRenamingStrategy* strategy)
{
    // Each slot deletes what it holds, so one strategy object must not be installed in two slots.
    InstallStrategy(m_videoStrategy, strategy);
}

} // namespace moxsdk_2005_08_beta1

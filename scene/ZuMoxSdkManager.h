#pragma once

#include "base/ZuError.h"
#include "scene/ZuMoxCustomPropertyList.h"
#include "scene/ZuMoxObjectListTemplate.h"

class ZuGenericObjectList;
class ZuObject;
class ZuProperty;

namespace moxsdk_2005_08_beta1 {

class ZuImageHandlerRegistry;
class ZuMoxCamera;
class ZuMoxCameraSwitcher;
class ZuMoxCharacter;
class ZuMoxConstraint;
class ZuMoxConstraintAim;
class ZuMoxConstraintParent;
class ZuMoxConstraintPosition;
class ZuMoxConstraintRotation;
class ZuMoxConstraintScale;
class ZuMoxConstraintSingleChainIK;
class ZuMoxControlSetPlug;
class ZuMoxCustomProperty;
class ZuMoxDeformer;
class ZuMoxExporter;
class ZuMoxGenericNode;
class ZuMoxImporter;
class ZuMoxLight;
class ZuMoxLink;
class ZuMoxMarker;
class ZuMoxMaterial;
class ZuMoxMesh;
class ZuMoxMeshConverter;
class ZuMoxNode;
class ZuMoxNodeAttribute;
class ZuMoxNull;
class ZuMoxNurb;
class ZuMoxObject;
class ZuMoxOpticalReference;
class ZuMoxPatch;
class ZuMoxPose;
class ZuMoxSceneContainer;
class ZuMoxSceneInfo;
class ZuMoxShape;
class ZuMoxSkeleton;
class ZuMoxTexture;
class ZuMoxThumbnail;
class ZuMoxVideo;
class ZuRenamingStrategy;

// Creates, names, owns, finds and destroys every object of the scene model.
//
// Each kind has a virtual factory that only constructs, and a create
// operation that names the object, calls the factory, lets the strategy
// installed for the kind rename it and lists it; constraints and deformers
// instead have their holder connected to the object registry. Objects never
// delete each other: destroying the manager destroys what is left.
//
// The lists keep creation order and find an object by its pointer in one
// step, so destroying objects one by one stays linear in any order.
// Destroy operations called from destructors while DestroyAllObjects runs
// work on the live lists: an object is taken out of its list before it is
// deleted. Nothing throws out of the manager; a create whose memory runs
// out deletes what it made and answers null.
//
// Members of kinds whose classes sit in higher folders are defined there.
class ZuMoxSdkManager
{
public:
    enum EError
    {
        eObjectNotFound = 0,
        eErrorCount = 2,
    };

    // Null when memory ran out.
    static ZuMoxSdkManager* Create();
    ZuMoxSdkManager();
    ZuMoxSdkManager(const ZuMoxSdkManager&) = delete;
    ZuMoxSdkManager& operator=(const ZuMoxSdkManager&) = delete;

    // DestroyAllObjects, then the strategies and the registry go. The image-
    // handler registries still listed are deleted as well. A derived manager
    // whose objects use its own members calls DestroyAllObjects in its
    // destructor: this one runs after those members are gone.
    virtual ~ZuMoxSdkManager();

    // Factories: the new object, or null when memory ran out or a required
    // argument is null. Names are full names.
    virtual ZuMoxSceneContainer* NewSceneContainer();
    virtual ZuMoxNode* NewNode(const char* fullName);
    virtual ZuMoxNull* NewNull();
    virtual ZuMoxMarker* NewMarker();
    virtual ZuMoxCamera* NewCamera();
    virtual ZuMoxLight* NewLight();
    virtual ZuMoxSkeleton* NewSkeleton();
    virtual ZuMoxMesh* NewMesh();
    virtual ZuMoxPatch* NewPatch();
    virtual ZuMoxNurb* NewNurb();
    virtual ZuMoxOpticalReference* NewOpticalReference();
    virtual ZuMoxLink* NewLink();
    virtual ZuMoxMaterial* NewMaterial(const char* fullName);
    virtual ZuMoxShape* NewShape();
    virtual ZuMoxTexture* NewTexture(const char* fullName);
    virtual ZuMoxVideo* NewVideo(const char* fullName);
    // Type non-zero: a bind pose; 0: a rest pose.
    virtual ZuMoxPose* NewPose(const char* fullName, int type);
    virtual ZuMoxCustomProperty* NewCustomProperty(ZuProperty* property);
    // A null type name gives type 0.
    virtual ZuMoxCustomProperty* NewNamedCustomProperty(const char* name, const char* typeName, const char* label);
    virtual ZuMoxGenericNode* NewGenericNode(const char* name);
    virtual ZuMoxDeformer* NewDeformer(const char* fullName, const char* kind);
    virtual ZuMoxThumbnail* NewThumbnail();
    virtual ZuMoxSceneInfo* NewSceneInfo();
    virtual ZuMoxMeshConverter* NewGeometryConverter();
    virtual ZuImageHandlerRegistry* NewImageHandlerRegistry();
    virtual ZuMoxExporter* NewExporter();
    virtual ZuMoxImporter* NewImporter();
    virtual ZuMoxConstraintPosition* NewConstraintPosition(const char* fullName);
    virtual ZuMoxConstraintRotation* NewConstraintRotation(const char* fullName);
    virtual ZuMoxConstraintScale* NewConstraintScale(const char* fullName);
    virtual ZuMoxConstraintParent* NewConstraintParent(const char* fullName);
    virtual ZuMoxConstraintSingleChainIK* NewConstraintSingleChainIK(const char* fullName);
    virtual ZuMoxConstraintAim* NewConstraintAim(const char* fullName);
    // Made for a scene, which owns them; not listed here.
    virtual ZuMoxCharacter* NewCharacter(const char* fullName);
    virtual ZuMoxControlSetPlug* NewControlSetPlug(const char* fullName);

    // Destroy operations: an object that is not in its list gives false with
    // code 0 ("Object not found") and is left alone.
    virtual bool DestroySceneContainer(ZuMoxSceneContainer* scene, bool recursive);
    virtual bool DestroyNode(ZuMoxNode* node, bool recursive);
    // An attached attribute is detached first: it never outlives its hold
    // on the node.
    virtual bool DestroyNodeAttribute(ZuMoxNodeAttribute* attribute);
    virtual bool DestroyLink(ZuMoxLink* link);
    virtual bool DestroyMaterial(ZuMoxMaterial* material);
    virtual bool DestroyShape(ZuMoxShape* shape);
    virtual bool DestroyTexture(ZuMoxTexture* texture);
    virtual bool DestroyVideo(ZuMoxVideo* video);
    virtual bool DestroyPose(ZuMoxPose* pose);
    virtual bool DestroyCustomProperty(ZuMoxCustomProperty* handle);
    // Only deletes: the caller takes the node out of its scene content.
    virtual bool DestroyGenericNode(ZuMoxGenericNode* node);
    // Unregisters the object's holder and deletes the object.
    virtual bool DestroyRegisteredObject(ZuMoxObject* object);
    virtual bool DestroyThumbnail(ZuMoxThumbnail* thumbnail);
    virtual bool DestroySceneInfo(ZuMoxSceneInfo* sceneInfo);

    // Finds by current name, byte for byte; occurrence counts the matches
    // from 0 in creation order. Null with code 0 when nothing matches.
    virtual ZuMoxNode* FindNode(const char* name, int occurrence);
    virtual ZuMoxMaterial* FindMaterial(const char* name, int occurrence);
    virtual ZuMoxTexture* FindTexture(const char* name, int occurrence);
    virtual ZuMoxVideo* FindVideo(const char* name, int occurrence);
    virtual ZuMoxPose* FindPose(const char* fullName);
    // The first handle of that name; null without an error when none has it.
    virtual ZuMoxCustomProperty* FindCustomProperty(const char* name);
    virtual ZuMoxGenericNode* FindGenericNode(const char* fullName);

    // Deletes every object in a fixed order of kinds, leaving an empty
    // manager that can create again; installed strategies stay, cleared.
    virtual void DestroyAllObjects();

    // Remembers every object listed now, of every kind; false, remembering
    // nothing, when memory ran out. DestroyObjectsSinceMark then deletes
    // every object listed since, in the order of DestroyAllObjects, and
    // clears the error, so that a caller who reads file after file into one
    // cleared scene starts each from the same objects. What happened to the
    // marked objects meanwhile is the caller's to undo; one that went may
    // leave its address to a later object, which then counts as marked.
    bool MarkObjects();
    void DestroyObjectsSinceMark();

    // Create operations.
    ZuMoxSceneContainer* CreateSceneContainer();
    ZuMoxNode* CreateNode(const char* name);
    ZuMoxNull* CreateNull();
    ZuMoxMarker* CreateMarker();
    ZuMoxCamera* CreateCamera();
    ZuMoxLight* CreateLight();
    ZuMoxSkeleton* CreateSkeleton();
    ZuMoxMesh* CreateMesh();
    ZuMoxPatch* CreatePatch();
    ZuMoxNurb* CreateNurb();
    ZuMoxOpticalReference* CreateOpticalReference();
    ZuMoxCameraSwitcher* CreateCameraSwitcher();
    ZuMoxLink* CreateLink();
    ZuMoxMaterial* CreateMaterial(const char* name);
    ZuMoxShape* CreateShape();
    ZuMoxTexture* CreateTexture(const char* name);
    ZuMoxVideo* CreateVideo(const char* name);
    ZuMoxPose* CreatePose(const char* name, int type);
    ZuMoxCustomProperty* CreateCustomProperty(ZuProperty* property);
    ZuMoxCustomProperty* CreateNamedCustomProperty(const char* name, const char* typeName, const char* label);
    // The name is used as it is.
    ZuMoxGenericNode* CreateGenericNode(const char* name);
    ZuMoxDeformer* CreateDeformer(const char* name, const char* kind);
    // Types 1 to 6; any other gives null without an error.
    ZuMoxConstraint* CreateConstraint(const char* name, int type);
    ZuMoxThumbnail* CreateThumbnail();
    ZuMoxSceneInfo* CreateSceneInfo();
    ZuMoxMeshConverter* CreateGeometryConverter();
    ZuImageHandlerRegistry* CreateImageHandlerRegistry();
    ZuMoxExporter* CreateExporter();
    ZuMoxImporter* CreateImporter();

    bool DestroyGeometryConverter(ZuMoxMeshConverter* converter);
    bool DestroyImageHandlerRegistry(ZuImageHandlerRegistry* registry);
    bool DestroyExporter(ZuMoxExporter* exporter);
    bool DestroyImporter(ZuMoxImporter* importer);
    // The form the readers call.
    bool DestroyRegisteredObjectIfAny(ZuMoxObject* object);
    // How a scene deletes its characters and plugs: DisconnectAll, then
    // delete. Null does nothing.
    static void DeleteCharacter(ZuMoxCharacter* character);
    static void DeleteControlSetPlug(ZuMoxControlSetPlug* plug);

    // Accessors in creation order; null outside 0 to count - 1.
    int GetSceneContainerCount() const { return m_scenes.GetCount(); }
    ZuMoxSceneContainer* GetSceneContainer(int index) const { return m_scenes.GetAt(index); }
    int GetNodeCount() const { return m_nodes.GetCount(); }
    ZuMoxNode* GetNode(int index) const { return m_nodes.GetAt(index); }
    int GetMaterialCount() const { return m_materials.GetCount(); }
    ZuMoxMaterial* GetMaterial(int index) const { return m_materials.GetAt(index); }
    int GetTextureCount() const { return m_textures.GetCount(); }
    ZuMoxTexture* GetTexture(int index) const { return m_textures.GetAt(index); }
    int GetVideoCount() const { return m_videos.GetCount(); }
    ZuMoxVideo* GetVideo(int index) const { return m_videos.GetAt(index); }
    int GetPoseCount() const { return m_poses.GetCount(); }
    ZuMoxPose* GetPose(int index) const { return m_poses.GetAt(index); }
    int GetLinkCount() const { return m_links.GetCount(); }
    ZuMoxLink* GetLink(int index) const { return m_links.GetAt(index); }
    int GetNodeAttributeCount() const { return m_nodeAttributes.GetCount(); }
    ZuMoxNodeAttribute* GetNodeAttribute(int index) const { return m_nodeAttributes.GetAt(index); }
    int GetCustomPropertyCount() const { return m_customProperties.GetCount(); }
    ZuMoxCustomProperty* GetCustomProperty(int index) const { return m_customProperties.GetAt(index); }
    // Where objects that defer their handles keep their place.
    ZuMoxCustomPropertyList& GetCustomPropertyList() { return m_customProperties; }
    int GetThumbnailCount() const { return m_thumbnails.GetCount(); }
    ZuMoxThumbnail* GetThumbnail(int index) const { return m_thumbnails.GetAt(index); }
    int GetSceneInfoCount() const { return m_sceneInfos.GetCount(); }
    ZuMoxSceneInfo* GetSceneInfo(int index) const { return m_sceneInfos.GetAt(index); }
    // The image-handler registries, in the order callers try them.
    int GetImageHandlerRegistryCount() const { return m_imageHandlerRegistries.GetCount(); }
    ZuImageHandlerRegistry* GetImageHandlerRegistry(int index) const { return m_imageHandlerRegistries.GetAt(index); }

    // Registered holders of constraints and characters. By kind 1 to 7 (0
    // for any other); a kind without a holder class of its own gives every
    // constraint. Null outside 0 to count - 1.
    int GetConstraintCount() const;
    int GetConstraintCountOfType(int type) const;
    ZuMoxConstraint* GetConstraintOfType(int index, int type) const;

    // Scene operations. The bind poses of a scene (0 for null).
    int GetBindPoseCount(const ZuMoxSceneContainer* scene) const;
    // Adds to the scene one bind pose, Pose::MoxSDKBindPose, with the
    // matrices of every node of the manager whose geometry has links and of
    // the links' bones, unless another bind pose holds the node already. A
    // geometry whose links all have identity link matrices while their
    // transform matrices differ gets matrices derived from the node's
    // global matrix at time 0. Nothing for null.
    void BuildBindPose(ZuMoxSceneContainer* scene);

    ZuError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetCode(); }
    const char* GetLastErrorString() const { return m_error.GetText(); }

protected:
    // Connects the object's holder to the registry; an object without a
    // holder, or one the registry refuses, is deleted (false).
    bool RegisterObject(ZuMoxObject* object);
    // Sources are the holders of the registered objects.
    ZuGenericObjectList* GetObjectRegistry() const { return m_registry; }

    // Installed strategies belong to the manager; installing over one
    // deletes the old one.
    void SetNodeRenamingStrategy(ZuRenamingStrategy* strategy);
    void SetMaterialRenamingStrategy(ZuRenamingStrategy* strategy);
    void SetTextureRenamingStrategy(ZuRenamingStrategy* strategy);
    void SetVideoRenamingStrategy(ZuRenamingStrategy* strategy);
    ZuRenamingStrategy* GetNodeRenamingStrategy() const { return m_nodeStrategy; }
    ZuRenamingStrategy* GetMaterialRenamingStrategy() const { return m_materialStrategy; }
    ZuRenamingStrategy* GetTextureRenamingStrategy() const { return m_textureStrategy; }
    ZuRenamingStrategy* GetVideoRenamingStrategy() const { return m_videoStrategy; }

private:
    template <class T>
    using List = ZuMoxObjectListTemplate<T>;

    // The shared steps of the kinds' operations (ZuMoxSdkManagerKinds.h).
    template <class L, class U>
    U* Adopt(L& list, U* object);
    template <class L, class U>
    U* AdoptRenamed(L& list, U* object, ZuRenamingStrategy* strategy);
    template <class U>
    U* AdoptRegistered(U* object);
    template <class L>
    bool DestroyListed(L& list, typename L::Item* object);
    template <class T>
    T* FindNamed(const List<T>& list, const char* fullName, int occurrence);
    template <class L>
    void DestroyList(L& list);
    // True when it destroyed any.
    template <class L>
    bool DestroyUnmarked(L& list);
    bool DestroyUnmarked(ZuMoxCustomPropertyList& list);
    // Calls visit with each list DestroyAllObjects empties, in its order.
    template <class Visit>
    void ForEachOwningList(Visit visit);
    void ReportNotFound();

    // How an object of each kind is deleted, by destroy and teardown alike.
    static void DeleteObject(ZuMoxSceneContainer* scene);
    static void DeleteObject(ZuMoxNode* node);
    static void DeleteObject(ZuMoxNodeAttribute* attribute);
    static void DeleteObject(ZuMoxLink* link);
    static void DeleteObject(ZuMoxMaterial* material);
    static void DeleteObject(ZuMoxShape* shape);
    static void DeleteObject(ZuMoxTexture* texture);
    static void DeleteObject(ZuMoxVideo* video);
    static void DeleteObject(ZuMoxPose* pose);
    static void DeleteObject(ZuMoxCustomProperty* handle);
    static void DeleteObject(ZuMoxGenericNode* node);
    static void DeleteObject(ZuMoxThumbnail* thumbnail);
    static void DeleteObject(ZuMoxSceneInfo* sceneInfo);
    static void DeleteObject(ZuMoxMeshConverter* converter);
    static void DeleteObject(ZuImageHandlerRegistry* registry);
    static void DeleteObject(ZuMoxExporter* exporter);
    static void DeleteObject(ZuMoxImporter* importer);
    // Whether teardown deletes the owner of a registered holder: the
    // holders of constraints, characters and deformers.
    static bool OwnsRegisteredHolder(ZuObject* holder);

    // Those of marked objects stay when unmarkedOnly is set.
    void DestroyRegisteredHolders(bool unmarkedOnly);
    void InstallStrategy(ZuRenamingStrategy*& slot, ZuRenamingStrategy* strategy);

    List<ZuMoxSceneContainer> m_scenes;
    List<ZuMoxNode> m_nodes;
    List<ZuMoxNodeAttribute> m_nodeAttributes;
    List<ZuMoxLink> m_links;
    List<ZuMoxMaterial> m_materials;
    List<ZuMoxShape> m_shapes;
    List<ZuMoxTexture> m_textures;
    List<ZuMoxVideo> m_videos;
    List<ZuMoxPose> m_poses;
    ZuMoxCustomPropertyList m_customProperties;
    List<ZuMoxThumbnail> m_thumbnails;
    List<ZuMoxSceneInfo> m_sceneInfos;
    List<ZuMoxGenericNode> m_genericNodes;
    ZuGenericObjectList* m_registry;
    // The registered objects themselves, so that an object that went is
    // told apart without being touched.
    List<ZuMoxObject> m_registered;
    List<ZuMoxMeshConverter> m_geometryConverters;
    List<ZuImageHandlerRegistry> m_imageHandlerRegistries;
    List<ZuMoxExporter> m_exporters;
    List<ZuMoxImporter> m_importers;
    ZuRenamingStrategy* m_nodeStrategy;
    ZuRenamingStrategy* m_materialStrategy;
    ZuRenamingStrategy* m_textureStrategy;
    ZuRenamingStrategy* m_videoStrategy;
    // The objects MarkObjects saw.
    ZuMoxObjectListCore m_marked;
    ZuError m_error;
};

} // namespace moxsdk_2005_08_beta1

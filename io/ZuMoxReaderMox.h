#pragma once

#include <cstdint>

#include "base/ZuArrayTemplate.h"
#include "base/ZuNameMap.h"
#include "base/ZuString.h"
#include "io/ZuMoxReader.h"
#include "scene/ZuMoxNameSet.h"

class IZuObject;
class ZuFCurveNode;
class ZuObject;
class ZugeRGBVector;
class ZugeTVector;
class ZuSortedPairArray;

namespace moxsdk_2005_08_beta1 {

class IMoxObject;
class ZuMox;
class ZuMoxCamera;
class ZuMoxCameraSwitcher;
class ZuCharacterParamValues;
class ZuMoxCharacter;
struct ZuMoxCharacterLinkRecord;
class ZuMoxCharacterPose;
class ZuMoxConstraint;
class ZuMoxControlSet;
class ZuMoxControlSetPlug;
class ZuMoxCustomProperty;
class ZuMoxDeformer;
class ZuMoxGenericNode;
class ZuMoxGeometry;
class ZuMoxGlobalTimeSettings;
class ZuMoxIO;
class ZuMoxLight;
class ZuMoxLink;
class ZuMoxMarker;
class ZuMoxMaterial;
class ZuMoxMesh;
class ZuMoxNull;
class ZuMoxNurb;
class ZuMoxObject;
class ZuMoxPatch;
class ZuMoxPointerSet;
class ZuMoxPose;
class ZuMoxSceneInfo;
class ZuMoxShape;
class ZuMoxSkeleton;
class ZuMoxTakeInfo;
class ZuMoxTakeNodeContainer;
class ZuMoxTexture;
class ZuMoxThumbnail;
class ZuMoxVideo;
class ZuStreamOptionsMox;

// The reader of MOX scene files: both encodings, the version 5 layout with
// its "Model" sections and the version 6 layout with "Definitions",
// "Objects", "Connections" and "Takes".
//
// The file object is the reader's own from FileOpen to FileClose; the
// file-object forms of GetReadOptions and Read borrow another for the length
// of the call (a scene nested in an open file). The options given to a call
// and a borrowed file object never outlive it. Writes into the file happen
// only where a "Summary" is appended after a sound read or rewritten on
// request, each as one update that is kept whole or undone whole, and only
// into a regular file the user may write whose section footers are intact.
// Anything else leaves the file byte for byte as it was.
class ZuMoxReaderMox : public ZuMoxReader
{
public:
    // One "ObjectType" of the "Definitions" list: the type name first.
    struct DefinitionEntry
    {
        ZuString mTypeName;
        ZuString mText1;
        ZuString mText2;
    };

    // The notifier is the front end the reader reports progress to; not owned.
    ZuMoxReaderMox(ZuMoxSdkManager* manager, ZuMoxIO* notifier);
    ~ZuMoxReaderMox() override;

    // The name is taken against the current directory. Field-file codes 0
    // to 4 pass on as they are, any other as 7, with the field file's text.
    bool FileOpen(const char* name) override;
    // Closes the field file and releases the file object either way; a
    // failure is code 3, or 7 with the field file's text.
    bool FileClose() override;
    bool IsFileOpen() override { return m_file != nullptr; }
    ZuStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;

    // The file's takes, current take, content counts, template and password
    // flags and scene information, from its "Summary" or, with parseFile,
    // from a scan of the content. The "Summary" a scan of the reader's own
    // file found missing is appended after the next Read, when that read
    // is sound. A new object the caller destroys, or null; null with code 3
    // without a file.
    ZuStreamOptionsMox* GetReadOptions(IMoxObject* fileObject, bool parseFile);
    // Empties the scene and reads the file into it. False with code 6 for
    // options that are not MOX options, 3 without a file, 5 when the
    // password does not open the file (also for a file object handed in).
    // A read of the reader's own file that succeeds without recording
    // damage appends the "Summary" an earlier scan found missing (closing
    // section 0 for it); any other read drops it, leaving the file as it was.
    bool Read(ZuMoxSceneContainer* scene, ZuStreamOptions* options, IMoxObject* fileObject);
    // Rewrites the "Summary" with the options' scene information and the
    // descriptions of their first takes. False without a file, with a
    // section open, without a "Summary", when the section footers are not
    // intact or when the write failed (the file then is as it was).
    bool UpdateSummary(ZuStreamOptionsMox* options);

    // 2 encrypted, 1 binary, 0 ascii (also without a file).
    int GetFileEncoding() const;
    // The version of section 0, split.
    void GetFileVersion(int& major, int& minor, int& revision) const;
    // The camera resolution of the file's header extension; false, and the
    // outputs untouched, when the file has none.
    bool GetCurrentCameraResolution(ZuString& cameraName, ZuString& mode, double& width, double& height) const;

    // Sets the file object's layout flag from the version of section 0; a
    // version 5.8.0 file is of the version 6 layout when its section 0 has
    // a "Definitions" field at the top. With openFirstSection section 0 is
    // opened for that test and closed again; otherwise the open section is
    // searched.
    void ProbeLayout(bool openFirstSection);
    // True for a file without a password, or when the text matches it or a
    // receiver of the password event unlocked the file.
    bool CheckPassword(const ZuString& password);
    // A "Summary" section from the current options, in a new last section
    // or in place of the last. True when it was written; a failed write is
    // undone and its error cleared. The reader's own file takes it only
    // while the write-back lifts its hold (ZuMox::HoldWrites).
    bool WriteSummary(bool replaceLastSection);
    bool WriteSceneInfo(ZuMoxSceneInfo* sceneInfo);
    bool WriteThumbnail(ZuMoxThumbnail* thumbnail);

    // The node read under the full name, or null.
    ZuMoxNode* FindModel(const char* fullName) const;
    // The index of the first entry equal to the text, or -1.
    static int FindText(const ZuString& text, const ZuArrayTemplate<ZuString*>& list);
    // The focal length of a lens whose field of view is the angle, in
    // degrees clamped to [1, 179], over the film of the aperture mode.
    static double FocalLengthFromAperture(double angle, int apertureMode, double filmWidth, double filmHeight,
                                          double squeezeRatio);

    // Resets the scene's global light settings and reads the ambient, fog
    // and shadow-plane settings of the current block.
    void ReadLightSettings(ZuMoxSceneContainer* scene);

    // Time warps of a take. The "TimeWarps" block of the current block into
    // the table, each node held once by the table (released by its owner).
    static void ReadTimeWarps(ZuMox& file, ZuSortedPairArray& warps);
    // Bakes the warps of a take's curve tree into its curves: each node's
    // own warp, else the one handed down, with layers resampled in place.
    static void ApplyTimeWarps(ZuFCurveNode* root, ZuFCurveNode* warp);
    // The node's curve sampled through the warp at the default frame period
    // from the warp's first key to before its last; the warp cleared.
    static void ApplyTimeWarpCurve(ZuFCurveNode* node, ZuFCurveNode* warp);
    // The node's layers folded into its curves over the warp's interval (the
    // node's own without one), the warp baked in and cleared.
    static void ResampleTimeWarp(ZuFCurveNode* node, ZuFCurveNode* warp);
    // Moves the take's curves in time as the take information asks. True.
    bool OffsetTake(ZuMoxSceneContainer* scene, ZuMoxTakeInfo* take);

    // Layer-element texts: exact, letter case counts, 0 for any other text.
    static int ParseMappingMode(const char* text);
    static int ParseReferenceMode(const char* text);
    static int ParseBlendMode(const char* text);
    static int ParseConstraintType(const char* text);
    // A producer camera or switcher name without its "Model::" prefix; any
    // other name as it is.
    static ZuString MapProducerCameraName(const char* name);

protected:
    // Registers a node the read made: in the model map under its full name,
    // and with its property holder in the file object's names.
    bool RegisterModel(ZuMoxNode* node);
    // An object the read made, with its property holder, in the file
    // object's names and handles under the name the file gives it.
    void RegisterReadObject(const char* fileName, ZuMoxObject* object);
    // Room in the name maps for the objects about to be read, of which so
    // many models: each map then moves once, not once per block of names.
    void ReserveReadNames(int objects, int models);
    // Damage the read mended by dropping what it names (a noun phrase and
    // the reason): code 0 with a text that names the first few things
    // dropped, and the read goes on.
    void RecordDamage(const ZuString& dropped);
    void ForgetDamage();
    // The full name of the object being read, for the texts of damage;
    // "an object" outside one.
    ZuString ReadingName() const;
    // Destroys an object the read made, once, after taking it, and a node's
    // descendants with it, out of every map that could hand it out again:
    // the model, look-at, up-vector and camera-background maps, the model's
    // texture list, and the file object's names. Nodes so far; false for
    // other kinds and for null. Every object destroyed joins the set, when
    // one is given.
    bool DestroyReadObject(ZuMoxObject* object, ZuMoxPointerSet* destroyed = nullptr);
    // The map entries whose values are in the set, for objects that are
    // about to go; holders are forgotten by the file object.
    void ForgetReadObjects(const ZuArrayTemplate<const void*>& objects, const ZuArrayTemplate<IZuObject*>& holders);

    // Media files. The file a media block names: the file unpacked from its
    // "Content", converted to TIFF when it was stored so, else the one
    // ResolveMediaFileName picks.
    void ReadMediaContent(ZuString& fileName);
    // Against the scene's folder: the name when that file exists, else the
    // relative name when that one does, else the relative name for an
    // empty name, else the name all the same.
    ZuString ResolveMediaFileName(const ZuString& name, const ZuString& relativeName);
    // The name with the extension of its name part replaced by ".tif" (or
    // ".tif" appended without one); a TIF or TIFF name (any case) as it is.
    static ZuString ToTiffFileName(const ZuString& name);

    // Progress reported to the front end; nothing until there is one.
    virtual void Notify(int code, const char* text, const char* detail, float percent);

    // The section readers, in the order Read runs them; each reads from the
    // current file object and returns whether the read goes on.
    virtual bool ReadDefinitions(ZuMoxSceneContainer* scene, ZuArrayTemplate<DefinitionEntry*>& definitions);
    virtual void ReadSwitcher(ZuMoxSceneContainer* scene);
    virtual bool ReadObjects(ZuMoxSceneContainer* scene, ZuArrayTemplate<DefinitionEntry*>& definitions);
    virtual bool ReadModels(ZuMoxSceneContainer* scene);
    virtual bool ReadHierarchy(ZuMoxNode* root);
    virtual bool ResolveCameraBackgrounds(ZuMoxSceneContainer* scene);
    virtual void MergeTextures(ZuMoxSceneContainer* scene);
    virtual void MergeMaterials(ZuMoxSceneContainer* scene);
    virtual void ReadMedia(ZuMoxSceneContainer* scene, const char* text);
    virtual void ReadGobos(ZuMoxSceneContainer* scene);
    // The gobos of a "GoboManager" field of the current block, when it has one.
    virtual void ReadGoboManager(ZuMoxSceneContainer* scene);
    virtual void ReadCharacters(ZuMoxSceneContainer* scene);
    virtual void ReadSceneGenericPersistence(ZuMoxSceneContainer* scene);
    virtual void ReadAmbientRenderSettings(ZuMoxSceneContainer* scene);
    virtual void ReadFogOptions(ZuMoxSceneContainer* scene);
    virtual void ReadShadowPlanes(ZuMoxSceneContainer* scene);
    virtual void ReadVersion5Settings(ZuMoxSceneContainer* scene);
    virtual void ReadTimeSettings(ZuMoxSceneContainer* scene);
    virtual void ReadRendererSetting(ZuMoxSceneContainer* scene);
    virtual bool ReadConnections(ZuMoxSceneContainer* scene);
    virtual bool ReadTakes(ZuMoxSceneContainer* scene);
    // One take inside its "Take" block, from a take file when it names one.
    virtual bool ReadTake(ZuMoxSceneContainer* scene, ZuMoxTakeInfo* take);
    // The curves of one take from the current block of the file.
    virtual bool ReadTakeCurves(ZuMox& file, ZuMoxSceneContainer* scene, ZuMoxTakeInfo* take);
    virtual void FixCameraSwitcherIndexes(ZuMoxSceneContainer* scene);
    // A "SceneInfo" or "Thumbnail" field of the current block; null for none.
    virtual ZuMoxSceneInfo* ReadSceneInfo();
    virtual ZuMoxThumbnail* ReadThumbnail();

    // The object sections. The version 6 dispatch of one object by its
    // type and subtype, inside the object's block; the body of one "Model"
    // block of either layout; the node attribute its "Type" names.
    virtual bool ReadObject(ZuMoxSceneContainer* scene, const ZuString& type, const ZuString& subtype,
                            const ZuString& name);
    virtual bool ReadModel(ZuMoxNode* node);
    virtual bool ReadNodeAttribute(ZuMoxNode* node);
    virtual bool ReadGenericNode(ZuMoxGenericNode* node);
    virtual bool ReadCameraSwitcher(ZuMoxCameraSwitcher* switcher);
    // Deletes every record, the last first, and empties the list.
    static void DeleteDefinitions(ZuArrayTemplate<DefinitionEntry*>& definitions);

    // The node-level fields of a model block.
    virtual bool ReadVisibilityAndShading(ZuMoxNode* node);
    virtual bool ReadCulling(ZuMoxNode* node);
    virtual bool ReadTargets(ZuMoxNode* node);
    virtual bool ReadChildren(ZuMoxNode* node);
    virtual bool ReadLimits(ZuMoxNode* node);
    virtual bool ReadPivots(ZuMoxNode* node);
    virtual bool UpdatePropertiesFromFile(ZuMoxNode* node);
    virtual bool ReadLayerFlags(ZuMoxNode* node);
    // The "Channel" fields into the root curve node of the node's default
    // take; the twin reads them into the given curve node.
    virtual bool ReadDefaultTakeChannels(ZuMoxNode* node);
    virtual bool ReadDefaultTakeChannels(ZuFCurveNode* curveNode);
    virtual bool ReadCustomPropertyDefaults(ZuMoxNode* node);
    virtual bool ReadUserProperties(ZuMoxNode* node);
    // A handle for every property of the object's holder that has none.
    virtual bool AddCustomProperties(ZuMoxObject* object);

    // After the version 5 loop, from the given root: the tree from the
    // child names, the link models, the look-at and up-vector targets.
    virtual bool BuildHierarchy(ZuMoxNode* root);
    virtual bool ResolveLinkModels(ZuMoxNode* root);
    virtual bool ResolveLookAtTargets(ZuMoxNode* root);
    virtual bool ResolveUpVectorTargets(ZuMoxNode* root);

    // Node attributes, each on the model block.
    virtual bool ReadNullProperties(ZuMoxNull* null);
    virtual bool ReadMarker(ZuMoxMarker* marker);
    virtual bool ReadCamera(ZuMoxCamera* camera);
    virtual bool ReadLight(ZuMoxLight* light);
    virtual bool ReadMesh(ZuMoxMesh* mesh);
    virtual bool ReadNurb(ZuMoxNurb* nurb);
    virtual bool ReadPatch(ZuMoxPatch* patch);

    // The other objects of the version 6 loop, each in its block.
    virtual bool ReadMaterial(ZuMoxMaterial* material);
    virtual bool ReadTexture(ZuMoxTexture* texture);
    virtual bool ReadVideo(ZuMoxVideo* video);
    virtual bool ReadDeformer(ZuMoxDeformer* deformer);
    virtual bool ReadPoseNodes(ZuMoxPose* pose, bool bindPose);
    virtual bool ImportPoseScene(ZuMoxCharacterPose* pose);
    virtual bool ReadConstraint(ZuMoxConstraint* constraint);
    // The character's input type and index for the version 5 wiring.
    virtual bool ReadCharacter(ZuMoxCharacter* character, int& inputType, int& inputIndex);
    virtual bool ReadControlSetPlug(ZuMoxControlSetPlug* plug);
    // The body of a scene-information block already entered; null for a
    // type other than "UserData".
    virtual ZuMoxSceneInfo* ReadSceneInfoBody(const ZuString& type);

    // The scene's settings as the read order changes them: the light
    // settings back to their defaults, and the producer camera of the name
    // a copy of the node's camera.
    virtual void ResetGlobalLightSettings(ZuMoxSceneContainer* scene);
    virtual void CopyProducerCamera(ZuMoxSceneContainer* scene, const char* name, ZuMoxNode* camera);
    // Turns what the version 6 connections built into the in-memory form:
    // layer materials and textures, links from clusters, deformers gone,
    // skeleton inherit types.
    virtual void ConvertConnections(ZuMoxSceneContainer* scene);

    // Geometry fields of the current model block. Each reads its fields when
    // they are there and leaves the mesh as it was otherwise; sizes come
    // from the values present, and indexes are checked against the arrays
    // they address.
    bool ReadVertices(ZuMoxMesh* mesh);
    // Decoded and checked first, then built: a list holding an index
    // outside the control points gives no polygons (reader code 0).
    bool ReadPolygonVertexIndex(ZuMoxMesh* mesh);
    bool ReadNormals(ZuMoxMesh* mesh);
    bool ReadPolygonGroups(ZuMoxMesh* mesh);
    // False when the colours did not fit the mesh and were dropped.
    bool ReadVertexColors(ZuMoxMesh* mesh);
    bool ReadMaterialAndTextureMode(ZuMoxMesh* mesh);
    bool ReadUVMappingMode(ZuMoxMesh* mesh);
    bool ReadTextureUV(ZuMoxMesh* mesh);
    bool ReadTextureUVIndex(ZuMoxMesh* mesh);
    bool ReadSurfaceCounts(ZuMoxMesh* mesh);
    // The next value of the current field as a patch or curve type.
    int ReadSurfaceType();
    // The current "Link" field into the link; a pair whose index is at or
    // past pointCount (the geometry's control points) is left out.
    bool ReadLink(ZuMoxLink* link, int pointCount);

    // The parts of a mesh, NURBS or patch block after its own fields. The
    // typed layer elements of the newer layout and the layers that pick
    // them; an element picked twice is copied, and one no layer keeps is
    // deleted.
    bool ReadLayers(ZuMoxGeometry* geometry);
    // The older layout's "Material" and "Texture" fields: materials into
    // layer 0, textures into the model's texture list.
    void ReadMaterialReferences(ZuMoxGeometry* geometry);
    void ReadTextureReferences(ZuMoxGeometry* geometry);
    void ReadLinks(ZuMoxGeometry* geometry);
    // Each shape starts as a copy of the geometry; the copies of one read
    // count against a budget of the file's size (reader code 0 beyond it),
    // and a shape whose indexes lie outside its points or normals is
    // refused the same way.
    void ReadShapes(ZuMoxGeometry* geometry);
    bool ReadShape(ZuMoxShape* shape, ZuMoxGeometry* geometry);
    void ReadGeometryLayers(ZuMoxGeometry* geometry);
    // False for modes the geometry cannot take and for UV indexes outside
    // the UVs (those become 0).
    bool ReadLayerTextureInfo(ZuMoxGeometry* geometry, int layerIndex);
    void ReadMaterialIndexList(ZuMoxMesh* mesh);
    void ReadTextureIds(ZuMoxMesh* mesh);
    // Older files index textures past their layer's list: the list grows
    // from the model's textures, at most one past the longer of the two.
    void RepairTextureIndexes(ZuMoxMesh* mesh);
    bool ReadGeometryReferences(ZuMoxGeometry* geometry);

    // Poses, scene settings and characters. A pose scene nested this deep
    // in others is not read.
    static constexpr int kMaxPoseSceneDepth = 8;
    // The "Pose" fields of the current block: false when one was a bind or
    // rest pose. The bind poses alone skip character poses.
    virtual bool ReadPoses(ZuMoxSceneContainer* scene);
    virtual void ReadBindPoses(ZuMoxSceneContainer* scene);

    // Character parts, each from the current block: a body group's links
    // (named links looked up in that group and the ones before it, else the
    // i-th link for the group's i-th node), one node's link record, the
    // rotation space of a link, the "PARAM" fields, and a control set with
    // its links, effectors and first auxiliary effectors.
    virtual void ReadCharacterLinkGroup(ZuMoxCharacter* character, int group);
    virtual void ReadCharacterLink(ZuMoxCharacter* character, int id);
    virtual void ReadRotationSpace(ZuMoxCharacterLinkRecord& record);
    virtual void ReadCharacterParameters(ZuCharacterParamValues* values);
    virtual void ReadControlSet(ZuMoxControlSet* controlSet);
    virtual void ReadControlSetLinkGroup(ZuMoxControlSet* controlSet, int group);
    virtual void ReadControlSetLink(ZuMoxControlSet* controlSet, int id);
    virtual void ReadControlSetEffector(ZuMoxControlSet* controlSet);
    virtual void ReadControlSetAuxEffector(ZuMoxControlSet* controlSet);

    // The state of one call.
    IMoxObject* m_file;
    ZuMoxIO* m_notifier;
    ZuStreamOptionsMox* m_options;
    ZuNameMap m_models;
    ZuNameMap m_lookAts;
    ZuNameMap m_upVectors;
    ZuNameMap m_cameraBackgrounds;
    bool m_cameraResolutionPresent;
    ZuString m_cameraName;
    ZuString m_cameraResolutionMode;
    double m_cameraResolutionWidth;
    double m_cameraResolutionHeight;
    ZuArrayTemplate<ZuMoxTexture*> m_modelTextures;
    // Bytes the shapes of this read may still copy.
    std::int64_t m_shapeBudget;
    // The damage this read recorded: the things dropped it names, owned,
    // and the count of others.
    ZuArrayTemplate<ZuString*> m_damageNamed{8};
    int m_damageUnnamed = 0;
    // The full name of the object the loops are in, empty between objects.
    ZuString m_readingName;
    // The "Summary" a scan found missing, with its own scene information;
    // owned, until the next read of the file writes or drops it.
    ZuStreamOptionsMox* m_missingSummary = nullptr;

private:
    // Take 0 as nodes of the class last met make it, and a copy a model
    // block's property values and channels are tried on first: a block that
    // leaves take 0 as made leaves it unfilled; one that changes only the
    // defaults of its curves gives them to take 0 filled. Either way the
    // channels are taken, and what they would have written through take
    // 0's bindings is written in their place.
    struct MadeTakeTrial;
    enum class TrialResult
    {
        eRead,
        eAsMade,
        eDefaults,
    };
    MadeTakeTrial* m_trial = nullptr;
    bool m_channelsTaken = false;
    TrialResult TryChannels(ZuMoxNode* node);
    void WriteTrialBindings(ZuMoxNode* node);
    static void DeleteTrial(MadeTakeTrial* trial);
    // The objects a take may animate, by name, built once per "Takes".
    struct TakeTargets;
    TakeTargets* m_takeTargets = nullptr;
    // Reads the channels of one object's take from the current field.
    void ReadObjectTake(ZuMox& file, ZuMoxTakeNodeContainer* object, const ZuString& takeName, ZuMoxNode* shapes,
                        bool warps);

    // The merged objects' names, layer entries, camera backgrounds and uses
    // moved to those they went into (kinds of the duplicate-name finder),
    // then the merged ones destroyed.
    void MergeObjects(ZuMoxSceneContainer* scene, int kind, ZuMoxTakeNodeContainer* const* gone,
                      ZuMoxTakeNodeContainer* const* kept, int count);
    // The embedded media of the current "Content" field unpacked into the
    // media folder; a file it wrote joins the files this read extracted.
    bool ExtractMedia(ZuString& fileName, ZuString& relativeName);
    // An extracted file stored as TIFF moved to its ".tif" name and saved
    // there by the image handlers, whose new name (a file in the original
    // format) is taken (or, with writeWithoutHandler and no registry,
    // written there as a TIFF file); a file already under the ".tif" name is
    // used as it is. Only files this read extracted; without a registry or
    // writeWithoutHandler, or on a failed read, false leaves the name.
    bool ConvertExtractedMedia(ZuString& fileName, const ZuString& originalName, bool writeWithoutHandler);
    // The property block into the object's properties, their values into
    // its default take, and handles for them.
    void ReadObjectPropertyBlock(ZuMoxTakeNodeContainer* object);
    // The files ExtractEmbeddedMedia wrote during this read.
    ZuMoxNameSet m_extractedMedia;

    // The object a "Connect" value names, confirmed through its handle.
    ZuObject* FindConnectedObject(const char* name);

    // A failure of the field file as the reader's code and text.
    void TakeFieldFileError();
    // Opens section 0; a failure is code 3, or the field file's code and text.
    bool OpenSectionZero();
    // The one step that writes into the reader's own file: the ids of an old
    // file (finishing an open section 0) and the "Summary" of the current
    // options, kept only as a whole and only while every section footer is
    // where the section table has it.
    bool WriteBack(bool replaceLastSection);
    // A copy of the scanned options, the "Summary" to append after a sound read.
    void KeepMissingSummary();
    void DropMissingSummary();
    void ClearMaps();
    // GetReadOptions with the file object in place; own when it is the
    // reader's.
    bool BuildReadOptions(bool parseFile, bool own);
    // The read with the file object in place, from the opening of the
    // section on; ok tells whether the checks before it passed.
    bool ReadSections(ZuMoxSceneContainer* scene, bool ok, bool nested,
                      ZuArrayTemplate<DefinitionEntry*>& definitions);
    void ReadGlobalSettings(ZuMoxSceneContainer* scene);
    // Step 11 of the version 6 layout: producer cameras, and the last
    // switcher node in key order made the scene's, the others destroyed.
    void InstallCameraSwitchers(ZuMoxSceneContainer* scene);

    // The "Summary" into the current options; the appended index of its
    // section and whether "Summary" is the section's one field besides its
    // identity.
    bool ReadSummary(int* appendedIndex, bool* alone);
    void ReadSummaryTakes();
    // Comments, times and, when asked, the thumbnail of the current block.
    void ReadTakeDescription(ZuMox& file, ZuMoxTakeInfo* take, bool withThumbnail);
    void ScanContent();
    void ReadSceneInfoToOptions();
    // A surface's references, links, shapes and layers in either layout.
    void ReadSurfaceReferences(ZuMoxGeometry* geometry);
    // The shape's points (and a mesh's normals) as the geometry's.
    bool CopyShapeBase(ZuMoxShape* shape, ZuMoxGeometry* geometry);
    // A fault of a surface's fields: the field file's code and text, and
    // reader code 0.
    void RecordFieldFault(int code, const char* text);
    // Enters the current field's block when it has one; a true result is
    // paired with LeaveFieldBlock.
    bool EnterBlock();
    // The links of a body group for the character or the control set.
    void ReadGroupLinks(int group, ZuMoxCharacter* character, ZuMoxControlSet* controlSet);
    // The model read under "Model::" and the text of the field; null for
    // an empty or absent text.
    ZuMoxNode* FindModelOfField(const char* field);
    // Whether the chain of character inputs from the character reaches the target.
    static bool ReachesCharacter(ZuMoxCharacter* from, const ZuMoxCharacter* target);
    // The "Pose" loop of ReadPoses and ReadBindPoses.
    bool ReadPoseList(ZuMoxSceneContainer* scene, bool characterPoses);
    // The frame rate, time mode, protocol, snapping and markers of a
    // "Settings" block already entered.
    void ReadTimeFields(ZuMoxGlobalTimeSettings* settings);

    // Rows of the object dispatch.
    void ReadPoseObject(ZuMoxSceneContainer* scene, const ZuString& subtype, const ZuString& name);
    void ReadConstraintObject(ZuMoxSceneContainer* scene, const ZuString& subtype, const ZuString& name);
    void ReadControlSetPlugObject(ZuMoxSceneContainer* scene, const ZuString& name);
    // The map's names resolved below the root, through one index of the
    // current names built by one walk.
    bool ResolveTargets(ZuMoxNode* root, ZuNameMap& targets, bool lookAt);
    // Three doubles into out's first components when the field is there.
    bool ReadVectorIfPresent(const char* name, ZugeTVector& out);
    ZugeRGBVector ReadColorField(const char* name, const ZugeRGBVector& defaults);
    void ReadUserPropertyValue(ZuMoxCustomProperty* handle);
    bool ReadSkeleton(ZuMoxSkeleton* skeleton);
    void ReadOldMarkerColor(ZugeRGBVector& color);
    void ReadOldCameraFields(ZuMoxCamera* camera, int version);
    void ReadCameraAndLens(ZuMoxCamera* camera);
};

}  // namespace moxsdk_2005_08_beta1

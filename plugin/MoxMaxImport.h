#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuString.h"
#include "base/ZugeTVector.h"
#include "platform/hostsdk/Interface.h"
#include "plugin/MoxMaxMoxSdkManager.h"
#include "plugin/MoxMaxNameMap.h"
#include "plugin/ZuMoxPluginBase.h"

#include <unordered_map>
#include <vector>

class Controller;
class HostNode;
class HostObject;
class Modifier;
class ImportNodeHandle;
class Material;
class NURBSSet;

namespace moxsdk_2005_08_beta1 {

class MoxMaxAnimationConverter;
struct MoxMaxEnvelopeRecord;
class ZuMoxImporter;
class ZuMoxMesh;
class ZuMoxNode;
class ZuMoxNurb;
class ZuMoxSceneContainer;
class ZuMoxShape;
class ZuMoxWarning;

// The import object the host makes per import: it reads a file into the
// scene it owns and rebuilds that scene in the host. The manager, and with
// it every scene object read, lives as long as the object.
class MoxMaxImport : public SceneImport, public ZuMoxPluginImportBase
{
public:
    MoxMaxImport();
    ~MoxMaxImport() override;

    int GetExtensionCount() override;
    const char* GetExtension(int n) override;
    const char* GetLongDescription() override;
    const char* GetShortDescription() override;
    const char* GetAuthorText() override;
    const char* GetLegalNotice() override;
    const char* GetExtraText1() override;
    const char* GetExtraText2() override;
    unsigned int GetPluginVersion() override;
    void ShowAboutBox(WindowHandle owner) override;
    // 1 when the import counts as done.
    int ImportFile(const char* fileName, ImportInterface* importInterface, Interface* mainInterface,
                   bool suppressPrompts) override;

    bool RenameRootNode(ZuMoxNode* node) override;
    bool IsNodeImported(ZuMoxNode* node) override;
    void GetConversionMatrix(double out[16]) override;

    // Reads the file into the scene: true when the read counts as done.
    bool Initialize(const char* fileName);
    // The import passes over the scene read.
    bool RunSteps();

    // The host mirror of the first import step: both name maps emptied, the
    // host-name map made exact, the host scene below its root mirrored in
    // encode mode, its encoded names entered in the host-name map, and the
    // scene's names committed. False when memory ran out for the mirror.
    bool MirrorHostScene(HostNode* hostRoot);
    // The mirror's node of each child below the host node, depth first,
    // enters the host-name map under its encoded name.
    void AddHostNodeNames(HostNode* hostNode);

    // The steps of RunSteps, in their order.
    void PrepareNodeTransforms(ZuMoxNode* node);
    void CreateHostNodes(ZuMoxNode* node, int& counter);
    // The host node made for the node (target: a target object), or the
    // node's host node when the host-name map knows its name; null when the
    // host refused the object, and then nothing keeps the host node.
    HostNode* CreateHostNode(ZuMoxNode* node, bool target);
    HostObject* CreateHostObject(ZuMoxNode* node, ImportNodeHandle* importNode, bool target);
    // Node null: no ancestors' scalings (the root dummy). Alpha is not used.
    HostObject* CreateDummyObject(ZuMoxNode* node, ImportNodeHandle* importNode, bool target, double size, double r,
                                  double g, double b, double a);
    HostObject* CreateBoneObject(ZuMoxNode* node, ImportNodeHandle* importNode);
    HostObject* CreateHostLight(ZuMoxNode* node, ImportNodeHandle* importNode);
    HostObject* CreateHostCamera(ZuMoxNode* node, ImportNodeHandle* importNode);
    // The materials of a mesh on its host node: one as it is, more in a new
    // multi-material. Always true.
    bool CreateNodeMaterial(ZuMoxNode* node, HostNode* hostNode, const ZuArrayTemplate<Material*>& materials);
    HostNode* CreateRootDummy();
    void LinkHierarchy(ZuMoxNode* node, int& counter);
    void ImportNodeAttributes();
    void ImportLightSettings(ZuMoxNode* node);
    // moxRoot: the manager's "Mox_Root", found once per pass.
    void ImportCameraSettings(ZuMoxNode* node, ZuMoxNode* moxRoot);
    void ImportAnimation(ZuMoxNode* sceneRoot);
    // The per-bone pass of a node of the bone list.
    void FinishNodeImport(ZuMoxNode* node);
    void ImportMorphChannelAnimation(ZuMoxNode* node, HostNode* hostNode);

    // Passes of their own, reached from the steps.
    HostObject* ImportPolyMesh(ZuMoxNode* node, HostNode* hostNode);
    // The host materials of the mesh's (material, texture) pairs, each once
    // in the order first met, and, when materials or textures change per
    // polygon, each polygon's position in the list (a new array the caller
    // frees with delete[], else null). False without a mesh, without
    // materials and textures, or for material modes of no case. The mesh
    // read is the node's unless another (a triangulated copy) is given.
    bool BuildMaterialList(ZuMoxNode* node, HostNode* hostNode, ZuArrayTemplate<Material*>& materials,
                           int*& polygonMaterials, ZuMoxMesh* mesh = nullptr);
    // The node's mesh, NURBS or patch triangulated into a new host triangle
    // object on the host node; the object stays empty for any other
    // attribute, and for a triangle that names no vertex of its own.
    HostObject* ImportTriMesh(ZuMoxNode* node, HostNode* hostNode);
    // The node's NURBS surface (or its patch as one) as a host NURBS object
    // with its first material; nothing for a surface whose counts, orders,
    // points or knots do not hold together.
    void CreateHostNurbsObject(ZuMoxNode* node, HostNode* hostNode, void* parameters);
    HostObject* CreateMorphModifier(ZuMoxNode* node, HostNode* hostNode);
    void CreateCustomAttributes(ZuMoxNode* node);
    void ImportNodeAnimation(ZuMoxNode* node, int& counter);
    void ImportBipedAnimation(ZuMoxNode* node, int& counter);
    // The node whose shape channels drive the morph of a NURBS node: its
    // first child when the children's channels agree or prompts are off,
    // else the dialog's pick; the node itself without children.
    ZuMoxNode* ChooseMorphSource(ZuMoxNode* node);
    void ImportEnvelopes();
    // The Skin path of the envelopes, one record at a time: the modifier
    // (true when this import added it), the bind transforms (the bone
    // count), the weights.
    bool AddSkinModifier(MoxMaxEnvelopeRecord& record);
    int ComputeBindTransforms(MoxMaxEnvelopeRecord& record);
    void WriteSkinWeights(MoxMaxEnvelopeRecord& record);
    // False without the Physique class or when a vertex interface is
    // refused; the vertices before it keep their assignment.
    bool ImportPhysique(ZuMoxNode* node);

    MoxMaxMoxSdkManager& GetManager() { return m_manager; }
    ZuMoxSceneContainer* GetScene() const { return m_scene; }
    MoxMaxNameMap& GetHostNameMap() { return m_hostNames; }
    MoxMaxNameMap& GetCreatedNodeMap() { return m_createdNodes; }
    int GetHostNodeCount() const { return m_hostNodeCount; }
    int GetChosenTake() const { return m_chosenTake; }
    bool WasCancelled() const { return m_cancelled; }
    double GetUnitScale() const { return m_unitScale; }
    const double* GetYUpRotation() const { return m_yUpRotation; }
    const double* GetUnitScaleMatrix() const { return m_unitScaleMatrix; }
    const double* GetStoredConversionMatrix() const { return m_conversionMatrix; }
    const double* GetRootDummyAngles() const { return m_rootDummyAngles; }

protected:
    void CreateOrMatchHostNode(ZuMoxNode* node, int counter);
    void LinkHostNode(ZuMoxNode* node, int counter);
    void ImportBindPoses(ZuMoxNode* sceneRoot, int loadMode);
    // The product of the inverse default scalings of the node's ancestors,
    // kept per node so that a deep chain costs one product a node.
    ZugeTVector AncestorInverseScale(ZuMoxNode* node);

    ZuMoxImporter* m_importer = nullptr;
    Interface* m_mainInterface = nullptr;
    ImportInterface* m_importInterface = nullptr;
    bool m_suppressPrompts = false;
    MoxMaxMoxSdkManager m_manager{MoxMaxMoxSdkManager::eDecode};
    // Only during the first import step.
    MoxMaxMoxSdkManager* m_hostMirror = nullptr;
    // The manager's.
    ZuMoxSceneContainer* m_scene = nullptr;
    // Encoded names of the host nodes there before the import; exact.
    MoxMaxNameMap m_hostNames{20};
    // Names of the host nodes the import made; without case.
    MoxMaxNameMap m_createdNodes{20};
    int m_hostNodeCount = 0;
    // 0 no take, n the n-th take of the file.
    int m_chosenTake = 0;
    // The user cancelled the options dialog of the last read.
    bool m_cancelled = false;
    // Where the hierarchy step attaches a root child.
    HostNode* m_currentParent = nullptr;
    // Only during an import.
    MoxMaxAnimationConverter* m_converter = nullptr;
    double m_unitScale = 1.0;
    // The root dummy took the Y-up rotation.
    bool m_rootDummyRotated = false;
    double m_yUpRotation[16];
    double m_unitScaleMatrix[16];
    double m_conversionMatrix[16];
    // Radians.
    double m_rootDummyAngles[3] = {0.0, 0.0, 0.0};
    // Nodes that got a bone object.
    ZuArrayTemplate<ZuMoxNode*> m_boneNodes{16};
    // Only during an import.
    ZuMoxWarning* m_warning = nullptr;
    std::unordered_map<const ZuMoxNode*, ZugeTVector> m_inverseScales;
};

// One host CV surface of the nurb's orders, knots, closed directions and
// weighted points (the shape's points and a "_shape" name when a shape is
// given) appended to the set: 1. 0, and nothing appended, for a surface
// without points in a direction, an order below 1, fewer points than its
// counts or fewer knots than its knot counts. The parameters are the
// host's, passed through unread.
int AddNurbsSurface(NURBSSet& set, ZuMoxNurb* nurb, const char* name, void* parameters, ZuMoxShape* shape);
// The largest polygon of the mesh; 0 without polygons.
int GetLargestPolygonSize(ZuMoxMesh* mesh);
// The kind of the file's extension among the importer's kinds: false with
// kind 0 for a base name without a point, false with -1 for an unknown
// extension.
bool FindExtensionKind(const char* fileName, int& kind);
// The open-file dialog for Acclaim motion files over the caller's buffer.
bool ChooseMotionFiles(ModuleHandle instance, WindowHandle owner, char* buffer, int bufferSize);
// The picks of the chooser's buffer: one whole path, or each name behind
// the folder; at most size bytes are read and a name without its zero is
// dropped.
std::vector<ZuString> SplitMotionFileNames(const char* buffer, int size);
// The mirror node of each child below the host node, depth first, made by
// the mirror manager; the root itself gets none.
void CollectHostNodes(HostNode* hostNode, MoxMaxMoxSdkManager* mirror);

// The node and its descendants, a node before its children: Biped-driven
// host nodes to the one list, every other node to the other.
void SplitBipedNodes(ZuMoxNode* node, ZuArrayTemplate<ZuMoxNode*>& plain, ZuArrayTemplate<ZuMoxNode*>& biped);
// The node's geometric transform of pivot set 0 as its host node's object
// offset; nothing without a host node.
void ApplyNodeTransform(ZuMoxNode* node);
// Adds the link counts of the geometry of the node and its descendants.
void SumLinkCounts(ZuMoxNode* node, int& count);
// The matrix's translation, rotation and scaling as the host node's skin
// pose; nothing without a host node or its skin-pose interface.
void SetHostSkinPose(HostNode* hostNode, const double matrix[16]);
// Each child's own refresh below the host node, depth first; at depth 0 the
// node's whole-tree refresh last.
void RefreshHostNodes(HostNode* hostNode, int depth);
// The morph modifier on the host node's derived object, or null.
Modifier* FindMorpherModifier(HostNode* hostNode);
// The weight controller of the n-th morph channel in use; null without one.
Controller* GetMorphChannelController(HostNode* hostNode, int n);
// How many channels in use lie below the channel: the n that asks for its
// controller; -1 when the channel is not in use.
int GetMorphChannelRank(HostNode* hostNode, int channel);
// The host lists the morph modifier class.
bool IsMorphModifierAvailable();
// The controller's value at time 0, absolute and committed: a rotation of
// XYZ Euler angles (radians), a scaling with an identity axis, a point.
void SetControllerEuler(const double angles[3], Controller* controller);
void SetControllerScale(const double scale[3], Controller* controller);
void SetControllerPoint(const double point[3], Controller* controller);
// The text before "(Standard)" (at a position above 0) without its trailing
// blanks, else the whole text.
ZuString StripStandardSuffix(const char* text);

}  // namespace moxsdk_2005_08_beta1

#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuString.h"
#include "platform/hostsdk/Interface.h"
#include "plugin/MoxMaxMoxSdkManager.h"
#include "plugin/MoxMaxNameMap.h"
#include "plugin/ZuMoxPluginBase.h"

#include <vector>

class HostNode;

namespace moxsdk_2005_08_beta1 {

class MoxMaxAnimationConverter;
class ZuMoxImporter;
class ZuMoxNode;
class ZuMoxSceneContainer;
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
};

// The kind of the file's extension among the importer's kinds: false with
// kind 0 for a name without a point, false with -1 for an unknown one.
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

}  // namespace moxsdk_2005_08_beta1

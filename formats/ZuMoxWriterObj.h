#pragma once

#include "base/ZuFile.h"
#include "base/ZuString.h"
#include "formats/ZuTextOutput.h"
#include "io/ZuMoxWriter.h"
#include "scene/ZuNumberRenamingStrategy.h"

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace moxsdk_2005_08_beta1 {

class ZuMoxExporter;
class ZuMoxMaterial;
class ZuMoxMesh;
class ZuMoxNode;
class ZuMoxTexture;

// The name a (material, texture) pair has in the MTL library.
struct ZuObjMaterialEntry
{
    ZuMoxMaterial* mMaterial;
    ZuMoxTexture* mTexture;
    ZuString mName;
};

// Writes the meshes of a scene as a Wavefront OBJ file, in world space and
// in the pose the scene shows, with an MTL library beside it when any mesh
// carries a material or texture, and a copy of each colour texture in the
// OBJ file's folder. Patches and NURBS surfaces are triangulated in the
// scene first; shapes and skins are applied to working copies, so the
// scene's points and normals stay as they were.
class ZuMoxWriterObj : public ZuMoxWriter
{
public:
    explicit ZuMoxWriterObj(ZuMoxSdkManager* manager);
    ~ZuMoxWriterObj() override;

    bool FileCreate(const char* fileName) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    ZuStreamOptions* GetWriteOptions() override;
    // Error 4 without OBJ options, 1 without an open file, 3 when a stream
    // could not be written in full; texture troubles and meshes written in
    // part go to the status text.
    bool Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;

private:
    using Pair = std::pair<ZuMoxMaterial*, ZuMoxTexture*>;
    struct PairHash
    {
        size_t operator()(const Pair& p) const
        {
            return std::hash<const void*>()(p.first) * 31u ^ std::hash<const void*>()(p.second);
        }
    };

    bool WriteScene(ZuMoxSceneContainer* scene);
    void PrepareNodes(ZuMoxNode* root);
    void OpenMaterialLibrary();
    void WriteNode(ZuMoxNode* node);
    void WriteMesh(ZuMoxNode* node, ZuMoxMesh* mesh);
    void UseMaterial(ZuMoxMaterial* material, ZuMoxTexture* texture, bool keepBlanks);
    void WriteMaterialBlock(const ZuObjMaterialEntry& entry);
    // The name "map_Kd" gives the texture's copy beside the OBJ file.
    std::string CopyTexture(const char* source);
    void AddStatus(const char* text) { m_statusText += text; }
    void AddStatus(const std::string& text) { m_statusText += text.c_str(); }

    ZuFile m_objFile;
    ZuFile m_mtlFile;
    ZuString m_objPath;
    ZuString m_mtlName;
    bool m_triangulate = false;
    bool m_evaluateDeformations = true;
    bool m_writeMaterialLibrary = false;
    long long m_nextVertexIndex = 1;
    long long m_nextUVIndex = 1;
    // Normals are counted apart, so that meshes without them do not put the
    // indices ahead of the "vn" lines.
    long long m_nextNormalIndex = 1;
    ZuMoxMaterial* m_defaultMaterial = nullptr;
    std::vector<ZuObjMaterialEntry> m_materialEntries;
    std::unordered_map<Pair, size_t, PairHash> m_entryIndex;
    ZuNumberRenamingStrategy m_names;
    // Texture sources copied in this write, with the name the copy has.
    std::map<std::string, std::string> m_copiedTextures;
    ZuTextOutput m_obj;
    ZuTextOutput m_mtl;
};

ZuMoxWriter* ZuCreateWriterObj(ZuMoxSdkManager* manager, ZuMoxExporter* exporter);

}  // namespace moxsdk_2005_08_beta1

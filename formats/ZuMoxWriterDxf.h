#pragma once

#include "base/ZuFile.h"
#include "base/ZuString.h"
#include "formats/ZuDxfLayerNames.h"
#include "formats/ZuTextOutput.h"
#include "io/ZuMoxWriter.h"

#include <string>
#include <unordered_map>

namespace moxsdk_2005_08_beta1 {

class ZuMoxExporter;
class ZuMoxMesh;
class ZuMoxNode;

// Writes the meshes of a scene as a DXF text file of release AC1008: one
// layer and one polyface mesh per mesh node, named after the node in the
// characters a layer name may hold and unique in the file, in world
// space and in the pose the scene shows, the layer coloured by the colour
// number nearest the diffuse colour of the mesh's material. Patches and
// NURBS surfaces are triangulated in the scene first, and meshes too when
// asked; shapes and skins act on working copies.
class ZuMoxWriterDxf : public ZuMoxWriter
{
public:
    explicit ZuMoxWriterDxf(ZuMoxSdkManager* manager);
    ~ZuMoxWriterDxf() override;

    bool FileCreate(const char* fileName) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    ZuStreamOptions* GetWriteOptions() override;
    // Error 4 without DXF options, 1 without an open file, 3 when the file
    // could not be written in full; meshes that could not be converted and
    // polygons left out go to the status text.
    bool Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;

private:
    void WriteLayer(ZuMoxNode* node);
    void WriteMesh(ZuMoxNode* node, ZuMoxMesh* mesh);
    void Pair(const char* code, const char* value);
    void IntPair(const char* code, long long value);
    // The node's layer name, given on first use.
    const std::string& LayerName(ZuMoxNode* node);
    void CoordinatePair(const char* code, double value);
    void AddStatus(const std::string& text) { m_statusText += text.c_str(); }

    ZuFile m_file;
    ZuString m_path;
    bool m_triangulate = true;
    bool m_evaluateDeformations = true;
    ZuTextOutput m_out;
    ZuDxfLayerNames m_names;
    std::unordered_map<ZuMoxNode*, std::string> m_layers;
};

ZuMoxWriter* ZuCreateWriterDxf(ZuMoxSdkManager* manager, ZuMoxExporter* exporter);

}  // namespace moxsdk_2005_08_beta1

// The OBJ, 3DS and DXF writers through the exporter: a failed export leaves
// the files it was to replace byte for byte, with the code of what failed.
#include "tests/SafeExport.h"

#include "formats/ZuFormatKinds.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "scene/ZuMoxNode.h"

namespace {

using namespace moxsdk_2005_08_beta1;

// A triangle of a mesh with a material, named as asked.
ZuMoxSceneContainer* TriangleScene(ZuMoxSdkManager* manager, const char* name)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxMesh* mesh = manager->CreateMesh();
    mesh->InitControlPoints(3);
    const double corners[3][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 5}};
    for (int i = 0; i < 3; ++i)
        mesh->SetControlPointAt(ZugeTVector(corners[i][0], corners[i][1], corners[i][2]), ZugeTVector(0, 1, 0), i);
    mesh->BeginPolygon(0);
    for (int i = 0; i < 3; ++i)
        mesh->AddPolygon(i);
    mesh->EndPolygon();
    ZuMoxNode* node = manager->CreateNode(name);
    node->SetNodeAttribute(mesh);
    // One material for the whole mesh: the OBJ writer then writes its library too.
    mesh->AddMaterial(manager->CreateMaterial("Paint"), 0);
    ZuMoxLayerElementMaterial* materials = mesh->GetOrCreateLayer0()->GetOrCreateMaterials();
    materials->SetMappingMode(4);
    materials->SetReferenceMode(2);
    materials->GetIndexArray().Add(0);
    scene->GetRootNode()->AddChild(node);
    return scene;
}

TEST(FormatsSafeSave, AFailedExportLeavesTheOldFiles)
{
    ZuRegisterFormatKinds();
    const safeexport::Row rows[] = {
        {"DXF", 5, TriangleScene, false, false},
        {"3DS", 6, TriangleScene, false, false},
        {"OBJ", 7, TriangleScene, false, false},
    };
    for (const safeexport::Row& row : rows)
        safeexport::Check(row);
}

}  // namespace

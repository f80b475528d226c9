// The MOX writers of every kind through the exporter: a failed export leaves
// the file it was to replace byte for byte, with the code of what failed.
#include "tests/SafeExport.h"

#include "geometry/ZuMoxMesh.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNull.h"
#include "writers/ZuMoxWriters.h"

namespace {

using namespace moxsdk_2005_08_beta1;

// A null and a mesh below it, the null named as asked.
ZuMoxSceneContainer* SmallScene(ZuMoxSdkManager* manager, const char* name)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNode* node = manager->CreateNode(name);
    node->SetNodeAttribute(manager->CreateNull());
    scene->GetRootNode()->AddChild(node);
    ZuMoxMesh* mesh = manager->CreateMesh();
    mesh->InitControlPoints(3);
    ZuMoxNode* body = manager->CreateNode("Body");
    body->SetNodeAttribute(mesh);
    node->AddChild(body);
    return scene;
}

TEST(ZuMoxWritersSafeSave, AFailedExportLeavesTheOldFile)
{
    ZuRegisterMoxWriters();
    const safeexport::Row rows[] = {
        {"binary", 0, SmallScene, true, false},       {"ascii", 1, SmallScene, true, true},
        {"encrypted", 2, SmallScene, true, false},    {"5.0 binary", 3, SmallScene, true, false},
        {"5.0 ascii", 4, SmallScene, true, true},
    };
    for (const safeexport::Row& row : rows)
        safeexport::Check(row);
}

}  // namespace

// The "Takes" block of the version 5 layout: per take its spans, then the
// curves of the camera switcher, every node, texture and material.
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxTexture.h"
#include "io/IMoxObject.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "writers/ZuMoxNodeWalk.h"
#include "writers/ZuMoxWriterMox.h"

namespace moxsdk_2005_08_beta1 {

namespace {

const char* const kShortDashes = "----------------------------------------------------";

void WriteGroupComments(IMoxObject& file, const char* title)
{
    file.WriteComment(title);
    file.WriteComment(kShortDashes);
    file.WriteComment("");
}

}  // namespace

void ZuMoxWriterMox::WriteTakes(ZuMoxSceneContainer* scene)
{
    WriteTakeSection(scene);
}

void ZuMoxWriterMox::WriteTakeObjects(ZuMoxSceneContainer* scene, const ZuString& take)
{
    // Curves go as the scene holds them: a material's shininess too, which
    // the reader takes back as the channel's own values.
    WriteGroupComments(*m_file, "Models animation");
    if (ZuMoxNode* switcher = scene->GetCameraSwitcherNode())
        WriteTakeBlock(switcher, take, "Model");
    if (ZuMoxNode* root = scene->GetRootNode()) {
        NotifyProgress();
        WalkTree(root, false, [&](ZuMoxNode* node) {
            WriteTakeBlock(node, take, "Model");
            NotifyProgress();
        });
    }
    ZuMoxSceneContent* content = scene->GetSceneContent();
    WriteGroupComments(*m_file, "Textures animation");
    for (int i = 0; content && i < content->GetTextureCount(); ++i) {
        NotifyProgress();
        WriteTakeBlock(content->GetTexture<ZuMoxTexture>(i), take, "Texture");
    }
    WriteGroupComments(*m_file, "Materials animation");
    for (int i = 0; content && i < content->GetMaterialCount(); ++i) {
        NotifyProgress();
        WriteTakeBlock(content->GetMaterial<ZuMoxMaterial>(i), take, "Material");
    }
}

}  // namespace moxsdk_2005_08_beta1

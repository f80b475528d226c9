/*
 * Checks that merging equivalent textures and materials leaves one of each group and that
 * references to the dropped ones move to it. The first test goes through a whole Read and follows
 * a texture through the scene's list, a mesh layer, a camera and a connection from the file. The
 * other two build a scene in memory and call the merge directly. The last compares the result on
 * pseudo-random lists with a plain pairwise merge, AllPairs, which serves as the reference.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "MoxHookReader.h"
#include "MoxReaderFixture.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxTexture.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "rigging/ZuMoxCamera.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSdkManager.h"

namespace {

using namespace moxtest;
namespace fmt = moxsdk_2005_08_beta1;
using fmt::ZuMoxMaterial;
using fmt::ZuMoxSceneContent;
using fmt::ZuMoxTexture;

class MergesTest : public ::testing::Test
{
protected:
    MergesTest() : manager(ZuMoxSdkManager::Create()), scene(manager->CreateSceneContainer()) {}
    // Deletes the manager while the scratch folder, a member destroyed after this body, still
    // exists.
    ~MergesTest() override { delete manager; }

    ZuMoxTexture* Texture(const char* name, const char* file)
    {
        ZuMoxTexture* texture = manager->CreateTexture(name);
        texture->SetFileName(file);
        return texture;
    }
    // Listed in the scene and named in the file as the object readers do.
    void Register(HookReader& reader, fmt::ZuMoxTakeNodeContainer* object)
    {
        reader.File()->RegisterObject(object->GetName(), object->GetPropertyHandler());
        reader.File()->RegisterHandle(object->GetName(), object->GetPropertyHandler());
    }

    ScratchDir dir;
    ZuMoxSdkManager* manager;
    ZuMoxSceneContainer* scene;
};

// Removes every use of the texture; how many there were.
int Uses(ZuMoxSceneContent* content, ZuMoxTexture* texture)
{
    // RemoveTexture returns true when the last use goes, so the number of calls is the count: with
    // five uses the fifth call succeeds and 5 is returned. The limit of 99 calls ends the loop for
    // a texture that is never reported as removed. The count uses up the texture's entries, so it
    // belongs at the end of a test.
    for (int uses = 1; uses < 100; ++uses)
        if (content->RemoveTexture(texture))
            return uses;
    return -1;
}

TEST_F(MergesTest, EquivalentTexturesLeaveOneThatEverythingReaches)
{
    SCOPED_TRACE("connect-merged-texture");
    SceneRecipe recipe;
    recipe.models = {};
    // The first connection names the texture that is merged away, and the second puts the cube
    // under the root node.
    recipe.connects = {{"OO", "Texture::Wood2", "Model::Cube"}, {"OO", "Model::Cube", "Model::Scene"}};
    ASSERT_FALSE(WriteSceneFile(dir, recipe).empty());
    HookReader reader(manager);
    ASSERT_TRUE(reader.FileOpen(dir.Path("scene.mox").c_str()));
    ZuMoxTexture* kept = nullptr;
    ZuMoxTexture* other = nullptr;
    ZuMoxNode* cube = nullptr;
    ZuMoxNode* camera = nullptr;
    reader.objects = [&](HookReader& self, ZuMoxSceneContainer* into) {
        ZuMoxSceneContent* content = into->GetSceneContent();
        // "Wood1" and "Wood2" share a file and are merged despite the different number. "Wood3"
        // has another file and must survive.
        kept = Texture("Wood1", "wood.png");
        ZuMoxTexture* gone = Texture("Wood2", "wood.png");
        other = Texture("Wood3", "oak.png");
        // Uses: one of the kept, two of the one that goes, one of the other.
        for (ZuMoxTexture* texture : {kept, gone, gone, other}) {
            content->AddTexture(texture);
            Register(self, texture);
        }
        cube = manager->CreateNode("Cube");
        fmt::ZuMoxMesh* mesh = manager->CreateMesh();
        cube->SetNodeAttribute(mesh);
        auto& direct = mesh->GetOrCreateLayer0()->GetOrCreateTextures()->GetDirectArray();
        // The dropped texture stands on both sides of another one, so the merge has to replace
        // each occurrence and keep the order.
        direct.Add(gone);
        direct.Add(other);
        direct.Add(gone);
        // The cube is registered but not added to the root; the connection from the file does that
        // later. The camera below is in the scene from the start, so both situations are covered.
        self.RegisterModel(cube);
        camera = manager->CreateNode("Camera");
        camera->SetNodeAttribute(manager->CreateCamera());
        into->GetRootNode()->AddChild(camera);
        camera->GetCamera<fmt::ZuMoxCamera>()->SetBackgroundTexture(gone);
    };
    Options options = NewOptions();
    ASSERT_TRUE(reader.Read(scene, options.get()));
    ZuMoxSceneContent* content = scene->GetSceneContent();
    ASSERT_EQ(content->GetTextureCount(), 2);
    EXPECT_EQ(content->GetTexture(0), kept);
    EXPECT_EQ(content->GetTexture(1), other);
    auto& direct = cube->GetMesh()->GetLayer(0)->GetTextures()->GetDirectArray();
    ASSERT_EQ(direct.GetCount(), 3);
    EXPECT_EQ(direct[0], kept);
    EXPECT_EQ(direct[1], other);
    EXPECT_EQ(direct[2], kept);
    EXPECT_TRUE(camera->GetPropertyHandler()->IsConnectedSrc(kept->GetPropertyHandler()));
    // The connection named the merged texture and reached the kept one.
    EXPECT_TRUE(cube->GetPropertyHandler()->IsConnectedSrc(kept->GetPropertyHandler()));
    EXPECT_EQ(cube->GetParent(), scene->GetRootNode());
    // Uses balance: the kept one's own, the two that moved over and the
    // two of the cube's layer, which joined the scene after the merge.
    EXPECT_EQ(Uses(content, kept), 5);
    // One use from the scene's list and one from the cube's layer.
    EXPECT_EQ(Uses(content, other), 2);
}

TEST_F(MergesTest, EquivalentMaterialsInTheLayers)
{
    HookReader reader(manager);
    ZuMoxSceneContent* content = scene->GetSceneContent();
    // The first two are alike in name and settings. The third shares the name but has another
    // shading model, so the name alone must not be enough to merge.
    ZuMoxMaterial* a = manager->CreateMaterial("Red");
    ZuMoxMaterial* b = manager->CreateMaterial("Red");
    ZuMoxMaterial* c = manager->CreateMaterial("Red");
    c->SetShadingModel("lambert");
    for (ZuMoxMaterial* material : {a, b, c})
        content->AddMaterial(material);
    ZuMoxNode* node = manager->CreateNode("Cube");
    fmt::ZuMoxMesh* mesh = manager->CreateMesh();
    node->SetNodeAttribute(mesh);
    scene->GetRootNode()->AddChild(node);
    auto& direct = mesh->GetOrCreateLayer0()->GetOrCreateMaterials()->GetDirectArray();
    direct.Add(b);
    direct.Add(c);
    reader.MergeMaterials(scene);
    ASSERT_EQ(content->GetMaterialCount(), 2);
    EXPECT_EQ(content->GetMaterial(0), a);
    EXPECT_EQ(content->GetMaterial(1), c);
    // The layer held the second material, which was dropped, and now points to the first.
    EXPECT_EQ(direct[0], a);
    EXPECT_EQ(direct[1], c);
}

// The merge as first described: every pair, the later ones from the last.
std::vector<ZuMoxTexture*> AllPairs(const std::vector<ZuMoxTexture*>& list)
{
    // Entries are marked instead of erased, so the indices stay valid and the original order
    // survives.
    std::vector<bool> gone(list.size(), false);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // A texture that was already dropped must not absorb others; the outcome could differ if
        // equivalence does not carry over from pair to pair.
        if (gone[i])
            continue;
        // The list is not empty inside this loop, so size() - 1 cannot wrap around, and stopping
        // at i keeps the unsigned index from going below zero.
        for (std::size_t j = list.size() - 1; j > i; --j)
            if (!gone[j] && list[j]->IsEquivalent(*list[i]))
                gone[j] = true;
    }
    std::vector<ZuMoxTexture*> kept;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!gone[i])
            kept.push_back(list[i]);
    return kept;
}

TEST_F(MergesTest, GroupedMergeGivesWhatEveryPairGives)
{
    // The fixed seed repeats the same lists on each run of a build, so a failing round can be
    // reproduced.
    std::mt19937 random(36);
    // The names differ in a trailing number, a space before it, or digits inside the word, to
    // exercise how names are compared.
    const char* names[] = {"Wood", "Wood1", "Wood 2", "Stone", "Stone7", "W00d"};
    const char* files[] = {"a.png", "b.png", "c.png"};
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        HookReader reader(manager);
        // Each round has a scene of its own, so textures of earlier rounds cannot take part in the
        // merge.
        ZuMoxSceneContainer* own = manager->CreateSceneContainer();
        ZuMoxSceneContent* content = own->GetSceneContent();
        std::vector<ZuMoxTexture*> list;
        for (int i = 0; i < 40; ++i) {
            ZuMoxTexture* texture = Texture(names[random() % 6], files[random() % 3]);
            texture->SetDefaultAlpha(random() % 4 == 0 ? 0.5 : 1.0);
            content->AddTexture(texture);
            list.push_back(texture);
        }
        // Has to run before the merge because it reads the textures themselves. Afterwards only
        // the pointers are compared.
        std::vector<ZuMoxTexture*> expected = AllPairs(list);
        reader.MergeTextures(own);
        std::vector<ZuMoxTexture*> result;
        for (int i = 0; i < content->GetTextureCount(); ++i)
            result.push_back(content->GetTexture(i));
        EXPECT_EQ(result, expected);
        // Makes sure the rounds do merge something. Six names, three files and two alpha values
        // give 36 combinations, so among 40 textures at least four repeat an earlier one.
        EXPECT_LT(result.size(), list.size());
        manager->DestroySceneContainer(own, true);
    }
}

}  // namespace

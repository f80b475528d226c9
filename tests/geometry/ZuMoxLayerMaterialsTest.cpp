/*
 * Checks how a mesh keeps materials and textures in its layers, and how it reports them to the
 * node and the scene. The reference mode of a layer element decides where objects come from:
 * Direct and IndexToDirect read the element's own array, while Index goes to the objects connected
 * to the node's property handler. Attaching a mesh to a node in a scene content registers its
 * materials and textures there as counted uses, and detaching releases them. The mode in force at
 * the time of each step therefore affects the counts.
 */
#include "geometry/ZuMoxMesh.h"

#include "GeometryFixture.h"
#include "scene/ZuMoxSceneContent.h"

#include <gtest/gtest.h>

using namespace geometrytest;

namespace {

using Element = ZuMoxLayerElement;

// Adds short makers for named materials and textures, and the connection step that the Index mode
// depends on.
class ZuMoxLayerMaterialsTest : public GeometryTest
{
protected:
    ZuMoxMaterial* Material(const char* name) { return m_manager->CreateMaterial(name); }
    ZuMoxTexture* Texture(const char* name) { return m_manager->CreateTexture(name); }
    // Connected as a source of the node's holder: the objects an Index
    // element addresses.
    static void Connect(ZuMoxNode* node, ZuMoxTakeNodeContainer* object)
    {
        // A fatal assertion leaves this helper but not the test that called it, so a failed
        // connection is followed by the test's own count checks.
        ASSERT_TRUE(node->GetPropertyHandler()->ConnectSrc(object->GetPropertyHandler()));
    }
};

} // namespace

// Adding to a layer number beyond the end makes the layers up to it. Repeats are treated
// differently: a texture gives back its existing index, a material is refused with -1.
TEST_F(ZuMoxLayerMaterialsTest, AddMaterialAndTextureMakeLayersAndRefuseOrFindRepeats)
{
    ZuMoxMesh* mesh = m_manager->CreateMesh();
    ZuMoxMaterial* red = Material("Red");
    ZuMoxTexture* wood = Texture("Wood");
    // On an empty mesh, layer 2 brings layers 0 and 1 along, for a count of 3. Those two stay
    // without a texture element.
    EXPECT_EQ(mesh->AddTexture(wood, 2), 0);
    ASSERT_EQ(mesh->GetLayerCount(), 3);
    ZuMoxLayerElementTexture* textures = mesh->GetLayer(2)->GetTextures();
    ASSERT_NE(textures, nullptr);
    EXPECT_EQ(textures->GetReferenceMode(), Element::eIndexToDirect);
    EXPECT_EQ(textures->GetMappingMode(), Element::eNoMappingInformation);
    EXPECT_EQ(textures->GetBlendMode(), 0);
    EXPECT_EQ(textures->GetAlpha(), 1.0);
    EXPECT_EQ(mesh->GetLayer(0)->GetTextures(), nullptr);
    EXPECT_EQ(mesh->AddTexture(wood, 2), 0);
    EXPECT_EQ(textures->GetDirectArray().GetCount(), 1);
    EXPECT_EQ(mesh->AddTexture(Texture("Stone"), 2), 1);

    EXPECT_EQ(mesh->AddMaterial(red, 0), 0);
    EXPECT_EQ(mesh->AddMaterial(red, 0), -1);
    ZuMoxLayerElementMaterial* materials = mesh->GetLayer(0)->GetMaterials();
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->GetDirectArray().GetCount(), 1);
    EXPECT_EQ(materials->GetReferenceMode(), Element::eDirect);
    EXPECT_EQ(materials->GetMappingMode(), Element::eNoMappingInformation);
    EXPECT_EQ(mesh->AddMaterial(red, -1), -1);
    EXPECT_EQ(mesh->AddTexture(wood, -1), -1);
    // The null material must be refused before layers are made, or the count below would have
    // grown to 5.
    EXPECT_EQ(mesh->AddMaterial(nullptr, 4), -1);
    EXPECT_EQ(mesh->GetLayerCount(), 3);
    // Repeats are judged per layer: red is already in layer 0, but it is new to layer 1 and gets
    // index 0 there.
    EXPECT_EQ(mesh->AddMaterial(red, 1), 0);
    EXPECT_EQ(mesh->GetLayerCount(), 3);
}

TEST_F(ZuMoxLayerMaterialsTest, CountsAndGettersPerReferenceMode)
{
    ZuMoxMaterial* m[3] = {Material("A"), Material("B"), Material("C")};
    ZuMoxMesh* mesh = m_manager->CreateMesh();
    mesh->AddMaterial(m[0], 0);
    mesh->AddMaterial(m[1], 0);
    ZuMoxLayerElementMaterial* element = mesh->GetLayer(0)->GetMaterials();
    // Both modes count the element's own array, which holds two materials. The index array is
    // still empty and plays no part.
    for (int reference : {Element::eDirect, Element::eIndexToDirect}) {
        element->SetReferenceMode(reference);
        EXPECT_EQ(mesh->GetMaterialCount(0), 2);
        EXPECT_EQ(mesh->GetMaterial(1, 0), m[1]);
        EXPECT_EQ(mesh->GetMaterial(2, 0), nullptr);
        EXPECT_EQ(mesh->GetMaterial(-1, 0), nullptr);
    }
    EXPECT_EQ(mesh->GetMaterialCount(1), 0);
    EXPECT_EQ(mesh->GetMaterialCount(-1), 0);
    EXPECT_EQ(mesh->GetMaterial(0, 1), nullptr);
    EXPECT_EQ(mesh->GetTextureCount(0), 0);

    // Index: the materials connected to the node, at most as many as the
    // distinct indices.
    element->SetReferenceMode(Element::eIndex);
    // Five entries with three distinct values, 0, 1 and 2, so the count is capped at 3 from here
    // on.
    for (int index : {0, 2, 2, 0, 1})
        element->GetIndexArray().Add(index);
    // The element's own array still holds two materials, but Index does not look there, and
    // without a node there is nothing connected to find.
    EXPECT_EQ(mesh->GetMaterialCount(0), 0);
    EXPECT_EQ(mesh->GetMaterial(0, 0), nullptr);
    ZuMoxNode* node = Node("Ball");
    node->SetNodeAttribute(mesh);
    EXPECT_EQ(mesh->GetMaterialCount(0), 0);
    // Connection order gives the index: C comes first and becomes material 0, although it was made
    // last. Two connected against three distinct indices gives a count of 2.
    Connect(node, m[2]);
    Connect(node, m[0]);
    EXPECT_EQ(mesh->GetMaterialCount(0), 2);
    EXPECT_EQ(mesh->GetMaterial(0, 0), m[2]);
    EXPECT_EQ(mesh->GetMaterial(1, 0), m[0]);
    EXPECT_EQ(mesh->GetMaterial(2, 0), nullptr);
    Connect(node, m[1]);
    EXPECT_EQ(mesh->GetMaterialCount(0), 3);
    EXPECT_EQ(mesh->GetMaterial(2, 0), m[1]);
    // Other sources of the holder are not materials.
    ZuMoxTexture* texture = Texture("T");
    Connect(node, texture);
    EXPECT_EQ(mesh->GetMaterialCount(0), 3);
    EXPECT_EQ(mesh->GetMaterial(3, 0), nullptr);

    // Textures alike.
    mesh->AddTexture(texture, 0);
    EXPECT_EQ(mesh->GetTextureCount(0), 1);
    EXPECT_EQ(mesh->GetTexture(0, 0), texture);
    ZuMoxLayerElementTexture* textures = mesh->GetLayer(0)->GetTextures();
    textures->SetReferenceMode(Element::eIndex);
    // One distinct value, so one texture. The value 4 itself is not used as a position, as one
    // texture is connected and it is still found at 0.
    for (int index : {4, 4, 4})
        textures->GetIndexArray().Add(index);
    EXPECT_EQ(mesh->GetTextureCount(0), 1);
    EXPECT_EQ(mesh->GetTexture(0, 0), texture);
    // Detaching takes away the node whose connections were counted, so the count falls to 0.
    node->SetNodeAttribute(nullptr);
    EXPECT_EQ(mesh->GetTextureCount(0), 0);
}

// Both searches run over the same table, which shows that materials and textures are numbered
// separately within a layer.
TEST_F(ZuMoxLayerMaterialsTest, FindByPlainAndFullName)
{
    ZuMoxMesh* mesh = m_manager->CreateMesh();
    ZuMoxMaterial* blue = Material("Blue");
    ZuMoxMaterial* red = Material("Red");
    ZuMoxTexture* wood = Texture("Wood");
    mesh->AddMaterial(blue, 1);
    mesh->AddMaterial(red, 1);
    mesh->AddTexture(wood, 1);
    ASSERT_STREQ(red->GetName(), "Material::Red");
    struct Case
    {
        const char* name;
        int layer;
        int material;
        int texture;
    };
    // Text before "::" is ignored, even when it names the other type: "Texture::Red" still finds
    // the material. Case matters, so "red" is not found. Layer 0 exists without elements and layer
    // 2 does not exist; both give -1, as do null and the empty name.
    const Case cases[] = {
        {"Red", 1, 1, -1},           {"Material::Red", 1, 1, -1}, {"red", 1, -1, -1},
        {"Texture::Red", 1, 1, -1},  {"Wood", 1, -1, 0},          {"Texture::Wood", 1, -1, 0},
        {"Red", 0, -1, -1},          {"Red", 2, -1, -1},          {nullptr, 1, -1, -1},
        {"Blue", 1, 0, -1},          {"", 1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mesh->FindMaterialIndexByName(c.name, c.layer), c.material) << (c.name ? c.name : "null");
        EXPECT_EQ(mesh->FindTextureIndexByName(c.name, c.layer), c.texture) << (c.name ? c.name : "null");
    }
    // The reference mode is not looked at.
    mesh->GetLayer(1)->GetMaterials()->SetReferenceMode(Element::eIndex);
    EXPECT_EQ(mesh->FindMaterialIndexByName("Red", 1), 1);
}

// The scene content lists an object once but counts its uses, and drops it when the last use is
// released. The steps below follow that count.
TEST_F(ZuMoxLayerMaterialsTest, UseCountsInTheSceneContent)
{
    ZuMoxSceneContent content(m_manager);
    ZuMoxNode* node = Node("Ball");
    ASSERT_TRUE(content.GetRootNode()->AddChild(node));
    ZuMoxMesh* mesh = m_manager->CreateMesh();
    ZuMoxMaterial* shared = Material("Shared");
    ZuMoxTexture* wood = Texture("Wood");
    // The same material in two layers makes two uses, which become one entry in the scene content
    // when the node gets the mesh.
    mesh->AddMaterial(shared, 0);
    mesh->AddMaterial(shared, 1);
    mesh->AddTexture(wood, 1);
    EXPECT_EQ(content.GetMaterialCount(), 0);
    node->SetNodeAttribute(mesh);
    EXPECT_EQ(mesh->GetSceneContent(), &content);
    ASSERT_EQ(content.GetMaterialCount(), 1);
    EXPECT_EQ(content.GetMaterial(0), shared);
    EXPECT_EQ(content.GetTextureCount(), 1);
    // Two uses: one removal leaves it listed.
    EXPECT_FALSE(content.RemoveMaterial(shared));
    EXPECT_EQ(content.GetMaterialCount(), 1);
    // Puts back the use just removed, so that the two releases at the detach bring the count
    // exactly to zero.
    content.AddMaterial(shared);
    node->SetNodeAttribute(nullptr);
    EXPECT_EQ(mesh->GetSceneContent(), nullptr);
    EXPECT_EQ(content.GetMaterialCount(), 0);
    EXPECT_EQ(content.GetTextureCount(), 0);
    // The detach has already disconnected the mesh, so a second call finds nothing to do.
    EXPECT_EQ(mesh->DisconnectFromSceneContent(), 0);

    // Added while connected, counted at once; an Index element counts none.
    node->SetNodeAttribute(mesh);
    ZuMoxMaterial* late = Material("Late");
    EXPECT_EQ(mesh->AddMaterial(late, 2), 0);
    EXPECT_EQ(content.GetMaterialCount(), 2);
    // Switched after their uses were counted, so the disconnect below skips the entries of layers
    // 1 and 2. The use of "Late" is left over and has to be removed by hand.
    mesh->GetLayer(1)->GetMaterials()->SetReferenceMode(Element::eIndex);
    mesh->GetLayer(2)->GetMaterials()->SetReferenceMode(Element::eIndex);
    EXPECT_FALSE(content.RemoveMaterial(shared)); // two uses at connection: one left
    // The 3 equals the mesh's number of layers; the entries not under Index are just two, shared
    // in layer 0 and wood in layer 1.
    EXPECT_EQ(mesh->DisconnectFromSceneContent(), 3);
    EXPECT_EQ(content.GetMaterialCount(), 1); // "Late" was counted when added
    EXPECT_TRUE(content.RemoveMaterial(late));
    EXPECT_EQ(content.GetMaterialCount(), 0);

    // What the finders list: the entries not addressed by Index.
    ZuArrayTemplate<ZuMoxTakeNodeContainer*> objects;
    // Shared also sits in layer 1 and "Late" in layer 2, but both elements are in Index mode now,
    // so layer 0 alone contributes.
    mesh->AppendLayerObjects(ZuMoxLayer::eMaterials, objects);
    ASSERT_EQ(objects.GetCount(), 1);
    EXPECT_EQ(objects[0], shared);
    // The list is added to and not cleared, which is why wood lands at position 1 behind the
    // material.
    mesh->AppendLayerObjects(ZuMoxLayer::eTextures, objects);
    ASSERT_EQ(objects.GetCount(), 2);
    EXPECT_EQ(objects[1], wood);
    mesh->AppendLayerObjects(ZuMoxLayer::eUVs, objects);
    EXPECT_EQ(objects.GetCount(), 2);
}

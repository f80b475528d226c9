// Meshes and their materials in the stand-in host: the material list of a
// mesh's layer 0, host materials and bitmap textures, the poly mesh built
// from a scene mesh, and the material editor's slots.
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "geometry/ZuMoxShape.h"
#include "rigging/ZuMoxCamera.h"
#include "platform/hostsdk/HostFixture.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Interface.h"
#include "platform/hostsdk/Materials.h"
#include "platform/hostsdk/Mesh.h"
#include "platform/hostsdk/Nurbs.h"
#include "plugin/MoxMaxHostHelpers.h"
#include "plugin/MoxMaxImport.h"
#include "plugin/MoxMaxImportPasses.h"
#include "plugin/MoxMaxMaterial.h"
#include "plugin/MoxMaxTexture.h"
#include "plugin/MoxMaxUserParams.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;
using Element = ZuMoxLayerElement;

class MoxMaxImportMeshTest : public HostTest
{
protected:
    // Goes through the import object so that what a test creates lands in the scene which that
    // same import reads.
    MoxMaxMoxSdkManager& Manager() { return m_import.GetManager(); }

    // A mesh node of n points (i, i * i, 0) and the polygons given.
    ZuMoxNode* MeshNode(const char* name, int n, const std::vector<std::vector<int>>& polygons)
    {
        ZuMoxNode* node = Manager().CreateNode(name);
        ZuMoxMesh* mesh = Manager().CreateMesh();
        mesh->InitControlPoints(n);
        // Point i lies at (i, i * i, 0.5). The points follow a parabola, so no three of them are
        // in line and a triangle of three different points has an area. Point 2 has y 4, which the
        // edge case test reads back.
        for (int i = 0; i < n; ++i)
            mesh->GetControlPoints()[i] = ZugeTVector(i, i * i, 0.5, 1);
        for (const auto& polygon : polygons) {
            // BeginPolygon opens a polygon and AddPolygon appends one corner to it. The indices go
            // in unchecked, so a test can pass numbers outside the mesh on purpose.
            mesh->BeginPolygon();
            for (int v : polygon)
                mesh->AddPolygon(v);
        }
        node->SetNodeAttribute(mesh);
        return node;
    }
    static ZuMoxMesh* MeshOf(ZuMoxNode* node) { return node->GetMesh(); }
    // Creates layer 0 on first use. The node must already carry a mesh, since the pointer from
    // MeshOf is used without a test.
    static ZuMoxLayer* Layer(ZuMoxNode* node) { return MeshOf(node)->GetOrCreateLayer0(); }

    MoxMaxMaterial* NewMaterial(const char* name)
    {
        // The cast is unchecked and holds because the manager of a MoxMaxImport makes its own
        // material class, with the host material members the tests look at.
        return static_cast<MoxMaxMaterial*>(Manager().CreateMaterial(name));
    }
    MoxMaxTexture* NewTexture(const char* name)
    {
        // As for materials: the manager makes the texture class that can create a host bitmap.
        return static_cast<MoxMaxTexture*>(Manager().CreateTexture(name));
    }

    // Layer 0's material or texture element: mode, the objects, the indices.
    template <class E, class T>
    static void Fill(E* element, int mode, const std::vector<T*>& objects, const std::vector<int>& indices)
    {
        // Replaces what the element held: both arrays are emptied before they are filled, so a
        // second call does not append. The reference mode is index to direct; a test that wants
        // direct reading changes it afterwards. Null objects and indices outside the objects are
        // stored as given, since the import has to cope with them.
        element->SetMappingMode(mode);
        element->SetReferenceMode(Element::eIndexToDirect);
        element->GetDirectArray().Clear();
        for (T* object : objects)
            element->GetDirectArray().Add(object);
        element->GetIndexArray().Clear();
        for (int i : indices)
            element->GetIndexArray().Add(i);
    }
    void SetMaterials(ZuMoxNode* node, int mode, const std::vector<MoxMaxMaterial*>& materials,
                      const std::vector<int>& indices)
    {
        // Creates the material element if the layer has none. An element without objects is still
        // different from no element, as the table of material lists shows.
        Fill(Layer(node)->GetOrCreateMaterials(), mode, materials, indices);
    }
    void SetTextures(ZuMoxNode* node, int mode, const std::vector<MoxMaxTexture*>& textures,
                     const std::vector<int>& indices)
    {
        Fill(Layer(node)->GetOrCreateTextures(), mode, textures, indices);
    }

    HostNode* NewHostNode(const char* name)
    {
        // Loads a one-line scene text and looks the node up by its name, so names should differ
        // within a test. A failed load is reported but does not stop the test; the caller then
        // gets whatever FindNode finds.
        std::string error;
        EXPECT_TRUE(sbhost::LoadHostSceneText(std::string("node \"") + name + "\"\n", "scene", &error)) << error;
        return sbhost::FindNode(name);
    }
    // Returns the mesh inside the object, not a copy. The object must exist and be a
    // TriangleObject, because the cast does not check.
    static Mesh& HostMesh(HostObject* object) { return static_cast<TriangleObject*>(object)->GetMesh(); }

    MoxMaxImport m_import;
};

std::vector<std::string> Names(const ZuArrayTemplate<Material*>& list)
{
    // A null entry is spelled out, so a hole in the list shows up as a difference instead of a
    // crash.
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(list[i] ? list[i]->GetName().data() : "<null>");
    return names;
}

std::vector<int> Numbers(const int* numbers, int count)
{
    // A null array becomes an empty vector, which is how the tables say that no numbers were made.
    // The array does not know its length, so the caller must pass a count it really has.
    return numbers ? std::vector<int>(numbers, numbers + count) : std::vector<int>{};
}

// Material list

TEST_F(MoxMaxImportMeshTest, TheMaterialListOverMaterialAndTextureModes)
{
    // One row gives the mapping mode, the number of objects and the indices of both elements, then
    // the result, the host material names in list order and the number of each of the three
    // polygons. A host name joins material and texture as "m0_t1".
    struct Case
    {
        const char* what;
        int materialMode;
        int materials;  // materials made: "m0", "m1", ...
        std::vector<int> materialIndices;
        int textureMode;  // -1: no texture element
        int textures;     // textures made: "t0", "t1", ...
        std::vector<int> textureIndices;
        bool result;
        std::vector<std::string> names;
        std::vector<int> numbers;  // empty: no array
    };
    // Short names keep a row on one line: A one for the whole mesh, P one a polygon, V one a
    // control point.
    const int A = Element::eAllSame, P = Element::eByPolygon, V = Element::eByVertice;
    // With both elements by polygon, each new pair of material and texture opens a list entry and
    // a repeated pair reuses it: materials 1 0 1 with the single texture t0 give the pairs m1_t0,
    // m0_t0, m1_t0 and so the numbers 0 1 0. In the all-same row with two textures the last one,
    // t1, is taken although the index says 0. Texture indices 7 and -1 name no texture; those
    // polygons share one material named after the node.
    const Case cases[] = {
        {"one material, all same, no textures", A, 1, {0}, -1, 0, {}, true, {"m0"}, {}},
        {"by control point takes the last material", V, 2, {}, -1, 0, {}, true, {"m1"}, {}},
        {"one material and the last texture", A, 1, {0}, A, 2, {0}, true, {"m0_t1"}, {}},
        {"a texture without material names a new one", A, 0, {}, A, 1, {0}, true, {"t0_t0"}, {}},
        {"shared entry, two textures give two", A, 1, {0}, P, 2, {0, 0, 1}, true, {"m0_t0", "m0_t1"}, {0, 0, 1}},
        {"per-polygon textures without material, all same", A, 0, {}, P, 1, {0, 0, 0}, true, {"t0_t0"}, {0, 0, 0}},
        {"per-polygon textures without material, by polygon", P, 0, {}, P, 1, {0, 0, 0}, true,
         {"t0_t0", "t0_t0", "t0_t0"}, {0, 1, 2}},
        {"missing textures share one material of the node", A, 0, {}, P, 1, {0, 7, -1}, true,
         {"t0_t0", "Box"}, {0, 1, 1}},
        {"materials by polygon and textures by polygon", P, 2, {1, 0, 1}, P, 2, {0, 0, 1}, true,
         {"m1_t0", "m0_t0", "m1_t1"}, {0, 1, 2}},
        {"materials by polygon, one texture", P, 2, {1, 0, 1}, A, 1, {0}, true, {"m1_t0", "m0_t0"}, {0, 1, 0}},
        {"materials by polygon without texture element", P, 2, {1, 1, 0}, -1, 0, {}, true, {"m1", "m0"}, {0, 0, 1}},
        {"a short index array and indices outside give number 0", P, 2, {1, 9}, -1, 0, {}, true, {"m1"}, {0, 0, 0}},
        {"by polygon vertex is no case", Element::eByPolygonVertex, 1, {0, 0, 0}, -1, 0, {}, false, {}, {}},
        {"no materials and no textures", A, 0, {}, -1, 0, {}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh import for each row, because the rows reuse the names Box, m0 and t0.
        MoxMaxImport import;
        MoxMaxMoxSdkManager& manager = import.GetManager();
        ZuMoxNode* node = manager.CreateNode("Box");
        ZuMoxMesh* mesh = manager.CreateMesh();
        mesh->InitControlPoints(3);
        // The three polygons use the same points; what counts here is that there are three of them
        // to number.
        for (int p = 0; p < 3; ++p) {
            mesh->BeginPolygon();
            for (int v : {0, 1, 2})
                mesh->AddPolygon(v);
        }
        node->SetNodeAttribute(mesh);
        ZuMoxLayer* layer = mesh->GetOrCreateLayer0();
        std::vector<ZuMoxMaterial*> materials;
        std::vector<ZuMoxTexture*> textures;
        for (int i = 0; i < c.materials; ++i)
            materials.push_back(manager.CreateMaterial(("m" + std::to_string(i)).c_str()));
        for (int i = 0; i < c.textures; ++i)
            textures.push_back(manager.CreateTexture(("t" + std::to_string(i)).c_str()));
        // A texture element is accompanied by a material element, if need be an empty one. In the
        // row with neither, the layer has no material element at all and the call must return
        // false.
        if (c.materials > 0 || c.textureMode >= 0)
            Fill(layer->GetOrCreateMaterials(), c.materialMode, materials, c.materialIndices);
        if (c.textureMode >= 0)
            Fill(layer->GetOrCreateTextures(), c.textureMode, textures, c.textureIndices);
        ZuArrayTemplate<Material*> list(16);
        // Starts as an address that is not an array of numbers. If a path through
        // BuildMaterialList left the argument untouched, the read and the delete below would go
        // wrong at once, so the rows that return false are checked as well.
        int* numbers = reinterpret_cast<int*>(&list);  // must be reset
        EXPECT_EQ(import.BuildMaterialList(node, nullptr, list, numbers), c.result);
        EXPECT_EQ(Names(list), c.names);
        EXPECT_EQ(Numbers(numbers, 3), c.numbers);
        // The caller owns the numbers and frees them as an array; for null this does nothing.
        delete[] numbers;
    }
}

TEST_F(MoxMaxImportMeshTest, DirectElementsAreReadOnePerPolygon)
{
    ZuMoxNode* node = MeshNode("Box", 3, {{0, 1, 2}, {0, 1, 2}});
    SetMaterials(node, Element::eByPolygon, {NewMaterial("a"), NewMaterial("b")}, {});
    // Must follow SetMaterials, which sets index to direct. In direct mode the empty index array
    // is not needed: polygon i takes object i, which gives the numbers 0 and 1.
    Layer(node)->GetMaterials()->SetReferenceMode(Element::eDirect);
    ZuArrayTemplate<Material*> list(16);
    int* numbers = nullptr;
    EXPECT_TRUE(m_import.BuildMaterialList(node, nullptr, list, numbers));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Numbers(numbers, 2), (std::vector<int>{0, 1}));
    delete[] numbers;
    // No mesh: false, and the numbers are null.
    ZuMoxNode* empty = Manager().CreateNode("Empty");
    // Not null on purpose, so that the null seen after the call must have been written by it.
    numbers = reinterpret_cast<int*>(&list);
    EXPECT_FALSE(m_import.BuildMaterialList(empty, nullptr, list, numbers));
    EXPECT_EQ(numbers, nullptr);
}

TEST_F(MoxMaxImportMeshTest, MaterialsMadeForTexturesReachTheEditor)
{
    // Textures by polygon without material: one new material per texture
    // and one for the polygon whose texture is missing.
    ZuMoxNode* node = MeshNode("Box", 3, {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}});
    SetMaterials(node, Element::eAllSame, {}, {});
    SetTextures(node, Element::eByPolygon, {NewTexture("wood"), NewTexture("rock")}, {0, 1, 5});
    ZuArrayTemplate<Material*> list(16);
    int* numbers = nullptr;
    // Texture index 5 names neither of the two textures, so the third polygon gets the material
    // named after the node.
    ASSERT_TRUE(m_import.BuildMaterialList(node, nullptr, list, numbers));
    delete[] numbers;
    ASSERT_EQ(Names(list), (std::vector<std::string>{"wood_wood", "rock_rock", "Box"}));
    ZuMoxSceneContent* content = m_import.GetScene()->GetSceneContent();
    // The materials made on the way are added to the scene content. FillMaterialEditor goes
    // through that content, so without this they would never get a slot.
    EXPECT_EQ(content->GetMaterialCount(), 3);
    // Has to come after the names were compared, since it renames: a scene material with a single
    // host material passes its plain name on, and "wood_wood" becomes "wood".
    FillMaterialEditor(m_import.GetScene());
    auto* editor = static_cast<MaterialEditor*>(GetCOREInterface(hostid::MaterialEditor));
    ASSERT_NE(editor, nullptr);
    // The slots follow the order in which the materials were made, which is that of the list.
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(editor->GetSlot(slot), list[slot]) << slot;
    // Each has one host material, which takes the plain name.
    EXPECT_EQ(std::string(list[0]->GetName().data()), "wood");
}

// Host materials

TEST_F(MoxMaxImportMeshTest, GhostTexturesByNameAndAlpha)
{
    // A ghost needs both an exact name and an alpha of practically 0. A tiny alpha such as 1e-17,
    // on either side of 0, still counts; 0.5 does not, nor does a name in other case or with a
    // letter more. The expected host name also tells the two apart: plain "wood" means that the
    // texture was ignored.
    struct Case
    {
        const char* name;
        double alpha;
        std::string hostName;
    };
    const Case cases[] = {
        {"MaxGhost", 0.0, "wood"},         {"TuvoGhost", 1e-17, "wood"},
        {"MoxGhostTex", -1e-17, "wood"},   {"MaxGhost", 0.5, "wood_MaxGhost"},
        {"maxghost", 0.0, "wood_maxghost"}, {"MaxGhostX", 0.0, "wood_MaxGhostX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.alpha));
        MoxMaxMaterial* material = NewMaterial("wood");
        MoxMaxTexture* ghost = NewTexture(c.name);
        ghost->SetDefaultAlpha(c.alpha);
        StandardMaterial* first = material->GetHostMaterial(ghost);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(std::string(first->GetName().data()), c.hostName);
        // A ghost stands for no texture: the two share one host material.
        bool isGhost = c.hostName == "wood";
        // Asking without a texture finds the ghost's host material again, but makes a second one
        // when the texture is a real one. The ghost query has to come first, so that it is the one
        // that creates.
        EXPECT_EQ(material->GetHostMaterial(nullptr) == first, isGhost);
        // A repeated request returns the cached object, so the count below stays at 1 or 2.
        EXPECT_EQ(material->GetHostMaterial(ghost), first);
        EXPECT_EQ(material->m_hostMaterials.GetCount(), isGhost ? 1 : 2);
    }
}

TEST_F(MoxMaxImportMeshTest, HostMaterialsPerTextureShareTheBitmap)
{
    MoxMaxMaterial* a = NewMaterial("a");
    MoxMaxMaterial* b = NewMaterial("b");
    MoxMaxTexture* t = NewTexture("wood");
    t->SetFileName("wood.tga");
    for (bool display : {false, true}) {
        SCOPED_TRACE(display);
        // Set before the first request of the round. The two settings use two scene materials,
        // because a host material once made is returned again and would not show the new setting.
        GetUserParams().SetBool(eParamImportEnableTexDisplay, display);
        MoxMaxMaterial* m = display ? b : a;
        StandardMaterial* h = m->GetHostMaterial(t);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(std::string(h->GetName().data()), std::string(display ? "b" : "a") + "_wood");
        EXPECT_EQ((h->GetFlags() & 8) != 0, display);
        // The bitmap sits in map slot 1, switched on at full amount. It belongs to the texture and
        // not to the material, so a and b point to the same one.
        EXPECT_EQ(h->Slot(1).map, t->GetHostTexture());
        EXPECT_TRUE(h->Slot(1).enabled);
        EXPECT_EQ(h->Slot(1).amount, 1.0f);
        EXPECT_EQ(m->GetHostMaterial(t), h);
    }
    // The bitmap is shared, the host material is not: each scene material needs its own colours
    // and name.
    EXPECT_NE(a->GetHostMaterial(t), b->GetHostMaterial(t));
    ASSERT_NE(t->GetHostTexture(), nullptr);
    EXPECT_EQ(t->GetHostTexture()->GetMapName(), "wood.tga");
    // The untextured one keeps the plain name.
    EXPECT_EQ(std::string(a->GetHostMaterial(nullptr)->GetName().data()), "a");
    // Two entries for a: one for the wood texture and one for the request without a texture.
    EXPECT_EQ(a->m_textureCache.GetCount(), 2);
    // The option is global and outlives the test, so it goes back to off for the tests that
    // follow.
    GetUserParams().SetBool(eParamImportEnableTexDisplay, false);
}

TEST_F(MoxMaxImportMeshTest, HostMaterialValues)
{
    // The values differ from channel to channel, so a swap of colours or components would show in
    // the checks.
    MoxMaxMaterial* m = NewMaterial("paint");
    m->SetAmbient(ZugeRGBVector(0.1, 0.2, 0.3));
    m->SetDiffuse(ZugeRGBVector(0.4, 0.5, 0.6));
    m->SetSpecular(ZugeRGBVector(0.7, 0.8, 0.9));
    m->SetShininess(0.25);
    m->SetOpacity(0.75);
    m->SetEmissive(ZugeRGBVector(0.3, 0.7, 0.9));
    StandardMaterial* h = m->CreateHostMaterial();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::string(h->GetName().data()), "paint");
    Color ambient = h->GetAmbient(), diffuse = h->GetDiffuse(), specular = h->GetSpecular();
    EXPECT_EQ(ambient.r, 0.1f);
    EXPECT_EQ(diffuse.g, 0.5f);
    EXPECT_EQ(specular.b, 0.9f);
    // Shininess runs the other way in the host: scene 0.25 becomes 0.75. Shine strength stays 0.
    EXPECT_EQ(h->GetShininess(), float(1.0 - 0.25));
    EXPECT_EQ(h->GetShineStrength(), 0.0f);
    // The host keeps transparency, so an opacity of 0.75 reads back as 0.25.
    EXPECT_EQ(h->GetTransparency(), 1.0f - 0.75f);
    EXPECT_FALSE(h->GetSelfIllumColorOn());
    // The emissive colour is reduced to one grey value by luminance weights: 0.09 + 0.413 + 0.099
    // = 0.602. The self-illumination colour stays off, as checked above.
    EXPECT_EQ(h->GetSelfIllum(), float(0.3 * 0.3 + 0.59 * 0.7 + 0.11 * 0.9));
    // CreateHostMaterial enters what it makes into the list of the scene material itself, without
    // GetHostMaterial.
    EXPECT_EQ(m->m_hostMaterials.GetCount(), 1);
}

TEST_F(MoxMaxImportMeshTest, BitmapTexturePlacement)
{
    // hostAlpha is the host's number for the scene's alpha source: 0 becomes 3, 1 becomes 2 and 2
    // becomes 0. The -1 stands for a source without a counterpart, where the host texture must
    // keep its default.
    struct Case
    {
        double scale[2], translation[2], rotation[3];
        int alphaSource, hostAlpha;
    };
    const Case cases[] = {
        {{2, 2}, {0.25, 0.25}, {0, 0, 0}, 0, 3},
        {{1, 4}, {0.5, -1}, {0, 0, 90}, 1, 2},
        {{3, 0.5}, {0, 0.1}, {30, 45, 60}, 2, 0},
        {{0, 0}, {0.3, 0.3}, {0, 0, 10}, 7, -1},
    };
    for (const Case& c : cases) {
        MoxMaxTexture* t = NewTexture("tex");
        t->SetScaleUV(c.scale[0], c.scale[1]);
        t->SetTranslationUV(c.translation[0], c.translation[1]);
        t->SetRotationUVW(c.rotation[0], c.rotation[1], c.rotation[2]);
        t->SetAlphaSource(c.alphaSource);
        BitmapTexture* b = t->CreateHostTexture();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(t->GetHostTexture(), b);
        // Reads the default from a newly made texture, so the test does not fix a number that
        // belongs to the host.
        int made = NewDefaultBitmapTex()->GetAlphaSource();
        EXPECT_EQ(b->GetAlphaSource(), c.hostAlpha >= 0 ? c.hostAlpha : made);
        UVGenerator* g = b->GetTheUVGen();
        EXPECT_EQ(g->uScale, float(c.scale[0]));
        EXPECT_EQ(g->vScale, float(c.scale[1]));
        // T(-0.5) R T(0.5), points as rows.
        double r[16], full[16];
        ZugeEulerXYZToMatrix(r, c.rotation[0], c.rotation[1], c.rotation[2]);
        for (int i = 0; i < 16; ++i)
            full[i] = r[i];
        // Turning about the centre of the texture shifts the origin: with points as rows, the
        // shift in a column is -0.5 times the sum of that column plus 0.5. Without rotation it is
        // 0. For 90 degrees about Z the first column is 0, -1, 0, which gives a shift of 1 in u,
        // and the second is 1, 0, 0, which gives 0 in v.
        for (int col = 0; col < 3; ++col)
            full[12 + col] = -0.5 * (r[col] + r[4 + col] + r[8 + col]) + 0.5;
        for (int axis = 0; axis < 2; ++axis) {
            // In the second row u becomes -(0.5 - 1) / 1 = 0.5 and v becomes -(-1 - 0) / 4 = 0.25.
            // A scale of 0 would divide by zero, so the offset is 0 there.
            double expected = c.scale[axis] != 0 ? -(c.translation[axis] - full[12 + axis]) / c.scale[axis] : 0.0;
            EXPECT_NEAR(axis == 0 ? g->uOffset : g->vOffset, expected, 1e-6);
        }
        // Degrees in the scene, radians in the host.
        EXPECT_EQ(g->uAngle, float(c.rotation[0] * 0.017453292519943295));
        EXPECT_EQ(g->wAngle, float(c.rotation[2] * 0.017453292519943295));
        EXPECT_EQ(g->mappingSource, 0);
    }
    // The case that names its numbers.
    MoxMaxTexture* t = NewTexture("plain");
    t->SetScaleUV(2, 2);
    t->SetTranslationUV(0.25, 0.25);
    // Without a rotation the shift is 0, so the offset is -(0.25 - 0) / 2 = -0.125, exact in a
    // float.
    EXPECT_EQ(t->CreateHostTexture()->GetTheUVGen()->uOffset, -0.125f);
}

TEST_F(MoxMaxImportMeshTest, HostsThatMakeNoMaterialOrTexture)
{
    // Used as two bits: 1 refuses materials, 2 refuses bitmaps, 3 refuses both.
    for (int refused : {1, 2, 3}) {
        SCOPED_TRACE(refused);
        sbhost::HostOptions options;
        options.refuseStandardMaterials = (refused & 1) != 0;
        options.refuseBitmapTextures = (refused & 2) != 0;
        Fresh(options);
        MoxMaxImport import;
        MoxMaxMoxSdkManager& manager = import.GetManager();
        auto* material = static_cast<MoxMaxMaterial*>(manager.CreateMaterial("m"));
        auto* texture = static_cast<MoxMaxTexture*>(manager.CreateTexture("t"));
        StandardMaterial* host = material->GetHostMaterial(texture);
        EXPECT_EQ(host == nullptr, options.refuseStandardMaterials);
        // Null in all three rounds. In the first the host would make bitmaps, but without a host
        // material none is requested.
        EXPECT_EQ(texture->GetHostTexture(), nullptr);
        if (host) {
            // No bitmap: the material stays untextured and keeps its name.
            EXPECT_EQ(std::string(host->GetName().data()), "m");
            EXPECT_EQ(host->Slot(1).map, nullptr);
        }
        // A refused material is not cached.
        EXPECT_EQ(material->m_textureCache.GetCount(), host ? 1 : 0);

        ZuMoxNode* node = manager.CreateNode("Box");
        ZuMoxMesh* mesh = manager.CreateMesh();
        mesh->InitControlPoints(3);
        mesh->BeginPolygon();
        for (int v : {0, 1, 2})
            mesh->AddPolygon(v);
        node->SetNodeAttribute(mesh);
        Fill(mesh->GetOrCreateLayer0()->GetOrCreateMaterials(), Element::eByPolygon,
             std::vector<MoxMaxMaterial*>{material}, {0});
        HostNode* hostNode = NewHostNode("Box");
        ZuArrayTemplate<Material*> list(16);
        int* numbers = nullptr;
        // True even when the host made no material: the list is then empty and the number 0 refers
        // to nothing, so a reader of the numbers must check the list count too.
        EXPECT_TRUE(import.BuildMaterialList(node, hostNode, list, numbers));
        EXPECT_EQ(list.GetCount(), options.refuseStandardMaterials ? 0 : 1);
        EXPECT_EQ(Numbers(numbers, 1), std::vector<int>{0});
        delete[] numbers;
        HostObject* object = import.ImportPolyMesh(node, hostNode);
        ASSERT_NE(object, nullptr);
        // With materials refused both sides are null. Otherwise the single material goes on the
        // node directly, without a multi material around it. The mesh object is made either way.
        EXPECT_EQ(hostNode->GetMaterial(), material->GetHostMaterial(nullptr));
    }
}

// Poly mesh

TEST_F(MoxMaxImportMeshTest, PolyMeshEdgeCases)
{
    // Triangles only: bit 0 clear; one quad sets it.
    for (bool quad : {false, true}) {
        // The quad mesh also has a triangle: 1 + 2 triangles make the three faces expected below.
        ZuMoxNode* node = quad ? MeshNode("Quad", 4, {{0, 1, 2}, {0, 1, 2, 3}}) : MeshNode("Tri", 3, {{0, 1, 2}});
        HostNode* host = NewHostNode(quad ? "Quad" : "Tri");
        HostObject* object = m_import.ImportPolyMesh(node, host);
        ASSERT_NE(object, nullptr);
        // The call puts the object on the host node itself and returns the same pointer.
        EXPECT_EQ(host->GetObjectRef(), object);
        Mesh& mesh = HostMesh(object);
        EXPECT_EQ(mesh.getNumFaces(), quad ? 3 : 1);
        EXPECT_EQ(mesh.getNumVerts(), quad ? 4 : 3);
        for (int f = 0; f < mesh.getNumFaces(); ++f)
            EXPECT_EQ(mesh.face(f).smGroup, 1u);
        EXPECT_EQ(mesh.getVert(2).y, 4.0f);
        // Without UVs map channel 1 is not set up at all.
        EXPECT_FALSE(mesh.mapSupport(1));
    }
    // A mesh without polygons gives 0, and a node without a mesh gives no object instead of an
    // empty one.
    EXPECT_EQ(GetLargestPolygonSize(MeshOf(MeshNode("None", 3, {}))), 0);
    EXPECT_EQ(m_import.ImportPolyMesh(Manager().CreateNode("NoMesh"), NewHostNode("NoMesh")), nullptr);
}

TEST_F(MoxMaxImportMeshTest, UVsByModeAndOnlyWithATexture)
{
    // map tells whether channel 1 exists, faces whether its faces carry UV indices. UVs by polygon
    // or one for the whole mesh still give the map vertices, but the map faces stay 0. Without a
    // texture the UVs are left out even in a mode that could be read.
    struct Case
    {
        int mode;
        bool texture;
        bool map;
        bool faces;
    };
    const Case cases[] = {
        {Element::eByPolygonVertex, true, true, true}, {Element::eByVertice, true, true, true},
        {Element::eByPolygon, true, true, false},      {Element::eAllSame, true, true, false},
        {Element::eByPolygonVertex, false, false, false},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::string name = "UV" + std::to_string(k++);
        ZuMoxNode* node = MeshNode(name.c_str(), 4, {{0, 1, 2, 3}});
        ZuMoxMesh* mesh = MeshOf(node);
        ZuMoxLayerElementUV* uvs = Layer(node)->GetOrCreateUVs();
        uvs->SetMappingMode(c.mode);
        uvs->SetReferenceMode(Element::eIndexToDirect);
        for (int i = 0; i < 4; ++i) {
            uvs->GetDirectArray().Add(ZugeTVector2(0.25 * i, 1 - 0.25 * i));
            // The index array runs backward, so the face indices show whether it was used.
            uvs->GetIndexArray().Add(3 - i);
        }
        if (c.texture)
            SetTextures(node, Element::eAllSame, {NewTexture("t")}, {0});
        HostObject* object = m_import.ImportPolyMesh(node, NewHostNode(name.c_str()));
        Mesh& out = HostMesh(object);
        ASSERT_EQ(out.mapSupport(1), c.map);
        if (!c.map)
            continue;
        EXPECT_EQ(out.getNumMapVerts(1), 4);
        EXPECT_EQ(out.mapVerts(1)[1].x, 0.25f);
        EXPECT_EQ(out.mapVerts(1)[1].y, 0.75f);
        // The first triangle (0, 1, 2) of the quad.
        TVFace face = out.mapFaces(1)[0];
        // By polygon vertex the quad's corners take UVs 3 2 1 0, so the first triangle has 3 2 1.
        // By control point the face takes the vertex numbers 0 1 2 and the index array is not
        // followed.
        if (c.faces) {
            bool byVertex = c.mode == Element::eByVertice;
            EXPECT_EQ(face.t[1], byVertex ? 1 : 2);
            EXPECT_EQ(face.t[2], byVertex ? 2 : 1);
        } else {
            EXPECT_EQ(face.t[0], 0);
            EXPECT_EQ(face.t[1], 0);
            EXPECT_EQ(face.t[2], 0);
        }
        (void)mesh;
    }
}

TEST_F(MoxMaxImportMeshTest, ColoursAlphaNormalsAndMaterials)
{
    // The two triangles share points 1 and 2, so there are six corners on four points.
    ZuMoxNode* node = MeshNode("Box", 4, {{0, 1, 2}, {2, 1, 3}});
    auto* colours = new ZuMoxLayerElementColor();
    colours->SetMappingMode(Element::eByVertice);
    colours->SetReferenceMode(Element::eDirect);
    for (int i = 0; i < 4; ++i)
        colours->GetDirectArray().Add(ZugeRGBAVector(0.1 * i, 0.2, 0.3, 0.25 * i));
    Layer(node)->SetVertexColors(colours);
    ZuMoxMesh* mesh = MeshOf(node);
    mesh->InitNormals(0);
    for (int i = 0; i < 4; ++i)
        mesh->GetNormals()[i] = ZugeTVector(0, 0, 2 + i, 0);
    SetMaterials(node, Element::eByPolygon, {NewMaterial("m0"), NewMaterial("m1")}, {1, 0});
    HostNode* host = NewHostNode("Box");
    Mesh& out = HostMesh(m_import.ImportPolyMesh(node, host));
    ASSERT_TRUE(out.mapSupport(0));
    ASSERT_TRUE(out.mapSupport(-2));
    EXPECT_EQ(out.getNumMapVerts(0), 6);  // one per polygon vertex
    // The entries are filed by control point number although there is room for six: entry 3 holds
    // the colour of point 3, and the last corner of the second triangle, point 3, refers to it.
    EXPECT_EQ(out.mapVerts(0)[3].x, float(0.1 * 3));
    // Alpha travels in channel -2: 0.25 * 3 = 0.75.
    EXPECT_EQ(out.mapVerts(-2)[3].y, 0.75f);
    EXPECT_EQ(out.mapFaces(0)[1].t[2], 3);
    EXPECT_EQ(out.getNumNormals(), 4);
    // The scene normal of point 2 has length 4; the poly mesh path brings it to length 1.
    EXPECT_EQ(out.getNormal(2).z, 1.0f);
    // Numbers go by first use and not by the scene's index: polygon 0 uses m1, which therefore
    // becomes number 0 and the first sub-material.
    EXPECT_EQ(out.face(0).getMatID(), 0);
    EXPECT_EQ(out.face(1).getMatID(), 1);
    auto* multi = dynamic_cast<MultiMaterial*>(host->GetMaterial());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(std::string(multi->GetName().data()), "BoxMtl");
    ASSERT_EQ(multi->NumSubMtls(), 2);
    EXPECT_EQ(std::string(multi->GetSubMtl(0)->GetName().data()), "m1");

    // One material without numbers: material 0 everywhere and no multi.
    ZuMoxNode* single = MeshNode("Single", 3, {{0, 1, 2}});
    SetMaterials(single, Element::eAllSame, {NewMaterial("only")}, {0});
    HostNode* singleHost = NewHostNode("Single");
    // All polygons share one entry, so the node gets the material itself and no multi material
    // named after the node.
    Mesh& one = HostMesh(m_import.ImportPolyMesh(single, singleHost));
    EXPECT_EQ(one.face(0).getMatID(), 0);
    EXPECT_EQ(std::string(singleHost->GetMaterial()->GetName().data()), "only");
}

TEST_F(MoxMaxImportMeshTest, ColoursByPolygonVertexWinLaterAndDirectGivesNone)
{
    for (int reference : {Element::eIndexToDirect, Element::eDirect}) {
        std::string name = "C" + std::to_string(reference);
        // The second triangle visits the same points in reverse, so each point is met twice with
        // different colours.
        ZuMoxNode* node = MeshNode(name.c_str(), 3, {{0, 1, 2}, {2, 1, 0}});
        auto* colours = new ZuMoxLayerElementColor();
        colours->SetMappingMode(Element::eByPolygonVertex);
        colours->SetReferenceMode(reference);
        for (int i = 0; i < 6; ++i) {
            colours->GetDirectArray().Add(ZugeRGBAVector(i / 8.0, 0, 0, 1));
            colours->GetIndexArray().Add(i);
        }
        Layer(node)->SetVertexColors(colours);
        Mesh& out = HostMesh(m_import.ImportPolyMesh(node, NewHostNode(name.c_str())));
        // Direct colours by polygon vertex produce no colour channel; the same data read through
        // the index array does.
        ASSERT_EQ(out.mapSupport(0), reference == Element::eIndexToDirect);
        if (reference == Element::eIndexToDirect) {
            // Point 0 is corner 0 with 0/8 and corner 5 with 5/8. One entry a point means that the
            // later corner overwrites the earlier one.
            EXPECT_EQ(out.mapVerts(0)[0].x, 5 / 8.0f);  // the second polygon's last vertex
        }
    }
}

TEST_F(MoxMaxImportMeshTest, HostileIndicesAreLeftOutOrDefaulted)
{
    // Polygon 1 names point 9 and polygon 2 names point -1, both outside the four points.
    ZuMoxNode* node = MeshNode("Bad", 4, {{0, 1, 2}, {0, 9, 2}, {-1, 1, 2}, {1, 2, 3}});
    ZuMoxLayerElementUV* uvs = Layer(node)->GetOrCreateUVs();
    uvs->SetMappingMode(Element::eByPolygonVertex);
    uvs->SetReferenceMode(Element::eIndexToDirect);
    uvs->GetDirectArray().Add(ZugeTVector2(0, 0));
    uvs->GetDirectArray().Add(ZugeTVector2(1, 0));
    // Three indices for each of the four polygons, the dropped ones included. The last three
    // belong to polygon 3, so a reader that does not count past the dropped polygons would assign
    // the wrong UVs.
    for (int i : {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 40, 1})
        uvs->GetIndexArray().Add(i);
    SetTextures(node, Element::eAllSame, {NewTexture("t")}, {0});
    SetMaterials(node, Element::eByPolygon, {NewMaterial("m0"), NewMaterial("m1")}, {1, 1, 1});  // short
    auto* colours = new ZuMoxLayerElementColor();
    colours->SetMappingMode(Element::eByVertice);
    colours->SetReferenceMode(Element::eIndexToDirect);
    // One colour for four points: point 0 finds it, point 1 has index 7, and points 2 and 3 have
    // no index.
    colours->GetDirectArray().Add(ZugeRGBAVector(0.5, 0.5, 0.5, 0.5));
    for (int i : {0, 7})  // short, and an index past the colours
        colours->GetIndexArray().Add(i);
    Layer(node)->SetVertexColors(colours);
    ZuMoxMesh* mesh = MeshOf(node);
    mesh->InitNormals(0);
    // Cuts the normals to two for four points; the import must stop at the shorter length.
    mesh->GetLayer(0)->GetNormals()->GetDirectArray().Resize(2);  // short normals
    for (int i = 0; i < 2; ++i)
        mesh->GetNormals()[i] = ZugeTVector(3, 0, 0, 0);

    Mesh& out = HostMesh(m_import.ImportPolyMesh(node, NewHostNode("Bad")));
    // Bad numbers must be filtered before they reach the host, which would otherwise record a
    // fault.
    EXPECT_TRUE(NewFaults().empty());
    ASSERT_EQ(out.getNumFaces(), 2);  // polygons 0 and 3 kept
    // Face 1 comes from polygon 3, so faces close up over the dropped polygons and do not keep the
    // polygon's number.
    EXPECT_EQ(out.face(1).v[0], 1);
    EXPECT_EQ(out.face(0).getMatID(), 0);
    EXPECT_EQ(out.face(1).getMatID(), 0);  // past the short index array: no material
    // Good UV indices in one polygon survive a bad one in another.
    EXPECT_EQ(out.mapFaces(1)[0].t[1], 1);
    // The UV index 40 of polygon 3 leaves its map face as allocated.
    EXPECT_EQ(out.mapFaces(1)[1].t[1], 0);
    EXPECT_EQ(out.mapVerts(0)[0].x, 0.5f);
    EXPECT_EQ(out.mapVerts(0)[1].x, 1.0f);  // index 7: the default
    EXPECT_EQ(out.mapVerts(0)[2].x, 1.0f);  // past the index array
    EXPECT_EQ(out.getNormal(1).x, 1.0f);
}

TEST_F(MoxMaxImportMeshTest, RandomMeshesReadBackAsTheSceneArrays)
{
    // The seed is fixed, so the same twenty meshes are built on each run.
    std::mt19937 random(42);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::string name = "R" + std::to_string(round);
        // 3 to 22 points and 1 to 30 polygons, each of 3 to 6 corners. Corners are drawn freely,
        // so a point may repeat within a polygon, and this path keeps such faces.
        int n = 3 + int(random() % 20), m = 1 + int(random() % 30);
        ZuMoxNode* node = Manager().CreateNode(name.c_str());
        ZuMoxMesh* mesh = Manager().CreateMesh();
        node->SetNodeAttribute(mesh);
        mesh->InitControlPoints(n);
        for (int i = 0; i < n; ++i)
            mesh->GetControlPoints()[i] = ZugeTVector(0.1 * int(random() % 100), 0.3 * i, -0.7 * i, 1);
        int uvCount = 5;
        mesh->InitTextureUVIndices(Element::eByPolygonVertex);
        mesh->InitTextureUV(uvCount);
        for (int u = 0; u < uvCount; ++u)
            mesh->GetTextureUV()[u] = ZugeTVector2(u * 0.2, 1 - u * 0.1);
        std::vector<MoxMaxMaterial*> materials = {NewMaterial("a"), NewMaterial("b"), NewMaterial("c")};
        std::vector<MoxMaxTexture*> textures = {NewTexture("x"), NewTexture("y")};
        std::vector<std::vector<int>> polygons, uvIndices;
        std::vector<int> mat, tex;
        for (int i = 0; i < m; ++i) {
            int size = 3 + int(random() % 4);
            polygons.emplace_back();
            uvIndices.emplace_back();
            for (int j = 0; j < size; ++j) {
                // A point and a UV are drawn for each corner, so the two index arrays differ and a
                // mix-up of them would show.
                polygons.back().push_back(int(random() % unsigned(n)));
                uvIndices.back().push_back(int(random() % unsigned(uvCount)));
            }
            mat.push_back(int(random() % 3));
            tex.push_back(int(random() % 2));
        }
        for (int i = 0; i < m; ++i) {
            mesh->BeginPolygon();
            // The second argument is the corner's UV index, which goes into the element prepared
            // by InitTextureUVIndices.
            for (std::size_t j = 0; j < polygons[std::size_t(i)].size(); ++j)
                mesh->AddPolygon(polygons[std::size_t(i)][j], uvIndices[std::size_t(i)][j]);
        }
        SetMaterials(node, Element::eByPolygon, materials, mat);
        // Needed for the UVs as well: without a texture the poly mesh gets no map channel.
        SetTextures(node, Element::eByPolygon, textures, tex);
        // The expected numbers: first-met positions of (material, texture).
        std::vector<std::pair<int, int>> seen;
        std::vector<int> expectedNumbers;
        for (int i = 0; i < m; ++i) {
            std::pair<int, int> key(mat[std::size_t(i)], tex[std::size_t(i)]);
            // Repeats the numbering rule independently: the pairs (2, 0), (1, 0), (2, 0) give 0,
            // 1, 0. Three materials and two textures allow at most six numbers.
            auto at = std::find(seen.begin(), seen.end(), key);
            if (at == seen.end())
                at = seen.insert(seen.end(), key);
            expectedNumbers.push_back(int(at - seen.begin()));
        }
        Mesh& out = HostMesh(m_import.ImportPolyMesh(node, NewHostNode(name.c_str())));
        ASSERT_EQ(out.getNumVerts(), n);
        for (int i = 0; i < n; ++i) {
            // Compared exactly, since the only change expected is the narrowing from double to
            // float.
            EXPECT_EQ(out.getVert(i).x, float(mesh->GetControlPoints()[i][0]));
            EXPECT_EQ(out.getVert(i).z, float(mesh->GetControlPoints()[i][2]));
        }
        int t = 0;
        for (int i = 0; i < m; ++i) {
            const std::vector<int>& p = polygons[std::size_t(i)];
            const std::vector<int>& uv = uvIndices[std::size_t(i)];
            // A polygon becomes a fan around its first corner: five corners give (0, 1, 2), (0, 2,
            // 3) and (0, 3, 4). The UVs must follow the same split, and the triangles share the
            // polygon's material number. t runs on over the polygons.
            for (std::size_t k = 1; k + 1 < p.size(); ++k, ++t) {
                ASSERT_LT(t, out.getNumFaces());
                const Face& face = out.face(t);
                EXPECT_EQ(face.v[0], p[0]);
                EXPECT_EQ(face.v[1], p[k]);
                EXPECT_EQ(face.v[2], p[k + 1]);
                EXPECT_EQ(face.getMatID(), expectedNumbers[std::size_t(i)]);
                const TVFace& map = out.mapFaces(1)[t];
                EXPECT_EQ(map.t[0], uv[0]);
                EXPECT_EQ(map.t[1], uv[k]);
                EXPECT_EQ(map.t[2], uv[k + 1]);
            }
        }
        // The host has no faces beyond the expected ones.
        EXPECT_EQ(t, out.getNumFaces());
    }
}

// Material editor

TEST_F(MoxMaxImportMeshTest, TheEditorTakesTheFirstTwentyFourDistinctMaterials)
{
    ZuMoxSceneContainer* scene = m_import.GetScene();
    ZuMoxSceneContent* content = scene->GetSceneContent();
    ASSERT_NE(content, nullptr);
    std::vector<MoxMaxMaterial*> materials;
    MoxMaxTexture* wood = NewTexture("wood");
    for (int i = 0; i < 20; ++i) {
        MoxMaxMaterial* m = NewMaterial(("m" + std::to_string(i)).c_str());
        content->AddMaterial(m);
        materials.push_back(m);
        // Made in this order, the untextured host material is entry 0 and the wood one entry 1,
        // which the name check at the end relies on.
        m->GetHostMaterial(nullptr);
        if (i < 10)
            m->GetHostMaterial(wood);
    }
    // 30 host materials: m0 .. m9 take two slots each, m10 .. m13 one, the
    // rest stay out; m0's first comes again through the content's second
    // entry and takes no slot.
    content->AddMaterial(materials[0]);
    FillMaterialEditor(scene);
    auto* editor = static_cast<MaterialEditor*>(GetCOREInterface(hostid::MaterialEditor));
    ASSERT_NE(editor, nullptr);
    int slot = 0;
    // Walks the host materials in scene order and counts on past slot 24, so that the total of 30
    // confirms the set-up while only the filled slots are compared.
    for (int i = 0; i < 20; ++i)
        for (int h = 0; h < materials[std::size_t(i)]->m_hostMaterials.GetCount(); ++h, ++slot)
            if (slot < 24) {
                EXPECT_EQ(editor->GetSlot(slot), materials[std::size_t(i)]->m_hostMaterials[h]) << slot;
            }
    EXPECT_EQ(slot, 30);
    // Single host materials take the plain name, past the slots too.
    EXPECT_TRUE(materials[19]->m_singleMaterial);
    EXPECT_EQ(std::string(materials[19]->m_hostMaterials[0]->GetName().data()), "m19");
    // With two host materials the plain name would be ambiguous, so the textured one keeps its
    // suffix.
    EXPECT_FALSE(materials[0]->m_singleMaterial);
    EXPECT_EQ(std::string(materials[0]->m_hostMaterials[1]->GetName().data()), "m0_wood");
}

}  // namespace

// Triangle meshes written straight from the geometry converter

namespace {

ZuMoxNurb* SmallNurb(MoxMaxMoxSdkManager& manager, int nu, int nv, int uType, int vType, int order)
{
    ZuMoxNurb* nurb = manager.CreateNurb();
    // The order is set before the control points, since the knot arrays are allocated there. A
    // later test raises the order afterwards to ask for more knots than there is room for.
    nurb->SetOrder(order, order);
    nurb->InitControlPoints(nu, uType, nv, vType);
    // Points lie with u running fastest, at i + j * nu, and each has its own position. The weight
    // grows with i, so a weight lost or taken from a neighbour in u shows.
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i)
            nurb->GetControlPoints()[i + j * nu] = ZugeTVector(i, j, 0.1 * i * j, 1.0 + 0.25 * i);
    nurb->SetStep(2, 2);
    // Clamped where open, uniform where closed.
    for (int d = 0; d < 2; ++d) {
        double* knots = d == 0 ? nurb->GetUKnotVector() : nurb->GetVKnotVector();
        int count = d == 0 ? nurb->GetUKnotCapacity() : nurb->GetVKnotCapacity();
        bool open = (d == 0 ? uType : vType) == ZuMoxNurb::eOpen;
        // For ten knots and order 4 an open direction gets 0 0 0 0 1 2 3 3 3 3, so the surface
        // reaches its outer points. A closed direction simply counts 0 1 2 and so on.
        for (int k = 0; k < count; ++k)
            knots[k] = !open ? k : k < order ? 0 : k >= count - order ? count - 2 * order + 1 : k - order + 1;
    }
    return nurb;
}

ZuMoxPatch* SmallPatch(MoxMaxMoxSdkManager& manager, int type)
{
    ZuMoxPatch* patch = manager.CreatePatch();
    // Four by four points in the plane z = 0, with u running fastest.
    patch->InitControlPoints(4, type, 4, type);
    patch->SetStep(2, 2);
    for (int i = 0; i < 16; ++i)
        patch->GetControlPoints()[i] = ZugeTVector(i % 4, i / 4, 0, 1);
    return patch;
}

}  // namespace

TEST_F(MoxMaxImportMeshTest, TriangleMeshesOfEveryKindOfNode)
{
    // attributeAfter shows what the conversion does to the scene node: a patch is replaced by the
    // mesh made from it, while a NURBS surface stays on its node.
    struct Case
    {
        const char* name;
        int attributeAfter;  // -1: none
        bool written;
    };
    const Case cases[] = {
        {"Quad", ZuMoxNodeAttribute::eMesh, true},
        {"Surface", ZuMoxNodeAttribute::eNurb, true},
        {"Patch", ZuMoxNodeAttribute::eMesh, true},
        {"Camera", ZuMoxNodeAttribute::eCamera, false},
        {"Empty", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuMoxNode* node = nullptr;
        std::string name = c.name;
        if (name == "Quad") {
            node = MeshNode(c.name, 4, {{0, 1, 2, 3}});
        } else {
            node = Manager().CreateNode(c.name);
            if (name == "Surface")
                node->SetNodeAttribute(SmallNurb(Manager(), 4, 4, ZuMoxNurb::eOpen, ZuMoxNurb::eOpen, 4));
            else if (name == "Patch")
                node->SetNodeAttribute(SmallPatch(Manager(), ZuMoxPatch::eBSpline));
            else if (name == "Camera")
                node->SetNodeAttribute(Manager().CreateCamera());
        }
        HostNode* host = NewHostNode(c.name);
        HostObject* object = m_import.ImportTriMesh(node, host);
        // A host object comes back even for a camera or an empty node; its mesh is then empty.
        // ImportPolyMesh returns null for a node without a mesh.
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(host->GetObjectRef(), object);
        EXPECT_EQ(host->NodeSetting(), 0);
        Mesh& out = HostMesh(object);
        EXPECT_EQ(out.getNumFaces() > 0, c.written);
        EXPECT_EQ(out.getNumVerts() > 0, c.written);
        // The topology is invalidated once after writing, and not at all when nothing was written.
        EXPECT_EQ(out.TopologyInvalidations(), c.written ? 1 : 0);
        ZuMoxNodeAttribute* attribute = node->GetNodeAttribute();
        EXPECT_EQ(attribute ? attribute->GetAttributeType() : -1, c.attributeAfter);
        for (int f = 0; f < out.getNumFaces(); ++f) {
            EXPECT_EQ(out.face(f).flags & 7u, 7u);
            EXPECT_EQ(out.face(f).smGroup, 1u);
        }
        EXPECT_TRUE(NewFaults().empty());
    }
}

// Each triangle keeps its polygon's material number.
TEST_F(MoxMaxImportMeshTest, TrianglesTakeTheirPolygonsMaterials)
{
    // Two quads, so each contributes two triangles and the numbers must go by polygon, not by
    // triangle.
    ZuMoxNode* node = MeshNode("Two", 6, {{0, 1, 2, 3}, {2, 3, 4, 5}});
    SetMaterials(node, Element::eByPolygon, {NewMaterial("m0"), NewMaterial("m1")}, {0, 1});
    HostNode* host = NewHostNode("Two");
    Mesh& out = HostMesh(m_import.ImportTriMesh(node, host));
    ASSERT_EQ(out.getNumFaces(), 4);
    std::vector<int> numbers;
    for (int f = 0; f < 4; ++f)
        numbers.push_back(out.face(f).getMatID());
    EXPECT_EQ(numbers, std::vector<int>({0, 0, 1, 1}));
    auto* multi = dynamic_cast<MultiMaterial*>(host->GetMaterial());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->NumSubMtls(), 2);

    // One material for the whole mesh: number 0 everywhere.
    ZuMoxNode* one = MeshNode("One", 4, {{0, 1, 2, 3}});
    SetMaterials(one, Element::eAllSame, {NewMaterial("m")}, {0});
    HostNode* oneHost = NewHostNode("One");
    Mesh& single = HostMesh(m_import.ImportTriMesh(one, oneHost));
    EXPECT_EQ(single.face(1).getMatID(), 0);
    // With one entry in the list there is no multi material, as in the poly mesh path.
    EXPECT_NE(dynamic_cast<StandardMaterial*>(oneHost->GetMaterial()), nullptr);
}

TEST_F(MoxMaxImportMeshTest, TriangleMeshUVsAndNormals)
{
    for (int mode : {Element::eByPolygonVertex, Element::eByVertice}) {
        SCOPED_TRACE(mode);
        std::string name = "UV" + std::to_string(mode);
        ZuMoxNode* node = MeshNode(name.c_str(), 3, {{0, 1, 2}});
        ZuMoxLayerElementUV* uvs = Layer(node)->GetOrCreateUVs();
        uvs->SetMappingMode(mode);
        uvs->SetReferenceMode(Element::eIndexToDirect);
        for (int i = 0; i < 3; ++i) {
            uvs->GetDirectArray().Add(ZugeTVector2(0.5 * i, 0.25));
            // Backward again, so that using the index array gives 2 1 0 and ignoring it gives 0 1
            // 2. No texture is set here: unlike ImportPolyMesh, this path writes the UVs without
            // one.
            uvs->GetIndexArray().Add(2 - i);
        }
        ZuMoxMesh* mesh = MeshOf(node);
        mesh->InitNormals(3);
        for (int i = 0; i < 3; ++i)
            mesh->GetNormals()[i] = ZugeTVector(0, 0, 2.0 + i, 0);
        Mesh& out = HostMesh(m_import.ImportTriMesh(node, NewHostNode(name.c_str())));
        ASSERT_EQ(out.getNumTVerts(), 3);
        EXPECT_EQ(out.mapVerts(1)[1].x, 0.5f);
        EXPECT_EQ(out.mapVerts(1)[1].y, 0.25f);
        ASSERT_EQ(out.getNumMapFaces(1), 1);
        const TVFace& t = out.mapFaces(1)[0];
        if (mode == Element::eByPolygonVertex)
            EXPECT_EQ(std::vector<int>(t.t, t.t + 3), std::vector<int>({2, 1, 0}));
        else
            EXPECT_EQ(std::vector<int>(t.t, t.t + 3), std::vector<int>({0, 1, 2}));
        // Given normals pass as they are, not normalised.
        EXPECT_EQ(out.getNormal(2).z, 4.0f);
    }
    // Without normals the host builds them.
    ZuMoxNode* plain = MeshNode("Plain", 3, {{0, 1, 2}});
    Mesh& built = HostMesh(m_import.ImportTriMesh(plain, NewHostNode("Plain")));
    ASSERT_EQ(built.getNumNormals(), 3);
    // The length is compared within a tolerance, because a normal computed in floats is seldom
    // exactly 1 long.
    EXPECT_NEAR(built.getNormal(0).Length(), 1.0f, 1e-6f);
    EXPECT_EQ(built.getNumTVerts(), 0);
}

TEST_F(MoxMaxImportMeshTest, TriangleMeshIndicesFromTheFileAreChecked)
{
    // A degenerate triangle empties the whole mesh.
    ZuMoxNode* degenerate = MeshNode("Degenerate", 4, {{0, 1, 2}, {1, 1, 3}});
    Mesh& empty = HostMesh(m_import.ImportTriMesh(degenerate, NewHostNode("Degenerate")));
    EXPECT_EQ(empty.getNumFaces(), 0);
    EXPECT_EQ(empty.getNumVerts(), 0);

    // So does a point outside the mesh, which reaches no host call.
    ZuMoxNode* outside = MeshNode("Outside", 3, {{0, 1, 2}, {0, 2, 9}});
    Mesh& none = HostMesh(m_import.ImportTriMesh(outside, NewHostNode("Outside")));
    EXPECT_EQ(none.getNumFaces(), 0);
    EXPECT_TRUE(NewFaults().empty());

    // A UV index past the UVs leaves its texture face as allocated; short
    // normals are read no further than they go.
    ZuMoxNode* node = MeshNode("Short", 4, {{0, 1, 2}, {1, 3, 2}});
    ZuMoxLayerElementUV* uvs = Layer(node)->GetOrCreateUVs();
    uvs->SetMappingMode(Element::eByPolygonVertex);
    uvs->SetReferenceMode(Element::eIndexToDirect);
    uvs->GetDirectArray().Add(ZugeTVector2(0, 0));
    uvs->GetDirectArray().Add(ZugeTVector2(1, 0));
    // The first triangle has UVs 1 1 0. The second has 1 40 1, and the one bad index keeps the
    // whole face at 0 0 0, not just that corner.
    for (int i : {1, 1, 0, 1, 40, 1})
        uvs->GetIndexArray().Add(i);
    ZuMoxMesh* mesh = MeshOf(node);
    mesh->InitNormals(0);
    mesh->GetLayer(0)->GetNormals()->GetDirectArray().Resize(2);
    for (int i = 0; i < 2; ++i)
        mesh->GetNormals()[i] = ZugeTVector(3, 0, 0, 0);
    Mesh& out = HostMesh(m_import.ImportTriMesh(node, NewHostNode("Short")));
    ASSERT_EQ(out.getNumFaces(), 2);
    EXPECT_EQ(std::vector<int>(out.mapFaces(1)[0].t, out.mapFaces(1)[0].t + 3), std::vector<int>({1, 1, 0}));
    EXPECT_EQ(std::vector<int>(out.mapFaces(1)[1].t, out.mapFaces(1)[1].t + 3), std::vector<int>({0, 0, 0}));
    EXPECT_EQ(out.getNormal(1).x, 3.0f);
    // Points past the two given normals stay at 0 here.
    EXPECT_EQ(out.getNormal(2).x, 0.0f);
    EXPECT_TRUE(NewFaults().empty());
}

// Host NURBS surfaces

namespace {

const NurbsObject* HostNurbs(HostNode* host)
{
    // Gives null both for a node without an object and for an object of another kind, so a test
    // can ask whether a surface was built. The host node itself must not be null.
    return dynamic_cast<const NurbsObject*>(host->GetObjectRef());
}

}  // namespace

TEST_F(MoxMaxImportMeshTest, AClosedDirectionRepeatsItsFirstPointsAtTheEnd)
{
    struct Case
    {
        int uType, vType;
        bool closedU, closedV;
        int cvU, cvV;
    };
    // A closed direction grows by its order less one: 6 points in u with order 4 become 9, 5
    // points in v become 8. Periodic and closed are treated alike, and an open direction keeps its
    // count.
    const Case cases[] = {
        {ZuMoxNurb::ePeriodic, ZuMoxNurb::eOpen, true, false, 9, 5},
        {ZuMoxNurb::eClosed, ZuMoxNurb::eOpen, true, false, 9, 5},
        {ZuMoxNurb::eOpen, ZuMoxNurb::ePeriodic, false, true, 6, 8},
        {ZuMoxNurb::eOpen, ZuMoxNurb::eOpen, false, false, 6, 5},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(k);
        std::string name = "Sheet" + std::to_string(k++);
        ZuMoxNode* node = Manager().CreateNode(name.c_str());
        ZuMoxNurb* nurb = SmallNurb(Manager(), 6, 5, c.uType, c.vType, 4);
        node->SetNodeAttribute(nurb);
        HostNode* host = NewHostNode(name.c_str());
        m_import.CreateHostNurbsObject(node, host, nullptr);
        const NurbsObject* object = HostNurbs(host);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(IsNurbsObjectNode(host, 0));
        ASSERT_EQ(object->surfaces.size(), 1u);
        const NURBSCVSurface& s = object->surfaces[0];
        EXPECT_EQ(s.name, name);
        EXPECT_EQ(s.closedU, c.closedU);
        EXPECT_EQ(s.closedV, c.closedV);
        EXPECT_EQ(s.flipped, 1);
        ASSERT_EQ(s.uCount, c.cvU);
        ASSERT_EQ(s.vCount, c.cvV);
        EXPECT_EQ(s.uOrder, 4);
        EXPECT_EQ(s.vOrder, 4);
        // The knots are copied from the scene as they are; only the points are extended. The last
        // knot of u is compared to catch a copy that stops short.
        ASSERT_EQ(int(s.uKnots.size()), nurb->GetUKnotCount());
        ASSERT_EQ(int(s.vKnots.size()), nurb->GetVKnotCount());
        EXPECT_EQ(s.uKnots.back(), nurb->GetUKnotVector()[s.uKnots.size() - 1]);
        EXPECT_EQ(s.vKnots[3], nurb->GetVKnotVector()[3]);
        for (int v = 0; v < s.vCount; ++v) {
            for (int u = 0; u < s.uCount; ++u) {
                const NURBSControlVertex& cv = s.cvs[std::size_t(u + v * s.uCount)];
                // The remainder folds the added points back: with six points in u, host column 7
                // repeats scene column 1. The host array runs with its own, larger width, the
                // scene array with 6.
                const ZugeTVector& p = nurb->GetControlPoints()[u % 6 + (v % 5) * 6];
                ASSERT_EQ(cv.position.x, float(p[0])) << u << " " << v;
                ASSERT_EQ(cv.position.y, float(p[1]));
                ASSERT_EQ(cv.weight, p[3]);
                ASSERT_EQ(cv.name, "CV[" + std::to_string(u) + "," + std::to_string(v) + "]");
            }
        }
        EXPECT_EQ(host->GetMaterial(), nullptr) << "no material, none set";
    }
    EXPECT_TRUE(NewFaults().empty());
}

TEST_F(MoxMaxImportMeshTest, AShapeGivesThePointsAndTheName)
{
    ZuMoxNurb* nurb = SmallNurb(Manager(), 3, 3, ZuMoxNurb::eOpen, ZuMoxNurb::eOpen, 2);
    ZuMoxShape* shape = Manager().CreateShape();
    // Nine points, as many as the 3 by 3 surface has; a shape with fewer is refused in a later
    // test.
    shape->InitControlPoints(9);
    for (int i = 0; i < 9; ++i)
        shape->GetControlPoints()[i] = ZugeTVector(10 + i, 0, 0, 2);
    nurb->AddShape(shape, "smile");
    NURBSSet set;
    // Returns 1 for a surface added and 0 for none. The surface sets the counts and knots, the
    // shape gives the points, and the name gets "_shape" added.
    EXPECT_EQ(AddNurbsSurface(set, nurb, "Face", nullptr, shape), 1);
    ASSERT_EQ(set.GetNumObjects(), 1);
    auto* s = dynamic_cast<NURBSCVSurface*>(set.objects[0].get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, "Face_shape");
    EXPECT_EQ(s->cvs[4].position.x, 14.0f);
    EXPECT_EQ(s->cvs[4].weight, 2.0);
}

TEST_F(MoxMaxImportMeshTest, PatchesBecomeNurbsWhenTheConverterCan)
{
    for (int type : {ZuMoxPatch::eBSpline, ZuMoxPatch::eCardinal}) {
        std::string name = "Patch" + std::to_string(type);
        ZuMoxNode* node = Manager().CreateNode(name.c_str());
        node->SetNodeAttribute(SmallPatch(Manager(), type));
        HostNode* host = NewHostNode(name.c_str());
        m_import.CreateHostNurbsObject(node, host, nullptr);
        // A cardinal patch has no NURBS form in the converter, so the host node stays without a
        // surface.
        EXPECT_EQ(HostNurbs(host) != nullptr, type == ZuMoxPatch::eBSpline) << type;
        // The conversion works on the side; ImportTriMesh, in contrast, replaces the patch on its
        // node.
        EXPECT_NE(node->GetPatch(), nullptr) << "the node keeps its patch";
    }
    EXPECT_TRUE(NewFaults().empty());
}

TEST_F(MoxMaxImportMeshTest, TheSurfaceTakesItsFirstMaterial)
{
    // A texture alone names a new material after itself.
    ZuMoxNode* node = Manager().CreateNode("Wood");
    node->SetNodeAttribute(SmallNurb(Manager(), 4, 4, ZuMoxNurb::eOpen, ZuMoxNurb::eOpen, 3));
    ZuMoxLayer* layer = node->GetNurb()->GetOrCreateLayer0();
    // This layer has no material element at all, only a texture.
    Fill(layer->GetOrCreateTextures(), Element::eAllSame, std::vector<MoxMaxTexture*>{NewTexture("oak")}, {0});
    HostNode* host = NewHostNode("Wood");
    m_import.CreateHostNurbsObject(node, host, nullptr);
    ASSERT_NE(host->GetMaterial(), nullptr);
    EXPECT_STREQ(host->GetMaterial()->GetName().data(), "oak_oak");
    // The new scene material is called oak like the texture, hence the host name "oak_oak", and it
    // can be found again in the scene under its prefixed name.
    EXPECT_NE(Manager().FindMaterial("Material::oak", 0), nullptr);

    // A material and a texture, and a material element that gives null.
    ZuMoxNode* both = Manager().CreateNode("Both");
    both->SetNodeAttribute(SmallNurb(Manager(), 4, 4, ZuMoxNurb::eOpen, ZuMoxNurb::eOpen, 3));
    ZuMoxLayer* l = both->GetNurb()->GetOrCreateLayer0();
    Fill(l->GetOrCreateMaterials(), Element::eAllSame, std::vector<MoxMaxMaterial*>{NewMaterial("paint")}, {0});
    Fill(l->GetOrCreateTextures(), Element::eAllSame, std::vector<MoxMaxTexture*>{NewTexture("grain")}, {0});
    HostNode* bothHost = NewHostNode("Both");
    m_import.CreateHostNurbsObject(both, bothHost, nullptr);
    ASSERT_NE(bothHost->GetMaterial(), nullptr);
    EXPECT_STREQ(bothHost->GetMaterial()->GetName().data(), "paint_grain");

    ZuMoxNode* ghost = Manager().CreateNode("Ghost");
    ghost->SetNodeAttribute(SmallNurb(Manager(), 4, 4, ZuMoxNurb::eOpen, ZuMoxNurb::eOpen, 3));
    Fill(ghost->GetNurb()->GetOrCreateLayer0()->GetOrCreateMaterials(), Element::eAllSame,
         std::vector<MoxMaxMaterial*>{nullptr}, {0});
    HostNode* ghostHost = NewHostNode("Ghost");
    m_import.CreateHostNurbsObject(ghost, ghostHost, nullptr);
    // A missing material costs the surface nothing: it is built and just has no material.
    EXPECT_NE(HostNurbs(ghostHost), nullptr);
    EXPECT_EQ(ghostHost->GetMaterial(), nullptr);
}

// Counts, orders, points and knots from a file that do not hold together
// build nothing.
TEST_F(MoxMaxImportMeshTest, ABrokenSurfaceBuildsNothing)
{
    // Each entry breaks one condition that the copy loops depend on: a count of 0, an order of 0
    // or below, a point array too short, a knot array too short. The cast to the base class
    // reaches the one-argument InitControlPoints, which sets 15 points while the surface still
    // counts 4 by 4.
    const std::function<void(ZuMoxNurb*)> breaks[] = {
        [](ZuMoxNurb* n) { n->InitControlPoints(0, ZuMoxNurb::ePeriodic, 4, ZuMoxNurb::eOpen); },
        [](ZuMoxNurb* n) { n->InitControlPoints(4, ZuMoxNurb::eOpen, 0, ZuMoxNurb::eOpen); },
        [](ZuMoxNurb* n) { n->SetOrder(0, 3); },
        [](ZuMoxNurb* n) { n->SetOrder(3, -2); },
        [](ZuMoxNurb* n) { static_cast<ZuMoxGeometryBase*>(n)->InitControlPoints(15); },
        [](ZuMoxNurb* n) { n->SetOrder(3, 5); },  // more knots than were allocated
    };
    int k = 0;
    for (const auto& spoil : breaks) {
        SCOPED_TRACE(k);
        std::string name = "Broken" + std::to_string(k++);
        ZuMoxNode* node = Manager().CreateNode(name.c_str());
        ZuMoxNurb* nurb = SmallNurb(Manager(), 4, 4, ZuMoxNurb::eOpen, ZuMoxNurb::eOpen, 3);
        // Runs after SmallNurb has filled a sound surface, so that the one change is the sole
        // reason for the refusal.
        spoil(nurb);
        node->SetNodeAttribute(nurb);
        NURBSSet set;
        // Called directly first, then through the node, since both must leave nothing behind: no
        // surface in the set and no object on the host node.
        EXPECT_EQ(AddNurbsSurface(set, nurb, "x", nullptr, nullptr), 0);
        EXPECT_EQ(set.GetNumObjects(), 0);
        HostNode* host = NewHostNode(name.c_str());
        m_import.CreateHostNurbsObject(node, host, nullptr);
        EXPECT_EQ(host->GetObjectRef(), nullptr);
    }
    // A shape shorter than the surface.
    ZuMoxNurb* nurb = SmallNurb(Manager(), 4, 4, ZuMoxNurb::eOpen, ZuMoxNurb::eOpen, 3);
    ZuMoxShape* shape = Manager().CreateShape();
    // Three points for a surface that reads sixteen.
    shape->InitControlPoints(3);
    nurb->AddShape(shape, "short");
    NURBSSet set;
    EXPECT_EQ(AddNurbsSurface(set, nurb, "x", nullptr, shape), 0);
    EXPECT_EQ(AddNurbsSurface(set, nullptr, "x", nullptr, nullptr), 0);
    EXPECT_TRUE(NewFaults().empty());
}

// Scene materials from host materials

TEST_F(MoxMaxImportMeshTest, ShadingModelsByHostClassAndShading)
{
    // Host shading 4 has no model of its own and becomes phong, as does a material of another
    // class.
    const struct
    {
        int shading;  // -1: a material of another class
        const char* model;
    } cases[] = {{0, "const"}, {1, "phong"}, {2, "metal"}, {3, "blinn"}, {4, "phong"}, {-1, "phong"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shading);
        Material* host = nullptr;
        if (c.shading >= 0) {
            StandardMaterial* standard = NewDefaultStdMat();
            standard->SetShading(c.shading);
            host = standard;
        } else {
            host = NewDefaultMultiMtl();
        }
        host->SetName("host");
        MoxMaxMaterial* m = NewMaterial("scene");
        // A standard material's shading replaces what was there; another
        // class leaves the library's default.
        if (c.shading >= 0)
            m->SetShadingModel("lambert");
        // Returns the material it was called on, with the host's name in place of "scene", and
        // remembers the host material it came from.
        EXPECT_EQ(m->ConvertFromHostMaterial(host), m);
        EXPECT_STREQ(m->GetShadingModel(), c.model);
        EXPECT_STREQ(m->GetName(), "Material::host");
        EXPECT_EQ(m->m_sourceMaterial, host);
    }
}

TEST_F(MoxMaxImportMeshTest, HostMaterialValuesComeOverClampedAndScaled)
{
    StandardMaterial* host = NewDefaultStdMat();
    // Ambient leaves the range on both sides: 1.5 is cut to 1 and -0.5 to 0.
    host->SetAmbient(Color(0.2f, 1.5f, -0.5f), 0);
    host->SetDiffuse(Color(0.1f, 0.2f, 0.3f), 0);
    host->SetSpecular(Color(0.8f, 0.4f, 1.0f), 0);
    host->SetShineStrength(0.5f, 0);
    host->SetShininess(0.25f, 0);
    host->SetOpacity(0.75f, 0);
    host->SetSelfIllum(0.4f, 0);
    host->SetSelfIllumColor(Color(0.1f, 0.9f, 0.5f), 0);
    for (int on : {0, 1}) {
        SCOPED_TRACE(on);
        host->SetSelfIllumColorOn(on);
        MoxMaxMaterial* m = NewMaterial("m");
        // Set to something other than 0, so that the 0 below must come from the conversion.
        m->SetReflectivity(0.5);
        m->ConvertFromHostMaterial(host);
        EXPECT_EQ(m->GetAmbient(), ZugeRGBVector(0.2f, 1.0, 0.0));
        // Specular is multiplied by the shine strength of 0.5, so that strength is not lost
        // although the scene material receives no separate value for it here.
        EXPECT_EQ(m->GetSpecular(), ZugeRGBVector(0.8f * 0.5f, 0.4f * 0.5f, 0.5));
        EXPECT_EQ(m->GetShininess(), 1.0 - 0.25);
        // Goes through transparency, which is why the expected value is formed with the same float
        // subtraction.
        EXPECT_EQ(m->GetOpacity(), 1.0 - (1.0f - 0.75f));
        EXPECT_EQ(m->GetReflectivity(), 0.0);
        // With the colour switch on, the emissive colour is the host's colour; with it off, the
        // single value 0.4 fills all three channels.
        EXPECT_EQ(m->GetEmissive(), on ? ZugeRGBVector(0.1f, 0.9f, 0.5f) : ZugeRGBVector(0.4f, 0.4f, 0.4f));
    }
}

// Host to scene and back: the values return as they were.
TEST_F(MoxMaxImportMeshTest, AHostMaterialRoundTrips)
{
    StandardMaterial* host = NewDefaultStdMat();
    host->SetAmbient(Color(0.1f, 0.2f, 0.3f), 0);
    host->SetDiffuse(Color(0.4f, 0.5f, 0.6f), 0);
    host->SetSpecular(Color(0.7f, 0.8f, 0.9f), 0);
    // Full strength leaves the specular colour unscaled on the way in. With 0.5 it would come back
    // halved, since CreateHostMaterial does not divide it out again.
    host->SetShineStrength(1.0f, 0);
    host->SetShininess(0.25f, 0);
    host->SetOpacity(0.5f, 0);
    MoxMaxMaterial* m = NewMaterial("m");
    m->ConvertFromHostMaterial(host);
    // 0.25 and 0.75 are exact in binary, so turning the value round twice returns precisely the
    // number set.
    EXPECT_EQ(m->GetShininess(), 0.75);
    StandardMaterial* back = m->CreateHostMaterial();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetShininess(), 0.25f);
    for (auto read : {&Material::GetAmbient, &Material::GetDiffuse, &Material::GetSpecular}) {
        // Calls through member pointers do not use default arguments, so time and flag are written
        // out.
        Color a = (host->*read)(0, false), b = (back->*read)(0, false);
        EXPECT_EQ(std::vector<float>({a.r, a.g, a.b}), std::vector<float>({b.r, b.g, b.b}));
    }
    EXPECT_EQ(back->GetTransparency(), host->GetTransparency());
}

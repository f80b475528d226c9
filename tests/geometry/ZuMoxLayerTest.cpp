/*
 * Tests a layer on its own, without a mesh, node or manager: its six kinds of element, the mode
 * texts, and the rules for copying and ownership. A layer makes an element on request or takes one
 * through a setter, and finds it again by a type number from 1 to 6. Assignment makes new elements
 * with arrays of their own, whereas a setter swaps the pointer and leaves the old element to the
 * caller. Materials and textures appear just as pointer values, so made-up addresses are enough.
 */
#include "geometry/ZuMoxLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

using namespace moxsdk_2005_08_beta1;

namespace {

// Stand-ins for the objects a layer only points at.
ZuMoxMaterial* FakeMaterial(int n)
{
    // Steps of 16 give a distinct address for each number, such as 0x1020 for 2. These may be
    // compared and copied but must not be dereferenced or deleted.
    return reinterpret_cast<ZuMoxMaterial*>(std::uintptr_t(0x1000 + 16 * n));
}

ZuMoxTexture* FakeTexture(int n)
{
    // Starts at another base, so for the small numbers used here a texture address cannot equal a
    // material address.
    return reinterpret_cast<ZuMoxTexture*>(std::uintptr_t(0x2000 + 16 * n));
}

// A template, so the element's own type is kept and one helper serves the different element
// classes.
template <class E>
void SetModes(E* element, int mapping, int reference)
{
    element->SetMappingMode(mapping);
    element->SetReferenceMode(reference);
}

} // namespace

TEST(ZuMoxLayer, NewLayerHoldsNoElementOfAnyType)
{
    ZuMoxLayer layer;
    EXPECT_EQ(layer.GetNormals(), nullptr);
    EXPECT_EQ(layer.GetMaterials(), nullptr);
    EXPECT_EQ(layer.GetTextures(), nullptr);
    EXPECT_EQ(layer.GetPolygonGroups(), nullptr);
    EXPECT_EQ(layer.GetUVs(), nullptr);
    EXPECT_EQ(layer.GetVertexColors(), nullptr);
    // Goes one step past the valid types 1 to 6 at the top, and takes in 0 and -1 below them.
    for (int type = -1; type <= 7; ++type)
        EXPECT_EQ(layer.GetLayerElementOfType(type), nullptr) << type;
}

TEST(ZuMoxLayer, ElementsAnswerTheirOwnType)
{
    ZuMoxLayer layer;
    // Indexed by type number, so slot 0 stays null. Slots 4 and 6 are filled further down, because
    // those two elements are handed in through setters.
    ZuMoxLayerElement* made[] = {nullptr,
                                 layer.GetOrCreateNormals(),
                                 layer.GetOrCreateMaterials(),
                                 layer.GetOrCreateTextures(),
                                 nullptr,
                                 layer.GetOrCreateUVs(),
                                 nullptr};
    layer.SetPolygonGroups(new ZuMoxLayerElementPolygonGroup());
    layer.SetVertexColors(new ZuMoxLayerElementColor());
    made[4] = layer.GetPolygonGroups();
    made[6] = layer.GetVertexColors();
    for (int type = 1; type <= 6; ++type)
        EXPECT_EQ(layer.GetLayerElementOfType(type), made[type]) << type;
    EXPECT_EQ(layer.GetLayerElementOfType(0), nullptr);
    EXPECT_EQ(layer.GetLayerElementOfType(7), nullptr);
    // Made once: asking again gives the same element.
    EXPECT_EQ(layer.GetOrCreateNormals(), made[1]);
    // A texture element is made as the surfaces make theirs.
    EXPECT_EQ(layer.GetTextures()->GetReferenceMode(), ZuMoxLayerElement::eIndexToDirect);
    EXPECT_EQ(layer.GetTextures()->GetBlendMode(), ZuMoxLayerElementTexture::eTranslucent);
    EXPECT_EQ(layer.GetTextures()->GetAlpha(), 1.0);
    EXPECT_EQ(layer.GetNormals()->GetMappingMode(), ZuMoxLayerElement::eNoMappingInformation);
    EXPECT_EQ(layer.GetNormals()->GetReferenceMode(), ZuMoxLayerElement::eDirect);
}

// Fills the six elements with different modes and contents, so that an element skipped or mixed up
// while copying shows in one of the comparisons.
TEST(ZuMoxLayer, CopyIsDeepForAllSixElements)
{
    ZuMoxLayer source;
    ZuMoxLayerElementNormal* normals = source.GetOrCreateNormals();
    SetModes(normals, ZuMoxLayerElement::eByPolygonVertex, ZuMoxLayerElement::eDirect);
    normals->GetDirectArray().Add(ZugeTVector(0, 0, 1, 1));
    normals->GetDirectArray().Add(ZugeTVector(1, 0, 0, 1));
    ZuMoxLayerElementMaterial* materials = source.GetOrCreateMaterials();
    SetModes(materials, ZuMoxLayerElement::eByPolygon, ZuMoxLayerElement::eIndexToDirect);
    materials->GetDirectArray().Add(FakeMaterial(1));
    materials->GetDirectArray().Add(FakeMaterial(2));
    materials->GetIndexArray().Add(1);
    materials->GetIndexArray().Add(0);
    ZuMoxLayerElementTexture* textures = source.GetOrCreateTextures();
    SetModes(textures, ZuMoxLayerElement::eAllSame, ZuMoxLayerElement::eIndex);
    // Filled even though the mode is eIndex: the copy must carry the direct array whatever the
    // mode says.
    textures->GetDirectArray().Add(FakeTexture(3));
    textures->GetIndexArray().Add(0);
    textures->SetBlendMode(ZuMoxLayerElementTexture::eModulate);
    textures->SetAlpha(0.5);
    auto* groups = new ZuMoxLayerElementPolygonGroup();
    SetModes(groups, ZuMoxLayerElement::eByPolygon, ZuMoxLayerElement::eDirect);
    groups->GetDirectArray().Add(7);
    source.SetPolygonGroups(groups);
    ZuMoxLayerElementUV* uvs = source.GetOrCreateUVs();
    SetModes(uvs, ZuMoxLayerElement::eByPolygonVertex, ZuMoxLayerElement::eIndexToDirect);
    // Gives (0, 1), (0.5, 0.5) and (1, 0), three different pairs, so their order can be checked
    // after the copy.
    for (double u : {0.0, 0.5, 1.0})
        uvs->GetDirectArray().Add(ZugeTVector2(u, 1.0 - u));
    for (int index : {0, 2, 1})
        uvs->GetIndexArray().Add(index);
    auto* colors = new ZuMoxLayerElementColor();
    SetModes(colors, ZuMoxLayerElement::eByVertice, ZuMoxLayerElement::eDirect);
    colors->GetDirectArray().Add(ZugeRGBAVector(0.1, 0.2, 0.3, 0.4));
    source.SetVertexColors(colors);

    ZuMoxLayer copy;
    copy.GetOrCreateUVs(); // replaced by the copy
    copy = source;
    // An assignment that deleted its own elements before reading them would lose the contents
    // compared below.
    copy = copy; // onto itself: nothing changes
    for (int type = 1; type <= 6; ++type) {
        ZuMoxLayerElement* from = source.GetLayerElementOfType(type);
        ZuMoxLayerElement* to = copy.GetLayerElementOfType(type);
        ASSERT_NE(to, nullptr) << type;
        // Different pointers with equal modes: the element was made anew and not shared.
        EXPECT_NE(to, from) << type;
        EXPECT_EQ(to->GetMappingMode(), from->GetMappingMode()) << type;
        EXPECT_EQ(to->GetReferenceMode(), from->GetReferenceMode()) << type;
    }
    ASSERT_EQ(copy.GetNormals()->GetDirectArray().GetCount(), 2);
    EXPECT_EQ(copy.GetNormals()->GetDirectArray()[1][0], 1.0);
    ASSERT_EQ(copy.GetMaterials()->GetDirectArray().GetCount(), 2);
    // Deep copying stops at the element. The array is new, but it holds the same material
    // pointers.
    EXPECT_EQ(copy.GetMaterials()->GetDirectArray()[1], FakeMaterial(2));
    EXPECT_EQ(copy.GetMaterials()->GetIndexArray()[0], 1);
    ASSERT_EQ(copy.GetTextures()->GetDirectArray().GetCount(), 1);
    EXPECT_EQ(copy.GetTextures()->GetDirectArray()[0], FakeTexture(3));
    EXPECT_EQ(copy.GetTextures()->GetBlendMode(), ZuMoxLayerElementTexture::eModulate);
    EXPECT_EQ(copy.GetTextures()->GetAlpha(), 0.5);
    EXPECT_EQ(copy.GetPolygonGroups()->GetDirectArray()[0], 7);
    ASSERT_EQ(copy.GetUVs()->GetDirectArray().GetCount(), 3);
    EXPECT_EQ(copy.GetUVs()->GetDirectArray()[2], ZugeTVector2(1.0, 0.0));
    ASSERT_EQ(copy.GetUVs()->GetIndexArray().GetCount(), 3);
    EXPECT_EQ(copy.GetUVs()->GetIndexArray()[1], 2);
    EXPECT_EQ(copy.GetVertexColors()->GetDirectArray()[0], ZugeRGBAVector(0.1, 0.2, 0.3, 0.4));

    // The copy owns its arrays: changing the source leaves it alone.
    uvs->GetDirectArray()[0] = ZugeTVector2(9, 9);
    // The source's first pair is (9, 9) by now, while the copy still has the (0, 1) it took over.
    EXPECT_EQ(copy.GetUVs()->GetDirectArray()[0], ZugeTVector2(0.0, 1.0));
}

// Elements missing in the source must go missing in the target as well; a copy that handled just
// the present ones would leave the old normals behind.
TEST(ZuMoxLayer, CopyOfAUVOnlyLayerHasNoOtherElement)
{
    ZuMoxLayer source;
    source.GetOrCreateUVs()->GetDirectArray().Add(ZugeTVector2(1, 2));
    ZuMoxLayer copy;
    copy.GetOrCreateNormals();
    copy = source;
    EXPECT_EQ(copy.GetNormals(), nullptr);
    ASSERT_NE(copy.GetUVs(), nullptr);
    EXPECT_EQ(copy.GetUVs()->GetDirectArray().GetCount(), 1);
}

// Replacing through a setter is unlike assignment: the old element is not deleted, so the caller
// has to keep a pointer to it and delete it.
TEST(ZuMoxLayer, SetterLeavesTheReplacedElementAlive)
{
    ZuMoxLayer layer;
    ZuMoxLayerElementUV* first = layer.GetOrCreateUVs();
    first->GetDirectArray().Add(ZugeTVector2(3, 4));
    auto* second = new ZuMoxLayerElementUV();
    layer.SetUVs(second);
    EXPECT_EQ(layer.GetUVs(), second);
    // Still ours to read and delete (the sanitizer sees a use after free or
    // a double delete otherwise).
    EXPECT_EQ(first->GetDirectArray()[0], ZugeTVector2(3, 4));
    delete first;
}

TEST(ZuMoxLayerElement, TextsOfModesIncludingValuesOutside)
{
    struct Case
    {
        int value;
        const char* mapping;
        const char* reference;
        const char* blend;
    };
    // Values outside a list fall back to the text for 0. The lists differ in length: 3 and 4 are
    // valid for mapping and blend but lie past the end for reference, which gives "Direct" again.
    const Case cases[] = {
        {-1, "NoMappingInformation", "Direct", "Translucent"},
        {0, "NoMappingInformation", "Direct", "Translucent"},
        {1, "ByVertice", "Index", "Add"},
        {2, "ByPolygonVertex", "IndexToDirect", "Modulate"},
        {3, "ByPolygon", "Direct", "Modulate2"},
        {4, "AllSame", "Direct", "MaxBlend"},
        {5, "NoMappingInformation", "Direct", "Translucent"},
        {7, "NoMappingInformation", "Direct", "Translucent"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(ZuMoxLayerElement::GetMappingModeText(c.value), c.mapping) << c.value;
        EXPECT_STREQ(ZuMoxLayerElement::GetReferenceModeText(c.value), c.reference) << c.value;
        EXPECT_STREQ(ZuMoxLayerElementTexture::GetBlendModeText(c.value), c.blend) << c.value;
    }
}

TEST(ZuMoxLayerElement, AlphaIsClampedAndBlendModeStoredAsGiven)
{
    // The range is 0 to 1 with both ends included. NaN compares false with everything, so a clamp
    // made of plain comparisons could let it through; here it has to become 0.
    const double cases[][2] = {{1.7, 1.0}, {-0.3, 0.0}, {0.25, 0.25}, {1.0, 1.0}, {0.0, 0.0}, {NAN, 0.0},
                               {INFINITY, 1.0}, {-INFINITY, 0.0}};
    ZuMoxLayerElementTexture element;
    for (const auto& c : cases) {
        element.SetAlpha(c[0]);
        EXPECT_EQ(element.GetAlpha(), c[1]) << c[0];
    }
    element.SetBlendMode(4);
    EXPECT_EQ(element.GetBlendMode(), 4);
    EXPECT_STREQ(ZuMoxLayerElementTexture::GetBlendModeText(element.GetBlendMode()), "MaxBlend");
    // Unlike alpha, the blend mode is not forced into range: 42 is kept as it is, and a fallback
    // happens when the text is asked for.
    element.SetBlendMode(42);
    EXPECT_EQ(element.GetBlendMode(), 42);
}

TEST(ZuMoxLayerElement, ClearEmptiesBothArraysAndKeepsTheModes)
{
    ZuMoxLayerElementPolygonGroup element;
    // Both modes differ from those of a new element, NoMappingInformation and Direct, so a Clear
    // that reset them would be noticed.
    SetModes(&element, ZuMoxLayerElement::eByPolygon, ZuMoxLayerElement::eIndexToDirect);
    element.GetDirectArray().Add(1);
    element.GetIndexArray().Add(0);
    element.Clear();
    EXPECT_EQ(element.GetDirectArray().GetCount(), 0);
    EXPECT_EQ(element.GetIndexArray().GetCount(), 0);
    EXPECT_EQ(element.GetMappingMode(), ZuMoxLayerElement::eByPolygon);
    EXPECT_EQ(element.GetReferenceMode(), ZuMoxLayerElement::eIndexToDirect);
}

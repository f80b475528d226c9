/*
 * Checks how a geometry reader turns the fields of a file into meshes, NURBS surfaces, patches,
 * shapes and layer elements. Most tests hand InBlock a function that writes the fields, get back a
 * reader over them, run a read on a fresh object from the manager and compare the result; the last
 * test builds its elements directly. In the newer layout, element blocks come first and "Layer"
 * blocks pick them by type and position, while the older layout puts the data straight into
 * geometry fields. ReadMesh and ReadPatch return true even when the data is refused, so the tests
 * look at the reader's error code too, while ReadNurb returns false.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "MoxGeometryFixture.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "geometry/ZuMoxShape.h"
#include "geometry/ZuMoxTexture.h"

namespace {

using namespace moxtest;
namespace fmt = moxsdk_2005_08_beta1;
using Element = fmt::ZuMoxLayerElement;

// One typed element block of the newer layout.
void TypedElement(ZuMox& mox, const char* block, const char* mapping, const char* reference,
                  const std::function<void(ZuMox&)>& data)
{
    mox.BeginField(block);
    mox.WriteValueInt(0);
    mox.OpenFieldBlock();
    Text(mox, "MappingInformationType", mapping);
    // A null reference leaves the field out of the block. The Shapes test relies on this for its
    // normals and still expects the shape's normals to come out direct.
    if (reference)
        Text(mox, "ReferenceInformationType", reference);
    data(mox);
    mox.EndFieldBlock();
}

// ---------------------------------------------------------------------------
// The newer layout's layer elements

// One element type: its block, its data field written from a key, and the
// key read back from the element a layer holds (-1 for none).
struct ElementType
{
    const char* block;
    // The constant under which a layer holds this element type. It is passed to
    // GetLayerElementOfType, and the test on the other slots walks the values 1 to 6.
    int slot;
    // Writes what differs between types: the reference text, where there is one, and the data.
    // ElementBlock has written the mapping text by then, so a row must not write it again.
    std::function<void(ZuMox&, int)> write;
    // Returns a double because some types carry the key in a direct value and others in an integer
    // index.
    std::function<double(const ZuMoxLayer&)> key;
};

template <class E>
double FirstDirect(const E* e, int component)
{
    // Null and empty are tested before entry 0 is read. The result -1 can stand for "none" because
    // the keys written into the blocks start at 10.
    return e && e->GetDirectArray().GetCount() > 0 ? e->GetDirectArray()[0][component] : -1;
}

template <class E>
double FirstIndex(const E* e)
{
    // Same rule as FirstDirect, but for types whose key sits in the index array. The integer
    // widens to double without loss.
    return e && e->GetIndexArray().GetCount() > 0 ? e->GetIndexArray()[0] : -1;
}

// Materials, polygon groups and textures carry the key as their first index; normals, colors and
// UVs carry it as the first component of their first direct entry. The remaining values only give
// the element plausible data, such as six UV indexes for the six corners of the two triangles. A
// new row needs a slot, a writer and a matching way to read the key back.
std::vector<ElementType> ElementTypes()
{
    return {
        {"LayerElementMaterial", ZuMoxLayer::eMaterials,
         [](ZuMox& mox, int k) {
             Text(mox, "ReferenceInformationType", "IndexToDirect");
             Ints(mox, "Materials", {k, 0});
         },
         [](const ZuMoxLayer& l) { return FirstIndex(l.GetMaterials()); }},
        {"LayerElementNormal", ZuMoxLayer::eNormals,
         [](ZuMox& mox, int k) { Doubles(mox, "Normals", {double(k), 0, 1, 9}); },
         [](const ZuMoxLayer& l) { return FirstDirect(l.GetNormals(), 0); }},
        {"LayerElementColor", ZuMoxLayer::eVertexColors,
         [](ZuMox& mox, int k) {
             Text(mox, "ReferenceInformationType", "IndexToDirect");
             Doubles(mox, "Colors", {double(k), 0, 0, 1});
             Ints(mox, "ColorIndex", {0, 0});
         },
         [](const ZuMoxLayer& l) { return FirstDirect(l.GetVertexColors(), 0); }},
        {"LayerElementPolygonGroup", ZuMoxLayer::ePolygonGroups,
         [](ZuMox& mox, int k) { Ints(mox, "PolygonGroup", {k, k}); },
         [](const ZuMoxLayer& l) { return FirstIndex(l.GetPolygonGroups()); }},
        {"LayerElementTexture", ZuMoxLayer::eTextures,
         [](ZuMox& mox, int k) {
             Text(mox, "ReferenceInformationType", "IndexToDirect");
             Ints(mox, "TextureId", {k});
         },
         [](const ZuMoxLayer& l) { return FirstIndex(l.GetTextures()); }},
        {"LayerElementUV", ZuMoxLayer::eUVs,
         [](ZuMox& mox, int k) {
             Text(mox, "ReferenceInformationType", "IndexToDirect");
             Doubles(mox, "UV", {double(k), 0.5});
             Ints(mox, "UVIndex", {0, 0, 0, 0, 0, 0});
         },
         [](const ZuMoxLayer& l) { return FirstDirect(l.GetUVs(), 0); }},
    };
}

void ElementBlock(ZuMox& mox, const ElementType& type, int key)
{
    mox.BeginField(type.block);
    // The number is 0 in each block, even when a case writes two blocks of one type. A layer's
    // "TypedIndex" therefore has to mean the position among the blocks of that type: with keys 10
    // and 11 written, TypedIndex 1 must give 11.
    mox.WriteValueInt(0);
    mox.OpenFieldBlock();
    mox.WriteIntField("Version", 101);
    // ByPolygon serves as a mark of its own: an element the reader makes by itself is expected to
    // be AllSame, so the mapping tells the two apart.
    Text(mox, "MappingInformationType", "ByPolygon");
    type.write(mox, key);
    mox.EndFieldBlock();
}

// A "Layer" of the index whose elements pick (type, typed index).
void LayerBlock(ZuMox& mox, int index, const std::vector<std::pair<std::string, int>>& picks)
{
    mox.BeginField("Layer");
    mox.WriteValueInt(index);
    mox.OpenFieldBlock();
    mox.WriteIntField("Version", 100);
    // Picks are written in the given order and repeats are kept, so that a case can make one layer
    // pick the same type several times.
    for (const auto& pick : picks) {
        mox.BeginField("LayerElement");
        mox.OpenFieldBlock();
        Text(mox, "Type", pick.first.c_str());
        mox.WriteIntField("TypedIndex", pick.second);
        mox.EndFieldBlock();
    }
    mox.EndFieldBlock();
}

// Runs the same six cases for each element type, so a rule that holds for normals, say, is also
// proved for textures. The differences between types are confined to the ElementType rows and to
// madeWhenEmpty.
TEST_F(GeometryTest, LayeredElementsByType)
{
    for (const ElementType& type : ElementTypes()) {
        SCOPED_TRACE(type.block);
        // With no block in the file, a pick of element 0 still yields an element for materials and
        // textures, but none for the other four types. The case "element 0 of none" uses this to
        // choose between -2 and -1.
        bool madeWhenEmpty = type.slot == ZuMoxLayer::eMaterials || type.slot == ZuMoxLayer::eTextures;
        struct Case
        {
            const char* label;
            int blocks;
            // The outer position becomes the layer index. In "outside the list", layers 0 and 1
            // pick positions 2 and -1 out of two blocks: both layers must exist, yet hold no
            // element. The picks 0, 1, 0 within one layer must end with element 0, key 10. The
            // lower-case "layerelementuv" matches nothing, not even for UVs, so the type text is
            // compared with its case.
            std::vector<std::vector<std::pair<std::string, int>>> layers;  // per layer index
            std::vector<double> keys;                                       // per layer, -1 none, -2 made
        } cases[] = {
            {"second of two", 2, {{{type.block, 1}}}, {11}},
            {"outside the list", 2, {{{type.block, 2}}, {{type.block, -1}}}, {-1, -1}},
            {"element 0 of none", 0, {{{type.block, 0}}}, {madeWhenEmpty ? -2.0 : -1.0}},
            {"one element in two layers", 1, {{{type.block, 0}}, {{type.block, 0}}}, {10, 10}},
            {"picked twice in one layer", 2, {{{type.block, 0}, {type.block, 1}, {type.block, 0}}}, {10}},
            {"other type text", 1, {{{"layerelementuv", 0}}}, {-1}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            auto reader = InBlock(Encoding::BinaryLittle, [&](ZuMox& mox) {
                TwoTriangles(mox);
                // Keys run 10, 11 and so on, which makes the chosen block visible in the result
                // and keeps it apart from -1 and -2.
                for (int k = 0; k < c.blocks; ++k)
                    ElementBlock(mox, type, 10 + k);
                for (std::size_t l = 0; l < c.layers.size(); ++l)
                    LayerBlock(mox, static_cast<int>(l), c.layers[l]);
            });
            ZuMoxMesh* mesh = manager->CreateMesh();
            EXPECT_TRUE(reader->ReadMesh(mesh));
            // ASSERT rather than EXPECT, because the loop below uses the layer number to index
            // c.keys.
            ASSERT_EQ(mesh->GetLayerCount(), static_cast<int>(c.keys.size()));
            // Addresses of the elements met so far in this mesh. Two layers that pick the same
            // block report the same key, 10 and 10, but each must own a separate object.
            std::vector<const void*> held;
            for (int l = 0; l < mesh->GetLayerCount(); ++l) {
                const ZuMoxLayer& layer = *mesh->GetLayer(l);
                const Element* element = layer.GetLayerElementOfType(type.slot);
                // An element made by the reader has no key to read, so it is recognised by its
                // modes: the same value for all, held directly.
                if (c.keys[l] == -2) {
                    ASSERT_NE(element, nullptr);
                    EXPECT_EQ(element->GetMappingMode(), Element::eAllSame);
                    EXPECT_EQ(element->GetReferenceMode(), Element::eDirect);
                } else {
                    EXPECT_EQ(type.key(layer), c.keys[l]) << "layer " << l;
                }
                // Every other slot stays empty.
                for (int other = 1; other <= 6; ++other)
                    EXPECT_TRUE(other == type.slot || layer.GetLayerElementOfType(other) == nullptr) << other;
                if (element) {
                    // An element that came from a block keeps the block's ByPolygon mapping; only
                    // the made one may differ.
                    EXPECT_TRUE(element->GetMappingMode() == Element::eByPolygon || c.keys[l] == -2);
                    for (const void* before : held)
                        EXPECT_NE(before, element);
                    held.push_back(element);
                }
            }
        }
    }
}

// Writes four texture blocks of which two survive, so that the picks 0, 1 and 2 show how positions
// shift when a block is dropped. The surviving blocks also carry alpha values outside 0 to 1.
TEST_F(GeometryTest, LayeredTextureElements)
{
    auto reader = InBlock(Encoding::Ascii, [](ZuMox& mox) {
        TwoTriangles(mox);
        auto texture = [&mox](const char* reference, std::vector<int> ids, double alpha, const char* blend) {
            mox.BeginField("LayerElementTexture");
            // All four blocks carry the number 0; their order in the file is what the layers'
            // picks count.
            mox.WriteValueInt(0);
            mox.OpenFieldBlock();
            Text(mox, "MappingInformationType", "AllSame");
            Text(mox, "ReferenceInformationType", reference);
            Text(mox, "BlendMode", blend);
            mox.WriteDoubleField("TextureAlpha", alpha);
            Ints(mox, "TextureId", ids);
            mox.EndFieldBlock();
        };
        // Refused for its "Direct" reference although it has an id. Had it stayed, it would be
        // element 0 and layer 0 would show id 0 instead of 4.
        texture("Direct", {0}, 0.5, "Add");
        texture("IndexToDirect", {4}, 1.7, "Modulate2");
        // Has no ids, so it is dropped as well, and the block with id 6 becomes element 1.
        texture("Index", {}, 0.5, "Add");
        texture("Index", {6}, -0.2, "add");
        LayerBlock(mox, 0, {{"LayerElementTexture", 0}});
        LayerBlock(mox, 1, {{"LayerElementTexture", 1}});
        LayerBlock(mox, 2, {{"LayerElementTexture", 2}});
    });
    ZuMoxMesh* mesh = manager->CreateMesh();
    EXPECT_TRUE(reader->ReadMesh(mesh));
    ASSERT_EQ(mesh->GetLayerCount(), 3);
    // The Direct element and the one without ids are gone; the others moved up.
    fmt::ZuMoxLayerElementTexture* first = mesh->GetLayer(0)->GetTextures();
    fmt::ZuMoxLayerElementTexture* second = mesh->GetLayer(1)->GetTextures();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(IntsOf(first->GetIndexArray()), std::vector<int>{4});
    // The alpha is clamped: 1.7 becomes 1.0 here, and -0.2 becomes 0.0 in the second element.
    EXPECT_EQ(first->GetAlpha(), 1.0);
    EXPECT_EQ(first->GetBlendMode(), 3);
    EXPECT_EQ(first->GetMappingMode(), Element::eAllSame);
    EXPECT_EQ(IntsOf(second->GetIndexArray()), std::vector<int>{6});
    EXPECT_EQ(second->GetAlpha(), 0.0);
    EXPECT_EQ(second->GetBlendMode(), 0);
    // Only two elements are left, so position 2 is outside the list. The layer itself is still
    // made.
    EXPECT_EQ(mesh->GetLayer(2)->GetTextures(), nullptr);
}

// A "Layer" block may name an existing layer or the next one to be made. The range test matters
// for memory too: an index such as 1000000 must not make the reader create all the layers up to
// it.
TEST_F(GeometryTest, LayerIndexesComeInOrder)
{
    struct Case
    {
        const char* label;
        // The indexes of the "Layer" blocks in file order. With {0, 2}, the second block would
        // leave a gap at 1 and is skipped, so one layer remains. With {0, 0, 1}, the second 0
        // reuses the layer and the total is two.
        std::vector<int> indexes;
        int layers;
        // Layers that ended up with a normal element. In "far past" it is 0 while one layer
        // exists, which shows that the refused block did not put its pick into layer 0.
        int normalLayers;
    } cases[] = {
        {"in order", {0, 1, 2}, 3, 3},
        {"one past the next", {0, 2}, 1, 1},
        // The polygons made layer 0 already.
        {"far past", {1000000}, 1, 0},
        {"negative", {-1, 0}, 1, 1},
        {"again", {0, 0, 1}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto reader = InBlock(Encoding::BinaryLittle, [&c](ZuMox& mox) {
            TwoTriangles(mox);
            // A normal element without any data is enough: the layers that pick it are still
            // counted as having normals.
            Doubles(mox, "LayerElementNormal", {});
            for (int index : c.indexes)
                LayerBlock(mox, index, {{"LayerElementNormal", 0}});
        });
        ZuMoxMesh* mesh = manager->CreateMesh();
        EXPECT_TRUE(reader->ReadMesh(mesh));
        EXPECT_EQ(mesh->GetLayerCount(), c.layers);
        EXPECT_EQ(mesh->GetLayerCountOfType(ZuMoxLayer::eNormals), c.normalLayers);
    }
}

// Reads one complete mesh in the newer layout in each encoding, with the same expected values, so
// a difference between encodings shows up under the traced name.
TEST_F(GeometryTest, VersionSixMesh)
{
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(EncodingName(encoding));
        auto reader = InBlock(encoding, [](ZuMox& mox) {
            mox.WriteIntField("GeometryVersion", 124);
            TwoTriangles(mox);
            // Six normals, one for each corner of the two triangles, as the polygon vertex mapping
            // requires.
            TypedElement(mox, "LayerElementNormal", "ByPolygonVertex", "Direct", [](ZuMox& mox) {
                Doubles(mox, "Normals", {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0});
            });
            TypedElement(mox, "LayerElementUV", "ByPolygonVertex", "IndexToDirect", [](ZuMox& mox) {
                Doubles(mox, "UV", {0, 0, 1, 0, 1, 1, 0, 1});
                Ints(mox, "UVIndex", {0, 1, 2, 1, 2, 3});
            });
            TypedElement(mox, "LayerElementMaterial", "ByPolygon", "IndexToDirect", [](ZuMox& mox) {
                Ints(mox, "Materials", {0, 1});
            });
            LayerBlock(mox, 0, {{"LayerElementNormal", 0}, {"LayerElementUV", 0}, {"LayerElementMaterial", 0}});
        });
        ZuMoxMesh* mesh = manager->CreateMesh();
        EXPECT_TRUE(reader->ReadMesh(mesh));
        EXPECT_EQ(mesh->GetControlPointsCount(), 4);
        EXPECT_EQ(PolygonsOf(*mesh), (std::vector<std::vector<int>>{{0, 1, 2}, {1, 2, 3}}));
        EXPECT_EQ(mesh->GetNormalsMappingMode(), Element::eByPolygonVertex);
        EXPECT_EQ(mesh->GetNormalElement()->GetDirectArray().GetCount(), 6);
        // Corner 2 of polygon 1 is entry 3 + 2 = 5 of "UVIndex", which holds 3. UV pair 3 is (0,
        // 1), hence the 1 checked on the next line.
        EXPECT_EQ(mesh->GetTextureUVIndex(1, 2), 3);
        EXPECT_EQ(mesh->GetTextureUV()[3][1], 1);
        EXPECT_EQ(IntsOf(mesh->GetLayer(0)->GetMaterials()->GetIndexArray()), (std::vector<int>{0, 1}));
    }
}

// ---------------------------------------------------------------------------
// NURBS surfaces and patches

struct NurbFields
{
    // The defaults describe a valid surface of 2 by 2 points with order 2, open in both
    // directions. A case changes just the members it is about, so any error it gets comes from
    // that change. Index 0 is U and index 1 is V throughout.
    const char* forms[2] = {"Open", "Open"};
    int order[2] = {2, 2};
    int dimensions[2] = {2, 2};  // < 0: no "Dimensions"
    int pointValues = -1;        // -1: exactly as many as the dimensions need
    // Takes effect only when the number of values is a multiple of four, since the last value has
    // to fall on a weight position.
    double weight = 1.0;         // of the last point
    int multiplicities[2] = {-1, -1};  // value counts; -1 as needed
    // Number of knots to write in each direction, or -1 for the number that KnotCountOf gives.
    int knots[2] = {-1, -1};
};

void WriteNurb(ZuMox& mox, const NurbFields& f)
{
    mox.WriteIntField("NurbVersion", 200);
    Ints(mox, "NurbOrder", {f.order[0], f.order[1]});
    mox.BeginField("Form");
    mox.WriteValueString(f.forms[0]);
    mox.WriteValueString(f.forms[1]);
    mox.EndField();
    // The 4 is read back as the surface mode. The 7 and 8 differ from the values in "Step" so that
    // the test can tell which field set the steps.
    Ints(mox, "SurfaceDisplay", {4, 7, 8});
    Ints(mox, "Step", {5, 6});
    if (f.dimensions[0] >= 0)
        Ints(mox, "Dimensions", {f.dimensions[0], f.dimensions[1]});
    // Without "Dimensions" both counts are 0, so no points or multiplicities are written unless
    // the case asks for them.
    int u = f.dimensions[0] < 0 ? 0 : f.dimensions[0];
    int v = f.dimensions[0] < 0 ? 0 : f.dimensions[1];
    // The product is evaluated only when pointValues is negative. A case with dimensions 65536 by
    // 65536 must set pointValues, because 65536 * 65536 is already too large for int.
    int values = f.pointValues >= 0 ? f.pointValues : u * v * 4;
    mox.BeginField("Points");
    // Each fourth value is a weight, the others equal their position. Point 1 is thus (4, 5, 6)
    // with weight 1, and in the default 16 values the one at position 15 is f.weight.
    for (int i = 0; i < values; ++i)
        mox.WriteValueDouble(i % 4 == 3 ? (i + 1 == values ? f.weight : 1.0) : i);
    mox.EndField();
    const char* multiplicityNames[2] = {"MultiplicityU", "MultiplicityV"};
    const char* knotNames[2] = {"KnotVectorU", "KnotVectorV"};
    for (int d = 0; d < 2; ++d) {
        int count = d == 0 ? u : v;
        // Closed gets 0 just like Periodic. That works because both need the same number of knots,
        // as NurbKnotCountsByForm shows with 9 for each. The comparison ignores case, so "OPEN"
        // also counts as open.
        int type = ZuStricmp(f.forms[d], "Open") == 0 ? 2 : 0;
        int multiplicities = f.multiplicities[d] >= 0 ? f.multiplicities[d] : count;
        // Parentheses matter here: they make that many entries of value 2, where braces would make
        // a list of two numbers.
        std::vector<int> ones(multiplicities, 2);
        Ints(mox, multiplicityNames[d], ones);
        // KnotCountOf is skipped when the case gives a count, which spares the case with order
        // 2000000000 from a loop over that many knots.
        int knots = f.knots[d] >= 0 ? f.knots[d] : fmt::ZuMoxNurb::KnotCountOf(f.order[d], count, type);
        mox.BeginField(knotNames[d]);
        // Knots rise in steps of 0.5, so the last one reveals how many were read: four knots end
        // at 1.5.
        for (int i = 0; i < knots; ++i)
            mox.WriteValueDouble(0.5 * i);
        mox.EndField();
    }
}

// Covers the count, form and weight rules of a NURBS surface. Each failing case must give one
// particular code and text on the file and eFileCorrupted on the reader.
TEST_F(GeometryTest, Nurbs)
{
    // A NaN compares false with everything, so a test for "weight too small" would let it pass.
    // The case makes sure that NaN is refused like 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* label;
        NurbFields fields;
        bool ok;
        int fileCode;  // -1: none
        const char* text;
        // Control points left after the read. A wrong number of values empties the surface, as
        // with 15 or 17 values where 2 * 2 * 4 = 16 are needed. An unknown form or a bad weight
        // also fails the read, but the points stay.
        int points;
    } cases[] = {
        {"open in any case", {{"open", "OPEN"}}, true, -1, "", 4},
        {"closed and periodic", {{"Closed", "periodic"}, {3, 4}, {3, 2}}, true, -1, "", 6},
        {"unknown form", {{"Open", "Twisted"}}, false, 10, "Type of nurb unknown (invalid data).", 4},
        {"points one short", {.pointValues = 15}, false, 9, "Control point definition error (wrong number of data).",
         0},
        {"points one too many", {.pointValues = 17}, false, 9,
         "Control point definition error (wrong number of data).", 0},
        {"weight 0", {.weight = 0.0}, false, 10, "Weight of control point must be greater than 0 (invalid data).", 4},
        {"weight NaN", {.weight = nan}, false, 10, "Weight of control point must be greater than 0 (invalid data).",
         4},
        {"weight just above the bound", {.weight = 0.00002}, true, -1, "", 4},
        {"multiplicity U short", {.multiplicities = {1, -1}}, false, 9,
         "Multiplicity U definition error (wrong number of data).", 0},
        {"multiplicity V long", {.multiplicities = {-1, 3}}, false, 9,
         "Multiplicity V definition error (wrong number of data).", 0},
        {"knots U short", {.knots = {3, -1}}, false, 9, "U knot vector definition error (wrong number of data).", 0},
        {"knots V long", {.knots = {-1, 9}}, false, 9, "V knot vector definition error (wrong number of data).", 0},
        {"dimensions 65536 squared", {.dimensions = {65536, 65536}, .pointValues = 8, .multiplicities = {2, 2}, .knots = {4, 4}}, false, 9,
         "Control point definition error (wrong number of data).", 0},
        {"order 2e9", {.order = {2000000000, 2000000000}, .knots = {4, 4}}, false, 9,
         "U knot vector definition error (wrong number of data).", 0},
        {"knots without dimensions", {.dimensions = {-1, -1}, .knots = {4, 4}}, false, 9,
         "U knot vector definition error (wrong number of data).", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto reader = InBlock(Encoding::BinaryLittle, [&c](ZuMox& mox) { WriteNurb(mox, c.fields); });
        fmt::ZuMoxNurb* nurb = manager->CreateNurb();
        EXPECT_EQ(reader->ReadNurb(nurb), c.ok);
        EXPECT_EQ(reader->File()->GetErrorCode(), c.fileCode);
        if (c.fileCode >= 0) {
            EXPECT_STREQ(reader->File()->GetErrorText(), c.text);
            EXPECT_EQ(reader->GetErrorCode(), ZuMoxReader::eFileCorrupted);
        }
        ASSERT_EQ(nurb->GetControlPointsCount(), c.points);
        // Step after SurfaceDisplay wins.
        EXPECT_EQ(nurb->GetUStep(), 5);
        EXPECT_EQ(nurb->GetVStep(), 6);
        EXPECT_EQ(nurb->GetSurfaceMode(), 4);
        if (c.points == 0) {
            // A surface emptied for a wrong count must hold no U knots either. The case without
            // dimensions makes no demand here.
            EXPECT_EQ(nurb->GetUKnotCapacity(), c.fields.dimensions[0] < 0 ? nurb->GetUKnotCapacity() : 0);
            continue;
        }
        // The checks from here on also run for the failures that keep their points, which means
        // that the reader goes on to load multiplicities and knots after a bad form or weight.
        EXPECT_EQ(nurb->GetControlPoints()[1][0], 4);
        EXPECT_EQ(nurb->GetControlPoints()[1][2], 6);
        EXPECT_EQ(nurb->GetUMultiplicityVector()[0], 2);
        int knots = nurb->GetUKnotCount();
        // The capacity must match before the last knot is read, otherwise the index could lie
        // outside the array.
        ASSERT_EQ(nurb->GetUKnotCapacity(), knots);
        EXPECT_EQ(nurb->GetUKnotVector()[knots - 1], 0.5 * (knots - 1));
        EXPECT_EQ(nurb->GetVKnotVector()[1], 0.5);
    }
}

// Fixes the knot count of each form in numbers, since WriteNurb takes its count from KnotCountOf
// and could not notice a wrong formula by itself. Only U is changed; V keeps the defaults.
TEST_F(GeometryTest, NurbKnotCountsByForm)
{
    struct Case
    {
        const char* form;
        int type;
        // Open needs points plus order, 4 + 3 = 7. Closed and periodic need two more, 9, so their
        // last knot is 4.0 instead of 3.0.
        int knots;  // order 3, four points
    } cases[] = {{"Open", 2, 7}, {"Closed", 1, 9}, {"Periodic", 0, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        NurbFields fields;
        fields.forms[0] = c.form;
        fields.order[0] = 3;
        fields.dimensions[0] = 4;
        auto reader = InBlock(Encoding::Ascii, [&fields](ZuMox& mox) { WriteNurb(mox, fields); });
        fmt::ZuMoxNurb* nurb = manager->CreateNurb();
        EXPECT_TRUE(reader->ReadNurb(nurb)) << reader->File()->GetErrorText();
        EXPECT_EQ(nurb->GetUType(), c.type);
        EXPECT_EQ(nurb->GetUKnotCount(), c.knots);
        ASSERT_EQ(nurb->GetUKnotCapacity(), c.knots);
        EXPECT_EQ(nurb->GetUKnotVector()[c.knots - 1], 0.5 * (c.knots - 1));
    }
}

// A patch has three values per point and no weight in the file. Unlike a NURBS surface, it
// tolerates extra values and a last point that is cut short.
TEST_F(GeometryTest, Patches)
{
    struct Case
    {
        const char* label;
        int u, v;
        // For 2 by 3 points, 18 values are complete. With 16, the sixth point has its first value
        // and is accepted; with 15, it has none and the patch is refused. Dimensions of 1 << 20
        // each multiply to 2 to the power 40, beyond int, and must be refused, not wrapped to a
        // small count.
        int values;
        int points;
    } cases[] = {
        {"whole points", 2, 3, 18, 6},
        {"a last partial point", 2, 3, 16, 6},
        {"more values than points", 2, 2, 18, 4},
        {"too few values", 2, 3, 15, 0},
        {"dimensions huge", 1 << 20, 1 << 20, 12, 0},
        {"negative dimension", -2, 3, 18, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto reader = InBlock(Encoding::BinaryLittle, [&c](ZuMox& mox) {
            mox.BeginField("PatchType");
            // Mixed spellings, so that the patch types have to be matched without regard to case.
            mox.WriteValueString("bezier");
            mox.WriteValueString("BSPLINE");
            mox.EndField();
            Ints(mox, "Dimensions", {c.u, c.v});
            Ints(mox, "SurfaceDisplay", {2, 3, 4});
            Ints(mox, "Closed", {1, 0});
            Ints(mox, "UCapped", {0, 1});
            // The 5 must be taken as true: any nonzero value counts, not just 1.
            Ints(mox, "VCapped", {5, 1});
            mox.BeginField("Points");
            for (int i = 0; i < c.values; ++i)
                mox.WriteValueDouble(i + 1);
            mox.EndField();
        });
        fmt::ZuMoxPatch* patch = manager->CreatePatch();
        // True for refused patches as well; the error code checked below is what tells them apart.
        EXPECT_TRUE(reader->ReadPatch(patch));
        EXPECT_EQ(patch->GetUType(), fmt::ZuMoxPatch::eBezier);
        EXPECT_EQ(patch->GetVType(), fmt::ZuMoxPatch::eBSpline);
        EXPECT_EQ(patch->GetUStep(), 3);
        EXPECT_EQ(patch->GetVStep(), 4);
        EXPECT_TRUE(patch->GetUClosed());
        EXPECT_FALSE(patch->GetVClosed());
        EXPECT_FALSE(patch->GetUCapped(0));
        EXPECT_TRUE(patch->GetUCapped(1));
        EXPECT_TRUE(patch->GetVCapped(0));
        ASSERT_EQ(patch->GetControlPointsCount(), c.points);
        if (c.points == 0) {
            // The dimensions go back to 0 together with the points, so that a caller who loops
            // over U and V finds nothing to index.
            EXPECT_EQ(patch->GetUCount(), 0);
            EXPECT_EQ(patch->GetVCount(), 0);
            EXPECT_EQ(reader->GetErrorCode(), ZuMoxReader::eFileCorrupted);
            continue;
        }
        const ZugeTVector& second = patch->GetControlPoints()[1];
        // Values are i + 1, so point 1 is (4, 5, 6). Its fourth component is not in the file and
        // must be 1.
        EXPECT_EQ(second[0], 4);
        EXPECT_EQ(second[2], 6);
        EXPECT_EQ(second[3], 1);
        const ZugeTVector& last = patch->GetControlPoints()[c.points - 1];
        EXPECT_EQ(last[3], 1);
        if (c.values == 16) {
            // Value 16 is the only one given for the sixth point; its y is filled with 0 while the
            // fourth component stays 1.
            EXPECT_EQ(last[0], 16);
            EXPECT_EQ(last[1], 0);
        }
    }
}

// ---------------------------------------------------------------------------
// Shapes

TEST_F(GeometryTest, Shapes)
{
    // A shape in the file lists point indexes and offsets for those points alone, while the shape
    // in memory is a full copy of the mesh's points with the offsets added. The cases check both
    // the sums and the indexes that must be refused.
    struct ShapeCase
    {
        const char* label;
        const char* name;
        // Indexes apply to points and normals alike, but against different limits: the mesh has 8
        // points and 5 normals. Index 7 is fine in "Smile", which has no normals, and wrong in
        // "Normal", which has them.
        std::vector<int> indexes;
        std::vector<double> vertices;
        std::vector<double> normals;
        bool added;
        // A blank name drops the shape without an error, so this is separate from added.
        bool corrupted;
    } cases[] = {
        {"two points", "Smile", {3, 7}, {1, 2, 3, 4, 5, 6}, {}, true, false},
        {"normals too", "Frown", {1, 2}, {1, 1, 1, 2, 2, 2}, {0.5, 0, 0, 0, 0.5, 0}, true, false},
        {"more triples than indexes", "More", {3}, {1, 2, 3, 4, 5, 6}, {}, true, false},
        {"index past the points", "Past", {3, 8}, {1, 2, 3, 4, 5, 6}, {}, false, true},
        {"negative index", "Negative", {-1}, {1, 2, 3}, {}, false, true},
        {"normal index past the normals", "Normal", {7, 0}, {1, 2, 3}, {1, 1, 1}, false, true},
        {"blank name", " ", {3}, {1, 2, 3}, {}, false, false},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.label);
        auto reader = InBlock(Encoding::BinaryLittle, [&c](ZuMox& mox) {
            Points(mox, 8);
            Ints(mox, "PolygonVertexIndex", {0, 1, -3, 3, 4, 5, 6, -8});
            TypedElement(mox, "LayerElementNormal", "ByVertice", nullptr, [](ZuMox& mox) {
                // Five normals for eight points, on purpose: it lets an index be valid for the
                // points and still be past the normals.
                Doubles(mox, "Normals", {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
            });
            LayerBlock(mox, 0, {{"LayerElementNormal", 0}});
            mox.BeginField("Shape");
            mox.WriteValueString(c.name);
            mox.OpenFieldBlock();
            Ints(mox, "Indexes", c.indexes);
            mox.BeginField("Vertices");
            for (double value : c.vertices)
                mox.WriteValueDouble(value);
            mox.EndField();
            // The field is left out when the case has no normals, instead of being written empty.
            if (!c.normals.empty()) {
                mox.BeginField("Normals");
                for (double value : c.normals)
                    mox.WriteValueDouble(value);
                mox.EndField();
            }
            mox.EndFieldBlock();
        });
        Options options = NewOptions();
        reader->SetOptions(options.get());
        // Far above what one shape of eight points needs, so that the budget plays no part in
        // these cases.
        reader->SetShapeBudget(1 << 20);
        ZuMoxMesh* mesh = manager->CreateMesh();
        // A bad shape costs only the shape; the mesh itself still reads as good.
        EXPECT_TRUE(reader->ReadMesh(mesh));
        ASSERT_EQ(mesh->GetShapeCount(), c.added ? 1 : 0);
        EXPECT_EQ(reader->GetErrorCode(), c.corrupted ? ZuMoxReader::eFileCorrupted : -1);
        if (!c.added)
            continue;
        EXPECT_STREQ(mesh->GetShapeName(0), c.name);
        fmt::ZuMoxShape* shape = mesh->GetShape(0);
        ASSERT_EQ(shape->GetControlPointsCount(), 8);
        for (int p = 0; p < 8; ++p) {
            ZugeTVector expected = mesh->GetControlPoints()[p];
            // Only whole triples that have an index count. In "More", the index 3 takes (1, 2, 3)
            // and the second triple is ignored. For "Smile", point 3 moves by (1, 2, 3), point 7
            // by (4, 5, 6), and the other six equal the mesh.
            for (std::size_t i = 0; i < c.indexes.size() && 3 * i + 2 < c.vertices.size(); ++i)
                if (c.indexes[i] == p)
                    for (int k = 0; k < 3; ++k)
                        expected[k] += c.vertices[3 * i + k];
            // Includes the fourth component, which must stay as the mesh has it.
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(shape->GetControlPoints()[p][k], expected[k]) << "point " << p;
        }
        fmt::ZuMoxLayerElementNormal* normals = shape->GetNormalElement();
        // The shape has normals even when the file gives it none: they are then plain copies of
        // the mesh's five.
        ASSERT_NE(normals, nullptr);
        EXPECT_EQ(normals->GetMappingMode(), Element::eByVertice);
        EXPECT_EQ(normals->GetReferenceMode(), Element::eDirect);
        ASSERT_EQ(normals->GetDirectArray().GetCount(), 5);
        for (int n = 0; n < 5; ++n) {
            // Starts from the mesh's normal and adds the offset without normalizing. In "Frown",
            // normal 1 becomes (0.5, 0, 1) and normal 2 becomes (0, 0.5, 1).
            ZugeTVector expected(0, 0, 1);
            for (std::size_t i = 0; i < c.indexes.size() && 3 * i + 2 < c.normals.size(); ++i)
                if (c.indexes[i] == n)
                    for (int k = 0; k < 3; ++k)
                        expected[k] += c.normals[3 * i + k];
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(normals->GetDirectArray()[n][k], expected[k]) << "normal " << n;
        }
    }
}

// A shape costs a few bytes in the file but a full copy of the points in memory. The budget bounds
// that growth, and this test shows where the reader stops.
TEST_F(GeometryTest, ShapesCountAgainstTheFileSize)
{
    // Empty shapes over a mesh of 1000 points: each copy is 32,000 bytes.
    auto reader = InBlock(Encoding::BinaryLittle, [](ZuMox& mox) {
        Points(mox, 1000);
        for (int i = 0; i < 20; ++i)
            mox.WriteStringField("Shape", ("Empty" + std::to_string(i)).c_str());
    });
    Options options = NewOptions();
    reader->SetOptions(options.get());
    // Ten copies take 320,000 bytes and fit into 320,100; an eleventh would need 352,000. The ten
    // stay, the rest are left out, and the reader reports the file as corrupted although ReadMesh
    // returns true.
    reader->SetShapeBudget(10 * 32000 + 100);
    ZuMoxMesh* mesh = manager->CreateMesh();
    EXPECT_TRUE(reader->ReadMesh(mesh));
    EXPECT_EQ(mesh->GetShapeCount(), 10);
    EXPECT_EQ(reader->GetErrorCode(), ZuMoxReader::eFileCorrupted);
}

// ---------------------------------------------------------------------------
// The older layout: geometry layers and texture lists

void GeometryLayer(ZuMox& mox, const std::function<void(ZuMox&)>& info)
{
    // Opens two nested blocks around the caller's fields. The test has to enter both of them again
    // before it calls ReadLayerTextureInfo.
    mox.BeginField("GeometryLayer");
    mox.OpenFieldBlock();
    mox.BeginField("LayerTextureInfo");
    mox.OpenFieldBlock();
    info(mox);
    mox.EndFieldBlock();
    mox.EndFieldBlock();
}

// Positions of the direct array's textures in the model's texture list.
std::vector<int> PositionsOf(const fmt::ZuMoxLayerElementTexture* element, const GeometryReader& reader)
{
    std::vector<int> positions;
    // A null element gives an empty list, so callers can compare without testing for it first.
    for (int i = 0; element && i < element->GetDirectArray().GetCount(); ++i)
        positions.push_back(reader.ModelTextures().Find(element->GetDirectArray()[i]));
    return positions;
}

// Calls ReadLayerTextureInfo on its own, for meshes and patches, with combinations of texture mode
// and UV mode. A false result does not mean that nothing was stored: the texture element is
// expected in each case, even for an unknown mode.
TEST_F(GeometryTest, LayerTextureInfo)
{
    struct Case
    {
        const char* label;
        bool mesh;
        // In the cases, 6 maps by polygon, 2 is the same for all and 0 is no mapping, while 5 is
        // not known.
        int textureMode;
        // In the cases, 3 and 4 map by vertex and 7 and 8 by polygon vertex, the first of each
        // pair direct and the second indexed. 0 makes no UV element, and 5 is not known.
        int uvMode;
        std::vector<int> textureIds;  // one value: the single "TextureId"
        bool ok;
        int mapping;
        // Positions in the model's texture list, in the order in which the ids first use them. Ids
        // {1, 0, 1, 1} give the direct list {1, 0} and the index {0, 1, 0, 0}. Ids outside the
        // three textures, such as 9 or -1, add nothing and become index -1, with the result still
        // true.
        std::vector<int> direct;
        std::vector<int> index;
        int uvMapping;  // -1: no UV element
        int uvReference;
        // A value for each control point or polygon corner, whatever the file supplies. Three ids
        // for six corners give {0, 1, 2, 0, 0, 0}: the rest is filled with 0, and being short is
        // not an error.
        std::vector<int> uvIndex;
    } cases[] = {
        {"by polygon in order of first use", true, 6, 0, {1, 0, 1, 1}, true, Element::eByPolygon, {1, 0},
         {0, 1, 0, 0}, -1, 0, {}},
        {"by polygon outside the list", true, 6, 0, {2, 9, -1, 2}, true, Element::eByPolygon, {2}, {0, -1, -1, 0},
         -1, 0, {}},
        {"by polygon on a patch", false, 6, 0, {1}, false, Element::eNoMappingInformation, {1}, {0}, -1, 0, {}},
        {"all same", true, 2, 3, {2}, true, Element::eAllSame, {2}, {0}, Element::eByVertice, Element::eDirect, {}},
        {"no mapping, position outside", true, 0, 0, {3}, true, Element::eNoMappingInformation, {}, {}, -1, 0, {}},
        {"unknown texture mode", true, 5, 0, {0}, false, Element::eNoMappingInformation, {0}, {0}, -1, 0, {}},
        // UVId 3 is past the three UVs and -1 before them: both 0, and false.
        {"UVs by vertex indexed", true, 2, 4, {0}, false, Element::eAllSame, {0}, {0}, Element::eByVertice,
         Element::eIndexToDirect, {0, 0, 2, 0}},
        {"UVs by polygon vertex", true, 2, 8, {0}, true, Element::eAllSame, {0}, {0}, Element::eByPolygonVertex,
         Element::eIndexToDirect, {0, 1, 2, 0, 0, 0}},
        {"UVs by polygon vertex direct", true, 2, 7, {0}, true, Element::eAllSame, {0}, {0},
         Element::eByPolygonVertex, Element::eDirect, {}},
        {"UVs by polygon vertex on a patch", false, 2, 8, {0}, false, Element::eAllSame, {0}, {0},
         Element::eNoMappingInformation, 0, {}},
        {"unknown UV mode", true, 2, 5, {0}, false, Element::eAllSame, {0}, {0}, Element::eNoMappingInformation, 0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto reader = InBlock(
            Encoding::BinaryLittle,
            [&c](ZuMox& mox) {
                for (int i = 0; i < 3; ++i)
                    Text(mox, "Texture", ("Texture::T" + std::to_string(i)).c_str());
                GeometryLayer(mox, [&c](ZuMox& mox) {
                    mox.WriteIntField("TextureMode", c.textureMode);
                    mox.WriteIntField("TextureBlendMode", 4);
                    mox.WriteIntField("TextureIdCount", static_cast<int>(c.textureIds.size()));
                    Ints(mox, "TextureId", c.textureIds);
                    mox.WriteIntField("UVMode", c.uvMode);
                    // More pairs than UVCount asks for, and an index past the UVs.
                    mox.WriteIntField("UVCount", 3);
                    Doubles(mox, "UV", {0, 0, 1, 0, 1, 1, 0, 1});
                    // Announces six ids while only three follow, so the reader cannot trust the
                    // count to tell how many values there are.
                    mox.WriteIntField("UVIdCount", 6);
                    Ints(mox, "UVId", {c.uvMode == 4 ? 3 : 0, c.uvMode == 4 ? -1 : 1, 2});
                });
            },
            true);
        Options options = NewOptions();
        reader->SetOptions(options.get());
        // A patch has no polygons, which is why the modes by polygon and by polygon vertex must
        // fail on it.
        fmt::ZuMoxGeometry* geometry = c.mesh ? static_cast<fmt::ZuMoxGeometry*>(manager->CreateMesh())
                                              : static_cast<fmt::ZuMoxGeometry*>(manager->CreatePatch());
        if (c.mesh) {
            // Four points and four triangles over them.
            ZuMoxMesh* mesh = static_cast<ZuMoxMesh*>(geometry);
            mesh->InitControlPoints(4);
            for (int p = 0; p < 4; ++p) {
                mesh->BeginPolygon();
                // Polygon 0 gets the corners 0, 1 and 2, the other three get the single corner 0.
                // That makes four polygons, to match four texture ids, and 3 + 1 + 1 + 1 = 6
                // corners, to match the six UV indexes.
                for (int k = 0; k < (p == 0 ? 3 : 1); ++k)
                    mesh->AddPolygon(k);
            }
        } else {
            geometry->InitControlPoints(4);
        }
        // Has to come before the layer is read: it fills the model's texture list, and the values
        // of "TextureId" are positions in that list.
        reader->ReadTextureReferences(geometry);
        ASSERT_EQ(reader->ModelTextures().GetCount(), 3);
        // Moves the file into the two nested blocks, because ReadLayerTextureInfo is called with
        // the file already inside "LayerTextureInfo". An ASSERT stops the test here if either step
        // fails.
        ASSERT_TRUE(reader->File()->FindField("GeometryLayer") && reader->File()->EnterFieldBlock());
        ASSERT_TRUE(reader->File()->FindField("LayerTextureInfo") && reader->File()->EnterFieldBlock());
        int layer = geometry->CreateLayer();
        EXPECT_EQ(reader->ReadLayerTextureInfo(geometry, layer), c.ok);
        fmt::ZuMoxLayerElementTexture* textures = geometry->GetLayer(layer)->GetTextures();
        ASSERT_NE(textures, nullptr);
        EXPECT_EQ(textures->GetMappingMode(), c.mapping);
        EXPECT_EQ(textures->GetReferenceMode(), Element::eIndexToDirect);
        EXPECT_EQ(textures->GetBlendMode(), 4);
        EXPECT_EQ(PositionsOf(textures, *reader), c.direct);
        EXPECT_EQ(IntsOf(textures->GetIndexArray()), c.index);
        fmt::ZuMoxLayerElementUV* uvs = geometry->GetLayer(layer)->GetUVs();
        if (c.uvMapping < 0) {
            EXPECT_EQ(uvs, nullptr);
            continue;
        }
        ASSERT_NE(uvs, nullptr);
        EXPECT_EQ(uvs->GetMappingMode(), c.uvMapping);
        EXPECT_EQ(uvs->GetReferenceMode(), c.uvReference);
        // Four pairs are in the file, but only the three that "UVCount" names are kept. For an
        // unknown or unsuitable UV mode, the element is there without mapping and must be empty.
        EXPECT_EQ(uvs->GetDirectArray().GetCount(), c.uvMapping ? 3 : 0);
        EXPECT_EQ(IntsOf(uvs->GetIndexArray()), c.uvIndex);
    }
}

// Reads the same two triangles from the older layout, where normals, groups, materials and UVs are
// fields of the geometry itself. The reader has to build layer 0 from them.
TEST_F(GeometryTest, VersionFiveMesh)
{
    for (Encoding encoding : kEncodings)
        for (bool uvBlock : {false, true}) {
            SCOPED_TRACE(std::string(EncodingName(encoding)) + (uvBlock ? " in GeometryUVInfo" : ""));
            auto reader = InBlock(
                encoding,
                [uvBlock](ZuMox& mox) {
                    mox.WriteIntField("GeometryVersion", 124);
                    TwoTriangles(mox);
                    Doubles(mox, "Normals", {0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0});
                    Ints(mox, "PolygonGroup", {3, 4});
                    Text(mox, "Material", "Material::Red");
                    Text(mox, "MaterialAssignation", "ByPolygon");
                    Ints(mox, "Materials", {0, 0});
                    mox.WriteIntField("UCount", 2);
                    // The UV fields may stand directly in the geometry or inside a
                    // "GeometryUVInfo" block. Both forms hold the same fields and must give the
                    // same mesh.
                    if (uvBlock) {
                        mox.BeginField("GeometryUVInfo");
                        mox.OpenFieldBlock();
                    }
                    Text(mox, "MappingInformationType", "ByPolygon");
                    Doubles(mox, "TextureUV", {0, 0, 1, 0, 1, 1, 0, 1});
                    Ints(mox, "TextureVertexIndex", {0, 1, 2, 1, 2, 3});
                    if (uvBlock)
                        mox.EndFieldBlock();
                },
                true);
            Options options = NewOptions();
            reader->SetOptions(options.get());
            ZuMoxMesh* mesh = manager->CreateMesh();
            EXPECT_TRUE(reader->ReadMesh(mesh));
            EXPECT_EQ(PolygonsOf(*mesh), (std::vector<std::vector<int>>{{0, 1, 2}, {1, 2, 3}}));
            EXPECT_EQ(mesh->GetNormalsMappingMode(), Element::eByVertice);
            EXPECT_EQ(mesh->GetNormals()[3][1], 1);
            EXPECT_EQ(mesh->GetPolygonGroup(1), 4);
            EXPECT_EQ(mesh->GetMaterialMappingMode(), Element::eByPolygon);
            EXPECT_EQ(mesh->GetUCount(), 2);
            // The text says "ByPolygon", but with one index per corner the UVs come out mapped by
            // polygon vertex.
            EXPECT_EQ(mesh->GetTextureUVMappingMode(), Element::eByPolygonVertex);
            EXPECT_EQ(mesh->GetTextureUVCount(), 4);
            EXPECT_EQ(mesh->GetTextureUVIndex(1, 2), 3);
            EXPECT_EQ(mesh->GetTextureUV()[2][0], 1);
            // The material element's index list, as "Materials" gave it.
            ASSERT_NE(mesh->GetLayer(0)->GetMaterials(), nullptr);
            // The one "Material" field gives one direct entry, and both polygons refer to it with
            // index 0.
            EXPECT_EQ(mesh->GetLayer(0)->GetMaterials()->GetDirectArray().GetCount(), 1);
            EXPECT_EQ(IntsOf(mesh->GetLayer(0)->GetMaterials()->GetIndexArray()), (std::vector<int>{0, 0}));
        }
}

// Calls the two list readers by themselves, so that the layer's elements can be set up in states
// that matter to them: absent, indexed, direct, or without entries.
TEST_F(GeometryTest, OlderLayoutMaterialAndTextureLists)
{
    struct Case
    {
        const char* label;
        int materialReference;  // -1: no element before
        bool materialsField;
        // False where the element is removed: an index-to-direct element with no materials behind
        // it has nothing its indexes could refer to.
        bool materialKept;
        // "Materials" is stored only for the indexed element. A direct element ignores the field,
        // and where no element existed one is made with an empty index.
        std::vector<int> materialIndex;
        bool textureIdField;
        int texturesBefore;  // -1: no texture element
        // The ids from the file where the field exists. Otherwise the position of the last texture
        // already held: two textures give {1}, none give an empty list.
        std::vector<int> textureIndex;
    } cases[] = {
        {"indexed materials", Element::eIndex, true, true, {2, 1}, true, -1, {4, 5}},
        {"index to direct without materials", Element::eIndexToDirect, true, false, {}, true, 0, {4, 5}},
        {"direct materials", Element::eDirect, true, true, {}, false, 2, {1}},
        {"no element before", -1, true, true, {}, false, 0, {}},
        {"no fields", Element::eIndex, false, true, {}, false, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto reader = InBlock(
            Encoding::BinaryLittle,
            [&c](ZuMox& mox) {
                if (c.materialsField)
                    Ints(mox, "Materials", {2, 1});
                if (c.textureIdField)
                    Ints(mox, "TextureId", {4, 5});
            },
            true);
        ZuMoxMesh* mesh = manager->CreateMesh();
        ZuMoxLayer* layer = mesh->GetOrCreateLayer0();
        if (c.materialReference >= 0)
            layer->GetOrCreateMaterials()->SetReferenceMode(c.materialReference);
        if (c.texturesBefore >= 0) {
            fmt::ZuMoxLayerElementTexture* textures = layer->GetOrCreateTextures();
            for (int i = 0; i < c.texturesBefore; ++i)
                textures->GetDirectArray().Add(manager->CreateTexture(("T" + std::to_string(i)).c_str()));
        }
        reader->ReadMaterialIndexList(mesh);
        reader->ReadTextureIds(mesh);
        fmt::ZuMoxLayerElementMaterial* materials = layer->GetMaterials();
        EXPECT_EQ(materials != nullptr, c.materialKept && (c.materialReference >= 0 || c.materialsField));
        if (materials) {
            EXPECT_EQ(IntsOf(materials->GetIndexArray()), c.materialIndex);
        }
        fmt::ZuMoxLayerElementTexture* textures = layer->GetTextures();
        // The field alone is enough to create a texture element. Without the field and without an
        // element, none is made.
        EXPECT_EQ(textures != nullptr, c.textureIdField || c.texturesBefore >= 0);
        if (textures) {
            EXPECT_EQ(IntsOf(textures->GetIndexArray()), c.textureIndex);
        }
    }
}

// With several texture layers, indexes that go past an element's direct array are repaired by
// adding the model's textures to that array. The number of additions must depend on the texture
// list and not on the index, or INT_MAX would add about two billion entries.
TEST_F(GeometryTest, TextureIndexRepairStopsOnePastTheLists)
{
    GeometryReader reader(manager);
    fmt::ZuMoxTexture* list[3];
    for (int i = 0; i < 3; ++i) {
        list[i] = manager->CreateTexture(("T" + std::to_string(i)).c_str());
        reader.ModelTextures().Add(list[i]);
    }
    ZuMoxMesh* mesh = manager->CreateMesh();
    mesh->CreateLayer();
    mesh->CreateLayer();
    fmt::ZuMoxLayerElementTexture* first = mesh->GetLayer(0)->GetOrCreateTextures();
    // The direct array is empty, so index 1 needs two entries. Textures 0 and 1 of the model are
    // added and the index stays 1.
    first->GetIndexArray().Add(1);
    fmt::ZuMoxLayerElementTexture* second = mesh->GetLayer(1)->GetOrCreateTextures();
    second->GetDirectArray().Add(list[2]);
    // Index 0 is already covered by the one entry. For 5, the positions 1 and 2 take textures 1
    // and 2, position 3 ends the growth, and the index is lowered to 3. INT_MAX is lowered to 3 as
    // well, -1 is left alone, and 2 is covered by then.
    for (int index : {0, 5, INT_MAX, -1, 2})
        second->GetIndexArray().Add(index);
    reader.RepairTextureIndexes(mesh);
    EXPECT_EQ(PositionsOf(first, reader), (std::vector<int>{0, 1}));
    EXPECT_EQ(IntsOf(first->GetIndexArray()), std::vector<int>{1});
    // Position 3 is past the list: the first texture, and the last entry.
    EXPECT_EQ(PositionsOf(second, reader), (std::vector<int>{2, 1, 2, 0}));
    EXPECT_EQ(IntsOf(second->GetIndexArray()), (std::vector<int>{0, 3, 3, -1, 2}));
    // One texture layer: nothing to repair.
    ZuMoxMesh* single = manager->CreateMesh();
    // Index 7 points past an empty array, yet the array must stay empty, since the repair applies
    // only when more than one layer has textures.
    single->GetOrCreateLayer0()->GetOrCreateTextures()->GetIndexArray().Add(7);
    reader.RepairTextureIndexes(single);
    EXPECT_EQ(single->GetLayer(0)->GetTextures()->GetDirectArray().GetCount(), 0);
}

}  // namespace

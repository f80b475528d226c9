/*
 * Checks how a reader turns the fields of a written block into mesh geometry: points, polygons,
 * layer elements such as normals, colours and UVs, and surface data. Most tests hand InBlock a
 * lambda that writes the fields, then call the reader's Read methods on a fresh mesh and compare
 * what the mesh holds. Points and polygons go in first, because the later arrays are judged
 * against their counts. Tables of cases pair good input with lists that are too short, too long or
 * out of range, and several tables run once per encoding. The last test calls the static text
 * parsers directly, with no file.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "MoxGeometryFixture.h"
#include "geometry/ZuMoxLayerElement.h"

namespace {

using namespace moxtest;
namespace fmt = moxsdk_2005_08_beta1;
using Element = fmt::ZuMoxLayerElement;

// Seven doubles give 7 / 3 = 2 whole points, and the value left over makes no third one. The test
// also pins down that a repeated read succeeds without touching the mesh.
TEST_F(GeometryTest, VerticesTakeWholeTriplesAndKeepTheFourthComponent)
{
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(EncodingName(encoding));
        auto reader = InBlock(encoding, [](ZuMox& mox) { Doubles(mox, "Vertices", {1, 2, 3, 4, 5, 6, 7}); });
        ZuMoxMesh* mesh = manager->CreateMesh();
        EXPECT_TRUE(reader->ReadVertices(mesh));
        // This must stop the test on failure, since the lines below index both points through a
        // raw pointer.
        ASSERT_EQ(mesh->GetControlPointsCount(), 2);
        const ZugeTVector* points = mesh->GetControlPoints();
        EXPECT_EQ(points[0][0], 1);
        EXPECT_EQ(points[0][2], 3);
        EXPECT_EQ(points[1][0], 4);
        EXPECT_EQ(points[1][2], 6);
        // The leftover 7 directly follows the second triple, so a reader that copied four values
        // per point would show 7 here instead of 0.
        EXPECT_EQ(points[1][3], 0);
        // The field is ended: a second call finds nothing and keeps the points.
        EXPECT_TRUE(reader->ReadVertices(mesh));
        EXPECT_EQ(mesh->GetControlPointsCount(), 2);
    }
}

// A negative value closes a polygon and holds its last index as -v - 1. So {0, 1, -3, 3, 4, -6}
// gives {0, 1, 2} and {3, 4, 5}, and a lone -1 gives a polygon of the single point 0. A list that
// ends without a negative value still yields its last polygon. INT_MIN is an edge of this rule:
// its decoded index is INT_MAX, yet negating it before subtracting would overflow an int.
TEST_F(GeometryTest, PolygonVertexIndex)
{
    using Polygons = std::vector<std::vector<int>>;
    struct Case
    {
        const char* label;
        std::vector<int> values;
        Polygons polygons;
        // True when one bad index must reject the whole list. The polygons decoded before it go
        // too: {0, 1, -3, 3, 6, -6} leaves no polygon, although its first triangle is valid.
        bool refused;
    } cases[] = {
        {"two triangles", {0, 1, -3, 3, 4, -6}, {{0, 1, 2}, {3, 4, 5}}, false},
        {"open last polygon", {0, 1, -3, 3, 4}, {{0, 1, 2}, {3, 4}}, false},
        {"empty list", {}, {}, false},
        {"lone end", {-1}, {{0}}, false},
        {"index past the points", {0, 1, -3, 3, 6, -6}, {}, true},
        {"closing index past the points", {0, 1, -7}, {}, true},
        {"smallest int", {0, 1, INT_MIN}, {}, true},
        {"largest int", {INT_MAX, 1, -3}, {}, true},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(EncodingName(encoding)) + ": " + c.label);
            auto reader = InBlock(encoding, [&c](ZuMox& mox) {
                // Six points make 0 to 5 the valid indices, so 6 is the smallest one refused,
                // whether written plainly or as the closing -7.
                Points(mox, 6);
                Ints(mox, "PolygonVertexIndex", c.values);
            });
            ZuMoxMesh* mesh = manager->CreateMesh();
            // The points have to be in the mesh before the polygons are read, because each index
            // is checked against their number.
            reader->ReadVertices(mesh);
            EXPECT_EQ(reader->ReadPolygonVertexIndex(mesh), !c.refused);
            EXPECT_EQ(PolygonsOf(*mesh), c.polygons);
            // An error code of -1 stands for no error, so the accepted cases also prove that
            // nothing was reported on the way.
            EXPECT_EQ(reader->GetErrorCode(), c.refused ? ZuMoxReader::eFileCorrupted : -1);
            if (c.refused) {
                EXPECT_STREQ(reader->GetErrorText(),
                             "File is corrupted, dropped: the polygons of an object (a vertex index past its points)");
            }
            // No group field was written or read here, so polygons start out with group -1. After
            // a refused or empty list there are no polygons and the loop does not run.
            for (int p = 0; p < mesh->GetPolygonCount(); ++p)
                EXPECT_EQ(mesh->GetPolygonGroup(p), -1);
        }
}

// The group list counts only if it has exactly one entry per polygon, here two. With any other
// length, or with no field, both polygons get group 0 and the layer gets no group element, but the
// read still returns true. The normals are not held to such a count.
TEST_F(GeometryTest, NormalsAndPolygonGroups)
{
    struct Case
    {
        const char* label;
        std::vector<int> groups;
        // Tells a missing field from a written one; when false, the groups list is not written at
        // all.
        bool present;
        std::vector<int> expected;
        // Whether the layer must hold a polygon group element after the read.
        bool element;
    } cases[] = {
        {"one per polygon", {7, 9}, true, {7, 9}, true},
        {"one too few", {7}, true, {0, 0}, false},
        {"one too many", {7, 8, 9}, true, {0, 0}, false},
        {"absent", {}, false, {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto reader = InBlock(Encoding::BinaryLittle, [&c](ZuMox& mox) {
            TwoTriangles(mox);
            // Eleven values give 11 / 3 = 3 normals, and the two trailing nines are dropped.
            Doubles(mox, "Normals", {0, 0, 1, 0, 1, 0, 1, 0, 0, 9, 9});
            if (c.present)
                Ints(mox, "PolygonGroup", c.groups);
        });
        // The mesh needs its two polygons at this point, since the length of the group list is
        // compared with them.
        ZuMoxMesh* mesh = ReadMeshBase(*reader);
        EXPECT_TRUE(reader->ReadNormals(mesh));
        ASSERT_NE(mesh->GetNormalElement(), nullptr);
        // Three whole normals of eleven values, not one per point.
        EXPECT_EQ(mesh->GetNormalElement()->GetDirectArray().GetCount(), 3);
        EXPECT_EQ(mesh->GetNormals()[1][1], 1);
        EXPECT_EQ(mesh->GetNormals()[2][0], 1);
        EXPECT_TRUE(reader->ReadPolygonGroups(mesh));
        // Collected from the polygons themselves, so the fallback to 0 is seen even where no layer
        // element exists to ask.
        std::vector<int> groups;
        for (int p = 0; p < mesh->GetPolygonCount(); ++p)
            groups.push_back(mesh->GetPolygonGroup(p));
        EXPECT_EQ(groups, c.expected);
        fmt::ZuMoxLayerElementPolygonGroup* element = mesh->GetLayer(0)->GetPolygonGroups();
        EXPECT_EQ(element != nullptr, c.element);
        if (element) {
            EXPECT_EQ(element->GetMappingMode(), Element::eByPolygon);
            EXPECT_EQ(element->GetReferenceMode(), Element::eIndex);
            // The groups are stored in the element's index array, which is why its reference mode
            // is eIndex.
            EXPECT_EQ(IntsOf(element->GetIndexArray()), c.expected);
        }
    }
}

// With no index list, the colours must number exactly one per slot: 4 for "ByVertice", 6 for
// "ByPolygonVertex". With one, the index list must have that length and each entry must lie in 0
// to colors - 1. So two colours with {0, 1, 1, 0} fit four vertices, while {0, 1, 2, 0} fails on
// the 2. Mapping texts are matched by exact case, and "AllSame" is refused here.
TEST_F(GeometryTest, VertexColorsFitTheMeshOrGo)
{
    // Four points, two triangles: six polygon vertices.
    struct Case
    {
        const char* label;
        const char* mapping;
        // The number of whole colours written, at four doubles each.
        int colors;
        // When empty, no "ColorIndex" field is written and a kept element must come out as
        // eDirect.
        std::vector<int> index;
        bool kept;
        int reference;
        int mappingMode;
    } cases[] = {
        {"direct by vertex", "ByVertice", 4, {}, true, Element::eDirect, Element::eByVertice},
        {"indexed by vertex", "ByVertice", 2, {0, 1, 1, 0}, true, Element::eIndexToDirect, Element::eByVertice},
        {"direct by polygon vertex", "ByPolygonVertex", 6, {}, true, Element::eDirect, Element::eByPolygonVertex},
        {"indexed by polygon vertex", "ByPolygonVertex", 1, {0, 0, 0, 0, 0, 0}, true, Element::eIndexToDirect,
         Element::eByPolygonVertex},
        {"count mismatch", "ByVertice", 3, {}, false, 0, 0},
        {"index count mismatch", "ByVertice", 2, {0, 1, 1}, false, 0, 0},
        {"index past the colours", "ByVertice", 2, {0, 1, 2, 0}, false, 0, 0},
        {"negative index", "ByVertice", 2, {0, -1, 1, 0}, false, 0, 0},
        {"other mapping", "AllSame", 4, {}, false, 0, 0},
        {"mapping in other case", "byvertice", 4, {}, false, 0, 0},
        {"no colours", "ByVertice", 0, {0, 0, 0, 0}, false, 0, 0},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(EncodingName(encoding)) + ": " + c.label);
            auto reader = InBlock(encoding, [&c](ZuMox& mox) {
                TwoTriangles(mox);
                mox.BeginField("VertexColorInfo");
                mox.OpenFieldBlock();
                mox.WriteIntField("Version", 101);
                Text(mox, "MappingInformationType", c.mapping);
                mox.BeginField("Colors");
                // Component k of colour i is 0.25 * k + i, so values differ between colours and a
                // shift in reading shows up.
                for (int i = 0; i < c.colors; ++i)
                    for (int k = 0; k < 4; ++k)
                        mox.WriteValueDouble(0.25 * k + i);
                // A trailing partial colour is not read.
                mox.WriteValueDouble(0.5);
                mox.EndField();
                if (!c.index.empty())
                    Ints(mox, "ColorIndex", c.index);
                mox.EndFieldBlock();
            });
            ZuMoxMesh* mesh = ReadMeshBase(*reader);
            EXPECT_EQ(reader->ReadVertexColors(mesh), c.kept);
            fmt::ZuMoxLayerElementColor* colors = mesh->GetLayer(0)->GetVertexColors();
            // The element exists even when its colours are refused: a refusal empties both arrays
            // and returns false, but does not take the element out of the layer.
            ASSERT_NE(colors, nullptr);
            if (c.kept) {
                EXPECT_EQ(colors->GetDirectArray().GetCount(), c.colors);
                // Checks the last component of the last colour, where k is 3: with four colours
                // that is 0.75 + 3 = 3.75.
                EXPECT_EQ(colors->GetDirectArray()[c.colors - 1][3], 0.75 + c.colors - 1);
                EXPECT_EQ(IntsOf(colors->GetIndexArray()), c.index);
                EXPECT_EQ(colors->GetReferenceMode(), c.reference);
                EXPECT_EQ(colors->GetMappingMode(), c.mappingMode);
            } else {
                EXPECT_EQ(colors->GetDirectArray().GetCount(), 0);
                EXPECT_EQ(colors->GetIndexArray().GetCount(), 0);
            }
        }
}

// Material and texture modes are separate texts with their own vocabularies: "ByModel" is a
// texture word that maps to eAllSame. Both are matched by exact case. An unknown text creates no
// element, yet the read still returns true.
TEST_F(GeometryTest, OlderLayoutMaterialAndTextureModes)
{
    struct Case
    {
        const char* materials;
        const char* textures;
        // Here and in textureMapping, -1 means that no such element may exist, which is not the
        // same as an element without a mapping.
        int materialMapping;
        int textureMapping;
    } cases[] = {
        {"ByVertice", "ByPolygon", Element::eByVertice, Element::eByPolygon},
        {"ByPolygon", "ByModel", Element::eByPolygon, Element::eAllSame},
        {"AllSame", "bymodel", Element::eAllSame, -1},
        {"allsame", "", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.materials) + " " + c.textures);
        auto reader = InBlock(Encoding::Ascii, [&c](ZuMox& mox) {
            Points(mox, 3);
            Text(mox, "MaterialAssignation", c.materials);
            Text(mox, "TextureMode", c.textures);
        });
        ZuMoxMesh* mesh = manager->CreateMesh();
        reader->ReadVertices(mesh);
        EXPECT_TRUE(reader->ReadMaterialAndTextureMode(mesh));
        // The layer may be null, as when neither text is recognised, so each step down to the
        // elements is guarded and falls back to -1.
        ZuMoxLayer* layer = mesh->GetLayer(0);
        auto* materials = layer ? layer->GetMaterials() : nullptr;
        auto* textures = layer ? layer->GetTextures() : nullptr;
        EXPECT_EQ(materials ? materials->GetMappingMode() : -1, c.materialMapping);
        EXPECT_EQ(textures ? textures->GetMappingMode() : -1, c.textureMapping);
    }
}

// The mapping can come from "MappingInformationType", "UVType" or "TextureType", and with none of
// them it is by polygon vertex. UVType 1 gives that mapping even beside a TextureType of "ByFace".
// "ByPolygon" is stored as eByPolygonVertex too. Indexed results keep all five UVs, while direct
// ones are cut to four, the number of points.
TEST_F(GeometryTest, OlderLayoutUVs)
{
    // Four points, two triangles.
    struct Case
    {
        const char* label;
        const char* mappingText;  // null: no "MappingInformationType"
        int uvType;               // -1: no "UVType"
        const char* textureType;  // null: no "TextureType"
        const char* uvField;
        const char* indexField;   // null: none
        std::vector<int> index;
        int mapping;
        int reference;
        // The eleven doubles written hold 11 / 2 = 5 whole pairs, the ninth of the plain digits
        // being left over. This is 5 for the indexed modes and 4 for the direct ones.
        int uvCount;
        // An indexed element with no index field gets the identity, one entry per UV: {0, 1, 2, 3,
        // 4}. A stored index outside 0 to 4 becomes 0 rather than spoiling the list, so {0, 5, -1,
        // 4, 9, 1} turns into {0, 0, 0, 4, 0, 1}.
        std::vector<int> expectedIndex;
    } cases[] = {
        {"no mode fields", nullptr, -1, nullptr, "TextureUV", nullptr, {}, Element::eByPolygonVertex,
         Element::eIndexToDirect, 5, {0, 1, 2, 3, 4}},
        {"by vertex", "ByVertice", -1, nullptr, "TextureUV", nullptr, {}, Element::eByVertice, Element::eDirect, 4,
         {}},
        {"by polygon stored per vertex", "ByPolygon", -1, nullptr, "TexturePUV", "TextureVertexIndex",
         {4, 3, 2, 1, 0, 0}, Element::eByPolygonVertex, Element::eIndexToDirect, 5, {4, 3, 2, 1, 0, 0}},
        {"other mapping text", "ByFace", -1, nullptr, "TextureUV", nullptr, {}, Element::eAllSame, Element::eDirect,
         4, {}},
        {"UVType 1", nullptr, 1, "ByFace", "TextureUV", "TextureUVVerticeIndex", {0, 1, 2, 0, 1, 2},
         Element::eByPolygonVertex, Element::eIndexToDirect, 5, {0, 1, 2, 0, 1, 2}},
        {"UVType 2", nullptr, 2, nullptr, "TextureUV", nullptr, {}, Element::eNoMappingInformation, Element::eDirect,
         4, {}},
        {"TextureType ByFace", nullptr, 0, "ByFace", "TextureUV", nullptr, {}, Element::eNoMappingInformation,
         Element::eDirect, 4, {}},
        {"TextureType ByVertice", nullptr, 7, "ByVertice", "TextureUV", nullptr, {}, Element::eByPolygonVertex,
         Element::eIndexToDirect, 5, {0, 1, 2, 3, 4}},
        {"index past the UVs", nullptr, -1, nullptr, "TextureUV", "TextureVertexIndex", {0, 5, -1, 4, 9, 1},
         Element::eByPolygonVertex, Element::eIndexToDirect, 5, {0, 0, 0, 4, 0, 1}},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(EncodingName(encoding)) + ": " + c.label);
            auto reader = InBlock(encoding, [&c](ZuMox& mox) {
                TwoTriangles(mox);
                if (c.mappingText)
                    Text(mox, "MappingInformationType", c.mappingText);
                if (c.uvType >= 0)
                    mox.WriteIntField("UVType", c.uvType);
                if (c.textureType)
                    Text(mox, "TextureType", c.textureType);
                Doubles(mox, c.uvField, {0.5, 0.25, 1, 2, 3, 4, 5, 6, 7, 8, 9});
                if (c.indexField)
                    Ints(mox, c.indexField, c.index);
            });
            ZuMoxMesh* mesh = ReadMeshBase(*reader);
            // The three reads run in this order because each builds on the one before: the mode
            // settles how many UVs are kept, and the indices are checked against the UVs.
            EXPECT_TRUE(reader->ReadUVMappingMode(mesh));
            EXPECT_TRUE(reader->ReadTextureUV(mesh));
            EXPECT_TRUE(reader->ReadTextureUVIndex(mesh));
            fmt::ZuMoxLayerElementUV* uvs = mesh->GetLayer(0)->GetUVs();
            ASSERT_NE(uvs, nullptr);
            EXPECT_EQ(uvs->GetMappingMode(), c.mapping);
            EXPECT_EQ(uvs->GetReferenceMode(), c.reference);
            // A wrong count ends the case here, before element 3 is touched below. That is the
            // last element which both expected counts, 4 and 5, contain.
            ASSERT_EQ(uvs->GetDirectArray().GetCount(), c.uvCount);
            EXPECT_EQ(uvs->GetDirectArray()[0][0], 0.5);
            EXPECT_EQ(uvs->GetDirectArray()[0][1], 0.25);
            EXPECT_EQ(uvs->GetDirectArray()[3][1], 6);
            EXPECT_EQ(IntsOf(uvs->GetIndexArray()), c.expectedIndex);
        }
}

// Covers number fields read by name and patch types read one value at a time. A flag field is true
// for 1 but not for 2, as UTopCap shows.
TEST_F(GeometryTest, SurfaceCountsAndTypes)
{
    auto reader = InBlock(Encoding::Ascii, [](ZuMox& mox) {
        mox.WriteIntField("UExtendedCount", 12);
        mox.WriteIntField("UClosed", 1);
        mox.WriteIntField("UTopCap", 2);
        mox.WriteIntField("UStep", 4);
        mox.WriteIntField("UCount", 9);
        mox.WriteIntField("VClosed", 0);
        mox.WriteIntField("VTopCap", 1);
        mox.WriteIntField("VCount", 5);
        mox.BeginField("PatchType");
        // Patch types ignore case but must otherwise match in full: "Bezier " with its trailing
        // space is unknown and falls back to 4, the same value as "Linear".
        for (const char* type : {"bezier", "BEZIERQUADRIC", "Cardinal", "bSpline", "Linear", "Bezier "})
            mox.WriteValueString(type);
        mox.EndField();
    });
    ZuMoxMesh* mesh = manager->CreateMesh();
    mesh->SetVExtendedCount(3);
    mesh->SetVStep(2);
    EXPECT_TRUE(reader->ReadSurfaceCounts(mesh));
    EXPECT_EQ(mesh->GetUExtendedCount(), 12);
    EXPECT_TRUE(mesh->GetUClosed());
    EXPECT_FALSE(mesh->GetUTopCap());
    EXPECT_EQ(mesh->GetUStep(), 4);
    EXPECT_EQ(mesh->GetUCount(), 9);
    // Absent fields keep what the mesh had.
    EXPECT_EQ(mesh->GetVExtendedCount(), 3);
    EXPECT_EQ(mesh->GetVStep(), 2);
    EXPECT_FALSE(mesh->GetVClosed());
    EXPECT_TRUE(mesh->GetVTopCap());
    EXPECT_EQ(mesh->GetVCount(), 5);
    // ReadSurfaceType takes the next value of the current field, so the field has to be found
    // first.
    ASSERT_TRUE(reader->File()->FindField("PatchType"));
    std::vector<int> types;
    // Seven reads for six values: the last one finds nothing left and must also give 4.
    for (int i = 0; i < 7; ++i)
        types.push_back(reader->ReadSurfaceType());
    EXPECT_EQ(types, (std::vector<int>{0, 1, 2, 3, 4, 4, 4}));
}

// Texts must match in full and in case, and 0 is the answer for an unknown or null text. "Direct"
// gives 0 as well, so a caller cannot tell it from an unknown reference mode. "Modulate2" next to
// "Modulate" shows that a matching beginning is not enough.
TEST(MoxReaderParsers, TextsAreExact)
{
    using R = fmt::ZuMoxReaderMox;
    EXPECT_EQ(R::ParseMappingMode("ByVertice"), 1);
    EXPECT_EQ(R::ParseMappingMode("ByPolygonVertex"), 2);
    EXPECT_EQ(R::ParseMappingMode("ByPolygon"), 3);
    EXPECT_EQ(R::ParseMappingMode("AllSame"), 4);
    EXPECT_EQ(R::ParseMappingMode("allsame"), 0);
    EXPECT_EQ(R::ParseMappingMode(nullptr), 0);
    EXPECT_EQ(R::ParseReferenceMode("Index"), 1);
    EXPECT_EQ(R::ParseReferenceMode("IndexToDirect"), 2);
    EXPECT_EQ(R::ParseReferenceMode("Direct"), 0);
    EXPECT_EQ(R::ParseBlendMode("Add"), 1);
    EXPECT_EQ(R::ParseBlendMode("Modulate"), 2);
    EXPECT_EQ(R::ParseBlendMode("Modulate2"), 3);
    EXPECT_EQ(R::ParseBlendMode("MaxBlend"), 4);
    EXPECT_EQ(R::ParseBlendMode("add"), 0);
    const char* constraints[] = {"Position From Positions", "Rotation From Rotations", "Scale From Scales",
                                 "Parent-Child", "Single Chain IK", "Aim", "Character"};
    // The texts stand in the order of their values, which start at 1 because 0 means unknown;
    // reordering the array breaks the test.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(R::ParseConstraintType(constraints[i]), i + 1);
    EXPECT_EQ(R::ParseConstraintType("aim"), 0);
}

}  // namespace

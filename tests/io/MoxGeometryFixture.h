/*
 * Puts a reader inside the "Geometry" block of a freshly written scene file, so that a test can
 * call its read methods one at a time. A test gives InBlock a function that writes the block's
 * fields; InBlock adds it to a scene recipe, writes and opens the file and returns the reader
 * placed in the block. The test then calls ReadMeshBase or single read methods and compares the
 * outcome through PolygonsOf and IntsOf.
 */
#pragma once
// The MOX reader's geometry readers in reach, over a scene file whose
// top-level "Geometry" block a test writes field by field, in either
// encoding.
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MoxReaderFixture.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxMesh.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"

namespace moxtest {

using moxsdk_2005_08_beta1::ZuMoxLayer;
using moxsdk_2005_08_beta1::ZuMoxLayerElement;
using moxsdk_2005_08_beta1::ZuMoxMesh;

// Overrides nothing: the using declarations and small accessors only make members of the base
// class public, so what a test calls is the reader's own code.
class GeometryReader : public ZuMoxReaderMox
{
public:
    explicit GeometryReader(ZuMoxSdkManager* manager) : ZuMoxReaderMox(manager, nullptr) {}

    IMoxObject* File() const { return m_file; }
    // InBlock sets no options, so a test whose read depends on them calls this before it reads.
    void SetOptions(ZuStreamOptionsMox* options) { m_options = options; }
    void SetShapeBudget(std::int64_t bytes) { m_shapeBudget = bytes; }
    ZuArrayTemplate<moxsdk_2005_08_beta1::ZuMoxTexture*>& ModelTextures() { return m_modelTextures; }
    const ZuArrayTemplate<moxsdk_2005_08_beta1::ZuMoxTexture*>& ModelTextures() const { return m_modelTextures; }
    bool Register(ZuMoxNode* node) { return RegisterModel(node); }

    using ZuMoxReaderMox::ReadDeformer;
    using ZuMoxReaderMox::ReadLayerTextureInfo;
    using ZuMoxReaderMox::ReadLink;
    using ZuMoxReaderMox::ReadMaterialAndTextureMode;
    using ZuMoxReaderMox::ReadMaterialIndexList;
    using ZuMoxReaderMox::ReadMesh;
    using ZuMoxReaderMox::ReadNurb;
    using ZuMoxReaderMox::ReadPatch;
    using ZuMoxReaderMox::ReadTextureIds;
    using ZuMoxReaderMox::ReadTextureReferences;
    using ZuMoxReaderMox::RepairTextureIndexes;
    using ZuMoxReaderMox::ResolveLinkModels;
    using ZuMoxReaderMox::ReadNormals;
    using ZuMoxReaderMox::ReadPolygonGroups;
    using ZuMoxReaderMox::ReadPolygonVertexIndex;
    using ZuMoxReaderMox::ReadSurfaceCounts;
    using ZuMoxReaderMox::ReadSurfaceType;
    using ZuMoxReaderMox::ReadTextureUV;
    using ZuMoxReaderMox::ReadTextureUVIndex;
    using ZuMoxReaderMox::ReadUVMappingMode;
    using ZuMoxReaderMox::ReadVertexColors;
    using ZuMoxReaderMox::ReadVertices;
};

// Field writers of one line each.
inline void Doubles(ZuMox& mox, const char* name, std::initializer_list<double> values)
{
    mox.BeginField(name);
    for (double value : values)
        mox.WriteValueDouble(value);
    mox.EndField();
}

inline void Ints(ZuMox& mox, const char* name, const std::vector<int>& values)
{
    mox.BeginField(name);
    for (int value : values)
        mox.WriteValueInt(value);
    mox.EndField();
}

inline void Text(ZuMox& mox, const char* name, const char* value)
{
    mox.WriteStringField(name, value);
}

// count points of x = i, y = 10 i, z = 100 i.
inline void Points(ZuMox& mox, int count)
{
    // The three scales differ, so swapped axes show: point 2 is 2, 20, 200.
    mox.BeginField("Vertices");
    for (int i = 0; i < count; ++i) {
        mox.WriteValueDouble(i);
        mox.WriteValueDouble(10.0 * i);
        mox.WriteValueDouble(100.0 * i);
    }
    mox.EndField();
}

// Four points and the two triangles (0, 1, 2) and (1, 2, 3).
inline void TwoTriangles(ZuMox& mox)
{
    Points(mox, 4);
    // A negative entry closes a polygon and stands for -value - 1, so -3 is point 2 and -4 is
    // point 3.
    Ints(mox, "PolygonVertexIndex", {0, 1, -3, 1, 2, -4});
}

// For tests that run the same body once in each encoding.
constexpr Encoding kEncodings[] = {Encoding::BinaryLittle, Encoding::Ascii};

class GeometryTest : public ReaderTest
{
protected:
    // The reader inside the "Geometry" block the body wrote, at the top of
    // section 0 of a file in the encoding.
    std::unique_ptr<GeometryReader> InBlock(Encoding encoding, const SectionWriter& body, bool oldLayout = false)
    {
        SceneRecipe recipe;
        recipe.encoding = encoding;
        recipe.oldLayout = oldLayout;
        // The version and the definitions follow the layout: 5800 without definitions, or 6000
        // with them.
        recipe.version = oldLayout ? 5800 : 6000;
        recipe.definitions = !oldLayout;
        // Leaves the recipe without models, so that the block under test does not share the file
        // with them.
        recipe.models.clear();
        // The body is captured by value because the recipe keeps the function and runs it later,
        // inside Write.
        recipe.extraTop.push_back([body](ZuMox& mox) {
            mox.BeginField("Geometry");
            mox.OpenFieldBlock();
            body(mox);
            mox.EndFieldBlock();
        });
        // The encoding is part of the name, so files of the two encodings stay apart. A second
        // call in the same encoding uses the same name again.
        std::string path = Write(recipe, std::string("geometry-") + EncodingName(encoding) + ".mox");
        auto reader = std::make_unique<GeometryReader>(manager);
        // The ASSERT macros need a function that returns void, so this one carries on after a
        // failure, and the steps below test the file pointer before they use it.
        EXPECT_TRUE(reader->FileOpen(path.c_str())) << reader->GetErrorText();
        IMoxObject* file = reader->File();
        EXPECT_TRUE(file && file->OpenFirstSection());
        // The block is left open on return, and the read methods then look for their fields inside
        // it.
        EXPECT_TRUE(file && file->FindField("Geometry") && file->EnterFieldBlock());
        // The layout is set by hand to match the recipe, since a test calls single read methods
        // rather than a whole import.
        if (file)
            file->SetOldLayout(oldLayout);
        return reader;
    }
    // A new mesh with the block's points and polygons.
    ZuMoxMesh* ReadMeshBase(GeometryReader& reader)
    {
        // Points come first, since the polygon indexes refer to them.
        ZuMoxMesh* mesh = manager->CreateMesh();
        reader.ReadVertices(mesh);
        reader.ReadPolygonVertexIndex(mesh);
        return mesh;
    }
};

// The point index of each corner, polygon by polygon: TwoTriangles gives {0, 1, 2} and {1, 2, 3}.
inline std::vector<std::vector<int>> PolygonsOf(const ZuMoxMesh& mesh)
{
    std::vector<std::vector<int>> polygons;
    for (int p = 0; p < mesh.GetPolygonCount(); ++p) {
        polygons.emplace_back();
        for (int v = 0; v < mesh.GetPolygonSize(p); ++v)
            polygons.back().push_back(mesh.GetPolygonVertex(p, v));
    }
    return polygons;
}

inline std::vector<int> IntsOf(const ZuArrayTemplate<int>& array)
{
    // Copies the values, so the result stays good after the array changes. A count of 0 gives an
    // empty vector.
    return std::vector<int>(array.GetArray(), array.GetArray() + array.GetCount());
}

}  // namespace moxtest

// Broken geometry, each case named by its fault with the outcome it must
// give; and damaged copies of whole geometry blocks, each read into a new
// surface, ending well or with a reader code, without reading outside the
// file (the sanitizers watch) or asking the heap for a block beyond eight
// times the file's size: a control point is 32 bytes read from as little
// as 6 bytes of text.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "HeapLargestRequest.h"
#include "MoxGeometryCorpus.h"
#include "MoxGeometryFixture.h"
#include "MoxMutations.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "geometry/ZuMoxShape.h"

namespace {

using namespace moxtest;
namespace fmt = moxsdk_2005_08_beta1;
using Element = fmt::ZuMoxLayerElement;

class GeometryCorpusTest : public GeometryTest
{
protected:
    // A new surface of the kind, read from the reader's block.
    fmt::ZuMoxGeometry* ReadCase(GeometryReader& reader, GeometryKind kind, bool* result = nullptr)
    {
        bool ok = true;
        fmt::ZuMoxGeometry* geometry = nullptr;
        switch (kind) {
        // Both mesh kinds are read by the same call; what tells them apart is the old layout
        // switch, set on the file before this is reached.
        case GeometryKind::Mesh6:
        case GeometryKind::Mesh5: {
            ZuMoxMesh* mesh = manager->CreateMesh();
            ok = reader.ReadMesh(mesh);
            geometry = mesh;
            break;
        }
        case GeometryKind::Nurb: {
            fmt::ZuMoxNurb* nurb = manager->CreateNurb();
            ok = reader.ReadNurb(nurb);
            geometry = nurb;
            break;
        }
        case GeometryKind::Patch: {
            fmt::ZuMoxPatch* patch = manager->CreatePatch();
            ok = reader.ReadPatch(patch);
            geometry = patch;
            break;
        }
        }
        if (result)
            *result = ok;
        // Handed back even when the read failed, so that a check can see what was left in it. The
        // caller destroys it through the manager.
        return geometry;
    }

    std::unique_ptr<GeometryReader> Opened(const GeometryCase& c, Encoding encoding)
    {
        auto reader = InBlock(encoding, c.body, c.kind == GeometryKind::Mesh5);
        reader->SetOptions(m_options.get());
        // Limits the bytes that all shapes together may take for their copies of the points. A
        // file of 1000 bytes allows 256000. The factor is repeated in the check for 10000 shapes
        // and has to change with it.
        reader->SetShapeBudget(reader->File()->GetStreamLength() * 256);
        return reader;
    }

    // The readers get a raw pointer to these options. As a fixture member they outlive every
    // reader, which are locals of the test bodies.
    Options m_options = NewOptions();
};

using Check = std::function<void(GeometryReader&, fmt::ZuMoxGeometry*, bool, std::int64_t)>;

// An unchecked cast, valid only for the Mesh5 and Mesh6 cases, where ReadCase has made a mesh.
ZuMoxMesh* AsMesh(fmt::ZuMoxGeometry* geometry)
{
    return static_cast<ZuMoxMesh*>(geometry);
}

// Code 0, with a text that names what the read dropped (the readers run
// outside an object here).
void Corrupted(const GeometryReader& reader, const std::string& dropped)
{
    EXPECT_EQ(reader.GetErrorCode(), ZuMoxReader::eFileCorrupted);
    EXPECT_EQ(reader.GetErrorText(), "File is corrupted, dropped: " + dropped);
}

// For faults found by the field file itself: its own code and text are checked first, then that
// the reader passes the same text on behind a fixed prefix.
void FieldFault(GeometryReader& reader, const char* text)
{
    EXPECT_EQ(reader.File()->GetErrorCode(), 9);
    EXPECT_STREQ(reader.File()->GetErrorText(), text);
    Corrupted(reader, std::string("part of the surface of an object: ") + text);
}

// Keyed by the case names of the corpus. Each check gets the reader, the surface, the result of
// the read and the length of the file in bytes.
std::map<std::string, Check> Outcomes()
{
    return {
        {"polygon-index-past-points",
         [](GeometryReader& r, fmt::ZuMoxGeometry* g, bool, std::int64_t) {
             // One bad index costs the whole polygon list, not only the polygon that holds it.
             EXPECT_EQ(AsMesh(g)->GetPolygonCount(), 0);
             Corrupted(r, "the polygons of an object (a vertex index past its points)");
         }},
        {"polygon-index-int-min",
         [](GeometryReader& r, fmt::ZuMoxGeometry* g, bool, std::int64_t) {
             // A negative index is refused with the same text as one that is too large.
             EXPECT_EQ(AsMesh(g)->GetPolygonCount(), 0);
             Corrupted(r, "the polygons of an object (a vertex index past its points)");
         }},
        {"shape-index-past-points",
         [](GeometryReader& r, fmt::ZuMoxGeometry* g, bool, std::int64_t) {
             EXPECT_EQ(g->GetShapeCount(), 0);
             Corrupted(r, "a shape of an object (an index past its points)");
         }},
        {"shape-more-triples-than-indexes",
         [](GeometryReader& r, fmt::ZuMoxGeometry* g, bool, std::int64_t) {
             // An ASSERT, since the next line takes shape 0. Inside a lambda it leaves only the
             // lambda, so the caller still destroys the surface.
             ASSERT_EQ(g->GetShapeCount(), 1);
             const ZugeTVector* points = g->GetShape(0)->GetControlPoints();
             EXPECT_EQ(points[1][0], 2);
             EXPECT_EQ(points[1][1], 1);
             EXPECT_EQ(points[2][0], 2);
             EXPECT_EQ(points[2][1], 0);
             // Surplus triples are passed over without being counted as damage, unlike an index
             // past the points.
             EXPECT_EQ(r.GetErrorCode(), -1);
         }},
        {"shapes-10000-empty-over-large-mesh",
         [](GeometryReader& r, fmt::ZuMoxGeometry* g, bool, std::int64_t size) {
             // Every shape holds a full copy of the control points, at 32 bytes each, whether or
             // not it moves one of them.
             std::int64_t shapeBytes = std::int64_t(g->GetControlPointsCount()) * 32;
             EXPECT_GT(g->GetShapeCount(), 0);
             EXPECT_LT(g->GetShapeCount(), 10000);
             // This bound and the next pin the count exactly: the shapes kept fit the budget and
             // one more would not. With 3200 bytes a shape and a budget of 256000, only 80 passes
             // both. Then 9920 are refused; the first gives the text and the message ends in "and
             // 9919 more".
             EXPECT_LE(g->GetShapeCount() * shapeBytes, size * 256);
             EXPECT_GT((g->GetShapeCount() + 1) * shapeBytes, size * 256);
             // Each shape refused counts, the same text named once.
             Corrupted(r, "a shape of an object (more copies of its points than the file's size allows); and " +
                              std::to_string(10000 - g->GetShapeCount() - 1) + " more");
         }},
        {"layer-index-1000000",
         [](GeometryReader&, fmt::ZuMoxGeometry* g, bool, std::int64_t) {
             // The huge index must not make the surface grow layers up to it: a single layer is
             // left, and the normals are not moved into it.
             EXPECT_EQ(g->GetLayerCount(), 1);
             EXPECT_EQ(g->GetLayer(0)->GetNormals(), nullptr);
         }},
        {"element-in-two-layers",
         [](GeometryReader&, fmt::ZuMoxGeometry* g, bool, std::int64_t) {
             ASSERT_EQ(g->GetLayerCount(), 2);
             fmt::ZuMoxLayerElementUV* first = g->GetLayer(0)->GetUVs();
             fmt::ZuMoxLayerElementUV* second = g->GetLayer(1)->GetUVs();
             ASSERT_TRUE(first && second);
             // Each layer has an element of its own with equal contents, so the two can be changed
             // or freed separately.
             EXPECT_NE(first, second);
             EXPECT_EQ(IntsOf(first->GetIndexArray()), IntsOf(second->GetIndexArray()));
             EXPECT_EQ(second->GetDirectArray().GetCount(), 4);
         }},
        {"uvindex-past-uvs",
         [](GeometryReader&, fmt::ZuMoxGeometry* g, bool, std::int64_t) {
             fmt::ZuMoxLayerElementUV* uvs = g->GetLayer(0)->GetUVs();
             ASSERT_NE(uvs, nullptr);
             EXPECT_EQ(IntsOf(uvs->GetIndexArray()), (std::vector<int>{0, 1, 0, 0}));
         }},
        {"colorindex-past-colors",
         [](GeometryReader&, fmt::ZuMoxGeometry* g, bool, std::int64_t) {
             fmt::ZuMoxLayerElementColor* colors = g->GetLayer(0)->GetVertexColors();
             ASSERT_NE(colors, nullptr);
             // The element itself is kept but both its arrays are empty, where the texture
             // coordinate case above keeps its index list.
             EXPECT_EQ(colors->GetDirectArray().GetCount(), 0);
             EXPECT_EQ(colors->GetIndexArray().GetCount(), 0);
         }},
        {"link-index-past-points",
         [](GeometryReader& r, fmt::ZuMoxGeometry* g, bool, std::int64_t) {
             ASSERT_EQ(g->GetLinkCount(), 1);
             fmt::ZuMoxLink* link = g->GetLink(0);
             ASSERT_EQ(link->GetControlPointIndicesCount(), 2);
             // Indexes and weights are parallel arrays, so dropping an index has to drop its
             // weight as well; the second pair kept shows that they still match.
             EXPECT_EQ(link->GetControlPointIndices()[1], 3);
             EXPECT_EQ(link->GetControlPointWeights()[1], 1.0);
             Corrupted(r, "2 of the indexes of the link to Model::Bone in an object (outside its points)");
         }},
        {"repair-index-int-max",
         [](GeometryReader& r, fmt::ZuMoxGeometry* g, bool, std::int64_t) {
             // Two textures in the list: growth stops at position 2, the first texture.
             fmt::ZuMoxLayerElementTexture* textures = g->GetLayer(0)->GetTextures();
             ASSERT_NE(textures, nullptr);
             EXPECT_EQ(IntsOf(textures->GetIndexArray()), std::vector<int>{2});
             // The two textures of the list plus one added entry. Position 2 holds the first
             // texture again, so the index 2 just checked points at a real entry.
             ASSERT_EQ(textures->GetDirectArray().GetCount(), 3);
             EXPECT_EQ(textures->GetDirectArray()[2], r.ModelTextures()[0]);
             EXPECT_EQ(textures->GetDirectArray()[1], r.ModelTextures()[1]);
         }},
        {"uvcount-huge",
         [](GeometryReader&, fmt::ZuMoxGeometry* g, bool, std::int64_t) {
             // Guards the GetLayer(1) that follows.
             ASSERT_EQ(g->GetLayerCount(), 2);
             fmt::ZuMoxLayerElementUV* uvs = g->GetLayer(1)->GetUVs();
             ASSERT_NE(uvs, nullptr);
             EXPECT_EQ(uvs->GetDirectArray().GetCount(), 2);
             // Two coordinates allow only the indexes 0 and 1, and all four entries keep to them.
             EXPECT_EQ(IntsOf(uvs->GetIndexArray()), (std::vector<int>{0, 1, 0, 0}));
         }},
        {"nurbs-dimensions-65536-squared",
         [](GeometryReader& r, fmt::ZuMoxGeometry* g, bool ok, std::int64_t) {
             // 65536 times 65536 is 4294967296, which becomes 0 when cut to 32 bits. A size worked
             // out that way would look like an empty surface, so the read has to fail rather than
             // succeed with no points.
             EXPECT_FALSE(ok);
             EXPECT_EQ(g->GetControlPointsCount(), 0);
             FieldFault(r, "Control point definition error (wrong number of data).");
         }},
        {"nurbs-order-2e9",
         [](GeometryReader& r, fmt::ZuMoxGeometry* g, bool ok, std::int64_t) {
             EXPECT_FALSE(ok);
             // The pointer is still null, so the refused order leaves no knot vector behind,
             // neither partly filled nor oversized.
             EXPECT_EQ(static_cast<fmt::ZuMoxNurb*>(g)->GetUKnotVector(), nullptr);
             FieldFault(r, "U knot vector definition error (wrong number of data).");
         }},
        {"nurbs-knots-without-dimensions",
         [](GeometryReader& r, fmt::ZuMoxGeometry* g, bool ok, std::int64_t) {
             EXPECT_FALSE(ok);
             EXPECT_EQ(static_cast<fmt::ZuMoxNurb*>(g)->GetUKnotVector(), nullptr);
             FieldFault(r, "U knot vector definition error (wrong number of data).");
         }},
        {"patch-dimensions-huge",
         [](GeometryReader& r, fmt::ZuMoxGeometry* g, bool, std::int64_t) {
             EXPECT_EQ(g->GetControlPointsCount(), 0);
             // The dimensions are zero along with the points, so nothing that walks the patch by
             // its dimensions runs past an empty array. The fault is reported by the reader, not
             // by the field file as for the nurbs above.
             EXPECT_EQ(static_cast<fmt::ZuMoxPatch*>(g)->GetUCount(), 0);
             Corrupted(r, "the control points of an object (more than its \"Points\" hold)");
         }},
    };
}

TEST_F(GeometryCorpusTest, EachFaultGivesItsOutcome)
{
    std::map<std::string, Check> outcomes = Outcomes();
    for (const GeometryCase& c : GeometryCorpus())
        for (Encoding encoding : kEncodings) {
            SCOPED_TRACE(c.name + " " + EncodingName(encoding));
            auto found = outcomes.find(c.name);
            // A new case in the corpus stops the test here until it has an entry in Outcomes.
            ASSERT_NE(found, outcomes.end());
            std::unique_ptr<GeometryReader> reader = Opened(c, encoding);
            bool ok = false;
            fmt::ZuMoxGeometry* geometry = ReadCase(*reader, c.kind, &ok);
            // Runs before the surface is destroyed, and while the reader is still alive, as the
            // checks use both.
            found->second(*reader, geometry, ok, reader->File()->GetStreamLength());
            manager->DestroyNodeAttribute(geometry);
        }
}

TEST_F(GeometryCorpusTest, DamagedGeometryReadsOrFailsWithACode)
{
    HeapLargestRequest largest;
    // Counts the variants that get as far as the geometry, so that the test cannot pass by
    // skipping them all.
    int variantsRead = 0;
    for (const GeometryCase& c : GeometryCorpus()) {
        // One case of each reader and kind of fault keeps the test short.
        static const char* const sampled[] = {"polygon-index-int-min", "shape-index-past-points",
                                              "element-in-two-layers", "colorindex-past-colors",
                                              "link-index-past-points", "repair-index-int-max",
                                              "uvcount-huge", "nurbs-order-2e9", "patch-dimensions-huge"};
        if (std::find(std::begin(sampled), std::end(sampled), c.name) == std::end(sampled))
            continue;
        SCOPED_TRACE(c.name);
        SceneRecipe recipe;
        recipe.models.clear();
        // Capturing the case by reference is enough, because the recipe is written within the same
        // turn of the loop. The field name must match the one looked up below.
        recipe.extraTop.push_back([&c](ZuMox& mox) {
            mox.BeginField("Geometry");
            mox.OpenFieldBlock();
            c.body(mox);
            mox.EndFieldBlock();
        });
        std::string bytes = WriteSceneFile(dir, recipe, "sample.mox");
        ASSERT_FALSE(bytes.empty());
        // The flags say that the records can be found by walking the bytes and that this is not
        // the ascii encoding.
        std::vector<std::string> variants = Mutations(bytes, true, false);
        for (std::size_t i = 0; i < variants.size(); ++i) {
            SCOPED_TRACE(i);
            // One file name is used for all variants. The reader is a local of the loop body, so
            // it is gone before the next variant is written.
            dir.WriteBytes("mutant.mox", variants[i]);
            GeometryReader reader(manager);
            reader.SetOptions(m_options.get());
            // Reset before the file is opened, so that requests made while opening count towards
            // the limit too.
            HeapLargestRequest::Largest() = 0;
            // Each step relies on the one before it. A variant that fails here is skipped before a
            // surface exists, so there is nothing to destroy.
            if (!reader.FileOpen(dir.Path("mutant.mox").c_str()) || !reader.File()->OpenFirstSection() ||
                !reader.File()->FindField("Geometry") || !reader.File()->EnterFieldBlock())
                continue;
            // Does for this reader what the last argument of InBlock does in Opened, and has to
            // come before the surface is read.
            reader.File()->SetOldLayout(c.kind == GeometryKind::Mesh5);
            reader.SetShapeBudget(reader.File()->GetStreamLength() * 256);
            fmt::ZuMoxGeometry* geometry = ReadCase(reader, c.kind);
            // From -1, which means no error, up to the last code below eErrorCount; which code it
            // is depends on the damage.
            EXPECT_GE(reader.GetErrorCode(), -1);
            EXPECT_LT(reader.GetErrorCode(), ZuMoxReader::eErrorCount);
            // The 4096 leaves room for fixed-size blocks when the file is tiny: a variant of 500
            // bytes may ask for 8096 at most.
            EXPECT_LE(HeapLargestRequest::Largest(), 8 * variants[i].size() + 4096);
            manager->DestroyNodeAttribute(geometry);
            // The manager's own lists do not grow with the variants.
            for (int t = 0; t < reader.ModelTextures().GetCount(); ++t)
                manager->DestroyTexture(reader.ModelTextures()[t]);
            // The list still holds pointers to the textures just destroyed, so it is emptied
            // before the reader goes away.
            reader.ModelTextures().Clear();
            ++variantsRead;
        }
    }
    EXPECT_GT(variantsRead, 0);
}

}  // namespace

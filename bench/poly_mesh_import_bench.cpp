// One mesh into the stand-in host's poly mesh and triangle object: a grid
// of quads (1,000 x 1,000, and 1,000 x 2,000 for the growth) with UVs by
// polygon vertex, normals by control point, one texture, and materials by
// polygon, one per 1,000 polygons, so that the material list grows with the
// mesh. The baseline copies the same arrays (points, polygon vertices, UVs,
// UV indices, normals, material indices) into vectors of the host's element
// types. The split: the material list alone, and the import without
// layer elements (faces and the triangles), with the UVs, with the normals.

#include "HeapReuse.h"
#include "ScaleReporter.h"

#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxMesh.h"
#include "platform/hostsdk/HostMath.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/Inspection.h"
#include "platform/hostsdk/Materials.h"
#include "plugin/MoxMaxImport.h"
#include "plugin/MoxMaxMaterial.h"
#include "plugin/MoxMaxTexture.h"
#include "scene/ZuMoxNode.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;
using Element = ZuMoxLayerElement;

// Polygon i takes material i / 1000. Load uses this number to write the indices, Fresh to size the
// list they point into and MaterialList to check the result, so all three must keep to the same
// division.
const int kPolygonsPerMaterial = 1000;

// Bits to be combined, so kAll is 1 + 2 + 4. A value of 0 leaves out all three elements, but Load
// still adds the texture.
enum Parts
{
    kMaterials = 1,
    kUVs = 2,
    kNormals = 4,
    kAll = 7,
};

// The grid, made once per size and parts.
struct Workload
{
    // The importer's manager makes the node, mesh and texture below, so the raw pointers are
    // replaced together with it.
    std::unique_ptr<MoxMaxImport> import;
    ZuMoxNode* node = nullptr;
    ZuMoxMesh* mesh = nullptr;
    MoxMaxTexture* texture = nullptr;
    // No mask equals -1, so the first call to Load always builds.
    int columns = 0, rows = 0, parts = -1;
};

// Keeps one grid at a time. A call with another size or mask rebuilds it in place, so pointers
// taken from an earlier result must not be used after such a call. The benchmarks call this before
// their timed loops, which keeps the building out of the figures.
Workload& Load(int columns, int rows, int parts)
{
    static Workload w;
    if (w.columns == columns && w.rows == rows && w.parts == parts)
        return w;
    // Drops the old importer before the host is reset and a new importer is made.
    w = Workload();
    sbhost::Reset();
    w.import = std::make_unique<MoxMaxImport>();
    MoxMaxMoxSdkManager& manager = w.import->GetManager();
    w.node = manager.CreateNode("Grid");
    w.mesh = manager.CreateMesh();
    // A grid has one more point than quads in each direction: 1,000 x 1,000 quads need 1,001 x
    // 1,001 = 1,002,001 points.
    int points = (columns + 1) * (rows + 1);
    w.mesh->InitControlPoints(points);
    // Points are stored row by row, x fastest, which the corner arithmetic and the UV loop below
    // rely on. The height runs from 0 to 0.06, so the grid is not flat.
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
            w.mesh->GetControlPoints()[y * (columns + 1) + x] = ZugeTVector(x, y, 0.01 * ((x * y) % 7), 1);
    w.mesh->ReservePolygons(columns * rows, 4 * columns * rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            // Index of the quad's first corner. The corners go around the quad, not row by row:
            // with 1,000 columns the first quad is 0, 1, 1002, 1001. Swapping the last two would
            // make the outline cross itself.
            int a = y * (columns + 1) + x;
            w.mesh->BeginPolygon();
            for (int v : {a, a + 1, a + columns + 2, a + columns + 1})
                w.mesh->AddPolygon(v);
        }
    w.node->SetNodeAttribute(w.mesh);
    ZuMoxLayer* layer = w.mesh->GetOrCreateLayer0();
    int polygons = columns * rows;
    if (parts & kUVs) {
        ZuMoxLayerElementUV* uvs = layer->GetOrCreateUVs();
        uvs->SetMappingMode(Element::eByPolygonVertex);
        uvs->SetReferenceMode(Element::eIndexToDirect);
        // One UV per control point in point order: the remainder gives the column and the quotient
        // the row, both scaled to 0..1. The polygon vertices can therefore serve as UV indices
        // unchanged, four per quad.
        for (int i = 0; i < points; ++i)
            uvs->GetDirectArray().AddDoubling(ZugeTVector2(double(i % (columns + 1)) / columns,
                                                           double(i / (columns + 1)) / rows));
        const int* vertices = w.mesh->GetPolygonVertices();
        for (int i = 0; i < 4 * polygons; ++i)
            uvs->GetIndexArray().AddDoubling(vertices[i]);
    }
    if (parts & kNormals) {
        ZuMoxLayerElementNormal* normals = layer->GetOrCreateNormals();
        // One normal per control point, read directly, so this element needs no index array.
        normals->SetMappingMode(Element::eByVertice);
        normals->SetReferenceMode(Element::eDirect);
        for (int i = 0; i < points; ++i)
            normals->GetDirectArray().AddDoubling(ZugeTVector(0.1 * (i % 3), 0.2, 1, 0));
    }
    // The texture makes the UV map; materials choose by polygon.
    w.texture = static_cast<MoxMaxTexture*>(manager.CreateTexture("Wood"));
    ZuMoxLayerElementTexture* textures = layer->GetOrCreateTextures();
    textures->SetMappingMode(Element::eAllSame);
    textures->SetReferenceMode(Element::eIndexToDirect);
    textures->GetDirectArray().Add(w.texture);
    textures->GetIndexArray().Add(0);
    if (parts & kMaterials) {
        ZuMoxLayerElementMaterial* materials = layer->GetOrCreateMaterials();
        materials->SetMappingMode(Element::eByPolygon);
        materials->SetReferenceMode(Element::eIndexToDirect);
        // Only the indices are written here; Fresh fills the direct array they refer to before
        // each run. Polygons 0 to 999 get 0, polygon 1000 gets 1.
        for (int i = 0; i < polygons; ++i)
            materials->GetIndexArray().AddDoubling(i / kPolygonsPerMaterial);
    }
    // The key is stored last, once the grid it describes is complete.
    w.columns = columns;
    w.rows = rows;
    w.parts = parts;
    return w;
}

// A host scene of the one node, and host objects only the coming run
// makes: the scene's materials and the texture start without theirs.
HostNode* Fresh(Workload& w)
{
    // Discards the previous iteration's host scene, so the node returned below is good only until
    // the next call.
    sbhost::Reset();
    std::string error;
    if (!sbhost::LoadHostSceneText("node \"Grid\"\n", "bench", &error))
        std::fprintf(stderr, "host scene: %s\n", error.c_str());
    w.texture->SetHostTexture(nullptr);
    if (w.parts & kMaterials) {
        ZuArrayTemplate<ZuMoxMaterial*>& direct = w.mesh->GetLayer(0)->GetMaterials()->GetDirectArray();
        // Rounds up, so that a last, partly used material is counted: 1,500 polygons would give
        // (1500 + 999) / 1000 = 2.
        int count = (w.columns * w.rows + kPolygonsPerMaterial - 1) / kPolygonsPerMaterial;
        direct.Clear();
        char name[32];
        for (int i = 0; i < count; ++i) {
            std::snprintf(name, sizeof name, "M%d", i);
            direct.AddDoubling(w.import->GetManager().CreateMaterial(name));
        }
    }
    return sbhost::FindNode("Grid");
}

// Always loads the full grid, whatever parts the other side of the row imports. The vectors are
// made inside the loop, so allocating and freeing them is part of the measured cost.
void Baseline(benchmark::State& state, int columns, int rows)
{
    const Workload& w = Load(columns, rows, kAll);
    const ZuMoxMesh& mesh = *w.mesh;
    ZuMoxLayer* layer = w.mesh->GetLayer(0);
    for (auto _ : state) {
        int points = mesh.GetControlPointsCount();
        std::vector<Point3> vertices(static_cast<std::size_t>(points));
        for (int i = 0; i < points; ++i) {
            const ZugeTVector& p = mesh.GetControlPoints()[i];
            vertices[std::size_t(i)] = Point3(float(p[0]), float(p[1]), float(p[2]));
        }
        std::vector<int> corners(mesh.GetPolygonVertices(), mesh.GetPolygonVertices() + mesh.GetPolygonVertexCount());
        const auto& uvs = layer->GetUVs()->GetDirectArray();
        std::vector<Point3> mapVertices(static_cast<std::size_t>(uvs.GetCount()));
        for (int i = 0; i < uvs.GetCount(); ++i)
            mapVertices[std::size_t(i)] = Point3(float(uvs[i][0]), float(uvs[i][1]), 0.0f);
        const auto& uvIndex = layer->GetUVs()->GetIndexArray();
        std::vector<int> mapCorners(uvIndex.GetArray(), uvIndex.GetArray() + uvIndex.GetCount());
        const auto& normals = layer->GetNormals()->GetDirectArray();
        std::vector<Point3> normalVectors(static_cast<std::size_t>(normals.GetCount()));
        for (int i = 0; i < normals.GetCount(); ++i)
            normalVectors[std::size_t(i)] = Point3(float(normals[i][0]), float(normals[i][1]), float(normals[i][2]));
        const auto& materialIndex = layer->GetMaterials()->GetIndexArray();
        // Sixteen bits are enough here: 2,000,000 polygons give indices up to 1999.
        std::vector<unsigned short> materialIds(static_cast<std::size_t>(materialIndex.GetCount()));
        for (int i = 0; i < materialIndex.GetCount(); ++i)
            materialIds[std::size_t(i)] = static_cast<unsigned short>(materialIndex[i]);
        // Letting the pointers escape and then clobbering memory makes the compiler treat the
        // copies as used; otherwise it could drop them.
        for (const void* data : {static_cast<const void*>(vertices.data()), static_cast<const void*>(corners.data()),
                                 static_cast<const void*>(mapVertices.data()),
                                 static_cast<const void*>(mapCorners.data()),
                                 static_cast<const void*>(normalVectors.data()),
                                 static_cast<const void*>(materialIds.data())})
            benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * columns * rows);
}

// Times ImportPolyMesh alone: Fresh runs while the clock is paused. The mask chooses the layer
// elements in the mesh, and so what the import has to convert.
void Import(benchmark::State& state, int columns, int rows, int parts)
{
    Workload& w = Load(columns, rows, parts);
    for (auto _ : state) {
        state.PauseTiming();
        HostNode* host = Fresh(w);
        state.ResumeTiming();
        HostObject* object = w.import->ImportPolyMesh(w.node, host);
        if (!object)
            state.SkipWithError("no triangle object");
        benchmark::DoNotOptimize(object);
    }
    state.SetItemsProcessed(state.iterations() * columns * rows);
}

void MaterialList(benchmark::State& state, int columns, int rows)
{
    Workload& w = Load(columns, rows, kAll);
    for (auto _ : state) {
        state.PauseTiming();
        HostNode* host = Fresh(w);
        state.ResumeTiming();
        ZuArrayTemplate<Material*> list(16);
        int* numbers = nullptr;
        // The call hands back an array through numbers, which the caller releases with delete[]
        // below, still within the timed part.
        w.import->BuildMaterialList(w.node, host, list, numbers);
        // The same rounding up as in Fresh: one entry is expected per material, 2,000 for the
        // larger grid.
        if (list.GetCount() != (columns * rows + kPolygonsPerMaterial - 1) / kPolygonsPerMaterial)
            state.SkipWithError("the list lacks materials");
        delete[] numbers;
    }
    state.SetItemsProcessed(state.iterations() * columns * rows);
}

}  // namespace

int main(int argc, char** argv)
{
    KeepFreedHeapBlocks();
    // The host's face arrays pass the largest threshold glibc takes; without
    // this they would come as fresh pages on every iteration.
    mallopt(M_MMAP_MAX, 0);
    // Only the rows double, so n counts 1,000,000 and then 2,000,000 polygons.
    for (int rows : {1000, 2000}) {
        const int columns = 1000;
        std::string n = " n=" + std::to_string(columns * rows);
        // Captured by value, because the cases run in RunWithReporter, after these loop variables
        // are gone.
        auto baseline = [columns, rows](benchmark::State& s) { Baseline(s, columns, rows); };
        RegisterRatioCase("poly mesh import" + n, baseline,
                          [columns, rows](benchmark::State& s) { Import(s, columns, rows, kAll); });
        RegisterRatioCase("split: material list" + n, baseline,
                          [columns, rows](benchmark::State& s) { MaterialList(s, columns, rows); });
        // With the mask at 0 this is the floor for the two rows below: what they take beyond it is
        // the cost of their one added element.
        RegisterRatioCase("split: faces, triangles" + n, baseline,
                          [columns, rows](benchmark::State& s) { Import(s, columns, rows, 0); });
        RegisterRatioCase("split: + UV map" + n, baseline,
                          [columns, rows](benchmark::State& s) { Import(s, columns, rows, kUVs); });
        RegisterRatioCase("split: + normals" + n, baseline,
                          [columns, rows](benchmark::State& s) { Import(s, columns, rows, kNormals); });
    }
    ScaleReporter reporter;
    return RunWithReporter(argc, argv, reporter);
}

// TriangulateMesh of 1,000,000 and 2,000,000 quads with a UV index per
// polygon vertex, a material per polygon and a normal per polygon vertex,
// against a bare loop writing the same triangles, groups and re-indexed
// arrays into flat arrays sized before the writes: arrays new in each run,
// as the new mesh's are, and, for the second row, arrays kept across runs,
// which never pay for fresh pages. The closing table gives time(2n)/time(n).

#include "HeapReuse.h"
#include "PolygonRecord.h"
#include "RatioReporter.h"
#include "ScaleReporter.h"

#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxMeshConverter.h"
#include "scene/ZuMoxSdkManager.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace moxsdk_2005_08_beta1;

namespace {

// Quads over a grid of points, as a reader builds them.
struct Source
{
    // Expects a multiple of 1000 quads, because the row count truncates: 1,000,000 quads give 1000
    // rows and 1001 * 1001 = 1,002,001 points, while a partial last row would index points past
    // the array.
    explicit Source(int quads) : manager(ZuMoxSdkManager::Create()), mesh(manager->CreateMesh())
    {
        int side = 1000;
        int rows = quads / side;
        mesh->InitControlPoints((side + 1) * (rows + 1));
        mesh->InitMaterialIndices(ZuMoxLayerElement::eByPolygon);
        mesh->InitTextureUVIndices(ZuMoxLayerElement::eByPolygonVertex);
        for (int q = 0; q < quads; ++q) {
            int i = q % side, j = q / side;
            // The grid has side + 1 points per row, so the point one row on is a + 1001. Quad 0
            // visits points 0, 1, 1002 and 1001, a walk around its cell, and each corner gets a UV
            // index of its own.
            int a = j * (side + 1) + i;
            mesh->BeginPolygon(q % 5);
            mesh->AddPolygon(a, 4 * q);
            mesh->AddPolygon(a + 1, 4 * q + 1);
            mesh->AddPolygon(a + side + 2, 4 * q + 2);
            mesh->AddPolygon(a + side + 1, 4 * q + 3);
            mesh->EndPolygon();
        }
        // Normals lie in polygon vertex order, four per quad, the same order as the vertex and UV
        // indices, so one corner number reaches all three arrays.
        mesh->InitNormals(4 * quads);
        for (int k = 0; k < 4 * quads; ++k)
            mesh->GetNormals()[k] = ZugeTVector(0, 0, 1, 1);
        converter = manager->CreateGeometryConverter();
    }

    // Declared before mesh and converter because members are initialized in this order and the
    // other two are made through the manager.
    std::unique_ptr<ZuMoxSdkManager> manager;
    ZuMoxMesh* mesh;
    ZuMoxMeshConverter* converter;
};

// Builds each size once and keeps it for the whole run, so baseline and measured case read the
// same mesh. Both callers fetch it before their timing loop, which leaves the building out of the
// times.
Source& SourceOf(int quads)
{
    static std::map<int, std::unique_ptr<Source>> sources;
    std::unique_ptr<Source>& made = sources[quads];
    if (!made)
        made = std::make_unique<Source>(quads);
    return *made;
}

// With kept set, the output arrays are sized once before timing; otherwise they are allocated,
// filled with initial values and freed within each timed iteration.
void BareLoop(benchmark::State& state, int quads, bool kept)
{
    const ZuMoxMesh& mesh = *SourceOf(quads).mesh;
    const int* vertices = mesh.GetPolygonVertices();
    const int* uvs = mesh.GetLayer(0)->GetUVs()->GetIndexArray().GetArray();
    const int* materials = mesh.GetLayer(0)->GetMaterials()->GetIndexArray().GetArray();
    const ZugeTVector* normals = mesh.GetNormals();
    size_t triangles = 2 * size_t(quads);
    std::vector<PolygonRecord> keptRecords;
    std::vector<int> keptCorners, keptUVs, keptMaterials;
    std::vector<ZugeTVector> keptNormals;
    if (kept) {
        keptRecords.resize(triangles);
        keptCorners.resize(3 * triangles);
        keptUVs.resize(3 * triangles);
        keptMaterials.resize(triangles);
        keptNormals.resize(3 * triangles);
    }
    // Splits a quad with corners 0 to 3 into triangles 0 1 2 and 2 3 0. For quad 3 the corners
    // start at 12, which gives 12 13 14 and 14 15 12.
    const int fan[6] = {0, 1, 2, 2, 3, 0};
    for (auto _ : state) {
        std::vector<PolygonRecord> fresh;
        std::vector<int> freshCorners, freshUVs, freshMaterials;
        std::vector<ZugeTVector> freshNormals;
        if (!kept) {
            fresh.resize(triangles);
            freshCorners.resize(3 * triangles);
            freshUVs.resize(3 * triangles);
            freshMaterials.resize(triangles);
            freshNormals.resize(3 * triangles);
        }
        std::vector<PolygonRecord>& records = kept ? keptRecords : fresh;
        std::vector<int>& corners = kept ? keptCorners : freshCorners;
        std::vector<int>& uvOut = kept ? keptUVs : freshUVs;
        std::vector<int>& materialOut = kept ? keptMaterials : freshMaterials;
        std::vector<ZugeTVector>& normalOut = kept ? keptNormals : freshNormals;
        size_t t = 0, c = 0;
        for (int q = 0; q < quads; ++q) {
            // Holds only because every polygon of the source has exactly four corners; no polygon
            // record is read to find the start.
            int first = 4 * q;
            for (int k = 0; k < 2; ++k) {
                // c still stands at the triangle's first corner here, so the record must be
                // written before the inner loop advances it.
                records[t] = PolygonRecord{int(c), 3, mesh.GetPolygonGroup(q)};
                materialOut[t++] = materials[q];
                for (int m = 0; m < 3; ++m, ++c) {
                    int at = first + fan[3 * k + m];
                    corners[c] = vertices[at];
                    uvOut[c] = uvs[at];
                    normalOut[c] = normals[at];
                }
            }
        }
        benchmark::DoNotOptimize(records.data());
        benchmark::DoNotOptimize(corners.data());
        benchmark::DoNotOptimize(uvOut.data());
        benchmark::DoNotOptimize(materialOut.data());
        benchmark::DoNotOptimize(normalOut.data());
        // Makes the compiler treat the arrays as read, so the stores above cannot be dropped as
        // unused.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * quads);
}

void Triangulate(benchmark::State& state, int quads)
{
    // The source mesh is reused in every iteration, so TriangulateMesh has to leave it as it was
    // and hand back a new mesh.
    Source& source = SourceOf(quads);
    for (auto _ : state) {
        ZuMoxMesh* mesh = source.converter->TriangulateMesh(source.mesh);
        if (!mesh || mesh->GetPolygonCount() != 2 * quads)
            state.SkipWithError("triangulation");
        benchmark::DoNotOptimize(mesh);
        // The result is destroyed with the clock stopped, so only one result exists at a time and
        // its release is not counted.
        state.PauseTiming();
        source.manager->DestroyNodeAttribute(mesh);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * quads);
}

} // namespace

int main(int argc, char** argv)
{
    KeepFreedHeapBlocks();
    for (int quads : {1000000, 2000000}) {
        std::string size = " n=" + std::to_string(quads);
        // Both rows measure the same Triangulate and differ only in the baseline. The lambdas take
        // quads by value so that they stay valid after the loop variable is gone.
        RegisterRatioCase(
            "triangulate quads" + size, [quads](benchmark::State& s) { BareLoop(s, quads, false); },
            [quads](benchmark::State& s) { Triangulate(s, quads); });
        RegisterRatioCase(
            "arrays kept" + size, [quads](benchmark::State& s) { BareLoop(s, quads, true); },
            [quads](benchmark::State& s) { Triangulate(s, quads); });
    }
    ScaleReporter reporter;
    return RunWithReporter(argc, argv, reporter);
}

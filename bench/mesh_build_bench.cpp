// Meshes as the readers build them, at n and 2n quads: polygon by polygon
// with a material per polygon (InitMaterialIndices (3)) and a UV index per
// vertex (InitTextureUVIndices (2)), against the same records, vertex
// indices, material and UV indices pushed into std::vectors; the plain
// build without layer elements against records and vertices alone. And the
// search for duplicate control points over n and 2n points of which one in
// ten repeats an earlier one, against a std::unordered_map keyed by the
// points' grid cells. The closing table gives time(2n)/time(n).

#include "HeapReuse.h"
#include "PolygonRecord.h"
#include "RatioReporter.h"
#include "ScaleReporter.h"

#include "geometry/ZuMoxMesh.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

using namespace moxsdk_2005_08_beta1;

namespace {

void BuildVectors(benchmark::State& state, int quads, bool layers)
{
    for (auto _ : state) {
        std::vector<PolygonRecord> records;
        std::vector<int> vertices;
        std::vector<int> materials;
        std::vector<int> uvs;
        for (int q = 0; q < quads; ++q) {
            records.push_back(PolygonRecord{int(vertices.size()), 0, -1});
            if (layers)
                materials.push_back(q % 3);
            for (int k = 0; k < 4; ++k) {
                vertices.push_back((q + k) % (quads + 1));
                if (layers)
                    uvs.push_back(k);
                ++records.back().mSize;
            }
        }
        benchmark::DoNotOptimize(records.data());
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(materials.data());
        benchmark::DoNotOptimize(uvs.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * quads);
}

void BuildMesh(benchmark::State& state, int quads, bool layers)
{
    for (auto _ : state) {
        ZuMoxMesh mesh(nullptr);
        if (layers) {
            mesh.InitMaterialIndices(ZuMoxLayerElement::eByPolygon);
            mesh.InitTextureUVIndices(ZuMoxLayerElement::eByPolygonVertex);
        }
        for (int q = 0; q < quads; ++q) {
            mesh.BeginPolygon(layers ? q % 3 : -1);
            for (int k = 0; k < 4; ++k)
                mesh.AddPolygon((q + k) % (quads + 1), layers ? k : -1);
            mesh.EndPolygon();
        }
        benchmark::DoNotOptimize(mesh.GetPolygonVertices());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * quads);
}

// n points in a cube, one in ten a copy of an earlier one.
std::vector<ZugeTVector> PointsWithDuplicates(int n)
{
    std::mt19937 random(25);
    std::uniform_real_distribution<double> coordinate(-100.0, 100.0);
    std::vector<ZugeTVector> points;
    points.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        if (i > 0 && i % 10 == 0)
            points.push_back(points[std::uniform_int_distribution<int>(0, i - 1)(random)]);
        else
            points.emplace_back(coordinate(random), coordinate(random), coordinate(random), 1.0);
    }
    return points;
}

void DuplicatesByMap(benchmark::State& state, const std::vector<ZugeTVector>& points)
{
    for (auto _ : state) {
        std::unordered_map<std::uint64_t, int> cells;
        int duplicates = 0;
        for (int i = 0; i < int(points.size()); ++i) {
            std::uint64_t key = 0;
            for (int k = 0; k < 3; ++k)
                key = key * 0x9E3779B97F4A7C15ull + std::uint64_t(std::llround(points[i][k] * 5e5));
            duplicates += !cells.emplace(key, i).second;
        }
        benchmark::DoNotOptimize(duplicates);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(points.size()));
}

void DuplicatesInMesh(benchmark::State& state, const ZuMoxMesh& mesh)
{
    for (auto _ : state) {
        ZuArrayTemplate<int> map(1024);
        benchmark::DoNotOptimize(mesh.FindDuplicateControlPoints(map, false, true));
        benchmark::DoNotOptimize(map.GetArray());
    }
    state.SetItemsProcessed(state.iterations() * mesh.GetControlPointsCount());
}

// The points and a mesh holding them, made on first use so that the build
// cases run without them.
struct DuplicateCase
{
    explicit DuplicateCase(int n) : mPoints(PointsWithDuplicates(n)), mMesh(nullptr)
    {
        mMesh.InitControlPoints(n);
        std::memcpy(static_cast<void*>(mMesh.GetControlPoints()), mPoints.data(), sizeof(ZugeTVector) * size_t(n));
    }

    std::vector<ZugeTVector> mPoints;
    ZuMoxMesh mMesh;
};

DuplicateCase& DuplicatesOf(int n)
{
    static std::map<int, std::unique_ptr<DuplicateCase>> cases;
    std::unique_ptr<DuplicateCase>& made = cases[n];
    if (!made)
        made = std::make_unique<DuplicateCase>(n);
    return *made;
}

} // namespace

int main(int argc, char** argv)
{
    KeepFreedHeapBlocks();
    for (int n : {1000000, 2000000}) {
        std::string size = " n=" + std::to_string(n);
        RegisterRatioCase(
            "build with layers" + size, [n](benchmark::State& s) { BuildVectors(s, n, true); },
            [n](benchmark::State& s) { BuildMesh(s, n, true); });
        RegisterRatioCase(
            "build plain" + size, [n](benchmark::State& s) { BuildVectors(s, n, false); },
            [n](benchmark::State& s) { BuildMesh(s, n, false); });
        RegisterRatioCase(
            "duplicates" + size, [n](benchmark::State& s) { DuplicatesByMap(s, DuplicatesOf(n).mPoints); },
            [n](benchmark::State& s) { DuplicatesInMesh(s, DuplicatesOf(n).mMesh); });
    }
    ScaleReporter reporter;
    return RunWithReporter(argc, argv, reporter);
}

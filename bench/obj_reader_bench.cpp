// The OBJ reader against the peer reader's load of the same file: 1,000,000
// triangles with positions, texture coordinates and normals, and grids of
// 100,000 and 1,000,000 triangles with positions only, the reader computing
// a normal per face, or per vertex under a smoothing group, as scanned
// models are read. Also a library of 10,000 blocks named by 10,000 "usemtl"
// lines against the parse of the library alone. Built a second time against
// the peer's float build, as obj_reader_float_bench.
#ifndef SB_PEER_FLOAT
#define TINYOBJLOADER_USE_DOUBLE
#endif
#include <tiny_obj_loader.h>

#include "FormatRuns.h"
#include "RatioReporter.h"
#include "ScratchFolder.h"

#include "formats/ZuMoxReaderObj.h"
#include "io/ZuStreamOptionsBase.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace moxsdk_2005_08_beta1;

namespace {

std::string g_folder;

// 500,000 "v", "vt" and "vn" lines and v/vt/vn faces in four groups with two
// smoothing groups, with a library of two textured materials.
std::string WriteMeshFile(int triangles)
{
    std::string name = g_folder + "/mesh" + std::to_string(triangles) + ".obj";
    std::FILE* mtl = std::fopen((g_folder + "/mesh.mtl").c_str(), "w");
    std::fprintf(mtl, "newmtl a\nKd 1 0 0\nmap_Kd a.png\nnewmtl b\nKd 0 1 0\nmap_Kd b.png\n");
    std::fclose(mtl);
    std::FILE* f = std::fopen(name.c_str(), "w");
    std::mt19937 random(2);
    std::uniform_real_distribution<double> u(-100, 100), unit(0, 1);
    const int points = triangles / 2;
    std::fprintf(f, "mtllib mesh.mtl\n");
    for (int i = 0; i < points; ++i)
        std::fprintf(f, "v %f %f %f\nvt %f %f\nvn %f %f %f\n", u(random), u(random), u(random), unit(random),
                     unit(random), unit(random), unit(random), unit(random));
    for (int t = 0; t < triangles; ++t) {
        if (t % (triangles / 4) == 0)
            std::fprintf(f, "g part%d\nusemtl %s\n", t / (triangles / 4), t % 2 ? "b" : "a");
        if (t % (triangles / 8) == 0)
            std::fprintf(f, "s %d\n", 1 + t / (triangles / 8) % 2);
        int a = 1 + (t / 2) % (points - 2), b = a + 1, c = a + 2;
        std::fprintf(f, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, c, c, c);
    }
    std::fclose(f);
    return name;
}

// A grid of positions only, two triangles per cell, rows of 1,000 cells:
// each vertex is shared by up to six faces. With smoothing, an "s 1" before
// the faces.
std::string WriteGridFile(int triangles, bool smoothing)
{
    std::string name = g_folder + "/grid" + std::to_string(triangles) + (smoothing ? "s" : "") + ".obj";
    std::FILE* f = std::fopen(name.c_str(), "w");
    std::mt19937 random(3);
    std::uniform_real_distribution<double> jitter(-0.01, 0.01);
    const int columns = 1000, rows = triangles / (2 * columns);
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
            std::fprintf(f, "v %f %f %f\n", x * 0.1 + jitter(random), y * 0.1 + jitter(random), jitter(random));
    if (smoothing)
        std::fprintf(f, "s 1\n");
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            int a = 1 + y * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
            std::fprintf(f, "f %d %d %d\nf %d %d %d\n", a, b, d, a, d, c);
        }
    std::fclose(f);
    return name;
}

// 10,000 blocks, and as many "usemtl" lines naming them.
std::string WriteLibraryFile(int blocks)
{
    std::string lib = g_folder + "/lib" + std::to_string(blocks) + ".mtl";
    std::FILE* m = std::fopen(lib.c_str(), "w");
    for (int i = 0; i < blocks; ++i)
        std::fprintf(m, "newmtl m%d\nKa 0.1 0.1 0.1\nKd 0.5 0.5 0.5\nKs 1 1 1\nNs 10\nd 1\nillum 2\n", i);
    std::fclose(m);
    std::string name = g_folder + "/lib" + std::to_string(blocks) + ".obj";
    std::FILE* f = std::fopen(name.c_str(), "w");
    std::fprintf(f, "mtllib lib%d.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n", blocks);
    for (int i = 0; i < blocks; ++i)
        std::fprintf(f, "usemtl m%d\nf 1 2 3\n", i);
    std::fclose(f);
    return name;
}

// The whole read into a fresh scene, with the default options.
void Ours(benchmark::State& state, const std::string& file)
{
    ReadRuns<ZuMoxReaderObj>(state, file);
}

void Peer(benchmark::State& state, const std::string& file)
{
    for (auto _ : state) {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        benchmark::DoNotOptimize(
            tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, file.c_str(), (g_folder + "/").c_str(), false));
    }
}

// The library's own parse: each block's statements kept by name.
void LibraryAlone(benchmark::State& state, const std::string& file)
{
    std::string lib = file.substr(0, file.size() - 4) + ".mtl";
    for (auto _ : state) {
        std::map<std::string, std::vector<std::pair<std::string, std::string>>> blocks;
        std::FILE* f = std::fopen(lib.c_str(), "r");
        char line[512];
        std::vector<std::pair<std::string, std::string>>* block = nullptr;
        while (std::fgets(line, sizeof line, f)) {
            char key[32], rest[480];
            rest[0] = 0;
            if (std::sscanf(line, "%31s %479[^\n]", key, rest) < 1)
                continue;
            if (std::string(key) == "newmtl")
                block = &blocks[rest];
            else if (block)
                block->emplace_back(key, rest);
        }
        std::fclose(f);
        benchmark::DoNotOptimize(blocks.size());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    ScratchFolder folder("objreadbench");
    g_folder = folder.Path();
    static const std::string half = WriteMeshFile(500000), full = WriteMeshFile(1000000);
    static const std::string lib = WriteLibraryFile(10000), lib2 = WriteLibraryFile(20000);
    RegisterRatioCase("read 1,000,000 triangles", [](benchmark::State& s) { Peer(s, full); },
                      [](benchmark::State& s) { Ours(s, full); });
    static std::vector<std::pair<std::string, std::string>> grids;
    for (int triangles : {100000, 1000000})
        for (bool smoothing : {false, true})
            grids.emplace_back(std::string(smoothing ? "smoothing group " : "positions only ") +
                                   (triangles == 100000 ? "100,000" : "1,000,000") + " triangles",
                               WriteGridFile(triangles, smoothing));
    for (const auto& [title, file] : grids)
        RegisterRatioCase(title, [&file = file](benchmark::State& s) { Peer(s, file); },
                          [&file = file](benchmark::State& s) { Ours(s, file); });
    RegisterRatioCase("read scaling 2N over N", [](benchmark::State& s) { Ours(s, half); },
                      [](benchmark::State& s) { Ours(s, full); });
    RegisterRatioCase("10,000 materials", [](benchmark::State& s) { LibraryAlone(s, lib); },
                      [](benchmark::State& s) { Ours(s, lib); });
    RegisterRatioCase("materials scaling 2N over N", [](benchmark::State& s) { Ours(s, lib); },
                      [](benchmark::State& s) { Ours(s, lib2); });
    return RunWithRatios(argc, argv);
}

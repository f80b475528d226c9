// The OBJ writer on one mesh of 1,000,000 triangles with normals, UVs and a
// textured material, against a bare fprintf loop writing the same lines,
// and against one fwrite of the bytes it writes.
#include "FormatRuns.h"
#include "RatioReporter.h"
#include "ScratchFolder.h"
#include "TriangleStrip.h"

#include "formats/ZuMoxWriterObj.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxTexture.h"
#include "io/ZuStreamOptionsBase.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace moxsdk_2005_08_beta1;

namespace {

// Builds two meshes once and times writing them in three ways, with files that stay in one scratch
// folder. The folder name must be set before a Scene is made, because the constructor puts the
// texture file there. The writer's output, ours.obj, is also the input of the plain byte copy,
// which produces it first when it is absent.
std::string g_folder;

// The strip with normals, UVs and a textured material.
struct Scene : TriangleStrip
{
    // The base class supplies the mesh, the manager and the world positions that the rest of this
    // constructor and the cases use.
    explicit Scene(int triangles) : TriangleStrip(triangles)
    {
        const int n = mesh->GetControlPointsCount();
        mesh->InitNormals(0);
        mesh->InitTextureUVIndices(ZuMoxLayerElement::eByVertice);
        // One UV per control point, so a vertex, its UV and its normal share one index, as the
        // face lines of the bare loop assume.
        mesh->InitTextureUV(n);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> unit(0, 1);
        for (int i = 0; i < n; ++i) {
            mesh->GetNormals()[i] = ZugeTVector(0, 1, 0);
            mesh->GetTextureUV()[i] = ZugeTVector2(unit(random), unit(random));
        }
        ZuMoxTexture* texture = manager->CreateTexture("wood");
        std::string source = g_folder + "/wood.png";
        std::FILE* f = std::fopen(source.c_str(), "wb");
        // The texture's file exists but holds just these three characters, not an image.
        std::fputs("PNG", f);
        std::fclose(f);
        texture->SetFileName(source.c_str());
        mesh->AddTexture(texture, 0);
        mesh->GetLayer(0)->GetTextures()->SetMappingMode(ZuMoxLayerElement::eAllSame);
    }
};

void Fprintf(benchmark::State& state, Scene& s)
{
    std::string path = g_folder + "/base.obj";
    for (auto _ : state) {
        // Opening and closing are inside the timed loop, so flushing the buffered text counts too.
        // Mode "w" empties the file left by the previous iteration.
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fprintf(f, "# \n# Wavefront OBJ file\n# Created with Brisvel MOX\n# \nmtllib base.mtl\n\ng big\n");
        for (const ZugeTVector& p : s.world)
            std::fprintf(f, "v %lf %lf %lf\n", p[0], p[1], p[2]);
        const ZugeTVector2* uv = s.mesh->GetTextureUV();
        for (size_t i = 0; i < s.world.size(); ++i)
            std::fprintf(f, "vt %lf %lf\n", uv[i][0], uv[i][1]);
        // The normal is written as a constant because the scene gives every vertex (0, 1, 0);
        // changing it there means changing it here.
        for (size_t i = 0; i < s.world.size(); ++i)
            std::fprintf(f, "vn %lf %lf %lf\n", 0.0, 1.0, 0.0);
        std::fprintf(f, "usemtl paint\n");
        for (int p = 0; p < s.mesh->GetPolygonCount(); ++p) {
            // OBJ indices start at 1: a triangle on vertices 0, 1, 2 becomes "f 1/1/1 2/2/2
            // 3/3/3".
            int a = s.mesh->GetPolygonVertex(p, 0) + 1, b = s.mesh->GetPolygonVertex(p, 1) + 1,
                c = s.mesh->GetPolygonVertex(p, 2) + 1;
            std::fprintf(f, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, c, c, c);
        }
        std::fclose(f);
    }
}

void Ours(benchmark::State& state, Scene& s)
{
    ZuStreamOptionsObj* options = ZuStreamOptionsObj::Create();
    WriteRuns<ZuMoxWriterObj>(state, s.manager, s.scene, g_folder + "/ours.obj", options);
    options->Destroy();
}

void Bytes(benchmark::State& state, Scene& s)
{
    const std::string ours = g_folder + "/ours.obj";
    // A run limited to some cases may reach this one before the writer has produced the file, so
    // it is written here, outside the timed runs.
    if (!std::filesystem::exists(ours)) {
        ZuMoxWriterObj writer(s.manager);
        ZuStreamOptionsObj* options = ZuStreamOptionsObj::Create();
        writer.FileCreate(ours.c_str());
        writer.Write(s.scene, options);
        // The file is closed before its bytes are used below, so that the whole output is there.
        writer.FileClose();
        options->Destroy();
    }
    PlainWriteRuns(state, ours, g_folder + "/plain.obj");
}

}  // namespace

int main(int argc, char** argv)
{
    ScratchFolder folder("objbench");
    g_folder = folder.Path();
    // Static storage lets the lambdas below use both scenes without capturing them. They come
    // after g_folder is set, since their constructors write into it.
    static Scene half(500000), full(1000000);
    RegisterRatioCase("write 1,000,000 triangles", [](benchmark::State& st) { Fprintf(st, full); },
                      [](benchmark::State& st) { Ours(st, full); });
    RegisterRatioCase("write 1,000,000 triangles over its bytes", [](benchmark::State& st) { Bytes(st, full); },
                      [](benchmark::State& st) { Ours(st, full); });
    // The smaller scene is the baseline, so a writer whose time grows linearly shows a ratio near
    // 2.
    RegisterRatioCase("write scaling 2N over N", [](benchmark::State& st) { Ours(st, half); },
                      [](benchmark::State& st) { Ours(st, full); });
    return RunWithRatios(argc, argv);
}

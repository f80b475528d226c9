// The DXF writer on one mesh node of 1,000,000 triangles, written as they
// are, against a bare fprintf loop writing the same lines and numbers from
// world points computed beforehand, and against one fwrite of the bytes it
// writes; and on scenes of many one-triangle
// nodes of one name, each made unique as a layer name, at n and 2n.
#include "FormatRuns.h"
#include "RatioReporter.h"
#include "ScratchFolder.h"
#include "TriangleStrip.h"

#include "formats/ZuDxfColours.h"
#include "formats/ZuMoxWriterDxf.h"
#include "io/ZuStreamOptionsBase.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace moxsdk_2005_08_beta1;

namespace {

// Set in main before a case is registered; the files that the cases write go below it.
std::string g_folder;

// The strip with a colour the palette holds.
struct Scene : TriangleStrip
{
    // Palette entry 30 matches the colour number 30 that Fprintf writes as literal text, so both
    // files carry the same colour.
    explicit Scene(int triangles) : TriangleStrip(triangles) { material->SetDiffuse(ZuDxfPaletteColour(30)); }
};

// Nodes named "part a", "Part A" and now and then "part_a_" with a number,
// all the same layer name until numbered.
struct Clashing
{
    // The i % 7 test comes first and wins over odd and even: 3 and 10 give "part_a_3" and
    // "part_a_10", while 4 gives "part a" and 5 gives "Part A".
    explicit Clashing(int nodes)
    {
        manager = ZuMoxSdkManager::Create();
        scene = manager->CreateSceneContainer();
        for (int i = 0; i < nodes; ++i) {
            std::string name = i % 7 == 3 ? "part_a_" + std::to_string(i) : i % 2 ? "Part A" : "part a";
            ZuMoxNode* node = manager->CreateNode(name.c_str());
            ZuMoxMesh* mesh = manager->CreateMesh();
            mesh->InitControlPoints(3);
            mesh->GetControlPoints()[1] = ZugeTVector(1, 0, 0, 1);
            mesh->GetControlPoints()[2] = ZugeTVector(0, 1, 0, 1);
            // The three corners have to be added between BeginPolygon and EndPolygon; they index
            // the control points set up above.
            mesh->BeginPolygon();
            for (int k = 0; k < 3; ++k)
                mesh->AddPolygon(k);
            mesh->EndPolygon();
            node->SetNodeAttribute(mesh);
            scene->GetRootNode()->AddChild(node);
        }
    }
    ~Clashing() { delete manager; }
    // The destructor deletes the manager, so a copy would delete it a second time.
    Clashing(const Clashing&) = delete;
    Clashing& operator=(const Clashing&) = delete;

    ZuMoxSdkManager* manager;
    ZuMoxSceneContainer* scene;
};

// Opening and closing the file are inside the timed loop, so flushing the stdio buffer counts
// towards each run.
void Fprintf(benchmark::State& state, Scene& s)
{
    std::string path = g_folder + "/base.dxf";
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fprintf(f, "999\nBrisvel Dxf writer for MOX\n  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1008\n"
                        "  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n   1\n  0\nLAYER\n"
                        "  2\nbig\n 70\n   0\n 62\n   30\n  6\nCONTINUOUS\n  0\nENDTAB\n  0\nENDSEC\n"
                        "  0\nSECTION\n  2\nBLOCKS\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n");
        const int polygons = s.mesh->GetPolygonCount();
        // In a polyface mesh, group 71 of the POLYLINE gives the number of vertices and group 72
        // the number of faces, so both must agree with the two loops that follow.
        std::fprintf(f, "  0\nPOLYLINE\n  8\nbig\n 62\n   30\n 66\n   1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                        " 70\n   64\n 71\n   %d\n 72\n   %d\n", int(s.world.size()), polygons);
        // Turns Y up into Z up: the point (1, 2, 3) is written as (1, -3, 2). Flags 192 mark a
        // vertex that carries a position.
        for (const ZugeTVector& p : s.world)
            std::fprintf(f, "  0\nVERTEX\n  8\nbig\n 10\n%lf\n 20\n%lf\n 30\n%lf\n 70\n   192\n", p[0], -p[2], p[1]);
        // Flags 128 mark a face record, whose own point is a dummy zero. Corners go out in reverse
        // and count from 1, so a triangle 0, 1, 2 is written as 3, 2, 1.
        for (int p = 0; p < polygons; ++p)
            std::fprintf(f, "  0\nVERTEX\n  8\nbig\n 62\n   30\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n   128\n"
                            " 71\n   %d\n 72\n   %d\n 73\n   %d\n",
                         s.mesh->GetPolygonVertex(p, 2) + 1, s.mesh->GetPolygonVertex(p, 1) + 1,
                         s.mesh->GetPolygonVertex(p, 0) + 1);
        std::fprintf(f, "  0\nSEQEND\n  0\nENDSEC\n  0\nEOF\n");
        std::fclose(f);
    }
}

// Works for both Scene and Clashing, since it needs nothing but their manager and scene members.
// The options are made once and must outlive the runs that use them, so they are destroyed last.
template <class Written>
void Ours(benchmark::State& state, Written& s)
{
    ZuStreamOptionsDxf* options = ZuStreamOptionsDxf::Create();
    options->SetOption(2, 0);
    WriteRuns<ZuMoxWriterDxf>(state, s.manager, s.scene, g_folder + "/ours.dxf", options);
    options->Destroy();
}

// Needs a finished DXF file as its source. When an earlier run of Ours has left one it is reused;
// otherwise, for instance if that case was filtered out, it is written here with the same option
// setting before the plain runs start.
void Bytes(benchmark::State& state, Scene& s)
{
    const std::string ours = g_folder + "/ours.dxf";
    if (!std::filesystem::exists(ours)) {
        ZuMoxWriterDxf writer(s.manager);
        ZuStreamOptionsDxf* options = ZuStreamOptionsDxf::Create();
        options->SetOption(2, 0);
        writer.FileCreate(ours.c_str());
        writer.Write(s.scene, options);
        writer.FileClose();
        options->Destroy();
    }
    PlainWriteRuns(state, ours, g_folder + "/plain.dxf");
}

}  // namespace

int main(int argc, char** argv)
{
    // The folder object is a local of main, so it lives until RunWithRatios has returned and the
    // cases are done with their files.
    ScratchFolder folder("dxfwritebench");
    g_folder = folder.Path();
    // Static, so the lambdas need no captures, and built before any case runs, so no case times
    // the making of a scene.
    static Scene half(500000), full(1000000);
    static Clashing fewer(20000), more(40000);
    RegisterRatioCase("write 1,000,000 triangles", [](benchmark::State& st) { Fprintf(st, full); },
                      [](benchmark::State& st) { Ours(st, full); });
    RegisterRatioCase("write 1,000,000 triangles over its bytes", [](benchmark::State& st) { Bytes(st, full); },
                      [](benchmark::State& st) { Ours(st, full); });
    RegisterRatioCase("write scaling 2N over N", [](benchmark::State& st) { Ours(st, half); },
                      [](benchmark::State& st) { Ours(st, full); });
    // Same writer on both sides, with 20,000 and 40,000 nodes. Making names unique by searching
    // the earlier ones linearly would show as a ratio near 4 instead of 2.
    RegisterRatioCase("write clashing names 2N over N", [](benchmark::State& st) { Ours(st, fewer); },
                      [](benchmark::State& st) { Ours(st, more); });
    return RunWithRatios(argc, argv);
}

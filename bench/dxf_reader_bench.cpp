// The DXF reader on a drawing of 200,000 3D faces over ten layers, 100,000
// lines and five polyface meshes of 500,000 vertices and 1,000,000 faces in
// all, against dxflib's read of the same file into plain arrays.
#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include "FormatRuns.h"
#include "RatioReporter.h"
#include "ScratchFolder.h"

#include "formats/ZuMoxReaderDxf.h"
#include "io/ZuStreamOptionsBase.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace moxsdk_2005_08_beta1;

namespace {

std::string g_folder;

void Pair(std::FILE* f, int code, double value)
{
    std::fprintf(f, "%3d\n%f\n", code, value);
}

// Faces and lines on a grid, so that welding finds shared corners; scale 1
// is the drawing above, 0.5 half of it.
std::string WriteDrawing(double scale)
{
    std::string name = g_folder + "/drawing" + std::to_string(int(scale * 100)) + ".dxf";
    std::FILE* f = std::fopen(name.c_str(), "w");
    std::fprintf(f, "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n");
    for (int l = 0; l < 10; ++l)
        std::fprintf(f, "  0\nLAYER\n  2\nlayer%d\n 70\n     0\n 62\n%6d\n", l, 1 + l * 20);
    std::fprintf(f, "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n");
    const int faces = int(200000 * scale), lines = int(100000 * scale), width = 400;
    for (int i = 0; i < faces; ++i) {
        double x = i % width, y = i / width;
        std::fprintf(f, "  0\n3DFACE\n  8\nlayer%d\n", i % 10);
        const double corners[4][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
        for (int k = 0; k < 4; ++k) {
            Pair(f, 10 + k, corners[k][0]);
            Pair(f, 20 + k, corners[k][1]);
            Pair(f, 30 + k, 0.5);
        }
    }
    for (int i = 0; i < lines; ++i) {
        double x = i % width, y = i / width;
        std::fprintf(f, "  0\nLINE\n  8\nlayer%d\n 62\n     7\n", i % 10);
        Pair(f, 10, x), Pair(f, 20, y), Pair(f, 30, 2.0);
        Pair(f, 11, x + 1), Pair(f, 21, y), Pair(f, 31, 2.0);
    }
    const int vertices = int(100000 * scale), columns = 500;
    for (int m = 0; m < 5; ++m) {
        std::fprintf(f, "  0\nPOLYLINE\n  8\nmesh%d\n 66\n     1\n 70\n    64\n 71\n%6d\n 72\n%6d\n", m, vertices,
                     2 * vertices);
        for (int v = 0; v < vertices; ++v) {
            std::fprintf(f, "  0\nVERTEX\n  8\nmesh%d\n", m);
            Pair(f, 10, v % columns), Pair(f, 20, v / columns), Pair(f, 30, m);
            std::fprintf(f, " 70\n   192\n");
        }
        // Two triangles per vertex, wrapping at the end.
        for (int t = 0; t < 2 * vertices; ++t) {
            int a = t / 2, b = (a + 1) % vertices, c = (a + columns) % vertices, d = (a + columns + 1) % vertices;
            int i0 = a, i1 = t % 2 ? d : b, i2 = t % 2 ? c : d;
            std::fprintf(f, "  0\nVERTEX\n  8\nmesh%d\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n   128\n 71\n%d\n 72\n%d\n 73\n%d\n",
                         m, i0 + 1, i1 + 1, i2 + 1);
        }
        std::fprintf(f, "  0\nSEQEND\n");
    }
    std::fprintf(f, "  0\nENDSEC\n  0\nEOF\n");
    std::fclose(f);
    return name;
}

// The whole read into a fresh scene, with the default options.
void Ours(benchmark::State& state, const std::string& file)
{
    ReadRuns<ZuMoxReaderDxf>(state, file);
}

// Points, faces and lines as dxflib hands them over. This dxflib drops the
// face records of a polyface mesh (vertices of flags 128) before the
// adapter sees them, so the baseline stores no faces and does less than
// the reader.
class Store : public DL_CreationAdapter
{
public:
    explicit Store(DL_Dxf& dxf) : m_dxf(dxf) {}
    void add3dFace(const DL_3dFaceData& d) override
    {
        for (int k = 0; k < 4; ++k)
            points.push_back({d.x[k], d.y[k], d.z[k]});
    }
    void addLine(const DL_LineData& d) override
    {
        lines.push_back({d.x1, d.y1, d.z1});
        lines.push_back({d.x2, d.y2, d.z2});
    }
    void addVertex(const DL_VertexData& d) override
    {
        if (m_dxf.getIntValue(70, 0) == 128) {
            for (int code = 71; code <= 74; ++code)
                faces.push_back(m_dxf.getIntValue(code, 0));
        } else {
            points.push_back({d.x, d.y, d.z});
        }
    }
    struct Point
    {
        double x, y, z;
    };
    std::vector<Point> points, lines;
    std::vector<int> faces;

private:
    DL_Dxf& m_dxf;
};

void Peer(benchmark::State& state, const std::string& file)
{
    for (auto _ : state) {
        DL_Dxf dxf;
        Store store(dxf);
        benchmark::DoNotOptimize(dxf.in(file, &store));
        benchmark::DoNotOptimize(store.points.size() + store.faces.size() + store.lines.size());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    ScratchFolder folder("dxfreadbench");
    g_folder = folder.Path();
    static const std::string half = WriteDrawing(0.5), full = WriteDrawing(1.0);
    RegisterRatioCase("read the drawing", [](benchmark::State& s) { Peer(s, full); },
                      [](benchmark::State& s) { Ours(s, full); });
    RegisterRatioCase("read scaling 2N over N", [](benchmark::State& s) { Ours(s, half); },
                      [](benchmark::State& s) { Ours(s, full); });
    return RunWithRatios(argc, argv);
}

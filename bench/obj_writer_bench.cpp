// The OBJ writer on one mesh of 1,000,000 triangles with normals, UVs and a
// textured material, against a bare fprintf loop writing the same lines.
#include "RatioReporter.h"

#include "base/ZuPath.h"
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
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace moxsdk_2005_08_beta1;

namespace {

std::string g_folder;

struct Scene
{
    explicit Scene(int triangles)
    {
        manager = ZuMoxSdkManager::Create();
        scene = manager->CreateSceneContainer();
        ZuMoxNode* node = manager->CreateNode("big");
        node->SetLocalTranslation(ZugeTVector(1, 2, 3));
        mesh = manager->CreateMesh();
        const int n = triangles / 2 + 2;
        mesh->InitControlPoints(n);
        mesh->InitNormals(0);
        mesh->InitTextureUVIndices(ZuMoxLayerElement::eByVertice);
        mesh->InitTextureUV(n);
        std::mt19937 random(6);
        std::uniform_real_distribution<double> u(-100, 100), unit(0, 1);
        for (int i = 0; i < n; ++i) {
            mesh->GetControlPoints()[i] = ZugeTVector(u(random), u(random), u(random), 1);
            mesh->GetNormals()[i] = ZugeTVector(0, 1, 0);
            mesh->GetTextureUV()[i] = ZugeTVector2(unit(random), unit(random));
        }
        mesh->ReservePolygons(triangles, 3 * triangles);
        for (int t = 0; t < triangles; ++t) {
            mesh->BeginPolygon();
            int a = t / 2;
            mesh->AddPolygon(a);
            mesh->AddPolygon(a + 1);
            mesh->AddPolygon(a + 2);
            mesh->EndPolygon();
        }
        ZuMoxMaterial* material = manager->CreateMaterial("paint");
        mesh->AddMaterial(material, 0);
        mesh->InitMaterialIndices(ZuMoxLayerElement::eAllSame);
        ZuMoxTexture* texture = manager->CreateTexture("wood");
        std::string source = g_folder + "/wood.png";
        std::FILE* f = std::fopen(source.c_str(), "wb");
        std::fputs("PNG", f);
        std::fclose(f);
        texture->SetFileName(source.c_str());
        mesh->AddTexture(texture, 0);
        mesh->GetLayer(0)->GetTextures()->SetMappingMode(ZuMoxLayerElement::eAllSame);
        node->SetNodeAttribute(mesh);
        scene->GetRootNode()->AddChild(node);
        ZugeAffineMatrix w(node->GetPivotSetTranslation(0, false), node->GetPivotSetRotation(0, false),
                           node->GetPivotSetScaling(0, false));
        for (int i = 0; i < n; ++i)
            world.push_back(w.TransformPoint(mesh->GetControlPoints()[i]));
    }
    ~Scene() { delete manager; }

    ZuMoxSdkManager* manager;
    ZuMoxSceneContainer* scene;
    ZuMoxMesh* mesh;
    std::vector<ZugeTVector> world;
};

void Fprintf(benchmark::State& state, Scene& s)
{
    std::string path = g_folder + "/base.obj";
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fprintf(f, "# \n# Wavefront OBJ file\n# Created with Brisvel MOX\n# \nmtllib base.mtl\n\ng big\n");
        for (const ZugeTVector& p : s.world)
            std::fprintf(f, "v %lf %lf %lf\n", p[0], p[1], p[2]);
        const ZugeTVector2* uv = s.mesh->GetTextureUV();
        for (size_t i = 0; i < s.world.size(); ++i)
            std::fprintf(f, "vt %lf %lf\n", uv[i][0], uv[i][1]);
        for (size_t i = 0; i < s.world.size(); ++i)
            std::fprintf(f, "vn %lf %lf %lf\n", 0.0, 1.0, 0.0);
        std::fprintf(f, "usemtl paint\n");
        for (int p = 0; p < s.mesh->GetPolygonCount(); ++p) {
            int a = s.mesh->GetPolygonVertex(p, 0) + 1, b = s.mesh->GetPolygonVertex(p, 1) + 1,
                c = s.mesh->GetPolygonVertex(p, 2) + 1;
            std::fprintf(f, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, c, c, c);
        }
        std::fclose(f);
    }
}

void Ours(benchmark::State& state, Scene& s)
{
    std::string path = g_folder + "/ours.obj";
    ZuStreamOptionsObj* options = ZuStreamOptionsObj::Create();
    for (auto _ : state) {
        ZuMoxWriterObj* writer = new ZuMoxWriterObj(s.manager);
        writer->FileCreate(path.c_str());
        benchmark::DoNotOptimize(writer->Write(s.scene, options));
        delete writer;
    }
    options->Destroy();
}

}  // namespace

int main(int argc, char** argv)
{
    ZuString folder = ZuCreatePrivateDirectory(nullptr, "objbench");
    g_folder = std::string(folder.Buffer(), size_t(folder.GetLen()));
    if (!g_folder.empty() && g_folder.back() == '/')
        g_folder.pop_back();
    static Scene half(500000), full(1000000);
    RegisterRatioCase("write 1,000,000 triangles", [](benchmark::State& st) { Fprintf(st, full); },
                      [](benchmark::State& st) { Ours(st, full); });
    RegisterRatioCase("write scaling 2N over N", [](benchmark::State& st) { Ours(st, half); },
                      [](benchmark::State& st) { Ours(st, full); });
    int result = RunWithRatios(argc, argv);
    std::filesystem::remove_all(g_folder);
    return result;
}

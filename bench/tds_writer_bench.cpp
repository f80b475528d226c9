// The 3DS writer against lib3ds saving the same records, in the same run:
// - write_500k_triangles: FileCreate and Write of one mesh of 500,000
//   triangles (UVs by control point with a texture, two materials by
//   polygon, normals making flat and smooth faces), which the writer splits
//   into pieces,
//   against lib3ds saving the pieces it loaded from the writer's file
//   (target: ratio at most 1.0).
// - write_500k_triangles_kit_share: the kit's save of those records alone
//   over the whole write: the rest is the scene conversion.
// - write_1000_nodes: 1,000 animated nodes of 3,000 sampled frames each,
//   against lib3ds saving them; with the kit's share likewise.
// - *_scaling_*: the writer at twice the size against the smaller size
//   (target: at most 2.2).

#include "formats/ZuMoxWriter3DS.h"

#include "FormatRuns.h"
#include "RatioReporter.h"
#include "ScratchFolder.h"
#include "TriangleStrip.h"

#include "curves/ZuFCurve.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxTexture.h"
#include "io/ZuStreamOptionsBase.h"
#include "platform/tk3ds/Tk3ds.h"
#include "scene/ZuMoxTakeNode.h"

#include <lib3ds/file.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

namespace fmt = moxsdk_2005_08_beta1;

std::string g_folder;

// The strip flattened onto y = 0 with normals up: faces that wind upwards
// are flat and get groups of their own, the others smooth.
struct MeshScene : TriangleStrip
{
    explicit MeshScene(int triangles) : TriangleStrip(triangles)
    {
        const int n = mesh->GetControlPointsCount();
        ZugeTVector* points = mesh->GetControlPoints();
        mesh->InitNormals(n);
        mesh->InitTextureUVIndices(fmt::ZuMoxLayerElement::eByVertice);
        mesh->InitTextureUV(n);
        for (int i = 0; i < n; ++i) {
            points[i][1] = 0;
            mesh->GetNormals()[i] = ZugeTVector(0, 1, 0);
            mesh->GetTextureUV()[i] = ZugeTVector2(double(i) / n, i % 2);
        }
        // A texture, so that the UVs are written; its file is copied once.
        fmt::ZuMoxTexture* texture = manager->CreateTexture("wood");
        const std::string source = g_folder + "/wood.png";
        if (std::FILE* f = std::fopen(source.c_str(), "wb")) {
            std::fputs("PNG", f);
            std::fclose(f);
        }
        texture->SetFileName(source.c_str());
        mesh->AddTexture(texture, 0);
        mesh->GetLayer(0)->GetTextures()->SetMappingMode(fmt::ZuMoxLayerElement::eAllSame);
        fmt::ZuMoxMaterial* second = manager->CreateMaterial("lacquer");
        mesh->AddMaterial(second, 0);
        mesh->InitMaterialIndices(fmt::ZuMoxLayerElement::eByPolygon);
        auto& indices = mesh->GetLayer(0)->GetMaterials()->GetIndexArray();
        for (int p = 0; p < mesh->GetPolygonCount(); ++p)
            indices.Add(p % 3 == 0);
    }
};

constexpr int kFrames = 3000;

// Null nodes in a binary tree, each with every transform curve keyed from
// frame 0 to the last.
struct NodeScene
{
    explicit NodeScene(int count)
    {
        manager = fmt::ZuMoxSdkManager::Create();
        scene = manager->CreateSceneContainer();
        std::vector<fmt::ZuMoxNode*> nodes;
        for (int n = 0; n < count; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "N%d", n);
            fmt::ZuMoxNode* node = manager->CreateNode(name);
            (n ? nodes[size_t(n / 2)] : scene->GetRootNode())->AddChild(node);
            nodes.push_back(node);
            fmt::ZuMoxTakeNode* take = node->GetCurrentTakeNode();
            ZuFCurve* curves[] = {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                                  take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ(),
                                  take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ()};
            for (int c = 0; c < 9; ++c)
                for (int frame : {0, 700, 1900, kFrames - 1}) {
                    const float value = c < 6 ? float(std::sin(frame * 0.01 + n + c) * 50) : 1.0f + frame * 1e-4f;
                    curves[c]->KeySetValue(curves[c]->KeyAdd(fmt::ZuMoxWriter3DS::FrameTime(frame)), value);
                }
        }
    }
    ~NodeScene() { delete manager; }
    NodeScene(const NodeScene&) = delete;
    NodeScene& operator=(const NodeScene&) = delete;

    fmt::ZuMoxSdkManager* manager;
    fmt::ZuMoxSceneContainer* scene;
};

// A scene, the writer's file of it, and that file as lib3ds and the kit
// load it, for the baselines.
template <class Scene>
struct Written
{
    Scene scene;
    std::string path;
    Lib3dsFile* loaded = nullptr;
    sb3ds::Database* database = nullptr;

    Written(int size, const char* name) : scene(size), path(g_folder + "/" + name)
    {
        fmt::ZuStreamOptions3ds* options = fmt::ZuStreamOptions3ds::Create();
        fmt::ZuMoxWriter3DS writer(scene.manager);
        if (!writer.FileCreate(path.c_str()) || !writer.Write(scene.scene, options))
            std::fprintf(stderr, "%s was not written\n", name);
        options->Destroy();
        loaded = lib3ds_file_load(path.c_str());
        sb3ds::File in = sb3ds::OpenFile(path.c_str(), "rb");
        if (!sb3ds::InitDatabase(&database) || !sb3ds::CreateDatabase(in, database))
            std::fprintf(stderr, "the kit did not load %s\n", name);
        sb3ds::ReleaseFile(&in);
        sb3ds::ClearErrors();
    }
    ~Written()
    {
        lib3ds_file_free(loaded);
        sb3ds::ReleaseDatabase(&database);
    }
};

template <class Scene>
void Ours(benchmark::State& state, Written<Scene>& w)
{
    fmt::ZuStreamOptions3ds* options = fmt::ZuStreamOptions3ds::Create();
    WriteRuns<fmt::ZuMoxWriter3DS>(state, w.scene.manager, w.scene.scene, g_folder + "/ours.3ds", options);
    options->Destroy();
}

template <class Scene>
void Lib3dsSave(benchmark::State& state, Written<Scene>& w)
{
    const std::string path = g_folder + "/lib3ds.3ds";
    for (auto _ : state)
        if (!w.loaded || !lib3ds_file_save(w.loaded, path.c_str()))
            state.SkipWithError("lib3ds could not save the file");
}

template <class Scene>
void KitSave(benchmark::State& state, Written<Scene>& w)
{
    const std::string path = g_folder + "/kit.3ds";
    for (auto _ : state) {
        sb3ds::File out = sb3ds::OpenFile(path.c_str(), "wb");
        const bool ok = sb3ds::WriteDatabase(out, w.database);
        sb3ds::ReleaseFile(&out);
        if (!ok)
            state.SkipWithError("the kit could not save the file");
    }
}

struct Data
{
    ScratchFolder folder{"tdswbench"};
    std::unique_ptr<Written<MeshScene>> small, medium, large;
    std::unique_ptr<Written<NodeScene>> nodes500, nodes1000;
    Data()
    {
        g_folder = folder.Path();
        small = std::make_unique<Written<MeshScene>>(250000, "small.3ds");
        medium = std::make_unique<Written<MeshScene>>(500000, "medium.3ds");
        large = std::make_unique<Written<MeshScene>>(1000000, "large.3ds");
        nodes500 = std::make_unique<Written<NodeScene>>(500, "nodes500.3ds");
        nodes1000 = std::make_unique<Written<NodeScene>>(1000, "nodes1000.3ds");
    }
};

Data& Files()
{
    static Data data;
    return data;
}

}  // namespace

int main(int argc, char** argv)
{
    RegisterRatioCase(
        "write_500k_triangles", [](benchmark::State& s) { Lib3dsSave(s, *Files().medium); },
        [](benchmark::State& s) { Ours(s, *Files().medium); });
    RegisterRatioCase(
        "write_500k_triangles_kit_share", [](benchmark::State& s) { Ours(s, *Files().medium); },
        [](benchmark::State& s) { KitSave(s, *Files().medium); });
    RegisterRatioCase(
        "write_1000_nodes", [](benchmark::State& s) { Lib3dsSave(s, *Files().nodes1000); },
        [](benchmark::State& s) { Ours(s, *Files().nodes1000); });
    RegisterRatioCase(
        "write_1000_nodes_kit_share", [](benchmark::State& s) { Ours(s, *Files().nodes1000); },
        [](benchmark::State& s) { KitSave(s, *Files().nodes1000); });
    RegisterRatioCase(
        "write_scaling_250k_to_500k", [](benchmark::State& s) { Ours(s, *Files().small); },
        [](benchmark::State& s) { Ours(s, *Files().medium); });
    RegisterRatioCase(
        "write_scaling_500k_to_1m", [](benchmark::State& s) { Ours(s, *Files().medium); },
        [](benchmark::State& s) { Ours(s, *Files().large); });
    RegisterRatioCase(
        "write_scaling_500_to_1000_nodes", [](benchmark::State& s) { Ours(s, *Files().nodes500); },
        [](benchmark::State& s) { Ours(s, *Files().nodes1000); });
    return RunWithRatios(argc, argv);
}

// Whole imports through the stand-in host's runner in process (module
// loaded once; per run an import object, the read, every pass; the dump is
// not made), against reading the same file into a scene with the importer
// alone, in the same run:
// - a scene of 10,000 nodes (nulls, skeleton chains, cameras half of them
//   aimed at a target, lights; chains 100 deep and wide fans), into an
//   empty host scene and merged into a host scene that already holds the
//   same names with a third of them twice;
// - the same scene at 5,000, 10,000 and 20,000 nodes, each size over the
//   one before (time(2N)/time(N));
// - one mesh of 1,000,000 quadrilaterals.
// The files are written at the start of the run in a scratch folder with
// the field-file writer, as version 6 binary files.

#include "ScaleReporter.h"

#include "io/ZuMox.h"
#include "io/ZuMoxHeaderInfo.h"
#include "io/ZuMoxImporter.h"
#include "platform/hostrun/HostRun.h"
#include "platform/hostsdk/Inspection.h"
#include "platform/registry/Registry.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "tests/io/MoxSceneFixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using moxsdk_2005_08_beta1::ZuMox;
using moxsdk_2005_08_beta1::ZuMoxHeaderInfo;
using moxsdk_2005_08_beta1::ZuMoxImporter;
using moxsdk_2005_08_beta1::ZuMoxSceneContainer;
using moxsdk_2005_08_beta1::ZuMoxSdkManager;

std::string g_folder;

void Vector(ZuMox& mox, const char* name, double x, double y, double z)
{
    mox.BeginField("Property");
    mox.WriteValueString(name);
    mox.WriteValueString(name);
    mox.WriteValueString("A+");
    for (double v : {x, y, z})
        mox.WriteValueDouble(v);
    mox.EndField();
}

void Model(ZuMox& mox, const std::string& name, const char* type, double tx, double ty)
{
    mox.BeginField("Model");
    mox.WriteValueString(("Model::" + name).c_str());
    mox.WriteValueString(type);
    mox.OpenFieldBlock();
    mox.WriteIntField("Version", 232);
    mox.WriteStringField("Type", type);
    mox.BeginField("Properties60");
    mox.OpenFieldBlock();
    Vector(mox, "Lcl Translation", tx, ty, 0.0);
    Vector(mox, "Lcl Rotation", 0.0, 0.0, 0.0);
    Vector(mox, "Lcl Scaling", 1.0, 1.0, 1.0);
    mox.EndFieldBlock();
    mox.EndFieldBlock();
}

void Connect(ZuMox& mox, const std::string& child, const std::string& parent)
{
    mox.BeginField("Connect");
    mox.WriteValueString("OO");
    mox.WriteValueString(("Model::" + child).c_str());
    mox.WriteValueString(parent == "Scene" ? "Model::Scene" : ("Model::" + parent).c_str());
    mox.EndField();
}

struct Node
{
    std::string name, type, parent;
};

// Groups of 25 nodes: a null with a 10-deep skeleton chain, a camera with
// its target or without, a light and a fan of nulls; every fourth group's
// chain goes on below the previous group's, so chains reach 100 deep.
std::vector<Node> SceneNodes(int count)
{
    std::vector<Node> nodes;
    std::string previousTip = "Scene";
    for (int g = 0; int(nodes.size()) < count; ++g) {
        std::string id = std::to_string(g);
        std::string top = g % 4 == 0 ? "Scene" : previousTip;
        nodes.push_back({"Group" + id, "Null", top});
        std::string parent = "Group" + id;
        for (int b = 0; b < 10; ++b) {
            std::string bone = "Bone" + id + "_" + std::to_string(b);
            nodes.push_back({bone, b == 0 ? "Root" : "LimbNode", parent});
            parent = bone;
        }
        previousTip = parent;
        nodes.push_back({"Camera" + id, "Camera", "Scene"});
        nodes.push_back({"Target" + id, "Null", "Scene"});
        nodes.push_back({"Light" + id, "Light", "Scene"});
        for (int f = 0; f < 10; ++f)
            nodes.push_back({"Fan" + id + "_" + std::to_string(f), "Null", "Group" + id});
    }
    nodes.resize(std::size_t(count));
    return nodes;
}

std::string WriteScene(int count)
{
    std::string path = g_folder + "/scene" + std::to_string(count) + ".mox";
    std::vector<Node> nodes = SceneNodes(count);
    ZuMox mox;
    ZuMoxHeaderInfo info;
    info.m_version = 6000;
    if (!mox.FileCreateAt(path.c_str(), true, false, &info))
        return std::string();
    moxtest::WriteModelDefinitions(mox, count);
    mox.BeginField("Objects");
    mox.OpenFieldBlock();
    for (std::size_t i = 0; i < nodes.size(); ++i)
        Model(mox, nodes[i].name, nodes[i].type.c_str(), double(i % 7), 1.0);
    mox.EndFieldBlock();
    mox.BeginField("Connections");
    mox.OpenFieldBlock();
    for (const Node& node : nodes)
        Connect(mox, node.name, node.parent);
    // Half the cameras look at their target.
    for (const Node& node : nodes)
        if (node.type == "Camera" && std::atoi(node.name.c_str() + 6) % 2 == 0) {
            mox.BeginField("Connect");
            mox.WriteValueString("OP");
            mox.WriteValueString(("Model::Target" + node.name.substr(6)).c_str());
            mox.WriteValueString(("Model::" + node.name).c_str());
            mox.WriteValueString("LookAtProperty");
            mox.EndField();
        }
    mox.EndFieldBlock();
    mox.FinishSection();
    mox.FileClose();
    return path;
}

// The same names in the host, a third of them twice.
std::string WriteHostScene(int count)
{
    std::string path = g_folder + "/host" + std::to_string(count) + ".scene";
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out)
        return std::string();
    std::vector<Node> nodes = SceneNodes(count);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        std::fprintf(out, "node \"%s\" object dummy\n", nodes[i].name.c_str());
        if (i % 3 == 0)
            std::fprintf(out, "node \"%s\" object dummy\n", nodes[i].name.c_str());
    }
    std::fclose(out);
    return path;
}

std::string WriteMesh(int side)
{
    std::string path = g_folder + "/mesh.mox";
    ZuMox mox;
    ZuMoxHeaderInfo info;
    info.m_version = 6000;
    if (!mox.FileCreateAt(path.c_str(), true, false, &info))
        return std::string();
    moxtest::WriteModelDefinitions(mox, 1);
    mox.BeginField("Objects");
    mox.OpenFieldBlock();
    mox.BeginField("Model");
    mox.WriteValueString("Model::Grid");
    mox.WriteValueString("Mesh");
    mox.OpenFieldBlock();
    mox.WriteIntField("Version", 232);
    mox.BeginField("Vertices");
    for (int y = 0; y <= side; ++y)
        for (int x = 0; x <= side; ++x)
            for (double v : {double(x), double(y), 0.0})
                mox.WriteValueDouble(v);
    mox.EndField();
    mox.BeginField("PolygonVertexIndex");
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int a = y * (side + 1) + x;
            mox.WriteValueInt(a);
            mox.WriteValueInt(a + 1);
            mox.WriteValueInt(a + side + 2);
            mox.WriteValueInt(~(a + side + 1));
        }
    mox.EndField();
    mox.EndFieldBlock();
    mox.EndFieldBlock();
    mox.BeginField("Connections");
    mox.OpenFieldBlock();
    Connect(mox, "Grid", "Scene");
    mox.EndFieldBlock();
    mox.FinishSection();
    mox.FileClose();
    return path;
}

// The importer alone: the file read into a scene of a fresh manager.
void ReadAlone(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        auto* manager = ZuMoxSdkManager::Create();
        ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
        ZuMoxImporter* importer = manager->CreateImporter();
        if (!importer || !importer->Initialize(path.c_str()))
            state.SkipWithError("the importer refused the file");
        else
            importer->ImportScene(scene);
        manager->DestroyImporter(importer);
        state.PauseTiming();
        delete manager;
        state.ResumeTiming();
    }
}

sbhost::LoadedModule g_module;

// The host made afresh (with the host scene when one is given) outside the
// timing; then one import.
void ImportWhole(benchmark::State& state, const std::string& path, const std::string& hostScene)
{
    for (auto _ : state) {
        state.PauseTiming();
        sbhost::Reset();
        std::string error;
        if (!hostScene.empty() && !sbhost::LoadHostScene(hostScene.c_str(), &error))
            state.SkipWithError(error.c_str());
        state.ResumeTiming();
        if (sbhost::RunImport(g_module, path, true) != 1)
            state.SkipWithError("the import failed");
    }
    sbhost::Reset();
}

}  // namespace

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/sbimport-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    g_folder = pattern;
    // The options stay in memory: the user's registry store is never read.
    sbreg::UseStoreFile(nullptr);
    std::string error;
    if (!sbhost::ChooseTempFolder(g_folder.c_str(), &error) || !sbhost::LoadModule(SB_SCENEBRIDGE, g_module, error)) {
        std::fprintf(stderr, "import_bench: %s\n", error.c_str());
        return 1;
    }
    std::string scene = WriteScene(10000);
    std::string host = WriteHostScene(10000);
    std::string mesh = WriteMesh(1000);
    RegisterRatioCase(
        "import 10000 nodes", [scene](benchmark::State& s) { ReadAlone(s, scene); },
        [scene](benchmark::State& s) { ImportWhole(s, scene, ""); });
    RegisterRatioCase(
        "merge 10000 nodes", [scene](benchmark::State& s) { ReadAlone(s, scene); },
        [scene, host](benchmark::State& s) { ImportWhole(s, scene, host); });
    // Two rows of a size and its double each.
    for (int n : {5000, 10000})
        for (int size : {n, 2 * n}) {
            std::string file = size == 10000 ? scene : WriteScene(size);
            std::string name = "nodes from " + std::to_string(n) + " n=" + std::to_string(size);
            RegisterRatioCase(
                name, [file](benchmark::State& s) { ReadAlone(s, file); },
                [file](benchmark::State& s) { ImportWhole(s, file, ""); });
        }
    RegisterRatioCase(
        "import 1000000 polygons", [mesh](benchmark::State& s) { ReadAlone(s, mesh); },
        [mesh](benchmark::State& s) { ImportWhole(s, mesh, ""); });
    ScaleReporter reporter;
    int result = RunWithReporter(argc, argv, reporter);
    sbhost::UnloadModule(g_module);
    std::filesystem::remove_all(g_folder);
    return result;
}

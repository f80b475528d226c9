// Writing scenes as version 6 and version 5 MOX files against the bare
// field file.
//
// BM_Mox6StaticNodes/<binary>/<N>, BM_Mox5StaticNodes/<binary>/<N>: a scene
// of N static nodes (nulls in wide fans, 100-deep skeleton chains, cameras
// and lights); for version 5 each also has active limits, a user property
// and its default channels.
// - baseline: the fields and values of the file the writer wrote, walked
//   once outside the timing into flat arrays, written straight through ZuMox
//   into a new file of the same encoding;
// - ours: the writer creates the file and writes the scene.
//
// Counters: ours_ms, baseline_ms, ours_MBps and ratio = ours time / baseline
// time. Run with N = 1000 and 2000 (5000 and 10000 with --full): ours_ms(2N) /
// ours_ms(N) is the scaling.
//
// BM_Mox5Mesh/<binary>/<quads>/0, BM_Mox6Mesh/<binary>/<quads>/<by vertex>:
// one mesh of quads with normals by control point (by polygon vertex when
// <by vertex> is 1), indexed UVs by polygon vertex, materials by polygon and
// a shape moving a tenth of the points (100000 against 200000; --full 500000
// against 1000000).
// BM_Mox5Animation, BM_Mox6Animation/<binary>/<N>/<chains>: N nodes keyed in
// one take (nine transform curves and visibility, 100 keys each), flat or in
// chains of 100 (500 against 1000; --full 5000 against 10000).
// BM_Mox5Gobos, BM_Mox6Gobos/<binary>/<N>: N lights with gobo files of their
// own (1000 against 2000; --full 5000 against 10000).
// The same counters and baseline as above; the two writers on one scene
// give the version 5 writer's time over the version 6 writer's.
//
// BM_Mox5DeepChain/<N>: one chain of N nulls, binary (10000 against 20000;
// --full 50000 against 100000).
// BM_Mox5ClipNames/<N>: N textures in N folders, every file named wood.png,
// ascii (2000 against 4000; --full 10000 against 20000). Both report ours_ms
// alone: the ratio of the two sizes is the scaling.

#include "FieldFileBench.h"
#include "RatioReporter.h"
#include "io/ZuMox.h"
#include "io/ZuStreamOptionsMox.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNull.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "curves/ZuFCurve.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxShape.h"
#include "geometry/ZuMoxTexture.h"
#include "scene/ZuMoxTakeNode.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxNodeLimitsHelper.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSkeleton.h"
#include "writers/ZuMoxWriterMox.h"
#include "writers/ZuMoxWriterMox6.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;

// One field as the file holds it: its name, its values, its block.
struct Field
{
    std::string name;
    std::vector<char> types;
    std::vector<std::int64_t> ints;
    std::vector<double> doubles;
    std::vector<std::string> texts;
    bool block = false;
    std::vector<Field> children;
};

void Record(ZuMox& mox, std::vector<Field>& out)
{
    for (int i = 0; i < mox.GetFieldCount(); ++i) {
        std::string name = mox.GetFieldName(i);
        for (int k = 0; k < mox.GetFieldInstanceCount(name.c_str()) && mox.SelectField(i, k); ++k) {
            Field field;
            field.name = name;
            for (int v = mox.GetFieldValueCount(); v > 0; --v) {
                char type = mox.GetValueType();
                field.types.push_back(type);
                switch (type) {
                case 'C':
                    field.ints.push_back(mox.ReadValueChar());
                    break;
                case 'I':
                    field.ints.push_back(mox.ReadValueInt());
                    break;
                case 'L':
                    field.ints.push_back(mox.ReadValueInt64());
                    break;
                case 'D':
                case 'F':
                    field.doubles.push_back(mox.ReadValueDouble());
                    break;
                default: {
                    const char* text = mox.ReadValueString();
                    field.texts.push_back(text ? text : "");
                }
                }
            }
            if ((field.block = mox.FieldHasBlock()) && mox.EnterFieldBlock()) {
                Record(mox, field.children);
                mox.LeaveFieldBlock();
            }
            mox.EndReadField();
            out.push_back(std::move(field));
        }
    }
}

void Replay(ZuMox& mox, const std::vector<Field>& fields)
{
    for (const Field& field : fields) {
        mox.BeginField(field.name.c_str());
        std::size_t i = 0, d = 0, t = 0;
        for (char type : field.types) {
            switch (type) {
            case 'C':
                mox.WriteValueChar(static_cast<char>(field.ints[i++]));
                break;
            case 'I':
                mox.WriteValueInt(static_cast<int>(field.ints[i++]));
                break;
            case 'L':
                mox.WriteValueInt64(field.ints[i++]);
                break;
            case 'D':
            case 'F':
                mox.WriteValueDouble(field.doubles[d++]);
                break;
            default:
                mox.WriteValueString(field.texts[t++].c_str());
            }
        }
        if (field.block) {
            mox.OpenFieldBlock();
            Replay(mox, field.children);
            mox.CloseFieldBlock();
        }
        mox.EndField();
    }
}

struct StaticScene
{
    std::unique_ptr<ZuMoxSdkManager> manager;
    ZuMoxSceneContainer* scene = nullptr;
};

// Active limits and a user property with a value, as version 5 writes them.
void AddVersion5Extras(ZuMoxSdkManager* m, ZuMoxNode* node)
{
    ZuMoxNodeLimitsHelper limits(node->GetLimits());
    limits.SetAuto(0, false);
    limits.SetEnable(0, true);
    limits.SetMin(0, ZugeTVector(-1, -2, -3));
    limits.SetMax(0, ZugeTVector(1, 2, 3));
    if (ZuMoxCustomProperty* property = m->CreateNamedCustomProperty("Weight (Real)", "Real", "")) {
        property->SetFlag(ZuMoxCustomProperty::eFlagUser, true);
        property->SetDoubleValue(0.5);
        node->AddCustomProperty(property);
    }
}

StaticScene MakeScene(int count, bool extras = false)
{
    StaticScene s;
    s.manager.reset(ZuMoxSdkManager::Create());
    ZuMoxSdkManager* m = s.manager.get();
    s.scene = m->CreateSceneContainer();
    ZuMoxNode* root = s.scene->GetRootNode();
    ZuMoxNode* fan = nullptr;
    ZuMoxNode* chain = nullptr;
    for (int i = 0; i < count; ++i) {
        std::string name = "N";
        name += std::to_string(i);
        ZuMoxNode* node = m->CreateNode(name.c_str());
        if (extras)
            AddVersion5Extras(m, node);
        switch (i % 4) {
        case 0:
            node->SetNodeAttribute(m->CreateNull());
            if (i % 400 == 0 || !fan) {
                root->AddChild(node);
                fan = node;
            } else
                fan->AddChild(node);
            break;
        case 1: {
            ZuMoxSkeleton* skeleton = m->CreateSkeleton();
            skeleton->SetSkeletonType(i % 400 == 1 ? 0 : 2);
            node->SetNodeAttribute(skeleton);
            // Chains of 100 below the root.
            if (i % 400 == 1 || !chain)
                root->AddChild(node);
            else
                chain->AddChild(node);
            chain = node;
            break;
        }
        case 2:
            node->SetNodeAttribute(m->CreateCamera());
            root->AddChild(node);
            break;
        default:
            node->SetNodeAttribute(m->CreateLight());
            root->AddChild(node);
        }
    }
    return s;
}

// The writer against the bare write of the fields of its own file.
template <class Writer>
void AgainstBareWrite(benchmark::State& state, bool binary, ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene)
{
    ZuStreamOptionsMox* options = ZuStreamOptionsMox::Create();
    auto writeOurs = [&](const std::string& path) {
        Writer writer(manager, nullptr);
        writer.SetFileMode(binary ? Writer::eBinary : Writer::eAscii);
        return writer.FileCreate(path.c_str()) && writer.Write(scene, options);
    };
    // The fields of the writer's own file, walked once from its binary form.
    BenchFieldFile file("scene.mox", binary, [](ZuMox&) {});
    if (file.dir.empty() || !writeOurs(file.path)) {
        state.SkipWithError("no file");
        options->Destroy();
        return;
    }
    std::string walked = file.dir + "/walked.mox";
    std::vector<Field> fields;
    {
        Writer writer(manager, nullptr);
        writer.SetFileMode(Writer::eBinary);
        ZuMox mox;
        if (!writer.FileCreate(walked.c_str()) || !writer.Write(scene, options) ||
            !mox.FileOpen(walked.c_str(), false, true, nullptr)) {
            state.SkipWithError("no walk");
            options->Destroy();
            return;
        }
        Record(mox, fields);
    }
    file.size = static_cast<std::int64_t>(std::filesystem::file_size(file.path));
    std::string bare = file.dir + "/bare.mox";
    std::string ours = file.dir + "/ours.mox";
    RunAgainstBaseline(
        state, file,
        [&] {
            ZuMox mox;
            if (!mox.FileCreate(bare.c_str(), binary, false, nullptr))
                return std::string("bare file not created");
            Replay(mox, fields);
            mox.FileClose();
            return std::string();
        },
        [&] { return writeOurs(ours) ? std::string() : std::string("write failed"); });
    options->Destroy();
}

template <class Writer>
void StaticNodes(benchmark::State& state, bool extras)
{
    StaticScene s = MakeScene(static_cast<int>(state.range(1)), extras);
    AgainstBareWrite<Writer>(state, state.range(0) != 0, s.manager.get(), s.scene);
}

void BM_Mox6StaticNodes(benchmark::State& state)
{
    StaticNodes<ZuMoxWriterMox6>(state, false);
}

void BM_Mox5StaticNodes(benchmark::State& state)
{
    StaticNodes<ZuMoxWriterMox>(state, true);
}

// Times the version 5 writer alone on the scene.
void TimeVersion5(benchmark::State& state, ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene, bool binary)
{
    BenchFieldFile file("scene.mox", binary, [](ZuMox&) {});
    ZuStreamOptionsMox* options = ZuStreamOptionsMox::Create();
    using Clock = std::chrono::steady_clock;
    Clock::duration total{};
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        ZuMoxWriterMox writer(manager, nullptr);
        writer.SetFileMode(binary ? ZuMoxWriterMox::eBinary : ZuMoxWriterMox::eAscii);
        bool ok = !file.dir.empty() && writer.FileCreate(file.path.c_str()) && writer.Write(scene, options);
        total += Clock::now() - start;
        if (!ok) {
            state.SkipWithError("write failed");
            break;
        }
    }
    options->Destroy();
    state.counters["ours_ms"] = std::chrono::duration<double, std::milli>(total).count() / double(state.iterations());
}

void BM_Mox5DeepChain(benchmark::State& state)
{
    std::unique_ptr<ZuMoxSdkManager> manager(ZuMoxSdkManager::Create());
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNode* parent = scene->GetRootNode();
    for (int i = 0; i < state.range(0); ++i) {
        std::string name = "N";
        name += std::to_string(i);
        ZuMoxNode* node = manager->CreateNode(name.c_str());
        node->SetNodeAttribute(manager->CreateNull());
        parent->AddChild(node);
        parent = node;
    }
    TimeVersion5(state, manager.get(), scene, true);
}

void BM_Mox5ClipNames(benchmark::State& state)
{
    std::unique_ptr<ZuMoxSdkManager> manager(ZuMoxSdkManager::Create());
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    for (int i = 0; i < state.range(0); ++i) {
        std::string number = std::to_string(i);
        std::string name = "T", file = "/maps/";
        name += number;
        file += number;
        file += "/wood.png";
        ZuMoxTexture* texture = manager->CreateTexture(name.c_str());
        texture->SetFileName(file.c_str());
        scene->GetSceneContent()->AddTexture(texture);
    }
    TimeVersion5(state, manager.get(), scene, false);
}

// One mesh of quads on a grid 1000 wide: normals by control point or by
// polygon vertex, UVs by polygon vertex with indexes, materials by polygon
// over eight materials, one shape moving every tenth point.
StaticScene MakeMeshScene(int quads, bool normalsByPolygonVertex)
{
    StaticScene s;
    s.manager.reset(ZuMoxSdkManager::Create());
    ZuMoxSdkManager* m = s.manager.get();
    s.scene = m->CreateSceneContainer();
    const int width = 1000, height = quads / width;
    const int columns = width + 1, points = columns * (height + 1);
    ZuMoxMesh* mesh = m->CreateMesh();
    mesh->InitControlPoints(points);
    for (int i = 0; i < points; ++i)
        mesh->GetControlPoints()[i] = ZugeTVector(i % columns, i / columns, 0.001 * (i % 7), 1);
    ZuMoxLayer* layer = mesh->GetOrCreateLayer0();
    ZuMoxLayerElementNormal* normals = layer->GetOrCreateNormals();
    normals->SetMappingMode(normalsByPolygonVertex ? ZuMoxLayerElement::eByPolygonVertex
                                                   : ZuMoxLayerElement::eByVertice);
    normals->SetReferenceMode(ZuMoxLayerElement::eDirect);
    ZuMoxLayerElementUV* uvs = layer->GetOrCreateUVs();
    uvs->SetMappingMode(ZuMoxLayerElement::eByPolygonVertex);
    uvs->SetReferenceMode(ZuMoxLayerElement::eIndexToDirect);
    for (int i = 0; i < points; ++i) {
        if (!normalsByPolygonVertex)
            normals->GetDirectArray().Add(ZugeTVector(0, 0, 1, 0));
        uvs->GetDirectArray().Add(ZugeTVector2(double(i % columns) / width, double(i / columns) / height));
    }
    ZuMoxLayerElementMaterial* materials = layer->GetOrCreateMaterials();
    materials->SetMappingMode(ZuMoxLayerElement::eByPolygon);
    materials->SetReferenceMode(ZuMoxLayerElement::eIndexToDirect);
    for (int i = 0; i < 8; ++i) {
        std::string name = "M";
        name += std::to_string(i);
        materials->GetDirectArray().Add(m->CreateMaterial(name.c_str()));
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int corner = y * columns + x;
            mesh->BeginPolygon();
            for (int v : {corner, corner + 1, corner + columns + 1, corner + columns}) {
                mesh->AddPolygon(v);
                uvs->GetIndexArray().Add(v);
                if (normalsByPolygonVertex)
                    normals->GetDirectArray().Add(ZugeTVector(0, 0.001 * (v % 7), 1, 0));
            }
            mesh->EndPolygon();
            materials->GetIndexArray().Add((x + y) % 8);
        }
    ZuMoxShape* shape = m->CreateShape();
    shape->InitControlPoints(points);
    for (int i = 0; i < points; ++i) {
        ZugeTVector p = mesh->GetControlPoints()[i];
        shape->GetControlPoints()[i] = i % 10 == 0 ? ZugeTVector(p[0], p[1], p[2] + 1, 1) : p;
    }
    mesh->AddShape(shape, "Lift");
    ZuMoxNode* node = m->CreateNode("Grid");
    node->SetNodeAttribute(mesh);
    s.scene->GetRootNode()->AddChild(node);
    return s;
}

// Nodes keyed in one take, T, R and S with 100 keys a curve and their
// visibility; flat below the root or in chains of 100.
StaticScene MakeAnimatedScene(int count, bool chains)
{
    StaticScene s;
    s.manager.reset(ZuMoxSdkManager::Create());
    ZuMoxSdkManager* m = s.manager.get();
    s.scene = m->CreateSceneContainer();
    ZuMoxNode* root = s.scene->GetRootNode();
    std::vector<ZuMoxNode*> nodes;
    ZuMoxNode* parent = root;
    for (int i = 0; i < count; ++i) {
        std::string name = "A";
        name += std::to_string(i);
        ZuMoxNode* node = m->CreateNode(name.c_str());
        node->SetNodeAttribute(m->CreateNull());
        if (!chains || i % 100 == 0)
            parent = root;
        parent->AddChild(node);
        if (chains)
            parent = node;
        nodes.push_back(node);
    }
    s.scene->AddTakeToAll("Take 001");
    for (ZuMoxNode* node : nodes) {
        if (!node->SetCurrentTakeNode("Take 001"))
            continue;
        ZuMoxTakeNode* take = node->GetCurrentTakeNode();
        ZuFCurve* curves[] = {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                              take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ(),
                              take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ(),
                              take->GetVisibility()};
        for (int c = 0; c < 10; ++c) {
            if (!curves[c])
                continue;
            curves[c]->ResizeKeyBuffer(100);
            for (int k = 0; k < 100; ++k) {
                ZuTime time;
                time.SetFromSeconds(k / 30.0);
                curves[c]->KeyAppend(time, c == 9 ? float(k % 2) : float(c + k * 0.25));
            }
        }
    }
    s.scene->MakeTakeCurrent("Take 001");
    return s;
}

// Lights, each with a gobo file of its own.
StaticScene MakeGoboScene(int count)
{
    StaticScene s;
    s.manager.reset(ZuMoxSdkManager::Create());
    ZuMoxSdkManager* m = s.manager.get();
    s.scene = m->CreateSceneContainer();
    for (int i = 0; i < count; ++i) {
        std::string name = "L", file = "gobos/g";
        name += std::to_string(i);
        file += std::to_string(i);
        file += ".png";
        ZuMoxLight* light = m->CreateLight();
        light->SetFileName(file.c_str());
        ZuMoxNode* node = m->CreateNode(name.c_str());
        node->SetNodeAttribute(light);
        s.scene->GetRootNode()->AddChild(node);
    }
    return s;
}

template <class Writer>
void BM_Mesh(benchmark::State& state)
{
    StaticScene s = MakeMeshScene(static_cast<int>(state.range(1)), state.range(2) != 0);
    AgainstBareWrite<Writer>(state, state.range(0) != 0, s.manager.get(), s.scene);
}

template <class Writer>
void BM_Animation(benchmark::State& state)
{
    StaticScene s = MakeAnimatedScene(static_cast<int>(state.range(1)), state.range(2) != 0);
    AgainstBareWrite<Writer>(state, state.range(0) != 0, s.manager.get(), s.scene);
}

template <class Writer>
void BM_Gobos(benchmark::State& state)
{
    StaticScene s = MakeGoboScene(static_cast<int>(state.range(1)));
    AgainstBareWrite<Writer>(state, state.range(0) != 0, s.manager.get(), s.scene);
}

}  // namespace

int main(int argc, char** argv)
{
    // Sizes of about a second a case; `--full` the sizes these rows were
    // measured at first, five times and ten times as large.
    const bool full = TakeFullFlag(argc, argv);
    auto sized = [full](std::int64_t n, int by) { return full ? n : n / by; };
    auto once = [](benchmark::internal::Benchmark* bench, int iterations) {
        bench->Unit(benchmark::kMillisecond)->Iterations(iterations)->Repetitions(1);
    };
    once(benchmark::RegisterBenchmark("BM_Mox5Mesh", BM_Mesh<ZuMoxWriterMox>)
             ->ArgsProduct({{1, 0}, {sized(500000, 5), sized(1000000, 5)}, {0}}),
         3);
    once(benchmark::RegisterBenchmark("BM_Mox6Mesh", BM_Mesh<ZuMoxWriterMox6>)
             ->ArgsProduct({{1, 0}, {sized(500000, 5), sized(1000000, 5)}, {0, 1}}),
         3);
    once(benchmark::RegisterBenchmark("BM_Mox5Animation", BM_Animation<ZuMoxWriterMox>)
             ->ArgsProduct({{1, 0}, {sized(5000, 10), sized(10000, 10)}, {0, 1}}),
         1);
    once(benchmark::RegisterBenchmark("BM_Mox6Animation", BM_Animation<ZuMoxWriterMox6>)
             ->ArgsProduct({{1, 0}, {sized(5000, 10), sized(10000, 10)}, {0, 1}}),
         1);
    once(benchmark::RegisterBenchmark("BM_Mox5Gobos", BM_Gobos<ZuMoxWriterMox>)
             ->ArgsProduct({{1, 0}, {sized(5000, 5), sized(10000, 5)}}),
         3);
    once(benchmark::RegisterBenchmark("BM_Mox6Gobos", BM_Gobos<ZuMoxWriterMox6>)
             ->ArgsProduct({{1, 0}, {sized(5000, 5), sized(10000, 5)}}),
         3);
    once(benchmark::RegisterBenchmark("BM_Mox6StaticNodes", BM_Mox6StaticNodes)
             ->ArgsProduct({{1, 0}, {sized(5000, 5), sized(10000, 5)}}),
         3);
    once(benchmark::RegisterBenchmark("BM_Mox5StaticNodes", BM_Mox5StaticNodes)
             ->ArgsProduct({{1, 0}, {sized(5000, 5), sized(10000, 5)}}),
         3);
    once(benchmark::RegisterBenchmark("BM_Mox5DeepChain", BM_Mox5DeepChain)
             ->Arg(sized(50000, 5))
             ->Arg(sized(100000, 5)),
         3);
    once(benchmark::RegisterBenchmark("BM_Mox5ClipNames", BM_Mox5ClipNames)
             ->Arg(sized(10000, 5))
             ->Arg(sized(20000, 5)),
         3);
    return RunWithRatios(argc, argv);
}

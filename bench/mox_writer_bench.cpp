// Writing scenes as version 6 MOX files against the bare field file.
//
// BM_Mox6StaticNodes/<binary>/<N>: a scene of N static nodes (nulls in wide
// fans, 100-deep skeleton chains, cameras and lights), each with its
// property block.
// - baseline: the fields and values of the file the writer wrote, walked
//   once outside the timing into flat arrays, written straight through ZuMox
//   into a new file of the same encoding;
// - ours: ZuMoxWriterMox6 creates the file and writes the scene.
//
// Counters: ours_ms, baseline_ms, ours_MBps and ratio = ours time / baseline
// time. Run with N = 5000 and 10000: ours_ms(2N) / ours_ms(N) is the scaling.

#include "FieldFileBench.h"
#include "io/ZuMox.h"
#include "io/ZuStreamOptionsMox.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNull.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxSkeleton.h"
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

StaticScene MakeScene(int count)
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

void BM_Mox6StaticNodes(benchmark::State& state)
{
    const bool binary = state.range(0) != 0;
    const int count = static_cast<int>(state.range(1));
    StaticScene s = MakeScene(count);
    ZuStreamOptionsMox* options = ZuStreamOptionsMox::Create();
    auto writeOurs = [&](const std::string& path) {
        ZuMoxWriterMox6 writer(s.manager.get(), nullptr);
        writer.SetFileMode(binary ? ZuMoxWriterMox6::eBinary : ZuMoxWriterMox6::eAscii);
        return writer.FileCreate(path.c_str()) && writer.Write(s.scene, options);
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
        ZuMoxWriterMox6 writer(s.manager.get(), nullptr);
        writer.SetFileMode(ZuMoxWriterMox6::eBinary);
        ZuMox mox;
        if (!writer.FileCreate(walked.c_str()) || !writer.Write(s.scene, options) ||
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

BENCHMARK(BM_Mox6StaticNodes)
    ->ArgsProduct({{1, 0}, {5000, 10000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

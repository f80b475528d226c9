// The scene file's share of reading a MOX file: 100,000 version 6 "Model"
// objects, each with a "Properties60" block of eight properties of mixed
// types, read from memory.
// - A: each object registered (name and handle) and its block read into an
//   object that holds its properties already, against a bare walk of the
//   same file that reads every field and every value;
// - B: the same with a creator that holds nothing, so that every property
//   is made;
// each also at 100,000 over 50,000 objects. And the two containers the
// reader fills one entry at a time:
// - the name map with a lookup after each addition, in file order, against
//   a std::multimap, and at 200,000 over 100,000 names;
// - one object reading a block of 20,000 properties over one of 10,000.
// The MOX reader over 100,000 version 5 "Model" objects with properties,
// from memory (so nothing is written back), against the bare walk of the
// same file:
// - the read options by the content scan of section 0;
// - the read options from the Summary of the same file with it appended,
//   section 0 left unparsed;
// - the read through its fixed steps;
// each also at 100,000 over 50,000 models.
// The "Takes" section of 10,000 animated nodes, each with "Transform" T, R
// and S (nine curves of 100 keys) and visibility in one take, read into take
// nodes: the version 6 layout with the nodes flat below the root and as one
// chain through "Connections", and the version 5 layout flat, each in binary
// and ascii against the bare walk of the same bytes, and each at 10,000
// over 5,000 nodes.
// 10,000 static nodes, each a null with a property block and default-take
// channels: the version 5 layout with "Children" lists (one node listing all
// the others, and each node listing the next as one chain) and the version 6
// layout as objects only, each in binary and ascii against the bare walk of
// the same bytes, and each at 10,000 over 5,000 nodes.
// A version 6 mesh of 1,000,000 quads on a grid of about 1,000,000 points,
// with normals by polygon vertex, UVs by index and materials by polygon, in
// binary and ascii against the bare walk, and at 1,000,000 over 500,000.
// The import road (take count, import options, import, options destroyed)
// over the file of 100,000 version 5 models with its Summary, against the
// reader's own read options and read of the same file; and the same over an
// encrypted copy without a Summary, where the road scans the content twice.
// The heap a read of a version 6 file of 10,000 static nodes (as above,
// binary) holds, and a million nodes at that rate over 8 GB; with `--full`
// also the read of 1,000,000 such nodes, the scene then destroyed.
// These are the sizes of `--full`; by default the scaling read, the takes,
// the static nodes and the import road run at a fifth of them and the mesh
// at a quarter, so that a side takes about a second.

#include "RatioReporter.h"

#include "base/ZuNameMap.h"
#include "base/ZuString.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveKey.h"
#include "curves/ZuFCurveNode.h"
#include "geometry/ZuMoxMesh.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxHeaderInfo.h"
#include "io/ZuMoxImporter.h"
#include "io/ZuMoxReaderMox.h"
#include "io/ZuStreamOptionsMox.h"
#include "objects/ZuDataType.h"
#include "objects/ZuObject.h"
#include "objects/ZuProperty.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxTakeInfo.h"
#include "scene/ZuMoxSdkManager.h"
#include "tests/io/MoxModelFixture.h"
#include "tests/io/MoxSceneFixture.h"
#include "tests/io/MoxWalk.h"

#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>
#include <string>
#include <vector>

namespace {

using moxsdk_2005_08_beta1::IMoxObject;
using moxsdk_2005_08_beta1::ZuMox;
using moxsdk_2005_08_beta1::ZuMoxHeaderInfo;
using moxsdk_2005_08_beta1::ZuMoxReaderMox;
using moxsdk_2005_08_beta1::ZuMoxSceneContainer;
using moxsdk_2005_08_beta1::ZuMoxSdkManager;
using moxsdk_2005_08_beta1::ZuStreamOptionsMox;

// The eight properties every model carries.
void AddProperties(ZuObject* object)
{
    struct Row
    {
        const char* name;
        int code;
        const char* dataType;
    } rows[] = {
        {"Count", ZuPropertyInt, nullptr},
        {"Visible", ZuPropertyBool, nullptr},
        {"Weight", ZuPropertyDouble, nullptr},
        {"Mode", ZuPropertyEnum, nullptr},
        {"When", ZuPropertyTime, nullptr},
        {"Label", ZuPropertyString, nullptr},
        {"Lcl Translation", ZuPropertyVector3D, "Lcl Translation"},
        {"Color", ZuPropertyColorRGB, "Color"},
    };
    for (const Row& row : rows)
        object->CreateDynamicProperty(row.name, row.code, row.dataType ? FindDataType(row.dataType) : nullptr,
                                      row.dataType != nullptr, false, nullptr, false);
}

std::string ModelName(int index)
{
    char text[32];
    std::snprintf(text, sizeof text, "Model::Object%07d", index);
    return text;
}

// A file written through the scene-file object into a private folder, as bytes.
// With oldLayout the file is of the version 5 layout, and with summary the
// reader's content scan has appended its Summary. An encrypted file has its
// version in the header it is written with, and can take no Summary.
template <class Write>
std::string WriteBytes(Write write, bool oldLayout = false, bool summary = false, bool binary = true,
                       bool encrypted = false)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "sbbench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return std::string();
    std::string path = pattern + "/scene.mox";
    IMoxObject* file = IMoxObject::Create();
    file->SetOldLayout(oldLayout);
    std::string bytes;
    auto read = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    ZuMoxHeaderInfo info;
    info.m_version = oldLayout ? 5800 : 6000;
    if (file->FileCreate(path.c_str(), binary, encrypted, encrypted ? &info : nullptr)) {
        write(*file);
        file->FinishSection();
        file->FileClose();
        if (file->GetErrorCode() < 0)
            bytes = read();
    }
    file->Destroy();
    if (oldLayout && !encrypted && !bytes.empty()) {
        bytes = moxtest::WithVersion(bytes, 5000);
        std::ofstream(path, std::ios::binary) << bytes;
    }
    if (summary && !bytes.empty()) {
        ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
        ZuMoxReaderMox reader(manager, nullptr);
        ZuStreamOptionsMox* options = reader.FileOpen(path.c_str()) ? reader.GetReadOptions(nullptr, true) : nullptr;
        bytes = options && reader.FileClose() ? read() : std::string();
        if (options)
            options->Destroy();
        delete manager;
    }
    std::filesystem::remove_all(pattern);
    return bytes;
}

std::string ModelsFile(int count, bool oldLayout = false, bool summary = false, bool encrypted = false)
{
    ZuObject* model = new ZuObject;
    AddProperties(model);
    ZuString label("a label");
    model->FindProperty("Label")->SetValue(&label);
    double where[4] = {1, 2, 3, 0};
    model->FindProperty("Lcl Translation")->SetDoubleArray(where);
    std::string bytes = WriteBytes([&](IMoxObject& out) {
        for (int i = 0; i < count; ++i) {
            out.BeginField("Model");
            out.WriteValueString(ModelName(i).c_str());
            out.WriteValueString("Mesh");
            out.OpenFieldBlock();
            out.WriteIntField("Version", 232);
            model->FindProperty("Count")->SetInt(i);
            out.FieldWriteProperties(model);
            out.CloseFieldBlock();
            out.EndField();
        }
    }, oldLayout, summary && !encrypted, true, encrypted);
    model->Destroy();
    return bytes;
}

std::string PropertiesFile(int count)
{
    return WriteBytes([count](IMoxObject& out) {
        char name[32];
        out.BeginField("Properties60");
        out.OpenFieldBlock();
        for (int i = 0; i < count; ++i) {
            std::snprintf(name, sizeof name, "Property %06d", i);
            out.BeginField("Property");
            out.WriteValueString(name);
            out.WriteValueString("double");
            out.WriteValueString("");
            out.WriteValueDouble(i * 0.5);
            out.EndField();
        }
        out.CloseFieldBlock();
        out.EndField();
    });
}

// The files and the objects of one size, made once.
struct Models
{
    std::string bytes;
    std::vector<ZuObject*> objects;
};

Models& ModelsOf(int count)
{
    static std::map<int, Models> models;
    Models& made = models[count];
    if (made.bytes.empty()) {
        made.bytes = ModelsFile(count);
        for (int i = 0; i < count; ++i) {
            made.objects.push_back(new ZuObject);
            AddProperties(made.objects.back());
        }
    }
    return made;
}

// The bare walk of the bytes: every field and every value.
void WalkBytes(benchmark::State& state, const std::string& bytes)
{
    for (auto _ : state) {
        moxtest::WalkResult result = moxtest::MoxWalker().Walk(bytes.data(), bytes.size());
        if (!result.opened)
            state.SkipWithError("the file did not open");
        benchmark::DoNotOptimize(result.values);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}

void Walk(benchmark::State& state, int count)
{
    WalkBytes(state, ModelsOf(count).bytes);
}

// Case A with creator false, case B with creator true.
void ReadModels(benchmark::State& state, int count, bool create)
{
    Models& models = ModelsOf(count);
    std::vector<ZuObject*> made;
    for (auto _ : state) {
        std::vector<char> bytes(models.bytes.begin(), models.bytes.end());
        IMoxObject* file = IMoxObject::Create();
        if (!file->FileOpenMemory(bytes.data(), int(bytes.size()), false, true, nullptr))
            state.SkipWithError("the file did not open");
        int fields = file->GetFieldInstanceCount("Model");
        for (int i = 0; i < fields; ++i) {
            if (!file->FindField("Model"))
                break;
            const char* name = file->ReadValueString();
            ZuObject* object = create ? new ZuObject : models.objects[size_t(i)];
            if (create)
                made.push_back(object);
            file->RegisterObject(name, object);
            file->RegisterHandle(name, object);
            if (file->FieldHasBlock()) {
                file->EnterFieldBlock();
                file->FieldReadProperties(object, create ? object : nullptr);
                file->LeaveFieldBlock();
            }
            file->EndReadField();
        }
        file->Destroy();
        state.PauseTiming();
        if (create && (made.empty() || made.back()->GetPropertyCount() != 8))
            state.SkipWithError("the properties were not made");
        for (ZuObject* object : made)
            object->Destroy();
        made.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(models.bytes.size()));
}

// The version 5 files, without and with their Summary, made once.
const std::string& Version5File(int count, bool summary)
{
    static std::map<std::pair<int, bool>, std::string> files;
    std::string& bytes = files[{count, summary}];
    if (bytes.empty())
        bytes = ModelsFile(count, true, summary);
    return bytes;
}

void WalkVersion5(benchmark::State& state, int count, bool summary)
{
    WalkBytes(state, Version5File(count, summary));
}

enum class ReaderStep
{
    Options,
    Read,
};

// The reader over a scene-file object opened on the bytes in memory, which
// it never writes: one copy serves every run.
void RunReader(benchmark::State& state, int count, bool summary, ReaderStep step)
{
    const std::string& file = Version5File(count, summary);
    std::vector<char> bytes(file.begin(), file.end());
    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    for (auto _ : state) {
        IMoxObject* in = IMoxObject::Create();
        if (!in->FileOpenMemory(bytes.data(), int(bytes.size()), false, false, nullptr))
            state.SkipWithError("the file did not open");
        ZuMoxReaderMox reader(manager, nullptr);
        ZuStreamOptionsMox* options = reader.GetReadOptions(in, true);
        if (!options || options->GetContentCount(0) != count)
            state.SkipWithError("no options");
        if (step == ReaderStep::Read && options && !reader.Read(scene, options, in))
            state.SkipWithError("the read failed");
        if (options)
            options->Destroy();
        in->Destroy();
    }
    delete manager;
    if (bytes != std::vector<char>(file.begin(), file.end()))
        state.SkipWithError("the bytes were written");
    state.SetBytesProcessed(state.iterations() * std::int64_t(file.size()));
}

std::vector<std::string> Names(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(ModelName(i));
    return names;
}

void NameMapAddAndFind(benchmark::State& state, int count)
{
    std::vector<std::string> names = Names(count);
    for (auto _ : state) {
        ZuNameMap map(20);
        map.SetExact(true);
        for (const std::string& name : names) {
            map.Add(name.c_str(), &map);
            benchmark::DoNotOptimize(map.Find(name.c_str()));
        }
    }
}

void MultimapAddAndFind(benchmark::State& state, int count)
{
    std::vector<std::string> names = Names(count);
    for (auto _ : state) {
        std::multimap<std::string, void*> map;
        for (const std::string& name : names) {
            map.emplace(name, &map);
            benchmark::DoNotOptimize(map.find(name));
        }
    }
}

void ReadManyProperties(benchmark::State& state, int count)
{
    static std::map<int, std::string> files;
    std::string& file = files[count];
    if (file.empty())
        file = PropertiesFile(count);
    for (auto _ : state) {
        std::vector<char> bytes(file.begin(), file.end());
        IMoxObject* in = IMoxObject::Create();
        in->FileOpenMemory(bytes.data(), int(bytes.size()), false, true, nullptr);
        ZuObject* object = new ZuObject;
        in->FieldReadProperties(object, object);
        in->Destroy();
        state.PauseTiming();
        if (object->GetPropertyCount() != count)
            state.SkipWithError("the properties were not made");
        object->Destroy();
        state.ResumeTiming();
    }
}


// ---------------------------------------------------------------------------
// Takes of an animated scene

enum class TakeScene
{
    Flat6,
    Chain6,
    Flat5,
};

std::string NodeName(int index)
{
    char text[32];
    std::snprintf(text, sizeof text, "Model::Node%07d", index);
    return text;
}

// One channel of 100 keys below the parent, or a root channel.
ZuFCurveNode* KeyedChannel(const char* name, ZuFCurveNode* parent, bool keyed)
{
    ZuFCurveNode* node = new ZuFCurveNode(name, name, nullptr, 0, 0);
    if (keyed) {
        ZuFCurve* curve = ZuFCurve::Create();
        for (int k = 0; k < 100; ++k) {
            ZuFCurveKey key;
            ZuTime time(std::int64_t(k) * 1539538600);
            key.Set(time, float(k % 7) * 0.5f, ZuFCurveKey::eInterpolationCubic, ZuFCurveKey::eTangentAuto, 0, 0, 0,
                    1.0f / 3, 1.0f / 3, 0, 0);
            curve->KeyInsert(time, key);
        }
        node->SetFCurve(curve, true);
    }
    if (parent)
        parent->Add(node);
    return node;
}

std::string TakesFile(int count, TakeScene kind, bool binary)
{
    ZuFCurveNode* transform = KeyedChannel("Transform", nullptr, false);
    for (const char* part : {"T", "R", "S"}) {
        ZuFCurveNode* vector = KeyedChannel(part, transform, false);
        for (const char* axis : {"X", "Y", "Z"})
            KeyedChannel(axis, vector, true);
    }
    ZuFCurveNode* visibility = KeyedChannel("Visibility", nullptr, true);
    std::string bytes = WriteBytes([&](IMoxObject& out) {
        if (kind != TakeScene::Flat5) {
            out.BeginField("Connections");
            out.OpenFieldBlock();
            for (int i = 0; i < count; ++i) {
                out.BeginField("Connect");
                out.WriteValueString("OO");
                out.WriteValueString(NodeName(i).c_str());
                out.WriteValueString(kind == TakeScene::Chain6 && i > 0 ? NodeName(i - 1).c_str() : "Model::Scene");
                out.EndField();
            }
            out.CloseFieldBlock();
            out.EndField();
        }
        out.BeginField("Takes");
        out.OpenFieldBlock();
        out.BeginField("Take");
        out.WriteValueString("Take 001");
        out.OpenFieldBlock();
        for (int i = 0; i < count; ++i) {
            out.BeginField("Model");
            out.WriteValueString(NodeName(i).c_str());
            out.OpenFieldBlock();
            transform->StoreToFieldFile(out, false, false, false, "Channel", true, false);
            visibility->StoreToFieldFile(out, false, false, false, "Channel", true, false);
            out.CloseFieldBlock();
            out.EndField();
        }
        out.CloseFieldBlock();
        out.EndField();
        out.CloseFieldBlock();
        out.EndField();
    }, false, false, binary);
    ZuFCurveNode::Destroy(transform);
    ZuFCurveNode::Destroy(visibility);
    return bytes;
}

const std::string& TakesBytes(int count, TakeScene kind, bool binary)
{
    static std::map<std::tuple<int, TakeScene, bool>, std::string> files;
    std::string& bytes = files[{count, kind, binary}];
    if (bytes.empty())
        bytes = TakesFile(count, kind, binary);
    return bytes;
}

// The object readers replaced by the nodes the file animates: registered,
// and in the version 5 layout below the root.
class AnimatedReader : public ZuMoxReaderMox
{
public:
    AnimatedReader(ZuMoxSdkManager* manager, int count) : ZuMoxReaderMox(manager, nullptr), m_count(count) {}

protected:
    bool ReadObjects(ZuMoxSceneContainer*, ZuArrayTemplate<DefinitionEntry*>&) override
    {
        for (int i = 0; i < m_count; ++i)
            RegisterModel(m_manager->CreateNode(NodeName(i).c_str()));
        return true;
    }
    bool ReadModels(ZuMoxSceneContainer* scene) override
    {
        for (int i = 0; i < m_count; ++i) {
            moxsdk_2005_08_beta1::ZuMoxNode* node = m_manager->CreateNode(NodeName(i).c_str());
            scene->GetRootNode()->AddChild(node);
            RegisterModel(node);
        }
        return true;
    }

private:
    int m_count;
};

void WalkTakes(benchmark::State& state, int count, TakeScene kind, bool binary)
{
    WalkBytes(state, TakesBytes(count, kind, binary));
}

void ReadTakes(benchmark::State& state, int count, TakeScene kind, bool binary)
{
    const std::string& file = TakesBytes(count, kind, binary);
    std::vector<char> bytes(file.begin(), file.end());
    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuStreamOptionsMox* options = ZuStreamOptionsMox::Create();
    options->SetOption(moxsdk_2005_08_beta1::eMoxOptionAnimation, true);
    auto* take = new moxsdk_2005_08_beta1::ZuMoxTakeInfo;
    take->mName = "Take 001";
    take->mImportName = "Take 001";
    options->mTakeInfo.Add(take);
    options->mCurrentTakeName = "Take 001";
    for (auto _ : state) {
        IMoxObject* in = IMoxObject::Create();
        if (!in->FileOpenMemory(bytes.data(), int(bytes.size()), false, true, nullptr))
            state.SkipWithError("the file did not open");
        in->SetOldLayout(kind == TakeScene::Flat5);
        AnimatedReader reader(manager, count);
        if (!reader.Read(scene, options, in))
            state.SkipWithError("the read failed");
        in->Destroy();
        state.PauseTiming();
        moxsdk_2005_08_beta1::ZuMoxNode* last = reader.FindModel(NodeName(count - 1).c_str());
        bool placed = last && (kind == TakeScene::Chain6 ? last->GetParent() != nullptr
                                                         : last->GetParent() == scene->GetRootNode());
        if (!placed || last->GetTakeNodeCount() != 2)
            state.SkipWithError("the take was not read");
        state.ResumeTiming();
    }
    options->Destroy();
    delete manager;
    state.SetBytesProcessed(state.iterations() * std::int64_t(file.size()));
}

// ---------------------------------------------------------------------------
// Static nodes and a large mesh, read whole

// A fresh scene for each read, made and freed outside the timing; the
// reader is told the layout.
template <class Check>
void ReadWhole(benchmark::State& state, const std::string& file, bool oldLayout, Check check)
{
    std::vector<char> bytes(file.begin(), file.end());
    for (auto _ : state) {
        state.PauseTiming();
        ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
        ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
        ZuStreamOptionsMox* options = ZuStreamOptionsMox::Create();
        state.ResumeTiming();
        const char* fault = nullptr;
        {
            IMoxObject* in = IMoxObject::Create();
            if (!in->FileOpenMemory(bytes.data(), int(bytes.size()), false, true, nullptr))
                fault = "the file did not open";
            in->SetOldLayout(oldLayout);
            ZuMoxReaderMox reader(manager, nullptr);
            if (!fault && !reader.Read(scene, options, in))
                fault = "the read failed";
            in->Destroy();
            state.PauseTiming();
            if (!fault)
                fault = check(reader, scene);
        }
        options->Destroy();
        delete manager;
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(file.size()));
}

enum class StaticLayout
{
    Flat5,
    Chain5,
    Objects6,
};

std::string PlainNodeName(int index)
{
    return NodeName(index).substr(std::strlen("Model::"));
}

std::string StaticNodesFile(int count, StaticLayout layout, bool binary)
{
    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    // One node's channels serve every model: a node made for each would
    // take longer than the file at a million nodes.
    ZuFCurveNode* channels = manager->CreateNode("ChannelSource")->GetDefaultTakeNode()->GetRootCurveNode();
    moxtest::ModelFileRecipe recipe;
    recipe.oldLayout = layout != StaticLayout::Objects6;
    recipe.binary = binary;
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> children;
        if (layout == StaticLayout::Chain5 && i + 1 < count)
            children.push_back(PlainNodeName(i + 1));
        if (layout == StaticLayout::Flat5 && i == 0)
            for (int k = 1; k < count; ++k)
                children.push_back(PlainNodeName(k));
        recipe.objects.push_back(moxtest::Model(PlainNodeName(i), [channels, children](ZuMox& m) {
            moxtest::Int(m, "Version", 232);
            moxtest::Text(m, "Type", "Null");
            if (!children.empty()) {
                m.BeginField("Children");
                for (const std::string& child : children)
                    m.WriteValueString(child.c_str());
                m.EndField();
            }
            moxtest::Block(m, "Properties60", [](ZuMox& b) {
                moxtest::Property(b, "Lcl Translation", "Lcl Translation", "A+", {1, 2, 3});
                moxtest::Property(b, "Lcl Rotation", "Lcl Rotation", "A+", {0, 45, 0});
                moxtest::Property(b, "Lcl Scaling", "Lcl Scaling", "A+", {1, 1, 1});
                moxtest::Property(b, "Visibility", "Visibility", "A+", {1});
                moxtest::Property(b, "Size", "double", "", {100});
            });
            for (int k = 0; k < channels->GetCount(); ++k)
                channels->Get(k)->StoreToFieldFile(m, true, true, false, "Channel", true, false);
        }));
    }
    ScratchDir dir;
    std::string bytes = moxtest::WriteModelFile(dir, recipe);
    delete manager;
    return bytes;
}

const std::string& StaticNodesBytes(int count, StaticLayout layout, bool binary)
{
    static std::map<std::tuple<int, StaticLayout, bool>, std::string> files;
    std::string& bytes = files[{count, layout, binary}];
    if (bytes.empty())
        bytes = StaticNodesFile(count, layout, binary);
    return bytes;
}

void WalkStaticNodes(benchmark::State& state, int count, StaticLayout layout, bool binary)
{
    WalkBytes(state, StaticNodesBytes(count, layout, binary));
}

void ReadStaticNodes(benchmark::State& state, int count, StaticLayout layout, bool binary)
{
    ReadWhole(state, StaticNodesBytes(count, layout, binary), layout != StaticLayout::Objects6,
              [=](ZuMoxReaderMox& reader, ZuMoxSceneContainer* scene) -> const char* {
                  moxsdk_2005_08_beta1::ZuMoxNode* root = scene->GetRootNode();
                  moxsdk_2005_08_beta1::ZuMoxNode* last = reader.FindModel(NodeName(count - 1).c_str());
                  if (!last)
                      return "the nodes were not read";
                  // Without connections the version 6 nodes stay out of the tree.
                  bool placed = layout == StaticLayout::Objects6 ||
                                (root->GetChildCount(true) == count && root->GetChildCount() == 1);
                  return placed ? nullptr : "the nodes were not placed";
              });
}

// The heap in use, from the allocator's own counts.
std::size_t HeapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The heap a read of the version 6 static nodes holds once it is done, the
// file's bytes not counted, a node's share of it, and at that share a
// million nodes over the 8 GB they may take; then the scene is destroyed.
void StaticNodesHeap(benchmark::State& state, int count)
{
    const std::string& file = StaticNodesBytes(count, StaticLayout::Objects6, true);
    std::vector<char> bytes(file.begin(), file.end());
    double held = 0.0;
    for (auto _ : state) {
        std::size_t before = HeapInUse();
        ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
        ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
        ZuStreamOptionsMox* options = ZuStreamOptionsMox::Create();
        IMoxObject* in = IMoxObject::Create();
        const char* fault = in->FileOpenMemory(bytes.data(), int(bytes.size()), false, true, nullptr)
                                ? nullptr
                                : "the file did not open";
        {
            ZuMoxReaderMox reader(manager, nullptr);
            if (!fault && !reader.Read(scene, options, in))
                fault = "the read failed";
            if (!fault && !reader.FindModel(NodeName(count - 1).c_str()))
                fault = "the nodes were not read";
            held = std::max(held, double(HeapInUse() - before));
        }
        in->Destroy();
        options->Destroy();
        delete manager;
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
    }
    double million = held / count * 1e6;
    state.counters["KB_per_node"] = held / count / 1e3;
    state.counters["GB"] = million / 1e9;
    state.counters["ratio"] = million / 8e9;
}

// A grid of rows by 1,000 quads.
constexpr int kGridColumns = 1000;

std::string GridFile(int rows, bool binary)
{
    moxtest::ModelFileRecipe recipe;
    recipe.binary = binary;
    recipe.objects.push_back(moxtest::Model("Grid", [rows](ZuMox& m) {
        const int across = kGridColumns + 1;
        auto quads = [&](auto corner) {
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < kGridColumns; ++c) {
                    int a = r * across + c;
                    corner(a, false);
                    corner(a + 1, false);
                    corner(a + across + 1, false);
                    corner(a + across, true);
                }
        };
        auto element = [&](const char* name, const char* mapping, const char* reference, auto data) {
            m.BeginField(name);
            m.WriteValueInt(0);
            m.OpenFieldBlock();
            moxtest::Int(m, "Version", 101);
            moxtest::Text(m, "MappingInformationType", mapping);
            moxtest::Text(m, "ReferenceInformationType", reference);
            data();
            m.EndFieldBlock();
        };
        moxtest::Int(m, "Version", 232);
        moxtest::Int(m, "GeometryVersion", 124);
        m.BeginField("Vertices");
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c < across; ++c) {
                m.WriteValueDouble(c);
                m.WriteValueDouble(r);
                m.WriteValueDouble(0);
            }
        m.EndField();
        m.BeginField("PolygonVertexIndex");
        quads([&](int point, bool last) { m.WriteValueInt(last ? -point - 1 : point); });
        m.EndField();
        element("LayerElementNormal", "ByPolygonVertex", "Direct", [&] {
            m.BeginField("Normals");
            quads([&](int, bool) {
                m.WriteValueDouble(0);
                m.WriteValueDouble(0);
                m.WriteValueDouble(1);
            });
            m.EndField();
        });
        element("LayerElementUV", "ByPolygonVertex", "IndexToDirect", [&] {
            m.BeginField("UV");
            for (int r = 0; r <= rows; ++r)
                for (int c = 0; c < across; ++c) {
                    m.WriteValueDouble(double(c) / kGridColumns);
                    m.WriteValueDouble(double(r) / rows);
                }
            m.EndField();
            m.BeginField("UVIndex");
            quads([&](int point, bool) { m.WriteValueInt(point); });
            m.EndField();
        });
        element("LayerElementMaterial", "ByPolygon", "IndexToDirect", [&] {
            m.BeginField("Materials");
            for (int p = 0; p < rows * kGridColumns; ++p)
                m.WriteValueInt(p % 2);
            m.EndField();
        });
        m.BeginField("Layer");
        m.WriteValueInt(0);
        m.OpenFieldBlock();
        moxtest::Int(m, "Version", 100);
        for (const char* type : {"LayerElementNormal", "LayerElementUV", "LayerElementMaterial"})
            moxtest::Block(m, "LayerElement", [type](ZuMox& b) {
                moxtest::Text(b, "Type", type);
                moxtest::Int(b, "TypedIndex", 0);
            });
        m.EndFieldBlock();
    }));
    ScratchDir dir;
    return moxtest::WriteModelFile(dir, recipe);
}

const std::string& GridBytes(int rows, bool binary)
{
    static std::map<std::pair<int, bool>, std::string> files;
    std::string& bytes = files[{rows, binary}];
    if (bytes.empty())
        bytes = GridFile(rows, binary);
    return bytes;
}

void WalkGrid(benchmark::State& state, int rows, bool binary)
{
    WalkBytes(state, GridBytes(rows, binary));
}

void ReadGrid(benchmark::State& state, int rows, bool binary)
{
    ReadWhole(state, GridBytes(rows, binary), false,
              [rows](ZuMoxReaderMox& reader, ZuMoxSceneContainer*) -> const char* {
                  moxsdk_2005_08_beta1::ZuMoxNode* grid = reader.FindModel("Model::Grid");
                  auto* mesh = grid ? dynamic_cast<moxsdk_2005_08_beta1::ZuMoxMesh*>(grid->GetNodeAttribute()) : nullptr;
                  if (!mesh || mesh->GetPolygonCount() != rows * kGridColumns)
                      return "the mesh was not read";
                  return nullptr;
              });
}

// ---------------------------------------------------------------------------
// The import road

// The file of 100,000 version 5 models on disk: plain with its Summary, or
// an encrypted copy, to which no Summary can be written back.
const std::string& ModelsFilePath(int count, bool encrypted)
{
    static ScratchDir dir;
    static std::map<std::pair<int, bool>, std::string> paths;
    std::string& path = paths[{count, encrypted}];
    if (path.empty()) {
        path = dir.Path("models" + std::to_string(count) + (encrypted ? "e" : "") + ".mox");
        std::ofstream(path, std::ios::binary)
            << (encrypted ? ModelsFile(count, true, false, true) : Version5File(count, true));
    }
    return path;
}

template <class Run>
void RunOnFile(benchmark::State& state, int count, bool encrypted, Run run)
{
    const std::string& path = ModelsFilePath(count, encrypted);
    for (auto _ : state) {
        state.PauseTiming();
        ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
        ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
        state.ResumeTiming();
        const char* fault = run(manager, scene, path.c_str());
        state.PauseTiming();
        if (!fault && scene->GetRootNode()->GetChildCount() != count)
            fault = "the models were not read";
        delete manager;
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(std::filesystem::file_size(path)));
}

void ReaderOnFile(benchmark::State& state, int count, bool encrypted)
{
    RunOnFile(state, count, encrypted, [](ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene, const char* path) -> const char* {
        ZuMoxReaderMox reader(manager, nullptr);
        if (!reader.FileOpen(path))
            return "the file did not open";
        ZuStreamOptionsMox* options = reader.GetReadOptions(nullptr, true);
        bool read = options && reader.Read(scene, options);
        if (options)
            options->Destroy();
        reader.FileClose();
        return read ? nullptr : "the read failed";
    });
}

void ImportRoad(benchmark::State& state, int count, bool encrypted)
{
    RunOnFile(state, count, encrypted, [](ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene, const char* path) -> const char* {
        moxsdk_2005_08_beta1::ZuMoxImporter* importer = manager->CreateImporter();
        bool read = importer->Initialize(path) && importer->GetTakeCount() >= 0;
        moxsdk_2005_08_beta1::ZuStreamOptions* options = read ? importer->GetImportOptions(false) : nullptr;
        read = options && importer->ImportScene(scene, options);
        moxsdk_2005_08_beta1::ZuMoxIO::DestroyStreamOptions(options);
        manager->DestroyImporter(importer);
        return read ? nullptr : "the import failed";
    });
}

// 100000 as "100,000".
std::string Count(int n)
{
    std::string digits = std::to_string(n), grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace

int main(int argc, char** argv)
{
    // Sizes of about a second a side, but for the read of 100,000 version 5
    // models, a target of its own; `--full` the sizes these rows were
    // measured at first.
    const bool full = TakeFullFlag(argc, argv);
    // Large blocks stay with the process, so no case pays fresh pages the
    // others do not.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, -1);
    const int models = 100000;
    const int scaled = full ? models : 20000;
    RegisterRatioCase(
        "A: register and read into held properties, 100,000 models",
        [](benchmark::State& s) { Walk(s, models); }, [](benchmark::State& s) { ReadModels(s, models, false); });
    RegisterRatioCase(
        "B: read with a creator, 100,000 models", [](benchmark::State& s) { Walk(s, models); },
        [](benchmark::State& s) { ReadModels(s, models, true); });
    RegisterRatioCase(
        "A: 100,000 over 50,000 models", [](benchmark::State& s) { ReadModels(s, models / 2, false); },
        [](benchmark::State& s) { ReadModels(s, models, false); });
    RegisterRatioCase(
        "B: 100,000 over 50,000 models", [](benchmark::State& s) { ReadModels(s, models / 2, true); },
        [](benchmark::State& s) { ReadModels(s, models, true); });
    RegisterRatioCase(
        "Name map add and find, 100,000 names", [](benchmark::State& s) { MultimapAddAndFind(s, 100000); },
        [](benchmark::State& s) { NameMapAddAndFind(s, 100000); });
    RegisterRatioCase(
        "Name map add and find, 200,000 over 100,000", [](benchmark::State& s) { NameMapAddAndFind(s, 100000); },
        [](benchmark::State& s) { NameMapAddAndFind(s, 200000); });
    RegisterRatioCase(
        "One object reading 20,000 over 10,000 properties",
        [](benchmark::State& s) { ReadManyProperties(s, 10000); },
        [](benchmark::State& s) { ReadManyProperties(s, 20000); });
    RegisterRatioCase(
        "Read options by the content scan, 100,000 version 5 models",
        [](benchmark::State& s) { WalkVersion5(s, models, false); },
        [](benchmark::State& s) { RunReader(s, models, false, ReaderStep::Options); });
    RegisterRatioCase(
        "Read options from the Summary, 100,000 version 5 models",
        [](benchmark::State& s) { WalkVersion5(s, models, true); },
        [](benchmark::State& s) { RunReader(s, models, true, ReaderStep::Options); });
    RegisterRatioCase(
        "Read through the fixed steps, 100,000 version 5 models",
        [](benchmark::State& s) { WalkVersion5(s, models, false); },
        [](benchmark::State& s) { RunReader(s, models, false, ReaderStep::Read); });
    RegisterRatioCase(
        "Content scan, 100,000 over 50,000 models",
        [](benchmark::State& s) { RunReader(s, models / 2, false, ReaderStep::Options); },
        [](benchmark::State& s) { RunReader(s, models, false, ReaderStep::Options); });
    RegisterRatioCase(
        "Summary, 100,000 over 50,000 models",
        [](benchmark::State& s) { RunReader(s, models / 2, true, ReaderStep::Options); },
        [](benchmark::State& s) { RunReader(s, models, true, ReaderStep::Options); });
    RegisterRatioCase(
        "Read, " + Count(scaled) + " over " + Count(scaled / 2) + " models",
        [=](benchmark::State& s) { RunReader(s, scaled / 2, false, ReaderStep::Read); },
        [=](benchmark::State& s) { RunReader(s, scaled, false, ReaderStep::Read); });
    const int animated = full ? 10000 : 2000;
    const struct
    {
        const char* name;
        TakeScene kind;
    } takeScenes[] = {
        {"flat version 6", TakeScene::Flat6},
        {"chain version 6", TakeScene::Chain6},
        {"flat version 5", TakeScene::Flat5},
    };
    for (const auto& scene : takeScenes)
        for (bool binary : {true, false}) {
            std::string what = std::string("Takes, ") + scene.name + (binary ? ", binary" : ", ascii");
            TakeScene kind = scene.kind;
            RegisterRatioCase(
                what + ", " + Count(animated) + " nodes",
                [=](benchmark::State& s) { WalkTakes(s, animated, kind, binary); },
                [=](benchmark::State& s) { ReadTakes(s, animated, kind, binary); });
            RegisterRatioCase(
                what + ", " + Count(animated) + " over " + Count(animated / 2),
                [=](benchmark::State& s) { ReadTakes(s, animated / 2, kind, binary); },
                [=](benchmark::State& s) { ReadTakes(s, animated, kind, binary); });
        }
    const struct
    {
        const char* name;
        StaticLayout layout;
    } staticLayouts[] = {
        {"version 5 flat", StaticLayout::Flat5},
        {"version 5 chain", StaticLayout::Chain5},
        {"version 6 objects", StaticLayout::Objects6},
    };
    for (const auto& layout : staticLayouts)
        for (bool binary : {true, false}) {
            std::string what = std::string("Static nodes, ") + layout.name + (binary ? ", binary" : ", ascii");
            StaticLayout kind = layout.layout;
            RegisterRatioCase(
                what + ", " + Count(animated) + " nodes",
                [=](benchmark::State& s) { WalkStaticNodes(s, animated, kind, binary); },
                [=](benchmark::State& s) { ReadStaticNodes(s, animated, kind, binary); });
            RegisterRatioCase(
                what + ", " + Count(animated) + " over " + Count(animated / 2),
                [=](benchmark::State& s) { ReadStaticNodes(s, animated / 2, kind, binary); },
                [=](benchmark::State& s) { ReadStaticNodes(s, animated, kind, binary); });
        }
    // A million nodes need more memory than a default run may take: ten
    // thousand tell what they would.
    benchmark::RegisterBenchmark("Static nodes, version 6 objects, 10,000 nodes: heap, a million at that rate over 8 GB",
                                 [](benchmark::State& s) { StaticNodesHeap(s, 10000); })
        ->Iterations(1)
        ->Repetitions(1);
    if (full)
        benchmark::RegisterBenchmark("Static nodes, version 6 objects, 1,000,000 nodes: heap over 8 GB",
                                     [](benchmark::State& s) { StaticNodesHeap(s, 1000000); })
            ->Iterations(1)
            ->Repetitions(1);
    const int gridRows = full ? 1000 : 250;
    const int quads = gridRows * kGridColumns;
    for (bool binary : {true, false}) {
        std::string what = std::string("Mesh, ") + (binary ? "binary" : "ascii");
        RegisterRatioCase(
            what + ", " + Count(quads) + " quads", [=](benchmark::State& s) { WalkGrid(s, gridRows, binary); },
            [=](benchmark::State& s) { ReadGrid(s, gridRows, binary); });
        RegisterRatioCase(
            what + ", " + Count(quads) + " over " + Count(quads / 2) + " quads",
            [=](benchmark::State& s) { ReadGrid(s, gridRows / 2, binary); },
            [=](benchmark::State& s) { ReadGrid(s, gridRows, binary); });
    }
    RegisterRatioCase(
        "Import road, " + Count(scaled) + " version 5 models with the Summary",
        [=](benchmark::State& s) { ReaderOnFile(s, scaled, false); },
        [=](benchmark::State& s) { ImportRoad(s, scaled, false); });
    RegisterRatioCase(
        "Import road, " + Count(scaled) + " version 5 models encrypted without a Summary",
        [=](benchmark::State& s) { ReaderOnFile(s, scaled, true); },
        [=](benchmark::State& s) { ImportRoad(s, scaled, true); });
    return RunWithRatios(argc, argv);
}

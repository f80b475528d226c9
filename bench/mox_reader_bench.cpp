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

#include "RatioReporter.h"

#include "base/ZuNameMap.h"
#include "base/ZuString.h"
#include "io/IMoxObject.h"
#include "objects/ZuDataType.h"
#include "objects/ZuObject.h"
#include "objects/ZuProperty.h"
#include "tests/io/MoxWalk.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using moxsdk_2005_08_beta1::IMoxObject;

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
template <class Write>
std::string WriteBytes(Write write)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "sbbench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return std::string();
    std::string path = pattern + "/scene.mox";
    IMoxObject* file = IMoxObject::Create();
    std::string bytes;
    if (file->FileCreate(path.c_str(), true, false, nullptr)) {
        write(*file);
        file->FinishSection();
        file->FileClose();
        if (file->GetErrorCode() < 0) {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    file->Destroy();
    std::filesystem::remove_all(pattern);
    return bytes;
}

std::string ModelsFile(int count)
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
    });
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

void Walk(benchmark::State& state, int count)
{
    Models& models = ModelsOf(count);
    for (auto _ : state) {
        moxtest::WalkResult result = moxtest::MoxWalker().Walk(models.bytes.data(), models.bytes.size());
        if (!result.opened)
            state.SkipWithError("the file did not open");
        benchmark::DoNotOptimize(result.values);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(models.bytes.size()));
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

}  // namespace

int main(int argc, char** argv)
{
    // Large blocks stay with the process, so no case pays fresh pages the
    // others do not.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, -1);
    const int models = 100000;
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
    return RunWithRatios(argc, argv);
}

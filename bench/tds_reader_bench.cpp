// The 3DS reader against lib3ds on the same files, in the same run:
// - read_500k_faces: FileOpen and Read into a fresh scene, against lib3ds
//   loading and freeing the file (target: ratio at most 0.5).
// - read_500k_faces_kit_share: the kit's parse alone (the database and every
//   record fetched) over the whole read: the rest is the scene building.
// - read_1000_nodes: 1,000 object nodes with 3,000 keys in each track.
// - *_scaling_*: the reader at twice the size against the smaller size, by
//   meshes of twice the faces (250k to 500k), by twice the meshes (500k to
//   1M) and by twice the nodes (500 to 1,000) (target: at most 2.2).
// The meshes are those of the kit's benchmark, with mapped materials and an
// object node each.

#include "formats/ZuMoxReader3DS.h"

#include "FormatRuns.h"
#include "RatioReporter.h"
#include "ScratchFolder.h"
#include "Tds3dsBenchScene.h"

#include <lib3ds/file.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

namespace fmt = moxsdk_2005_08_beta1;
using namespace sb3ds;

constexpr int kKeys = 3000;

std::string NodeName(int n)
{
    char name[16];
    std::snprintf(name, sizeof name, "N%d", n);
    return name;
}

bool PutNodes(Database* db, int count)
{
    ObjectNode* node = nullptr;
    bool ok = InitObjectNode(&node, kKeys, kKeys, kKeys, 0, 0);
    for (int n = 0; n < count && ok; ++n) {
        node->name = NodeName(n).c_str();
        node->parent = n ? NodeName(n / 2).c_str() : "";
        for (int k = 0; k < kKeys; ++k) {
            for (auto* header : {&node->position.keys[k], &node->rotation.keys[k], &node->scale.keys[k]})
                *header = KeyHeader{k, 0, 0, 0, 0, 0, 0};
            node->position.values[k] = Vec3{float(k), float(std::sin(k * 0.01)), float(n)};
            node->rotation.values[k] = RotationKey{0.01f, Vec3{0, 0, 1}};
            node->scale.values[k] = Vec3{1, 1, 1 + float(k % 7) * 0.1f};
        }
        ok = PutObjectNode(db, node);
    }
    ReleaseObjectNode(&node);
    return ok;
}

struct File3ds
{
    std::string path;
    template <class Put>
    File3ds(const std::string& folder, const char* name, Put put) : path(folder + "/" + name)
    {
        Database* db = nullptr;
        bool ok = InitDatabase(&db) && CreateNewDatabase(db, DatabaseMeshFile) && put(db);
        File file = OpenFile(path.c_str(), "wb");
        ok = WriteDatabase(file, db) && ok;
        ReleaseFile(&file);
        ReleaseDatabase(&db);
        if (!ok || ErrorPending())
            std::fprintf(stderr, "%s was not written\n", name);
        ClearErrors();
    }
};

struct Files
{
    ScratchFolder scratch{"tdsbench"};
    File3ds *small = nullptr, *medium = nullptr, *large = nullptr, *nodes500 = nullptr, *nodes1000 = nullptr;
    Files()
    {
        const std::string& folder = scratch.Path();
        auto meshes = [](tdsbench::Layout layout) {
            return [layout](Database* db) { return tdsbench::PutMeshes(db, layout, ".png", true); };
        };
        small = new File3ds(folder, "small.3ds", meshes({8, 31250}));
        medium = new File3ds(folder, "medium.3ds", meshes({8, 62500}));
        large = new File3ds(folder, "large.3ds", meshes({16, 62500}));
        nodes500 = new File3ds(folder, "nodes500.3ds", [](Database* db) { return PutNodes(db, 500); });
        nodes1000 = new File3ds(folder, "nodes1000.3ds", [](Database* db) { return PutNodes(db, 1000); });
    }
    ~Files()
    {
        for (File3ds* f : {small, medium, large, nodes500, nodes1000})
            delete f;
    }
};

Files& Data()
{
    static Files files;
    return files;
}

void ReadOurs(benchmark::State& state, const File3ds& file)
{
    ReadRuns<fmt::ZuMoxReader3DS>(state, file.path);
}

// What the reader asks of the kit: the database and every record.
void ParseKit(benchmark::State& state, const File3ds& file)
{
    for (auto _ : state) {
        Database* db = nullptr;
        Mesh* mesh = nullptr;
        Material* material = nullptr;
        ObjectNode* node = nullptr;
        File in = OpenFile(file.path.c_str(), "rb");
        bool ok = InitDatabase(&db) && CreateDatabase(in, db);
        for (int i = 0; i < GetMaterialCount(db); ++i)
            ok = GetMaterial(db, i, &material) && ok;
        for (int i = 0; i < GetMeshCount(db); ++i)
            ok = GetMesh(db, i, &mesh) && ok;
        for (int i = 0; i < GetObjectNodeCount(db); ++i)
            ok = GetObjectNode(db, i, &node) && ok;
        benchmark::DoNotOptimize(mesh);
        ReleaseMesh(&mesh);
        ReleaseMaterial(&material);
        ReleaseObjectNode(&node);
        ReleaseDatabase(&db);
        ReleaseFile(&in);
        if (!ok)
            state.SkipWithError("the kit could not read the file");
    }
}

void ReadLib3ds(benchmark::State& state, const File3ds& file)
{
    for (auto _ : state) {
        Lib3dsFile* read = lib3ds_file_load(file.path.c_str());
        if (!read || (!read->meshes && !read->nodes))
            state.SkipWithError("lib3ds could not read the file");
        lib3ds_file_free(read);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    RegisterRatioCase(
        "read_500k_faces", [](benchmark::State& s) { ReadLib3ds(s, *Data().medium); },
        [](benchmark::State& s) { ReadOurs(s, *Data().medium); });
    RegisterRatioCase(
        "read_500k_faces_kit_share", [](benchmark::State& s) { ReadOurs(s, *Data().medium); },
        [](benchmark::State& s) { ParseKit(s, *Data().medium); });
    RegisterRatioCase(
        "read_1000_nodes", [](benchmark::State& s) { ReadLib3ds(s, *Data().nodes1000); },
        [](benchmark::State& s) { ReadOurs(s, *Data().nodes1000); });
    RegisterRatioCase(
        "read_1000_nodes_kit_share", [](benchmark::State& s) { ReadOurs(s, *Data().nodes1000); },
        [](benchmark::State& s) { ParseKit(s, *Data().nodes1000); });
    RegisterRatioCase(
        "read_scaling_250k_to_500k", [](benchmark::State& s) { ReadOurs(s, *Data().small); },
        [](benchmark::State& s) { ReadOurs(s, *Data().medium); });
    RegisterRatioCase(
        "read_scaling_500k_to_1m", [](benchmark::State& s) { ReadOurs(s, *Data().medium); },
        [](benchmark::State& s) { ReadOurs(s, *Data().large); });
    RegisterRatioCase(
        "read_scaling_500_to_1000_nodes", [](benchmark::State& s) { ReadOurs(s, *Data().nodes500); },
        [](benchmark::State& s) { ReadOurs(s, *Data().nodes1000); });
    return RunWithRatios(argc, argv);
}

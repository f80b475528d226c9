// The 3DS file kit against lib3ds on the same files, in the same run:
// - read_500k_faces: CreateDatabase and getting every mesh, against lib3ds
//   loading the file (target: ratio at most 0.25, four times as fast).
// - write_500k_faces: WriteDatabase of records built before the timing,
//   against lib3ds saving the same meshes (target: at most 0.5).
// - *_scaling_*: the kit at twice the faces against the kit at the smaller
//   size, by meshes of twice the size (250k to 500k) and by twice the meshes
//   (500k to 1M) (target: at most 2.2).
// The file holds meshes of 62,500 faces with texture vertices, smoothing
// masks and two material groups each.

#include "platform/tk3ds/Tk3ds.h"

#include "RatioReporter.h"
#include "Tds3dsBenchScene.h"

#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace sb3ds;

using tdsbench::Layout;

bool PutScene(Database* db, Layout layout)
{
    return tdsbench::PutMeshes(db, layout);
}

// The same meshes built through lib3ds.
Lib3dsFile* Lib3dsScene(Database* db)
{
    // The meshes are read back from the kit's database, not generated a second time, so both
    // libraries save identical geometry. The database must therefore be filled before this is
    // called.
    Lib3dsFile* file = lib3ds_file_new();
    for (const char* name : {"Red", "Blue"}) {
        Lib3dsMaterial* material = lib3ds_material_new();
        std::snprintf(material->name, sizeof material->name, "%s", name);
        lib3ds_file_insert_material(file, material);
    }
    // One record serves the whole loop: it starts null, each GetMesh call is handed its address,
    // and it is released once after the last mesh.
    Mesh* mesh = nullptr;
    for (int m = 0; m < GetMeshCount(db); ++m) {
        GetMesh(db, m, &mesh);
        Lib3dsMesh* out = lib3ds_mesh_new(mesh->name.c_str());
        lib3ds_mesh_new_point_list(out, Lib3dsDword(mesh->vertices.size()));
        lib3ds_mesh_new_texel_list(out, Lib3dsDword(mesh->textureVertices.size()));
        // One loop fills both lists, so it relies on a texture vertex for each vertex.
        for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
            // The copies take raw floats: 12 bytes are three coordinates of 4 bytes, 8 bytes are a
            // UV pair. They hold only while the kit's vectors are packed floats.
            std::memcpy(out->pointL[i].pos, &mesh->vertices[i], 12);
            std::memcpy(out->texelL[i], &mesh->textureVertices[i], 8);
        }
        lib3ds_mesh_new_face_list(out, Lib3dsDword(mesh->faces.size()));
        for (std::size_t f = 0; f < mesh->faces.size(); ++f) {
            Lib3dsFace& face = out->faceL[f];
            face.points[0] = mesh->faces[f].a;
            face.points[1] = mesh->faces[f].b;
            face.points[2] = mesh->faces[f].c;
            face.flags = mesh->faces[f].flags;
            face.smoothing = mesh->smoothing[f];
        }
        // The kit keeps a list of face numbers per material, whereas lib3ds keeps a material name
        // in each face, so the groups are turned inside out here. If two groups listed the same
        // face, the later one would win.
        for (const MaterialGroup& group : mesh->groups)
            for (std::uint16_t f : group.faces)
                std::snprintf(out->faceL[f].material, sizeof out->faceL[f].material, "%s", group.name.c_str());
        lib3ds_file_insert_mesh(file, out);
    }
    ReleaseMesh(&mesh);
    return file;
}

// One scene in three forms: the kit's records and the lib3ds records are what the write cases
// save, and the file, written by the kit, is what both libraries read.
struct Scene
{
    Database* db = nullptr;
    Lib3dsFile* lib3ds = nullptr;
    std::string path;
    Scene(Layout layout, const std::string& folder, const char* name) : path(folder + "/" + name)
    {
        InitDatabase(&db);
        CreateNewDatabase(db, DatabaseMeshFile);
        PutScene(db, layout);
        lib3ds = Lib3dsScene(db);
        File file = OpenFile(path.c_str(), "wb");
        WriteDatabase(file, db);
        ReleaseFile(&file);
        if (ErrorPending())
            std::fprintf(stderr, "the scene was not written\n");
    }
    ~Scene()
    {
        lib3ds_file_free(lib3ds);
        ReleaseDatabase(&db);
    }
};

struct Scenes
{
    std::string folder;
    Scene* small;   // 250k faces: 8 meshes of 31,250
    Scene* medium;  // 500k faces: 8 meshes of 62,500
    Scene* large;   // 1M faces: 16 meshes of 62,500
    Scenes()
    {
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and the
        // folder name is taken only after it succeeds.
        std::string pattern = (std::filesystem::temp_directory_path() / "sbbench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            folder = pattern;
        // Groups hold face numbers in 16 bits, so a mesh can number at most 65,536 faces. 62,500
        // stays below that, which is why the largest scene doubles the meshes and not their size.
        small = new Scene({8, 31250}, folder, "small.3ds");
        medium = new Scene({8, 62500}, folder, "medium.3ds");
        large = new Scene({16, 62500}, folder, "large.3ds");
    }
    ~Scenes()
    {
        delete small;
        delete medium;
        delete large;
        // The write cases put their output beside the scene files, so this removes it too.
        std::filesystem::remove_all(folder);
    }
};

// The scenes are built on the first call, which comes when a case runs and before its timed loop
// starts, so building them is not measured.
Scenes& Data()
{
    static Scenes scenes;
    return scenes;
}

void ReadKit(benchmark::State& state, const Scene& scene)
{
    for (auto _ : state) {
        Database* db = nullptr;
        Mesh* mesh = nullptr;
        File file = OpenFile(scene.path.c_str(), "rb");
        InitDatabase(&db);
        bool ok = CreateDatabase(file, db);
        // GetMesh stands left of the && so that it still runs for the remaining meshes after one
        // has failed.
        for (int m = 0; m < GetMeshCount(db); ++m)
            ok = GetMesh(db, m, &mesh) && ok;
        benchmark::DoNotOptimize(mesh);
        ReleaseMesh(&mesh);
        ReleaseDatabase(&db);
        ReleaseFile(&file);
        if (!ok)
            state.SkipWithError("the kit could not read the file");
    }
}

void ReadLib3ds(benchmark::State& state, const Scene& scene)
{
    for (auto _ : state) {
        Lib3dsFile* file = lib3ds_file_load(scene.path.c_str());
        // A load that yields no meshes counts as a failure; otherwise an empty result would pass
        // for a very fast read.
        if (!file || !file->meshes)
            state.SkipWithError("lib3ds could not read the file");
        lib3ds_file_free(file);
    }
}

// Output goes to a path of its own, which leaves the scene's file intact for the read cases.
// Opening and releasing the file are timed, as lib3ds_file_save also does both itself.
void WriteKit(benchmark::State& state, const Scene& scene)
{
    std::string path = scene.path + ".kit";
    for (auto _ : state) {
        File file = OpenFile(path.c_str(), "wb");
        bool ok = WriteDatabase(file, scene.db);
        ReleaseFile(&file);
        if (!ok)
            state.SkipWithError("the kit could not write the file");
    }
}

void WriteLib3ds(benchmark::State& state, const Scene& scene)
{
    std::string path = scene.path + ".lib3ds";
    for (auto _ : state)
        if (!lib3ds_file_save(scene.lib3ds, path.c_str()))
            state.SkipWithError("lib3ds could not write the file");
}

}  // namespace

int main(int argc, char** argv)
{
    // The baseline comes first and the measured code second: 40 ms for lib3ds and 8 ms for the kit
    // would give a ratio of 0.2, within the target of 0.25.
    RegisterRatioCase(
        "read_500k_faces", [](benchmark::State& state) { ReadLib3ds(state, *Data().medium); },
        [](benchmark::State& state) { ReadKit(state, *Data().medium); });
    RegisterRatioCase(
        "write_500k_faces", [](benchmark::State& state) { WriteLib3ds(state, *Data().medium); },
        [](benchmark::State& state) { WriteKit(state, *Data().medium); });
    // In the scaling cases the kit is its own baseline at the smaller size, so a ratio of 2.0
    // means linear growth.
    RegisterRatioCase(
        "read_scaling_250k_to_500k", [](benchmark::State& state) { ReadKit(state, *Data().small); },
        [](benchmark::State& state) { ReadKit(state, *Data().medium); });
    RegisterRatioCase(
        "read_scaling_500k_to_1m", [](benchmark::State& state) { ReadKit(state, *Data().medium); },
        [](benchmark::State& state) { ReadKit(state, *Data().large); });
    RegisterRatioCase(
        "write_scaling_250k_to_500k", [](benchmark::State& state) { WriteKit(state, *Data().small); },
        [](benchmark::State& state) { WriteKit(state, *Data().medium); });
    RegisterRatioCase(
        "write_scaling_500k_to_1m", [](benchmark::State& state) { WriteKit(state, *Data().medium); },
        [](benchmark::State& state) { WriteKit(state, *Data().large); });
    return RunWithRatios(argc, argv);
}

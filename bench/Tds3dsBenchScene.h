#pragma once
// Meshes for the 3DS benchmarks, put through the 3DS file kit: strips of
// faces with texture vertices, four smoothing masks and two material groups
// each, optionally with an object node per mesh.
#include "platform/tk3ds/Tk3ds.h"

#include <string>

namespace tdsbench {

struct Layout
{
    int meshes;
    int faces;  // per mesh
};

// A mesh's vertices are shared by neighbouring faces, as in a strip.
inline int VerticesOf(int faces)
{
    return faces / 2 + 2;
}

// The materials "Red" and "Blue" (mapped, with mapName set), then the meshes.
inline bool PutMeshes(sb3ds::Database* db, Layout layout, const char* mapName = nullptr, bool nodes = false)
{
    using namespace sb3ds;
    Material* material = nullptr;
    bool ok = InitMaterial(&material);
    for (const char* name : {"Red", "Blue"}) {
        material->name = name;
        if (mapName) {
            material->maps[0].fileName = (std::string(name) + mapName).c_str();
            material->maps[0].strength = 1;
        }
        ok = ok && PutMaterial(db, material);
    }
    ReleaseMaterial(&material);
    for (int m = 0; m < layout.meshes && ok; ++m) {
        int vertices = VerticesOf(layout.faces);
        Mesh* mesh = nullptr;
        ok = InitMesh(&mesh, vertices, layout.faces, MeshAllArrays);
        mesh->name = ("Mesh" + std::to_string(m)).c_str();
        for (int i = 0; i < vertices; ++i) {
            mesh->vertices[i] = Vec3{float(i / 2), float(i % 2), float(m)};
            mesh->textureVertices[i] = Uv{float(i) / float(vertices), float(i % 2)};
        }
        for (int f = 0; f < layout.faces; ++f) {
            int a = f / 2;
            mesh->faces[f] = Face{std::uint16_t(a), std::uint16_t(a + 1), std::uint16_t(a + 2), 7};
            mesh->smoothing[f] = 1u << (f % 4);
        }
        mesh->groupCount = 2;
        int half = layout.faces / 2;
        ok = ok && InitMeshArrays(mesh, MeshMaterialGroups) && InitGroupFaces(mesh, 0, half) &&
             InitGroupFaces(mesh, 1, layout.faces - half);
        mesh->groups[0].name = "Red";
        mesh->groups[1].name = "Blue";
        for (int f = 0; f < layout.faces; ++f)
            mesh->groups[f < half ? 0 : 1].faces[f < half ? f : f - half] = std::uint16_t(f);
        ok = ok && PutMesh(db, mesh);
        if (ok && nodes) {
            ObjectNode* node = nullptr;
            ok = InitObjectNode(&node, 0, 0, 0, 0, 0);
            if (ok)
                node->name = mesh->name;
            ok = ok && PutObjectNode(db, node);
            ReleaseObjectNode(&node);
        }
        ReleaseMesh(&mesh);
    }
    return ok;
}

}  // namespace tdsbench

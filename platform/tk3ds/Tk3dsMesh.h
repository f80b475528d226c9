#pragma once
// Triangle meshes: named objects 0x4000 holding a mesh 0x4100. Names of
// named objects (meshes, lights, cameras) are unique in a database: a put
// of a taken name is refused with "Duplicate object name".
#include "platform/tk3ds/Tk3dsTypes.h"

#include <array>

namespace sb3ds {

struct Database;

// Array mask bits of InitMesh and InitMeshArrays; other bits are ignored.
constexpr unsigned MeshVertices = 0x01;
constexpr unsigned MeshTextureVertices = 0x02;  // as many as vertices
constexpr unsigned MeshVertexFlags = 0x04;
constexpr unsigned MeshMaterialGroups = 0x08;
constexpr unsigned MeshFaces = 0x10;
constexpr unsigned MeshSmoothing = 0x20;
constexpr unsigned MeshAllArrays = 0x3F;

struct Face
{
    std::uint16_t a = 0, b = 0, c = 0;  // vertex indices, as the file holds them
    std::uint16_t flags = 0;
    bool operator==(const Face&) const = default;
};

struct MaterialGroup  // 0x4130
{
    Text name;
    Array<std::uint16_t> faces;  // face indices, as the file holds them
    bool operator==(const MaterialGroup&) const = default;
};

struct Mesh : KitRecord
{
    Text name;
    // The sizes InitMeshArrays gives the arrays of its mask; a get sets them
    // to the arrays' sizes. A put writes the arrays as they are.
    int vertexCount = 0;
    int faceCount = 0;
    int groupCount = 0;
    Array<Vec3> vertices;          // 0x4110
    bool hasTextureVertices = false;
    Array<Uv> textureVertices;     // 0x4140, a count of their own
    Array<std::uint16_t> vertexFlags;  // 0x4111
    // 0x4160: the rows X axis, Y axis, Z axis and origin.
    std::array<float, 12> matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    Array<Face> faces;             // 0x4120
    bool hasSmoothing = false;
    // 0x4150, one mask per face; a file's short chunk gives fewer.
    Array<std::uint32_t> smoothing;
    Array<MaterialGroup> groups;
    bool fastDisplay = false;      // 0x4014
    bool operator==(const Mesh&) const = default;
};

// Sizes the arrays of the mask and zero-fills them; the group count is 0.
bool InitMesh(Mesh** mesh, int vertexCount, int faceCount, unsigned mask);
// Sizes the arrays of the mask to the record's counts (groups: each empty).
bool InitMeshArrays(Mesh* mesh, unsigned mask);
bool InitGroupFaces(Mesh* mesh, int group, int faceCount);
bool PutMesh(Database* database, const Mesh* mesh);
void ReleaseMesh(Mesh** mesh);
int GetMeshCount(Database* database);
bool GetMesh(Database* database, int index, Mesh** mesh);

}  // namespace sb3ds

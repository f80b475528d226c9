#pragma once

#include "base/ZuFile.h"
#include "base/ZuString.h"
#include "base/ZugeTVector.h"
#include "formats/ZuCaseLess.h"
#include "formats/ZuHeapAllocator.h"
#include "io/ZuMoxReader.h"
#include "scene/ZuNumberRenamingStrategy.h"

#include <cstdint>
#include <string>
#include <utility>

namespace moxsdk_2005_08_beta1 {

class ZuMoxMaterial;
class ZuMoxMesh;
class ZuMoxNode;
class ZuMoxNurb;
class ZuMoxTexture;

// The normalised (p1 - p0) x (p2 - p0), w 1.
ZugeTVector ZuObjFaceNormal(const ZugeTVector& p0, const ZugeTVector& p1, const ZugeTVector& p2);
// A file index against an array of count entries: negative from the end,
// positive 1-based, anything else (0, too large, too negative) -1.
int ZuObjConvertIndex(std::int64_t index, std::int64_t count);
// Where the k-th control vertex of a surface (u varying fastest) goes in
// the NURBS, whose U direction is the file's v.
int ZuObjRemapControlPoint(int k, int nv, int nu);

// Reads a Wavefront OBJ file, with the MTL libraries it names, into one
// mesh node per group (each control point one position, normal and UV, with
// normals computed where the file gives none and materials per polygon) and
// a NURBS node per rational B-spline surface.
class ZuMoxReaderObj : public ZuMoxReader
{
public:
    explicit ZuMoxReaderObj(ZuMoxSdkManager* manager);
    ~ZuMoxReaderObj() override;

    bool FileOpen(const char* name) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    ZuStreamOptions* GetReadOptions(bool parseFile) override;
    // Error 6 without OBJ options, 3 without an open file, 0 for a vertex
    // statement with too few numbers, a surface without a type or memory
    // refused. Libraries and materials not found and statements not
    // supported go to the status text.
    bool Read(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;

    struct Corner
    {
        int v, vt, vn;
    };
    struct Face
    {
        ZuMoxMaterial* material;
        ZuMoxTexture* texture;
        int first, count;
        int smoothing;
        bool hasNormals;
        // Its corners share a normal computed for this face alone.
        bool ownNormal = false;
    };
    struct Group
    {
        std::string name;
        ZuHeapVector<Corner> corners;
        ZuHeapVector<Face> faces;
        bool allHaveNormals = true;
        bool allTextured = true;
        bool someTextured = false;
    };
    struct Surface
    {
        int type = 0;
        bool rational = false;
        int degreeU = 0, degreeV = 0;
        double range[4] = {0, 0, 0, 0};
        ZuMoxMaterial* material = nullptr;
        ZuMoxTexture* texture = nullptr;
        ZuHeapVector<int> vertices;
        ZuHeapVector<double> uParameters, vParameters;
    };
    // A library's first block of each exact "newmtl" name.
    struct Library
    {
        using Statement = std::pair<std::string, std::string>;
        ZuHeapMap<std::string, ZuHeapVector<Statement>> blocks;
    };
    using CaseLess = ZuCaseLess;

private:
    class Impl;
    friend class Impl;

    void Clear();
    bool BuildScene(ZuMoxSceneContainer* scene);
    ZuMoxMesh* BuildMesh(Group& group);
    bool ComputeMissingNormals(Group& group);
    ZuMoxNurb* BuildNurb(const Surface& surface);

    ZuFile m_file;
    ZuString m_objPath;
    bool m_createReferenceNode = true;
    ZuNumberRenamingStrategy m_names;
    bool m_hasNormals = false;
    bool m_materialsUsed = false;
    bool m_texturesUsed = false;
    bool m_hasUVs = false;
    ZuHeapMap<std::string, Group, CaseLess> m_groups;
    ZuHeapMap<std::string, std::pair<ZuMoxMaterial*, ZuMoxTexture*>, CaseLess> m_materialsByName;
    ZuHeapVector<Library> m_libraries;
    ZuHeapMap<std::string, int> m_libraryPaths;
    ZuHeapVector<ZugeTVector> m_vertices;
    ZuHeapVector<ZugeTVector2> m_uvs;
    ZuHeapVector<ZugeTVector> m_normals;
    ZuHeapVector<ZugeTVector> m_parameterVertices;
    // Scratch of the mesh building: per vertex, all -1 between meshes.
    ZuHeapVector<int> m_cornerHeads;
    std::string m_messages;
};

ZuMoxReader* ZuCreateReaderObj(ZuMoxSdkManager* manager);

}  // namespace moxsdk_2005_08_beta1

#pragma once
// The host's triangle mesh (Mesh) and poly mesh (MNMesh). Bulk data lives in
// arrays sized by the calls' counts; a count below zero, or one whose array
// would pass 256 MiB, is refused with a fault, and an index outside an array
// is a fault that reads or writes a scratch element instead.
#include "platform/hostsdk/HostTypes.h"

#include <cstdlib>
#include <map>
#include <string>

namespace sbhost {

// Zero-filled storage of plain elements.
template <class T>
class BulkArray
{
public:
    BulkArray() = default;
    BulkArray(const BulkArray&) = delete;
    BulkArray& operator=(const BulkArray&) = delete;
    ~BulkArray() { std::free(mData); }

    int Count() const { return mCount; }
    T* Data() { return mData; }
    const T* Data() const { return mData; }
    // Grows or shrinks to n elements; new ones are zero; keep false drops
    // the old ones first. False, unchanged, when n is refused.
    bool Resize(int n, bool keep, const char* what);
    void Free()
    {
        std::free(mData);
        mData = nullptr;
        mCount = 0;
    }
    // The element, or a zeroed scratch element and a fault.
    T& At(int i, const char* what);
    const T* Find(int i) const { return i >= 0 && i < mCount ? mData + i : nullptr; }

private:
    T* mData = nullptr;
    int mCount = 0;
};

// Records the fault of a refused count or a bad index.
void BulkFault(const char* what, const char* problem, long long value);

}  // namespace sbhost

// Triangle mesh faces; the material number is the high 16 bits of flags.
struct Face
{
    int v[3];
    unsigned long smGroup;
    unsigned long flags;

    void setVerts(int a, int b, int c)
    {
        v[0] = a;
        v[1] = b;
        v[2] = c;
    }
    // Edge visibility in bits 0-2 of flags.
    void setEdgeVisFlags(int a, int b, int c)
    {
        flags = (flags & ~7ul) | (a ? 1u : 0u) | (b ? 2u : 0u) | (c ? 4u : 0u);
    }
    void setSmGroup(unsigned long group) { smGroup = group; }
    void setMatID(unsigned short id) { flags = (flags & 0xFFFFul) | (unsigned long)id << 16; }
    unsigned short getMatID() const { return (unsigned short)(flags >> 16); }
};

struct TVFace
{
    int t[3];
    void setTVerts(int a, int b, int c)
    {
        t[0] = a;
        t[1] = b;
        t[2] = c;
    }
};

class Mesh
{
public:
    struct Map
    {
        sbhost::BulkArray<Point3> verts;
        sbhost::BulkArray<TVFace> faces;
    };

    Mesh() = default;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    bool setNumVerts(int count, int keep = 0, int synchronise = 0);
    bool setNumFaces(int count, int keep = 0, int synchronise = 0);
    bool setNumTVerts(int count, int keep = 0);
    bool setNumTVFaces(int count, int keep = 0, int oldCount = 0);
    int getNumVerts() const { return mVerts.Count(); }
    int getNumFaces() const { return mFaces.Count(); }
    int getNumTVerts() const { return Channel(1) ? Channel(1)->verts.Count() : 0; }
    void setVert(int i, const Point3& p);
    Point3 getVert(int i) const;
    Face& face(int i);
    void setTVert(int i, const Point3& p);
    TVFace& tvFace(int i);
    // Map channels from -2 (alpha) and -1 on; 0 is the vertex colours and 1
    // the texture vertices.
    bool setMapSupport(int channel, bool support = true);
    bool mapSupport(int channel) const { return Channel(channel) != nullptr; }
    bool setNumMapVerts(int channel, int count, bool keep = false);
    bool setNumMapFaces(int channel, int count, bool keep = false);
    Point3* mapVerts(int channel);
    TVFace* mapFaces(int channel);
    int getNumMapVerts(int channel) const;
    int getNumMapFaces(int channel) const;

    // Vertex normals, one per vertex once any is set or built.
    void setNormal(int i, const Point3& n);
    Point3 getNormal(int i) const;
    int getNumNormals() const { return mNormals.Count(); }
    // Vertex normals averaged from the faces' normals.
    void buildNormals();
    // Drops faces with a vertex outside the mesh or a repeated vertex;
    // true when any went.
    bool RemoveIllegalFaces();
    void FreeAll();
    void InvalidateTopologyCache() { ++mTopologyInvalidations; }
    void InvalidateGeomCache() { ++mGeometryInvalidations; }

    const sbhost::BulkArray<Point3>& Verts() const { return mVerts; }
    const sbhost::BulkArray<Face>& Faces() const { return mFaces; }
    const sbhost::BulkArray<Point3>& Normals() const { return mNormals; }
    const std::map<int, Map>& Maps() const { return mMaps; }
    int TopologyInvalidations() const { return mTopologyInvalidations; }
    int GeometryInvalidations() const { return mGeometryInvalidations; }

private:
    const Map* Channel(int channel) const;
    Map* Channel(int channel);

    sbhost::BulkArray<Point3> mVerts;
    sbhost::BulkArray<Face> mFaces;
    sbhost::BulkArray<Point3> mNormals;
    std::map<int, Map> mMaps;
    int mTopologyInvalidations = 0;
    int mGeometryInvalidations = 0;
};

// Poly mesh vertices, faces and map faces. Faces of up to four corners keep
// them inline, larger ones in a block of their own.
struct MNVert
{
    Point3 p;
};

class PolyCorners
{
public:
    int deg;
    // Corner j, -1 outside the face.
    int Corner(int j) const;
    const int* Corners() const { return deg > 4 ? mBig : mSmall; }
    // Back to no corners, freeing a block of its own.
    void Release();

protected:
    void Make(int degree, const int* corners, const char* what);

private:
    union {
        int mSmall[4];
        int* mBig;
    };
};

struct MNFace : PolyCorners
{
    unsigned short material;
    unsigned long smGroup;

    void MakePoly(int degree, int* corners, bool* smooth = nullptr, bool* visible = nullptr);
    void SetMatID(unsigned short id) { material = id; }
};

struct MNMapFace : PolyCorners
{
    void MakePoly(int degree, int* corners);
};

namespace sbhost {

// The vertices and faces of a poly mesh or of one of its maps: arrays
// allocated by count, and how many of them are in use.
template <class V, class F>
class PolyArrays
{
public:
    PolyArrays(const char* owner) : mOwner(owner) {}
    ~PolyArrays() { Clear(); }
    PolyArrays(const PolyArrays&) = delete;
    PolyArrays& operator=(const PolyArrays&) = delete;

    bool VAlloc(int count, bool keep);
    bool FAlloc(int count, bool keep);
    void SetNumVerts(int count);
    void SetNumFaces(int count);
    V& Vertex(int i);
    F* Face(int i);
    void Clear();

    BulkArray<V> verts;
    BulkArray<F> faces;
    int numVerts = 0, numFaces = 0;

private:
    std::string What(const char* operation) const { return std::string(mOwner) + "::" + operation; }

    const char* mOwner;
    F mScratch{};
};

}  // namespace sbhost

class MNMap
{
public:
    bool VAlloc(int count, bool keep = true) { return mArrays.VAlloc(count, keep); }
    bool FAlloc(int count, bool keep = true) { return mArrays.FAlloc(count, keep); }
    void setNumVerts(int count) { mArrays.SetNumVerts(count); }
    void setNumFaces(int count) { mArrays.SetNumFaces(count); }
    int VNum() const { return mArrays.numVerts; }
    int FNum() const { return mArrays.numFaces; }
    Point3* V(int i) { return &mArrays.Vertex(i); }
    MNMapFace* F(int i) { return mArrays.Face(i); }
    void ClearAndFree()
    {
        mArrays.Clear();
        initialised = false;
    }
    bool initialised = false;

    const sbhost::BulkArray<Point3>& Verts() const { return mArrays.verts; }
    const sbhost::BulkArray<MNMapFace>& Faces() const { return mArrays.faces; }

private:
    sbhost::PolyArrays<Point3, MNMapFace> mArrays{"MNMap"};
};

// Bit 0 of the poly mesh's flag word: not made of triangles only.
constexpr unsigned long kPolyMeshNotTriangles = 1;

class MNMesh
{
public:
    MNMesh();
    ~MNMesh();
    MNMesh(const MNMesh&) = delete;
    MNMesh& operator=(const MNMesh&) = delete;

    bool VAlloc(int count, bool keep = true) { return mArrays.VAlloc(count, keep); }
    bool FAlloc(int count, bool keep = true) { return mArrays.FAlloc(count, keep); }
    void setNumVerts(int count) { mArrays.SetNumVerts(count); }
    void setNumFaces(int count) { mArrays.SetNumFaces(count); }
    int VNum() const { return mArrays.numVerts; }
    int FNum() const { return mArrays.numFaces; }
    MNVert* V(int i) { return &mArrays.Vertex(i); }
    Point3& P(int i) { return mArrays.Vertex(i).p; }
    MNFace* F(int i) { return mArrays.Face(i); }
    // Map channels 0 to count - 1, and the hidden channels -1 and -2.
    void SetMapNum(int count);
    int MNum() const { return mMapCount; }
    void InitMap(int channel);
    MNMap* M(int channel);
    void SetFlag(unsigned long bits) { mFlags |= bits; }
    void ClearFlag(unsigned long bits) { mFlags &= ~bits; }
    bool GetFlag(unsigned long bits) const { return (mFlags & bits) != 0; }
    unsigned long Flags() const { return mFlags; }
    // Face normals, kept for nothing but the record that they were built.
    void buildNormals() { ++mNormalBuilds; }
    // Fans every face into triangles of the mesh, with its maps.
    void OutToTri(Mesh& mesh);
    void ClearAndFree();

private:
    sbhost::PolyArrays<MNVert, MNFace> mArrays{"MNMesh"};
    int mMapCount = 0;
    std::map<int, MNMap> mMaps;
    unsigned long mFlags = 0;
    int mNormalBuilds = 0;
};

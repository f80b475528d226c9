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

// Zeroed blocks for bulk arrays. Large blocks that go are kept a while for
// the next mesh, so that building meshes one after another does not hand
// every page back to the system and fault it in again.
void* BulkAllocate(std::size_t bytes);
void BulkRelease(void* block, std::size_t bytes);

// Zero-filled storage of plain elements.
template <class T>
class BulkArray
{
public:
    BulkArray() = default;
    BulkArray(const BulkArray&) = delete;
    BulkArray& operator=(const BulkArray&) = delete;
    ~BulkArray() { Free(); }

    int Count() const { return mCount; }
    T* Data() { return mData; }
    const T* Data() const { return mData; }
    // Grows or shrinks to n elements; new ones are zero; keep false drops
    // the old ones first. False, unchanged, when n is refused. A fault
    // names what (and the operation, when given).
    bool Resize(int n, bool keep, const char* what, const char* operation = nullptr);
    void Free()
    {
        BulkRelease(mData, mBytes);
        mData = nullptr;
        mCount = 0;
        mBytes = 0;
    }
    // The element, or a zeroed scratch element and a fault.
    T& At(int i, const char* what, const char* operation = nullptr)
    {
        return i >= 0 && i < mCount ? mData[i] : Scratch(i, what, operation);
    }
    const T* Find(int i) const { return i >= 0 && i < mCount ? mData + i : nullptr; }

private:
    T& Scratch(int i, const char* what, const char* operation);

    T* mData = nullptr;
    int mCount = 0;
    std::size_t mBytes = 0;
};

// Records the fault of a refused count or a bad index.
void BulkFault(const char* what, const char* problem, long long value, const char* operation = nullptr);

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
    unsigned short deg;
    // A poly face's material number; map faces leave it 0. Kept here so
    // that a poly face takes 24 bytes.
    unsigned short material;
    // Corner j, -1 outside the face.
    int Corner(int j) const;
    const int* Corners() const;
    // Back to no corners, freeing a block of its own.
    void Release();
    // Whether any face holds a block of its own: when none does, arrays of
    // faces go without a look at each face.
    static bool AnyBlocks();

protected:
    void Make(int degree, const int* corners, const char* what);
    // Faces of up to four corners, made new or over one as small.
    bool MakeSmall(int degree, const int* corners)
    {
        if (degree < 0 || degree > 4 || deg > 4 || !corners)
            return false;
        deg = static_cast<unsigned short>(degree);
        for (int j = 0; j < degree; ++j)
            mCorners[j] = corners[j];
        return true;
    }

private:
    // Up to four corners, or the number of the face's own block.
    int mCorners[4];
};

struct MNFace : PolyCorners
{
    unsigned int smGroup;

    void MakePoly(int degree, int* corners, bool* smooth = nullptr, bool* visible = nullptr)
    {
        (void)smooth, (void)visible;
        if (!MakeSmall(degree, corners))
            Make(degree, corners, "MNFace::MakePoly");
    }
    void SetMatID(unsigned short id) { material = id; }
};

struct MNMapFace : PolyCorners
{
    void MakePoly(int degree, int* corners)
    {
        if (!MakeSmall(degree, corners))
            Make(degree, corners, "MNMapFace::MakePoly");
    }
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
    V& Vertex(int i) { return verts.At(i, mOwner, "V"); }
    F* Face(int i) { return i >= 0 && i < faces.Count() ? faces.Data() + i : Scratch(i); }
    void Clear();

    BulkArray<V> verts;
    BulkArray<F> faces;
    int numVerts = 0, numFaces = 0;

private:
    F* Scratch(int i);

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

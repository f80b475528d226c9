/*
 * Stores triangle and polygon meshes and converts polygons to triangles. Element arrays are sized
 * by BulkArray::Resize, which takes zeroed blocks from BulkAllocate and hands old ones to
 * BulkRelease, where large blocks wait for reuse. Bad counts and indices are reported through
 * BulkFault and the call then carries on with false, null or a scratch element. Polygons of more
 * than four corners keep their corner lists in a shared table, so faces must be released before
 * their array is dropped. That table and the kept blocks serve all meshes and have no lock, so
 * calls must not overlap between threads.
 */
#include "platform/hostsdk/Mesh.h"

#include "platform/hostsdk/HostCore.h"

#include <cstring>
#include <new>
#include <vector>

namespace sbhost {

namespace {

constexpr std::size_t MaxArrayBytes = std::size_t(1) << 28;

}  // namespace

// With an operation the text starts "what::operation", without one just "what". Mesh::setTVert on
// a missing channel thus reads "Mesh::setTVert: no texture vertices for index 7".
void BulkFault(const char* what, const char* problem, long long value, const char* operation)
{
    HostCore::Get().Fault(Format("%s%s%s: %s %lld", what, operation ? "::" : "", operation ? operation : "", problem,
                                 value));
}

namespace {

// Blocks of at least this size are kept for reuse, up to eight of them and
// 512 MiB in all.
constexpr std::size_t KeptBlockBytes = std::size_t(1) << 20;
constexpr std::size_t KeptTotalBytes = std::size_t(512) << 20;

struct KeptBlock
{
    void* block;
    // The size given on release, which decides whether the block can serve a later request.
    std::size_t bytes;
};

std::vector<KeptBlock>& Kept()
{
    // Allocated once and never deleted, so arrays destroyed during program exit can still release
    // into it.
    static std::vector<KeptBlock>* kept = new std::vector<KeptBlock>();
    return *kept;
}

}  // namespace

// Returns zeroed memory, or null on failure. Small requests skip the kept blocks because
// BulkRelease never keeps any that small.
void* BulkAllocate(std::size_t bytes)
{
    if (bytes >= KeptBlockBytes) {
        std::vector<KeptBlock>& kept = Kept();
        for (std::size_t i = 0; i < kept.size(); ++i) {
            // A block at most twice the size asked for: no large waste.
            if (kept[i].bytes >= bytes && kept[i].bytes / 2 <= bytes) {
                void* block = kept[i].block;
                kept.erase(kept.begin() + std::ptrdiff_t(i));
                // A kept block still holds old elements, and callers count on zeros as they would
                // get from calloc.
                std::memset(block, 0, bytes);
                return block;
            }
        }
    }
    return std::calloc(bytes, 1);
}

// The size must not exceed what the block really holds, since a later BulkAllocate relies on it.
// Null is ignored.
void BulkRelease(void* block, std::size_t bytes)
{
    if (!block)
        return;
    if (bytes >= KeptBlockBytes) {
        std::vector<KeptBlock>& kept = Kept();
        // Starts with the incoming block, so the limit is tested as if it were already kept.
        std::size_t total = bytes;
        for (const KeptBlock& k : kept)
            total += k.bytes;
        if (kept.size() < 8 && total <= KeptTotalBytes) {
            kept.push_back({block, bytes});
            return;
        }
    }
    std::free(block);
}

// Sets the element count, with new elements zeroed. With keep, a failure leaves the old contents
// in place; without it, the array is already empty by then. A refused count changes nothing.
template <class T>
bool BulkArray<T>::Resize(int n, bool keep, const char* what, const char* operation)
{
    // Dividing the limit avoids an overflow in n * sizeof(T). For 12-byte elements the largest
    // count is 22369621. The sign is tested first, so the cast sees no negative value.
    if (n < 0 || std::size_t(n) > MaxArrayBytes / sizeof(T)) {
        BulkFault(what, n < 0 ? "count below zero" : "count beyond 256 MiB", n, operation);
        return false;
    }
    // Contents that are not wanted go first, so the old and new blocks need not exist together. A
    // count of 0 ends here with an empty array, whatever keep says.
    if (!keep || n == 0) {
        Free();
        if (n == 0)
            return true;
    }
    std::size_t bytes = std::size_t(n) * sizeof(T);
    T* block = static_cast<T*>(BulkAllocate(bytes));
    if (!block) {
        BulkFault(what, "allocation failed for", n, operation);
        return false;
    }
    // Copies the smaller count: from 10 to 4 moves four elements, from 4 to 10 moves four and
    // leaves six zeroed. The copy is bytewise, so elements must not depend on their own address.
    if (mData)
        std::memcpy(static_cast<void*>(block), mData, std::size_t(n < mCount ? n : mCount) * sizeof(T));
    // Has to follow the copy, which still reads the old block.
    BulkRelease(mData, mBytes);
    mData = block;
    mCount = n;
    mBytes = bytes;
    return true;
}

// Gives an index out of range somewhere to write after the fault. There is one element per type,
// wiped on each call, so what is written there is lost and earlier references see the wipe.
template <class T>
T& BulkArray<T>::Scratch(int i, const char* what, const char* operation)
{
    BulkFault(what, "index outside the array:", i, operation);
    static T scratch;
    std::memset(static_cast<void*>(&scratch), 0, sizeof scratch);
    return scratch;
}

// The member templates are defined in this source file, so a new element type needs its line here
// or it will not link.
template class BulkArray<Point3>;
template class BulkArray<Face>;
template class BulkArray<TVFace>;
template class BulkArray<MNVert>;
template class BulkArray<MNFace>;
template class BulkArray<MNMapFace>;

}  // namespace sbhost

// -------------------------------------------------------------------- Mesh

bool Mesh::setNumVerts(int count, int keep, int)
{
    return mVerts.Resize(count, keep != 0, "Mesh::setNumVerts");
}

bool Mesh::setNumFaces(int count, int keep, int)
{
    return mFaces.Resize(count, keep != 0, "Mesh::setNumFaces");
}

bool Mesh::setNumTVerts(int count, int keep)
{
    // setMapSupport creates channel 1 when it is missing, and the && runs it first, so Channel(1)
    // is not null when used.
    return setMapSupport(1) && Channel(1)->verts.Resize(count, keep != 0, "Mesh::setNumTVerts");
}

bool Mesh::setNumTVFaces(int count, int keep, int)
{
    return setMapSupport(1) && Channel(1)->faces.Resize(count, keep != 0, "Mesh::setNumTVFaces");
}

void Mesh::setVert(int i, const Point3& p)
{
    mVerts.At(i, "Mesh::setVert") = p;
}

Point3 Mesh::getVert(int i) const
{
    // An index that Find does not know reads as a default point, with no fault raised here.
    const Point3* p = mVerts.Find(i);
    return p ? *p : Point3();
}

Face& Mesh::face(int i)
{
    return mFaces.At(i, "Mesh::face");
}

void Mesh::setTVert(int i, const Point3& p)
{
    // Does not create the channel, unlike tvFace: setNumTVerts has to come first, otherwise the
    // point is dropped with a fault.
    if (Map* map = Channel(1))
        map->verts.At(i, "Mesh::setTVert") = p;
    else
        sbhost::BulkFault("Mesh::setTVert", "no texture vertices for index", i);
}

TVFace& Mesh::tvFace(int i)
{
    // Makes sure the channel exists, because the next line uses the pointer untested.
    setMapSupport(1);
    return Channel(1)->faces.At(i, "Mesh::tvFace");
}

const Mesh::Map* Mesh::Channel(int channel) const
{
    // Uses find rather than operator[], so that asking for a channel does not create it.
    auto it = mMaps.find(channel);
    return it == mMaps.end() ? nullptr : &it->second;
}

Mesh::Map* Mesh::Channel(int channel)
{
    auto it = mMaps.find(channel);
    return it == mMaps.end() ? nullptr : &it->second;
}

bool Mesh::setMapSupport(int channel, bool support)
{
    if (channel < -2 || channel > 99) {
        sbhost::BulkFault("Mesh::setMapSupport", "channel outside -2 to 99:", channel);
        return false;
    }
    // Switching support off discards the channel's data. Switching it on again for an existing
    // channel keeps the data, as try_emplace does nothing then, so the sizing calls can repeat it
    // freely.
    if (!support)
        mMaps.erase(channel);
    else
        mMaps.try_emplace(channel);
    return true;
}

bool Mesh::setNumMapVerts(int channel, int count, bool keep)
{
    return setMapSupport(channel) && Channel(channel)->verts.Resize(count, keep, "Mesh::setNumMapVerts");
}

bool Mesh::setNumMapFaces(int channel, int count, bool keep)
{
    return setMapSupport(channel) && Channel(channel)->faces.Resize(count, keep, "Mesh::setNumMapFaces");
}

Point3* Mesh::mapVerts(int channel)
{
    Map* map = Channel(channel);
    // The pointer goes stale when the channel is resized or removed; fetch it again afterwards.
    return map ? map->verts.Data() : nullptr;
}

TVFace* Mesh::mapFaces(int channel)
{
    Map* map = Channel(channel);
    return map ? map->faces.Data() : nullptr;
}

int Mesh::getNumMapVerts(int channel) const
{
    const Map* map = Channel(channel);
    return map ? map->verts.Count() : 0;
}

int Mesh::getNumMapFaces(int channel) const
{
    const Map* map = Channel(channel);
    return map ? map->faces.Count() : 0;
}

void Mesh::setNormal(int i, const Point3& n)
{
    // Normals are sized on first use to match the vertices. Normals already set are kept when the
    // vertex count has changed since.
    if (mNormals.Count() != mVerts.Count() && !mNormals.Resize(mVerts.Count(), true, "Mesh::setNormal"))
        return;
    mNormals.At(i, "Mesh::setNormal") = n;
}

Point3 Mesh::getNormal(int i) const
{
    const Point3* p = mNormals.Find(i);
    return p ? *p : Point3();
}

// Computes smooth vertex normals by adding up the normals of the faces around each vertex and then
// scaling each sum to unit length.
void Mesh::buildNormals()
{
    // Dropping the old contents gives zeroed elements, which the sums below start from.
    if (!mNormals.Resize(mVerts.Count(), false, "Mesh::buildNormals"))
        return;
    Point3* normals = mNormals.Data();
    const Point3* verts = mVerts.Data();
    int nv = mVerts.Count();
    for (int f = 0; f < mFaces.Count(); ++f) {
        const Face& face = mFaces.Data()[f];
        // A face with a corner outside the vertices is left out, since it would read and write
        // beyond both arrays.
        if (face.v[0] < 0 || face.v[1] < 0 || face.v[2] < 0 || face.v[0] >= nv || face.v[1] >= nv || face.v[2] >= nv)
            continue;
        // Left unnormalised on purpose of the sum: its length is twice the triangle's area, so
        // larger faces weigh more. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1).
        Point3 n = CrossProd(verts[face.v[1]] - verts[face.v[0]], verts[face.v[2]] - verts[face.v[0]]);
        for (int c = 0; c < 3; ++c)
            normals[face.v[c]] += n;
    }
    for (int i = 0; i < nv; ++i)
        normals[i] = normals[i].Normalize();
}

// Drops faces that name a missing vertex or use one twice, and returns true if there were any. The
// rest keep their order but move to lower indices.
bool Mesh::RemoveIllegalFaces()
{
    int nv = mVerts.Count(), kept = 0, count = mFaces.Count();
    Face* faces = mFaces.Data();
    for (int f = 0; f < count; ++f) {
        const Face& face = faces[f];
        bool legal = true;
        for (int c = 0; c < 3; ++c)
            legal = legal && face.v[c] >= 0 && face.v[c] < nv;
        // With five vertices, (0,1,5) fails the range test above and (2,4,2) fails here.
        legal = legal && face.v[0] != face.v[1] && face.v[1] != face.v[2] && face.v[0] != face.v[2];
        if (legal)
            faces[kept++] = face;
    }
    // Nothing was dropped, so the array need not be reallocated.
    if (kept == count)
        return false;
    mFaces.Resize(kept, true, "Mesh::RemoveIllegalFaces");
    return true;
}

void Mesh::FreeAll()
{
    mVerts.Free();
    mFaces.Free();
    mNormals.Free();
    mMaps.clear();
}

// ------------------------------------------------------------- poly corners

namespace {

// Corner blocks of faces of more than four corners, by number, and the
// numbers free for reuse.
struct CornerBlocks
{
    // Entry n belongs to the polygon whose mCorners[0] is n, and is null while n is free.
    std::vector<int*> blocks;
    std::vector<int> free;
};

CornerBlocks& Blocks()
{
    // Never deleted, so polygons destroyed at program exit can still give back their blocks.
    static CornerBlocks* blocks = new CornerBlocks();
    return *blocks;
}

}  // namespace

// Released numbers stay in blocks and are added to free, so equal sizes mean no block is in use.
// With three blocks made and three numbers free, the answer is false.
bool PolyCorners::AnyBlocks()
{
    CornerBlocks& b = Blocks();
    return b.blocks.size() != b.free.size();
}

const int* PolyCorners::Corners() const
{
    // Up to four corners sit in mCorners itself; above that mCorners[0] is a block number, not a
    // vertex. The pointer holds until the next Make or Release.
    return deg > 4 ? Blocks().blocks[std::size_t(mCorners[0])] : mCorners;
}

int PolyCorners::Corner(int j) const
{
    return j >= 0 && j < deg ? Corners()[j] : -1;
}

// Returns the corner block, if there is one, and leaves degree 0, so a second call does nothing.
// deg is cleared last because it tells which kind of storage is in use.
void PolyCorners::Release()
{
    if (deg > 4) {
        CornerBlocks& b = Blocks();
        std::free(b.blocks[std::size_t(mCorners[0])]);
        b.blocks[std::size_t(mCorners[0])] = nullptr;
        b.free.push_back(mCorners[0]);
    }
    deg = 0;
}

// Replaces the corners with a copy of degree values, or with zeros when corners is null. The old
// storage is released first, so corners must not point into this same object. After a fault the
// polygon is left with degree 0.
void PolyCorners::Make(int degree, const int* corners, const char* what)
{
    if (deg)
        Release();
    // 65535 is the most that the unsigned short deg can hold.
    if (degree < 0 || degree > 65535) {
        sbhost::BulkFault(what, "degree refused:", degree);
        return;
    }
    int* target = mCorners;
    if (degree > 4) {
        target = static_cast<int*>(std::malloc(sizeof(int) * std::size_t(degree)));
        if (!target) {
            sbhost::BulkFault(what, "allocation failed for degree", degree);
            return;
        }
        CornerBlocks& b = Blocks();
        int slot;
        // Freed numbers are used again first, so the table grows only when all its blocks are in
        // use.
        if (!b.free.empty()) {
            slot = b.free.back();
            b.free.pop_back();
            b.blocks[std::size_t(slot)] = target;
        } else {
            slot = int(b.blocks.size());
            b.blocks.push_back(target);
        }
        mCorners[0] = slot;
    }
    deg = static_cast<unsigned short>(degree);
    if (corners)
        std::memcpy(target, corners, sizeof(int) * std::size_t(degree));
    else
        std::memset(target, 0, sizeof(int) * std::size_t(degree));
}


// -------------------------------------------------------------- poly arrays

namespace sbhost {

// Changes the room for vertices, not the number in use, except that the latter is cut when the
// room falls below it. Growing is followed by SetNumVerts.
template <class V, class F>
bool PolyArrays<V, F>::VAlloc(int count, bool keep)
{
    bool ok = verts.Resize(count, keep, mOwner, "VAlloc");
    if (numVerts > verts.Count())
        numVerts = verts.Count();
    return ok;
}

// With keep, only faces from count upwards lose their corners; without it, all do. A negative
// count skips this, since Resize will refuse it and the faces stay. Surviving faces are moved
// bytewise and take their block numbers along.
template <class V, class F>
bool PolyArrays<V, F>::FAlloc(int count, bool keep)
{
    // Faces that go free their corner blocks first.
    if (count >= 0 && PolyCorners::AnyBlocks())
        for (int i = keep ? count : 0; i < faces.Count(); ++i)
            faces.Data()[i].Release();
    bool ok = faces.Resize(count, keep, mOwner, "FAlloc");
    if (numFaces > faces.Count())
        numFaces = faces.Count();
    return ok;
}

template <class V, class F>
void PolyArrays<V, F>::SetNumVerts(int count)
{
    // Only allocated elements can be put in use, so VAlloc comes first.
    if (count < 0 || count > verts.Count())
        BulkFault(mOwner, "count outside the allocated elements:", count, "setNumVerts");
    else
        numVerts = count;
}

template <class V, class F>
void PolyArrays<V, F>::SetNumFaces(int count)
{
    if (count < 0 || count > faces.Count())
        BulkFault(mOwner, "count outside the allocated elements:", count, "setNumFaces");
    else
        numFaces = count;
}

template <class V, class F>
F* PolyArrays<V, F>::Scratch(int i)
{
    BulkFault(mOwner, "index outside the faces:", i, "F");
    // Gives back corners that an earlier caller may have made on the scratch face, so each use
    // starts at degree 0.
    mScratch.Release();
    return &mScratch;
}

template <class V, class F>
void PolyArrays<V, F>::Clear()
{
    // Goes through FAlloc, not faces.Free(), because FAlloc also gives back the corner blocks.
    FAlloc(0, false);
    verts.Free();
    mScratch.Release();
    numVerts = numFaces = 0;
}

template class PolyArrays<Point3, MNMapFace>;
template class PolyArrays<MNVert, MNFace>;

}  // namespace sbhost

// ------------------------------------------------------------------ MNMesh

MNMesh::MNMesh() = default;

MNMesh::~MNMesh()
{
    // Corner blocks live outside the face arrays, so they have to be given back explicitly.
    ClearAndFree();
}

void MNMesh::SetMapNum(int count)
{
    if (count < 0 || count > 100) {
        sbhost::BulkFault("MNMesh::SetMapNum", "map count outside 0 to 100:", count);
        return;
    }
    mMapCount = count;
    // Channels -1 and -2 are below any valid count and therefore survive. erase returns the next
    // iterator, which keeps the loop valid.
    for (auto it = mMaps.begin(); it != mMaps.end();)
        it = it->first >= count ? mMaps.erase(it) : std::next(it);
}

void MNMesh::InitMap(int channel)
{
    // The count covers channels from 0 up, with -2 and -1 allowed on top: a count of 2 permits -2
    // to 1.
    if (channel < -2 || channel >= mMapCount) {
        sbhost::BulkFault("MNMesh::InitMap", "channel outside the maps:", channel);
        return;
    }
    MNMap& map = mMaps[channel];
    map.ClearAndFree();
    // OutToTri passes over maps without this flag.
    map.initialised = true;
}

// Never returns null. A bad channel gives a shared scratch map, emptied on each such call, so
// nothing stored there lasts.
MNMap* MNMesh::M(int channel)
{
    if (channel < -2 || channel >= mMapCount) {
        sbhost::BulkFault("MNMesh::M", "channel outside the maps:", channel);
        static MNMap scratch;
        scratch.ClearAndFree();
        return &scratch;
    }
    // Creates the map on first access, but does not mark it initialised; that takes InitMap.
    return &mMaps[channel];
}

// Replaces the contents of mesh with a triangle version of this one, including its initialised
// maps. The mesh is untouched if the triangle count is too large, but can be left partly filled if
// an allocation fails.
void MNMesh::OutToTri(Mesh& mesh)
{
    // Triangles per face: a fan over its corners.
    long long triangles = 0;
    const MNFace* faces = mArrays.faces.Data();
    int numFaces = mArrays.numFaces;
    // A face of n corners gives n - 2 triangles, so five corners give 3 and fewer than three give
    // none. The sum is a long long so that it can be checked before the cast to int.
    for (int f = 0; f < numFaces; ++f)
        if (faces[f].deg >= 3)
            triangles += faces[f].deg - 2;
    if (triangles > INT_MAX) {
        sbhost::BulkFault("MNMesh::OutToTri", "triangle count beyond int:", triangles);
        return;
    }
    mesh.FreeAll();
    int numVerts = mArrays.numVerts;
    if (!mesh.setNumVerts(numVerts) || !mesh.setNumFaces(int(triangles)))
        return;
    for (int i = 0; i < numVerts; ++i)
        mesh.setVert(i, mArrays.verts.Data()[i].p);
    int out = 0;
    for (int f = 0; f < numFaces; ++f) {
        const MNFace& face = faces[f];
        const int* c = face.Corners();
        // Each triangle starts at corner 0: five corners give (0,1,2), (0,2,3) and (0,3,4).
        for (int k = 1; k + 1 < face.deg; ++k) {
            Face& tri = mesh.face(out++);
            tri.setVerts(c[0], c[k], c[k + 1]);
            // Only edges of the original polygon are shown, not the cuts between triangles. A quad
            // gives flags 1,1,0 and then 0,1,1.
            tri.setEdgeVisFlags(k == 1, 1, k + 2 == face.deg);
            tri.setSmGroup(face.smGroup);
            tri.setMatID(face.material);
        }
    }
    for (auto& [channel, map] : mMaps) {
        if (!map.initialised)
            continue;
        // Each channel gets as many faces as the geometry, so that a triangle has the same index
        // in both.
        if (!mesh.setNumMapVerts(channel, map.VNum()) || !mesh.setNumMapFaces(channel, int(triangles)))
            return;
        for (int i = 0; i < map.VNum(); ++i)
            mesh.mapVerts(channel)[i] = *map.V(i);
        int tri = 0;
        for (int f = 0; f < numFaces; ++f) {
            const MNFace& face = faces[f];
            const MNMapFace* mapFace = f < map.FNum() ? map.F(f) : nullptr;
            // tri advances even when the map face is missing or has another degree. Those
            // triangles keep zeroed indices, and later ones stay in step with the geometry.
            for (int k = 1; k + 1 < face.deg; ++k, ++tri)
                if (mapFace && mapFace->deg == face.deg)
                    mesh.mapFaces(channel)[tri].setTVerts(mapFace->Corner(0), mapFace->Corner(k), mapFace->Corner(k + 1));
        }
    }
}

void MNMesh::ClearAndFree()
{
    // Clear also gives back the corner blocks of the faces. The map count returns to 0, so
    // SetMapNum is needed again before channels from 0 up can be used.
    mArrays.Clear();
    mMaps.clear();
    mMapCount = 0;
    mFlags = 0;
}

// Control-point split and merge of meshes, and the search for duplicate
// control points. Every index the arrays hold was given by a caller or a
// file, so each is checked before it is followed.

#include "base/ZuHeap.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxShape.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

using Element = ZuMoxLayerElement;

// The tolerance within which two points are one, per axis.
constexpr double kDuplicateTolerance = 1e-6;

template <class T>
T ValueOrZero(const ZuArrayTemplate<T>& array, int index)
{
    return index >= 0 && index < array.GetCount() ? array[index] : T();
}

// The items of from replace those of to, whose capacity was reserved.
template <class T>
void ReplaceWithin(ZuArrayTemplate<T>& to, const ZuArrayTemplate<T>& from)
{
    to.ResetCount();
    to.Resize(from.GetCount());
    if (from.GetCount() > 0)
        std::memcpy(static_cast<void*>(to.GetArray()), from.GetArray(), sizeof(T) * size_t(from.GetCount()));
}

// Sizes every array a split or merge writes before anything changes, so
// that a refusal leaves the mesh as it was.
struct Reservation
{
    bool mRefused = false;

    void Reserve(ZuArrayCore& array, long long count)
    {
        if (count > INT_MAX || !ZuReserveGrowth(array, int(count)))
            mRefused = true;
    }
};

// The cell of a coordinate in a grid of four times the tolerance. A
// coordinate's tolerance, widened by half against rounding, spans at most
// two cells, whose every point within the tolerance lies in: so a search
// probes at most two cells per axis. Past 2^40 neighbouring doubles lie
// farther apart than the tolerance and a coordinate is its own cell (there
// its widened tolerance rounds back to itself). -0 and 0 share one.
double CellOf(double coordinate)
{
    if (std::fabs(coordinate) >= 1099511627776.0)
        return coordinate + 0.0;
    return std::floor(coordinate * (0.25 / kDuplicateTolerance)) + 0.0;
}

// The one or two cells a coordinate's tolerance reaches.
int ReachedCells(double coordinate, double cells[2])
{
    cells[0] = CellOf(coordinate - 1.5 * kDuplicateTolerance);
    cells[1] = CellOf(coordinate + 1.5 * kDuplicateTolerance);
    return cells[1] == cells[0] ? 1 : 2;
}

std::uint64_t HashOfCell(const double key[3])
{
    std::uint64_t hash = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 3; ++i) {
        std::uint64_t bits;
        std::memcpy(&bits, &key[i], sizeof bits);
        hash = (hash ^ bits) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 31;
    }
    return hash;
}

// The representatives of the search by the cell of their point: a table,
// sized once for every point, holds per cell the last representative
// entered, which chains to the one before. Each representative keeps the
// hash of its cell, so that probes compare hashes before cells.
class CellIndex
{
public:
    explicit CellIndex(const ZugeTVector* points) : m_points(points) {}
    ~CellIndex() { ZuHeapFree(m_slots); }
    CellIndex(const CellIndex&) = delete;
    CellIndex& operator=(const CellIndex&) = delete;

    // False when memory ran out.
    bool Reserve(int points)
    {
        size_t capacity = 16;
        while (capacity < 2 * size_t(points))
            capacity *= 2;
        size_t bytes = 0;
        if (m_chain.SetCount(points) < 0 || m_hashes.SetCount(points) < 0 ||
            !ZuHeapBytes(capacity, sizeof(int), 1, &bytes) || !(m_slots = static_cast<int*>(ZuHeapRealloc(nullptr, bytes))))
            return false;
        std::memset(m_slots, 0xff, bytes);
        m_mask = capacity - 1;
        return true;
    }

    // The smallest representative within the tolerance of p, or -1.
    int FindMatch(const ZugeTVector& p) const
    {
        double reached[3][2];
        int counts[3];
        for (int k = 0; k < 3; ++k)
            counts[k] = ReachedCells(p[k], reached[k]);
        int best = -1;
        for (int a = 0; a < counts[0]; ++a)
            for (int b = 0; b < counts[1]; ++b)
                for (int c = 0; c < counts[2]; ++c) {
                    double key[3] = {reached[0][a], reached[1][b], reached[2][c]};
                    for (int r = m_slots[Slot(key, HashOfCell(key))]; r >= 0; r = m_chain[r])
                        if ((best < 0 || r < best) && Within(m_points[r], p))
                            best = r;
                }
        return best;
    }

    void Add(int index)
    {
        double key[3];
        KeyOf(m_points[index], key);
        std::uint64_t hash = HashOfCell(key);
        size_t slot = Slot(key, hash);
        m_chain[index] = m_slots[slot];
        m_hashes[index] = hash;
        m_slots[slot] = index;
    }

private:
    static void KeyOf(const ZugeTVector& p, double key[3])
    {
        for (int i = 0; i < 3; ++i)
            key[i] = CellOf(p[i]);
    }
    static bool Within(const ZugeTVector& a, const ZugeTVector& b)
    {
        return std::fabs(a[0] - b[0]) <= kDuplicateTolerance && std::fabs(a[1] - b[1]) <= kDuplicateTolerance &&
               std::fabs(a[2] - b[2]) <= kDuplicateTolerance;
    }
    // The slot of the cell, or the empty one where it would go. The table
    // holds at most one cell per point and has twice as many slots.
    size_t Slot(const double key[3], std::uint64_t hash) const
    {
        for (size_t slot = size_t(hash) & m_mask;; slot = (slot + 1) & m_mask) {
            int held = m_slots[slot];
            if (held < 0)
                return slot;
            if (m_hashes[held] == hash) {
                double k[3];
                KeyOf(m_points[held], k);
                if (k[0] == key[0] && k[1] == key[1] && k[2] == key[2])
                    return slot;
            }
        }
    }

    const ZugeTVector* m_points;
    ZuArrayTemplate<int> m_chain{1024};
    ZuArrayTemplate<std::uint64_t> m_hashes{1024};
    int* m_slots = nullptr;
    size_t m_mask = 0;
};

bool IsFinitePoint(const ZugeTVector& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Per new index from a split, the point it came from, given by the lists:
// calls visit (new index, source point) for every entry after the first of
// every list.
template <class Visit>
void ForEachSplitIndex(const ZuMoxControlPointSplitLists& lists, Visit visit)
{
    for (int c = 0; c < lists.GetListCount(); ++c)
        for (int e = 1; e < lists.GetEntryCount(c); ++e)
            visit(lists.GetEntry(c, e).mSecondIndex, c);
}

} // namespace

// Split

void ZuMoxMesh::BuildControlPointSplitLists(ZuMoxControlPointSplitLists& lists, bool skip) const
{
    lists.Clear();
    ZuMoxLayerElementNormal* normalElement = GetNormalElement();
    if (skip || !normalElement)
        return;
    ZuMoxLayerElementUV* uvElement = GetLayer(0)->GetUVs();
    int points = GetControlPointsCount();
    int count = m_vertices.GetCount();
    const int* vertices = m_vertices.GetArray();
    auto inside = [points](int c) { return c >= 0 && c < points; };

    // Counted first, so that every list has its place in one array.
    ZuArrayTemplate<int>& starts = lists.m_starts;
    if (points == INT_MAX || starts.SetCount(points + 1) < 0)
        return;
    long long entries = 0;
    for (int k = 0; k < count; ++k) {
        if (inside(vertices[k])) {
            ++starts[vertices[k] + 1];
            ++entries;
        }
    }
    if (points + entries > INT_MAX || lists.m_entries.SetCount(int(entries)) < 0) {
        lists.Clear();
        return;
    }
    for (int c = 0; c < points; ++c)
        starts[c + 1] += starts[c];
    ZuArrayTemplate<int> filled(1024);
    if (filled.SetCount(points) < 0) {
        lists.Clear();
        return;
    }

    const ZuArrayTemplate<ZugeTVector>& normals = normalElement->GetDirectArray();
    int normalMapping = normalElement->GetMappingMode();
    int uvMapping = uvElement ? uvElement->GetMappingMode() : Element::eNoMappingInformation;
    bool uvIndexed = uvElement && uvMapping == Element::eByPolygonVertex &&
                     uvElement->GetReferenceMode() == Element::eIndexToDirect;
    int next = points;
    for (int k = 0; k < count; ++k) {
        int c = vertices[k];
        if (!inside(c))
            continue;
        ZuMoxPolygonVertex entry;
        entry.mFirstIndex = k;
        entry.mSecondIndex = filled[c] == 0 ? c : next++;
        if (normalMapping == Element::eByPolygonVertex)
            entry.mPoint = ValueOrZero(normals, k);
        else if (normalMapping == Element::eByVertice)
            entry.mPoint = ValueOrZero(normals, c);
        else
            entry.mPoint = ZugeTVector();
        if (uvIndexed)
            entry.mUV = ValueOrZero(uvElement->GetDirectArray(), ValueOrZero(uvElement->GetIndexArray(), k));
        else if (uvElement && uvMapping == Element::eByVertice)
            entry.mUV = ValueOrZero(uvElement->GetDirectArray(), c);
        else
            entry.mUV = ZugeTVector2();
        lists.m_entries[starts[c] + filled[c]++] = entry;
    }
    lists.m_splitCount = next;
}

bool ZuMoxMesh::SplitControlPoints(const ZuMoxControlPointSplitLists& lists)
{
    ZuMoxLayerElementNormal* normalElement = GetNormalElement();
    int points = GetControlPointsCount();
    int count = m_vertices.GetCount();
    int split = lists.GetSplitControlPointCount();
    // Lists of another mesh, or of this one before it changed, are not used.
    if (!normalElement || lists.GetListCount() != points || split < points)
        return false;
    for (int i = 0; i < lists.m_entries.GetCount(); ++i) {
        const ZuMoxPolygonVertex& entry = lists.m_entries[i];
        if (entry.mFirstIndex < 0 || entry.mFirstIndex >= count || entry.mSecondIndex < 0 ||
            entry.mSecondIndex >= split)
            return false;
    }
    ZuMoxLayerElementUV* uvElement = GetLayer(0)->GetUVs();

    Reservation room;
    room.Reserve(ControlPointArray(), split);
    room.Reserve(normalElement->GetDirectArray(), split);
    if (uvElement)
        room.Reserve(uvElement->GetDirectArray(), split);
    for (int l = 0; l < GetLinkCount(); ++l) {
        ZuMoxLink* link = GetLink(l);
        long long pairs = link->GetControlPointIndicesCount();
        for (int j = 0, n = link->GetControlPointIndicesCount(); j < n; ++j)
            pairs += lists.GetEntryCount(link->GetControlPointIndices()[j]) > 1
                         ? lists.GetEntryCount(link->GetControlPointIndices()[j]) - 1
                         : 0;
        room.Reserve(link->ControlPointIndices(), pairs);
        room.Reserve(link->ControlPointWeights(), pairs);
    }
    for (int s = 0; s < GetShapeCount(); ++s) {
        ZuMoxShape* shape = GetShape(s);
        room.Reserve(shape->ControlPointArray(), split);
        if (ZuMoxLayerElementNormal* normals = shape->GetNormalElement())
            room.Reserve(normals->GetDirectArray(), split);
        if (ZuMoxLayer* layer = shape->GetLayer(0))
            if (ZuMoxLayerElementUV* uvs = layer->GetUVs())
                room.Reserve(uvs->GetDirectArray(), split);
    }
    if (room.mRefused)
        return false;

    // 1. Each pair of a split point is repeated for its new indices; the
    // walk covers the pairs the link had.
    for (int l = 0; l < GetLinkCount(); ++l) {
        ZuMoxLink* link = GetLink(l);
        for (int j = 0, n = link->GetControlPointIndicesCount(); j < n; ++j) {
            int c = link->GetControlPointIndices()[j];
            double weight = link->GetControlPointWeights()[j];
            for (int e = 1; e < lists.GetEntryCount(c); ++e)
                link->AddControlPointIndex(lists.GetEntry(c, e).mSecondIndex, weight);
        }
    }

    // 2. The points, normals and UVs, one per point now.
    ZuArrayTemplate<ZugeTVector>& p = ControlPointArray();
    ZuArrayTemplate<ZugeTVector>& normals = normalElement->GetDirectArray();
    p.Resize(split);
    ZuResizeGrowth(normals, split);
    if (uvElement)
        ZuResizeGrowth(uvElement->GetDirectArray(), split);
    for (int c = 0; c < points; ++c) {
        for (int e = 0; e < lists.GetEntryCount(c); ++e) {
            const ZuMoxPolygonVertex& entry = lists.GetEntry(c, e);
            int to = entry.mSecondIndex;
            if (to != c)
                p[to] = p[c];
            normals[to] = entry.mPoint;
            if (uvElement)
                uvElement->GetDirectArray()[to] = entry.mUV;
            m_vertices[entry.mFirstIndex] = to;
        }
    }

    // 3. Each shape follows: a new index takes the values of its source.
    for (int s = 0; s < GetShapeCount(); ++s) {
        ZuMoxShape* shape = GetShape(s);
        ZuArrayTemplate<ZugeTVector>* arrays[2] = {&shape->ControlPointArray(), nullptr};
        if (ZuMoxLayerElementNormal* shapeNormals = shape->GetNormalElement())
            arrays[1] = &shapeNormals->GetDirectArray();
        for (ZuArrayTemplate<ZugeTVector>* array : arrays) {
            if (!array)
                continue;
            int had = array->GetCount();
            ZuResizeGrowth(*array, split);
            // Sources lie below points, which no new index does.
            ForEachSplitIndex(lists, [array, had](int to, int from) {
                (*array)[to] = from < had ? (*array)[from] : ZugeTVector();
            });
        }
        ZuMoxLayer* layer = shape->GetLayer(0);
        if (ZuMoxLayerElementUV* uvs = layer ? layer->GetUVs() : nullptr) {
            ZuArrayTemplate<ZugeTVector2>& direct = uvs->GetDirectArray();
            int had = direct.GetCount();
            ZuResizeGrowth(direct, split);
            ForEachSplitIndex(lists, [&direct, had](int to, int from) {
                direct[to] = from < had ? direct[from] : ZugeTVector2();
            });
        }
    }

    // 4. Normals and UVs are per control point from now on.
    normalElement->SetMappingMode(Element::eByVertice);
    if (uvElement) {
        uvElement->SetMappingMode(Element::eByVertice);
        uvElement->SetReferenceMode(Element::eDirect);
        uvElement->GetIndexArray().Clear();
    }
    return true;
}

// Duplicates

bool ZuMoxMesh::FindDuplicateControlPoints(ZuArrayTemplate<int>& map, bool skip, bool exhaustive) const
{
    if (skip)
        return false;
    int points = GetControlPointsCount();
    if (map.SetCount(points) < 0)
        return false;
    for (int i = 0; i < points; ++i)
        map[i] = i;
    const ZugeTVector* p = GetControlPoints();
    CellIndex representatives(p);
    if (!representatives.Reserve(points))
        return false;
    // Without the exhaustive walk only the points before the first
    // duplicate stand for others.
    bool found = false;
    for (int i = 0; i < points; ++i) {
        if (!IsFinitePoint(p[i]))
            continue;
        int match = representatives.FindMatch(p[i]);
        if (match >= 0) {
            map[i] = match;
            found = true;
        } else if (exhaustive || !found) {
            representatives.Add(i);
        }
    }
    return found;
}

// Merge

bool ZuMoxMesh::MergeControlPoints(const ZuArrayTemplate<int>& map)
{
    int points = GetControlPointsCount();
    if (map.GetCount() != points)
        return false;
    int kept = 0;
    while (kept < points && map[kept] == kept)
        ++kept;
    if (kept == points)
        return true;
    for (int i = kept; i < points; ++i)
        if (map[i] < 0 || map[i] >= kept)
            return false;

    int count = m_vertices.GetCount();
    ZuMoxLayerElementNormal* normalElement = GetNormalElement();
    ZuMoxLayer* layer = GetLayer(0);
    ZuMoxLayerElementUV* uvElement = layer ? layer->GetUVs() : nullptr;
    bool normalsPerPoint = normalElement && normalElement->GetMappingMode() == Element::eByVertice;
    bool uvsPerPoint = uvElement && uvElement->GetMappingMode() == Element::eByVertice &&
                       uvElement->GetReferenceMode() == Element::eDirect;

    // What each polygon vertex had through its point, before it moves; the
    // arrays that take it are sized first.
    ZuArrayTemplate<ZugeTVector> vertexNormals(1024);
    ZuArrayTemplate<int> uvIndices(1024);
    Reservation room;
    if (normalsPerPoint) {
        room.Reserve(vertexNormals, count);
        room.Reserve(normalElement->GetDirectArray(), count);
    }
    if (uvsPerPoint) {
        room.Reserve(uvIndices, count);
        room.Reserve(uvElement->GetIndexArray(), count);
    }
    if (room.mRefused)
        return false;
    for (int k = 0; k < count; ++k) {
        int c = m_vertices[k];
        if (normalsPerPoint)
            vertexNormals.Add(ValueOrZero(normalElement->GetDirectArray(), c));
        if (uvsPerPoint)
            uvIndices.Add(c >= 0 && c < uvElement->GetDirectArray().GetCount() ? c : -1);
    }

    for (int l = 0; l < GetLinkCount(); ++l) {
        ZuMoxLink* link = GetLink(l);
        ZuArrayTemplate<int>& indices = link->ControlPointIndices();
        ZuArrayTemplate<double>& weights = link->ControlPointWeights();
        int to = 0;
        for (int j = 0; j < indices.GetCount(); ++j) {
            if (indices[j] >= 0 && indices[j] < kept) {
                indices[to] = indices[j];
                weights[to] = weights[j];
                ++to;
            }
        }
        link->TruncateControlPoints(to);
    }
    for (int k = 0; k < count; ++k) {
        int c = m_vertices[k];
        if (c >= kept && c < points)
            m_vertices[k] = map[c];
    }
    ControlPointArray().Resize(kept);
    for (int s = 0; s < GetShapeCount(); ++s) {
        ZuMoxShape* shape = GetShape(s);
        if (shape->GetControlPointsCount() > kept)
            shape->ControlPointArray().Resize(kept);
        if (ZuMoxLayerElementNormal* normals = shape->GetNormalElement())
            if (normals->GetDirectArray().GetCount() > kept)
                normals->GetDirectArray().Resize(kept);
    }
    if (normalsPerPoint) {
        ReplaceWithin(normalElement->GetDirectArray(), vertexNormals);
        normalElement->SetMappingMode(Element::eByPolygonVertex);
    }
    if (uvsPerPoint) {
        ReplaceWithin(uvElement->GetIndexArray(), uvIndices);
        uvElement->SetMappingMode(Element::eByPolygonVertex);
        uvElement->SetReferenceMode(Element::eIndexToDirect);
    }
    return true;
}

} // namespace moxsdk_2005_08_beta1

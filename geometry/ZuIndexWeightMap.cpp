/*
 * Stores weighted links between two sets of indices, each link held twice: once in a list of side
 * 0 and once in a list of side 1. Each copy records the position of its twin, so a weight can be
 * changed on both sides without a search. Small lists live in blocks cut from shared chunks,
 * larger ones in heap blocks of their own. Init must succeed with nonzero counts before pairs can
 * be added.
 */
#include "geometry/ZuIndexWeightMap.h"

#include "base/ZuHeap.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

// A first block as large as the vertex lists of a bicubic surface; a list
// that outgrows it moves to a heap block of its own.
const int kFirstCapacity = 16;
// One allocation thus serves 4096 lists of 16 pairs, 65536 pairs in all.
const int kBlocksPerChunk = 4096;

} // namespace

ZuIndexWeightMap::ZuIndexWeightMap(int countSide0, int countSide1)
    : m_lists{nullptr, nullptr}, m_chunks(16), m_chunkLeft(0), m_counts{0, 0}, m_refused(false)
{
    Init(countSide0, countSide1);
}

ZuIndexWeightMap::~ZuIndexWeightMap()
{
    Free();
}

void ZuIndexWeightMap::Free()
{
    for (int side = 0; side < 2; ++side) {
        // Capacity tells who owns the pairs: above 16 the list has its own heap block, otherwise
        // they lie inside a chunk and go with it. The list arrays are therefore read before they
        // are freed.
        for (int i = m_counts[side] - 1; i >= 0; --i)
            if (m_lists[side][i].mCapacity > kFirstCapacity)
                ZuHeapFree(m_lists[side][i].mPairs);
        ZuHeapFree(m_lists[side]);
        m_lists[side] = nullptr;
        m_counts[side] = 0;
    }
    for (int i = m_chunks.GetCount() - 1; i >= 0; --i)
        ZuHeapFree(m_chunks[i]);
    m_chunks.Clear();
    m_chunkLeft = 0;
}

bool ZuIndexWeightMap::Init(int countSide0, int countSide1)
{
    Free();
    m_refused = false;
    const int counts[2] = {countSide0, countSide1};
    if (countSide0 < 0 || countSide1 < 0)
        return false;
    for (int side = 0; side < 2; ++side) {
        if (counts[side] == 0)
            continue;
        size_t bytes = 0;
        void* block = ZuHeapBytes(size_t(counts[side]), sizeof(List), 1, &bytes) ? ZuHeapRealloc(nullptr, bytes)
                                                                                   : nullptr;
        if (!block) {
            Free();
            return false;
        }
        // Zeroed lists have capacity 0, which Grow takes as the sign that no block was assigned
        // yet.
        std::memset(block, 0, bytes);
        m_lists[side] = static_cast<List*>(block);
        // Set only once the array exists, so Free and AddPair never index a missing one. A side of
        // count 0 keeps a null array and is no failure.
        m_counts[side] = counts[side];
    }
    return true;
}

ZuIndexWeightPair* ZuIndexWeightMap::FirstBlock()
{
    if (m_chunkLeft == 0) {
        size_t bytes = size_t(kBlocksPerChunk) * kFirstCapacity * sizeof(ZuIndexWeightPair);
        void* chunk = ZuHeapRealloc(nullptr, bytes);
        if (!chunk || m_chunks.AddDoubling(static_cast<ZuIndexWeightPair*>(chunk)) < 0) {
            ZuHeapFree(chunk);
            return nullptr;
        }
        m_chunkLeft = kBlocksPerChunk;
    }
    ZuIndexWeightPair* chunk = m_chunks.GetLast();
    // Blocks are handed out from the start of the newest chunk: 4096 left gives offset 0, 4095
    // left gives offset 16 pairs.
    return chunk + size_t(kBlocksPerChunk - m_chunkLeft--) * kFirstCapacity;
}

bool ZuIndexWeightMap::Grow(List& list)
{
    if (list.mCount < list.mCapacity)
        return true;
    if (list.mCapacity == 0) {
        list.mPairs = FirstBlock();
        if (!list.mPairs)
            return false;
        list.mCapacity = kFirstCapacity;
        return true;
    }
    if (list.mCount == INT_MAX)
        return false;
    // Doubling: the lists of control points reach thousands of pairs.
    long long wanted = 2LL * list.mCapacity;
    if (wanted > INT_MAX)
        wanted = INT_MAX;
    size_t bytes = 0;
    if (!ZuHeapBytes(size_t(wanted), sizeof(ZuIndexWeightPair), 1, &bytes))
        return false;
    // A first block points into a chunk and cannot be reallocated, so its pairs are copied to a
    // new heap block. The old block stays unused until Free.
    bool owned = list.mCapacity > kFirstCapacity;
    void* block = ZuHeapRealloc(owned ? list.mPairs : nullptr, bytes);
    if (!block)
        return false;
    if (!owned)
        std::memcpy(block, list.mPairs, sizeof(ZuIndexWeightPair) * size_t(list.mCount));
    list.mPairs = static_cast<ZuIndexWeightPair*>(block);
    list.mCapacity = int(wanted);
    return true;
}

// Duplicates are not looked for: adding the same a and b twice stores two pairs, and FindPair
// returns the first. An index out of range fails without setting m_refused, which marks refused
// growth only.
bool ZuIndexWeightMap::AddPair(int a, int b, double weight)
{
    if (a < 0 || a >= m_counts[0] || b < 0 || b >= m_counts[1])
        return false;
    List& first = m_lists[0][a];
    List& second = m_lists[1][b];
    // Room on both sides before either changes.
    if (!Grow(first) || !Grow(second)) {
        m_refused = true;
        return false;
    }
    // Both counts are read as twin positions before either is raised. With 2 pairs in first and 5
    // in second, the new entries record 5 and 2.
    first.mPairs[first.mCount] = ZuIndexWeightPair{b, second.mCount, weight};
    second.mPairs[second.mCount] = ZuIndexWeightPair{a, first.mCount, weight};
    ++first.mCount;
    ++second.mCount;
    return true;
}

int ZuIndexWeightMap::FindPair(int side, int list, int index) const
{
    const List* l = ListAt(side, list);
    if (!l)
        return -1;
    for (int i = 0; i < l->mCount; ++i)
        if (l->mPairs[i].mIndex == index)
            return i;
    return -1;
}

double ZuIndexWeightMap::SumWeights(int side, int list, bool absolute) const
{
    const List* l = ListAt(side, list);
    double sum = 0.0;
    if (!l)
        return sum;
    for (int i = 0; i < l->mCount; ++i)
        sum += absolute ? std::fabs(l->mPairs[i].mWeight) : l->mPairs[i].mWeight;
    return sum;
}

void ZuIndexWeightMap::Normalize(int side, bool absolute)
{
    if (side != 0 && side != 1)
        return;
    List* other = m_lists[1 - side];
    for (int i = 0; i < m_counts[side]; ++i) {
        List& list = m_lists[side][i];
        // Summed before the loop changes any weight. Weights -1 and 3 become -0.5 and 1.5, or 0.25
        // and 0.75 with absolute; a zero sum sets them all to 0.
        double sum = SumWeights(side, i, absolute);
        for (int k = 0; k < list.mCount; ++k) {
            ZuIndexWeightPair& pair = list.mPairs[k];
            double w = sum == 0.0 ? 0.0 : pair.mWeight / sum;
            if (absolute)
                w = std::fabs(w);
            pair.mWeight = w;
            // Keeps the twin equal. This changes the sums of the other side's lists, so
            // normalizing one side can undo an earlier pass over the other.
            other[pair.mIndex].mPairs[pair.mMirror].mWeight = w;
        }
    }
}

} // namespace moxsdk_2005_08_beta1

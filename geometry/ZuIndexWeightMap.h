#pragma once

#include "base/ZuArrayTemplate.h"

namespace moxsdk_2005_08_beta1 {

// One entry of a list: the index on the other side, the weight, and where
// the same pair sits in that index's list, so that a weight is stored on
// both sides in constant time.
struct ZuIndexWeightPair
{
    int mIndex;
    int mMirror;
    double mWeight;
};

// A sparse weighted relation between two index ranges, kept from both
// ends: every pair (a, b, w) lies in list a of side 0 and in list b of
// side 1, so that what a reaches and what reaches b are read without a
// search. Nothing merges repeated pairs. Indices outside the lists are
// refused, and accessors outside answer 0, -1 or null.
class ZuIndexWeightMap
{
public:
    ZuIndexWeightMap(int countSide0, int countSide1);
    ZuIndexWeightMap(const ZuIndexWeightMap&) = delete;
    ZuIndexWeightMap& operator=(const ZuIndexWeightMap&) = delete;
    ~ZuIndexWeightMap();

    // Every list goes; then count empty lists on each side. False, with no
    // lists on either side, for a negative count or when memory ran out.
    bool Init(int countSide0, int countSide1);

    // False, and nothing added, for an index outside its side or when
    // memory refuses; the map then stays incomplete (IsComplete).
    bool AddPair(int a, int b, double weight);
    // Whether every pair given in range since Init was stored.
    bool IsComplete() const { return !m_refused; }

    int GetListCount(int side) const { return side == 0 || side == 1 ? m_counts[side] : 0; }
    int GetPairCount(int side, int list) const
    {
        const List* l = ListAt(side, list);
        return l ? l->mCount : 0;
    }
    const ZuIndexWeightPair* GetPair(int side, int list, int position) const
    {
        const List* l = ListAt(side, list);
        return l && position >= 0 && position < l->mCount ? &l->mPairs[position] : nullptr;
    }
    // The position of the first pair of the list with that index, or -1.
    int FindPair(int side, int list, int index) const;
    double SumWeights(int side, int list, bool absolute) const;
    // Each list of the side divided by its sum (0 when that is 0), made
    // absolute when asked; the mirrors take the same values.
    void Normalize(int side, bool absolute);

private:
    struct List
    {
        ZuIndexWeightPair* mPairs;
        int mCount;
        int mCapacity;
    };

    const List* ListAt(int side, int list) const
    {
        return side >= 0 && side <= 1 && list >= 0 && list < m_counts[side] ? &m_lists[side][list] : nullptr;
    }
    // Room for one more pair; false when memory or the int limit refuses.
    bool Grow(List& list);
    // A first block for a list, cut from a shared chunk: a tessellation
    // makes a list per vertex, too many for a heap block each.
    ZuIndexWeightPair* FirstBlock();
    void Free();

    List* m_lists[2];
    // The chunks the first blocks are cut from, and what is left of the last.
    ZuArrayTemplate<ZuIndexWeightPair*> m_chunks;
    int m_chunkLeft;
    int m_counts[2];
    bool m_refused;
};

} // namespace moxsdk_2005_08_beta1

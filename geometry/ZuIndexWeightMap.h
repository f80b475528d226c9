#pragma once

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

    int GetListCount(int side) const;
    int GetPairCount(int side, int list) const;
    const ZuIndexWeightPair* GetPair(int side, int list, int position) const;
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

    const List* ListAt(int side, int list) const;
    // Room for one more pair; false when memory or the int limit refuses.
    static bool Grow(List& list);
    void Free();

    List* m_lists[2];
    int m_counts[2];
    bool m_refused;
};

} // namespace moxsdk_2005_08_beta1

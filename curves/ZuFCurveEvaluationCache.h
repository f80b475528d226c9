#pragma once

// What a ZuFCurve keeps between evaluations; included by curves/ZuFCurve.h
// after the class, for the sequential evaluation that runs in the caller's
// loop.

#include "curves/ZuFCurveSettings.h"

#include <atomic>
#include <cstdint>

// The slopes of an automatic segment that the next segment shares: its own
// and the one after it.
struct ZuFCurve::SlopeCarry
{
    int mSegment = -1; // none
    double mHere = 0.0;
    double mAfter = 0.0;
};

// Evaluation is const, and callers may evaluate one curve on several threads
// at once, each with its own hint. What it keeps is therefore sequence-locked
// (ZuFCurveSequence): a reader takes what it read only when the sequence was
// even and the same before and after; a writer makes it odd first, and one
// that finds it odd leaves the entry to the thread writing it. Every field is
// atomic, so a torn read is seen and dropped, never undefined. Nothing waits.
// What is kept holds for one edit count of the curve: any edit makes it stale.
class ZuFCurveSequence
{
public:
    uint32_t ReadBegin() const { return mSequence.load(std::memory_order_acquire); }
    // Whether what was read since ReadBegin is whole.
    bool ReadValid(uint32_t begin) const
    {
        std::atomic_thread_fence(std::memory_order_acquire);
        return (begin & 1u) == 0 && mSequence.load(std::memory_order_relaxed) == begin;
    }
    // False when another thread is writing.
    bool TryWrite(uint32_t& sequence)
    {
        sequence = mSequence.load(std::memory_order_relaxed);
        if ((sequence & 1u) ||
            !mSequence.compare_exchange_strong(sequence, sequence + 1, std::memory_order_acquire,
                                               std::memory_order_relaxed))
            return false;
        std::atomic_thread_fence(std::memory_order_release);
        return true;
    }
    void EndWrite(uint32_t sequence) { mSequence.store(sequence + 2, std::memory_order_release); }

private:
    std::atomic<uint32_t> mSequence{0};
};

struct ZuFCurve::EvaluationCache
{
    // Four control values, each moved on its own: the compiler leaves a loop
    // over atomics as a loop.
    static void ReadPoints(const std::atomic<float>* points, float* p)
    {
        p[0] = points[0].load(std::memory_order_relaxed);
        p[1] = points[1].load(std::memory_order_relaxed);
        p[2] = points[2].load(std::memory_order_relaxed);
        p[3] = points[3].load(std::memory_order_relaxed);
    }
    static void WritePoints(std::atomic<float>* points, const float* p)
    {
        points[0].store(p[0], std::memory_order_relaxed);
        points[1].store(p[1], std::memory_order_relaxed);
        points[2].store(p[2], std::memory_order_relaxed);
        points[3].store(p[3], std::memory_order_relaxed);
    }

    // The control values of the cubic segment evaluated last.
    ZuFCurveSequence mSegmentSequence;
    std::atomic<uint64_t> mEdits{0};
    std::atomic<int> mSegment{-1};
    // The continuous-TCB setting the control values read, or -1 when none.
    std::atomic<int> mContinuousTcb{-1};
    std::atomic<double> mSeconds{0.0};
    std::atomic<float> mPoints[4] = {};
    std::atomic<int> mCarrySegment{-1};
    std::atomic<double> mCarryHere{0.0};
    std::atomic<double> mCarryAfter{0.0};

    // The control values of an unweighted cubic segment, kept while the
    // index stamp is what it was when they were written. Writers of one
    // stamp write the same values, so a record needs no lock of its own: the
    // stamp is stored after the values and read before them.
    struct SegmentRecord
    {
        std::atomic<uint32_t> mStamp{0}; // 0: none
        std::atomic<float> mPoints[4] = {};

        void Read(float* p) const { ReadPoints(mPoints, p); }
    };
    // The key times side by side, for searches over the whole range, and on
    // curves of not too many keys a record for each segment beside them:
    // 8 or 28 bytes a key, made only for curves searched far from their hints
    // or whose segments are computed again and again. A buffer outgrown stays
    // until the cache goes: a reader may still be in it.
    struct IndexBuffer
    {
        IndexBuffer* mOlder = nullptr;
        int mCapacity = 0;
        std::atomic<int64_t>* mTimes = nullptr;
        SegmentRecord* mSegments = nullptr;
    };
    ZuFCurveSequence mIndexSequence;
    std::atomic<IndexBuffer*> mIndex{nullptr};
    // The edit count and key count the index was made for; not ready when
    // the keys were out of order or memory was short.
    std::atomic<uint64_t> mIndexEdits{~uint64_t(0)};
    std::atomic<int> mIndexKeys{0};
    std::atomic<bool> mIndexReady{false};
    // Changes each time the index is made: segment records of another stamp
    // are stale. Never 0.
    std::atomic<uint32_t> mIndexStamp{0};
    // What searches over the whole range and segment computations have cost
    // for one edit count. The index is made once they have paid for the scan
    // it takes, so that edits between them never cost a scan each. Counted
    // without a lock: a count lost to a race only delays the index.
    std::atomic<uint64_t> mCountedEdits{~uint64_t(0)};
    std::atomic<int> mPaid{0};

    EvaluationCache() = default;
    EvaluationCache(const EvaluationCache&) = delete;
    EvaluationCache& operator=(const EvaluationCache&) = delete;
    ~EvaluationCache();

    // The control values kept for the segment.
    bool Find(int segment, double seconds, uint64_t edits, float* p) const
    {
        uint32_t begin = mSegmentSequence.ReadBegin();
        bool same = mSegment.load(std::memory_order_relaxed) == segment &&
                    mEdits.load(std::memory_order_relaxed) == edits &&
                    mSeconds.load(std::memory_order_relaxed) == seconds;
        int continuous = mContinuousTcb.load(std::memory_order_relaxed);
        ReadPoints(mPoints, p);
        if (!mSegmentSequence.ReadValid(begin) || !same)
            return false;
        return continuous < 0 || continuous == int(GetContinuousTcb());
    }

    // The slopes kept for this edit count, or none.
    SlopeCarry FindCarry(uint64_t edits) const
    {
        uint32_t begin = mSegmentSequence.ReadBegin();
        bool current = mEdits.load(std::memory_order_relaxed) == edits;
        SlopeCarry kept;
        kept.mSegment = mCarrySegment.load(std::memory_order_relaxed);
        kept.mHere = mCarryHere.load(std::memory_order_relaxed);
        kept.mAfter = mCarryAfter.load(std::memory_order_relaxed);
        if (!mSegmentSequence.ReadValid(begin) || !current)
            return SlopeCarry();
        return kept;
    }

    void Keep(int segment, double seconds, uint64_t edits, int continuous, const float* p, const SlopeCarry& carry)
    {
        uint32_t sequence;
        if (!mSegmentSequence.TryWrite(sequence))
            return;
        mSegment.store(segment, std::memory_order_relaxed);
        mEdits.store(edits, std::memory_order_relaxed);
        mSeconds.store(seconds, std::memory_order_relaxed);
        mContinuousTcb.store(continuous, std::memory_order_relaxed);
        WritePoints(mPoints, p);
        mCarrySegment.store(carry.mSegment, std::memory_order_relaxed);
        mCarryHere.store(carry.mHere, std::memory_order_relaxed);
        mCarryAfter.store(carry.mAfter, std::memory_order_relaxed);
        mSegmentSequence.EndWrite(sequence);
    }

    // The index buffer made for the curve as it is now, or null.
    const IndexBuffer* ReadyIndex(const ZuFCurve& curve) const
    {
        const IndexBuffer* buffer = mIndex.load(std::memory_order_relaxed);
        bool ready = mIndexEdits.load(std::memory_order_relaxed) == curve.mEditCount &&
                     mIndexKeys.load(std::memory_order_relaxed) == curve.mKeyCount &&
                     mIndexReady.load(std::memory_order_relaxed);
        return ready && buffer && buffer->mCapacity >= curve.mKeyCount ? buffer : nullptr;
    }

    // The control values kept beside the index for segment j.
    bool FindSegment(const ZuFCurve& curve, int j, float* p) const
    {
        uint32_t begin = mIndexSequence.ReadBegin();
        const IndexBuffer* buffer = ReadyIndex(curve);
        if (!buffer || !buffer->mSegments)
            return false;
        const SegmentRecord& record = buffer->mSegments[j];
        bool kept = record.mStamp.load(std::memory_order_acquire) == mIndexStamp.load(std::memory_order_relaxed);
        record.Read(p);
        return kept && mIndexSequence.ReadValid(begin);
    }
    // Keeps the control values of segment j beside the index, when there is
    // one for the curve as it is now.
    void KeepSegment(const ZuFCurve& curve, int j, const float* p);

    // The first index at or after t (after it, with after set) through the
    // index, or -1 when there is none to use. Search counts the searches
    // that found none, and makes the index when due.
    // With exact given, whether that index holds a key at t.
    int FindIndexed(const ZuFCurve& curve, ZuTime t, bool after, bool* exact = nullptr) const;
    int Search(const ZuFCurve& curve, ZuTime t, bool after);
    // The value at a time strictly inside the keys through the index and the
    // segment records, with the hint moved as Locate moves it; false, with
    // the hint untouched, at other times or when there is no index to use.
    bool EvaluateIndexed(const ZuFCurve& curve, ZuTime t, int& hint, float* value);
    // Counts a cost the index would have saved, and makes it when due.
    void Pay(const ZuFCurve& curve, int cost);
    void MakeIndex(const ZuFCurve& curve, uint64_t edits);
};

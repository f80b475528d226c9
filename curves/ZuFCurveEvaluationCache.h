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

    // The key times side by side, for searches over the whole range: eight
    // bytes a key, made only for curves searched far from their hints. A
    // buffer outgrown stays until the cache goes: a reader may still be in it.
    struct IndexBuffer
    {
        IndexBuffer* mOlder = nullptr;
        int mCapacity = 0;
        std::atomic<int64_t>* mTimes = nullptr;
    };
    ZuFCurveSequence mIndexSequence;
    std::atomic<IndexBuffer*> mIndex{nullptr};
    // The edit count and key count the index was made for; not ready when
    // the keys were out of order or memory was short.
    std::atomic<uint64_t> mIndexEdits{~uint64_t(0)};
    std::atomic<int> mIndexKeys{0};
    std::atomic<bool> mIndexReady{false};
    // Searches over the whole range for one edit count. The index is made
    // once they have paid for the scan it takes, so that edits between
    // searches never cost a scan each. Counted without a lock: a count lost
    // to a race only delays the index.
    std::atomic<uint64_t> mCountedEdits{~uint64_t(0)};
    std::atomic<int> mWideSearches{0};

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
        for (int i = 0; i < 4; ++i)
            p[i] = mPoints[i].load(std::memory_order_relaxed);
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
        for (int i = 0; i < 4; ++i)
            mPoints[i].store(p[i], std::memory_order_relaxed);
        mCarrySegment.store(carry.mSegment, std::memory_order_relaxed);
        mCarryHere.store(carry.mHere, std::memory_order_relaxed);
        mCarryAfter.store(carry.mAfter, std::memory_order_relaxed);
        mSegmentSequence.EndWrite(sequence);
    }

    // The first index at or after t (after it, with after set) through the
    // index, or -1 when there is none to use. Search counts the searches
    // that found none, and makes the index when due.
    // With exact given, whether that index holds a key at t.
    int FindIndexed(const ZuFCurve& curve, ZuTime t, bool after, bool* exact = nullptr) const;
    int Search(const ZuFCurve& curve, ZuTime t, bool after);
    void MakeIndex(const ZuFCurve& curve, uint64_t edits);
};

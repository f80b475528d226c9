#pragma once

#include <cstdint>

class ZuString;

// A sparse set of small non-negative integers (identifiers), kept as sorted
// segments of 32-bit words. Copies share the segment table; a table or a
// segment is copied only when a word of it actually changes, so copying is
// cheap and stays cheap until the copies diverge. Storage comes from a
// memory reuse pool of its own that lives until the process ends.
//
// Segments swallow their neighbours within a margin of 9 words, so that a
// mostly dense set keeps a short table. Bits outside every segment are clear.
class ZuBitSet
{
public:
    static constexpr int BitsPerWord = 32;
    // Words by which a new range reaches for neighbouring segments, and the
    // narrowest window searched.
    static constexpr int MergeMarginWords = 256 / BitsPerWord + 1;
    static constexpr int MinMergeWords = 64 / BitsPerWord + 1;

    enum ECombine
    {
        Intersection = 0,
        Difference = 1,
        Union = 2,
        SymmetricDifference = 3,
    };

    // "None" for the optional arguments of the search and walk.
    static constexpr int None = -1;

    using BitCallback = bool (*)(int bit, bool value, void* context);

    ZuBitSet() = default;
    ZuBitSet(const ZuBitSet& other);
    ZuBitSet& operator=(const ZuBitSet& other);
    ~ZuBitSet();

    // Negative bits are refused. False when storage could not be had.
    bool SetBit(int bit);
    void ClearBit(int bit);
    bool IsBitSet(int bit) const;

    // The first bit at or after start (0 for None) and before end (the end
    // of the last segment for None) whose value is wanted (1 or 0; None for
    // any). Bits in the gap before a segment count as clear. Answers true
    // when nothing was found, as the library always has.
    bool FindFirst(int* index, int start = None, int end = None, int wanted = None) const;
    // -1 when no bit is set.
    int GetHighestBit() const;
    // The first clear bit from 0; past the segments, the highest set bit + 1.
    // The bit is not set.
    int AllocateFirstFree() const;
    int GetBitCount() const;
    // Calls back for every bit in range (as FindFirst) whose value is wanted,
    // in increasing order; the first false answer stops the walk and is
    // returned.
    bool ForEachBit(BitCallback callback, void* context, int start = None, int end = None, int wanted = None) const;
    void Clear();
    bool IsEmpty() const { return m_table == nullptr; }
    // One of ECombine; other values do nothing. False when storage could
    // not be had (the set then holds a part of the result).
    bool Combine(int operation, const ZuBitSet& other);
    // Appends a header, " {\n", one '0' or '1' per bit from bit 0 to the last
    // bit of the last segment, and "\n}".
    void Dump(ZuString& text) const;

    // Slots of the table, null slots included; 0 for an empty set.
    int GetSegmentSlotCount() const;
    // Occupied slots; the first word and word count of one of them.
    int GetSegmentCount() const;
    void GetSegment(int index, int* firstWord, int* wordCount) const;
    // True when both sets use the same table (a copy not yet written to).
    bool SharesStorageWith(const ZuBitSet& other) const { return m_table && m_table == other.m_table; }

private:
    struct Segment;
    struct Table;

    static Segment* NewSegment(int firstWord, int wordCount);
    static void ReleaseSegment(Segment* segment);
    static void ReleaseTable(Table* table);
    static Table* NewTable(int slotCount);

    int Occupied() const;
    Segment* SegmentAt(int slot) const;
    // The slot whose segment holds the word; -1 when none does.
    int FindSlot(int word) const;
    bool MakeTablePrivate();
    // Makes the table private first.
    bool MakeSegmentPrivate(int slot);
    // Replaces the segment of a slot by a wider one holding the union of its
    // extent and the range; its words stay at their word positions.
    bool WidenSlot(int slot, int64_t firstWord, int64_t endWord);
    void RemoveSlot(int slot);
    bool InsertSlot(int slot, Segment* segment);
    // The slot of a segment covering the words, found, widened or new.
    int FindOrCreate(int firstWord, int wordCount);
    bool WriteWord(int slot, int wordIndex, uint32_t value);
    template <class Visit>
    bool Walk(int start, int end, int wanted, Visit visit) const;

    Table* m_table = nullptr;
    // -1 when it must be recounted.
    mutable int m_bitCount = 0;
};

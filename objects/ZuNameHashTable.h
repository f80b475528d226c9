#pragma once

#include "base/ZuOpenHash.h"
#include "base/ZuString.h"

// Maps name texts to values and makes names unique by numbering them. Texts
// live in one growing buffer, each followed by a zero byte; values sit in a
// slot array whose free slots are reused, lowest first; each slot index is
// listed in one of a power-of-two number of buckets chosen by the character
// sum of its text. The bucket depends on the exact bytes while matching
// inside a bucket ignores ASCII case, so two texts that differ in case are
// usually distinct.
//
// Character sums crowd similar names into few buckets, so a lookup does not
// walk its bucket: an index by bucket and folded text leads to the entries
// of that text in the bucket, last listed first. MakeUnique remembers, per
// base name, runs of numbers it found taken, so copies of one name do not
// try every number from the start again; a removal takes its number out of
// the runs.
class ZuNameHashTable
{
public:
    // Texts with no value of their own keep their slot with this value.
    static constexpr const char* EmptySpaceText = "Empty Space";
    static constexpr const char* DefaultName = "Default";
    // More buckets than this would only waste memory.
    static constexpr int MaxBits = 24;

    // bits <= 0 gives two buckets; a growth step below 1 counts as 1.
    ZuNameHashTable(int bits, int growthStep);
    ~ZuNameHashTable();
    ZuNameHashTable(const ZuNameHashTable&) = delete;
    ZuNameHashTable& operator=(const ZuNameHashTable&) = delete;

    // The slot of the bucket's last entry whose text matches; -1 when absent
    // or for an empty text. position receives the entry's place in the bucket.
    int Find(int bucket, const char* text, int length, int* position = nullptr) const;
    // Null for a null or empty text.
    void* Lookup(const char* text) const;
    // The stored copy of text; null when memory runs out.
    const char* Insert(void* value, int bucket, const char* text, int length);
    // Stores text, or a numbered variant of it when it is taken; null for an
    // empty text or when memory runs out.
    const char* MakeUnique(const char* text, void* value);
    // Goes by text only: the stored value is not compared.
    void Remove(const char* text);

    // Null for a slot outside the table; EmptySpaceText for a free one.
    const char* GetNameAt(int slot) const;
    void* GetValueAt(int slot) const;
    // The text of the last slot holding value; null when none does.
    const char* FindValueText(const void* value) const;
    void Clear();

    int GetSlotCount() const { return m_slotCount; }
    int GetBucketCount() const { return m_mask + 1; }
    int GetBufferUsed() const { return m_bufferUsed; }
    int Hash(const char* text, int* length = nullptr) const;

private:
    struct TextPlace
    {
        int slot;
        int offset;
    };
    class NumberRuns;

    int FirstFreeSlot();
    bool GrowSlots();
    bool ReserveBuffer(int length);
    bool ReserveBucket(int bucket);
    bool ReserveIndex();
    // The index place of the text in the bucket, or of the empty place where
    // it would go.
    int IndexPlace(unsigned hash, int bucket, const char* text, int length) const;
    void IndexSlot(int slot);
    void UnindexSlot(int slot);
    void RemoveFromBucket(int slot);
    void ReclaimBufferEnd();
    // Whether base + number is taken, as MakeUnique asks it.
    bool IsTaken(const ZuString& base, unsigned long long number, ZuString* candidate) const;

    int m_mask;
    int m_slotCount;
    void** m_values;
    int m_slotCapacity;
    int* m_offsets;
    int* m_lengths;
    char* m_buffer;
    int m_bufferCapacity;
    int m_bufferUsed;
    int** m_buckets;
    int* m_bucketCapacities;
    // Entries of each bucket, those removed (-1) among them.
    int* m_bucketCounts;
    int* m_bucketLive;
    int m_growthStep;

    // Per slot: the bucket and place of its entry, the hash of its bucket
    // and folded text, and the slot below it among the entries of that text.
    int* m_slotBuckets;
    int* m_slotPlaces;
    unsigned* m_slotHashes;
    int* m_below;
    // The slot of each text's last entry in its bucket.
    ZuOpenHash m_index;
    // Free slots below m_slotCount as a min-heap (entries at or past it are
    // dropped when met), with room for every slot.
    int* m_freeSlots;
    int m_freeCount;
    // The stored texts in the order of their offsets, removed ones among them.
    TextPlace* m_places;
    int m_placeCount;
    int m_placeCapacity;
    NumberRuns* m_runs;
};

// The character sum of text taken as signed bytes, AND mask; the length goes
// to *length when asked for.
int HashName(const char* text, int mask, int* length = nullptr);

// Copies text without leading and trailing blanks into name, "Default" when
// nothing is left. *suffix receives the index of the trailing decimal number
// (the length when there is none); the first digit after ".mpg", ".mp" or
// ".sd" belongs to the name, as in "clip.mp4". Answers the length; names of any length fit.
int NormalizeName(const char* text, ZuString& name, int* suffix);

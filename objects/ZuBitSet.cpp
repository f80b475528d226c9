/*
 * Stores a sparse set of bit numbers as zero-filled runs of 32-bit words, reached through a table
 * of segment pointers. Copying a set only shares its table, and copying a table only shares its
 * segments, so both blocks carry share counts and are duplicated just before a write. Setting a
 * bit or adding another set's range goes through FindOrCreate, which reuses, widens, merges or
 * inserts segments, and WriteWord then changes the words. Searches, walks and Combine rely on the
 * segments being sorted and not overlapping. The bit count is cached, with -1 meaning it must be
 * counted again.
 */
#include "objects/ZuBitSet.h"

#include "base/ZuMemoryReusePool.h"
#include "base/ZuString.h"

#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>

// Segment block: three header words, then the words of bits.
struct ZuBitSet::Segment
{
    // Positions and lengths are in words, not bits: first word 2 with count 3 covers bits 64 to
    // 159.
    int32_t m_firstWord;
    int32_t m_wordCount;
    // The number of tables that hold this segment. Its words may be changed in place only while
    // this is 1.
    int32_t m_shares;

    uint32_t* Words() { return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(this) + sizeof(Segment)); }
    // The first word past the segment, in 64 bits so that the sum cannot overflow.
    int64_t End() const { return int64_t(m_firstWord) + m_wordCount; }
};

// Table block: a header, then the slots; occupied slots first, sorted by
// their segment's first word, null slots only at the end.
struct ZuBitSet::Table
{
    int32_t m_reserved;
    int32_t m_slotCount;
    // The number of sets that point to this table, independent of the share counts of its
    // segments.
    int32_t m_shares;
    // Keeps the slots that follow pointer-aligned.
    int32_t m_padding;

    Segment** Slots() { return reinterpret_cast<Segment**>(reinterpret_cast<char*>(this) + sizeof(Table)); }
};

namespace {

constexpr int WordShift = std::countr_zero(unsigned(ZuBitSet::BitsPerWord));
constexpr uint32_t AllBits = 0xffffffffu;

// Dump figures: a set, and each block's header words.
constexpr int SetBytes = 8;
constexpr int BlockHeaderBytes = 12;

// Made on first use, outside the library's pool list: sets may live in
// statics that outlast the library's termination.
ZuMemoryReusePool* BitSetPool()
{
    static ZuMemoryReusePool* pool = ZuMemoryReusePool::CreateUnlistedPool(131072, 2, 0, 2097152);
    return pool;
}

void* AllocateBlock(size_t bytes)
{
    ZuMemoryReusePool* pool = BitSetPool();
    return pool ? pool->Alloc(bytes) : nullptr;
}

void FreeBlock(void* block)
{
    if (block)
        BitSetPool()->Free(block);
}

// The low bits of the bit number choose the place within its word: bit 37 is in word 1 with mask 1
// << 5.
uint32_t BitMask(int bit)
{
    return 1u << (bit & (ZuBitSet::BitsPerWord - 1));
}

} // namespace

ZuBitSet::ZuBitSet(const ZuBitSet& other) : m_table(other.m_table), m_bitCount(other.m_bitCount)
{
    // A copy costs one increment; neither set gets blocks of its own until one of them is written
    // to.
    if (m_table)
        ++m_table->m_shares;
}

ZuBitSet& ZuBitSet::operator=(const ZuBitSet& other)
{
    if (this == &other)
        return *this;
    Table* table = other.m_table;
    // The new share is taken before the old one is given up, so two sets that already share a
    // table end with its count unchanged.
    if (table)
        ++table->m_shares;
    ReleaseTable(m_table);
    m_table = table;
    m_bitCount = other.m_bitCount;
    return *this;
}

ZuBitSet::~ZuBitSet()
{
    ReleaseTable(m_table);
}

// Blocks

ZuBitSet::Segment* ZuBitSet::NewSegment(int firstWord, int wordCount)
{
    auto* segment =
        static_cast<Segment*>(AllocateBlock(sizeof(Segment) + size_t(wordCount) * sizeof(uint32_t)));
    if (!segment)
        return nullptr;
    segment->m_firstWord = firstWord;
    segment->m_wordCount = wordCount;
    segment->m_shares = 1;
    // Words that no one has written must read as clear bits, because widening and inserting add
    // words without setting them.
    std::memset(segment->Words(), 0, size_t(wordCount) * sizeof(uint32_t));
    return segment;
}

void ZuBitSet::ReleaseSegment(Segment* segment)
{
    if (segment && --segment->m_shares == 0)
        FreeBlock(segment);
}

ZuBitSet::Table* ZuBitSet::NewTable(int slotCount)
{
    auto* table = static_cast<Table*>(AllocateBlock(sizeof(Table) + size_t(slotCount) * sizeof(Segment*)));
    if (!table)
        return nullptr;
    table->m_reserved = 0;
    table->m_slotCount = slotCount;
    table->m_shares = 1;
    table->m_padding = 0;
    // Null slots mark the end of the occupied ones, which is how Occupied finds their number.
    std::memset(static_cast<void*>(table->Slots()), 0, size_t(slotCount) * sizeof(Segment*));
    return table;
}

void ZuBitSet::ReleaseTable(Table* table)
{
    if (!table || --table->m_shares != 0)
        return;
    // A table owns one share of each of its segments however many sets use the table, so these
    // shares are given back only when its last set leaves.
    for (int i = 0; i < table->m_slotCount; ++i)
        ReleaseSegment(table->Slots()[i]);
    FreeBlock(table);
}

int ZuBitSet::Occupied() const
{
    if (!m_table)
        return 0;
    int n = 0;
    while (n < m_table->m_slotCount && m_table->Slots()[n])
        ++n;
    return n;
}

ZuBitSet::Segment* ZuBitSet::SegmentAt(int slot) const
{
    return m_table->Slots()[slot];
}

int ZuBitSet::FindSlot(int word) const
{
    // A word outside the segments gives -1, which callers treat as a word of clear bits. Segments
    // do not overlap, so at most one can match.
    for (int i = Occupied() - 1; i >= 0; --i) {
        Segment* segment = SegmentAt(i);
        if (word >= segment->m_firstWord && word < segment->End())
            return i;
    }
    return -1;
}

bool ZuBitSet::MakeTablePrivate()
{
    // No table at all counts as private: there is nothing to copy, and InsertSlot makes the first
    // one.
    if (!m_table || m_table->m_shares == 1)
        return true;
    Table* copy = NewTable(m_table->m_slotCount);
    if (!copy)
        return false;
    for (int i = 0; i < m_table->m_slotCount; ++i) {
        Segment* segment = m_table->Slots()[i];
        if (segment)
            ++segment->m_shares;
        copy->Slots()[i] = segment;
    }
    // The count was above 1, so it cannot reach zero here and the other sets keep the old table.
    --m_table->m_shares;
    m_table = copy;
    return true;
}

bool ZuBitSet::MakeSegmentPrivate(int slot)
{
    // The table comes first because copying it raises the segments' share counts. Testing the
    // segment before that could show 1 and let a write reach a set that still uses the old table.
    if (!MakeTablePrivate())
        return false;
    Segment* segment = SegmentAt(slot);
    if (segment->m_shares == 1)
        return true;
    Segment* copy = NewSegment(segment->m_firstWord, segment->m_wordCount);
    if (!copy)
        return false;
    std::memcpy(copy->Words(), segment->Words(), size_t(segment->m_wordCount) * sizeof(uint32_t));
    // The new table slot takes over the copy's single share, while the remaining owners keep the
    // old segment.
    --segment->m_shares;
    m_table->Slots()[slot] = copy;
    return true;
}

// Replaces the segment by one that spans both its old extent and the given range, including the
// words between them. Widening words 4 to 5 by words 1 to 2 gives words 1 to 5, with the old
// contents at offset 3 and word 3 clear. When nothing grows, the segment is left as it is and may
// still be shared.
bool ZuBitSet::WidenSlot(int slot, int64_t firstWord, int64_t endWord)
{
    Segment* segment = SegmentAt(slot);
    int64_t first = firstWord < segment->m_firstWord ? firstWord : segment->m_firstWord;
    int64_t end = endWord > segment->End() ? endWord : segment->End();
    if (first == segment->m_firstWord && end == segment->End())
        return true;
    if (!MakeTablePrivate())
        return false;
    Segment* wider = NewSegment(int(first), int(end - first));
    if (!wider)
        return false;
    std::memcpy(wider->Words() + (segment->m_firstWord - first), segment->Words(),
                size_t(segment->m_wordCount) * sizeof(uint32_t));
    // Gives up this table's share only; the old block survives if another table holds it.
    ReleaseSegment(segment);
    m_table->Slots()[slot] = wider;
    return true;
}

// The table must already be private, since its slots move in place and other sets would lose the
// segment too.
void ZuBitSet::RemoveSlot(int slot)
{
    Segment** slots = m_table->Slots();
    ReleaseSegment(slots[slot]);
    int count = m_table->m_slotCount;
    std::memmove(static_cast<void*>(slots + slot), slots + slot + 1, size_t(count - slot - 1) * sizeof(Segment*));
    // The move leaves the last pointer behind, and it must become null to end the occupied slots.
    slots[count - 1] = nullptr;
}

// On success the slot takes over the caller's share of the segment. On failure that share stays
// with the caller, who has to release it.
bool ZuBitSet::InsertSlot(int slot, Segment* segment)
{
    if (!MakeTablePrivate())
        return false;
    int occupied = Occupied();
    if (!m_table || occupied == m_table->m_slotCount) {
        int slotCount = m_table ? m_table->m_slotCount : 0;
        if (slotCount > INT_MAX / 2)
            return false;
        // Capacity runs 1, 2, 4, 8 and so on. The new slots beyond the copied ones are null from
        // NewTable.
        Table* grown = NewTable(slotCount == 0 ? 1 : slotCount * 2);
        if (!grown)
            return false;
        if (m_table) {
            // The old table is private: its segments change hands as they are.
            std::memcpy(static_cast<void*>(grown->Slots()), m_table->Slots(), size_t(slotCount) * sizeof(Segment*));
            // Frees only the block: ReleaseTable would also drop the segment shares that the grown
            // table has just taken over.
            FreeBlock(m_table);
        }
        m_table = grown;
    }
    Segment** slots = m_table->Slots();
    // There is a null slot at the end by now, so the move stays inside the table. With three
    // occupied slots, inserting at 1 shifts two pointers.
    std::memmove(static_cast<void*>(slots + slot + 1), slots + slot, size_t(occupied - slot) * sizeof(Segment*));
    slots[slot] = segment;
    return true;
}

// Returns a slot whose segment covers the whole word range, or -1 when memory runs out. A segment
// that already covers the range is used as is; otherwise the first one inside the merge window is
// widened and later ones in the window are folded into it. With none nearby, a new segment of
// exactly the requested size is inserted. No bit of the set changes, and the slot number holds
// only until slots are next inserted or removed.
int ZuBitSet::FindOrCreate(int firstWord, int wordCount)
{
    int64_t end = int64_t(firstWord) + wordCount;
    // The extent the merge window is centred on: the range until a first
    // merge, the accumulating segment afterwards.
    int64_t refFirst = firstWord;
    int64_t refEnd = end;
    int accumulating = -1;
    // Occupied is asked again on each round because merging removes slots.
    for (int i = 0; i < Occupied();) {
        Segment* segment = SegmentAt(i);
        if (accumulating < 0 && segment->m_firstWord <= firstWord && segment->End() >= end)
            return i;
        // At the low end the window is cut at word 0 but keeps its full length, so it reaches
        // further up instead.
        int64_t windowFirst = refFirst - MergeMarginWords < 0 ? 0 : refFirst - MergeMarginWords;
        int64_t windowCount = refEnd - refFirst + 2 * MergeMarginWords;
        if (windowCount < MinMergeWords)
            windowCount = MinMergeWords;
        int64_t windowEnd = windowFirst + windowCount;
        if (segment->m_firstWord >= windowEnd || segment->End() <= windowFirst) {
            ++i;
            continue;
        }
        // The first segment in the window becomes the one that collects the rest.
        if (accumulating < 0) {
            if (!WidenSlot(i, firstWord, end))
                return -1;
            accumulating = i++;
        } else {
            int64_t segmentFirst = segment->m_firstWord;
            int64_t segmentEnd = segment->End();
            // Widening returns early if the collecting segment already spans this one, and it may
            // then still be shared, so it is made private before words are merged into it.
            if (!WidenSlot(accumulating, segmentFirst, segmentEnd) || !MakeSegmentPrivate(accumulating))
                return -1;
            Segment* into = SegmentAt(accumulating);
            Segment* from = SegmentAt(i);
            uint32_t* words = into->Words() + (from->m_firstWord - into->m_firstWord);
            for (int k = 0; k < from->m_wordCount; ++k)
                words[k] |= from->Words()[k];
            // The next segment moves into slot i, so i is not advanced here.
            RemoveSlot(i);
        }
        // The collected extent may have grown, and the window grows with it, so a segment out of
        // reach at first can still be merged.
        refFirst = SegmentAt(accumulating)->m_firstWord;
        refEnd = SegmentAt(accumulating)->End();
    }
    if (accumulating >= 0)
        return accumulating;

    // The insertion point keeps the slots sorted by first word.
    int at = 0;
    int occupied = Occupied();
    while (at < occupied && SegmentAt(at)->m_firstWord < firstWord)
        ++at;
    Segment* segment = NewSegment(firstWord, wordCount);
    if (!segment)
        return -1;
    if (!InsertSlot(at, segment)) {
        // InsertSlot did not take the segment, so the only share is dropped here, which frees it.
        ReleaseSegment(segment);
        return -1;
    }
    return at;
}

bool ZuBitSet::WriteWord(int slot, int wordIndex, uint32_t value)
{
    // Writing an unchanged value would needlessly duplicate a shared table and segment.
    if (SegmentAt(slot)->Words()[wordIndex] == value)
        return true;
    if (!MakeSegmentPrivate(slot))
        return false;
    SegmentAt(slot)->Words()[wordIndex] = value;
    return true;
}

// Single bits

bool ZuBitSet::SetBit(int bit)
{
    if (bit < 0)
        return false;
    int word = bit >> WordShift;
    int slot = FindOrCreate(word, 1);
    // The cached count is dropped whether or not the bit turns out to be new.
    m_bitCount = -1;
    if (slot < 0)
        return false;
    Segment* segment = SegmentAt(slot);
    int k = word - segment->m_firstWord;
    uint32_t current = segment->Words()[k];
    return (current & BitMask(bit)) || WriteWord(slot, k, current | BitMask(bit));
}

void ZuBitSet::ClearBit(int bit)
{
    if (bit < 0)
        return;
    int word = bit >> WordShift;
    // A bit without a segment is already clear, so clearing never allocates one. A segment emptied
    // this way stays in the table.
    int slot = FindSlot(word);
    if (slot < 0)
        return;
    m_bitCount = -1;
    Segment* segment = SegmentAt(slot);
    int k = word - segment->m_firstWord;
    uint32_t current = segment->Words()[k];
    if (current & BitMask(bit))
        WriteWord(slot, k, current & ~BitMask(bit));
}

bool ZuBitSet::IsBitSet(int bit) const
{
    if (bit < 0)
        return false;
    int word = bit >> WordShift;
    int slot = FindSlot(word);
    if (slot < 0)
        return false;
    Segment* segment = SegmentAt(slot);
    return (segment->Words()[word - segment->m_firstWord] & BitMask(bit)) != 0;
}

// Searches and walks

template <class Visit>
bool ZuBitSet::Walk(int start, int end, int wanted, Visit visit) const
{
    // Visits the wanted bits in rising order and returns false as soon as the visitor does, true
    // when it runs to the end. Clear bits in gaps between segments are visited too, but nothing
    // beyond the last segment is, even if the given end lies further on.
    int occupied = Occupied();
    if (occupied == 0)
        return true;
    int64_t limit = SegmentAt(occupied - 1)->End() << WordShift;
    if (end != None && end < limit)
        limit = end;
    int64_t bit = start == None || start < 0 ? 0 : start;
    for (int i = 0; i < occupied && bit < limit; ++i) {
        Segment* segment = SegmentAt(i);
        int64_t segmentFirst = int64_t(segment->m_firstWord) << WordShift;
        int64_t segmentEnd = segment->End() << WordShift;
        if (segmentEnd <= bit)
            continue;
        int64_t gapEnd = segmentFirst < limit ? segmentFirst : limit;
        // Bits before this segment belong to no segment and are all clear, so a walk for set bits
        // skips them.
        if (wanted != 1)
            for (int64_t b = bit; b < gapEnd; ++b)
                if (!visit(int(b), false))
                    return false;
        if (bit < segmentFirst)
            bit = segmentFirst;
        int64_t stop = segmentEnd < limit ? segmentEnd : limit;
        while (bit < stop) {
            uint32_t word = segment->Words()[(bit >> WordShift) - segment->m_firstWord];
            // A word that cannot hold a wanted bit is skipped whole: at bit 37, a zero word moves
            // the walk to bit 64.
            if ((wanted == 1 && word == 0) || (wanted == 0 && word == AllBits)) {
                bit = ((bit >> WordShift) + 1) << WordShift;
                continue;
            }
            bool value = (word & BitMask(int(bit))) != 0;
            if ((wanted == None || value == (wanted == 1)) && !visit(int(bit), value))
                return false;
            ++bit;
        }
    }
    return true;
}

bool ZuBitSet::FindFirst(int* index, int start, int end, int wanted) const
{
    bool found = false;
    Walk(start, end, wanted, [&](int bit, bool) {
        if (index)
            *index = bit;
        found = true;
        return false;
    });
    // The result is inverted: true means that no bit was found, and the index is then left
    // untouched.
    return !found;
}

int ZuBitSet::GetHighestBit() const
{
    for (int i = Occupied() - 1; i >= 0; --i) {
        Segment* segment = SegmentAt(i);
        for (int k = segment->m_wordCount - 1; k >= 0; --k) {
            uint32_t word = segment->Words()[k];
            // For word 3 holding 0x10 there are 27 leading zeros, so the bit is 96 + 31 - 27 =
            // 100.
            if (word)
                return ((segment->m_firstWord + k) << WordShift) + (BitsPerWord - 1 - std::countl_zero(word));
        }
    }
    return -1;
}

// Only reports the number and does not set the bit. Bits 0, 1 and 3 give 2. When the segments have
// no clear bit, the answer is the one after the highest, and an empty set gives 0 because
// GetHighestBit returns -1.
int ZuBitSet::AllocateFirstFree() const
{
    int index = 0;
    if (!FindFirst(&index, 0, None, 0))
        return index;
    return GetHighestBit() + 1;
}

int ZuBitSet::GetBitCount() const
{
    if (m_bitCount >= 0)
        return m_bitCount;
    int64_t count = 0;
    for (int i = 0; i < Occupied(); ++i) {
        Segment* segment = SegmentAt(i);
        for (int k = 0; k < segment->m_wordCount; ++k)
            count += std::popcount(segment->Words()[k]);
    }
    // A count too large for an int is held at INT_MAX.
    m_bitCount = count > INT_MAX ? INT_MAX : int(count);
    return m_bitCount;
}

bool ZuBitSet::ForEachBit(BitCallback callback, void* context, int start, int end, int wanted) const
{
    // Without a callback the walk counts as completed.
    if (!callback)
        return true;
    return Walk(start, end, wanted, [&](int bit, bool value) { return callback(bit, value, context); });
}

void ZuBitSet::Clear()
{
    ReleaseTable(m_table);
    m_table = nullptr;
    m_bitCount = -1;
}

// Combining

bool ZuBitSet::Combine(int operation, const ZuBitSet& other)
{
    // An unknown operation changes nothing and still reports success.
    if (operation < Intersection || operation > SymmetricDifference)
        return true;
    m_bitCount = -1;
    bool same = &other == this;
    switch (operation) {
    case Intersection:
        // Two sets that share one table have equal bits, so their intersection is already in
        // place.
        if (same || !m_table || m_table == other.m_table)
            return true;
        if (!other.m_table) {
            Clear();
            return true;
        }
        break;
    case Difference:
        if (same) {
            Clear();
            return true;
        }
        if (!m_table || !other.m_table)
            return true;
        break;
    case Union:
        if (same || !other.m_table)
            return true;
        break;
    case SymmetricDifference:
        if (same) {
            Clear();
            return true;
        }
        if (!other.m_table)
            return true;
        break;
    }

    // These two operations can set bits that this set has no words for. Once each segment of the
    // other set is covered, the walk below need only visit this set's own segments. Intersection
    // and difference never add bits and skip this.
    if (operation == Union || operation == SymmetricDifference) {
        int count = other.Occupied();
        for (int j = 0; j < count; ++j) {
            Segment* segment = other.SegmentAt(j);
            if (FindOrCreate(segment->m_firstWord, segment->m_wordCount) < 0)
                return false;
        }
    }

    // Both walks go in word order; j follows the other set's segments.
    int j = 0;
    int otherCount = other.Occupied();
    for (int i = 0; i < Occupied(); ++i) {
        int first = SegmentAt(i)->m_firstWord;
        int count = SegmentAt(i)->m_wordCount;
        for (int k = 0; k < count; ++k) {
            int64_t word = int64_t(first) + k;
            // Words only rise during the walk, so j never has to go back.
            while (j < otherCount && other.SegmentAt(j)->End() <= word)
                ++j;
            Segment* theirs = j < otherCount ? other.SegmentAt(j) : nullptr;
            bool both = theirs && theirs->m_firstWord <= word;
            uint32_t mine = SegmentAt(i)->Words()[k];
            uint32_t value = mine;
            if (!both) {
                // The other set has no word here, which means zeros: intersection clears the word,
                // and the other operations leave it alone.
                if (operation == Intersection)
                    value = 0;
            } else {
                uint32_t o = theirs->Words()[word - theirs->m_firstWord];
                switch (operation) {
                case Intersection:
                    value = mine & o;
                    break;
                case Difference:
                    value = mine & ~o;
                    break;
                case Union:
                    value = mine | o;
                    break;
                default:
                    value = mine ^ o;
                    break;
                }
            }
            // Segments are fetched again for each word because this write may replace the table or
            // the segment. Words before a failed write keep their combined values.
            if (!WriteWord(i, k, value))
                return false;
        }
    }
    return true;
}

// Inspection

int ZuBitSet::GetSegmentSlotCount() const
{
    return m_table ? m_table->m_slotCount : 0;
}

int ZuBitSet::GetSegmentCount() const
{
    return Occupied();
}

// The index must be below GetSegmentCount; either output may be null.
void ZuBitSet::GetSegment(int index, int* firstWord, int* wordCount) const
{
    Segment* segment = SegmentAt(index);
    if (firstWord)
        *firstWord = segment->m_firstWord;
    if (wordCount)
        *wordCount = segment->m_wordCount;
}

void ZuBitSet::Dump(ZuString& text) const
{
    int64_t memory = SetBytes;
    // The figure counts four bytes for each slot, empty ones included, and does not measure the
    // blocks' real size.
    if (m_table)
        memory += int64_t(m_table->m_slotCount) * 4 + BlockHeaderBytes;
    int occupied = Occupied();
    for (int i = 0; i < occupied; ++i)
        memory += int64_t(SegmentAt(i)->m_wordCount) * 4 + BlockHeaderBytes;
    char header[160];
    std::snprintf(header, sizeof header, "this:%p, SegmentsCount:%d, BitsCount:%d, MemUsage:%d bytes",
                  static_cast<const void*>(this), GetSegmentSlotCount(), GetBitCount(),
                  memory > INT_MAX ? INT_MAX : int(memory));
    text += header;
    text += " {\n";
    int64_t bits = occupied ? SegmentAt(occupied - 1)->End() << WordShift : 0;
    if (bits > 0) {
        ZuString row;
        // The row takes one character for each bit up to the end of the last segment, so its
        // length has to fit an int.
        if (bits >= INT_MAX || !row.AllocBuffer(int(bits))) {
            text.SetInvalid();
            return;
        }
        // The row starts as all zeros, and the walk then visits just the set bits; bit 5 becomes
        // the sixth character.
        std::memset(row.Buffer(), '0', size_t(bits));
        Walk(0, None, 1, [&](int bit, bool) {
            row.Buffer()[bit] = '1';
            return true;
        });
        text += row;
    }
    text += "\n}";
}

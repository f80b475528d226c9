/*
 * Stores named values in numbered slots and finds them by folded text within a bucket chosen from
 * a byte sum. Insert copies the text into one shared buffer, notes the slot in its bucket and
 * enters it in an index, where a newer equal text hides the older one until Remove takes it away.
 * MakeUnique normalises a name and, if it is taken, counts upwards to a free one, helped by runs
 * of numbers known to be taken. Slots keep offsets because the buffer can move when it grows, so a
 * returned text pointer may end with a later insertion.
 */
#include "objects/ZuNameHashTable.h"

#include "base/ZuArrayTemplate.h"
#include "base/ZuString.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <new>

namespace {

// Both texts must have at least length bytes; the callers compare the lengths first.
bool EqualNoCase(const char* a, const char* b, int length)
{
    for (int i = 0; i < length; ++i)
        if (ZuFoldAsciiLower(a[i]) != ZuFoldAsciiLower(b[i]))
            return false;
    return true;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A counter this long could overflow; such a number is kept as text.
constexpr int MaxCounterDigits = 18;

// Reallocates *array to count items of T; false leaves it as it was.
template <class T>
bool Resize(T*& array, long long count)
{
    // Limits the size in bytes, not just the count, to INT_MAX: of 8-byte items at most 268435455
    // fit. Accepted capacities therefore also fit the int members that hold them.
    if (count <= 0 || count > INT_MAX / (long long)sizeof(T))
        return false;
    // The bytes are moved as they are, so T must be a plain type. On failure the old block stays
    // valid and array still points to it.
    void* grown = std::realloc(array, size_t(count) * sizeof(T));
    if (!grown)
        return false;
    array = static_cast<T*>(grown);
    return true;
}

template <class T>
void Release(T*& array)
{
    std::free(array);
    // A null pointer lets a later Resize start over, since realloc of null allocates.
    array = nullptr;
}

// The capacity after growing by at least step and, geometrically, by half.
long long GrownCapacity(long long capacity, long long step)
{
    // With step 16, a capacity of 20 grows to 36 and one of 100 grows to 150.
    return capacity + (capacity / 2 > step ? capacity / 2 : step);
}

// Resize to the grown capacity, or else to capacity + step.
template <class T>
bool Grow(T*& array, long long capacity, long long step, long long* grown)
{
    // The smaller target is a second chance when memory or the size limit refuses the larger:
    // capacity 1000 with step 16 tries 1500, then 1016.
    for (long long target : {GrownCapacity(capacity, step), capacity + step}) {
        if (Resize(array, target)) {
            *grown = target;
            return true;
        }
    }
    return false;
}

// The folded text mixed with its bucket.
unsigned IndexHash(int bucket, const char* text, int length)
{
    // Insert takes the bucket from its caller, so equal texts can sit in two buckets; mixing the
    // bucket in spreads them over the index.
    return ZuHashBytes(text, length, unsigned(bucket) * 0x9E3779B1u, ZuFoldAsciiLower);
}

// The number written by the last count digits of text, as MakeUnique writes
// its numbers (no leading zero, not 0); false for any other digits.
bool CounterAt(const char* text, int length, int count, unsigned long long* number)
{
    // The caller has already checked that the last count characters are digits.
    const char* digits = text + length - count;
    if (digits[0] == '0')
        return false;
    unsigned long long value = 0;
    for (int i = 0; i < count; ++i) {
        unsigned digit = unsigned(digits[i] - '0');
        // Tests before multiplying, so value never wraps: 18446744073709551615 passes, while the
        // final 6 of 18446744073709551616 is refused because 1844674407370955161 exceeds
        // 1844674407370955160.
        if (value > (~0ull - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    *number = value;
    return true;
}

// MakeUnique's numbers fit 64 bits: they have at most this many digits.
constexpr int MaxNumberDigits = 20;

} // namespace

// Runs of numbers known to be taken after each base name MakeUnique has
// numbered: [low, high) intervals, sorted, apart from each other. Bases are
// kept by their exact bytes and found by their folded text, because a
// removal frees a number for every base that folds like its own.
class ZuNameHashTable::NumberRuns
{
public:
    // Half open: low is taken and high is not, so {1, 4} stands for 1, 2 and 3. A run is never
    // empty.
    struct Run
    {
        unsigned long long low;
        unsigned long long high;
    };
    // A chained entry that owns text, a malloc copy. The hash is kept so that Rehash need not fold
    // the text again.
    struct Base
    {
        char* text;
        int length;
        unsigned hash;
        Base* next;
        ZuArrayTemplate<Run> runs;
    };

    NumberRuns() = default;
    NumberRuns(const NumberRuns&) = delete;
    NumberRuns& operator=(const NumberRuns&) = delete;
    ~NumberRuns()
    {
        for (int i = 0; i < m_capacity; ++i)
            for (Base* base = m_heads[i]; base;) {
                Base* next = base->next;
                std::free(base->text);
                delete base;
                base = next;
            }
        std::free(m_heads);
    }

    // The runs after exactly that base; null when memory runs out.
    Base* Get(const char* text, int length)
    {
        // Bases belong to no bucket of the table, so 0 is used; Free must hash with the same value
        // to reach them.
        unsigned hash = IndexHash(0, text, length);
        if (m_heads)
            for (Base* base = m_heads[hash & unsigned(m_capacity - 1)]; base; base = base->next)
                if (base->length == length && std::memcmp(base->text, text, size_t(length)) == 0)
                    return base;
        // Keeps at least two heads per base: with 64 heads the 33rd base doubles them. The first
        // call finds no heads at all and gets its 64 here.
        if ((m_count + 1) * 2 > m_capacity && !Rehash())
            return nullptr;
        Base* base = new (std::nothrow) Base{nullptr, length, hash, nullptr, ZuArrayTemplate<Run>(4)};
        char* copy = static_cast<char*>(std::malloc(size_t(length) + 1));
        if (!base || !copy) {
            delete base;
            std::free(copy);
            return nullptr;
        }
        std::memcpy(copy, text, size_t(length));
        copy[length] = 0;
        base->text = copy;
        Base*& head = m_heads[hash & unsigned(m_capacity - 1)];
        base->next = head;
        head = base;
        ++m_count;
        return base;
    }

    // The first number from number on that no run holds.
    static unsigned long long Skip(const Base* base, unsigned long long number)
    {
        // One look is enough, because runs never meet end to end. With [1, 4) and [6, 8), 2 gives
        // 4, 4 stays 4 and 6 gives 8.
        int at = Containing(base, number);
        return at >= 0 ? base->runs[at].high : number;
    }

    // Every number of [low, high) is taken.
    static void Record(Base* base, unsigned long long low, unsigned long long high)
    {
        if (low >= high)
            return;
        ZuArrayTemplate<Run>& runs = base->runs;
        // The runs that [low, high) touches or meets end to end become one.
        int first = 0;
        // With [1, 4) and [6, 8), recording [4, 6) meets both: low falls to 1, high rises to 8,
        // and the single run [1, 8) remains.
        while (first < runs.GetCount() && runs[first].high < low)
            ++first;
        int last = first;
        while (last < runs.GetCount() && runs[last].low <= high) {
            low = runs[last].low < low ? runs[last].low : low;
            high = runs[last].high > high ? runs[last].high : high;
            ++last;
        }
        if (last > first) {
            runs[first] = Run{low, high};
            // Removed from the top down, so that the indexes still to be removed do not shift.
            for (int i = last - 1; i > first; --i)
                runs.RemoveAt(i);
        } else if (runs.GetCount() < MaxRuns) {
            // At first the list stays sorted, since the runs before it end below low. When the
            // list is full the run is left out, which costs lookups but gives no wrong answer.
            runs.InsertAt(first, Run{low, high});
        }
    }

    // A text of length bytes was removed: its number is free again after
    // every base it may have been numbered from.
    void Free(const char* text, int length)
    {
        if (!m_heads)
            return;
        // Each split of the trailing digits is tried, since the base may end in digits itself:
        // "file 12" frees 2 after "file 1" and 12 after "file ", then stops at the space.
        for (int count = 1; count <= MaxNumberDigits && count <= length; ++count) {
            unsigned char digit = static_cast<unsigned char>(text[length - count]);
            if (digit < '0' || digit > '9')
                break;
            unsigned long long number = 0;
            // A refused split does not end the search: in "a10" the last digit alone is 0, but 10
            // after "a" still counts.
            if (!CounterAt(text, length, count, &number))
                continue;
            int baseLength = length - count;
            unsigned hash = IndexHash(0, text, baseLength);
            // The chain is walked to its end, because "Ab" and "aB" have separate entries with the
            // same hash.
            for (Base* base = m_heads[hash & unsigned(m_capacity - 1)]; base; base = base->next)
                if (base->length == baseLength && EqualNoCase(base->text, text, baseLength))
                    Split(base, number);
        }
    }

private:
    // Runs a base keeps at most; numbers found past them are looked up again.
    static constexpr int MaxRuns = 64;

    // Binary search for the first run that ends after number; it holds number only if it also
    // starts at or before it. Gives the run's index or -1, and needs the runs sorted and apart.
    static int Containing(const Base* base, unsigned long long number)
    {
        int low = 0;
        int high = base->runs.GetCount();
        while (low < high) {
            int middle = (low + high) / 2;
            if (base->runs[middle].high <= number)
                low = middle + 1;
            else
                high = middle;
        }
        return low < base->runs.GetCount() && base->runs[low].low <= number ? low : -1;
    }

    static void Split(Base* base, unsigned long long number)
    {
        int at = Containing(base, number);
        if (at < 0)
            return;
        ZuArrayTemplate<Run>& runs = base->runs;
        // A copy, because the last branch overwrites the high end before it uses the old one.
        // Freeing 4 in [1, 8) leaves [1, 4) and [5, 8).
        Run run = runs[at];
        if (run.low == number && run.high == number + 1) {
            runs.RemoveAt(at);
        } else if (run.low == number) {
            runs[at].low = number + 1;
        } else if (run.high == number + 1) {
            runs[at].high = number;
        } else {
            runs[at].high = number;
            // Without room for the upper part it is forgotten, which is safe.
            if (runs.GetCount() < MaxRuns)
                runs.InsertAt(at + 1, Run{number + 1, run.high});
        }
    }

    bool Rehash()
    {
        // Stays a power of two, since hashes are reduced with capacity - 1. Nothing moves until
        // calloc has succeeded, so a refusal leaves the old chains intact.
        int capacity = m_capacity ? m_capacity * 2 : 64;
        if (capacity <= 0 || capacity > (1 << 28))
            return false;
        Base** heads = static_cast<Base**>(std::calloc(size_t(capacity), sizeof(Base*)));
        if (!heads)
            return false;
        for (int i = 0; i < m_capacity; ++i)
            for (Base* base = m_heads[i]; base;) {
                Base* next = base->next;
                Base*& head = heads[base->hash & unsigned(capacity - 1)];
                base->next = head;
                head = base;
                base = next;
            }
        std::free(m_heads);
        m_heads = heads;
        m_capacity = capacity;
        return true;
    }

    Base** m_heads = nullptr;
    int m_capacity = 0;
    int m_count = 0;
};

// Sums the bytes as signed values and keeps the bits of mask, a power of two less one: "a1" is 97
// + 49 = 146, bucket 2 under mask 15. Case is not folded, so "A" (65) and "a" (97) share a bucket
// under mask 31 but not under mask 63. Null counts as an empty text.
int HashName(const char* text, int mask, int* length)
{
    // Unsigned, so that a long text wraps instead of overflowing; the masked
    // bits are those of the signed sum.
    unsigned sum = 0;
    int n = 0;
    if (text)
        for (; text[n]; ++n)
            sum += unsigned(int(static_cast<signed char>(text[n])));
    if (length)
        *length = n;
    return int(sum & unsigned(mask));
}

// Trims spaces at both ends and puts DefaultName in place of an empty result. suffix receives the
// position where the trailing digits start, or the length when there are none; MakeUnique splits
// base and number there.
int NormalizeName(const char* text, ZuString& name, int* suffix)
{
    const char* begin = text ? text : "";
    while (*begin == ' ')
        ++begin;
    int length = int(std::strlen(begin));
    while (length > 0 && begin[length - 1] == ' ')
        --length;
    if (length == 0)
        name = ZuNameHashTable::DefaultName;
    else
        name = ZuString(begin, length);
    // Read back from name, since DefaultName may have replaced the trimmed text.
    length = name.GetLen();
    const char* stored = name;
    int position = length;
    while (position > 0 && IsDigit(stored[position - 1]))
        --position;
    if (position < length && position >= 3) {
        // After one of these tags the first digit belongs to the extension. "film.mp4" thus has no
        // number, and in "film.mp42" only the 2 counts, with "film.mp4" as the base.
        for (const char* tag : {".mpg", ".mp", ".sd"}) {
            int n = int(std::strlen(tag));
            if (position >= n && std::strncmp(stored + position - n, tag, size_t(n)) == 0) {
                ++position;
                break;
            }
        }
    }
    if (suffix)
        *suffix = position;
    return length;
}

// The mask is the bucket count less one: 8 bits give 256 buckets and mask 255 if MaxBits allows
// it, 0 or fewer give a single bucket. The step is at least 1 because ReserveBuffer divides by it.
ZuNameHashTable::ZuNameHashTable(int bits, int growthStep)
    : m_mask(bits <= 0 ? 1 : (1 << (bits > MaxBits ? MaxBits : bits)) - 1), m_slotCount(0), m_values(nullptr),
      m_slotCapacity(0), m_offsets(nullptr), m_lengths(nullptr), m_buffer(nullptr), m_bufferCapacity(0),
      m_bufferUsed(0), m_buckets(nullptr), m_bucketCapacities(nullptr), m_bucketCounts(nullptr),
      m_bucketLive(nullptr), m_growthStep(growthStep < 1 ? 1 : growthStep), m_slotBuckets(nullptr),
      m_slotPlaces(nullptr), m_slotHashes(nullptr), m_below(nullptr), m_freeSlots(nullptr), m_freeCount(0), m_places(nullptr), m_placeCount(0),
      m_placeCapacity(0), m_runs(nullptr)
{
    // One spare entry past the last bucket.
    size_t count = size_t(m_mask) + 2;
    m_buckets = static_cast<int**>(std::calloc(count, sizeof(int*)));
    m_bucketCapacities = static_cast<int*>(std::calloc(count, sizeof(int)));
    m_bucketCounts = static_cast<int*>(std::calloc(count, sizeof(int)));
    m_bucketLive = static_cast<int*>(std::calloc(count, sizeof(int)));
    if (!m_buckets || !m_bucketCapacities || !m_bucketCounts || !m_bucketLive) {
        // Without buckets nothing can be stored: every insertion refuses.
        Release(m_buckets);
        Release(m_bucketCapacities);
        Release(m_bucketCounts);
        Release(m_bucketLive);
    }
}

ZuNameHashTable::~ZuNameHashTable()
{
    // Clear walks the bucket tables, so they are freed after it.
    Clear();
    std::free(m_buckets);
    std::free(m_bucketCapacities);
    std::free(m_bucketCounts);
    std::free(m_bucketLive);
}

int ZuNameHashTable::Hash(const char* text, int* length) const
{
    return HashName(text, m_mask, length);
}

// Gives the index place of an equal text in that bucket, or else the place where it would go;
// IndexSlot relies on both. The lengths must agree before EqualNoCase reads the stored text.
int ZuNameHashTable::IndexPlace(unsigned hash, int bucket, const char* text, int length) const
{
    return m_index.Place(hash, [&](int slot) {
        return m_slotHashes[slot] == hash && m_slotBuckets[slot] == bucket && m_lengths[slot] == length &&
               EqualNoCase(m_buffer + m_offsets[slot], text, length);
    });
}

// Answers the newest slot with that text in the bucket, or -1. An empty text is never found, and
// bucket may be any number because it is masked here.
int ZuNameHashTable::Find(int bucket, const char* text, int length, int* position) const
{
    if (!m_buckets || !text || length <= 0 || m_index.GetCount() == 0)
        return -1;
    bucket &= m_mask;
    int slot = m_index.At(IndexPlace(IndexHash(bucket, text, length), bucket, text, length));
    // Removed entries do not count: in a bucket of 4, -1, 7, 9 the slot 9 has place 3 but position
    // 2.
    if (slot >= 0 && position) {
        // The entry's place among the bucket's live entries.
        int place = 0;
        const int* entries = m_buckets[bucket];
        for (int i = 0; i < m_slotPlaces[slot]; ++i)
            if (entries[i] >= 0)
                ++place;
        *position = place;
    }
    return slot;
}

// Null means either that the text is missing or that null was stored with it.
void* ZuNameHashTable::Lookup(const char* text) const
{
    int length = 0;
    int bucket = Hash(text, &length);
    int slot = Find(bucket, text, length);
    return slot < 0 ? nullptr : m_values[slot];
}

// Gives the lowest free slot, as std::greater keeps the smallest on top of the heap, or
// m_slotCount to append. The slot stays in the heap; Insert takes it out once its reservations
// have succeeded.
int ZuNameHashTable::FirstFreeSlot()
{
    // Entries freed before the slot count shrank below them are stale.
    while (m_freeCount > 0 && (m_freeSlots[0] >= m_slotCount || m_offsets[m_freeSlots[0]] >= 0)) {
        std::pop_heap(m_freeSlots, m_freeSlots + m_freeCount, std::greater<int>());
        --m_freeCount;
    }
    return m_freeCount > 0 ? m_freeSlots[0] : m_slotCount;
}

bool ZuNameHashTable::GrowSlots()
{
    long long capacity = 0;
    if (!Grow(m_values, m_slotCapacity, m_growthStep, &capacity))
        return false;
    // The other arrays follow the values' new capacity; a refusal leaves the
    // larger arrays unused, not wrong.
    if (!Resize(m_offsets, capacity) || !Resize(m_lengths, capacity) || !Resize(m_slotBuckets, capacity) ||
        !Resize(m_slotPlaces, capacity) || !Resize(m_slotHashes, capacity) || !Resize(m_below, capacity) ||
        !Resize(m_freeSlots, capacity))
        return false;
    // Offset -1 marks a slot as free. The arrays not set here are filled when Insert uses the
    // slot.
    for (long long slot = m_slotCapacity; slot < capacity; ++slot) {
        m_values[slot] = nullptr;
        m_offsets[slot] = -1;
        m_lengths[slot] = -1;
    }
    m_slotCapacity = int(capacity);
    return true;
}

bool ZuNameHashTable::ReserveBuffer(int length)
{
    if ((long long)length + 1 < (long long)m_bufferCapacity - m_bufferUsed)
        return true;
    // A multiple of the growth step that exceeds length + 1, times 16: step 16 and length 20 give
    // 16 * 2 * 16 = 512 bytes.
    long long step = (long long)m_growthStep * ((length + 1LL) / m_growthStep + 1) * 16;
    long long capacity = 0;
    if (!Grow(m_buffer, m_bufferCapacity, step, &capacity))
        return false;
    m_bufferCapacity = int(capacity);
    return true;
}

bool ZuNameHashTable::ReserveBucket(int bucket)
{
    // The count includes removed entries, marked -1, until RemoveFromBucket packs them.
    if (m_bucketCounts[bucket] < m_bucketCapacities[bucket])
        return true;
    long long capacity = 0;
    if (!Grow(m_buckets[bucket], m_bucketCapacities[bucket], m_growthStep, &capacity))
        return false;
    m_bucketCapacities[bucket] = int(capacity);
    return true;
}

bool ZuNameHashTable::ReserveIndex()
{
    if (!m_index.Reserve([this](int slot) { return m_slotHashes[slot]; }))
        return false;
    // Places have a capacity of their own because a removed text keeps its place until
    // ReclaimBufferEnd drops it, so there can be more places than slots.
    if (m_placeCount < m_placeCapacity)
        return true;
    long long capacity = 0;
    if (!Grow(m_places, m_placeCapacity, 64, &capacity))
        return false;
    m_placeCapacity = int(capacity);
    return true;
}

// Needs the slot's bucket, length, offset and text in place. An older slot with an equal text is
// remembered in m_below and gives up its index place to this one.
void ZuNameHashTable::IndexSlot(int slot)
{
    int bucket = m_slotBuckets[slot];
    int length = m_lengths[slot];
    unsigned hash = IndexHash(bucket, m_buffer + m_offsets[slot], length);
    m_slotHashes[slot] = hash;
    int place = IndexPlace(hash, bucket, m_buffer + m_offsets[slot], length);
    m_below[slot] = m_index.At(place);
    m_index.Set(place, slot);
}

// The slot must be the one the index holds, which is true of a slot that Find returned. The equal
// text beneath it, if there is one, becomes visible again; it has the same hash, so it can take
// over the place.
void ZuNameHashTable::UnindexSlot(int slot)
{
    int place = m_index.Place(m_slotHashes[slot], [slot](int held) { return held == slot; });
    if (m_below[slot] >= 0)
        m_index.Set(place, m_below[slot]);
    else
        m_index.Erase(place, [this](int held) { return m_slotHashes[held]; });
}

void ZuNameHashTable::RemoveFromBucket(int slot)
{
    int bucket = m_slotBuckets[slot];
    int* entries = m_buckets[bucket];
    entries[m_slotPlaces[slot]] = -1;
    int live = --m_bucketLive[bucket];
    int count = m_bucketCounts[bucket];
    // Removed entries stay as -1 until they outnumber the live ones.
    if (count - live <= live || count - live < 8)
        return;
    // With 20 entries the eleventh removal leaves 9 live ones and packs them. Their order is kept,
    // and m_slotPlaces must follow because Find and later removals use it.
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (entries[i] >= 0) {
            m_slotPlaces[entries[i]] = kept;
            entries[kept++] = entries[i];
        }
    }
    m_bucketCounts[bucket] = kept;
}

// Stores a copy of the text with the value and gives the stored text, or null if something was
// refused. Equal texts are not rejected: the newest one hides the others from Find. MakeUnique
// looks for a free name before it comes here.
const char* ZuNameHashTable::Insert(void* value, int bucket, const char* text, int length)
{
    if (!m_buckets || !text || length < 0)
        return nullptr;
    bucket &= m_mask;
    int slot = FirstFreeSlot();
    // Every allocation first, so that a refusal leaves the table as it was.
    if ((slot == m_slotCapacity && !GrowSlots()) || !ReserveBuffer(length) || !ReserveBucket(bucket) ||
        !ReserveIndex())
        return nullptr;

    // The heap is empty when the slot is a new one at the end; otherwise the slot is on top.
    if (m_freeCount > 0 && m_freeSlots[0] == slot) {
        std::pop_heap(m_freeSlots, m_freeSlots + m_freeCount, std::greater<int>());
        --m_freeCount;
    }
    if (slot >= m_slotCount)
        m_slotCount = slot + 1;
    m_values[slot] = value;
    m_lengths[slot] = length;
    m_offsets[slot] = m_bufferUsed;
    char* stored = m_buffer + m_bufferUsed;
    std::memcpy(stored, text, size_t(length));
    stored[length] = 0;
    // Places are appended in buffer order, which ReclaimBufferEnd needs to walk back from the end.
    m_places[m_placeCount++] = TextPlace{slot, m_bufferUsed};
    m_bufferUsed += length + 1;
    m_slotBuckets[slot] = bucket;
    m_slotPlaces[slot] = m_bucketCounts[bucket];
    m_buckets[bucket][m_bucketCounts[bucket]++] = slot;
    ++m_bucketLive[bucket];
    // Empty texts are never found, so they stay out of the index.
    m_below[slot] = -1;
    if (length > 0)
        IndexSlot(slot);
    return stored;
}

// Builds base plus number in candidate and looks it up. A candidate for which memory ran out
// counts as not taken, which ends the walk; MakeUnique then checks IsValid.
bool ZuNameHashTable::IsTaken(const ZuString& base, unsigned long long number, ZuString* candidate) const
{
    char digits[24];
    std::snprintf(digits, sizeof digits, "%llu", number);
    *candidate = base + digits;
    return candidate->IsValid() && Find(Hash(*candidate), *candidate, candidate->GetLen()) >= 0;
}

// Stores the normalised name as it is when it is free, else with a number: if "Layer" is taken it
// tries "Layer 1", and if "Layer 3" is taken it tries "Layer 4". Null or empty text gives null,
// while a text of spaces becomes DefaultName.
const char* ZuNameHashTable::MakeUnique(const char* text, void* value)
{
    if (!text || !text[0])
        return nullptr;
    ZuString name;
    int suffix = 0;
    int length = NormalizeName(text, name, &suffix);
    if (!name.IsValid())
        return nullptr;
    int bucket = Hash(name);
    if (Find(bucket, name, length) < 0)
        return Insert(value, bucket, name, length);

    int digits = length - suffix;
    unsigned long long first = 1;
    ZuString base;
    // The number is read as a value, so leading zeros are lost: a taken "img007" goes on with
    // "img8". Digits that are too many stay in the base, and a space and a new number follow them.
    if (digits > 0 && digits <= MaxCounterDigits) {
        first = std::strtoull(name.Buffer() + suffix, nullptr, 10) + 1;
        base = name.Left(suffix);
    } else {
        base = name + " ";
    }
    if (!base.IsValid())
        return nullptr;
    // The runs only save lookups; without memory for them the loop tests each number.
    if (!m_runs)
        m_runs = new (std::nothrow) NumberRuns;
    NumberRuns::Base* runs = m_runs ? m_runs->Get(base, base.GetLen()) : nullptr;
    // Each taken candidate is a stored text, so the walk ends within one
    // more step than the table has slots.
    unsigned long long n = first;
    ZuString candidate;
    for (;; ++n) {
        // A run may miss a taken number but must not hold a free one, which would then be passed
        // over. Remove keeps to this by calling Free.
        if (runs)
            n = NumberRuns::Skip(runs, n);
        if (!IsTaken(base, n, &candidate))
            break;
    }
    // Leaves before Record, because an unbuilt candidate proves nothing about n.
    if (!candidate.IsValid())
        return nullptr;
    const char* stored = Insert(value, Hash(candidate), candidate, candidate.GetLen());
    // The numbers from first up to n were all found taken, and n joins them if it was stored. With
    // first 4 and "Layer 6" stored, [4, 7) is recorded. The test for 0 catches n + 1 wrapping
    // around.
    if (runs)
        NumberRuns::Record(runs, first, stored && n + 1 != 0 ? n + 1 : n);
    return stored;
}

// A place is live while its slot still has the same offset; a reused slot has another one. With
// "ab" at 0, "cd" at 3 and "ef" at 6, removing "cd" leaves a gap; removing "ef" then drops both
// places and sets the used size to 3.
void ZuNameHashTable::ReclaimBufferEnd()
{
    // Texts removed earlier behind the last remaining one go with it.
    while (m_placeCount > 0) {
        const TextPlace& last = m_places[m_placeCount - 1];
        if (m_offsets[last.slot] == last.offset) {
            m_bufferUsed = last.offset + m_lengths[last.slot] + 1;
            return;
        }
        --m_placeCount;
    }
    m_bufferUsed = 0;
}

// Removes the newest entry with that text; an older equal one is found again afterwards. Other
// slots keep their numbers.
void ZuNameHashTable::Remove(const char* text)
{
    int length = 0;
    int bucket = Hash(text, &length);
    int slot = Find(bucket, text, length);
    if (slot < 0)
        return;
    int offset = m_offsets[slot];
    int stored = m_lengths[slot];
    // Has to come before the bytes are cleared, as Free reads the number from the stored text.
    if (m_runs)
        m_runs->Free(m_buffer + offset, stored);
    UnindexSlot(slot);
    RemoveFromBucket(slot);
    std::memset(m_buffer + offset, 0, size_t(stored));
    m_values[slot] = nullptr;
    // Must be -1 before ReclaimBufferEnd runs, or this text would still look live there.
    m_offsets[slot] = -1;
    m_lengths[slot] = -1;
    if (offset + stored + 1 == m_bufferUsed)
        ReclaimBufferEnd();
    // There is room, because a slot is in the heap at most once and the heap array is as long as
    // the slot arrays.
    m_freeSlots[m_freeCount++] = slot;
    std::push_heap(m_freeSlots, m_freeSlots + m_freeCount, std::greater<int>());
    // Free slots at the end are cut off; their heap entries become stale and FirstFreeSlot
    // discards them.
    while (m_slotCount > 0 && m_offsets[m_slotCount - 1] < 0)
        --m_slotCount;
}

const char* ZuNameHashTable::GetNameAt(int slot) const
{
    if (slot < 0 || slot >= m_slotCount)
        return nullptr;
    // A free slot below the count answers EmptySpaceText, so null means that the index is out of
    // range.
    return m_offsets[slot] < 0 ? EmptySpaceText : m_buffer + m_offsets[slot];
}

void* ZuNameHashTable::GetValueAt(int slot) const
{
    return slot < 0 || slot >= m_slotCount ? nullptr : m_values[slot];
}

// Searches from the highest slot down, so of several entries with the value the highest slot wins.
// The offset test keeps free slots, whose value is null, from matching a search for null.
const char* ZuNameHashTable::FindValueText(const void* value) const
{
    for (int slot = m_slotCount - 1; slot >= 0; --slot)
        if (m_offsets[slot] >= 0 && m_values[slot] == value)
            return m_buffer + m_offsets[slot];
    return nullptr;
}

// Empties the table but keeps the bucket tables, so that it can be filled again; the slot arrays
// and the buffer start from null at the next Insert. The runs go too, since all numbers are free
// now.
void ZuNameHashTable::Clear()
{
    if (m_buckets) {
        for (int bucket = 0; bucket <= m_mask; ++bucket) {
            Release(m_buckets[bucket]);
            m_bucketCapacities[bucket] = 0;
            m_bucketCounts[bucket] = 0;
            m_bucketLive[bucket] = 0;
        }
    }
    Release(m_values);
    Release(m_offsets);
    Release(m_lengths);
    Release(m_buffer);
    Release(m_slotBuckets);
    Release(m_slotPlaces);
    Release(m_slotHashes);
    Release(m_below);
    m_index.Clear();
    Release(m_freeSlots);
    Release(m_places);
    delete m_runs;
    m_runs = nullptr;
    m_slotCount = 0;
    m_slotCapacity = 0;
    m_bufferCapacity = 0;
    m_bufferUsed = 0;
    m_freeCount = 0;
    m_placeCount = 0;
    m_placeCapacity = 0;
}

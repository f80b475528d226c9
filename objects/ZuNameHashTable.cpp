#include "objects/ZuNameHashTable.h"

#include "base/ZuString.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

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
    if (count <= 0 || count > INT_MAX / (long long)sizeof(T))
        return false;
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
    array = nullptr;
}

} // namespace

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
    length = name.GetLen();
    const char* stored = name;
    int position = length;
    while (position > 0 && IsDigit(stored[position - 1]))
        --position;
    if (position < length && position >= 3) {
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

ZuNameHashTable::ZuNameHashTable(int bits, int growthStep)
    : m_mask(bits <= 0 ? 1 : (1 << (bits > MaxBits ? MaxBits : bits)) - 1), m_slotCount(0), m_values(nullptr),
      m_slotCapacity(0), m_offsets(nullptr), m_lengths(nullptr), m_buffer(nullptr), m_bufferCapacity(0),
      m_bufferUsed(0), m_buckets(nullptr), m_bucketCapacities(nullptr), m_bucketCounts(nullptr),
      m_growthStep(growthStep < 1 ? 1 : growthStep)
{
    // One spare entry past the last bucket.
    size_t count = size_t(m_mask) + 2;
    m_buckets = static_cast<int**>(std::calloc(count, sizeof(int*)));
    m_bucketCapacities = static_cast<int*>(std::calloc(count, sizeof(int)));
    m_bucketCounts = static_cast<int*>(std::calloc(count, sizeof(int)));
    if (!m_buckets || !m_bucketCapacities || !m_bucketCounts) {
        // Without buckets nothing can be stored: every insertion refuses.
        Release(m_buckets);
        Release(m_bucketCapacities);
        Release(m_bucketCounts);
    }
}

ZuNameHashTable::~ZuNameHashTable()
{
    Clear();
    std::free(m_buckets);
    std::free(m_bucketCapacities);
    std::free(m_bucketCounts);
}

int ZuNameHashTable::Hash(const char* text, int* length) const
{
    return HashName(text, m_mask, length);
}

int ZuNameHashTable::Find(int bucket, const char* text, int length, int* position) const
{
    if (!m_buckets || !text || length <= 0)
        return -1;
    bucket &= m_mask;
    const int* slots = m_buckets[bucket];
    unsigned char last = ZuFoldAsciiLower(text[length - 1]);
    for (int i = m_bucketCounts[bucket] - 1; i >= 0; --i) {
        int slot = slots[i];
        if (m_lengths[slot] != length)
            continue;
        const char* stored = m_buffer + m_offsets[slot];
        if (ZuFoldAsciiLower(stored[length - 1]) == last && EqualNoCase(stored, text, length)) {
            if (position)
                *position = i;
            return slot;
        }
    }
    return -1;
}

void* ZuNameHashTable::Lookup(const char* text) const
{
    int length = 0;
    int bucket = Hash(text, &length);
    int slot = Find(bucket, text, length);
    return slot < 0 ? nullptr : m_values[slot];
}

int ZuNameHashTable::FirstFreeSlot() const
{
    for (int slot = 0; slot < m_slotCount; ++slot)
        if (m_offsets[slot] < 0)
            return slot;
    return m_slotCount;
}

bool ZuNameHashTable::GrowSlots()
{
    long long capacity = (long long)m_slotCapacity + m_growthStep;
    if (!Resize(m_values, capacity) || !Resize(m_offsets, capacity) || !Resize(m_lengths, capacity))
        return false;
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
    long long grown = (long long)m_growthStep * ((length + 1LL) / m_growthStep + 1) * 16;
    long long capacity = m_bufferCapacity + grown;
    if (!Resize(m_buffer, capacity))
        return false;
    m_bufferCapacity = int(capacity);
    return true;
}

bool ZuNameHashTable::ReserveBucket(int bucket)
{
    if (m_bucketCounts[bucket] < m_bucketCapacities[bucket])
        return true;
    long long capacity = (long long)m_bucketCapacities[bucket] + m_growthStep;
    if (!Resize(m_buckets[bucket], capacity))
        return false;
    m_bucketCapacities[bucket] = int(capacity);
    return true;
}

void ZuNameHashTable::RemoveFromBucket(int bucket, int position)
{
    int* slots = m_buckets[bucket];
    int count = --m_bucketCounts[bucket];
    std::memmove(slots + position, slots + position + 1, sizeof(int) * size_t(count - position));
}

const char* ZuNameHashTable::Insert(void* value, int bucket, const char* text, int length)
{
    if (!m_buckets || !text || length < 0)
        return nullptr;
    bucket &= m_mask;
    int slot = FirstFreeSlot();
    // Every allocation first, so that a refusal leaves the table as it was.
    if ((slot == m_slotCapacity && !GrowSlots()) || !ReserveBuffer(length) || !ReserveBucket(bucket))
        return nullptr;

    if (slot >= m_slotCount)
        m_slotCount = slot + 1;
    m_values[slot] = value;
    m_lengths[slot] = length;
    m_offsets[slot] = m_bufferUsed;
    char* stored = m_buffer + m_bufferUsed;
    std::memcpy(stored, text, size_t(length));
    stored[length] = 0;
    m_bufferUsed += length + 1;
    m_buckets[bucket][m_bucketCounts[bucket]++] = slot;
    return stored;
}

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
    unsigned long long n = 1;
    ZuString base;
    if (digits > 0 && digits <= MaxCounterDigits) {
        n = std::strtoull(name.Buffer() + suffix, nullptr, 10) + 1;
        base = name.Left(suffix);
    } else {
        base = name + " ";
    }
    for (;; ++n) {
        char number[24];
        std::snprintf(number, sizeof number, "%llu", n);
        ZuString candidate = base + number;
        if (!candidate.IsValid())
            return nullptr;
        int candidateLength = candidate.GetLen();
        int candidateBucket = Hash(candidate);
        // Each taken candidate is a stored text, so the walk ends within
        // one more step than the table has slots.
        if (Find(candidateBucket, candidate, candidateLength) < 0)
            return Insert(value, candidateBucket, candidate, candidateLength);
    }
}

void ZuNameHashTable::Remove(const char* text)
{
    int length = 0;
    int bucket = Hash(text, &length);
    int position = -1;
    int slot = Find(bucket, text, length, &position);
    if (slot < 0)
        return;
    int offset = m_offsets[slot];
    std::memset(m_buffer + offset, 0, size_t(m_lengths[slot]));
    if (offset + m_lengths[slot] + 1 == m_bufferUsed) {
        // Space of texts removed earlier behind the last remaining one is
        // reclaimed as well.
        int used = 0;
        for (int other = 0; other < m_slotCount; ++other)
            if (other != slot && m_offsets[other] >= 0 && m_offsets[other] + m_lengths[other] + 1 > used)
                used = m_offsets[other] + m_lengths[other] + 1;
        m_bufferUsed = used;
    }
    RemoveFromBucket(bucket, position);
    m_values[slot] = nullptr;
    m_offsets[slot] = -1;
    m_lengths[slot] = -1;
    while (m_slotCount > 0 && m_offsets[m_slotCount - 1] < 0)
        --m_slotCount;
}

const char* ZuNameHashTable::GetNameAt(int slot) const
{
    if (slot < 0 || slot >= m_slotCount)
        return nullptr;
    return m_offsets[slot] < 0 ? EmptySpaceText : m_buffer + m_offsets[slot];
}

void* ZuNameHashTable::GetValueAt(int slot) const
{
    return slot < 0 || slot >= m_slotCount ? nullptr : m_values[slot];
}

const char* ZuNameHashTable::FindValueText(const void* value) const
{
    for (int slot = m_slotCount - 1; slot >= 0; --slot)
        if (m_offsets[slot] >= 0 && m_values[slot] == value)
            return m_buffer + m_offsets[slot];
    return nullptr;
}

void ZuNameHashTable::Clear()
{
    if (m_buckets) {
        for (int bucket = 0; bucket <= m_mask; ++bucket) {
            Release(m_buckets[bucket]);
            m_bucketCapacities[bucket] = 0;
            m_bucketCounts[bucket] = 0;
        }
    }
    Release(m_values);
    Release(m_offsets);
    Release(m_lengths);
    Release(m_buffer);
    m_slotCount = 0;
    m_slotCapacity = 0;
    m_bufferCapacity = 0;
    m_bufferUsed = 0;
}

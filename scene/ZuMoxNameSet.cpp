/*
 * Implements a set of texts and a set of pointers over an open hash index that yields entry
 * numbers. The entries stand in arrays in order of arrival, and the index calls back into the set
 * to compare an entry or to fetch its hash. An insertion reserves index room, probes, stores the
 * entry and only then enters its number in the index, so a failure on the way leaves no number
 * without an entry.
 */
#include "scene/ZuMoxNameSet.h"

#include "base/ZuHeap.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

unsigned ZuMoxHashPointer(const void* item)
{
    return ZuHashPointer(item);
}

namespace {

unsigned HashText(const char* text, size_t length)
{
    return ZuHashBytes(text, int(length), 0, [](unsigned c) { return c; });
}

} // namespace

unsigned ZuMoxHashText(const char* text)
{
    return HashText(text, std::strlen(text));
}

// Names

ZuMoxNameSet::~ZuMoxNameSet()
{
    ZuHeapFree(m_bytes);
}

int ZuMoxNameSet::Place(const char* text, unsigned hash) const
{
    return m_index.Place(hash, [this, text, hash](int number) {
        const Record& record = m_records[number];
        return record.mHash == hash && std::strcmp(m_bytes + record.mOffset, text) == 0;
    });
}

bool ZuMoxNameSet::Reserve()
{
    return m_index.Reserve([this](int number) { return m_records[number].mHash; });
}

int ZuMoxNameSet::Insert(const char* text, bool& added)
{
    added = false;
    if (!text)
        return -1;
    size_t length = std::strlen(text) + 1;
    // The length includes the terminator, which is stored but not hashed, so Find computes the
    // same hash for the same text.
    unsigned hash = HashText(text, length - 1);
    // Room first, so that the one probe finds the text or the place for it.
    if (!Reserve())
        return m_index.At(Place(text, hash));
    int place = Place(text, hash);
    if (int number = m_index.At(place); number >= 0)
        return number;
    if (length > m_capacity - m_used) {
        size_t capacity = m_capacity ? m_capacity : 1024;
        // With 1000 of 1024 bytes used, a text of 99 characters needs 100 and finds 24, so the
        // capacity becomes 2048. Growing may move the block, which is why records hold offsets.
        while (capacity - m_used < length) {
            if (capacity > SIZE_MAX / 4)
                return -1;
            capacity *= 2;
        }
        char* bytes = static_cast<char*>(ZuHeapRealloc(m_bytes, capacity));
        if (!bytes)
            return -1;
        m_bytes = bytes;
        m_capacity = capacity;
    }
    int number = m_records.AddDoubling(Record{m_used, hash, 0});
    if (number < 0)
        return -1;
    // m_used moves on only once the record exists; after a failure the next text takes the same
    // offset.
    std::memcpy(m_bytes + m_used, text, length);
    m_used += length;
    m_index.Set(place, number);
    added = true;
    return number;
}

bool ZuMoxNameSet::Add(const char* text)
{
    bool added;
    Insert(text, added);
    return added;
}

int ZuMoxNameSet::Find(const char* text) const
{
    return text ? m_index.At(Place(text, ZuMoxHashText(text))) : -1;
}

bool ZuMoxNameSet::Contains(const char* text) const
{
    return Find(text) >= 0;
}

void ZuMoxNameSet::Clear()
{
    m_records.Clear();
    m_index.Clear();
    // The buffer keeps its capacity for the next texts.
    m_used = 0;
}

// Pointers

int ZuMoxPointerSet::Place(const void* item) const
{
    return m_index.Place(ZuMoxHashPointer(item), [this, item](int number) { return m_items[number] == item; });
}

bool ZuMoxPointerSet::Add(const void* item)
{
    if (!item || !m_index.Reserve([this](int number) { return ZuMoxHashPointer(m_items[number]); }))
        return false;
    int place = Place(item);
    if (m_index.At(place) >= 0)
        return false;
    int number = m_items.AddDoubling(item);
    if (number < 0)
        return false;
    m_index.Set(place, number);
    return true;
}

bool ZuMoxPointerSet::Contains(const void* item) const
{
    return item && m_index.At(Place(item)) >= 0;
}

void ZuMoxPointerSet::Clear()
{
    m_items.Clear();
    m_index.Clear();
}

} // namespace moxsdk_2005_08_beta1

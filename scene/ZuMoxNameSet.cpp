#include "scene/ZuMoxNameSet.h"

#include "base/ZuHeap.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

unsigned ZuMoxHashPointer(const void* item)
{
    uint64_t bits = reinterpret_cast<uintptr_t>(item);
    bits ^= bits >> 33;
    bits *= 0xff51afd7ed558ccdULL;
    bits ^= bits >> 33;
    return unsigned(bits);
}

unsigned ZuMoxHashText(const char* text)
{
    return ZuHashBytes(text, int(std::strlen(text)), 0, [](unsigned c) { return c; });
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

bool ZuMoxNameSet::Add(const char* text)
{
    if (!text)
        return false;
    unsigned hash = ZuMoxHashText(text);
    if (m_index.At(Place(text, hash)) >= 0)
        return false;
    size_t length = std::strlen(text) + 1;
    if (length > m_capacity - m_used) {
        size_t capacity = m_capacity ? m_capacity : 1024;
        while (capacity - m_used < length) {
            if (capacity > SIZE_MAX / 4)
                return false;
            capacity *= 2;
        }
        char* bytes = static_cast<char*>(ZuHeapRealloc(m_bytes, capacity));
        if (!bytes)
            return false;
        m_bytes = bytes;
        m_capacity = capacity;
    }
    if (!m_index.Reserve([this](int number) { return m_records[number].mHash; }))
        return false;
    int number = m_records.AddDoubling(Record{m_used, hash});
    if (number < 0)
        return false;
    std::memcpy(m_bytes + m_used, text, length);
    m_used += length;
    m_index.Set(Place(text, hash), number);
    return true;
}

bool ZuMoxNameSet::Contains(const char* text) const
{
    return text && m_index.At(Place(text, ZuMoxHashText(text))) >= 0;
}

void ZuMoxNameSet::Clear()
{
    m_records.Clear();
    m_index.Clear();
    m_used = 0;
}

// Pointers

int ZuMoxPointerSet::Place(const void* item) const
{
    return m_index.Place(ZuMoxHashPointer(item), [this, item](int number) { return m_items[number] == item; });
}

bool ZuMoxPointerSet::Add(const void* item)
{
    if (!item || m_index.At(Place(item)) >= 0)
        return false;
    if (!m_index.Reserve([this](int number) { return ZuMoxHashPointer(m_items[number]); }))
        return false;
    int number = m_items.AddDoubling(item);
    if (number < 0)
        return false;
    m_index.Set(Place(item), number);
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

#pragma once

#include "base/ZuHeap.h"

#include <climits>
#include <cstdint>
#include <cstring>

// Open addressing over record numbers: the caller keeps the records and
// their hashes, the table only where each number sits. It stays at most half
// full, so a probe always ends at an empty place. Hashes and matches come
// from the caller's functions, so one table serves any key.
class ZuOpenHash
{
public:
    ZuOpenHash() = default;
    ~ZuOpenHash() { ZuHeapFree(m_places); }
    ZuOpenHash(const ZuOpenHash&) = delete;
    ZuOpenHash& operator=(const ZuOpenHash&) = delete;

    int GetCount() const { return m_count; }

    // Room for one more number; false when the table cannot grow.
    // hashOf(number) gives the hash of a number already held.
    template <class HashOf>
    bool Reserve(HashOf hashOf)
    {
        if ((m_count + 1LL) * 2 <= m_capacity)
            return true;
        if (m_capacity > INT_MAX / 4)
            return false;
        int capacity = m_capacity ? m_capacity * 2 : 16;
        size_t bytes = 0;
        if (!ZuHeapBytes(size_t(capacity), sizeof(int), 1, &bytes))
            return false;
        int* places = static_cast<int*>(ZuHeapRealloc(nullptr, bytes));
        if (!places)
            return false;
        std::memset(places, 0xff, bytes);
        unsigned mask = unsigned(capacity - 1);
        for (int i = 0; i < m_capacity; ++i) {
            if (m_places[i] < 0)
                continue;
            unsigned place = hashOf(m_places[i]) & mask;
            while (places[place] >= 0)
                place = (place + 1) & mask;
            places[place] = m_places[i];
        }
        ZuHeapFree(m_places);
        m_places = places;
        m_capacity = capacity;
        return true;
    }

    // The place of the number that matches(number) accepts, or else of the
    // empty place where one with that hash would go; -1 before any Reserve.
    template <class Matches>
    int Place(unsigned hash, Matches matches) const
    {
        if (m_capacity == 0)
            return -1;
        unsigned mask = unsigned(m_capacity - 1);
        for (unsigned place = hash & mask;; place = (place + 1) & mask)
            if (m_places[place] < 0 || matches(m_places[place]))
                return int(place);
    }
    // The number at a place of Place; -1 for an empty one or for -1.
    int At(int place) const { return place < 0 ? -1 : m_places[place]; }
    // Puts a number at a place of Place (an empty one needs a Reserve first).
    void Set(int place, int number)
    {
        if (m_places[place] < 0)
            ++m_count;
        m_places[place] = number;
    }
    // Empties a place, moving back the numbers after it that would no
    // longer be reached.
    template <class HashOf>
    void Erase(int at, HashOf hashOf)
    {
        unsigned mask = unsigned(m_capacity - 1);
        unsigned place = unsigned(at);
        --m_count;
        for (unsigned next = (place + 1) & mask;; next = (next + 1) & mask) {
            int moved = m_places[next];
            if (moved < 0)
                break;
            unsigned home = hashOf(moved) & mask;
            bool reached = place <= next ? (home > place && home <= next) : (home > place || home <= next);
            if (!reached) {
                m_places[place] = moved;
                place = next;
            }
        }
        m_places[place] = -1;
    }
    void Clear()
    {
        ZuHeapFree(m_places);
        m_places = nullptr;
        m_capacity = 0;
        m_count = 0;
    }

private:
    int* m_places = nullptr;
    int m_capacity = 0;
    int m_count = 0;
};

// FNV-1a over length bytes, each passed through fold first.
template <class Fold>
unsigned ZuHashBytes(const char* text, int length, unsigned seed, Fold fold)
{
    unsigned hash = 2166136261u ^ seed;
    for (int i = 0; i < length; ++i)
        hash = (hash ^ fold(static_cast<unsigned char>(text[i]))) * 16777619u;
    return hash;
}

// Pointer bits mixed so that the low bits of aligned addresses spread.
inline unsigned ZuHashPointer(const void* item)
{
    uint64_t bits = reinterpret_cast<uintptr_t>(item);
    bits ^= bits >> 33;
    bits *= 0xff51afd7ed558ccdULL;
    bits ^= bits >> 33;
    return unsigned(bits);
}

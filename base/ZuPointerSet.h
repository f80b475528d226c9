#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuOpenHash.h"

#include <cstdint>

// The pointers a walk has met, in the order met, found by hashing: a walk
// over n objects asks n times whether it met one already.
class ZuPointerSet
{
public:
    ZuPointerSet() = default;
    ZuPointerSet(const ZuPointerSet&) = delete;
    ZuPointerSet& operator=(const ZuPointerSet&) = delete;

    int GetCount() const { return m_items.GetCount(); }
    bool Contains(const void* item) const { return m_index.At(Place(item)) >= 0; }
    // 1 when added, 0 when it was there already, -1 when memory ran out.
    int Add(const void* item)
    {
        if (m_index.At(Place(item)) >= 0)
            return 0;
        if (!m_index.Reserve([this](int held) { return Hash(m_items[held]); }))
            return -1;
        int added = m_items.AddDoubling(item);
        if (added < 0)
            return -1;
        m_index.Set(Place(item), added);
        return 1;
    }

private:
    static unsigned Hash(const void* item)
    {
        std::uint64_t bits = reinterpret_cast<std::uintptr_t>(item);
        bits *= 0x9E3779B97F4A7C15ull;
        return unsigned(bits >> 32);
    }
    int Place(const void* item) const
    {
        return m_index.Place(Hash(item), [this, item](int held) { return m_items[held] == item; });
    }

    ZuArrayTemplate<const void*> m_items{64};
    ZuOpenHash m_index;
};

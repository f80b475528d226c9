#pragma once

#include "base/ZuHeap.h"

#include <cstddef>
#include <map>
#include <new>
#include <unordered_map>
#include <vector>

// Standard containers over the library heap, so that the heap's test hook
// sees their blocks. A refused block throws std::bad_alloc, which the
// reader catching it turns into its error.
template <class T>
struct ZuHeapAllocator
{
    using value_type = T;
    ZuHeapAllocator() = default;
    template <class U>
    ZuHeapAllocator(const ZuHeapAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        size_t bytes = 0;
        void* block = ZuHeapBytes(n ? n : 1, sizeof(T), 1, &bytes) ? ZuHeapRealloc(nullptr, bytes) : nullptr;
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) noexcept { ZuHeapFree(block); }
    template <class U>
    bool operator==(const ZuHeapAllocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const ZuHeapAllocator<U>&) const noexcept
    {
        return false;
    }
};

template <class T>
using ZuHeapVector = std::vector<T, ZuHeapAllocator<T>>;
template <class K, class V, class Less = std::less<K>>
using ZuHeapMap = std::map<K, V, Less, ZuHeapAllocator<std::pair<const K, V>>>;
template <class K, class V, class Hash = std::hash<K>>
using ZuHeapHashMap = std::unordered_map<K, V, Hash, std::equal_to<K>, ZuHeapAllocator<std::pair<const K, V>>>;

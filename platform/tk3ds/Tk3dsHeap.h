#pragma once
// Every allocation of the kit goes through Allocate: records, their arrays and
// texts, the database and the file buffer. A test hook sees each request and
// may fail it. The containers throw std::bad_alloc on a failed request; each
// operation of the kit catches it and reports "Out of memory" instead.
#include <cstddef>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace sb3ds {

// The hook sees each request's size and answers true to make it fail. Null
// restores the plain heap.
using AllocationHook = bool (*)(std::size_t bytes);
void SetAllocationHook(AllocationHook hook);

// Null on failure (also for a size of 0).
void* Allocate(std::size_t bytes);
void Free(void* block);

template <class T>
struct KitAllocator
{
    using value_type = T;
    KitAllocator() noexcept = default;
    template <class U>
    KitAllocator(const KitAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_alloc();
        void* block = Allocate(n * sizeof(T));
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) noexcept { Free(block); }
    template <class U>
    bool operator==(const KitAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using Array = std::vector<T, KitAllocator<T>>;
using Text = std::basic_string<char, std::char_traits<char>, KitAllocator<char>>;

struct TextHash
{
    std::size_t operator()(const Text& text) const noexcept
    {
        return std::hash<std::string_view>()(std::string_view(text.data(), text.size()));
    }
};

// Records are created by the kit's init and get operations through this heap.
struct KitRecord
{
    static void* operator new(std::size_t bytes)
    {
        void* block = Allocate(bytes);
        if (!block)
            throw std::bad_alloc();
        return block;
    }
    static void operator delete(void* block) noexcept { Free(block); }
    bool operator==(const KitRecord&) const = default;
};

}  // namespace sb3ds

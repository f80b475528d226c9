#pragma once
// Critical sections and interlocked operations, from the C++ standard library.
#include <cstdint>
#include <mutex>

namespace sbos {

class CriticalSection
{
public:
    void Enter() { mMutex.lock(); }
    void Leave() { mMutex.unlock(); }

private:
    std::mutex mMutex;
};

// Holds a critical section for the life of a scope.
class CriticalSectionLock
{
public:
    explicit CriticalSectionLock(CriticalSection& section) : mSection(section) { mSection.Enter(); }
    ~CriticalSectionLock() { mSection.Leave(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection& mSection;
};

// Each returns the new value.
std::int32_t InterlockedIncrement(std::int32_t* value);
std::int32_t InterlockedDecrement(std::int32_t* value);

// A pointer with a change counter, exchanged as one 16-byte word.
struct alignas(16) TaggedPointer
{
    void* pointer;
    std::uint64_t tag;
};

TaggedPointer InterlockedRead(TaggedPointer* target);
// Stores desired when target equals expected; otherwise expected receives
// what target holds. True when stored.
bool InterlockedCompareExchange(TaggedPointer* target, TaggedPointer& expected, TaggedPointer desired);

}  // namespace sbos

/*
 * Applies std::atomic_ref, in its default sequentially consistent order, to plain variables the
 * caller owns.
 */
#include "platform/os/OsSync.h"

#include <atomic>

namespace sbos {

std::int32_t InterlockedIncrement(std::int32_t* value)
{
    // fetch_add returns the value from before: 4 becomes 5 in memory, and the added 1 makes the
    // result 5 too.
    return std::atomic_ref<std::int32_t>(*value).fetch_add(1) + 1;
}

std::int32_t InterlockedDecrement(std::int32_t* value)
{
    return std::atomic_ref<std::int32_t>(*value).fetch_sub(1) - 1;
}

TaggedPointer InterlockedRead(TaggedPointer* target)
{
    return std::atomic_ref<TaggedPointer>(*target).load();
}

bool InterlockedCompareExchange(TaggedPointer* target, TaggedPointer& expected, TaggedPointer desired)
{
    return std::atomic_ref<TaggedPointer>(*target).compare_exchange_strong(expected, desired);
}

}  // namespace sbos

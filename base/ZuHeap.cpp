/*
 * Wraps the C heap with checked size arithmetic and a process-wide hook that can refuse requests.
 */
#include "base/ZuHeap.h"

#include <cstdint>
#include <cstdlib>

namespace {
// Constant-initialised: no ordering against other static initialisers.
ZuHeapFailureHook gFailureHook = nullptr;
}

bool ZuHeapBytes(size_t a, size_t b, size_t c, size_t* bytes)
{
    size_t ab = 0;
    size_t abc = 0;
    // An overflow in a * b is refused even when c is 0, and *bytes is left unwritten on failure.
    if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc) ||
        abc > static_cast<size_t>(PTRDIFF_MAX))
        return false;
    *bytes = abc;
    return true;
}

void* ZuHeapRealloc(void* block, size_t bytes)
{
    if (bytes == 0 || (gFailureHook && gFailureHook(bytes)))
        return nullptr;
    return std::realloc(block, bytes);
}

void ZuHeapFree(void* block)
{
    std::free(block);
}

void ZuHeapSetFailureHook(ZuHeapFailureHook hook)
{
    gFailureHook = hook;
}

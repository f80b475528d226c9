#include "platform/tk3ds/Tk3dsHeap.h"

#include <cstdlib>

namespace sb3ds {

namespace {
// Constant-initialised: no ordering against other static initialisers.
AllocationHook gHook = nullptr;
}  // namespace

void SetAllocationHook(AllocationHook hook)
{
    gHook = hook;
}

void* Allocate(std::size_t bytes)
{
    if (bytes == 0 || (gHook && gHook(bytes)))
        return nullptr;
    return std::malloc(bytes);
}

void Free(void* block)
{
    std::free(block);
}

}  // namespace sb3ds

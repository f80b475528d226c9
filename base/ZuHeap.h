#pragma once

#include <cstddef>

// The C heap as the containers use it. Sizes are multiplied without
// overflow, and a failed reallocation leaves the old block in place (as
// realloc does), so a container can refuse a growth and keep its items.

// a * b * c in bytes; false when the product does not fit a ptrdiff_t.
bool ZuHeapBytes(size_t a, size_t b, size_t c, size_t* bytes);

// realloc (malloc when block is null); null on failure, block untouched.
// A size of 0 is refused rather than treated as a free.
void* ZuHeapRealloc(void* block, size_t bytes);
void ZuHeapFree(void* block);

// Lets a test fail chosen allocations: the hook sees each request's size and
// answers true to make it fail. Null restores the plain heap.
using ZuHeapFailureHook = bool (*)(size_t bytes);
void ZuHeapSetFailureHook(ZuHeapFailureHook hook);

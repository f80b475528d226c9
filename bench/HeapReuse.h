#pragma once

// Large blocks from the heap, kept when freed: otherwise each side pays
// fresh pages on every iteration, and whichever case frees a large block
// first moves glibc's mmap threshold for the cases after it.

#include <malloc.h>

inline void KeepFreedHeapBlocks()
{
    // glibc refuses a threshold above 32 MB and then keeps its own.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, -1);
}

#pragma once

// Large blocks from the heap, kept when freed: otherwise each side pays
// fresh pages on every iteration, and whichever case frees a large block
// first moves glibc's mmap threshold for the cases after it.

#include <malloc.h>

inline void KeepFreedHeapBlocks()
{
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, -1);
}

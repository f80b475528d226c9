#pragma once
// The operating system's random source, for key material.
#include <cstddef>

namespace sbos {

// Fills the buffer from the kernel's random source; false when it could not
// be filled completely (the buffer is then wiped).
bool FillRandom(void* buffer, std::size_t size);

}  // namespace sbos

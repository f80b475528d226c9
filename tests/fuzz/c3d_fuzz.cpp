// libFuzzer entry point of the C3D marker file: the header, the time code,
// the names and every frame, in the reader's order, over the input in memory.
#include <cstddef>
#include <cstdint>

#include "motion/C3dWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 24))
        return 0;
    c3dtest::ReadMarkerImage(data, size, true, 0);
    c3dtest::ReadMarkerImage(data, size, false, 0);
    return 0;
}

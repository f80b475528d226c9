// libFuzzer entry point of the C3D block file: the header, the parameter
// walk with every value looked at, and the points, as the mutation test
// reads each damaged file.
#include <cstddef>
#include <cstdint>

#include "motion/C3dWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 24))
        return 0;
    c3dtest::WalkImage(data, size);
    return 0;
}

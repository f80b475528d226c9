// libFuzzer entry point of the property blocks: each input read as a scene
// file whose block of either layout makes the properties it lacks.
#include <cstddef>
#include <cstdint>

#include "io/PropertyBlockRead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 24))
        return 0;
    moxtest::ReadPropertyBlock(data, size, false);
    moxtest::ReadPropertyBlock(data, size, true);
    return 0;
}

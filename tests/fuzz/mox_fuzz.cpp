// libFuzzer entry point of the MOX field file: the open-and-walk of the
// mutation test over each input.
#include <cstddef>
#include <cstdint>

#include "io/MoxWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The field file takes at most INT32_MAX bytes from memory.
    if (size > (1u << 24))
        return 0;
    moxtest::MoxWalker().Walk(data, size);
    return 0;
}

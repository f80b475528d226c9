// libFuzzer entry point of the BVH reader: each input as a file, opened,
// its options read and then read into a fresh scene, as the importer does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "FuzzRead.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMoxReaderBiovision.h"

using namespace moxsdk_2005_08_beta1;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 22))
        return 0;
    static std::string path = [] {
        char name[] = "/tmp/bvh_fuzz-XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        return std::string(name);
    }();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    fuzzread::ReadOnce(fuzzread::Make<ZuMoxReaderBiovision>, path, {true, ZuStreamOptionsMotion::Create, {}});
    return 0;
}

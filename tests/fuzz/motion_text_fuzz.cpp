// libFuzzer entry point of the text marker and motion readers: the first
// byte of each input picks the reader, the rest is the file, opened, its
// options read and then read into a fresh scene, as the importer does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "FuzzRead.h"
#include "MotionTextFuzzKinds.h"
#include "io/ZuMoxKindRegistry.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionKinds.h"

using namespace moxsdk_2005_08_beta1;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > (1u << 22))
        return 0;
    static std::string path = [] {
        ZuRegisterMotionKinds();
        char name[] = "/tmp/motion_text_fuzz-XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        return std::string(name);
    }();
    const int kind = kMotionTextFuzzKinds[data[0] % kMotionTextFuzzKindCount].kind;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data + 1, 1, size - 1, out);
    std::fclose(out);
    fuzzread::ReadOnce(ZuGetReaderFactory(kind), path, {true, ZuStreamOptionsMotion::Create, {}});
    return 0;
}

// libFuzzer entry point of the text marker and motion readers: the first
// byte of each input picks the reader, the rest is the file, opened, its
// options read and then read into a fresh scene, as the importer does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFiles.h"
#include "FuzzRead.h"
#include "MotionTextFuzzKinds.h"
#include "io/ZuMoxKindRegistry.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionKinds.h"

using namespace moxsdk_2005_08_beta1;
using namespace fuzzfiles;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > (1u << 22))
        return 0;
    static const std::string folder = [] {
        ZuRegisterMotionKinds();
        return PrivateFolder("motiontextfuzz");
    }();
    if (folder.empty())
        return 0;
    const int kind = kMotionTextFuzzKinds[data[0] % kMotionTextFuzzKindCount].kind;
    const std::string path = folder + "x";
    WriteFile(path, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    fuzzread::ReadOnce(ZuGetReaderFactory(kind), path, {true, ZuStreamOptionsMotion::Create, {}});
    return 0;
}

// libFuzzer entry point of the BVH reader: each input as a file, opened,
// its options read and then read into a fresh scene, as the importer does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFiles.h"
#include "FuzzRead.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMoxReaderBiovision.h"

using namespace moxsdk_2005_08_beta1;
using namespace fuzzfiles;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 22))
        return 0;
    static const std::string folder = PrivateFolder("bvhfuzz");
    if (folder.empty())
        return 0;
    const std::string path = folder + "x.bvh";
    WriteFile(path, std::string(reinterpret_cast<const char*>(data), size));
    fuzzread::ReadOnce(fuzzread::Make<ZuMoxReaderBiovision>, path, {true, ZuStreamOptionsMotion::Create, {}});
    return 0;
}

// libFuzzer entry point of the HTR reader: each input as a file in a private
// folder, its options read and then read into a fresh scene, as the importer
// does. The rotation-offset pass follows the user's settings (on when none).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFiles.h"
#include "FuzzRead.h"
#include "motion/ZuMoxReaderMotionAnalysisHtr.h"

using namespace moxsdk_2005_08_beta1;
using namespace fuzzfiles;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 22))
        return 0;
    static const std::string folder = PrivateFolder("htrfuzz");
    if (folder.empty())
        return 0;
    const std::string path = folder + "x.htr";
    WriteFile(path, std::string(reinterpret_cast<const char*>(data), size));
    fuzzread::ReadOnce(fuzzread::Make<ZuMoxReaderMotionAnalysisHtr>, path, {true, {}, {}});
    return 0;
}

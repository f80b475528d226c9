// libFuzzer entry point of the 3DS reader: the input is written to a file in
// a private folder and read into a fresh scene with the default options,
// "Create Reference Node" from the first byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFiles.h"
#include "FuzzRead.h"
#include "formats/ZuMoxReader3DS.h"
#include "io/ZuStreamOptionsBase.h"

using namespace moxsdk_2005_08_beta1;
using namespace fuzzfiles;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 24))
        return 0;
    static const std::string folder = PrivateFolder("tdsfuzz");
    if (folder.empty())
        return 0;
    const std::string path = folder + "x.3ds";
    WriteFile(path, std::string(reinterpret_cast<const char*>(data), size));

    const bool reference = size > 0 && (data[0] & 1);
    fuzzread::ReadOnce(fuzzread::Make<ZuMoxReader3DS>, path, {false, {}, [reference](ZuStreamOptions& options) {
                                                                  static_cast<ZuStreamOptions3ds&>(options).SetOption(
                                                                      1, reference ? 1 : 0);
                                                              }});
    return 0;
}

// libFuzzer entry point of the 3DS reader: the input is written to a file in
// a private folder and read into a fresh scene with the default options,
// "Create Reference Node" from the first byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzRead.h"
#include "base/ZuPath.h"
#include "formats/ZuMoxReader3DS.h"
#include "io/ZuStreamOptionsBase.h"

using namespace moxsdk_2005_08_beta1;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 24))
        return 0;
    static const std::string folder = [] {
        ZuString made = ZuCreatePrivateDirectory(nullptr, "tdsfuzz");
        return std::string(made.Buffer(), size_t(made.GetLen()));
    }();
    if (folder.empty())
        return 0;
    const std::string path = folder + "x.3ds";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }

    const bool reference = size > 0 && (data[0] & 1);
    fuzzread::ReadOnce(fuzzread::Make<ZuMoxReader3DS>, path, {false, {}, [reference](ZuStreamOptions& options) {
                                                                  static_cast<ZuStreamOptions3ds&>(options).SetOption(
                                                                      1, reference ? 1 : 0);
                                                              }});
    return 0;
}

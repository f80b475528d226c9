// libFuzzer entry point of the OBJ reader: the input up to its first line
// "#--mtl--" is x.obj, the rest x.mtl, both in a private folder; the file is
// read into a fresh scene, with "Create Reference Node" from the first byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFiles.h"
#include "FuzzRead.h"
#include "formats/ZuMoxReaderObj.h"
#include "io/ZuStreamOptionsBase.h"

using namespace moxsdk_2005_08_beta1;
using namespace fuzzfiles;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 24))
        return 0;
    static const std::string folder = PrivateFolder("objfuzz");
    if (folder.empty())
        return 0;
    bool reference = size > 0 && (data[0] & 1);
    const auto [obj, mtl] = SplitAtMark(std::string(reinterpret_cast<const char*>(data), size), "#--mtl--");
    WriteFile(folder + "x.obj", obj);
    WriteFile(folder + "x.mtl", mtl);

    fuzzread::ReadOnce(fuzzread::Make<ZuMoxReaderObj>, folder + "x.obj",
                       {false, {}, [reference](ZuStreamOptions& options) {
                            static_cast<ZuStreamOptionsObj&>(options).SetOption(1, reference ? 1 : 0);
                        }});
    return 0;
}

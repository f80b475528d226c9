// libFuzzer entry point of the DXF reader: the input is written to a file of
// a private folder and read into a fresh scene; its first byte picks the
// derivation (its value mod 3 as option 6) and the weld flag (bit 2).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFiles.h"
#include "FuzzRead.h"
#include "formats/ZuMoxReaderDxf.h"
#include "io/ZuStreamOptionsBase.h"

using namespace moxsdk_2005_08_beta1;
using namespace fuzzfiles;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 24))
        return 0;
    static const std::string folder = PrivateFolder("dxffuzz");
    if (folder.empty())
        return 0;
    const std::string path = folder + "x.dxf";
    WriteFile(path, std::string(reinterpret_cast<const char*>(data), size));
    const int choice = size > 0 ? data[0] % 3 : 0;
    const bool weld = size > 0 && (data[0] & 4);

    auto make = [](ZuMoxSdkManager* manager) {
        auto* reader = new ZuMoxReaderDxf(manager);
        // An exploding insertion ends within a fuzzer's patience.
        reader->SetInsertBudget(std::int64_t(1) << 22);
        return static_cast<ZuMoxReader*>(reader);
    };
    fuzzread::ReadOnce(make, path, {false, {}, [choice, weld](ZuStreamOptions& options) {
                                        auto& dxf = static_cast<ZuStreamOptionsDxf&>(options);
                                        dxf.SetOption(6, choice);
                                        dxf.SetOption(4, weld ? 1 : 0);
                                    }});
    return 0;
}

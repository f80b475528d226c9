// libFuzzer entry point of the ASF and AMC readers: the input up to its
// first line "#--amc--" is x.asf, the rest x.amc, both in a private folder;
// the skeleton is read, then the motion with the same options, as the
// plug-in reads them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFiles.h"
#include "FuzzRead.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMoxReaderAcclaimAmc.h"
#include "motion/ZuMoxReaderAcclaimAsf.h"

using namespace moxsdk_2005_08_beta1;
using namespace fuzzfiles;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 22))
        return 0;
    static const std::string folder = PrivateFolder("asfamcfuzz");
    if (folder.empty())
        return 0;
    const auto [asf, amc] = SplitAtMark(std::string(reinterpret_cast<const char*>(data), size), "#--amc--");
    WriteFile(folder + "x.asf", asf);
    WriteFile(folder + "x.amc", amc);

    ReusedScene& reused = fuzzread::Reused();
    ZuMoxSdkManager* manager = reused.GetManager();
    if (ZuMoxSceneContainer* scene = reused.GetScene()) {
        ZuStreamOptions* options = nullptr;
        {
            ZuMoxReaderAcclaimAsf reader(manager);
            if (reader.FileOpen((folder + "x.asf").c_str()) && (options = reader.GetReadOptions(true)))
                reader.Read(scene, options);
        }
        ZuMoxReaderAcclaimAmc reader(manager);
        if (options && reader.FileOpen((folder + "x.amc").c_str())) {
            // The motion's own header into the shared options first.
            if (ZuStreamOptions* header = reader.GetReadOptions(true)) {
                static_cast<ZuStreamOptionsMotion*>(options)->SetFramesFrom(
                    *static_cast<ZuStreamOptionsMotion*>(header));
                header->Destroy();
                reader.Read(scene, options);
            }
        }
        if (options)
            options->Destroy();
    }
    reused.Reset();
    return 0;
}

// libFuzzer entry point of the BVH reader: each input as a file, opened,
// its options read and then read into a fresh scene, as the importer does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionKinds.h"
#include "motion/ZuMoxReaderBiovision.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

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
    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    {
        ZuMoxReaderBiovision reader(manager);
        if (reader.FileOpen(path.c_str())) {
            ZuStreamOptions* options = reader.GetReadOptions(true);
            if (!options)
                options = ZuStreamOptionsMotion::Create();
            reader.Read(scene, options);
            options->Destroy();
        }
    }
    delete manager;
    return 0;
}

// libFuzzer entry point of the 3DS reader: the input is written to a file in
// a private folder and read into a fresh scene with the default options,
// "Create Reference Node" from the first byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/ZuPath.h"
#include "formats/ZuMoxReader3DS.h"
#include "io/ZuStreamOptionsBase.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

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

    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    if (manager) {
        ZuMoxReader3DS reader(manager);
        if (reader.FileOpen(path.c_str())) {
            ZuStreamOptions* options = reader.GetReadOptions(false);
            ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
            if (options && scene) {
                static_cast<ZuStreamOptions3ds*>(options)->SetOption(1, size > 0 && (data[0] & 1) ? 1 : 0);
                reader.Read(scene, options);
            }
            if (options)
                options->Destroy();
        }
        delete manager;
    }
    return 0;
}

// libFuzzer entry point of the OBJ reader: the input up to its first line
// "#--mtl--" is x.obj, the rest x.mtl, both in a private folder; the file is
// read into a fresh scene, with "Create Reference Node" from the first byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/ZuDirectory.h"
#include "base/ZuPath.h"
#include "formats/ZuMoxReaderObj.h"
#include "io/ZuStreamOptionsBase.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

using namespace moxsdk_2005_08_beta1;

namespace {

void WriteFile(const std::string& path, const std::string& bytes)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 24))
        return 0;
    static const std::string folder = [] {
        ZuString made = ZuCreatePrivateDirectory(nullptr, "objfuzz");
        return std::string(made.Buffer(), size_t(made.GetLen()));
    }();
    if (folder.empty())
        return 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    bool reference = size > 0 && (data[0] & 1);
    std::string obj = input, mtl;
    size_t mark = input.find("#--mtl--\n");
    while (mark != std::string::npos && mark > 0 && input[mark - 1] != '\n')
        mark = input.find("#--mtl--\n", mark + 1);
    if (mark != std::string::npos) {
        obj = input.substr(0, mark);
        mtl = input.substr(mark + 9);
    }
    WriteFile(folder + "x.obj", obj);
    WriteFile(folder + "x.mtl", mtl);

    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    if (manager) {
        ZuMoxReaderObj reader(manager);
        if (reader.FileOpen((folder + "x.obj").c_str())) {
            ZuStreamOptions* options = reader.GetReadOptions(false);
            ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
            if (options && scene) {
                static_cast<ZuStreamOptionsObj*>(options)->SetOption(1, reference ? 1 : 0);
                reader.Read(scene, options);
            }
            if (options)
                options->Destroy();
        }
        delete manager;
    }
    return 0;
}

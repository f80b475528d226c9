// libFuzzer entry point of the MOX reader: each input opened from memory as
// the field file of a scene-file object, its read options built with the
// content scan, and the scene read through that object.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "io/ZuStreamOptionsMox.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

using namespace moxsdk_2005_08_beta1;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The field file takes at most INT32_MAX bytes from memory.
    if (size > (1u << 24))
        return 0;
    std::vector<char> bytes(data, data + size);
    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    IMoxObject* file = IMoxObject::Create();
    if (manager && file &&
        file->FileOpenMemory(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()), false, false,
                             nullptr)) {
        ZuMoxReaderMox reader(manager, nullptr);
        ZuStreamOptionsMox* options = reader.GetReadOptions(file, true);
        if (!options)
            options = ZuStreamOptionsMox::Create();
        ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
        if (options && scene)
            reader.Read(scene, options, file);
        if (options)
            options->Destroy();
    }
    if (file)
        file->Destroy();
    delete manager;
    return 0;
}

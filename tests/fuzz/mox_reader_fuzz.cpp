// libFuzzer entry point of the MOX reader: each input opened from memory as
// the field file of a scene-file object, its read options built with the
// content scan, and the scene read through that object. One manager and
// scene serve every input, back to new after each.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzRead.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "io/ZuStreamOptionsMox.h"

using namespace moxsdk_2005_08_beta1;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The field file takes at most INT32_MAX bytes from memory.
    if (size > (1u << 24))
        return 0;
    std::vector<char> bytes(data, data + size);
    ReusedScene& reused = fuzzread::Reused();
    IMoxObject* file = IMoxObject::Create();
    if (reused.GetScene() && file &&
        file->FileOpenMemory(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()), false, false,
                             nullptr)) {
        ZuMoxReaderMox reader(reused.GetManager(), nullptr);
        ZuStreamOptionsMox* options = reader.GetReadOptions(file, true);
        if (!options)
            options = ZuStreamOptionsMox::Create();
        if (options) {
            reader.Read(reused.GetScene(), options, file);
            options->Destroy();
        }
    }
    // The file names what the read made: it goes first.
    if (file)
        file->Destroy();
    reused.Reset();
    return 0;
}

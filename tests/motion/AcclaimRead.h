#pragma once
// ASF and AMC files read as the plug-in reads them, for tests, benchmarks
// and tools alike.
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMoxReaderAcclaimAmc.h"
#include "motion/ZuMoxReaderAcclaimAsf.h"

#include <string>

namespace acclaimtest {

using namespace moxsdk_2005_08_beta1;

// A skeleton read into the scene; the options hold it, null on failure.
inline ZuStreamOptionsMotion* ReadAsf(ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene, const std::string& path,
                                      int* code = nullptr)
{
    ZuMoxReaderAcclaimAsf reader(manager);
    if (!reader.FileOpen(path.c_str()))
        return nullptr;
    auto* options = static_cast<ZuStreamOptionsMotion*>(reader.GetReadOptions(true));
    const bool read = options && reader.Read(scene, options);
    if (code)
        *code = reader.GetErrorCode();
    if (!read && options) {
        options->Destroy();
        options = nullptr;
    }
    return options;
}

// A motion read as the plug-in does: the file's header into the shared
// options, then the read.
inline bool ReadAmc(ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene, ZuStreamOptionsMotion* options,
                    const std::string& path, int* code = nullptr)
{
    ZuMoxReaderAcclaimAmc reader(manager);
    if (!reader.FileOpen(path.c_str()))
        return false;
    ZuStreamOptions* header = reader.GetReadOptions(true);
    if (header) {
        options->SetFramesFrom(*static_cast<ZuStreamOptionsMotion*>(header));
        header->Destroy();
    }
    const bool read = header && reader.Read(scene, options);
    if (code)
        *code = reader.GetErrorCode();
    return read;
}

// The skeleton, then the motion on the options holding it.
inline bool ReadAcclaimPair(ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene, const std::string& asf,
                            const std::string& amc)
{
    ZuStreamOptionsMotion* options = ReadAsf(manager, scene, asf);
    if (!options)
        return false;
    const bool read = ReadAmc(manager, scene, options, amc);
    options->Destroy();
    return read;
}

} // namespace acclaimtest

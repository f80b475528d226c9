#pragma once

#include "base/ZuString.h"
#include "io/ZuMoxReader.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxFileBiovision;

// Imports a BVH file: a limb-node skeleton node per joint and End Site,
// linked as in the file, each keyed frame by frame in a take named after
// the file.
class ZuMoxReaderBiovision : public ZuMoxReader
{
public:
    explicit ZuMoxReaderBiovision(ZuMoxSdkManager* manager);
    ~ZuMoxReaderBiovision() override;

    bool FileOpen(const char* name) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    ZuStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;

private:
    ZuMoxFileBiovision* m_file;
    ZuString m_path;
};

}  // namespace moxsdk_2005_08_beta1

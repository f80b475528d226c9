#pragma once

#include "base/ZuString.h"
#include "io/ZuMoxReader.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxFileAcclaimAsf;

// Imports an ASF skeleton in its rest pose and leaves the skeleton in the
// motion options, owned by them, for the motion reads that follow.
class ZuMoxReaderAcclaimAsf : public ZuMoxReader
{
public:
    explicit ZuMoxReaderAcclaimAsf(ZuMoxSdkManager* manager);
    ~ZuMoxReaderAcclaimAsf() override;

    bool FileOpen(const char* name) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    ZuStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;

private:
    ZuMoxFileAcclaimAsf* m_file;
    ZuString m_path;
};

}  // namespace moxsdk_2005_08_beta1

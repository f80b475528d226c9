#pragma once

#include "motion/ZuMoxFileWavefrontMov.h"
#include "motion/ZuMoxReaderTextTemplate.h"

#include <vector>

namespace moxsdk_2005_08_beta1 {

class ZuMoxNode;

// Imports a MOV table: its column count and the switched-on channels give
// the number of marker nodes, keyed row by row at the options' period.
class ZuMoxReaderWavefrontMov : public ZuMoxReaderTextTemplate<ZuMoxFileWavefrontMov>
{
public:
    explicit ZuMoxReaderWavefrontMov(ZuMoxSdkManager* manager);

    ZuStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;

private:
    bool LoadFramesIntoNodes(const std::vector<ZuMoxNode*>& nodes, const std::vector<double>& rows, int columns,
                             int rowCount, const bool channels[3], const ZuString& takeName,
                             ZuStreamOptionsMotion& options);
};

}  // namespace moxsdk_2005_08_beta1

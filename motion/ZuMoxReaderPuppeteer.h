#pragma once

#include "motion/ZuMoxFilePuppeteer.h"
#include "motion/ZuMoxReaderTextTemplate.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxNode;

// Imports a VPM file: one marker node per segment under a reference node,
// keyed with translation, rotation and scale. A later segment that is cut
// off is dropped.
class ZuMoxReaderPuppeteer : public ZuMoxReaderTextTemplate<ZuMoxFilePuppeteer>
{
public:
    explicit ZuMoxReaderPuppeteer(ZuMoxSdkManager* manager);

    ZuStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;

private:
    bool ReadSegment(ZuMoxNode* reference, const ZuString& takeName, ZuStreamOptionsMotion& options, bool fromStart);
};

}  // namespace moxsdk_2005_08_beta1

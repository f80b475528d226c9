#pragma once

#include "base/ZuLocalTime.h"
#include "base/ZuString.h"

namespace moxsdk_2005_08_beta1 {

// What the header extension of a field file holds, exchanged with the file
// when it is opened (filled from the file) or created (the version and the
// optional camera resolution are taken from it).
class ZuMoxHeaderInfo
{
public:
    ZuMoxHeaderInfo();
    ~ZuMoxHeaderInfo();

    // The four camera fields are valid.
    bool m_cameraResolutionPresent;
    ZuString m_cameraName;
    ZuString m_cameraResolutionMode;
    double m_cameraResolutionWidth;
    double m_cameraResolutionHeight;
    // The creation time is valid.
    bool m_timeStampPresent;
    ZuLocalTime m_creationTime;
    ZuString m_creator;
    // On create only 5800 and 6000 are written; anything else becomes 6000.
    int m_version;
    bool m_flagPLE;
};

}  // namespace moxsdk_2005_08_beta1

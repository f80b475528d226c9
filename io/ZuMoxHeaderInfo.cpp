#include "io/ZuMoxHeaderInfo.h"

namespace moxsdk_2005_08_beta1 {

// Every field starts defined, so a record a caller fills only in part is
// never read for an unset flag or version.
ZuMoxHeaderInfo::ZuMoxHeaderInfo()
    : m_cameraResolutionPresent(false),
      m_cameraResolutionWidth(0.0),
      m_cameraResolutionHeight(0.0),
      m_timeStampPresent(false),
      m_version(6000),
      m_flagPLE(false)
{
}

ZuMoxHeaderInfo::~ZuMoxHeaderInfo() = default;

}  // namespace moxsdk_2005_08_beta1

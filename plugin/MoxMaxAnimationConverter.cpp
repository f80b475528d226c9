#include "plugin/MoxMaxAnimationConverter.h"

namespace moxsdk_2005_08_beta1 {

MoxMaxAnimationConverter::MoxMaxAnimationConverter(Interface* mainInterface, MoxMaxMoxSdkManager* manager,
                                                   ZuMoxUserNotification* warning)
    : m_mainInterface(mainInterface), m_manager(manager), m_warning(warning)
{
}

}  // namespace moxsdk_2005_08_beta1

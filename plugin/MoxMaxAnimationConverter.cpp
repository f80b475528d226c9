#include "plugin/MoxMaxAnimationConverter.h"

namespace moxsdk_2005_08_beta1 {

MoxMaxAnimationConverter::MoxMaxAnimationConverter(Interface* mainInterface, MoxMaxMoxSdkManager* manager)
    : m_mainInterface(mainInterface), m_manager(manager)
{
}

}  // namespace moxsdk_2005_08_beta1

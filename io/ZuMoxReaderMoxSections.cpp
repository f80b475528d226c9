// The section readers whose fields this reader does not take in yet: each
// reads nothing and lets the read go on.
#include "io/ZuMoxIO.h"
#include "io/ZuMoxReaderMox.h"

namespace moxsdk_2005_08_beta1 {

void ZuMoxReaderMox::Notify(int code, const char* text, const char* detail, float percent)
{
    if (m_notifier)
        m_notifier->Notify(code, text, detail, percent);
}

void ZuMoxReaderMox::ReadCharacters(ZuMoxSceneContainer*)
{
}

bool ZuMoxReaderMox::ReadConstraint(ZuMoxConstraint*)
{
    return true;
}

bool ZuMoxReaderMox::ReadCharacter(ZuMoxCharacter*, int& inputType, int& inputIndex)
{
    inputType = 0;
    inputIndex = -1;
    return true;
}

}  // namespace moxsdk_2005_08_beta1

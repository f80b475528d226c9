// Progress and faults go to the notifier the caller set, if any.
#include "io/ZuMoxIO.h"
#include "io/ZuMoxReaderMox.h"

namespace moxsdk_2005_08_beta1 {

void ZuMoxReaderMox::Notify(int code, const char* text, const char* detail, float percent)
{
    if (m_notifier)
        m_notifier->Notify(code, text, detail, percent);
}

}  // namespace moxsdk_2005_08_beta1

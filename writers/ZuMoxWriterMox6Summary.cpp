// The "Version5" block of scene-wide settings and the "Summary" section.
#include "writers/ZuMoxWriterMox6.h"

namespace moxsdk_2005_08_beta1 {

void ZuMoxWriterMox6::WriteVersion5(ZuMoxSceneContainer*)
{
}

void ZuMoxWriterMox6::WriteSummary(ZuMoxSceneContainer*, int)
{
}

}  // namespace moxsdk_2005_08_beta1

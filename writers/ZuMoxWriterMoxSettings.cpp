// The gobos, the global settings and the "Summary" section of the version 5 layout.
#include "writers/ZuMoxWriterMox.h"

namespace moxsdk_2005_08_beta1 {

void ZuMoxWriterMox::WriteGoboManager(ZuMoxSceneContainer*) {}

void ZuMoxWriterMox::WriteGlobalSettings(ZuMoxSceneContainer*) {}

void ZuMoxWriterMox::WriteSummary(ZuMoxSceneContainer*, int) {}

}  // namespace moxsdk_2005_08_beta1

// The "Takes" block of the version 5 layout.
#include "writers/ZuMoxWriterMox.h"

namespace moxsdk_2005_08_beta1 {

void ZuMoxWriterMox::WriteTakes(ZuMoxSceneContainer*) {}
void ZuMoxWriterMox::WriteTakeObjects(ZuMoxSceneContainer*, const ZuString&) {}

}  // namespace moxsdk_2005_08_beta1

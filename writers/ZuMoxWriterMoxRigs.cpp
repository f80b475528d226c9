// Characters, constraints and poses of the version 5 layout.
#include "writers/ZuMoxWriterMox.h"

namespace moxsdk_2005_08_beta1 {

void ZuMoxWriterMox::WriteCharacters(ZuMoxSceneContainer*) {}

void ZuMoxWriterMox::WriteSceneGenericPersistence(ZuMoxSceneContainer*) {}

void ZuMoxWriterMox::WriteConstraints(ZuMoxSceneContainer*) {}

}  // namespace moxsdk_2005_08_beta1

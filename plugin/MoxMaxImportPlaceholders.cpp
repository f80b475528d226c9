// The passes that join the import steps later, as the steps reach them:
// each does nothing, or answers nothing, until its own work is built.
#include "plugin/MoxMaxAnimationConverter.h"
#include "plugin/MoxMaxImport.h"
#include "plugin/MoxMaxImportPasses.h"

namespace moxsdk_2005_08_beta1 {

void MoxMaxImport::CreateCustomAttributes(ZuMoxNode*) {}

void MoxMaxAnimationConverter::ImportAnimatedCustomAttributes(ZuMoxNode*) {}

}  // namespace moxsdk_2005_08_beta1

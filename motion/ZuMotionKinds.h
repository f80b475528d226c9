#pragma once

namespace moxsdk_2005_08_beta1 {

// The readers and writers of the motion formats into the importer's and
// exporter's kind tables: the plug-in module calls it at load, test
// programs at start. Calling it again changes nothing.
void ZuRegisterMotionKinds();

}  // namespace moxsdk_2005_08_beta1

#pragma once

namespace moxsdk_2005_08_beta1 {

// Gives the importer and the exporter the readers and writers of this
// folder: reader kind 5 and writer kind 7 (OBJ). Called at load and at a test program's start;
// calling it again changes nothing.
void ZuRegisterFormatKinds();

}  // namespace moxsdk_2005_08_beta1

#pragma once

namespace moxsdk_2005_08_beta1 {

// Gives the importer and the exporter the readers and writers of this
// folder: reader kinds 3 (DXF), 4 (3DS) and 5 (OBJ), writer kinds 5 (DXF),
// 6 (3DS) and 7 (OBJ). Called at load and at a test program's start; calling it
// again changes nothing.
void ZuRegisterFormatKinds();

}  // namespace moxsdk_2005_08_beta1

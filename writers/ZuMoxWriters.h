#pragma once

namespace moxsdk_2005_08_beta1 {

// Gives the exporter the writers of this folder: kinds 0, 1 and 2, the
// version 6 layout in binary, ascii and encrypted binary; kinds 3 and 4,
// the version 5 layout in binary and ascii. Called once at a
// program's start; calling again changes nothing.
void ZuRegisterMoxWriters();

}  // namespace moxsdk_2005_08_beta1

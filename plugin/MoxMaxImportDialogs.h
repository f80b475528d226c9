#pragma once

#include "platform/hostsdk/HostTypes.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxImporter;

// The import options dialog: -1 when the user cancels; else the index
// chosen in the take list for a MOX file, 0 for any other file.
int ShowImportDialog(ZuMoxImporter* importer, ModuleHandle module, WindowHandle owner, bool moxFile);

}  // namespace moxsdk_2005_08_beta1

#include "plugin/MoxMaxImportDialogs.h"

namespace moxsdk_2005_08_beta1 {

// Until the dialogs exist the choice is the user's cancel.
int ShowImportDialog(ZuMoxImporter*, ModuleHandle, WindowHandle, bool)
{
    return -1;
}

}  // namespace moxsdk_2005_08_beta1

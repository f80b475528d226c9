#pragma once

#include "base/ZuString.h"

namespace moxsdk_2005_08_beta1 {

class ZuImageBuffer;
class ZuMoxSdkManager;

// Gives the manager the handlers through which texture images are read and
// converted; nothing for null.
void RegisterImageHandlers(ZuMoxSdkManager* manager);

// The host's image formats through its bitmap manager. Load (operation 0)
// turns the file into a TIFF read into the image when kExportConvert_2Tiff
// is on; save (1) answers whether the image kept its original format.
int HostImageHandler(int operation, ZuString& fileName, ZuImageBuffer* image);
// TIFF files. Load reads an uncompressed TIFF into the image when
// converting; save writes the image as a TIFF under the name and, for an
// image whose original was another format, converts it back beside it.
int TiffImageHandler(int operation, ZuString& fileName, ZuImageBuffer* image);

}  // namespace moxsdk_2005_08_beta1

#pragma once

#include "base/ZuString.h"

namespace moxsdk_2005_08_beta1 {

class ZuImageBuffer;
class ZuMoxSdkManager;

// Images the manager's handlers decode before they are embedded. A TIFF of
// the pixels goes only into a private folder this object makes: nothing a
// scene names is ever written or removed, and a name a handler puts in
// place of the original is not taken.
class ZuMoxMediaConversion
{
public:
    ZuMoxMediaConversion() = default;
    ~ZuMoxMediaConversion() { Remove(); }
    ZuMoxMediaConversion(const ZuMoxMediaConversion&) = delete;
    ZuMoxMediaConversion& operator=(const ZuMoxMediaConversion&) = delete;

    // Asks the registries in order about the original, a regular file, into
    // the image (its original-format mark and name set first). The path of
    // the TIFF written, or empty when none was: no handler took the file,
    // it gave no pixels, or the TIFF could not be written.
    ZuString Convert(ZuMoxSdkManager* manager, const ZuString& original, ZuImageBuffer& image);
    // The private folder and everything in it.
    void Remove();

private:
    ZuString ConvertedPath(const ZuString& original);

    // Made on first need.
    ZuString m_folder;
};

}  // namespace moxsdk_2005_08_beta1

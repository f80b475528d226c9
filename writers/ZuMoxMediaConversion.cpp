/*
 * Turns an image file into a TIFF by letting the manager's handlers decode it into a buffer and
 * writing the pixels into a temporary folder. Convert drives the work: it checks the file, offers
 * it to the registries, then asks ConvertedPath for a free name and writes there. The folder path
 * is shared by all conversions of the object and lasts until Remove, so a returned path is good
 * only until then.
 */
#include "writers/ZuMoxMediaConversion.h"

#include <string>

#include "base/ZuDirectory.h"
#include "base/ZuFile.h"
#include "base/ZuFileQuery.h"
#include "base/ZuPath.h"
#include "geometry/ZuImageBuffer.h"
#include "geometry/ZuImageHandlerRegistry.h"
#include "geometry/ZuTiffImage.h"
#include "scene/ZuMoxSdkManager.h"

namespace moxsdk_2005_08_beta1 {

namespace {

bool IsRegularFile(const ZuString& path)
{
    ZuFile file;
    return file.OpenRegular(path, "rb");
}

}  // namespace

ZuString ZuMoxMediaConversion::Convert(ZuMoxSdkManager* manager, const ZuString& original, ZuImageBuffer& image)
{
    image.SetOriginalFormat(true);
    image.SetOriginalFileName(original);
    // Handlers open what they are given: a FIFO would block them, a device
    // or folder is no image.
    if (!manager || !IsRegularFile(original))
        return ZuString("");
    for (int r = 0; !image.IsValid() && r < manager->GetImageHandlerRegistryCount(); ++r) {
        ZuImageHandlerRegistry* registry = manager->GetImageHandlerRegistry(r);
        // A fresh copy per registry, so a name changed by one handler never reaches the next.
        ZuString offered = original;
        bool handled = registry && registry->HandleImage(ZuImageHandlerRegistry::eRead, offered, &image);
        if (!handled)
            continue;
        if (image.IsValid() && image.IsPixelsAllocated() && image.GetPixels()) {
            ZuString converted = ConvertedPath(original);
            if (!converted.IsEmpty() && WriteTiffImage(converted, false, &image))
                return converted;
        }
        // The first registry that takes the file ends the search, even when it gave no pixels or
        // the TIFF failed.
        break;
    }
    return ZuString("");
}

ZuString ZuMoxMediaConversion::ConvertedPath(const ZuString& original)
{
    if (m_folder.IsEmpty())
        m_folder = ZuCreatePrivateDirectory(nullptr, "moxwrite-");
    if (m_folder.IsEmpty())
        return ZuString("");
    ZuString base = ZuExtractFileName(original, false);
    ZuString file = (base.IsEmpty() ? ZuString("media") : base) + ".tif";
    // A later image of the same name goes to a numbered folder.
    ZuString folder = m_folder;
    // With the base name "wood" three times, the files are wood.tif, 1/wood.tif and 2/wood.tif.
    // This relies on each TIFF being written before the next name is asked for.
    for (int n = 1; ZuFileExists(ZuMakeFullPath(folder, file)); ++n) {
        folder = ZuMakeFullPath(m_folder, std::to_string(n).c_str());
        if (!ZuDirectoryExists(folder) && !ZuCreateDirectoryPath(folder + "/"))
            return ZuString("");
    }
    return ZuMakeFullPath(folder, file);
}

void ZuMoxMediaConversion::Remove()
{
    if (!m_folder.IsEmpty())
        ZuDeleteDirectory(m_folder, true);
    // Makes a second call harmless and lets a later conversion start a new folder.
    m_folder.Empty();
}

}  // namespace moxsdk_2005_08_beta1

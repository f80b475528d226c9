// Texture images through the host's bitmap manager: images of the host's
// formats turned into TIFF for embedding, and embedded TIFFs turned back
// into their original format.
#include "plugin/MoxMaxImageHandlers.h"

#include "base/ZuDirectory.h"
#include "base/ZuFile.h"
#include "base/ZuPath.h"
#include "geometry/ZuImageBuffer.h"
#include "geometry/ZuImageHandlerRegistry.h"
#include "geometry/ZuTiffImage.h"
#include "objects/ZuTemporaryFileManager.h"
#include "platform/hostsdk/Bitmaps.h"
#include "platform/hostsdk/Dialogs.h"
#include "plugin/MoxMaxUserParams.h"
#include "scene/ZuMoxSdkManager.h"

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr const char* kHostExtensions[] = {"bmp", "dds", "gif", "jpg", "jpe", "jpeg", "cin",
                                          "png", "psd", "rla", "rpf", "rgb", "sgi", "tga"};
constexpr const char* kTemporaryPrefix = "texfile";

bool Converting()
{
    return GetUserParams().GetBool(eParamExportConvert_2Tiff);
}

// The system's temporary folder; empty when the answer does not fit.
ZuString TemporaryFolder()
{
    char folder[256];
    unsigned long length = GetTempPathA(sizeof folder, folder);
    return length == 0 || length >= sizeof folder ? ZuString() : ZuString(folder);
}

// Recorded with the temporary-file manager, so that a read that deletes
// recorded temporaries removes it.
void Record(const ZuString& path)
{
    if (ZuTemporaryFileManager* files = ZuGetTemporaryFileManager())
        files->Add(path, true);
}

void Discard(const ZuString& path)
{
    ZuTemporaryFileManager* files = ZuGetTemporaryFileManager();
    if (!files || !files->RemoveRecordedFile(path))
        ZuRemoveFile(path);
}

void ResetImage(ZuImageBuffer* image, const ZuString& fileName, bool originalFormat)
{
    image->Init(0, 0, false, ZuImageBuffer::eRGB, 4);
    image->SetOriginalFileName(fileName);
    image->SetOriginalFormat(originalFormat);
}

// Writes the bitmap to the name, the writer picked by its extension.
bool WriteBitmap(Bitmap* bitmap, const ZuString& name)
{
    BitmapInfo out;
    out.SetName(name.Buffer());
    out.SetDevice("");
    out.SetWidth(bitmap->Width());
    out.SetHeight(bitmap->Height());
    bool written = bitmap->OpenOutput(&out) == kBitmapOk && bitmap->Write(&out, kSingleFrame) == kBitmapOk;
    bitmap->CloseAll(0);
    return written;
}

Bitmap* LoadBitmap(const ZuString& name)
{
    BitmapInfo in;
    in.SetName(name.Buffer());
    int status = kBitmapError;
    Bitmap* bitmap = TheManager->Load(&in, &status);
    if (bitmap && status != kBitmapOk) {
        bitmap->DeleteThis();
        bitmap = nullptr;
    }
    return bitmap;
}

// The original's name as a file of the caller's folder may take it: the
// part after the last separator, never empty, ".", ".." or holding a
// control byte. The name comes from the scene file.
bool IsPlainFileName(const ZuString& name)
{
    if (name.IsEmpty() || name == "." || name == "..")
        return false;
    for (const char* c = name.Buffer(); *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F)
            return false;
    return true;
}

int HostLoad(ZuString& fileName, ZuImageBuffer* image)
{
    bool convert = Converting();
    ResetImage(image, fileName, !convert);
    if (!convert)
        return 0;
    // Whatever fails below, the file is embedded as it is.
    Bitmap* bitmap = LoadBitmap(fileName);
    if (!bitmap) {
        image->SetOriginalFormat(true);
        return 0;
    }
    ZuString folder = TemporaryFolder();
    // Made here, exclusively and private: no name another could plant a link at.
    ZuString temporary =
        folder.IsEmpty() ? ZuString() : ZuGetTemporaryFileName(folder, kTemporaryPrefix, ".tif");
    int result = 0;
    bool written = false;
    if (!temporary.IsEmpty()) {
        Record(temporary);
        // The pixels come with the TIFF's read.
        image->Init(bitmap->Width(), bitmap->Height(), false, ZuImageBuffer::eRGB, 4);
        written = WriteBitmap(bitmap, temporary);
    }
    if (written) {
        if (ReadTiffImage(temporary, image, true)) {
            fileName = temporary;
        } else {
            Discard(temporary);
            result = 1;
        }
    } else {
        if (!temporary.IsEmpty())
            Discard(temporary);
        ResetImage(image, image->GetOriginalFileName(), true);
    }
    bitmap->DeleteThis();
    return result;
}

int TiffLoad(ZuString& fileName, ZuImageBuffer* image)
{
    bool keep = !Converting() || IsCompressedTiffFile(fileName);
    ResetImage(image, fileName, keep);
    if (keep)
        return 1;
    if (!ReadTiffImage(fileName, image, false))
        return 1;
    // The new name is claimed in a folder of this call's own: a shared
    // folder's predictable name could be anyone's.
    ZuString folder = TemporaryFolder();
    ZuString privateFolder = folder.IsEmpty() ? ZuString() : ZuCreatePrivateDirectory(folder, kTemporaryPrefix);
    if (!privateFolder.IsEmpty()) {
        ZuString name = privateFolder + ZuExtractFileName(fileName, false) + ".tif";
        ZuFile claim;
        if (claim.CreateNew(name) && claim.Close()) {
            Record(name);
            fileName = name;
        } else {
            ZuDeleteDirectory(privateFolder, false);
        }
    }
    return 0;
}

int TiffSave(ZuString& fileName, ZuImageBuffer* image)
{
    if (image->GetOriginalFormat())
        return 1;
    if (!WriteTiffImage(fileName, false, image))
        return 1;
    ZuString original = image->GetOriginalFileName();
    ZuString extension = ZuExtractFileExtension(original).Upper();
    if (extension == "TIF" || extension == "TIFF")
        return 0;
    ZuString base = ZuExtractFileName(original, true);
    if (!IsPlainFileName(base))
        return 1;
    ZuString folder = ZuExtractDirectory(fileName);
    ZuString target = folder.IsEmpty() ? base : folder + "/" + base;
    // Claimed before the host writes: a file already there is never
    // replaced, and no link is followed.
    ZuFile claim;
    if (!claim.CreateNew(target) || !claim.Close())
        return 1;
    Bitmap* bitmap = LoadBitmap(fileName);
    bool written = bitmap && WriteBitmap(bitmap, target);
    if (bitmap)
        bitmap->DeleteThis();
    if (!written) {
        ZuRemoveFile(target);
        return 1;
    }
    ZuRemoveFile(fileName);
    fileName = target;
    return 0;
}

}  // namespace

int HostImageHandler(int operation, ZuString& fileName, ZuImageBuffer* image)
{
    if (!image)
        return 1;
    switch (operation) {
    case ZuImageHandlerRegistry::eRead:
        return HostLoad(fileName, image);
    case ZuImageHandlerRegistry::eWrite:
        return image->GetOriginalFormat() ? 1 : 0;
    default:
        return 0;
    }
}

int TiffImageHandler(int operation, ZuString& fileName, ZuImageBuffer* image)
{
    if (!image)
        return 1;
    switch (operation) {
    case ZuImageHandlerRegistry::eRead:
        return TiffLoad(fileName, image);
    case ZuImageHandlerRegistry::eWrite:
        return TiffSave(fileName, image);
    default:
        return 1;
    }
}

void RegisterImageHandlers(ZuMoxSdkManager* manager)
{
    if (!manager)
        return;
    // Every import of one import object registers: one registry is enough,
    // or a failed conversion would be tried once more per import.
    for (int i = 0; i < manager->GetImageHandlerRegistryCount(); ++i) {
        ZuImageHandlerRegistry* registry = manager->GetImageHandlerRegistry(i);
        if (registry && registry->FindHandler("tif") == TiffImageHandler)
            return;
    }
    ZuImageHandlerRegistry* registry = manager->CreateImageHandlerRegistry();
    if (!registry)
        return;
    for (const char* extension : kHostExtensions)
        registry->RegisterHandler(ZuString(extension), HostImageHandler);
    registry->RegisterHandler(ZuString("tif"), TiffImageHandler);
    registry->RegisterHandler(ZuString("tiff"), TiffImageHandler);
    registry->RegisterHandler(ZuString("yuv"), HostImageHandler);
}

}  // namespace moxsdk_2005_08_beta1

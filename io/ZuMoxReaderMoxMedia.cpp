// Media files of a scene: the file a video or media object names, picked
// beside the scene or unpacked from the file, and the version 5 "Media"
// section that hands them to textures, camera backgrounds and lights.
#include <cstring>
#include <new>

#include "base/ZuFile.h"
#include "base/ZuFileQuery.h"
#include "base/ZuPath.h"
#include "geometry/ZuImageBuffer.h"
#include "geometry/ZuImageHandlerRegistry.h"
#include "geometry/ZuMoxTexture.h"
#include "geometry/ZuMoxVideo.h"
#include "geometry/ZuTiffImage.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "objects/ZuTemporaryFileManager.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeAttribute.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSdkManager.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Where the name part of a path starts.
std::size_t NamePart(const char* path)
{
    // Both separators count, whichever comes last: "a/b\c.tga" gives 4, where "c.tga" starts, and
    // a path without either gives 0.
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    const char* last = slash > backslash ? slash : backslash;
    return last ? std::size_t(last + 1 - path) : 0;
}

// The media table of the version 5 "Media" section: names with their
// paths, the first of each name.
class MediaTable
{
public:
    MediaTable() : m_paths(16) {}
    // The table owns the path strings and frees them here, so pointers from Find are good only
    // while the table lives.
    ~MediaTable()
    {
        for (int i = 0; i < m_paths.GetCount(); ++i)
            delete m_paths[i];
    }
    // A copied table would hold the same string pointers, and both destructors would delete them.
    MediaTable(const MediaTable&) = delete;
    MediaTable& operator=(const MediaTable&) = delete;

    bool Contains(const char* name) const { return m_names.Contains(name); }
    void Add(const char* name, const ZuString& path)
    {
        // A name already in the set keeps its first path, and the new one is dropped.
        bool added = false;
        int number = m_names.Insert(name, added);
        if (!added)
            return;
        auto* copy = new (std::nothrow) ZuString(ZuCleanPath(path));
        // The value kept with a name is the position of its path in m_paths. It is -1 when memory
        // refused the path: the name is then known to Contains, but Find gives null for it.
        m_names.Value(number) = copy ? m_paths.AddDoubling(copy) : -1;
        if (copy && m_names.Value(number) < 0)
            delete copy;
    }
    // The cleaned path of the name, or null.
    const ZuString* Find(const char* name) const
    {
        int number = name ? m_names.Find(name) : -1;
        // The cast is there to call Value, which is only read here, so Find can stay const.
        int index = number < 0 ? -1 : const_cast<ZuMoxNameSet&>(m_names).Value(number);
        return index >= 0 ? m_paths[index] : nullptr;
    }
    // Counts paths, not names: a table of names without paths has nothing to hand out either.
    bool IsEmpty() const { return m_paths.GetCount() == 0; }

private:
    ZuMoxNameSet m_names;
    ZuArrayTemplate<ZuString*> m_paths;
};

}  // namespace

// Gives the name a ".tif" ending unless it already ends in TIF or TIFF, in any case: "wood.tga"
// becomes "wood.tif", and "wood.TIFF" is returned unchanged.
ZuString ZuMoxReaderMox::ToTiffFileName(const ZuString& name)
{
    const char* text = name.Buffer();
    // The dot is looked for in the name part alone. Otherwise "shots.v2/wood" would be cut to
    // "shots.tif" instead of becoming "shots.v2/wood.tif".
    const char* part = text + NamePart(text);
    const char* dot = std::strrchr(part, '.');
    if (dot) {
        ZuString extension = ZuString(dot + 1).Upper();
        if (extension == "TIF" || extension == "TIFF")
            return name;
        return ZuString(text, int(dot - text)) + ".tif";
    }
    return name + ".tif";
}

// Tries the full name first, then the relative one, both placed by GetDataFilePath, and takes the
// first that exists on disk.
ZuString ZuMoxReaderMox::ResolveMediaFileName(const ZuString& name, const ZuString& relativeName)
{
    ZuString full = name.IsEmpty() ? ZuString("") : ZuString(m_file->GetDataFilePath(name));
    ZuString fullRelative = relativeName.IsEmpty() ? ZuString("") : ZuString(m_file->GetDataFilePath(relativeName));
    if (!full.IsEmpty() && ZuFileExists(full))
        return full;
    if (!fullRelative.IsEmpty() && ZuFileExists(fullRelative))
        return fullRelative;
    // When neither file exists the full name is still returned, so the scene keeps the path of a
    // missing file. The relative one stands in when there is no name; two empty names give an
    // empty result.
    return name.IsEmpty() ? fullRelative : full;
}

// Turns an extracted TIFF that carries the original's name into a properly named file, by way of
// the image handlers when there are any. fileName is both input and result, and it can change even
// when false is returned.
bool ZuMoxReaderMox::ConvertExtractedMedia(ZuString& fileName, const ZuString& originalName, bool writeWithoutHandler)
{
    // Only what this read wrote out: anything else may be a user's own file.
    if (!m_extractedMedia.Contains(fileName))
        return false;
    ZuImageBuffer image;
    image.SetOriginalFileName(originalName);
    image.SetOriginalFormat(false);
    // A file that cannot be read as TIFF is left where it is, under its own name.
    if (!ReadTiffImage(fileName, &image, false))
        return false;
    ZuString target = ToTiffFileName(fileName);
    ZuTemporaryFileManager* files = ZuGetTemporaryFileManager();
    if (target != fileName && ZuFileExists(target)) {
        // A file under the new name is taken as it is and never overwritten.
        ZuRemoveFile(fileName);
        // The flag is false here and true at the end of the method, because this file was there
        // before the call and was not made by it.
        if (files)
            files->Add(target, false);
        fileName = target;
        return true;
    }
    int registries = m_manager ? m_manager->GetImageHandlerRegistryCount() : 0;
    // Without handlers the caller decides: ReadMediaContent passes false and keeps the file as
    // extracted, ReadVideo passes true and gets a TIFF written below.
    if (registries == 0 && !writeWithoutHandler)
        return false;
    // The extracted file holds the TIFF: moved under the new name, nothing
    // is lost whatever the handlers do, and the original's own name is free
    // for a handler that converts back to it.
    if (target != fileName) {
        if (ZuRenameFile(fileName, target) != 0)
            return false;
        // The new name joins the set too, so that a later call with it passes the test at the top.
        m_extractedMedia.Add(target);
    }
    // A handler may answer the name of the file it made instead.
    ZuString saved = target;
    // Each handler starts from target again, since one that failed may have changed saved. The
    // loop ends at the first success, and a null registry counts as a failure.
    bool done = false;
    for (int i = 0; !done && i < registries; ++i) {
        ZuImageHandlerRegistry* registry = m_manager->GetImageHandlerRegistry(i);
        saved = target;
        done = registry && registry->HandleImage(ZuImageHandlerRegistry::eWrite, saved, &image);
    }
    if (!done && registries == 0)
        done = WriteTiffImage(target, false, &image);
    // A name answered by a handler counts only if that file exists. Otherwise the result falls
    // back to the renamed TIFF.
    if (!done || !ZuFileExists(saved))
        saved = target;
    // Temporary as the extracted file was.
    if (saved != target)
        m_extractedMedia.Add(saved);
    if (files)
        files->Add(saved, true);
    // Assigned even when no handler succeeded: after the rename the old name no longer leads to
    // the file.
    fileName = saved;
    return done;
}

bool ZuMoxReaderMox::ExtractMedia(ZuString& fileName, ZuString& relativeName)
{
    bool written = false;
    bool done = m_file->ExtractEmbeddedMedia(fileName, relativeName, "", &written);
    // Only a file really written by this call is recorded. One that was merely found and reused
    // stays out of the set, and ConvertExtractedMedia then leaves it alone.
    if (done && written)
        m_extractedMedia.Add(fileName);
    return done;
}

void ZuMoxReaderMox::ReadMediaContent(ZuString& fileName)
{
    int version = m_file->ReadFieldInt("Version", 100);
    bool originalFormat = true;
    ZuString originalName("");
    // Entries up to version 100 are not asked for an original format and count as original, so
    // their extracted files are not converted.
    if (version > 100) {
        originalFormat = m_file->ReadFieldInt("OriginalFormat", 1) != 0;
        originalName = m_file->ReadFieldString("OriginalFilename", "");
    }
    ZuString name(m_file->ReadFieldString("Filename", ""));
    ZuString relativeName(m_file->ReadFieldString("RelativeFilename", ""));
    if (m_file->FindField("Content")) {
        // Extraction works on copies, because it may change the names and the fallback at the end
        // needs them as they were read.
        ZuString extracted = name;
        ZuString extractedRelative = relativeName;
        bool done = ExtractMedia(extracted, extractedRelative);
        m_file->EndReadField();
        if (done) {
            if (!originalFormat)
                ConvertExtractedMedia(extracted, originalName, false);
            fileName = extracted;
            return;
        }
    }
    fileName = ResolveMediaFileName(name, relativeName);
}

// Reads version 6 videos and reports false only when the video ends up without a file name. In the
// older layout there is nothing to do here, since ReadMedia handles its media.
bool ZuMoxReaderMox::ReadVideo(ZuMoxVideo* video)
{
    if (!video || !m_file || m_file->IsOldLayout())
        return true;
    // Comes first because the file name used below is taken from the video itself, not from a
    // field read here.
    ReadObjectPropertyBlock(video);
    video->SetUseMipMap(m_file->ReadFieldInt("UseMipMap", 0) != 0);
    if (m_file->ReadFieldInt("Version", 0) >= 101) {
        video->SetOriginalFormat(m_file->ReadFieldInt("OriginalFormat", 0) != 0);
        video->SetOriginalFileName(m_file->ReadFieldString("OriginalFilename", ""));
    }
    const char* current = video->GetFileName();
    ZuString fileName(current ? current : "");
    ZuString relativeName(m_file->ReadFieldString("RelativeFilename", ""));
    if (m_file->FindField("Content")) {
        bool done = ExtractMedia(fileName, relativeName);
        m_file->EndReadField();
        if (done && !video->GetOriginalFormat()) {
            const char* original = video->GetOriginalFileName();
            ZuString written = fileName;
            ConvertExtractedMedia(fileName, ZuString(original ? original : ""), true);
            // After a conversion under another name the relative name would still point at the old
            // file, so it is emptied.
            if (fileName != written)
                relativeName = "";
        }
    }
    video->SetFileName(fileName);
    video->SetRelativeFileName(relativeName);
    return !fileName.IsEmpty();
}

// Works in two passes: the "Media" section fills the table of names and paths, then textures,
// camera backgrounds and lights that carry one of these names get its path.
void ZuMoxReaderMox::ReadMedia(ZuMoxSceneContainer* scene, const char*)
{
    ZuMoxSceneContent* content = scene ? scene->GetSceneContent() : nullptr;
    if (!m_file || !content)
        return;
    MediaTable table;
    // The entries sit two levels down, "Media", then "Video", then one "Video" each. Every level
    // leaves its block and then ends its field, in the reverse order of opening.
    if (m_file->IsOldLayout() && m_file->FindField("Media")) {
        if (EnterBlock()) {
            if (m_file->FindField("Video")) {
                if (EnterBlock()) {
                    // The loop counts on EndReadField to move the search to the next entry, so the
                    // call is made for skipped entries too.
                    while (m_file->FindField("Video")) {
                        const char* value = m_file->ReadValueString();
                        ZuString name(value ? value : "");
                        // A known name is turned away before its block is entered, so its content
                        // is not extracted a second time.
                        if (!name.IsEmpty() && !table.Contains(name) && EnterBlock()) {
                            if (std::strcmp(m_file->ReadFieldString("Type", ""), "Clip") == 0) {
                                ZuString path("");
                                ReadMediaContent(path);
                                // An entry without a path is not added, which leaves its name free
                                // for a later entry that has one.
                                if (!path.IsEmpty())
                                    table.Add(name, path);
                            }
                            m_file->LeaveFieldBlock();
                        }
                        m_file->EndReadField();
                    }
                    m_file->LeaveFieldBlock();
                }
                m_file->EndReadField();
            }
            m_file->LeaveFieldBlock();
        }
        m_file->EndReadField();
    }
    if (table.IsEmpty())
        return;
    for (int i = 0; i < content->GetTextureCount(); ++i) {
        ZuMoxTexture* texture = content->GetTexture(i);
        const ZuString* path = texture ? table.Find(texture->GetMediaName()) : nullptr;
        if (!path)
            continue;
        texture->SetFileName(*path);
        // A relative name the texture already has is kept; only an empty or null one is derived
        // from the path.
        const char* relative = texture->GetRelativeFileName();
        if (!relative || !*relative)
            texture->SetRelativeFileName(m_file->GetMediaFilePath(*path));
    }
    ZuArrayTemplate<ZuMoxNode*> nodes(16);
    content->FillNodeArrayByAttributeType(nodes, ZuMoxNodeAttribute::eCamera, true);
    for (int i = 0; i < nodes.GetCount(); ++i)
        if (ZuMoxCamera* camera = nodes[i]->GetCamera<ZuMoxCamera>())
            if (const ZuString* path = table.Find(camera->GetBackgroundMediaName()))
                camera->SetBackgroundTextureName(*path);
    // The array is used again for the lights, so the cameras have to go first.
    nodes.Clear();
    content->FillNodeArrayByAttributeType(nodes, ZuMoxNodeAttribute::eLight, true);
    // Until here a light's file name is looked up as a media name. One that is not in the table is
    // left as it is.
    for (int i = 0; i < nodes.GetCount(); ++i)
        if (ZuMoxLight* light = nodes[i]->GetLight<ZuMoxLight>())
            if (const ZuString* path = table.Find(light->GetFileName()))
                light->SetFileName(*path);
}

}  // namespace moxsdk_2005_08_beta1

#include <cstring>
#include <new>

#include "base/ZuDirectory.h"
#include "base/ZuFile.h"
#include "base/ZuFileQuery.h"
#include "base/ZuHeap.h"
#include "base/ZuPath.h"
#include "io/ZuMox.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Embedded files are copied in pieces of at most this size.
constexpr int EmbedChunkSize = 524288;

bool EndsWithSeparator(const char* path)
{
    std::size_t length = std::strlen(path);
    return length > 0 && (path[length - 1] == '/' || path[length - 1] == '\\');
}

ZuString WithSeparator(const char* path)
{
    ZuString result(path);
    if (!EndsWithSeparator(path))
        result += "/";
    return result;
}

// The path with its extension replaced, as a folder.
ZuString SiblingDirectoryName(const char* path, const char* extension)
{
    return WithSeparator(ZuChangeFileExtension(path, extension));
}

// A stored media name may come from anywhere: only its name part names the
// file written, and a name that is empty, a folder step or cut by a zero
// byte names none.
bool IsWritableMediaName(const ZuString& fileName, const ZuString& name)
{
    return !name.IsEmpty() && name != "." && name != ".." &&
           std::strlen(fileName) == static_cast<std::size_t>(fileName.GetLen());
}

}  // namespace

ZuString ZuMox::WithMoxExtension(const char* path, bool keepTmp)
{
    if (ZuHasFileExtension(path, "mox") || (keepTmp && ZuHasFileExtension(path, "tmp")))
        return ZuString(path);
    return ZuString(path) + ".mox";
}

// ---------------------------------------------------------------------------
// Directories beside the file

ZuString ZuMox::GetSiblingDirectory(bool create, const char* extension)
{
    ZuString directory = SiblingDirectoryName(m_filePath, extension);
    if (ZuDirectoryExists(directory))
        return directory;
    if (!create)
        return ZuString("");
    if (!ZuCreateDirectoryPath(directory))
        SetPathError(eErrorDirectoryNotCreated, "Unable to create directory ", directory);
    return directory;
}

ZuString ZuMox::GetDataDirectory(bool create)
{
    return GetSiblingDirectory(create, ".ptd");
}

ZuString ZuMox::GetMediaDirectory(bool create)
{
    return GetSiblingDirectory(create, ".ptm");
}

// ---------------------------------------------------------------------------
// Paths against the folder

ZuString ZuMox::FolderBase() const
{
    // An empty folder is the current directory, not the root.
    return WithSeparator(m_folder.IsEmpty() ? ZuGetCurrentDirectory() : m_folder);
}

const char* ZuMox::GetDataFilePath(const char* name)
{
    m_resultPath = ZuMakeFullPath(m_folder, name);
    return m_resultPath;
}

const char* ZuMox::GetDataRelativePath(const char* path)
{
    m_resultPath = ZuGetRelativePath(FolderBase(), path);
    return m_resultPath;
}

const char* ZuMox::GetMediaFilePath(const char* path)
{
    m_resultPath = ZuGetRelativeFilePath(FolderBase(), path);
    return m_resultPath;
}

// ---------------------------------------------------------------------------
// The names of media already embedded or extracted

bool ZuMox::IsMediaName(const char* name) const
{
    int index = -1;
    m_mediaNames.Find(name, &index);
    return index >= 0;
}

void ZuMox::AddMediaName(const char* name, const ZuString* target)
{
    ZuString* copy = target ? new (std::nothrow) ZuString(*target) : nullptr;
    if (copy && m_mediaTargets.Add(copy) < 0) {
        delete copy;
        copy = nullptr;
    }
    m_mediaNames.Add(name, copy);
}

void ZuMox::ClearMediaNames()
{
    m_mediaNames.Clear();
    m_mediaTargets.DeleteAll();
}

// ---------------------------------------------------------------------------
// Embedding

bool ZuMox::WriteValueEmbeddedFile(const ZuString& path, const ZuString& alternativePath)
{
    if (!m_binary || !CanWrite())
        return false;
    ZuFile file;
    // Regular files only: a FIFO would block the write, a device stream garbage.
    if (!file.OpenRegular(path, "rb") && !file.OpenRegular(alternativePath, "rb"))
        return false;
    if (IsMediaName(path))
        return true;
    std::int64_t size = file.Seek(2, 0) == 0 ? file.Tell() : -1;
    // The raw value's length has 32 bits, and the record's value list too.
    if (size < 0 || size > INT32_MAX - 16 || file.SetPosition(0) != 0)
        return false;
    int chunk = size < EmbedChunkSize ? static_cast<int>(size) : EmbedChunkSize;
    char* buffer = static_cast<char*>(ZuHeapRealloc(nullptr, chunk > 0 ? static_cast<std::size_t>(chunk) : 1));
    if (!buffer)
        return false;
    AddMediaName(path, nullptr);
    bool complete = BeginRawValue(static_cast<int>(size));
    for (std::int64_t done = 0; complete && done < size; done += chunk) {
        int piece = size - done < chunk ? static_cast<int>(size - done) : chunk;
        int read = file.Read(buffer, piece);
        if (read < piece) {
            // A file that shrank while it was copied: the value keeps the
            // length it was begun with, so the record stays sound.
            std::memset(buffer + (read > 0 ? read : 0), 0, static_cast<std::size_t>(piece - (read > 0 ? read : 0)));
            complete = false;
        }
        if (!WriteRawBytes(buffer, piece))
            break;
    }
    ZuHeapFree(buffer);
    return complete && m_error.GetCode() < 0;
}

// ---------------------------------------------------------------------------
// Extraction

ZuString ZuMox::PrivateMediaFolder()
{
    // Not the shared temporary folder itself: names there can be taken by anyone.
    if (m_privateMediaFolder.IsEmpty())
        m_privateMediaFolder = ZuCreatePrivateDirectory(nullptr, "moxmedia-");
    return m_privateMediaFolder;
}

ZuString ZuMox::MediaFolder(const char* folder)
{
    if (folder && *folder) {
        ZuString given = WithSeparator(folder);
        if (!ZuDirectoryExists(given))
            ZuCreateDirectoryPath(given);
        return given;
    }
    if (m_filePath.IsEmpty())
        return PrivateMediaFolder();
    ZuString media = GetMediaDirectory(true);
    // A media directory that is a link could lead anywhere.
    return ZuIsSymbolicLink(media) ? PrivateMediaFolder() : media;
}

void ZuMox::MakeUniqueMediaPath(const ZuString& folder, const ZuString& name, ZuString& target, bool create)
{
    target = folder + name;
    ZuString numbered;
    int number = 0;
    while (number < INT32_MAX && (IsMediaName(target) || (number > 0 && ZuIsSymbolicLink(numbered)))) {
        numbered = folder + ZuString(++number) + "/";
        target = numbered + name;
    }
    if (create && number > 0 && !ZuDirectoryExists(numbered))
        ZuCreateDirectoryPath(numbered);
}

bool ZuMox::ExtractEmbeddedMedia(ZuString& fileName, ZuString& relativeName, const char* folder, bool* extracted)
{
    m_mediaExtracted = true;
    if (extracted)
        *extracted = false;
    ZuString name = ZuExtractFileName(fileName, true);
    if (!IsWritableMediaName(fileName, name))
        return false;
    ZuString targetFolder = MediaFolder(folder);
    if (targetFolder.IsEmpty())
        return false;
    ZuString target = targetFolder + name;
    int known = -1;
    const ZuString* knownTarget = static_cast<const ZuString*>(m_mediaNames.Find(fileName, &known));
    if (known >= 0) {
        // Written before: the file it went to, numbered sub-folder and all.
        if (knownTarget)
            target = *knownTarget;
    } else {
        if (IsMediaName(target))
            MakeUniqueMediaPath(targetFolder, name, target, true);
        ZuFile file;
        bool opened = file.CreateNew(target);
        if (!opened) {
            m_error.Clear();
            if (!ZuFileExists(target)) {
                ZuString temporary = PrivateMediaFolder();
                if (!temporary.IsEmpty()) {
                    MakeUniqueMediaPath(temporary, name, target, true);
                    opened = file.CreateNew(target);
                }
                if (!opened && !ZuFileExists(target)) {
                    // Perhaps the media is where the scene says it is.
                    ZuString beside = ZuMakeFullPath(ZuGetCurrentDirectory(), relativeName);
                    if (ZuFileExists(fileName))
                        target = fileName;
                    else if (ZuFileExists(beside))
                        target = beside;
                    else
                        return false;
                }
            }
        }
        if (opened) {
            int length = 0;
            const void* bytes = ReadValueBytes(&length);
            bool written = bytes && length > 0 && file.Write(bytes, length) == length;
            written = file.Close() && written;
            if (!written) {
                // An empty value, or a disk that took only part of it: no file is left.
                ZuRemoveFile(target);
                return false;
            }
            AddMediaName(fileName, &target);
            AddMediaName(target, nullptr);
            if (extracted)
                *extracted = true;
        }
    }
    fileName = target;
    relativeName = GetMediaFilePath(target);
    return true;
}

// ---------------------------------------------------------------------------
// Safe save

const char* ZuMox::GetSafeSaveTempName(const char* path)
{
    m_safeSaveName = path ? ZuChangeFileExtension(WithMoxExtension(path, false), ".tmp") : ZuString("");
    return m_safeSaveName;
}

bool ZuMox::CommitSafeSave(const char* path, ZuString* message)
{
    if (!path)
        return false;
    ZuString temporary = ZuChangeFileExtension(WithMoxExtension(path, false), ".tmp");
    ZuString final = WithMoxExtension(path, false);
    auto fail = [message](const ZuString& text) {
        if (message)
            *message = text;
        return false;
    };
    if (ZuFileExists(final)) {
        // The rename replaces the old file in one step: a failure leaves it whole.
        if (ZuIsReadOnlyFile(final) || !ZuFileExists(temporary) || ZuRenameFile(temporary, final) != 0)
            return fail(ZuString("Can't overwrite ") + final + ". File is read-only.");
        // The project directory of the old file would shadow the new one.
        ZuString project = SiblingDirectoryName(temporary, ".ptd");
        if (ZuDirectoryExists(project) && !ZuDeleteDirectory(project, true))
            return fail(ZuString("Failed at remove the older version of the file ") + project +
                        ". File will remain on disk");
        return true;
    }
    if (ZuFileExists(temporary) && ZuRenameFile(temporary, final) == 0)
        return true;
    return fail(ZuString("Failed at renaming the new saved ") + temporary + " file to " + final +
                "   Current saved file will be named " + temporary);
}

}  // namespace moxsdk_2005_08_beta1

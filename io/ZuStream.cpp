/*
 * Finds the kind of stream that suits a file's extension and uses it to store or retrieve one
 * 64-bit value. The registry supplies the object, a handle carries it to the caller, and the two
 * value functions at the end take it through SetValue, then Store or Retrieve, then Finish, and
 * destroy it. The base Store and Retrieve answer false, so a kind of stream has to override what
 * it supports.
 */
#include "io/ZuStream.h"

#include "base/ZuFileQuery.h"
#include "base/ZuPath.h"
#include "base/ZuSettingsFile.h"
#include "objects/ZuNamedEntryRegistry.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// The flag is kept apart from the text, so that an empty folder counts as set and the default does
// not replace it.
struct SystemFolder
{
    ZuString folder;
    bool set = false;
};

SystemFolder& StreamSystemFolder()
{
    static SystemFolder folder;
    return folder;
}

// The stream the kind of the file's extension makes, or null. Anything a
// factory answers that is no stream is destroyed.
ZuStream* MakeStream(const char* fileName, const char* groupPath)
{
    ZuString extension = ZuExtractFileExtension(fileName).Lower();
    auto* made = static_cast<IZuObject*>(
        ZuNamedEntryRegistry::Invoke(groupPath ? groupPath : "", extension, 0, "", 0, 0));
    if (!made)
        return nullptr;
    // The class is checked before the cast to ZuStream, because the registry's answer carries no
    // such type.
    auto* object = static_cast<ZuObject*>(made->QueryInterface(ZuInterfaceObject));
    if (object && object->IsA(ZuStream::ClassId()))
        return static_cast<ZuStream*>(object);
    made->Destroy();
    return nullptr;
}

// A handle of the stream; without one the stream goes.
HdlZuObject HandleOf(ZuStream* stream, const char* fileName)
{
    stream->SetFileName(fileName);
    HdlZuObject handle(stream);
    // The stream may be gone after this call, so callers go on with the handle and not with the
    // pointer.
    if (!handle.IsValid())
        stream->Destroy();
    return handle;
}

}  // namespace

ZuStream::ZuStream() : m_value(0), m_fileName("")
{
}

void ZuStream::SetFileName(const char* name)
{
    m_fileName = name ? name : "";
}

const char* ZuStream::GetFileName()
{
    return m_fileName;
}

bool ZuStream::FileExists()
{
    return ZuFileExists(m_fileName);
}

bool ZuStream::IsValid()
{
    return FileExists();
}

int ZuStream::Reserved1()
{
    return 0;
}

int ZuStream::Reserved2()
{
    return 0;
}

void ZuStream::Reserved3(int)
{
}

bool ZuStream::Store(HdlZuObject)
{
    return false;
}

bool ZuStream::Retrieve(HdlZuObject)
{
    return false;
}

bool ZuStream::Finish()
{
    return false;
}

bool ZuStream::Reserved4()
{
    return false;
}

bool ZuSetStreamSystemFolder(const char* folder)
{
    SystemFolder& system = StreamSystemFolder();
    system.folder = folder ? folder : "";
    system.set = true;
    return true;
}

const char* ZuGetStreamSystemFolder()
{
    SystemFolder& system = StreamSystemFolder();
    if (!system.set) {
        system.folder = ZuGetApplicationFolder() + "/system";
        system.set = true;
    }
    // Points into the shared text, so it may not outlast the next ZuSetStreamSystemFolder.
    return system.folder;
}

HdlZuObject ZuCreateStreamForFile(const char* fileName, const char* groupPath, bool trySystemFolder)
{
    fileName = fileName ? fileName : "";
    ZuStream* stream = MakeStream(fileName, groupPath);
    if (!stream)
        return HdlZuObject();
    if (ZuFileExists(fileName))
        return HandleOf(stream, fileName);
    if (trySystemFolder) {
        // A name a.x not found as given is looked for as folder/a.x, and the stream then carries
        // that longer path.
        ZuString path = ZuString(ZuGetStreamSystemFolder()) + "/" + fileName;
        if (ZuFileExists(path))
            return HandleOf(stream, path);
    }
    // No handle was made for the stream, so it is destroyed here.
    stream->Destroy();
    return HdlZuObject();
}

HdlZuObject ZuCreateStreamForName(const char* fileName, const char* groupPath)
{
    fileName = fileName ? fileName : "";
    ZuStream* stream = MakeStream(fileName, groupPath);
    return stream ? HandleOf(stream, fileName) : HdlZuObject();
}

std::int64_t ZuRetrieveFromFile(const char* fileName, std::int64_t value, const char* groupPath,
                                bool trySystemFolder)
{
    HdlZuObject handle = ZuCreateStreamForFile(fileName, groupPath, trySystemFolder);
    auto* stream = static_cast<ZuStream*>(handle.Get());
    if (!stream)
        return 0;
    // The same member carries the caller's value in and the result out, so it is set before
    // Retrieve runs.
    stream->SetValue(value);
    std::int64_t result = 0;
    if (stream->Retrieve(HdlZuObject())) {
        // Taken before Finish and before the stream is destroyed.
        result = stream->GetValue();
        stream->Finish();
    }
    handle.DestroyObject();
    return result;
}

bool ZuStoreToFile(const char* fileName, std::int64_t value, const char* groupPath)
{
    HdlZuObject handle = ZuCreateStreamForName(fileName, groupPath);
    auto* stream = static_cast<ZuStream*>(handle.Get());
    if (!stream)
        return false;
    stream->SetValue(value);
    bool stored = stream->Store(HdlZuObject());
    // Finish follows a Store that succeeded; after a failure the stream is just destroyed.
    if (stored)
        stream->Finish();
    handle.DestroyObject();
    return stored;
}

}  // namespace moxsdk_2005_08_beta1

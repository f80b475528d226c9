/*
 * Opens a file through the reader for the current kind, keeps copies of what its options say about
 * takes and scene, and reads it into a scene. Queries and imports create the reader on demand and
 * share it through the slot until a new Initialize, a failed open or the destructor deletes it.
 * Options from that reader pass through TakeReaderOptions, which refreshes the copies, and
 * ImportScene can turn the copies back into options with FillStreamOptions. The overloads given an
 * open file object work with a reader on the stack and leave the slot alone.
 */
#include "io/ZuMoxImporter.h"

#include "io/ZuMoxKindRegistry.h"
#include "io/ZuMoxReaderMox.h"
#include "io/ZuStreamOptionsMox.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneInfo.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeInfo.h"

#include <cctype>
#include <cstring>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// Indexed by kind, in the same order as kDescriptions. Row 0 is also the text IsMoxFileName
// searches for, so it has to stay the MOX one.
const char* const kExtensions[kZuReaderKindCount] = {
    "mox", "mox", "mox", "dxf", "3ds", "obj", "bvh", "htr", "trc", "asf", "amc", "c3d", "aoa", "mcd", "vpm", "mov", "brd",
};

const char* const kDescriptions[kZuReaderKindCount] = {
    "MOX binary (*.mox)",
    "MOX ascii (*.mox)",
    "MOX encrypted (*.mox)",
    "Autocad DXF (*.dxf)",
    "3D Studio 3DS (*.3ds)",
    "Norel OBJ (*.obj)",
    "Biovision (*.bvh)",
    "Motion Analysis (*.htr)",
    "Motion Analysis (*.trc)",
    "Acclaim ASF (*.asf)",
    "Acclaim AMC (*.amc)",
    "Vicon C3D (*.c3d)",
    "Adaptive Optics AOA (*.aoa)",
    "Superfluo MCD (*.mcd)",
    "Puppeteer VPM (*.vpm)",
    "Wavefront MOV (*.mov)",
    "Ascension BRD (*.brd)",
};

// The MOX option each mirror stands for, by position.
const int kMirrorOption[ZuMoxImporter::kMirrorCount] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 13, 11};
// The mirror not taken back from a file's options.
constexpr int kUnreadMirror = 10;

const char kWrongPasswordText[] = "File is password protected and the provided password is wrong.";

// The class id is checked before the cast, so callers need to test only the result: null options
// and options of another class both give null.
ZuStreamOptionsMox* AsMox(ZuStreamOptions* options)
{
    return options && options->IsA(ZuStreamOptionsMox::ClassId()) ? static_cast<ZuStreamOptionsMox*>(options)
                                                                   : nullptr;
}

// Copies each take info, so the two arrays own separate objects. Null entries and failed
// allocations are skipped: three entries with a null in the middle give two copies, and the last
// one moves from index 2 to 1.
void CopyTakeInfos(const ZuArrayTemplate<ZuMoxTakeInfo*>& from, ZuArrayTemplate<ZuMoxTakeInfo*>& to)
{
    DeleteTakeInfoArray(to);
    for (int i = 0; i < from.GetCount(); ++i) {
        ZuMoxTakeInfo* copy = from[i] ? new (std::nothrow) ZuMoxTakeInfo(*from[i]) : nullptr;
        // A negative answer from Add means the array did not take the copy, which is then still
        // owned here.
        if (copy && to.Add(copy) < 0)
            delete copy;
    }
}

}  // namespace

ZuMoxImporter::ZuMoxImporter(ZuMoxSdkManager* manager)
    : ZuMoxIO(manager),
      m_optionsRead(false),
      m_sceneInfo(nullptr),
      m_version{0, 0, 0},
      m_cameraResolutionPresent(false),
      m_cameraResolutionWidth(0.0),
      m_cameraResolutionHeight(0.0)
{
    // The mirrors are not in the initialiser list; this call gives them their first values.
    ResetOptionFlags();
}

ZuMoxImporter::~ZuMoxImporter()
{
    Reset();
}

// The flag goes with the reader, so that the next take query parses the newly opened file instead
// of answering from old copies.
void ZuMoxImporter::DeleteReader()
{
    delete m_slot.reader;
    m_slot.reader = nullptr;
    m_optionsRead = false;
}

void ZuMoxImporter::DeleteTakeInfos()
{
    DeleteTakeInfoArray(m_takeInfos);
}

// The manager created the scene info, so it is handed back there rather than deleted.
void ZuMoxImporter::ReleaseSceneInfo()
{
    if (m_sceneInfo && m_manager)
        m_manager->DestroySceneInfo(m_sceneInfo);
    m_sceneInfo = nullptr;
}

// The file kind and the password are left as they are, so both can be set before Initialize.
// Option flags are not kept: they return to true.
void ZuMoxImporter::Reset()
{
    DeleteReader();
    DeleteTakeInfos();
    m_currentTakeName.Empty();
    ReleaseSceneInfo();
    ResetOptionFlags();
    m_version[0] = m_version[1] = m_version[2] = 0;
    m_statusText.Empty();
    m_cameraResolutionPresent = false;
    m_cameraName.Empty();
    m_cameraResolutionMode.Empty();
    m_cameraResolutionWidth = 0.0;
    m_cameraResolutionHeight = 0.0;
}

bool ZuMoxImporter::Initialize(const char* fileName)
{
    Reset();
    ZuMoxIO::Initialize(fileName);
    // The name decides only whether the file is opened now; which reader opens it still depends on
    // the kind.
    if (IsMoxFileName(fileName))
        return CreateReader();
    return true;
}

const char* ZuMoxImporter::GetFileExtension(int kind)
{
    return kind >= 0 && kind < kZuReaderKindCount ? kExtensions[kind] : "";
}

const char* ZuMoxImporter::GetFileFormatDescription(int kind)
{
    return kind >= 0 && kind < kZuReaderKindCount ? kDescriptions[kind] : "";
}

bool ZuMoxImporter::IsMoxFileName(const char* fileName)
{
    if (!fileName)
        return false;
    const char* dot = std::strrchr(fileName, '.');
    // A separator after the last dot means the dot belongs to a folder: "a.mox/scene" has no
    // extension.
    if (!dot || std::strpbrk(dot, "/\\"))
        return false;
    ZuString extension;
    for (const char* c = dot + 1; *c; ++c)
        extension += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    // This is a substring test, so "scene.MOX" and "scene.mox2" both pass. A name that ends in its
    // dot leaves the extension empty, hence the guard for a null buffer.
    return std::strstr(extension.Buffer() ? extension.Buffer() : "", kExtensions[0]) != nullptr;
}

ZuMoxReader* ZuMoxImporter::NewReader()
{
    if (IsMoxKind())
        return new (std::nothrow) ZuMoxReaderMox(m_manager, this);
    ZuReaderFactory factory = ZuGetReaderFactory(m_slot.kind);
    return factory ? factory(m_manager) : nullptr;
}

// On success the opened reader stays in the slot; on failure the slot is empty and m_error holds
// the cause.
bool ZuMoxImporter::CreateReader()
{
    if (m_fileName.IsEmpty()) {
        m_error.SetCode(eUninitializedFilename);
        return false;
    }
    DeleteReader();
    m_slot.reader = NewReader();
    if (!m_slot.reader) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    // The cast holds because NewReader has just made a ZuMoxReaderMox for these kinds. It is done
    // before the kind is changed below.
    ZuMoxReaderMox* mox = IsMoxKind() ? static_cast<ZuMoxReaderMox*>(m_slot.reader) : nullptr;
    if (m_slot.reader->FileOpen(m_fileName.Buffer())) {
        if (mox) {
            // Indexed by the encoding the reader found: 0 gives kind 1 (ascii), 1 gives kind 0
            // (binary) and 2 stays 2 (encrypted). The kind then describes the file itself,
            // whichever MOX kind the caller had set.
            static const int kKindOfEncoding[3] = {1, 0, 2};
            m_slot.kind = kKindOfEncoding[mox->GetFileEncoding()];
            mox->GetFileVersion(m_version[0], m_version[1], m_version[2]);
            m_cameraResolutionPresent = mox->GetCurrentCameraResolution(
                m_cameraName, m_cameraResolutionMode, m_cameraResolutionWidth, m_cameraResolutionHeight);
        }
        return true;
    }
    int code = m_slot.reader->GetLastErrorCode();
    // Codes outside this range have no counterpart among the importer's open errors, including
    // that of a reader that failed without setting one.
    if (code < eFileCorrupted || code > eFileNotOpened)
        code = eUnidentifiedError;
    // The version is kept for a refused file too, so GetFileVersion can still tell the caller
    // which one it was.
    if (mox && (code == eFileVersionNotSupportedYet || code == eFileVersionNotSupportedAnymore))
        mox->GetFileVersion(m_version[0], m_version[1], m_version[2]);
    // The text has to be fetched before DeleteReader destroys the reader that holds it.
    m_error.SetCodeAndText(code, m_slot.reader->GetLastErrorText());
    DeleteReader();
    return false;
}

void ZuMoxImporter::SetReadError(const ZuMoxReader& reader)
{
    // The MOX reader's text is the field file's when that knew the cause.
    if (dynamic_cast<const ZuMoxReaderMox*>(&reader) && reader.GetLastErrorCode() >= 0)
        m_error.SetCodeAndText(eUnidentifiedError, reader.GetLastErrorText());
    else
        m_error.SetCode(eUnidentifiedError);
}

// The caller owns the returned options. A null answer sets an error only when parsing was asked
// for.
ZuStreamOptions* ZuMoxImporter::TakeReaderOptions(bool parse)
{
    // The reader's text after a failure is this call's.
    m_slot.reader->GetError().Clear();
    ZuStreamOptions* options = m_slot.reader->GetReadOptions(parse);
    if (!options) {
        if (parse)
            SetReadError(*m_slot.reader);
        return nullptr;
    }
    if (ZuStreamOptionsMox* mox = AsMox(options))
        TakeStreamOptions(mox);
    return options;
}

// A failed attempt leaves m_optionsRead false, so the next query tries again; after a success the
// queries answer from the copies.
bool ZuMoxImporter::ReadFileOptions()
{
    if (!IsMoxKind())
        return false;
    if (m_optionsRead)
        return true;
    if (!m_slot.reader && !CreateReader())
        return false;
    ZuStreamOptions* options = TakeReaderOptions(true);
    if (!options)
        return false;
    // TakeReaderOptions has already copied what the queries need.
    options->Destroy();
    m_optionsRead = true;
    return true;
}

int ZuMoxImporter::GetTakeCount()
{
    return ReadFileOptions() ? m_takeInfos.GetCount() : 0;
}

ZuMoxTakeInfo* ZuMoxImporter::GetTakeInfo(int index)
{
    if (!ReadFileOptions() || index < 0 || index >= m_takeInfos.GetCount())
        return nullptr;
    return m_takeInfos[index];
}

const char* ZuMoxImporter::GetCurrentTakeName()
{
    if (!ReadFileOptions() || !m_currentTakeName.Buffer())
        return "";
    return m_currentTakeName.Buffer();
}

ZuMoxSceneInfo* ZuMoxImporter::GetSceneInfo()
{
    return ReadFileOptions() ? m_sceneInfo : nullptr;
}

// This does not set m_optionsRead, so a later take query still parses the file once itself.
ZuStreamOptions* ZuMoxImporter::GetImportOptions(bool dontParse)
{
    if (!m_slot.reader && !CreateReader())
        return nullptr;
    return TakeReaderOptions(!dontParse);
}

void ZuMoxImporter::TakeStreamOptions(ZuStreamOptionsMox* options)
{
    if (!options)
        return;
    CopyTakeInfos(options->mTakeInfo, m_takeInfos);
    // Released before the test below, so options without a scene info leave none from an earlier
    // file.
    ReleaseSceneInfo();
    if (options->mSceneInfo && m_manager) {
        m_sceneInfo = m_manager->CreateSceneInfo();
        if (m_sceneInfo)
            *m_sceneInfo = *options->mSceneInfo;
    }
    m_currentTakeName = options->mCurrentTakeName;
    // A file's options never carry the password: one the caller set stays.
    if (!options->mPassword.IsEmpty())
        m_password = options->mPassword;
    // Position and option number differ from position 3 on: position 3 mirrors option 4, and
    // position 10 mirrors option 13. Position 10 is skipped and keeps the value the caller set.
    for (int i = 0; i < kMirrorCount; ++i) {
        if (i != kUnreadMirror)
            m_mirrors[i] = options->GetOption(kMirrorOption[i]);
    }
}

// The scene info is not passed on here; ImportScene copies it into the scene after the read.
void ZuMoxImporter::FillStreamOptions(ZuStreamOptionsMox* options) const
{
    if (!options)
        return;
    CopyTakeInfos(m_takeInfos, options->mTakeInfo);
    options->mCurrentTakeName = m_currentTakeName;
    options->mPassword = m_password;
    for (int i = 0; i < kMirrorCount; ++i)
        options->SetOption(kMirrorOption[i], m_mirrors[i]);
}

// Options given by the caller are used as they are and never destroyed here. Without them, a MOX
// file whose options were already read gets options built from the importer's copies, so flags,
// takes and password changed since then take effect. Otherwise the reader supplies new ones.
bool ZuMoxImporter::ImportScene(ZuMoxSceneContainer* scene, ZuStreamOptions* options)
{
    // A code after a read that succeeds is the damage it mended.
    m_error.Clear();
    if (!m_slot.reader && !CreateReader())
        return false;
    ZuStreamOptionsMox* local = nullptr;
    ZuStreamOptions* owned = nullptr;
    if (!options) {
        if (IsMoxKind() && m_optionsRead) {
            local = ZuStreamOptionsMox::Create();
            if (!local) {
                m_error.SetCode(eUnidentifiedError);
                return false;
            }
            FillStreamOptions(local);
            options = local;
        } else {
            owned = TakeReaderOptions(true);
            if (!owned)
                return false;
            if (ZuStreamOptionsMox* mox = AsMox(owned))
                mox->mPassword = m_password;
            // For a MOX kind the copies now match the file, so the next import without options
            // builds them from the copies.
            m_optionsRead = true;
            options = owned;
        }
    }
    // Set only while the read runs and cleared before the options can be destroyed, so the pointer
    // never outlives them.
    m_currentOptions = options;
    bool ok = m_slot.reader->Read(scene, options);
    // The importer's scene info replaces the contents of the scene's own, also when the caller
    // passed options. A scene without one first gets a new object from the manager.
    if (ok && m_sceneInfo && scene) {
        ZuMoxSceneInfo* info = scene->GetSceneInfo();
        if (!info && m_manager) {
            info = m_manager->CreateSceneInfo();
            scene->SetSceneInfo(info);
        }
        if (info)
            *info = *m_sceneInfo;
    }
    m_slot.reader->GetStatusText(m_statusText);
    m_currentOptions = nullptr;
    if (!ok) {
        // The reader has its own code for a wrong password, which is translated into the
        // importer's.
        if (m_slot.reader->GetLastErrorCode() == ZuMoxReader::eWrongPassword)
            m_error.SetCodeAndText(ePasswordError, kWrongPasswordText);
        else
            SetReadError(*m_slot.reader);
    } else if (IsMoxKind() && m_slot.reader->GetLastErrorCode() >= 0) {
        // The MOX reader's code is this read's: it mended what it names.
        m_error.SetCodeAndText(eFileCorrupted, m_slot.reader->GetLastErrorText());
    }
    // At most one of the two is set, and neither when the caller passed the options.
    if (local)
        local->Destroy();
    if (owned)
        owned->Destroy();
    return ok;
}

ZuStreamOptions* ZuMoxImporter::GetImportOptions(IMoxObject* file)
{
    if (!file) {
        m_error.SetCode(eFileNotCreated);
        return nullptr;
    }
    ZuMoxReaderMox reader(m_manager, this);
    ZuStreamOptions* options = reader.GetReadOptions(file, true);
    if (!options)
        SetReadError(reader);
    return options;
}

// Options are required here, since this overload does not fall back on the importer's copies or
// ask the reader for new ones.
bool ZuMoxImporter::ImportScene(ZuMoxSceneContainer* scene, ZuStreamOptions* options, IMoxObject* file)
{
    if (!options) {
        m_error.SetCode(eStreamOptionsNotSet);
        return false;
    }
    if (!file) {
        m_error.SetCode(eFileNotCreated);
        return false;
    }
    m_error.Clear();
    ZuMoxReaderMox reader(m_manager, this);
    m_currentOptions = options;
    bool ok = reader.Read(scene, options, file);
    reader.GetStatusText(m_statusText);
    m_currentOptions = nullptr;
    if (!ok)
        SetReadError(reader);
    else if (reader.GetLastErrorCode() >= 0)
        m_error.SetCodeAndText(eFileCorrupted, reader.GetLastErrorText());
    return ok;
}

// The file is not opened here: without a reader in the slot the answer is false.
bool ZuMoxImporter::UpdateSummary(ZuStreamOptions* options)
{
    ZuStreamOptionsMox* mox = AsMox(options);
    if (!IsMoxKind() || !mox || !m_slot.reader)
        return false;
    return static_cast<ZuMoxReaderMox*>(m_slot.reader)->UpdateSummary(mox);
}

// A stored 3.2.1 is answered as 5.0.0, while 0.0.0 and 6.1.0 come back unchanged.
void ZuMoxImporter::GetFileVersion(int& major, int& minor, int& revision) const
{
    if (m_version[0] >= 1 && m_version[0] <= 4) {
        major = 5;
        minor = 0;
        revision = 0;
        return;
    }
    major = m_version[0];
    minor = m_version[1];
    revision = m_version[2];
}

// The values date from the opening of the file; on false the arguments are left untouched.
bool ZuMoxImporter::GetCurrentCameraResolution(ZuString& camera, ZuString& mode, double& width, double& height) const
{
    if (!m_cameraResolutionPresent)
        return false;
    camera = m_cameraName;
    mode = m_cameraResolutionMode;
    width = m_cameraResolutionWidth;
    height = m_cameraResolutionHeight;
    return true;
}

void ZuMoxImporter::SetOptionFlag(int position, bool value)
{
    SetFlag(m_mirrors, position, value);
}

bool ZuMoxImporter::GetOptionFlag(int position) const
{
    return GetFlag(m_mirrors, position);
}

void ZuMoxImporter::ResetOptionFlags()
{
    for (bool& mirror : m_mirrors)
        mirror = true;
}

}  // namespace moxsdk_2005_08_beta1

/*
 * Tells what a file contains without reading its scene, and writes that knowledge back as a
 * "Summary" section. The read options are filled from the last readable Summary or, failing that,
 * by counting the fields of section zero. In the second case a copy is kept, which Read writes to
 * the file once the scene has been read without errors. UpdateSummary instead merges the caller's
 * changes into the Summary already there. All of them pass their values through m_options, set
 * only while a call is running.
 */
#include <cstdint>
#include <cstring>
#include <new>

#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "io/ZuStreamOptionsMox.h"
#include "scene/ZuMoxSceneInfo.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeInfo.h"
#include "scene/ZuMoxThumbnail.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// The counts of the "ContentCount" block, by content index.
const char* const kContentCounts[eMoxCountCount] = {"Model", "Device", "Character", "Actor", "Constraint", "Media"};

// Fields every section written through the field file starts with.
bool IsIdentityField(const char* name)
{
    for (const char* identity : {"FileId", "Source", "CreationTime", "Creator"})
        if (std::strcmp(name, identity) == 0)
            return true;
    return false;
}

// Caps the sum on its way to an int: 3000000000 becomes 2147483647 instead of wrapping to a
// negative count. Only the upper end is checked, which is enough for a sum of counts.
int Saturated(std::int64_t count)
{
    return count > INT32_MAX ? INT32_MAX : static_cast<int>(count);
}

}  // namespace

// ---------------------------------------------------------------------------
// Read options

ZuStreamOptions* ZuMoxReaderMox::GetReadOptions(bool parseFile)
{
    return GetReadOptions(nullptr, parseFile);
}

// The options returned belong to the caller, who ends them with Destroy. m_file and m_options are
// borrowed for the call and put back before the result is looked at, so a failure leaves no
// pointer to destroyed options.
ZuStreamOptionsMox* ZuMoxReaderMox::GetReadOptions(IMoxObject* fileObject, bool parseFile)
{
    ZuStreamOptionsMox* options = ZuStreamOptionsMox::Create();
    if (!options)
        return nullptr;
    m_options = options;
    IMoxObject* own = m_file;
    if (fileObject)
        m_file = fileObject;
    // The second argument is true when the reader's own file is read, also if that same object was
    // handed in. Only then may a Summary be kept for writing.
    bool built = BuildReadOptions(parseFile, m_file == own);
    m_file = own;
    m_options = nullptr;
    if (!built) {
        options->Destroy();
        return nullptr;
    }
    return options;
}

bool ZuMoxReaderMox::BuildReadOptions(bool parseFile, bool own)
{
    if (!m_file) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    // A section already open belongs to whoever opened it: it is scanned where it stands and not
    // finished here. No Summary is looked for or kept in this case.
    if (m_file->GetCurrentSection() >= 0) {
        if (!parseFile)
            return false;
        ScanContent();
        return true;
    }
    int appended = -1;
    bool alone = false;
    // The two outputs matter only to UpdateSummary, which has to know whether the section can be
    // replaced.
    if (ReadSummary(&appended, &alone)) {
        ProbeLayout(true);
        return true;
    }
    // Scanning section zero is the costly way, so it is done only on request. Without parseFile a
    // file that has no Summary gives no options.
    if (!parseFile || !OpenSectionZero())
        return false;
    ProbeLayout(false);
    ScanContent();
    // Read opens section zero itself when no section is current, so the scan must not leave it
    // open.
    m_file->FinishSection();
    // Whether the file is sound enough to be written is known only once it
    // was read: the Summary waits for that.
    if (own)
        KeepMissingSummary();
    return true;
}

void ZuMoxReaderMox::KeepMissingSummary()
{
    // At most one copy is held. An earlier one goes first, even if this file turns out not to be
    // updatable.
    DropMissingSummary();
    // Files that are never written: ascii, encrypted, memory, read-only.
    if (!m_file->IsUpdatable())
        return;
    ZuStreamOptionsMox* copy = ZuStreamOptionsMox::Create();
    if (!copy)
        return;
    copy->CopyFrom(*m_options);
    // The copied pointer is the caller's scene information. It is cleared at once, because
    // DropMissingSummary destroys whatever the copy holds.
    copy->mSceneInfo = nullptr;
    // Stored before the scene information is made, so that the failure branch below can get rid of
    // the copy through DropMissingSummary.
    m_missingSummary = copy;
    // The caller may destroy the scene information it was handed.
    if (m_options->mSceneInfo) {
        copy->mSceneInfo = m_manager ? m_manager->CreateSceneInfo() : nullptr;
        if (copy->mSceneInfo)
            *copy->mSceneInfo = *m_options->mSceneInfo;
        else
            DropMissingSummary();
    }
}

void ZuMoxReaderMox::DropMissingSummary()
{
    if (!m_missingSummary)
        return;
    if (m_missingSummary->mSceneInfo && m_manager)
        m_manager->DestroySceneInfo(m_missingSummary->mSceneInfo);
    // Cleared between the two steps, so that Destroy does not meet a pointer to scene information
    // already destroyed.
    m_missingSummary->mSceneInfo = nullptr;
    m_missingSummary->Destroy();
    m_missingSummary = nullptr;
}

// Needs an open file and m_options set to the values to write. Writes are let through for this
// call only, and the hold is put back on every path. The result is true only if the update was
// kept.
bool ZuMoxReaderMox::WriteBack(bool replaceLastSection)
{
    m_file->HoldWrites(false);
    bool kept = false;
    if (m_file->BeginUpdate()) {
        // Closing section 0 of an old file gives it its ids and footer
        // first, inside the same update.
        if (m_file->GetCurrentSection() >= 0)
            m_file->FinishSection();
        // A footer cut off or damaged: the table is not the file's, and a
        // section added after it would bury the damage.
        bool written = m_file->IsSectionTableWhole() && WriteSummary(replaceLastSection);
        // The field file hears whether the Summary was written and decides with that. If the
        // update is not kept, its error is cleared, so a Summary that could not be added does not
        // spoil a read that succeeded.
        kept = m_file->EndUpdate(written);
        if (!kept)
            m_file->GetError()->Clear();
    }
    m_file->HoldWrites(true);
    return kept;
}

// True obliges the caller to call LeaveFieldBlock, false forbids it. The EndReadField that belongs
// to the FindField before is due in both cases.
bool ZuMoxReaderMox::EnterBlock()
{
    // A block that cannot be parsed stays entered, empty, so the leave pairs.
    if (!m_file->FieldHasBlock())
        return false;
    m_file->EnterFieldBlock();
    return true;
}

// Fills m_options from the newest Summary and finishes the section again, so none is open on
// return. The two outputs are set only if a Summary was found.
bool ZuMoxReaderMox::ReadSummary(int* appendedIndex, bool* alone)
{
    // Last first, each section opened once; a damaged one is passed over.
    int index = m_file->GetAppendedSectionCount() - 1;
    for (; index >= 0; --index) {
        if (!m_file->OpenAppendedSection(index))
            continue;
        if (m_file->FindField("Summary"))
            break;
        // A section that opened but has no Summary is closed before the one before it is tried.
        // One that did not open needs no closing.
        m_file->FinishSection();
    }
    if (index < 0)
        return false;
    *appendedIndex = index;
    // Looks at the section's own fields before the block is entered. "FileId", "Creator" and one
    // "Summary" count as alone; one further field of another name, or a second Summary, does not.
    bool only = m_file->GetFieldInstanceCount("Summary") == 1;
    for (int i = 0; only && i < m_file->GetFieldCount(); ++i) {
        const char* name = m_file->GetFieldName(i);
        only = std::strcmp(name, "Summary") == 0 || IsIdentityField(name);
    }
    *alone = only;
    if (EnterBlock()) {
        // A missing version counts as 100, and scene information is looked for only from 101 on,
        // the number WriteSummary puts down.
        int version = m_file->ReadFieldInt("Version", 100);
        m_options->mTemplate = m_file->ReadFieldInt("Template", 0) != 0;
        m_options->mPasswordProtection = m_file->ReadFieldInt("PasswordProtection", 0) != 0;
        if (m_file->FindField("ContentCount")) {
            if (EnterBlock()) {
                for (int i = 0; i < eMoxCountCount; ++i)
                    m_options->SetContentCount(i, m_file->ReadFieldInt(kContentCounts[i], 0));
                m_file->LeaveFieldBlock();
            }
            m_file->EndReadField();
        }
        if (version >= 101)
            ReadSceneInfoToOptions();
        ReadSummaryTakes();
        m_file->LeaveFieldBlock();
    }
    m_file->EndReadField();
    m_file->FinishSection();
    return true;
}

void ZuMoxReaderMox::ReadSceneInfoToOptions()
{
    // What an earlier call left is destroyed first, as the assignment below would lose it. The new
    // value may be null.
    if (m_options->mSceneInfo && m_manager)
        m_manager->DestroySceneInfo(m_options->mSceneInfo);
    m_options->mSceneInfo = ReadSceneInfo();
}

// The texts and times come from the file passed in, but the thumbnail comes from m_file. For a
// separate take file withThumbnail therefore has to be false, or the picture would be looked for
// in the wrong file.
void ZuMoxReaderMox::ReadTakeDescription(ZuMox& file, ZuMoxTakeInfo* take, bool withThumbnail)
{
    take->mDescription = file.ReadFieldString("Comments", "");
    file.ReadFieldTimeSpan("LocalTime", &take->mLocalTimeSpan.GetStart(), &take->mLocalTimeSpan.GetStop());
    file.ReadFieldTimeSpan("ReferenceTime", &take->mReferenceTimeSpan.GetStart(),
                           &take->mReferenceTimeSpan.GetStop());
    if (withThumbnail)
        take->SetTakeThumbnail(ReadThumbnail());
}

void ZuMoxReaderMox::ReadSummaryTakes()
{
    // The list is rebuilt from nothing, so a file without "Takes" ends with no takes and an empty
    // current name.
    DeleteTakeInfoArray(m_options->mTakeInfo);
    m_options->mCurrentTakeName = "";
    if (!m_file->FindField("Takes"))
        return;
    ZuString current("");
    bool found = false;
    if (EnterBlock()) {
        current = m_file->ReadFieldString("Current", "");
        // Each field is consumed once: the takes are those present.
        while (m_file->FindField("Take")) {
            ZuMoxTakeInfo* take = new (std::nothrow) ZuMoxTakeInfo;
            if (!take) {
                // The field was consumed by FindField, so ending it and going on moves to the next
                // take and the loop still comes to an end.
                m_file->EndReadField();
                continue;
            }
            take->mName = m_file->ReadValueString();
            if (EnterBlock()) {
                if (m_file->FindField("FileName")) {
                    ZuString path(m_file->GetDataFilePath(m_file->ReadValueString()));
                    m_file->EndReadField();
                    // Only a regular file, and never written: the name comes from the file.
                    ZuMox takeFile;
                    // The take's own file is preferred for its description. If it does not open,
                    // files of version 2000 or later fall back to the fields of this block; for
                    // older ones the description stays as constructed.
                    if (takeFile.FileOpenReadOnly(path, false, true, nullptr)) {
                        ReadTakeDescription(takeFile, take, false);
                        takeFile.FileClose();
                    } else if (m_file->GetVersion() >= 2000)
                        ReadTakeDescription(*m_file, take, true);
                } else
                    ReadTakeDescription(*m_file, take, true);
                m_file->LeaveFieldBlock();
            }
            m_file->EndReadField();
            take->mImportName = take->mName;
            // A negative result means the list did not take the pointer, so it is deleted here and
            // cannot become the current take.
            if (m_options->mTakeInfo.Add(take) < 0) {
                delete take;
                continue;
            }
            if (take->mName == current)
                found = true;
        }
        m_file->LeaveFieldBlock();
    }
    m_file->EndReadField();
    // A current name that matches no take gives way to the first one: "Walk" with the takes "Run"
    // and "Jump" becomes "Run". With no takes it becomes empty.
    if (!found)
        current = m_options->mTakeInfo.GetCount() > 0 ? m_options->mTakeInfo[0]->mName : ZuString("");
    m_options->mCurrentTakeName = current;
}

// Fills the same options as ReadSummary, but by counting fields in the section that is open. It
// starts and ends at the outermost block, so it does not depend on the caller's place in the file.
void ZuMoxReaderMox::ScanContent()
{
    m_file->ResetFieldBlock();
    m_options->mPasswordProtection = m_file->IsPasswordProtected();
    Notify(0, "Retrieving content information", "", 0.0f);

    int models = m_file->GetFieldInstanceCount("Model");
    // Set before the names are looked through, because that loop stops early at a match and must
    // not affect the count.
    m_options->SetContentCount(eMoxCountModels, models);
    for (int i = 0; i < models; ++i) {
        if (!m_file->FindFieldInstance("Model", i))
            break;
        const char* name = m_file->ReadValueString();
        const char* colon = std::strrchr(name, ':');
        // Only the part after the last colon counts, so "Model::~moxexport~" and the bare name
        // both mark a template.
        if (std::strcmp(colon ? colon + 1 : name, "~moxexport~") == 0) {
            m_options->mTemplate = true;
            break;
        }
    }
    m_options->SetContentCount(eMoxCountDevices, m_file->GetFieldInstanceCount("Device"));
    m_options->SetContentCount(eMoxCountCharacters, m_file->GetFieldInstanceCount("CHARACTER"));
    m_options->SetContentCount(eMoxCountActors, m_file->GetFieldInstanceCount("ACTOR"));

    // The constraints are spread over groups, and the sum of many int counts may not fit an int.
    // It is kept in 64 bits and capped when stored.
    std::int64_t constraints = 0;
    if (m_file->FindField("Constraints")) {
        if (EnterBlock()) {
            int groups = m_file->GetFieldInstanceCount("Group");
            for (int i = 0; i < groups && m_file->FindFieldInstance("Group", i); ++i)
                if (EnterBlock()) {
                    constraints += m_file->GetFieldInstanceCount("Constraint");
                    m_file->LeaveFieldBlock();
                }
            m_file->LeaveFieldBlock();
        }
        m_file->EndReadField();
    }
    m_options->SetContentCount(eMoxCountConstraints, Saturated(constraints));

    // Only entries two levels down, "Video" inside "Video" inside "Media", whose type is exactly
    // "Clip" are counted as media.
    int clips = 0;
    if (m_file->FindField("Media")) {
        if (EnterBlock()) {
            if (m_file->FindField("Video")) {
                if (EnterBlock()) {
                    int videos = m_file->GetFieldInstanceCount("Video");
                    for (int i = 0; i < videos && m_file->FindFieldInstance("Video", i); ++i)
                        if (EnterBlock()) {
                            if (std::strcmp(m_file->ReadFieldString("Type", ""), "Clip") == 0)
                                ++clips;
                            m_file->LeaveFieldBlock();
                        }
                    m_file->LeaveFieldBlock();
                }
                m_file->EndReadField();
            }
            m_file->LeaveFieldBlock();
        }
        m_file->EndReadField();
    }
    m_options->SetContentCount(eMoxCountMedia, clips);

    ReadSummaryTakes();
    if (m_file->FindField("SceneGenericPersistence")) {
        if (EnterBlock()) {
            // The poses in this block are left alone, as only the options are being filled.
            ReadSceneInfoToOptions();
            m_file->LeaveFieldBlock();
        }
        m_file->EndReadField();
    }
    m_file->ResetFieldBlock();
}

// ---------------------------------------------------------------------------
// Rewriting the Summary

bool ZuMoxReaderMox::UpdateSummary(ZuStreamOptionsMox* options)
{
    // Refuses to run while a section is open, since ReadSummary opens and finishes sections of its
    // own.
    if (!m_file || !options || m_file->GetCurrentSection() >= 0)
        return false;
    ZuStreamOptionsMox* current = ZuStreamOptionsMox::Create();
    if (!current)
        return false;
    m_options = current;
    int appended = -1;
    bool alone = false;
    bool written = false;
    // Without a Summary to start from nothing is written and the result is false.
    if (ReadSummary(&appended, &alone)) {
        if (current->mSceneInfo) {
            // The contents are copied, not the pointer, so the caller's object and the one
            // destroyed below stay separate. Options without scene information empty the one in
            // the file.
            if (options->mSceneInfo)
                *current->mSceneInfo = *options->mSceneInfo;
            else
                current->mSceneInfo->Clear();
        } else if (options->mSceneInfo && m_manager) {
            current->mSceneInfo = m_manager->CreateSceneInfo();
            if (current->mSceneInfo)
                *current->mSceneInfo = *options->mSceneInfo;
        }
        // Takes are paired by position, up to the shorter list. With three in the file and two in
        // the options, the first two are replaced and the third stays. The content counts and the
        // current take name are written back as read.
        int takes = current->mTakeInfo.GetCount();
        if (options->mTakeInfo.GetCount() < takes)
            takes = options->mTakeInfo.GetCount();
        for (int i = 0; i < takes; ++i)
            if (current->mTakeInfo[i] && options->mTakeInfo[i])
                *current->mTakeInfo[i] = *options->mTakeInfo[i];
        // Replacing the last section drops whatever else it holds.
        bool replace = alone && appended == m_file->GetAppendedSectionCount() - 1;
        // Replaces only when the Summary found is alone in the last section: with three sections,
        // index 2 can be replaced, index 1 cannot. Otherwise a new section is added, and
        // ReadSummary meets it first because it searches from the end.
        written = WriteBack(replace);
    }
    // The scene information was made for this call alone.
    if (current->mSceneInfo && m_manager)
        m_manager->DestroySceneInfo(current->mSceneInfo);
    current->mSceneInfo = nullptr;
    m_options = nullptr;
    current->Destroy();
    return written;
}

bool ZuMoxReaderMox::WriteSummary(bool replaceLastSection)
{
    if (!m_file || !m_options)
        return false;
    // Remembers an error that was there before, so that only errors raised by this method are
    // cleared and an older one remains for the caller.
    bool hadError = m_file->GetErrorCode() >= 0;
    if (!m_file->OpenNewSection(replaceLastSection)) {
        if (!hadError)
            m_file->GetError()->Clear();
        return false;
    }
    ZuMox& file = *m_file;
    file.BeginField("Summary");
    file.OpenFieldBlock();
    // ReadSummary skips the scene information below 101, so a lower number here would hide what is
    // written further down.
    file.WriteIntField("Version", 101);
    file.WriteIntField("Template", m_options->mTemplate ? 1 : 0);
    file.WriteIntField("PasswordProtection", m_options->mPasswordProtection ? 1 : 0);
    file.BeginField("ContentCount");
    file.OpenFieldBlock();
    file.WriteStringField("Version", "100");
    // Uses the same name table as ReadSummary, so the names agree in both directions.
    for (int i = 0; i < eMoxCountCount; ++i)
        file.WriteIntField(kContentCounts[i], m_options->GetContentCount(i));
    file.EndFieldBlock();
    WriteSceneInfo(m_options->mSceneInfo);
    file.BeginField("Takes");
    file.OpenFieldBlock();
    file.WriteIntField("Version", 101);
    file.WriteStringField("Current", m_options->mCurrentTakeName);
    for (int i = 0; i < m_options->mTakeInfo.GetCount(); ++i) {
        ZuMoxTakeInfo* take = m_options->mTakeInfo[i];
        if (!take)
            continue;
        file.BeginField("Take");
        file.WriteValueString(take->mName);
        file.OpenFieldBlock();
        // An empty description is left out, and reads back as empty through the reader's default.
        if (!take->mDescription.IsEmpty())
            file.WriteStringField("Comments", take->mDescription);
        file.BeginField("LocalTime");
        file.WriteValueTimeSpan(take->mLocalTimeSpan.GetStart(), take->mLocalTimeSpan.GetStop());
        file.EndField();
        file.BeginField("ReferenceTime");
        file.WriteValueTimeSpan(take->mReferenceTimeSpan.GetStart(), take->mReferenceTimeSpan.GetStop());
        file.EndField();
        WriteThumbnail(take->GetTakeThumbnail());
        file.EndFieldBlock();
    }
    file.EndFieldBlock();
    file.EndFieldBlock();
    // A failed write is undone by the field file as the section ends.
    file.FinishSection();
    // Asked only after the section has ended, so a fault while ending it counts as well. The
    // writing calls above are not checked one by one.
    bool written = file.GetErrorCode() < 0;
    if (!written && !hadError)
        file.GetError()->Clear();
    return written;
}

// Null scene information writes nothing and counts as success. Faults in writing are not reported
// here but show in the file's error code, which WriteSummary tests.
bool ZuMoxReaderMox::WriteSceneInfo(ZuMoxSceneInfo* sceneInfo)
{
    if (!sceneInfo || !m_file)
        return true;
    ZuMox& file = *m_file;
    // "UserData" is the one type ReadSceneInfoBody accepts, so another text here would make the
    // block unreadable to it.
    file.OpenTypedFieldBlock("SceneInfo", "SceneInfo::GlobalInfo", "UserData");
    file.WriteIntField("Version", 100);
    WriteThumbnail(sceneInfo->GetThumbnail());
    file.BeginField("MetaData");
    file.OpenFieldBlock();
    file.WriteIntField("Version", 100);
    // These six names have to match the list in ReadSceneInfoBody; a name changed on one side
    // alone would read back as an empty text.
    file.WriteStringField("Title", sceneInfo->mTitle);
    file.WriteStringField("Subject", sceneInfo->mSubject);
    file.WriteStringField("Author", sceneInfo->mAuthor);
    file.WriteStringField("Keywords", sceneInfo->mKeywords);
    file.WriteStringField("Revision", sceneInfo->mRevision);
    file.WriteStringField("Comment", sceneInfo->mComment);
    file.EndFieldBlock();
    file.EndFieldBlock();
    return true;
}

// Writes the layout ReadThumbnail expects, with encoding 0 as the only one it takes. A thumbnail
// of size 0 is left out, since reading would discard it anyway.
bool ZuMoxReaderMox::WriteThumbnail(ZuMoxThumbnail* thumbnail)
{
    if (!thumbnail || thumbnail->GetSize() == 0 || !m_file)
        return true;
    ZuMox& file = *m_file;
    file.BeginField("Thumbnail");
    file.OpenFieldBlock();
    file.WriteIntField("Version", 100);
    file.WriteIntField("Format", thumbnail->GetDataFormat());
    file.WriteIntField("Size", thumbnail->GetSize());
    file.WriteIntField("ImageEncoding", 0);
    file.BeginField("ImageData");
    // As many values as the buffer holds.
    const unsigned char* pixels = thumbnail->GetThumbnailImage();
    // Without an image the "ImageData" field is written with no values, and a reader then fills
    // its buffer with zeros.
    int bytes = pixels ? thumbnail->GetSizeInBytes() : 0;
    for (int i = 0; i < bytes; ++i)
        file.WriteValueInt(pixels[i]);
    file.EndField();
    file.EndFieldBlock();
    return true;
}

}  // namespace moxsdk_2005_08_beta1

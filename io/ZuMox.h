#pragma once

#include <cstdint>

#include "base/IZuFieldFile.h"
#include "base/ZuArrayTemplate.h"
#include "base/ZuError.h"
#include "base/ZuLocalTime.h"
#include "base/ZuNameMap.h"
#include "base/ZuString.h"
#include "base/ZuTime.h"
#include "io/ZuMoxFormat.h"

class ZuChainedFile;

namespace moxsdk_2005_08_beta1 {

class ZuMoxFieldInstance;
class ZuMoxFieldList;
class ZuMoxHeaderInfo;

// File-id mixing: each byte takes the text's byte and the previous result.
void ZuMoxMixFileId(unsigned char* bytes, const unsigned char* text);
void ZuMoxUnmixFileId(unsigned char* bytes, const unsigned char* text);
// The form in which a password is stored in a section.
void ZuMoxScramblePassword(const unsigned char* in, int length, unsigned char* out);
void ZuMoxUnscramblePassword(const unsigned char* in, int length, unsigned char* out);

// major = version / 1000, minor = (version % 1000) / 100, revision = version % 100.
void SplitFileVersion(int version, int* major, int* minor, int* revision);

// The MOX field file: named fields holding typed values, with nested blocks,
// in a binary or an ascii encoding, divided into sections of which one is open
// at a time. A binary file may carry a password and an encrypted layer.
//
// Reading goes through an index per block (ZuMoxFieldList): find a field by
// name, read its values, enter and leave its block, end it. Writing produces
// the tree in document order. The error is sticky: once set, every write does
// nothing until a caller clears the object GetError gives. Reads never fail:
// absent fields and values give defaults or zeros.
class ZuMox : public IZuFieldFile
{
public:
    enum EError
    {
        eErrorCorrupted,
        eErrorVersionNotSupportedYet,
        eErrorVersionNotSupportedAnymore,
        eErrorFileNotOpened,
        eErrorFileNotCreated,
        eErrorDirectoryNotCreated,
        eErrorCrcCheckFailed,
        eErrorSectionDoesNotExist,
        eErrorOperationCanceled,
        eErrorCountError,
        eErrorInvalidData,
        eErrorNoSpaceLeft,
        eErrorReadError,
        eErrorCount
    };
    enum EOpenMode
    {
        eOpenReadOnly = 0,
        eOpenCreated = 1,
        eOpenReadWrite = 2
    };

    ZuMox();
    ~ZuMox() override;

    // Opening, creating, sections, closing.
    // Appends ".mox" unless the path has that extension; reads the project
    // file of a data directory beside the file when there is one. Strict
    // detection: a file with neither header is refused. Every open of an
    // ascii file indexes its one section and refuses a text cut short
    // (error 0, "File is corrupted " and the path).
    bool FileOpen(const char* path, bool checkCrc, bool openFirstSection, ZuMoxHeaderInfo* headerInfo);
    // The path as given; a file with neither header is read as ascii of version 1000.
    bool FileOpenDirect(const char* path, bool checkCrc, bool openFirstSection, ZuMoxHeaderInfo* headerInfo);
    // As FileOpenDirect, but only a regular file, read-only: nothing is ever
    // written into it, and a FIFO or device named there does not block.
    bool FileOpenReadOnly(const char* path, bool checkCrc, bool openFirstSection, ZuMoxHeaderInfo* headerInfo);
    // The caller's buffer, never grown; strict detection.
    bool FileOpenMemory(void* buffer, int size, bool checkCrc, bool openFirstSection, ZuMoxHeaderInfo* headerInfo);
    bool FileCreate(const char* path, bool binary, bool encrypted, ZuMoxHeaderInfo* headerInfo);
    // As FileCreate, with the creation time as it is, the path as given and
    // nothing deleted first.
    bool FileCreateAt(const char* path, bool binary, bool encrypted, ZuMoxHeaderInfo* headerInfo);
    bool OpenFirstSection();
    // Section index + 1.
    bool OpenAppendedSection(int index);
    // Binary files being created or opened for update, while no section is open.
    bool OpenNewSection(bool replaceLast);
    bool FinishSection();
    bool RemoveLastSection();
    // A file being created replaces the file of its name only here, and only
    // when it carries no error; until then that file stays as it was.
    bool FileClose();
    // Closes a file being created without putting it in place: the file of
    // its name stays as it was. Other files close as with FileClose.
    bool FileAbandon();
    // The failed write that set error 11 met a full disk or a size limit,
    // not another fault; kept until the next open or create.
    bool IsOutOfSpace() const { return m_outOfSpace; }
    // An update of several writes into an existing file that stands or falls
    // as one: the undo of each new section and of the old-file update nest
    // inside it. Only a binary file opened for update on disk, not encrypted
    // and without an error; false otherwise, and nothing to end.
    bool BeginUpdate();
    // Kept when keep is true and the file carries no error; otherwise the
    // file gets back its length and every byte it had when the update began,
    // and its section table. True when kept; false without an update.
    bool EndUpdate(bool keep);
    bool IsUpdating() const { return m_update.active; }
    // The kind of file an update may write into, held or not.
    bool IsUpdatable();
    // While held, a file opened for update is written no more than a
    // read-only one: finishing section 0 of an old file leaves it as it is,
    // and updates, new sections and cuts are refused. Kept across opens.
    void HoldWrites(bool hold) { m_writesHeld = hold; }
    // Walking the section footers back from the end of the file finds every
    // section of the table where it starts, down to the first section's
    // footer: nothing was cut off the end and no footer between is damaged.
    bool IsSectionTableWhole();

    // Protection of the open section.
    // The open section carries a password that no CheckPassword matched yet.
    bool IsPasswordProtected() const { return m_passwordPresent; }
    bool CheckPassword(const char* password);
    // Only at the top level of a binary section, the one place readers look;
    // false, with nothing written, inside a block.
    bool WriteNodeId(const char* password);

    // Field navigation.
    bool FindField(const char* name) override;
    bool FindFieldInstance(const char* name, int instance);
    int GetFieldCount();
    const char* GetFieldName(int index);
    int GetFieldInstanceCount(const char* name);
    // The instance FindField takes next.
    int GetFieldReadCursor(const char* name);
    bool SelectField(int index, int instance);
    bool EndReadField() override;
    bool EnterFieldBlock() override;
    bool LeaveFieldBlock() override;
    int ResetFieldBlock();
    bool FieldHasBlock() override;

    // Values of the current instance, each moving the value cursor on.
    int GetFieldValueCount();
    int GetRemainingValueCount() override;
    char GetValueType();
    char GetNextValueType() override;
    char ReadValueChar() override;
    const char* ReadValueString() override;
    int ReadValueInt();
    std::int64_t ReadValueInt64();
    float ReadValueFloat();
    double ReadValueDouble() override;
    const void* ReadValueBytes(int* length);
    void ReadValueFloats(float* out, int count);
    void ReadValueDoubles(double* out, int count);
    ZuTime ReadValueTime() override;
    void ReadValueTimeSpan(ZuTime* start, ZuTime* stop);
    // An int, true when not 0.
    bool ReadValueBool();
    // The next three or four values as doubles, 0 for those missing.
    void ReadValueVector3(double out[3]);
    void ReadValueVector4(double out[4]);

    // Whole fields: find, the first values, end; the default when absent.
    char ReadFieldChar(const char* name, char defaultValue) override;
    const char* ReadFieldString(const char* name, const char* defaultValue) override;
    int ReadFieldInt(const char* name, int defaultValue) override;
    std::int64_t ReadFieldInt64(const char* name, std::int64_t defaultValue);
    float ReadFieldFloat(const char* name, float defaultValue);
    double ReadFieldDouble(const char* name, double defaultValue);
    bool ReadFieldFloatArray(const char* name, float* out, const float* defaults, int count);
    bool ReadFieldDoubleArray(const char* name, double* out, const double* defaults, int count);
    bool ReadVector3Field(const char* name, double out[3], const double defaults[3]);
    bool ReadVector4Field(const char* name, double out[4], const double defaults[4]);
    bool ReadFieldBool(const char* name, bool defaultValue);
    const void* ReadFieldBytes(const char* name, int* length);
    ZuTime ReadFieldTime(const char* name);
    void ReadFieldTimeSpan(const char* name, ZuTime* start, ZuTime* stop);

    // Writing.
    void BeginField(const char* name) override;
    void WriteValueChar(char value) override;
    void WriteValueInt(int value) override;
    void WriteValueInt64(std::int64_t value);
    void WriteValueFloat(float value);
    void WriteValueDouble(double value) override;
    // An ascii string cannot hold a quote or a line end: such a text is
    // refused with error 10, as it would not read back.
    void WriteValueString(const char* text) override;
    void WriteValueTime(ZuTime time) override;
    void WriteValueTimeSpan(ZuTime start, ZuTime stop);
    void WriteValueVector4(const double values[4]);
    void WriteValueZuString(ZuString text) { WriteValueString(text.IsValid() ? text.Buffer() : ""); }
    void WriteValueVector3(const double values[3]);
    void WriteVector3Field(const char* name, const double values[3]);
    // Binary: the raw value's code and length; exactly length bytes must follow
    // through WriteRawBytes.
    bool BeginRawValue(int length);
    bool WriteRawBytes(const void* data, int length);
    bool WriteValueBytes(const void* data, int length);
    void EndField() override;
    void OpenFieldBlock() override;
    void CloseFieldBlock() override;
    void EndFieldBlock();
    void OpenTypedFieldBlock(const char* name, const char* value, const char* type);
    void WriteCharField(const char* name, char value);
    void WriteIntField(const char* name, int value);
    void WriteDoubleField(const char* name, double value);
    void WriteStringField(const char* name, const char* value);
    void WriteBytesField(const char* name, const void* data, int length);
    void WriteComment(const char* text);
    void WriteIndent();
    // The name as the ascii encoding writes it: quoted when it holds a
    // separator or blank, a lone quote at one end matched.
    static ZuString QuoteName(const char* name);

    // Directories beside the file, named after it. The file path with its
    // extension replaced and a separator appended, when that directory
    // exists or, with create, once it was made (error 5 when that failed);
    // else empty.
    ZuString GetSiblingDirectory(bool create, const char* extension);
    // The ".ptd" directory that makes the file a project.
    ZuString GetDataDirectory(bool create);
    // The ".ptm" directory that embedded media are extracted into.
    ZuString GetMediaDirectory(bool create);

    // Paths of files a scene refers to, against the folder (the data
    // directory of a project, else the file's folder). Each text lives in the
    // object until the next call of any of the three.
    // The name joined to the folder.
    const char* GetDataFilePath(const char* name);
    // The path relative to the folder.
    const char* GetDataRelativePath(const char* path);
    // The file path relative to the folder: the form in which scenes store
    // media file names.
    const char* GetMediaFilePath(const char* path);

    // Media embedded as raw values. Binary files only, while a field is open:
    // the file at path, else at alternativePath, as one raw value; a path
    // already embedded or extracted through this object adds no value (true).
    bool WriteValueEmbeddedFile(const ZuString& path, const ZuString& alternativePath);
    // With the field that holds the media current and its value cursor on the
    // raw value: writes the value as a new file named after fileName (its name
    // part alone) in folder, else in the media directory, else, for a file
    // without a path, in a private temporary folder; a name another source
    // took goes to a numbered sub-folder. A file that is there already is
    // taken as it is and nothing is written. On success fileName becomes the
    // file's path, relativeName its stored form (GetMediaFilePath), and
    // extracted (when given) tells whether the value was written. False, the
    // names untouched, for an empty value or when no file could be had.
    virtual bool ExtractEmbeddedMedia(ZuString& fileName, ZuString& relativeName, const char* folder,
                                      bool* extracted);
    // folder + name, or folder + "n/" + name with the first n from 1 on that
    // no media of this object took; with create that sub-folder is made.
    void MakeUniqueMediaPath(const ZuString& folder, const ZuString& name, ZuString& target, bool create);
    // An extraction was asked for since the file was opened or created.
    bool GetMediaExtracted() const { return m_mediaExtracted; }

    // Safe save: a writer writes the new file under the temporary name, and
    // the commit puts it in the place of the old one. The name is the path
    // with ".mox" when it lacks it, then with the extension ".tmp"; it lives
    // in the object until the next call.
    const char* GetSafeSaveTempName(const char* path);
    // Replaces the file at path (".mox" appended when it lacks it) by its
    // temporary file, and removes the old file's project directory. A failure
    // leaves the old file in place and gives its text in message (when given).
    bool CommitSafeSave(const char* path, ZuString* message);

    // Status.
    int GetErrorCode() const { return m_error.GetCode(); }
    const char* GetErrorText() const { return m_error.GetText(); }
    ZuError* GetError() { return &m_error; }
    bool IsBinary() override { return m_binary; }
    int GetSectionVersion(int sectionIndex) override;
    int GetCurrentSection() override { return m_currentSection; }
    int GetSectionCount() const { return m_sectionVersions.GetCount(); }
    // The length of the open stream in bytes; 0 without one.
    std::int64_t GetStreamLength() { return StreamLength(); }
    int GetAppendedSectionCount() const;
    // Reads 16 bytes at the position and goes back; the count read.
    int PeekBytes(void* buffer);
    int GetVersion() const { return m_version; }
    int GetOpenMode() const { return m_openMode; }
    bool IsEncrypted() const { return m_encrypted; }
    bool IsByteSwapped() const { return m_byteSwap; }
    const char* GetFilePath() const { return m_filePath; }
    const char* GetFolder() const { return m_folder; }
    const char* GetFileName() const { return m_fileName; }
    const char* GetStreamPath() const { return m_streamPath; }
    // The time the file ids derive from: set by creating, read with a section.
    const ZuLocalTime& GetCreationTime() const { return m_creationTime; }
    void SetCreationTime(const ZuLocalTime& time) { m_creationTime = time; }

private:
    // One nesting level of the binary writer: the record being written there.
    struct Level
    {
        std::int64_t start;  // 0 when no record is started
        std::uint32_t count;
        std::uint32_t length;
    };
    // Where an update of an existing file began, so a failed write can be undone.
    struct Rollback
    {
        bool active;
        std::int64_t length;         // the file's length before the update
        std::int64_t restoreAt;      // where saved bytes go back
        unsigned char* saved;        // bytes the update overwrote or cut
        std::int64_t savedLength;
    };
    // The undo of an update bracket: the bytes from restoreAt to the length
    // the file had, as they were; every write inside it happens at restoreAt
    // or later.
    struct Update
    {
        bool active;
        std::int64_t length;
        std::int64_t restoreAt;
        unsigned char* saved;
    };

    // ".mox" appended unless the path has that extension (or, with keepTmp, ".tmp").
    static ZuString WithMoxExtension(const char* path, bool keepTmp);

    // Lifecycle (opening, sections).
    bool Prepare();
    void FullReset();
    void ResetSectionState();
    bool OpenStream(const char* path);
    bool OpenDirect(const char* path, bool readOnly, bool checkCrc, bool openFirstSection,
                    ZuMoxHeaderInfo* headerInfo);
    bool Detect(bool strict, bool checkCrc, ZuMoxHeaderInfo* headerInfo);
    bool Create(const char* path, bool binary, bool encrypted, ZuMoxHeaderInfo* headerInfo, bool fresh);
    bool CreateSteps(ZuMoxHeaderInfo* headerInfo);
    bool OpenSection(int index);
    // An ascii file is read whole at its open (its one section's index is
    // kept), so that a text cut short is refused there.
    bool IndexAsciiSection();
    bool AppendSection(std::int64_t position);
    bool UpdateOldFile();
    bool BeginRollback(std::int64_t restoreAt);
    void EndRollback(bool undo);
    // Keeps the bytes from position up to the bracket's restore point, so
    // that an update inside the bracket may change them.
    bool WidenUpdate(std::int64_t position);
    void ForgetUpdate();
    bool ReadBytesAt(std::int64_t position, unsigned char* bytes, std::int64_t count);
    bool WriteBytesAt(std::int64_t position, const unsigned char* bytes, std::int64_t count);
    void RefuseVersion();
    std::int64_t StreamLength();
    std::int64_t SectionLimit(int index);

    // Binary encoding.
    bool DetectBinaryHeader();
    bool WriteBinaryHeader();
    bool WriteSectionFooter(std::int64_t sectionStart, int version);
    bool ReadSectionFooter(std::int64_t end, std::int64_t* sectionStart, int* version);
    bool BuildSectionTable(std::int64_t firstStart);
    void CompleteRecord(int level, std::int64_t end);
    void WriteNullRecord();

    // Ascii encoding.
    bool DetectAsciiHeader();
    bool WriteAsciiHeader();
    void WriteAsciiValue(const char* text, bool isString);

    // Header extension, file id, protection.
    bool WriteHeaderExtension(ZuMoxHeaderInfo* headerInfo);
    bool ReadHeaderExtension(std::int64_t* position, ZuMoxHeaderInfo* headerInfo);
    bool WriteFileIdFields();
    bool WriteSectionEnd();
    bool CheckFileId();
    void ReadPasswordField();
    bool WriteKeyBlock(unsigned char* key);
    bool ReadKeyBlock(std::int64_t position, unsigned char* key);
    bool CheckStreamCrc();
    void ForgetPassword();
    bool StorePassword(const unsigned char* scrambled, int length);

    // Media.
    ZuString MediaFolder(const char* folder);
    ZuString PrivateMediaFolder();
    bool IsMediaName(const char* name) const;
    void AddMediaName(const char* name, const ZuString* target);
    void ClearMediaNames();
    // The relative paths are taken against the folder with a final separator.
    ZuString FolderBase() const;

    // Writing through the top layer, with the error checks of every write.
    bool CanWrite() const;
    bool Put(const void* data, int size);
    void PutText(const char* text);
    // Counts a value of that body size in the open field; false when nothing may be written.
    bool BeginValue(std::uint32_t bodySize);
    void WriteStringValue(const char* text, std::size_t length);
    void CheckStream();
    // The close of FileClose and FileAbandon: a created file is put in place when keep is set.
    bool CloseFile(bool keep);
    // Error 11 after a failed write, with the prefix and the path when the file did not run out of space.
    void SetStreamWriteError(const char* prefix = "Unable to write file ");
    void WriteBinaryValue(char code, const void* body, int size);
    // A number as its bit pattern in the file's byte order, or as the text format writes.
    template <class Bits, class Format>
    void WriteNumber(char code, Bits bits, Format format);
    void SetWriteError(const char* text);
    // The code with prefix and the path in the form its user writes it.
    void SetPathError(int code, const char* prefix, const char* path);
    // Error 0 for a block that does not parse; a text cut short names the file.
    void SetCorrupted(const ZuMoxFieldList* list);

    ZuMoxFieldInstance* CurrentInstance();
    // The current instance with the value cursor taken into index, or null.
    ZuMoxFieldInstance* TakeValue(int* index);
    template <class T, class Read>
    T ReadWholeField(const char* name, T defaultValue, Read read);
    template <class T>
    void ReadValueArray(T* out, int count, int (ZuMoxFieldInstance::*read)(int, T*, int) const);
    template <class T>
    bool ReadFieldArray(const char* name, T* out, const T* defaults, int count, void (ZuMox::*read)(T*, int));

    int m_version;
    int m_openMode;
    ZuChainedFile* m_bottom;
    ZuChainedFile* m_top;
    bool m_binary;
    bool m_byteSwap;
    bool m_encrypted;
    bool m_memory;  // the bottom layer is a caller's buffer
    bool m_writesHeld;
    ZuString m_folder;
    ZuString m_filePath;
    ZuString m_fileName;
    ZuString m_streamPath;
    ZuArrayTemplate<std::int64_t> m_sectionOffsets;
    ZuArrayTemplate<int> m_sectionVersions;
    int m_currentSection;
    bool m_sectionBeingWritten;
    ZuLocalTime m_creationTime;
    bool m_passwordPresent;
    unsigned char* m_storedPassword;  // scrambled, as the file holds it; may hold zeros
    int m_storedPasswordLength;
    // Sources and targets of embedded and extracted media; a source's value
    // is the target it went to (owned in m_mediaTargets), when there is one.
    ZuNameMap m_mediaNames;
    ZuArrayTemplate<ZuString*> m_mediaTargets;
    bool m_mediaExtracted;
    ZuString m_privateMediaFolder;  // made once, on first need, and kept
    ZuString m_resultPath;
    ZuString m_safeSaveName;
    bool m_outOfSpace = false;
    // A created file whose data directory goes once the file is in place.
    bool m_removeDataDirectory = false;
    ZuMoxFieldList* m_rootList;
    ZuMoxFieldList* m_currentList;
    ZuMoxFieldList* m_firstSectionList;  // section 0's index, held between openings
    // Writer state.
    int m_valueCount;  // 0: no field open; 1 after BeginField; one more per value
    int m_level;
    Level m_levels[ZuMoxMaxNestingLevels];
    int m_indent;
    int m_continuationIndent;
    int m_column;
    Rollback m_rollback;
    Update m_update;
    ZuArrayTemplate<std::int64_t> m_updateOffsets;
    ZuArrayTemplate<int> m_updateVersions;
    ZuError m_error;

    static const char* const s_errorTexts[eErrorCount];

    ZuMox(const ZuMox&) = delete;
    ZuMox& operator=(const ZuMox&) = delete;
};

}  // namespace moxsdk_2005_08_beta1

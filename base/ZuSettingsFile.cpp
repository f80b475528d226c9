/*
 * Keeps settings as text, in sections of key and value lines. An object that holds a table reads
 * the file once, works in memory and writes changes back in its destructor; without a table, each
 * read scans the file and each write copies it line by line. Both kinds of write fill a temporary
 * file that takes the settings file's name at the end. The folders are process-wide, and an object
 * fixes its paths when it is constructed.
 */
#include "base/ZuSettingsFile.h"

#include "base/ZuHeap.h"
#include "base/ZuNameMap.h"
#include "base/ZuSystem.h"
#include "platform/os/OsDirectory.h"
#include "platform/os/OsFile.h"
#include "platform/os/OsPath.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The getters hand out references to these texts, so a reference taken earlier shows the text set
// later.
ZuString& FolderText(int which)
{
    static ZuString folders[3];
    return folders[which];
}

enum
{
    ApplicationFolder,
    ExtraFolder,
    SettingsFolder
};

constexpr int PathBufferSize = 1024;

// The cast keeps bytes from 128 up, as in UTF-8 text, from counting as blank where char is signed.
// The closing zero does count, so loops over zero-ended text test for it first.
bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) < '!';
}

char Fold(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (Fold(*text) != Fold(*prefix))
            return false;
    return true;
}

bool EqualNoCase(const char* text, int length, const char* other)
{
    return int(std::strlen(other)) == length && StartsWithNoCase(text, other);
}

// One line of any length with its line end; "\r\n" reads as "\n", as a
// text stream does. False at the end of the file.
bool ReadLine(sbos::File* file, ZuString& line)
{
    line.Empty();
    char chunk[4096];
    bool any = false;
    while (sbos::FileReadLine(file, chunk, sizeof chunk)) {
        any = true;
        line += chunk;
        if (line.GetLen() > 0 && line[line.GetLen() - 1] == '\n')
            break;
    }
    int n = line.GetLen();
    if (n >= 2 && line[n - 2] == '\r' && line[n - 1] == '\n')
        line = line.Left(n - 2) + "\n";
    return any;
}

// The line without its comment.
ZuString Uncommented(const ZuString& line)
{
    // Nothing is quoted: "path = a;b" leaves "path = a".
    int semicolon = line.Find(';');
    return semicolon < 0 ? line : line.Left(semicolon);
}

// A section line's name: between the first '[' and the first ']' after it.
bool SectionName(const ZuString& text, ZuString& name)
{
    // The bracket need not open the line, and callers test for a section before a key: "size =
    // [3]" names section "3".
    int open = text.Find('[');
    int close = open < 0 ? -1 : text.Find(']', open + 1);
    if (close < 0)
        return false;
    name = text.Mid(open + 1, close - open - 1);
    return true;
}

// Characters below '!' off both ends.
ZuString Trimmed(const char* text, int length)
{
    int first = 0;
    while (first < length && IsBlank(text[first]))
        ++first;
    while (length > first && IsBlank(text[length - 1]))
        --length;
    return ZuString(text + first, length - first);
}

// A key line: the key before its first '=', the value after it (leading
// '=' characters off too), both trimmed.
bool KeyLine(const ZuString& text, ZuString& key, ZuString& value)
{
    // " Width == 80" gives "Width" and "80". A later '=' stays in the value, so "a = b = c" gives
    // "b = c".
    int equals = text.Find('=');
    if (equals < 0)
        return false;
    key = Trimmed(text, equals);
    const char* rest = text.Buffer() + equals + 1;
    while (*rest == '=' || (*rest && IsBlank(*rest)))
        ++rest;
    value = Trimmed(rest, int(std::strlen(rest)));
    return true;
}

bool HasText(const ZuString& text)
{
    for (int i = 0; i < text.GetLen(); ++i)
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n')
            return true;
    return false;
}

// The user's configuration folder for settings, made on first use.
ZuString DefaultSettingsFolder()
{
    char config[sbos::PathMax + 1];
    if (!sbos::GetUserConfigFolder(config, sizeof config))
        return ZuString();
    ZuString folder(config);
    folder += "/scenebridge";
    sbos::CreateDirectory(folder, true);
    return folder;
}

// "folder/computer.rest" for '@' names, else "folder/name"; empty when longer
// than the path buffer: a cut path would name another file.
ZuString FormatPath(const ZuString& folder, const char* computer, const char* rest)
{
    ZuString path = folder;
    path += '/';
    if (computer) {
        path += computer;
        path += '.';
    }
    path += rest;
    return path.GetLen() < PathBufferSize && path.IsValid() ? path : ZuString();
}

using KeyMap = ZuNameMap;

// The table maps each section name to a KeyMap, whose values are zero-ended texts from the Zu
// heap. Both levels are stored as plain pointers, which FreeTable has to release.
KeyMap* SectionOf(ZuNameMap* table, const char* section)
{
    return section ? static_cast<KeyMap*>(table->Find(section)) : nullptr;
}

// A rewrite target: a new file beside the settings file, which takes the
// file's name once it is complete.
class Rewrite
{
public:
    // Only the folder and the file name of the backup path are used, as the place and the prefix
    // of the temporary file; the backup path itself is not written.
    explicit Rewrite(const ZuString& backupPath)
    {
        ZuString folder = backupPath.Left(backupPath.ReverseFind('/'));
        ZuString prefix = backupPath.Mid(backupPath.ReverseFind('/') + 1) + ".";
        mFile = sbos::FileCreateTemp(folder, prefix, mName, sizeof mName);
    }
    ~Rewrite()
    {
        if (mFile) {
            sbos::FileClose(mFile);
            sbos::RemoveFile(mName);
        }
    }
    Rewrite(const Rewrite&) = delete;
    Rewrite& operator=(const Rewrite&) = delete;

    bool IsOpen() const { return mFile != nullptr; }
    void Put(const char* text)
    {
        size_t n = std::strlen(text);
        // One failed write sticks: later texts are skipped and ReplaceFile refuses the result.
        mWritten = mWritten && sbos::FileWrite(mFile, text, n) == n;
    }
    // False, and the old file in place, when anything failed.
    bool ReplaceFile(const char* path)
    {
        // Closing comes before the rename because buffered text may reach the disk, and fail, only
        // then. The null handle keeps the destructor from closing it again.
        bool closed = sbos::FileClose(mFile);
        mFile = nullptr;
        if (closed && mWritten && sbos::RenameFile(mName, path))
            return true;
        sbos::RemoveFile(mName);
        return false;
    }

private:
    sbos::File* mFile = nullptr;
    char mName[sbos::PathMax + 1] = {};
    bool mWritten = true;
};

} // namespace

const ZuString& ZuGetApplicationFolder()
{
    return FolderText(ApplicationFolder);
}

void ZuSetApplicationFolder(const char* folder)
{
    FolderText(ApplicationFolder) = folder ? folder : "";
}

const ZuString& ZuGetExtraFolder()
{
    return FolderText(ExtraFolder);
}

void ZuSetExtraFolder(const char* folder)
{
    FolderText(ExtraFolder) = folder ? folder : "";
}

const ZuString& ZuGetSettingsFolder()
{
    return FolderText(SettingsFolder);
}

void ZuSetSettingsFolder(const char* folder)
{
    FolderText(SettingsFolder) = folder ? folder : "";
}

ZuSettingsFile::ZuSettingsFile(const char* name, bool load) : mTable(nullptr), mChanged(false)
{
    const ZuString& folder = ZuGetSettingsFolder();
    MakePaths(name, folder.IsEmpty() ? DefaultSettingsFolder() : folder);
    if (load)
        Load();
}

ZuSettingsFile::ZuSettingsFile(const char* name, const char* folder) : mTable(nullptr), mChanged(false)
{
    MakePaths(name, ZuString(folder ? folder : ""));
}

ZuSettingsFile::~ZuSettingsFile()
{
    if (mTable && mChanged)
        WriteTable();
    FreeTable();
}

void ZuSettingsFile::MakePaths(const char* name, const ZuString& folder)
{
    // Empty paths are how the other methods know that there is no file.
    if (!name || folder.IsEmpty())
        return;
    // On computer "host" the name "@App.txt" becomes "folder/host.App.txt". The computer name is
    // cleaned first because a separator in it would lead to another folder.
    if (name[0] == '@') {
        char computerName[256];
        ZuGetComputerName(computerName, 255);
        ZuString computer = ZuMakePathSafeName(computerName);
        mPath = FormatPath(folder, computer, name + 1);
        mBackupPath = FormatPath(folder, computer, "backupfile.txt");
    } else {
        mPath = FormatPath(folder, nullptr, name);
        mBackupPath = FormatPath(folder, nullptr, "backupfile.txt");
    }
    if (mPath.IsEmpty() || mBackupPath.IsEmpty()) {
        mPath.Empty();
        mBackupPath.Empty();
    }
}

void ZuSettingsFile::Load()
{
    // The table stays even when the file cannot be opened, so values can still be set and a new
    // file written at the end.
    mTable = new (std::nothrow) ZuNameMap(20);
    sbos::File* file = mTable && !mPath.IsEmpty() ? sbos::FileOpen(mPath, "rt") : nullptr;
    if (!file)
        return;
    ZuString line, section, key, value;
    bool inSection = false;
    while (ReadLine(file, line)) {
        // Lines before the first section are skipped, and of a repeated key the first value wins.
        // Comments and sections without keys do not enter the table, so they are gone once it is
        // written back.
        ZuString text = Uncommented(line);
        if (SectionName(text, section))
            inSection = true;
        else if (inSection && HasText(text) && KeyLine(text, key, value) && !Lookup(mTable, section, key, nullptr))
            SetTableValue(section, key, value);
    }
    sbos::FileClose(file);
    // SetTableValue marked the table changed while loading; without this reset, merely loading a
    // file with values would rewrite it on destruction.
    mChanged = false;
}

const char* ZuSettingsFile::Lookup(ZuNameMap* table, const char* section, const char* key, const char* defaultValue)
{
    KeyMap* keys = table ? SectionOf(table, section) : nullptr;
    const char* value = keys && key ? static_cast<const char*>(keys->Find(key)) : nullptr;
    return value ? value : defaultValue;
}

// With a table, a found value points into it and lasts until that key is set again or the table is
// freed. Without one, the result points into mValue, which the next call overwrites.
const char* ZuSettingsFile::GetValue(const char* section, const char* key, const char* defaultValue)
{
    if (mTable)
        return Lookup(mTable, section, key, defaultValue);
    mValue = defaultValue ? defaultValue : "";
    sbos::File* file = section && key && !mPath.IsEmpty() ? sbos::FileOpen(mPath, "rt") : nullptr;
    bool found = false;
    if (file) {
        ZuString line, name;
        bool searching = false;
        while (!found && ReadLine(file, line)) {
            ZuString text = Uncommented(line);
            if (SectionName(text, name)) {
                searching = StartsWithNoCase(name, section);
                continue;
            }
            const char* start = text.Buffer();
            while (*start && IsBlank(*start))
                ++start;
            if (!searching || !StartsWithNoCase(start, key))
                continue;
            const char* rest = start + std::strlen(key);
            while (*rest == '=' || (*rest && IsBlank(*rest)))
                ++rest;
            mValue = Trimmed(rest, int(std::strlen(rest)));
            found = true;
        }
        sbos::FileClose(file);
    }
    // Null means a missing key only when no default was given; SetDefaultValue relies on this to
    // decide whether to write.
    return found || defaultValue ? mValue.Buffer() : nullptr;
}

bool ZuSettingsFile::SetTableValue(const char* section, const char* key, const char* value)
{
    KeyMap* keys = SectionOf(mTable, section);
    if (!keys) {
        keys = new (std::nothrow) KeyMap(20);
        int before = mTable->GetCount();
        if (!keys || mTable->Add(section, keys) == before) {
            delete keys;
            return false;
        }
    }
    size_t size = std::strlen(value) + 1;
    // The copy is made before the old text is freed, so a failed allocation keeps the old value,
    // and value may itself point to the stored text.
    char* copy = static_cast<char*>(ZuHeapRealloc(nullptr, size));
    if (!copy)
        return false;
    std::memcpy(copy, value, size);
    int index = -1;
    if (keys->Find(key, &index)) {
        void*& stored = keys->GetValueRef(index);
        ZuHeapFree(stored);
        stored = copy;
    } else if (int before = keys->GetCount(); keys->Add(key, copy) == before) {
        ZuHeapFree(copy);
        return false;
    }
    mChanged = true;
    return true;
}

bool ZuSettingsFile::SetValue(const char* section, const char* key, const char* value, const char* comment)
{
    if (!section || !key || !value)
        return false;
    // The table has no place for comments, so comment is dropped here.
    if (mTable)
        return SetTableValue(section, key, value);
    if (mPath.IsEmpty())
        return false;

    ZuString newLine(key);
    newLine += " = ";
    newLine += value;
    if (comment) {
        newLine += " ; ";
        newLine += comment;
    }
    newLine += "\n";
    ZuString sectionLine = ZuString("[") + section + "]\n";

    // Setting z = 3 in section A of a file with [A], x = 1, [B], y = 2 copies [A] and x = 1,
    // writes z = 3 on reaching [B], then copies the rest.
    Rewrite out(mBackupPath);
    if (!out.IsOpen())
        return false;
    sbos::File* in = sbos::FileOpen(mPath, "rt");
    if (!in) {
        out.Put(sectionLine);
        out.Put(newLine);
        out.Put("\n");
        return out.ReplaceFile(mPath);
    }

    bool inTarget = false;
    bool sawTarget = false;
    bool written = false;
    // Blank lines are dropped, and one goes before each section line but the first.
    bool first = true;
    ZuString line, name, lineKey, lineValue;
    while (ReadLine(in, line)) {
        ZuString text = Uncommented(line);
        if (SectionName(text, name)) {
            int open = text.Find('[');
            bool isTarget = EqualNoCase(text.Buffer() + open + 1, name.GetLen(), section);
            // The target section ends without the key, so the new line closes it, ahead of the
            // blank line before the next section.
            if (!isTarget && inTarget && !written) {
                out.Put(newLine);
                written = true;
            }
            inTarget = isTarget;
            sawTarget = sawTarget || isTarget;
            if (!first)
                out.Put("\n");
            out.Put(line);
        } else if (inTarget && KeyLine(text, lineKey, lineValue) && lineKey.CompareNoCase(key) == 0) {
            // The whole line is replaced, its old comment included. A key that repeats in the
            // section has each of its lines replaced.
            out.Put(newLine);
            written = true;
        } else if (line.GetLen() >= 2) {
            out.Put(line);
        } else {
            // A bare line end has length 1. Skipping it leaves first unchanged, so a file starting
            // with blank lines still gets none before its first section.
            continue;
        }
        first = false;
    }
    sbos::FileClose(in);
    if (!sawTarget) {
        if (!first)
            out.Put("\n");
        out.Put(sectionLine);
    }
    // Still unwritten when the target is the last section and lacks the key, or was just added
    // above.
    if (!written)
        out.Put(newLine);
    return out.ReplaceFile(mPath);
}

bool ZuSettingsFile::SetDefaultValue(const char* section, const char* key, const char* value, const char* comment)
{
    return GetValue(section, key, nullptr) || SetValue(section, key, value, comment);
}

bool ZuSettingsFile::WriteTable() const
{
    if (mPath.IsEmpty())
        return false;
    Rewrite out(mBackupPath);
    if (!out.IsOpen())
        return false;
    for (int s = 0; s < mTable->GetCount(); ++s) {
        const char* section = nullptr;
        auto* keys = static_cast<KeyMap*>(mTable->GetAt(s, &section));
        if (s > 0)
            out.Put("\n");
        out.Put(ZuString("[") + section + "]\n");
        for (int k = 0; k < keys->GetCount(); ++k) {
            const char* key = nullptr;
            const char* value = static_cast<const char*>(keys->GetAt(k, &key));
            out.Put(ZuString(key) + " = " + value + "\n");
        }
    }
    return out.ReplaceFile(mPath);
}

void ZuSettingsFile::FreeTable()
{
    if (!mTable)
        return;
    // Freed from the inside out, since the table holds the pointers to the maps and the maps those
    // to the texts.
    for (int s = 0; s < mTable->GetCount(); ++s) {
        auto* keys = static_cast<KeyMap*>(mTable->GetAt(s));
        for (int k = 0; k < keys->GetCount(); ++k)
            ZuHeapFree(keys->GetAt(k));
        delete keys;
    }
    delete mTable;
    mTable = nullptr;
}

void ZuSettingsFile::Clear()
{
    // With a table only memory is emptied: pending changes are dropped, and the destructor leaves
    // the file alone unless a value is set again. Without one, the file itself is replaced by an
    // empty one.
    if (mTable) {
        FreeTable();
        mTable = new (std::nothrow) ZuNameMap(20);
        mChanged = false;
        return;
    }
    if (mPath.IsEmpty())
        return;
    sbos::RemoveFile(mPath);
    if (sbos::File* file = sbos::FileOpen(mPath, "wt+"))
        sbos::FileClose(file);
}

ZuString ZuMakePathSafeName(const char* name)
{
    ZuString safe;
    for (const char* c = name ? name : ""; *c; ++c)
        if (*c != '/' && *c != '\\' && *c != ':')
            safe += *c;
    // Separators have to go first because removing them can form new pairs of dots: "./." becomes
    // "..", then nothing, which gives "?".
    while (safe.FindAndReplace("..", ""))
        ;
    return safe.IsEmpty() ? ZuString("?") : safe;
}

int ZuReadDecimalCount()
{
    ZuSettingsFile settings("@Application.txt", false);
    // Read as atoi reads a number, without its undefined overflow.
    long long count = std::strtoll(settings.GetValue("NumericField", "Decimal", "2"), nullptr, 10);
    // Clamped before the cast to int, so that a huge number cannot wrap. "-3" gives 0, as does a
    // text without a number.
    return count < 0 ? 0 : count > ZuMaxDecimalCount ? ZuMaxDecimalCount : int(count);
}

// Read once per process: the settings folder has to be set before the first call, and later edits
// of the file have no effect.
int ZuGetDecimalCount()
{
    static const int count = ZuReadDecimalCount();
    return count;
}

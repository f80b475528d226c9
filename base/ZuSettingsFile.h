#pragma once

#include "base/ZuString.h"

class ZuNameMap;

// Process-wide folder texts, empty until set.
const ZuString& ZuGetApplicationFolder();
void ZuSetApplicationFolder(const char* folder);
const ZuString& ZuGetExtraFolder();
void ZuSetExtraFolder(const char* folder);
// While it is empty, settings files live in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config) under "scenebridge".
const ZuString& ZuGetSettingsFolder();
void ZuSetSettingsFolder(const char* folder);

// A sectioned text file of "key = value" lines, read and written either
// straight on the file for every call or through a table loaded at
// construction and written back when the object dies.
//
// ';' starts a comment; a line with a '[' and a later ']' starts a section;
// any other line with a '=' after a section line pairs a key and a value.
// Names compare without regard to ASCII case.
class ZuSettingsFile
{
public:
    // A name that starts with '@' is the computer's own file:
    // "folder/computer.rest". With load, the whole file is read into a table.
    ZuSettingsFile(const char* name, bool load);
    // The same names in another folder; no table.
    ZuSettingsFile(const char* name, const char* folder);
    ~ZuSettingsFile();
    ZuSettingsFile(const ZuSettingsFile&) = delete;
    ZuSettingsFile& operator=(const ZuSettingsFile&) = delete;

    // With a table: the stored value, else the default pointer itself.
    // Without: the value of the first key line that starts with key, in the
    // first section whose name starts with section; the result lives in the
    // object until the next call, and is the default (copied) or null when
    // the key is not found.
    const char* GetValue(const char* section, const char* key, const char* defaultValue);
    // Without a table the file is rewritten at once into a new file beside
    // it, which then replaces it; false when a file cannot be made or written.
    bool SetValue(const char* section, const char* key, const char* value, const char* comment);
    // True without writing when the key is already there.
    bool SetDefaultValue(const char* section, const char* key, const char* value, const char* comment);
    // With a table, empties it; without, leaves the file empty.
    void Clear();

    // The table lookup: the value, or the default pointer itself.
    static const char* Lookup(ZuNameMap* table, const char* section, const char* key, const char* defaultValue);

    const ZuString& GetFilePath() const { return mPath; }
    // The new files of a rewrite are named after this, with a unique suffix.
    const ZuString& GetBackupPath() const { return mBackupPath; }
    bool HasTable() const { return mTable != nullptr; }
    bool IsChanged() const { return mChanged; }

private:
    void MakePaths(const char* name, const ZuString& folder);
    void Load();
    bool SetTableValue(const char* section, const char* key, const char* value);
    bool WriteTable() const;
    void FreeTable();

    ZuString mPath;
    ZuString mBackupPath;
    ZuString mValue;
    ZuNameMap* mTable;
    bool mChanged;
};

// The name without separators, drive colons or "..", so that it stays one
// part of a path; "?" when nothing is left.
ZuString ZuMakePathSafeName(const char* name);

// Decimals of number texts, read once from "@Application.txt", section
// "NumericField", key "Decimal" (default 2), and kept for the process.
int ZuGetDecimalCount();
// The same reading without keeping it: 0 to ZuMaxDecimalCount.
constexpr int ZuMaxDecimalCount = 15;
int ZuReadDecimalCount();

#pragma once

#include "base/ZuString.h"
#include "platform/registry/Registry.h"

#include <cstdint>

// One connection to a registry hive and one open key below it. Every call
// keeps the system's result code as the last error; a null argument that
// must not be null gives 87 (invalid parameter) and false.
class ZuRegistryKey
{
public:
    ZuRegistryKey();
    // Frees the texts only: callers Close first.
    ~ZuRegistryKey() = default;
    ZuRegistryKey(const ZuRegistryKey&) = delete;
    ZuRegistryKey& operator=(const ZuRegistryKey&) = delete;

    // The classes-root and current-user hives are local only (a computer
    // name gives 6, invalid handle); other hives go through the remote
    // connect, which reaches the local machine for a null name.
    bool Connect(sbreg::Key hive, const char* computerName);
    bool CreateKey(const char* path, const char* className, uint32_t options, uint32_t access,
                   const void* securityAttributes, uint32_t* disposition);
    bool OpenKey(const char* path, uint32_t access);
    bool QueryInfo();
    bool QueryValue(const char* valueName, uint32_t* type, void* data, uint32_t* size);
    // False also when the value is not of the type read.
    bool ReadDword(const char* valueName, int* value);
    // Values of at most 2048 bytes; on failure the text is emptied.
    bool ReadString(const char* valueName, ZuString& text);
    bool SetValue(const char* valueName, uint32_t type, const void* data, uint32_t size);
    bool WriteDword(const char* valueName, int32_t value);
    bool WriteDword(const char* valueName, uint32_t value);
    bool WriteString(const char* valueName, const char* text);
    // Closes the key and the root; every field returns to its first state
    // unless closing the root fails.
    bool Close();

    sbreg::Key GetRootKey() const { return mRoot; }
    sbreg::Key GetKey() const { return mKey; }
    const ZuString& GetClassName() const { return mClassName; }
    const ZuString& GetComputerName() const { return mComputerName; }
    const ZuString& GetHiveName() const { return mHiveName; }
    const ZuString& GetPath() const { return mPath; }
    const sbreg::KeyInfo& GetInfo() const { return mInfo; }
    uint32_t GetLastError() const { return mLastError; }

    static constexpr int StringBufferSize = 2048;

private:
    bool Result(long code);
    void CloseOpenKey();

    sbreg::Key mRoot;
    sbreg::Key mKey;
    ZuString mClassName;
    ZuString mComputerName;
    ZuString mHiveName;
    ZuString mPath;
    sbreg::KeyInfo mInfo;
    uint32_t mLastError;
};

// Named values under the current user: a key path and a sub-key chosen at
// Open, then values addressed by a group (a further sub-key) and a name.
// Integers are REG_DWORD, a float is the REG_DWORD of its bits, texts REG_SZ.
class ZuRegistryValue
{
public:
    ZuRegistryValue() = default;
    ZuRegistryValue(const ZuRegistryValue&) = delete;
    ZuRegistryValue& operator=(const ZuRegistryValue&) = delete;

    // Creates (or opens) keyPath\subKey, or keyPath alone for an empty sub-key.
    bool Open(const char* keyPath, const char* subKey);
    bool Close();

    // Reads never create keys; the default when the key or value cannot be read.
    int ReadInt(const char* group, const char* valueName, int defaultValue);
    float ReadFloat(const char* group, const char* valueName, float defaultValue);
    ZuString& ReadString(const char* group, const char* valueName, const char* defaultText, ZuString& text);
    // Writes create a missing group key.
    bool WriteInt(const char* group, const char* valueName, int value);
    bool WriteFloat(const char* group, const char* valueName, float value);
    bool WriteString(const char* group, const char* valueName, const char* text);

    const ZuString& GetKeyPath() const { return mKeyPath; }
    const ZuString& GetSubKey() const { return mSubKey; }
    ZuRegistryKey& GetKey() { return mKey; }

private:
    ZuString FullPath() const;
    ZuString GroupPath(const char* group) const;
    bool OpenForWrite(const char* group);

    ZuString mKeyPath;
    ZuString mSubKey;
    ZuRegistryKey mKey;
};

// The process-wide value store.
ZuRegistryValue& ZuGetRegistryValue();

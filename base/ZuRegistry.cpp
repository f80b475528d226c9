/*
 * Wraps the system registry calls in two layers. The lower one holds a hive root and a single open
 * key below it, and keeps the last result code. The upper one joins a base path, a sub-key and a
 * group into one path and reopens that group's key for each read or write. Connecting must
 * therefore come first, and the open key is shared state that the next access replaces.
 */
#include "base/ZuRegistry.h"

#include "platform/os/OsSystem.h"

#include <cstring>

namespace {

const char* HiveName(sbreg::Key hive)
{
    switch (hive) {
    case sbreg::ClassesRoot:
        return "HKEY_CLASSES_ROOT";
    case sbreg::CurrentUser:
        return "HKEY_CURRENT_USER";
    case sbreg::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case sbreg::Users:
        return "HKEY_USERS";
    case sbreg::PerformanceData:
        return "HKEY_PERFORMANCE_DATA";
    case sbreg::CurrentConfig:
        return "HKEY_CURRENT_CONFIG";
    case sbreg::DynData:
        return "HKEY_DYN_DATA";
    default:
        return "Unknown";
    }
}

} // namespace

ZuRegistryKey::ZuRegistryKey() : mRoot(0), mKey(0), mInfo{}, mLastError(0)
{
}

// Turns a system code into true or false and keeps it as the last error, so a success also clears
// an earlier failure. CloseOpenKey does not pass its code through here and leaves the last error
// alone.
bool ZuRegistryKey::Result(long code)
{
    mLastError = uint32_t(code);
    return code == sbreg::Success;
}

void ZuRegistryKey::CloseOpenKey()
{
    if (mKey)
        sbreg::CloseKey(mKey);
    mKey = 0;
}

bool ZuRegistryKey::Connect(sbreg::Key hive, const char* computerName)
{
    // An earlier connection is closed first. If that fails, its root is kept and the new hive is
    // not tried.
    if (mRoot && !Close())
        return false;
    sbreg::Key root = 0;
    if (hive == sbreg::ClassesRoot || hive == sbreg::CurrentUser) {
        if (computerName)
            return Result(sbreg::InvalidHandle);
        root = hive;
    } else if (!Result(sbreg::ConnectRegistry(computerName, hive, &root))) {
        return false;
    }
    mRoot = root;
    char local[260] = {};
    mComputerName = computerName ? computerName : sbos::GetComputerName(local, sizeof local) ? local : "";
    mHiveName = HiveName(hive);
    // The two local hives made no system call that could set the last error, so success is
    // recorded here.
    return Result(sbreg::Success);
}

bool ZuRegistryKey::CreateKey(const char* path, const char* className, uint32_t options, uint32_t access,
                              const void*, uint32_t* disposition)
{
    // The old key goes first, so even a null path leaves no key open. mPath changes only on
    // success, and the class name and info are not refreshed here as they are in OpenKey.
    CloseOpenKey();
    if (!path)
        return Result(sbreg::InvalidParameter);
    uint32_t made = 0;
    if (!Result(sbreg::CreateKey(mRoot, path, className ? className : "", options, access, &made, &mKey)))
        return false;
    if (disposition)
        *disposition = made;
    mPath = path;
    return true;
}

bool ZuRegistryKey::OpenKey(const char* path, uint32_t access)
{
    CloseOpenKey();
    if (!path)
        return Result(sbreg::InvalidParameter);
    if (!Result(sbreg::OpenKey(mRoot, path, access, &mKey)) || !QueryInfo())
        return false;
    mPath = path;
    return true;
}

bool ZuRegistryKey::QueryInfo()
{
    char className[StringBufferSize] = {};
    uint32_t length = sizeof className;
    if (!Result(sbreg::QueryInfoKey(mKey, className, &length, &mInfo)))
        return false;
    mClassName = className;
    return true;
}

// size carries the buffer's capacity in and the value's byte count out. The type goes through a
// local, so the caller's variable is written only on success.
bool ZuRegistryKey::QueryValue(const char* valueName, uint32_t* type, void* data, uint32_t* size)
{
    if (!valueName || !size)
        return Result(sbreg::InvalidParameter);
    uint32_t read = 0;
    if (!Result(sbreg::QueryValue(mKey, valueName, &read, data, size)))
        return false;
    if (type)
        *type = read;
    return true;
}

bool ZuRegistryKey::ReadDword(const char* valueName, int* value)
{
    if (!value)
        return Result(sbreg::InvalidParameter);
    uint32_t type = sbreg::TypeDword;
    uint32_t size = sizeof(int32_t);
    int32_t read = 0;
    if (!QueryValue(valueName, &type, &read, &size))
        return false;
    // The type set above does not filter the query, so type and size are checked afterwards: four
    // bytes stored as another type give a datatype mismatch and leave *value untouched.
    if (type != sbreg::TypeDword || size != sizeof read)
        return Result(sbreg::DatatypeMismatch);
    *value = read;
    return true;
}

// Accepts plain and expandable strings; an expandable one is returned as stored, with no expansion
// here.
bool ZuRegistryKey::ReadString(const char* valueName, ZuString& text)
{
    char buffer[StringBufferSize] = {};
    uint32_t type = sbreg::TypeString;
    uint32_t size = sizeof buffer;
    bool read = QueryValue(valueName, &type, buffer, &size);
    if (read && type != sbreg::TypeString && type != sbreg::TypeExpandString)
        read = Result(sbreg::DatatypeMismatch);
    if (!read) {
        text.Empty();
        return false;
    }
    // A stored text need not end with its zero.
    text = ZuString(buffer, int(strnlen(buffer, size)));
    return true;
}

bool ZuRegistryKey::SetValue(const char* valueName, uint32_t type, const void* data, uint32_t size)
{
    if (!valueName || !data)
        return Result(sbreg::InvalidParameter);
    return Result(sbreg::SetValue(mKey, valueName, type, data, size));
}

bool ZuRegistryKey::WriteDword(const char* valueName, int32_t value)
{
    return SetValue(valueName, sbreg::TypeDword, &value, sizeof value);
}

bool ZuRegistryKey::WriteDword(const char* valueName, uint32_t value)
{
    return SetValue(valueName, sbreg::TypeDword, &value, sizeof value);
}

bool ZuRegistryKey::WriteString(const char* valueName, const char* text)
{
    if (!text)
        return Result(sbreg::InvalidParameter);
    // The length counts the closing zero: "abc" is stored as 4 bytes.
    return SetValue(valueName, sbreg::TypeString, text, uint32_t(std::strlen(text) + 1));
}

bool ZuRegistryKey::Close()
{
    CloseOpenKey();
    // The key is closed before its root. If closing the root fails, the texts, the info and the
    // error code stay for the caller to inspect, but mKey is already 0.
    if (mRoot && !Result(sbreg::CloseKey(mRoot)))
        return false;
    mRoot = 0;
    mClassName.Empty();
    mComputerName.Empty();
    mHiveName.Empty();
    mPath.Empty();
    mInfo = {};
    mLastError = 0;
    return true;
}

ZuString ZuRegistryValue::FullPath() const
{
    ZuString path = mKeyPath;
    if (!mSubKey.IsEmpty()) {
        path += '\\';
        path += mSubKey;
    }
    return path;
}

ZuString ZuRegistryValue::GroupPath(const char* group) const
{
    ZuString path = FullPath();
    path += '\\';
    path += group ? group : "";
    return path;
}

bool ZuRegistryValue::Open(const char* keyPath, const char* subKey)
{
    mKeyPath = keyPath ? keyPath : "";
    mSubKey = subKey ? subKey : "";
    // Creates the base key so that it exists before a group is used. Later reads and writes
    // replace it as the open key but keep the root connected here.
    return mKey.Connect(sbreg::CurrentUser, nullptr) &&
           mKey.CreateKey(FullPath(), nullptr, 0, sbreg::AllAccess, nullptr, nullptr);
}

bool ZuRegistryValue::Close()
{
    return mKey.Close();
}

int ZuRegistryValue::ReadInt(const char* group, const char* valueName, int defaultValue)
{
    int value = 0;
    return mKey.OpenKey(GroupPath(group), sbreg::AllAccess) && mKey.ReadDword(valueName, &value) ? value
                                                                                                  : defaultValue;
}

float ZuRegistryValue::ReadFloat(const char* group, const char* valueName, float defaultValue)
{
    int bits = 0;
    if (!mKey.OpenKey(GroupPath(group), sbreg::AllAccess) || !mKey.ReadDword(valueName, &bits))
        return defaultValue;
    // The bits are copied, not converted: 1065353216 (0x3F800000) reads as 1.0.
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

ZuString& ZuRegistryValue::ReadString(const char* group, const char* valueName, const char* defaultText,
                                      ZuString& text)
{
    if (!mKey.OpenKey(GroupPath(group), sbreg::AllAccess) || !mKey.ReadString(valueName, text))
        text = defaultText;
    return text;
}

bool ZuRegistryValue::OpenForWrite(const char* group)
{
    ZuString path = GroupPath(group);
    return mKey.OpenKey(path, sbreg::AllAccess) || mKey.CreateKey(path, nullptr, 0, sbreg::AllAccess, nullptr, nullptr);
}

bool ZuRegistryValue::WriteInt(const char* group, const char* valueName, int value)
{
    return OpenForWrite(group) && mKey.WriteDword(valueName, int32_t(value));
}

bool ZuRegistryValue::WriteFloat(const char* group, const char* valueName, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return OpenForWrite(group) && mKey.WriteDword(valueName, bits);
}

bool ZuRegistryValue::WriteString(const char* group, const char* valueName, const char* text)
{
    return OpenForWrite(group) && mKey.WriteString(valueName, text);
}

// Built on the first call and shared by its callers, who thus also share one open key: a read in
// one place changes the key that GetKey shows in another.
ZuRegistryValue& ZuGetRegistryValue()
{
    static ZuRegistryValue value;
    return value;
}

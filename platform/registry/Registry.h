#pragma once
// A stand-in for the system registry: a tree of keys below the predefined
// hives, each key with a class text and typed values. Results are the
// system's error codes. The tree is kept in memory and, unless a test says
// otherwise, persisted in the file "scenebridge/registry" under the user's
// configuration folder after every change.
#include <cstdint>

namespace sbreg {

using Key = std::uintptr_t;

// The predefined hives.
constexpr Key ClassesRoot = 0x80000000;
constexpr Key CurrentUser = 0x80000001;
constexpr Key LocalMachine = 0x80000002;
constexpr Key Users = 0x80000003;
constexpr Key PerformanceData = 0x80000004;
constexpr Key CurrentConfig = 0x80000005;
constexpr Key DynData = 0x80000006;

// Error codes.
constexpr long Success = 0;
constexpr long FileNotFound = 2;
constexpr long AccessDenied = 5;
constexpr long InvalidHandle = 6;
constexpr long OutOfMemory = 14;
constexpr long BadNetPath = 53;
constexpr long InvalidParameter = 87;
constexpr long MoreData = 234;
constexpr long NoMoreItems = 259;
constexpr long DatatypeMismatch = 1629;

// Value types.
constexpr std::uint32_t TypeNone = 0;
constexpr std::uint32_t TypeString = 1;  // REG_SZ, terminating zero included
constexpr std::uint32_t TypeExpandString = 2;
constexpr std::uint32_t TypeBinary = 3;
constexpr std::uint32_t TypeDword = 4;   // REG_DWORD, 4 bytes

// Access rights of an open key.
constexpr std::uint32_t QueryValueAccess = 0x0001;
constexpr std::uint32_t SetValueAccess = 0x0002;
constexpr std::uint32_t CreateSubKeyAccess = 0x0004;
constexpr std::uint32_t EnumerateSubKeysAccess = 0x0008;
constexpr std::uint32_t ReadAccess = 0x20019;
constexpr std::uint32_t WriteAccess = 0x20006;
constexpr std::uint32_t AllAccess = 0xF003F;

// Dispositions of CreateKey.
constexpr std::uint32_t CreatedNewKey = 1;
constexpr std::uint32_t OpenedExistingKey = 2;

struct KeyInfo
{
    std::uint32_t subKeys;
    std::uint32_t maxSubKeyLength;
    std::uint32_t maxClassLength;
    std::uint32_t values;
    std::uint32_t maxValueNameLength;
    std::uint32_t maxValueLength;
    std::uint32_t securityDescriptorSize;
    std::uint64_t lastWriteTime;  // 100-nanosecond ticks since 1601-01-01 UTC
};

// A null or empty machine is the local one: the hive itself is the result.
// Other machines are refused.
long ConnectRegistry(const char* machine, Key hive, Key* result);
// Paths are backslash-separated, their names compared without regard to
// ASCII case; a null or empty path is the key itself.
long CreateKey(Key parent, const char* path, const char* className, std::uint32_t options, std::uint32_t access,
               std::uint32_t* disposition, Key* result);
long OpenKey(Key parent, const char* path, std::uint32_t access, Key* result);
long CloseKey(Key key);
// classLength: in, the buffer's size in characters; out, the class's length.
long QueryInfoKey(Key key, char* className, std::uint32_t* classLength, KeyInfo* info);
// A null or empty name is the key's default value. size: in, the buffer's
// size; out, the value's size (MoreData when the buffer is too small, and
// no data is needed for asking the size).
long QueryValue(Key key, const char* name, std::uint32_t* type, void* data, std::uint32_t* size);
long SetValue(Key key, const char* name, std::uint32_t type, const void* data, std::uint32_t size);
// The values in the order they were first set.
long EnumValue(Key key, std::uint32_t index, char* name, std::uint32_t* nameLength, std::uint32_t* type, void* data,
               std::uint32_t* size);
long DeleteValue(Key key, const char* name);
// The sub-keys in the order they were made; nameLength as for EnumValue.
long EnumKey(Key key, std::uint32_t index, char* name, std::uint32_t* nameLength);

// Replaces the tree with the one stored in the file (empty when there is
// none), and stores every later change there; null keeps the tree in memory
// only. Open keys are closed.
void UseStoreFile(const char* path);

}  // namespace sbreg

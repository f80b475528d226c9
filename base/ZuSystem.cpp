/*
 * Answers questions about the machine and the user's Explorer settings, and holds a few
 * process-wide values. Computer name, system version and processor count come from the platform
 * layer, the info tip setting from the registry. Serial ports come either from a number list in
 * the settings file or from the registry's device map; the first query makes that choice and one
 * shared object keeps it.
 */
#include "base/ZuSystem.h"

#include "base/ZuPath.h"
#include "base/ZuRegistry.h"
#include "base/ZuSettingsFile.h"
#include "platform/os/OsSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const ExplorerKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
const char* const SerialKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

// The answer of the last read of "ShowInfoTip".
bool s_showInfoTipRead = false;

bool s_switches[3] = {};
int s_counter = 0;

char s_globalPath[ZuPathMax + 1] = {};
bool s_globalPathSet = false;

int CompareInts(const void* a, const void* b)
{
    // Subtracting could overflow for values far apart; two comparisons cannot. For 3 and 10 this
    // gives 0 - 1 = -1.
    int x = *static_cast<const int*>(a);
    int y = *static_cast<const int*>(b);
    return (x > y) - (x < y);
}

} // namespace

bool ZuGetComputerName(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return false;
    if (sbos::GetComputerName(buffer, size))
        return true;
    // The buffer holds a terminated text even on failure, so callers may show it without checking
    // the result.
    std::snprintf(buffer, size_t(size), "?");
    return false;
}

bool ZuGetOsVersionText(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return false;
    int major = 0, minor = 0;
    sbos::GetOsVersion(&major, &minor);
    std::snprintf(buffer, size_t(size), "%d.%2d", major, minor);
    return true;
}

int ZuGetProcessorCount()
{
    return sbos::GetProcessorCount();
}

bool ZuReadShowInfoTip(bool& show)
{
    ZuRegistryKey key;
    int value = 0;
    bool read = key.Connect(sbreg::CurrentUser, nullptr) && key.OpenKey(ExplorerKey, sbreg::QueryValueAccess) &&
                key.ReadDword("ShowInfoTip", &value);
    key.Close();
    // A failed read leaves both the caller's variable and the remembered answer as they were.
    if (!read)
        return false;
    show = value != 0;
    s_showInfoTipRead = show;
    return true;
}

bool ZuWriteShowInfoTip(bool show)
{
    // Writing requires that the last successful read found the setting on. Writing leaves that
    // flag alone, so a caller can switch the setting off and later on again.
    if (!s_showInfoTipRead)
        return false;
    ZuRegistryKey key;
    bool written = key.Connect(sbreg::CurrentUser, nullptr) && key.OpenKey(ExplorerKey, sbreg::SetValueAccess) &&
                   key.WriteDword("ShowInfoTip", int32_t(show ? 1 : 0));
    key.Close();
    return written;
}

void ZuSerialPorts::Load()
{
    // Set before reading, so the settings are read once even when they yield no ports; later edits
    // to them go unnoticed.
    mLoaded = true;
    ZuSettingsFile settings("@Application.txt", false);
    settings.SetDefaultValue("Serial Ports", "AvailablePorts", "Test", "Available option \"Test\" or list (ex: 1,3,4)");
    ZuString value = settings.GetValue("Serial Ports", "AvailablePorts", "Test");
    mTested = value.CompareNoCase("Test") == 0;
    if (mTested || value.IsEmpty())
        return;
    // Conversion stops at the comma, so "1,3,4" adds 1, 3 and 4. A piece without digits adds 0.
    for (const char* item = value; item; item = std::strchr(item, ',') ? std::strchr(item, ',') + 1 : nullptr)
        mNumbers.Add(std::atoi(item));
    if (mNumbers.GetCount() > 1)
        std::qsort(mNumbers.GetArray(), size_t(mNumbers.GetCount()), sizeof(int), CompareInts);
}

int ZuSerialPorts::GetCount()
{
    if (!mLoaded)
        Load();
    if (!mTested)
        return mNumbers.GetCount();
    ZuRegistryKey key;
    bool read = key.Connect(sbreg::LocalMachine, nullptr) && key.OpenKey(SerialKey, sbreg::ReadAccess);
    // Queried anew on each call, so the count follows the device map; an unreadable key counts as
    // 0.
    int count = read ? int(key.GetInfo().values) : 0;
    key.Close();
    return count;
}

int ZuSerialPorts::GetNumber(int index)
{
    if (!mLoaded)
        Load();
    if (!mTested)
        return index >= 0 && index < mNumbers.GetCount() ? mNumbers[index] : -1;
    ZuRegistryKey key;
    int number = -1;
    if (index >= 0 && key.Connect(sbreg::LocalMachine, nullptr) && key.OpenKey(SerialKey, sbreg::ReadAccess)) {
        // Names and data of at most 254 characters, as the device map holds them.
        char name[255], data[255];
        for (uint32_t i = 0;; ++i) {
            // Both sizes are reset each round because the call overwrites them with actual
            // lengths. The byte held back from the data leaves room for the terminator set below.
            uint32_t nameLength = sizeof name, size = sizeof data - 1, type = 0;
            if (sbreg::EnumValue(key.GetKey(), i, name, &nameLength, &type, data, &size) != sbreg::Success)
                break;
            data[size] = 0;
            if (int(i) == index) {
                // "COM3" gives 3.
                number = strnlen(data, size) > 3 ? std::atoi(data + 3) : -1;
                break;
            }
        }
    }
    key.Close();
    return number;
}

namespace {

ZuSerialPorts& SerialPorts()
{
    // Constructed on the first call and shared by both functions below, so the settings are loaded
    // once for them.
    static ZuSerialPorts ports;
    return ports;
}

} // namespace

int ZuGetSerialPortCount()
{
    return SerialPorts().GetCount();
}

int ZuGetSerialPortNumber(int index)
{
    return SerialPorts().GetNumber(index);
}

bool ZuGetProcessSwitch(int which)
{
    return which >= 0 && which < 3 && s_switches[which];
}

void ZuSetProcessSwitch(int which, bool on)
{
    if (which >= 0 && which < 3)
        s_switches[which] = on;
}

bool ZuIsFirstOrSecondSwitchSet()
{
    return s_switches[0] || s_switches[1];
}

void ZuResetProcessCounter()
{
    s_counter = 0;
}

bool ZuIsProcessCounterRaised()
{
    return s_counter > 0;
}

bool ZuSetGlobalPath(const char* path)
{
    // Shorter paths always clean to a form that fits.
    if (!path || strnlen(path, ZuPathMax) >= size_t(ZuPathMax))
        return false;
    ZuString clean = ZuCleanPath(path);
    // The result tells whether a path was set earlier, so the first successful call returns false,
    // just as a refused path does.
    bool before = s_globalPathSet;
    std::memcpy(s_globalPath, clean.Buffer(), size_t(clean.GetLen()) + 1);
    s_globalPathSet = true;
    return before;
}

const char* ZuGetGlobalPath()
{
    // Points into the static buffer: empty until a path is set, and overwritten by the next
    // successful set.
    return s_globalPath;
}

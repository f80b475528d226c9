#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuString.h"

// Small process-wide services over the operating system.

// The computer name; "?" and false when it cannot be read.
bool ZuGetComputerName(char* buffer, int size);
// "major.minor" with the minor number in two places ("5. 1"); true.
bool ZuGetOsVersionText(char* buffer, int size);
int ZuGetProcessorCount();

// The Explorer setting "ShowInfoTip" of the current user. A write is made
// only after a read that answered true.
bool ZuReadShowInfoTip(bool& show);
bool ZuWriteShowInfoTip(bool show);

// The serial ports offered to the user: the settings of "@Application.txt"
// (section "Serial Ports", key "AvailablePorts") hold "Test", to ask the
// system each time, or a list of port numbers such as "1,3,4".
class ZuSerialPorts
{
public:
    int GetCount();
    // -1 for an index past the ports.
    int GetNumber(int index);

private:
    void Load();

    bool mLoaded = false;
    bool mTested = false;
    ZuArrayTemplate<int> mNumbers;
};

int ZuGetSerialPortCount();
int ZuGetSerialPortNumber(int index);

// Three process-wide switches (0, 1, 2) and a counter nothing raises.
bool ZuGetProcessSwitch(int which);
void ZuSetProcessSwitch(int which, bool on);
bool ZuIsFirstOrSecondSwitchSet();
void ZuResetProcessCounter();
bool ZuIsProcessCounterRaised();

// A process-wide path, kept in its cleaned form; empty until set. A path of
// 1023 characters or more is refused (false); otherwise the answer is whether
// a path had been set before.
bool ZuSetGlobalPath(const char* path);
const char* ZuGetGlobalPath();

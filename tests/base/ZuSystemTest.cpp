/*
 * Checks the process-wide helpers for machine facts, switches and the global path, then the
 * lookups that go through the registry and the settings file. The switches, the path, the registry
 * store and the settings folder belong to the process and not to one test, so what a test leaves
 * behind is visible to the next one. The lookup tests run on a fixture that points registry and
 * settings at private copies, put values there through its helpers, and then call the functions
 * under test.
 */
#include "base/ZuSystem.h"

#include "base/ZuRegistry.h"
#include "base/ZuSettingsFile.h"
#include "SandboxEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <unistd.h>

namespace {

TEST(ZuSystem, MachineFacts)
{
    char name[256];
    char host[256] = {};
    // One byte less than the buffer is offered, so the zero-filled last byte still ends the string
    // if the host name is cut.
    gethostname(host, sizeof host - 1);
    EXPECT_TRUE(ZuGetComputerName(name, sizeof name));
    EXPECT_STREQ(name, host);
    char version[32];
    EXPECT_TRUE(ZuGetOsVersionText(version, sizeof version));
    // The part after the dot is at least two characters wide and may be padded with a space: "5.
    // 1" and "10.19" match, "10.0" does not.
    EXPECT_TRUE(std::regex_match(version, std::regex("[0-9]+\\.[ 0-9][0-9]+"))) << version;
    EXPECT_GT(ZuGetProcessorCount(), 0);
}

TEST(ZuSystem, SwitchesAndCounter)
{
    // Relies on both switches being off when the test starts.
    EXPECT_FALSE(ZuIsFirstOrSecondSwitchSet());
    ZuSetProcessSwitch(2, true);
    EXPECT_TRUE(ZuGetProcessSwitch(2));
    EXPECT_FALSE(ZuIsFirstOrSecondSwitchSet()) << "the third does not count";
    ZuSetProcessSwitch(1, true);
    EXPECT_TRUE(ZuIsFirstOrSecondSwitchSet());
    // Switches outlive the test, so they are turned off again for whatever runs next in this
    // process.
    for (int which : {0, 1, 2})
        ZuSetProcessSwitch(which, false);
    EXPECT_FALSE(ZuGetProcessSwitch(7));
    ZuResetProcessCounter();
    EXPECT_FALSE(ZuIsProcessCounterRaised());
}

TEST(ZuSystem, GlobalPath)
{
    EXPECT_STREQ(ZuGetGlobalPath(), "");
    // The result does not tell whether the path was stored: this call answers false and still
    // changes it. Slashes become backslashes, "." is dropped and ".." removes the part before it.
    EXPECT_FALSE(ZuSetGlobalPath("C:/a/./b"));
    EXPECT_STREQ(ZuGetGlobalPath(), "C:\\a\\b");
    EXPECT_TRUE(ZuSetGlobalPath("/x/../y"));
    EXPECT_STREQ(ZuGetGlobalPath(), "\\y");
    EXPECT_FALSE(ZuSetGlobalPath(std::string(1023, 'p').c_str())) << "refused, not cut";
    EXPECT_STREQ(ZuGetGlobalPath(), "\\y");
}

// The registry in memory and the settings in a private folder.
class ServicesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sbreg::UseStoreFile(nullptr);
        std::filesystem::create_directories(sandbox.Path("cfg"));
        ZuSetSettingsFolder(sandbox.Path("cfg").c_str());
    }
    // Runs before the sandbox member is destroyed, so the settings folder is redirected while the
    // old one still exists.
    void TearDown() override
    {
        ZuSetSettingsFolder("");
        sbreg::UseStoreFile(nullptr);
    }

    // A failed ASSERT leaves just this helper, not the calling test, which goes on with the
    // failure recorded.
    static void SetDword(sbreg::Key hive, const char* path, const char* name, int value)
    {
        ZuRegistryKey key;
        ASSERT_TRUE(key.Connect(hive, nullptr));
        ASSERT_TRUE(key.CreateKey(path, nullptr, 0, sbreg::AllAccess, nullptr, nullptr));
        ASSERT_TRUE(key.WriteDword(name, int32_t(value)));
        key.Close();
    }
    static void SetString(sbreg::Key hive, const char* path, const char* name, const char* text)
    {
        ZuRegistryKey key;
        ASSERT_TRUE(key.Connect(hive, nullptr));
        ASSERT_TRUE(key.CreateKey(path, nullptr, 0, sbreg::AllAccess, nullptr, nullptr));
        ASSERT_TRUE(key.WriteString(name, text));
        key.Close();
    }
    // Path relative to the sandbox. It has to be built from the computer name in the same way as
    // the product does it, or the tests would read and write a different file.
    std::string ApplicationSettings() const
    {
        char name[256];
        ZuGetComputerName(name, 255);
        return "cfg/" + std::string(ZuMakePathSafeName(name)) + ".Application.txt";
    }

    SandboxEnvironment sandbox;
};

const char* const Explorer = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";

TEST_F(ServicesFixture, ShowInfoTipIsWrittenOnlyAfterATrueRead)
{
    bool show = true;
    EXPECT_FALSE(ZuReadShowInfoTip(show)) << "no key";
    EXPECT_FALSE(ZuWriteShowInfoTip(true));

    SetDword(sbreg::CurrentUser, Explorer, "ShowInfoTip", 0);
    EXPECT_TRUE(ZuReadShowInfoTip(show));
    EXPECT_FALSE(show);
    EXPECT_FALSE(ZuWriteShowInfoTip(true)) << "the last read answered false";

    // A value other than 0 and 1 reads as true, and that answer is what lets the next write
    // through.
    SetDword(sbreg::CurrentUser, Explorer, "ShowInfoTip", 5);
    EXPECT_TRUE(ZuReadShowInfoTip(show));
    EXPECT_TRUE(show);
    EXPECT_TRUE(ZuWriteShowInfoTip(false));
    EXPECT_TRUE(ZuReadShowInfoTip(show));
    EXPECT_FALSE(show);
}

TEST_F(ServicesFixture, SerialPortsAreTestedByDefault)
{
    const char* map = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
    SetString(sbreg::LocalMachine, map, "\\Device\\Serial0", "COM3");
    SetString(sbreg::LocalMachine, map, "\\Device\\Serial1", "COM12");
    ZuSerialPorts ports;
    EXPECT_EQ(ports.GetCount(), 2);
    // The file was not created by the test: asking for the count wrote the default entry with its
    // explanatory comment.
    EXPECT_EQ(sandbox.Dir().ReadBytes(ApplicationSettings()),
              "[Serial Ports]\nAvailablePorts = Test ; Available option \"Test\" or list (ex: 1,3,4)\n\n");
    EXPECT_EQ(ports.GetNumber(0), 3);
    EXPECT_EQ(ports.GetNumber(1), 12);
    EXPECT_EQ(ports.GetNumber(2), -1);
    SetString(sbreg::LocalMachine, map, "\\Device\\Serial2", "AB");
    EXPECT_EQ(ports.GetCount(), 3) << "tested again on every call";
    EXPECT_EQ(ports.GetNumber(2), -1) << "data too short for a number";
}

TEST_F(ServicesFixture, SerialPortsFromAList)
{
    // A list replaces the registry, so COM9 below must not show up, and 7,1,3 comes back in
    // ascending order as 1,3,7.
    sandbox.Dir().WriteBytes(ApplicationSettings(), "[Serial Ports]\nAvailablePorts = 7,1,3\n");
    SetString(sbreg::LocalMachine, "HARDWARE\\DEVICEMAP\\SERIALCOMM", "\\Device\\Serial0", "COM9");
    ZuSerialPorts ports;
    EXPECT_EQ(ports.GetCount(), 3);
    EXPECT_EQ(ports.GetNumber(0), 1);
    EXPECT_EQ(ports.GetNumber(1), 3);
    EXPECT_EQ(ports.GetNumber(2), 7);
    EXPECT_EQ(ports.GetNumber(3), -1);
    EXPECT_EQ(ports.GetNumber(-1), -1);

    ZuSerialPorts none;
    // The object already exists when the file changes, so a count of 0 shows that the settings are
    // read by GetCount and not at construction.
    sandbox.Dir().WriteBytes(ApplicationSettings(), "[Serial Ports]\nAvailablePorts =\n");
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(ZuGetSerialPortCount(), 0) << "the process-wide list reads the same settings";
}

} // namespace

/*
 * Exercises a registry that lives in memory or in a text file: raw keys through ZuRegistryKey,
 * typed values through the shared ZuRegistryValue, and the loading and saving of the file.
 * sbreg::UseStoreFile picks where the tree lives, and the fixture calls it with null around its
 * tests so that none inherits another's keys. The last test stands outside the fixture because it
 * needs a process in which no store has been chosen yet.
 */
#include "base/ZuRegistry.h"

#include "SandboxEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every test starts on an empty registry kept in memory.
class RegistryFixture : public ::testing::Test
{
protected:
    void SetUp() override { sbreg::UseStoreFile(nullptr); }
    // Runs before the sandbox member is destroyed, so the store has let go of a file in there by
    // then.
    void TearDown() override { sbreg::UseStoreFile(nullptr); }

    SandboxEnvironment sandbox;
};

std::string LocalName()
{
    // The zero fill and the size less one leave a terminator at the end even when gethostname cuts
    // a long name without writing one.
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

TEST_F(RegistryFixture, ConnectReachesLocalHivesOnly)
{
    struct Case
    {
        sbreg::Key hive;
        const char* computer;
        bool connects;
        uint32_t error;
        const char* hiveName;
    };
    // A null computer means the local one. With "PC1" the error depends on the hive: CurrentUser
    // and ClassesRoot give 6, like the unknown hive 0x12345, while LocalMachine gives 53.
    const Case cases[] = {
        {sbreg::CurrentUser, nullptr, true, 0, "HKEY_CURRENT_USER"},
        {sbreg::CurrentUser, "PC1", false, 6, ""},
        {sbreg::ClassesRoot, "PC1", false, 6, ""},
        {sbreg::LocalMachine, nullptr, true, 0, "HKEY_LOCAL_MACHINE"},
        {sbreg::LocalMachine, "PC1", false, 53, ""},
        {sbreg::Users, nullptr, true, 0, "HKEY_USERS"},
        {sbreg::DynData, nullptr, true, 0, "HKEY_DYN_DATA"},
        {0x12345, nullptr, false, 6, ""},
    };
    for (const Case& c : cases) {
        ZuRegistryKey key;
        EXPECT_EQ(key.Connect(c.hive, c.computer), c.connects) << c.hiveName;
        EXPECT_EQ(key.GetLastError(), c.error) << c.hiveName;
        EXPECT_STREQ(key.GetHiveName(), c.hiveName);
        if (c.connects) {
            EXPECT_EQ(std::string(key.GetComputerName()), LocalName());
        }
        // Close succeeds after a failed Connect too, and leaves an empty hive name, not a null
        // one.
        EXPECT_TRUE(key.Close());
        EXPECT_EQ(key.GetRootKey(), 0u);
        EXPECT_STREQ(key.GetHiveName(), "");
    }
}

TEST_F(RegistryFixture, KeysAreCreatedOpenedAndDescribed)
{
    ZuRegistryKey key;
    EXPECT_FALSE(key.OpenKey("Software", sbreg::AllAccess));
    EXPECT_EQ(key.GetLastError(), 6u) << "not connected";
    ASSERT_TRUE(key.Connect(sbreg::CurrentUser, nullptr));
    EXPECT_FALSE(key.OpenKey("Software\\Maker", sbreg::AllAccess));
    EXPECT_EQ(key.GetLastError(), 2u);

    uint32_t disposition = 0;
    // One call makes the whole path, since Software\Maker was just found missing.
    ASSERT_TRUE(key.CreateKey("Software\\Maker\\Tool", "ToolClass", 0, sbreg::AllAccess, nullptr, &disposition));
    EXPECT_EQ(disposition, sbreg::CreatedNewKey);
    EXPECT_STREQ(key.GetPath(), "Software\\Maker\\Tool");
    EXPECT_TRUE(key.WriteDword("Count", int32_t(3)));
    EXPECT_TRUE(key.WriteString("LongestValueName", "text"));
    // The null class leaves the stored class alone, as GetClassName shows below.
    ASSERT_TRUE(key.CreateKey("software\\MAKER\\tool", nullptr, 0, sbreg::AllAccess, nullptr, &disposition));
    EXPECT_EQ(disposition, sbreg::OpenedExistingKey) << "names compare without regard to case";

    ASSERT_TRUE(key.OpenKey("Software\\Maker\\Tool", sbreg::ReadAccess));
    EXPECT_STREQ(key.GetClassName(), "ToolClass");
    EXPECT_EQ(key.GetInfo().values, 2u);
    EXPECT_EQ(key.GetInfo().maxValueNameLength, std::strlen("LongestValueName"));
    // The longest data is "text" with its terminating zero, 4 + 1 = 5 bytes, against 4 for the
    // DWORD. Name lengths are counted without a zero.
    EXPECT_EQ(key.GetInfo().maxValueLength, 5u);
    EXPECT_GT(key.GetInfo().lastWriteTime, 0u);
    // The path counts from the connected hive, not from the Tool key that is open at this moment.
    ASSERT_TRUE(key.OpenKey("Software\\Maker", sbreg::ReadAccess));
    EXPECT_EQ(key.GetInfo().subKeys, 1u);
    EXPECT_EQ(key.GetInfo().maxSubKeyLength, 4u);
    EXPECT_TRUE(key.Close());
}

TEST_F(RegistryFixture, ValuesAndTheirFailures)
{
    ZuRegistryKey key;
    ASSERT_TRUE(key.Connect(sbreg::CurrentUser, nullptr));
    ASSERT_TRUE(key.CreateKey("Software\\Values", nullptr, 0, sbreg::AllAccess, nullptr, nullptr));

    ZuString text("stale");
    EXPECT_FALSE(key.ReadString("Missing", text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(key.GetLastError(), 2u);

    EXPECT_TRUE(key.WriteString("Name", "value"));
    EXPECT_TRUE(key.ReadString("name", text));
    EXPECT_STREQ(text, "value");
    // ReadDword differs from ReadString on failure: the caller's 7 has to survive, where a text is
    // emptied.
    int number = 7;
    EXPECT_FALSE(key.ReadDword("Name", &number)) << "a text is no DWORD";
    EXPECT_EQ(number, 7);
    EXPECT_TRUE(key.WriteDword("Number", uint32_t(0xFFFFFFFF)));
    EXPECT_TRUE(key.ReadDword("Number", &number));
    EXPECT_EQ(number, -1);
    EXPECT_FALSE(key.ReadString("Number", text));
    EXPECT_TRUE(text.IsEmpty());

    std::string large(ZuRegistryKey::StringBufferSize, 'x');
    EXPECT_TRUE(key.SetValue("Large", sbreg::TypeString, large.data(), uint32_t(large.size())));
    EXPECT_TRUE(key.ReadString("Large", text)) << "2048 bytes without a zero still fit";
    EXPECT_EQ(text.GetLen(), ZuRegistryKey::StringBufferSize);
    // One byte more makes 2049. Storing it still works, since the limit belongs to ReadString, not
    // to SetValue.
    large += 'y';
    EXPECT_TRUE(key.SetValue("Larger", sbreg::TypeString, large.data(), uint32_t(large.size())));
    EXPECT_FALSE(key.ReadString("Larger", text));
    EXPECT_EQ(key.GetLastError(), uint32_t(sbreg::MoreData));

    struct NullCase
    {
        const char* what;
        bool result;
    };
    // The calls run here, while the table is filled, and braces guarantee their order from top to
    // bottom. CreateKey is the last, so the 87 checked after the loop is the error that stands
    // once it has returned. The other nulls in its row were accepted at the start of this test, so
    // its path is what gets refused.
    const NullCase nulls[] = {
        {"SetValue name", key.SetValue(nullptr, sbreg::TypeDword, &number, 4)},
        {"SetValue data", key.SetValue("x", sbreg::TypeDword, nullptr, 4)},
        {"WriteString text", key.WriteString("x", nullptr)},
        {"ReadDword out", key.ReadDword("Number", nullptr)},
        {"CreateKey path", key.CreateKey(nullptr, nullptr, 0, sbreg::AllAccess, nullptr, nullptr)},
    };
    for (const NullCase& c : nulls) {
        EXPECT_FALSE(c.result) << c.what;
    }
    EXPECT_EQ(key.GetLastError(), 87u);

    // Rights are fixed when the key is opened, so the write now fails with 5 although the same
    // value was written before.
    ASSERT_TRUE(key.OpenKey("Software\\Values", sbreg::QueryValueAccess));
    EXPECT_FALSE(key.WriteDword("Number", int32_t(1))) << "opened for queries only";
    EXPECT_EQ(key.GetLastError(), 5u);
    EXPECT_TRUE(key.Close());
}

TEST_F(RegistryFixture, ValueStoreUnderTheCurrentUser)
{
    ZuRegistryValue& store = ZuGetRegistryValue();
    // Both calls must return one object. It outlives the test, which is why the test closes it at
    // the end.
    EXPECT_EQ(&store, &ZuGetRegistryValue());
    ASSERT_TRUE(store.Open("Software\\Maker", ""));
    EXPECT_STREQ(store.GetKey().GetPath(), "Software\\Maker") << "an empty sub-key adds nothing";
    ASSERT_TRUE(store.Open("Software\\Maker", "Import"));
    EXPECT_STREQ(store.GetKey().GetPath(), "Software\\Maker\\Import");

    EXPECT_EQ(store.ReadInt("Options", "Missing", 42), 42);
    ZuRegistryKey probe;
    probe.Connect(sbreg::CurrentUser, nullptr);
    EXPECT_FALSE(probe.OpenKey("Software\\Maker\\Import\\Options", sbreg::ReadAccess)) << "reads create nothing";

    EXPECT_TRUE(store.WriteInt("Options", "Count", 12));
    EXPECT_TRUE(probe.OpenKey("Software\\Maker\\Import\\Options", sbreg::ReadAccess)) << "writes create the group";
    EXPECT_EQ(store.ReadInt("Options", "Count", 0), 12);

    EXPECT_TRUE(store.WriteFloat("Options", "Scale", 1.5f));
    int bits = 0;
    ASSERT_TRUE(probe.OpenKey("Software\\Maker\\Import\\Options", sbreg::ReadAccess));
    ASSERT_TRUE(probe.ReadDword("Scale", &bits));
    // The float is stored as its bit pattern in a DWORD: 1.5 is 1.1 in binary, so the exponent
    // field is 127 and the top fraction bit is set. That makes 0x3FC00000, or 1069547520, the
    // number ReadInt returns for the same value.
    EXPECT_EQ(uint32_t(bits), 0x3FC00000u);
    EXPECT_EQ(store.ReadFloat("Options", "Scale", 0.0f), 1.5f);
    EXPECT_EQ(store.ReadInt("Options", "Scale", 0), 1069547520);
    EXPECT_EQ(store.ReadFloat("Options", "Missing", -2.5f), -2.5f);

    ZuString text;
    EXPECT_STREQ(store.ReadString("Options", "Path", "default", text), "default");
    EXPECT_TRUE(store.WriteString("Options", "Path", "C:\\data"));
    EXPECT_STREQ(store.ReadString("Options", "Path", "default", text), "C:\\data");
    EXPECT_EQ(store.ReadInt("Options", "Path", -1), -1) << "a text is not read as a number";
    EXPECT_TRUE(probe.Close());
    EXPECT_TRUE(store.Close());
}

TEST_F(RegistryFixture, StoreFileKeepsEveryKindOfText)
{
    std::string file = sandbox.Path("store/registry");
    std::filesystem::create_directories(sandbox.Path("store"));
    sbreg::UseStoreFile(file.c_str());
    {
        ZuRegistryKey key;
        ASSERT_TRUE(key.Connect(sbreg::CurrentUser, nullptr));
        // Blanks, = and % have a meaning in the file's own lines, so this name comes back whole
        // only if the writer escapes it.
        ASSERT_TRUE(key.CreateKey("Software\\Odd names = % here", "a class", 0, sbreg::AllAccess, nullptr, nullptr));
        EXPECT_TRUE(key.WriteString("with blank\tand tab", "line one\nline two = 100%"));
        EXPECT_TRUE(key.WriteString("", "the default value"));
        EXPECT_TRUE(key.WriteDword("-", int32_t(-5)));
        const unsigned char binary[] = {0, 1, 0xFF, '\n'};
        EXPECT_TRUE(key.SetValue("binary", sbreg::TypeBinary, binary, sizeof binary));
        // A key with neither values nor class has to be stored for its own sake.
        ASSERT_TRUE(key.CreateKey("Software\\Empty", nullptr, 0, sbreg::AllAccess, nullptr, nullptr));
        EXPECT_TRUE(key.Close());
    }
    struct stat status;
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    sbreg::UseStoreFile(nullptr);
    ZuRegistryKey key;
    ASSERT_TRUE(key.Connect(sbreg::CurrentUser, nullptr));
    EXPECT_FALSE(key.OpenKey("Software\\Empty", sbreg::AllAccess)) << "memory only: the tree is empty";
    // The key that was connected while the store was in memory stays usable: it opens paths in the
    // newly loaded tree without another Connect.
    sbreg::UseStoreFile(file.c_str());
    EXPECT_TRUE(key.OpenKey("Software\\Empty", sbreg::AllAccess));
    ASSERT_TRUE(key.OpenKey("Software\\Odd names = % here", sbreg::AllAccess));
    EXPECT_STREQ(key.GetClassName(), "a class");
    ZuString text;
    EXPECT_TRUE(key.ReadString("with blank\tand tab", text));
    EXPECT_STREQ(text, "line one\nline two = 100%");
    EXPECT_TRUE(key.ReadString("", text));
    EXPECT_STREQ(text, "the default value");
    int number = 0;
    EXPECT_TRUE(key.ReadDword("-", &number));
    EXPECT_EQ(number, -5);
    unsigned char binary[8] = {};
    // size goes in as the room in the buffer, 8, and comes back as the bytes stored, 4.
    uint32_t type = 0, size = sizeof binary;
    EXPECT_TRUE(key.QueryValue("binary", &type, binary, &size));
    EXPECT_EQ(type, sbreg::TypeBinary);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(binary[2], 0xFF);
    EXPECT_TRUE(key.Close());
}

TEST_F(RegistryFixture, BrokenStoreFilesLoadWhatIsSound)
{
    // The K line carries the key path and, after the second =, its class, here empty. The V line
    // carries a type, a name and the data in hex, lowest byte first, so 05000000 reads as the
    // DWORD 5.
    const std::string good = "K =HKEY_CURRENT_USER\\Software\\Good =\nV 4 =n 05000000\n";
    struct Case
    {
        const char* name;
        std::string text;
        bool goodLoads;
    };
    // Of these rows only those without the right header lose the good key; other damage must leave
    // it readable. The data limit is passed by one byte: 2 << 20 | 2 is 2097154 hex digits, or
    // 1048577 bytes, 1 MiB plus one. The row with zero bytes gives the length 26 because a string
    // built from the bare literal would end at the first zero.
    const Case cases[] = {
        {"no header", good, false},
        {"wrong header", "scenebridge registry 9\n" + good, false},
        {"odd hex", "scenebridge registry 1\n" + good + "V 4 =m 050\n", true},
        {"bad hex digit", "scenebridge registry 1\n" + good + "V 4 =m 05zz\n", true},
        {"broken escape", "scenebridge registry 1\n" + good + "V 1 =m%4 00\n", true},
        {"value before any key", "scenebridge registry 1\nV 4 =m 01000000\n" + good, true},
        {"unknown hive", "scenebridge registry 1\nK =HKEY_NOWHERE\\x =\nV 4 =m 01000000\n" + good, true},
        {"missing fields", "scenebridge registry 1\nK\nV 4\n" + good, true},
        {"huge line", "scenebridge registry 1\nV 3 =big " + std::string(5 << 20, 'a') + "\n" + good, true},
        {"data past the limit", "scenebridge registry 1\n" + good + "V 3 =big " + std::string(2 << 20 | 2, 'a') + "\n",
         true},
        {"no final line end", "scenebridge registry 1\n" + good.substr(0, good.size() - 1), true},
        {"zero bytes", std::string("scenebridge registry 1\n\0\0\n", 26) + good, true},
    };
    for (const Case& c : cases) {
        std::string file = sandbox.Path(std::string("broken-") + std::to_string(&c - cases));
        sandbox.Dir().WriteBytes(file.substr(file.rfind('/') + 1), c.text);
        sbreg::UseStoreFile(file.c_str());
        ZuRegistryKey key;
        ASSERT_TRUE(key.Connect(sbreg::CurrentUser, nullptr));
        int number = 0;
        bool loaded = key.OpenKey("Software\\Good", sbreg::AllAccess) && key.ReadDword("n", &number);
        EXPECT_EQ(loaded, c.goodLoads) << c.name;
        if (c.goodLoads) {
            EXPECT_EQ(number, 5) << c.name;
            uint32_t size = 0;
            // A damaged m may be absent, empty or complete with 4 bytes, but must not be kept with
            // another size, such as the one sound byte of 05zz.
            EXPECT_FALSE(key.QueryValue("m", nullptr, nullptr, &size) && size > 0 && size != 4) << c.name;
            EXPECT_FALSE(key.QueryValue("big", nullptr, nullptr, &size)) << c.name;
        }
        key.Close();
    }
}

TEST(RegistryDeathTest, DefaultStoreLivesInTheUserConfigurationFolder)
{
    // The threadsafe style runs the test binary again for the child, which repeats this test from
    // its start up to the exit statement. The child thus makes its own sandbox and expected path,
    // and reports through its exit code.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SandboxEnvironment sandbox;
    std::string expected = sandbox.ConfigFolder() + "/scenebridge/registry";
    // A fresh process: the default store is chosen at the first use.
    EXPECT_EXIT(
        {
            ZuRegistryValue& store = ZuGetRegistryValue();
            bool written = store.Open("Software\\Maker", "Test") && store.WriteInt("g", "v", 1) && store.Close();
            std::exit(written && std::filesystem::exists(expected) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

/*
 * Tests how extension libraries are found, loaded, called and let go, and how class names given
 * early are resolved later. The fixture puts copies of two prebuilt libraries into a scratch
 * folder, and nothing loads until ZuSetLibraryFolder has accepted that folder. What happened
 * inside a library is read by calling the library's own counting entries, which works only while
 * it is loaded. The folder setting, the proxies and the class list belong to the whole process, so
 * tests put them back.
 */
#include "objects/ZuLibraryLoader.h"

#include "ScratchDir.h"
#include "base/ZuCallbackRegistry.h"
#include "objects/ZuPlug.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using CountFunction = int (*)(const char* entry);
using ArgumentFunction = void* (*)(const char* entry);

// A private folder holding copies of the two test libraries; each test
// gets fresh copies, so their counters start at zero.
class Extensions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.Ok());
        m_folder = m_dir.Path("ext");
        fs::create_directory(m_folder);
        // The mode is set outright because the process's umask shapes what create_directory gives,
        // and a folder that group or others may write to is refused.
        fs::permissions(m_folder, fs::perms(0755));
        for (const char* source : {SB_EXTENSION_ALPHA, SB_EXTENSION_BETA})
            fs::copy_file(source, m_folder + "/" + fs::path(source).filename().string());
        // Not a library by its name, so the listing has to pass over it: index 2 already answers
        // an empty name.
        m_dir.WriteBytes("ext/notes.txt", "not a library");
        m_alpha = m_folder + "/alpha.so";
        m_beta = m_folder + "/beta.so";
    }
    // Both settings would outlive the fixture object. Without this the next test could find a
    // folder already configured.
    void TearDown() override
    {
        ZuEndLibraries();
        ZuSetLibraryFolder(nullptr);
    }

    // The lookup does not load anything, so asking cannot change the result. The answer -100 means
    // the library is not loaded or has no such entry, which keeps it apart from a true count of 0.
    static int Calls(const std::string& library, const char* entry)
    {
        auto count = reinterpret_cast<CountFunction>(ZuHasLibraryEntry(library.c_str(), "ExtensionCallCount"));
        return count ? count(entry) : -100;
    }
    // Null can mean a missing entry as well as a null argument, so a test for null says something
    // only beside a count from Calls.
    static void* Argument(const std::string& library, const char* entry)
    {
        auto argument = reinterpret_cast<ArgumentFunction>(ZuHasLibraryEntry(library.c_str(), "ExtensionLastArgument"));
        return argument ? argument(entry) : nullptr;
    }

    ScratchDir m_dir;
    std::string m_folder, m_alpha, m_beta;
};

} // namespace

TEST_F(Extensions, NothingLoadsUntilAFolderIsConfigured)
{
    EXPECT_STREQ(ZuGetLibraryFolder(), "");
    // Without a folder each loading call answers its failure value, and the lookup at the end
    // shows that none of them left alpha loaded.
    EXPECT_FALSE(ZuInitLibraries(m_folder.c_str(), nullptr));
    EXPECT_EQ(ZuInitLibrary(m_alpha.c_str(), nullptr), 0);
    EXPECT_FALSE(ZuLoadLibrary(m_alpha.c_str()));
    EXPECT_EQ(ZuHasLibraryEntry(m_alpha.c_str(), "LIBRARY_INIT"), nullptr);
    // Listing runs no code.
    EXPECT_STREQ(ZuGetLibraryFileName(m_folder.c_str(), 0), "alpha.so");
    EXPECT_STREQ(ZuGetLibraryFileName(m_folder.c_str(), 1), "beta.so");
    EXPECT_STREQ(ZuGetLibraryFileName(m_folder.c_str(), 2), "");
    EXPECT_STREQ(ZuGetLibraryFileName(m_folder.c_str(), -1), "");
}

TEST_F(Extensions, ScanInitialisesEveryLibraryInNameOrder)
{
    ASSERT_TRUE(ZuSetLibraryFolder(m_folder.c_str()));
    // Compared in canonical form, which differs from m_folder when the scratch path itself runs
    // through a link.
    EXPECT_EQ(fs::path(ZuGetLibraryFolder()), fs::canonical(m_folder));
    // The address of a local serves as a value the libraries can be recognised by: each must have
    // been handed exactly this pointer.
    int argument = 0;
    EXPECT_TRUE(ZuInitLibraries(m_folder.c_str(), &argument));
    EXPECT_EQ(ZuGetCurrentLibraryName(), m_beta) << "the last library of the scan";
    for (const std::string& library : {m_alpha, m_beta}) {
        EXPECT_EQ(Calls(library, "LIBRARY_INIT"), 1) << library;
        EXPECT_EQ(Argument(library, "LIBRARY_INIT"), &argument) << library;
    }
    // Lookups reach the loaded libraries without loading anything new.
    EXPECT_NE(ZuGetLibraryEntry(m_folder.c_str(), "alpha", "LIBRARY_OPEN"), nullptr);
    // beta is loaded but lacks this entry, while gamma in the next line is no library at all. Both
    // end in null.
    EXPECT_EQ(ZuGetLibraryEntry(m_folder.c_str(), "beta", "LIBRARY_CLOSE"), nullptr);
    EXPECT_EQ(ZuGetLibraryEntry(m_folder.c_str(), "gamma", "LIBRARY_OPEN"), nullptr);

    // An explicit call initialises a loaded library again, which takes its count from 1 to 2.
    EXPECT_EQ(ZuInitLibrary(m_beta.c_str(), nullptr), 7);
    EXPECT_EQ(Calls(m_beta, "LIBRARY_INIT"), 2);

    fs::remove(m_alpha);
    fs::remove(m_beta);
    EXPECT_TRUE(ZuInitLibraries(m_folder.c_str(), nullptr)) << "a folder without libraries";
}

TEST_F(Extensions, ProxiesDeliverTheLibraryEvents)
{
    ASSERT_TRUE(ZuSetLibraryFolder(m_folder.c_str()));
    ASSERT_TRUE(ZuInitLibraries(m_folder.c_str(), nullptr));
    ASSERT_TRUE(ZuAddLibraryProxy(m_alpha.c_str()));
    ASSERT_TRUE(ZuAddLibraryProxy(m_beta.c_str()));
    EXPECT_EQ(ZuGetLibraryProxyCount(), 2);

    ZuEventHeader event{0, false};
    EXPECT_TRUE(ZuFireNamedCallbackList(ZuLibraryReadyEvent, 0, &event));
    for (const std::string& library : {m_alpha, m_beta}) {
        EXPECT_EQ(Calls(library, "LIBRARY_READY"), 1) << library;
        EXPECT_EQ(Argument(library, "LIBRARY_READY"), nullptr) << "called with 0";
        EXPECT_EQ(Calls(library, "LIBRARY_INIT"), 1) << "not initialised again";
        EXPECT_EQ(Calls(library, "LIBRARY_OPEN"), 0);
    }
    // Only alpha has this entry; a proxy whose library lacks it does not make the firing fail.
    EXPECT_TRUE(ZuFireNamedCallbackList(ZuLibraryCloseEvent, 0, nullptr));
    EXPECT_EQ(Calls(m_alpha, "LIBRARY_CLOSE"), 1);

    // Constructing a proxy is enough to make it a listener. This one belongs to the test, so
    // ZuEndLibraries does not take it away.
    zuLibraryBaseProxy proxy(m_alpha.c_str());
    EXPECT_STREQ(proxy.GetPath(), m_alpha.c_str());
    EXPECT_EQ(proxy.QueryInterface(ZuInterfaceSelf), &proxy);
    EXPECT_EQ(proxy.QueryInterface(ZuInterfaceProgress), nullptr);
    // The ready event above made the first call, so this is the second. LIBRARY_OPEN has not run
    // yet and answers 1 below.
    EXPECT_EQ(proxy.CallEntry("LIBRARY_READY"), 2);
    EXPECT_EQ(proxy.CallEntry("NO_SUCH_ENTRY"), 0);
    proxy.Destroy();
    EXPECT_EQ(proxy.CallEntry("LIBRARY_OPEN"), 1) << "Destroy leaves a proxy alive";

    ZuEndLibraries();
    EXPECT_EQ(ZuGetLibraryProxyCount(), 0);
    EXPECT_TRUE(ZuFireNamedCallbackList(ZuLibraryReleaseEvent, 0, nullptr)) << "the local proxy still listens";
    EXPECT_EQ(Calls(m_alpha, "LIBRARY_RELEASE"), 1);
    // The answer is 0 and not -100, so beta is still loaded; it is the proxy that has gone.
    EXPECT_EQ(Calls(m_beta, "LIBRARY_RELEASE"), 0) << "its proxy went with the library end";
}

TEST_F(Extensions, LookupAndUnloadNeverLoad)
{
    ASSERT_TRUE(ZuSetLibraryFolder(m_folder.c_str()));
    EXPECT_EQ(ZuGetLibraryEntry(m_folder.c_str(), "alpha", "LIBRARY_INIT"), nullptr);
    EXPECT_EQ(ZuHasLibraryEntry(m_alpha.c_str(), "LIBRARY_INIT"), nullptr);
    EXPECT_FALSE(ZuUnloadLibrary(m_alpha.c_str()));
    zuLibraryBaseProxy proxy(m_alpha.c_str());
    // A proxy for a library that is not loaded answers 0 and leaves it that way.
    EXPECT_EQ(proxy.CallEntry("LIBRARY_OPEN"), 0);
    EXPECT_EQ(ZuHasLibraryEntry(m_alpha.c_str(), "LIBRARY_INIT"), nullptr) << "still not loaded";

    ASSERT_TRUE(ZuLoadLibrary(m_alpha.c_str()));
    EXPECT_NE(ZuHasLibraryEntry(m_alpha.c_str(), "LIBRARY_INIT"), nullptr);
    EXPECT_EQ(Calls(m_alpha, "LIBRARY_INIT"), 0) << "loading alone initialises nothing";
    // One unload has to balance one load, so this also shows that the lookups above added no load
    // of their own.
    EXPECT_TRUE(ZuUnloadLibrary(m_alpha.c_str()));
    EXPECT_EQ(ZuHasLibraryEntry(m_alpha.c_str(), "LIBRARY_INIT"), nullptr) << "the one load was undone";
}

TEST_F(Extensions, UnsafeFoldersAndFilesAreRefused)
{
    EXPECT_FALSE(ZuSetLibraryFolder("ext")) << "relative to the current directory";
    EXPECT_FALSE(ZuSetLibraryFolder(m_dir.Path("missing").c_str()));
    EXPECT_FALSE(ZuSetLibraryFolder(m_alpha.c_str())) << "a file";
    // Write access for group alone, for others alone and for both: each is enough for a refusal,
    // and the configured folder stays empty.
    for (fs::perms mode : {fs::perms(0775), fs::perms(0757), fs::perms(0777)}) {
        fs::permissions(m_folder, mode);
        EXPECT_FALSE(ZuSetLibraryFolder(m_folder.c_str())) << int(mode);
        EXPECT_STREQ(ZuGetLibraryFolder(), "");
    }
    fs::create_directory_symlink(m_folder, m_dir.Path("link"));
    fs::permissions(m_folder, fs::perms(0755));

    // A folder that becomes writable after it was configured loads nothing.
    ASSERT_TRUE(ZuSetLibraryFolder(m_dir.Path("link").c_str())) << "links resolve to the folder";
    // The mode is checked again when loading, not just when the folder is set. It is put back
    // afterwards so that the refusals below come from the files themselves.
    fs::permissions(m_folder, fs::perms(0777));
    EXPECT_FALSE(ZuInitLibraries(m_folder.c_str(), nullptr));
    EXPECT_FALSE(ZuLoadLibrary(m_alpha.c_str()));
    fs::permissions(m_folder, fs::perms(0755));

    // Only trusted files directly inside the folder.
    fs::permissions(m_alpha, fs::perms(0666));
    // With mode 0666 group and others may write to the file, so it is refused although it lies in
    // the right folder.
    EXPECT_EQ(ZuInitLibrary(m_alpha.c_str(), nullptr), 0);
    EXPECT_EQ(ZuHasLibraryEntry(m_alpha.c_str(), "LIBRARY_INIT"), nullptr);
    EXPECT_EQ(ZuInitLibrary(SB_EXTENSION_BETA, nullptr), 0) << "outside the folder";
    EXPECT_EQ(ZuHasLibraryEntry(SB_EXTENSION_BETA, "LIBRARY_INIT"), nullptr);
    fs::create_directory(m_folder + "/sub");
    fs::copy_file(m_beta, m_folder + "/sub/beta.so");
    EXPECT_EQ(ZuInitLibrary((m_folder + "/sub/beta.so").c_str(), nullptr), 0) << "below the folder";
    fs::create_symlink(SB_EXTENSION_BETA, m_folder + "/outside.so");
    EXPECT_EQ(ZuInitLibrary((m_folder + "/outside.so").c_str(), nullptr), 0) << "a link out of the folder";
    // The path is resolved before it is judged, so a detour through sub still ends at the beta.so
    // directly inside the folder.
    EXPECT_EQ(ZuInitLibrary((m_folder + "/sub/../beta.so").c_str(), nullptr), 7) << "resolves into the folder";
    // Giving a file to another user takes root rights, so this part is left out for other users.
    if (geteuid() == 0) {
        fs::copy_file(m_beta, m_folder + "/foreign.so");
        ASSERT_EQ(chown((m_folder + "/foreign.so").c_str(), 65534, 65534), 0);
        EXPECT_EQ(ZuInitLibrary((m_folder + "/foreign.so").c_str(), nullptr), 0) << "another user's file";
    }
    EXPECT_FALSE(ZuInitLibraries(m_dir.Root().c_str(), nullptr)) << "not the configured folder";
    EXPECT_TRUE(ZuSetLibraryFolder(""));
    EXPECT_EQ(ZuInitLibrary(m_beta.c_str(), nullptr), 0) << "loading is off again";
}

TEST(ZuLibraryClassesTest, PendingNamesResolveOnTheFirstQuery)
{
    ZuClassIdRecord* plug = ZuPlug::ClassRecord();
    ASSERT_TRUE(ZuAddPendingLibraryClass("ZuPlug"));
    ASSERT_TRUE(ZuAddPendingLibraryClass("NoSuchClass"));
    EXPECT_EQ(ZuGetLibraryClass(0), nullptr) << "not resolved yet";
    // Asking for the count is what resolves the pending names, so it has to come before access by
    // index. Of the two names one has no class and is dropped, leaving 1.
    EXPECT_EQ(ZuGetLibraryClassCount(), 1);
    EXPECT_EQ(ZuGetLibraryClass(0), plug);
    EXPECT_TRUE(ZuIsLibraryClass(plug));
    EXPECT_FALSE(ZuIsLibraryClass(nullptr));
    EXPECT_TRUE(ZuClearLibraryClasses());
    EXPECT_EQ(ZuGetLibraryClassCount(), 0);
    ASSERT_TRUE(ZuAddLibraryClass(plug));
    EXPECT_TRUE(ZuIsLibraryClass(plug));
    EXPECT_EQ(ZuGetLibraryClass(1), nullptr);
    // The list is shared by the process, so it is left empty for other tests.
    ZuClearLibraryClasses();
}

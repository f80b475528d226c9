/*
 * Checks which files and folders the temporary file manager deletes, using real files in a sandbox
 * folder. A record pairs a path with a flag that allows removal, and records are cleared by a
 * notification or by ClearRecords. A file goes only if its record allows it and the manager is not
 * set to keep files; its folder goes too if left empty.
 */
#include "objects/ZuTemporaryFileManager.h"

#include "SandboxEnvironment.h"
#include "objects/ZuMoxObjectManager.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class TemporaryFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If this fails the test body is skipped but TearDown still runs, with m_manager null.
        ASSERT_TRUE(m_box.Dir().Ok());
        for (const char* folder : {"alone", "shared", "kept"})
            std::filesystem::create_directories(m_box.Path(folder));
        for (const char* file : {"alone/a.tmp", "shared/b.tmp", "shared/other.txt", "kept/c.tmp"})
            m_box.Dir().WriteBytes(file, "x");
        m_manager = new ZuTemporaryFileManager;
    }
    void TearDown() override
    {
        // Also null when a test has already destroyed the manager itself.
        if (m_manager)
            m_manager->Destroy();
    }
    bool Exists(const char* name) const { return std::filesystem::exists(m_box.Path(name)); }
    std::string Path(const char* name) const { return m_box.Path(name); }

    SandboxEnvironment m_box;
    ZuTemporaryFileManager* m_manager = nullptr;
};

} // namespace

TEST_F(TemporaryFiles, OneRecordPerPath)
{
    m_manager->Add(Path("alone/a.tmp").c_str(), true);
    // The same path again adds no second record, even with a different flag. The spelling with
    // "./" names the same file but counts as another path.
    m_manager->Add(Path("alone/a.tmp").c_str(), false);
    m_manager->Add(Path("alone/./a.tmp").c_str(), true);
    EXPECT_EQ(m_manager->GetRecordCount(), 2) << "paths compare exactly";
    EXPECT_EQ(m_manager->QueryInterface(ZuInterfaceSelfAlt), m_manager);
    EXPECT_EQ(m_manager->QueryInterface(ZuInterfaceSelf), nullptr);
}

TEST_F(TemporaryFiles, ClearNotificationRemovesOnlyWhatTheRecordsAllow)
{
    m_manager->SetKeepFiles(false);
    m_manager->Add(Path("alone/a.tmp").c_str(), true);
    m_manager->Add(Path("shared/b.tmp").c_str(), true);
    m_manager->Add(Path("kept/c.tmp").c_str(), false);
    // The manager is not called directly: it has to receive the notification on its own.
    ZuNotifyObjectManager(nullptr, ZuMoxObjectManager::CodeClearTemporaryFiles);

    EXPECT_EQ(m_manager->GetRecordCount(), 0);
    EXPECT_FALSE(Exists("alone/a.tmp"));
    EXPECT_FALSE(Exists("alone")) << "left empty, so removed";
    EXPECT_FALSE(Exists("shared/b.tmp"));
    EXPECT_TRUE(Exists("shared/other.txt"));
    EXPECT_TRUE(Exists("shared")) << "not empty";
    EXPECT_TRUE(Exists("kept/c.tmp")) << "its record did not ask for removal";
    EXPECT_TRUE(Exists("kept"));
}

TEST_F(TemporaryFiles, OtherCodesAndKeptFilesRemoveNothing)
{
    m_manager->Add(Path("alone/a.tmp").c_str(), true);
    m_manager->SetKeepFiles(false);
    // Removal is enabled here, so the surviving record shows that only the clearing code acts.
    ZuNotifyObjectManager(nullptr, ZuMoxObjectManager::CodePasswordMismatch);
    EXPECT_EQ(m_manager->GetRecordCount(), 1);

    // Keeping files still drops the records; only the deletion is skipped.
    m_manager->SetKeepFiles(true);
    ZuNotifyObjectManager(nullptr, ZuMoxObjectManager::CodeClearTemporaryFiles);
    EXPECT_EQ(m_manager->GetRecordCount(), 0);
    EXPECT_TRUE(Exists("alone/a.tmp"));

    m_manager->Add(Path("shared/b.tmp").c_str(), true);
    m_manager->Destroy();
    // Stops TearDown from destroying the manager a second time.
    m_manager = nullptr;
    EXPECT_TRUE(Exists("shared/b.tmp")) << "destruction keeps files";
    // Sent with the manager gone: the notification must no longer reach it.
    ZuNotifyObjectManager(nullptr, ZuMoxObjectManager::CodeClearTemporaryFiles);
}

TEST_F(TemporaryFiles, FolderComesFromTheWholePath)
{
    // A folder path longer than a short buffer: a cut copy would name one
    // of the outer folders.
    std::string level(100, 'd');
    // "outer/" plus three levels of 100 and two separators makes 308 characters, before the
    // sandbox path is added.
    std::string deep = "outer/" + level + "/" + level + "/" + level;
    std::filesystem::create_directories(Path(deep.c_str()));
    std::filesystem::create_directories(Path("outer/" "sibling"));
    std::string file = deep + "/t.tmp";
    m_box.Dir().WriteBytes(file, "x");

    m_manager->SetKeepFiles(false);
    m_manager->Add(Path(file.c_str()).c_str(), true);
    m_manager->ClearRecords();
    EXPECT_FALSE(Exists(file.c_str()));
    EXPECT_FALSE(Exists(deep.c_str()));
    EXPECT_TRUE(Exists(("outer/" + level + "/" + level).c_str())) << "only the file's own folder goes";
    EXPECT_TRUE(Exists("outer/sibling"));
    EXPECT_TRUE(Exists("outer"));
}

TEST(ZuTemporaryFileManagerTest, ProcessManagerKeepsFiles)
{
    ZuTemporaryFileManager* manager = ZuGetTemporaryFileManager();
    ASSERT_NE(manager, nullptr);
    // Both calls give the same shared object, so the test does not destroy it.
    EXPECT_EQ(ZuGetTemporaryFileManager(), manager);
    EXPECT_TRUE(manager->GetKeepFiles());
}

#pragma once
// An export through the exporter never changes or removes the file it is to
// replace unless it succeeds: into a folder it may not write, onto a full
// disk, and for ascii kinds with node names the encoding cannot hold. Each
// writer folder's tests give their kinds as rows.
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

#include "io/ZuMoxExporter.h"
#include "io/ZuStreamOptions.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "tests/FileSizeLimit.h"
#include "tests/ReadOnlyFolder.h"
#include "tests/ScratchDir.h"

namespace safeexport {

using moxsdk_2005_08_beta1::ZuMoxExporter;
using moxsdk_2005_08_beta1::ZuMoxSceneContainer;
using moxsdk_2005_08_beta1::ZuMoxSdkManager;
using moxsdk_2005_08_beta1::ZuStreamOptions;

struct Row
{
    const char* label;
    int kind;
    // A scene the writer writes whole, its one named node called name.
    std::function<ZuMoxSceneContainer*(ZuMoxSdkManager*, const char* name)> scene;
    // The options of the export, or null for the exporter's own (MOX kinds).
    bool ownOptions;
    // Node names with a double quote or a line end are refused.
    bool ascii;
    // Sets what the writer needs in the exporter's options, when given.
    void (*prepare)(ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene, ZuStreamOptions* options) = nullptr;
};

// Every file of the folder with its bytes.
inline std::map<std::string, std::string> Snapshot(const ScratchDir& dir, const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path(folder)))
        files[entry.path().filename().string()] = dir.ReadBytes(folder + "/" + entry.path().filename().string());
    return files;
}

struct Result
{
    bool ok;
    int code;
    std::string text;
};

// With a limit, the disk holds no more than that many bytes a file while
// the export runs.
inline Result Export(ZuMoxSdkManager* manager, const Row& row, ZuMoxSceneContainer* scene, const std::string& path,
                     rlim_t limit = RLIM_INFINITY)
{
    ZuMoxExporter* exporter = manager->CreateExporter();
    exporter->Initialize(path.c_str());
    exporter->SetFileKind(row.kind);
    ZuStreamOptions* options = row.ownOptions ? nullptr : exporter->GetExportOptions();
    if (options && row.prepare)
        row.prepare(manager, scene, options);
    Result result;
    {
        std::unique_ptr<FileSizeLimit> full;
        if (limit != RLIM_INFINITY)
            full = std::make_unique<FileSizeLimit>(limit);
        result.ok = exporter->Export(scene, options);
    }
    result.code = exporter->GetLastErrorCode();
    result.text = exporter->GetLastErrorText();
    ZuMoxExporter::DestroyStreamOptions(options);
    manager->DestroyExporter(exporter);
    return result;
}

inline void Check(const Row& row)
{
    SCOPED_TRACE(row.label);
    const std::string old = "the file the user had, which no failed export may touch\n";
    ScratchDir dir;
    ASSERT_TRUE(dir.Ok());
    std::filesystem::create_directory(dir.Path("out"));
    const std::string name = std::string("out/scene.") + ZuMoxExporter::GetFileExtension(row.kind);
    const std::string target = dir.Path(name);
    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    ZuMoxSceneContainer* scene = row.scene(manager, "Box");

    // Whole: it replaces the old file, and leaves no temporary beside it.
    dir.WriteBytes(name, old);
    Result sound = Export(manager, row, scene, target);
    ASSERT_TRUE(sound.ok) << sound.code << " " << sound.text;
    const std::string written = dir.ReadBytes(name);
    ASSERT_NE(written, old);
    dir.WriteBytes(name, old);
    // The files a failed export finds, which it must leave as they are.
    const std::map<std::string, std::string> before = Snapshot(dir, "out");
    ASSERT_EQ(before.count(name.substr(4)), 1u);

    {
        ReadOnlyFolder locked(dir.Root(), dir.Path("out"));
        Result r = Export(manager, row, scene, target);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.code, ZuMoxExporter::eFileNotCreated);
        EXPECT_EQ(r.text, "File not created");
    }
    EXPECT_EQ(Snapshot(dir, "out"), before);

    // The file holds the time it was written, so a later export can be a few
    // bytes shorter: "nearly all" leaves room for that.
    for (std::size_t limit : {std::size_t(0), written.size() / 2, written.size() - 32}) {
        SCOPED_TRACE(limit);
        Result r = Export(manager, row, scene, target, limit);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.code, ZuMoxExporter::eOutOfDiskSpace);
        EXPECT_EQ(r.text, "Out of disk space");
        EXPECT_EQ(Snapshot(dir, "out"), before);
    }

    if (row.ascii) {
        for (const char* bad : {"Bo\"x", "Two\nLines"}) {
            SCOPED_TRACE(bad);
            Result r = Export(manager, row, row.scene(manager, bad), target);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.code, ZuMoxExporter::eUnidentifiedError);
            EXPECT_EQ(r.text, std::string("Names an ascii file cannot hold (a double quote or a line end):\n    Model::") + bad);
            EXPECT_EQ(Snapshot(dir, "out"), before);
        }
    }
    delete manager;
}

}  // namespace safeexport

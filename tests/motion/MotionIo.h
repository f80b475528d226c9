#pragma once
// Reads and writes through the importer and the exporter as library users
// do, and the same read straight through a reader for its error code.
#include "CommaLocale.h"
#include "FileSizeLimit.h"
#include "MarkerFixture.h"
#include "io/ZuMoxExporter.h"
#include "io/ZuMoxImporter.h"
#include "io/ZuMoxKindRegistry.h"
#include "scene/ZuMoxTakeInfo.h"

#include <cstdint>
#include <functional>
#include <string>

namespace markertest {

struct ReadResult
{
    bool ok = false;
    int code = -1;
    std::string text;
    std::string status;
};

using OptionsEdit = std::function<void(ZuStreamOptionsMotion&)>;

// The importer's sequence: its options call, then the import with them.
inline bool ImportFile(ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene, int kind, const std::string& path,
                       const OptionsEdit& edit = nullptr)
{
    ZuMoxImporter* importer = manager->CreateImporter();
    if (!importer)
        return false;
    importer->SetFileKind(kind);
    bool ok = importer->Initialize(path.c_str());
    importer->SetFileKind(kind);
    ZuStreamOptions* options = ok ? importer->GetImportOptions(false) : nullptr;
    if (options) {
        Calls::Attach(options);
        if (edit)
            edit(*static_cast<ZuStreamOptionsMotion*>(options));
        ok = importer->ImportScene(scene, options);
        options->Destroy();
    } else {
        ok = false;
    }
    manager->DestroyImporter(importer);
    return ok;
}

// The importer's sequence straight through the reader of the kind: options
// asked twice, then the read; the reader's own code and text.
inline ReadResult ReadFile(ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene, int kind, const std::string& path,
                           const OptionsEdit& edit = nullptr)
{
    ReadResult result;
    ZuMoxReader* reader = ZuGetReaderFactory(kind)(manager);
    if (!reader->FileOpen(path.c_str())) {
        result.code = reader->GetLastErrorCode();
        result.text = reader->GetLastErrorText();
        delete reader;
        return result;
    }
    if (ZuStreamOptions* first = reader->GetReadOptions(true))
        first->Destroy();
    ZuStreamOptions* options = reader->GetReadOptions(true);
    if (options) {
        Calls::Attach(options);
        if (edit)
            edit(*static_cast<ZuStreamOptionsMotion*>(options));
        result.ok = reader->Read(scene, options);
        options->Destroy();
    }
    result.code = reader->GetLastErrorCode();
    result.text = reader->GetLastErrorText();
    ZuString status;
    reader->GetStatusText(status);
    result.status = status.Buffer();
    delete reader;
    return result;
}

// A marker file whose rows stop after kept of its declared frames: the read
// keeps those frames, keys each marker at every one of them, spans its take
// over them and says in its status that the file ended early.
inline void ExpectFramesKept(ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene, int kind, const std::string& path,
                             const char* marker, const char* take, int kept, int declared)
{
    ReadResult r = ReadFile(manager, scene, kind, path);
    ASSERT_TRUE(r.ok) << r.code << " " << r.text;
    EXPECT_EQ(r.status, "File ended early: " + std::to_string(kept) + " of " + std::to_string(declared) +
                            " declared frames read.\n");
    ZuMoxNode* node = scene->GetRootNode()->FindChild(marker, true);
    ASSERT_TRUE(node);
    ZuMoxTakeNode* keys = node->GetCurrentTakeNode();
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->GetTransformTX()->KeyGetCount(), kept);
    EXPECT_EQ(keys->GetOcclusion()->KeyGetCount(), kept);
    ZuMoxTakeInfo* info = scene->GetTakeInfo(take);
    ASSERT_TRUE(info);
    ZuFCurve* tx = keys->GetTransformTX();
    const std::int64_t period = kept > 1 ? tx->KeyGetTime(1).Get() - tx->KeyGetTime(0).Get() : 0;
    EXPECT_EQ((info->mLocalTimeSpan.GetStop() - info->mLocalTimeSpan.GetStart()).Get(), (kept - 1) * period);
    if (kept > 0) {
        EXPECT_EQ(info->mLocalTimeSpan.GetStop().Get(), tx->KeyGetTime(kept - 1).Get());
    }
}

// A file the reader refuses: the import fails, the reader's own error is
// 0 "File is corrupted", and both leave the scene as it was.
inline void ExpectCorrupted(ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene, int kind, const std::string& path)
{
    const std::string before = SceneState(manager, scene);
    EXPECT_FALSE(ImportFile(manager, scene, kind, path));
    EXPECT_EQ(SceneState(manager, scene), before);
    ReadResult r = ReadFile(manager, scene, kind, path);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.text, "File is corrupted");
    EXPECT_EQ(SceneState(manager, scene), before);
}

// The exporter's sequence: its options, edited, then the export.
inline bool ExportFile(ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene, int kind, const std::string& path,
                       const OptionsEdit& edit = nullptr, std::string* status = nullptr)
{
    ZuMoxExporter* exporter = manager->CreateExporter();
    if (!exporter)
        return false;
    bool ok = exporter->Initialize(path.c_str());
    exporter->SetFileKind(kind);
    ZuStreamOptions* options = ok ? exporter->GetExportOptions() : nullptr;
    if (options) {
        Calls::Attach(options);
        if (edit)
            edit(*static_cast<ZuStreamOptionsMotion*>(options));
        ok = exporter->Export(scene, options);
        options->Destroy();
    } else {
        ok = false;
    }
    if (status) {
        ZuString text;
        exporter->GetStatusText(text);
        *status = text.Buffer();
    }
    manager->DestroyExporter(exporter);
    return ok;
}

// frames frames at 30 a second through the writer of the kind into a file
// that may not grow past limit bytes: the write fails with error 3.
inline void ExpectFullDisk(ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene, int kind, const std::string& path,
                           int frames, rlim_t limit)
{
    ZuMoxWriter* writer = ZuGetWriterFactory(kind)(manager, nullptr);
    ASSERT_TRUE(writer->FileCreate(path.c_str()));
    auto* options = static_cast<ZuStreamOptionsMotion*>(writer->GetWriteOptions());
    options->SetFrameRate(6, 0.0);
    options->SetFrameCount(frames);
    bool ok;
    {
        FileSizeLimit sizeLimit(limit);
        ok = writer->Write(scene, options);
    }
    options->Destroy();
    EXPECT_FALSE(ok);
    EXPECT_EQ(writer->GetLastErrorCode(), 3);
    EXPECT_STREQ(writer->GetLastErrorText(), "Out of disk space");
    delete writer;
}

// The defaults a reader's or writer's options carry, -1 for unset entries.
inline std::vector<int> Entries(ZuStreamOptions* options)
{
    std::vector<int> entries;
    auto* motion = static_cast<ZuStreamOptionsMotion*>(options);
    for (int i = 0; i < ZuStreamOptionsMotion::OptionCount; ++i)
        entries.push_back(motion->GetOption(i));
    options->Destroy();
    return entries;
}

// Entries unset but for those listed.
inline std::vector<int> Only(std::initializer_list<std::pair<int, int>> set)
{
    std::vector<int> entries(ZuStreamOptionsMotion::OptionCount, -1);
    for (auto [index, value] : set)
        entries[size_t(index)] = value;
    return entries;
}

// What the tests of every text writer ask of it.
class TextWriterTest : public MarkerTest
{
protected:
    // What the writer of the kind makes of a marked node "M" whose X moves
    // from 1.5 to -2.25 over two frames at 30 a second; under a decimal-comma
    // locale, when the system has one, the same bytes again.
    std::string LocaleFreeBytes(int kind, const std::string& name)
    {
        ZuMoxNode* node = Marked("M");
        Key(node, &ZuMoxTakeNode::GetTransformTX, {{0.0, 1.5f}, {1.0 / 30, -2.25f}});
        auto exported = [&] {
            EXPECT_TRUE(ExportFile(manager, scene, kind, dir.Path(name), [](ZuStreamOptionsMotion& o) {
                o.SetFrameRate(0, 30.0);
                o.SetFrameCount(2);
                // A single marked node is its own origin otherwise.
                o.SetOption(13, 1);
            }));
            return dir.ReadBytes(name);
        };
        const std::string plain = exported();
        CommaLocale comma;
        if (comma.Active()) {
            EXPECT_EQ(exported(), plain);
        }
        return plain;
    }

    // Twenty markers over 2,000 frames into a file that may not pass 8 KB.
    void ExpectFullDiskFails(int kind, const std::string& name)
    {
        for (int i = 0; i < 20; ++i)
            Marked(("Marker" + std::to_string(i)).c_str());
        ExpectFullDisk(manager, scene, kind, dir.Path(name), 2000, 8192);
    }
};

}  // namespace markertest

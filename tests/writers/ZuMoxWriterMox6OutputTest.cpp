// What the version 6 writer puts in its sections, seen through the field
// file: the counts of "Definitions", the fields of model blocks by node
// state and attribute, and a full disk at any byte of the file.
#include <algorithm>
#include <set>

#include "Mox6Fixture.h"
#include "geometry/ZuMoxVideo.h"
#include "io/ZuMoxExporter.h"
#include "scene/ZuMoxSceneContent.h"

namespace mox6test {
namespace {

// The "Definitions" block of a written file: its total and each kind's count.
struct Definitions
{
    int total = -1;
    std::map<std::string, int> counts;
};

Definitions ReadDefinitions(const std::string& path)
{
    Definitions out;
    ZuMox mox;
    if (!mox.FileOpen(path.c_str(), false, true, nullptr) || !mox.FindField("Definitions") ||
        !mox.EnterFieldBlock())
        return out;
    out.total = mox.ReadFieldInt("Count", -1);
    while (mox.FindField("ObjectType")) {
        std::string kind = mox.ReadValueString();
        if (mox.EnterFieldBlock()) {
            out.counts[kind] = mox.ReadFieldInt("Count", -1);
            mox.LeaveFieldBlock();
        }
        mox.EndReadField();
    }
    return out;
}

TEST_F(Mox6Test, DefinitionsCountByOptions)
{
    SmallScene s = BuildSmallScene(manager);
    // One more of the kinds the small scene lacks, and a second constraint.
    ZuMoxSceneContainer* scene = s.scene;
    scene->AddConstraint(manager->CreateConstraint("Aim", 6));
    scene->CreateCharacterPose("Stance");
    struct Row
    {
        int option;  // switched off; -1 for none
        int total;
        std::map<std::string, int> counts;
    };
    // Models: 8 below the root + 8; generic 1; scene info 1; poses 2 (+1
    // character pose under option 8); plugs 1; characters 1; constraints 2.
    const int base = 16 + 1 + 1 + 2;
    const Row rows[] = {
        {-1, base + 1 + 1 + 1, {{"Model", 16}, {"GenericNode", 1}, {"SceneInfo", 1}, {"Pose", 3},
                                {"ControlSetPlug", 1}, {"Constraint", 3}}},
        {eMoxOptionCharacters, base, {{"Model", 16}, {"GenericNode", 1}, {"SceneInfo", 1}, {"Pose", 2},
                                      {"Constraint", 2}}},
        {eMoxOptionConstraints, base + 1 + 1 + 1, {{"Model", 16}, {"GenericNode", 1}, {"SceneInfo", 1},
                                                   {"Pose", 3}, {"ControlSetPlug", 1}, {"Constraint", 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option);
        Options options = NewOptions();
        if (row.option >= 0)
            options->SetOption(row.option, false);
        ASSERT_TRUE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eBinary, "counts.mox"));
        Definitions definitions = ReadDefinitions(dir.Path("counts.mox"));
        EXPECT_EQ(definitions.total, row.total);
        EXPECT_EQ(definitions.counts, row.counts);
    }
    Options neither = NewOptions();
    neither->SetOption(eMoxOptionCharacters, false);
    neither->SetOption(eMoxOptionConstraints, false);
    ASSERT_TRUE(WriteFile(scene, neither.get(), ZuMoxWriterMox6::eBinary, "none.mox"));
    EXPECT_EQ(ReadDefinitions(dir.Path("none.mox")).counts.count("Constraint"), 0u);
}

TEST_F(Mox6Test, FullDiskNeverReportsSuccess)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    Options options = NewOptions();
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(WriteFile(scene, options.get(), mode, "full.mox"));
        const long size = static_cast<long>(dir.ReadBytes("full.mox").size());
        std::set<long> limits;
        // Every 97th byte through the header and the first objects, then
        // sparser: each case is a whole write.
        for (long at = 0; at < size; at += at < 4096 ? 97 : 1999)
            limits.insert(at);
        for (long at = size - 16; at < size; ++at)
            limits.insert(at);
        // Through the Summary section of binary files and the footer.
        for (long at = std::max(0L, size - 2048); mode != 0 && at < size; at += 16)
            limits.insert(at);
        for (long limit : limits)
            WriteOnFullDisk(scene, options.get(), mode, limit);
        FileSizeLimit exact(static_cast<rlim_t>(size + 32));
        EXPECT_TRUE(WriteFile(scene, options.get(), mode, "exact.mox"));
    }

    // Through the exporter: its error 5.
    ZuMoxExporter* exporter = manager->CreateExporter();
    ASSERT_TRUE(exporter->Initialize(dir.Path("exported.mox").c_str()));
    exporter->SetFileKind(0);
    FileSizeLimit full(1000);
    EXPECT_FALSE(exporter->Export(scene));
    EXPECT_EQ(exporter->GetLastErrorCode(), ZuMoxIO::eOutOfDiskSpace);
}

// A full disk anywhere in the sections after the objects: the write fails,
// and the root's name and the current take are the scene's own again.
TEST_F(Mox6Test, FullDiskThroughConnectionsTakesAndSummary)
{
    SmallScene s = BuildSmallScene(manager);
    AddKeyedTake(s, "Take 001");
    Options options = NewOptions();
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(WriteFile(s.scene, options.get(), mode, "sections.mox"));
        const std::string bytes = dir.ReadBytes("sections.mox");
        for (long limit : FullDiskLimits(bytes, 32, {"Relations", "Connections", "Takes", "Version5", "Summary"}))
            WriteOnFullDisk(s.scene, options.get(), mode, limit);
    }
}

// A disk that fills while a video's content is embedded: every case ends
// false, never with a file cut inside the content.
TEST_F(Mox6Test, FullDiskWhileEmbeddingContent)
{
    std::string picture(48 * 1024, '\0');
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>(i * 131 + 7);
    dir.WriteBytes("picture.png", picture);
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxVideo* video = manager->CreateVideo("picture.png");
    video->SetFileName(dir.Path("picture.png").c_str());
    scene->GetSceneContent()->AddVideo(video);
    Options options = NewOptions();
    options->SetOption(eMoxOptionEmbedMedia, true);
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(WriteFile(scene, options.get(), mode, "embedded.mox"));
        const std::string bytes = dir.ReadBytes("embedded.mox");
        const long size = static_cast<long>(bytes.size());
        ASSERT_GT(size, static_cast<long>(picture.size()));
        // Where the content starts, by its first bytes (an encrypted file
        // hides them: then the whole file is swept).
        std::size_t found = bytes.find(picture.substr(0, 64));
        long start = found == std::string::npos ? 0 : static_cast<long>(found);
        long end = found == std::string::npos ? size : start + static_cast<long>(picture.size());
        std::set<long> limits = {start, start + 1, end - 1, end, size - 1};
        for (long at = start; at < end; at += (end - start) / 24)
            limits.insert(at);
        for (long limit : limits)
            WriteOnFullDisk(scene, options.get(), mode, limit);
    }
}

}  // namespace
}  // namespace mox6test

// One manager and scene for many reads of the geometry and scene formats, as
// the fuzz entry points and mutation tests keep them: after each file the
// scene is as made, and the next file, of any format, reads as into a new
// manager and scene. The files are the samples the fuzz corpora are made
// of, and the scene files under tests/.
#include "DxfFixture.h"
#include "ObjSamples.h"
#include "ReusedScene.h"
#include "Tds3dsRecipe.h"
#include "io/ZuMoxKindRegistry.h"
#include "io/ZuMoxReaderMox.h"
#include "io/ZuStreamOptionsBase.h"
#include "writers/SceneDump.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace dxftest;

namespace {

using fmt::ZuMoxReader;
using fmt::ZuStreamOptions;

constexpr int kMox = -1;

struct Fixture
{
    std::string name;
    int kind;  // kMox or the reader kind
    bool reference;
};

// The outcome of a read with the whole scene and what the manager lists.
std::string ReadState(ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene, const std::string& path,
                      const Fixture& fixture)
{
    std::unique_ptr<ZuMoxReader> reader(fixture.kind == kMox ? new fmt::ZuMoxReaderMox(manager, nullptr)
                                                             : fmt::ZuGetReaderFactory(fixture.kind)(manager));
    std::ostringstream out;
    if (!reader->FileOpen(path.c_str()))
        return "not opened " + std::to_string(reader->GetErrorCode());
    ZuStreamOptions* options = reader->GetReadOptions(fixture.kind == kMox);
    if (!options)
        return "no options";
    if (fixture.kind != kMox)
        static_cast<fmt::ZuStreamOptionsBase*>(options)->SetOption(1, fixture.reference ? 1 : 0);
    const bool ok = reader->Read(scene, options);
    options->Destroy();
    ::ZuString status;
    reader->GetStatusText(status);
    out << "read " << ok << " " << reader->GetErrorCode() << " " << status.Buffer() << "\n"
        << scenedump::Joined(scenedump::DumpScene(scene)) << scenedump::DumpSettings(scene) << "nodes "
        << manager->GetNodeCount() << " attributes " << manager->GetNodeAttributeCount() << " materials "
        << manager->GetMaterialCount() << " textures " << manager->GetTextureCount() << " videos "
        << manager->GetVideoCount() << " links " << manager->GetLinkCount() << " poses " << manager->GetPoseCount()
        << " properties " << manager->GetCustomPropertyCount() << "\n";
    return out.str();
}

TEST(ReusedSceneFormatsTest, EachFixtureReadsAsIntoANewScene)
{
    fmt::ZuRegisterFormatKinds();
    ScratchDir dir;
    std::vector<Fixture> fixtures;
    // Each OBJ sample in a folder of its own, beside its library.
    for (const ObjSample& sample : SampleFiles()) {
        ASSERT_TRUE(std::filesystem::create_directory(dir.Path(sample.name)));
        dir.WriteBytes(sample.name + "/x.obj", sample.obj);
        dir.WriteBytes(sample.name + "/x.mtl", sample.mtl);
        fixtures.push_back({sample.name + "/x.obj", 5, fixtures.size() % 2 == 0});
    }
    for (const auto& [name, text] : SampleDrawings()) {
        dir.WriteBytes(name + ".dxf", text);
        fixtures.push_back({name + ".dxf", 3, fixtures.size() % 2 == 0});
    }
    for (const auto& [name, scene] : tdstest::SampleScenes()) {
        ASSERT_TRUE(scene.Save(dir.Path(name + ".3ds")));
        fixtures.push_back({name + ".3ds", 4, false});
    }
    const std::filesystem::path tests = std::filesystem::path(SB_FORMATS_TEST_DIR).parent_path();
    std::vector<std::filesystem::path> scenes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tests))
        if (entry.is_regular_file() && entry.path().extension() == ".mox")
            scenes.push_back(entry.path());
    std::sort(scenes.begin(), scenes.end());
    ASSERT_FALSE(scenes.empty());
    for (const std::filesystem::path& scene : scenes) {
        const std::string name = std::filesystem::relative(scene, tests).string();
        std::ifstream in(scene, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::string flat = name;
        std::replace(flat.begin(), flat.end(), '/', '_');
        dir.WriteBytes(flat, bytes.str());
        fixtures.push_back({flat, kMox, false});
    }

    std::vector<std::string> expected;
    for (const Fixture& fixture : fixtures) {
        std::unique_ptr<ZuMoxSdkManager> manager(ZuMoxSdkManager::Create());
        expected.push_back(ReadState(manager.get(), manager->CreateSceneContainer(), dir.Path(fixture.name), fixture));
        EXPECT_EQ(expected.back().rfind("read 1", 0), 0u) << fixture.name << ": " << expected.back();
    }
    ReusedScene reused;
    ASSERT_NE(reused.GetScene(), nullptr);
    // Twice over, so that each file follows a file of another kind, and the
    // first follows the last.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < fixtures.size(); ++i) {
            SCOPED_TRACE(fixtures[i].name);
            const int rebuilds = reused.GetRebuildCount();
            EXPECT_TRUE(scenedump::SameDump(
                expected[i], ReadState(reused.GetManager(), reused.GetScene(), dir.Path(fixtures[i].name), fixtures[i])));
            reused.Reset();
            EXPECT_TRUE(reused.IsAsMade());
            // The geometry readers leave the scene's own parts alone: their
            // fuzz entries keep one manager for the run.
            if (fixtures[i].kind != kMox) {
                EXPECT_EQ(reused.GetRebuildCount(), rebuilds);
            }
        }
    }
}

}  // namespace

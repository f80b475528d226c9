// Whole imports through the import steps: the demo sample, the import modes
// against host scenes, both up axes, scalings that cannot be inverted and a
// chain deeper than a small call stack would take. Each dump is pinned in its
// golden file without the module's identity and the registry listing, and
// lists no fault of the host.
#include "ImportOptions.h"
#include "SmallStack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

namespace {

struct Case
{
    const char* name;     // the golden file, without ".dump"
    const char* fixture;  // under fixtures/; "demo" is the sample
    std::vector<Option> options;
    const char* hostScene;  // under fixtures/, or null
};

const Case kCases[] = {
    {"demo", "demo", {}, nullptr},
    {"demo_nod", "demo", {Number("kImportTakeIndex", 1)}, nullptr},
    {"demo_y_up", "demo", {Flag("kImportZUPRotation", false)}, nullptr},
    {"demo_markers_scaled", "demo", {Flag("kImportMarkers", true), Number("kImportMasterScale", 2.54)}, nullptr},
    {"merge_same_name", "merge.mox", {Mode("kMerge")}, "host_Box.scene"},
    {"merge_case_differs", "merge.mox", {Mode("kMerge")}, "host_box.scene"},
    {"exclusive_merge", "merge.mox", {Mode("kExclusiveMerge")}, "host_Box.scene"},
    {"add_to_new_scene", "merge.mox", {Mode("kCreate")}, "host_Box.scene"},
    {"duplicate_host_names", "merge.mox", {Mode("kMerge")}, "host_duplicates.scene"},
    {"scales", "scales.mox", {Flag("kImportZUPRotation", false)}, nullptr},
};

class ImportCaseTest : public ImportStepsTest, public testing::WithParamInterface<Case>
{
};

TEST_P(ImportCaseTest, DumpMatchesItsGoldenFileAndListsNoFault)
{
    const Case& c = GetParam();
    std::string file;
    if (std::string(c.fixture) == "demo") {
        file = mScratch.Path("demo.mox");
        std::filesystem::copy_file(std::string(SB_SAMPLES_DIR) + "/demo.mox", file);
    } else {
        file = Fixture(c.fixture);
    }
    std::vector<std::string> more;
    if (c.hostScene)
        more = {"--host-scene", Fixture(c.hostScene)};
    SbhostResult r = Import(file, c.options, more);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Faults(r.out), "");
    ExpectGolden(ImportPart(r.out), std::string(c.name) + ".dump");
}

INSTANTIATE_TEST_SUITE_P(Imports, ImportCaseTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Nulls each the only child of the one before, as a version 6 file.
std::string ChainFile(int depth)
{
    std::ostringstream out;
    out << "; MOX 6.0.0 project file\n; A chain of nulls.\n\n"
        << "Definitions:  {\n    Version: 100\n    ObjectType: \"Model\" {\n        Count: " << depth
        << "\n    }\n}\n\nObjects:  {\n";
    for (int i = 0; i < depth; ++i)
        out << "    Model: \"Model::N" << i << "\", \"Null\" {\n        Version: 232\n        Type: \"Null\"\n"
            << "        Properties60:  {\n"
            << "            Property: \"Lcl Translation\", \"Lcl Translation\", \"A+\",1,0,0\n"
            << "        }\n    }\n";
    out << "}\n\nConnections:  {\n    Connect: \"OO\", \"Model::N0\", \"Model::Scene\"\n";
    for (int i = 1; i < depth; ++i)
        out << "    Connect: \"OO\", \"Model::N" << i << "\", \"Model::N" << i - 1 << "\"\n";
    out << "}\n";
    return out.str();
}

// A 64-bit FNV-1a digest: a deep scene's dump would fill megabytes.
std::string Digest(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    std::ostringstream out;
    out << std::hex << hash;
    return out.str();
}

TEST_F(ImportStepsTest, ADeepChainImportsWithoutExhaustingTheStack)
{
    // 5,000 levels in 512 KiB: a walk that took a frame per level would not fit.
    struct Chain
    {
        decltype(this) test;
        std::string path;
        SbhostResult result;
    } chain{this, Write("chain.mox", ChainFile(5000)), {}};
    ASSERT_TRUE(scenetest::RunOnSmallStack(
        512 * 1024,
        [](void* data) -> void* {
            Chain& c = *static_cast<Chain*>(data);
            c.result = c.test->Import(c.path, {Mode("kCreate")});
            return nullptr;
        },
        &chain));
    const SbhostResult& r = chain.result;
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Faults(r.out), "");
    std::string part = ImportPart(r.out);
    std::size_t scene = part.find("\nscene\n");
    std::string summary = "lines " + std::to_string(std::count(part.begin(), part.end(), '\n')) + " digest " +
                          Digest(part) + "\n" + part.substr(0, scene == std::string::npos ? 0 : scene + 1);
    ExpectGolden(summary, "deep_chain.dump");
}

TEST_F(ImportStepsTest, TheChosenTakeAloneGivesTheKeys)
{
    struct Row
    {
        double take;
        int headKeys, lightKeys;
    } rows[] = {{1, 61, -1}, {2, -1, 91}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.take);
        std::string file = mScratch.Path("demo.mox");
        std::filesystem::remove(file);
        std::filesystem::copy_file(std::string(SB_SAMPLES_DIR) + "/demo.mox", file);
        SbhostResult r = Import(file, {Number("kImportTakeIndex", row.take)});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Faults(r.out), "");
        // Nod turns the head over 2 s, Sweep the light over 3 s, each
        // resampled at 30 frames a second from time 0.
        AxisKeys head = FindAxis(r.out, "Head", "rotation", "z");
        AxisKeys light = FindAxis(r.out, "KeyLight", "rotation", "y");
        EXPECT_EQ(head.count, row.headKeys);
        EXPECT_EQ(light.count, row.lightKeys);
        for (const AxisKeys* axis : {&head, &light})
            for (std::size_t i = 0; i < axis->times.size(); ++i)
                EXPECT_EQ(axis->times[i] % 160, 0) << axis->times[i];
        if (head.count > 0) {
            EXPECT_EQ(head.times.back(), 9600);
        }
        if (light.count > 0) {
            EXPECT_EQ(light.times.back(), 14400);
        }
        std::size_t light0 = r.out.find("node \"KeyLight\"");
        std::string lightPart = r.out.substr(light0, r.out.find("  node \"", light0 + 1) - light0);
        EXPECT_EQ(lightPart.find("intensity 1.5 controlled") != std::string::npos, row.take == 2);
    }
}

TEST_F(ImportStepsTest, SamplingRatesBeyondReasonFallBackOrAreRefused)
{
    struct Row
    {
        float rate;
        int lightKeys;
        bool warned;
    } rows[] = {{0.0f, 91, false}, {-5.0f, 91, false}, {NAN, 91, false}, {1e12f, -1, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rate);
        std::string file = mScratch.Path("demo.mox");
        std::filesystem::remove(file);
        std::filesystem::copy_file(std::string(SB_SAMPLES_DIR) + "/demo.mox", file);
        SbhostResult r = Import(file, {Number("kExportSamplingRate", row.rate)});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Faults(r.out), "");
        EXPECT_EQ(FindAxis(r.out, "KeyLight", "rotation", "y").count, row.lightKeys);
        std::string log = DumpSection(r.out, "log");
        EXPECT_EQ(log.find("[Resampling FCurves]") != std::string::npos, row.warned) << log;
        EXPECT_EQ(log.find("KeyLight") != std::string::npos, row.warned);
    }
}

}  // namespace

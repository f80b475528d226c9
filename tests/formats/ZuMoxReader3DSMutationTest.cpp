// Damaged copies of the sample scenes, each read into a fresh scene: every
// one ends true, or false with a code of the reader's damaged-file list,
// without reading outside its bytes (the sanitizers watch) or asking either
// heap for a block out of proportion with the file.
#include "HeapLargestRequest.h"
#include "ReusedScene.h"
#include "TimeBound.h"
#include "Tds3dsFixture.h"

#include "platform/tk3ds/Tk3dsHeap.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace tdstest {
namespace {

std::size_t gKitLargest = 0;
bool WatchKit(std::size_t bytes)
{
    gKitLargest = std::max(gKitLargest, bytes);
    return false;
}

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Mutants(const std::string& original)
{
    using tk3dstest::U16;
    using tk3dstest::U32;
    std::vector<std::string> mutants;
    const std::size_t size = original.size();
    // Truncations, as they are and with the root's length cut to match.
    for (std::size_t at = 0; at < size; at += std::max<std::size_t>(1, size / 20)) {
        mutants.push_back(original.substr(0, at));
        if (at >= 6)
            mutants.push_back(mutants.back().replace(2, 4, U32(std::uint32_t(at))));
    }
    std::uint32_t seed = 20260;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 40; ++i) {
        std::string flipped = original;
        flipped[next() % size] ^= char(1 + next() % 255);
        mutants.push_back(flipped);
    }
    // Lengths, counts, indices and frames inflated, in turn, at offsets
    // spread over the file: reading a scene is dear under the sanitizers.
    const std::size_t step = std::max<std::size_t>(2, size / 60);
    for (std::size_t at = 0, turn = 0; at + 4 <= size; at += step + (turn & 1), ++turn) {
        std::uint32_t value;
        std::memcpy(&value, original.data() + at, 4);
        std::string m = original;
        if (turn % 3 == 0)
            m.replace(at, 4, U32(value * 3 + 0x10000));
        else if (turn % 3 == 1)
            m.replace(at, 4, U32(0x7FFFFFFF));
        else
            m.replace(at, 2, U16(0xFFFF));
        mutants.push_back(m);
    }
    return mutants;
}

class Reader3dsMutationTest : public Tds3dsTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(Reader3dsMutationTest, DamagedFilesEndTrueOrWithTheirCode)
{
    const TimeBound bound("3DS damaged copies");
    const std::string path = Dir().Path("mutant.3ds");
    int mutants = 0, read = 0;
    // Each read starts from a scene as made.
    ReusedScene reused;
    ASSERT_NE(reused.GetScene(), nullptr);
    {
        const auto scenes = SampleScenes();
        const auto& [name, scene] = scenes[size_t(GetParam())];
        SCOPED_TRACE(name);
        ASSERT_TRUE(scene.Save(path));
        const std::string original = Slurp(path);
        ASSERT_GT(original.size(), 100u);
        for (const std::string& bytes : Mutants(original)) {
            Dir().WriteBytes("mutant.3ds", bytes);
            ReadResult r;
            {
                HeapLargestRequest largest;
                gKitLargest = 0;
                sb3ds::SetAllocationHook(WatchKit);
                ZuMoxReader3DS reader(reused.GetManager());
                if (reader.FileOpen(path.c_str())) {
                    fmt::ZuStreamOptions* options = reader.GetReadOptions(false);
                    r.ok = reader.Read(reused.GetScene(), options);
                    if (options)
                        options->Destroy();
                }
                r.code = reader.GetErrorCode();
                sb3ds::SetAllocationHook(nullptr);
                const std::size_t bound = 64 * bytes.size() + (1u << 20);
                ASSERT_LE(HeapLargestRequest::Largest(), bound) << "mutant " << mutants;
                ASSERT_LE(gKitLargest, bound) << "mutant " << mutants;
            }
            reused.Reset();
            ++mutants;
            read += r.ok;
            if (!r.ok) {
                ASSERT_TRUE(r.code == 0 || r.code == 3 || r.code == 6 || r.code == 7)
                    << "mutant " << mutants << " code " << r.code;
            }
        }
    }
    // Some mutants still read, so the scene building was exercised.
    EXPECT_GT(read, mutants / 20);
    EXPECT_LT(read, mutants);
}

INSTANTIATE_TEST_SUITE_P(SampleScenes, Reader3dsMutationTest,
                         ::testing::Range(0, int(SampleScenes().size())));

}  // namespace
}  // namespace tdstest

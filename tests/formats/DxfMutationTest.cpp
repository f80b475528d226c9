/*
 * Damages the drawing of every kind in several ways and checks that the reader copes with each
 * result. Mutants are cut short, have bits flipped, or get other numbers, names or codes in their
 * pairs. Each is read under the three choices, with and without welding, into one scene that is
 * reset between reads. Either outcome of a read is accepted; the checks cover the error code of a
 * failure and the largest heap request.
 */
#include "DxfFixture.h"
#include "HeapLargestRequest.h"
#include "ReusedScene.h"
#include "TimeBound.h"

#include <random>
#include <set>

using namespace dxftest;

namespace {

class DxfMutationTest : public DxfTest
{
};

TEST_F(DxfMutationTest, DamagedDrawingsAreReadSafely)
{
    const TimeBound bound("DXF damaged drawings");
    const std::string fixture = EveryKindDrawing();
    DxfPairs pairs = ParsePairs(fixture);
    auto join = [](const DxfPairs& p) {
        std::string text;
        for (const auto& [code, value] : p)
            text += code + "\n" + value + "\n";
        return text;
    };
    std::vector<std::string> mutants;
    // The first cut is at 0, so an empty file is among the mutants.
    for (size_t cut = 0; cut < fixture.size(); cut += 97)
        mutants.push_back(fixture.substr(0, cut));
    // The fixed seed gives the same mutants on each run, so a failure can be repeated.
    std::mt19937 random(11);
    for (int i = 0; i < 40; ++i) {
        std::string m = fixture;
        for (int k = 0; k < 3; ++k)
            m[random() % m.size()] ^= char(1 << (random() % 8));
        mutants.push_back(m);
    }
    // Includes the lowest 32-bit int, one past the highest, and a double so large that multiplying
    // it by 10 overflows.
    const char* values[] = {"0", "-1", "-2147483648", "2147483648", "1e308", "nan"};
    const std::set<std::string> codes = {"62", "70", "71", "72", "73", "74", "10", "20", "30", "11", "21", "31",
                                         "12", "22", "32", "13", "23", "33", "41", "42", "43", "50"};
    std::vector<size_t> numbered;
    for (size_t i = 0; i < pairs.size(); ++i)
        if (codes.count(pairs[i].first))
            numbered.push_back(i);
    for (int i = 0; i < 60; ++i) {
        DxfPairs m = pairs;
        // Both draws may hit the same pair, so a mutant has one or two replaced values.
        m[numbered[random() % numbered.size()]].second = values[random() % 6];
        m[numbered[random() % numbered.size()]].second = values[random() % 6];
        mutants.push_back(join(m));
    }
    // Every value a block name: insertions loop and names go missing.
    std::vector<size_t> names;
    // Layer names and the section names HEADER, TABLES and BLOCKS also come under code 2, so these
    // can be replaced too.
    for (size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i].first == "2" && pairs[i].second != "LAYER" && pairs[i].second != "ENTITIES")
            names.push_back(i);
    const char* blocks[] = {"Door", "Knob", "Loop", "door", ""};
    for (int i = 0; i < 20; ++i) {
        DxfPairs m = pairs;
        m[names[random() % names.size()]].second = blocks[random() % 5];
        mutants.push_back(join(m));
    }
    for (int i = 0; i < 10; ++i) {
        DxfPairs m = pairs;
        m[random() % m.size()].first = "text";
        mutants.push_back(join(m));
    }

    // Each read starts from a scene as made.
    ReusedScene reused;
    ASSERT_NE(reused.GetScene(), nullptr);
    for (const std::string& text : mutants) {
        for (int choice : {kByLayer, kByBlock, kByEntity})
            for (bool weld : {true, false}) {
                m_dir().WriteBytes("x.dxf", text);
                DxfOptions options = MakeDxfOptions(choice, weld, true);
                DxfRead r;
                size_t largest;
                {
                    // The inner scope destroys the reader before the scene is reset; the largest
                    // request has to be fetched while its counter still exists.
                    HeapLargestRequest largestRequest;
                    ZuMoxReaderDxf reader(reused.GetManager());
                    r = ReadFile(m_dir().Path("x.dxf"), options.get(), &reader, reused.GetScene());
                    largest = HeapLargestRequest::Largest();
                }
                reused.Reset();
                if (!r.ok) {
                    // A failure must carry a code from 0 to 7, so one that leaves -1 is caught.
                    EXPECT_GE(r.code, 0) << text;
                    EXPECT_LT(r.code, 8) << text;
                }
                // The file's bytes and the fixed tables.
                EXPECT_LE(largest, text.size() + 64 * 1024) << text;
            }
    }
}

}  // namespace

// Damaged copies of the text marker and motion files, each read through the
// importer's sequence: every copy reads or fails with "File is corrupted",
// reads nothing outside its bytes (the sanitizers watch), and never asks the
// heap for a block out of proportion with the file.
#include "HeapLargestRequest.h"
#include "ReusedScene.h"
#include "MotionIo.h"
#include "TimeBound.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

using namespace markertest;

namespace {

// Cuts, flipped bytes, and numbers of the first lines inflated.
std::vector<std::string> Mutants(const std::string& text, int headerLines)
{
    // The text must not be empty, since the flips below take an index modulo its size.
    std::vector<std::string> mutants;
    // A text of 3,000 bytes is cut at 0, 100 and so on to 2,900; one under 60 bytes is cut at
    // every length. The cut at 0 gives an empty file.
    const size_t step = std::max<size_t>(1, text.size() / 30);
    for (size_t cut = 0; cut < text.size(); cut += step)
        mutants.push_back(text.substr(0, cut));
    // The fixed seed yields the same mutants on every run, so the index in a failure's trace finds
    // the same copy again.
    std::mt19937 random(29);
    for (int i = 0; i < 25; ++i) {
        std::string m = text;
        for (int flips = 0; flips < 2; ++flips)
            m[random() % m.size()] = char(random() % 256);
        mutants.push_back(m);
    }
    size_t headerEnd = 0;
    // Each search starts one past the last newline found. The test for npos must come before the
    // next search, because npos + 1 wraps to 0 and would start over from the top.
    for (int line = 0; line < headerLines && headerEnd != std::string::npos; ++line)
        headerEnd = text.find('\n', headerEnd + 1);
    // With fewer newlines than headerLines, the whole text counts as header.
    if (headerEnd == std::string::npos)
        headerEnd = text.size();
    for (size_t at = 0; at < headerEnd; ++at) {
        // Only the first digit of a run starts a replacement. In "12.5" that happens twice: at the
        // 1, where all of "12.5" is replaced, and at the 5, which follows a dot, giving "12." and
        // the new number.
        if (!std::isdigit(static_cast<unsigned char>(text[at])) ||
            (at > 0 && std::isdigit(static_cast<unsigned char>(text[at - 1]))))
            continue;
        size_t end = at;
        while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.'))
            ++end;
        // The largest 32-bit int, a number beyond 32 bits, zero, a negative, a value near the top
        // of double, and 2 to the 16th. A minus sign already in the text stays, so "-1" can become
        // "--1".
        for (const char* by : {"2147483647", "99999999999", "0", "-1", "1e308", "65536"}) {
            std::string m = text;
            m.replace(at, end - at, by);
            mutants.push_back(m);
        }
    }
    return mutants;
}

struct Format
{
    const char* name;
    // The reader's kind, which differs from the writer's kind that Exported takes.
    int kind;
    const char* extension;
    int headerLines;
};

// Each read starts from a scene as made.
void ReadMutants(ReusedScene& reused, ScratchDir& dir, const Format& format, const std::string& text)
{
    const std::vector<std::string> mutants = Mutants(text, format.headerLines);
    // Lives to the end of the function, so it spans all mutants of one text, not a single read.
    const TimeBound bound(std::string(format.name) + " mutants");
    int read = 0;
    for (size_t i = 0; i < mutants.size(); ++i) {
        SCOPED_TRACE(std::string(format.name) + " mutant " + std::to_string(i));
        dir.WriteBytes(std::string("m.") + format.extension, mutants[i]);
        ReadResult result;
        {
            HeapLargestRequest watch;
            result = ReadFile(reused.GetManager(), reused.GetScene(), format.kind,
                              dir.Path(std::string("m.") + format.extension));
            // Eight times the file plus 1 MiB: a mutant of 10,000 bytes may cause a largest
            // request of 1,128,576. It is checked while the watch is alive, and a failure ends the
            // whole batch.
            ASSERT_LE(HeapLargestRequest::Largest(), 8 * mutants[i].size() + (1u << 20));
        }
        EXPECT_TRUE(result.ok || result.code == 0) << result.code << " " << result.text;
        read += result.ok;
        reused.Reset();
    }
    // The mutants were read, not all refused at the door.
    EXPECT_GT(read, 0);
}

class MotionTextMutationTest : public MarkerTest
{
protected:
    // Reads go into this scene, while Exported builds its markers in the fixture's own, so
    // resetting one leaves the other alone.
    ReusedScene m_reused;

    // Takes a writer's kind: 10 writes what reader 8 reads. Call it once per test, since each call
    // adds M0 to M2 to the same scene. The export is checked with EXPECT because ASSERT cannot
    // return from a function with a result.
    std::string Exported(int kind, const char* extension)
    {
        for (int k = 0; k < 3; ++k) {
            ZuMoxNode* node = Marked(("M" + std::to_string(k)).c_str());
            Key(node, &ZuMoxTakeNode::GetTransformTX, {{0.0, 1.0f + k}, {0.2, -3.0f}});
            Key(node, &ZuMoxTakeNode::GetTransformRY, {{0.0, 10.0f}, {0.2, 80.0f}});
        }
        const std::string path = dir.Path(std::string("written.") + extension);
        EXPECT_TRUE(ExportFile(manager, scene, kind, path, [](ZuStreamOptionsMotion& o) {
            o.SetFrameRate(6, 0.0);
            o.SetFrameCount(5);
        }));
        return dir.ReadBytes(std::string("written.") + extension);
    }
};

TEST_F(MotionTextMutationTest, Trc)
{
    const Format trc{"trc", 8, "trc", 3};
    const std::string written = Exported(10, "trc");
    ReadMutants(m_reused, dir, trc, FixtureBytes("walk.trc"));
    ReadMutants(m_reused, dir, trc, FixtureBytes("run.trc"));
    ReadMutants(m_reused, dir, trc, written);
}

TEST_F(MotionTextMutationTest, AdaptiveOptics)
{
    const std::string written = Exported(14, "aoa");
    // Both readers get the same bytes, the fixture and the text of writer 14; only the kind and
    // the scratch file's extension differ.
    for (const Format& format : {Format{"aoa", 12, "aoa", 1}, Format{"mcd", 13, "mcd", 1}}) {
        ReadMutants(m_reused, dir, format, FixtureBytes("walk.aoa"));
        ReadMutants(m_reused, dir, format, written);
    }
}

TEST_F(MotionTextMutationTest, Brd)
{
    const Format brd{"brd", 16, "brd", 2};
    const std::string written = Exported(18, "brd");
    ReadMutants(m_reused, dir, brd, FixtureBytes("walk.brd"));
    ReadMutants(m_reused, dir, brd, written);
}

TEST_F(MotionTextMutationTest, Vpm)
{
    const Format vpm{"vpm", 14, "vpm", 3};
    const std::string written = Exported(16, "vpm");
    ReadMutants(m_reused, dir, vpm, FixtureBytes("walk.vpm"));
    ReadMutants(m_reused, dir, vpm, written);
}

TEST_F(MotionTextMutationTest, Mov)
{
    // In the layout MovText writes there is no header, so the one line counted as such is a row of
    // data and its time and values are what get inflated.
    const Format mov{"mov", 15, "mov", 1};
    const std::string written = Exported(17, "mov");
    ReadMutants(m_reused, dir, mov, FixtureBytes("walk.mov"));
    ReadMutants(m_reused, dir, mov, written);
}

}  // namespace

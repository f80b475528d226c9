// Damaged copies of builder files in the three formats, each read through
// the header, the parameter walk and the points: none may read outside its
// bytes (the sanitizers watch), hang, or ask the heap for a block out of
// proportion with the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "C3dBuilder.h"
#include "C3dWalk.h"
#include "HeapLargestRequest.h"

using namespace c3dtest;

namespace {

WalkResult Walk(const std::string& bytes)
{
    return WalkImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void SetWord(std::string& bytes, std::size_t at, Format f, int value)
{
    if (at + 2 <= bytes.size())
        bytes.replace(at, 2, Word(f, value));
}

std::vector<std::string> Mutants(const std::string& file, Format f)
{
    std::vector<std::string> mutants;
    for (std::size_t cut = 0; cut < file.size(); cut += 7)
        mutants.push_back(file.substr(0, cut));
    // Every byte of the header's fields and of the section set to values
    // that inflate lengths, counts, dimensions and offsets.
    for (std::size_t at = 0; at < file.size() && at < 1024; ++at)
    {
        if (at >= 24 && at < 298)
            continue;
        for (int value : {0x00, 0x01, 0x7F, 0x80, 0xFF})
        {
            std::string m = file;
            m[at] = static_cast<char>(value);
            mutants.push_back(m);
        }
    }
    // Header counts and block numbers at their extremes.
    const std::size_t words[] = {2, 4, 6, 8, 16, 300};
    for (std::size_t at : words)
        for (int value : {0, 1, 0x7FFF, 0xFFFF})
        {
            std::string m = file;
            SetWord(m, at, f, value);
            mutants.push_back(m);
        }
    for (int block : {0, 1, 3, 0xFFF})
    {
        std::string m = file;
        m[0] = static_cast<char>(block);
        m[1] = static_cast<char>(0x50 | block >> 8);
        mutants.push_back(m);
    }
    return mutants;
}

TEST(ZuViconMutation, DamagedFilesAreReadSafely)
{
    for (Format f : kFormats)
        for (bool floats : {false, true})
        {
            SCOPED_TRACE(testing::Message() << FormatName(f) << (floats ? " float" : " integer"));
            std::string file = Build(SampleFile(f, floats));
            WalkResult whole = Walk(file);
            ASSERT_TRUE(whole.header);
            ASSERT_EQ(whole.records, 11);
            ASSERT_EQ(whole.points, 12);

            int variants = 0;
            int headers = 0;
            for (const std::string& mutant : Mutants(file, f))
            {
                HeapLargestRequest watch;
                WalkResult result = Walk(mutant);
                ASSERT_LE(HeapLargestRequest::Largest(), 8 * mutant.size() + (1u << 20)) << "variant " << variants;
                headers += result.header;
                ++variants;
            }
            // Most mutants keep a readable header; the walk was exercised.
            EXPECT_GT(headers, variants / 2);
        }
}

}  // namespace

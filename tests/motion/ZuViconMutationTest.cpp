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

TEST(ZuViconMutation, DamagedMarkerFilesReadOrFail)
{
    for (Format f : kFormats)
        for (bool floats : {false, true})
        {
            SCOPED_TRACE(testing::Message() << FormatName(f) << (floats ? " float" : " integer"));
            std::string file = Build(SampleFile(f, floats));
            ASSERT_TRUE(ReadMarkerImage(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()).frames);
            int variants = 0;
            int read = 0;
            for (const std::string& mutant : Mutants(file, f))
            {
                HeapLargestRequest watch;
                MarkerImage image =
                    ReadMarkerImage(reinterpret_cast<const std::uint8_t*>(mutant.data()), mutant.size(), true, 64);
                ASSERT_LE(HeapLargestRequest::Largest(), 8 * mutant.size() + (1u << 20)) << "variant " << variants;
                read += image.frames;
                ++variants;
            }
            EXPECT_GT(read, variants / 4);
        }
}

}  // namespace

// Damaged property blocks, read with a creator: each makes no more
// properties than the block has fields, and never reads outside its bytes
// (the sanitizers watch), hangs or asks the heap for more than the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeapLargestRequest.h"
#include "MoxMutations.h"
#include "PropertyBlockRead.h"
#include "PropertySampler.h"
#include "SceneFileFixture.h"

using namespace moxtest;

namespace {

TEST(PropertyBlockMutation, DamagedBlocksMakeAtMostTheirFields)
{
    struct Sample
    {
        Encoding encoding;
        bool oldLayout;
    } samples[] = {{Encoding::BinaryLittle, false}, {Encoding::Ascii, false}, {Encoding::BinaryLittle, true}};
    for (const Sample& sample : samples) {
        SCOPED_TRACE(std::string(EncodingName(sample.encoding)) + (sample.oldLayout ? " Properties" : " Properties60"));
        ScratchDir dir;
        Sampler* source = new Sampler;
        source->Fill();
        std::string bytes = WriteScene(dir, sample.encoding, sample.oldLayout,
                                       [&](IMoxObject& out) { out.FieldWriteProperties(source); });
        source->Destroy();
        ASSERT_FALSE(bytes.empty());
        PropertyReadResult intact = ReadPropertyBlock(bytes.data(), bytes.size(), sample.oldLayout);
        ASSERT_TRUE(intact.opened);
        // All but the float kind that is never made; the version 5 block makes nothing.
        EXPECT_EQ(intact.made, sample.oldLayout ? 0 : 28);

        int variants = 0, differing = 0;
        HeapLargestRequest largest;
        bool text = sample.encoding == Encoding::Ascii;
        for (const std::string& variant : Mutations(bytes, !text, text)) {
            ++variants;
            HeapLargestRequest::Largest() = 0;
            PropertyReadResult result = ReadPropertyBlock(variant.data(), variant.size(), sample.oldLayout);
            ASSERT_LE(result.made, result.fields) << "variant " << variants;
            ASSERT_LE(HeapLargestRequest::Largest(), variant.size() + 4096) << "variant " << variants;
            differing += result.opened && result.made != intact.made;
        }
        if (!sample.oldLayout) {
            EXPECT_GT(differing, 0) << "the damage reaches the entries";
        }
    }
}

}  // namespace

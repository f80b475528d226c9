#include "motion/ZuViconFormat.h"

#include <gtest/gtest.h>

#include <bit>

#include "C3dBuilder.h"
#include "motion/ZuViconLoaderBase.h"

using namespace moxsdk_2005_08_beta1;
using namespace c3dtest;

namespace {

TEST(ZuViconFormat, ConstantsArePinned)
{
    EXPECT_EQ(std::bit_cast<float>(ZuViconReadScaleBits), 0.1449f);
    EXPECT_EQ(std::bit_cast<float>(ZuViconWriteScaleBits), 0.14490029f);
    const int values[][2] = {
        {ZuViconBlockSize, 512},
        {ZuViconKey, 0x50},
        {ZuViconProcessorBase + ZuViconProcessorIntel, 84},
        {ZuViconProcessorBase + ZuViconProcessorDec, 85},
        {ZuViconProcessorBase + ZuViconProcessorMips, 86},
        {ZuViconWrittenProcessorByte, 0x55},
        {ZuViconSectionFirstByte, 1},
        {ZuViconEventKeyWord, 12345},
        {ZuViconEventsOffset, 302},
        {ZuViconMaxHeaderEvents, 23},
        {ZuViconHeaderSkip, 274},
        {ZuViconWrittenKeyWord, 0x5002},
        {ZuViconWrittenDataStart, 10},
    };
    for (const auto& v : values)
        EXPECT_EQ(v[0], v[1]);
}

// A header and its "POINT" group as the marker file writes them, for 2
// points over frames 1 to 3 at 100 Hz in the integer format, with the
// words that wait for the section's end rewritten. Any change of a constant
// or of a record's layout shows here.
TEST(ZuViconFormat, HeaderAndPointGroupBytesArePinned)
{
    Stream stream = Stream::Room(2048);
    ZuViconLoaderBase writer;
    ZuViconHeader& h = writer.Header();
    h.pointCount = 2;
    h.firstFrame = 1;
    h.lastFrame = 3;
    h.scale = std::bit_cast<float>(ZuViconWriteScaleBits);
    h.analogSamples = ZuViconWrittenAnalogSamples;
    h.frameRate = 100.0f;
    writer.SetFile(stream.File());
    ASSERT_TRUE(writer.WriteHeaderBlock(stream.File()));
    h.parameterBlock = 2;
    writer.WriteFill(0, static_cast<int>(ZuViconBlockSize - writer.Tell()));
    ASSERT_TRUE(writer.WritePointParameters());
    std::size_t sectionEnd = static_cast<std::size_t>(writer.Tell());
    std::int64_t end = ZuRoundUp(writer.Tell(), ZuViconBlockSize);
    writer.WriteFill(0, static_cast<int>(end - writer.Tell()));
    h.dataStart = static_cast<int>(end / ZuViconBlockSize) + 1;
    ASSERT_TRUE(writer.RewriteDeferredWords());
    EXPECT_EQ(writer.Tell(), end);
    EXPECT_FALSE(writer.HasWriteError());

    std::string bytes = stream.Written();
    ASSERT_EQ(bytes.size(), 1024u);
    // Key word, points, analog, first, last, gap, DEC scale, data start,
    // analog samples, DEC rate.
    EXPECT_EQ(Hex(bytes.substr(0, 24)), "025002000000010003000000143fbe6003000100c8430000");
    EXPECT_EQ(Hex(bytes.substr(298, 4)), "39300000");
    EXPECT_EQ(bytes.substr(24, 274), std::string(274, '\0'));
    EXPECT_EQ(bytes.substr(302, 210), std::string(210, '\0'));
    // Section header with one block before the data, then the records:
    // length, id, name, offset word, type, dimensions, value, description length.
    const char section[] =
        "01500155"
        "05ff504f494e54030000"
        "04015553454407000200020000"
        "06014652414d4553070002000300" "00"
        "0a01444154415f5354415254070002000300" "00"
        "05015343414c4509000400143fbe6000"
        "04015241544509000400c843000000"
        "0801585f53435245454e0800ff01022b5800"
        "0801595f53435245454e0800ff01022b5a00"
        "0501554e4954530a00ff01046d6d202000";
    EXPECT_EQ(Hex(bytes.substr(512, sectionEnd - 512)), section);
    EXPECT_EQ(bytes.substr(sectionEnd), std::string(1024 - sectionEnd, '\0'));
}

}  // namespace

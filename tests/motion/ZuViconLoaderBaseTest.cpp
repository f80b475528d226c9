/*
 * Checks the block reader and writer for motion files of 512-byte blocks in three number formats,
 * Intel, DEC and MIPS. A loader is given a file and a format; its reads, skips and seeks then
 * share one position, and the header and point records are built on them. The read tests make
 * their bytes with the helpers of C3dBuilder.h, while the write tests read the loader's own output
 * back in DEC format, the one it writes. Once a read or seek has met the end, reads fail until the
 * loader is moved or given another file.
 */
#include "motion/ZuViconLoaderBase.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>

#include "C3dBuilder.h"

using namespace moxsdk_2005_08_beta1;
using namespace c3dtest;

namespace {

// Bytes 0..size-1 of a pattern that tells offsets apart.
std::string Pattern(std::size_t size)
{
    // Since 7 is odd, 256 neighbouring bytes are all different, and the second term shifts the
    // pattern for each further 256: bytes 0, 256 and 512 hold 0, 1 and 2. A read from the wrong
    // block therefore shows.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 256);
    return bytes;
}

TEST(ZuViconLoaderBase, ValuesAcrossTheBlockBoundaryReadAsContiguous)
{
    struct Case
    {
        int offset;
        bool isFloat;
    };
    // A word at 511 and floats at 510 and 509 lie across the boundary at 512, split 1 + 1, 2 + 2
    // and 3 + 1. The word at 1022 ends exactly with its block, so there the byte after it is the
    // one that needs a new block.
    const Case cases[] = {{511, false}, {512, false}, {510, true}, {509, true}, {512, true}, {1022, false}};
    for (Format f : kFormats)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << FormatName(f) << " at " << c.offset);
            std::string bytes = Pattern(1100);
            // Both values survive each format unchanged: -1234.5 has an exact float form, and the
            // word has two different bytes, so a wrong byte order shows.
            std::string value = c.isFloat ? FloatBytes(f, -1234.5) : Word(f, 0xA1B2);
            bytes.replace(static_cast<std::size_t>(c.offset), value.size(), value);
            Stream stream(bytes);
            ZuViconLoaderBase loader;
            loader.SetFile(stream.File());
            loader.SetFileProcessor(f);
            char skipped[1100];
            ASSERT_EQ(loader.ReadChars(skipped, c.offset), c.offset);
            if (c.isFloat)
            {
                float v = 0.0f;
                ASSERT_TRUE(loader.ReadFloat(&v));
                EXPECT_EQ(v, -1234.5f);
            }
            else
            {
                std::uint16_t w = 0;
                ASSERT_TRUE(loader.ReadWord(&w));
                EXPECT_EQ(w, 0xA1B2);
            }
            // The byte after the value proves that the position moved by the value's size and that
            // the next block follows on.
            std::size_t next = static_cast<std::size_t>(c.offset) + value.size();
            unsigned char after = 0;
            ASSERT_TRUE(loader.ReadByte(&after));
            EXPECT_EQ(after, static_cast<unsigned char>(bytes[next]));
            EXPECT_EQ(loader.GetPosition(), static_cast<std::int64_t>(next + 1));
        }
}

TEST(ZuViconLoaderBase, SeekBlockHoldsTheBlockAndFailsPastTheEnd)
{
    // Three full blocks and a short fourth; each block starts with its letter.
    std::string bytes = Pattern(3 * 512 + 100);
    for (int b = 0; b < 4; ++b)
        bytes[static_cast<std::size_t>(b) * 512] = static_cast<char>('A' + b);
    Stream stream(bytes);
    ZuViconLoaderBase loader;
    loader.SetFile(stream.File());
    struct Step
    {
        std::int64_t block;
        bool ok;
        char first;  // the block's first byte
    };
    // The order of the steps is part of the test, as each one starts from the state the last one
    // left: a held block, a block read in sequence, a jump, and a return after a failure.
    const Step steps[] = {
        {0, true, 'A'},  {0, true, 'A'},  // the held block again
        {1, true, 'B'},                   // the next one, read in sequence
        {3, true, 'D'},                   // a far one
        {4, false, 0},                    // after the short last block
        {1, true, 'B'},                   // back, after the end was met
        {2, true, 'C'},  {0, true, 'A'},  {9, false, 0}, {-1, false, 0},
        {0, true, 'A'},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(testing::Message() << "block " << s.block);
        ASSERT_EQ(loader.SeekBlock(s.block), s.ok);
        // Set before the read because c is compared after it.
        char c = 0;
        EXPECT_EQ(loader.ReadByte(&c), s.ok);
        if (!s.ok)
        {
            // Every read fails until the reader is moved.
            EXPECT_TRUE(loader.IsEndOfFile());
            std::uint16_t w;
            float v;
            char text[8];
            EXPECT_FALSE(loader.ReadWord(&w));
            EXPECT_FALSE(loader.ReadFloat(&v));
            // A read that gets nothing still terminates the text, so the buffer holds an empty
            // string.
            EXPECT_EQ(loader.ReadChars(text, 4), 0);
            EXPECT_STREQ(text, "");
            EXPECT_EQ(loader.SkipBytes(4), 0);
            continue;
        }
        EXPECT_EQ(c, s.first);
        // One byte was read after the seek, hence the 1 on top of the block's start.
        EXPECT_EQ(loader.GetPosition(), s.block * 512 + 1);
    }
}

TEST(ZuViconLoaderBase, SkipsCrossBlocksAndStopAtTheEnd)
{
    std::string bytes = Pattern(1300);
    Stream stream(bytes);
    ZuViconLoaderBase loader;
    loader.SetFile(stream.File());
    struct Step
    {
        std::int64_t skip;
        std::int64_t skipped;
        std::int64_t position;  // after the skip; -1 once at the end
    };
    // Zero and negative skips do nothing. The step of 1000 crosses a boundary, 14 stops right on
    // one at 1024, and 276 reaches the end at 1300. Standing at the end is not yet the end-of-file
    // state; only the last step, which asks for one byte more, sets it.
    const Step steps[] = {
        {10, 10, 10}, {0, 0, 10}, {-5, 0, 10}, {1000, 1000, 1010}, {14, 14, 1024}, {276, 276, 1300}, {1, 0, -1},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(testing::Message() << "skip " << s.skip);
        EXPECT_EQ(loader.SkipBytes(s.skip), s.skipped);
        if (s.position < 0)
        {
            EXPECT_TRUE(loader.IsEndOfFile());
            continue;
        }
        ASSERT_FALSE(loader.IsEndOfFile());
        EXPECT_EQ(loader.GetPosition(), s.position);
    }
    // A skip beyond the end counts what was there.
    ASSERT_TRUE(loader.SeekBlock(1));
    // From the start of block 1 there are 1300 - 512 = 788 bytes left, and only these are counted.
    EXPECT_EQ(loader.SkipBytes(1LL << 40), 1300 - 512);
    EXPECT_TRUE(loader.IsEndOfFile());
    ASSERT_TRUE(loader.SeekBlock(0));
    unsigned char b = 0;
    // A word, a long and a byte pass 2 + 4 + 1 = 7 bytes, so the next read gets byte 7.
    ASSERT_TRUE(loader.SkipWord() && loader.SkipLong() && loader.SkipByte() && loader.ReadByte(&b));
    EXPECT_EQ(b, static_cast<unsigned char>(bytes[7]));
    // A skip to the very end of a file of whole blocks is no failure.
    Stream whole(Pattern(1024));
    loader.SetFile(whole.File());
    EXPECT_EQ(loader.SkipBytes(1024), 1024);
    EXPECT_FALSE(loader.IsEndOfFile());
    // The end shows only now, when a byte beyond it is asked for.
    EXPECT_FALSE(loader.ReadByte(&b));
}

TEST(ZuViconLoaderBase, ReadsAtTheEndOfTheFile)
{
    std::string bytes = Pattern(700);
    Stream stream(bytes);
    ZuViconLoaderBase loader;
    loader.SetFile(stream.File());
    ASSERT_TRUE(loader.SeekBlock(1));
    // 512 + 180 = 692, which leaves 8 of the 700 bytes for the read of 50.
    ASSERT_EQ(loader.SkipBytes(180), 180);
    char text[64];
    EXPECT_EQ(loader.ReadChars(text, 50), 8);
    // Nine characters are compared so that the terminator after the 8 read ones is checked too.
    EXPECT_EQ(std::string(text, 9), bytes.substr(692) + std::string(1, '\0'));
    EXPECT_TRUE(loader.IsEndOfFile());
    EXPECT_EQ(loader.ReadChars(text, 50), 0);

    // The file ends inside a value.
    Stream cut(Pattern(513));
    // A new file clears the end-of-file state of the last one and starts again at its first byte.
    loader.SetFile(cut.File());
    float v = 0.0f;
    ASSERT_EQ(loader.SkipBytes(511), 511);
    // The float would need bytes 511 to 514, but the file ends after 512, so the read fails as a
    // whole.
    EXPECT_FALSE(loader.ReadFloat(&v));
    EXPECT_TRUE(loader.IsEndOfFile());
    Stream empty("");
    loader.SetFile(empty.File());
    EXPECT_FALSE(loader.ReadFloat(&v));
    EXPECT_FALSE(loader.SeekBlock(0));
}

TEST(ZuViconLoaderBase, DetectProcessorReadsTheSectionThatWordOneNames)
{
    struct Case
    {
        const char* what;
        int blockByte;
        int keyByte;
        std::size_t fileSize;
        std::size_t processorAt;
        int processorByte;
        int expected;
    };
    // The first byte is the section's block, counted from 1, and the second adds 256 for each step
    // above 0x50. The processor byte is the fourth of that block: block 2 puts it at 512 + 3 =
    // 515, block 3 at 1027, and bytes 1 and 0x51 name block 257 at 256 * 512 + 3. The result is
    // the byte less 83, and 1 whenever the byte is unknown or cannot be reached.
    const Case cases[] = {
        {"DEC in block 2", 2, 0x50, 1024, 515, 85, 2},
        {"MIPS in block 3", 3, 0x50, 1536, 1027, 86, 3},
        {"block 3, not byte 515", 3, 0x50, 1536, 515, 86, 1},
        {"high bits of the block", 1, 0x51, 512 * 258, 256 * 512 + 3, 86, 3},
        {"Intel", 2, 0x50, 1024, 515, 84, 1},
        {"unknown byte", 2, 0x50, 1024, 515, 87, 1},
        {"block 0", 0, 0x50, 1024, 3, 85, 1},
        {"block past the file", 9, 0x50, 1024, 515, 85, 1},
        {"file of one byte", 2, 0x50, 1, 0, 2, 1},
    };
    for (const Case& c : cases)
    {
        std::string bytes(c.fileSize, '\0');
        bytes[0] = static_cast<char>(c.blockByte);
        if (c.fileSize > 1)
            bytes[1] = static_cast<char>(c.keyByte);
        // Offset 0 means that the case sets no processor byte, as it would overwrite the block
        // number.
        if (c.processorAt > 0)
            bytes[c.processorAt] = static_cast<char>(c.processorByte);
        Stream stream(bytes);
        // A position other than 0 shows that the detection does not depend on where the file
        // stands and leaves it at the start.
        stream.File()->SetPosition(7);
        EXPECT_EQ(ZuViconLoaderBase::DetectProcessor(stream.File()), c.expected) << c.what;
        EXPECT_EQ(stream.File()->Tell(), 0) << c.what;
    }
    EXPECT_EQ(ZuViconLoaderBase::DetectProcessor(nullptr), 1);
}

// Gives each field a value of its own, so that a field read from a neighbour's place shows. The
// scale, rate and times have exact float forms and can be compared with plain equality.
Header FullHeader()
{
    Header h;
    h.pointCount = 7;
    h.analogCount = 3;
    h.firstFrame = 5;
    h.lastFrame = 300;
    h.maxGap = 2;
    h.scale = 0.5;
    h.dataStart = 4;
    h.analogSamples = 2;
    h.rate = 120.0;
    h.events = {{1.5, 0, "HEEL"}, {2.5, 1, "TO"}, {3.5, 0, "ABCDEF"}};
    return h;
}

TEST(ZuViconLoaderBase, HeaderFieldsInEachFormat)
{
    for (Format f : kFormats)
    {
        SCOPED_TRACE(FormatName(f));
        Stream stream(HeaderBlock(f, FullHeader()));
        ZuViconLoaderBase loader;
        loader.SetFileProcessor(f);
        ASSERT_TRUE(loader.ReadHeaderBlock(stream.File()));
        const ZuViconHeader& h = loader.Header();
        EXPECT_EQ(h.parameterBlock, 2);
        EXPECT_EQ(h.pointCount, 7);
        EXPECT_EQ(h.analogCount, 3);
        EXPECT_EQ(h.firstFrame, 5);
        EXPECT_EQ(h.lastFrame, 300);
        EXPECT_EQ(h.maxGap, 2);
        EXPECT_EQ(h.scale, 0.5f);
        EXPECT_EQ(h.dataStart, 4);
        EXPECT_EQ(h.analogSamples, 2);
        EXPECT_EQ(h.frameRate, 120.0f);
        ASSERT_EQ(h.eventCount, 3);
        const float times[] = {1.5f, 2.5f, 3.5f};
        // The stored byte means the opposite of the field: 0 in the file is a shown event.
        const int shown[] = {1, 0, 1};
        // A label has four characters in the file, so "ABCDEF" comes back as "ABCD".
        const char* labels[] = {"HEEL", "TO", "ABCD"};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(h.events[i].time, times[i]);
            EXPECT_EQ(h.events[i].display, shown[i]);
            EXPECT_STREQ(h.events[i].label, labels[i]);
        }
    }
}

TEST(ZuViconLoaderBase, HeaderTable)
{
    const float readScale = std::bit_cast<float>(ZuViconReadScaleBits);
    struct Case
    {
        const char* what;
        std::function<void(Header&)> change;
        std::size_t size;  // bytes of the header kept
        bool ok;
        int parameterBlock;
        float scale;
        float rate;
        int events;
        bool ieeeOnly = false;  // DEC holds no infinity
    };
    // Sets the declared count apart from the events really stored. The stored ones get times from
    // 0.25 up, alternating display bytes and one-letter labels, so each can be told from its
    // neighbours.
    auto events = [](int declared, int given) {
        return [=](Header& h) {
            h.eventCount = declared;
            h.events.clear();
            for (int i = 0; i < given; ++i)
                h.events.push_back({i + 0.25, i % 2, std::string(1, static_cast<char>('a' + i % 26))});
        };
    };
    // Unusable scales become the read default, but a finite negative one is kept as it is, and a
    // rate that cannot be used becomes 30. Events start at byte 302, with all times first (4 bytes
    // each), then the display bytes (1 each), then the labels (4 each). In the 210 bytes left, 24
    // declared events leave 210 - 24 * 5 = 90 bytes for labels, so 22 whole ones count; 40 leave
    // 10 bytes and 2 events. Key 0x5A gives block (0x5A - 0x50) * 256 + 2 = 0xA02.
    const Case cases[] = {
        {"plain", [](Header&) {}, 512, true, 2, 0.5f, 120.0f, 3},
        {"key 0x4F", [](Header& h) { h.keyByte = 0x4F; }, 512, false, 0, 0, 0, 0},
        {"key 0x5A", [](Header& h) { h.keyByte = 0x5A; }, 512, true, 0xA02, 0.5f, 120.0f, 3},
        {"scale 0.0005", [](Header& h) { h.scale = 0.0005; }, 512, true, 2, readScale, 120.0f, 3},
        {"scale 1000", [](Header& h) { h.scale = 1000.0; }, 512, true, 2, readScale, 120.0f, 3},
        {"scale 0", [](Header& h) { h.scale = 0.0; }, 512, true, 2, readScale, 120.0f, 3},
        {"scale -1", [](Header& h) { h.scale = -1.0; }, 512, true, 2, -1.0f, 120.0f, 3},
        {"scale -5000", [](Header& h) { h.scale = -5000.0; }, 512, true, 2, -5000.0f, 120.0f, 3},
        {"scale NaN", [](Header& h) { h.scale = NAN; }, 512, true, 2, readScale, 120.0f, 3},
        {"scale -infinity", [](Header& h) { h.scale = -INFINITY; }, 512, true, 2, readScale, 120.0f, 3, true},
        {"rate 0", [](Header& h) { h.rate = 0.0; }, 512, true, 2, 0.5f, 30.0f, 3},
        {"rate 2000", [](Header& h) { h.rate = 2000.0; }, 512, true, 2, 0.5f, 30.0f, 3},
        {"rate -60", [](Header& h) { h.rate = -60.0; }, 512, true, 2, 0.5f, 30.0f, 3},
        {"rate NaN", [](Header& h) { h.rate = NAN; }, 512, true, 2, 0.5f, 30.0f, 3},
        {"rate infinity", [](Header& h) { h.rate = INFINITY; }, 512, true, 2, 0.5f, 30.0f, 3},
        {"0 events", events(0, 0), 512, true, 2, 0.5f, 120.0f, 0},
        {"23 events", events(23, 23), 512, true, 2, 0.5f, 120.0f, 23},
        {"24 events", events(24, 24), 512, true, 2, 0.5f, 120.0f, 22},
        {"40 events", events(40, 40), 512, true, 2, 0.5f, 120.0f, 2},
        {"42 events", events(42, 42), 512, true, 2, 0.5f, 120.0f, 0},
        {"65535 events", events(65535, 0), 512, true, 2, 0.5f, 120.0f, 0},
        {"302 bytes, no event", events(0, 0), 302, true, 2, 0.5f, 120.0f, 0},
        {"301 bytes", events(0, 0), 301, false, 0, 0, 0, 0},
        {"events cut by the file", [](Header&) {}, 320, false, 0, 0, 0, 0},
        {"10 bytes", [](Header&) {}, 10, false, 0, 0, 0, 0},
        {"empty", [](Header&) {}, 0, false, 0, 0, 0, 0},
    };
    for (Format f : kFormats)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << FormatName(f) << ": " << c.what);
            if (c.ieeeOnly && f == kDec)
                continue;
            Header h = FullHeader();
            c.change(h);
            // Cutting the block tests short files: 302 bytes are enough without events, while the
            // three events of the full header need 302 + 27 = 329 and fail at 320.
            Stream stream(HeaderBlock(f, h).substr(0, c.size));
            ZuViconLoaderBase loader;
            loader.SetFileProcessor(f);
            ASSERT_EQ(loader.ReadHeaderBlock(stream.File()), c.ok);
            if (!c.ok)
                continue;
            EXPECT_EQ(loader.Header().parameterBlock, c.parameterBlock);
            // The bits are compared because the default scale has to come out exactly.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(loader.Header().scale), std::bit_cast<std::uint32_t>(c.scale));
            EXPECT_EQ(loader.Header().frameRate, c.rate);
            ASSERT_EQ(loader.Header().eventCount, c.events);
            // Contents are checked only where the case set its own events. The others keep those
            // of the full header, whose longest label is cut on the way and would not match here.
            for (int i = 0; i < c.events && i < static_cast<int>(h.events.size()) && h.eventCount != kAuto; ++i)
            {
                EXPECT_EQ(loader.Header().events[i].time, static_cast<float>(h.events[i].time)) << i;
                EXPECT_EQ(loader.Header().events[i].display, h.events[i].displayByte == 0) << i;
                EXPECT_EQ(loader.Header().events[i].label, h.events[i].label) << i;
            }
        }
}

TEST(ZuViconLoaderBase, HeaderWrittenReadsBack)
{
    Stream stream = Stream::Room(512);
    ZuViconLoaderBase writer;
    ZuViconHeader& h = writer.Header();
    // 65535 is the largest value a header word can hold, here for the points and the last frame.
    h.pointCount = 65535;
    h.firstFrame = 0;
    h.lastFrame = 65535;
    h.scale = -1.0f;
    h.analogSamples = 1;
    h.frameRate = 29.97f;
    h.eventCount = 23;
    for (int i = 0; i < 23; ++i)
    {
        h.events[i].time = i * 0.5f;
        h.events[i].display = i % 2;
        std::snprintf(h.events[i].label, sizeof h.events[i].label, "E%d", i % 100);
    }
    ASSERT_TRUE(writer.WriteHeaderBlock(stream.File()));
    // Each event takes 4 + 1 + 4 = 9 bytes, so 23 of them end at 509, just inside the block.
    EXPECT_EQ(stream.File()->Tell(), 302 + 23 * 9);
    EXPECT_FALSE(writer.HasWriteError());

    ZuViconLoaderBase reader;
    reader.SetFileProcessor(ZuViconProcessorDec);
    // The file still stands behind the written events, so the read has to go back to the start by
    // itself.
    ASSERT_TRUE(reader.ReadHeaderBlock(stream.File()));
    const ZuViconHeader& r = reader.Header();
    EXPECT_EQ(r.parameterBlock, 2);
    EXPECT_EQ(r.pointCount, 65535);
    EXPECT_EQ(r.lastFrame, 65535);
    EXPECT_EQ(r.scale, -1.0f);
    // The writer did not set this field, so the value comes from the defaults of a new header.
    EXPECT_EQ(r.dataStart, ZuViconWrittenDataStart);
    EXPECT_EQ(r.frameRate, 29.97f);
    ASSERT_EQ(r.eventCount, 23);
    for (int i = 0; i < 23; ++i)
    {
        EXPECT_EQ(r.events[i].time, h.events[i].time);
        EXPECT_EQ(r.events[i].display, h.events[i].display);
        EXPECT_STREQ(r.events[i].label, h.events[i].label);
    }
}

TEST(ZuViconLoaderBase, HeaderFieldsThatDoNotFitAreRefused)
{
    struct Case
    {
        const char* what;
        std::function<void(ZuViconHeader&)> change;
    };
    // Counts and frames are stored as unsigned 16-bit words, so 0 to 65535 is the range, and 23 is
    // the most events the block takes.
    const Case cases[] = {
        {"70000 points", [](ZuViconHeader& h) { h.pointCount = 70000; }},
        {"last frame 65536", [](ZuViconHeader& h) { h.lastFrame = 65536; }},
        {"first frame -1", [](ZuViconHeader& h) { h.firstFrame = -1; }},
        {"analog count -1", [](ZuViconHeader& h) { h.analogCount = -1; }},
        {"24 events", [](ZuViconHeader& h) { h.eventCount = 24; }},
        {"-1 events", [](ZuViconHeader& h) { h.eventCount = -1; }},
    };
    for (const Case& c : cases)
    {
        Stream stream = Stream::Room(512);
        ZuViconLoaderBase writer;
        c.change(writer.Header());
        EXPECT_FALSE(writer.WriteHeaderBlock(stream.File())) << c.what;
        // The check comes before the first byte is written, so a refused header leaves the file as
        // it was.
        EXPECT_EQ(stream.File()->Tell(), 0) << c.what;
    }
}

TEST(ZuViconLoaderBase, PointsInEachFormat)
{
    struct Case
    {
        const char* what;
        bool floats;
        Point point;
        int valid;
        int cameraMask;
    };
    // The residual and cameras matter only in the integer format and w only in the float one; NAN
    // marks the w that is not used.
    auto point = [](double x, double y, double z, bool valid, int cameras, int residual, double w) {
        Point p;
        p.x = x, p.y = y, p.z = z, p.valid = valid, p.cameras = cameras, p.residual = residual, p.w = w;
        return p;
    };
    // In the integer format bit 7 of the camera byte marks an invalid point and the low six bits
    // are the mask, so 0x7F gives 0x3F. In the float format w is cut to an integer and its low 16
    // bits are read as signed: -0.5 becomes 0 and is valid, 40000 turns negative and is invalid,
    // 65541 leaves 5 and is valid. A w beyond the 32-bit range is invalid.
    const Case cases[] = {
        {"integer", false, point(100, -200, 32767, true, 0x15, 7, NAN), 1, 0x15},
        {"integer, bit 7", false, point(-32768, 0, 1, false, 0x3F, 255, NAN), 0, 0x3F},
        {"integer, camera 0x7F", false, point(1, 2, 3, true, 0x7F, 0, NAN), 1, 0x3F},
        {"float", true, point(1.5, -2.25, 1e5, true, 0, 0, 0.0), 1, 0},
        {"float, w -1", true, point(1, 2, 3, false, 0, 0, -1.0), 0, 0},
        {"float, w -0.5", true, point(1, 2, 3, true, 0, 0, -0.5), 1, 0},
        {"float, w 40000", true, point(1, 2, 3, true, 0, 0, 40000.0), 0, 0},
        {"float, w 65541", true, point(1, 2, 3, true, 0, 0, 65541.0), 1, 0},
        {"float, w 3e9", true, point(1, 2, 3, true, 0, 0, 3e9), 0, 0},
        {"float, w -3e9", true, point(1, 2, 3, true, 0, 0, -3e9), 0, 0},
    };
    const double unit = 0.1;
    for (Format f : kFormats)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << FormatName(f) << ": " << c.what);
            // The sign of the scale selects the format: a negative one means floats, whose values
            // are not scaled.
            const double scale = c.floats ? -1.0 : 0.5;
            // Two points with 4 bytes between them, passed by the skip.
            std::string bytes = PointBytes(f, c.floats, c.point) + "skip" + PointBytes(f, c.floats, c.point);
            Stream stream(bytes);
            ZuViconLoaderBase loader;
            loader.SetFile(stream.File());
            loader.SetFileProcessor(f);
            for (int n = 0; n < 2; ++n)
            {
                ZuViconPoint p;
                // The first read has to pass the 4 bytes between the points, or the second would
                // start inside them.
                ASSERT_TRUE(p.Read(loader, scale, n == 0 ? 4 : 0, unit));
                // The value as the file holds it, in scene units.
                auto stored = [&](double v) { return c.floats ? static_cast<float>(v) * unit : v * scale * unit; };
                EXPECT_EQ(p.x, stored(c.point.x));
                EXPECT_EQ(p.y, stored(c.point.y));
                EXPECT_EQ(p.z, stored(c.point.z));
                EXPECT_EQ(p.valid, c.valid);
                EXPECT_EQ(p.cameraMask, c.cameraMask);
                EXPECT_EQ(p.residual, c.floats ? 0.0 : c.point.residual * unit);
            }
            ZuViconPoint past;
            EXPECT_FALSE(past.Read(loader, scale, 0, unit));
        }
    // NaN has no IEEE integer: invalid.
    for (Format f : {kIntel, kMips})
    {
        // DEC floats have no NaN, so only the two IEEE formats are tried.
        Stream stream(FloatBytes(f, 1.0) + FloatBytes(f, 2.0) + FloatBytes(f, 3.0) + FloatBytes(f, NAN));
        ZuViconLoaderBase loader;
        loader.SetFile(stream.File());
        loader.SetFileProcessor(f);
        ZuViconPoint read;
        ASSERT_TRUE(read.Read(loader, -1.0, 0, 1.0));
        EXPECT_EQ(read.valid, 0) << FormatName(f);
    }
}

TEST(ZuViconLoaderBase, MipsCameraByteIsTheHighByteOfTheFourthWord)
{
    // Big-endian words 1, 2, 3, then 0x8005: cameras 0x80 (invalid), residual 5.
    const char bytes[] = {0, 1, 0, 2, 0, 3, '\x80', 5};
    // The length is given because the first byte is zero and would end the string.
    Stream stream(std::string(bytes, 8));
    ZuViconLoaderBase loader;
    loader.SetFile(stream.File());
    loader.SetFileProcessor(ZuViconProcessorMips);
    ZuViconPoint p;
    ASSERT_TRUE(p.Read(loader, 1.0, 0, 1.0));
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.z, 3.0);
    // In this format the high byte comes first in the file. With the two bytes swapped, the
    // cameras would be 5 and the point valid.
    EXPECT_EQ(p.valid, 0);
    EXPECT_EQ(p.residual, 5.0);
}

TEST(ZuViconLoaderBase, PointsWrittenReadBack)
{
    const double unit = 0.1;
    const double writeScale = std::bit_cast<float>(ZuViconWriteScaleBits);
    struct Case
    {
        const char* what;
        double scale;
        double xyz[3];
        int valid;
        ZuViconPoint::EWrite result;
        int validRead;
        bool zeros;  // read back as a gap at the origin
    };
    // One step is the scale times the unit, about 0.01449, so a signed word reaches about 474.8:
    // 470 fits, but 475 would need 32781 steps. A valid point that does not fit is reported as
    // written as a gap. An invalid one was a gap already, so it is just written, with zeros if its
    // values do not fit.
    const Case cases[] = {
        {"integer", writeScale, {12.345, -0.5, 470.0}, 1, ZuViconPoint::eWritten, 1, false},
        {"integer, invalid", writeScale, {1.0, 2.0, 3.0}, 0, ZuViconPoint::eWritten, 0, false},
        {"integer, beyond the range", writeScale, {1.0, 475.0, 3.0}, 1, ZuViconPoint::eWrittenAsGap, 0, true},
        {"integer, below the range", writeScale, {-475.0, 0.0, 0.0}, 1, ZuViconPoint::eWrittenAsGap, 0, true},
        {"integer, invalid beyond the range", writeScale, {1e300, 0.0, 0.0}, 0, ZuViconPoint::eWritten, 0, true},
        {"integer, NaN", writeScale, {NAN, 0.0, 0.0}, 1, ZuViconPoint::eWrittenAsGap, 0, true},
        {"integer, scale 0", 0.0, {1.0, 0.0, 0.0}, 1, ZuViconPoint::eWrittenAsGap, 0, true},
        {"float", -1.0, {12.345, -0.5, 1e6}, 1, ZuViconPoint::eWritten, 1, false},
        {"float, invalid", -1.0, {1.0, 2.0, 3.0}, 0, ZuViconPoint::eWritten, 0, false},
        {"float, infinity", -1.0, {INFINITY, 2.0, 3.0}, 1, ZuViconPoint::eWrittenAsGap, 0, true},
        {"float, NaN", -1.0, {1.0, NAN, 3.0}, 1, ZuViconPoint::eWrittenAsGap, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Room for the larger record: a point takes four words, 8 bytes, or four floats, 16 bytes.
        Stream stream = Stream::Room(16);
        ZuViconLoaderBase loader;
        loader.SetFile(stream.File());
        ZuViconPoint p;
        p.valid = c.valid;
        EXPECT_EQ(p.Write(loader, c.scale, c.xyz, unit), c.result);
        std::string bytes = stream.Written();
        ASSERT_EQ(bytes.size(), c.scale >= 0.0 ? 8u : 16u);
        Stream in(bytes);
        ZuViconLoaderBase reader;
        reader.SetFile(in.File());
        reader.SetFileProcessor(ZuViconProcessorDec);
        ZuViconPoint back;
        // Reads with the same scale and unit as the write, so the two conversions cancel except
        // for rounding.
        ASSERT_TRUE(back.Read(reader, c.scale, 0, unit));
        EXPECT_EQ(back.valid, c.validRead);
        const double read[3] = {back.x, back.y, back.z};
        for (int i = 0; i < 3; ++i)
        {
            if (c.zeros)
                EXPECT_EQ(read[i], 0.0);
            else if (c.scale >= 0.0)
            {
                // Truncated toward zero to a multiple of the step.
                double step = c.scale * unit;
                // 12.345 is 851.97 steps and is stored as 851, which reads back as about 12.331.
                // The result is thus not farther from zero than the input, and less than one step
                // off.
                EXPECT_LE(std::fabs(read[i]), std::fabs(c.xyz[i]) + 1e-9);
                EXPECT_LT(std::fabs(c.xyz[i] - read[i]), step);
            }
            else
                EXPECT_NEAR(read[i], c.xyz[i], std::fabs(c.xyz[i]) * 1e-7);
        }
    }
    // A finite value beyond every float is written as the largest DEC magnitude.
    Stream stream = Stream::Room(16);
    ZuViconLoaderBase loader;
    loader.SetFile(stream.File());
    const double huge[3] = {1e300, -1e300, 0.0};
    EXPECT_EQ(ZuViconPoint().Write(loader, -1.0, huge, 1.0), ZuViconPoint::eWritten);
    // DEC order puts the high word first and the low byte first within each word, so 0x7FFFFFFF
    // appears as ff7fffff. The negative value is all ones, and the last four zero bytes mark the
    // point as valid.
    EXPECT_EQ(Hex(stream.Written()), "ff7fffffffffffff0000000000000000");
}

TEST(ZuViconLoaderBase, WritesReportAShortStream)
{
    // The word and the fill use 4 of the 5 bytes, so the float gets only one of its own in. The
    // error then stays set.
    Stream stream = Stream::Room(5);
    ZuViconLoaderBase loader;
    loader.SetFile(stream.File());
    EXPECT_EQ(loader.WriteWord(0x1234), 2);
    EXPECT_EQ(loader.WriteFill(0, 2), 2);
    EXPECT_FALSE(loader.HasWriteError());
    EXPECT_EQ(loader.WriteFloat(1.0f), 1);
    EXPECT_TRUE(loader.HasWriteError());
    ZuViconDeferredWord word = loader.WriteDeferredWord(7);
    // A deferred word that could not be written has no place to go back to, so the offset is -1
    // and rewriting it fails.
    EXPECT_EQ(word.offset, -1);
    EXPECT_FALSE(word.Rewrite(stream.File(), 8));
}

TEST(ZuViconLoaderBase, RoundUpToAPowerOfTwo)
{
    // A multiple stays as it is and other values go up to the next one, so 513 gives 1024. The
    // last case needs 64-bit arithmetic from end to end.
    const std::int64_t cases[][3] = {{0, 512, 0}, {1, 512, 512}, {511, 512, 512}, {512, 512, 512},
                                     {513, 512, 1024}, {5, 4, 8}, {(1LL << 40) + 1, 512, (1LL << 40) + 512}};
    for (const auto& c : cases)
        EXPECT_EQ(ZuRoundUp(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

}  // namespace

/*
 * Checks a file layer that enciphers data with Twofish in 16-byte blocks from a start offset on,
 * leaving the bytes before it in the clear. The layer holds one block in memory: reads and writes
 * work on that block, and moving to another block or closing writes it out if it was changed.
 * Files are made through the layer and deciphered with libgcrypt, so a mistake made alike in both
 * directions would still show. Other tests use layers that count calls or claim a huge length, and
 * the last compares random operations with a model in memory.
 */
#include "base/ZuEncryptedFile.h"

#include <gtest/gtest.h>

#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ScratchDir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Takes the digits in pairs, so a single digit left at the end is dropped. A character that is not
// a hex digit can make std::stoi throw.
Bytes FromHex(const char* hex)
{
    Bytes out;
    for (std::size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return out;
}

// The other Twofish, for the cross-check.
Bytes GcryptEcb(const Bytes& key, const Bytes& in, bool encrypt)
{
    // Libgcrypt wants its version check called before other functions are used. The static
    // variable does that once per process.
    static const bool ready = gcry_check_version(nullptr) != nullptr;
    EXPECT_TRUE(ready);
    gcry_cipher_hd_t handle;
    EXPECT_EQ(gcry_cipher_open(&handle, GCRY_CIPHER_TWOFISH128, GCRY_CIPHER_MODE_ECB, 0), 0u);
    EXPECT_EQ(gcry_cipher_setkey(handle, key.data(), key.size()), 0u);
    // The output is as long as the input, which must be a multiple of 16 because this mode adds no
    // padding.
    Bytes out(in.size());
    gcry_error_t rc = encrypt ? gcry_cipher_encrypt(handle, out.data(), out.size(), in.data(), in.size())
                              : gcry_cipher_decrypt(handle, out.data(), out.size(), in.data(), in.size());
    EXPECT_EQ(rc, 0u);
    gcry_cipher_close(handle);
    return out;
}

const Bytes kKey = FromHex("0123456789abcdeffedcba9876543210");
// Block n starts at file offset 37 + 16n, so code that aligned blocks to the file instead of to
// the start offset would fail here.
constexpr std::uint32_t kStart = 37;   // header and key block in the clear, not block aligned
const std::string kHeader(kStart, 'H');

Bytes Random(std::mt19937& random, std::size_t n)
{
    Bytes out(n);
    for (unsigned char& b : out)
        b = static_cast<unsigned char>(random());
    return out;
}

// The bottom of a stack; counts the reads and writes that reach it.
class CountingLayer : public ZuChainedFile
{
public:
    // Starts closed; a test opens it by name before putting a layer on top.
    CountingLayer() : ZuChainedFile(0, nullptr, 0, true) {}
    int Read(void* buffer, int size) override
    {
        // Counted before forwarding, so a call that fails or returns nothing counts too.
        ++reads;
        return ZuChainedFile::Read(buffer, size);
    }
    int Write(const void* data, int size) override
    {
        ++writes;
        return ZuChainedFile::Write(data, size);
    }
    int reads = 0;
    int writes = 0;
};

// A stream that only claims a length, for sizes no test should write.
class HugeStream : public ZuChainedFile
{
public:
    // Overrides just enough for the layer to see an open stream of this length; nothing is stored.
    explicit HugeStream(std::int64_t length) : ZuChainedFile(0, nullptr, 0, true), m_length(length) {}
    bool IsOpen() override { return true; }
    int Seek(int origin, std::int64_t offset) override
    {
        // Origin 2 counts from the claimed end and 1 from the current position; other values set
        // the offset directly. There is no range check, so any refusal comes from the layer above.
        m_position = origin == 2 ? m_length + offset : origin == 1 ? m_position + offset : offset;
        return 0;
    }
    std::int64_t Tell() override { return m_position; }
    int SetPosition(std::int64_t offset) override { return Seek(0, offset); }
    int Read(void*, int) override { return 0; }
    int IsError() override { return 0; }

private:
    std::int64_t m_length;
    std::int64_t m_position = 0;
};

class ZuEncryptedFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.Ok()); }

    // A file holding the clear header, then plain enciphered by the layer.
    std::string MakeFile(const char* leaf, const Bytes& plain)
    {
        std::string name = dir.Path(leaf);
        auto* bottom = new ZuChainedFile(0, nullptr, 0, true);
        EXPECT_TRUE(bottom->Open(name.c_str(), "w+b"));
        EXPECT_EQ(bottom->Write(kHeader.data(), kStart), static_cast<int>(kStart));
        // Built over a stream that is already open and stands just behind the header. The layer
        // owns it from here on.
        ZuEncryptedFile layer(kKey.data(), kStart, bottom, 2, true);
        EXPECT_EQ(layer.Write(plain.data(), static_cast<int>(plain.size())), static_cast<int>(plain.size()));
        // The last block may still be held in memory, so the close is what completes the file.
        EXPECT_TRUE(layer.Close());
        return name;
    }
    // The stored blocks after the header, deciphered by libgcrypt.
    Bytes Deciphered(const char* leaf)
    {
        std::string raw = dir.ReadBytes(leaf);
        EXPECT_EQ(raw.substr(0, kStart), kHeader);
        Bytes blocks(raw.begin() + kStart, raw.end());
        // An incomplete last block would make the libgcrypt call fail for its length.
        EXPECT_EQ(blocks.size() % 16, 0u);
        return GcryptEcb(kKey, blocks, false);
    }
    // A stack over an existing file, as the reader builds it.
    ZuEncryptedFile* OpenOver(const std::string& name, const char* mode, int layerMode, CountingLayer** counter = nullptr)
    {
        // The returned layer owns this stream and the caller owns the layer. The counter pointer
        // is therefore valid only until the layer is deleted.
        auto* bottom = new CountingLayer;
        EXPECT_TRUE(bottom->Open(name.c_str(), mode));
        // A layer built over an open stream does not go through its own open, so the stream is
        // placed at the start offset beforehand.
        EXPECT_EQ(bottom->SetPosition(kStart), 0);
        if (counter)
            *counter = bottom;
        return new ZuEncryptedFile(kKey.data(), kStart, bottom, layerMode, true);
    }

    ScratchDir dir;
};

TEST(ZuEncryptedFileCipherTest, PublishedTwofishVectors)
{
    // The 128-bit chain of the cipher's published table: each cipher text is the
    // next plain text, each plain text the next key.
    struct Vector
    {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Vector vectors[] = {
        {"00000000000000000000000000000000", "00000000000000000000000000000000", "9F589F5CF6122C32B6BFEC2F2AE8C35A"},
        {"00000000000000000000000000000000", "9F589F5CF6122C32B6BFEC2F2AE8C35A", "D491DB16E7B1C39E86CB086B789F5419"},
        {"9F589F5CF6122C32B6BFEC2F2AE8C35A", "D491DB16E7B1C39E86CB086B789F5419", "019F9809DE1711858FAAC3A3BA20FBC3"},
        {"D491DB16E7B1C39E86CB086B789F5419", "019F9809DE1711858FAAC3A3BA20FBC3", "6363977DE839486297E661C6C9D668EB"},
    };
    for (const Vector& v : vectors)
    {
        Bytes key = FromHex(v.key), plain = FromHex(v.plain), cipher = FromHex(v.cipher);
        // The layer is never opened: the constructor prepares the key, which is all that the two
        // block functions need.
        ZuEncryptedFile layer(key.data(), 0, nullptr, 0, true);
        unsigned char out[16], back[16];
        layer.EncipherBlock(plain.data(), out);
        EXPECT_EQ(Bytes(out, out + 16), cipher) << v.key;
        layer.DecipherBlock(cipher.data(), back);
        EXPECT_EQ(Bytes(back, back + 16), plain) << v.key;
        // The reference must agree with the table too, since the other tests rely on it.
        EXPECT_EQ(GcryptEcb(key, plain, true), cipher) << v.key;
    }
}

TEST_F(ZuEncryptedFileTest, StoredBlocksAreLibgcryptTwofishOfThePlainText)
{
    std::mt19937 random(11);
    Bytes plain = Random(random, 1000);
    MakeFile("x", plain);
    Bytes expected = plain;
    // 1000 bytes are 62 blocks and 8 bytes, so 63 blocks, or 1008 bytes, are stored.
    expected.resize(1008, 0);   // the last block is filled with zeros
    EXPECT_EQ(Deciphered("x"), expected);
}

TEST_F(ZuEncryptedFileTest, BlocksStandAlone)
{
    Bytes plain(48, 'A');
    // Byte 40 lies in block 2, so blocks 0 and 1 stay equal and only the third differs.
    plain[40] = 'B';
    MakeFile("ecb", plain);
    std::string raw = dir.ReadBytes("ecb");
    // Equal plain blocks give equal stored blocks because neither the position nor the block
    // before takes part. This is what lets one block be rewritten without touching the others.
    EXPECT_EQ(raw.substr(kStart, 16), raw.substr(kStart + 16, 16));
    EXPECT_NE(raw.substr(kStart, 16), raw.substr(kStart + 32, 16));
}

TEST_F(ZuEncryptedFileTest, ShortWriteIsPaddedToABlock)
{
    MakeFile("five", Bytes{'h', 'e', 'l', 'l', 'o'});
    // The true length of 5 is not recorded in the size, so a reader gets the filling zeros as
    // data.
    EXPECT_EQ(dir.ReadBytes("five").size(), kStart + 16);
    EXPECT_EQ(Deciphered("five"), (Bytes{'h', 'e', 'l', 'l', 'o', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ZuEncryptedFileTest, ReadsStopAtTheLastBlockAndSeekCountsFromTheStreamEnd)
{
    std::mt19937 random(3);
    Bytes plain = Random(random, 32);
    std::string name = MakeFile("two", plain);
    ZuEncryptedFile* layer = OpenOver(name, "rb", 1);
    EXPECT_EQ(layer->Tell(), kStart);
    Bytes back(100, 0xEE);
    // Asking for more than is left gives the 32 stored bytes, and the marker behind them stays
    // untouched.
    EXPECT_EQ(layer->Read(back.data(), 100), 32);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), back.begin()));
    EXPECT_EQ(back[32], 0xEE);
    EXPECT_EQ(layer->Seek(2, 0), 0);
    EXPECT_EQ(layer->Tell(), kStart + 32);
    // The end is at 37 + 32 = 69, and 20 back is 49. That is plain byte 12, so the next four bytes
    // are 12 to 15.
    EXPECT_EQ(layer->Seek(1, -20), 0);
    EXPECT_EQ(layer->Read(back.data(), 4), 4);
    EXPECT_TRUE(std::equal(plain.begin() + 12, plain.begin() + 16, back.begin()));
    // Before the start offset there is no block.
    EXPECT_EQ(layer->SetPosition(3), 0);
    EXPECT_EQ(layer->Read(back.data(), 4), 0);
    EXPECT_EQ(layer->IsError(), 0);
    EXPECT_TRUE(layer->Close());
    delete layer;
}

TEST_F(ZuEncryptedFileTest, OpenByNameStandsAtTheStartOffset)
{
    std::string name = MakeFile("named", Bytes(20, 'n'));
    // Both ways of opening, by mode string and by flags, must leave the layer at the start offset
    // and not at zero.
    for (int form = 0; form < 2; ++form)
    {
        ZuEncryptedFile layer(kKey.data(), kStart, nullptr, 0, true);
        ASSERT_TRUE(form ? layer.Open(ZuString(name.c_str()), ZuString("rb")) : layer.Open(ZuString(name.c_str()), false, false));
        EXPECT_EQ(layer.GetMode(), 1);
        EXPECT_EQ(layer.Tell(), kStart);
        unsigned char back[40];
        // 20 bytes were written, but the whole second block is returned, its last 12 bytes zero.
        EXPECT_EQ(layer.Read(back, 40), 32);
        EXPECT_EQ(back[19], 'n');
        EXPECT_EQ(back[20], 0);
        EXPECT_TRUE(layer.Close());
    }
    ZuEncryptedFile layer(kKey.data(), kStart, nullptr, 0, true);
    EXPECT_FALSE(layer.Open(ZuString(dir.Path("missing").c_str()), ZuString("rb")));
    // The name has a zero byte and an "x" behind the name of an existing file. Cut at the zero it
    // would open that file, so it must be refused.
    EXPECT_FALSE(layer.Open(ZuString((name + std::string("\0x", 2)).c_str(), static_cast<int>(name.size()) + 2), false, false));
    EXPECT_EQ(layer.GetMode(), 0);
}

TEST_F(ZuEncryptedFileTest, WholeBlocksAreNotReadFirstPartialOnesArePatched)
{
    std::mt19937 random(5);
    Bytes plain = Random(random, 48);
    std::string name = MakeFile("patch", plain);
    CountingLayer* counter;
    ZuEncryptedFile* layer = OpenOver(name, "r+b", 2, &counter);
    // Taken after the stack is built, so reads made by the constructor do not count.
    int readsBefore = counter->reads;

    Bytes whole(16, 'W');
    ASSERT_EQ(layer->SetPosition(kStart + 16), 0);
    EXPECT_EQ(layer->Write(whole.data(), 16), 16);
    // The old content of block 1 is replaced completely, so reading it first would be wasted work.
    EXPECT_EQ(counter->reads, readsBefore);

    // The second 37 counts within the data: 37 = 2 * 16 + 5, byte 5 of block 2. The other 15 bytes
    // of that block must be read to be kept.
    ASSERT_EQ(layer->SetPosition(kStart + 37), 0);
    EXPECT_EQ(layer->Write("*", 1), 1);   // leaves block 1 (written out), reads block 2
    EXPECT_EQ(counter->reads, readsBefore + 1);
    EXPECT_TRUE(layer->Close());
    delete layer;

    Bytes expected = plain;
    std::fill(expected.begin() + 16, expected.begin() + 32, 'W');
    expected[37] = '*';
    EXPECT_EQ(Deciphered("patch"), expected);
}

TEST_F(ZuEncryptedFileTest, ReadingOnInWriteModeWritesOutTheHeldBlock)
{
    std::string name = MakeFile("rw", Bytes(32, '.'));
    ZuEncryptedFile* layer = OpenOver(name, "r+b", 2);
    // These bytes change only the block in memory; the other 13 bytes of block 0 must stay dots.
    EXPECT_EQ(layer->Write("abc", 3), 3);
    ASSERT_EQ(layer->SetPosition(kStart + 16), 0);
    unsigned char c;
    // Reading from block 1 needs the one block buffer, so the changed block 0 has to be written
    // out first or its bytes would be lost.
    EXPECT_EQ(layer->Read(&c, 1), 1);
    EXPECT_EQ(c, '.');
    // Written through the layer beneath already, before any close.
    std::string raw = dir.ReadBytes("rw");
    Bytes block0(raw.begin() + kStart, raw.begin() + kStart + 16);
    Bytes expected(16, '.');
    std::memcpy(expected.data(), "abc", 3);
    EXPECT_EQ(GcryptEcb(kKey, block0, false), expected);
    // And the layer reads back what it holds.
    ASSERT_EQ(layer->SetPosition(kStart + 1), 0);
    unsigned char two[2];
    EXPECT_EQ(layer->Read(two, 2), 2);
    EXPECT_EQ(two[0], 'b');
    EXPECT_TRUE(layer->Close());
    delete layer;
}

TEST_F(ZuEncryptedFileTest, HeldBytesAreReadableBeforeTheyAreStored)
{
    std::string name = dir.Path("fresh");
    ZuEncryptedFile layer(kKey.data(), 0, nullptr, 0, true);
    ASSERT_TRUE(layer.Open(ZuString(name.c_str()), true, false));
    EXPECT_EQ(layer.Write("pending", 7), 7);
    EXPECT_EQ(layer.Seek(2, 0), 0);
    // The seven bytes count as a full block of 16 at the end of the stream, even though the layer
    // has not been closed.
    EXPECT_EQ(layer.Tell(), 16);
    ASSERT_EQ(layer.SetPosition(0), 0);
    char back[8] = {};
    EXPECT_EQ(layer.Read(back, 7), 7);
    EXPECT_STREQ(back, "pending");
    EXPECT_TRUE(layer.Close());
}

TEST_F(ZuEncryptedFileTest, PrintfWritesTheTerminatingZeroAndReadLineSplitsLines)
{
    std::string name = dir.Path("lines");
    {
        ZuEncryptedFile layer(kKey.data(), 0, nullptr, 0, true);
        ASSERT_TRUE(layer.Open(ZuString(name.c_str()), ZuString("w+b")));
        // Three characters and the zero make 4, while the plain file layer writes and counts the
        // characters only.
        EXPECT_EQ(layer.Printf("%s", "abc"), 4);
        EXPECT_EQ(layer.Tell(), 4);
        EXPECT_EQ(layer.Write("x\nyz", 4), 4);
        EXPECT_TRUE(layer.Close());
    }
    ZuEncryptedFile layer(kKey.data(), 0, nullptr, 0, true);
    ASSERT_TRUE(layer.Open(ZuString(name.c_str()), false, false));
    char line[32];
    ASSERT_NE(layer.ReadLine(line, sizeof line), nullptr);
    // The line contains a zero byte, so it is compared by length; a C string comparison would stop
    // after "abc".
    EXPECT_EQ(std::string(line, 6), std::string("abc\0x\n", 6));
    // A size of 3 leaves room for two characters and the terminating zero, so the line ends there
    // although more bytes follow.
    ASSERT_NE(layer.ReadLine(line, 3), nullptr);
    EXPECT_STREQ(line, "yz");
    EXPECT_EQ(layer.ReadLine(line, sizeof line), nullptr);   // the rest of the block, then the end
    EXPECT_EQ(layer.ReadLine(line, 0), nullptr);
}

TEST_F(ZuEncryptedFileTest, TruncatedStreamIsDetectedNotAnsweredWithStaleBytes)
{
    std::mt19937 random(9);
    Bytes plain = Random(random, 48);
    std::string name = MakeFile("cut", plain);
    ZuChainedFile raw(0, nullptr, 0, true);
    ASSERT_TRUE(raw.Open(name.c_str(), "r+b"));
    // 40 bytes are two whole blocks and half of the third, which can no longer be deciphered.
    ASSERT_EQ(raw.Truncate(kStart + 40), 0);
    ASSERT_TRUE(raw.Close());

    ZuEncryptedFile* layer = OpenOver(name, "rb", 1);
    Bytes back(64, 0xEE);
    // The blocks before the damaged one are still delivered. The short count comes with an error
    // code, unlike a normal end of the stream.
    EXPECT_EQ(layer->Read(back.data(), 64), 32);
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 32, back.begin()));
    for (std::size_t i = 32; i < back.size(); ++i)   // neither stale plain text nor cipher bytes
        ASSERT_TRUE(back[i] == 0xEE || back[i] == 0) << i;
    EXPECT_EQ(layer->GetErrorCode(), ZuEncryptedFile::eErrorReadBlock);
    EXPECT_STREQ(layer->GetErrorText(), "Unable to read an encrypted block");
    EXPECT_NE(layer->IsError(), 0);
    layer->ClearError();
    EXPECT_EQ(layer->IsError(), 0);
    // The code is -1 while there is no error.
    EXPECT_EQ(layer->GetErrorCode(), -1);
    // Asked again, a block at a time: nothing stale was kept as the block.
    layer->ClearError();
    EXPECT_EQ(layer->SetPosition(kStart + 16), 0);
    Bytes one(20, 0xEE);
    // Block 1 gives its 16 bytes, then block 2 fails again, so the last 4 of the 20 keep their
    // marker.
    EXPECT_EQ(layer->Read(one.data(), 20), 16);
    EXPECT_EQ(layer->GetErrorCode(), ZuEncryptedFile::eErrorReadBlock);
    EXPECT_EQ(one[16], 0xEE);
    // Offset 33 is inside the broken block, so there is nothing to return.
    EXPECT_EQ(layer->SetPosition(kStart + 33), 0);
    EXPECT_EQ(layer->Read(one.data(), 4), 0);
    delete layer;
}

TEST_F(ZuEncryptedFileTest, StreamShorterThanTheStartOffset)
{
    dir.WriteBytes("stub", kHeader.substr(0, 10));
    ZuEncryptedFile* layer = OpenOver(dir.Path("stub"), "r+b", 2);
    unsigned char back[8];
    EXPECT_EQ(layer->Read(back, 8), 0);
    EXPECT_EQ(layer->Seek(2, 0), 0);
    // The end of the stream is at 10, in front of the start offset, and is reported as it is.
    EXPECT_EQ(layer->Tell(), 10);
    EXPECT_EQ(layer->Write("x", 1), 0);   // would overwrite the header
    EXPECT_EQ(layer->GetErrorCode(), ZuEncryptedFile::eErrorBeforeStart);
    EXPECT_STREQ(layer->GetErrorText(), "Unable to write before the start of the encrypted data");
    // The refused write left nothing in the held block, so the close has nothing to store and
    // succeeds.
    EXPECT_TRUE(layer->Close());
    delete layer;
    EXPECT_EQ(dir.ReadBytes("stub"), kHeader.substr(0, 10));

    dir.WriteBytes("exact", kHeader);   // ends exactly at the start offset
    layer = OpenOver(dir.Path("exact"), "rb", 1);
    EXPECT_EQ(layer->Read(back, 8), 0);
    EXPECT_EQ(layer->IsError(), 0);
    delete layer;
}

TEST_F(ZuEncryptedFileTest, ShortWriteReturnsTheShortCountAndCloseReportsIt)
{
    // Room for the clear part and exactly one block. It is declared before the layer, which closes
    // the memory stream when destroyed.
    std::vector<char> memory(kStart + 16, 0);
    auto* bottom = new ZuChainedFile(0, nullptr, 0, true);
    ASSERT_TRUE(bottom->OpenMemory(memory.data(), static_cast<int>(memory.size())));
    ASSERT_EQ(bottom->SetPosition(kStart), 0);
    ZuEncryptedFile layer(kKey.data(), kStart, bottom, 2, true);
    Bytes data(40, 'd');
    // Block 0 fits; block 1 is taken but cannot be written out to make room for block 2.
    EXPECT_EQ(layer.Write(data.data(), 40), 32);
    EXPECT_EQ(layer.GetErrorCode(), ZuEncryptedFile::eErrorWriteBlock);
    EXPECT_STREQ(layer.GetErrorText(), "Unable to write an encrypted block");
    EXPECT_NE(layer.IsError(), 0);
    // Block 1 could not be stored, so the close must not report success.
    EXPECT_FALSE(layer.Close());
    Bytes block0(memory.begin() + kStart, memory.end());
    EXPECT_EQ(GcryptEcb(kKey, block0, false), Bytes(16, 'd'));
}

TEST_F(ZuEncryptedFileTest, StreamsBeyondThe32BitBlockIndexAreRefused)
{
    // Block indexes go from 0 to 2^31 - 1. At 16 bytes each they cover 2^35 bytes after the start
    // offset.
    const std::int64_t limit = kStart + (std::int64_t(1) << 35);   // 2^31 blocks
    {
        ZuEncryptedFile layer(kKey.data(), kStart, new HugeStream(limit), 1, true);
        EXPECT_EQ(layer.GetErrorCode(), -1);
        // The limit itself is a valid position because it is the end of the largest stream; one
        // byte further is refused and leaves the position unchanged.
        EXPECT_EQ(layer.SetPosition(limit), 0);
        EXPECT_EQ(layer.SetPosition(limit + 1), -1);
        EXPECT_EQ(layer.GetErrorCode(), ZuEncryptedFile::eErrorTooLarge);
        EXPECT_EQ(layer.Tell(), limit);
        EXPECT_EQ(layer.Write("x", 1), 0);   // the block after the last one has no index
    }
    // One byte over the limit is detected when the layer is built. Moving still works afterwards,
    // but reads and writes both return 0.
    ZuEncryptedFile layer(kKey.data(), kStart, new HugeStream(limit + 1), 1, true);
    EXPECT_EQ(layer.GetErrorCode(), ZuEncryptedFile::eErrorTooLarge);
    EXPECT_STREQ(layer.GetErrorText(), "File too large for the encrypted layer");
    unsigned char byte;
    EXPECT_EQ(layer.SetPosition(kStart), 0);
    EXPECT_EQ(layer.Read(&byte, 1), 0);
    EXPECT_EQ(layer.Write("x", 1), 0);
}

TEST_F(ZuEncryptedFileTest, NeverOpenedLayerReturnsTheFailureValues)
{
    ZuEncryptedFile layer(kKey.data(), kStart, nullptr, 0, true);
    unsigned char byte = 7;
    // With no layer beneath, counts and position are 0, moves give -1 and the close fails, so
    // callers need no check of their own.
    EXPECT_FALSE(layer.IsOpen());
    EXPECT_EQ(layer.Read(&byte, 1), 0);
    EXPECT_EQ(layer.Write(&byte, 1), 0);
    EXPECT_EQ(layer.Printf("%d", 3), 0);
    EXPECT_EQ(layer.Tell(), 0);
    EXPECT_EQ(layer.SetPosition(kStart), -1);
    EXPECT_EQ(layer.Seek(2, 0), -1);
    char line[4];
    EXPECT_EQ(layer.ReadLine(line, sizeof line), nullptr);
    EXPECT_FALSE(layer.Close());

    // Without a key the file can be opened and closed, but no data is accepted.
    ZuEncryptedFile keyless(nullptr, 0, nullptr, 0, true);
    ASSERT_TRUE(keyless.Open(ZuString(dir.Path("k").c_str()), true, false));
    EXPECT_EQ(keyless.Write("x", 1), 0);
    EXPECT_TRUE(keyless.Close());
}

// Random writes, seeks and reads against a model of the plain bytes.
TEST_F(ZuEncryptedFileTest, RandomScriptsMatchAModel)
{
    for (unsigned seed = 1; seed <= 6; ++seed)
    {
        SCOPED_TRACE(seed);
        // One generator drives every choice of a run, so the traced seed is enough to repeat a
        // failure.
        std::mt19937 random(seed);
        std::string name = MakeFile("script", {});
        // The model keeps the length actually written, which the file itself does not record.
        Bytes model;   // plain bytes from the start offset; stored rounded up to blocks
        // Rounds up to whole blocks: 17 bytes give (17 + 15) / 16 * 16 = 32, and no bytes give 0.
        auto stored = [&] { return (model.size() + 15) / 16 * 16; };
        // Bytes between the model's end and the stored end are filling and must read as zero.
        auto at = [&](std::size_t i) { return i < model.size() ? model[i] : 0; };
        ZuEncryptedFile* layer = OpenOver(name, "r+b", 2);
        for (int step = 0; step < 400; ++step)
        {
            int op = static_cast<int>(random() % 10);
            if (op < 4)   // write, never leaving a gap after the end
            {
                // The position may equal the model's length, which appends. With 20 bytes in the
                // model and 32 stored, that lands inside the last block and must replace its
                // filling.
                std::size_t pos = random() % (model.size() + 1);
                Bytes data = Random(random, 1 + random() % 70);
                ASSERT_EQ(layer->SetPosition(kStart + pos), 0);
                ASSERT_EQ(layer->Write(data.data(), static_cast<int>(data.size())), static_cast<int>(data.size()));
                if (model.size() < pos + data.size())
                    model.resize(pos + data.size(), 0);
                std::copy(data.begin(), data.end(), model.begin() + pos);
                ASSERT_EQ(layer->Tell(), static_cast<std::int64_t>(kStart + pos + data.size()));
            }
            else if (op < 8)   // read, also beyond the end
            {
                // Reaches up to 23 bytes behind the stored end, where a read must give 0 bytes and
                // no failure.
                std::size_t pos = random() % (stored() + 24);
                std::size_t want = 1 + random() % 70;
                ASSERT_EQ(layer->SetPosition(kStart + pos), 0);
                Bytes back(want, 0xEE);
                std::size_t expected = pos >= stored() ? 0 : std::min(want, stored() - pos);
                ASSERT_EQ(layer->Read(back.data(), static_cast<int>(want)), static_cast<int>(expected));
                for (std::size_t i = 0; i < expected; ++i)
                    ASSERT_EQ(back[i], at(pos + i)) << "at " << pos + i;
            }
            else if (op == 8)   // seek from the end and go on from there
            {
                // At most the whole stored length, so the result is never in front of the start
                // offset.
                std::int64_t back = static_cast<std::int64_t>(random() % (stored() + 1));
                ASSERT_EQ(layer->Seek(2, -back), 0);
                ASSERT_EQ(layer->Tell(), static_cast<std::int64_t>(kStart + stored()) - back);
                ASSERT_EQ(layer->Seek(1, 0), 0);
            }
            else   // close and reopen the stack
            {
                // The reopened file has lost the held block and the position, so later steps also
                // test what was really stored. The model keeps its length, since the filling reads
                // as zeros either way.
                ASSERT_TRUE(layer->Close());
                delete layer;
                layer = OpenOver(name, "r+b", 2);
            }
        }
        ASSERT_TRUE(layer->Close());
        delete layer;
        Bytes expected = model;
        // The model is filled up the same way as the file before the final comparison with
        // libgcrypt's result.
        expected.resize(stored(), 0);
        EXPECT_EQ(Deciphered("script"), expected);
    }
}

}  // namespace

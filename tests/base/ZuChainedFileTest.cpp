/*
 * Checks a file class that either holds a stream itself or passes calls to the layer beneath it.
 * Calls enter at the top of a stack and end at the bottom file, so position, errors and open state
 * are shared by the layers. The tests cover the mode each way of opening leaves behind (0 closed,
 * 1 reading, 2 writing), the flushing done by a close, and the flag that decides whether
 * destroying a layer destroys the next one. A layer with no open file must give fixed failure
 * values.
 */
#include "base/ZuChainedFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ScratchDir.h"

namespace {

// Counts its own destruction so ownership shows.
class TrackedLayer : public ZuChainedFile
{
public:
    // The counter is kept by pointer and must outlive the layer.
    TrackedLayer(ZuChainedFile* next, bool ownsNext, int* destroyed)
        : ZuChainedFile(0, next, eModeClosed, ownsNext), m_destroyed(destroyed)
    {
    }
    ~TrackedLayer() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

class ZuChainedFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.Ok());
        dir.WriteBytes("data", "0123456789");
    }
    std::string Name(const char* leaf) const { return dir.Path(leaf); }
    ScratchDir dir;
};

TEST_F(ZuChainedFileTest, OpensSetTheMode)
{
    struct Case
    {
        const char* mode;
        int expected;
    };
    // The first letter decides the mode: "r+b" still counts as 1 although it allows writing, while
    // "w" and "a" count as 2.
    const Case cases[] = {{"rb", 1}, {"r+b", 1}, {"wb", 2}, {"a", 2}, {"w+t", 2}};
    for (const Case& c : cases)
    {
        ZuChainedFile layer(0, nullptr, 0, true);
        EXPECT_TRUE(layer.Open(Name("data").c_str(), c.mode)) << c.mode;
        EXPECT_EQ(layer.GetMode(), c.expected) << c.mode;
        EXPECT_TRUE(layer.Close());
        EXPECT_EQ(layer.GetMode(), 0);
    }
    ZuChainedFile layer(0, nullptr, 0, true);
    EXPECT_TRUE(layer.Open(Name("data").c_str(), 0, false));
    EXPECT_EQ(layer.GetMode(), 1);
    // Opens again without a close between, so the mode must follow the new file and not the old
    // one.
    EXPECT_TRUE(layer.Open(Name("other").c_str(), 3, true));
    EXPECT_EQ(layer.GetMode(), 2);
    // A failed open does not fall back to the file that was open before: the layer ends up closed.
    EXPECT_FALSE(layer.Open(Name("missing").c_str(), "rb"));
    EXPECT_EQ(layer.GetMode(), 0);
    EXPECT_FALSE(layer.IsOpen());
    char bytes[4] = {};
    EXPECT_TRUE(layer.OpenMemory(bytes, sizeof bytes));
    EXPECT_EQ(layer.GetMode(), 1);
    // Refused arguments also end the memory stream opened above, hence mode 0 afterwards.
    EXPECT_FALSE(layer.OpenMemory(nullptr, 4));
    EXPECT_FALSE(layer.OpenMemory(bytes, -1));
    EXPECT_EQ(layer.GetMode(), 0);
}

TEST_F(ZuChainedFileTest, ReopeningClosesTheFirstFile)
{
    ZuChainedFile layer(0, nullptr, 0, true);
    ASSERT_TRUE(layer.Open(Name("first").c_str(), "wb"));
    EXPECT_EQ(layer.Write("abc", 3), 3);   // still in the stream's buffer
    ASSERT_TRUE(layer.Open(Name("data").c_str(), "rb"));
    // The three bytes can be on disk only because the second open closed, and so flushed, the
    // first stream.
    EXPECT_EQ(dir.ReadBytes("first"), "abc");
    char back[4] = {};
    EXPECT_EQ(layer.Read(back, 3), 3);
    EXPECT_STREQ(back, "012");
}

TEST_F(ZuChainedFileTest, PrintfWritesTheCharactersOnly)
{
    ZuChainedFile layer(0, nullptr, 0, true);
    ASSERT_TRUE(layer.Open(Name("out").c_str(), "wb"));
    // The count is 3 for "key", 1 for the dash and 3 for "007", with no terminating zero counted
    // or stored.
    EXPECT_EQ(layer.Printf("%s-%03d", "key", 7), 7);
    EXPECT_TRUE(layer.Close());
    EXPECT_EQ(dir.ReadBytes("out"), "key-007");
}

TEST_F(ZuChainedFileTest, LayersForwardToTheBottomFile)
{
    int destroyed = 0;
    // The top layer owns this object, so the pointer stays valid for the checks after the close
    // and must not be deleted here.
    ZuChainedFile* bottom = new ZuChainedFile(0, nullptr, 0, true);
    TrackedLayer top(bottom, true, &destroyed);
    ASSERT_TRUE(top.Open(Name("data").c_str(), "r+b"));
    EXPECT_EQ(top.GetMode(), 1);
    EXPECT_EQ(bottom->GetMode(), 1);
    // Origin 2 counts from the end: 10 bytes less 3 gives position 7.
    EXPECT_EQ(top.Seek(2, -3), 0);
    EXPECT_EQ(top.Tell(), 7);
    char line[8];
    EXPECT_STREQ(top.ReadString(line, sizeof line), "789");
    EXPECT_TRUE(top.IsEndOfFile());
    top.ClearError();
    EXPECT_EQ(top.SetPosition(2), 0);
    EXPECT_EQ(top.Write("AB", 2), 2);
    EXPECT_EQ(top.Truncate(6), 0);
    EXPECT_EQ(top.IsError(), 0);
    EXPECT_TRUE(top.Close());
    EXPECT_FALSE(bottom->IsOpen());
    EXPECT_EQ(bottom->GetMode(), 0);
    // "AB" replaces the bytes at 2 and 3, giving "01AB456789", and the cut at 6 leaves "01AB45".
    EXPECT_EQ(dir.ReadBytes("data"), "01AB45");
}

TEST_F(ZuChainedFileTest, OwnershipDecidesWhatTheTopLayerDestroys)
{
    int destroyed = 0;
    // Owning: the whole stack goes, and the bottom file is closed (its bytes flushed).
    auto* middle = new TrackedLayer(new ZuChainedFile(0, nullptr, 0, true), true, &destroyed);
    auto* top = new TrackedLayer(middle, true, &destroyed);
    ASSERT_TRUE(top->Open(Name("owned").c_str(), "wb"));
    EXPECT_EQ(top->Write("xyz", 3), 3);
    delete top;
    // Two, because the plain bottom file does not count itself; its end shows in the flushed
    // bytes.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(dir.ReadBytes("owned"), "xyz");

    // Not owning: the layer beneath stays open and usable.
    destroyed = 0;
    // This file is on the stack, so the borrower must be told not to own it, or its destructor
    // would delete an object that did not come from new.
    ZuChainedFile bottom(0, nullptr, 0, true);
    ASSERT_TRUE(bottom.Open(Name("data").c_str(), "rb"));
    auto* borrower = new TrackedLayer(&bottom, false, &destroyed);
    char c;
    EXPECT_EQ(borrower->Read(&c, 1), 1);
    delete borrower;
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(bottom.IsOpen());
    EXPECT_EQ(bottom.Read(&c, 1), 1);
    // Both layers move one position: the borrower took '0', so the next byte is '1'.
    EXPECT_EQ(c, '1');
}

TEST_F(ZuChainedFileTest, NeverOpenedLayerAnswersAsAClosedFile)
{
    // The answers must be the same whether the layer is alone or has an unopened layer beneath it.
    for (bool withNext : {false, true})
    {
        ZuChainedFile* next = withNext ? new ZuChainedFile(0, nullptr, 0, true) : nullptr;
        ZuChainedFile layer(0, next, 0, true);
        // The marker shows that a failed read leaves the caller's buffer alone.
        char buffer[4] = {'k', 0, 0, 0};
        EXPECT_FALSE(layer.IsOpen());
        EXPECT_EQ(layer.Read(buffer, 4), 0);
        EXPECT_EQ(layer.ReadString(buffer, 4), nullptr);
        EXPECT_EQ(layer.Write("ab", 2), 0);
        EXPECT_EQ(layer.Printf("%s", "ab"), 0);
        EXPECT_EQ(layer.Seek(0, 0), -1);
        EXPECT_EQ(layer.SetPosition(0), -1);
        EXPECT_EQ(layer.Tell(), 0);
        EXPECT_EQ(layer.IsError(), 0);
        EXPECT_FALSE(layer.IsEndOfFile());
        EXPECT_EQ(layer.Truncate(0), -1);
        layer.ClearError();
        EXPECT_FALSE(layer.Close());
        EXPECT_EQ(buffer[0], 'k');
    }
}

}  // namespace

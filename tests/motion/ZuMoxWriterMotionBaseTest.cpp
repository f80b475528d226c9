/*
 * Drives a motion writer that records its output as text lines and checks which nodes of a scene
 * are written, where they stand at each frame and how failures are reported. Write fills the
 * options, runs one write and leaves the lines in script.written and the error in code; Names and
 * Frame then search those lines. Tests that use Write build their nodes first and may call it
 * again with other option entries, since each call starts from an empty list of lines.
 */
#include "MarkerFixture.h"

#include "base/ZuHeap.h"
#include "base/ZugeAffineMatrix.h"
#include "io/ZuStreamOptionsMox.h"
#include "motion/ZuMotionMarkedNodes.h"
#include "rigging/ZuMoxMarker.h"
#include "scene/ZuMoxOpticalReference.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace markertest;

namespace {

class ZuMoxWriterMotionBaseTest : public MarkerTest
{
protected:
    // Options with n frames at 30 a second from start seconds, entries set.
    bool Write(int n, double start = 0.0, std::vector<std::pair<int, int>> entries = {})
    {
        script.written.clear();
        ScriptedWriter writer(manager, script);
        // A failed create returns before code is set, so code then keeps its earlier value, -1 in
        // a new fixture.
        if (!writer.FileCreate(dir.Path("out").c_str()))
            return false;
        auto* options = static_cast<ZuStreamOptionsMotion*>(writer.GetWriteOptions());
        Calls::Attach(options);
        options->SetFrameRate(6, 0.0);
        options->SetFrameCount(n);
        ZuTime t;
        t.SetFromSeconds(start);
        options->SetStart(t);
        for (auto [index, value] : entries)
            options->SetOption(index, value);
        const bool ok = writer.Write(scene, options);
        // Kept in the fixture because the writer that holds the code goes out of scope on return.
        code = writer.GetLastErrorCode();
        options->Destroy();
        return ok;
    }

    std::string Names() const
    {
        for (const std::string& line : script.written) {
            if (line.rfind("names", 0) == 0)
                return line;
        }
        return "";
    }

    // The samples of frame line i (1-based) as numbers: x y z w per marker.
    std::vector<double> Frame(int i) const
    {
        // The blank after the number keeps a search for frame 1 from stopping at the line of frame
        // 10.
        const std::string prefix = "frame " + std::to_string(i) + " ";
        for (const std::string& line : script.written) {
            if (line.rfind(prefix, 0) != 0)
                continue;
            std::vector<double> values;
            std::string text = line.substr(prefix.size());
            // Parentheses become blanks because one left in the text would end the number loop
            // below.
            for (char& c : text) {
                if (c == '(' || c == ')')
                    c = ' ';
            }
            std::istringstream in(text);
            // The time is taken off first, so that index 0 of the result is the first marker's x.
            long long time;
            in >> time;
            double v;
            while (in >> v)
                values.push_back(v);
            return values;
        }
        // A frame that was not written gives an empty list, which the test of the failed caches
        // relies on.
        return {};
    }

    Script script;
    int code = -1;
};

TEST_F(ZuMoxWriterMotionBaseTest, MarkedNodesDepthFirstWithoutReferences)
{
    // An unmarked node and an optical reference are left out themselves, but the walk still goes
    // down to their children: A2 is missing while A2x is listed, and the reference is missing
    // while R1 and B are listed. That makes six names, the first number of the header.
    ZuMoxNode* a = Marked("A");
    ZuMoxNode* a1 = Marked("A1", a);
    Marked("A1x", a1);
    Marked("A2", a, false);
    Marked("A2x", Find("A2"));
    ZuMoxNode* reference = Marked("Ref:optical");
    reference->SetNodeAttribute(manager->CreateOpticalReference());
    Marked("Ns:R1", reference);
    Marked("Model::Deep:ns:B", reference);
    Marked("Unmarked", nullptr, false);
    ASSERT_TRUE(Write(1, 0.0, {{13, 1}})) << code;
    EXPECT_EQ(Names(), "names A A1 A1x A2x R1 B");
    ASSERT_GE(script.written.size(), 1u);
    EXPECT_EQ(script.written[0], "header 6 0 1 30 1");
}

TEST_F(ZuMoxWriterMotionBaseTest, PositionsOfTheNodesAtEachFrame)
{
    ZuMoxNode* parent = Marked("Parent", nullptr, false);
    parent->SetLocalTranslation(ZugeTVector(1, 2, 3, 1));
    parent->SetLocalRotation(ZugeTVector(10, 20, 30, 1));
    parent->SetLocalScaling(ZugeTVector(2, 0.5, 1.5, 1));
    // The parent is not written itself, but its turn from 0 to 90 degrees has to reach both marked
    // nodes through their global transforms.
    Key(parent, &ZuMoxTakeNode::GetTransformRY, {{0.0, 0.0f}, {1.0, 90.0f}});
    ZuMoxNode* child = Marked("Child", parent);
    child->SetLocalTranslation(ZugeTVector(4, 0, -1, 1));
    Key(child, &ZuMoxTakeNode::GetTransformTX, {{0.0, 4.0f}, {1.0, 8.0f}});
    ZuMoxNode* leaf = Marked("Leaf", child);
    leaf->SetLocalTranslation(ZugeTVector(0, 5, 0, 1));
    leaf->SetLocalRotation(ZugeTVector(0, 0, 45, 1));
    // Frame 31 lies 30 steps after the start, at 1.25 seconds, so the range also covers times
    // after the last keys at 1.0.
    ASSERT_TRUE(Write(31, 0.25, {{13, 1}})) << code;
    for (int i = 1; i <= 31; ++i) {
        SCOPED_TRACE(i);
        ZuTime t;
        t.SetFromSeconds(0.25);
        t = ZuTime(t.Get() + (i - 1) * (ZuTimeTicksPerSecond / 30));
        std::vector<double> values = Frame(i);
        ASSERT_EQ(values.size(), 8u);
        for (int k = 0; k < 2; ++k) {
            ZuMoxNode* node = k == 0 ? child : leaf;
            const ZugeAffineMatrix& global = node->EvaluateGlobalTransform(t);
            // Each marker takes four values, so the leaf's y is at 4 * 1 + 1 = 5.
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(values[size_t(4 * k + a)], global.GetTranslation()[a], 1e-6);
            EXPECT_EQ(values[size_t(4 * k + 3)], 0.0);
        }
    }
    EXPECT_EQ(script.written.back(), "close");
    EXPECT_EQ(script.written[script.written.size() - 2], "end");
}

TEST_F(ZuMoxWriterMotionBaseTest, ValuesRelativeToTheStartNode)
{
    // Root, then a chain of single children whose second is marked.
    ZuMoxNode* top = Marked("Top", nullptr, false);
    top->SetLocalTranslation(ZugeTVector(100, 0, 0, 1));
    ZuMoxNode* hips = Marked("Hips", top);
    hips->SetLocalTranslation(ZugeTVector(0, 50, 0, 1));
    ZuMoxNode* foot = Marked("Foot", hips);
    foot->SetLocalTranslation(ZugeTVector(1, 2, 3, 1));
    // Without entry 13 the values are relative to the start node, here Hips, so Hips itself is at
    // zero and Foot keeps its local 1, 2, 3. With the entry the translations add up from the root:
    // 100 + 0 + 1, 0 + 50 + 2 and 0 + 0 + 3 for Foot.
    ASSERT_TRUE(Write(1)) << code;
    EXPECT_EQ(Frame(1), (std::vector<double>{0, 0, 0, 0, 1, 2, 3, 0}));
    ASSERT_TRUE(Write(1, 0.0, {{13, 1}})) << code;
    EXPECT_EQ(Frame(1), (std::vector<double>{100, 50, 0, 0, 101, 52, 3, 0}));
    // The chain ends before a marked node: the root.
    hips->SetRootMark(false, false);
    // A second child ends the chain at Top before it meets a marked node. The values then count
    // from the root even without entry 13, and only Foot is left to write.
    Marked("Side", top, false);
    ASSERT_TRUE(Write(1)) << code;
    EXPECT_EQ(Frame(1), (std::vector<double>{101, 52, 3, 0}));
}

TEST_F(ZuMoxWriterMotionBaseTest, OcclusionFromTheCurveOrEveryGapValid)
{
    ZuMoxNode* node = Marked("M");
    ZuMoxMarker* marker = manager->CreateMarker();
    node->SetNodeAttribute(marker);
    marker->SetType(ZuMoxMarker::eOptical);
    // The take node has to exist and be current before its occlusion curve can be fetched.
    node->CreateTakeNode("Take");
    node->SetCurrentTakeNode("Take");
    ZuFCurve* occlusion = node->GetCurrentTakeNode()->GetOcclusion();
    ASSERT_TRUE(occlusion);
    occlusion->ResizeKeyBuffer(3);
    // One constant key for each of the three frames. 0.5 still counts as visible and 0.75 as
    // occluded, which puts the threshold at or above one half.
    const float values[3] = {0.5f, 0.75f, 0.0f};
    for (int j = 0; j < 3; ++j)
        occlusion->KeySet(j, ZuTime(j * (ZuTimeTicksPerSecond / 30)), values[j], ZuFCurveKey::eInterpolationConstant,
                          ZuFCurveKey::eTangentAuto, 0, 0, 0, 1.0f / 3, 1.0f / 3, 0, 0);
    ASSERT_TRUE(Write(3, 0.0, {{13, 1}})) << code;
    EXPECT_EQ(Frame(1)[3], 0.0);
    EXPECT_EQ(Frame(2)[3], 1.0);
    EXPECT_EQ(Frame(3)[3], 0.0);
    // Entry 11 makes the gap of frame 2 valid, while entry 12 shows only in the header, whose last
    // number turns from 1 to -1.
    ASSERT_TRUE(Write(3, 0.0, {{13, 1}, {11, 1}})) << code;
    EXPECT_EQ(Frame(2)[3], 0.0);
    ASSERT_TRUE(Write(3, 0.0, {{13, 1}, {12, 1}})) << code;
    EXPECT_EQ(script.written[0], "header 1 0 3 30 -1");
}

TEST_F(ZuMoxWriterMotionBaseTest, FramesFromOneAndNoFrames)
{
    Marked("M");
    ASSERT_TRUE(Write(2, 1.0, {{13, 1}})) << code;
    // Header, names, two frames, end and close make the six lines.
    ASSERT_EQ(script.written.size(), 6u);
    EXPECT_EQ(script.written[2].substr(0, 8 + std::to_string(ZuTimeTicksPerSecond).size()),
              "frame 1 " + std::to_string(ZuTimeTicksPerSecond));
    EXPECT_EQ(script.written[3].substr(0, 8), "frame 2 ");
    ASSERT_TRUE(Write(0)) << code;
    EXPECT_EQ(script.written, (std::vector<std::string>{"header 1 0 0 30 1", "names M", "end", "close"}));
    // Both reports come from the write of two frames, 1 of 2 and 2 of 2; the write without frames
    // adds none.
    EXPECT_EQ(Calls::Progress().size(), 2u);
    EXPECT_EQ(Calls::Progress()[0], "Writing animation frames 50");
    EXPECT_EQ(Calls::Progress()[1], "Writing animation frames 100");
}

TEST_F(ZuMoxWriterMotionBaseTest, Errors)
{
    Marked("M");
    ScriptedWriter writer(manager, script);
    ZuStreamOptionsMotion* options = ZuStreamOptionsMotion::Create();
    // The order of the steps matters: no file is open yet, so this fails with code 1 before the
    // options are looked at.
    EXPECT_FALSE(writer.Write(scene, options));
    EXPECT_EQ(writer.GetLastErrorCode(), 1);
    EXPECT_STREQ(writer.GetLastErrorText(), "File not opened");
    EXPECT_FALSE(writer.FileClose());
    ASSERT_TRUE(writer.FileCreate("any"));
    EXPECT_FALSE(writer.Write(scene, nullptr));
    EXPECT_EQ(writer.GetLastErrorCode(), 4);
    EXPECT_STREQ(writer.GetLastErrorText(), "Stream options not set");
    // Options of the general type are refused like null ones, and the file stays open for the next
    // attempt.
    ZuStreamOptionsMox* foreign = ZuStreamOptionsMox::Create();
    EXPECT_FALSE(writer.Write(scene, foreign));
    EXPECT_EQ(writer.GetLastErrorCode(), 4);
    foreign->Destroy();
    // A stream that reports an error when it is closed.
    script.closeOk = false;
    // The write closes the stream itself, so an error on closing makes the whole write fail.
    EXPECT_FALSE(writer.Write(scene, options));
    EXPECT_EQ(writer.GetLastErrorCode(), 3);
    EXPECT_STREQ(writer.GetLastErrorText(), "Out of disk space");
    options->Destroy();
}

TEST_F(ZuMoxWriterMotionBaseTest, NodesThatCannotMakeTheirCachesFailTheWrite)
{
    // Written without its caches, the marker would stand at the origin.
    ZuMoxNode* marker = Marked("M");
    marker->SetLocalTranslation(ZugeTVector(1, 2, 3, 1));
    // Only allocations of exactly this size fail, so the scene and the writer can still get their
    // other memory.
    ZuHeapSetFailureHook([](size_t bytes) { return bytes == sizeof(ZuMoxNodeEvaluation); });
    const bool written = Write(2, 0.0, {{13, 1}});
    // The hook is taken off before the checks, because the second write needs the same allocation
    // to succeed.
    ZuHeapSetFailureHook(nullptr);
    EXPECT_FALSE(written);
    EXPECT_EQ(code, 5);
    EXPECT_TRUE(Frame(1).empty());
    ASSERT_TRUE(Write(2, 0.0, {{13, 1}})) << code;
    EXPECT_EQ(Frame(1), (std::vector<double>{1, 2, 3, 0}));
}

TEST_F(ZuMoxWriterMotionBaseTest, ShortNames)
{
    // The short name is what follows the last colon, which may be nothing.
    EXPECT_EQ(std::string(ZuMotionShortName("Model::ns:M1").Buffer()), "M1");
    EXPECT_EQ(std::string(ZuMotionShortName("Plain").Buffer()), "Plain");
    EXPECT_EQ(std::string(ZuMotionShortName("Model::").Buffer()), "");
}

TEST_F(ZuMoxWriterMotionBaseTest, DeepChainsWalkWithoutRecursion)
{
    ZuMoxNode* parent = scene->GetRootNode();
    for (int i = 0; i < 3000; ++i) {
        ZuMoxNode* node = manager->CreateNode(("N" + std::to_string(i)).c_str());
        parent->AddChild(node);
        // Marks the nodes 999, 1999 and 2999 of a single chain, so the last hit is the deepest
        // node.
        node->SetRootMark(i % 1000 == 999, false);
        parent = node;
    }
    std::vector<ZuMoxNode*> nodes;
    ZuMotionCollectMarkedNodes(scene->GetRootNode(), nodes);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_STREQ(nodes[2]->GetName(), "Model::N2999");
}

}  // namespace

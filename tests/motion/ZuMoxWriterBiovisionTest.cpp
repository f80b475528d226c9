/*
 * Checks the BVH writer by writing small scenes and looking at the result in three ways: as raw
 * text, as numbers parsed from that text, and as a scene read back from the file. The fixture
 * builds a chain of limb nodes, keys it and marks its root; WriteOut then leaves its outcome in
 * the shared text, code and error, which the checks after it use. A test must therefore finish
 * editing the scene before it writes, and look at the outcome before it writes again.
 */
#include "motion/ZuMoxWriterBiovision.h"

#include "MotionWriterTest.h"
#include "RowMatrix.h"
#include "base/ZugeMatrixMath.h"
#include "io/ZuMoxExporter.h"
#include "scene/ZuMoxNodeLimitsHelper.h"
#include "scene/ZuMoxSkeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace acclaimtest;
using namespace bvhtest;
using namespace rowmatrix;

namespace {

// The search resumes one character past each hit, so overlapping hits count too: "aa" is found
// twice in "aaa". A part that is a prefix of others counts them all, which is how "CHANNELS"
// covers both the three and the six channel lines.
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class ZuMoxWriterBiovisionTest : public MotionWriterTest<ZuMoxWriterBiovision, SceneTest>
{
protected:
    // One frame at 30 a second. Keys set this far apart fall on the frames of a file whose Frame
    // Time is 0.0333333.
    static ZuTime Period() { return ZuTime(ZuTimeTicksPerSecond / 30); }

    // Builds downwards: the parent must exist already. The joint gets a skeleton attribute of the
    // limb type before it is returned.
    ZuMoxNode* Limb(ZuMoxNode* parent, const char* name, ZugeTVector t, ZugeTVector r)
    {
        ZuMoxNode* node = AddJoint(manager, parent, name, t, r);
        ZuMoxSkeleton* skeleton = manager->CreateSkeleton();
        skeleton->SetSkeletonType(ZuMoxSkeleton::eLimbNode);
        node->SetNodeAttribute(skeleton);
        return node;
    }

    // Hips (marked, moving) - Spine - Arm, each turning; the Arm leaf keeps
    // its own rotation axis and length in its limits.
    void BuildChain(int frames)
    {
        ZuMoxNode* hips = Limb(scene->GetRootNode(), "Hips", {1, 2, 3, 1}, {0, 0, 0, 1});
        // The mark alone does not settle the root. With Hips marked, a second child below the
        // scene root still makes the write fail with code 2, as a case below shows.
        hips->SetRootMark(true, false);
        ZuMoxNode* spine = Limb(hips, "Spine", {0, 10, 0, 1}, {0, 0, 0, 1});
        ZuMoxNode* arm = Limb(spine, "Arm", {4, 0, 0, 1}, {0, 0, 0, 1});
        // These limits decide the End Site of the written Arm: a length of 5 along X, turned 90
        // degrees about Z, ends at 0 5 0.
        ZuMoxNodeLimitsHelper limits(arm->GetLimits());
        limits.SetAuto(1, false);
        limits.SetRotationAxis(ZugeTVector(0.0, 0.0, 90.0, 1.0));
        limits.SetAxisLen(5.0);
        for (ZuMoxNode* node : {hips, spine, arm}) {
            const ZugeTVector rest = node->GetLocalTranslation();
            // The lambda refers to rest and node of this pass of the loop, so Animate has to use
            // it during the call and not keep it.
            Animate(node, "Take", frames, Period(), [&](int i, double* t, double* r) {
                for (int c = 0; c < 3; ++c) {
                    // Only Hips travels: its rest of 1 2 3 becomes 2 3 4 in frame 1. Every node
                    // turns by 10 20 30 in frame 0 and 15 25 35 in frame 1, so no rotation channel
                    // stays constant.
                    t[c] = rest[c] + (node == hips ? i : 0);
                    r[c] = 10.0 * (c + 1) + 5.0 * i;
                }
            });
        }
    }
};

TEST_F(ZuMoxWriterBiovisionTest, WhatTheWriterWrites)
{
    struct Case
    {
        const char* name;
        // Runs after the chain and the options are made and before the write, so it can alter
        // either.
        std::function<void(ZuStreamOptionsMotion*)> change;
        int code;  // -1: written
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const std::string rootChannels = "CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n";
    const std::string jointChannels = "CHANNELS 3 Zrotation Xrotation Yrotation\n";
    // Indentation tells the depth: Spine stands at two spaces, Arm at four and Arm's End Site at
    // six. When Arm itself turns into the End Site, by its name or for want of keys, the block
    // moves up to four spaces and holds Arm's own offset 4 0 0. With no frames, the absent text
    // ends in 1 because a frame line would open with the x of Hips, which is 1.
    const std::vector<Case> cases = {
        {"defaults: positions on the root alone",
         [](auto*) {},
         -1,
         {"HIERARCHY\nROOT Hips\n{\n  OFFSET 1 2 3\n  " + rootChannels, "    JOINT Arm\n", "  JOINT Spine\n  {\n    OFFSET 0 10 0\n    " + jointChannels,
          // The leaf's End Site along its own axis at its length.
          "      End Site\n      {\n        OFFSET 0 5 0\n", "MOTION\nFrames:\t2\nFrame Time:\t0.0333333\n"},
         {}},
        {"translation on: six channels everywhere",
         [](ZuStreamOptionsMotion* o) { o->SetOption(0, 1); },
         -1,
         {"    CHANNELS 6 Xposition", "      CHANNELS 6 Xposition"},
         {jointChannels}},
        {"a leaf named as an End Site",
         [this](auto*) { Find("Arm")->SetName("Arm_EndSite"); },
         -1,
         {"    End Site\n    {\n      OFFSET 4 0 0\n"},
         {"Arm_EndSite"}},
        {"a leaf without keys",
         [this](auto*) { Find("Arm")->SetCurrentTakeNode("Default"); },
         -1,
         {"    End Site\n    {\n      OFFSET 4 0 0\n"},
         {"JOINT Arm"}},
        {"no frames",
         [](ZuStreamOptionsMotion* o) { o->SetFrameCount(0); },
         -1,
         {"\n}\nMOTION\nFrames:\t0\nFrame Time:\t0.0333333\n"},
         {"Frame Time:\t0.0333333\n1"}},
        {"two children below the scene root",
         [this](auto*) { Limb(scene->GetRootNode(), "Other", {}, {}); },
         2,
         {},
         {}},
        {"a frame period of 0", [](ZuStreamOptionsMotion* o) {
             // The period is one over the rate, so an infinite rate gives the period of 0.
             o->SetFrameRate(0, std::numeric_limits<double>::infinity());
         }, 4, {}, {}},
        {"a negative frame period", [](ZuStreamOptionsMotion* o) { o->SetFrameRate(0, -30.0); }, 4, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases rename nodes, switch takes and add a second root, so each needs a scene of its
        // own.
        Restart();
        BuildChain(2);
        ZuStreamOptionsMotion* options = Options(2);
        c.change(options);
        ExpectOutcome(WriteOut(scene, options), c.code, c.present, c.absent);
        if (c.code < 0) {
            // The chain has three CHANNELS lines. By default one of them, the root's, has six
            // channels; with option 0 at 1 all three must.
            EXPECT_EQ(Count(text, "CHANNELS 6"), options->GetOption(0) == 1 ? Count(text, "CHANNELS") : 1u);
        }
    }
    // The two children case once more, this time for the message, since the table holds only the
    // code.
    Restart();
    BuildChain(1);
    Limb(scene->GetRootNode(), "Other", {}, {});
    EXPECT_FALSE(WriteOut(scene, Options(1)));
    EXPECT_EQ(error, "Can not find root node.");
}

TEST_F(ZuMoxWriterBiovisionTest, NamesTheFileCannotCarryAreRefused)
{
    // 127 characters are the most a name may have; one more is refused. A null message marks the
    // name that must be accepted.
    const std::string longest(127, 'n');
    ExpectNames({{"L Arm", "Error|Spaces are not allowed in BVH node names:\n    Model::L Arm"},
                 {"Arm\r", "Error|Characters not allowed in BVH node names:\n    Model::Arm\r"},
                 {longest + "n", "Error|Characters not allowed in BVH node names:\n    Model::nnn"},
                 {longest, nullptr}},
                [this] {
                    BuildChain(1);
                    return Find("Spine");
                });
    // Needs text to hold the write with the accepted name, which stands last in the list. Put new
    // names before it.
    EXPECT_NE(text.find("JOINT " + longest + "\n"), std::string::npos);
}

TEST_F(ZuMoxWriterBiovisionTest, AFullDiskFailsTheWrite)
{
    BuildChain(3);
    // On Linux this device opens normally and fails each write for lack of space, so the error
    // arises while the data goes out and not at the opening.
    EXPECT_FALSE(WriteOut(scene, Options(3), "/dev/full"));
    EXPECT_EQ(code, 3);
}

TEST_F(ZuMoxWriterBiovisionTest, ChannelValuesComposeTheNodesRotation)
{
    // A turn of 90 degrees about Y lines up the X and Z axes, so many angle triples describe the
    // same rotation. That is why matrices are compared below and not angles.
    const std::vector<std::array<double, 3>> turns = {{10, 20, 30}, {-45, 60, 170}, {0, 90, 0}, {120, -80, -100}};
    ZuMoxNode* root = Limb(scene->GetRootNode(), "Root", {0, 0, 0, 1}, {0, 0, 0, 1});
    root->SetRootMark(true, false);
    ZuMoxNode* joint = Limb(root, "Joint", {0, 1, 0, 1}, {0, 0, 0, 1});
    // Without keys this leaf becomes the End Site and adds no values, so a frame line holds six
    // numbers for Root and three for Joint.
    Limb(joint, "Joint_End", {0, 1, 0, 1}, {0, 0, 0, 1});
    for (ZuMoxNode* node : {root, joint}) {
        Animate(node, "Take", int(turns.size()), Period(), [&](int i, double* t, double* r) {
            for (int c = 0; c < 3; ++c) {
                t[c] = node->GetLocalTranslation()[c];
                r[c] = turns[size_t(i)][size_t(c)];
            }
        });
    }
    ASSERT_TRUE(WriteOut(scene, Options(int(turns.size())))) << code;
    const Walk walk = ParseWalk(text);
    // Both sizes are asserted because the loop below indexes segments and frames without further
    // checks.
    ASSERT_EQ(walk.segments.size(), 3u);
    ASSERT_EQ(walk.frames.size(), turns.size());
    ZuMoxSceneContainer* back = manager->CreateSceneContainer();
    ZuTime period;
    ASSERT_TRUE(ReadBvh(manager, back, dir.Path("out"), 0, nullptr, &code, &period)) << code;
    ZuMoxNode* read = back->GetRootNode()->FindChild("Joint", true);
    ASSERT_TRUE(read);
    for (size_t f = 0; f < turns.size(); ++f) {
        SCOPED_TRACE(f);
        const Mat expected = EulerXYZ(turns[f][0], turns[f][1], turns[f][2]);
        // The joint's values follow the root's six; the last channel turns
        // first, as the reader composes them.
        Mat composed = Identity();
        // Taking 3 off a rotation channel gives its axis, 0 to 2. Joint's Z, X, Y channels thus
        // come as axes 2, 0, 1.
        for (size_t k = 0; k < 3; ++k)
            composed = Times(AxisTurn(walk.segments[1].channels[k] - 3, walk.frames[f][6 + k]), composed);
        EXPECT_TRUE(Near(composed, expected, 2e-5));
        // Uses the period that came back from the file, which states 0.0333333 and not an exact
        // thirtieth.
        ZugeAffineMatrix local = read->EvaluateLocalTransform(ZuTime(period.Get() * int64_t(f)));
        double r[3];
        // The local transform also holds the joint's offset 0 1 0. Going through the angles leaves
        // just the rotation to compare.
        ZugeAffineMatrixGetRotation(r, local);
        EXPECT_TRUE(Near(EulerXYZ(r[0], r[1], r[2]), expected, 2e-5));
    }
}

TEST_F(ZuMoxWriterBiovisionTest, AReadFileWrittenReadsBackTheSame)
{
    // Turns the constant key reducer off. The object stays alive to the end of the test, so both
    // reads run under the same settings.
    FilterSettings off(0, false);
    const std::string source = Write("walk.bvh", FixtureBytes("walk.bvh"));
    ZuTime period;
    ASSERT_TRUE(ReadBvh(manager, scene, source, 1, nullptr, &code, &period)) << code;
    Find("Hips")->SetRootMark(true, false);
    ZuStreamOptionsMotion* options = Options(4);
    // Writes at the rate of the file read, so that frames fall on its keys; a period of 0.04
    // seconds would give 25.
    options->SetFrameRate(0, 1.0 / period.ToSeconds());
    ASSERT_TRUE(WriteOut(scene, options)) << code;
    ZuMoxSceneContainer* back = manager->CreateSceneContainer();
    ASSERT_TRUE(ReadBvh(manager, back, dir.Path("out"), 1, nullptr, &code)) << code;

    const Walk before = ParseWalk(FixtureBytes("walk.bvh"));
    const Walk after = ParseWalk(text);
    ASSERT_EQ(after.segments.size(), before.segments.size());
    ASSERT_EQ(after.frames.size(), before.frames.size());
    // Segments are paired by index, so a change in their order shows up as a wrong name or parent.
    for (size_t s = 0; s < before.segments.size(); ++s) {
        const Walk::Segment& a = before.segments[s];
        const Walk::Segment& b = after.segments[s];
        SCOPED_TRACE(a.name);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.parent, a.parent);
        EXPECT_EQ(b.endSite, a.endSite);
        EXPECT_EQ(b.channels.size(), a.channels.size());
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(b.offset[c], a.offset[c], 1e-9);
    }
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        const ZuTime time(period.Get() * f);
        for (const Walk::Segment& segment : before.segments) {
            // End Sites have no motion to compare; their offsets were checked above.
            if (segment.endSite)
                continue;
            SCOPED_TRACE(segment.name);
            ZuMoxNode* a = Find(segment.name.c_str());
            ZuMoxNode* b = back->GetRootNode()->FindChild(segment.name.c_str(), true);
            ASSERT_TRUE(a && b);
            const ZugeAffineMatrix la = a->EvaluateLocalTransform(time);
            const ZugeAffineMatrix lb = b->EvaluateLocalTransform(time);
            EXPECT_TRUE(Near(FromLibrary(lb), FromLibrary(la), 2e-5));
            // A negative parent marks the root, whose position moves. Entries 12 to 14 hold it,
            // and the tolerance grows with the value: 90 may be off by 0.0009.
            if (segment.parent < 0) {
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(lb[12 + c], la[12 + c], 1e-5 * std::max(1.0, std::fabs(la[12 + c])));
            }
        }
    }
}

TEST_F(ZuMoxWriterBiovisionTest, ThroughTheExporter)
{
    BuildChain(2);
    ZuMoxExporter* exporter = manager->CreateExporter();
    ASSERT_TRUE(exporter->Initialize(dir.Path("x.bvh").c_str()));
    // Has to come before the options are asked for: the cast below is unchecked and relies on this
    // kind giving motion options.
    exporter->SetFileKind(8);
    ZuStreamOptions* options = exporter->GetExportOptions();
    ASSERT_TRUE(options);
    auto* motion = static_cast<ZuStreamOptionsMotion*>(options);
    EXPECT_EQ(motion->GetOption(0), 0);
    EXPECT_EQ(motion->GetOption(13), 0);
    EXPECT_EQ(motion->GetOption(14), 1);
    motion->SetFrameRate(0, 30.0);
    motion->SetFrameCount(2);
    EXPECT_TRUE(exporter->Export(scene, options));
    // The caller destroys the options, and only after Export has used them.
    options->Destroy();
    manager->DestroyExporter(exporter);
    // Spine and Arm; Hips is written as ROOT and does not count.
    EXPECT_EQ(Count(dir.ReadBytes("x.bvh"), "JOINT"), 2u);
}

}  // namespace

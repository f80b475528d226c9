/*
 * Feeds ASF skeleton text to the parser and checks the bones, units, names and hierarchy that come
 * out, then the scene nodes the reader builds from them. The parser tests join small pieces of
 * text into a file in the scratch directory and get back an owned skeleton, or null when the read
 * is refused. The reader tests go one level higher, through the options object that carries the
 * skeleton away. Expected matrices are products of single-axis turns in row-vector form, where the
 * leftmost factor acts first.
 */
#include "motion/ZuMoxFileAcclaimAsf.h"

#include "BvhFixture.h"
#include "RowMatrix.h"
#include "SmallStack.h"
#include "TimeBound.h"
#include "motion/ZuMoxAsfScene.h"
#include "motion/ZuMoxReaderAcclaimAsf.h"
#include "scene/ZuMoxNodeLimitsHelper.h"
#include "scene/ZuMoxSkeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace bvhtest;
using namespace rowmatrix;

namespace {

struct SkeletonDeleter
{
    void operator()(ZuMoxAsfScene* scene) const { scene->Destroy(); }
};
using Skeleton = std::unique_ptr<ZuMoxAsfScene, SkeletonDeleter>;

class ZuMoxFileAcclaimAsfTest : public SceneTest
{
protected:
    // The text read into a new skeleton; null when the read fails.
    Skeleton Read(const std::string& text, bool removeDummies = false)
    {
        Write("in.asf", text);
        ZuMoxFileAcclaimAsf file(false);
        Skeleton skeleton(ZuMoxAsfScene::Create());
        // A failed Open skips ReadScene. On either failure the skeleton, filled in part or not at
        // all, is destroyed on return, so a test sees a complete read or null.
        if (!file.Open(dir.Path("in.asf").c_str(), "r") || !file.ReadScene(skeleton.get(), removeDummies))
            return nullptr;
        return skeleton;
    }
};

std::string Root()
{
    return ":root\n order tx ty tz rx ry rz\n axis xyz\n position 0 0 0\n orientation 0 0 0\n";
}

// Only a hierarchy or skin section may end a file.
const std::string kEnd = ":hierarchy\n";

// A bone of length 1 along Y. The text in more follows the default axis line, so an axis line
// given there overrides it; it also takes the place of the default dof line, which leaves such a
// bone without dofs. It has to end in a newline, or the closing "end" would join its last line.
std::string Bone(const std::string& name, const std::string& more = "dof rx\n")
{
    return " begin\n  name " + name + "\n  direction 0 1 0\n  length 1\n  axis 0 0 0 xyz\n  " + more + " end\n";
}

Mat Rotation(const double* m)
{
    return FromLibrary(m);
}

TEST_F(ZuMoxFileAcclaimAsfTest, TheWalkerBoneByBone)
{
    Skeleton skeleton = Read(FixtureBytes("walk.asf"));
    ASSERT_TRUE(skeleton);
    EXPECT_STREQ(skeleton->GetSkeletonName().Buffer(), "walker");
    EXPECT_EQ(skeleton->lengthUnit, 0.45);
    EXPECT_EQ(skeleton->massUnit, 1.0);
    EXPECT_EQ(skeleton->angleFactor, 1.0);
    ZuMoxAsfBone* root = skeleton->root;
    ASSERT_TRUE(root);
    EXPECT_EQ(std::vector<int>(root->dofs, root->dofs + root->dofCount), (std::vector<int>{0, 1, 2, 5, 4, 3}));
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_STREQ(root->children[0]->name.Buffer(), "lhip");
    EXPECT_STREQ(root->children[1]->name.Buffer(), "lowerback");

    // Lengths in the file are divided by the length unit and multiplied by 2.54. With the unit
    // 0.45 a bone of 10 becomes 10 * 2.54 / 0.45, about 56.44.
    const double cm = 2.54 / 0.45;
    struct Expected
    {
        const char* name;
        const char* parent;
        std::vector<int> dofs;
        int order;
        double axis[3];
        double direction[3];
        double length;
        Mat axisMatrix;
    };
    const double h = std::sqrt(0.5);
    // The axis column holds the angles as x, y, z, while the matrix applies them in the bone's own
    // order: lfemur has 10, 20, 30 and order 4 (yzx), so it turns 20 about y, then 30 about z,
    // then 10 about x.
    const Expected expected[] = {
        {"lhip", "root", {5, 4, 3}, 0, {0, 0, 20}, {h, -h, 0}, 10 * cm, AxisTurn(2, 20)},
        {"lfemur", "lhip", {5}, 4, {10, 20, 30}, {0, -1, 0}, 15 * cm,
         Times(Times(AxisTurn(1, 20), AxisTurn(2, 30)), AxisTurn(0, 10))},
        {"ltibia", "lfemur", {5, 3}, 0, {0, 0, 0}, {0, -1, 0}, 12 * cm, Identity()},
        {"lowerback", "root", {}, 0, {0, 0, 0}, {0, 1, 0}, 5 * cm, Identity()},
        {"upperback", "lowerback", {3, 4, 5}, 0, {0, 0, -15}, {0, 1, 0}, 6 * cm, AxisTurn(2, -15)},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        ZuMoxAsfBone* bone = skeleton->FindBone(e.name);
        ASSERT_TRUE(bone);
        EXPECT_EQ(bone, root->Find(e.name));
        EXPECT_STREQ(bone->parent->name.Buffer(), e.parent);
        EXPECT_EQ(std::vector<int>(bone->dofs, bone->dofs + bone->dofCount), e.dofs);
        // This order follows the axis token and not the dofs: lfemur lists a single dof and still
        // has order 4.
        EXPECT_EQ(bone->rotationOrder, e.order);
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(bone->axis[a], e.axis[a]);
            EXPECT_NEAR(bone->direction[a], e.direction[a], 1e-12);
        }
        EXPECT_NEAR(bone->length, e.length, 1e-12);
        EXPECT_TRUE(Near(Rotation(bone->axisMatrix), e.axisMatrix, 1e-12));
        // Derived frames: the start at the parent's bone vector, seen from the
        // parent's axes; the rotation relative to them.
        const ZuMoxAsfBone& p = *bone->parent;
        const Mat parentAxis = Rotation(p.axisMatrix);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(bone->boneVector[c], e.direction[c] * e.length, 1e-9);
            // A bone starts where its parent ends: ltibia's offset is lfemur's bone vector, 15 *
            // cm or about 84.67 down Y.
            EXPECT_NEAR(bone->offset[c], p.boneVector[c], 1e-12);
            // offset = localTranslation · parentAxis
            double back = 0;
            // Turning the local translation back by the parent's axes has to restore the offset.
            // Under lfemur, whose axes are turned, the two differ.
            for (int k = 0; k < 3; ++k)
                back += bone->localTranslation[k] * parentAxis[k][c];
            EXPECT_NEAR(back, bone->offset[c], 1e-9);
        }
        const Mat relative = EulerXYZ(bone->localRotation[0], bone->localRotation[1], bone->localRotation[2]);
        // In row-vector form the relative turn stands on the left and the parent's on the right.
        // The parent of upperback is unturned, so there the relative turn is the bone's own -15
        // about z.
        EXPECT_TRUE(Near(Times(relative, parentAxis), e.axisMatrix, 1e-9));
    }

    // Without the dummy: upperback under the root, its start moved by the
    // dummy's bone.
    Skeleton pruned = Read(FixtureBytes("walk.asf"), true);
    ASSERT_TRUE(pruned);
    EXPECT_EQ(pruned->FindBone("lowerback"), nullptr);
    ZuMoxAsfBone* upper = pruned->FindBone("upperback");
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->parent, pruned->root);
    EXPECT_NEAR(upper->offset[1], 5 * cm, 1e-9);
    EXPECT_NEAR(upper->localTranslation[1], 5 * cm, 1e-9);
    EXPECT_STREQ(pruned->root->children[1]->name.Buffer(), "upperback");
}

TEST_F(ZuMoxFileAcclaimAsfTest, AxisTokensApplyTheirFirstLetterFirst)
{
    const struct
    {
        const char* token;
        int order;
        int axes[3];
    } cases[] = {{"xyz", 0, {0, 1, 2}}, {"xzy", 2, {0, 2, 1}}, {"yzx", 4, {1, 2, 0}},
                 {"yxz", 6, {1, 0, 2}}, {"zxy", 8, {2, 0, 1}}, {"zyx", 10, {2, 1, 0}}};
    const double angles[3] = {10, 20, 30};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        Skeleton skeleton = Read(Root() + ":bonedata\n" + Bone("b", std::string("axis 10 20 30 ") + c.token + "\n") + kEnd);
        ASSERT_TRUE(skeleton);
        ZuMoxAsfBone* bone = skeleton->FindBone("b");
        EXPECT_EQ(bone->rotationOrder, c.order);
        // The three numbers of an axis line belong to x, y and z whatever the token says, which is
        // why angles is indexed by axis. For zxy the product is 30 about z, then 10 about x, then
        // 20 about y.
        const Mat literal = Times(Times(AxisTurn(c.axes[0], angles[c.axes[0]]), AxisTurn(c.axes[1], angles[c.axes[1]])),
                                  AxisTurn(c.axes[2], angles[c.axes[2]]));
        EXPECT_TRUE(Near(Rotation(bone->axisMatrix), literal, 1e-12));
    }
}

TEST_F(ZuMoxFileAcclaimAsfTest, EdgeCasesAndBrokenFiles)
{
    const std::string units = ":units\n  length 0.45\n";
    // Bones b0 to b(depth - 1), each the parent of the next. No line gives b0 a parent, so it ends
    // up under the root and the tree has depth + 1 levels.
    auto chain = [](int depth) {
        std::string text = Root() + ":bonedata\n";
        for (int i = 0; i < depth; ++i)
            text += Bone("b" + std::to_string(i));
        text += ":hierarchy\n begin\n";
        for (int i = 0; i + 1 < depth; ++i)
            text += "  b" + std::to_string(i) + " b" + std::to_string(i + 1) + "\n";
        return text + " end\n";
    };
    struct Case
    {
        const char* name;
        std::string text;
        bool read;
    };
    // The first row is the plain sound file that the others vary. At most six dofs fit a bone or
    // the root's order, a hierarchy line that starts with root is skipped even though X does not
    // exist, and the depth limit of 1,024 levels counts the root: chain(1023) fits and chain(1024)
    // does not.
    const Case cases[] = {
        {"good", Root() + ":bonedata\n" + Bone("a") + kEnd, true},
        {"bonedata to the end", Root() + ":bonedata\n" + Bone("a"), false},
        {"no root", ":bonedata\n" + Bone("a") + kEnd, false},
        {"nothing", "# empty\n", false},
        {"bonedata before root", ":bonedata\n" + Bone("a") + Root() + kEnd, false},
        {"hierarchy before root", ":hierarchy\n begin\n end\n" + Root(), false},
        {"a second root", Root() + ":bonedata\n" + Bone("a") + Root() + kEnd, false},
        {"seven dofs", Root() + ":bonedata\n" + Bone("a", "dof rx ry rz tx ty tz rx\n") + kEnd, false},
        {"six dofs", Root() + ":bonedata\n" + Bone("a", "dof rx ry rz tx ty tz\n") + kEnd, true},
        {"seven in the root's order", ":root\n order tx ty tz rx ry rz rx\n:skin\n", false},
        {"A B then B A", Root() + ":bonedata\n" + Bone("A") + Bone("B") + ":hierarchy\n begin\n  A B\n  B A\n end\n",
         false},
        {"A A", Root() + ":bonedata\n" + Bone("A") + ":hierarchy\n begin\n  A A\n end\n", false},
        {"a child named twice stays", Root() + ":bonedata\n" + Bone("A") + Bone("B") + Bone("C") +
                                          ":hierarchy\n begin\n  A C\n  B C\n end\n",
         true},
        {"unknown parent", Root() + ":bonedata\n" + Bone("A") + ":hierarchy\n begin\n  X A\n end\n", false},
        {"unknown child", Root() + ":bonedata\n" + Bone("A") + ":hierarchy\n begin\n  A X\n end\n", false},
        {"root lines ignored", Root() + ":bonedata\n" + Bone("A") + ":hierarchy\n begin\n  root A X\n end\n", true},
        {"limits short at the end", Root() + ":bonedata\n begin\n  name a\n  direction 0 1 0\n  length 1\n  dof rx ry\n"
                                             "  limits (-1 1)\n",
         false},
        {"no name", Root() + ":bonedata\n begin\n  direction 0 1 0\n  length 1\n end\n" + kEnd, false},
        {"no direction", Root() + ":bonedata\n begin\n  name a\n  length 1\n end\n" + kEnd, false},
        {"no length", Root() + ":bonedata\n begin\n  name a\n  direction 0 1 0\n end\n" + kEnd, false},
        {"root as a bone", Root() + ":bonedata\n" + Bone("root") + kEnd, false},
        {"unknown order", Root() + ":bonedata\n" + Bone("a", "axis 0 0 0 abc\n") + kEnd, false},
        {"documentation to the end", Root() + ":bonedata\n" + Bone("a") + ":documentation\n text\n", false},
        {"skin ends the file", Root() + ":bonedata\n" + Bone("a") + ":skin\n x\n", true},
        {"unknown section ignored", ":whatever\n stuff\n" + Root() + ":bonedata\n" + Bone("a") + kEnd, true},
        {"units length 0", ":units\n  length 0\n" + Root() + ":bonedata\n" + Bone("a") + kEnd, true},
        {"1,024 deep", chain(1023), true},
        {"1,025 deep", chain(1024), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bool(Read(c.text)), c.read);
    }

    // Units that cannot be used keep the ones before; the name token may
    // be missing.
    for (const char* length : {"0", "-1", "1e400", "x"}) {
        // Zero, a negative, a number too large for a double and a word are all passed over, as is
        // the unknown angle unit grad, so both factors stay at 1.0.
        SCOPED_TRACE(length);
        Skeleton skeleton = Read(":name\n:units\n  length " + std::string(length) + "\n  angle grad\n" + Root() +
                                 ":bonedata\n" + Bone("a") + kEnd);
        ASSERT_TRUE(skeleton);
        EXPECT_STREQ(skeleton->GetSkeletonName().Buffer(), "Untitled");
        EXPECT_EQ(skeleton->lengthUnit, 1.0);
        EXPECT_EQ(skeleton->angleFactor, 1.0);
        EXPECT_NEAR(skeleton->FindBone("a")->length, 2.54, 1e-12);
    }
    Skeleton radians = Read(":units\n angle rad\n" + Root() + ":bonedata\n" + Bone("a") + kEnd);
    ASSERT_TRUE(radians);
    EXPECT_DOUBLE_EQ(radians->angleFactor, 57.29577951308232);
    // The first parent stays.
    Skeleton twice = Read(Root() + ":bonedata\n" + Bone("A") + Bone("B") + Bone("C") +
                          ":hierarchy\n begin\n  A C\n  B C\n end\n");
    // Both hierarchy lines claim C; the later claim by B is dropped without failing the read.
    EXPECT_STREQ(twice->FindBone("C")->parent->name.Buffer(), "A");
    // Names are cut at 50 characters.
    Skeleton longName = Read(Root() + ":bonedata\n" + Bone(std::string(60, 'n')) + kEnd);
    ASSERT_TRUE(longName);
    EXPECT_TRUE(longName->FindBone(std::string(50, 'n').c_str()));
}

TEST_F(ZuMoxFileAcclaimAsfTest, LargeSkeletonsInLinearTime)
{
    // A chain named top-down and as many siblings: each lookup and each
    // cycle test answers without a walk.
    const int n = 20000;
    std::string bones = Root() + ":bonedata\n";
    for (int i = 0; i < n; ++i)
        bones += Bone("b" + std::to_string(i));
    // b0 to b1000 form a chain of 1,001 bones, and b1001 to b19999 all become children of b1000.
    // The chain has to stay within the depth limit of 1,024, or the read would be refused for that
    // instead.
    std::string chain = bones + ":hierarchy\n begin\n";
    for (int i = 0; i + 1 < n && i < 1000; ++i)
        chain += "  b" + std::to_string(i) + " b" + std::to_string(i + 1) + "\n";
    chain += "  b1000";
    for (int i = 1001; i < n; ++i)
        chain += " b" + std::to_string(i);
    chain += "\n end\n";
    Skeleton skeleton = Read(chain);
    ASSERT_TRUE(skeleton);
    // One level for the root, 1,001 for the chain and one for the siblings make 1,003.
    EXPECT_EQ(skeleton->root->GetDepth(), 1003);
    EXPECT_EQ(skeleton->FindBone("b1000")->children.size(), size_t(n - 1001));

    // Refused without a deep call stack.
    std::string deep = Root() + ":bonedata\n";
    // 2,000 levels are well past the limit, so the file must be refused, and the refusal has to
    // come before the small stack runs out.
    for (int i = 0; i < 2000; ++i)
        deep += Bone("d" + std::to_string(i));
    deep += ":hierarchy\n begin\n";
    for (int i = 0; i + 1 < 2000; ++i)
        deep += "  d" + std::to_string(i) + " d" + std::to_string(i + 1) + "\n";
    deep += " end\n";
    Write("deep.asf", deep);
    // Starts as true, so that the final check fails if the job does not set it.
    bool read = true;
    ASSERT_TRUE(scenetest::RunOnSmallStack([&] {
        ZuMoxFileAcclaimAsf file(false);
        ZuMoxAsfScene* skeleton = ZuMoxAsfScene::Create();
        read = file.Open(dir.Path("deep.asf").c_str(), "r") && file.ReadScene(skeleton, false);
        skeleton->Destroy();
    }));
    EXPECT_FALSE(read);
}

TEST_F(ZuMoxFileAcclaimAsfTest, RotationOrdersOfDofsAndAxisRows)
{
    using B = ZuMoxAsfBone;
    // The result uses the same order codes as the axis tokens. Rotation axes that are not listed
    // go first and the listed ones follow in their sequence: rx alone gives zyx (10), ry alone zxy
    // (8), and rx with ry zxy again. A list without rotations gives 0.
    const struct
    {
        std::vector<int> dofs;
        int order;
    } cases[] = {
        {{B::eRx, B::eRy, B::eRz}, 0}, {{B::eRz, B::eRy, B::eRx}, 10}, {{B::eRx, B::eRz, B::eRy}, 2},
        {{B::eRy, B::eRx, B::eRz}, 6}, {{B::eRy, B::eRz, B::eRx}, 4}, {{B::eRz, B::eRx, B::eRy}, 8},
        {{B::eRx}, 10},                {{B::eRy}, 8},                 {{B::eRz}, 0},
        {{}, 0},                       {{B::eTx, B::eTy}, 0},         {{B::eRx, B::eRy}, 8},
        {{B::eRz, B::eRx, B::eRy, B::eRz}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AsfRotationOrderFromDofs(int(c.dofs.size()), c.dofs.data()), c.order);
    }
    // The rows are the unit axes in the sequence of the order. Where that sequence would mirror
    // space the third row is negated, which makes it the cross product of the first two: order 2
    // (xzy) gives x, z and -y, while order 4 (yzx) needs no sign.
    const struct
    {
        int order;
        Mat rows;
    } matrices[] = {
        {0, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},  {2, {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}}},
        {4, {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}},  {6, {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}},
        {8, {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}},  {10, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}},
    };
    for (const auto& m : matrices) {
        ZugeAffineMatrix out;
        AsfAxisOrderMatrix(out, m.order);
        EXPECT_TRUE(Near(FromLibrary(out), m.rows, 0)) << m.order;
    }
}

TEST_F(ZuMoxFileAcclaimAsfTest, TheReaderMakesNodesAndKeepsTheSkeleton)
{
    ZuMoxReaderAcclaimAsf reader(manager);
    ASSERT_TRUE(reader.FileOpen(Write("walk.asf", FixtureBytes("walk.asf")).c_str()));
    auto* options = static_cast<ZuStreamOptionsMotion*>(reader.GetReadOptions(true));
    ASSERT_TRUE(options);
    EXPECT_EQ(options->GetOption(8), 1);
    EXPECT_EQ(options->GetOption(9), 0);
    EXPECT_EQ(options->GetOption(10), 0);
    options->SetOption(10, 1);
    ASSERT_TRUE(reader.Read(scene, options));
    // The file's root hangs below an added reference node named after the skeleton, not directly
    // below the scene's root.
    ZuMoxNode* reference = scene->GetRootNode()->GetChild(0);
    ASSERT_TRUE(reference);
    EXPECT_STREQ(reference->GetName(), "Model::walker:reference");
    ZuMoxNode* root = reference->GetChild(0);
    ASSERT_TRUE(root);
    EXPECT_STREQ(root->GetName(), "Model::root");
    EXPECT_EQ(static_cast<ZuMoxSkeleton*>(root->GetNodeAttribute())->GetSkeletonType(), ZuMoxSkeleton::eLimbNode);
    EXPECT_STREQ(root->GetCurrentTakeNodeName(), "");
    // Dummies go by default; leaves of some length get an end node along
    // their bone, in their own frame.
    EXPECT_EQ(Find("lowerback"), nullptr);
    ZuMoxNode* end = Find("ltibia_End");
    ASSERT_TRUE(end);
    ZugeTVector t = end->GetLocalTranslation();
    // ltibia points down Y and its axes are unturned, so the end node lies at -12 * 2.54 / 0.45,
    // about -67.73, on the bone's own Y.
    EXPECT_NEAR(t[1], -12 * 2.54 / 0.45, 1e-9);
    ZuMoxNode* femur = Find("lfemur");
    ASSERT_TRUE(femur);
    EXPECT_EQ(femur->GetParent(), Find("lhip"));
    // Limits: one rotation dof locks two components; no translation dof
    // locks the translation to the rest offset.
    ZuMoxNodeLimitsHelper limits(femur->GetLimits());
    EXPECT_FALSE(limits.GetAuto(1));
    // lfemur's one dof is the turn about z: component 2 keeps a range that starts at -180, while
    // component 1 is held at 0.
    EXPECT_EQ(limits.GetMin(1)[2], -180.0);
    EXPECT_EQ(limits.GetMin(1)[1], 0.0);
    EXPECT_NEAR(limits.GetAxisLen(), 15 * 2.54 / 0.45, 1e-9);
    EXPECT_FALSE(limits.GetAuto(0));
    // lhip has all three rotation dofs, so there is nothing to lock and its rotation limits stay
    // automatic.
    EXPECT_TRUE(ZuMoxNodeLimitsHelper(Find("lhip")->GetLimits()).GetAuto(1));
    // The skeleton is handed over in the options, which own it. It has to be looked at before they
    // are destroyed, and is not destroyed separately.
    ASSERT_TRUE(options->GetAttachedObject());
    EXPECT_TRUE(options->GetAttachedObject()->IsA(ZuMoxAsfScene::ClassId()));
    EXPECT_TRUE(options->OwnsAttachedObject());
    options->Destroy();

    // Without a name the reference is "ASF:reference"; duplicates fail.
    ZuMoxReaderAcclaimAsf again(manager);
    ZuMoxSceneContainer* other = manager->CreateSceneContainer();
    ASSERT_TRUE(again.FileOpen(Write("anon.asf", Root() + ":bonedata\n" + Bone("a") + kEnd).c_str()));
    options = static_cast<ZuStreamOptionsMotion*>(again.GetReadOptions(true));
    ASSERT_TRUE(again.Read(other, options));
    EXPECT_STREQ(other->GetRootNode()->GetChild(0)->GetName(), "Model::ASF:reference");
    options->Destroy();
    ASSERT_TRUE(again.FileOpen(Write("dup.asf", Root() + ":bonedata\n" + Bone("a") + Bone("a") + kEnd).c_str()));
    options = static_cast<ZuStreamOptionsMotion*>(again.GetReadOptions(true));
    EXPECT_FALSE(again.Read(other, options));
    // Code 0 here stands for a corrupted file and not for success; the return value tells the two
    // apart.
    EXPECT_EQ(again.GetErrorCode(), 0);
    // A failed read leaves no skeleton behind in the options.
    EXPECT_EQ(options->GetAttachedObject(), nullptr);
    EXPECT_FALSE(again.Read(other, nullptr));
    EXPECT_EQ(again.GetErrorCode(), 6);
    options->Destroy();
}

TEST_F(ZuMoxFileAcclaimAsfTest, DamagedCopiesEndTrueOrCorrupted)
{
    const TimeBound bound("ASF damaged copies");
    const std::string walk = FixtureBytes("walk.asf");
    std::vector<std::string> copies;
    for (size_t at = 0; at < walk.size(); at += 53)
        copies.push_back(walk.substr(0, at));
    // The fixed seed gives the same copies on each run, so the index in the trace is enough to
    // find a failing one.
    std::mt19937 random(5);
    for (int i = 0; i < 40; ++i) {
        std::string copy = walk;
        for (int flips = 0; flips < 3; ++flips)
            copy[random() % copy.size()] = char(random() % 256);
        copies.push_back(copy);
    }
    for (size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        // This also destroys the scene of the pass before, so scene is replaced at once, before
        // the reader is given it.
        manager->DestroyAllObjects();
        scene = manager->CreateSceneContainer();
        ZuMoxReaderAcclaimAsf reader(manager);
        ASSERT_TRUE(reader.FileOpen(Write("damaged.asf", copies[i]).c_str()));
        ZuStreamOptions* options = reader.GetReadOptions(true);
        const bool read = reader.Read(scene, options);
        // A changed byte may land where it does no harm, so success is allowed; a failure has to
        // carry the code of a corrupted file and no other.
        EXPECT_TRUE(read || reader.GetErrorCode() == 0);
        options->Destroy();
    }
}

}  // namespace

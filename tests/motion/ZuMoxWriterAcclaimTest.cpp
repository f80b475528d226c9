/*
 * Checks that a scene's skeleton and motion survive the pair of Acclaim text files, ASF for the
 * bones and AMC for the frames. One options object ties the two together: the ASF step attaches
 * the skeleton to it, and the AMC step that follows needs that skeleton, so the order is fixed.
 * The cases build a small jointed figure, write it, read it into another scene and compare
 * transforms, bones or text. Others check which input the writers refuse and with which error
 * code. Lengths go out in inches and come back in centimetres, and the hips come back under the
 * name root.
 */
#include "AcclaimFixture.h"
#include "RowMatrix.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeVectorMath.h"
#include "io/ZuMoxExporter.h"
#include "io/ZuMoxImporter.h"
#include "motion/ZuMoxAsfScene.h"
#include "scene/ZuMoxNodeProperties.h"
#include "scene/ZuMoxSceneContainer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace acclaimtest;
using namespace bvhtest;
using namespace rowmatrix;

namespace {

constexpr int kFrames = 5;

// Relative to the size of the values: the precision of "%g".
bool Close(double a, double b, double tolerance = 1e-5)
{
    // The floor of 1.0 makes the tolerance absolute for small values, so 0 and 1e-7 count as
    // equal. A NaN on either side compares false and therefore fails.
    return std::fabs(a - b) <= tolerance * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

::testing::AssertionResult SameTransform(const ZugeAffineMatrix& a, const ZugeAffineMatrix& b)
{
    for (int i = 0; i < 12; ++i) {
        // Stops at the first entry that differs and names it with both values. The tolerance is
        // twice the default of Close.
        if (!Close(a[i], b[i], 2e-5))
            return ::testing::AssertionFailure() << "entry " << i << ": " << a[i] << " against " << b[i];
    }
    return ::testing::AssertionSuccess();
}

// Reads in binary so that line ends are compared as they were written. A file that cannot be
// opened gives an empty string, just like an empty file.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Adds the walker scene and the two-file round trip to the scene fixture. A test that needs to
// look at the options between the steps calls the single readers and writers instead.
class ZuMoxWriterAcclaimTest : public SceneTest
{
protected:
    // A frame is this period as a whole number of ticks. The tests multiply the ticks by the frame
    // index instead of adding seconds, so no rounding builds up from frame to frame.
    ZuTime Period() const { return ZuTime(ZuTimeTicksPerSecond / 30); }
    ZuMoxSceneContainer* ManagerScene() { return manager->CreateSceneContainer(); }

    // hips (marked) with a leg at one offset and a back at another, so that
    // dummies are made; the leg's knee turns, the back bends, the hips move.
    ZuMoxNode* BuildWalker(ZuMoxSceneContainer* into, bool translated)
    {
        ZuMoxNode* hips = AddJoint(manager, into->GetRootNode(), "hips", {0, 90, 0, 1}, {0, 15, 0, 1});
        // The mark makes the hips the start of the skeleton; HeaderAndFrameLines uses it to start
        // below a parent node.
        hips->SetRootMark(true, false);
        ZuMoxNode* thigh = AddJoint(manager, hips, "thigh", {8, -4, 1, 1}, {0, 0, 10, 1});
        ZuMoxNode* knee = AddJoint(manager, thigh, "knee", {0, -40, 0, 1}, {5, 0, 0, 1});
        ZuMoxNode* foot = AddJoint(manager, knee, "foot", {0, -38, 6, 1}, {0, 0, 0, 1});
        ZuMoxNode* back = AddJoint(manager, hips, "back", {0, 10, -2, 1}, {0, 0, -5, 1});
        ZuMoxNode* neck = AddJoint(manager, back, "neck", {0, 30, 0, 1}, {0, 0, 0, 1});
        // The callback fills the translation t and the rotation r for frame i. The z turn stays at
        // 1 throughout, which gives the filters a constant channel to work on.
        Animate(hips, "Walk", kFrames, Period(), [](int i, double* t, double* r) {
            t[0] = 3.0 * i;
            t[1] = 90.0 + std::sin(i);
            t[2] = -1.5 * i;
            r[0] = 5.0 * i;
            r[1] = 15.0 - 2.0 * i;
            r[2] = 1.0;
        });
        // Makes the callback for one joint. Both lambdas capture by value, because the inner one
        // is used after this call has returned and its arguments are gone.
        auto turning = [translated](ZugeTVector rest, double a, double b, double c) {
            return [=](int i, double* t, double* r) {
                // Frame 0 sits at the rest offset in both modes. When translated, the axes drift
                // at different speeds: by frame 2 they have moved 1, 2 and 3, so swapped axes are
                // noticed.
                for (int k = 0; k < 3; ++k)
                    t[k] = rest[k] + (translated ? 0.5 * i * (k + 1) : 0.0);
                r[0] = a * i;
                r[1] = b + i;
                // With the thigh's 12, 4, 10 the angles at frame 2 are 24, 6 and 4, so the three
                // axes differ from one another.
                r[2] = c - 3.0 * i;
            };
        };
        // The rest offset is passed on because the keys replace the node's own translation; a
        // joint keyed at zero would collapse onto its parent.
        Animate(thigh, "Walk", kFrames, Period(), turning(thigh->GetLocalTranslation(), 12, 4, 10));
        Animate(knee, "Walk", kFrames, Period(), turning(knee->GetLocalTranslation(), -20, 0, 5));
        Animate(foot, "Walk", kFrames, Period(), turning(foot->GetLocalTranslation(), 3, 1, -4));
        Animate(back, "Walk", kFrames, Period(), turning(back->GetLocalTranslation(), 2, 30, -5));
        Animate(neck, "Walk", kFrames, Period(), turning(neck->GetLocalTranslation(), -7, 11, 2));
        return hips;
    }

    // The ASF and AMC files of the scene with one options object.
    void WriteBoth(ZuMoxSceneContainer* from, ZuStreamOptionsMotion* options)
    {
        // Starts at -1 so that a failure which sets no code can be told from one that does.
        int code = -1;
        // The ASF write comes first because it leaves the skeleton in the options, and the AMC
        // write is refused with code 4 without one. A failed ASSERT here leaves this helper only;
        // the calling test goes on.
        ASSERT_TRUE(WriteWith<ZuMoxWriterAcclaimAsf>(manager, from, options, dir.Path("out.asf"), &code)) << code;
        ASSERT_TRUE(WriteWith<ZuMoxWriterAcclaimAmc>(manager, from, options, dir.Path("out.amc"), &code)) << code;
    }

    // Both files read into a new scene with one options object.
    ZuMoxSceneContainer* ReadBoth()
    {
        // On a failed skeleton read the still empty scene is returned instead of null, so the
        // caller's search for its nodes fails as a normal assertion.
        ZuMoxSceneContainer* into = manager->CreateSceneContainer();
        ZuStreamOptionsMotion* options = ReadAsf(manager, into, dir.Path("out.asf"));
        EXPECT_TRUE(options);
        if (!options)
            return into;
        EXPECT_TRUE(ReadAmc(manager, into, options, dir.Path("out.amc")));
        // The nodes and keys are in the scene by now, so it can be used after the options are
        // gone.
        options->Destroy();
        return into;
    }
};

TEST_F(ZuMoxWriterAcclaimTest, TheAsfWriterWritesWhatTheReaderReads)
{
    ZuMoxNode* hips = BuildWalker(scene, false);
    // A leaf at the end of its parent without keys goes; keyed ones stay.
    AddJoint(manager, hips->FindChild("foot", true), "toe", {0, 0, 0, 1}, {0, 0, 0, 1});
    // The second argument asks for joint translations, which is why the bones below have tx ty tz
    // among their dofs.
    ZuStreamOptionsMotion* options = NewWriteOptions(kFrames, true);
    int code = -1;
    ASSERT_TRUE(WriteWith<ZuMoxWriterAcclaimAsf>(manager, scene, options, dir.Path("out.asf"), &code)) << code;
    // The skeleton is reached through the options, and the comparison below still uses it, so the
    // options are destroyed at the very end.
    auto* written = static_cast<ZuMoxAsfScene*>(options->GetAttachedObject());
    ASSERT_TRUE(written);
    EXPECT_STREQ(written->GetSkeletonName().Buffer(), "ASF");
    // Two children at different offsets: a dummy above each.
    EXPECT_FALSE(written->FindBone("toe"));
    EXPECT_TRUE(written->FindBone("foot"));
    // The thigh starts at (8, -4, 1) and the back at (0, 10, -2), while a bone in the file starts
    // where its parent ends. A dummy without dofs bridges the distance, sitting between the root
    // and the real bone.
    ASSERT_TRUE(written->FindBone("thighDummy"));
    EXPECT_EQ(written->FindBone("thighDummy")->dofCount, 0);
    EXPECT_EQ(written->FindBone("thigh")->parent, written->FindBone("thighDummy"));
    EXPECT_EQ(written->FindBone("backDummy")->parent, written->root);
    const std::string text = Slurp(dir.Path("out.asf"));
    EXPECT_NE(text.find("  order  tx ty tz rx ry rz\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    dof tx ty tz rx ry rz\n"), std::string::npos);
    EXPECT_NE(text.find("    root thighDummy backDummy\n"), std::string::npos);

    ZuMoxSceneContainer* other = manager->CreateSceneContainer();
    ZuMoxReaderAcclaimAsf reader(manager);
    ASSERT_TRUE(reader.FileOpen(dir.Path("out.asf").c_str()));
    auto* readOptions = static_cast<ZuStreamOptionsMotion*>(reader.GetReadOptions(true));
    readOptions->SetOption(9, 1);  // dummies kept, to compare bone for bone
    ASSERT_TRUE(reader.Read(other, readOptions));
    auto* read = static_cast<ZuMoxAsfScene*>(readOptions->GetAttachedObject());
    // Walks the written skeleton depth first with a stack and looks up each bone by name in the
    // one read back.
    std::vector<ZuMoxAsfBone*> pending{written->root};
    int bones = 0;
    while (!pending.empty()) {
        ZuMoxAsfBone* bone = pending.back();
        pending.pop_back();
        ++bones;
        SCOPED_TRACE(bone->name.Buffer());
        ZuMoxAsfBone* back = read->FindBone(bone->name.Buffer());
        ASSERT_TRUE(back);
        ASSERT_EQ(back->children.size(), bone->children.size());
        // Children are compared by position, so their order must survive too, not just the set of
        // them.
        for (size_t i = 0; i < bone->children.size(); ++i)
            EXPECT_EQ(back->children[i]->name, bone->children[i]->name);
        ASSERT_EQ(back->dofCount, bone->dofCount);
        for (int i = 0; i < bone->dofCount; ++i)
            EXPECT_EQ(back->dofs[i], bone->dofs[i]);
        // The root is left out of the direction check, while its length and axis are still
        // compared below.
        for (int c = 0; c < 3 && bone != written->root; ++c)
            EXPECT_TRUE(Close(back->direction[c], bone->direction[c])) << c;
        // Written in inches, read in centimetres.
        EXPECT_TRUE(Close(back->length, bone->length * 2.54));
        EXPECT_TRUE(Near(FromLibrary(back->axisMatrix), FromLibrary(bone->axisMatrix), 1e-5));
        for (ZuMoxAsfBone* child : bone->children)
            pending.push_back(child);
    }
    // Root, thigh, knee, foot, back, neck and two dummies. The count also guards against a walk
    // that ended early and compared too little.
    EXPECT_EQ(bones, 8);
    readOptions->Destroy();
    options->Destroy();
}

// With the filters off and as the program starts them: the constant key
// reducer leaves the constant channels (the hips' Z turn, the joints' rest
// translations) their value.
TEST_F(ZuMoxWriterAcclaimTest, NodesKeepTheirLocalMotionThroughBothFiles)
{
    // Runs the four combinations of joint translation and key filters, since a filter may drop
    // keys that a later evaluation has to make up for.
    for (auto [translation, filters] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        SCOPED_TRACE(std::string(translation ? "translation" : "rotation") + (filters ? ", filters on" : ""));
        FilterSettings settings(filters ? 2 : 0, filters);
        // Clears what the previous round left, so the fixture's scene pointer has to be set anew
        // before the walker is built.
        manager->DestroyAllObjects();
        scene = manager->CreateSceneContainer();
        BuildWalker(scene, translation);
        ZuMoxSceneContainer* source = scene;
        ZuStreamOptionsMotion* options = NewWriteOptions(kFrames, translation);
        WriteBoth(source, options);
        options->Destroy();
        ZuMoxSceneContainer* other = ReadBoth();
        for (const char* name : {"hips", "thigh", "knee", "foot", "back", "neck"}) {
            SCOPED_TRACE(name);
            ZuMoxNode* from = source->GetRootNode()->FindChild(name, true);
            // The skeleton's first node is written under the fixed name root, so the hips have to
            // be looked up by it in the scene read back.
            ZuMoxNode* to = other->GetRootNode()->FindChild(std::string(name) == "hips" ? "root" : name, true);
            ASSERT_TRUE(to);
            for (int i = 0; i < kFrames; ++i) {
                const ZuTime time(Period().Get() * i);
                EXPECT_TRUE(SameTransform(to->EvaluateLocalTransform(time), from->EvaluateLocalTransform(time)))
                    << "frame " << i;
            }
        }
    }
}

TEST_F(ZuMoxWriterAcclaimTest, WorldPositionsSurvivePivots)
{
    FilterSettings off(0, false);
    ZuMoxNode* hips = BuildWalker(scene, false);
    std::map<std::string, std::vector<ZugeTVector>> world;
    // The pivots go on joints in the middle of the chains, so the foot and the neck, which have
    // none, show whether they are carried down.
    for (const char* name : {"thigh", "knee", "back"}) {
        ZuMoxNode* node = scene->GetRootNode()->FindChild(name, true);
        // As a reader sets them: the properties, then the state.
        ZuMoxNodeProperties& properties = *node->GetProperties();
        properties.m_preRotation.Set(ZugeTVector(20, -10, 35, 1));
        properties.m_rotationActive.Set(true);
        // An offset moves the node: only a baked skeleton starts it there.
        properties.m_rotationOffset.Set(ZugeTVector(1.5, -2, 0.5, 1));
        node->CopyPropertiesToState();
    }
    const std::vector<std::string> names = {"hips", "thigh", "knee", "foot", "back", "neck"};
    for (const std::string& name : names) {
        ZuMoxNode* node = hips->FindChild(name.c_str(), true);
        // The search covers what lies below the hips and does not find the hips themselves; the
        // fallback puts them in.
        node = node ? node : hips;
        for (int i = 0; i < kFrames; ++i) {
            // The positions are recorded before anything is written, so they describe the scene as
            // built and not as the export may leave it.
            world[name].push_back(node->EvaluateGlobalTransform(ZuTime(Period().Get() * i)).GetTranslation());
        }
    }
    // The pre-rotations move what hangs below them.
    EXPECT_GT(std::fabs(world["foot"][0][0] - 8.0), 1.0);
    // Joint translations are off, so below the root the positions have to come from the written
    // skeleton and the rotations alone.
    ZuStreamOptionsMotion* options = NewWriteOptions(kFrames, false);
    WriteBoth(scene, options);
    options->Destroy();
    ZuMoxSceneContainer* other = ReadBoth();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ZuMoxNode* to = other->GetRootNode()->FindChild(name == "hips" ? "root" : name.c_str(), true);
        ASSERT_TRUE(to);
        for (int i = 0; i < kFrames; ++i) {
            const ZugeTVector at = to->EvaluateGlobalTransform(ZuTime(Period().Get() * i)).GetTranslation();
            for (int c = 0; c < 3; ++c)
                EXPECT_TRUE(Close(at[c], world[name][size_t(i)][c], 1e-4)) << "frame " << i << " axis " << c;
        }
    }
}

TEST_F(ZuMoxWriterAcclaimTest, AnglesOfEachDofOrderComposeBackToTheRotation)
{
    // The dof lists of the six orders, each axis once: the angles written
    // for them, turned first dof first, give the rotation back.
    const int lists[6][3] = {{ZuMoxAsfBone::eRx, ZuMoxAsfBone::eRy, ZuMoxAsfBone::eRz},
                             {ZuMoxAsfBone::eRx, ZuMoxAsfBone::eRz, ZuMoxAsfBone::eRy},
                             {ZuMoxAsfBone::eRy, ZuMoxAsfBone::eRz, ZuMoxAsfBone::eRx},
                             {ZuMoxAsfBone::eRy, ZuMoxAsfBone::eRx, ZuMoxAsfBone::eRz},
                             {ZuMoxAsfBone::eRz, ZuMoxAsfBone::eRx, ZuMoxAsfBone::eRy},
                             {ZuMoxAsfBone::eRz, ZuMoxAsfBone::eRy, ZuMoxAsfBone::eRx}};
    // A turn about all three axes with different angles, so that a decomposition in the wrong
    // order does not give the same matrix by chance.
    const Mat rotation = Times(Times(AxisTurn(1, 25), AxisTurn(0, -40)), AxisTurn(2, 70));
    ZugeAffineMatrix m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[4 * r + c] = rotation[size_t(r)][size_t(c)];
    for (const auto& list : lists) {
        // Turns the list of dofs into the order number that both the decomposition and the
        // reordering take.
        const int order = AsfRotationOrderFromDofs(3, list);
        SCOPED_TRACE(order);
        double angles[3];
        ZugeMatrixToEulerByOrder(angles, m, order);
        // The decomposition may deliver its angles in the sequence of the turns. After this step
        // the angle of axis k is at index k, which the loop below relies on.
        AsfReorderAngles(angles, order);
        Mat back = Identity();
        for (int dof : list) {
            // The enumerators count down from eRx, so the difference gives 0 for x, 1 for y and 2
            // for z.
            const int axis = ZuMoxAsfBone::eRx - dof;
            back = Times(back, AxisTurn(axis, angles[axis]));
        }
        // No text is involved here, so the tolerance can be far tighter than in the file round
        // trips.
        EXPECT_TRUE(Near(back, rotation, 1e-9));
    }
}

TEST_F(ZuMoxWriterAcclaimTest, TheMotionOfAReadSkeletonWritesBackItsKeys)
{
    // The walker's bones have dofs rx ry rz, rx, rx rz and rz ry rx: each
    // decomposed in its own order. The filters as the program starts them:
    // the walk's constant channels come back with their values.
    FilterSettings on(2, true);
    // The options returned here hold the skeleton with the dof lists of the file. The same object
    // serves the AMC read, the write and the second read, so the motion is written in those lists'
    // orders.
    ZuStreamOptionsMotion* options = ReadAsf(manager, scene, Write("walk.asf", FixtureBytes("walk.asf")));
    ASSERT_TRUE(options);
    ASSERT_TRUE(ReadAmc(manager, scene, options, Write("walk.amc", FixtureBytes("walk.amc"))));
    // Marks the skeleton's start for the writer, as BuildWalker does for the hips.
    Find("root")->SetRootMark(true, false);
    const char* const names[] = {"root", "lhip", "lfemur", "ltibia", "upperback"};
    std::map<std::string, std::vector<ZugeAffineMatrix>> before;
    const ZuTime period = options->GetFramePeriod();
    for (const char* name : names) {
        // The transforms are kept as matrices because the second read gives the same nodes a new
        // take, and evaluating later would no longer show the first motion.
        for (int i = 0; i < 2; ++i)
            before[name].push_back(Find(name)->EvaluateLocalTransform(ZuTime(period.Get() * i)));
    }
    int code = -1;
    ASSERT_TRUE(WriteWith<ZuMoxWriterAcclaimAmc>(manager, scene, options, dir.Path("again.amc"), &code)) << code;
    ASSERT_TRUE(ReadAmc(manager, scene, options, dir.Path("again.amc"), &code)) << code;
    // The take is named after the file. Checking it here and on each node below makes sure that
    // the comparison evaluates the new keys and not the ones first read.
    EXPECT_STREQ(scene->GetCurrentTakeName(), "again");
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_STREQ(Find(name)->GetCurrentTakeNode()->GetName(), "again");
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(SameTransform(Find(name)->EvaluateLocalTransform(ZuTime(period.Get() * i)), before[name][size_t(i)]));
    }
    // rz ry rx: the values written in that order, decomposed ZYX.
    const std::string text = Slurp(dir.Path("again.amc"));
    EXPECT_NE(text.find("\nupperback  1 2 3\n"), std::string::npos) << text;
    options->Destroy();
}

TEST_F(ZuMoxWriterAcclaimTest, NamesTheTextWouldReadAsSomethingElseAreRefused)
{
    const std::string spaces = "Spaces are not allowed in ASF node names:";
    const std::string characters = "Characters not allowed in ASF node names:";
    struct Case
    {
        std::string name;
        std::string head;  // empty: written
    };
    // The pairs mark the borders: 51 characters are refused and 50 written, 12 is refused and x12
    // written, endX is refused and the_end written. BEGINNING shows that a leading keyword counts
    // in capitals too.
    const Case cases[] = {
        {"L Arm", spaces},      {"tab\tbed", spaces},   {"a,b", characters},  {"a(b", characters},
        {"a)b", characters},    {"cr\r", characters},    {"#x", characters},   {"12", characters},
        {"-1x", characters},    {":x", characters},      {"endX", characters}, {"BEGINNING", characters},
        {std::string(51, 'n'), characters},                {std::string(50, 'n'), ""},
        {"x12", ""},            {"the_end", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene per name, or a node refused in one round would make the following rounds
        // fail as well.
        manager->DestroyAllObjects();
        scene = manager->CreateSceneContainer();
        ZuMoxNode* hips = BuildWalker(scene, false);
        // The new leaf has no keys, but it lies away from its parent, so it is not dropped as the
        // toe was in the first test and its name does reach the check.
        AddJoint(manager, hips->FindChild("knee", true), c.name.c_str(), {0, -2, 0, 1}, {0, 0, 0, 1});
        ZuStreamOptionsMotion* options = NewWriteOptions(kFrames, false);
        int code = -1;
        const bool written = WriteWith<ZuMoxWriterAcclaimAsf>(manager, scene, options, dir.Path("names.asf"), &code);
        if (c.head.empty()) {
            EXPECT_TRUE(written) << code;
        } else {
            EXPECT_FALSE(written);
            EXPECT_EQ(code, 5);
            // The message gives the node's full name with its Model:: prefix on a line of its own.
            EXPECT_EQ(Messages::Last(), "Error|" + c.head + "\n    Model::" + c.name);
            // Holds whether the file was left empty or not created at all, since Slurp gives the
            // same for both.
            EXPECT_EQ(Slurp(dir.Path("names.asf")), "");
            // A refused skeleton must not stay in the options, or a following AMC write would
            // accept it.
            EXPECT_EQ(options->GetAttachedObject(), nullptr);
        }
        options->Destroy();
    }
}

TEST_F(ZuMoxWriterAcclaimTest, WritesThatCannotBeMade)
{
    ZuMoxNode* hips = BuildWalker(scene, false);
    ZuStreamOptionsMotion* options = NewWriteOptions(kFrames, false);
    int code = -1;
    std::string text;
    // No skeleton in the options yet.
    EXPECT_FALSE(WriteWith<ZuMoxWriterAcclaimAmc>(manager, scene, options, dir.Path("a.amc"), &code));
    EXPECT_EQ(code, 4);
    // Missing options give the same code as options without a skeleton.
    EXPECT_FALSE(WriteWith<ZuMoxWriterAcclaimAsf>(manager, scene, nullptr, dir.Path("a.asf"), &code));
    EXPECT_EQ(code, 4);
    // A full disk.
    EXPECT_FALSE(WriteWith<ZuMoxWriterAcclaimAsf>(manager, scene, options, "/dev/full", &code));
    EXPECT_EQ(code, 3);
    EXPECT_EQ(options->GetAttachedObject(), nullptr);
    // Attaches a skeleton first, so that the AMC failure below is the disk's code 3 and not the
    // code 4 of a missing skeleton.
    ASSERT_TRUE(WriteWith<ZuMoxWriterAcclaimAsf>(manager, scene, options, dir.Path("a.asf"), &code));
    EXPECT_FALSE(WriteWith<ZuMoxWriterAcclaimAmc>(manager, scene, options, "/dev/full", &code));
    EXPECT_EQ(code, 3);
    // A folder that is not there.
    EXPECT_FALSE(WriteWith<ZuMoxWriterAcclaimAmc>(manager, scene, options, dir.Path("none/a.amc"), &code, &text));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(text, "Cannot open file \"" + dir.Path("none/a.amc") + "\" for writing.");
    // "root" is the root bone's name alone.
    ZuMoxNode* named = AddJoint(manager, hips->FindChild("neck", true), "root", {0, 1, 0, 1}, {0, 0, 0, 1});
    EXPECT_FALSE(WriteWith<ZuMoxWriterAcclaimAsf>(manager, scene, options, dir.Path("b.asf"), &code));
    EXPECT_EQ(code, 5);
    EXPECT_EQ(Messages::Last(), "Error|Model name \"root\" is only allowed for the ASF root node.");
    // Taken out again so that the next refusal is due to the two roots and not to this name.
    manager->DestroyNode(named, true);
    // Two roots.
    AddJoint(manager, scene->GetRootNode(), "other", {0, 0, 0, 1}, {0, 0, 0, 1});
    // Both writers check the scene for themselves: the AMC writer refuses it although its options
    // still hold a skeleton from a good write.
    for (bool amc : {false, true}) {
        const bool written = amc ? WriteWith<ZuMoxWriterAcclaimAmc>(manager, scene, options, dir.Path("c.amc"), &code, &text)
                                 : WriteWith<ZuMoxWriterAcclaimAsf>(manager, scene, options, dir.Path("c.asf"), &code, &text);
        EXPECT_FALSE(written);
        EXPECT_EQ(code, 2);
        EXPECT_EQ(text, "Scene must have a single root node.");
    }
    options->Destroy();
}

TEST_F(ZuMoxWriterAcclaimTest, AMotionWriteBindsOnlyTheSceneItWrites)
{
    // The skeleton of a scene since destroyed, then a motion of another.
    BuildWalker(scene, false);
    ZuStreamOptionsMotion* options = NewWriteOptions(kFrames, false);
    ASSERT_TRUE(WriteWith<ZuMoxWriterAcclaimAsf>(manager, scene, options, dir.Path("first.asf")));
    // The attached skeleton was built from these nodes. Once they are gone, the motion write has
    // to take its values from the nodes of the scene it is given.
    manager->DestroyNode(scene->GetRootNode()->GetChild(0), true);
    ZuMoxSceneContainer* second = manager->CreateSceneContainer();
    BuildWalker(second, false);
    int code = -1;
    // Works with the first scene's skeleton because both walkers have the same names and
    // structure.
    ASSERT_TRUE(WriteWith<ZuMoxWriterAcclaimAmc>(manager, second, options, dir.Path("first.amc"), &code)) << code;
    ASSERT_TRUE(WriteWith<ZuMoxWriterAcclaimAsf>(manager, second, options, dir.Path("second.asf")));
    ASSERT_TRUE(WriteWith<ZuMoxWriterAcclaimAmc>(manager, second, options, dir.Path("second.amc")));
    // The second file was written with the second scene's own skeleton. Equal bytes mean that the
    // older skeleton left no trace in the motion.
    EXPECT_EQ(Slurp(dir.Path("first.amc")), Slurp(dir.Path("second.amc")));
    options->Destroy();
}

TEST_F(ZuMoxWriterAcclaimTest, HeaderAndFrameLines)
{
    // An unmarked parent 100 units away from the origin. Its placement should show up in the
    // root's values just when global values are asked for.
    ZuMoxNode* stage = AddJoint(manager, scene->GetRootNode(), "stage", {100, 0, 0, 1}, {0, 0, 0, 1});
    ZuMoxNode* hips = AddJoint(manager, stage, "hips", {0, 0, 0, 1}, {0, 0, 0, 1});
    hips->SetRootMark(true, false);
    AddJoint(manager, hips, "leg", {0, -10, 0, 1}, {0, 0, 0, 1});
    // One inch per frame in centimetres, so the root's x reads 0, 1 and 2 in the file.
    Animate(hips, "Walk", 3, Period(), [](int i, double* t, double*) { t[0] = 2.54 * i; });
    Animate(hips->GetChild(0), "Walk", 3, Period(), [](int, double* t, double* r) {
        t[1] = -10;
        r[2] = 30;
    });
    struct Case
    {
        const char* name;
        int rate;     // option 15
        int range;    // option 16
        int global;   // option 13
        int frames;
        int startFrame;
        // The expected pieces must appear in this order, and a piece may span several lines to pin
        // down what follows what.
        std::vector<std::string> lines;  // found in order
        std::vector<std::string> absent;
    };
    // The range line uses frame numbers of the timeline, while the frames below it count from 1:
    // three frames from 10 give 10-12 and then 1, 2, 3. With no frames the end is 0 + 0 - 1, hence
    // 0--1. With the stage included, the second frame is (100 + 2.54) / 2.54 = 40.3701.
    const Case cases[] = {
        {"defaults",
         1,
         0,
         0,
         3,
         0,
         {":SAMPLES-PER-SECOND 30\n:FULLY-SPECIFIED\n:DEGREES\n1\nroot  0 0 0 0 0 0\n", "2\nroot  1 0 0", "3\nroot  2 0 0"},
         {":FRAME-RANGE", "\n4\n"}},
        {"a range from frame 10", 1, 1, 0, 3, 10, {":FRAME-RANGE 10-12\n", "\n1\n", "\n3\n"}, {"\n11\n"}},
        {"no rate", 0, 0, 0, 3, 0, {":FULLY-SPECIFIED\n"}, {":SAMPLES"}},
        {"no frames", 1, 1, 0, 0, 0, {":FRAME-RANGE 0--1\n:FULLY-SPECIFIED\n:DEGREES\n"}, {"root"}},
        {"the stage's placement", 1, 0, 1, 3, 0, {"2\nroot  40.3701 0 0"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New options per case, so the skeleton has to be written again before the motion.
        ZuStreamOptionsMotion* options = NewWriteOptions(c.frames, false);
        options->SetOption(15, c.rate);
        options->SetOption(16, c.range);
        options->SetOption(13, c.global);
        options->SetStart(ZuTime(Period().Get() * c.startFrame));
        int code = -1;
        ASSERT_TRUE(WriteWith<ZuMoxWriterAcclaimAsf>(manager, scene, options, dir.Path("h.asf"), &code)) << code;
        ASSERT_TRUE(WriteWith<ZuMoxWriterAcclaimAmc>(manager, scene, options, dir.Path("h.amc"), &code)) << code;
        const std::string text = Slurp(dir.Path("h.amc"));
        size_t at = 0;
        for (const std::string& line : c.lines) {
            // The search goes on from the start of the last match, so two pieces may share a line
            // break. Once a piece is missing, the position is npos and the pieces after it fail
            // too.
            at = text.find(line, at);
            EXPECT_NE(at, std::string::npos) << line << " in\n" << text;
        }
        for (const std::string& line : c.absent)
            EXPECT_EQ(text.find(line), std::string::npos) << line;
        options->Destroy();
    }
    // Times the lines cannot carry.
    for (double seconds : {1e9, -1e9}) {
        ZuStreamOptionsMotion* options = NewWriteOptions(3, false);
        ASSERT_TRUE(WriteWith<ZuMoxWriterAcclaimAsf>(manager, scene, options, dir.Path("t.asf")));
        ZuTime start;
        start.SetFromSeconds(seconds);
        options->SetStart(start);
        int code = -1;
        EXPECT_FALSE(WriteWith<ZuMoxWriterAcclaimAmc>(manager, scene, options, dir.Path("t.amc"), &code));
        EXPECT_EQ(code, 4);
        // A period below one tick.
        options->SetStart(ZuTime(0));
        options->SetFrameRate(0, 1e12);
        EXPECT_FALSE(WriteWith<ZuMoxWriterAcclaimAmc>(manager, scene, options, dir.Path("t.amc"), &code));
        EXPECT_EQ(code, 4);
        options->Destroy();
    }
}

TEST_F(ZuMoxWriterAcclaimTest, DummiesWhereverTheRootsChildrenStartAwayFromIt)
{
    // Children at one offset, not the root's own: the file's root stays at
    // the origin, so a dummy carries each.
    ZuMoxNode* hips = AddJoint(manager, scene->GetRootNode(), "hips", {0, 0, 0, 1}, {0, 0, 0, 1});
    hips->SetRootMark(true, false);
    ZuMoxNode* a = AddJoint(manager, hips, "a", {0, 5, 0, 1}, {0, 0, 0, 1});
    // Shares the offset of its sibling but is turned by 30 degrees, so the rest pose of a leaf
    // also has to keep its rotation.
    ZuMoxNode* b = AddJoint(manager, hips, "b", {0, 5, 0, 1}, {0, 0, 30, 1});
    AddJoint(manager, a, "a2", {1, 2, 3, 1}, {0, 0, 0, 1});
    // Keys each node at its own rest values. The motion then equals the rest pose, and the
    // skeleton file alone is enough to compare against.
    for (ZuMoxNode* node : {hips, a, b, a->GetChild(0)})
        Animate(node, "Walk", 2, Period(), [node](int, double* t, double* r) {
            const ZugeTVector rest = node->GetLocalTranslation();
            const ZugeTVector turn = node->GetLocalRotation();
            for (int c = 0; c < 3; ++c) {
                t[c] = rest[c];
                r[c] = turn[c];
            }
        });
    ZuStreamOptionsMotion* options = NewWriteOptions(2, false);
    WriteBoth(scene, options);
    auto* written = static_cast<ZuMoxAsfScene*>(options->GetAttachedObject());
    EXPECT_TRUE(written->FindBone("aDummy"));
    EXPECT_TRUE(written->FindBone("bDummy"));
    options->Destroy();
    ZuMoxSceneContainer* other = ManagerScene();
    ZuStreamOptionsMotion* read = ReadAsf(manager, other, dir.Path("out.asf"));
    // The AMC file is left unread on purpose of the check: the pose compared below comes from the
    // skeleton file alone.
    ASSERT_TRUE(read);
    // The rest pose, leaves included, as the scene had it.
    for (const char* name : {"a", "b", "a2"}) {
        SCOPED_TRACE(name);
        ZuMoxNode* from = hips->FindChild(name, true);
        ZuMoxNode* to = other->GetRootNode()->FindChild(name, true);
        ASSERT_TRUE(to);
        // Global transforms are compared, so an offset lost in a dummy above the node would be
        // noticed.
        EXPECT_TRUE(SameTransform(to->EvaluateGlobalTransform(ZuTime(0)), from->EvaluateGlobalTransform(ZuTime(0))));
    }
    read->Destroy();
}

TEST_F(ZuMoxWriterAcclaimTest, ThroughTheExporterAndTheImporter)
{
    FilterSettings off(0, false);
    BuildWalker(scene, true);
    ZuMoxExporter* exporter = manager->CreateExporter();
    ASSERT_TRUE(exporter->Initialize(dir.Path("x.asf").c_str()));
    // Kinds 11 and 12 are the ASF and AMC writers, 9 and 10 the readers. The kind is set after
    // Initialize here, so the number set last is the one in force for the options and the export.
    exporter->SetFileKind(11);
    ZuStreamOptions* options = exporter->GetExportOptions();
    ASSERT_TRUE(options);
    auto* motion = static_cast<ZuStreamOptionsMotion*>(options);
    // The defaults are read before any edit. Options 15 and 16 control the sample rate and frame
    // range lines of the AMC header.
    EXPECT_EQ(motion->GetOption(14), 1);
    EXPECT_EQ(motion->GetOption(15), 1);
    EXPECT_EQ(motion->GetOption(16), 0);
    motion->SetFrameRate(0, 30.0);
    motion->SetFrameCount(kFrames);
    ASSERT_TRUE(exporter->Export(scene, options));
    ASSERT_TRUE(exporter->Initialize(dir.Path("x.amc").c_str()));
    exporter->SetFileKind(12);
    // The same options go into both exports, because they carry the skeleton from the first to the
    // second.
    ASSERT_TRUE(exporter->Export(scene, options));
    options->Destroy();
    manager->DestroyExporter(exporter);

    ZuMoxSceneContainer* other = ManagerScene();
    ZuMoxImporter* importer = manager->CreateImporter();
    importer->SetFileKind(9);
    ASSERT_TRUE(importer->Initialize(dir.Path("x.asf").c_str()));
    importer->SetFileKind(9);
    // Kept for both imports, as on the writing side, and destroyed once the motion has been read.
    ZuStreamOptions* shared = importer->GetImportOptions(false);
    ASSERT_TRUE(shared);
    ASSERT_TRUE(importer->ImportScene(other, shared));
    importer->SetFileKind(10);
    ASSERT_TRUE(importer->Initialize(dir.Path("x.amc").c_str()));
    importer->SetFileKind(10);
    ASSERT_TRUE(importer->ImportScene(other, shared));
    EXPECT_STREQ(other->GetCurrentTakeName(), "x");
    ZuMoxNode* knee = other->GetRootNode()->FindChild("knee", true);
    ASSERT_TRUE(knee);
    // With the filters off there is one key for each exported frame.
    EXPECT_EQ(knee->GetCurrentTakeNode()->GetTransformRX()->KeyGetCount(), kFrames);
    shared->Destroy();
    manager->DestroyImporter(importer);
}

}  // namespace

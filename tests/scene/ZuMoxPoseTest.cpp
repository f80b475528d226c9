/*
 * Checks poses, which are lists of named matrices made by the manager and optionally listed in
 * scenes. The tests go from the entries of one pose, with their adding, renaming and removal, to
 * what poses share: bind poses compare matrices with the bind poses that scenes list, and the
 * static searches walk scenes and their poses. Whether a pose is listed in a scene therefore
 * changes results, and PoseIn makes that choice for the tests. The last tests cover destruction,
 * counting and animation channels.
 */
#include "scene/ZuMoxPose.h"

#include "NodeFixture.h"
#include "scene/ZuMoxSceneContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace scenetest;

namespace {

// Has to stay the first base of the fixture: bases are constructed in the order they are listed,
// so the class id is asked for before NodeTest is constructed.
struct PoseClasses
{
    PoseClasses() { ZuMoxPoseProperties::ClassId(); }
};

class ZuMoxPoseTest : public PoseClasses, public NodeTest
{
protected:
    // A null scene leaves the pose loose: the manager has made it, but no scene lists it. A pose
    // can be added to further scenes afterwards.
    ZuMoxPose* PoseIn(ZuMoxSceneContainer* scene, const char* name, int type)
    {
        ZuMoxPose* pose = m_manager->CreatePose(name, type);
        EXPECT_NE(pose, nullptr);
        if (scene) {
            EXPECT_TRUE(scene->AddPose(pose));
        }
        return pose;
    }
};

ZugeMatrix Translation(double x, double y, double z)
{
    ZugeMatrix m;
    m.SetElement(3, 0, x);
    m.SetElement(3, 1, y);
    m.SetElement(3, 2, z);
    return m;
}

// (pose name, index) per hit.
using Hits = std::vector<std::pair<std::string, int>>;

// The two arrays run in parallel: poses[i] and indices[i] describe one hit, the index being the
// place of the entry within that pose.
Hits HitsOf(const ZuArrayTemplate<ZuMoxPose*>& poses, const ZuArrayTemplate<int>& indices)
{
    Hits hits;
    EXPECT_EQ(poses.GetCount(), indices.GetCount());
    for (int i = 0; i < poses.GetCount(); ++i)
        hits.emplace_back(poses[i]->GetName(), indices[i]);
    return hits;
}

TEST_F(ZuMoxPoseTest, ANewPoseHasItsKindAndNothingElse)
{
    ZuMoxPose* bind = m_manager->CreatePose("Bind", 1);
    ZuMoxPose* rest = m_manager->CreatePose("Rest", 0);
    ZuMoxPose* other = m_manager->CreatePose("Other", 256);
    ASSERT_NE(bind, nullptr);
    EXPECT_STREQ(bind->GetName(), "Pose::Bind");
    EXPECT_EQ(bind->GetObjectType(), 11);
    EXPECT_TRUE(bind->IsBindPose());
    EXPECT_FALSE(rest->IsBindPose());
    // Any type but 0 makes a bind pose, the low byte 0 included.
    EXPECT_TRUE(other->IsBindPose());
    EXPECT_STREQ(bind->GetTypeName(), "BindPose");
    EXPECT_STREQ(rest->GetTypeName(), "RestPose");
    EXPECT_EQ(bind->GetTypeNames().GetCount(), 0);
    EXPECT_EQ(bind->GetTakeNodeCount(), 0);
    EXPECT_EQ(bind->GetCount(), 0);
    EXPECT_NE(bind->GetPropertyHandler(), nullptr);
    // A pose is found by its full name, prefix included, and a failed lookup leaves its reason in
    // the manager's last error.
    EXPECT_EQ(m_manager->FindPose("Pose::Rest"), rest);
    EXPECT_EQ(m_manager->FindPose("Rest"), nullptr);
    EXPECT_STREQ(m_manager->GetLastErrorString(), "Object not found");
}

// Add answers the index of the entry, new or already there, or -1 when it refuses. Bind poses must
// agree on the matrix of a name, within a tolerance of 1e-6, while a rest pose may hold its own.
TEST_F(ZuMoxPoseTest, AddAnswersTheEntryOfANameOrRefusesAnotherMatrix)
{
    ZuMoxSceneContainer* first = m_manager->CreateSceneContainer();
    ZuMoxSceneContainer* second = m_manager->CreateSceneContainer();
    ZuMoxPose* bindA = PoseIn(first, "BindA", 1);
    ZuMoxPose* bindB = PoseIn(second, "BindB", 1);
    ZuMoxPose* rest = PoseIn(second, "Rest", 0);
    const ZugeMatrix m1 = Translation(1, 2, 3);
    ZugeMatrix close = m1;
    // Half the tolerance off in a single element, so still the same matrix. The other variant is
    // 2e-6 off and counts as different.
    close.SetElement(1, 2, 1e-6 * 0.5);
    ZugeMatrix apart = m1;
    apart.SetElement(1, 2, 2e-6);
    const ZugeMatrix m2 = Translation(4, 5, 6);

    struct Case
    {
        const char* what;
        ZuMoxPose* pose;
        const char* name;
        const ZugeMatrix* matrix;
        bool local;
        int index;
    };
    // The rows run in order and build on each other. The first puts "A" with m1 into bindA, so
    // bindB is later refused "A" with m2 but gets index 0 with m1, and "B" lands at index 1 of
    // bindA.
    const Case cases[] = {
        {"first entry", bindA, "A", &m1, true, 0},
        {"same matrix again", bindA, "A", &m1, false, 0},
        {"within 1e-6", bindA, "A", &close, false, 0},
        {"2e-6 apart", bindA, "A", &apart, false, -1},
        {"another name", bindA, "B", &m2, false, 1},
        {"another bind pose, other matrix", bindB, "A", &m2, false, -1},
        {"another bind pose, same matrix", bindB, "A", &m1, false, 0},
        {"a rest pose is not checked", rest, "A", &m2, false, 0},
        {"a null name", rest, nullptr, &m2, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.pose->Add(c.name, *c.matrix, c.local), c.index);
    }
    // An accepted entry keeps its flag and matrix.
    EXPECT_TRUE(bindA->IsLocalMatrix(0));
    EXPECT_EQ(bindA->GetMatrix(0), m1);
    EXPECT_EQ(bindA->GetCount(), 2);
    // Refused and repeated additions have added nothing: bindA holds "A" and "B", bindB only "A".
    EXPECT_EQ(bindB->GetCount(), 1);

    // A bind pose that no scene lists is not asked, though it asks the
    // others.
    ZuMoxPose* loose = PoseIn(nullptr, "Loose", 1);
    // "A" is refused because the listed bind poses hold it with m1. "Z" is new to them and goes in
    // with m2. Then bindA takes "Z" with m1 despite the loose pose, at index 2 behind "A" and "B".
    EXPECT_EQ(loose->Add("A", m2), -1);
    EXPECT_EQ(loose->Add("Z", m2), 0);
    EXPECT_EQ(bindA->Add("Z", m1), 2);

    // Starts at a value that no answer below has, to show that CheckEntry writes it. An unknown
    // name gives true and -1, while a known name with another matrix gives false and the index of
    // its entry.
    int index = 7;
    EXPECT_TRUE(bindA->CheckEntry("Nobody", m2, index));
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(bindA->CheckEntry("B", m1, index));
    EXPECT_EQ(index, 1);
    ZuMoxPose* empty = PoseIn(nullptr, "Empty", 0);
    EXPECT_TRUE(empty->CheckEntry("A", m1, index));
    EXPECT_EQ(index, -1);
}

TEST_F(ZuMoxPoseTest, IndicesOutsideReadAsNothing)
{
    ZuMoxPose* pose = PoseIn(nullptr, "Pose", 0);
    ASSERT_EQ(pose->Add("A", Translation(1, 0, 0), true), 0);
    // GetMatrix returns a reference even for an index outside, so what it refers to then has to
    // outlive the call.
    static_assert(std::is_same_v<decltype(pose->GetMatrix(0)), const ZugeMatrix&>);
    for (int index : {-1, 1, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(pose->GetMatrix(index), ZugeMatrix());
        EXPECT_STREQ(pose->GetNodeName(index), "");
        EXPECT_FALSE(pose->IsLocalMatrix(index));
        EXPECT_EQ(pose->GetEntry(index), nullptr);
        pose->SetNodeName(index, "X");
        pose->Remove(index);
    }
    EXPECT_EQ(pose->GetCount(), 1);
    EXPECT_STREQ(pose->GetNodeName(0), "A");
    // A null or empty name is ignored at a valid index too, so an entry can't lose its name this
    // way.
    pose->SetNodeName(0, nullptr);
    pose->SetNodeName(0, "");
    EXPECT_STREQ(pose->GetNodeName(0), "A");
    EXPECT_EQ(pose->Find("X"), -1);
}

TEST_F(ZuMoxPoseTest, FindFollowsRenamesAndRemovals)
{
    ZuMoxPose* pose = PoseIn(nullptr, "Pose", 0);
    for (const char* name : {"A", "B", "C", "D"})
        pose->Add(name, Translation(1, 0, 0));
    // Renaming, unlike Add, can give two entries one name. The list is now A, B, C, A, and Find
    // answers the lowest index. Removing the first leaves B, C, A, which puts "A" at 2 and "B" at
    // 0.
    pose->SetNodeName(3, "A");
    EXPECT_EQ(pose->Find("A"), 0);
    EXPECT_EQ(pose->Find("D"), -1);
    pose->Remove(0);
    // The second "A" is the first one now.
    EXPECT_EQ(pose->Find("A"), 2);
    EXPECT_EQ(pose->Find("B"), 0);
    EXPECT_EQ(pose->Add("E", ZugeMatrix()), 3);
    EXPECT_EQ(pose->Find("E"), 3);
    // The name set is exact, case and all.
    EXPECT_EQ(pose->Find("b"), -1);
}

// The poses of the second scene are created first, so the expected hits show that the order of the
// scenes counts and not that of the poses' creation. Within a scene the poses come in the order
// they were added.
TEST_F(ZuMoxPoseTest, SearchesGoThroughScenesThenPoses)
{
    ZuMoxSceneContainer* first = m_manager->CreateSceneContainer();
    ZuMoxSceneContainer* second = m_manager->CreateSceneContainer();
    ZuMoxPose* rest2 = PoseIn(second, "Rest2", 0);
    ZuMoxPose* bind2 = PoseIn(second, "Bind2", 1);
    ZuMoxPose* bind1 = PoseIn(first, "Bind1", 1);
    ZuMoxPose* rest1 = PoseIn(first, "Rest1", 0);
    PoseIn(first, "Empty", 1);
    const ZugeMatrix m = Translation(0, 1, 0);
    bind1->Add("Other", m);
    bind1->Add("Arm", m);
    // A rest pose may differ here, while the two bind poses have to use the same matrix for "Arm"
    // or the later Add would be refused.
    rest1->Add("Arm", Translation(9, 9, 9));
    rest2->Add("Arm", m);
    // Must not turn up as a hit: the search compares whole names.
    rest2->Add("Arm2", m);
    bind2->Add("X", m);
    bind2->Add("Y", m);
    bind2->Add("Arm", m);

    using Search = bool (*)(ZuMoxSdkManager*, const char*, ZuArrayTemplate<ZuMoxPose*>&, ZuArrayTemplate<int>&);
    struct Case
    {
        const char* what;
        Search search;
        Hits hits;
    };
    const Case cases[] = {
        {"all", &ZuMoxPose::GetPosesContaining,
         {{"Pose::Bind1", 1}, {"Pose::Rest1", 0}, {"Pose::Rest2", 0}, {"Pose::Bind2", 2}}},
        {"bind", &ZuMoxPose::GetBindPoseContaining, {{"Pose::Bind1", 1}, {"Pose::Bind2", 2}}},
        {"rest", &ZuMoxPose::GetRestPoseContaining, {{"Pose::Rest1", 0}, {"Pose::Rest2", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZuArrayTemplate<ZuMoxPose*> poses;
        ZuArrayTemplate<int> indices;
        EXPECT_TRUE(c.search(m_manager, "Arm", poses, indices));
        EXPECT_EQ(HitsOf(poses, indices), c.hits);
        // Appended to what the arrays hold.
        EXPECT_TRUE(c.search(m_manager, "Arm", poses, indices));
        EXPECT_EQ(poses.GetCount(), int(2 * c.hits.size()));
        ZuArrayTemplate<ZuMoxPose*> none;
        ZuArrayTemplate<int> noIndices;
        // An unknown name, a null name and a null manager all answer false and leave the arrays
        // empty.
        EXPECT_FALSE(c.search(m_manager, "Leg", none, noIndices));
        EXPECT_FALSE(c.search(m_manager, nullptr, none, noIndices));
        EXPECT_FALSE(c.search(nullptr, "Arm", none, noIndices));
        EXPECT_EQ(none.GetCount(), 0);
    }
}

TEST_F(ZuMoxPoseTest, ADestroyedPoseLeavesItsScenes)
{
    ZuMoxSceneContainer* first = m_manager->CreateSceneContainer();
    ZuMoxSceneContainer* second = m_manager->CreateSceneContainer();
    ZuMoxPose* pose = PoseIn(first, "Bind", 1);
    ZuMoxPose* kept = PoseIn(second, "Kept", 1);
    // The pose is now in both scenes, so destroying it has to clear it from each. The second scene
    // counts two bind poses before and keeps only the other one.
    ASSERT_TRUE(second->AddPose(pose));
    pose->Add("A", ZugeMatrix());
    EXPECT_EQ(m_manager->GetBindPoseCount(second), 2);
    ASSERT_TRUE(m_manager->DestroyPose(pose));
    EXPECT_EQ(first->GetPoseCount(), 0);
    EXPECT_EQ(second->GetPoseCount(), 1);
    EXPECT_EQ(second->GetPose(0), kept);
    ZuArrayTemplate<ZuMoxPose*> poses;
    ZuArrayTemplate<int> indices;
    EXPECT_FALSE(ZuMoxPose::GetBindPoseContaining(m_manager, "A", poses, indices));
    EXPECT_FALSE(m_manager->DestroyPose(pose));
}

// Counts the listed poses with a type other than 0, so types 1 and 2 give two. The rest pose and
// the pose outside the scene are left out, and a null scene counts as 0.
TEST_F(ZuMoxPoseTest, BindPosesOfAScene)
{
    ZuMoxSceneContainer* scene = m_manager->CreateSceneContainer();
    EXPECT_EQ(m_manager->GetBindPoseCount(scene), 0);
    EXPECT_EQ(m_manager->GetBindPoseCount(nullptr), 0);
    PoseIn(scene, "Rest", 0);
    PoseIn(scene, "Bind", 1);
    PoseIn(scene, "Bind2", 2);
    PoseIn(nullptr, "Elsewhere", 1);
    EXPECT_EQ(m_manager->GetBindPoseCount(scene), 2);
}

TEST_F(ZuMoxPoseTest, AnimatableUserPropertiesGetChannels)
{
    ZuMoxPose* pose = PoseIn(nullptr, "Pose", 1);
    // The take has to exist before the handle is added for the curve to be expected in it right
    // after AddCustomProperty. Both flags are set before that call as well.
    pose->CreateDefaultTakeNode();
    ZuMoxCustomProperty* handle = m_manager->CreateNamedCustomProperty("Heat", "Real", "Heat");
    ASSERT_NE(handle, nullptr);
    handle->SetFlag(ZuMoxCustomProperty::eFlagAnimatable, true);
    handle->SetFlag(ZuMoxCustomProperty::eFlagUser, true);
    pose->AddCustomProperty(handle);
    ASSERT_NE(handle->GetProperty(), nullptr);
    EXPECT_NE(CurveAt(pose->GetDefaultTakeNode(), "Heat"), nullptr);
    // A take made afterwards gets it through InitTakeNode's copy of take 0.
    ASSERT_NE(pose->CreateTakeNode("Second"), nullptr);
    EXPECT_NE(CurveAt(pose->GetTakeNode(1), "Heat"), nullptr);
}

} // namespace

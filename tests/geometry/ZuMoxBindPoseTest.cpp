/*
 * Checks which entries and matrices BuildBindPose puts into a scene's bind pose. Each test hangs
 * nodes in a scene, gives some of them a mesh with links to bones, runs BuildBindPose and reads
 * the pose back from the scene. SkinnedMesh does the wiring, EntryNames checks the entries with
 * their order, and Full, Then and RigidInverse work out expected matrices without the library's
 * own products. Poses that a test adds itself must be in the scene before the build, since they
 * affect what is left out.
 */
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxMesh.h"
#include "GeometryFixture.h"
#include "scene/ZuMoxPose.h"
#include "scene/ZuMoxSceneContainer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace geometrytest;

namespace {

// A base of its own because bases are constructed in the order they are listed: placed before
// GeometryTest, it makes the ClassId() call happen before that fixture sets itself up. Swapping
// the two would reverse this.
struct PoseClasses
{
    PoseClasses() { ZuMoxPoseProperties::ClassId(); }
};

class ZuMoxBindPoseTest : public PoseClasses, public GeometryTest
{
protected:
    // Runs after both bases, so m_manager from the fixture can be used here.
    ZuMoxBindPoseTest() : m_scene(m_manager->CreateSceneContainer()) {}

    ZuMoxNode* NodeInScene(const char* name)
    {
        ZuMoxNode* node = Node(name);
        EXPECT_TRUE(m_scene->GetRootNode()->AddChild(node));
        return node;
    }
    // A mesh node with one link per bone, each with its two matrices.
    ZuMoxMesh* SkinnedMesh(ZuMoxNode* node, const std::vector<ZuMoxNode*>& bones,
                           const std::vector<ZugeAffineMatrix>& transforms,
                           const std::vector<ZugeAffineMatrix>& linkMatrices)
    {
        ZuMoxMesh* mesh = m_manager->CreateMesh();
        node->SetNodeAttribute(mesh);
        for (size_t i = 0; i < bones.size(); ++i) {
            ZuMoxLink* link = m_manager->CreateLink();
            if (bones[i])
                link->SetLink(bones[i]);
            link->SetTransformMatrix(transforms[i]);
            link->SetTransformLinkMatrix(linkMatrices[i]);
            // AddLink returns the new link's index, which keeps link order equal to bone order;
            // the tests rely on that for the order of pose entries.
            EXPECT_EQ(mesh->AddLink(link), int(i));
        }
        return mesh;
    }
    ZuMoxPose* BuiltPose()
    {
        // Fits the tests that add no pose themselves. With one added before, the built pose is at
        // index 1 and is read directly.
        return m_scene->GetPoseCount() > 0 ? m_scene->GetPose(0) : nullptr;
    }

    ZuMoxSceneContainer* m_scene;
};

ZugeAffineMatrix Placed(double tx, double ty, double tz, double rx, double ry, double rz)
{
    // Scale is fixed at 1, which keeps these transforms rigid, as RigidInverse requires.
    return ZugeAffineMatrix(ZugeTVector(tx, ty, tz), ZugeTVector(rx, ry, rz), ZugeTVector(1, 1, 1));
}

// Names in entry order, so comparing the result checks order and count along with the names.
std::vector<std::string> EntryNames(const ZuMoxPose* pose)
{
    std::vector<std::string> names;
    for (int i = 0; i < pose->GetCount(); ++i)
        names.emplace_back(pose->GetNodeName(i));
    return names;
}

// Row vectors: the left factor applies first. Plain loops over the 16
// entries, not the library's products.
ZugeMatrix Then(const ZugeMatrix& a, const ZugeMatrix& b)
{
    ZugeMatrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a.GetElement(r, k) * b.GetElement(k, c);
            m.SetElement(r, c, sum);
        }
    return m;
}

// Copies entry by entry, since a pose and the helpers here work with ZugeMatrix while links take
// ZugeAffineMatrix.
ZugeMatrix Full(const ZugeAffineMatrix& a)
{
    ZugeMatrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.SetElement(r, c, a.GetElement(r, c));
    return m;
}

// The inverse of a rigid transform: the transposed rotation and the
// translation turned back.
ZugeMatrix RigidInverse(const ZugeMatrix& m)
{
    // The loops fill the first three columns only. The last one stays as constructed and has to be
    // 0, 0, 0, 1 for the result to be an inverse.
    ZugeMatrix inverse;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            inverse.SetElement(r, c, m.GetElement(c, r));
    for (int c = 0; c < 3; ++c) {
        double sum = 0.0;
        // Translation is in row 3. Without rotation (1, 2, 3) simply becomes (-1, -2, -3);
        // otherwise the negated vector is also taken through the transposed rotation, which is why
        // the index c picks a row of m.
        for (int k = 0; k < 3; ++k)
            sum -= m.GetElement(3, k) * m.GetElement(c, k);
        inverse.SetElement(3, c, sum);
    }
    return inverse;
}

void ExpectNear(const ZugeMatrix& a, const ZugeMatrix& b)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(static_cast<const double*>(a)[i], static_cast<const double*>(b)[i], 1e-9) << i;
}

TEST_F(ZuMoxBindPoseTest, NoSkinnedGeometryMakesNoPose)
{
    // A mesh without links and a node without any attribute: neither counts as skinned. A null
    // scene is accepted and makes nothing either.
    ZuMoxNode* plain = NodeInScene("Plain");
    plain->SetNodeAttribute(m_manager->CreateMesh());
    NodeInScene("Empty");
    m_manager->BuildBindPose(m_scene);
    m_manager->BuildBindPose(nullptr);
    EXPECT_EQ(m_scene->GetPoseCount(), 0);
    EXPECT_EQ(m_manager->GetPoseCount(), 0);
    EXPECT_EQ(m_manager->GetBindPoseCount(m_scene), 0);
}

TEST_F(ZuMoxBindPoseTest, AMeshWithTwoLinksGivesThreeEntriesOnce)
{
    ZuMoxNode* body = NodeInScene("Body");
    ZuMoxNode* arm = NodeInScene("Arm");
    ZuMoxNode* leg = NodeInScene("Leg");
    // Both links get the same transform, because the mesh node has one entry for it. The bone
    // matrices differ, so swapped entries would be noticed.
    const ZugeAffineMatrix transform = Placed(1, 2, 3, 0, 0, 30);
    const ZugeAffineMatrix armLink = Placed(4, 0, 0, 10, 0, 0);
    const ZugeAffineMatrix legLink = Placed(0, -4, 0, 0, 20, 0);
    SkinnedMesh(body, {arm, leg}, {transform, transform}, {armLink, legLink});

    m_manager->BuildBindPose(m_scene);
    ZuMoxPose* pose = BuiltPose();
    ASSERT_NE(pose, nullptr);
    EXPECT_STREQ(pose->GetName(), "Pose::MoxSDKBindPose");
    EXPECT_TRUE(pose->IsBindPose());
    // The mesh node comes first, then the bones in link order. Its matrix is the links' transform,
    // and each bone's is its own link matrix.
    EXPECT_EQ(EntryNames(pose), (std::vector<std::string>{"Body", "Arm", "Leg"}));
    ExpectNear(pose->GetMatrix(0), Full(transform));
    ExpectNear(pose->GetMatrix(1), Full(armLink));
    ExpectNear(pose->GetMatrix(2), Full(legLink));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(pose->IsLocalMatrix(i));
    EXPECT_EQ(m_manager->GetBindPoseCount(m_scene), 1);

    // The nodes are in a bind pose now: nothing more is made.
    m_manager->BuildBindPose(m_scene);
    EXPECT_EQ(m_scene->GetPoseCount(), 1);
    EXPECT_EQ(m_manager->GetPoseCount(), 1);
    EXPECT_EQ(pose->GetCount(), 3);
}

TEST_F(ZuMoxBindPoseTest, SharedBonesAndPosesOfFilesAreKept)
{
    ZuMoxNode* first = NodeInScene("First");
    ZuMoxNode* second = NodeInScene("Second");
    ZuMoxNode* filed = NodeInScene("Filed");
    ZuMoxNode* bone = NodeInScene("Bone");
    const ZugeAffineMatrix transform = Placed(0, 1, 0, 0, 0, 0);
    const ZugeAffineMatrix link = Placed(2, 0, 0, 0, 0, 45);
    // First and Second give the bone the same link matrix, so the entry made for First also serves
    // Second.
    SkinnedMesh(first, {bone}, {transform}, {link});
    SkinnedMesh(second, {bone}, {transform}, {link});
    SkinnedMesh(filed, {bone}, {transform}, {link});
    // A pose read from a file that names its node in full.
    ZuMoxPose* file = m_manager->CreatePose("FromFile", 1);
    ASSERT_TRUE(m_scene->AddPose(file));
    // The entry must be found for the node Filed although it carries the prefix Model::.
    ASSERT_EQ(file->Add("Model::Filed", Full(transform)), 0);

    m_manager->BuildBindPose(m_scene);
    ASSERT_EQ(m_scene->GetPoseCount(), 2);
    // Index 0 is the pose added above; the build appends its own.
    ZuMoxPose* built = m_scene->GetPose(1);
    // The bone's entry is shared; the filed node is left to its pose.
    EXPECT_EQ(EntryNames(built), (std::vector<std::string>{"First", "Bone", "Second"}));
    // The pose that was there before is left as it was, with no bone added to it.
    EXPECT_EQ(file->GetCount(), 1);
}

TEST_F(ZuMoxBindPoseTest, IdentityLinkMatricesAreDerivedFromTheNode)
{
    ZuMoxNode* holder = NodeInScene("Holder");
    // Not NodeInScene: the body belongs under the holder, so that its global matrix differs from
    // its local one.
    ZuMoxNode* body = Node("Body");
    ASSERT_TRUE(holder->AddChild(body));
    holder->SetLocalTranslation(ZugeTVector(0, 0, 5));
    holder->SetLocalRotation(ZugeTVector(0, 90, 0));
    body->SetLocalTranslation(ZugeTVector(1, 2, 3));
    body->SetLocalRotation(ZugeTVector(30, 0, 0));
    ZuMoxNode* arm = NodeInScene("Arm");
    ZuMoxNode* leg = NodeInScene("Leg");
    const ZugeAffineMatrix armTransform = Placed(1, 0, 0, 0, 0, 20);
    const ZugeAffineMatrix legTransform = Placed(0, 3, 0, 45, 0, 0);
    // Default-constructed, this is the identity. With it as link matrix on both links, the build
    // takes the body's matrix from the node's placement instead of from the links, unlike in the
    // tests with real link matrices.
    const ZugeAffineMatrix identity;
    SkinnedMesh(body, {arm, leg}, {armTransform, legTransform}, {identity, identity});

    m_manager->BuildBindPose(m_scene);
    ZuMoxPose* pose = BuiltPose();
    ASSERT_NE(pose, nullptr);
    ASSERT_EQ(EntryNames(pose), (std::vector<std::string>{"Body", "Arm", "Leg"}));
    // The body at time 0: its local, then the holder's.
    const ZugeMatrix holderMatrix = Full(Placed(0, 0, 5, 0, 90, 0));
    const ZugeMatrix global = Then(Full(Placed(1, 2, 3, 30, 0, 0)), holderMatrix);
    ExpectNear(pose->GetMatrix(0), global);
    // Each bone: its link matrix, the inverse of its transform, the body.
    const ZugeMatrix link = Full(identity);
    // Read left to right in order of application: undo the link's transform, then apply the body's
    // global matrix. The link factor is the identity here and is kept to show the full rule.
    ExpectNear(pose->GetMatrix(1), Then(Then(link, RigidInverse(Full(armTransform))), global));
    ExpectNear(pose->GetMatrix(2), Then(Then(link, RigidInverse(Full(legTransform))), global));
}

TEST_F(ZuMoxBindPoseTest, ALinkWithoutBoneGivesNoEntry)
{
    ZuMoxNode* body = NodeInScene("Body");
    ZuMoxNode* leg = NodeInScene("Leg");
    const ZugeAffineMatrix transform = Placed(1, 0, 0, 0, 0, 0);
    const ZugeAffineMatrix link = Placed(0, 1, 0, 0, 0, 0);
    // The null bone comes first, so the build has to step over it and still reach the second link.
    SkinnedMesh(body, {nullptr, leg}, {transform, transform}, {link, link});

    m_manager->BuildBindPose(m_scene);
    ZuMoxPose* pose = BuiltPose();
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(EntryNames(pose), (std::vector<std::string>{"Body", "Leg"}));
}

TEST_F(ZuMoxBindPoseTest, AnEntryThatAnotherBindPoseDisputesIsLeftOut)
{
    ZuMoxNode* body = NodeInScene("Body");
    ZuMoxNode* bone = NodeInScene("Bone");
    ZuMoxPose* other = m_manager->CreatePose("Other", 1);
    ASSERT_TRUE(m_scene->AddPose(other));
    // The other pose puts the bone at (9, 9, 9) while the link says (0, 1, 0). Since it names the
    // bone and not the mesh node, the body still gets a new pose, just without the disputed entry.
    ASSERT_EQ(other->Add("Bone", Full(Placed(9, 9, 9, 0, 0, 0))), 0);
    SkinnedMesh(body, {bone}, {Placed(1, 0, 0, 0, 0, 0)}, {Placed(0, 1, 0, 0, 0, 0)});

    m_manager->BuildBindPose(m_scene);
    ASSERT_EQ(m_scene->GetPoseCount(), 2);
    EXPECT_EQ(EntryNames(m_scene->GetPose(1)), (std::vector<std::string>{"Body"}));
    EXPECT_EQ(m_manager->GetBindPoseCount(m_scene), 2);
}

} // namespace

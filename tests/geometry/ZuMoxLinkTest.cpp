/*
 * Exercises links, which tie a bone node and an associate model to weighted control points and
 * four transforms, and the cluster and skin deformers that exchange data with them. Expected
 * matrices come from plain 4x4 products in Literal; ToAffine feeds them to the setters and
 * ExpectMatrix checks what the getters return. Links and deformers created through m_manager stay
 * registered until they are destroyed or the manager is torn down, while links declared in a test
 * are locals. Several tests therefore depend on the order in which nodes, links and contents go
 * away.
 */
#include "geometry/ZuMoxLink.h"

#include "geometry/ZuMoxDeformer.h"
#include "GeometryFixture.h"
#include "scene/ZuMoxSceneContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace geometrytest;

namespace {

// Row-vector matrices built as literal products, independent of the
// library's own conversions.
struct Literal
{
    // Indexed as row, then column: row 3 holds the translation, because a point is a row
    // multiplied from the left. Column 3 stays 0, 0, 0, 1 in the matrices built here.
    double m[4][4];

    static Literal Identity()
    {
        Literal l{};
        for (int i = 0; i < 4; ++i)
            l.m[i][i] = 1.0;
        return l;
    }
    static Literal Scaling(double x, double y, double z)
    {
        Literal l = Identity();
        l.m[0][0] = x;
        l.m[1][1] = y;
        l.m[2][2] = z;
        return l;
    }
    // p' = p * R about one axis (0 x, 1 y, 2 z) by degrees.
    static Literal Rotation(int axis, double degrees)
    {
        double a = degrees * M_PI / 180.0;
        double c = std::cos(a);
        double s = std::sin(a);
        // The two axes that turn, taken cyclically after the fixed one, so a positive angle means
        // the same sense for the three choices. For axis 2 they are x and y, and 90 degrees takes
        // the row (1, 0, 0) to (0, 1, 0); for axis 1 they are z and x.
        int i = (axis + 1) % 3;
        int j = (axis + 2) % 3;
        Literal l = Identity();
        l.m[i][i] = c;
        l.m[i][j] = s;
        l.m[j][i] = -s;
        l.m[j][j] = c;
        return l;
    }
    static Literal Translation(double x, double y, double z)
    {
        Literal l = Identity();
        l.m[3][0] = x;
        l.m[3][1] = y;
        l.m[3][2] = z;
        return l;
    }
    Literal operator*(const Literal& b) const
    {
        Literal r{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k)
                    r.m[i][j] += m[i][k] * b.m[k][j];
        return r;
    }
};

// Composes scaling, then rotation about x, y and z, then translation; read left to right, this is
// the order in which a point meets them. With scaling 2 and translation 5 on x and no rotation, x
// = 1 becomes 2 and then 7.
Literal FromTRS(const double t[3], const double r[3], const double s[3])
{
    return Literal::Scaling(s[0], s[1], s[2]) * Literal::Rotation(0, r[0]) * Literal::Rotation(1, r[1]) *
           Literal::Rotation(2, r[2]) * Literal::Translation(t[0], t[1], t[2]);
}

// Copies three columns in row-major order, so l.m[3][1], the y translation, lands in e[13]. The
// fourth column stays as the matrix's constructor made it, so the input has to be affine: other
// values in its last column would be dropped.
ZugeAffineMatrix ToAffine(const Literal& l)
{
    ZugeAffineMatrix m;
    double* e = m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            e[4 * i + j] = l.m[i][j];
    return m;
}

// Compares the sixteen elements, including the fourth column that ToAffine does not write. The
// tolerance is absolute and leaves room for rounding in sines, cosines and splitting into parts,
// with translations of up to 100.
void ExpectMatrix(const ZugeAffineMatrix& actual, const Literal& expected, const char* what)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual.GetElement(i, j), expected.m[i][j], 1e-9) << what << " " << i << " " << j;
}

void ExpectTriple(const ZugeTVector& v, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(v[0], x);
    EXPECT_DOUBLE_EQ(v[1], y);
    EXPECT_DOUBLE_EQ(v[2], z);
}

class ZuMoxLinkTest : public GeometryTest
{
};

} // namespace

TEST_F(ZuMoxLinkTest, NewLinkDefaults)
{
    ZuMoxLink link;
    EXPECT_EQ(link.GetLink(), nullptr);
    EXPECT_STREQ(link.GetLinkName(), "");
    EXPECT_EQ(link.GetLinkMode(), ZuMoxLink::eAdditive);
    EXPECT_EQ(link.GetAssociateModel(), nullptr);
    EXPECT_STREQ(link.GetAssociateModelName(), "");
    EXPECT_STREQ(link.GetUserDataID(), "");
    EXPECT_STREQ(link.GetUserData(), "");
    EXPECT_FALSE(link.HasTransformParent());
    EXPECT_EQ(link.GetControlPointIndicesCount(), 0);
    for (ZugeTVector s : {link.GetTransformScaling(), link.GetTransformLinkScaling(),
                          link.GetTransformAssociateModelScaling(), link.GetTransformParentScaling()})
        ExpectTriple(s, 1, 1, 1);
    for (ZugeTVector v : {link.GetTransformTranslation(), link.GetTransformRotation(),
                          link.GetTransformLinkTranslation(), link.GetTransformParentRotation()})
        ExpectTriple(v, 0, 0, 0);
    ExpectMatrix(link.GetTransformMatrix(), Literal::Identity(), "transform");
    // A default-constructed matrix is enough to mark the parent transform as present: the mark
    // records that a setter ran and does not depend on the value passed.
    link.SetTransformParentMatrix(ZugeAffineMatrix());
    EXPECT_TRUE(link.HasTransformParent());
}

TEST_F(ZuMoxLinkTest, EveryTransformParentSetterMarksItPresent)
{
    using Setter = void (ZuMoxLink::*)(const ZugeTVector&);
    // Pointers to the setters let one body check them. Each pass takes a fresh link, so a mark
    // left by one setter cannot hide another that fails to set it.
    for (Setter setter : {&ZuMoxLink::SetTransformParentTranslation, &ZuMoxLink::SetTransformParentRotation,
                          &ZuMoxLink::SetTransformParentScaling}) {
        ZuMoxLink link;
        (link.*setter)(ZugeTVector(1, 2, 3, 0));
        EXPECT_TRUE(link.HasTransformParent());
        link.Reset();
        EXPECT_FALSE(link.HasTransformParent());
    }
    ZuMoxLink link;
    link.SetTransformTranslation(ZugeTVector(1, 2, 3, 0));
    link.SetTransformLinkRotation(ZugeTVector(1, 2, 3, 0));
    EXPECT_FALSE(link.HasTransformParent());
}

TEST_F(ZuMoxLinkTest, MatricesRoundTripAgainstLiteralProducts)
{
    std::mt19937 random(25);
    std::uniform_real_distribution<double> translation(-100.0, 100.0);
    std::uniform_real_distribution<double> angle(-170.0, 170.0);
    // The middle rotation stays clear of plus and minus 90 degrees, where the turns about x and z
    // fall onto one axis and a matrix no longer determines them separately.
    std::uniform_real_distribution<double> pitch(-80.0, 80.0);
    // Zero is outside the range: an axis scaled to nothing loses its direction, and the rotation
    // could not be recovered from the matrix.
    std::uniform_real_distribution<double> scale(0.2, 3.0);
    using Set = void (ZuMoxLink::*)(const ZugeAffineMatrix&);
    using Get = ZugeAffineMatrix (ZuMoxLink::*)() const;
    const std::pair<Set, Get> matrices[] = {
        {&ZuMoxLink::SetTransformMatrix, &ZuMoxLink::GetTransformMatrix},
        {&ZuMoxLink::SetTransformLinkMatrix, &ZuMoxLink::GetTransformLinkMatrix},
        {&ZuMoxLink::SetTransformAssociateModelMatrix, &ZuMoxLink::GetTransformAssociateModelMatrix},
        {&ZuMoxLink::SetTransformParentMatrix, &ZuMoxLink::GetTransformParentMatrix},
    };
    for (int round = 0; round < 40; ++round) {
        // Braced initialisers evaluate left to right, so the random numbers are drawn in a fixed
        // order.
        double t[3] = {translation(random), translation(random), translation(random)};
        double r[3] = {angle(random), pitch(random), angle(random)};
        double s[3] = {scale(random), scale(random), scale(random)};
        // One axis mirrored every other round.
        if (round % 2)
            s[round % 3] = -s[round % 3];
        // The expectation is the matrix and not its parts, since a mirrored matrix can be split
        // into scaling and angles in more than one way. Round 1 mirrors y, round 3 x and round 5
        // z.
        Literal expected = FromTRS(t, r, s);
        for (const auto& [set, get] : matrices) {
            ZuMoxLink link;
            (link.*set)(ToAffine(expected));
            ExpectMatrix((link.*get)(), expected, "round trip");
        }
        // The parts set one by one build the same matrix.
        if (round % 2 == 0) {
            // Checks composing without splitting a matrix first, so two matching mistakes in
            // setter and getter cannot cancel each other out.
            ZuMoxLink link;
            link.SetTransformTranslation(ZugeTVector(t[0], t[1], t[2], 0));
            link.SetTransformRotation(ZugeTVector(r[0], r[1], r[2], 0));
            link.SetTransformScaling(ZugeTVector(s[0], s[1], s[2], 0));
            ExpectMatrix(link.GetTransformMatrix(), expected, "from parts");
        }
    }
}

TEST_F(ZuMoxLinkTest, NodesNamesUserDataAndControlPoints)
{
    ZuMoxNode* bone = Node("Bone");
    ZuMoxNode* model = Node("Model");
    ZuMoxLink link;
    link.SetLink(bone);
    // A null node is ignored here and the bone stays linked, unlike SetAssociateModel below, where
    // null clears the model and its name.
    link.SetLink(nullptr);
    EXPECT_EQ(link.GetLink(), bone);
    EXPECT_STREQ(link.GetLinkName(), "Model::Bone");
    // The name stays as it was copied; the associate model's follows.
    bone->SetName("Renamed");
    EXPECT_STREQ(link.GetLinkName(), "Model::Bone");
    link.SetAssociateModel(model);
    model->SetName("Other");
    EXPECT_STREQ(link.GetAssociateModelName(), "Model::Other");
    link.SetAssociateModel(nullptr);
    EXPECT_STREQ(link.GetAssociateModelName(), "");
    link.SetAssociateModelName("Model::FromFile");
    link.SetLinkName("Model::Named");
    EXPECT_STREQ(link.GetAssociateModelName(), "Model::FromFile");
    EXPECT_STREQ(link.GetLinkName(), "Model::Named");

    // The ID is matched without regard to case but as a whole: TAG finds Tag, while Tags finds
    // nothing and gives an empty string, not null.
    link.SetUserData("Tag", "payload");
    EXPECT_STREQ(link.GetUserDataByID("TAG"), "payload");
    EXPECT_STREQ(link.GetUserDataByID("tag"), "payload");
    EXPECT_STREQ(link.GetUserDataByID("Tags"), "");

    EXPECT_FALSE(link.AddControlPointIndex(-1, 0.5));
    EXPECT_EQ(link.GetControlPointIndicesCount(), 0);
    EXPECT_TRUE(link.AddControlPointIndex(4, 0.5));
    EXPECT_TRUE(link.AddControlPointIndex(0, 0.25));
    // Stops the test before the raw array reads if the count is wrong. Pairs keep the order in
    // which they were added, 4 before 0.
    ASSERT_EQ(link.GetControlPointIndicesCount(), 2);
    EXPECT_EQ(link.GetControlPointIndices()[0], 4);
    EXPECT_EQ(link.GetControlPointWeights()[0], 0.5);
    EXPECT_EQ(link.GetControlPointWeights()[1], 0.25);

    // Assignment resets first, and takes the node and its name only from a
    // link that has a node.
    ZuMoxLink copy;
    copy.SetLinkMode(ZuMoxLink::eTotal1);
    copy = link;
    // Since assignment begins with a reset, assigning a link to itself has to be recognised, or
    // the checks below would find it empty.
    copy = copy;
    EXPECT_EQ(copy.GetLink(), bone);
    EXPECT_STREQ(copy.GetLinkName(), "Model::Named");
    EXPECT_EQ(copy.GetLinkMode(), ZuMoxLink::eAdditive);
    EXPECT_STREQ(copy.GetUserDataByID("tag"), "payload");
    ASSERT_EQ(copy.GetControlPointIndicesCount(), 2);
    EXPECT_EQ(copy.GetControlPointIndices()[1], 0);
    // This link has a name but no node, so the assignment takes over neither and also drops the
    // bone that copy held.
    ZuMoxLink unbound;
    unbound.SetLinkName("Model::Loose");
    copy = unbound;
    EXPECT_EQ(copy.GetLink(), nullptr);
    EXPECT_STREQ(copy.GetLinkName(), "");
}

TEST_F(ZuMoxLinkTest, NodesGoingAwayLeaveTheirNames)
{
    // Many links on one bone, destroyed in both orders around the nodes:
    // the sanitizer catches any pointer left to a node that is gone.
    ZuMoxNode* bone = Node("Bone");
    ZuMoxNode* model = Node("Model");
    ZuMoxNode* other = Node("Other");
    std::vector<ZuMoxLink*> links;
    // Odd links have model as their associate and even ones the bone itself, so an even link
    // depends on one node twice and has to let go of both uses.
    for (int i = 0; i < 40; ++i) {
        ZuMoxLink* link = m_manager->CreateLink();
        ASSERT_NE(link, nullptr);
        link->SetLink(bone);
        link->SetAssociateModel(i % 2 ? model : bone);
        links.push_back(link);
    }
    // Links that leave, or move to another node, before the nodes go.
    links[0]->SetLink(other);
    links[1]->Reset();
    for (int i = 30; i < 40; ++i)
        ASSERT_TRUE(m_manager->DestroyLink(links[i]));
    links.resize(30);
    // The rename comes after the binding, so the names checked later show that the text is saved
    // when the node goes, not when it is bound.
    model->SetName("Moved");

    ASSERT_TRUE(m_manager->DestroyNode(bone, false));
    ASSERT_TRUE(m_manager->DestroyNode(model, false));
    EXPECT_EQ(links[0]->GetLink(), other);
    EXPECT_STREQ(links[0]->GetLinkName(), "Model::Other");
    EXPECT_EQ(links[1]->GetLink(), nullptr);
    EXPECT_STREQ(links[1]->GetLinkName(), "");
    for (int i = 2; i < 30; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(links[i]->GetLink(), nullptr);
        EXPECT_STREQ(links[i]->GetLinkName(), "Model::Bone");
        EXPECT_EQ(links[i]->GetAssociateModel(), nullptr);
        // The model's name as it was when it went.
        EXPECT_STREQ(links[i]->GetAssociateModelName(), i % 2 ? "Model::Moved" : "Model::Bone");
    }
    // A copy takes no node from a link whose node is gone.
    ZuMoxLink copy;
    // Binding copy to other first shows that assignment gives up the old node even when the source
    // has none to offer. Link 3 is odd, hence the model's last name below.
    copy.SetLink(other);
    copy = *links[3];
    EXPECT_EQ(copy.GetLink(), nullptr);
    EXPECT_EQ(copy.GetAssociateModel(), nullptr);
    EXPECT_STREQ(copy.GetAssociateModelName(), "Model::Moved");

    // A node set again after its links went, then the node before the
    // link and the link before the node.
    ZuMoxLink* late = m_manager->CreateLink();
    late->SetLink(other);
    late->SetAssociateModel(other);
    // links[0] goes before its node, while late outlives it and uses it in both roles, so the two
    // orders meet on one node.
    ASSERT_TRUE(m_manager->DestroyLink(links[0]));
    ASSERT_TRUE(m_manager->DestroyNode(other, false));
    EXPECT_EQ(late->GetLink(), nullptr);
    EXPECT_EQ(copy.GetLink(), nullptr);
    EXPECT_STREQ(late->GetAssociateModelName(), "Model::Other");
    ZuMoxNode* again = Node("Again");
    late->SetLink(again);
    // copy is a local that outlives this call, so it must not be holding a node by now.
    m_manager->DestroyAllObjects();
}

TEST_F(ZuMoxLinkTest, DeformerKindsAndTexts)
{
    struct Case
    {
        const char* kind;
        int type;
        const char* text;
        const char* name;
    };
    // The word Cluster is matched whole and without regard to case; the other texts tried, the
    // empty string included, give a skin. Clusters is a skin although it begins with the word. The
    // kind also decides the name prefix, SubDeformer:: or Deformer::.
    for (const Case& c : {Case{"CLUSTER", ZuMoxDeformer::eCluster, "Cluster", "SubDeformer::X"},
                          Case{"cluster", ZuMoxDeformer::eCluster, "Cluster", "SubDeformer::X"},
                          Case{"Skin", ZuMoxDeformer::eSkin, "Skin", "Deformer::X"},
                          Case{"", ZuMoxDeformer::eSkin, "Skin", "Deformer::X"},
                          Case{"Clusters", ZuMoxDeformer::eSkin, "Skin", "Deformer::X"}}) {
        ZuMoxDeformer* deformer = m_manager->CreateDeformer("X", c.kind);
        ASSERT_NE(deformer, nullptr) << c.kind;
        EXPECT_EQ(deformer->GetDeformerType(), c.type) << c.kind;
        EXPECT_STREQ(deformer->GetTypeName(), c.text) << c.kind;
        EXPECT_STREQ(deformer->GetDeformerProperties()->GetTypeText(), c.text) << c.kind;
        EXPECT_STREQ(deformer->GetName(), c.name) << c.kind;
        EXPECT_EQ(deformer->GetObjectType(), eMoxObjectGeneric);
        EXPECT_EQ(deformer->GetTypeNames().GetCount(), 1);
        EXPECT_STREQ(deformer->GetTypeNames().GetStringAt(0), "Deformer");
        // Both kinds answer with the same class ID, so it cannot tell a cluster from a skin; the
        // deformer type and the cluster's two extra properties can.
        EXPECT_TRUE(deformer->GetPropertyHandler()->IsA(ZuMoxDeformerProperties::ClassId()));
        EXPECT_EQ(deformer->GetPropertyHandler()->GetClassId(), ZuMoxDeformerProperties::ClassId());
        EXPECT_STREQ(deformer->GetPropertyHandler()->GetClassName(), "ZuMoxDeformerProperties");
        EXPECT_EQ(deformer->GetTakeNodeCount(), 1);
        EXPECT_FALSE(deformer->GetMultiLayer());
        EXPECT_EQ(deformer->GetLinkDeformAccuracy(), 50.0);
        EXPECT_EQ(deformer->GetLinkMode(), 0);
        EXPECT_FALSE(deformer->HasTransformParent());
        EXPECT_EQ(deformer->GetPropertyHandler()->GetPropertyCount(), c.type == ZuMoxDeformer::eCluster ? 2 : 0);
    }
    // Null is refused, while the empty string above gives a skin.
    EXPECT_EQ(m_manager->CreateDeformer("X", nullptr), nullptr);
    EXPECT_EQ(m_manager->NewDeformer(nullptr, "Skin"), nullptr);
}

TEST_F(ZuMoxLinkTest, ClusterListsHoldNodesOnly)
{
    ZuMoxDeformer* cluster = m_manager->CreateDeformer("C", "Cluster");
    ZuMoxDeformer* other = m_manager->CreateDeformer("D", "Skin");
    ZuMoxClusterDeformerProperties* holder = cluster->GetClusterProperties();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(other->GetClusterProperties(), nullptr);
    EXPECT_EQ(holder->GetProperty(0), &holder->m_srcModel);
    EXPECT_STREQ(holder->m_srcModel.GetName(), "SrcModel");
    EXPECT_STREQ(holder->m_srcModelReference.GetName(), "SrcModelReference");
    // The lists accept a node's property holder and refuse a deformer's. The count of 0 after the
    // refusal also shows that the lists share no entries, as the first already holds a node when
    // the second is tried.
    for (ZuMoxMemberObjectList* list : {&holder->m_srcModel, &holder->m_srcModelReference}) {
        EXPECT_EQ(list->GetType(), ZuPropertyObject);
        EXPECT_FALSE(list->Add(other->GetPropertyHandler()));
        EXPECT_EQ(list->GetCount(), 0);
        EXPECT_TRUE(list->Add(Node("Model")->GetPropertyHandler()));
        EXPECT_EQ(list->GetCount(), 1);
    }
}

TEST_F(ZuMoxLinkTest, LinkToClusterToLinkRoundTrip)
{
    for (bool parent : {false, true}) {
        ZuMoxLink link;
        link.SetLinkMode(ZuMoxLink::eTotal1);
        link.SetUserData("Id", "Data");
        link.AddControlPointIndex(3, 0.75);
        link.AddControlPointIndex(9, 0.125);
        double t[3] = {1, 2, 3};
        double r[3] = {10, 20, 30};
        double s[3] = {1, 2, 0.5};
        link.SetTransformMatrix(ToAffine(FromTRS(t, r, s)));
        link.SetTransformLinkTranslation(ZugeTVector(4, 5, 6, 0));
        link.SetTransformAssociateModelRotation(ZugeTVector(0, 45, 0, 0));
        if (parent)
            link.SetTransformParentScaling(ZugeTVector(2, 2, 2, 0));

        ZuMoxDeformer* cluster = m_manager->CreateDeformer("C", "cluster");
        cluster->CopyFromLink(link);
        EXPECT_EQ(cluster->GetLinkMode(), ZuMoxLink::eTotal1);
        EXPECT_EQ(cluster->HasTransformParent(), parent);
        ASSERT_EQ(cluster->GetControlPointIndicesCount(), 2);
        EXPECT_EQ(cluster->GetControlPointWeights()[1], 0.125);

        ZuMoxLink back;
        // The name is set so that its disappearance can be seen: the cluster was given no node,
        // and the copy does not keep what the link held before.
        back.SetLinkName("Model::Before");
        back.CopyFromClusterDeformer(cluster);
        EXPECT_STREQ(back.GetLinkName(), "");
        EXPECT_EQ(back.GetLinkMode(), ZuMoxLink::eTotal1);
        EXPECT_STREQ(back.GetUserDataByID("id"), "Data");
        EXPECT_EQ(back.HasTransformParent(), parent);
        ASSERT_EQ(back.GetControlPointIndicesCount(), 2);
        EXPECT_EQ(back.GetControlPointIndices()[0], 3);
        EXPECT_EQ(back.GetControlPointIndices()[1], 9);
        EXPECT_EQ(back.GetControlPointWeights()[0], 0.75);
        ExpectMatrix(back.GetTransformMatrix(), FromTRS(t, r, s), "transform");
        ExpectTriple(back.GetTransformLinkTranslation(), 4, 5, 6);
        EXPECT_NEAR(back.GetTransformAssociateModelRotation()[1], 45.0, 1e-9);
        EXPECT_NEAR(back.GetTransformParentScaling()[0], parent ? 2.0 : 1.0, 1e-12);

        // A skin takes nothing, and gives a reset link.
        ZuMoxDeformer* skin = m_manager->CreateDeformer("S", "Skin");
        skin->CopyFromLink(link);
        EXPECT_EQ(skin->GetControlPointIndicesCount(), 0);
        EXPECT_EQ(skin->GetLinkMode(), 0);
        EXPECT_FALSE(skin->HasTransformParent());
        // back still holds the cluster's data here, so copying from the skin has to clear it and
        // not leave it untouched.
        back.CopyFromClusterDeformer(skin);
        EXPECT_EQ(back.GetLinkMode(), ZuMoxLink::eAdditive);
        EXPECT_EQ(back.GetControlPointIndicesCount(), 0);
        EXPECT_FALSE(back.HasTransformParent());
        EXPECT_TRUE(m_manager->DestroyRegisteredObject(skin));
        EXPECT_TRUE(m_manager->DestroyRegisteredObject(cluster));
    }
}

TEST_F(ZuMoxLinkTest, DeformerSceneContent)
{
    ZuMoxSceneContent content(m_manager);
    // Both contents are locals, while the deformers belong to the manager and live on. The test
    // therefore ends by detaching both deformers, so that neither keeps a pointer to a content
    // that is gone.
    ZuMoxSceneContent second(m_manager);
    ZuMoxDeformer* skin = m_manager->CreateDeformer("S", "Skin");
    ZuMoxDeformer* cluster = m_manager->CreateDeformer("C", "Cluster");
    EXPECT_TRUE(skin->SetSceneContent(&content));
    EXPECT_TRUE(cluster->SetSceneContent(&content));
    EXPECT_EQ(content.GetDeformerCount(), 2);
    EXPECT_EQ(content.GetDeformerCount(ZuMoxSceneContent::eSkinDeformer), 1);
    // The index counts within the requested kind: the cluster was added second but is number 0
    // among clusters.
    EXPECT_EQ(content.GetDeformer(0, ZuMoxSceneContent::eClusterDeformer), cluster);
    // The same content again changes nothing.
    EXPECT_TRUE(skin->SetSceneContent(&content));
    EXPECT_EQ(content.GetDeformerCount(), 2);
    EXPECT_EQ(skin->GetSceneContent(), &content);
    // A deformer is listed in one content at a time, so the move also takes it out of the first:
    // the counts go from 2 and 0 to 1 and 1.
    EXPECT_TRUE(skin->SetSceneContent(&second));
    EXPECT_EQ(content.GetDeformerCount(), 1);
    EXPECT_EQ(second.GetDeformerCount(), 1);
    EXPECT_TRUE(skin->SetSceneContent(nullptr));
    EXPECT_EQ(second.GetDeformerCount(), 0);
    EXPECT_EQ(skin->GetSceneContent(), nullptr);
    EXPECT_TRUE(cluster->SetSceneContent(nullptr));
    EXPECT_EQ(content.GetDeformerCount(), 0);
}

TEST_F(ZuMoxLinkTest, ManagerMakesLinksAndDeletesDeformersLeftRegistered)
{
    ZuMoxLink* link = m_manager->CreateLink();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(m_manager->GetLinkCount(), 1);
    EXPECT_EQ(m_manager->GetLink(0), link);
    EXPECT_TRUE(m_manager->DestroyLink(link));
    // The link is already destroyed, so this has to be answered from what the manager has
    // registered, without reading the link itself.
    EXPECT_FALSE(m_manager->DestroyLink(link));
    m_manager->CreateLink();
    // Deformers, like links, go with the manager's teardown: the sanitizer
    // reports them otherwise.
    m_manager->CreateDeformer("A", "Skin");
    m_manager->CreateDeformer("B", "Cluster");
    m_manager->DestroyAllObjects();
    EXPECT_EQ(m_manager->GetLinkCount(), 0);
    // The manager stays usable after the teardown, and new deformers start with one take as
    // before.
    EXPECT_EQ(m_manager->CreateDeformer("C", "Skin")->GetTakeNodeCount(), 1);
}

/*
 * Exercises meshes and NURBS as node attributes: the shapes and links they hold, their pivot, and
 * how they are copied. A shape shows up in three places, which the tests compare: the geometry's
 * own list, a property on the node, and a curve channel under the root of the node's takes.
 * Attaching the geometry with SetNodeAttribute makes the channels and detaching removes them, so
 * the order of AddShape, attach and detach matters in nearly every shape test. Objects come from
 * the fixture's m_manager, and failures are read back from the last error kept by the geometry or
 * the take.
 */
#include "geometry/ZuMoxGeometry.h"

#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "geometry/ZuMoxShape.h"
#include "GeometryFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace geometrytest;

namespace {

// Adds builders and checks to the shared fixture. The take helpers look at direct children of a
// take's root curve node, which is where shape channels live beside the node's own channels such
// as "Transform".
class ZuMoxGeometryTest : public GeometryTest
{
protected:
    // A node with the takes a file gives: Default and two more.
    ZuMoxNode* NodeWithTakes(const char* name)
    {
        ZuMoxNode* node = Node(name);
        // The order fixes the indices the tests use: take 0 is Default, take 1 is "Walk" and take
        // 2 is "Run".
        node->CreateTakeNode("Walk");
        node->CreateTakeNode("Run");
        return node;
    }
    ZuMoxShape* Shape(int points)
    {
        ZuMoxShape* shape = m_manager->CreateShape();
        shape->InitControlPoints(points);
        return shape;
    }
    static std::vector<std::string> RootNames(ZuMoxTakeNode* take)
    {
        // Names are kept in child order, so comparing two of these lists shows a channel that was
        // added, lost, renamed or moved.
        std::vector<std::string> names;
        ZuFCurveNode* root = take->GetRootCurveNode();
        for (int i = 0; i < root->GetCount(); ++i)
            names.push_back(root->Get(i)->GetName());
        return names;
    }
    static bool HasChild(ZuMoxTakeNode* take, const char* name)
    {
        // FindName gives an index, with a negative value for a missing name, so index 0 has to
        // count as found.
        return take->GetRootCurveNode()->FindName(name) >= 0;
    }
    static void ExpectError(ZuMoxGeometry& geometry, int code, const char* text)
    {
        // Both halves of the last error are compared, so a code paired with the wrong text fails.
        // A failure is reported at these lines rather than at the caller's, and the code and text
        // printed have to tell which call it was.
        EXPECT_EQ(geometry.GetLastErrorID(), code);
        EXPECT_STREQ(geometry.GetLastErrorString(), text);
    }
};

} // namespace

// A refused call returns -1 and leaves its reason in the last error; an accepted one returns the
// new index. The error is therefore read right after the call it belongs to.
TEST_F(ZuMoxGeometryTest, AddShapeRefusals)
{
    ZuMoxMesh* mesh = m_manager->CreateMesh();
    ZuMoxShape* smile = Shape(3);
    EXPECT_EQ(mesh->AddShape(nullptr, "Smile"), -1);
    ExpectError(*mesh, ZuMoxGeometry::eParameterIsNull, "Parameter is NULL.");
    // A name made of blanks alone is refused just like a null name, although blanks around other
    // text are accepted further down.
    EXPECT_EQ(mesh->AddShape(smile, "   "), -1);
    ExpectError(*mesh, ZuMoxGeometry::eShapeNameIsInvalid, "Shape name is invalid.");
    EXPECT_EQ(mesh->AddShape(smile, nullptr), -1);
    ExpectError(*mesh, ZuMoxGeometry::eShapeNameIsInvalid, "Shape name is invalid.");
    EXPECT_EQ(mesh->AddShape(smile, " Smile "), 0);
    // The shape object itself may be listed once, whatever name comes with it. The next call turns
    // this round, with a new shape under a used name, and gets a different error.
    EXPECT_EQ(mesh->AddShape(smile, "Other"), -1);
    ExpectError(*mesh, ZuMoxGeometry::eShapeAlreadyAdded, "Shape already added.");
    EXPECT_EQ(mesh->AddShape(Shape(3), " Smile "), -1);
    ExpectError(*mesh, ZuMoxGeometry::eShapeNameIsAlreadyUsed, "Shape name is already used.");
    // The name is kept untrimmed, and compared byte for byte.
    EXPECT_STREQ(mesh->GetShapeName(0), " Smile ");
    // "Smile" differs from " Smile " by its blanks, so it is a free name and takes index 1.
    EXPECT_EQ(mesh->AddShape(Shape(3), "Smile"), 1);
    EXPECT_EQ(mesh->GetShapeCount(), 2);
    EXPECT_EQ(mesh->GetShape(0), smile);
    // With two shapes, index 2 is the first one past the end.
    EXPECT_EQ(mesh->GetShape(2), nullptr);
    ExpectError(*mesh, ZuMoxGeometry::eParameterOutOfRange, "Parameter out of range.");
    EXPECT_EQ(mesh->GetShapeName(-1), nullptr);

    ZuMoxLink* link = m_manager->CreateLink();
    EXPECT_EQ(mesh->AddLink(nullptr), -1);
    ExpectError(*mesh, ZuMoxGeometry::eParameterIsNull, "Parameter is NULL.");
    EXPECT_EQ(mesh->AddLink(link), 0);
    EXPECT_EQ(mesh->AddLink(m_manager->CreateLink()), 1);
    // A refused removal must leave the list alone, hence the count of 2 right after it.
    EXPECT_EQ(mesh->RemoveLink(5), nullptr);
    ExpectError(*mesh, ZuMoxGeometry::eParameterOutOfRange, "Parameter out of range.");
    EXPECT_EQ(mesh->GetLinkCount(), 2);
    EXPECT_EQ(mesh->GetLink(-1), nullptr);
    EXPECT_EQ(mesh->RemoveLink(0), link);
    EXPECT_EQ(mesh->GetLinkCount(), 1);
    // Taken out, so ours to destroy.
    EXPECT_TRUE(m_manager->DestroyLink(link));
}

// Covers both ways a channel can come about: a shape present when the mesh is attached, and a
// shape added to a mesh that is already attached. It then follows the channels through a new take,
// a detach and a second attach.
TEST_F(ZuMoxGeometryTest, ShapesOnANodeWithThreeTakes)
{
    ZuMoxNode* node = NodeWithTakes("Face");
    ZuMoxMesh* mesh = m_manager->CreateMesh();
    ASSERT_EQ(mesh->AddShape(Shape(2), "Before"), 0);
    node->SetNodeAttribute(mesh);
    // Starts at 1 because "Before" already holds index 0, so the shapes run from 0 to 22.
    for (int i = 1; i < 23; ++i)
        ASSERT_EQ(mesh->AddShape(Shape(2), ("Shape" + std::to_string(i)).c_str()), i);
    ZuMoxPropertyHandler* holder = node->GetPropertyHandler();
    // The property belongs to the node and exists once per shape, while the curves exist once per
    // shape and take: 23 properties against 69 curves. The pointer comparison proves that lookup
    // by shape index and lookup by name reach the same curve.
    for (int s = 0; s < 23; ++s) {
        ZuProperty* property = holder->FindProperty(mesh->GetShapeName(s));
        ASSERT_NE(property, nullptr) << s;
        EXPECT_STREQ(property->GetDataType()->GetName(), "Shape");
        EXPECT_TRUE(property->IsAnimatable());
        EXPECT_TRUE(property->IsStateFlagSet(ZuProperty::StateAnimated));
        EXPECT_EQ(property->GetDouble(), 0.0);
        for (int t = 0; t < 3; ++t) {
            ZuFCurve* curve = mesh->GetShapeChannel(node->GetTakeNode(t), s);
            ASSERT_NE(curve, nullptr) << s << " " << t;
            EXPECT_EQ(curve, CurveAt(node->GetTakeNode(t), mesh->GetShapeName(s)));
        }
    }
    // The 23rd shape's curve: colour 2 of the palette.
    float* color = mesh->GetShapeChannel(node->GetTakeNode(1), 22)->GetColor();
    // Index 22 lands on entry 2, so the palette starts over for high shape indices. The expected
    // colour is pure blue.
    EXPECT_EQ(color[0], 0.0f);
    EXPECT_EQ(color[1], 0.0f);
    EXPECT_EQ(color[2], 1.0f);
    color = mesh->GetShapeChannel(node->GetTakeNode(2), 9)->GetColor();
    // 0.49 has no exact binary form, so this component is compared with a float tolerance, unlike
    // the zeros and ones above.
    EXPECT_FLOAT_EQ(color[1], 0.49f);

    // A take added later has the channels.
    ZuMoxTakeNode* late = node->CreateTakeNode("Late");
    // Creating a take on a node with attached geometry has to make the shape channels too; nothing
    // here attaches the mesh again.
    ASSERT_NE(late, nullptr);
    EXPECT_NE(mesh->GetShapeChannel(late, 5), nullptr);

    // No take is passed: the value is written to the curve of take 0, as the check through CurveAt
    // shows. 0.75 is exact in both float and double, so plain equality works.
    mesh->SetDefaultShapeValue(3, 0.75);
    EXPECT_EQ(mesh->GetDefaultShapeValue(3), 0.75);
    EXPECT_EQ(CurveAt(node->GetTakeNode(0), "Shape3")->GetValue(), 0.75f);

    // Detached, the channels go and the properties stay.
    node->SetNodeAttribute(nullptr);
    // Four takes now, since "Late" has joined the first three.
    for (int t = 0; t < 4; ++t)
        EXPECT_FALSE(HasChild(node->GetTakeNode(t), "Shape7")) << t;
    EXPECT_NE(holder->FindProperty("Shape7"), nullptr);
    // The 0.75 set earlier was held by the curve and not by the mesh, so without a channel the
    // default value reads as 0.0.
    EXPECT_EQ(mesh->GetDefaultShapeValue(3), 0.0);
    // Attached again: the channels are back, the properties not doubled.
    int properties = holder->GetPropertyCount();
    node->SetNodeAttribute(mesh);
    // The properties outlived the detach, so attaching must find them by name and reuse them. An
    // unchanged count shows that no second set was made.
    EXPECT_EQ(holder->GetPropertyCount(), properties);
    EXPECT_NE(mesh->GetShapeChannel(node->GetTakeNode(3), 7), nullptr);
}

// Pins down which error wins when several things are wrong at once, and how the curve node lookup
// and the channel lookup differ in what they report.
TEST_F(ZuMoxGeometryTest, ShapeChannelErrorSequence)
{
    ZuMoxNode* node = NodeWithTakes("Face");
    ZuMoxMesh* mesh = m_manager->CreateMesh();
    mesh->AddShape(Shape(1), "Smile");
    EXPECT_EQ(mesh->GetShapeCurveNode(nullptr, 0), nullptr);
    ExpectError(*mesh, ZuMoxGeometry::eParameterIsNull, "Parameter is NULL.");
    // Null take and bad index together give the range error, so the index is checked before the
    // take. With a good index, as in the call above, the null take is reported.
    EXPECT_EQ(mesh->GetShapeCurveNode(nullptr, -1), nullptr);
    ExpectError(*mesh, ZuMoxGeometry::eParameterOutOfRange, "Parameter out of range.");
    EXPECT_EQ(mesh->GetShapeCurveNode(node->GetTakeNode(0), 1), nullptr);
    ExpectError(*mesh, ZuMoxGeometry::eParameterOutOfRange, "Parameter out of range.");
    // GetShapeChannel replaces the more precise reason: the same null take that gave
    // eParameterIsNull above is reported here as a missing curve.
    EXPECT_EQ(mesh->GetShapeChannel(nullptr, 0), nullptr);
    ExpectError(*mesh, ZuMoxGeometry::eNoShapeCurveFound, "No shape curve found.");
    // Not attached: the takes have no channel.
    EXPECT_EQ(mesh->GetShapeChannel(node->GetTakeNode(0), 0), nullptr);
    ExpectError(*mesh, ZuMoxGeometry::eNoShapeCurveFound, "No shape curve found.");
    EXPECT_EQ(mesh->GetDefaultShapeValue(0), 0.0);
    EXPECT_FALSE(mesh->CreateShapeChannel(node->GetTakeNode(0), 4));
    ExpectError(*mesh, ZuMoxGeometry::eParameterOutOfRange, "Parameter out of range.");
    // There is no channel to remove before the mesh is attached, which counts as failure and not
    // as success with nothing done.
    EXPECT_FALSE(mesh->RemoveShapeChannel(node->GetTakeNode(0), 0));
    node->SetNodeAttribute(mesh);
    // The mesh has one shape, so index 2 does not exist. The default value calls go through the
    // channel lookup's error and report a missing curve, not a range error.
    mesh->SetDefaultShapeValue(2, 1.0);
    ExpectError(*mesh, ZuMoxGeometry::eNoShapeCurveFound, "No shape curve found.");
    EXPECT_EQ(mesh->GetDefaultShapeValue(1), 0.0);
    ExpectError(*mesh, ZuMoxGeometry::eNoShapeCurveFound, "No shape curve found.");
}

// A take's own GetShapeChannel takes the geometry as an argument, so a failed search can leave an
// error on two objects: the take and the geometry.
TEST_F(ZuMoxGeometryTest, TakeNodesFindShapeChannelsThroughTheGeometry)
{
    ZuMoxNode* node = NodeWithTakes("Face");
    ZuMoxMesh* mesh = m_manager->CreateMesh();
    ASSERT_EQ(mesh->AddShape(Shape(1), "Smile"), 0);
    ASSERT_EQ(mesh->AddShape(Shape(1), "Frown"), 1);
    ZuMoxTakeNode* walk = node->GetTakeNode(1);
    // Not attached yet: both error objects tell.
    EXPECT_EQ(walk->GetShapeChannel(mesh, 0), nullptr);
    EXPECT_EQ(walk->GetErrorCode(), ZuMoxTakeNode::eCurveNotFound);
    EXPECT_STREQ(walk->GetErrorText(), "Curve not found");
    ExpectError(*mesh, ZuMoxGeometry::eNoShapeCurveFound, "No shape curve found.");

    node->SetNodeAttribute(mesh);
    for (int t = 0; t < 3; ++t)
        for (int s = 0; s < 2; ++s) {
            ZuFCurve* curve = node->GetTakeNode(t)->GetShapeChannel(mesh, s);
            ASSERT_NE(curve, nullptr) << t << " " << s;
            EXPECT_EQ(curve, CurveAt(node->GetTakeNode(t), mesh->GetShapeName(s)));
        }
    // Found, a take's error stays as it was.
    EXPECT_EQ(node->GetTakeNode(0)->GetErrorCode(), -1);
    ZuMoxTakeNode* run = node->GetTakeNode(2);
    // Index 2 is one past the two shapes. Both objects report a missing curve, even though the
    // mesh is attached by now.
    EXPECT_EQ(run->GetShapeChannel(mesh, 2), nullptr);
    EXPECT_EQ(run->GetErrorCode(), ZuMoxTakeNode::eCurveNotFound);
    ExpectError(*mesh, ZuMoxGeometry::eNoShapeCurveFound, "No shape curve found.");
    // Without a geometry, the take is the one object left to hold the error.
    EXPECT_EQ(node->GetTakeNode(0)->GetShapeChannel(nullptr, 0), nullptr);
    EXPECT_EQ(node->GetTakeNode(0)->GetErrorCode(), ZuMoxTakeNode::eCurveNotFound);
}

// Shape names can collide with channels the node already has. The node's channels must win, and
// removing shape channels by name must not take them away.
TEST_F(ZuMoxGeometryTest, ShapesNamedLikeNodeChannelsLeaveThemAlone)
{
    ZuMoxNode* node = NodeWithTakes("Face");
    // Taken before the mesh exists, this list is the state that a detach has to bring back.
    std::vector<std::string> before = RootNames(node->GetTakeNode(1));
    ZuFCurveNode* transform = node->GetTakeNode(1)->GetRootCurveNode()->Get(
        node->GetTakeNode(1)->GetRootCurveNode()->FindName("Transform"));
    ASSERT_NE(transform, nullptr);
    int transformChildren = transform->GetCount();
    ZuMoxMesh* mesh = m_manager->CreateMesh();
    ASSERT_EQ(mesh->AddShape(Shape(1), "Transform"), 0);
    ASSERT_EQ(mesh->AddShape(Shape(1), "X"), 1);
    ASSERT_EQ(mesh->AddShape(Shape(1), "Visibility"), 2);
    // The slash must stay part of the name. Read as a path, "T/X" would lead to a child X below a
    // child T instead of one channel called "T/X".
    ASSERT_EQ(mesh->AddShape(Shape(1), "T/X"), 3);
    // The second round starts from what the first detach left behind, so a leftover or wrongly
    // removed channel also shows when attaching again.
    for (int round = 0; round < 2; ++round) {
        node->SetNodeAttribute(mesh);
        for (int t = 0; t < 3; ++t) {
            ZuMoxTakeNode* take = node->GetTakeNode(t);
            // "Transform" and "Visibility" are the node's: no shape channel.
            EXPECT_EQ(mesh->GetShapeChannel(take, 0), nullptr);
            EXPECT_EQ(mesh->GetShapeChannel(take, 2), nullptr);
            // "X" is the root's own child, not the one inside "Transform/T".
            ZuFCurveNode* x = mesh->GetShapeCurveNode(take, 1);
            ASSERT_NE(x, nullptr);
            // The parent check tells the two X channels apart, since their names alone are equal.
            EXPECT_EQ(x->GetParent(), take->GetRootCurveNode());
            ZuFCurveNode* slash = mesh->GetShapeCurveNode(take, 3);
            ASSERT_NE(slash, nullptr);
            EXPECT_STREQ(slash->GetName(), "T/X");
        }
        node->SetNodeAttribute(nullptr);
        EXPECT_EQ(RootNames(node->GetTakeNode(1)), before);
        // Looked up afresh instead of through the earlier pointer, so a "Transform" that was lost
        // makes the lookup fail and one that was emptied gives a different child count.
        transform = node->GetTakeNode(1)->GetRootCurveNode()->Get(
            node->GetTakeNode(1)->GetRootCurveNode()->FindName("Transform"));
        ASSERT_NE(transform, nullptr);
        EXPECT_EQ(transform->GetCount(), transformChildren);
        EXPECT_NE(node->GetTakeNode(1)->GetTransformTX(), nullptr);
    }
    // The file forms leave them alone too.
    node->SetNodeAttribute(mesh);
    for (int t = 0; t < 3; ++t) {
        // Checked between renaming and restoring, because a wrongly renamed "Transform" could be
        // put back by the restore and go unseen.
        mesh->RenameShapeChannelsForFile(node->GetTakeNode(t));
        EXPECT_TRUE(HasChild(node->GetTakeNode(t), "Transform"));
        mesh->RestoreShapeChannelNames(node->GetTakeNode(t));
    }
    EXPECT_NE(node->GetTakeNode(2)->GetTransformRX(), nullptr);
}

// Channels carry other names in a file than in memory. The NURBS part covers writing, restoring
// and reading; the mesh part shows where a mesh differs. Key counts serve as fingerprints to show
// that a curve's keys came along with its new name.
TEST_F(ZuMoxGeometryTest, FileFormsOfShapeChannels)
{
    ZuMoxNode* nurbNode = NodeWithTakes("Surface");
    ZuMoxNurb* nurb = m_manager->CreateNurb();
    nurb->AddShape(Shape(4), "Smile");
    nurb->AddShape(Shape(4), "Blink");
    nurbNode->SetNodeAttribute(nurb);
    ZuMoxTakeNode* take = nurbNode->GetTakeNode(1);
    AddKeys(CurveAt(take, "Smile"), {{0.0, 0.0f}, {1.0, 1.0f}});
    // For a NURBS the shapes themselves are renamed by position, with a two-digit number that
    // starts at 1, and the channel adds " (Shape)". "Smile" at index 0 becomes "Shape 01", and its
    // channel "Shape 01 (Shape)".
    nurb->RenameShapeChannelsForFile(take);
    EXPECT_STREQ(nurb->GetShapeName(0), "Shape 01");
    EXPECT_STREQ(nurb->GetShapeName(1), "Shape 02");
    EXPECT_FALSE(HasChild(take, "Smile"));
    ASSERT_NE(CurveAt(take, "Shape 01 (Shape)"), nullptr);
    EXPECT_EQ(CurveAt(take, "Shape 01 (Shape)")->KeyGetCount(), 2);
    EXPECT_NE(CurveAt(take, "Shape 02 (Shape)"), nullptr);
    nurb->RestoreShapeChannelNames(take);
    EXPECT_STREQ(nurb->GetShapeName(0), "Smile");
    EXPECT_STREQ(nurb->GetShapeName(1), "Blink");
    ASSERT_NE(CurveAt(take, "Smile"), nullptr);
    EXPECT_EQ(CurveAt(take, "Smile")->KeyGetCount(), 2);
    EXPECT_FALSE(HasChild(take, "Shape 01 (Shape)"));
    // Restoring again finds no file form and keeps the names.
    nurb->RestoreShapeChannelNames(take);
    EXPECT_NE(CurveAt(take, "Blink"), nullptr);
    nurb->ClearSavedShapeChannelNames();

    // A file gives both forms: "<name> (Shape)" and the numbered one.
    ZuMoxTakeNode* other = nurbNode->GetTakeNode(2);
    ZuFCurveNode* root = other->GetRootCurveNode();
    // Attaching already made plain "Smile" and "Blink" channels in this take, so the file's
    // channels stand beside them. The differing key counts, one and two, show later that the keys
    // from the file ended up under the plain names.
    ZuFCurve* named = root->FindOrAddChild("Smile (Shape)", true)->GetFCurve();
    AddKeys(named, {{0.0, 0.5f}});
    ZuFCurve* numbered = root->FindOrAddChild("Shape 02 (Shape)", true)->GetFCurve();
    AddKeys(numbered, {{0.0, 0.25f}, {2.0, 0.75f}});
    // The two forms are matched differently: "Smile (Shape)" by the shape's name, and "Shape 02
    // (Shape)" by position, where number 2 means index 1, "Blink".
    nurb->RenameShapeChannelsFromFile(other);
    EXPECT_FALSE(HasChild(other, "Smile (Shape)"));
    EXPECT_FALSE(HasChild(other, "Shape 02 (Shape)"));
    EXPECT_EQ(CurveAt(other, "Smile")->KeyGetCount(), 1);
    EXPECT_EQ(CurveAt(other, "Blink")->KeyGetCount(), 2);

    // A mesh keeps its shape names; its channel gets the suffix once.
    ZuMoxNode* meshNode = NodeWithTakes("Head");
    ZuMoxMesh* mesh = m_manager->CreateMesh();
    mesh->AddShape(Shape(4), "Smile");
    // This name already ends in the suffix, so its channel must come out unchanged and not with
    // the suffix twice.
    mesh->AddShape(Shape(4), "Frown (Shape)");
    meshNode->SetNodeAttribute(mesh);
    take = meshNode->GetTakeNode(0);
    mesh->RenameShapeChannelsForFile(take);
    EXPECT_STREQ(mesh->GetShapeName(0), "Smile");
    EXPECT_NE(CurveAt(take, "Smile (Shape)"), nullptr);
    EXPECT_NE(CurveAt(take, "Frown (Shape)"), nullptr);
    EXPECT_FALSE(HasChild(take, "Frown (Shape) (Shape)"));
    // Writing a second take overwrites the saved names in place.
    mesh->RenameShapeChannelsForFile(meshNode->GetTakeNode(1));
    // The first take is restored after the second was written. That works because a mesh keeps its
    // shape names, so both takes saved the same ones.
    mesh->RestoreShapeChannelNames(take);
    EXPECT_NE(CurveAt(take, "Smile"), nullptr);
    // The mesh's channels are left as they are when read.
    std::vector<std::string> names = RootNames(take);
    mesh->RenameShapeChannelsFromFile(take);
    EXPECT_EQ(RootNames(take), names);
    // Without a node nothing happens.
    ZuMoxMesh* loose = m_manager->CreateMesh();
    loose->AddShape(Shape(1), "Alone");
    // The take belongs to another node and has a mesh's channels in it, but the loose mesh has no
    // node and must leave its own shape name alone.
    loose->RenameShapeChannelsForFile(take);
    EXPECT_STREQ(loose->GetShapeName(0), "Alone");
}

// Recomputes the result of ApplyPivot by hand with plain sines and cosines, so the expected values
// do not depend on the matrix class under test.
TEST_F(ZuMoxGeometryTest, ApplyPivotAgainstTheRowVectorProduct)
{
    struct Case
    {
        double t[3];
        double r[3];
        double s[3];
    };
    // The first three cases isolate translation, scale and rotation. The last mixes them with
    // uneven scale factors, so that scaling, turning or moving in the wrong order gives different
    // points.
    const Case cases[] = {
        {{1, 2, 3}, {0, 0, 0}, {1, 1, 1}},
        {{0, 0, 0}, {0, 0, 0}, {2, 2, 2}},
        {{0, 0, 0}, {30, -20, 75}, {1, 1, 1}},
        {{-4, 5, 0.5}, {10, 40, -60}, {2, 0.5, 3}},
    };
    for (const Case& c : cases) {
        ZuMoxMesh* mesh = m_manager->CreateMesh();
        mesh->InitControlPoints(3);
        // The fourth components differ on purpose: they must come through unchanged and must not
        // weigh into the result.
        mesh->GetControlPoints()[0] = ZugeTVector(1, 0, 0, 0.25);
        mesh->GetControlPoints()[1] = ZugeTVector(0, 2, -1, 1);
        mesh->GetControlPoints()[2] = ZugeTVector(-3, 1, 4, 2);
        mesh->InitNormals(0);
        mesh->GetNormals()[0] = ZugeTVector(0, 0, 1, 1);
        mesh->GetNormals()[1] = ZugeTVector(0.6, 0.8, 0, 1);
        mesh->GetNormals()[2] = ZugeTVector(1, 0, 0, 0);
        ZugeAffineMatrix pivot(ZugeTVector(c.t[0], c.t[1], c.t[2], 0), ZugeTVector(c.r[0], c.r[1], c.r[2], 0),
                               ZugeTVector(c.s[0], c.s[1], c.s[2], 0));
        mesh->SetPivot(pivot);
        // ApplyPivot changes the arrays in place, so the input has to be copied first.
        std::vector<ZugeTVector> points(mesh->GetControlPoints(), mesh->GetControlPoints() + 3);
        std::vector<ZugeTVector> normals(mesh->GetNormals(), mesh->GetNormals() + 3);
        mesh->ApplyPivot();
        // Row vectors: p * S * Rx * Ry * Rz + t; normals * Rx * Ry * Rz.
        auto rotate = [&c](double v[3]) {
            // Turns about x, then y, then z. For axis 2, i is 0 and j is 1, so with 75 degrees the
            // vector (1, 0, 0) becomes about (0.259, 0.966, 0).
            for (int axis = 0; axis < 3; ++axis) {
                double a = c.r[axis] * M_PI / 180.0;
                int i = (axis + 1) % 3;
                int j = (axis + 2) % 3;
                double vi = v[i] * std::cos(a) - v[j] * std::sin(a);
                double vj = v[i] * std::sin(a) + v[j] * std::cos(a);
                // Stored after both are computed, because vj still needs the old v[i].
                v[i] = vi;
                v[j] = vj;
            }
        };
        for (int i = 0; i < 3; ++i) {
            // Scale comes before rotation, so it acts along the unrotated axes. In the last case
            // the point (-3, 1, 4) becomes (-6, 0.5, 12) before it is turned.
            double p[3] = {points[i][0] * c.s[0], points[i][1] * c.s[1], points[i][2] * c.s[2]};
            rotate(p);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(mesh->GetControlPoints()[i][k], p[k] + c.t[k], 1e-9) << i << " " << k;
            EXPECT_EQ(mesh->GetControlPoints()[i][3], points[i][3]);
            // Normals are directions: they are turned but neither scaled nor moved. In the second
            // case, with scale 2, they come out as they went in.
            double n[3] = {normals[i][0], normals[i][1], normals[i][2]};
            rotate(n);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(mesh->GetNormals()[i][k], n[k], 1e-9) << i << " " << k;
            EXPECT_EQ(mesh->GetNormals()[i][3], normals[i][3]);
        }
        mesh->ResetPivot();
        EXPECT_EQ(mesh->GetPivot(), ZugeAffineMatrix());
    }
}

// Assignment has to replace what the target held with new objects made by the manager, while nodes
// that the links point at stay shared.
TEST_F(ZuMoxGeometryTest, CopiesMakeNewManagerObjectsWithEqualContents)
{
    ZuMoxNode* bone = Node("Bone");
    ZuMoxMesh* source = m_manager->CreateMesh();
    source->InitControlPoints(5);
    source->GetControlPoints()[4] = ZugeTVector(1, 2, 3, 1);
    // Weights and positions depend on i, so a copy that mixed up the two links or shapes would be
    // noticed.
    for (int i = 0; i < 2; ++i) {
        ZuMoxLink* link = m_manager->CreateLink();
        link->SetLink(bone);
        link->AddControlPointIndex(i, 0.5 + i);
        link->SetTransformTranslation(ZugeTVector(i, 0, 0, 0));
        source->AddLink(link);
        ZuMoxShape* shape = Shape(5);
        shape->GetControlPoints()[2] = ZugeTVector(i, i, i, 1);
        shape->InitNormals(0);
        source->AddShape(shape, i ? "Second" : "First");
    }
    source->SetPivot(ZugeAffineMatrix(ZugeTVector(4, 5, 6, 0), ZugeTVector(), ZugeTVector(1, 1, 1, 0)));
    ZuMoxMesh* copy = m_manager->CreateMesh();
    // Gives the target a link and a shape of its own, so the assignment has something to clear
    // away.
    copy->AddLink(m_manager->CreateLink());
    copy->AddShape(Shape(1), "Gone");
    // Counted with the source's two links and the target's one in place: one goes and two come,
    // which is a net gain of one.
    int links = m_manager->GetLinkCount();
    *copy = *source;
    // The copy's old link went; two new ones came.
    EXPECT_EQ(m_manager->GetLinkCount(), links + 1);
    ASSERT_EQ(copy->GetLinkCount(), 2);
    ASSERT_EQ(copy->GetShapeCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(copy->GetLink(i), source->GetLink(i));
        // The link is new but its node is the same bone, so copying geometry does not copy the
        // skeleton.
        EXPECT_EQ(copy->GetLink(i)->GetLink(), bone);
        EXPECT_EQ(copy->GetLink(i)->GetControlPointWeights()[0], 0.5 + i);
        EXPECT_EQ(copy->GetLink(i)->GetTransformTranslation()[0], double(i));
        EXPECT_NE(copy->GetShape(i), source->GetShape(i));
        EXPECT_STREQ(copy->GetShapeName(i), source->GetShapeName(i));
        EXPECT_EQ(copy->GetShape(i)->GetControlPoints()[2][0], double(i));
        ASSERT_NE(copy->GetShape(i)->GetNormalElement(), nullptr);
    }
    // Translation sits in row 3, as suits row vectors, so element (3, 2) is the z value 6 of the
    // pivot.
    EXPECT_EQ(copy->GetPivot().GetElement(3, 2), 6.0);
    EXPECT_EQ(copy->GetControlPoints()[4][2], 3.0);
    // Links and shapes copied onto themselves stay.
    copy->CopyLinks(*copy);
    copy->CopyShapes(*copy);
    EXPECT_EQ(copy->GetLinkCount(), 2);
    EXPECT_EQ(copy->GetShapeCount(), 2);
    copy->RemoveAllShapes();
    EXPECT_EQ(copy->GetShapeCount(), 0);
    // The shapes taken out are still the manager's, destroyed with it.
    EXPECT_TRUE(m_manager->DestroyNodeAttribute(source));
}

// Copying a node must give the target a mesh of its own and also the shape channels in its takes,
// as if that mesh had been attached by hand.
TEST_F(ZuMoxGeometryTest, SurfacesAreMadeAndCopiedWithTheirNodes)
{
    ZuMoxNode* node = NodeWithTakes("Head");
    ZuMoxMesh* mesh = m_manager->CreateMesh();
    mesh->InitControlPoints(3);
    mesh->BeginPolygon();
    for (int v : {0, 1, 2})
        mesh->AddPolygon(v);
    mesh->AddShape(Shape(3), "Smile");
    node->SetNodeAttribute(mesh);
    ZuMoxNode* copy = NodeWithTakes("Copy");
    copy->Copy(*node);
    ZuMoxMesh* made = copy->GetMesh();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, mesh);
    EXPECT_EQ(made->GetPolygonVertexCount(), 3);
    ASSERT_EQ(made->GetShapeCount(), 1);
    // The take count is read from the copy, so the check holds however many takes the node has
    // after copying.
    for (int t = 0; t < copy->GetTakeNodeCount(); ++t)
        EXPECT_NE(made->GetShapeChannel(copy->GetTakeNode(t), 0), nullptr) << t;
}

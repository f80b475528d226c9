/*
 * Checks how a take finds curves in its node tree, and how it copies, measures, rotates and frees
 * them. Most tests grow a tree with Build, keep the curve pointers it returns, and then compare
 * those pointers with what the take looks up, so a hit on a different node fails even if its keys
 * are equal. Failed lookups are recognised by the null result together with the error kept in the
 * take. That error outlives the call, so the tests either use a fresh take or seed the error
 * before each lookup.
 */
#include "scene/ZuMoxTakeNode.h"

#include "SceneFixture.h"
#include "base/ZugeTVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>

using namespace scenetest;

namespace {

using Node = ZuFCurveNode;

// Nodes of those names below the root, each made when missing; the last
// one gets a curve (and the data type, when one is named).
ZuFCurve* Build(ZuMoxTakeNode& take, std::initializer_list<const char*> path, const char* typeName = nullptr)
{
    Node* node = take.GetRootCurveNode();
    size_t step = 0;
    for (const char* name : path) {
        // The counter goes up before the comparison, so only the final name gets the data type.
        // For {"Group", "Typed"} the steps are 1 of 2 and then 2 of 2: "Group" is made without a
        // type and "Typed" with it.
        bool last = ++step == path.size();
        // Reusing a node that is already there lets calls with a shared prefix put siblings under
        // one parent. A node that is found keeps its own type, and typeName is then ignored.
        int index = node->FindName(name);
        Node* child = index >= 0 ? node->Get(index)
                                 : Node::Create(name, last && typeName ? FindDataType(typeName) : nullptr, 0, 0);
        if (index < 0)
            node->Add(child);
        node = child;
    }
    // A curve that is already there is kept, so building the same path twice returns the same
    // pointer. The interval test depends on this when it adds keys to "Weight" later on.
    if (!node->GetFCurve())
        node->SetFCurve(ZuFCurve::Create(), true);
    return node->GetFCurve();
}

void ExpectNotFound(ZuMoxTakeNode& take, const std::string& what)
{
    // Zero is the code of a failed lookup here, not of success. A take that has had no failure
    // reports -1.
    EXPECT_EQ(take.GetErrorCode(), 0) << what;
    EXPECT_STREQ(take.GetErrorText(), "Curve not found") << what;
}

TEST(ZuMoxTakeNodeTest, StepsAreSingleNamesSearchedDepthFirst)
{
    ZuMoxTakeNode take("Default");
    EXPECT_STREQ(take.GetName(), "Default");
    EXPECT_STREQ(take.GetRootCurveNode()->GetName(), "Defaults");
    EXPECT_EQ(take.GetRootCurveNode()->GetDataType(), nullptr);
    EXPECT_EQ(take.GetErrorCode(), -1);

    // These nodes are made by hand because Build gives a type only to the last node of a path,
    // which also gets a curve. Here the typed nodes are middle steps, and "R" has to stay without
    // a curve.
    Node* transform = Node::Create("Transform", nullptr, 0, 0);
    take.GetRootCurveNode()->Add(transform);
    Node* t = Node::Create("Lcl Translation", FindDataType("Lcl Translation"), 1, 0);
    Node* r = Node::Create("R", FindDataType("Lcl Rotation"), 2, 0);
    transform->Add(t);
    transform->Add(r);
    // Build matches by name, so this puts "X" under the typed node made above and adds no second
    // one.
    ZuFCurve* tx = Build(take, {"Transform", "Lcl Translation", "X"});
    Build(take, {"Transform", "Lcl Translation", "Y"});
    ZuFCurve* rx = Build(take, {"Transform", "R", "X"});
    // One node named "a/b" stands beside a node "a" with a child "b". With both in the tree, a
    // lookup that split names at the slash, or joined steps with one, would return the wrong
    // curve.
    ZuFCurve* slashed = Build(take, {"a/b"});
    ZuFCurve* nested = Build(take, {"a", "b"});
    ZuFCurve* intensity = Build(take, {"Intensity"});
    // This "Q" lies under the root and not under "Transform". The lookup Transform, Q, X must
    // therefore fail, and may fall back neither to this curve nor to an "X" inside "Transform".
    Build(take, {"Q", "X"});

    // A null step is skipped, so {null, "Intensity", null} finds the same node as "Intensity"
    // alone would. The lookup returns the curve of the node it ends on, and that node may well
    // have none, as with "Transform" or "R".
    const struct
    {
        const char* a;
        const char* b;
        const char* c;
        ZuFCurve* found;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr}, // the root has no curve
        {"Transform", "T", "X", tx},          // "T" by data type
        {"transform", "r", "x", rx},          // names without case
        {"Transform", "X", nullptr, tx},      // the first "X" below
        {"Transform", "Q", "X", nullptr},     // a missing step ends the lookup
        {"Transform", "R", nullptr, nullptr}, // no curve on the node reached
        {"Transform", nullptr, nullptr, nullptr},
        {"a/b", nullptr, nullptr, slashed},
        {"a", "b", nullptr, nested},
        {nullptr, "Intensity", nullptr, intensity},
        {"Intensity", nullptr, "", nullptr},
        {"Nothing", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        std::string what = std::string(c.a ? c.a : "-") + "/" + (c.b ? c.b : "-") + "/" + (c.c ? c.c : "-");
        // The seeded error shows both sides of the rule: a successful lookup leaves 7 and
        // "earlier" in place, while a failed one replaces them.
        take.GetError().SetCodeAndText(7, "earlier");
        EXPECT_EQ(take.GetCurve(c.a, c.b, c.c), c.found) << what;
        if (c.found) {
            EXPECT_EQ(take.GetErrorCode(), 7) << what;
            EXPECT_STREQ(take.GetErrorText(), "earlier") << what;
        } else {
            ExpectNotFound(take, what);
        }
    }
    // The curve exists at this point but is empty, so HasKeys has to look at the keys and not just
    // at whether the lookup succeeds.
    EXPECT_FALSE(take.HasKeys("Transform", "T", "X"));
    AddKeys(tx, {{1, 2.0f}});
    EXPECT_TRUE(take.HasKeys("Transform", "T", "X"));
    EXPECT_FALSE(take.HasKeys("Transform", "Q", "X"));
    EXPECT_FALSE(take.HasKeysByDataType("Transform", nullptr, FindDataType("Lcl Rotation"))); // no curve on "R"
    // With no types given the lookup stays on "Transform", which has no curve of its own.
    EXPECT_EQ(take.GetCurveByDataType("Transform", nullptr, nullptr), nullptr);
}

using Accessor = ZuFCurve* (ZuMoxTakeNode::*)();

// One row ties an accessor without parameters to the place where it must look. The name labels
// failures and is also counted, to show that no accessor is listed twice.
struct AccessorCase
{
    const char* name;
    Accessor accessor;
    // An initializer_list only refers to its array. The rows are brace-initialised directly in a
    // namespace-scope table, which gives the arrays the lifetime of the table.
    std::initializer_list<const char*> path;
    const char* typeName;
};

// The accessor token serves twice, as the printed name and as the member pointer, so the two
// cannot drift apart. The remaining arguments become the path: PATH(GetColorX, "Color", "X") looks
// for "X" under "Color".
#define PATH(accessor, ...) {#accessor, &ZuMoxTakeNode::accessor, {__VA_ARGS__}, nullptr}
// The curve sits on a node named "Typed", a name that says nothing about the channel, so the
// accessor can reach it only through the data type.
#define TYPED(accessor, type) {#accessor, &ZuMoxTakeNode::accessor, {"Group", "Typed"}, type}

// The nodes "T", "R" and "S" are built without a type here, so the transform accessors must also
// find them by these plain names.
const AccessorCase kAccessors[] = {
    PATH(GetTransformTX, "Transform", "T", "X"), PATH(GetTransformTY, "Transform", "T", "Y"),
    PATH(GetTransformTZ, "Transform", "T", "Z"), PATH(GetTransformRX, "Transform", "R", "X"),
    PATH(GetTransformRY, "Transform", "R", "Y"), PATH(GetTransformRZ, "Transform", "R", "Z"),
    PATH(GetTransformSX, "Transform", "S", "X"), PATH(GetTransformSY, "Transform", "S", "Y"),
    PATH(GetTransformSZ, "Transform", "S", "Z"), TYPED(GetVisibility, "Visibility"),
    PATH(GetColorX, "Color", "X"),               PATH(GetColorY, "Color", "Y"),
    PATH(GetColorZ, "Color", "Z"),               PATH(GetIntensity, "Intensity"),
    PATH(GetConeAngle, "Cone angle"),            PATH(GetFog, "Fog"),
    PATH(GetFieldOfView, "FieldOfView"),         PATH(GetFieldOfViewX, "FieldOfViewX"),
    PATH(GetFieldOfViewY, "FieldOfViewY"),       PATH(GetOpticalCenterX, "OpticalCenterX"),
    PATH(GetOpticalCenterY, "OpticalCenterY"),   PATH(GetRoll, "Roll"),
    PATH(GetTurnTable, "TurnTable"),             PATH(GetBackgroundColorX, "BackgroundColor", "X"),
    PATH(GetBackgroundColorY, "BackgroundColor", "Y"), PATH(GetBackgroundColorZ, "BackgroundColor", "Z"),
    PATH(GetCameraIndex, "Camera Index"),        TYPED(GetOcclusion, "Occlusion"),
    TYPED(GetIKReachTranslation, "IK Reach Translation"), TYPED(GetIKReachRotation, "IK Reach Rotation"),
    PATH(GetTranslationX, "Translation", "X"),   PATH(GetTranslationY, "Translation", "Y"),
    PATH(GetTranslationZ, "Translation", "Z"),   PATH(GetRotationX, "Rotation", "X"),
    PATH(GetRotationY, "Rotation", "Y"),         PATH(GetRotationZ, "Rotation", "Z"),
    PATH(GetScalingX, "Scaling", "X"),           PATH(GetScalingY, "Scaling", "Y"),
    PATH(GetScalingZ, "Scaling", "Z"),           PATH(GetAlpha, "Alpha"),
    PATH(GetEmissiveX, "Emissive", "X"),         PATH(GetEmissiveY, "Emissive", "Y"),
    PATH(GetEmissiveZ, "Emissive", "Z"),         PATH(GetAmbientX, "Ambient", "X"),
    PATH(GetAmbientY, "Ambient", "Y"),           PATH(GetAmbientZ, "Ambient", "Z"),
    PATH(GetDiffuseX, "Diffuse", "X"),           PATH(GetDiffuseY, "Diffuse", "Y"),
    PATH(GetDiffuseZ, "Diffuse", "Z"),           PATH(GetSpecularX, "Specular", "X"),
    PATH(GetSpecularY, "Specular", "Y"),         PATH(GetSpecularZ, "Specular", "Z"),
    PATH(GetOpacity, "Opacity"),                 PATH(GetReflectivity, "Reflectivity"),
    PATH(GetShininess, "Shininess"),             PATH(GetRotationOffsetX, "RotationOffset", "X"),
    PATH(GetRotationOffsetY, "RotationOffset", "Y"), PATH(GetRotationOffsetZ, "RotationOffset", "Z"),
    PATH(GetWorldUpVectorX, "WorldUpVector", "X"), PATH(GetWorldUpVectorY, "WorldUpVector", "Y"),
    PATH(GetWorldUpVectorZ, "WorldUpVector", "Z"), PATH(GetAimVectorX, "AimVector", "X"),
    PATH(GetAimVectorY, "AimVector", "Y"),       PATH(GetAimVectorZ, "AimVector", "Z"),
    PATH(GetUpVectorX, "UpVector", "X"),         PATH(GetUpVectorY, "UpVector", "Y"),
    PATH(GetUpVectorZ, "UpVector", "Z"),         PATH(GetWeight, "Weight"),
    PATH(GetTwist, "Twist"),                     PATH(GetPoleVectorX, "PoleVector", "X"),
    PATH(GetPoleVectorY, "PoleVector", "Y"),     PATH(GetPoleVectorZ, "PoleVector", "Z"),
};

#undef PATH
#undef TYPED

using SourceAccessor = ZuFCurve* (ZuMoxTakeNode::*)(const ZuMoxObject*);

// The suffix is appended to the channel name of the source object to make a single step. For a
// source "Cube" the X offset is looked up as "Cube.Offset T" and then "X". Where the component is
// null the curve sits on the joined step itself, as in "Cube.Weight".
const struct
{
    const char* name;
    SourceAccessor accessor;
    const char* suffix;
    const char* component;
} kSourceAccessors[] = {
    {"GetConstraintWeight", &ZuMoxTakeNode::GetConstraintWeight, ".Weight", nullptr},
    {"GetConstraintOffsetTX", &ZuMoxTakeNode::GetConstraintOffsetTX, ".Offset T", "X"},
    {"GetConstraintOffsetTY", &ZuMoxTakeNode::GetConstraintOffsetTY, ".Offset T", "Y"},
    {"GetConstraintOffsetTZ", &ZuMoxTakeNode::GetConstraintOffsetTZ, ".Offset T", "Z"},
    {"GetConstraintOffsetRX", &ZuMoxTakeNode::GetConstraintOffsetRX, ".Offset R", "X"},
    {"GetConstraintOffsetRY", &ZuMoxTakeNode::GetConstraintOffsetRY, ".Offset R", "Y"},
    {"GetConstraintOffsetRZ", &ZuMoxTakeNode::GetConstraintOffsetRZ, ".Offset R", "Z"},
};

TEST(ZuMoxTakeNodeTest, EveryChannelAccessorFindsItsPathAndOnlyIt)
{
    // A set drops repeated names, so a row pasted twice lowers the final count instead of passing
    // unseen.
    std::set<std::string> names;
    for (const auto& c : kAccessors) {
        names.insert(c.name);
        // A new take for each row holds the curve of that row and no other. An accessor that reads
        // a neighbour's path, say "Y" for "X", gets null here and not some other valid curve.
        ZuMoxTakeNode take("Default");
        ZuFCurve* curve = Build(take, c.path, c.typeName);
        EXPECT_EQ((take.*c.accessor)(), curve) << c.name;
        // The code is still the one the constructor left, so the successful lookup did not touch
        // the error.
        EXPECT_EQ(take.GetErrorCode(), -1) << c.name;

        // The same accessor on a take without channels must report the failure and return null.
        ZuMoxTakeNode empty("Empty");
        EXPECT_EQ((empty.*c.accessor)(), nullptr) << c.name;
        ExpectNotFound(empty, c.name);
    }
    for (const auto& c : kSourceAccessors)
        names.insert(c.name);
    // 72 accessors without parameters and 7 that take a source object. A new row in either table
    // has to raise this number.
    EXPECT_EQ(names.size(), 79u);
}

TEST(ZuMoxTakeNodeTest, ConstraintSourceChannelsAreNamedAfterTheInitialName)
{
    // For nodes "Model::" is removed from the initial name even when it is not at the front: "Pre
    // Model::Cube" gives "Pre Cube". A material loses "Material::" but keeps a "Model::" after it,
    // and the generic object keeps its whole name.
    const struct
    {
        int type;
        const char* initialName;
        const char* current;
        const char* channel;
    } sources[] = {
        {eMoxObjectNode, "Model::Cube", "Model::Renamed", "Cube"},
        {eMoxObjectNode, "Cube", "Model::Cube", "Cube"},
        {eMoxObjectNode, "Model::A/B", "Model::A/B", "A/B"}, // one step, '/' included
        {eMoxObjectNode, "Pre Model::Cube", "Model::Cube", "Pre Cube"},
        {eMoxObjectMaterial, "Material::Model::M", "Material::M", "Model::M"},
        {eMoxObjectGeneric, "Deformer::Skin", "Skin", "Deformer::Skin"},
    };
    for (const auto& source : sources) {
        KindObject object(source.type, source.initialName);
        // Renaming comes after construction, so the initial and the current name differ in most
        // rows. The channel must follow the initial one: the object now called "Model::Renamed" is
        // still found under "Cube".
        object.SetName(source.current);
        for (const auto& c : kSourceAccessors) {
            std::string what = std::string(c.name) + " " + source.initialName;
            ZuMoxTakeNode take("Default");
            std::string step = std::string(source.channel) + c.suffix;
            // The joined name goes in as one step, and only the offsets have a component node
            // below it.
            ZuFCurve* curve = c.component ? Build(take, {step.c_str(), c.component}) : Build(take, {step.c_str()});
            EXPECT_EQ((take.*c.accessor)(&object), curve) << what;
            EXPECT_EQ(take.GetErrorCode(), -1) << what;
            ZuMoxTakeNode empty("Empty");
            EXPECT_EQ((empty.*c.accessor)(&object), nullptr) << what;
            ExpectNotFound(empty, what);
        }
    }
    ZuMoxTakeNode take("Default");
    // A null source counts as a failed lookup, with the usual error.
    EXPECT_EQ(take.GetConstraintWeight(nullptr), nullptr);
    ExpectNotFound(take, "no source");
}

TEST(ZuMoxTakeNodeTest, PropertyCurvesByComponent)
{
    ZuMoxTakeNode take("Default");
    ZuFCurve* weight = Build(take, {"Weight"});
    ZuFCurve* offset[3] = {Build(take, {"Offset", "X"}), Build(take, {"Offset", "Y"}), Build(take, {"Offset", "Z"})};
    // "Offset" gets a curve of its own besides its three children. Component 0 must still give the
    // curve of "X" and not the one on the group.
    take.GetRootCurveNode()->Get(take.GetRootCurveNode()->FindName("Offset"))->SetFCurve(ZuFCurve::Create(), true);
    Build(take, {"Transform", "T", "X"});
    // The property "Lcl Translation" with component 1 has to lead here, although no node in this
    // tree bears that name.
    ZuFCurve* ty = Build(take, {"Transform", "T", "Y"});
    // This curve is a decoy. Neither the property "X" nor the property "Transform" may reach it:
    // the first because it is not a root channel, the second because "Transform" is not treated as
    // a property with components.
    Build(take, {"Transform", "X"});
    Build(take, {"Lcl Rotation", "X"}); // a root channel of that name is not the rotation
    ZuFCurve* slashed = Build(take, {"a/b"});

    // The handles differ in their name alone, so the name and the component decide the result.
    auto handle = [](const char* name) { return std::make_unique<ZuMoxCustomProperty>(nullptr, name, 2, "", 0); };
    // Components 0 to 2 stand for "X", "Y" and "Z". A property with a single curve answers to
    // component 0 only, so "Weight" with 1 fails, as do -1 and 3 on "Offset". Names match without
    // regard to case, and "T" fails because it lies below "Transform".
    const struct
    {
        const char* property;
        int component;
        ZuFCurve* found;
    } cases[] = {
        {"Weight", 0, weight},        {"Weight", 1, nullptr},   {"weight", 0, weight},
        {"Offset", 0, offset[0]},     {"Offset", 2, offset[2]}, {"Offset", 3, nullptr},
        {"Offset", -1, nullptr},      {"Lcl Translation", 1, ty}, {"Lcl Rotation", 0, nullptr},
        {"X", 0, nullptr},            {"T", 1, nullptr},        {"a/b", 0, slashed},
        {"Transform", 0, nullptr},    {"Missing", 0, nullptr},
    };
    for (const auto& c : cases) {
        auto h = handle(c.property);
        EXPECT_EQ(take.GetPropertyCurve(h.get(), c.component), c.found) << c.property << " " << c.component;
        if (!c.found)
            ExpectNotFound(take, c.property);
    }
    EXPECT_EQ(take.GetPropertyCurve(nullptr, 0), nullptr);
}

TEST(ZuMoxTakeNodeTest, CopiesOwnTheirCurves)
{
    ZuMoxTakeNode take("Walk");
    ZuFCurve* curve = Build(take, {"Transform", "T", "X"});
    AddKeys(curve, {{0, 1.0f}, {1, 2.0f}});
    // A default value unlike either key lets the checks below tell it apart from the keys.
    curve->SetDefaultValue(4.0f);
    // This lookup fails on purpose. It leaves an error in the source, so the -1 expected of the
    // copy shows that the error is not copied along.
    take.GetCurve("Missing");

    ZuMoxTakeNode copy(take);
    EXPECT_STREQ(copy.GetName(), "Walk");
    EXPECT_EQ(copy.GetErrorCode(), -1);
    ZuFCurve* copied = copy.GetTransformTX();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, curve);
    EXPECT_EQ(copied->KeyGetCount(), 2);
    EXPECT_EQ(copied->GetValue(), 4.0f);
    // Changing the copy and then reading the source shows that neither keys nor default value are
    // shared. If both takes used one curve, the source would now read 9 and 5.
    copied->KeySetValue(1, 9.0f);
    copied->SetDefaultValue(5.0f);
    EXPECT_EQ(curve->KeyGetValue(1), 2.0f);
    EXPECT_EQ(curve->GetValue(), 4.0f);
    copy.SetName("Run");
    EXPECT_STREQ(take.GetName(), "Walk");
}

TEST(ZuMoxTakeNodeTest, AnimationIntervalWidensByTheKeys)
{
    auto seconds = [](double s) {
        ZuTime t;
        t.SetFromSeconds(s);
        return t;
    };
    ZuMoxTakeNode take("Default");
    // A curve without keys adds nothing to the interval, so the call returns false and both times
    // must stay as the caller set them.
    Build(take, {"Weight"});
    ZuTime start = seconds(2);
    ZuTime stop = seconds(2.5);
    EXPECT_FALSE(take.GetAnimationInterval(&start, &stop));
    EXPECT_EQ(start, seconds(2));
    EXPECT_EQ(stop, seconds(2.5));

    // The keys span 1 to 2 and 1.5 to 3, and the caller brings in 2 to 2.5. The start becomes the
    // smallest of 2, 1 and 1.5, and the stop the largest of 2.5, 2 and 3, which gives 1 to 3.
    AddKeys(Build(take, {"Weight"}), {{1, 0.0f}, {2, 1.0f}});
    AddKeys(Build(take, {"Transform", "T", "X"}), {{1.5, 0.0f}, {3, 1.0f}});
    EXPECT_TRUE(take.GetAnimationInterval(&start, &stop));
    EXPECT_EQ(start, seconds(1));
    EXPECT_EQ(stop, seconds(3));
    // The times are read as well as written, so the caller must set both before the call. An
    // interval already wider than the keys, here -1 to 10, is left alone, yet the result is true
    // because keys were found.
    start = seconds(-1);
    stop = seconds(10);
    EXPECT_TRUE(take.GetAnimationInterval(&start, &stop));
    EXPECT_EQ(start, seconds(-1));
    EXPECT_EQ(stop, seconds(10));
    EXPECT_FALSE(take.GetAnimationInterval(nullptr, &stop));
}

TEST(ZuMoxTakeNodeTest, DestroyingATakeWithSharedChildrenMarksLeavesNothing)
{
    // The counter is static and shared by all curves in the process, so the test compares with its
    // value at the start and not with zero.
    int memory = ZuFCurve::GetKeyMemoryUsed();
    {
        auto take = std::make_unique<ZuMoxTakeNode>("Default");
        for (const char* part : {"T", "R", "S"})
            for (const char* component : {"X", "Y", "Z"})
                AddKeys(Build(*take, {"Transform", part, component}), {{0, 1.0f}, {1, 2.0f}});
        AddKeys(Build(*take, {"Group", "Inner", "Deep", "Leaf"}), {{0, 1.0f}});
        AddKeys(Build(*take, {"Weight"}), {{0, 1.0f}});
        Node* root = take->GetRootCurveNode();
        // The marks go on at different depths, after the tree is built: on "Group", on "Deep" two
        // levels below it, and on "R", the second child of "Transform". Nodes with keys therefore
        // lie both under marked parents and under unmarked ones.
        root->Get(root->FindName("Group"))->SetSharedChildren(true);
        root->Get(root->FindName("Group"))->Get(0)->Get(0)->SetSharedChildren(true);
        root->Get(root->FindName("Transform"))->Get(1)->SetSharedChildren(true);
        // Children added under a marked root get no parent.
        root->SetSharedChildren(true);
        // Unlike the nodes above, "Late" is added after its parent was marked, and its keys must
        // be freed as well.
        AddKeys(Build(*take, {"Late", "X"}), {{0, 1.0f}});
        // Without this check the comparison after the block would also hold if the counter never
        // moved.
        EXPECT_GT(ZuFCurve::GetKeyMemoryUsed(), memory);
    }
    EXPECT_EQ(ZuFCurve::GetKeyMemoryUsed(), memory);
}

// The Euler XYZ rotation of a row vector, written out: p * Rx * Ry * Rz.
ZugeTVector RotateByHand(const ZugeTVector& p, const ZugeTVector& degrees)
{
    // Each angle turns the two components of the other axes. For p = (0, 1, 0) and 90 degrees
    // about X, y becomes 1 * 0 - 0 * 1 = 0 and z becomes 1 * 1 + 0 * 0 = 1, so the result is (0,
    // 0, 1).
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = degrees[i] * 3.14159265358979323846 / 180.0;
    double x = p[0];
    double y = p[1] * std::cos(r[0]) - p[2] * std::sin(r[0]);
    double z = p[1] * std::sin(r[0]) + p[2] * std::cos(r[0]);
    // The result gets a new name because the old x is still needed for z2 on the next line. The
    // last turn, about Z, leaves z2 as it is.
    double x2 = x * std::cos(r[1]) + z * std::sin(r[1]);
    double z2 = -x * std::sin(r[1]) + z * std::cos(r[1]);
    double x3 = x2 * std::cos(r[2]) - y * std::sin(r[2]);
    double y3 = x2 * std::sin(r[2]) + y * std::cos(r[2]);
    return ZugeTVector(x3, y3, z2);
}

TEST(ZuMoxTakeNodeTest, RotatedTranslationMatchesTheHandWrittenRotation)
{
    // The seed is fixed so that a failing round can be repeated.
    std::mt19937 random(18);
    std::uniform_real_distribution<double> angle(-180.0, 180.0);
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    for (int round = 0; round < 20; ++round) {
        // Each round needs its own take, since Build would otherwise return the rotated curves of
        // the round before.
        ZuMoxTakeNode take("Default");
        ZuFCurve* curves[3] = {Build(take, {"Transform", "T", "X"}), Build(take, {"Transform", "T", "Y"}),
                               Build(take, {"Transform", "T", "Z"})};
        // X and Y share times 0 and 2, Z has its own, Y one more of its own.
        const double times[3][3] = {{0, 1, 2}, {0, 2, 2.5}, {0.5, 3, 4}};
        for (int i = 0; i < 3; ++i) {
            for (double t : times[i])
                AddKeys(curves[i], {{t, value(random)}});
            curves[i]->SetDefaultValue(value(random));
        }
        // The expected values come from the curves as they were.
        std::set<double> all = {0, 0.5, 1, 2, 2.5, 3, 4};
        ZugeTVector angles(angle(random), angle(random), angle(random));
        std::vector<ZugeTVector> expected;
        // The set runs in ascending order without repeats, so the position in expected is also the
        // key index after the rotation.
        for (double t : all) {
            ZuTime time;
            time.SetFromSeconds(t);
            // All three curves are evaluated at every time, even where one has no key. At 1 second
            // only X has a key, while Y is read between its keys at 0 and 2 and Z between those at
            // 0.5 and 3.
            expected.push_back(RotateByHand(
                ZugeTVector(curves[0]->Evaluate(time), curves[1]->Evaluate(time), curves[2]->Evaluate(time)), angles));
        }
        // The default values rotate together as one vector, apart from the keys.
        ZugeTVector defaults = RotateByHand(
            ZugeTVector(curves[0]->GetValue(), curves[1]->GetValue(), curves[2]->GetValue()), angles);

        ASSERT_TRUE(take.RotateTranslationCurves(angles));
        for (int i = 0; i < 3; ++i) {
            // Every curve ends up with a key at each of the 7 distinct times, whatever keys it had
            // before. This has to be an assertion that stops, because the loop below indexes all 7
            // keys.
            ASSERT_EQ(curves[i]->KeyGetCount(), int(all.size()));
            EXPECT_NEAR(curves[i]->GetValue(), defaults[i], 1e-4);
            int k = 0;
            for (double t : all) {
                ZuTime time;
                time.SetFromSeconds(t);
                // Times must match exactly. Values get a tolerance, since the hand-written
                // rotation is computed in double while the keys are set from float values.
                EXPECT_EQ(curves[i]->KeyGetTime(k), time);
                EXPECT_NEAR(curves[i]->KeyGetValue(k), expected[k][i], 1e-4) << "axis " << i << " at " << t;
                // The new keys are all expected to be alike: cubic, with automatic tangents and a
                // weight of one third.
                EXPECT_EQ(curves[i]->KeyGetInterpolation(k), ZuFCurveKey::eInterpolationCubic);
                EXPECT_EQ(curves[i]->KeyGetTangentMode(k), ZuFCurveKey::eTangentAuto);
                EXPECT_FLOAT_EQ(curves[i]->KeyGetRightTangentWeight(k), 1.0f / 3.0f);
                ++k;
            }
        }
    }
}

TEST(ZuMoxTakeNodeTest, RotationWithoutTheThreeCurvesChangesNothing)
{
    ZuMoxTakeNode take("Default");
    // Only "Z" is missing, so both other curves are found before the call can tell that it must
    // give up. A rotation begun too early would show on Y, whose default of 2 would turn into 2 *
    // cos(90) = 0.
    ZuFCurve* x = Build(take, {"Transform", "T", "X"});
    ZuFCurve* y = Build(take, {"Transform", "T", "Y"});
    AddKeys(x, {{0, 1.0f}});
    y->SetDefaultValue(2.0f);
    EXPECT_FALSE(take.RotateTranslationCurves(ZugeTVector(90, 0, 0)));
    EXPECT_EQ(x->KeyGetCount(), 1);
    EXPECT_EQ(x->KeyGetValue(0), 1.0f);
    EXPECT_EQ(y->GetValue(), 2.0f);
    ExpectNotFound(take, "Z");
}

} // namespace

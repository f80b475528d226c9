/*
 * Tests a scene node from the outside: the properties it lists, the channels of its takes, the
 * attribute it holds and what a copy takes over. Much of it checks links in both directions: a
 * write through a node's setter has to arrive in the property and in the curves of take 0, and a
 * write to a bound curve of take 0 has to arrive in the property. Two tables hold the expected
 * properties and transform curves of a fresh node, and the tests walk them row by row. One test
 * sets a scene-wide hook, which has to be cleared again before the test ends.
 */
#include "scene/ZuMoxNode.h"

#include "NodeFixture.h"
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxOpticalReference.h"
#include "scene/ZuMoxSceneKinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace scenetest;

namespace {

// Adds nothing to its base; it gives the tests below a suite name of their own, so that they can
// be filtered and reported together.
class ZuMoxNodeTest : public NodeTest
{
};

// Definition flags: animatable, enum texts, dynamic, object list.
constexpr unsigned kEnum = ZuPropertyFlags::EnumTextCallback;
// The test compares the whole flag word for equality, so a bit too many on a property fails its
// row just as a missing one does.
constexpr unsigned kList = ZuPropertyFlags::Dynamic | ZuPropertyFlags::List | ZuPropertyFlags::ObjectList;
constexpr unsigned kChannel = ZuPropertyFlags::Dynamic | ZuPropertyFlags::Animatable | ZuPropertyFlags::OwnedName;
// State bits, kept apart from the flags above: they are compared with GetState(), the flags with
// GetFlagWord().
constexpr unsigned kNotStored = ZuProperty::StateNotStored;
constexpr unsigned kAnimated = ZuProperty::StateAnimated;

// The expected look of one property. The position of a row is part of the expectation, because the
// test pairs row i with entry i of the node's list.
struct PropertyRow
{
    const char* name;
    int type;
    const char* dataType;
    unsigned flags;
    unsigned state;
    // One entry for each component to compare: three for a vector, one for a number, a bool or an
    // enum. It is empty for the two object lists, whose value is not read.
    std::vector<double> value;
};

// Has to stand above the table: objects at namespace scope in one file are constructed in the
// order of their definitions, and the rows copy these vectors while the table is built.
const std::vector<double> kZero3 = {0, 0, 0};
const std::vector<double> kFalse = {0};

// The holder's list as the files, writers and channels see it.
const PropertyRow kNodeProperties[] = {
    {"QuaternionInterpolate", ZuPropertyBool, "", 0, 0, kFalse},
    {"RotationOffset", ZuPropertyVector3D, "Vector", 0, 0, kZero3},
    {"RotationPivot", ZuPropertyVector3D, "Vector", 0, 0, kZero3},
    {"RotationPivotUpdateOffset", ZuPropertyVector3D, "Vector", 0, kNotStored, kZero3},
    {"ScalingOffset", ZuPropertyVector3D, "Vector", 0, 0, kZero3},
    {"ScalingPivot", ZuPropertyVector3D, "Vector", 0, 0, kZero3},
    {"ScalingPivotUpdateOffset", ZuPropertyVector3D, "Vector", 0, kNotStored, kZero3},
    {"TranslationActive", ZuPropertyBool, "", 0, 0, kFalse},
    {"TranslationMin", ZuPropertyVector3D, "Vector", 0, 0, kZero3},
    {"TranslationMax", ZuPropertyVector3D, "Vector", 0, 0, kZero3},
    {"TranslationMinX", ZuPropertyBool, "", 0, 0, kFalse},
    {"TranslationMinY", ZuPropertyBool, "", 0, 0, kFalse},
    {"TranslationMinZ", ZuPropertyBool, "", 0, 0, kFalse},
    {"TranslationMaxX", ZuPropertyBool, "", 0, 0, kFalse},
    {"TranslationMaxY", ZuPropertyBool, "", 0, 0, kFalse},
    {"TranslationMaxZ", ZuPropertyBool, "", 0, 0, kFalse},
    {"RotationOrder", ZuPropertyEnum, "", kEnum, 0, {0}},
    {"RotationSpaceForLimitOnly", ZuPropertyBool, "", 0, 0, kFalse},
    {"RotationStiffnessX", ZuPropertyDouble, "Number", 0, 0, {0}},
    {"RotationStiffnessY", ZuPropertyDouble, "Number", 0, 0, {0}},
    {"RotationStiffnessZ", ZuPropertyDouble, "Number", 0, 0, {0}},
    {"AxisLen", ZuPropertyDouble, "Number", 0, 0, {10}},
    {"PreRotation", ZuPropertyVector3D, "Vector", 0, 0, kZero3},
    {"PostRotation", ZuPropertyVector3D, "Vector", 0, 0, kZero3},
    {"RotationActive", ZuPropertyBool, "", 0, 0, kFalse},
    {"RotationMin", ZuPropertyVector3D, "Vector", 0, 0, kZero3},
    {"RotationMax", ZuPropertyVector3D, "Vector", 0, 0, kZero3},
    {"RotationMinX", ZuPropertyBool, "", 0, 0, kFalse},
    {"RotationMinY", ZuPropertyBool, "", 0, 0, kFalse},
    {"RotationMinZ", ZuPropertyBool, "", 0, 0, kFalse},
    {"RotationMaxX", ZuPropertyBool, "", 0, 0, kFalse},
    {"RotationMaxY", ZuPropertyBool, "", 0, 0, kFalse},
    {"RotationMaxZ", ZuPropertyBool, "", 0, 0, kFalse},
    {"InheritType", ZuPropertyEnum, "", kEnum, 0, {0}},
    {"ScalingActive", ZuPropertyBool, "", 0, 0, kFalse},
    {"ScalingMin", ZuPropertyVector3D, "Vector", 0, 0, kZero3},
    {"ScalingMax", ZuPropertyVector3D, "Vector", 0, 0, kZero3},
    {"ScalingMinX", ZuPropertyBool, "", 0, 0, kFalse},
    {"ScalingMinY", ZuPropertyBool, "", 0, 0, kFalse},
    {"ScalingMinZ", ZuPropertyBool, "", 0, 0, kFalse},
    {"ScalingMaxX", ZuPropertyBool, "", 0, 0, kFalse},
    {"ScalingMaxY", ZuPropertyBool, "", 0, 0, kFalse},
    {"ScalingMaxZ", ZuPropertyBool, "", 0, 0, kFalse},
    {"GeometricTranslation", ZuPropertyVector3D, "Vector", 0, 0, kZero3},
    {"GeometricRotation", ZuPropertyVector3D, "Vector", 0, 0, kZero3},
    {"GeometricScaling", ZuPropertyVector3D, "Vector", 0, 0, {1, 1, 1}},
    {"MinDampRangeX", ZuPropertyDouble, "Number", 0, 0, {0}},
    {"MinDampRangeY", ZuPropertyDouble, "Number", 0, 0, {0}},
    {"MinDampRangeZ", ZuPropertyDouble, "Number", 0, 0, {0}},
    {"MaxDampRangeX", ZuPropertyDouble, "Number", 0, 0, {0}},
    {"MaxDampRangeY", ZuPropertyDouble, "Number", 0, 0, {0}},
    {"MaxDampRangeZ", ZuPropertyDouble, "Number", 0, 0, {0}},
    {"MinDampStrengthX", ZuPropertyDouble, "Number", 0, 0, {0}},
    {"MinDampStrengthY", ZuPropertyDouble, "Number", 0, 0, {0}},
    {"MinDampStrengthZ", ZuPropertyDouble, "Number", 0, 0, {0}},
    {"MaxDampStrengthX", ZuPropertyDouble, "Number", 0, 0, {0}},
    {"MaxDampStrengthY", ZuPropertyDouble, "Number", 0, 0, {0}},
    {"MaxDampStrengthZ", ZuPropertyDouble, "Number", 0, 0, {0}},
    {"PreferedAngleX", ZuPropertyDouble, "Number", 0, 0, {0}},
    {"PreferedAngleY", ZuPropertyDouble, "Number", 0, 0, {0}},
    {"PreferedAngleZ", ZuPropertyDouble, "Number", 0, 0, {0}},
    {"LookAtProperty", ZuPropertyObject, "", kList, ZuProperty::StateListMark, {}},
    {"UpVectorProperty", ZuPropertyObject, "", kList, ZuProperty::StateListMark, {}},
    {"Show", ZuPropertyBool, "", 0, 0, {1}},
    {"NegativePercentShapeSupport", ZuPropertyBool, "", 0, 0, {1}},
    {"Lcl Translation", ZuPropertyVector3D, "Lcl Translation", kChannel, kAnimated, kZero3},
    {"Lcl Rotation", ZuPropertyVector3D, "Lcl Rotation", kChannel, kAnimated, kZero3},
    {"Lcl Scaling", ZuPropertyVector3D, "Lcl Scaling", kChannel, kAnimated, {1, 1, 1}},
    {"Visibility", ZuPropertyDouble, "Visibility", kChannel, kAnimated, {1}},
};

// Compares the list of a fresh node with the table, position by position. A property added,
// removed or moved in the holder shifts the entries after it, so the table must be changed at the
// same place.
TEST_F(ZuMoxNodeTest, ANewNodeListsItsPropertiesInHolderOrder)
{
    ZuMoxNode* node = Node("Cube");
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetName(), "Model::Cube");
    ZuArrayTemplate<ZuProperty*> list;
    node->FillPropertyList(list);
    // Has to stop the test on a mismatch: the loop indexes the table with the list's index, and a
    // longer list would read past the table's end.
    ASSERT_EQ(list.GetCount(), int(std::size(kNodeProperties)));
    for (int i = 0; i < list.GetCount(); ++i) {
        const PropertyRow& row = kNodeProperties[i];
        ZuProperty* property = list[i];
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(property->GetName(), row.name);
        EXPECT_EQ(property->GetType(), row.type);
        // May be null for a property without a data type, so the name is read behind a check.
        // Building a std::string makes the comparison one of text and not of pointers.
        ZuDataType* dataType = property->GetDataType();
        EXPECT_EQ(std::string(dataType ? dataType->GetName() : ""), row.dataType);
        EXPECT_EQ(property->GetFlagWord(), row.flags);
        EXPECT_EQ(property->GetState(), row.state);
        // Starts at -1, which no row expects, so a component that the read leaves unwritten cannot
        // pass for a 0.
        double values[4] = {-1, -1, -1, -1};
        if (!row.value.empty()) {
            ASSERT_TRUE(property->GetDoubleArray(values));
            for (size_t c = 0; c < row.value.size(); ++c)
                EXPECT_EQ(values[c], row.value[c]) << c;
        }
    }
}

TEST_F(ZuMoxNodeTest, EnumerationsHaveTheirTexts)
{
    ZuMoxNodeProperties* p = Node("Cube")->GetProperties();
    // The closing null is an expectation too: index 7, one past the last text, must give null, and
    // EXPECT_STREQ counts two nulls as equal.
    const char* const orders[] = {"Euler XYZ", "Euler XZY", "Euler YZX", "Euler YXZ",
                                  "Euler ZXY", "Euler ZYX", "Spheric XYZ", nullptr};
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(p->m_rotationOrder.GetEnumText(i), orders[i]) << i;
    const char* const inherit[] = {"RrSs", "RrSs", "Rrs", nullptr};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(p->m_inheritType.GetEnumText(i), inherit[i]) << i;
    // An index below the first text has to give null as well, not a read ahead of the list.
    EXPECT_EQ(p->m_inheritType.GetEnumText(-1), nullptr);
    // Values outside the enumerations are kept as a file gave them.
    p->m_rotationOrder.SetInt(40);
    EXPECT_EQ(p->m_rotationOrder.GetInt(), 40);
}

// Add tells the property holder of a node from that of an attribute: the null's handler is refused
// and the count stays 0, the target's holder is accepted. GetLookAtTarget then finds the way from
// the stored holder back to its node.
TEST_F(ZuMoxNodeTest, TargetListsTakeOnlyNodeHolders)
{
    ZuMoxNode* node = Node("Aim");
    ZuMoxNode* target = Node("Target");
    ZuMoxNull* null = m_manager->CreateNull();
    ZuMoxMemberObjectList& lookAt = node->GetProperties()->m_lookAt;
    EXPECT_FALSE(lookAt.Add(null->GetPropertyHandler()));
    EXPECT_EQ(lookAt.GetCount(), 0);
    EXPECT_TRUE(lookAt.Add(target->GetProperties()));
    EXPECT_EQ(node->GetLookAtTarget(), target);
    // The up vector has a list of its own, which filling the look-at list leaves empty, and an
    // empty list reads as a null target.
    EXPECT_EQ(node->GetUpVectorTarget(), nullptr);
}

} // namespace

namespace {

// A channel tree as text: each node's name, data type and layer type, its
// children in brackets.
std::string TreeText(const ZuFCurveNode* node)
{
    // A channel T with data type "Lcl Translation", layer type 1 and three plain children becomes
    // "T:Lcl Translation/1[X Y Z]". An unset data type and a layer type of 0 are left out, so a
    // plain leaf prints as its bare name. The function calls itself for the children, as deep as
    // the tree goes.
    std::string text = node->GetName();
    if (node->GetDataType())
        text += std::string(":") + node->GetDataTypeName();
    if (node->GetLayerType())
        text += "/" + std::to_string(node->GetLayerType());
    if (node->GetCount() > 0) {
        text += "[";
        // The blank goes in front of the children after the first, so none is left before the
        // closing bracket, where it would spoil an exact comparison.
        for (int i = 0; i < node->GetCount(); ++i)
            text += (i ? " " : "") + TreeText(node->Get(i));
        text += "]";
    }
    return text;
}

// One transform component of a take: the channel and component under which its curve is found, and
// the value and colour the curve has on a fresh node.
struct ChannelRow
{
    const char* channel;
    const char* component;
    float value;
    float color[3];
};

// Scaling starts at 1, translation and rotation at 0. The single 1 of a colour sits at the index
// of the axis, the same way for T, R and S.
const ChannelRow kChannels[] = {
    {"T", "X", 0.0f, {1, 0, 0}}, {"T", "Y", 0.0f, {0, 1, 0}}, {"T", "Z", 0.0f, {0, 0, 1}},
    {"R", "X", 0.0f, {1, 0, 0}}, {"R", "Y", 0.0f, {0, 1, 0}}, {"R", "Z", 0.0f, {0, 0, 1}},
    {"S", "X", 1.0f, {1, 0, 0}}, {"S", "Y", 1.0f, {0, 1, 0}}, {"S", "Z", 1.0f, {0, 0, 1}},
};

// Follows a value between properties and curves in both directions. Take 0 alone is bound to the
// properties, so a curve of another take can change without moving the node.
TEST_F(ZuMoxNodeTest, TakesHoldTheTransformAndVisibilityChannels)
{
    ZuMoxNode* node = Node("Cube");
    ASSERT_EQ(node->GetTakeNodeCount(), 1);
    EXPECT_STREQ(node->GetCurrentTakeNodeName(), "Default");
    ZuMoxTakeNode* take = node->GetTakeNode(0);
    // One text pins names, data types, layer types and the order of the channels together. The
    // root channel reads "Defaults", one letter more than the take's name "Default".
    EXPECT_EQ(TreeText(take->GetRootCurveNode()),
              "Defaults[Transform[T:Lcl Translation/1[X Y Z] R:Lcl Rotation/2[X Y Z] S:Lcl Scaling/3[X Y Z]] "
              "Visibility:Visibility/1]");
    for (const ChannelRow& row : kChannels) {
        SCOPED_TRACE(std::string(row.channel) + row.component);
        ZuFCurve* curve = take->GetCurve("Transform", row.channel, row.component);
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->GetValue(), row.value);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(curve->GetColor()[c], row.color[c]);
    }
    ZuFCurve* visibility = take->GetVisibility();
    ASSERT_NE(visibility, nullptr);
    EXPECT_EQ(visibility->GetValue(), 1.0f);
    EXPECT_EQ(visibility->GetColor()[0], 0.75f);
    // Nine transform components and the visibility are bound, in "Default" only.
    EXPECT_EQ(node->GetBindingCount(), 10);

    // A later take copies take 0: the same defaults, no binding.
    node->SetLocalTranslation(ZugeTVector(4, 5, 6));
    ZuMoxTakeNode* walk = node->CreateTakeNode("Walk");
    ASSERT_NE(walk, nullptr);
    // Walk was made after the translation became (4, 5, 6), so its curve starts at 4 and not at
    // the 0 of a fresh node.
    EXPECT_EQ(walk->GetTransformTX()->GetValue(), 4.0f);
    EXPECT_EQ(node->GetBindingCount(), 10);
    // The 9 goes to the unbound curve of Walk first, and the property has to stay at (4, 5, 6).
    // The same 9 on take 0 must then reach the property, and change its x alone.
    walk->GetTransformTX()->SetDefaultValue(9.0f);
    ExpectVector(node->GetLocalTranslation(), 4, 5, 6);
    take->GetTransformTX()->SetDefaultValue(9.0f);
    ExpectVector(node->GetLocalTranslation(), 9, 5, 6);
}

// Walk is made current so that the current take and take 0 are two different takes; with a single
// take the test could not tell which of them a setter wrote.
TEST_F(ZuMoxNodeTest, LocalScalingHasThreeWritePaths)
{
    ZuMoxNode* node = Node("Cube");
    node->CreateTakeNode("Walk");
    ASSERT_TRUE(node->SetCurrentTakeNode("Walk"));
    ZuProperty* scaling = node->GetProperties()->FindProperty("Lcl Scaling");
    ZuMoxTakeNode* take0 = node->GetTakeNode(0);
    ZuMoxTakeNode* walk = node->GetTakeNode(1);

    // The value alone leaves the curves as they are.
    const double two[3] = {2, 2, 2};
    // From here the property holds 2 while the curves of both takes still hold 1. The two sides
    // disagree until the node's setter below writes them together.
    scaling->SetDoubleArray(two);
    EXPECT_EQ(take0->GetTransformSX()->GetValue(), 1.0f);
    EXPECT_EQ(walk->GetTransformSX()->GetValue(), 1.0f);

    // Through the handle the current take and take 0 follow.
    node->SetLocalScaling(ZugeTVector(3, 4, 5));
    // The three numbers differ, so a value written to the wrong axis would show. One component is
    // read from each take, which proves that both were written.
    EXPECT_EQ(take0->GetTransformSY()->GetValue(), 4.0f);
    EXPECT_EQ(walk->GetTransformSZ()->GetValue(), 5.0f);
    ExpectVector(node->GetLocalScaling(), 3, 4, 5);

    // The default take's curve drives the property.
    take0->GetTransformSX()->SetDefaultValue(7.0f);
    // The curve of x moves x alone; y and z keep what the setter wrote.
    ExpectVector(node->GetLocalScaling(), 7, 4, 5);
}

// The flag setter writes m_show and the number together, the value setter leaves m_show alone. So
// 0.25 counts as visible, and a value of 0 hides the node although m_show stays true.
TEST_F(ZuMoxNodeTest, VisibilityWritesReachTheDefaultTake)
{
    const struct
    {
        bool useFlag;
        double value;
        bool show;
        bool visible;
    } writes[] = {{true, 0.0, false, false}, {true, 1.0, true, true}, {false, 0.25, true, true},
                  {false, 0.0, true, false}};
    for (const auto& write : writes) {
        // A fresh node for each row, so that no row sees the flag or the value an earlier one
        // left.
        ZuMoxNode* node = Node("Cube");
        if (write.useFlag)
            node->SetVisibility(write.value != 0.0);
        else
            node->SetVisibilityValue(write.value);
        EXPECT_EQ(node->GetVisibility(), write.visible);
        EXPECT_EQ(node->GetVisibilityValue(), write.value);
        EXPECT_EQ(node->GetProperties()->m_show.Get(), write.show);
        // What a writer stores and a reader takes back.
        EXPECT_EQ(node->GetTakeNode(0)->GetVisibility()->GetValue(), float(write.value));
    }
}

// Marks both evaluation caches as filled by hand, without evaluating anything, so that the
// clearing can be laid to the take switch alone.
TEST_F(ZuMoxNodeTest, ATakeSwitchInvalidatesTheEvaluationCaches)
{
    ZuMoxNode* node = Node("Cube");
    node->CreateTakeNode("Walk");
    // The unary plus turns each lambda into a plain function pointer; without it the three have
    // different types and the braced list has no element type to deduce. The third asks for a take
    // that does not exist. The result of a switch is not looked at, since the caches have to be
    // cleared in that case too.
    for (auto switchTake : {+[](ZuMoxNode* n) { return n->SetCurrentTakeNode("Walk"); },
                            +[](ZuMoxNode* n) { return n->SetCurrentTakeNode(0); },
                            +[](ZuMoxNode* n) { return n->SetCurrentTakeNode("Missing"); }}) {
        for (ZuMoxTransformEvalCache* cache : {&node->GetTimeEvalCache(), &node->GetDefaultEvalCache()}) {
            cache->mLocalValid = cache->mGlobalValid = true;
            // Any hint other than 0 would do: it tells a reset from hints that nobody touched.
            cache->mTranslationHint = cache->mRotationHint = cache->mScalingHint = 3;
        }
        switchTake(node);
        for (ZuMoxTransformEvalCache* cache : {&node->GetTimeEvalCache(), &node->GetDefaultEvalCache()}) {
            EXPECT_FALSE(cache->mLocalValid || cache->mGlobalValid);
            EXPECT_EQ(cache->mTranslationHint + cache->mRotationHint + cache->mScalingHint, 0);
        }
    }
    // Nothing in this test fills the writer caches, so after the switches their state still reads
    // -1, the value Copy is expected to leave as well.
    EXPECT_EQ(node->GetLocalWriterCache().mState, -1);
    EXPECT_EQ(node->GetGlobalWriterCache().mState, -1);
}

} // namespace

namespace {

// An attribute of any type code, and a marker type the test makes known.
class TypedAttribute : public ZuMoxNodeAttribute
{
public:
    // The tests create this attribute as a local variable and not through the manager, so a node
    // has to let go of it before it leaves its scope.
    TypedAttribute(int type, int markerType = -1) : ZuMoxNodeAttribute(nullptr), m_type(type), m_markerType(markerType)
    {
    }
    int GetAttributeType() const override { return m_type; }
    ZuString GetTypeName() const override { return ZuString("Typed"); }
    // Has the form the scene's mMarkerType hook asks for. The cast is unchecked, so while the hook
    // is set it must be handed nothing but TypedAttribute objects.
    static int MarkerType(const ZuMoxNodeAttribute* attribute)
    {
        return static_cast<const TypedAttribute*>(attribute)->m_markerType;
    }

    int m_type;
    // Stays -1 for an attribute that is no marker; it is read through MarkerType().
    int m_markerType;
};

// An attribute serves one node at a time, and SetNodeAttribute returns the attribute that was
// replaced. It returns null if the node held none or already holds the one given.
TEST_F(ZuMoxNodeTest, AttributesMoveBetweenNodes)
{
    ZuMoxNode* a = Node("A");
    ZuMoxNode* b = Node("B");
    // A node without any attribute already calls itself "Null", so this name does not prove that a
    // null attribute is there.
    EXPECT_STREQ(a->GetTypeName(), "Null");
    EXPECT_EQ(a->GetTypeNames().GetCount(), 1);
    EXPECT_STREQ(a->GetTypeNames().GetStringAt(0), "Null");

    ZuMoxSkeleton* bone = m_manager->CreateSkeleton();
    EXPECT_EQ(a->SetNodeAttribute(bone), nullptr);
    // Setting the attribute already held must not report it as replaced: a caller that destroys
    // what is returned would destroy the one in use.
    EXPECT_EQ(a->SetNodeAttribute(bone), nullptr);
    EXPECT_EQ(a->GetSkeleton(), bone);
    EXPECT_EQ(a->GetNull(), nullptr);
    EXPECT_EQ(bone->GetNode(), a);
    // The type name now follows the attribute, and a newly created skeleton reads as "Root".
    EXPECT_STREQ(a->GetTypeName(), "Root");
    // The attribute's properties follow the node's.
    ZuArrayTemplate<ZuProperty*> list;
    a->FillPropertyList(list);
    // 69 is the number of rows in kNodeProperties, so a property added to the node has to be
    // counted here too.
    EXPECT_EQ(list.GetCount(), 69 + bone->GetPropertyHandler()->GetPropertyCount());

    // The bone is not detached by hand: giving it to b takes it from a. The null returned means
    // that b held nothing before.
    EXPECT_EQ(b->SetNodeAttribute(bone), nullptr);
    EXPECT_EQ(a->GetNodeAttribute(), nullptr);
    EXPECT_EQ(b->GetSkeleton(), bone);
    EXPECT_EQ(bone->GetNode(), b);

    ZuMoxNull* null = m_manager->CreateNull();
    // The replaced bone is handed back detached but alive, as the next line still asks it for its
    // node.
    EXPECT_EQ(b->SetNodeAttribute(null), bone);
    EXPECT_EQ(bone->GetNode(), nullptr);
    EXPECT_EQ(b->GetNull(), null);

    // A camera switcher gives each take its channel, later takes through take 0.
    ZuMoxCameraSwitcher* switcher = m_manager->CreateCameraSwitcher();
    // Walk is made before the switcher is set and Run after it, so the channel has to reach takes
    // that exist as well as takes that come later.
    a->CreateTakeNode("Walk");
    a->SetNodeAttribute(switcher);
    a->CreateTakeNode("Run");
    for (int i = 0; i < a->GetTakeNodeCount(); ++i)
        EXPECT_NE(CurveAt(a->GetTakeNode(i), "Camera Index"), nullptr) << i;
    EXPECT_EQ(a->GetCameraSwitcher(), switcher);
    a->SetNodeAttribute(nullptr);
    EXPECT_EQ(CurveAt(a->GetTakeNode(0), "Camera Index"), nullptr);
    // A new take of a node with an attribute gets its channels.
    ZuMoxNode* c = Node("C");
    c->SetNodeAttribute(switcher);
    EXPECT_NE(CurveAt(c->GetTakeNode(0), "Camera Index"), nullptr);
}

// The expected modes depend on the attribute's type and, for markers, on the marker type: marker
// type 1 gives multi take 0 as a camera or light does, and 2 and 3 turn multi layer on.
TEST_F(ZuMoxNodeTest, AttributesSetTheLayerAndTakeModes)
{
    // This hook belongs to the scene code and not to the test, so it outlives the test unless the
    // last line clears it. The loop uses EXPECT and not ASSERT, which would return early and leave
    // later attributes to be cast to TypedAttribute.
    GetSceneLaterKinds().mMarkerType = &TypedAttribute::MarkerType;
    const struct
    {
        int type;
        int markerType;
        bool multiLayer;
        int multiTake;
    } cases[] = {
        {ZuMoxNodeAttribute::eNull, -1, false, 1},   {ZuMoxNodeAttribute::eMesh, -1, false, 1},
        {ZuMoxNodeAttribute::eCamera, -1, false, 0}, {ZuMoxNodeAttribute::eLight, -1, false, 0},
        {ZuMoxNodeAttribute::eMarker, 0, false, 1},  {ZuMoxNodeAttribute::eMarker, 1, false, 0},
        {ZuMoxNodeAttribute::eMarker, 2, true, 1},   {ZuMoxNodeAttribute::eMarker, 3, true, 1},
    };
    ZuMoxNode* node = Node("Marker");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.markerType);
        TypedAttribute attribute(c.type, c.markerType);
        // Both modes start from a value the row does not expect, the opposite flag and 7, so a
        // mode that SetNodeAttribute leaves alone fails the check.
        node->SetMultiLayer(!c.multiLayer);
        node->SetMultiTake(7);
        node->SetNodeAttribute(&attribute);
        EXPECT_EQ(node->GetMultiLayer(), c.multiLayer);
        EXPECT_EQ(node->GetMultiTake(), c.multiTake);
        EXPECT_EQ(node->GetGeometryAttribute(), c.type == ZuMoxNodeAttribute::eMesh ? &attribute : nullptr);
        EXPECT_EQ(node->GetAttributeOfType(c.type), &attribute);
        // Has to come before the end of the loop body, where the attribute is destroyed. It also
        // shows multi take going back to 1 after the 0 of a camera or light.
        node->SetNodeAttribute(nullptr);
        EXPECT_EQ(node->GetMultiTake(), 1);
    }
    GetSceneLaterKinds().mMarkerType = nullptr;
}

TEST_F(ZuMoxNodeTest, NodeAndAttributeNeverHoldAGoneOne)
{
    // The attribute goes first: the node lets go of it.
    ZuMoxNode* node = Node("A");
    ZuMoxSkeleton* bone = m_manager->CreateSkeleton();
    node->SetNodeAttribute(bone);
    EXPECT_TRUE(m_manager->DestroyNodeAttribute(bone));
    EXPECT_EQ(node->GetNodeAttribute(), nullptr);
    // The node goes first: the attribute survives, detached, and serves another.
    ZuMoxNull* null = m_manager->CreateNull();
    node->SetNodeAttribute(null);
    EXPECT_TRUE(m_manager->DestroyNode(node, false));
    // Asked after the node is gone: had the node not cleared this pointer while being destroyed,
    // the attribute would point to freed memory.
    EXPECT_EQ(null->GetNode(), nullptr);
    ZuMoxNode* other = Node("B");
    EXPECT_EQ(other->SetNodeAttribute(null), nullptr);
    EXPECT_EQ(other->GetNull(), null);
    // Teardown deletes attributes before nodes.
    Node("C")->SetNodeAttribute(m_manager->CreateSkeleton());
    // B still holds the null and C a skeleton here, so the teardown has to undo live links and not
    // just free loose objects.
    m_manager->DestroyAllObjects();
    EXPECT_EQ(m_manager->GetNodeCount(), 0);
}

// The source gets values that differ from those of a new node, so what Copy takes and what it
// leaves can be told apart. Takes and attribute are duplicated, not shared.
TEST_F(ZuMoxNodeTest, CopyTakesTheSourcesSettingsAndBindsItsDefaultTake)
{
    ZuMoxNode* source = Node("Source");
    ZuMoxNode* lookAt = Node("LookAt");
    ZuMoxNode* upVector = Node("UpVector");
    ASSERT_TRUE(source->SetLookAtTarget(lookAt));
    ASSERT_TRUE(source->SetUpVectorTarget(upVector));
    source->SetPostTargetRotation(ZugeTVector(1, 2, 3));
    source->SetUpTargetRotation(ZugeTVector(4, 5, 6));
    ZuMoxSkeleton* bone = m_manager->CreateSkeleton();
    source->SetNodeAttribute(bone);
    bone->SetSkeletonType(ZuMoxSkeleton::eLimbNode);
    source->SetVisibility(false);
    source->SetShadingMode(2);
    source->SetCullingMode(ZuMoxNode::eCullingClockwise);
    // Set after the attribute, because SetNodeAttribute writes both modes itself and would
    // overwrite them.
    source->SetMultiLayer(true);
    source->SetMultiTake(0);
    for (int set = 0; set < 2; ++set) {
        // Gives each pivot set and property a number of its own: the rotation pivot is 12 in set 0
        // and 22 in set 1, the pre-rotation 14 and 24. A mix-up of sets or of properties shows in
        // the number.
        double base = 10.0 * (set + 1);
        source->SetRotationOffset(set, ZugeTVector(base + 1, 0, 0));
        source->SetRotationPivot(set, ZugeTVector(base + 2, 0, 0));
        source->SetRotationPivotUpdateOffset(set, ZugeTVector(base + 3, 0, 0));
        source->SetPreRotation(set, ZugeTVector(base + 4, 0, 0));
        source->SetPostRotation(set, ZugeTVector(base + 5, 0, 0));
        source->SetScalingPivot(set, ZugeTVector(base + 6, 0, 0));
        source->SetScalingPivotUpdateOffset(set, ZugeTVector(base + 7, 0, 0));
        source->SetScalingOffset(set, ZugeTVector(base + 8, 0, 0));
        source->SetGeometricTranslation(set, ZugeTVector(base + 9, 0, 0));
        source->SetRotationOrder(set, eEulerZYX);
        source->SetPivotState(set, 0);
    }
    source->GetLimits()->GetRotationLimits().SetMax(ZugeTVector(90, 0, 0));
    source->GetLimits()->SetTranslationActive(true);
    source->SetLocalTranslation(ZugeTVector(7, 8, 9));
    // Made last, so that Walk copies a take 0 that already holds the translation and the
    // visibility.
    source->CreateTakeNode("Walk");

    ZuMoxNode* copy = Node("Copy");
    ZuMoxNull* null = m_manager->CreateNull();
    // The target starts with things Copy has to get rid of: an attribute of another kind, a take
    // named "Old", a cache marked valid and a writer state in use.
    copy->SetNodeAttribute(null);
    copy->CreateTakeNode("Old");
    copy->GetTimeEvalCache().mLocalValid = true;
    copy->GetLocalWriterCache().mState = 1;
    // Counted while the null is still attached. Copy destroys that null and makes one skeleton, so
    // the number must be the same afterwards.
    const int attributes = m_manager->GetNodeAttributeCount();
    EXPECT_EQ(&copy->Copy(*source), copy);

    // Taken.
    EXPECT_EQ(copy->GetLookAtTarget(), lookAt);
    ExpectVector(copy->GetPostTargetRotation(), 1, 2, 3);
    ExpectVector(copy->GetUpTargetRotation(), 4, 5, 6);
    ZuMoxSkeleton* copiedBone = copy->GetSkeleton();
    ASSERT_NE(copiedBone, nullptr);
    // It has to be a second skeleton: an attribute serves one node, so handing over the source's
    // own would take it from the source.
    EXPECT_NE(copiedBone, bone);
    EXPECT_EQ(copiedBone->GetSkeletonType(), int(ZuMoxSkeleton::eLimbNode));
    EXPECT_EQ(bone->GetNode(), source);
    // The replaced null was destroyed by the manager.
    EXPECT_EQ(m_manager->GetNodeAttributeCount(), attributes);
    EXPECT_FALSE(copy->GetVisibility());
    EXPECT_EQ(copy->GetShadingMode(), 2);
    EXPECT_EQ(copy->GetCullingMode(), int(ZuMoxNode::eCullingClockwise));
    EXPECT_TRUE(copy->GetMultiLayer());
    EXPECT_EQ(copy->GetMultiTake(), 0);
    for (int set = 0; set < 2; ++set) {
        SCOPED_TRACE(set);
        double base = 10.0 * (set + 1);
        EXPECT_EQ(copy->GetRotationOffset(set)[0], base + 1);
        EXPECT_EQ(copy->GetRotationPivot(set)[0], base + 2);
        EXPECT_EQ(copy->GetRotationPivotUpdateOffset(set)[0], base + 3);
        EXPECT_EQ(copy->GetPreRotation(set)[0], base + 4);
        EXPECT_EQ(copy->GetPostRotation(set)[0], base + 5);
        EXPECT_EQ(copy->GetScalingPivot(set)[0], base + 6);
        EXPECT_EQ(copy->GetScalingPivotUpdateOffset(set)[0], base + 7);
        // Not taken.
        EXPECT_EQ(copy->GetScalingOffset(set)[0], 0);
        EXPECT_EQ(copy->GetGeometricTranslation(set)[0], 0);
        ERotationOrder order;
        copy->GetRotationOrder(set, order);
        EXPECT_EQ(order, eEulerXYZ);
        // Starts at -1, which is neither the source's 0 nor the expected 1, so a getter that
        // writes nothing is noticed.
        int state = -1;
        copy->GetPivotState(set, state);
        EXPECT_EQ(state, 1);
    }
    // 12 is the rotation pivot of set 0, 10 + 2. The transform state follows that set and not set
    // 1, which holds 22.
    EXPECT_EQ(copy->GetTransformState().mRotationPivot[0], 12);
    EXPECT_EQ(copy->GetLimits()->GetRotationLimits().GetMax()[0], 90);
    EXPECT_TRUE(copy->GetLimits()->GetTranslationActive());
    // The limits are copied, but their link back to a node has to stay with the copy and not lead
    // to the source.
    EXPECT_EQ(copy->GetLimits()->GetNode(), copy);
    EXPECT_FALSE(copy->GetTimeEvalCache().mLocalValid);
    EXPECT_EQ(copy->GetLocalWriterCache().mState, -1);
    EXPECT_EQ(copy->GetUpVectorTarget(), nullptr);
    // Neither target is a child.
    EXPECT_EQ(copy->GetChildCount(), 0);

    // The takes are the source's, and the default one drives the copy.
    ASSERT_EQ(copy->GetTakeNodeCount(), 2);
    EXPECT_STREQ(copy->GetTakeNode(1)->GetName(), "Walk");
    ExpectVector(copy->GetLocalTranslation(), 7, 8, 9);
    EXPECT_EQ(copy->GetVisibilityValue(), 0.0);
    // Ten again: nine transform components and the visibility of the new take 0. Bindings of the
    // replaced takes must not stay in the count.
    EXPECT_EQ(copy->GetBindingCount(), 10);
    // Changes a curve of the copy and then looks at both nodes: the copy moves, the source stays,
    // so they share no curve.
    copy->GetTakeNode(0)->GetTransformTX()->SetDefaultValue(11.0f);
    ExpectVector(copy->GetLocalTranslation(), 11, 8, 9);
    ExpectVector(source->GetLocalTranslation(), 7, 8, 9);
    copy->GetTakeNode(0)->GetVisibility()->SetDefaultValue(1.0f);
    EXPECT_TRUE(copy->GetVisibility());
}

TEST_F(ZuMoxNodeTest, CopyMakesOrDropsTheAttributeByTheSourcesKind)
{
    // A camera switcher is made for a node that holds none, and replaces
    // what it holds; the names come with it, the index with the takes.
    ZuMoxNode* source = Node("Switcher");
    ZuMoxCameraSwitcher* switcher = m_manager->CreateCameraSwitcher();
    source->SetNodeAttribute(switcher);
    switcher->AddCameraName("Model::Left");
    switcher->AddCameraName("Model::Right");
    CurveAt(source->GetTakeNode(0), "Camera Index")->SetDefaultValue(2.0f);
    // The skeleton is made once, while the list is built, so it exists in both rounds. The casts
    // give the two entries one type, which the braced list needs.
    for (ZuMoxNodeAttribute* held : {static_cast<ZuMoxNodeAttribute*>(nullptr),
                                     static_cast<ZuMoxNodeAttribute*>(m_manager->CreateSkeleton())}) {
        SCOPED_TRACE(held ? "skeleton" : "none");
        ZuMoxNode* copy = Node("Copy");
        copy->SetNodeAttribute(held);
        int attributes = m_manager->GetNodeAttributeCount();
        copy->Copy(*source);
        ZuMoxCameraSwitcher* made = copy->GetCameraSwitcher();
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made, switcher);
        // With nothing held, one switcher is added. With a skeleton held, one attribute is
        // destroyed and one made, which leaves the number as it was.
        EXPECT_EQ(m_manager->GetNodeAttributeCount(), attributes + (held ? 0 : 1));
        ASSERT_EQ(made->GetCameraNameCount(), 2);
        EXPECT_STREQ(made->GetCameraName(1), "Model::Right");
        EXPECT_EQ(made->GetDefaultCameraIndex(), 2);
        // Copied again into the switcher it holds: names replaced, not added.
        copy->Copy(*source);
        EXPECT_EQ(copy->GetCameraSwitcher(), made);
        EXPECT_EQ(made->GetCameraNameCount(), 2);
    }
    // No attribute, an unidentified one or an optical reference: the copy
    // loses its attribute, which the manager destroys.
    ZuMoxOpticalReference* reference = m_manager->CreateOpticalReference();
    // A local object the manager does not own, so the manager's count does not include it.
    TypedAttribute unidentified(ZuMoxNodeAttribute::eUnidentified);
    ZuMoxNode* plain = Node("Plain");
    for (ZuMoxNodeAttribute* sourceAttribute :
         {static_cast<ZuMoxNodeAttribute*>(nullptr), static_cast<ZuMoxNodeAttribute*>(reference),
          static_cast<ZuMoxNodeAttribute*>(&unidentified)}) {
        plain->SetNodeAttribute(sourceAttribute);
        ZuMoxNode* copy = Node("Copy");
        copy->SetNodeAttribute(m_manager->CreateNull());
        int attributes = m_manager->GetNodeAttributeCount();
        copy->Copy(*plain);
        EXPECT_EQ(copy->GetNodeAttribute(), nullptr);
        // One less: the copy's null is destroyed, while the source's own attribute stays where it
        // is.
        EXPECT_EQ(m_manager->GetNodeAttributeCount(), attributes - 1);
    }
    // The loop leaves the local attribute on this node, which outlives the test body; it has to be
    // detached before the local goes.
    plain->SetNodeAttribute(nullptr);
    // A copy of itself changes nothing.
    EXPECT_EQ(&source->Copy(*source), source);
    // A copy that drops the target's attribute first would here destroy the switcher it is about
    // to read.
    EXPECT_EQ(source->GetCameraSwitcher(), switcher);
}

} // namespace

/*
 * Tests four node attributes: null, skeleton, camera switcher and optical reference. The first two
 * keep their values in a property holder along with marks telling whether a value was ever set,
 * and for the skeleton the type decides which values can be written. The camera switcher keeps its
 * index in curves on the takes of the node it is connected to, so its tests follow connecting,
 * adding takes and disconnecting. The optical reference has neither properties nor channels. Most
 * attributes here are built as locals with a null argument and are never attached to a node.
 */
#include "scene/ZuMoxNodeAttribute.h"

#include "SceneFixture.h"
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxNull.h"
#include "scene/ZuMoxOpticalReference.h"
#include "scene/ZuMoxSkeleton.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

using namespace scenetest;

namespace {

using Names = std::vector<std::string>;

// Copies the list into a vector, so that one comparison covers count, order and text and a failure
// prints both sides.
Names NamesOf(const ZuStringList& list)
{
    Names names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(list.GetStringAt(i));
    return names;
}

// The names come in the order in which the attribute fills its list, so tests using this also fix
// that order.
Names PropertyNames(ZuMoxNodeAttribute& attribute)
{
    ZuArrayTemplate<ZuProperty*> list;
    attribute.FillPropertyList(list);
    Names names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(list[i]->GetName());
    return names;
}

// Comes before SceneTest among the bases, and bases are constructed in that order, so both class
// ids are requested before SceneTest's set-up.
struct AttributeClasses
{
    AttributeClasses()
    {
        ZuMoxNullProperties::ClassId();
        ZuMoxSkeletonProperties::ClassId();
    }
};

class ZuMoxNodeAttributeTest : public AttributeClasses, public SceneTest
{
};

TEST_F(ZuMoxNodeAttributeTest, NullKeepsItsSizeAndWhetherItWasSet)
{
    ZuMoxNull null(nullptr);
    EXPECT_EQ(null.GetAttributeType(), ZuMoxNodeAttribute::eNull);
    EXPECT_EQ(std::string(null.GetTypeName()), "Null");
    EXPECT_EQ(NamesOf(null.GetTypeNames()), Names({"Null"}));
    EXPECT_EQ(PropertyNames(null), Names({"Size"}));
    EXPECT_EQ(null.GetSize(), 100.0);
    EXPECT_EQ(ZuMoxNull::GetDefaultSize(), 100.0);
    EXPECT_FALSE(null.IsSizeSet());
    // Setting the value it already has still counts as setting. The mark is separate from the
    // value and cannot be worked out by comparing with the default.
    null.SetSize(100.0);
    EXPECT_TRUE(null.IsSizeSet());
    null.SetSize(7.5);
    // The setter writes through to the property in the holder; there is no second copy of the size
    // to keep in step.
    EXPECT_EQ(null.GetPropertyHandler()->m_size.Get(), 7.5);
    null.Reset();
    EXPECT_EQ(null.GetSize(), 100.0);
    EXPECT_FALSE(null.IsSizeSet());

    // Assignment resets, then takes the other's size and mark.
    const struct
    {
        bool set;
        double size;
    } sources[] = {{true, 3.0}, {false, 100.0}, {true, 100.0}};
    for (const auto& source : sources) {
        ZuMoxNull from(nullptr);
        if (source.set)
            from.SetSize(source.size);
        // The target starts at 42 with its mark set, so anything left over would show. The rows
        // with 100 differ only in the mark: the second must clear it, the third must keep it
        // although the size equals the default.
        ZuMoxNull to(nullptr);
        to.SetSize(42.0);
        to = from;
        EXPECT_EQ(to.GetSize(), source.size);
        EXPECT_EQ(to.IsSizeSet(), source.set);
    }
    null = null;
    EXPECT_EQ(null.GetSize(), 100.0);
}

TEST_F(ZuMoxNodeAttributeTest, SkeletonValuesFollowItsType)
{
    const ZugeRGBVector red(1.0, 0.0, 0.0, 1.0);
    // What each type allows. Type 3 is named like the root, type 0, and has the same type names.
    // Only type 1 has a length; types 1 and 2 have a colour. Values outside 0 to 3 give an empty
    // name and an empty list, but are still stored as they are.
    const struct
    {
        int type;
        const char* typeName;
        Names typeNames;
        bool hasLength;
        bool hasColor;
    } types[] = {
        {0, "Root", {"Null", "Skeleton", "Root"}, false, false},
        {1, "Limb", {"Skeleton"}, true, true},
        {2, "LimbNode", {"Skeleton"}, false, true},
        {3, "Root", {"Null", "Skeleton", "Root"}, false, false},
        {-1, "", {}, false, false},
        {4, "", {}, false, false},
        {INT_MAX, "", {}, false, false},
    };
    for (const auto& t : types) {
        SCOPED_TRACE(t.type);
        ZuMoxSkeleton skeleton(nullptr);
        ZuMoxSkeletonProperties* holder = skeleton.GetPropertyHandler();
        EXPECT_FALSE(skeleton.IsSkeletonTypeSet());
        skeleton.SetSkeletonType(t.type);
        EXPECT_EQ(skeleton.GetSkeletonType(), t.type);
        EXPECT_TRUE(skeleton.IsSkeletonTypeSet());
        EXPECT_EQ(std::string(skeleton.GetTypeName()), t.typeName);
        EXPECT_EQ(NamesOf(skeleton.GetTypeNames()), t.typeNames);
        // Only limbs and limb nodes write their colour to files.
        EXPECT_EQ(holder->m_color.IsStateFlagSet(ZuProperty::StateNotStored), !t.hasColor);
        // The setter reports whether the type has the value. When it has not, as for type 2 and
        // the length, it returns false and leaves both value and mark alone: 5.0 is refused and
        // 1.0 is still read.
        EXPECT_EQ(skeleton.SetLimbLength(5.0), t.hasLength);
        EXPECT_EQ(skeleton.GetLimbLength(), t.hasLength ? 5.0 : 1.0);
        EXPECT_EQ(skeleton.IsLimbLengthSet(), t.hasLength);
        EXPECT_EQ(skeleton.SetLimbColor(red), t.hasColor);
        EXPECT_EQ(skeleton.GetLimbColor(), t.hasColor ? red : ZuMoxSkeleton::GetDefaultLimbColor());
        EXPECT_EQ(skeleton.IsLimbColorSet(), t.hasColor);
        // Size does not depend on the type; even the out-of-range types accept it.
        EXPECT_TRUE(skeleton.SetSize(9.0));
        EXPECT_EQ(skeleton.GetSize(), 9.0);
        EXPECT_TRUE(skeleton.IsSizeSet());

        skeleton.Reset();
        EXPECT_EQ(skeleton.GetSkeletonType(), 0);
        EXPECT_EQ(skeleton.GetSize(), 100.0);
        EXPECT_EQ(skeleton.GetLimbLength(), 1.0);
        EXPECT_EQ(skeleton.GetLimbColor(), ZugeRGBVector(0.8, 0.8, 0.8, 1.0));
        // Reset makes the skeleton a root again, so the colour has to go back to not being stored,
        // even after a limb had cleared that flag.
        EXPECT_TRUE(holder->m_color.IsStateFlagSet(ZuProperty::StateNotStored));
        EXPECT_FALSE(skeleton.IsSkeletonTypeSet() || skeleton.IsSizeSet() || skeleton.IsLimbLengthSet() ||
                     skeleton.IsLimbColorSet());
    }
}

TEST_F(ZuMoxNodeAttributeTest, SkeletonStartsAsADefaultRoot)
{
    ZuMoxSkeleton skeleton(nullptr);
    EXPECT_EQ(skeleton.GetAttributeType(), ZuMoxNodeAttribute::eSkeleton);
    EXPECT_EQ(skeleton.GetSkeletonType(), ZuMoxSkeleton::GetDefaultSkeletonType());
    EXPECT_EQ(skeleton.GetSize(), ZuMoxSkeleton::GetDefaultSize());
    EXPECT_EQ(skeleton.GetLimbLength(), ZuMoxSkeleton::GetDefaultLimbLength());
    EXPECT_EQ(skeleton.GetLimbColor(), ZuMoxSkeleton::GetDefaultLimbColor());
    // Each of the three properties is listed although a root accepts neither length nor colour;
    // the type limits the setters, not the list.
    EXPECT_EQ(PropertyNames(skeleton), Names({"Size", "LimbLength", "Color"}));
    ZuMoxSkeletonProperties* holder = skeleton.GetPropertyHandler();
    EXPECT_TRUE(holder->m_limbLength.IsStateFlagSet(ZuProperty::StateListMark));
    EXPECT_TRUE(holder->m_color.IsStateFlagSet(ZuProperty::StateNotStored));
    EXPECT_EQ(holder->m_color.GetType(), ZuPropertyColorRGB);
    EXPECT_EQ(holder->m_size.GetType(), ZuPropertyDouble);
}

TEST_F(ZuMoxNodeAttributeTest, SkeletonCopiesTakeWhatTheOthersTypeHasAndAllItsMarks)
{
    const ZugeRGBVector blue(0.0, 0.0, 1.0, 1.0);
    ZuMoxSkeleton limb(nullptr);
    limb.SetSkeletonType(ZuMoxSkeleton::eLimb);
    limb.SetLimbLength(4.0);
    limb.SetLimbColor(blue);
    limb.SetSize(20.0);
    // A limb turned root keeps its length and the mark of it.
    ZuMoxSkeleton formerLimb(nullptr);
    formerLimb.SetSkeletonType(ZuMoxSkeleton::eLimb);
    formerLimb.SetLimbLength(6.0);
    // Turning it back into a root leaves the length mark behind, which gives a source whose marks
    // and type disagree.
    formerLimb.SetSkeletonType(ZuMoxSkeleton::eRoot);
    ZuMoxSkeleton untouched(nullptr);
    // The marks stand in the order limb length, size, limb colour, type. For the former limb the
    // copy reads the default length 1.0 and not 6.0, because a root has no length, yet its length
    // mark is still true. Values are thus copied by what the source's type has, marks regardless
    // of it.
    const struct
    {
        const char* name;
        const ZuMoxSkeleton* from;
        int type;
        double size;
        double length;
        ZugeRGBVector color;
        bool marks[4];
    } cases[] = {
        {"limb", &limb, 1, 20.0, 4.0, blue, {true, true, true, true}},
        {"former limb", &formerLimb, 0, 100.0, 1.0, ZuMoxSkeleton::GetDefaultLimbColor(), {true, false, false, true}},
        {"untouched", &untouched, 0, 100.0, 1.0, ZuMoxSkeleton::GetDefaultLimbColor(), {false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZuMoxSkeleton to(nullptr);
        // The target starts as a limb with its own length and colour, so a value that assignment
        // failed to reset would be seen: the copy of an untouched skeleton must read 1.0, not 2.0.
        to.SetSkeletonType(ZuMoxSkeleton::eLimb);
        to.SetLimbLength(2.0);
        to.SetLimbColor(ZugeRGBVector(1, 1, 0, 1));
        to = *c.from;
        EXPECT_EQ(to.GetSkeletonType(), c.type);
        EXPECT_EQ(to.GetSize(), c.size);
        EXPECT_EQ(to.GetLimbLength(), c.length);
        EXPECT_EQ(to.GetLimbColor(), c.color);
        EXPECT_EQ(to.IsLimbLengthSet(), c.marks[0]);
        EXPECT_EQ(to.IsSizeSet(), c.marks[1]);
        EXPECT_EQ(to.IsLimbColorSet(), c.marks[2]);
        EXPECT_EQ(to.IsSkeletonTypeSet(), c.marks[3]);
        // The flag has to follow the copied type. The target was a limb and had it cleared, so
        // becoming a root must set it again.
        EXPECT_EQ(to.GetPropertyHandler()->m_color.IsStateFlagSet(ZuProperty::StateNotStored), c.type != 1);
    }
}

TEST_F(ZuMoxNodeAttributeTest, CameraSwitcherGivesEveryTakeItsCameraIndex)
{
    // Declared before the switcher, so it outlives it. With the default take it has three takes, 0
    // to 2.
    TestContainer box;
    box.CreateTakeNode("Take 1");
    box.CreateTakeNode("Take 2");
    ZuMoxCameraSwitcher switcher(nullptr);
    EXPECT_EQ(switcher.GetAttributeType(), ZuMoxNodeAttribute::eCameraSwitcher);
    EXPECT_EQ(std::string(switcher.GetTypeName()), "");
    EXPECT_EQ(NamesOf(switcher.GetTypeNames()), Names());
    EXPECT_EQ(PropertyNames(switcher), Names());
    // Detached, the index reads 0 and cannot be written.
    switcher.SetDefaultCameraIndex(4);
    EXPECT_EQ(switcher.GetDefaultCameraIndex(), 0);

    // Connecting creates a "Camera Index" curve in each take already there, starting at 1.
    switcher.ConnectToNode(&box);
    EXPECT_EQ(switcher.GetNode(), &box);
    for (int i = 0; i < 3; ++i) {
        ZuFCurve* curve = CurveAt(box.GetTakeNode(i), "Camera Index");
        ASSERT_NE(curve, nullptr) << i;
        EXPECT_EQ(curve->GetValue(), 1.0f) << i;
    }
    EXPECT_EQ(switcher.GetDefaultCameraIndex(), 1);
    // A take made while the switcher is connected gets the channel too, without connecting again.
    box.CreateTakeNode("Take 3");
    ASSERT_NE(CurveAt(box.GetTakeNode(3), "Camera Index"), nullptr);

    // Writes to take 0 only: take 1 keeps its 1.
    switcher.SetDefaultCameraIndex(3);
    EXPECT_EQ(switcher.GetDefaultCameraIndex(), 3);
    EXPECT_EQ(CurveAt(box.GetTakeNode(0), "Camera Index")->GetValue(), 3.0f);
    EXPECT_EQ(CurveAt(box.GetTakeNode(1), "Camera Index")->GetValue(), 1.0f);
    // Defaults from files: truncated toward zero within the range of int.
    const struct
    {
        float stored;
        int index;
    } defaults[] = {{2.7f, 2}, {-2.7f, -2}, {NAN, 0}, {1e30f, INT_MAX}, {-1e30f, INT_MIN}, {INFINITY, INT_MAX}};
    // 2.7 gives 2 and -2.7 gives -2, where rounding down would give -3. Casting NaN, an infinity
    // or 1e30 straight to int is undefined in C++, so these need handling before the cast: NaN
    // becomes 0 and the others stop at the nearest limit of int.
    for (const auto& d : defaults) {
        CurveAt(box.GetTakeNode(0), "Camera Index")->SetDefaultValue(d.stored);
        EXPECT_EQ(switcher.GetDefaultCameraIndex(), d.index) << d.stored;
    }

    switcher.DisconnectFromNode();
    EXPECT_EQ(switcher.GetNode(), nullptr);
    // Four takes now, including the one added while connected; none may keep the channel.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(CurveAt(box.GetTakeNode(i), "Camera Index"), nullptr) << i;
    // A second disconnect has nothing to do.
    switcher.DisconnectFromNode();

    // A node whose take 0 lost the channel reads 0 and gains none.
    switcher.ConnectToNode(&box);
    switcher.RemoveTakeChannels(box.GetTakeNode(0));
    EXPECT_EQ(switcher.GetDefaultCameraIndex(), 0);
    switcher.SetDefaultCameraIndex(2);
    EXPECT_EQ(CurveAt(box.GetTakeNode(0), "Camera Index"), nullptr);
    switcher.DisconnectFromNode();
    // Connecting to null is accepted and leaves the switcher without a node.
    switcher.ConnectToNode(nullptr);
    EXPECT_EQ(switcher.GetNode(), nullptr);
}

TEST_F(ZuMoxNodeAttributeTest, CameraSwitcherNamesAreOwnedCopies)
{
    ZuMoxCameraSwitcher switcher(nullptr);
    // Long enough to show a name being cut to a short fixed buffer.
    const std::string longName(300, 'c');
    EXPECT_EQ(switcher.AddCameraName("Producer Perspective"), 0);
    EXPECT_EQ(switcher.AddCameraName(longName.c_str()), 1);
    // A null name is not refused: it takes index 2 and reads back as an empty string.
    EXPECT_EQ(switcher.AddCameraName(nullptr), 2);
    EXPECT_EQ(switcher.GetCameraNameCount(), 3);
    EXPECT_STREQ(switcher.GetCameraName(0), "Producer Perspective");
    EXPECT_EQ(std::string(switcher.GetCameraName(1)), longName);
    EXPECT_STREQ(switcher.GetCameraName(2), "");
    EXPECT_EQ(switcher.GetCameraName(-1), nullptr);
    EXPECT_EQ(switcher.GetCameraName(3), nullptr);

    ZuMoxCameraSwitcher copy(nullptr);
    copy.AddCameraName("Own");
    copy.CopyCameraNames(switcher);
    // The source is emptied before the copy is read, so the copy has to own its strings. Copying
    // appends: one name of its own and three copied make 4.
    switcher.ClearCameraNames();
    EXPECT_EQ(switcher.GetCameraNameCount(), 0);
    EXPECT_EQ(switcher.GetCameraName(0), nullptr);
    ASSERT_EQ(copy.GetCameraNameCount(), 4);
    EXPECT_STREQ(copy.GetCameraName(0), "Own");
    EXPECT_STREQ(copy.GetCameraName(1), "Producer Perspective");
    EXPECT_EQ(std::string(copy.GetCameraName(2)), longName);
    // Copying from itself appends each name once.
    copy.CopyCameraNames(copy);
    // The four names present at the start are appended to themselves, making 8, and index 5 is the
    // second copy of name 1. A loop that kept reading the growing count would not end.
    ASSERT_EQ(copy.GetCameraNameCount(), 8);
    EXPECT_STREQ(copy.GetCameraName(5), "Producer Perspective");
}

TEST_F(ZuMoxNodeAttributeTest, OpticalReferenceIsAMarkerKind)
{
    TestContainer box;
    ZuMoxOpticalReference reference(nullptr);
    EXPECT_EQ(reference.GetAttributeType(), ZuMoxNodeAttribute::eOpticalReference);
    EXPECT_EQ(std::string(reference.GetTypeName()), "Optical");
    // The kind "Marker" shows only in the list of type names; the type name itself is "Optical".
    EXPECT_EQ(NamesOf(reference.GetTypeNames()), Names({"Marker"}));
    EXPECT_EQ(PropertyNames(reference), Names());
    // No channels: connecting changes no take.
    int children = box.GetDefaultTakeNode()->GetRootCurveNode()->GetCount();
    reference.ConnectToNode(&box);
    EXPECT_EQ(reference.GetNode(), &box);
    EXPECT_EQ(box.GetDefaultTakeNode()->GetRootCurveNode()->GetCount(), children);
    reference.DisconnectFromNode();
    EXPECT_EQ(box.GetDefaultTakeNode()->GetRootCurveNode()->GetCount(), children);
}

} // namespace

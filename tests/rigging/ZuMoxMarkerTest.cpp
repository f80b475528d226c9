/*
 * Checks a marker attribute whose type decides which animation channels it keeps on its node.
 * Changing the type of an attached marker rebuilds the channels in every take: an optical marker
 * adds occlusion, an IK effector adds two reach channels, and the other types tested add none. The
 * GetDefault and SetDefault accessors work on take 0 and read 0 when the type, the node or the
 * channel doesn't fit. Look, size, colour, label and pivot are plain properties. Copy carries the
 * type and these properties over, except the pivot, and builds no channels.
 */
#include "rigging/ZuMoxMarker.h"

#include "RiggingFixture.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "objects/ZuDataType.h"
#include "scene/ZuMoxSceneKinds.h"

#include <gtest/gtest.h>

#include <string>

using namespace riggingtest;

namespace {

class ZuMoxMarkerTest : public RiggingTest
{
};

TEST_F(ZuMoxMarkerTest, HolderListsItsFivePropertiesWithTheirTypesAndDefaults)
{
    ZuMoxMarker marker(m_manager);
    ZuMoxMarkerProperties* holder = marker.GetProperties();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(std::string(holder->GetClassName()), "ZuMoxMarkerProperties");
    EXPECT_TRUE(holder->IsA(ZuObject::ClassId()));
    EXPECT_EQ(PropertyNames(marker), Names({"Look", "Size", "Color", "ShowLabel", "IKPivot"}));
    // In the same order as the property names expected just above, since both are matched by
    // index.
    const int types[] = {ZuPropertyEnum, ZuPropertyDouble, ZuPropertyColorRGB, ZuPropertyBool, ZuPropertyVector3D};
    for (int i = 0; i < holder->GetPropertyCount(); ++i) {
        EXPECT_EQ(holder->GetProperty(i)->GetType(), types[i]) << i;
        EXPECT_FALSE(holder->GetProperty(i)->IsAnimatable()) << i;
    }
    // Index 4 lies one past the last look and must give null, as must -1 below.
    const char* const looks[] = {"Cube", "Hard Cross", "Light Cross", "Sphere", nullptr};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(holder->m_look.GetEnumText(i), looks[i]) << i;
    EXPECT_EQ(holder->m_look.GetEnumText(-1), nullptr);

    // A new marker, and one changed and reset, hold the same defaults.
    ZuMoxMarker changed(m_manager);
    changed.SetType(ZuMoxMarker::eIKEffector);
    changed.SetLook(ZuMoxMarker::eSphere);
    changed.SetSize(3.0);
    changed.SetColor(ZugeRGBVector(0, 0, 1, 1));
    changed.SetShowLabel(true);
    // The fourth component is set to 7 so that the loop below can show that Reset brings it back
    // to 1.
    changed.SetIKPivot(ZugeTVector(1, 2, 3, 7));
    changed.Reset();
    for (ZuMoxMarker* m : {&marker, &changed}) {
        EXPECT_EQ(m->GetType(), 0);
        EXPECT_EQ(std::string(m->GetTypeName()), "Marker");
        EXPECT_EQ(m->GetLook(), ZuMoxMarker::eCube);
        EXPECT_EQ(m->GetSize(), 100.0);
        EXPECT_EQ(m->GetColor(), ZugeRGBVector(1, 0, 0, 1));
        EXPECT_FALSE(m->GetShowLabel());
        ZugeTVector pivot = m->GetIKPivot();
        EXPECT_EQ(pivot[0], 0.0);
        EXPECT_EQ(pivot[1], 0.0);
        EXPECT_EQ(pivot[2], 0.0);
        EXPECT_EQ(pivot[3], 1.0);
        // Reads the stored value itself, so a getter that merely filled in the 1 would not be
        // enough.
        EXPECT_EQ(m->GetProperties()->m_ikPivot.GetCache()[3], 1.0);
    }
}

TEST_F(ZuMoxMarkerTest, TypeNamesFollowTheType)
{
    const struct
    {
        int type;
        // Types 7 and -1 are stored as given but have no name of their own, so they fall back to
        // "Marker", the name of type 0.
        const char* name;
    } cases[] = {{0, "Marker"}, {1, "OpticalMarker"}, {2, "IKEffector"}, {3, "FKEffector"}, {7, "Marker"},
                 {-1, "Marker"}};
    for (const auto& c : cases) {
        ZuMoxMarker marker(m_manager);
        marker.SetType(c.type);
        EXPECT_EQ(marker.GetType(), c.type);
        EXPECT_EQ(std::string(marker.GetTypeName()), c.name) << c.type;
        // This list stays the same for every type, unlike GetTypeName.
        EXPECT_EQ(NamesOf(marker.GetTypeNames()), Names({"Marker"}));
        EXPECT_EQ(marker.GetAttributeType(), ZuMoxNodeAttribute::eMarker);
    }
}

TEST_F(ZuMoxMarkerTest, ColorsAreStoredAsGivenAndReadClamped)
{
    ZuMoxMarker marker(m_manager);
    // Alpha is not set here, and the colour read back must have an alpha of 1.
    ZugeRGBVector wide;
    wide[0] = 2.0;
    wide[1] = -1.0;
    wide[2] = 0.5;
    marker.SetColor(wide);
    // The stored red keeps its 2.0. Limiting to the range 0 to 1 happens on reading: 2.0 gives
    // 1.0, -1.0 gives 0.0 and 0.5 stays.
    EXPECT_EQ(marker.GetProperties()->m_color.GetCache()[0], 2.0);
    EXPECT_EQ(marker.GetColor(), ZugeRGBVector(1.0, 0.0, 0.5, 1.0));
    // Starts with an alpha of 0, so getting 1 back shows that this form overwrites all four
    // components.
    ZugeRGBVector read(0, 0, 0, 0);
    marker.GetColor(read);
    EXPECT_EQ(read, ZugeRGBVector(1.0, 0.0, 0.5, 1.0));
}

TEST_F(ZuMoxMarkerTest, TheTypeRebuildsTheChannelsOfEveryTake)
{
    ZuMoxNode* node = NodeWithTakes("M");
    ZuMoxMarker* marker = m_manager->CreateMarker();
    ASSERT_NE(marker, nullptr);
    node->SetNodeAttribute(marker);
    // Taken while the marker still has type 0, which adds no channels, so this list is the
    // baseline for every step.
    const Names base = ChannelNames(node->GetTakeNode(0));
    struct Step
    {
        int type;
        Names added;
        int layerType;
    };
    // The order matters. Going from 1 to 2 has to remove one type's channel while adding
    // another's, 3 has to clear both reach channels, and the second 2 shows that they can be built
    // again after removal.
    const Step steps[] = {
        {0, {}, 0},
        {1, {"Occlusion"}, 0},
        {2, {"IK Reach Translation", "IK Reach Rotation"}, 1},
        {3, {}, 0},
        {2, {"IK Reach Translation", "IK Reach Rotation"}, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.type);
        marker->SetType(step.type);
        for (int t = 0; t < node->GetTakeNodeCount(); ++t) {
            ZuMoxTakeNode* take = node->GetTakeNode(t);
            Names expected = base;
            // Names are compared in order, so the added channels must come after those of the
            // node, translation before rotation.
            expected.insert(expected.end(), step.added.begin(), step.added.end());
            EXPECT_EQ(ChannelNames(take), expected) << t;
            for (const std::string& name : step.added) {
                ZuFCurveNode* root = take->GetRootCurveNode();
                ZuFCurveNode* channel = root->Get(root->FindName(name.c_str()));
                // Fatal because the channel is used right below. Stopping here ends the whole
                // test, as the loop is in the test body.
                ASSERT_NE(channel, nullptr);
                EXPECT_EQ(channel->GetDataType(), FindDataType(name.c_str()));
                EXPECT_EQ(channel->GetLayerType(), step.layerType);
                ZuFCurve* curve = channel->GetFCurve();
                ASSERT_NE(curve, nullptr);
                EXPECT_EQ(curve->GetValue(), 0.0f);
                ExpectColor(curve->GetColor(), 0.75f, 0.0f, 0.0f);
            }
        }
    }
    // The same type again changes nothing: the curves are the ones there were.
    ZuFCurve* before = node->GetTakeNode(1)->GetIKReachRotation();
    marker->SetType(2);
    EXPECT_EQ(node->GetTakeNode(1)->GetIKReachRotation(), before);
    // Leaving the node takes them out of every take.
    node->SetNodeAttribute(nullptr);
    for (int t = 0; t < node->GetTakeNodeCount(); ++t)
        EXPECT_EQ(ChannelNames(node->GetTakeNode(t)), base) << t;
    // A free marker only stores the type.
    marker->SetType(1);
    EXPECT_EQ(marker->GetType(), 1);
    EXPECT_EQ(marker->GetNode(), nullptr);
}

TEST_F(ZuMoxMarkerTest, TakeZeroAccessorsReadAndWriteOnlyTheirTypesChannels)
{
    ZuMoxNode* node = NodeWithTakes("M");
    ZuMoxMarker* marker = m_manager->CreateMarker();
    // The type is set before attaching, so it is SetNodeAttribute that has to create the occlusion
    // channel.
    marker->SetType(ZuMoxMarker::eOptical);
    node->SetNodeAttribute(marker);
    marker->SetDefaultOcclusion(0.25);
    EXPECT_EQ(node->GetTakeNode(0)->GetOcclusion()->GetValue(), 0.25f);
    // Writing the default touches take 0 only. Take 1 has the channel too but keeps its starting
    // value of 0.
    EXPECT_EQ(node->GetTakeNode(1)->GetOcclusion()->GetValue(), 0.0f);
    EXPECT_EQ(marker->GetDefaultOcclusion(), 0.25);
    // Other types' accessors read 0 and write nothing.
    marker->SetDefaultIKReachTranslation(5.0);
    EXPECT_EQ(marker->GetDefaultIKReachTranslation(), 0.0);
    EXPECT_EQ(node->GetTakeNode(0)->GetOcclusion()->GetValue(), 0.25f);

    // Changing the type removes the occlusion channel, so the 0.25 written earlier is no longer
    // readable and the accessor gives 0.
    marker->SetType(ZuMoxMarker::eIKEffector);
    EXPECT_EQ(marker->GetDefaultOcclusion(), 0.0);
    marker->SetDefaultIKReachTranslation(30.0);
    marker->SetDefaultIKReachRotation(0.1);
    EXPECT_EQ(node->GetTakeNode(0)->GetIKReachTranslation()->GetValue(), 30.0f);
    // The value passes through a float curve, so 0.1 comes back as double(0.1f) and not as the
    // exact double.
    EXPECT_EQ(marker->GetDefaultIKReachRotation(), double(0.1f));
    EXPECT_EQ(node->GetTakeNode(2)->GetIKReachRotation()->GetValue(), 0.0f);

    // A take 0 that lost its channel reads 0 and is written nothing.
    ZuFCurveNode* root = node->GetTakeNode(0)->GetRootCurveNode();
    // Only the rotation channel is removed. The translation must keep its 30, so the two are
    // looked up independently.
    root->Delete(root->FindName("IK Reach Rotation"));
    EXPECT_EQ(marker->GetDefaultIKReachRotation(), 0.0);
    marker->SetDefaultIKReachRotation(9.0);
    EXPECT_EQ(marker->GetDefaultIKReachRotation(), 0.0);
    EXPECT_EQ(marker->GetDefaultIKReachTranslation(), 30.0);

    // So does a detached marker.
    node->SetNodeAttribute(nullptr);
    // Nothing stores this value: unlike a light, a marker has no property behind these channels,
    // so a write without a node is dropped.
    marker->SetDefaultIKReachTranslation(4.0);
    EXPECT_EQ(marker->GetDefaultIKReachTranslation(), 0.0);
}

TEST_F(ZuMoxMarkerTest, CopyTakesAllButThePivotAndLeavesTheChannels)
{
    ZuMoxMarker from(m_manager);
    from.SetType(ZuMoxMarker::eOptical);
    from.SetLook(ZuMoxMarker::eHardCross);
    from.SetSize(12.5);
    // Red and blue lie outside 0 to 1 to show which form of the colour Copy takes.
    ZugeRGBVector wide;
    wide[0] = 3.0;
    wide[1] = 0.5;
    wide[2] = -2.0;
    from.SetColor(wide);
    from.SetShowLabel(true);
    from.SetIKPivot(ZugeTVector(1, 2, 3, 1));

    ZuMoxNode* node = Node("To");
    ZuMoxMarker* to = m_manager->CreateMarker();
    node->SetNodeAttribute(to);
    // Taken with type 0, before Copy brings in the optical type, to be compared afterwards.
    const Names channels = ChannelNames(node->GetTakeNode(0));
    EXPECT_EQ(&to->Copy(from), to);
    EXPECT_EQ(to->GetType(), 1);
    EXPECT_EQ(to->GetLook(), ZuMoxMarker::eHardCross);
    EXPECT_EQ(to->GetSize(), 12.5);
    // The source stores 3.0, yet the copy stores 1.0, so Copy takes the limited colour and not the
    // raw one.
    EXPECT_EQ(to->GetProperties()->m_color.GetCache()[0], 1.0);
    EXPECT_EQ(to->GetColor(), ZugeRGBVector(1.0, 0.5, 0.0, 1.0));
    EXPECT_TRUE(to->GetShowLabel());
    // The source's pivot has an x of 1, so 0 here means that the target kept its own.
    EXPECT_EQ(to->GetIKPivot()[0], 0.0);
    EXPECT_EQ(ChannelNames(node->GetTakeNode(0)), channels);
    // No occlusion curve was made, so none is read.
    EXPECT_EQ(to->GetDefaultOcclusion(), 0.0);
    // Copying a marker onto itself must leave its values as they were.
    to->Copy(*to);
    EXPECT_EQ(to->GetSize(), 12.5);
}

TEST_F(ZuMoxMarkerTest, NodesKnowTheMarkerTypeAndCopyMarkers)
{
    ZuMoxNode* source = Node("Source");
    ZuMoxMarker* marker = m_manager->CreateMarker();
    marker->SetType(ZuMoxMarker::eIKEffector);
    marker->SetSize(7.0);
    source->SetNodeAttribute(marker);
    // The IK effector's channels have layer type 1, and a node with such a marker reports itself
    // as multi-layer.
    EXPECT_TRUE(source->GetMultiLayer());
    EXPECT_EQ(source->GetMarker(), marker);

    ZuMoxNode* copy = Node("Copy");
    copy->Copy(*source);
    auto* made = copy->GetMarker<ZuMoxMarker>();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, marker);
    EXPECT_EQ(made->GetType(), 2);
    EXPECT_EQ(made->GetSize(), 7.0);
    // Copying a node gives working channels as well as the type, in contrast to Copy on the marker
    // alone.
    EXPECT_NE(copy->GetTakeNode(0)->GetIKReachTranslation(), nullptr);
}

TEST_F(ZuMoxMarkerTest, TheHoldersLaterPropertiesAreListedToo)
{
    ZuMoxMarker marker(m_manager);
    ZuMoxMarkerProperties* holder = marker.GetProperties();
    for (const char* name : {"IK Reach Translation", "IK Reach Rotation"}) {
        ZuDataType* dataType = FindDataType(name);
        // Added straight to the holder of a marker that has type 0 and no node, so these two
        // entries come from this call and not from the marker's type.
        EXPECT_NE(holder->CreateDynamicProperty(name, DataTypeToPropertyType(dataType), dataType, true, false, nullptr,
                                                false),
                  nullptr);
    }
    // Properties added later follow the five fixed ones, in the order in which they were created.
    EXPECT_EQ(PropertyNames(marker), Names({"Look", "Size", "Color", "ShowLabel", "IKPivot", "IK Reach Translation",
                                            "IK Reach Rotation"}));
}

} // namespace

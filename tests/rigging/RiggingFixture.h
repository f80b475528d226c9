#pragma once

#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"
#include "rigging/ZuMoxMarker.h"
#include "curves/ZuFCurve.h"
#include "geometry/ZuMoxTexture.h"
#include "geometry/ZuMoxVideo.h"
#include "scene/NodeFixture.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Nodes with several takes and the attributes of the rigging folder, for
// the tests of lights, cameras and markers.
namespace riggingtest {

using namespace moxsdk_2005_08_beta1;
using scenetest::CurveAt;

using Names = std::vector<std::string>;

// The holder classes register before the live plugs are counted.
struct RiggingClasses
{
    RiggingClasses()
    {
        ZuMoxMarkerProperties::ClassId();
        ZuMoxLightProperties::ClassId();
        ZuMoxCameraProperties::ClassId();
        GetClassIdFilter(ZuMoxLightProperties::ClassId());
        // What a clip meets when it connects to a light's node.
        ZuMoxVideoProperties::ClassId();
        ZuMoxTextureProperties::ClassId();
        GetClassIdFilter(ZuMoxVideoProperties::ClassId());
    }
};

class RiggingTest : public RiggingClasses, public scenetest::NodeTest
{
protected:
    // A node whose takes are "Default", "Second" and "DEFAULT".
    ZuMoxNode* NodeWithTakes(const char* name)
    {
        ZuMoxNode* node = Node(name);
        EXPECT_NE(node->CreateTakeNode("Second"), nullptr);
        EXPECT_NE(node->CreateTakeNode("DEFAULT"), nullptr);
        EXPECT_EQ(node->GetTakeNodeCount(), 3);
        return node;
    }
};

inline Names PropertyNames(ZuMoxNodeAttribute& attribute)
{
    ZuArrayTemplate<ZuProperty*> list;
    attribute.FillPropertyList(list);
    Names names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(list[i]->GetName());
    return names;
}

inline Names NamesOf(const ZuStringList& list)
{
    Names names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(list.GetStringAt(i));
    return names;
}

// The names of the direct children of a take's root, in order.
inline Names ChannelNames(ZuMoxTakeNode* take)
{
    ZuFCurveNode* root = take->GetRootCurveNode();
    Names names;
    for (int i = 0; i < root->GetCount(); ++i)
        names.push_back(root->Get(i)->GetName());
    return names;
}

// Whether some binding of the node drives the property from the curve.
inline bool IsBound(ZuMoxTakeNodeContainer* node, const ZuProperty* property, const ZuFCurve* curve)
{
    for (int i = 0; i < node->GetBindingCount(); ++i) {
        const ZuMoxPropertyCurveBinding* binding = node->GetBinding(i);
        if (binding->mCurve == curve && binding->mProperty.Get() == property)
            return true;
    }
    return false;
}

inline void ExpectColor(const float* color, float r, float g, float b)
{
    EXPECT_FLOAT_EQ(color[0], r);
    EXPECT_FLOAT_EQ(color[1], g);
    EXPECT_FLOAT_EQ(color[2], b);
}

// A channel with the curve default and colour it gets and its property.
struct ExpectedChannel
{
    const char* channel;
    const char* component;
    ZuProperty* property;
    float value;
    float color[3];
};

// In every take of a node made by NodeWithTakes: the groups after the
// channels the take had, the group of a vector without curve, each curve
// with its default and colour, bound in "Default" and "DEFAULT" only.
inline void ExpectChannels(ZuMoxNode* node, const Names& before, const Names& groups,
                           const std::vector<ExpectedChannel>& channels)
{
    for (int t = 0; t < node->GetTakeNodeCount(); ++t) {
        ZuMoxTakeNode* take = node->GetTakeNode(t);
        SCOPED_TRACE(take->GetName());
        Names expected = before;
        expected.insert(expected.end(), groups.begin(), groups.end());
        EXPECT_EQ(ChannelNames(take), expected);
        const bool bound = t != 1;
        for (const ExpectedChannel& c : channels) {
            SCOPED_TRACE(c.channel);
            if (c.component) {
                EXPECT_EQ(CurveAt(take, c.channel), nullptr);
            }
            ZuFCurve* curve = CurveAt(take, c.channel, c.component);
            ASSERT_NE(curve, nullptr);
            EXPECT_EQ(curve->GetValue(), c.value);
            ExpectColor(curve->GetColor(), c.color[0], c.color[1], c.color[2]);
            EXPECT_EQ(IsBound(node, c.property, curve), bound);
        }
    }
}

} // namespace riggingtest

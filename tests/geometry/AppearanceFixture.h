#pragma once

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxTexture.h"
#include "geometry/ZuMoxVideo.h"
#include "objects/ZuProperty.h"
#include "scene/NodeFixture.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxTakeNode.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// A manager with nodes in scene contents, for the tests of materials,
// textures and video clips.
namespace appearancetest {

using namespace scenetest;

// What makes plugs once per process beyond what nodes need.
struct AppearanceClasses
{
    AppearanceClasses()
    {
        ZuMoxMaterialProperties::ClassId();
        ZuMoxVideoProperties::ClassId();
        ZuMoxTextureProperties::ClassId();
        GetClassIdFilter(ZuMoxVideoProperties::ClassId());
    }
};

class AppearanceTest : public AppearanceClasses, public NodeTest
{
protected:
    // A node of the content, below its root.
    ZuMoxNode* NodeIn(ZuMoxSceneContent& content, const char* name)
    {
        ZuMoxNode* node = Node(name);
        EXPECT_TRUE(content.GetRootNode()->AddChild(node));
        return node;
    }
};

// "name type flags value" of each property in list order: the flags are
// "A" for animatable and "+" for the animated mark.
inline std::vector<std::string> PropertyRows(ZuObject* holder)
{
    std::vector<std::string> rows;
    for (int i = 0; i < holder->GetPropertyCount(); ++i) {
        ZuProperty* property = holder->GetProperty(i);
        std::ostringstream row;
        row << property->GetName() << ' ' << property->GetType() << ' ';
        row << (property->IsAnimatable() ? "A" : "") << (property->IsStateFlagSet(ZuProperty::StateAnimated) ? "+" : "");
        row << ' ' << PropertyValueToText(property).Buffer();
        rows.push_back(row.str());
    }
    return rows;
}

// "name dataType layerType [default r g b]" of a channel and, indented,
// of each child, depth first.
inline void ChannelRows(ZuFCurveNode* node, int depth, std::vector<std::string>& rows)
{
    std::ostringstream row;
    row << std::string(size_t(depth) * 2, ' ') << node->GetName() << ' '
        << (node->GetDataType() ? node->GetDataTypeName() : "-") << ' ' << node->GetLayerType();
    if (ZuFCurve* curve = node->GetFCurve())
        row << " [" << curve->GetValue() << ' ' << curve->GetColor()[0] << ' ' << curve->GetColor()[1] << ' '
            << curve->GetColor()[2] << ']';
    rows.push_back(row.str());
    for (int i = 0; i < node->GetCount(); ++i)
        ChannelRows(node->Get(i), depth + 1, rows);
}

inline std::vector<std::string> TakeRows(ZuMoxTakeNode* take)
{
    std::vector<std::string> rows;
    ZuFCurveNode* root = take->GetRootCurveNode();
    for (int i = 0; i < root->GetCount(); ++i)
        ChannelRows(root->Get(i), 0, rows);
    return rows;
}

} // namespace appearancetest

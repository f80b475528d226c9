/*
 * Builds small trees of curve nodes, evaluates them and records what they announce. A channel is
 * created from a data type name, EnsureCurves gives its children their curves, and the builders
 * then fill keys or default values through those children. Roots come back in a NodePtr that
 * destroys them, while Leaf hands out a raw pointer its caller has to place or destroy.
 */
#pragma once

#include "CurveFixture.h"
#include "curves/ZuFCurveNode.h"
#include "objects/ZuDataType.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Builders of curve-node trees for the curve-node tests.
namespace curvetest {

// Nodes come from the library's own Create functions, so they go back through Destroy instead of
// delete. unique_ptr does not call this for a null pointer.
struct NodeDeleter
{
    void operator()(ZuFCurveNode* node) const { ZuFCurveNode::Destroy(node); }
};
using NodePtr = std::unique_ptr<ZuFCurveNode, NodeDeleter>;

inline NodePtr Channel(const char* typeName, const char* name)
{
    return NodePtr(ZuFCurveNode::CreateForDataType(FindDataType(typeName), name));
}

// A leaf whose curve holds linear keys, or only a default value.
inline ZuFCurveNode* Leaf(const char* name, std::initializer_list<Point> keys = {}, float defaultValue = 0.0f)
{
    ZuFCurveNode* node = ZuFCurveNode::Create(name, nullptr, 0, 0);
    ZuFCurve* curve = ZuFCurve::Create();
    // Without points the curve stays without keys and its default value is what it holds. The
    // default is also set when there are keys.
    if (keys.size() > 0)
        Fill(*curve, keys, Key::eInterpolationLinear);
    curve->SetDefaultValue(defaultValue);
    node->SetFCurve(curve, true);
    return node;
}

// A rotation channel whose X, Y, Z curves hold linear keys.
inline NodePtr Rotation(std::initializer_list<Point> x, std::initializer_list<Point> y, std::initializer_list<Point> z)
{
    // EnsureCurves has to run before the children are used, since the curve pointers are
    // dereferenced unchecked. The three lists are independent and may differ in length and times.
    NodePtr r = Channel("Lcl Rotation", "R");
    r->EnsureCurves();
    Fill(*r->Get(0)->GetFCurve(), x, Key::eInterpolationLinear);
    Fill(*r->Get(1)->GetFCurve(), y, Key::eInterpolationLinear);
    Fill(*r->Get(2)->GetFCurve(), z, Key::eInterpolationLinear);
    return r;
}

// Constant component values, one curve per child.
inline void SetDefaults(ZuFCurveNode& node, std::initializer_list<double> values)
{
    // Values go to children 0, 1, 2 and so on, narrowed to float. There must not be more values
    // than children; with fewer, the remaining children keep their defaults.
    node.EnsureCurves();
    int i = 0;
    for (double v : values)
        node.Get(i++)->GetFCurve()->SetDefaultValue(float(v));
}

// "Transform" holding "T", "R" and "S" channels, each with curves whose keys
// sit at the same times.
inline NodePtr Transform(int keyCount = 4)
{
    NodePtr root(ZuFCurveNode::Create("Transform", nullptr, 0, 0));
    // Each entry serves twice, to look up the data type and as the name of the channel.
    const char* types[] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"};
    for (int part = 0; part < 3; ++part) {
        ZuFCurveNode* channel = ZuFCurveNode::CreateForDataType(FindDataType(types[part]), types[part]);
        channel->EnsureCurves();
        for (int c = 0; c < 3; ++c) {
            ZuFCurve& curve = *channel->Get(c)->GetFCurve();
            // KeySet appends only into reserved room, so the buffer is sized first. The value
            // formula tells parts and components apart: part 1, component 2, key 3 gives 10 + 2 +
            // 3 * 3 = 21.
            curve.ResizeKeyBuffer(keyCount);
            for (int k = 0; k < keyCount; ++k)
                curve.KeySet(k, Sec(k), float(10 * part + c + k * (c + 1)), Key::eInterpolationCubic,
                             Key::eTangentAuto, 0.0f, 0.0f, 0, Key::kDefaultWeightValue, Key::kDefaultWeightValue,
                             0.0f, 0.0f);
        }
        root->Add(channel);
    }
    return root;
}

inline std::vector<double> Values(ZuFCurveNode& node, double seconds, bool useCache = true)
{
    // One slot more than the node's value count holds a marker. For three values the vector has
    // four slots, and slot 3 must still hold -12345.0 after the evaluation. The returned end
    // pointer must lie exactly at the value count; the marker is dropped before returning.
    std::vector<double> values(size_t(node.GetValueCount()) + 1, -12345.0);
    double* end = node.EvaluateEx(values.data(), Sec(seconds), nullptr, useCache);
    EXPECT_EQ(end - values.data(), node.GetValueCount());
    EXPECT_EQ(values.back(), -12345.0) << "written past the value count";
    values.pop_back();
    return values;
}

inline std::vector<std::string> ChildNames(const ZuFCurveNode& node)
{
    std::vector<std::string> names;
    for (int i = 0; i < node.GetCount(); ++i)
        names.emplace_back(node.Get(i)->GetName());
    return names;
}

// Every layer id along the chain.
inline std::vector<int> LayerIds(const ZuFCurveNode& node)
{
    // The list starts with the given node itself and follows the next-layer links until one is
    // null.
    std::vector<int> ids;
    for (const ZuFCurveNode* n = &node; n; n = n->GetNextLayer())
        ids.push_back(n->GetLayerId());
    return ids;
}

// Records node notifications.
struct NodeLog
{
    // Both lists grow by one entry per call, so codes[i] and order[i] describe the same
    // notification. The tag is set by the test to tell logs apart.
    std::vector<int> codes;
    std::vector<int> order;
    int tag = 0;

    static void Record(ZuFCurveNode*, ZuFCurveNodeCallbacks* callbacks, void* data)
    {
        // The callback is a static function, so the log travels as the data pointer. It must stay
        // alive and at the same address while it is registered.
        auto* self = static_cast<NodeLog*>(data);
        self->codes.push_back(int(callbacks->mEventFlags));
        self->order.push_back(self->tag);
    }
};

} // namespace curvetest

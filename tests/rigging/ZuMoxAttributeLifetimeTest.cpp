/*
 * Attaches a light, a camera and a marker to a node with several takes, then destroys the
 * attribute through the manager while it is still attached. After that the node must be without
 * the attribute's channels, and its binding count must be back at the figure from before. Writing
 * to all remaining curves at the end would reach the destroyed properties if a binding had been
 * left behind.
 */
#include "RiggingFixture.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"

#include <gtest/gtest.h>

#include <functional>

using namespace riggingtest;

namespace {

class ZuMoxAttributeLifetimeTest : public RiggingTest
{
};

// Every curve of the tree, depth first.
void WriteEveryDefault(ZuFCurveNode* root, float value)
{
    // An explicit stack replaces recursion. Groups without a curve of their own are passed through
    // to reach their children. The root must not be null.
    std::vector<ZuFCurveNode*> stack = {root};
    while (!stack.empty()) {
        ZuFCurveNode* node = stack.back();
        stack.pop_back();
        if (ZuFCurve* curve = node->GetFCurve())
            curve->SetDefaultValue(value);
        for (int i = 0; i < node->GetCount(); ++i)
            stack.push_back(node->Get(i));
    }
}

TEST_F(ZuMoxAttributeLifetimeTest, AnAttributeDestroyedWhileAttachedLeavesNothingBoundToItsHolder)
{
    const struct
    {
        const char* kind;
        std::function<ZuMoxNodeAttribute*(ZuMoxSdkManager*)> create;
        const char* channel;
        // Curves bound per binding take. The camera has seven single channels and three colour
        // components, hence 10; the marker's channel binds none.
        int boundCurves;
    } kinds[] = {
        {"light", [](ZuMoxSdkManager* m) { return m->CreateLight(); }, "Intensity", 6},
        {"camera", [](ZuMoxSdkManager* m) { return m->CreateCamera(); }, "Roll", 10},
        {"marker",
         [](ZuMoxSdkManager* m) {
             ZuMoxMarker* marker = m->CreateMarker();
             marker->SetType(ZuMoxMarker::eOptical);
             return marker;
         },
         "Occlusion", 0},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        ZuMoxNode* node = NodeWithTakes(k.kind);
        ZuMoxNodeAttribute* attribute = k.create(m_manager);
        ASSERT_NE(attribute, nullptr);
        const int before = node->GetBindingCount();
        node->SetNodeAttribute(attribute);
        // A take made while attached copies the channels, unbound.
        ASSERT_NE(node->CreateTakeNode("Later"), nullptr);
        EXPECT_NE(CurveAt(node->GetTakeNode(3), k.channel), nullptr);
        // "Default" and "DEFAULT" bind.
        EXPECT_EQ(node->GetBindingCount(), before + 2 * k.boundCurves);
        const int attributes = m_manager->GetNodeAttributeCount();
        EXPECT_TRUE(m_manager->DestroyNodeAttribute(attribute));
        EXPECT_EQ(m_manager->GetNodeAttributeCount(), attributes - 1);
        EXPECT_EQ(node->GetNodeAttribute(), nullptr);
        EXPECT_EQ(node->GetBindingCount(), before);
        for (int t = 0; t < node->GetTakeNodeCount(); ++t) {
            EXPECT_EQ(CurveAt(node->GetTakeNode(t), k.channel), nullptr) << t;
            WriteEveryDefault(node->GetTakeNode(t)->GetRootCurveNode(), 2.0f);
        }
        // The manager no longer lists the attribute, so a second call with the stale pointer just
        // answers false.
        EXPECT_FALSE(m_manager->DestroyNodeAttribute(attribute));
        // One left attached goes with the manager's teardown.
        node->SetNodeAttribute(k.create(m_manager));
    }
}

} // namespace

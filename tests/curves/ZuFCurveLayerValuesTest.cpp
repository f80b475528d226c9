#include "CurveNodeFixture.h"

#include "curves/ZuFCurveLayerValues.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace curvetest;
using Node = ZuFCurveNode;

TEST(ZuFCurveLayerValuesTest, InterpolationTestNeedsKeysAndAllOfThem)
{
    const int constant = Key::eInterpolationConstant;
    NodePtr t = Channel("Lcl Translation", "T");
    t->EnsureCurves();
    EXPECT_FALSE(NodeKeysAllOfInterpolation(t.get(), constant, false)) << "no key";
    EXPECT_FALSE(NodeKeysAllOfInterpolation(nullptr, constant, false));
    for (int c = 0; c < 3; ++c)
        Fill(*t->Get(c)->GetFCurve(), {{0, 1}, {1, 2}}, constant);
    EXPECT_TRUE(NodeKeysAllOfInterpolation(t.get(), constant, false));
    EXPECT_TRUE(NodeKeysAllOfInterpolation(t.get(), constant | Key::eInterpolationLinear, false));
    EXPECT_FALSE(NodeKeysAllOfInterpolation(t.get(), Key::eInterpolationLinear, false));

    // A layer of linear keys counts only with the layers.
    Node* layer = t->GetLayer(1, true);
    ASSERT_NE(layer, nullptr);
    layer->EnsureCurves();
    Fill(*layer->Get(1)->GetFCurve(), {{0, 1}}, Key::eInterpolationLinear);
    EXPECT_TRUE(NodeKeysAllOfInterpolation(t.get(), constant, false));
    EXPECT_FALSE(NodeKeysAllOfInterpolation(t.get(), constant, true));

    t->Get(2)->GetFCurve()->KeySetInterpolation(1, Key::eInterpolationLinear);
    EXPECT_FALSE(NodeKeysAllOfInterpolation(t.get(), constant, false));
    bool allMatch = true, seenKey = false;
    CollectNodeInterpolation(t.get(), Key::eInterpolationLinear, false, allMatch, seenKey);
    EXPECT_FALSE(allMatch);
    EXPECT_TRUE(seenKey);
}

} // namespace

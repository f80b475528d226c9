/*
 * Checks free functions that read and write shared state: the curve defaults and a time warp
 * registry installed by pointer. What a test sets stays set after it ends, so both tests put the
 * state back as their last step.
 */
#include "curves/ZuFCurveSettings.h"

#include "base/ZuSortedPairArray.h"

#include <gtest/gtest.h>

namespace {

TEST(ZuFCurveSettingsTest, LiveDefaults)
{
    EXPECT_EQ(GetRotationFilterMode(), 2);
    EXPECT_EQ(GetUnrollPrecision(), 0.25);
    EXPECT_FALSE(GetUnrollPath());
    EXPECT_TRUE(GetApplyConstantKeyReducer());
    EXPECT_EQ(GetDefaultFramePeriod(), ZuTime(1539538600));
    EXPECT_FALSE(GetContinuousTcb());

    // Each new value differs from the default checked above, so a setter that did nothing would
    // fail below.
    SetRotationFilterMode(1);
    SetUnrollPrecision(0.5);
    SetUnrollPath(true);
    SetApplyConstantKeyReducer(false);
    SetDefaultFramePeriod(ZuTime(5));
    EXPECT_EQ(GetRotationFilterMode(), 1);
    EXPECT_EQ(GetUnrollPrecision(), 0.5);
    EXPECT_TRUE(GetUnrollPath());
    EXPECT_FALSE(GetApplyConstantKeyReducer());
    EXPECT_EQ(GetDefaultFramePeriod(), ZuTime(5));
    SetRotationFilterMode(2);
    SetUnrollPrecision(0.25);
    SetUnrollPath(false);
    SetApplyConstantKeyReducer(true);
    SetDefaultFramePeriod(ZuTime(1539538600));
}

TEST(ZuFCurveSettingsTest, TimeWarpRegistry)
{
    // Only the node's identity matters here.
    auto* a = reinterpret_cast<ZuFCurveNode*>(uintptr_t(0x1000));
    auto* b = reinterpret_cast<ZuFCurveNode*>(uintptr_t(0x2000));
    auto* other = reinterpret_cast<ZuFCurveNode*>(uintptr_t(0x3000));
    int id = -7;
    SetTimeWarpRegistry(nullptr);
    EXPECT_EQ(FindTimeWarpById(1), nullptr);
    EXPECT_FALSE(FindTimeWarpId(id, a));

    ZuSortedPairArray registry;
    // The ids go in as 3, then 1, so the lookups below cannot depend on the order of adding.
    registry.Add(3, a);
    registry.Add(1, b);
    SetTimeWarpRegistry(&registry);
    EXPECT_EQ(FindTimeWarpById(3), a);
    EXPECT_EQ(FindTimeWarpById(1), b);
    EXPECT_EQ(FindTimeWarpById(2), nullptr);
    EXPECT_TRUE(FindTimeWarpId(id, b));
    EXPECT_EQ(id, 1);
    EXPECT_FALSE(FindTimeWarpId(id, other));
    EXPECT_FALSE(FindTimeWarpId(id, nullptr));
    // Two searches have failed since id became 1, so a miss leaves the caller's variable
    // untouched.
    EXPECT_EQ(id, 1);
    // The registry is a local, so the shared pointer must be cleared before it goes out of scope.
    SetTimeWarpRegistry(nullptr);
}

} // namespace

#include "objects/ZuSdk.h"

#include "base/ZuMemoryReusePool.h"
#include "objects/ZuClassId.h"
#include "objects/ZuWorld.h"

#include <gtest/gtest.h>

namespace {

// The library's start and end change process-wide state (the final release
// of the class registry retires its filters), so each case runs in a child
// process that reports the first failed step as its exit code.
int NestedStartsAndEnds()
{
    int registry = ZuClassIdRegistry::Global().GetReferenceCount();
    if (GetWorld() || ZuMemoryReusePool::GetDefaultPool())
        return 1;
    if (!InitializeSdk() || GetSdkReferenceCount() != 1)
        return 2;
    ZuWorld* world = GetWorld();
    if (!world || !ZuMemoryReusePool::GetDefaultPool() ||
        ZuClassIdRegistry::Global().GetReferenceCount() != registry + 1)
        return 3;
    if (!InitializeSdk() || GetWorld() != world || GetSdkReferenceCount() != 2 ||
        ZuClassIdRegistry::Global().GetReferenceCount() != registry + 1)
        return 4;
    TerminateSdk();
    if (GetWorld() != world || !ZuMemoryReusePool::GetDefaultPool())
        return 5;
    TerminateSdk();
    if (GetWorld() || ZuMemoryReusePool::GetDefaultPool() || GetSdkReferenceCount() != 0 ||
        ZuClassIdRegistry::Global().GetReferenceCount() != registry)
        return 6;
    TerminateSdk();
    if (GetSdkReferenceCount() != 0 || ZuClassIdRegistry::Global().GetReferenceCount() != registry)
        return 7;
    if (!InitializeSdk() || !GetWorld() || GetWorld() == nullptr)
        return 8;
    TerminateSdk();
    return 0;
}

int GuardsKeepTheLibraryStarted()
{
    InitializeSdk();
    {
        ZuSdkReference guard;
        if (ZuSdkReference::GetCount() != 1 || GetSdkReferenceCount() != 2)
            return 1;
        ZuSdkReference second;
        if (ZuSdkReference::GetCount() != 2 || GetSdkReferenceCount() != 3)
            return 2;
    }
    if (ZuSdkReference::GetCount() != 0 || GetSdkReferenceCount() != 1 || !GetWorld())
        return 3;
    TerminateSdk();
    {
        ZuSdkReference only;
        if (!GetWorld())
            return 4;
    }
    return GetWorld() ? 5 : 0;
}

} // namespace

TEST(ZuSdkTest, NestedStartsAndEnds)
{
    EXPECT_EXIT(std::exit(NestedStartsAndEnds()), ::testing::ExitedWithCode(0), "");
}

TEST(ZuSdkTest, GuardsKeepTheLibraryStarted)
{
    EXPECT_EXIT(std::exit(GuardsKeepTheLibraryStarted()), ::testing::ExitedWithCode(0), "");
}

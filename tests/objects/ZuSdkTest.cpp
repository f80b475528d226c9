#include "objects/ZuSdk.h"

#include "base/ZuMemoryReusePool.h"
#include "objects/ZuClassId.h"
#include "objects/ZuPlug.h"
#include "objects/ZuPlugFilter.h"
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

// A plug keeps the filter it was made with while the registry sets its
// filters aside and back: the root one, or none when it was made while they
// were aside; a filter given later is the one it reads, whichever object.
int PlugsKeepTheFilterTheyWereMadeWith()
{
    if (ZuClassIdRegistry::Global().GetReferenceCount() != 0)
        return 1;
    InitializeSdk();
    ZuClassIdFilter* root = GetClassIdFilter(-1);
    ZuPlug* before = CreatePlug();
    if (!root || !before || before->GetFilter() != root)
        return 2;
    TerminateSdk();
    ZuPlug* during = CreatePlug();
    if (GetClassIdFilter(-1) || !during || during->GetFilter() || before->GetFilter() != root)
        return 3;
    if (!ConnectPlugPair(before, during, 0) || !DisconnectPlugs(before, during))
        return 4;
    InitializeSdk();
    ZuPlug* after = CreatePlug();
    if (GetClassIdFilter(-1) != root || before->GetFilter() != root || during->GetFilter() || !after ||
        after->GetFilter() != root)
        return 5;
    ZuClassIdFilter* own = CreateClassIdFilter(-1);
    ZuClassIdFilter* plugs = GetClassIdFilter(ZuPlug::ClassId());
    if (!own || !plugs || !during->SetFilter(root, 0) || during->GetFilter() != root ||
        !after->SetFilter(own, 0) || after->GetFilter() != own || !before->SetFilter(plugs, 0) ||
        before->GetFilter() != plugs)
        return 6;
    if (!after->SetFilter(nullptr, 0) || after->GetFilter() || !before->SetFilter(root, 0) ||
        before->GetFilter() != root)
        return 7;
    for (ZuPlug* plug : {before, during, after, static_cast<ZuPlug*>(own)})
        plug->Destroy();
    TerminateSdk();
    return 0;
}

} // namespace

TEST(ZuSdkTest, PlugsKeepTheFilterTheyWereMadeWith)
{
    EXPECT_EXIT(std::exit(PlugsKeepTheFilterTheyWereMadeWith()), ::testing::ExitedWithCode(0), "");
}

TEST(ZuSdkTest, NestedStartsAndEnds)
{
    EXPECT_EXIT(std::exit(NestedStartsAndEnds()), ::testing::ExitedWithCode(0), "");
}

TEST(ZuSdkTest, GuardsKeepTheLibraryStarted)
{
    EXPECT_EXIT(std::exit(GuardsKeepTheLibraryStarted()), ::testing::ExitedWithCode(0), "");
}

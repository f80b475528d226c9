/*
 * Starts and stops the library's shared parts by counting references: the parts last from the
 * first start to the last end. ZuSdkReference ties one such reference to a scope.
 */
#include "objects/ZuSdk.h"

#include "base/ZuMemoryReusePool.h"
#include "objects/ZuClassId.h"
#include "objects/ZuWorld.h"

namespace {

// A guard counts in both: one plain start and two guards give 3 references and 2 guards.
constinit int s_references = 0;
constinit int s_guards = 0;

} // namespace

bool InitializeSdk()
{
    if (s_references == 0) {
        AddRefClassIdRegistry();
        ZuMemoryReusePool::CreatePoolList();
        SetWorld(ZuWorld::Create());
    }
    ++s_references;
    return true;
}

void TerminateSdk()
{
    if (s_references == 0)
        return;
    if (--s_references == 0) {
        DeleteWorld(GetWorld());
        ZuMemoryReusePool::DestroyAllPools();
        ReleaseClassIdRegistry();
    }
}

int GetSdkReferenceCount()
{
    return s_references;
}

ZuSdkReference::ZuSdkReference()
{
    InitializeSdk();
    ++s_guards;
}

ZuSdkReference::~ZuSdkReference()
{
    --s_guards;
    TerminateSdk();
}

int ZuSdkReference::GetCount()
{
    return s_guards;
}

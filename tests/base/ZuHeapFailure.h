#pragma once

#include "base/ZuHeap.h"

// Makes every heap request fail while in scope.
class ZuHeapFailure
{
public:
    ZuHeapFailure() { ZuHeapSetFailureHook([](size_t) { return true; }); }
    ~ZuHeapFailure() { ZuHeapSetFailureHook(nullptr); }
    ZuHeapFailure(const ZuHeapFailure&) = delete;
    ZuHeapFailure& operator=(const ZuHeapFailure&) = delete;
};

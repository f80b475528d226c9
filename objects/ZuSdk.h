#pragma once

// The library's reference-counted start and end. The first start takes a
// reference on the class-id registry, makes the memory reuse pools and the
// evaluation world; the last end undoes them in the reverse order.

// Always true.
bool InitializeSdk();
// An end without a start does nothing.
void TerminateSdk();
int GetSdkReferenceCount();

// Keeps the library started for its own lifetime.
class ZuSdkReference
{
public:
    ZuSdkReference();
    ~ZuSdkReference();
    ZuSdkReference(const ZuSdkReference&) = delete;
    ZuSdkReference& operator=(const ZuSdkReference&) = delete;

    // Guards alive in the process.
    static int GetCount();
};

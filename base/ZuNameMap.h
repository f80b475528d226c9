#pragma once

#include "base/ZuLazySortTemplate.h"

struct ZuNameMapItem
{
    char* key; // the map's own copy, from malloc
    void* value; // not owned
};

// Map from texts to pointers, sorted lazily. Keys are copied; by default
// they compare without regard to ASCII case, in exact mode byte by byte.
// Equal keys may coexist; a lookup then finds one of them. Indexes refer to
// the sorted order and hold until the next addition or removal.
class ZuNameMap : public ZuLazySortTemplate<ZuNameMapItem>
{
public:
    explicit ZuNameMap(int blockSize = 20);
    ~ZuNameMap();
    // Keys are owned: a copy would free them twice.
    ZuNameMap(const ZuNameMap&) = delete;
    ZuNameMap& operator=(const ZuNameMap&) = delete;

    void Clear();
    void SetExact(bool exact);
    bool IsExact() const { return mExact; }

    // New count; a null key or a refused allocation adds nothing.
    int Add(const char* key, void* value);
    void* Find(const char* key, int* index = nullptr) const;
    // Null, and a null key, for an index outside 0 .. count - 1.
    void* GetAt(int index, const char** key = nullptr) const;
    // Outside 0 .. count - 1 the reference is to a scratch slot holding null.
    void*& GetValueRef(int index);
    // New count; an index outside 0 .. count - 1 removes nothing.
    int RemoveAt(int index);
    // False when the key is absent or its value is null.
    bool Remove(const char* key);
    // Removes in one pass every entry whose value drop answers true for;
    // the others keep their order. The new count.
    int RemoveValuesIf(bool (*drop)(const void* value, const void* context), const void* context);

private:
    Compare Comparison() const;
    Hash Hashing() const;

    bool mExact = false;
    void* mScratch = nullptr;
};

#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuOpenHash.h"

namespace moxsdk_2005_08_beta1 {

// Texts compared byte for byte, each found in one step and numbered in the
// order they came, with an int the user keeps beside each. The set keeps
// copies, side by side in one buffer. Nothing throws; an addition without
// memory is dropped (false, -1).
class ZuMoxNameSet
{
public:
    ZuMoxNameSet() : m_records(64) {}
    ~ZuMoxNameSet();
    ZuMoxNameSet(const ZuMoxNameSet&) = delete;
    ZuMoxNameSet& operator=(const ZuMoxNameSet&) = delete;

    // True when the text was not held and is now; a null text is not held.
    bool Add(const char* text);
    bool Contains(const char* text) const;
    // The text's number, found or added in one probe; added tells which.
    // -1 for a null text, and when it was not held and memory ran out.
    int Insert(const char* text, bool& added);
    // -1 when not held.
    int Find(const char* text) const;
    int GetCount() const { return m_records.GetCount(); }
    // For numbers below the count; the value starts at 0.
    const char* GetText(int number) const { return m_bytes + m_records[number].mOffset; }
    int& Value(int number) { return m_records[number].mValue; }
    void Clear();

private:
    struct Record
    {
        size_t mOffset;
        unsigned mHash;
        int mValue;
    };

    int Place(const char* text, unsigned hash) const;
    bool Reserve();

    ZuArrayTemplate<Record> m_records;
    // The texts with their terminators; the block doubles as it fills.
    char* m_bytes = nullptr;
    size_t m_used = 0;
    size_t m_capacity = 0;
    ZuOpenHash m_index;
};

// Pointers, each found in one step; the same rules.
class ZuMoxPointerSet
{
public:
    ZuMoxPointerSet() : m_items(64) {}
    ZuMoxPointerSet(const ZuMoxPointerSet&) = delete;
    ZuMoxPointerSet& operator=(const ZuMoxPointerSet&) = delete;

    bool Add(const void* item);
    bool Contains(const void* item) const;
    int GetCount() const { return m_items.GetCount(); }
    void Clear();

private:
    int Place(const void* item) const;

    ZuArrayTemplate<const void*> m_items;
    ZuOpenHash m_index;
};

// The hashes both sets and their users share.
unsigned ZuMoxHashText(const char* text);
unsigned ZuMoxHashPointer(const void* item);

} // namespace moxsdk_2005_08_beta1

#pragma once

#include "base/ZuNameMap.h"

#include <string>
#include <unordered_map>

namespace moxsdk_2005_08_beta1 {

// A name map of the import object: the library's sorted map for walks in
// name order, and beside it a hash index for the lookups that interleave
// with additions, so that no lookup sorts. Of equal keys a lookup answers
// the first added.
class MoxMaxNameMap
{
public:
    explicit MoxMaxNameMap(int blockSize = 20) : m_map(blockSize) {}

    void Clear();
    // Exact keys compare byte for byte, others without ASCII case.
    void SetExact(bool exact);
    bool IsExact() const { return m_map.IsExact(); }
    // New count; a null key adds nothing.
    int Add(const char* key, void* value);
    // Null when absent.
    void* Find(const char* key) const;
    int GetCount() const { return m_map.GetCount(); }
    // In key order.
    void* GetAt(int index, const char** key = nullptr) const { return m_map.GetAt(index, key); }
    const ZuNameMap& GetMap() const { return m_map; }

private:
    ZuNameMap m_map;
    // The first value added per exact key and per key folded to lower case,
    // both kept so that a change of mode needs no new index.
    std::unordered_map<std::string, void*> m_exact;
    std::unordered_map<std::string, void*> m_folded;
};

}  // namespace moxsdk_2005_08_beta1

#pragma once

#include "base/ZuNameMap.h"

#include <string>
#include <unordered_map>
#include <vector>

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
    // Removes the entry of the key (exact) that holds the value; false when
    // there is none. Lookups see it gone at once; the sorted map drops such
    // entries in one pass before it is next walked.
    bool Remove(const char* key, void* value);
    int GetCount() const { return Map().GetCount(); }
    // In key order.
    void* GetAt(int index, const char** key = nullptr) const { return Map().GetAt(index, key); }
    const ZuNameMap& GetMap() const { return Map(); }

private:
    const ZuNameMap& Map() const;

    mutable ZuNameMap m_map;
    // The values per exact key and per key folded to lower case, in the
    // order added, both kept so that a change of mode needs no new index.
    std::unordered_map<std::string, std::vector<void*>> m_exact;
    std::unordered_map<std::string, std::vector<void*>> m_folded;
    // Values removed from the indexes and still in the sorted map.
    mutable std::unordered_map<const void*, int> m_dropped;
};

}  // namespace moxsdk_2005_08_beta1

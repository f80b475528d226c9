#include "plugin/MoxMaxNameMap.h"

namespace moxsdk_2005_08_beta1 {

namespace {

std::string FoldedKey(const char* key)
{
    std::string folded(key);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return folded;
}

}  // namespace

void MoxMaxNameMap::Clear()
{
    m_map.Clear();
    m_exact.clear();
    m_folded.clear();
}

void MoxMaxNameMap::SetExact(bool exact)
{
    m_map.SetExact(exact);
}

int MoxMaxNameMap::Add(const char* key, void* value)
{
    if (!key)
        return m_map.GetCount();
    int before = m_map.GetCount();
    int count = m_map.Add(key, value);
    if (count > before) {
        m_exact.emplace(key, value);
        m_folded.emplace(FoldedKey(key), value);
    }
    return count;
}

void* MoxMaxNameMap::Find(const char* key) const
{
    if (!key)
        return nullptr;
    const auto& index = IsExact() ? m_exact : m_folded;
    auto found = index.find(IsExact() ? std::string(key) : FoldedKey(key));
    return found == index.end() ? nullptr : found->second;
}

}  // namespace moxsdk_2005_08_beta1

/*
 * Keeps two hash indexes in step with the library's sorted map, so lookups never touch the sorted
 * map's order. Add writes to all three, while Remove clears the indexes at once and only counts
 * the value as pending. Map, which the walking functions go through, settles the pending removals
 * first.
 */
#include "plugin/MoxMaxNameMap.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Folds A to Z only, whatever the locale: "Hips" gives "hips", and other bytes stay as they are.
std::string FoldedKey(const char* key)
{
    std::string folded(key);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return folded;
}

// Takes out one occurrence, the earliest. A key left without values is erased, because Find calls
// front() on whatever it finds.
bool EraseValue(std::unordered_map<std::string, std::vector<void*>>& index, const std::string& key, void* value)
{
    auto found = index.find(key);
    if (found == index.end())
        return false;
    std::vector<void*>& values = found->second;
    for (auto at = values.begin(); at != values.end(); ++at)
        if (*at == value) {
            values.erase(at);
            if (values.empty())
                index.erase(found);
            return true;
        }
    return false;
}

bool DropPending(const void* value, const void* context)
{
    auto& dropped = *static_cast<std::unordered_map<const void*, int>*>(const_cast<void*>(context));
    auto found = dropped.find(value);
    if (found == dropped.end())
        return false;
    // Each hit uses up one pending removal, so a value removed twice is dropped twice.
    if (--found->second == 0)
        dropped.erase(found);
    return true;
}

}  // namespace

void MoxMaxNameMap::Clear()
{
    m_map.Clear();
    m_exact.clear();
    m_folded.clear();
    // A pending count left here would later drop a newly added entry of the same value.
    m_dropped.clear();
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
    // The indexes follow only if the library's map really grew.
    if (count > before) {
        m_exact[key].push_back(value);
        m_folded[FoldedKey(key)].push_back(value);
    }
    return count;
}

void* MoxMaxNameMap::Find(const char* key) const
{
    if (!key)
        return nullptr;
    const auto& index = IsExact() ? m_exact : m_folded;
    auto found = index.find(IsExact() ? std::string(key) : FoldedKey(key));
    return found == index.end() ? nullptr : found->second.front();
}

bool MoxMaxNameMap::Remove(const char* key, void* value)
{
    if (!key || !EraseValue(m_exact, key, value))
        return false;
    EraseValue(m_folded, FoldedKey(key), value);
    ++m_dropped[value];
    return true;
}

const ZuNameMap& MoxMaxNameMap::Map() const
{
    if (!m_dropped.empty())
        m_map.RemoveValuesIf(DropPending, &m_dropped);
    return m_map;
}

}  // namespace moxsdk_2005_08_beta1

#pragma once

#include <algorithm>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

// The names of a constant table sorted once, with their row numbers: a name
// of any length is found in a binary search, and rows sharing a name come
// in ascending order, so the first match of a row-by-row scan comes first.
// Built from constant data alone, it allocates nothing.
template <int Capacity>
class ZuCharacterNameIndexTemplate
{
public:
    struct Entry
    {
        const char* mName;
        int mRow;
    };

    // nameOf (i) for i from 0 to count - 1; null names are left out.
    template <class NameOf>
    ZuCharacterNameIndexTemplate(int count, NameOf nameOf)
    {
        for (int i = 0; i < count && m_count < Capacity; ++i)
            if (const char* name = nameOf(i))
                m_entries[m_count++] = Entry{name, i};
        std::sort(m_entries, m_entries + m_count, [](const Entry& a, const Entry& b) {
            int order = std::strcmp(a.mName, b.mName);
            return order != 0 ? order < 0 : a.mRow < b.mRow;
        });
    }

    // The entries of that name, in row order; empty for null.
    const Entry* Begin(const char* name) const
    {
        if (!name)
            return End(name);
        return std::lower_bound(m_entries, m_entries + m_count, name,
                                [](const Entry& entry, const char* key) { return std::strcmp(entry.mName, key) < 0; });
    }
    const Entry* End(const char* name) const
    {
        if (!name)
            return m_entries + m_count;
        return std::upper_bound(m_entries, m_entries + m_count, name,
                                [](const char* key, const Entry& entry) { return std::strcmp(key, entry.mName) < 0; });
    }
    // The first row of that name, -1 when none.
    int Find(const char* name) const
    {
        const Entry* first = Begin(name);
        return first != m_entries + m_count && std::strcmp(first->mName, name) == 0 ? first->mRow : -1;
    }

private:
    Entry m_entries[Capacity] = {};
    int m_count = 0;
};

} // namespace moxsdk_2005_08_beta1

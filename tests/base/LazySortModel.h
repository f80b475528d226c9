#pragma once

// A plain model of the lazily sorted maps, against which the randomised
// tests replay their operations: a vector in storage order, stably sorted
// as a whole before every lookup or operation by index, and searched by a
// bisection that halves [0, count) and stops at the first equal key.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

template <class Key>
class LazySortModel
{
public:
    // Negative, zero or positive, as a comparison of the two keys.
    using Compare = std::function<int(const Key&, const Key&)>;
    using Entry = std::pair<Key, uintptr_t>;

    explicit LazySortModel(Compare compare) : m_compare(std::move(compare)) {}

    void SetCompare(Compare compare)
    {
        m_compare = std::move(compare);
        m_sorted = false;
    }
    void Add(const Key& key, uintptr_t value)
    {
        m_items.emplace_back(key, value);
        m_sorted = false;
    }
    // The index in sorted order, or -1.
    int Find(const Key& key)
    {
        Sort();
        size_t low = 0;
        size_t high = m_items.size();
        while (low < high) {
            size_t middle = (low + high) / 2;
            int order = m_compare(key, m_items[middle].first);
            if (order < 0)
                high = middle;
            else if (order > 0)
                low = middle + 1;
            else
                return int(middle);
        }
        return -1;
    }
    Entry& At(int index)
    {
        Sort();
        return m_items[size_t(index)];
    }
    void RemoveAt(int index)
    {
        Sort();
        m_items.erase(m_items.begin() + index);
    }
    // In storage order, without sorting.
    void RemoveStored(int index) { m_items.erase(m_items.begin() + index); }
    std::vector<Entry>& Stored() { return m_items; }
    void Sort()
    {
        if (m_sorted)
            return;
        std::stable_sort(m_items.begin(), m_items.end(),
                         [this](const Entry& a, const Entry& b) { return m_compare(a.first, b.first) < 0; });
        m_sorted = true;
    }
    void Clear()
    {
        m_items.clear();
        m_sorted = true;
    }
    int Count() const { return int(m_items.size()); }

private:
    Compare m_compare;
    std::vector<Entry> m_items;
    bool m_sorted = true;
};

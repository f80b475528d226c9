/*
 * Runs random operations on the pointer list and on a plain vector side by side, then pins down
 * null, repeated and out-of-memory appends by hand. ListModel holds both sides: its operations
 * work out the expected answer from the vector, call the list, compare, and update the vector
 * last. Items are addresses inside one pool, so an item's offset in the pool is also its index in
 * the table of listed items.
 */
#include "scene/ZuMoxObjectListTemplate.h"

#include "base/ZuHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

using moxsdk_2005_08_beta1::ZuMoxObjectListTemplate;

namespace {

// The list against a vector of (append number, item): the walk order is
// the append order, whatever was removed in between.
class ListModel
{
public:
    // The members initialise in the order of their declaration, so m_pool has its 3000 elements by
    // the time m_listed takes its size from it. The pool must not be resized later, as the list
    // and the model hold addresses into it.
    explicit ListModel(unsigned seed) : m_random(seed), m_pool(3000), m_listed(m_pool.size(), false) {}

    int* Pick() { return &m_pool[m_random() % m_pool.size()]; }
    bool IsListed(const int* item) const { return m_listed[size_t(item - m_pool.data())]; }
    int Roll() { return int(m_random() % 100); }
    bool Chance(int percent) { return Roll() < percent; }

    // Appending a listed item must succeed too but keeps its place, so the model grows only for an
    // unlisted one. Numbers from m_next are not reused, which keeps m_model sorted for the binary
    // searches in WalkChanging.
    void Append(int* item)
    {
        bool listed = IsListed(item);
        ASSERT_TRUE(m_list.Append(item));
        if (!listed) {
            m_model.push_back({m_next++, item});
            m_listed[size_t(item - m_pool.data())] = true;
        }
    }
    void Remove(int* item)
    {
        bool listed = IsListed(item);
        ASSERT_EQ(m_list.Remove(item), listed);
        if (!listed)
            return;
        // The search can't come up empty here, because m_listed is true only for an item with an
        // entry in m_model.
        m_model.erase(std::find_if(m_model.begin(), m_model.end(), [item](auto& entry) { return entry.second == item; }));
        m_listed[size_t(item - m_pool.data())] = false;
    }
    void TakeFirst()
    {
        int* expected = m_model.empty() ? nullptr : m_model.front().second;
        ASSERT_EQ(m_list.TakeFirst(), expected);
        if (expected) {
            m_model.erase(m_model.begin());
            m_listed[size_t(expected - m_pool.data())] = false;
        }
    }
    void CheckIndex(int index)
    {
        int* expected = index >= 0 && index < int(m_model.size()) ? m_model[size_t(index)].second : nullptr;
        ASSERT_EQ(m_list.GetAt(index), expected) << "index " << index << " of " << m_model.size();
    }
    void CheckAll()
    {
        ASSERT_EQ(m_list.GetCount(), int(m_model.size()));
        // Runs from -1 through the size, so one index outside at each end is checked as well. An
        // empty model still checks -1 and 0.
        for (int i = -1; i <= int(m_model.size()); ++i)
            CheckIndex(i);
        std::vector<int*> walked;
        m_list.ForEach([&walked](int* item) {
            walked.push_back(item);
            return true;
        });
        ASSERT_EQ(walked.size(), m_model.size());
        for (size_t i = 0; i < walked.size(); ++i)
            ASSERT_EQ(walked[i], m_model[i].second);
    }
    // A walk that removes the item it visits, items ahead and behind, and
    // appends: it meets each item listed when reached, appended ones too.
    void WalkChanging()
    {
        // The append number of the item visited last. Numbers start at 0, so -1 lets the first
        // search begin with the oldest entry.
        long last = -1;
        bool failed = false;
        m_list.ForEach([&](int* item) {
            // Finds the first entry numbered above the last visit. With 3, 5 and 9 listed and 5
            // just visited, it looks for 6 and gets 9, even if 5 has been removed since.
            auto next = std::lower_bound(m_model.begin(), m_model.end(), std::make_pair(last + 1, (int*)nullptr));
            if (next == m_model.end() || next->second != item) {
                failed = true;
                return false;
            }
            // Must be read before the changes below, since erasing from or adding to m_model
            // invalidates the iterator.
            last = next->first;
            if (Chance(30))
                Remove(item);
            if (Chance(20))
                Remove(Pick());
            if (Chance(15) && m_model.size() < 2500)
                Append(Pick());
            return true;
        });
        ASSERT_FALSE(failed);
        auto rest = std::lower_bound(m_model.begin(), m_model.end(), std::make_pair(last + 1, (int*)nullptr));
        ASSERT_EQ(rest, m_model.end()) << "the walk stopped early";
    }

    ZuMoxObjectListTemplate<int> m_list;
    std::vector<std::pair<long, int*>> m_model;

private:
    std::mt19937 m_random;
    std::vector<int> m_pool;
    std::vector<bool> m_listed;
    long m_next = 0;
};

TEST(ZuMoxObjectListTemplateTest, FollowsAVectorUnderRandomOperations)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        ListModel model(seed);
        // Phases of growth and of shrinking, so that lists squeeze often.
        for (int step = 0; step < 6000; ++step) {
            // In a growth phase rolls 0 to 69 append, 70 to 89 remove, 90 to 94 take the first and
            // 95 to 99 check an index. In a shrinking phase the bounds are 25, 45 and 50.
            int appendShare = (step / 1000) % 2 == 0 ? 70 : 25;
            int op = model.Roll();
            if (op < appendShare)
                model.Append(model.Pick());
            else if (op < appendShare + 20)
                model.Remove(model.Pick());
            else if (op < appendShare + 25)
                model.TakeFirst();
            else
                model.CheckIndex(int(step % (model.m_model.size() + 2)) - 1);
            // A fatal assertion returns only from the helper it stands in, so without this the run
            // would go on with list and model apart.
            if (::testing::Test::HasFatalFailure())
                return;
            if (step % 500 == 0) {
                model.CheckAll();
                model.WalkChanging();
                model.CheckAll();
            }
        }
        while (!model.m_model.empty())
            model.TakeFirst();
        model.CheckAll();
        EXPECT_EQ(model.m_list.TakeFirst(), nullptr);
    }
}

TEST(ZuMoxObjectListTemplateTest, NullAndRepeatedItems)
{
    ZuMoxObjectListTemplate<int> list;
    int a = 0, b = 0;
    EXPECT_FALSE(list.Append(nullptr));
    EXPECT_FALSE(list.Remove(nullptr));
    EXPECT_FALSE(list.Contains(nullptr));
    ASSERT_TRUE(list.Append(&a));
    ASSERT_TRUE(list.Append(&b));
    // A second append keeps the first place.
    ASSERT_TRUE(list.Append(&a));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(0), &a);
    EXPECT_EQ(list.GetAt(1), &b);
    EXPECT_TRUE(list.Remove(&a));
    EXPECT_FALSE(list.Remove(&a));
    EXPECT_EQ(list.GetAt(0), &b);
    EXPECT_EQ(list.GetAt(1), nullptr);
    EXPECT_EQ(list.FindMatch([](int*) { return true; }, -1), nullptr);
    EXPECT_EQ(list.FindMatch([](int*) { return true; }, 0), &b);
}

// A refused allocation leaves the list as it was.
TEST(ZuMoxObjectListTemplateTest, AppendWithoutMemoryChangesNothing)
{
    ZuMoxObjectListTemplate<int> list;
    std::vector<int> items(40);
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(list.Append(&items[size_t(i)]));
    // The seventeenth append is the one that needs memory. The hook comes off before the checks,
    // so that it refuses nothing beyond this one append.
    ZuHeapSetFailureHook([](size_t) { return true; });
    bool appended = list.Append(&items[16]);
    ZuHeapSetFailureHook(nullptr);
    EXPECT_FALSE(appended);
    EXPECT_EQ(list.GetCount(), 16);
    EXPECT_FALSE(list.Contains(&items[16]));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(list.GetAt(i), &items[size_t(i)]);
    // Starts with the refused item again, to show that the list can still grow after a refusal.
    for (int i = 16; i < 40; ++i)
        ASSERT_TRUE(list.Append(&items[size_t(i)]));
    EXPECT_EQ(list.GetAt(39), &items[39]);
}

} // namespace

/*
 * Checks how plug classes get their ids, how ids and names lead back to class records, and how
 * class filters accept plugs. The first tests use the registry shared by the whole process through
 * the free functions, so what they see depends on which classes have already registered. The later
 * ones build their own ZuClassIdRegistry, where the counted ids are predictable and start at 3. A
 * registry refers to records by address, so those tests keep the records and the ids they write to
 * in place while it is in use.
 */
#include "objects/ZuClassId.h"

#include "objects/PlugRecorder.h"
#include "objects/ZuDataPlug.h"
#include "objects/ZuPlugFilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <random>

#include <string>
#include <vector>

namespace {

// Plugs made for a test and destroyed with it.
struct Plugs
{
    ~Plugs()
    {
        // Plugs go in the order they were made, through Destroy rather than delete.
        for (ZuPlug* plug : made)
            plug->Destroy();
    }
    // The pointer returned stays owned by this struct: it is good until the Plugs object leaves
    // scope, and the caller must not destroy it.
    template <class T, class... Args>
    T* Make(Args... args)
    {
        T* plug = new T(args...);
        made.push_back(plug);
        return plug;
    }
    std::vector<ZuPlug*> made;
};

// Keep this class and LazyChild out of the other tests. Once either has been used it is
// registered, and the registration test can no longer observe a first use.
class LazyParent : public ZuPlug
{
public:
    ZU_CLASS(LazyParent, ZuPlug)
};

class LazyChild : public LazyParent
{
public:
    ZU_CLASS(LazyChild, LazyParent)
};

} // namespace

TEST(ZuClassIdTest, RootsHaveFixedIdsAndEveryClassAnswersItsIsATable)
{
    EXPECT_EQ(ZuPlug::ClassId(), 2);
    Plugs plugs;
    ZuPlug* plain = plugs.Make<ZuPlug>();
    ZuPlugFilter* plugFilter = plugs.Make<ZuPlugFilter>();
    ZuClassIdFilter* classFilter = plugs.Make<ZuClassIdFilter>(5);
    ZuDataPlug* data = plugs.Make<ZuDataPlug>();
    TestLeaf* leaf = plugs.Make<TestLeaf>();

    // Each row lists ids the plug must answer to, its own class and its ancestors up to the root
    // id 2, and ids it must deny.
    struct Case
    {
        ZuPlug* plug;
        const char* name;
        std::vector<int> is;
        std::vector<int> isNot;
    };
    const Case cases[] = {
        {plain, "ZuPlug", {2}, {1, ZuPlugFilter::ClassId(), 0}},
        {plugFilter, "ZuPlugFilter", {ZuPlugFilter::ClassId(), 2}, {1, ZuClassIdFilter::ClassId()}},
        {classFilter, "ZuClassIdFilter", {ZuClassIdFilter::ClassId(), ZuPlugFilter::ClassId(), 2}, {1}},
        {data, "ZuDataPlug", {ZuDataPlug::ClassId(), 2}, {1, ZuPlugFilter::ClassId()}},
        {leaf, "TestLeaf", {TestLeaf::ClassId(), TestNode::ClassId(), 2}, {1, TestOther::ClassId()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.plug->GetClassName(), c.name);
        // The record reached through the plug and the one looked up by id must be the same object,
        // not just equal.
        EXPECT_EQ(c.plug->GetClassRecord(), GetClassIdRecord(c.plug->GetClassId()));
        EXPECT_EQ(c.plug->GetClassTag(), 2);
        EXPECT_STREQ(c.plug->GetClassLabel(), "");
        for (int id : c.is)
            EXPECT_TRUE(c.plug->IsA(id)) << id;
        for (int id : c.isNot)
            EXPECT_FALSE(c.plug->IsA(id)) << id;
    }
}

TEST(ZuClassIdTest, ClassesRegisterOnFirstUseAfterTheirParents)
{
    // Nothing touched these two before: the child's first use registers its
    // parent first.
    int child = LazyChild::ClassId();
    // Asked for after the child: calling it earlier would register the parent directly and hide
    // whether the child's first use does so.
    int parent = LazyParent::ClassId();
    EXPECT_GE(parent, ZuClassIdRegistry::FirstCounterId);
    // The parent takes the next id from the counter and the child the one right after it.
    EXPECT_EQ(child, parent + 1);
    EXPECT_EQ(LazyChild::ClassId(), child);
    ZuClassIdRecord* record = GetClassIdRecord(child);
    ASSERT_NE(record, nullptr);
    // Following m_parent climbs from LazyChild to LazyParent to ZuPlug, whose null parent ends the
    // chain.
    EXPECT_EQ(record->m_parent, LazyParent::ClassRecord());
    EXPECT_EQ(record->m_parent->m_parent, ZuPlug::ClassRecord());
    EXPECT_EQ(ZuPlug::ClassRecord()->m_parent, nullptr);
    EXPECT_FALSE(record->m_owned);
    EXPECT_EQ(record->m_extra, 0);
}

TEST(ZuClassIdTest, FindByNameAndLookups)
{
    int id = TestNode::ClassId();
    // -1 is a real answer, the id of the class named "None"; 0 is the one that means not found. A
    // test for a negative result would mix them up.
    EXPECT_EQ(FindClassIdByName("None"), -1);
    EXPECT_EQ(FindClassIdByName("TestNode"), id);
    // Names match whole and with their case, so neither a lowercase form nor a prefix is found.
    EXPECT_EQ(FindClassIdByName("testnode"), 0);
    EXPECT_EQ(FindClassIdByName("TestNod"), 0);
    EXPECT_EQ(FindClassIdByName(nullptr), 0);
    EXPECT_EQ(GetComponentClassId(), 0);

    EXPECT_STREQ(GetClassIdRecord(-1)->m_name, "None");
    EXPECT_STREQ(GetClassIdRecord(id)->m_name, "TestNode");
    ASSERT_NE(GetClassIdFilter(id), nullptr);
    EXPECT_EQ(GetClassIdFilter(id)->GetAcceptedId(), id);
    EXPECT_EQ(GetClassIdFilter(-1)->GetAcceptedId(), -1);
    // Besides 0 and the ids outside the table, this expects that no class in the test program has
    // registered at 650 or at MaxId. Registering a class there would fail the test.
    for (int empty : {0, 650, ZuClassIdRegistry::MaxId, ZuClassIdRegistry::MaxId + 1, -2, 100000}) {
        EXPECT_EQ(GetClassIdRecord(empty), nullptr) << empty;
        EXPECT_EQ(GetClassIdFilter(empty), nullptr) << empty;
    }
}

TEST(ZuClassIdTest, FiltersAcceptTheirClassAndSubclasses)
{
    Plugs plugs;
    ZuPlug* node = plugs.Make<TestNode>();
    ZuPlug* leaf = plugs.Make<TestLeaf>();
    ZuPlug* other = plugs.Make<TestOther>();
    ZuClassIdFilter* all = GetClassIdFilter(-1);
    ZuClassIdFilter* nodes = GetClassIdFilter(TestNode::ClassId());
    ZuClassIdFilter* leaves = GetClassIdFilter(TestLeaf::ClassId());

    // The filter of id -1 accepts everything here, even a null plug; the filter of a real class
    // refuses null.
    EXPECT_TRUE(all->Accept(nullptr));
    EXPECT_FALSE(nodes->Accept(nullptr));
    EXPECT_TRUE(nodes->Accept(node));
    EXPECT_TRUE(nodes->Accept(leaf));
    EXPECT_FALSE(nodes->Accept(other));
    EXPECT_FALSE(leaves->Accept(node));
    EXPECT_TRUE(all->Accept(other));

    // A separate object with the same accepted id: filters compare by that id, not by address.
    ZuClassIdFilter* sameAsNodes = plugs.Make<ZuClassIdFilter>(TestNode::ClassId());
    ZuPlugFilter* bare = plugs.Make<ZuPlugFilter>();
    EXPECT_TRUE(nodes->IsSameFilter(sameAsNodes));
    EXPECT_FALSE(nodes->IsSameFilter(leaves));
    EXPECT_FALSE(nodes->IsSameFilter(nullptr));
    EXPECT_FALSE(nodes->IsSameFilter(bare));
    // A plain ZuPlugFilter equals nothing, itself included, and accepts no plug here.
    EXPECT_FALSE(bare->IsSameFilter(bare));
    EXPECT_FALSE(bare->Accept(node));
}

TEST(ZuClassIdTest, CountersOfARegistry)
{
    int ids[45];
    std::vector<ZuClassIdRecord> records;
    // The registry refers to records by address, so the vector must not grow once registration
    // begins.
    records.reserve(45);
    for (int i = 0; i < 45; ++i)
        records.emplace_back(&ids[i], "C", nullptr, 0);
    // Declared after the records, so it is destroyed before them.
    ZuClassIdRegistry registry;
    EXPECT_EQ(registry.Register(&records[0], 2), 2);
    // Explicit ids 2 and 1 leave the counter alone. It starts at 3, so record i gets i + 1, and
    // after the last one, 45, it stands at 46.
    EXPECT_EQ(registry.Register(&records[1], 1), 1);
    for (int i = 2; i < 45; ++i)
        EXPECT_EQ(registry.Register(&records[i], -1), i + 1);
    EXPECT_EQ(registry.GetCounter(), 46);
    // Register also writes the id through the pointer held in the record.
    EXPECT_EQ(ids[44], 45);
    EXPECT_EQ(registry.FindByName("None"), -1);
    // The first match in slot order.
    EXPECT_EQ(registry.FindByName("C"), 1);

    // The second counter is independent of the first.
    EXPECT_EQ(registry.NextClassId(7), 7);
    // A non-negative argument comes straight back and uses nothing up: after 7 the counter still
    // gives 3, and after 0 it gives 4.
    EXPECT_EQ(registry.NextClassId(-1), 3);
    EXPECT_EQ(registry.NextClassId(0), 0);
    EXPECT_EQ(registry.NextClassId(-1), 4);
    EXPECT_EQ(registry.GetCounter(), 46);
}

TEST(ZuClassIdTest, RegistryRefusesIdsOutsideItsTable)
{
    // More records than the table has slots, so the counter is certain to run out.
    std::vector<int> ids(ZuClassIdRegistry::SlotCount + 2, 0);
    std::vector<ZuClassIdRecord> records;
    records.reserve(ids.size());
    for (int& id : ids)
        records.emplace_back(&id, "R", nullptr, 0);
    ZuClassIdRegistry registry;

    struct Case
    {
        int id;
        int expected;
    };
    // Explicit ids: 0 is never a class, the table ends at MaxId.
    const Case explicitIds[] = {{0, -1}, {-2, -1}, {ZuClassIdRegistry::MaxId + 1, -1}, {100000, -1},
                                {ZuClassIdRegistry::MaxId, ZuClassIdRegistry::MaxId}, {5, 5}};
    // Index of the next unused record. The six cases use records 0 to 5, so records[5] is the one
    // that holds id 5 in the checks below.
    int next = 0;
    for (const Case& c : explicitIds)
        EXPECT_EQ(registry.Register(&records[next++], c.id), c.expected) << c.id;
    // Taken slot, and the same record again.
    EXPECT_EQ(registry.Register(&records[next++], 5), -1);
    // Registering a record again returns the id it already has, even when -1 asks for a counted
    // one.
    EXPECT_EQ(registry.Register(&records[5], 5), 5);
    EXPECT_EQ(registry.Register(&records[5], -1), 5);

    // The counter steps over the explicit 5 and stops at the end.
    int last = 0;
    int refused = 0;
    while (next < int(records.size())) {
        int id = registry.Register(&records[next++], -1);
        if (id < 0)
            ++refused;
        else
            last = id;
    }
    // MaxId itself was taken by an explicit registration, so the highest id left for the counter
    // is one lower.
    EXPECT_EQ(last, ZuClassIdRegistry::MaxId - 1);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(registry.GetRecord(5), &records[5]);
    EXPECT_EQ(registry.Register(nullptr, -1), -1);
}

TEST(ZuClassIdTest, FinalReleaseRetiresFiltersAndDropsDynamicClasses)
{
    int fixedId = 0;
    ZuClassIdRecord fixed(&fixedId, "Fixed", nullptr, 0);
    ZuClassIdRegistry registry;
    ASSERT_EQ(registry.Register(&fixed, -1), 3);
    int dynamic = registry.RegisterDynamic("Dynamic");
    EXPECT_EQ(dynamic, 4);
    EXPECT_EQ(registry.FindByName("Dynamic"), dynamic);
    // The registry creates the record of a dynamic class itself and marks it as owned; static
    // records are not marked.
    EXPECT_TRUE(registry.GetRecord(dynamic)->m_owned);
    EXPECT_EQ(registry.RegisterDynamic(nullptr), -1);

    ZuClassIdFilter* filter = registry.GetFilter(3);
    ASSERT_NE(filter, nullptr);
    // With two references the first Release is not final, and the filter must stay reachable. The
    // second brings the count to 0 and triggers the cleanup.
    registry.AddRef();
    registry.AddRef();
    registry.Release();
    EXPECT_EQ(registry.GetFilter(3), filter);
    registry.Release();
    EXPECT_EQ(registry.GetReferenceCount(), 0);
    EXPECT_EQ(registry.GetFilter(3), nullptr);
    EXPECT_EQ(fixed.m_filter, nullptr);
    EXPECT_EQ(registry.GetRecord(dynamic), nullptr);
    EXPECT_EQ(registry.FindByName("Dynamic"), 0);
    // The retired filter is still a working plug: views may hold it.
    EXPECT_EQ(filter->GetAcceptedId(), 3);

    // A release too many changes nothing; a new first reference hands the
    // filters back.
    registry.Release();
    // The count goes from 0 to 1, which shows that the extra release did not push it below zero.
    // GetFilter returns the same pointer as before, not a new filter.
    registry.AddRef();
    EXPECT_EQ(registry.GetFilter(3), filter);
    registry.Release();
}

// Names shared by many classes, registered statically at chosen or counted
// ids and dynamically, with final releases dropping the dynamic ones: each
// lookup by name answers the first slot holding it, as a walk of the slots.
TEST(ZuClassIdTest, FindByNameMatchesAWalkOfTheSlots)
{
    // The list includes names that differ only in case and one that is a prefix of another, so an
    // inexact match would give a wrong id.
    static const char* const names[] = {"Node", "Mesh", "node", "Light", "Camera", "N"};
    // A fixed seed repeats the same steps on each run, so the step number in a failure message can
    // be reproduced.
    std::mt19937 random(3);
    auto pick = [&random](int below) { return int(random() % unsigned(below)); };
    // A deque does not move its elements when it grows at the end. The records point into ids and
    // the registry points at the records, so a vector would leave both dangling.
    std::deque<int> ids;
    std::deque<ZuClassIdRecord> records;
    ZuClassIdRegistry registry;
    auto walk = [&registry](const char* name) {
        // Starts at -1 because that slot holds "None"; with several records of one name the lowest
        // id wins.
        for (int id = -1; id <= ZuClassIdRegistry::MaxId; ++id)
            if (ZuClassIdRecord* record = registry.GetRecord(id); record && std::strcmp(record->m_name, name) == 0)
                return *record->m_classId;
        return 0;
    };
    for (int step = 0; step < 600; ++step) {
        const char* name = names[pick(6)];
        switch (pick(8)) {
        case 0:
            registry.RegisterDynamic(name);
            break;
        case 1:
            // From a count of 0 this pair makes a final release, which drops the dynamic classes
            // registered so far.
            registry.AddRef();
            registry.Release();
            break;
        default:
            ids.push_back(0);
            records.emplace_back(&ids.back(), name, nullptr, 0);
            // One time in three an explicit id from 1 to MaxId, otherwise a counted one. A refusal
            // because the slot is taken is fine: the result is ignored, and the walk sees the same
            // table.
            registry.Register(&records.back(), pick(3) == 0 ? pick(ZuClassIdRegistry::MaxId) + 1 : -1);
            break;
        }
        for (const char* probe : names)
            ASSERT_EQ(registry.FindByName(probe), walk(probe)) << probe << " step " << step;
        ASSERT_EQ(registry.FindByName("Unknown"), 0);
    }
}

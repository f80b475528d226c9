/*
 * Exercises ZuPlugList, a collection whose sources do not see it as a destination, and the
 * iterators that walk a plug's connections. The fixture names each plug it makes, so orders can be
 * compared as short texts, and it checks that no plug is left alive at the end. The iterator tests
 * also change the connections during a walk, where plain steps and resync steps behave
 * differently.
 */
#include "objects/ZuPlugList.h"

#include "objects/HdlZuObject.h"
#include "objects/PlugRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The names of the items an iterator meets, "-" for a null step.
template <class Step>
std::string Walk(const PlugRecorder& names, ZuPlug* first, Step step)
{
    std::string text;
    for (ZuPlug* item = first; item; item = step())
        text += names.NameOf(item);
    return text;
}

class PlugLists : public ::testing::Test
{
protected:
    ~PlugLists() override
    {
        // Plugs go in the reverse order of their making, and the live count must then be back at
        // its starting value.
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            it->DestroyObject();
        EXPECT_EQ(ZuPlug::GetLiveCount(), m_liveAtStart);
    }
    template <class T = ZuPlug>
    T* Make(const std::string& name)
    {
        T* plug = new T;
        m_made.emplace_back(plug);
        m_names.Name(plug, name);
        return plug;
    }

    // The comma expression registers the classes before it reads the count, so plugs created by
    // the registration belong to the baseline.
    int m_liveAtStart = (RegisterTestClasses(), ZuPlugList::ClassId(), ZuPlug::GetLiveCount());
    PlugRecorder m_names;
    // Handles are kept rather than raw pointers, because a test may destroy its plugs itself
    // before the fixture does.
    std::vector<HdlZuObject> m_made;
};

} // namespace

TEST_F(PlugLists, ListsCollectOneWaySources)
{
    ZuPlugList* list = Make<ZuPlugList>("L");
    ZuPlug* a = Make("a");
    ZuPlug* b = Make("b");
    ZuPlug* target = Make("t");
    EXPECT_TRUE(list->Add(a));
    EXPECT_TRUE(list->Add(b));
    EXPECT_TRUE(target->ConnectSrc(a));
    EXPECT_EQ(SourcesOf(m_names, list), "a,b");
    EXPECT_EQ(DestinationsOf(m_names, a), "t") << "the list is not among a's destinations";
    EXPECT_FALSE(list->ConnectDst(target)) << "a list takes no destinations";
    EXPECT_TRUE(list->Add(a));
    EXPECT_EQ(SourcesOf(m_names, list), "a,b,a") << "the plug model allows a repeated source";
    EXPECT_TRUE(list->Remove(a));

    EXPECT_TRUE(list->Remove(b));
    EXPECT_FALSE(list->Remove(b));
    b->Destroy();
    a->Destroy();
    EXPECT_EQ(list->GetSrcCount(), 0) << "dying sources leave the list";
    EXPECT_EQ(SourcesOf(m_names, target), "");

    EXPECT_STREQ(list->GetClassName(), "ZuPlugList");
    EXPECT_TRUE(list->IsA(ZuPlug::ClassId()));
    EXPECT_TRUE(list->IsA(ZuPlugList::ClassId()));
    EXPECT_EQ(list->GetClassTag(), 2);

    // This list is not in m_made, so without the Destroy below the live count would not match.
    ZuPlugList* made = CreatePlugList(nullptr);
    ASSERT_NE(made, nullptr);
    made->Destroy();
}

TEST_F(PlugLists, IteratorsWalkAClassView)
{
    ZuPlug* p = Make("P");
    for (const char* name : {"n1", "o1", "n2", "n3"}) {
        // The cast gives both branches a common type; pointers to two unrelated classes could not
        // be mixed here.
        ZuPlug* src = name[0] == 'n' ? static_cast<ZuPlug*>(Make<TestNode>(name)) : Make<TestOther>(name);
        ASSERT_TRUE(p->ConnectSrc(src));
    }
    ZuPlugConnectionIterator all(p);
    EXPECT_EQ(all.GetCount(), 4);
    EXPECT_EQ(Walk(m_names, all.First(), [&] { return all.Next(); }), "n1o1n2n3");
    EXPECT_EQ(all.Next(), nullptr) << "past the end stays null";

    ZuPlugConnectionIterator nodes(p, TestNode::ClassId());
    EXPECT_EQ(nodes.GetCount(), 3);
    EXPECT_EQ(Walk(m_names, nodes.Last(), [&] { return nodes.Prev(); }), "n3n2n1");
    // The reset puts the position beyond the last item, so the first Prev yields that item and
    // skips none.
    nodes.ResetToEnd();
    EXPECT_EQ(Walk(m_names, nodes.Prev(), [&] { return nodes.Prev(); }), "n3n2n1");
    nodes.ResetToStart();
    EXPECT_EQ(Walk(m_names, nodes.Next(), [&] { return nodes.Next(); }), "n1n2n3");

    ZuPlugConnectionIterator dst = ZuPlugConnectionIterator::Destinations(p->GetSrc(1));
    EXPECT_EQ(Walk(m_names, dst.First(), [&] { return dst.Next(); }), "P");
    ZuPlugConnectionIterator none = ZuPlugConnectionIterator::Destinations(p, TestNode::ClassId());
    EXPECT_EQ(none.First(), nullptr);
    ZuPlugConnectionIterator null(nullptr);
    EXPECT_EQ(null.First(), nullptr);
    EXPECT_EQ(null.Last(), nullptr);
}

TEST_F(PlugLists, ResyncFollowsAListThatChanged)
{
    ZuPlug* p = Make("P");
    ZuPlug* items[5];
    for (int i = 0; i < 5; ++i) {
        items[i] = Make(std::string(1, char('a' + i)));
        ASSERT_TRUE(p->ConnectSrc(items[i]));
    }
    ZuPlugConnectionIterator back(p);
    EXPECT_EQ(m_names.NameOf(back.Last()), "e");
    // The iterator still stands at index 4 of a list that now has three items. PrevResync looks at
    // the current list and goes on from its new end.
    p->DisconnectSrc(items[4]);
    p->DisconnectSrc(items[3]);
    EXPECT_EQ(m_names.NameOf(back.PrevResync()), "c") << "the new last item";
    EXPECT_EQ(m_names.NameOf(back.PrevResync()), "b");

    ZuPlugConnectionIterator forward(p);
    EXPECT_EQ(m_names.NameOf(forward.First()), "a");
    EXPECT_EQ(m_names.NameOf(forward.Next()), "b");
    EXPECT_EQ(m_names.NameOf(forward.Next()), "c");
    ASSERT_TRUE(p->ConnectSrc(items[3]));
    EXPECT_EQ(forward.Next(), nullptr) << "the stale count ends the walk";
    // The failed Next moved past c. Stepping back puts the position on c again, and NextResync
    // then sees the grown list and finds d.
    forward.Prev();
    EXPECT_EQ(m_names.NameOf(forward.NextResync()), "d");
    EXPECT_EQ(forward.NextResync(), nullptr);
}

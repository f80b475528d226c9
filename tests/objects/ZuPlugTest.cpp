/*
 * Exercises plugs by connecting, disconnecting, replacing and moving them, and by giving them
 * views, owners and early deaths. Tests make their plugs through a fixture that names them in one
 * shared recorder and holds a handle to each; watched plugs also log their notifications. Taking
 * the events empties the log, so a test takes the leftovers of its setup before the action it
 * wants to check. Lists are compared as names in order. Two long tests instead apply seeded random
 * changes and compare the lists with plain vectors.
 */
#include "objects/ZuPlug.h"

#include "objects/HdlZuObject.h"
#include "objects/PlugRecorder.h"
#include "objects/ZuPlugFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using Events = std::vector<std::string>;

namespace {

// Named plugs watched by one recorder, destroyed (when still alive) at the end.
class PlugFixture : public ::testing::Test
{
public:
    // The plugs go in the reverse order of their making. The recorder is a member and outlives
    // this body, so notifications sent by dying plugs still have a receiver.
    ~PlugFixture() override
    {
        // The hooks capture locals of the finished test.
        m_rec.m_onConnect = nullptr;
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            it->DestroyObject();
        // Views are not in m_made, so this count also shows that they died with their owners.
        EXPECT_EQ(ZuPlug::GetLiveCount(), m_liveAtStart);
    }

    template <class T = ZuPlug, class... Args>
    T* Make(const std::string& name, bool watch, Args... args)
    {
        // The handle in m_made lets a test destroy the plug itself: the fixture's destructor can
        // then still go through the whole list.
        T* plug = new T(args...);
        m_made.emplace_back(plug);
        if (watch)
            m_rec.Watch(plug, name);
        else
            m_rec.Name(plug, name);
        return plug;
    }
    ZuPlug* Watched(const std::string& name) { return Make<ZuPlug>(name, true); }
    ZuPlug* Named(const std::string& name) { return Make<ZuPlug>(name, false); }
    ZuPlug* ViewOf(ZuPlug* plug, int classId, const std::string& name, bool watch = true)
    {
        // Asking again for the same filter gives the same view. It belongs to the plug it was
        // asked of, which destroys it, so it gets no handle in m_made.
        ZuPlug* view = plug->GetFilteredPlug(GetClassIdFilter(classId));
        if (watch)
            m_rec.Watch(view, name);
        else
            m_rec.Name(view, name);
        return view;
    }
    // A plug with plain sources of those names, connected in order.
    ZuPlug* WithSources(const std::string& name, bool watch, std::initializer_list<const char*> sources)
    {
        ZuPlug* plug = Make<ZuPlug>(name, watch);
        for (const char* source : sources)
            EXPECT_TRUE(plug->ConnectSrc(Named(source)));
        return plug;
    }
    // P with the sources A1 (a node), O1 (other), L1 (a leaf, so a node), O2 (other).
    struct Mixed
    {
        ZuPlug* p;
        ZuPlug* a1;
        ZuPlug* o1;
        ZuPlug* l1;
        ZuPlug* o2;
    };
    Mixed MixedSources(bool watch)
    {
        Mixed m{Make<ZuPlug>("P", watch), Make<TestNode>("A1", false), Make<TestOther>("O1", false),
                Make<TestLeaf>("L1", false), Make<TestOther>("O2", false)};
        for (ZuPlug* src : {m.a1, m.o1, m.l1, m.o2})
            EXPECT_TRUE(m.p->ConnectSrc(src));
        // Drops the events of the setup, so that a test with a watched P starts from an empty log.
        m_rec.Take();
        return m;
    }
    std::string Sources(ZuPlug* plug, int classId = -1) { return SourcesOf(m_rec, plug, classId); }
    std::string Destinations(ZuPlug* plug, int classId = -1) { return DestinationsOf(m_rec, plug, classId); }

    // The comma operator registers the test classes first and then reads the count. As a member
    // initializer this runs before a test body makes its first plug.
    int m_liveAtStart = (RegisterTestClasses(), ZuPlug::GetLiveCount());
    PlugRecorder m_rec;
    std::vector<HdlZuObject> m_made;
};

// Set during static initialization, which comes before a fixture exists and so before its
// RegisterTestClasses call.
const int kNode = TestNode::ClassId();

} // namespace

TEST_F(PlugFixture, ConnectAndDisconnectAnnounceBothEnds)
{
    ZuPlug* s = Watched("S");
    ZuPlug* d = Watched("D");
    ASSERT_TRUE(d->ConnectSrc(s, 0x41));
    // An event reads as code, plug told, index in its list, peer and flags. Each step tells the
    // destination with an even code, then the source with the next odd one. The index is -1 until
    // the item is in the list, and the flags 0x41 appear as f65 from the second step on.
    EXPECT_EQ(m_rec.Take(), (Events{"0 D -1 S f0", "1 S -1 D f0", "2 D -1 S f65", "3 S -1 D f65", "4 D 0 S f65",
                                    "5 S 0 D f65"}));
    EXPECT_EQ(Sources(d), "S");
    EXPECT_EQ(Destinations(s), "D");
    EXPECT_EQ(d->GetSrcFlags(0), 0x41);
    EXPECT_EQ(s->GetDstFlags(0), 0x41);
    EXPECT_TRUE(d->IsConnectedSrc(s));
    EXPECT_FALSE(s->IsConnectedSrc(d));

    // Duplicates are kept as separate items.
    ASSERT_TRUE(ConnectPlugPair(s, d, 0));
    EXPECT_EQ(Sources(d), "S,S");
    m_rec.Take();

    ASSERT_TRUE(d->DisconnectSrc(s));
    // Disconnecting by peer takes the last matching item, here index 1 of S,S, at both ends. The
    // item with the flags 0x41 stays at index 0.
    EXPECT_EQ(m_rec.Take(), (Events{"6 D 1 S f0", "7 S 1 D f0", "8 D 1 S f0", "9 S 1 D f0"}));
    // Removing by index from the source side clears the destination's list too.
    ASSERT_TRUE(s->DisconnectDstAt(0));
    EXPECT_EQ(d->GetSrcCount(), 0);
    EXPECT_EQ(s->GetDstCount(), 0);
    // With nothing left to remove, an index out of range or a null end, the answer is false.
    EXPECT_FALSE(DisconnectPlugs(s, d));
    EXPECT_FALSE(d->DisconnectSrcAt(0));
    EXPECT_FALSE(DisconnectPlugs(nullptr, d));
}

TEST_F(PlugFixture, UserTagIsTheOwnersAndOutlivesConnections)
{
    ZuPlug* a = Named("A");
    ZuPlug* b = Named("B");
    EXPECT_EQ(a->GetUserTag(), 0u);
    // All 32 bits are set, so a tag that shared its storage with flags or was narrowed would not
    // come back whole.
    a->SetUserTag(0xFFFFFFFFu);
    b->SetUserTag(190);
    ASSERT_TRUE(a->ConnectSrc(b));
    ASSERT_TRUE(a->DisconnectSrc(b));
    EXPECT_EQ(a->GetUserTag(), 0xFFFFFFFFu);
    EXPECT_EQ(b->GetUserTag(), 190u);
}

TEST_F(PlugFixture, SelfConnectionsAreRefused)
{
    // The owner is a node itself, so the view's class filter would let it through and the refusal
    // has to come from the comparison of roots.
    ZuPlug* owner = Make<TestNode>("P", false);
    ZuPlug* view = ViewOf(owner, kNode, "V", false);
    EXPECT_FALSE(owner->ConnectSrc(owner));
    EXPECT_FALSE(owner->ConnectSrc(nullptr));
    // The view accepts its owner, but both climb to the same root.
    EXPECT_FALSE(owner->ConnectDst(view));
    EXPECT_FALSE(view->ConnectDst(owner));
    // A refusal must not leave an item at one end only, so both lists of both plugs are added up.
    EXPECT_EQ(owner->GetSrcCount() + owner->GetDstCount() + view->GetSrcCount() + view->GetDstCount(), 0);
}

TEST_F(PlugFixture, PositionalConnections)
{
    ZuPlug* d = WithSources("D", false, {"A"});
    ZuPlug* a = d->GetSrc(0);
    ZuPlug* b = Named("B");
    ZuPlug* c = Named("C");
    ZuPlug* e = Named("E");
    // D goes from A to B,A, then to B,A,C because 99 is past the end and appends. E then enters at
    // 1, giving B,E,A,C. Its own position 5 is past the end of E's empty list and appends there.
    ASSERT_TRUE(d->ConnectSrcAt(0, b));
    ASSERT_TRUE(d->ConnectSrcAt(99, c));
    ASSERT_TRUE(ConnectPlugsAt(e, 5, d, 1, 0));
    EXPECT_EQ(Sources(d), "B,E,A,C");
    ZuPlug* s = Named("S");
    ASSERT_TRUE(s->ConnectDst(a));
    ASSERT_TRUE(s->ConnectDstAt(0, b));
    EXPECT_EQ(Destinations(s), "B,A");
}

TEST_F(PlugFixture, OneWayConnectionsAreListedAtTheDestinationOnly)
{
    ZuPlug* s = Watched("S");
    ZuPlug* d = Watched("D");
    ASSERT_TRUE(d->ConnectSrc(s, ZuConnectionOneWay));
    // The odd codes are missing although S is watched: a source that does not list the connection
    // is not told of it. The one-way flag shows as f2.
    EXPECT_EQ(m_rec.Take(), (Events{"0 D -1 S f0", "2 D -1 S f2", "4 D 0 S f2"}));
    EXPECT_EQ(Sources(d), "S");
    EXPECT_EQ(s->GetDstCount(), 0);

    // Found from the destination side.
    ASSERT_TRUE(DisconnectPlugs(s, d));
    // The item carried the one-way flag, yet the disconnect events report f0.
    EXPECT_EQ(m_rec.Take(), (Events{"6 D 0 S f0", "8 D 0 S f0"}));
    EXPECT_EQ(d->GetSrcCount(), 0);

    // A destination marked one-way makes every connection to it one-way,
    // even toward a source that accepts no destinations.
    d->SetPlugFlags(ZuPlug::FlagOneWayDestination, true);
    s->SetPlugFlags(ZuPlug::FlagAcceptsDestinations, false);
    // No flags are passed here. The one-way flag that D's item ends up with comes from the mark on
    // D.
    ASSERT_TRUE(s->ConnectDst(d));
    EXPECT_EQ(d->GetSrcFlags(0), ZuConnectionOneWay);
    EXPECT_EQ(s->GetDstCount(), 0);
    m_rec.Take();

    // The source does not list the connection, yet its death removes it.
    s->Destroy();
    // S has an empty destination list, so D's item has to be found some other way than through
    // that list. The state event of the dying plug comes before the disconnection.
    EXPECT_EQ(m_rec.Take(), (Events{"state 23 S", "6 D 0 S f0", "8 D 0 S f0"}));
    EXPECT_EQ(d->GetSrcCount(), 0);
}

TEST_F(PlugFixture, RefusalsAtEveryLevel)
{
    struct Case
    {
        // Shown by SCOPED_TRACE when a check in the loop fails, since the cases share the same
        // lines.
        const char* name;
        // Builds the pair and answers {src, dst} to connect.
        std::function<std::pair<ZuPlug*, ZuPlug*>(PlugFixture&)> build;
    };
    const Case cases[] = {
        {"destination refuses the source",
         [](PlugFixture& f) { return std::pair{f.Named("S"), (ZuPlug*)f.Make<RefusingPlug>("D", false, 0)}; }},
        {"source refuses the destination",
         [](PlugFixture& f) { return std::pair{(ZuPlug*)f.Make<RefusingPlug>("S", false, 1), f.Named("D")}; }},
        {"destination takes no sources",
         [](PlugFixture& f) {
             ZuPlug* d = f.Named("D");
             d->SetPlugFlags(ZuPlug::FlagAcceptsSources, false);
             return std::pair{f.Named("S"), d};
         }},
        {"source takes no destinations",
         [](PlugFixture& f) {
             ZuPlug* s = f.Named("S");
             s->SetPlugFlags(ZuPlug::FlagAcceptsDestinations, false);
             return std::pair{s, f.Named("D")};
         }},
        {"destination filter rejects the class",
         [](PlugFixture& f) {
             ZuPlug* d = f.Named("D");
             // The filter accepts nodes, so a TestOther is turned away while the plug still
             // accepts sources in general.
             d->SetFilter(GetClassIdFilter(kNode), 0);
             return std::pair{(ZuPlug*)f.Make<TestOther>("S", false), d};
         }},
        {"view refuses at the first level",
         [](PlugFixture& f) {
             auto* owner = f.Make<RefusingPlug>("P", false, -1);
             // The owner itself refuses nothing. Its view is the one set to say no, so the attempt
             // ends before it climbs to the owner.
             owner->m_viewRefusedCode = 0;
             return std::pair{(ZuPlug*)f.Make<TestNode>("S", false), f.ViewOf(owner, kNode, "V", false)};
         }},
        {"owner refuses above its view",
         [](PlugFixture& f) {
             // The view accepts the node, but a connection asked of a view has to be made on its
             // owner as well, and the owner refuses.
             auto* owner = f.Make<RefusingPlug>("P", false, 0);
             return std::pair{(ZuPlug*)f.Make<TestNode>("S", false), f.ViewOf(owner, kNode, "V", false)};
         }},
        {"owner of the source refuses above its view",
         [](PlugFixture& f) {
             // The same climb on the source side, with the view as the source.
             auto* owner = f.Make<RefusingPlug>("P", false, 1);
             return std::pair{f.ViewOf(owner, kNode, "V", false), (ZuPlug*)f.Make<TestNode>("D", false)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [src, dst] = c.build(*this);
        EXPECT_FALSE(ConnectPlugPair(src, dst, 0));
        // The owners are checked too, because a refusal at a later level could leave an item at an
        // earlier one. A plain plug has no owner, hence the null test.
        for (ZuPlug* plug : {src, dst, src->GetOwner(), dst->GetOwner()}) {
            if (plug) {
                EXPECT_EQ(plug->GetSrcCount() + plug->GetDstCount(), 0);
            }
        }
    }
}

TEST_F(PlugFixture, AViewThatRefusesOnlyMissesTheMirror)
{
    auto* owner = Make<RefusingPlug>("P", false, -1);
    owner->m_viewRefusedCode = 0;
    ZuPlug* view = ViewOf(owner, kNode, "V", false);
    ZuPlug* node = Make<TestNode>("N", false);
    // Asked of the owner, the connection succeeds and just the copy in the view is left out. The
    // same refusal stops a connection that is asked of the view itself.
    ASSERT_TRUE(owner->ConnectSrc(node));
    EXPECT_EQ(Sources(owner), "N");
    EXPECT_EQ(view->GetSrcCount(), 0);
}

TEST_F(PlugFixture, ViewMadeAfterConnectionsMirrorsTheOwnersOrder)
{
    auto [p, a1, o1, l1, o2] = MixedSources(true);
    ZuPlug* n = Make<TestNode>("N", false);
    // N is a node and O1 is not, so the filtered destinations below hold N alone.
    ASSERT_TRUE(p->ConnectDst(n));
    ASSERT_TRUE(p->ConnectDst(o1));

    // The class reading works before this test has asked for a view, and it keeps the owner's
    // order.
    EXPECT_EQ(Sources(p, kNode), "A1,L1");
    EXPECT_EQ(Destinations(p, kNode), "N");
    ZuPlug* v = ViewOf(p, kNode, "V");
    EXPECT_EQ(p->GetFilteredPlug(GetClassIdFilter(kNode)), v);
    EXPECT_EQ(v->GetOwner(), p);
    EXPECT_EQ(v->GetPlugFlags() & (ZuPlug::FlagChild | ZuPlug::FlagFilteredView),
              ZuPlug::FlagChild | ZuPlug::FlagFilteredView);
    // Asking twice for the same class, and reading by that class, still leaves a single view.
    EXPECT_EQ(p->GetChildCount(), 1);
    // No filtering answers the plug itself.
    EXPECT_EQ(p->GetFilteredPlug(nullptr), p);
    // The id -1 and the class every plug belongs to would both let everything through, so no
    // separate view is made for them.
    EXPECT_EQ(p->GetFilteredPlug(GetClassIdFilter(-1)), p);
    EXPECT_EQ(p->GetFilteredPlug(GetClassIdFilter(ZuPlug::ClassId())), p);
    EXPECT_EQ(p->GetSrcCount(ZuPlug::ClassId()), 4);
    m_rec.Take();

    // A later connection of the class lands at the matching position.
    ZuPlug* a2 = Make<TestNode>("A2", false);
    ASSERT_TRUE(p->ConnectSrcAt(1, a2));
    // The owner is asked and told first, then the view, and the final events with the positions
    // follow once both have accepted. A2 is not watched, so the odd codes are missing.
    EXPECT_EQ(m_rec.Take(), (Events{"0 P -1 A2 f0", "2 P -1 A2 f0", "0 V -1 A2 f0", "2 V -1 A2 f0", "4 P 1 A2 f0",
                                    "4 V 1 A2 f0"}));
    EXPECT_EQ(Sources(p), "A1,A2,O1,L1,O2");
    EXPECT_EQ(Sources(v), "A1,A2,L1");

    ZuPlug* o3 = Make<TestOther>("O3", false);
    ASSERT_TRUE(p->ConnectSrc(o3));
    // O3 is not a node, so the view hears nothing. Index 5 is the end of the owner's five items.
    EXPECT_EQ(m_rec.Take(), (Events{"0 P -1 O3 f0", "2 P -1 O3 f0", "4 P 5 O3 f0"}));

    // Connecting to the view climbs to its owner and mirrors back.
    ZuPlug* l2 = Make<TestLeaf>("L2", false);
    // Position 2 of the view is L1, which the owner has at 3, so L2 goes in at 3 there and at 2 in
    // the view. V appears twice in the early events: once when it is asked, once when the owner's
    // new item is mirrored back.
    ASSERT_TRUE(v->ConnectSrcAt(2, l2));
    EXPECT_EQ(m_rec.Take(), (Events{"0 V -1 L2 f0", "0 P -1 L2 f0", "2 P -1 L2 f0", "0 V -1 L2 f0", "2 V -1 L2 f0",
                                    "4 P 3 L2 f0", "4 V 2 L2 f0"}));
    EXPECT_EQ(Sources(p), "A1,A2,O1,L2,L1,O2,O3");
    EXPECT_EQ(Sources(v), "A1,A2,L2,L1");

    // Disconnecting through the view removes the owner's item as well.
    ASSERT_TRUE(v->DisconnectSrc(a2));
    // The view's first event gives -1 as its index, and only the closing one gives its real
    // position, 1.
    EXPECT_EQ(m_rec.Take(), (Events{"6 P 1 A2 f0", "6 V -1 A2 f0", "8 P 1 A2 f0", "8 V 1 A2 f0"}));
    EXPECT_EQ(Sources(v), "A1,L2,L1");
    // L2 and L1 are leaves and go. A1 is a node but not a leaf, so it stays in both lists.
    p->DisconnectAllSrcOfClass(TestLeaf::ClassId());
    EXPECT_EQ(Sources(p), "A1,O1,O2,O3");
    EXPECT_EQ(Sources(v), "A1");
}

TEST_F(PlugFixture, ReplaceKeepsThePositionAndAnnouncesBothSides)
{
    ZuPlug* d = WithSources("D", true, {"A", "B", "C"});
    ZuPlug* a = d->GetSrc(0);
    ZuPlug* b = d->GetSrc(1);
    m_rec.Watch(b, "B");
    ZuPlug* n = Named("N");
    m_rec.Take();

    ASSERT_TRUE(d->ReplaceSrc(b, n));
    // Codes 12 and 10 open the replacement and 13 and 11 close it, with the new plug after x=.
    // Between them runs an ordinary disconnection and connection, and N gets B's old index, 1.
    EXPECT_EQ(m_rec.Take(),
              (Events{"12 D -1 B f0 x=N", "10 B -1 D f0 x=N", "6 D 1 B f0", "7 B 0 D f0", "8 D 1 B f0", "9 B 0 D f0",
                      "0 D -1 N f0", "2 D -1 N f0", "4 D 1 N f0", "13 D -1 B f0 x=N", "11 B -1 D f0 x=N"}));
    EXPECT_EQ(Sources(d), "A,N,C");
    EXPECT_EQ(b->GetDstCount(), 0);
    // B is no longer a source of D, so nothing is replaced and no event is sent.
    EXPECT_FALSE(d->ReplaceSrc(b, n));
    EXPECT_TRUE(m_rec.Take().empty());

    // The other direction: replacing a destination of a source.
    ZuPlug* s = Watched("S");
    ZuPlug* x = Named("X");
    ZuPlug* y = Named("Y");
    ZuPlug* n2 = Named("N2");
    ASSERT_TRUE(s->ConnectDst(x));
    ASSERT_TRUE(s->ConnectDst(y));
    m_rec.Take();
    ASSERT_TRUE(s->ReplaceDst(x, n2));
    // The same frame seen from the source, which uses 10 and 11. X and N2 are not watched, so only
    // S's events appear.
    EXPECT_EQ(m_rec.Take(), (Events{"10 S -1 X f0 x=N2", "7 S 0 X f0", "9 S 0 X f0", "1 S -1 N2 f0", "3 S -1 N2 f0",
                                    "5 S 0 N2 f0", "11 S -1 X f0 x=N2"}));
    EXPECT_EQ(Destinations(s), "N2,Y");

    // By index; past the end connects instead.
    ASSERT_TRUE(d->ReplaceSrcAt(0, b));
    ASSERT_TRUE(d->ReplaceSrcAt(7, a));
    EXPECT_EQ(Sources(d), "B,N,C,A");
    EXPECT_FALSE(d->ReplaceSrcAt(-1, a));
}

TEST_F(PlugFixture, ReplaceInAPlugWithAView)
{
    // P is not watched, so the log holds the view's events alone and its first and last lines can
    // be checked directly.
    auto [p, a1, o1, l1, o2] = MixedSources(false);
    ZuPlug* v = ViewOf(p, kNode, "V");
    ZuPlug* a2 = Make<TestNode>("A2", false);
    ASSERT_TRUE(p->ReplaceSrc(a1, a2));
    EXPECT_EQ(Sources(p), "A2,O1,L1,O2");
    EXPECT_EQ(Sources(v), "A2,L1");
    Events events = m_rec.Take();
    // The view hears both replacement codes about its owner.
    EXPECT_EQ(events.front(), "12 P -1 A1 f0 x=A2");
    EXPECT_EQ(events.back(), "13 P -1 A1 f0 x=A2");

    // A replacement of another class leaves the view.
    ZuPlug* o3 = Make<TestOther>("O3", false);
    ASSERT_TRUE(p->ReplaceSrc(a2, o3));
    EXPECT_EQ(Sources(p), "O3,O1,L1,O2");
    EXPECT_EQ(Sources(v), "L1");
}

TEST_F(PlugFixture, MovesReorderSourcesAndTheirViews)
{
    ZuPlug* d = WithSources("D", true, {"A", "B", "C"});
    ZuPlug* b = d->GetSrc(1);
    ZuPlug* c = d->GetSrc(2);
    m_rec.Take();

    // The position names a gap between the items as they stand before the move. Gap 2 lies between
    // B and C, so A lands at index 1, which is what the closing event reports.
    ASSERT_TRUE(d->MoveSrc(0, 2));
    EXPECT_EQ(m_rec.Take(), (Events{"14 D 0 A f0", "15 D 1 A f0"}));
    EXPECT_EQ(Sources(d), "B,A,C");
    // Gaps 1 and 2 are the two sides of item 1 and move nothing. With three sources the last gap
    // is 3, so 4 is out of range, as are index 3 and negative numbers.
    for (auto [index, position] : {std::pair{1, 2}, {1, 1}, {0, 4}, {-1, 0}, {3, 0}, {0, -1}})
        EXPECT_FALSE(d->MoveSrc(index, position)) << index << " " << position;
    EXPECT_TRUE(m_rec.Take().empty());

    // Unlike MoveSrc, this takes the index the item is to have afterwards: C goes from 2 to 0.
    ASSERT_TRUE(d->MoveSrcTo(2, 0));
    EXPECT_EQ(m_rec.Take(), (Events{"14 D 2 C f0", "15 D 0 C f0"}));
    EXPECT_EQ(Sources(d), "C,B,A");
    EXPECT_FALSE(d->MoveSrcTo(1, 1));
    // Swapping an item with itself succeeds without an event, whereas moving one to its own index
    // is refused.
    EXPECT_TRUE(d->SwapSrc(1, 1));
    EXPECT_TRUE(m_rec.Take().empty());
    EXPECT_TRUE(d->SwapSrc(0, 2));
    EXPECT_EQ(Sources(d), "A,B,C");
    EXPECT_TRUE(d->SwapSrc(1, 0));
    EXPECT_EQ(Sources(d), "B,A,C");
    ASSERT_TRUE(d->MoveSrcBefore(c, b));
    EXPECT_EQ(Sources(d), "C,B,A");
    // D is not among its own sources, so there is nothing to move.
    EXPECT_FALSE(d->MoveSrcBefore(d, b));

    // The view moves with its owner, and a move asked of the view moves the owner.
    ZuPlug* p = MixedSources(true).p;
    ZuPlug* v = ViewOf(p, kNode, "V");
    ASSERT_TRUE(p->MoveSrc(2, 0));
    // L1 is at 2 in the owner but at 1 in the view. Each reports its own indices, and the view's
    // events come before the owner's.
    EXPECT_EQ(m_rec.Take(), (Events{"14 V 1 L1 f0", "15 V 0 L1 f0", "14 P 2 L1 f0", "15 P 0 L1 f0"}));
    EXPECT_EQ(Sources(p), "L1,A1,O1,O2");
    EXPECT_EQ(Sources(v), "L1,A1");
    // A1 goes ahead of L1 in the view. The owner makes the matching move, and the other class
    // keeps its places behind them.
    ASSERT_TRUE(v->MoveSrcTo(1, 0));
    EXPECT_EQ(Sources(p), "A1,L1,O1,O2");
    EXPECT_EQ(Sources(v), "A1,L1");
    // Moving an item the view does not hold leaves the view alone.
    ASSERT_TRUE(p->MoveSrc(3, 0));
    EXPECT_EQ(Sources(p), "O2,A1,L1,O1");
    EXPECT_EQ(Sources(v), "A1,L1");
}

TEST_F(PlugFixture, DestroyDuringADisconnectionIsDeferred)
{
    ZuPlug* s = Watched("S");
    ZuPlug* d = Watched("D");
    ASSERT_TRUE(d->ConnectSrc(s));
    HdlZuObject handle(s);
    m_rec.Take();
    bool aliveAfterDestroy = false;
    m_rec.m_onConnect = [&](int code, ZuPlug* plug, ZuPlug*) {
        // At this point S still has its own closing event to come, so it has to live on. The
        // handle and the pending flag are read inside the hook, where that state exists.
        if (code == ZuDisconnectSourceAfter && plug == d) {
            s->Destroy();
            aliveAfterDestroy = handle.IsValid() && (s->GetPlugFlags() & ZuPlug::FlagDestroyPending);
        }
    };
    ASSERT_TRUE(d->DisconnectSrc(s));
    EXPECT_TRUE(aliveAfterDestroy);
    EXPECT_FALSE(handle.IsValid());
    // The state event of the death comes after the last disconnect event, 9.
    EXPECT_EQ(m_rec.Take(), (Events{"6 D 0 S f0", "7 S 0 D f0", "8 D 0 S f0", "9 S 0 D f0", "state 23 S"}));
}

TEST_F(PlugFixture, DestroyFromAConnectNotificationWaitsForTheConnection)
{
    ZuPlug* s = Watched("S");
    ZuPlug* d = Watched("D");
    m_rec.m_onConnect = [&](int code, ZuPlug*, ZuPlug*) {
        // D asks to die at the very first notification, before an item is in either list.
        if (code == ZuConnectSourceBefore)
            d->Destroy();
    };
    ASSERT_TRUE(d->ConnectSrc(s));
    m_rec.m_onConnect = nullptr;
    // The connection runs through to 5 first. Only then does D die, and the new connection is
    // taken down again with the usual four events.
    EXPECT_EQ(m_rec.Take(), (Events{"0 D -1 S f0", "1 S -1 D f0", "2 D -1 S f0", "3 S -1 D f0", "4 D 0 S f0",
                                    "5 S 0 D f0", "state 23 D", "6 D 0 S f0", "7 S 0 D f0", "8 D 0 S f0",
                                    "9 S 0 D f0"}));
    EXPECT_EQ(s->GetDstCount(), 0);
}

TEST_F(PlugFixture, DisconnectAllVisitsEachRemainingSourceOnce)
{
    ZuPlug* d = WithSources("D", true, {"A", "B", "C", "E"});
    ZuPlug* a = d->GetSrc(0);
    ZuPlug* c = d->GetSrc(2);
    m_rec.Take();
    // When C has gone, the hook also removes A, an item that the walk has yet to reach.
    m_rec.m_onConnect = [&](int code, ZuPlug*, ZuPlug* other) {
        if (code == ZuDisconnectSourceAfter && other == c)
            d->DisconnectSrc(a);
    };
    d->DisconnectAllSrc();
    EXPECT_EQ(d->GetSrcCount(), 0);
    Events events = m_rec.Take();
    Events before;
    // Keeps the opening disconnect events of D, one for each item removed; rfind with position 0
    // tests for a prefix.
    std::copy_if(events.begin(), events.end(), std::back_inserter(before),
                 [](const std::string& e) { return e.rfind("6 ", 0) == 0; });
    // The walk goes from the end: E at 3, then C at 2. A goes at 0 from within the hook, so B has
    // moved from 1 to 0 by the time its turn comes.
    EXPECT_EQ(before, (Events{"6 D 3 E f0", "6 D 2 C f0", "6 D 0 A f0", "6 D 0 B f0"}));
}

TEST_F(PlugFixture, NotificationsOfOwnedPlugsReachTheOwner)
{
    ZuPlug* owner = Watched("O");
    ZuPlug* owned = Named("Q");
    ASSERT_TRUE(owner->AttachProperty(owned));
    EXPECT_FALSE(owner->AttachProperty(owned));
    EXPECT_EQ(owned->GetOwner(), owner);
    // An attached property has an owner without being a child plug, which is why it takes no part
    // in the owner's connections below.
    EXPECT_EQ(owned->GetOwnerIfChild(), nullptr);
    EXPECT_TRUE(owned->IsOwnedOnly(0));

    EXPECT_TRUE(owned->NotifyEdit(nullptr, 20, owned, nullptr, nullptr, nullptr));
    owned->NotifyState(nullptr, 31, owned, nullptr, nullptr, nullptr);
    owned->RaiseEvent16();
    owned->RaiseEvent17();
    // Q is not watched itself. Its events are logged because O is, and the connection events name
    // the plug they came through after via.
    EXPECT_EQ(m_rec.Take(), (Events{"edit 20 Q", "state 31 Q", "16 Q -1 - f0 via Q", "17 Q -1 - f0 via Q"}));

    // An owned plug is a root of its own connections; its notifications
    // still travel to the owner.
    ZuPlug* x = Named("X");
    ASSERT_TRUE(x->ConnectDst(owned));
    EXPECT_EQ(m_rec.Take(), (Events{"0 Q -1 X f0 via Q", "2 Q -1 X f0 via Q", "4 Q 0 X f0 via Q"}));
    EXPECT_EQ(owner->GetSrcCount(), 0);

    // A child plug forwards through itself to its owner.
    ZuPlug* child = Named("C");
    // The child flag is set before the owner, so SetOwner finds a child plug and registers it.
    ASSERT_TRUE(child->SetFilter(nullptr, ZuPlug::FlagChild));
    ASSERT_TRUE(child->SetOwner(owner));
    EXPECT_EQ(owner->GetChildCount(), 1);
    child->RaiseEvent16();
    EXPECT_EQ(m_rec.Take(), (Events{"16 C -1 - f0 via C"}));

    ASSERT_TRUE(owner->DetachProperty(owned));
    EXPECT_FALSE(owner->DetachProperty(owned));
    // Q is detached and has no watcher of its own. O then loses its recorder, so neither event is
    // logged.
    owned->RaiseEvent16();
    owner->RemoveCallback(&m_rec);
    owner->RaiseEvent16();
    EXPECT_TRUE(m_rec.Take().empty());
}

TEST_F(PlugFixture, OwnersCannotFormACycle)
{
    ZuPlug* a = Named("A");
    ZuPlug* b = Named("B");
    ZuPlug* c = Named("C");
    EXPECT_FALSE(a->SetOwner(a));
    ASSERT_TRUE(b->SetOwner(a));
    ASSERT_TRUE(c->SetOwner(b));
    // C belongs to B and B to A, so making C the owner of A would close the loop. Setting B's
    // owner to A once more is refused as well.
    EXPECT_FALSE(a->SetOwner(c));
    EXPECT_FALSE(b->SetOwner(a));
    EXPECT_FALSE(a->AddChildPlug(a));
    // Only a child plug of this owner registers, and only once.
    EXPECT_FALSE(a->AddChildPlug(b));
    // B already has its owner, so here it is setting the flag that registers it as a child.
    ASSERT_TRUE(b->SetFilter(nullptr, ZuPlug::FlagChild));
    EXPECT_EQ(a->GetChildCount(), 1);
    EXPECT_FALSE(a->AddChildPlug(b));
    // A is not owned by B, and B is owned by A rather than C, so neither of these can register.
    EXPECT_FALSE(b->AddChildPlug(a));
    EXPECT_FALSE(c->AddChildPlug(b));
}

TEST_F(PlugFixture, BusyPlugsAreDestroyedWhenTheLastPhaseEnds)
{
    ZuPlug* p = Named("P");
    HdlZuObject handle(p);
    // Twenty nested phases are more than the four flag bits at 27 can show.
    for (int i = 0; i < 20; ++i)
        p->BeginBusy();
    // Saturated, and no other bit disturbed.
    EXPECT_EQ(p->GetBusyCount(), ZuPlug::MaxBusyCount);
    EXPECT_EQ(p->GetPlugFlags() & ~(0xfu << 27), 3u);
    p->Destroy();
    EXPECT_TRUE(p->GetPlugFlags() & ZuPlug::FlagDestroyPending);
    // The shown count stops at its maximum, but the phases beyond it are still counted: 19 ends
    // leave one open, and the twentieth destroys the plug.
    for (int i = 0; i < 19; ++i)
        p->EndBusy();
    ASSERT_TRUE(handle.IsValid());
    EXPECT_EQ(p->GetBusyCount(), 1);
    p->EndBusy();
    EXPECT_FALSE(handle.IsValid());

    ZuPlug* q = Named("Q");
    q->SetBusyCount(3);
    EXPECT_EQ(q->GetBusyCount(), 3);
    q->SetBusyCount(0);
    // An end without a begin leaves the count at 0 and does not wrap around.
    q->EndBusy();
    EXPECT_EQ(q->GetBusyCount(), 0);
}

TEST_F(PlugFixture, DestroyRemovesThePlugFromPeersAndViews)
{
    ZuPlug* p = Named("P");
    ZuPlug* a1 = Make<TestNode>("A1", false);
    ZuPlug* l1 = Make<TestLeaf>("L1", false);
    ZuPlug* out = Named("OUT");
    ASSERT_TRUE(p->ConnectSrc(a1));
    ASSERT_TRUE(p->ConnectSrc(l1));
    ASSERT_TRUE(p->ConnectDst(out));
    ZuPlug* v = ViewOf(p, kNode, "V", false);
    HdlZuObject view(v);
    // The view's copy goes along with the owner's item when the peer dies.
    a1->Destroy();
    EXPECT_EQ(Sources(p), "L1");
    EXPECT_EQ(Sources(v), "L1");

    int live = ZuPlug::GetLiveCount();
    p->Destroy();
    EXPECT_FALSE(view.IsValid());
    // P and its view are the two that went. The peers live on and no longer list P.
    EXPECT_EQ(ZuPlug::GetLiveCount(), live - 2);
    EXPECT_EQ(l1->GetDstCount(), 0);
    EXPECT_EQ(out->GetSrcCount(), 0);

    // A view destroyed on its own leaves its owner.
    ZuPlug* q = Named("Q");
    ZuPlug* w = ViewOf(q, kNode, "W", false);
    w->Destroy();
    EXPECT_EQ(q->GetChildCount(), 0);
}

TEST_F(PlugFixture, ManyChildPlugsAllReceiveMirrors)
{
    ZuPlug* p = Named("P");
    std::vector<ZuPlug*> children;
    for (int i = 0; i < 300; ++i) {
        ZuPlug* child = Named("C" + std::to_string(i));
        // A null filter turns nothing away, so each child is to copy the owner's source whatever
        // its class.
        ASSERT_TRUE(child->SetFilter(nullptr, ZuPlug::FlagChild));
        ASSERT_TRUE(child->SetOwner(p));
        children.push_back(child);
    }
    ZuPlug* s = Named("S");
    ASSERT_TRUE(p->ConnectSrc(s));
    for (ZuPlug* child : children)
        ASSERT_EQ(child->GetSrc(0), s);

    // The pointer stays in the vector but is only compared from here on, not followed.
    children[7]->Destroy();
    EXPECT_EQ(p->GetChildCount(), 299);
    ASSERT_TRUE(p->DisconnectSrc(s));
    for (ZuPlug* child : children) {
        if (child != children[7]) {
            ASSERT_EQ(child->GetSrcCount(), 0);
        }
    }

    // Dying, the owner lets its plain children go instead of leaving them
    // pointing at it.
    ASSERT_TRUE(p->ConnectSrc(s));
    p->Destroy();
    EXPECT_EQ(children[0]->GetOwner(), nullptr);
    EXPECT_EQ(children[0]->GetSrcCount(), 0);
}

// A plug with hundreds of sources and destinations (past the size where its
// lists keep a table of peers) under random connections at the end and at
// positions, repeated peers, removals by peer and by index, moves, swaps and
// replacements, against plain vectors: the same items in the same order,
// the same last index of a peer, the same items on the peers' side, and a
// view that lists the owner's nodes.
TEST_F(PlugFixture, ManyConnectionsMatchAPlainModel)
{
    // A fixed seed repeats the same steps in each run. Taking the remainder instead of using a
    // standard distribution keeps them the same across libraries too, since the engine's output is
    // fixed by the standard and that of the distributions is not.
    std::mt19937 random(17);
    auto pick = [&random](int below) { return int(random() % unsigned(below)); };
    ZuPlug* hub = Named("P");
    // Made before the first connection, so it has to follow each change one by one.
    ZuPlug* nodes = ViewOf(hub, kNode, "V", false);
    std::vector<ZuPlug*> peers;
    for (int i = 0; i < 300; ++i) {
        std::string name = "S" + std::to_string(i);
        peers.push_back(i % 3 == 0 ? Make<TestNode>(name, false)
                                   : i % 3 == 1 ? static_cast<ZuPlug*>(Make<TestOther>(name, false)) : Named(name));
    }
    std::vector<ZuPlug*> sources, destinations;
    // The model's main rule: an operation that names a peer acts on the last item of that peer.
    auto lastIndex = [](const std::vector<ZuPlug*>& items, ZuPlug* peer) {
        for (int i = int(items.size()) - 1; i >= 0; --i)
            if (items[size_t(i)] == peer)
                return i;
        return -1;
    };
    auto listed = [](ZuPlug* plug, bool sources) {
        std::vector<ZuPlug*> items;
        int count = sources ? plug->GetSrcCount() : plug->GetDstCount();
        for (int i = 0; i < count; ++i)
            items.push_back(sources ? plug->GetSrc(i) : plug->GetDst(i));
        return items;
    };
    for (int step = 0; step < 6000; ++step) {
        // Grow, shrink to a few, grow again: lists pass the indexed size
        // both ways and leave holes of every kind.
        bool growing = step < 2000 || step >= 4000;
        ZuPlug* peer = peers[size_t(pick(int(peers.size())))];
        int count = int(sources.size());
        // In the shrinking phase 0 to 8 become 9 to 17, so connections turn into removals, moves
        // and swaps. Replacements and pure lookups, 18 and 19, keep their share.
        int action = pick(20);
        if (!growing && action < 9)
            action += 9;
        switch (action) {
        case 0: case 1: case 2: case 3: case 4: case 5:
            ASSERT_TRUE(hub->ConnectSrc(peer));
            sources.push_back(peer);
            break;
        case 6: {
            // Before the last item of the peer found at the index.
            int at = pick(count + 3);
            ASSERT_TRUE(hub->ConnectSrcAt(at, peer));
            at = at < count ? lastIndex(sources, sources[size_t(at)]) : count;
            sources.insert(sources.begin() + at, peer);
            break;
        }
        case 7: case 8:
            ASSERT_TRUE(hub->ConnectDst(peer));
            destinations.push_back(peer);
            break;
        case 9: case 10: case 11: case 12: {
            int at = lastIndex(sources, peer);
            // The call must succeed exactly when the model holds the peer, so trying to remove an
            // absent one is covered too.
            ASSERT_EQ(hub->DisconnectSrc(peer), at >= 0);
            if (at >= 0)
                sources.erase(sources.begin() + at);
            break;
        }
        case 13:
            if (count > 0) {
                // By index: the peer's last item goes, which may be a later one.
                int at = pick(count);
                ZuPlug* gone = sources[size_t(at)];
                ASSERT_TRUE(hub->DisconnectSrcAt(at));
                sources.erase(sources.begin() + lastIndex(sources, gone));
            }
            break;
        case 14: case 15: {
            int at = lastIndex(destinations, peer);
            ASSERT_EQ(hub->DisconnectDst(peer), at >= 0);
            if (at >= 0)
                destinations.erase(destinations.begin() + at);
            break;
        }
        case 16:
            if (count > 1) {
                // There is one more gap than there are items. The two gaps beside the item move
                // nothing, and the call must then answer false.
                int from = pick(count), position = pick(count + 1);
                bool moves = position != from && position != from + 1;
                ASSERT_EQ(hub->MoveSrc(from, position), moves);
                if (moves) {
                    ZuPlug* moved = sources[size_t(from)];
                    sources.erase(sources.begin() + from);
                    // Erasing first shifts the later items down by one: from 1 to gap 3 means
                    // inserting at 2.
                    sources.insert(sources.begin() + (position > from ? position - 1 : position), moved);
                }
            }
            break;
        case 17:
            if (count > 1) {
                // Both may be the same index, for which SwapSrc also answers true and the model
                // stays as it is.
                int a = pick(count), b = pick(count);
                ASSERT_TRUE(hub->SwapSrc(a, b));
                std::swap(sources[size_t(a)], sources[size_t(b)]);
            }
            break;
        case 18:
            if (count > 0) {
                // The new one goes before the item that took the old one's place.
                ZuPlug* old = sources[size_t(pick(count))];
                ASSERT_TRUE(hub->ReplaceSrc(old, peer));
                int at = lastIndex(sources, old);
                // Replacing X in X,Y,Z,Y by N leaves Y,Z,Y with Y at the old place 0. The last Y
                // is at 2, so the result is Y,Z,N,Y. If the old item was the last one, N is simply
                // appended.
                sources.erase(sources.begin() + at);
                if (at < int(sources.size()))
                    at = lastIndex(sources, sources[size_t(at)]);
                sources.insert(sources.begin() + at, peer);
            }
            break;
        default: {
            int at = lastIndex(sources, peer);
            ASSERT_EQ(hub->FindSrc(peer), at);
            ASSERT_EQ(hub->IsConnectedSrc(peer), at >= 0);
            ASSERT_EQ(hub->FindDst(peer), lastIndex(destinations, peer));
            break;
        }
        }
        // Comparing whole lists costs far more than a step, so it is done at every seventh one and
        // at each of the last 99.
        if (step % 7 == 0 || step > 5900) {
            ASSERT_EQ(listed(hub, true), sources) << step;
            ASSERT_EQ(listed(hub, false), destinations) << step;
            std::vector<ZuPlug*> expected;
            // The view is derived from the model and not from the hub, so an error shared by the
            // hub and its view would still show.
            for (ZuPlug* item : sources)
                if (item->IsA(kNode))
                    expected.push_back(item);
            ASSERT_EQ(listed(nodes, true), expected) << step;
            ASSERT_EQ(hub->FindSrc(peer), lastIndex(sources, peer)) << step;
            // The peer lists the hub as often as the hub lists the peer.
            std::vector<ZuPlug*> back = listed(peer, false);
            // Repeats count as well: a hub that lists a peer three times must appear three times
            // among that peer's destinations.
            ASSERT_EQ(std::count(back.begin(), back.end(), hub), std::count(sources.begin(), sources.end(), peer));
        }
    }
    m_rec.Take();
}

TEST_F(PlugFixture, InterfacesAndIdentity)
{
    ZuPlug* p = Named("P");
    EXPECT_EQ(p->QueryInterface(ZuInterfaceSelf), p);
    EXPECT_EQ(p->QueryInterface(ZuInterfaceSelfAlt), p);
    EXPECT_EQ(p->QueryInterface(ZuInterfacePlug), p);
    // A plain plug is not an object, and asking it for that interface gives null where the other
    // three give the plug itself.
    EXPECT_EQ(p->QueryInterface(ZuInterfaceObject), nullptr);
    EXPECT_EQ(AsPlug(p), p);
    EXPECT_EQ(AsPlug(nullptr), nullptr);
    // A plug without properties can still be asked for them: the count is 0 and the lookup answers
    // null.
    EXPECT_EQ(p->GetPropertyCount(), 0);
    EXPECT_EQ(p->GetProperty(0), nullptr);
    EXPECT_TRUE(p->Reserved28());
    EXPECT_FALSE(p->IsOwnedOnly(0));
    EXPECT_FALSE(p->IsConnectedPair(p, p));
    // The filter a plug starts with is the shared one for -1, which turns no class away.
    EXPECT_EQ(p->GetFilter(), GetClassIdFilter(-1));
}

// Views, and a view of a view, under random connections at the end and at
// positions, repeated peers, disconnections and moves: each lists its
// owner's items that its class accepts, in the owner's order.
TEST_F(PlugFixture, ViewsFollowTheirOwnersUnderRandomChanges)
{
    std::mt19937 random(11);
    auto pick = [&random](int below) { return int(random() % unsigned(below)); };
    ZuPlug* hub = Named("P");
    ZuPlug* nodes = ViewOf(hub, kNode, "V", false);
    // This view's owner is itself a view, so a change at the hub has to pass through the nodes to
    // reach it.
    ZuPlug* leaves = ViewOf(nodes, TestLeaf::ClassId(), "W", false);
    std::vector<ZuPlug*> peers;
    // Six plugs of each kind: nodes, leaves, others and plain ones. Both views take the leaves,
    // while the nodes reach only the first.
    for (int i = 0; i < 24; ++i) {
        std::string name = "S" + std::to_string(i);
        switch (i % 4) {
        case 0:
            peers.push_back(Make<TestNode>(name, false));
            break;
        case 1:
            peers.push_back(Make<TestLeaf>(name, false));
            break;
        case 2:
            peers.push_back(Make<TestOther>(name, false));
            break;
        default:
            peers.push_back(Named(name));
            break;
        }
    }
    // The reference is the owner's present list, so this checks the views against their owners;
    // the hub's own order is covered by the model test above.
    auto expected = [](ZuPlug* owner, int classId) {
        std::vector<ZuPlug*> items;
        for (int i = 0; i < owner->GetSrcCount(); ++i)
            if (owner->GetSrc(i)->IsA(classId))
                items.push_back(owner->GetSrc(i));
        return items;
    };
    auto listed = [](ZuPlug* plug) {
        std::vector<ZuPlug*> items;
        for (int i = 0; i < plug->GetSrcCount(); ++i)
            items.push_back(plug->GetSrc(i));
        return items;
    };
    for (int step = 0; step < 1500; ++step) {
        ZuPlug* peer = peers[size_t(pick(24))];
        int count = hub->GetSrcCount();
        switch (pick(6)) {
        case 0:
        case 1:
            hub->ConnectSrc(peer);
            break;
        case 2:
            // The range goes one past the end, so appending by position happens too, and it is not
            // empty when the hub has no sources.
            hub->ConnectSrcAt(pick(count + 2), peer);
            break;
        case 3:
        case 4:
            hub->DisconnectSrc(peer);
            break;
        default:
            // The results are ignored here, since a move to a gap beside the item is refused and
            // that is no failure.
            if (count > 1)
                hub->MoveSrc(pick(count), pick(count + 1));
            break;
        }
        ASSERT_EQ(listed(nodes), expected(hub, kNode)) << step;
        // Compared with the first view and not with the hub, since that view is its owner. The
        // line above has just checked that list.
        ASSERT_EQ(listed(leaves), expected(nodes, TestLeaf::ClassId())) << step;
    }
    m_rec.Take();
}

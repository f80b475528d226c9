// Saving a plug's connections and making them again.
#include "objects/ZuConnectionSnapshot.h"

#include "objects/ObjectRecorder.h"
#include "objects/PlugRecorder.h"
#include "objects/ZuPlug.h"
#include "objects/ZuPlugFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lists are read back as comma-joined names from the log, so one string compares membership, order
// and repeats together. A property does not come from Make, so the Property helper names it in the
// log itself.
class SnapshotTest : public ClassesRegistered<TestNode, TestOther, ZuClassIdFilter>, public ObjectFixture
{
public:
    ZuPlug* Plug(const std::string& name) { return Make<ZuPlug>(name); }
    template <class T = ZuPlug>
    std::vector<ZuPlug*> Plugs(const std::string& prefix, int count)
    {
        std::vector<ZuPlug*> plugs;
        for (int i = 0; i < count; ++i)
            plugs.push_back(Make<T>(prefix + std::to_string(i)));
        return plugs;
    }
    // The class id goes to the count and to the lookup alike, because an index is counted within
    // the filtered list. The default -1 reads the whole list.
    std::string Sources(ZuPlug* plug, int classId = -1)
    {
        std::string text;
        for (int i = 0; i < plug->GetSrcCount(classId); ++i)
            text += (i ? "," : "") + m_log.NameOf(plug->GetSrc(i, classId));
        return text;
    }
    std::string Destinations(ZuPlug* plug, int classId = -1)
    {
        std::string text;
        for (int i = 0; i < plug->GetDstCount(classId); ++i)
            text += (i ? "," : "") + m_log.NameOf(plug->GetDst(i, classId));
        return text;
    }
    // A dynamic double property, named in the log.
    ZuProperty* Property(ZuObject* owner, const char* name, bool user = true)
    {
        ZuProperty* property = owner->CreateDynamicProperty(name, ZuPropertyDouble, nullptr, false, user, nullptr,
                                                            false);
        // The ASSERT macros return void and cannot stand in a helper that returns a value, so a
        // null property is reported here and still handed to the caller.
        EXPECT_NE(property, nullptr);
        m_log.Name(property, name);
        return property;
    }
};

} // namespace

TEST_F(SnapshotTest, PlainPlugsComeBackInOrderWithTheirFlags)
{
    ZuPlug* p = Plug("P");
    ZuPlug* a = Plug("A");
    ZuPlug* b = Plug("B");
    ZuPlug* c = Plug("C");
    ZuPlug* d = Plug("D");
    ASSERT_TRUE(p->ConnectSrc(a, 0x41));
    ASSERT_TRUE(p->ConnectSrc(b));
    ASSERT_TRUE(p->ConnectSrc(d, ZuConnectionOneWay));
    ASSERT_TRUE(p->ConnectDst(c, 0x10));

    // With nothing saved there is no snapshot, and -1 tells that apart from a restore that ran and
    // counted no connection, which answers 0.
    EXPECT_EQ(p->GetConnectionSnapshot(), nullptr);
    EXPECT_EQ(p->RestoreConnections(), -1);
    ASSERT_TRUE(p->SaveConnections(nullptr, false));
    ZuConnectionSnapshot* own = p->GetConnectionSnapshot();
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->GetSourceCount(), 3);
    ASSERT_EQ(own->GetDestinationCount(), 1);
    // A record keeps the peer and the flags, with handles to both ends. The property fields stay
    // empty here because A is a plain plug.
    const ZuConnectionRecord& first = own->GetSource(0);
    EXPECT_EQ(first.m_plug, a);
    EXPECT_EQ(first.m_flags, 0x41);
    EXPECT_EQ(first.m_plugHandle.Get(), a);
    EXPECT_EQ(first.m_ownHandle.Get(), p);
    EXPECT_EQ(first.m_property, nullptr);
    EXPECT_FALSE(first.m_propertyOwner.IsValid());
    EXPECT_EQ(own->GetSource(2).m_flags, ZuConnectionOneWay);
    EXPECT_EQ(own->GetDestination(0).m_plug, c);

    p->DisconnectAllSrc();
    p->DisconnectAllDst();
    // Three sources and one destination make 4, and the flags are back at both ends, as the reads
    // of A and C show.
    EXPECT_EQ(p->RestoreConnections(), 4);
    EXPECT_EQ(Sources(p), "A,B,D");
    EXPECT_EQ(Destinations(p), "C");
    EXPECT_EQ(p->GetSrcFlags(0), 0x41);
    EXPECT_EQ(a->GetDstFlags(0), 0x41);
    EXPECT_EQ(c->GetSrcFlags(0), 0x10);
    // Still one-way: the source does not list it.
    EXPECT_EQ(d->GetDstCount(), 0);

    // A plug that died is passed over; what still stands is doubled.
    p->DisconnectAllSrc();
    b->Destroy();
    // Only the sources were dropped, so P still lists C. Of the four records B's is passed over;
    // C's adds a second item beside the standing one.
    EXPECT_EQ(p->RestoreConnections(), 3);
    EXPECT_EQ(Sources(p), "A,D");
    EXPECT_EQ(Destinations(p), "C,C");

    // Saving again appends, unless told to clear; a list of the caller's.
    ASSERT_TRUE(p->SaveConnections(nullptr, false));
    // The three old records stay, B's included, and the present sources A and D join them: 3 + 2 =
    // 5.
    EXPECT_EQ(own->GetSourceCount(), 5);
    ASSERT_TRUE(p->SaveConnections(nullptr, true));
    EXPECT_EQ(own->GetSourceCount(), 2);
    EXPECT_EQ(own->GetDestinationCount(), 2);
    // A snapshot passed in is filled instead of the plug's own, so A still has none afterwards. A
    // is a source of P, hence the one destination record.
    ZuConnectionSnapshot mine;
    ASSERT_TRUE(a->SaveConnections(&mine, true));
    EXPECT_EQ(mine.GetDestinationCount(), 1);
    EXPECT_EQ(a->GetConnectionSnapshot(), nullptr);
    a->DisconnectAllDst();
    // P was left with D alone, and the connection made again goes to the end: D,A rather than the
    // former A,D.
    EXPECT_EQ(a->RestoreConnections(&mine), 1);
    EXPECT_EQ(Sources(p), "D,A");
    // The record holds both ends, so P can replay a list that was saved from A, which adds another
    // A to P.
    EXPECT_EQ(p->RestoreConnections(&mine), 1);
    EXPECT_EQ(Sources(p), "D,A,A");
}

TEST_F(SnapshotTest, ManyConnectionsAndTheirViewsComeBackAlike)
{
    // Past a few dozen items each side keeps its own indexed list.
    ZuPlug* hub = Plug("Hub");
    std::vector<ZuPlug*> sources = Plugs<TestNode>("S", 150);
    std::vector<ZuPlug*> others = Plugs<TestOther>("O", 50);
    std::vector<ZuPlug*> destinations = Plugs("D", 80);
    for (int i = 0; i < 150; ++i) {
        // The flags run from 0 to 0x40 in steps of 0x10 and leave the one-way bit clear, so the
        // sources list the hub as well.
        ASSERT_TRUE(hub->ConnectSrc(sources[i], (i % 5) << 4));
        // Another class follows every third node: S0,O0,S1,S2,S3,O1. With the classes mixed, a
        // wrong order shows in the full list and the filtered one.
        if (i % 3 == 0) {
            ASSERT_TRUE(hub->ConnectSrc(others[i / 3]));
        }
    }
    for (ZuPlug* d : destinations)
        ASSERT_TRUE(hub->ConnectDst(d));
    std::string before = Sources(hub);
    std::string nodesBefore = Sources(hub, TestNode::ClassId());
    ASSERT_TRUE(hub->SaveConnections(nullptr, true));

    hub->DisconnectAllSrc();
    hub->DisconnectAllDst();
    ASSERT_EQ(Sources(hub, TestNode::ClassId()), "");
    // 150 nodes, 50 plugs of the other class and 80 destinations.
    EXPECT_EQ(hub->RestoreConnections(), 280);
    EXPECT_EQ(Sources(hub), before);
    EXPECT_EQ(Sources(hub, TestNode::ClassId()), nodesBefore);
    EXPECT_EQ(hub->GetDstCount(), 80);
    for (int i = 0; i < 150; ++i) {
        // The flags are read at the index FindSrc gives, which ties each value to its peer.
        EXPECT_EQ(hub->GetSrcFlags(hub->FindSrc(sources[i])), (i % 5) << 4) << i;
        EXPECT_EQ(sources[i]->FindDst(hub), 0) << i;
    }
    for (int i = 0; i < 80; ++i)
        EXPECT_EQ(hub->FindDst(destinations[i]), i);

    // Every third source gone: the others keep their order.
    for (int i = 0; i < 150; i += 3)
        sources[i]->Destroy();
    hub->DisconnectAllSrc();
    // Of the 150 nodes 50 are gone. The destinations were left connected, so their 80 records
    // double them to 160.
    EXPECT_EQ(hub->RestoreConnections(), 100 + 50 + 80);
    // At a multiple of 3 the node is missing and the plug that followed it moves up:
    // O0,S1,S2,O1,S4.
    std::string expected;
    for (int i = 0; i < 150; ++i)
        expected += (i ? "," : "") + (i % 3 ? "S" + std::to_string(i) : "O" + std::to_string(i / 3));
    EXPECT_EQ(Sources(hub), expected);
    EXPECT_EQ(hub->GetDstCount(), 160);
}

TEST_F(SnapshotTest, AnObjectSavesItsPropertiesAndAGonePropertyIsMadeAgain)
{
    ZuObject* a = Make("A");
    ZuObject* b = Make("B");
    ZuObject* c = Make("C");
    ZuProperty* weight = Property(a, "Weight");
    ZuProperty* blend = Property(b, "Blend");
    // These limits are read back from the property made again, which shows that the saved
    // definition carries them.
    blend->SetLimits(-2.0, 3.5);
    ASSERT_TRUE(blend->ConnectSrc(weight));
    // Blend is connected twice, to the object and to its property; A also
    // reaches its own property and C.
    ASSERT_TRUE(a->ConnectSrc(blend, 0x20));
    ASSERT_TRUE(weight->ConnectSrc(a));
    ASSERT_TRUE(c->ConnectSrc(a));

    ASSERT_TRUE(a->SaveConnections(nullptr, true));
    ZuConnectionSnapshot* own = a->GetConnectionSnapshot();
    // A: source Blend, destinations Weight and C; Weight: destination Blend
    // (its source A is A's record already).
    ASSERT_EQ(own->GetSourceCount(), 1);
    ASSERT_EQ(own->GetDestinationCount(), 3);
    const ZuConnectionRecord& saved = own->GetSource(0);
    ASSERT_NE(saved.m_property, nullptr);
    EXPECT_STREQ(saved.m_property->m_definition.m_name, "Blend");
    EXPECT_EQ(saved.m_propertyOwner.Get(), b);
    EXPECT_FALSE(saved.m_referenceTarget.IsValid());
    // A's own records come first, Weight then C, and those of its property follow, so index 2
    // belongs to Weight.
    EXPECT_EQ(own->GetDestination(2).m_ownHandle.Get(), weight);

    ZuObject::DestroyPropertyRef(b, blend);
    ASSERT_EQ(b->FindProperty("Blend"), nullptr);
    a->DisconnectAll();
    // None of the four saved connections may still stand here, since a restore adds to what it
    // finds and the lists below would show doubles.
    EXPECT_EQ(weight->GetSrcCount() + weight->GetDstCount(), 0);
    // One source and three destinations. Two of the records name the lost Blend, yet B must end
    // with a single new property serving both.
    EXPECT_EQ(a->RestoreConnections(), 4);
    ZuProperty* again = b->FindProperty("Blend");
    ASSERT_NE(again, nullptr);
    m_log.Name(again, "Blend'");
    EXPECT_EQ(b->GetPropertyCount(), 1);
    EXPECT_EQ(again->GetType(), ZuPropertyDouble);
    EXPECT_TRUE(again->IsUserProperty());
    EXPECT_EQ(again->GetMinLimit(), -2.0);
    EXPECT_EQ(again->GetMaxLimit(), 3.5);
    EXPECT_EQ(Sources(a), "Blend'");
    EXPECT_EQ(a->GetSrcFlags(0), 0x20);
    EXPECT_EQ(Destinations(a), "Weight,C");
    EXPECT_EQ(Sources(weight), "A");
    EXPECT_EQ(Destinations(weight), "Blend'");
    // The records name it now: a later restore does not make a third.
    EXPECT_EQ(own->GetSource(0).m_plugHandle.Get(), again);
    // Only the two connections that touch Blend' are dropped. Those to Weight and C stand and get
    // doubled, so the count is 4 again.
    again->DisconnectAllSrc();
    a->DisconnectAllSrc();
    EXPECT_EQ(a->RestoreConnections(), 4);
    EXPECT_EQ(b->GetPropertyCount(), 1);
    EXPECT_EQ(Sources(again), "Weight");

    // With its owner gone there is nothing to make it on.
    a->DisconnectAll();
    ZuProperty* lost = Property(c, "Lost");
    ASSERT_TRUE(a->ConnectDst(lost));
    ASSERT_TRUE(weight->ConnectSrc(a));
    ASSERT_TRUE(a->SaveConnections(nullptr, true));
    c->Destroy();
    a->DisconnectAll();
    // Lost's record is skipped, which leaves A to Weight. Weight's link to Blend' was not saved
    // this time, because DisconnectAll on an object also drops the connections of its properties.
    EXPECT_EQ(a->RestoreConnections(), 1);
    EXPECT_EQ(Destinations(a), "Weight");
}

TEST_F(SnapshotTest, AReferenceMadeAgainIsConnectedToItsTargetOnce)
{
    ZuObject* a = Make("A");
    ZuObject* b = Make("B");
    ZuProperty* weight = Property(a, "Weight");
    ZuProperty* reference = b->CreateReferenceProperty(weight, "Link");
    ASSERT_NE(reference, nullptr);
    m_log.Name(reference, "Link");
    // CreateReferenceProperty has already connected Weight to Link, which gives the save below a
    // destination to record.
    ASSERT_EQ(Destinations(weight), "Link");
    ASSERT_TRUE(a->SaveConnections(nullptr, true));
    const ZuConnectionRecord& saved = a->GetConnectionSnapshot()->GetDestination(0);
    ASSERT_NE(saved.m_property, nullptr);
    EXPECT_EQ(saved.m_property->m_definition.m_type, ZuPropertyReference);
    EXPECT_EQ(saved.m_referenceTarget.Get(), weight);

    ZuObject::DestroyPropertyRef(b, reference);
    ASSERT_EQ(weight->GetDstCount(), 0);
    // Link connects itself to Weight when it is made again, so the restore has nothing to add and
    // counts 0. A single destination at the end shows that the record was not applied on top.
    EXPECT_EQ(a->RestoreConnections(), 0);
    ASSERT_EQ(b->GetPropertyCount(), 1);
    ZuProperty* again = b->GetProperty(0);
    EXPECT_STREQ(again->GetName(), "Link");
    EXPECT_TRUE(again->IsReference());
    EXPECT_EQ(again->GetReferencedProperty(), weight);
    EXPECT_EQ(weight->GetDstCount(), 1);
}

TEST_F(SnapshotTest, ListenersDuringARestoreCannotPullTheListAway)
{
    ZuPlug* p = Plug("P");
    std::vector<ZuPlug*> sources = Plugs("S", 3);
    for (ZuPlug* s : sources)
        ASSERT_TRUE(p->ConnectSrc(s));
    ASSERT_TRUE(p->SaveConnections(nullptr, true));
    p->DisconnectAllSrc();

    HdlZuObject handle(p);
    std::vector<std::string> seen;
    m_log.Watch(p, "P");
    m_log.m_onConnect = [&](int code, ZuPlug* plug, ZuPlug*) {
        // Only P's notice of a finished source connection is used. It comes once for each record,
        // while the restore is still walking the list.
        if (code != ZuConnectSourceAfter || plug != p)
            return;
        ZuConnectionSnapshot* own = p->GetConnectionSnapshot();
        // Inside the walk each way of changing or reusing the list must fail: the save is refused,
        // Clear answers false and the nested restore gives a negative number.
        seen.push_back(std::string(p->SaveConnections(nullptr, false) ? "saved" : "refused") +
                       (own->Clear() ? " cleared" : " kept") +
                       (p->RestoreConnections() < 0 ? " once" : " twice"));
        // Asked for at the first source already, yet the other two are still connected, so the
        // restore counts 3.
        p->Destroy();
    };
    EXPECT_EQ(p->RestoreConnections(), 3);
    EXPECT_EQ(seen, std::vector<std::string>(3, "refused kept once"));
    // Destroyed once the walk ended.
    EXPECT_FALSE(handle.IsValid());
    // P's death took away the connections it had just made again.
    for (ZuPlug* s : sources)
        EXPECT_EQ(s->GetDstCount(), 0);
}

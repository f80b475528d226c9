/*
 * Drives ZuObject through its public calls and compares what listeners, entity hooks and handles
 * observe with exact expectations. Most notification tests watch an object, attach a sink, act,
 * and then call Take, which hands over the lines logged since the previous Take; a leftover line
 * would therefore spoil the next comparison. Other tests build small graphs of sources and
 * destinations to check naming, ownership, references, copying and merging. Where an object may
 * die during a test, a HdlZuObject tells whether it still exists, because the raw pointer can no
 * longer be asked.
 */
#include "objects/ZuObject.h"

#include "objects/ObjectRecorder.h"
#include "objects/ZuDataType.h"
#include "objects/ZuProperty.h"
#include "objects/ZuPropertyTemplate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ZuObjectTest : public ObjectFixture
{
};

TEST_F(ZuObjectTest, IdentityAndInterfaces)
{
    ZuObject* object = Make("O");
    EXPECT_EQ(ZuObject::ClassId(), 1);
    EXPECT_TRUE(object->IsA(1));
    EXPECT_TRUE(object->IsA(ZuPlug::ClassId()));
    EXPECT_FALSE(object->IsA(ZuProperty::ClassId()));
    EXPECT_STREQ(object->GetClassName(), "ZuObject");
    EXPECT_EQ(object->GetClassTag(), 1);
    EXPECT_STREQ(object->GetClassLabel(), "");
    for (int id : {ZuInterfaceSelf, ZuInterfaceSelfAlt, ZuInterfaceObject, ZuInterfacePlug})
        EXPECT_EQ(object->QueryInterface(id), object) << id;
    EXPECT_EQ(object->QueryInterface(ZuInterfaceObjectHolder), nullptr);
    EXPECT_EQ(object->GetObjectFlags(), 0x153DFu);
    EXPECT_EQ(AsObject(object), object);
    // This plug does not come from the fixture's Make, so the test destroys it itself. It shows
    // that AsObject checks the kind of plug and gives null for one that is not a ZuObject.
    ZuPlug* plug = CreatePlug();
    EXPECT_EQ(AsObject(plug), nullptr);
    plug->Destroy();
}

TEST_F(ZuObjectTest, RenameEventsAndStatesInOrder)
{
    ZuObject* box = Watched("box");
    SinkOf(box, "sink");

    box->SetName("Box");
    // A rename is reported in two halves, event 8 with state 27 and then event 12 with state 28.
    // The state lines give the new name followed by the old one. Setting the same name again must
    // stay silent.
    EXPECT_EQ(Take(), (Lines{"event 8 box Box", "state 27 box Box box", "event 12 box Box", "state 28 box Box box"}));
    box->SetName("Box");
    EXPECT_EQ(Take(), Lines{});
    // A name made of blanks ends up as "Default". The empty name after it changes nothing while
    // the object is already called "Default", so no line is logged.
    box->SetName("   ");
    EXPECT_STREQ(box->GetName(), "Default");
    Take();
    box->SetName("");
    EXPECT_EQ(Take(), Lines{});

    box->SetNameDirect("Crate");
    // The direct form announces itself with events 10 and 14 in place of 8 and 12, while states 27
    // and 28 stay the same. A listener can tell the two forms apart only by the event.
    EXPECT_EQ(Take(), (Lines{"event 10 box Crate", "state 27 box Crate Default", "event 14 box Crate",
                             "state 28 box Crate Default"}));

    box->SetNameSpace("ns");
    // Namespace changes follow the same two-half pattern with codes of their own: events 9 and 13,
    // states 29 and 30. The old namespace is empty here, which is why the state 29 line ends in a
    // blank.
    EXPECT_EQ(Take(), (Lines{"event 9 box ns", "state 29 box ns ", "event 13 box ns", "state 30 box ns"}));
    EXPECT_STREQ(box->GetFullName(), "ns:Crate");
    box->SetNameSpace("ns");
    EXPECT_EQ(Take(), Lines{});

    box->SetNameSpaceDirect("other");
    EXPECT_EQ(Take(), (Lines{"event 11 box other", "state 29 box other ns", "event 15 box other",
                             "state 30 box other"}));
    // The direct form leaves the member namespace.
    EXPECT_STREQ(box->GetOwnMemberNameSpace(), "ns");

    auto* size = ZuPropertyTemplate<double>::Create(box, "size", nullptr, false, nullptr, 0);
    m_log.Name(size, "size");
    Take();
    // A property's rename logs the two states without any event. Its second state line shows the
    // new name twice, whereas an object's still ends with the old name.
    size->Rename("Size", false);
    EXPECT_EQ(Take(), (Lines{"state 27 size Size size", "state 28 size Size Size"}));
}

TEST_F(ZuObjectTest, FullNamesFromTexts)
{
    ZuObject* object = Make("O");
    // The group part is read but not kept in the full name: "Group::Space:Short" comes back as
    // "Space:Short".
    object->SetFullName("Group::Space:Short");
    EXPECT_STREQ(object->GetName(), "Short");
    EXPECT_STREQ(object->GetOwnNameSpace(), "Space");
    EXPECT_STREQ(object->GetFullName(), "Space:Short");
    EXPECT_STREQ(object->GetQualifiedName(false), "Space:Short");

    ZuObject* named = Make("N", "first:::ns:Name");
    EXPECT_STREQ(named->GetFullName(), "ns:Name");
    // Renaming replaces only the last part. The namespace "ns" taken from the creation text must
    // survive, and the full name must not go on showing the earlier name.
    named->SetName("Other");
    EXPECT_STREQ(named->GetFullName(), "ns:Other");
}

TEST_F(ZuObjectTest, SelectionFlagsAndTheirEvents)
{
    ZuObject* object = Watched("o");
    SinkOf(object, "sink");

    object->Select();
    EXPECT_EQ(Take(), (Lines{"event 6 o", "state 24 o", "event 18 o"}));
    int serial = object->GetSelectionSerial();
    EXPECT_GT(serial, 0);
    // Writing the flags the object already has returns false, yet event 27 and state 26 are still
    // sent. Event 16 joins them only when the flags really change, as in the next call.
    EXPECT_FALSE(object->SetFlags(object->GetSelectionFlags()));
    EXPECT_EQ(Take(), (Lines{"event 27 o", "state 26 o"}));
    EXPECT_TRUE(object->SetFlags(ZuObject::SelectionSelected | ZuObject::SelectionMarked));
    EXPECT_EQ(Take(), (Lines{"event 27 o", "state 26 o", "event 16 o"}));
    // A change of flags on an object that is already selected also raises the serial, so the
    // serial does not count Select calls alone.
    EXPECT_GT(object->GetSelectionSerial(), serial);
    object->Deselect();
    EXPECT_EQ(Take(), (Lines{"event 7 o", "state 25 o"}));
    EXPECT_FALSE(object->IsSelected());
    object->Deselect();
    EXPECT_EQ(Take(), Lines{});
    // These two calls together log just event 17, without the event 27 and state 26 that the
    // earlier SetFlags calls produced.
    object->ResetState();
    object->SetFlags(0);
    EXPECT_EQ(Take(), (Lines{"event 17 o"}));
}

TEST_F(ZuObjectTest, SelectSourcesSkipsTheExceptionAndMaskedFlags)
{
    ZuObject* parent = Make("P");
    ZuObject* a = Make("A");
    ZuObject* b = Make("B");
    ZuObject* c = Make("C");
    for (ZuObject* child : {a, b, c})
        ASSERT_TRUE(parent->ConnectSrc(child));
    // The three sources each take a different path: a is selected, b is passed as the exception,
    // and c carries the flag 0x20000 that the mask leaves out.
    c->SetObjectFlags(0x20000);
    parent->SelectSources(true, b, 0x20000);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    EXPECT_FALSE(c->IsSelected());
}

TEST_F(ZuObjectTest, EntityHooksComeFirst)
{
    TestEntity* entity = Make<TestEntity>("E", m_log, "E");
    ZuObject* member = Watched("m");
    SinkOf(member, "sink");
    member->SetOwnerObject(entity);
    EXPECT_EQ(member->GetEntity(), entity);

    member->SetName("M");
    // For each notification the owning entity's hook runs before the listener or state line it
    // belongs to. The entity can thus react before anyone else hears of the change.
    EXPECT_EQ(Take(), (Lines{"hook event 8 m", "event 8 m M", "hook state 27 m", "state 27 m M m", "hook event 12 m",
                             "event 12 m M", "hook state 28 m", "state 28 m M m"}));

    ZuObject* source = Make("S");
    // The hook now refuses this one request. ConnectSrc must fail at that point, so the hook's own
    // line is the only one logged and no before or after events follow. The value -1 then switches
    // the refusal off, and the same connection succeeds.
    entity->m_refusedCode = ZuConnectMaySource;
    EXPECT_FALSE(member->ConnectSrc(source));
    entity->m_refusedCode = -1;
    EXPECT_EQ(Take(), (Lines{"hook connect 0 m"}));
    EXPECT_TRUE(member->ConnectSrc(source));
    EXPECT_EQ(member->GetSrcCount(), 1);

    member->SetOwnerObject(nullptr);
    EXPECT_EQ(member->GetEntity(), nullptr);
    // Without an owner the object counts as a member of null, so null stands for "no entity" here
    // and is not an invalid argument.
    EXPECT_TRUE(member->IsMemberOf(nullptr));
    member->SetOwnerObject(entity);
    EXPECT_TRUE(member->IsMemberOf(entity));
    EXPECT_FALSE(entity->IsMemberOf(member));
}

TEST_F(ZuObjectTest, SourceEventsReachDestinations)
{
    ZuObject* parent = Watched("p");
    SinkOf(parent, "sink");
    ZuObject* child = Make("c");
    ASSERT_TRUE(parent->ConnectSrc(child));
    Lines lines = Take();
    // The lines are searched for one at a time, so this test fixes which events arrive but neither
    // their order nor the absence of others.
    auto has = [&lines](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("event 30 p c"));
    EXPECT_TRUE(has("event 4 p c"));
    EXPECT_TRUE(has("event 33 p c"));
    ASSERT_TRUE(parent->DisconnectSrc(child));
    lines = Take();
    EXPECT_TRUE(has("event 31 p c"));
    EXPECT_TRUE(has("event 5 p c"));
}

TEST_F(ZuObjectTest, DestroyedInItsOwnConnectionChangeGoesWhenItEnds)
{
    ZuObject* object = Watched("o");
    ZuObject* source = Make("s");
    HdlZuObject handle(object);
    bool wasAlive = false;
    // Destroy is called while ConnectSrc is still working on the object. The handle is read right
    // after it, inside the callback, to prove that the object outlives the request. Deleting it at
    // once would leave ConnectSrc running on freed memory.
    m_log.m_onConnect = [&](int code, ZuPlug* plug, ZuPlug*) {
        if (code == ZuConnectSourceBefore && plug == object) {
            object->Destroy();
            wasAlive = handle.IsValid();
        }
    };
    // The connection still reports success, and the object goes once the call ends. From here on
    // only the handle and the source may be used, and the source must have lost its destination
    // again.
    EXPECT_TRUE(object->ConnectSrc(source));
    // The callback captures locals by reference and m_log outlives this body, so it has to be
    // removed before those locals go out of scope.
    m_log.m_onConnect = nullptr;
    EXPECT_TRUE(wasAlive);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(source->GetDstCount(), 0);
}

TEST_F(ZuObjectTest, DestroyedByARenameListenerGoesWhenTheRenameEnds)
{
    ZuObject* object = Watched("o");
    SinkOf(object, "sink");
    HdlZuObject handle(object);
    // The listener destroys the object in the middle of SetName. Two lines, event 8 and state 27,
    // are logged by then, so index 2 below is the first line written after the Destroy call.
    m_log.m_onState = [&](int code, ZuPlug* plug) {
        if (code == ZuStateRenaming && plug == object)
            object->Destroy();
    };
    object->SetName("Gone");
    m_log.m_onState = nullptr;
    EXPECT_FALSE(handle.IsValid());
    Lines lines = Take();
    // The lines are indexed below, so a shorter log must stop the test here.
    ASSERT_GE(lines.size(), 5u);
    // The rename finished before the destruction began.
    EXPECT_EQ(lines[2], "event 12 o Gone");
    EXPECT_EQ(lines[3], "state 28 o Gone o");
    EXPECT_EQ(lines[4], "state 23 o");
}

TEST_F(ZuObjectTest, DestroyAnnouncesAndRemovesEverything)
{
    ZuObject* object = Watched("o");
    SinkOf(object, "sink");
    ZuObject* source = Make("s");
    ASSERT_TRUE(object->ConnectSrc(source));
    auto* p = ZuPropertyTemplate<int>::Create(object, "p", nullptr, false, nullptr, 0);
    ASSERT_NE(p, nullptr);
    HdlZuObject property(p);
    // Selecting first makes Destroy go through the deselection as well: event 7 and state 25 have
    // to come before state 23 and event 1. The Take that follows discards the lines of the
    // selection and the setup.
    object->Select();
    Take();
    object->Destroy();
    Lines lines = Take();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "event 7 o");
    EXPECT_EQ(lines[1], "state 25 o");
    EXPECT_EQ(lines[2], "state 23 o");
    EXPECT_EQ(lines[3], "event 1 o");
    // The property belongs to the object and dies with it, which its own handle shows. The source
    // survives and only loses the connection.
    EXPECT_FALSE(property.IsValid());
    EXPECT_EQ(source->GetDstCount(), 0);
}

TEST_F(ZuObjectTest, MembersInheritAndChainNameSpaces)
{
    TestGroup* group = Make<TestGroup>("G", "a:Group");
    TestGroup* member = Make<TestGroup>("M", "a:x:Member");
    EXPECT_STREQ(member->GetOwnMemberNameSpace(), "a:x");
    // The group's chain already holds "a": the member keeps "x" of its own.
    ASSERT_TRUE(group->ConnectSrc(member));
    EXPECT_STREQ(member->GetOwnNameSpace(), "x");
    EXPECT_STREQ(member->GetNameSpace(), "a:x");
    EXPECT_STREQ(member->GetFullName(), "a:x:Member");

    // A namespace change of the container reaches the member's full name.
    group->SetNameSpace("b");
    EXPECT_STREQ(member->GetFullName(), "b:x:Member");
    // A text that repeats the container's chain keeps only its own part.
    member->SetNameSpace("b:y");
    EXPECT_STREQ(member->GetOwnNameSpace(), "y");
    EXPECT_STREQ(member->GetQualifiedName(true), "b:y:Member");
    EXPECT_STREQ(member->GetQualifiedName(false), "y:Member");

    member->SetObjectFlags(0x8000);
    // The flag is set on the member and cleared through the group, which shows that the recursive
    // call reaches sources.
    group->SetObjectFlagsRecursive(0x8000, false);
    EXPECT_FALSE(member->TestObjectFlags(0x8000));
    // Leaving the group takes the inherited "b" away, and only the own namespace "y" remains in
    // front of the name.
    ASSERT_TRUE(group->DisconnectSrc(member));
    EXPECT_STREQ(member->GetFullName(), "y:Member");
}

TEST_F(ZuObjectTest, CyclicContainersEndTheChain)
{
    TestGroup* a = Make<TestGroup>("A", "p:A");
    TestGroup* b = Make<TestGroup>("B", "q:B");
    ASSERT_TRUE(a->ConnectSrc(b));
    // Each group now contains the other. Walking up for a namespace or down for flags would run
    // forever without a stop at a visited object, so the calls below have to return at all before
    // their results matter.
    ASSERT_TRUE(b->ConnectSrc(a));
    EXPECT_FALSE(ZuString(a->GetFullName()).IsEmpty());
    a->SetNameSpace("r");
    a->InvalidateFullName(true);
    // The walk starts at b and must still reach a, although a is also a container of b.
    b->SetObjectFlagsRecursive(0x4000, true);
    EXPECT_TRUE(a->TestObjectFlags(0x4000));
}

TEST_F(ZuObjectTest, ListenersSeeConnectionRequests)
{
    ZuObject* object = Make("O");
    ZuObject* source = Make("S");
    struct Seen
    {
        std::vector<int> kinds;
        HdlZuObject other;
    } seen;
    // The lambda captures nothing, so it converts to a plain function pointer, and its state
    // travels through the receiver pointer. That pointer and the function together identify the
    // listener when it is removed; note that the two arguments swap places between adding and
    // removing.
    auto listener = [](void* receiver, intptr_t, void* event) {
        auto* record = static_cast<ZuObjectConnectionEvent*>(event);
        auto* out = static_cast<Seen*>(receiver);
        EXPECT_EQ(record->header.kind, ZuObjectConnectionEvent::Kind);
        out->kinds.push_back(record->kind);
        out->other = record->other;
    };
    ASSERT_TRUE(object->AddObjectListener(listener, &seen));
    ASSERT_TRUE(object->ConnectSrc(source));
    ASSERT_TRUE(object->DisconnectSrc(source));
    // Connecting gives kinds 1 and 4, disconnecting 2 and 5, in that order and with nothing in
    // between.
    EXPECT_EQ(seen.kinds, (std::vector<int>{1, 4, 2, 5}));
    EXPECT_EQ(seen.other.Get(), source);
    EXPECT_TRUE(object->RemoveObjectListener(&seen, listener));
    // The first call has already taken the listener out, so the second finds none and returns
    // false.
    EXPECT_FALSE(object->RemoveObjectListener(&seen, listener));
}

TEST_F(ZuObjectTest, OwnershipQueries)
{
    TestEntity* entity = Make<TestEntity>("E", m_log, "E");
    ZuObject* object = Make("O");
    // An object without any destination passes both queries, so they do not prove that an entity
    // exists.
    EXPECT_TRUE(object->HasOnlyEntityDestination());
    EXPECT_TRUE(object->IsOwnedOnly(0));
    ASSERT_TRUE(entity->ConnectSrc(object));
    // The entity is connected but is not yet the object's owner, so it counts as a foreign
    // destination. SetOwnerObject alone turns the answer to true, with the connections unchanged.
    EXPECT_FALSE(object->HasOnlyEntityDestination());
    object->SetOwnerObject(entity);
    EXPECT_TRUE(object->HasOnlyEntityDestination());
    EXPECT_TRUE(object->IsOwnedOnly(0));
    EXPECT_FALSE(object->IsOwnedOnly(1));
    auto* p = ZuPropertyTemplate<int>::Create(object, "p", nullptr, false, nullptr, 0);
    ZuObject* other = Make("X");
    auto* q = ZuPropertyTemplate<int>::Create(other, "q", nullptr, false, nullptr, 0);
    // The object's property now feeds a property of another object. That outside use ends the
    // exclusive ownership, although the object's own connections are the same as before.
    ASSERT_TRUE(q->ConnectSrc(p));
    EXPECT_FALSE(object->IsOwnedOnly(0));

    // Dependencies through chains of destinations.
    ZuObject* a = Make("a");
    ZuObject* b = Make("b");
    ZuObject* c = Make("c");
    ASSERT_TRUE(b->ConnectSrc(a));
    ASSERT_TRUE(c->ConnectSrc(b));
    // This closes a ring in which a feeds b, b feeds c and c feeds a. With 0x1 only direct
    // destinations count, so b depends on a but c does not. With 0x2 the search goes through b and
    // finds c, and it must not circle in the ring.
    ASSERT_TRUE(a->ConnectSrc(c));
    EXPECT_TRUE(b->IsDependentOn(a, 0x1, -1));
    EXPECT_FALSE(c->IsDependentOn(a, 0x1, -1));
    EXPECT_TRUE(c->IsDependentOn(a, 0x2, -1));
    EXPECT_FALSE(entity->IsDependentOn(a, 0x3, -1));
    // The last argument limits the search to a class, where -1 meant no limit. The same question
    // that was answered with true above now gives false.
    EXPECT_FALSE(c->IsDependentOn(a, 0x2, TestGroup::ClassId()));
}

TEST_F(ZuObjectTest, DynamicPropertyForEachTypeCode)
{
    ZuObject* object = Make("O");
    ZuObject* other = Make("X");
    auto* target = ZuPropertyTemplate<double>::Create(other, "target", nullptr, false, nullptr, 0);
    // Each row pairs a type code with the storage type expected for it, and -1 marks codes for
    // which no property is made. Codes 6 and 16 are stored as 1 and 2; the other accepted codes
    // are stored as themselves.
    const struct
    {
        int type;
        int storage;
    } cases[] = {
        {0, -1},  {1, 1},   {2, 2},   {3, -1},  {4, 4},   {5, -1},  {6, 1},  {7, 7},   {8, 8},   {9, 9},
        {10, -1}, {11, -1}, {12, 12}, {13, 13}, {14, 14}, {15, 15}, {16, 2}, {17, 17}, {18, -1}, {-1, -1},
    };
    for (const auto& c : cases) {
        int before = object->GetPropertyCount();
        std::string name = "p" + std::to_string(c.type);
        ZuProperty* property =
            object->CreateDynamicProperty(name.c_str(), c.type, nullptr, c.type == 4, true, target, false);
        if (c.storage < 0) {
            // A refused code must leave the property list as it was.
            EXPECT_EQ(property, nullptr) << c.type;
            EXPECT_EQ(object->GetPropertyCount(), before) << c.type;
            continue;
        }
        ASSERT_NE(property, nullptr) << c.type;
        EXPECT_EQ(object->GetPropertyCount(), before + 1);
        EXPECT_EQ(object->GetProperty(before), property);
        EXPECT_EQ(property->GetType(), c.type);
        EXPECT_EQ(property->GetStorageType(), c.storage) << c.type;
        EXPECT_STREQ(property->GetName(), name.c_str());
        EXPECT_EQ(property->GetOwnerObject(), object);
        // The bits 0x1, 0x20 and 0x40 are expected on each property made here. Bit 0x2 follows the
        // fourth argument, which is true only for type 4.
        EXPECT_EQ(property->GetFlagWord(), 0x1u | 0x20u | 0x40u | (c.type == 4 ? 0x2u : 0u)) << c.type;
        EXPECT_EQ(property->GetMinLimit(), 0.0);
        EXPECT_EQ(property->GetMaxLimit(), 100.0);
        // The target is passed for each code, but only type 17 connects to it.
        EXPECT_EQ(property->IsConnectedSrc(target), c.type == 17) << c.type;
    }
    // Thirteen of the twenty rows name a storage type, and each of those made a user property.
    EXPECT_EQ(object->GetUserPropertyCount(), 13);
}

TEST_F(ZuObjectTest, ClashingNamesAreNumbered)
{
    ZuObject* object = Make("O");
    ZuProperty* first = object->CreateDynamicProperty("Offset", 4, nullptr, false, false, nullptr, false);
    ZuProperty* second = object->CreateDynamicProperty("Offset", 4, nullptr, false, false, nullptr, false);
    // The quote is dropped from the name before names are compared. The third request therefore
    // clashes with "Offset" too, and since "Offset 0" is taken it becomes "Offset 1".
    ZuProperty* third = object->CreateDynamicProperty("Off\"set", 4, nullptr, false, false, nullptr, false);
    ASSERT_TRUE(first && second && third);
    EXPECT_STREQ(second->GetName(), "Offset 0");
    EXPECT_STREQ(third->GetName(), "Offset 1");
    // With the last argument true, the existing property of that name is returned in place of a
    // numbered new one.
    EXPECT_EQ(object->CreateDynamicProperty("Offset", 4, nullptr, false, false, nullptr, true), first);
    EXPECT_EQ(object->FindProperty("Offset 1"), third);
    EXPECT_EQ(object->FindProperty("offset"), nullptr);

    // The flag blocks user properties only. A property that is not a user property can still be
    // made, and so can a user property of type 17 that refers to another one.
    object->SetObjectFlags(ZuObject::ObjectFlagNoUserProperties);
    EXPECT_EQ(object->CreateDynamicProperty("User", 4, nullptr, false, true, nullptr, false), nullptr);
    EXPECT_NE(object->CreateDynamicProperty("Mine", 4, nullptr, false, false, nullptr, false), nullptr);
    EXPECT_NE(object->CreateDynamicProperty("Ref", 17, nullptr, false, true, first, false), nullptr);
}

TEST_F(ZuObjectTest, DeclarationTakesOverWhatTheReaderMade)
{
    ZuObject* object = Make("O");
    ZuDataType* number = FindDataType("Number");
    ZuProperty* read = object->CreateDynamicProperty("Intensity", 4, number, false, false, nullptr, false);
    // Marking the property unclaimed puts it in the state in which a declaration may adopt it.
    // Adoption returns the same pointer, reports created as false and clears the mark.
    read->GetFlags()->SetFlag(ZuPropertyFlags::Unclaimed, true);

    bool created = true;
    EXPECT_EQ(object->DeclareProperty("Intensity", 4, number, false, &created), read);
    EXPECT_FALSE(created);
    EXPECT_FALSE(read->IsUnclaimed());
    // Claimed now: a second declaration makes a property of its own.
    ZuProperty* again = object->DeclareProperty("Intensity", 4, number, false, &created);
    EXPECT_TRUE(created);
    EXPECT_STREQ(again->GetName(), "Intensity 0");

    // Another type, or another data type, is not taken over.
    ZuProperty* unclaimed = object->CreateDynamicProperty("Count", 1, nullptr, false, false, nullptr, false);
    unclaimed->GetFlags()->SetFlag(ZuPropertyFlags::Unclaimed, true);
    // Each of these two declarations differs from the unclaimed property in one respect, first the
    // type and then the data type. Both must make a new property and leave the old one unclaimed.
    EXPECT_NE(object->DeclareProperty("Count", 4, nullptr, false, &created), unclaimed);
    EXPECT_NE(object->DeclareProperty("Count", 1, number, false, &created), unclaimed);
    EXPECT_TRUE(unclaimed->IsUnclaimed());
    // An unknown type takes the declared one's place.
    ZuProperty* untyped = object->CreateDynamicProperty("Any", 1, nullptr, false, false, nullptr, false);
    untyped->GetFlags()->SetFlag(ZuPropertyFlags::Unclaimed, true);
    untyped->SetType(0);
    EXPECT_EQ(object->DeclareProperty("Any", 4, nullptr, false, &created), untyped);

    // A user property of the name steps aside.
    ZuProperty* user = object->CreateDynamicProperty("Color", 14, nullptr, false, true, nullptr, false);
    ZuProperty* declared = object->DeclareProperty("Color", 14, nullptr, false, &created);
    EXPECT_TRUE(created);
    // The user property is renamed rather than replaced, so its pointer stays usable, and the
    // declared property gets the plain name.
    EXPECT_STREQ(user->GetName(), "Color 1");
    EXPECT_STREQ(declared->GetName(), "Color");
    EXPECT_FALSE(declared->IsUserProperty());
}

TEST_F(ZuObjectTest, ReferencesFollowTheirTargets)
{
    ZuObject* a = Make("A");
    a->SetName("Alpha");
    ZuObject* b = Make("B");
    auto* p = ZuPropertyTemplate<double>::Create(a, "p", nullptr, false, nullptr, 0);
    auto* q = ZuPropertyTemplate<double>::Create(a, "q", nullptr, false, nullptr, 0);
    p->SetLimits(-1.0, 1.0);

    ZuProperty* reference = b->CreateReferenceProperty(p, nullptr);
    ASSERT_NE(reference, nullptr);
    // Without a given name the reference is called after the target's owner and the target itself,
    // here "Alpha" and "p". It also takes over the target's limits.
    EXPECT_STREQ(reference->GetName(), "Alpha.p");
    EXPECT_TRUE(reference->IsReference());
    EXPECT_TRUE(reference->IsUserProperty());
    EXPECT_EQ(reference->GetReferencedProperty(), p);
    EXPECT_EQ(reference->GetMinLimit(), -1.0);
    EXPECT_FALSE(reference->GetFlagWord() & ZuPropertyFlags::ReferenceMark);
    ZuProperty* named = b->CreateReferenceProperty(q, "ToQ");
    ASSERT_NE(named, nullptr);
    // The mark is set only when the caller chose the name; the reference with the generated name
    // above lacks it.
    EXPECT_TRUE(named->GetFlagWord() & ZuPropertyFlags::ReferenceMark);
    auto* pointer = ZuPropertyTemplate<ZuObject*>::Create(a, "ptr", nullptr, false, nullptr, 0);
    // An object pointer property cannot be referenced, and neither can null. Both give null and
    // add nothing to b.
    EXPECT_EQ(b->CreateReferenceProperty(pointer, nullptr), nullptr);
    EXPECT_EQ(b->CreateReferenceProperty(nullptr, nullptr), nullptr);

    // A replacement keeps the reference; a pair is pending only meanwhile.
    bool pendingSeen = false;
    m_log.Watch(a, "A");
    // ReplaceSrc disconnects p on the way, and losing its target normally removes a reference. The
    // pair is recorded as connected during that step, which is what this callback checks, and must
    // be gone again afterwards.
    m_log.m_onConnect = [&](int code, ZuPlug* plug, ZuPlug*) {
        if (code == ZuDisconnectDestinationBefore && plug == p)
            pendingSeen = a->IsConnectedPair(p, reference);
    };
    ASSERT_TRUE(reference->ReplaceSrc(p, q));
    m_log.m_onConnect = nullptr;
    EXPECT_TRUE(pendingSeen);
    EXPECT_FALSE(a->IsConnectedPair(p, reference));
    EXPECT_EQ(reference->GetReferencedProperty(), q);
    EXPECT_EQ(b->GetPropertyCount(), 2);

    // Losing the target removes the reference.
    ASSERT_TRUE(DisconnectPlugs(q, named));
    EXPECT_EQ(b->GetPropertyCount(), 1);
    EXPECT_EQ(b->GetProperty(0), reference);
    // So does removing the target.
    EXPECT_TRUE(a->RemoveProperty(q));
    EXPECT_EQ(b->GetPropertyCount(), 0);
    EXPECT_FALSE(a->RemoveProperty(q));
}

TEST_F(ZuObjectTest, PropertyListChangesAreAnnounced)
{
    struct Holder : ZuObject
    {
        // Each announcement is logged as code, property name and flag, which makes the order of
        // the notifications comparable as text.
        bool PropertyNotify(int code, ZuProperty* property, int flag, int) override
        {
            log.push_back(std::to_string(code) + " " + property->GetName() + " " + std::to_string(flag));
            return true;
        }
        std::vector<std::string> log;
    };
    Holder* holder = Make<Holder>("H");
    ZuProperty* dynamic = holder->CreateDynamicProperty("d", 1, nullptr, false, false, nullptr, false);
    ASSERT_NE(dynamic, nullptr);
    // The property is already in the list, so the call returns -1 and announces nothing. The
    // removal at index 0 of the empty list below is equally silent, which leaves two lines for the
    // creation and two for the removal.
    EXPECT_EQ(holder->AddProperty(dynamic), -1);
    EXPECT_EQ(holder->GetPropertyCount(), 1);
    EXPECT_TRUE(holder->RemoveProperty(dynamic));
    EXPECT_FALSE(holder->RemovePropertyAt(0));
    EXPECT_EQ(holder->log, (std::vector<std::string>{"8 d 1", "11 d 1", "9 d 1", "12 d 1"}));
}

TEST_F(ZuObjectTest, CopiesBetweenObjects)
{
    ZuObject* from = Make("F");
    ZuObject* to = Make("T");
    auto* a = ZuPropertyTemplate<double>::Create(from, "a", nullptr, false, nullptr, 0);
    auto* b = ZuPropertyTemplate<int>::Create(from, "b", nullptr, false, nullptr, 0);
    auto* animated = ZuPropertyTemplate<double>::Create(from, "anim", nullptr, false, nullptr, 0);
    animated->GetFlags()->SetFlag(ZuPropertyFlags::Animatable, true);
    auto* user = ZuPropertyTemplate<ZuString>::Create(from, "note", nullptr, true, nullptr, 0);
    a->Set(1.5);
    b->Set(7);
    animated->Set(9.0);
    user->Set(ZuString("hello"));

    // Index pairs by name where the names differ.
    auto* tb = ZuPropertyTemplate<int>::Create(to, "b", nullptr, false, nullptr, 0);
    auto* ta = ZuPropertyTemplate<double>::Create(to, "a", nullptr, false, nullptr, 0);
    auto* tanim = ZuPropertyTemplate<double>::Create(to, "anim", nullptr, false, nullptr, 0);
    to->CopyFrom(from, ZuObject::CopyValuesFlag | ZuObject::CopyLikeUserProperties | ZuObject::CopyByName);
    EXPECT_EQ(ta->Get(), 1.5);
    EXPECT_EQ(tb->Get(), 7);
    // The animatable property is left out of the copy and keeps its 0. The user property "note"
    // had no counterpart, so one was created for it.
    EXPECT_EQ(tanim->Get(), 0.0);
    ZuProperty* like = to->FindProperty("note");
    ASSERT_NE(like, nullptr);
    EXPECT_TRUE(like->IsUserProperty());
    EXPECT_STREQ(PropertyValueToText(like), "hello");

    // Only an object of the source's class takes its values.
    TestGroup* group = Make<TestGroup>("G");
    auto* ga = ZuPropertyTemplate<double>::Create(group, "a", nullptr, false, nullptr, 0);
    ga->Set(3.0);
    // The source is a TestGroup and the receiver is a plain ZuObject, so nothing is copied. The
    // other way round works, because a TestGroup is also a ZuObject.
    from->CopyValues(group);
    EXPECT_EQ(a->Get(), 1.5);
    group->CopyValues(from);
    EXPECT_EQ(ga->Get(), 1.5);
}

TEST_F(ZuObjectTest, MergeMovesConnectionsAndNames)
{
    ZuObject* kept = Make("K");
    kept->SetFullName("ns:Kept");
    ZuObject* merged = Make("M");
    ZuObject* s1 = Make("s1");
    ZuObject* s2 = Make("s2");
    ZuObject* shared = Make("shared");
    ZuObject* existing = Make("existing");
    ASSERT_TRUE(kept->ConnectSrc(existing));
    // The source "shared" ends up connected to both objects and must not be doubled by the merge.
    // Two sources of kept and three of merged give four, with the kept ones first and the moved
    // ones after them in their old order.
    for (ZuObject* src : {s1, shared, s2})
        ASSERT_TRUE(merged->ConnectSrc(src));
    ASSERT_TRUE(kept->ConnectSrc(shared));

    struct Disposer : IZuMergeDisposer
    {
        // Only counts what it is handed, so the test can see that the merge passed on exactly one
        // object.
        void Dispose(const ZuArrayTemplate<HdlZuObject>& objects) override { count += objects.GetCount(); }
        int count = 0;
    } disposer;
    EXPECT_TRUE(merged->Merge(kept, 0x8 | 0x40, &disposer, nullptr));
    EXPECT_EQ(merged->GetSrcCount(), 0);
    ASSERT_EQ(kept->GetSrcCount(), 4);
    EXPECT_EQ(kept->GetSrc(0), existing);
    EXPECT_EQ(kept->GetSrc(1), shared);
    EXPECT_EQ(kept->GetSrc(2), s1);
    EXPECT_EQ(kept->GetSrc(3), s2);
    EXPECT_TRUE(kept->TestObjectFlags(ZuObject::ObjectFlagMergedAway));
    EXPECT_EQ(disposer.count, 1);
    EXPECT_STREQ(merged->GetFullName(), "ns:Kept");
    EXPECT_FALSE(merged->Merge(kept, 0, nullptr, nullptr));
}

TEST_F(ZuObjectTest, ValueBlocksPerEvaluation)
{
    struct Counting : ZuObject
    {
        // A null source means that the block is filled for the first time, and any other source
        // means a refresh. Counting the two apart shows when values are reused.
        bool CopyValueBlock(ZuValueBlock*, const ZuValueBlock* source) override
        {
            ++(source ? refreshes : fills);
            return true;
        }
        int fills = 0;
        int refreshes = 0;
    };
    Counting* object = Make<Counting>("C");
    EXPECT_EQ(object->AllocateValueSlot(nullptr, 1), 0);
    // The slot of eight bytes starts at 8 and not at 1, because offsets are aligned. The size then
    // comes to 16, which is also the offset of the slot added later.
    EXPECT_EQ(object->AllocateValueSlot(nullptr, 8), 8);
    EXPECT_EQ(object->GetValueBlockSize(), 16);
    EXPECT_EQ(object->GetValueBlockFor(nullptr, nullptr), object->GetValueBlock(0));
    EXPECT_EQ(object->fills, 1);
    // The default context answers block 0 without a refresh.
    int state = 0;
    ZuValueBlock* block = object->GetValueBlockFor(nullptr, &state);
    EXPECT_EQ(block, object->GetValueBlock(0));
    EXPECT_EQ(object->refreshes, 0);
    ZuEvaluationContext context;
    context.m_stamp = 5;
    // The context's stamp 5 differs from that of the block, so the values are refreshed once and
    // the block takes the stamp. Asking again with the same stamp reuses them.
    block = object->GetValueBlockFor(&context, &state);
    EXPECT_EQ(object->refreshes, 1);
    EXPECT_EQ(block->m_stamp, 5);
    object->GetValueBlockFor(&context, &state);
    EXPECT_EQ(object->refreshes, 1);
    // Growing keeps the bytes and zeroes the rest.
    block->m_data[8] = 0x5a;
    EXPECT_EQ(object->AllocateValueSlot(nullptr, 4), 16);
    // The block is fetched again because adding a slot may have moved it; the earlier pointer must
    // not be used after that.
    block = object->GetValueBlock(0);
    EXPECT_EQ(block->m_data[8], 0x5a);
    EXPECT_EQ(block->m_data[16], 0);
    EXPECT_EQ(object->GetValueBlock(-1), nullptr);
    EXPECT_FALSE(IsDefaultEvaluationContextSet());
    EXPECT_EQ(GetDefaultEvaluationContext().m_sourceIndex, 1);
}

TEST_F(ZuObjectTest, PropertyOwnersCollected)
{
    ZuObject* a = Make("A");
    ZuObject* b = Make("B");
    ZuArrayTemplate<ZuProperty*> properties;
    properties.Add(ZuPropertyTemplate<int>::Create(a, "x", nullptr, false, nullptr, 0));
    properties.Add(ZuPropertyTemplate<int>::Create(a, "y", nullptr, false, nullptr, 0));
    properties.Add(ZuPropertyTemplate<int>::Create(b, "z", nullptr, false, nullptr, 0));
    ZuArrayTemplate<ZuObject*> owners;
    EXPECT_TRUE(CollectPropertyOwners(properties, owners));
    EXPECT_EQ(owners.GetCount(), 2);
    // Both owners are already in the array, so nothing is added and the result is false.
    EXPECT_FALSE(CollectPropertyOwners(properties, owners));
}

} // namespace

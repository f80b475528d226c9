/*
 * Tests what an entity does for its members: membership that moves with connections, names kept
 * unique, records sent to listeners, the selection, the current object, and the destruction of
 * objects that nothing but their owner holds. The fixture tests build tagged objects, act on them
 * and read back either the entity's state or the text lines an EntityLog makes from listener
 * records. A log needs its names pointer before the first record arrives, and it leaves the lists
 * it joined when it goes out of scope. The last test stands outside the fixture and reaches a
 * holder of a foreign object through its interfaces.
 */
#include "objects/ZuEntity.h"

#include "objects/ObjectRecorder.h"
#include "objects/ZuPlugFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// A set whose members are of its own class, as the scene's groups are.
class TestSet : public ZuObjectSet
{
public:
    explicit TestSet(const char* name = "") : ZuObjectSet(name) {}
    ZU_CLASS(TestSet, ZuObjectSet)
    int GetMemberClassId() const override { return ClassId(); }
};

// Held by nothing but its owner, whatever it is connected to.
class Disposable : public ZuObject
{
public:
    ZU_CLASS(Disposable, ZuObject)
    bool IsOwnedOnly(int) override { return true; }
};

// The sum has no meaning of its own; the initialiser is there to run ClassId of these classes
// during static initialisation, before the tests start.
const int g_registered = Disposable::ClassId() + ZuEntity::ClassId() + ZuObjectSet::ClassId() + ZuPTObject::ClassId() + TestSet::ClassId() +
                         ZuClassIdFilter::ClassId();

// Logs what reaches an entity's listener lists, one line per record.
struct EntityLog
{
    // Turns object pointers into tags for the lines. OnRecord dereferences it, so it has to be set
    // before the log joins a list.
    ObjectRecorder* names = nullptr;
    std::string prefix;
    Lines lines;
    // Where the lines go instead, when set.
    Lines* sink = nullptr;
    // The lists it joined, left when the log goes before the entity.
    std::vector<std::pair<HdlZuObject, bool (ZuEntity::*)(void*, ZuCallbackFunction)>> joined;

    EntityLog() = default;
    // The lists hold this log's address as the receiver, so a copy would carry entries for
    // registrations that are not its own.
    EntityLog(const EntityLog&) = delete;
    // Each entry is undone with the remove function it was joined with. The entity is reached
    // through a handle, and the removal is skipped when that no longer leads to one.
    ~EntityLog()
    {
        for (auto& [handle, remove] : joined)
            if (ZuEntity* entity = AsEntity(handle.Get()))
                (entity->*remove)(this, &OnRecord);
    }
    // The add and remove functions must belong to the same list, since the pair is all the
    // destructor has to go by. Their arguments run in opposite order: add takes the function
    // first, remove takes the receiver first.
    void Join(ZuEntity* entity, bool (ZuEntity::*add)(ZuCallbackFunction, void*),
              bool (ZuEntity::*remove)(void*, ZuCallbackFunction))
    {
        (entity->*add)(&OnRecord, this);
        joined.emplace_back(HdlZuObject(entity), remove);
    }

    // One callback serves all the lists. The header's kind is read first because it decides which
    // record type the event pointer may be cast to. A state record with code 24 for the object
    // tagged a becomes "state 24 a", and a null object is written as "-".
    static void OnRecord(void* self, intptr_t, void* event)
    {
        auto* log = static_cast<EntityLog*>(self);
        auto* header = static_cast<ZuEventHeader*>(event);
        const ObjectRecorder& n = *log->names;
        std::string line = log->prefix;
        switch (header->kind) {
        case ZuEntityEvent::Kind: {
            auto* record = static_cast<ZuEntityEvent*>(event);
            line += "event " + std::to_string(record->code) + " " + n.NameOf(record->object.Get()) + " " +
                    n.NameOf(record->other.Get());
            break;
        }
        // State and edit records share one type, so the kind only picks the first word of the
        // line.
        case ZuEntityValueEvent::StateKind:
        case ZuEntityValueEvent::EditKind: {
            auto* record = static_cast<ZuEntityValueEvent*>(event);
            line += std::string(header->kind == ZuEntityValueEvent::StateKind ? "state " : "edit ") +
                    std::to_string(record->code) + " " + n.NameOf(record->plug);
            break;
        }
        case ZuEntityConnectEvent::Kind: {
            auto* record = static_cast<ZuEntityConnectEvent*>(event);
            line += "connect " + std::to_string(record->code) + " " + n.NameOf(record->plug) + " " +
                    n.NameOf(record->other);
            break;
        }
        // An unknown kind still leaves a line, so a test that compares the whole log fails instead
        // of passing over it.
        default:
            line += "?";
        }
        (log->sink ? *log->sink : log->lines).push_back(line);
    }
    // Empties the log as it answers, so the next call sees only later records. Lines that went to
    // a sink are not among them.
    Lines Take()
    {
        Lines taken;
        taken.swap(lines);
        return taken;
    }
};

class Entities : public ObjectFixture
{
protected:
    ZuEntity* Entity(const std::string& name)
    {
        ZuEntity* entity = Make<ZuEntity>(name, name.c_str());
        return entity;
    }
    // The tag is what log lines show, while the name is what the entity looks up and may renumber.
    // Keeping them apart lets a line identify an object whose name has changed.
    ZuObject* Member(ZuEntity* entity, const std::string& tag, const char* name)
    {
        ZuObject* object = Make<ZuObject>(tag, name);
        entity->AddMembers(object);
        return object;
    }
    // The names and prefix are set before joining, because a record can come as soon as the log is
    // on the list.
    void ListenToEvents(ZuEntity* entity, EntityLog& log, const std::string& prefix = "")
    {
        log.names = &m_log;
        log.prefix = prefix;
        log.Join(entity, &ZuEntity::AddEventListener, &ZuEntity::RemoveEventListener);
    }
};

} // namespace

TEST_F(Entities, MembersMoveFromEntityToEntity)
{
    ZuEntity* first = Entity("E1");
    ZuEntity* second = Entity("E2");
    EntityLog one, two;
    Lines shared;
    // Both logs write to one vector, since two separate ones could not show which entity's record
    // came first.
    one.sink = two.sink = &shared;
    ListenToEvents(first, one, "E1 ");
    ListenToEvents(second, two, "E2 ");
    ZuObject* cube = Member(first, "cube", "Cube");
    EXPECT_EQ(cube->GetEntity(), first);
    EXPECT_EQ(first->FindByName("Cube"), cube);
    // Drops the records of cube joining the first entity, so that the searches below see the move
    // alone.
    shared.clear();

    second->AddMembers(cube);
    EXPECT_EQ(cube->GetEntity(), second);
    EXPECT_EQ(first->GetSrcCount(), 0);
    EXPECT_EQ(first->FindByName("Cube"), nullptr) << "its name left with it";
    EXPECT_EQ(second->FindByName("Cube"), cube);
    Lines lines = shared;
    auto lost = std::find(lines.begin(), lines.end(), "E1 event 3 E1 cube");
    auto gained = std::find(lines.begin(), lines.end(), "E2 event 2 E2 cube");
    ASSERT_NE(lost, lines.end());
    ASSERT_NE(gained, lines.end());
    EXPECT_LT(lost, gained) << "the first entity loses it before the second gains it";

    // ConnectSrc reports a repeated member with false, while AddMembers passes over it; the count
    // stays 1 either way.
    EXPECT_FALSE(second->ConnectSrc(cube)) << "a member once more is refused";
    second->AddMembers(cube);
    EXPECT_EQ(second->GetSrcCount(), 1);
    EXPECT_TRUE(cube->IsMemberOf(second));
}

TEST_F(Entities, MemberNamesAreMadeUnique)
{
    ZuEntity* entity = Entity("E");
    ZuObject* a = Member(entity, "a", "Cube");
    ZuObject* b = Member(entity, "b", "Cube");
    ZuObject* c = Member(entity, "c", "Cube");
    EXPECT_STREQ(a->GetName(), "Cube");
    EXPECT_STREQ(b->GetName(), "Cube 1");
    EXPECT_STREQ(c->GetName(), "Cube 2");
    EXPECT_STREQ(b->GetFullName(), "Cube 1");
    EXPECT_EQ(entity->FindByName("Cube 1"), b);

    // c already holds "Cube 2", so counting goes on from its number and a becomes "Cube 3". The
    // old name "Cube" is given up in the same step, which lets b take it next.
    a->SetName("Cube 2");
    EXPECT_STREQ(a->GetName(), "Cube 3") << "a rename is made unique as well";
    EXPECT_EQ(entity->FindByName("Cube"), nullptr);
    b->SetName("Cube");
    EXPECT_STREQ(b->GetName(), "Cube");

    entity->RemoveMembers(c);
    EXPECT_EQ(c->GetEntity(), nullptr);
    EXPECT_EQ(entity->FindByName("Cube 2"), nullptr);
    ZuObject* d = Member(entity, "d", "Cube 2");
    EXPECT_STREQ(d->GetName(), "Cube 2") << "a name freed is free again";

    // Both the namespace and the name collide here. The number goes to the namespace, giving "ns
    // 1:Bone", and the part after the colon stays as it was.
    ZuObject* e = Make<ZuObject>("e", "ns:Bone");
    ZuObject* f = Make<ZuObject>("f", "ns:Bone");
    entity->AddMembers(e);
    entity->AddMembers(f);
    EXPECT_STREQ(e->GetFullName(), "ns:Bone");
    EXPECT_STREQ(f->GetFullName(), "ns 1:Bone") << "namespaces are made unique too";
}

TEST_F(Entities, DestroyingAMemberLeavesTheEntity)
{
    ZuEntity* entity = Entity("E");
    EntityLog log;
    ListenToEvents(entity, log);
    ZuObject* a = Member(entity, "a", "Cube");
    log.Take();
    a->Destroy();
    EXPECT_EQ(entity->GetSrcCount(), 0);
    EXPECT_EQ(entity->FindByName("Cube"), nullptr);
    // The space after the 1 matters: without it the search would also match codes such as 18 or
    // 10.
    for (const std::string& line : log.Take())
        EXPECT_EQ(line.find("event 1 "), std::string::npos) << line;
    ZuObject* b = Member(entity, "b", "Cube");
    EXPECT_STREQ(b->GetName(), "Cube");
}

TEST_F(Entities, ListenersAndTheCodesTheyNeverSee)
{
    ZuEntity* entity = Entity("E");
    EntityLog states, edits, connects;
    states.names = edits.names = connects.names = &m_log;
    states.Join(entity, &ZuEntity::AddStateListener, &ZuEntity::RemoveStateListener);
    edits.Join(entity, &ZuEntity::AddEditListener, &ZuEntity::RemoveEditListener);
    connects.Join(entity, &ZuEntity::AddConnectListener, &ZuEntity::RemoveConnectListener);
    ZuObject* a = Member(entity, "a", "Cube");
    ZuObject* source = Make("s");
    // The edit log is not emptied here, so the exact comparison below also shows that joining the
    // entity made no edit record.
    states.Take();
    connects.Take();

    // The odd codes up to 9 must reach none of the three lists. Code 24 goes along to prove that
    // the lists do deliver, so that silence for the others means something.
    for (int code : {1, 3, 5, 7, 9, 24}) {
        a->NotifyState(nullptr, code, a, nullptr, nullptr, nullptr);
        a->NotifyEdit(nullptr, code, a, nullptr, nullptr, nullptr);
        entity->EntityConnectHook(nullptr, code, a, -1, nullptr, 0, nullptr);
    }
    EXPECT_EQ(states.Take(), (Lines{"state 24 a"}));
    EXPECT_EQ(edits.Take(), (Lines{"edit 24 a"}));
    EXPECT_EQ(connects.Take(), (Lines{"connect 24 a -"}));

    ASSERT_TRUE(a->ConnectSrc(source));
    // Searched rather than compared whole, because one connection may log further lines besides
    // the one with code 4.
    Lines seen = connects.Take();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "connect 4 a s"), seen.end()) << "a member's connections";
    // A registration is found by receiver and function together. The second removal finds none and
    // answers false, as does the one the log's destructor makes later.
    EXPECT_TRUE(entity->RemoveConnectListener(&connects, &EntityLog::OnRecord));
    EXPECT_FALSE(entity->RemoveConnectListener(&connects, &EntityLog::OnRecord));
    a->DisconnectSrc(source);
    EXPECT_TRUE(connects.Take().empty());
}

TEST_F(Entities, SourcesOfMembersAndObjectSetsJoin)
{
    ZuEntity* entity = Entity("E");
    TestSet* group = Make<TestSet>("g", "Group");
    TestSet* inner = Make<TestSet>("i", "Inner");
    ZuObject* leaf = Make<ZuObject>("l", "Leaf");
    ASSERT_TRUE(group->ConnectSrc(inner));
    ASSERT_TRUE(inner->ConnectSrc(leaf));
    // With inner leading back to group, a walk through the sets has to stop at objects it has
    // already met, or it would not end.
    ASSERT_TRUE(inner->ConnectSrc(group)) << "a cycle of sets";
    entity->AddMembers(group);
    // Adding group alone brings in inner and leaf as well, and the ring does not count group
    // twice: 3 members.
    EXPECT_EQ(entity->GetSrcCount(), 3);
    for (ZuObject* object : {static_cast<ZuObject*>(group), static_cast<ZuObject*>(inner), leaf})
        EXPECT_EQ(object->GetEntity(), entity) << m_log.NameOf(object);

    entity->RemoveMembers(group);
    EXPECT_EQ(entity->GetSrcCount(), 0);

    // A source connected to a member later joins as well.
    ZuObject* member = Member(entity, "m", "Member");
    ZuObject* late = Make<ZuObject>("late", "Late");
    ASSERT_TRUE(member->ConnectSrc(late));
    EXPECT_EQ(late->GetEntity(), entity);
}

TEST_F(Entities, EntitiesNestButFormNoCycle)
{
    ZuEntity* outer = Entity("O");
    ZuEntity* inner = Entity("I");
    EntityLog log;
    ListenToEvents(outer, log, "O ");
    outer->AddMembers(inner);
    EXPECT_EQ(inner->GetEntity(), outer);
    // outer already holds inner, so this connection would close a ring of entities. Connecting an
    // entity to itself is the shortest such ring.
    EXPECT_FALSE(inner->ConnectSrc(outer));
    EXPECT_FALSE(inner->ConnectSrc(inner));
    EXPECT_EQ(outer->GetEntity(), nullptr);

    ZuObject* a = Member(inner, "a", "Cube");
    log.Take();
    a->PostEvent(18, nullptr, nullptr, -1);
    EXPECT_EQ(log.Take(), (Lines{})) << "18 stays with the member's own entity";
    // The record that reaches the outer entity names the member a that posted it, not the inner
    // entity it passed through.
    a->PostEvent(21, nullptr, nullptr, -1);
    EXPECT_EQ(log.Take(), (Lines{"O event 21 a -"})) << "the outer entity hears its inner ones' events";
}

TEST_F(Entities, SelectionListIsRebuiltAfterADeselection)
{
    ZuEntity* entity = Entity("E");
    ZuObject* a = Member(entity, "a", "A");
    ZuObject* b = Member(entity, "b", "B");
    ZuObject* c = Member(entity, "c", "C");
    a->Select();
    b->Select();
    EXPECT_EQ(entity->GetSelectedCount(), 2);
    EXPECT_EQ(entity->GetSelected(1), b);
    // Nothing reads the selection between these two calls, so the list must come out right after a
    // removal and an addition together: from a, b to b, c.
    a->SetSelected(false);
    c->SetSelected(true);
    EXPECT_EQ(entity->GetSelectedCount(), 2) << "rebuilt from the members still selected";
    EXPECT_EQ(entity->GetSelected(0), b);
    EXPECT_EQ(entity->GetSelected(1), c);
    EXPECT_EQ(entity->GetSelected(2), nullptr);
}

TEST_F(Entities, CurrentObjectChangeCountAndDefaults)
{
    ZuEntity* entity = Entity("E");
    EntityLog log;
    ListenToEvents(entity, log);
    ZuObject* a = Member(entity, "a", "A");
    log.Take();
    a->MakeCurrent();
    EXPECT_EQ(entity->GetCurrentObject(), a);
    EXPECT_EQ(log.Take(), (Lines{"event 32 a -"}));
    // Only the difference is checked, because joining and making current may already have moved
    // the counter. Three events are posted and all are heard, yet the counter rises by just 2.
    int changes = entity->GetChangeCounter();
    entity->PostEvent22();
    entity->PostEvent21();
    entity->PostEvent24();
    EXPECT_EQ(entity->GetChangeCounter(), changes + 2);
    EXPECT_EQ(log.Take(), (Lines{"event 22 E -", "event 21 E -", "event 24 E -"}));

    HdlZuObject made = CreateEntity("Made");
    ASSERT_TRUE(made.IsValid());
    SetDefaultEntity(made);
    EXPECT_EQ(GetDefaultEntity(), made.Get());
    EXPECT_STREQ(AsEntity(made.Get())->GetName(), "Made");
    EXPECT_STREQ(GetDefaultEntity()->GetClassName(), "ZuEntity");
    // The default entity does not outlast its object: once that is destroyed, GetDefaultEntity
    // answers null and not a stale pointer.
    made.DestroyObject();
    EXPECT_EQ(GetDefaultEntity(), nullptr);
    // a is still alive here; the answer is null because it is a plain object and no entity.
    EXPECT_EQ(AsEntity(a), nullptr);
}

TEST_F(Entities, OwnedOnlyObjectsAreDestroyed)
{
    ZuEntity* entity = Entity("E");
    ZuObject* lone = Member(entity, "lone", "Lone");
    ZuObject* used = Member(entity, "used", "Used");
    ZuObject* user = Make("user");
    ASSERT_TRUE(user->ConnectSrc(used));
    // user is connected to used, so the entity is not its sole holder and it stays. lone has no
    // such connection and goes.
    EXPECT_FALSE(DestroyIfOwnedOnly(0, used));
    // The handle has to be taken before the call, since the raw pointer cannot be asked anything
    // once the object is gone.
    HdlZuObject loneHandle(lone);
    EXPECT_TRUE(DestroyIfOwnedOnly(0, lone));
    EXPECT_FALSE(loneHandle.IsValid());

    ZuObject* source = Make("source");
    Disposable* first = Make<Disposable>("first");
    ZuObject* kept = Make("kept");
    Disposable* second = Make<Disposable>("second");
    // kept stands between two objects that will be destroyed. A walk that loses its place when a
    // destination disappears would miss second.
    for (ZuObject* destination : {static_cast<ZuObject*>(first), kept, static_cast<ZuObject*>(second)})
        ASSERT_TRUE(destination->ConnectSrc(source));
    HdlZuObject firstHandle(first), secondHandle(second);
    source->DestroyOwnedOnlyDestinations(0, ZuObject::ClassId());
    EXPECT_FALSE(firstHandle.IsValid());
    EXPECT_FALSE(secondHandle.IsValid());
    EXPECT_EQ(source->GetDstCount(), 1) << "a plain object has a source, so it is held";
    EXPECT_EQ(source->GetDst(0), kept);
}

TEST(ZuPTObjectTest, HoldsOneForeignObject)
{
    // Counts the Destroy calls instead of freeing anything, so the object can live on the stack.
    struct Counted : IZuObject
    {
        void* QueryInterface(int, int) override { return nullptr; }
        void Destroy(int) override { ++destroyed; }
        int destroyed = 0;
    } held;
    ZuPTObject* holder = new ZuPTObject("Holder");
    auto* part = static_cast<IPTObjectHolder*>(holder->QueryInterface(ZuInterfaceObjectHolder));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(holder->QueryInterface(ZuInterfaceObject), static_cast<ZuObject*>(holder));
    // Passing true hands over ownership, which is why destroying the holder also destroys the held
    // object, exactly once.
    part->GetHeldObjectRecord()->Set(&held, true);
    EXPECT_TRUE(holder->IsA(ZuObject::ClassId()));
    EXPECT_STREQ(holder->GetName(), "Holder");
    part->Destroy();
    EXPECT_EQ(held.destroyed, 1);
}

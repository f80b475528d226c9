/*
 * Checks how a ZuWorld numbers what is attached to it: objects, properties that ask for a slot,
 * and evaluation records. A newcomer is expected to take the lowest free number, and detaching,
 * destroying or releasing gives the number back. The fixture holds a new world for each test,
 * while objects come from Make and can outlive that world. The last test repeats the rule under
 * random operations and compares the world with a plain std::set.
 */
#include "objects/ZuWorld.h"

#include "objects/ObjectRecorder.h"
#include "objects/ZuPropertyTemplate.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

// Ends a world through DeleteWorld instead of delete, also when a failed ASSERT leaves a test
// early.
struct WorldDeleter
{
    void operator()(ZuWorld* world) const { DeleteWorld(world); }
};
using WorldPtr = std::unique_ptr<ZuWorld, WorldDeleter>;

class ZuWorldTest : public ObjectFixture
{
public:
    ZuWorldTest() : m_world(ZuWorld::Create()) {}

    // A property that asks for a world slot.
    static ZuProperty* Slotted(ZuObject* owner, const char* name)
    {
        // The flag is set after creation, so callers build the property before its owner enters a
        // world; the slot is then given when the owner attaches.
        ZuProperty* property = ZuPropertyTemplate<double>::Create(owner, name, nullptr, false, nullptr, 0);
        property->GetFlags()->SetFlag(ZuPropertyFlags::WorldSlot, true);
        return property;
    }

    // As a member of the derived class it is destroyed before the base fixture, so the world ends
    // while whatever the base holds still exists.
    WorldPtr m_world;
};

TEST_F(ZuWorldTest, ObjectIdentifiersAreReused)
{
    ASSERT_NE(m_world, nullptr);
    ZuObject* first = Make("first");
    ZuObject* second = Make("second");
    first->AttachToWorld(m_world.get());
    second->AttachToWorld(m_world.get());
    EXPECT_EQ(first->GetWorldIndex(), 0);
    EXPECT_EQ(second->GetWorldIndex(), 1);
    EXPECT_EQ(first->GetWorld(), m_world.get());
    EXPECT_EQ(m_world->GetObject(1), second);
    // Attaching again changes nothing.
    first->AttachToWorld(m_world.get());
    // The bit count is the number of identifiers in use; a second one for the same object would
    // make it 3.
    EXPECT_EQ(m_world->GetObjectIds().GetBitCount(), 2);

    // This leaves a hole at 0 below the used 1, which the third object has to fill.
    m_world->DetachObject(first);
    EXPECT_EQ(first->GetWorld(), nullptr);
    EXPECT_EQ(first->GetWorldIndex(), -1);
    EXPECT_EQ(m_world->GetObject(0), nullptr);
    ZuObject* third = Make("third");
    third->AttachToWorld(m_world.get());
    EXPECT_EQ(third->GetWorldIndex(), 0);

    // A destroyed object leaves its identifier free.
    second->Destroy();
    EXPECT_EQ(m_world->GetObject(1), nullptr);
    EXPECT_FALSE(m_world->GetObjectIds().IsBitSet(1));
    // An object has no claim to its former identifier: first had 0, but third holds that now, so
    // it gets the 1 that second left.
    first->AttachToWorld(m_world.get());
    EXPECT_EQ(first->GetWorldIndex(), 1);
    // Three objects have been attached, yet reuse kept the table at two entries.
    EXPECT_EQ(m_world->GetObjectTableSize(), 2);
}

TEST_F(ZuWorldTest, PropertiesThatAskForASlot)
{
    ZuObject* object = Make("object");
    ZuProperty* plain = ZuPropertyTemplate<int>::Create(object, "plain", nullptr, false, nullptr, 0);
    ZuProperty* a = Slotted(object, "a");
    ZuProperty* b = Slotted(object, "b");
    object->AttachToWorld(m_world.get());
    EXPECT_EQ(plain->GetWorldSlot(), -1);
    EXPECT_EQ(a->GetWorldSlot(), 0);
    EXPECT_EQ(b->GetWorldSlot(), 1);
    EXPECT_EQ(m_world->GetProperty(1), b);

    // Removing a property frees its slot; so does leaving the owner.
    EXPECT_TRUE(object->RemoveProperty(a));
    EXPECT_EQ(m_world->GetProperty(0), nullptr);
    EXPECT_FALSE(m_world->GetPropertyIds().IsBitSet(0));
    ZuObject* other = Make("other");
    ASSERT_TRUE(other->AttachProperty(b));
    // The new owner is in no world, so b loses slot 1 on the move and no property slot stays in
    // use.
    EXPECT_EQ(b->GetWorldSlot(), -1);
    EXPECT_EQ(m_world->GetPropertyIds().GetBitCount(), 0);
    ASSERT_TRUE(object->AttachProperty(b));
    object->AddProperty(b);

    // Slot 0 has been free since a was removed, so b now gets 0 and not its old 1. Asking twice
    // must return the same slot, not take another.
    EXPECT_EQ(m_world->AttachProperty(b), 0);
    EXPECT_EQ(m_world->AttachProperty(b), 0);
    m_world->DetachObject(object);
    EXPECT_EQ(b->GetWorldSlot(), -1);
    EXPECT_EQ(m_world->GetProperty(0), nullptr);
}

TEST_F(ZuWorldTest, ObjectsOutliveTheirWorld)
{
    ZuObject* object = Make("object");
    ZuProperty* slotted = Slotted(object, "s");
    object->AttachToWorld(m_world.get());
    ASSERT_EQ(slotted->GetWorldSlot(), 0);
    SetWorld(m_world.get());
    EXPECT_EQ(GetWorld(), m_world.get());
    // release() gives up ownership first, or the fixture's deleter would delete the same world
    // again.
    DeleteWorld(m_world.release());
    // Deleting the current world must also clear the global pointer that SetWorld stored.
    EXPECT_EQ(GetWorld(), nullptr);
    EXPECT_EQ(object->GetWorld(), nullptr);
    EXPECT_EQ(slotted->GetWorldSlot(), -1);
    DeleteWorld(nullptr);
}

TEST_F(ZuWorldTest, ObjectsMoveBetweenWorlds)
{
    WorldPtr second(ZuWorld::Create());
    ZuObject* object = Make("object");
    object->AttachToWorld(m_world.get());
    // Another world does not take an object that is in one.
    EXPECT_EQ(second->AttachObject(object), -1);
    // A detach through a world that does not hold the object must leave its real membership alone.
    second->DetachObject(object);
    EXPECT_EQ(object->GetWorld(), m_world.get());
    // Unlike AttachObject, AttachToWorld moves the object: it leaves the first world, whose
    // identifier count falls to 0.
    object->AttachToWorld(second.get());
    EXPECT_EQ(object->GetWorld(), second.get());
    EXPECT_EQ(m_world->GetObjectIds().GetBitCount(), 0);
    object->Destroy();
    EXPECT_EQ(second->GetObjectIds().GetBitCount(), 0);
}

TEST_F(ZuWorldTest, EvaluationRecords)
{
    // A new world already holds records 0 and 1, so the first one made by a test gets 2.
    ZuEvaluationInfo* root = m_world->GetEvaluationInfo(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetId(), 0);
    EXPECT_EQ(m_world->GetEvaluationInfo(1)->GetId(), 1);
    EXPECT_EQ(m_world->GetEvaluationInfo(2), nullptr);
    EXPECT_GT(m_world->GetEvaluationInfo(1)->GetSerial(), root->GetSerial());
    EXPECT_EQ(root->GetInheritedValue(), 1);

    ZuEvaluationInfo* child = root->CreateChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetId(), 2);
    EXPECT_EQ(child->GetParent(), root);
    // One reference is the root's own, the other is held by the child.
    EXPECT_EQ(root->GetReferenceCount(), 2);
    EXPECT_EQ(root->GetChildCount(), 1);
    EXPECT_EQ(root->GetChildCreationCount(), 2);
    EXPECT_EQ(child->GetKind(), 0);
    ZuEvaluationInfo* grandchild = child->CreateChild();
    EXPECT_EQ(grandchild->GetId(), 3);

    child->Release();
    // Still held by its own child.
    EXPECT_EQ(root->GetChildCount(), 1);
    // The grandchild's end drops its hold on the child, and the child's end drops its hold on the
    // root. That frees 3 and 2, leaving the world's own two records.
    grandchild->Release();
    EXPECT_EQ(root->GetChildCount(), 0);
    EXPECT_EQ(root->GetReferenceCount(), 1);
    EXPECT_EQ(m_world->GetEvaluationInfoIds().GetBitCount(), 2);
    ZuEvaluationInfo* reused = ZuEvaluationInfo::Create(m_world.get(), 0, nullptr);
    EXPECT_EQ(reused->GetId(), 2);
    reused->Release();

    // A kind-1 record would make companions of its own kind without end.
    EXPECT_EQ(ZuEvaluationInfo::Create(m_world.get(), 1, nullptr), nullptr);

    // Records kept past the world stay safe to release.
    ZuEvaluationInfo* kept = root->CreateChild();
    m_world.reset();
    EXPECT_EQ(kept->GetWorld(), nullptr);
    kept->Release();
}

// Objects attached and detached in random order, and records made and
// released: each takes the lowest identifier not in use, as a walk of the
// identifiers finds it, and the tables end past the highest ever taken.
TEST_F(ZuWorldTest, IdentifiersAreTheLowestFreeUnderRandomChurn)
{
    // A fixed seed makes a failing step repeatable.
    std::mt19937 random(23);
    std::vector<ZuObject*> objects;
    for (int i = 0; i < 300; ++i)
        objects.push_back(Make("o" + std::to_string(i)));
    // The model: used holds the identifiers now taken, and tableSize the highest ever taken plus
    // one, so it never shrinks.
    std::set<int> used;
    int tableSize = 0;
    std::vector<ZuEvaluationInfo*> infos;
    std::set<int> infoIds{0, 1};
    for (int step = 0; step < 4000; ++step) {
        ZuObject* object = objects[random() % objects.size()];
        if (object->GetWorld()) {
            // The index has to be read before the detach, which resets it to -1.
            used.erase(object->GetWorldIndex());
            m_world->DetachObject(object);
            ASSERT_EQ(object->GetWorld(), nullptr);
        } else {
            // With 0, 1 and 3 in use, for example, the walk stops at 2.
            int expected = 0;
            while (used.count(expected))
                ++expected;
            ASSERT_EQ(m_world->AttachObject(object), expected) << step;
            used.insert(expected);
            tableSize = std::max(tableSize, expected + 1);
        }
        ASSERT_EQ(m_world->GetObjectTableSize(), tableSize) << step;
        if (step % 5 == 0) {
            if (infos.empty() || random() % 2) {
                int expected = 0;
                while (infoIds.count(expected))
                    ++expected;
                ZuEvaluationInfo* info = ZuEvaluationInfo::Create(m_world.get(), 0, nullptr);
                ASSERT_EQ(info->GetId(), expected);
                infoIds.insert(expected);
                infos.push_back(info);
            } else {
                size_t at = random() % infos.size();
                // The identifier is read first because Release may end the record.
                infoIds.erase(infos[at]->GetId());
                infos[at]->Release();
                infos.erase(infos.begin() + long(at));
            }
        }
    }
    for (ZuEvaluationInfo* info : infos)
        info->Release();
}

} // namespace

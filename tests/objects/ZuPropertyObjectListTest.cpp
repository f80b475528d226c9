/*
 * Exercises a property that holds a list of connected objects: creation on an owner, the class
 * filter, index handling, copying and destruction, and then separately a property event that
 * forwards to a handler. The list tests build their objects through the fixture and make lists
 * with ListOn, so each list belongs to a holder. That holder can veto a copy through
 * ConnectRequest, which is how the copy test reaches the refused path.
 */
#include "objects/ZuPropertyObjectList.h"

#include "objects/ObjectRecorder.h"
#include "objects/ZuPlugFilter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Linked : public ZuObject
{
public:
    ZU_CLASS(Linked, ZuObject)
};

// Refuses the list copy (event 16) when told to.
class Holder : public ZuObject
{
public:
    ZU_CLASS(Holder, ZuObject)
    bool ConnectRequest(ZuPlug* plug, int kind, ZuPlug* other, int index) override
    {
        // Only kind 6 is turned down here; other kinds still reach the base class, so adding
        // objects works while the flag is set.
        if (kind == 6 && m_refuseCopy)
            return false;
        return ZuObject::ConnectRequest(plug, kind, other, index);
    }
    bool m_refuseCopy = false;
};

// The sum is not used. Being initialized ahead of the test registrations below, it has each
// ClassId() called before a test runs.
const int g_registered = Linked::ClassId() + Holder::ClassId() + ZuPropertyObjectList::ClassId() +
                         ZuClassIdFilter::ClassId();

// ListOn defaults both the class id and the maximum to -1, which leaves the list open to objects
// of different classes.
class ObjectListProperties : public ObjectFixture
{
protected:
    ZuPropertyObjectList* ListOn(ZuObject* holder, const char* name, int classId = -1, int maximum = -1)
    {
        return CreateObjectListProperty(holder, name, 0, classId, maximum, 3, 0);
    }
};

} // namespace

TEST_F(ObjectListProperties, FactoryMakesAnOwnedListProperty)
{
    Holder* holder = Make<Holder>("H");
    // The quotes are dropped from the name, so later lookups must use LookAtProperty.
    ZuPropertyObjectList* list = ListOn(holder, "Look\"At\"Property", Linked::ClassId(), 1);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->GetName(), "LookAtProperty");
    EXPECT_EQ(list->GetType(), ZuPropertyObject);
    unsigned flags = list->GetFlagWord();
    for (unsigned bit : {ZuPropertyFlags::Dynamic, ZuPropertyFlags::List, ZuPropertyFlags::ObjectList,
                         ZuPropertyFlags::OwnedName})
        EXPECT_TRUE(flags & bit) << bit;
    EXPECT_EQ(holder->FindProperty("LookAtProperty"), list);
    EXPECT_EQ(list->GetOwnerObject(), holder);
    EXPECT_EQ(list->GetPlugFlags() & 0x7u, 3u);
    int maximum = 0, classId = 0;
    list->GetClassFilter(maximum, classId);
    EXPECT_EQ(maximum, 1);
    EXPECT_EQ(classId, Linked::ClassId());
    EXPECT_TRUE(list->IsA(ZuPropertyObjectList::ClassId()));
    EXPECT_TRUE(list->IsA(ZuProperty::ClassId()));
    EXPECT_FALSE(list->IsA(ZuObject::ClassId()));
    EXPECT_STREQ(list->GetClassName(), "ZuPropertyObjectList");
}

TEST_F(ObjectListProperties, ClassFilterAndChangeCounts)
{
    Holder* holder = Make<Holder>("H");
    ZuPropertyObjectList* list = ListOn(holder, "Links", Linked::ClassId(), 1);
    Linked* a = Make<Linked>("a");
    Linked* b = Make<Linked>("b");
    ZuObject* other = Make("other");

    EXPECT_TRUE(list->Add(a));
    EXPECT_EQ(list->GetChangeCount(), 2) << "once in the slot, once by the connection";
    EXPECT_FALSE(list->Add(other)) << "another class";
    EXPECT_EQ(list->GetCount(), 1);
    // A refused Add still raises the count by one, here from 2 to 3, although the list is
    // unchanged. Adding b and removing a then raise it by two each, giving 7.
    EXPECT_EQ(list->GetChangeCount(), 3);
    EXPECT_TRUE(list->Add(b)) << "the maximum is not enforced";
    EXPECT_EQ(list->Find(b), 1);
    EXPECT_EQ(list->Find(other), -1);
    EXPECT_TRUE(list->Remove(a));
    EXPECT_EQ(list->GetChangeCount(), 7);
    list->IncrementChangeCount();
    EXPECT_EQ(list->GetChangeCount(), 8);
    list->RemoveAll();
    EXPECT_EQ(list->GetCount(), 0);

    list->SetClassFilter(-1, -1);
    EXPECT_TRUE(list->Add(other)) << "no class any more";
}

TEST_F(ObjectListProperties, IndexesOutsideTheListChangeNothing)
{
    Holder* holder = Make<Holder>("H");
    ZuPropertyObjectList* list = ListOn(holder, "Links");
    ZuObject* a = Make("a");
    ZuObject* b = Make("b");
    ZuObject* c = Make("c");
    ZuPlug* plain = CreatePlug();
    ASSERT_TRUE(list->Add(a));
    // A connected plug without an object takes up a slot, so GetCount can exceed the number of
    // objects GetObject returns.
    ASSERT_TRUE(list->ConnectSrc(plain));
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetObject(1), nullptr) << "a plain plug counts but is no object";
    EXPECT_EQ(list->Find(a), 0);

    // With two entries, 2 is the first index past the end. Reading and removing need an existing
    // slot, while SetAt and InsertAt refuse only the negative index.
    for (int index : {-1, 2, 1000000, INT32_MIN}) {
        EXPECT_EQ(list->GetObject(index), nullptr) << index;
        EXPECT_FALSE(list->RemoveAt(index)) << index;
    }
    EXPECT_FALSE(list->SetAt(-5, b));
    EXPECT_FALSE(list->InsertAt(-5, b));
    EXPECT_EQ(list->GetCount(), 2);

    // From [a, plain], the calls give [b, a, plain], then [b, a, plain, c], then [b, c, plain, c]
    // and finally [b, c, plain, c, a]. The same object may therefore appear twice.
    EXPECT_TRUE(list->InsertAt(0, b));
    EXPECT_TRUE(list->InsertAt(99, c)) << "past the end appends";
    EXPECT_EQ(list->GetObject(0), b);
    EXPECT_EQ(list->GetObject(3), c);
    EXPECT_TRUE(list->SetAt(1, c));
    EXPECT_EQ(list->GetObject(1), c);
    EXPECT_TRUE(list->SetAt(50, a)) << "past the end connects";
    EXPECT_EQ(list->GetCount(), 5);
    EXPECT_TRUE(list->RemoveAt(0));
    EXPECT_EQ(list->GetObject(0), c);
    // Removing the first entry left four; a destroyed plug disconnects itself, which brings the
    // count to three.
    plain->Destroy();
    EXPECT_EQ(list->GetCount(), 3);

    int value = 7;
    // The generic value accessors do nothing on a list, so the caller's variable keeps its 7.
    list->GetValue(&value);
    list->SetValue(&value);
    list->SetFromText("x");
    EXPECT_EQ(value, 7);
}

TEST_F(ObjectListProperties, CopiesAndComparisons)
{
    Holder* holder = Make<Holder>("H");
    ZuPropertyObjectList* from = ListOn(holder, "From", Linked::ClassId(), 15);
    ZuPropertyObjectList* to = ListOn(holder, "To");
    Linked* a = Make<Linked>("a");
    Linked* b = Make<Linked>("b");
    ZuObject* other = Make("other");
    ASSERT_TRUE(from->Add(a));
    ASSERT_TRUE(from->Add(b));
    ASSERT_TRUE(to->Add(other));
    EXPECT_FALSE(ObjectListsEqual(from, to));

    holder->m_refuseCopy = true;
    CopyObjectList(to, from);
    EXPECT_EQ(to->GetObject(0), other) << "the owner refused the copy";
    holder->m_refuseCopy = false;
    // The copy replaces the target's contents rather than appending: other is gone and a and b
    // stand in the same order as in the source.
    CopyObjectList(to, from);
    EXPECT_TRUE(ObjectListsEqual(from, to));
    int maximum = 0, classId = 0;
    to->GetClassFilter(maximum, classId);
    EXPECT_EQ(maximum, 15);
    EXPECT_EQ(classId, Linked::ClassId());
    EXPECT_FALSE(to->Add(other)) << "the filter came along";
    // The copy has its own connections, so removing b from the source leaves it in the target and
    // the lists differ.
    ASSERT_TRUE(from->Remove(b));
    EXPECT_FALSE(ObjectListsEqual(from, to));
}

TEST_F(ObjectListProperties, DestroyThroughAReference)
{
    Holder* holder = Make<Holder>("H");
    Holder* other = Make<Holder>("O");
    // Declared as the base pointer because DestroyPropertyRef takes it by reference and sets it to
    // null on success. A failed call leaves it untouched, so it can be used again with the right
    // owner.
    ZuProperty* list = ListOn(holder, "Links");
    ZuProperty* none = nullptr;
    EXPECT_FALSE(ZuObject::DestroyPropertyRef(holder, none));
    EXPECT_FALSE(ZuObject::DestroyPropertyRef(other, list)) << "not its property";
    EXPECT_NE(list, nullptr);
    EXPECT_TRUE(ZuObject::DestroyPropertyRef(holder, list));
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(holder->FindProperty("Links"), nullptr);
}

TEST(ZuPropertyEventTest, FiresItsHandler)
{
    struct Handler : IZuPropertyEventHandler
    {
        void* QueryInterface(int, int) override { return nullptr; }
        void Destroy(int) override {}
        // Stores the arguments in the order received, so the test can see where the event puts its
        // own two values.
        void Fire(intptr_t d1, intptr_t a, intptr_t b, intptr_t d2) override { last = {d1, a, b, d2}; }
        void Fire2(intptr_t d1, intptr_t a, intptr_t b) override { last = {d1, a, b, -1}; }
        std::vector<intptr_t> last;
    } handler;
    struct Event : ZuPropertyEvent
    {
    };
    ZuPropertyEvent* event = new Event;
    // Without a handler, firing has no effect.
    event->Fire(1, 2);
    EXPECT_TRUE(handler.last.empty());
    // The two numbers are kept by the event and placed around the fired arguments: Fire(1, 2)
    // arrives as 10, 1, 2, 20. Fire2 passes on only the first, and the handler records -1 in the
    // last place.
    event->SetHandler(&handler, 10, 20);
    event->Fire(1, 2);
    EXPECT_EQ(handler.last, (std::vector<intptr_t>{10, 1, 2, 20}));
    event->Fire2(3, 4);
    EXPECT_EQ(handler.last, (std::vector<intptr_t>{10, 3, 4, -1}));
    event->Destroy();
}

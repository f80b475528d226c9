/*
 * Checks object lists, the connections between plugs and objects that fill them, and the walks
 * that collect objects over those connections. A watcher object set as a list's listener logs
 * every question and notice, and the tests compare that log, taken in portions, with exact lines.
 * Lists hold handles, so many cases destroy an object and then look at what the list still
 * answers. Two randomized tests run the same operations against plain standard containers and
 * demand equal results; their fixed seeds make a failure repeatable.
 */
#include "objects/ZuObjectList.h"

#include "objects/ObjectRecorder.h"
#include "objects/PlugRecorder.h"
#include "objects/ZuPlugFilter.h"
#include "objects/ZuPlugList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Answers the list's questions as told and logs every call.
class ListWatcher : public ZuObject
{
public:
    explicit ListWatcher(ObjectRecorder& log) : m_log(log) {}
    ZU_CLASS(ListWatcher, ZuObject)

    bool CanAddToList(ZuObject* list, int operation, ZuObject* object, int index) override
    {
        // A line reads list, operation, object, index, as in "list L 1 a 0". A missing object
        // prints as "-".
        m_log.Log("list " + m_log.NameOf(list) + " " + std::to_string(operation) + " " + m_log.NameOf(object) + " " +
                  std::to_string(index));
        // Only the operation stored in m_refused is turned down. The default of -1 matches no
        // operation, so a fresh watcher allows everything.
        return operation != m_refused;
    }

    int m_refused = -1;

private:
    // Borrowed, so the recorder has to outlive the watcher.
    ObjectRecorder& m_log;
};

// This initializer runs before the test bodies, so ClassId() has been called on all these classes
// by the time a test looks one up.
const int g_registered = ListWatcher::ClassId() + ZuObjectList::ClassId() + ZuEntityList::ClassId() + ZuGenericObjectList::ClassId() +
                         TestNode::ClassId() + ZuClassIdFilter::ClassId();

class ObjectLists : public ObjectFixture
{
protected:
    ZuObjectList* List(ListWatcher* watcher)
    {
        ZuObjectList* list = Make<ZuObjectList>("L");
        list->SetListener(watcher);
        return list;
    }
    // Joins the names in list order, for example "c,a,b,c"; a handle with no object shows as "-".
    std::string Items(const ZuGenericObjectList* list)
    {
        std::string text;
        for (int i = 0; i < list->GetCount(); ++i)
            text += (i ? "," : "") + m_log.NameOf(list->GetAt(i)->Get());
        return text;
    }
};

} // namespace

TEST_F(ObjectLists, ListenerIsAskedAndToldAboutEveryChange)
{
    ListWatcher* watcher = Make<ListWatcher>("W", m_log);
    ZuObjectList* list = List(watcher);
    ZuObject* a = Make("a");
    ZuObject* b = Make("b");
    ZuObject* c = Make("c");
    EXPECT_EQ(list->Add(HdlZuObject(a)), 0);
    EXPECT_EQ(list->Add(HdlZuObject(b)), 1);
    EXPECT_EQ(list->InsertAt(0, HdlZuObject(c)), 0);
    EXPECT_EQ(list->InsertAt(99, HdlZuObject(c)), 3) << "past the end appends";
    // Each successful addition gives two lines: operation 1 asks beforehand and operation 4 tells
    // afterwards. The index is 0 in both, even for b, which landed at 1.
    EXPECT_EQ(Take(), (Lines{"list L 1 a 0", "list L 4 a 0", "list L 1 b 0", "list L 4 b 0", "list L 1 c 0",
                             "list L 4 c 0", "list L 1 c 0", "list L 4 c 0"}));
    EXPECT_EQ(Items(list), "c,a,b,c");

    // Replacing a with b turns c,a,b,c into c,b,b,c. It is logged as an addition of b; nothing is
    // asked about the a that leaves.
    EXPECT_EQ(list->SetAt(1, HdlZuObject(b)), 1);
    // The list has four items, so 4 is already out of range. Unlike InsertAt, SetAt does not
    // append there, and the failed calls log nothing.
    EXPECT_EQ(list->SetAt(4, HdlZuObject(b)), -1);
    EXPECT_EQ(list->SetAt(-1, HdlZuObject(b)), -1);
    EXPECT_TRUE(list->RemoveAt(0));
    EXPECT_FALSE(list->RemoveAt(3));
    EXPECT_TRUE(list->Remove(HdlZuObject(c)));
    EXPECT_FALSE(list->Remove(HdlZuObject(a))) << "not in the list";
    // Removals ask with 2 and tell with 5, and here the index is the real one: c goes from 0, then
    // the other c from 2, leaving b,b.
    EXPECT_EQ(Take(), (Lines{"list L 1 b 0", "list L 4 b 0", "list L 2 c 0", "list L 5 c 0", "list L 2 c 2",
                             "list L 5 c 2"}));
    EXPECT_EQ(Items(list), "b,b");

    watcher->m_refused = ZuObjectListAdd;
    EXPECT_EQ(list->Add(HdlZuObject(a)), -1);
    EXPECT_EQ(list->SetAt(0, HdlZuObject(a)), -1);
    watcher->m_refused = ZuObjectListRemove;
    EXPECT_FALSE(list->RemoveAt(0));
    EXPECT_FALSE(list->Remove(HdlZuObject(b)));
    watcher->m_refused = ZuObjectListClear;
    list->Clear(false);
    EXPECT_EQ(Items(list), "b,b") << "every refusal changes nothing";
    // A refused change leaves only its question in the log, with no notice after it. Remove(b)
    // asks about index 1, not 0, because it looks for the last match in b,b.
    EXPECT_EQ(Take(), (Lines{"list L 1 a 0", "list L 1 a 0", "list L 2 b 0", "list L 2 b 1", "list L 0 - 0"}));

    watcher->m_refused = -1;
    list->Clear(false);
    EXPECT_EQ(list->GetCount(), 0);
    list->Clear(false);
    // Clearing two items produced a single question, with no line per item and no closing notice.
    EXPECT_EQ(Take(), (Lines{"list L 0 - 0"})) << "an empty list asks nothing";
}

TEST_F(ObjectLists, HandlesOutliveTheirObjects)
{
    ZuObjectList* list = Make<ZuObjectList>("L");
    ZuObject* a = Make("a");
    ZuObject* b = Make("b");
    ZuPlug* plug = CreatePlug();
    a->SetName("Alpha");
    b->SetName("Beta");
    list->Add(HdlZuObject(a));
    list->Add(HdlZuObject(plug));
    list->Add(HdlZuObject(b));
    EXPECT_EQ(list->IndexOfFullName("Beta"), 2);
    EXPECT_EQ(list->FindByFullName("Beta")->Get(), b);
    // A failed search answers the address of the shared empty handle, so callers can dereference
    // it; GetAt out of range answers null instead.
    EXPECT_EQ(list->FindByFullName("beta"), &ZuEmptyObjectHandle) << "exact comparison";
    EXPECT_EQ(list->Find(HdlZuObject(a))->Get(), a);
    EXPECT_EQ(list->IndexOf(HdlZuObject(plug)), 1);
    EXPECT_EQ(list->GetAt(3), nullptr);

    // Taken while a is alive, so that the searches below can ask for a handle whose object has
    // died.
    HdlZuObject gone(a);
    a->Destroy();
    EXPECT_EQ(list->GetCount(), 3) << "a list keeps nothing alive and hears nothing";
    // The handle is still stored, as the count of 3 shows, but searches pass over handles without
    // a live object.
    EXPECT_EQ(list->Find(gone), &ZuEmptyObjectHandle);
    EXPECT_EQ(list->IndexOfFullName("Alpha"), -1);
    // The result tells whether anything was dropped, so a second purge finds nothing to do.
    EXPECT_TRUE(list->PurgeDeadHandles());
    EXPECT_FALSE(list->PurgeDeadHandles());
    EXPECT_EQ(list->GetCount(), 2);

    ZuObjectList* copy = Make<ZuObjectList>("C");
    EXPECT_EQ(copy->AddList(list), 2);
    // The list must add only the items it had at the start; reading a growing count would never
    // end. Two items become four.
    EXPECT_EQ(copy->AddList(copy), 2) << "a list added to itself ends";
    EXPECT_EQ(copy->GetCount(), 4);

    // True destroys the objects as well. The copy holds the plug and b twice each, so the second
    // handle to each is already dead when its turn comes.
    copy->Clear(true);
    EXPECT_EQ(copy->GetCount(), 0);
    // The purge moved the plug to index 0 and b to index 1 in the first list, whose handles see
    // the deaths caused through the copy.
    EXPECT_FALSE(list->GetAt(0)->IsValid()) << "the plug was destroyed";
    EXPECT_FALSE(list->GetAt(1)->IsValid()) << "b was destroyed";
}

TEST_F(ObjectLists, BothListClassesAreInTheClassTableUnderTheGenericList)
{
    struct Case
    {
        const char* name;
        ZuGenericObjectList* list;
        int classId;
    };
    // One row per concrete class; the checks below are the same for both, so a new list class
    // under the generic one needs only a row here.
    const Case cases[] = {{"ZuObjectList", Make<ZuObjectList>("O"), ZuObjectList::ClassId()},
                          {"ZuEntityList", Make<ZuEntityList>("E"), ZuEntityList::ClassId()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GE(c.classId, ZuClassIdRegistry::FirstCounterId);
        EXPECT_EQ(FindClassIdByName(c.name), c.classId);
        ZuClassIdRecord* record = GetClassIdRecord(c.classId);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->m_name, c.name);
        EXPECT_EQ(record->m_parent, ZuGenericObjectList::ClassRecord());
        ASSERT_NE(GetClassIdFilter(c.classId), nullptr);
        // The filter found through the class id must accept a real instance, which ties the id
        // table to the object's own type.
        EXPECT_TRUE(GetClassIdFilter(c.classId)->Accept(c.list));
        EXPECT_STREQ(c.list->GetClassName(), c.name);
        EXPECT_EQ(c.list->GetClassId(), c.classId);
        for (int ancestor : {ZuGenericObjectList::ClassId(), ZuObject::ClassId(), ZuPlug::ClassId()})
            EXPECT_TRUE(c.list->IsA(ancestor)) << ancestor;
        EXPECT_EQ(c.list->GetClassTag(), 1);
    }
    EXPECT_NE(cases[0].classId, cases[1].classId);
    // The two classes are siblings: sharing the generic parent must not make one pass for the
    // other.
    EXPECT_FALSE(cases[0].list->IsA(ZuEntityList::ClassId()));
    EXPECT_FALSE(cases[1].list->IsA(ZuObjectList::ClassId()));
}

TEST_F(ObjectLists, IdentityAndTheListenerAtTheEnd)
{
    ZuObjectList* list = Make<ZuObjectList>("L");
    EXPECT_TRUE(list->IsA(ZuGenericObjectList::ClassId()));
    EXPECT_TRUE(list->IsA(ZuObject::ClassId()));
    EXPECT_TRUE(list->IsA(ZuPlug::ClassId()));
    EXPECT_STREQ(list->GetClassName(), "ZuObjectList");
    // The qualified call bypasses virtual dispatch and so reaches the generic class's own name,
    // which the override hides in the line above.
    EXPECT_STREQ(static_cast<ZuObjectListTemplate<HdlZuObject>*>(list)->ZuGenericObjectList::GetClassName(),
                 "ZuGenericObjectList");
    EXPECT_EQ(list->GetClassTag(), 1);
    // Until another listener is set, a list listens to itself.
    EXPECT_EQ(list->GetListener(), list);

    ListWatcher* watcher = Make<ListWatcher>("W", m_log);
    ZuObject* a = Make("a");
    list->SetListener(watcher);
    list->Add(HdlZuObject(a));
    // Discards the lines from the addition, so that the next comparison sees only what Destroy
    // causes.
    Take();
    list->Destroy();
    // Destroying a list that still has items goes through the clear question once.
    EXPECT_EQ(Take(), (Lines{"list L 0 - 0"}));
    EXPECT_NE(HdlZuObject(a).Get(), nullptr) << "the list's end leaves its objects";

    ZuObjectList* orphan = Make<ZuObjectList>("O");
    orphan->SetListener(watcher);
    watcher->Destroy();
    // The list keeps pointing at a watcher that is gone; the addition must go through and answer
    // index 0.
    EXPECT_EQ(orphan->Add(HdlZuObject(a)), 0) << "a dead listener refuses nothing";
}

TEST_F(ObjectLists, PlugsAndLists)
{
    ZuObject* owner = Make("P");
    ZuObject* n1 = Make<ZuObject>("n1");
    ZuPlug* plain = CreatePlug();
    // With a name on record, a handle to this plug would print as "plain", so the "-" expected
    // below can only mean that no plug was stored.
    m_log.Name(plain, "plain");
    ZuObjectList* found = Make<ZuObjectList>("F");
    ListWatcher* n2 = Make<ListWatcher>("n2", m_log);
    // The casts give the braced list one element type, which the loop needs. The order fixes the
    // source indices: n1 is 0, the plain plug 1, n2 2.
    for (ZuPlug* source : {static_cast<ZuPlug*>(n1), plain, static_cast<ZuPlug*>(n2)})
        ASSERT_TRUE(owner->ConnectSrc(source));

    // A class id of -1 takes every source, whatever its class.
    owner->CollectSourcesToList(found, -1);
    EXPECT_EQ(Items(found), "n1,-,n2") << "a plain plug stands as an empty handle";
    found->Clear(false);
    owner->CollectSourcesOfExactClass(found, ListWatcher::ClassId());
    EXPECT_EQ(Items(found), "n2");
    EXPECT_EQ(owner->GetSrcHandle(0).Get(), n1);
    // Index 1 exists but is no object, and index 7 does not exist; both give an empty handle.
    EXPECT_FALSE(owner->GetSrcHandle(1).IsValid());
    EXPECT_FALSE(owner->GetSrcHandle(7).IsValid());

    // Exact class means that n2 stays although its class derives from ZuObject, which leaves the
    // plain plug and n2.
    owner->DisconnectSrcObjectsOfExactClass(ZuObject::ClassId());
    EXPECT_EQ(owner->GetSrcCount(), 2) << "n1 only";
    owner->DisconnectSrcObjects();
    EXPECT_EQ(owner->GetSrcCount(), 1) << "the plain plug stays";
    EXPECT_EQ(owner->GetSrc(0), plain);

    found->Clear(false);
    found->Add(HdlZuObject(n1));
    found->Add(HdlZuObject(n2));
    owner->ConnectListObjects(found);
    EXPECT_EQ(owner->GetSrcCount(), 3);
    // Removes n2 again, leaving the plain plug and n1.
    owner->DisconnectSrcObjectsOfClass(ListWatcher::ClassId());
    EXPECT_EQ(owner->GetSrcCount(), 2);

    ZuObject* user = Make("U");
    ASSERT_TRUE(user->ConnectSrc(n1));
    // Works from the source's side: n1 drops out of both owner and user, so owner falls from two
    // sources to one.
    n1->LeaveDstObjects();
    EXPECT_EQ(n1->GetDstCount(), 0);
    EXPECT_EQ(user->GetSrcCount(), 0);
    EXPECT_EQ(owner->GetSrcCount(), 1) << "every destination let go";

    ASSERT_TRUE(owner->ConnectSrc(n1));
    // The handle is the only way to ask about n1 after it is destroyed; the raw pointer must not
    // be used then.
    HdlZuObject n1Handle(n1);
    owner->DestroySrcObjects();
    EXPECT_FALSE(n1Handle.IsValid());
    EXPECT_EQ(owner->GetSrcCount(), 1) << "only objects are destroyed";
    plain->Destroy();
}

TEST_F(ObjectLists, IteratorOverObjectDestinations)
{
    ZuObject* source = Make("s");
    ZuObject* first = Make("d1");
    ZuPlug* plain = CreatePlug();
    ZuObject* second = Make("d2");
    for (ZuPlug* destination : {static_cast<ZuPlug*>(first), plain, static_cast<ZuPlug*>(second)})
        ASSERT_TRUE(destination->ConnectSrc(source));
    // Walks the destinations of the source but skips the plain plug, so the count is 2 although
    // three are connected, and order of connection is kept.
    ZuPlugConnectionIterator objects = ZuPlugConnectionIterator::ObjectDestinations(source);
    EXPECT_EQ(objects.GetCount(), 2);
    EXPECT_EQ(objects.First(), first);
    EXPECT_EQ(objects.Next(), second);
    EXPECT_EQ(objects.Next(), nullptr);
    plain->Destroy();
}

// Random graphs of sources with cycles: the walk meets the objects in the
// order of a plain depth-first walk with a set of those met, and dependence
// through destinations is reachability by a plain breadth-first walk.
TEST_F(ObjectLists, WalksMatchPlainWalksOfRandomGraphs)
{
    std::mt19937 random(31);
    std::vector<ZuObject*> objects;
    for (int i = 0; i < 80; ++i)
        objects.push_back(Make("o" + std::to_string(i)));
    for (int edge = 0; edge < 240; ++edge) {
        ZuObject* from = objects[random() % objects.size()];
        ZuObject* to = objects[random() % objects.size()];
        // Self-connections and repeats are skipped, so the graph has at most 240 edges. Longer
        // cycles are allowed and wanted.
        if (from != to && !from->IsConnectedSrc(to))
            from->ConnectSrc(to);
    }
    ZuObjectList* list = Make<ZuObjectList>("L");
    for (int trial = 0; trial < 20; ++trial) {
        ZuObject* root = objects[random() % objects.size()];
        std::vector<ZuObject*> expected;
        std::set<ZuObject*> met;
        std::vector<ZuObject*> pending{root};
        while (!pending.empty()) {
            ZuObject* next = pending.back();
            pending.pop_back();
            // An object counts as met when it is popped, not when it is pushed. With r having
            // sources a,b and a having b,c, this gives r,a,b,c; marking on push would give
            // r,a,c,b.
            if (!met.insert(next).second)
                continue;
            expected.push_back(next);
            // Pushed in reverse so that source 0 lies on top of the stack and is visited first.
            for (int i = next->GetSrcCount() - 1; i >= 0; --i)
                pending.push_back(next->GetSrcObject(i));
        }
        list->Clear(false);
        CollectObjects(root, list, -1);
        ASSERT_EQ(list->GetCount(), int(expected.size()));
        for (int i = 0; i < list->GetCount(); ++i)
            ASSERT_EQ(list->GetAt(i)->Get(), expected[size_t(i)]) << i;

        // Reached over at least one connection; the root itself only round a cycle.
        std::set<ZuPlug*> queued{root};
        std::set<ZuPlug*> reached;
        std::vector<ZuPlug*> queue{root};
        // Runs by index because the loop body appends to the queue, which can invalidate
        // iterators.
        for (size_t k = 0; k < queue.size(); ++k) {
            for (int i = 0; i < queue[k]->GetDstCount(); ++i) {
                reached.insert(queue[k]->GetDst(i));
                if (queued.insert(queue[k]->GetDst(i)).second)
                    queue.push_back(queue[k]->GetDst(i));
            }
        }
        // The root is tested in each trial too, since it depends on itself only when a cycle leads
        // back to it.
        for (ZuObject* other : {objects[random() % objects.size()], root})
            ASSERT_EQ(other->IsDependentOn(root, 0x2, -1), reached.count(other) > 0) << trial;
    }
    list->Clear(false);
}

TEST_F(ObjectLists, CollectObjectsWalksEachObjectOnce)
{
    ZuObject* root = Make("r");
    ListWatcher* a = Make<ListWatcher>("a", m_log);
    ZuObject* b = Make("b");
    ListWatcher* c = Make<ListWatcher>("c", m_log);
    ASSERT_TRUE(root->ConnectSrc(a));
    ASSERT_TRUE(root->ConnectSrc(b));
    ASSERT_TRUE(a->ConnectSrc(c));
    ASSERT_TRUE(b->ConnectSrc(c));
    ASSERT_TRUE(c->ConnectSrc(root)) << "a cycle of sources";

    ZuObjectList* list = Make<ZuObjectList>("L");
    CollectObjects(root, list, -1);
    // c is met through a, before b, and is not added again when b leads to it. The connection from
    // c back to r ends there because r was met first.
    EXPECT_EQ(Items(list), "r,a,c,b");
    list->Clear(false);
    // The class limits what is added, not where the walk goes: r and b are left out, yet the walk
    // passes through r to reach a and c.
    CollectObjects(root, list, ListWatcher::ClassId());
    EXPECT_EQ(Items(list), "a,c");
    list->Clear(false);
    CollectSelectedObjects(root, list, -1);
    // None of the objects is selected at this point, and a, c and b are added all the same; only
    // the starting object has to be selected.
    EXPECT_EQ(Items(list), "a,c,b") << "the first object only when selected";
    root->Select();
    list->Clear(false);
    CollectSelectedObjects(root, list, -1);
    EXPECT_EQ(Items(list), "r,a,c,b");
}

TEST_F(ObjectLists, RandomChangesMatchAPlainVector)
{
    // Few objects, so that equal handles meet; empty and dead handles too.
    std::mt19937 random(1708);
    std::vector<ZuObject*> objects;
    for (int i = 0; i < 12; ++i)
        objects.push_back(Make("o" + std::to_string(i)));
    // Slot 0 holds the empty handle, and slots 1 to 12 hold the objects.
    std::vector<HdlZuObject> handles{HdlZuObject()};
    for (ZuObject* object : objects)
        handles.emplace_back(object);
    ZuObjectList* list = Make<ZuObjectList>("L");
    std::vector<HdlZuObject> model;
    auto pick = [&]() { return handles[random() % handles.size()]; };
    for (int step = 0; step < 20000; ++step) {
        int count = int(model.size());
        // A valid position, or 0 for an empty list, where RemoveAt(0) is then expected to fail.
        int index = count ? int(random() % unsigned(count)) : 0;
        // Of nine equally likely draws, four add, one replaces, three try to remove, and the last
        // one seldom does anything. The list therefore tends to grow between purges.
        switch (random() % 9) {
        case 0:
        case 1:
        case 2: {
            HdlZuObject handle = pick();
            ASSERT_EQ(list->Add(handle), count);
            model.push_back(handle);
            break;
        }
        case 3: {
            HdlZuObject handle = pick();
            // Ranges from -1 to count + 1, so both ends overshoot. With four items, -1 and 5
            // append at 4, just as 4 itself does.
            int at = int(random() % unsigned(count + 3)) - 1;
            int expected = at < 0 || at > count ? count : at;
            ASSERT_EQ(list->InsertAt(at, handle), expected);
            model.insert(model.begin() + expected, handle);
            break;
        }
        case 4:
            if (count) {
                HdlZuObject handle = pick();
                ASSERT_EQ(list->SetAt(index, handle), index);
                model[size_t(index)] = handle;
            }
            break;
        case 5:
            ASSERT_EQ(list->RemoveAt(index), count > 0);
            if (count)
                model.erase(model.begin() + index);
            break;
        case 6:
        case 7: {
            HdlZuObject handle = pick();
            // Remove takes the last equal handle, hence the reverse search. Validity is not
            // checked, so empty and dead handles can be removed too.
            auto last = std::find(model.rbegin(), model.rend(), handle);
            ASSERT_EQ(list->Remove(handle), last != model.rend());
            if (last != model.rend())
                model.erase(std::next(last).base());
            break;
        }
        default:
            // Comes up about once in 450 steps, so deaths are spread over the run and objects last
            // long enough to be used.
            if (random() % 50 == 0) {
                // One object dies; its handles stay until purged.
                size_t victim = 1 + random() % objects.size();
                // The same object may be drawn again after its death; the check skips it then. The
                // draw starts at 1 to leave out the empty handle.
                if (ZuObject* object = AsObject(handles[victim].Get()))
                    object->Destroy();
                // An empty handle is not valid either, so the purge is expected to drop it along
                // with the dead ones.
                bool dead = std::any_of(model.begin(), model.end(), [](const HdlZuObject& h) { return !h.IsValid(); });
                // Half of the time the dead handles stay, so that later steps also add, replace
                // and remove among them.
                if (random() % 2) {
                    ASSERT_EQ(list->PurgeDeadHandles(), dead);
                    std::erase_if(model, [](const HdlZuObject& h) { return !h.IsValid(); });
                }
            }
            break;
        }
        ASSERT_EQ(list->GetCount(), int(model.size())) << step;
        // The probe may be empty or dead. The model then expects -1 even if an equal handle is
        // stored, because searches accept only live ones, and the first of several equals wins.
        HdlZuObject probe = pick();
        auto first = std::find_if(model.begin(), model.end(),
                                  [&](const HdlZuObject& h) { return h.IsValid() && h == probe; });
        int expected = first == model.end() ? -1 : int(first - model.begin());
        ASSERT_EQ(list->IndexOf(probe), expected) << step;
        // Compares addresses: Find must point at the list's own slot, not at some other equal
        // handle.
        ASSERT_EQ(list->Find(probe), expected < 0 ? &ZuEmptyObjectHandle : list->GetAt(expected)) << step;
        // The full comparison costs time in proportion to the length, so it runs only at steps 0,
        // 97, 194 and so on; the count and one search are checked at every step.
        if (step % 97 == 0) {
            for (int i = 0; i < list->GetCount(); ++i) {
                ASSERT_TRUE(*list->GetAt(i) == model[size_t(i)]) << step << " at " << i;
            }
        }
    }
    list->Clear(false);
}

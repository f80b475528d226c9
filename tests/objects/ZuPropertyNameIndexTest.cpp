#include "objects/ZuPropertyNameIndex.h"

#include "base/ZuHeapFailure.h"
#include "objects/ZuObject.h"
#include "objects/ZuProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// An object's property list as a plain vector: lookups walk it, and a
// clashing name takes the first free " 0", " 1", ...
struct PlainList
{
    std::vector<ZuProperty*> items;

    ZuProperty* Find(const std::string& name) const
    {
        for (ZuProperty* property : items)
            if (name == property->GetName())
                return property;
        return nullptr;
    }
    int PositionOf(const ZuProperty* property) const
    {
        auto at = std::find(items.begin(), items.end(), property);
        return at == items.end() ? -1 : int(at - items.begin());
    }
    std::string UniqueName(std::string name) const
    {
        name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
        if (!Find(name))
            return name;
        for (int n = 0;; ++n)
            if (!Find(name + " " + std::to_string(n)))
                return name + " " + std::to_string(n);
    }
    void Erase(const ZuProperty* property) { items.erase(items.begin() + PositionOf(property)); }
};

ZuProperty* Create(ZuObject* object, const std::string& name, bool user = true, bool returnExisting = false)
{
    return object->CreateDynamicProperty(name.c_str(), ZuPropertyInt, nullptr, false, user, nullptr,
                                         returnExisting);
}

void ExpectSameList(ZuObject* object, const PlainList& plain)
{
    ASSERT_EQ(object->GetPropertyCount(), int(plain.items.size()));
    for (int i = 0; i < object->GetPropertyCount(); ++i)
        ASSERT_EQ(object->GetProperty(i), plain.items[size_t(i)]) << i;
}

// Two objects of several hundred properties, each indexed once past the
// threshold: names made, clashing, renamed (with and without numbering)
// onto names others hold, properties removed and listed by the other object
// too (kept aside there), every lookup, place and numbered name checked
// against the plain lists.
TEST(ZuPropertyNameIndex, ListsMatchPlainListsUnderRandomUse)
{
    std::mt19937 random(17);
    auto pick = [&random](size_t below) { return size_t(random() % below); };
    auto randomName = [&]() {
        static const char* const stems[] = {"Prop", "prop", "Prop 0", "Prop 1", "Size", "Size 3", "A b", "A b 0",
                                            "\"Q\"uoted", "", "Prop 00", "Prop -1"};
        std::string name = stems[pick(12)];
        if (pick(3) == 0)
            name += " " + std::to_string(pick(400));
        return name;
    };
    ZuObject* objects[2] = {new ZuObject("A"), new ZuObject("B")};
    PlainList plain[2];
    // Properties listed by the object that does not own them.
    std::set<ZuProperty*> crossed;
    auto owned = [&](int side) {
        std::vector<ZuProperty*> mine;
        for (ZuProperty* property : plain[side].items)
            if (property->GetOwnerObject() == objects[side] && !crossed.count(property))
                mine.push_back(property);
        return mine;
    };
    for (int step = 0; step < 4000; ++step) {
        int side = int(pick(2));
        ZuObject* object = objects[side];
        PlainList& list = plain[side];
        std::string name = randomName();
        switch (list.items.size() < 150 ? 0 : pick(10)) {
        case 0:
        case 1:
        case 2: {
            bool returnExisting = pick(4) == 0;
            std::string quoteless = name;
            quoteless.erase(std::remove(quoteless.begin(), quoteless.end(), '"'), quoteless.end());
            ZuProperty* existing = list.Find(quoteless);
            std::string expected = list.UniqueName(name);
            ZuProperty* made = Create(object, name, pick(2) == 0, returnExisting);
            ASSERT_NE(made, nullptr);
            if (returnExisting && existing) {
                ASSERT_EQ(made, existing) << name;
            } else {
                ASSERT_EQ(std::string(made->GetName()), expected) << name;
                list.items.push_back(made);
            }
            break;
        }
        case 3: {
            std::vector<ZuProperty*> mine = owned(side);
            if (!mine.empty())
                mine[pick(mine.size())]->Rename(name.c_str(), pick(2) == 0);
            break;
        }
        case 4: {
            std::vector<ZuProperty*> mine = owned(side);
            if (!mine.empty()) {
                ZuProperty* property = mine[pick(mine.size())];
                ASSERT_TRUE(object->RemoveProperty(property));
                list.Erase(property);
            }
            break;
        }
        case 5: {
            // List a property of the other object here too.
            std::vector<ZuProperty*> theirs = owned(1 - side);
            if (!theirs.empty()) {
                ZuProperty* property = theirs[pick(theirs.size())];
                if (list.PositionOf(property) < 0) {
                    object->AddProperty(property);
                    list.items.push_back(property);
                    crossed.insert(property);
                }
            }
            break;
        }
        case 6: {
            for (ZuProperty* property : list.items) {
                if (crossed.count(property) && property->GetOwnerObject() != object) {
                    ASSERT_TRUE(object->RemoveProperty(property)) << "it stays alive with its owner";
                    list.Erase(property);
                    crossed.erase(property);
                    break;
                }
            }
            break;
        }
        case 7: {
            ZuProperty* property = list.items[pick(list.items.size())];
            ASSERT_EQ(object->FindPropertyIndex(property), list.PositionOf(property));
            ZuProperty* other = plain[1 - side].items.empty() ? nullptr : plain[1 - side].items[0];
            ASSERT_EQ(object->FindPropertyIndex(other), list.PositionOf(other));
            break;
        }
        default:
            break;
        }
        for (const std::string& probe : {name, randomName()})
            ASSERT_EQ(object->FindProperty(probe.c_str()), list.Find(probe)) << probe << " step " << step;
        if (step % 500 == 499) {
            ExpectSameList(objects[0], plain[0]);
            ExpectSameList(objects[1], plain[1]);
        }
    }
    // The crossings go before the owners do.
    for (int side = 0; side < 2; ++side)
        for (ZuProperty* property : std::vector<ZuProperty*>(plain[side].items))
            if (crossed.count(property) && property->GetOwnerObject() != objects[side])
                objects[side]->RemoveProperty(property);
    objects[0]->Destroy();
    objects[1]->Destroy();
}

// Copies of one name on a long list take the first free number, also after
// properties with lower numbers left or were renamed away.
TEST(ZuPropertyNameIndex, NumberedNamesReuseTheFirstFreeNumber)
{
    ZuObject* object = new ZuObject("Holder");
    std::vector<ZuProperty*> made;
    for (int i = 0; i < 400; ++i)
        made.push_back(Create(object, "Prop"));
    EXPECT_STREQ(made.back()->GetName(), "Prop 398");
    struct Case
    {
        int freed;
        bool rename;
    } cases[] = {{5, false}, {200, true}, {0, false}, {398, true}};
    for (const Case& c : cases) {
        ZuProperty* leaving = made[size_t(c.freed + 1)];
        if (c.rename)
            leaving->Rename("Elsewhere", false);
        else
            object->RemoveProperty(leaving);
        ZuProperty* next = Create(object, "Prop");
        EXPECT_EQ(std::string(next->GetName()), "Prop " + std::to_string(c.freed)) << c.freed;
    }
    EXPECT_STREQ(Create(object, "Prop")->GetName(), "Prop 399");
    // A name that only looks numbered frees nothing.
    made[10]->Rename("Prop 09", false);
    EXPECT_STREQ(Create(object, "Prop")->GetName(), "Prop 9");
    object->Destroy();
}

// An index refused for want of memory leaves the walk, which answers the
// same; it is made at a later step.
TEST(ZuPropertyNameIndex, RefusedIndexLeavesTheWalk)
{
    ZuObject* object = new ZuObject("Holder");
    PlainList plain;
    for (int i = 0; i < ZuPropertyNameIndex::MinCount - 1; ++i)
        plain.items.push_back(Create(object, "P" + std::to_string(i % 50)));
    // Names are short, the index's first tables are not.
    ZuHeapSetFailureHook([](size_t bytes) { return bytes >= 512; });
    plain.items.push_back(Create(object, "P1"));
    ZuHeapSetFailureHook(nullptr);
    for (int i = 0; i < 2 * ZuPropertyNameIndex::MinCount; ++i)
        plain.items.push_back(Create(object, "P" + std::to_string(i % 70)));
    ExpectSameList(object, plain);
    for (int i = 0; i < 80; ++i) {
        std::string name = "P" + std::to_string(i % 70) + (i % 3 ? " " + std::to_string(i % 4) : "");
        EXPECT_EQ(object->FindProperty(name.c_str()), plain.Find(name)) << name;
    }
    object->Destroy();
}

// A property a long list holds without owning it leaves that list when it
// dies with its owner, instead of staying there dangling.
TEST(ZuPropertyNameIndex, DyingPropertyLeavesTheListThatIndexesIt)
{
    ZuObject* holder = new ZuObject("Holder");
    for (int i = 0; i < ZuPropertyNameIndex::MinCount; ++i)
        Create(holder, "P");
    ZuObject* owner = new ZuObject("Owner");
    ZuProperty* borrowed = Create(owner, "Borrowed");
    holder->AddProperty(borrowed);
    ASSERT_EQ(holder->FindProperty("Borrowed"), borrowed);
    owner->Destroy();
    EXPECT_EQ(holder->GetPropertyCount(), ZuPropertyNameIndex::MinCount);
    EXPECT_EQ(holder->FindProperty("Borrowed"), nullptr);
    holder->Destroy();
}

// The process knows which index holds a property as its own: renames reach
// that index, an index that goes lets its properties go, and the next index
// made over them holds them in turn.
TEST(ZuPropertyNameIndex, AnIndexThatGoesLeavesItsPropertiesToTheNext)
{
    ZuObject* owner = new ZuObject("Owner");
    ZuArrayTemplate<ZuProperty*> list;
    for (int i = 0; i < 20; ++i)
        list.Add(Create(owner, "P" + std::to_string(i)));
    ZuPropertyNameIndex* first = ZuPropertyNameIndex::Create(owner, list);
    ZuPropertyNameIndex* second = ZuPropertyNameIndex::Create(owner, list);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ZuProperty* moved = list[3];
    EXPECT_EQ(ZuPropertyNameIndex::HolderOf(moved), first);
    EXPECT_TRUE(second->Contains(moved));
    moved->Rename("Moved", false);
    EXPECT_EQ(first->Find("Moved"), moved);
    EXPECT_EQ(first->Find("P3"), nullptr);
    EXPECT_EQ(second->Find("Moved"), moved);
    EXPECT_EQ(first->PositionOf(moved, list), 3);
    EXPECT_EQ(second->PositionOf(moved, list), 3);

    delete first;
    EXPECT_EQ(ZuPropertyNameIndex::HolderOf(moved), nullptr);
    EXPECT_EQ(second->Find("Moved"), moved);
    ZuPropertyNameIndex* third = ZuPropertyNameIndex::Create(owner, list);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(ZuPropertyNameIndex::HolderOf(moved), third);
    moved->Rename("Again", false);
    EXPECT_EQ(third->Find("Again"), moved);
    EXPECT_EQ(third->Find("Moved"), nullptr);
    EXPECT_EQ(third->PositionOf(list[19], list), 19);
    third->Remove(moved);
    EXPECT_EQ(ZuPropertyNameIndex::HolderOf(moved), nullptr);
    EXPECT_FALSE(third->Contains(moved));
    EXPECT_EQ(ZuPropertyNameIndex::HolderOf(list[4]), third);
    delete second;
    delete third;
    EXPECT_EQ(ZuPropertyNameIndex::HolderOf(list[4]), nullptr);
    owner->Destroy();
}

// Copying an object's user properties onto itself makes one like each.
TEST(ZuPropertyNameIndex, CopyingUserPropertiesOntoItselfEnds)
{
    ZuObject* object = new ZuObject("Holder");
    Create(object, "Mass");
    Create(object, "Tag", false);
    Create(object, "Color");
    object->CopyFrom(object, ZuObject::CopyLikeUserProperties);
    std::vector<std::string> names;
    for (int i = 0; i < object->GetPropertyCount(); ++i)
        names.push_back(object->GetProperty(i)->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Mass", "Tag", "Color", "Mass 0", "Color 0"}));
    object->Destroy();
}

} // namespace

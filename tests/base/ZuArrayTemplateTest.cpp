/*
 * Checks the typed array built on the block storage: access by index, searches, set operations,
 * assignment and the release of owned pointers. Make builds an array from a list and Items copies
 * it into a vector, so most tests compare whole contents after an operation. Equality depends on
 * the item type, which the searches on floating and pointer items show. DeleteAll is tried on
 * plain pointees and on objects that must go through their own Destroy, for which the release
 * template is specialised.
 */
#include "base/ZuArrayTemplate.h"

#include "base/ZuHeapFailure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// A stand-in for objects that destroy themselves rather than being deleted;
// the specialisation has the shape the object model gives its own.
namespace {
struct SelfDestroying
{
    // Shared by all objects of the type, so a test clears it first. An entry holds the id and the
    // argument in one number: id 3 destroyed with 0 gives 30.
    static inline std::vector<int> sDestroyed;
    virtual ~SelfDestroying() = default;
    void Destroy(int how)
    {
        sDestroyed.push_back(id * 10 + how);
        delete this;
    }
    int id = 0;
};
// A derived type, so that the specialisation has to be chosen through derived_from and not by an
// exact match.
struct SelfDestroyingPart : SelfDestroying
{
};
} // namespace

// Must be declared before anything instantiates the release of such a pointer, since a
// specialisation cannot come after the first use that would select it.
template <class T>
    requires std::derived_from<T, SelfDestroying>
struct ZuArrayReleaseTemplate<T>
{
    static void Release(T* item) { item->Destroy(0); }
};

namespace {

using IntArray = ZuArrayTemplate<int>;

IntArray Make(std::initializer_list<int> items, int blockSize = 16)
{
    IntArray array(blockSize);
    for (int item : items)
        array.Add(item);
    return array;
}

std::vector<int> Items(const IntArray& array)
{
    return std::vector<int>(array.GetArray(), array.GetArray() + array.GetCount());
}

TEST(ZuArrayTemplate, AccessorsReadAndWriteTheStorage)
{
    IntArray array = Make({4, 5, 6});
    EXPECT_EQ(array.GetAt(1), 5);
    EXPECT_EQ(array.GetFirst(), 4);
    EXPECT_EQ(array.GetLast(), 6);
    array[1] = 50;
    array.SetAt(0, 40);
    array.SetLast(60);
    EXPECT_EQ(Items(array), (std::vector<int>{40, 50, 60}));
    EXPECT_EQ(array.InsertAt(1, 45), 1);
    EXPECT_EQ(array.InsertAt(99, 70), 4);
    // Here RemoveAt returns the removed item, whereas RemoveAt of ZuArrayCore returns the count
    // that is left.
    EXPECT_EQ(array.RemoveAt(1), 45);
    EXPECT_EQ(array.RemoveLast(), 70);
    EXPECT_EQ(Items(array), (std::vector<int>{40, 50, 60}));
    EXPECT_EQ(array.AddMultiple(2), 2);
    EXPECT_EQ(Items(array), (std::vector<int>{40, 50, 60, 0, 0}));

    EXPECT_EQ(IntArray().GetArray(), nullptr);
}

TEST(ZuArrayTemplate, SearchesStopAtTheFirstEqualItem)
{
    struct Case
    {
        const char* what;
        int found;
        int expected;
    };
    // The value 5 stands at 0 and 2. FindAfter and FindBefore leave out the index they are given,
    // so -1 searches from the first item, and an index past the end searches back from the last.
    const IntArray array = Make({5, 7, 5, 9});
    const IntArray empty;
    const Case cases[] = {
        {"Find 5", array.Find(5), 0},
        {"Find 9", array.Find(9), 3},
        {"Find 4", array.Find(4), -1},
        {"FindAfter 0 of 5", array.FindAfter(0, 5), 2},
        {"FindAfter 2 of 5", array.FindAfter(2, 5), -1},
        {"FindAfter -1 of 5", array.FindAfter(-1, 5), 0},
        {"FindAfter last", array.FindAfter(3, 9), -1},
        {"FindBefore 3 of 5", array.FindBefore(3, 5), 2},
        {"FindBefore 2 of 5", array.FindBefore(2, 5), 0},
        {"FindBefore 0", array.FindBefore(0, 5), -1},
        {"FindBefore past the end", array.FindBefore(100, 9), 3},
        {"empty Find", empty.Find(5), -1},
        {"empty FindAfter", empty.FindAfter(-1, 5), -1},
        {"empty FindBefore", empty.FindBefore(0, 5), -1},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.found, test.expected) << test.what;
}

TEST(ZuArrayTemplate, FloatingItemsCompareByFloatingEquality)
{
    ZuArrayTemplate<float> floats;
    // A comparison of bytes could match two equal NaN patterns, so this tells it apart from
    // floating equality.
    floats.Add(NAN);
    EXPECT_EQ(floats.Find(NAN), -1);
    EXPECT_EQ(floats.AddUnique(NAN), 1) << "NaN never matches, so it is added again";

    ZuArrayTemplate<double> doubles;
    doubles.Add(1.0);
    // Differs from 0.0 in its sign bit yet compares equal to it, so the search must find index 1.
    doubles.Add(-0.0);
    EXPECT_EQ(doubles.Find(0.0), 1);
}

TEST(ZuArrayTemplate, PointerItemsCompareByIdentity)
{
    // Both ints hold 1, so a search that compared the pointees would wrongly find b at index 0.
    int a = 1;
    int b = 1;
    ZuArrayTemplate<int*> pointers;
    pointers.Add(&a);
    EXPECT_EQ(pointers.Find(&b), -1);
    EXPECT_EQ(pointers.Find(&a), 0);
}

TEST(ZuArrayTemplate, UniqueAdditionAndRemovalByValue)
{
    IntArray array = Make({5, 7});
    // A value already present gives its existing index and adds nothing; a new one gives the index
    // it was added at.
    EXPECT_EQ(array.AddUnique(7), 1);
    EXPECT_EQ(array.GetCount(), 2);
    EXPECT_EQ(array.AddUnique(8), 2);
    EXPECT_EQ(Items(array), (std::vector<int>{5, 7, 8}));

    IntArray pair = Make({1, 2});
    EXPECT_FALSE(pair.Remove(4));
    EXPECT_EQ(Items(pair), (std::vector<int>{1, 2}));
    IntArray twice = Make({1, 2, 1});
    // Only the first match goes: 1, 2, 1 becomes 2, 1.
    EXPECT_TRUE(twice.Remove(1));
    EXPECT_EQ(Items(twice), (std::vector<int>{2, 1}));
}

TEST(ZuArrayTemplate, SetOperationsReturnTheOthersCount)
{
    IntArray merged = Make({2});
    // Returns 4, the size of the argument, although only 1 and 3 are new.
    EXPECT_EQ(merged.Merge(Make({1, 2, 2, 3})), 4);
    EXPECT_EQ(Items(merged), (std::vector<int>{2, 1, 3}));

    IntArray removed = Make({2, 1, 2});
    EXPECT_EQ(removed.RemoveArray(Make({2, 2})), 2);
    EXPECT_EQ(Items(removed), (std::vector<int>{1}));

    IntArray appended = Make({1});
    EXPECT_EQ(appended.AppendArray(Make({2, 2, 3})), 3);
    EXPECT_EQ(Items(appended), (std::vector<int>{1, 2, 2, 3}));

    IntArray fresh;
    EXPECT_EQ(fresh.AppendArray(IntArray()), 0);
    EXPECT_EQ(fresh.GetData(), nullptr) << "an empty append allocates nothing";
}

TEST(ZuArrayTemplate, SetOperationsWithItself)
{
    // Sixteen items fill one block, so appending the array to itself must grow the storage it is
    // also reading from. The copy then starts at index 16.
    IntArray array = Make({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    EXPECT_EQ(array.AppendArray(array), 16);
    EXPECT_EQ(array.GetCount(), 32);
    EXPECT_EQ(array[16], 1);
    EXPECT_EQ(array[31], 16);

    EXPECT_EQ(array.Merge(array), 32);
    EXPECT_EQ(array.GetCount(), 32);

    // The array shrinks while it serves as its own argument, yet the result is the count it began
    // with, 32.
    EXPECT_EQ(array.RemoveArray(array), 32);
    EXPECT_EQ(array.GetCount(), 0);
}

TEST(ZuArrayTemplate, AssignmentTakesTheSourcesBlockSize)
{
    // The block sizes differ, 256 against 16, so the checks can tell whose size the target ends up
    // with.
    IntArray source = Make({1, 2, 3}, 256);
    IntArray target = Make({9, 9, 9, 9, 9});
    target = source;
    EXPECT_EQ(target.GetBlockSize(), 256);
    EXPECT_EQ(target.GetElementSize(), int(sizeof(int)));
    EXPECT_EQ(target.GetBlockCount(), 1);
    EXPECT_EQ(Items(target), (std::vector<int>{1, 2, 3}));

    IntArray copy(source);
    EXPECT_EQ(copy.GetBlockSize(), 256);
    EXPECT_EQ(Items(copy), (std::vector<int>{1, 2, 3}));
    EXPECT_NE(copy.GetArray(), source.GetArray());

    // Assigning an empty array also drops the target's storage and takes its block size.
    target = IntArray(4);
    EXPECT_EQ(target.GetCount(), 0);
    EXPECT_EQ(target.GetData(), nullptr);
    EXPECT_EQ(target.GetBlockSize(), 4);
}

TEST(ZuArrayTemplate, SelfAssignmentKeepsTheItems)
{
    IntArray array = Make({1, 2, 3});
    IntArray& alias = array;
    // An assignment that emptied the target before reading the source would lose the items here.
    array = alias;
    EXPECT_EQ(Items(array), (std::vector<int>{1, 2, 3}));
}

TEST(ZuArrayTemplate, RefusedAssignmentKeepsTheTarget)
{
    IntArray source = Make({1, 2}, 8);
    // Three items fill a block of 3, so Add has to ask for memory. The block size of 3 afterwards
    // shows that the refused assignment changed nothing, not even partly.
    IntArray target = Make({7, 8, 9}, 3);
    {
        ZuHeapFailure failure;
        target = source;
        EXPECT_EQ(target.Add(10), -1);
        EXPECT_EQ(target.AppendArray(source), 0);
    }
    EXPECT_EQ(Items(target), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(target.GetBlockSize(), 3);
}

TEST(ZuArrayTemplate, RecordItemsAreCopiedBytewise)
{
    struct Colour
    {
        double r, g, b, a;
    };
    ZuArrayTemplate<Colour> colours;
    colours.Add({0.1, 0.2, 0.3, 1.0});
    colours.Add({0.4, 0.5, 0.6, 0.5});
    EXPECT_EQ(colours.GetElementSize(), 32);
    EXPECT_EQ(colours.GetAt(1).g, 0.5);
    // The removed record comes back by value, and the second one moves down to index 0.
    EXPECT_EQ(colours.RemoveAt(0).b, 0.3);
    EXPECT_EQ(colours[0].a, 0.5);
}

struct Counted
{
    static inline int sLive = 0;
    Counted() { ++sLive; }
    ~Counted() { --sLive; }
};

TEST(ZuArrayTemplate, DeleteAllDeletesPointeesAndSkipsNulls)
{
    ZuArrayTemplate<Counted*> owned;
    owned.Add(new Counted);
    owned.Add(nullptr);
    owned.Add(new Counted);
    owned.Add(nullptr);
    EXPECT_EQ(Counted::sLive, 2);
    owned.DeleteAll();
    EXPECT_EQ(Counted::sLive, 0);
    EXPECT_EQ(owned.GetCount(), 0);
    EXPECT_EQ(owned.GetData(), nullptr);
}

TEST(ZuArrayTemplate, DeleteAllLetsSelfDestroyingObjectsDestroyThemselves)
{
    SelfDestroying::sDestroyed.clear();
    ZuArrayTemplate<SelfDestroyingPart*> owned;
    for (int id = 1; id <= 3; ++id) {
        owned.Add(new SelfDestroyingPart);
        // Numbered after being added, so the log shows the order of destruction.
        owned.GetLast()->id = id;
    }
    owned.DeleteAll();
    EXPECT_EQ(SelfDestroying::sDestroyed, (std::vector<int>{30, 20, 10})) << "last to first, argument 0";
    EXPECT_EQ(owned.GetCount(), 0);
}

} // namespace

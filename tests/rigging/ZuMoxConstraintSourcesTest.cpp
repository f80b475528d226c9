// Weighted sources, object lists and the values whose curves follow them.
#include "ConstraintFixture.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxTakeNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace riggingtest;

namespace {

using Doubles = std::vector<double>;

// Checks how constraints store their objects, weights, offsets and switches as named properties,
// and how the channels in their takes follow those values. Tables of std::function rows let one
// test body run over several constraint classes: a test makes a constraint by its kind number,
// calls the class's own methods through the row, then compares the getters, the properties and the
// curve defaults. The fixture's three helpers look properties up by name. Most of the behaviour
// checked here rests on that lookup, since a source's weight and offsets are found by name and not
// through the source itself.
class ZuMoxConstraintSourcesTest : public ConstraintTest
{
protected:
    // Searches the handler afresh on each call, so a property that was added or removed meanwhile
    // is seen. The result is null when the name is not found, so assert it before dereferencing.
    ZuProperty* Property(ZuMoxConstraint* constraint, const char* name)
    {
        return constraint->GetPropertyHandler()->FindProperty(name);
    }
    // A missing property gives -1.0, a weight these tests never set, so the comparison fails with
    // a readable value instead of dereferencing null.
    double Number(ZuMoxConstraint* constraint, const char* name)
    {
        ZuProperty* property = Property(constraint, name);
        return property ? property->GetDouble() : -1.0;
    }
    // Works for number properties as well as vectors, because the text comes from ValueText. A
    // missing property gives the text "missing", which fails a comparison without a crash.
    std::string Vector(ZuMoxConstraint* constraint, const char* name)
    {
        ZuProperty* property = Property(constraint, name);
        return property ? ValueText(property) : "missing";
    }
};

// The weighted lists of the kinds, each added to as the constraint does.
struct WeightedList
{
    // Passed to Make, and it must name the class that the functions below cast to, as the casts
    // are unchecked.
    int mKind;
    // The name of the object list property, used as the trace label and, in the getter test, to
    // reach the list directly.
    const char* mList;
    // The functions take the base constraint type, so rows for unrelated classes fit in one table.
    std::function<void(ZuMoxConstraint*, ZuMoxTakeNodeContainer*, double)> mAdd;
    std::function<double(ZuMoxConstraint*, ZuMoxTakeNodeContainer*)> mWeight;
    std::function<int(ZuMoxConstraint*)> mCount;
    std::function<ZuMoxTakeNodeContainer*(ZuMoxConstraint*, int)> mAt;
};

// Builds a row for a class whose methods have the usual source names. T is given by the caller and
// has to match the kind, since nothing compares the two.
template <class T>
WeightedList SourcesOf(int kind, const char* list)
{
    // The values fill the struct in the order of its fields: kind, list name, add, weight, count,
    // element. Moving a field means moving its value here and in the row written out for kind 5.
    return {kind, list,
            [](ZuMoxConstraint* c, ZuMoxTakeNodeContainer* s, double w) {
                static_cast<T*>(c)->AddConstraintSource(s, w);
            },
            [](ZuMoxConstraint* c, ZuMoxTakeNodeContainer* s) { return static_cast<T*>(c)->GetSourceWeight(s); },
            [](ZuMoxConstraint* c) { return static_cast<T*>(c)->GetConstraintSourceCount(); },
            [](ZuMoxConstraint* c, int i) { return static_cast<T*>(c)->GetConstraintSource(i); }};
}

// One row for each of the kinds 1 to 6. Kind 5 is written out by hand because its methods speak of
// pole vector objects, so SourcesOf cannot call them.
std::vector<WeightedList> WeightedLists()
{
    using IK = ZuMoxConstraintSingleChainIK;
    return {
        SourcesOf<ZuMoxConstraintPosition>(1, "Source"),
        SourcesOf<ZuMoxConstraintRotation>(2, "Source"),
        SourcesOf<ZuMoxConstraintScale>(3, "Source"),
        SourcesOf<ZuMoxConstraintParent>(4, "Source (Parent)"),
        {5, "Pole Vector Object",
         [](ZuMoxConstraint* c, ZuMoxTakeNodeContainer* s, double w) { static_cast<IK*>(c)->AddPoleVectorObject(s, w); },
         [](ZuMoxConstraint* c, ZuMoxTakeNodeContainer* s) { return static_cast<IK*>(c)->GetPoleVectorObjectWeight(s); },
         [](ZuMoxConstraint* c) { return static_cast<IK*>(c)->GetPoleVectorObjectCount(); },
         [](ZuMoxConstraint* c, int i) { return static_cast<IK*>(c)->GetPoleVectorObject(i); }},
        SourcesOf<ZuMoxConstraintAim>(6, "Aim At Object"),
    };
}

// Follows one source from before it is added, through a rename and a second add, to adds that must
// be ignored. The body runs once per weighted list, with a new constraint each time.
TEST_F(ZuMoxConstraintSourcesTest, AnAddedSourceGetsItsWeightChannelAndHandle)
{
    for (const WeightedList& list : WeightedLists()) {
        SCOPED_TRACE(list.mList);
        ZuMoxConstraint* constraint = Make(list.mKind);
        ZuMoxNode* a = Node("A");
        // With nothing to find, the weight reads as 100, both for null and for a node that is not
        // in the list yet.
        EXPECT_EQ(list.mWeight(constraint, nullptr), 100.0);
        EXPECT_EQ(list.mWeight(constraint, a), 100.0);
        // This take must exist before the source is added, as the checks below ask whether the new
        // channel also reaches takes that were already there.
        ZuMoxTakeNode* early = constraint->CreateTakeNode("Early");
        ASSERT_NE(early, nullptr);

        list.mAdd(constraint, a, 30.0);
        EXPECT_EQ(list.mCount(constraint), 1);
        EXPECT_EQ(list.mAt(constraint, 0), a);
        ZuProperty* weight = Property(constraint, "A.Weight");
        ASSERT_NE(weight, nullptr);
        EXPECT_EQ(weight->GetDouble(), 30.0);
        EXPECT_EQ(weight->GetType(), ZuPropertyDouble);
        EXPECT_STREQ(weight->GetDataType()->GetName(), "Number");
        EXPECT_TRUE(weight->IsAnimatable());
        // Adding a source is enough to make its weight animated; the test does no setup of its own
        // for it.
        EXPECT_TRUE(weight->IsAnimated());
        EXPECT_NE(constraint->FindCustomPropertyByProperty(weight), nullptr);
        // Take 0 has a channel with a single curve, and the curve's default is the weight that was
        // passed in.
        EXPECT_EQ(CurveDefaults(constraint->GetTakeNode(0), "A.Weight"), Doubles{30.0});
        // The handle brings the channel to the takes made before, unbound.
        EXPECT_EQ(CurveDefaults(early, "A.Weight").size(), 1u);
        // The early take has the channel, but no binding of the constraint may point at its curve.
        // Otherwise the weight would be tied to a take other than take 0.
        for (int i = 0; i < constraint->GetBindingCount(); ++i)
            EXPECT_NE(constraint->GetBinding(i)->mCurve, CurveAt(early, "A.Weight"));
        EXPECT_EQ(list.mWeight(constraint, a), 30.0);

        // The weight is found by the initial name; a new one takes the
        // current name.
        a->SetName("B");
        // The node is now called B, yet the weight is still found under "A.Weight" and reads 30.
        EXPECT_EQ(list.mWeight(constraint, a), 30.0);
        list.mAdd(constraint, a, 40.0);
        EXPECT_EQ(Number(constraint, "B.Weight"), 40.0);
        // Both "A.Weight" at 30 and "B.Weight" at 40 exist now. The read still goes by the initial
        // name, so it gives 30 and not the newer 40.
        EXPECT_EQ(list.mWeight(constraint, a), 30.0);

        // An object without a holder changes nothing.
        Holderless bare;
        // Properties, channels and list elements are counted apart, because an add touches all
        // three and a refused one must leave none of them behind.
        ZuMoxPropertyHandler* holder = constraint->GetPropertyHandler();
        int properties = holder->GetPropertyCount();
        int channels = constraint->GetTakeNode(0)->GetRootCurveNode()->GetCount();
        int count = list.mCount(constraint);
        list.mAdd(constraint, nullptr, 1.0);
        list.mAdd(constraint, &bare, 1.0);
        EXPECT_EQ(holder->GetPropertyCount(), properties);
        EXPECT_EQ(constraint->GetTakeNode(0)->GetRootCurveNode()->GetCount(), channels);
        EXPECT_EQ(list.mCount(constraint), count);
    }
}

// Guards the case where the take that was current is removed before a source is added: the new
// weight has to land in take 0.
TEST_F(ZuMoxConstraintSourcesTest, ASourceAddedAfterTheCurrentTakeWent)
{
    auto* position = Make<ZuMoxConstraintPosition>(1);
    ASSERT_NE(position->CreateTakeNode("Take 1"), nullptr);
    // A new constraint already has take 0, so "Take 1" sits at index 1.
    ASSERT_TRUE(position->SetCurrentTakeNode(1));
    // Removed by name, the current take leaves take 0 current.
    ASSERT_TRUE(position->RemoveTakeNode("Take 1"));
    ASSERT_EQ(position->GetCurrentTakeNodeIndex(), 0);
    position->AddConstraintSource(Node("A"), 30.0);
    EXPECT_EQ(Number(position, "A.Weight"), 30.0);
    // Reads the source back from the list and asks for its weight, so the list and the property
    // are checked together.
    EXPECT_EQ(position->GetSourceWeight(position->GetConstraintSource(0)), 30.0);
    EXPECT_EQ(CurveDefaults(position->GetTakeNode(0), "A.Weight"), Doubles{30.0});
    EXPECT_EQ(position->GetLastErrorID(), -1);
}

// Property names are built from the plain node name, so two nodes called Arm compete for
// "Arm.Weight". The second set of properties must get names of its own and not overwrite the
// first.
TEST_F(ZuMoxConstraintSourcesTest, SourcesOfOnePlainNameKeepTheirOwnValues)
{
    // Two nodes called Arm under different parents.
    ZuMoxNode* left = Node("Arm");
    ZuMoxNode* right = Node("Arm");
    ASSERT_TRUE(Node("Left")->AddChild(left));
    ASSERT_TRUE(Node("Right")->AddChild(right));
    // Being under another parent does not change the name, so the clash the test needs is really
    // there.
    ASSERT_STREQ(right->GetName(), "Model::Arm");

    auto* parent = Make<ZuMoxConstraintParent>(4);
    parent->AddConstraintSource(left, 10.0);
    // The offsets of the first source are set before the second is added. That shows both that the
    // add leaves them alone and that the second source starts from zero offsets.
    parent->SetTranslationOffset(left, ZugeTVector(1, 2, 3));
    parent->SetRotationOffset(left, ZugeTVector(4, 5, 6));
    parent->AddConstraintSource(right, 20.0);
    EXPECT_EQ(Number(parent, "Arm.Weight"), 10.0);
    // The number is put after the whole property name, giving "Arm.Weight 0" and not "Arm
    // 0.Weight".
    EXPECT_EQ(Number(parent, "Arm.Weight 0"), 20.0);
    EXPECT_EQ(Vector(parent, "Arm.Offset T"), "1 2 3 1");
    EXPECT_EQ(Vector(parent, "Arm.Offset R"), "4 5 6 1");
    EXPECT_EQ(Vector(parent, "Arm.Offset T 0"), "0 0 0 1");
    EXPECT_EQ(Vector(parent, "Arm.Offset R 0"), "0 0 0 1");
    ZuMoxTakeNode* take = parent->GetTakeNode(0);
    EXPECT_EQ(CurveDefaults(take, "Arm.Weight"), Doubles{10.0});
    // The channel carries the same numbered name as its property, so the curves of the two sources
    // stay apart too.
    EXPECT_EQ(CurveDefaults(take, "Arm.Weight 0"), Doubles{20.0});
    EXPECT_EQ(CurveDefaults(take, "Arm.Offset T"), (Doubles{1.0, 2.0, 3.0}));
    EXPECT_EQ(parent->GetConstraintSourceCount(), 2);
    // Reads go by name, as the writers expect.
    EXPECT_EQ(parent->GetSourceWeight(right), 10.0);

    // The aim constraint must number its clashing names in the same way.
    auto* aim = Make<ZuMoxConstraintAim>(6);
    aim->AddConstraintSource(left, 10.0);
    aim->AddConstraintSource(right, 20.0);
    EXPECT_EQ(Number(aim, "Arm.Weight"), 10.0);
    EXPECT_EQ(Number(aim, "Arm.Weight 0"), 20.0);
}

// A source of a parent constraint brings a weight and two offsets. The test covers how these are
// created, written and read, and what is answered for nodes that are no source.
TEST_F(ZuMoxConstraintSourcesTest, ParentOffsets)
{
    auto* parent = Make<ZuMoxConstraintParent>(4);
    ZuMoxNode* p = Node("P");
    ZuMoxNode* stranger = Node("Stranger");
    parent->AddConstraintSource(p, 40.0);
    EXPECT_EQ(parent->GetConstraintSourceCount(), 1);
    EXPECT_EQ(parent->GetConstraintSource(0), p);
    std::vector<std::string> rows = PropertyRows(parent->GetPropertyHandler());
    // Needed before stepping back three rows from the end, which would be out of range on a
    // shorter list.
    ASSERT_GE(rows.size(), 3u);
    // The source's properties come last, in the order weight, translation offset, rotation offset,
    // with the offsets starting at 0 0 0 1.
    EXPECT_EQ(std::vector<std::string>(rows.end() - 3, rows.end()),
              (std::vector<std::string>{"P.Weight 4 AM 40", "P.Offset T 13 AM 0 0 0 1", "P.Offset R 13 AM 0 0 0 1"}));
    // The rotation offset has the data type "Translation" as well, so the two cannot be told apart
    // by type.
    for (const char* name : {"P.Offset T", "P.Offset R"})
        EXPECT_STREQ(Property(parent, name)->GetDataType()->GetName(), "Translation");
    // The constraint's own weight comes first, then the channels of the source in the order of its
    // properties.
    EXPECT_EQ(ChannelNames(parent->GetTakeNode(0)),
              (std::vector<std::string>{"Weight", "P.Weight", "P.Offset T", "P.Offset R"}));

    // The fourth component passed in is not kept: 0 is given here and 5 further down, and both
    // read back as 1.
    parent->SetRotationOffset(p, ZugeTVector(10, 20, 30, 0));
    EXPECT_EQ(VectorText(parent->GetRotationOffset(p)), "10 20 30 1");
    // Setting the rotation offset must not spill over into the translation offset.
    EXPECT_EQ(VectorText(parent->GetTranslationOffset(p)), "0 0 0 1");
    EXPECT_EQ(CurveDefaults(parent->GetTakeNode(0), "P.Offset R"), (Doubles{10.0, 20.0, 30.0}));
    parent->SetTranslationOffset(p, ZugeTVector(-1, -2, -3, 5));
    EXPECT_EQ(VectorText(parent->GetTranslationOffset(p)), "-1 -2 -3 1");
    // A node that was never added, or null, reads as a zero offset with 1 as its fourth component.
    EXPECT_EQ(VectorText(parent->GetTranslationOffset(stranger)), "0 0 0 1");
    EXPECT_EQ(VectorText(parent->GetRotationOffset(nullptr)), "0 0 0 1");
    parent->SetTranslationOffset(nullptr, ZugeTVector(9, 9, 9));
    parent->SetRotationOffset(stranger, ZugeTVector(9, 9, 9));

    // The parent constraint has no offset of its own.
    std::vector<std::string> before = PropertyRows(parent->GetPropertyHandler());
    // The rows were taken just before this call, so a difference could come from nothing but
    // SetOffset. Comparing all rows also catches a new property that the call might add.
    parent->SetOffset(ZugeTVector(7, 7, 7, 7));
    EXPECT_EQ(PropertyRows(parent->GetPropertyHandler()), before);
}

// The single-object lists, each set and read as the constraint does.
struct SingleList
{
    // As in the weighted rows, the kind must fit the class behind the two functions.
    int mKind;
    // Names the property behind the setter, so the test can look into the list itself.
    const char* mList;
    std::function<void(ZuMoxConstraint*, ZuMoxTakeNodeContainer*)> mSet;
    std::function<ZuMoxTakeNodeContainer*(ZuMoxConstraint*)> mGet;
};

// T has to be named by the caller, while the types of the two member pointers are deduced from the
// arguments.
template <class T, class Set, class Get>
SingleList Single(int kind, const char* list, Set set, Get get)
{
    // The member pointers are captured by value because the functions outlive this call. The
    // brackets around the ->* expression are required, since a call binds more tightly than ->*.
    return {kind, list, [set](ZuMoxConstraint* c, ZuMoxTakeNodeContainer* o) { (static_cast<T*>(c)->*set)(o); },
            [get](ZuMoxConstraint* c) { return (static_cast<T*>(c)->*get)(); }};
}

// Setting a single object replaces element 0 where adding a source would append. The test also
// covers arguments without a holder and a list element that is no constraint object.
TEST_F(ZuMoxConstraintSourcesTest, ObjectSettersReplaceTheFirstElement)
{
    using IK = ZuMoxConstraintSingleChainIK;
    using Position = ZuMoxConstraintPosition;
    using Parent = ZuMoxConstraintParent;
    using Aim = ZuMoxConstraintAim;
    // The three joint and effector rows share kind 5 but name different lists, and each pass makes
    // its own constraint.
    const SingleList lists[] = {
        Single<Position>(1, "Constrained Object", &Position::SetConstrainedObject, &Position::GetConstrainedObject),
        Single<Parent>(4, "Constrained object (Child)", &Parent::SetConstrainedObject, &Parent::GetConstrainedObject),
        Single<IK>(5, "First Joint", &IK::SetFirstJointObject, &IK::GetFirstJointObject),
        Single<IK>(5, "End Joint", &IK::SetEndJointObject, &IK::GetEndJointObject),
        Single<IK>(5, "Effector", &IK::SetEffectorObject, &IK::GetEffectorObject),
        Single<Aim>(6, "Constrained Object", &Aim::SetConstrainedObject, &Aim::GetConstrainedObject),
        Single<Aim>(6, "World Up Object", &Aim::SetWorldUpObject, &Aim::GetWorldUpObject),
    };
    for (const SingleList& list : lists) {
        SCOPED_TRACE(list.mList);
        ZuMoxConstraint* constraint = Make(list.mKind);
        // The cast is unchecked, but a null stays null through it, so the assertion that follows
        // still catches a wrong list name.
        auto* property = static_cast<ZuPropertyObjectList*>(Property(constraint, list.mList));
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(list.mGet(constraint), nullptr);
        Holderless bare;
        // Neither a holderless object nor null may put an element into an empty list.
        list.mSet(constraint, &bare);
        list.mSet(constraint, nullptr);
        EXPECT_EQ(property->GetCount(), 0);
        ZuMoxNode* first = Node("First");
        ZuMoxNode* second = Node("Second");
        list.mSet(constraint, first);
        EXPECT_EQ(list.mGet(constraint), first);
        list.mSet(constraint, second);
        EXPECT_EQ(list.mGet(constraint), second);
        // One element after two sets shows that the second object took the place of the first.
        EXPECT_EQ(property->GetCount(), 1);
        // The list holds the property handler of the node, not the node, while the getter gives
        // the node back.
        EXPECT_EQ(property->GetObject(0), second->GetPropertyHandler());

        // An element generic code placed there is counted but is no object.
        ZuObject* stray = new ZuObject();
        // The list is emptied first so that the stray object lands at index 0, the element the
        // getter answers from.
        property->RemoveAll();
        ASSERT_TRUE(property->Add(stray));
        EXPECT_EQ(property->GetCount(), 1);
        EXPECT_EQ(list.mGet(constraint), nullptr);
        // Destroying an object takes it out of the lists that hold it, so the count drops without
        // a call to the list.
        stray->Destroy();
        EXPECT_EQ(property->GetCount(), 0);
    }
}

// Indexes outside the list give null, and so does an element that is no take node container. The
// count still includes such an element, so a loop up to the count has to expect null.
TEST_F(ZuMoxConstraintSourcesTest, SourceGettersStayInsideTheList)
{
    for (const WeightedList& list : WeightedLists()) {
        SCOPED_TRACE(list.mList);
        ZuMoxConstraint* constraint = Make(list.mKind);
        EXPECT_EQ(list.mCount(constraint), 0);
        EXPECT_EQ(list.mAt(constraint, 0), nullptr);
        ZuMoxNode* a = Node("A");
        ZuMoxNode* b = Node("B");
        list.mAdd(constraint, a, 1.0);
        list.mAdd(constraint, b, 2.0);
        EXPECT_EQ(list.mAt(constraint, 0), a);
        EXPECT_EQ(list.mAt(constraint, 1), b);
        // With two sources, -1 and 2 are the nearest indexes outside the valid range 0 to 1.
        EXPECT_EQ(list.mAt(constraint, -1), nullptr);
        EXPECT_EQ(list.mAt(constraint, 2), nullptr);

        ZuObject* stray = new ZuObject();
        auto* property = static_cast<ZuPropertyObjectList*>(Property(constraint, list.mList));
        // The stray object becomes element 2: the count rises to 3, but the index that was out of
        // range before still answers null.
        ASSERT_TRUE(property->Add(stray));
        EXPECT_EQ(list.mCount(constraint), 3);
        EXPECT_EQ(list.mAt(constraint, 2), nullptr);
        stray->Destroy();
        EXPECT_EQ(list.mCount(constraint), 2);
    }
}

// Covers removal by object and by index, the refusals of both, and what stays on the constraint
// afterwards.
TEST_F(ZuMoxConstraintSourcesTest, RemovingSourcesOfAPositionConstraint)
{
    auto* position = Make<ZuMoxConstraintPosition>(1);
    ZuMoxNode* a = Node("A");
    ZuMoxNode* b = Node("B");
    ZuMoxNode* stranger = Node("Stranger");
    Holderless bare;
    EXPECT_FALSE(position->RemoveConstraintSourceAt(0));
    position->AddConstraintSource(a, 50.0);
    position->AddConstraintSource(b, 60.0);
    // Added last, so it sits at index 2 behind the two sources.
    ZuObject* stray = new ZuObject();
    static_cast<ZuPropertyObjectList*>(Property(position, "Source"))->Add(stray);

    // The rows share one constraint and must run in this order. From a, b and the stray object,
    // the refusals leave 3 elements; removing a leaves 2, asking again changes nothing, and index
    // 0 is then b, which leaves 1. A row put in between shifts the counts after it.
    const struct
    {
        const char* mCase;
        std::function<bool()> mRemove;
        bool mRemoved;
        int mCountAfter;
    } cases[] = {
        {"null", [&] { return position->RemoveConstraintSource(nullptr); }, false, 3},
        {"no holder", [&] { return position->RemoveConstraintSource(&bare); }, false, 3},
        {"not a source", [&] { return position->RemoveConstraintSource(stranger); }, false, 3},
        {"below 0", [&] { return position->RemoveConstraintSourceAt(-1); }, false, 3},
        {"at the count", [&] { return position->RemoveConstraintSourceAt(3); }, false, 3},
        {"an element that is no object", [&] { return position->RemoveConstraintSourceAt(2); }, false, 3},
        {"a source", [&] { return position->RemoveConstraintSource(a); }, true, 2},
        {"the same again", [&] { return position->RemoveConstraintSource(a); }, false, 2},
        {"by index", [&] { return position->RemoveConstraintSourceAt(0); }, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mCase);
        EXPECT_EQ(c.mRemove(), c.mRemoved);
        EXPECT_EQ(position->GetConstraintSourceCount(), c.mCountAfter);
    }
    // The stray object is what remains: it counts as one element, yet the getter gives null for
    // it.
    EXPECT_EQ(position->GetConstraintSource(0), nullptr);
    stray->Destroy();
    EXPECT_EQ(position->GetConstraintSourceCount(), 0);

    // What a source brought stays.
    for (ZuMoxNode* source : {a, b}) {
        // Property names use the node name without its prefix, giving "A.Weight" and not
        // "Model::A.Weight".
        ZuString name = ZuString(source->GetNameWithoutPrefix()) + ".Weight";
        ZuProperty* weight = Property(position, name);
        ASSERT_NE(weight, nullptr);
        // Removing a source takes it out of the list but leaves its weight property, the custom
        // property entry and the channel in place.
        EXPECT_NE(position->FindCustomPropertyByProperty(weight), nullptr);
        EXPECT_EQ(CurveDefaults(position->GetTakeNode(0), name).size(), 1u);
    }
    // As the lookup goes by name, the old weights are still answered for nodes that are no longer
    // sources, not the fallback of 100.
    EXPECT_EQ(position->GetSourceWeight(a), 50.0);
    EXPECT_EQ(position->GetSourceWeight(b), 60.0);
}

// Sets a value through the constraint and compares the property and the curve defaults in take 0.
// Later parts check the getters, the starting values and the answers once the properties are gone.
TEST_F(ZuMoxConstraintSourcesTest, ValuesAndTheDefaultsOfTheirCurves)
{
    using IK = ZuMoxConstraintSingleChainIK;
    using Aim = ZuMoxConstraintAim;
    // The 7 shows whether the fourth component is kept; the expected texts end in 1.
    const ZugeTVector v(1, 2, 3, 7);
    const struct
    {
        int mKind;
        const char* mProperty;
        std::function<void(ZuMoxConstraint*)> mSet;
        // The expected value as text, so numbers and vectors fit in one column.
        const char* mValue;
        // False for the three direction vectors of the aim constraint, whose setters change the
        // property but leave the curve defaults as they were.
        bool mCurvesFollow;
    } cases[] = {
        {1, "Weight", [](ZuMoxConstraint* c) { static_cast<ZuMoxConstraintPosition*>(c)->SetWeight(55); }, "55", true},
        {2, "Weight", [](ZuMoxConstraint* c) { static_cast<ZuMoxConstraintRotation*>(c)->SetWeight(56); }, "56", true},
        {4, "Weight", [](ZuMoxConstraint* c) { static_cast<ZuMoxConstraintParent*>(c)->SetWeight(57); }, "57", true},
        {5, "Weight", [](ZuMoxConstraint* c) { static_cast<IK*>(c)->SetWeight(58); }, "58", true},
        {6, "Weight", [](ZuMoxConstraint* c) { static_cast<Aim*>(c)->SetWeight(59); }, "59", true},
        {1, "Translation", [&](ZuMoxConstraint* c) { c->SetOffset(v); }, "1 2 3 1", true},
        {2, "Rotation", [&](ZuMoxConstraint* c) { c->SetOffset(v); }, "1 2 3 1", true},
        {3, "Scaling", [&](ZuMoxConstraint* c) { c->SetOffset(v); }, "1 2 3 1", true},
        {6, "RotationOffset", [&](ZuMoxConstraint* c) { c->SetOffset(v); }, "1 2 3 1", true},
        {5, "Twist", [](ZuMoxConstraint* c) { static_cast<IK*>(c)->SetTwist(12.5); }, "12.5", true},
        {5, "PoleVector", [](ZuMoxConstraint* c) { static_cast<IK*>(c)->SetPoleVector(ZugeTVector(0, 5, 0, 0)); },
         "0 5 0 1", true},
        {6, "UpVector", [&](ZuMoxConstraint* c) { static_cast<Aim*>(c)->SetUpVector(v); }, "1 2 3 1", false},
        {6, "AimVector", [&](ZuMoxConstraint* c) { static_cast<Aim*>(c)->SetAimVector(v); }, "1 2 3 1", false},
        {6, "WorldUpVector", [&](ZuMoxConstraint* c) { static_cast<Aim*>(c)->SetWorldUpVector(v); }, "1 2 3 1",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mProperty);
        ZuMoxConstraint* constraint = Make(c.mKind);
        ZuMoxTakeNode* take = constraint->GetTakeNode(0);
        Doubles before = CurveDefaults(take, c.mProperty);
        // Without this check an empty list before and after would pass the comparison for values
        // whose curves do not follow.
        ASSERT_FALSE(before.empty());
        c.mSet(constraint);
        EXPECT_EQ(Vector(constraint, c.mProperty), c.mValue);
        Doubles after = CurveDefaults(take, c.mProperty);
        if (c.mCurvesFollow) {
            Doubles expected;
            ZuProperty* property = Property(constraint, c.mProperty);
            // Room for four components, as a vector property has a fourth one that its curves do
            // not carry.
            double values[4] = {};
            property->GetDoubleArray(values);
            // As many components are compared as there are curves. The pole vector 0 5 0 1 is
            // compared as 0, 5, 0, and a plain number as a single value.
            expected.assign(values, values + after.size());
            EXPECT_EQ(after, expected);
        } else {
            EXPECT_EQ(after, before);
        }
    }

    // The getters read the same values back.
    auto* position = Make<ZuMoxConstraintPosition>(1);
    position->SetOffset(ZugeTVector(1, 2, 3, 7));
    EXPECT_EQ(VectorText(position->GetOffset()), "1 2 3 1");
    auto* scale = Make<ZuMoxConstraintScale>(3);
    scale->SetOffset(ZugeTVector(4, 5, 6, 0));
    EXPECT_EQ(VectorText(scale->GetOffset()), "4 5 6 1");
    // The scale constraint keeps its offset in "Scaling", so the shared SetOffset must not have
    // created a "Translation" property.
    EXPECT_EQ(Property(scale, "Translation"), nullptr);
    auto* ik = Make<IK>(5);
    EXPECT_EQ(VectorText(ik->GetPoleVector()), "0 0 0 1");
    ik->SetPoleVector(ZugeTVector(0, 5, 0, 0));
    ik->SetTwist(3.0);
    ik->SetWeight(20.0);
    EXPECT_EQ(VectorText(ik->GetPoleVector()), "0 5 0 1");
    EXPECT_EQ(ik->GetTwist(), 3.0);
    EXPECT_EQ(ik->GetWeight(), 20.0);
    auto* aim = Make<Aim>(6);
    // These are the starting values and have to be read before the test writes to this constraint.
    EXPECT_EQ(VectorText(aim->GetAimVector()), "1 0 0 1");
    EXPECT_EQ(VectorText(aim->GetUpVector()), "0 1 0 1");
    EXPECT_EQ(VectorText(aim->GetWorldUpVector()), "0 1 0 1");
    EXPECT_EQ(VectorText(aim->GetOffset()), "0 0 0 1");
    aim->SetWorldUpVector(ZugeTVector(0, 0, 1, 0));
    EXPECT_EQ(VectorText(aim->GetWorldUpVector()), "0 0 1 1");

    // Missing properties answer the fallbacks and take no writes.
    ZuMoxPropertyHandler* holder = aim->GetPropertyHandler();
    // "WorldUpVector" is left in place; the getters of the four removed properties are checked
    // below.
    for (const char* name : {"AimVector", "UpVector", "RotationOffset", "Weight"})
        holder->RemoveProperty(holder->FindProperty(name));
    // Both setters now have no property to write to, and the reads below must still give the
    // fallbacks, not 1.
    aim->SetWeight(1.0);
    aim->SetOffset(ZugeTVector(1, 1, 1));
    EXPECT_EQ(VectorText(aim->GetAimVector()), "1 0 0 1");
    EXPECT_EQ(VectorText(aim->GetUpVector()), "0 1 0 1");
    // The fallback for a missing offset is 0 1 0 1, which differs from the 0 0 0 1 of an offset
    // that exists and was never set.
    EXPECT_EQ(VectorText(aim->GetOffset()), "0 1 0 1");
    EXPECT_EQ(aim->GetWeight(), 100.0);
    holder = position->GetPropertyHandler();
    holder->RemoveProperty(holder->FindProperty("Translation"));
    EXPECT_EQ(VectorText(position->GetOffset()), "0 1 0 1");
}

// Checks that switches and enumerations live in their properties, with setter, getter and property
// agreeing, and that enumeration values outside the named entries are kept as they are.
TEST_F(ZuMoxConstraintSourcesTest, SwitchesAndEnumerations)
{
    using IK = ZuMoxConstraintSingleChainIK;
    using Aim = ZuMoxConstraintAim;
    using Position = ZuMoxConstraintPosition;
    using Parent = ZuMoxConstraintParent;
    // Each switch written by its setter reads back through the property
    // and the getter; written through the property, through the getter.
    const struct
    {
        // The rows are a selection from five classes, not a full list of their switches.
        int mKind;
        const char* mProperty;
        std::function<void(ZuMoxConstraint*, bool)> mSet;
        std::function<bool(ZuMoxConstraint*)> mGet;
    } cases[] = {
        {1, "Active", [](ZuMoxConstraint* c, bool on) { static_cast<Position*>(c)->SetActive(on); },
         [](ZuMoxConstraint* c) { return static_cast<Position*>(c)->GetActive(); }},
        {1, "Lock", [](ZuMoxConstraint* c, bool on) { static_cast<Position*>(c)->SetLock(on); },
         [](ZuMoxConstraint* c) { return static_cast<Position*>(c)->GetLock(); }},
        {2, "AffectX", [](ZuMoxConstraint* c, bool on) { static_cast<ZuMoxConstraintRotation*>(c)->SetAffectX(on); },
         [](ZuMoxConstraint* c) { return static_cast<ZuMoxConstraintRotation*>(c)->GetAffectX(); }},
        {3, "AffectZ", [](ZuMoxConstraint* c, bool on) { static_cast<ZuMoxConstraintScale*>(c)->SetAffectZ(on); },
         [](ZuMoxConstraint* c) { return static_cast<ZuMoxConstraintScale*>(c)->GetAffectZ(); }},
        {4, "AffectTranslationY", [](ZuMoxConstraint* c, bool on) { static_cast<Parent*>(c)->SetAffectTranslationY(on); },
         [](ZuMoxConstraint* c) { return static_cast<Parent*>(c)->GetAffectTranslationY(); }},
        {4, "AffectRotationZ", [](ZuMoxConstraint* c, bool on) { static_cast<Parent*>(c)->SetAffectRotationZ(on); },
         [](ZuMoxConstraint* c) { return static_cast<Parent*>(c)->GetAffectRotationZ(); }},
        {4, "Lock", [](ZuMoxConstraint* c, bool on) { static_cast<Parent*>(c)->SetLock(on); },
         [](ZuMoxConstraint* c) { return static_cast<Parent*>(c)->GetLock(); }},
        {5, "Active", [](ZuMoxConstraint* c, bool on) { static_cast<IK*>(c)->SetActive(on); },
         [](ZuMoxConstraint* c) { return static_cast<IK*>(c)->GetActive(); }},
        {6, "AffectY", [](ZuMoxConstraint* c, bool on) { static_cast<Aim*>(c)->SetAffectY(on); },
         [](ZuMoxConstraint* c) { return static_cast<Aim*>(c)->GetAffectY(); }},
        {6, "Lock", [](ZuMoxConstraint* c, bool on) { static_cast<Aim*>(c)->SetLock(on); },
         [](ZuMoxConstraint* c) { return static_cast<Aim*>(c)->GetLock(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mProperty);
        ZuMoxConstraint* constraint = Make(c.mKind);
        ZuProperty* property = Property(constraint, c.mProperty);
        // A new constraint is expected to have these switches off, so the change to true below is
        // a real one.
        EXPECT_FALSE(c.mGet(constraint));
        c.mSet(constraint, true);
        EXPECT_TRUE(c.mGet(constraint));
        EXPECT_EQ(property->GetInt(), 1);
        // Writing behind the setter's back shows that the getter reads the property and keeps no
        // copy of its own.
        property->SetInt(0);
        EXPECT_FALSE(c.mGet(constraint));
    }

    auto* ik = Make<IK>(5);
    // The starting values come first, as the setters below change some of them.
    EXPECT_EQ(ik->GetSolverType(), IK::eSCSolver);
    EXPECT_EQ(ik->GetPoleVectorType(), IK::ePoleVectorTypeVector);
    EXPECT_EQ(ik->GetEvaluateTSAnim(), IK::eNever);
    EXPECT_EQ(ik->GetTwist(), 0.0);
    EXPECT_EQ(ik->GetWeight(), 100.0);
    ik->SetSolverType(IK::eRPSolver);
    ik->SetEvaluateTSAnim(IK::eAlways);
    // The cast makes a value without a named entry. It is stored unchanged, and its text shows "-"
    // where the entry's name would be.
    ik->SetPoleVectorType(IK::EPoleVectorType(2));
    EXPECT_EQ(ValueText(Property(ik, "SolverType")), "0 ikRPSolver");
    EXPECT_EQ(ValueText(Property(ik, "EvaluateTSAnim")), "2 Always");
    EXPECT_EQ(ValueText(Property(ik, "PoleVectorType")), "2 -");
    EXPECT_EQ(ik->GetPoleVectorType(), 2);
    // A value written straight to the property comes back from the getter unclamped, so a switch
    // over the solver type has to allow for unknown values.
    Property(ik, "SolverType")->SetInt(7);
    EXPECT_EQ(ik->GetSolverType(), 7);

    auto* aim = Make<Aim>(6);
    EXPECT_EQ(aim->GetWorldUpType(), Aim::eAimAtSceneUp);
    aim->SetWorldUpType(Aim::eAimAtNone);
    EXPECT_EQ(ValueText(Property(aim, "WorldUpType")), "4 None");
    // 4 is the entry "None", and 5 is kept although it has no name. The -1 below shows the same
    // for a value under the range.
    aim->SetWorldUpType(Aim::EAimConstraintWoldUpType(5));
    EXPECT_EQ(ValueText(Property(aim, "WorldUpType")), "5 -");
    EXPECT_EQ(aim->GetWorldUpType(), 5);
    aim->SetWorldUpType(Aim::EAimConstraintWoldUpType(-1));
    EXPECT_EQ(ValueText(Property(aim, "WorldUpType")), "-1 -");
}

} // namespace

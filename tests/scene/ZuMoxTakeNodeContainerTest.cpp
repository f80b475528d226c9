/*
 * Tests a container of animation takes whose first take, take 0, is tied to the properties of a
 * holder object. A value set on a bound curve of take 0 is written into one component of a
 * property, while a value written through a custom property handle goes the other way, silently,
 * into the curves of take 0 and of the current take. Other takes are copies that drive nothing.
 * The fixed tests check these paths one by one; the last test mixes the operations at random and
 * compares properties with their curves after each step.
 */
#include "scene/ZuMoxTakeNodeContainer.h"

#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace scenetest;

namespace {

using Names = std::vector<std::string>;

// Lists the names in take order, so one comparison checks the count, the names and the order.
Names TakeNames(TestContainer& box)
{
    Names names;
    for (int i = 0; i < box.GetTakeNodeCount(); ++i)
        names.push_back(box.GetTakeNode(i)->GetName());
    return names;
}

// A missing name gives index -1, for which Get returns null; the tests rely on this to show that a
// channel is absent.
ZuFCurveNode* Channel(ZuMoxTakeNode* take, const char* name)
{
    ZuFCurveNode* root = take->GetRootCurveNode();
    return root->Get(root->FindName(name));
}

// A channel without children keeps its value on its own curve, otherwise there is one value per
// child, in child order. If a channel has both, only the children are read.
std::vector<float> Defaults(ZuFCurveNode* channel)
{
    std::vector<float> values;
    if (channel->GetCount() == 0)
        values.push_back(channel->GetFCurve()->GetValue());
    for (int i = 0; i < channel->GetCount(); ++i)
        values.push_back(channel->Get(i)->GetFCurve()->GetValue());
    return values;
}

// Gives each test a fresh box. Members are destroyed in reverse order, so the box goes before the
// handles it may still list.
class ZuMoxTakeNodeContainerTest : public SceneTest
{
public:
    // Null stands for no error, which is code -1 with an empty text. The failures tested here all
    // leave code 0 with their message.
    void ExpectMessage(const char* text)
    {
        EXPECT_EQ(m_box.m_error.GetCode(), text ? 0 : -1);
        EXPECT_STREQ(m_box.m_error.GetText(), text ? text : "");
    }
    ZuMoxTakeNode* Take(int index) { return m_box.GetTakeNode(index); }
    // Makes a handle that belongs to no box yet. The test keeps ownership after the handle is
    // added to the box, and the pointer stays valid when the vector grows, since the vector moves
    // only the unique_ptr.
    ZuMoxCustomProperty* Handle(const char* name, int type, int flags)
    {
        m_handles.push_back(std::make_unique<ZuMoxCustomProperty>(nullptr, name, type, "", flags));
        return m_handles.back().get();
    }

    std::vector<std::unique_ptr<ZuMoxCustomProperty>> m_handles;
    TestContainer m_box;
    // Read from the box once, so it must be declared after m_box and not be used after
    // DestroyHolder.
    TestProperties* m_holder = m_box.m_holder;
};

// Names are compared with case: "default" can be created and removed beside "Default", and "b"
// does not find "B".
TEST_F(ZuMoxTakeNodeContainerTest, TakeLife)
{
    EXPECT_EQ(TakeNames(m_box), Names{"Default"});
    EXPECT_EQ(m_box.GetCurrentTakeNodeIndex(), 0);
    EXPECT_EQ(m_box.m_initialised, 1);
    // Each step runs on the state left by the one before, so the order of the rows matters. A row
    // gives the value the step returns, the error text or null for none, then the index of the
    // current take and the full list of names after the step.
    const struct
    {
        const char* what;
        std::function<bool(TestContainer&)> step;
        bool result;
        const char* message;
        int current;
        Names names;
    } steps[] = {
        {"create A", [](TestContainer& b) { return b.CreateTakeNode("A") != nullptr; }, true, nullptr, 0,
         {"Default", "A"}},
        {"create A again", [](TestContainer& b) { return b.CreateTakeNode("A") != nullptr; }, false,
         "Take node already exists", 0, {"Default", "A"}},
        {"create B, C, E",
         [](TestContainer& b) { return b.CreateTakeNode("B") && b.CreateTakeNode("C") && b.CreateTakeNode("E"); },
         true, nullptr, 0, {"Default", "A", "B", "C", "E"}},
        {"create default", [](TestContainer& b) { return b.CreateTakeNode("default") != nullptr; }, true, nullptr, 0,
         {"Default", "A", "B", "C", "E", "default"}},
        {"remove default", [](TestContainer& b) { return b.RemoveTakeNode("default"); }, true, nullptr, 0,
         {"Default", "A", "B", "C", "E"}},
        {"current C", [](TestContainer& b) { return b.SetCurrentTakeNode("C"); }, true, nullptr, 3,
         {"Default", "A", "B", "C", "E"}},
        // An earlier take goes: C stays current.
        {"remove 1", [](TestContainer& b) { return b.RemoveTakeNode(1); }, true, nullptr, 2,
         {"Default", "B", "C", "E"}},
        {"current is C", [](TestContainer& b) { return std::string(b.GetCurrentTakeNodeName()) == "C"; }, true,
         nullptr, 2, {"Default", "B", "C", "E"}},
        {"current 2", [](TestContainer& b) { return b.SetCurrentTakeNode(2); }, true, nullptr, 2,
         {"Default", "B", "C", "E"}},
        {"remove current", [](TestContainer& b) { return b.RemoveTakeNode(2); }, true, nullptr, 1,
         {"Default", "B", "E"}},
        {"remove 0", [](TestContainer& b) { return b.RemoveTakeNode(0); }, false, "Cannot remove default take node",
         1, {"Default", "B", "E"}},
        {"remove 3", [](TestContainer& b) { return b.RemoveTakeNode(3); }, false, "Index out of range", 1,
         {"Default", "B", "E"}},
        {"remove -1", [](TestContainer& b) { return b.RemoveTakeNode(-1); }, false, "Index out of range", 1,
         {"Default", "B", "E"}},
        {"remove Default", [](TestContainer& b) { return b.RemoveTakeNode("Default"); }, false,
         "Cannot remove default take node", 1, {"Default", "B", "E"}},
        {"remove b", [](TestContainer& b) { return b.RemoveTakeNode("b"); }, false, "Unknown take node name", 1,
         {"Default", "B", "E"}},
        {"remove null", [](TestContainer& b) { return b.RemoveTakeNode(nullptr); }, false, "Unknown take node name",
         1, {"Default", "B", "E"}},
        {"current E", [](TestContainer& b) { return b.SetCurrentTakeNode("E"); }, true, nullptr, 2,
         {"Default", "B", "E"}},
        // By name too E stays current.
        {"remove B", [](TestContainer& b) { return b.RemoveTakeNode("B"); }, true, nullptr, 1, {"Default", "E"}},
        {"current is E", [](TestContainer& b) { return std::string(b.GetCurrentTakeNodeName()) == "E"; }, true,
         nullptr, 1, {"Default", "E"}},
        {"current Nope", [](TestContainer& b) { return b.SetCurrentTakeNode("Nope"); }, false,
         "Unknown take node name", 0, {"Default", "E"}},
        {"current 1", [](TestContainer& b) { return b.SetCurrentTakeNode(1); }, true, nullptr, 1, {"Default", "E"}},
        {"current 5", [](TestContainer& b) { return b.SetCurrentTakeNode(5); }, false, "Index out of range", 0,
         {"Default", "E"}},
        {"take 7", [](TestContainer& b) { return b.GetTakeNode(7) != nullptr; }, false, "Take node does not exist",
         0, {"Default", "E"}},
        {"name -1", [](TestContainer& b) { return b.GetTakeNodeName(-1) != nullptr; }, false,
         "Take node does not exist", 0, {"Default", "E"}},
        {"current E again", [](TestContainer& b) { return b.SetCurrentTakeNode("E"); }, true, nullptr, 1,
         {"Default", "E"}},
        {"remove current by name", [](TestContainer& b) { return b.RemoveTakeNode("E"); }, true, nullptr, 0,
         {"Default"}},
    };
    for (const auto& s : steps) {
        // Cleared before each step, so the message checked next was left by this step and not by
        // an earlier one.
        m_box.m_error.Clear();
        EXPECT_EQ(s.step(m_box), s.result) << s.what;
        ExpectMessage(s.message);
        // Removing an earlier take shifts the index: C at 3 moves to 2 when index 1 goes. Removing
        // the current take makes the one before it current: C at 2 goes and B at 1 follows. A
        // failed SetCurrentTakeNode falls back to 0, while a failed RemoveTakeNode leaves the
        // current take as it was.
        EXPECT_EQ(m_box.GetCurrentTakeNodeIndex(), s.current) << s.what;
        EXPECT_EQ(TakeNames(m_box), s.names) << s.what;
    }
    EXPECT_EQ(m_box.m_initialised, 1); // new takes are copies of take 0
    EXPECT_EQ(m_box.GetDefaultTakeNode(), Take(0));
}

TEST_F(ZuMoxTakeNodeContainerTest, NewTakesCopyTheKeyedDefaultTakeButDriveNothing)
{
    ZuMoxTakeNode* take0 = m_box.GetDefaultTakeNode();
    ZuFCurve* weight = CurveAt(take0, "Weight");
    // Keyed before Walk is made, because CreateTakeNode copies take 0 as it is at that moment.
    AddKeys(weight, {{0, 1.0f}, {1, 2.0f}});
    ZuMoxTakeNode* walk = m_box.CreateTakeNode("Walk");
    ASSERT_NE(walk, nullptr);
    ZuFCurve* walkWeight = CurveAt(walk, "Weight");
    ASSERT_NE(walkWeight, nullptr);
    EXPECT_NE(walkWeight, weight);
    EXPECT_EQ(walkWeight->KeyGetCount(), 2);
    EXPECT_EQ(walkWeight->KeyGetValue(1), 2.0f);
    // GetValue reads the default value of the curve, which the keys with 1 and 2 leave at 0.5.
    EXPECT_EQ(walkWeight->GetValue(), 0.5f);
    EXPECT_TRUE(m_box.IsDefaultTake(take0));
    EXPECT_FALSE(m_box.IsDefaultTake(walk));
    EXPECT_FALSE(m_box.IsDefaultTake(nullptr));

    // Only take 0 drives the property, whatever take is current.
    ASSERT_TRUE(m_box.SetCurrentTakeNode("Walk"));
    walkWeight->SetDefaultValue(7.0f);
    EXPECT_EQ(m_holder->m_weight.Get(), 0.5);
    weight->SetDefaultValue(3.0f);
    EXPECT_EQ(m_holder->m_weight.Get(), 3.0);
    // A second take named "DEFAULT", as files may hold, drives nothing either.
    ZuMoxTakeNode* upper = m_box.CreateTakeNode("DEFAULT");
    CurveAt(upper, "Weight")->SetDefaultValue(9.0f);
    EXPECT_EQ(m_holder->m_weight.Get(), 3.0);
}

TEST_F(ZuMoxTakeNodeContainerTest, CopiedTakesResetTakesAndAnimationQueries)
{
    TestContainer other("Model::Other");
    AddKeys(CurveAt(other.GetDefaultTakeNode(), "Weight"), {{1, 1.0f}, {3, 2.0f}});
    // Made after the keys were added, so Walk holds them too. That is why the box that copies
    // these takes counts as animated.
    ASSERT_NE(other.CreateTakeNode("Walk"), nullptr);
    ASSERT_TRUE(other.SetCurrentTakeNode(1));
    int bindings = m_box.GetBindingCount();
    // One binding for each driven curve of take 0: Visible, Count, Mode and Weight have one each,
    // Offset 3, Tint 4 and the translation 3, so 4 + 3 + 4 + 3 = 14.
    EXPECT_EQ(bindings, 14);

    m_box.CopyTakeNodes(&other);
    EXPECT_STREQ(m_box.GetName(), "Model::Other");
    EXPECT_EQ(TakeNames(m_box), (Names{"Default", "Walk"}));
    EXPECT_EQ(m_box.GetCurrentTakeNodeIndex(), 1);
    // The copy is deep: both boxes have a curve of their own, with the same two keys.
    EXPECT_NE(CurveAt(Take(1), "Weight"), CurveAt(other.GetTakeNode(1), "Weight"));
    EXPECT_EQ(CurveAt(Take(1), "Weight")->KeyGetCount(), 2);
    EXPECT_EQ(m_box.GetBindingCount(), 0); // no binding follows copied curves

    // Another kind keeps its names; a copy onto itself changes nothing.
    TestContainer material("Material::Red", eMoxObjectMaterial);
    material.CopyTakeNodes(&other);
    EXPECT_STREQ(material.GetName(), "Material::Red");
    EXPECT_EQ(material.GetTakeNodeCount(), 2);
    ZuMoxTakeNode* first = other.GetTakeNode(0);
    other.CopyTakeNodes(&other);
    // The same pointer as before shows that the takes were not deleted and rebuilt. Deleting them
    // first would destroy the very source of the copy.
    EXPECT_EQ(other.GetTakeNode(0), first);
    EXPECT_EQ(other.GetBindingCount(), 14);
    // A null source is ignored and the takes stay.
    other.CopyTakeNodes(nullptr);
    EXPECT_EQ(other.GetTakeNodeCount(), 2);

    // Keys in take 0 alone do not count as animation; in another take they do.
    EXPECT_TRUE(m_box.IsAnimatedInAnyTake("Weight", nullptr, nullptr));
    TestContainer plain;
    AddKeys(CurveAt(plain.GetDefaultTakeNode(), "Weight"), {{0, 1.0f}});
    AddKeys(plain.GetDefaultTakeNode()->GetTransformTX(), {{0, 1.0f}});
    EXPECT_FALSE(plain.IsAnimatedInAnyTake("Weight", nullptr, nullptr));
    EXPECT_FALSE(plain.IsAnimatedInAnyTakeByDataType("Transform", nullptr, FindDataType("Lcl Translation")));
    // Walk receives the Weight key of take 0, so the same query now finds a key outside take 0 and
    // turns true. Count has no keys in either take and stays false.
    plain.CreateTakeNode("Walk");
    EXPECT_TRUE(plain.IsAnimatedInAnyTake("Weight", nullptr, nullptr));
    EXPECT_FALSE(plain.IsAnimatedInAnyTake("Count", nullptr, nullptr));
    EXPECT_FALSE(plain.IsAnimatedInAnyTakeByDataType("Transform", nullptr, FindDataType("Lcl Translation")));
    AddKeys(plain.GetTakeNode(1)->GetCurve("Transform", "T", "X"), {{2, 1.0f}});

    // An inside-out span, with the latest start and the earliest stop, so the keys at 1 and 3
    // seconds replace both ends whether the call overwrites the span or widens it.
    ZuTime start(ZuTimeInfinite), stop(-ZuTimeInfinite.Get());
    ZuTime expectedStart, expectedStop;
    expectedStart.SetFromSeconds(1);
    expectedStop.SetFromSeconds(3);
    ASSERT_TRUE(m_box.GetAnimationInterval(&start, &stop));
    EXPECT_EQ(start, expectedStart);
    EXPECT_EQ(stop, expectedStop);

    // Reset: one fresh "Default" through InitTakeNode, bound again.
    m_box.ResetTakeNodes();
    EXPECT_EQ(TakeNames(m_box), Names{"Default"});
    EXPECT_EQ(m_box.GetCurrentTakeNodeIndex(), 0);
    // One call for the take the box began with and one for the reset. The copied takes did not go
    // through InitTakeNode.
    EXPECT_EQ(m_box.m_initialised, 2);
    EXPECT_EQ(CurveAt(Take(0), "Weight")->KeyGetCount(), 0);
    // The count was noted before CopyTakeNodes brought it down to 0, so the reset has to restore
    // all 14.
    EXPECT_EQ(m_box.GetBindingCount(), bindings);
    EXPECT_FALSE(m_box.GetAnimationInterval(&start, &stop));
}

TEST_F(ZuMoxTakeNodeContainerTest, ChannelsOfEveryKindSeededFromTheValues)
{
    ZuMoxTakeNode* take0 = Take(0);
    ZuFCurveNode* root = take0->GetRootCurveNode();
    // A property with one component keeps its curve on the channel itself. One with several
    // components has no curve there but one child per component, each seeded from its part of the
    // value, as Offset 1, 2, 3 goes to X, Y and Z.
    const struct
    {
        const char* name;
        Names children;
        std::vector<float> defaults;
    } channels[] = {
        {"Visible", {}, {0}},
        {"Count", {}, {0}},
        {"Mode", {}, {0}},
        {"Weight", {}, {0.5f}},
        {"Offset", {"X", "Y", "Z"}, {1, 2, 3}},
        {"Tint", {"X", "Y", "Z", "toto"}, {0.25f, 0.5f, 0.75f, 1}},
    };
    for (const auto& c : channels) {
        ZuFCurveNode* channel = Channel(take0, c.name);
        ASSERT_NE(channel, nullptr) << c.name;
        // A channel starts with either a curve of its own or children, not both.
        EXPECT_EQ(channel->GetFCurve() != nullptr, c.children.empty()) << c.name;
        Names children;
        for (int i = 0; i < channel->GetCount(); ++i)
            children.push_back(channel->Get(i)->GetName());
        EXPECT_EQ(children, c.children) << c.name;
        EXPECT_EQ(Defaults(channel), c.defaults) << c.name;
    }
    EXPECT_EQ(root->GetCount(), 7); // Transform and the six; no "Size", "Caption", "Lcl Translation"
    EXPECT_EQ(root->FindName("Lcl Translation"), -1);

    // The values read back into take 0 after a file's property block.
    m_holder->m_visible.Set(true);
    m_holder->m_count.Set(-7);
    m_holder->m_mode.Set(eTestModeBlink);
    m_holder->m_offset.Set(ZugeTVector(4, 5, 6, 1));
    m_holder->m_tint.Set(ZugeRGBAVector(1, 0, 0.5, 0.25));
    double translation[3] = {7, 8, 9};
    m_holder->m_translation->SetDoubleArray(translation);
    // Made after the properties changed but before the update. Setting a property does not reach
    // the curves by itself, so Walk copies the old values and its Count stays at 0.
    ZuMoxTakeNode* walk = m_box.CreateTakeNode("Walk");
    // Pulls the present property values into the default values of take 0's curves, the opposite
    // direction of a binding.
    m_box.UpdateDefaultTakeFromProperties();
    EXPECT_EQ(Defaults(Channel(take0, "Visible")), std::vector<float>{1});
    EXPECT_EQ(Defaults(Channel(take0, "Count")), std::vector<float>{-7});
    // An enum is carried on its curve as a plain number.
    EXPECT_EQ(Defaults(Channel(take0, "Mode")), std::vector<float>{2});
    EXPECT_EQ(Defaults(Channel(take0, "Offset")), (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(Defaults(Channel(take0, "Tint")), (std::vector<float>{1, 0, 0.5f, 0.25f}));
    EXPECT_EQ(take0->GetTransformTZ()->GetValue(), 9.0f);
    EXPECT_EQ(Defaults(Channel(walk, "Count")), std::vector<float>{0}); // take 0 only
    EXPECT_EQ(m_holder->m_count.Get(), -7); // silent: nothing came back

    // Channel nodes of files with fewer or more children than components.
    Channel(take0, "Offset")->Delete(2);
    // Visible now has a child beside its own curve, and Tint has five children for four
    // components. The extra curves belong to no component, so the update must leave them at 33.
    for (const char* channel : {"Visible", "Tint"}) {
        ZuFCurveNode* extra = ZuFCurveNode::Create("W", nullptr, 0, 0);
        extra->SetFCurve(ZuFCurve::Create(), true);
        extra->GetFCurve()->SetDefaultValue(33.0f);
        Channel(take0, channel)->Add(extra);
    }
    m_holder->m_visible.Set(false);
    m_holder->m_offset.Set(ZugeTVector(10, 11, 12, 1));
    m_holder->m_tint.Set(ZugeRGBAVector(0, 0, 0, 0));
    m_box.UpdateDefaultTakeFromProperties();
    EXPECT_EQ(Defaults(Channel(take0, "Offset")), (std::vector<float>{10, 11}));
    EXPECT_EQ(Defaults(Channel(take0, "Tint")), (std::vector<float>{0, 0, 0, 0, 33}));
    // Read directly, because Defaults looks only at the children once a channel has some.
    EXPECT_EQ(CurveAt(take0, "Visible")->GetValue(), 0.0f);
    EXPECT_EQ(Channel(take0, "Visible")->Get(0)->GetFCurve()->GetValue(), 33.0f);
}

TEST_F(ZuMoxTakeNodeContainerTest, PropertiesWithoutAChannelLayout)
{
    // More than four components, or a text: no channel or none seeded.
    ZuProperty* matrix = m_holder->CreateProperty("M", ZuPropertyVector3D, FindDataType("Matrix Rotation"), true);
    ZuProperty* text = m_holder->CreateProperty("Text", ZuPropertyString, nullptr, true);
    ZuProperty* time = m_holder->CreateProperty("When", ZuPropertyTime, nullptr, true);
    // Differs only in case from the reserved Transform channel, so it gets no channel of its own.
    ZuProperty* transform = m_holder->CreateProperty("transform", ZuPropertyDouble, nullptr, true);
    ASSERT_TRUE(matrix && text && time && transform);
    int channels = Take(0)->GetRootCurveNode()->GetCount();
    int bindings = m_box.GetBindingCount();
    // None of these four calls may add a channel: too many components, a reserved name, no
    // property, no take.
    m_box.CreatePropertyCurveNode(matrix, Take(0));
    m_box.CreatePropertyCurveNode(transform, Take(0));
    m_box.CreatePropertyCurveNode(nullptr, Take(0));
    m_box.CreatePropertyCurveNode(matrix, nullptr);
    EXPECT_EQ(Take(0)->GetRootCurveNode()->GetCount(), channels);
    // A text and a time do get a channel with one bound curve each, which makes the two extra
    // bindings. The text's curve stays at 0, since no number is read from it.
    m_box.CreatePropertyCurveNode(text, Take(0));
    m_box.CreatePropertyCurveNode(time, Take(0));
    ASSERT_NE(Channel(Take(0), "Text"), nullptr);
    ASSERT_NE(Channel(Take(0), "When"), nullptr);
    EXPECT_EQ(CurveAt(Take(0), "Text")->GetValue(), 0.0f);
    EXPECT_EQ(m_box.GetBindingCount(), bindings + 2);
    // Bound but never written: the curve's value has no way into them.
    CurveAt(Take(0), "Text")->SetDefaultValue(5.0f);
    CurveAt(Take(0), "When")->SetDefaultValue(5.0f);
    ZuString value;
    text->GetValue(&value);
    EXPECT_TRUE(value.IsEmpty());
    // Starts at 1, so a GetValue that left it untouched would not pass as the expected 0.
    ZuTime when(1);
    time->GetValue(&when);
    EXPECT_EQ(when, ZuTime(0));
    // Only has to return: with the text and time channels in take 0, the update meets properties
    // from which it has no number to take.
    m_box.UpdateDefaultTakeFromProperties();
}

TEST_F(ZuMoxTakeNodeContainerTest, BoundCurvesWriteTheirComponentOnly)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each row binds one component of a new property whose components are all set to -1 first. A
    // component still at -1 afterwards was not written by the curve.
    const struct
    {
        int type;
        // Null takes the default data type of the property type. The data type limits which
        // components can be written: an RGBA property takes 0.5 in component 3, but with the type
        // "Color" the same write is dropped.
        const char* dataType;
        int component;
        float curveValue;
        // May list fewer than four values; only the listed components are compared.
        std::vector<double> expected;
    } cases[] = {
        {ZuPropertyInt, nullptr, 0, 2.9f, {2}},
        {ZuPropertyInt, nullptr, 0, -2.9f, {-2}},
        {ZuPropertyInt, nullptr, 0, 1e20f, {INT_MAX}},
        {ZuPropertyInt, nullptr, 0, -1e20f, {INT_MIN}},
        {ZuPropertyInt, nullptr, 0, float(nan), {0}},
        {ZuPropertyInt, nullptr, 0, float(inf), {INT_MAX}},
        {ZuPropertyBool, nullptr, 0, 1.0f, {1}},
        {ZuPropertyBool, nullptr, 0, 0.4f, {0}},
        {ZuPropertyBool, nullptr, 0, -1.0f, {1}},
        {ZuPropertyBool, nullptr, 0, float(nan), {0}},
        {ZuPropertyEnum, "Enum", 0, 2.7f, {2}},
        {ZuPropertyDouble, nullptr, 0, 0.1f, {double(0.1f)}},
        {ZuPropertyDouble, nullptr, 1, 5.0f, {-1}}, // beyond the data type
        {ZuPropertyVector3D, nullptr, 1, 5.0f, {-1, 5, -1}},
        {ZuPropertyColorRGB, nullptr, 2, 0.25f, {-1, -1, 0.25}},
        {ZuPropertyColorRGBA, nullptr, 3, 0.5f, {-1, -1, -1, 0.5}},
        {ZuPropertyColorRGBA, "Color", 3, 0.5f, {-1, -1, -1, -1}},
        {ZuPropertyVector3D, nullptr, 3, 0.5f, {-1, -1, -1}},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string what = "case " + std::to_string(n);
        ZuProperty* property = m_holder->CreateProperty(("P" + std::to_string(n++)).c_str(), c.type,
                                                        c.dataType ? FindDataType(c.dataType) : nullptr, false);
        ASSERT_NE(property, nullptr) << what;
        const double start[4] = {-1, -1, -1, -1};
        property->SetDoubleArray(start);
        // Lives for one row, and its end removes its binding. If the bindings stayed, the 18 rows
        // would raise the count checked after the loop from 14 to 32.
        ZuFCurve curve;
        int bindings = m_box.GetBindingCount();
        m_box.BindPropertyToCurve(property, c.component, &curve);
        // A component outside the data type is bound all the same; it is refused later, when a
        // value arrives.
        EXPECT_EQ(m_box.GetBindingCount(), bindings + 1) << what;
        // This is the moment the property is written. An int drops the fraction toward zero, so
        // 2.9 gives 2 and -2.9 gives -2; values out of range stop at INT_MAX or INT_MIN, and NaN
        // gives 0. A bool is truncated before it is compared with zero, so 0.4 is false and -1 is
        // true. A double receives the float widened, so 0.1f arrives as double(0.1f), not as 0.1.
        curve.SetDefaultValue(c.curveValue);
        double values[4] = {};
        ASSERT_TRUE(property->GetDoubleArray(values)) << what;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(values[i], c.expected[i]) << what << " component " << i;
    }
    // Each curve took its binding with it.
    EXPECT_EQ(m_box.GetBindingCount(), 14);

    // A float member takes the curve's value as it is; beyond float, infinity.
    auto* ratio = new ZuPropertyTemplate<float>;
    ratio->Declare("Ratio", m_holder, nullptr, nullptr);
    ratio->MarkOwnedByOwner();
    {
        // Ends with this block, so its binding is gone before the count is checked again below.
        ZuFCurve curve;
        m_box.BindPropertyToCurve(ratio, 0, &curve);
        curve.SetDefaultValue(0.3f);
        EXPECT_EQ(ratio->Get(), 0.3f);
        curve.SetDefaultValue(-std::numeric_limits<float>::infinity());
        EXPECT_EQ(ratio->Get(), -std::numeric_limits<float>::infinity());
    }
    ZuFCurve curve;
    // A null property, a null curve and a negative component are each refused without adding a
    // binding.
    m_box.BindPropertyToCurve(nullptr, 0, &curve);
    m_box.BindPropertyToCurve(&m_holder->m_weight, 0, nullptr);
    m_box.BindPropertyToCurve(&m_holder->m_weight, -1, &curve);
    EXPECT_EQ(m_box.GetBindingCount(), 14);
}

TEST_F(ZuMoxTakeNodeContainerTest, WhatNeverReachesABinding)
{
    ZuFCurve* weight = CurveAt(Take(0), "Weight");
    // The silent setter changes the curve without running its binding, so the property keeps 0.5
    // while the curve holds 9.
    weight->SetDefaultValueSilently(9.0f);
    EXPECT_EQ(m_holder->m_weight.Get(), 0.5);

    // A property gone before its curve is not written.
    ZuProperty* doomed = m_holder->CreateProperty("Doomed", ZuPropertyDouble, nullptr, false);
    // Held by pointer, so the test can end the curve at a chosen moment, after the property is
    // gone.
    auto curve = std::make_unique<ZuFCurve>();
    m_box.BindPropertyToCurve(doomed, 0, curve.get());
    ASSERT_TRUE(m_holder->RemoveProperty(doomed));
    curve->SetDefaultValue(3.0f);
    // The binding outlives its property and goes only with its curve: 15 here, 14 after the reset.
    EXPECT_EQ(m_box.GetBindingCount(), 15);
    curve.reset();
    EXPECT_EQ(m_box.GetBindingCount(), 14);

    // The holder gone before the takes: curves change and go, nothing is written.
    m_box.DestroyHolder();
    // The binding still exists here, but the property it would write is gone, so the new value
    // must stop at the curve.
    weight->SetDefaultValue(4.0f);
    m_box.ReleaseTakeNodes();
    EXPECT_EQ(m_box.GetBindingCount(), 0);
    EXPECT_EQ(m_box.GetTakeNodeCount(), 0);
    // With no take left there is no take 0 to fall back to, so the index is -1.
    EXPECT_EQ(m_box.GetCurrentTakeNodeIndex(), -1);
}

TEST_F(ZuMoxTakeNodeContainerTest, HandleWritesGoSilentlyToTheCurrentTakeAndTakeZero)
{
    m_box.CreateCustomPropertyHandles();
    // One handle for each of the nine properties, including Size and Caption, which have no
    // channel.
    ASSERT_EQ(m_box.GetCustomPropertyCount(), 9);
    // A second call must not add a second handle for a property that already has one.
    m_box.CreateCustomPropertyHandles();
    EXPECT_EQ(m_box.GetCustomPropertyCount(), 9);
    ZuMoxCustomProperty* offset = m_box.FindCustomProperty("Offset");
    ZuMoxCustomProperty* translation = m_box.FindCustomProperty("Lcl Translation");
    ZuMoxCustomProperty* size = m_box.FindCustomProperty("Size");
    ASSERT_TRUE(offset && translation && size);
    EXPECT_EQ(offset->GetPropertyHandler(), m_holder);
    // Flag 1 follows the channel: Offset has one, Size has none.
    EXPECT_TRUE(offset->GetFlag(1));
    EXPECT_FALSE(size->GetFlag(1));

    ZuMoxTakeNode* walk = m_box.CreateTakeNode("Walk");
    ZuMoxTakeNode* run = m_box.CreateTakeNode("Run");
    ASSERT_TRUE(m_box.SetCurrentTakeNode("Walk"));
    offset->SetVectorValue(4, 5, 6);
    translation->SetVectorValue(-1, -2, -3);
    size->SetDoubleValue(2.0);
    // Three handle writes, three changes. The curves of take 0 are bound to the same properties,
    // so updating them with the ordinary setter would write the properties again and could raise
    // this count.
    EXPECT_EQ(m_holder->m_changes, 3);
    EXPECT_EQ(m_holder->m_offset.Get(), ZugeTVector(4, 5, 6));
    for (ZuMoxTakeNode* take : {Take(0), walk})
        EXPECT_EQ(Defaults(Channel(take, "Offset")), (std::vector<float>{4, 5, 6})) << take->GetName();
    // Run is neither take 0 nor the current take, so it keeps the values it was created with.
    EXPECT_EQ(Defaults(Channel(run, "Offset")), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(walk->GetTransformTY()->GetValue(), -2.0f);
    EXPECT_EQ(Take(0)->GetTransformTZ()->GetValue(), -3.0f);
    EXPECT_EQ(run->GetTransformTZ()->GetValue(), 0.0f);
    // The write to Size changes the property but does not create a channel for it.
    EXPECT_EQ(Channel(walk, "Size"), nullptr);

    // An earlier take goes: the current one still takes the value.
    ASSERT_TRUE(m_box.SetCurrentTakeNode("Run"));
    ASSERT_TRUE(m_box.RemoveTakeNode("Walk"));
    // Run has moved from index 2 to 1. A write that still used 2 would miss Run and leave the
    // message of a take that does not exist, so the error is cleared here and checked after the
    // write.
    m_box.m_error.Clear();
    offset->SetVectorValue(7, 8, 9);
    ExpectMessage(nullptr);
    EXPECT_EQ(Defaults(Channel(Take(0), "Offset")), (std::vector<float>{7, 8, 9}));
    EXPECT_EQ(Defaults(Channel(run, "Offset")), (std::vector<float>{7, 8, 9}));
    // A null property must simply be ignored.
    m_box.UpdatePropertyCurveDefaults(nullptr);
}

TEST_F(ZuMoxTakeNodeContainerTest, UserPropertiesBringAndTakeTheirChannels)
{
    ZuMoxTakeNode* walk = m_box.CreateTakeNode("Walk");
    ZuMoxCustomProperty* extra = Handle("Extra", eCustomReal, 3);
    ZuMoxCustomProperty* direction = Handle("Dir", eCustomVector, 3);
    // With flags 2 the property gets no channel, while flags 3, used for the other two handles,
    // makes an animated property with a channel in each take.
    ZuMoxCustomProperty* still = Handle("Still", eCustomBool, 2);
    int bindings = m_box.GetBindingCount();
    m_box.AddCustomProperty(extra);
    m_box.AddCustomProperty(direction);
    m_box.AddCustomProperty(still);
    ZuProperty* property = extra->GetProperty();
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(m_holder->FindProperty("Extra"), property);
    EXPECT_TRUE(property->IsAnimatable());
    EXPECT_TRUE(property->IsAnimated());
    EXPECT_TRUE(property->IsUserProperty());
    EXPECT_EQ(extra->GetPropertyHandler(), m_holder);
    EXPECT_FALSE(still->GetProperty()->IsAnimated());
    EXPECT_EQ(Channel(walk, "Still"), nullptr);
    // Extra brings one curve and Dir three, which makes 4; Still has none, and the new curves in
    // Walk are not bound.
    EXPECT_EQ(m_box.GetBindingCount(), bindings + 4); // take 0 only
    for (ZuMoxTakeNode* take : {Take(0), walk}) {
        ASSERT_NE(CurveAt(take, "Extra"), nullptr);
        EXPECT_EQ(Channel(take, "Dir")->GetCount(), 3);
        EXPECT_EQ(Channel(take, "Dir")->GetFCurve(), nullptr);
    }
    CurveAt(Take(0), "Extra")->SetDefaultValue(2.5f);
    Channel(Take(0), "Dir")->Get(2)->GetFCurve()->SetDefaultValue(-4.0f);
    // Walk drives nothing, so the property keeps the 2.5 set through take 0.
    CurveAt(walk, "Extra")->SetDefaultValue(8.0f);
    EXPECT_EQ(property->GetDouble(), 2.5);
    double dir[3] = {};
    direction->GetVectorValue(dir[0], dir[1], dir[2]);
    EXPECT_EQ(dir[2], -4.0);
    // Take 0 is the current take here, so the value goes to that one take.
    extra->SetDoubleValue(6.0);
    EXPECT_EQ(CurveAt(walk, "Extra")->GetValue(), 8.0f); // Walk is not current
    EXPECT_EQ(CurveAt(Take(0), "Extra")->GetValue(), 6.0f);

    // Removing a user property undoes all that adding it did: the channels in both takes, the
    // bindings of take 0 and the property in the holder. The handle itself survives without a
    // property, still owned by the test.
    m_box.RemoveCustomProperty(extra);
    m_box.RemoveCustomProperty(direction);
    for (ZuMoxTakeNode* take : {Take(0), walk}) {
        EXPECT_EQ(Channel(take, "Extra"), nullptr);
        EXPECT_EQ(Channel(take, "Dir"), nullptr);
    }
    EXPECT_EQ(m_holder->FindProperty("Extra"), nullptr);
    EXPECT_EQ(extra->GetProperty(), nullptr);
    EXPECT_EQ(m_box.GetBindingCount(), bindings);
    // Free-standing again: it can be added once more.
    EXPECT_STREQ(extra->GetName(), "Extra");
    // The handle kept its name and type, so adding it again builds a new property and new
    // channels.
    m_box.AddCustomProperty(extra);
    EXPECT_NE(Channel(walk, "Extra"), nullptr);
    EXPECT_NE(m_holder->FindProperty("Extra"), nullptr);
}

TEST_F(ZuMoxTakeNodeContainerTest, UserPropertyNamesNeverReachTheTransformChannel)
{
    ZuMoxTakeNode* walk = m_box.CreateTakeNode("Walk");
    // Several of these names also occur deeper in the tree, such as T and X under Transform and
    // toto under Tint, and some contain a slash. A lookup that went below the direct children of
    // the root, or split the name as a path, could hit a transform curve instead of the new
    // channel.
    const char* const names[] = {"X", "Y", "T", "R", "S", "toto", "a/b", "T/X", "Transform", "transform", "Defaults"};
    for (const char* name : names) {
        ZuMoxTakeNode* take0 = Take(0);
        ZuFCurve* tx = take0->GetTransformTX();
        // A known 0, so that a 42 written to the wrong curve would show.
        tx->SetDefaultValue(0.0f);
        int channels = take0->GetRootCurveNode()->GetCount();
        ZuMoxCustomProperty* handle = Handle(name, eCustomReal, 3);
        m_box.AddCustomProperty(handle);
        handle->SetDoubleValue(42.0);
        // Both spellings of Transform are reserved. Such a property can still be added, written
        // and removed through its handle, but the number of channels must not change.
        bool reserved = ZuStricmp(name, "Transform") == 0;
        for (ZuMoxTakeNode* take : {take0, walk}) {
            EXPECT_EQ(take->GetRootCurveNode()->GetCount(), channels + (reserved ? 0 : 1)) << name;
            ASSERT_NE(take->GetTransformTX(), nullptr) << name;
            EXPECT_EQ(take->GetTransformTX()->GetValue(), 0.0f) << name;
        }
        // New channels go to the end, so the old count is the index of the new one.
        if (!reserved) {
            EXPECT_EQ(take0->GetRootCurveNode()->Get(channels)->GetFCurve()->GetValue(), 42.0f) << name;
        }
        // Starts at 1, so that an array left unfilled cannot pass as the expected 0.
        double translation[3] = {1, 1, 1};
        m_holder->m_translation->GetDoubleArray(translation);
        EXPECT_EQ(translation[0], 0.0) << name;
        m_box.RemoveCustomProperty(handle);
        for (ZuMoxTakeNode* take : {take0, walk}) {
            EXPECT_EQ(take->GetRootCurveNode()->GetCount(), channels) << name;
            EXPECT_NE(take->GetTransformTX(), nullptr) << name;
        }
        // The same curve as before the property came and went, not a rebuilt one; the bindings
        // hang on that curve.
        EXPECT_EQ(take0->GetTransformTX(), tx) << name;
        EXPECT_EQ(Channel(take0, "Transform")->GetCount(), 3) << name;
    }
}

TEST_F(ZuMoxTakeNodeContainerTest, HandlesOfBuiltInPropertiesRemoveNothing)
{
    m_box.CreateCustomPropertyHandles();
    m_box.CreateTakeNode("Walk");
    int properties = m_holder->GetPropertyCount();
    int bindings = m_box.GetBindingCount();
    for (const char* name : {"Visible", "Weight", "Offset", "Lcl Translation", "Caption"}) {
        ZuMoxCustomProperty* handle = m_box.FindCustomProperty(name);
        ASSERT_NE(handle, nullptr) << name;
        // Unlike a user property, a built-in one stays: only the handle leaves the list, while the
        // property, its channels and its bindings remain.
        m_box.RemoveCustomProperty(handle);
        EXPECT_EQ(m_box.FindCustomProperty(name), nullptr) << name;
        // The handle is read after its removal, so the box must neither destroy it nor detach it
        // from its property.
        EXPECT_TRUE(handle->GetProperty()) << name;
    }
    EXPECT_EQ(m_holder->GetPropertyCount(), properties);
    EXPECT_EQ(m_box.GetBindingCount(), bindings);
    // Both takes are checked, since a wrong removal would take the channel out of Walk as well.
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(Channel(Take(i), "Visible"), nullptr);
        EXPECT_NE(Channel(Take(i), "Offset"), nullptr);
        EXPECT_NE(Take(i)->GetTransformTX(), nullptr);
    }
    // A matrix user property gets no channel and no mark.
    ZuProperty* matrix = m_holder->CreateProperty("M", ZuPropertyVector3D, FindDataType("Matrix"), true);
    ZuMoxCustomProperty wrapper(nullptr, matrix);
    m_box.AddCustomProperty(&wrapper);
    EXPECT_FALSE(matrix->IsAnimated());
    EXPECT_EQ(Channel(Take(0), "M"), nullptr);
}

} // namespace

namespace {

// What a property must hold when its channel's curve drives it.
double Driven(const ZuProperty* property, float curveValue)
{
    double v = curveValue;
    switch (property->GetType()) {
    case ZuPropertyInt:
    case ZuPropertyEnum:
        // Drops the fraction toward zero as the binding does, so 2.5 gives 2 and -2.5 gives -2.
        // The limits of int are not repeated here, because the random test sets values only from
        // -5 to 5.
        return std::trunc(v);
    case ZuPropertyBool:
        // Truncation comes before the test for zero, so 0.5 is false and -1 is true.
        return std::trunc(v) != 0 ? 1.0 : 0.0;
    default:
        return v;
    }
}

// Every animatable property of the holder against its channel in take 0.
std::string BoundMismatch(TestContainer& box)
{
    ZuMoxTakeNode* take0 = box.GetDefaultTakeNode();
    for (int p = 0; p < box.m_holder->GetPropertyCount(); ++p) {
        ZuProperty* property = box.m_holder->GetProperty(p);
        ZuFCurveNode* channel = property->IsAnimatable() ? take0->FindPropertyChannel(property->GetName()) : nullptr;
        double values[4] = {};
        // Nothing to compare without a channel, as for a user property named Transform, or without
        // numbers to read.
        if (!channel || !property->GetDoubleArray(values))
            continue;
        // A channel without children counts as one component, on its own curve. The limit of 4 is
        // the room in values.
        int count = channel->GetCount() == 0 ? 1 : std::min(channel->GetCount(), 4);
        // These types hold three numbers, so a fourth child has no component to be compared with.
        if (property->GetType() == ZuPropertyVector3D || property->GetType() == ZuPropertyColorRGB)
            count = std::min(count, 3);
        for (int i = 0; i < count; ++i) {
            ZuFCurve* curve = channel->GetCount() == 0 ? channel->GetFCurve() : channel->Get(i)->GetFCurve();
            double expected = Driven(property, curve->GetValue());
            // The tolerance grows with the value, and the 1 keeps it above zero for small ones: at
            // 0 it is 1e-6, at 5 it is 6e-6.
            if (std::fabs(values[i] - expected) > 1e-6 * (1 + std::fabs(expected)))
                return std::string(property->GetName()) + "[" + std::to_string(i) + "] = " +
                       std::to_string(values[i]) + ", curve " + std::to_string(expected);
        }
    }
    // Empty means that all compared components agree. The loop returns at the first mismatch, so
    // the text names one component with both values.
    return "";
}

// The curves of a take that drive something when the take is take 0.
std::vector<ZuFCurve*> DrivingCurves(ZuMoxTakeNode* take)
{
    std::vector<ZuFCurve*> curves;
    ZuFCurveNode* root = take->GetRootCurveNode();
    for (int i = 0; i < root->GetCount(); ++i) {
        ZuFCurveNode* channel = root->Get(i);
        // Of the Transform channel only its first child, the translation, is tied to a property of
        // the holder. Stepping down to it lets the code below collect X, Y and Z like the children
        // of an ordinary channel.
        if (std::string(channel->GetName()) == "Transform")
            channel = channel->Get(0);
        // Covers both layouts, a single curve on the channel and one curve per child.
        if (channel->GetFCurve())
            curves.push_back(channel->GetFCurve());
        for (int c = 0; c < channel->GetCount(); ++c)
            if (channel->Get(c)->GetFCurve())
                curves.push_back(channel->Get(c)->GetFCurve());
    }
    return curves;
}

TEST_F(SceneTest, BoundPropertiesFollowTakeZeroThroughAnySequence)
{
    // Mixes plain names with ones that occur deeper in the tree, contain a slash or are reserved.
    const char* const userNames[] = {"X", "T", "toto", "a/b", "Transform", "u1", "u2"};
    for (int round = 0; round < 60; ++round) {
        // The seed depends only on the round, so with the same standard library a failing round
        // and step come out the same on the next run.
        std::mt19937 random(1000 + round);
        // Gives 0 to n - 1, so n must be at least 1.
        auto pick = [&random](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
        TestContainer box;
        box.CreateCustomPropertyHandles();
        std::vector<std::unique_ptr<ZuMoxCustomProperty>> users;
        for (const char* name : userNames)
            users.push_back(std::make_unique<ZuMoxCustomProperty>(nullptr, name, pick(2) ? eCustomVector : eCustomReal,
                                                                  "", 3));
        // Mirrors which user handles are in the box, because the same action adds a handle or
        // removes it.
        std::vector<bool> added(users.size(), false);
        // Only grows, so a name is not used again after its take was removed.
        int takes = 0;
        for (int step = 0; step < 80; ++step) {
            int action = pick(9);
            std::string what = "round " + std::to_string(round) + " step " + std::to_string(step) + " action " +
                               std::to_string(action);
            switch (action) {
            case 0:
                box.CreateTakeNode(("Take" + std::to_string(++takes)).c_str());
                break;
            case 1:
                // The index may equal the count, which is out of range, or be 0, the default take;
                // both must be refused without harm. The removal by name passes a copy of the
                // name, since the original goes away with the take.
                if (pick(2))
                    box.RemoveTakeNode(pick(box.GetTakeNodeCount() + 1));
                else if (ZuMoxTakeNode* take = box.GetTakeNode(pick(box.GetTakeNodeCount())))
                    box.RemoveTakeNode(std::string(take->GetName()).c_str());
                break;
            case 2:
                // Includes choices that fail: an index one past the end, a take already removed,
                // or Take0, which is never created. The current take then falls back to index 0.
                if (pick(2))
                    box.SetCurrentTakeNode(pick(box.GetTakeNodeCount() + 1));
                else
                    box.SetCurrentTakeNode(("Take" + std::to_string(pick(takes + 1))).c_str());
                break;
            case 3:
            case 4: {
                // Drawn from all takes, not just take 0: a change in another take must leave the
                // properties as they are.
                ZuMoxTakeNode* take = box.GetTakeNode(pick(box.GetTakeNodeCount()));
                std::vector<ZuFCurve*> curves = DrivingCurves(take);
                // Values run from -5 to 5 in steps of 0.5, so int and bool properties also meet
                // fractions.
                if (!curves.empty())
                    curves[size_t(pick(int(curves.size())))]->SetDefaultValue(float(pick(21) - 10) * 0.5f);
                break;
            }
            case 5: {
                // Adds the handle if it is out and removes it if it is in, so no handle is added
                // twice.
                int u = pick(int(users.size()));
                if (added[u])
                    box.RemoveCustomProperty(users[u].get());
                else
                    box.AddCustomProperty(users[u].get());
                added[u] = !added[u];
                break;
            }
            case 6:
            case 7: {
                // The list holds the built-in handles and the user handles added so far, so a
                // write can hit either kind.
                ZuMoxCustomProperty* handle = box.GetCustomProperty(pick(box.GetCustomPropertyCount()));
                double v = double(pick(21) - 10) * 0.25;
                // The call is chosen without regard to the type of the property, so a vector may
                // get one number and a scalar three.
                if (handle && pick(2))
                    handle->SetVectorValue(v, -v, v * 2);
                else if (handle)
                    handle->SetDoubleValue(v);
                break;
            }
            default:
                // Happens in about one step of 36, or twice a round, which leaves time for takes
                // and values to build up between resets.
                if (pick(4) == 0)
                    box.ResetTakeNodes();
                break;
            }
            // Holds after every step, whichever take is current. The assertion ends the test at
            // once, since later steps would build on a state that is already wrong.
            ASSERT_EQ(BoundMismatch(box), "") << what;
            // The random removals must not have taken the default take.
            ASSERT_EQ(std::string(box.GetDefaultTakeNode()->GetName()), "Default") << what;
        }
        // The vector is declared after the box and so destroyed before it. Handles still added are
        // taken out first, or the box would be left listing handles that no longer exist.
        for (size_t u = 0; u < users.size(); ++u)
            if (added[u])
                box.RemoveCustomProperty(users[u].get());
        // Back to the nine built-in properties: each user property left the holder together with
        // its handle.
        EXPECT_EQ(box.m_holder->GetPropertyCount(), 9) << round;
        ASSERT_EQ(BoundMismatch(box), "");
    }
}

} // namespace

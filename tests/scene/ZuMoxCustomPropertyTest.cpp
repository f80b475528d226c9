/*
 * Tests the handle class in the states it can be in: free-standing with a record of its own,
 * wrapping a property that exists, and left behind after its property or object is gone. Each test
 * acts through the handle and then looks at the property underneath, or at the holder's m_changes
 * counter to see whether a write was announced. That counter is compared around a write, so a
 * handle needs the holder set as its handler before a notification can show up there.
 */
#include "scene/ZuMoxCustomProperty.h"

#include "SceneFixture.h"
#include "base/ZuStringList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace scenetest;

namespace {

// Gives each test a fresh container and holder, so properties and change counts do not carry over
// from one test to the next.
class ZuMoxCustomPropertyTest : public SceneTest
{
public:
    ZuProperty* Make(const char* name, int type, const char* dataType = nullptr)
    {
        // Without a data type name a null data type is passed, and the type code alone describes
        // the property.
        return m_holder->CreateProperty(name, type, dataType ? FindDataType(dataType) : nullptr, false);
    }

    // Must stay declared before m_holder, whose initializer reads it; members are initialized in
    // declaration order.
    TestContainer m_box;
    TestProperties* m_holder = m_box.m_holder;
};

TEST(ZuMoxCustomPropertyTypes, NamesBothWays)
{
    // The position in this list is the type code, so the order of the names is part of what is
    // tested.
    const char* const names[] = {"Unidentified", "Bool", "Real", "Color", "Integer", "Vector", "Enum"};
    for (int type = 0; type < 7; ++type) {
        EXPECT_STREQ(ZuMoxCustomProperty::GetTypeName(type), names[type]);
        EXPECT_EQ(ZuMoxCustomProperty::GetTypeFromName(names[type]), type);
    }
    // A code outside 0 to 6 gives null and not "Unidentified", so callers have to check before
    // using the text.
    EXPECT_EQ(ZuMoxCustomProperty::GetTypeName(7), nullptr);
    EXPECT_EQ(ZuMoxCustomProperty::GetTypeName(-1), nullptr);
    // Matching is exact in case and spacing. An unknown name gives 0, the same as "Unidentified",
    // so the result cannot tell the two apart.
    for (const char* other : {"real", "REAL", "Real ", "", "Number"})
        EXPECT_EQ(ZuMoxCustomProperty::GetTypeFromName(other), 0) << other;
    EXPECT_EQ(ZuMoxCustomProperty::GetTypeFromName(nullptr), 0);
}

TEST_F(ZuMoxCustomPropertyTest, FreeStandingHandlesCarryTheirRecord)
{
    // No property stands behind this handle; name, type and label come from the record it was
    // built with.
    ZuMoxCustomProperty color(nullptr, "Paint", "Color", "");
    EXPECT_EQ(std::string(color.GetName()), "Paint");
    EXPECT_EQ(color.GetType(), eCustomColor);
    // A new record is unbounded on both sides.
    EXPECT_EQ(color.GetMinLimit(), -HUGE_VAL);
    EXPECT_EQ(color.GetMaxLimit(), HUGE_VAL);
    EXPECT_EQ(color.GetProperty(), nullptr);
    EXPECT_FALSE(color.GetFlag(1));
    // The first argument is a mask: 3 sets 1 and 2 together, and clearing 1 afterwards leaves 2 in
    // place.
    color.SetFlag(3, true);
    EXPECT_TRUE(color.GetFlag(1));
    EXPECT_TRUE(color.GetFlag(2));
    EXPECT_FALSE(color.GetFlag(4));
    EXPECT_TRUE(color.GetFlag(3));
    color.SetFlag(1, false);
    EXPECT_FALSE(color.GetFlag(1));
    EXPECT_TRUE(color.GetFlag(2));
    // With true, an empty label falls back to the name; with false, the label comes back as
    // stored.
    EXPECT_EQ(std::string(color.GetLabel(true)), "Paint");
    EXPECT_EQ(std::string(color.GetLabel(false)), "");
    color.SetLabel("Shown");
    EXPECT_EQ(std::string(color.GetLabel(false)), "Shown");
    // SetLimits writes both ends, while the single setters leave the other one alone: (-1, 1)
    // becomes (-1, 5) and then (-3, 5).
    color.SetLimits(-1, 1);
    color.SetMaxLimit(5);
    EXPECT_EQ(color.GetMinLimit(), -1);
    EXPECT_EQ(color.GetMaxLimit(), 5);
    color.SetMinLimit(-3);
    EXPECT_EQ(color.GetMinLimit(), -3);
    EXPECT_EQ(color.GetMaxLimit(), 5);

    // Values belong to wrapping handles: nothing is written, nobody told.
    color.SetPropertyHandler(m_holder);
    color.SetDoubleValue(2.0);
    color.SetBoolValue(true);
    color.SetVectorValue(1, 1, 1);
    color.SetColorValue(ZugeRGBVector(1, 0, 0, 1));
    // The start values act as markers: a getter with nothing to read must leave 7 and 3 as they
    // are.
    double value = 7;
    color.GetDoubleValue(value);
    EXPECT_EQ(value, 7);
    double x = 1, y = 2, z = 3;
    color.GetVectorValue(x, y, z);
    EXPECT_EQ(z, 3);
    EXPECT_EQ(m_holder->m_changes, 0);
    // A count of -1 means there is no enum to hold texts; an enum property without texts reports
    // 0, as EnumTexts shows.
    EXPECT_EQ(color.AddEnumValue("A"), -1);
    EXPECT_EQ(color.GetEnumCount(), -1);

    // This constructor takes the type as a code and starting flags as a mask: 5 is 1 + 4, so 2
    // stays off.
    ZuMoxCustomProperty coded(nullptr, "N", eCustomInteger, "Label", 5);
    EXPECT_EQ(coded.GetType(), eCustomInteger);
    EXPECT_TRUE(coded.GetFlag(1));
    EXPECT_FALSE(coded.GetFlag(2));
    EXPECT_TRUE(coded.GetFlag(4));
    EXPECT_EQ(std::string(coded.GetLabel(true)), "Label");
    // A null name reads back as an empty string, and an unknown type name ends as type 0.
    ZuMoxCustomProperty nameless(nullptr, nullptr, "Bogus", nullptr);
    EXPECT_EQ(nameless.GetType(), 0);
    EXPECT_EQ(std::string(nameless.GetName()), "");
}

TEST_F(ZuMoxCustomPropertyTest, WrappingHandlesReadAndWriteTheProperty)
{
    // Both colour codes map to the one colour type. String, time and action properties can be
    // wrapped too, but report as unidentified.
    const struct
    {
        int code;
        int type;
    } types[] = {
        {ZuPropertyInt, eCustomInteger},   {ZuPropertyBool, eCustomBool},       {ZuPropertyDouble, eCustomReal},
        {ZuPropertyEnum, eCustomEnum},     {ZuPropertyVector3D, eCustomVector}, {ZuPropertyColorRGB, eCustomColor},
        {ZuPropertyColorRGBA, eCustomColor}, {ZuPropertyString, eCustomUnidentified},
        {ZuPropertyTime, eCustomUnidentified}, {ZuPropertyAction, eCustomUnidentified},
    };
    int n = 0;
    for (const auto& t : types) {
        std::string name = "W" + std::to_string(n++);
        ZuProperty* property = Make(name.c_str(), t.code);
        ASSERT_NE(property, nullptr) << name;
        ZuMoxCustomProperty handle(nullptr, property);
        EXPECT_EQ(handle.GetType(), t.type) << name;
        // Only the very property that was wrapped matches; null and another property of the same
        // holder do not.
        EXPECT_TRUE(handle.WrapsProperty(property)) << name;
        EXPECT_FALSE(handle.WrapsProperty(nullptr)) << name;
        EXPECT_FALSE(handle.WrapsProperty(&m_holder->m_weight)) << name;
        EXPECT_EQ(handle.GetPropertyHandler(), nullptr) << name;
        EXPECT_EQ(std::string(handle.GetName()), name);
    }

    ZuProperty* weight = &m_holder->m_weight;
    ZuMoxCustomProperty handle(nullptr, weight);
    // The fallback to the name works for a wrapped property as well, here with the name of
    // m_weight.
    EXPECT_EQ(std::string(handle.GetLabel(false)), "");
    EXPECT_EQ(std::string(handle.GetLabel(true)), "Weight");
    // A wrapping handle writes the label through to the property instead of keeping a copy to
    // itself.
    handle.SetLabel("Heaviness");
    EXPECT_STREQ(weight->GetLabel(), "Heaviness");
    EXPECT_TRUE(handle.GetFlag(1)); // declared animatable
    EXPECT_FALSE(handle.GetFlag(2));
    EXPECT_FALSE(handle.GetFlag(3)); // one flag at a time for a wrapped property
    // Handle flags and the property's flag word use different bits: 2 shows up as 0x40 and 4 as
    // 0x80.
    handle.SetFlag(2, true);
    EXPECT_TRUE(weight->GetFlagWord() & 0x40);
    handle.SetFlag(4, true);
    EXPECT_TRUE(weight->GetFlagWord() & 0x80);
    // Clearing accepts a mask: 6 is 2 + 4, so both bits of 0xC0 go at once while the animatable
    // flag stays.
    handle.SetFlag(6, false);
    EXPECT_EQ(weight->GetFlagWord() & 0xC0, 0u);
    EXPECT_TRUE(weight->IsAnimatable());
    handle.SetLimits(-4, 4);
    EXPECT_EQ(weight->GetMinLimit(), -4);
    handle.SetMaxLimit(9);
    EXPECT_EQ(handle.GetMaxLimit(), 9);
    EXPECT_EQ(handle.GetMinLimit(), -4);
}

TEST_F(ZuMoxCustomPropertyTest, ValuesByPropertyType)
{
    // Each row writes once through a handle. The stored column lists the components expected
    // afterwards, where all -1 means that the write was refused, and notified says whether the
    // holder must hear of it.
    const struct
    {
        const char* what;
        int code;
        std::function<void(ZuMoxCustomProperty&)> write;
        std::vector<double> stored;
        bool notified;
    } cases[] = {
        {"int", ZuPropertyInt, [](ZuMoxCustomProperty& h) { h.SetIntValue(-12); }, {-12}, true},
        {"int from double", ZuPropertyInt, [](ZuMoxCustomProperty& h) { h.SetDoubleValue(3.9); }, {3}, true},
        {"bool", ZuPropertyBool, [](ZuMoxCustomProperty& h) { h.SetBoolValue(true); }, {1}, true},
        {"double", ZuPropertyDouble, [](ZuMoxCustomProperty& h) { h.SetDoubleValue(0.25); }, {0.25}, true},
        {"double by int", ZuPropertyDouble, [](ZuMoxCustomProperty& h) { h.SetIntValue(3); }, {-1}, false},
        {"enum", ZuPropertyEnum, [](ZuMoxCustomProperty& h) { h.SetIntValue(2); }, {2}, true},
        {"vector", ZuPropertyVector3D, [](ZuMoxCustomProperty& h) { h.SetVectorValue(2, -3, 4); }, {2, -3, 4}, true},
        {"colour on a vector", ZuPropertyVector3D,
         [](ZuMoxCustomProperty& h) { h.SetColorValue(ZugeRGBVector(0.5, 0.5, 0.5, 1)); }, {-1, -1, -1}, false},
        {"colour", ZuPropertyColorRGB,
         [](ZuMoxCustomProperty& h) { h.SetColorValue(ZugeRGBVector(0.1, 0.2, 0.3, 0.4)); }, {0.1, 0.2, 0.3}, true},
        {"colour with alpha", ZuPropertyColorRGBA,
         [](ZuMoxCustomProperty& h) { h.SetColorValue(ZugeRGBVector(0.1, 0.2, 0.3, 0.4)); }, {0.1, 0.2, 0.3, 1.0},
         true},
        {"vector on a colour", ZuPropertyColorRGBA, [](ZuMoxCustomProperty& h) { h.SetVectorValue(2.0, 0.5, -1.0); },
         {1.0, 0.5, 0.0, 1.0}, true},
        {"vector on a double", ZuPropertyDouble, [](ZuMoxCustomProperty& h) { h.SetVectorValue(1, 2, 3); }, {-1},
         false},
        {"double on a vector", ZuPropertyVector3D, [](ZuMoxCustomProperty& h) { h.SetDoubleValue(5); },
         {-1, -1, -1}, false},
    };
    // The rows pin down the conversions: 3.9 becomes 3 in an int, a colour written with alpha 0.4
    // is stored with alpha 1.0, and the vector (2.0, 0.5, -1.0) is clamped to (1.0, 0.5, 0.0) in a
    // colour. A vector may be written to a colour, but not a colour to a vector.
    int n = 0;
    for (const auto& c : cases) {
        ZuProperty* property = Make(("V" + std::to_string(n++)).c_str(), c.code);
        ASSERT_NE(property, nullptr) << c.what;
        // Starting at -1 sets an ignored write apart from one that stored zero.
        const double start[4] = {-1, -1, -1, -1};
        property->SetDoubleArray(start);
        ZuMoxCustomProperty handle(nullptr, property);
        handle.SetPropertyHandler(m_holder);
        // Read after creation and the start values, so that just the write under test is counted.
        int changes = m_holder->m_changes;
        c.write(handle);
        EXPECT_EQ(m_holder->m_changes - changes, c.notified ? 1 : 0) << c.what;
        // Four entries hold the largest type used here; the loop compares as many as the row
        // lists.
        double values[4] = {};
        ASSERT_TRUE(property->GetDoubleArray(values)) << c.what;
        for (size_t i = 0; i < c.stored.size(); ++i)
            EXPECT_DOUBLE_EQ(values[i], c.stored[i]) << c.what << " component " << i;
    }

    // Reading back: outputs the property type does not fill stay as they were.
    ZuProperty* rgba = Make("Read", ZuPropertyColorRGBA);
    const double colour[4] = {0.2, 0.4, 0.6, 0.8};
    rgba->SetDoubleArray(colour);
    ZuMoxCustomProperty handle(nullptr, rgba);
    // The alpha of 0.3 is a marker: the getter fills red, green and blue and leaves it, although
    // the property holds 0.8.
    ZugeRGBVector out(0, 0, 0, 0.3);
    handle.GetColorValue(out);
    EXPECT_EQ(out, ZugeRGBVector(0.2, 0.4, 0.6, 0.3));
    double x = 0, y = 0, z = 0;
    handle.GetVectorValue(x, y, z);
    EXPECT_EQ(z, 0.6);
    // Reading a single number from a colour does write its output: both 9s turn into 0.
    double d = 9;
    int i = 9;
    bool b = false;
    handle.GetDoubleValue(d);
    handle.GetIntValue(i);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(i, 0);
    // Any nonzero integer reads as true, shown with -3, which also comes back unchanged as an
    // integer.
    ZuMoxCustomProperty flag(nullptr, &m_holder->m_count);
    m_holder->m_count.Set(-3);
    flag.GetBoolValue(b);
    EXPECT_TRUE(b);
    flag.GetIntValue(i);
    EXPECT_EQ(i, -3);
    // A vector property does not answer as a colour, so the output keeps its 0.5s. The other
    // direction, a colour read as a vector, worked above.
    ZuMoxCustomProperty vector(nullptr, &m_holder->m_offset);
    out = ZugeRGBVector(0.5, 0.5, 0.5, 0.5);
    vector.GetColorValue(out);
    EXPECT_EQ(out, ZugeRGBVector(0.5, 0.5, 0.5, 0.5));
}

TEST_F(ZuMoxCustomPropertyTest, EnumTexts)
{
    ZuProperty* property = Make("Choice", ZuPropertyEnum, "Enum");
    ZuMoxCustomProperty handle(nullptr, property);
    // An enum property starts with an empty list, and an index beyond it gives an empty text.
    EXPECT_EQ(handle.GetEnumCount(), 0);
    EXPECT_EQ(std::string(handle.GetEnumValue(5)), "");
    // The steps run in order on one handle, and texts is the whole list after each step. A step
    // added in the middle therefore changes what the later rows must expect. Inserting accepts an
    // index up to and including the count, as D at 3 of 3 shows, while setting needs an existing
    // entry, so index 4 of 4 is ignored.
    const struct
    {
        const char* what;
        std::function<void(ZuMoxCustomProperty&)> step;
        std::vector<std::string> texts;
    } steps[] = {
        {"empty add", [](ZuMoxCustomProperty& h) { EXPECT_EQ(h.AddEnumValue(""), -1); }, {}},
        {"null add", [](ZuMoxCustomProperty& h) { EXPECT_EQ(h.AddEnumValue(nullptr), -1); }, {}},
        {"add A", [](ZuMoxCustomProperty& h) { EXPECT_EQ(h.AddEnumValue("A"), 0); }, {"A"}},
        {"add C", [](ZuMoxCustomProperty& h) { EXPECT_EQ(h.AddEnumValue("C"), 1); }, {"A", "C"}},
        {"insert B at 1", [](ZuMoxCustomProperty& h) { h.InsertEnumValue(1, "B"); }, {"A", "B", "C"}},
        {"insert at the count", [](ZuMoxCustomProperty& h) { h.InsertEnumValue(3, "D"); }, {"A", "B", "C", "D"}},
        {"insert past the count", [](ZuMoxCustomProperty& h) { h.InsertEnumValue(9, "X"); }, {"A", "B", "C", "D"}},
        {"insert at -1", [](ZuMoxCustomProperty& h) { h.InsertEnumValue(-1, "X"); }, {"A", "B", "C", "D"}},
        {"insert empty", [](ZuMoxCustomProperty& h) { h.InsertEnumValue(0, ""); }, {"A", "B", "C", "D"}},
        {"set 3", [](ZuMoxCustomProperty& h) { h.SetEnumValue(3, "Z"); }, {"A", "B", "C", "Z"}},
        {"set 4", [](ZuMoxCustomProperty& h) { h.SetEnumValue(4, "Q"); }, {"A", "B", "C", "Z"}},
        {"set empty", [](ZuMoxCustomProperty& h) { h.SetEnumValue(0, ""); }, {"A", "B", "C", "Z"}},
        {"remove 0", [](ZuMoxCustomProperty& h) { h.RemoveEnumValue(0); }, {"B", "C", "Z"}},
        {"remove 3", [](ZuMoxCustomProperty& h) { h.RemoveEnumValue(3); }, {"B", "C", "Z"}},
        {"remove -1", [](ZuMoxCustomProperty& h) { h.RemoveEnumValue(-1); }, {"B", "C", "Z"}},
    };
    for (const auto& s : steps) {
        s.step(handle);
        // A wrong count ends the test here, since the lookups below and all later steps build on
        // this list.
        ASSERT_EQ(handle.GetEnumCount(), int(s.texts.size())) << s.what;
        for (size_t i = 0; i < s.texts.size(); ++i)
            EXPECT_EQ(std::string(handle.GetEnumValue(int(i))), s.texts[i]) << s.what;
        // One past the end and -1 both read as an empty text after every step.
        EXPECT_EQ(std::string(handle.GetEnumValue(int(s.texts.size()))), "") << s.what;
        EXPECT_EQ(std::string(handle.GetEnumValue(-1)), "") << s.what;
    }
    // Asked of the property itself, this shows that the texts live there and not in the handle.
    // The list is now B, C, Z.
    EXPECT_STREQ(property->GetEnumText(1), "C");

    // Not an enum property: -1 and empty texts.
    ZuMoxCustomProperty number(nullptr, &m_holder->m_weight);
    EXPECT_EQ(number.AddEnumValue("A"), -1);
    EXPECT_EQ(number.GetEnumCount(), -1);
    EXPECT_EQ(std::string(number.GetEnumValue(0)), "");
    // The refused AddEnumValue must not have left an enum list behind on the number.
    EXPECT_EQ(m_holder->m_weight.GetEnumList(false), nullptr);
}

TEST_F(ZuMoxCustomPropertyTest, HandlesOutlivingTheirPropertyOrObject)
{
    // The two handles get their property in different ways: this one wraps an existing property,
    // while bound starts from a record and has a property once it is added to the container.
    ZuProperty* property = Make("Gone", ZuPropertyDouble);
    property->SetLabel("Label");
    ZuMoxCustomProperty handle(nullptr, property);
    handle.SetPropertyHandler(m_holder);
    ZuMoxCustomProperty bound(nullptr, "Bound", "Real", "Shown");
    m_box.AddCustomProperty(&bound);
    m_box.AddCustomProperty(&handle);
    ASSERT_TRUE(bound.GetProperty());
    // The properties are removed through the holder, without going through the handles, which have
    // to notice the loss on their own.
    ASSERT_TRUE(m_holder->RemoveProperty(property));
    ASSERT_TRUE(m_holder->RemoveProperty(bound.GetProperty()));

    // Neither property nor record is left to answer with.
    for (ZuMoxCustomProperty* gone : {&handle, &bound}) {
        EXPECT_EQ(gone->GetProperty(), nullptr);
        EXPECT_EQ(std::string(gone->GetName()), "");
        EXPECT_EQ(std::string(gone->GetLabel(true)), "");
        EXPECT_EQ(gone->GetType(), 0);
        EXPECT_EQ(gone->GetMinLimit(), -HUGE_VAL);
        EXPECT_EQ(gone->GetMaxLimit(), HUGE_VAL);
        EXPECT_FALSE(gone->GetFlag(1));
        EXPECT_FALSE(gone->IsMadeFromHandle());
        // Taken after the removals, so the check below covers just the writes of this round.
        int changes = m_holder->m_changes;
        gone->SetDoubleValue(1.0);
        gone->SetVectorValue(1, 2, 3);
        gone->SetLabel("x");
        gone->SetLimits(0, 1);
        gone->SetFlag(7, true);
        EXPECT_EQ(gone->AddEnumValue("A"), -1);
        EXPECT_EQ(m_holder->m_changes, changes);
    }
    // The handle has lost its name along with its property, so a search by name cannot find it.
    EXPECT_EQ(m_box.FindCustomProperty("Gone"), nullptr);
    // Two handles were added and one is taken out, so the count of 1 shows that a handle without a
    // property stays listed until it is removed.
    m_box.RemoveCustomProperty(&bound);
    EXPECT_EQ(m_box.GetCustomPropertyCount(), 1);

    // The object and its holder go first; the handle tells nobody.
    auto other = std::make_unique<TestContainer>("Model::Other");
    ZuMoxCustomProperty orphan(nullptr, "Orphan", "Real", "");
    other->AddCustomProperty(&orphan);
    ASSERT_TRUE(orphan.GetProperty());
    // Destroys the container while the handle still exists; the handle must drop both its property
    // and its handler.
    other.reset();
    EXPECT_EQ(orphan.GetProperty(), nullptr);
    EXPECT_EQ(orphan.GetPropertyHandler(), nullptr);
    // With no handler left, this write has to end quietly and must not reach the destroyed holder.
    orphan.SetDoubleValue(3.0);
    EXPECT_EQ(std::string(orphan.GetName()), "");
}

} // namespace

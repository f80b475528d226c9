/*
 * Checks a property handler through the holder of a TestContainer: its class identity, the order
 * of its property list, and the two ways to make properties, by type code and data type or from a
 * custom-property handle. The tests go from a data-type name to a type code to a property, then
 * read the result back through the property, its text form or its channels in the default take.
 * Each test runs on a fresh container, so property counts start from the nine that the holder
 * brings along.
 */
#include "scene/ZuMoxPropertyHandler.h"

#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace scenetest;

namespace {

class ZuMoxPropertyHandlerTest : public SceneTest
{
public:
    TestContainer m_box;
    // Members are initialised in declaration order, so m_box must stay above this copy of its
    // holder pointer.
    TestProperties* m_holder = m_box.m_holder;
};

TEST_F(ZuMoxPropertyHandlerTest, HolderClassIdentity)
{
    // IsA accepts the class itself and its ancestors up to ZuPlug; ZuProperty lies outside that
    // chain and stands for the refusal.
    EXPECT_TRUE(m_holder->IsA(TestProperties::ClassId()));
    EXPECT_TRUE(m_holder->IsA(ZuMoxPropertyHandler::ClassId()));
    EXPECT_TRUE(m_holder->IsA(ZuObject::ClassId()));
    EXPECT_TRUE(m_holder->IsA(ZuPlug::ClassId()));
    EXPECT_FALSE(m_holder->IsA(ZuProperty::ClassId()));
    EXPECT_EQ(m_holder->GetClassId(), TestProperties::ClassId());
    EXPECT_NE(TestProperties::ClassId(), ZuMoxPropertyHandler::ClassId());
    EXPECT_STREQ(m_holder->GetClassName(), "TestProperties");
    EXPECT_STREQ(GetClassIdRecord(ZuMoxPropertyHandler::ClassId())->m_name, "ZuMoxPropertyHandler");
    // Comparing the class records pins ZuObject as the direct parent, which the IsA checks above
    // can't tell from a more distant ancestor.
    EXPECT_EQ(GetClassIdRecord(ZuMoxPropertyHandler::ClassId())->m_parent, GetClassIdRecord(ZuObject::ClassId()));
    EXPECT_EQ(m_holder->GetTakeNodeContainer(), &m_box);
    EXPECT_EQ(m_box.GetPropertyHandler(), m_holder);
}

TEST_F(ZuMoxPropertyHandlerTest, PropertiesInDeclarationOrderDynamicOnesLast)
{
    const char* const names[] = {"Visible", "Count", "Mode", "Weight", "Offset", "Tint", "Size", "Caption",
                                 "Lcl Translation", "Extra"};
    m_holder->CreateProperty("Extra", ZuPropertyDouble, nullptr, false);
    ZuArrayTemplate<ZuProperty*> list;
    // The null entry shows that filling appends: 1 + 10 = 11 entries, with property i at slot i +
    // 1.
    list.Add(nullptr);
    m_box.FillPropertyList(list);
    ASSERT_EQ(m_holder->GetPropertyCount(), 10);
    ASSERT_EQ(list.GetCount(), 11); // appended after what the list held
    for (int i = 0; i < 10; ++i) {
        EXPECT_STREQ(m_holder->GetProperty(i)->GetName(), names[i]);
        EXPECT_EQ(list[i + 1], m_holder->GetProperty(i));
    }
    EXPECT_EQ(m_holder->GetProperty(2)->GetType(), ZuPropertyEnum);
    EXPECT_STREQ(m_holder->GetProperty(2)->GetEnumText(2), "Blink");
    EXPECT_EQ(m_holder->GetProperty(5)->GetType(), ZuPropertyColorRGBA);
    // Index 8, "Lcl Translation", comes with the holder but is dynamic as well; it stands before
    // "Extra" because it was made earlier.
    EXPECT_TRUE(m_holder->GetProperty(8)->IsDynamic());
    EXPECT_FALSE(m_holder->GetProperty(0)->IsDynamic());
}

TEST_F(ZuMoxPropertyHandlerTest, DataTypeNamesGiveTheirTypeCodesAndProperties)
{
    const struct
    {
        // Names in one row share a type code. They need not be separate types, as "Trigger" shows
        // at the end of the test.
        std::initializer_list<const char*> names;
        int code;
    } table[] = {
        {{"Action", "Trigger"}, ZuPropertyAction},
        {{"Bool"}, ZuPropertyBool},
        {{"Integer"}, ZuPropertyInt},
        {{"Enum"}, ZuPropertyEnum},
        {{"Color"}, ZuPropertyColorRGB},
        {{"ColorAndAlpha"}, ZuPropertyColorRGBA},
        {{"Number", "Real", "Intensity", "Cone angle", "Fog", "Shape", "FieldOfView", "FieldOfViewX", "FieldOfViewY",
          "OpticalCenterX", "OpticalCenterY", "Roll", "Camera Index", "TimeWarp", "Visibility", "Occlusion", "Weight",
          "IK Reach Translation", "IK Reach Rotation"},
         ZuPropertyDouble},
        {{"Time"}, ZuPropertyTime},
        {{"Vector", "Translation UV", "Scaling UV", "HSB", "Translation", "Scaling", "Rotation", "Lcl Translation",
          "Lcl Scaling", "Lcl Rotation", "Orientation", "Look at"},
         ZuPropertyVector3D},
        {{"Vector4", "Quaternion", "Lcl Quaternion"}, ZuPropertyVector4D},
        {{"Matrix", "Matrix Translation", "Matrix Scaling", "Matrix Rotation", "Matrix Transformation"},
         ZuPropertyUnknown},
    };
    // Every row but the matrices makes a dynamic property of its code, as a
    // holder's animatable property by data-type name is made.
    for (const auto& row : table) {
        for (const char* name : row.names) {
            ZuDataType* type = FindDataType(name);
            ASSERT_NE(type, nullptr) << name;
            EXPECT_EQ(DataTypeToPropertyType(type), row.code) << name;
            // The prefix keeps the new names apart from the holder's own. "Weight" and "Lcl
            // Translation" are both data-type names and held properties, and a taken name would
            // come back numbered.
            std::string propertyName = std::string("Made ") + name;
            ZuProperty* made = m_holder->CreateProperty(propertyName.c_str(), row.code, type, true);
            // The matrix names are found as data types but map to ZuPropertyUnknown, for which no
            // property is made, so the remaining checks are skipped for them.
            EXPECT_EQ(made != nullptr, row.code != ZuPropertyUnknown) << name;
            if (!made)
                continue;
            EXPECT_EQ(made->GetType(), row.code) << name;
            EXPECT_EQ(made->GetDataType(), type) << name;
            EXPECT_TRUE(made->IsAnimatable()) << name;
        }
    }
    // Looking up "Trigger" gives a type whose own name is "Action", so a name read back from a
    // type may differ from the one asked for.
    EXPECT_STREQ(FindDataType("Trigger")->GetName(), "Action");
    EXPECT_EQ(FindDataType("Unidentified"), nullptr);
}

// The four-component rows: value, text, limits and a channel of four
// children bound to the components in the default take.
TEST_F(ZuMoxPropertyHandlerTest, FourComponentPropertiesOfTheVector4Rows)
{
    // These values are exact in float as well as double, so the curve values can be compared for
    // equality further down.
    const double values[4] = {0.5, -1.25, 2, 0.75};
    std::vector<ZuProperty*> made;
    for (const char* name : {"Vector4", "Quaternion", "Lcl Quaternion"}) {
        SCOPED_TRACE(name);
        ZuDataType* type = FindDataType(name);
        ZuProperty* property = m_holder->CreateProperty(name, DataTypeToPropertyType(type), type, true);
        ASSERT_NE(property, nullptr);
        // Making a property animatable leaves its animated state off, so the state is switched on
        // here, before the take nodes are reset.
        property->SetStateFlag(ZuProperty::StateAnimated, true);
        EXPECT_EQ(property->GetType(), ZuPropertyVector4D);
        EXPECT_STREQ(property->GetTypeName(), "Vector4D");
        EXPECT_EQ(property->GetDataType(), type);
        EXPECT_TRUE(property->IsVector());
        EXPECT_EQ(property->GetMinLimit(), 0.0);
        EXPECT_EQ(property->GetMaxLimit(), 100.0);
        // Starting from nines proves that the read writes each of the four components; a new
        // property holds zeros.
        double initial[4] = {9, 9, 9, 9};
        ASSERT_TRUE(property->GetDoubleArray(initial));
        EXPECT_EQ(std::vector<double>(initial, initial + 4), std::vector<double>(4, 0.0));
        ASSERT_TRUE(property->SetDoubleArray(values));
        double back[4] = {};
        ASSERT_TRUE(property->GetDoubleArray(back));
        EXPECT_EQ(std::vector<double>(back, back + 4), std::vector<double>(values, values + 4));
        EXPECT_STREQ(PropertyValueToText(property).Buffer(), "{0.500000,-1.250000,2.000000,0.750000}");
        // A single number is refused rather than spread over the four components.
        EXPECT_FALSE(property->SetDouble(1.0));
        made.push_back(property);
    }
    // Without a data type the code gives its own.
    ZuProperty* plain = m_holder->CreateProperty("Plain", ZuPropertyVector4D, nullptr, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetDataType(), FindDataType("Vector4"));

    // Runs once the four properties exist. The default take fetched next has a channel for the
    // three animatable ones and none for "Plain".
    m_box.ResetTakeNodes();
    ZuMoxTakeNode* take0 = m_box.GetDefaultTakeNode();
    ASSERT_NE(take0, nullptr);
    EXPECT_EQ(take0->FindPropertyChannel("Plain"), nullptr) << "not animatable";
    for (ZuProperty* property : made) {
        SCOPED_TRACE(property->GetName());
        ZuFCurveNode* channel = take0->FindPropertyChannel(property->GetName());
        ASSERT_NE(channel, nullptr);
        // The property's channel is only a parent here; the curves sit on its four children.
        EXPECT_EQ(channel->GetFCurve(), nullptr);
        ASSERT_EQ(channel->GetCount(), 4);
        const char* const children[] = {"X", "Y", "Z", "toto"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_STREQ(channel->Get(i)->GetName(), children[i]);
            ASSERT_NE(channel->Get(i)->GetFCurve(), nullptr);
            // Curves hold floats, hence the cast. They start from the values that were set on the
            // property before the reset.
            EXPECT_EQ(channel->Get(i)->GetFCurve()->GetValue(), float(values[i])) << i;
        }
        // Now the data flows the other way: changing the default value of the fourth curve shows
        // in the property's next read, while component 2 keeps its 2.
        channel->Get(3)->GetFCurve()->SetDefaultValue(-4.0f);
        double back[4] = {};
        property->GetDoubleArray(back);
        EXPECT_EQ(back[3], -4.0) << "the fourth child drives the fourth component";
        EXPECT_EQ(back[2], values[2]);
    }
}

TEST_F(ZuMoxPropertyHandlerTest, CreatePropertyWithAndWithoutTheSwitch)
{
    ZuProperty* plain = m_holder->CreateProperty("Plain", ZuPropertyDouble, FindDataType("Number"), false);
    ZuProperty* animated = m_holder->CreateProperty("Animated", ZuPropertyVector3D, FindDataType("Vector"), true);
    // The fifth argument, left out in the other calls, marks a user property.
    ZuProperty* user = m_holder->CreateProperty("User", ZuPropertyInt, nullptr, false, true);
    ASSERT_TRUE(plain && animated && user);
    EXPECT_FALSE(plain->IsAnimatable());
    EXPECT_TRUE(animated->IsAnimatable());
    EXPECT_FALSE(animated->IsAnimated()); // the switch sets no state
    EXPECT_TRUE(user->IsUserProperty());
    EXPECT_EQ(animated->GetDataType(), FindDataType("Vector"));
    EXPECT_EQ(animated->GetType(), ZuPropertyVector3D);
    EXPECT_EQ(m_holder->FindProperty("Animated"), animated);
    // A taken name is numbered; a refused type makes nothing.
    ZuProperty* again = m_holder->CreateProperty("Plain", ZuPropertyDouble, nullptr, true);
    ASSERT_NE(again, nullptr);
    // A clash doesn't return the property that already has the name: a new one is made with a
    // space and a number added, starting from 0.
    EXPECT_STREQ(again->GetName(), "Plain 0");
    EXPECT_EQ(m_holder->CreateProperty("Odd", ZuPropertyEventType, nullptr, true), nullptr);
    EXPECT_EQ(m_holder->FindProperty("Odd"), nullptr);
}

TEST_F(ZuMoxPropertyHandlerTest, PropertiesMadeFromHandles)
{
    const struct
    {
        // The unidentified code and the bare 7 map to no data type, so these two rows expect a
        // refusal and no property.
        int type;
        // Each bit of the handle sets its own bit in the property's flag word: 1 gives 0x2, 2
        // gives 0x40 and 4 gives 0x80. So 3 gives 0x42 and 7 gives 0xC2.
        int flags;
        int code;
        const char* dataType;
        unsigned flagBits;
    } cases[] = {
        {eCustomUnidentified, 1, 0, nullptr, 0},
        {eCustomBool, 0, ZuPropertyBool, "Bool", 0},
        {eCustomReal, 1, ZuPropertyDouble, "Real", 0x2},
        {eCustomColor, 2, ZuPropertyColorRGB, "Color", 0x40},
        {eCustomInteger, 4, ZuPropertyInt, "Integer", 0x80},
        {eCustomVector, 3, ZuPropertyVector3D, "Vector", 0x42},
        {eCustomEnum, 7, ZuPropertyEnum, "Enum", 0xC2},
        {7, 1, 0, nullptr, 0},
    };
    // Numbering the rows P0 to P7 keeps the names distinct, so FindProperty can't answer with the
    // property of another row.
    int n = 0;
    for (const auto& c : cases) {
        std::string name = "P" + std::to_string(n++);
        ZuMoxCustomProperty handle(nullptr, name.c_str(), c.type, "", c.flags);
        // Set while the handle is still unbound; the property made from it must take over both
        // limits.
        handle.SetLimits(-2.0, 8.0);
        bool made = CreatePropertyFromCustomProperty(m_holder, &handle);
        ZuProperty* property = m_holder->FindProperty(name.c_str());
        EXPECT_EQ(made, c.dataType != nullptr) << name;
        if (!c.dataType) {
            EXPECT_EQ(property, nullptr) << name;
            EXPECT_EQ(handle.GetProperty(), nullptr) << name;
            continue;
        }
        ASSERT_NE(property, nullptr) << name;
        EXPECT_EQ(property->GetType(), c.code) << name;
        EXPECT_STREQ(property->GetDataType()->GetName(), c.dataType) << name;
        // The mask 0xC2 keeps just the three bits that the handle's flags decide, so other bits in
        // the word don't disturb the comparison.
        EXPECT_EQ(property->GetFlagWord() & 0xC2u, c.flagBits) << name;
        // Unlike the switch of CreateProperty, bit 1 of the handle turns on the animated state
        // too.
        EXPECT_EQ(property->IsAnimated(), (c.flags & 1) != 0) << name;
        EXPECT_STREQ(property->GetLabel(), name.c_str()) << name; // the name stands for an empty label
        EXPECT_EQ(property->GetMinLimit(), -2.0) << name;
        EXPECT_EQ(property->GetMaxLimit(), 8.0) << name;
        // From here on the handle wraps the new property and answers its handler, while it keeps
        // its own type code.
        EXPECT_TRUE(handle.WrapsProperty(property)) << name;
        EXPECT_EQ(handle.GetPropertyHandler(), m_holder) << name;
        EXPECT_TRUE(handle.IsMadeFromHandle()) << name;
        EXPECT_EQ(handle.GetType(), c.type) << name;
        // Bound once: a second call makes nothing.
        EXPECT_FALSE(CreatePropertyFromCustomProperty(m_holder, &handle)) << name;
    }
    // Nine properties of the holder plus six of the eight rows; the repeated calls added none.
    EXPECT_EQ(m_holder->GetPropertyCount(), 9 + 6);

    // This constructor takes the data type by name instead of by code, and a label that isn't
    // empty is kept as given.
    ZuMoxCustomProperty labelled(nullptr, "Labelled", "Real", "Shown");
    ASSERT_TRUE(CreatePropertyFromCustomProperty(m_holder, &labelled));
    EXPECT_STREQ(m_holder->FindProperty("Labelled")->GetLabel(), "Shown");
    EXPECT_FALSE(CreatePropertyFromCustomProperty(m_holder, nullptr));
    ZuMoxCustomProperty free(nullptr, "Free", "Real", "");
    EXPECT_FALSE(CreatePropertyFromCustomProperty(nullptr, &free));
    // A refused call leaves the handle unbound.
    EXPECT_EQ(free.GetProperty(), nullptr);
}

} // namespace

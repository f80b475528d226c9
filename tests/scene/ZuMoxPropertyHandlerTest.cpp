#include "scene/ZuMoxPropertyHandler.h"

#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace scenetest;

namespace {

class ZuMoxPropertyHandlerTest : public SceneTest
{
public:
    TestContainer m_box;
    TestProperties* m_holder = m_box.m_holder;
};

TEST_F(ZuMoxPropertyHandlerTest, HolderClassIdentity)
{
    EXPECT_TRUE(m_holder->IsA(TestProperties::ClassId()));
    EXPECT_TRUE(m_holder->IsA(ZuMoxPropertyHandler::ClassId()));
    EXPECT_TRUE(m_holder->IsA(ZuObject::ClassId()));
    EXPECT_TRUE(m_holder->IsA(ZuPlug::ClassId()));
    EXPECT_FALSE(m_holder->IsA(ZuProperty::ClassId()));
    EXPECT_EQ(m_holder->GetClassId(), TestProperties::ClassId());
    EXPECT_NE(TestProperties::ClassId(), ZuMoxPropertyHandler::ClassId());
    EXPECT_STREQ(m_holder->GetClassName(), "TestProperties");
    EXPECT_STREQ(GetClassIdRecord(ZuMoxPropertyHandler::ClassId())->m_name, "ZuMoxPropertyHandler");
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
    EXPECT_TRUE(m_holder->GetProperty(8)->IsDynamic());
    EXPECT_FALSE(m_holder->GetProperty(0)->IsDynamic());
}

TEST(ZuMoxPropertyHandlerDataTypes, TypeCodesOfTheDataTypeNames)
{
    const struct
    {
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
    for (const auto& row : table) {
        for (const char* name : row.names) {
            ZuDataType* type = FindDataType(name);
            ASSERT_NE(type, nullptr) << name;
            EXPECT_EQ(DataTypeToPropertyType(type), row.code) << name;
        }
    }
    EXPECT_STREQ(FindDataType("Trigger")->GetName(), "Action");
    EXPECT_EQ(FindDataType("Unidentified"), nullptr);
}

TEST_F(ZuMoxPropertyHandlerTest, CreatePropertyWithAndWithoutTheSwitch)
{
    ZuProperty* plain = m_holder->CreateProperty("Plain", ZuPropertyDouble, FindDataType("Number"), false);
    ZuProperty* animated = m_holder->CreateProperty("Animated", ZuPropertyVector3D, FindDataType("Vector"), true);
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
    EXPECT_STREQ(again->GetName(), "Plain 0");
    EXPECT_EQ(m_holder->CreateProperty("Odd", ZuPropertyVector4D, nullptr, true), nullptr);
    EXPECT_EQ(m_holder->FindProperty("Odd"), nullptr);
}

TEST_F(ZuMoxPropertyHandlerTest, PropertiesMadeFromHandles)
{
    const struct
    {
        int type;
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
    int n = 0;
    for (const auto& c : cases) {
        std::string name = "P" + std::to_string(n++);
        ZuMoxCustomProperty handle(nullptr, name.c_str(), c.type, "", c.flags);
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
        EXPECT_EQ(property->GetFlagWord() & 0xC2u, c.flagBits) << name;
        EXPECT_EQ(property->IsAnimated(), (c.flags & 1) != 0) << name;
        EXPECT_STREQ(property->GetLabel(), name.c_str()) << name; // the name stands for an empty label
        EXPECT_EQ(property->GetMinLimit(), -2.0) << name;
        EXPECT_EQ(property->GetMaxLimit(), 8.0) << name;
        EXPECT_TRUE(handle.WrapsProperty(property)) << name;
        EXPECT_EQ(handle.GetPropertyHandler(), m_holder) << name;
        EXPECT_TRUE(handle.IsMadeFromHandle()) << name;
        EXPECT_EQ(handle.GetType(), c.type) << name;
        // Bound once: a second call makes nothing.
        EXPECT_FALSE(CreatePropertyFromCustomProperty(m_holder, &handle)) << name;
    }
    EXPECT_EQ(m_holder->GetPropertyCount(), 9 + 6);

    ZuMoxCustomProperty labelled(nullptr, "Labelled", "Real", "Shown");
    ASSERT_TRUE(CreatePropertyFromCustomProperty(m_holder, &labelled));
    EXPECT_STREQ(m_holder->FindProperty("Labelled")->GetLabel(), "Shown");
    EXPECT_FALSE(CreatePropertyFromCustomProperty(m_holder, nullptr));
    ZuMoxCustomProperty free(nullptr, "Free", "Real", "");
    EXPECT_FALSE(CreatePropertyFromCustomProperty(nullptr, &free));
    EXPECT_EQ(free.GetProperty(), nullptr);
}

} // namespace

/*
 * Checks how a typed property routes reads and writes between accessors of its holder and a value
 * cached inside the property. LampProperties declares six properties with different accessor
 * pairs, and the fixture makes one lamp for each test. Tests often change a stored field directly
 * and then read through the property, or the reverse, so that the path a value took shows in which
 * side changed. Later tests cover notifications, moving a property to another owner, properties
 * made at run time with Create, and definitions that must survive a failing heap.
 */
#include "objects/ZuPropertyTemplate.h"

#include "base/ZuHeapFailure.h"
#include "objects/ObjectRecorder.h"
#include "objects/ZuDataType.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The order matters: the values run 0, 1, 2, and a test reads LampBlink back through GetInt as 2.
enum ELampMode
{
    LampOff,
    LampOn,
    LampBlink,
};

// A holder in the way the scene classes declare theirs: member properties,
// one line each, with accessors of the holder.
class LampProperties : public ZuObject
{
public:
    ZU_CLASS(LampProperties, ZuObject)

    LampProperties()
    {
        // Declaration order is index order: GetProperty(0) is Intensity and GetProperty(5) is
        // Position, and the table in DeclarationOrderAndTypes must follow any change here.
        m_intensity.Declare("Intensity", this, &LampProperties::GetIntensity, &LampProperties::SetIntensity);
        m_color.Declare("Color", this, &LampProperties::GetColor, &LampProperties::SetColor);
        m_label.Declare("Label", this, nullptr, nullptr);
        m_mode.Declare("Mode", this, &LampProperties::GetMode, nullptr);
        // An enumeration gets no type code from its C++ type, so without this call Mode would not
        // report code 6.
        m_mode.SetType(ZuPropertyEnum);
        m_gain.Declare("Gain", this, nullptr, &LampProperties::SetGain);
        m_position.Declare("Position", this, nullptr, &LampProperties::SetPosition);
    }

    double GetIntensity() const { return m_storedIntensity; }
    void SetIntensity(double value)
    {
        m_storedIntensity = value;
        ++m_sets;
    }
    // Not const, unlike GetIntensity, so that Declare is used with both kinds of getter.
    ZugeRGBVector GetColor() { return m_storedColor; }
    void SetColor(const ZugeRGBVector& color) { m_storedColor = color; }
    ELampMode GetMode() const { return m_storedMode; }
    void SetGain(double value) { m_storedGain = value; }
    // Takes its argument by value where SetColor takes a const reference, so both setter forms are
    // exercised.
    void SetPosition(ZugeTVector position) { m_storedPosition = position; }

    ZuPropertyTemplate<double> m_intensity;
    ZuPropertyTemplate<ZugeRGBVector> m_color;
    ZuPropertyTemplate<ZuString> m_label;
    ZuPropertyTemplate<ELampMode> m_mode;
    ZuPropertyTemplate<double> m_gain;
    ZuPropertyTemplate<ZugeTVector> m_position;

    double m_storedIntensity = 0.0;
    int m_sets = 0;
    // Alpha starts at 1.0 so that the 0 which the colour setter receives is visible as a change.
    ZugeRGBVector m_storedColor{0.1, 0.2, 0.3, 1.0};
    ELampMode m_storedMode = LampOff;
    double m_storedGain = 0.0;
    ZugeTVector m_storedPosition;
};

// ClassesRegistered comes first among the bases, so it is constructed before ObjectFixture and
// before the constructor body makes the lamp.
class ZuPropertyTemplateTest : public ClassesRegistered<LampProperties>, public ObjectFixture
{
public:
    ZuPropertyTemplateTest() { m_lamp = Make<LampProperties>("lamp"); }

    LampProperties* m_lamp;
};

TEST_F(ZuPropertyTemplateTest, DeclarationOrderAndTypes)
{
    const struct
    {
        const char* name;
        // Type codes: 4 is double, 14 ColorRGB, 8 ZuString, 6 enum and 13 Vector3D.
        int type;
    } declared[] = {{"Intensity", 4}, {"Color", 14}, {"Label", 8}, {"Mode", 6}, {"Gain", 4}, {"Position", 13}};
    ASSERT_EQ(m_lamp->GetPropertyCount(), 6);
    for (int i = 0; i < 6; ++i) {
        ZuProperty* property = m_lamp->GetProperty(i);
        EXPECT_STREQ(property->GetName(), declared[i].name);
        EXPECT_EQ(property->GetType(), declared[i].type) << declared[i].name;
        EXPECT_EQ(property->GetOwnerObject(), m_lamp);
        EXPECT_FALSE(property->IsDynamic());
        EXPECT_FALSE(property->IsOwnedByOwner());
    }
    // An enumeration property starts without a type code.
    ZuPropertyTemplate<ELampMode> bare;
    EXPECT_EQ(bare.GetType(), ZuPropertyUnknown);
    // The storage type follows from the C++ type, so it is int even while the type code is still
    // unknown.
    EXPECT_EQ(bare.GetStorageType(), ZuPropertyInt);
}

TEST_F(ZuPropertyTemplateTest, AccessorsAndTheCache)
{
    // Written behind the property's back, so 2.5 can only arrive through the getter; the same Get
    // also copies it into the cache.
    m_lamp->m_storedIntensity = 2.5;
    EXPECT_EQ(m_lamp->m_intensity.Get(), 2.5);
    EXPECT_EQ(m_lamp->m_intensity.GetCache(), 2.5);
    // With a setter the cache is left as it was.
    m_lamp->m_intensity.Set(4.0);
    EXPECT_EQ(m_lamp->m_storedIntensity, 4.0);
    EXPECT_EQ(m_lamp->m_intensity.GetCache(), 2.5);
    // The untyped read goes through the getter as well: it gives 4.0, not the cached 2.5.
    EXPECT_EQ(m_lamp->m_intensity.GetDouble(), 4.0);

    // A setter without a getter: reads give the old cache.
    m_lamp->m_gain = 7.0;
    EXPECT_EQ(m_lamp->m_storedGain, 7.0);
    EXPECT_EQ(m_lamp->m_gain.Get(), 0.0);

    // Neither: the cache is the value.
    m_lamp->m_label.Set(ZuString("lamp one"));
    EXPECT_STREQ(m_lamp->m_label.Get(), "lamp one");
    EXPECT_STREQ(m_lamp->m_label.Get(3), "lamp one");
    EXPECT_STREQ(m_lamp->m_label.Get(ZuTime(5)), "lamp one");
    // The index and time arguments do not select separate values. Each Set replaces the one cached
    // string, so a read at time 9 returns "four", which was set at time 2.
    m_lamp->m_label.Set(ZuString("two"), 1);
    m_lamp->m_label.Set(ZuString("three"), ZuTime(2));
    m_lamp->m_label.Set(ZuString("four"), 0, ZuTime(2));
    EXPECT_STREQ(m_lamp->m_label.Get(0, ZuTime(9)), "four");

    // Mode has a getter but no setter, so the test changes the field itself.
    m_lamp->m_storedMode = LampBlink;
    EXPECT_EQ(m_lamp->m_mode.Get(), LampBlink);
    EXPECT_EQ(m_lamp->m_mode.GetInt(), 2);
}

TEST_F(ZuPropertyTemplateTest, VectorComponents)
{
    // The setter of a colour receives alpha 0, the setter of a vector w 1.
    m_lamp->m_color.Set(ZugeRGBVector(0.5, 0.6, 0.7, 0.9));
    EXPECT_EQ(m_lamp->m_storedColor[0], 0.5);
    EXPECT_EQ(m_lamp->m_storedColor[3], 0.0);
    // The fourth number is 7 so that a w copied from the input could be told from the fixed 1.
    const double position[4] = {1, 2, 3, 7};
    m_lamp->m_position.SetValue(position);
    EXPECT_EQ(m_lamp->m_storedPosition[2], 3.0);
    EXPECT_EQ(m_lamp->m_storedPosition[3], 1.0);
    // The getter's colour lands in the cache, its alpha aside.
    ZugeRGBVector color = m_lamp->m_color.Get();
    EXPECT_EQ(color[1], 0.6);
    // The stored colour now has alpha 0, yet the read gives 1.0: the getter supplies three
    // components and the fourth is the cache's own.
    EXPECT_EQ(color[3], 1.0);

    auto* vector = ZuPropertyTemplate<ZugeTVector>::Create(m_lamp, "v", nullptr, false, nullptr, 0);
    EXPECT_EQ(vector->GetCache()[3], 1.0);
    vector->SetValue(position);
    EXPECT_EQ(vector->GetCache()[2], 3.0);
    EXPECT_EQ(vector->GetCache()[3], 1.0);
    // The nines mark slots that GetValue leaves alone; a three-component vector fills out[0] to
    // out[2], and out[3] stays 9.
    double out[4] = {9, 9, 9, 9};
    vector->GetValue(out);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[3], 9.0);

    // With four real components alpha is data: it starts at 0 and takes the 7 from the array,
    // where the vector above kept its 1.
    auto* rgba = ZuPropertyTemplate<ZugeRGBAVector>::Create(m_lamp, "rgba", nullptr, false, nullptr, 0);
    EXPECT_EQ(rgba->GetCache()[3], 0.0);
    rgba->SetValue(position);
    EXPECT_EQ(rgba->Get()[3], 7.0);
}

TEST_F(ZuPropertyTemplateTest, EditNotificationsAroundAWrite)
{
    m_log.Watch(m_lamp, "lamp");
    m_log.Name(&m_lamp->m_label, "Label");
    m_log.Name(&m_lamp->m_intensity, "Intensity");
    m_lamp->m_label.Set(ZuString("x"));
    m_lamp->m_intensity.Set(1.0);
    // Code 20 comes before the write and 21 after it, both for Label, which writes its cache, and
    // for Intensity, which goes through a setter.
    EXPECT_EQ(Take(), (Lines{"edit 20 Label", "edit 21 Label", "edit 20 Intensity", "edit 21 Intensity"}));
    m_lamp->m_label.Get();
    EXPECT_EQ(Take(), Lines{});
}

TEST_F(ZuPropertyTemplateTest, AssignmentTakesTheValueIntoTheCache)
{
    auto* source = ZuPropertyTemplate<double>::Create(m_lamp, "source", nullptr, false, nullptr, 0);
    source->Set(6.5);
    // Assigning from another property calls the setter and also fills the cache. Assigning a plain
    // value, as with m_gain, or calling Set leaves the cache of a property with a setter alone.
    m_lamp->m_intensity = *source;
    EXPECT_EQ(m_lamp->m_storedIntensity, 6.5);
    EXPECT_EQ(m_lamp->m_intensity.GetCache(), 6.5);
}

TEST_F(ZuPropertyTemplateTest, AccessorsOnlyForTheirOwnerClass)
{
    ZuObject* other = Make("other");
    m_lamp->m_storedIntensity = 3.0;
    // Attaching to another object takes the property away from the lamp, whose count drops from 6
    // to 5.
    ASSERT_TRUE(other->AttachProperty(&m_lamp->m_intensity));
    EXPECT_EQ(m_lamp->GetPropertyCount(), 5);
    // The holder's getter is not called on an object of another class.
    EXPECT_EQ(m_lamp->m_intensity.Get(), 0.0);
    // The setter is skipped too, so the 8.0 goes to the cache and the lamp's field keeps 3.0.
    m_lamp->m_intensity.Set(8.0);
    EXPECT_EQ(m_lamp->m_storedIntensity, 3.0);
    EXPECT_EQ(m_lamp->m_intensity.GetCache(), 8.0);
    // Back on the lamp the accessors apply again, and the getter's 3.0 wins over the cached 8.0.
    ASSERT_TRUE(m_lamp->AttachProperty(&m_lamp->m_intensity));
    EXPECT_EQ(m_lamp->m_intensity.Get(), 3.0);
}

TEST_F(ZuPropertyTemplateTest, DynamicConstruction)
{
    ZuObject* owner = Make("owner");
    ZuProperty* target = ZuPropertyTemplate<double>::Create(owner, "target", nullptr, false, nullptr, 0);
    ZuDataType* number = FindDataType("Number");
    auto* property = ZuPropertyTemplate<double>::Create(owner, "\"Quoted\" name", number, true, nullptr,
                                                        ZuProperty::StateAnimated);
    ASSERT_NE(property, nullptr);
    // The quotes are dropped from the name, and FindProperty below needs the cleaned form.
    EXPECT_STREQ(property->GetName(), "Quoted name");
    EXPECT_EQ(property->GetFlagWord(), 0x1u | 0x20u | 0x40u);
    EXPECT_EQ(property->GetState(), ZuProperty::StateAnimated);
    EXPECT_EQ(property->GetDataType(), number);
    EXPECT_EQ(owner->FindProperty("Quoted name"), property);
    EXPECT_TRUE(property->IsOwnedByOwner());

    auto* reference = ZuPropertyTemplate<ZuProperty*>::Create(owner, "ref", nullptr, false, target, 0);
    EXPECT_TRUE(reference->IsReference());
    EXPECT_EQ(reference->GetReferencedProperty(), target);
    // Create attached each of the three to the owner: target, the quoted one and ref.
    EXPECT_EQ(owner->GetPropertyCount(), 3);

    // Without an owner it is the creator's to destroy.
    auto* loose = ZuPropertyTemplate<int>::Create(nullptr, "loose", nullptr, false, nullptr, 0);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetOwner(), nullptr);
    loose->Destroy();
}

TEST_F(ZuPropertyTemplateTest, DefinitionsKeptWhenTheSharedRecordsCannotGrow)
{
    // Flag words no other property has: the shared records must grow for
    // some of them, which the failing heap refuses; the property then keeps
    // a definition of its own rather than lose the edit.
    const unsigned count = 4096;
    std::vector<std::unique_ptr<ZuPropertyTemplate<double>>> made;
    // Reserved before the heap starts to fail, so that emplace_back never has to grow the vector
    // inside the loop.
    made.reserve(count);
    unsigned lost = 0;
    {
        ZuHeapFailure failing;
        for (unsigned i = 0; i < count; ++i) {
            made.emplace_back(new ZuPropertyTemplate<double>);
            ZuPropertyTemplate<double>& property = *made.back();
            property.Register("Intensity", m_lamp, &LampProperties::GetIntensity, nullptr);
            // Distinct and nonzero for each property: the first is 0x10000, the last 4096 << 16 =
            // 0x10000000.
            unsigned flags = (i + 1) << 16;
            property.SetFlagWord(flags);
            // Flags, type and name are read back together, since an edit must not cost the
            // property the rest of its definition. Losses are only counted here and reported once
            // the failing scope has ended.
            if (property.GetFlagWord() != flags || property.GetType() != ZuPropertyDouble ||
                std::strcmp(property.GetName(), "Intensity") != 0)
                ++lost;
        }
    }
    EXPECT_EQ(lost, 0u);
    m_lamp->m_storedIntensity = 6.5;
    // The getter was registered while the heap was failing, and it must still reach the lamp.
    EXPECT_EQ(made.back()->Get(), 6.5);
}

} // namespace

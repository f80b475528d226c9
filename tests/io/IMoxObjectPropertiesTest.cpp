/*
 * Checks how an object's properties are stored in a scene file and read back, for the
 * "Properties60" block and the older "Properties" block. The usual path is to fill a Sampler,
 * write it to a byte string through the fixture, reopen those bytes with OpenScene and read them
 * into another object. The two sides are then compared as text built by Describe or ValueText, or
 * the entries are walked value by value. Tests that need input the writer would not produce build
 * the block by hand through Block. The fixture keeps the objects made by Make alive until the test
 * ends.
 */
#include "io/IMoxObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "PropertySampler.h"
#include "SceneFileFixture.h"
#include "base/ZuStringList.h"
#include "base/ZugeRGBVector.h"
#include "geometry/ZuMoxVideo.h"
#include "scene/ZuMoxSdkManager.h"
#include "objects/ZuDataType.h"
#include "objects/ZuProperty.h"
#include "objects/ZuPropertyTemplate.h"

using namespace moxtest;
using namespace moxsdk_2005_08_beta1;

namespace {

// Seventeen significant digits are enough for a double to survive the trip to text and back, so
// equal text means equal values. The price is visible noise in expected strings: 0.6 prints as
// 0.59999999999999998. Infinite and undefined limits print as inf and nan.
std::string Number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The value alone, as the property's own access gives it.
std::string ValueText(ZuProperty* property)
{
    // Times and strings are fetched through their own types before the numeric path is tried. The
    // "t" prefix and the quotes keep results apart: a zero time is "t0", a zero number is "0" and
    // an empty string is "''".
    if (property->GetStorageType() == ZuPropertyTime) {
        ZuTime time;
        property->GetValue(&time);
        return "t" + std::to_string(time.Get());
    }
    if (property->GetStorageType() == ZuPropertyString) {
        ZuString text;
        property->GetValue(&text);
        return "'" + std::string(text.Buffer()) + "'";
    }
    // Zeroed first, because a property may fill fewer than four elements and the rest are still
    // printed.
    double values[4] = {};
    if (!property->GetDoubleArray(values))
        return "-";
    std::string text;
    // Vector types print four numbers whatever their real size, so a three-part vector holding 4,
    // 5, 6 gives "4,5,6,0". Expected strings in the tests below must include that trailing zero.
    int count = IsVectorPropertyType(property->GetType()) ? 4 : 1;
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + Number(values[i]);
    return text;
}

// What the user-property part of an entry carries.
std::string ExtrasText(ZuProperty* property)
{
    std::string text = "[" + Number(property->GetMinLimit()) + "," + Number(property->GetMaxLimit()) + "]";
    // With no list nothing is appended, so a property lacking a list reads differently from one
    // whose list is empty, which would show as " {}".
    if (ZuStringList* list = property->GetEnumList(false)) {
        ZuString joined("");
        list->GetText(joined);
        text += " {" + std::string(joined.Buffer()) + "}";
    }
    return text;
}

// Folds everything a test compares into one line, so a mismatch shows the whole property at once.
// The marks follow the flag text of the file entries: an animated Intensity shows " A+ = 0.75".
// Pass withExtras as false where limits and enum list are not expected to survive, or the
// comparison would fail on them.
std::string Describe(ZuProperty* property, bool withExtras)
{
    std::string text = std::string(property->GetName()) + " code " + std::to_string(property->GetType());
    text += property->IsAnimatable() ? " A" : "";
    text += property->IsStateFlagSet(ZuProperty::StateAnimated) ? "+" : "";
    text += property->IsUserProperty() ? " U" : "";
    text += " = " + ValueText(property);
    if (withExtras)
        text += " " + ExtrasText(property);
    return text;
}

// States which type codes carry a value in a block, independently of the code under test. A type
// listed here as false may still get an entry, such as "Ratio|float|", which ends after its flags.
// Character pointers depend on the layout: they are stored in "Properties60" but not in
// "Properties". A newly added type counts as stored unless it is given a case.
bool StoresValue(int code, bool properties60)
{
    switch (code) {
    case ZuPropertyFloat:
    case ZuPropertyObject:
    case ZuPropertyEventType:
    case ZuPropertyStringList:
    case ZuPropertyUnknown:
        return false;
    case ZuPropertyCharPtr:
        return properties60;
    default:
        return true;
    }
}

// The flag selects the layout when writing and opening; the name only labels failures.
struct Layout
{
    bool oldLayout;
    const char* name;
};
const Layout Layouts[] = {{true, "Properties"}, {false, "Properties60"}};
const Encoding Encodings[] = {Encoding::BinaryLittle, Encoding::BinaryBig, Encoding::Ascii};

// Shares a scratch directory and a list of owned objects among the tests. Each object from Make is
// released by Destroy when the fixture goes away, so a test must not destroy one itself.
class PropertyBlockTest : public ::testing::Test
{
protected:
    ~PropertyBlockTest() override
    {
        for (ZuObject* object : made)
            object->Destroy();
    }
    // Registers the object before handing it out, so it is released even when a failed assertion
    // leaves the test early.
    template <class T = Sampler>
    T* Make()
    {
        T* object = new T;
        made.push_back(object);
        return object;
    }
    // Writes the object's block and then a field named "After". A reader that finds "After" once
    // the properties are read has properly left the block, which is what the round trip test
    // relies on.
    std::string Write(Encoding encoding, bool oldLayout, ZuObject* object, bool encrypted = false)
    {
        return WriteScene(
            dir, encoding, oldLayout,
            [&](IMoxObject& out) {
                EXPECT_TRUE(out.WriteObjectProperties(object));
                out.WriteIntField("After", 1);
            },
            encrypted);
    }
    // A "Properties60" or "Properties" block written field by field.
    std::string Block(bool oldLayout, const std::function<void(IMoxObject&)>& fields, Encoding encoding = Encoding::BinaryLittle)
    {
        // Adds nothing of its own inside the block. For the old layout the callback must therefore
        // write the "Version" field itself if the test needs one.
        return WriteScene(dir, encoding, oldLayout, [&](IMoxObject& out) {
            out.BeginField(oldLayout ? "Properties" : "Properties60");
            out.OpenFieldBlock();
            fields(out);
            out.CloseFieldBlock();
            out.EndField();
        });
    }

    ScratchDir dir;
    std::vector<ZuObject*> made;
};

TEST_F(PropertyBlockTest, RoundTripsIntoTheSameProperties)
{
    Sampler* source = Make();
    source->Fill();
    // Never filled, so it supplies the expected state of those properties that the layout does not
    // store.
    Sampler* fresh = Make();
    // Every kind of file: both byte orders and ascii, and encrypted.
    const struct
    {
        Encoding encoding;
        bool encrypted;
    } kinds[] = {{Encoding::BinaryLittle, false}, {Encoding::BinaryBig, false}, {Encoding::Ascii, false},
                 {Encoding::BinaryLittle, true}};
    for (const Layout& layout : Layouts)
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(layout.name) + " " + EncodingName(kind.encoding) +
                         (kind.encrypted ? " encrypted" : ""));
            std::string bytes = Write(kind.encoding, layout.oldLayout, source, kind.encrypted);
            ASSERT_FALSE(bytes.empty());
            OpenScene scene(bytes, layout.oldLayout);
            ASSERT_TRUE(scene.opened);
            Sampler* target = Make();
            EXPECT_TRUE(scene.file->ReadObjectProperties(target));
            EXPECT_EQ(scene.file->ReadFieldInt("After", 0), 1) << "the block is left and ended";
            ASSERT_EQ(target->GetPropertyCount(), source->GetPropertyCount()) << "nothing is made";
            for (int i = 0; i < source->GetPropertyCount(); ++i) {
                ZuProperty* written = source->GetProperty(i);
                // A value is expected back only if the property is not marked as not stored, its
                // type has a value in this layout and, for the old layout, it is not animatable.
                // Count passes in both layouts, while Intensity passes only in "Properties60".
                bool stored = !written->IsStateFlagSet(ZuProperty::StateNotStored) &&
                              StoresValue(written->GetType(), !layout.oldLayout) &&
                              (!layout.oldLayout || !written->IsAnimatable());
                // The user parts live in "Properties60" only.
                bool extras = !layout.oldLayout && written->IsUserProperty();
                // Index i means the same property in source, fresh and target because all three
                // are Samplers. If the value was not stored, the target must still look like an
                // untouched Sampler, which also catches a reader that changes too much.
                ZuProperty* expected = stored ? written : fresh->GetProperty(i);
                EXPECT_EQ(Describe(target->GetProperty(i), extras), Describe(expected, extras));
            }
        }
}

TEST_F(PropertyBlockTest, ReadingWithACreatorMakesTheMissingProperties)
{
    Sampler* source = Make();
    source->Fill();
    for (Encoding encoding : Encodings) {
        SCOPED_TRACE(EncodingName(encoding));
        std::string bytes = Write(encoding, false, source);
        OpenScene scene(bytes, false);
        ASSERT_TRUE(scene.opened);
        // A plain object starts without the sampled properties, so whatever is found on it
        // afterwards was made from the type and flags in the entries.
        ZuObject* creator = Make<ZuObject>();
        EXPECT_TRUE(scene.file->ReadObjectProperties(creator));
        for (const Sampler::Row& row : Sampler::Rows()) {
            SCOPED_TRACE(row.name);
            ZuProperty* written = source->FindProperty(row.name);
            ZuProperty* made = creator->FindProperty(row.name);
            // Properties marked as not stored leave no entry, so there is nothing to make them
            // from.
            if (written->IsStateFlagSet(ZuProperty::StateNotStored)) {
                EXPECT_EQ(made, nullptr);
                continue;
            }
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(Describe(made, row.user), Describe(written, row.user));
            EXPECT_EQ(made->IsUnclaimed(), !row.user) << "made without 'U'";
            // The data type is compared just for animatable rows that name one.
            if (row.dataType && row.animatable) {
                EXPECT_EQ(made->GetDataType(), FindDataType(row.dataType));
            }
        }
        // Ratio has an entry but must not be created, so it cannot be one of the rows looped over
        // above, where each stored row has to exist.
        EXPECT_EQ(creator->FindProperty("Ratio"), nullptr) << "float properties are not made";
        ZuProperty* corner = creator->FindProperty("Corner");
        ASSERT_NE(corner, nullptr) << "Vector4D ones are";
        EXPECT_EQ(Describe(corner, false), Describe(source->FindProperty("Corner"), false));
    }
}

TEST_F(PropertyBlockTest, CreationIsRefusedOrRetriedAsNotAnimatable)
{
    // An object that takes no animatable property.
    class Static : public ZuObject
    {
    public:
        ZuProperty* CreateDynamicProperty(const char* name, int type, ZuDataType* dataType, bool animatable,
                                          bool user, ZuProperty* target, bool existing) override
        {
            // Refuses the first, animatable request by returning null and passes a non-animatable
            // one on to the base class. The reader has to ask a second time for the property to
            // appear.
            return animatable ? nullptr
                              : ZuObject::CreateDynamicProperty(name, type, dataType, false, user, target, existing);
        }
    };
    Sampler* source = Make();
    source->Fill();
    std::string bytes = Write(Encoding::BinaryLittle, false, source);

    OpenScene retried(bytes, false);
    Static* creator = Make<Static>();
    // The second argument is the object asked to create missing properties. Intensity is stored as
    // "A+" with 0.75, so it must turn up as a non-animatable property that still has its value and
    // its animated state.
    retried.file->FieldReadProperties(creator, creator);
    ZuProperty* intensity = creator->FindProperty("Intensity");
    ASSERT_NE(intensity, nullptr);
    EXPECT_FALSE(intensity->IsAnimatable());
    EXPECT_EQ(intensity->GetDouble(), 0.75);
    EXPECT_TRUE(intensity->IsStateFlagSet(ZuProperty::StateAnimated)) << "'+' is set on what was made";

    OpenScene without(bytes, false);
    ZuObject* empty = Make<ZuObject>();
    // With a null creator, entries that match no existing property are passed over and the object
    // stays empty.
    without.file->FieldReadProperties(empty, nullptr);
    EXPECT_EQ(empty->GetPropertyCount(), 0);

    OpenScene refused(bytes, false);
    ZuObject* closed = Make<ZuObject>();
    // This flag blocks just the entries marked "U": Custom is refused, while Count, which has no
    // such mark, is still made.
    closed->SetObjectFlags(ZuObject::ObjectFlagNoUserProperties);
    refused.file->ReadObjectProperties(closed);
    EXPECT_EQ(closed->FindProperty("Custom"), nullptr);
    EXPECT_NE(closed->FindProperty("Count"), nullptr);
}

// The entries as they stand in the file.
TEST_F(PropertyBlockTest, EntriesHoldNameTypeFlagsValueAndUserPart)
{
    class WithText : public Sampler
    {
    public:
        WithText()
        {
            // Declared after the Sampler base is built, which is why Note is the last of the
            // expected entries.
            m_text.Declare("Note", this, nullptr, nullptr);
            // Static storage keeps the text valid for as long as the property may hold the
            // pointer.
            static char note[] = "plain text";
            char* value = note;
            m_text.Set(value);
        }
        ZuPropertyTemplate<char*> m_text;
    };
    WithText* source = Make<WithText>();
    source->Fill();
    OpenScene scene(Write(Encoding::BinaryLittle, false, source), false);
    ASSERT_TRUE(scene.opened);
    IMoxObject& in = *scene.file;
    ASSERT_TRUE(in.FindField("Properties60"));
    ASSERT_TRUE(in.EnterFieldBlock());
    std::vector<std::string> entries;
    // The entries all share the field name "Property", so they are told apart by instance number,
    // counted from zero.
    for (int n = 0; n < in.GetFieldInstanceCount("Property"); ++n) {
        ASSERT_TRUE(in.FindFieldInstance("Property", n));
        std::string entry;
        // Reads by the type code of each value instead of assuming a shape, so an extra, missing
        // or wrongly typed value changes the text. The values "Count", "int", "" and 7 become
        // "Count|int||7", where the doubled bar marks the empty flags.
        while (in.GetRemainingValueCount() > 0) {
            char type = in.GetNextValueType();
            entry += entry.empty() ? "" : "|";
            entry += type == 'S' ? std::string(in.ReadValueString())
                     : type == 'D' ? Number(in.ReadValueDouble())
                     : type == 'L' ? "t" + std::to_string(in.ReadValueTime().Get())
                                   : std::to_string(in.ReadValueInt());
        }
        entries.push_back(entry);
    }
    // Each entry is name, type text, flags, then the value. With "U" there follow either two
    // limits or, for enums, the list joined by "~". Pose shows the order: -1, 0.25, 8 and 16 are
    // the value, -2 and 32 the limits. Times are in ticks, so When is one and a half seconds.
    // Hidden is absent because it is not stored. The order of entries matters to the comparison
    // and to the time test, which looks up When by its position.
    const std::vector<std::string> expected = {
        "Ratio|float|",
        "Corner|Vector4D||1|2|3|4",
        "Count|int||7",
        "Flag|bool||1",
        "Weight|double||-2.5",
        "Mode|enum||2",
        "When|ZuTime||t" + std::to_string(ZuTimeTicksPerSecond * 3 / 2),
        "Label|ZuString||a b~c, d",
        "Target|object|",
        "Where|Vector3D||1|-2|3",
        "Tint|ColorRGB||0.25|0.5|0.75",
        "Glow|ColorRGBA||0.125|0.25|0.5|0.75",
        "Fire|Action||1",
        "Intensity|Number|A+|0.75",
        "Lcl Translation|Lcl Translation|A|10|20|-30",
        "Visible|Bool|A|1",
        "Steps|Integer|A|-4",
        "Choice|Enum|A|1",
        "Shade|Color|A|1|0.5|0",
        "Span|Time|A|t" + std::to_string(-ZuTimeTicksPerSecond / 4),
        "Loose|int|A|9",
        "Custom|double|U|3.25|-1.5|inf",
        "Pick|enum|U|1|Off~On~Blink",
        "PickLoose|enum|U|0|A~B",
        "AnimUser|Number|AU|5|nan|10",
        "Spin|Quaternion|A+|0|0.59999999999999998|0|0.80000000000000004",
        "Lcl Quaternion|Lcl Quaternion|A|0.5|-0.5|0.5|-0.5",
        "Axis|Vector4|A|1|2|3|4",
        "Pose|Vector4D|U|-1|0.25|8|16|-2|32",
        "Note|charptr||plain text",
    };
    EXPECT_EQ(entries, expected);
}

TEST_F(PropertyBlockTest, Version5BlockHoldsOnlyWhatItCanStore)
{
    Sampler* source = Make();
    source->Fill();
    struct Case
    {
        const char* name;
        bool written;
    } cases[] = {{"Count", true}, {"Fire", true}, {"Where", true}, {"Target", true},  {"Ratio", false},
                 {"Intensity", false}, {"Hidden", false}};
    // No file is opened on this one, since only the returned answer about each property is of
    // interest.
    SceneFile probe(IMoxObject::Create());
    for (const Case& c : cases)
        EXPECT_EQ(probe->FieldWriteProperty(source->FindProperty(c.name)), c.written) << c.name;

    OpenScene scene(Write(Encoding::BinaryLittle, true, source), true);
    ASSERT_TRUE(scene.opened);
    IMoxObject& in = *scene.file;
    ASSERT_TRUE(in.FindField("Properties"));
    ASSERT_TRUE(in.EnterFieldBlock());
    EXPECT_EQ(in.ReadFieldInt("Version", 0), 100);
    // Ratio is the odd case: writing it reports false, yet its field stands in the block without
    // values. Intensity and Hidden also report false but leave no field at all.
    EXPECT_EQ(in.GetFieldInstanceCount("Ratio"), 1) << "an empty field";
    EXPECT_TRUE(in.FindField("Ratio"));
    EXPECT_EQ(in.GetFieldValueCount(), 0);
    for (const char* absent : {"Intensity", "Hidden", "Lcl Translation"})
        EXPECT_EQ(in.GetFieldInstanceCount(absent), 0) << absent;
    EXPECT_EQ(in.ReadFieldInt("Count", 0), 7);
    // Reading must report false in both situations, for the empty field as well as for the absent
    // ones.
    for (const char* name : {"Ratio", "Intensity", "Hidden"})
        EXPECT_FALSE(in.FieldReadProperty(source->FindProperty(name))) << name;
}

TEST_F(PropertyBlockTest, AVersionBelow100ChangesNothing)
{
    // The limit is 100 itself: 99 and -5 leave Count at its initial 0, while 100 lets the 5
    // through. Hidden stays 0 even for 100, although the block holds a field with its name.
    for (int version : {99, 100, -5}) {
        SCOPED_TRACE(version);
        std::string bytes = Block(true, [&](IMoxObject& out) {
            out.WriteIntField("Version", version);
            out.WriteIntField("Count", 5);
            out.WriteIntField("Hidden", 5);
        });
        OpenScene scene(bytes, true);
        Sampler* target = Make();
        scene.file->FieldReadProperties(target, target);
        EXPECT_EQ(target->FindProperty("Count")->GetInt(), version > 99 ? 5 : 0);
        EXPECT_EQ(target->FindProperty("Hidden")->GetInt(), 0) << "never read";
    }
}

TEST_F(PropertyBlockTest, ABlockWithoutPropertyFieldsIsReadByPosition)
{
    // Here each field is named after its property, so its values start with the type text rather
    // than the name. After that come flags, value and user part as usual.
    std::string bytes = Block(false, [](IMoxObject& out) {
        out.BeginField("Count");
        out.WriteValueString("int");
        out.WriteValueString("");
        out.WriteValueInt(12);
        out.EndField();
        out.BeginField("Where");
        out.WriteValueString("Vector3D");
        out.WriteValueString("U");
        // Three components followed by the two limits. The reader has to take exactly three
        // numbers for a Vector3D, or -7 would end up in the value instead of becoming the minimum.
        for (double v : {4.0, 5.0, 6.0, -7.0, 8.0})
            out.WriteValueDouble(v);
        out.EndField();
        out.BeginField("Made");
        out.WriteValueString("ZuString");
        out.WriteValueString("");
        out.WriteValueString("new text");
        out.EndField();
    });
    OpenScene scene(bytes, false);
    Sampler* target = Make();
    scene.file->FieldReadProperties(target, target);
    EXPECT_EQ(target->FindProperty("Count")->GetInt(), 12);
    ZuProperty* where = target->FindProperty("Where");
    EXPECT_EQ(ValueText(where), "4,5,6,0");
    EXPECT_EQ(where->GetMinLimit(), -7.0);
    EXPECT_EQ(where->GetMaxLimit(), 8.0);
    // No such property exists on a Sampler, so the target, passed as its own creator, had to make
    // it.
    ZuProperty* made = target->FindProperty("Made");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ValueText(made), "'new text'");
    EXPECT_TRUE(made->IsUnclaimed());
}

TEST_F(PropertyBlockTest, TimesFollowTheSectionVersion)
{
    for (int version : {2000, 2001}) {
        SCOPED_TRACE(version);
        Sampler* source = Make();
        source->Fill();
        // A file of that version, and a section appended to it through the scene file.
        std::string empty = WriteScene(dir, Encoding::BinaryLittle, false, [](IMoxObject&) {});
        // The field as it stands in the binary file: a length byte of 10, the ten letters of the
        // name and the type letter I. That makes 12 bytes, with the four-byte version number right
        // behind them. The length is passed explicitly and must change along with the name.
        std::string field("\x0AMOXVersionI", 12);
        size_t at = empty.find(field);
        ASSERT_NE(at, std::string::npos);
        // Copies the integer in the machine's own byte order, which suits this little-endian file
        // on a little-endian machine.
        std::memcpy(&empty[at + field.size()], &version, 4);
        dir.WriteBytes("old.mox", empty);
        {
            // The inner scope ends the writer before the same file is opened for reading.
            SceneFile out(IMoxObject::Create());
            ASSERT_TRUE(out->FileOpen(dir.Path("old.mox").c_str(), false, false, nullptr));
            ASSERT_TRUE(out->OpenNewSection(false));
            out->FieldWriteProperties(source);
            out->FileClose();
            // Checked after closing, so that errors raised while the file is finished are seen
            // too; -1 is the value expected when there were none.
            ASSERT_EQ(out->GetErrorCode(), -1);
        }
        SceneFile in(IMoxObject::Create());
        ASSERT_TRUE(in->FileOpen(dir.Path("old.mox").c_str(), false, false, nullptr));
        ASSERT_TRUE(in->OpenAppendedSection(0));
        Sampler* target = Make();
        in->FieldReadProperties(target, nullptr);
        for (const char* name : {"When", "Span"})
            EXPECT_EQ(ValueText(target->FindProperty(name)), ValueText(source->FindProperty(name))) << name;
        // Reading the properties has moved the reader on, so it goes back before the raw entry is
        // looked up.
        in->ResetFieldBlock();
        ASSERT_TRUE(in->FindField("Properties60"));
        ASSERT_TRUE(in->EnterFieldBlock());
        // When is the seventh entry and therefore instance 6; the name check below fails if the
        // Sampler's order changes.
        ASSERT_TRUE(in->FindFieldInstance("Property", 6));
        EXPECT_STREQ(in->ReadValueString(), "When");
        // Steps over the type and the flags, leaving the time itself as the next value. Version
        // 2000 must hold it as a double and 2001 as a time, although both read back to the same
        // ticks.
        in->ReadValueString();
        in->ReadValueString();
        EXPECT_EQ(in->GetNextValueType(), version < 2001 ? 'D' : 'L');
    }
}

// Entries whose type text disagrees with the property: each sets nothing
// outside the property's own shape (the sanitizers watch the buffers).
TEST_F(PropertyBlockTest, TypeTextsThatDisagreeWithThePropertySetNothingOutsideIt)
{
    // One entry to be written and the text ValueText must give afterwards. The numbers, or a fixed
    // time if the flag is set, follow the name, type and flags.
    struct Case
    {
        const char* property;
        const char* type;
        const char* flags;
        std::vector<double> numbers;
        bool time;
        const char* expected;
    } cases[] = {
        {"Corner", "double", "", {2.5}, false, "0,0,0,0"},
        {"Corner", "Number", "A", {2.5}, false, "0,0,0,0"},
        {"Weight", "Vector4D", "", {1, 2, 3, 4}, false, "1"},
        {"Weight", "ColorAndAlpha", "A", {5, 6, 7, 8}, false, "5"},
        {"Tint", "ZuTime", "", {}, true, "0,0,0,0"},
        {"Tint", "Time", "A", {}, true, "0,0,0,0"},
        {"When", "Vector3D", "", {1, 2, 3}, false, "t0"},
        {"Label", "int", "", {}, false, "''"},
        {"Count", "ZuString", "", {}, false, "0"},
        {"Count", "nonsense", "", {3}, false, "0"},
        {"Count", "nonsense", "A", {3}, false, "0"},
        {"Where", "Vector3D", "", {1}, false, "1,0,0,0"},
        {"Corner", "Vector4D", "", {9}, false, "9,0,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " as " + c.type + " " + c.flags);
        std::string bytes = Block(false, [&](IMoxObject& out) {
            out.BeginField("Property");
            out.WriteValueString(c.property);
            out.WriteValueString(c.type);
            out.WriteValueString(c.flags);
            if (c.time)
                out.WriteValueTime(ZuTime(123456789));
            for (double number : c.numbers)
                out.WriteValueDouble(number);
            // Supplies a text value for these two types: Label is declared as an integer but
            // followed by text, and Count is an integer property offered a string.
            if (std::strcmp(c.type, "int") == 0 || std::strcmp(c.type, "ZuString") == 0)
                out.WriteValueString("text");
            out.EndField();
        });
        OpenScene scene(bytes, false);
        Sampler* target = Make();
        // The target is also the creator, so an unchanged count shows that a type mismatch does
        // not lead to a second property of the same name.
        int count = target->GetPropertyCount();
        scene.file->FieldReadProperties(target, target);
        EXPECT_EQ(ValueText(target->FindProperty(c.property)), c.expected);
        EXPECT_EQ(target->GetPropertyCount(), count);
    }
}

TEST_F(PropertyBlockTest, EntriesWithoutValuesNameTheEmptyProperty)
{
    for (Encoding encoding : {Encoding::BinaryLittle, Encoding::Ascii}) {
        std::string bytes = Block(
            false,
            [](IMoxObject& out) {
                // An entry with no values reads as an empty name and type 0 and makes nothing. The
                // next one has the same empty name but a usable type, so it accounts for the
                // single property expected.
                out.BeginField("Property");
                out.EndField();
                out.BeginField("Property");
                out.WriteValueString("");
                out.WriteValueString("int");
                out.WriteValueString("U");
                out.EndField();
            },
            encoding);
        OpenScene scene(bytes, false);
        ZuObject* target = Make<ZuObject>();
        scene.file->FieldReadProperties(target, target);
        ASSERT_EQ(target->GetPropertyCount(), 1) << "a property of type 0 cannot be made";
        ZuProperty* made = target->GetProperty(0);
        EXPECT_EQ(made->GetType(), ZuPropertyInt);
        EXPECT_EQ(made->GetInt(), 0);
        EXPECT_EQ(made->GetMinLimit(), 0.0) << "missing limits read as zeros";
        EXPECT_EQ(made->GetMaxLimit(), 0.0);
    }
}

}  // namespace

// Follows the file name of a video through its property object in all three encodings. The videos
// come from the manager rather than from Make, so the fixture does not destroy them.
TEST_F(PropertyBlockTest, TextPropertiesWithASetterTakeTheTextRead)
{
    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    ZuMoxVideo* source = manager->CreateVideo("Clip");
    source->SetFileName("/media/photo.jpg");
    for (Encoding encoding : Encodings) {
        SCOPED_TRACE(EncodingName(encoding));
        OpenScene scene(Write(encoding, false, source->GetProperties()), false);
        ASSERT_TRUE(scene.opened);
        ZuMoxVideo* target = manager->CreateVideo("Read");
        // SetFileName is never called on the target, so the name it returns can only have arrived
        // through the block just read.
        EXPECT_TRUE(scene.file->ReadObjectProperties(target->GetProperties()));
        EXPECT_STREQ(target->GetFileName(), "/media/photo.jpg");
    }
    delete manager;
}

/*
 * Exercises the untyped face of a property: type codes and names, numeric and array access, value
 * texts, naming, cloning, enumeration texts, limits, state and connections. The fixture makes a
 * plain owner object, and its Add creates properties without accessors there, so values live in
 * the property itself. Many tests are tables whose rows hold the expected outcome for one type.
 * Where notifications matter, the fixture's log is read with Take, which also empties it, so each
 * check sees just the calls since the previous one.
 */
#include "objects/ZuProperty.h"

#include "base/ZuStringList.h"
#include "objects/ObjectRecorder.h"
#include "objects/ZuDataType.h"
#include "objects/ZuPropertyTemplate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// An owner class with a text callback for enumeration values. It is a class of its own because the
// callback may run only when the property's owner is an EnumHolder.
class EnumHolder : public ZuObject
{
public:
    ZU_CLASS(EnumHolder, ZuObject)

    const char* StateText(int index) const
    {
        static const char* const texts[] = {"Off", "On"};
        // Null for an index outside 0 and 1 is how a missing text is reported; the enumeration
        // test relies on it for index 2.
        return index >= 0 && index < 2 ? texts[index] : nullptr;
    }
};

class ZuPropertyTest : public ClassesRegistered<EnumHolder>, public ObjectFixture
{
public:
    ZuPropertyTest() { m_owner = Make("owner"); }

    template <class T>
    ZuPropertyTemplate<T>* Add(const char* name, int type = -1)
    {
        // The null and zero arguments mean no data type, no referenced property and no initial
        // state; the owner destroys the property.
        auto* property = ZuPropertyTemplate<T>::Create(m_owner, name, nullptr, false, nullptr, 0);
        EXPECT_NE(property, nullptr);
        // -1 stands for "keep the code that T implies", since 0 is itself a valid code.
        if (type >= 0)
            property->SetType(type);
        m_log.Name(property, name);
        return property;
    }

    ZuObject* m_owner;
};

TEST_F(ZuPropertyTest, IdentityAndTypeNames)
{
    auto* property = Add<int>("p");
    EXPECT_TRUE(property->IsA(ZuProperty::ClassId()));
    EXPECT_TRUE(property->IsA(ZuPlug::ClassId()));
    EXPECT_FALSE(property->IsA(ZuObject::ClassId()));
    EXPECT_STREQ(property->GetClassName(), "ZuProperty");
    EXPECT_EQ(property->GetClassTag(), 2);
    EXPECT_EQ(AsProperty(property), property);
    // An object that is not a property gives null instead of a wrong cast.
    EXPECT_EQ(AsProperty(m_owner), nullptr);

    // The position in this table is the type code, so it needs exactly ZuPropertyTypeCount
    // entries, in code order.
    const char* names[] = {"unknown", "int",        "bool",     "float",    "double",   "charptr",
                           "enum",    "ZuTime",     "ZuString", "object",   "event",    "stringlist",
                           "Vector4D", "Vector3D",  "ColorRGB", "ColorRGBA", "Action",  "Reference"};
    for (int code = 0; code < ZuPropertyTypeCount; ++code) {
        EXPECT_STREQ(GetPropertyTypeName(code), names[code]);
        EXPECT_EQ(PropertyTypeFromName(names[code]), code);
    }
    // Names compare with case, so "Double" is not found and falls back to 0, the unknown code,
    // just as null does.
    EXPECT_EQ(PropertyTypeFromName("Double"), 0);
    EXPECT_EQ(PropertyTypeFromName(nullptr), 0);
    EXPECT_STREQ(GetPropertyTypeName(18), "");
    // The name follows the type code and not the storage: this property still holds an int.
    property->SetType(ZuPropertyColorRGB);
    EXPECT_STREQ(property->GetTypeName(), "ColorRGB");

    // Starts one below and ends one above the valid codes 0 to 17, so that both predicates must
    // answer false for codes out of range.
    for (int code = -1; code <= 18; ++code) {
        bool numeric = code == 1 || code == 2 || code == 3 || code == 4 || code == 6 || code == 16;
        EXPECT_EQ(IsNumericPropertyType(code), numeric) << code;
        EXPECT_EQ(IsVectorPropertyType(code), code >= 12 && code <= 15) << code;
    }
}

TEST_F(ZuPropertyTest, NumericAccessTable)
{
    // One row per type, with the results expected from a fixed sequence: SetInt(5),
    // SetDouble(2.9), SetDouble(-2.9), then a write and a read of four doubles. A refused write
    // leaves the value at 0.
    struct Row
    {
        const char* name;
        std::function<ZuProperty*()> make;
        bool setInt;
        // What GetDouble returns after SetInt(5): 5.0 for an int, 1.0 for a bool, 0.0 where the
        // write was refused.
        double afterSetInt;
        bool setDouble;
        // An int truncates 2.9 to 2 and a bool makes it 1. Float and double accept the write, but
        // GetInt does not serve them and returns 0.
        int intAfterSetDouble;
        // Truncation is toward zero, so an int turns -2.9 into -2 and not -3.
        double afterNegative;
        int components; // -1: the array access fails
    };
    // A float cannot hold -2.9 exactly, so the expected value takes the same narrowing before it
    // is compared as a double.
    const double floatNegative = double(float(-2.9));
    const Row rows[] = {
        {"int", [&] { return Add<int>("int"); }, true, 5.0, true, 2, -2.0, 1},
        {"enum", [&] { return Add<int>("enum", 6); }, true, 5.0, true, 2, -2.0, 1},
        {"bool", [&] { return Add<bool>("bool"); }, true, 1.0, true, 1, 1.0, 1},
        {"Action", [&] { return Add<bool>("action", 16); }, true, 1.0, true, 1, 1.0, 1},
        {"float", [&] { return Add<float>("float"); }, false, 0.0, true, 0, floatNegative, 1},
        {"double", [&] { return Add<double>("double"); }, false, 0.0, true, 0, -2.9, 1},
        {"Vector3D", [&] { return Add<ZugeTVector>("vector"); }, false, 0.0, false, 0, 0.0, 3},
        {"ColorRGB", [&] { return Add<ZugeRGBVector>("color"); }, false, 0.0, false, 0, 0.0, 3},
        {"ColorRGBA", [&] { return Add<ZugeRGBAVector>("rgba"); }, false, 0.0, false, 0, 0.0, 4},
        {"Vector4D", [&] { return Add<ZugeVector4>("vector4"); }, false, 0.0, false, 0, 0.0, 4},
        {"string", [&] { return Add<ZuString>("string"); }, false, 0.0, false, 0, 0.0, -1},
        {"time", [&] { return Add<ZuTime>("time"); }, false, 0.0, false, 0, 0.0, -1},
        // A code the value storage cannot serve is refused, never misread.
        {"double as int", [&] { return Add<double>("mismatch", 1); }, false, 0.0, false, 0, 0.0, -1},
    };
    for (const Row& row : rows) {
        // Properties are made only when their row is reached, so each starts from its initial
        // value.
        ZuProperty* property = row.make();
        EXPECT_EQ(property->SetInt(5), row.setInt) << row.name;
        EXPECT_EQ(property->GetDouble(), row.afterSetInt) << row.name;
        EXPECT_EQ(property->SetDouble(2.9), row.setDouble) << row.name;
        EXPECT_EQ(property->GetInt(), row.intAfterSetDouble) << row.name;
        property->SetDouble(-2.9);
        EXPECT_EQ(property->GetDouble(), row.afterNegative) << row.name;

        const double in[4] = {1.5, 2.5, 3.5, 4.5};
        double out[4] = {9, 9, 9, 9};
        EXPECT_EQ(property->SetDoubleArray(in), row.components >= 0) << row.name;
        EXPECT_EQ(property->GetDoubleArray(out), row.components >= 0) << row.name;
        for (int i = 0; i < 4; ++i) {
            // A single-component type converts in[0] its own way, so its result is compared with
            // GetDouble; vectors must return the input unchanged. Slots past the component count
            // keep their 9, and with -1 that means all four: a refused read writes nothing.
            double expected = i < row.components ? (row.components == 1 ? property->GetDouble() : in[i]) : 9.0;
            EXPECT_EQ(out[i], expected) << row.name << " component " << i;
        }
    }
}

TEST_F(ZuPropertyTest, ValueTexts)
{
    ZuObject* target = Make("target", "ns:obj");
    auto* enumerated = Add<int>("enum", ZuPropertyEnum);
    // The argument true creates the list when there is none yet; its entries are numbered from 0,
    // so value 1 reads "One".
    ZuStringList* texts = enumerated->GetEnumList(true);
    ASSERT_NE(texts, nullptr);
    texts->Add("Zero");
    texts->Add("One");
    auto* list = Add<ZuObject*>("list");
    // This flag alone makes the empty property read "ObjectList!" where the one named "none" reads
    // "Object!".
    list->GetFlags()->SetFlag(ZuPropertyFlags::ObjectList, true);
    ZuTime second(ZuTimeTicksPerSecond);
    char timeText[ZuTimeStringSize];
    // The expected text is built with the time class itself, so the test pins the format arguments
    // and not a literal.
    second.GetTimeString(timeText, sizeof timeText, 5, 0, 2);
    // A writable array, because the property's value type is char* and not const char*.
    char chars[] = "abc";
    // A bare ZuProperty without typed storage: even with an int code it has no value to give and
    // reads as "0".
    auto* plain = Make<ZuProperty>("plain");
    plain->SetType(ZuPropertyInt);

    struct Row
    {
        ZuProperty* property;
        // Run just before the text is read; an empty function leaves the property at its initial
        // value.
        std::function<void()> set;
        std::string text;
    };
    auto* i = Add<int>("i");
    auto* b = Add<bool>("b");
    auto* action = Add<bool>("action", ZuPropertyAction);
    auto* d = Add<double>("d");
    auto* f = Add<float>("f");
    auto* c = Add<char*>("c");
    auto* nullText = Add<char*>("null text");
    auto* t = Add<ZuTime>("t");
    auto* s = Add<ZuString>("s");
    auto* o = Add<ZuObject*>("o");
    auto* none = Add<ZuObject*>("none");
    auto* rgb = Add<ZugeRGBVector>("rgb");
    auto* rgba = Add<ZugeRGBAVector>("rgba");
    auto* v = Add<ZugeTVector>("v");
    auto* reference = Add<ZuProperty*>("ref");
    const Row rows[] = {
        {i, [&] { i->Set(42); }, "42"},
        {b, [&] { b->Set(true); }, "True"},
        {action, [&] { action->Set(false); }, "False"},
        {d, [&] { d->Set(1.5); }, "1.500000"},
        {f, [&] { f->Set(0.25f); }, "0.250000"},
        {c, [&] { c->Set(chars); }, "abc"},
        {nullText, [] {}, ""},
        {enumerated, [&] { enumerated->Set(1); }, "One"},
        {t, [&] { t->Set(second); }, timeText},
        {s, [&] { s->Set(ZuString("hello")); }, "hello"},
        {o, [&] { o->Set(target); }, "ns:obj"},
        {none, [] {}, "Object!"},
        {list, [] {}, "ObjectList!"},
        {rgb, [&] { rgb->Set(ZugeRGBVector(0.5, 0.25, 1.0)); }, "{0.500000,0.250000,1.000000}"},
        {rgba, [&] { rgba->Set(ZugeRGBAVector(1, 2, 3, 4)); }, "{1.000000,2.000000,3.000000,4.000000}"},
        {v, [&] { v->Set(ZugeTVector(1, -2, 3)); }, "{1.000000,-2.000000,3.000000}"},
        {reference, [] {}, "?"},
        {plain, [] {}, "0"},
    };
    for (const Row& row : rows) {
        row.set();
        EXPECT_STREQ(PropertyValueToText(row.property), row.text.c_str()) << row.property->GetName();
    }
    // The list has two entries, so 5 has no text: the result is an empty string, not null and not
    // the number.
    enumerated->Set(5);
    EXPECT_STREQ(PropertyValueToText(enumerated), "");
    // An event code has no text form and gives "?", the same answer as a null property.
    plain->SetType(ZuPropertyEventType);
    EXPECT_STREQ(PropertyValueToText(plain), "?");
    EXPECT_STREQ(PropertyValueToText(nullptr), "?");
}

TEST_F(ZuPropertyTest, RenameNaming)
{
    auto* renamed = Add<int>("renamed");
    // Quotation marks are removed even when no unique name is asked for.
    renamed->Rename("a\"b\"c", false);
    EXPECT_STREQ(renamed->GetName(), "abc");
    EXPECT_TRUE(renamed->GetFlagWord() & ZuPropertyFlags::OwnedName);

    // Names already taken in the owner, which the cases below collide with.
    Add<int>("Size");
    Add<int>("Size 1");
    Add<int>("Take5");
    Add<int>("Name");
    Add<int>("1");
    Add<int>("Take999999999999999999999");
    Add<int>("Run9");
    Add<int>("Run10");
    // Blanks at both ends are trimmed first. A taken name without a number gets a space and the
    // first free one: "Size 1" exists, so "Size" becomes "Size 2". A name ending in digits counts
    // up in place, passing taken ones: "Run9" skips "Run10" and becomes "Run11". Three blanks trim
    // to nothing and yield a bare number, "2", because "1" is taken. The long run of nines exceeds
    // any 64-bit integer, so the carry must work on the digits themselves.
    const struct
    {
        const char* text;
        const char* unique;
    } cases[] = {
        {"Size", "Size 2"},
        {"Take5", "Take6"},
        {"  Name  ", "Name 1"},
        {"   ", "2"},
        {"Fresh", "Fresh"},
        {"  Fresh ", "Fresh"},
        {"Take999999999999999999999", "Take1000000000000000000000"},
        {"Run9", "Run11"},
        // The property's own name is no clash.
        {"abc", "abc"},
    };
    for (const auto& c : cases) {
        // Restores the starting name so that no case depends on the result of the one before; it
        // also sets up the last case, which asks for the name already held.
        renamed->Rename("abc", false);
        renamed->Rename(c.text, true);
        EXPECT_STREQ(renamed->GetName(), c.unique) << c.text;
    }
}

TEST_F(ZuPropertyTest, RenameRefusedByTheOwner)
{
    struct Refusing : ZuObject
    {
        bool NotifyState(const ZuNotifyChain* chain, int code, ZuPlug* plug, const void* a, const void* b,
                         const void* c) override
        {
            // Answers false to the renaming code without calling the base, and passes the other
            // codes on so the object otherwise behaves normally.
            return code != ZuStateRenaming && ZuObject::NotifyState(chain, code, plug, a, b, c);
        }
    };
    Refusing* owner = Make<Refusing>("refusing");
    auto* property = ZuPropertyTemplate<int>::Create(owner, "kept", nullptr, false, nullptr, 0);
    // The owner is asked before the name changes, so a refusal leaves the old name whole.
    property->Rename("lost", false);
    EXPECT_STREQ(property->GetName(), "kept");
}

TEST_F(ZuPropertyTest, CloneNamingAndTypes)
{
    auto* offset = Add<double>("Offset");
    Add<double>("Offset 0");
    offset->SetLimits(-5.0, 5.0);
    offset->SetLabel("Shown");
    offset->Set(3.0);
    // Cloning into the same owner needs a new name. "Offset" and "Offset 0" are both taken, so the
    // clone is "Offset 0 1".
    ZuProperty* clone = offset->CloneProperty(m_owner);
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetName(), "Offset 0 1");
    EXPECT_EQ(clone->GetType(), ZuPropertyDouble);
    EXPECT_EQ(clone->GetMinLimit(), -5.0);
    EXPECT_EQ(clone->GetMaxLimit(), 5.0);
    // Type and limits are copied, but the value 3.0 and the label are not: the clone starts at 0
    // with no label.
    EXPECT_EQ(clone->GetDouble(), 0.0);
    EXPECT_EQ(clone->GetLabel(), nullptr);
    EXPECT_EQ(clone->GetOwnerObject(), m_owner);

    ZuObject* other = Make("other");
    struct
    {
        int type;
        std::function<ZuProperty*()> make;
        // Usually the source's code. A character pointer, 5, comes back as a ZuString, 8, and a
        // float cannot be cloned.
        int cloneType; // -1: no clone
    } cases[] = {
        {5, [&] { return Add<char*>("chars"); }, 8},
        {6, [&] { return Add<int>("enum", 6); }, 6},
        {16, [&] { return Add<bool>("action", 16); }, 16},
        {15, [&] { return Add<ZugeRGBAVector>("rgba"); }, 15},
        {3, [&] { return Add<float>("float"); }, -1},
        {12, [&] { return Add<ZugeVector4>("v4"); }, 12},
    };
    for (auto& c : cases) {
        ZuProperty* source = c.make();
        // The other object has no property of that name yet, so the clone can keep the source's
        // name.
        ZuProperty* copy = source->CloneProperty(other);
        if (c.cloneType < 0) {
            EXPECT_EQ(copy, nullptr) << c.type;
            continue;
        }
        ASSERT_NE(copy, nullptr) << c.type;
        EXPECT_EQ(copy->GetType(), c.cloneType);
        EXPECT_STREQ(copy->GetName(), source->GetName());
    }

    auto* user = ZuPropertyTemplate<int>::Create(m_owner, "user", nullptr, true, nullptr, 0);
    EXPECT_TRUE(user->CloneProperty(other)->IsUserProperty());
    auto* reference = ZuPropertyTemplate<ZuProperty*>::Create(m_owner, "ref", nullptr, false, offset, 0);
    reference->SetType(ZuPropertyReference);
    ZuProperty* cloned = reference->CloneProperty(other);
    ASSERT_NE(cloned, nullptr);
    // The clone refers to the same property as its source; the target itself is not cloned.
    EXPECT_EQ(cloned->GetReferencedProperty(), offset);

    // The double cloned without trouble above; with this flag set, no clone is made.
    offset->GetFlags()->SetFlag(ZuPropertyFlags::Animatable, true);
    EXPECT_EQ(offset->CloneProperty(other), nullptr);
    // A clone needs an owner, although Create accepts a null one.
    EXPECT_EQ(user->CloneProperty(nullptr), nullptr);
}

TEST_F(ZuPropertyTest, EnumTexts)
{
    EnumHolder* holder = Make<EnumHolder>("holder");
    auto* state = ZuPropertyTemplate<int>::Create(holder, "state", nullptr, false, nullptr, 0);
    state->SetType(ZuPropertyEnum);
    // Setting the callback also raises the EnumTextCallback flag, and clearing it further down
    // drops the flag again.
    state->GetFlags()->SetEnumTextCallback(&EnumHolder::StateText);
    EXPECT_TRUE(state->GetFlagWord() & ZuPropertyFlags::EnumTextCallback);
    EXPECT_STREQ(state->GetEnumText(1), "On");
    EXPECT_EQ(state->GetEnumText(2), nullptr);
    // While the callback supplies the texts no list is created, even on request.
    EXPECT_EQ(state->GetEnumList(true), nullptr);
    state->Set(0);
    EXPECT_STREQ(PropertyValueToText(state), "Off");

    // A user property reads its own list, even with a callback.
    state->GetFlags()->SetFlag(ZuPropertyFlags::UserDefined, true);
    EXPECT_EQ(state->GetEnumText(0), nullptr);
    state->GetFlags()->SetFlag(ZuPropertyFlags::UserDefined, false);

    // The callback is a member of EnumHolder: another owner never gets it called.
    ASSERT_TRUE(m_owner->AttachProperty(state));
    EXPECT_EQ(state->GetEnumText(1), nullptr);
    ASSERT_TRUE(holder->AttachProperty(state));
    holder->AddProperty(state);
    EXPECT_STREQ(state->GetEnumText(1), "On");

    state->GetFlags()->SetEnumTextCallback(nullptr);
    EXPECT_FALSE(state->GetFlagWord() & ZuPropertyFlags::EnumTextCallback);
    // With false the call only looks, and there is no list yet; the next call, with true, makes
    // one.
    EXPECT_EQ(state->GetEnumList(false), nullptr);
    ZuStringList* list = state->GetEnumList(true);
    ASSERT_NE(list, nullptr);
    list->Add("First");
    EXPECT_STREQ(state->GetEnumText(0), "First");
    EXPECT_EQ(state->GetEnumText(-1), nullptr);
}

TEST_F(ZuPropertyTest, LimitsAndStateNotify)
{
    m_log.Watch(m_owner, "owner");
    auto* p = Add<double>("p");
    // Empties the log of whatever creating the property recorded.
    Take();
    EXPECT_TRUE(p->SetLimits(0.0, 100.0));
    EXPECT_EQ(Take(), Lines{});
    EXPECT_TRUE(p->SetLimits(1.0, 2.0));
    // Repeats the maximum already set, so it succeeds without a notification. That is why these
    // three calls leave two entries.
    EXPECT_TRUE(p->SetMaxLimit(2.0));
    EXPECT_TRUE(p->SetMinLimit(-1.0));
    EXPECT_EQ(Take(), (Lines{"state 31 p", "state 31 p"}));
    p->SetStateFlag(ZuProperty::StateNotStored, true);
    // State flags differ from limits here: setting a flag that is already set notifies again.
    p->SetStateFlag(ZuProperty::StateNotStored, true);
    EXPECT_EQ(Take(), (Lines{"state 31 p", "state 31 p"}));
    p->SetEnabled(false);
    EXPECT_FALSE(p->IsEnabled());
    // True when at least one bit of the mask is set: StateDisabled is, StateAnimated is not.
    EXPECT_TRUE(p->IsStateFlagSet(ZuProperty::StateDisabled | ZuProperty::StateAnimated));
    // Replaces the whole state word, which clears both the disabled and the not-stored bits.
    p->SetState(ZuProperty::StateAnimated);
    EXPECT_TRUE(p->IsAnimated());
    EXPECT_TRUE(p->IsEnabled());
    p->SetStateFlag32(true);
    EXPECT_EQ(p->GetState(), ZuProperty::StateAnimated | ZuProperty::StateReadOnly);
    // One notification each for SetEnabled, SetState and SetStateFlag32.
    EXPECT_EQ(Take().size(), 3u);

    p->SetLabel("Label");
    EXPECT_STREQ(p->GetLabel(), "Label");
    // An empty label counts as none and reads back as null.
    p->SetLabel("");
    EXPECT_EQ(p->GetLabel(), nullptr);
}

TEST_F(ZuPropertyTest, DataTypeConversions)
{
    // Several data types share a code: Number, Real and Visibility all give 4. The matrix types
    // exist but have no property code, so they give 0.
    const struct
    {
        const char* name;
        int code;
    } cases[] = {
        {"Action", 16},  {"Trigger", 16},       {"Bool", 2},       {"Integer", 1},      {"Color", 14},
        {"ColorAndAlpha", 15}, {"Enum", 6},     {"Time", 7},       {"Number", 4},       {"Real", 4},
        {"Visibility", 4}, {"Lcl Translation", 13}, {"Vector", 13}, {"Vector4", 12},  {"Quaternion", 12},
        {"Matrix", 0},   {"Matrix Rotation", 0},
    };
    for (const auto& c : cases) {
        ZuDataType* type = FindDataType(c.name);
        ASSERT_NE(type, nullptr) << c.name;
        EXPECT_EQ(DataTypeToPropertyType(type), c.code) << c.name;
    }
    EXPECT_EQ(DataTypeToPropertyType(nullptr), 0);

    // The way back yields one data type per code, so a round trip can change the type: Real
    // becomes 4 and returns as Number.
    const struct
    {
        int code;
        const char* name;
    } reverse[] = {
        {16, "Action"}, {2, "Bool"}, {1, "Integer"}, {14, "Color"}, {15, "ColorAndAlpha"}, {6, "Enum"},
        {7, "Time"},    {4, "Number"}, {13, "Vector"}, {12, "Vector4"},
    };
    for (const auto& r : reverse) {
        ZuDataType* type = PropertyTypeToDataType(r.code);
        ASSERT_NE(type, nullptr) << r.code;
        EXPECT_STREQ(type->GetName(), r.name);
    }
    for (int code : {0, 3, 5, 8, 9, 10, 11, 17, 18})
        EXPECT_EQ(PropertyTypeToDataType(code), nullptr) << code;

    auto* d = Add<double>("d");
    EXPECT_EQ(d->GetDataType(), FindDataType("Number"));
    // An explicitly set data type is reported as it is, even a vector type on a property that
    // stores a double.
    d->SetDataType(FindDataType("Lcl Translation"));
    EXPECT_EQ(d->GetDataType(), FindDataType("Lcl Translation"));
    // Not every type starts with a data type: an int reports none, although code 1 converts to
    // Integer.
    EXPECT_EQ(Add<int>("i")->GetDataType(), nullptr);
    EXPECT_EQ(Add<ZugeRGBVector>("c")->GetDataType(), FindDataType("Color"));
}

TEST_F(ZuPropertyTest, PropertyConnectionsCounted)
{
    auto* p = Add<double>("p");
    auto* a = Add<double>("a");
    auto* b = Add<double>("b");
    ZuPlug* plug = CreatePlug();
    ASSERT_TRUE(a->ConnectSrc(p));
    // Connected between the two properties so that an ordinary plug sits in the middle of p's
    // destinations.
    ASSERT_TRUE(plug->ConnectSrc(p));
    ASSERT_TRUE(b->ConnectSrc(p));
    EXPECT_EQ(p->GetDestinationCount(), 2);
    EXPECT_EQ(GetDestinationProperty(p, 0), a);
    // Indices count properties only: b is 1, not 2, because the plug is skipped.
    EXPECT_EQ(GetDestinationProperty(p, 1), b);
    EXPECT_EQ(GetDestinationProperty(p, 2), nullptr);
    EXPECT_EQ(GetSourceProperty(a, 0), p);
    EXPECT_EQ(GetSourceProperty(a, -1), nullptr);
    EXPECT_EQ(GetSourceProperty(nullptr, 0), nullptr);
    // A property that refers to nothing else resolves to itself, so callers need no null check in
    // that case.
    EXPECT_EQ(p->GetReferencedProperty(), p);
    // The plug was made without an owner, so the test has to destroy it.
    plug->Destroy();
}

} // namespace

/*
 * Checks how scene objects build, strip and copy their names, and how they keep their custom
 * property handles. The name tests run tables of inputs through KindObject, whose kind number
 * decides the prefix, and through the free functions that should give the same text. The handle
 * tests read KindObject's m_log, where an accepted addition or removal leaves a line, so a call
 * that changes nothing shows as a missing line. Objects and handles refer to each other without
 * ownership, so either may be destroyed first.
 */
#include "scene/ZuMoxObject.h"

#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace scenetest;

namespace {

using Lines = std::vector<std::string>;

// Crosses every kind with every input and expects the object and MakeObjectName to agree on the
// full name. SetName must leave the initial name as the constructor got it.
TEST(ZuMoxObjectTest, SetNamePutsTheKindsPrefixBeforeThePlainName)
{
    // Several kinds share a prefix, so a prefix doesn't identify a kind. Numbers that are no kind,
    // here 0, 99 and -1, get an empty prefix like the generic kind.
    const struct
    {
        int type;
        const char* prefix;
    } kinds[] = {
        {eMoxObjectNode, "Model::"},           {eMoxObjectTexture, "Texture::"},
        {eMoxObjectMaterial, "Material::"},    {eMoxObjectVideoKind4, "Video::"},
        {eMoxObjectVideo, "Video::"},          {eMoxObjectConstraintKind6, "Constraint::"},
        {eMoxObjectMarkerSet, "MarkerSet::"},  {eMoxObjectCharacter, "Constraint::"},
        {eMoxObjectCharacterPose, "Pose::"},   {eMoxObjectGeneric, ""},
        {eMoxObjectPose, "Pose::"},            {eMoxObjectControlSetPlug, "ControlSetPlug::"},
        {eMoxObjectConstraint, "Constraint::"}, {0, ""},
        {99, ""},                              {-1, ""},
    };
    // Only the text up to the first "::" is dropped, so "A::B::C" keeps "B::C". Input that leaves
    // nothing falls back to "Name". A material given "Texture::Wood" thus becomes
    // "Material::Wood".
    const struct
    {
        const char* input;
        const char* plain;
    } inputs[] = {{"Cube", "Cube"}, {"Texture::Wood", "Wood"}, {"A::B::C", "B::C"},
                  {"", "Name"},     {"::", "Name"},            {nullptr, "Name"}};
    for (const auto& kind : kinds) {
        EXPECT_EQ(std::string(KindObject::BuildNamePrefix(kind.type)), kind.prefix) << kind.type;
        for (const auto& in : inputs) {
            KindObject object(kind.type, "Initial");
            object.SetName(in.input);
            std::string expected = std::string(kind.prefix) + in.plain;
            EXPECT_EQ(std::string(object.GetName()), expected) << kind.type << " " << (in.input ? in.input : "null");
            EXPECT_STREQ(object.GetInitialName(), "Initial");
            EXPECT_EQ(std::string(object.GetNamePrefix()), kind.prefix);
            EXPECT_EQ(std::string(MakeObjectName(kind.prefix, in.input)), expected);
        }
    }
    // A null prefix works like an empty one: the input still loses its own prefix, and nothing is
    // put in its place.
    EXPECT_EQ(std::string(MakeObjectName(nullptr, "Deformer::Skin")), "Skin");
    EXPECT_EQ(std::string(MakeObjectName("", "Deformer::Skin")), "Skin");
}

// Names come from files: any length, each result its own text.
TEST(ZuMoxObjectTest, StripObjectNamePrefixKeepsWhatFollowsTheFirstSeparator)
{
    const std::string longName(300, 'n');
    const struct
    {
        // A single colon is no separator, so "A:B" stays whole. Unlike SetName, stripping
        // "Model::" gives an empty text and not "Name".
        std::string input;
        std::string stripped;
    } cases[] = {
        {"Cube", "Cube"},           {"::Cube", "Cube"},
        {"A::B::C", "B::C"},        {"Model::", ""},
        {"", ""},                   {"A:B", "A:B"},
        {"Model::" + longName, longName},
        {longName + "::" + longName, longName},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(StripObjectNamePrefix(c.input.c_str())), c.stripped) << c.input;
    EXPECT_EQ(std::string(StripObjectNamePrefix(nullptr)), "");
    // Both results are taken before either is read. If the calls shared one buffer that the
    // results pointed into, the first would read "Second" by then.
    ZuString first = StripObjectNamePrefix("Model::First");
    ZuString second = StripObjectNamePrefix("Model::Second");
    EXPECT_EQ(std::string(first), "First");
    EXPECT_EQ(std::string(second), "Second");
}

// Compares two ways of stripping. The object's own method cuts after the first "::", whichever
// prefix stands there, but leaves the name of a generic object whole. The static one keeps only
// what follows the last colon, single or double.
TEST(ZuMoxObjectTest, NamesWithoutPrefixes)
{
    const struct
    {
        int type;
        const char* name;
        const char* withoutPrefix;
    } cases[] = {
        {eMoxObjectNode, "Model::Cube", "Cube"},
        {eMoxObjectNode, "Material::Red", "Red"},
        {eMoxObjectNode, "Cube", "Cube"},
        {eMoxObjectNode, "A::B::C", "B::C"},
        {eMoxObjectNode, "Model::Model::X", "Model::X"},
        {eMoxObjectMaterial, "Model::Red", "Red"},
        {eMoxObjectGeneric, "Deformer::Skin", "Deformer::Skin"},
        {eMoxObjectNode, "", ""},
    };
    for (const auto& c : cases) {
        KindObject object(c.type, c.name);
        EXPECT_EQ(std::string(object.GetNameWithoutPrefix()), c.withoutPrefix) << c.name;
    }
    const struct
    {
        const char* text;
        const char* plain;
    } any[] = {{"A::B::C", "C"}, {"Cube", "Cube"}, {"ns:Cube", "Cube"}, {"A:", ""}, {"", ""}, {nullptr, ""}};
    for (const auto& c : any)
        EXPECT_EQ(std::string(ZuMoxObject::GetNameWithoutAnyPrefix(c.text)), c.plain) << (c.text ? c.text : "null");
}

TEST(ZuMoxObjectTest, InitialNamesAndCopiesAcrossKinds)
{
    KindObject node(eMoxObjectNode, "Model::Start");
    // Sets both names and adds no prefix, so the current name stays "Cube" until SetName puts
    // "Model::" before it.
    node.SetInitialName("Cube");
    EXPECT_STREQ(node.GetName(), "Cube");
    EXPECT_STREQ(node.GetInitialName(), "Cube");
    node.SetName("Cube");
    EXPECT_STREQ(node.GetName(), "Model::Cube");
    EXPECT_STREQ(node.GetInitialName(), "Cube");

    KindObject material(eMoxObjectMaterial, "Material::Red");
    // Copying from another kind changes neither name, and neither does copying from null. The call
    // still returns the target.
    EXPECT_EQ(node.CopyName(&material), &node);
    EXPECT_STREQ(node.GetName(), "Model::Cube");
    EXPECT_STREQ(node.GetInitialName(), "Cube");
    EXPECT_EQ(node.CopyName(nullptr), &node);

    KindObject other(eMoxObjectNode, "Other");
    other.SetName("Sphere");
    // Between objects of one kind both names are copied: the current "Model::Sphere" and the
    // initial "Other".
    node.CopyName(&other);
    EXPECT_STREQ(node.GetName(), "Model::Sphere");
    EXPECT_STREQ(node.GetInitialName(), "Other");
    node.SetTag(-7);
    EXPECT_EQ(node.GetTag(), -7);
    EXPECT_EQ(KindObject(1, "x").GetTag(), 0);
}

// The kind is compared whole and without regard to case. "Clusters" is no match and gets the
// general prefix, as empty and null do.
TEST(ZuMoxObjectTest, DeformerPrefixByKind)
{
    const struct
    {
        const char* kind;
        const char* prefix;
    } cases[] = {{"Cluster", "SubDeformer::"}, {"cluster", "SubDeformer::"}, {"CLUSTER", "SubDeformer::"},
                 {"Skin", "Deformer::"},       {"Clusters", "Deformer::"},   {"", "Deformer::"},
                 {nullptr, "Deformer::"}};
    for (const auto& c : cases)
        EXPECT_STREQ(GetDeformerNamePrefix(c.kind), c.prefix) << (c.kind ? c.kind : "null");
}

TEST(ZuMoxObjectTest, HandleListKeepsEachHandleOnceAndTellsEachChange)
{
    KindObject object(eMoxObjectNode, "Model::A");
    KindObject stranger(eMoxObjectNode, "Model::B");
    ZuMoxCustomProperty a(nullptr, "a", eCustomReal, "", ZuMoxCustomProperty::eFlagAnimatable);
    ZuMoxCustomProperty b(nullptr, "b", eCustomBool, "", ZuMoxCustomProperty::eFlagUser);
    ZuMoxCustomProperty c(nullptr, "c", eCustomBool, "", 3);
    ZuMoxCustomProperty d(nullptr, "d", eCustomBool, "", ZuMoxCustomProperty::eFlagThird);

    // The repeated and the null addition must leave neither an entry nor a log line, so six calls
    // give four lines.
    object.AddCustomProperty(&a);
    object.AddCustomProperty(&a);
    object.AddCustomProperty(nullptr);
    object.AddCustomProperty(&b);
    object.AddCustomProperty(&c);
    object.AddCustomProperty(&d);
    EXPECT_EQ(object.m_log, (Lines{"added a", "added b", "added c", "added d"}));
    ASSERT_EQ(object.GetCustomPropertyCount(), 4);
    EXPECT_EQ(object.GetCustomProperty(0), &a);
    EXPECT_EQ(object.GetCustomProperty(3), &d);
    EXPECT_EQ(object.GetCustomProperty(4), nullptr);
    EXPECT_EQ(object.GetCustomProperty(-1), nullptr);
    // Handle c was made with flags 3, so it counts under both 1 and 2. That is why the three
    // counts add up to five for four handles.
    EXPECT_EQ(object.GetCustomPropertyCountWithFlag(1), 2);
    EXPECT_EQ(object.GetCustomPropertyCountWithFlag(2), 2);
    EXPECT_EQ(object.GetCustomPropertyCountWithFlag(4), 1);
    EXPECT_EQ(object.FindCustomProperty("c"), &c);
    EXPECT_EQ(object.FindCustomProperty("C"), nullptr);
    EXPECT_EQ(object.FindCustomProperty(nullptr), nullptr);
    EXPECT_EQ(object.FindCustomPropertyByProperty(nullptr), nullptr);

    object.m_log.clear();
    // Only the first of these calls finds its handle listed. The stranger never held a, so its
    // call must not take a off the other object either.
    object.RemoveCustomProperty(&b);
    object.RemoveCustomProperty(&b);
    object.RemoveCustomProperty(nullptr);
    stranger.RemoveCustomProperty(&a);
    EXPECT_EQ(object.m_log, Lines{"removed b"});
    EXPECT_TRUE(stranger.m_log.empty());
    EXPECT_EQ(object.GetCustomPropertyCount(), 3);
    // Removal closes the gap: c moves from index 2 to 1.
    EXPECT_EQ(object.GetCustomProperty(1), &c);
    // A handle may show on several objects.
    stranger.AddCustomProperty(&a);
    EXPECT_EQ(stranger.GetCustomPropertyCount(), 1);
    EXPECT_EQ(object.GetCustomPropertyCount(), 3);
}

// Links two objects with two handles crosswise, then destroys a handle while both objects live,
// and an object while a handle lives.
TEST(ZuMoxObjectTest, HandlesAndObjectsForgetEachOtherWhicheverGoesFirst)
{
    auto handle = std::make_unique<ZuMoxCustomProperty>(nullptr, "h", eCustomReal, "", 0);
    auto kept = std::make_unique<ZuMoxCustomProperty>(nullptr, "k", eCustomReal, "", 0);
    auto first = std::make_unique<KindObject>(eMoxObjectNode, "Model::First");
    KindObject second(eMoxObjectNode, "Model::Second");
    first->AddCustomProperty(handle.get());
    first->AddCustomProperty(kept.get());
    second.AddCustomProperty(handle.get());
    second.AddCustomProperty(kept.get());
    second.m_log.clear();

    // The handle leaves both lists, without a removal call.
    handle.reset();
    EXPECT_EQ(first->GetCustomPropertyCount(), 1);
    EXPECT_EQ(second.GetCustomPropertyCount(), 1);
    EXPECT_EQ(second.GetCustomProperty(0), kept.get());
    EXPECT_TRUE(second.m_log.empty());

    // The object goes first: the handle no longer lists it.
    first.reset();
    // If the handle still listed the destroyed object, this removal or the reset below could reach
    // freed memory.
    second.RemoveCustomProperty(kept.get());
    EXPECT_EQ(second.m_log, Lines{"removed k"});
    kept.reset();
    EXPECT_EQ(second.GetCustomPropertyCount(), 0);
}

} // namespace

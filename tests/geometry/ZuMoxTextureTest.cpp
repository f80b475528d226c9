/*
 * Exercises textures created by the manager, along with the property holder, take curves, video
 * clips and scene contents tied to them. A setting is usually written through the texture and read
 * back both from the texture and from its holder's properties, because the two must agree.
 * Placement values also live in the curves of the default take. Connecting holders is what carries
 * file names between clips and textures and brings both into a node's content, so the later tests
 * build small graphs of connections and look at what travelled along them.
 */
#include "geometry/ZuMoxTexture.h"

#include "AppearanceFixture.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxTextureError.h"
#include "geometry/ZuMoxVideo.h"
#include "scene/ZuMoxSdkManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace appearancetest;

namespace {

using Rows = std::vector<std::string>;

// Adds short ways to create textures and clips and to read a property without going through the
// texture's own getters, so that a test can see both sides of a setting.
class TextureTest : public AppearanceTest
{
protected:
    // Calls without a name yield distinct textures that share the name "Wood", which the test of
    // scene contents uses to make a twin.
    ZuMoxTexture* Texture(const char* name = "Wood") { return m_manager->CreateTexture(name); }
    ZuMoxVideo* Video(const char* name = "Clip") { return m_manager->CreateVideo(name); }
    // The clip as a source of the texture's holder.
    static void Connect(ZuMoxVideo* video, ZuMoxTexture* texture)
    {
        // The texture's holder is the destination and the clip's the source; the other way round
        // would be a different connection. A refused connection is recorded as a failure but does
        // not stop the test.
        EXPECT_TRUE(texture->GetPropertyHandler()->ConnectSrc(video->GetPropertyHandler()));
    }
    // The value is the index into the texts of "CurrentMappingType", so 0 is UV and 10 is None. It
    // is not the code GetMappingType returns.
    static int Unified(ZuMoxTexture* texture) { return int(texture->GetProperties()->m_currentMappingType.Get()); }
    static ZugeTVector PropertyVector(ZuMoxTexture* texture, const char* name)
    {
        // The slots start at 0, so a component the property does not write reads as 0. The
        // property must exist, as the result of the lookup is used unchecked.
        double values[4] = {};
        texture->GetPropertyHandler()->FindProperty(name)->GetDoubleArray(values);
        return ZugeTVector(values);
    }
};

TEST_F(TextureTest, HolderMakesThePlacementFirstThenDeclaresTheSettings)
{
    ZuMoxTexture* texture = Texture();
    ASSERT_NE(texture, nullptr);
    ZuMoxPropertyHandler* holder = texture->GetPropertyHandler();
    EXPECT_TRUE(holder->IsA(ZuMoxTextureProperties::ClassId()));
    EXPECT_STREQ(holder->GetClassName(), "ZuMoxTextureProperties");
    // The holder's class hangs directly below the general property handler.
    EXPECT_EQ(GetClassIdRecord(ZuMoxTextureProperties::ClassId())->m_parent, ZuMoxPropertyHandler::ClassRecord());
    // The rows are compared as an ordered list, so a property that is added, renamed or declared
    // at another place fails here. The four placement properties come first and carry "A+" in
    // their rows, which the eleven settings after them lack. Scaling and alpha start at 1, the
    // other placement values at 0.
    EXPECT_EQ(PropertyRows(holder), (Rows{
                                        "Translation 13 A+ {0.000000,0.000000,0.000000}",
                                        "Rotation 13 A+ {0.000000,0.000000,0.000000}",
                                        "Scaling 13 A+ {1.000000,1.000000,1.000000}",
                                        "Texture alpha 4 A+ 1.000000",
                                        "TextureTypeUse 6  Color",
                                        "CurrentTextureBlendMode 6  Additive",
                                        "UseMaterial 2  False",
                                        "UseMipMap 2  False",
                                        "CurrentMappingType 6  UV",
                                        "UVSwap 2  False",
                                        "WrapModeU 6  Repeat",
                                        "WrapModeV 6  Repeat",
                                        "TextureRotationPivot 13  {0.000000,0.000000,0.000000}",
                                        "TextureScalingPivot 13  {0.000000,0.000000,0.000000}",
                                        "VideoProperty 9  ObjectList!",
                                    }));
    for (const char* name : {"Translation", "Rotation", "Scaling"})
        EXPECT_STREQ(holder->FindProperty(name)->GetDataType()->GetName(), "Vector") << name;
    EXPECT_STREQ(holder->FindProperty("Texture alpha")->GetDataType()->GetName(), "Number");
    EXPECT_TRUE(holder->FindProperty("VideoProperty")->IsObjectList());

    // The default take has a curve for each placement component. The first number in brackets
    // agrees with the property defaults above: 1 for scaling and alpha, 0 for translation and
    // rotation.
    EXPECT_EQ(TakeRows(texture->GetDefaultTakeNode()), (Rows{
                                                           "Translation Translation 1",
                                                           "  X - 0 [0 1 0 0]",
                                                           "  Y - 0 [0 0 1 0]",
                                                           "  Z - 0 [0 0 0 1]",
                                                           "Rotation Rotation 2",
                                                           "  X - 0 [0 1 0 0]",
                                                           "  Y - 0 [0 0 1 0]",
                                                           "  Z - 0 [0 0 0 1]",
                                                           "Scaling Scaling 3",
                                                           "  X - 0 [1 1 0 0]",
                                                           "  Y - 0 [1 0 1 0]",
                                                           "  Z - 0 [1 0 0 1]",
                                                           "Alpha Number 1 [1 0.75 0 0]",
                                                       }));

    // Each enumeration's texts, and none past the last.
    const struct
    {
        const char* property;
        // The position of a text is the value stored in the property, so reordering a list would
        // change the meaning of stored values.
        std::vector<std::string> texts;
    } enums[] = {
        {"TextureTypeUse",
         {"Color", "Spherical Reflection Map", "Sphere Map", "Shadow Map", "Light Map", "Bump Map (NormalMap)"}},
        {"CurrentTextureBlendMode", {"Translucent", "Additive", "Modulate", "Modulate2"}},
        {"CurrentMappingType",
         {"UV", "Z", "X", "Y", "Spherical", "Cylindrical", "Environment", "Projection", "Box", "Face", "None"}},
        {"WrapModeU", {"Repeat", "Clamp"}},
        {"WrapModeV", {"Repeat", "Clamp"}},
    };
    for (const auto& e : enums) {
        ZuProperty* property = holder->FindProperty(e.property);
        for (size_t i = 0; i < e.texts.size(); ++i)
            EXPECT_EQ(property->GetEnumText(int(i)), e.texts[i]) << e.property;
        // For a wrap mode the texts are at 0 and 1, so index 2 must give null, as must -1. A
        // caller can walk the texts until it meets null.
        EXPECT_EQ(property->GetEnumText(int(e.texts.size())), nullptr) << e.property;
        EXPECT_EQ(property->GetEnumText(-1), nullptr) << e.property;
    }
}

TEST_F(TextureTest, ANewTextureAndItsNames)
{
    ZuMoxTexture* texture = Texture();
    // The given name gets the "Texture::" prefix.
    EXPECT_STREQ(texture->GetName(), "Texture::Wood");
    EXPECT_EQ(texture->GetObjectType(), 2);
    EXPECT_STREQ(texture->GetTypeName(), "TextureVideoClip");
    EXPECT_STREQ(texture->GetTextureTypeName(), "TextureVideoClip");
    EXPECT_EQ(texture->GetTypeNames().GetCount(), 0);
    EXPECT_EQ(texture->GetMappingType(), ZuMoxTexture::eMappingUV);
    // Mapping is held twice, as a code of the texture and as the property's value, and both have
    // to start at UV.
    EXPECT_EQ(Unified(texture), ZuMoxTexture::eUnifiedUV);
    EXPECT_EQ(texture->GetPlanarMappingNormal(), 0);
    EXPECT_EQ(texture->GetBlendMode(), 1);
    EXPECT_EQ(texture->GetTextureUse(), 0);
    // Mode 1 corresponds to "UseMaterial" being False.
    EXPECT_EQ(texture->GetMaterialMode(), 1);
    EXPECT_EQ(texture->GetAlphaSource(), 0);
    ZugeTVector scaling;
    texture->GetScaling(scaling);
    ExpectVector(scaling, 1, 1, 1);
    EXPECT_DOUBLE_EQ(texture->GetDefaultAlpha(), 1.0);
    EXPECT_EQ(texture->GetUVScaling(), ZugeTVector2(1, 1));
    EXPECT_EQ(texture->GetUVTranslation(), ZugeTVector2(0, 0));
    EXPECT_STREQ(texture->GetFileName(), "");
    EXPECT_STREQ(texture->GetRelativeFileName(), "");
    EXPECT_STREQ(texture->GetMediaName(), "");
    // The texture hands out the shared error object, not one of its own, so a code set through one
    // texture is seen through another.
    EXPECT_EQ(&texture->GetError(), GetTextureError());

    EXPECT_TRUE(texture->SetFileName("/maps/wood.tif"));
    // An empty or null name is refused and the earlier one stays, so a file name cannot be cleared
    // this way.
    EXPECT_FALSE(texture->SetFileName(""));
    EXPECT_FALSE(texture->SetFileName(nullptr));
    EXPECT_STREQ(texture->GetFileName(), "/maps/wood.tif");
    EXPECT_TRUE(texture->SetRelativeFileName("maps/wood.tif"));
    EXPECT_FALSE(texture->SetRelativeFileName(""));
    EXPECT_STREQ(texture->GetRelativeFileName(), "maps/wood.tif");
    // Unlike the file names, the media name accepts null and then reads as an empty string.
    texture->SetMediaName(nullptr);
    EXPECT_STREQ(texture->GetMediaName(), "");
}

// "CurrentMappingType" after the normal then the code, and after the code
// then the normal, for each planar normal and one outside them.
TEST_F(TextureTest, MappingTypeFollowsTheCodeAndThePlanarNormal)
{
    struct Case
    {
        int code;
        // Indexed by the planar normal: 0 to 2 are real normals, 3 lies outside them.
        int normalFirst[4];
        int codeFirst[4];
    };
    // Code 1 is the planar one and takes its value from the normal: 0 gives 2 (X), 1 gives 3 (Y),
    // 2 gives 1 (Z). Normal 3 shows why the order matters. Set first, it leaves the property at 0,
    // where a new texture starts; set after the code, it leaves the 2 that code 1 had given with
    // the initial normal 0. The other codes ignore the normal, for example 2 gives 4 (Spherical).
    // Codes 0, 8 and -1 give 10 (None).
    const Case cases[] = {
        {0, {10, 10, 10, 10}, {10, 10, 10, 10}}, {1, {2, 3, 1, 0}, {2, 3, 1, 2}},
        {2, {4, 4, 4, 4}, {4, 4, 4, 4}},         {3, {5, 5, 5, 5}, {5, 5, 5, 5}},
        {4, {8, 8, 8, 8}, {8, 8, 8, 8}},         {5, {9, 9, 9, 9}, {9, 9, 9, 9}},
        {6, {0, 0, 0, 0}, {0, 0, 0, 0}},         {7, {6, 6, 6, 6}, {6, 6, 6, 6}},
        {8, {10, 10, 10, 10}, {10, 10, 10, 10}}, {-1, {10, 10, 10, 10}, {10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        for (int normal = 0; normal < 4; ++normal) {
            SCOPED_TRACE("code " + std::to_string(c.code) + " normal " + std::to_string(normal));
            ZuMoxTexture* texture = Texture();
            texture->SetPlanarMappingNormal(normal);
            texture->SetMappingType(c.code);
            EXPECT_EQ(Unified(texture), c.normalFirst[normal]);
            // The code is kept as given, even 8 or -1, for which the property falls back to None.
            EXPECT_EQ(texture->GetMappingType(), c.code);
            m_manager->DestroyTexture(texture);

            // A new texture is needed because the result can depend on the previous code and
            // normal, as the row for code 1 shows.
            texture = Texture();
            texture->SetMappingType(c.code);
            texture->SetPlanarMappingNormal(normal);
            EXPECT_EQ(Unified(texture), c.codeFirst[normal]);
            // Normal 3 is stored too, although it does not move the property.
            EXPECT_EQ(texture->GetPlanarMappingNormal(), normal);
            m_manager->DestroyTexture(texture);
        }
    }
}

TEST_F(TextureTest, TextureUseSpeaksFileCodes)
{
    // File code, "TextureTypeUse" it sets, code read back.
    const int cases[][3] = {{0, 0, 0}, {1, 3, 1}, {2, 4, 2}, {3, 1, 3}, {4, 2, 4},
                            {5, 5, 5}, {6, 0, 0}, {-1, 0, 0}, {99, 0, 0}};
    ZuMoxTexture* texture = Texture();
    ZuMoxTextureProperties* p = texture->GetProperties();
    for (const auto& c : cases) {
        // Start from a value other than 0, so that a 0 found afterwards comes from the call under
        // test. An unknown code such as 6 or 99 must reset the use to 0 and not leave the 5.
        texture->SetTextureUse(5);
        texture->SetTextureUse(c[0]);
        // The two numberings differ: file code 3 is stored as 1, "Spherical Reflection Map", and
        // has to be translated back to 3 when read.
        EXPECT_EQ(int(p->m_textureTypeUse.Get()), c[1]) << c[0];
        EXPECT_EQ(texture->GetTextureUse(), c[2]) << c[0];
    }
    // A value a file gave the property outside the table reads as 0.
    p->m_textureTypeUse.Set(ZuMoxTexture::ETextureUse6(7));
    EXPECT_EQ(texture->GetTextureUse(), 0);
    p->m_textureTypeUse.Set(ZuMoxTexture::eTextureUseLightMap);
    // The property's own light map value comes back as the file code constant, which shows the
    // translation also covers values set directly on the property.
    EXPECT_EQ(texture->GetTextureUse(), ZuMoxTexture::eLightMap);
}

TEST_F(TextureTest, SettingsAndTheirProperties)
{
    ZuMoxTexture* texture = Texture();
    ZuMoxTextureProperties* p = texture->GetProperties();
    texture->SetCropping(1, 2, 3, 4);
    EXPECT_EQ(texture->GetCropping1(), 1);
    EXPECT_EQ(texture->GetCropping2(), 2);
    EXPECT_EQ(texture->GetCropping3(), 3);
    EXPECT_EQ(texture->GetCropping4(), 4);
    // Only the flag "UseMaterial" is kept, so the mode cannot survive beyond two states: 0 turns
    // the flag on, while 1 and 2 turn it off and both read back as 1.
    for (const auto& [mode, use, readBack] : std::vector<std::tuple<int, bool, int>>{{0, true, 0}, {1, false, 1},
                                                                                      {2, false, 1}}) {
        texture->SetMaterialMode(mode);
        EXPECT_EQ(p->m_useMaterial.Get(), use) << mode;
        EXPECT_EQ(texture->GetMaterialMode(), readBack) << mode;
    }
    // Different values for U and V would expose the two being exchanged.
    texture->SetWrapMode(1, 0);
    EXPECT_EQ(int(p->m_wrapModeU.Get()), 1);
    EXPECT_EQ(texture->GetWrapModeU(), 1);
    EXPECT_EQ(texture->GetWrapModeV(), 0);
    texture->SetBlendMode(3);
    // 3 is the last blend mode text, counted from 0.
    EXPECT_STREQ(PropertyValueToText(&p->m_currentTextureBlendMode), "Modulate2");
    EXPECT_EQ(texture->GetBlendMode(), 3);
    texture->SetSwapUV(true);
    EXPECT_TRUE(p->m_uvSwap.Get());
    EXPECT_TRUE(texture->GetSwapUV());
    texture->SetAlphaSource(2);
    EXPECT_EQ(texture->GetAlphaSource(), 2);
    texture->SetUVScaling(ZugeTVector2(2, 3));
    texture->SetUVTranslation(ZugeTVector2(0.5, 0.25));
    EXPECT_EQ(texture->GetUVScaling(), ZugeTVector2(2, 3));
    EXPECT_EQ(texture->GetUVTranslation(), ZugeTVector2(0.5, 0.25));
}

TEST_F(TextureTest, PlacementWritesTheCurvesAndTheProperties)
{
    ZuMoxTexture* texture = Texture();
    ZuMoxTakeNode* take0 = texture->GetDefaultTakeNode();
    // The two-component setters leave the third alone: translation Z stays 0 and scaling Z stays
    // 1, as checked below.
    texture->SetTranslationUV(1.5, 2.5);
    texture->SetRotationUVW(10, 20, 30);
    texture->SetScaleUV(3, 4);
    texture->SetDefaultAlpha(0.25);
    // Curves hold floats and properties doubles. The numbers used here are exact in both, so they
    // can be compared without a tolerance.
    EXPECT_EQ(take0->GetTranslationX()->GetValue(), 1.5f);
    EXPECT_EQ(take0->GetTranslationY()->GetValue(), 2.5f);
    EXPECT_EQ(take0->GetTranslationZ()->GetValue(), 0.0f);
    EXPECT_EQ(take0->GetRotationZ()->GetValue(), 30.0f);
    EXPECT_EQ(take0->GetScalingX()->GetValue(), 3.0f);
    EXPECT_EQ(take0->GetScalingZ()->GetValue(), 1.0f);
    EXPECT_EQ(take0->GetAlpha()->GetValue(), 0.25f);
    // The same calls must have updated the holder, which is read here past the texture's getters.
    ExpectVector(PropertyVector(texture, "Translation"), 1.5, 2.5, 0);
    ExpectVector(PropertyVector(texture, "Rotation"), 10, 20, 30);
    ExpectVector(PropertyVector(texture, "Scaling"), 3, 4, 1);
    EXPECT_DOUBLE_EQ(texture->GetPropertyHandler()->FindProperty("Texture alpha")->GetDouble(), 0.25);
    EXPECT_DOUBLE_EQ(texture->GetTranslationU(), 1.5);
    EXPECT_DOUBLE_EQ(texture->GetTranslationV(), 2.5);
    EXPECT_DOUBLE_EQ(texture->GetRotationU(), 10);
    EXPECT_DOUBLE_EQ(texture->GetRotationV(), 20);
    EXPECT_DOUBLE_EQ(texture->GetRotationW(), 30);
    EXPECT_DOUBLE_EQ(texture->GetScaleU(), 3);
    EXPECT_DOUBLE_EQ(texture->GetScaleV(), 4);
    EXPECT_DOUBLE_EQ(texture->GetDefaultAlpha(), 0.25);
    // A second take's curves do not move the properties.
    ZuMoxTakeNode* run = texture->CreateTakeNode("Run");
    // The placement properties mirror the default take only, so this 9 must not reach them.
    run->GetTranslationX()->SetDefaultValue(9.0f);
    EXPECT_DOUBLE_EQ(texture->GetTranslationU(), 1.5);
    EXPECT_DOUBLE_EQ(PropertyVector(texture, "Translation")[0], 1.5);

    // Without the channel in take 0 the property holds the value.
    ZuFCurveNode* root = take0->GetRootCurveNode();
    ZuFCurveNode* rotation = root->Get(root->FindName("Rotation"));
    // The node is taken out of its parent before it is destroyed; otherwise the root would still
    // refer to a destroyed child.
    root->Remove(root->Find(rotation));
    ZuMoxTakeNode::DestroyTree(rotation);
    texture->SetRotation(ZugeTVector(1, 2, 3));
    ZugeTVector v;
    // With its curves gone the rotation can come only from the property, so both writing and
    // reading have to cope with a missing channel.
    texture->GetRotation(v);
    ExpectVector(v, 1, 2, 3);
}

TEST_F(TextureTest, Equivalence)
{
    struct Case
    {
        const char* what;
        const char* otherName;
        // Applied to the second texture after both have been given the same file name.
        std::function<void(ZuMoxTexture&)> change;
        bool equivalent;
    };
    auto none = [](ZuMoxTexture&) {};
    // Blanks, tabs and digits at the end of a name are ignored, so "wood 2" and "wood\t17" match
    // "wood", but a digit inside a name counts. Blend mode, wrap modes, relative file name and the
    // Z of translation and scaling play no part in equivalence. Rotation does count in Z. A
    // setting newly taken into the comparison, or dropped from it, needs its row changed here.
    const Case cases[] = {
        {"same", "wood", none, true},
        {"a trailing blank and number", "wood 2", none, true},
        {"trailing digits and a tab", "wood\t17", none, true},
        {"another name", "oak", none, false},
        {"a name with a digit inside", "wo2od", none, false},
        {"blend mode", "wood", [](ZuMoxTexture& t) { t.SetBlendMode(3); }, true},
        {"wrap modes", "wood", [](ZuMoxTexture& t) { t.SetWrapMode(1, 1); }, true},
        {"relative file name", "wood", [](ZuMoxTexture& t) { t.SetRelativeFileName("x.tif"); }, true},
        {"translation Z", "wood", [](ZuMoxTexture& t) { t.SetTranslation(ZugeTVector(0, 0, 5)); }, true},
        {"scaling Z", "wood", [](ZuMoxTexture& t) { t.SetScaling(ZugeTVector(1, 1, 5)); }, true},
        {"translation X", "wood", [](ZuMoxTexture& t) { t.SetTranslation(ZugeTVector(0.5, 0, 0)); }, false},
        {"rotation Z", "wood", [](ZuMoxTexture& t) { t.SetRotationUVW(0, 0, 1); }, false},
        {"scaling Y", "wood", [](ZuMoxTexture& t) { t.SetScaleUV(1, 2); }, false},
        {"alpha", "wood", [](ZuMoxTexture& t) { t.SetDefaultAlpha(0.5); }, false},
        {"cropping", "wood", [](ZuMoxTexture& t) { t.SetCropping(0, 0, 0, 1); }, false},
        {"alpha source", "wood", [](ZuMoxTexture& t) { t.SetAlphaSource(1); }, false},
        {"mapping type", "wood", [](ZuMoxTexture& t) { t.SetMappingType(2); }, false},
        {"planar normal", "wood", [](ZuMoxTexture& t) { t.SetPlanarMappingNormal(1); }, false},
        {"material use", "wood", [](ZuMoxTexture& t) { t.SetMaterialMode(0); }, false},
        {"texture use", "wood", [](ZuMoxTexture& t) { t.SetTextureUse(2); }, false},
        {"UV swap", "wood", [](ZuMoxTexture& t) { t.SetSwapUV(true); }, false},
        {"file name", "wood", [](ZuMoxTexture& t) { t.SetFileName("/b.tif"); }, false},
        {"media name", "wood", [](ZuMoxTexture& t) { t.SetMediaName("Video::B"); }, false},
        {"UV scaling", "wood", [](ZuMoxTexture& t) { t.SetUVScaling(ZugeTVector2(2, 1)); }, false},
        {"UV translation", "wood", [](ZuMoxTexture& t) { t.SetUVTranslation(ZugeTVector2(0, 1)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZuMoxTexture* a = Texture("wood");
        ZuMoxTexture* b = Texture(c.otherName);
        // This has to precede the change, as the file name case replaces the name on one side.
        for (ZuMoxTexture* t : {a, b})
            t->SetFileName("/a.tif");
        c.change(*b);
        EXPECT_EQ(a->IsEquivalent(*b), c.equivalent);
        // Equivalence must not depend on which texture is asked.
        EXPECT_EQ(b->IsEquivalent(*a), c.equivalent);
        m_manager->DestroyTexture(a);
        m_manager->DestroyTexture(b);
    }
}

TEST_F(TextureTest, AssignmentCopiesTakesAndSettingsButNotTheRelativeName)
{
    ZuMoxTexture* source = Texture("Stone");
    source->SetFileName("/maps/stone.tif");
    source->SetRelativeFileName("maps/stone.tif");
    source->SetMediaName("Video::Stone");
    source->SetSwapUV(true);
    source->SetAlphaSource(2);
    source->SetCropping(10, 20, 30, 40);
    // The normal goes first, so that code 1 finds normal 2 and the property becomes Z. The copy is
    // checked for this value as well as for the code and the normal.
    source->SetPlanarMappingNormal(2);
    source->SetMappingType(1);
    source->SetMaterialMode(0);
    source->SetTextureUse(3);
    source->SetBlendMode(0);
    source->SetWrapMode(1, 1);
    source->SetUVScaling(ZugeTVector2(2, 2));
    source->SetUVTranslation(ZugeTVector2(0.5, 0.5));
    source->SetTranslationUV(4, 5);
    source->SetDefaultAlpha(0.5);
    source->CreateTakeNode("Run");

    ZuMoxTexture* copy = Texture();
    // The copy's own relative name must outlive the assignment, though the absolute file name is
    // replaced.
    copy->SetRelativeFileName("mine.tif");
    copy->operator=(*source);
    EXPECT_STREQ(copy->GetName(), "Texture::Stone");
    // The default take and "Run".
    EXPECT_EQ(copy->GetTakeNodeCount(), 2);
    EXPECT_STREQ(copy->GetFileName(), "/maps/stone.tif");
    EXPECT_STREQ(copy->GetRelativeFileName(), "mine.tif");
    EXPECT_STREQ(copy->GetMediaName(), "Video::Stone");
    EXPECT_TRUE(copy->GetSwapUV());
    EXPECT_EQ(copy->GetAlphaSource(), 2);
    EXPECT_EQ(copy->GetCropping1(), 10);
    EXPECT_EQ(copy->GetCropping4(), 40);
    EXPECT_EQ(copy->GetMappingType(), 1);
    EXPECT_EQ(copy->GetPlanarMappingNormal(), 2);
    EXPECT_EQ(Unified(copy), ZuMoxTexture::eUnifiedZ);
    EXPECT_EQ(copy->GetMaterialMode(), 0);
    EXPECT_EQ(copy->GetTextureUse(), 3);
    EXPECT_EQ(copy->GetBlendMode(), 0);
    EXPECT_EQ(copy->GetWrapModeU(), 1);
    EXPECT_EQ(copy->GetWrapModeV(), 1);
    EXPECT_EQ(copy->GetUVScaling(), ZugeTVector2(2, 2));
    EXPECT_EQ(copy->GetUVTranslation(), ZugeTVector2(0.5, 0.5));
    // The placement comes with the takes, and the properties take it.
    EXPECT_DOUBLE_EQ(copy->GetTranslationU(), 4);
    ExpectVector(PropertyVector(copy, "Translation"), 4, 5, 0);
    EXPECT_DOUBLE_EQ(copy->GetDefaultAlpha(), 0.5);
    // The texts of the two relative names still differ here, which equivalence does not look at.
    EXPECT_TRUE(copy->IsEquivalent(*source));

    // An empty file name is not copied.
    ZuMoxTexture* blank = Texture("Blank");
    copy->operator=(*blank);
    EXPECT_STREQ(copy->GetFileName(), "/maps/stone.tif");
    // The name is taken over even though the file name of the same source was left out.
    EXPECT_STREQ(copy->GetName(), "Texture::Blank");
}

TEST_F(TextureTest, ResetRestoresEverySetting)
{
    ZuMoxTexture* texture = Texture();
    // Each setting is moved away from its default first, so that a setting Reset forgets keeps a
    // value the checks below can tell apart.
    texture->SetCropping(1, 2, 3, 4);
    texture->SetAlphaSource(1);
    texture->SetTranslationUV(1, 1);
    texture->SetRotationUVW(1, 1, 1);
    texture->SetScaleUV(2, 2);
    texture->SetDefaultAlpha(0.5);
    texture->SetPlanarMappingNormal(1);
    // Normal 1 with the planar code puts the property at 3 (Y), so Reset has to restore the code,
    // the normal and the property together.
    texture->SetMappingType(1);
    texture->SetMaterialMode(0);
    texture->SetSwapUV(true);
    texture->SetTextureUse(5);
    texture->SetBlendMode(2);
    texture->SetWrapMode(1, 1);
    texture->SetUVScaling(ZugeTVector2(3, 3));
    texture->SetUVTranslation(ZugeTVector2(1, 1));
    texture->CreateTakeNode("Run");
    texture->Reset();

    // Reset also removes the extra take and keeps a default one.
    EXPECT_EQ(texture->GetTakeNodeCount(), 1);
    EXPECT_EQ(texture->GetCropping2(), 0);
    EXPECT_EQ(texture->GetAlphaSource(), 0);
    ZugeTVector v;
    texture->GetTranslation(v);
    ExpectVector(v, 0, 0, 0);
    texture->GetRotation(v);
    ExpectVector(v, 0, 0, 0);
    texture->GetScaling(v);
    ExpectVector(v, 1, 1, 1);
    // Property and curve are checked as well as the getters, since restoring one side alone would
    // leave the texture contradicting itself.
    ExpectVector(PropertyVector(texture, "Scaling"), 1, 1, 1);
    EXPECT_DOUBLE_EQ(texture->GetDefaultAlpha(), 1.0);
    EXPECT_EQ(texture->GetDefaultTakeNode()->GetAlpha()->GetValue(), 1.0f);
    // 6 is the code for UV, whose property value is 0.
    EXPECT_EQ(texture->GetMappingType(), 6);
    EXPECT_EQ(Unified(texture), 0);
    EXPECT_EQ(texture->GetPlanarMappingNormal(), 0);
    EXPECT_EQ(texture->GetMaterialMode(), 1);
    EXPECT_FALSE(texture->GetSwapUV());
    EXPECT_EQ(texture->GetTextureUse(), 0);
    EXPECT_EQ(texture->GetBlendMode(), 1);
    EXPECT_EQ(texture->GetWrapModeU(), 0);
    EXPECT_EQ(texture->GetWrapModeV(), 0);
    EXPECT_EQ(texture->GetUVScaling(), ZugeTVector2(1, 1));
    EXPECT_EQ(texture->GetUVTranslation(), ZugeTVector2(0, 0));
    EXPECT_STREQ(texture->GetTextureTypeName(), "TextureVideoClip");
}

TEST_F(TextureTest, ManagerMakesFindsAndDestroysTextures)
{
    ZuMoxTexture* wood = Texture("Wood");
    // A texture is found by its bare name and by its prefixed one. With 1 as the second argument
    // the search finds nothing here, where a single texture exists.
    EXPECT_EQ(m_manager->FindTexture("Wood", 0), wood);
    EXPECT_EQ(m_manager->FindTexture("Texture::Wood", 0), wood);
    EXPECT_EQ(m_manager->FindTexture("Wood", 1), nullptr);
    EXPECT_TRUE(m_manager->DestroyTexture(wood));
    // A texture that was already destroyed is reported with false, and the count shows it is no
    // longer held.
    EXPECT_FALSE(m_manager->DestroyTexture(wood));
    EXPECT_EQ(m_manager->GetTextureCount(), 0);
}

TEST_F(TextureTest, AClipHandsItsNamesToTheTexturesItIsConnectedTo)
{
    ZuMoxVideo* clip = Video();
    clip->SetFileName("/maps/wood.tif");
    clip->SetRelativeFileName("maps/wood.tif");
    ZuMoxTexture* first = Texture("First");
    ZuMoxTexture* second = Texture("Second");
    // Connecting is enough to hand over file name, relative name and media name; no setter of the
    // texture has been called.
    Connect(clip, first);
    EXPECT_STREQ(first->GetFileName(), "/maps/wood.tif");
    EXPECT_STREQ(first->GetRelativeFileName(), "maps/wood.tif");
    EXPECT_STREQ(first->GetMediaName(), "Video::Clip");
    EXPECT_EQ(first->GetConnectedVideo(), clip);
    Connect(clip, second);
    EXPECT_STREQ(second->GetFileName(), "/maps/wood.tif");

    // A new name from the clip reaches both textures.
    EXPECT_TRUE(clip->SetFileName("/maps/oak.tif"));
    EXPECT_STREQ(first->GetFileName(), "/maps/oak.tif");
    EXPECT_STREQ(second->GetFileName(), "/maps/oak.tif");
    EXPECT_TRUE(clip->SetRelativeFileName("maps/oak.tif"));
    EXPECT_STREQ(second->GetRelativeFileName(), "maps/oak.tif");
    // And one from a texture reaches the clip and the other texture.
    EXPECT_TRUE(first->SetFileName("/maps/pine.tif"));
    EXPECT_STREQ(clip->GetFileName(), "/maps/pine.tif");
    EXPECT_STREQ(second->GetFileName(), "/maps/pine.tif");
    EXPECT_TRUE(second->SetRelativeFileName("maps/pine.tif"));
    EXPECT_STREQ(clip->GetRelativeFileName(), "maps/pine.tif");
    EXPECT_STREQ(first->GetRelativeFileName(), "maps/pine.tif");
    // A clip that has the name already is left as it is.
    EXPECT_TRUE(second->SetFileName("/maps/pine.tif"));
    EXPECT_STREQ(clip->GetFileName(), "/maps/pine.tif");

    // A clip without a path hands over the media name only.
    ZuMoxVideo* empty = Video("Empty");
    ZuMoxTexture* third = Texture("Third");
    // Its own name makes it visible whether the connection overwrites it with the clip's missing
    // one.
    third->SetFileName("/maps/own.tif");
    Connect(empty, third);
    EXPECT_STREQ(third->GetFileName(), "/maps/own.tif");
    EXPECT_STREQ(third->GetMediaName(), "Video::Empty");
    // It is the texture's first source: the texture's name reaches it.
    third->SetFileName("/maps/own2.tif");
    EXPECT_STREQ(empty->GetFileName(), "/maps/own2.tif");
}

TEST_F(TextureTest, ConnectionsAFileCouldMakeChangeNothingButTheNames)
{
    ZuMoxSceneContent content(m_manager);
    ZuMoxNode* node = NodeIn(content, "A");
    ZuMoxTexture* texture = Texture();
    ZuMoxVideo* clip = Video();

    // A node's holder as the texture's first source is no clip.
    EXPECT_TRUE(texture->GetPropertyHandler()->ConnectSrc(node->GetProperties()));
    EXPECT_EQ(texture->GetConnectedVideo(), nullptr);
    EXPECT_TRUE(texture->SetFileName("/maps/wood.tif"));
    EXPECT_TRUE(texture->SetRelativeFileName("maps/wood.tif"));
    EXPECT_STREQ(texture->GetFileName(), "/maps/wood.tif");
    // A clip behind it is not the first source either.
    Connect(clip, texture);
    // The media name is handed over at the moment of connecting, whatever the clip's place among
    // the sources.
    EXPECT_STREQ(texture->GetMediaName(), "Video::Clip");
    EXPECT_EQ(texture->GetConnectedVideo(), nullptr);
    texture->SetFileName("/maps/oak.tif");
    // The new name did not travel to the clip, because it is not the first source. A clip that
    // never had a file name returns null, whereas a texture returns an empty string.
    EXPECT_EQ(clip->GetFileName(), nullptr);
    // The node is a source of the texture here and not its destination, so the texture does not
    // enter the node's content.
    EXPECT_EQ(content.GetTextureCount(), 0);

    // A clip connected to a material, a material to a node without a content.
    ZuMoxMaterial* material = m_manager->CreateMaterial("Red");
    EXPECT_TRUE(material->GetPropertyHandler()->ConnectSrc(clip->GetPropertyHandler()));
    ZuMoxNode* loose = Node("Loose");
    // This completes a chain from clip to material to node, but the node belongs to no content, so
    // there is nothing for the material or the clip to enter.
    EXPECT_TRUE(loose->GetProperties()->ConnectSrc(material->GetPropertyHandler()));
    EXPECT_EQ(content.GetMaterialCount(), 0);
    EXPECT_EQ(content.GetVideoCount(), 0);

    // Holders in a cycle: clip to texture, texture to clip, clip to clip.
    ZuMoxVideo* other = Video("Other");
    ZuMoxTexture* ring = Texture("Ring");
    Connect(other, ring);
    // Clip and texture are now each a source of the other, so a name passed along would run round
    // forever if nothing stopped it.
    EXPECT_TRUE(other->GetPropertyHandler()->ConnectSrc(ring->GetPropertyHandler()));
    EXPECT_TRUE(clip->GetPropertyHandler()->ConnectSrc(other->GetPropertyHandler()));
    EXPECT_TRUE(other->GetPropertyHandler()->ConnectSrc(clip->GetPropertyHandler()));
    // The calls must return, and the name must still reach the partner in either direction.
    EXPECT_TRUE(other->SetFileName("/maps/ring.tif"));
    EXPECT_STREQ(ring->GetFileName(), "/maps/ring.tif");
    EXPECT_TRUE(ring->SetFileName("/maps/ring2.tif"));
    EXPECT_STREQ(other->GetFileName(), "/maps/ring2.tif");
    // The two clips are connected to each other, yet names do not pass from clip to clip.
    EXPECT_EQ(clip->GetFileName(), nullptr);
    content.ClearContent();
}

TEST_F(TextureTest, TexturesAndTheirClipsEnterTheContentsOfTheirNodes)
{
    ZuMoxSceneContent first(m_manager);
    ZuMoxSceneContent second(m_manager);
    ZuMoxNode* a = NodeIn(first, "A");
    ZuMoxNode* b = NodeIn(first, "B");
    ZuMoxNode* c = NodeIn(second, "C");
    ZuMoxTexture* texture = Texture();
    // Two of the nodes share the first content, which must list the texture once and not once per
    // node. The second content lists the same texture object.
    for (ZuMoxNode* node : {a, b, c})
        EXPECT_TRUE(node->GetProperties()->ConnectSrc(texture->GetPropertyHandler()));
    ASSERT_EQ(first.GetTextureCount(), 1);
    EXPECT_EQ(first.GetTexture(0), texture);
    ASSERT_EQ(second.GetTextureCount(), 1);
    EXPECT_EQ(second.GetTexture(0), texture);
    // A separate texture with the same name and settings; connecting it succeeds, but the content
    // keeps just the one it has.
    ZuMoxTexture* twin = Texture();
    EXPECT_TRUE(a->GetProperties()->ConnectSrc(twin->GetPropertyHandler()));
    EXPECT_EQ(first.GetTextureCount(), 1);

    // A clip connected to the texture enters the content of its first node.
    ZuMoxVideo* clip = Video();
    Connect(clip, texture);
    ASSERT_EQ(first.GetVideoCount(), 1);
    EXPECT_EQ(first.GetVideo(0), clip);
    // The texture is in both contents, but its first node is A, so the clip goes to the first
    // content alone.
    EXPECT_EQ(second.GetVideoCount(), 0);
    // A second clip of its name is not added.
    ZuMoxVideo* twinClip = Video();
    // The connection itself is accepted; it is the content that turns down a second clip named
    // "Clip" and keeps the earlier one.
    Connect(twinClip, texture);
    ASSERT_EQ(first.GetVideoCount(), 1);
    EXPECT_EQ(first.GetVideo(0), clip);
    first.ClearContent();
    second.ClearContent();
}

} // namespace

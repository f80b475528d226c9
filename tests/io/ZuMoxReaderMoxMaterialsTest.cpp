/*
 * Checks how materials and textures are read from the older and the newer file layout. Open writes
 * a scene with a single Material or Texture field, gives it the wanted version, and returns a
 * reader standing where ReadMaterial or ReadTexture expects to start. The tests then read into an
 * object that already has a name or values, and check what was replaced, converted, clamped or
 * left alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MoxHookReader.h"
#include "MoxReaderFixture.h"
#include "base/ZugeTVector.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxTexture.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "scene/ZuMoxSdkManager.h"

namespace {

using namespace moxtest;
namespace fmt = moxsdk_2005_08_beta1;
using fmt::ZuMoxMaterial;
using fmt::ZuMoxTexture;

// Creates a manager for each test and builds the small files it reads. The layout and the version
// are separate inputs of Open, so the older layout can be read under version 6000 too.
class AppearanceTest : public ::testing::Test
{
protected:
    AppearanceTest() : manager(ZuMoxSdkManager::Create()) {}
    // The tests hold their readers in local variables, which are gone before this runs, so no
    // reader outlives the manager it was built on.
    ~AppearanceTest() override { delete manager; }

    // A file of the one field, of the section version, opened on that field
    // in the layout asked; a version 6 field's block is entered.
    std::unique_ptr<HookReader> Open(const char* field, const char* name, SectionWriter body, int version,
                                           bool oldLayout)
    {
        FileRecipe file;
        file.sections.push_back([field, name, body](ZuMox& mox) {
            mox.BeginField(field);
            mox.WriteValueString(name);
            mox.OpenFieldBlock();
            body(mox);
            mox.EndFieldBlock();
        });
        std::string bytes = WriteFile(dir, file, "scene.mox");
        // The file serves as written for 6000. For another version its bytes are changed and
        // scene.mox is written over before the reader opens it.
        if (version != 6000)
            dir.WriteBytes("scene.mox", WithVersion(bytes, version));
        auto reader = std::make_unique<HookReader>(manager);
        // These checks use EXPECT because a gtest ASSERT returns without a value, which does not
        // compile in a function that returns a pointer. A failed step is recorded and the code
        // runs on.
        EXPECT_TRUE(reader->FileOpen(dir.Path("scene.mox").c_str()));
        IMoxObject* mox = reader->File();
        EXPECT_TRUE(mox->OpenFirstSection());
        // Set by hand after the section is opened, so that the oldLayout argument decides the
        // layout and not the version.
        mox->SetOldLayout(oldLayout);
        EXPECT_TRUE(mox->FindField(field));
        // In the older layout the reader stays on the field itself, whose value is the object's
        // name, and the read method goes into the block on its own.
        if (!oldLayout) {
            EXPECT_TRUE(mox->EnterFieldBlock());
        }
        return reader;
    }

    // Each Open writes the same scene.mox here. The loops keep their reader local to one round, so
    // it is closed before the next file replaces it.
    ScratchDir dir;
    ZuMoxSdkManager* manager;
};

// Writes one field with the given values in order; a list of one serves for single numbers.
void Doubles(ZuMox& mox, const char* field, std::vector<double> values)
{
    mox.BeginField(field);
    for (double value : values)
        mox.WriteValueDouble(value);
    mox.EndField();
}

// The older layout takes the name from the field's own value, so "Before" is replaced. Shading
// model texts are stored in lower case, and numbers outside 0 to 1 are clamped for reflectivity
// and opacity.
TEST_F(AppearanceTest, Version5MaterialsFieldByField)
{
    for (int version : {2000, 3000}) {
        SCOPED_TRACE(version);
        std::unique_ptr<HookReader> reader = Open("Material", "Material::Red", [](ZuMox& mox) {
            mox.WriteStringField("ShadingModel", "Lambert");
            Doubles(mox, "Ambient", {0.1, 0.2, 0.3});
            Doubles(mox, "Diffuse", {0.4, 0.5, 0.6});
            Doubles(mox, "Specular", {0.7, 0.8, 0.9});
            Doubles(mox, "Emissive", {0.25, 0.5, 0.75});
            Doubles(mox, "Shininess", {64});
            Doubles(mox, "Reflectivity", {1.5});
            Doubles(mox, "Alpha", {-0.25});
        }, version, true);
        ZuMoxMaterial* material = manager->CreateMaterial("Before");
        EXPECT_TRUE(reader->ReadMaterial(material));
        EXPECT_STREQ(material->GetName(), "Material::Red");
        EXPECT_STREQ(material->GetShadingModel(), "lambert");
        ZugeTVector colour;
        material->GetAmbient(colour);
        EXPECT_EQ(colour, ZugeTVector(0.1, 0.2, 0.3));
        material->GetDiffuse(colour);
        EXPECT_EQ(colour, ZugeTVector(0.4, 0.5, 0.6));
        material->GetSpecular(colour);
        EXPECT_EQ(colour, ZugeTVector(0.7, 0.8, 0.9));
        material->GetEmissive(colour);
        EXPECT_EQ(colour, ZugeTVector(0.25, 0.5, 0.75));
        // The meaning of the stored number depends on the version: 64 becomes 0.64, that is 64 /
        // 100, at 3000, but 0.5 at 2000.
        EXPECT_FLOAT_EQ(material->GetShininess(), version >= 3000 ? 0.64f : 0.5f);
        // 1.5 is above the range and is clamped to 1; below, the alpha of -0.25 becomes an opacity
        // of 0.
        EXPECT_EQ(material->GetReflectivity(), 1.0);
        EXPECT_EQ(material->GetOpacity(), 0.0);
    }
    // Absent fields keep the values.
    std::unique_ptr<HookReader> reader =
        Open("Material", "Material::Blue", [](ZuMox& mox) { Doubles(mox, "Alpha", {0.5}); }, 6000, true);
    // This file holds "Alpha" alone, so the three values set next must come through the read
    // unchanged.
    ZuMoxMaterial* material = manager->CreateMaterial("Blue");
    material->SetAmbient(ZugeTVector(0.3, 0.3, 0.3));
    material->SetShininess(0.25);
    material->SetShadingModel("gouraud");
    EXPECT_TRUE(reader->ReadMaterial(material));
    ZugeTVector colour;
    material->GetAmbient(colour);
    EXPECT_EQ(colour, ZugeTVector(0.3, 0.3, 0.3));
    EXPECT_FLOAT_EQ(material->GetShininess(), 0.25f);
    EXPECT_STREQ(material->GetShadingModel(), "gouraud");
    EXPECT_EQ(material->GetOpacity(), 0.5);
}

// In the newer layout the block is already entered when ReadMaterial starts. The shading model is
// put into lower case here as well, and "MultiLayer" is read as a flag.
TEST_F(AppearanceTest, Version6Materials)
{
    std::unique_ptr<HookReader> reader = Open("Material", "Material::Red", [](ZuMox& mox) {
        mox.WriteIntField("Version", 102);
        mox.WriteStringField("ShadingModel", "PHONG");
        mox.WriteIntField("MultiLayer", 1);
    }, 6000, false);
    ZuMoxMaterial* material = manager->CreateMaterial("Red");
    EXPECT_TRUE(reader->ReadMaterial(material));
    EXPECT_STREQ(material->GetShadingModel(), "phong");
    EXPECT_TRUE(material->GetMultiLayer());
}

// One row of the version 5 table: the field as written and the check.
struct Row
{
    const char* label;
    SectionWriter write;
    // Runs after the read and gets the texture, so each row brings its own assertions.
    std::function<void(ZuMoxTexture*)> check;
};

// Each row gets a file with its own field or fields and nothing else, so a failure points at one
// entry of the reader. Texts are matched by exact case and an unknown one gives 0: "Alpha_Black"
// is 2 but "alpha_black" is 0. Alpha is clamped to the range 0 to 1, so 1.4 reads as 1 and -1 as
// 0.
TEST_F(AppearanceTest, Version5TexturesRowByRow)
{
    auto text = [](const char* field, const char* value) {
        // Captures by value, because the parameters are gone when the writer runs. It copies just
        // the pointers, so the texts must outlive the row, as string literals do.
        return [field, value](ZuMox& mox) { mox.WriteStringField(field, value); };
    };
    std::vector<Row> rows = {
        {"Media", text("Media", "Video::Clip"), [](ZuMoxTexture* t) { EXPECT_STREQ(t->GetMediaName(), "Video::Clip"); }},
        {"Translation", [](ZuMox& mox) { Doubles(mox, "Translation", {1, 2}); },
         [](ZuMoxTexture* t) {
             // Two values were written, and the third component comes out as 0. For scaling,
             // further down, the missing one is 1, so that the axis is not flattened.
             ZugeTVector v;
             t->GetTranslation(v);
             EXPECT_EQ(v, ZugeTVector(1, 2, 0));
         }},
        {"Rotation", [](ZuMox& mox) { Doubles(mox, "Rotation", {10, 20, 30}); },
         [](ZuMoxTexture* t) {
             ZugeTVector v;
             t->GetRotation(v);
             EXPECT_EQ(v, ZugeTVector(10, 20, 30));
         }},
        {"Scaling", [](ZuMox& mox) { Doubles(mox, "Scaling", {2, 3}); },
         [](ZuMoxTexture* t) {
             ZugeTVector v;
             t->GetScaling(v);
             EXPECT_EQ(v, ZugeTVector(2, 3, 1));
         }},
        {"TextureAlpha 1.4", [](ZuMox& mox) { Doubles(mox, "TextureAlpha", {1.4}); },
         [](ZuMoxTexture* t) { EXPECT_EQ(t->GetDefaultAlpha(), 1.0); }},
        {"TextureAlpha -1", [](ZuMox& mox) { Doubles(mox, "TextureAlpha", {-1}); },
         [](ZuMoxTexture* t) { EXPECT_EQ(t->GetDefaultAlpha(), 0.0); }},
        {"ModelUVTranslation", [](ZuMox& mox) { Doubles(mox, "ModelUVTranslation", {0.25, 0.75}); },
         [](ZuMoxTexture* t) { EXPECT_EQ(t->GetUVTranslation(), ZugeTVector2(0.25, 0.75)); }},
        {"ModelUVScaling", [](ZuMox& mox) { Doubles(mox, "ModelUVScaling", {4, 5}); },
         [](ZuMoxTexture* t) { EXPECT_EQ(t->GetUVScaling(), ZugeTVector2(4, 5)); }},
        {"Texture_Alpha_Source", text("Texture_Alpha_Source", "Alpha_Black"),
         [](ZuMoxTexture* t) { EXPECT_EQ(t->GetAlphaSource(), 2); }},
        {"Texture_Alpha_Source case", text("Texture_Alpha_Source", "alpha_black"),
         [](ZuMoxTexture* t) { EXPECT_EQ(t->GetAlphaSource(), 0); }},
        {"Cropping",
         [](ZuMox& mox) {
             // One field with four values, which go to the four cropping numbers in order.
             mox.BeginField("Cropping");
             for (int value : {1, 2, 3, 4})
                 mox.WriteValueInt(value);
             mox.EndField();
         },
         [](ZuMoxTexture* t) {
             EXPECT_EQ(t->GetCropping1(), 1);
             EXPECT_EQ(t->GetCropping2(), 2);
             EXPECT_EQ(t->GetCropping3(), 3);
             EXPECT_EQ(t->GetCropping4(), 4);
         }},
        {"Texture_Mapping_Type", text("Texture_Mapping_Type", "Cylindrical"),
         [](ZuMoxTexture* t) { EXPECT_EQ(t->GetMappingType(), 3); }},
        {"Texture_Mapping_Type unknown", text("Texture_Mapping_Type", "cylindrical"),
         [](ZuMoxTexture* t) { EXPECT_EQ(t->GetMappingType(), 0); }},
        {"Texture_Planar_Mapping_Normal", text("Texture_Planar_Mapping_Normal", "Z"),
         [](ZuMoxTexture* t) { EXPECT_EQ(t->GetPlanarMappingNormal(), 2); }},
        {"SwapUV", [](ZuMox& mox) { mox.WriteIntField("SwapUV", 1); },
         [](ZuMoxTexture* t) { EXPECT_TRUE(t->GetSwapUV()); }},
        {"MaterialMode", [](ZuMox& mox) { mox.WriteIntField("MaterialMode", 1); },
         [](ZuMoxTexture* t) { EXPECT_EQ(t->GetMaterialMode(), 1); }},
        {"TextureUse SphereReflexionMap", text("TextureUse", "SphereReflexionMap"),
         [](ZuMoxTexture* t) {
             // The value read is saved before the setter overwrites it. Comparing it with what the
             // getter returns after SetTextureUse(4) ties the text to that setter argument,
             // without relying on the number the getter gives.
             int read = t->GetTextureUse();
             t->SetTextureUse(4);
             EXPECT_EQ(read, t->GetTextureUse());
         }},
        {"TextureUse SphericalReflexionMap", text("TextureUse", "SphericalReflexionMap"),
         [](ZuMoxTexture* t) {
             // The similar text "SphericalReflexionMap" belongs to 3, not 4, so the two rows
             // together catch a swap.
             int read = t->GetTextureUse();
             t->SetTextureUse(3);
             EXPECT_EQ(read, t->GetTextureUse());
         }},
        {"TextureUse case", text("TextureUse", "shadowmap"), [](ZuMoxTexture* t) { EXPECT_EQ(t->GetTextureUse(), 0); }},
        {"Wrap", [](ZuMox& mox) {
             // The two directions are separate fields, both needed for this row's check.
             mox.WriteIntField("WrapU", 1);
             mox.WriteIntField("WrapV", 1);
         },
         [](ZuMoxTexture* t) {
             EXPECT_EQ(t->GetWrapModeU(), 1);
             EXPECT_EQ(t->GetWrapModeV(), 1);
         }},
        {"BlendMode", [](ZuMox& mox) { mox.WriteIntField("BlendMode", 2); },
         [](ZuMoxTexture* t) { EXPECT_EQ(t->GetBlendMode(), 2); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Version 6000 with the older layout: the rows depend on the layout flag, not on an older
        // version number.
        std::unique_ptr<HookReader> reader = Open("Texture", "Texture::Wood", row.write, 6000, true);
        ZuMoxTexture* texture = manager->CreateTexture("Before");
        EXPECT_TRUE(reader->ReadTexture(texture));
        EXPECT_STREQ(texture->GetName(), "Texture::Wood");
        row.check(texture);
    }
}

// In the newer layout the name comes from the "TextureName" field inside the block, and the value
// on the field itself is not used: "Texture::Ignored" must not appear.
TEST_F(AppearanceTest, Version6Textures)
{
    std::unique_ptr<HookReader> reader = Open("Texture", "Texture::Ignored", [](ZuMox& mox) {
        mox.WriteStringField("TextureName", "Texture::Wood");
        mox.WriteStringField("FileName", "/maps/wood.png");
        mox.WriteStringField("RelativeFilename", "maps/wood.png");
        mox.WriteStringField("Media", "Video::Wood");
        Doubles(mox, "ModelUVTranslation", {0.25, 0.75});
        Doubles(mox, "ModelUVScaling", {2, 4});
        mox.WriteStringField("Texture_Alpha_Source", "RGB_Intensity");
        mox.BeginField("Cropping");
        for (int value : {1, 2, 3, 4})
            mox.WriteValueInt(value);
        mox.EndField();
    }, 6000, false);
    ZuMoxTexture* texture = manager->CreateTexture("Before");
    EXPECT_TRUE(reader->ReadTexture(texture));
    EXPECT_STREQ(texture->GetName(), "Texture::Wood");
    EXPECT_STREQ(texture->GetFileName(), "/maps/wood.png");
    EXPECT_STREQ(texture->GetRelativeFileName(), "maps/wood.png");
    EXPECT_STREQ(texture->GetMediaName(), "Video::Wood");
    EXPECT_EQ(texture->GetUVTranslation(), ZugeTVector2(0.25, 0.75));
    EXPECT_EQ(texture->GetUVScaling(), ZugeTVector2(2, 4));
    // "RGB_Intensity" is 1, next to the 2 that the older layout rows expect for "Alpha_Black".
    EXPECT_EQ(texture->GetAlphaSource(), 1);
    EXPECT_EQ(texture->GetCropping1(), 1);
    EXPECT_EQ(texture->GetCropping4(), 4);
}

}  // namespace

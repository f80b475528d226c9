/*
 * Builds small scene files from trees of named fields, reads them back through the real reader and
 * checks what landed in the scene: global light, time and camera settings, scene information,
 * thumbnails, poses, characters and constraints. Most tests hand such a tree to one shared fixture
 * routine, which writes it at the top of a file's first section, opens the file and reads it into
 * the fixture's scene. Where a read needs nodes that the file does not hold, a callback set before
 * the read creates and registers them. The reader is handed back afterwards, so its error state
 * and lookup tables can be checked as well. Loops over cases reuse one scene and so lean on each
 * read replacing what the last one left.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MoxHookReader.h"
#include "MoxReaderFixture.h"
#include "MoxSettingsFixture.h"
#include "geometry/ZuMoxTexture.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "io/ZuStreamOptionsMox.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxConstraint.h"
#include "rigging/ZuCharacterNodeTable.h"
#include "rigging/ZuCharacterParamValues.h"
#include "rigging/ZuMoxCharacter.h"
#include "rigging/ZuMoxCharacterPose.h"
#include "rigging/ZuMoxControlSet.h"
#include "rigging/ZuMoxControlSetPlug.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxGlobalCameraSettings.h"
#include "scene/ZuMoxGlobalLightSettings.h"
#include "scene/ZuMoxGlobalTimeSettings.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxPose.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSceneInfo.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxThumbnail.h"

namespace {

using namespace moxtest;
namespace fmt = moxsdk_2005_08_beta1;
using fmt::ZuMoxCamera;
using fmt::ZuMoxGlobalCameraSettings;
using fmt::ZuMoxGlobalLightSettings;
using fmt::ZuMoxGlobalTimeSettings;
using fmt::ZuMoxNode;
using fmt::ZuMoxPose;
using fmt::ZuMoxSceneContainer;
using fmt::ZuMoxSceneContent;
using fmt::ZuMoxSceneInfo;
using fmt::ZuMoxSdkManager;
using fmt::ZuMoxThumbnail;

// The camera reader logs the cameras it was handed.
class SettingsReader : public HookReader
{
public:
    explicit SettingsReader(ZuMoxSdkManager* manager) : HookReader(manager) {}

    int ModelCount() const { return m_models.GetCount(); }
    // Fills the reader's list of pending backgrounds directly, so the resolving step can be tested
    // without a file that holds a camera.
    void AddCameraBackground(const char* texture, ZuMoxCamera* camera) { m_cameraBackgrounds.Add(texture, camera); }
    // Runs the resolving step by itself; the entries must have been added before, and the textures
    // must already be in the scene.
    bool ResolveBackgrounds(ZuMoxSceneContainer* scene) { return ZuMoxReaderMox::ResolveCameraBackgrounds(scene); }
    using ZuMoxReaderMox::ReadConstraint;

    // Pointers into the scene being read, in the order the reader handed them over. They are not
    // owned here and are good only as long as the scene keeps those cameras.
    std::vector<ZuMoxCamera*> cameras;
    // Values of "Tag" read from each camera block.
    std::vector<int> cameraTags;

protected:
    // Stands in for the base's reading of a camera block, so a test sees which cameras were chosen
    // and which block each came from without needing real camera fields. Returning true lets the
    // read go on to the next field.
    bool ReadCamera(ZuMoxCamera* camera) override
    {
        cameras.push_back(camera);
        // The tests write tags 1 to 3 only, so a -1 in the log would stand for a block without a
        // tag.
        cameraTags.push_back(m_file->ReadFieldInt("Tag", -1));
        return true;
    }
};

// One field with values and an optional block of further fields.
struct Field
{
    // A field's values are written in a fixed order, texts, then doubles, then integers, whatever
    // order they were filled in. A field that needs a number ahead of a text cannot be expressed
    // with this type.
    std::string name;
    std::vector<std::string> texts;
    std::vector<double> numbers;
    std::vector<int> ints;
    // Kept apart from the list of children because an empty block and no block are different
    // input: a "TimeMarker" with an empty block is added as a marker, one without a block is not.
    bool block = false;
    std::vector<Field> children;
};

// An empty list is allowed and gives a field that has a name but no value, as the "Time" field of
// the marker test does.
Field Ints(const std::string& name, std::vector<int> values)
{
    Field field;
    field.name = name;
    field.ints = std::move(values);
    return field;
}
Field Int(const std::string& name, int value)
{
    return Ints(name, {value});
}
Field Doubles(const std::string& name, std::vector<double> values)
{
    Field field;
    field.name = name;
    field.numbers = std::move(values);
    return field;
}
Field Text(const std::string& name, const std::string& value)
{
    Field field;
    field.name = name;
    field.texts = {value};
    return field;
}
// The block flag is set even when there are no children, which is how the tests write an empty
// "FogOptions" or "CHARACTER". The texts are the values that stand before the block, such as the
// name of a pose.
Field Block(const std::string& name, std::vector<Field> children, std::vector<std::string> texts = {})
{
    Field field;
    field.name = name;
    field.texts = std::move(texts);
    field.block = true;
    field.children = std::move(children);
    return field;
}

// Writes a field and, by calling itself, everything nested in it. The depth of the recursion is
// the depth of the tree, which the nested pose test takes to about 180 blocks.
void WriteField(ZuMox& mox, const Field& field)
{
    mox.BeginField(field.name.c_str());
    for (const std::string& text : field.texts)
        mox.WriteValueString(text.c_str());
    for (double number : field.numbers)
        mox.WriteValueDouble(number);
    for (int value : field.ints)
        mox.WriteValueInt(value);
    // A field ends in one of two ways: one with a block is closed by ending the block, one without
    // by ending the field. Mixing them up would leave the file's nesting unbalanced for all that
    // follows.
    if (field.block) {
        mox.OpenFieldBlock();
        for (const Field& child : field.children)
            WriteField(mox, child);
        mox.EndFieldBlock();
    } else
        mox.EndField();
}

class SettingsTest : public ReaderTest
{
protected:
    // A scene of the layout with the fields at the top of section 0; the
    // read with the options' changes applied.
    std::unique_ptr<SettingsReader> ReadScene(const std::vector<Field>& top, bool oldLayout,
                                              const std::function<void(ZuStreamOptionsMox&)>& adjust = {},
                                              bool expectRead = true)
    {
        // The recipe's own models are dropped, so any node a test finds by name comes from its
        // callback and not from the file.
        SceneRecipe recipe;
        recipe.models = {};
        recipe.oldLayout = oldLayout;
        // The version number and the definitions go together with the layout: 5800 without
        // definitions for the older one, 6000 with them for the newer. Changing one of the three
        // alone would describe a mixed file.
        recipe.version = oldLayout ? 5800 : 6000;
        recipe.definitions = !oldLayout;
        // The callback holds its own copy of the fields, because the recipe runs it later, while
        // the file is being written.
        recipe.extraTop.push_back([top](ZuMox& mox) {
            for (const Field& field : top)
                WriteField(mox, field);
        });
        EXPECT_FALSE(WriteSceneFile(dir, recipe).empty());
        auto reader = std::make_unique<SettingsReader>(manager);
        EXPECT_TRUE(reader->FileOpen(dir.Path("scene.mox").c_str())) << reader->GetErrorText();
        // The callback is copied here, so a test must set it before it calls this method; a later
        // change reaches the next read only.
        reader->objects = hook;
        Options options = NewOptions();
        // Both options are switched on first and the test's adjustment comes after, so a test can
        // turn one off again. In the other order its change would be overwritten.
        options->SetOption(fmt::eMoxOptionGlobalSettings, true);
        options->SetOption(fmt::eMoxOptionCharacters, true);
        if (adjust)
            adjust(*options);
        // The result is compared with the expected one instead of being required to be true, and
        // the reader's error text is printed when the two differ.
        EXPECT_EQ(reader->Read(scene, options.get()), expectRead) << reader->GetErrorText();
        // The reader is returned with its file still open. Callers that look only at the scene
        // drop it at once, which is fine since the scene belongs to the fixture.
        return reader;
    }
    // The settings fields where the layout keeps them.
    std::unique_ptr<SettingsReader> ReadSettings(const std::vector<Field>& fields, bool oldLayout)
    {
        // The older layout keeps the settings fields directly at the top of the section, the newer
        // one inside a "Version5" block. Tests that run both layouts pass the same list and leave
        // the difference to this line.
        return ReadScene(oldLayout ? fields : std::vector<Field>{Block("Version5", fields)}, oldLayout);
    }

    // These three ask the scene anew on each call, so a test that reads several times never works
    // on settings it fetched before the last read.
    ZuMoxGlobalLightSettings& Lights() { return *scene->GetGlobalLightSettings(); }
    ZuMoxGlobalTimeSettings& Times() { return *scene->GetGlobalTimeSettings(); }
    ZuMoxGlobalCameraSettings& Cameras() { return *scene->GetGlobalCameraSettings(); }

    // Runs during the read with the reader and the scene being filled. Nodes that it registers can
    // then be found by the names in the file. When left empty, no objects are added.
    std::function<void(HookReader&, ZuMoxSceneContainer*)> hook;
};

// ---------------------------------------------------------------------------
// Light settings

TEST_F(SettingsTest, AmbientFogAndShadowPlanesInBothLayouts)
{
    for (bool oldLayout : {false, true}) {
        SCOPED_TRACE(oldLayout ? "version 5 layout" : "version 6 layout");
        // Puts a plane in the scene beforehand, so the count of 1 checked below proves that the
        // read replaces the list and does not add to it. In the second pass the plane of the first
        // is there too.
        Lights().AddShadowPlane(fmt::ZuMoxShadowPlane());
        // The key "FlogEnable" has to stay spelled this way, as its 1 is what the fog check below
        // expects back. The six numbers of "Plane" are the origin followed by the normal, so 1, 2,
        // 3, 0, 0, 1 is a plane through (1, 2, 3) that faces along z.
        ReadSettings({Block("AmbientRenderSettings", {Doubles("AmbientLightColor", {0.1, 0.2, 0.3, 0.4})}),
                      Block("FogOptions",
                            {Int("FlogEnable", 1), Int("FogMode", 2), Doubles("FogDensity", {0.5}),
                             Doubles("FogStart", {10}), Doubles("FogEnd", {20}),
                             Doubles("FogColor", {0.7, 0.8, 0.9, 0.25})}),
                      Block("ShadowPlanes", {Int("Count", 2), Doubles("Plane", {1, 2, 3, 0, 0, 1}),
                                             Int("UseShadow", 1), Doubles("ShadowIntensity", {75})})},
                     oldLayout);
        ZuMoxGlobalLightSettings& lights = Lights();
        ZugeRGBVector ambient = lights.GetAmbientColor();
        // The four parts are compared as one vector, so a failure prints all of them at once.
        // Exact equality is meant: the doubles must come through the file unchanged.
        EXPECT_EQ((std::vector<double>{ambient[0], ambient[1], ambient[2], ambient[3]}),
                  (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
        EXPECT_TRUE(lights.GetFogEnable());
        EXPECT_EQ(lights.GetFogMode(), 2);
        EXPECT_EQ(lights.GetFogDensity(), 0.5);
        EXPECT_EQ(lights.GetFogStart(), 10);
        EXPECT_EQ(lights.GetFogEnd(), 20);
        ZugeRGBVector fog = lights.GetFogColor();
        // The fourth value is not the alpha: it stays 1.
        EXPECT_EQ((std::vector<double>{fog[0], fog[1], fog[2], fog[3]}), (std::vector<double>{0.7, 0.8, 0.9, 1.0}));
        // The plane held before the read went; "Count" 2 with one "Plane" adds one.
        ASSERT_EQ(lights.GetShadowPlaneCount(), 1);
        fmt::ZuMoxShadowPlane* plane = lights.GetShadowPlane(0);
        // Only three numbers are in the file for the origin and three for the normal; the fourth
        // part of each is expected to be 0.
        EXPECT_EQ((std::vector<double>{plane->mOrigin[0], plane->mOrigin[1], plane->mOrigin[2], plane->mOrigin[3]}),
                  (std::vector<double>{1, 2, 3, 0}));
        EXPECT_EQ((std::vector<double>{plane->mNormal[0], plane->mNormal[1], plane->mNormal[2], plane->mNormal[3]}),
                  (std::vector<double>{0, 0, 1, 0}));
        // The seventh value is absent: read as 0.
        EXPECT_FALSE(plane->mEnable);
        EXPECT_TRUE(lights.GetShadowEnable());
        EXPECT_EQ(lights.GetShadowIntensity(), 75);
    }
}

TEST_F(SettingsTest, AbsentLightFieldsAndAnEmptyShadowCount)
{
    ReadSettings({Block("AmbientRenderSettings", {}), Block("FogOptions", {}),
                  Block("ShadowPlanes", {Int("Count", 0), Int("UseShadow", 1), Doubles("ShadowIntensity", {75})})},
                 false);
    // An "AmbientRenderSettings" block without its colour gives white with a full fourth value,
    // not black.
    ZugeRGBVector ambient = Lights().GetAmbientColor();
    EXPECT_EQ((std::vector<double>{ambient[0], ambient[1], ambient[2], ambient[3]}),
              (std::vector<double>{1, 1, 1, 1}));
    EXPECT_FALSE(Lights().GetFogEnable());
    EXPECT_EQ(Lights().GetFogDensity(), 0);
    EXPECT_EQ(Lights().GetShadowPlaneCount(), 0);
    // Count 0 reads nothing further.
    ZuMoxGlobalLightSettings defaults;
    // Compared with a freshly built object and not with fixed numbers, so the test holds whatever
    // the defaults are. The file asks for shadows at 75, and neither value may get through.
    EXPECT_EQ(Lights().GetShadowEnable(), defaults.GetShadowEnable());
    EXPECT_EQ(Lights().GetShadowIntensity(), defaults.GetShadowIntensity());
}

// shadowplanes-count-int-max: the turns end with the "Plane" fields.
TEST_F(SettingsTest, ShadowPlanesCountIntMax)
{
    // The count claims far more planes than the two that follow, so the loop has to stop at the
    // missing field. Nothing may be allocated or repeated on the word of the count, and
    // "UseShadow" after the planes must still be read.
    ReadSettings({Block("ShadowPlanes", {Int("Count", INT_MAX), Doubles("Plane", {0, 0, 0, 0, 1, 0}),
                                         Doubles("Plane", {5, 0, 0, 1, 0, 0}), Int("UseShadow", 1)})},
                 false);
    ASSERT_EQ(Lights().GetShadowPlaneCount(), 2);
    EXPECT_EQ(Lights().GetShadowPlane(1)->mOrigin[0], 5);
    EXPECT_TRUE(Lights().GetShadowEnable());
}

// ---------------------------------------------------------------------------
// Time settings

TEST_F(SettingsTest, TimeModesFromTheRateOrTheOldCode)
{
    // A case holds only the fields that decide the mode; the fields common to all are added in the
    // loop.
    struct Case
    {
        const char* what;
        std::vector<Field> fields;
        int mode;
    };
    // A named rate wins over the code: "25" gives mode 10 although code 6 stands beside it. A rate
    // of "0.0" or a missing one falls back to the code, which has a numbering of its own: code 6
    // becomes mode 3 and code 2 becomes mode 10. An unknown code such as 77 and an unknown rate
    // such as "17.5" both end at mode 6.
    const Case cases[] = {
        {"rate 0.0, code 6", {Text("FrameRate", "0.0"), Int("TimeMode", 6)}, 3},
        {"no rate, code 2", {Int("TimeMode", 2)}, 10},
        {"rate 0.0, unknown code", {Text("FrameRate", "0.0"), Int("TimeMode", 77)}, 6},
        {"rate named", {Text("FrameRate", "25"), Int("TimeMode", 6)}, 10},
        {"rate unknown", {Text("FrameRate", "17.5")}, 6},
    };
    for (bool oldLayout : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (oldLayout ? ", version 5 layout" : ""));
            // A copy, because the table is shared by both layouts and must not gather the two
            // fields added here.
            std::vector<Field> fields = c.fields;
            fields.push_back(Int("TimeFormat", 0));
            fields.push_back(Int("SnapOnFrames", 1));
            ReadSettings({Block("Settings", fields)}, oldLayout);
            EXPECT_EQ(Times().GetTimeMode(), c.mode);
            EXPECT_EQ(Times().GetTimeProtocol(), 0);
            EXPECT_EQ(Times().GetSnapOnFrames(), 1);
        }
}

TEST_F(SettingsTest, TimeMarkersAndTheReferenceIndex)
{
    for (bool oldLayout : {false, true}) {
        SCOPED_TRACE(oldLayout ? "version 5 layout" : "version 6 layout");
        // A marker left in the settings on purpose, so that a read which only appended would give
        // a count of 3.
        Times().AddTimeMarker(fmt::ZuMoxTimeMarker());
        // Of the three "TimeMarker" fields the middle one has no block. The reference index counts
        // the markers that were kept, so 1 means "End", not "NoBlock".
        ReadSettings({Block("Settings",
                            {Block("TimeMarker", {Ints("Time", {}), Int("Loop", 1)}, {"Start"}),
                             Text("TimeMarker", "NoBlock"), Block("TimeMarker", {}, {"End"}),
                             Int("ReferenceTimeIndex", 1)})},
                     oldLayout);
        // The marker held before went with the reset; the one without a block is not added.
        ASSERT_EQ(Times().GetTimeMarkerCount(), 2);
        EXPECT_STREQ(Times().GetTimeMarker(0)->mName.Buffer(), "Start");
        EXPECT_TRUE(Times().GetTimeMarker(0)->mLoop);
        EXPECT_STREQ(Times().GetTimeMarker(1)->mName.Buffer(), "End");
        EXPECT_FALSE(Times().GetTimeMarker(1)->mLoop);
        // Its block is empty, so both the loop flag and the time take their zero values.
        EXPECT_EQ(Times().GetTimeMarker(1)->mTime.Get(), 0);
        EXPECT_EQ(Times().GetCurrentTimeMarker(), 1);
    }
}

TEST_F(SettingsTest, AReferenceIndexPastTheMarkersIsRefused)
{
    // One marker makes 0 the only valid index; 5 must leave the current marker as it was, not be
    // stored or clamped.
    ReadSettings({Block("Settings", {Block("TimeMarker", {}, {"Only"}), Int("ReferenceTimeIndex", 5)})}, false);
    ASSERT_EQ(Times().GetTimeMarkerCount(), 1);
    // The untouched value is taken from a new settings object, so the test does not depend on
    // which index stands for no marker.
    EXPECT_EQ(Times().GetCurrentTimeMarker(), ZuMoxGlobalTimeSettings().GetCurrentTimeMarker());
}

// ---------------------------------------------------------------------------
// Cameras

TEST_F(SettingsTest, ProducerCameraNames)
{
    // The "Model::" prefix is cut only when a built-in camera name follows it, and that name must
    // match in case. "Model::producer top" and "Model::Shot" therefore come back whole, a name
    // without the prefix is passed through, and null gives an empty string.
    EXPECT_STREQ(ZuMoxReaderMox::MapProducerCameraName("Model::Producer Bottom").Buffer(), "Producer Bottom");
    EXPECT_STREQ(ZuMoxReaderMox::MapProducerCameraName("Model::Camera Switcher").Buffer(), "Camera Switcher");
    EXPECT_STREQ(ZuMoxReaderMox::MapProducerCameraName("Model::Shot").Buffer(), "Model::Shot");
    EXPECT_STREQ(ZuMoxReaderMox::MapProducerCameraName("Model::producer top").Buffer(), "Model::producer top");
    EXPECT_STREQ(ZuMoxReaderMox::MapProducerCameraName("Producer Top").Buffer(), "Producer Top");
    EXPECT_STREQ(ZuMoxReaderMox::MapProducerCameraName(nullptr).Buffer(), "");
}

TEST_F(SettingsTest, DefaultCameraAndViewingMode)
{
    // Creates the camera node that the name "Model::Shot" has to find. The node is both added to
    // the scene and registered with the reader, since the lookup by file name goes through the
    // registered models.
    hook = [this](HookReader& self, ZuMoxSceneContainer* into) {
        ZuMoxNode* node = manager->CreateNode("Shot");
        node->SetNodeAttribute(manager->CreateCamera());
        into->GetRootNode()->AddChild(node);
        self.RegisterModel(node);
    };
    struct Case
    {
        const char* name;
        const char* expected;
    };
    // The three outcomes in turn: a built-in camera is stored by its short name, a camera of the
    // scene keeps its full name, and a name that finds neither falls back to "Producer
    // Perspective".
    for (const Case& c : {Case{"Model::Producer Bottom", "Producer Bottom"}, Case{"Model::Shot", "Model::Shot"},
                          Case{"Model::Nowhere", "Producer Perspective"}}) {
        SCOPED_TRACE(c.name);
        // The viewing mode follows the camera name in the file, so its check also shows that an
        // unresolved camera does not stop the rest of the block from being read.
        ReadSettings({Block("RendererSetting", {Text("DefaultCamera", c.name), Int("DefaultViewingMode", 2)})},
                     false);
        EXPECT_STREQ(Cameras().GetDefaultCamera(), c.expected);
        EXPECT_EQ(Cameras().GetDefaultViewingMode(), 2);
    }
}

TEST_F(SettingsTest, Version5ProducerCamerasAndRenderer)
{
    // In the older layout the built-in cameras are blocks inside "Settings", matched by name.
    // "Model::Somebody" is no built-in camera and the first "Model::Producer Left" has no block,
    // so only tags 1 and 3 may show up. The rate at the end checks that the time fields behind the
    // cameras are still reached.
    std::unique_ptr<SettingsReader> reader = ReadSettings(
        {Block("RendererSetting", {Text("DefaultCamera", "Model::Producer Top")}),
         Block("Settings", {Block("Camera", {Int("Tag", 1)}, {"Model::Producer Top"}),
                            Block("Camera", {Int("Tag", 2)}, {"Model::Somebody"}), Text("Camera", "Model::Producer Left"),
                            Block("Camera", {Int("Tag", 3)}, {"Model::Producer Left"}), Text("FrameRate", "24")})},
        true);
    EXPECT_STREQ(Cameras().GetDefaultCamera(), "Producer Top");
    // Compares addresses: the reader must fill the cameras that the scene's settings already own,
    // not new ones.
    EXPECT_EQ(reader->cameras, (std::vector<ZuMoxCamera*>{Cameras().GetCameraProducerTop(),
                                                           Cameras().GetCameraProducerLeft()}));
    EXPECT_EQ(reader->cameraTags, (std::vector<int>{1, 3}));
    EXPECT_EQ(Times().GetTimeMode(), 11);
}

TEST_F(SettingsTest, CameraBackgroundsByFullTextureName)
{
    // No file is opened here. The test works on the pending list and the scene alone.
    SettingsReader reader(manager);
    ZuMoxSceneContent* content = scene->GetSceneContent();
    fmt::ZuMoxTexture* first = manager->CreateTexture("Sky");
    fmt::ZuMoxTexture* second = manager->CreateTexture("Sky");
    fmt::ZuMoxTexture* other = manager->CreateTexture("Ground");
    // The order of adding is what matters: the two textures named "Sky" go in with "Ground"
    // between them, and the second is last.
    for (fmt::ZuMoxTexture* texture : {first, other, second})
        content->AddTexture(texture);
    ZuMoxNode* nodes[2];
    // The loop variable is a reference to the array's pointer, so the assignment in the body fills
    // the array.
    for (ZuMoxNode*& node : nodes) {
        node = manager->CreateNode("Camera");
        node->SetNodeAttribute(manager->CreateCamera());
        scene->GetRootNode()->AddChild(node);
    }
    // The entry carries the texture's full name as the texture itself reports it, which is what
    // the resolving step compares with.
    reader.AddCameraBackground(first->GetName(), nodes[0]->GetCamera<ZuMoxCamera>());
    reader.AddCameraBackground("Texture::Nothing", nodes[1]->GetCamera<ZuMoxCamera>());
    // One of the two names matches no texture. That camera is left without a background, and the
    // step as a whole still succeeds.
    EXPECT_TRUE(reader.ResolveBackgrounds(scene));
    // The later of two equal names is the one set last.
    EXPECT_TRUE(nodes[0]->GetPropertyHandler()->IsConnectedSrc(second->GetPropertyHandler()));
    EXPECT_FALSE(nodes[0]->GetPropertyHandler()->IsConnectedSrc(first->GetPropertyHandler()));
    for (fmt::ZuMoxTexture* texture : {first, second, other})
        EXPECT_FALSE(nodes[1]->GetPropertyHandler()->IsConnectedSrc(texture->GetPropertyHandler()));
}

TEST_F(SettingsTest, GlobalSettingsOffReadsNone)
{
    // The same block as in the newer layout of the fog test, which would turn the fog on; with the
    // option off it must stay unread.
    ReadScene({Block("Version5", {Block("FogOptions", {Int("FlogEnable", 1)})})}, false,
              [](ZuStreamOptionsMox& options) { options.SetOption(fmt::eMoxOptionGlobalSettings, false); });
    EXPECT_FALSE(Lights().GetFogEnable());
}

// ---------------------------------------------------------------------------
// Scene information and thumbnails

Field ThumbnailField(int format, int size, int encoding, const std::vector<int>* data)
{
    // The thumbnail's fields; format, size and encoding are free so that a test can write
    // combinations the reader turns down.
    std::vector<Field> fields = {Int("Version", 100), Int("Format", format), Int("Size", size),
                                 Int("ImageEncoding", encoding)};
    // Null leaves the "ImageData" field out altogether, which is a different case from a field
    // with too few values.
    if (data)
        fields.push_back(Ints("ImageData", *data));
    return Block("Thumbnail", fields);
}

Field SceneInfoField(const std::string& type, std::vector<Field> body)
{
    // The type is put ahead of the other fields, so callers pass just the rest of the body.
    body.insert(body.begin(), Text("Type", type));
    return Block("SceneInfo", body, {"SceneInfo::GlobalInfo"});
}

Field MetaData()
{
    return Block("MetaData", {Int("Version", 100), Text("Title", "Walk"), Text("Subject", "Cycle"),
                              Text("Author", "Ann"), Text("Keywords", "a b"), Text("Revision", "3"),
                              Text("Comment", "fine")});
}

TEST_F(SettingsTest, SceneInformationTypesAndTexts)
{
    struct Case
    {
        std::string type;
        bool metaData;
        bool read;
    };
    // The type is matched without regard to case, so "uSERdATA" counts as "UserData", while any
    // other type in the table, the empty one included, gives no scene information. The third case
    // has no "MetaData" block and still creates the object.
    for (const Case& c : {Case{"UserData", true, true}, Case{"uSERdATA", true, true}, Case{"UserData", false, true},
                          Case{"Other", true, false}, Case{"", true, false}}) {
        SCOPED_TRACE(c.type);
        std::vector<Field> body = {Int("Version", 100)};
        if (c.metaData)
            body.push_back(MetaData());
        // The read's clearing destroys the scene information of the case before.
        scene->Clear();
        // Taken after the clearing, so the later difference counts only what this read made: 1 for
        // an accepted type, 0 for a refused one. The second figure would catch an object that was
        // created and then left behind in the manager.
        int before = manager->GetSceneInfoCount();
        ReadScene({Block("SceneGenericPersistence", {SceneInfoField(c.type, body)})}, false);
        ZuMoxSceneInfo* info = scene->GetSceneInfo();
        ASSERT_EQ(info != nullptr, c.read);
        EXPECT_EQ(manager->GetSceneInfoCount(), before + (c.read ? 1 : 0));
        if (!info)
            continue;
        std::vector<std::string> texts = {info->mTitle.Buffer(),    info->mSubject.Buffer(),
                                          info->mAuthor.Buffer(),   info->mKeywords.Buffer(),
                                          info->mRevision.Buffer(), info->mComment.Buffer()};
        // Without "MetaData" the comparison is with six empty strings, as the vector built with
        // the size 6 holds.
        EXPECT_EQ(texts, c.metaData ? (std::vector<std::string>{"Walk", "Cycle", "Ann", "a b", "3", "fine"})
                                    : std::vector<std::string>(6));
        EXPECT_EQ(info->GetThumbnail(), nullptr);
    }
}

TEST_F(SettingsTest, ThumbnailSizesFormatsAndData)
{
    // 12288 is 64 times 64 pixels at three bytes, exactly what format 0 needs at size 64.
    std::vector<int> full(12288);
    // Repeating at 251 and not at 256 keeps the pattern out of step with rows and powers of two,
    // so a shifted or cut copy shows. The last value is 12287 % 251, which is 239.
    for (int i = 0; i < 12288; ++i)
        full[i] = i % 251;
    std::vector<int> few = {9, 8, 7};
    // imagedata-values-above-255: each keeps its low byte.
    std::vector<int> wide = {256 + 1, 511, -1};
    // Ten values more than four bytes a pixel need: 16394 against 16384. The surplus must not be
    // stored.
    std::vector<int> many(64 * 64 * 4 + 10, 3);
    struct Case
    {
        const char* what;
        int format, size, encoding;
        const std::vector<int>* data;
        bool kept;
        int bytes;
        std::vector<int> head;  // the first pixel bytes
        int tail;               // the last pixel byte
    };
    // At size 64 format 0 takes three bytes a pixel, and format 7 four, with the 7 itself kept.
    // Missing data leaves zeros. 257, 511 and -1 become 1, 255 and 255. Size 100 keeps a thumbnail
    // without any pixels, while size 0 or encoding 1 keeps no thumbnail at all.
    const Case cases[] = {
        {"64, every value", 0, 64, 0, &full, true, 12288, {0, 1, 2}, 12287 % 251},
        {"64, fewer values", 0, 64, 0, &few, true, 12288, {9, 8, 7, 0}, 0},
        {"64, no data", 0, 64, 0, nullptr, true, 12288, {0, 0}, 0},
        {"values above 255", 0, 64, 0, &wide, true, 12288, {1, 255, 255, 0}, 0},
        {"thumbnail-format-7-size-64", 7, 64, 0, &many, true, 16384, {3, 3}, 3},
        {"100", 0, 100, 0, &few, true, 0, {}, 0},
        {"0", 0, 0, 0, &few, false, 0, {}, 0},
        {"encoding 1", 0, 64, 1, &few, false, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No clearing comes first here, so the sum below expects the thumbnail of an earlier case
        // still to be counted after this read.
        int before = manager->GetThumbnailCount();
        ReadScene({Block("SceneGenericPersistence",
                         {SceneInfoField("UserData", {ThumbnailField(c.format, c.size, c.encoding, c.data)})})},
                  false);
        ASSERT_NE(scene->GetSceneInfo(), nullptr);
        ZuMoxThumbnail* thumbnail = scene->GetSceneInfo()->GetThumbnail();
        EXPECT_EQ(manager->GetThumbnailCount(), before + (c.kept ? 1 : 0));
        ASSERT_EQ(thumbnail != nullptr, c.kept);
        if (!thumbnail)
            continue;
        EXPECT_EQ(thumbnail->GetSize(), c.size);
        EXPECT_EQ(thumbnail->GetDataFormat(), c.format);
        ASSERT_EQ(thumbnail->GetSizeInBytes(), c.bytes);
        const unsigned char* pixels = thumbnail->GetThumbnailImage();
        // With zero bytes there must be no image pointer either. The list of first bytes is empty
        // in that case, so the loop below never touches the null pointer.
        ASSERT_EQ(pixels != nullptr, c.bytes > 0);
        for (std::size_t i = 0; i < c.head.size(); ++i)
            EXPECT_EQ(pixels[i], c.head[i]) << "byte " << i;
        if (c.bytes > 0) {
            EXPECT_EQ(pixels[c.bytes - 1], c.tail);
        }
    }
}

TEST_F(SettingsTest, TheSummarysSceneInformationReadsBackEqual)
{
    // The file gets one appended section and a summary at position 0, so the update has an
    // existing summary to work on.
    SceneRecipe recipe;
    recipe.appendedSections = 1;
    recipe.summaryAt = 0;
    std::string path = Write(recipe);
    ZuMoxSceneInfo* info = manager->CreateSceneInfo();
    info->mTitle = "Walk";
    info->mSubject = "Cycle";
    info->mAuthor = "Ann";
    info->mKeywords = "a b";
    info->mRevision = "3";
    info->mComment = "fine";
    ZuMoxThumbnail* thumbnail = manager->CreateThumbnail();
    // Format and size are set before the byte count is asked for, since the count follows from
    // both: 64 * 64 * 4 = 16384.
    thumbnail->SetDataFormat(ZuMoxThumbnail::eRGBA);
    thumbnail->SetSize(64);
    std::vector<unsigned char> pixels(thumbnail->GetSizeInBytes());
    // The cast keeps the low byte, so the values wrap: pixel byte 37 is 259 and is stored as 3.
    // All 256 byte values occur, among them 0 and those above 127.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 7);
    thumbnail->SetThumbnailImage(pixels.data(), static_cast<long long>(pixels.size()));
    info->SetThumbnail(thumbnail);
    {
        // The writer lives in a block of its own, so it has closed the file and is gone before a
        // second reader opens the same path.
        std::unique_ptr<LoggingReader> writer = Opened(path);
        Options options(writer->GetReadOptions(nullptr, false));
        ASSERT_NE(options, nullptr);
        // The options only borrow the scene information for the update. They are made to let go of
        // it again straight after, because it is still needed for the comparison at the end.
        options->mSceneInfo = info;
        ASSERT_TRUE(writer->UpdateSummary(options.get()));
        options->mSceneInfo = nullptr;
        ASSERT_TRUE(writer->FileClose());
    }
    // A separate reader, so what comes back can only have come from the file.
    SettingsReader reader(manager);
    ASSERT_TRUE(reader.FileOpen(path.c_str()));
    Options options(reader.GetReadOptions(nullptr, false));
    ASSERT_NE(options, nullptr);
    ZuMoxSceneInfo* back = options->mSceneInfo;
    ASSERT_NE(back, nullptr);
    // Without this the comparisons below could be of an object with itself and would prove
    // nothing.
    ASSERT_NE(back, info);
    // Goes through the six texts by pointer to member, so each is compared by the same line.
    for (auto member : {&ZuMoxSceneInfo::mTitle, &ZuMoxSceneInfo::mSubject, &ZuMoxSceneInfo::mAuthor,
                        &ZuMoxSceneInfo::mKeywords, &ZuMoxSceneInfo::mRevision, &ZuMoxSceneInfo::mComment})
        EXPECT_STREQ((back->*member).Buffer(), (info->*member).Buffer());
    ZuMoxThumbnail* read = back->GetThumbnail();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetDataFormat(), ZuMoxThumbnail::eRGBA);
    EXPECT_EQ(read->GetSize(), 64);
    ASSERT_EQ(read->GetSizeInBytes(), static_cast<int>(pixels.size()));
    EXPECT_EQ(std::vector<unsigned char>(read->GetThumbnailImage(), read->GetThumbnailImage() + pixels.size()),
              pixels);
}

// ---------------------------------------------------------------------------
// Poses

Field PoseNode(const std::string& node, int local, double x)
{
    // An identity matrix with x as its thirteenth number, which is row 3, column 0. The tests tell
    // the nodes apart by reading that one element.
    std::vector<Field> fields = {Text("Node", node),
                                 Doubles("Matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1})};
    // A negative value leaves the "Local" field out, so a test can write a node that does not say
    // whether its matrix is local.
    if (local >= 0)
        fields.push_back(Int("Local", local));
    return Block("PoseNode", fields);
}

Field PoseField(const std::string& name, const std::string& type, int count, std::vector<Field> nodes)
{
    // The count is given by the caller and not taken from the list, so that a test can claim more
    // nodes than it writes. As both insertions go to the front, the final order is "Type",
    // "NbPoseNodes", then the nodes.
    nodes.insert(nodes.begin(), Int("NbPoseNodes", count));
    nodes.insert(nodes.begin(), Text("Type", type));
    return Block("Pose", nodes, {name});
}

TEST_F(SettingsTest, BindAndRestPosesInBothLayouts)
{
    for (bool oldLayout : {false, true})
        for (bool characters : {true, false}) {
            SCOPED_TRACE(std::string(oldLayout ? "version 5 layout" : "version 6 layout") +
                         (characters ? "" : ", characters off"));
            // Two of the three poses have a known type; "Something" must be dropped. The scene
            // information after them shows that the dropped pose was skipped to its end and the
            // read went on.
            ReadScene({Block("SceneGenericPersistence",
                             {PoseField("Bind", "BindPose", 3, {PoseNode("Hips", 1, 5), PoseNode("Model::Spine", -1, 6)}),
                              PoseField("Rest", "RestPose", 1, {PoseNode("Arm", 1, 7)}),
                              PoseField("Odd", "Something", 1, {PoseNode("Leg", 0, 8)}),
                              SceneInfoField("UserData", {})})},
                      oldLayout,
                      [characters](ZuStreamOptionsMox& options) {
                          // These plain poses do not hang on the characters option, so both
                          // settings must give the same result.
                          options.SetOption(fmt::eMoxOptionCharacters, characters);
                      });
            ASSERT_EQ(scene->GetPoseCount(), 2);
            ZuMoxPose* bind = scene->GetPose(0);
            ZuMoxPose* rest = scene->GetPose(1);
            EXPECT_TRUE(bind->IsBindPose());
            EXPECT_FALSE(rest->IsBindPose());
            // "NbPoseNodes" 3 with two fields: two entries.
            ASSERT_EQ(bind->GetCount(), 2);
            // A bare node name gets the "Model::" prefix, and one that has it already is not given
            // a second.
            EXPECT_STREQ(bind->GetNodeName(0).Buffer(), "Model::Hips");
            EXPECT_STREQ(bind->GetNodeName(1).Buffer(), "Model::Spine");
            // The file says local for this node, but in a bind pose the matrix counts as global.
            // The rest pose, written with the same flag, keeps it.
            EXPECT_FALSE(bind->IsLocalMatrix(0));
            EXPECT_EQ(bind->GetMatrix(0).GetElement(3, 0), 5);
            ASSERT_EQ(rest->GetCount(), 1);
            EXPECT_TRUE(rest->IsLocalMatrix(0));
            EXPECT_EQ(rest->GetMatrix(0).GetElement(3, 0), 7);
            EXPECT_NE(scene->GetSceneInfo(), nullptr);
        }
}

// posenodes-count-int-max
TEST_F(SettingsTest, PoseNodesCountIntMax)
{
    // As with the shadow planes, the nodes present end the loop and the count is not to be relied
    // on.
    ReadScene({Block("SceneGenericPersistence", {PoseField("Bind", "BindPose", INT_MAX, {PoseNode("Hips", 0, 1)})})},
              false);
    ASSERT_EQ(scene->GetPoseCount(), 1);
    EXPECT_EQ(scene->GetPose(0)->GetCount(), 1);
}

// A character pose whose scene holds another, levels deep; the innermost
// holds a bind pose.
Field NestedPose(int levels)
{
    // Built from the inside out: the bind pose first, then one wrapping a turn. Running the level
    // downwards makes "Level1" the outermost, so the names count the depth from the file's own
    // scene.
    Field inner = Block("SceneGenericPersistence", {PoseField("Inner", "BindPose", 1, {PoseNode("Hips", 0, 1)})});
    for (int level = levels; level >= 1; --level)
        inner = Block("SceneGenericPersistence",
                      {Block("Pose", {Text("Type", "CharacterPose"), Block("PoseScene", {inner})},
                             {"Level" + std::to_string(level)})});
    return inner;
}

// The depth of the chain of character poses below the scene, and whether its
// last scene holds the bind pose.
int ChainDepth(ZuMoxSceneContainer* scene, bool& innerPose)
{
    int depth = 0;
    innerPose = false;
    // Goes down only while a scene has exactly one character pose, so an unexpected second one
    // ends the walk and shows as a wrong depth. A pose without a scene ends it too, with the bind
    // pose reported as missing.
    while (scene && scene->GetCharacterPoseCount() == 1) {
        scene = scene->GetCharacterPose(0)->GetScene();
        ++depth;
    }
    innerPose = scene && scene->GetPoseCount() == 1;
    return depth;
}

TEST_F(SettingsTest, CharacterPoseScenesAndTheirDepth)
{
    struct Case
    {
        const char* what;
        int levels;
        int depth;
        bool innerPose;
    };
    // Deep chains are refused at level 8, its pose removed, and the read goes
    // on, telling each level up of the part dropped. Three blocks a level:
    // 60 levels are near the file's block nesting.
    for (const Case& c : {Case{"one", 1, 1, true}, Case{"depth 7", 7, 7, true}, Case{"depth 8", 8, 7, false},
                          Case{"pose-scene-depth-60", 60, 7, false}}) {
        SCOPED_TRACE(c.what);
        // One model is registered with the outer reader, so that the test can ask afterwards
        // whether the nested reads left its lookup table alone.
        hook = [this](HookReader& self, ZuMoxSceneContainer* into) {
            ZuMoxNode* node = manager->CreateNode("Outer");
            into->GetRootNode()->AddChild(node);
            self.RegisterModel(node);
        };
        // A further block follows the nested poses, so the outer read has something left to go
        // through after it comes back from them.
        std::unique_ptr<SettingsReader> reader = ReadScene({NestedPose(c.levels), MetaData()}, false);
        bool innerPose = false;
        // With 8 levels the pose at level 8 is taken out again, so the walk ends in the scene of
        // level 7, which is empty: depth 7 and no bind pose. With 60 levels the result is the
        // same.
        EXPECT_EQ(ChainDepth(scene, innerPose), c.depth);
        EXPECT_EQ(innerPose, c.innerPose);
        // The outer reader's file, maps and count of nested reads are as they were.
        EXPECT_NE(reader->File(), nullptr);
        EXPECT_EQ(reader->File()->GetNestedReadCount(), 0);
        EXPECT_EQ(reader->ModelCount(), 1);
        EXPECT_NE(reader->FindModel("Model::Outer"), nullptr);
        // The innermost bind pose must stay in its own scene and not turn up in the outer one.
        EXPECT_EQ(scene->GetPoseCount(), 0);
        EXPECT_TRUE(reader->IsFileOpen());
        // Here -1 is the code of a reader that has met no error.
        if (c.innerPose)
            EXPECT_EQ(reader->GetErrorCode(), -1) << reader->GetErrorText();
        else {
            EXPECT_EQ(reader->GetErrorCode(), ZuMoxReader::eFileCorrupted);
            // Each level overwrites the message on the way out, so the one left at the end names
            // the outermost pose, whatever the depth of the chain.
            EXPECT_STREQ(reader->GetErrorText(),
                         "File is corrupted, dropped: part of the scene of the character pose Pose::Level1");
        }
    }
}

TEST_F(SettingsTest, CharactersOffCreatesNoCharacterPoses)
{
    // One level is well within the limit, so only the option can be the reason that no pose
    // appears.
    ReadScene({NestedPose(1)}, false,
              [](ZuStreamOptionsMox& options) { options.SetOption(fmt::eMoxOptionCharacters, false); });
    EXPECT_EQ(scene->GetCharacterPoseCount(), 0);
}

// ---------------------------------------------------------------------------
// Characters

using fmt::ZuMoxCharacter;
using fmt::ZuMoxCharacterLinkRecord;
using fmt::ZuMoxControlSet;

// The value is the name of the body node the link is for. Left empty, the link counts by its
// position in the group.
Field Link(const std::string& value, std::vector<Field> body)
{
    return Block("LINK", std::move(body), {value});
}

class CharacterTest : public SettingsTest
{
protected:
    // Gives the tests of this fixture four models for links to refer to by name. A test that sets
    // a callback of its own replaces this one and has none of the four.
    CharacterTest()
    {
        hook = [this](HookReader& self, ZuMoxSceneContainer* into) {
            for (const char* name : {"Hips", "Spine", "Head", "Hand"}) {
                ZuMoxNode* node = manager->CreateNode(name);
                into->GetRootNode()->AddChild(node);
                self.RegisterModel(node);
            }
        };
    }
    std::unique_ptr<SettingsReader> ReadCharacters(const std::vector<Field>& characters)
    {
        // Character sections stand at the top of the section in the older layout, so these tests
        // read that layout.
        return ReadScene(characters, true);
    }
    // Looked up in the scene after the read, since a new read creates the nodes anew.
    ZuMoxNode* Model(const char* name) { return scene->GetRootNode()->FindChild(name, true); }
    // Works on the first character only. If the link is missing the test is marked as failed with
    // the node's number, and an empty record is returned so that the remaining checks still run.
    ZuMoxCharacterLinkRecord LinkOf(int id)
    {
        ZuMoxCharacterLinkRecord record;
        EXPECT_TRUE(scene->GetCharacter(0)->GetLinkRecord(id, &record)) << "node " << id;
        return record;
    }
};

TEST_F(CharacterTest, UnnamedCharactersAreNumbered)
{
    // The number counts the unnamed characters, not the position in the file: "Hero" in second
    // place uses none up, so the third character becomes "Character1".
    ReadCharacters({Block("CHARACTER", {}), Block("CHARACTER", {Text("CONSTRAINT", "Hero")}), Block("CHARACTER", {}),
                    Block("CHARACTER", {})});
    ASSERT_EQ(scene->GetCharacterCount(), 4);
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i)
        names.push_back(scene->GetCharacter(i)->GetNameWithoutPrefix().Buffer());
    EXPECT_EQ(names, (std::vector<std::string>{"Character", "Hero", "Character1", "Character2"}));
}

TEST_F(CharacterTest, LinksByPositionAndByName)
{
    // The size comes from the library's own table, so the test follows it if the group grows. Two
    // nodes are the least it needs, as it checks the nodes at positions 0 and 1.
    int baseSize = fmt::GetCharacterGroupCount(0);
    ASSERT_GE(baseSize, 2);
    std::vector<Field> base;
    // One link past the group's size, which is passed over.
    for (int i = 0; i <= baseSize; ++i)
        base.push_back(Link("", {Text("MODEL", i == 0 ? "Hips" : i == 1 ? "Spine" : "Hand")}));
    // The "BASE" links have empty names and go by position. The first "SPINE" link names a node of
    // another group, so the name has to win over the block it stands in. The parameters test one
    // value spread over three axes, a plain value, "VALUE0" beside "VALUE", and an unknown name.
    ReadCharacters({Block(
        "CHARACTER",
        {Block("BASE", base),
         Block("SPINE", {Link(fmt::GetCharacterGroupNodeName(0, 1),
                              {Text("MODEL", "Head"), Text("NAME", "Chest"), Doubles("SOFFSETX", {2}),
                               Block("ROTATIONSPACE", {Doubles("MIN", {1, 2, 3}), Int("XMINENABLE", 1),
                                                       Doubles("PRE", {4, 5, 6}), Doubles("AXISLEN", {9})})}),
                         Link(fmt::GetCharacterGroupNodeName(9, 0), {Text("MODEL", "Hips")})}),
         Block("FILTERSET", {Block("PARAM", {Text("NAME", "HipsTOffset"), Doubles("VALUE0", {5})}),
                             Block("PARAM", {Text("NAME", fmt::ZuCharacterParamGetName(0)), Doubles("VALUE", {3})}),
                             Block("PARAM", {Text("NAME", fmt::ZuCharacterParamGetName(1)), Doubles("VALUE", {3}),
                                             Doubles("VALUE0", {4})}),
                             Block("PARAM", {Text("NAME", "NoSuchParameter"), Doubles("VALUE", {3})})})})});
    ASSERT_EQ(scene->GetCharacterCount(), 1);
    ZuMoxCharacterLinkRecord first = LinkOf(fmt::GetCharacterGroupNodeId(0, 0));
    EXPECT_EQ(first.node, Model("Hips"));
    EXPECT_FALSE(first.hasRotationSpace);
    // The SPINE link names the second BASE node and replaces its record.
    ZuMoxCharacterLinkRecord second = LinkOf(fmt::GetCharacterGroupNodeId(0, 1));
    EXPECT_EQ(second.node, Model("Head"));
    EXPECT_STREQ(second.name.Buffer(), "Chest");
    // Only the x offset is in the file; the other two keep the neutral scale 1.
    EXPECT_EQ((std::vector<double>{second.scalingOffset[0], second.scalingOffset[1], second.scalingOffset[2]}),
              (std::vector<double>{2, 1, 1}));
    EXPECT_TRUE(second.hasRotationSpace);
    EXPECT_EQ((std::vector<double>{second.rotationLimits.GetMax()[0], second.rotationLimits.GetMax()[1],
                                   second.rotationLimits.GetMax()[2]}),
              (std::vector<double>{1, 2, 3}));
    bool x, y, z;
    // Only the flag for x is written, so the other two must come out false.
    second.rotationLimits.GetMinActive(x, y, z);
    EXPECT_TRUE(x && !y && !z);
    EXPECT_EQ(second.preRotation[1], 5);
    EXPECT_EQ(second.axisLength, 9);
    // A NECK node named inside SPINE is past the group: nothing is set.
    ZuMoxCharacterLinkRecord neck;
    // Passes if the character has no record for the node or has one that was never filled.
    EXPECT_FALSE(scene->GetCharacter(0)->GetLinkRecord(fmt::GetCharacterGroupNodeId(9, 0), &neck) && neck.IsSet());
    const fmt::ZuCharacterParamValues* values = scene->GetCharacter(0)->GetParamValues();
    // "HipsTOffset" is a single entry in the file but three parameters in the table, and its 5
    // must reach all three.
    for (const char* axis : {"HipsTOffsetX", "HipsTOffsetY", "HipsTOffsetZ"})
        EXPECT_EQ(values->GetValue(fmt::ZuCharacterParamFind(axis)), 5) << axis;
    EXPECT_EQ(values->GetValue(0), 3);
    // Both values are in the file for this parameter, 3 and 4; "VALUE0" is the one that counts.
    EXPECT_EQ(values->GetValue(1), 4);
}

TEST_F(CharacterTest, ControlSetLinksAndEffectors)
{
    // The names are taken from the library by index, so the checks below can use the same indices
    // 0 and 1.
    const char* hipsEffector = fmt::GetEffectorName(0);
    const char* otherEffector = fmt::GetEffectorName(1);
    // "Ref" has a name but no model, the second "BASE" link has neither, "Ghost" names a model
    // that no callback made, and "NoSuchEffector" is not in the table. Each of these must leave
    // the other entries unharmed.
    ReadCharacters({Block(
        "CHARACTER",
        {Block("CONTROLSET",
               {Int("TYPE", 1), Int("LOCK_XFORM", 1), Block("REFERENCE", {Text("NAME", "Ref")}),
                Block("BASE", {Link("", {Text("MODEL", "Spine")}), Link("", {})}),
                Block("EFFECTOR", {Link("", {Text("NAME", hipsEffector), Text("MODEL", "Hips"), Int("TACTIVE", 1),
                                             Int("SHOW", 0)}),
                                   Link("", {Text("NAME", otherEffector), Text("MODEL", "Ghost"), Int("SHOW", 0)}),
                                   Link("", {Text("NAME", "NoSuchEffector"), Text("MODEL", "Hips")})}),
                Block("EFFECTOR_AUX1", {Link("", {Text("NAME", otherEffector), Text("MODEL", "Hand")})})})})});
    ASSERT_EQ(scene->GetCharacterCount(), 1);
    ZuMoxControlSet* controlSet = scene->GetCharacter(0)->GetControlSet();
    EXPECT_EQ(controlSet->GetType(), 1);
    EXPECT_TRUE(controlSet->GetLockXForm());
    fmt::ZuMoxControlSetLink link;
    // The "REFERENCE" block is stored as link 67. A name alone is enough for it to count as set,
    // with no node.
    ASSERT_TRUE(controlSet->GetFKLink(67, &link));
    EXPECT_EQ(link.node, nullptr);
    EXPECT_STREQ(link.name.Buffer(), "Ref");
    ASSERT_TRUE(controlSet->GetFKLink(fmt::GetCharacterGroupNodeId(0, 0), &link));
    EXPECT_EQ(link.node, Model("Spine"));
    // A link with neither model nor name is not set.
    EXPECT_FALSE(controlSet->GetFKLink(fmt::GetCharacterGroupNodeId(0, 1), &link));
    fmt::ZuMoxControlSetEffector effector;
    ASSERT_TRUE(controlSet->GetEffector(0, &effector));
    EXPECT_EQ(effector.node, Model("Hips"));
    EXPECT_TRUE(effector.tActive);
    EXPECT_FALSE(effector.show);
    // A model that was not read leaves the effector as it was.
    EXPECT_FALSE(controlSet->GetEffector(1, &effector));
    // Read from the record itself, as the call above reports an effector without a node as not
    // set. The file says 0 for this one, so true shows that none of its fields were applied.
    EXPECT_TRUE(controlSet->GetEffectorRecord(1)->show);
    ZuMoxNode* aux = nullptr;
    // The auxiliary effector stands on its own: it is set although the main effector of the same
    // index is not.
    ASSERT_TRUE(controlSet->GetAuxEffector(1, &aux, 1));
    EXPECT_EQ(aux, Model("Hand"));
    // Control set type 1: its plug.
    ASSERT_EQ(scene->GetControlSetPlugCount(), 1);
}

Field WiredCharacter(const std::string& name, int controlSetType, int inputType, int index)
{
    // As the wiring table uses them, input type 0 takes no input, 1 takes the character at the
    // index and 2 a control set's plug.
    return Block("CHARACTER", {Text("CONSTRAINT", name), Int("INPUTOUTPUTTYPE", inputType),
                               Int("CHARACTERINDEX", index), Block("CONTROLSET", {Int("TYPE", controlSetType)})});
}

TEST_F(CharacterTest, InputWiring)
{
    // What the second character should be connected to after the read, with a letter for the kind
    // because the objects do not exist yet when the table is built.
    struct Case
    {
        const char* what;
        int controlSetType, inputType, index;
        // 'c' the first character, 'p' the character's own plug, 'n' none.
        char input;
        bool refused;
    };
    // The tested character is number 1, behind "Lead" at 0, so index 1 means itself and is refused
    // as an error. Index 5 is past the two characters and simply gives no input. With a control
    // set of its own, index -1 leads to its own plug, and a character input still wins over that
    // plug when type 1 asks for it.
    const Case cases[] = {
        {"character", 0, 1, 0, 'c', false},
        {"character past the end", 0, 1, 5, 'n', false},
        {"character-input-self", 0, 1, 1, 'n', true},
        {"control set of its own", 1, 2, -1, 'p', false},
        {"controlset-plug-index-past-end", 0, 2, 3, 'n', false},
        {"character with a control set", 1, 1, 0, 'c', false},
        {"actor", 0, 0, 0, 'n', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<SettingsReader> reader = ReadCharacters(
            {WiredCharacter("Lead", 0, 0, -1), WiredCharacter("Test", c.controlSetType, c.inputType, c.index)});
        ASSERT_EQ(scene->GetCharacterCount(), 2);
        ZuMoxCharacter* test = scene->GetCharacter(1);
        fmt::ZuMoxObject* expected = nullptr;
        if (c.input == 'c')
            expected = scene->GetCharacter(0);
        else if (c.input == 'p') {
            ASSERT_EQ(scene->GetControlSetPlugCount(), 1);
            expected = scene->GetControlSetPlug(0);
            EXPECT_STREQ(scene->GetControlSetPlug(0)->GetNameWithoutPrefix().Buffer(), "Test_Ctrl");
        }
        EXPECT_EQ(test->GetInputObject(), expected);
        // The error is checked for the refused case alone; the other rows make no statement about
        // the reader's error code.
        if (c.refused) {
            EXPECT_EQ(reader->GetErrorCode(), ZuMoxReader::eFileCorrupted);
        }
    }
}

TEST_F(CharacterTest, CharacterInputCycle)
{
    // "A" refers to "B" and "B" to "C", both further on in the file, so the inputs can be
    // connected only once all characters exist. The first two links are kept, and just the one
    // that closes the ring is dropped.
    std::unique_ptr<SettingsReader> reader =
        ReadCharacters({WiredCharacter("A", 0, 1, 1), WiredCharacter("B", 0, 1, 2), WiredCharacter("C", 0, 1, 0)});
    ASSERT_EQ(scene->GetCharacterCount(), 3);
    EXPECT_EQ(scene->GetCharacter(0)->GetInputCharacter(), scene->GetCharacter(1));
    EXPECT_EQ(scene->GetCharacter(1)->GetInputCharacter(), scene->GetCharacter(2));
    // C to A would close the ring.
    EXPECT_EQ(scene->GetCharacter(2)->GetInputObject(), nullptr);
    EXPECT_EQ(reader->GetErrorCode(), ZuMoxReader::eFileCorrupted);
}

TEST_F(CharacterTest, CharactersOffReadsNoCharacterSection)
{
    // An empty section would give a character named "Character" if the option were on.
    ReadScene({Block("CHARACTER", {})}, true,
              [](ZuStreamOptionsMox& options) { options.SetOption(fmt::eMoxOptionCharacters, false); });
    EXPECT_EQ(scene->GetCharacterCount(), 0);
}

TEST_F(CharacterTest, ConstraintsOffKeepNone)
{
    std::vector<bool> kept;
    // The constraint is read from inside the callback, while the file stands open at the right
    // place. The cast holds because the fixture's reads always use this reader type.
    hook = [this, &kept](HookReader& self, ZuMoxSceneContainer*) {
        fmt::ZuMoxConstraint* constraint = manager->CreateConstraint("Aim", 4);
        ASSERT_NE(constraint, nullptr);
        kept.push_back(static_cast<SettingsReader&>(self).ReadConstraint(constraint));
    };
    // The option is the only difference between the two reads, and each adds one result, so the
    // list shows them in this order.
    for (bool on : {true, false})
        ReadScene({}, false, [on](ZuStreamOptionsMox& options) { options.SetOption(fmt::eMoxOptionConstraints, on); });
    EXPECT_EQ(kept, (std::vector<bool>{true, false}));
}

// A parent constraint takes its "Offset" field only at "Version" 101; at
// 100 its offsets are those of its property block.
TEST_F(CharacterTest, ParentConstraintOffsetsAtVersion100And101)
{
    // A property's values are its name, its type and its flags followed by the numbers, which
    // suits the fixed order of texts before doubles.
    auto property = [](const char* name, double value) {
        Field field = Doubles("Property", {value, value, value});
        field.texts = {name, "Vector", "AU"};
        return field;
    };
    const std::vector<Field> block = {Block("Properties60", {property("Parent.Offset R", 1), property("Parent.Offset T", 2)})};
    for (int version : {100, 101}) {
        SCOPED_TRACE(version);
        // The offsets are copied out here during the read, so the checks afterwards need not touch
        // the constraint.
        double r[3] = {}, t[3] = {};
        // Captures the locals of this turn by reference, so it may run only within the turn. The
        // next turn sets a new one before it reads again.
        hook = [&](HookReader& self, ZuMoxSceneContainer*) {
            fmt::ZuMoxConstraint* constraint = manager->CreateConstraint("Parent", 4);
            ASSERT_NE(constraint, nullptr);
            EXPECT_TRUE(static_cast<SettingsReader&>(self).ReadConstraint(constraint));
            fmt::ZuMoxCustomProperty* rotation = constraint->FindCustomProperty("Parent.Offset R");
            fmt::ZuMoxCustomProperty* translation = constraint->FindCustomProperty("Parent.Offset T");
            ASSERT_TRUE(rotation && translation);
            rotation->GetVectorValue(r[0], r[1], r[2]);
            translation->GetVectorValue(t[0], t[1], t[2]);
        };
        std::vector<Field> top = block;
        top.push_back(Int("Version", version));
        top.push_back(Doubles("Offset", {10, 20, 30, 40, 50, 60}));
        ReadScene(top, false);
        // "Offset" holds the rotation first and the translation after it: at 101 they become 10,
        // 20, 30 and 40, 50, 60. At 100 the property values 1 and 2 stay.
        const double expectR = version == 101 ? 10 : 1, expectT = version == 101 ? 40 : 2;
        EXPECT_EQ(r[0], expectR);
        EXPECT_EQ(t[0], expectT);
        if (version == 101) {
            EXPECT_EQ(r[2], 30);
            EXPECT_EQ(t[2], 60);
        }
    }
}

// The characters sample of the mutation test and the fuzz seeds reaches
// the character readers whole.
TEST_F(ReaderTest, TheCharacterSampleReadsWhole)
{
    // The plain reader without any callback, so the models the links refer to have to come from
    // the sample file itself.
    fmt::ZuMoxReaderMox reader(manager, nullptr);
    ASSERT_TRUE(reader.FileOpen(Write(CharacterScene()).c_str()));
    Options options = NewOptions();
    // The fixture's options are adjusted by hand here, as this test does not go through the shared
    // routine.
    options->SetOption(fmt::eMoxOptionCharacters, true);
    ASSERT_TRUE(reader.Read(scene, options.get())) << reader.GetErrorText();
    ASSERT_EQ(scene->GetCharacterCount(), 2);
    fmt::ZuMoxCharacter* hero = scene->GetCharacter(0);
    EXPECT_EQ(hero->GetInputCharacter(), scene->GetCharacter(1));
    ZuMoxCharacterLinkRecord hips;
    ASSERT_TRUE(hero->GetLinkRecord(fmt::GetCharacterGroupNodeId(0, 0), &hips));
    // Required before the name is read through the pointer. A null node would mean that the
    // sample's model was not matched.
    ASSERT_NE(hips.node, nullptr);
    EXPECT_STREQ(hips.node->GetNameWithoutPrefix().Buffer(), "Hips");
    EXPECT_TRUE(hero->GetControlSet()->GetLockXForm());
}

// The settings samples of the mutation test and the fuzz seeds reach each
// reader of poses, scene information and global settings.
TEST_F(ReaderTest, TheSettingsSamplesReadWhole)
{
    for (bool oldLayout : {true, false}) {
        SCOPED_TRACE(oldLayout ? "version 5 layout" : "version 6 layout");
        // A container of its own for each layout, so nothing from the first turn can make the
        // checks of the second pass.
        ZuMoxSceneContainer* read = manager->CreateSceneContainer();
        fmt::ZuMoxReaderMox reader(manager, nullptr);
        ASSERT_TRUE(reader.FileOpen(Write(SettingsScene(oldLayout)).c_str()));
        Options options = NewOptions();
        options->SetOption(fmt::eMoxOptionCharacters, true);
        options->SetOption(fmt::eMoxOptionGlobalSettings, true);
        ASSERT_TRUE(reader.Read(read, options.get())) << reader.GetErrorText();
        ASSERT_EQ(read->GetPoseCount(), 2);
        EXPECT_EQ(read->GetPose(0)->GetCount(), 2);
        ASSERT_EQ(read->GetCharacterPoseCount(), 1);
        // The nested scene of the character pose holds a pose of its own, which is not among the
        // two counted above.
        EXPECT_EQ(read->GetCharacterPose(0)->GetScene()->GetPoseCount(), 1);
        ASSERT_NE(read->GetSceneInfo(), nullptr);
        EXPECT_STREQ(read->GetSceneInfo()->mTitle.Buffer(), "Walk");
        ZuMoxThumbnail* thumbnail = read->GetSceneInfo()->GetThumbnail();
        ASSERT_NE(thumbnail, nullptr);
        // The sample writes 300 as its fourth image value and the low byte 44 is kept.
        EXPECT_EQ(thumbnail->GetThumbnailImage()[3], 300 % 256);
        EXPECT_TRUE(read->GetGlobalLightSettings()->GetFogEnable());
        EXPECT_EQ(read->GetGlobalLightSettings()->GetShadowPlaneCount(), 1);
        EXPECT_STREQ(read->GetGlobalCameraSettings()->GetDefaultCamera(), "Producer Bottom");
        EXPECT_EQ(read->GetGlobalTimeSettings()->GetTimeMode(), 10);
        EXPECT_EQ(read->GetGlobalTimeSettings()->GetTimeMarkerCount(), 2);
        EXPECT_EQ(read->GetGlobalTimeSettings()->GetCurrentTimeMarker(), 1);
        // Closed within the turn, so the first file is released before the next layout's file is
        // written and opened.
        EXPECT_TRUE(reader.FileClose());
    }
}

}  // namespace

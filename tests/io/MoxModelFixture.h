/*
 * Turns a recipe into a scene file on disk and returns its bytes. A recipe lists objects whose
 * bodies are functions built from the small field writers here; WriteModelFile creates the file,
 * WriteObjects runs the bodies in order, and the closed file is read back. The recipe's layout
 * flag picks both the header version and the way objects are laid out, so the two always agree.
 * Channels differs from the other writers in that it borrows a node from the manager and lets its
 * curve nodes write themselves. SampleModels is a ready recipe that covers many fields.
 */
#pragma once
// Scene files of models and other objects, written by recipe through the
// field file's writer, in either layout and encoding: model bodies with
// their node attributes, property blocks, user properties, limits, pivots
// and default-take channels (written by the curve nodes themselves), and
// the version 6 "Definitions" and "Objects" of any object type.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MoxFixture.h"
#include "tests/ScratchDir.h"
#include "curves/ZuFCurveNode.h"
#include "io/IMoxObject.h"
#include "io/ZuMox.h"
#include "io/ZuMoxHeaderInfo.h"
#include "io/ZuMoxReaderMox.h"
#include "io/ZuStreamOptionsMox.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

namespace moxtest {

using moxsdk_2005_08_beta1::IMoxObject;
using moxsdk_2005_08_beta1::ZuMoxNode;
using moxsdk_2005_08_beta1::ZuMoxReaderMox;
using moxsdk_2005_08_beta1::ZuMoxSceneContainer;
using moxsdk_2005_08_beta1::ZuMoxSdkManager;
using moxsdk_2005_08_beta1::ZuStreamOptionsMox;

using Body = std::function<void(ZuMox&)>;

// One object of the version 6 "Objects" block, or one version 5 "Model".
struct ObjectRecipe
{
    // The field name of the object's block in both layouts, and what goes into "Definitions" when
    // the recipe lists no types.
    std::string type = "Model";
    // The full name with its prefix. Model adds "Model::" itself; a recipe filled in directly has
    // to spell the prefix out.
    std::string name;
    // Written in the new layout only; the old one has no place for it.
    std::string subtype = "Mesh";
    // May be empty, which writes a block without fields.
    Body body;
};

// As it stands, a binary file of the new layout.
struct ModelFileRecipe
{
    bool oldLayout = false;
    bool binary = true;
    std::vector<ObjectRecipe> objects;
    // Types listed in "Definitions"; empty: each type of the objects once.
    std::vector<std::string> definitions;
    // False leaves the block out even if types are listed above. The old layout does not write it
    // in either case.
    bool writeDefinitions = true;
    // Top-level fields before the objects ("Switcher", ...).
    std::vector<Body> top;
};

// The subtype stays "Mesh" whatever the model is. In SampleModels the camera, the light and the
// others state their kind in a "Type" field of the body.
inline ObjectRecipe Model(const std::string& name, Body body = {})
{
    ObjectRecipe recipe;
    recipe.name = "Model::" + name;
    recipe.body = std::move(body);
    return recipe;
}

// Small writers for bodies.
inline void Int(ZuMox& mox, const char* name, int value)
{
    mox.WriteIntField(name, value);
}
inline void Double(ZuMox& mox, const char* name, double value)
{
    mox.WriteDoubleField(name, value);
}
inline void Text(ZuMox& mox, const char* name, const char* value)
{
    mox.WriteStringField(name, value);
}
inline void Doubles(ZuMox& mox, const char* name, const std::vector<double>& values)
{
    mox.BeginField(name);
    for (double value : values)
        mox.WriteValueDouble(value);
    mox.EndField();
}
inline void Ints(ZuMox& mox, const char* name, const std::vector<int>& values)
{
    mox.BeginField(name);
    for (int value : values)
        mox.WriteValueInt(value);
    mox.EndField();
}
inline void Texts(ZuMox& mox, const char* name, std::initializer_list<const char*> values)
{
    mox.BeginField(name);
    for (const char* value : values)
        mox.WriteValueString(value);
    mox.EndField();
}
inline void Char(ZuMox& mox, const char* name, char value)
{
    mox.WriteCharField(name, value);
}
// The value goes between the field name and the block. Null writes none, while an empty string is
// still written as a value. The content runs before this returns, so it may capture locals by
// reference.
inline void Block(ZuMox& mox, const char* name, const Body& content, const char* value = nullptr)
{
    mox.BeginField(name);
    if (value)
        mox.WriteValueString(value);
    mox.OpenFieldBlock();
    if (content)
        content(mox);
    mox.EndFieldBlock();
}
// One version 6 property entry: name, type, flags, values.
inline void Property(ZuMox& mox, const char* name, const char* type, const char* flags,
                     std::initializer_list<double> values)
{
    // The values are numbers only. A property with a text value is written through Texts with the
    // same order of name, type, flags and value, as the Video sample does for "Path".
    mox.BeginField("Property");
    mox.WriteValueString(name);
    mox.WriteValueString(type);
    mox.WriteValueString(flags);
    for (double value : values)
        mox.WriteValueDouble(value);
    mox.EndField();
}
// A version 5 user property.
inline void UserProperty(ZuMox& mox, const char* name, const char* type, const Body& value = {})
{
    Block(mox, "UserProperty", [&](ZuMox& m) {
        // A null name leaves the field out, which gives a property without a name.
        if (name)
            Text(m, "Name", name);
        Text(m, "Type", type);
        if (value)
            value(m);
    });
}

// The default-take channels of a node the manager makes, after the setup
// ran on it, each written by the curve node: their defaults, as a model
// block holds them, or with their keys, as a take does.
inline void Channels(ZuMox& mox, ZuMoxSdkManager* manager, const std::function<void(ZuMoxNode*)>& setup,
                     bool withKeys = false)
{
    // A temporary node that serves only as a source of channels. If it can't be made, nothing is
    // written, so a test that counts on channels has to check for them.
    ZuMoxNode* node = manager->CreateNode("ChannelSource");
    if (!node)
        return;
    // The setup has to give the node its values before the loop below, which writes what the curve
    // nodes hold at that time.
    if (setup)
        setup(node);
    ZuFCurveNode* root = node->GetDefaultTakeNode()->GetRootCurveNode();
    // Each direct child of the root becomes a "Channel" block of its own; the root itself is not
    // written. The first flag is true for defaults alone and false when keys are wanted.
    for (int i = 0; i < root->GetCount(); ++i)
        root->Get(i)->StoreToFieldFile(mox, !withKeys, true, false, "Channel", true, false);
    // Destroyed once its channels are written, so the manager is not left with an extra node that
    // would show up in a later test.
    manager->DestroyNode(node, true);
}

inline void WriteObjects(ZuMox& mox, const ModelFileRecipe& recipe)
{
    // These come ahead of "Definitions" and the objects in either layout.
    for (const Body& top : recipe.top)
        top(mox);
    if (recipe.oldLayout) {
        // In the old layout each object is a top-level block with its name as the single value,
        // and there is neither a "Definitions" nor an "Objects" block around it.
        for (const ObjectRecipe& object : recipe.objects)
            Block(mox, object.type.c_str(), object.body, object.name.c_str());
        return;
    }
    std::vector<std::string> types = recipe.definitions;
    // Types are gathered in the order they first appear, each once. The twelve objects of the new
    // layout's sample give six: Model, Material, Texture, Video, Constraint and GenericNode. A
    // list given by the recipe is taken as it is, repeats included, so it can disagree with the
    // objects.
    if (types.empty())
        for (const ObjectRecipe& object : recipe.objects)
            if (std::find(types.begin(), types.end(), object.type) == types.end())
                types.push_back(object.type);
    if (recipe.writeDefinitions)
        Block(mox, "Definitions", [&](ZuMox& m) {
            Int(m, "Version", 100);
            // The count is 1 for each type, however many objects there are: the sample's two
            // constraints are still listed with 1. A reader can't take it as the true number.
            for (const std::string& type : types)
                Block(m, "ObjectType", [](ZuMox& b) { Int(b, "Count", 1); }, type.c_str());
        });
    Block(mox, "Objects", [&](ZuMox& m) {
        for (const ObjectRecipe& object : recipe.objects) {
            // Written out by hand because Block takes one value, and an object here has two, its
            // name and its subtype.
            m.BeginField(object.type.c_str());
            m.WriteValueString(object.name.c_str());
            m.WriteValueString(object.subtype.c_str());
            m.OpenFieldBlock();
            if (object.body)
                object.body(m);
            m.EndFieldBlock();
        }
    });
}

// A small file for the samples to embed, kept for the process.
inline const std::string& EmbeddedSampleFile()
{
    // Declared before the path, so it is destroyed after it at exit. Both are made on the first
    // call, and the file stays there for each later write that embeds it.
    static ScratchDir dir;
    static const std::string path = [] {
        // The length is the eight bytes of the PNG signature plus the six letters after it, 14 in
        // all. The file starts like a PNG but holds no image.
        dir.WriteBytes("clip.png", std::string("\x89PNG\r\n\x1a\nsample", 14));
        return dir.Path("clip.png");
    }();
    return path;
}

// A little of every field the model readers take, in either layout: for
// the mutation pass and the fuzz seeds.
inline ModelFileRecipe SampleModels(bool oldLayout)
{
    ModelFileRecipe recipe;
    recipe.oldLayout = oldLayout;
    // A block with a single default. It is a local, so the bodies that use it capture it by value:
    // they run after this function has returned, when a reference would dangle.
    auto channel = [](ZuMox& m, const char* name, double value) {
        Block(m, "Channel", [value](ZuMox& b) { Double(b, "Default", value); }, name);
    };
    // The switcher names two cameras, but only "Cam" is a model of this recipe; "Top" has none.
    recipe.top = {[](ZuMox& m) {
        Block(m, "Switcher", [](ZuMox& b) {
            Int(b, "CameraId", 1);
            Texts(b, "CameraIndexName", {"Cam", "Top"});
        });
    }};
    recipe.objects = {
        Model("Root", [=](ZuMox& m) {
            Int(m, "Version", 232);
            Text(m, "Type", "Null");
            Text(m, "Hidden", "True");
            Char(m, "Shading", 'F');
            Text(m, "Culling", "CullingOnCW");
            // Names without the "Model::" prefix. All three models come later in the file, so the
            // links can't be resolved while Root is being read.
            Texts(m, "Children", {"Cam", "Bone", "Spot"});
            Block(m, "Properties", [](ZuMox& b) { Double(b, "Size", 25); });
            UserProperty(m, "Speed", "Real", [](ZuMox& b) { Double(b, "Value", 2); });
            Block(m, "Limits", [](ZuMox& b) {
                Int(b, "TEnable", 1);
                Double(b, "TXMin", -1);
            });
            Block(m, "Pivots", [](ZuMox& b) {
                Block(b, "Package", [](ZuMox& p) { Doubles(p, "RotationPivot", {1, 2, 3}); });
            });
            // Root's translation is given twice: 1, 2, 3 here and 4, 5, 6 in the "Transform"
            // channels below. The values differ, so the result shows which source was used.
            Block(m, "Properties60", [](ZuMox& b) {
                Property(b, "Lcl Translation", "Lcl Translation", "A+", {1, 2, 3});
            });
            Block(m, "Channel", [=](ZuMox& b) {
                Block(b, "Channel", [=](ZuMox& t) {
                    channel(t, "X", 4);
                    channel(t, "Y", 5);
                    channel(t, "Z", 6);
                }, "T");
            }, "Transform");
            // The channel of the user property above, named after it with its type in parentheses.
            // Its default, 3, differs from the property's value, 2.
            channel(m, "Speed (Real)", 3);
        }),
        Model("Cam", [](ZuMox& m) {
            Int(m, "Version", 232);
            Text(m, "Type", "Camera");
            // The second "Version" of this block: 232 stands before "Type" and 199 after it. Only
            // their position tells them apart, so the order of these three fields has to stay.
            Int(m, "Version", 199);
            Text(m, "LookAtModel", "Spot");
            Doubles(m, "Position", {0, 10, 20});
            Text(m, "FormatName", "PAL");
            Doubles(m, "CameraAperture", {0.8, 0.6});
            Double(m, "Aperture", 40);
            Text(m, "BackgroundTexture", "Sky");
            Block(m, "CameraAndLens", [](ZuMox& b) { Int(b, "UseOverSamplingTime", 0); });
        }),
        Model("Bone", [](ZuMox& m) {
            Text(m, "Type", "LimbNode");
            Double(m, "Size", 1.5);
            // Makes a chain of three, Root, Bone and Mark, again by a name that comes later in the
            // file.
            Texts(m, "Children", {"Mark"});
        }),
        Model("Mark", [=](ZuMox& m) {
            Text(m, "Type", "IKEffector");
            // Only Y is given, so the other components of the color have no channel here.
            Block(m, "Channel", [=](ZuMox& b) { channel(b, "Y", 0.5); }, "Color");
            Double(m, "IKReachTranslation", 50);
        }),
        Model("Spot", [](ZuMox& m) {
            Text(m, "Type", "Light");
            Int(m, "LightTypeVersion", 202);
            Doubles(m, "Color", {1, 0.5, 0.25});
            Int(m, "LightType", 2);
        }),
        Model("Switch", [](ZuMox& m) {
            Text(m, "Type", "CameraSwitcher");
            // Differs from the 1 in the top-level "Switcher" block.
            Int(m, "CameraId", 2);
        }),
    };
    // The old layout ends with the six models; the objects below are of types written for the new
    // layout alone.
    if (!oldLayout) {
        recipe.objects.push_back({"Material", "Material::Red", "", [](ZuMox& m) {
                                      Int(m, "Version", 102);
                                      Text(m, "ShadingModel", "PHONG");
                                      Int(m, "MultiLayer", 1);
                                      Block(m, "Properties60", [](ZuMox& b) {
                                          Property(b, "DiffuseColor", "ColorRGB", "", {1, 0, 0});
                                          Property(b, "Opacity", "double", "", {0.5});
                                      });
                                  }});
        recipe.objects.push_back({"Texture", "Texture::Wood", "TextureVideoClip", [](ZuMox& m) {
                                      Text(m, "TextureName", "Texture::Wood");
                                      Text(m, "FileName", "wood.png");
                                      Text(m, "RelativeFilename", "wood.png");
                                      // Refers to the video object that follows, so the texture is
                                      // read before its media.
                                      Text(m, "Media", "Video::Clip");
                                      Doubles(m, "ModelUVTranslation", {0.25, 0.75});
                                      Doubles(m, "ModelUVScaling", {2, 4});
                                      Text(m, "Texture_Alpha_Source", "RGB_Intensity");
                                      Ints(m, "Cropping", {1, 2, 3, 4});
                                  }});
        // Embedded content, which a read unpacks into the scene's media folder.
        recipe.objects.push_back({"Video", "Video::Clip", "Clip", [](ZuMox& m) {
                                      Block(m, "Properties60", [](ZuMox& b) {
                                          Texts(b, "Property", {"Path", "charptr", "", "/clips/clip.png"});
                                      });
                                      Int(m, "Version", 101);
                                      Int(m, "OriginalFormat", 1);
                                      Text(m, "OriginalFilename", "clip.png");
                                      Text(m, "RelativeFilename", "clip.png");
                                      m.BeginField("Content");
                                      // Runs when the file is written, not when the recipe is
                                      // built, so the embedded file is made on first need.
                                      m.WriteValueEmbeddedFile(ZuString(EmbeddedSampleFile().c_str()), ZuString(""));
                                      m.EndField();
                                  }});
        recipe.objects.push_back({"Constraint", "Constraint::Hold", "Parent-Child", [](ZuMox& m) {
                                      Block(m, "Properties60", [](ZuMox& b) {
                                          // The property names start with the constraint's own
                                          // name, "Hold", so renaming the object means renaming
                                          // them too. The "Offset" field below carries six other
                                          // numbers, so the two sources can be told apart.
                                          Property(b, "Hold.Offset R", "Vector", "AU", {1, 1, 1});
                                          Property(b, "Hold.Offset T", "Vector", "AU", {2, 2, 2});
                                      });
                                      Int(m, "Version", 101);
                                      Doubles(m, "Offset", {10, 20, 30, 40, 50, 60});
                                  }});
        // No body: an object with an empty block.
        recipe.objects.push_back({"Constraint", "Constraint::Aim", "Aim", {}});
        recipe.objects.push_back({"GenericNode", "GenericNode::Settings", "", [](ZuMox& m) {
                                      Block(m, "Properties60", [](ZuMox& b) { Property(b, "Gain", "double", "", {2}); });
                                  }});
    }
    return recipe;
}

// The file's bytes; empty when a write failed.
inline std::string WriteModelFile(const ScratchDir& dir, const ModelFileRecipe& recipe,
                                  const std::string& name = "models.mox")
{
    ZuMox mox;
    // A fixed time keeps the clock out of the file, so that one recipe gives the same bytes on
    // each run.
    mox.SetCreationTime(FixedTime());
    ZuMoxHeaderInfo info;
    // Taken from the same flag that WriteObjects uses to choose the layout.
    info.m_version = recipe.oldLayout ? 5800 : 6000;
    if (!mox.FileCreateAt(dir.Path(name).c_str(), recipe.binary, false, &info))
        return std::string();
    WriteObjects(mox, recipe);
    // The section has to be finished before the file is closed. The error code is tested after
    // both, so a failure in either also counts.
    mox.FinishSection();
    mox.FileClose();
    // A negative code means no error; zero and above are errors, so a plain test against zero
    // would be wrong here.
    if (mox.GetErrorCode() >= 0)
        return std::string();
    // Read back from disk after closing. The file stays in the directory, and a second call with
    // the same name there replaces it.
    return dir.ReadBytes(name);
}

}  // namespace moxtest

/*
 * Fills in a SceneRecipe instead of writing a file: the content comes into being later, when the
 * stored callback is run with a ZuMox. One flag chooses between two layouts of the same values,
 * and it changes the version, the definitions and the place of the settings blocks.
 * WriteSamplePose serves the poses of the section as well as the one inside the character pose's
 * nested scene.
 */
#pragma once
// A scene of what the readers after the hierarchy take from section 0:
// bind, rest and character poses (one nested scene), the scene information
// with its thumbnail, and the global light, camera and time settings.
#include <string>
#include <vector>

#include "MoxModelFixture.h"
#include "MoxSceneFixture.h"

namespace moxtest {

inline void WriteSamplePose(ZuMox& mox, const char* name, const char* type, const std::vector<std::string>& nodes)
{
    Block(mox, "Pose", [&](ZuMox& pose) {
        Text(pose, "Type", type);
        Int(pose, "NbPoseNodes", static_cast<int>(nodes.size()));
        // Counts up over the nodes and lands in the matrix's x translation, so in the bind pose
        // Cube gets 1 and Shot gets 2, and a reader that swaps nodes shows it.
        double x = 1;
        for (const std::string& node : nodes)
            Block(pose, "PoseNode", [&](ZuMox& entry) {
                Text(entry, "Node", node.c_str());
                Doubles(entry, "Matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x++, 0, 0, 1});
                Int(entry, "Local", 0);
            });
    }, name);
}

inline SceneRecipe SettingsScene(bool oldLayout)
{
    SceneRecipe recipe;
    recipe.oldLayout = oldLayout;
    recipe.version = oldLayout ? 5800 : 6000;
    recipe.definitions = !oldLayout;
    recipe.models = {"Model::Cube", "Model::Shot"};
    // The flag is captured by value because the callback outlives this call.
    recipe.extraTop.push_back([oldLayout](ZuMox& mox) {
        Block(mox, "SceneGenericPersistence", [](ZuMox& persisted) {
            // Node names come both with and without the "Model::" prefix, here and in the rest
            // pose, so a reader has to resolve both forms to the same models.
            WriteSamplePose(persisted, "Pose::Bind", "BindPose", {"Cube", "Model::Shot"});
            WriteSamplePose(persisted, "Pose::Rest", "RestPose", {"Shot"});
            Block(persisted, "Pose", [](ZuMox& pose) {
                Text(pose, "Type", "CharacterPose");
                Block(pose, "PoseScene", [](ZuMox& nested) {
                    Block(nested, "SceneGenericPersistence",
                          [](ZuMox& inner) { WriteSamplePose(inner, "Pose::Inner", "BindPose", {"Cube"}); });
                });
            }, "Pose::Stance");
            Block(persisted, "SceneInfo", [](ZuMox& info) {
                Text(info, "Type", "UserData");
                Int(info, "Version", 100);
                Block(info, "MetaData", [](ZuMox& meta) {
                    Int(meta, "Version", 100);
                    Text(meta, "Title", "Walk");
                    Text(meta, "Author", "Ann");
                });
                Block(info, "Thumbnail", [](ZuMox& thumbnail) {
                    Int(thumbnail, "Version", 100);
                    Int(thumbnail, "Format", 0);
                    Int(thumbnail, "Size", 64);
                    Int(thumbnail, "ImageEncoding", 0);
                    // The last value does not fit a byte: a reader that narrows to eight bits
                    // turns 300 into 44.
                    Ints(thumbnail, "ImageData", {9, 8, 7, 300});
                });
            }, "SceneInfo::GlobalInfo");
        });
        auto settings = [oldLayout](ZuMox& out) {
            Block(out, "AmbientRenderSettings",
                  [](ZuMox& b) { Doubles(b, "AmbientLightColor", {0.1, 0.2, 0.3, 0.4}); });
            Block(out, "FogOptions", [](ZuMox& b) {
                Int(b, "FlogEnable", 1);
                Int(b, "FogMode", 2);
                Double(b, "FogDensity", 0.5);
                Doubles(b, "FogColor", {0.7, 0.8, 0.9, 1});
            });
            Block(out, "ShadowPlanes", [](ZuMox& b) {
                Int(b, "Count", 1);
                Doubles(b, "Plane", {1, 2, 3, 0, 0, 1, 1});
                Int(b, "UseShadow", 1);
                Double(b, "ShadowIntensity", 75);
            });
            Block(out, "RendererSetting", [](ZuMox& b) {
                Text(b, "DefaultCamera", "Model::Producer Bottom");
                Int(b, "DefaultViewingMode", 1);
            });
            Block(out, "Settings", [oldLayout](ZuMox& b) {
                // Only the old layout carries a camera inside Settings. It is Producer Top, while
                // DefaultCamera names Producer Bottom, so the two cannot be mistaken for each
                // other.
                if (oldLayout)
                    Block(b, "Camera", [](ZuMox& c) { Doubles(c, "Position", {0, 10, 20}); }, "Model::Producer Top");
                Text(b, "FrameRate", "25");
                Int(b, "TimeMode", 6);
                Int(b, "TimeFormat", 0);
                Int(b, "SnapOnFrames", 1);
                Block(b, "TimeMarker", [](ZuMox& m) {
                    m.BeginField("Time");
                    m.WriteValueTime(ZuTime(46186158000));
                    m.EndField();
                    Int(m, "Loop", 1);
                }, "Start");
                // This marker has a name but neither Time nor Loop, which leaves both to the
                // reader's defaults.
                Block(b, "TimeMarker", {}, "End");
                Int(b, "ReferenceTimeIndex", 1);
            });
        };
        // The old layout has the settings blocks directly in the section, the other one wraps the
        // same blocks in Version5.
        if (oldLayout)
            settings(mox);
        else
            Block(mox, "Version5", settings);
    });
    return recipe;
}

}  // namespace moxtest

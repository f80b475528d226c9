// The fields of version 5 model, attribute, material and texture blocks as
// an ascii file holds them: one table of scenes and the lines expected.
#include <functional>

#include "Mox5Fixture.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveTools.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxTexture.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxHeaderInfo.h"
#include "scene/ZuMoxNodeLimitsHelper.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxTakeNode.h"

namespace mox5test {
namespace {

using V = std::vector<std::string>;
using Build = std::function<void(ZuMoxSdkManager*, ZuMoxSceneContainer*)>;

// The test compares this text with what Line returns, by plain string equality. It therefore has
// to be the very string Line gives for a field the block does not hold.
const char kAbsent[] = "(absent)";

// Keys in a take other than take 0 on the object's channel.
void Animate(ZuMoxSceneContainer* scene, ZuMoxTakeNodeContainer* object, const char* a, const char* b = nullptr)
{
    // Rows that animate two channels call this function twice on one scene, so the same take name
    // is added again and both keys are expected under it.
    scene->AddTakeToAll("Take 001");
    // The curve below is fetched from the current take node, so the take has to be made current
    // first. A failed ASSERT leaves this function only: the calling row goes on to write its
    // scene, with the failure already recorded.
    ASSERT_TRUE(object->SetCurrentTakeNode("Take 001"));
    // With b given, the curve is that of one component, as in "Color" and "Y". With b null the
    // channel is looked up by its name alone, as for "Visibility".
    ZuFCurve* curve = object->GetCurrentTakeNode()->GetCurve(a, b);
    ASSERT_NE(curve, nullptr) << a;
    ZuTime time;
    time.SetFromSeconds(1.0);
    // One key is enough to make the channel count as animated. The tests look at the names in the
    // lists and not at the key's time or value.
    ZuFCurveInsertCubicAutoKey(*curve, time, 0.5f);
}

// Without an attribute argument the node gets a fresh null attribute, so no node made here goes
// without one. The node hangs directly under the root, where later steps can reach it by child
// index.
ZuMoxNode* Add(ZuMoxSdkManager* m, ZuMoxSceneContainer* scene, const char* name,
               ZuMoxNodeAttribute* attribute = nullptr)
{
    return Below(m, scene->GetRootNode(), name, attribute ? attribute : m->CreateNull());
}

// The type is taken as a bare number and cast, so that rows can also pass a value such as 5, for
// which no "Type" line is expected.
ZuMoxMarker* Marker(ZuMoxSdkManager* m, int type)
{
    ZuMoxMarker* marker = m->CreateMarker();
    marker->SetType(ZuMoxMarker::EMarkerType(type));
    return marker;
}

// The default name matches kN, so a row need not name its camera. The attribute is returned and
// not the node, since most rows set camera fields; a row that needs the node fetches it from the
// root.
ZuMoxCamera* Camera(ZuMoxSdkManager* m, ZuMoxSceneContainer* scene, const char* name = "N")
{
    ZuMoxCamera* camera = m->CreateCamera();
    Add(m, scene, name, camera);
    return camera;
}

// Rows pass kind 1 for the fields starting with R and kind 2 for those starting with S. Auto goes
// off and enable goes on before the callback runs, which is where the expected "RAuto: 0" and
// "REnable: 1" come from; a callback could still override both.
void Limits(ZuMoxNode* node, int kind, const std::function<void(ZuMoxNodeLimitsHelper&)>& set)
{
    // The helper is built on the node's own limits, and the rows find its changes in the written
    // file without anything being stored back.
    ZuMoxNodeLimitsHelper helper(node->GetLimits());
    helper.SetAuto(kind, false);
    helper.SetEnable(kind, true);
    set(helper);
}

struct FieldRow
{
    // Also the source of the test name, in which signs other than letters and digits turn into
    // underscores. Two labels must still differ after that, since GoogleTest refuses duplicate
    // names.
    const char* label;
    // Called with the manager and a scene created for this row alone, so rows share no nodes.
    Build build;
    // The block, by the header prefixes of AsciiBlock.
    V path;
    // Field name and the whole line, or kAbsent.
    std::vector<std::pair<std::string, std::string>> lines;
};

// Each entry of a path leads one block deeper, so a second entry such as "Limits:" is searched
// inside the block of node N. These vectors are filled at program start and copied into the rows,
// so they have to stay above kFieldRows: within one file such objects are built in the order of
// their definition.
const V kN = {"Model: \"Model::N\""};
const V kNLimits = {"Model: \"Model::N\"", "Limits:"};
const V kNProperty = {"Model: \"Model::N\"", "UserProperty:"};
const V kNProperties = {"Model: \"Model::N\"", "Properties:"};
const V kNLens = {"Model: \"Model::N\"", "CameraAndLens:"};
// Begins the "Animated" lines expected below, even for nodes without a single key. Further names
// are appended after these three, each with a comma and a blank before it.
const std::string kFixedAnimated = "\"Lcl Translation\", \"Lcl Rotation\", \"Lcl Scaling\"";

// A row names just the fields it cares about; other lines of the block may change without failing
// it. What must not be written has to be listed with kAbsent.
const FieldRow kFieldRows[] = {
    // Aim targets.
    {"post-target rotation equal to none",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxNode* node = Add(m, scene, "N");
         node->SetLookAtTarget(Add(m, scene, "T"));
         // Half turns about all three axes cancel out: two of them equal a half turn about the
         // third axis, and the third one undoes it. The field is expected to be missing although
         // none of the three numbers is zero, so a comparison of the numbers with zero would not
         // do.
         node->SetPostTargetRotation(ZugeTVector(180, 180, 180));
     },
     kN,
     {{"LookAtModel", "LookAtModel: \"Model::T\""}, {"PostTargetRotation", kAbsent}, {"UpTargetRotation", kAbsent}}},
    {"post-target rotation of a full turn",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxNode* node = Add(m, scene, "N");
         node->SetLookAtTarget(Add(m, scene, "T"));
         // A full turn about one axis also ends where it began, yet here the field is expected
         // with its numbers as given. Together with the row before, this pins down which neutral
         // rotations are dropped: (180, 180, 180) is, (360, 0, 0) is not.
         node->SetPostTargetRotation(ZugeTVector(360, 0, 0));
         // Written although the node has no up-vector target: a look-at target is set, and the
         // next row shows that this is what the field depends on.
         node->SetUpTargetRotation(ZugeTVector(0, 0, 45));
     },
     kN,
     {{"PostTargetRotation", "PostTargetRotation: 360,0,0"}, {"UpTargetRotation", "UpTargetRotation: 0,0,45"}}},
    {"up-vector target alone",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxNode* node = Add(m, scene, "N");
         node->SetUpVectorTarget(Add(m, scene, "T"));
         // The same 45 degrees as in the row before, but now without a look-at target. The
         // rotation is left out even though the up-vector target itself is written.
         node->SetUpTargetRotation(ZugeTVector(0, 0, 45));
     },
     kN,
     {{"UpVectorModel", "UpVectorModel: \"Model::T\""}, {"LookAtModel", kAbsent}, {"UpTargetRotation", kAbsent}}},
    // Visibility, shading and culling.
    {"hidden, shading T, culling clockwise",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxNode* node = Add(m, scene, "N");
         node->SetVisibility(false);
         // Shading modes are numbers in memory and letters in the file: 4 is expected as T,
         // without quotes, while the culling text stands in quotes.
         node->SetShadingMode(4);
         node->SetCullingMode(2);
     },
     kN,
     {{"Hidden", "Hidden: \"True\""}, {"Shading", "Shading: T"}, {"Culling", "Culling: \"CullingOnCW\""}}},
    {"shading and culling out of range",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxNode* node = Add(m, scene, "N");
         // Values outside the tables are handled in two ways: an unknown shading mode drops its
         // line, while an unknown culling mode still writes one, with the text "CullingOff".
         node->SetShadingMode(7);
         node->SetCullingMode(5);
     },
     kN,
     {{"Hidden", kAbsent}, {"Shading", kAbsent}, {"Culling", "Culling: \"CullingOff\""}}},
    // Limits.
    {"rotation limits of type 1 and clamp 0",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         Limits(Add(m, scene, "N"), 1, [](ZuMoxNodeLimitsHelper& h) {
             // Type 1 together with clamp type 0 is expected to leave no trace: neither "RType"
             // nor "RClampType" is written. The next row has the opposite case, where both appear.
             h.SetRotationType(1);
             h.SetRotationClampType(0);
             // A vector is written component by component. The -45 gives "RXMin: -45", while the
             // zero Y of the same vector gives no "RYMin" line.
             h.SetMin(1, ZugeTVector(-45, 0, 0));
         });
     },
     kNLimits,
     {{"RAuto", "RAuto: 0"},
      {"REnable", "REnable: 1"},
      {"RXMin", "RXMin: -45"},
      {"RYMin", kAbsent},
      {"RType", kAbsent},
      {"RClampType", kAbsent},
      {"TEnable", kAbsent}}},
    {"spheric rotation limits, axis and length",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         Limits(Add(m, scene, "N"), 1, [](ZuMoxNodeLimitsHelper& h) {
             // Type 0 is the spheric order, whose clamp type is 1.
             h.SetRotationType(0);
             // As with the minimum above, zero components are skipped, so this axis yields
             // "RYAxis: 90" and no "RXAxis".
             h.SetRotationAxis(ZugeTVector(0, 90, 0));
             h.SetAxisLen(4);
         });
     },
     kNLimits,
     {{"RType", "RType: 0"},
      {"RClampType", "RClampType: 1"},
      {"RXAxis", kAbsent},
      {"RYAxis", "RYAxis: 90"},
      {"AxisLen", "AxisLen: 4"}}},
    {"scaling default (1, 2, 1)",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         // For scaling the neutral value is 1 and not 0: the two ones in (1, 2, 1) are left out
         // and just the 2 in the middle gets a line.
         Limits(Add(m, scene, "N"), 2, [](ZuMoxNodeLimitsHelper& h) { h.SetDefault(2, ZugeTVector(1, 2, 1)); });
     },
     kNLimits,
     {{"SAuto", "SAuto: 0"},
      {"SEnable", "SEnable: 1"},
      {"SXDefault", kAbsent},
      {"SYDefault", "SYDefault: 2"},
      {"SZDefault", kAbsent}}},
    {"automatic scaling kind",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         // Limits is not used here because it would switch auto off and enable on, the opposite of
         // what this row is about.
         ZuMoxNodeLimitsHelper helper(Add(m, scene, "N")->GetLimits());
         helper.SetDefault(2, ZugeTVector(1, 2, 1));
         helper.SetMax(2, ZugeTVector(3, 3, 3));
         // Once a kind is automatic, its other fields are expected to be withheld. The default and
         // the maximum set above both differ from 1, so their lines are missing because of this
         // flag and not because the values are neutral.
         helper.SetAuto(2, true);
     },
     kNLimits,
     {{"SAuto", "SAuto: 1"}, {"SEnable", kAbsent}, {"SYDefault", kAbsent}, {"SXMax", kAbsent}}},
    // Animated lists and user properties.
    {"the fixed three animated names",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) { Add(m, scene, "N", m->CreateLight()); },
     kN,
     {{"AnimatedProperty", "AnimatedProperty: \"mTranslationProperty\", \"mRotationProperty\", \"mScalingProperty\""},
      {"Animated", "Animated: " + kFixedAnimated}}},
    {"real user property with its value",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         // The bracketed suffix repeats the property's type and is cut from the written name:
         // "Weight (Real)" becomes "Weight". The label is given separately and goes out unchanged.
         ZuMoxCustomProperty* weight = AddUserProperty(m, Add(m, scene, "N"), "Weight (Real)", "Real", "How heavy");
         weight->SetDoubleValue(0.75);
         // Here a lower bound of 0 does get its line, "Min: 0", unlike the zero components of the
         // node limits above.
         weight->SetLimits(0, 2);
     },
     kNProperty,
     {{"Name", "Name: \"Weight\""},
      {"Type", "Type: \"Real\""},
      {"Label", "Label: \"How heavy\""},
      {"Value", "Value: 0.75"},
      {"Min", "Min: 0"},
      {"Max", "Max: 2"}}},
    {"enum user property keeps its suffix and has no value",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         // No label is passed, and the full name with its suffix is expected in the label's place.
         // For this type the suffix also stays in "Name", while "Value" and "Min" are not written.
         AddUserProperty(m, Add(m, scene, "N"), "Mode (Enum)", "Enum")->AddEnumValue("One");
     },
     kNProperty,
     {{"Name", "Name: \"Mode (Enum)\""}, {"Label", "Label: \"Mode (Enum)\""}, {"Value", kAbsent}, {"Min", kAbsent}}},
    {"vector and colour user properties: three values",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         // The three parts share one "Value" line, separated by commas without blanks.
         AddUserProperty(m, Add(m, scene, "N"), "P (Vector)", "Vector")->SetVectorValue(1, 2, 3);
     },
     kNProperty,
     {{"Name", "Name: \"P\""}, {"Value", "Value: 1,2,3"}}},
    {"user property names in both lists",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         // User properties are listed without having any keys. They follow the three fixed names
         // in the order they were added, under their names without suffix, and read the same in
         // both lists.
         ZuMoxNode* node = Add(m, scene, "N");
         AddUserProperty(m, node, "Weight (Real)", "Real");
         AddUserProperty(m, node, "Flag (Bool)", "Bool");
     },
     kN,
     {{"AnimatedProperty",
       "AnimatedProperty: \"mTranslationProperty\", \"mRotationProperty\", \"mScalingProperty\", \"Weight\", \"Flag\""},
      {"Animated", "Animated: " + kFixedAnimated + ", \"Weight\", \"Flag\""}}},
    // Animated channels by attribute kind.
    {"animated visibility",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) { Animate(scene, Add(m, scene, "N"), "Visibility"); },
     kN,
     {{"Animated", "Animated: " + kFixedAnimated + ", \"Visibility\""}}},
    {"light colour and intensity",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxNode* node = Add(m, scene, "N", m->CreateLight());
         // The intensity is keyed before the colour, yet the expected lists have the colour first:
         // the order is the writer's own and not that of the keys. The two lists also name the
         // same channel differently, "mIntensity" in one and "Intensity" in the other.
         Animate(scene, node, "Intensity");
         // A key on a single component is enough for the whole colour to be listed, once and
         // without the component's name.
         Animate(scene, node, "Color", "Y");
     },
     kN,
     {{"AnimatedProperty", "AnimatedProperty: \"mTranslationProperty\", \"mRotationProperty\", "
                           "\"mScalingProperty\", \"mLightColor\", \"mIntensity\""},
      {"Animated", "Animated: " + kFixedAnimated + ", \"Color\", \"Intensity\""}}},
    {"camera roll and background colour",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         Camera(m, scene);
         // Camera hands back the attribute, so the node is fetched as the first child of the root.
         // That works because nothing else was added to this scene.
         ZuMoxNode* node = scene->GetRootNode()->GetChild(0);
         Animate(scene, node, "Roll");
         Animate(scene, node, "BackgroundColor", "Z");
     },
     kN,
     {{"Animated", "Animated: " + kFixedAnimated + ", \"Roll\", \"BackgroundColor\""}}},
    {"the scene switcher's camera index",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         // The camera gives the switcher something to refer to: the row expects its name in
         // "CameraIndexName".
         Camera(m, scene);
         // This switcher comes from the scene itself and is written in a block named "Switcher",
         // not as a model, hence the path of its own in this row. The camera switcher attribute
         // added to a tree node further down is written within its model block.
         ZuMoxNode* switcher = scene->GetCameraSwitcherNode();
         ASSERT_NE(switcher, nullptr);
         Animate(scene, switcher, "Camera Index");
     },
     {"Switcher:"},
     {{"AnimatedProperty", "AnimatedProperty: \"mTranslationProperty\", \"mRotationProperty\", "
                           "\"mScalingProperty\", \"mCameraIndexProperty\""},
      {"CameraIndexName", "CameraIndexName: \"Model::N\""}}},
    {"optical marker occlusion",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         // Marker type 1 is the one written as "OpticalMarker", and the type under which a keyed
         // occlusion is listed.
         Animate(scene, Add(m, scene, "N", Marker(m, 1)), "Occlusion");
     },
     kN,
     {{"Animated", "Animated: " + kFixedAnimated + ", \"Occlusion\""}, {"Type", "Type: \"OpticalMarker\""}}},
    {"IK effector with an animated reach translation",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         // Being animated moves the reach translation from a field of its own into the list, so
         // "IKReachTranslation" is missing. The reach rotation has no keys and keeps its plain
         // field.
         Animate(scene, Add(m, scene, "N", Marker(m, 2)), "IK Reach Translation");
     },
     kN,
     {{"Animated", "Animated: " + kFixedAnimated + ", \"IK Reach Translation\""},
      {"IKReachTranslation", kAbsent},
      {"IKReachRotation", "IKReachRotation: 0"}}},
    {"an animated occlusion on an FK effector lists nothing",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxNode* node = Add(m, scene, "N", Marker(m, 1));
         Animate(scene, node, "Occlusion");
         // The type changes after the key was set, so the occlusion curve exists on a marker that
         // is no longer optical. The list has to follow the type at the time of writing and not
         // the curves that happen to be there.
         node->GetMarker<ZuMoxMarker>()->SetType(ZuMoxMarker::EMarkerType(3));
     },
     kN,
     {{"Animated", "Animated: " + kFixedAnimated}, {"Type", "Type: \"FKEffector\""}}},
    // Attribute fields.
    {"marker of type 5",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) { Add(m, scene, "N", Marker(m, 5)); },
     kN,
     {{"Type", kAbsent}, {"TypeFlags", "TypeFlags: \"Marker\""}, {"IKReachRotation", kAbsent}}},
    {"marker of type 5, its properties",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         // An unknown marker type costs the model block its "Type" line, as the row above shows,
         // but the "Properties" block with the size is still written.
         ZuMoxMarker* marker = Marker(m, 5);
         marker->SetSize(7);
         Add(m, scene, "N", marker);
     },
     kNProperties,
     {{"Version", "Version: 100"}, {"Size", "Size: 7"}}},
    {"skeleton of type 3",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) { Add(m, scene, "N", Skeleton(m, 3)); },
     kN,
     {{"Type", "Type: \"Effector\""}, {"TypeFlags", "TypeFlags: \"Null\", \"Skeleton\", \"Root\""}}},
    {"tree camera switcher",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) { Add(m, scene, "N", m->CreateCameraSwitcher()); },
     kN,
     {{"Type", "Type: \"CameraSwitcher\""}, {"AnimationMode", "AnimationMode: \"Global\""}, {"CameraName", "CameraName: 100"}}},
    {"camera format 9, aperture 7, display mode sum",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxCamera* camera = Camera(m, scene);
         // Format 9 is the custom one although it is not the last of the table; the next row shows
         // that 10 has a name again, "Full Screen".
         camera->SetFormat(ZuMoxCamera::ECameraFormat(9));
         camera->SetApertureFormat(ZuMoxCamera::ECameraApertureFormat(7));
         // The placement options are bits whose sum is written as a plain number, here 9. Together
         // with the 4 + 2 of the next row, each of the four bits 1, 2, 4 and 8 is used once.
         camera->SetBackgroundPlacementOptions(8 + 1);
     },
     kN,
     {{"FormatName", "FormatName: \"Custom\""},
      {"ApertureFormat", "ApertureFormat: \"35mm Anamorphic\""},
      {"DisplayMode", "DisplayMode: 9"},
      {"Media", kAbsent}}},
    {"camera format 10, aperture 12, display mode sum",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxCamera* camera = Camera(m, scene);
         camera->SetFormat(ZuMoxCamera::ECameraFormat(10));
         // In the aperture table 12 is the custom entry, so the number for "Custom" is not the
         // same as in the format table.
         camera->SetApertureFormat(ZuMoxCamera::ECameraApertureFormat(12));
         camera->SetBackgroundPlacementOptions(4 + 2);
     },
     kN,
     {{"FormatName", "FormatName: \"Full Screen\""},
      {"ApertureFormat", "ApertureFormat: \"Custom\""},
      {"DisplayMode", "DisplayMode: 6"}}},
    {"camera format 3 and aperture 1",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxCamera* camera = Camera(m, scene);
         camera->SetFormat(ZuMoxCamera::ECameraFormat(3));
         camera->SetApertureFormat(ZuMoxCamera::ECameraApertureFormat(1));
     },
     kN,
     {{"FormatName", "FormatName: \"PAL\""}, {"ApertureFormat", "ApertureFormat: \"16mm Theatrical\""}}},
    {"oversampling time used",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) { Camera(m, scene)->SetUseOverSamplingTime(1); },
     kNLens,
     {{"UseOverSamplingTime", "UseOverSamplingTime: 1"}}},
    {"oversampling time not used",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) { Camera(m, scene)->SetUseOverSamplingTime(0); },
     kNLens,
     {{"UseOverSamplingTime", "UseOverSamplingTime: 0"}}},
    {"camera background named through the media block",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         // The folder is cut off, and "maps/wood.png" is expected as "wood.png". A camera without
         // a background texture has no "Media" line, as the row with format 9 checks.
         Camera(m, scene)->SetBackgroundTextureName("maps/wood.png");
     },
     kN,
     {{"Media", "Media: \"wood.png\""}}},
};

// Joins the common fixture, which supplies the manager, the folder and Write5, with one table row
// per test.
class Mox5FieldTest : public Mox5Test, public ::testing::WithParamInterface<FieldRow>
{
};

TEST_P(Mox5FieldTest, AsciiLines)
{
    const FieldRow& row = GetParam();
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    // An ASSERT that fails inside a row's build function ends just that function; the scene is
    // then written as far as it was built, and the lines below may fail as well.
    row.build(manager, scene);
    Options options = NewOptions();
    // Mode 0 writes the ascii form, the one whose lines can be compared as text.
    ASSERT_TRUE(Write5(scene, options.get(), 0, "fields.mox")) << lastStatus.Buffer();
    std::vector<std::string> block = AsciiBlock(dir.ReadBytes("fields.mox"), row.path);
    // Without this check a path that matches nothing would let each kAbsent expectation pass,
    // since no field is found in an empty block.
    ASSERT_FALSE(block.empty());
    for (const auto& [name, line] : row.lines)
        EXPECT_EQ(Line(block, name), line) << name;
}

INSTANTIATE_TEST_SUITE_P(Rows, Mox5FieldTest, ::testing::ValuesIn(kFieldRows),
                         [](const ::testing::TestParamInfo<FieldRow>& info) {
                             // GoogleTest accepts only letters, digits and underscores in such
                             // names. "scaling default (1, 2, 1)" becomes
                             // "scaling_default__1__2__1_".
                             std::string name = info.param.label;
                             // The cast to unsigned char matters because isalnum is undefined for
                             // negative values, which a plain char can hold.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// A camera node in the tree writes "Type" twice in one block. The first has to stand directly
// before "TypeFlags" and carry the node's kind; what the second one holds is not checked here.
TEST_F(Mox5Test, TwoTypeFieldsOnlyOnATreeCamera)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    Camera(manager, scene);
    Options options = NewOptions();
    ASSERT_TRUE(Write5(scene, options.get(), 0, "camera.mox"));
    V names = Names(AsciiBlock(dir.ReadBytes("camera.mox"), kN));
    auto at = std::find(names.begin(), names.end(), "Type");
    ASSERT_NE(at, names.end());
    EXPECT_EQ(*(at + 1), "TypeFlags");
    EXPECT_EQ(std::count(names.begin(), names.end(), "Type"), 2);
    V lines = AsciiBlock(dir.ReadBytes("camera.mox"), kN);
    // Names and lines come from the same block in the same order, so the position found among the
    // names picks the right line. That ties the check to the first of the two "Type" fields.
    EXPECT_EQ(lines[at - names.begin()], "Type: \"Camera\"");
}

// Calls the block writers on a file of its own, with the animated flags of
// the scene collected as a write collects them.
class BlockWriter : public ZuMoxWriterMox
{
public:
    explicit BlockWriter(ZuMoxSdkManager* manager) : ZuMoxWriterMox(manager, nullptr) {}

    // Plays the part of a full write for single blocks: it opens a file, lends it to the writer,
    // runs the callback and cleans up. The result says whether the file could be created, not
    // whether the blocks were written well, so tests have to read the file back.
    bool Into(const std::string& path, ZuMoxSceneContainer* scene, const std::function<void()>& write)
    {
        IMoxObject* file = IMoxObject::Create();
        // Set before the file is created, as the tests that hand a file of their own to Write also
        // do.
        file->SetOldLayout(true);
        ZuMoxHeaderInfo header;
        header.m_version = kFileVersion;
        bool ok = file->FileCreate(path.c_str(), false, false, &header);
        if (ok) {
            // The block writers put their output into m_file, so write may run only between this
            // line and the reset below.
            m_file = file;
            // Has to come before the callback: the "AnimatedProperty" and "Animated" lines depend
            // on these flags. Keys added to the scene later would not be collected.
            CollectAnimatedFlags(scene);
            write();
            FreeAnimatedFlags();
            // The writer only borrows the file. The pointer is cleared before the file is closed
            // and destroyed, so that the writer is not left holding a dead object.
            m_file = nullptr;
            file->FileClose();
        }
        // Reached on both paths, so the object is also released when creating the file failed.
        file->Destroy();
        return ok;
    }

    using ZuMoxWriterMox::WriteCamera;
    using ZuMoxWriterMox::WriteMaterial;
    using ZuMoxWriterMox::WriteTexture;
};

TEST_F(Mox5Test, ProducerCameraStartsWithTypeFlags)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxCamera* camera = Camera(manager, scene, "Producer Front");
    BlockWriter writer(manager);
    // The flag selects the form for producer cameras. Its fields are written without an enclosing
    // model block and land at the top level of the file, which is why the paths below are empty.
    ASSERT_TRUE(writer.Into(dir.Path("producer.mox"), scene, [&] { writer.WriteCamera(camera, true); }));
    V names = Names(AsciiBlock(dir.ReadBytes("producer.mox"), {}));
    // At the top level the file's own header fields stand among the camera's. They are removed so
    // that the order of the camera fields can be compared from the first one on.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& n) {
                                   return n == "MOXHeaderExtension" || n == "CreationTime" || n == "Creator";
                               }),
                names.end());
    // Guards the range of five names taken next; with fewer names it would run past the end.
    ASSERT_GE(names.size(), 5u);
    EXPECT_EQ(V(names.begin(), names.begin() + 5), (V{"TypeFlags", "Version", "Name", "Position", "Up"}));
    // One "Type" against two on a tree camera: this form starts with "TypeFlags", without the
    // "Type" that comes before it in a model block.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Type"), 1);
    EXPECT_EQ(Line(AsciiBlock(dir.ReadBytes("producer.mox"), {}), "Name"), "Name: \"Model::Producer Front\"");
}

// A mesh node using the material and the texture, so that the scene
// content holds both.
void UseOnMesh(ZuMoxSdkManager* m, ZuMoxSceneContainer* scene, ZuMoxMaterial* material, ZuMoxTexture* texture)
{
    // Each call adds another node named "Body", so two materials mean two nodes. Either pointer
    // may be null, and the connection is made to the node and not to its mesh.
    ZuMoxNode* node = Add(m, scene, "Body", m->CreateMesh());
    if (material)
        node->GetPropertyHandler()->ConnectSrc(material->GetPropertyHandler());
    if (texture)
        node->GetPropertyHandler()->ConnectSrc(texture->GetPropertyHandler());
}

TEST_F(Mox5Test, MaterialBlockFieldsAndAnimatedLists)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxMaterial* still = manager->CreateMaterial("Still");
    ZuMoxMaterial* moving = manager->CreateMaterial("Moving");
    // Written in lower case: "Phong" is expected back as "phong".
    moving->SetShadingModel("Phong");
    // The file holds this value times 100, so 0.25 is expected as 25.
    moving->SetShininess(0.25);
    UseOnMesh(manager, scene, still, nullptr);
    UseOnMesh(manager, scene, moving, nullptr);
    ASSERT_EQ(scene->GetSceneContent()->GetMaterialCount(), 2);
    // Keyed in the reverse of the expected order: the lists name "Ambient" before "Shininess"
    // whichever got its key first.
    Animate(scene, moving, "Shininess");
    Animate(scene, moving, "Ambient", "X");
    BlockWriter writer(manager);
    ASSERT_TRUE(writer.Into(dir.Path("materials.mox"), scene, [&] {
        writer.WriteMaterial(still);
        writer.WriteMaterial(moving);
    }));
    std::string text = dir.ReadBytes("materials.mox");
    const V fields = {"Version", "ShadingModel", "Ambient", "Diffuse", "Specular", "Emissive",
                      "Shininess", "Alpha", "Reflectivity"};
    // The whole list of names is compared, so this also proves that a material without keys gets
    // neither of the two animation lists.
    EXPECT_EQ(Names(AsciiBlock(text, {"Material: \"Material::Still\""})), fields);
    V lines = AsciiBlock(text, {"Material: \"Material::Moving\""});
    V withLists = fields;
    withLists.insert(withLists.end(), {"AnimatedProperty", "Animated"});
    EXPECT_EQ(Names(lines), withLists);
    EXPECT_EQ(Line(lines, "ShadingModel"), "ShadingModel: \"phong\"");
    EXPECT_EQ(Line(lines, "Shininess"), "Shininess: 25");
    // For materials both lists carry the same names, unlike lights, where one list uses names such
    // as "mLightColor".
    EXPECT_EQ(Line(lines, "AnimatedProperty"), "AnimatedProperty: \"Ambient\", \"Shininess\"");
    EXPECT_EQ(Line(lines, "Animated"), "Animated: \"Ambient\", \"Shininess\"");
}

TEST_F(Mox5Test, TextureBlockFieldsAndTables)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    struct Row
    {
        int alpha, mapping, normal, use;
        const char *alphaText, *mappingText, *normalText, *useText;
    };
    // Each table is walked through and then left: alpha source 3 falls back to "None", normal 3 to
    // "X", mapping 9 to "UV" and use 6 to "Standard". The names for uses 3 and 4 differ by a few
    // letters and are easily confused.
    const Row rows[] = {
        {0, 0, 0, 0, "None", "None", "X", "Standard"},
        {1, 1, 1, 1, "RGB_Intensity", "Planar", "Y", "ShadowMap"},
        {2, 2, 2, 2, "Alpha_Black", "Spherical", "Z", "LightMap"},
        {3, 3, 3, 3, "None", "Cylindrical", "X", "SphericalReflexionMap"},
        {0, 4, 0, 4, "None", "Box", "X", "SphereReflexionMap"},
        {0, 5, 0, 5, "None", "Face", "X", "BumpNormalMap"},
        {0, 6, 0, 6, "None", "UV", "X", "Standard"},
        {0, 7, 0, 0, "None", "Environment", "X", "Standard"},
        {0, 9, 0, 0, "None", "UV", "X", "Standard"},
    };
    std::vector<ZuMoxTexture*> textures;
    for (const Row& row : rows) {
        // The number is the count of textures made so far, so the texture of row i is named "Map"
        // plus i. The checks below rely on this to find the block of each row.
        ZuMoxTexture* texture = manager->CreateTexture(("Map" + std::to_string(textures.size())).c_str());
        texture->SetAlphaSource(ZuMoxTexture::EAlphaSource(row.alpha));
        texture->SetMappingType(ZuMoxTexture::EMappingType(row.mapping));
        texture->SetPlanarMappingNormal(ZuMoxTexture::EPlanarMappingNormal(row.normal));
        texture->SetTextureUse(ZuMoxTexture::ETextureUse(row.use));
        UseOnMesh(manager, scene, nullptr, texture);
        textures.push_back(texture);
    }
    // A texture is counted by the scene content once a node uses it. The sizes must agree before
    // the blocks are worth comparing.
    ASSERT_EQ(scene->GetSceneContent()->GetTextureCount(), static_cast<int>(textures.size()));
    // Just the second texture gets keys, so the other blocks show that the two lists are missing
    // without them.
    Animate(scene, textures[1], "Alpha");
    Animate(scene, textures[1], "Translation", "X");
    BlockWriter writer(manager);
    ASSERT_TRUE(writer.Into(dir.Path("textures.mox"), scene, [&] {
        for (ZuMoxTexture* texture : textures)
            writer.WriteTexture(texture);
    }));
    std::string text = dir.ReadBytes("textures.mox");
    const V fields = {"Type",     "Version",  "TextureName",      "Media",        "Translation",
                      "Scaling",  "ModelUVTranslation", "ModelUVScaling", "Rotation", "TextureAlpha",
                      "Texture_Alpha_Source", "Cropping", "Texture_Mapping_Type", "Texture_Planar_Mapping_Normal",
                      "SwapUV",   "MaterialMode", "TextureUse", "WrapU", "WrapV", "BlendMode"};
    for (std::size_t i = 0; i < textures.size(); ++i) {
        SCOPED_TRACE(i);
        // All textures are in one file, so each block is found by the name in its header and not
        // by its position.
        V lines = AsciiBlock(text, {"Texture: \"Texture::Map" + std::to_string(i) + "\""});
        V expected = fields;
        if (i == 1)
            expected.insert(expected.end(), {"AnimatedProperty", "Animated"});
        EXPECT_EQ(Names(lines), expected);
        EXPECT_EQ(Line(lines, "Texture_Alpha_Source"), std::string("Texture_Alpha_Source: \"") + rows[i].alphaText + "\"");
        EXPECT_EQ(Line(lines, "Texture_Mapping_Type"), std::string("Texture_Mapping_Type: \"") + rows[i].mappingText + "\"");
        EXPECT_EQ(Line(lines, "Texture_Planar_Mapping_Normal"),
                  std::string("Texture_Planar_Mapping_Normal: \"") + rows[i].normalText + "\"");
        EXPECT_EQ(Line(lines, "TextureUse"), std::string("TextureUse: \"") + rows[i].useText + "\"");
        if (i == 1) {
            // Again the writer's order, with "Translation" first, although "Alpha" was keyed
            // before it. The key on X alone lists the translation as a whole.
            EXPECT_EQ(Line(lines, "Animated"), "Animated: \"Translation\", \"Alpha\"");
        }
    }
}

}  // namespace
}  // namespace mox5test

/*
 * Checks what reading a model file leaves in a scene, from node attributes and model fields to the
 * child tree, constraints and poses. A test describes its objects in a ModelFileRecipe; the
 * fixture's Read writes it to a scratch file, loads it through a new OpenReader, and keeps that
 * reader open. The test then looks nodes up by name with Node, or asks the scene and the reader's
 * maps. Many tests loop over both encodings or both layouts and expect the same results. The
 * corpus of broken inputs at the end uses the same fixture, one parameterized test a case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MoxModelFixture.h"
#include "curves/ZuFCurve.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxTexture.h"
#include "geometry/ZuMoxVideo.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxConstraint.h"
#include "rigging/ZuMoxLight.h"
#include "rigging/ZuMoxMarker.h"
#include "objects/ZuObject.h"
#include "objects/ZuProperty.h"
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxGenericNode.h"
#include "scene/ZuMoxNodeAttribute.h"
#include "scene/ZuMoxNodeLimitsHelper.h"
#include "scene/ZuMoxNull.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSkeleton.h"
#include "scene/ZuNumberRenamingStrategy.h"

namespace {

using namespace moxtest;
namespace fmt = moxsdk_2005_08_beta1;
using fmt::ZuMoxNodeAttribute;

// A reader whose protected members tests reach.
class OpenReader : public ZuMoxReaderMox
{
public:
    explicit OpenReader(ZuMoxSdkManager* manager) : ZuMoxReaderMox(manager, nullptr) {}
    // For looking objects up by the name they have in the file, which can differ from the name
    // they get in the scene.
    IMoxObject* File() const { return m_file; }
    const ZuNameMap& Models() const { return m_models; }
    const ZuNameMap& CameraBackgrounds() const { return m_cameraBackgrounds; }
};

// Reads recipes into a scene, in both encodings.
class ModelReadTest : public ::testing::Test
{
public:
    // manager is declared before scene and so is initialized first; the scene is made from it.
    // Swapping the two members would call through a pointer not yet set.
    ModelReadTest() : manager(ZuMoxSdkManager::Create()), scene(manager->CreateSceneContainer()) {}
    ~ModelReadTest() override
    {
        // The reader was built on the manager, so it has to be gone before the manager is deleted.
        reader.reset();
        delete manager;
    }

    // The recipe read into the scene by a reader left open for checks.
    bool Read(ModelFileRecipe recipe, bool binary, const std::function<void(ZuStreamOptionsMox&)>& setOptions = {})
    {
        // The recipe came by value, so a test can pass one recipe for each encoding and find its
        // own copy unchanged.
        recipe.binary = binary;
        std::string bytes = WriteModelFile(dir, recipe);
        EXPECT_FALSE(bytes.empty());
        // Each read gets a new reader, and the assignment destroys the one of the read before.
        // From here on Node answers for this file alone.
        reader = std::make_unique<OpenReader>(manager);
        if (!reader->FileOpen(dir.Path("models.mox").c_str()))
            return false;
        // Without a callback the options keep their defaults. With one, the change is made before
        // the read, as the options are gone afterwards.
        ZuStreamOptionsMox* options = ZuStreamOptionsMox::Create();
        if (setOptions)
            setOptions(*options);
        bool ok = reader->Read(scene, options);
        // The result is kept in ok first, so the options are destroyed whether the read succeeded
        // or not.
        options->Destroy();
        return ok;
    }
    // The node read under "Model::" + name.
    ZuMoxNode* Node(const std::string& name) const
    {
        // Null while no Read has made a reader, instead of a call through an empty pointer.
        return reader ? reader->FindModel(("Model::" + name).c_str()) : nullptr;
    }

    ScratchDir dir;
    ZuMoxSdkManager* manager;
    // Where the next Read puts what it reads. A test that has to count objects from nothing
    // assigns a new container first.
    ZuMoxSceneContainer* scene;
    std::unique_ptr<OpenReader> reader;
};

const bool kEncodings[] = {true, false};

const char* EncodingLabel(bool binary)
{
    return binary ? "binary" : "ascii";
}

// 0 stands for a node without an attribute and for a null node alike, so a test that must tell
// them apart asserts the node first.
int AttributeType(const ZuMoxNode* node)
{
    return node && node->GetNodeAttribute() ? node->GetNodeAttribute()->GetAttributeType() : 0;
}

// Takes the first three components into a type that gtest can compare as a whole and print when a
// check fails.
std::vector<double> Vector(const ZugeTVector& v)
{
    return {v[0], v[1], v[2]};
}

// Take 0's default of a component below the path.
double DefaultOf(ZuMoxNode* node, const char* path, int component)
{
    // Gives NAN when the path, the component or its curve isn't there. NAN equals no number, so an
    // EXPECT_EQ on it fails rather than matching a default of 0 by chance.
    ZuFCurveNode* channel = node->GetDefaultTakeNode()->GetRootCurveNode()->FindChildByPath(path);
    ZuFCurveNode* child = channel ? channel->Get(component) : nullptr;
    return child && child->GetFCurve() ? child->GetFCurve()->GetValue() : NAN;
}

// ---------------------------------------------------------------------------
// Node attributes

TEST_F(ModelReadTest, TheTypeFieldChoosesTheAttribute)
{
    // A Type text with the attribute it must give. Leaving the field out gives a mesh, but writing
    // "Mesh" gives no attribute at all, and "null" is no "Null": the texts are matched with their
    // case. Markers and skeletons share one attribute type each, so their rows also say which kind
    // within it.
    struct Row
    {
        const char* type;  // null: no "Type" field
        int attribute;
        int subtype;  // marker or skeleton type, -1 for others
    } rows[] = {
        {nullptr, ZuMoxNodeAttribute::eMesh, -1},
        {"Null", ZuMoxNodeAttribute::eNull, -1},
        {"Marker", ZuMoxNodeAttribute::eMarker, 0},
        {"OpticalMarker", ZuMoxNodeAttribute::eMarker, 1},
        {"IKEffector", ZuMoxNodeAttribute::eMarker, 2},
        {"FKEffector", ZuMoxNodeAttribute::eMarker, 3},
        {"Root", ZuMoxNodeAttribute::eSkeleton, 0},
        {"Limb", ZuMoxNodeAttribute::eSkeleton, 1},
        {"LimbNode", ZuMoxNodeAttribute::eSkeleton, 2},
        {"Effector", ZuMoxNodeAttribute::eSkeleton, 3},
        {"Nurb", ZuMoxNodeAttribute::eNurb, -1},
        {"Patch", ZuMoxNodeAttribute::ePatch, -1},
        {"Light", ZuMoxNodeAttribute::eLight, -1},
        {"Camera", ZuMoxNodeAttribute::eCamera, -1},
        {"CameraSwitcher", ZuMoxNodeAttribute::eCameraSwitcher, -1},
        {"Optical", ZuMoxNodeAttribute::eOpticalReference, -1},
        {"Mesh", 0, -1},
        {"null", 0, -1},
    };
    // Four passes, both layouts in both encodings. The whole table goes into one file as models M0
    // to M17, and the index in the name leads back to the row.
    for (bool oldLayout : {false, true})
        for (bool binary : kEncodings) {
            SCOPED_TRACE(std::string(oldLayout ? "version 5 " : "version 6 ") + EncodingLabel(binary));
            ModelFileRecipe recipe;
            recipe.oldLayout = oldLayout;
            for (int i = 0; i < int(sizeof rows / sizeof rows[0]); ++i) {
                // The body captures only this pointer to a string literal, which outlives the
                // loop, or null when the row has no field.
                const char* type = rows[i].type;
                recipe.objects.push_back(Model("M" + std::to_string(i), [type](ZuMox& mox) {
                    // Models below version 232 get the old-model mark; this keeps it out of the
                    // test.
                    Int(mox, "Version", 232);
                    if (type)
                        Text(mox, "Type", type);
                }));
            }
            ASSERT_TRUE(Read(recipe, binary));
            for (int i = 0; i < int(sizeof rows / sizeof rows[0]); ++i) {
                SCOPED_TRACE(rows[i].type ? rows[i].type : "(absent)");
                ZuMoxNode* node = Node("M" + std::to_string(i));
                ASSERT_NE(node, nullptr);
                EXPECT_EQ(AttributeType(node), rows[i].attribute);
                if (rows[i].attribute == ZuMoxNodeAttribute::eMarker) {
                    EXPECT_EQ(node->GetMarker<fmt::ZuMoxMarker>()->GetType(), rows[i].subtype);
                }
                if (rows[i].attribute == ZuMoxNodeAttribute::eSkeleton) {
                    EXPECT_EQ(node->GetSkeleton()->GetSkeletonType(), rows[i].subtype);
                }
            }
        }
}

// Sizes and colors reach skeletons and nulls from a "Properties" block or, in the old form, from a
// bare "Size" field. Each model writes a size of its own, so a value that ended up on the wrong
// node would show.
TEST_F(ModelReadTest, SkeletonAndNullFields)
{
    ModelFileRecipe recipe;
    recipe.oldLayout = true;
    // Returns a body for a "Properties" block. size and color are copied into it, because the call
    // that made it is over by the time the file is written.
    auto properties = [](double size, bool color) {
        return [=](ZuMox& mox) {
            Block(mox, "Properties", [=](ZuMox& m) {
                Double(m, "Size", size);
                if (color)
                    Doubles(m, "Color", {0.1, 0.2, 0.3});
            });
        };
    };
    // Some of these bodies refer to the local properties, so they may run only while this function
    // does. Read writes the file at once, which keeps to that.
    recipe.objects = {
        Model("Root", [&](ZuMox& m) { Text(m, "Type", "Root"); properties(7, true)(m); }),
        Model("Limb", [&](ZuMox& m) { Text(m, "Type", "Limb"); Double(m, "LimbLength", 4.5); properties(8, true)(m); }),
        Model("LimbNode", [&](ZuMox& m) { Text(m, "Type", "LimbNode"); properties(9, true)(m); }),
        Model("OldLimbNode", [](ZuMox& m) { Text(m, "Type", "LimbNode"); Double(m, "Size", 1.5); }),
        Model("OldRoot", [](ZuMox& m) { Text(m, "Type", "Root"); Double(m, "Size", 1.5); }),
        Model("Null", [&](ZuMox& m) { Text(m, "Type", "Null"); properties(33, false)(m); }),
        Model("PlainNull", [](ZuMox& m) { Text(m, "Type", "Null"); }),
    };
    for (bool binary : kEncodings) {
        SCOPED_TRACE(EncodingLabel(binary));
        ASSERT_TRUE(Read(recipe, binary));
        fmt::ZuMoxSkeleton* root = Node("Root")->GetSkeleton();
        EXPECT_EQ(root->GetSize(), 7);
        // The file gives the root a Color as it does the limbs, yet a root takes no limb color
        // from it.
        EXPECT_FALSE(root->IsLimbColorSet());
        fmt::ZuMoxSkeleton* limb = Node("Limb")->GetSkeleton();
        EXPECT_EQ(limb->GetSize(), 8);
        EXPECT_EQ(limb->GetLimbLength(), 4.5);
        EXPECT_EQ(limb->GetLimbColor()[1], 0.2);
        fmt::ZuMoxSkeleton* limbNode = Node("LimbNode")->GetSkeleton();
        EXPECT_EQ(limbNode->GetSize(), 9);
        EXPECT_EQ(limbNode->GetLimbColor()[2], 0.3);
        // The bare field of a limb node is scaled by 100: the 1.5 in the file becomes 150.
        EXPECT_EQ(Node("OldLimbNode")->GetSkeleton()->GetSize(), 150);
        // Only a limb node keeps its size in the old form.
        EXPECT_EQ(Node("OldRoot")->GetSkeleton()->GetSize(), fmt::ZuMoxSkeleton::GetDefaultSize());
        EXPECT_EQ(Node("Null")->GetNull()->GetSize(), 33);
        // The flag tells a null with a written size from one that just has its default, which the
        // size alone couldn't do.
        EXPECT_TRUE(Node("Null")->GetNull()->IsSizeSet());
        EXPECT_FALSE(Node("PlainNull")->GetNull()->IsSizeSet());
    }
}

// Hidden hides on "True" whatever the case of its letters, as "tRUE" shows, while "Yes" leaves the
// node visible. Shading goes by capital letter, W, F, Y, T and U giving 1 to 5; 'Z' and the small
// 'w' give 0. Culling needs the exact text: other case or a trailing blank gives 0.
TEST_F(ModelReadTest, VisibilityShadingAndCulling)
{
    struct Row
    {
        const char* hidden;
        char shading;  // 0: no field
        const char* culling;
        bool visible;
        int shadingMode;
        int cullingMode;
    } rows[] = {
        {nullptr, 0, nullptr, true, 0, 0},
        {"True", 'W', "CullingOff", false, 1, 0},
        {"tRUE", 'F', "CullingOnCCW", false, 2, 1},
        {"False", 'Y', "CullingOnCW", true, 3, 2},
        {"Yes", 'T', "cullingoncw", true, 4, 0},
        {nullptr, 'U', "CullingOnCCW ", true, 5, 0},
        {nullptr, 'Z', "Other", true, 0, 0},
        {nullptr, 'w', "", true, 0, 0},
    };
    ModelFileRecipe recipe;
    recipe.oldLayout = true;
    for (int i = 0; i < int(sizeof rows / sizeof rows[0]); ++i) {
        Row row = rows[i];
        recipe.objects.push_back(Model("M" + std::to_string(i), [row](ZuMox& m) {
            Text(m, "Type", "Null");
            // A null or zero in the row leaves the field out of the file, which is a different
            // input from the empty culling text of the last row.
            if (row.hidden)
                Text(m, "Hidden", row.hidden);
            if (row.shading)
                Char(m, "Shading", row.shading);
            if (row.culling)
                Text(m, "Culling", row.culling);
        }));
    }
    for (bool binary : kEncodings) {
        SCOPED_TRACE(EncodingLabel(binary));
        ASSERT_TRUE(Read(recipe, binary));
        for (int i = 0; i < int(sizeof rows / sizeof rows[0]); ++i) {
            SCOPED_TRACE(i);
            ZuMoxNode* node = Node("M" + std::to_string(i));
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->GetVisibility(), rows[i].visible);
            EXPECT_EQ(node->GetShadingMode(), rows[i].shadingMode);
            EXPECT_EQ(node->GetCullingMode(), rows[i].cullingMode);
        }
    }
}

// ---------------------------------------------------------------------------
// Model body

TEST_F(ModelReadTest, OldModelMarkBelowVersion232)
{
    ModelFileRecipe recipe;
    // 231 and 232 stand on the two sides of the limit. The mark goes by this number and not by the
    // file's layout, so both layouts must give the same answers.
    for (int version : {100, 231, 232, 300})
        recipe.objects.push_back(Model("V" + std::to_string(version), [version](ZuMox& m) {
            Int(m, "Version", version);
            Text(m, "Type", "Null");
        }));
    recipe.objects.push_back(Model("NoVersion", [](ZuMox& m) { Text(m, "Type", "Null"); }));
    for (bool oldLayout : {false, true}) {
        recipe.oldLayout = oldLayout;
        ASSERT_TRUE(Read(recipe, true));
        EXPECT_TRUE(Node("V100")->GetOldModelMark());
        EXPECT_TRUE(Node("V231")->GetOldModelMark());
        EXPECT_FALSE(Node("V232")->GetOldModelMark());
        EXPECT_FALSE(Node("V300")->GetOldModelMark());
        // The default version is 100.
        EXPECT_TRUE(Node("NoVersion")->GetOldModelMark());
    }
}

// Both models have the same property block, and the second has channels too. Plain ends with the
// property's 1, 2, 3 in its translation and in take 0. Channelled ends with the channels' 7, 8, 9
// in both places, so where the two disagree the channels win and the node's property follows them.
TEST_F(ModelReadTest, PropertyBlockValuesReachTakeZeroUnlessAChannelSaysOtherwise)
{
    ModelFileRecipe recipe;
    auto properties = [](ZuMox& m) {
        Block(m, "Properties60", [](ZuMox& b) {
            Property(b, "Lcl Translation", "Lcl Translation", "A+", {1, 2, 3});
            Property(b, "RotationPivot", "Vector3D", "", {4, 5, 6});
        });
    };
    recipe.objects = {
        Model("Plain", [&](ZuMox& m) {
            Int(m, "Version", 232);
            Text(m, "Type", "Null");
            properties(m);
        }),
        Model("Channelled", [&](ZuMox& m) {
            Int(m, "Version", 232);
            Text(m, "Type", "Null");
            properties(m);
            Channels(m, manager, [](ZuMoxNode* node) {
                ZuFCurveNode* t = node->GetDefaultTakeNode()->GetRootCurveNode()->FindChildByPath("T");
                // Gives the three curves below T the defaults 7, 8 and 9, none of which is a value
                // of the property block, so the source of a result can't be mistaken.
                for (int i = 0; i < 3; ++i)
                    t->Get(i)->GetFCurve()->SetDefaultValue(float(7 + i));
            });
        }),
    };
    for (bool binary : kEncodings) {
        SCOPED_TRACE(EncodingLabel(binary));
        ASSERT_TRUE(Read(recipe, binary));
        ZuMoxNode* plain = Node("Plain");
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(Vector(plain->GetLocalTranslation()), (std::vector<double>{1, 2, 3}));
        EXPECT_EQ(DefaultOf(plain, "T", 0), 1);
        EXPECT_EQ(DefaultOf(plain, "T", 2), 3);
        // Pivot properties reach pivot set 0.
        EXPECT_EQ(Vector(plain->GetRotationPivot(0)), (std::vector<double>{4, 5, 6}));

        ZuMoxNode* channelled = Node("Channelled");
        ASSERT_NE(channelled, nullptr);
        EXPECT_EQ(DefaultOf(channelled, "T", 0), 7);
        EXPECT_EQ(DefaultOf(channelled, "T", 2), 9);
        EXPECT_EQ(Vector(channelled->GetLocalTranslation()), (std::vector<double>{7, 8, 9}));
    }
}

// Both values in Set differ from what a model without the fields gets: MultiLayer is on by default
// and is turned off here, and MultiTake is 0 by default and becomes 5.
TEST_F(ModelReadTest, LayerAndTakeFlags)
{
    ModelFileRecipe recipe;
    recipe.objects = {
        Model("Set", [](ZuMox& m) { Text(m, "Type", "Null"); Int(m, "MultiLayer", 0); Int(m, "MultiTake", 5); }),
        Model("Defaults", [](ZuMox& m) { Text(m, "Type", "Null"); }),
    };
    ASSERT_TRUE(Read(recipe, true));
    EXPECT_FALSE(Node("Set")->GetMultiLayer());
    EXPECT_EQ(Node("Set")->GetMultiTake(), 5);
    EXPECT_TRUE(Node("Defaults")->GetMultiLayer());
    EXPECT_EQ(Node("Defaults")->GetMultiTake(), 0);
}

// ---------------------------------------------------------------------------
// Version 5 limits, pivots, user properties and custom-property defaults

TEST_F(ModelReadTest, Version5LimitsKeepTheHelpersMinimaWhereFieldsAreAbsent)
{
    ModelFileRecipe recipe;
    recipe.oldLayout = true;
    recipe.objects = {
        Model("Limited", [](ZuMox& m) {
            Text(m, "Type", "Null");
            Block(m, "Limits", [](ZuMox& b) {
                // The fields that start with T fill group 0 of the helper. Only TXMin and TZMax
                // are given, so in that group the minimum of component 0 and the maximum of
                // component 2 change and the other components must stay.
                Int(b, "TAuto", 0);
                Int(b, "TEnable", 1);
                Double(b, "TXMin", -5);
                Double(b, "TZMax", 8);
                Double(b, "SXDefault", 2);
                Double(b, "AxisLen", 3);
            });
        }),
        Model("Plain", [](ZuMox& m) { Text(m, "Type", "Null"); }),
    };
    ASSERT_TRUE(Read(recipe, true));
    ZuMoxNode* limited = Node("Limited");
    fmt::ZuMoxNodeLimitsHelper helper(limited->GetLimits());
    // Plain comes from the same file without a "Limits" block, so its values say what an absent
    // field means and no number has to be repeated here.
    fmt::ZuMoxNodeLimitsHelper fresh(Node("Plain")->GetLimits());
    EXPECT_FALSE(helper.GetAuto(0));
    EXPECT_TRUE(helper.GetEnable(0));
    EXPECT_EQ(helper.GetMin(0)[0], -5);
    EXPECT_EQ(helper.GetMin(0)[1], fresh.GetMin(0)[1]);
    EXPECT_EQ(helper.GetMax(0)[2], 8);
    EXPECT_EQ(helper.GetMax(0)[0], fresh.GetMax(0)[0]);
    // The file has no field for group 1, so its minima must be those of the plain model even
    // though group 0 was changed.
    EXPECT_EQ(Vector(helper.GetMin(1)), Vector(fresh.GetMin(1)));
}

TEST_F(ModelReadTest, Version5PivotsUnderTheirOption)
{
    ModelFileRecipe recipe;
    recipe.oldLayout = true;
    recipe.objects = {Model("P", [](ZuMox& m) {
        Text(m, "Type", "Null");
        Block(m, "Pivots", [](ZuMox& b) {
            Int(b, "Version", 1);
            // "Package" fills pivot set 0 and "File" fills set 1. Each vector is different, so one
            // that reached the wrong pivot or the wrong set would show.
            Block(b, "Package", [](ZuMox& s) {
                Int(s, "PivotEnabled", 1);
                Doubles(s, "TranslationOffset", {1, 2, 3});
                Doubles(s, "RotationPivot", {4, 5, 6});
                Doubles(s, "PreRotation", {7, 8, 9});
                Doubles(s, "PostRotation", {10, 11, 12});
                Doubles(s, "ScalingPivot", {13, 14, 15});
            });
            Block(b, "File", [](ZuMox& s) {
                Int(s, "PivotEnabled", 0);
                Doubles(s, "RotationPivot", {-1, -2, -3});
            });
        });
    })};
    // The same recipe is read with the option on and then off, so the option is the only
    // difference between the two outcomes.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "option on" : "option off");
        ASSERT_TRUE(Read(recipe, true, [on](ZuStreamOptionsMox& options) {
            options.SetOption(fmt::eMoxOptionVersion5Pivots, on);
        }));
        ZuMoxNode* node = Node("P");
        // No expected state is -1, so a call that left its argument alone would fail the checks
        // below.
        int state0 = -1, state1 = -1;
        node->GetPivotState(0, state0);
        node->GetPivotState(1, state1);
        if (on) {
            // The numbers run opposite to the file's: PivotEnabled 1 gives state 0, and
            // PivotEnabled 0 gives state 1.
            EXPECT_EQ(state0, 0);
            EXPECT_EQ(state1, 1);
            // The set's offset before the rotation pivot takes the translation offset.
            EXPECT_EQ(Vector(node->GetRotationOffset(0)), (std::vector<double>{1, 2, 3}));
            EXPECT_EQ(Vector(node->GetRotationPivot(0)), (std::vector<double>{4, 5, 6}));
            EXPECT_EQ(Vector(node->GetPreRotation(0)), (std::vector<double>{7, 8, 9}));
            EXPECT_EQ(Vector(node->GetPostRotation(0)), (std::vector<double>{10, 11, 12}));
            EXPECT_EQ(Vector(node->GetScalingPivot(0)), (std::vector<double>{13, 14, 15}));
            EXPECT_EQ(Vector(node->GetRotationPivot(1)), (std::vector<double>{-1, -2, -3}));
        } else {
            // With the option off the block is passed over, and the pivot stays at zero although
            // the file says 4, 5, 6.
            EXPECT_EQ(Vector(node->GetRotationPivot(0)), (std::vector<double>{0, 0, 0}));
        }
    }
}

TEST_F(ModelReadTest, Version5UserProperties)
{
    ModelFileRecipe recipe;
    recipe.oldLayout = true;
    // A user property is found later under its name followed by its type text in brackets, as in
    // "Speed (Number)". A vector keeps the bare name, whether the file says "vector" or "Vector".
    recipe.objects = {Model("U", [](ZuMox& m) {
        Text(m, "Type", "Null");
        UserProperty(m, "Speed", "Number");
        UserProperty(m, "Dir", "vector");
        UserProperty(m, "Offset", "Vector", [](ZuMox& b) { Doubles(b, "Value", {1, 2, 3}); });
        UserProperty(m, "Weight", "Real", [](ZuMox& b) {
            Double(b, "Value", 2.5);
            Double(b, "Min", -1);
            Double(b, "Max", 10);
        });
        UserProperty(m, "On", "Bool", [](ZuMox& b) { Int(b, "Value", 1); });
        UserProperty(m, "Count", "Integer", [](ZuMox& b) { Int(b, "Value", 7); });
        UserProperty(m, "Tint", "Color", [](ZuMox& b) { Doubles(b, "Value", {0.5, 0.25, 0.125}); });
        // Without a name "UserProp" takes its place, so this one reads as "UserProp (Real)".
        UserProperty(m, nullptr, "Real");
        // A block with neither name nor type still makes a property, found as "UserProp ()" with
        // nothing between the brackets.
        Block(m, "UserProperty", {});
    })};
    for (bool binary : kEncodings) {
        SCOPED_TRACE(EncodingLabel(binary));
        ASSERT_TRUE(Read(recipe, binary));
        ZuMoxNode* node = Node("U");
        ASSERT_NE(node, nullptr);
        fmt::ZuMoxCustomProperty* speed = node->FindCustomProperty("Speed (Number)");
        ASSERT_NE(speed, nullptr);
        EXPECT_TRUE(speed->GetFlag(fmt::ZuMoxCustomProperty::eFlagUser));
        // Where the file gives no Min and Max, the limits are infinite in both directions; Weight
        // below shows the written ones.
        EXPECT_EQ(speed->GetMinLimit(), -HUGE_VAL);
        EXPECT_EQ(speed->GetMaxLimit(), HUGE_VAL);
        EXPECT_NE(node->FindCustomProperty("Dir"), nullptr);
        double x = 0, y = 0, z = 0;
        node->FindCustomProperty("Offset")->GetVectorValue(x, y, z);
        EXPECT_EQ((std::vector<double>{x, y, z}), (std::vector<double>{1, 2, 3}));
        fmt::ZuMoxCustomProperty* weight = node->FindCustomProperty("Weight (Real)");
        ASSERT_NE(weight, nullptr);
        double value = 0;
        weight->GetDoubleValue(value);
        EXPECT_EQ(value, 2.5);
        EXPECT_EQ(weight->GetMinLimit(), -1);
        EXPECT_EQ(weight->GetMaxLimit(), 10);
        bool on = false;
        node->FindCustomProperty("On (Bool)")->GetBoolValue(on);
        EXPECT_TRUE(on);
        int count = 0;
        node->FindCustomProperty("Count (Integer)")->GetIntValue(count);
        EXPECT_EQ(count, 7);
        ZugeRGBVector tint;
        node->FindCustomProperty("Tint (Color)")->GetColorValue(tint);
        EXPECT_EQ(tint[1], 0.25);
        EXPECT_NE(node->FindCustomProperty("UserProp (Real)"), nullptr);
        EXPECT_NE(node->FindCustomProperty("UserProp ()"), nullptr);
    }
}

TEST_F(ModelReadTest, Version5CustomPropertyDefaultsComeFromTheirOwnChannels)
{
    // Writes one named channel with its default and, if children is given, further blocks nested
    // inside it.
    auto channel = [](ZuMox& m, const char* name, double value, const Body& children = {}) {
        Block(m, "Channel", [&](ZuMox& b) {
            Double(b, "Default", value);
            if (children)
                children(b);
        }, name);
    };
    ModelFileRecipe recipe;
    recipe.oldLayout = true;
    recipe.objects = {Model("C", [&](ZuMox& m) {
        Text(m, "Type", "Null");
        UserProperty(m, "Speed", "Real");
        UserProperty(m, "Pair", "Real");
        UserProperty(m, "A/B", "Real");
        // The channel has the full name of the property, type text included; that is how the two
        // are matched.
        channel(m, "Speed (Real)", 4);
        channel(m, "Pair (Real)", 5, [&](ZuMox& b) {
            channel(b, "X", 1);
            channel(b, "Y", 2);
        });
        channel(m, "A/B (Real)", 6);
        // Gives the wrong answer something to find: if "A/B (Real)" were looked up as a path, this
        // nested channel would yield 9 and not the 6 of the channel above.
        channel(m, "A", 0, [&](ZuMox& b) { channel(b, "B (Real)", 9); });
    })};
    for (bool binary : kEncodings) {
        SCOPED_TRACE(EncodingLabel(binary));
        ASSERT_TRUE(Read(recipe, binary));
        ZuMoxNode* node = Node("C");
        auto valueOf = [node](const char* name) {
            // Stays NAN when no property has the name, so the comparison fails instead of the test
            // going through a null pointer.
            double value = NAN;
            if (fmt::ZuMoxCustomProperty* handle = node->FindCustomProperty(name))
                handle->GetDoubleValue(value);
            return value;
        };
        EXPECT_EQ(valueOf("Speed (Real)"), 4);
        // Two children: the channel's own curve.
        EXPECT_EQ(valueOf("Pair (Real)"), 5);
        // A '/' is part of the name, never a path.
        EXPECT_EQ(valueOf("A/B (Real)"), 6);
    }
}

// ---------------------------------------------------------------------------
// Cameras, lights, markers and switchers

fmt::ZuMoxCamera* CameraOf(ZuMoxNode* node)
{
    // Accepts a null node, so the result of a lookup by name can be passed straight in and the
    // null comes out at the end.
    return node ? node->GetCamera<fmt::ZuMoxCamera>() : nullptr;
}

// Builds the body of a camera model. version and fields are copied into it, since it runs when the
// file is written and the arguments of this call are gone by then. With empty fields only the two
// versions and the type are written.
Body CameraBody(int version, const Body& fields)
{
    // The model's "Version" first, the camera's own after the type.
    return [version, fields](ZuMox& m) {
        Int(m, "Version", 232);
        Text(m, "Type", "Camera");
        Int(m, "Version", version);
        if (fields)
            fields(m);
    };
}

TEST_F(ModelReadTest, CameraTextsGiveFormatIndexes)
{
    // Each row tests two lookups at once that don't depend on each other. Both match with case:
    // "ntsc" gives 0 where "NTSC" gives 2, and "imax" gives 0 where "Imax" gives 11. For the film,
    // a field left out or empty gives 4, the same as "35mm TV Projection", while an unknown text
    // gives 0.
    struct Row
    {
        const char* format;  // null: no field
        int formatIndex;
        const char* film;
        int filmIndex;
    } rows[] = {
        {"NTSC", 2, nullptr, 4},
        {"D1 NTSC", 1, "", 4},
        {"PAL", 3, "16mm Theatrical", 1},
        {"D1 PAL", 4, "Super 16mm", 2},
        {"HD", 5, "35mm Academy", 3},
        {"640x480", 6, "35mm TV Projection", 4},
        {"320x200", 7, "35mm Full Aperture", 5},
        {"320x240", 8, "35mm 1.85 Projection", 6},
        // The camera has no preset of this format: it stays custom.
        {"128x128", 0, "35mm Anamorphic", 7},
        {"Full Screen", 10, "70mm Projection", 8},
        {"Custom", 0, "VistaVision", 9},
        {"ntsc", 0, "Dynavision", 10},
        {nullptr, 0, "Imax", 11},
        {nullptr, 0, "imax", 0},
    };
    ModelFileRecipe recipe;
    recipe.oldLayout = true;
    for (int i = 0; i < int(sizeof rows / sizeof rows[0]); ++i) {
        // A copy for the body to keep, as it runs after this pass of the loop.
        Row row = rows[i];
        recipe.objects.push_back(Model("C" + std::to_string(i), CameraBody(210, [row](ZuMox& m) {
                                           if (row.format)
                                               Text(m, "FormatName", row.format);
                                           if (row.film)
                                               Text(m, "ApertureFormat", row.film);
                                       })));
    }
    for (bool binary : kEncodings) {
        SCOPED_TRACE(EncodingLabel(binary));
        ASSERT_TRUE(Read(recipe, binary));
        for (int i = 0; i < int(sizeof rows / sizeof rows[0]); ++i) {
            SCOPED_TRACE(i);
            fmt::ZuMoxCamera* camera = CameraOf(Node("C" + std::to_string(i)));
            ASSERT_NE(camera, nullptr);
            EXPECT_EQ(camera->GetFormat(), rows[i].formatIndex);
            EXPECT_EQ(camera->GetApertureFormat(), rows[i].filmIndex);
        }
    }
}

TEST_F(ModelReadTest, CameraVersionSwitches)
{
    ModelFileRecipe recipe;
    recipe.oldLayout = true;
    // Aspect sizes as ints up to 116, as doubles after; the other form reads
    // as nothing and leaves the default 0, which the mode's bound lifts.
    auto aspect = [](bool doubles) {
        return [doubles](ZuMox& m) {
            if (doubles) {
                // The halves would be lost if a size passed through an int on its way to the
                // camera.
                Double(m, "AspectH", 480.5);
                Double(m, "AspectW", 640.5);
            } else {
                Int(m, "AspectH", 480);
                Int(m, "AspectW", 640);
            }
            Int(m, "AspectType", 2);
        };
    };
    // The same three texts are written at either version, and the version decides which count. A
    // camera of 199 takes its background texture from "VideoClipTexture" and has no media name;
    // one of 200 takes the media name and has no texture name.
    auto media = [](ZuMox& m) {
        Text(m, "Media", "Clip");
        Text(m, "BackgroundTexture", "Sky");
        Text(m, "VideoClipTexture", "Sea");
    };
    recipe.objects = {
        Model("Ints116", CameraBody(116, aspect(false))),
        Model("Doubles117", CameraBody(117, aspect(true))),
        Model("Media199", CameraBody(199, media)),
        Model("Media200", CameraBody(200, media)),
        Model("Focal209", CameraBody(209, [](ZuMox& m) { Double(m, "Aperture", 45); Double(m, "FocalLength", 50); })),
        Model("Focal210", CameraBody(210, [](ZuMox& m) { Double(m, "Aperture", 45); Double(m, "FocalLength", 50); })),
        Model("Focal210Default", CameraBody(210, {})),
    };
    for (bool binary : kEncodings) {
        SCOPED_TRACE(EncodingLabel(binary));
        ASSERT_TRUE(Read(recipe, binary));
        fmt::ZuMoxCamera* ints = CameraOf(Node("Ints116"));
        EXPECT_EQ(ints->GetAspectWidth(), 640);
        EXPECT_EQ(ints->GetAspectHeight(), 480);
        fmt::ZuMoxCamera* doubles = CameraOf(Node("Doubles117"));
        EXPECT_EQ(doubles->GetAspectWidth(), 640.5);
        EXPECT_EQ(doubles->GetAspectHeight(), 480.5);

        fmt::ZuMoxCamera* old = CameraOf(Node("Media199"));
        EXPECT_EQ(old->GetBackgroundMediaName(), nullptr);
        EXPECT_STREQ(old->GetBackgroundTextureName(), "Sea");
        // The reader also files the camera under the name of its background texture.
        EXPECT_EQ(reader->CameraBackgrounds().Find("Sea"), old);
        fmt::ZuMoxCamera* current = CameraOf(Node("Media200"));
        EXPECT_STREQ(current->GetBackgroundMediaName(), "Clip");
        EXPECT_EQ(current->GetBackgroundTextureName(), nullptr);
        // One entry although two cameras were written with the same texts: the one of version 200
        // has no texture name to be filed under.
        EXPECT_EQ(reader->CameraBackgrounds().GetCount(), 1);

        // Both cameras have an aperture of 45 and a focal length of 50 in the file. Up to 209 the
        // focal length is worked out from the aperture angle and the 50 is passed over; from 210
        // on the 50 is taken as it stands.
        fmt::ZuMoxCamera* angle = CameraOf(Node("Focal209"));
        EXPECT_DOUBLE_EQ(angle->GetFocalLength(),
                         ZuMoxReaderMox::FocalLengthFromAperture(45, angle->GetApertureMode(), angle->GetFilmWidth(),
                                                                 angle->GetFilmHeight(),
                                                                 angle->GetFilmSqueezeRatio()));
        EXPECT_EQ(CameraOf(Node("Focal210"))->GetFocalLength(), 50);
        // With neither field in the file a camera of version 210 gets 35.
        EXPECT_EQ(CameraOf(Node("Focal210Default"))->GetFocalLength(), 35);
    }
}

// Compares the static function with the formula written out here, for angles inside and outside
// the range and for each of three aperture modes.
TEST(FocalLengthFromApertureTest, TheAngleIsClampedToOneAnd179Degrees)
{
    const double width = 0.816, height = 0.612, squeeze = 1.0;
    // Half the film size in millimetres over the tangent of half the angle. For 45 degrees in mode
    // 0 the film is 0.816 * 25.4 = 20.7264, half of it is 10.3632, and divided by tan(22.5
    // degrees) it comes to about 25.02.
    auto literal = [&](double angle, int mode) {
        // Mode 2 measures the height of the film. The other modes measure its width, and only that
        // is multiplied by the squeeze ratio.
        double film = mode == 2 ? height * 25.4 : width * 25.4 * squeeze;
        // The factor is pi / 360, which turns degrees into radians and halves the angle in one
        // step.
        return 0.5 * film / std::tan(angle * 0.008726646259971648);
    };
    // angle is what is passed in, effective the angle whose focal length must come out: 180 has to
    // give what 179 gives, and 0 and -5 what 1 gives. NAN, which a plain comparison with the
    // bounds would let through, counts as the lower bound.
    struct Row
    {
        double angle;
        double effective;
    } rows[] = {{0, 1}, {45, 45}, {180, 179}, {-5, 1}, {NAN, 1}};
    for (const Row& row : rows)
        for (int mode : {0, 1, 2}) {
            SCOPED_TRACE(row.angle);
            EXPECT_DOUBLE_EQ(ZuMoxReaderMox::FocalLengthFromAperture(row.angle, mode, width, height, squeeze),
                             literal(row.effective, mode));
        }
    // The squeeze ratio widens the horizontal film only.
    EXPECT_DOUBLE_EQ(ZuMoxReaderMox::FocalLengthFromAperture(45, 0, width, height, 2.0), 2 * literal(45, 0));
    EXPECT_DOUBLE_EQ(ZuMoxReaderMox::FocalLengthFromAperture(45, 2, width, height, 2.0), literal(45, 2));
}

// No channel is written for this camera, so the numbers in its own fields are what its defaults
// must hold after the read. Nearly every number is used once, so a value that reached a
// neighbouring field would show.
TEST_F(ModelReadTest, AVersion5CameraKeepsTheValuesItReadWithoutChannels)
{
    ModelFileRecipe recipe;
    recipe.oldLayout = true;
    recipe.objects = {Model("Cam", CameraBody(210, [](ZuMox& m) {
        Doubles(m, "Position", {1, 2, 3});
        Doubles(m, "LookAt", {4, 5, 6});
        Double(m, "Roll", 12);
        Double(m, "FieldOfViewXProperty", 30);
        Double(m, "FieldOfViewYProperty", 31);
        Double(m, "OpticalCenterXProperty", 0.25);
        Double(m, "TurnTable", 7);
        Doubles(m, "BackGroundColor", {0.5, 0.25, 0.125});
        Int(m, "ShowGrid", 0);
        Int(m, "ViewFrustum", 1);
        Int(m, "DisplayMode", 3);
        Block(m, "CameraAndLens", [](ZuMox& b) {
            // One field with four values, two ints and then two doubles, so it is opened, filled
            // and closed by hand. The doubles come back as the focus angle 3.5 and the focus
            // distance 250, and the order of the writes decides which is which.
            b.BeginField("DepthOfField");
            b.WriteValueInt(1);
            b.WriteValueInt(1);
            b.WriteValueDouble(3.5);
            b.WriteValueDouble(250);
            b.EndField();
            Int(b, "UseOverSamplingTime", 0);
        });
    }))};
    for (bool binary : kEncodings) {
        SCOPED_TRACE(EncodingLabel(binary));
        ASSERT_TRUE(Read(recipe, binary));
        fmt::ZuMoxCamera* camera = CameraOf(Node("Cam"));
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->GetDefaultFieldOfViewX(), 30);
        EXPECT_EQ(camera->GetDefaultFieldOfViewY(), 31);
        EXPECT_EQ(camera->GetDefaultOpticalCenterX(), 0.25);
        EXPECT_EQ(camera->GetDefaultRoll(), 12);
        EXPECT_EQ(camera->GetDefaultTurnTable(), 7);
        EXPECT_EQ(camera->GetDefaultBackgroundColor()[1], 0.25);
        EXPECT_EQ(Vector(camera->GetPosition()), (std::vector<double>{1, 2, 3}));
        EXPECT_EQ(Vector(camera->GetInterestPosition()), (std::vector<double>{4, 5, 6}));
        EXPECT_FALSE(camera->GetShowGrid());
        EXPECT_TRUE(camera->GetViewFrustumNearFarPlane());
        // The file's "DisplayMode" is kept as the placement options of the background.
        EXPECT_EQ(camera->GetBackgroundPlacementOptions(), 3);
        EXPECT_TRUE(camera->GetUseDepthOfField());
        EXPECT_EQ(camera->GetFocusAngle(), 3.5);
        EXPECT_EQ(camera->GetFocusDistance(), 250);
        EXPECT_EQ(camera->GetUseOverSamplingTime(), 0);
        // Defaults of the fields left out.
        EXPECT_EQ(camera->GetNearPlane(), 10);
        EXPECT_EQ(camera->GetFarPlane(), 4000);
        EXPECT_TRUE(camera->GetShowAzimut());
        EXPECT_EQ(camera->GetBackgroundAlphaThreshold(), 0.5);
    }
}

TEST_F(ModelReadTest, LightTypeVersionGatesTheValues)
{
    // The same fields at two versions. At 202 the color, intensity, cone angle and fog are taken
    // from the file; at 201 the color, intensity and cone angle stay those of a new light.
    // LightType and CastLight are outside this gate and are read at both, which the loop at the
    // end checks.
    auto light = [](int version) {
        return [version](ZuMox& m) {
            Text(m, "Type", "Light");
            Int(m, "LightTypeVersion", version);
            Doubles(m, "Color", {0.5, 0.25, 0.125});
            Double(m, "Intensity", 80);
            Double(m, "ConeAngle", 30);
            Double(m, "Fog", 40);
            Int(m, "LightType", 2);
            Int(m, "CastLight", 0);
        };
    };
    ModelFileRecipe recipe;
    recipe.objects = {Model("L201", light(201)), Model("L202", light(202))};
    for (bool oldLayout : {true, false}) {
        recipe.oldLayout = oldLayout;
        ASSERT_TRUE(Read(recipe, true));
        fmt::ZuMoxLight* kept = Node("L201")->GetLight<fmt::ZuMoxLight>();
        fmt::ZuMoxLight* read = Node("L202")->GetLight<fmt::ZuMoxLight>();
        ASSERT_TRUE(kept && read);
        // Made directly and not read, so it gives the values an unread light must still have
        // without repeating them here as numbers.
        fmt::ZuMoxLight fresh(manager);
        // Two vectors, because two calls that each fill one run within a single statement below
        // and would otherwise write over each other.
        ZugeRGBVector color, freshColor;
        EXPECT_EQ(kept->GetDefaultColor(color)[1], fresh.GetDefaultColor(freshColor)[1]);
        EXPECT_EQ(kept->GetDefaultIntensity(), fresh.GetDefaultIntensity());
        EXPECT_EQ(kept->GetDefaultConeAngle(), fresh.GetDefaultConeAngle());
        EXPECT_EQ(read->GetDefaultColor(color)[1], 0.25);
        EXPECT_EQ(read->GetDefaultIntensity(), 80);
        EXPECT_EQ(read->GetDefaultConeAngle(), 30);
        EXPECT_EQ(read->GetDefaultFog(), 40);
        for (fmt::ZuMoxLight* light : {kept, read}) {
            EXPECT_EQ(light->GetLightType(), fmt::ZuMoxLight::eSpot);
            EXPECT_FALSE(light->GetCastLightOnObject());
        }
    }
}

TEST_F(ModelReadTest, MarkersInTheCurrentAndTheOldForm)
{
    // Builds a marker in the old form, with size and color in "Channel" blocks and no "Properties"
    // block. axes names the color channels to write; their defaults start at 0.1 and grow by 0.1
    // in the order written.
    auto oldColor = [](std::initializer_list<const char*> axes) {
        // An initializer_list only refers to an array that ends with the call, so the names are
        // copied into strings before the body captures them.
        std::vector<std::string> names(axes.begin(), axes.end());
        return [names](ZuMox& m) {
            Text(m, "Type", "Marker");
            Block(m, "Channel", [](ZuMox& b) { Double(b, "Default", 9); }, "Size");
            Block(m, "Channel", [&names](ZuMox& b) {
                double value = 0.1;
                for (const std::string& axis : names) {
                    Block(b, "Channel", [value](ZuMox& c) { Double(c, "Default", value); }, axis.c_str());
                    value += 0.1;
                }
            }, "Color");
            Int(m, "MultiTake", 3);
        };
    };
    ModelFileRecipe recipe;
    recipe.oldLayout = true;
    recipe.objects = {
        Model("Current", [](ZuMox& m) {
            Text(m, "Type", "OpticalMarker");
            Block(m, "Properties", [](ZuMox& b) {
                Int(b, "Look", 3);
                Double(b, "Size", 42);
                Doubles(b, "Color", {0.2, 0.4, 0.6});
                Doubles(b, "IKPivot", {1, 2, 3});
                Int(b, "ShowLabel", 1);
            });
        }),
        Model("Old", oldColor({"X", "Y", "Z"})),
        Model("OnlyY", oldColor({"Y"})),
        Model("EmptyColor", oldColor({})),
        Model("Effector", [](ZuMox& m) {
            Text(m, "Type", "IKEffector");
            Double(m, "IKReachTranslation", 60);
            Double(m, "IKReachRotation", 70);
        }),
    };
    for (bool binary : kEncodings) {
        SCOPED_TRACE(EncodingLabel(binary));
        ASSERT_TRUE(Read(recipe, binary));
        fmt::ZuMoxMarker* current = Node("Current")->GetMarker<fmt::ZuMoxMarker>();
        EXPECT_EQ(current->GetLook(), fmt::ZuMoxMarker::eSphere);
        EXPECT_EQ(current->GetSize(), 42);
        EXPECT_EQ(current->GetColor()[1], 0.4);
        EXPECT_EQ(Vector(current->GetIKPivot()), (std::vector<double>{1, 2, 3}));
        EXPECT_TRUE(current->GetShowLabel());

        // A marker that was not read, to show the color a component keeps when the file has no
        // channel for it.
        fmt::ZuMoxMarker fresh(manager);
        ZugeRGBVector start = fresh.GetColor();
        ZugeRGBVector old = Node("Old")->GetMarker<fmt::ZuMoxMarker>()->GetColor();
        EXPECT_DOUBLE_EQ(old[0], 0.1);
        EXPECT_DOUBLE_EQ(old[1], 0.2);
        // The third default is the sum 0.1 + 0.1 + 0.1, and in doubles that is this number and not
        // 0.3.
        EXPECT_DOUBLE_EQ(old[2], 0.30000000000000004);
        // A channel counts by its name and not by its place. The only channel here is Y with 0.1,
        // so component 1 changes, and components 0 and 2 keep the color of a new marker.
        ZugeRGBVector onlyY = Node("OnlyY")->GetMarker<fmt::ZuMoxMarker>()->GetColor();
        EXPECT_EQ(onlyY[0], start[0]);
        EXPECT_DOUBLE_EQ(onlyY[1], 0.1);
        EXPECT_EQ(onlyY[2], start[2]);
        ZugeRGBVector empty = Node("EmptyColor")->GetMarker<fmt::ZuMoxMarker>()->GetColor();
        EXPECT_EQ(empty[0], start[0]);
        // The block is rewound for the fields after the channels.
        EXPECT_EQ(Node("Old")->GetMultiTake(), 3);

        fmt::ZuMoxMarker* effector = Node("Effector")->GetMarker<fmt::ZuMoxMarker>();
        EXPECT_EQ(effector->GetDefaultIKReachTranslation(), 60);
        EXPECT_EQ(effector->GetDefaultIKReachRotation(), 70);
        ZuObject* holder = effector->GetProperties();
        // Counts the properties of this name. Reading the reach must leave exactly one, not add a
        // second beside it that a lookup by name would hide.
        int named = 0;
        for (int i = 0; i < holder->GetPropertyCount(); ++i)
            named += std::string(holder->GetProperty(i)->GetName()) == "IK Reach Translation";
        EXPECT_EQ(named, 1);
        EXPECT_NE(holder->FindProperty("IK Reach Rotation"), nullptr);
    }
}

// Reads two switchers with the same kind of fields: one written at the top level of the file,
// which goes to the scene's own switcher node, and one that is the attribute of a model. Their
// names and indexes differ, so neither can pass with the other's values.
TEST_F(ModelReadTest, CameraSwitcherFieldsAndTheTopLevelSwitcher)
{
    auto fields = [](int id, std::initializer_list<const char*> names) {
        // The list refers to an array that ends with the call, so the names are copied for the
        // body to keep.
        std::vector<std::string> copy(names.begin(), names.end());
        return [id, copy](ZuMox& m) {
            Int(m, "CameraId", id);
            // One field holds all the names as values one after another, so it is opened and
            // closed by hand around the loop.
            m.BeginField("CameraIndexName");
            for (const std::string& name : copy)
                m.WriteValueString(name.c_str());
            m.EndField();
        };
    };
    ModelFileRecipe recipe;
    recipe.oldLayout = true;
    recipe.top = {[&](ZuMox& m) { Block(m, "Switcher", fields(2, {"Front", "Back", "Side"})); }};
    recipe.objects = {Model("Own", [&](ZuMox& m) {
        Text(m, "Type", "CameraSwitcher");
        fields(1, {"Top"})(m);
        UserProperty(m, "Speed", "Number");
    })};
    for (bool binary : kEncodings) {
        SCOPED_TRACE(EncodingLabel(binary));
        ASSERT_TRUE(Read(recipe, binary));
        fmt::ZuMoxCameraSwitcher* top = scene->GetCameraSwitcherNode()->GetCameraSwitcher();
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->GetDefaultCameraIndex(), 2);
        ASSERT_EQ(top->GetCameraNameCount(), 3);
        EXPECT_STREQ(top->GetCameraName(0), "Front");
        EXPECT_STREQ(top->GetCameraName(2), "Side");
        ZuMoxNode* own = Node("Own");
        fmt::ZuMoxCameraSwitcher* switcher = own->GetCameraSwitcher();
        ASSERT_NE(switcher, nullptr);
        EXPECT_EQ(switcher->GetDefaultCameraIndex(), 1);
        ASSERT_EQ(switcher->GetCameraNameCount(), 1);
        // No user properties on a switcher.
        EXPECT_EQ(own->FindCustomProperty("Speed (Number)"), nullptr);
    }
}

// ---------------------------------------------------------------------------
// Hierarchy

std::vector<std::string> ChildNames(const ZuMoxNode* node)
{
    // Lists the direct children in order and without the "Model::" prefix, so a test can compare
    // them with the names it wrote.
    std::vector<std::string> names;
    for (int i = 0; i < node->GetChildCount(); ++i)
        names.push_back(node->GetChild(i)->GetNameWithoutPrefix().Buffer());
    return names;
}

// Parents list their children by name. A takes B and C and skips "Nobody", which no model is
// called. B can't take A, which is already above it, and C can't take itself. D takes E first,
// then Z, which also lists it, takes it over, so a node listed twice ends under the later parent.
TEST_F(ModelReadTest, ChildrenListsBuildTheTree)
{
    ModelFileRecipe recipe;
    recipe.oldLayout = true;
    auto children = [](std::initializer_list<const char*> names) {
        std::vector<std::string> copy(names.begin(), names.end());
        return [copy](ZuMox& m) {
            Text(m, "Type", "Null");
            m.BeginField("Children");
            for (const std::string& name : copy)
                m.WriteValueString(name.c_str());
            m.EndField();
        };
    };
    recipe.objects = {
        Model("A", children({"B", "Nobody", "C"})),
        Model("B", children({"A"})),  // A-B cycle
        Model("C", children({"C"})),  // self-child
        Model("D", children({"E"})),
        Model("E", children({"", "F"})),  // values end at the empty text
        Model("F", children({})),
        Model("Z", children({"E"})),  // later in sorted order than D
        Model("Orphan", children({})),
    };
    // Both passes read into the same scene, so the node count below would come out too high if the
    // second read added to the nodes of the first.
    for (bool binary : kEncodings) {
        SCOPED_TRACE(EncodingLabel(binary));
        ASSERT_TRUE(Read(recipe, binary));
        ZuMoxNode* root = scene->GetRootNode();
        EXPECT_EQ(ChildNames(Node("A")), (std::vector<std::string>{"B", "C"}));
        EXPECT_EQ(ChildNames(Node("B")), (std::vector<std::string>{}));
        EXPECT_EQ(ChildNames(Node("C")), (std::vector<std::string>{}));
        EXPECT_EQ(Node("E")->GetParent(), Node("Z"));
        EXPECT_EQ(ChildNames(Node("E")), (std::vector<std::string>{}));
        EXPECT_EQ(Node("F")->GetParent(), root);
        EXPECT_EQ(Node("Orphan")->GetParent(), root);
        EXPECT_EQ(Node("A")->GetParent(), root);
        // Each node is in the tree once.
        EXPECT_EQ(root->GetChildCount(true), 8);
        // The read itself succeeded. That links had to be refused shows only in the error code, so
        // a caller who checks just the result of Read doesn't learn of it.
        EXPECT_EQ(reader->GetErrorCode(), ZuMoxReaderMox::eFileCorrupted);
    }
}

// Camera comes before Target and Up in the recipe, so the names it holds point forward. A name
// that no model has leaves the target null, and the read still succeeds.
TEST_F(ModelReadTest, LookAtAndUpVectorTargetsResolveByCurrentName)
{
    ModelFileRecipe recipe;
    recipe.oldLayout = true;
    recipe.objects = {
        Model("Camera", [](ZuMox& m) {
            Text(m, "Type", "Null");
            Text(m, "LookAtModel", "Target");
            Text(m, "UpVectorModel", "Up");
            Doubles(m, "PostTargetRotation", {1, 2, 3});
            Doubles(m, "UpTargetRotation", {4, 5, 6});
        }),
        Model("Lost", [](ZuMox& m) {
            Text(m, "Type", "Null");
            Text(m, "LookAtModel", "Nothing");
            Text(m, "UpVectorModel", "Nothing");
        }),
        Model("Target", [](ZuMox& m) { Text(m, "Type", "Null"); }),
        Model("Up", [](ZuMox& m) { Text(m, "Type", "Null"); }),
    };
    for (bool binary : kEncodings) {
        SCOPED_TRACE(EncodingLabel(binary));
        ASSERT_TRUE(Read(recipe, binary));
        ZuMoxNode* camera = Node("Camera");
        EXPECT_EQ(camera->GetLookAtTarget(), Node("Target"));
        EXPECT_EQ(camera->GetUpVectorTarget(), Node("Up"));
        EXPECT_EQ(Vector(camera->GetPostTargetRotation()), (std::vector<double>{1, 2, 3}));
        EXPECT_EQ(Vector(camera->GetUpTargetRotation()), (std::vector<double>{4, 5, 6}));
        EXPECT_EQ(Node("Lost")->GetLookAtTarget(), nullptr);
        EXPECT_EQ(Node("Lost")->GetUpVectorTarget(), nullptr);
    }
}

// ---------------------------------------------------------------------------
// Definitions and the objects loop

class FailingConstraintReader : public OpenReader
{
public:
    using OpenReader::OpenReader;
    // Refuses a constraint whatever its block holds, so the test sees what the calling code does
    // with a refusal.
    bool ReadConstraint(fmt::ZuMoxConstraint*) override { return false; }
};

// Only objects of the types listed in the definitions are read. With "Model" alone, the material
// stays out although the file holds it. Without a definitions section even the model stays out,
// and Read still reports success.
TEST_F(ModelReadTest, DefinitionsSelectTheTypesRead)
{
    ModelFileRecipe recipe;
    recipe.objects = {Model("Cube"), {"Material", "Material::Red", "", {}}};
    // Listed twice: its objects are read once.
    recipe.definitions = {"Model", "Model"};
    ASSERT_TRUE(Read(recipe, true));
    EXPECT_EQ(reader->Models().GetCount(), 1);
    EXPECT_EQ(reader->File()->FindObject("Material::Red"), nullptr);
    EXPECT_NE(reader->File()->FindObject("Model::Cube"), nullptr);

    recipe.writeDefinitions = false;
    ASSERT_TRUE(Read(recipe, true));
    EXPECT_EQ(reader->Models().GetCount(), 0);
}

// An object has to be found under the name it has in the file even if the scene gives it another.
// A node "Cube" exists before the read and renaming strategies are installed, so the node read
// gets a different name, yet FindObject must still answer to "Model::Cube".
TEST_F(ModelReadTest, EveryDispatchRowRegistersUnderTheFilesName)
{
    // A manager as a plug-in derives one, with its strategies installed.
    struct NumberingManager : fmt::ZuMoxSdkManager
    {
        NumberingManager()
        {
            SetNodeRenamingStrategy(new fmt::ZuNumberRenamingStrategy);
            SetMaterialRenamingStrategy(new fmt::ZuNumberRenamingStrategy);
        }
    };
    // No reader has been made yet, so nothing else is built on the old manager. The old scene came
    // from it, so a new one has to be made at once; the fixture's destructor then deletes the new
    // manager.
    delete manager;
    manager = new NumberingManager;
    scene = manager->CreateSceneContainer();
    // Objects of these names already: the new ones are renamed.
    ZuMoxNode* earlier = manager->CreateNode("Cube");
    ASSERT_NE(manager->CreateMaterial("Red"), nullptr);
    ModelFileRecipe recipe;
    // Type, name in the file and subtype, followed by the body. The rows named "Odd" have a
    // subtype that nothing is made for, and "Unknown::Thing" a type nothing is made for. They
    // stand among the others to show that the objects after them are still read.
    recipe.objects = {
        Model("Cube", [](ZuMox& m) { Text(m, "Type", "Null"); }),
        {"Material", "Material::Red", "", {}},
        {"Texture", "Texture::Wood", "TextureVideoClip", {}},
        {"Video", "Video::Clip", "Clip", {}},
        {"Deformer", "Deformer::Skin", "Skin", {}},
        {"Deformer", "SubDeformer::Cluster", "Cluster", {}},
        {"Deformer", "Deformer::Odd", "Other", {}},
        {"GenericNode", "GenericNode::Settings", "", {}},
        {"Constraint", "Constraint::Aim", "Aim", {}},
        {"Constraint", "Constraint::Odd", "Unknown Kind", {}},
        {"Pose", "Pose::Bind", "BindPose", {}},
        {"Pose", "Pose::Rest", "RestPose", {}},
        {"Pose", "Pose::Stance", "CharacterPose", {}},
        {"Constraint", "Constraint::Hero", "Character", {}},
        {"ControlSetPlug", "ControlSetPlug::Rig", "ControlSetPlug", {}},
        {"ControlSetPlug", "ControlSetPlug::Odd", "Other", {}},
        {"Unknown", "Unknown::Thing", "", {}},
    };
    for (bool binary : kEncodings) {
        SCOPED_TRACE(EncodingLabel(binary));
        // Clearing a scene keeps its deformers, constraints and generic nodes.
        scene = manager->CreateSceneContainer();
        ASSERT_TRUE(Read(recipe, binary));
        IMoxObject* file = reader->File();
        ZuMoxNode* cube = Node("Cube");
        ASSERT_NE(cube, nullptr);
        EXPECT_NE(cube, earlier);
        EXPECT_STRNE(cube->GetName(), "Model::Cube");
        // The lookup gives the node's property handler and not the node itself.
        EXPECT_EQ(file->FindObject("Model::Cube"), cube->GetPropertyHandler());
        for (const char* name : {"Material::Red", "Texture::Wood", "Video::Clip", "Deformer::Skin",
                                 "SubDeformer::Cluster", "GenericNode::Settings", "Constraint::Aim",
                                 "Constraint::Hero", "ControlSetPlug::Rig"}) {
            SCOPED_TRACE(name);
            EXPECT_NE(file->FindObject(name), nullptr);
        }
        // The poses are in this list although they are read: they show in the scene's counts below
        // but not under a name in the file.
        for (const char* name : {"Deformer::Odd", "Constraint::Odd", "Pose::Bind", "Pose::Stance",
                                 "ControlSetPlug::Odd", "Unknown::Thing"})
            EXPECT_EQ(file->FindObject(name), nullptr) << name;
        fmt::ZuMoxSceneContent* content = scene->GetSceneContent();
        // The deformers turn into links once connected, and leave the scene.
        // The character counts among the constraints.
        EXPECT_EQ(content->GetConstraintCount(), 2);
        EXPECT_EQ(content->GetTakeNodeContainerCount(), 1);
        // The bind pose and the rest pose. The character pose is counted apart, further down.
        EXPECT_EQ(scene->GetPoseCount(), 2);
        EXPECT_EQ(scene->GetCharacterCount(), 1);
        EXPECT_EQ(scene->GetControlSetPlugCount(), 1);
        EXPECT_EQ(scene->GetCharacterPoseCount(), 1);
    }
}

// The version 6 sample of the mutation test and the fuzz seeds reaches the
// appearance readers, the media unpacking and a parent constraint's offsets.
TEST_F(ModelReadTest, TheVersion6SampleReadsItsAppearanceAndParentConstraint)
{
    ASSERT_TRUE(Read(SampleModels(false), true));
    // Unconnected, they are held by the file's names only.
    auto object = [this](const char* name) -> fmt::ZuMoxTakeNodeContainer* {
        // The file's names lead to property handlers, so the object itself is one step further on.
        // A name that isn't there or belongs to something else gives null, as dynamic_cast passes
        // a null on.
        auto* holder = dynamic_cast<fmt::ZuMoxPropertyHandler*>(reader->File()->FindObject(name));
        return holder ? holder->GetTakeNodeContainer() : nullptr;
    };
    auto* material = dynamic_cast<fmt::ZuMoxMaterial*>(object("Material::Red"));
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetShadingModel(), "phong");
    auto* texture = dynamic_cast<fmt::ZuMoxTexture*>(object("Texture::Wood"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetCropping4(), 4);
    auto* video = dynamic_cast<fmt::ZuMoxVideo*>(object("Video::Clip"));
    ASSERT_NE(video, nullptr);
    // The video keeps its names in the stored form, with back slashes.
    std::string unpacked = video->GetFileName();
    std::replace(unpacked.begin(), unpacked.end(), '\\', '/');
    // Media packed into the file are written out to a folder beside it with the file's base name,
    // so models.mox gives models.ptm.
    EXPECT_EQ(unpacked, dir.Path("models.ptm/clip.png"));
    // A PNG file begins with these four bytes, so this shows that the content was written out and
    // not just the name kept.
    EXPECT_EQ(dir.ReadBytes("models.ptm/clip.png").substr(0, 4), "\x89PNG");
    fmt::ZuMoxSceneContent* content = scene->GetSceneContent();
    // Searched by name, so the test doesn't depend on the place the constraint has in the scene.
    // Entries that aren't a ZuMoxConstraint come back null and are passed over.
    fmt::ZuMoxConstraint* hold = nullptr;
    for (int i = 0; i < content->GetConstraintCount(); ++i)
        if (auto* constraint = content->GetConstraint<fmt::ZuMoxConstraint>(i);
            constraint && constraint->GetNameWithoutPrefix() == "Hold")
            hold = constraint;
    ASSERT_NE(hold, nullptr);
    double r[3] = {}, t[3] = {};
    hold->FindCustomProperty("Hold.Offset R")->GetVectorValue(r[0], r[1], r[2]);
    hold->FindCustomProperty("Hold.Offset T")->GetVectorValue(t[0], t[1], t[2]);
    // Two components of each offset are compared, the first and the last: 10 and 30 of the
    // rotation, 40 and 60 of the translation.
    EXPECT_EQ((std::vector<double>{r[0], r[2], t[0], t[2]}), (std::vector<double>{10, 30, 40, 60}));
}

// Without constraints the character, itself a constraint object, stays.
TEST_F(ModelReadTest, ConstraintsOffKeepsCharacters)
{
    ModelFileRecipe recipe;
    recipe.objects = {{"Constraint", "Constraint::Aim", "Aim", {}}, {"Constraint", "Constraint::Hero", "Character", {}}};
    ASSERT_TRUE(Read(recipe, true, [](ZuStreamOptionsMox& options) {
        options.SetOption(fmt::eMoxOptionConstraints, false);
    }));
    EXPECT_EQ(scene->GetCharacterCount(), 1);
    // 6 is the number ParseConstraintType gives for "Aim".
    EXPECT_EQ(scene->GetSceneContent()->GetConstraintCountOfType(6), 0);
    EXPECT_EQ(reader->File()->FindObject("Constraint::Aim"), nullptr);
    EXPECT_NE(reader->File()->FindObject("Constraint::Hero"), nullptr);
}

// A refusal while reading one constraint doesn't fail the file. Read still returns true, the error
// code reports the corruption, and the constraint is neither under its name nor in the scene.
TEST_F(ModelReadTest, ARefusedConstraintIsInNoMap)
{
    ModelFileRecipe recipe;
    recipe.objects = {{"Constraint", "Constraint::Aim", "Aim", {}}};
    WriteModelFile(dir, recipe);
    // Made here and not by the fixture's Read, which would make a plain OpenReader. As a local it
    // is destroyed before the fixture deletes the manager.
    auto failing = std::make_unique<FailingConstraintReader>(manager);
    ASSERT_TRUE(failing->FileOpen(dir.Path("models.mox").c_str()));
    ZuStreamOptionsMox* options = ZuStreamOptionsMox::Create();
    EXPECT_TRUE(failing->Read(scene, options));
    options->Destroy();
    EXPECT_EQ(failing->File()->FindObject("Constraint::Aim"), nullptr);
    EXPECT_EQ(scene->GetSceneContent()->GetConstraintCount(), 0);
    EXPECT_EQ(failing->GetErrorCode(), ZuMoxReaderMox::eFileCorrupted);
}

// The seven known texts give 1 to 7 in this order. Another case of letters gives 0, and so does
// null, so 0 means no known kind.
TEST(ParseConstraintTypeTest, ExactTexts)
{
    EXPECT_EQ(ZuMoxReaderMox::ParseConstraintType("Position From Positions"), 1);
    EXPECT_EQ(ZuMoxReaderMox::ParseConstraintType("Rotation From Rotations"), 2);
    EXPECT_EQ(ZuMoxReaderMox::ParseConstraintType("Scale From Scales"), 3);
    EXPECT_EQ(ZuMoxReaderMox::ParseConstraintType("Parent-Child"), 4);
    EXPECT_EQ(ZuMoxReaderMox::ParseConstraintType("Single Chain IK"), 5);
    EXPECT_EQ(ZuMoxReaderMox::ParseConstraintType("Aim"), 6);
    EXPECT_EQ(ZuMoxReaderMox::ParseConstraintType("Character"), 7);
    EXPECT_EQ(ZuMoxReaderMox::ParseConstraintType("aim"), 0);
    EXPECT_EQ(ZuMoxReaderMox::ParseConstraintType(nullptr), 0);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Broken input: each case named by its fault, with its documented outcome

struct BrokenCase
{
    // Shown in the trace of a failing test, where the index of the case alone would say little.
    const char* name;
    ModelFileRecipe recipe;
    // Run after each read that succeeded. It is given the fixture and takes nodes, scene and
    // reader from there.
    std::function<void(ModelReadTest&)> check;
    // The large cases are read in one encoding.
    bool large = false;
};

// The body of a model that lists names as its children. The names are copied into the body, but
// type stays a pointer and so has to outlive it, as a string literal does.
Body Children(std::vector<std::string> names, const char* type = "Null")
{
    return [names, type](ZuMox& m) {
        Text(m, "Type", type);
        m.BeginField("Children");
        for (const std::string& name : names)
            m.WriteValueString(name.c_str());
        m.EndField();
    };
}

// Built anew at each call, once to count the cases and again in each test. A test picks its case
// by index, so every call has to give the same cases in the same order.
std::vector<BrokenCase> BrokenCorpus()
{
    std::vector<BrokenCase> cases;
    // Adds a case with the default definitions and not marked large. A case that needs something
    // else changes cases.back() right after, so that line has to stay directly behind its add.
    auto add = [&cases](const char* name, bool oldLayout, std::vector<ObjectRecipe> objects,
                        std::function<void(ModelReadTest&)> check) {
        BrokenCase entry{name, {}, std::move(check)};
        entry.recipe.oldLayout = oldLayout;
        entry.recipe.objects = std::move(objects);
        cases.push_back(std::move(entry));
    };
    // A takes B first, so B's claim on A would close the cycle and is dropped. Both nodes stay in
    // the tree, and the error code tells of the refused link.
    add("children-cycle", true, {Model("A", Children({"B"})), Model("B", Children({"A"}))}, [](ModelReadTest& t) {
        EXPECT_EQ(t.Node("B")->GetParent(), t.Node("A"));
        EXPECT_EQ(t.scene->GetRootNode()->GetChildCount(true), 2);
        EXPECT_EQ(t.reader->GetErrorCode(), ZuMoxReaderMox::eFileCorrupted);
    });
    add("self-child", true, {Model("A", Children({"A"}))}, [](ModelReadTest& t) {
        EXPECT_EQ(t.Node("A")->GetParent(), t.scene->GetRootNode());
        EXPECT_EQ(t.reader->GetErrorCode(), ZuMoxReaderMox::eFileCorrupted);
    });
    {
        std::vector<std::string> names;
        for (int i = 0; i < 100000; ++i)
            names.push_back("Missing" + std::to_string(i));
        // The count is of names listed and not of children found: all 100000 are kept although no
        // model has any of them.
        add("children-100000-unknown", true, {Model("A", Children(names))},
            [](ModelReadTest& t) { EXPECT_EQ(t.Node("A")->GetChildNameCount(), 100000); });
        cases.back().large = true;
    }
    {
        // Each lists the next: the tree is one chain, walked without recursion.
        std::vector<ObjectRecipe> chain;
        const int depth = 5000;
        for (int i = 0; i < depth; ++i)
            chain.push_back(Model("N" + std::to_string(i),
                                  Children({i + 1 < depth ? "N" + std::to_string(i + 1) : std::string()})));
        // Replaces the body of the last node, whose list held only an empty name. It gets a target
        // at the other end of the chain instead, so a lookup from the deepest node to the first is
        // checked too.
        chain[depth - 1].body = [](ZuMox& m) {
            Text(m, "Type", "Null");
            Text(m, "LookAtModel", "N0");
        };
        add("children-chain-5000", true, std::move(chain), [depth](ModelReadTest& t) {
            // Only N0 hangs on the root; the recursive count below then has to find the whole
            // chain of 5000.
            EXPECT_EQ(t.scene->GetRootNode()->GetChildCount(), 1);
            EXPECT_EQ(t.scene->GetRootNode()->GetChildCount(true), depth);
            EXPECT_EQ(t.Node("N" + std::to_string(depth - 1))->GetLookAtTarget(), t.Node("N0"));
        });
        cases.back().large = true;
    }
    {
        BrokenCase entry{"definitions-100000-distinct", {}, [](ModelReadTest& t) {
                             EXPECT_NE(t.Node("Cube"), nullptr);
                         }};
        entry.recipe.objects = {Model("Cube", [](ZuMox& m) { Text(m, "Type", "Null"); })};
        for (int i = 0; i < 100000; ++i)
            entry.recipe.definitions.push_back("Type" + std::to_string(i));
        // Comes after the 100000 types that the file has no objects of, so the cube is read only
        // if the list is followed to its end.
        entry.recipe.definitions.push_back("Model");
        entry.large = true;
        cases.push_back(std::move(entry));
    }
    add("userproperty-without-name", true,
        {Model("U", [](ZuMox& m) {
            Text(m, "Type", "Null");
            UserProperty(m, nullptr, "Real");
            UserProperty(m, nullptr, "");
            // A field of the right name that holds an int and opens no block. The two properties
            // before it must still be there afterwards.
            m.WriteIntField("UserProperty", 3);
        })},
        [](ModelReadTest& t) {
            EXPECT_NE(t.Node("U")->FindCustomProperty("UserProp (Real)"), nullptr);
            EXPECT_NE(t.Node("U")->FindCustomProperty("UserProp ()"), nullptr);
        });
    add("marker-old-form-empty-color", true,
        {Model("M", [](ZuMox& m) {
            Text(m, "Type", "Marker");
            Block(m, "Channel", {}, "Color");
            // Stands after the empty color block, so a reader that stopped there would leave the
            // node visible.
            Text(m, "Hidden", "True");
        })},
        [](ModelReadTest& t) {
            fmt::ZuMoxMarker fresh(t.manager);
            EXPECT_EQ(t.Node("M")->GetMarker<fmt::ZuMoxMarker>()->GetColor()[0], fresh.GetColor()[0]);
            EXPECT_FALSE(t.Node("M")->GetVisibility());
        });
    {
        std::vector<std::string> many;
        for (int i = 0; i < 10000; ++i)
            many.push_back("Camera" + std::to_string(i));
        add("switcher-10000-names", true, {Model("S", [many](ZuMox& m) {
                Text(m, "Type", "CameraSwitcher");
                m.BeginField("CameraIndexName");
                for (const std::string& name : many)
                    m.WriteValueString(name.c_str());
                // An int among the strings. The check asks for at least 10000 names and so leaves
                // open whether this value counts as one more.
                m.WriteValueInt(7);
                m.EndField();
            })},
            [](ModelReadTest& t) { EXPECT_GE(t.Node("S")->GetCameraSwitcher()->GetCameraNameCount(), 10000); });
    }
    add("objects-type-not-defined", false, {Model("Cube"), {"Material", "Material::Red", "", {}}},
        [](ModelReadTest& t) { EXPECT_EQ(t.reader->File()->FindObject("Material::Red"), nullptr); });
    // add takes no definitions, so they are set on the case just added. The material is in the
    // file, but its type is not listed here.
    cases.back().recipe.definitions = {"Model"};
    // A Type that is an int and one that is empty both give a node without an attribute, unlike a
    // model with no Type field, which gets a mesh.
    add("type-of-no-kind", true,
        {Model("Odd", [](ZuMox& m) { Int(m, "Type", 5); }), Model("Empty", [](ZuMox& m) { Text(m, "Type", ""); })},
        [](ModelReadTest& t) {
            EXPECT_EQ(AttributeType(t.Node("Odd")), 0);
            EXPECT_EQ(AttributeType(t.Node("Empty")), 0);
        });
    add("camera-fields-without-values", true,
        {Model("C", [](ZuMox& m) {
            Text(m, "Type", "Camera");
            for (const char* field : {"Version", "Position", "CameraAperture", "Aperture", "FormatName",
                                      "BackgroundTexture"}) {
                // Opened and closed at once, so the field is there but has no value to read. The
                // check asks only that the camera is still made.
                m.BeginField(field);
                m.EndField();
            }
            Block(m, "CameraAndLens", [](ZuMox& b) {
                b.BeginField("DepthOfField");
                b.EndField();
            });
        })},
        [](ModelReadTest& t) { EXPECT_NE(t.Node("C")->GetCamera<fmt::ZuMoxCamera>(), nullptr); });
    // An empty name and a prefix with nothing behind it. Neither may end up pointing at some node.
    add("targets-naming-nothing", true,
        {Model("A", [](ZuMox& m) {
            Text(m, "Type", "Null");
            Text(m, "LookAtModel", "");
            Text(m, "UpVectorModel", "Model::");
        })},
        [](ModelReadTest& t) {
            EXPECT_EQ(t.Node("A")->GetLookAtTarget(), nullptr);
            EXPECT_EQ(t.Node("A")->GetUpVectorTarget(), nullptr);
        });
    return cases;
}

// Adds the index of a case to the fixture, so that each case runs with a manager, scene and
// scratch directory of its own.
class BrokenInputTest : public ModelReadTest, public ::testing::WithParamInterface<std::size_t>
{
};

TEST_P(BrokenInputTest, ReadsWithItsOutcome)
{
    // entry below refers into this vector, so the vector has to stay until the checks are done.
    const std::vector<BrokenCase> corpus = BrokenCorpus();
    const BrokenCase& entry = corpus[GetParam()];
    for (bool binary : kEncodings) {
        // Large cases run in binary only.
        if (entry.large && !binary)
            continue;
        SCOPED_TRACE(std::string(entry.name) + " " + EncodingLabel(binary));
        // A new scene for each encoding, so that node counts from the ASCII read don't include
        // anything of the binary one.
        scene = manager->CreateSceneContainer();
        ASSERT_TRUE(Read(entry.recipe, binary));
        // The checks are plain functions that are handed the fixture, so whatever they use of it
        // has to be public there.
        entry.check(*this);
    }
}

// A case a test, so that the large ones run side by side.
INSTANTIATE_TEST_SUITE_P(Corpus, BrokenInputTest, ::testing::Range<std::size_t>(0, BrokenCorpus().size()));

}  // namespace

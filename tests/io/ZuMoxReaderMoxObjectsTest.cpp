#include <gtest/gtest.h>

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
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxGenericNode.h"
#include "scene/ZuMoxNodeAttribute.h"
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
    IMoxObject* File() const { return m_file; }
    const ZuNameMap& Models() const { return m_models; }
    const ZuNameMap& CameraBackgrounds() const { return m_cameraBackgrounds; }
};

// Reads recipes into a scene, in both encodings.
class ModelReadTest : public ::testing::Test
{
protected:
    ModelReadTest() : manager(ZuMoxSdkManager::Create()), scene(manager->CreateSceneContainer()) {}
    ~ModelReadTest() override
    {
        reader.reset();
        delete manager;
    }

    // The recipe read into the scene by a reader left open for checks.
    bool Read(ModelFileRecipe recipe, bool binary, const std::function<void(ZuStreamOptionsMox&)>& setOptions = {})
    {
        recipe.binary = binary;
        std::string bytes = WriteModelFile(dir, recipe);
        EXPECT_FALSE(bytes.empty());
        reader = std::make_unique<OpenReader>(manager);
        if (!reader->FileOpen(dir.Path("models.mox").c_str()))
            return false;
        ZuStreamOptionsMox* options = ZuStreamOptionsMox::Create();
        if (setOptions)
            setOptions(*options);
        bool ok = reader->Read(scene, options);
        options->Destroy();
        return ok;
    }
    // The node read under "Model::" + name.
    ZuMoxNode* Node(const std::string& name) const
    {
        return reader ? reader->FindModel(("Model::" + name).c_str()) : nullptr;
    }

    ScratchDir dir;
    ZuMoxSdkManager* manager;
    ZuMoxSceneContainer* scene;
    std::unique_ptr<OpenReader> reader;
};

const bool kEncodings[] = {true, false};

const char* EncodingLabel(bool binary)
{
    return binary ? "binary" : "ascii";
}

int AttributeType(const ZuMoxNode* node)
{
    return node && node->GetNodeAttribute() ? node->GetNodeAttribute()->GetAttributeType() : 0;
}

std::vector<double> Vector(const ZugeTVector& v)
{
    return {v[0], v[1], v[2]};
}

// Take 0's default of a component below the path.
double DefaultOf(ZuMoxNode* node, const char* path, int component)
{
    ZuFCurveNode* channel = node->GetDefaultTakeNode()->GetRootCurveNode()->FindChildByPath(path);
    ZuFCurveNode* child = channel ? channel->Get(component) : nullptr;
    return child && child->GetFCurve() ? child->GetFCurve()->GetValue() : NAN;
}

// ---------------------------------------------------------------------------
// Node attributes

TEST_F(ModelReadTest, TheTypeFieldChoosesTheAttribute)
{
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
    for (bool oldLayout : {false, true})
        for (bool binary : kEncodings) {
            SCOPED_TRACE(std::string(oldLayout ? "version 5 " : "version 6 ") + EncodingLabel(binary));
            ModelFileRecipe recipe;
            recipe.oldLayout = oldLayout;
            for (int i = 0; i < int(sizeof rows / sizeof rows[0]); ++i) {
                const char* type = rows[i].type;
                recipe.objects.push_back(Model("M" + std::to_string(i), [type](ZuMox& mox) {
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

TEST_F(ModelReadTest, SkeletonAndNullFields)
{
    ModelFileRecipe recipe;
    recipe.oldLayout = true;
    auto properties = [](double size, bool color) {
        return [=](ZuMox& mox) {
            Block(mox, "Properties", [=](ZuMox& m) {
                Double(m, "Size", size);
                if (color)
                    Doubles(m, "Color", {0.1, 0.2, 0.3});
            });
        };
    };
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
        EXPECT_FALSE(root->IsLimbColorSet());
        fmt::ZuMoxSkeleton* limb = Node("Limb")->GetSkeleton();
        EXPECT_EQ(limb->GetSize(), 8);
        EXPECT_EQ(limb->GetLimbLength(), 4.5);
        EXPECT_EQ(limb->GetLimbColor()[1], 0.2);
        fmt::ZuMoxSkeleton* limbNode = Node("LimbNode")->GetSkeleton();
        EXPECT_EQ(limbNode->GetSize(), 9);
        EXPECT_EQ(limbNode->GetLimbColor()[2], 0.3);
        EXPECT_EQ(Node("OldLimbNode")->GetSkeleton()->GetSize(), 150);
        // Only a limb node keeps its size in the old form.
        EXPECT_EQ(Node("OldRoot")->GetSkeleton()->GetSize(), fmt::ZuMoxSkeleton::GetDefaultSize());
        EXPECT_EQ(Node("Null")->GetNull()->GetSize(), 33);
        EXPECT_TRUE(Node("Null")->GetNull()->IsSizeSet());
        EXPECT_FALSE(Node("PlainNull")->GetNull()->IsSizeSet());
    }
}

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
// Hierarchy

std::vector<std::string> ChildNames(const ZuMoxNode* node)
{
    std::vector<std::string> names;
    for (int i = 0; i < node->GetChildCount(); ++i)
        names.push_back(node->GetChild(i)->GetNameWithoutPrefix().Buffer());
    return names;
}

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
        EXPECT_EQ(reader->GetErrorCode(), ZuMoxReaderMox::eFileCorrupted);
    }
}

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
    bool ReadConstraint(fmt::ZuMoxConstraint*) override { return false; }
};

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
    delete manager;
    manager = new NumberingManager;
    scene = manager->CreateSceneContainer();
    // Objects of these names already: the new ones are renamed.
    ZuMoxNode* earlier = manager->CreateNode("Cube");
    ASSERT_NE(manager->CreateMaterial("Red"), nullptr);
    ModelFileRecipe recipe;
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
        EXPECT_EQ(file->FindObject("Model::Cube"), cube->GetPropertyHandler());
        for (const char* name : {"Material::Red", "Texture::Wood", "Video::Clip", "Deformer::Skin",
                                 "SubDeformer::Cluster", "GenericNode::Settings", "Constraint::Aim"}) {
            SCOPED_TRACE(name);
            EXPECT_NE(file->FindObject(name), nullptr);
        }
        for (const char* name : {"Deformer::Odd", "Constraint::Odd", "Pose::Bind", "Unknown::Thing"})
            EXPECT_EQ(file->FindObject(name), nullptr) << name;
        fmt::ZuMoxSceneContent* content = scene->GetSceneContent();
        EXPECT_EQ(content->GetDeformerCount(), 2);
        EXPECT_EQ(content->GetConstraintCount(), 1);
        EXPECT_EQ(content->GetTakeNodeContainerCount(), 1);
        EXPECT_EQ(scene->GetPoseCount(), 2);
    }
}

TEST_F(ModelReadTest, ARefusedConstraintIsInNoMap)
{
    ModelFileRecipe recipe;
    recipe.objects = {{"Constraint", "Constraint::Aim", "Aim", {}}};
    WriteModelFile(dir, recipe);
    auto failing = std::make_unique<FailingConstraintReader>(manager);
    ASSERT_TRUE(failing->FileOpen(dir.Path("models.mox").c_str()));
    ZuStreamOptionsMox* options = ZuStreamOptionsMox::Create();
    EXPECT_TRUE(failing->Read(scene, options));
    options->Destroy();
    EXPECT_EQ(failing->File()->FindObject("Constraint::Aim"), nullptr);
    EXPECT_EQ(scene->GetSceneContent()->GetConstraintCount(), 0);
    EXPECT_EQ(failing->GetErrorCode(), ZuMoxReaderMox::eFileCorrupted);
}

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

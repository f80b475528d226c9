// "Definitions" and "Objects" of the version 6 layout: the counts by kind,
// the model blocks with their node attributes (geometry apart), generic
// nodes, the scene information, poses and control-set plugs.
#include <cmath>

#include "base/ZuStringList.h"
#include "base/ZugeMatrix.h"
#include "base/ZugeRGBVector.h"
#include "base/ZugeTVector.h"
#include "io/IMoxObject.h"
#include "io/ZuStreamOptionsMox.h"
#include "objects/IProgress.h"
#include "objects/ZuProgress.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxControlSetPlug.h"
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxGlobalCameraSettings.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNull.h"
#include "scene/ZuMoxPose.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSceneInfo.h"
#include "scene/ZuMoxSkeleton.h"
#include "scene/ZuMoxTakeNodeContainer.h"
#include "scene/ZuMoxThumbnail.h"
#include "writers/ZuMoxNodeWalk.h"
#include "writers/ZuMoxWriterMox6.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// The seven viewer cameras and the camera switcher, written after the tree.
constexpr int kExtraModels = 8;
// Version number shared by the generic node blocks and the pose blocks.
constexpr int kBlockVersion = 100;
// Written by the camera and light attributes alike, so a change here alters both.
constexpr int kGeometryVersion = 124;
constexpr int kSwitcherVersion = 101;

// Puts the names in one "TypeFlags" field as consecutive values. An empty list still writes the
// field, with no value in it.
void WriteTypeNames(IMoxObject& file, const ZuStringList& names)
{
    file.BeginField("TypeFlags");
    for (int i = 0; i < names.GetCount(); ++i)
        file.WriteValueString(names.GetStringAt(i));
    file.EndField();
}

// Copies the first three components into a plain array because WriteVector3Field takes three
// doubles. Any component past the third is not written.
void WriteVector3(IMoxObject& file, const char* name, const ZugeTVector& vector)
{
    const double values[3] = {vector[0], vector[1], vector[2]};
    file.WriteVector3Field(name, values);
}

// The object decides what is saved: whatever FillPropertyList puts in the list goes out in one
// call. The object must not be null.
void WriteProperties(IMoxObject& file, ZuMoxObject* object)
{
    ZuArrayTemplate<ZuProperty*> list(64);
    object->FillPropertyList(list);
    file.FieldWriteProperties(list);
}

// The total of "Definitions" and the constraint entry's count.
struct DefinitionCounts
{
    int models = 0;
    int genericNodes = 0;
    int materials = 0;
    int textures = 0;
    int videos = 0;
    int deformers = 0;
    int sceneInfo = 0;
    int poses = 0;
    int plugs = 0;
    int constraints = 0;
    int total = 0;
};

// Works out the counts up front from the scene and the options, because "Definitions" precedes the
// objects it announces. The option tests here have to stay in step with those that decide which
// objects are written.
DefinitionCounts CountDefinitions(ZuMoxSceneContainer* scene, const ZuStreamOptionsMox& options)
{
    DefinitionCounts counts;
    ZuMoxSceneContent* content = scene->GetSceneContent();
    bool characters = options.GetOption(eMoxOptionCharacters);
    bool constraints = options.GetOption(eMoxOptionConstraints);
    // The 1 used when there is no content cancels the -1, leaving just the extra models. With
    // content of 5 nodes the count is 5 - 1 + 8 = 12, without content it is 1 - 1 + 8 = 8.
    counts.models = (content ? content->GetNodeCount() : 1) - 1 + kExtraModels;
    counts.genericNodes = scene->GetTakeNodeContainerCount();
    // The && binds tighter than the ?:, so the option and the content are tested together, and
    // content is not touched when it is null. The next two lines rely on the same reading.
    counts.materials = options.GetOption(eMoxOptionMaterials) && content ? content->GetMaterialCount() : 0;
    counts.textures = options.GetOption(eMoxOptionTextures) && content ? content->GetTextureCount() : 0;
    counts.videos = options.GetOption(eMoxOptionMedia) && content ? content->GetVideoCount() : 0;
    counts.deformers = options.GetOption(eMoxOptionLinks) ? scene->GetDeformerCount(0) : 0;
    counts.sceneInfo = scene->GetSceneInfo() ? 1 : 0;
    counts.poses = scene->GetPoseCount() + (characters ? scene->GetCharacterPoseCount() : 0);
    counts.plugs = characters ? scene->GetControlSetPlugCount() : 0;
    int all = scene->GetConstraintCount();
    int characterCount = scene->GetCharacterCount();
    // Characters are themselves constraints in the scene's list, so each option picks its share.
    // With 5 constraints of which 2 are characters, both options give 5, characters alone 2,
    // constraints alone 5 - 2 = 3, and neither gives 0.
    counts.constraints = characters && constraints ? all
                         : characters              ? characterCount
                         : constraints             ? all - characterCount
                                                   : 0;
    // Constraints other than characters stay out of the total.
    counts.total = counts.models + counts.genericNodes + counts.materials + counts.textures + counts.videos +
                   counts.deformers + counts.sceneInfo + counts.poses + (characters ? characterCount + counts.plugs : 0);
    return counts;
}

}  // namespace

// Writes the version and the grand total first, then one "ObjectType" entry for each kind that has
// objects. All numbers come from a single CountDefinitions call, so the total and the entries
// describe the same state of the scene.
void ZuMoxWriterMox6::WriteDefinitions(ZuMoxSceneContainer* scene)
{
    WriteSectionComments(" Object definitions");
    m_file->BeginField("Definitions");
    m_file->OpenFieldBlock();
    m_file->WriteIntField("Version", kDefinitionsVersion);
    DefinitionCounts counts = CountDefinitions(scene, *m_options);
    m_file->WriteIntField("Count", counts.total);
    // The order of this table is the order of the entries in the file.
    const struct
    {
        const char* kind;
        int count;
    } entries[] = {
        {"Model", counts.models},         {"GenericNode", counts.genericNodes},
        {"Material", counts.materials},   {"Texture", counts.textures},
        {"Video", counts.videos},         {"SceneInfo", counts.sceneInfo},
        {"Deformer", counts.deformers},   {"Pose", counts.poses},
        {"ControlSetPlug", counts.plugs}, {"Constraint", counts.constraints},
    };
    for (const auto& entry : entries) {
        // A kind without objects gets no entry at all rather than an entry with a count of 0.
        if (entry.count <= 0)
            continue;
        m_file->BeginField("ObjectType");
        m_file->WriteValueString(entry.kind);
        m_file->OpenFieldBlock();
        m_file->WriteIntField("Count", entry.count);
        m_file->CloseFieldBlock();
        m_file->EndField();
    }
    m_file->CloseFieldBlock();
    m_file->EndField();
}

// Writes the model blocks first, then the other kinds, all inside one "Objects" block. The block
// opened here is closed only after the last kind, so each call in between must leave its own
// fields and blocks closed.
void ZuMoxWriterMox6::WriteObjects(ZuMoxSceneContainer* scene)
{
    WriteSectionComments(" Object properties");
    m_file->BeginField("Objects");
    m_file->OpenFieldBlock();
    Notify("Storing models");
    ZuMoxNode* root = scene->GetRootNode();
    m_modelCounter = 0;
    // Has to be set, along with the counter, before the first model is written. With 20 nodes
    // below the root and 3 generic nodes the total is 20 + 3 + 8 = 31. A missing root counts as 0.
    m_modelTotal = (root ? root->GetChildCount(true) : 0) + scene->GetTakeNodeContainerCount() + kExtraModels;
    WriteModelTree(root);
    if (ZuMoxGlobalCameraSettings* cameras = scene->GetGlobalCameraSettings())
        for (int viewer = 0; viewer < ZuMoxGlobalCameraSettings::eViewerCount; ++viewer)
            if (ZuMoxNode* node = cameras->GetViewerNode(viewer))
                WriteModel(node);
    // The switcher is fetched by its own call, apart from the tree, and goes through the same
    // WriteModel as the other nodes.
    if (ZuMoxNode* switcher = scene->GetCameraSwitcherNode())
        WriteModel(switcher);
    // A handed file carries its own protection: a refusal there is no error.
    if (m_handedFile && m_options->mPasswordProtection && !m_options->mPassword.IsEmpty())
        m_file->WriteNodeId(m_options->mPassword);
    WriteGenericNodes(scene);
    WriteSceneInfo(scene);
    WritePoses(scene);
    WriteMaterials(scene);
    WriteDeformers(scene);
    WriteVideos(scene);
    WriteTextures(scene);
    if (m_options->GetOption(eMoxOptionCharacters))
        WriteControlSetPlugs(scene);
    // Either option is enough to get here, since characters are kept among the constraints.
    // Control-set plugs, by contrast, depend on the characters option alone.
    if (m_options->GetOption(eMoxOptionConstraints) || m_options->GetOption(eMoxOptionCharacters))
        WriteConstraints(scene);
    // The converted files are gone once the videos are written.
    RestoreVideoNames();
    if (IProgress* progress = ZuProgress::GetDefault())
        progress->StepItem(0, 0);
    m_file->CloseFieldBlock();
    m_file->EndField();
}

void ZuMoxWriterMox6::WriteModelTree(ZuMoxNode* root)
{
    if (!root)
        return;
    // A percentage before each node's children.
    NotifyProgress();
    // Progress is reported after each model, on top of the one report made before the walk. The
    // lambda goes through WriteModel, so tree nodes get the same block as the viewer cameras and
    // the switcher.
    WalkTree(root, false, [this](ZuMoxNode* child) {
        WriteModel(child);
        NotifyProgress();
    });
}

// The header opens the object block and EndObjectBlock closes it, so the body must write its
// fields between the two and never return with a field left open.
void ZuMoxWriterMox6::WriteModel(ZuMoxNode* node)
{
    WriteModelHeader(node);
    WriteModelBody(node);
    EndObjectBlock();
}

void ZuMoxWriterMox6::WriteModelHeader(ZuMoxNode* node)
{
    BeginObjectBlock("Model", node->GetName(), node->GetTypeName());
}

void ZuMoxWriterMox6::WriteModelBody(ZuMoxNode* node)
{
    m_file->WriteIntField("Version", kModelVersion);
    // Must run before WriteProperties, which sees only what is in the property list. Without it,
    // state held in the node outside its properties would be written with stale values.
    node->CopyStateToProperties();
    WriteProperties(*m_file, node);
    // The layer flag is reduced to 0 or 1, while the take value on the next line is written as the
    // integer it is.
    m_file->WriteIntField("MultiLayer", node->GetMultiLayer() ? 1 : 0);
    m_file->WriteIntField("MultiTake", node->GetMultiTake());
    // Written for invisible nodes only, so a block without "Hidden" stands for a visible node.
    if (!node->GetVisibility())
        m_file->WriteStringField("Hidden", "True");
    static const char kShading[] = "WFYTU";
    int shading = node->GetShadingMode();
    // Modes 1 to 5 index the letters from zero: mode 1 gives W, mode 3 gives Y, mode 5 gives U.
    // The range test guards the array, and for a mode outside it the field is left out.
    if (shading >= 1 && shading <= 5)
        m_file->WriteCharField("Shading", kShading[shading - 1]);
    int culling = node->GetCullingMode();
    // Unlike "Shading", this field is present in every model block; a mode other than 1 or 2 is
    // written as "CullingOff".
    m_file->WriteStringField("Culling", culling == 1 ? "CullingOnCCW" : culling == 2 ? "CullingOnCW" : "CullingOff");
    WriteNodeAttribute(node);
}

// Chooses the attribute fields by type, treating a node without an attribute as a null. With the
// geometry option off, meshes, nurbs, patches, the camera switcher and optical references are
// written as nulls instead, while markers, skeletons, cameras and lights do not depend on the
// option.
void ZuMoxWriterMox6::WriteNodeAttribute(ZuMoxNode* node)
{
    ZuMoxNodeAttribute* attribute = node->GetNodeAttribute();
    bool own = m_options->GetOption(eMoxOptionGeometry);
    int type = attribute ? attribute->GetAttributeType() : ZuMoxNodeAttribute::eNull;
    switch (type) {
    case ZuMoxNodeAttribute::eNull:
        WriteNullAttribute(node);
        break;
    case ZuMoxNodeAttribute::eMarker:
        WriteTypeAndTypeFlags(node);
        break;
    case ZuMoxNodeAttribute::eSkeleton: {
        ZuMoxSkeleton* skeleton = node->GetSkeleton();
        // The -1 stands for a missing skeleton object. It fails both tests below, so such a node
        // gets no type fields.
        int kind = skeleton ? skeleton->GetSkeletonType() : -1;
        if (kind == ZuMoxSkeleton::eEffector) {
            // Its own type name would read back as a root.
            m_file->WriteStringField("Type", "Effector");
            // Only "Type" is replaced for an effector; the flags still come from the node's own
            // type names.
            WriteTypeNames(*m_file, node->GetTypeNames());
        } else if (kind >= 0 && kind <= 3)
            WriteTypeAndTypeFlags(node);
        break;
    }
    case ZuMoxNodeAttribute::eMesh:
    case ZuMoxNodeAttribute::eNurb:
    case ZuMoxNodeAttribute::ePatch:
        if (own)
            WriteGeometryAttribute(node);
        else
            WriteNullAttribute(node);
        break;
    case ZuMoxNodeAttribute::eCamera:
        WriteCameraAttribute(node);
        break;
    case ZuMoxNodeAttribute::eCameraSwitcher:
        if (own)
            WriteCameraSwitcherAttribute(node);
        else
            WriteNullAttribute(node);
        break;
    case ZuMoxNodeAttribute::eLight:
        WriteLightAttribute(node);
        break;
    case ZuMoxNodeAttribute::eOpticalReference:
        // Written as markers are, so that it reads back as itself.
        if (own)
            WriteTypeAndTypeFlags(node);
        else
            WriteNullAttribute(node);
        break;
    default:
        // For a type not listed above, nothing is written when the geometry option is on, and a
        // null when it is off.
        if (!own)
            WriteNullAttribute(node);
        break;
    }
}

// Prefers the names of the node's own null object. Without one, as can happen when this stands in
// for another attribute, both fields are the fixed word "Null", so the model still has a type.
void ZuMoxWriterMox6::WriteNullAttribute(ZuMoxNode* node)
{
    if (ZuMoxNull* null = node->GetNull()) {
        m_file->WriteStringField("Type", null->GetTypeName());
        WriteTypeNames(*m_file, null->GetTypeNames());
        return;
    }
    m_file->WriteStringField("Type", "Null");
    m_file->WriteStringField("TypeFlags", "Null");
}

void ZuMoxWriterMox6::WriteTypeAndTypeFlags(ZuMoxNode* node)
{
    m_file->WriteStringField("Type", node->GetTypeName());
    WriteTypeNames(*m_file, node->GetTypeNames());
}

// Writes nothing at all when the node has no camera or when the camera's owner is not a ZuMoxNode.
// The test comes before the first field, so a camera is never left half written.
void ZuMoxWriterMox6::WriteCameraAttribute(ZuMoxNode* node)
{
    ZuMoxCamera* camera = node->GetCamera<ZuMoxCamera>();
    ZuMoxNode* owner = camera ? dynamic_cast<ZuMoxNode*>(camera->GetNode()) : nullptr;
    if (!owner)
        return;
    // The type names come from the node the camera reports as its owner, not from the argument.
    WriteTypeAndTypeFlags(owner);
    m_file->WriteIntField("GeometryVersion", kGeometryVersion);
    WriteVector3(*m_file, "Position", camera->GetPosition());
    WriteVector3(*m_file, "Up", camera->GetUpVector());
    WriteVector3(*m_file, "LookAt", camera->GetInterestPosition());
    m_file->WriteIntField("ShowInfoOnMoving", camera->GetShowInfoOnMoving() ? 1 : 0);
    m_file->WriteIntField("ShowAudio", camera->GetShowAudio() ? 1 : 0);
    ZugeRGBVector color = camera->GetAudioColor();
    const double audio[3] = {color[0], color[1], color[2]};
    m_file->WriteVector3Field("AudioColor", audio);
}

// The node is not read, hence the unnamed parameter: the fields are the same for every light. What
// differs between lights can come only from the properties WriteModelBody wrote before.
void ZuMoxWriterMox6::WriteLightAttribute(ZuMoxNode*)
{
    m_file->WriteStringField("Type", "Light");
    m_file->WriteStringField("TypeFlags", "Light");
    m_file->WriteIntField("GeometryVersion", kGeometryVersion);
}

void ZuMoxWriterMox6::WriteCameraSwitcherAttribute(ZuMoxNode* node)
{
    ZuMoxCameraSwitcher* switcher = node->GetCameraSwitcher();
    if (!switcher)
        return;
    // Its type name is empty; without "Type" the switcher would read back as a mesh.
    m_file->WriteStringField("Type", "CameraSwitcher");
    // WriteModelBody has already put a "Version" with the model's number in this block; this later
    // one carries the switcher's own number.
    m_file->WriteIntField("Version", kSwitcherVersion);
    m_file->WriteStringField("Name", "Model::Camera Switcher");
    m_file->WriteIntField("CameraId", switcher->GetDefaultCameraIndex());
    m_file->WriteIntField("CameraName", 100);
    // The index values count the scene's cameras in walk order, which is
    // the order the reader maps them through.
    ZuArrayTemplate<ZuMoxNode*> cameras(16);
    if (m_content)
        m_content->FillNodeArrayByAttributeType(cameras, ZuMoxNodeAttribute::eCamera, true);
    m_file->BeginField("CameraIndexName");
    // A null entry is written as an empty name to keep its place. If the entry at position 2 were
    // skipped, the camera at position 3 would move to 2 and the indexes would point at the wrong
    // cameras. Without content the field has no values.
    for (int i = 0; i < cameras.GetCount(); ++i)
        m_file->WriteValueString(cameras[i] ? cameras[i]->GetName() : "");
    m_file->EndField();
}

void ZuMoxWriterMox6::WriteGenericNodes(ZuMoxSceneContainer* scene)
{
    for (int i = 0; i < scene->GetTakeNodeContainerCount(); ++i) {
        ZuMoxTakeNodeContainer* node = scene->GetTakeNodeContainer(i);
        if (!node)
            continue;
        // A generic node block holds just a version and its properties; there is no attribute part
        // as in the models.
        BeginObjectBlock("GenericNode", node->GetName(), node->GetTypeName());
        m_file->WriteIntField("Version", kBlockVersion);
        WriteProperties(*m_file, node);
        EndObjectBlock();
    }
}

void ZuMoxWriterMox6::WriteSceneInfo(ZuMoxSceneContainer* scene)
{
    // The "UserData" given here is the same type string that WriteRelations lists for the scene
    // information, so the two should change together.
    WriteSceneInfoBlock(scene->GetSceneInfo(), "UserData");
}

void ZuMoxWriterMox6::WritePoses(ZuMoxSceneContainer* scene)
{
    for (int i = 0; i < scene->GetPoseCount(); ++i) {
        ZuMoxPose* pose = scene->GetPose(i);
        if (!pose)
            continue;
        BeginObjectBlock("Pose", pose->GetName(), pose->GetTypeName());
        // There are only two outcomes: a pose that is not a bind pose is written as a rest pose.
        m_file->WriteStringField("Type", pose->IsBindPose() ? "BindPose" : "RestPose");
        m_file->WriteIntField("Version", kBlockVersion);
        WriteProperties(*m_file, pose);
        // The nodes of the pose follow its properties and must be written before the block is
        // closed.
        WritePoseNodes(*pose);
        EndObjectBlock();
    }
}

void ZuMoxWriterMox6::WriteControlSetPlugs(ZuMoxSceneContainer* scene)
{
    for (int i = 0; i < scene->GetControlSetPlugCount(); ++i) {
        ZuMoxControlSetPlug* plug = scene->GetControlSetPlug(i);
        if (!plug)
            continue;
        // Kept in a variable because the same name goes into both the block header and the "Type"
        // field, which therefore agree.
        ZuString type = plug->GetTypeName();
        BeginObjectBlock("ControlSetPlug", plug->GetName(), type);
        m_file->WriteStringField("Type", type);
        m_file->WriteIntField("MultiLayer", 0);
        WriteProperties(*m_file, plug);
        EndObjectBlock();
    }
}

}  // namespace moxsdk_2005_08_beta1

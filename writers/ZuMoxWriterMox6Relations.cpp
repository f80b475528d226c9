// "Relations", "Connections" and "Takes" of the version 6 layout: the
// objects listed again, every connection of the object graph, and each
// take's spans and channels.
#include "base/ZuSortedPairArray.h"
#include "base/ZuTime.h"
#include "curves/ZuFCurveNode.h"
#include "geometry/ZuMoxDeformer.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxTexture.h"
#include "geometry/ZuMoxVideo.h"
#include "io/IMoxObject.h"
#include "io/ZuStreamOptionsMox.h"
#include "objects/IProgress.h"
#include "objects/ZuProgress.h"
#include "objects/ZuProperty.h"
#include "rigging/ZuMoxCharacterPose.h"
#include "rigging/ZuMoxConstraint.h"
#include "rigging/ZuMoxControlSetPlug.h"
#include "scene/ZuMoxGlobalCameraSettings.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxPose.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxTakeInfo.h"
#include "scene/ZuMoxTakeNode.h"
#include "scene/ZuMoxTakeNodeContainer.h"
#include "writers/ZuMoxNodeWalk.h"
#include "writers/ZuMoxWriterMox6.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// The constraint type that follows the characters option; every other type follows the constraints
// option. Admitted is where the two are told apart.
constexpr int kCharacterType = 7;
const char* const kShortDashes = "----------------------------------------------------";

// Writes an object as name, type and an empty block. A null name or type becomes an empty string,
// so the field has two values in either case.
void WriteRelation(IMoxObject& file, const char* kind, const char* name, const char* type)
{
    file.BeginField(kind);
    file.WriteValueString(name ? name : "");
    file.WriteValueString(type ? type : "");
    file.OpenFieldBlock();
    file.CloseFieldBlock();
    file.EndField();
}

// Gives null both for a null plug and for a plug that is not a property handler, because
// dynamic_cast yields null for each. Callers use that to tell objects from other plugs.
ZuMoxTakeNodeContainer* OwnerOf(ZuPlug* plug)
{
    auto* handler = dynamic_cast<ZuMoxPropertyHandler*>(plug);
    return handler ? handler->GetTakeNodeContainer() : nullptr;
}

// A null constraint is refused, so callers can pass GetConstraint results unchecked. With
// characters on and others off, type 7 passes and type 2 does not.
bool Admitted(ZuMoxConstraint* constraint, bool characters, bool others)
{
    return constraint && (constraint->GetConstraintType() == kCharacterType ? characters : others);
}

}  // namespace

// Lists the objects once more by name and type, using the same options as the counts in
// "Definitions". Models come first, then the content's materials, textures and videos, then
// deformers, poses, the scene information and constraints.
void ZuMoxWriterMox6::WriteRelations(ZuMoxSceneContainer* scene)
{
    WriteSectionComments(" Object relations");
    m_file->BeginField("Relations");
    m_file->OpenFieldBlock();
    auto model = [this](ZuMoxNode* node) { WriteRelation(*m_file, "Model", node->GetName(), node->GetTypeName()); };
    WalkTree(scene->GetRootNode(), false, model);
    if (ZuMoxGlobalCameraSettings* cameras = scene->GetGlobalCameraSettings())
        for (int viewer = 0; viewer < ZuMoxGlobalCameraSettings::eViewerCount; ++viewer)
            WalkTree(cameras->GetViewerNode(viewer), true, model);
    WalkTree(scene->GetCameraSwitcherNode(), true, model);
    ZuMoxSceneContent* content = scene->GetSceneContent();
    // Skips null objects, which lets the loops below hand over whatever the scene returns for an
    // index.
    auto list = [this](const char* kind, ZuMoxObject* object) {
        if (object)
            WriteRelation(*m_file, kind, object->GetName(), object->GetTypeName());
    };
    // Materials, textures and videos belong to the content, so all three are left out when there
    // is none. The deformers further down come from the scene and need no such test.
    if (content) {
        if (m_options->GetOption(eMoxOptionMaterials))
            for (int i = 0; i < content->GetMaterialCount(); ++i)
                list("Material", content->GetMaterial<ZuMoxMaterial>(i));
        if (m_options->GetOption(eMoxOptionTextures))
            for (int i = 0; i < content->GetTextureCount(); ++i)
                list("Texture", content->GetTexture<ZuMoxTexture>(i));
        if (m_options->GetOption(eMoxOptionMedia))
            for (int i = 0; i < content->GetVideoCount(); ++i)
                list("Video", content->GetVideo<ZuMoxVideo>(i));
    }
    if (m_options->GetOption(eMoxOptionLinks))
        for (int i = 0; i < scene->GetDeformerCount(0); ++i)
            list("Deformer", scene->GetDeformer(i, 0));
    for (int i = 0; i < scene->GetPoseCount(); ++i)
        list("Pose", scene->GetPose(i));
    bool characters = m_options->GetOption(eMoxOptionCharacters);
    bool others = m_options->GetOption(eMoxOptionConstraints);
    // Ordinary poses are listed in any case; character poses join them under the same "Pose" kind
    // only with the characters option.
    if (characters)
        for (int i = 0; i < scene->GetCharacterPoseCount(); ++i)
            list("Pose", scene->GetCharacterPose(i));
    if (scene->GetSceneInfo())
        WriteRelation(*m_file, "SceneInfo", "SceneInfo::GlobalInfo", "UserData");
    if (characters || others)
        for (int i = 0; i < scene->GetConstraintCount(); ++i)
            if (ZuMoxConstraint* constraint = scene->GetConstraint(i); Admitted(constraint, characters, others))
                list("Constraint", constraint);
    m_file->CloseFieldBlock();
    m_file->EndField();
}

// Starts one recursive walk at the root, then adds the lines of the admitted plugs and constraints
// without following their sources.
void ZuMoxWriterMox6::WriteConnections(ZuMoxSceneContainer* scene)
{
    WriteSectionComments(" Object connections");
    m_file->BeginField("Connections");
    m_file->OpenFieldBlock();
    // The set holds object addresses. Entries left from an earlier scene could match new objects
    // at the same addresses and suppress their lines, so it is emptied before the walk and again
    // after it.
    m_walked.Clear();
    if (ZuMoxNode* root = scene->GetRootNode()) {
        // Named so that readers know it for the root; its own name comes
        // back on every way out.
        ZuString saved(root->GetName());
        // WriteConnection reads names at the moment it writes, so the new name must be in place
        // for the whole walk. The old one has to be copied beforehand, as SetName replaces it.
        root->SetName("Model::Scene");
        WriteObjectConnections(root, true);
        root->SetName(saved);
    }
    bool characters = m_options->GetOption(eMoxOptionCharacters);
    bool others = m_options->GetOption(eMoxOptionConstraints);
    if (characters)
        for (int i = 0; i < scene->GetControlSetPlugCount(); ++i)
            if (ZuMoxControlSetPlug* plug = scene->GetControlSetPlug(i))
                WriteObjectConnections(plug, false);
    if (characters || others)
        for (int i = 0; i < scene->GetConstraintCount(); ++i)
            if (ZuMoxConstraint* constraint = scene->GetConstraint(i); Admitted(constraint, characters, others))
                WriteObjectConnections(constraint, false);
    m_walked.Clear();
    m_file->CloseFieldBlock();
    m_file->EndField();
}

// Each connection is written from its destination: a visit writes the sources of the object and of
// its properties, then steps to the source objects. A visit that is not recursive writes its own
// lines and stops there.
void ZuMoxWriterMox6::WriteObjectConnections(ZuMoxTakeNodeContainer* top, bool recursive)
{
    // An explicit stack in the order the recursive form visits: each
    // object's own lines, then its sources in order. An object walked with
    // recursion on is not walked again, so a loop of plugs ends.
    struct Visit
    {
        ZuMoxTakeNodeContainer* object;
        bool recursive;
        int next;  // -1 before the object's own lines
    };
    ZuArrayTemplate<Visit> stack(64);
    stack.AddDoubling(Visit{top, recursive, -1});
    while (stack.GetCount() > 0) {
        // The reference points into the stack's storage, which a push may move. It is taken afresh
        // on each pass and must not be used after AddDoubling.
        Visit& visit = stack[stack.GetCount() - 1];
        ZuMoxTakeNodeContainer* object = visit.object;
        ZuMoxPropertyHandler* handler = object ? object->GetPropertyHandler() : nullptr;
        // Covers a null object as well as one without a handler; neither has lines to write.
        if (!handler) {
            stack.RemoveLast();
            continue;
        }
        if (visit.next < 0) {
            visit.next = 0;
            // Only recursive visits check and fill the set. An object first reached without
            // recursion is therefore still open to a full walk later.
            if (visit.recursive) {
                ZuSortedPairKey key = reinterpret_cast<ZuSortedPairKey>(object);
                // Find reports through this variable, so the -1 it starts with means not found.
                int at = -1;
                m_walked.Find(key, &at);
                if (at >= 0) {
                    stack.RemoveLast();
                    continue;
                }
                // Marked before its sources are followed. If A leads to B and B back to A, all
                // walked with recursion, the second visit to A finds the mark and is dropped. The
                // value is null because only the key matters.
                m_walked.Add(key, nullptr);
            }
            for (int i = 0; i < handler->GetSrcCount(); ++i)
                WriteConnection(handler->GetSrc(i), handler);
            // Connections into the properties come after those into the object itself. They
            // produce lines but no further visits, since the search below looks at the handler's
            // own sources only.
            for (int p = 0; p < handler->GetPropertyCount(); ++p)
                if (ZuProperty* property = handler->GetProperty(p))
                    for (int i = 0; i < property->GetSrcCount(); ++i)
                        WriteConnection(property->GetSrc(i), property);
            if (!visit.recursive) {
                stack.RemoveLast();
                continue;
            }
        }
        // The next source that is a property handler.
        ZuMoxTakeNodeContainer* next = nullptr;
        // The position is kept in the visit, so the search resumes after the last source once that
        // one is done. With three sources of which the second is a property, the first pass stops
        // with next at 1, the second skips to the third source and leaves next at 3, and the third
        // pass ends the visit.
        while (!next && visit.next < handler->GetSrcCount())
            next = OwnerOf(handler->GetSrc(visit.next++));
        if (!next) {
            stack.RemoveLast();
            continue;
        }
        int type = object->GetObjectType();
        int nextType = next->GetObjectType();
        // Below a node every source is walked with recursion. Below a generic node this holds only
        // for sources that are neither nodes nor generic nodes, and below other types for none. So
        // a material reached from a node is walked fully, but its own sources write just their own
        // lines.
        bool deeper = type == eMoxObjectNode ||
                      (type == eMoxObjectGeneric && nextType != eMoxObjectNode &&
                       nextType != eMoxObjectGeneric);
        // The position was advanced before this push, so the parent continues with its next source
        // when the child is popped. A negative result ends the whole walk.
        if (stack.AddDoubling(Visit{next, deeper, -1}) < 0)
            break;
    }
}

// Writes one "Connect" field whose code gives the source first, then the destination: O for an
// object, P for a property. A property takes two values, its owner's name and its own, so OO has
// two names after the code, PO and OP three, and PP four. Pairs that fit no branch write nothing.
void ZuMoxWriterMox6::WriteConnection(ZuPlug* source, ZuPlug* destination)
{
    auto* sourceProperty = dynamic_cast<ZuProperty*>(source);
    auto* destinationProperty = dynamic_cast<ZuProperty*>(destination);
    // A plug that is a property is never looked up as an object, so at most one of the two
    // variables for each end is set.
    ZuMoxTakeNodeContainer* sourceObject = sourceProperty ? nullptr : OwnerOf(source);
    ZuMoxTakeNodeContainer* destinationObject = destinationProperty ? nullptr : OwnerOf(destination);
    auto ownerOf = [](ZuProperty* property) {
        // The owner may be no plug, or a plug that is no handler; both casts then give null, and
        // the PO and OP branches are passed over.
        return property ? OwnerOf(dynamic_cast<ZuPlug*>(property->GetOwnerObject())) : nullptr;
    };
    if (sourceObject && destinationObject) {
        m_file->BeginField("Connect");
        m_file->WriteValueString("OO");
        m_file->WriteValueString(sourceObject->GetName());
        m_file->WriteValueString(destinationObject->GetName());
        m_file->EndField();
    } else if (sourceProperty && destinationObject && ownerOf(sourceProperty)) {
        m_file->BeginField("Connect");
        m_file->WriteValueString("PO");
        // The owner was tested in the branch condition, so the name can be read without another
        // check.
        m_file->WriteValueString(ownerOf(sourceProperty)->GetName());
        m_file->WriteValueString(sourceProperty->GetName());
        m_file->WriteValueString(destinationObject->GetName());
        m_file->EndField();
    } else if (sourceObject && destinationProperty && ownerOf(destinationProperty)) {
        m_file->BeginField("Connect");
        m_file->WriteValueString("OP");
        m_file->WriteValueString(sourceObject->GetName());
        m_file->WriteValueString(ownerOf(destinationProperty)->GetName());
        m_file->WriteValueString(destinationProperty->GetName());
        m_file->EndField();
    } else if (sourceProperty && destinationProperty) {
        // Unlike the other branches, this one accepts any owner object and uses its full name. A
        // missing owner becomes an empty string, which keeps the four values in their places.
        ZuObject* sourceOwner = sourceProperty->GetOwnerObject();
        ZuObject* destinationOwner = destinationProperty->GetOwnerObject();
        m_file->BeginField("Connect");
        m_file->WriteValueString("PP");
        m_file->WriteValueString(sourceOwner ? sourceOwner->GetFullName() : "");
        m_file->WriteValueString(sourceProperty->GetName());
        m_file->WriteValueString(destinationOwner ? destinationOwner->GetFullName() : "");
        m_file->WriteValueString(destinationProperty->GetName());
        m_file->EndField();
    }
}

void ZuMoxWriterMox6::WriteTakes(ZuMoxSceneContainer* scene)
{
    WriteTakeSection(scene);
}

// Writes the blocks of one take, passing the same take name to every WriteTakeBlock call. The
// comment headings are written for each group even if it turns out empty.
void ZuMoxWriterMox6::WriteTakeObjects(ZuMoxSceneContainer* scene, const ZuString& name)
{
    ZuMoxNode* root = scene->GetRootNode();
    ZuMoxSceneContent* content = scene->GetSceneContent();
    m_file->WriteComment("");
    m_file->WriteComment("Models animation");
    m_file->WriteComment(kShortDashes);
    // The switcher comes before the tree here, whereas WriteObjects writes it after the tree and
    // the viewer cameras.
    if (ZuMoxNode* switcher = scene->GetCameraSwitcherNode())
        WriteTakeBlock(switcher, name, "Model");
    if (root) {
        NotifyProgress();
        // As in WriteModelTree, progress is reported once before the walk and again after each
        // node.
        WalkTree(root, false, [&](ZuMoxNode* node) {
            WriteTakeBlock(node, name, "Model");
            NotifyProgress();
        });
    }
    m_file->WriteComment("");
    m_file->WriteComment("Generic nodes animation");
    m_file->WriteComment(kShortDashes);
    for (int i = 0; i < scene->GetTakeNodeContainerCount(); ++i)
        if (ZuMoxTakeNodeContainer* generic = scene->GetTakeNodeContainer(i))
            WriteTakeBlock(generic, name, "GenericNode");
    m_file->WriteComment("");
    m_file->WriteComment("Textures animation");
    m_file->WriteComment(kShortDashes);
    // The content is tested in the loop condition, so a scene without content gets the heading but
    // no blocks. The materials loop does the same.
    for (int i = 0; content && i < content->GetTextureCount(); ++i) {
        NotifyProgress();
        WriteTakeBlock(content->GetTexture<ZuMoxTexture>(i), name, "Texture");
    }
    m_file->WriteComment("");
    m_file->WriteComment("Materials animation");
    m_file->WriteComment(kShortDashes);
    m_file->WriteComment("");
    for (int i = 0; content && i < content->GetMaterialCount(); ++i) {
        NotifyProgress();
        WriteTakeBlock(content->GetMaterial<ZuMoxMaterial>(i), name, "Material");
    }
    m_file->WriteComment("");
    m_file->WriteComment("Constraints animation");
    m_file->WriteComment(kShortDashes);
    for (int i = 0; i < scene->GetConstraintCount(); ++i) {
        NotifyProgress();
        WriteTakeBlock(scene->GetConstraint(i), name, "Constraint");
    }
}


}  // namespace moxsdk_2005_08_beta1

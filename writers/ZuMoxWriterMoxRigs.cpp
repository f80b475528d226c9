// Characters, the "Constraints" block that lists them, and the
// "SceneGenericPersistence" block with the poses, the character poses and
// the scene information, in the version 5 layout.
#include "io/IMoxObject.h"
#include "io/ZuMoxExporter.h"
#include "io/ZuStreamOptionsMox.h"
#include "rigging/ZuCharacterNodeTable.h"
#include "rigging/ZuCharacterParamValues.h"
#include "rigging/ZuMoxCharacter.h"
#include "rigging/ZuMoxCharacterPose.h"
#include "rigging/ZuMoxControlSet.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxPose.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "writers/ZuMoxCharacterBlocks.h"
#include "writers/ZuMoxGeometryFields.h"
#include "writers/ZuMoxWriterMox.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// The first constant is the link group written under GAMEMODEPARENT. The second bounds both
// effector loops, which run over ids 0 to 43.
constexpr int kGameModeParentGroup = 8;
constexpr int kEffectorCount = 44;

}  // namespace

// Tells whether a node belongs to the content being written. Callers read the node's name straight
// after a true result, so true must also mean that the node is not null.
bool ZuMoxWriterMox::InContent(ZuMoxNode* node) const
{
    return ZuIsInContent(node, m_content);
}

// Writes one CHARACTER block per character, skipping empty slots. The block has no name of its
// own; the character's name goes into the CONSTRAINT field inside it.
void ZuMoxWriterMox::WriteCharacters(ZuMoxSceneContainer* scene)
{
    for (int i = 0; i < scene->GetCharacterCount(); ++i) {
        ZuMoxCharacter* character = scene->GetCharacter(i);
        if (!character)
            continue;
        m_file->BeginField("CHARACTER");
        m_file->OpenFieldBlock();
        WriteCharacter(character, scene);
        CloseBlock();
    }
}

void ZuMoxWriterMox::WriteCharacter(ZuMoxCharacter* character, ZuMoxSceneContainer* scene)
{
    m_file->WriteIntField("CHARACTERIZE", 1);
    m_file->WriteIntField("LOCK_XFORM", 0);
    m_file->WriteIntField("LOCK_PICK", 0);
    m_file->WriteStringField("CONSTRAINT", character->GetName());
    int input = character->GetInputType();
    m_file->WriteIntField("INPUTOUTPUTTYPE", input);
    // Input type 0 writes neither index field. For the other types ACTORINDEX is fixed at -1, and
    // CHARACTERINDEX gives the source's position in the scene when the type is 1.
    if (input != 0) {
        // Stays -1 if the type is not 1, if there is no source character, or if the source is not
        // in this scene. A source that is the scene's third character gives 2.
        int index = -1;
        if (input == 1)
            if (ZuMoxCharacter* source = character->GetInputCharacter())
                for (int i = 0; i < scene->GetCharacterCount() && index < 0; ++i)
                    if (scene->GetCharacter(i) == source)
                        index = i;
        m_file->WriteIntField("ACTORINDEX", -1);
        m_file->WriteIntField("CHARACTERINDEX", index);
    }
    // Single links are written even when unset, with neutral offsets, so none of these blocks is
    // empty.
    for (const ZuCharacterSingleLink& single : kZuCharacterSingleLinks) {
        OpenBlock(single.field);
        WriteCharacterLink(character, single.nodeId, true);
        CloseBlock();
    }
    for (const ZuCharacterLinkGroup& group : kZuCharacterLinkGroups) {
        OpenBlock(group.field);
        WriteCharacterGroup(character, group.group, true);
        CloseBlock();
    }
    OpenBlock("FILTERSET");
    WriteCharacterParams(character);
    CloseBlock();
    OpenBlock("GAMEMODEPARENT");
    WriteCharacterGroup(character, kGameModeParentGroup, true);
    CloseBlock();
    OpenBlock("SW_CONTROLSET");
    WriteControlSet(*character->GetControlSet());
    CloseBlock();
}

// Writes one LINK block per usable row. A set link is always written. An unset one is written only
// if writeUnset is true and the node's version is 4000 or lower; at 4001 it would be left out.
void ZuMoxWriterMox::WriteCharacterGroup(ZuMoxCharacter* character, int group, bool writeUnset)
{
    int rows = GetCharacterGroupCount(group);
    for (int row = 0; row < rows; ++row) {
        int nodeId = GetCharacterGroupNodeId(group, row);
        // A negative id marks a row without a node.
        if (nodeId < 0)
            continue;
        bool old = GetCharacterGroupNodeVersion(group, row) <= 4000;
        // This record serves only the test. WriteCharacterLink fetches the link again for its own
        // use.
        ZuMoxCharacterLinkRecord record;
        if (!ZuIsCharacterLinkSet(*character, nodeId, m_content, record) && !(writeUnset && old))
            continue;
        const char* name = GetCharacterGroupNodeName(group, row);
        OpenNamedBlock("LINK", name ? name : "");
        WriteCharacterLink(character, nodeId, writeUnset && old);
        CloseBlock();
    }
}

// Writes the fields of one link into the block the caller has opened. A set link gives its model
// and name where present, followed by its offsets. An unset link gives the offsets alone, or
// nothing if writeUnset is false.
void ZuMoxWriterMox::WriteCharacterLink(ZuMoxCharacter* character, int nodeId, bool writeUnset)
{
    ZuMoxCharacterLinkRecord record;
    if (ZuIsCharacterLinkSet(*character, nodeId, m_content, record)) {
        if (record.node)
            m_file->WriteStringField("MODEL", record.node->GetName());
        if (!record.name.IsEmpty())
            m_file->WriteStringField("NAME", record.name);
    } else if (writeUnset) {
        // Neutral offsets are 0 for translation and rotation but 1 for scaling, since a scaling of
        // 0 would collapse the link.
        record.translationOffset = ZugeTVector(0, 0, 0);
        record.rotationOffset = ZugeTVector(0, 0, 0);
        record.scalingOffset = ZugeTVector(1, 1, 1);
    } else
        return;
    ZuWriteAxesFields(*m_file, "TOFFSET", record.translationOffset);
    ZuWriteAxesFields(*m_file, "ROFFSET", record.rotationOffset);
    ZuWriteAxesFields(*m_file, "SOFFSET", record.scalingOffset);
}

// Writes every parameter, whatever its value. The name and range come from the shared parameter
// table, while the mode and the value come from this character.
void ZuMoxWriterMox::WriteCharacterParams(ZuMoxCharacter* character)
{
    const ZuCharacterParamValues* values = character->GetParamValues();
    for (int i = 0; i < ZuCharacterParamCount(); ++i) {
        OpenBlock("PARAM");
        const char* name = ZuCharacterParamGetName(i);
        m_file->WriteStringField("NAME", name ? name : "");
        m_file->WriteIntField("MODE", values->GetMode(i));
        m_file->WriteDoubleField("MIN", ZuCharacterParamGetMin(i));
        m_file->WriteDoubleField("MAX", ZuCharacterParamGetMax(i));
        m_file->WriteDoubleField("VALUE0", values->GetValue(i));
        CloseBlock();
    }
}

// Writes the control set in a fixed order: its flags, the reference link, the link groups, the
// effectors and the first auxiliary level. Unlike the character's own links, these carry no
// offsets.
void ZuMoxWriterMox::WriteControlSet(ZuMoxControlSet& controlSet)
{
    m_file->WriteIntField("TYPE", static_cast<int>(controlSet.GetType()));
    m_file->WriteIntField("LOCK_XFORM", controlSet.GetLockXForm() ? 1 : 0);
    m_file->WriteIntField("LOCK_PICK", controlSet.GetLockPick() ? 1 : 0);
    OpenBlock("REFERENCE");
    // The reference link is addressed by its node id, not through a group. If there is no such
    // link, the block stays empty.
    WriteControlSetLink(controlSet, 67);
    CloseBlock();
    for (const ZuCharacterLinkGroup& group : kZuCharacterLinkGroups) {
        // The control set has no props group.
        if (group.group == 7)
            continue;
        OpenBlock(group.field);
        for (int row = 0; row < GetCharacterGroupCount(group.group); ++row) {
            int nodeId = GetCharacterGroupNodeId(group.group, row);
            if (nodeId < 0)
                continue;
            ZuMoxControlSetLink link;
            // A link counts as set if its node is in the content or if it has at least a name.
            bool set = controlSet.GetFKLink(nodeId, &link) && (InContent(link.node) || !link.name.IsEmpty());
            // Unset links are dropped only for node versions above 4000. An older node still gets
            // its LINK block, which then has no fields because WriteControlSetLink finds nothing
            // to write.
            if (!set && GetCharacterGroupNodeVersion(group.group, row) > 4000)
                continue;
            const char* name = GetCharacterGroupNodeName(group.group, row);
            OpenNamedBlock("LINK", name ? name : "");
            WriteControlSetLink(controlSet, nodeId);
            CloseBlock();
        }
        CloseBlock();
    }
    OpenBlock("EFFECTOR");
    for (int id = 0; id < kEffectorCount; ++id) {
        ZuMoxControlSetEffector effector;
        // An effector without a node in the content is left out altogether, so the entries are
        // told apart by name and not by position.
        if (!controlSet.GetEffector(id, &effector) || !InContent(effector.node))
            continue;
        OpenBlock("LINK");
        const char* name = GetEffectorName(id);
        m_file->WriteStringField("NAME", name ? name : "");
        m_file->WriteStringField("MODEL", effector.node->GetName());
        m_file->WriteIntField("SHOW", effector.show ? 1 : 0);
        m_file->WriteIntField("TACTIVE", effector.tActive ? 1 : 0);
        m_file->WriteIntField("RACTIVE", effector.rActive ? 1 : 0);
        m_file->WriteIntField("CANDIDATE_TACTIVE", effector.candidateTActive ? 1 : 0);
        m_file->WriteIntField("CANDIDATE_RACTIVE", effector.candidateRActive ? 1 : 0);
        CloseBlock();
    }
    CloseBlock();
    // Only the first of the auxiliary levels has a place in the layout.
    OpenBlock("EFFECTOR_AUX1");
    // Same ids and names as above, but an auxiliary effector has only a model and none of the
    // activity flags.
    for (int id = 0; id < kEffectorCount; ++id) {
        ZuMoxNode* node = nullptr;
        if (!controlSet.GetAuxEffector(id, &node, 1) || !InContent(node))
            continue;
        OpenBlock("LINK");
        const char* name = GetEffectorName(id);
        m_file->WriteStringField("NAME", name ? name : "");
        m_file->WriteStringField("MODEL", node->GetName());
        CloseBlock();
    }
    CloseBlock();
}

// The model and the name are independent: a link can write both, one or neither.
void ZuMoxWriterMox::WriteControlSetLink(ZuMoxControlSet& controlSet, int nodeId)
{
    ZuMoxControlSetLink link;
    if (!controlSet.GetFKLink(nodeId, &link))
        return;
    if (InContent(link.node))
        m_file->WriteStringField("MODEL", link.node->GetName());
    if (!link.name.IsEmpty())
        m_file->WriteStringField("NAME", link.name);
}

// Lists each character as an active constraint under a single group. The constraint's name equals
// the CONSTRAINT field that WriteCharacter writes. A scene without characters gets no block.
void ZuMoxWriterMox::WriteConstraints(ZuMoxSceneContainer* scene)
{
    if (scene->GetCharacterCount() == 0)
        return;
    OpenBlock("Constraints");
    m_file->WriteDoubleField("Version", 4.0);
    OpenNamedBlock("Group", "Constraint Group");
    for (int i = 0; i < scene->GetCharacterCount(); ++i) {
        ZuMoxCharacter* character = scene->GetCharacter(i);
        if (!character)
            continue;
        OpenNamedBlock("Constraint", character->GetName());
        m_file->WriteStringField("Type", "Character");
        m_file->WriteIntField("MultiLayer", 1);
        m_file->WriteStringField("Flags", "Active");
        m_file->WriteStringField("Description", "Character");
        CloseBlock();
    }
    // The first call closes the group, the second the Constraints block.
    CloseBlock();
    CloseBlock();
}

void ZuMoxWriterMox::WriteSceneGenericPersistence(ZuMoxSceneContainer* scene)
{
    // Character poses count only when the characters option is on, so with it off they cannot
    // cause the block to be opened.
    bool characterPoses = m_options->GetOption(eMoxOptionCharacters) && scene->GetCharacterPoseCount() > 0;
    if (scene->GetPoseCount() == 0 && !scene->GetSceneInfo() && !characterPoses)
        return;
    OpenBlock("SceneGenericPersistence");
    if (characterPoses)
        WriteCharacterPoses(scene);
    WritePoses(scene);
    // The scene information can be null here, because poses alone are enough to open the block.
    WriteSceneInfoBlock(scene->GetSceneInfo(), nullptr);
    CloseBlock();
}

void ZuMoxWriterMox::WritePoses(ZuMoxSceneContainer* scene)
{
    for (int i = 0; i < scene->GetPoseCount(); ++i) {
        ZuMoxPose* pose = scene->GetPose(i);
        if (!pose)
            continue;
        OpenNamedBlock("Pose", pose->GetName());
        // Any pose that is not a bind pose is written as a rest pose.
        m_file->WriteStringField("Type", pose->IsBindPose() ? "BindPose" : "RestPose");
        WritePoseNodes(*pose);
        CloseBlock();
    }
}

// Each character pose holds a scene of its own, which goes into a nested PoseScene block inside
// the pose.
void ZuMoxWriterMox::WriteCharacterPoses(ZuMoxSceneContainer* scene)
{
    for (int i = 0; i < scene->GetCharacterPoseCount(); ++i) {
        ZuMoxCharacterPose* pose = scene->GetCharacterPose(i);
        if (!pose)
            continue;
        OpenNamedBlock("Pose", pose->GetName());
        m_file->WriteStringField("Type", "CharacterPose");
        OpenBlock("PoseScene");
        WritePoseScene(pose);
        CloseBlock();
        CloseBlock();
    }
}

// Runs a second exporter on the pose's scene and lets it write into the file that is already open,
// at the current position. The caller must therefore have opened the PoseScene block.
void ZuMoxWriterMox::WritePoseScene(ZuMoxCharacterPose* pose)
{
    ZuMoxSceneContainer* scene = pose->GetScene();
    // Each object is created only if the one before it exists, so a null options pointer covers
    // every failure. In that case only the exporter can need releasing, and the PoseScene block
    // stays empty.
    ZuMoxExporter* exporter = m_manager && scene ? m_manager->CreateExporter() : nullptr;
    ZuStreamOptionsMox* options = exporter ? ZuStreamOptionsMox::Create() : nullptr;
    if (!options) {
        if (exporter)
            m_manager->DestroyExporter(exporter);
        return;
    }
    // Characters and their poses only: no geometry, media, takes, gobos or
    // settings, and no password of the outer file.
    for (int off : {eMoxOptionGeometry, eMoxOptionMaterials, eMoxOptionTextures, eMoxOptionShapes, eMoxOptionGobos,
                    eMoxOptionAnimation, eMoxOptionGlobalSettings, eMoxOptionVersion5Pivots, eMoxOptionEmbedMedia})
        options->SetOption(off, false);
    // A negative code means no error has been recorded. The outer error is set only if neither the
    // file nor this writer has one yet, so an earlier and more precise error is not overwritten.
    if (!exporter->Export(scene, options, m_file) && m_file->GetErrorCode() < 0 && m_error.GetCode() < 0) {
        // The file is sound, so the outer checks would not see the failure.
        m_error.SetCode(eUnidentifiedError);
        const char* text = exporter->GetLastErrorText();
        // The text is appended with a line break, so messages already collected are kept.
        m_statusText += text ? text : "";
        m_statusText += "\n";
    }
    // Reached after success and failure alike, so the options and the exporter are released either
    // way.
    options->Destroy();
    m_manager->DestroyExporter(exporter);
}

}  // namespace moxsdk_2005_08_beta1

// The constraint blocks of the version 6 layout: every constraint the
// options admit, a character with its node binding, a parent constraint
// with the offset of its first source.
#include "io/IMoxObject.h"
#include "io/ZuStreamOptionsMox.h"
#include "rigging/ZuCharacterNodeTable.h"
#include "rigging/ZuMoxCharacter.h"
#include "rigging/ZuMoxConstraint.h"
#include "rigging/ZuMoxConstraintParent.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "writers/ZuMoxCharacterBlocks.h"
#include "writers/ZuMoxGeometryFields.h"
#include "writers/ZuMoxWriterMox6.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// The type values that WriteConstraint uses to choose the class to cast to. They must match what
// GetConstraintType returns for ZuMoxCharacter and ZuMoxConstraintParent, or the static casts
// there would read the wrong class.
constexpr int kCharacterType = 7;
constexpr int kParentType = 4;
constexpr int kParentVersion = 101;

void WriteTriple(IMoxObject& file, const char* name, const ZugeTVector& vector)
{
    // The file takes a plain array of three doubles, so the components are copied out of the
    // vector first.
    const double values[3] = {vector[0], vector[1], vector[2]};
    file.WriteVector3Field(name, values);
}

}  // namespace

void ZuMoxWriterMox6::WriteConstraints(ZuMoxSceneContainer* scene)
{
    // Characters and the remaining constraints have separate options. With characters on and
    // constraints off, a scene holding a parent constraint and a character writes the character
    // alone.
    bool characters = m_options->GetOption(eMoxOptionCharacters);
    bool others = m_options->GetOption(eMoxOptionConstraints);
    for (int i = 0; i < scene->GetConstraintCount(); ++i) {
        ZuMoxConstraint* constraint = scene->GetConstraint(i);
        if (!constraint)
            continue;
        bool character = constraint->GetConstraintType() == kCharacterType;
        if (character ? characters : others)
            WriteConstraint(constraint);
    }
}

void ZuMoxWriterMox6::WriteConstraint(ZuMoxConstraint* constraint)
{
    ZuString type = constraint->GetTypeName();
    BeginObjectBlock("Constraint", constraint->GetName(), type);
    m_file->WriteStringField("Type", type);
    // Written as 0 for every constraint, whereas materials and deformers write their own flag
    // here.
    m_file->WriteIntField("MultiLayer", 0);
    ZuArrayTemplate<ZuProperty*> list(64);
    constraint->FillPropertyList(list);
    m_file->FieldWriteProperties(list);
    int kind = constraint->GetConstraintType();
    // The fields of the kind follow the shared ones within the same block. A constraint that is
    // neither a character nor a parent constraint has its properties and nothing more.
    if (kind == kCharacterType)
        WriteCharacter(static_cast<ZuMoxCharacter*>(constraint));
    else if (kind == kParentType) {
        auto* parent = static_cast<ZuMoxConstraintParent*>(constraint);
        // Just the source at index 0 supplies an offset. With no source, or a null one, both
        // "Version" and "Offset" are left out.
        if (ZuMoxTakeNodeContainer* source = parent->GetConstraintSourceCount() > 0 ? parent->GetConstraintSource(0)
                                                                                     : nullptr) {
            ZugeTVector rotation = parent->GetRotationOffset(source);
            ZugeTVector translation = parent->GetTranslationOffset(source);
            m_file->WriteIntField("Version", kParentVersion);
            // Nine values in a fixed order: rotation, translation, then three zeros. A rotation of
            // (0, 90, 0) with a translation of (1, 2, 3) is written as 0, 90, 0, 1, 2, 3, 0, 0, 0.
            m_file->BeginField("Offset");
            for (int axis = 0; axis < 3; ++axis)
                m_file->WriteValueDouble(rotation[axis]);
            for (int axis = 0; axis < 3; ++axis)
                m_file->WriteValueDouble(translation[axis]);
            for (int axis = 0; axis < 3; ++axis)
                m_file->WriteValueDouble(0.0);
            m_file->EndField();
        }
    }
    EndObjectBlock();
}

void ZuMoxWriterMox6::WriteCharacter(ZuMoxCharacter* character)
{
    m_file->WriteIntField("CHARACTERIZE", 1);
    m_file->WriteIntField("LOCK_XFORM", 0);
    m_file->WriteIntField("LOCK_PICK", 0);
    // Each single link gets its field and block even when the character has no usable link for it,
    // in which case WriteCharacterLink writes nothing and the block stays empty. Inside a group,
    // by contrast, an unusable link leaves no trace.
    for (const ZuCharacterSingleLink& single : kZuCharacterSingleLinks) {
        m_file->BeginField(single.field);
        m_file->OpenFieldBlock();
        WriteCharacterLink(character, single.nodeId);
        m_file->CloseFieldBlock();
        m_file->EndField();
    }
    for (const ZuCharacterLinkGroup& group : kZuCharacterLinkGroups) {
        m_file->BeginField(group.field);
        m_file->OpenFieldBlock();
        WriteCharacterGroup(character, group.group);
        m_file->CloseFieldBlock();
        m_file->EndField();
    }
}

bool ZuMoxWriterMox6::IsUsableLink(ZuMoxCharacter* character, int nodeId, ZuMoxCharacterLinkRecord& record) const
{
    // Passing m_content ties the answer to the nodes of this write, so the same link can be usable
    // in one export and not in another. On success the record is what the callers write from.
    return ZuIsCharacterLinkSet(*character, nodeId, m_content, record);
}

void ZuMoxWriterMox6::WriteCharacterGroup(ZuMoxCharacter* character, int group)
{
    int rows = GetCharacterGroupCount(group);
    for (int row = 0; row < rows; ++row) {
        int nodeId = GetCharacterGroupNodeId(group, row);
        ZuMoxCharacterLinkRecord record;
        // Rows without a node id and rows with an unusable link are skipped without a placeholder.
        // The links in the file are therefore told apart by the name written after "LINK", not by
        // their position: if rows 0 and 2 of three are usable, two blocks follow each other.
        if (nodeId < 0 || !IsUsableLink(character, nodeId, record))
            continue;
        const char* name = GetCharacterGroupNodeName(group, row);
        m_file->BeginField("LINK");
        m_file->WriteValueString(name ? name : "");
        m_file->OpenFieldBlock();
        WriteCharacterLink(character, nodeId);
        m_file->CloseFieldBlock();
        m_file->EndField();
    }
}

void ZuMoxWriterMox6::WriteCharacterLink(ZuMoxCharacter* character, int nodeId)
{
    ZuMoxCharacterLinkRecord record;
    // For the single links this is the one check made. Links of a group have passed it already,
    // and it runs again here to fill this method's own record.
    if (!IsUsableLink(character, nodeId, record))
        return;
    // A link can be usable through its node alone, so the name may be empty, and the field is then
    // left out. The four offsets are written either way.
    if (!record.name.IsEmpty())
        m_file->WriteStringField("NAME", record.name);
    ZuWriteAxesFields(*m_file, "TOFFSET", record.translationOffset);
    ZuWriteAxesFields(*m_file, "ROFFSET", record.rotationOffset);
    ZuWriteAxesFields(*m_file, "SOFFSET", record.scalingOffset);
    ZuWriteAxesFields(*m_file, "PARENTROFFSET", record.parentRotationOffset);
    if (record.hasRotationSpace)
        WriteRotationSpace(record);
}

void ZuMoxWriterMox6::WriteRotationSpace(const ZuMoxCharacterLinkRecord& record)
{
    m_file->BeginField("ROTATIONSPACE");
    m_file->OpenFieldBlock();
    WriteTriple(*m_file, "PRE", record.preRotation);
    WriteTriple(*m_file, "POST", record.postRotation);
    m_file->WriteDoubleField("AXISLEN", record.axisLength);
    m_file->WriteIntField("ORDER", record.rotationOrder);
    // GetMinActive and GetMaxActive fill one flag per axis. The flags are written as 0 or 1, first
    // the three minimum flags in the order X, Y, Z and then the three maximum flags.
    bool minimum[3], maximum[3];
    record.rotationLimits.GetMinActive(minimum[0], minimum[1], minimum[2]);
    record.rotationLimits.GetMaxActive(maximum[0], maximum[1], maximum[2]);
    const char* const minNames[3] = {"XMINENABLE", "YMINENABLE", "ZMINENABLE"};
    const char* const maxNames[3] = {"XMAXENABLE", "YMAXENABLE", "ZMAXENABLE"};
    for (int axis = 0; axis < 3; ++axis)
        m_file->WriteIntField(minNames[axis], minimum[axis] ? 1 : 0);
    for (int axis = 0; axis < 3; ++axis)
        m_file->WriteIntField(maxNames[axis], maximum[axis] ? 1 : 0);
    // Both limit vectors are written in full whatever the flags say, so a value for an inactive
    // axis is still in the file and has to be read together with its flag.
    WriteTriple(*m_file, "MIN", record.rotationLimits.GetMin());
    WriteTriple(*m_file, "MAX", record.rotationLimits.GetMax());
    m_file->CloseFieldBlock();
    m_file->EndField();
}

}  // namespace moxsdk_2005_08_beta1

// Characters with their node links, solver parameters and control sets, the
// version 5 "CHARACTER" sections with their input wiring, and constraints.
#include <cstring>

#include "base/ZugeTVector.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "io/ZuStreamOptionsMox.h"
#include "rigging/ZuCharacterNodeTable.h"
#include "rigging/ZuCharacterParamValues.h"
#include "rigging/ZuMoxCharacter.h"
#include "rigging/ZuMoxConstraint.h"
#include "rigging/ZuMoxControlSet.h"
#include "rigging/ZuMoxControlSetPlug.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxNameSet.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSceneContainer.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// The body groups in reading order with their numbers in the node table:
// characters read the first eleven (the last in the version 5 layout too),
// control sets the first ten.
struct BodyGroup
{
    const char* field;
    int group;
};
// A group's number differs from its row: the fourth row, "NECK", is group 9. Loops walk the rows
// in order and pass on the group member, so a new row must go where the two counts below still cut
// the table correctly.
const BodyGroup kBodyGroups[] = {
    {"BASE", 0},     {"AUXILIARY", 1}, {"SPINE", 2},    {"NECK", 9},      {"ROLL", 3},  {"SPECIAL", 4},
    {"LEFTHAND", 5}, {"RIGHTHAND", 6}, {"LEFTFOOT", 10}, {"RIGHTFOOT", 11}, {"PROPS", 7}, {"GAMEMODEPARENT", 8},
};
constexpr int kCharacterGroups = 11;
constexpr int kControlSetGroups = 10;

const struct
{
    const char* field;
    int id;
} kSingleNodes[] = {
    {"REFERENCE", 67}, {"LEFT_FLOOR", 68}, {"RIGHT_FLOOR", 69}, {"LEFT_HANDFLOOR", 88}, {"RIGHT_HANDFLOOR", 89},
};
constexpr int kReferenceNode = 67;
constexpr int kParentConstraint = 4;

// Three doubles of the fields named by the prefix and X, Y and Z.
ZugeTVector ReadAxes(ZuMox& file, const char* prefix, double defaultValue)
{
    double values[3];
    const char axes[] = "XYZ";
    for (int i = 0; i < 3; ++i) {
        ZuString name = ZuString(prefix) + axes[i];
        values[i] = file.ReadFieldDouble(name, defaultValue);
    }
    return ZugeTVector(values[0], values[1], values[2], 0.0);
}

// The next three values of the current field.
ZugeTVector ReadTriple(ZuMox& file, const ZugeTVector& start)
{
    double values[3] = {start[0], start[1], start[2]};
    for (double& value : values)
        value = file.ReadValueDouble();
    return ZugeTVector(values[0], values[1], values[2], start[3]);
}

}  // namespace

// Gives null both for an empty or absent name and for a model that FindModel doesn't know, so
// callers must be ready for a link without a node.
ZuMoxNode* ZuMoxReaderMox::FindModelOfField(const char* field)
{
    ZuString name(m_file->ReadFieldString(field, ""));
    if (name.IsEmpty())
        return nullptr;
    return FindModel(MakeObjectName("Model::", name));
}

// The input is handed back as a type and an index instead of being connected here, because the
// index may name a character that comes later in the file. ReadCharacters connects the inputs once
// it has read them all. Both outputs are set before the early return, so they hold usable values
// even for a null character.
bool ZuMoxReaderMox::ReadCharacter(ZuMoxCharacter* character, int& inputType, int& inputIndex)
{
    inputType = character ? character->GetInputType() : ZuMoxCharacter::eInputNone;
    inputIndex = -1;
    if (!character || !m_file)
        return true;
    bool oldLayout = m_file->IsOldLayout();
    if (!oldLayout)
        if (ZuMoxPropertyHandler* holder = character->GetPropertyHandler())
            m_file->ReadObjectProperties(holder);
    AddCustomProperties(character);
    // These values are read and dropped; nothing on the character changes through them.
    for (const char* unused : {"CHARACTERIZE", "LOCK_XFORM", "LOCK_PICK"})
        m_file->ReadFieldInt(unused, 0);
    if (oldLayout) {
        // The value is dropped here because ReadCharacters has already used this field to name the
        // character.
        m_file->ReadFieldString("CONSTRAINT", "");
        inputType = m_file->ReadFieldInt("INPUTOUTPUTTYPE", inputType);
        // Only actor and character inputs carry an index in the file. For a control set input it
        // stays -1 until ReadCharacters creates the plug and fills it in.
        if (inputType == ZuMoxCharacter::eInputActor)
            inputIndex = m_file->ReadFieldInt("ACTORINDEX", -1);
        else if (inputType == ZuMoxCharacter::eInputCharacter)
            inputIndex = m_file->ReadFieldInt("CHARACTERINDEX", -1);
    }
    for (const auto& single : kSingleNodes)
        if (m_file->FindField(single.field)) {
            // Every successful FindField is paired with EndReadField, whether or not the field has
            // a block, while LeaveFieldBlock is due only when EnterBlock succeeded. The same
            // nesting is kept throughout these readers.
            if (EnterBlock()) {
                ReadCharacterLink(character, single.id);
                m_file->LeaveFieldBlock();
            }
            m_file->EndReadField();
        }
    // The old layout takes in one more row of the table, "GAMEMODEPARENT".
    int groups = oldLayout ? kCharacterGroups + 1 : kCharacterGroups;
    for (int g = 0; g < groups; ++g)
        if (m_file->FindField(kBodyGroups[g].field)) {
            if (EnterBlock()) {
                ReadCharacterLinkGroup(character, kBodyGroups[g].group);
                m_file->LeaveFieldBlock();
            }
            m_file->EndReadField();
        }
    // The parameter and control set blocks below are read from the old layout only.
    if (!oldLayout)
        return true;
    if (m_file->FindField("FILTERSET")) {
        if (EnterBlock()) {
            // The values pointer may be null here; the callee then steps over the parameters
            // without storing them.
            ReadCharacterParameters(character->GetParamValues());
            m_file->LeaveFieldBlock();
        }
        m_file->EndReadField();
    }
    // The second name is looked up only if the first isn't found, so at most one control set block
    // is read.
    if (m_file->FindField("CONTROLSET") || m_file->FindField("SW_CONTROLSET")) {
        if (EnterBlock()) {
            ReadControlSet(character->GetControlSet());
            m_file->LeaveFieldBlock();
        }
        m_file->EndReadField();
    }
    return true;
}

void ZuMoxReaderMox::ReadCharacterLinkGroup(ZuMoxCharacter* character, int group)
{
    ReadGroupLinks(group, character, nullptr);
}

void ZuMoxReaderMox::ReadControlSetLinkGroup(ZuMoxControlSet* controlSet, int group)
{
    ReadGroupLinks(group, nullptr, controlSet);
}

// Serves both kinds of owner: the callers pass either a character or a control set and null for
// the other. The caller has entered the group's block already. Links are matched to nodes by name
// if the first "LINK" has a non-empty value, otherwise by position.
void ZuMoxReaderMox::ReadGroupLinks(int group, ZuMoxCharacter* character, ZuMoxControlSet* controlSet)
{
    auto readLink = [&](int id) {
        if (EnterBlock()) {
            if (character)
                ReadCharacterLink(character, id);
            else
                ReadControlSetLink(controlSet, id);
            m_file->LeaveFieldBlock();
        }
    };
    if (!m_file->FindField("LINK"))
        return;
    const char* first = m_file->ReadValueString();
    bool named = first && *first;
    // Reading the first value was only a look ahead. The reset goes back to the start of the block
    // so that the loops below see the first link again.
    m_file->ResetFieldBlock();
    if (named) {
        // A named link may stand in an earlier group; later names are looked
        // up no further than the group of the last one found.
        int current = group;
        while (m_file->FindField("LINK")) {
            ZuString name(m_file->ReadValueString());
            int found = current, row = -1;
            // The search starts at the group held in found and updates both found and row. A name
            // that isn't found is skipped and leaves current as it was, so one unknown link
            // doesn't disturb the ones after it.
            if (FindCharacterGroupRowByName(name, true, found, row)) {
                current = found;
                readLink(GetCharacterGroupNodeId(found, row));
            }
            m_file->EndReadField();
        }
        return;
    }
    // Without names the position is the row: the third "LINK" of group 9 goes to the node id of
    // group 9, row 2. Links beyond the group's size are not read. The size is tested before
    // FindField, so no field is opened and left without its EndReadField.
    int size = GetCharacterGroupCount(group);
    for (int i = 0; i < size && m_file->FindField("LINK"); ++i) {
        readLink(GetCharacterGroupNodeId(group, i));
        m_file->EndReadField();
    }
}

// Builds a whole record and stores it in one call, so fields absent from the block fall back to
// defaults, not to what the character held before. The model is taken from the block in the old
// layout only; otherwise the record keeps its initial node.
void ZuMoxReaderMox::ReadCharacterLink(ZuMoxCharacter* character, int id)
{
    ZuMoxCharacterLinkRecord record;
    if (m_file->IsOldLayout())
        record.node = FindModelOfField("MODEL");
    ZuString name(m_file->ReadFieldString("NAME", ""));
    if (!name.IsEmpty())
        record.name = name;
    record.translationOffset = ReadAxes(*m_file, "TOFFSET", 0.0);
    record.rotationOffset = ReadAxes(*m_file, "ROFFSET", 0.0);
    // Scaling defaults to 1, the neutral factor, where the offsets default to 0.
    record.scalingOffset = ReadAxes(*m_file, "SOFFSET", 1.0);
    record.parentRotationOffset = ReadAxes(*m_file, "PARENTROFFSET", 0.0);
    ReadRotationSpace(record);
    character->SetLinkRecord(id, record, true);
}

void ZuMoxReaderMox::ReadRotationSpace(ZuMoxCharacterLinkRecord& record)
{
    // The flag records that the field is there, even if it turns out to have no block. In that
    // case the rotations and limits keep the record's initial values.
    record.hasRotationSpace = m_file->FindField("ROTATIONSPACE");
    if (!record.hasRotationSpace)
        return;
    if (EnterBlock()) {
        if (m_file->FindField("PRE")) {
            record.preRotation = ReadTriple(*m_file, record.preRotation);
            m_file->EndReadField();
        }
        if (m_file->FindField("POST")) {
            record.postRotation = ReadTriple(*m_file, record.postRotation);
            m_file->EndReadField();
        }
        record.axisLength = m_file->ReadFieldDouble("AXISLEN", 0.0);
        record.rotationOrder = m_file->ReadFieldInt("ORDER", 0);
        // The first three flags are the minimum for X, Y and Z, the last three the maximum, in the
        // order the two setters below take them.
        bool flags[6];
        const char* const names[] = {"XMINENABLE", "YMINENABLE", "ZMINENABLE",
                                     "XMAXENABLE", "YMAXENABLE", "ZMAXENABLE"};
        for (int i = 0; i < 6; ++i)
            flags[i] = m_file->ReadFieldInt(names[i], 0) != 0;
        record.rotationLimits.SetMinActive(flags[0], flags[1], flags[2]);
        record.rotationLimits.SetMaxActive(flags[3], flags[4], flags[5]);
        // One vector for both: a missing "MAX" repeats the minimum.
        ZugeTVector limit(0.0, 0.0, 0.0);
        if (m_file->FindField("MIN")) {
            limit = ReadTriple(*m_file, limit);
            m_file->EndReadField();
        }
        // Set before "MAX" is read, because limit is then reused. With no "MIN" the minimum is 0,
        // 0, 0; with "MIN" at -10, -20, -30 and no "MAX", both limits become -10, -20, -30.
        record.rotationLimits.SetMin(limit);
        if (m_file->FindField("MAX")) {
            limit = ReadTriple(*m_file, limit);
            m_file->EndReadField();
        }
        record.rotationLimits.SetMax(limit);
        m_file->LeaveFieldBlock();
    }
    m_file->EndReadField();
}

// Each "PARAM" is consumed even when values is null, which keeps the loop moving on to the next
// one. Names that ZuCharacterParamFind doesn't know are ignored.
void ZuMoxReaderMox::ReadCharacterParameters(ZuCharacterParamValues* values)
{
    while (m_file->FindField("PARAM")) {
        if (values && EnterBlock()) {
            ZuString name(m_file->ReadFieldString("NAME", "PARAM"));
            int mode = m_file->ReadFieldInt("MODE", 0);
            double value = m_file->ReadFieldDouble("VALUE", 0.0);
            // "VALUE0" wins over "VALUE", which serves as its default: with "VALUE" 2 and no
            // "VALUE0" the result is 2.
            value = m_file->ReadFieldDouble("VALUE0", value);
            m_file->ReadFieldDouble("MIN", 0.0);
            m_file->ReadFieldDouble("MAX", 0.0);
            // These two are stored as three parameters, with X, Y and Z added to the name, all
            // sharing one mode. A missing "VALUE1" or "VALUE2" repeats the first value: "VALUE0" 1
            // and "VALUE1" 2 alone give X 1, Y 2 and Z 1.
            if (name == "ChestTOffset" || name == "HipsTOffset") {
                double axes[3] = {value, m_file->ReadFieldDouble("VALUE1", value),
                                  m_file->ReadFieldDouble("VALUE2", value)};
                const char* const suffixes[] = {"X", "Y", "Z"};
                for (int i = 0; i < 3; ++i) {
                    int index = ZuCharacterParamFind(name + suffixes[i]);
                    if (index >= 0) {
                        values->SetMode(index, mode);
                        values->SetValue(index, axes[i]);
                    }
                }
            } else {
                int index = ZuCharacterParamFind(name);
                if (index >= 0) {
                    values->SetMode(index, mode);
                    values->SetValue(index, value);
                }
            }
            m_file->LeaveFieldBlock();
        }
        m_file->EndReadField();
    }
}

// Needs a non-null control set. Its present type and lock settings are the defaults, so a field
// missing from the block leaves them unchanged.
void ZuMoxReaderMox::ReadControlSet(ZuMoxControlSet* controlSet)
{
    controlSet->SetType(static_cast<ZuMoxControlSet::EType>(m_file->ReadFieldInt("TYPE", controlSet->GetType())));
    controlSet->SetLockXForm(m_file->ReadFieldInt("LOCK_XFORM", controlSet->GetLockXForm() ? 1 : 0) != 0);
    controlSet->SetLockPick(m_file->ReadFieldInt("LOCK_PICK", controlSet->GetLockPick() ? 1 : 0) != 0);
    if (m_file->FindField("REFERENCE")) {
        if (EnterBlock()) {
            ReadControlSetLink(controlSet, kReferenceNode);
            m_file->LeaveFieldBlock();
        }
        m_file->EndReadField();
    }
    for (int g = 0; g < kControlSetGroups; ++g)
        if (m_file->FindField(kBodyGroups[g].field)) {
            if (EnterBlock()) {
                ReadControlSetLinkGroup(controlSet, kBodyGroups[g].group);
                m_file->LeaveFieldBlock();
            }
            m_file->EndReadField();
        }
    // Two passes over blocks of the same shape, a list of "LINK" fields: first the effectors, then
    // the auxiliary ones. Only the function that reads each link differs.
    for (bool auxiliary : {false, true}) {
        if (!m_file->FindField(auxiliary ? "EFFECTOR_AUX1" : "EFFECTOR"))
            continue;
        if (EnterBlock()) {
            while (m_file->FindField("LINK")) {
                if (EnterBlock()) {
                    if (auxiliary)
                        ReadControlSetAuxEffector(controlSet);
                    else
                        ReadControlSetEffector(controlSet);
                    m_file->LeaveFieldBlock();
                }
                m_file->EndReadField();
            }
            m_file->LeaveFieldBlock();
        }
        m_file->EndReadField();
    }
}

void ZuMoxReaderMox::ReadControlSetLink(ZuMoxControlSet* controlSet, int id)
{
    ZuMoxControlSetLink link;
    link.node = FindModelOfField("MODEL");
    link.name = m_file->ReadFieldString("NAME", "");
    // An empty link is not stored, so it can't replace one already set. A name alone is enough,
    // which keeps the name of a model that wasn't found.
    if (link.node || !link.name.IsEmpty())
        controlSet->SetFKLink(id, link);
}

// An effector is changed only if its name is known, its model is found and the control set has a
// record for it; otherwise the link is passed over as a whole.
void ZuMoxReaderMox::ReadControlSetEffector(ZuMoxControlSet* controlSet)
{
    int id = GetEffectorIndex(m_file->ReadFieldString("NAME", "Unknown"));
    if (id < 0)
        return;
    ZuMoxNode* node = FindModelOfField("MODEL");
    const ZuMoxControlSetEffector* current = controlSet->GetEffectorRecord(id);
    if (!node || !current)
        return;
    // Working on a copy of the current record makes its flags the defaults, so flags the file
    // leaves out keep their state.
    ZuMoxControlSetEffector effector = *current;
    effector.node = node;
    effector.show = m_file->ReadFieldInt("SHOW", effector.show ? 1 : 0) != 0;
    effector.tActive = m_file->ReadFieldInt("TACTIVE", effector.tActive ? 1 : 0) != 0;
    effector.rActive = m_file->ReadFieldInt("RACTIVE", effector.rActive ? 1 : 0) != 0;
    effector.candidateTActive = m_file->ReadFieldInt("CANDIDATE_TACTIVE", effector.candidateTActive ? 1 : 0) != 0;
    effector.candidateRActive = m_file->ReadFieldInt("CANDIDATE_RACTIVE", effector.candidateRActive ? 1 : 0) != 0;
    controlSet->SetEffector(id, effector);
}

void ZuMoxReaderMox::ReadControlSetAuxEffector(ZuMoxControlSet* controlSet)
{
    int id = GetEffectorIndex(m_file->ReadFieldString("NAME", "Unknown"));
    if (id < 0)
        return;
    // The first auxiliary slot is the one this block fills.
    if (ZuMoxNode* node = FindModelOfField("MODEL"))
        controlSet->SetAuxEffector(id, node, 1);
}

// Works in two passes. The first creates and reads the characters and notes the input each one
// asks for; the second makes the control set plugs and connects the inputs, when any character an
// index refers to has been created.
void ZuMoxReaderMox::ReadCharacters(ZuMoxSceneContainer* scene)
{
    if (!scene || !m_file)
        return;
    struct Read
    {
        ZuMoxCharacter* character;
        int inputType;
        int inputIndex;
    };
    ZuArrayTemplate<Read> read(16);
    int unnamed = 0;
    while (m_file->FindField("CHARACTER")) {
        if (EnterBlock()) {
            bool named = m_file->FindField("CONSTRAINT");
            ZuString name(named ? m_file->ReadValueString() : "Character");
            // The first unnamed character stays "Character". For the second, unnamed is already 2
            // at this point, so 1 is added, and 2 for the third, which keeps the default names
            // apart.
            if (!named && unnamed++ > 0)
                name += unnamed - 1;
            // The character reader reads the block from its start.
            m_file->ResetFieldBlock();
            int index = scene->CreateCharacter(name);
            // A character that couldn't be created gets no entry, so the second pass can use the
            // pointer without a null test.
            if (ZuMoxCharacter* character = index >= 0 ? scene->GetCharacter(index) : nullptr) {
                Read entry{character, ZuMoxCharacter::eInputNone, -1};
                ReadCharacter(character, entry.inputType, entry.inputIndex);
                read.AddDoubling(entry);
            }
            m_file->LeaveFieldBlock();
        }
        m_file->EndReadField();
    }

    for (int j = 0; j < read.GetCount(); ++j) {
        ZuMoxCharacter* character = read[j].character;
        int type = read[j].inputType;
        int index = read[j].inputIndex;
        ZuMoxControlSet* controlSet = character->GetControlSet();
        // Only a control set with a type gets a plug, named after its character: "Hero" gives
        // "Hero_Ctrl". The plug is made whatever input the character has.
        if (controlSet->GetType() != ZuMoxControlSet::eTypeNone) {
            int plug = scene->CreateControlSetPlug(ZuString(character->GetName()) + "_Ctrl");
            if (ZuMoxControlSetPlug* made = plug >= 0 ? scene->GetControlSetPlug(plug) : nullptr) {
                controlSet->ToPlug(made);
                // The plug is the input of a control-set input only: a
                // character or actor input keeps the index it names.
                if (type == ZuMoxCharacter::eInputControlSet)
                    index = plug;
            }
        }
        if (type == ZuMoxCharacter::eInputCharacter) {
            // An index outside the scene's characters, including the -1 of a missing field, gives
            // null, and the character is left without an input.
            ZuMoxCharacter* input = index >= 0 && index < scene->GetCharacterCount() ? scene->GetCharacter(index)
                                                                                      : nullptr;
            // Tested before the input is set, so no loop is ever formed here. If character 0
            // already takes its input from 1 and 1 now asks for 0, the walk from 0 reaches 1, and
            // the second link is recorded as damage and dropped.
            if (input && ReachesCharacter(input, character))
                // A character driven by itself, directly or through others.
                RecordDamage(ZuString("the input of the character ") + character->GetName() +
                             " (it would drive itself)");
            else if (input)
                character->SetInput(ZuMoxCharacter::eInputCharacter, input);
        } else if (type == ZuMoxCharacter::eInputControlSet) {
            if (ZuMoxControlSetPlug* plug = scene->GetControlSetPlug(index))
                character->SetInput(ZuMoxCharacter::eInputControlSet, plug);
        }
    }
}

// Follows the chain of input characters, beginning with from itself, so a character that names
// itself as input is caught at the first step.
bool ZuMoxReaderMox::ReachesCharacter(ZuMoxCharacter* from, const ZuMoxCharacter* target)
{
    ZuMoxPointerSet visited;
    for (ZuMoxCharacter* at = from; at; at = at->GetInputCharacter()) {
        if (at == target)
            return true;
        // A character met twice means the chain loops without passing through target; stopping
        // here keeps the walk from running forever.
        if (!visited.Add(at))
            return false;
    }
    return false;
}

// False means only that the constraints option is off or there are no options. A null constraint,
// another type or another version still returns true, after as much as could be read.
bool ZuMoxReaderMox::ReadConstraint(ZuMoxConstraint* constraint)
{
    if (!m_options || !m_options->GetOption(eMoxOptionConstraints))
        return false;
    if (!constraint || !m_file)
        return true;
    ReadObjectPropertyBlock(constraint);
    if (constraint->GetConstraintType() != kParentConstraint || !m_file->FindField("Version"))
        return true;
    int version = m_file->ReadFieldInt("Version", 0);
    if (version != 101)
        return true;
    // The first property whose name contains ".Offset R" is taken. If there is none, the "Offset"
    // field is left unread.
    ZuMoxCustomProperty* rotation = nullptr;
    for (int i = 0; !rotation && i < constraint->GetCustomPropertyCount(); ++i) {
        ZuMoxCustomProperty* handle = constraint->GetCustomProperty(i);
        if (handle && std::strstr(handle->GetName(), ".Offset R"))
            rotation = handle;
    }
    if (rotation && m_file->FindField("Offset")) {
        // One field holds six numbers, the rotation first and the translation after it.
        double values[6];
        for (double& value : values)
            value = m_file->ReadValueDouble();
        m_file->EndReadField();
        rotation->SetVectorValue(values[0], values[1], values[2]);
        ZuString name(rotation->GetName());
        const char* at = std::strstr(name, ".Offset R");
        // Swaps the ending of the name: "Box.Offset R" has its match at position 3, so "Box" is
        // kept and the partner is "Box.Offset T". The match points into name, which must stay
        // alive and unchanged until the prefix is copied; it can't be null, as the loop above
        // chose the property by the same text.
        ZuString partner = ZuString(name.Buffer(), static_cast<int>(at - name.Buffer())) + ".Offset T";
        // The translation partner may be missing: only what exists is set.
        if (ZuMoxCustomProperty* translation = constraint->FindCustomProperty(partner))
            translation->SetVectorValue(values[3], values[4], values[5]);
    }
    // Has to follow the offsets, so that the default take is updated from the values just set and
    // not from the earlier ones.
    constraint->UpdateDefaultTakeFromProperties();
    AddCustomProperties(constraint);
    return true;
}

}  // namespace moxsdk_2005_08_beta1

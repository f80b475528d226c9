/*
 * Lets scripts read, set and call what a solver character node offers, attach custom attributes to
 * objects, and run the character solver's own functions. The node entry points first resolve the
 * node to its SolverCharacter record, then match the requested name with case folded. That record
 * is the shared state: property writes fill its bones, setBoneInitialPose fills its poses, and
 * setInitialPose combines the two, so a bone moves only when both were given before. These entry
 * points fail with null or false and a reason in error, while a known property that holds nothing
 * reads as undefined.
 */
#include "platform/script/ScriptObjects.h"

#include "platform/hostsdk/Character.h"
#include "platform/hostsdk/CustomAttributes.h"
#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostText.h"
#include "platform/script/ScriptHeap.h"

#include <algorithm>
#include <memory>

namespace {

// The solver character's bone slots, by character node id.
const char* const BoneSlots[] = {
    "Hips",          "LeftUpleg",       "LeftLeg",          "LeftFoot",         "LeftToes",        "RightUpleg",
    "RightLeg",      "RightFoot",       "RightToes",        "Spine",            "Spine1",          "LeftShoulder",
    "LeftArm",       "LeftForeArm",     "LeftHand",         "RightShoulder",    "RightArm",        "RightForeArm",
    "RightHand",     "neck",            "head",             "LeftUpLegRoll",    "LeftLegRoll",     "RightUpLegRoll",
    "RightLegRoll",  "LeftArmRoll",     "LeftForeArmRoll",  "RightArmRoll",     "RightForeArmRoll", "Spine2",
    "Spine3",        "Spine4",          "Spine5",           "Spine6",           "Spine7",          "Spine8",
    "Spine9",        "LeftThumb1",      "LeftThumb2",       "LeftThumb3",       "LeftIndex1",      "LeftIndex2",
    "LeftIndex3",    "LeftMiddle1",     "LeftMiddle2",      "LeftMiddle3",      "LeftRing1",       "LeftRing2",
    "LeftRing3",     "LeftPinky1",      "LeftPinky2",       "LeftPinky3",       "RightThumb1",     "RightThumb2",
    "RightThumb3",   "RightIndex1",     "RightIndex2",      "RightIndex3",      "RightMiddle1",    "RightMiddle2",
    "RightMiddle3",  "RightRing1",      "RightRing2",       "RightRing3",       "RightPinky1",     "RightPinky2",
    "RightPinky3",   "Reference"};

// Returns the table's own spelling, not the script's, so that "HIPS" and "hips" both lead to the
// one key "Hips" in the character's bones. Null means the property is not a bone slot.
const char* SlotOf(const std::string& property)
{
    for (const char* slot : BoneSlots)
        if (sbhost::SameFolded(property, slot))
            return slot;
    return nullptr;
}

// A slot's id is its position in BoneSlots: "Hips" is 0 and "neck" is 19. Scripts pass these
// numbers to setBoneInitialPose, so reordering the table would send poses to other bones. The
// comparison is exact, so pass a spelling that came from SlotOf.
int SlotId(const std::string& slot)
{
    for (int id = 0; id < int(sizeof BoneSlots / sizeof BoneSlots[0]); ++id)
        if (slot == BoneSlots[id])
            return id;
    return -1;
}

// Counts the steps up to a node without a parent, which itself has depth 0. SetInitialPose sorts
// by this number.
int Depth(HostNode* node)
{
    int depth = 0;
    for (HostNode* up = node->GetParentNode(); up; up = up->GetParentNode())
        ++depth;
    return depth;
}

// Parents before children, so that each bone ends at its own matrix.
void SetInitialPose(SolverCharacter& character, bool on)
{
    HostTime t = HostCore::Get().Options().time;
    if (!on) {
        // The held list was filled in order of depth, so restoring it front to back also places
        // parents before their children. Bones deleted since then are skipped, and clearing the
        // list marks the pose as off.
        for (auto& [bone, world] : character.held)
            if (!bone->IsDeleted())
                bone->SetNodeTM(t, world);
        character.held.clear();
        return;
    }
    // A filled held list means the pose is already on. Saving again now would replace the original
    // matrices with the posed ones, and switching off could no longer restore them.
    if (!character.held.empty())
        return;
    std::vector<std::pair<int, std::pair<HostNode*, const Matrix3*>>> moves;
    for (const auto& [slot, bone] : character.bones) {
        // A bone takes part only if its slot is filled, the node still exists and a pose was given
        // for the slot's id; the others stay where they are and are not held.
        auto pose = character.initialPoses.find(SlotId(slot));
        if (bone && !bone->IsDeleted() && pose != character.initialPoses.end())
            moves.push_back({Depth(bone), {bone, &pose->second}});
    }
    std::stable_sort(moves.begin(), moves.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Save the matrices of all the bones before moving the first one. In a single loop, a child's
    // matrix would be read after its parent had moved and might no longer be the original.
    for (const auto& move : moves)
        character.held.emplace_back(move.second.first, move.second.first->GetNodeTM(t));
    for (const auto& move : moves)
        move.second.first->SetNodeTM(t, *move.second.second);
}

// Solver parameters: a stem "Adv_..." and its "_Mode", "_x", "_y", "_z".
bool IsParameter(const std::string& property)
{
    // The name must go on after the prefix, so "Adv_" alone is not a parameter.
    return property.size() > 4 && sbhost::SameFolded(property.substr(0, 4), "adv_");
}

// Null when the node has no object or its object does not offer the solver character interface;
// each caller turns that into its own error text.
SolverCharacter* CharacterOf(HostNode* node)
{
    HostObject* object = node->GetObjectRef();
    return object ? GetInterfaceAs<SolverCharacter>(object, hostid::SolverCharacter) : nullptr;
}

std::string NodeName(HostNode* node)
{
    return sbhost::Quote(node->GetName());
}

// Marks both the object the node refers to and the one it evaluates to, since the two can differ
// when modifiers sit in between.
void MarkBone(HostNode* bone)
{
    if (HostObject* object = bone->GetObjectRef()) {
        MarkSolverBone(object);
        MarkSolverBone(object->Evaluated());
    }
}

// A row of 1, 0 and 0.5 prints as " [1.0,0.0,0.5]". The same text goes into the character's record
// of poses, so a change of format shows there too.
std::string MatrixText(const Matrix3& m)
{
    std::string text = "(matrix3";
    for (const Point3& r : m.row)
        text += " [" + sbscript::FloatText(r.x) + "," + sbscript::FloatText(r.y) + "," + sbscript::FloatText(r.z) + "]";
    return text + ")";
}

}  // namespace

std::string PointValue::Print() const
{
    std::string text = "[";
    text.append(sbscript::FloatText(point.x)).append(",").append(sbscript::FloatText(point.y));
    return text.append(",").append(sbscript::FloatText(point.z)).append("]");
}

std::string MatrixValue::Print() const
{
    return MatrixText(matrix);
}

namespace sbscript {

// Bone slots are tried before parameters. Null means failure and sets error; undefined is a normal
// answer.
Value* GetNodeProperty(HostNode* node, const std::string& property, std::string& error)
{
    SolverCharacter* character = CharacterOf(node);
    if (!character) {
        error = "property " + property + " of " + NodeName(node) + " not modelled";
        return nullptr;
    }
    if (const char* slot = SlotOf(property)) {
        auto it = character->bones.find(slot);
        // An empty slot and one whose node was deleted look the same to a script.
        if (it == character->bones.end() || !it->second || it->second->IsDeleted())
            return &undefined;
        return new NodeValue(it->second);
    }
    if (IsParameter(property)) {
        auto it = character->values.find(property);
        if (it == character->values.end())
            return &undefined;
        // Values are stored as numbers without their script kind, so the name decides the kind on
        // reading: a stored 2 comes back as the integer 2 for a "_Mode" name and as the float 2.0
        // for others.
        bool mode = property.size() > 5 && sbhost::SameFolded(property.substr(property.size() - 5), "_mode");
        return mode ? Integer::intern(int(it->second)) : Float::intern(float(it->second));
    }
    error = "property " + property + " of solver character " + NodeName(node) + " not modelled";
    return nullptr;
}

bool SetNodeProperty(HostNode* node, const std::string& property, Value* value, std::string& error)
{
    SolverCharacter* character = CharacterOf(node);
    if (!character) {
        error = "property " + property + " of " + NodeName(node) + " not modelled";
        return false;
    }
    if (const char* slot = SlotOf(property)) {
        // A value that yields no node is refused before the slot is touched, so the previous bone
        // stays in place.
        HostNode* bone = value->ToNode();
        if (!bone) {
            error = std::string("bone slot ") + slot + " takes a node";
            return false;
        }
        character->bones[slot] = bone;
        MarkBone(bone);
        return true;
    }
    if (IsParameter(property)) {
        // Checked before ToFloat so that only numbers are converted; an integer 3 and a float 3.0
        // are stored alike.
        if (value->Kind() != ValueKind::Integer && value->Kind() != ValueKind::Float) {
            error = "parameter " + property + " takes a number";
            return false;
        }
        character->values[property] = value->ToFloat();
        return true;
    }
    error = "property " + property + " of solver character " + NodeName(node) + " not modelled";
    return false;
}

// Each branch tests the name together with the argument count, kinds and keywords. A known method
// called with other arguments therefore reaches the error at the end, and nothing is recorded for
// it.
Value* CallNodeMethod(HostNode* node, const std::string& method, const std::vector<Value*>& args,
                      const Keywords& keywords, std::string& error)
{
    SolverCharacter* character = CharacterOf(node);
    if (!character) {
        error = "method " + method + " of " + NodeName(node) + " not modelled";
        return nullptr;
    }
    if (sbhost::SameFolded(method, "setBoneInitialPose") && args.size() == 2 && keywords.empty() &&
        args[0]->Kind() == ValueKind::Integer && args[1]->Kind() == ValueKind::Matrix) {
        // The cast relies on the kind test in the condition above.
        const Matrix3& pose = static_cast<MatrixValue*>(args[1])->matrix;
        // The text list keeps each call in order, while the map keeps the latest pose for each id.
        // Two calls for id 0 leave two lines but one pose.
        character->poses.push_back(Format("%d ", args[0]->ToInteger()) + MatrixText(pose));
        character->initialPoses[args[0]->ToInteger()] = pose;
        return &ok;
    }
    if (sbhost::SameFolded(method, "characterize") && args.size() == 1 && args[0]->Kind() == ValueKind::Boolean &&
        keywords.size() == 1 && sbhost::SameFolded(keywords[0].first, "getTStance")) {
        // Only the call is recorded here; no bone moves.
        character->calls.push_back(std::string("characterize ") + args[0]->Print() + " getTStance:" +
                                   keywords[0].second->Print());
        return &ok;
    }
    if (sbhost::SameFolded(method, "setInitialPose") && args.size() == 1 && keywords.empty() &&
        args[0]->Kind() == ValueKind::Boolean) {
        character->calls.push_back("setInitialPose " + args[0]->Print());
        SetInitialPose(*character, args[0]->ToBool());
        return &ok;
    }
    error = "method " + method + " of solver character " + NodeName(node) + " with these arguments not modelled";
    return nullptr;
}

Value* AddCustomAttribute(const std::vector<Value*>& args, std::string& error)
{
    // The count is tested first, so the later tests can index the three arguments.
    if (args.size() != 3 || !args[0]->ToNode() || args[1]->Kind() != ValueKind::AttributeDefinition ||
        args[2]->Kind() != ValueKind::Name) {
        error = "custAttributes.add takes a node, an attributes definition and a name";
        return nullptr;
    }
    HostNode* node = args[0]->ToNode();
    HostObject* object = node->GetObjectRef();
    // Attributes go on the object below the modifiers.
    if (object && object->GetSuperClassId() == hostid::DerivedObject)
        object = static_cast<DerivedObject*>(object)->GetObjectRef();
    // Tested after stepping through the derived object, because the object beneath it can be
    // missing as well.
    if (!object) {
        error = "custAttributes.add on " + NodeName(node) + ", which has no object";
        return nullptr;
    }
    const AttributeDefinition& d = static_cast<AttributeDefinitionValue*>(args[1])->definition;
    // Has to come before the append below, which dereferences the container.
    object->AllocCustAttribContainer();
    auto attribute = std::make_unique<CustomAttribute>(d.name.c_str());
    ParameterBlock* block = attribute->GetParamBlock(0);
    for (const AttributeDefinition::Parameter& p : d.parameters) {
        // Add takes one number, so a colour gets its three components in a second step, at the
        // index of the parameter just added. They are scaled from 0..255 to 0..1: 255, 51, 0
        // becomes 1.0, 0.2, 0.0.
        block->Add(p.name.c_str(), p.type, float(p.initial[0]));
        if (p.type == kParamColor)
            block->SetValue(block->Count() - 1, 0,
                            Point3(p.initial[0] / 255.0, p.initial[1] / 255.0, p.initial[2] / 255.0));
    }
    for (const AttributeDefinition::Control& c : d.controls) {
        std::string line = c.kind + " " + c.name + " " + sbhost::Quote(c.label);
        // Limits of 0, 100 and 1 append " range 0.0 100.0 1.0".
        if (c.range)
            line += " range " + FloatText(c.limits[0]) + " " + FloatText(c.limits[1]) + " " + FloatText(c.limits[2]);
        attribute->rollout.push_back(line);
    }
    object->GetCustAttribContainer()->AppendCustAttrib(std::move(attribute));
    if (HostCore::Get().Tracing())
        HostCore::Get().Trace("custAttributes.add %s %s", NodeName(node).c_str(), d.name.c_str());
    return &true_value;
}

// True means the name was recognised, not that the call succeeded: arguments given to a known
// function return true with error set and out untouched. Without the solver option, its names are
// reported as not found.
bool CallHostFunction(const std::string& name, const std::vector<Value*>& args, Value*& out, std::string& error)
{
    HostCore& core = HostCore::Get();
    if (!core.Options().solver)
        return false;
    bool pre = sbhost::SameFolded(name, "LBG_PreMergeAnimation"), post = sbhost::SameFolded(name, "LBG_PostMergeAnimation");
    bool create = sbhost::SameFolded(name, "LBG_CreateNewLimbrig");
    if (!pre && !post && !create)
        return false;
    if (!args.empty()) {
        error = name + " takes no arguments";
        return true;
    }
    if (pre || post) {
        core.Event("%s", pre ? "solver pre-merge" : "solver post-merge");
        out = &ok;
        return true;
    }
    // Counting starts at 1, so the new character's number follows those present: with two in the
    // scene the next is "Limbrig003".
    int made = 1;
    for (Animatable* object : core.Objects())
        made += dynamic_cast<SolverCharacterObject*>(object) ? 1 : 0;
    std::string nodeName = Format("Limbrig%03d", made);
    HostNode* node = core.Make<HostNode>(nodeName.c_str());
    core.Root()->AttachChild(node, 0);
    node->SetObjectRef(core.Make<SolverCharacterObject>());
    core.Event("solver character %s", sbhost::Quote(nodeName).c_str());
    out = new NodeValue(node);
    return true;
}

}  // namespace sbscript

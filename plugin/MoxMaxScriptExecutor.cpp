/*
 * Carries characters between the scene and the host by composing script text and running it. On
 * import, BuildCharactersByScript creates a host character for each scene character that is not
 * yet rigged, assigns bones and initial poses, characterizes it and then sets its parameters. On
 * export, ReadCharactersFromHost finds the host's character nodes and reads the same properties
 * back. Both directions share the slot and parameter name tables and go through RunScriptText, and
 * a pair of matrix functions converts between the two up axes.
 */
#include "plugin/MoxMaxScriptExecutor.h"

#include "base/ZugeAffineMatrix.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Interface.h"
#include "platform/script/Script.h"
#include "plugin/MoxMaxHostWalk.h"
#include "plugin/MoxMaxScriptText.h"
#include "rigging/ZuCharacterNodeTable.h"
#include "rigging/ZuCharacterParamValues.h"
#include "rigging/ZuMoxCharacter.h"
#include "scene/ZuMoxNodeWalk.h"
#include "scene/ZuMoxSceneContainer.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace moxsdk_2005_08_beta1 {

namespace {

// The position is the character node id, so the order is fixed: Spine is 9 and Spine1 is 10, but
// Spine2 is 29. The text goes into script lines as it is, including the lower-case "neck" and
// "head".
const char* const kBoneSlots[] = {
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

struct ParamScriptName
{
    // The start of the script property's name; "_Mode" or an axis suffix may follow. Empty when
    // the parameter has no script property.
    const char* stem;
    // The library's name for the parameter, matched exactly.
    const char* parameter;
};

// Rows with an empty stem are skipped both when building and when reading, the same as a parameter
// that is not listed.
const ParamScriptName kParamScriptNames[] = {
    {"Adv_Match_Source", "ForceActorSpace"},
    {"Adv_Scale_Compensation", "ScaleCompensation"},
    {"Adv_Hips_Level", "HipsHeightCompensation"},
    {"Adv_Ankle_Height_Compensation", "AnkleHeightCompensation"},
    {"Adv_Feet_Spacing", "AnkleProximityCompensation"},
    {"Adv_Mass_Center_Compensation", "MassCenterCompensation"},
    {"Adv_Reach_Left_Foot_P", "ReachActorLeftAnkle"},
    {"Adv_Reach_Right_Foot_P", "ReachActorRightAnkle"},
    {"Adv_Reach_Left_Knee", "ReachActorLeftKnee"},
    {"Adv_Reach_Right_Knee", "ReachActorRightKnee"},
    {"Adv_Reach_Chest", "ReachActorChest"},
    {"Adv_Reach_Head", "ReachActorHead"},
    {"Adv_Reach_Left_Hand_P", "ReachActorLeftWrist"},
    {"Adv_Reach_Right_Hand_P", "ReachActorRightWrist"},
    {"Adv_Reach_Left_Elbow", "ReachActorLeftElbow"},
    {"Adv_Reach_Right_Elbow", "ReachActorRightElbow"},
    {"Adv_Reach_Left_Foot_R", "ReachActorLeftAnkleRotation"},
    {"Adv_Reach_Right_Foot_R", "ReachActorRightAnkleRotation"},
    {"Adv_Reach_Head_Rotation", "ReachActorHeadRotation"},
    {"Adv_Reach_Left_Hand_R", "ReachActorLeftWristRotation"},
    {"Adv_Reach_Right_Hand_R", "ReachActorRightWristRotation"},
    {"Adv_Hips_P___Offset", "HipsTOffset"},
    {"Adv_Chest_P___Offset", "ChestTOffset"},
    {"Adv_Floor_Contact", "FloorContact"},
    {"Adv_Foot_Bottom_To_Ankle", "FootBottomToAnkle"},
    {"Adv_Foot_Back_To_Ankle", "FootBackToAnkle"},
    {"Adv_Foot_Middle_To_Ankle", "FootMiddleToAnkle"},
    {"Adv_Foot_Front_To_Middle", "FootFrontToMiddle"},
    {"Adv_Foot_In_To_Ankle", "FootInToAnkle"},
    {"Adv_Foot_Out_To_Ankle", "FootOutToAnkle"},
    {"Adv_Automatic_Toes", "AutomaticToes"},
    {"Adv_Floor_Pivot", "Pivot"},
    {"Adv_Left_UpLeg_Roll", "LeftUpLegRoll"},
    {"Adv_Left_Leg_Roll", "LeftLegRoll"},
    {"Adv_Right_UpLeg_Roll", "RightUpLegRoll"},
    {"Adv_Right_Leg_Roll", "RightLegRoll"},
    {"Adv_Left_Arm_Roll", "LeftArmRoll"},
    {"Adv_Left_ForeArm_Roll", "LeftForeArmRoll"},
    {"Adv_Right_Arm_Roll", "RightArmRoll"},
    {"Adv_Right_ForeArm_Roll", "RightForeArmRoll"},
    {"Adv_Left_Foot_Pull", "CtrlPullLeftFoot"},
    {"Adv_Right_Foot_Pull", "CtrlPullRightFoot"},
    {"Adv_Left_Hand_Pull_Hips", "CtrlPullLeftHand"},
    {"Adv_Right_Hand_Pull_Hips", "CtrlPullRightHand"},
    {"Adv_Left_Hand_Pull_Chest", "CtrlChestPullLeftHand"},
    {"Adv_Right_Hand_Pull_Chest", "CtrlChestPullRightHand"},
    {"Adv_Head_Pull", "CtrlPullHead"},
    {"Adv_Hips_P___Resist", "CtrlResistHipsPosition"},
    {"Adv_Hips_Enforce_Gravity", "CtrlEnforceGravity"},
    {"Adv_Hips_R___Resist", "CtrlResistHipsOrientation"},
    {"Adv_Chest_P___Resist", "CtrlResistChestPosition"},
    {"Adv_Chest_R___Resist", "CtrlResistChestOrientation"},
    {"Adv_Left_Shoulder_Resist", "CtrlResistLeftCollar"},
    {"Adv_Right_Shoulder_Resist", "CtrlResistRightCollar"},
    {"Adv_Left_Knee_Resist", "CtrlResistLeftKnee"},
    {"Adv_Right_Knee_Resist", "CtrlResistRightKnee"},
    {"Adv_Left_Elbow_Resist", "CtrlResistLeftElbow"},
    {"Adv_Right_Elbow_Resist", "CtrlResistRightElbow"},
    {"Adv_Mirror_Animation", "Mirror"},
    {"Adv_Game_Mode", "GameMode"},
    {"Adv_Left_Knee_Kill_Pitch", "LeftKneeKillPitch"},
    {"Adv_Right_Knee_Kill_Pitch", "RightKneeKillPitch"},
    {"Adv_Left_Elbow_Kill_Pitch", "LeftElbowKillPitch"},
    {"Adv_Right_Elbow_Kill_Pitch", "RightElbowKillPitch"},
    {"", "ApplyLimits"},
    {"", "ChestReduction"},
    {"", "CollarReduction"},
    {"", "NeckReduction"},
    {"", "HeadReduction"},
    {"", "ContactSize"},
    {"", "Damping"},
    {"", "Orientation"},
    {"", "Displacement"},
    {"", "DisplacementMemory"},
    {"", "HipsDisplacementDamping"},
    {"", "AnkleDisplacementDamping"},
    {"", "WristDisplacementDamping"},
    {"", "Stabilization"},
    {"", "AnkleStabilizationTime"},
    {"", "AnkleStabilizationPerimeter"},
    {"", "AnkleStabilizationAngularPerimeter"},
    {"", "AnkleStabilizationFloorProximity"},
    {"", "AnkleStabilizationDamping"},
    {"", "AnkleStabilizationRecoveryTime"},
    {"", "ParamCtrlSpineStiffness"},
    {"", "ShoulderCorrection"},
};

// An invalid string becomes the empty key, so no std::string is ever built from a null buffer.
std::string NameKey(const ZuString& name)
{
    return name.IsValid() ? std::string(name.Buffer(), std::size_t(name.GetLen())) : std::string();
}

HostNode* HostRoot()
{
    Interface* main = GetCOREInterface();
    return main ? main->GetRootNode() : nullptr;
}

// The first node of each name from the host node down, in pre-order: what
// FindHostNodeByName answers, for many names at the cost of one walk.
std::unordered_map<std::string, HostNode*> IndexHostNames(HostNode* hostNode)
{
    std::unordered_map<std::string, HostNode*> index;
    // emplace leaves an existing key alone, which is what makes the first node of a name win.
    WalkHostSubtree(hostNode, [&index](HostNode* node) { index.emplace(node->GetName(), node); });
    return index;
}

// A link of the character already drives a bone the solver drives.
bool IsRiggedInHost(ZuMoxCharacter* character)
{
    std::unordered_map<std::string, HostNode*> index;
    // A flag of its own, since an index that came out empty must not be built again. A character
    // without links never costs a walk.
    bool indexed = false;
    for (int id = 0; id < eCharacterNodeCount; ++id) {
        ZuMoxCharacterLinkRecord link;
        if (!character->GetLinkRecord(id, &link) || !link.node)
            continue;
        if (!indexed) {
            index = IndexHostNames(HostRoot());
            indexed = true;
        }
        auto it = index.find(NameKey(link.node->GetNameWithoutPrefix()));
        if (it != index.end() && IsHostCharacterBone(it->second))
            return true;
    }
    return false;
}

// The result is dropped, and RunScriptText catches failures, so one failing line does not stop
// those after it.
void Run(const std::string& line)
{
    RunScriptText(line.c_str());
}

// (Matrix3 [x,y,z] [x,y,z] [x,y,z] [x,y,z]); false for a value that is not
// finite.
bool AppendMatrix(const Matrix3& m, std::string& out)
{
    out += "(Matrix3";
    for (const Point3& row : m.row) {
        const float components[3] = {row.x, row.y, row.z};
        for (int i = 0; i < 3; ++i) {
            out += i == 0 ? " [" : ",";
            // On failure the text is left half written, so the caller has to discard it.
            if (!ScriptNumber(double(components[i]), out))
                return false;
        }
        out += "]";
    }
    out += ")";
    return true;
}

void BuildCharacter(ZuMoxCharacter* character)
{
    // A name no literal can carry would leave the host a character it
    // cannot address.
    ZuString name(character->GetName());
    // Only the success of the conversion matters here; the text itself is not used. The test comes
    // before the script call, so a refused name creates nothing.
    std::string probe;
    if (!ScriptNameLiteral(name, probe))
        return;
    Value* made = RunScriptText("LBG_CreateNewLimbrig()");
    // Anything but a node, such as the undefined value of a failed script, ends the build.
    HostNode* host = made && made->Kind() == ValueKind::Node ? made->ToNode() : nullptr;
    if (!host)
        return;
    host->SetName(name.Buffer());
    std::string c;
    // The literal is made from the name read back from the host, so the lines below address the
    // node by the name it really has.
    if (!ScriptNameLiteral(host->GetName(), c))
        return;

    for (int id = 0; id < eCharacterNodeCount; ++id) {
        ZuMoxCharacterLinkRecord link;
        if (!character->GetLinkRecord(id, &link) || !link.node)
            continue;
        ZugeAffineMatrix offset;
        offset.SetFromTRS(link.translationOffset, link.rotationOffset, link.scalingOffset);
        Matrix3 pose;
        // Link offsets are in the scene's axes, while the script expects the host's.
        MoxToHostMatrix(offset, pose);
        const char* slot = GetCharacterBoneSlotName(id);
        if (!slot || !*slot)
            continue;
        // ScriptNameLiteral appends to the text it is given, so the line grows to the form
        // "<character>.Hips = <node>" and is run only if the name could be written.
        std::string line = c + "." + slot + " = ";
        if (ScriptNameLiteral(link.node->GetNameWithoutPrefix(), line))
            Run(line);
        // The pose is addressed by the numeric id, not by the slot name.
        line = c + ".setBoneInitialPose ";
        ScriptNumber(id, line);
        line += " ";
        if (AppendMatrix(pose, line))
            Run(line);
    }
    // Runs after the loop, when bones and initial poses are in place, and before the parameters
    // are set.
    Run(c + ".characterize true getTStance:false");

    const ZuCharacterParamValues* values = character->GetParamValues();
    std::vector<std::string> lines;
    for (int i = 0; i < ZuCharacterParamCount(); ++i) {
        const char* stem = GetCharacterParamScriptName(ZuCharacterParamGetName(i));
        if (!stem || !*stem)
            continue;
        // Three components are read whatever the type; for a single value
        // AppendCharacterParameterLines uses just the first.
        double components[3] = {values->GetValue(i, 0), values->GetValue(i, 1), values->GetValue(i, 2)};
        AppendCharacterParameterLines(c, stem, ZuCharacterParamGetValueType(i), values->GetMode(i), components,
                                      lines);
    }
    for (const std::string& line : lines)
        Run(line);
}

// Guards each value read back from a script, so a property that is missing or not numeric leaves
// the character's stored value untouched.
bool IsNumber(const Value* value)
{
    return value && (value->Kind() == ValueKind::Integer || value->Kind() == ValueKind::Float);
}

// The first scene node of each name without prefix from the node down, in
// pre-order: what FindSceneNodeByName answers, for one walk.
std::unordered_map<std::string, ZuMoxNode*> IndexSceneNames(ZuMoxNode* node)
{
    std::unordered_map<std::string, ZuMoxNode*> index;
    // Returning true keeps the walk going through the whole subtree.
    ZuMoxWalkSubtree(node, [&index](ZuMoxNode* n) {
        index.emplace(NameKey(n->GetNameWithoutPrefix()), n);
        return true;
    });
    return index;
}

// Fills a scene character from a host one. Bones are matched to scene nodes by name through the
// index the caller built, and a slot whose bone has no scene node of that name is left unlinked.
void ReadCharacter(HostNode* host, ZuMoxCharacter* character, const std::unordered_map<std::string, ZuMoxNode*>& nodes,
                   HostTime t)
{
    std::string n;
    if (!ScriptNameLiteral(host->GetName(), n))
        return;
    // The bone matrices below must be read between this call and the one that passes false, which
    // has to run on the way out. For that reason the loop skips slots with continue and never
    // returns early.
    Run(n + ".setInitialPose true");
    for (int id = 0; id < eCharacterNodeCount; ++id) {
        const char* slot = GetCharacterBoneSlotName(id);
        if (!slot || !*slot)
            continue;
        Value* assigned = RunScriptText((n + "." + slot).c_str());
        // No null test is needed on the value, since RunScriptText answers undefined in place of
        // null.
        HostNode* bone = assigned->Kind() == ValueKind::Node ? assigned->ToNode() : nullptr;
        if (!bone)
            continue;
        auto it = nodes.find(bone->GetName());
        if (it == nodes.end())
            continue;
        ZugeAffineMatrix pose;
        // The matrix is turned into the scene's axes before it is split into translation, rotation
        // and scaling, the reverse of what BuildCharacter does.
        HostToMoxMatrix(bone->GetNodeTM(t), pose);
        ZuMoxCharacterLinkRecord link;
        link.node = it->second;
        link.translationOffset = pose.GetTranslation();
        link.rotationOffset = pose.GetRotation();
        link.scalingOffset = pose.GetScaling();
        character->SetLinkRecord(id, link, true);
    }
    Run(n + ".setInitialPose false");

    ZuCharacterParamValues* values = character->GetParamValues();
    static const char* const suffixes[] = {"_x", "_y", "_z"};
    for (int i = 0; i < ZuCharacterParamCount(); ++i) {
        const char* stem = GetCharacterParamScriptName(ZuCharacterParamGetName(i));
        int type = ZuCharacterParamGetValueType(i);
        // Types 0 and 1 are the two that AppendCharacterParameterLines can write, so no others are
        // read.
        if (!stem || !*stem || (type != 0 && type != 1))
            continue;
        Value* mode = RunScriptText((n + "." + stem + "_Mode").c_str());
        if (IsNumber(mode))
            values->SetMode(i, mode->ToInteger());
        // Type 0 is one property named by the bare stem; type 1 is three. For the stem
        // Adv_Floor_Pivot and type 1 the names end in Adv_Floor_Pivot_x, _y and _z.
        for (int c = 0; c < (type == 0 ? 1 : 3); ++c) {
            Value* value = RunScriptText((n + "." + stem + (type == 0 ? "" : suffixes[c])).c_str());
            if (IsNumber(value))
                values->SetValue(i, value->ToFloat(), c);
        }
    }
}

}  // namespace

// Compiles and runs a script text and never answers null: empty results, text that gives no code
// and exceptions all come back as undefined. Null text is run as an empty string.
Value* RunScriptText(const char* text)
{
    ValueFrame frame;
    // The earlier frame is remembered and put back at the end, so a script that leads to another
    // call of this function nests correctly.
    frame.previous = GetValueFrame();
    SetValueFrame(&frame);
    Value* result = &undefined;
    init_thread_locals();
    push_alloc_frame();
    try {
        StringStream* stream = new StringStream(text ? text : "");
        // Each value is stored in the frame as soon as it exists, so the script system can still
        // reach it while later steps allocate.
        frame.values[0] = stream;
        Parser* parser = new Parser(GetCurrentOutput());
        frame.values[1] = parser;
        stream->Prepare();
        Value* code = parser->compile_all(stream);
        frame.values[2] = code;
        stream->Close();
        auto* compiled = dynamic_cast<CodeValue*>(code);
        Value* value = compiled ? compiled->Evaluate() : nullptr;
        // The result must outlive the allocation frame popped below, so it is made permanent while
        // that frame still stands.
        result = value ? value->make_heap_permanent() : &undefined;
    } catch (...) {
        // Swallowing the exception here ensures that the allocation frame is popped and the
        // previous value frame restored on this path too.
        result = &undefined;
    }
    pop_alloc_frame();
    SetValueFrame(frame.previous);
    return result ? result : &undefined;
}

// Null scenes count as having no characters, and the count is printed even when it is zero.
void BuildCharactersByScript(ZuMoxSceneContainer* scene)
{
    int count = scene ? scene->GetCharacterCount() : 0;
    GetCurrentOutput()->Print("Number of characters in the file %d\n", count);
    for (int i = 0; i < count; ++i) {
        ZuMoxCharacter* character = scene->GetCharacter(i);
        // The check looks at the host afresh for each character, so bones rigged by one built
        // earlier in this loop are seen.
        if (character && !IsRiggedInHost(character))
            BuildCharacter(character);
    }
}

void ReadCharactersFromHost(ZuMoxSceneContainer* scene)
{
    std::vector<HostNode*> hosts;
    CollectHostCharacterNodes(HostRoot(), hosts);
    GetCurrentOutput()->Print("Number of Limbrigs in the scene %d\n", int(hosts.size()));
    // Nothing is indexed or created unless there is a scene to fill and a character to read.
    if (!scene || hosts.empty())
        return;
    // Built once, before the loop, and shared by all the characters, so the scene is walked a
    // single time.
    std::unordered_map<std::string, ZuMoxNode*> nodes = IndexSceneNames(scene->GetRootNode());
    Interface* main = GetCOREInterface();
    // Without an interface the poses are read at time 0.
    HostTime t = main ? main->GetTime() : 0;
    for (HostNode* host : hosts) {
        ZuMoxCharacter* character = scene->GetCharacter(scene->CreateCharacter(host->GetName()));
        if (character)
            ReadCharacter(host, character, nodes, t);
    }
}

void CollectHostCharacterNodes(HostNode* hostNode, std::vector<HostNode*>& list)
{
    // Seeded with what the list already holds, so calls over overlapping subtrees add a node once.
    // New nodes follow the old ones in the order of the walk.
    std::unordered_set<HostNode*> listed(list.begin(), list.end());
    WalkHostSubtree(hostNode, [&](HostNode* node) {
        HostObject* object = node->GetObjectRef();
        if (object && object->GetInterface(hostid::SolverCharacter) && listed.insert(node).second)
            list.push_back(node);
    });
}

// An id outside the table gives null, which callers treat like an empty name and skip.
const char* GetCharacterBoneSlotName(int id)
{
    return id >= 0 && id < int(sizeof kBoneSlots / sizeof kBoneSlots[0]) ? kBoneSlots[id] : nullptr;
}

// Null means the name is null or not listed, an empty string that it is listed without a script
// property. Callers have to test for both.
const char* GetCharacterParamScriptName(const char* name)
{
    if (!name)
        return nullptr;
    for (const ParamScriptName& row : kParamScriptNames)
        if (std::strcmp(row.parameter, name) == 0)
            return row.stem;
    return nullptr;
}

// Appends the mode line first and then the values: two lines for type 0, four for type 1, none for
// other types. Existing lines are kept, so one list can gather several parameters.
void AppendCharacterParameterLines(const std::string& character, const char* stem, int valueType, int mode,
                                   const double values[3], std::vector<std::string>& lines)
{
    if (valueType != 0 && valueType != 1)
        return;
    std::string line = character + "." + stem + "_Mode = ";
    ScriptNumber(mode, line);
    lines.push_back(line);
    static const char* const suffixes[] = {"_x", "_y", "_z"};
    for (int i = 0; i < (valueType == 0 ? 1 : 3); ++i) {
        line = character + "." + stem + (valueType == 0 ? "" : suffixes[i]) + " = ";
        // A value that cannot be written as a number loses its line, while the mode and the other
        // components still go out.
        if (ScriptNumber(values[i], line))
            lines.push_back(line);
    }
}

// Takes a row-major matrix with the translation in its last row and drops the fourth column.
// Vectors are rows, so the axis matrix is multiplied from the right and turns (x, y, z) into (x,
// -z, y): (1, 2, 3) becomes (1, -3, 2).
void MoxToHostMatrix(const double m[16], Matrix3& out)
{
    Matrix3 rows(false);
    for (int r = 0; r < 4; ++r)
        rows.row[r] = Point3(float(m[4 * r]), float(m[4 * r + 1]), float(m[4 * r + 2]));
    Matrix3 zUp(false);
    zUp.row[0] = Point3(1.0f, 0.0f, 0.0f);
    zUp.row[1] = Point3(0.0f, 0.0f, 1.0f);
    zUp.row[2] = Point3(0.0f, -1.0f, 0.0f);
    out = rows * zUp;
}

// Undoes MoxToHostMatrix by turning (x, y, z) into (x, z, -y): (1, -3, 2) becomes (1, 2, 3) again.
// Change both axis matrices together or poses will not survive a round trip.
void HostToMoxMatrix(const Matrix3& m, double out[16])
{
    Matrix3 yUp(false);
    yUp.row[0] = Point3(1.0f, 0.0f, 0.0f);
    yUp.row[1] = Point3(0.0f, 0.0f, -1.0f);
    yUp.row[2] = Point3(0.0f, 1.0f, 0.0f);
    Matrix3 rows = m * yUp;
    for (int r = 0; r < 4; ++r) {
        out[4 * r] = rows.row[r].x;
        out[4 * r + 1] = rows.row[r].y;
        out[4 * r + 2] = rows.row[r].z;
        // Restores the fourth column that the host's matrix lacks: 0, 0, 0 and then 1 in the
        // translation row.
        out[4 * r + 3] = r == 3 ? 1.0 : 0.0;
    }
}

// Walks the tree on each call. For many names one index from IndexHostNames is cheaper and gives
// the same answers.
HostNode* FindHostNodeByName(HostNode* hostNode, const char* name)
{
    HostNode* found = nullptr;
    if (!name)
        return nullptr;
    WalkHostSubtree(hostNode, [&](HostNode* node) {
        if (std::strcmp(node->GetName(), name) == 0)
            found = node;
        // False ends the walk at the first match, so a later node of the same name cannot replace
        // it.
        return !found;
    });
    return found;
}

HostNode* FindHostNodeInScene(const char* name)
{
    return FindHostNodeByName(HostRoot(), name);
}

// Compares names without their prefix, so the name passed in must not carry one.
ZuMoxNode* FindSceneNodeByName(ZuMoxNode* node, const char* name)
{
    ZuMoxNode* found = nullptr;
    if (!name)
        return nullptr;
    ZuMoxWalkSubtree(node, [&](ZuMoxNode* n) {
        if (n->GetNameWithoutPrefix() == name)
            found = n;
        return !found;
    });
    return found;
}

// A null node, or a node without an object, is not a bone.
bool IsHostCharacterBone(HostNode* hostNode)
{
    HostObject* object = hostNode ? hostNode->GetObjectRef() : nullptr;
    return object && object->GetInterface(hostid::SolverBone) != nullptr;
}

}  // namespace moxsdk_2005_08_beta1

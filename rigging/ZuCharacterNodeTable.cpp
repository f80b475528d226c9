/*
 * Answers lookups over constant tables of character nodes, effectors and parameters, by group and
 * row, id, name or property. The node rows are spread over twelve groups; NodeIndex numbers them
 * through as positions, which PlaceAt turns back into a group and row, and keeps a table by id
 * beside a sorted index of names. Each index is built on first use and stays unchanged afterwards.
 * The Reference node stands outside the groups, so the lookups by id or name that return no group
 * handle it separately. Returned strings and rows point into the constant tables, and the caller
 * must not free them.
 */
#include "rigging/ZuCharacterNodeTable.h"

#include "rigging/ZuCharacterNameIndex.h"

#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

// Rows in ascending id order within each group.
const ZuCharacterNodeRow kGroup0[] = {
    {0, "Hips", 4000},
    {1, "LeftUpLeg", 4000},
    {2, "LeftLeg", 4000},
    {3, "LeftFoot", 4000},
    {5, "RightUpLeg", 4000},
    {6, "RightLeg", 4000},
    {7, "RightFoot", 4000},
    {9, "Spine", 4000},
    {12, "LeftArm", 4000},
    {13, "LeftForeArm", 4000},
    {14, "LeftHand", 4000},
    {16, "RightArm", 4000},
    {17, "RightForeArm", 4000},
    {18, "RightHand", 4000},
    {20, "Head", 4000},
};

// Holds five of the ids that kGroup0 skips: 4, 8, 11, 15 and 19. The sixth, 10, is in kGroup2. The
// two finger bases follow much later in the id range, so an id cannot be worked out from a row
// here.
const ZuCharacterNodeRow kGroup1[] = {
    {4, "LeftToeBase", 4000},
    {8, "RightToeBase", 4000},
    {11, "LeftShoulder", 4000},
    {15, "RightShoulder", 4000},
    {19, "Neck", 4000},
    {90, "LeftFingerBase", 4500},
    {91, "RightFingerBase", 4500},
};

// The ids are not one run: Spine1 has 10, while Spine2 to Spine9 have 29 to 36.
const ZuCharacterNodeRow kGroup2[] = {
    {10, "Spine1", 4000},
    {29, "Spine2", 4000},
    {30, "Spine3", 4000},
    {31, "Spine4", 4000},
    {32, "Spine5", 4000},
    {33, "Spine6", 4000},
    {34, "Spine7", 4000},
    {35, "Spine8", 4000},
    {36, "Spine9", 4000},
};

// These eight names also occur as parameter names in kParameterRows. The two tables have separate
// indexes, so a lookup in one never finds the other.
const ZuCharacterNodeRow kGroup3[] = {
    {21, "LeftUpLegRoll", 4000},
    {22, "LeftLegRoll", 4000},
    {23, "RightUpLegRoll", 4000},
    {24, "RightLegRoll", 4000},
    {25, "LeftArmRoll", 4000},
    {26, "LeftForeArmRoll", 4000},
    {27, "RightArmRoll", 4000},
    {28, "RightForeArmRoll", 4000},
};

// A group of one row, at position 39 when the rows of all groups are counted through.
const ZuCharacterNodeRow kGroup4[] = {
    {70, "HipsTranslation", 4000},
};

// Two runs of fifteen ids: rows 0 to 14 are 37 to 51 with version 4000, rows 15 to 29 are 101 to
// 115 with version 4500. The ids still ascend, but the joints of one finger are split between the
// runs: LeftHandThumb3 is row 2 and LeftHandThumb4 is row 16.
const ZuCharacterNodeRow kGroup5[] = {
    {37, "LeftHandThumb1", 4000},
    {38, "LeftHandThumb2", 4000},
    {39, "LeftHandThumb3", 4000},
    {40, "LeftHandIndex1", 4000},
    {41, "LeftHandIndex2", 4000},
    {42, "LeftHandIndex3", 4000},
    {43, "LeftHandMiddle1", 4000},
    {44, "LeftHandMiddle2", 4000},
    {45, "LeftHandMiddle3", 4000},
    {46, "LeftHandRing1", 4000},
    {47, "LeftHandRing2", 4000},
    {48, "LeftHandRing3", 4000},
    {49, "LeftHandPinky1", 4000},
    {50, "LeftHandPinky2", 4000},
    {51, "LeftHandPinky3", 4000},
    {101, "LeftInHandThumb", 4500},
    {102, "LeftHandThumb4", 4500},
    {103, "LeftInHandIndex", 4500},
    {104, "LeftHandIndex4", 4500},
    {105, "LeftInHandMiddle", 4500},
    {106, "LeftHandMiddle4", 4500},
    {107, "LeftInHandRing", 4500},
    {108, "LeftHandRing4", 4500},
    {109, "LeftInHandPinky", 4500},
    {110, "LeftHandPinky4", 4500},
    {111, "LeftInHandExtraFinger", 4500},
    {112, "LeftHandExtraFinger1", 4500},
    {113, "LeftHandExtraFinger2", 4500},
    {114, "LeftHandExtraFinger3", 4500},
    {115, "LeftHandExtraFinger4", 4500},
};

// Mirrors kGroup5 row by row, with each id 15 higher: LeftHandThumb1 is 37 and RightHandThumb1 is
// 52, LeftInHandThumb is 101 and RightInHandThumb is 116.
const ZuCharacterNodeRow kGroup6[] = {
    {52, "RightHandThumb1", 4000},
    {53, "RightHandThumb2", 4000},
    {54, "RightHandThumb3", 4000},
    {55, "RightHandIndex1", 4000},
    {56, "RightHandIndex2", 4000},
    {57, "RightHandIndex3", 4000},
    {58, "RightHandMiddle1", 4000},
    {59, "RightHandMiddle2", 4000},
    {60, "RightHandMiddle3", 4000},
    {61, "RightHandRing1", 4000},
    {62, "RightHandRing2", 4000},
    {63, "RightHandRing3", 4000},
    {64, "RightHandPinky1", 4000},
    {65, "RightHandPinky2", 4000},
    {66, "RightHandPinky3", 4000},
    {116, "RightInHandThumb", 4500},
    {117, "RightHandThumb4", 4500},
    {118, "RightInHandIndex", 4500},
    {119, "RightHandIndex4", 4500},
    {120, "RightInHandMiddle", 4500},
    {121, "RightHandMiddle4", 4500},
    {122, "RightInHandRing", 4500},
    {123, "RightHandRing4", 4500},
    {124, "RightInHandPinky", 4500},
    {125, "RightHandPinky4", 4500},
    {126, "RightInHandExtraFinger", 4500},
    {127, "RightHandExtraFinger1", 4500},
    {128, "RightHandExtraFinger2", 4500},
    {129, "RightHandExtraFinger3", 4500},
    {130, "RightHandExtraFinger4", 4500},
};

// The number in the name starts at 0, so it equals the row, and the id is 71 plus the row.
const ZuCharacterNodeRow kGroup7[] = {
    {71, "Props0", 4000},
    {72, "Props1", 4000},
    {73, "Props2", 4000},
    {74, "Props3", 4000},
    {75, "Props4", 4000},
};

// Six left and six right rows in blocks of three; the id is 76 plus the row, so
// GameModeParentRightKnee in row 4 is 80.
const ZuCharacterNodeRow kGroup8[] = {
    {76, "GameModeParentLeftHipRoll", 4000},
    {77, "GameModeParentLeftKnee", 4000},
    {78, "GameModeParentLeftKneeRoll", 4000},
    {79, "GameModeParentRightHipRoll", 4000},
    {80, "GameModeParentRightKnee", 4000},
    {81, "GameModeParentRightKneeRoll", 4000},
    {82, "GameModeParentLeftShoulderRoll", 4000},
    {83, "GameModeParentLeftElbow", 4000},
    {84, "GameModeParentLeftElbowRoll", 4000},
    {85, "GameModeParentRightShoulderRoll", 4000},
    {86, "GameModeParentRightElbow", 4000},
    {87, "GameModeParentRightElbowRoll", 4000},
};

// Continues the plain Neck, which is id 19 in kGroup1. The names count from 1, so Neck1 is row 0
// with id 92.
const ZuCharacterNodeRow kGroup9[] = {
    {92, "Neck1", 4500},
    {93, "Neck2", 4500},
    {94, "Neck3", 4500},
    {95, "Neck4", 4500},
    {96, "Neck5", 4500},
    {97, "Neck6", 4500},
    {98, "Neck7", 4500},
    {99, "Neck8", 4500},
    {100, "Neck9", 4500},
};

// Six blocks of five rows, an In row followed by the joints 1 to 4. The id is 131 plus the row:
// LeftFootIndex2 is row 7 and id 138.
const ZuCharacterNodeRow kGroup10[] = {
    {131, "LeftInFootThumb", 4500},
    {132, "LeftFootThumb1", 4500},
    {133, "LeftFootThumb2", 4500},
    {134, "LeftFootThumb3", 4500},
    {135, "LeftFootThumb4", 4500},
    {136, "LeftInFootIndex", 4500},
    {137, "LeftFootIndex1", 4500},
    {138, "LeftFootIndex2", 4500},
    {139, "LeftFootIndex3", 4500},
    {140, "LeftFootIndex4", 4500},
    {141, "LeftInFootMiddle", 4500},
    {142, "LeftFootMiddle1", 4500},
    {143, "LeftFootMiddle2", 4500},
    {144, "LeftFootMiddle3", 4500},
    {145, "LeftFootMiddle4", 4500},
    {146, "LeftInFootRing", 4500},
    {147, "LeftFootRing1", 4500},
    {148, "LeftFootRing2", 4500},
    {149, "LeftFootRing3", 4500},
    {150, "LeftFootRing4", 4500},
    {151, "LeftInFootPinky", 4500},
    {152, "LeftFootPinky1", 4500},
    {153, "LeftFootPinky2", 4500},
    {154, "LeftFootPinky3", 4500},
    {155, "LeftFootPinky4", 4500},
    {156, "LeftInFootExtraFinger", 4500},
    {157, "LeftFootExtraFinger1", 4500},
    {158, "LeftFootExtraFinger2", 4500},
    {159, "LeftFootExtraFinger3", 4500},
    {160, "LeftFootExtraFinger4", 4500},
};

// Mirrors kGroup10 row by row, with each id 30 higher: LeftFootIndex2 is 138 and RightFootIndex2
// is 168.
const ZuCharacterNodeRow kGroup11[] = {
    {161, "RightInFootThumb", 4500},
    {162, "RightFootThumb1", 4500},
    {163, "RightFootThumb2", 4500},
    {164, "RightFootThumb3", 4500},
    {165, "RightFootThumb4", 4500},
    {166, "RightInFootIndex", 4500},
    {167, "RightFootIndex1", 4500},
    {168, "RightFootIndex2", 4500},
    {169, "RightFootIndex3", 4500},
    {170, "RightFootIndex4", 4500},
    {171, "RightInFootMiddle", 4500},
    {172, "RightFootMiddle1", 4500},
    {173, "RightFootMiddle2", 4500},
    {174, "RightFootMiddle3", 4500},
    {175, "RightFootMiddle4", 4500},
    {176, "RightInFootRing", 4500},
    {177, "RightFootRing1", 4500},
    {178, "RightFootRing2", 4500},
    {179, "RightFootRing3", 4500},
    {180, "RightFootRing4", 4500},
    {181, "RightInFootPinky", 4500},
    {182, "RightFootPinky1", 4500},
    {183, "RightFootPinky2", 4500},
    {184, "RightFootPinky3", 4500},
    {185, "RightFootPinky4", 4500},
    {186, "RightInFootExtraFinger", 4500},
    {187, "RightFootExtraFinger1", 4500},
    {188, "RightFootExtraFinger2", 4500},
    {189, "RightFootExtraFinger3", 4500},
    {190, "RightFootExtraFinger4", 4500},
};

// A view of one group's array. It keeps the length, which a bare pointer to the rows would lose.
struct Group
{
    const ZuCharacterNodeRow* mRows;
    int mCount;
};

// Takes the array by reference so that the compiler deduces its length; a row added to a group is
// counted without a number to update here.
template <int Count>
constexpr Group GroupOf(const ZuCharacterNodeRow (&rows)[Count])
{
    return Group{rows, Count};
}

// The place in this list is the group number that callers pass and get back, so reordering it
// would renumber the groups. It also fixes the positions: group 0 has positions 0 to 14, group 1
// has 15 to 21, and group 11 ends at 185.
const Group kGroups[eCharacterGroupCount] = {
    GroupOf(kGroup0), GroupOf(kGroup1), GroupOf(kGroup2), GroupOf(kGroup3), GroupOf(kGroup4),  GroupOf(kGroup5),
    GroupOf(kGroup6), GroupOf(kGroup7), GroupOf(kGroup8), GroupOf(kGroup9), GroupOf(kGroup10), GroupOf(kGroup11),
};

// Sum of the twelve group sizes: 15 + 7 + 9 + 8 + 1 + 30 + 30 + 5 + 12 + 9 + 30 + 30. It has to
// follow when rows are added or removed. With too small a value the last positions would get no
// entry in the name index; with too large a value PlaceAt finds no row for the surplus and the
// index leaves it out.
constexpr int kGroupRowCount = 186;
// No group row uses this id or the name below, so lookups that return a group and row fail for it.
// The lookups by id or name alone test for it after the groups have given nothing.
const int kReferenceId = 67;
const char* const kReferenceName = "Reference";
const int kReferenceVersion = 4000;

// The place in this list is the effector index that GetEffectorName takes and GetEffectorIndex
// returns, so LeftWristEffector is 3. Inserting a name shifts the indexes of those behind it.
const char* const kEffectorNames[eCharacterEffectorCount] = {
    "HipsEffector",
    "LeftAnkleEffector",
    "RightAnkleEffector",
    "LeftWristEffector",
    "RightWristEffector",
    "LeftKneeEffector",
    "RightKneeEffector",
    "LeftElbowEffector",
    "RightElbowEffector",
    "ChestOriginEffector",
    "ChestEndEffector",
    "LeftFootEffector",
    "RightFootEffector",
    "LeftShoulderEffector",
    "RightShoulderEffector",
    "HeadEffector",
    "LeftHipEffector",
    "RightHipEffector",
    "LeftHandEffector",
    "RightHandEffector",
    "LeftHandThumbEffector",
    "LeftHandIndexEffector",
    "LeftHandMiddleEffector",
    "LeftHandRingEffector",
    "LeftHandPinkyEffector",
    "LeftHandExtraFingerEffector",
    "RightHandThumbEffector",
    "RightHandIndexEffector",
    "RightHandMiddleEffector",
    "RightHandRingEffector",
    "RightHandPinkyEffector",
    "RightHandExtraFingerEffector",
    "LeftFootThumbEffector",
    "LeftFootIndexEffector",
    "LeftFootMiddleEffector",
    "LeftFootRingEffector",
    "LeftFootPinkyEffector",
    "LeftFootExtraFingerEffector",
    "RightFootThumbEffector",
    "RightFootIndexEffector",
    "RightFootMiddleEffector",
    "RightFootRingEffector",
    "RightFootPinkyEffector",
    "RightFootExtraFingerEffector",
};

// Ties a parameter name to the properties that hold it. One of the two properties may be null, as
// for Posture or ForceActorSpace, but no row lacks both. The names need not agree: Mirror belongs
// to MirrorMode. The last number tells apart rows that share a property, as HipsTOffsetX,
// HipsTOffsetY and HipsTOffsetZ do with 0, 1 and 2 on HipsTOffset. The place in the table is the
// index GetCharacterParameterRow takes.
const ZuCharacterParameterRow kParameterRows[eCharacterParameterRowCount] = {
    {"PullIterationCount", nullptr, "PullIterationCount", 0},
    {"Posture", nullptr, "Posture", 0},
    {"ForceActorSpace", "ForceActorSpace", nullptr, 0},
    {"ScaleCompensation", "ScaleCompensationMode", "ScaleCompensation", 0},
    {"HipsHeightCompensation", "HipsHeightCompensationMode", "HipsHeightCompensation", 0},
    {"AnkleHeightCompensation", "AnkleHeightCompensationMode", "AnkleHeightCompensation", 0},
    {"AnkleProximityCompensation", "AnkleProximityCompensationMode", "AnkleProximityCompensation", 0},
    {"MassCenterCompensation", nullptr, "MassCenterCompensation", 0},
    {"ApplyLimits", "ApplyLimits", nullptr, 0},
    {"ChestReduction", nullptr, "ChestReduction", 0},
    {"CollarReduction", nullptr, "CollarReduction", 0},
    {"NeckReduction", nullptr, "NeckReduction", 0},
    {"HeadReduction", nullptr, "HeadReduction", 0},
    {"ParamFootContactStiffness", nullptr, "FootContactStiffness", 0},
    {"ParamHandContactStiffness", nullptr, "HandContactStiffness", 0},
    {"ParamFootFingerContactRollStiffness", nullptr, "FootFingerContactRollStiffness", 0},
    {"ParamHandFingerContactRollStiffness", nullptr, "HandFingerContactRollStiffness", 0},
    {"ReachActorLeftAnkle", nullptr, "ReachActorLeftAnkle", 0},
    {"ReachActorRightAnkle", nullptr, "ReachActorRightAnkle", 0},
    {"ReachActorLeftKnee", nullptr, "ReachActorLeftKnee", 0},
    {"ReachActorRightKnee", nullptr, "ReachActorRightKnee", 0},
    {"ReachActorChest", nullptr, "ReachActorChest", 0},
    {"ReachActorHead", nullptr, "ReachActorHead", 0},
    {"ReachActorLeftWrist", nullptr, "ReachActorLeftWrist", 0},
    {"ReachActorRightWrist", nullptr, "ReachActorRightWrist", 0},
    {"ReachActorLeftElbow", nullptr, "ReachActorLeftElbow", 0},
    {"ReachActorRightElbow", nullptr, "ReachActorRightElbow", 0},
    {"ReachActorRightFingerBase", nullptr, "ReachActorRightFingerBase", 0},
    {"ReachActorLeftFingerBase", nullptr, "ReachActorLeftFingerBase", 0},
    {"ReachActorRightToesBase", nullptr, "ReachActorRightToesBase", 0},
    {"ReachActorLeftToesBase", nullptr, "ReachActorLeftToesBase", 0},
    {"ReachActorRightFingerBaseRotation", nullptr, "ReachActorRightFingerBaseRotation", 0},
    {"ReachActorLeftFingerBaseRotation", nullptr, "ReachActorLeftFingerBaseRotation", 0},
    {"ReachActorRightToesBaseRotation", nullptr, "ReachActorRightToesBaseRotation", 0},
    {"ReachActorLeftToesBaseRotation", nullptr, "ReachActorLeftToesBaseRotation", 0},
    {"ReachActorLeftAnkleRotationRotation", nullptr, "ReachActorLeftAnkleRotation", 0},
    {"ReachActorRightAnkleRotation", nullptr, "ReachActorRightAnkleRotation", 0},
    {"ReachActorHeadRotation", nullptr, "ReachActorHeadRotation", 0},
    {"ReachActorLeftWristRotation", nullptr, "ReachActorLeftWristRotation", 0},
    {"ReachActorRightWristRotation", nullptr, "ReachActorRightWristRotation", 0},
    {"ReachActorChestRotation", nullptr, "ReachActorChestRotation", 0},
    {"ReachActorLowerChestRotation", nullptr, "ReachActorLowerChestRotation", 0},
    {"HipsTOffsetX", nullptr, "HipsTOffset", 0},
    {"HipsTOffsetY", nullptr, "HipsTOffset", 1},
    {"HipsTOffsetZ", nullptr, "HipsTOffset", 2},
    {"ChestTOffsetX", nullptr, "ChestTOffset", 0},
    {"ChestTOffsetY", nullptr, "ChestTOffset", 1},
    {"ChestTOffsetZ", nullptr, "ChestTOffset", 2},
    {"LeftUpLegRoll", "LeftUpLegRollMode", "LeftUpLegRoll", 0},
    {"LeftLegRoll", "LeftLegRollMode", "LeftLegRoll", 0},
    {"RightUpLegRoll", "RightUpLegRollMode", "RightUpLegRoll", 0},
    {"RightLegRoll", "RightLegRollMode", "RightLegRoll", 0},
    {"LeftArmRoll", "LeftArmRollMode", "LeftArmRoll", 0},
    {"LeftForeArmRoll", "LeftForeArmRollMode", "LeftForeArmRoll", 0},
    {"RightArmRoll", "RightArmRollMode", "RightArmRoll", 0},
    {"RightForeArmRoll", "RightForeArmRollMode", "RightForeArmRoll", 0},
    {"FloorContact", "FootFloorContact", nullptr, 0},
    {"AutomaticToes", "FootAutomaticToes", nullptr, 0},
    {"RollExtractionMode", nullptr, "RollExtractionMode", 0},
    {"FloorPivot", nullptr, "FootFloorPivot", 0},
    {"FootBottomToAnkle", nullptr, "FootBottomToAnkle", 0},
    {"FootBackToAnkle", nullptr, "FootBackToAnkle", 0},
    {"FootMiddleToAnkle", nullptr, "FootMiddleToAnkle", 0},
    {"FootFrontToMiddle", nullptr, "FootFrontToMiddle", 0},
    {"FootInToAnkle", nullptr, "FootInToAnkle", 0},
    {"FootOutToAnkle", nullptr, "FootOutToAnkle", 0},
    {"ContactSize", nullptr, "FootContactSize", 0},
    {"HandFloorContact", "HandFloorContact", nullptr, 0},
    {"AutomaticFingers", "HandAutomaticFingers", nullptr, 0},
    {"HandFloorPivot", nullptr, "HandFloorPivot", 0},
    {"HandBottomToWrist", nullptr, "HandBottomToWrist", 0},
    {"HandBackToWrist", nullptr, "HandBackToWrist", 0},
    {"HandMiddleToWrist", nullptr, "HandMiddleToWrist", 0},
    {"HandFrontToMiddle", nullptr, "HandFrontToMiddle", 0},
    {"HandInToWrist", nullptr, "HandInToWrist", 0},
    {"HandOutToWrist", nullptr, "HandOutToWrist", 0},
    {"HandContactSize", nullptr, "HandContactSize", 0},
    {"LeftHandThumbTip", nullptr, "LeftHandThumbTip", 0},
    {"LeftHandIndexTip", nullptr, "LeftHandIndexTip", 0},
    {"LeftHandMiddleTip", nullptr, "LeftHandMiddleTip", 0},
    {"LeftHandRingTip", nullptr, "LeftHandRingTip", 0},
    {"LeftHandPinkyTip", nullptr, "LeftHandPinkyTip", 0},
    {"LeftHandExtraFingerTip", nullptr, "LeftHandExtraFingerTip", 0},
    {"RightHandThumbTip", nullptr, "RightHandThumbTip", 0},
    {"RightHandIndexTip", nullptr, "RightHandIndexTip", 0},
    {"RightHandMiddleTip", nullptr, "RightHandMiddleTip", 0},
    {"RightHandRingTip", nullptr, "RightHandRingTip", 0},
    {"RightHandPinkyTip", nullptr, "RightHandPinkyTip", 0},
    {"RightHandExtraFingerTip", nullptr, "RightHandExtraFingerTip", 0},
    {"LeftFootThumbTip", nullptr, "LeftFootThumbTip", 0},
    {"LeftFootIndexTip", nullptr, "LeftFootIndexTip", 0},
    {"LeftFootMiddleTip", nullptr, "LeftFootMiddleTip", 0},
    {"LeftFootRingTip", nullptr, "LeftFootRingTip", 0},
    {"LeftFootPinkyTip", nullptr, "LeftFootPinkyTip", 0},
    {"LeftFootExtraFingerTip", nullptr, "LeftFootExtraFingerTip", 0},
    {"RightFootThumbTip", nullptr, "RightFootThumbTip", 0},
    {"RightFootIndexTip", nullptr, "RightFootIndexTip", 0},
    {"RightFootMiddleTip", nullptr, "RightFootMiddleTip", 0},
    {"RightFootRingTip", nullptr, "RightFootRingTip", 0},
    {"RightFootPinkyTip", nullptr, "RightFootPinkyTip", 0},
    {"RightFootExtraFingerTip", nullptr, "RightFootExtraFingerTip", 0},
    {"FingerSolving", "FingerSolving", nullptr, 0},
    {"FootFingerContact", "FootFingerContact", nullptr, 0},
    {"FootContactType", nullptr, "FootContactType", 0},
    {"FootFingerContactMode", nullptr, "FootFingerContactMode", 0},
    {"HandFingerContact", "HandFingerContact", nullptr, 0},
    {"HandContactType", nullptr, "HandContactType", 0},
    {"HandFingerContactMode", nullptr, "HandFingerContactMode", 0},
    {"CtrlPullLeftToeBase", nullptr, "CtrlPullLeftToeBase", 0},
    {"CtrlPullLeftFoot", nullptr, "CtrlPullLeftFoot", 0},
    {"CtrlPullLeftKnee", nullptr, "CtrlPullLeftKnee", 0},
    {"CtrlPullRightToeBase", nullptr, "CtrlPullRightToeBase", 0},
    {"CtrlPullRightFoot", nullptr, "CtrlPullRightFoot", 0},
    {"CtrlPullRightKnee", nullptr, "CtrlPullRightKnee", 0},
    {"CtrlPullLeftFingerBase", nullptr, "CtrlPullLeftFingerBase", 0},
    {"CtrlPullLeftHand", nullptr, "CtrlPullLeftHand", 0},
    {"CtrlPullLeftElbow", nullptr, "CtrlPullLeftElbow", 0},
    {"CtrlPullRightFingerBase", nullptr, "CtrlPullRightFingerBase", 0},
    {"CtrlPullRightHand", nullptr, "CtrlPullRightHand", 0},
    {"CtrlPullRightElbow", nullptr, "CtrlPullRightElbow", 0},
    {"CtrlChestPullLeftHand", nullptr, "CtrlChestPullLeftHand", 0},
    {"CtrlChestPullRightHand", nullptr, "CtrlChestPullRightHand", 0},
    {"CtrlPullHead", nullptr, "CtrlPullHead", 0},
    {"CtrlResistHipsPosition", nullptr, "CtrlResistHipsPosition", 0},
    {"CtrlEnforceGravity", nullptr, "CtrlEnforceGravity", 0},
    {"CtrlResistHipsOrientation", nullptr, "CtrlResistHipsOrientation", 0},
    {"CtrlResistChestPosition", nullptr, "CtrlResistChestPosition", 0},
    {"CtrlResistChestOrientation", nullptr, "CtrlResistChestOrientation", 0},
    {"CtrlResistLeftCollar", nullptr, "CtrlResistLeftCollar", 0},
    {"CtrlResistRightCollar", nullptr, "CtrlResistRightCollar", 0},
    {"CtrlResistLeftKnee", nullptr, "CtrlResistLeftKnee", 0},
    {"CtrlResistMaximumExtensionLeftKnee", nullptr, "CtrlResistMaximumExtensionLeftKnee", 0},
    {"CtrlResistCompressionFactorLeftKnee", nullptr, "CtrlResistCompressionFactorLeftKnee", 0},
    {"CtrlResistRightKnee", nullptr, "CtrlResistRightKnee", 0},
    {"CtrlResistMaximumExtensionRightKnee", nullptr, "CtrlResistMaximumExtensionRightKnee", 0},
    {"CtrlResistCompressionFactorRightKnee", nullptr, "CtrlResistCompressionFactorRightKnee", 0},
    {"CtrlResistLeftElbow", nullptr, "CtrlResistLeftElbow", 0},
    {"CtrlResistMaximumExtensionLeftElbow", nullptr, "CtrlResistMaximumExtensionLeftElbow", 0},
    {"CtrlResistCompressionFactorLeftElbow", nullptr, "CtrlResistCompressionFactorLeftElbow", 0},
    {"CtrlResistRightElbow", nullptr, "CtrlResistRightElbow", 0},
    {"CtrlResistMaximumExtensionRightElbow", nullptr, "CtrlResistMaximumExtensionRightElbow", 0},
    {"CtrlResistCompressionFactorRightElbow", nullptr, "CtrlResistCompressionFactorRightElbow", 0},
    {"ParamCtrlSpineStiffness", nullptr, "CtrlSpineStiffness", 0},
    {"ParamCtrlNeckStiffness", nullptr, "CtrlNeckStiffness", 0},
    {"Mirror", "MirrorMode", nullptr, 0},
    {"ShoulderCorrection", nullptr, "ShoulderCorrection", 0},
    {"LeftKneeKillPitch", "LeftKneeKillPitch", nullptr, 0},
    {"RightKneeKillPitch", "RightKneeKillPitch", nullptr, 0},
    {"LeftElbowKillPitch", "LeftElbowKillPitch", nullptr, 0},
    {"RightElbowKillPitch", "RightElbowKillPitch", nullptr, 0},
    {"HipsTranslationMode", nullptr, "HipsTranslationMode", 0},
    {"WriteReference", "WriteReference", nullptr, 0},
    {"SyncMode", "SyncMode", nullptr, 0},
    {"Damping", nullptr, "Damping", 0},
    {"Orientation", "OrientationDampingMode", "OrientationDamping", 0},
    {"Displacement", "DisplacementDampingMode", "DisplacementDamping", 0},
    {"DisplacementMemory", "DisplacementMemoryMode", "DisplacementMemory", 0},
    {"HipsDisplacementDamping", "HipsDisplacementDampingMode", "HipsDisplacementDamping", 0},
    {"AnkleDisplacementDamping", "AnkleDisplacementDampingMode", "AnkleDisplacementDamping", 0},
    {"WristDisplacementDamping", "WristDisplacementDampingMode", "WristDisplacementDamping", 0},
    {"Stabilization", nullptr, "Stabilization", 0},
    {"AnkleStabilizationTime", "AnkleStabilizationTimeMode", "AnkleStabilizationTime", 0},
    {"AnkleStabilizationPerimeter", "AnkleStabilizationPerimeterMode", "AnkleStabilizationPerimeter", 0},
    {"AnkleStabilizationAngularPerimeter", "AnkleStabilizationAngularPerimeterMode", "AnkleStabilizationAngularPerimeter", 0},
    {"AnkleStabilizationFloorProximity", "AnkleStabilizationFloorProximityMode", "AnkleStabilizationFloorProximity", 0},
    {"AnkleStabilizationDamping", "AnkleStabilizationDampingMode", "AnkleStabilizationDamping", 0},
    {"AnkleStabilizationRecoveryTime", "AnkleStabilizationRecoveryTimeMode", "AnkleStabilizationRecoveryTime", 0},
    {"ContactBehaviour", nullptr, "ContactBehaviour", 0},
};

// The one place where a group and row are checked together; the getters and the index rely on its
// null for a pair that does not exist, including the -1, -1 of an empty Place.
const ZuCharacterNodeRow* RowAt(int group, int row)
{
    // The group is tested first, so kGroups is not read with a group outside its range when the
    // row is compared with the count.
    if (group < 0 || group >= eCharacterGroupCount || row < 0 || row >= kGroups[group].mCount)
        return nullptr;
    return &kGroups[group].mRows[row];
}

// Reads one member of a row through a member pointer, so the three group getters share the same
// range check and differ only in the member and the value for a missing row. They name T
// themselves, because a missing value of nullptr would otherwise be deduced as a different type
// from the member's.
template <class T>
T FieldOf(int group, int row, T ZuCharacterNodeRow::*field, T missing)
{
    const ZuCharacterNodeRow* found = RowAt(group, row);
    return found ? found->*field : missing;
}

// The group and row of a node. The default of -1 in both stands for no place, and RowAt answers it
// with null.
struct Place
{
    int mGroup = -1;
    int mRow = -1;
};

// The position-th group row, counted in group and row order.
Place PlaceAt(int position)
{
    // Takes off each group's size until the rest falls inside a group. Position 20 is beyond the
    // 15 rows of group 0, which leaves 5; group 1 has 7 rows, so the answer is group 1, row 5,
    // LeftFingerBase. A negative position skips the loop.
    for (int group = 0; group < eCharacterGroupCount && position >= 0; ++group) {
        if (position < kGroups[group].mCount)
            return Place{group, position};
        position -= kGroups[group].mCount;
    }
    // Reached for a negative position or one past the last row, such as 186.
    return Place{};
}

// Where each id stands, and the names of the group rows by position: made
// once, on first use, from the groups themselves.
struct NodeIndex
{
    // Indexed by id. Ids without a group row, such as 67, keep the -1, -1 that Place starts with.
    Place mById[eCharacterNodeCount];
    // The row number kept in an entry is the position over all groups, not the row within a group,
    // so users have to pass it through PlaceAt.
    ZuCharacterNameIndexTemplate<kGroupRowCount> mNames;

    // The names are collected in position order before the body fills the id table. The two steps
    // do not depend on each other, as both read only the constant groups.
    NodeIndex()
        : mNames(kGroupRowCount, [](int position) {
              Place place = PlaceAt(position);
              const ZuCharacterNodeRow* row = RowAt(place.mGroup, place.mRow);
              // A position without a row gives null, which the name index leaves out.
              return row ? row->mName : nullptr;
          })
    {
        // Runs over the groups and over the rows within each from last to first, so that the
        // earliest row is written last.
        for (int group = eCharacterGroupCount - 1; group >= 0; --group)
            for (int row = kGroups[group].mCount - 1; row >= 0; --row) {
                int id = kGroups[group].mRows[row].mId;
                // Filled backwards, so the first row of an id wins.
                if (id >= 0 && id < eCharacterNodeCount)
                    mById[id] = Place{group, row};
            }
    }
};

// The only access to the index. A static local is built by the first caller, and the language
// makes other threads wait until it is complete; later calls just return the reference.
const NodeIndex& Nodes()
{
    static const NodeIndex index;
    return index;
}

// Null for an id outside the table and for one that no group holds. The Reference id 67 is among
// these, so callers that support it have to test for it themselves.
const ZuCharacterNodeRow* RowOfId(int id)
{
    if (id < 0 || id >= eCharacterNodeCount)
        return nullptr;
    const Place& place = Nodes().mById[id];
    // An unused id yields -1, -1 here, which RowAt turns into null.
    return RowAt(place.mGroup, place.mRow);
}

} // namespace

// Node table

int GetCharacterGroupCount(int group)
{
    // A group that does not exist counts as empty, so a loop over its rows ends at once.
    return group >= 0 && group < eCharacterGroupCount ? kGroups[group].mCount : 0;
}

int GetCharacterGroupNodeId(int group, int row)
{
    // The missing value is -1 because 0 is a real id, that of Hips.
    return FieldOf<int>(group, row, &ZuCharacterNodeRow::mId, -1);
}

const char* GetCharacterGroupNodeName(int group, int row)
{
    // Null for a row that does not exist; otherwise a string that lives as long as the tables.
    return FieldOf<const char*>(group, row, &ZuCharacterNodeRow::mName, nullptr);
}

int GetCharacterGroupNodeVersion(int group, int row)
{
    // The rows carry 4000 or 4500, so 0 cannot be mistaken for a row's version.
    return FieldOf<int>(group, row, &ZuCharacterNodeRow::mVersion, 0);
}

// With upToGroup set, group is an input as well as an output: only the groups from 0 up to and
// including it are accepted. Starting with group 1, Neck is found at group 1, row 4, but Spine1 is
// refused because it is in group 2. With upToGroup false the incoming group is ignored. On failure
// group and row keep their values.
bool FindCharacterGroupRowByName(const char* name, bool upToGroup, int& group, int& row)
{
    // The number of groups accepted, taken before group is overwritten: none for a negative group,
    // group + 1 within the range, and all of them for a larger one, where adding 1 would serve no
    // purpose.
    int searched = upToGroup ? (group < 0 ? 0 : group < eCharacterGroupCount ? group + 1 : eCharacterGroupCount)
                             : eCharacterGroupCount;
    const NodeIndex& nodes = Nodes();
    // Entries of the same name come in position order, and so in group order, which makes the
    // first accepted one the match in the lowest group. For a null name Begin equals End and the
    // loop does not run.
    for (auto* entry = nodes.mNames.Begin(name); entry != nodes.mNames.End(name); ++entry) {
        // The entry holds a position: for LeftArm it is 8, which is group 0, row 8.
        Place place = PlaceAt(entry->mRow);
        if (place.mGroup < searched) {
            group = place.mGroup;
            row = place.mRow;
            return true;
        }
    }
    return false;
}

// Finds group rows only, so the Reference id 67 gives false. On failure group and row are left as
// they were.
bool FindCharacterGroupRowByNodeId(int id, int& group, int& row)
{
    if (!RowOfId(id))
        return false;
    // RowOfId has already shown that the id is in range and has a row, so the table can be read
    // without a further check.
    group = Nodes().mById[id].mGroup;
    row = Nodes().mById[id].mRow;
    return true;
}

// Tries the groups first, then the Reference node. The name is left untouched when the id is
// unknown, so the caller has to look at the result before using it.
bool GetCharacterNodeName(int id, const char*& name)
{
    if (const ZuCharacterNodeRow* found = RowOfId(id))
        name = found->mName;
    else if (id == kReferenceId)
        name = kReferenceName;
    else
        return false;
    return true;
}

// Follows the same order as GetCharacterNodeName. The version goes to tag, which keeps its value
// when the id is unknown.
bool GetCharacterNodeVersion(int id, int& tag)
{
    if (const ZuCharacterNodeRow* found = RowOfId(id))
        tag = found->mVersion;
    else if (id == kReferenceId)
        tag = kReferenceVersion;
    else
        return false;
    return true;
}

// The inverse of GetCharacterNodeName: LeftArm gives 12 and Reference gives 67. The comparison is
// exact, including upper and lower case. A null or unknown name returns false and leaves id as it
// was.
bool GetCharacterNodeIdFromName(const char* name, int& id)
{
    // Start values only; with upToGroup false the search does not read them, and both are set
    // before it returns true.
    int group = 0;
    int row = 0;
    // The search has just returned this group and row, so RowAt cannot give null here.
    if (FindCharacterGroupRowByName(name, false, group, row))
        id = RowAt(group, row)->mId;
    else if (name && std::strcmp(name, kReferenceName) == 0)
        id = kReferenceId;
    else
        return false;
    return true;
}

// Effectors

const char* GetEffectorName(int index)
{
    // Null for an index outside the table, negative ones included.
    return index >= 0 && index < eCharacterEffectorCount ? kEffectorNames[index] : nullptr;
}

int GetEffectorIndex(const char* name)
{
    // Built on the first call and kept, so later calls cost only a binary search. The row numbers
    // in it are the effector indexes themselves.
    static const ZuCharacterNameIndexTemplate<eCharacterEffectorCount> index(eCharacterEffectorCount,
                                                                            [](int i) { return kEffectorNames[i]; });
    // Gives -1 for a null or unknown name, since 0 is the index of HipsEffector.
    return index.Find(name);
}

// Parameter rows

const ZuCharacterParameterRow* GetCharacterParameterRow(int index)
{
    // The row belongs to the constant table; an index outside it gives null, so a caller can count
    // up until null appears.
    return index >= 0 && index < eCharacterParameterRowCount ? &kParameterRows[index] : nullptr;
}

// Goes from a parameter name to its properties. HipsTOffsetY gives the value property HipsTOffset,
// no mode property and component 1. Success does not mean that both properties exist: either can
// come back null, and the caller has to test them. An unknown or null name leaves the three
// outputs unchanged.
bool FindCharacterParameterProperties(const char* parameterName, const char*& valueProperty,
                                      const char*& modeProperty, int& component)
{
    static const ZuCharacterNameIndexTemplate<eCharacterParameterRowCount> index(
        eCharacterParameterRowCount, [](int i) { return kParameterRows[i].mParameterName; });
    int found = index.Find(parameterName);
    if (found < 0)
        return false;
    valueProperty = kParameterRows[found].mValueProperty;
    modeProperty = kParameterRows[found].mModeProperty;
    component = kParameterRows[found].mComponent;
    return true;
}

// Goes from a property back to its parameter, whether the name is a mode or a value property. The
// component has to match as well: HipsTOffset with 2 gives HipsTOffsetZ, while a mode property is
// found only with 0, the component of every row that has one. Unlike the other lookups it changes
// its output on failure, setting parameterName to null.
bool FindCharacterParameterByProperty(const char*& parameterName, const char* propertyName, int component)
{
    // Each row under its mode property (even entries) and its value
    // property (odd entries), so that a row's entries keep the row order.
    static const ZuCharacterNameIndexTemplate<2 * eCharacterParameterRowCount> index(
        2 * eCharacterParameterRowCount, [](int i) {
            // Two entries share a row: 6 and 7 both belong to row 3, where 6 gives
            // ScaleCompensationMode and 7 gives ScaleCompensation. A null property adds no entry,
            // but the numbers of the others stay the same because they come from i.
            const ZuCharacterParameterRow& row = kParameterRows[i / 2];
            return i % 2 == 0 ? row.mModeProperty : row.mValueProperty;
        });
    // Several rows can share a property, so all entries of the name are tried. HipsTOffset stands
    // under 85, 87 and 89, which halve to rows 42, 43 and 44; the component picks one of them.
    for (auto* entry = index.Begin(propertyName); entry != index.End(propertyName); ++entry) {
        const ZuCharacterParameterRow& row = kParameterRows[entry->mRow / 2];
        if (row.mComponent == component) {
            parameterName = row.mParameterName;
            return true;
        }
    }
    // Reached for a null or unknown property, and also for a known one that has no row with this
    // component, such as HipsTOffset with 3.
    parameterName = nullptr;
    return false;
}

} // namespace moxsdk_2005_08_beta1

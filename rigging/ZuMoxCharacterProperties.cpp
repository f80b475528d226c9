/*
 * Publishes a character's solver parameters, node links and inputs as properties of its holder.
 * The table kRows drives it: DeclareRow turns each row into a typed member at compile time and
 * records it in m_rows by row number. Values move two ways: a setter goes through Store into
 * m_stored and on into the character's parameter block, and SyncFromCharacterParameters brings the
 * block back into the properties without writing to it. Connections arrive in NotifyConnect, which
 * loads a control set from its plug or lets NotifyLink update the character's link. m_character
 * may be null, which turns off whatever needs the character.
 */
#include "rigging/ZuMoxCharacterProperties.h"

#include "base/ZuString.h"
#include "objects/ZuPropertyObjectList.h"
#include "rigging/ZuCharacterNodeTable.h"
#include "rigging/ZuMoxCharacter.h"
#include "rigging/ZuMoxControlSetPlug.h"

#include <climits>
#include <cmath>

namespace moxsdk_2005_08_beta1 {

namespace {

// The type decides which member array holds the row's property: m_switches, m_numbers, m_vectors
// or m_choices. DeclareRow picks the array and SlotOf the place in it.
enum ERowType
{
    eBool,
    eNumber,
    eVector,
    eChoice,
};

// What the setter of a row does: none at all (read-only), store the value,
// or store it and write it into the block as the mode or the value of the
// parameter, clamped first.
enum ESetter
{
    // The property is flagged in DeclareRow; SyncFromCharacterParameters can still change its
    // value, silently.
    eReadOnly,
    // Declared without accessors, so the property keeps the value itself and a change does not
    // pass through Store. ScaleCompensation, for instance, takes its value from parameter 3 but
    // does not write it back.
    eStoreOnly,
    eWriteMode,
    eWriteValue,
    // The bounds are mMin and mMax, so a row with this setter needs real ones: left at 0.0 and
    // 0.0, every value would be stored as 0.0.
    eWriteClamped,
};

// Which half of the parameter a row shows. One parameter can serve two rows: ScaleCompensation
// shows the value of parameter 3 and ScaleCompensationMode its mode.
enum EMirror
{
    eNone,
    eMode,
    eValue,
};

// Names the text list of an eChoice row; TextCallbackOf turns it into the holder method that
// answers the texts. A new entry needs a case there, or the row gets a null callback.
enum EText
{
    eNoText,
    ePostureText,
    eOffAutoUserText,
    eAutoUserText,
    eRollExtractionModeText,
    eFootFloorPivotText,
    eHandFloorPivotText,
    eFootContactTypeText,
    eHandContactTypeText,
    eFingerContactModeText,
    eHipsTranslationModeText,
    eContactBehaviourText,
};

// One property of the holder. The row's index is its identity throughout: it numbers m_rows and
// m_stored and is the template argument of the accessors.
struct Row
{
    const char* mName;
    ERowType mType;
    bool mAnimatable;
    // Also decides where the value lives: in m_stored for the three writing kinds, in the property
    // itself for the other two.
    ESetter mSetter;
    // Of the rows that mirror no parameter.
    double mDefault;
    // The parameter mirrored (a vector the three from here), -1 for none.
    int mParameter;
    // eNone goes with an mParameter of -1, so that SyncFromCharacterParameters skips the row
    // before that number could reach the block.
    EMirror mMirror;
    // Read for eWriteClamped rows alone; the others carry 0.0 in both bounds.
    double mMin;
    double mMax;
    EText mText;
};

// The declaration order, which is the order of every list, file block and
// channel made from the holder.
constexpr Row kRows[ZuMoxCharacterProperties::eStaticPropertyCount] = {
    {"Active", eBool, false, eStoreOnly, 1.0, -1, eNone, 0.0, 0.0, eNoText},
    {"Lock", eBool, false, eStoreOnly, 0.0, -1, eNone, 0.0, 0.0, eNoText},
    {"Weight", eNumber, true, eStoreOnly, 100.0, -1, eNone, 0.0, 0.0, eNoText},
    {"PullIterationCount", eNumber, false, eWriteClamped, 10.0, 0, eValue, 0.0, 30.0, eNoText},
    {"Posture", eChoice, false, eWriteValue, 0.0, 1, eValue, 0.0, 0.0, ePostureText},
    {"ForceActorSpace", eBool, false, eWriteMode, 0.0, 2, eMode, 0.0, 0.0, eNoText},
    {"ScaleCompensation", eNumber, true, eStoreOnly, 100.0, 3, eValue, 0.0, 0.0, eNoText},
    {"ScaleCompensationMode", eChoice, false, eWriteMode, 1.0, 3, eMode, 0.0, 0.0, eOffAutoUserText},
    {"HipsHeightCompensation", eNumber, true, eStoreOnly, 0.0, 4, eValue, 0.0, 0.0, eNoText},
    {"HipsHeightCompensationMode", eChoice, false, eWriteMode, 1.0, 4, eMode, 0.0, 0.0, eOffAutoUserText},
    {"AnkleHeightCompensation", eNumber, true, eStoreOnly, 0.0, 5, eValue, 0.0, 0.0, eNoText},
    {"AnkleHeightCompensationMode", eChoice, false, eWriteMode, 1.0, 5, eMode, 0.0, 0.0, eOffAutoUserText},
    {"AnkleProximityCompensation", eNumber, true, eStoreOnly, 0.0, 6, eValue, 0.0, 0.0, eNoText},
    {"AnkleProximityCompensationMode", eChoice, false, eWriteMode, 1.0, 6, eMode, 0.0, 0.0, eOffAutoUserText},
    {"MassCenterCompensation", eNumber, true, eReadOnly, 80.0, 7, eValue, 0.0, 0.0, eNoText},
    {"ApplyLimits", eBool, false, eWriteMode, 0.0, 8, eMode, 0.0, 0.0, eNoText},
    {"ChestReduction", eNumber, true, eReadOnly, 0.0, 9, eValue, 0.0, 0.0, eNoText},
    {"CollarReduction", eNumber, true, eReadOnly, 0.0, 10, eValue, 0.0, 0.0, eNoText},
    {"NeckReduction", eNumber, true, eReadOnly, 0.0, 11, eValue, 0.0, 0.0, eNoText},
    {"HeadReduction", eNumber, true, eReadOnly, 0.0, 12, eValue, 0.0, 0.0, eNoText},
    {"ReachActorLeftAnkle", eNumber, true, eReadOnly, 100.0, 13, eValue, 0.0, 0.0, eNoText},
    {"ReachActorRightAnkle", eNumber, true, eReadOnly, 100.0, 14, eValue, 0.0, 0.0, eNoText},
    {"ReachActorLeftKnee", eNumber, true, eReadOnly, 0.0, 15, eValue, 0.0, 0.0, eNoText},
    {"ReachActorRightKnee", eNumber, true, eReadOnly, 0.0, 16, eValue, 0.0, 0.0, eNoText},
    {"ReachActorChest", eNumber, true, eReadOnly, 0.0, 17, eValue, 0.0, 0.0, eNoText},
    {"ReachActorHead", eNumber, true, eReadOnly, 0.0, 18, eValue, 0.0, 0.0, eNoText},
    {"ReachActorLeftWrist", eNumber, true, eReadOnly, 0.0, 19, eValue, 0.0, 0.0, eNoText},
    {"ReachActorRightWrist", eNumber, true, eReadOnly, 0.0, 20, eValue, 0.0, 0.0, eNoText},
    {"ReachActorLeftElbow", eNumber, true, eReadOnly, 0.0, 21, eValue, 0.0, 0.0, eNoText},
    {"ReachActorRightElbow", eNumber, true, eReadOnly, 0.0, 22, eValue, 0.0, 0.0, eNoText},
    {"ReachActorLeftFingerBase", eNumber, true, eReadOnly, 0.0, 23, eValue, 0.0, 0.0, eNoText},
    {"ReachActorRightFingerBase", eNumber, true, eReadOnly, 0.0, 24, eValue, 0.0, 0.0, eNoText},
    {"ReachActorLeftToesBase", eNumber, true, eReadOnly, 0.0, 25, eValue, 0.0, 0.0, eNoText},
    {"ReachActorRightToesBase", eNumber, true, eReadOnly, 0.0, 26, eValue, 0.0, 0.0, eNoText},
    {"ReachActorLeftFingerBaseRotation", eNumber, true, eReadOnly, 0.0, 27, eValue, 0.0, 0.0, eNoText},
    {"ReachActorRightFingerBaseRotation", eNumber, true, eReadOnly, 0.0, 28, eValue, 0.0, 0.0, eNoText},
    {"ReachActorLeftToesBaseRotation", eNumber, true, eReadOnly, 0.0, 29, eValue, 0.0, 0.0, eNoText},
    {"ReachActorRightToesBaseRotation", eNumber, true, eReadOnly, 0.0, 30, eValue, 0.0, 0.0, eNoText},
    {"ReachActorLeftAnkleRotation", eNumber, true, eReadOnly, 100.0, 31, eValue, 0.0, 0.0, eNoText},
    {"ReachActorRightAnkleRotation", eNumber, true, eReadOnly, 100.0, 32, eValue, 0.0, 0.0, eNoText},
    {"ReachActorHeadRotation", eNumber, true, eReadOnly, 0.0, 33, eValue, 0.0, 0.0, eNoText},
    {"ReachActorLeftWristRotation", eNumber, true, eReadOnly, 0.0, 34, eValue, 0.0, 0.0, eNoText},
    {"ReachActorRightWristRotation", eNumber, true, eReadOnly, 0.0, 35, eValue, 0.0, 0.0, eNoText},
    {"ReachActorChestRotation", eNumber, true, eReadOnly, 0.0, 36, eValue, 0.0, 0.0, eNoText},
    {"ReachActorLowerChestRotation", eNumber, true, eReadOnly, 0.0, 37, eValue, 0.0, 0.0, eNoText},
    {"HipsTOffset", eVector, true, eReadOnly, 0.0, 38, eValue, 0.0, 0.0, eNoText},
    {"ChestTOffset", eVector, true, eReadOnly, 0.0, 41, eValue, 0.0, 0.0, eNoText},
    {"LeftUpLegRoll", eNumber, true, eStoreOnly, 60.0, 67, eValue, 0.0, 0.0, eNoText},
    {"LeftUpLegRollMode", eBool, false, eWriteMode, 0.0, 67, eMode, 0.0, 0.0, eNoText},
    {"LeftLegRoll", eNumber, true, eStoreOnly, 60.0, 68, eValue, 0.0, 0.0, eNoText},
    {"LeftLegRollMode", eBool, false, eWriteMode, 0.0, 68, eMode, 0.0, 0.0, eNoText},
    {"RightUpLegRoll", eNumber, true, eStoreOnly, 60.0, 69, eValue, 0.0, 0.0, eNoText},
    {"RightUpLegRollMode", eBool, false, eWriteMode, 0.0, 69, eMode, 0.0, 0.0, eNoText},
    {"RightLegRoll", eNumber, true, eStoreOnly, 60.0, 70, eValue, 0.0, 0.0, eNoText},
    {"RightLegRollMode", eBool, false, eWriteMode, 0.0, 70, eMode, 0.0, 0.0, eNoText},
    {"LeftArmRoll", eNumber, true, eStoreOnly, 60.0, 71, eValue, 0.0, 0.0, eNoText},
    {"LeftArmRollMode", eBool, false, eWriteMode, 0.0, 71, eMode, 0.0, 0.0, eNoText},
    {"LeftForeArmRoll", eNumber, true, eStoreOnly, 60.0, 72, eValue, 0.0, 0.0, eNoText},
    {"LeftForeArmRollMode", eBool, false, eWriteMode, 0.0, 72, eMode, 0.0, 0.0, eNoText},
    {"RightArmRoll", eNumber, true, eStoreOnly, 60.0, 73, eValue, 0.0, 0.0, eNoText},
    {"RightArmRollMode", eBool, false, eWriteMode, 0.0, 73, eMode, 0.0, 0.0, eNoText},
    {"RightForeArmRoll", eNumber, true, eStoreOnly, 60.0, 74, eValue, 0.0, 0.0, eNoText},
    {"RightForeArmRollMode", eBool, false, eWriteMode, 0.0, 74, eMode, 0.0, 0.0, eNoText},
    {"RollExtractionMode", eChoice, false, eWriteValue, 0.0, 66, eValue, 0.0, 0.0, eRollExtractionModeText},
    {"FootFloorContact", eBool, false, eWriteMode, 0.0, 44, eMode, 0.0, 0.0, eNoText},
    {"FootAutomaticToes", eBool, false, eWriteMode, 0.0, 52, eMode, 0.0, 0.0, eNoText},
    {"FootFloorPivot", eChoice, false, eWriteValue, 0.0, 53, eValue, 0.0, 0.0, eFootFloorPivotText},
    {"FootBottomToAnkle", eNumber, false, eWriteClamped, 7.5, 45, eValue, 0.01, 1000.0, eNoText},
    {"FootBackToAnkle", eNumber, false, eWriteClamped, 4.5, 46, eValue, 0.01, 1000.0, eNoText},
    {"FootMiddleToAnkle", eNumber, false, eWriteClamped, 13.0, 47, eValue, 0.01, 1000.0, eNoText},
    {"FootFrontToMiddle", eNumber, false, eWriteClamped, 7.0, 48, eValue, 0.01, 1000.0, eNoText},
    {"FootInToAnkle", eNumber, false, eWriteClamped, 5.0, 49, eValue, 0.01, 1000.0, eNoText},
    {"FootOutToAnkle", eNumber, false, eWriteClamped, 5.0, 50, eValue, 0.01, 1000.0, eNoText},
    {"FootContactSize", eNumber, false, eWriteClamped, 100.0, 51, eValue, 0.01, 1000.0, eNoText},
    {"FootContactStiffness", eNumber, true, eReadOnly, 0.0, 54, eValue, 0.0, 0.0, eNoText},
    {"FootFingerContactRollStiffness", eNumber, true, eReadOnly, 0.0, 173, eValue, 0.0, 0.0, eNoText},
    {"HandFloorContact", eBool, false, eWriteMode, 0.0, 55, eMode, 0.0, 0.0, eNoText},
    {"HandAutomaticFingers", eBool, false, eWriteMode, 0.0, 63, eMode, 0.0, 0.0, eNoText},
    {"HandFloorPivot", eChoice, false, eWriteValue, 0.0, 64, eValue, 0.0, 0.0, eHandFloorPivotText},
    {"HandBottomToWrist", eNumber, false, eWriteClamped, 7.5, 56, eValue, 0.01, 1000.0, eNoText},
    {"HandBackToWrist", eNumber, false, eWriteClamped, 4.5, 57, eValue, 0.01, 1000.0, eNoText},
    {"HandMiddleToWrist", eNumber, false, eWriteClamped, 13.0, 58, eValue, 0.01, 1000.0, eNoText},
    {"HandFrontToMiddle", eNumber, false, eWriteClamped, 7.0, 59, eValue, 0.01, 1000.0, eNoText},
    {"HandInToWrist", eNumber, false, eWriteClamped, 5.0, 60, eValue, 0.01, 1000.0, eNoText},
    {"HandOutToWrist", eNumber, false, eWriteClamped, 5.0, 61, eValue, 0.01, 1000.0, eNoText},
    {"HandContactSize", eNumber, false, eWriteClamped, 100.0, 62, eValue, 0.01, 1000.0, eNoText},
    {"HandContactStiffness", eNumber, true, eReadOnly, 0.0, 65, eValue, 0.0, 0.0, eNoText},
    {"HandFingerContactRollStiffness", eNumber, true, eReadOnly, 0.0, 169, eValue, 0.0, 0.0, eNoText},
    {"CtrlPullLeftToeBase", eNumber, true, eReadOnly, 0.0, 89, eValue, 0.0, 0.0, eNoText},
    {"CtrlPullLeftFoot", eNumber, true, eReadOnly, 100.0, 90, eValue, 0.0, 0.0, eNoText},
    {"CtrlPullLeftKnee", eNumber, true, eReadOnly, 0.0, 91, eValue, 0.0, 0.0, eNoText},
    {"CtrlPullRightToeBase", eNumber, true, eReadOnly, 0.0, 92, eValue, 0.0, 0.0, eNoText},
    {"CtrlPullRightFoot", eNumber, true, eReadOnly, 100.0, 93, eValue, 0.0, 0.0, eNoText},
    {"CtrlPullRightKnee", eNumber, true, eReadOnly, 0.0, 94, eValue, 0.0, 0.0, eNoText},
    {"CtrlPullLeftFingerBase", eNumber, true, eReadOnly, 0.0, 95, eValue, 0.0, 0.0, eNoText},
    {"CtrlPullLeftHand", eNumber, true, eReadOnly, 100.0, 96, eValue, 0.0, 0.0, eNoText},
    {"CtrlPullLeftElbow", eNumber, true, eReadOnly, 0.0, 97, eValue, 0.0, 0.0, eNoText},
    {"CtrlPullRightFingerBase", eNumber, true, eReadOnly, 0.0, 98, eValue, 0.0, 0.0, eNoText},
    {"CtrlPullRightHand", eNumber, true, eReadOnly, 100.0, 99, eValue, 0.0, 0.0, eNoText},
    {"CtrlPullRightElbow", eNumber, true, eReadOnly, 0.0, 100, eValue, 0.0, 0.0, eNoText},
    {"CtrlChestPullLeftHand", eNumber, true, eReadOnly, 100.0, 101, eValue, 0.0, 0.0, eNoText},
    {"CtrlChestPullRightHand", eNumber, true, eReadOnly, 100.0, 102, eValue, 0.0, 0.0, eNoText},
    {"CtrlPullHead", eNumber, true, eReadOnly, 0.0, 103, eValue, 0.0, 0.0, eNoText},
    {"CtrlResistHipsPosition", eNumber, true, eReadOnly, 0.0, 104, eValue, 0.0, 0.0, eNoText},
    {"CtrlEnforceGravity", eNumber, true, eReadOnly, 60.0, 105, eValue, 0.0, 0.0, eNoText},
    {"CtrlResistHipsOrientation", eNumber, true, eReadOnly, 0.0, 106, eValue, 0.0, 0.0, eNoText},
    {"CtrlResistChestPosition", eNumber, true, eReadOnly, 0.0, 107, eValue, 0.0, 0.0, eNoText},
    {"CtrlResistChestOrientation", eNumber, true, eReadOnly, 0.0, 108, eValue, 0.0, 0.0, eNoText},
    {"CtrlResistLeftCollar", eNumber, true, eReadOnly, 50.0, 109, eValue, 0.0, 0.0, eNoText},
    {"CtrlResistRightCollar", eNumber, true, eReadOnly, 50.0, 110, eValue, 0.0, 0.0, eNoText},
    {"CtrlResistLeftKnee", eNumber, true, eReadOnly, 50.0, 111, eValue, 0.0, 0.0, eNoText},
    {"CtrlResistMaximumExtensionLeftKnee", eNumber, true, eReadOnly, 50.0, 112, eValue, 0.0, 0.0, eNoText},
    {"CtrlResistCompressionFactorLeftKnee", eNumber, true, eReadOnly, 50.0, 113, eValue, 0.0, 0.0, eNoText},
    {"CtrlResistRightKnee", eNumber, true, eReadOnly, 50.0, 114, eValue, 0.0, 0.0, eNoText},
    {"CtrlResistMaximumExtensionRightKnee", eNumber, true, eReadOnly, 50.0, 115, eValue, 0.0, 0.0, eNoText},
    {"CtrlResistCompressionFactorRightKnee", eNumber, true, eReadOnly, 50.0, 116, eValue, 0.0, 0.0, eNoText},
    {"CtrlResistLeftElbow", eNumber, true, eReadOnly, 50.0, 117, eValue, 0.0, 0.0, eNoText},
    {"CtrlResistMaximumExtensionLeftElbow", eNumber, true, eReadOnly, 50.0, 118, eValue, 0.0, 0.0, eNoText},
    {"CtrlResistCompressionFactorLeftElbow", eNumber, true, eReadOnly, 50.0, 119, eValue, 0.0, 0.0, eNoText},
    {"CtrlResistRightElbow", eNumber, true, eReadOnly, 50.0, 120, eValue, 0.0, 0.0, eNoText},
    {"CtrlResistMaximumExtensionRightElbow", eNumber, true, eReadOnly, 50.0, 121, eValue, 0.0, 0.0, eNoText},
    {"CtrlResistCompressionFactorRightElbow", eNumber, true, eReadOnly, 50.0, 122, eValue, 0.0, 0.0, eNoText},
    {"CtrlSpineStiffness", eNumber, true, eReadOnly, 0.0, 123, eValue, 0.0, 0.0, eNoText},
    {"CtrlNeckStiffness", eNumber, true, eReadOnly, 0.0, 124, eValue, 0.0, 0.0, eNoText},
    {"MirrorMode", eBool, false, eWriteMode, 0.0, 125, eMode, 0.0, 0.0, eNoText},
    {"ShoulderCorrection", eNumber, true, eReadOnly, 0.0, 127, eValue, 0.0, 0.0, eNoText},
    {"LeftKneeKillPitch", eBool, false, eWriteMode, 0.0, 128, eMode, 0.0, 0.0, eNoText},
    {"RightKneeKillPitch", eBool, false, eWriteMode, 0.0, 129, eMode, 0.0, 0.0, eNoText},
    {"LeftElbowKillPitch", eBool, false, eWriteMode, 0.0, 130, eMode, 0.0, 0.0, eNoText},
    {"RightElbowKillPitch", eBool, false, eWriteMode, 0.0, 131, eMode, 0.0, 0.0, eNoText},
    {"HipsTranslationMode", eChoice, false, eWriteValue, 0.0, 132, eValue, 0.0, 0.0, eHipsTranslationModeText},
    {"WriteReference", eBool, false, eWriteMode, 0.0, 175, eMode, 0.0, 0.0, eNoText},
    {"SyncMode", eBool, false, eWriteMode, 1.0, 176, eMode, 0.0, 0.0, eNoText},
    {"Damping", eNumber, true, eReadOnly, 0.0, 75, eValue, 0.0, 0.0, eNoText},
    {"OrientationDamping", eNumber, true, eStoreOnly, 0.0, 76, eValue, 0.0, 0.0, eNoText},
    {"OrientationDampingMode", eChoice, false, eWriteMode, 1.0, 76, eMode, 0.0, 0.0, eOffAutoUserText},
    {"DisplacementDamping", eNumber, true, eStoreOnly, 0.0, 77, eValue, 0.0, 0.0, eNoText},
    {"DisplacementDampingMode", eChoice, false, eWriteMode, 1.0, 77, eMode, 0.0, 0.0, eOffAutoUserText},
    {"DisplacementMemory", eNumber, true, eStoreOnly, 0.0, 78, eValue, 0.0, 0.0, eNoText},
    {"DisplacementMemoryMode", eChoice, false, eWriteMode, 0.0, 78, eMode, 0.0, 0.0, eAutoUserText},
    {"HipsDisplacementDamping", eNumber, true, eStoreOnly, 0.0, 79, eValue, 0.0, 0.0, eNoText},
    {"HipsDisplacementDampingMode", eChoice, false, eWriteMode, 0.0, 79, eMode, 0.0, 0.0, eAutoUserText},
    {"AnkleDisplacementDamping", eNumber, true, eStoreOnly, 0.0, 80, eValue, 0.0, 0.0, eNoText},
    {"AnkleDisplacementDampingMode", eChoice, false, eWriteMode, 0.0, 80, eMode, 0.0, 0.0, eAutoUserText},
    {"WristDisplacementDamping", eNumber, true, eStoreOnly, 0.0, 81, eValue, 0.0, 0.0, eNoText},
    {"WristDisplacementDampingMode", eChoice, false, eWriteMode, 0.0, 81, eMode, 0.0, 0.0, eAutoUserText},
    {"Stabilization", eNumber, true, eReadOnly, 0.0, 82, eValue, 0.0, 0.0, eNoText},
    {"AnkleStabilizationTime", eNumber, true, eStoreOnly, 0.0, 83, eValue, 0.0, 0.0, eNoText},
    {"AnkleStabilizationTimeMode", eChoice, false, eWriteMode, 0.0, 83, eMode, 0.0, 0.0, eAutoUserText},
    {"AnkleStabilizationPerimeter", eNumber, true, eStoreOnly, 0.0, 84, eValue, 0.0, 0.0, eNoText},
    {"AnkleStabilizationPerimeterMode", eChoice, false, eWriteMode, 0.0, 84, eMode, 0.0, 0.0, eAutoUserText},
    {"AnkleStabilizationAngularPerimeter", eNumber, true, eStoreOnly, 0.0, 85, eValue, 0.0, 0.0, eNoText},
    {"AnkleStabilizationAngularPerimeterMode", eChoice, false, eWriteMode, 1.0, 85, eMode, 0.0, 0.0, eOffAutoUserText},
    {"AnkleStabilizationFloorProximity", eNumber, true, eStoreOnly, 0.0, 86, eValue, 0.0, 0.0, eNoText},
    {"AnkleStabilizationFloorProximityMode", eChoice, false, eWriteMode, 1.0, 86, eMode, 0.0, 0.0, eOffAutoUserText},
    {"AnkleStabilizationDamping", eNumber, true, eStoreOnly, 0.0, 87, eValue, 0.0, 0.0, eNoText},
    {"AnkleStabilizationDampingMode", eChoice, false, eWriteMode, 0.0, 87, eMode, 0.0, 0.0, eOffAutoUserText},
    {"AnkleStabilizationRecoveryTime", eNumber, true, eStoreOnly, 0.0, 88, eValue, 0.0, 0.0, eNoText},
    {"AnkleStabilizationRecoveryTimeMode", eChoice, false, eWriteMode, 1.0, 88, eMode, 0.0, 0.0, eOffAutoUserText},
    {"LeftHandThumbTip", eNumber, false, eWriteClamped, 0.5, 141, eValue, 0.01, 1000.0, eNoText},
    {"LeftHandIndexTip", eNumber, false, eWriteClamped, 0.5, 142, eValue, 0.01, 1000.0, eNoText},
    {"LeftHandMiddleTip", eNumber, false, eWriteClamped, 0.5, 143, eValue, 0.01, 1000.0, eNoText},
    {"LeftHandRingTip", eNumber, false, eWriteClamped, 0.5, 144, eValue, 0.01, 1000.0, eNoText},
    {"LeftHandPinkyTip", eNumber, false, eWriteClamped, 0.5, 145, eValue, 0.01, 1000.0, eNoText},
    {"LeftHandExtraFingerTip", eNumber, false, eWriteClamped, 0.5, 146, eValue, 0.01, 1000.0, eNoText},
    {"RightHandThumbTip", eNumber, false, eWriteClamped, 0.5, 147, eValue, 0.01, 1000.0, eNoText},
    {"RightHandIndexTip", eNumber, false, eWriteClamped, 0.5, 148, eValue, 0.01, 1000.0, eNoText},
    {"RightHandMiddleTip", eNumber, false, eWriteClamped, 0.5, 149, eValue, 0.01, 1000.0, eNoText},
    {"RightHandRingTip", eNumber, false, eWriteClamped, 0.5, 150, eValue, 0.01, 1000.0, eNoText},
    {"RightHandPinkyTip", eNumber, false, eWriteClamped, 0.5, 151, eValue, 0.01, 1000.0, eNoText},
    {"RightHandExtraFingerTip", eNumber, false, eWriteClamped, 0.5, 152, eValue, 0.01, 1000.0, eNoText},
    {"LeftFootThumbTip", eNumber, false, eWriteClamped, 0.5, 153, eValue, 0.01, 1000.0, eNoText},
    {"LeftFootIndexTip", eNumber, false, eWriteClamped, 0.5, 154, eValue, 0.01, 1000.0, eNoText},
    {"LeftFootMiddleTip", eNumber, false, eWriteClamped, 0.5, 155, eValue, 0.01, 1000.0, eNoText},
    {"LeftFootRingTip", eNumber, false, eWriteClamped, 0.5, 156, eValue, 0.01, 1000.0, eNoText},
    {"LeftFootPinkyTip", eNumber, false, eWriteClamped, 0.5, 157, eValue, 0.01, 1000.0, eNoText},
    {"LeftFootExtraFingerTip", eNumber, false, eWriteClamped, 0.5, 158, eValue, 0.01, 1000.0, eNoText},
    {"RightFootThumbTip", eNumber, false, eWriteClamped, 0.5, 159, eValue, 0.01, 1000.0, eNoText},
    {"RightFootIndexTip", eNumber, false, eWriteClamped, 0.5, 160, eValue, 0.01, 1000.0, eNoText},
    {"RightFootMiddleTip", eNumber, false, eWriteClamped, 0.5, 161, eValue, 0.01, 1000.0, eNoText},
    {"RightFootRingTip", eNumber, false, eWriteClamped, 0.5, 162, eValue, 0.01, 1000.0, eNoText},
    {"RightFootPinkyTip", eNumber, false, eWriteClamped, 0.5, 163, eValue, 0.01, 1000.0, eNoText},
    {"RightFootExtraFingerTip", eNumber, false, eWriteClamped, 0.5, 164, eValue, 0.01, 1000.0, eNoText},
    {"FingerSolving", eBool, false, eWriteMode, 1.0, 165, eMode, 0.0, 0.0, eNoText},
    {"FootFingerContact", eBool, false, eWriteMode, 0.0, 171, eMode, 0.0, 0.0, eNoText},
    {"FootContactType", eChoice, false, eWriteValue, 0.0, 170, eValue, 0.0, 0.0, eFootContactTypeText},
    {"FootFingerContactMode", eChoice, false, eWriteValue, 1.0, 172, eValue, 0.0, 0.0, eFingerContactModeText},
    {"HandFingerContact", eBool, false, eWriteMode, 0.0, 167, eMode, 0.0, 0.0, eNoText},
    {"HandContactType", eChoice, false, eWriteValue, 0.0, 166, eValue, 0.0, 0.0, eHandContactTypeText},
    {"HandFingerContactMode", eChoice, false, eWriteValue, 1.0, 168, eValue, 0.0, 0.0, eFingerContactModeText},
    {"ContactBehaviour", eChoice, false, eWriteValue, 0.0, 174, eValue, 0.0, 0.0, eContactBehaviourText},
};

// The place of a row among the members of its value type.
constexpr int SlotOf(int row)
{
    // Counts the earlier rows of the same type. ForceActorSpace is row 5 and follows the two
    // switches Active and Lock, so it gets slot 2 of m_switches; ScaleCompensation, row 6, follows
    // Weight and PullIterationCount and gets slot 2 of m_numbers.
    int slot = 0;
    for (int i = 0; i < row; ++i)
        slot += kRows[i].mType == kRows[row].mType ? 1 : 0;
    return slot;
}

constexpr int CountOf(ERowType type)
{
    int count = 0;
    for (const Row& row : kRows)
        count += row.mType == type ? 1 : 0;
    return count;
}

// The counts add up to 191 rows. Adding a row or changing its type stops the build here, as a
// reminder that the member arrays and these numbers have to change together.
static_assert(CountOf(eBool) == 26 && CountOf(eNumber) == 137 && CountOf(eVector) == 2 && CountOf(eChoice) == 26,
              "the members hold every row");

// Used at compile time, where the standard strcmp is not constexpr. A name that is only the start
// of the other differs: for "Sync" and "SyncMode" the loop stops at the end of the first and
// compares its terminator with 'M'.
constexpr bool SameText(const char* a, const char* b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

constexpr int RowNamed(const char* name)
{
    for (int row = 0; row < ZuMoxCharacterProperties::eStaticPropertyCount; ++row)
        if (SameText(kRows[row].mName, name))
            return row;
    return -1;
}

// Marked as the files expect it; nothing reads the mark.
constexpr int kSyncModeRow = RowNamed("SyncMode");
// RowNamed answers -1 for an unknown name. Renaming the row in the table therefore fails the build
// here instead of giving the constructor a negative index into m_rows.
static_assert(kSyncModeRow >= 0, "the row exists");

// True when the property gets a getter and a setter and its value sits in m_stored. DeclareRow and
// SyncFromCharacterParameters both ask here, so they agree on where a value is kept.
constexpr bool HasAccessors(const Row& row)
{
    return row.mSetter == eWriteMode || row.mSetter == eWriteValue || row.mSetter == eWriteClamped;
}

// In this and the following lists the position of a text is the integer its row stores, so
// reordering the texts would change the meaning of stored values.
const char* const kPostureTexts[] = {"Biped", "Quadruped"};
const char* const kOffAutoUserTexts[] = {"Off", "Auto", "User"};
// Without "Off" the numbers move down by one: 1 is "User" here but "Auto" in the list above, so
// the same mode number reads differently depending on which list a row names.
const char* const kAutoUserTexts[] = {"Auto", "User"};
const char* const kRollExtractionModeTexts[] = {"Relative", "Absolute"};
const char* const kFootFloorPivotTexts[] = {"Auto", "Ankle", "Toes"};
const char* const kHandFloorPivotTexts[] = {"Auto", "Wrist", "Fingers"};
const char* const kFootContactTypeTexts[] = {"Normal", "Ankle", "ToeBase", "Hoof"};
const char* const kHandContactTypeTexts[] = {"Normal", "Wrist", "FingerBase", "Hoof"};
// Shared by FootFingerContactMode and HandFingerContactMode, where the value 2 stands for both
// ways at once.
const char* const kFingerContactModeTexts[] = {"Sticky", "Spread", "Sticky & Spread"};
const char* const kHipsTranslationModeTexts[] = {"World Rigid", "Body Rigid"};
const char* const kContactBehaviourTexts[] = {"Never Sync", "Sync On Key", "Always Sync"};

using TextCallback = const char* (ZuMoxCharacterProperties::*)(int) const;

constexpr TextCallback TextCallbackOf(EText text)
{
    // DeclareRow hands the resulting pointer to member to the property of an eChoice row; eNoText
    // ends in the default and gives null.
    switch (text) {
    case ePostureText:
        return &ZuMoxCharacterProperties::PostureText;
    case eOffAutoUserText:
        return &ZuMoxCharacterProperties::OffAutoUserText;
    case eAutoUserText:
        return &ZuMoxCharacterProperties::AutoUserText;
    case eRollExtractionModeText:
        return &ZuMoxCharacterProperties::RollExtractionModeText;
    case eFootFloorPivotText:
        return &ZuMoxCharacterProperties::FootFloorPivotText;
    case eHandFloorPivotText:
        return &ZuMoxCharacterProperties::HandFloorPivotText;
    case eFootContactTypeText:
        return &ZuMoxCharacterProperties::FootContactTypeText;
    case eHandContactTypeText:
        return &ZuMoxCharacterProperties::HandContactTypeText;
    case eFingerContactModeText:
        return &ZuMoxCharacterProperties::FingerContactModeText;
    case eHipsTranslationModeText:
        return &ZuMoxCharacterProperties::HipsTranslationModeText;
    case eContactBehaviourText:
        return &ZuMoxCharacterProperties::ContactBehaviourText;
    default:
        return nullptr;
    }
}

// Toward zero, kept inside the int range.
int TruncatedToInt(double value)
{
    // Converting a double outside the int range is undefined in C++, and so is converting NaN,
    // which compares false with both bounds and needs a test of its own. Examples: 2.9 gives 2,
    // -2.9 gives -2, 1e12 gives INT_MAX.
    if (std::isnan(value))
        return 0;
    if (value <= double(INT_MIN))
        return INT_MIN;
    if (value >= double(INT_MAX))
        return INT_MAX;
    return int(value);
}

// The class given to every object list declared here, so NotifyConnect checks a connected object
// with IsA before it casts.
const int kAnyClass = -1;

} // namespace

// Accessors

template <int Row>
bool ZuMoxCharacterProperties::GetSwitch() const
{
    // An accessor is called without being told its row, so each row gets its own instance with the
    // row number as template argument. The value is kept as a number, and any non-zero one reads
    // as true.
    return m_stored[Row] != 0.0;
}

template <int Row>
void ZuMoxCharacterProperties::SetSwitch(const bool& value)
{
    Store(Row, value ? 1.0 : 0.0);
}

template <int Row>
int ZuMoxCharacterProperties::GetChoice() const
{
    // Both writers of a choice, SetChoice and SyncFromCharacterParameters, store whole numbers, so
    // nothing is lost here.
    return TruncatedToInt(m_stored[Row]);
}

template <int Row>
void ZuMoxCharacterProperties::SetChoice(const int& value)
{
    Store(Row, double(value));
}

template <int Row>
double ZuMoxCharacterProperties::GetNumber() const
{
    return m_stored[Row];
}

template <int Row>
void ZuMoxCharacterProperties::SetNumber(const double& value)
{
    Store(Row, value);
}

// The way from a property's setter into the parameter block. The order is clamp, store, write, so
// that m_stored and the block are given the same bounded number.
void ZuMoxCharacterProperties::Store(int row, double value)
{
    const Row& r = kRows[row];
    // The negated test lets NaN fall into the first branch, since an ordering comparison with NaN
    // is false. For FootContactSize, with bounds 0.01 and 1000.0, NaN and 0.0 become 0.01 and
    // 2000.0 becomes 1000.0.
    if (r.mSetter == eWriteClamped) {
        // Out of range, and not a number, gives a bound.
        if (!(value >= r.mMin))
            value = r.mMin;
        else if (value > r.mMax)
            value = r.mMax;
    }
    // Stored before the block is looked for, so a holder whose character is gone still answers
    // with the value last set.
    m_stored[row] = value;
    ZuCharacterParamValues* block = m_character ? m_character->GetParamValues() : nullptr;
    if (!block)
        return;
    // A mode is an int, so 1.7 would be set as 1, while a value keeps its fraction and goes to
    // component 0.
    if (r.mSetter == eWriteMode)
        block->SetMode(r.mParameter, TruncatedToInt(value));
    else if (r.mSetter == eWriteValue || r.mSetter == eWriteClamped)
        block->SetValue(r.mParameter, value, 0);
}

template <int Row>
void ZuMoxCharacterProperties::DeclareRow()
{
    // The template argument hides the struct of the same name, hence the full qualification. Being
    // constexpr, the row can steer the if constexpr branches below, and only the branch of its
    // type is instantiated for it.
    constexpr const ::moxsdk_2005_08_beta1::Row& row = kRows[Row];
    constexpr int slot = SlotOf(Row);
    using Self = ZuMoxCharacterProperties;
    ZuProperty* property = nullptr;
    if constexpr (row.mType == eBool) {
        // With accessors the property reads and writes through the holder; with null ones it keeps
        // the value itself. Active and Lock are the switches of the second sort.
        if constexpr (HasAccessors(row))
            m_switches[slot].Declare(row.mName, this, &Self::GetSwitch<Row>, &Self::SetSwitch<Row>);
        else
            m_switches[slot].Declare(row.mName, this, nullptr, nullptr);
        property = &m_switches[slot];
    } else if constexpr (row.mType == eNumber) {
        // Numbers split three ways: eWriteClamped rows such as FootContactSize get accessors,
        // while eStoreOnly and eReadOnly rows get none and differ in the flag set at the end.
        if constexpr (HasAccessors(row))
            m_numbers[slot].Declare(row.mName, this, &Self::GetNumber<Row>, &Self::SetNumber<Row>);
        else
            m_numbers[slot].Declare(row.mName, this, nullptr, nullptr);
        property = &m_numbers[slot];
    } else if constexpr (row.mType == eVector) {
        // An accessor works on one number of m_stored, which has no room for three components. A
        // vector row given a writing setter stops the build here.
        static_assert(!HasAccessors(row), "vectors are read-only");
        m_vectors[slot].Declare(row.mName, this, nullptr, nullptr);
        property = &m_vectors[slot];
    } else {
        if constexpr (HasAccessors(row))
            m_choices[slot].Declare(row.mName, this, &Self::GetChoice<Row>, &Self::SetChoice<Row>);
        else
            m_choices[slot].Declare(row.mName, this, nullptr, nullptr);
        // The member holds an int; the enumeration type and the text callback let its numbers be
        // shown as texts such as "Biped".
        m_choices[slot].SetType(ZuPropertyEnum);
        m_choices[slot].SetEnumTextCallback(TextCallbackOf(row.mText));
        property = &m_choices[slot];
    }
    if constexpr (row.mSetter == eReadOnly)
        property->SetStateFlag32(true);
    // Points at a member of this object, so m_rows owns nothing; the constructor and
    // SyncFromCharacterParameters reach the rows through it without needing their slots.
    m_rows[Row] = property;
}

// The fold over the comma operator runs left to right, so the rows are declared in table order,
// and DeclareRow is instantiated once for each row number.
template <std::size_t... Rows>
void ZuMoxCharacterProperties::DeclareRows(std::index_sequence<Rows...>)
{
    (DeclareRow<int(Rows)>(), ...);
}

// Construction

ZuMoxCharacterProperties::ZuMoxCharacterProperties(ZuMoxCharacter* character)
    : m_rows(), m_stored(), m_character(character)
{
    // Has to come first: the steps below go through m_rows, which holds null pointers until the
    // rows are declared.
    DeclareRows(std::make_index_sequence<eStaticPropertyCount>());
    m_rows[kSyncModeRow]->SetStateFlag(ZuProperty::StateListMark, true);
    // Reaches Active, Lock and Weight, the rows with mParameter -1, and sets them to 1.0, 0.0 and
    // 100.0. The other rows take their values from the parameter block, so the table's default has
    // no effect on them.
    for (int row = 0; row < eStaticPropertyCount; ++row)
        if (kRows[row].mParameter < 0)
            m_rows[row]->SetDouble(kRows[row].mDefault);
    for (int row = 0; row < eStaticPropertyCount; ++row)
        if (kRows[row].mAnimatable)
            m_rows[row]->SetDefinitionFlag(ZuPropertyFlags::Animatable, true);
    SyncFromCharacterParameters();
    // The link properties and object lists are made after the table's rows, so they also follow
    // them in declaration order.
    CreateLinkProperties();
    DeclareObjectLists();
}

void ZuMoxCharacterProperties::CreateLinkProperties()
{
    if (!m_character)
        return;
    for (int id = 0; id < eCharacterNodeCount; ++id) {
        ZuMoxCharacterLinkRecord& link = m_character->m_links[id];
        // Cleared first so that an id without a name, or one whose property could not be made,
        // ends with null; SetLinkRecord and NotifyLink rely on that.
        link.linkProperty = nullptr;
        const char* name = nullptr;
        if (!GetCharacterNodeName(id, name))
            continue;
        // A node named "Hips" would publish the property "HipsLink".
        ZuString linkName = ZuString(name) + "Link";
        link.linkProperty = CreateObjectListProperty(
            this, linkName, 0, kAnyClass, 1, ZuPlug::FlagAcceptsSources | ZuPlug::FlagAcceptsDestinations, 0);
        // The tag carries the node id, which is how NotifyLink finds the link from the plug alone.
        if (link.linkProperty)
            link.linkProperty->SetUserTag(uint32_t(id));
    }
}

void ZuMoxCharacterProperties::DeclareObjectLists()
{
    // ZuMoxCharacter::SetInput fills this list for each input type it accepts, and GetInputObject
    // reads the input from it.
    m_sourceObject.Declare("SourceObject", this, kAnyClass, 1, FlagAcceptsSources, 0);
    m_destinationObject.Declare("DestinationObject", this, kAnyClass, 1, FlagAcceptsDestinations, 0);
    m_actor.Declare("Actor", this, kAnyClass, 1, FlagAcceptsSources, 0);
    m_characterList.Declare("Character", this, kAnyClass, 1, FlagAcceptsSources, 0);
    // Connecting a control set plug's holder here makes NotifyConnect load the character's control
    // set from that plug.
    m_controlSet.Declare("ControlSet", this, kAnyClass, 1, FlagAcceptsSources, 0);
    // The first two are views of the holder's own connections.
    for (ZuPropertyObjectList* list : {&m_sourceObject, &m_destinationObject})
        list->SetFilter(list->GetFilter(), FlagChild);
}

void ZuMoxCharacterProperties::SyncFromCharacterParameters()
{
    // The opposite direction of Store, needed after the block was changed directly, as
    // ZuMoxCharacter::CopyParametersFrom does.
    const ZuCharacterParamValues* block = m_character ? m_character->GetParamValues() : nullptr;
    if (!block)
        return;
    for (int row = 0; row < eStaticPropertyCount; ++row) {
        const Row& r = kRows[row];
        // These rows carry parameter -1, which must not be asked of the block.
        if (r.mMirror == eNone)
            continue;
        if (r.mType == eVector) {
            // The three components are consecutive parameters: HipsTOffset reads 38, 39 and 40,
            // ChestTOffset 41, 42 and 43. The fourth is fixed at 1.0.
            ZugeTVector vector(block->GetValue(r.mParameter), block->GetValue(r.mParameter + 1),
                               block->GetValue(r.mParameter + 2), 1.0);
            // The cast relies on DeclareRow having put a member of m_vectors at this row; the
            // casts at the end of the loop rely on the row type in the same way.
            static_cast<ZuPropertyTemplate<ZugeTVector>*>(m_rows[row])->SetSilently(vector);
            continue;
        }
        double value = 0.0;
        // Switches reduce any non-zero mode to 1.0, while choices keep the number, so mode 2 of
        // ScaleCompensationMode reads as "User". No bounds are applied here, unlike in Store.
        if (r.mMirror == eMode)
            value = r.mType == eBool ? (block->GetMode(r.mParameter) != 0 ? 1.0 : 0.0) : block->GetMode(r.mParameter);
        else
            value = r.mType == eChoice ? TruncatedToInt(block->GetValue(r.mParameter)) : block->GetValue(r.mParameter);
        // Rows with a setter keep their values here, the others in the
        // property; neither write the block back.
        if (HasAccessors(r))
            m_stored[row] = value;
        else if (r.mType == eBool)
            static_cast<ZuPropertyTemplate<bool>*>(m_rows[row])->SetSilently(value != 0.0);
        else if (r.mType == eChoice)
            static_cast<ZuPropertyTemplate<int>*>(m_rows[row])->SetSilently(int(value));
        else
            static_cast<ZuPropertyTemplate<double>*>(m_rows[row])->SetSilently(value);
    }
}

ZuProperty* ZuMoxCharacterProperties::GetStaticProperty(int row) const
{
    return row >= 0 && row < eStaticPropertyCount ? m_rows[row] : nullptr;
}

// Owner

void ZuMoxCharacterProperties::OnCustomPropertyChanged(ZuMoxCustomProperty* handle)
{
    if (m_character)
        m_character->UpdatePropertyCurveDefaults(handle);
}

ZuMoxTakeNodeContainer* ZuMoxCharacterProperties::GetTakeNodeContainer()
{
    // The way back from a connected holder to its object: ZuMoxCharacter::GetInputObject calls
    // this on the holder it finds in SourceObject. The answer is null once the character's
    // destructor has let go of the holder.
    return m_character;
}

// Connections

bool ZuMoxCharacterProperties::NotifyLink(int code, ZuPlug* plug, ZuPlug* other)
{
    // The caller has checked m_character. The tag alone proves nothing, as another property may
    // carry a number in the same range, so the plug must also be the very list recorded for that
    // id.
    int id = int(plug->GetUserTag());
    if (id < 0 || id >= eCharacterNodeCount || m_character->m_links[id].linkProperty != plug)
        return false;
    // False sends the notification on to the base class; the other stages of a connection do not
    // concern the link.
    if (code != ZuConnectSourceAfter && code != ZuDisconnectSourceBefore)
        return false;
    // Only a node's holder links; the link forgets only the node it has.
    ZuMoxNode* node = ZuMoxNodeProperties::NodeOf(other);
    // Working on a copy keeps the link's name, offsets and limits, so that only the node changes.
    ZuMoxCharacterLinkRecord record = m_character->m_links[id];
    // When SetLinkRecord has already put node B in place of A, the disconnection of A matches
    // neither case and leaves B linked; it still counts as handled.
    if (code == ZuConnectSourceAfter && node)
        record.node = node;
    else if (code == ZuDisconnectSourceBefore && node && record.node == node)
        record.node = nullptr;
    else
        return true;
    // updateProperty is false because the list is already changing; true could edit it again from
    // within its own notification.
    m_character->SetLinkRecord(id, record, false);
    return true;
}

bool ZuMoxCharacterProperties::NotifyConnect(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index,
                                             ZuPlug* other, int flags, ZuPlug* extra)
{
    // Connections of the holder itself, and of plugs it does not own, go straight to the base
    // class, as does everything once the character is gone.
    if (m_character && plug && plug != this && plug->GetOwner() == this) {
        if (plug == &m_controlSet && code == ZuConnectSourceAfter) {
            if (other && other->IsA(ZuMoxControlSetPlugProperties::ClassId())) {
                auto* controlSetPlug = static_cast<ZuMoxControlSetPlug*>(
                    static_cast<ZuMoxControlSetPlugProperties*>(other)->GetTakeNodeContainer());
                // Reached from ZuMoxCharacter::SetInput with eInputControlSet, whose Add to the
                // list brings the notification here.
                m_character->GetControlSet()->FromPlug(controlSetPlug);
            }
            return false;
        }
        // True from NotifyLink means handled, and the answer is then false without asking the base
        // class, as for the control set above.
        if (NotifyLink(code, plug, other))
            return false;
    }
    return ZuMoxConstraintProperty::NotifyConnect(chain, code, plug, index, other, flags, extra);
}

// Enumeration texts

const char* ZuMoxCharacterProperties::PostureText(int value) const
{
    // This and the methods after it share one signature, the one TextCallback requires, and differ
    // only in the list they hand over. The value is the position in the list: 1 stands for
    // "Quadruped".
    return ZuConstraintEnumText(kPostureTexts, value);
}

const char* ZuMoxCharacterProperties::OffAutoUserText(int value) const
{
    // Serves modes that can be switched off, such as ScaleCompensationMode: 0 is "Off", 1 "Auto"
    // and 2 "User".
    return ZuConstraintEnumText(kOffAutoUserTexts, value);
}

const char* ZuMoxCharacterProperties::AutoUserText(int value) const
{
    // For modes without an off state, such as DisplacementMemoryMode, where 0 is already "Auto".
    return ZuConstraintEnumText(kAutoUserTexts, value);
}

const char* ZuMoxCharacterProperties::RollExtractionModeText(int value) const
{
    return ZuConstraintEnumText(kRollExtractionModeTexts, value);
}

const char* ZuMoxCharacterProperties::FootFloorPivotText(int value) const
{
    return ZuConstraintEnumText(kFootFloorPivotTexts, value);
}

const char* ZuMoxCharacterProperties::HandFloorPivotText(int value) const
{
    return ZuConstraintEnumText(kHandFloorPivotTexts, value);
}

const char* ZuMoxCharacterProperties::FootContactTypeText(int value) const
{
    return ZuConstraintEnumText(kFootContactTypeTexts, value);
}

const char* ZuMoxCharacterProperties::HandContactTypeText(int value) const
{
    return ZuConstraintEnumText(kHandContactTypeTexts, value);
}

const char* ZuMoxCharacterProperties::FingerContactModeText(int value) const
{
    return ZuConstraintEnumText(kFingerContactModeTexts, value);
}

const char* ZuMoxCharacterProperties::HipsTranslationModeText(int value) const
{
    return ZuConstraintEnumText(kHipsTranslationModeTexts, value);
}

const char* ZuMoxCharacterProperties::ContactBehaviourText(int value) const
{
    // Used by the ContactBehaviour row, whose value 2 stands for "Always Sync".
    return ZuConstraintEnumText(kContactBehaviourTexts, value);
}

} // namespace moxsdk_2005_08_beta1

/*
 * Keeps a constant table of character solver parameters and, per object, a heap block holding one
 * mode and one value for each table row. The raw table stores percent rows as fractions; a working
 * copy, built on first use, rescales them to 0 to 100, and the getters, the defaults and the value
 * block work on that scale. Rows form short chains through their parent index, and a row in Auto
 * mode takes its value from the nearest ancestor that is not in Auto. Setting a mode or value does
 * not update dependent rows, so ApplyAutoValues has to run after such changes before Auto values
 * are read. A row index is the key throughout, so table order and parent numbers must change
 * together.
 */
#include "rigging/ZuCharacterParamValues.h"

#include "base/ZuHeap.h"
#include "rigging/ZuCharacterNameIndex.h"

#include <cmath>

namespace moxsdk_2005_08_beta1 {

namespace {

// parent, kind, unit, value type, minimum, maximum, inverted, default mode,
// default value, name.
const ZuCharacterParamTable kRawTable[eCharacterParamCount] = {
    {-1, 0, 6, 0, 0.0f, 30.0f, false, 0, 10.0f, "PullIterationCount"},
    {-1, 0, 5, 0, 0.0f, 2.0f, false, 0, 0.0f, "Posture"},
    {-1, 1, 0, 0, 0.0f, 0.0f, false, 0, 0.0f, "ForceActorSpace"},
    {-1, 2, 6, 0, 1.0f, 1000.0f, false, 1, 100.0f, "ScaleCompensation"},
    {-1, 2, 3, 0, -1000.0f, 1000.0f, false, 1, 0.0f, "HipsHeightCompensation"},
    {-1, 2, 3, 0, -1000.0f, 1000.0f, false, 1, 0.0f, "AnkleHeightCompensation"},
    {-1, 2, 3, 0, -1000.0f, 1000.0f, false, 1, 0.0f, "AnkleProximityCompensation"},
    {-1, 1, 6, 0, 0.0f, 120.0f, false, 1, 80.0f, "MassCenterCompensation"},
    {-1, 1, 0, 0, 0.0f, 100.0f, false, 0, 0.0f, "ApplyLimits"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ChestReduction"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "CollarReduction"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "NeckReduction"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "HeadReduction"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 1.0f, "ReachActorLeftAnkle"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 1.0f, "ReachActorRightAnkle"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ReachActorLeftKnee"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ReachActorRightKnee"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ReachActorChest"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ReachActorHead"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ReachActorLeftWrist"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ReachActorRightWrist"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ReachActorLeftElbow"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ReachActorRightElbow"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ReachActorLeftFingerBase"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ReachActorRightFingerBase"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ReachActorLeftToesBase"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ReachActorRightToesBase"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ReachActorLeftFingerBaseRotation"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ReachActorRightFingerBaseRotation"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ReachActorLeftToesBaseRotation"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ReachActorRightToesBaseRotation"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 1.0f, "ReachActorLeftAnkleRotationRotation"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 1.0f, "ReachActorRightAnkleRotation"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ReachActorHeadRotation"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ReachActorLeftWristRotation"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ReachActorRightWristRotation"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ReachActorChestRotation"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ReachActorLowerChestRotation"},
    {-1, 0, 3, 0, -1000.0f, 1000.0f, false, 1, 0.0f, "HipsTOffsetX"},
    {-1, 0, 3, 0, -1000.0f, 1000.0f, false, 1, 0.0f, "HipsTOffsetY"},
    {-1, 0, 3, 0, -1000.0f, 1000.0f, false, 1, 0.0f, "HipsTOffsetZ"},
    {-1, 0, 3, 0, -1000.0f, 1000.0f, false, 1, 0.0f, "ChestTOffsetX"},
    {-1, 0, 3, 0, -1000.0f, 1000.0f, false, 1, 0.0f, "ChestTOffsetY"},
    {-1, 0, 3, 0, -1000.0f, 1000.0f, false, 1, 0.0f, "ChestTOffsetZ"},
    {-1, 1, 0, 0, 0.0f, 0.0f, false, 0, 0.0f, "FloorContact"},
    {44, 0, 3, 0, 0.0f, 10000.0f, false, 1, 7.5f, "FootBottomToAnkle"},
    {44, 0, 3, 0, 0.0f, 10000.0f, false, 1, 4.5f, "FootBackToAnkle"},
    {44, 0, 3, 0, 0.0f, 10000.0f, false, 1, 13.0f, "FootMiddleToAnkle"},
    {44, 0, 3, 0, 0.0f, 10000.0f, false, 1, 7.0f, "FootFrontToMiddle"},
    {44, 0, 3, 0, 0.0f, 10000.0f, false, 1, 5.0f, "FootInToAnkle"},
    {44, 0, 3, 0, 0.0f, 10000.0f, false, 1, 5.0f, "FootOutToAnkle"},
    {44, 0, 6, 0, 10.0f, 1000.0f, false, 1, 100.0f, "ContactSize"},
    {-1, 1, 0, 0, 0.0f, 0.0f, false, 0, 0.0f, "AutomaticToes"},
    {-1, 0, 5, 0, 0.0f, 3.0f, false, 0, 0.0f, "FloorPivot"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ParamFootContactStiffness"},
    {-1, 1, 0, 0, 0.0f, 0.0f, false, 0, 0.0f, "HandFloorContact"},
    {55, 0, 3, 0, 0.0f, 10000.0f, false, 1, 7.5f, "HandBottomToWrist"},
    {55, 0, 3, 0, 0.0f, 10000.0f, false, 1, 4.5f, "HandBackToWrist"},
    {55, 0, 3, 0, 0.0f, 10000.0f, false, 1, 13.0f, "HandMiddleToWrist"},
    {55, 0, 3, 0, 0.0f, 10000.0f, false, 1, 7.0f, "HandFrontToMiddle"},
    {55, 0, 3, 0, 0.0f, 10000.0f, false, 1, 5.0f, "HandInToWrist"},
    {55, 0, 3, 0, 0.0f, 10000.0f, false, 1, 5.0f, "HandOutToWrist"},
    {55, 0, 6, 0, 10.0f, 1000.0f, false, 1, 100.0f, "HandContactSize"},
    {-1, 1, 0, 0, 0.0f, 0.0f, false, 0, 0.0f, "AutomaticFingers"},
    {-1, 0, 5, 0, 0.0f, 3.0f, false, 0, 0.0f, "HandFloorPivot"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ParamHandContactStiffness"},
    {-1, 0, 5, 0, 0.0f, 2.0f, false, 0, 0.0f, "RollExtractionMode"},
    {-1, 1, 1, 0, 0.0f, 1.0f, false, 0, 0.6f, "LeftUpLegRoll"},
    {-1, 1, 1, 0, 0.0f, 1.0f, false, 0, 0.6f, "LeftLegRoll"},
    {-1, 1, 1, 0, 0.0f, 1.0f, false, 0, 0.6f, "RightUpLegRoll"},
    {-1, 1, 1, 0, 0.0f, 1.0f, false, 0, 0.6f, "RightLegRoll"},
    {-1, 1, 1, 0, 0.0f, 1.0f, false, 0, 0.6f, "LeftArmRoll"},
    {-1, 1, 1, 0, 0.0f, 1.0f, false, 0, 0.6f, "LeftForeArmRoll"},
    {-1, 1, 1, 0, 0.0f, 1.0f, false, 0, 0.6f, "RightArmRoll"},
    {-1, 1, 1, 0, 0.0f, 1.0f, false, 0, 0.6f, "RightForeArmRoll"},
    {-1, 0, 6, 0, 0.0f, 100.0f, false, 0, 0.0f, "Damping"},
    {75, 2, 2, 0, 0.0f, 0.25f, false, 1, 0.0f, "Orientation"},
    {75, 2, 6, 0, 0.0f, 100.0f, false, 1, 0.0f, "Displacement"},
    {77, 3, 2, 0, 0.0f, 0.25f, false, 0, 0.0f, "DisplacementMemory"},
    {77, 3, 6, 0, 0.0f, 100.0f, false, 0, 0.0f, "HipsDisplacementDamping"},
    {77, 3, 6, 0, 0.0f, 100.0f, false, 0, 0.0f, "AnkleDisplacementDamping"},
    {77, 3, 6, 0, 0.0f, 100.0f, false, 0, 0.0f, "WristDisplacementDamping"},
    {-1, 0, 6, 0, 0.0f, 100.0f, false, 0, 0.0f, "Stabilization"},
    {82, 3, 2, 0, 0.0f, 1.0f, true, 0, 0.0f, "AnkleStabilizationTime"},
    {82, 3, 3, 0, 0.0f, 15.0f, false, 0, 0.0f, "AnkleStabilizationPerimeter"},
    {82, 2, 4, 0, 0.0f, 60.0f, false, 1, 0.0f, "AnkleStabilizationAngularPerimeter"},
    {82, 2, 3, 0, 0.0f, 10.0f, false, 1, 0.0f, "AnkleStabilizationFloorProximity"},
    {82, 2, 2, 0, 0.0f, 10.0f, false, 0, 0.0f, "AnkleStabilizationDamping"},
    {82, 2, 2, 0, 0.0f, 1.0f, false, 1, 0.0f, "AnkleStabilizationRecoveryTime"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "CtrlPullLeftToeBase"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 1.0f, "CtrlPullLeftFoot"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "CtrlPullLeftKnee"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "CtrlPullRightToeBase"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 1.0f, "CtrlPullRightFoot"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "CtrlPullRightKnee"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "CtrlPullLeftFingerBase"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 1.0f, "CtrlPullLeftHand"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "CtrlPullLeftElbow"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "CtrlPullRightFingerBase"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 1.0f, "CtrlPullRightHand"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "CtrlPullRightElbow"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 1.0f, "CtrlChestPullLeftHand"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 1.0f, "CtrlChestPullRightHand"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "CtrlPullHead"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "CtrlResistHipsPosition"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.6f, "CtrlEnforceGravity"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "CtrlResistHipsOrientation"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "CtrlResistChestPosition"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "CtrlResistChestOrientation"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.5f, "CtrlResistLeftCollar"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.5f, "CtrlResistRightCollar"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.5f, "CtrlResistLeftKnee"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.5f, "CtrlResistMaximumExtensionLeftKnee"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.5f, "CtrlResistCompressionFactorLeftKnee"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.5f, "CtrlResistRightKnee"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.5f, "CtrlResistMaximumExtensionRightKnee"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.5f, "CtrlResistCompressionFactorRightKnee"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.5f, "CtrlResistLeftElbow"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.5f, "CtrlResistMaximumExtensionLeftElbow"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.5f, "CtrlResistCompressionFactorLeftElbow"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.5f, "CtrlResistRightElbow"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.5f, "CtrlResistMaximumExtensionRightElbow"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.5f, "CtrlResistCompressionFactorRightElbow"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ParamCtrlSpineStiffness"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ParamCtrlNeckStiffness"},
    {-1, 1, 0, 0, 0.0f, 100.0f, false, 0, 0.0f, "Mirror"},
    {-1, 1, 0, 0, 0.0f, 100.0f, false, 0, 0.0f, "GameMode"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ShoulderCorrection"},
    {-1, 1, 0, 0, 0.0f, 100.0f, false, 0, 0.0f, "LeftKneeKillPitch"},
    {-1, 1, 0, 0, 0.0f, 100.0f, false, 0, 0.0f, "RightKneeKillPitch"},
    {-1, 1, 0, 0, 0.0f, 100.0f, false, 0, 0.0f, "LeftElbowKillPitch"},
    {-1, 1, 0, 0, 0.0f, 100.0f, false, 0, 0.0f, "RightElbowKillPitch"},
    {-1, 0, 5, 0, 0.0f, 2.0f, false, 0, 0.0f, "HipsTranslationMode"},
    {-1, 0, 4, 0, 0.0f, 180.0f, false, 0, 150.0f, "LeftShoulderFrontAngle"},
    {-1, 0, 4, 0, 0.0f, 180.0f, false, 0, 150.0f, "LeftShoulderBackAngle"},
    {-1, 0, 4, 0, 0.0f, 180.0f, false, 0, 150.0f, "LeftShoulderUpAngle"},
    {-1, 0, 4, 0, 0.0f, 180.0f, false, 0, 150.0f, "LeftShoulderDownAngle"},
    {-1, 0, 4, 0, 0.0f, 180.0f, false, 0, 150.0f, "RightShoulderFrontAngle"},
    {-1, 0, 4, 0, 0.0f, 180.0f, false, 0, 150.0f, "RightShoulderBackAngle"},
    {-1, 0, 4, 0, 0.0f, 180.0f, false, 0, 150.0f, "RightShoulderUpAngle"},
    {-1, 0, 4, 0, 0.0f, 180.0f, false, 0, 150.0f, "RightShoulderDownAngle"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "LeftHandThumbTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "LeftHandIndexTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "LeftHandMiddleTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "LeftHandRingTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "LeftHandPinkyTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "LeftHandExtraFingerTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "RightHandThumbTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "RightHandIndexTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "RightHandMiddleTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "RightHandRingTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "RightHandPinkyTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "RightHandExtraFingerTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "LeftFootThumbTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "LeftFootIndexTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "LeftFootMiddleTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "LeftFootRingTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "LeftFootPinkyTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "LeftFootExtraFingerTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "RightFootThumbTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "RightFootIndexTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "RightFootMiddleTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "RightFootRingTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "RightFootPinkyTip"},
    {-1, 0, 3, 0, 0.0f, 1000.0f, false, 0, 0.5f, "RightFootExtraFingerTip"},
    {-1, 1, 0, 0, 0.0f, 0.0f, false, 1, 0.0f, "FingerSolving"},
    {-1, 0, 5, 0, 0.0f, 4.0f, false, 0, 0.0f, "HandContactType"},
    {-1, 1, 0, 0, 0.0f, 0.0f, false, 0, 0.0f, "HandFingerContact"},
    {-1, 0, 5, 0, 0.0f, 3.0f, false, 0, 1.0f, "HandFingerContactMode"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ParamHandFingerContactRollStiffness"},
    {-1, 0, 5, 0, 0.0f, 4.0f, false, 0, 0.0f, "FootContactType"},
    {-1, 1, 0, 0, 0.0f, 0.0f, false, 0, 0.0f, "FootFingerContact"},
    {-1, 0, 5, 0, 0.0f, 3.0f, false, 0, 1.0f, "FootFingerContactMode"},
    {-1, 0, 1, 0, 0.0f, 1.0f, false, 0, 0.0f, "ParamFootFingerContactRollStiffness"},
    {-1, 0, 5, 0, 0.0f, 3.0f, false, 0, 0.0f, "ContactBehaviour"},
    {-1, 1, 0, 0, 0.0f, 0.0f, false, 0, 0.0f, "WriteReference"},
    {-1, 1, 0, 0, 0.0f, 0.0f, false, 1, 0.0f, "SyncMode"},
};

// Rows of this unit are fractions in the raw table and 0 to 100 in the working table. For
// LeftArmRoll the raw default 0.6 becomes 60 and the maximum 1 becomes 100.
const int kUnitPercent = 1;
// Rows of this unit are already written so that 100 stands for 1.0, as in the 100 default of
// ScaleCompensation, so the working table copies them unscaled. Only this unit and percent can be
// normalized by GetNormalizedValue.
const int kUnitHundredths = 6;

// To the hundredth of a percent, so that 0.6 becomes 60 exactly rather than
// the float product.
float InPercent(float fraction)
{
    // For 0.6f the product is about 6000.0002, which rounds to 6000 and divides to 60. The
    // arithmetic is done in double so that the float's own error stays far below the rounding
    // step.
    return float(std::round(double(fraction) * 10000.0) / 100.0);
}

// The raw rows with the percent rows rescaled. It keeps the row order, so an index means the same
// parameter in both tables.
struct WorkingTable
{
    ZuCharacterParamTable mRows[eCharacterParamCount];

    WorkingTable()
    {
        for (int i = 0; i < eCharacterParamCount; ++i) {
            mRows[i] = kRawTable[i];
            // The minimum is not rescaled: it is 0 in every percent row, which is the same on both
            // scales. A percent row with another minimum would need it converted here too.
            if (mRows[i].mUnit == kUnitPercent) {
                mRows[i].mMax = InPercent(mRows[i].mMax);
                mRows[i].mDefaultValue = InPercent(mRows[i].mDefaultValue);
            }
        }
    }
};

// Row of the working table, not the raw one, so maxima and defaults read through it are on the 0
// to 100 scale for percent rows. Null for an index outside the table, including the -1 that marks
// a row without parent.
const ZuCharacterParamTable* RowAt(int index)
{
    return index >= 0 && index < eCharacterParamCount ? &ZuCharacterParamGetTable()[index] : nullptr;
}

// A field of the row at index, or the missing value outside the table.
template <class T>
T FieldOf(int index, T ZuCharacterParamTable::*field, T missing)
{
    // The getters below share this one bounds check. Passing the field as a member pointer lets
    // them differ only in the field and in the value given for a bad index.
    const ZuCharacterParamTable* row = RowAt(index);
    return row ? row->*field : missing;
}

// The modes a row accepts depend on its kind: two for kinds 1 and 3, three for kind 2. Kind 0 rows
// accept none, so SetMode leaves them at the mode they hold, which is 1 by default for rows such
// as HipsTOffsetX.
bool IsValidMode(int kind, int mode)
{
    switch (kind) {
    case 1:
    case 3:
        return mode == 0 || mode == 1;
    case 2:
        return mode >= 0 && mode <= 2;
    default:
        return false;
    }
}

} // namespace

// Tables

int ZuCharacterParamCount()
{
    return eCharacterParamCount;
}

// The table on the 0 to 100 scale for percent rows. The pointer stays valid for the rest of the
// program and is the same on each call.
const ZuCharacterParamTable* ZuCharacterParamGetTable()
{
    // Built on the first call; the language guarantees that concurrent first calls construct it
    // once. Being local, it is also ready for callers that run during static initialization of
    // other objects.
    static const WorkingTable table;
    return table.mRows;
}

// Percent rows here are fractions, so LeftArmRoll has default 0.6 and maximum 1, against 60 and
// 100 in the working table. Values taken from here must not be stored in a value block without
// conversion.
const ZuCharacterParamTable* ZuCharacterParamGetRawTable()
{
    return kRawTable;
}

// Null outside the table; otherwise a pointer to a string literal that the caller must not free.
const char* ZuCharacterParamGetName(int index)
{
    return FieldOf<const char*>(index, &ZuCharacterParamTable::mName, nullptr);
}

int ZuCharacterParamFind(const char* name)
{
    // The name index is built once, on the first search, and reused. It reads the raw table
    // because names and order are the same in both, so the index found fits either table and the
    // value block.
    static const ZuCharacterNameIndexTemplate<eCharacterParamCount> index(eCharacterParamCount,
                                                                         [](int i) { return kRawTable[i].mName; });
    return index.Find(name);
}

// Gives 0 outside the table, which is also a real kind. The caller cannot tell a bad index from a
// kind 0 row by this, but SetMode and IsAutoMode treat both alike: no mode can be set and none is
// Auto.
int ZuCharacterParamGetKind(int index)
{
    return FieldOf<int>(index, &ZuCharacterParamTable::mKind, 0);
}

int ZuCharacterParamGetUnit(int index)
{
    return FieldOf<int>(index, &ZuCharacterParamTable::mUnit, 0);
}

int ZuCharacterParamGetValueType(int index)
{
    return FieldOf<int>(index, &ZuCharacterParamTable::mValueType, 0);
}

int ZuCharacterParamGetDefaultMode(int index)
{
    return FieldOf<int>(index, &ZuCharacterParamTable::mDefaultMode, 0);
}

// On the working scale: 60 for LeftArmRoll, not 0.6. This is the number SetDefaults puts in the
// value block.
float ZuCharacterParamGetDefaultValue(int index)
{
    return FieldOf<float>(index, &ZuCharacterParamTable::mDefaultValue, 0.0f);
}

// Limits are stored as float and widened on return. Both limits are 0 outside the table, but also
// for rows such as ForceActorSpace, so an empty range does not prove a bad index.
double ZuCharacterParamGetMin(int index)
{
    return FieldOf(index, &ZuCharacterParamTable::mMin, 0.0f);
}

double ZuCharacterParamGetMax(int index)
{
    return FieldOf(index, &ZuCharacterParamTable::mMax, 0.0f);
}

// The value block

ZuCharacterParamValues::ZuCharacterParamValues() : m_entries(nullptr)
{
    // The pointer must be null before this call, since Reset frees whatever it holds before it
    // allocates.
    Reset();
}

ZuCharacterParamValues::~ZuCharacterParamValues()
{
    ZuHeapFree(m_entries);
}

// Replaces the block with a new one at default modes and values. Pointers from an earlier Reset
// become invalid, and the returned one still belongs to this object, which frees it in the
// destructor or at the next Reset. Returns null when the allocation gives none; the accessors then
// answer as they do for a bad index.
ZuCharacterParamValues::Entry* ZuCharacterParamValues::Reset()
{
    ZuHeapFree(m_entries);
    m_entries = static_cast<Entry*>(ZuHeapRealloc(nullptr, sizeof(Entry) * eCharacterParamCount));
    // The new memory is uninitialized, so each entry must be written before the block is handed
    // out.
    SetDefaults();
    return m_entries;
}

// Refills the existing block, so pointers to it stay valid, unlike after Reset. Auto rows get
// their table default here rather than a value derived from their parent; that takes a later
// ApplyAutoValues.
void ZuCharacterParamValues::SetDefaults()
{
    if (!m_entries)
        return;
    const ZuCharacterParamTable* table = ZuCharacterParamGetTable();
    for (int i = 0; i < eCharacterParamCount; ++i)
        m_entries[i] = Entry{table[i].mDefaultMode, double(table[i].mDefaultValue)};
}

// Copies a whole block, so other must hold at least eCharacterParamCount entries in table order.
// Modes are taken as they are, without the check SetMode makes. A null source, or this object's
// own block, changes nothing.
void ZuCharacterParamValues::AssignEntries(const Entry* other)
{
    if (!m_entries || !other || other == m_entries)
        return;
    for (int i = 0; i < eCharacterParamCount; ++i)
        m_entries[i] = other[i];
}

// The one place where the block and the index are checked; the methods taking an index go through
// it. A result that is not null also means RowAt gives a row for the same index, since both use
// the same bounds. Though const, it returns a writable entry, which the setters rely on.
ZuCharacterParamValues::Entry* ZuCharacterParamValues::EntryAt(int index) const
{
    return m_entries && index >= 0 && index < eCharacterParamCount ? &m_entries[index] : nullptr;
}

// The 0 for a bad index is also an ordinary mode, and for kind 3 rows it is the Auto one.
int ZuCharacterParamValues::GetMode(int index) const
{
    const Entry* entry = EntryAt(index);
    return entry ? entry->mMode : 0;
}

// A mode the row's kind does not accept is dropped silently. Mode 2 is stored for
// ScaleCompensation, of kind 2, but ignored for MassCenterCompensation, of kind 1, and for
// Damping, of kind 0. The stored value stays as it was, even when the row enters or leaves Auto.
void ZuCharacterParamValues::SetMode(int index, int mode)
{
    Entry* entry = EntryAt(index);
    if (entry && IsValidMode(ZuCharacterParamGetKind(index), mode))
        entry->mMode = mode;
}

// The last argument is ignored, as each row holds a single number. For an Auto row this is the
// number last stored, not one worked out on the call.
double ZuCharacterParamValues::GetValue(int index, int) const
{
    const Entry* entry = EntryAt(index);
    return entry ? entry->mValue : 0.0;
}

// Stores the number as given, on the working scale and without clamping to the row's limits, so 60
// percent is passed as 60. The mode is untouched: if the row is in Auto, the next ApplyAutoValues
// overwrites what is set here.
void ZuCharacterParamValues::SetValue(int index, double value, int)
{
    if (Entry* entry = EntryAt(index))
        entry->mValue = value;
}

// The number that means Auto depends on the kind: 1 for kind 2, but 0 for kind 3.
// ScaleCompensation, of kind 2 with default mode 1, and DisplacementMemory, of kind 3 with default
// mode 0, both start in Auto. Rows of kinds 0 and 1 are never in Auto, which is what lets them end
// a chain as the source.
bool ZuCharacterParamValues::IsAutoMode(int index) const
{
    const Entry* entry = EntryAt(index);
    if (!entry)
        return false;
    int kind = ZuCharacterParamGetKind(index);
    return (kind == 2 && entry->mMode == 1) || (kind == 3 && entry->mMode == 0);
}

// The value, with 100 as 1.0, of the first row at or above index that is not in Auto, or -1 when
// there is none to use. With Damping at 40, HipsDisplacementDamping climbs through Displacement,
// also in Auto, and gives 0.4. Once Displacement is in mode 2 with value 30, the climb stops there
// and gives 0.3.
double ZuCharacterParamValues::GetNormalizedValue(int index) const
{
    // Up the parents of Auto rows, in a loop bounded by the table.
    bool inverted = false;
    // The entry check also covers the row reference taken next, and ends the loop at once when
    // there is no block.
    for (int step = 0; step < eCharacterParamCount && EntryAt(index); ++step) {
        const ZuCharacterParamTable& row = *RowAt(index);
        if (!IsAutoMode(index)) {
            // Units other than these two have no common scale to carry down to a child.
            // AnkleStabilizationTime in mode 1 therefore gives -1, although it holds a value.
            if (row.mUnit != kUnitPercent && row.mUnit != kUnitHundredths)
                return -1.0;
            // Both units are on the 0 to 100 scale in the block, so one factor serves both. An odd
            // number of inverted rows on the way turns the result round: AnkleStabilizationTime in
            // Auto under Stabilization at 25 gives 1 - 0.25 = 0.75.
            double x = m_entries[index].mValue * 0.01;
            return inverted ? 1.0 - x : x;
        }
        // An Auto row without parent has nothing to follow, as with ScaleCompensation;
        // ApplyAutoValues then uses its default.
        if (row.mParent < 0)
            return -1.0;
        // Toggled rather than set, so two inverted rows cancel out. Only rows passed through
        // count; the flag of the row that supplies the value is not looked at.
        inverted = inverted != row.mInverted;
        index = row.mParent;
    }
    return -1.0;
}

// Stores a value in each Auto row by mapping the normalized source onto the row's own limits. The
// order of rows does not matter: GetNormalizedValue reads values only from rows not in Auto, and
// this loop writes only to rows that are. Running it twice therefore gives the same result.
void ZuCharacterParamValues::ApplyAutoValues()
{
    if (!m_entries)
        return;
    const ZuCharacterParamTable* table = ZuCharacterParamGetTable();
    for (int i = 0; i < eCharacterParamCount; ++i) {
        const ZuCharacterParamTable& row = table[i];
        if (row.mUnit == 0 || (row.mKind != 2 && row.mKind != 3) || !IsAutoMode(i))
            continue;
        double x = GetNormalizedValue(i);
        double min = row.mMin;
        double max = row.mMax;
        // With Stabilization at 40, AnkleStabilizationPerimeter, limited to 0 to 15, gets 0 + 0.4
        // * 15 = 6. With Stabilization at 0, the inverted AnkleStabilizationTime gets its maximum
        // of 1. A negative x means no usable source and restores the default, so ScaleCompensation
        // in Auto returns to 100.
        m_entries[i].mValue = x >= 0.0 ? min + x * (max - min) : double(row.mDefaultValue);
    }
}

// Climbs the parents until a row settles the answer. HipsDisplacementDamping is inactive while
// Displacement is in mode 0, and active in modes 1 and 2, because the climb then ends at Damping,
// of kind 0.
bool ZuCharacterParamValues::IsParameterActive(int index) const
{
    for (int step = 0; step <= eCharacterParamCount; ++step) {
        // Tested before the entry lookup because -1 is the parent of a top row: the climb has
        // passed every row without finding one switched off. Any other index outside the table
        // gives false below.
        if (index == -1)
            return true;
        const Entry* entry = EntryAt(index);
        if (!entry)
            return false;
        const ZuCharacterParamTable& row = *RowAt(index);
        switch (row.mKind) {
        case 1:
        case 2:
            // For kinds 1 and 2 mode 0 is off, and it also switches off the rows whose climb
            // reaches this one.
            if (entry->mMode == 0)
                return false;
            break;
        // For kind 3 mode 0 means Auto, not off, so the row cannot switch itself off and the
        // answer is left to its parent.
        case 3:
            break;
        default:
            // Kind 0 has no off mode, so the climb ends here and the row's own parent is not
            // consulted.
            return true;
        }
        index = row.mParent;
    }
    // Reached only if the parents formed a loop. In this table each parent stands above its
    // children and chains are at most three rows long, so the climb ends earlier.
    return true;
}

} // namespace moxsdk_2005_08_beta1

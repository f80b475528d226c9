#pragma once

namespace moxsdk_2005_08_beta1 {

// The numbered entries of the motion stream options; an entry is on only
// when it equals 1.
enum EZuMotionOption : int
{
    kMotionTranslation = 0,
    kMotionRotation = 1,
    kMotionScaling = 2,
    kMotionUnusedSegments = 3,
    kMotionImportAsOpticalSegments = 4,
    kMotionImportExactZeroAsOccluded = 5,
    kMotionImportSetOccludedToLastValidPosition = 6,
    kMotionImportActorPrefix = 7,
    kMotionImportCreateReferenceNode = 8,
    kMotionImportDummyNodes = 9,
    kMotionImportLimits = 10,
    kMotionExportGapsAsValidData = 11,
    kMotionExportC3DRealFormat = 12,
    kMotionExportFromGlobalPosition = 13,
    kMotionExportRequireSingleRootNode = 14,
    kMotionExportFrameRate = 15,
    kMotionExportFrameRange = 16,
    kMotionRenameDuplicateNames = 17,
};

}  // namespace moxsdk_2005_08_beta1

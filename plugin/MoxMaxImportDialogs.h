#pragma once

#include "platform/hostsdk/HostTypes.h"

#include <cstdint>

namespace moxsdk_2005_08_beta1 {

class ZuMoxImporter;

// The import options dialog (101) and the three it leads to: bone objects
// (107), skin system (108) and curve filters (110). Each reads the user
// parameters when it opens and writes the user's choices back on "Ok".
enum EImportDialog : int
{
    eImportDialogId = 101,
    eBoneDialogId = 107,
    eSkinDialogId = 108,
    eFilterDialogId = 110,

    eImportOk = 1,
    eImportCancel = 2,
    eImportReset = 3,
    eImportMerge = 1000,
    eImportAddToNewScene = 1020,
    eImportExclusiveMerge = 1021,
    eImportGeometries = 1040,
    eImportBones = 1041,
    eImportShapes = 1050,
    eImportSkins = 1060,
    eImportAnimation = 1061,
    eImportCameras = 1070,
    eImportLights = 1080,
    eImportMarkers = 1090,
    eImportRescaleScene = 1120,
    eImportZUPRotation = 1130,
    eImportBuildNumber = 1170,
    eImportBoneMore = 1206,
    eImportSkinMore = 1207,
    eImportAnimationMore = 1208,
    eImportMasterScale = 1229,
    eImportUnitText = 1230,
    eImportKeyReducePrec = 1231,
    eImportUnused1 = 1232,
    eImportKeyReduce = 1233,
    eImportUnused2 = 1235,
    eImportUnused3 = 1236,
    eImportCharacter = 1237,
    eImportTakeList = 1239,

    eBoneOk = 1,
    eBoneReset = 2,
    eBoneLock = 1201,
    eBoneWidth = 1202,
    eBoneHeight = 1203,
    eBoneTaper = 1204,

    eSkinOk = 1,
    eSkinModifier = 1207,
    eSkinPhysique = 1208,

    eFilterOk = 1,
    eFilterUnroll = 1223,
    eFilterConstantKeys = 1224,
    eFilterKeySync = 1225,
    eFilterSamplingRate = 1227,
};

// The import options dialog: -1 when the user cancels; else the index
// chosen in the take list for a MOX file, 0 for any other file.
int ShowImportDialog(ZuMoxImporter* importer, ModuleHandle module, WindowHandle owner, bool moxFile);
// The smaller dialogs; their results are the dialogs' own.
std::intptr_t ShowBoneDialog(ModuleHandle module, WindowHandle owner);
std::intptr_t ShowSkinTypeDialog(ModuleHandle module, WindowHandle owner);
std::intptr_t ShowCurveFilterDialog(ModuleHandle module, WindowHandle owner);

std::intptr_t ImportDialogProc(WindowHandle dialog, unsigned message, std::uintptr_t first, std::intptr_t second);
std::intptr_t BoneDialogProc(WindowHandle dialog, unsigned message, std::uintptr_t first, std::intptr_t second);
std::intptr_t SkinTypeDialogProc(WindowHandle dialog, unsigned message, std::uintptr_t first, std::intptr_t second);
std::intptr_t CurveFilterDialogProc(WindowHandle dialog, unsigned message, std::uintptr_t first,
                                    std::intptr_t second);

}  // namespace moxsdk_2005_08_beta1

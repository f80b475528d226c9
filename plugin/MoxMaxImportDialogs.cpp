/*
 * Runs the modal dialogs that ask for import options and moves values between their controls and
 * the shared user parameters. ShowImportDialog hands its arguments to ImportDialogProc through
 * file statics, since the procedure is a plain callback; on Ok the procedure stores the controls
 * and leaves the picked list row in a static, which ShowImportDialog returns. The bone, skin and
 * curve filter dialogs open on top of the import dialog and store their values on their own Ok, so
 * a later Cancel of the import dialog does not take those back. The statics serve one import
 * dialog at a time.
 */
#include "plugin/MoxMaxImportDialogs.h"

#include "io/ZuMoxImporter.h"
#include "platform/hostsdk/Dialogs.h"
#include "plugin/MoxMaxHostHelpers.h"
#include "plugin/MoxMaxImport.h"
#include "plugin/MoxMaxModule.h"
#include "plugin/MoxMaxUserParams.h"
#include "scene/ZuMoxTakeInfo.h"

#include <string>

namespace moxsdk_2005_08_beta1 {

namespace {

// Shown in the dialog as text and not compared with anything here.
constexpr const char* BuildNumber = "20050801";
constexpr const char* VersionText = "2005.08";
// Numbers typed into edits are read up to this many characters.
constexpr int NumberTextLength = 20;

// One dialog runs at a time.
ZuMoxImporter* s_importer = nullptr;
// Set by ShowImportDialog for the length of one run; it decides how the title is made and whether
// the take list is filled.
bool s_moxFile = false;
// Row of the take list read at Ok: 0 is "No animation", and row k stands for take k - 1.
int s_takeIndex = 0;
// While one of the bone dialog's copies runs, the other does nothing.
bool s_copyingWidth = false;
bool s_copyingHeight = false;

bool Checked(WindowHandle dialog, int id)
{
    return GetCheck(dialog, id) != 0;
}

void Check(WindowHandle dialog, int id, bool on)
{
    SetCheck(dialog, id, on ? 1 : 0);
}

// The edit's leading number, read from its first characters; 0 without
// one, whatever the process locale.
double ReadNumber(WindowHandle dialog, int id)
{
    // Twenty characters and the closing zero; a number typed with 25 digits is read from its first
    // 20.
    char text[NumberTextLength + 1] = "";
    GetControlText(dialog, id, text, int(sizeof text));
    return TextToDouble(text);
}

void WriteNumber(WindowHandle dialog, int id, double value)
{
    SetControlText(dialog, id, FloatToText(value));
}

// What the host cannot do forces its switches off.
void ApplyHostLimits(WindowHandle dialog, MoxMaxUserParams& params)
{
    // The switches are cleared in the parameters and not just greyed in the dialog, so this has to
    // run before ShowSwitches, which copies the parameters into the boxes.
    if (IsHostApplication(1)) {
        params.SetBool(eParamImportSkins, false);
        params.SetBool(eParamImportShapes, false);
        for (int id : {eImportSkins, eImportShapes, eImportBoneMore, eImportSkinMore})
            EnableControl(dialog, id, false);
    }
    // A missing morph modifier costs the shapes alone; the skin switch keeps its value.
    if (!IsMorphModifierAvailable()) {
        params.SetBool(eParamImportShapes, false);
        EnableControl(dialog, eImportShapes, false);
    }
}

void ShowLoadMode(WindowHandle dialog, int mode)
{
    // Each box is compared on its own, so a stored mode that matches none of the three leaves all
    // three clear.
    Check(dialog, eImportExclusiveMerge, mode == eLoadExclusiveMerge);
    Check(dialog, eImportMerge, mode == eLoadMerge);
    Check(dialog, eImportAddToNewScene, mode == eLoadCreate);
}

void ShowUnits(WindowHandle dialog, MoxMaxUserParams& params)
{
    WriteNumber(dialog, eImportMasterScale, params.GetMasterScale(true));
    SetControlText(dialog, eImportUnitText, params.GetUnitText(true));
}

void ShowSwitches(WindowHandle dialog, MoxMaxUserParams& params)
{
    Check(dialog, eImportGeometries, params.GetBool(eParamImportGeometries));
    Check(dialog, eImportShapes, params.GetBool(eParamImportShapes));
    Check(dialog, eImportSkins, params.GetBool(eParamImportSkins));
}

void ShowContent(WindowHandle dialog, MoxMaxUserParams& params)
{
    Check(dialog, eImportCameras, params.GetBool(eParamImportCameras));
    Check(dialog, eImportLights, params.GetBool(eParamImportLights));
    Check(dialog, eImportMarkers, params.GetBool(eParamImportMarkers));
    Check(dialog, eImportAnimation, params.GetBool(eParamImportAnimation));
    Check(dialog, eImportCharacter, params.GetBool(eParamImportCharacter));
}

void FillTakeList(WindowHandle dialog)
{
    // Takes are offered for a MOX file alone. For other files the list stays empty and greyed, and
    // ShowImportDialog returns 0 whatever its selection is.
    if (!s_moxFile || !s_importer) {
        EnableControl(dialog, eImportTakeList, false);
        return;
    }
    EnableControl(dialog, eImportTakeList, true);
    auto add = [dialog](const char* text) {
        SendControlMessage(dialog, eImportTakeList, kListAddItem, 0, reinterpret_cast<std::intptr_t>(text));
    };
    // Must be the first row: it puts take i at row i + 1, the numbering that
    // MoxMaxImport::Initialize expects of the dialog's result.
    add("No animation");
    int count = s_importer->GetTakeCount();
    for (int i = 0; i < count; ++i) {
        ZuMoxTakeInfo* take = s_importer->GetTakeInfo(i);
        // A take without info still gets a row, with an empty name; leaving it out would move the
        // later rows away from their takes.
        add(take ? take->mName.Buffer() : "");
    }
    // The last take is preselected. With 3 takes the rows run from 0 to 3 and row 3 is chosen;
    // without takes it is row 0.
    SendControlMessage(dialog, eImportTakeList, kListSetSelection, std::uintptr_t(count > 0 ? count : 0), 0);
}

// Fills the controls from the parameters when the dialog opens. ApplyHostLimits may still change
// the parameters, which is why it stands ahead of ShowSwitches.
void InitImportDialog(WindowHandle dialog)
{
    MoxMaxUserParams& params = GetUserParams();
    SetControlText(dialog, eImportBuildNumber, ZuString("Build Number: ") + BuildNumber);
    ZuString title;
    if (s_moxFile) {
        // The dialog's own caption is read back and kept, with the version text put after it.
        char caption[256] = "";
        GetWindowTitle(dialog, caption, int(sizeof caption));
        title = ZuString(caption) + " " + VersionText;
    } else {
        // Without an importer kind 0 supplies the extension. An extension of "amc" gives the title
        // "Import AMC File".
        int kind = s_importer ? s_importer->GetFileKind() : 0;
        title = ZuString("Import ") + ZuString(ZuMoxImporter::GetFileExtension(kind)).Upper() + " File";
    }
    SetWindowTitle(dialog, title);
    ShowLoadMode(dialog, params.GetLoadMode());
    ShowUnits(dialog, params);
    ApplyHostLimits(dialog, params);
    ShowSwitches(dialog, params);
    // This box shows which host is running; it has no parameter behind it and AcceptImportDialog
    // does not read it.
    Check(dialog, eImportBones, IsHostApplication(0));
    ShowContent(dialog, params);
    // Greying the box leaves its tick alone, so Ok stores the same value that was shown.
    EnableControl(dialog, eImportCharacter, IsCharacterSolverPresent());
    Check(dialog, eImportZUPRotation, params.GetBool(eParamImportZUPRotation));
    FillTakeList(dialog);
    Check(dialog, eFilterConstantKeys, params.GetBool(eParamImportApplyCstKeyRed));
    Check(dialog, eImportKeyReduce, params.GetBool(eParamImportApplyKeyReduce));
    WriteNumber(dialog, eImportKeyReducePrec, params.GetDouble(eParamImportKeyReducePrec));
    CenterWindow(dialog, GetParentWindow(dialog));
}

// Stores the dialog's controls in the parameters. It has to run before EndModalDialog, while the
// controls can still be read, and its steps build on each other: scale, rescale choice, host
// units, then the host's limits.
void AcceptImportDialog(WindowHandle dialog)
{
    MoxMaxUserParams& params = GetUserParams();
    // With none of the three boxes ticked the mode already in the parameters stays.
    if (Checked(dialog, eImportMerge))
        params.SetLoadMode(eLoadMerge);
    else if (Checked(dialog, eImportExclusiveMerge))
        params.SetLoadMode(eLoadExclusiveMerge);
    else if (Checked(dialog, eImportAddToNewScene))
        params.SetLoadMode(eLoadCreate);
    params.SetMasterScale(ReadNumber(dialog, eImportMasterScale), true);
    params.SetBool(eParamImportGeometries, Checked(dialog, eImportGeometries));
    params.SetBool(eParamImportSkins, Checked(dialog, eImportSkins));
    params.SetBool(eParamImportRescaleScene, Checked(dialog, eImportRescaleScene));
    params.ApplyHostUnits(true);
    // With rescaling on, the typed factor is dropped after ApplyHostUnits has run: 2.5 in the edit
    // is followed by a master scale of 1.0.
    if (params.GetBool(eParamImportRescaleScene))
        params.SetMasterScale(1.0, true);
    // Without the modifier the box is not read, so the false that ApplyHostLimits stored at init
    // stays.
    if (IsMorphModifierAvailable())
        params.SetBool(eParamImportShapes, Checked(dialog, eImportShapes));
    // Stored once more after the boxes have been read, so that on this host both switches end as
    // false whatever the boxes hold.
    if (IsHostApplication(1)) {
        params.SetBool(eParamImportSkins, false);
        params.SetBool(eParamImportShapes, false);
    }
    params.SetBool(eParamImportCameras, Checked(dialog, eImportCameras));
    params.SetBool(eParamImportLights, Checked(dialog, eImportLights));
    params.SetBool(eParamImportMarkers, Checked(dialog, eImportMarkers));
    params.SetBool(eParamImportAnimation, Checked(dialog, eImportAnimation));
    params.SetBool(eParamImportCharacter, Checked(dialog, eImportCharacter));
    params.SetBool(eParamImportZUPRotation, Checked(dialog, eImportZUPRotation));
    s_takeIndex = int(SendControlMessage(dialog, eImportTakeList, kListGetSelection, 0, 0));
}

// Puts the defaults into the parameters at once and then shows them, with the host's limits
// applied in between as at init. Pressing Cancel afterwards does not bring the earlier values
// back.
void ResetImportDialog(WindowHandle dialog)
{
    MoxMaxUserParams& params = GetUserParams();
    params.ResetImportDefaults();
    ApplyHostLimits(dialog, params);
    ShowLoadMode(dialog, params.GetLoadMode());
    ShowUnits(dialog, params);
    ShowSwitches(dialog, params);
    Check(dialog, eImportRescaleScene, params.GetBool(eParamImportRescaleScene));
    ShowContent(dialog, params);
    Check(dialog, eImportZUPRotation, params.GetBool(eParamImportZUPRotation));
}

// Take names come from the file and can be of any length.
void ReadSelectedTake(WindowHandle dialog)
{
    std::intptr_t selected = SendControlMessage(dialog, eImportTakeList, kListGetSelection, 0, 0);
    std::intptr_t length = SendControlMessage(dialog, eImportTakeList, kListGetItemLength, std::uintptr_t(selected), 0);
    // Negative answers mean that there is no such item. They must not reach the size below, where
    // a length of -1 would give a buffer of no characters.
    if (selected < 0 || length < 0)
        return;
    // The item length leaves out the closing zero, hence one character more.
    std::string text(std::size_t(length) + 1, '\0');
    SendControlMessage(dialog, eImportTakeList, kListGetItemText, std::uintptr_t(selected),
                       reinterpret_cast<std::intptr_t>(text.data()));
}

// Makes three separate boxes act as one choice: the other two are cleared and the clicked one is
// left as the click made it. The mode goes into the parameters at the click and not at Ok, so it
// outlasts a Cancel.
void SelectLoadMode(WindowHandle dialog, int id, int mode)
{
    GetUserParams().SetLoadMode(mode);
    for (int other : {eImportMerge, eImportAddToNewScene, eImportExclusiveMerge})
        if (other != id)
            Check(dialog, other, false);
}

void ShowBoneSizes(WindowHandle dialog, MoxMaxUserParams& params)
{
    WriteNumber(dialog, eBoneWidth, params.GetBoneWidth());
    WriteNumber(dialog, eBoneHeight, params.GetBoneHeight());
    WriteNumber(dialog, eBoneTaper, params.GetBoneTaper());
    Check(dialog, eBoneLock, params.GetBool(eParamImportBoneWidthHeghtLock));
}

// With the lock on, width and height follow each other.
void CopyLockedSize(WindowHandle dialog, int from, int to, bool& copying, bool other)
{
    if (other || !Checked(dialog, eBoneLock))
        return;
    // The text is copied, not its number, so a half-typed "1." arrives as it stands and is not
    // reformatted during typing.
    char text[NumberTextLength + 1] = "";
    GetControlText(dialog, from, text, int(sizeof text));
    // Writing the target edit can send that edit's command back to BoneDialogProc before
    // SetControlText returns. That inner call gets this flag as its `other` and leaves at the
    // first test; without it the two edits would go on answering each other.
    copying = true;
    SetControlText(dialog, to, text);
    copying = false;
}

}  // namespace

// Returns 1 for a message it has dealt with and 0 to leave it to the default handling. The dialog
// ends with 1 on Ok and with 0 on Cancel or close, and ShowImportDialog tells the outcomes apart
// by that.
std::intptr_t ImportDialogProc(WindowHandle dialog, unsigned message, std::uintptr_t first, std::intptr_t)
{
    if (message == kDialogInit) {
        InitImportDialog(dialog);
        return 1;
    }
    if (message == kDialogClose) {
        EndModalDialog(dialog, 0);
        return 1;
    }
    if (message != kDialogCommand)
        return 0;
    ModuleHandle module = MoxMaxModule::GetInstance();
    // The switch looks at the control's id and not at the kind of notification, so a list or edit
    // command takes the same path whatever set it off.
    switch (CommandId(first)) {
    case eImportOk:
        AcceptImportDialog(dialog);
        EndModalDialog(dialog, 1);
        return 1;
    case eImportCancel:
        EndModalDialog(dialog, 0);
        return 1;
    case eImportReset:
        ResetImportDialog(dialog);
        return 1;
    case eImportMerge:
        SelectLoadMode(dialog, eImportMerge, eLoadMerge);
        return 1;
    case eImportAddToNewScene:
        SelectLoadMode(dialog, eImportAddToNewScene, eLoadCreate);
        return 1;
    case eImportExclusiveMerge:
        SelectLoadMode(dialog, eImportExclusiveMerge, eLoadExclusiveMerge);
        return 1;
    // The call returns once the smaller dialog has closed. Its result is not needed, because that
    // dialog stores its own values.
    case eImportBoneMore:
        ShowBoneDialog(module, dialog);
        return 1;
    case eImportSkinMore:
        ShowSkinTypeDialog(module, dialog);
        return 1;
    case eImportAnimationMore:
        ShowCurveFilterDialog(module, dialog);
        return 1;
    case eImportTakeList:
        ReadSelectedTake(dialog);
        return 1;
    default:
        return 0;
    }
}

// Ok is the one command here that ends the dialog. Id 2, which cancels the import dialog, is Reset
// in this one, and Reset changes the parameters at once.
std::intptr_t BoneDialogProc(WindowHandle dialog, unsigned message, std::uintptr_t first, std::intptr_t)
{
    MoxMaxUserParams& params = GetUserParams();
    if (message == kDialogInit) {
        ShowBoneSizes(dialog, params);
        CenterWindow(dialog, GetParentWindow(dialog));
        return 1;
    }
    if (message != kDialogCommand)
        return 0;
    switch (CommandId(first)) {
    case eBoneOk:
        params.SetBoneWidth(ReadNumber(dialog, eBoneWidth));
        params.SetBoneHeight(ReadNumber(dialog, eBoneHeight));
        params.SetBool(eParamImportBoneWidthHeghtLock, Checked(dialog, eBoneLock));
        params.SetBoneTaper(ReadNumber(dialog, eBoneTaper));
        EndModalDialog(dialog, 1);
        return 1;
    case eBoneReset:
        params.ResetBoneDefaults();
        ShowBoneSizes(dialog, params);
        return 1;
    // Ticking the lock takes the same path as typing a width, so the width wins: 4 and 2 in the
    // edits become 4 and 4. When the lock is cleared, CopyLockedSize leaves without copying.
    case eBoneLock:
    case eBoneWidth:
        CopyLockedSize(dialog, eBoneWidth, eBoneHeight, s_copyingWidth, s_copyingHeight);
        return 1;
    case eBoneHeight:
        // The flags change places along with the edits: each direction raises its own and heeds
        // the other's.
        CopyLockedSize(dialog, eBoneHeight, eBoneWidth, s_copyingHeight, s_copyingWidth);
        return 1;
    default:
        return 0;
    }
}

// System 0 is the Skin modifier and 1 is Physique, the values that ImportEnvelopes tests. The two
// boxes act as one choice, since a click on either clears the other.
std::intptr_t SkinTypeDialogProc(WindowHandle dialog, unsigned message, std::uintptr_t first, std::intptr_t)
{
    MoxMaxUserParams& params = GetUserParams();
    if (message == kDialogInit) {
        int system = params.GetEnvelopeSystem();
        Check(dialog, eSkinModifier, system == 0);
        Check(dialog, eSkinPhysique, system == 1);
        CenterWindow(dialog, GetParentWindow(dialog));
        return 1;
    }
    if (message != kDialogCommand)
        return 0;
    switch (CommandId(first)) {
    case eSkinOk:
        // A clear Skin box counts as Physique, even when both boxes are clear.
        params.SetEnvelopeSystem(Checked(dialog, eSkinModifier) ? 0 : 1);
        EndModalDialog(dialog, 1);
        return 1;
    case eSkinModifier:
        Check(dialog, eSkinPhysique, false);
        return 1;
    case eSkinPhysique:
        Check(dialog, eSkinModifier, false);
        return 1;
    default:
        return 0;
    }
}

// Handles init and Ok and leaves other messages to the default handling, so the parameters change
// on Ok alone.
std::intptr_t CurveFilterDialogProc(WindowHandle dialog, unsigned message, std::uintptr_t first, std::intptr_t)
{
    MoxMaxUserParams& params = GetUserParams();
    if (message == kDialogInit) {
        Check(dialog, eFilterConstantKeys, params.GetBool(eParamImportApplyCstKeyRed));
        Check(dialog, eFilterKeySync, params.GetBool(eParamImportApplyKeySync));
        Check(dialog, eFilterUnroll, params.GetBool(eParamImportApplyUnroll));
        // The sampling rate is read here and stored at Ok with the same false flag, so that the
        // value shown is the one being edited.
        WriteNumber(dialog, eFilterSamplingRate, params.GetSamplingRate(false));
        CenterWindow(dialog, GetParentWindow(dialog));
        return 1;
    }
    if (message != kDialogCommand || CommandId(first) != eFilterOk)
        return 0;
    params.SetBool(eParamImportApplyCstKeyRed, Checked(dialog, eFilterConstantKeys));
    params.SetBool(eParamImportApplyKeySync, Checked(dialog, eFilterKeySync));
    params.SetBool(eParamImportApplyUnroll, Checked(dialog, eFilterUnroll));
    params.SetSamplingRate(ReadNumber(dialog, eFilterSamplingRate), false);
    EndModalDialog(dialog, 1);
    return 1;
}

int ShowImportDialog(ZuMoxImporter* importer, ModuleHandle module, WindowHandle owner, bool moxFile)
{
    // The statics have to be set before the dialog runs, because its init message already reads
    // them. They are cleared afterwards so that no pointer to the importer stays behind.
    s_importer = importer;
    s_moxFile = moxFile;
    s_takeIndex = 0;
    std::intptr_t result = RunModalDialog(module, eImportDialogId, owner, ImportDialogProc, 0);
    int take = s_takeIndex;
    s_importer = nullptr;
    s_moxFile = false;
    s_takeIndex = 0;
    // Results other than the 1 of Ok become -1, so a dialog that could not be run looks like a
    // cancel to the driver.
    if (result != 1)
        return -1;
    return moxFile ? take : 0;
}

std::intptr_t ShowBoneDialog(ModuleHandle module, WindowHandle owner)
{
    // A flag left raised would block copying in one direction for the whole run of the dialog.
    s_copyingWidth = s_copyingHeight = false;
    return RunModalDialog(module, eBoneDialogId, owner, BoneDialogProc, 0);
}

std::intptr_t ShowSkinTypeDialog(ModuleHandle module, WindowHandle owner)
{
    return RunModalDialog(module, eSkinDialogId, owner, SkinTypeDialogProc, 0);
}

std::intptr_t ShowCurveFilterDialog(ModuleHandle module, WindowHandle owner)
{
    return RunModalDialog(module, eFilterDialogId, owner, CurveFilterDialogProc, 0);
}

}  // namespace moxsdk_2005_08_beta1

/*
 * Describes the plug-in's dialogs and its one string as constant tables, so no resource script is
 * needed here. Each dialog has an array of controls, and s_dialogs ties that array to an id,
 * caption, size, style and font. GetMoxMaxResources hands out the table that joins dialogs and
 * strings. The identifiers come from the dialog headers, and controls with id -1 share that id, so
 * code cannot single one of them out by it.
 */
#include "plugin/MoxMaxResources.h"

#include "plugin/MoxMaxImportDialogs.h"
#include "plugin/MoxMaxWarningDialog.h"
#include "plugin/MorphMergeChoice.h"
#include "platform/hostsdk/Dialogs.h"

#include <cstddef>

namespace moxsdk_2005_08_beta1 {

namespace {

// For lists that are only read: rows are sorted and cannot be selected. A list the user picks from
// must not use it.
constexpr unsigned long ListStyle =
    kStyleSorted | kStyleNoSelection | kStyleNoIntegralHeight | kStyleBorder | kStyleVerticalScroll;
// Read-only, so the text wraps and scrolls but cannot be edited by the user.
constexpr unsigned long DescriptionStyle = kStyleMultiLine | kStyleReadOnly | kStyleBorder | kStyleVerticalScroll;
constexpr unsigned long PositionStyle = kStyleReadOnly | kStyleRightAligned | kStyleAutoHorizontalScroll;

// Places and sizes in dialog units.
constexpr ControlResource s_warningControls[] = {
    {eWarningContinue, kDefaultPushButton, 0, "Continue", 97, 172, 50, 14},
    {eWarningAbort, kPushButton, 0, "Abort", 38, 172, 50, 14},
    {eWarningPrevious, kPushButton, 0, "<", 159, 146, 10, 11},
    {eWarningNext, kPushButton, 0, ">", 169, 146, 10, 11},
    {eWarningTitle, kGroupBox, 0, "Static", 7, 7, 171, 138},
    {eWarningDescription, kEdit, DescriptionStyle, "", 13, 30, 159, 49},
    {-1, kStaticText, 0, "Description", 13, 20, 36, 8},
    {eWarningDetails, kListBox, ListStyle, "", 13, 98, 159, 42},
    {-1, kStaticText, 0, "Affected elements", 14, 88, 58, 8},
    {eWarningPosition, kEdit, PositionStyle, "", 13, 147, 137, 13},
};

// The list leaves out the sorting and no-selection flags of ListStyle, because here the user picks
// a row, and rows stay in the order in which they are added.
constexpr ControlResource s_morphMergeControls[] = {
    {eMorphMergeOk, kDefaultPushButton, 0, "Ok", 68, 141, 50, 14},
    {-1, kGroupBox, 0, "Composited Nurbs Morphing Merge Back...", 7, 7, 172, 128},
    {-1, kStaticText, 0, "Description", 13, 18, 40, 8},
    {eMorphMergeDescription, kEdit, DescriptionStyle, "", 13, 28, 160, 48},
    {-1, kStaticText, 0, "Select node to export shape animation from.", 13, 80, 160, 8},
    {eMorphMergeList, kListBox, kStyleNoIntegralHeight | kStyleBorder | kStyleVerticalScroll, "", 13, 90, 160, 40},
};

// For edit fields that keep their place and id in the import dialog but are neither seen nor able
// to take input.
constexpr unsigned long HiddenOff = kStyleHidden | kStyleDisabled;
// Sideways scrolling lets a number longer than its box be typed. The style does not restrict input
// to digits.
constexpr unsigned long NumberStyle = kStyleBorder | kStyleAutoHorizontalScroll;

// Hidden controls share space with others: eImportCharacter spans 120 to 180 across at height 82,
// and eImportUnused3 starts at 140 in the same row, so showing both needs a new layout. The take
// list's height of 80 reaches past the group box at 70 because a combo box's height includes its
// dropped list. The configuration group ends at 70 + 128 = 198, exactly where the last check box
// ends (188 + 10), so another row needs a taller group and the texts below moved down. The Bones
// box starts disabled.
constexpr ControlResource s_importControls[] = {
    {eImportOk, kDefaultPushButton, 0, "Ok", 139, 226, 50, 14},
    {eImportCancel, kPushButton, 0, "Cancel", 195, 226, 50, 14},
    {eImportReset, kPushButton, 0, "Reset", 7, 226, 50, 14},
    {-1, kGroupBox, 0, "Import Type", 7, 7, 238, 28},
    {eImportExclusiveMerge, kRadioButton, 0, "Exclusive Merge", 13, 18, 70, 10},
    {eImportMerge, kRadioButton, 0, "Merge", 93, 18, 50, 10},
    {eImportAddToNewScene, kRadioButton, 0, "Add to new scene", 163, 18, 75, 10},
    {-1, kStaticText, 0, "Import take ", 7, 41, 60, 8},
    {eImportTakeList, kComboBox, kStyleVerticalScroll, "", 7, 51, 238, 80},
    {-1, kGroupBox, 0, "Import Configuration", 7, 70, 238, 128},
    {eImportGeometries, kCheckBox, 0, "Geometries", 13, 82, 100, 10},
    {eImportBones, kCheckBox, kStyleDisabled, "Bones", 13, 94, 100, 10},
    {eImportBoneMore, kPushButton, 0, "More...", 190, 93, 48, 12},
    {eImportSkins, kCheckBox, 0, "Skin", 13, 106, 100, 10},
    {eImportSkinMore, kPushButton, 0, "More...", 190, 105, 48, 12},
    {eImportShapes, kCheckBox, 0, "Shape (Morph Modifier)", 13, 118, 120, 10},
    {eImportCameras, kCheckBox, 0, "Cameras", 13, 130, 100, 10},
    {eImportLights, kCheckBox, 0, "Light", 13, 142, 100, 10},
    {eImportMarkers, kCheckBox, 0, "Markers", 13, 154, 100, 10},
    {eImportAnimation, kCheckBox, 0, "Animation", 13, 166, 100, 10},
    {eImportAnimationMore, kPushButton, 0, "More...", 190, 165, 48, 12},
    {eImportCharacter, kCheckBox, kStyleHidden, "Limbrig", 120, 82, 60, 10},
    {eImportRescaleScene, kCheckBox, 0, "Rescale scene's root node to unit size", 13, 178, 170, 10},
    {eImportZUPRotation, kCheckBox, 0, "Y-up to Z-up root node rotation", 13, 188, 170, 10},
    {eImportMasterScale, kEdit, kStyleHidden | NumberStyle, "", 190, 130, 48, 12},
    {eImportUnitText, kEdit, kStyleHidden | NumberStyle, "", 190, 142, 48, 12},
    {eImportKeyReducePrec, kEdit, kStyleHidden | NumberStyle, "", 190, 154, 48, 12},
    {eImportKeyReduce, kCheckBox, kStyleHidden, "", 180, 154, 8, 10},
    {eImportUnused1, kEdit, HiddenOff | NumberStyle, "", 190, 118, 48, 12},
    {eImportUnused2, kEdit, HiddenOff | NumberStyle, "", 190, 82, 48, 12},
    {eImportUnused3, kEdit, HiddenOff | NumberStyle, "", 140, 82, 48, 12},
    {-1, kStaticText, 0, "MOX-3ds max import plugin", 7, 204, 120, 8},
    {eImportBuildNumber, kStaticText, 0, "Unknown build", 7, 213, 120, 8},
};

// Each label sits 2 units below the top of its edit field, as with 42 and 40 for the width, so
// that the texts line up. The first text breaks at its own "\n". Ok and Reset are the only
// buttons; there is no Cancel.
constexpr ControlResource s_boneControls[] = {
    {eBoneOk, kDefaultPushButton, 0, "Ok", 7, 110, 50, 14},
    {eBoneReset, kPushButton, 0, "Reset", 99, 110, 50, 14},
    {-1, kStaticText, 0, "Plugin create Max 4.0 Bones using\nthese parameters.", 7, 7, 142, 18},
    {-1, kGroupBox, 0, "Bone object", 7, 28, 142, 76},
    {-1, kStaticText, 0, "Width", 13, 42, 30, 8},
    {eBoneWidth, kEdit, NumberStyle, "", 50, 40, 50, 12},
    {-1, kStaticText, 0, "Height", 13, 58, 30, 8},
    {eBoneHeight, kEdit, NumberStyle, "", 50, 56, 50, 12},
    {-1, kStaticText, 0, "Taper", 13, 74, 30, 8},
    {eBoneTaper, kEdit, NumberStyle, "", 50, 72, 50, 12},
    {-1, kStaticText, 0, "%", 104, 74, 10, 8},
    {eBoneLock, kCheckBox, 0, "Locked width and height", 13, 88, 110, 10},
};

// The two radio buttons are alternatives within one group box, and Ok is the only button, so this
// dialog offers no way to back out of a choice.
constexpr ControlResource s_skinControls[] = {
    {eSkinOk, kDefaultPushButton, 0, "Ok", 53, 80, 50, 14},
    {-1, kStaticText, 0, "Choose which system to use for skin enveloppes creation.", 7, 7, 142, 18},
    {-1, kGroupBox, 0, "Available skin type", 7, 28, 142, 46},
    {eSkinModifier, kRadioButton, 0, "Skin modifier", 13, 40, 120, 10},
    {eSkinPhysique, kRadioButton, 0, "Character studio's Physique", 13, 56, 120, 10},
};

// The unroll check box has no text of its own. Its two-line label is the static control beside it,
// starting at 25, just past the box's right edge at 13 + 10 = 23; a change of wording belongs
// there. The long texts carry their own line breaks, so a longer text needs a taller control or it
// is cut off.
constexpr ControlResource s_filterControls[] = {
    {eFilterOk, kDefaultPushButton, 0, "Ok", 93, 190, 50, 14},
    {-1, kGroupBox, 0, "FCurve Filtering Pre-processing", 7, 7, 222, 68},
    {eFilterConstantKeys, kCheckBox, 0, "Constant Key Reduction Filtering.", 13, 20, 200, 10},
    {eFilterUnroll, kCheckBox, 0, "", 13, 34, 10, 10},
    {-1, kStaticText, 0, "Gimble Lock Killer Filtering.\n(Will  also resample rotation FCurves)", 25, 34, 190, 18},
    {eFilterKeySync, kCheckBox, 0, "XYZ FCurve Synchronisation Filtering.", 13, 58, 200, 10},
    {-1, kGroupBox, 0, "Matricial Conversion Consequences", 7, 80, 222, 104},
    {-1, kStaticText, 0,
     "Some animation conversion cases result in the loss of tangeant information.  These cases require the "
     "resampling of the resulting curves:",
     13, 92, 210, 26},
    {-1, kStaticText, 0, "  -TCB interpolation\n  -Euler to Quaternion", 13, 120, 210, 18},
    {-1, kStaticText, 0, "Select the resampling rate to fit the \nanimation playback rate", 13, 140, 210, 18},
    {-1, kStaticText, 0, "Resampling rate (frame/sec)", 13, 164, 100, 8},
    {eFilterSamplingRate, kEdit, NumberStyle, "", 120, 162, 50, 12},
};

// The same three flags that the first two rows of s_dialogs spell out.
constexpr unsigned long DialogStyle = kDialogModalFrame | kDialogPopup | kDialogCaption;
constexpr const char* AdvancedCaption = "MOX Import advanced parameters.";

// Takes the array by reference, so the length comes from its type and a mere pointer does not
// compile. It gives the same number as the sizeof division used in the other rows.
template <std::size_t N>
constexpr int CountOf(const ControlResource (&)[N])
{
    return int(N);
}

// Counts are computed from the arrays, so a control can be added without touching this table; the
// size of the dialog is not, and has to be kept by hand. In each dialog the lowest buttons end 7
// units above the bottom edge: the warning dialog has 172 + 14 = 186 of 193, the import dialog 226
// + 14 = 240 of 247. The control arrays must stay defined above this point.
constexpr DialogResource s_dialogs[] = {
    {eWarningDialogId, "MOX Import/Export Warning!", s_warningControls,
     int(sizeof s_warningControls / sizeof s_warningControls[0]), 186, 193,
     kDialogModalFrame | kDialogPopup | kDialogCaption, "MS Sans Serif", 8},
    {eMorphMergeDialogId, "Composited Nurbs Morphing Merge Back...", s_morphMergeControls,
     int(sizeof s_morphMergeControls / sizeof s_morphMergeControls[0]), 186, 162,
     kDialogModalFrame | kDialogPopup | kDialogCaption, "MS Sans Serif", 8},
    {eImportDialogId, "MOX Importer", s_importControls, CountOf(s_importControls), 252, 247, DialogStyle,
     "MS Sans Serif", 8},
    {eBoneDialogId, AdvancedCaption, s_boneControls, CountOf(s_boneControls), 156, 131, DialogStyle, "MS Sans Serif",
     8},
    {eSkinDialogId, AdvancedCaption, s_skinControls, CountOf(s_skinControls), 156, 101, DialogStyle, "MS Sans Serif",
     8},
    {eFilterDialogId, AdvancedCaption, s_filterControls, CountOf(s_filterControls), 236, 211, DialogStyle,
     "MS Sans Serif", 8},
};

// The id is the constant from the header, which callers pass to look the text up.
constexpr StringResource s_strings[] = {
    {eErrorInMoxImportString, "Error in MOX import"},
};

// Holds pointers into the tables above, which are static and so last as long as the module.
constexpr ResourceTable s_resources = {s_dialogs, int(sizeof s_dialogs / sizeof s_dialogs[0]), s_strings,
                                       int(sizeof s_strings / sizeof s_strings[0])};

}  // namespace

// The caller gets a pointer to constant static data and must not free it. Each call gives the same
// address.
const ResourceTable* GetMoxMaxResources()
{
    return &s_resources;
}

}  // namespace moxsdk_2005_08_beta1

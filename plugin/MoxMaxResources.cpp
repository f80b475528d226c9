#include "plugin/MoxMaxResources.h"

#include "plugin/MoxMaxWarningDialog.h"
#include "plugin/MorphMergeChoice.h"
#include "platform/hostsdk/Dialogs.h"

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr unsigned long ListStyle =
    kStyleSorted | kStyleNoSelection | kStyleNoIntegralHeight | kStyleBorder | kStyleVerticalScroll;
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

constexpr ControlResource s_morphMergeControls[] = {
    {eMorphMergeOk, kDefaultPushButton, 0, "Ok", 68, 141, 50, 14},
    {-1, kGroupBox, 0, "Composited Nurbs Morphing Merge Back...", 7, 7, 172, 128},
    {-1, kStaticText, 0, "Description", 13, 18, 40, 8},
    {eMorphMergeDescription, kEdit, DescriptionStyle, "", 13, 28, 160, 48},
    {-1, kStaticText, 0, "Select node to export shape animation from.", 13, 80, 160, 8},
    {eMorphMergeList, kListBox, kStyleNoIntegralHeight | kStyleBorder | kStyleVerticalScroll, "", 13, 90, 160, 40},
};

constexpr DialogResource s_dialogs[] = {
    {eWarningDialogId, "MOX Import/Export Warning!", s_warningControls,
     int(sizeof s_warningControls / sizeof s_warningControls[0]), 186, 193,
     kDialogModalFrame | kDialogPopup | kDialogCaption, "MS Sans Serif", 8},
    {eMorphMergeDialogId, "Composited Nurbs Morphing Merge Back...", s_morphMergeControls,
     int(sizeof s_morphMergeControls / sizeof s_morphMergeControls[0]), 186, 162,
     kDialogModalFrame | kDialogPopup | kDialogCaption, "MS Sans Serif", 8},
};

constexpr StringResource s_strings[] = {
    {eErrorInMoxImportString, "Error in MOX import"},
};

constexpr ResourceTable s_resources = {s_dialogs, int(sizeof s_dialogs / sizeof s_dialogs[0]), s_strings,
                                       int(sizeof s_strings / sizeof s_strings[0])};

}  // namespace

const ResourceTable* GetMoxMaxResources()
{
    return &s_resources;
}

}  // namespace moxsdk_2005_08_beta1

/*
 * Sets up a constant key reducer from the user's options, taking the import or the export set as
 * its argument says. The precisions are read once, in the constructor, so later option changes do
 * not reach an existing filter.
 */
#include "plugin/MyZuFCurveFilterConstantKeyReducer.h"

#include "plugin/MoxMaxUserParams.h"

namespace moxsdk_2005_08_beta1 {

MyZuFCurveFilterConstantKeyReducer::MyZuFCurveFilterConstantKeyReducer(bool exportSide)
{
    MoxMaxUserParams& params = GetUserParams();
    SetTranslationPrecision(params.GetDouble(exportSide ? eParamExportCstKeyRedTPrec : eParamImportCstKeyRedTPrec));
    SetRotationPrecision(params.GetDouble(exportSide ? eParamExportCstKeyRedRPrec : eParamImportCstKeyRedRPrec));
    SetScalingPrecision(params.GetDouble(exportSide ? eParamExportCstKeyRedSPrec : eParamImportCstKeyRedSPrec));
    SetDefaultPrecision(params.GetDouble(exportSide ? eParamExportCstKeyRedOPrec : eParamImportCstKeyRedOPrec));
    // Only the import side sets this; an export filter keeps the base class's own setting.
    if (!exportSide)
        SetKeepOneKey(true);
}

MyZuFCurveFilterConstantKeyReducer::~MyZuFCurveFilterConstantKeyReducer() = default;

}  // namespace moxsdk_2005_08_beta1

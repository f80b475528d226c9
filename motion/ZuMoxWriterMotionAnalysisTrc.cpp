/*
 * Binds the shared marker writer to TRC files: the base class runs the whole write through the
 * file object opened here. With the defaults set here, occluded samples are flagged as gaps
 * instead of passing as valid data.
 */
#include "motion/ZuMoxWriterMotionAnalysisTrc.h"

#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionOptionEntries.h"
#include "motion/ZuMoxFileMotionAnalysisTrc.h"


namespace moxsdk_2005_08_beta1 {

ZuMoxWriterMotionAnalysisTrc::ZuMoxWriterMotionAnalysisTrc(ZuMoxSdkManager* manager) : ZuMoxWriterMotionBase(manager)
{
    m_description = "Motion Analysis TRC File Exporter";
}

IMoxFileMotionBase* ZuMoxWriterMotionAnalysisTrc::CreateMotionFile(const char* path)
{
    return ZuOpenMotionFile<ZuMoxFileMotionAnalysisTrc>(path, "w");
}

void ZuMoxWriterMotionAnalysisTrc::SetDefaultOptions(ZuStreamOptionsMotion* options)
{
    options->SetOption(kMotionUnusedSegments, 1);
    options->SetOption(kMotionExportGapsAsValidData, 0);
    options->SetOption(kMotionExportFromGlobalPosition, 0);
}

}  // namespace moxsdk_2005_08_beta1

/*
 * Supplies the text output file and the option defaults of the AOA and MCD exports to the shared
 * motion writer. The flag changes the description alone; both kinds go through the same file
 * class.
 */
#include "motion/ZuMoxWriterAdaptiveOptics.h"

#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionOptionEntries.h"
#include "motion/ZuMoxFileAdaptiveOptics.h"


namespace moxsdk_2005_08_beta1 {

ZuMoxWriterAdaptiveOptics::ZuMoxWriterAdaptiveOptics(ZuMoxSdkManager* manager, int flag)
    : ZuMoxWriterMotionBase(manager)
{
    // A flag other than 1 gets the AOA description.
    m_description = flag == 1 ? "Superfluo MCD File Exporter" : "Adaptive Optics AOA File Exporter";
}

IMoxFileMotionBase* ZuMoxWriterAdaptiveOptics::CreateMotionFile(const char* path)
{
    return ZuOpenMotionFile<ZuMoxFileAdaptiveOptics>(path, "w");
}

void ZuMoxWriterAdaptiveOptics::SetDefaultOptions(ZuStreamOptionsMotion* options)
{
    options->SetOption(kMotionExportFromGlobalPosition, 0);
}

}  // namespace moxsdk_2005_08_beta1

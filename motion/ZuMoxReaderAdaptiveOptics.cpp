/*
 * Serves two marker file kinds with one reader: the constructor's flag picks the description and
 * the name prefix, while the way of opening the file and the default options are the same for
 * both.
 */
#include "motion/ZuMoxReaderAdaptiveOptics.h"

#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionOptionEntries.h"
#include "motion/ZuMoxFileAdaptiveOptics.h"


namespace moxsdk_2005_08_beta1 {

ZuMoxReaderAdaptiveOptics::ZuMoxReaderAdaptiveOptics(ZuMoxSdkManager* manager, int flag)
    : ZuMoxReaderMotionBase(manager)
{
    // Every flag other than 1 gives the AOA texts.
    m_description = flag == 1 ? "Superfluo MCD File Importer" : "Adaptive Optics AOA File Importer";
    m_namePrefix = flag == 1 ? "MCD" : "AOA";
}

IMoxFileMotionBase* ZuMoxReaderAdaptiveOptics::OpenMotionFile(const char* path)
{
    return ZuOpenMotionFile<ZuMoxFileAdaptiveOptics>(path, "r");
}

void ZuMoxReaderAdaptiveOptics::SetDefaultOptions(ZuStreamOptionsMotion* options)
{
    options->SetOption(kMotionImportAsOpticalSegments, 1);
    options->SetOption(kMotionImportExactZeroAsOccluded, 1);
    options->SetOption(kMotionImportSetOccludedToLastValidPosition, 1);
}

}  // namespace moxsdk_2005_08_beta1

/*
 * Supplies the C3D side of the shared motion import: the opened file, and the option defaults to
 * which an open file adds its time codes.
 */
#include "motion/ZuMoxReaderVicon.h"

#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionOptionEntries.h"
#include "motion/ZuMoxFileVicon.h"


namespace moxsdk_2005_08_beta1 {

ZuMoxReaderVicon::ZuMoxReaderVicon(ZuMoxSdkManager* manager) : ZuMoxReaderMotionBase(manager)
{
    m_description = "Vicon C3D File Importer";
    m_namePrefix = "C3D";
}

IMoxFileMotionBase* ZuMoxReaderVicon::OpenMotionFile(const char* path)
{
    // C3D is a binary format; text mode would translate line-end bytes on Windows.
    return ZuOpenMotionFile<ZuMoxFileVicon>(path, "rb");
}

void ZuMoxReaderVicon::SetDefaultOptions(ZuStreamOptionsMotion* options)
{
    options->SetOption(kMotionUnusedSegments, 1);
    options->SetOption(kMotionImportAsOpticalSegments, 1);
    options->SetOption(kMotionImportSetOccludedToLastValidPosition, 1);
    options->SetOption(kMotionImportActorPrefix, 1);
    // The cast holds because OpenMotionFile makes no other file type.
    if (m_file)
        static_cast<ZuMoxFileVicon*>(m_file)->ReadTimecodes(options);
}

}  // namespace moxsdk_2005_08_beta1

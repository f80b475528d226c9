/*
 * Supplies the C3D steps of the shared motion writer: it opens a ZuMoxFileVicon in binary write
 * mode, sets the default options, turns a refused header into an error and reports samples written
 * as gaps in the status text.
 */
#include "motion/ZuMoxWriterVicon.h"

#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionOptionEntries.h"
#include "motion/ZuMoxFileVicon.h"


namespace moxsdk_2005_08_beta1 {

ZuMoxWriterVicon::ZuMoxWriterVicon(ZuMoxSdkManager* manager) : ZuMoxWriterMotionBase(manager)
{
    m_description = "Vicon C3D File Exporter";
}

IMoxFileMotionBase* ZuMoxWriterVicon::CreateMotionFile(const char* path)
{
    return ZuOpenMotionFile<ZuMoxFileVicon>(path, "wb");
}

void ZuMoxWriterVicon::SetDefaultOptions(ZuStreamOptionsMotion* options)
{
    options->SetOption(kMotionUnusedSegments, 1);
    options->SetOption(kMotionExportGapsAsValidData, 0);
    options->SetOption(kMotionExportC3DRealFormat, 1);
    options->SetOption(kMotionExportFromGlobalPosition, 0);
}

bool ZuMoxWriterVicon::AcceptHeader()
{
    // The cast is unchecked, so m_file must be the ZuMoxFileVicon that CreateMotionFile opens;
    // FinishWrite depends on the same rule.
    if (!static_cast<ZuMoxFileVicon*>(m_file)->IsHeaderRefused())
        return true;
    m_error.SetCodeAndText(eUnidentifiedError, "Frame range or marker count does not fit a C3D file.");
    return false;
}

void ZuMoxWriterVicon::FinishWrite()
{
    const int gaps = static_cast<ZuMoxFileVicon*>(m_file)->GetGapsWritten();
    // With no gaps the status text stays as it was.
    if (gaps == 0)
        return;
    m_statusText += gaps;
    m_statusText += " samples outside the C3D integer range were written as gaps.\n";
}

}  // namespace moxsdk_2005_08_beta1

/*
 * Holds the state that reading and writing have in common and passes progress on to the front
 * end's callback. The constructor leaves m_currentOptions null, so Notify stays silent until a
 * deriving class sets it.
 */
#include "io/ZuMoxIO.h"

#include "io/ZuMox.h"
#include "io/ZuStreamOptions.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Indexed by EError, so the order must follow the enum: entry 9 is the text of ePasswordError. A
// missing entry would still compile and leave a null at the end.
const char* const kFrontEndErrors[ZuMoxIO::eErrorCount] = {
    "File is corrupted",
    "File version is not supported yet",
    "File version is not supported anymore",
    "File not opened",
    "File not created",
    "Out of disk space",
    "Uninitialized filename, use method Initialize(char* pFilename) first",
    "Unidentified error",
    "Index out of range",
    "Password error",
    "Stream options not set",
};

}  // namespace

ZuMoxIO::ZuMoxIO(ZuMoxSdkManager* manager)
    : m_error(kFrontEndErrors, eErrorCount), m_manager(manager), m_currentOptions(nullptr)
{
}

ZuMoxIO::~ZuMoxIO() = default;

bool ZuMoxIO::Initialize(const char* fileName)
{
    m_fileName = fileName;
    return true;
}

ZuString ZuMoxIO::GetFileName()
{
    return m_fileName;
}

void ZuMoxIO::Notify(int code, const char* text, const char* detail, float percent)
{
    if (!m_currentOptions || !m_currentOptions->mProgress)
        return;
    if (!detail || !*detail) {
        m_currentOptions->mProgress(code, text, percent);
        return;
    }
    // The joined text is local, so the callback's pointer is good only during the call; "Reading"
    // with detail "mesh" arrives as "Reading - mesh".
    ZuString joined(text);
    joined += " - ";
    joined += detail;
    m_currentOptions->mProgress(code, joined.Buffer(), percent);
}

void ZuMoxIO::GetCurrentFileVersion(int& major, int& minor, int& revision)
{
    SplitFileVersion(6000, &major, &minor, &revision);
}

void ZuMoxIO::DestroyStreamOptions(ZuStreamOptions* options)
{
    if (options)
        options->Destroy();
}

}  // namespace moxsdk_2005_08_beta1

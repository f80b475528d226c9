/*
 * Gives text marker files the common motion file interface, adding a checked close and a keyword
 * test to the text file underneath.
 */
#include "motion/ZuMotionTextMarkerFile.h"

namespace moxsdk_2005_08_beta1 {

ZuMotionTextMarkerFile::ZuMotionTextMarkerFile(const char* formatName, const char* separators)
    : ZuTextFile(formatName, separators, "", true, false)
{
}

ZuMotionTextMarkerFile::~ZuMotionTextMarkerFile() = default;

IMoxFileMotionBase* ZuMotionTextMarkerFile::QueryInterface(int id)
{
    return id == 0 || id == kInterfaceId ? this : nullptr;
}

bool ZuMotionTextMarkerFile::Close()
{
    // The flush result is kept so that the file is closed even when flushing failed.
    const bool flushed = !IsOpen() || Flush();
    return ZuTextFile::Close() && flushed;
}

bool ZuMotionTextMarkerFile::ReadWord(const char* word)
{
    ZuString token;
    // The token is consumed even when it does not match.
    return ReadString(token) && token.CompareNoCase(word) == 0;
}

}  // namespace moxsdk_2005_08_beta1

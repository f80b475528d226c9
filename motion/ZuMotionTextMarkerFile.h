#pragma once

#include "motion/IMoxFileMotionBase.h"
#include "motion/ZuTextFile.h"

namespace moxsdk_2005_08_beta1 {

// The marker-file interface over a text file: the text marker formats add
// their header, names and frames.
class ZuMotionTextMarkerFile : public ZuTextFile, public IMoxFileMotionBase
{
public:
    ZuMotionTextMarkerFile(const char* formatName, const char* separators);
    ~ZuMotionTextMarkerFile() override;

    IMoxFileMotionBase* QueryInterface(int id) override;
    void Delete() override { delete this; }
    bool Open(const char* path, const char* mode) override { return ZuTextFile::Open(path, mode); }
    bool OpenReplacing(const char* path, const char* mode) override { return ZuTextFile::OpenReplacing(path, mode); }
    // Flushes first, so that a write that failed fails the close.
    bool Close() override;
    bool Commit() override { return ZuTextFile::Commit(); }
    bool IsOutOfSpace() const override { return ZuTextFile::IsOutOfSpace(); }
    bool CanRead() override { return true; }
    bool IsAtEnd() override { return IsEndOfFile(); }

protected:
    // The next token equals word, case aside.
    bool ReadWord(const char* word);
};

}  // namespace moxsdk_2005_08_beta1

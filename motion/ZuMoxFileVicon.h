#pragma once

#include "base/ZuFile.h"
#include "motion/IMoxFileMotionBase.h"
#include "motion/ZuViconLoaderBase.h"

namespace moxsdk_2005_08_beta1 {

class ZuStreamOptionsMotion;
class ZuViconArray;

// Copies up to n characters of text into the character row; a character of
// signed value 1 or less (the NUL, 0x01, any byte from 0x80) ends the copy,
// and the rest of the n places become blanks.
void ZuViconCopyText(ZuViconArray& row, const char* text, int n);

// A C3D marker file: the point labels, units and screen axes of the "POINT"
// group, and one 3D point per marker and frame, converted to scene
// centimetres through the file's axes. Writes DEC files.
class ZuMoxFileVicon : public ZuViconLoaderBase, public IMoxFileMotionBase
{
public:
    // Labels beyond this many rows are named by their index.
    static constexpr int kMaxLabelRows = 255;
    static constexpr int kDescriptionWidth = 32;
    // The largest count, frame and block a header word holds.
    static constexpr int kMaxWord = 0xFFFF;

    ZuMoxFileVicon();
    ~ZuMoxFileVicon() override;

    IMoxFileMotionBase* QueryInterface(int id) override;
    void Delete() override { delete this; }
    // "rb" reads a regular file only.
    bool Open(const char* path, const char* mode) override;
    bool OpenReplacing(const char* path, const char* mode) override;
    // Over a stream the caller keeps open and owns.
    void OpenStream(ZuFile* stream);
    // False when the stream reports an error or a write came short.
    bool Close() override;
    bool Commit() override;
    bool IsOutOfSpace() const override { return m_disk.IsOutOfSpace(); }
    bool ReadHeader(int& markerCount, ZuTime& start, int& frameCount, double& frameRate,
                    double& positionScale) override;
    bool ReadMarkerNames(ZuMotionNames& names, bool actorPrefix) override;
    bool ReadFrame(ZuMotionSamples& samples, int markerCount, ZuTime& time, int& frameNumber, ZuTime period,
                   bool zeroAsOccluded) override;
    bool CanRead() override { return true; }
    void WriteHeader(int markerCount, ZuTime start, int frameCount, double frameRate, double scale) override;
    void WriteMarkerNames(const ZuMotionNames& names) override;
    void WriteFrame(const ZugeTVector* samples, int count, ZuTime time, int frameNumber) override;
    void WriteEnd() override;

    // Adds the time code of the "TIMECODES" parameter to the options' start;
    // the block reader is left where it was.
    void ReadTimecodes(ZuStreamOptionsMotion* options);
    // "LABELS" and "DESCRIPTIONS" of the first 255 names, cut to 127 bytes.
    void WriteLabels(const ZuMotionNames& names);

    // The header's counts or frames did not fit their words: nothing was
    // written, and the later writes write nothing.
    bool IsHeaderRefused() const { return m_headerRefused; }
    // Valid integer points beyond the 16-bit range, written as gaps.
    int GetGapsWritten() const { return m_gapsWritten; }

private:
    void ApplyScreenAxis(int entry, const ZuViconArray& value);
    void ApplyUnits(const ZuViconArray& value);

    ZuFile m_disk;
    ZuFile* m_stream;
    bool m_headerRefused;
    int m_gapsWritten;
};

}  // namespace moxsdk_2005_08_beta1

#pragma once

#include "motion/IMoxFileMotionBase.h"
#include "motion/ZuTextFile.h"

namespace moxsdk_2005_08_beta1 {

// A TRC marker file: a tab-separated table of marker positions, one row per
// frame, after three header lines and two lines of column titles. Blanks are
// ordinary characters, so names and titles may hold them.
class ZuMoxFileMotionAnalysisTrc : public ZuTextFile, public IMoxFileMotionBase
{
public:
    // The bytes a declared marker takes at the least: its name and its
    // three coordinate titles, each with a separator.
    static constexpr int kMinMarkerBytes = 8;

    ZuMoxFileMotionAnalysisTrc();
    ~ZuMoxFileMotionAnalysisTrc() override;

    IMoxFileMotionBase* QueryInterface(int id) override;
    void Delete() override { delete this; }
    bool Open(const char* path, const char* mode) override { return ZuTextFile::Open(path, mode); }
    // Flushes first, so that a write that failed fails the close.
    bool Close() override;
    bool ReadHeader(int& markerCount, ZuTime& start, int& frameCount, double& frameRate,
                    double& positionScale) override;
    bool ReadMarkerNames(ZuMotionNames& names, bool actorPrefix) override;
    bool ReadFrame(ZuMotionSamples& samples, int markerCount, ZuTime& time, int& frameNumber, ZuTime period,
                   bool zeroAsOccluded) override;
    bool CanRead() override { return true; }
    void WriteHeader(int markerCount, ZuTime start, int frameCount, double frameRate, double scale) override;
    void WriteMarkerNames(const ZuMotionNames& names) override;
    void WriteFrame(const ZugeTVector* samples, int count, ZuTime time, int frameNumber) override;
    void WriteEnd() override {}

private:
    // The next token, from the next line when this one has none left.
    bool ReadSpanningToken(ZuString& token);
    bool ReadWord(const char* word);
    bool ReadCoordinate(double& value, bool& empty);
    bool ReadSeparator();
};

}  // namespace moxsdk_2005_08_beta1

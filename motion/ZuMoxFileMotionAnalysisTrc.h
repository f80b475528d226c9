#pragma once

#include "motion/ZuMotionTextMarkerFile.h"

namespace moxsdk_2005_08_beta1 {

// A TRC marker file: a tab-separated table of marker positions, one row per
// frame, after three header lines and two lines of column titles. Blanks are
// ordinary characters, so names and titles may hold them.
class ZuMoxFileMotionAnalysisTrc : public ZuMotionTextMarkerFile
{
public:
    // The bytes a declared marker takes at the least: its name and its
    // three coordinate titles, each with a separator.
    static constexpr int kMinMarkerBytes = 8;

    ZuMoxFileMotionAnalysisTrc();

    bool ReadHeader(int& markerCount, ZuTime& start, int& frameCount, double& frameRate,
                    double& positionScale) override;
    bool ReadMarkerNames(ZuMotionNames& names, bool actorPrefix) override;
    bool ReadFrame(ZuMotionSamples& samples, int markerCount, ZuTime& time, int& frameNumber, ZuTime period,
                   bool zeroAsOccluded) override;
    void WriteHeader(int markerCount, ZuTime start, int frameCount, double frameRate, double scale) override;
    void WriteMarkerNames(const ZuMotionNames& names) override;
    void WriteFrame(const ZugeTVector* samples, int count, ZuTime time, int frameNumber) override;
    void WriteEnd() override {}

private:
    // The next token, from the next line when this one has none left.
    bool ReadSpanningToken(ZuString& token);
    bool ReadCoordinate(double& value, bool& empty, bool last);
    bool ReadSeparator();
};

}  // namespace moxsdk_2005_08_beta1

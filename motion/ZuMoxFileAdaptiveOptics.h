#pragma once

#include "motion/ZuMotionTextMarkerFile.h"

namespace moxsdk_2005_08_beta1 {

// An AOA or MCD marker file: a header line of counts and rate, then one
// line of x, y and z per marker and frame, in scene units. Markers have no
// names in the file.
class ZuMoxFileAdaptiveOptics : public ZuMotionTextMarkerFile
{
public:
    // The shortest marker line, "0 0 0" and its line end.
    static constexpr int kMinMarkerBytes = 6;
    // The most markers a file without frames may declare.
    static constexpr int kMaxEmptyMarkers = 65535;

    ZuMoxFileAdaptiveOptics();

    bool ReadHeader(int& markerCount, ZuTime& start, int& frameCount, double& frameRate,
                    double& positionScale) override;
    bool ReadMarkerNames(ZuMotionNames& names, bool actorPrefix) override;
    bool ReadFrame(ZuMotionSamples& samples, int markerCount, ZuTime& time, int& frameNumber, ZuTime period,
                   bool zeroAsOccluded) override;
    void WriteHeader(int markerCount, ZuTime start, int frameCount, double frameRate, double scale) override;
    void WriteMarkerNames(const ZuMotionNames&) override {}
    void WriteFrame(const ZugeTVector* samples, int count, ZuTime time, int frameNumber) override;
    void WriteEnd() override {}

private:
    int m_markerCount;
};

}  // namespace moxsdk_2005_08_beta1

/*
 * Turns a marker file of bare coordinate lines into samples and back. Reading the header rewinds
 * and leaves the cursor on the header line, so frames have to be read after it and in order, each
 * marker moving to the next line before its three numbers. Names, times and occlusion are not in
 * the file: they come from the marker index, the frame period and exact zeros.
 */
#include "motion/ZuMoxFileAdaptiveOptics.h"

#include "motion/ZuTextFileLine.h"

#include <cmath>

namespace moxsdk_2005_08_beta1 {

ZuMoxFileAdaptiveOptics::ZuMoxFileAdaptiveOptics() : ZuMotionTextMarkerFile("AOA", " \t\r\n"), m_markerCount(0) {}

bool ZuMoxFileAdaptiveOptics::ReadHeader(int& markerCount, ZuTime& start, int& frameCount, double& frameRate,
                                         double& positionScale)
{
    m_markerCount = 0;
    Rewind();
    ZuString word;
    if (!ReadString(word))
        return false;
    // Lines are passed over until one starts with "frames" in any letter case; running out of
    // lines first is a failure.
    while (word.CompareNoCase("frames") != 0) {
        if (!NextLine() || !ReadString(word))
            return false;
    }
    int frames = 0, markers = 0;
    double rate = 0.0;
    if (!ReadWord("=") || !ReadInt(&frames) || frames < 0 || !ReadWord("markers") || !ReadWord("=") ||
        !ReadInt(&markers) || markers < 0 || !ReadWord("Hz") || !ReadWord("=") || !ReadDouble(&rate, 1.0) ||
        !std::isfinite(rate) || rate <= 0.0)
        return false;
    // Each frame first makes a sample per marker: a count the file's lines
    // cannot back is refused before any is made, unless it is one a file of
    // no frames may declare: the lines may stop before the first frame.
    const bool backed = std::int64_t(markers) * kMinMarkerBytes <= GetBytesLeft();
    // For example, 70000 markers with at least one frame need 420000 bytes left in the file, while
    // 65535 markers or fewer pass without that test.
    if (markers > kMaxEmptyMarkers && (frames == 0 || !backed))
        return false;
    markerCount = markers;
    start = ZuTime();
    frameCount = frames;
    frameRate = rate;
    positionScale = 1.0;
    m_markerCount = markers;
    return true;
}

bool ZuMoxFileAdaptiveOptics::ReadMarkerNames(ZuMotionNames& names, bool)
{
    for (int i = 0; i < names.GetCount(); ++i) {
        ZuString name = "Marker";
        name += i + 1;
        *names[i] = name;
    }
    return true;
}

bool ZuMoxFileAdaptiveOptics::ReadFrame(ZuMotionSamples& samples, int markerCount, ZuTime& time, int& frameNumber,
                                        ZuTime period, bool zeroAsOccluded)
{
    for (int i = 0; i < markerCount; ++i) {
        double x = 0.0, y = 0.0, z = 0.0;
        if (!NextLine() || !ReadDouble(&x, 1.0) || !ReadDouble(&y, 1.0) || !ReadDouble(&z, 1.0))
            return false;
        // The flag travels in the fourth component of the sample, 1.0 meaning occluded.
        const bool occluded = zeroAsOccluded && x == 0.0 && y == 0.0 && z == 0.0;
        if (samples.AddDoubling(ZugeTVector(x, y, z, occluded ? 1.0 : 0.0)) < 0)
            return false;
    }
    // Number and time advance only after a full frame; a failure partway leaves the samples
    // already added in place.
    ++frameNumber;
    time += period;
    return true;
}

void ZuMoxFileAdaptiveOptics::WriteHeader(int markerCount, ZuTime, int frameCount, double frameRate, double)
{
    WriteLine(0, "frames = %d markers = %d Hz = %g\n", frameCount, markerCount, frameRate);
}

void ZuMoxFileAdaptiveOptics::WriteFrame(const ZugeTVector* samples, int count, ZuTime, int)
{
    ZuTextFileLine line(*this);
    // The fourth component is not written, so an occluded sample goes out as its plain
    // coordinates.
    for (int i = 0; i < count; ++i)
        line.General(samples[i][0]).Char(' ').General(samples[i][1]).Char(' ').General(samples[i][2]).Char('\n');
}

}  // namespace moxsdk_2005_08_beta1

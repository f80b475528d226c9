#pragma once

#include "CurveFixture.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

// Times in frames of the global time mode, for the tests of the filters and
// curve tools that work at a period.
namespace curvetest {

inline ZuTime Frames(int64_t n)
{
    ZuTime frame;
    frame.SetFromTimecode(0, 0, 0, 1, 0);
    return ZuTime(frame.Get() * n);
}

inline std::vector<ZuTime> FrameTimes(std::initializer_list<int64_t> frames)
{
    std::vector<ZuTime> times;
    for (int64_t f : frames)
        times.push_back(Frames(f));
    return times;
}

inline std::vector<ZuTime> KeyTimes(const ZuFCurve& curve)
{
    std::vector<ZuTime> times;
    for (int i = 0; i < curve.KeyGetCount(); ++i)
        times.push_back(curve.KeyGetTime(i));
    return times;
}

// Keys of one kind at the given frames, values twice the frame.
inline void FillFrames(ZuFCurve& curve, std::initializer_list<int64_t> frames,
                       int interpolation = Key::eInterpolationLinear, int tangentMode = Key::eTangentAuto)
{
    curve.KeyClear();
    curve.ResizeKeyBuffer(int(frames.size()));
    int i = 0;
    for (int64_t f : frames)
        curve.KeySet(i++, Frames(f), float(2 * f), interpolation, tangentMode, 0.0f, 0.0f, 0,
                     Key::kDefaultWeightValue, Key::kDefaultWeightValue, 0.0f, 0.0f);
}

} // namespace curvetest

#pragma once

#include "CurveFixture.h"

#include <cstdint>
#include <initializer_list>
#include <random>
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

// A curve of random keys of every kind, with the extrapolations.
inline void RandomCurve(std::mt19937& random, ZuFCurve& curve)
{
    std::uniform_int_distribution<int> count(1, 12);
    std::uniform_int_distribution<int> kind(0, 6);
    std::uniform_int_distribution<int64_t> gap(1, 4 * Frames(1).Get());
    std::uniform_real_distribution<float> value(-50.0f, 50.0f);
    int n = count(random);
    curve.KeyClear();
    curve.ResizeKeyBuffer(n);
    ZuTime t(std::uniform_int_distribution<int64_t>(-Frames(5).Get(), Frames(5).Get())(random));
    for (int i = 0; i < n; ++i) {
        static const std::pair<int, int> kinds[] = {{2, 0},     {4, 0},     {8, 0x100}, {8, 0x900},
                                                    {8, 0x400}, {8, 0xC00}, {8, 0x200}};
        auto [interpolation, mode] = kinds[kind(random)];
        curve.KeySet(i, t, value(random), interpolation, mode, value(random) / 10, value(random) / 10, 0, 0.3f, 0.3f,
                     0, 0);
        if (mode == 0x200)
            MakeTCB(curve, i, value(random) / 50, value(random) / 50, value(random) / 50);
        t += ZuTime(gap(random));
    }
    curve.SetPreExtrapolation(1 + kind(random) % 4);
    curve.SetPostExtrapolation(1 + kind(random) % 4);
}

} // namespace curvetest

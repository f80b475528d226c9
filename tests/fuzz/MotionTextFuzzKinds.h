#pragma once
// The readers of the text motion fuzz entry point, by the first byte of an
// input, with the fixture each seed is made of.
struct MotionTextFuzzKind
{
    int kind;
    const char* fixture;
};

inline constexpr MotionTextFuzzKind kMotionTextFuzzKinds[] = {
    {8, "walk.trc"},
    {8, "run.trc"},
    {12, "walk.aoa"},
    {13, "walk.aoa"},
    {16, "walk.brd"},
    {14, "walk.vpm"},
    {15, "walk.mov"},
};
inline constexpr int kMotionTextFuzzKindCount = sizeof kMotionTextFuzzKinds / sizeof kMotionTextFuzzKinds[0];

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
};
inline constexpr int kMotionTextFuzzKindCount = sizeof kMotionTextFuzzKinds / sizeof kMotionTextFuzzKinds[0];

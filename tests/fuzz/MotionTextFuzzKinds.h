#pragma once
// The readers of the text motion fuzz entry point, by the first byte of an
// input, with the extension of the fixtures each seed is made of.
struct MotionTextFuzzKind
{
    int kind;
    const char* extension;
};

inline constexpr MotionTextFuzzKind kMotionTextFuzzKinds[] = {
    {8, ".trc"}, {12, ".aoa"}, {13, ".aoa"}, {16, ".brd"}, {14, ".vpm"}, {15, ".mov"},
};
inline constexpr int kMotionTextFuzzKindCount = sizeof kMotionTextFuzzKinds / sizeof kMotionTextFuzzKinds[0];

#pragma once
// Value types shared by the kit's records.
#include "platform/tk3ds/Tk3dsHeap.h"

#include <cstdint>

namespace sb3ds {

struct Vec3
{
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};

struct Rgb
{
    float r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct Uv
{
    float u = 0, v = 0;
    bool operator==(const Uv&) const = default;
};

// Flag bits of a key header: which spline values the file holds.
constexpr std::uint16_t KeyUsesTension = 0x01;
constexpr std::uint16_t KeyUsesContinuity = 0x02;
constexpr std::uint16_t KeyUsesBias = 0x04;
constexpr std::uint16_t KeyUsesEaseTo = 0x08;
constexpr std::uint16_t KeyUsesEaseFrom = 0x10;

struct KeyHeader
{
    std::int32_t frame = 0;
    std::uint16_t flags = 0;  // bits 0 to 4; higher bits of a file are dropped
    float tension = 0, continuity = 0, bias = 0, easeTo = 0, easeFrom = 0;
    bool operator==(const KeyHeader&) const = default;
};
static_assert(sizeof(KeyHeader) == 28, "the key header of the track arrays");

// Rotation keys turn by the angle (radians) about the axis, relative to the
// key before.
struct RotationKey
{
    float angle = 0;
    Vec3 axis;
    bool operator==(const RotationKey&) const = default;
};

// Hide keys carry no value.
struct NoValue
{
    bool operator==(const NoValue&) const = default;
};

// A key list: one header and one value per key. A put refuses a track whose
// two arrays differ in length.
template <class Value>
struct Track
{
    Array<KeyHeader> keys;
    Array<Value> values;
    std::size_t Count() const { return keys.size(); }
    bool operator==(const Track&) const = default;
};

using PositionTrack = Track<Vec3>;
using ColorTrack = Track<Rgb>;
using FloatTrack = Track<float>;
using RotationTrack = Track<RotationKey>;
using MorphTrack = Track<Text>;
using HideTrack = Track<NoValue>;

}  // namespace sb3ds

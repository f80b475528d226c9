#pragma once
// The twelve key records of the host's key controllers: TCB, Bezier and
// linear keys of float, Point3, rotation and scale values. Each record
// knows its kind, so a key of the wrong kind is refused, not misread.
#include "platform/hostsdk/HostTypes.h"

enum class KeyKind {
    TCBFloat,
    TCBPoint3,
    TCBRot,
    TCBScale,
    BezFloat,
    BezPoint3,
    BezQuat,
    BezScale,
    LinFloat,
    LinPoint3,
    LinRot,
    LinScale
};

// Bezier key flags: bits 7-9 the in-tangent type, 10-12 the out-tangent type.
enum TangentType { kTangentSmooth = 0, kTangentLinear = 1, kTangentStep = 2, kTangentFast = 3, kTangentSlow = 4,
                   kTangentCustom = 5, kTangentFlat = 6 };
constexpr int InTangentType(unsigned long flags) { return int((flags >> 7) & 7); }
constexpr int OutTangentType(unsigned long flags) { return int((flags >> 10) & 7); }

struct IKey
{
    KeyKind kind;
    HostTime time = 0;
    unsigned long flags = 0;

protected:
    explicit IKey(KeyKind k) : kind(k) {}
};

struct ITCBKey : IKey
{
    float tension = 0, continuity = 0, bias = 0, easeIn = 0, easeOut = 0;

protected:
    using IKey::IKey;
};

struct ITCBFloatKey : ITCBKey
{
    float value = 0;
    ITCBFloatKey() : ITCBKey(KeyKind::TCBFloat) {}
};

struct ITCBPoint3Key : ITCBKey
{
    Point3 value;
    ITCBPoint3Key() : ITCBKey(KeyKind::TCBPoint3) {}
};

// The angle-axis value turns from the previous key's rotation.
struct ITCBRotKey : ITCBKey
{
    AngleAxis value;
    ITCBRotKey() : ITCBKey(KeyKind::TCBRot) {}
};

struct ITCBScaleKey : ITCBKey
{
    ScaleValue value;
    ITCBScaleKey() : ITCBKey(KeyKind::TCBScale) {}
};

// Tangents are values per host tick; the in tangent points backwards.
struct IBezFloatKey : IKey
{
    float inTangent = 0, outTangent = 0, value = 0, inLength = 0, outLength = 0;
    IBezFloatKey() : IKey(KeyKind::BezFloat) {}
};

struct IBezPoint3Key : IKey
{
    Point3 inTangent, outTangent, value, inLength, outLength;
    IBezPoint3Key() : IKey(KeyKind::BezPoint3) {}
};

struct IBezQuatKey : IKey
{
    Quat value;
    IBezQuatKey() : IKey(KeyKind::BezQuat) {}
};

struct IBezScaleKey : IKey
{
    Point3 inTangent, outTangent;
    ScaleValue value;
    Point3 inLength, outLength;
    IBezScaleKey() : IKey(KeyKind::BezScale) {}
};

struct ILinFloatKey : IKey
{
    float value = 0;
    ILinFloatKey() : IKey(KeyKind::LinFloat) {}
};

struct ILinPoint3Key : IKey
{
    Point3 value;
    ILinPoint3Key() : IKey(KeyKind::LinPoint3) {}
};

struct ILinRotKey : IKey
{
    Quat value;
    ILinRotKey() : IKey(KeyKind::LinRot) {}
};

struct ILinScaleKey : IKey
{
    ScaleValue value;
    ILinScaleKey() : IKey(KeyKind::LinScale) {}
};

const char* KeyKindName(KeyKind kind);

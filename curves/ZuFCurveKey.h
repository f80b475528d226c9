#pragma once

#include "base/ZuTime.h"

#include <cstdint>
#include <cstring>

// One key of a function curve: a plain record copied bytewise, without
// virtual functions. The left tangent of a key is stored on the key before
// it (data 1, next-left weight, next-left velocity), so the shape of a
// segment lives entirely in its first key.
//
// The data area is four 32-bit slots: slot 0 and 1 are floats (slopes, auto
// parameters, or tension and continuity); slot 2 holds two 16-bit weights
// (right, next-left) or, on a TCB key, the bias as a float; slot 3 holds two
// 16-bit velocities (right, next-left). Data indices 2 to 5 address the four
// 16-bit halves of slots 2 and 3.
class ZuFCurveKey
{
public:
    enum EInterpolation
    {
        eInterpolationConstant = 0x2,
        eInterpolationLinear = 0x4,
        eInterpolationCubic = 0x8,
        eInterpolationMask = 0xE,
    };
    enum ETangentMode
    {
        eTangentAuto = 0x100,
        eTangentTCB = 0x200,
        eTangentUser = 0x400,
        eTangentBreakBit = 0x800,
        eTangentAutoBreak = 0x900,
        eTangentBreak = 0xC00,
        eTangentMask = 0xF00,
    };
    enum EFlag
    {
        eConstantNext = 0x100, // on a constant key: the segment shows the next key's value
        eSelected = 0x10000,
        eSelectionSide = 0x60000,
        eMark = 0x80000,
        eTangentMarks = 0x300000,
        eWeightedRight = 0x1000000,
        eWeightedNextLeft = 0x2000000,
        eWeightedMask = 0x3000000,
        eVelocityRight = 0x10000000,
        eVelocityNextLeft = 0x20000000,
        eVelocityMask = 0x30000000,
    };

    // Encoded weight and velocity units: stored = trunc(w * 9999), read
    // back as stored * 0.00010001.
    static constexpr float kWeightUnit = 0.00010001f;
    static constexpr float kWeightMin = 0.00010001f;
    static constexpr float kWeightMax = 0.99f;
    static constexpr int16_t kDefaultWeight = 3333;
    static constexpr float kDefaultWeightValue = 1.0f / 3.0f;

    // The data are not set; see Init.
    ZuFCurveKey() { Init(); }

    void Init()
    {
        mValue = 0.0f;
        mTime = ZuTime();
        mFlags = 0;
    }

    void Set(ZuTime time, float value, int interpolation, int tangentMode, float data0, float data1, int weightMode,
             float rightWeight, float nextLeftWeight, float rightVelocity, float nextLeftVelocity);
    void SetTCB(ZuTime time, float value, float tension, float continuity, float bias);

    void SetInterpolation(int interpolation);
    int GetInterpolation() const { return int(mFlags & eInterpolationMask); }
    bool IsCubic() const { return GetInterpolation() == eInterpolationCubic; }

    void SetConstantMode(int mode) { SetBits(eConstantNext, uint32_t(mode)); }
    int GetConstantMode() const { return int(mFlags & eConstantNext); }
    void SetTangentMode(int mode) { SetBits(eTangentMask, uint32_t(mode)); }
    int GetTangentMode() const { return int(mFlags & eTangentMask); }
    void SetTangentWeightMode(int mode, int mask = eWeightedMask) { SetBits(uint32_t(mask) & eWeightedMask, uint32_t(mode)); }
    int GetTangentWeightMode() const { return int(mFlags & eWeightedMask); }
    void SetTangentVelocityMode(int mode, int mask = eVelocityMask) { SetBits(uint32_t(mask) & eVelocityMask, uint32_t(mode)); }
    int GetTangentVelocityMode() const { return int(mFlags & eVelocityMask); }
    void SetTangentMarks(int marks) { SetBits(eTangentMarks, uint32_t(marks)); }
    int GetTangentMarks() const { return int(mFlags & eTangentMarks); }

    void SetSelected(bool selected)
    {
        if (selected)
            mFlags = (mFlags | eSelected) & ~uint32_t(eSelectionSide);
        else
            mFlags &= ~uint32_t(eSelected | eSelectionSide);
    }
    bool GetSelected() const { return (mFlags & eSelected) != 0; }
    void SetMark(bool mark) { SetBits(eMark, mark ? eMark : 0); }
    bool GetMark() const { return (mFlags & eMark) != 0; }
    void SetBreak(bool brk) { SetBits(eTangentBreakBit, brk ? eTangentBreakBit : 0); }
    bool GetBreak() const { return (mFlags & eTangentBreakBit) != 0; }

    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t flags) { mFlags = flags; }

    // Index 0-1: the float; 2-3: clamped and encoded as weights; 4-5: encoded
    // as velocities without clamp. Other indices are ignored.
    void SetDataFloat(int index, float value);
    // Index 2-3 only: the weight clamped and encoded to the nearest code, so
    // that a decoded weight gives back its code.
    void SetWeightNearest(int index, float weight);
    // Index 0-1: the float; 2-5: the 16-bit value * 0.00010001.
    float GetDataDouble(int index) const;
    // The raw 32-bit slot 0-3 read as a float.
    float GetDataFloat(int index) const { return GetRawData(index); }
    float GetRawData(int index) const
    {
        float value = 0.0f;
        if (index >= 0 && index < kDataSlots)
            std::memcpy(&value, &mData[index], sizeof value);
        return value;
    }
    void SetRawData(int index, float value)
    {
        if (index >= 0 && index < kDataSlots)
            std::memcpy(&mData[index], &value, sizeof value);
    }
    float* GetDataPtr() { return mData; }
    const float* GetDataPtr() const { return mData; }

    // The TCB bias shares slot 2 with the weights.
    float GetBias() const { return GetRawData(2); }

    float GetValue() const { return mValue; }
    void SetValue(float value) { mValue = value; }
    void IncValue(float x) { mValue += x; }
    void MultValue(float x) { mValue *= x; }
    // Only user and break keys store slopes that scale with the values.
    void MultDerivative(float factor);

    ZuTime GetTime() const { return mTime; }
    void SetTime(ZuTime time) { mTime = time; }
    void IncTime(int64_t ticks) { mTime += ZuTime(ticks); }

    // Weight and velocity codes: trunc(w * 9999) in extended precision,
    // saturated to the 16-bit range (NaN gives 0).
    static int16_t EncodeWeight(float weight);
    static int16_t EncodeWeightNearest(float weight);
    static int16_t EncodeVelocity(float velocity);
    static float DecodeUnit(int16_t code) { return float(code) * kWeightUnit; }

private:
    static constexpr int kDataSlots = 4;

    void SetBits(uint32_t mask, uint32_t bits) { mFlags = (mFlags & ~mask) | (bits & mask); }
    int16_t GetHalf(int index) const;
    void SetHalf(int index, int16_t code);

    float mValue;
    ZuTime mTime;
    uint32_t mFlags;
    float mData[kDataSlots];
};

static_assert(sizeof(ZuFCurveKey) == 40, "25 keys share one block of 1024 bytes");

#include "curves/ZuFCurveKey.h"

#include <cmath>

namespace {

int16_t EncodeUnits(float w, bool nearest = false)
{
    // Exact in double: a float's 24 bits times the 14 of 9999 fit its 53.
    double scaled = static_cast<double>(w) * 9999.0;
    if (std::isnan(scaled))
        return 0;
    scaled = nearest ? std::round(scaled) : std::trunc(scaled);
    if (scaled > 32767.0)
        return INT16_MAX;
    if (scaled < -32768.0)
        return INT16_MIN;
    return static_cast<int16_t>(scaled);
}

} // namespace

namespace {

float ClampWeight(float weight)
{
    if (weight > ZuFCurveKey::kWeightMax)
        return ZuFCurveKey::kWeightMax;
    if (weight < ZuFCurveKey::kWeightMin)
        return ZuFCurveKey::kWeightMin;
    return weight;
}

} // namespace

int16_t ZuFCurveKey::EncodeWeight(float weight)
{
    return EncodeUnits(ClampWeight(weight));
}

// A code decodes to code * 0.00010001, a hair below code / 9999, which a
// truncating encode brings back one below for many codes.
int16_t ZuFCurveKey::EncodeWeightNearest(float weight)
{
    return EncodeUnits(ClampWeight(weight), true);
}

void ZuFCurveKey::SetWeightNearest(int index, float weight)
{
    if (index == 2 || index == 3)
        SetHalf(index, EncodeWeightNearest(weight));
}

int16_t ZuFCurveKey::EncodeVelocity(float velocity)
{
    return EncodeUnits(velocity);
}

// Each half is read and written in place, two bytes at a time: a copy of the
// whole slot right after a write of its other half stalls on that write, and
// a key set writes all four halves in a row.
int16_t ZuFCurveKey::GetHalf(int index) const
{
    const unsigned char* slot = reinterpret_cast<const unsigned char*>(&mData[2 + (index - 2) / 2]);
    int16_t code;
    std::memcpy(&code, slot + sizeof code * ((index - 2) % 2), sizeof code);
    return code;
}

void ZuFCurveKey::SetHalf(int index, int16_t code)
{
    unsigned char* slot = reinterpret_cast<unsigned char*>(&mData[2 + (index - 2) / 2]);
    std::memcpy(slot + sizeof code * ((index - 2) % 2), &code, sizeof code);
}

void ZuFCurveKey::SetDataFloat(int index, float value)
{
    if (index == 0 || index == 1)
        mData[index] = value;
    else if (index == 2 || index == 3)
        SetHalf(index, EncodeWeight(value));
    else if (index == 4 || index == 5)
        SetHalf(index, EncodeVelocity(value));
}

float ZuFCurveKey::GetDataDouble(int index) const
{
    if (index == 0 || index == 1)
        return mData[index];
    if (index >= 2 && index <= 5)
        return DecodeUnit(GetHalf(index));
    return 0.0f;
}

void ZuFCurveKey::SetInterpolation(int interpolation)
{
    uint32_t next = uint32_t(interpolation) & eInterpolationMask;
    if (!IsCubic() && next == eInterpolationCubic) {
        mFlags &= ~uint32_t(eWeightedMask | eVelocityMask);
        SetHalf(2, kDefaultWeight);
        SetHalf(3, kDefaultWeight);
        SetHalf(4, 0);
        SetHalf(5, 0);
    }
    SetBits(eInterpolationMask, next);
}

void ZuFCurveKey::Set(ZuTime time, float value, int interpolation, int tangentMode, float data0, float data1,
                      int weightMode, float rightWeight, float nextLeftWeight, float rightVelocity,
                      float nextLeftVelocity)
{
    mTime = time;
    mValue = value;
    SetInterpolation(interpolation);
    SetTangentMode(tangentMode);
    mData[0] = data0;
    mData[1] = data1;
    SetTangentWeightMode(weightMode);
    SetHalf(2, EncodeWeight(rightWeight));
    SetHalf(3, EncodeWeight(nextLeftWeight));
    SetHalf(4, EncodeVelocity(rightVelocity));
    SetHalf(5, EncodeVelocity(nextLeftVelocity));
    SetTangentMarks(0);
}

void ZuFCurveKey::SetTCB(ZuTime time, float value, float tension, float continuity, float bias)
{
    mTime = time;
    mValue = value;
    if (!IsCubic())
        SetInterpolation(eInterpolationCubic);
    mFlags = (mFlags & ~uint32_t(0xD06)) | 0x208;
    mData[0] = tension;
    mData[1] = continuity;
    SetRawData(2, bias);
    SetTangentMarks(0);
}

void ZuFCurveKey::MultDerivative(float factor)
{
    int mode = GetTangentMode();
    if (IsCubic() && (mode == eTangentUser || mode == eTangentBreak)) {
        mData[0] *= factor;
        mData[1] *= factor;
    }
}

/*
 * Builds animation curves from plain tables of keys and hands such keys on to a host channel. A
 * test writes KeySpec rows in seconds, MakeCurve creates a curve and fills it through SetKeys, and
 * CurvePtr gives it back to ZuFCurve::Destroy when the owner goes. WriteChannelKeys takes finished
 * curves the other way, reading their keys by index and passing them to the channel one index at a
 * time. The short constants let the tables name interpolations and tangent modes briefly.
 */
#pragma once
// Curves of hand-written keys for the animation tests.
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveKey.h"
#include "plugin/MoxMaxChannel.h"

#include <cmath>
#include <memory>
#include <vector>

namespace curvekeys {

inline constexpr int kCubic = ZuFCurveKey::eInterpolationCubic;
inline constexpr int kLinear = ZuFCurveKey::eInterpolationLinear;
inline constexpr int kConstant = ZuFCurveKey::eInterpolationConstant;
inline constexpr int kAuto = ZuFCurveKey::eTangentAuto;
inline constexpr int kTCB = ZuFCurveKey::eTangentTCB;
inline constexpr int kUser = ZuFCurveKey::eTangentUser;
inline constexpr int kBreak = ZuFCurveKey::eTangentBreak;

inline ZuTime Seconds(double s)
{
    // Rounds to the nearest tick; a plain cast would cut a product such as 2.9999 down to 2.
    return ZuTime(int64_t(std::llround(s * double(ZuTimeTicksPerSecond))));
}

struct KeySpec
{
    double seconds;
    float value;
    int interpolation = ZuFCurveKey::eInterpolationCubic;
    int mode = ZuFCurveKey::eTangentAuto;
    float right = 0, nextLeft = 0;  // slopes, values per second
    int weights = 0;
    float rightWeight = 0.3333f, nextLeftWeight = 0.3333f;
};

// The curve's keys become these.
inline void SetKeys(ZuFCurve& curve, const std::vector<KeySpec>& keys)
{
    // Clearing first means a shorter list leaves none of the earlier keys behind.
    curve.KeyClear();
    curve.ResizeKeyBuffer(int(keys.size()));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const KeySpec& k = keys[i];
        // The slopes and weights belong to the segment after this key: right leaves it, nextLeft
        // arrives at the following one.
        curve.KeySet(int(i), Seconds(k.seconds), k.value, k.interpolation, k.mode, k.right, k.nextLeft, k.weights,
                     k.rightWeight, k.nextLeftWeight, 0.0f, 0.0f);
    }
}

struct CurveDeleter
{
    void operator()(ZuFCurve* c) const { ZuFCurve::Destroy(c); }
};
using CurvePtr = std::unique_ptr<ZuFCurve, CurveDeleter>;

inline CurvePtr MakeCurve(const std::vector<KeySpec>& keys)
{
    CurvePtr curve(ZuFCurve::Create());
    SetKeys(*curve, keys);
    return curve;
}

// Writes every key of the curves through the channel.
inline void WriteChannelKeys(moxsdk_2005_08_beta1::MoxMaxChannel& channel, const std::vector<ZuFCurve*>& curves)
{
    // The first curve sets the count for the whole list, so curves must not be empty and the
    // others need at least as many keys.
    int n = curves[0]->KeyGetCount();
    channel.SetKeyCount(n);
    std::vector<ZuFCurve*> list = curves;
    for (int i = 0; i < n; ++i) {
        std::vector<ZuFCurveKey> keys;
        for (ZuFCurve* c : curves)
            keys.push_back(c->KeyGet(i));
        // Pointers are taken once keys has stopped growing, since a push_back may move its
        // elements.
        std::vector<ZuFCurveKey*> pointers;
        for (ZuFCurveKey& k : keys)
            pointers.push_back(&k);
        channel.SetKey(i, list.data(), pointers.data());
    }
}

}  // namespace curvekeys

#pragma once

#include "curves/ZuFCurveFilter.h"

// Repairs the X, Y, Z Euler curves of a rotation channel where consecutive
// keys jump by a large angle. Each key first moves to the equivalent Euler
// triple nearest the previous key; where the step stays large, keys are
// inserted along the rotation itself (interpolated as a quaternion from the
// previous key) until each step is small. Kept keys describe the same
// rotation as before; every written key but the first is a cubic auto key.
//
// Steps between keys less than kMinSegmentSeconds apart are never split,
// and at most kMaxInsertedKeys keys go between two input keys. Keys with a
// value that is not finite are dropped and never serve as the reference.
// The three curves must have their keys at the same times (key sync, on by
// default, sees to it); the keys within the span replace the channel's.
class ZuFCurveFilterGimbleKiller : public ZuFCurveFilter
{
public:
    static constexpr double kMaxStepSquared = 75.0;
    static constexpr double kMinSegmentSeconds = 1.0 / 1200.0;
    static constexpr int kMaxInsertedKeys = 256;

    enum EError
    {
        eErrorNoKey,
        eErrorLeftUnchanged,
        eErrorNot3Curve,
        eErrorNotRotationNode,
        eErrorCount
    };

    ZuFCurveFilterGimbleKiller();

    using ZuFCurveFilter::NeedApply;
    // Refused: a rotation needs three curves.
    bool Apply(ZuFCurve& curve) override;
    // The three curves X, Y, Z of a rotation in XYZ order.
    bool Apply(ZuFCurve** curves, int count) override;
    // A rotation node with children "X", "Y" and "Z"; the flag is not used.
    bool Apply(ZuFCurveNode& node, bool recursive) override;
    void Reset() override;

    // Synchronise the key times of the three curves first.
    bool GetApplyKeySync() const { return mApplyKeySync; }
    void SetApplyKeySync(bool apply) { mApplyKeySync = apply; }

private:
    bool mApplyKeySync;
};

/*
 * Builds rotation channels from lists of Euler angles, reads angles back from their keys and
 * measures how far two sets of angles lie apart. RotationDistance compares the resulting rotations
 * and SquaredStep the angles themselves.
 */
#pragma once

#include "CurveNodeFixture.h"
#include "base/ZuRotationOrder.h"
#include "base/ZugeMatrixMath.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

// Rotation channels and their rotations, for the tests of the rotation filters.
namespace curvetest {

using Euler = std::array<double, 3>;

struct RotationKey
{
    double seconds;
    Euler angles;
};

// A rotation channel "R" of the given order whose X, Y, Z curves hold cubic
// auto keys.
inline NodePtr RotationChannel(const std::vector<RotationKey>& keys, int order = 0)
{
    NodePtr node = Channel("Lcl Rotation", "R");
    node->EnsureCurves();
    node->SetRotationOrder(order);
    for (int axis = 0; axis < 3; ++axis) {
        ZuFCurve& curve = *node->Get(axis)->GetFCurve();
        // Appends in list order and narrows the angles to float, so read-back angles are exact
        // just for values a float can hold.
        for (const RotationKey& key : keys)
            curve.KeyAppend(Sec(key.seconds), float(key.angles[size_t(axis)]));
    }
    return node;
}

inline ZuFCurve* Axis(const ZuFCurveNode& node, int axis)
{
    return node.Get(axis)->GetFCurve();
}

inline Euler KeyAngles(const ZuFCurveNode& node, int key)
{
    return {Axis(node, 0)->KeyGetValue(key), Axis(node, 1)->KeyGetValue(key), Axis(node, 2)->KeyGetValue(key)};
}

inline std::vector<Euler> AllKeyAngles(const ZuFCurveNode& node)
{
    // The X curve gives the key count; Y and Z need a key at the same indices.
    std::vector<Euler> angles;
    for (int k = 0; k < Axis(node, 0)->KeyGetCount(); ++k)
        angles.push_back(KeyAngles(node, k));
    return angles;
}

inline std::array<double, 9> RotationOf(int order, const Euler& angles)
{
    double m[16];
    // Identity first gives the 16 elements defined values. Elements 3, 7, 11 and the last row are
    // left out, keeping the 3x3 part.
    ZugeMatrixIdentity(m);
    ZuRotationOrder(order).EulerToMatrix(m, angles.data());
    return {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
}

inline double RotationDistance(int order, const Euler& a, const Euler& b)
{
    // Different angles for one rotation come out near 0, for example after adding a full turn.
    std::array<double, 9> ma = RotationOf(order, a), mb = RotationOf(order, b);
    double largest = 0.0;
    for (size_t i = 0; i < 9; ++i)
        largest = std::max(largest, std::abs(ma[i] - mb[i]));
    return largest;
}

inline double SquaredStep(const Euler& a, const Euler& b)
{
    // No root is taken: {0, 0, 0} to {1, 2, 2} gives 9.
    double d = 0.0;
    for (size_t i = 0; i < 3; ++i)
        d += (a[i] - b[i]) * (a[i] - b[i]);
    return d;
}

} // namespace curvetest

#pragma once

#include "curves/ZuFCurveFilter.h"

class ZuRotationOrder;
struct ZuFCurveEulerTriple;

// Removes the flips of Euler rotation curves: walking the keys of a rotation
// channel in time order, each key's X, Y, Z values become the equivalent
// Euler triple nearest the previous key, so that the curves lose their
// 360-degree jumps and 180-degree flips. Only key values change.
//
// In path mode a key becomes the reference of the next one only when its
// change from the reference is a true rotation (UnrollPathCost at least the
// precision); Euler angles that move much for little rotation do not pull
// the keys after them along.
//
// Keys with a value that is not finite are left as they are and never serve
// as the reference. The three curves must have their keys at the same times
// within the span (the filter synchronises them first).
class ZuFCurveFilterUnroll : public ZuFCurveFilter
{
public:
    enum EError
    {
        eErrorNoKey,
        eErrorLeftUnchanged,
        eErrorNeedRotationNode,
        eErrorUnexpected,
        eErrorCount
    };

    // Precision and path mode come from the curve settings.
    ZuFCurveFilterUnroll();

    using ZuFCurveFilter::NeedApply;
    // Refused: a rotation needs three curves.
    bool Apply(ZuFCurve& curve) override;
    // The three curves X, Y, Z of a rotation in XYZ order.
    bool Apply(ZuFCurve** curves, int count) override;
    // A rotation node whose children "X", "Y" and "Z" (those of the names
    // that exist) carry curves; the flag is not used.
    bool Apply(ZuFCurveNode& node, bool recursive) override;
    void Reset() override;

    double GetPrecision() const { return mPrecision; }
    void SetPrecision(double precision) { mPrecision = precision; }
    bool GetPath() const { return mPath; }
    void SetPath(bool path) { mPath = path; }

    // Unrolls the keys of a rotation node with three children carrying
    // curves, within the span and the keys' own interval. A span holding a
    // single key leaves the node as it is.
    bool UnrollRotationNode(ZuFCurveNode* node);

    // How much of the Euler change from a to b (degrees, XYZ) is a rotation:
    // the squared rotation angle over the squared Euler change, near 1 for a
    // true rotation and small when the angles move much for little rotation;
    // 100 for no change.
    static double UnrollPathCost(const double a[3], const double b[3]);

private:
    bool NotRotationNode();
    bool NoKey();
    // Three curves of the same key count, their keys at the same times and
    // in increasing time.
    static bool WholeAligned(const ZuFCurveEulerTriple& triple);
    // Keys g to e of aligned curves, each made the triple nearest the last
    // reference.
    void UnrollKeys(const ZuFCurveEulerTriple& triple, int g, int e, const ZuRotationOrder& order);

    double mPrecision;
    bool mPath;
};

// Runs the rotation filter the curve settings choose on a rotation node over
// the span: the gimbal killer for mode 1, the unroll filter for mode 2,
// nothing otherwise. Readers call it after reading a channel.
void ApplyRotationFilter(ZuFCurveNode& node, ZuTime start, ZuTime stop);

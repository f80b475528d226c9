#pragma once

#include <cmath>

class ZuFCurve;
class ZuFCurveNode;

// The X, Y and Z curves of an Euler rotation channel, walked key by key by
// the rotation filters. Keys of one index are one rotation only while the
// three curves have their keys at the same times.
struct ZuFCurveEulerTriple
{
    ZuFCurve* mCurves[3] = {nullptr, nullptr, nullptr};
    // The child index of each curve's node.
    int mChildIndices[3] = {-1, -1, -1};

    // The curves of the direct children named "X", "Y" and "Z"; false when a
    // name finds no child or its child holds no curve.
    bool FromNamedChildren(const ZuFCurveNode& node);
    // The curves of children 0, 1 and 2; false when one holds no curve.
    bool FromFirstChildren(const ZuFCurveNode& node);

    // Each curve has keys at indices first to last, at the same times on
    // the three curves.
    bool KeysAligned(int first, int last) const;
    bool SameKeyCounts() const;
    void Values(int key, double out[3]) const;
    static bool IsFinite(const double values[3])
    {
        return std::isfinite(values[0]) && std::isfinite(values[1]) && std::isfinite(values[2]);
    }
};

// A rotation node "R" with children "X", "Y" and "Z" that holds three
// borrowed curves for the life of this object, so that the array forms of
// the rotation filters can run their node form. The curves go back to the
// caller untouched by the node's destruction.
class ZuFCurveLentRotationNode
{
public:
    explicit ZuFCurveLentRotationNode(ZuFCurve* const curves[3]);
    ~ZuFCurveLentRotationNode();
    ZuFCurveLentRotationNode(const ZuFCurveLentRotationNode&) = delete;
    ZuFCurveLentRotationNode& operator=(const ZuFCurveLentRotationNode&) = delete;

    // Null when the node could not be made.
    ZuFCurveNode* Get() const { return mNode; }

private:
    // Takes the curves back and destroys the node.
    void Release();

    ZuFCurveNode* mNode;
};

#pragma once

#include "geometry/ZuMOXSurfaceEvaluator.h"

namespace moxsdk_2005_08_beta1 {

// Tessellates a rational B-spline surface: Cox-de Boor functions of order 1
// to 4 on a knot vector per direction, each control point weighted. The
// span width is the order; a direction that is closed wraps its last spans
// round to the first points. The knots, weights and scratch array are the
// caller's.
//
// Out of range, with vertex counts 0: an order outside 1 to 4, a missing
// knot vector, knots that are not finite or decrease, no knot interval
// longer than 1e-8, missing weights or scratch, or a weight that is not
// finite and above 0.
class ZuMOXNURBSurfaceEvaluator : public ZuMOXSurfaceEvaluator
{
public:
    ~ZuMOXNURBSurfaceEvaluator() override;

    enum EKnotKind : int
    {
        eWeights = 0,
        eKnotsU = 1,
        eKnotsV = 2,
        eExtraU = 3,
        eExtraV = 4,
        eWeightedPoints = 5,
    };

    int SetControlPoints(double* points, int countU, int countV) override;
    // Weights, one per control point (kind 0); the U and V knot vectors, of
    // n + k entries when open and n + 2k - 1 when closed (1, 2); two arrays
    // kept and not used (3, 4); a scratch array of 3 doubles per control
    // point (5). Any other kind is ignored.
    void SetKnots(int kind, double* values) override;

    // The weight of a control point; 0 outside the grid or without weights.
    double GetWeight(int column, int row) const;

    // The knot intervals longer than 1e-8 among t[k - 1] .. t[knotCount - k].
    static int CountSpans(const double* knots, int knotCount, int order);
    // The knots a direction uses; -1 when that passes an int.
    static long long KnotCount(int count, int order, bool closed);

protected:
    ZuMOXNURBSurfaceEvaluator();

    friend ZuMOXNURBSurfaceEvaluator* CreateNURBSurfaceEvaluator(int orderU, int orderV);

    long long CountDirectionSpans(int direction) const override;
    long long SamplesPerSpan(int direction) const override;
    bool IsSurfaceComplete() const override;
    bool TablesMatchCounts() const override;

    bool BuildBasisTableU() override { return BuildSampleTable(kU); }
    bool BuildBasisTableV() override { return BuildSampleTable(kV); }
    // The products of each vertex come from the two basis tables.
    bool BuildPointTable() override { return true; }
    bool BuildTangentTableU() override { return true; }
    bool BuildTangentTableV() override { return true; }
    bool BuildWeightTable() override { return true; }
    void EvaluatePointsAndNormals() override;
    void BuildWeightMap(ZuIndexWeightMap* map) override;

private:
    // One sample of a direction: the four functions of its span and their
    // derivatives, and the control points they weigh (wrapped).
    struct Sample
    {
        double mValues[4];
        double mDerivatives[4];
        int mPoints[4];
    };

    bool BuildSampleTable(int direction);
    bool KnotsInRange(int direction) const;
    // The walk over the vertices, calling visit (vertex, U sample, V
    // sample, row offsets of the V sample's points).
    template <class Visit>
    void WalkGrid(Visit visit) const;

    double* m_weights;
    double* m_weightedPoints;
    double* m_extra[2];
    double* m_knots[2];
    Sample* m_samples[2];
    long long m_sampleCount[2];
    // The counts the tables were built for.
    int m_tableCounts[2];
};

// An evaluator whose span widths are the orders; null for an order outside
// 1 to 4 or when memory ran out. Deleted by DeleteSurfaceEvaluator.
ZuMOXNURBSurfaceEvaluator* CreateNURBSurfaceEvaluator(int orderU, int orderV);

} // namespace moxsdk_2005_08_beta1

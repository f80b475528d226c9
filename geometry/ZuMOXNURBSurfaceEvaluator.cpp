/*
 * Samples a weighted B-spline surface over a grid of vertices. Each direction gets a table with
 * one entry per sample, holding four basis functions, their derivatives and the control points
 * they apply to; WalkGrid pairs the entries of both tables for evaluation and for the weight map.
 * The base class drives the work: it counts spans through the overrides here, has stale tables
 * rebuilt and then calls EvaluatePointsAndNormals. Knots, weights and scratch must be set before
 * the vertex counts come out above 0.
 */
#include "geometry/ZuMOXNURBSurfaceEvaluator.h"

#include "geometry/ZuIndexWeightMap.h"

#include <climits>
#include <cmath>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// CountSpans and BuildSampleTable must compare with the same limit, or the table would hold
// another number of samples than was allocated.
const double kShortest = 1e-8;

// N(first .. first + 3, order, u) and their derivatives, level by level
// from order 1 up, in place: each level reads the one below at its own
// index and the next. A denominator of 1e-8 or less drops its term, and a
// function whose knots pass the end of the vector is 0.
void BasisValues(const double* t, long long knotCount, int order, long long first, double u, double* values,
                 double* derivatives)
{
    // Four functions of order k need k + 3 functions of order 1, and each level has one fewer than
    // the one below: order 4 goes 7, 6, 5, 4. KnotsInRange keeps higher orders out, which would
    // overrun these arrays.
    double n[8];
    double d[8];
    int width = 4 + order - 1;
    for (int q = 0; q < width; ++q) {
        long long i = first + q;
        n[q] = i + 1 < knotCount && t[i] <= u && u < t[i + 1] ? 1.0 : 0.0;
        d[q] = 0.0;
    }
    for (int p = 2; p <= order; ++p) {
        for (int q = 0; q + p - 1 < width; ++q) {
            long long i = first + q;
            double value = 0.0;
            double derivative = 0.0;
            if (i + p < knotCount) {
                double left = t[i + p - 1] - t[i];
                if (left > kShortest) {
                    value += (u - t[i]) / left * n[q];
                    // The product rule applied to the value term. It reads n[q] and d[q] of the
                    // level below, so both results wait in locals until neither is needed.
                    derivative += (n[q] + (u - t[i]) * d[q]) / left;
                }
                double right = t[i + p] - t[i + 1];
                if (right > kShortest) {
                    value += (t[i + p] - u) / right * n[q + 1];
                    derivative += ((t[i + p] - u) * d[q + 1] - n[q + 1]) / right;
                }
            }
            n[q] = value;
            d[q] = derivative;
        }
    }
    for (int q = 0; q < 4; ++q) {
        values[q] = n[q];
        derivatives[q] = d[q];
    }
}

} // namespace

ZuMOXNURBSurfaceEvaluator* CreateNURBSurfaceEvaluator(int orderU, int orderV)
{
    if (orderU < 1 || orderU > 4 || orderV < 1 || orderV > 4)
        return nullptr;
    auto* evaluator = new (std::nothrow) ZuMOXNURBSurfaceEvaluator();
    if (!evaluator)
        return nullptr;
    evaluator->SetSpanWidthU(orderU);
    evaluator->SetSpanWidthV(orderV);
    return evaluator;
}

ZuMOXNURBSurfaceEvaluator::ZuMOXNURBSurfaceEvaluator()
    : m_weights(nullptr), m_weightedPoints(nullptr), m_extra{nullptr, nullptr}, m_knots{nullptr, nullptr},
      m_samples{nullptr, nullptr}, m_sampleCount{0, 0}, m_tableCounts{-1, -1}
{
}

ZuMOXNURBSurfaceEvaluator::~ZuMOXNURBSurfaceEvaluator()
{
    ZuHeapFree(m_samples[0]);
    ZuHeapFree(m_samples[1]);
}

int ZuMOXNURBSurfaceEvaluator::SetControlPoints(double* points, int countU, int countV)
{
    // The spans follow the counts.
    if (countU != m_tableCounts[kU] || countV != m_tableCounts[kV])
        MarkTablesDirty();
    return ZuMOXSurfaceEvaluator::SetControlPoints(points, countU, countV);
}

// Weights and scratch do not enter the sample tables, so only new knots mark them dirty. The
// vertex counts are dropped for each kind, because a missing array makes the surface incomplete
// and its counts 0.
void ZuMOXNURBSurfaceEvaluator::SetKnots(int kind, double* values)
{
    switch (kind) {
    case eWeights:
        m_weights = values;
        break;
    case eKnotsU:
    case eKnotsV:
        m_knots[kind - eKnotsU] = values;
        MarkTablesDirty();
        break;
    case eExtraU:
    case eExtraV:
        m_extra[kind - eExtraU] = values;
        break;
    case eWeightedPoints:
        m_weightedPoints = values;
        break;
    default:
        break;
    }
    ClearVertexCounts();
}

double ZuMOXNURBSurfaceEvaluator::GetWeight(int column, int row) const
{
    int nu = ControlPointCount(kU);
    if (!m_weights || column < 0 || column >= nu || row < 0 || row >= ControlPointCount(kV))
        return 0.0;
    return m_weights[column + static_cast<long long>(row) * nu];
}

// An open direction of 4 points and order 4 uses 8 knots, a closed one 11. The 64-bit sum lets the
// int limit be tested before anything is narrowed.
long long ZuMOXNURBSurfaceEvaluator::KnotCount(int count, int order, bool closed)
{
    long long knots = closed ? static_cast<long long>(count) + 2LL * order - 1 : static_cast<long long>(count) + order;
    return knots <= INT_MAX ? knots : -1;
}

// For 4 points of order 4, i is 4 alone over the 8 open knots and runs from 4 to 7 over the 11
// closed ones. Repeated knots make intervals of length 0, which are not counted.
int ZuMOXNURBSurfaceEvaluator::CountSpans(const double* knots, int knotCount, int order)
{
    int spans = 0;
    for (int i = order; i <= knotCount - order; ++i)
        if (i >= 1 && knots[i] - knots[i - 1] > kShortest)
            ++spans;
    return spans;
}

// The order and point count are tested first, since they decide how many knots are read. Equal
// neighbours pass; isfinite has to stop a NaN, which the comparison would let through.
bool ZuMOXNURBSurfaceEvaluator::KnotsInRange(int direction) const
{
    const Direction& d = DirectionAt(direction);
    const double* t = m_knots[direction];
    if (!t || d.mSpanWidth < 1 || d.mSpanWidth > 4 || d.mControlPointCount < 1)
        return false;
    long long count = KnotCount(d.mControlPointCount, d.mSpanWidth, d.IsClosed());
    if (count < 2)
        return false;
    for (long long i = 0; i < count; ++i)
        if (!std::isfinite(t[i]) || (i > 0 && t[i] < t[i - 1]))
            return false;
    return true;
}

long long ZuMOXNURBSurfaceEvaluator::CountDirectionSpans(int direction) const
{
    const Direction& d = DirectionAt(direction);
    if (d.mStep < 1 || !KnotsInRange(direction))
        return 0;
    int knots = int(KnotCount(d.mControlPointCount, d.mSpanWidth, d.IsClosed()));
    return CountSpans(m_knots[direction], knots, d.mSpanWidth);
}

long long ZuMOXNURBSurfaceEvaluator::SamplesPerSpan(int direction) const
{
    return DirectionAt(direction).mStep;
}

bool ZuMOXNURBSurfaceEvaluator::IsSurfaceComplete() const
{
    if (!ZuMOXSurfaceEvaluator::IsSurfaceComplete() || !m_weights || !m_weightedPoints)
        return false;
    long long points = static_cast<long long>(ControlPointCount(kU)) * ControlPointCount(kV);
    if (points < 1 || points > INT_MAX)
        return false;
    // W = 0 would divide by zero; a negative weight can cancel the others.
    for (long long i = 0; i < points; ++i)
        if (!(m_weights[i] > 0.0) || !std::isfinite(m_weights[i]))
            return false;
    return true;
}

bool ZuMOXNURBSurfaceEvaluator::TablesMatchCounts() const
{
    // A closed flag or knots changed after a build change the spans.
    for (int d = 0; d < 2; ++d)
        if (m_sampleCount[d] != VertexCount(d) || m_tableCounts[d] != ControlPointCount(d))
            return false;
    return true;
}

bool ZuMOXNURBSurfaceEvaluator::BuildSampleTable(int direction)
{
    const Direction& d = DirectionAt(direction);
    int order = d.mSpanWidth;
    int step = d.mStep;
    long long n = d.mControlPointCount;
    long long spans = GetSpans(direction);
    bool open = !d.IsClosed();
    long long samples = step * spans + (open ? 1 : 0);
    if (!Reallocate(m_samples[direction], samples))
        return false;
    const double* t = m_knots[direction];
    long long knots = KnotCount(d.mControlPointCount, order, d.IsClosed());
    Sample* out = m_samples[direction];
    // Counts the intervals that were sampled, while j also passes over the short ones. Stopping at
    // spans keeps out within the allocation.
    long long span = 0;
    // Interval j is [t[k + j - 1], t[k + j]); its span weighs points j to j + 3.
    for (long long j = 0; order + j <= knots - order && span < spans; ++j) {
        double start = t[order + j - 1];
        double end = t[order + j];
        if (end - start <= kShortest)
            continue;
        bool last = span == spans - 1;
        int count = step + (open && last ? 1 : 0);
        // The 1e-8 makes the advance fall slightly short, so the last sample lands below end: four
        // advances of 1 / (4 + 1e-8) come to about 1 - 2.5e-9.
        double advance = (end - start) / (step + 1e-8);
        double u = start;
        // The last sample lies just inside the interval; rounding must not
        // take a sample past it, where every function is 0.
        double inside = std::nextafter(end, start);
        for (int m = 0; m < count; ++m) {
            BasisValues(t, knots, order, j, u < end ? u : inside, out->mValues, out->mDerivatives);
            // The remainder wraps a closed direction: with 4 points, span j = 3 takes points 3, 0,
            // 1 and 2. For orders below 4 it keeps the surplus entries in range, and their
            // functions are 0.
            for (int q = 0; q < 4; ++q)
                out->mPoints[q] = int((j + q) % n);
            ++out;
            u += advance;
        }
        ++span;
    }
    m_sampleCount[direction] = samples;
    m_tableCounts[direction] = d.mControlPointCount;
    return true;
}

// U samples run innermost, so a vertex is b * m_sampleCount[kU] + a, the layout that
// FixCollapsedNormals indexes by.
template <class Visit>
void ZuMOXNURBSurfaceEvaluator::WalkGrid(Visit visit) const
{
    long long nu = ControlPointCount(kU);
    long long vertex = 0;
    for (long long b = 0; b < m_sampleCount[kV]; ++b) {
        const Sample& v = m_samples[kV][b];
        const long long rows[4] = {v.mPoints[0] * nu, v.mPoints[1] * nu, v.mPoints[2] * nu, v.mPoints[3] * nu};
        for (long long a = 0; a < m_sampleCount[kU]; ++a)
            visit(vertex++, m_samples[kU][a], v, rows);
    }
}

// Sums the weighted points and the weights separately, then divides. With functions of 0.5 on x =
// 0, weight 1, and x = 4, weight 3, the sums are 6 and 2, so x is 3 and not 2. The scratch array
// is refilled on each call, so points changed in place take effect.
void ZuMOXNURBSurfaceEvaluator::EvaluatePointsAndNormals()
{
    const double* points = ControlPoints();
    long long count = static_cast<long long>(ControlPointCount(kU)) * ControlPointCount(kV);
    for (long long i = 0; i < count; ++i) {
        double w = m_weights[i];
        for (int c = 0; c < 3; ++c)
            m_weightedPoints[3 * i + c] = points[4 * i + c] * w;
    }
    double* vertices = VertexArray();
    const double* pw = m_weightedPoints;
    const double* weights = m_weights;
    WalkGrid([&](long long vertex, const Sample& u, const Sample& v, const long long* rows) {
        double s[3] = {0, 0, 0}, su[3] = {0, 0, 0}, sv[3] = {0, 0, 0};
        double w = 0.0, wu = 0.0, wv = 0.0;
        for (int jv = 0; jv < 4; ++jv)
            for (int iu = 0; iu < 4; ++iu) {
                long long index = rows[jv] + u.mPoints[iu];
                double product = v.mValues[jv] * u.mValues[iu];
                double productU = v.mValues[jv] * u.mDerivatives[iu];
                double productV = v.mDerivatives[jv] * u.mValues[iu];
                const double* p = pw + 3 * index;
                for (int c = 0; c < 3; ++c) {
                    s[c] += product * p[c];
                    su[c] += productU * p[c];
                    sv[c] += productV * p[c];
                }
                double weight = weights[index];
                w += product * weight;
                wu += productU * weight;
                wv += productV * weight;
            }
        double* out = vertices + 4 * vertex;
        double tangentU[4] = {0, 0, 0, 0}, tangentV[4] = {0, 0, 0, 0};
        for (int c = 0; c < 3; ++c) {
            out[c] = s[c] / w;
            // The quotient rule: the derivative of S / W is (S' - (S / W) * W') / W. Positive
            // weights, required by IsSurfaceComplete, keep W above 0.
            tangentU[c] = (su[c] - out[c] * wu) / w;
            tangentV[c] = (sv[c] - out[c] * wv) / w;
        }
        StoreTangentsAndNormal(vertex, tangentU, tangentV);
    });
    FixCollapsedNormals();
}

// Pairs control points (side 0) with vertices (side 1). Each stored weight is the function product
// times the control point's weight, so the list of a vertex sums to W and not to 1; Normalize on
// side 1 of the map divides by that sum.
void ZuMOXNURBSurfaceEvaluator::BuildWeightMap(ZuIndexWeightMap* map)
{
    const double* weights = m_weights;
    WalkGrid([&](long long vertex, const Sample& u, const Sample& v, const long long* rows) {
        int indices[16];
        double products[16];
        double termWeights[16];
        for (int jv = 0; jv < 4; ++jv)
            for (int iu = 0; iu < 4; ++iu) {
                int k = 4 * jv + iu;
                indices[k] = int(rows[jv] + u.mPoints[iu]);
                products[k] = v.mValues[jv] * u.mValues[iu];
                termWeights[k] = weights[indices[k]];
            }
        double out[16];
        GatherSampleWeights(products, termWeights, out);
        AddSampleWeights(map, out, indices, int(vertex));
    });
}

} // namespace moxsdk_2005_08_beta1

/*
 * Evaluates patch surfaces, a grid of control points cut into spans of up to 4 by 4 points. The
 * cubic basis of each direction is sampled once for a span, and the products of both directions
 * are tabulated in blocks of 16 that WalkPatchGrid applies to each span in turn. Setters only mark
 * derived data as stale; Evaluate brings it up to date, then writes positions, tangents, normals
 * and, on request, the weight map. The caller reads the vertex counts first, since Evaluate
 * refuses a grid whose counts have changed.
 */
#include "geometry/ZuMOXSurfaceEvaluator.h"

#include "base/ZuHeap.h"
#include "geometry/ZuGeometryFunctions.h"
#include "geometry/ZuIndexWeightMap.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// Rows: the coefficients of t^3, t^2, t and 1 of each basis function.
const double kBezier[16] = {-1, 3, -3, 1, 3, -6, 3, 0, -3, 3, 0, 0, 1, 0, 0, 0};
// Three points: the t^3 column and the fourth row are 0, so the functions fit the same 4 by 4
// tables. At t = 0.5 they are 0.25, 0.5, 0.25 and 0.
const double kBezierQuadric[16] = {0, 1, -2, 1, 0, -2, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0};
const double kBSpline[16] = {-1.0 / 6.0, 1.0 / 2.0, -1.0 / 2.0, 1.0 / 6.0, 1.0 / 2.0, -1.0, 0.0, 2.0 / 3.0,
                             -1.0 / 2.0, 1.0 / 2.0, 1.0 / 2.0,  1.0 / 6.0, 1.0 / 6.0, 0.0,  0.0, 0.0};
const double kLinear[16] = {0, 0, -1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Span width and span advance of each patch type.
const int kSpanWidth[5] = {4, 3, 4, 4, 2};
// Indexed by the type numbers that SetupPatchType switches on. Width 4 and advance 3 let the spans
// of type 0 share an end point: points 0 to 3, then 3 to 6.
const int kSpanAdvance[5] = {3, 2, 1, 1, 1};

// The functions are 0, 1, 0, 0 at t = 0 and 0, 0, 1, 0 at t = 1, so a span runs from its second
// point to its third. The slope at t = 0 is a / 2 times the difference between the third point and
// the first.
void CardinalBasis(double a, double* m)
{
    const double rows[16] = {
        -a / 2, a, -a / 2, 0, 2 - a / 2, a / 2 - 3, 0, 1, a / 2 - 2, 3 - a, a / 2, 0, a / 2, -a / 2, 0, 0,
    };
    std::memcpy(m, rows, sizeof rows);
}

// The type must be 0 to 4, as CreatePatchSurfaceEvaluator checks: it indexes the width and advance
// arrays even in the default case.
void SetupPatchType(ZuMOXSurfaceEvaluator& evaluator, int direction, int type)
{
    double basis[16];
    switch (type) {
    case 0:
        std::memcpy(basis, kBezier, sizeof basis);
        break;
    case 1:
        std::memcpy(basis, kBezierQuadric, sizeof basis);
        break;
    case 2:
        CardinalBasis(1.0, basis);
        break;
    case 3:
        std::memcpy(basis, kBSpline, sizeof basis);
        break;
    default:
        std::memcpy(basis, kLinear, sizeof basis);
        break;
    }
    if (direction == 0) {
        evaluator.SetBasisMatrixU(basis);
        evaluator.SetSpanWidthU(kSpanWidth[type]);
        evaluator.SetSpanAdvanceU(kSpanAdvance[type]);
        evaluator.SetStepU(4);
    } else {
        evaluator.SetBasisMatrixV(basis);
        evaluator.SetSpanWidthV(kSpanWidth[type]);
        evaluator.SetSpanAdvanceV(kSpanAdvance[type]);
        evaluator.SetStepV(4);
    }
}

// Below 1e-8 in x, y and z summed over the line's consecutive points.
bool IsCollapsedLine(const double* points, int first, int stride, int count)
{
    // Differences are summed without sign, so a line that goes out and comes back does not count
    // as collapsed.
    double sum[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k + 1 < count; ++k) {
        const double* a = points + 4 * (static_cast<long long>(first) + static_cast<long long>(k) * stride);
        const double* b = a + 4 * static_cast<long long>(stride);
        for (int c = 0; c < 3; ++c)
            sum[c] += std::fabs(b[c] - a[c]);
    }
    return sum[0] < 1e-8 && sum[1] < 1e-8 && sum[2] < 1e-8;
}

} // namespace

ZuMOXSurfaceEvaluator* CreatePatchSurfaceEvaluator(int typeU, int typeV)
{
    if (typeU < 0 || typeU > 4 || typeV < 0 || typeV > 4)
        return nullptr;
    auto* evaluator = new (std::nothrow) ZuMOXSurfaceEvaluator();
    if (!evaluator)
        return nullptr;
    SetupPatchType(*evaluator, 0, typeU);
    SetupPatchType(*evaluator, 1, typeV);
    return evaluator;
}

void DeleteSurfaceEvaluator(ZuMOXSurfaceEvaluator* evaluator)
{
    delete evaluator;
}

ZuMOXSurfaceEvaluator::ZuMOXSurfaceEvaluator()
    : m_vertexCount{0, 0}, m_spans{0, 0}, m_countsKnown(false), m_vertices(nullptr), m_normals(nullptr),
      m_controlPoints(nullptr), m_tangents{nullptr, nullptr}, m_tangentCapacity(0), m_tablesDirty(true),
      m_controlPointsDirty(true), m_collapsed{false, false, false, false}, m_products{nullptr, nullptr, nullptr},
      m_productSamples{0, 0}
{
}

ZuMOXSurfaceEvaluator::~ZuMOXSurfaceEvaluator()
{
    for (double* table : m_products)
        ZuHeapFree(table);
    for (Direction& d : m_dir) {
        ZuHeapFree(d.mValues);
        ZuHeapFree(d.mDerivatives);
    }
    ZuHeapFree(m_tangents[0]);
    ZuHeapFree(m_tangents[1]);
}

// Setters

void ZuMOXSurfaceEvaluator::SetClosed(int direction, int closed)
{
    // The patch tables hold one span with its end sample, which serves open and closed alike, so
    // they are not marked dirty. A subclass whose tables depend on the flag reports it through
    // TablesMatchCounts.
    m_dir[direction].mClosed = closed;
    ClearVertexCounts();
}

void ZuMOXSurfaceEvaluator::SetStep(int direction, int step)
{
    m_dir[direction].mStep = step;
    MarkTablesDirty();
    ClearVertexCounts();
}

void ZuMOXSurfaceEvaluator::SetSpanWidth(int direction, int width)
{
    m_dir[direction].mSpanWidth = width;
    MarkTablesDirty();
    ClearVertexCounts();
}

void ZuMOXSurfaceEvaluator::SetSpanAdvance(int direction, int advance)
{
    m_dir[direction].mSpanAdvance = advance;
    MarkTablesDirty();
    ClearVertexCounts();
}

// Copies the matrix and derives the slope coefficients: a t^3 + b t^2 + c t + d becomes 3a, 2b, c.
// The row -1, 3, -3, 1 gives -3, 6, -3.
void ZuMOXSurfaceEvaluator::SetBasisMatrix(int direction, const double* matrix)
{
    Direction& d = m_dir[direction];
    std::memcpy(d.mBasis, matrix, sizeof d.mBasis);
    for (int r = 0; r < 4; ++r) {
        d.mDerivative[3 * r] = 3 * matrix[4 * r];
        d.mDerivative[3 * r + 1] = 2 * matrix[4 * r + 1];
        d.mDerivative[3 * r + 2] = matrix[4 * r + 2];
    }
    d.mHasBasis = true;
    MarkTablesDirty();
}

// Sets width and advance along with the matrix, because the direction may have held another type,
// such as the linear one of width 2.
int ZuMOXSurfaceEvaluator::SetupParameter(int direction, double a)
{
    double basis[16];
    CardinalBasis(a, basis);
    m_dir[direction].mCardinal = a;
    SetBasisMatrix(direction, basis);
    m_dir[direction].mSpanWidth = 4;
    m_dir[direction].mSpanAdvance = 1;
    ClearVertexCounts();
    return 1;
}

// Keeps the pointer, so the array must outlive the evaluations. The flag set here has the
// collapsed edges tested again; the patch tables do not depend on the points.
int ZuMOXSurfaceEvaluator::SetControlPoints(double* points, int countU, int countV)
{
    m_controlPoints = points;
    m_dir[kU].mControlPointCount = countU;
    m_dir[kV].mControlPointCount = countV;
    m_controlPointsDirty = true;
    ClearVertexCounts();
    return 0;
}

void ZuMOXSurfaceEvaluator::SetKnots(int, double*)
{
}

// Counts

long long ZuMOXSurfaceEvaluator::SamplesPerSpan(int direction) const
{
    // The step counts samples per point advanced: a type 0 span with step 4 has 3 * 4 = 12.
    const Direction& d = m_dir[direction];
    return static_cast<long long>(d.mSpanAdvance) * d.mStep;
}

// For type 0, 7 open points give (7 - 4) / 3 + 1 = 2 spans, and 6 closed points give 6 / 3 = 2,
// the second using points 3, 4, 5 and 0. With an advance of 1, each point of a closed direction
// starts a span.
long long ZuMOXSurfaceEvaluator::CountDirectionSpans(int direction) const
{
    const Direction& d = m_dir[direction];
    long long n = d.mControlPointCount;
    long long width = d.mSpanWidth;
    long long advance = d.mSpanAdvance;
    if (!d.mHasBasis || d.mStep < 1 || width < 1 || advance < 1)
        return 0;
    if (!d.IsClosed())
        return n >= width ? (n - width) / advance + 1 : 0;
    // A closed direction whose spans advance by more than one point wraps
    // the last span's trailing points round to the first.
    if (advance > 1)
        return n >= advance ? n / advance : 0;
    return n >= width ? n : 0;
}

bool ZuMOXSurfaceEvaluator::IsSurfaceComplete() const
{
    return m_controlPoints != nullptr;
}

// The known flag is set and the counts zeroed before the tests, so a refused surface is cached
// too, as 0 in both directions, until ClearVertexCounts.
void ZuMOXSurfaceEvaluator::UpdateVertexCounts()
{
    if (m_countsKnown)
        return;
    m_countsKnown = true;
    m_vertexCount[kU] = m_vertexCount[kV] = 0;
    m_spans[kU] = m_spans[kV] = 0;
    if (!IsSurfaceComplete())
        return;
    long long counts[2];
    for (int d = 0; d < 2; ++d) {
        long long spans = CountDirectionSpans(d);
        long long samples = SamplesPerSpan(d);
        if (spans < 1 || samples < 1 || samples > INT_MAX || spans > INT_MAX)
            return;
        // Neighbouring spans share their border sample, so only an open direction needs one more
        // at its end: a single type 0 span with step 4 has 12 + 1 = 13.
        counts[d] = samples * spans + (m_dir[d].IsClosed() ? 0 : 1);
        if (counts[d] > INT_MAX)
            return;
    }
    if (counts[kU] * counts[kV] > INT_MAX)
        return;
    for (int d = 0; d < 2; ++d) {
        m_vertexCount[d] = int(counts[d]);
        m_spans[d] = CountDirectionSpans(d);
    }
}

int ZuMOXSurfaceEvaluator::GetVertexCountU()
{
    UpdateVertexCounts();
    return m_vertexCount[kU];
}

int ZuMOXSurfaceEvaluator::GetVertexCountV()
{
    UpdateVertexCounts();
    return m_vertexCount[kV];
}

// Reads the counts as they stand and does not update them. Null until tangents have been reserved
// for a grid of at least this size.
const double* ZuMOXSurfaceEvaluator::GetTangentU(int vertex) const
{
    long long total = static_cast<long long>(m_vertexCount[kU]) * m_vertexCount[kV];
    return m_tangents[kU] && vertex >= 0 && vertex < total && total <= m_tangentCapacity ? m_tangents[kU] + 4LL * vertex
                                                                                         : nullptr;
}

const double* ZuMOXSurfaceEvaluator::GetTangentV(int vertex) const
{
    long long total = static_cast<long long>(m_vertexCount[kU]) * m_vertexCount[kV];
    return m_tangents[kV] && vertex >= 0 && vertex < total && total <= m_tangentCapacity ? m_tangents[kV] + 4LL * vertex
                                                                                         : nullptr;
}

// Collapsed edges

void ZuMOXSurfaceEvaluator::UpdateCollapsedEdges()
{
    int nu = m_dir[kU].mControlPointCount;
    int nv = m_dir[kV].mControlPointCount;
    for (bool& flag : m_collapsed)
        flag = false;
    if (!m_controlPoints || nu < 2 || nv < 2 || static_cast<long long>(nu) * nv > INT_MAX)
        return;
    // A column runs along V, a row along U.
    auto column = [&](int c) { return IsCollapsedLine(m_controlPoints, c, nu, nv); };
    auto row = [&](int r) { return IsCollapsedLine(m_controlPoints, r * nu, 1, nu); };
    // Edges 0 and 1 are the first and last in U, 2 and 3 those in V. It is enough that either of
    // the two outermost lines is collapsed.
    m_collapsed[0] = column(0) || column(1);
    m_collapsed[1] = column(nu - 2) || column(nu - 1);
    m_collapsed[2] = row(0) || row(1);
    m_collapsed[3] = row(nv - 2) || row(nv - 1);
    m_controlPointsDirty = false;
}

bool ZuMOXSurfaceEvaluator::Collapsed(int edge)
{
    if (m_controlPointsDirty)
        UpdateCollapsedEdges();
    return m_collapsed[edge];
}

// Tables

bool ZuMOXSurfaceEvaluator::BuildBasisTable(int direction)
{
    // Holds samples + 1 entries, because the end t = 1 is needed for the last vertex of an open
    // direction. Evaluate has ruled out 0 samples before the division.
    Direction& d = m_dir[direction];
    long long samples = SamplesPerSpan(direction);
    if (!Reallocate(d.mValues, 4 * (samples + 1)) || !Reallocate(d.mDerivatives, 4 * (samples + 1)))
        return false;
    double step = 1.0 / double(samples);
    double t = 0.0;
    for (long long k = 0; k <= samples; ++k) {
        for (int r = 0; r < 4; ++r) {
            const double* m = d.mBasis + 4 * r;
            const double* dm = d.mDerivative + 3 * r;
            d.mValues[4 * k + r] = m[0] * t * t * t + m[1] * t * t + m[2] * t + m[3];
            d.mDerivatives[4 * k + r] = dm[0] * t * t + dm[1] * t + dm[2];
        }
        t += step;
    }
    m_productSamples[direction] = samples + 1;
    return true;
}

// Table 0 serves positions, 1 the U tangents and 2 the V tangents. The block of sample (i, j)
// begins at 16 * (j * samplesU + i) and has U varying fastest, to match the indices of
// WalkPatchGrid.
bool ZuMOXSurfaceEvaluator::BuildProductTable(int table)
{
    long long samplesU = m_productSamples[kU];
    long long samplesV = m_productSamples[kV];
    if (!Reallocate(m_products[table], 16 * samplesU * samplesV))
        return false;
    const Direction& u = m_dir[kU];
    const Direction& v = m_dir[kV];
    // Tangents along a span are scaled down to one step of it.
    const double* bu = table == 1 ? u.mDerivatives : u.mValues;
    const double* bv = table == 2 ? v.mDerivatives : v.mValues;
    // With type 4 and step 4 the slopes -1 and 1 become -0.125 and 0.125, so points 8 apart give a
    // tangent of length 1.
    double spanSamples = double(SamplesPerSpan(table == 1 ? kU : kV));
    double* out = m_products[table];
    for (long long j = 0; j < samplesV; ++j)
        for (long long i = 0; i < samplesU; ++i)
            for (int jv = 0; jv < 4; ++jv)
                for (int iu = 0; iu < 4; ++iu) {
                    double product = bv[4 * j + jv] * bu[4 * i + iu];
                    *out++ = table == 0 ? product : product * 0.5 / spanSamples;
                }
    return true;
}

bool ZuMOXSurfaceEvaluator::RebuildTables()
{
    if (!m_tablesDirty)
        return true;
    // The basis tables come first, since the products are built from them. After a failure the
    // dirty flag stays set, so the next evaluation tries again.
    if (!BuildBasisTableU() || !BuildBasisTableV() || !BuildPointTable() || !BuildTangentTableU() ||
        !BuildTangentTableV() || !BuildWeightTable())
        return false;
    m_tablesDirty = false;
    return true;
}

bool ZuMOXSurfaceEvaluator::ReserveTangents(long long vertices)
{
    if (vertices <= m_tangentCapacity)
        return true;
    // Both or neither: the capacity stays that of the smaller.
    if (!Reallocate(m_tangents[0], 4 * vertices) || !Reallocate(m_tangents[1], 4 * vertices))
        return false;
    m_tangentCapacity = vertices;
    return true;
}

// Evaluation

bool ZuMOXSurfaceEvaluator::Evaluate(ZuIndexWeightMap* map)
{
    // The counts the caller sized its arrays for must still be those of
    // the surface: knots or weights may have changed in place since.
    UpdateVertexCounts();
    // Cached counts are the ones the caller last saw. On a mismatch the new ones stay in the
    // cache, so the caller can read them, resize its arrays and call again.
    const int known[2] = {m_vertexCount[kU], m_vertexCount[kV]};
    ClearVertexCounts();
    UpdateVertexCounts();
    long long total = static_cast<long long>(m_vertexCount[kU]) * m_vertexCount[kV];
    if (total == 0 || m_vertexCount[kU] != known[kU] || m_vertexCount[kV] != known[kV] || !m_vertices || !m_normals)
        return false;
    // The tables follow the steps and bases, the tangents the grid.
    if (!TablesMatchCounts())
        MarkTablesDirty();
    if (!RebuildTables() || !ReserveTangents(total))
        return false;
    if (m_controlPointsDirty)
        UpdateCollapsedEdges();
    EvaluatePointsAndNormals();
    if (map)
        BuildWeightMap(map);
    return true;
}

// Each V sample crosses all U spans before the next one starts, so vertices come out row by row.
// The second argument of visit is the start of the sample's 16 products, the third the control
// points they apply to; that array is reused, so visit must not keep it.
template <class Visit>
void ZuMOXSurfaceEvaluator::WalkPatchGrid(Visit visit) const
{
    const Direction& u = m_dir[kU];
    const Direction& v = m_dir[kV];
    long long samplesU = SamplesPerSpan(kU);
    long long samplesV = SamplesPerSpan(kV);
    long long nu = u.mControlPointCount;
    long long nv = v.mControlPointCount;
    long long vertex = 0;
    int columns[4];
    int indices[16];
    for (long long k = 0; k < m_spans[kV]; ++k) {
        long long lastV = samplesV + (!v.IsClosed() && k == m_spans[kV] - 1 ? 1 : 0);
        int rows[4];
        // The remainder wraps closed directions: with 5 points and an advance of 1, span 3 takes
        // points 3, 4, 0 and 1. For spans narrower than 4 it keeps the unused entries in range.
        for (int jv = 0; jv < 4; ++jv)
            rows[jv] = int(((v.mSpanAdvance * k + jv) % nv) * nu);
        for (long long tv = 0; tv < lastV; ++tv) {
            for (long long m = 0; m < m_spans[kU]; ++m) {
                long long lastU = samplesU + (!u.IsClosed() && m == m_spans[kU] - 1 ? 1 : 0);
                for (int iu = 0; iu < 4; ++iu)
                    columns[iu] = int((u.mSpanAdvance * m + iu) % nu);
                for (int jv = 0; jv < 4; ++jv)
                    for (int iu = 0; iu < 4; ++iu)
                        indices[4 * jv + iu] = rows[jv] + columns[iu];
                for (long long tu = 0; tu < lastU; ++tu)
                    visit(vertex++, 16 * (tv * m_productSamples[kU] + tu), indices);
            }
        }
    }
}

void ZuMOXSurfaceEvaluator::EvaluatePointsAndNormals()
{
    const double* points = m_controlPoints;
    WalkPatchGrid([&](long long vertex, long long at, const int* indices) {
        const double* pp = m_products[0] + at;
        const double* pu = m_products[1] + at;
        const double* pv = m_products[2] + at;
        double p[3] = {0, 0, 0}, tu[4] = {0, 0, 0, 0}, tv[4] = {0, 0, 0, 0};
        for (int k = 0; k < 16; ++k) {
            const double* c = points + 4 * static_cast<long long>(indices[k]);
            for (int a = 0; a < 3; ++a) {
                p[a] += pp[k] * c[a];
                tu[a] += pu[k] * c[a];
                tv[a] += pv[k] * c[a];
            }
        }
        double* out = m_vertices + 4 * vertex;
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        StoreTangentsAndNormal(vertex, tu, tv);
    });
    FixCollapsedNormals();
}

// Along a collapsed edge the tangent in the edge's own direction can vanish, and the cross product
// with it. One replacement is made at an end of the edge, from the tangent across it there and the
// tangent along it one row or column further in, then copied to the whole edge. The tangents must
// therefore be stored first.
void ZuMOXSurfaceEvaluator::FixCollapsedNormals()
{
    long long nu = m_vertexCount[kU];
    long long nv = m_vertexCount[kV];
    auto tangent = [&](int direction, long long i, long long j) { return m_tangents[direction] + 4 * (j * nu + i); };
    double normal[3];
    auto fill = [&](long long first, long long stride, long long count) {
        for (long long k = 0; k < count; ++k)
            std::memcpy(m_normals + 4 * (first + k * stride), normal, sizeof normal);
    };
    if (m_collapsed[0]) {
        CrossProduct(normal, tangent(kV, 1, 0), tangent(kU, 0, 0));
        fill(0, nu, nv);
    }
    if (m_collapsed[1]) {
        CrossProduct(normal, tangent(kV, nu - 2, 0), tangent(kU, nu - 1, 0));
        fill(nu - 1, nu, nv);
    }
    if (m_collapsed[2]) {
        CrossProduct(normal, tangent(kV, 0, 0), tangent(kU, 0, 1));
        fill(0, 1, nu);
    }
    if (m_collapsed[3]) {
        CrossProduct(normal, tangent(kV, 0, nv - 1), tangent(kU, 0, nv - 2));
        fill((nv - 1) * nu, 1, nu);
    }
}

void ZuMOXSurfaceEvaluator::GatherSampleWeights(const double* products, const double* termWeights, double* weights)
{
    for (int k = 0; k < 16; ++k)
        weights[k] = termWeights ? products[k] * termWeights[k] : products[k];
}

// Exact zeros are left out: at the corner t = 0 of a type 0 patch one product of 16 is 1, so a
// single pair is added. A refused pair is not reported here; IsComplete of the map tells.
void ZuMOXSurfaceEvaluator::AddSampleWeights(ZuIndexWeightMap* map, const double* weights, const int* indices,
                                             int vertex)
{
    for (int k = 0; k < 16; ++k)
        if (weights[k] != 0.0)
            map->AddPair(indices[k], vertex, weights[k]);
}

// The position products serve as weights. The functions of each built-in basis add up to 1, so the
// weights of a vertex do too, apart from rounding, and no division is needed.
void ZuMOXSurfaceEvaluator::BuildWeightMap(ZuIndexWeightMap* map)
{
    WalkPatchGrid([&](long long vertex, long long at, const int* indices) {
        double weights[16];
        GatherSampleWeights(m_products[0] + at, nullptr, weights);
        AddSampleWeights(map, weights, indices, int(vertex));
    });
}

} // namespace moxsdk_2005_08_beta1

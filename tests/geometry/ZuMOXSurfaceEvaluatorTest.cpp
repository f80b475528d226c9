/*
 * Checks patch surface evaluators against formulas worked out here a second way. A Direction
 * describes one parametric direction. Make turns two of them and a Grid into a configured
 * evaluator, and Expected computes what vertex (i, j) should be from the same two Directions.
 * CheckAgainstOracle joins both sides for points, tangents and normals, while the remaining tests
 * cover counts, collapsed edges, weights, reuse and refusals. The working order is control points
 * and steps first, then the output arrays, then Evaluate, because the vertex counts depend on the
 * former.
 */
#include "geometry/ZuMOXSurfaceEvaluator.h"

#include "SurfaceGrid.h"
#include "base/ZuHeap.h"
#include "geometry/ZuIndexWeightMap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

using namespace surfacetest;

namespace {

struct EvaluatorDeleter
{
    // Evaluators come from a factory function, so they go back through its counterpart, also when
    // an ASSERT leaves a helper early.
    void operator()(ZuMOXSurfaceEvaluator* e) const { DeleteSurfaceEvaluator(e); }
};
using Evaluator = std::unique_ptr<ZuMOXSurfaceEvaluator, EvaluatorDeleter>;

// Control points that one span of each type 0 to 4 reads; the minimum for an open direction.
const int kWidth[5] = {4, 3, 4, 4, 2};
// How far the first control point moves from one span to the next. Type 0 with 7 points has spans
// starting at 0 and 3, which share point 3.
const int kAdvance[5] = {3, 2, 1, 1, 1};

// Uniform cubic B-spline function i on the knots 0, 1, 2, ... by Cox-de Boor.
double UniformBSpline(int i, int k, double u)
{
    // Half-open, so a knot belongs to one interval: at u = 3 the function i = 3 is 1 and i = 2 is
    // 0.
    if (k == 1)
        return i <= u && u < i + 1 ? 1.0 : 0.0;
    // k is the order, 4 for a cubic. Knots one apart make both denominators k - 1, which is never
    // 0 here because k = 1 has returned already.
    return (u - i) / (k - 1) * UniformBSpline(i, k - 1, u) + (i + k - u) / (k - 1) * UniformBSpline(i + 1, k - 1, u);
}

double UniformBSplineDerivative(int i, int k, double u)
{
    // The general derivative has factors (k - 1) / (knot distance); with unit knots that distance
    // is k - 1 too, so they cancel and a plain difference remains.
    return UniformBSpline(i, k - 1, u) - UniformBSpline(i + 1, k - 1, u);
}

// The four functions of a span of each type at t in [0, 1], written out
// from their textbook forms, and their derivatives.
void Basis(int type, double a, double t, double* b, double* d)
{
    // Each case fills all four entries of b and d, with zeros where a type has fewer functions, so
    // callers can loop over four without asking for the type.
    double s = 1.0 - t;
    switch (type) {
    case 0: // Bernstein, cubic.
        b[0] = s * s * s, b[1] = 3 * t * s * s, b[2] = 3 * t * t * s, b[3] = t * t * t;
        d[0] = -3 * s * s, d[1] = 3 * s * s - 6 * t * s, d[2] = 6 * t * s - 3 * t * t, d[3] = 3 * t * t;
        break;
    case 1: // Bernstein, quadratic.
        b[0] = s * s, b[1] = 2 * t * s, b[2] = t * t, b[3] = 0;
        d[0] = -2 * s, d[1] = 2 - 4 * t, d[2] = 2 * t, d[3] = 0;
        break;
    case 2: { // Cardinal: Hermite through P1 and P2 with tangents a/2 (P2 - P0), a/2 (P3 - P1).
        // h00 and h01 weigh the end points, h10 and h11 the end tangents. Putting the two tangent
        // formulas in and collecting by control point gives b. At t = 0 this is 0, 1, 0, 0, so the
        // curve starts at P1, not P0.
        double h00 = 2 * t * t * t - 3 * t * t + 1, h10 = t * t * t - 2 * t * t + t;
        double h01 = -2 * t * t * t + 3 * t * t, h11 = t * t * t - t * t;
        double e00 = 6 * t * t - 6 * t, e10 = 3 * t * t - 4 * t + 1, e01 = -6 * t * t + 6 * t, e11 = 3 * t * t - 2 * t;
        b[0] = -a / 2 * h10, b[1] = h00 - a / 2 * h11, b[2] = h01 + a / 2 * h10, b[3] = a / 2 * h11;
        d[0] = -a / 2 * e10, d[1] = e00 - a / 2 * e11, d[2] = e01 + a / 2 * e10, d[3] = a / 2 * e11;
        break;
    }
    case 3: // The segment [3, 4) of the uniform knots 0 .. 7.
        for (int i = 0; i < 4; ++i) {
            // The factor keeps the argument just under 4 at t = 1, so the last sample is still
            // evaluated within this segment.
            b[i] = UniformBSpline(i, 4, 3.0 + t * (1.0 - 1e-15));
            d[i] = UniformBSplineDerivative(i, 4, 3.0 + t * (1.0 - 1e-15));
        }
        break;
    default:
        b[0] = s, b[1] = t, b[2] = b[3] = 0;
        d[0] = -1, d[1] = 1, d[2] = d[3] = 0;
        break;
    }
}

// One parametric direction of a surface, and the sampling rules the oracle assumes for it. Spans()
// is meaningful for counts that give at least one full span: integer division truncates toward
// zero, so type 0 open with n = 3 would still yield 1. The tests of too few points therefore state
// their expected zeros themselves.
struct Direction
{
    int type;
    // Used by the oracle only; Make passes the grid's own counts to the evaluator. The two have to
    // agree where results are compared with the oracle.
    int n;
    int step;
    bool closed;
    double a = 1.0;

    // Samples per span. The step counts per control-point interval, so type 0 with step 4 has 3 *
    // 4 = 12 samples in a span.
    int Samples() const { return kAdvance[type] * step; }
    int Spans() const
    {
        // Points left over after the last full span are ignored: type 1 with n = 6 gives (6 - 3) /
        // 2 + 1 = 2 spans over points 0 to 4.
        if (!closed)
            return (n - kWidth[type]) / kAdvance[type] + 1;
        return kAdvance[type] > 1 ? n / kAdvance[type] : n;
    }
    // An open direction has one more vertex for its far end. In a closed one that vertex would
    // coincide with the first and is not counted.
    int Vertices() const { return Samples() * Spans() + (closed ? 0 : 1); }
    // The span, its local parameter and the four control-point indices of vertex k.
    void At(int k, double* b, double* d, int* points) const
    {
        // The far end of an open direction would fall into a span past the last, so it is taken as
        // t = 1 of the last one. Type 3, n = 6, step 4: k = 12 gives 12 / 4 = 3, clamped to span
        // 2, and t = (12 - 8) / 4 = 1.
        int span = k / Samples() < Spans() ? k / Samples() : Spans() - 1;
        double t = double(k - span * Samples()) / Samples();
        Basis(type, a, t, b, d);
        for (int r = 0; r < 4; ++r)
            points[r] = (kAdvance[type] * span + r) % n;
    }
};

Evaluator Make(const Direction& u, const Direction& v, const Grid& grid)
{
    Evaluator e(CreatePatchSurfaceEvaluator(u.type, v.type));
    e->SetClosedU(u.closed ? 1 : 0);
    e->SetClosedV(v.closed ? 1 : 0);
    e->SetStepU(u.step);
    e->SetStepV(v.step);
    // A parameter of 1 is left unset, so that the type's own basis is tested. Any other value goes
    // through the cardinal setup, which replaces the basis whatever the type.
    if (u.a != 1.0)
        e->SetupParameterU(u.a);
    if (v.a != 1.0)
        e->SetupParameterV(v.a);
    e->SetControlPoints(const_cast<double*>(grid.points.data()), grid.nu, grid.nv);
    return e;
}

// What a new evaluator of the grid gives.
Output Evaluated(const Direction& u, const Direction& v, const Grid& grid)
{
    Evaluator e = Make(u, v, grid);
    Output out;
    out.Attach(*e);
    // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(e->Evaluate(nullptr));
    return out;
}

// The oracle's point and tangents of vertex (i, j).
void Expected(const Direction& u, const Direction& v, const Grid& grid, int i, int j, double* p, double* tu,
              double* tv)
{
    double bu[4], du[4], bv[4], dv[4];
    int cu[4], cv[4];
    u.At(i, bu, du, cu);
    v.At(j, bv, dv, cv);
    for (int c = 0; c < 3; ++c)
        p[c] = tu[c] = tv[c] = 0.0;
    // Tensor product: r runs over the V functions and q over the U functions, so a control point
    // weighs bv[r] * bu[q]. A tangent swaps in the derivative for its own direction.
    for (int r = 0; r < 4; ++r)
        for (int q = 0; q < 4; ++q) {
            const double* point = grid.Point(cu[q], cv[r]);
            for (int c = 0; c < 3; ++c) {
                p[c] += bv[r] * bu[q] * point[c];
                // The derivative is per span; dividing by Samples() makes it per vertex, and the
                // evaluator's tangents are half of that. Type 0 with step 3 has 9 samples, hence a
                // factor of 1/18.
                tu[c] += bv[r] * du[q] * point[c] * 0.5 / u.Samples();
                tv[c] += dv[r] * bu[q] * point[c] * 0.5 / v.Samples();
            }
        }
}

void CheckAgainstOracle(const Direction& u, const Direction& v, unsigned seed)
{
    Grid grid = Grid::Random(u.n, v.n, seed);
    Evaluator e = Make(u, v, grid);
    // Counts are asserted before anything is indexed, because the loops below run over the
    // evaluator's counts while Expected derives spans from the Direction.
    ASSERT_EQ(e->GetVertexCountU(), u.Vertices());
    ASSERT_EQ(e->GetVertexCountV(), v.Vertices());
    Output out;
    out.Attach(*e);
    ASSERT_TRUE(e->Evaluate(nullptr));
    EXPECT_TRUE(out.GuardsKept());
    for (int j = 0; j < out.nv; ++j)
        for (int i = 0; i < out.nu; ++i) {
            double p[3], tu[3], tv[3];
            Expected(u, v, grid, i, j, p, tu, tv);
            SCOPED_TRACE(testing::Message() << "vertex " << i << ", " << j);
            ExpectNear3(out.Vertex(i, j), p, 1e-9, "point");
            int vertex = j * out.nu + i;
            ExpectNear3(e->GetTangentU(vertex), tu, 1e-9, "U tangent");
            ExpectNear3(e->GetTangentV(vertex), tv, 1e-9, "V tangent");
            double normal[3];
            // Built from the evaluator's own tangents, so this checks the product and its order, V
            // x U, apart from tangent errors; hence the tighter tolerance. It holds for grids
            // without a collapsed edge, which get other normals there.
            Cross(normal, e->GetTangentV(vertex), e->GetTangentU(vertex));
            ExpectNear3(out.Normal(i, j), normal, 1e-12, "normal");
        }
}

} // namespace

TEST(ZuMOXSurfaceEvaluatorTest, VertexCounts)
{
    struct Case
    {
        int type, n, step;
        bool closed;
        int vertices;
    };
    // Some rows traced: type 0, n = 7, step 4 open has 2 spans of 12 samples plus the end, 25.
    // Closed with n = 4 it has 4 / 3 = 1 span, 12. Closed type 0 with n = 2 has no span, 0. Closed
    // type 2 still needs its 4 points, so n = 3 gives 0. Step INT_MAX would need INT_MAX + 1
    // vertices, which no int holds, and gives 0.
    const Case cases[] = {
        {0, 7, 4, false, 25}, {0, 4, 4, false, 13}, {0, 8, 1, false, 7},  {0, 3, 4, false, 0},
        {0, 4, 4, true, 12},  {0, 6, 2, true, 12},  {0, 3, 1, true, 3},   {0, 2, 4, true, 0},
        {1, 5, 2, false, 9},  {1, 3, 1, false, 3},  {1, 2, 1, false, 0},  {1, 5, 2, true, 8},
        {1, 2, 1, true, 2},   {1, 1, 4, true, 0},   {2, 4, 4, false, 5},  {2, 4, 3, true, 12},
        {2, 3, 4, false, 0},  {2, 3, 4, true, 0},   {3, 6, 4, true, 24},  {3, 6, 4, false, 13},
        {4, 2, 4, false, 5},  {4, 2, 4, true, 8},   {4, 1, 4, false, 0},  {4, 5, 0, false, 0},
        {4, 5, -1, true, 0},  {3, 6, 0, true, 0},   {4, 2, INT_MAX, false, 0},
    };
    // Far fewer doubles than the counts below claim, so this test may ask for counts but must not
    // call Evaluate.
    double dummy[4] = {0, 0, 0, 1};
    for (const Case& c : cases) {
        Evaluator e(CreatePatchSurfaceEvaluator(c.type, 4));
        e->SetClosedU(c.closed ? 1 : 0);
        e->SetStepU(c.step);
        e->SetStepV(1);
        e->SetControlPoints(dummy, c.n, 2);
        // V on its own has 2 vertices, but the counts fall to 0 together when U is out of range.
        int expectedV = c.vertices == 0 ? 0 : 2;
        EXPECT_EQ(e->GetVertexCountU(), c.vertices) << c.type << " " << c.n << " " << c.step << " " << c.closed;
        EXPECT_EQ(e->GetVertexCountV(), expectedV) << c.type << " " << c.n << " " << c.step << " " << c.closed;
    }
    // A grid past an int: both counts 0.
    Evaluator e(CreatePatchSurfaceEvaluator(4, 4));
    e->SetStepU(1);
    e->SetStepV(1);
    // Type 4 with step 1 has one vertex per point. 46341 * 46341 = 2147488281 is above INT_MAX,
    // 2147483647, while 46340 * 46340 = 2147395600 still fits.
    e->SetControlPoints(dummy, 46341, 46341);
    EXPECT_EQ(e->GetVertexCountU(), 0);
    EXPECT_EQ(e->GetVertexCountV(), 0);
    e->SetControlPoints(dummy, 46340, 46340);
    EXPECT_EQ(e->GetVertexCountU(), 46340);
    EXPECT_EQ(CreatePatchSurfaceEvaluator(5, 0), nullptr);
    EXPECT_EQ(CreatePatchSurfaceEvaluator(0, -1), nullptr);
    DeleteSurfaceEvaluator(nullptr);
}

TEST(ZuMOXSurfaceEvaluatorTest, PointsAndTangentsOfEveryTypeMatchTheirOracles)
{
    // Counts per type, open and closed.
    const int open[5] = {7, 5, 5, 6, 3};
    const int closed[5] = {6, 4, 5, 6, 3};
    unsigned seed = 1;
    for (int type = 0; type < 5; ++type)
        for (int closedU = 0; closedU < 2; ++closedU)
            for (int closedV = 0; closedV < 2; ++closedV) {
                SCOPED_TRACE(testing::Message() << "type " << type << " closed " << closedU << closedV);
                // U and V use different steps, so an evaluator that mixed up the directions would
                // fail on counts or tangent scales.
                Direction u{type, closedU ? closed[type] : open[type], 3, closedU == 1};
                Direction v{type, closedV ? closed[type] : open[type], 2, closedV == 1};
                CheckAgainstOracle(u, v, seed++);
                // And beside another type.
                Direction other{(type + 2) % 5, 6, 2, closedV == 1};
                CheckAgainstOracle(u, other, seed++);
            }
}

TEST(ZuMOXSurfaceEvaluatorTest, CardinalParameter)
{
    // Parameters other than 1, different per direction, so Make calls both setups.
    Direction u{2, 6, 3, false, 0.4};
    Direction v{2, 5, 2, true, 1.7};
    CheckAgainstOracle(u, v, 99);
    // Parameter 1 is the Cardinal type's own basis.
    Grid grid = Grid::Random(5, 5, 3);
    Direction plain{2, 5, 3, true};
    Output outA = Evaluated(plain, plain, grid);
    Evaluator b = Make(plain, plain, grid);
    EXPECT_EQ(b->SetupParameterU(1.0), 1);
    EXPECT_EQ(b->SetupParameterV(1.0), 1);
    Output outB;
    outB.Attach(*b);
    ASSERT_TRUE(b->Evaluate(nullptr));
    // Exact equality: setting 1 explicitly must give the same numbers to the last bit, not just
    // close ones.
    EXPECT_EQ(outA.vertices, outB.vertices);
    EXPECT_EQ(outA.normals, outB.normals);
    // The cardinal setup replaces any basis and its span rules.
    Evaluator c = Make(Direction{0, 6, 2, false}, Direction{0, 4, 2, false}, grid);
    c->SetControlPoints(grid.points.data(), 5, 5);
    c->SetupParameterU(1.0);
    c->SetupParameterV(1.0);
    c->SetClosedU(1);
    c->SetClosedV(1);
    c->SetStepU(3);
    c->SetStepV(3);
    Output outC;
    outC.Attach(*c);
    ASSERT_TRUE(c->Evaluate(nullptr));
    EXPECT_EQ(outC.vertices, outA.vertices);
}

// A first row of one point, a pole: the normals of vertex row 0 all become
// V tangent (0, 0) x U tangent (0, 1); with the last column one point, the
// last vertex column gets V tangent (last - 1, 0) x U tangent (last, 0).
TEST(ZuMOXSurfaceEvaluatorTest, CollapsedEdges)
{
    // Only control row 0 is made one point. With type 3, vertex row 0 blends control rows 0, 1 and
    // 2 by 1/6, 4/6 and 1/6, so its vertices still differ; the collapse is a property of the
    // control points.
    Grid grid = Grid::Random(6, 5, 8);
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 3; ++c)
            grid.Point(i, 0)[c] = grid.Point(0, 0)[c];
    Direction u{3, 6, 2, false};
    Direction v{3, 5, 2, false};
    Evaluator e = Make(u, v, grid);
    EXPECT_TRUE(e->IsVStartCollapsed());
    EXPECT_FALSE(e->IsVEndCollapsed());
    EXPECT_FALSE(e->IsUStartCollapsed());
    EXPECT_FALSE(e->IsUEndCollapsed());
    Output out;
    out.Attach(*e);
    ASSERT_TRUE(e->Evaluate(nullptr));
    double pole[3];
    // Tangents are indexed j * nu + i, so out.nu is vertex (0, 1), one row in from the pole.
    Cross(pole, e->GetTangentV(0), e->GetTangentU(out.nu));
    for (int i = 0; i < out.nu; ++i)
        ExpectNear3(out.Normal(i, 0), pole, 0.0, "pole normal");
    // Without this the comparison above would also pass if both sides were zero vectors.
    EXPECT_GT(std::fabs(pole[0]) + std::fabs(pole[1]) + std::fabs(pole[2]), 1e-6);
    // Other rows keep V x U.
    double normal[3];
    Cross(normal, e->GetTangentV(out.nu + 1), e->GetTangentU(out.nu + 1));
    ExpectNear3(out.Normal(1, 1), normal, 0.0, "plain normal");

    Grid column = Grid::Random(6, 5, 9);
    for (int j = 0; j < 5; ++j)
        for (int c = 0; c < 3; ++c)
            column.Point(5, j)[c] = column.Point(5, 0)[c];
    Evaluator f = Make(u, v, column);
    EXPECT_TRUE(f->IsUEndCollapsed());
    EXPECT_FALSE(f->IsVStartCollapsed());
    Output outF;
    outF.Attach(*f);
    ASSERT_TRUE(f->Evaluate(nullptr));
    int last = outF.nu - 1;
    // Both tangents come from vertex row 0, and the one normal they give is expected down the
    // whole last column.
    Cross(pole, f->GetTangentV(last - 1), f->GetTangentU(last));
    for (int j = 0; j < outF.nv; ++j)
        ExpectNear3(outF.Normal(last, j), pole, 0.0, "U end normal");
}

TEST(ZuMOXSurfaceEvaluatorTest, WeightMap)
{
    Grid grid = Grid::Random(4, 4, 12);
    Direction bezier{0, 4, 4, false};
    Evaluator e = Make(bezier, bezier, grid);
    Output out;
    out.Attach(*e);
    ZuIndexWeightMap untouched(16, 1);
    ASSERT_TRUE(e->Evaluate(nullptr));
    EXPECT_EQ(untouched.GetPairCount(1, 0), 0);
    // 16 control points against 13 * 13 = 169 vertices. In the calls below, side 0 is indexed by
    // control point and side 1 by vertex.
    ZuIndexWeightMap map(16, out.nu * out.nv);
    ASSERT_TRUE(e->Evaluate(&map));
    EXPECT_TRUE(map.IsComplete());
    // An interior vertex: 16 pairs of the basis products, summing to 1.
    int i = 5, j = 7;
    int vertex = j * out.nu + i;
    ASSERT_EQ(map.GetPairCount(1, vertex), 16);
    double bu[4], du[4], bv[4], dv[4];
    int cu[4], cv[4];
    bezier.At(i, bu, du, cu);
    bezier.At(j, bv, dv, cv);
    for (int r = 0; r < 4; ++r)
        for (int q = 0; q < 4; ++q) {
            // A single span of a grid 4 wide, so the control point of term (r, q) has index r * 4
            // + q.
            int position = map.FindPair(1, vertex, r * 4 + q);
            ASSERT_GE(position, 0);
            EXPECT_NEAR(map.GetPair(1, vertex, position)->mWeight, bv[r] * bu[q], 1e-12);
        }
    EXPECT_NEAR(map.SumWeights(1, vertex, false), 1.0, 1e-12);
    // The corner takes its control point alone; every vertex one pair per
    // non-zero term.
    ASSERT_EQ(map.GetPairCount(1, 0), 1);
    EXPECT_EQ(map.GetPair(1, 0, 0)->mIndex, 0);
    int pairs = 0;
    for (int k = 0; k < 16; ++k)
        pairs += map.GetPairCount(0, k);
    // Along one direction the two end vertices have 1 non-zero function and the 11 others have 4,
    // 46 in all, so the map should hold 46 * 46 = 2116 pairs. Counted from the control-point side,
    // the sum must be the same.
    int expected = 0;
    for (int jj = 0; jj < out.nv; ++jj)
        for (int ii = 0; ii < out.nu; ++ii) {
            bezier.At(ii, bu, du, cu);
            bezier.At(jj, bv, dv, cv);
            for (int r = 0; r < 4; ++r)
                for (int q = 0; q < 4; ++q)
                    expected += bv[r] * bu[q] != 0.0;
        }
    EXPECT_EQ(pairs, expected);
}

TEST(ZuMOXSurfaceEvaluatorTest, ReevaluationEqualsAFreshEvaluator)
{
    Direction u{3, 6, 3, true};
    Direction v{0, 7, 2, false};
    Grid first = Grid::Random(6, 7, 20);
    Grid second = Grid::Random(6, 7, 21);
    Evaluator e = Make(u, v, first);
    Output out;
    out.Attach(*e);
    ASSERT_TRUE(e->Evaluate(nullptr));
    // Same counts, so the attached arrays still fit and only the points change. Anything kept from
    // the first run would show against the fresh evaluator.
    e->SetControlPoints(second.points.data(), 6, 7);
    ASSERT_TRUE(e->Evaluate(nullptr));
    Output freshOut = Evaluated(u, v, second);
    EXPECT_EQ(out.vertices, freshOut.vertices);
    EXPECT_EQ(out.normals, freshOut.normals);
    // Larger counts with the same steps: the tangents grow with the grid.
    Direction bigU{3, 11, 3, true};
    Direction bigV{0, 13, 2, false};
    Grid big = Grid::Random(11, 13, 22);
    e->SetControlPoints(big.points.data(), 11, 13);
    // Counts rise from 18 by 13 to 33 by 25, so larger arrays must be attached before the next
    // Evaluate.
    Output bigOut;
    bigOut.Attach(*e);
    ASSERT_TRUE(e->Evaluate(nullptr));
    EXPECT_TRUE(bigOut.GuardsKept());
    Output bigFreshOut = Evaluated(bigU, bigV, big);
    EXPECT_EQ(bigOut.vertices, bigFreshOut.vertices);
    EXPECT_EQ(bigOut.normals, bigFreshOut.normals);
}

TEST(ZuMOXSurfaceEvaluatorTest, OutOfRangeWritesNothing)
{
    Grid grid = Grid::Random(4, 4, 30);
    struct Case
    {
        const char* name;
        int type;
        int n;
        int step;
        bool closed;
    };
    const Case cases[] = {
        {"too few points", 0, 3, 4, false}, {"closed, too few", 1, 1, 4, true}, {"step 0", 3, 4, 0, false},
        {"negative step", 4, 4, -3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Direction u{c.type, c.n, c.step, c.closed};
        Direction v{4, 4, 2, false};
        Evaluator e = Make(u, v, grid);
        // Make has set the grid's real 4 by 4 counts; this puts the count under test in their
        // place.
        e->SetControlPoints(grid.points.data(), c.n, 4);
        EXPECT_EQ(e->GetVertexCountU(), 0);
        EXPECT_EQ(e->GetVertexCountV(), 0);
        Output out;
        out.Attach(*e);
        ZuIndexWeightMap map(16, 16);
        EXPECT_FALSE(e->Evaluate(&map));
        EXPECT_TRUE(out.GuardsKept());
        EXPECT_EQ(map.GetPairCount(0, 0), 0);
    }
    // Without control points, vertex or normal arrays.
    Direction linear{4, 4, 1, false};
    Evaluator e = Make(linear, linear, grid);
    e->SetControlPoints(nullptr, 4, 4);
    EXPECT_EQ(e->GetVertexCountU(), 0);
    e->SetControlPoints(grid.points.data(), 4, 4);
    Output out;
    out.Attach(*e);
    e->SetVertexArray(nullptr);
    EXPECT_FALSE(e->Evaluate(nullptr));
    e->SetVertexArray(out.vertices.data());
    e->SetNormalArray(nullptr);
    EXPECT_FALSE(e->Evaluate(nullptr));
    EXPECT_TRUE(out.GuardsKept());
    EXPECT_EQ(out.vertices[0], kGuard);
    // No evaluation has succeeded yet, so there are no tangents to hand out.
    EXPECT_EQ(e->GetTangentU(0), nullptr);
    // Tables memory refuses: nothing written either.
    e->SetNormalArray(out.normals.data());
    // The hook answers true to refuse a request. The result is stored and the hook removed before
    // the checks, so that nothing but Evaluate runs with failing memory.
    ZuHeapSetFailureHook([](size_t) { return true; });
    bool evaluated = e->Evaluate(nullptr);
    ZuHeapSetFailureHook(nullptr);
    EXPECT_FALSE(evaluated);
    EXPECT_TRUE(out.GuardsKept());
    EXPECT_EQ(out.vertices[0], kGuard);
    // The refused run must leave the evaluator usable. Type 4 with step 1 passes through its
    // control points, so vertex 0 equals point 0 exactly.
    EXPECT_TRUE(e->Evaluate(nullptr));
    EXPECT_EQ(out.vertices[0], grid.points[0]);
}

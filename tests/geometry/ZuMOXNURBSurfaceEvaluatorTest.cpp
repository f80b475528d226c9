/*
 * Checks the NURBS surface evaluator against a slow second calculation, written here from the
 * recursive definition of the basis functions. Direction makes a knot vector and works out the
 * parameters at which the evaluator is expected to sample; Surface hands knots, weights and
 * control points to an evaluator and computes the expected points and tangents at the same
 * parameters. The order of calls matters: the setters come first, then Output::Attach, which fixes
 * the vertex counts, then Evaluate. Further tests look at span counts, the weight map, refused
 * input and changes made after an evaluation.
 */
#include "geometry/ZuMOXNURBSurfaceEvaluator.h"

#include "SurfaceGrid.h"
#include "geometry/ZuIndexWeightMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <vector>

using namespace surfacetest;

namespace {

// Lets a unique_ptr give the evaluator back through DeleteSurfaceEvaluator, the counterpart of the
// create function, instead of a plain delete.
struct EvaluatorDeleter
{
    void operator()(ZuMOXSurfaceEvaluator* e) const { DeleteSurfaceEvaluator(e); }
};
using Evaluator = std::unique_ptr<ZuMOXNURBSurfaceEvaluator, EvaluatorDeleter>;

// Textbook Cox-de Boor, by recursion, with 0/0 taken as 0.
double N(const std::vector<double>& t, int i, int k, double u)
{
    // The interval is open on the right, so at the very last knot of a clamped vector the
    // functions are all 0. The sample parameters therefore have to stay below the end of the last
    // span.
    if (k == 1)
        return t[size_t(i)] <= u && u < t[size_t(i + 1)] ? 1.0 : 0.0;
    double r = 0.0;
    double a = t[size_t(i + k - 1)] - t[size_t(i)];
    double b = t[size_t(i + k)] - t[size_t(i + 1)];
    // Repeated knots make a or b zero; leaving the term out is what takes 0/0 as 0.
    if (a > 0)
        r += (u - t[size_t(i)]) / a * N(t, i, k - 1, u);
    if (b > 0)
        r += (t[size_t(i + k)] - u) / b * N(t, i + 1, k - 1, u);
    return r;
}

// The standard derivative, (k - 1) (N(i, k-1) / a - N(i+1, k-1) / b).
double DN(const std::vector<double>& t, int i, int k, double u)
{
    if (k == 1)
        return 0.0;
    double r = 0.0;
    double a = t[size_t(i + k - 1)] - t[size_t(i)];
    double b = t[size_t(i + k)] - t[size_t(i + 1)];
    if (a > 0)
        r += (k - 1) / a * N(t, i, k - 1, u);
    if (b > 0)
        r -= (k - 1) / b * N(t, i + 1, k - 1, u);
    return r;
}

enum Kind
{
    // The first order knots are equal, and so are the last order knots, so the surface reaches its
    // corner points.
    kClamped,
    // The knots rise from the first to the last, without repeats at the ends.
    kUnclamped,
    // Clamped, with the first two inner knots equal, which leaves an empty span between them.
    kRepeated,
    // The points wrap around, which takes a longer knot vector: n + 2 * order - 1 knots instead of
    // n + order.
    kClosed,
};

struct Direction
{
    int n;
    int order;
    // Samples per non-empty span.
    int step;
    Kind kind;
    std::vector<double> knots;

    bool Closed() const { return kind == kClosed; }

    // Draws the gaps between knots from 0.5 to 2, so spans differ in width and stay far above the
    // 1e-8 that counts as empty. For 5 points of order 3 an open vector has 8 knots and a closed
    // one 10. The last order knots of a clamped vector lie one gap beyond the inner ones and share
    // that value.
    static Direction Make(int n, int order, int step, Kind kind, std::mt19937& random)
    {
        Direction d{n, order, step, kind, {}};
        int count = kind == kClosed ? n + 2 * order - 1 : n + order;
        std::uniform_real_distribution<double> gap(0.5, 2.0);
        double value = 0.0;
        for (int i = 0; i < count; ++i) {
            bool clamped = kind == kClamped || kind == kRepeated;
            if (clamped && i < order)
                value = 0.0;
            else if (clamped && i >= count - order)
                value = d.knots.back() + (i == count - order ? gap(random) : 0.0);
            else if (i > 0)
                value += gap(random);
            d.knots.push_back(value);
        }
        // There are n - order inner knots, and a repeat needs two of them. With 5 points of order
        // 4 there is just one, and the vector stays plainly clamped.
        if (kind == kRepeated && n - order >= 2)
            d.knots[size_t(order + 1)] = d.knots[size_t(order)];
        return d;
    }

    // The evaluator's sample parameters.
    std::vector<double> Samples() const
    {
        std::vector<double> u;
        int count = int(knots.size());
        // The surface is defined from knot order - 1 to knot count - order. The non-empty spans in
        // it are counted first, because the loop below has to know which is the last.
        int spans = 0;
        for (int i = order; i <= count - order; ++i)
            spans += knots[size_t(i)] - knots[size_t(i - 1)] > 1e-8;
        int span = 0;
        for (int j = 0; order + j <= count - order; ++j) {
            double a = knots[size_t(order + j - 1)], b = knots[size_t(order + j)];
            if (b - a <= 1e-8)
                continue;
            // An open direction gets one more sample in its last span for the far edge; a closed
            // one does not, since its far edge is its first sample again. Two spans of step 3 give
            // 7 samples when open and 6 when closed.
            int samples = step + (!Closed() && span == spans - 1 ? 1 : 0);
            // The divisor is a hair above step, so the extra sample falls just short of b: on a
            // span from 0 to 1 with step 4 it lies at about 1 - 2.5e-9. At b itself the half-open
            // intervals of N would give 0.
            double x = a;
            for (int m = 0; m < samples; ++m, x += (b - a) / (step + 1e-8))
                u.push_back(x);
            ++span;
        }
        return u;
    }
    // Every function of the vector: its value, derivative and (wrapped) point.
    void Functions(double u, std::vector<double>& b, std::vector<double>& d, std::vector<int>& points) const
    {
        b.clear();
        d.clear();
        points.clear();
        // A closed vector has n + order - 1 functions for n points, so the last order - 1 of them
        // wrap to the first points. In an open one the counts agree and i % n is just i.
        for (int i = 0; i + order < int(knots.size()); ++i) {
            b.push_back(N(knots, i, order, u));
            d.push_back(DN(knots, i, order, u));
            points.push_back(i % n);
        }
    }
};

// Owns the arrays whose addresses the evaluator is given, so they must neither be resized nor go
// away while it is in use. The evaluator is declared after them and is thus destroyed before them.
struct Surface
{
    Direction u;
    Direction v;
    Grid grid;
    std::vector<double> weights;
    std::vector<double> scratch;
    Evaluator evaluator;
    Output out;

    Surface(Direction du, Direction dv, unsigned seed, bool unitWeights = false)
        : u(std::move(du)), v(std::move(dv)), grid(Grid::Random(u.n, v.n, seed))
    {
        std::mt19937 random(seed + 1000);
        std::uniform_real_distribution<double> weight(0.5, 2.0);
        for (int k = 0; k < u.n * v.n; ++k)
            weights.push_back(unitWeights ? 1.0 : weight(random));
        scratch.assign(size_t(3 * u.n * v.n), 0.0);
        evaluator.reset(CreateNURBSurfaceEvaluator(u.order, v.order));
        evaluator->SetClosedU(u.Closed() ? 1 : 0);
        evaluator->SetClosedV(v.Closed() ? 1 : 0);
        evaluator->SetStepU(u.step);
        evaluator->SetStepV(v.step);
        evaluator->SetControlPoints(grid.points.data(), u.n, v.n);
        // The first argument selects the array: 1 for the U knots, 2 for the V knots, 0 for the
        // weights and 5 for the scratch space, which has three doubles per control point.
        evaluator->SetKnots(1, u.knots.data());
        evaluator->SetKnots(2, v.knots.data());
        evaluator->SetKnots(0, weights.data());
        evaluator->SetKnots(5, scratch.data());
    }
    bool Evaluate(ZuIndexWeightMap* map = nullptr)
    {
        // Attaching anew before each evaluation fits the output arrays to the present vertex
        // counts.
        out.Attach(*evaluator);
        return evaluator->Evaluate(map);
    }
    // The rational point and its quotient-rule derivatives at (x, y).
    void Expected(double x, double y, double* p, double* pu, double* pv, std::map<int, double>* basis = nullptr) const
    {
        std::vector<double> bu, du, bv, dv;
        std::vector<int> cu, cv;
        u.Functions(x, bu, du, cu);
        v.Functions(y, bv, dv, cv);
        double a[3] = {0, 0, 0}, au[3] = {0, 0, 0}, av[3] = {0, 0, 0}, w = 0, wu = 0, wv = 0;
        for (size_t j = 0; j < bv.size(); ++j)
            for (size_t i = 0; i < bu.size(); ++i) {
                // Control points lie row by row with U running fastest: with 6 columns, column 2
                // of row 1 is number 8.
                int index = cv[j] * u.n + cu[i];
                double weight = weights[size_t(index)];
                const double* point = grid.Point(cu[i], cv[j]);
                for (int c = 0; c < 3; ++c) {
                    a[c] += bu[i] * bv[j] * weight * point[c];
                    au[c] += du[i] * bv[j] * weight * point[c];
                    av[c] += bu[i] * dv[j] * weight * point[c];
                }
                w += bu[i] * bv[j] * weight;
                wu += du[i] * bv[j] * weight;
                wv += bu[i] * dv[j] * weight;
                // Added up rather than stored, because wrapped functions can name the same point
                // more than once. Products of 0 are left out, so basis lists only the points that
                // act at this vertex.
                if (basis && bu[i] * bv[j] != 0.0)
                    (*basis)[index] += bu[i] * bv[j] * weight;
            }
        for (int c = 0; c < 3; ++c) {
            p[c] = a[c] / w;
            // From P = A / w follows P' = (A' - P w') / w, which reuses the point just computed.
            pu[c] = (au[c] - p[c] * wu) / w;
            pv[c] = (av[c] - p[c] * wv) / w;
        }
        if (basis)
            for (auto& entry : *basis)
                entry.second /= w;
    }
    void CheckAgainstOracle(double tolerance)
    {
        ASSERT_TRUE(Evaluate());
        EXPECT_TRUE(out.GuardsKept());
        std::vector<double> su = u.Samples(), sv = v.Samples();
        // Checked before the loops, since the sample lists are indexed by the evaluator's counts.
        ASSERT_EQ(out.nu, int(su.size()));
        ASSERT_EQ(out.nv, int(sv.size()));
        for (int j = 0; j < out.nv; ++j)
            for (int i = 0; i < out.nu; ++i) {
                SCOPED_TRACE(testing::Message() << "vertex " << i << ", " << j);
                double p[3], pu[3], pv[3];
                Expected(su[size_t(i)], sv[size_t(j)], p, pu, pv);
                int vertex = j * out.nu + i;
                ExpectNear3(out.Vertex(i, j), p, tolerance, "point");
                ExpectNear3(evaluator->GetTangentU(vertex), pu, tolerance * 10, "U tangent");
                ExpectNear3(evaluator->GetTangentV(vertex), pv, tolerance * 10, "V tangent");
                double normal[3];
                // The order is V tangent, then U tangent; swapping them would turn the normal
                // round. It is built from the evaluator's own tangents, whose error therefore does
                // not enter, and that allows a much tighter tolerance.
                Cross(normal, evaluator->GetTangentV(vertex), evaluator->GetTangentU(vertex));
                ExpectNear3(out.Normal(i, j), normal, 1e-12, "normal");
            }
    }
};

} // namespace

TEST(ZuMOXNURBSurfaceEvaluatorTest, RationalSurfacesMatchTheTextbook)
{
    std::mt19937 random(17);
    const Kind kinds[] = {kClamped, kUnclamped, kRepeated, kClosed};
    unsigned seed = 1;
    for (int orderU = 2; orderU <= 4; ++orderU)
        for (Kind kindU : kinds)
            for (Kind kindV : {kClamped, kClosed, kRepeated}) {
                // Orders 2, 3 and 4 in U go with 3, 4 and 3 in V, so the two directions never
                // share an order and a mix-up between them would show.
                int orderV = orderU == 4 ? 3 : orderU + 1;
                SCOPED_TRACE(testing::Message() << "orders " << orderU << " " << orderV << " kinds " << kindU << " "
                                                << kindV);
                Surface s(Direction::Make(6, orderU, 3, kindU, random), Direction::Make(5, orderV, 2, kindV, random),
                          seed++);
                s.CheckAgainstOracle(1e-9);
            }
    // Order 1: a grid of flat steps, no tangent.
    Surface steps(Direction::Make(3, 1, 2, kUnclamped, random), Direction::Make(4, 1, 2, kClosed, random), 50);
    steps.CheckAgainstOracle(1e-9);
}

TEST(ZuMOXNURBSurfaceEvaluatorTest, UnitWeightsGiveTheNonRationalSurface)
{
    std::mt19937 random(5);
    Surface s(Direction::Make(7, 4, 3, kClamped, random), Direction::Make(6, 3, 2, kClosed, random), 3, true);
    ASSERT_TRUE(s.Evaluate());
    std::vector<double> su = s.u.Samples(), sv = s.v.Samples();
    std::vector<double> bu, du, bv, dv;
    std::vector<int> cu, cv;
    for (int j = 0; j < s.out.nv; ++j)
        for (int i = 0; i < s.out.nu; ++i) {
            s.u.Functions(su[size_t(i)], bu, du, cu);
            s.v.Functions(sv[size_t(j)], bv, dv, cv);
            double p[3] = {0, 0, 0}, sum = 0.0;
            for (size_t b = 0; b < bv.size(); ++b)
                for (size_t a = 0; a < bu.size(); ++a) {
                    for (int c = 0; c < 3; ++c)
                        p[c] += bu[a] * bv[b] * s.grid.Point(cu[a], cv[b])[c];
                    sum += bu[a] * bv[b];
                }
            // The basis functions sum to 1, so with unit weights the denominator is 1 and the
            // rational surface equals the plain weighted sum of points.
            EXPECT_NEAR(sum, 1.0, 1e-12);
            ExpectNear3(s.out.Vertex(i, j), p, 1e-9, "point");
        }
}

TEST(ZuMOXNURBSurfaceEvaluatorTest, SpansAndVertexCounts)
{
    struct Case
    {
        const char* name;
        int n;
        int order;
        int step;
        bool closed;
        std::vector<double> knots;
        int spans;
        int vertices;
    };
    // 8 points of order 4 need 8 + 2 * 4 - 1 = 15 knots when closed.
    std::vector<double> closedKnots;
    for (int i = 0; i < 15; ++i)
        closedKnots.push_back(i);
    // The vertex count is spans * step, plus 1 for an open direction: 3 * 2 + 1 = 7 for three
    // spans, 8 * 3 = 24 for the closed one. The repeated inner knot leaves 2 spans, not 3.
    const Case cases[] = {
        {"one span", 4, 4, 4, false, {0, 0, 0, 0, 1, 1, 1, 1}, 1, 5},
        {"three spans", 6, 4, 2, false, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 3, 7},
        {"repeated inner knot", 6, 4, 3, false, {0, 0, 0, 0, 1, 1, 2, 2, 2, 2}, 2, 7},
        {"closed", 8, 4, 3, true, closedKnots, 8, 24},
        {"bilinear", 2, 2, 5, false, {0, 0, 1, 1}, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZuMOXNURBSurfaceEvaluator::CountSpans(c.knots.data(), int(c.knots.size()), c.order), c.spans);
        std::vector<double> points(size_t(4 * c.n * 2), 1.0), weights(size_t(c.n * 2), 1.0),
            scratch(size_t(3 * c.n * 2));
        std::vector<double> v = {0, 0, 1, 1};
        Evaluator e(CreateNURBSurfaceEvaluator(c.order, 2));
        e->SetClosedU(c.closed);
        e->SetStepU(c.step);
        e->SetStepV(1);
        e->SetControlPoints(points.data(), c.n, 2);
        e->SetKnots(1, const_cast<double*>(c.knots.data()));
        e->SetKnots(2, v.data());
        e->SetKnots(0, weights.data());
        e->SetKnots(5, scratch.data());
        EXPECT_EQ(e->GetVertexCountU(), c.vertices);
        EXPECT_EQ(e->GetVertexCountV(), 2);
        EXPECT_EQ(e->GetWeight(c.n - 1, 1), 1.0);
        // A column past the last one gives weight 0 rather than a read from the next row.
        EXPECT_EQ(e->GetWeight(c.n, 0), 0.0);
    }
}

TEST(ZuMOXNURBSurfaceEvaluatorTest, EndsAndRepeatedKnots)
{
    std::mt19937 random(1);
    Direction u{4, 4, 4, kClamped, {0, 0, 0, 0, 1, 1, 1, 1}};
    Direction v{2, 2, 1, kClamped, {0, 0, 1, 1}};
    Surface s(u, v, 4);
    ASSERT_TRUE(s.Evaluate());
    ASSERT_EQ(s.out.nu, 5);
    ExpectNear3(s.out.Vertex(0, 0), s.grid.Point(0, 0), 1e-12, "first");
    // The last sample lies a hair inside the interval.
    ExpectNear3(s.out.Vertex(4, 0), s.grid.Point(3, 0), 1e-6, "last");
    // The tiny difference must be there: it shows that the end is sampled just inside the span and
    // not replaced by the corner point.
    EXPECT_NE(s.out.Vertex(4, 0)[0], s.grid.Point(3, 0)[0]);
    // With a repeated inner knot the second span's points start two columns on.
    Direction repeated{6, 4, 3, kClamped, {0, 0, 0, 0, 1, 1, 2, 2, 2, 2}};
    Surface r(repeated, v, 5);
    r.out.Attach(*r.evaluator);
    // Side 0 has a list for each of the 6 * 2 control points, side 1 one for each vertex. The
    // vertex count is known only after Attach, so the map is made after it.
    ZuIndexWeightMap sized(12, r.out.nu * r.out.nv);
    ASSERT_TRUE(r.evaluator->Evaluate(&sized));
    // Vertex 4 (the second span's second sample) of row 0 reaches columns 2 to 5 only.
    int vertex = 4;
    ASSERT_GT(sized.GetPairCount(1, vertex), 0);
    for (int p = 0; p < sized.GetPairCount(1, vertex); ++p) {
        int column = sized.GetPair(1, vertex, p)->mIndex % 6;
        EXPECT_GE(column, 2);
        EXPECT_LE(column, 5);
    }
    // Order 2: the tangents are the differences along the edges.
    Direction bilinear{2, 2, 4, kClamped, {0, 0, 1, 1}};
    Surface b(bilinear, v, 6, true);
    ASSERT_TRUE(b.Evaluate());
    std::vector<double> samples = bilinear.Samples();
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < b.out.nu; ++i) {
            // V has step 1, so its second row lies at 1 / (1 + 1e-8), about 1 - 1e-8.
            double y = j == 0 ? 0.0 : 1.0 - 1e-8;
            double x = samples[size_t(i)];
            double expectedU[3], expectedV[3];
            for (int c = 0; c < 3; ++c) {
                // The U tangent blends the two U edges by y, and the V tangent below blends the
                // two V edges by x. This holds because the weights are 1; others would add
                // quotient terms.
                expectedU[c] = (1 - y) * (b.grid.Point(1, 0)[c] - b.grid.Point(0, 0)[c]) +
                               y * (b.grid.Point(1, 1)[c] - b.grid.Point(0, 1)[c]);
                expectedV[c] = (1 - x) * (b.grid.Point(0, 1)[c] - b.grid.Point(0, 0)[c]) +
                               x * (b.grid.Point(1, 1)[c] - b.grid.Point(1, 0)[c]);
            }
            ExpectNear3(b.evaluator->GetTangentU(j * b.out.nu + i), expectedU, 1e-6, "U edge");
            ExpectNear3(b.evaluator->GetTangentV(j * b.out.nu + i), expectedV, 1e-6, "V edge");
        }
}

// The pairs of each vertex, normalised, are the rational basis values.
TEST(ZuMOXNURBSurfaceEvaluatorTest, WeightMapNormalisedIsTheRationalBasis)
{
    std::mt19937 random(9);
    for (Kind kind : {kClamped, kClosed}) {
        // Three closed points of order 4 repeat points among the terms.
        Surface s(Direction::Make(kind == kClosed ? 3 : 6, 4, 2, kind, random), Direction::Make(5, 3, 2, kClosed, random),
                  40 + kind);
        s.out.Attach(*s.evaluator);
        ZuIndexWeightMap map(s.u.n * s.v.n, s.out.nu * s.out.nv);
        ASSERT_TRUE(s.evaluator->Evaluate(&map));
        // Side 1 holds the vertices. Dividing by the sum of a vertex's pairs is the division by
        // the rational denominator; absolute changes nothing, as weights and basis values are not
        // negative here.
        map.Normalize(1, true);
        std::vector<double> su = s.u.Samples(), sv = s.v.Samples();
        for (int j = 0; j < s.out.nv; ++j)
            for (int i = 0; i < s.out.nu; ++i) {
                int vertex = j * s.out.nu + i;
                std::map<int, double> basis, found;
                double p[3], pu[3], pv[3];
                s.Expected(su[size_t(i)], sv[size_t(j)], p, pu, pv, &basis);
                // With 3 closed points, 4 functions act at once and a point can come up in two
                // pairs of a vertex, so its weights are added before comparing.
                for (int k = 0; k < map.GetPairCount(1, vertex); ++k)
                    found[map.GetPair(1, vertex, k)->mIndex] += map.GetPair(1, vertex, k)->mWeight;
                // Equal sizes mean that the map may not name a point whose basis value is 0, since
                // Expected leaves those out.
                ASSERT_EQ(found.size(), basis.size()) << vertex;
                for (const auto& [index, weight] : basis)
                    EXPECT_NEAR(found[index], weight, 1e-12) << vertex << " " << index;
                EXPECT_NEAR(map.SumWeights(1, vertex, false), 1.0, 1e-12);
            }
    }
}

TEST(ZuMOXNURBSurfaceEvaluatorTest, OutOfRangeGivesNoVertices)
{
    // Orders 1 to 4 are supported; just outside, the create function returns null.
    EXPECT_EQ(CreateNURBSurfaceEvaluator(0, 4), nullptr);
    EXPECT_EQ(CreateNURBSurfaceEvaluator(4, 5), nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        std::vector<double> knots;
        double weight;
        int step;
        bool knotsSet;
        bool scratchSet;
    };
    const std::vector<double> good = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    // Each case spoils one thing in an otherwise valid surface. The infinite knot is the last of
    // the vector, beyond the sampled range that ends at knot 5, and is refused all the same.
    const Case cases[] = {
        {"equal knots", {3, 3, 3, 3, 3, 3, 3, 3, 3}, 1.0, 2, true, true},
        {"decreasing knots", {0, 0, 0, 0, 2, 1, 2, 2, 2}, 1.0, 2, true, true},
        {"NaN knot", {0, 0, 0, 0, nan, 2, 2, 2, 2}, 1.0, 2, true, true},
        {"infinite knot", {0, 0, 0, 0, 1, 2, 2, 2, inf}, 1.0, 2, true, true},
        {"missing knots", good, 1.0, 2, false, true},
        {"missing scratch", good, 1.0, 2, true, false},
        {"zero weight", good, 0.0, 2, true, true},
        {"negative weight", good, -1.0, 2, true, true},
        {"NaN weight", good, nan, 2, true, true},
        {"step 0", good, 1.0, 0, true, true},
        {"step -1", good, 1.0, -1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> points(4 * 5 * 2, 1.0), weights(10, 1.0), scratch(30), knots = c.knots;
        std::vector<double> v = {0, 0, 1, 1};
        // Weight 7 belongs to column 2 of row 1; a single bad weight is enough to refuse the whole
        // surface.
        weights[7] = c.weight;
        Evaluator e(CreateNURBSurfaceEvaluator(4, 2));
        e->SetStepU(c.step);
        e->SetControlPoints(points.data(), 5, 2);
        e->SetKnots(1, c.knotsSet ? knots.data() : nullptr);
        e->SetKnots(2, v.data());
        e->SetKnots(0, weights.data());
        e->SetKnots(5, c.scratchSet ? scratch.data() : nullptr);
        EXPECT_EQ(e->GetVertexCountU(), 0);
        // V is valid by itself, yet its count drops to 0 too, as the surface is accepted or
        // refused as a whole.
        EXPECT_EQ(e->GetVertexCountV(), 0);
        Output out;
        out.Attach(*e);
        ZuIndexWeightMap map(10, 10);
        EXPECT_FALSE(e->Evaluate(&map));
        EXPECT_TRUE(out.GuardsKept());
        // The refusal comes before pairs are added, so the map stays empty.
        EXPECT_EQ(map.GetPairCount(0, 0), 0);
    }
}

TEST(ZuMOXNURBSurfaceEvaluatorTest, ChangesAfterAnEvaluation)
{
    std::mt19937 random(2);
    // Closed in U with knots enough for either form.
    Direction u = Direction::Make(6, 3, 2, kClosed, random);
    Direction v = Direction::Make(5, 4, 2, kClamped, random);
    Surface s(u, v, 61);
    ASSERT_TRUE(s.Evaluate());
    // Open now: the spans change and the tables follow.
    Direction open = u;
    open.kind = kUnclamped;
    // 6 closed points of order 3 have 11 knots, and the open form uses the first 9 of them. That
    // is why clearing the closed flag is enough for s, which keeps its longer array.
    open.knots.resize(size_t(open.n + open.order));
    s.evaluator->SetClosedU(0);
    // The same seed gives the same points and weights, so the vertices can be compared exactly.
    Surface fresh(open, v, 61);
    ASSERT_TRUE(fresh.Evaluate());
    ASSERT_TRUE(s.Evaluate());
    EXPECT_EQ(s.out.vertices, fresh.out.vertices);
    // Knots changed in place that change the counts: nothing is written
    // into arrays sized for the old ones.
    s.out.vertices.assign(s.out.vertices.size(), kGuard);
    s.evaluator->SetVertexArray(s.out.vertices.data());
    // The evaluator reads the caller's array, so no setter is called. Of the four spans between
    // knots 2 and 6 only the first is left, and the U count falls from 4 * 2 + 1 = 9 to 1 * 2 + 1
    // = 3.
    for (size_t i = 3; i < s.u.knots.size(); ++i)
        s.u.knots[i] = s.u.knots[3];
    // Called directly, since Surface::Evaluate would attach again and fit the arrays to the new
    // counts.
    EXPECT_FALSE(s.evaluator->Evaluate(nullptr));
    EXPECT_EQ(s.out.vertices[0], kGuard);
    // The counts are those of the knots now.
    EXPECT_EQ(s.evaluator->GetVertexCountU(), 3);
}

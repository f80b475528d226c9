// A 32 x 32 bicubic NURBS surface with random weights tessellated with
// normals at steps giving about 500,000 and 1,000,000 vertices, by a new
// evaluator each time, against a bare loop of the same math over the same
// grid: the basis values of each direction from the same triangular Cox-de
// Boor table, then per vertex the sixteen-term sums of the point, the
// tangents, W and its derivatives, the division and the cross product, into
// flat arrays. And TriangulateNurb of the surface with eight links, whose
// weight map and link conversion the bare loop does not do. The closing
// table gives time(2n)/time(n).

#include "HeapReuse.h"
#include "RatioReporter.h"
#include "ScaleReporter.h"

#include "geometry/ZuMOXNURBSurfaceEvaluator.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxMeshConverter.h"
#include "geometry/ZuMoxNurb.h"
#include "scene/ZuMoxSdkManager.h"

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace moxsdk_2005_08_beta1;

namespace {

// Times three ways of turning one shared surface into vertices and normals. The bare loop, the
// evaluator and the triangulation read the same static Surface, so a ratio compares work on equal
// input, and the bare loop is the baseline of both cases. The first two write into an Output, four
// doubles per vertex, sized by VerticesPerSide; the triangulation gets a new mesh from the
// converter instead. The main function registers both cases at two steps and leaves the running to
// the reporter.
const int kPoints = 32;
const int kOrder = 4;

// Points carry 1.0 as their fourth component and the weights stay in an array of their own. The
// bare loop multiplies them in, the evaluator takes them through SetKnots and the triangulation
// stores them in the fourth component.
struct Surface
{
    std::vector<double> points;
    std::vector<double> weights;
    std::vector<double> knots;

    Surface()
    {
        // The fixed seed gives the same surface on each run, so timings of different runs can be
        // compared.
        std::mt19937 random(26);
        std::uniform_real_distribution<double> coordinate(-10.0, 10.0);
        std::uniform_real_distribution<double> weight(0.5, 2.0);
        // Row by row: control point (i, j) has index j * kPoints + i, the layout the bare loop and
        // the links count on.
        for (int j = 0; j < kPoints; ++j)
            for (int i = 0; i < kPoints; ++i) {
                points.insert(points.end(), {i + 0.3 * coordinate(random), j + 0.3 * coordinate(random),
                                             coordinate(random), 1.0});
                weights.push_back(weight(random));
            }
        // Clamped: 29 spans per direction.
        int count = kPoints + kOrder;
        // With 36 knots this gives 0 four times, then 1 to 28, then 29 four times: i = 4 yields 1,
        // i = 31 yields 28 and i = 32 yields 36 - 8 + 1 = 29.
        for (int i = 0; i < count; ++i)
            knots.push_back(i < kOrder ? 0.0 : i >= count - kOrder ? count - 2 * kOrder + 1 : i - kOrder + 1);
    }
};

const Surface& TheSurface()
{
    static Surface surface;
    return surface;
}

// The bare loop's own basis: one direction's samples, 4 values, 4
// derivatives and the first control point each.
struct Sample
{
    double b[4];
    double d[4];
    int first;
};

// Fills the four basis values and derivatives at u for the control points first to first + 3.
// Order-1 functions come first, then each pass raises the order by one in the same arrays.
void Basis(const double* t, int knots, int first, double u, double* values, double* derivatives)
{
    double n[8], dn[8];
    // Four functions of order 4 rest on seven of order 1, and each pass needs one entry fewer: 7,
    // 6, 5, 4.
    const int width = 4 + kOrder - 1;
    for (int q = 0; q < width; ++q) {
        int i = first + q;
        // The interval is half open, so a u equal to the last knot would lie in no interval and
        // make every value zero. Samples keeps u below the end of its span for this reason.
        n[q] = i + 1 < knots && t[i] <= u && u < t[i + 1] ? 1.0 : 0.0;
        dn[q] = 0.0;
    }
    for (int p = 2; p <= kOrder; ++p)
        for (int q = 0; q + p - 1 < width; ++q) {
            // Going up in q is what allows the update in place: entry q + 1 still holds the lower
            // order when entry q is computed.
            int i = first + q;
            double value = 0.0, derivative = 0.0;
            if (i + p < knots) {
                double left = t[i + p - 1] - t[i], right = t[i + p] - t[i + 1];
                // Repeated knots at the clamped ends make this width zero. The term is then left
                // out, which counts 0/0 as zero.
                if (left > 1e-8) {
                    value += (u - t[i]) / left * n[q];
                    // Product rule on the line above, using the lower-order value and derivative
                    // before both are overwritten below.
                    derivative += (n[q] + (u - t[i]) * dn[q]) / left;
                }
                if (right > 1e-8) {
                    value += (t[i + p] - u) / right * n[q + 1];
                    derivative += ((t[i + p] - u) * dn[q + 1] - n[q + 1]) / right;
                }
            }
            n[q] = value;
            dn[q] = derivative;
        }
    for (int q = 0; q < 4; ++q) {
        values[q] = n[q];
        derivatives[q] = dn[q];
    }
}

// Walks the knot spans and takes step samples from each, plus a closing one in the last span so
// that the far edge is covered.
std::vector<Sample> Samples(const std::vector<double>& t, int step)
{
    std::vector<Sample> samples;
    int knots = int(t.size());
    int spans = knots - 2 * kOrder + 1;
    for (int j = 0, span = 0; kOrder + j <= knots - kOrder; ++j) {
        // Span j runs from knot j + 3 to knot j + 4, where just the control points j to j + 3 have
        // influence; hence j is also the sample's first control point.
        double a = t[size_t(kOrder + j - 1)], b = t[size_t(kOrder + j)];
        if (b - a <= 1e-8)
            continue;
        int count = step + (span == spans - 1 ? 1 : 0);
        // The small addend keeps the summed steps short of b. At step 24 the 25th sample of the
        // last span ends about 4e-10 before it.
        double u = a, du = (b - a) / (step + 1e-8);
        for (int m = 0; m < count; ++m, u += du) {
            Sample s;
            // Should rounding still carry u to b, the nearest double below b is used, which keeps
            // it inside the half-open span.
            Basis(t.data(), knots, j, u < b ? u : std::nextafter(b, a), s.b, s.d);
            s.first = j;
            samples.push_back(s);
        }
        ++span;
    }
    return samples;
}

int VerticesPerSide(int step)
{
    // There are 29 spans, so step 24 gives 29 * 24 + 1 = 697 vertices per side.
    return (kPoints - kOrder + 1) * step + 1;
}

// The fourth components are set to 1.0 here and the bare loop leaves them alone, writing three of
// every four doubles.
struct Output
{
    explicit Output(int step)
    {
        size_t n = size_t(VerticesPerSide(step)) * size_t(VerticesPerSide(step));
        vertices.assign(4 * n, 1.0);
        normals.assign(4 * n, 1.0);
    }
    std::vector<double> vertices;
    std::vector<double> normals;
};

void BareLoop(benchmark::State& state, int step)
{
    const Surface& s = TheSurface();
    Output out(step);
    std::vector<double> weighted(size_t(3 * kPoints * kPoints));
    for (auto _ : state) {
        // The samples and the weighted points are rebuilt in each iteration, since the evaluator
        // it is compared with also starts anew each time.
        std::vector<Sample> u = Samples(s.knots, step), v = Samples(s.knots, step);
        for (int i = 0; i < kPoints * kPoints; ++i)
            for (int c = 0; c < 3; ++c)
                weighted[size_t(3 * i + c)] = s.points[size_t(4 * i + c)] * s.weights[size_t(i)];
        double* p = out.vertices.data();
        double* normal = out.normals.data();
        for (const Sample& sv : v)
            for (const Sample& su : u) {
                double a[3] = {0, 0, 0}, au[3] = {0, 0, 0}, av[3] = {0, 0, 0}, w = 0, wu = 0, wv = 0;
                for (int jv = 0; jv < 4; ++jv)
                    for (int iu = 0; iu < 4; ++iu) {
                        // The v sample picks the row and the u sample the column. Swapping them
                        // would transpose the surface.
                        int index = (sv.first + jv) * kPoints + su.first + iu;
                        double bb = sv.b[jv] * su.b[iu], bu = sv.b[jv] * su.d[iu], bv = sv.d[jv] * su.b[iu];
                        const double* pw = &weighted[size_t(3 * index)];
                        for (int c = 0; c < 3; ++c) {
                            a[c] += bb * pw[c];
                            au[c] += bu * pw[c];
                            av[c] += bv * pw[c];
                        }
                        double weight = s.weights[size_t(index)];
                        w += bb * weight;
                        wu += bu * weight;
                        wv += bv * weight;
                    }
                double tu[3], tv[3];
                for (int c = 0; c < 3; ++c) {
                    p[c] = a[c] / w;
                    // Quotient rule for a / w, written with the point just computed, so p[c] has
                    // to be assigned first.
                    tu[c] = (au[c] - p[c] * wu) / w;
                    tv[c] = (av[c] - p[c] * wv) / w;
                }
                // This is the v tangent crossed with the u tangent, in that order, and the result
                // is not scaled to unit length.
                normal[0] = tv[1] * tu[2] - tv[2] * tu[1];
                normal[1] = tv[2] * tu[0] - tv[0] * tu[2];
                normal[2] = tv[0] * tu[1] - tv[1] * tu[0];
                p += 4;
                normal += 4;
            }
        benchmark::DoNotOptimize(out.vertices.data());
        // Exposing the pointers and clobbering memory keeps the compiler from dropping the writes
        // as unused.
        benchmark::DoNotOptimize(out.normals.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(out.vertices.size() / 4));
}

struct Deleter
{
    void operator()(ZuMOXSurfaceEvaluator* e) const { DeleteSurfaceEvaluator(e); }
};

void Evaluator(benchmark::State& state, int step)
{
    const Surface& s = TheSurface();
    Output out(step);
    // Copies of the const shared surface, made before timing starts. The evaluator is given bare
    // pointers into them, so they are declared outside the loop and outlive it.
    std::vector<double> points = s.points, weights = s.weights, knots = s.knots;
    std::vector<double> scratch(size_t(3 * kPoints * kPoints));
    for (auto _ : state) {
        std::unique_ptr<ZuMOXNURBSurfaceEvaluator, Deleter> e(CreateNURBSurfaceEvaluator(kOrder, kOrder));
        e->SetStepU(step);
        e->SetStepV(step);
        e->SetControlPoints(points.data(), kPoints, kPoints);
        // The first argument selects the array: 1 and 2 take the knot vectors, 0 the weights, and
        // 5 a scratch buffer of three doubles per control point, as large as the bare loop's
        // weighted points.
        e->SetKnots(1, knots.data());
        e->SetKnots(2, knots.data());
        e->SetKnots(0, weights.data());
        e->SetKnots(5, scratch.data());
        // The output arrays were sized from VerticesPerSide, so the counts are compared before the
        // arrays are handed over.
        if (e->GetVertexCountU() != VerticesPerSide(step))
            state.SkipWithError("counts");
        e->SetVertexArray(out.vertices.data());
        e->SetNormalArray(out.normals.data());
        if (!e->Evaluate(nullptr))
            state.SkipWithError("evaluation");
        benchmark::DoNotOptimize(out.vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(out.vertices.size() / 4));
}

// The surface as the scene holds it, with eight links over bands of rows.
void Triangulate(benchmark::State& state, int step)
{
    const Surface& s = TheSurface();
    std::unique_ptr<ZuMoxSdkManager> manager(ZuMoxSdkManager::Create());
    ZuMoxMeshConverter* converter = manager->CreateGeometryConverter();
    ZuMoxNurb* nurb = manager->CreateNurb();
    nurb->SetOrder(kOrder, kOrder);
    nurb->InitControlPoints(kPoints, ZuMoxNurb::eOpen, kPoints, ZuMoxNurb::eOpen);
    nurb->SetStep(step, step);
    for (int i = 0; i < kPoints * kPoints; ++i)
        nurb->GetControlPoints()[i] = ZugeTVector(&s.points[size_t(4 * i)]);
    // Has to follow the loop above, which assigns whole vectors and would overwrite the weights.
    for (int i = 0; i < kPoints * kPoints; ++i)
        nurb->GetControlPoints()[i][3] = s.weights[size_t(i)];
    for (size_t i = 0; i < s.knots.size(); ++i)
        nurb->GetUKnotVector()[i] = nurb->GetVKnotVector()[i] = s.knots[i];
    for (int l = 0; l < 8; ++l) {
        ZuMoxLink* link = manager->CreateLink();
        // Bands of eight rows start four rows apart, so neighbours share four rows. Link 0 covers
        // -2 to 5 and link 7 covers 26 to 33; the test below clips them to 0 to 5 and 26 to 31.
        for (int j = 4 * l - 2; j < 4 * l + 6; ++j)
            for (int i = 0; i < kPoints; ++i)
                if (j >= 0 && j < kPoints)
                    link->AddControlPointIndex(j * kPoints + i, 0.25 + 0.01 * i);
        nurb->AddLink(link);
    }
    for (auto _ : state) {
        ZuMoxMesh* mesh = converter->TriangulateNurb(nurb);
        if (!mesh || mesh->GetLinkCount() != 8)
            state.SkipWithError("triangulation");
        benchmark::DoNotOptimize(mesh);
        // Destroying the mesh is left out of the time, and doing it in each iteration keeps meshes
        // from piling up in the manager.
        state.PauseTiming();
        manager->DestroyNodeAttribute(mesh);
        state.ResumeTiming();
    }
    int side = VerticesPerSide(step);
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}

} // namespace

int main(int argc, char** argv)
{
    KeepFreedHeapBlocks();
    // Sides of 697 and 987 vertices give 485,809 and 974,169 in total, close to a doubling.
    for (int step : {24, 34}) {
        int side = VerticesPerSide(step);
        std::string size = " n=" + std::to_string(side * side);
        // The step is captured by value because the cases run after this loop has ended.
        RegisterRatioCase(
            "evaluate" + size, [step](benchmark::State& s) { BareLoop(s, step); },
            [step](benchmark::State& s) { Evaluator(s, step); });
        RegisterRatioCase(
            "triangulate 8 links" + size, [step](benchmark::State& s) { BareLoop(s, step); },
            [step](benchmark::State& s) { Triangulate(s, step); });
    }
    ScaleReporter reporter;
    return RunWithReporter(argc, argv, reporter);
}

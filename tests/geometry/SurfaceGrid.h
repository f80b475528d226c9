/*
 * Makes repeatable random control grids and collects what a surface evaluator writes, so tests can
 * compare points and detect stray writes. Grids and outputs share one layout: four doubles per
 * point, with u running fastest. A test sets the evaluator's counts, calls Attach, evaluates, then
 * reads Vertex and Normal and asks GuardsKept.
 */
#pragma once

#include "geometry/ZuMOXSurfaceEvaluator.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// A control grid and the output arrays of one evaluation, with guard values
// after the vertices and normals to catch a write past the grid.
namespace surfacetest {

using namespace moxsdk_2005_08_beta1;

const double kGuard = -12345.5;

struct Grid
{
    int nu = 0;
    int nv = 0;
    std::vector<double> points;

    // With nu = 5, point (2, 1) starts at 4 * (1 * 5 + 2) = 28.
    double* Point(int i, int j) { return &points[size_t(4 * (j * nu + i))]; }
    const double* Point(int i, int j) const { return &points[size_t(4 * (j * nu + i))]; }

    // The same seed gives the same grid again within one build; w stays 1.
    static Grid Random(int nu, int nv, unsigned seed)
    {
        Grid g;
        g.nu = nu;
        g.nv = nv;
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> coordinate(-5.0, 5.0);
        g.points.resize(size_t(4 * nu * nv));
        for (int k = 0; k < nu * nv; ++k) {
            for (int c = 0; c < 3; ++c)
                g.points[size_t(4 * k + c)] = coordinate(random);
            g.points[size_t(4 * k + 3)] = 1.0;
        }
        return g;
    }
};

struct Output
{
    int nu = 0;
    int nv = 0;
    std::vector<double> vertices;
    std::vector<double> normals;

    // Sized for the evaluator's counts, plus guards; w set to 7 to see it kept.
    void Attach(ZuMOXSurfaceEvaluator& evaluator)
    {
        nu = evaluator.GetVertexCountU();
        nv = evaluator.GetVertexCountV();
        // For 3 x 2 vertices n is 24: guards fill 24 to 31, and w sits at 3, 7, up to 23.
        size_t n = size_t(4 * nu * nv);
        vertices.assign(n + 8, kGuard);
        normals.assign(n + 8, kGuard);
        for (size_t k = 3; k < n; k += 4)
            vertices[k] = normals[k] = 7.0;
        // The evaluator gets raw pointers, so the vectors must not be resized or destroyed before
        // it has evaluated.
        evaluator.SetVertexArray(vertices.data());
        evaluator.SetNormalArray(normals.data());
    }
    const double* Vertex(int i, int j) const { return &vertices[size_t(4 * (j * nu + i))]; }
    const double* Normal(int i, int j) const { return &normals[size_t(4 * (j * nu + i))]; }
    // Needs Attach first, and uses the counts read there.
    bool GuardsKept() const
    {
        size_t n = size_t(4 * nu * nv);
        for (size_t k = n; k < n + 8; ++k)
            if (vertices[k] != kGuard || normals[k] != kGuard)
                return false;
        for (size_t k = 3; k < n; k += 4)
            if (vertices[k] != 7.0 || normals[k] != 7.0)
                return false;
        return true;
    }
};

inline void ExpectNear3(const double* actual, const double* expected, double tolerance, const char* what)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << what << " component " << c;
}

// The output must not overlap an input, since out[0] is written before a[0] and b[0] are read.
inline void Cross(double* out, const double* a, const double* b)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

} // namespace surfacetest

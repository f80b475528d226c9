/*
 * Checks the geometry helpers against results computed independently: literal index tables, areas,
 * plain matrix products and hand-worked rectangles. The helpers in the unnamed namespace form the
 * reference side, with 3 x 3 row-vector matrices, while the functions under test fill flat 4 x 4
 * arrays whose rows start at 0, 4, 8 and 12. Random inputs come from fixed seeds, so a failure
 * repeats from run to run. Several tests also pass one array as both input and output, which
 * callers may therefore rely on.
 */
#include "geometry/ZuGeometryFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace moxsdk_2005_08_beta1;

namespace {

const double kPi = 3.14159265358979323846;

// Returns the indices for n corners after checking the room behind them. The buffer is filled with
// -7, which cannot be a corner index, and has three spare slots: for n = 5 it holds 12, of which 9
// are used and 3 must still be -7.
std::vector<int> Triangles(int n)
{
    std::vector<int> out(n > 2 ? 3 * (n - 2) + 3 : 4, -7);
    int count = BuildPolygonTriangleIndices(out.data(), n);
    // Nothing written past the count.
    for (size_t i = size_t(count); i < out.size(); ++i)
        EXPECT_EQ(out[i], -7) << n;
    out.resize(size_t(count));
    return out;
}

// 3 x 3 row-vector matrices, multiplied literally.
using M3 = std::vector<std::vector<double>>;

// With row vectors, p * (a * b) applies a first and b second, so the order of arguments is the
// order of the turns.
M3 Multiply(const M3& a, const M3& b)
{
    M3 c(3, std::vector<double>(3, 0.0));
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            for (int k = 0; k < 3; ++k)
                c[r][col] += a[r][k] * b[k][col];
    return c;
}

// p' = p * R: the rotation about one axis by degrees.
M3 AxisRotation(int axis, double degrees)
{
    double a = degrees * kPi / 180.0;
    double c = std::cos(a), s = std::sin(a);
    if (axis == 0)
        return {{1, 0, 0}, {0, c, s}, {0, -s, c}};
    if (axis == 1)
        return {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
    return {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
}

// Compares the upper 3 x 3 part only; the fourth row and column are left to the caller.
void ExpectRotationNear(const double* m, const M3& expected, double tolerance)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m[4 * r + c], expected[r][c], tolerance) << r << " " << c;
}

} // namespace

TEST(ZuGeometryFunctionsTest, TriangleIndicesOfSmallPolygons)
{
    // The index in this table is the corner count. Order and starting corner are compared too, so
    // a different but equally valid triangulation fails. Each row from 3 corners on has 3 * (n -
    // 2) entries, such as 18 for 8 corners.
    const std::vector<int> expected[] = {
        {},
        {},
        {},
        {0, 1, 2},
        {0, 1, 2, 2, 3, 0},
        {0, 1, 2, 2, 3, 0, 0, 3, 4},
        {0, 1, 2, 2, 3, 0, 0, 3, 5, 3, 4, 5},
        {0, 1, 2, 2, 3, 0, 0, 3, 6, 3, 4, 6, 6, 4, 5},
        {0, 1, 2, 2, 3, 0, 0, 3, 7, 3, 4, 7, 7, 4, 6, 4, 5, 6},
    };
    for (int n = 0; n <= 8; ++n)
        EXPECT_EQ(Triangles(n), expected[n]) << n;
    EXPECT_EQ(Triangles(-3), std::vector<int>());
    // 3 * (173 - 2) = 513.
    EXPECT_EQ(PolygonTriangleIndexCount(173), 513);
    EXPECT_EQ(PolygonTriangleIndexCount(2), 0);
    // A count past an int is refused before anything is written.
    int untouched = -7;
    // INT32_MAX corners would need 6442450935 indices, so one int is enough room for a call that
    // must write nothing.
    EXPECT_EQ(BuildPolygonTriangleIndices(&untouched, INT32_MAX), 0);
    EXPECT_EQ(untouched, -7);
}

// The triangles of convex polygons tile them: each keeps the polygon's
// orientation and their areas add up to the polygon's.
TEST(ZuGeometryFunctionsTest, TrianglesTileConvexPolygons)
{
    std::mt19937 random(7);
    // Takes each size from 3 to 20, then steps of 37 up to 390, which keeps the run short but
    // still reaches long polygons.
    for (int n = 3; n <= 400; n += n < 20 ? 1 : 37) {
        // Points on an ellipse at sorted random angles: convex, counter-clockwise.
        std::uniform_real_distribution<double> angle(0.0, 2.0 * kPi);
        std::vector<double> angles(static_cast<size_t>(n));
        for (double& a : angles)
            a = angle(random);
        std::sort(angles.begin(), angles.end());
        std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            x[size_t(i)] = 3.0 * std::cos(angles[size_t(i)]);
            y[size_t(i)] = 2.0 * std::sin(angles[size_t(i)]);
        }
        // The shoelace sum is twice the polygon's area, and the cross product per triangle below
        // is twice the triangle's, so the two totals compare without halving.
        double polygon = 0.0;
        for (int i = 0; i < n; ++i) {
            int j = (i + 1) % n;
            polygon += x[size_t(i)] * y[size_t(j)] - x[size_t(j)] * y[size_t(i)];
        }
        std::vector<int> t = Triangles(n);
        // These checks stop the test at once, because the loop reads indices in threes and uses
        // them to address x and y.
        ASSERT_EQ(t.size(), size_t(3 * (n - 2)));
        double sum = 0.0;
        for (size_t k = 0; k < t.size(); k += 3) {
            int a = t[k], b = t[k + 1], c = t[k + 2];
            ASSERT_TRUE(a >= 0 && a < n && b >= 0 && b < n && c >= 0 && c < n);
            double area = (x[size_t(b)] - x[size_t(a)]) * (y[size_t(c)] - y[size_t(a)]) -
                          (x[size_t(c)] - x[size_t(a)]) * (y[size_t(b)] - y[size_t(a)]);
            // Two random angles can nearly coincide, and the thin triangle between them may then
            // round to slightly below zero.
            EXPECT_GE(area, -1e-12) << n << " triangle " << k / 3;
            sum += area;
        }
        EXPECT_NEAR(sum, polygon, 1e-9 * std::fabs(polygon)) << n;
    }
}

TEST(ZuGeometryFunctionsTest, EulerAnglesAgainstTheAxisProduct)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> angle(-360.0, 360.0);
    for (int round = 0; round < 50; ++round) {
        double angles[3] = {angle(random), angle(random), angle(random)};
        double m[16];
        EulerAnglesToMatrix(m, angles);
        // The expected order is the turn about X first, then Y, then Z.
        M3 expected =
            Multiply(Multiply(AxisRotation(0, angles[0]), AxisRotation(1, angles[1])), AxisRotation(2, angles[2]));
        ExpectRotationNear(m, expected, 1e-12);
        // The outer row and column are compared exactly, since they should be set to constants and
        // not computed.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(m[4 * i + 3], 0.0);
        EXPECT_EQ(m[12], 0.0);
        EXPECT_EQ(m[13], 0.0);
        EXPECT_EQ(m[14], 0.0);
        EXPECT_EQ(m[15], 1.0);
    }
}

TEST(ZuGeometryFunctionsTest, MatrixToEulerAnglesRoundTrip)
{
    double identity[16];
    SetIdentityMatrix(identity);
    // Starting from 1 shows that the zeros are really written.
    double angles[3] = {1, 1, 1};
    MatrixToEulerAngles(angles, identity);
    EXPECT_EQ(angles[0], 0.0);
    EXPECT_EQ(angles[1], 0.0);
    EXPECT_EQ(angles[2], 0.0);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> turn(-179.0, 179.0);
    // Keeping y inside -89 to 89 makes the answer unique: y = 100 describes the same rotation as y
    // = 80 with x and z each turned by 180. The range of x and z likewise stays away from the jump
    // between -180 and 180.
    std::uniform_real_distribution<double> tilt(-89.0, 89.0);
    for (int round = 0; round < 50; ++round) {
        double in[3] = {turn(random), tilt(random), turn(random)};
        double m[16];
        EulerAnglesToMatrix(m, in);
        double out[3];
        MatrixToEulerAngles(out, m);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], in[i], 1e-9) << round << " " << i;
    }
    // At both poles y is -90 or 90, z is 0 and x carries the turn: the
    // angles give the same matrix back.
    for (double y : {-90.0, 90.0}) {
        for (int round = 0; round < 10; ++round) {
            // At a pole x and z turn about the same line, so the input angles cannot be recovered
            // separately and only the rebuilt matrix is compared.
            double in[3] = {turn(random), y, turn(random)};
            double m[16];
            EulerAnglesToMatrix(m, in);
            double out[3];
            MatrixToEulerAngles(out, m);
            EXPECT_EQ(out[1], y);
            EXPECT_EQ(out[2], 0.0);
            double back[16];
            EulerAnglesToMatrix(back, out);
            for (int i = 0; i < 12; ++i)
                EXPECT_NEAR(back[i], m[i], 1e-9) << y << " " << i;
        }
    }
    // Row 0 of the X, Y, Z product is (cos y cos z, cos y sin z, -sin y), so m[2] = 1 means y =
    // -90. Rows 0 and 2 are equal here, so this is no true rotation and x is not checked.
    double pole[16];
    SetIdentityMatrix(pole);
    pole[0] = 0.0;
    pole[2] = 1.0;
    MatrixToEulerAngles(angles, pole);
    EXPECT_EQ(angles[1], -90.0);
    EXPECT_EQ(angles[2], 0.0);
}

TEST(ZuGeometryFunctionsTest, LookAtMatrix)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-10.0, 10.0);
    const double up[3] = {0.0, 1.0, 0.0};
    for (int round = 0; round < 30; ++round) {
        double eye[3] = {coordinate(random), coordinate(random), coordinate(random)};
        double target[3] = {coordinate(random), coordinate(random), coordinate(random)};
        double roll = coordinate(random) * 17.0;
        double m[16];
        BuildLookAtMatrix(m, eye, target, roll, up);
        double d[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
        double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Row 0 of the matrix is the unit vector from the eye to the target.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(m[i], d[i] / length, 1e-12);
        // Orthonormal axes, right-handed.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                double dot = 0.0;
                for (int k = 0; k < 3; ++k)
                    dot += m[4 * r + k] * m[4 * c + k];
                EXPECT_NEAR(dot, r == c ? 1.0 : 0.0, 1e-12);
            }
        double z[3];
        // Row 2 must equal row 0 x row 1; orthonormality alone would also accept a mirrored set of
        // axes.
        CrossProduct(z, m, m + 4);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(z[i], m[8 + i], 1e-12);
        double interest[3], position[3], back = 0.0;
        DecomposeLookAtMatrix(interest, &back, position, m);
        for (int i = 0; i < 3; ++i) {
            // The eye must come back bit for bit. The matrix does not hold the distance to the
            // target, so the interest point lies one unit ahead of the eye. The roll is not
            // compared for these general directions.
            EXPECT_EQ(position[i], eye[i]);
            EXPECT_NEAR(interest[i], eye[i] + d[i] / length, 1e-12);
        }
    }
    // Looking along the XY plane with Y up, the roll comes back whole.
    for (double roll : {-170.0, -45.0, 0.0, 30.0, 120.0}) {
        const double eye[3] = {1.0, 2.0, 3.0};
        // The direction is (4, -3, 0), with no z part.
        const double target[3] = {5.0, -1.0, 3.0};
        double m[16];
        BuildLookAtMatrix(m, eye, target, roll, up);
        double interest[3], position[3], back = 0.0;
        DecomposeLookAtMatrix(interest, &back, position, m);
        EXPECT_NEAR(back, roll, 1e-9);
        double again[16];
        // Rebuilding from the decomposed position and roll must give the whole matrix, translation
        // included.
        BuildLookAtMatrix(again, position, target, back, up);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(again[i], m[i], 1e-12);
    }
}

TEST(ZuGeometryFunctionsTest, FitRectangleCases)
{
    // The inputs come first; x, y, w and h are the expected result.
    struct Case
    {
        const char* name;
        double width, height, targetWidth, targetHeight;
        bool centre, fit, keepAspect, fill;
        double x, y, w, h;
    };
    // Every case starts at (10, 20).
    const Case cases[] = {
        {"no fit", 4, 2, 8, 8, false, false, false, false, 10, 20, 4, 2},
        {"no fit, centred", 4, 2, 8, 8, true, false, false, false, 12, 23, 4, 2},
        {"stretched", 4, 2, 8, 6, false, true, false, false, 10, 20, 8, 6},
        {"wide inside", 4, 2, 8, 8, true, true, true, false, 10, 22, 8, 4},
        {"tall inside", 2, 4, 8, 8, true, true, true, false, 12, 20, 4, 8},
        {"wide covering", 4, 2, 8, 8, true, true, true, true, 6, 20, 16, 8},
        {"tall covering", 2, 4, 8, 8, false, true, true, true, 10, 20, 8, 16},
        {"zero width", 0, 2, 8, 8, false, true, true, false, 10, 20, 0, 2},
        {"zero height", 4, 0, 8, 8, true, true, true, true, 12, 24, 4, 0},
        {"zero target width", 4, 2, 0, 8, false, true, true, false, 10, 20, 4, 2},
        {"zero target height", 4, 2, 8, 0, false, true, true, true, 10, 20, 4, 2},
        {"zero stretched", 0, 0, 8, 6, false, true, false, false, 10, 20, 8, 6},
    };
    for (const Case& c : cases) {
        // All four results must be written, or the -1 shows.
        double x = -1, y = -1, w = -1, h = -1;
        FitRectangle(c.width, c.height, 10, 20, c.targetWidth, c.targetHeight, c.centre, c.fit, c.keepAspect, c.fill,
                     &x, &y, &w, &h);
        EXPECT_DOUBLE_EQ(x, c.x) << c.name;
        EXPECT_DOUBLE_EQ(y, c.y) << c.name;
        EXPECT_DOUBLE_EQ(w, c.w) << c.name;
        EXPECT_DOUBLE_EQ(h, c.h) << c.name;
    }
}

TEST(ZuGeometryFunctionsTest, VectorsAndRotationProducts)
{
    double v[3] = {3.0, 0.0, 4.0};
    NormalizeVector(v, v, 3);
    EXPECT_DOUBLE_EQ(v[0], 0.6);
    EXPECT_DOUBLE_EQ(v[2], 0.8);
    const double zero[3] = {0.0, 0.0, 0.0};
    // A zero vector has no direction, so the output keeps its old values.
    double out[3] = {7.0, 8.0, 9.0};
    NormalizeVector(out, zero, 3);
    EXPECT_EQ(out[0], 7.0);
    EXPECT_EQ(out[2], 9.0);
    double pair[2] = {0.0, -2.0};
    NormalizeVector(pair, pair, 2);
    EXPECT_EQ(pair[1], -1.0);
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    double z[3];
    CrossProduct(z, x, y);
    EXPECT_EQ(z[2], 1.0);
    double a[3] = {1, 2, 3};
    // The output is also the first input: (1, 2, 3) x (1, 0, 0) = (0, 3, -2) comes out right only
    // if no input is overwritten too early.
    CrossProduct(a, a, x);
    EXPECT_EQ(a[0], 0.0);
    EXPECT_EQ(a[1], 3.0);
    EXPECT_EQ(a[2], -2.0);
    // first x second, whatever the outer parts hold.
    const double first[3] = {10.0, 20.0, 30.0};
    const double second[3] = {-40.0, 5.0, 60.0};
    double mf[16], ms[16], product[16];
    EulerAnglesToMatrix(mf, first);
    EulerAnglesToMatrix(ms, second);
    // Nines in the outer row and column must not leak into the product.
    mf[3] = mf[12] = ms[7] = ms[14] = 9.0;
    // The argument order is reversed: the matrix applied first is passed last, so this gives mf
    // times ms.
    MultiplyRotationMatrices(product, ms, mf);
    M3 expected(3, std::vector<double>(3, 0.0)), f(3, std::vector<double>(3)), s(3, std::vector<double>(3));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The factors are copied now because the last call overwrites mf.
            f[size_t(r)][size_t(c)] = mf[4 * r + c];
            s[size_t(r)][size_t(c)] = ms[4 * r + c];
        }
    ExpectRotationNear(product, Multiply(f, s), 1e-12);
    for (int i : {3, 7, 11, 12, 13, 14})
        EXPECT_EQ(product[i], 0.0);
    EXPECT_EQ(product[15], 1.0);
    MultiplyRotationMatrices(mf, ms, mf);
    ExpectRotationNear(mf, Multiply(f, s), 1e-12);
}

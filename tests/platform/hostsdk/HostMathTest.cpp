#include "HostFixture.h"

#include "base/ZugeEuler.h"
#include "platform/hostsdk/HostMath.h"

#include <cmath>
#include <random>

namespace {

constexpr double Degrees = M_PI / 180;

// The library's Euler XYZ matrix of angles in degrees, as a host matrix.
Matrix3 LibraryEuler(double x, double y, double z)
{
    double m[16] = {};
    ZugeEulerXYZToMatrix(m, x, y, z);
    return Matrix3(Point3(m[0], m[1], m[2]), Point3(m[4], m[5], m[6]), Point3(m[8], m[9], m[10]), Point3());
}

Quat Euler(double x, double y, double z)
{
    Quat q;
    q.SetEuler(float(x * Degrees), float(y * Degrees), float(z * Degrees));
    return q;
}

Matrix3 MatrixOf(const Quat& q)
{
    Matrix3 m(true);
    q.MakeMatrix(m);
    return m;
}

}  // namespace

TEST(HostMathTest, EulerQuaternionsGiveTheLibrarysMatrices)
{
    const double angles[][3] = {{90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {10, 20, 30}, {-45, 170, 5}, {0, -89, 0}};
    for (const auto& a : angles) {
        Quat q = Euler(a[0], a[1], a[2]);
        EXPECT_TRUE(Near(MatrixOf(q), LibraryEuler(a[0], a[1], a[2]), 1e-6f)) << a[0] << " " << a[1] << " " << a[2];
        // EulerToQuat is the same rotation, QuatToEuler reads it back.
        float radians[3] = {float(a[0] * Degrees), float(a[1] * Degrees), float(a[2] * Degrees)};
        Quat p;
        EulerToQuat(radians, p);
        EXPECT_TRUE(Near(MatrixOf(p), MatrixOf(q), 1e-6f));
        float back[3];
        QuatToEuler(q, back);
        Quat again;
        EulerToQuat(back, again);
        EXPECT_TRUE(Near(MatrixOf(again), MatrixOf(q), 1e-5f));
    }
}

TEST(HostMathTest, ProductsComposeLikeTheMatrices)
{
    Quat a = Euler(30, 0, 0), b = Euler(0, 40, 10);
    EXPECT_TRUE(Near(MatrixOf(a * b), MatrixOf(a) * MatrixOf(b), 1e-6f));
    // The difference is the turn from one to the other.
    EXPECT_TRUE(Near(MatrixOf(b * (a - b)), MatrixOf(a), 1e-6f));
    AngleAxis turn(a - b);
    EXPECT_TRUE(Near(MatrixOf(QuatFromAngleAxis(turn)), MatrixOf(a - b), 1e-6f));
}

// An object offset is written as the inverse of the geometric rotation's
// quaternion and read through PreRotateMatrix, and must come back as the
// library's matrix of that rotation.
TEST(HostMathTest, ObjectOffsetThroughPreRotateMatrixIsTheGeometricRotation)
{
    const double angles[][3] = {{10, 20, 30}, {90, 0, 0}, {-30, 45, 120}};
    for (const auto& a : angles) {
        Matrix3 offset(true);
        offset.PreTranslate(Point3());
        PreRotateMatrix(offset, Inverse(Euler(a[0], a[1], a[2])));
        ApplyScaling(offset, ScaleValue(Point3(1.0f, 1.0f, 1.0f)));
        EXPECT_TRUE(Near(offset, LibraryEuler(a[0], a[1], a[2]), 1e-6f));
    }
}

TEST(HostMathTest, DecompAffineRecomposesRandomProducts)
{
    std::mt19937 random(38);
    std::uniform_real_distribution<float> angle(-180, 180), scale(0.2f, 3), move(-50, 50);
    for (int i = 0; i < 200; ++i) {
        Point3 s(scale(random), scale(random), scale(random));
        // Some mirror: an odd number of negative factors.
        if (i % 3 == 0)
            s.y = -s.y;
        if (i % 5 == 0)
            s = s * -1.0f;
        Matrix3 m = ScaleMatrix(s) * MatrixOf(Euler(angle(random), angle(random), angle(random)));
        // A shear through a second rotation now and then.
        if (i % 4 == 0)
            m = MatrixOf(Euler(angle(random), 0, angle(random))) * ScaleMatrix(Point3(1.0f, 2.0f, 0.5f)) * m;
        m.SetTrans(Point3(move(random), move(random), move(random)));
        AffineParts parts;
        decomp_affine(m, &parts);
        EXPECT_TRUE(Near(ComposeAffineParts(parts), m, 1e-3f)) << i;
        EXPECT_EQ(parts.f < 0, Determinant(m) < 0) << i;
        EXPECT_GT(parts.k.x, 0) << i;
        Matrix3 rotation = MatrixOf(parts.q);
        EXPECT_NEAR(Determinant(rotation), 1.0f, 1e-4f) << i;
    }
}

TEST(HostMathTest, InverseAndPointTransform)
{
    Matrix3 m = ScaleMatrix(Point3(2.0f, 3.0f, 4.0f)) * MatrixOf(Euler(10, 20, 30));
    m.SetTrans(Point3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(Near(m * Inverse(m), Matrix3(true), 1e-5f));
    Point3 p(0.5f, -1.0f, 2.0f);
    Point3 back = (p * m) * Inverse(m);
    EXPECT_NEAR(back.x, p.x, 1e-5);
    EXPECT_NEAR(back.y, p.y, 1e-5);
    EXPECT_NEAR(back.z, p.z, 1e-5);
    // A singular matrix inverts to the identity rather than to infinities.
    EXPECT_TRUE(Near(Inverse(ScaleMatrix(Point3(1.0f, 0.0f, 1.0f))), Matrix3(true), 0));
}

TEST(HostMathTest, TablesCountWithinTheirBounds)
{
    Tab<int> t;
    int values[3] = {1, 2, 3};
    EXPECT_EQ(t.Append(3, values), 0);
    EXPECT_EQ(t.Append(2, values), 3);
    EXPECT_EQ(t.Count(), 5);
    EXPECT_FALSE(t.SetCount(-1));
    EXPECT_FALSE(t.SetCount(1 << 30));
    EXPECT_EQ(t.Count(), 5);
    t.Delete(1, 10);
    EXPECT_EQ(t.Count(), 1);
    EXPECT_EQ(t[0], 1);
    Tab<int> copy = t;
    EXPECT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy.Addr(1), nullptr);
}

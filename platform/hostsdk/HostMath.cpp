/*
 * Does the matrix and quaternion work behind the float types in double precision. The larger
 * operations widen the 3x3 part of a Matrix3 or a quaternion into M3, compute there, and narrow
 * back through FromPart3 or QuatOf, while translation travels separately. Points are row vectors,
 * so the left factor of a product acts first and row i of a matrix is the image of axis i. The
 * affine decomposition combines the inversion, eigenvector and quaternion helpers, and
 * MatrixToEuler builds on it. Nothing is kept between calls.
 */
#include "platform/hostsdk/HostMath.h"

#include <algorithm>
#include <cmath>

namespace {

// 3x3 work matrices in double precision, row vectors.
struct M3
{
    // Indexed row, then column. A plain M3 local starts with indeterminate values, so a function
    // that builds one has to fill all nine.
    double a[3][3];
};

M3 Part3(const Matrix3& m)
{
    M3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.a[i][j] = m.row[i][j];
    return r;
}

M3 Mul(const M3& x, const M3& y)
{
    M3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.a[i][j] = x.a[i][0] * y.a[0][j] + x.a[i][1] * y.a[1][j] + x.a[i][2] * y.a[2][j];
    return r;
}

M3 Transposed(const M3& x)
{
    M3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.a[i][j] = x.a[j][i];
    return r;
}

double Det(const M3& m)
{
    const auto& a = m.a;
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

bool Invert(const M3& m, M3& out)
{
    double d = Det(m);
    // Only a determinant of exactly zero, an infinity or a NaN is refused; a nearly singular
    // matrix still goes through. On refusal out stays unwritten, so callers must test the result
    // before reading it.
    if (d == 0 || !std::isfinite(d))
        return false;
    const auto& a = m.a;
    out.a[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / d;
    out.a[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / d;
    out.a[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / d;
    out.a[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / d;
    out.a[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / d;
    out.a[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / d;
    out.a[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / d;
    out.a[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / d;
    out.a[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / d;
    return true;
}

Matrix3 FromPart3(const M3& m, const Point3& trans)
{
    Matrix3 r(false);
    for (int i = 0; i < 3; ++i)
        r.row[i] = Point3(m.a[i][0], m.a[i][1], m.a[i][2]);
    r.row[3] = trans;
    return r;
}

// Expects a unit quaternion; PartOf does the dividing first. A turn by t about Z has z = sin(t/2)
// and w = cos(t/2), so a[0][1] = 2wz = sin t, the same layout as RotateZMatrix.
M3 QuatPart(double x, double y, double z, double w)
{
    M3 m;
    m.a[0][0] = 1 - 2 * (y * y + z * z);
    m.a[0][1] = 2 * (x * y + w * z);
    m.a[0][2] = 2 * (x * z - w * y);
    m.a[1][0] = 2 * (x * y - w * z);
    m.a[1][1] = 1 - 2 * (x * x + z * z);
    m.a[1][2] = 2 * (y * z + w * x);
    m.a[2][0] = 2 * (x * z + w * y);
    m.a[2][1] = 2 * (y * z - w * x);
    m.a[2][2] = 1 - 2 * (x * x + y * y);
    return m;
}

void QuatOfPart(const M3& m, double& x, double& y, double& z, double& w)
{
    // The column-vector matrix is the transpose of m.
    const auto& a = m.a;
    double trace = a[0][0] + a[1][1] + a[2][2];
    // Each branch takes the root of a component known to be large, so that the division by s stays
    // well conditioned. The identity has trace 3, giving s = 4 and w = 1. A half turn about X,
    // diag(1, -1, -1), has trace -1 and goes to the next branch, where s = 4, x = 1 and w = 0.
    if (trace > 0) {
        double s = std::sqrt(trace + 1.0) * 2;
        w = s / 4;
        x = (a[1][2] - a[2][1]) / s;
        y = (a[2][0] - a[0][2]) / s;
        z = (a[0][1] - a[1][0]) / s;
    } else if (a[0][0] > a[1][1] && a[0][0] > a[2][2]) {
        double s = std::sqrt(1.0 + a[0][0] - a[1][1] - a[2][2]) * 2;
        w = (a[1][2] - a[2][1]) / s;
        x = s / 4;
        y = (a[1][0] + a[0][1]) / s;
        z = (a[2][0] + a[0][2]) / s;
    } else if (a[1][1] > a[2][2]) {
        double s = std::sqrt(1.0 + a[1][1] - a[0][0] - a[2][2]) * 2;
        w = (a[2][0] - a[0][2]) / s;
        x = (a[1][0] + a[0][1]) / s;
        y = s / 4;
        z = (a[2][1] + a[1][2]) / s;
    } else {
        double s = std::sqrt(1.0 + a[2][2] - a[0][0] - a[1][1]) * 2;
        w = (a[0][1] - a[1][0]) / s;
        x = (a[2][0] + a[0][2]) / s;
        y = (a[2][1] + a[1][2]) / s;
        z = s / 4;
    }
    // Rounding in the input leaves the rows slightly off orthonormal, so the result is brought
    // back to unit length.
    double n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n > 0) {
        x /= n;
        y /= n;
        z /= n;
        w /= n;
    }
}

Quat QuatOf(const M3& m)
{
    double x, y, z, w;
    QuatOfPart(m, x, y, z, w);
    return Quat(float(x), float(y), float(z), float(w));
}

M3 PartOf(const Quat& q)
{
    double n = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
    // A zero quaternion is divided by 1 instead, and QuatPart then yields the identity matrix.
    if (n == 0)
        n = 1;
    return QuatPart(q.x / n, q.y / n, q.z / n, q.w / n);
}

// Eigenvectors (the rows of v) and eigenvalues of a symmetric matrix.
void Jacobi(M3 s, M3& v, double k[3])
{
    // Throughout the sweeps the input equals transpose(v) * s * v. Starting v at the identity
    // makes that true before the first rotation.
    v = M3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int sweep = 0; sweep < 50; ++sweep) {
        double off = std::fabs(s.a[0][1]) + std::fabs(s.a[0][2]) + std::fabs(s.a[1][2]);
        if (off < 1e-15)
            break;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                // Skips a pair that is already zero, since theta below divides by this element.
                if (std::fabs(s.a[p][q]) < 1e-300)
                    continue;
                // Picks the rotation in the p-q plane that makes s[p][q] zero, taking the smaller
                // of the two possible angles, at most 45 degrees. With both diagonal elements 2
                // and s[p][q] = 1, theta is 0 and t is 1, and the diagonal becomes 1 and 3.
                double theta = (s.a[q][q] - s.a[p][p]) / (2 * s.a[p][q]);
                double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                double c = 1 / std::sqrt(t * t + 1), sn = t * c;
                for (int i = 0; i < 3; ++i) {
                    double sip = s.a[i][p], siq = s.a[i][q];
                    s.a[i][p] = c * sip - sn * siq;
                    s.a[i][q] = sn * sip + c * siq;
                }
                for (int i = 0; i < 3; ++i) {
                    double spi = s.a[p][i], sqi = s.a[q][i];
                    s.a[p][i] = c * spi - sn * sqi;
                    s.a[q][i] = sn * spi + c * sqi;
                }
                // The same rotation goes into the rows of v, which keeps row i paired with the
                // eigenvalue at s[i][i]. The eigenvalues come out in no sorted order.
                for (int i = 0; i < 3; ++i) {
                    double vpi = v.a[p][i], vqi = v.a[q][i];
                    v.a[p][i] = c * vpi - sn * vqi;
                    v.a[q][i] = sn * vpi + c * vqi;
                }
            }
        }
    }
    for (int i = 0; i < 3; ++i)
        k[i] = s.a[i][i];
}

// Reads the angles from Rx Ry Rz multiplied out: row 0 is (cos y cos z, cos y sin z, -sin y), and
// the last column of rows 1 and 2 holds sin x cos y and cos x cos y.
void EulerOfPart(const M3& m, double out[3])
{
    double s = m.a[0][2];
    // Within about 0.08 degrees of y = -90, cos y is too small to separate x from z. Only their
    // sum matters there, so z is set to 0 and x takes all of it.
    if (s >= 0.999999) {
        out[0] = std::atan2(-m.a[2][1], -m.a[2][0]);
        out[1] = -M_PI / 2;
        out[2] = 0;
    } else if (s <= -0.999999) {
        // At y = +90 only x - z can be told: x = 30 and z = 10 degrees come back as x = 20 and z =
        // 0, which is the same rotation.
        out[0] = std::atan2(m.a[1][0], m.a[1][1]);
        out[1] = M_PI / 2;
        out[2] = 0;
    } else {
        out[0] = std::atan2(m.a[1][2], m.a[2][2]);
        out[1] = -std::asin(s);
        out[2] = std::atan2(m.a[0][1], m.a[0][0]);
    }
}

}  // namespace

float Point3::Length() const
{
    return float(std::sqrt(double(x) * x + double(y) * y + double(z) * z));
}

Point3 Point3::Normalize() const
{
    double n = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    return n > 0 ? Point3(x / n, y / n, z / n) : Point3();
}

float Length(const Point3& p)
{
    return p.Length();
}

Point3 Normalize(const Point3& p)
{
    return p.Normalize();
}

float DotProd(const Point3& a, const Point3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Point3 CrossProd(const Point3& a, const Point3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void Quat::SetEuler(float ex, float ey, float ez)
{
    // Half angles, because a quaternion holds the sine and cosine of half its turn.
    Quat qx(std::sin(ex / 2), 0, 0, std::cos(ex / 2));
    Quat qy(0, std::sin(ey / 2), 0, std::cos(ey / 2));
    Quat qz(0, 0, std::sin(ez / 2), std::cos(ez / 2));
    *this = qx * qy * qz;
}

void Quat::MakeMatrix(Matrix3& m) const
{
    // Replaces the whole matrix, so a translation held in m is lost.
    m = FromPart3(PartOf(*this), Point3());
}

void Quat::Normalize()
{
    double n = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
    if (n > 0) {
        x = float(x / n);
        y = float(y / n);
        z = float(z / n);
        w = float(w / n);
    } else {
        // A zero quaternion has no direction to keep, so it becomes the identity rather than a
        // division by zero.
        Identity();
    }
}

Quat Quat::operator*(const Quat& b) const
{
    // The Hamilton product b a: a turns first.
    const Quat& a = *this;
    return Quat(b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y, b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
                b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w, b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z);
}

Quat Quat::operator-(const Quat& b) const
{
    // Undoes b first, then turns by this, so putting b in front cancels and leaves this.
    return Inverse(b) * *this;
}

Quat Conjugate(const Quat& q)
{
    return Quat(-q.x, -q.y, -q.z, q.w);
}

Quat Inverse(const Quat& q)
{
    double n = double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w;
    if (n == 0)
        return Quat();
    // Dividing by the squared length makes this a true inverse for quaternions that are not unit:
    // (0, 0, 0, 2) gives w = 0.5, where the conjugate would keep 2.
    return Quat(float(-q.x / n), float(-q.y / n), float(-q.z / n), float(q.w / n));
}

Quat Slerp(const Quat& a, const Quat& b, float u)
{
    double d = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
    // q and -q are the same rotation. A negative dot product means b lies on the far side, so its
    // weight is negated below to take the shorter arc.
    double sign = d < 0 ? -1 : 1;
    d *= sign;
    double wa, wb;
    // For nearly equal rotations sin(angle) approaches zero and the quotients lose their
    // precision, so the weights become linear. The normalizing at the end corrects the length.
    if (d > 0.9999995) {
        wa = 1 - u;
        wb = u;
    } else {
        double angle = std::acos(std::min(1.0, d));
        double s = std::sin(angle);
        wa = std::sin((1 - u) * angle) / s;
        wb = std::sin(u * angle) / s;
    }
    wb *= sign;
    Quat r(float(wa * a.x + wb * b.x), float(wa * a.y + wb * b.y), float(wa * a.z + wb * b.z),
           float(wa * a.w + wb * b.w));
    r.Normalize();
    return r;
}

Quat QuatFromMatrix(const Matrix3& m)
{
    return QuatOf(Part3(m));
}

AngleAxis::AngleAxis(const Quat& source)
{
    Quat q = source;
    q.Normalize();
    double s = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    // Without a turn the axis is undefined; Z with angle 0 matches the defaults of AngleAxis.
    if (s < 1e-12) {
        axis = Point3(0.0f, 0.0f, 1.0f);
        angle = 0;
        return;
    }
    axis = Point3(q.x / s, q.y / s, q.z / s);
    // s is not negative, so the angle runs from 0 to 2 pi: w = -0.5 gives 240 degrees about the
    // axis, not 120 about its opposite.
    angle = float(2 * std::atan2(s, double(q.w)));
}

Quat QuatFromAngleAxis(const AngleAxis& a)
{
    Point3 n = a.axis.Normalize();
    double s = std::sin(a.angle / 2.0);
    return Quat(float(n.x * s), float(n.y * s), float(n.z * s), float(std::cos(a.angle / 2.0)));
}

Matrix3::Matrix3(bool init)
{
    // The rows are already zero from Point3's own defaults, so only the identity needs setting.
    if (init)
        IdentityMatrix();
}

Matrix3::Matrix3(const Point3& r0, const Point3& r1, const Point3& r2, const Point3& r3)
{
    row[0] = r0;
    row[1] = r1;
    row[2] = r2;
    row[3] = r3;
}

void Matrix3::IdentityMatrix()
{
    row[0] = Point3(1.0f, 0.0f, 0.0f);
    row[1] = Point3(0.0f, 1.0f, 0.0f);
    row[2] = Point3(0.0f, 0.0f, 1.0f);
    row[3] = Point3();
}

void Matrix3::Zero()
{
    for (Point3& r : row)
        r = Point3();
}

bool Matrix3::IsIdentity(float tolerance) const
{
    return Equals(Matrix3(true), tolerance);
}

void Matrix3::PreTranslate(const Point3& p)
{
    // The offset passes through the 3x3 part first. For a matrix that doubles and then moves by 10
    // in x, an offset of 1 in x makes the translation 12, where Translate would make it 11.
    row[3] = VectorTransform(*this, p) + row[3];
}

void Matrix3::PreScale(const Point3& s)
{
    // Scales the three axis rows and leaves the translation alone, the same as ScaleMatrix(s) * m.
    for (int i = 0; i < 3; ++i)
        row[i] *= s[i];
}

void Matrix3::Translate(const Point3& p)
{
    row[3] += p;
}

void Matrix3::Scale(const Point3& s)
{
    // Scales columns, row 3 included, because this scaling comes after the translation and
    // stretches it too.
    for (Point3& r : row)
        r = Point3(r.x * s.x, r.y * s.y, r.z * s.z);
}

void Matrix3::RotateX(float angle)
{
    *this = *this * RotateXMatrix(angle);
}

void Matrix3::RotateY(float angle)
{
    *this = *this * RotateYMatrix(angle);
}

void Matrix3::RotateZ(float angle)
{
    *this = *this * RotateZMatrix(angle);
}

Matrix3 Matrix3::operator*(const Matrix3& b) const
{
    // Built in a separate matrix, so either operand may be the one being assigned, as in
    // operator*= and the Rotate methods.
    Matrix3 r(false);
    for (int i = 0; i < 4; ++i) {
        const Point3& a = row[i];
        r.row[i] = Point3(double(a.x) * b.row[0].x + double(a.y) * b.row[1].x + double(a.z) * b.row[2].x,
                          double(a.x) * b.row[0].y + double(a.y) * b.row[1].y + double(a.z) * b.row[2].y,
                          double(a.x) * b.row[0].z + double(a.y) * b.row[1].z + double(a.z) * b.row[2].z);
        // The unstored fourth column is (0, 0, 0, 1), so only the translation row picks up b's
        // translation.
        if (i == 3)
            r.row[3] += b.row[3];
    }
    return r;
}

bool Matrix3::Equals(const Matrix3& b, float tolerance) const
{
    // The comparison is written as a negated <= so that a NaN element counts as different.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(std::fabs(row[i][j] - b.row[i][j]) <= tolerance))
                return false;
    return true;
}

Point3 operator*(const Point3& p, const Matrix3& m)
{
    return VectorTransform(m, p) + m.row[3];
}

Point3 VectorTransform(const Matrix3& m, const Point3& p)
{
    return Point3(double(p.x) * m.row[0].x + double(p.y) * m.row[1].x + double(p.z) * m.row[2].x,
                  double(p.x) * m.row[0].y + double(p.y) * m.row[1].y + double(p.z) * m.row[2].y,
                  double(p.x) * m.row[0].z + double(p.y) * m.row[1].z + double(p.z) * m.row[2].z);
}

Matrix3 Inverse(const Matrix3& m)
{
    M3 inv;
    if (!Invert(Part3(m), inv))
        return Matrix3(true);
    Matrix3 r = FromPart3(inv, Point3());
    // From q = p R + t follows p = q R' - t R', with R' the inverse of R, so the translation must
    // go through the already inverted part. Doubling with a move of 10 inverts to halving with a
    // move of -5.
    r.row[3] = -VectorTransform(r, m.row[3]);
    return r;
}

Matrix3 RotateXMatrix(float angle)
{
    // A positive angle turns Y towards Z here, Z towards X in RotateYMatrix and X towards Y in
    // RotateZMatrix.
    float c = std::cos(angle), s = std::sin(angle);
    return Matrix3(Point3(1.0f, 0.0f, 0.0f), Point3(0.0f, c, s), Point3(0.0f, -s, c), Point3());
}

Matrix3 RotateYMatrix(float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    return Matrix3(Point3(c, 0.0f, -s), Point3(0.0f, 1.0f, 0.0f), Point3(s, 0.0f, c), Point3());
}

Matrix3 RotateZMatrix(float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    return Matrix3(Point3(c, s, 0.0f), Point3(-s, c, 0.0f), Point3(0.0f, 0.0f, 1.0f), Point3());
}

Matrix3 ScaleMatrix(const Point3& s)
{
    return Matrix3(Point3(s.x, 0.0f, 0.0f), Point3(0.0f, s.y, 0.0f), Point3(0.0f, 0.0f, s.z), Point3());
}

Matrix3 TransMatrix(const Point3& p)
{
    Matrix3 m(true);
    m.row[3] = p;
    return m;
}

void PreRotateMatrix(Matrix3& m, const Quat& q)
{
    Matrix3 r(true);
    Inverse(q).MakeMatrix(r);
    m = r * m;
}

void ApplyScaling(Matrix3& m, const ScaleValue& s)
{
    // With unrotated axes the two turns below would cancel, so scaling the rows gives the same
    // matrix without their rounding.
    if (s.q.IsIdentity()) {
        m.PreScale(s.s);
        return;
    }
    Matrix3 axis(true), back(true);
    s.q.MakeMatrix(axis);
    Inverse(s.q).MakeMatrix(back);
    m = back * ScaleMatrix(s.s) * axis * m;
}

float Determinant(const Matrix3& m)
{
    return float(Det(Part3(m)));
}

void decomp_affine(const Matrix3& m, AffineParts* parts)
{
    if (!parts)
        return;
    M3 a = Part3(m);
    parts->t = m.row[3];
    parts->f = 1;
    // Negating all nine elements flips the sign of a 3x3 determinant, so what remains can hold a
    // proper rotation. diag(-1, 1, 1) becomes diag(1, -1, -1): f = -1, k = (1, 1, 1) and q a half
    // turn about X.
    if (Det(a) < 0) {
        parts->f = -1;
        for (auto& r : a.a)
            for (double& v : r)
                v = -v;
    }
    // Rows at right angles (within single precision): the stretch is
    // diagonal, the rotation the rows
    // made unit, which is what the polar decomposition below converges to.
    double length[3];
    for (int r = 0; r < 3; ++r)
        length[r] = std::sqrt(a.a[r][0] * a.a[r][0] + a.a[r][1] * a.a[r][1] + a.a[r][2] * a.a[r][2]);
    auto dot = [&](int i, int j) { return a.a[i][0] * a.a[j][0] + a.a[i][1] * a.a[j][1] + a.a[i][2] * a.a[j][2]; };
    bool square = length[0] > 0 && length[1] > 0 && length[2] > 0;
    // The limit is relative to the row lengths, so the test does not depend on the matrix's scale.
    // A zero row has already cleared square.
    for (int i = 0; i < 3 && square; ++i)
        for (int j = i + 1; j < 3 && square; ++j)
            square = std::fabs(dot(i, j)) <= 1e-6 * length[i] * length[j];
    if (square) {
        M3 unit;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                unit.a[r][c] = a.a[r][c] / length[r];
        parts->q = QuatOf(unit);
        parts->u = Quat();
        parts->k = Point3(length[0], length[1], length[2]);
        return;
    }
    // Polar decomposition a = stretch * rotation by averaging with the
    // inverse transpose.
    M3 rot = a;
    // Each pass turns every stretch factor x into (x + 1/x) / 2 and leaves the rotation as it is:
    // 4 goes to 2.125, then about 1.298, towards 1. With a determinant of 0 the loop ends at once,
    // and the check after it puts in the identity rotation.
    for (int i = 0; i < 100; ++i) {
        M3 inv;
        if (!Invert(rot, inv))
            break;
        M3 it = Transposed(inv), next;
        double change = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                next.a[r][c] = 0.5 * (rot.a[r][c] + it.a[r][c]);
                change += std::fabs(next.a[r][c] - rot.a[r][c]);
            }
        rot = next;
        if (change < 1e-14)
            break;
    }
    if (Det(rot) <= 0)
        rot = M3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // The transpose of a rotation is its inverse, so this takes rot off the right of a = stretch *
    // rot.
    M3 stretch = Mul(a, Transposed(rot));
    // Rounding leaves the two halves slightly different, while Jacobi reads only the upper element
    // of a pair and relies on symmetry.
    for (int r = 0; r < 3; ++r)
        for (int c = r + 1; c < 3; ++c)
            stretch.a[r][c] = stretch.a[c][r] = 0.5 * (stretch.a[r][c] + stretch.a[c][r]);
    M3 axes;
    double k[3];
    Jacobi(stretch, axes, k);
    // QuatOf needs a proper rotation. Negating an eigenvector does not alter the stretch, in which
    // it appears twice.
    if (Det(axes) < 0)
        for (double& v : axes.a[2])
            v = -v;
    parts->q = QuatOf(rot);
    parts->u = QuatOf(axes);
    parts->k = Point3(k[0], k[1], k[2]);
}

Matrix3 ComposeAffineParts(const AffineParts& parts)
{
    M3 axes = PartOf(parts.u);
    M3 scale{{{parts.k.x, 0, 0}, {0, parts.k.y, 0}, {0, 0, parts.k.z}}};
    M3 r = Mul(Mul(Mul(Transposed(axes), scale), axes), PartOf(parts.q));
    // The sign applies to the 3x3 part only, since decomp_affine stores the translation unnegated.
    for (auto& row : r.a)
        for (double& v : row)
            v *= parts.f;
    return FromPart3(r, parts.t);
}

void QuatToEuler(const Quat& q, float* angles)
{
    double e[3];
    // Goes through the matrix, which also makes the length of q irrelevant. angles must have room
    // for three floats.
    EulerOfPart(PartOf(q), e);
    for (int i = 0; i < 3; ++i)
        angles[i] = float(e[i]);
}

void EulerToQuat(const float* angles, Quat& q)
{
    q.SetEuler(angles[0], angles[1], angles[2]);
}

void MatrixToEuler(const Matrix3& m, float* angles)
{
    AffineParts parts;
    // Takes scale and shear out before the angles are read. For a mirroring matrix the angles are
    // those of -m's rotation.
    decomp_affine(m, &parts);
    QuatToEuler(parts.q, angles);
}

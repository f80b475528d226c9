#pragma once
// The host's single-precision math: points, quaternions, angle-axis
// rotations, 4x3 matrices with row vectors (translation in row 3), scale
// values and the affine decomposition.
//
// MakeMatrix(q) is the row-vector matrix of a quaternion's rotation, and
// products compose like those matrices (a * b turns by a, then by b); so
// SetEuler(x, y, z), MakeMatrix and a node's rotation controller all give
// Rx(x) Ry(y) Rz(z). PreRotateMatrix(m, q) is the one operation that reads
// a quaternion the other way round: it puts the rotation of Inverse(q) in
// front of m, so an object offset stored as Inverse(q) reads back as the
// rotation of q.

struct Point3
{
    float x = 0, y = 0, z = 0;

    Point3() = default;
    Point3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    Point3(double ax, double ay, double az) : x(float(ax)), y(float(ay)), z(float(az)) {}

    float& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    Point3 operator+(const Point3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    Point3 operator-(const Point3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    Point3 operator-() const { return {-x, -y, -z}; }
    Point3 operator*(float f) const { return {x * f, y * f, z * f}; }
    Point3 operator/(float f) const { return {x / f, y / f, z / f}; }
    Point3& operator+=(const Point3& b) { return *this = *this + b; }
    Point3& operator-=(const Point3& b) { return *this = *this - b; }
    Point3& operator*=(float f) { return *this = *this * f; }
    bool operator==(const Point3& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const Point3& b) const { return !(*this == b); }
    float Length() const;
    // This point scaled to length 1; a zero point stays zero.
    Point3 Normalize() const;
};

float Length(const Point3& p);
Point3 Normalize(const Point3& p);
float DotProd(const Point3& a, const Point3& b);
Point3 CrossProd(const Point3& a, const Point3& b);

struct Quat
{
    float x = 0, y = 0, z = 0, w = 1;

    Quat() = default;
    Quat(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    // Turns about X by x, then Y by y, then Z by z (radians).
    void SetEuler(float ex, float ey, float ez);
    void MakeMatrix(struct Matrix3& m) const;
    void Identity() { *this = Quat(); }
    bool IsIdentity() const { return x == 0 && y == 0 && z == 0 && w == 1; }
    void Normalize();
    // Turns by this, then by b.
    Quat operator*(const Quat& b) const;
    // The rotation that turns b into this: b * (this - b) == this.
    Quat operator-(const Quat& b) const;
    bool operator==(const Quat& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
};

Quat Inverse(const Quat& q);
Quat Conjugate(const Quat& q);
// Spherical interpolation along the shorter arc, u from 0 to 1.
Quat Slerp(const Quat& a, const Quat& b, float u);
Quat QuatFromMatrix(const struct Matrix3& m);

struct AngleAxis
{
    Point3 axis{0.0f, 0.0f, 1.0f};
    float angle = 0;  // radians

    AngleAxis() = default;
    AngleAxis(const Point3& ax, float a) : axis(ax), angle(a) {}
    explicit AngleAxis(const Quat& q);
};

Quat QuatFromAngleAxis(const AngleAxis& a);

// Three scale factors along the axes of a rotation.
struct ScaleValue
{
    Point3 s{1.0f, 1.0f, 1.0f};
    Quat q;

    ScaleValue() = default;
    explicit ScaleValue(const Point3& factors) : s(factors) {}
    ScaleValue(const Point3& factors, const Quat& axis) : s(factors), q(axis) {}
};

struct Matrix3
{
    Point3 row[4];

    // Identity when init is true, zero otherwise.
    explicit Matrix3(bool init = true);
    Matrix3(const Point3& r0, const Point3& r1, const Point3& r2, const Point3& r3);

    void IdentityMatrix();
    void Zero();
    bool IsIdentity(float tolerance = 0) const;
    Point3 GetRow(int i) const { return row[i & 3]; }
    void SetRow(int i, const Point3& p) { row[i & 3] = p; }
    Point3 GetTrans() const { return row[3]; }
    void SetTrans(const Point3& p) { row[3] = p; }
    void NoTrans() { row[3] = Point3(); }
    // Translation, rotation or scaling applied before what the matrix does.
    void PreTranslate(const Point3& p);
    void PreScale(const Point3& s);
    // Applied after what the matrix does.
    void Translate(const Point3& p);
    void Scale(const Point3& s);
    void RotateX(float angle);
    void RotateY(float angle);
    void RotateZ(float angle);
    Matrix3 operator*(const Matrix3& b) const;
    Matrix3& operator*=(const Matrix3& b) { return *this = *this * b; }
    // Row by row, within the tolerance.
    bool Equals(const Matrix3& b, float tolerance = 1e-6f) const;
    bool operator==(const Matrix3& b) const { return Equals(b, 0); }
};

// The point as a row vector times the matrix.
Point3 operator*(const Point3& p, const Matrix3& m);
// Rotation and scaling only.
Point3 VectorTransform(const Matrix3& m, const Point3& p);
// The inverse of the 4x3 affine matrix; a singular matrix gives the identity.
Matrix3 Inverse(const Matrix3& m);
Matrix3 RotateXMatrix(float angle);
Matrix3 RotateYMatrix(float angle);
Matrix3 RotateZMatrix(float angle);
Matrix3 ScaleMatrix(const Point3& s);
Matrix3 TransMatrix(const Point3& p);
// The rotation of Inverse(q), then m.
void PreRotateMatrix(Matrix3& m, const Quat& q);
// The scaling of s (factors along the axes of s.q), then m: like the other
// operations that build an object offset, it goes in front.
void ApplyScaling(Matrix3& m, const ScaleValue& s);
float Determinant(const Matrix3& m);

// m = f * stretch * rotation + translation, with the stretch
// MakeMatrix(Inverse(u)) * diag(k) * MakeMatrix(u); f is -1 when the
// matrix mirrors, and k is then what -m has.
struct AffineParts
{
    Point3 t;
    Quat q;
    Quat u;
    Point3 k{1.0f, 1.0f, 1.0f};
    float f = 1;
};

void decomp_affine(const Matrix3& m, AffineParts* parts);
Matrix3 ComposeAffineParts(const AffineParts& parts);

// XYZ Euler angles (radians) of a quaternion's rotation, and back.
void QuatToEuler(const Quat& q, float* angles);
void EulerToQuat(const float* angles, Quat& q);
// The XYZ Euler angles of a matrix's rotation part.
void MatrixToEuler(const Matrix3& m, float* angles);

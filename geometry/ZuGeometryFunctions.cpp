/*
 * Stateless vector, rotation, rectangle and polygon helpers working on caller-supplied arrays. The
 * look-at functions build on the others: one derives three axes with the normalize and cross
 * product helpers and rolls them through an Euler matrix, the other reads position and roll back
 * through the Euler conversion. Both Euler conversions share one angle convention, so a sign
 * changed in one must change in the other.
 */
#include "geometry/ZuGeometryFunctions.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

const double kDegreesToRadians = 0.017453292519943295;
const double kRadiansToDegrees = 57.29577951308232;

} // namespace

void NormalizeVector(double* out, const double* in, int count)
{
    double s = 0.0;
    for (int i = 0; i < count; ++i)
        s += in[i] * in[i];
    if (s == 0.0)
        return;
    double scale = 1.0 / std::sqrt(s);
    for (int i = 0; i < count; ++i)
        out[i] = scale * in[i];
}

void CrossProduct(double* out, const double* a, const double* b)
{
    // All three components are computed before the first write, so out may be a or b.
    double x = a[1] * b[2] - a[2] * b[1];
    double y = a[2] * b[0] - a[0] * b[2];
    double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void SetIdentityMatrix(double* m)
{
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1.0 : 0.0;
}

void MultiplyRotationMatrices(double* out, const double* second, const double* first)
{
    // Summed in a local array because out may be either factor; writing straight to it would feed
    // finished entries into later sums.
    double product[16];
    SetIdentityMatrix(product);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k)
                sum += first[4 * r + k] * second[4 * k + c];
            product[4 * r + c] = sum;
        }
    std::memcpy(out, product, sizeof product);
}

// The product Rx Ry Rz for row vectors. Angles (90, 0, 0) give row 1 = (0, 0, 1) and row 2 = (0,
// -1, 0): Y turns to Z.
void EulerAnglesToMatrix(double* m, const double* angles)
{
    double x = angles[0] * kDegreesToRadians;
    double y = angles[1] * kDegreesToRadians;
    double z = angles[2] * kDegreesToRadians;
    double cx = std::cos(x), sx = std::sin(x);
    double cy = std::cos(y), sy = std::sin(y);
    double cz = std::cos(z), sz = std::sin(z);
    const double rows[16] = {
        cz * cy,
        cy * sz,
        -sy,
        0.0,
        sy * sx * cz - cx * sz,
        sy * sx * sz + cx * cz,
        cy * sx,
        0.0,
        sx * sz + sy * cx * cz,
        sy * cx * sz - sx * cz,
        cx * cy,
        0.0,
        0.0,
        0.0,
        0.0,
        1.0,
    };
    std::memcpy(m, rows, sizeof rows);
}

void MatrixToEulerAngles(double* angles, const double* m)
{
    // m[2] is -sin y. Near 1 or -1, cos y vanishes and m[0], m[1], m[6] and m[10] no longer fix x
    // and z, so the whole turn goes to x. With x = 30 and z = 10 that gives 40 at y = -90 and 20
    // at y = 90. The bounds also keep asin within its domain.
    double a = m[2];
    double x, y, z;
    if (a >= 0.999999) {
        x = std::atan2(-m[9], -m[8]) * kRadiansToDegrees;
        y = -90.0;
        z = 0.0;
    } else if (a <= -0.999999) {
        x = std::atan2(m[4], m[5]) * kRadiansToDegrees;
        y = 90.0;
        z = 0.0;
    } else {
        x = std::atan2(m[6], m[10]) * kRadiansToDegrees;
        y = -std::asin(a) * kRadiansToDegrees;
        z = std::atan2(m[1], m[0]) * kRadiansToDegrees;
    }
    angles[0] = x;
    angles[1] = y;
    angles[2] = z;
}

void BuildLookAtMatrix(double* m, const double* eye, const double* target, double roll, const double* up)
{
    double axes[16];
    SetIdentityMatrix(axes);
    double* d = axes;
    double* u = axes + 4;
    double* s = axes + 8;
    for (int i = 0; i < 3; ++i)
        d[i] = target[i] - eye[i];
    NormalizeVector(d, d, 3);
    CrossProduct(s, d, up);
    NormalizeVector(s, s, 3);
    // s and d are perpendicular unit vectors here, so u needs no normalizing. This requires an up
    // that is not parallel to the view direction.
    CrossProduct(u, s, d);
    const double angles[3] = {roll, 0.0, 0.0};
    double rolled[16];
    EulerAnglesToMatrix(rolled, angles);
    // The roll comes first, about the local X axis, so row 0 stays the view direction. The product
    // fills all 16 entries, hence the translation is written afterwards.
    MultiplyRotationMatrices(m, axes, rolled);
    for (int i = 0; i < 3; ++i)
        m[12 + i] = eye[i];
}

void DecomposeLookAtMatrix(double* interest, double* roll, double* position, const double* m)
{
    double angles[3];
    MatrixToEulerAngles(angles, m);
    for (int i = 0; i < 3; ++i) {
        position[i] = m[12 + i];
        interest[i] = m[12 + i] + m[i];
    }
    *roll = angles[0];
}

void FitRectangle(double width, double height, double x, double y, double targetWidth, double targetHeight,
                  bool centre, bool fit, bool keepAspect, bool fill, double* outX, double* outY, double* outWidth,
                  double* outHeight)
{
    double w = width;
    double h = height;
    if (fit && !keepAspect) {
        w = targetWidth;
        h = targetHeight;
    } else if (fit && width != 0.0 && height != 0.0 && targetWidth != 0.0 && targetHeight != 0.0) {
        double r = width / height;
        double target = targetWidth / targetHeight;
        // Fitting 400 x 200 into 100 x 100 scales by 100 / 400 to 100 x 50; with fill it scales by
        // 100 / 200 to 200 x 100, and centring then moves x by -50.
        double scale = (!fill && r > target) || (fill && r < target) ? targetWidth / width : targetHeight / height;
        w = width * scale;
        h = height * scale;
    }
    *outWidth = w;
    *outHeight = h;
    *outX = centre ? x + (targetWidth - w) / 2.0 : x;
    *outY = centre ? y + (targetHeight - h) / 2.0 : y;
}

int BuildPolygonTriangleIndices(int* out, int vertexCount)
{
    long long total = PolygonTriangleIndexCount(vertexCount);
    if (total == 0 || total > INT_MAX)
        return 0;
    int triangles = vertexCount - 2;
    int written = 0;
    auto triangle = [&](int a, int b, int c) {
        out[3 * written] = a;
        out[3 * written + 1] = b;
        out[3 * written + 2] = c;
        ++written;
    };
    // Each later triangle shares the edge between front and back with the one before and keeps the
    // polygon's winding. Six vertices give (0,1,2), (2,3,0), (0,3,5), (3,4,5).
    triangle(0, 1, 2);
    int front = 2;
    int back = 0;
    int nextBack = vertexCount - 1;
    while (written < triangles) {
        triangle(front, front + 1, back);
        ++front;
        if (written == triangles)
            break;
        triangle(back, front, nextBack);
        back = nextBack;
        --nextBack;
    }
    return int(total);
}

} // namespace moxsdk_2005_08_beta1

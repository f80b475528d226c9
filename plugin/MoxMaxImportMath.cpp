/*
 * Works out the numbers of an import without touching the host: root conversion, aiming rotations,
 * sizes, progress and time. The functions keep no state between calls; results come back as return
 * values or through the caller's arrays. Input that would divide by zero or is not finite is
 * tested for and mostly answered with a neutral value, so callers need not check it first.
 */
#include "plugin/MoxMaxImportMath.h"

#include "base/ZuNameMap.h"
#include "base/ZuRotationOrder.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeVectorMath.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

const char kRootName[] = "Mox_Root";

// The range is checked before the cast, so a number from a file never becomes an enum value that
// does not exist.
ZuRotationOrder SourceOrder(int order)
{
    return ZuRotationOrder::FromNodeOrder(order >= eEulerXYZ && order <= eSphericXYZ ? ERotationOrder(order)
                                                                                      : eEulerXYZ);
}

}  // namespace

// The scale matrix is rebuilt on each call, but the conversion accumulates: two calls with a unit
// scale of 2 scale by 4. The caller must therefore set the conversion up before the first call.
void MultiplyConversionMatrix(double conversion[16], double rotation[16], double scale[16], double& rootAngleX,
                              double unitScale, bool zUp)
{
    ZugeMatrixIdentity(scale);
    scale[0] = scale[5] = scale[10] = unitScale;
    ZugeAffineMatrixMultiply(conversion, scale, conversion);
    if (zUp) {
        ZugeMatrixIdentity(rotation);
        ZugeEulerXYZToMatrix(rotation, 90.0, 0.0, 0.0);
        ZugeAffineMatrixMultiply(conversion, conversion, rotation);
        rootAngleX = 90.0 * kImportDegreesToRadians;
    }
}

// A conversion that scales by 2 is cancelled by a holder that scales by 0.5.
bool CancelsConversion(const double holderMatrix[16], const double conversion[16])
{
    double product[16];
    double identity[16];
    ZugeMatrixIdentity(product);
    ZugeAffineMatrixMultiply(product, conversion, holderMatrix);
    return ZugeAffineMatrixCompare(product, ZugeMatrixIdentity(identity), kRootMatrixTolerance) == 0;
}

// The correction is built as XYZ angles, while the post-rotation is read and written in the node's
// own order. With XYZ and no post-rotation, a light gets (90, 0, 0). The fourth component passes
// through unchanged.
ZugeTVector CorrectedPostRotation(bool camera, const ZugeTVector& post, int order)
{
    ZuRotationOrder source = SourceOrder(order);
    double correction[16];
    double postMatrix[16];
    double product[16];
    ZugeMatrixIdentity(correction);
    ZugeMatrixIdentity(postMatrix);
    ZugeMatrixIdentity(product);
    ZugeEulerXYZToMatrix(correction, camera ? 0.0 : 90.0, camera ? 90.0 : 0.0, 0.0);
    const double angles[3] = {post[0], post[1], post[2]};
    source.EulerToMatrix(postMatrix, angles);
    ZugeMatrixMultiplyRotation(product, postMatrix, correction);
    double euler[3];
    source.MatrixToEuler(euler, product);
    return ZugeTVector(euler[0], euler[1], euler[2], post[3]);
}

// The order is compared as it stands, so one out of range counts as different here although
// SourceOrder treats it as XYZ.
bool RotationSpaceDiffers(const ZugeTVector& pre, const ZugeTVector& post, int order)
{
    const double zero[3] = {0.0, 0.0, 0.0};
    const double preXyz[3] = {pre[0], pre[1], pre[2]};
    const double postXyz[3] = {post[0], post[1], post[2]};
    return ZugeTVectorCompare(preXyz, zero, 1e-6) != 0 || ZugeTVectorCompare(postXyz, zero, 1e-6) != 0 ||
           order != eEulerXYZ;
}

// A name held by three adjacent entries is reported twice, once for each equal pair.
void ForEachDuplicateName(const ZuNameMap& names, void (*found)(const char* name, void* context), void* context)
{
    int count = names.GetCount();
    const char* next = nullptr;
    if (count > 0)
        names.GetAt(0, &next);
    for (int i = 0; i + 1 < count; ++i) {
        const char* name = next;
        names.GetAt(i + 1, &next);
        if (name && next && std::strcmp(name, next) == 0 && std::strcmp(name, kRootName) != 0)
            found(name, context);
    }
}

double InverseScaleFactor(double s)
{
    return std::isfinite(s) && s != 0.0 ? 1.0 / s : 1.0;
}

// Size 100 with a product of 0.5 on each axis becomes 200, and a unit scale of 2 then makes it
// 100. The quotient is tested as well, because a tiny mean can overflow it.
double DummyBoxSize(double size, const ZugeTVector& inverseScaleProduct, double unitScale)
{
    double mean = (inverseScaleProduct[0] + inverseScaleProduct[1] + inverseScaleProduct[2]) * 0.3333333333333333;
    if (std::isfinite(mean) && mean != 0.0 && std::isfinite(size / mean))
        size = size / mean;
    return std::isfinite(unitScale) && unitScale != 0.0 ? size / unitScale : size;
}

double BoneLengthFromMean(const double mean[3], double width, double height)
{
    double fallback = width > height ? width : height;
    if (!std::isfinite(mean[0]) || !std::isfinite(mean[1]) || !std::isfinite(mean[2]))
        return fallback;
    // The limit of 0.0001 is on squares, so the mean may lie off the axis by 1% of X. (50, 0.2, 0)
    // gives 0.000016 and a length of 50; (50, 1, 0) gives 0.0004 and the fallback. A mean at or
    // behind the origin gets ratio 1, which also picks the fallback.
    double ratio = mean[0] > 0.0 ? (mean[2] * mean[2] + mean[1] * mean[1]) / (mean[0] * mean[0]) : 1.0;
    return ratio <= 0.0001 ? mean[0] : fallback;
}

int ProgressPercent(int counter, int count)
{
    if (count <= 0)
        return 0;
    float percent = float(counter) / float(count) * 100.0f;
    if (!(percent > 0.0f))
        return 0;
    return percent >= 100.0f ? 100 : int(percent);
}

int HostTicksFromTime(ZuTime time)
{
    // The product is taken in 128 bits because it could overflow 64. Half a second gives 2400
    // ticks; the int range ends after about 124 hours.
    __int128 ticks = __int128(time.Get()) * 4800 / ZuTimeTicksPerSecond;
    if (ticks > INT_MAX)
        return INT_MAX;
    if (ticks < INT_MIN)
        return INT_MIN;
    return int(ticks);
}

ZuTime TimeFromHostTicks(int ticks)
{
    return ZuTime(int64_t(__int128(ticks) * ZuTimeTicksPerSecond / 4800));
}

bool IsFiniteMatrix(const double m[16])
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i]))
            return false;
    return true;
}

}  // namespace moxsdk_2005_08_beta1

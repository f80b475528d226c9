/*
 * Gives the vector classes their methods by passing their component arrays to free functions over
 * raw doubles, or by short sums in place. ZugeTVector leaves w out of its measures and its
 * comparison, while ZugeVector4 includes it. The normalising methods change the object itself and
 * return it, so calls can be chained.
 */
#include "base/ZugeTVector.h"

#include <cmath>

#include "base/ZugeVectorMath.h"

namespace {
const double kVectorTolerance = 1e-6;
}

void ZugeTVector::Set(double x, double y, double z, double w)
{
    ZugeVector4Set(mV, x, y, z, w);
}

void ZugeTVector::CopyXYZ(const ZugeTVector& v)
{
    ZugeVector3Set(mV, v.mV[0], v.mV[1], v.mV[2]);
}

double ZugeTVector::DotProduct(const ZugeTVector& v) const
{
    return ZugeTVectorDot(mV, v.mV);
}

ZugeTVector ZugeTVector::CrossProduct(const ZugeTVector& v) const
{
    ZugeTVector result(0.0, 0.0, 0.0, 1.0);
    ZugeVector3Cross(result.mV, mV, v.mV);
    return result;
}

double ZugeTVector::Length() const
{
    return ZugeTVectorLength(mV);
}

double ZugeTVector::SquareLength() const
{
    return ZugeTVectorSquaredLength(mV);
}

double ZugeTVector::Distance(const ZugeTVector& v) const
{
    return ZugeTVectorDistance(mV, v.mV);
}

ZugeTVector& ZugeTVector::Normalize()
{
    // Source and destination are the same array, which works because the length and the quotients
    // are computed before anything is stored; w keeps its value.
    ZugeTVectorNormalize(mV, mV);
    return *this;
}

bool ZugeTVector::operator==(const ZugeTVector& v) const
{
    return ZugeTVectorCompare(mV, v.mV, kVectorTolerance) == 0;
}

void ZugeVector4::Set(double x, double y, double z, double w)
{
    ZugeVector4Set(mV, x, y, z, w);
}

double ZugeVector4::DotProduct(const ZugeVector4& v) const
{
    return mV[0] * v.mV[0] + mV[1] * v.mV[1] + mV[2] * v.mV[2] + mV[3] * v.mV[3];
}

double ZugeVector4::Length() const
{
    return std::sqrt(SquareLength());
}

double ZugeVector4::SquareLength() const
{
    return ZugeVector4SquaredLength(mV);
}

double ZugeVector4::Distance(const ZugeVector4& v) const
{
    // The difference includes w, so (0, 0, 0, 3) lies 3 away from the zero vector.
    return (*this - v).Length();
}

ZugeVector4& ZugeVector4::Normalize()
{
    ZugeVector4Normalize(mV, mV);
    return *this;
}

bool ZugeVector4::operator==(const ZugeVector4& v) const
{
    return ZugeVector4Compare(mV, v.mV, kVectorTolerance) == 0;
}

void ZugeTVector2::Set(double x, double y)
{
    mV[0] = x;
    mV[1] = y;
}

double ZugeTVector2::DotProduct(const ZugeTVector2& v) const
{
    return mV[0] * v.mV[0] + mV[1] * v.mV[1];
}

double ZugeTVector2::Length() const
{
    return ZugeLength2(mV[0], mV[1]);
}

double ZugeTVector2::SquareLength() const
{
    return DotProduct(*this);
}

double ZugeTVector2::Distance(const ZugeTVector2& v) const
{
    return (*this - v).Length();
}

ZugeTVector2& ZugeTVector2::Normalize()
{
    // For (3, 4) the length is 5, so both components are multiplied by 0.2, giving (0.6, 0.8).
    return *this *= 1.0 / Length();
}

bool ZugeTVector2::operator==(const ZugeTVector2& v) const
{
    return mV[0] == v.mV[0] && mV[1] == v.mV[1];
}

void ZugeVector3::Set(double x, double y, double z)
{
    ZugeVector3Set(mV, x, y, z);
}

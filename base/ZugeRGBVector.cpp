/*
 * Keeps colour components within [0, 1] by sending construction from numbers, Set and assignment
 * through one clamp, and compares colours exactly.
 */
#include "base/ZugeRGBVector.h"

namespace {

// A NaN fails both tests and is kept.
double ClampUnit(double c)
{
    if (c < 0.0) {
        return 0.0;
    }
    if (c > 1.0) {
        return 1.0;
    }
    return c;
}

bool AllEqual(const double* a, const double* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

} // namespace

void ZugeRGBVector::Set(double r, double g, double b, double a)
{
    mV[0] = ClampUnit(r);
    mV[1] = ClampUnit(g);
    mV[2] = ClampUnit(b);
    mV[3] = ClampUnit(a);
}

ZugeRGBVector& ZugeRGBVector::operator=(const ZugeRGBVector& other)
{
    // The source may have been changed through operator[], which does not clamp, so its values are
    // clamped again here.
    Set(other.mV[0], other.mV[1], other.mV[2], other.mV[3]);
    return *this;
}

bool ZugeRGBVector::IsValid() const
{
    for (double c : mV) {
        // Written as a negated range test so that a NaN is reported as invalid.
        if (!(c >= 0.0 && c <= 1.0)) {
            return false;
        }
    }
    return true;
}

bool ZugeRGBVector::operator==(const ZugeRGBVector& other) const
{
    return AllEqual(mV, other.mV);
}

bool ZugeRGBAVector::operator==(const ZugeRGBAVector& other) const
{
    return AllEqual(mV, other.mV);
}

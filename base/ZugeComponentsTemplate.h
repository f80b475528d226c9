/*
 * Gives small fixed-size vectors their arithmetic through a base class that knows its derived
 * type. Each compound operator hands a small function to Apply, which runs it over the components
 * in index order and returns the object as Derived. The binary operators run the compound one on a
 * copy, so the arithmetic itself is written once.
 */
#pragma once

// Storage and component-wise arithmetic shared by the small vector values.
// Derived is the value class, so every operator hands back that class.
template <class Derived, int N>
class ZugeComponentsTemplate
{
public:
    double& operator[](int i) { return mV[i]; }
    double operator[](int i) const { return mV[i]; }
    void SetAt(int i, double value) { mV[i] = value; }
    double GetAt(int i) const { return mV[i]; }
    // The pointer leads into the live object: writes through it change the vector, and it must not
    // outlive it.
    operator double*() { return mV; }
    operator const double*() const { return mV; }

    Derived& operator+=(double s) { return Apply([s](double& c, int) { c += s; }); }
    Derived& operator-=(double s) { return Apply([s](double& c, int) { c -= s; }); }
    Derived& operator*=(double s) { return Apply([s](double& c, int) { c *= s; }); }
    // Division multiplies by the reciprocal, as the library always has.
    Derived& operator/=(double s) { return *this *= 1.0 / s; }

    // v may be the object itself, since each step reads only the component it is about to write: v
    // += v doubles every component.
    Derived& operator+=(const Derived& v) { return Apply([&v](double& c, int i) { c += v.mV[i]; }); }
    Derived& operator-=(const Derived& v) { return Apply([&v](double& c, int i) { c -= v.mV[i]; }); }
    Derived& operator*=(const Derived& v) { return Apply([&v](double& c, int i) { c *= v.mV[i]; }); }
    // Divides directly instead of using a reciprocal, so dividing by (3, 3, 3) and by 3 may differ
    // in the last bit.
    Derived& operator/=(const Derived& v) { return Apply([&v](double& c, int i) { c /= v.mV[i]; }); }

    Derived operator+(double s) const { return Copy() += s; }
    Derived operator-(double s) const { return Copy() -= s; }
    Derived operator*(double s) const { return Copy() *= s; }
    Derived operator/(double s) const { return Copy() /= s; }
    Derived operator+(const Derived& v) const { return Copy() += v; }
    Derived operator-(const Derived& v) const { return Copy() -= v; }
    Derived operator*(const Derived& v) const { return Copy() *= v; }
    Derived operator/(const Derived& v) const { return Copy() /= v; }
    Derived operator-() const { return Copy() *= -1.0; }

protected:
    double mV[N] = {};

private:
    template <class F>
    Derived& Apply(F f)
    {
        // The cast below is valid only if Derived really inherits from this template instantiated
        // with Derived itself.
        for (int i = 0; i < N; ++i) {
            f(mV[i], i);
        }
        return static_cast<Derived&>(*this);
    }
    Derived Copy() const { return static_cast<const Derived&>(*this); }
};

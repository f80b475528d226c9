#pragma once

// A colour whose four components (red, green, blue, alpha) stay in [0, 1]:
// construction, Set and assignment clamp. Equality is exact.
class ZugeRGBVector
{
public:
    ZugeRGBVector() : mV{1.0, 1.0, 1.0, 1.0} {}
    ZugeRGBVector(double r, double g, double b, double a = 1.0) { Set(r, g, b, a); }
    ZugeRGBVector(const ZugeRGBVector& other) = default;

    void Set(double r, double g, double b, double a);
    ZugeRGBVector& operator=(const ZugeRGBVector& other);
    bool IsValid() const;

    double& operator[](int i) { return mV[i]; }
    double operator[](int i) const { return mV[i]; }
    operator double*() { return mV; }
    operator const double*() const { return mV; }

    bool operator==(const ZugeRGBVector& other) const;
    bool operator!=(const ZugeRGBVector& other) const { return !(*this == other); }

private:
    double mV[4];
};

// The colour-with-alpha property value: the same four doubles, unclamped.
class ZugeRGBAVector
{
public:
    ZugeRGBAVector() = default;
    ZugeRGBAVector(double r, double g, double b, double a) : mV{r, g, b, a} {}

    double& operator[](int i) { return mV[i]; }
    double operator[](int i) const { return mV[i]; }
    operator double*() { return mV; }
    operator const double*() const { return mV; }

    bool operator==(const ZugeRGBAVector& other) const;
    bool operator!=(const ZugeRGBAVector& other) const { return !(*this == other); }

private:
    double mV[4] = {};
};

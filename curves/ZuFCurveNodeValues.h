#pragma once

#include <new>

// A scratch array of doubles for the values of one node: small counts stay
// on the stack, larger ones take the heap. Data() is null when the heap
// refused; callers then write nothing.
class ZuFCurveNodeValues
{
public:
    static constexpr int kInline = 16;

    explicit ZuFCurveNodeValues(int count)
        : mData(count <= kInline ? mInline : new (std::nothrow) double[count > 0 ? count : 1]),
          mCount(count > 0 ? count : 0)
    {
        if (mData)
            for (int i = 0; i < mCount; ++i)
                mData[i] = 0.0;
    }
    ~ZuFCurveNodeValues()
    {
        if (mData != mInline)
            delete[] mData;
    }
    ZuFCurveNodeValues(const ZuFCurveNodeValues&) = delete;
    ZuFCurveNodeValues& operator=(const ZuFCurveNodeValues&) = delete;

    double* Data() { return mData; }
    const double* Data() const { return mData; }
    int Count() const { return mData ? mCount : 0; }
    double& operator[](int index) { return mData[index]; }

private:
    double mInline[kInline];
    double* mData;
    int mCount;
};

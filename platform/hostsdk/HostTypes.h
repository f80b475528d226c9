#pragma once
// Small value types of the host: ids, time, intervals, boxes, colours,
// host texts and tables.
#include "platform/hostsdk/HostMath.h"

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

// Host time in ticks, 4800 per second.
using HostTime = int;
constexpr HostTime TicksPerSecond = 4800;

using SuperClassId = unsigned long;

class ClassId
{
public:
    constexpr ClassId() = default;
    constexpr ClassId(unsigned long a, unsigned long b) : mA(a), mB(b) {}
    constexpr unsigned long PartA() const { return mA; }
    constexpr unsigned long PartB() const { return mB; }
    constexpr bool operator==(const ClassId& o) const { return mA == o.mA && mB == o.mB; }
    constexpr bool operator!=(const ClassId& o) const { return !(*this == o); }

private:
    unsigned long mA = 0, mB = 0;
};

// The id of a function interface, asked of the main interface or of an
// object.
class InterfaceId
{
public:
    constexpr InterfaceId() = default;
    constexpr InterfaceId(unsigned long a, unsigned long b) : mA(a), mB(b) {}
    constexpr unsigned long PartA() const { return mA; }
    constexpr unsigned long PartB() const { return mB; }
    constexpr bool operator==(const InterfaceId& o) const { return mA == o.mA && mB == o.mB; }
    constexpr bool operator!=(const InterfaceId& o) const { return !(*this == o); }

private:
    unsigned long mA = 0, mB = 0;
};

// An interval of host time, both ends included.
class Interval
{
public:
    constexpr Interval() = default;
    constexpr Interval(HostTime start, HostTime end) : mStart(start), mEnd(end) {}
    constexpr HostTime Start() const { return mStart; }
    constexpr HostTime End() const { return mEnd; }
    void Set(HostTime start, HostTime end)
    {
        mStart = start;
        mEnd = end;
    }
    void SetInfinite() { Set(INT_MIN, INT_MAX); }
    bool InInterval(HostTime t) const { return t >= mStart && t <= mEnd; }
    // The part both hold; an empty result has its start above its end.
    Interval& operator&=(const Interval& o)
    {
        if (o.mStart > mStart)
            mStart = o.mStart;
        if (o.mEnd < mEnd)
            mEnd = o.mEnd;
        return *this;
    }

private:
    HostTime mStart = 0, mEnd = 0;
};

inline constexpr Interval Forever()
{
    return Interval(INT_MIN, INT_MAX);
}

struct Box3
{
    Point3 pmin, pmax;

    Box3() = default;
    Box3(const Point3& lo, const Point3& hi) : pmin(lo), pmax(hi) {}
};

struct Color
{
    float r = 0, g = 0, b = 0;

    Color() = default;
    Color(float ar, float ag, float ab) : r(ar), g(ag), b(ab) {}
    Color(double ar, double ag, double ab) : r(float(ar)), g(float(ag)), b(float(ab)) {}
    explicit Color(const Point3& p) : r(p.x), g(p.y), b(p.z) {}
    Point3 ToPoint() const { return Point3(r, g, b); }
};

// The host's text: bytes with a terminating zero.
class CStr
{
public:
    CStr() = default;
    CStr(const char* text) : mText(text ? text : "") {}
    CStr(const std::string& text) : mText(text) {}
    const char* data() const { return mText.c_str(); }
    operator const char*() const { return mText.c_str(); }
    int Length() const { return int(mText.size()); }
    bool isNull() const { return mText.empty(); }
    CStr& operator=(const char* text)
    {
        mText = text ? text : "";
        return *this;
    }
    CStr& operator+=(const char* text)
    {
        mText += text ? text : "";
        return *this;
    }
    bool operator==(const CStr& o) const { return mText == o.mText; }
    const std::string& Text() const { return mText; }

private:
    std::string mText;
};

// Frees memory the host allocated for a table.
void zfree(void* block);

// A table of plain values, grown through the host's allocator. A count that
// does not fit the host's int counts, or a failed allocation, leaves the
// table as it was and answers -1 (SetCount: false).
template <class T>
class Tab
{
public:
    Tab() = default;
    Tab(const Tab& o) { *this = o; }
    Tab& operator=(const Tab& o)
    {
        if (this != &o && SetCount(o.mCount))
            if (o.mCount)
                std::memcpy(mData, o.mData, sizeof(T) * std::size_t(o.mCount));
        return *this;
    }
    ~Tab() { zfree(mData); }

    int Count() const { return mCount; }
    T* Addr(int i) { return i >= 0 && i < mCount ? mData + i : nullptr; }
    const T* Addr(int i) const { return i >= 0 && i < mCount ? mData + i : nullptr; }
    T& operator[](int i) { return mData[i]; }
    const T& operator[](int i) const { return mData[i]; }
    bool SetCount(int n)
    {
        if (n < 0 || !Reserve(n))
            return false;
        mCount = n;
        return true;
    }
    void ZeroCount() { mCount = 0; }
    // Appends count values; answers the position of the first.
    int Append(int count, const T* values)
    {
        if (count < 0 || mCount > INT_MAX - count || !Reserve(mCount + count))
            return -1;
        int at = mCount;
        if (count)
            std::memcpy(mData + at, values, sizeof(T) * std::size_t(count));
        mCount += count;
        return at;
    }
    void Delete(int start, int count)
    {
        if (start < 0 || count <= 0 || start >= mCount)
            return;
        if (count > mCount - start)
            count = mCount - start;
        std::memmove(mData + start, mData + start + count, sizeof(T) * std::size_t(mCount - start - count));
        mCount -= count;
    }
    void Free()
    {
        zfree(mData);
        mData = nullptr;
        mCount = mAllocated = 0;
    }

private:
    bool Reserve(int n)
    {
        if (n <= mAllocated)
            return true;
        int grown = mAllocated > INT_MAX / 2 ? INT_MAX : mAllocated * 2;
        if (grown < n)
            grown = n;
        if (std::size_t(grown) > (std::size_t(1) << 28) / sizeof(T))
            return false;
        void* block = std::realloc(mData, sizeof(T) * std::size_t(grown));
        if (!block)
            return false;
        mData = static_cast<T*>(block);
        mAllocated = grown;
        return true;
    }

    T* mData = nullptr;
    int mCount = 0;
    int mAllocated = 0;
};

// Opaque handles of the windowing layer and of loaded modules.
struct HostWindow;
using WindowHandle = HostWindow*;
struct HostModule;
using ModuleHandle = HostModule*;

// Debug output; the stand-in keeps it for the dump's listener section.
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

#pragma once

#include "curves/ZuFCurve.h"

#include <initializer_list>
#include <string>
#include <vector>

// Builders and recorders shared by the curve tests.
namespace curvetest {

using Key = ZuFCurveKey;

inline ZuTime Sec(double seconds)
{
    ZuTime t;
    t.SetFromSeconds(seconds);
    return t;
}

struct Point
{
    double seconds;
    float value;
};

// Keys of one kind at the given times; user keys get slopes 0.
inline void Fill(ZuFCurve& curve, std::initializer_list<Point> points, int interpolation = Key::eInterpolationCubic,
                 int tangentMode = Key::eTangentAuto)
{
    curve.KeyClear();
    curve.ResizeKeyBuffer(int(points.size()));
    int i = 0;
    for (const Point& p : points) {
        curve.KeySet(i, Sec(p.seconds), p.value, interpolation, tangentMode, 0.0f, 0.0f, 0, Key::kDefaultWeightValue,
                     Key::kDefaultWeightValue, 0.0f, 0.0f);
        ++i;
    }
}

inline std::vector<double> KeySeconds(const ZuFCurve& curve)
{
    std::vector<double> seconds;
    for (int k = 0; k < curve.KeyGetCount(); ++k)
        seconds.push_back(curve.KeyGetTime(k).ToSeconds());
    return seconds;
}

inline std::vector<float> KeyValues(const ZuFCurve& curve)
{
    std::vector<float> values;
    for (int k = 0; k < curve.KeyGetCount(); ++k)
        values.push_back(curve.KeyGetValue(k));
    return values;
}

// Sets a TCB key in place.
inline void MakeTCB(ZuFCurve& curve, int k, float tension, float continuity, float bias)
{
    curve.KeySetTCB(k, curve.KeyGetTime(k), curve.KeyGetValue(k), tension, continuity, bias);
}

// Records every announcement a curve makes. It may outlive its curves or
// be destroyed before them: it leaves the curves still attached.
struct EventLog
{
    struct Entry
    {
        int type;
        int first;
        int last;
        int count;
    };
    std::vector<Entry> entries;
    std::vector<ZuFCurve*> curves;

    EventLog() = default;
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;
    ~EventLog()
    {
        for (ZuFCurve* curve : curves)
            curve->RemoveCallback(Record, this);
    }

    static void Record(ZuFCurve* curve, ZuFCurveEvent* event, void* object)
    {
        auto* self = static_cast<EventLog*>(object);
        self->entries.push_back({event->mType, event->mFirstIndex, event->mLastIndex, event->mEventCount});
        if (event->mType & ZuFCurveEvent::eDestroyed)
            std::erase(self->curves, curve);
    }
    void Attach(ZuFCurve& curve)
    {
        curve.AddCallback(Record, this);
        curves.push_back(&curve);
    }
    void Detach(ZuFCurve& curve)
    {
        curve.RemoveCallback(Record, this);
        std::erase(curves, &curve);
    }
    void Clear() { entries.clear(); }
};

} // namespace curvetest

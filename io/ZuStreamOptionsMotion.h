#pragma once

#include "base/ZuString.h"
#include "base/ZuTime.h"
#include "io/ZuStreamOptions.h"

namespace moxsdk_2005_08_beta1 {

// The options of the motion-capture readers and writers: the time range and
// rate of the motion, eighteen numbered options (-1 when not set; on when
// 1), and an object a skeleton read hands on to a following motion read.
class ZuStreamOptionsMotion : public ZuStreamOptions
{
public:
    static constexpr int OptionCount = 18;

    ZU_CLASS(ZuStreamOptionsMotion, ZuStreamOptions)

    // Null without memory.
    static ZuStreamOptionsMotion* Create();

    // Text empty, start and frame count 0, the global time mode and its
    // rate, every option -1; an owned attached object is destroyed.
    void Reset() override;
    // Everything but the ownership: the copy never owns the attached object.
    void CopyFrom(const ZuStreamOptionsMotion& other);

    void SetText(const ZuString& text) { m_text = text; }
    ZuString GetText() const { return m_text; }
    void SetStart(ZuTime start) { m_start = start; }
    ZuTime GetStart() const { return m_start; }
    // A negative count is stored as 0.
    void SetFrameCount(int count) { m_frameCount = count < 0 ? 0 : count; }
    int GetFrameCount() const { return m_frameCount; }
    // A mode sets the rate; mode 0 with a rate takes the first mode within
    // 0.001 of it (0 when none is) and keeps the rate; both 0 give the
    // global mode and its rate.
    void SetFrameRate(int timeMode, double rate);
    int GetTimeMode() const { return m_timeMode; }
    double GetFrameRate() const { return m_frameRate; }
    // One frame of the mode, or 1 / rate seconds in mode 0.
    ZuTime GetFramePeriod() const;
    // The rate, start and frame count of the other: a motion's own header
    // in options that hold what an earlier read left.
    void SetFramesFrom(const ZuStreamOptionsMotion& other)
    {
        SetFrameRate(other.m_timeMode, other.m_frameRate);
        m_start = other.m_start;
        m_frameCount = other.m_frameCount;
    }

    // A different object replaces the one held, which is destroyed first
    // when owned; the same object again changes nothing.
    void SetAttachedObject(ZuObject* object, bool owned);
    ZuObject* GetAttachedObject() const { return m_attached; }
    bool OwnsAttachedObject() const { return m_ownsAttached; }

    // Outside 0 to 17 the setter changes nothing, the getter answers -1
    // and the name is empty.
    int SetOption(int index, int value);
    int GetOption(int index) const;
    static ZuString GetOptionName(int index);

protected:
    ZuStreamOptionsMotion();
    ~ZuStreamOptionsMotion() override;

private:
    void ReleaseAttachedObject();

    ZuString m_text;
    ZuTime m_start;
    int m_frameCount;
    int m_timeMode;
    double m_frameRate;
    ZuObject* m_attached;
    bool m_ownsAttached;
    int m_options[OptionCount];
};

}  // namespace moxsdk_2005_08_beta1

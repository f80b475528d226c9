/*
 * Sets up the export side of the converter without a running import step. ExportTest builds on
 * StepsTest: it takes the manager and the warning object from the import object there, creates a
 * converter on them and opens a progress display that TearDown closes again. The free functions
 * create host controllers filled from key tables, and the two controller classes give the
 * converter something with no keys or no sub-controllers to read. Scene curves that receive
 * exported keys are owned by the fixture through scratch.
 */
#pragma once
// The export direction in process: a converter over the stand-in host,
// host controllers with hand-written keys, and a progress display open as
// the converter's caller would hold it.
#include "CurveKeysFixture.h"
#include "ImportStepsFixture.h"

#include "plugin/MoxMaxAnimationConverter.h"
#include "plugin/MoxMaxImportMath.h"
#include "plugin/MoxMaxMoxSdkManager.h"
#include "plugin/MoxMaxNode.h"
#include "platform/hostsdk/Controllers.h"
#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostKeys.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace exporttest {

using namespace stepstest;
using namespace curvekeys;

constexpr unsigned long TangentFlags(int in, int out)
{
    // Packs the incoming type from bit 7 and the outgoing type from bit 10: TangentFlags(2, 1) is
    // 256 + 1024 = 1280.
    return (unsigned long)(in << 7 | out << 10);
}

// A float controller of one value without key control.
class UnkeyedFloat : public Controller
{
public:
    // The class and value type say float, yet the class does not derive from KeyController, so a
    // dynamic_cast to that type yields null.
    explicit UnkeyedFloat(float value = 0.0f)
        : Controller(hostid::FloatController, ClassId(0x7E57, 1), ValueType::Float, "unkeyed float"), mValue(value)
    {
    }

protected:
    void Evaluate(HostTime, ValueBox& out, Interval&) override { out.f = mValue; }
    void Assign(HostTime, const ValueBox&) override {}

private:
    float mValue;
};

// A transform controller without position, rotation or scale controllers.
class BareTransform : public Controller
{
public:
    BareTransform() : Controller(hostid::TransformController, ClassId(0x7E57, 2), ValueType::Transform, "bare") {}

protected:
    void Evaluate(HostTime, ValueBox&, Interval&) override {}
    void Assign(HostTime, const ValueBox&) override {}
    // Identity for whatever time is asked, which leaves the validity interval as the caller passed
    // it.
    Matrix3 EvaluateLocal(HostTime, Interval&) override { return Matrix3(true); }
};

struct HostBezierKey
{
    HostTime time;
    float value;
    // Slopes count per tick, not per second: with 4800 ticks to a second, a rise of 1 per second
    // is written 1 / 4800.
    float in = 0, out = 0;  // per host tick
    unsigned long flags = TangentFlags(kTangentCustom, kTangentCustom);
    float inLength = 0.3333f, outLength = 0.3333f;
};

inline KeyController* BezierFloat(const std::vector<HostBezierKey>& keys)
{
    auto* c = dynamic_cast<KeyController*>(NewController(hostid::FloatController, hostid::BezierFloat));
    // The key count comes first, so that SetKey below replaces keys that already exist.
    c->SetNumKeys(int(keys.size()));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        IBezFloatKey key;
        key.time = keys[i].time;
        key.value = keys[i].value;
        key.inTangent = keys[i].in;
        key.outTangent = keys[i].out;
        key.flags = keys[i].flags;
        key.inLength = keys[i].inLength;
        key.outLength = keys[i].outLength;
        c->SetKey(int(i), &key);
    }
    return c;
}

// Euler angles in radians at each time.
inline KeyController* LinearRotation(const std::vector<std::pair<HostTime, Point3>>& keys)
{
    auto* c = dynamic_cast<KeyController*>(NewController(hostid::RotationController, hostid::LinearRotation));
    c->SetNumKeys(int(keys.size()));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ILinRotKey key;
        key.time = keys[i].first;
        // Each key holds a quaternion made from the three angles, so the angles themselves, and
        // full turns in them, are not kept.
        key.value.SetEuler(keys[i].second.x, keys[i].second.y, keys[i].second.z);
        c->SetKey(int(i), &key);
    }
    return c;
}

inline ZuTime HostSeconds(HostTime ticks)
{
    return TimeFromHostTicks(ticks);
}

class ExportTest : public StepsTest
{
protected:
    void SetUp() override
    {
        // The base goes first: it resets the host and creates the import object whose manager and
        // warning the converter is given below.
        StepsTest::SetUp();
        GetUserParams().ResetExportDefaults();
        GetUserParams().SetText(eParamExportSamplingRate, "30.0");
        GetUserParams().SetBool(eParamExportApplyCstKeyRed, false);
        converter = std::make_unique<MoxMaxAnimationConverter>(GetCOREInterface(), &import->GetManager(),
                                                               import->Warning());
        OpenDisplay();
    }
    // A fresh host with the display open again.
    void ResetHost()
    {
        // The open display is closed before the reset and a new one started after it, so the
        // ProgressEnd in TearDown still has its partner.
        GetCOREInterface()->ProgressEnd();
        sbhost::Reset();
        OpenDisplay();
    }
    static void OpenDisplay()
    {
        HostCore::Get().BeginImport("export", true);
        GetCOREInterface()->ProgressStart("export", true, nullptr, nullptr);
    }
    void TearDown() override
    {
        // Order matters here. The display closes while the host still has it, the converter goes
        // before the import object whose manager it was given, and the faults are read before the
        // base resets the host. The front() call runs only if the list is not empty, because the
        // message is built on failure.
        GetCOREInterface()->ProgressEnd();
        converter.reset();
        GetUserParams().ResetExportDefaults();
        EXPECT_TRUE(sbhost::Faults().empty()) << sbhost::Faults().front();
        StepsTest::TearDown();
    }
    HostNode* Dummy(const char* name)
    {
        Host(std::string("node \"") + name + "\" object dummy\n");
        return Node(name);
    }
    ZuFCurve* Curve()
    {
        // scratch owns the curve. The returned pointer stays good as the vector grows, because
        // growth moves the owners and not the curves.
        scratch.push_back(MakeCurve({}));
        return scratch.back().get();
    }
    void Curves(ZuFCurve* out[], int count)
    {
        for (int i = 0; i < count; ++i)
            out[i] = Curve();
    }

    std::unique_ptr<MoxMaxAnimationConverter> converter;
    std::vector<CurvePtr> scratch;
};

}  // namespace exporttest

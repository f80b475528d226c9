// Transform controllers and key transfer: classification, the filters, the
// resampling and what reaches the stand-in's controllers.
#include "ImportStepsFixture.h"

#include "CurveKeysFixture.h"

#include "plugin/MoxMaxAnimationConverter.h"
#include "plugin/MoxMaxChannel.h"
#include "plugin/MoxMaxHostHelpers.h"
#include "platform/hostsdk/Controllers.h"
#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostIds.h"
#include "scene/ZuMoxTakeNode.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace stepstest;
using namespace curvekeys;
using Key = ZuFCurveKey;

// Drives a converter directly, without running the import steps. A bare scene node supplies the
// take whose curves the rotation, position and scale tests fill.
class TransferTest : public StepsTest
{
protected:
    void SetUp() override
    {
        StepsTest::SetUp();
        GetUserParams().SetText(eParamExportSamplingRate, "30.0");
        // Built after the base SetUp, because it takes its manager and warning from the import
        // object created there.
        converter = std::make_unique<MoxMaxAnimationConverter>(GetCOREInterface(), &import->GetManager(),
                                                               import->Warning());
        node = Add("N");
        take = node->GetDefaultTakeNode();
    }
    void TearDown() override
    {
        // The converter goes before the import object whose manager it was given. The rate is put
        // back because several tests change it.
        converter.reset();
        GetUserParams().SetText(eParamExportSamplingRate, "30.0");
        StepsTest::TearDown();
    }
    HostNode* HostWithTransform(const char* name, const std::string& extra = "")
    {
        // extra carries further scene lines about the same node, such as a Biped part or a refusal
        // to change controllers.
        Host(std::string("node \"") + name + "\" object dummy\n" + extra);
        return Node(name);
    }
    static KeyController* Track(Controller* xyz, int axis)
    {
        Controller* c = axis == 0 ? xyz->GetXController() : axis == 1 ? xyz->GetYController() : xyz->GetZController();
        return dynamic_cast<KeyController*>(c);
    }
    ZuFCurve* Scratch(const std::vector<KeySpec>& keys)
    {
        // The curve lives as long as the fixture. Its pointer stays good when scratch grows, since
        // only the owners move.
        scratch.push_back(MakeCurve(keys));
        return scratch.back().get();
    }

    std::unique_ptr<MoxMaxAnimationConverter> converter;
    ZuMoxNode* node = nullptr;
    ZuMoxTakeNode* take = nullptr;
    std::vector<CurvePtr> scratch;
};

// ClassifyInterpolation answers 0 if one treatment fits the whole vector, 2 if the axes must be
// handled apart and 1 if there are no keys. The type is passed back through the first argument.
TEST_F(TransferTest, ClassifiesTheThreeCurves)
{
    std::vector<KeySpec> cubic = {{0.0, 1.0f}, {1.0, 2.0f}};
    std::vector<KeySpec> linear = {{0.0, 1.0f, kLinear}, {1.0, 2.0f, kLinear}};
    std::vector<KeySpec> constant = {{0.0, 1.0f, kConstant}};
    // One linear and one cubic key in the same curve; the reported type is then both bits
    // together.
    std::vector<KeySpec> mixed = {{0.0, 1.0f, kLinear}, {1.0, 2.0f}};
    // Two rows with equal mixtures differ: three mixed curves give 2, but a single keyed one gives
    // 0, as there is nothing it could disagree with. A null curve counts like one without keys.
    struct Row
    {
        const char* name;
        std::vector<KeySpec> x, y, z;
        bool nullY;
        int result, type;
    } rows[] = {
        {"three cubic", cubic, cubic, cubic, false, 0, kCubic},
        {"three linear", linear, linear, linear, false, 0, kLinear},
        {"three constant", constant, constant, constant, false, 0, kConstant},
        {"different kinds", cubic, linear, cubic, false, 2, kCubic},
        {"three mixed", mixed, mixed, mixed, false, 2, kLinear | kCubic},
        {"one keyed", {}, linear, {}, false, 0, kLinear},
        {"one keyed mixed", {}, {}, mixed, false, 0, kLinear | kCubic},
        {"two keyed", cubic, {}, cubic, false, 2, kCubic},
        {"none", {}, {}, {}, false, 1, -1},
        {"null curve", cubic, {}, cubic, true, 2, kCubic},
        {"null with one keyed", {}, {}, linear, true, 0, kLinear},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ZuFCurve* curves[3] = {Scratch(row.x), row.nullY ? nullptr : Scratch(row.y), Scratch(row.z)};
        // Starting from -1 shows that the type is left alone when nothing is keyed.
        int type = -1;
        EXPECT_EQ(converter->ClassifyInterpolation(type, curves), row.result);
        EXPECT_EQ(type, row.type);
    }
    ZuFCurve* none[3] = {nullptr, nullptr, nullptr};
    int type = -1;
    EXPECT_EQ(converter->ClassifyInterpolation(type, none), 1);
}

// TransferCurve multiplies the scene's curve itself before writing the keys, so a factor very
// close to 1 must not touch it at all.
TEST_F(TransferTest, TransferScalesOutsideTheFactorBand)
{
    HostNode* host = HostWithTransform("H");
    converter->ReplacePositionController(host->GetTMController());
    Controller* x = host->GetTMController()->GetPositionController()->GetXController();
    ZuFCurve* curve = Scratch({{0.0, 3.0f}, {1.0, 5.0f}});
    curve->SetDefaultValue(3.0f);
    // The stamp reveals a write even if the values came out the same.
    int stamp = curve->GetUpdateStamp();
    // These factors lie 2^-52 above and below 1, the kind of difference that rounding leaves
    // behind.
    converter->TransferCurve(curve, x, 1.0000000000000002);
    converter->TransferCurve(curve, x, 0.9999999999999998);
    EXPECT_EQ(curve->GetUpdateStamp(), stamp);
    converter->TransferCurve(curve, x, 2.0);
    // Key and default value are both scaled in place: 5 becomes 10 and 3 becomes 6. A second
    // transfer with the same factor would double them again.
    EXPECT_EQ(curve->KeyGetValue(1), 10.0f);
    EXPECT_EQ(curve->GetValue(), 6.0f);
    ASSERT_EQ(dynamic_cast<KeyController*>(x)->Keys().size(), 2u);
    EXPECT_EQ(dynamic_cast<KeyController*>(x)->Keys()[1].value.f, 10.0f);
    EXPECT_EQ(dynamic_cast<KeyController*>(x)->Keys()[1].time, 4800);

    // A keyless curve clears the controller; a null one leaves it.
    converter->TransferCurve(nullptr, x, 1.0);
    EXPECT_EQ(dynamic_cast<KeyController*>(x)->Keys().size(), 2u);
    converter->TransferCurve(Scratch({}), x, 1.0);
    EXPECT_TRUE(dynamic_cast<KeyController*>(x)->Keys().empty());
}

// Samples sit on multiples of the period, 4800 / 30 = 160 ticks, beginning at the last multiple
// not after the first key.
TEST_F(TransferTest, LinearCurvesAreResampledFromTheGridBelowTheirFirstKey)
{
    struct Row
    {
        double first;
        int count, firstTick;
    } rows[] = {{0.11, 28, 480}, {-0.11, 35, -640}, {0.0, 31, 0}, {1.0, 1, 4800}};
    // 0.11 s is tick 528, which goes down to 480, and (4800 - 480) / 160 + 1 is 28. -0.11 s is
    // tick -528, which goes down to -640 and not up to -480, giving 35. Two keys at the same
    // second leave one sample.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.first);
        // The line rises by 1 per second from the first key, so the value expected at t is simply
        // t minus the first key's time.
        ZuFCurve* curve = Scratch({{row.first, 0.0f, kLinear}, {1.0, float(1.0 - row.first), kLinear}});
        KeyController* c = dynamic_cast<KeyController*>(NewController(hostid::FloatController, hostid::BezierFloat));
        converter->TransferCurve(curve, c, 1.0);
        const auto& keys = c->Keys();
        ASSERT_EQ(int(keys.size()), row.count);
        for (int i = 0; i < row.count; ++i) {
            EXPECT_EQ(keys[std::size_t(i)].time, row.firstTick + 160 * i) << i;
            EXPECT_EQ(keys[std::size_t(i)].flags, 0u);
            double t = (row.firstTick + 160 * i) / 4800.0;
            // A sample before the first key takes that key's value, here 0.
            EXPECT_NEAR(keys[std::size_t(i)].value.f, t < row.first ? 0.0 : t - row.first, 1e-5) << i;
        }
    }
}

// The count is checked before the controller is touched, so a refusal leaves its old keys in
// place.
TEST_F(TransferTest, SampleCountsBeyondReasonAreRefusedAndReported)
{
    struct Row
    {
        const char* rate;
        double span;
    } rows[] = {{"1e12", 1.0}, {"1000", 10 * 86400.0}};
    // The first row asks for about 10^12 samples. The second has an ordinary rate but ten days of
    // time: 864,000 s times 1000 is 864 million.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rate);
        GetUserParams().SetText(eParamExportSamplingRate, row.rate);
        KeyController* c = dynamic_cast<KeyController*>(NewController(hostid::FloatController, hostid::BezierFloat));
        // A key that is there beforehand shows that the refused call did not clear the track.
        c->SetNumKeys(1);
        IBezFloatKey kept;
        kept.value = 1.0f;
        c->SetKey(0, &kept);
        ZuFCurve* curve = Scratch({{0.0, 0.0f, kLinear}, {row.span, 1.0f, kLinear}});
        MoxMaxChannelBezierFloat channel(c);
        EXPECT_FALSE(converter->WriteResampledKeys(curve, &channel));
        EXPECT_EQ(c->Keys().size(), 1u);
    }
    // A period of zero would mean a division by zero; -1 is the answer for a count that cannot be
    // used.
    EXPECT_EQ(MoxMaxAnimationConverter::CountSamples(ZuTime(0), ZuTime(10), ZuTime(0)), -1);
    // The span between the two infinite times is too long to be counted in single ticks.
    EXPECT_EQ(MoxMaxAnimationConverter::CountSamples(ZuTimeMinusInfinite, ZuTimeInfinite, ZuTime(1)), -1);
    // Both ends count: 0, 5 and 10.
    EXPECT_EQ(MoxMaxAnimationConverter::CountSamples(ZuTime(0), ZuTime(10), ZuTime(5)), 3);
    // Rounding goes towards the past for negative times as well. Integer division would turn -1
    // into 0, which lies after the key.
    EXPECT_EQ(MoxMaxAnimationConverter::FloorToPeriod(ZuTime(-1), ZuTime(5)), ZuTime(-5));
    EXPECT_EQ(MoxMaxAnimationConverter::FloorToPeriod(ZuTime(7), ZuTime(5)), ZuTime(5));
    // The next lower multiple of 10 would be below the smallest 64-bit value, so the result stops
    // at that value.
    EXPECT_EQ(MoxMaxAnimationConverter::FloorToPeriod(ZuTime(INT64_MIN + 1), ZuTime(10)), ZuTime(INT64_MIN));

}

TEST_F(TransferTest, KeysAtTheEndsOfTimeAndNotANumber)
{
    KeyController* c = dynamic_cast<KeyController*>(NewController(hostid::FloatController, hostid::BezierFloat));
    ZuFCurve* curve = Scratch({{0.0, NAN}, {1.0, 2.0f}, {2.0, INFINITY}});
    // The infinite times are set afterwards, because KeySpec gives its times in seconds.
    curve->KeySetTime(0, ZuTimeMinusInfinite);
    curve->KeySetTime(2, ZuTimeInfinite);
    converter->TransferCurve(curve, c, 1.0);
    ASSERT_EQ(c->Keys().size(), 3u);
    // Times too large for a host tick stop at the ends of the int range instead of wrapping round.
    EXPECT_EQ(c->Keys()[0].time, INT_MIN);
    // The value goes through unchanged. NaN is not equal to itself, hence isnan.
    EXPECT_TRUE(std::isnan(c->Keys()[0].value.f));
    EXPECT_EQ(c->Keys()[1].time, 4800);
    EXPECT_EQ(c->Keys()[2].time, INT_MAX);

    // Linear keys over the whole time line are too many samples.
    KeyController* linear = dynamic_cast<KeyController*>(NewController(hostid::FloatController, hostid::BezierFloat));
    ZuFCurve* wide = Scratch({{0.0, 0.0f, kLinear}, {1.0, 1.0f, kLinear}});
    wide->KeySetTime(0, ZuTimeMinusInfinite);
    wide->KeySetTime(1, ZuTimeInfinite);
    MoxMaxChannelBezierFloat channel(linear);
    EXPECT_FALSE(converter->WriteResampledKeys(wide, &channel));
    EXPECT_TRUE(linear->Keys().empty());
}

// If the host refuses the Euler controller, three angle curves have to go into one quaternion
// track, with a key built from the three angles at each sample.
TEST_F(TransferTest, MixedRotationIntoAKeptQuaternionController)
{
    HostNode* host = HostWithTransform("R");
    Controller* tm = host->GetTMController();
    Controller* bezier = NewController(hostid::RotationController, hostid::BezierRotation);
    ASSERT_TRUE(tm->SetRotationController(bezier));
    // Set after the Bezier controller is in, so the replacement below fails and that controller
    // stays.
    dynamic_cast<TransformController*>(tm)->SetRefuseControllers(true);
    converter->ReplaceRotationController(tm);
    ASSERT_EQ(tm->GetRotationController(), bezier);

    // The resampling seen here then comes from the mixed interpolation and not from unrolling.
    GetUserParams().SetBool(eParamImportApplyUnroll, false);
    SetKeys(*take->GetTransformRX(), {{0.0, 0.0f}, {0.5, 45.0f, kLinear}, {1.0, 90.0f}});
    EXPECT_EQ(converter->ImportRotationKeys(tm, take), 1);
    const auto& keys = dynamic_cast<KeyController*>(bezier)->Keys();
    // The middle key is linear and its neighbours cubic, so the second is sampled at 30 a second:
    // 31 keys and not 3.
    ASSERT_EQ(keys.size(), 31u);
    EXPECT_EQ(keys[30].time, 4800);
    // SetEuler expects radians, so the 90 degrees of the last key are converted by hand.
    Quat expected;
    expected.SetEuler(float(90.0f * 0.017453292519943295), 0.0f, 0.0f);
    EXPECT_NEAR(keys[30].value.q.x, expected.x, 1e-6);
    EXPECT_NEAR(keys[30].value.q.w, expected.w, 1e-6);

    // A last key off the grid keeps its pose: 0, 1/30 s, then the key.
    SetKeys(*take->GetTransformRX(), {{0.0, 0.0f}, {0.025, 15.0f, kLinear}, {0.05, 30.0f}});
    EXPECT_EQ(converter->ImportRotationKeys(tm, take), 1);
    const auto& offGrid = dynamic_cast<KeyController*>(bezier)->Keys();
    ASSERT_EQ(offGrid.size(), 3u);
    EXPECT_EQ(offGrid[1].time, 160);
    EXPECT_EQ(offGrid[2].time, 240);
    expected.SetEuler(float(30.0f * 0.017453292519943295), 0.0f, 0.0f);
    EXPECT_NEAR(offGrid[2].value.q.x, expected.x, 1e-6);
    EXPECT_NEAR(offGrid[2].value.q.w, expected.w, 1e-6);
}

// Keys are transferred if the curve has them; otherwise the default value becomes the controller's
// constant.
TEST_F(TransferTest, CurveToControllerKeysOrDefault)
{
    KeyController* c = dynamic_cast<KeyController*>(NewController(hostid::FloatController, hostid::BezierFloat));
    ZuFCurve* keyless = Scratch({});
    keyless->SetDefaultValue(0.75f);
    converter->ImportCurveToController(keyless, c);
    EXPECT_EQ(c->Constant().f, 0.75f);
    EXPECT_TRUE(c->Keys().empty());
    converter->ImportCurveToController(Scratch({{0.0, 1.0f}, {0.5, 2.0f}}), c);
    ASSERT_EQ(c->Keys().size(), 2u);
    EXPECT_EQ(c->Keys()[1].time, 2400);
    // A controller of another value keeps its value.
    KeyController* point = dynamic_cast<KeyController*>(NewController(hostid::Point3Controller, hostid::BezierPoint3));
    // The curve holds a float and the controller a Point3, so the 0.75 is not written.
    converter->ImportCurveToController(keyless, point);
    EXPECT_EQ(point->Constant().p.x, 0.0f);
}

// Keys pair by index up to the first curve's count; past a shorter curve's
// end its component is that curve's value at the first curve's key time.
TEST_F(TransferTest, VectorKeysPairByTheFirstCurvesKeys)
{
    // Y has fewer keys than X, at other times, and Z is a null curve.
    ZuFCurve* x = Scratch({{0.0, 1.0f}, {0.5, 2.0f}, {1.0, 3.0f}});
    ZuFCurve* y = Scratch({{0.0, 4.0f, kLinear}, {2.0, 8.0f, kLinear}});
    KeyController* point = dynamic_cast<KeyController*>(NewController(hostid::Point3Controller, hostid::BezierPoint3));
    MoxMaxChannelBezierPoint3 channel(point);
    // A null entry is allowed after the first one and gives a component of 0.
    ZuFCurve* curves[3] = {x, y, nullptr};
    converter->WriteVectorKeys(curves, &channel);
    const auto& keys = point->Keys();
    ASSERT_EQ(keys.size(), 3u);
    struct Row
    {
        int time;
        float x, y;
    } rows[] = {{0, 1.0f, 4.0f}, {2400, 2.0f, 8.0f}, {4800, 3.0f, 6.0f}};
    // At tick 2400 Y gives 8, its second key, though that key stands at 2 s: pairing goes by
    // index. At tick 4800 Y has no third key, so its line is read at 1 s, halfway from 4 to 8,
    // which is 6.
    for (std::size_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(keys[j].time, rows[j].time);
        EXPECT_EQ(keys[j].value.p.x, rows[j].x);
        EXPECT_FLOAT_EQ(keys[j].value.p.y, rows[j].y);
        EXPECT_EQ(keys[j].value.p.z, 0.0f);
    }
}

// A rotation keyed at a single moment has no span to sample, so its key is passed on; with a
// longer span all three axes are resampled together.
TEST_F(TransferTest, UnrollOnlyOverASpan)
{
    HostNode* host = HostWithTransform("U");
    Controller* tm = host->GetTMController();
    converter->ReplaceRotationController(tm);
    // Without this the constant axes could lose keys and the counts would no longer match.
    GetUserParams().SetBool(eParamImportApplyCstKeyRed, false);
    for (ZuFCurve* c : {take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ()})
        SetKeys(*c, {{0.5, 10.0f}});
    converter->ImportRotationKeys(tm, take);
    EXPECT_EQ(take->GetTransformRX()->KeyGetCount(), 1);
    ASSERT_EQ(Track(tm->GetRotationController(), 0)->Keys().size(), 1u);
    // Degrees to radians on the host, and on the scene's curve.
    EXPECT_FLOAT_EQ(Track(tm->GetRotationController(), 0)->Keys()[0].value.f, 10.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(take->GetTransformRX()->KeyGetValue(0), 10.0f * 0.017453292f);

    // The earlier call left radians in the scene's curves, so they are filled again in degrees.
    // The span comes from X, as Y has one key and Z none.
    SetKeys(*take->GetTransformRX(), {{0.0, 0.0f}, {1.0, 30.0f, kLinear}});
    SetKeys(*take->GetTransformRY(), {{0.0, 0.0f}});
    SetKeys(*take->GetTransformRZ(), {});
    converter->ImportRotationKeys(tm, take);
    // Resampled on the 30 fps grid over [0, 1 s], each axis alike.
    for (int axis = 0; axis < 3; ++axis) {
        const auto& keys = Track(tm->GetRotationController(), axis)->Keys();
        // Y and Z get as many keys as X although they do not move, because the three angles of a
        // sample belong together.
        ASSERT_EQ(keys.size(), 31u) << axis;
        EXPECT_EQ(keys[30].time, 4800);
    }
}

// Whatever the length of the curve, the last key must stand at the curve's own end and hold its
// value, even between two samples.
TEST_F(TransferTest, ShortAndOffGridSpansKeepTheirLastPose)
{
    const double third = 1.0 / 30.0;
    struct Row
    {
        const char* name;
        std::vector<KeySpec> keys;
        std::vector<int> ticks;
    };
    // Rotation about X through the unroll resampling, 30 fps grid.
    Row unrolled[] = {
        {"four frames at 120 fps", {{0.0, 0.0f}, {1 / 120.0, 10.0f}, {2 / 120.0, 20.0f}, {3 / 120.0, 30.0f}},
         {0, 120}},
        {"one and a half periods", {{0.0, 0.0f}, {1.5 * third, 30.0f}}, {0, 160, 240}},
        {"two periods", {{0.0, 0.0f}, {2 * third, 30.0f}}, {0, 160, 320}},
    };
    HostNode* host = HostWithTransform("Q");
    Controller* tm = host->GetTMController();
    converter->ReplaceRotationController(tm);
    GetUserParams().SetBool(eParamImportApplyCstKeyRed, false);
    for (const Row& row : unrolled) {
        SCOPED_TRACE(row.name);
        // Rows share one take, and the import turns its curve into radians, so all three curves
        // are set again for each row.
        SetKeys(*take->GetTransformRX(), row.keys);
        SetKeys(*take->GetTransformRY(), {});
        SetKeys(*take->GetTransformRZ(), {});
        converter->ImportRotationKeys(tm, take);
        // The gimbal killer may add keys between the samples.
        const auto& keys = Track(tm->GetRotationController(), 0)->Keys();
        ASSERT_FALSE(keys.empty());
        for (int tick : row.ticks)
            EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [tick](const auto& k) { return k.time == tick; }))
                << tick;
        // The gimbal handling may add keys inside the span but not after its end.
        EXPECT_EQ(keys.back().time, row.ticks.back());
        EXPECT_NEAR(keys.back().value.f, 30.0 * 0.017453292519943295, 1e-6);
        EXPECT_EQ(Track(tm->GetRotationController(), 1)->Keys().size(), keys.size());
    }

    // Linear keys resampled into a float track.
    Row linear[] = {
        {"shorter than a period", {{0.0, 0.0f, kLinear}, {0.02, 1.0f, kLinear}}, {0, 96}},
        {"one and a half periods", {{0.0, 0.0f, kLinear}, {1.5 * third, 1.0f, kLinear}}, {0, 160, 240}},
        {"from below the grid", {{0.01, 0.0f, kLinear}, {2 * third, 1.0f, kLinear}}, {0, 160, 320}},
    };
    for (const Row& row : linear) {
        SCOPED_TRACE(row.name);
        // A new controller per row keeps the keys of one row out of the next.
        KeyController* c = dynamic_cast<KeyController*>(NewController(hostid::FloatController, hostid::BezierFloat));
        converter->TransferCurve(Scratch(row.keys), c, 1.0);
        const auto& keys = c->Keys();
        // No extra keys are allowed on this path, so the count must match exactly. 0.02 s is tick
        // 96; 0.01 s is tick 48, and its sampling starts at 0.
        ASSERT_EQ(keys.size(), row.ticks.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(keys[i].time, row.ticks[i]) << i;
        // Each table ends on the value 1, which must arrive exactly and not as a nearby sample.
        EXPECT_EQ(keys.back().value.f, 1.0f);
    }
}

// With animation off the key functions return 1 and empty the tracks, both in controllers the host
// would not let go and in new ones.
TEST_F(TransferTest, AnimationOffClearsKeysOfKeptControllers)
{
    HostNode* kept = HostWithTransform("K", "refuse-controllers \"K\"\n");
    Controller* tm = kept->GetTMController();
    auto* rotation = dynamic_cast<KeyController*>(tm->GetRotationController());
    ASSERT_EQ(rotation->GetKeyKind(), KeyKind::TCBRot);
    // Two keys are put in so that there is something to clear.
    rotation->SetNumKeys(2);
    SetKeys(*take->GetTransformTX(), {{0.0, 1.0f}, {1.0, 2.0f}});
    GetUserParams().SetBool(eParamImportAnimation, false);
    converter->ReplaceRotationController(tm);
    converter->ReplacePositionController(tm);
    // The same pointer proves that the refusal worked; without it the next checks would look at a
    // new, empty controller.
    ASSERT_EQ(tm->GetRotationController(), rotation);
    EXPECT_EQ(converter->ImportRotationKeys(tm, take), 1);
    EXPECT_EQ(converter->ImportPositionKeys(tm, take), 1);
    EXPECT_TRUE(rotation->Keys().empty());
    EXPECT_TRUE(dynamic_cast<KeyController*>(tm->GetPositionController())->Keys().empty());

    HostNode* fresh = HostWithTransform("F");
    Controller* freshTm = fresh->GetTMController();
    converter->ReplacePositionController(freshTm);
    converter->ReplaceRotationController(freshTm);
    converter->ReplaceScaleController(freshTm);
    // Replacement does not depend on the animation switch: a node that accepts controllers gets
    // the XYZ ones.
    EXPECT_EQ(freshTm->GetPositionController()->GetClassId(), hostid::PositionXYZ);
    EXPECT_EQ(freshTm->GetRotationController()->GetClassId(), hostid::EulerXYZ);
    EXPECT_EQ(freshTm->GetScaleController()->GetClassId(), hostid::ScaleXYZ);
    EXPECT_EQ(converter->ImportPositionKeys(freshTm, take), 1);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_TRUE(Track(freshTm->GetPositionController(), axis)->Keys().empty());
}

// The axes are written one by one, and an axis without keys ends up empty.
TEST_F(TransferTest, ConstantCurvesKeepOneKeyAndPerAxisTransfer)
{
    HostNode* host = HostWithTransform("C");
    Controller* tm = host->GetTMController();
    converter->ReplacePositionController(tm);
    converter->ReplaceScaleController(tm);
    SetKeys(*take->GetTransformTX(), {{0.0, 5.0f}, {0.5, 5.0f}, {1.0, 5.0f}});
    SetKeys(*take->GetTransformTY(), {{0.0, 1.0f}, {1.0, 4.0f}});
    SetKeys(*take->GetTransformTZ(), {});
    // Two axes have keys, so they are handled apart and the result is 2, as in the classification
    // test.
    EXPECT_EQ(converter->ImportPositionKeys(tm, take), 2);
    Controller* position = tm->GetPositionController();
    // Three equal X values say no more than one, so the reduction leaves a single key of 5. Y
    // changes and keeps both.
    ASSERT_EQ(Track(position, 0)->Keys().size(), 1u);
    EXPECT_EQ(Track(position, 0)->Keys()[0].value.f, 5.0f);
    EXPECT_EQ(Track(position, 1)->Keys().size(), 2u);
    EXPECT_TRUE(Track(position, 2)->Keys().empty());

    SetKeys(*take->GetTransformSX(), {{0.0, 2.0f}, {1.0, 3.0f}});
    // With keys on one axis there is nothing to tell apart, and the result is 1.
    EXPECT_EQ(converter->ImportScaleKeys(tm, take), 1);
    EXPECT_EQ(Track(tm->GetScaleController(), 0)->Keys()[1].value.f, 3.0f);
    // No take: the controllers stay.
    EXPECT_EQ(converter->ImportPositionKeys(tm, nullptr), 1);
    // The two keys from the earlier import remain: a missing take is not treated like an empty
    // one.
    EXPECT_EQ(Track(position, 1)->Keys().size(), 2u);
}

// Biped controllers look like ordinary transform controllers to the caller, so both the replacing
// and the writing functions have to turn them away themselves.
TEST_F(TransferTest, BipedControllersAreNeverReplacedNorWritten)
{
    sbhost::HostOptions options;
    // Without the add-on option the host would not provide Biped parts, so it is set before the
    // scene text is loaded.
    options.characterAddon = true;
    sbhost::SetOptions(options);
    HostWithTransform("Bip01", "part \"Bip01\" 0 0 at 0 0 10\n");
    HostNode* host = Node("Bip01");
    Controller* tm = host->GetTMController();
    ASSERT_TRUE(IsBipedController(tm));
    // The pointers are kept to compare identity, since a new controller of the same class would
    // otherwise pass unnoticed.
    Controller* before[3] = {tm->GetPositionController(), tm->GetRotationController(), tm->GetScaleController()};
    converter->ReplacePositionController(tm);
    converter->ReplaceRotationController(tm);
    converter->ReplaceScaleController(tm);
    SetKeys(*take->GetTransformTX(), {{0.0, 1.0f}, {1.0, 2.0f}});
    SetKeys(*take->GetTransformRX(), {{0.0, 1.0f}, {1.0, 2.0f}});
    // 1 is returned although the take has keys: nothing was done.
    EXPECT_EQ(converter->ImportPositionKeys(tm, take), 1);
    EXPECT_EQ(converter->ImportRotationKeys(tm, take), 1);
    EXPECT_EQ(converter->ImportScaleKeys(tm, take), 1);
    EXPECT_EQ(tm->GetPositionController(), before[0]);
    EXPECT_EQ(tm->GetRotationController(), before[1]);
    EXPECT_EQ(tm->GetScaleController(), before[2]);
    // The curves were not touched either.
    EXPECT_EQ(take->GetTransformRX()->KeyGetValue(1), 2.0f);
}

}  // namespace

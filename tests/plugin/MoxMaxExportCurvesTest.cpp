// Curves built from host controllers: the controller summary, channel reads
// key by key and sampled, the filters after them, node transforms sampled,
// and a round trip through a host Bezier float controller.
#include "ExportFixture.h"

#include "plugin/MoxMaxBipedParts.h"
#include "plugin/MoxMaxChannel.h"
#include "plugin/MoxMaxExportCurves.h"
#include "plugin/MoxMaxImportMath.h"

#include <cmath>
#include <functional>
#include <random>

namespace {

using namespace exporttest;
using Key = ZuFCurveKey;

using ExportCurvesTest = ExportTest;

// Each record holds the status of a controller followed by those of its X, Y and Z tracks. As the
// rows show, 0 stands for two keys or more, 1 for a still controller, 2 for none, and 3 for one
// without key control. Classify condenses the records: 0 when something is keyed, 1 when all is
// still, 2 when a transform part is absent, and 3 when an axis track has no key control.
TEST_F(ExportCurvesTest, SummaryStatusesAndClassification)
{
    auto twoKeys = [] { return BezierFloat({{0, 1.0f}, {160, 2.0f}}); };
    struct Row
    {
        const char* name;
        std::function<void(HostNode*)> build;
        // The last record may be all 2 without making Classify return 2: a node without a
        // visibility controller is the ordinary case, as the still dummy shows.
        std::vector<std::vector<int>> statuses;  // position, rotation, scale, visibility
        int classify;
    } rows[] = {
        {"still dummy", [](HostNode*) {},
         {{1, 2, 2, 2}, {1, 2, 2, 2}, {1, 2, 2, 2}, {2, 2, 2, 2}}, 1},
        {"keyed position",
         [](HostNode* h) {
             Point3 a(0.0f, 0.0f, 0.0f), b(1.0f, 0.0f, 0.0f);
             Controller* p = h->GetTMController()->GetPositionController();
             // SetValue creates keys only while animate mode is on; without it, the second call
             // would just replace the still value. The mode is global, so it is switched off again
             // before the next row builds its node.
             AnimateOn();
             p->SetValue(0, &a);
             p->SetValue(160, &b);
             AnimateOff();
         },
         {{0, 2, 2, 2}, {1, 2, 2, 2}, {1, 2, 2, 2}, {2, 2, 2, 2}}, 0},
        {"visibility of two keys", [&](HostNode* h) { h->SetVisibilityController(twoKeys()); },
         {{1, 2, 2, 2}, {1, 2, 2, 2}, {1, 2, 2, 2}, {0, 2, 2, 2}}, 0},
        {"visibility of one key", [](HostNode* h) { h->SetVisibilityController(BezierFloat({{0, 1.0f}})); },
         {{1, 2, 2, 2}, {1, 2, 2, 2}, {1, 2, 2, 2}, {1, 2, 2, 2}}, 1},
        {"Euler tracks",
         [](HostNode* h) {
             // A new Euler controller comes with three still tracks, hence 1, 1, 1. Its own status
             // is 3, yet Classify answers 1, so the tracks decide and not the controller that
             // holds them.
             h->GetTMController()->SetRotationController(
                 NewController(hostid::RotationController, hostid::EulerXYZ));
         },
         {{1, 2, 2, 2}, {3, 1, 1, 1}, {1, 2, 2, 2}, {2, 2, 2, 2}}, 1},
        {"keyed Euler track",
         [&](HostNode* h) {
             Controller* euler = NewController(hostid::RotationController, hostid::EulerXYZ);
             // Y is the second track and so the third entry of the record: {3, 1, 0, 1}.
             euler->SetYController(twoKeys());
             h->GetTMController()->SetRotationController(euler);
         },
         {{1, 2, 2, 2}, {3, 1, 0, 1}, {1, 2, 2, 2}, {2, 2, 2, 2}}, 0},
        {"Euler track without key control",
         [&](HostNode* h) {
             Controller* euler = NewController(hostid::RotationController, hostid::EulerXYZ);
             euler->SetYController(twoKeys());
             // Y stays keyed here, which alone would classify as 0. The result of 3 shows that a
             // track without key control takes precedence.
             euler->SetZController(HostCore::Get().Make<UnkeyedFloat>());
             h->GetTMController()->SetRotationController(euler);
         },
         {{1, 2, 2, 2}, {3, 1, 0, 3}, {1, 2, 2, 2}, {2, 2, 2, 2}}, 3},
        {"no transform parts", [](HostNode* h) { h->SetTMController(HostCore::Get().Make<BareTransform>()); },
         {{2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}}, 2},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row gets a host node with its own name, since the nodes of earlier rows remain in
        // the scene.
        std::string name = "H" + std::to_string(n++);
        HostNode* host = Dummy(name.c_str());
        row.build(host);
        // The summary is built after the row has changed the node, because the constructor is what
        // reads the controllers.
        ControllerSummary summary(host);
        for (int r = 0; r < ControllerSummary::eRecordCount; ++r) {
            const ControllerSummary::Record& record = summary.GetRecord(r);
            EXPECT_EQ(std::vector<int>(record.status, record.status + 4), row.statuses[std::size_t(r)]) << r;
            // The X track stands for all three: the answer is true as soon as that status is not
            // 2.
            EXPECT_EQ(summary.HasAxisControllers(r), record.status[1] != 2);
        }
        EXPECT_EQ(summary.Classify(), row.classify);
    }
    // A refilled record starts fresh.
    HostNode* host = Dummy("Refill");
    ControllerSummary summary(host);
    // Filling with null must wipe the old pointer and turn the position's status from 1 to 2.
    // Rotation and scale are still present, so one absent transform part is enough for Classify to
    // return 2.
    summary.FillRecord(ControllerSummary::ePosition, nullptr);
    EXPECT_EQ(summary.GetRecord(ControllerSummary::ePosition).controllers[0], nullptr);
    EXPECT_EQ(summary.Classify(), 2);
}

// The first curve sets the measure: each of its keys is compared with the key of the same index in
// the other two. Additional keys on the others do not matter, but a shorter curve fails because an
// index has no partner. Without keys in the first curve there is nothing to disagree about.
TEST_F(ExportCurvesTest, KeysAgreeInMode)
{
    std::vector<KeySpec> autos = {{0.0, 1.0f}, {1.0, 2.0f}};
    std::vector<KeySpec> users = {{0.0, 1.0f, kCubic, kUser}, {1.0, 2.0f, kCubic, kUser}};
    // These two lists differ only in tangent mode. Linear segments do not use tangents, so the
    // difference must not count.
    std::vector<KeySpec> linearA = {{0.0, 1.0f, kLinear, kAuto}, {1.0, 2.0f, kLinear, kAuto}};
    std::vector<KeySpec> linearB = {{0.0, 1.0f, kLinear, kUser}, {1.0, 2.0f, kLinear, kUser}};
    std::vector<KeySpec> longer = {{0.0, 1.0f}, {1.0, 2.0f}, {2.0, 3.0f}};
    std::vector<KeySpec> shorter = {{0.0, 1.0f}};
    struct Row
    {
        const char* name;
        std::vector<KeySpec> a, b, c;
        bool agree;
    } rows[] = {
        {"same cubic mode", autos, autos, autos, true},
        {"cubic modes differ", autos, users, autos, false},
        {"linear keys ignore the mode", linearA, linearB, linearA, true},
        {"interpolations differ", autos, linearA, autos, false},
        {"the others longer", autos, longer, longer, true},
        {"one of the others shorter", autos, autos, shorter, false},
        {"no keys", {}, {}, {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ZuFCurve* curves[3] = {Curve(), Curve(), Curve()};
        SetKeys(*curves[0], row.a);
        SetKeys(*curves[1], row.b);
        SetKeys(*curves[2], row.c);
        EXPECT_EQ(KeysAgreeInMode(curves), row.agree);
    }
    // The two other curves are empty and would agree, so the null pointer alone causes the false.
    ZuFCurve* missing[3] = {Curve(), nullptr, Curve()};
    EXPECT_FALSE(KeysAgreeInMode(missing));
}

// A span is sampled at its start and then once per period until the end is covered. One second at
// 1/30 s has 30 steps and so 31 samples; a single tick more needs a further step and gives 32. A
// span of no length still has one sample, one that runs backwards has 0, and -1 reports a count
// that cannot be formed.
TEST_F(ExportCurvesTest, SampleCountsAndCopies)
{
    ZuTime p = Seconds(1.0 / 30.0);
    EXPECT_EQ(MoxMaxAnimationConverter::CountSpanSamples(ZuTime(0), Seconds(1.0), p), 31);
    EXPECT_EQ(MoxMaxAnimationConverter::CountSpanSamples(ZuTime(0), Seconds(1.0) + ZuTime(1), p), 32);
    EXPECT_EQ(MoxMaxAnimationConverter::CountSpanSamples(Seconds(1.0), Seconds(1.0), p), 1);
    EXPECT_EQ(MoxMaxAnimationConverter::CountSpanSamples(Seconds(1.0), ZuTime(0), p), 0);
    // A period of zero would never reach the end, so it is an error and not an empty span.
    EXPECT_EQ(MoxMaxAnimationConverter::CountSpanSamples(ZuTime(0), Seconds(1.0), ZuTime(0)), -1);
    // The distance between the lowest and the highest 64-bit time does not fit into 64 bits
    // itself, so it has to be caught before it wraps round.
    EXPECT_EQ(MoxMaxAnimationConverter::CountSpanSamples(ZuTime(INT64_MIN), ZuTime(INT64_MAX), ZuTime(1)), -1);

    ZuFCurve* source = Curve();
    ZuFCurve* destination = Curve();
    // One key before, one inside and one after the span from 0 s to 2 s that the source will have.
    SetKeys(*destination, {{-1.0, 9.0f}, {0.5, 9.0f}, {5.0, 9.0f}});
    // An empty source has no span to replace, so the call returns false and the destination keeps
    // its three keys.
    EXPECT_FALSE(converter->CopyCurveKeys(source, destination));
    EXPECT_EQ(destination->KeyGetCount(), 3);
    SetKeys(*source, {{0.0, 1.0f, kLinear}, {2.0, 3.0f, kLinear}});
    EXPECT_TRUE(converter->CopyCurveKeys(source, destination));
    // The source's span is replaced; keys outside it stay.
    ASSERT_EQ(destination->KeyGetCount(), 4);
    // The result is -1, 0, 2 and 5 s: the old key at 0.5 s has gone, and the two outside the span
    // remain.
    EXPECT_EQ(destination->KeyGetTime(0), Seconds(-1.0));
    EXPECT_EQ(destination->KeyGetTime(2), Seconds(2.0));
    EXPECT_EQ(destination->KeyGetValue(2), 3.0f);
    EXPECT_EQ(destination->KeyGetTime(3), Seconds(5.0));

    // The free function takes the destination first.
    ZuFCurve* target = Curve();
    // The member function above takes the source first. Both orders compile, as the two arguments
    // have the same type, so the source's count is checked as well.
    CopyCurveKeys(target, source);
    ASSERT_EQ(target->KeyGetCount(), 2);
    EXPECT_EQ(target->KeyGetValue(1), 3.0f);
    EXPECT_EQ(source->KeyGetCount(), 2);
}

// A segment that leaves with a smooth tangent and arrives with a linear one is not taken over key
// by key. The curve is sampled every 160 host ticks instead, so 4800 ticks give 30 steps and 31
// keys.
TEST_F(ExportCurvesTest, BezierSmoothIntoLinearIsSampled)
{
    KeyController* c = BezierFloat({{0, 0.0f, 0, 0.001f, TangentFlags(kTangentSmooth, kTangentSmooth)},
                                    {4800, 3.0f, 0, 0, TangentFlags(kTangentLinear, kTangentLinear)}});
    ZuFCurve* curve = Curve();
    ASSERT_TRUE(converter->ExportControllerCurve(c, curve, false));
    ASSERT_EQ(curve->KeyGetCount(), 31);
    // The first, an inner and the last sample are compared with the controller's own value at that
    // tick.
    for (int i : {0, 7, 30}) {
        EXPECT_EQ(curve->KeyGetTime(i), HostSeconds(160 * i));
        EXPECT_FLOAT_EQ(curve->KeyGetValue(i), c->GetFloat(160 * i));
    }
    // Smooth tangents on both sides are read key by key.
    KeyController* exact = BezierFloat({{0, 0.0f, 0, 0.001f, TangentFlags(kTangentSmooth, kTangentSmooth)},
                                        {4800, 3.0f, 0, 0, TangentFlags(kTangentSmooth, kTangentSmooth)}});
    ASSERT_TRUE(converter->ExportControllerCurve(exact, curve, false));
    // The same curve held 31 keys from the export before, so the count of 2 also shows that old
    // keys do not survive a new export.
    EXPECT_EQ(curve->KeyGetCount(), 2);
    EXPECT_FALSE(converter->ExportControllerCurve(nullptr, curve, false));
}

// Host slopes are per tick and scene slopes per second, hence the factor 4800. The incoming slope
// also changes sign: 0.002 out of key 0 becomes 9.6, and 0.001 into key 1 becomes -4.8, stored
// with key 0 as its next-left slope.
TEST_F(ExportCurvesTest, ReadChannelCurveKeyByKey)
{
    KeyController* c = BezierFloat({{0, 1.0f, 0, 0.002f, TangentFlags(kTangentCustom, kTangentCustom), 0.3333f, 0.5f},
                                    {2400, 4.0f, 0.001f, -0.003f, TangentFlags(kTangentCustom, kTangentCustom), 0.25f},
                                    {4800, 2.0f, 0.0005f, 0}});
    MoxMaxChannelBezierFloat channel(c);
    ZuFCurve* curve = Curve();
    // The return value is the number of keys read, which the next line compares with what the
    // curve really holds.
    ASSERT_EQ(converter->ReadChannelCurve(curve, &channel, false), 3);
    ASSERT_EQ(curve->KeyGetCount(), 3);
    EXPECT_EQ(curve->KeyGetTime(1), HostSeconds(2400));
    EXPECT_EQ(curve->KeyGetValue(1), 4.0f);
    // Each key's next-left slope and weight come from the key after it.
    EXPECT_FLOAT_EQ(curve->KeyGetDataDouble(0, 0), 0.002f * 4800.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetDataDouble(0, 1), 0.001f * -4800.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetDataDouble(1, 1), 0.0005f * -4800.0f);
    EXPECT_TRUE(curve->KeyIsRightTangentWeighted(0));
    EXPECT_NEAR(curve->KeyGetRightTangentWeight(0), 0.5f, 1e-4);
    // The incoming length of host key 1 is 0.25. It is kept with key 0 but read through key 1 as
    // its left weight.
    EXPECT_NEAR(curve->KeyGetLeftTangentWeight(1), 0.25f, 1e-4);
    // Host key 2 has no custom tangent flags, so its incoming side must not be marked as weighted.
    EXPECT_FALSE(curve->KeyIsLeftTangentWeighted(2));

    // A float channel fills one curve, not three.
    ZuFCurve* three[3];
    Curves(three, 3);
    // The channel has one value per key and cannot serve three curves. The call returns 0 and must
    // leave the first curve without keys, not partly filled.
    EXPECT_EQ(converter->ReadChannelCurves(three, &channel, false), 0);
    EXPECT_EQ(three[0]->KeyGetCount(), 0);
    MoxMaxChannelBezierFloat empty(BezierFloat({}));
    EXPECT_EQ(converter->ReadChannelCurve(curve, &empty, false), 0);
}

// Host key times handed out last first.
class ReversedChannel : public MoxMaxChannelBezierFloat
{
public:
    using MoxMaxChannelBezierFloat::MoxMaxChannelBezierFloat;
    // With two keys, index 0 yields the time of key 1 and the reverse, so the channel seems to end
    // before it starts. Only the times are mirrored; the key count is unchanged.
    ZuTime GetKeyTime(int index) override { return MoxMaxChannelBezierFloat::GetKeyTime(GetKeyCount() - 1 - index); }
};

// Sampling covers the channel from its first to its last key in steps of 160 ticks, and refuses a
// channel whose keys do not span at least one step in the right direction.
TEST_F(ExportCurvesTest, ReadChannelCurveSampled)
{
    // Key 0 at 100 ticks rounds down to 0; samples run while t < end + period.
    KeyController* c = BezierFloat({{100, 1.0f, 0, 0.001f}, {4900, 5.0f, 0.002f, 0}});
    MoxMaxChannelBezierFloat channel(c);
    ZuFCurve* curve = Curve();
    // The last key is at 4900, so samples run while t is below 5060. The last multiple of 160
    // under that is 4960, sample 31, which makes 32 in all and covers the end although no sample
    // falls on it.
    ASSERT_EQ(converter->ReadChannelCurve(curve, &channel, true), 32);
    ASSERT_EQ(curve->KeyGetCount(), 32);
    EXPECT_EQ(curve->KeyGetTime(0), ZuTime(0));
    EXPECT_EQ(curve->KeyGetTime(31), HostSeconds(4960));
    for (int i : {0, 1, 15, 31})
        EXPECT_FLOAT_EQ(curve->KeyGetValue(i), c->GetFloat(160 * i)) << i;

    struct Row
    {
        const char* name;
        std::vector<HostBezierKey> keys;
    } rows[] = {
        {"one key", {{500, 1.0f}}},
        {"shorter than a period after rounding", {{170, 1.0f}, {300, 2.0f}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MoxMaxChannelBezierFloat shortChannel(BezierFloat(row.keys));
        // What the curve held stays.
        ZuFCurve* out = Curve();
        // The marker key tells a refusal from a result of no samples: the curve may not be cleared
        // before the channel has been found fit to sample.
        SetKeys(*out, {{-1.0, 9.0f}});
        EXPECT_EQ(converter->ReadChannelCurve(out, &shortChannel, true), 0);
        EXPECT_EQ(out->KeyGetCount(), 1);
    }
    ReversedChannel reversed(c);
    ZuFCurve* out = Curve();
    SetKeys(*out, {{-1.0, 9.0f}});
    // The time runs from 4900 back to 100, so no sample is taken and the marker key stays here
    // too.
    EXPECT_EQ(converter->ReadChannelCurve(out, &reversed, true), 0);
    EXPECT_EQ(out->KeyGetCount(), 1);
}

// Goes through the whole chain for a rotation: reading the keys, making the angles continuous,
// then dropping keys that carry nothing. The third argument switches the gimbal killer and the
// user parameter switches the reducer, so that the effect of each can be seen separately.
TEST_F(ExportCurvesTest, ControllerCurvesThroughGimbalAndReducer)
{
    // 178 to 182 degrees about X reads back as -178 on its own; the gimbal
    // killer keeps it continuous.
    const float d = float(M_PI / 180.0);
    KeyController* c = LinearRotation({{0, Point3(178 * d, 0.0f, 0.0f)},
                                       {160, Point3(182 * d, 0.0f, 0.0f)},
                                       {320, Point3(182 * d, 0.0f, 0.0f)},
                                       {480, Point3(182 * d, 0.0f, 0.0f)}});
    for (bool reduce : {false, true}) {
        SCOPED_TRACE(reduce);
        GetUserParams().SetBool(eParamExportApplyCstKeyRed, reduce);
        ZuFCurve* r[3];
        Curves(r, 3);
        ASSERT_TRUE(converter->ExportControllerCurves(c, r, true, false));
        // Guards the reads of keys 0 and 1 below, since a wrong reduction could leave fewer.
        ASSERT_GE(r[0]->KeyGetCount(), 2);
        EXPECT_NEAR(r[0]->KeyGetValue(0), 178.0, 1e-3);
        EXPECT_NEAR(r[0]->KeyGetValue(1), 182.0, 1e-3);
        // The reducer drops the last key repeating the one before and
        // empties the constant curves.
        EXPECT_EQ(r[0]->KeyGetCount(), reduce ? 3 : 4);
        EXPECT_EQ(r[1]->KeyGetCount(), reduce ? 0 : 4);
        // Evaluated and not read from a key, because the reducer may have emptied this curve. The
        // value must be 0 degrees either way.
        EXPECT_NEAR(r[2]->Evaluate(Seconds(0.05)), 0.0, 1e-3);
    }
    // The loop leaves the reducer on. It is switched off so that the last run differs from the
    // loop's first only by the gimbal killer.
    GetUserParams().SetBool(eParamExportApplyCstKeyRed, false);
    ZuFCurve* plain[3];
    Curves(plain, 3);
    ASSERT_TRUE(converter->ExportControllerCurves(c, plain, false, false));
    // Without the gimbal killer 182 degrees is read back as 182 - 360 = -178, a jump of 356
    // degrees from the key before.
    EXPECT_NEAR(plain[0]->KeyGetValue(1), -178.0, 1e-3);
    EXPECT_FALSE(converter->ExportControllerCurves(nullptr, plain, true, false));
}

// The node's transform is evaluated at every sample and split into position, rotation and scale,
// nine curves in that order. A mirrored node is the hard case, since a rotation cannot express a
// mirror and the sign has to go into the scale.
TEST_F(ExportCurvesTest, ResampledMirroredTransformAndProgress)
{
    HostNode* host = Dummy("Mirror");
    Controller* transform = host->GetTMController();
    ScaleValue mirror(Point3(-1.0f, 1.0f, 1.0f), Quat());
    transform->GetScaleController()->SetValue(0, &mirror);
    Point3 at(1.0f, 2.0f, 3.0f);
    transform->GetPositionController()->SetValue(0, &at);

    ZuFCurve* c[9];
    Curves(c, 9);
    // An old key well outside the sampled span. Curve 4 must still end with 31 keys, so resampling
    // clears the whole curve and not just the span.
    SetKeys(*c[4], {{-5.0, 9.0f}});
    // 10 ticks round down to 0, 1 s and 10 ticks to 1 s.
    converter->ResampleNodeTransform(host, c, c + 3, c + 6, HostSeconds(10), HostSeconds(4810),
                                     Seconds(1.0 / 30.0));
    const sbhost::ProgressRecord& progress = HostCore::Get().Imports().back().progress.back();
    // 31 samples and one update more. The percentage must end at 100 and the title is set once
    // with the node's name.
    EXPECT_EQ(progress.updates, 32);
    EXPECT_EQ(progress.lastPercent, 100);
    EXPECT_EQ(progress.titles, std::vector<std::string>{"Resampling for: Mirror"});

    // diag(-1, 1, 1) = a half turn about X times a scale of -1 on every axis.
    const double expected[9] = {1, 2, 3, 180, 0, 0, -1, -1, -1};
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(c[k]->KeyGetCount(), 31);
        EXPECT_EQ(c[k]->KeyGetTime(30), Seconds(1.0));
        // Magnitude and sign are compared separately because 180 and -180 degrees are the same
        // turn, and either may come out for k = 3.
        EXPECT_NEAR(std::fabs(c[k]->KeyGetValue(15)), std::fabs(expected[k]), 1e-4);
        // The sign of curve 3 is masked out, which agrees with the positive 180 expected there.
        // For the others the sign bit counts even at zero, so a tiny negative value fails this
        // line although it passes the tolerance above.
        EXPECT_EQ(std::signbit(c[k]->KeyGetValue(15)) && k != 3, std::signbit(expected[k]));
        EXPECT_EQ(c[k]->KeyGetInterpolation(0), kCubic);
        EXPECT_FLOAT_EQ(c[k]->KeyGetRightTangentWeight(0), 0.33333334f);
    }
    GetUserParams().SetBool(eParamExportApplyCstKeyRed, true);
    converter->ResampleNodeTransform(host, c, c + 3, c + 6, ZuTime(0), Seconds(1.0), Seconds(1.0 / 30.0));
    // Nothing moves, so with the reducer on the same span must no longer fill these curves with 31
    // keys each.
    EXPECT_LT(c[0]->KeyGetCount(), 31);
    EXPECT_LT(c[3]->KeyGetCount(), 31);
}

// A turn of 6 degrees about Z within one second, sampled every half second, gives 0, 3 and 6
// degrees. The scale of 2 is there to show that it does not leak into the angles.
TEST_F(ExportCurvesTest, ResampledRotationWithoutScale)
{
    HostNode* host = Dummy("Turn");
    const float d = float(M_PI / 180.0);
    Controller* transform = host->GetTMController();
    transform->SetRotationController(
        LinearRotation({{0, Point3(0.0f, 0.0f, 0.0f)}, {4800, Point3(0.0f, 0.0f, 6 * d)}}));
    ScaleValue twice(Point3(2.0f, 2.0f, 2.0f), Quat());
    transform->GetScaleController()->SetValue(0, &twice);
    ZuFCurve* r[3];
    Curves(r, 3);
    converter->ResampleNodeRotation(host, r, ZuTime(0), Seconds(1.0), Seconds(0.5));
    ASSERT_EQ(r[2]->KeyGetCount(), 3);
    EXPECT_NEAR(r[2]->KeyGetValue(1), 3.0, 1e-3);
    EXPECT_NEAR(r[2]->KeyGetValue(2), 6.0, 1e-3);
    EXPECT_NEAR(r[0]->KeyGetValue(2), 0.0, 1e-3);

    // No sample for a period of 0 ticks or a span that runs backwards.
    SetKeys(*r[0], {{0.0, 5.0f}});
    converter->ResampleNodeRotation(host, r, ZuTime(0), Seconds(1.0), ZuTime(0));
    // With a period of 0 the call leaves the curve as it was, so the key set above remains.
    EXPECT_EQ(r[0]->KeyGetCount(), 1);
    converter->ResampleNodeRotation(host, r, Seconds(1.0), ZuTime(0), Seconds(0.5));
    // A backward span has a valid period but no samples. Here the curve is emptied, unlike in
    // ReadChannelCurve, which keeps the old keys in that case.
    EXPECT_EQ(r[0]->KeyGetCount(), 0);
}

// Random user and broken Bezier float keys at host-tick times go to a host
// controller through the channel and come back through the export.
TEST_F(ExportCurvesTest, BezierFloatKeysRoundTrip)
{
    // A fixed seed repeats the same number sequence in each run, so that a failing round named by
    // the trace can be run again.
    std::mt19937 random(46);
    std::uniform_real_distribution<float> value(-100.0f, 100.0f), slope(-50.0f, 50.0f), weight(0.1f, 0.9f);
    // The smallest gap is 1 and is multiplied by 4, so the key times strictly increase and no two
    // keys fall on the same tick.
    std::uniform_int_distribution<int> gap(1, 600), mode(0, 1), weighted(0, 2);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Runs through 2 to 8 keys, so that there is always at least one segment to compare.
        int n = 2 + round % 7;
        std::vector<KeySpec> keys;
        std::vector<HostTime> times;
        // Multiples of 4 host ticks are whole scene ticks, so that host
        // ticks come back as they went.
        int ticks = 4 * gap(random);
        for (int i = 0; i < n; ++i, ticks += 4 * gap(random)) {
            times.push_back(ticks);
            // The seconds are derived from the converted scene time and not from ticks / 4800, so
            // that the key lands on the exact scene tick asserted after MakeCurve.
            double seconds = double(TimeFromHostTicks(ticks).Get()) / double(ZuTimeTicksPerSecond);
            // The random calls stand inside braces, where they are evaluated from left to right.
            // In a call with parentheses their order would be open and the drawn keys could differ
            // between compilers.
            KeySpec k{seconds, value(random), kCubic, mode(random) ? kUser : kBreak, slope(random),
                      slope(random)};
            // About a third of the keys stay unweighted. Both ends of a segment are weighted
            // together, which lets the check below ask about the right side only.
            k.weights = weighted(random) == 0 ? 0 : Key::eWeightedRight | Key::eWeightedNextLeft;
            k.rightWeight = weight(random);
            k.nextLeftWeight = weight(random);
            keys.push_back(k);
        }
        // The last key has no segment after it, so weights on it would have nothing to apply to on
        // the way through the host.
        keys.back().weights = 0;
        CurvePtr source = MakeCurve(keys);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(source->KeyGetTime(i), TimeFromHostTicks(times[std::size_t(i)]));

        auto* controller = dynamic_cast<KeyController*>(NewController(hostid::FloatController, hostid::BezierFloat));
        MoxMaxChannelBezierFloat channel(controller);
        // The import direction: the scene keys are written to the host controller. The export call
        // below reads the same controller back key by key.
        WriteChannelKeys(channel, {source.get()});
        ZuFCurve* back = Curve();
        ASSERT_TRUE(converter->ExportControllerCurve(controller, back, false));
        ASSERT_EQ(back->KeyGetCount(), n);
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(back->KeyGetTime(i), source->KeyGetTime(i));
            // Values and times must return exactly, while slopes and weights are converted on the
            // way and get a tolerance.
            EXPECT_EQ(back->KeyGetValue(i), source->KeyGetValue(i));
            // Slopes and weights describe the segment up to the next key, which the last key does
            // not have. The reads of key i + 1 below depend on this too.
            if (i + 1 == n)
                continue;
            // The tolerance is relative for steep slopes and absolute for flat ones: a slope of 50
            // may be off by 0.0005, one of 0.1 by 0.00001.
            double scale = std::max(1.0, (double)std::fabs(source->KeyGetDataDouble(i, 0)));
            EXPECT_NEAR(back->KeyGetDataDouble(i, 0), source->KeyGetDataDouble(i, 0), 1e-5 * scale);
            scale = std::max(1.0, (double)std::fabs(source->KeyGetDataDouble(i, 1)));
            EXPECT_NEAR(back->KeyGetDataDouble(i, 1), source->KeyGetDataDouble(i, 1), 1e-5 * scale);
            // Weights are kept in steps of 0.0001.
            if (source->KeyIsRightTangentWeighted(i)) {
                EXPECT_NEAR(back->KeyGetRightTangentWeight(i), source->KeyGetRightTangentWeight(i), 1e-3);
                EXPECT_NEAR(back->KeyGetLeftTangentWeight(i + 1), source->KeyGetLeftTangentWeight(i + 1), 1e-3);
            }
        }
    }
}

}  // namespace

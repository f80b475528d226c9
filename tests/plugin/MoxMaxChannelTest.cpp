// Key channels over the stand-in's key controllers: the host keys written
// from curve keys, read back, sampled, and the factory's choice.
#include "plugin/MoxMaxChannel.h"

#include "CurveKeysFixture.h"

#include "platform/hostsdk/Controllers.h"
#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/Inspection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;
using namespace curvekeys;
using Key = ZuFCurveKey;

// Gives null when the new controller is not a KeyController. Most tests use the result without
// checking it, so the two ids must name a class with keys. The tests never delete the pointer they
// get.
KeyController* NewKeyController(SuperClassId superClass, const ClassId& classId)
{
    return dynamic_cast<KeyController*>(NewController(superClass, classId));
}

class ChannelTest : public ::testing::Test
{
protected:
    void SetUp() override { sbhost::Reset(); }
    void TearDown() override
    {
        // Faults are read before the Reset below. The streamed front() is evaluated only when the
        // expectation fails, which means the list has an entry, so it never runs on an empty list.
        EXPECT_TRUE(sbhost::Faults().empty()) << sbhost::Faults().front();
        sbhost::Reset();
    }
};

// The subject is the middle key of three, whose slopes on both sides come
// from its own and its predecessor's data: right slope -2.4, left slope 3.
TEST_F(ChannelTest, BezierFloatKeysFromEveryCurveKeyKind)
{
    // One case: how the middle curve key is made, then the host key expected from it. The first
    // weights belong to the key itself, previousWeights to its predecessor, which holds the data
    // for the left side. Times are in host ticks at 4800 a second, so 1.5 s gives 7200. The flags
    // hold the in type from bit 7 and the out type from bit 10: 0x900 is 2 and 2, 0x480 is 1 and
    // 1, 0x1680 is 5 and 5.
    struct Row
    {
        const char* name;
        double seconds;
        int interpolation, mode;
        int weights, previousWeights;
        int time;
        unsigned long flags;
        float in, out, inLength, outLength;
    } rows[] = {
        {"constant", 1.5, kConstant, 0, 0, 0, 7200, 0x900, 0, 0, 0.33f, 0.33f},
        {"linear", 1.5, kLinear, 0, 0, 0, 7200, 0x480, 0, 0, 0.33f, 0.33f},
        {"cubic auto", 1.5, kCubic, kAuto, 0, 0, 7200, 0, 0, 0, 0.33f, 0.33f},
        {"auto near zero", 0.00001, kCubic, kAuto, 0, 0, 0, 0, 0, 0, 0.33f, 0.33f},
        {"user", 1.5, kCubic, kUser, 0, 0, 7200, 0x1680, -0.000625f, -0.0005f, 0.33f, 0.33f},
        {"user right weight", 1.5, kCubic, kUser, Key::eWeightedRight, 0, 7200, 0x1680, -0.000625f, -0.0005f, 0.33f,
         0.5f},
        {"user left weight", 1.5, kCubic, kUser, 0, Key::eWeightedNextLeft, 7200, 0x1680, -0.000625f, -0.0005f,
         0.25f, 0.33f},
        {"user broken", 1.5, kCubic, kBreak, 0, 0, 7200, 0x1680, -0.000625f, -0.0005f, 0.33f, 0.33f},
        {"unknown mode", 1.5, kCubic, 0x500, 0, 0, 7200, 0, 0, 0, 0.33f, 0.33f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The predecessor must stay earlier than the subject. The near zero case sits at 0.00001
        // s, about 0.05 ticks, which lands on tick 0, so its first key goes to -1 s.
        double first = row.seconds > 1.0 ? 0.0 : -1.0;
        // The last two numbers of the first key are its right weight and the weight of the next
        // key's left side; only 0.25 can show up, as the subject's inLength. The subject's own 0.6
        // is the left slope of the third key and must not appear in the host key.
        CurvePtr curve = MakeCurve({{first, 0.0f, kCubic, kUser, 1.0f, 3.0f, row.previousWeights, 0.3333f, 0.25f},
                                    {row.seconds, 2.0f, row.interpolation, row.mode, -2.4f, 0.6f, row.weights, 0.5f},
                                    {3.0, 1.0f, kCubic, kAuto}});
        KeyController* controller = NewKeyController(hostid::FloatController, hostid::BezierFloat);
        MoxMaxChannelBezierFloat channel(controller);
        // SetKey writes into an existing slot, so the host needs its three keys before index 1 is
        // set.
        channel.SetKeyCount(3);
        Key key = curve->KeyGet(1);
        ZuFCurve* curves[1] = {curve.get()};
        ZuFCurveKey* keys[1] = {&key};
        // The curve goes along with the key because the left slope and left weight are stored in
        // key 0, not in the copy of key 1.
        channel.SetKey(1, curves, keys);
        const KeyController::Key& host = controller->Keys()[1];
        EXPECT_EQ(host.time, row.time);
        EXPECT_EQ(host.flags, row.flags);
        EXPECT_FLOAT_EQ(host.value.f, 2.0f);
        // Host slopes are per tick and the in tangent has its sign turned: left slope 3 gives -3 /
        // 4800 = -0.000625, while right slope -2.4 gives -2.4 / 4800 = -0.0005. Only the custom
        // rows carry slopes; the others stay at 0.
        EXPECT_NEAR(host.inTangent.x, row.in, 1e-9);
        EXPECT_NEAR(host.outTangent.x, row.out, 1e-9);
        // A side without a weight flag gets 0.33. With the flag set, the curve's weight is passed
        // on: 0.5 on the right, 0.25 on the left.
        EXPECT_NEAR(host.inLength.x, row.inLength, 1e-4);
        EXPECT_NEAR(host.outLength.x, row.outLength, 1e-4);
        EXPECT_EQ(host.tcb[0], 0.0f);
    }
}

// Host slots 0, 1 and 2 take tension, continuity and bias in that order. The three values differ
// in size or sign, so a swap would fail.
TEST_F(ChannelTest, TcbKeysCarryTensionContinuityAndBias)
{
    CurvePtr curve(ZuFCurve::Create());
    curve->ResizeKeyBuffer(2);
    curve->KeySetTCB(0, Seconds(0.5), 4.0f, 0.25f, -0.5f, 0.75f);
    curve->KeySetTCB(1, Seconds(1.0), 5.0f, 0.0f, 0.0f, 0.0f);
    KeyController* tcbFloat = NewKeyController(hostid::FloatController, hostid::TCBFloat);
    MoxMaxChannelTCBFloat channel(tcbFloat);
    // Unlike a lone SetKey, WriteChannelKeys is used here without a SetKeyCount before it.
    WriteChannelKeys(channel, {curve.get()});
    const KeyController::Key& host = tcbFloat->Keys()[0];
    EXPECT_EQ(host.time, 2400);
    EXPECT_EQ(host.value.f, 4.0f);
    EXPECT_FLOAT_EQ(host.tcb[0], 0.25f);
    EXPECT_FLOAT_EQ(host.tcb[1], -0.5f);
    EXPECT_FLOAT_EQ(host.tcb[2], 0.75f);
    EXPECT_EQ(host.tcb[3], 0.0f);

    // The same key through Bezier float: custom, with the TCB slopes.
    KeyController* bezier = NewKeyController(hostid::FloatController, hostid::BezierFloat);
    MoxMaxChannelBezierFloat bezierChannel(bezier);
    WriteChannelKeys(bezierChannel, {curve.get()});
    EXPECT_EQ(bezier->Keys()[0].flags, 0x1680u);

    // A cubic auto key leaves the TCB values at 0.
    CurvePtr plain = MakeCurve({{0.0, 1.0f, kCubic, kAuto}});
    KeyController* scale = NewKeyController(hostid::ScaleController, hostid::TCBScale);
    MoxMaxChannelTCBScale scaleChannel(scale);
    // One curve serves as all three components, so each scale component must be 1, and the
    // rotation part of the scale value must equal a default Quat.
    WriteChannelKeys(scaleChannel, {plain.get(), plain.get(), plain.get()});
    EXPECT_EQ(scale->Keys()[0].tcb[0], 0.0f);
    EXPECT_EQ(scale->Keys()[0].value.s.s.y, 1.0f);
    EXPECT_TRUE(scale->Keys()[0].value.s.q == Quat());
}

// A host vector key has one flags word for three components, so three curve keys with their own
// tangent kinds must be brought down to one. If the kinds differ, custom is the kind that can
// still hold each component's slopes.
TEST_F(ChannelTest, VectorBezierKeysAgreeOrTurnCustom)
{
    // x user (right slope 1.2), y broken (right slope -4.8), z linear.
    CurvePtr x = MakeCurve({{0.0, 0.0f, kCubic, kUser, 0.0f, 2.4f}, {1.0, 1.0f, kCubic, kUser, 1.2f}, {2.0, 0.0f, kCubic, kAuto}});
    CurvePtr y = MakeCurve({{0.0, 0.0f, kCubic, kUser, 0.0f, 4.8f}, {1.0, 2.0f, kCubic, kBreak, -4.8f}, {2.0, 0.0f, kCubic, kAuto}});
    // The linear segments rise by 3 and then by 6 in a second, so key 1 has left slope 3 and right
    // slope 6.
    CurvePtr z = MakeCurve({{0.0, 0.0f, kLinear, 0}, {1.0, 3.0f, kLinear, 0}, {2.0, 9.0f, kLinear, 0}});
    KeyController* point = NewKeyController(hostid::Point3Controller, hostid::BezierPoint3);
    MoxMaxChannelBezierPoint3 channel(point);
    WriteChannelKeys(channel, {x.get(), y.get(), z.get()});
    const KeyController::Key& mixed = point->Keys()[1];
    EXPECT_EQ(mixed.time, 4800);
    EXPECT_EQ(mixed.flags, 0x1680u);
    EXPECT_NEAR(mixed.inTangent.x, -0.0005f, 1e-9);
    EXPECT_NEAR(mixed.outTangent.x, 0.00025f, 1e-9);
    EXPECT_NEAR(mixed.inTangent.y, -0.001f, 1e-9);
    EXPECT_NEAR(mixed.outTangent.y, -0.001f, 1e-9);
    // The linear component gets explicit slopes once the key is custom: -3 / 4800 = -0.000625
    // going in and 6 / 4800 = 0.00125 going out. Left at zero, z would flatten at this key.
    EXPECT_NEAR(mixed.inTangent.z, -0.000625f, 1e-9);
    EXPECT_NEAR(mixed.outTangent.z, 0.00125f, 1e-9);
    EXPECT_FLOAT_EQ(mixed.inLength.z, 0.33f);
    EXPECT_FLOAT_EQ(mixed.value.p.z, 3.0f);

    // Three linear keys agree: linear flags and no slopes.
    KeyController* agreed = NewKeyController(hostid::Point3Controller, hostid::BezierPoint3);
    MoxMaxChannelBezierPoint3 agreedChannel(agreed);
    WriteChannelKeys(agreedChannel, {z.get(), z.get(), z.get()});
    EXPECT_EQ(agreed->Keys()[1].flags, 0x480u);
    EXPECT_EQ(agreed->Keys()[1].outTangent.y, 0.0f);

    // The scale class writes no lengths, and tangents only when custom.
    KeyController* scale = NewKeyController(hostid::ScaleController, hostid::BezierScale);
    MoxMaxChannelBezierScale scaleChannel(scale);
    WriteChannelKeys(scaleChannel, {x.get(), y.get(), z.get()});
    EXPECT_EQ(scale->Keys()[1].flags, 0x1680u);
    EXPECT_EQ(scale->Keys()[1].inLength.x, 0.0f);
    EXPECT_NEAR(scale->Keys()[1].outTangent.z, 0.00125f, 1e-9);
    // Each curve feeds its own component: y holds 2 at key 1, where x holds 1 and z holds 3.
    EXPECT_FLOAT_EQ(scale->Keys()[1].value.s.s.y, 2.0f);
    KeyController* scaleAgreed = NewKeyController(hostid::ScaleController, hostid::BezierScale);
    MoxMaxChannelBezierScale scaleAgreedChannel(scaleAgreed);
    WriteChannelKeys(scaleAgreedChannel, {z.get(), z.get(), z.get()});
    EXPECT_EQ(scaleAgreed->Keys()[1].outTangent.x, 0.0f);
}

// Writes curves into host keys and reads them back through the same channel, for Bezier float,
// point and scale, then for the linear classes. Times and values of the Bezier keys must survive
// exactly, slopes within 1e-5.
TEST_F(ChannelTest, RoundTripsThroughHostKeys)
{
    // The second number pair of a key is its right slope and the next key's left slope. Key 1
    // therefore has left slope -1.5, taken from key 0, and right slope 2.25: it is made as a user
    // key, yet comes back from a point channel as broken.
    CurvePtr user = MakeCurve({{0.0, 1.0f, kCubic, kUser, 0.5f, -1.5f},
                               {0.75, 2.0f, kCubic, kUser, 2.25f, 0.125f},
                               {1.25, -1.0f, kCubic, kBreak, 3.0f, 1.0f},
                               {2.0, 4.0f, kCubic, kUser, 0.0f, 0.0f}});
    CurvePtr linear = MakeCurve({{0.0, 1.0f, kLinear, 0}, {0.5, -2.0f, kLinear, 0}, {1.5, 6.5f, kLinear, 0}});

    // Reads the whole channel into out[component][key]. The vectors get their full size before any
    // address is taken, so the pointers handed to GetKey stay valid. The pointer arrays hold three
    // entries, which limits components to 3.
    auto readBack = [](MoxMaxChannel& channel, int components, std::vector<std::vector<Key>>& out) {
        int n = channel.GetKeyCount();
        out.assign(std::size_t(components), std::vector<Key>(std::size_t(n)));
        for (int i = 0; i < n; ++i) {
            ZuFCurveKey* keys[3];
            ZuFCurveKey* previous[3];
            for (int k = 0; k < components; ++k) {
                keys[k] = &out[std::size_t(k)][std::size_t(i)];
                // A key's left slope is stored in its predecessor, so GetKey also needs the
                // previous key to complete it. The keys are therefore read in rising order, and
                // the first one passes null.
                previous[k] = i > 0 ? &out[std::size_t(k)][std::size_t(i) - 1] : nullptr;
            }
            channel.GetKey(i, i > 0 ? previous : nullptr, keys);
        }
    };
    // Data 0 is the right slope, data 1 the left slope of the next key. Slopes are compared with a
    // tolerance because they pass through per tick values in float; times and values are compared
    // exactly.
    auto expectSlopes = [](const ZuFCurve& curve, const std::vector<Key>& keys) {
        for (int i = 0; i < curve.KeyGetCount(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(keys[std::size_t(i)].GetTime(), curve.KeyGetTime(i));
            EXPECT_EQ(keys[std::size_t(i)].GetValue(), curve.KeyGetValue(i));
            EXPECT_TRUE(keys[std::size_t(i)].IsCubic());
            // Past the last key the curve's slope is its extrapolation's.
            if (i + 1 < curve.KeyGetCount()) {
                EXPECT_NEAR(keys[std::size_t(i)].GetDataFloat(0), curve.KeyGetDataDouble(i, 0), 1e-5);
                EXPECT_NEAR(keys[std::size_t(i)].GetDataFloat(1), curve.KeyGetDataDouble(i, 1), 1e-5);
            }
        }
    };

    KeyController* bezierFloat = NewKeyController(hostid::FloatController, hostid::BezierFloat);
    MoxMaxChannelBezierFloat floatChannel(bezierFloat);
    WriteChannelKeys(floatChannel, {user.get()});
    std::vector<std::vector<Key>> back;
    readBack(floatChannel, 1, back);
    expectSlopes(*user, back[0]);
    EXPECT_EQ(floatChannel.GetKeyTime(1), Seconds(0.75));
    float value = 0;
    EXPECT_EQ(floatChannel.GetKeyFloatValue(value, 2), -1.0f);
    // Evaluating exactly at the time of key 1 must give that key's value.
    EXPECT_EQ(floatChannel.EvaluateFloat(value, Seconds(0.75)), 2.0f);

    KeyController* point = NewKeyController(hostid::PositionController, hostid::BezierPosition);
    MoxMaxChannelBezierPoint3 pointChannel(point);
    WriteChannelKeys(pointChannel, {user.get(), user.get(), user.get()});
    readBack(pointChannel, 3, back);
    for (int k = 0; k < 3; ++k)
        expectSlopes(*user, back[std::size_t(k)]);
    // Point3 keys whose two slopes differ read back broken, the others as
    // user keys.
    EXPECT_EQ(back[1][1].GetTangentMode(), kBreak);
    EXPECT_EQ(back[1][3].GetTangentMode(), kUser);

    KeyController* scale = NewKeyController(hostid::ScaleController, hostid::BezierScale);
    MoxMaxChannelBezierScale scaleChannel(scale);
    WriteChannelKeys(scaleChannel, {user.get(), user.get(), user.get()});
    readBack(scaleChannel, 3, back);
    expectSlopes(*user, back[2]);
    float vector[3];
    // Key 3 holds 4 in all three components, since one curve feeds them all.
    scaleChannel.GetKeyVectorValue(vector, 3);
    EXPECT_EQ(vector[1], 4.0f);

    // The same checks run for a position and a rotation controller, both through the factory. As
    // rotations, the values are angles in degrees. They are small, so the triple that comes back
    // is the one written; with large angles another triple can describe the same rotation.
    for (bool rotation : {false, true}) {
        SCOPED_TRACE(rotation);
        KeyController* c = rotation ? NewKeyController(hostid::RotationController, hostid::LinearRotation)
                                    : NewKeyController(hostid::PositionController, hostid::LinearPosition);
        bool lossy = false;
        // The caller owns the channel the factory returns. The assertion below ends the test on
        // null, before the channel is dereferenced.
        std::unique_ptr<MoxMaxChannel> channel(MoxMaxChannelFactory(c, lossy));
        ASSERT_TRUE(channel);
        WriteChannelKeys(*channel, {linear.get(), linear.get(), linear.get()});
        readBack(*channel, 3, back);
        for (int i = 0; i < linear->KeyGetCount(); ++i) {
            EXPECT_EQ(back[0][std::size_t(i)].GetTime(), linear->KeyGetTime(i));
            EXPECT_NEAR(back[2][std::size_t(i)].GetValue(), linear->KeyGetValue(i), 1e-4);
            EXPECT_EQ(back[1][std::size_t(i)].GetInterpolation(), kLinear);
        }
    }
    KeyController* linearFloat = NewKeyController(hostid::FloatController, hostid::LinearFloat);
    MoxMaxChannelLinearFloat linearChannel(linearFloat);
    WriteChannelKeys(linearChannel, {linear.get()});
    readBack(linearChannel, 1, back);
    EXPECT_EQ(back[0][2].GetValue(), 6.5f);
    EXPECT_EQ(back[0][2].GetInterpolation(), kLinear);
}

// Host keys are written directly here, past the channel, so that only the reading side is tested:
// unequal lengths must turn into weights on the curve keys.
TEST_F(ChannelTest, BezierFloatLengthsBecomeWeights)
{
    KeyController* controller = NewKeyController(hostid::FloatController, hostid::BezierFloat);
    MoxMaxChannelBezierFloat channel(controller);
    channel.SetKeyCount(2);
    auto* keys = dynamic_cast<KeyControl*>(controller->GetInterface(0x1060));
    // One struct serves for both keys. The second SetKey changes only time and outLength, so key 1
    // keeps inLength 0.3333 beside its outLength of 0.5.
    IBezFloatKey host;
    host.flags = 0;
    host.inLength = host.outLength = 0.3333f;
    keys->SetKey(0, &host);
    host.time = 4800;
    host.outLength = 0.5f;
    keys->SetKey(1, &host);
    Key read[2];
    ZuFCurveKey* first[1] = {&read[0]};
    ZuFCurveKey* second[1] = {&read[1]};
    channel.GetKey(0, nullptr, first);
    // Takes read[0] as the previous key, since the left side of key 1 is kept there: its length
    // becomes data 3 of read[0], while the right length becomes data 2 of read[1].
    channel.GetKey(1, first, second);
    // Flags of 0 still read back as a user key, not as an auto key.
    EXPECT_EQ(read[0].GetTangentMode(), kUser);
    // Both lengths of key 0 are 0.3333, so its right side gets no weight flag.
    EXPECT_EQ(read[0].GetTangentWeightMode() & Key::eWeightedRight, 0);
    // 0.3333 against 0.5: both sides weighted.
    EXPECT_NE(read[0].GetTangentWeightMode() & Key::eWeightedNextLeft, 0);
    EXPECT_NEAR(read[0].GetDataDouble(3), 0.3333f, 1e-4);
    EXPECT_NE(read[1].GetTangentWeightMode() & Key::eWeightedRight, 0);
    EXPECT_NEAR(read[1].GetDataDouble(2), 0.5f, 1e-4);
}

// Writes random angle triples to the three rotation classes and compares rotations, not angles.
// The seed is fixed, so repeated runs with the same library use the same angles.
TEST_F(ChannelTest, RotationsFromEulerTriples)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> angle(-170.0f, 170.0f);
    std::vector<KeySpec> xs, ys, zs;
    for (int i = 0; i < 12; ++i) {
        xs.push_back({i * 0.25, angle(random), kCubic, kAuto});
        ys.push_back({i * 0.25, angle(random), kCubic, kAuto});
        zs.push_back({i * 0.25, angle(random), kCubic, kAuto});
    }
    CurvePtr x = MakeCurve(xs), y = MakeCurve(ys), z = MakeCurve(zs);
    // Builds the reference rotation straight from the key specs; the factor turns degrees into
    // radians, which SetEuler takes.
    auto expected = [&](int i) {
        Quat q;
        q.SetEuler(float(xs[std::size_t(i)].value * 0.017453292519943295f),
                   float(ys[std::size_t(i)].value * 0.017453292519943295f),
                   float(zs[std::size_t(i)].value * 0.017453292519943295f));
        return q;
    };
    // A unit quaternion and its negative are the same rotation, so the dot product may be near 1
    // or near -1; its absolute value accepts both.
    auto near = [](const Quat& a, const Quat& b) {
        float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
        return std::fabs(std::fabs(dot) - 1.0f) < 1e-5f;
    };
    // State kept from the first channel would turn the second pass away from the expected
    // rotations.
    for (int pass = 0; pass < 2; ++pass) {
        // A second channel starts again from the identity.
        KeyController* tcb = NewKeyController(hostid::RotationController, hostid::TCBRotation);
        MoxMaxChannelTCBRot channel(tcb);
        WriteChannelKeys(channel, {x.get(), y.get(), z.get()});
        // The TCB class is checked by evaluating the controller at each key time, 0.25 s or 1200
        // ticks apart. The two classes below are checked on the value stored in the key.
        for (int i = 0; i < 12; ++i)
            EXPECT_TRUE(near(tcb->GetQuat(i * 1200), expected(i))) << pass << " key " << i;
    }
    for (const ClassId& id : {hostid::BezierRotation, hostid::LinearRotation}) {
        KeyController* c = NewKeyController(hostid::RotationController, id);
        bool lossy = false;
        std::unique_ptr<MoxMaxChannel> channel(MoxMaxChannelFactory(c, lossy));
        WriteChannelKeys(*channel, {x.get(), y.get(), z.get()});
        for (int i = 0; i < 12; ++i)
            EXPECT_TRUE(near(c->Keys()[std::size_t(i)].value.q, expected(i))) << i;
        float degrees[3];
        // 0.5 s is the time of key 2. The angles may differ from those written and still mean the
        // same rotation, so they are turned back into a quaternion before the comparison.
        channel->EvaluateVector(degrees, Seconds(0.5));
        Quat back;
        EulerToQuat(degrees, back);
        EXPECT_TRUE(near(back, expected(2)));
    }
}

// The ids vary in their second part (7, 0x55, 0) to show that it plays no role in the choice. In
// the last row the key kind is one the factory serves under another id, but the first part is not
// known, so no channel is made.
TEST_F(ChannelTest, FactoryChoosesByTheFirstPartOfTheId)
{
    HostCore& core = HostCore::Get();
    struct Row
    {
        SuperClassId superClass;
        ClassId id;
        KeyKind kind;
        bool made, lossy;
    } rows[] = {
        {hostid::FloatController, ClassId(0x442311, 7), KeyKind::TCBFloat, true, true},
        {hostid::Point3Controller, ClassId(0x442314, 0), KeyKind::TCBPoint3, true, true},
        {hostid::RotationController, ClassId(0x442313, 0), KeyKind::TCBRot, true, true},
        {hostid::ScaleController, ClassId(0x442315, 0), KeyKind::TCBScale, true, true},
        {hostid::FloatController, ClassId(0x2007, 0x55), KeyKind::BezFloat, true, false},
        {hostid::Point3Controller, ClassId(0x2011, 0), KeyKind::BezPoint3, true, false},
        {hostid::RotationController, ClassId(0x2009, 0), KeyKind::BezQuat, true, false},
        {hostid::ScaleController, ClassId(0x2010, 0), KeyKind::BezScale, true, false},
        {hostid::FloatController, ClassId(0x2001, 0), KeyKind::LinFloat, true, false},
        {hostid::PositionController, ClassId(0x2002, 0), KeyKind::LinPoint3, true, false},
        {hostid::RotationController, ClassId(0x2003, 0), KeyKind::LinRot, true, true},
        {hostid::ScaleController, ClassId(0x2004, 0), KeyKind::LinScale, true, false},
        {hostid::FloatController, ClassId(0x2012, 0), KeyKind::BezFloat, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id.PartA());
        auto* c = core.Make<KeyController>(row.superClass, row.id, row.kind);
        bool lossy = false;
        std::unique_ptr<MoxMaxChannel> channel(MoxMaxChannelFactory(c, lossy));
        EXPECT_EQ(bool(channel), row.made);
        EXPECT_EQ(lossy, row.lossy);
        if (channel) {
            // The channel must work on the very controller it was made for, not on another one.
            EXPECT_EQ(channel->GetController(), c);
        }
    }
    // Starts as true because the loop above starts from false and could not tell an untouched flag
    // from one set to false. Both calls return null, one for a controller with an unsupported id
    // and one for no controller.
    bool lossy = true;
    EXPECT_EQ(MoxMaxChannelFactory(NewController(hostid::RotationController, hostid::EulerXYZ), lossy), nullptr);
    EXPECT_EQ(MoxMaxChannelFactory(nullptr, lossy), nullptr);
    EXPECT_TRUE(lossy);  // left as it was
}

// Checks the count of tangent types over a channel's keys and the factory's lossy result for the
// same keys. Counting stops at the first mismatch: in "linear into custom" only key 0 is counted,
// and the two keys after it add nothing.
TEST_F(ChannelTest, TangentTypeCountsAndLossyBezierKeys)
{
    // Makes a Bezier float controller with one key for each flags value, 100 ticks apart. The
    // number of keys is set first, as SetKey fills existing slots.
    auto withFlags = [](std::vector<unsigned long> flags) {
        KeyController* c = NewKeyController(hostid::FloatController, hostid::BezierFloat);
        auto* keys = dynamic_cast<KeyControl*>(c->GetInterface(0x1060));
        keys->SetNumKeys(int(flags.size()));
        for (std::size_t i = 0; i < flags.size(); ++i) {
            IBezFloatKey key;
            key.time = int(i) * 100;
            key.flags = flags[i];
            keys->SetKey(int(i), &key);
        }
        return c;
    };
    // Packs the two types the way the host flags hold them, so type(5, 5) is 0x280 | 0x1400 =
    // 0x1680. A type must stay within 0 to 7, or the in type would run into the out bits.
    auto type = [](int in, int out) { return (unsigned long)(in << 7 | out << 10); };
    // Not every change of type is a mismatch: 5 followed by 2 is none, 0 followed by 1 is. A
    // mismatch makes the channel lossy, and so do the "fast" and "slow" rows, which have none.
    struct Row
    {
        const char* name;
        std::vector<unsigned long> flags;
        bool mismatch, lossy;
        std::vector<int> counts;
    } rows[] = {
        {"smooth", {type(0, 0), type(0, 0)}, false, false, {2, 0, 0, 0, 0, 0, 0}},
        {"smooth into linear", {type(0, 0), type(1, 1)}, true, true, {1, 0, 0, 0, 0, 0, 0}},
        {"linear into custom", {type(1, 1), type(5, 5), type(5, 2)}, true, true, {0, 1, 0, 0, 0, 0, 0}},
        {"custom and step", {type(5, 5), type(2, 2)}, false, false, {0, 0, 1, 0, 0, 1, 0}},
        {"fast", {type(3, 3), type(6, 6)}, false, true, {0, 0, 0, 1, 0, 0, 1}},
        {"slow", {type(4, 4)}, false, true, {0, 0, 0, 0, 1, 0, 0}},
        {"type 7 not counted", {type(7, 7), type(5, 5)}, false, false, {0, 0, 0, 0, 0, 1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KeyController* c = withFlags(row.flags);
        MoxMaxChannelBezierFloat channel(c);
        // Filled with -1 so that the comparison fails if any of the seven entries is left
        // unwritten, including those that should be 0.
        int counts[7] = {-1, -1, -1, -1, -1, -1, -1};
        EXPECT_EQ(channel.CountTangentTypes(counts), row.mismatch);
        EXPECT_EQ(std::vector<int>(counts, counts + 7), row.counts);
        bool lossy = false;
        // Only the lossy flag matters here, so the returned channel is deleted at once; deleting
        // null would do no harm either.
        delete MoxMaxChannelFactory(c, lossy);
        EXPECT_EQ(lossy, row.lossy);
    }
    MoxMaxChannelBezierQuat quat(NewKeyController(hostid::RotationController, hostid::BezierRotation));
    int counts[7];
    EXPECT_FALSE(quat.CountTangentTypes(counts));
}

// The controllers get a value but no keys, and each channel then makes a curve key by sampling at
// 1 s. The kind of key depends on the class: broken with zero slope for Bezier point, cubic auto
// for linear rotation, linear for linear float.
TEST_F(ChannelTest, SampledKeysByClass)
{
    KeyController* position = NewKeyController(hostid::PositionController, hostid::BezierPosition);
    Point3 p(1.0f, 2.0f, 3.0f);
    position->SetValue(0, &p);
    KeyController* rotation = NewKeyController(hostid::RotationController, hostid::LinearRotation);
    Quat q;
    q.SetEuler(0.5f, 0.0f, 0.0f);
    rotation->SetValue(0, &q);
    KeyController* linear = NewKeyController(hostid::FloatController, hostid::LinearFloat);
    float f = 7.0f;
    linear->SetValue(0, &f);

    // All three channels write into the same keys, so each group of checks must follow its own
    // AddSampledKey call. The previous keys are null because nothing was sampled before.
    Key keys[3];
    ZuFCurveKey* pointers[3] = {&keys[0], &keys[1], &keys[2]};
    MoxMaxChannelBezierPoint3 positionChannel(position);
    positionChannel.AddSampledKey(Seconds(1.0), nullptr, pointers);
    EXPECT_EQ(keys[2].GetValue(), 3.0f);
    EXPECT_EQ(keys[2].GetTime(), Seconds(1.0));
    EXPECT_EQ(keys[2].GetTangentMode(), kBreak);
    EXPECT_EQ(keys[2].GetDataFloat(0), 0.0f);

    MoxMaxChannelLinearRot rotationChannel(rotation);
    rotationChannel.AddSampledKey(Seconds(1.0), nullptr, pointers);
    // The rotation of 0.5 radians comes back in degrees: 0.5 * 180 / pi = 28.64789.
    EXPECT_NEAR(keys[0].GetValue(), 28.647890f, 1e-4);
    // Sampled keys of this class are cubic auto, although GetKey reads its host keys back as
    // linear.
    EXPECT_TRUE(keys[0].IsCubic());
    EXPECT_EQ(keys[0].GetTangentMode(), kAuto);

    MoxMaxChannelLinearFloat linearChannel(linear);
    linearChannel.AddSampledKey(Seconds(1.0), nullptr, pointers);
    EXPECT_EQ(keys[0].GetValue(), 7.0f);
    EXPECT_EQ(keys[0].GetInterpolation(), kLinear);
}

}  // namespace

#include "HostFixture.h"

#include "platform/hostsdk/Controllers.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/Interface.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace hostid;

struct Kind
{
    SuperClassId super;
    ClassId id;
    KeyKind key;
};

const Kind Kinds[] = {
    {FloatController, TCBFloat, KeyKind::TCBFloat},           {Point3Controller, TCBPoint3, KeyKind::TCBPoint3},
    {RotationController, TCBRotation, KeyKind::TCBRot},       {ScaleController, TCBScale, KeyKind::TCBScale},
    {FloatController, BezierFloat, KeyKind::BezFloat},        {Point3Controller, BezierPoint3, KeyKind::BezPoint3},
    {RotationController, BezierRotation, KeyKind::BezQuat},   {ScaleController, BezierScale, KeyKind::BezScale},
    {FloatController, LinearFloat, KeyKind::LinFloat},        {PositionController, LinearPosition, KeyKind::LinPoint3},
    {RotationController, LinearRotation, KeyKind::LinRot},    {ScaleController, LinearScale, KeyKind::LinScale},
};

Quat AboutZ(float angle)
{
    Quat q;
    q.SetEuler(0, 0, angle);
    return q;
}

// One key record of every kind.
struct AnyKey
{
    ITCBFloatKey tcbFloat;
    ITCBPoint3Key tcbPoint;
    ITCBRotKey tcbRot;
    ITCBScaleKey tcbScale;
    IBezFloatKey bezFloat;
    IBezPoint3Key bezPoint;
    IBezQuatKey bezQuat;
    IBezScaleKey bezScale;
    ILinFloatKey linFloat;
    ILinPoint3Key linPoint;
    ILinRotKey linRot;
    ILinScaleKey linScale;

    IKey* Of(KeyKind kind)
    {
        IKey* keys[] = {&tcbFloat, &tcbPoint, &tcbRot, &tcbScale, &bezFloat, &bezPoint,
                        &bezQuat,  &bezScale, &linFloat, &linPoint, &linRot, &linScale};
        return keys[int(kind)];
    }
};

// Key i of each kind: value i, rotations 0.5 rad about Z per key (TCB
// rotations turn by 0.5 from the key before), scales 1 + i along X.
IKey* MakeKey(AnyKey& any, KeyKind kind, int i)
{
    any = AnyKey();
    ScaleValue scale(Point3(1.0f + i, 1.0f, 1.0f));
    Point3 point(float(i), 2.0f * i, 0.0f);
    any.tcbFloat.value = any.bezFloat.value = any.linFloat.value = float(i);
    any.tcbPoint.value = any.bezPoint.value = any.linPoint.value = point;
    any.tcbRot.value = AngleAxis(Point3(0.0f, 0.0f, 1.0f), 0.5f);
    any.bezQuat.value = any.linRot.value = AboutZ(0.5f * (i + 1));
    any.tcbScale.value = any.bezScale.value = any.linScale.value = scale;
    IKey* key = any.Of(kind);
    key->time = 2400 * i;
    return key;
}

// What a controller holds at t, as one number: the float, the point's X,
// the turn about Z, or the X scale.
float Read(Controller* c, HostTime t)
{
    switch (c->GetValueType()) {
    case ValueType::Float:
        return c->GetFloat(t);
    case ValueType::Point3:
        return c->GetPoint3(t).x;
    case ValueType::Rotation: {
        AngleAxis a(c->GetQuat(t));
        return a.axis.z < 0 ? -a.angle : a.angle;
    }
    default:
        return c->GetScale(t).s.x;
    }
}

class KeyControllerTest : public HostTest
{
protected:
    Controller* Keyed(const Kind& kind)
    {
        Controller* c = static_cast<Controller*>(GetCOREInterface()->CreateInstance(kind.super, kind.id));
        KeyControl* keys = GetInterfaceAs<KeyControl>(c, KeyControlNumber);
        keys->SetNumKeys(3);
        AnyKey any;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(keys->SetKey(i, MakeKey(any, kind.key, i)));
        return c;
    }
};

}  // namespace

TEST_F(KeyControllerTest, TheTwelveControllersKeepAndEvaluateTheirKeys)
{
    for (const Kind& kind : Kinds) {
        SCOPED_TRACE(KeyKindName(kind.key));
        Controller* c = Keyed(kind);
        KeyControl* keys = GetInterfaceAs<KeyControl>(c, KeyControlNumber);
        ASSERT_NE(keys, nullptr);
        EXPECT_EQ(keys->GetNumKeys(), 3);
        // Read back as written.
        for (int i = 0; i < 3; ++i) {
            AnyKey any;
            IKey* key = MakeKey(any, kind.key, 0);
            ASSERT_TRUE(keys->GetKey(i, key));
            EXPECT_EQ(key->time, 2400 * i);
        }
        bool rotation = c->GetValueType() == ValueType::Rotation;
        // At and outside the keys: the key values, held.
        float first = rotation ? 0.5f : 0.0f, second = rotation ? 1.0f : 1.0f, last = rotation ? 1.5f : 2.0f;
        if (c->GetValueType() == ValueType::Scale)
            first += 1, second += 1, last += 1;
        EXPECT_NEAR(Read(c, 0), first, 1e-5);
        EXPECT_NEAR(Read(c, 2400), second, 1e-5);
        EXPECT_NEAR(Read(c, 4800), last, 1e-5);
        EXPECT_NEAR(Read(c, -1000), first, 1e-5);
        EXPECT_NEAR(Read(c, 100000), last, 1e-5);
        // Half way between keys on a straight run: the middle, whatever the
        // interpolation.
        EXPECT_NEAR(Read(c, 1200), (first + second) / 2, 1e-4);
    }
}

TEST_F(KeyControllerTest, TCBKeysFollowKochanekBartels)
{
    Controller* c = static_cast<Controller*>(GetCOREInterface()->CreateInstance(FloatController, TCBFloat));
    KeyControl* keys = GetInterfaceAs<KeyControl>(c, KeyControlNumber);
    const float values[3] = {0, 1, 0};
    keys->SetNumKeys(3);
    for (int i = 0; i < 3; ++i) {
        ITCBFloatKey k;
        k.time = 2400 * i;
        k.value = values[i];
        keys->SetKey(i, &k);
    }
    // The middle key's tangent is the mean of its chords, 0; the end key's
    // is its chord, 1: Hermite at 0.5 gives 0.125 + 0.5.
    EXPECT_NEAR(c->GetFloat(1200), 0.625f, 1e-5);
    // Tension 1 flattens every tangent: the plain smooth step, 0.5.
    for (int i = 0; i < 3; ++i) {
        ITCBFloatKey k;
        keys->GetKey(i, &k);
        k.tension = 1;
        keys->SetKey(i, &k);
    }
    EXPECT_NEAR(c->GetFloat(1200), 0.5f, 1e-5);
}

TEST_F(KeyControllerTest, BezierKeysFollowTheirTangentsAndTypes)
{
    Controller* c = static_cast<Controller*>(GetCOREInterface()->CreateInstance(FloatController, BezierFloat));
    KeyControl* keys = GetInterfaceAs<KeyControl>(c, KeyControlNumber);
    keys->SetNumKeys(2);
    IBezFloatKey a, b;
    a.time = 0;
    a.value = 0;
    a.outTangent = 0.001f;  // per tick
    b.time = 2400;
    b.value = 1;
    keys->SetKey(0, &a);
    keys->SetKey(1, &b);
    // Hermite with m0 = 0.001 x 2400 and m1 = 0: 0.5 + 0.125 x 2.4.
    EXPECT_NEAR(c->GetFloat(1200), 0.8f, 1e-5);
    a.flags = 0x900;  // step in and out
    keys->SetKey(0, &a);
    EXPECT_NEAR(c->GetFloat(2399), 0.0f, 1e-6);
    EXPECT_NEAR(c->GetFloat(2400), 1.0f, 1e-6);
    a.flags = 0x480;  // linear in and out, and the next key linear in
    b.flags = 0x480;
    keys->SetKey(0, &a);
    keys->SetKey(1, &b);
    EXPECT_NEAR(c->GetFloat(600), 0.25f, 1e-6);
}

TEST_F(KeyControllerTest, KeysOfAnotherKindOrIndexAreRefused)
{
    Controller* c = static_cast<Controller*>(GetCOREInterface()->CreateInstance(FloatController, BezierFloat));
    KeyControl* keys = GetInterfaceAs<KeyControl>(c, KeyControlNumber);
    keys->SetNumKeys(1);
    ILinFloatKey wrong;
    EXPECT_FALSE(keys->SetKey(0, &wrong));
    EXPECT_TRUE(HasFault("KeyControl::SetKey with a linear float key on Bezier float controller"));
    IBezFloatKey right;
    EXPECT_FALSE(keys->SetKey(1, &right));
    EXPECT_TRUE(HasFault("KeyControl::SetKey 1 outside the 1 keys"));
    keys->SetNumKeys(-1);
    EXPECT_TRUE(HasFault("KeyControl::SetNumKeys -1 refused"));
    EXPECT_EQ(keys->GetNumKeys(), 1);
    // A transform controller has no keys to control.
    Controller* tm = static_cast<Controller*>(GetCOREInterface()->CreateInstance(hostid::TransformController, Transform));
    EXPECT_EQ(GetInterfaceAs<KeyControl>(tm, KeyControlNumber), nullptr);
}

TEST_F(KeyControllerTest, SettingAValueFollowsTheAnimateMode)
{
    Controller* c = static_cast<Controller*>(GetCOREInterface()->CreateInstance(FloatController, BezierFloat));
    KeyControl* keys = GetInterfaceAs<KeyControl>(c, KeyControlNumber);
    float v = 3;
    c->SetValue(100, &v);
    EXPECT_EQ(keys->GetNumKeys(), 0);
    EXPECT_FLOAT_EQ(c->GetFloat(5000), 3);
    // Animate mode keys the value at that time.
    SuspendAnimate();
    AnimateOn();
    v = 5;
    c->SetValue(2400, &v);
    v = 7;
    c->SetValue(0, &v);
    ResumeAnimate();
    ASSERT_EQ(keys->GetNumKeys(), 2);
    IBezFloatKey k;
    keys->GetKey(0, &k);
    EXPECT_EQ(k.time, 0);
    EXPECT_FLOAT_EQ(k.value, 7);
    // With keys and animate mode off only the key at that time changes.
    v = 10;
    c->SetValue(2400, &v);
    EXPECT_FLOAT_EQ(c->GetFloat(0), 7);
    EXPECT_FLOAT_EQ(c->GetFloat(2400), 10);
    // Relative values add.
    v = 1;
    c->SetValue(2400, &v, 1, kRelative);
    EXPECT_FLOAT_EQ(c->GetFloat(2400), 11);
    EXPECT_EQ(keys->GetNumKeys(), 2);
    EXPECT_TRUE(NewFaults().empty());
    EXPECT_FALSE(IsAnimating());
    ResumeAnimate();
    EXPECT_TRUE(HasFault("ResumeAnimate without SuspendAnimate"));
}

// Animate mode off: a key at that time takes the value alone; between keys
// the whole track moves by the change the value makes there (added, turned
// in front, or multiplied for scales), its keys keeping their times,
// tangents and settings; the value the track already has there changes
// nothing. Every kind, through the value type it takes.
TEST_F(KeyControllerTest, AnimateModeOffMovesATrackWithoutAKeyThereAsAWhole)
{
    // Room for the largest value type a key controller takes.
    struct Raw
    {
        alignas(16) unsigned char bytes[64] = {};
    };
    const HostTime times[] = {0, 600, 1200, 2400, 3000, 4800, 6000};
    for (const Kind& kind : Kinds) {
        SCOPED_TRACE(KeyKindName(kind.key));
        Controller* c = Keyed(kind);
        KeyController* k = dynamic_cast<KeyController*>(c);
        ASSERT_NE(k, nullptr);
        NewFaults();
        float first = Read(c, 0), end = Read(c, 4800);
        Raw last, between;
        Interval valid = Forever();
        c->GetValue(4800, last.bytes, valid);
        // The middle key takes the last key's value; the keys around it keep
        // theirs (a TCB rotation's next key too, though it turns from this).
        c->SetValue(2400, last.bytes);
        EXPECT_NEAR(Read(c, 2400), end, 1e-5);
        EXPECT_NEAR(Read(c, 0), first, 1e-6);
        EXPECT_NEAR(Read(c, 4800), end, 1e-5);
        // Bezier keys with slopes, so that the shape between keys shows.
        KeyControl* control = GetInterfaceAs<KeyControl>(c, KeyControlNumber);
        AnyKey any;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(control->GetKey(i, any.Of(kind.key)));
            any.bezFloat.inTangent = -0.001f * float(i + 1);
            any.bezFloat.outTangent = 0.002f;
            any.bezPoint.inTangent = Point3(-0.001f * float(i + 1), 0.0005f, 0.0f);
            any.bezPoint.outTangent = Point3(0.002f, 0.0f, -0.0005f);
            // Scales only along X, the one factor that changes.
            any.bezScale.inTangent = Point3(-0.001f * float(i + 1), 0.0f, 0.0f);
            any.bezScale.outTangent = Point3(0.002f, 0.0f, 0.0f);
            ASSERT_TRUE(control->SetKey(i, any.Of(kind.key)));
        }
        // No key at 1200: its own value changes nothing ...
        const std::vector<KeyController::Key> keys = k->Keys();
        c->GetValue(1200, between.bytes, valid);
        c->SetValue(1200, between.bytes);
        EXPECT_TRUE(k->Moves().empty());
        std::vector<float> was;
        for (HostTime t : times)
            was.push_back(Read(c, t));
        // ... another moves the track so that it passes through it there.
        const float middle = was[2];
        c->SetValue(1200, last.bytes);
        EXPECT_TRUE(NewFaults().empty());
        const bool scale = c->GetValueType() == ValueType::Scale;
        for (std::size_t i = 0; i < std::size(times); ++i)
            EXPECT_NEAR(Read(c, times[i]), scale ? was[i] * (end / middle) : was[i] + (end - middle), 1e-5)
                << "t=" << times[i];
        ASSERT_EQ(k->Keys().size(), keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const KeyController::Key& now = k->Keys()[i];
            EXPECT_EQ(now.time, keys[i].time);
            EXPECT_EQ(now.flags, keys[i].flags);
            for (int j = 0; j < 5; ++j)
                EXPECT_EQ(now.tcb[j], keys[i].tcb[j]);
            EXPECT_EQ(now.inLength, keys[i].inLength);
            EXPECT_EQ(now.outLength, keys[i].outLength);
            // Slopes of scales grow with their factors, only X's here.
            const float factor = scale ? end / middle : 1.0f;
            EXPECT_EQ(now.inTangent, Point3(keys[i].inTangent.x * factor, keys[i].inTangent.y, keys[i].inTangent.z));
            EXPECT_EQ(now.outTangent, Point3(keys[i].outTangent.x * factor, keys[i].outTangent.y, keys[i].outTangent.z));
        }
        ASSERT_EQ(k->Moves().size(), 1u);
        EXPECT_EQ(k->Moves()[0].time, 1200);
    }
    // A rotation is the same turn as its negation: nothing moves.
    Controller* c = Keyed(Kinds[6]);
    NewFaults();
    Quat q = c->GetQuat(1200);
    q.x = -q.x, q.y = -q.y, q.z = -q.z, q.w = -q.w;
    c->SetValue(1200, &q);
    EXPECT_TRUE(NewFaults().empty());
    EXPECT_TRUE(dynamic_cast<KeyController*>(c)->Moves().empty());
    // No factor moves a scale of 0 elsewhere: a fault, and the track stays.
    Controller* flat = static_cast<Controller*>(GetCOREInterface()->CreateInstance(ScaleController, BezierScale));
    KeyControl* flatKeys = GetInterfaceAs<KeyControl>(flat, KeyControlNumber);
    flatKeys->SetNumKeys(2);
    for (int i = 0; i < 2; ++i) {
        IBezScaleKey key;
        key.time = 4800 * i;
        key.value = ScaleValue(Point3(0.0f, 1.0f, 1.0f));
        EXPECT_TRUE(flatKeys->SetKey(i, &key));
    }
    NewFaults();
    ScaleValue wider(Point3(2.0f, 1.0f, 1.0f));
    flat->SetValue(1200, &wider);
    std::vector<std::string> faults = NewFaults();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("moving a track from a scale of 0 at t=1200 not modelled on"), std::string::npos)
        << faults[0];
    EXPECT_EQ(flat->GetScale(2400).s.x, 0.0f);
}

TEST_F(KeyControllerTest, TCBRotationKeysTurnFromTheKeyBefore)
{
    Controller* c = static_cast<Controller*>(GetCOREInterface()->CreateInstance(RotationController, TCBRotation));
    KeyControl* keys = GetInterfaceAs<KeyControl>(c, KeyControlNumber);
    keys->SetNumKeys(3);
    AnyKey any;
    for (int i = 0; i < 3; ++i)
        keys->SetKey(i, MakeKey(any, KeyKind::TCBRot, i));
    // Squad over 0.5, 1 and 1.5 rad with these tangents meets the
    // middle of the first span.
    EXPECT_NEAR(Read(c, 1200), 0.75f, 1e-4);
    // An animate-mode key in between keeps the later keys where they were.
    SuspendAnimate();
    AnimateOn();
    Quat q = AboutZ(0.6f);
    c->SetValue(1200, &q);
    ResumeAnimate();
    EXPECT_EQ(keys->GetNumKeys(), 4);
    EXPECT_NEAR(Read(c, 1200), 0.6f, 1e-5);
    EXPECT_NEAR(Read(c, 2400), 1.0f, 1e-5);
    EXPECT_NEAR(Read(c, 4800), 1.5f, 1e-5);
}

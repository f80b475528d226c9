#pragma once
// Key channels: each wraps one host key controller and moves keys between it
// and one scene curve (float controllers) or three (X, Y, Z; rotations as
// Euler degrees). Curves and keys always pass as arrays of one or three.
// Import writes host keys from curve keys; export reads host keys, or samples
// the controller, into curve keys.
#include "base/ZuTime.h"
#include "platform/hostsdk/HostKeys.h"
#include "platform/hostsdk/HostMath.h"

class Controller;
class KeyControl;
class ZuFCurve;
class ZuFCurveKey;

namespace moxsdk_2005_08_beta1 {

class MoxMaxChannel
{
public:
    explicit MoxMaxChannel(Controller* controller);
    virtual ~MoxMaxChannel() = default;
    MoxMaxChannel(const MoxMaxChannel&) = delete;
    MoxMaxChannel& operator=(const MoxMaxChannel&) = delete;

    virtual ZuTime GetKeyTime(int index) = 0;
    virtual int GetKeyCount() = 0;
    virtual void SetKeyCount(int count) = 0;
    virtual void GetKeyVectorValue(float out[3], int index) = 0;
    virtual float GetKeyFloatValue(float& out, int index) = 0;
    virtual void EvaluateVector(float out[3], ZuTime t) = 0;
    virtual float EvaluateFloat(float& out, ZuTime t) = 0;
    virtual void SetKey(int index, ZuFCurve** curves, ZuFCurveKey** keys) = 0;
    virtual void GetKey(int index, ZuFCurveKey** previousKeys, ZuFCurveKey** keys) = 0;
    virtual void AddSampledKey(ZuTime t, ZuFCurve** curves, ZuFCurveKey** keys) = 0;

    Controller* GetController() const { return m_controller; }

protected:
    // False when the host has no such key (or no key interface).
    bool ReadKey(int index, IKey& key) const;
    void WriteKey(int index, IKey& key) const;
    // The controller's absolute value at t into one of the value records.
    void ReadValue(ZuTime t, void* value) const;

    KeyControl* m_keyControl;
    Controller* m_controller;
};

// What every channel over one host key record does; each host key record
// has its own reading and writing rules.
template <class K>
class MoxMaxChannelKeysTemplate : public MoxMaxChannel
{
public:
    using MoxMaxChannel::MoxMaxChannel;

    ZuTime GetKeyTime(int index) override;
    int GetKeyCount() override;
    void SetKeyCount(int count) override;
    // Rotations as Euler radians; nothing for a float channel.
    void GetKeyVectorValue(float out[3], int index) override;
    // 0 but for a float channel.
    float GetKeyFloatValue(float& out, int index) override;
    void EvaluateVector(float out[3], ZuTime t) override;
    float EvaluateFloat(float& out, ZuTime t) override;
    void SetKey(int index, ZuFCurve** curves, ZuFCurveKey** keys) override;
    void GetKey(int index, ZuFCurveKey** previousKeys, ZuFCurveKey** keys) override;
    void AddSampledKey(ZuTime t, ZuFCurve** curves, ZuFCurveKey** keys) override;

protected:
    // Host key i, value-initialised when the host has none.
    K Key(int index) const;
};

template <class K>
class MoxMaxChannelTCB : public MoxMaxChannelKeysTemplate<K>
{
public:
    using MoxMaxChannelKeysTemplate<K>::MoxMaxChannelKeysTemplate;
};

template <class K>
class MoxMaxChannelBezier : public MoxMaxChannelKeysTemplate<K>
{
public:
    using MoxMaxChannelKeysTemplate<K>::MoxMaxChannelKeysTemplate;
    // counts[t] := keys of out-tangent type t (0 to 6; other types are not
    // counted); true at the first key whose smooth or linear out tangent
    // meets another in tangent on the next key.
    virtual bool CountTangentTypes(int counts[7]);
};

template <class K>
class MoxMaxChannelLinear : public MoxMaxChannelKeysTemplate<K>
{
public:
    using MoxMaxChannelKeysTemplate<K>::MoxMaxChannelKeysTemplate;
};

#define MOXMAX_CHANNEL_CLASS(Name, Template, HostKey)                                                               \
    class Name : public Template<HostKey>                                                                           \
    {                                                                                                               \
    public:                                                                                                         \
        using Template<HostKey>::Template;                                                                          \
    };

MOXMAX_CHANNEL_CLASS(MoxMaxChannelTCBFloat, MoxMaxChannelTCB, ITCBFloatKey)
MOXMAX_CHANNEL_CLASS(MoxMaxChannelTCBPoint3, MoxMaxChannelTCB, ITCBPoint3Key)
MOXMAX_CHANNEL_CLASS(MoxMaxChannelTCBScale, MoxMaxChannelTCB, ITCBScaleKey)
MOXMAX_CHANNEL_CLASS(MoxMaxChannelBezierFloat, MoxMaxChannelBezier, IBezFloatKey)
MOXMAX_CHANNEL_CLASS(MoxMaxChannelBezierPoint3, MoxMaxChannelBezier, IBezPoint3Key)
MOXMAX_CHANNEL_CLASS(MoxMaxChannelBezierScale, MoxMaxChannelBezier, IBezScaleKey)
MOXMAX_CHANNEL_CLASS(MoxMaxChannelLinearFloat, MoxMaxChannelLinear, ILinFloatKey)
MOXMAX_CHANNEL_CLASS(MoxMaxChannelLinearPoint3, MoxMaxChannelLinear, ILinPoint3Key)
MOXMAX_CHANNEL_CLASS(MoxMaxChannelLinearRot, MoxMaxChannelLinear, ILinRotKey)
MOXMAX_CHANNEL_CLASS(MoxMaxChannelLinearScale, MoxMaxChannelLinear, ILinScaleKey)

#undef MOXMAX_CHANNEL_CLASS

// Keys are relative turns: each is written from the rotation of the key
// before it in this channel, so keys go in index order. Evaluation answers
// degrees.
class MoxMaxChannelTCBRot : public MoxMaxChannelTCB<ITCBRotKey>
{
public:
    using MoxMaxChannelTCB<ITCBRotKey>::MoxMaxChannelTCB;
    void EvaluateVector(float out[3], ZuTime t) override;
    void SetKey(int index, ZuFCurve** curves, ZuFCurveKey** keys) override;

private:
    Quat m_previous;
};

class MoxMaxChannelBezierQuat : public MoxMaxChannelBezier<IBezQuatKey>
{
public:
    using MoxMaxChannelBezier<IBezQuatKey>::MoxMaxChannelBezier;
    bool CountTangentTypes(int[7]) override { return false; }
};

// The channel class of the controller's class id (its first part), owned by
// the caller; null without the key interface or for another id. lossy is set
// for classes whose keys the export cannot read as they are, else left.
MoxMaxChannel* MoxMaxChannelFactory(Controller* controller, bool& lossy);

}  // namespace moxsdk_2005_08_beta1

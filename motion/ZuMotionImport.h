#pragma once

#include "base/ZuString.h"
#include "base/ZuTime.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveKey.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxNode;
class ZuMoxSceneContainer;
class ZuMoxSdkManager;

// The nodes, keys, filters and take of the motion readers.

// The key KeySet makes for a motion value of that interpolation: automatic
// tangents, weights of one third, no velocity. The pattern is made once, as
// setting each field costs more per key than the rest of a read.
inline ZuFCurveKey ZuMotionKeyPattern(int interpolation)
{
    ZuFCurveKey key;
    key.Set(ZuTime(), 0.0f, interpolation, ZuFCurveKey::eTangentAuto, 0.0f, 0.0f, 0,
            ZuFCurveKey::kDefaultWeightValue, ZuFCurveKey::kDefaultWeightValue, 0.0f, 0.0f);
    return key;
}

// Made before any read, so that setting a key checks for no first use.
inline const ZuFCurveKey kZuMotionCubicPattern = ZuMotionKeyPattern(ZuFCurveKey::eInterpolationCubic);
inline const ZuFCurveKey kZuMotionConstantPattern = ZuMotionKeyPattern(ZuFCurveKey::eInterpolationConstant);

// A cubic key.
inline void ZuMotionCubicKey(ZuFCurveKey& key, ZuTime time, float value)
{
    key = kZuMotionCubicPattern;
    key.SetTime(time);
    key.SetValue(value);
}

// A constant key, as occlusion keys are set.
inline void ZuMotionConstantKey(ZuFCurveKey& key, ZuTime time, float value)
{
    key = kZuMotionConstantPattern;
    key.SetTime(time);
    key.SetValue(value);
}

// Curves keyed frame by frame through their key blocks, each in an open
// bracket: room for capacity keys at first, grown as frames arrive up to
// limit. End closes the brackets with the keys written.
class ZuMotionKeyBatch
{
public:
    ZuMotionKeyBatch(ZuFCurve* const* curves, int count, int capacity, int limit);
    ~ZuMotionKeyBatch() { End(0); }
    ZuMotionKeyBatch(const ZuMotionKeyBatch&) = delete;
    ZuMotionKeyBatch& operator=(const ZuMotionKeyBatch&) = delete;

    // Every curve took its first reservation.
    bool IsReady() const { return m_ready; }
    // Room for key index in every curve.
    bool Reserve(int index);
    ZuFCurveKey& Key(int curve, int index) { return *m_curves[curve]->KeyGetPtr(index); }
    // The curves hold keys 0 to keys - 1; later calls do nothing.
    void End(int keys);

private:
    ZuFCurve* const* m_curves;
    int m_count;
    int m_capacity;
    int m_limit;
    bool m_ready;
    bool m_open;
};

// A node of the name with an optical marker, or null (nothing left made).
ZuMoxNode* ZuMotionCreateMarkerNode(ZuMoxSdkManager* manager, const char* name);
// A node of the name with an optical reference, or null.
ZuMoxNode* ZuMotionCreateReferenceNode(ZuMoxSdkManager* manager, const char* name);
// The nodes of a failed read, each with its attribute: the reference with
// what is under it, and the nodes of the list not under it.
void ZuMotionDestroyNodes(ZuMoxSdkManager* manager, ZuMoxNode* reference, ZuMoxNode* const* nodes, int count);

// The process-wide rotation filter on three rotation curves: unrolled in
// mode 2, the gimbal killer in mode 1.
void ZuMotionFilterRotation(ZuFCurve** curves);
// The constant key reducer on a group of curves, when the process-wide
// setting asks for it.
void ZuMotionReduceConstantKeys(ZuFCurve** curves, int count);

// The file's name without folder and extension; "Default" names every
// node's rest take, so it becomes "Default 1".
ZuString ZuMotionTakeName(const char* path);

// The take of a read: its spans [start, stop] stored in the scene and made
// current; a time mode other than 0 goes to the scene's time settings.
void ZuMotionStoreTake(ZuMoxSceneContainer* scene, const ZuString& name, ZuTime start, ZuTime stop, int timeMode);

}  // namespace moxsdk_2005_08_beta1

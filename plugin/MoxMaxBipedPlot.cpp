// A Biped's keys onto the nine transform curves of a rig marker's take.
#include "plugin/MoxMaxBipedParts.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveKey.h"
#include "curves/ZuFCurveNode.h"
#include "plugin/MoxMaxExportCurves.h"
#include "plugin/MoxMaxImportMath.h"
#include "plugin/MoxMaxNode.h"
#include "scene/ZuMoxTakeNode.h"

#include <memory>
#include <string>

namespace moxsdk_2005_08_beta1 {

namespace {

// One twenty-fifth: with the neutral value below, stored 0, 25 and 50 become -1, 0 and 1.
constexpr float kTcbScale = 0.04f;
constexpr float kTcbNeutral = 25.0f;

float Tcb(float stored)
{
    return (stored - kTcbNeutral) * kTcbScale;
}

// Works for key types that have tension, continuity and bias members. The key at k is used without
// a test, so this belongs between BeginKeyBatch and EndKeyBatch, with k below the batch size.
template <class K>
void SetTcbKey(ZuFCurve* curve, int k, ZuTime time, float value, const K& key)
{
    curve->KeyGetPtr(k)->SetTCB(time, value, Tcb(key.tension), Tcb(key.continuity), Tcb(key.bias));
}

// Goes through TimeFromFrames, so the host time asked for and the curve key's time come from the
// same conversion.
HostTime HostTimeOfFrame(int frame)
{
    return HostTicksFromTime(TimeFromFrames(frame));
}

// The three key lists have their own counts and times, so each gets a batch of its own: horizontal
// keys go to curves 0 and 1, vertical to 2, turning to 3 to 5. The scaling curves are not touched.
bool PlotRootKeys(MoxMaxNode* node, ZuFCurve* curves[9], bool world)
{
    const BipedStructure* record = node->GetBipedRecord();
    int h = GetRootHorizontalKeyCount(record);
    int v = GetRootVerticalKeyCount(record);
    int r = GetRootTurningKeyCount(record);
    if (h > 0 && BeginKeyBatch(curves, 2, h)) {
        for (int i = 0; i < h; ++i) {
            // Safe to dereference, because the count never exceeds the list's size.
            const BipedRootHorizontalKey& key = *GetRootHorizontalKey(record, i);
            // The conversion needs a whole point, so the height this key lacks goes in as 0 and
            // the z that comes out is not used.
            Point3 p(key.x, key.y, 0.0f);
            if (!world)
                BipedKeyToParentSpace(node, HostTimeOfFrame(key.time), record, p, 't');
            ZuTime time = TimeFromFrames(key.time);
            SetTcbKey(curves[0], i, time, p.x, key);
            SetTcbKey(curves[1], i, time, p.y, key);
        }
        EndKeyBatch(curves, 2, h);
    }
    if (v > 0 && BeginKeyBatch(curves + 2, 1, v)) {
        for (int i = 0; i < v; ++i) {
            const BipedRootVerticalKey& key = *GetRootVerticalKey(record, i);
            Point3 p(0.0f, 0.0f, key.z);
            if (!world)
                BipedKeyToParentSpace(node, HostTimeOfFrame(key.time), record, p, 't');
            SetTcbKey(curves[2], i, TimeFromFrames(key.time), p.z, key);
        }
        EndKeyBatch(curves + 2, 1, v);
    }
    if (r > 0 && BeginKeyBatch(curves + 3, 3, r)) {
        for (int i = 0; i < r; ++i) {
            const BipedRootTurningKey& key = *GetRootTurningKey(record, i);
            float angles[3];
            // The quaternion becomes angles first, since BipedKeyToParentSpace takes Euler
            // radians; the change to degrees follows after it.
            QuatToEuler(key.rotation, angles);
            Point3 e(angles[0], angles[1], angles[2]);
            if (!world)
                BipedKeyToParentSpace(node, HostTimeOfFrame(key.time), record, e, 'r');
            ZuTime time = TimeFromFrames(key.time);
            for (int axis = 0; axis < 3; ++axis)
                SetTcbKey(curves[3 + axis], i, time, e[axis] * kBipedRadiansToDegrees, key);
        }
        EndKeyBatch(curves + 3, 3, r);
    }
    return h > 0 || v > 0 || r > 0;
}

// The limb's keys of one kind into all nine curves.
bool PlotLimbKind(MoxMaxNode* node, ZuFCurve* curves[9], const BipedLimbKeyIndex& index, int kind,
                  const char* name, bool world)
{
    const BipedStructure* record = node->GetBipedRecord();
    int n = index.GetCount(kind, name);
    if (n <= 0 || !BeginKeyBatch(curves, 9, n))
        return false;
    for (int k = 0; k < n; ++k) {
        // Not null for k below the count, because the index cuts its lists at the first gap.
        const BipedLimbKey& key = *index.GetKey(kind, name, k);
        float angles[3];
        QuatToEuler(key.rotation, angles);
        Point3 turn(angles[0], angles[1], angles[2]);
        Point3 position = key.position;
        Point3 scale = key.scale;
        // Each component is converted on its own against the parent at the key's time; with world
        // set, the stored values go through as they are.
        if (!world) {
            HostTime t = HostTimeOfFrame(key.time);
            BipedKeyToParentSpace(node, t, record, position, 't');
            BipedKeyToParentSpace(node, t, record, turn, 'r');
            BipedKeyToParentSpace(node, t, record, scale, 's');
        }
        ZuTime time = TimeFromFrames(key.time);
        for (int axis = 0; axis < 3; ++axis) {
            SetTcbKey(curves[axis], k, time, position[axis], key);
            SetTcbKey(curves[3 + axis], k, time, turn[axis] * kBipedRadiansToDegrees, key);
            SetTcbKey(curves[6 + axis], k, time, scale[axis], key);
        }
    }
    EndKeyBatch(curves, 9, n);
    return true;
}

// Samples at the limb's key times through the Biped interface.
bool PlotLimbSamples(MoxMaxNode* node, ZuFCurve* curves[9], const char* name)
{
    const BipedStructure* record = node->GetBipedRecord();
    int s = GetSampledTimeCount(record, name);
    // The batch must be open before the loop, as PlotBipedKeyAtTime drops keys beyond a curve's
    // capacity.
    if (s <= 0 || !BeginKeyBatch(curves, 9, s))
        return false;
    for (int k = 0; k < s; ++k) {
        HostTime t = 0;
        GetSampledTime(record, name, k, t);
        PlotBipedKeyAtTime(node, k, t, record, curves, curves + 3, curves + 6);
    }
    EndKeyBatch(curves, 9, s);
    return true;
}

// Lets unique_ptr return curves through Destroy, the counterpart of the Create that made them,
// instead of delete.
struct CurveDeleter
{
    void operator()(ZuFCurve* curve) const { ZuFCurve::Destroy(curve); }
};

}  // namespace

// The flags are only ever set to true, so the caller must start them at false. For the node that
// owns the record they are left alone.
bool PlotBipedKeys(MoxMaxNode* node, ZuFCurve* curves[9], bool& kind1, bool& kind2, bool& kind3, bool world,
                   const BipedLimbKeyIndex* index)
{
    if (!node || !curves)
        return false;
    // All nine curves are required, since the code below writes to them without further tests.
    for (int c = 0; c < 9; ++c)
        if (!curves[c])
            return false;
    if (node->OwnsBipedRecord())
        return PlotRootKeys(node, curves, world);
    // Copied into a string of its own, so that the text stays valid for all the calls below.
    std::string name = node->GetNameWithoutPrefix().Buffer();
    std::unique_ptr<BipedLimbKeyIndex> own;
    // Indexes just this part. A caller with many parts of one record can build a full index once
    // and pass it in, which saves a pass over the record per part.
    if (!index) {
        own = std::make_unique<BipedLimbKeyIndex>(node->GetBipedRecord(), name.c_str());
        index = own.get();
    }
    // Kinds in the order 1, 3, 2, each with its flag; a limb with no keys
    // of its own is sampled once, which stands for every kind.
    const int kinds[3] = {1, 3, 2};
    // Must follow the order of kinds: entry 1 is kind 3 and entry 2 is kind 2. Every kind writes
    // to the same nine curves from key 0 on, so the order of the kinds matters.
    bool* flags[3] = {&kind1, &kind3, &kind2};
    bool any = false;
    for (int i = 0; i < 3; ++i)
        if (PlotLimbKind(node, curves, *index, kinds[i], name.c_str(), world)) {
            *flags[i] = true;
            any = true;
        }
    if (!any && PlotLimbSamples(node, curves, name.c_str())) {
        kind1 = kind2 = kind3 = true;
        any = true;
    }
    return any;
}

// Plots into temporary curves first and creates the take only when that gave keys, so a part
// without keys leaves its target as it was.
void PlotBipedTake(const BipedPlotPair& pair, bool world, const BipedLimbKeyIndex* index)
{
    if (!pair.source || !pair.target || !pair.source->GetBipedRecord())
        return;
    // Owns the curves, so each early return below frees those already made.
    std::unique_ptr<ZuFCurve, CurveDeleter> owned[9];
    ZuFCurve* curves[9];
    for (int c = 0; c < 9; ++c) {
        owned[c].reset(ZuFCurve::Create());
        curves[c] = owned[c].get();
        if (!curves[c])
            return;
    }
    bool kind1 = false, kind2 = false, kind3 = false;
    if (!PlotBipedKeys(pair.source, curves, kind1, kind2, kind3, world, index))
        return;
    ZuMoxNode* target = pair.target;
    target->CreateTakeNode("Take 001");
    if (!target->SetCurrentTakeNode("Take 001"))
        return;
    ZuMoxTakeNode* take = target->GetCurrentTakeNode();
    if (!take)
        return;
    ZuFCurve* transform[9] = {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                              take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ(),
                              take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ()};
    // Curves without keys are skipped by the copy, such as the scaling curves of a Biped root.
    for (int c = 0; c < 9; ++c)
        CopyCurveKeys(transform[c], curves[c]);
    if (ZuFCurveNode* root = take->GetRootCurveNode())
        root->SetFlag2(true, true, true, -1);
}

}  // namespace moxsdk_2005_08_beta1

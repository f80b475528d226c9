#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuTime.h"
#include "curves/ZuFCurveLayerValues.h"

class ZuFCurve;
class ZuFCurveNode;

// A time of that many seconds, as ZuTime::SetFromSeconds makes it.
inline ZuTime ZuLayerMergeSeconds(double seconds)
{
    ZuTime time;
    time.SetFromSeconds(seconds);
    return time;
}

// Baking the animation layers of a channel into plain curves over a span.
//
// Without a source node the layers of the chain (all, or the listed ones)
// are folded; with a source node the result is what one target layer must
// hold so that the folded chain follows the source. A tree whose keys are
// all constant ones is merged as steps at its key times; any other tree is
// sampled at a period and, with key-time options, also at and around the
// layers' key times, into a second result that keeps keys only there. The
// result goes to an output node or into the target layer.

// Options of key-time sampling; without them, or with keep key times clear,
// the other fields are not used.
struct ZuLayerMergeOptions
{
    bool mKeepKeyTimes = false;
    // The key-time result takes the sampled result's slopes where its own
    // differ by more than the tolerance (value per second).
    bool mMatchTangents = true;
    double mTangentTolerance = 1.0;
    // The offset of the extra samples around a key time and the step of the
    // slope estimate; 1/120 s.
    ZuTime mKeyDelta = ZuLayerMergeSeconds(1.0 / 120.0);
    // Keys are added to the key-time result where it strays from the sampled
    // result by more than the tolerance, testing each key segment split in
    // that many parts.
    bool mRefine = true;
    double mRefineTolerance = 0.25;
    bool mRefineMatchesTangents = true;
    int mRefineSubdivisions = 2;
    // The sampled result is returned even in key-time mode.
    bool mUseSampleCurves = false;
};

// The span, period and options of a merge with their defaults, for callers
// that keep them; MergeLayers takes them one by one.
struct ZuLayerMergeRequest
{
    ZuTime mStart = ZuTimeMinusInfinite;
    ZuTime mStop = ZuTimeInfinite;
    ZuTime mPeriod = ZuLayerMergeSeconds(1.0 / 30.0);
    ZuLayerMergeOptions mOptions;
};

// Flags of MergeLayers, acting after the result is built.
enum EZuLayerMergeFlag
{
    // Delete the listed layers (needs the list; not with flatten).
    eZuLayerMergeDeleteLayers = 2,
    // Flatten [start, stop] of the layers to their neutral values.
    eZuLayerMergeFlatten = 4,
    // Replace [start, stop] of the target layer by the result.
    eZuLayerMergeReplaceSpan = 8,
    // Replace the target layer's curves by the result (not with 8).
    eZuLayerMergeReplaceCurves = 16,
};

// One curve's position in its keys while the layers are walked in time.
struct ZuLayerMergeCursor
{
    ZuFCurve* mCurve = nullptr;
    int mKeyIndex = 0;
};

// The cursors of one layer, one per component: the curves of its first four
// children, or cursor 0 for the own curve of a layer without children.
struct ZuLayerMergeCursors
{
    static constexpr int kComponents = 4;
    ZuLayerMergeCursor mComponent[kComponents];
};

using ZuFCurveList = ZuArrayTemplate<ZuFCurve*>;
using ZuComponentList = ZuArrayTemplate<int>;

// Merges the layers of the chain that starts at node (its base, layer id 0).
// ids: ascending layer ids taking part, or null for all. output: receives
// the result curves, or null. source: the tree the target layer is solved
// against, or null. At most one receiver (output, flag 8 or 16) should be
// named; result curves no receiver takes are destroyed.
//
// Sampling covers start to the first grid time after stop. It is refused,
// and nothing changes, when stop is open (ZuTimeInfinite), the period or, in
// key-time mode, the key delta is not a positive number of ticks, or the
// samples would be more than a curve may hold. False when refused or when
// memory ran short before anything changed.
bool MergeLayers(ZuFCurveNode* node, const ZuLayerIdList* ids, int target, int flags, ZuTime start, ZuTime stop,
                 ZuTime period, ZuFCurveNode* output, ZuFCurveNode* source, bool useTimeWarp,
                 const ZuLayerMergeOptions* options);

// The stepped merge: at each key time of the source's chain within [start,
// stop], constant keys of the folded values go to dst's curves; a step to
// the next value on some curve (constant mode 0x100) that others do not
// share becomes two standard steps 1/120 s apart.
void MergeSteppedLayers(ZuFCurveNode* dst, ZuFCurveNode* source, ZuTime start, ZuTime stop);

// The earliest key time after time over the cursors of layerCount layers,
// ZuTimeInfinite when none is left. Cursors move past the keys at or before
// time; components (when given) becomes the components whose cursors stand
// on that key time, unless no cursor has keys left.
ZuTime* NextKeyTimeOfCursors(ZuTime* out, const ZuTime& time, ZuLayerMergeCursors* cursors, int layerCount,
                             ZuComponentList* components);

// The key's slopes become the reference's difference quotients over delta
// on each side (break tangents), when either differs from the key's own by
// more than the tolerance. Nothing without both curves, a positive delta and
// a key at the index.
void MatchKeyTangents(int index, ZuFCurve* curve, ZuFCurve* reference, ZuTime delta, double tolerance);
// Every key of every curve of node against the same position of reference;
// nothing for trees of different child counts.
void MatchNodeTangents(ZuFCurveNode* node, ZuFCurveNode* reference, ZuTime delta, double tolerance);
// A key at the time that keeps the curve's shape, then the value; false when
// there was no curve or no room for the key.
bool KeyAddMatched(ZuTime time, double value, ZuFCurve* curve, ZuFCurve* reference, bool matchTangents, ZuTime delta,
                   double tolerance);
// Adds keys to curve inside (a, b) where it strays from reference by more
// than the tolerance: the span is cut in parts, each inner cut is tested,
// and a cut that strays gets a key with the reference's value (and the
// siblings theirs) and its two sides are tested in turn, down to parts of
// 1/120 s.
void RefineSpan(ZuTime a, ZuTime b, ZuFCurve* curve, ZuFCurve* reference, double tolerance, int parts,
                bool matchTangents, ZuTime delta, double tangentTolerance, bool withSiblings,
                ZuFCurveList* siblings, ZuFCurveList* siblingReferences);
// RefineSpan over every key segment of every curve of node against the same
// position of reference; with siblings, each child's keys also go to the
// other children.
void RefineNodeAgainst(ZuFCurveNode* node, ZuFCurveNode* reference, double tolerance, int parts, bool matchTangents,
                       ZuTime delta, double tangentTolerance, bool withSiblings, ZuFCurveList* siblings,
                       ZuFCurveList* siblingReferences);

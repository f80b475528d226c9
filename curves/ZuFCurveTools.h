#pragma once

#include "base/ZuError.h"
#include "base/ZuTime.h"

#include <cstdint>

class ZuFCurve;
class ZuFCurveNode;

// Free functions over curves shared by the filters and the plug-in. They
// report through one process-wide error object, made on first use and freed
// at exit; no function clears it, so after a success it still describes the
// last failure.
//
// Codes of the tools error.
enum EZuFCurveToolsError
{
    eZuFCurveToolsNoKey = 0,
    eZuFCurveToolsMultipleTypes = 1,
    eZuFCurveToolsMultipleKeyCount = 2,
    eZuFCurveToolsUnsynchedKeys = 3,
    eZuFCurveToolsLeftUnchanged = 4,
};

ZuError& ZuFCurveToolsGetError();
int ZuFCurveToolsGetErrorCode();
const char* ZuFCurveToolsGetErrorText();

// Keys of a curve by kind. Cubic keys count by tangent mode; keys of other
// kinds are not counted.
struct ZuFCurveKeyTypeCount
{
    int32_t mConstant = 0;
    int32_t mLinear = 0;
    int32_t mCubicAuto = 0;
    int32_t mCubicAutoBreak = 0;
    int32_t mCubicUser = 0;
    int32_t mCubicUserBreak = 0;
    int32_t mCubicTCB = 0;
};

// Defaults, key times, values and kinds within 2^-52; the tangent data that
// shape the curve (TCB parameters, user slopes), not weights or velocities.
bool ZuFCurveIsEqual(const ZuFCurve& a, const ZuFCurve& b);
// out is the union of the kinds of all keys: more than one bit means a mix,
// which also sets the tools error (code 1) but still returns true. False
// without keys (code 0).
bool ZuFCurveGetSingleInterpolation(int& out, ZuFCurve& curve);
bool ZuFCurveGetSingleTangentMode(int& out, ZuFCurve& curve);
bool ZuFCurveCountKeyTypes(ZuFCurve& curve, ZuFCurveKeyTypeCount& out);
// Every key of the tree, children first.
ZuFCurveNode& ZuFCurveNodeSetKeyTypes(int interpolation, int tangentMode, ZuFCurveNode& node);

// The start moved up to the next multiple of the period when it is off the
// grid and that multiple's predecessor is positive; otherwise unchanged.
ZuTime ZuFCurveAlignToPeriod(ZuTime start, ZuTime period);

// dst becomes src with every key of another kind converted: slopes are
// carried over where the tangent modes allow, the others are replaced by
// samples at the period up to the next key. A conversion that would need
// samples with a period that is not positive, or more keys than a curve
// holds, leaves dst unchanged and sets the tools error (code 4).
ZuFCurve& ZuFCurveConvertKeyTypes(const ZuFCurve& src, ZuFCurve& dst, int interpolation, int tangentMode,
                                  ZuTime period);
// dst's keys become samples of src of one kind: start, start + period, ...
// up to the stop, plus the stop itself when includeStop is set and it is off
// the grid. False, and dst unchanged, when the stop is not after the start,
// the period is not positive, the samples would be more than one curve may
// hold (counted in 64 bits), or there is no room for them.
bool ZuFCurveResample(const ZuFCurve& src, ZuFCurve& dst, const ZuTime& start, const ZuTime& stop,
                      const ZuTime& period, int interpolation, int tangentMode, bool includeStop);
// The same samples, each of the kind of the source key it falls on or after.
bool ZuFCurveResampleKeepTypes(const ZuFCurve& src, ZuFCurve& dst, const ZuTime& start, const ZuTime& stop,
                               const ZuTime& period, bool includeStop);
// Open ends stand for the first and last key. False when nothing was done.
bool ZuFCurveResampleInPlace(ZuFCurve& curve, ZuTime period, ZuTime start, ZuTime stop, bool alignToPeriod);
// dst becomes base with patch's keys in place of the base keys they span.
// Any of the three may be the same curve. False, and dst unchanged, when
// there was no room for the keys.
bool ZuFCurveMerge(const ZuFCurve& base, const ZuFCurve& patch, ZuFCurve& dst);

// How far the first key lies after t, or how far (negative) the last key
// lies before t; 0 otherwise and for a curve without keys.
ZuTime& ZuFCurveGetLeadGap(ZuTime& out, const ZuFCurve& curve, const ZuTime& t);
ZuTime& ZuFCurveGetTrailGap(ZuTime& out, const ZuFCurve& curve, const ZuTime& t);

// Index of the first key at or after t (after t when strictly is set), or
// the key count when there is none; decided on the times themselves.
int ZuFCurveFirstKeyFrom(const ZuFCurve& curve, ZuTime t, bool strictly);

// A cubic key with auto tangents, parameters 0, no weight mode, both weights
// 0.33333334 and no velocities, at the time; one there already is replaced.
void ZuFCurveInsertCubicAutoKey(ZuFCurve& curve, ZuTime time, float value);

// Angles in degrees made continuous: a key more than half a turn from the
// key before it moves one whole turn toward it, the keys in order, so that
// successive jumps add up. A jump of exactly 180 stays; NaN compares with
// nothing. Nothing for null.
void UnrollRotationCurve(ZuFCurve* curve);

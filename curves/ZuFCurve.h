#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuTime.h"
#include "curves/ZuFCurveKey.h"
#include "curves/ZuFCurveMath.h"

#include <atomic>
#include <cstdint>

class IZuFieldFile;
class ZuFCurve;

// The accumulated description of the changes of a curve, announced to its
// callbacks once per outermost modification bracket.
struct ZuFCurveEvent
{
    enum EType
    {
        eDefaultValue = 0x0001,
        eKeys = 0x0010,
        eSelection = 0x0100,
        eDestroyed = 0x0200,
        eKeyAdded = 0x0810,
        eKeyRemoved = 0x1010,
        eKeyValue = 0x2010,
        eKeyTime = 0x4010,
        eKeyAttributes = 0x8010,
        eKeyRewritten = 0xE010,
    };

    int mType = 0;
    bool mFlag = false;
    int mFirstIndex = -1; // -1: the whole curve, or nothing yet
    int mLastIndex = -1;
    int mEventCount = 0;

    void Reset()
    {
        mType = 0;
        mFirstIndex = -1;
        mLastIndex = -1;
        mEventCount = 0;
    }
};

using ZuFCurveCallback = void (*)(ZuFCurve* curve, ZuFCurveEvent* event, void* object);

// One side of a key: what is needed to save a tangent and restore it later.
struct ZuFCurveTangentInfo
{
    float mDerivative = 0.0f; // value units per second
    float mWeight = ZuFCurveKey::kDefaultWeightValue;
    bool mWeighted = false;
    float mVelocity = 0.0f;
    bool mHasVelocity = false;
    float mAutoParameter = 0.0f;
};

// Residual of the time curve of a weighted segment and its root finder.
using ZuFCurveResidual = double (*)(double s, double u, double rightWeight, double leftWeight);
double ZuFCurveBezierTimeResidual(double s, double u, double rightWeight, double leftWeight);
float ZuFCurveSecantSolve(ZuFCurveResidual function, double a, double b, double u, double rightWeight,
                          double leftWeight);

// A keyframed float channel: keys sorted by strictly increasing time, and,
// outside the keys, a default value and the extrapolation settings.
//
// Keys live in zero-filled blocks of 25 records (1024 bytes) reached through
// a block table that grows by steps of 64 slots (1,600 keys). The bytes of
// blocks and tables are counted process-wide; a table step counts 256 bytes
// (four per slot) whatever the size of a pointer.
//
// Index arguments are trusted: accessors do not check them.
class ZuFCurve
{
public:
    static constexpr int kKeysPerBlock = 25;
    static constexpr int kBlockBytes = 1024;
    static constexpr int kKeysPerTableStep = 1600;
    static constexpr int kTableStepBytes = 256;
    // Reservations beyond this many keys are refused, which keeps the size
    // arithmetic and the memory count of one curve inside 32 bits.
    static constexpr int kMaxKeyCount = 1 << 25;

    enum EExtrapolation
    {
        eExtrapolationConstant = 1,
        eExtrapolationRepetition = 2,
        eExtrapolationMirror = 3,
        eExtrapolationKeepSlope = 4,
    };

    ZuFCurve();
    virtual ~ZuFCurve();
    ZuFCurve(const ZuFCurve&) = delete;
    ZuFCurve& operator=(const ZuFCurve&) = delete;

    // Null when the allocation fails.
    static ZuFCurve* Create();
    // A null curve is ignored.
    static void Destroy(ZuFCurve* curve);
    void Destroy() { delete this; }

    // --- Storage ---------------------------------------------------------
    // Room for n keys; the count does not change. False when n is beyond
    // kMaxKeyCount or memory is short (what was reserved before stays).
    bool ResizeKeyBuffer(int n);
    void KeyShrink();
    void KeyClear();
    bool CheckKeyBlocks() const;
    static int GetKeyMemoryUsed();
    static ZuTime GetMinimumKeySpacing();

    int KeyGetCount() const { return mKeyCount; }
    int KeyGetCapacity() const { return mKeyCapacity; }
    // A record handed out for writing counts as an edit: what evaluation kept
    // of the keys is not used again. A write through a pointer kept from
    // before an evaluation is seen once an edit or a bracket end follows.
    ZuFCurveKey* KeyGetPtr(int index)
    {
        ++mEditCount;
        return mBlocks[unsigned(index) / kKeysPerBlock] + unsigned(index) % kKeysPerBlock;
    }
    const ZuFCurveKey* KeyGetPtr(int index) const
    {
        return mBlocks[unsigned(index) / kKeysPerBlock] + unsigned(index) % kKeysPerBlock;
    }
    ZuFCurveKey KeyGet(int index) const { return *KeyGetPtr(index); }

    float KeyGetValue(int index) const { return KeyGetPtr(index)->GetValue(); }
    ZuTime KeyGetTime(int index) const { return KeyGetPtr(index)->GetTime(); }
    int KeyGetInterpolation(int index) const { return KeyGetPtr(index)->GetInterpolation(); }
    int KeyGetConstantMode(int index) const { return KeyGetPtr(index)->GetConstantMode(); }
    int KeyGetTangentMode(int index) const { return KeyGetPtr(index)->GetTangentMode(); }
    int KeyGetTangentWeightMode(int index) const { return KeyGetPtr(index)->GetTangentWeightMode(); }
    int KeyGetTangentVelocityMode(int index) const { return KeyGetPtr(index)->GetTangentVelocityMode(); }
    int KeyGetTangentMarks(int index) const { return KeyGetPtr(index)->GetTangentMarks(); }
    bool KeyGetSelected(int index) const { return KeyGetPtr(index)->GetSelected(); }
    bool KeyGetBreak(int index) const { return KeyGetPtr(index)->GetBreak(); }
    bool KeyGetMark(int index) const { return KeyGetPtr(index)->GetMark(); }
    void KeySetMark(int index, bool mark) { KeyGetPtr(index)->SetMark(mark); }
    float KeyGetDataDouble(int index, int dataIndex) const { return KeyGetPtr(index)->GetDataDouble(dataIndex); }
    float KeyGetRawData(int index, int dataIndex) const { return KeyGetPtr(index)->GetRawData(dataIndex); }
    float* KeyGetDataPtr(int index) { return KeyGetPtr(index)->GetDataPtr(); }
    int KeyGetSelectionCount() const;

    // Fractional key index of a time: an integer on a key, j + fraction
    // inside segment j, -0.5 before the first key, count - 0.5 after the
    // last, -1 without keys. The hint (the curve's own one when null) is
    // where the search starts and is left where it ended.
    double KeyFind(ZuTime time, int* hint = nullptr) const;

    // These return the key's index, or -1 when no room could be reserved.
    int KeyInsert(ZuTime time, const ZuFCurveKey& key, int* hint = nullptr);
    int KeyInsertFrom(ZuTime time, const ZuFCurve& source, int sourceIndex, int* hint = nullptr);
    bool KeySetRecord(int index, const ZuFCurveKey& key);
    bool KeySetFrom(int index, const ZuFCurve& source, int sourceIndex);
    // The caller keeps times increasing.
    int KeyAppendFrom(ZuTime time, const ZuFCurve& source, int sourceIndex);
    int KeyAppend(ZuTime time, float value);

    float* GetColor() { return mColor; }
    void SetColor(const float* color);
    float GetValue() const { return mDefaultValue; }
    int GetPreExtrapolation() const { return mPreExtrapolation; }
    int GetPreExtrapolationCount() const { return mPreExtrapolationCount; }
    int GetPostExtrapolation() const { return mPostExtrapolation; }
    int GetPostExtrapolationCount() const { return mPostExtrapolationCount; }
    void SetTag(int tag) { mTag = tag; }
    int GetTag() const { return mTag; }
    int GetUpdateStamp() const { return int(mUpdateStamp); }
    // Changes of keys and values, without selection.
    int GetKeyUpdateStamp() const { return int(mUpdateStamp & 0xFFFF); }
    void IncUpdateStamp(int n) { mUpdateStamp += uint32_t(n); }

    // --- Change notification -------------------------------------------
    void CallbackAddEvent(int type, int keyIndex);
    void CallbackEnable(bool enable);
    bool IsCallbackEnabled() const { return mCallbacksEnabled; }
    void EventClear() { mEvent.Reset(); }
    const ZuFCurveEvent& GetEvent() const { return mEvent; }
    void AddCallback(ZuFCurveCallback function, void* object);
    void RemoveCallback(ZuFCurveCallback function, void* object);
    int GetCallbackCount() const { return mReceiverCount; }

    // Brackets nest; the outermost end announces the accumulated changes.
    bool KeyModifyBegin();
    void KeyModifyEnd();
    // Opens a bracket and reserves n keys, which the caller then writes
    // through KeyGetPtr. False when the reservation was refused; the bracket
    // is open either way.
    bool KeyBatchBegin(int n);
    // Sets the count to n (at most the keys the blocks hold) and closes.
    void KeyBatchEnd(int n);

    // --- Curve settings --------------------------------------------------
    void SetDefaultValue(float value);
    // Stores the default and advances the update stamp, so cached
    // evaluations see it, but announces nothing: the callback state and any
    // pending change stay as they were.
    void SetDefaultValueSilently(float value);
    void SetPreExtrapolation(int type);
    void SetPreExtrapolationCount(int count);
    void SetPostExtrapolation(int type);
    void SetPostExtrapolationCount(int count);

    // --- Single-key edits (each announces one event) ---------------------
    // At index count these append into reserved room: false when there is
    // none or the index is past the count.
    bool KeySet(int index, ZuTime time, float value, int interpolation, int tangentMode, float data0, float data1,
                int weightMode, float rightWeight, float nextLeftWeight, float rightVelocity, float nextLeftVelocity);
    bool KeySetTCB(int index, ZuTime time, float value, float tension, float continuity, float bias);
    // KeySet of the key KeyAppend writes (cubic, automatic tangents, default
    // weights); a fresh key copies its fields from one encoded once.
    bool KeySetAutoCubic(int index, ZuTime time, float value);
    void KeySetInterpolation(int index, int interpolation);
    void KeySetConstantMode(int index, int mode);
    void KeySetTangentMode(int index, int mode);
    void KeySetTangentWeightMode(int index, int mode, int mask = ZuFCurveKey::eWeightedMask);
    void KeySetTangentVelocityMode(int index, int mode, int mask = ZuFCurveKey::eVelocityMask);
    void KeySetData(int index, int dataIndex, float value);
    void KeySetRawData(int index, int dataIndex, float value);
    void KeySetValue(int index, float value);
    // What KeySetValue adds for each key of first to last in that order, of
    // values already written through KeyGetPtr: an edit and a value event a
    // key, announced key by key while callbacks are on.
    void KeyValuesSet(int first, int last);
    void KeyIncValue(int index, float x);
    void KeyMultValue(int index, float x);
    void KeyMultDerivative(int index, float factor);
    // The order of the keys is not checked.
    void KeySetTime(int index, ZuTime time);
    void KeyIncTime(int index, int64_t ticks);
    void KeySetSelected(int index, bool selected);
    void KeySetTangentMarks(int index, int marks);
    void KeySetBreak(int index, bool brk);

    // --- Edits over all keys (one bracket each) -------------------------
    void KeySelectAll();
    void KeyUnselectAll();
    void KeyClearTangentMarks();
    bool KeySetValues(bool selectedOnly, float value);
    bool KeyMultValues(bool selectedOnly, float factor);
    bool KeyScaleValue(bool selectedOnly, float factor);
    bool KeyMultDerivatives(bool selectedOnly, float factor);

    bool KeyRemoveAt(int index);
    bool KeyRemove(int first, int last);
    // Keys strictly between the two times go.
    bool KeyRemoveBetween(ZuTime start, ZuTime end);

    // False when there was no room for the source's keys; this curve's
    // keys then stay as they were.
    bool CopyFrom(const ZuFCurve& source, bool withKeys);
    // Keys are copied only for the whole time line; null when out of memory.
    ZuFCurve* Copy(ZuTime start, ZuTime end) const;

    // --- Candidate slot --------------------------------------------------
    bool ClearCandidate();
    bool SetCandidate(ZuTime time, double value);
    bool IsCandidateSet() const { return mCandidateTime != ZuTimeInfinite; }
    double GetCandidate() const { return mCandidateValue; }
    ZuTime GetCandidateTime() const { return mCandidateTime; }

    // --- Tangents ------------------------------------------------------
    float KeyGetRightDerivative(int k) const;
    float KeyGetLeftDerivative(int k) const;
    float KeyGetRightAutoParameter(int k) const;
    float KeyGetLeftAutoParameter(int k) const;
    bool KeyIsRightTangentWeighted(int k) const;
    bool KeyIsLeftTangentWeighted(int k) const;
    float KeyGetRightTangentWeight(int k) const;
    float KeyGetLeftTangentWeight(int k) const;
    bool KeyIsRightTangentVelocity(int k) const;
    bool KeyIsLeftTangentVelocity(int k) const;
    float KeyGetRightTangentVelocity(int k) const;
    float KeyGetLeftTangentVelocity(int k) const;
    float KeyGetRightControlValue(int k) const;
    float KeyGetLeftControlValue(int k) const;
    ZuFCurveTangentInfo KeyGetRightTangentInfo(int k) const;
    ZuFCurveTangentInfo KeyGetLeftTangentInfo(int k) const;
    bool KeyIsFlat(int k) const;
    bool HasZeroAutoKeys() const;

    void KeySetRightDerivative(int k, float slope);
    void KeySetLeftDerivative(int k, float slope);
    void KeySetRightAutoParameter(int k, float parameter);
    void KeySetLeftAutoParameter(int k, float parameter);
    void KeySetRightControlValue(int k, float value);
    void KeySetLeftControlValue(int k, float value);
    void KeyIncRightDerivative(int k, float x);
    void KeyIncLeftDerivative(int k, float x);
    void KeyScaleTangents(int k, float factor);
    void KeySetRightTangentWeighted(int k, bool weighted);
    void KeySetLeftTangentWeighted(int k, bool weighted);
    void KeySetRightTangentWeight(int k, float weight);
    void KeySetLeftTangentWeight(int k, float weight);
    void KeySetRightTangentVelocityMode(int k, bool on);
    void KeySetLeftTangentVelocityMode(int k, bool on);
    void KeySetRightTangentVelocity(int k, float velocity);
    void KeySetLeftTangentVelocity(int k, float velocity);
    void KeySetRightTangentInfo(int k, const ZuFCurveTangentInfo& info);
    void KeySetLeftTangentInfo(int k, const ZuFCurveTangentInfo& info);
    void KeysSetInterpolation(bool selectedOnly, int interpolation);
    void KeysSetTangentMode(bool selectedOnly, int tangentMode);

    // --- Evaluation ----------------------------------------------------
    float Evaluate(ZuTime time, int* hint = nullptr) const;
    float EvaluateCached(ZuTime time, int* hint = nullptr);
    float EvaluateIndex(double x) const;
    double KeyFindExtrapolated(ZuTime time, int* hint = nullptr) const;
    float EvaluateLeftDerivative(ZuTime time, int* hint = nullptr) const;
    float EvaluateRightDerivative(ZuTime time, int* hint = nullptr) const;

    // Value change over time of segment i (0 for a segment of zero length):
    // the neighbour slope of the automatic tangents.
    double SegmentSlope(int i) const;
    // The same from key a to key b.
    static double KeySlope(const ZuFCurveKey& a, const ZuFCurveKey& b)
    {
        float difference = b.GetValue() - a.GetValue();
        double seconds = (b.GetTime() - a.GetTime()).ToSeconds();
        return seconds != 0.0 ? difference / seconds : 0.0;
    }

    int KeyGetCountAll() const;
    int KeyResolveIndexAll(int extendedIndex, int* region = nullptr) const;
    ZuFCurveKey* KeyGetPtrAll(int extendedIndex) { return KeyGetPtr(KeyResolveIndexAll(extendedIndex)); }
    ZuTime KeyGetTimeAll(int extendedIndex) const;

    ZuTime GetKeyIntervalStats(ZuTime* smallest, ZuTime* largest) const;
    ZuTime KeyGetPeriodInfo(bool* regular, ZuTime* period, ZuTime* largest) const;
    int GetKeyPeriod(ZuTime* firstTime, ZuTime* period) const;
    int KeyFindExtremaTimes(int segment, ZuTime* t1, ZuTime* t2) const;
    int KeyFindExtremaValues(int segment, float* v1, float* v2) const;
    int KeyFindExtrema(int segment, ZuTime* t1, float* v1, ZuTime* t2, float* v2) const;

    // --- Span operations -----------------------------------------------
    bool KeyAddCandidate(int* hint, int interpolation, int tangentMode, bool brk, bool replaceType, ZuTime time,
                         double tolerance);
    int KeyAdd(ZuTime time, int* hint = nullptr);
    int KeyAddKeepShape(ZuTime time, int* hint = nullptr);
    int KeyMove(int index, ZuTime time);
    void KeyOffset(bool selectedOnly, ZuTime timeOffset, float valueOffset);
    void Replace(const ZuFCurve& source, ZuTime start, ZuTime end, bool keepSpan, bool fillWhenEmpty);
    void ReplaceOffset(const ZuFCurve& source, ZuTime start, ZuTime end, float offset, float offsetAfter, bool mirror,
                       bool mirrorAfter, bool keepSpan, bool fillWhenEmpty);
    void ReplaceScaled(const ZuFCurve& source, ZuTime start, ZuTime end, float scaleAtStart, float scaleAtEnd,
                       bool keepSpan, bool fillWhenEmpty);
    void AppendCurve(const ZuFCurve& source, ZuTime startTime, ZuFCurveTangentInfo leftTangent);
    void AppendCurveAt(const ZuFCurve& source, ZuTime startTime, float derivative, bool weighted, float weight);

    // --- File form -----------------------------------------------------
    // The fields "Default", "KeyVer", "KeyCount", "Key", "Pre-Extrapolation",
    // "Post-Extrapolation" and "Color", in the block current in the file.
    static constexpr int kKeyVersion = 4004;

    // With the older auto form, auto keys are written as slopes, for readers
    // that predate auto parameters. False only for a null file.
    bool StoreToFieldFile(IZuFieldFile* file, bool defaultOnly, bool withColor, bool olderAutoForm) const;
    // Reads a curve whose "Default" field the caller has made current. Keys
    // that cannot be read, or whose time is not after the previous key's, are
    // dropped; the others stay. False only for a null file.
    bool RetrieveFromFieldFile(IZuFieldFile* file, bool defaultOnly, bool withColor);
    // False when the block holds no "Default" field.
    bool Retrieve(IZuFieldFile* file, bool defaultOnly, bool withColor);

private:
    // Opens a modification bracket for its scope.
    class Bracket
    {
    public:
        explicit Bracket(ZuFCurve& curve) : mCurve(curve) { mCurve.KeyModifyBegin(); }
        ~Bracket() { mCurve.KeyModifyEnd(); }
        Bracket(const Bracket&) = delete;
        Bracket& operator=(const Bracket&) = delete;

    private:
        ZuFCurve& mCurve;
    };

    // Where a time falls among the keys.
    struct Location
    {
        enum EKind
        {
            eExact,   // on key j
            eSegment, // inside segment j: time(j) < t < time(j + 1)
            eBefore,  // before the first key
            eAfter,   // after the last key
        };
        EKind mKind;
        int mIndex;
    };
    struct ReplaceCopy;

    // Every change of the default goes through here: readers of defaults
    // keep what they read while the tree stamp stays.
    void StoreDefaultValue(float value);

    // Storage helpers.
    int BlocksAvailable() const { return (mLastBlock + 1) * kKeysPerBlock; }
    bool AllocateBlock(int block);
    void FreeBlock(int block);
    void MoveRecords(int to, int from, int n);
    void ShiftUpFrom(int p);
    void ReleaseAll();
    // Segment j with time(j) < t <= time(j + 1) searching forward from s, or
    // -1 when t is after the last key.
    int FindForward(int s, ZuTime t) const;
    // Segment j with time(j) <= t < time(j + 1) searching backward from s, or
    // -1 when t is before the first key.
    int FindBackward(int s, ZuTime t) const;
    // With time(lo) before t and time(hi) at or after it (or the ends -1 and
    // count), the first index in (lo, hi] whose time is at or after t; with
    // after set, whose time is after t.
    int Bisect(int lo, int hi, ZuTime t, bool after) const;
    double SegmentFraction(int j, ZuTime t) const;
    // The search of KeyFind, with the hint moved as KeyFind moves it. Without
    // nearHint, a time inside a segment next to the hint is searched for as
    // any other.
    Location Locate(ZuTime t, int* hint, bool nearHint = true) const;
    // Ceiling and floor of KeyFind, decided on the times.
    int CeilIndex(ZuTime t, int* hint) const;
    int FloorIndex(ZuTime t, int* hint) const;
    bool HasKeyAt(ZuTime t, int except) const;
    bool PrepareKeyWrite(int index);
    void FinishKeyWrite(int index);
    static void WriteAutoCubic(ZuFCurveKey* key, ZuTime time, float value);
    bool ScaleKeys(bool selectedOnly, float factor, bool values, bool derivatives);

    // Notification helpers.
    void Announce();
    bool IsRegistered(ZuFCurveCallback function, void* object) const;

    // Tangent helpers.
    bool IsAutoKey(int k) const;
    bool IsUserKey(int k) const;
    bool IsTCBKey(int k) const;
    double SegmentSeconds(int from, int to) const;
    float TCBSlopeIn(int k, int paramKey) const;
    float AutoSlopeLeft(float parameter, int k) const;
    float AutoSlopeRight(float parameter, int k) const;
    float AutoParameterLeft(float slope, int k) const;
    float AutoParameterRight(float slope, int k) const;
    void WriteTangentDatum(int k, int dataIndex, float value);
    // The key that carries a side's weight or velocity, or -1.
    int SideCarrier(int k, bool right) const;
    void SetSideFlag(int k, bool right, int flag, bool on);
    void SetSideCode(int k, bool right, int flag, int dataIndex, float value);
    void KeysSetKind(bool selectedOnly, int value, bool tangentMode);

    // Evaluation helpers.
    // What evaluation keeps between calls for one edit count: the control
    // values of the cubic segment evaluated last and, for curves searched far
    // from their hints, the key times side by side. Made on first use; null
    // when memory is short.
    struct EvaluationCache;
    struct SlopeCarry;
    EvaluationCache* GetEvaluationCache() const;
    void ReleaseEvaluationCache();
    // The first index in [0, count] whose time is at or after t (with after
    // set, after t), as Bisect over all keys finds it.
    int SearchAll(ZuTime t, bool after) const;
    // Control values of cubic segment a (v0, P1, P2, v1 unweighted; P, O and
    // the two weights weighted), computed and kept for the next evaluation.
    void SegmentPoints(int a, double seconds, bool weighted, float* p) const;
    // Segment a from key ka to key kb, seconds long, at fraction u.
    float EvaluateSegment(int a, const ZuFCurveKey& ka, const ZuFCurveKey& kb, double u, double seconds) const;
    // Evaluate without the shortcut next to the hint.
    float EvaluateAt(ZuTime time, int* hint) const;
    // The value inside segment j (keys a and b) at the index KeyFind gives.
    float EvaluateBetween(int j, const ZuFCurveKey& a, const ZuFCurveKey& b, ZuTime time) const;
    // The fraction u of segment j from t0, span seconds long, at the index
    // KeyFind gives for the time; false where that index rounds to the
    // segment's last key.
    static bool SegmentParameter(int j, ZuTime t0, double span, ZuTime time, double* u);
    // The unweighted cubic segment j from t0 to t1 with control values p at the time.
    static float CubicBetween(int j, ZuTime t0, ZuTime t1, ZuTime time, const float* p);
    static bool IsUserTangentMode(uint32_t flags)
    {
        uint32_t mode = flags & ZuFCurveKey::eTangentMask;
        return mode == ZuFCurveKey::eTangentUser || mode == ZuFCurveKey::eTangentBreak;
    }
    // The unweighted Bezier of four control values at u, by de Casteljau.
    static float BezierAt(const float* p, double u)
    {
        double r0 = ZuFCurveLerp(p[0], p[1], u);
        double r1 = ZuFCurveLerp(p[1], p[2], u);
        double r2 = ZuFCurveLerp(p[2], p[3], u);
        return float(ZuFCurveLerp(ZuFCurveLerp(r0, r1, u), ZuFCurveLerp(r1, r2, u), u));
    }
    bool KeepSlopeValue(ZuTime time, float* value) const;
    // Control values of the unweighted segment from key a, seconds long.
    // With a carry, the slopes the segment before shares with this one are
    // taken from it, and this one's are left in it.
    void BezierPoints(int a, double seconds, float* p, SlopeCarry* carry = nullptr) const;
    double SegmentDerivative(int a, double u) const;
    int ResolveAll(int extendedIndex, int* region, ZuTime* time) const;

    // Span helpers.
    int KeyIndexAt(ZuTime time) const;
    int Reinsert(int index, ZuTime time);
    void ReplaceSpan(const ZuFCurve& source, ZuTime start, ZuTime end, bool keepSpan, bool fillWhenEmpty,
                     const ReplaceCopy& copy);
    void ReplaceScaledSpan(const ZuFCurve& source, ZuTime start, ZuTime end, float scaleAtStart, float scaleAtEnd,
                           bool keepSpan, bool fillWhenEmpty);
    void FillSpan(const ZuFCurve& source, ZuTime start, ZuTime end);
    // Into an empty curve, the source's keys from index from on up to the
    // time end, as that many insertions leave them, when their times
    // increase; false, with no key added, otherwise.
    bool AppendInOrder(const ZuFCurve& source, int from, ZuTime end, int* hint);
    void AppendSpan(const ZuFCurve& source, ZuTime startTime, const ZuFCurveTangentInfo& leftTangent);
    void NegateSlopes(int index, bool both);

    // File form helpers.
    class KeyFieldReader;
    void WriteKey(IZuFieldFile& file, int index, bool olderAutoForm) const;
    void WriteOlderAutoKey(IZuFieldFile& file, int index) const;
    void ReadKeys(IZuFieldFile& file, int version, int count);
    void ReadExtrapolation(IZuFieldFile& file, const char* name, bool pre);
    void RemoveMarkedKeys();
    void ConvertLegacyTangents();

    struct Receiver
    {
        ZuFCurveCallback mFunction;
        void* mObject;
    };

    // What a change and its announcement to one receiver touch comes first,
    // within the object's first 64 bytes: curves are many and far apart.
    float mDefaultValue;
    uint32_t mUpdateStamp;
    bool mCallbacksEnabled;
    bool mEventsRecorded;
    int mReceiverCount;
    // Counts removals so a delivery knows when to check its snapshot.
    unsigned mCallbackRemovals;
    ZuFCurveEvent mEvent;
    // The first receiver lives in the curve itself: most curves have at most
    // one, and announcing to it then reads no other block. The others follow
    // in the order they came.
    Receiver mFirstReceiver;
    ZuArrayTemplate<Receiver> mMoreReceivers;

    int mModifyNesting;
    ZuFCurveKey** mBlocks;
    int mKeyCount;
    int mKeyCapacity;
    int mLastBlock;
    int mPreExtrapolation;
    int mPreExtrapolationCount;
    int mPostExtrapolation;
    int mPostExtrapolationCount;
    int mTag;
    // Searches without a caller hint start here; moving it changes no result.
    mutable int mSearchHint;
    ZuTime mCandidateTime;
    float mCandidateValue;
    // A cached evaluation (not a candidate set by SetCandidate) holds only
    // while the update stamp stays what it was when it was cached.
    bool mCandidateCached;
    uint32_t mCandidateStamp;
    float mColor[3];
    // Counts every change evaluation could see: each event, each record
    // handed out for writing, each end of a bracket.
    uint64_t mEditCount;
    mutable std::atomic<EvaluationCache*> mEvaluationCache;
};

#include "curves/ZuFCurveEvaluationCache.h"

// A curve read from the block current in the file, or null when the block
// holds no "Default" field. Into a given curve (its keys cleared first) or,
// when that is null, into a new one; null when no curve could be made.
ZuFCurve* ZuFCurveRetrieveInto(IZuFieldFile* file, ZuFCurve* curve, bool defaultOnly, bool withColor);
ZuFCurve* ZuFCurveRetrieveNew(IZuFieldFile* file, bool defaultOnly, bool withColor);

// Sequential evaluation stays in the caller's loop: a time inside the segment
// next to the hint is evaluated here, everything else by EvaluateAt. The hint
// moves as the search of KeyFind would move it.
inline float ZuFCurve::Evaluate(ZuTime time, int* hint) const
{
    int n = mKeyCount;
    if (n > 1) {
        int& h = hint ? *hint : mSearchHint;
        int s = h < 0 ? 0 : (h > n - 1 ? n - 1 : h);
        unsigned slot = unsigned(s) % kKeysPerBlock;
        const ZuFCurveKey* at = mBlocks[unsigned(s) / kKeysPerBlock] + slot;
        // The keys before and after the hint (the one at the hint where
        // there is none) and the last of the keys around it; mostly all in
        // the block of the hint.
        const ZuFCurveKey* previous;
        const ZuFCurveKey* next;
        const ZuFCurveKey* high;
        if (slot - 1 < kKeysPerBlock - 3 && s + 2 < n) [[likely]] {
            previous = at - 1;
            next = at + 1;
            high = at + 2;
        } else {
            previous = s > 0 ? KeyGetPtr(s - 1) : at;
            next = s < n - 1 ? KeyGetPtr(s + 1) : at;
            high = KeyGetPtr(s + 2 < n ? s + 2 : n - 1);
        }
        // A time away from the keys around the hint leaves on one branch
        // that is foreseen, whatever those keys hold: at random times no
        // branch waits for the key the last search found.
        if (!((time > previous->GetTime()) & (time < high->GetTime())))
            return EvaluateAt(time, hint);
        const ZuFCurveKey* a = at;
        const ZuFCurveKey* b = at;
        bool near = false;
        int j = s;
        if (time > at->GetTime()) {
            if (s < n - 1) {
                b = next;
                near = time < b->GetTime();
                if (!near && time > b->GetTime() && s < n - 2) {
                    // The segment after: where a forward walk from a hint
                    // left on a segment's first key goes next.
                    j = s + 1;
                    a = b;
                    b = high;
                    near = time < b->GetTime();
                }
            }
        } else if (time < at->GetTime()) {
            if (s > 0) {
                a = previous;
                near = time > a->GetTime();
                j = s - 1;
            }
        } else {
            // On the key at the hint: its value.
            j = -1;
            near = true;
        }
        // The first and last keys bound the keys only while they are sorted.
        if (near && time > KeyGetTime(0) && time < KeyGetTime(n - 1)) {
            if (j < 0) {
                h = s;
                return at->GetValue();
            }
            // Forward the hint ends on the segment's last key, backward on its first.
            h = j < s ? j : j + 1;
            return EvaluateBetween(j, *a, *b, time);
        }
    }
    return EvaluateAt(time, hint);
}

inline bool ZuFCurve::SegmentParameter(int j, ZuTime t0, double span, ZuTime time, double* u)
{
    double index = j;
    double x = index + ZuFCurveSeconds(t0, time) / span;
    if (x >= index + 1.0)
        return false;
    *u = x - index;
    return true;
}

inline float ZuFCurve::CubicBetween(int j, ZuTime t0, ZuTime t1, ZuTime time, const float* p)
{
    double u;
    return SegmentParameter(j, t0, ZuFCurveSeconds(t0, t1), time, &u) ? BezierAt(p, u) : p[3];
}

inline float ZuFCurve::EvaluateBetween(int j, const ZuFCurveKey& a, const ZuFCurveKey& b, ZuTime time) const
{
    double span = ZuFCurveSeconds(a.GetTime(), b.GetTime());
    double u;
    if (!SegmentParameter(j, a.GetTime(), span, time, &u))
        return b.GetValue();
    constexpr uint32_t kind = uint32_t(ZuFCurveKey::eInterpolationMask) | uint32_t(ZuFCurveKey::eWeightedMask);
    if ((a.GetFlags() & kind) != ZuFCurveKey::eInterpolationCubic)
        return EvaluateSegment(j, a, b, u, span);
    // What EvaluateSegment computes for an unweighted cubic segment, without
    // its dispatch. Slopes stored on the key cost less to read again than
    // what was kept of them.
    float p[4];
    uint32_t next = b.GetFlags();
    bool nextCubic = (next & ZuFCurveKey::eInterpolationMask) == ZuFCurveKey::eInterpolationCubic;
    if (IsUserTangentMode(a.GetFlags()) && nextCubic && IsUserTangentMode(next)) {
        float dt = float(span);
        p[0] = a.GetValue();
        p[1] = p[0] + float(double(a.GetDataFloat(0)) * dt / 3.0);
        p[3] = b.GetValue();
        p[2] = p[3] - float(double(a.GetDataFloat(1)) * dt / 3.0);
        return BezierAt(p, u);
    }
    EvaluationCache* cache = mEvaluationCache.load(std::memory_order_acquire);
    if (!cache || !(cache->FindSegment(*this, j, p) || cache->Find(j, span, mEditCount, p)))
        SegmentPoints(j, span, false, p);
    return BezierAt(p, u);
}

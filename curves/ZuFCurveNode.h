#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuString.h"
#include "base/ZuTime.h"

#include <cstdint>

class IZuFieldFile;
class ZuDataType;
class ZuFCurve;
class ZuFCurveKey;
class ZuFCurveNode;
class ZuProperty;
struct ZuFCurveNodeState;

// The names, data type and property of a channel, shared by a node, its
// copies and its layer nodes; freed when the last of them lets go.
struct ZuFCurveNodeNameRecord
{
    ZuString mName;
    ZuString mUserName;
    ZuDataType* mDataType = nullptr;
    ZuProperty* mProperty = nullptr;
    int mReferenceCount = 1;
};

struct ZuFCurveNodeCallbacks;
// Reads the pending event flags and count from the record.
using ZuFCurveNodeCallback = void (*)(ZuFCurveNode* node, ZuFCurveNodeCallbacks* callbacks, void* userData);

struct ZuFCurveNodeCallbacks
{
    uint32_t mEventFlags = 0;
    bool mUnused = false;
    int mEventCount = 0;
    int mReserved = 0;
    ZuArrayTemplate<ZuFCurveNodeCallback> mFunctions{16};
    ZuArrayTemplate<void*> mUserData{16}; // parallel to mFunctions
    bool mEnabled = true;
};

// One animated channel: a name, an optional data type and curve, and child
// channels. A vector channel has one child per component; a take's root node
// holds an object's channels ("Transform" with "T", "R", "S", ...). The same
// node carries the channel's animation layers (a chain of copies of its
// structure in ascending layer id), a time warp, an evaluation cache and
// change callbacks.
//
// Values. A node writes its own curve's value first, then its children's
// values in child order. A quaternion channel (layer type 4 with four leaf
// children X, Y, Z, W holding x, y, z, w) writes three Euler XYZ angles in
// degrees as a base layer and its four components as a layer node.
// GetValueCount tells how many values an evaluation writes. The layer form
// (GetLayerValueCount) holds a quaternion channel's four components instead
// of its angles, one value per curve in curve order; it is the form of layer
// values, of candidates on layers and of solved values.
//
// Ownership: a node owns its curve, its callbacks record and, unless its
// children are shared, its children. Next layers and time warps are
// reference counted: the holder of a next layer is its first owner and the
// count holds the extra owners; SetTimeWarp takes a reference. Release
// decrements and destroys at 0 or below.
//
// Index arguments are trusted (0 to count - 1) except where noted.
class ZuFCurveNode
{
public:
    enum EFlag
    {
        eFlag1 = 0x01,
        eFlag2 = 0x02,
        eSharedChildren = 0x08,
        eFlag10 = 0x10,
        eFlag20 = 0x20,
        eLayersEnabled = 0x40,
        eFrozen = 0x80,
    };
    enum ELayerType
    {
        eLayerNone = 0,
        eLayerAdditive = 1,
        eLayerEuler = 2,
        eLayerMultiplicative = 3,
        eLayerQuaternion = 4,
    };
    enum ENotification
    {
        eNotifyFlag2 = 1,
        eNotifyDestroyed = 2,
        eNotifyCurve = 4,
        eNotifyTimeWarp = 8,
        eNotifyLayers = 16,
    };
    enum ECandidateState
    {
        eCandidateNone = 1,
        eCandidateSet = 2,
        eCandidateTransferred = 3,
    };
    enum ECacheState
    {
        eCacheInvalid = 1,
        eCacheValid = 2,
    };

    // Nested time warps beyond this depth are not applied.
    static constexpr int kMaxTimeWarpDepth = 16;
    // Channel blocks nested deeper than this in a file are skipped.
    static constexpr int kMaxFileDepth = 64;

    ZuFCurveNode(const char* name, const char* userName, ZuDataType* dataType, int layerType, int layerId);
    // Shares the source's name record and takes it as reference node; no
    // children, curve, layers or time warp.
    ZuFCurveNode(const ZuFCurveNode& source);
    ZuFCurveNode& operator=(const ZuFCurveNode&) = delete;
    virtual ~ZuFCurveNode();

    // Null when the allocation fails. The user name is the name, except for
    // nodes of the "TimeWarp" data type, which get none.
    static ZuFCurveNode* Create(const char* name, ZuDataType* dataType, int layerType, int layerId);
    static ZuFCurveNode* CreateByTypeName(const char* name, const char* userName, const char* typeName, int layerType,
                                          int layerId);
    // A channel of the type: layer type 2 for rotations, 3 for scalings, 1
    // otherwise; one child per component ("X", "Y", "Z", then " ").
    static ZuFCurveNode* CreateForDataType(ZuDataType* dataType, const char* name);
    // Ignores null.
    static void Destroy(ZuFCurveNode* node);
    // Lets go of one owner's hold on a next layer or time warp.
    static void Release(ZuFCurveNode* node);

    // --- Children --------------------------------------------------------
    virtual void RemoveAll();
    virtual int Add(ZuFCurveNode* node);
    virtual void Remove(int index);
    virtual void Delete(int index);
    virtual int GetCount() const;
    // Null outside 0 to count - 1.
    virtual ZuFCurveNode* Get(int index) const;
    virtual bool IsChild(const ZuFCurveNode* node, bool recursive) const;
    virtual ZuFCurveNode* FindDataType(const ZuDataType* dataType) const;
    virtual int Find(const ZuFCurveNode* node) const;
    virtual int FindName(const char* name) const;
    virtual void SetParent(ZuFCurveNode* parent);
    virtual ZuFCurveNode* GetParent() const;
    // Before the first child whose name is not below the node's; the
    // parent is not set.
    virtual int AddSorted(ZuFCurveNode* node);

    ZuFCurveNode* FindOrAddChild(const char* name, bool withCurve);
    // Unless children are shared the node's parent is cleared; it is
    // destroyed whether or not it was a child.
    void RemoveChild(ZuFCurveNode* node);
    void SetLayerType(int type, ZuFCurveNode* base);
    void EnsureCurves();
    ZuFCurveNode* CloneStructure(bool reference, bool copyKeys, bool newCurves, int layerId) const;
    ZuFCurveNode* CloneWithKeys(bool reference) const;
    ZuFCurveNode* CopySpan(ZuTime start, ZuTime stop) const;
    ZuFCurveNode* CopySpanWithLayers(ZuTime start, ZuTime stop) const;

    // --- Names and binding -----------------------------------------------
    const char* GetName() const;
    const char* GetUserName() const;
    void SetUserName(const char* userName);
    ZuDataType* GetDataType() const;
    const char* GetDataTypeName() const;
    ZuProperty* GetProperty() const;
    void SetProperty(ZuProperty* property);
    ZuFCurveNodeNameRecord* GetNameRecord() const { return mNameRecord; }
    void SetNameRecord(ZuFCurveNodeNameRecord* record);
    ZuFCurveNode* GetReferenceNode() const { return mReferenceNode; }
    void SetReferenceNode(ZuFCurveNode* reference);
    ZuFCurveNode* GetLinkedNode() const { return mLinkedNode; }
    // A link that would lead back to this node is refused.
    void SetLinkedNode(ZuFCurveNode* node, bool recursive);
    ZuFCurveNode* GetLinkedRoot();

    // --- Curve, flags and counters ----------------------------------------
    ZuFCurve* GetFCurve() const { return mCurve; }
    ZuFCurve* SetFCurve(ZuFCurve* curve, bool destroyOld);
    void ReplaceFCurve(ZuFCurve* curve);

    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t flags) { mFlags = flags; }
    bool GetFlag1() const { return (mFlags & eFlag1) != 0; }
    void SetFlag1(bool on) { SetFlagBits(eFlag1, on); }
    bool GetFlag2() const { return (mFlags & eFlag2) != 0; }
    void SetFlag2(bool on, bool recursive, bool withLayers, int childIndex);
    bool HasFlag2Curve() const { return GetFlag2() && mCurve; }
    bool GetSharedChildren() const { return (mFlags & eSharedChildren) != 0; }
    void SetSharedChildren(bool on) { SetFlagBits(eSharedChildren, on); }
    bool GetFlag10() const { return (mFlags & eFlag10) != 0; }
    void SetFlag10(bool on) { SetFlagBits(eFlag10, on); }
    bool GetFlag20() const { return (mFlags & eFlag20) != 0; }
    void SetFlag20(bool on) { SetFlagBits(eFlag20, on); }
    bool GetLayersEnabled() const { return (mFlags & eLayersEnabled) != 0; }
    // This node and every descendant.
    void SetLayersEnabled(bool on);
    bool GetFrozen() const { return (mFlags & eFrozen) != 0; }
    void SetFrozen(bool on) { SetFlagBits(eFrozen, on); }

    bool GetQuaternionInterpolation() const { return mQuaternionInterpolation; }
    void SetQuaternionInterpolation(bool on);
    int GetRotationOrder() const { return mRotationOrder; }
    // This node and every following layer node.
    void SetRotationOrder(int order);
    int GetLayerType() const { return mLayerType; }
    int GetLayerId() const { return mLayerId; }
    void SetLayerId(int id);
    int GetNotificationCount() const { return mNotificationCount; }
    int GetReferenceCount() const { return mReferenceCount; }
    int IncrementReference() { return ++mReferenceCount; }
    int DecrementReference() { return --mReferenceCount; }
    int GetCandidateState() const { return mCandidateState; }
    int GetCacheState() const { return mCacheState; }

    ZuFCurveNode* GetTimeWarp() const { return mTimeWarp; }
    // False, and nothing changed, when evaluating the warp would evaluate
    // this node again.
    bool SetTimeWarp(ZuFCurveNode* warp);

    void IncrementLock();
    void DecrementLock();
    bool IsLocked() const { return mLockCount != 0; }

    // --- Lookup ------------------------------------------------------------
    // Names separated by "/"; "T", "R" and "S" also match the local
    // translation, rotation and scaling channels by data type.
    ZuFCurveNode* FindChildByPath(const char* path) const;
    // One step of that search: the whole text is one name, '/' included.
    ZuFCurveNode* FindChildByStep(const char* step) const;
    // What FindChildByStep finds for each step, in one walk; how many were
    // found. *propertyNamed tells whether a node the walk compared took its
    // name from a property, which may be renamed unknown to the tree (and
    // to its stamp).
    int FindChildrenBySteps(const char* const* steps, int count, ZuFCurveNode** found,
                            bool* propertyNamed = nullptr) const;
    ZuFCurveNode* FindDataTypeRecursive(const ZuDataType* dataType) const;
    bool GetTransformCurves(ZuFCurve* t[3], ZuFCurve* r[3], ZuFCurve* s[3]) const;

    // --- Change notification ------------------------------------------------
    void AddCallback(ZuFCurveNodeCallback function, void* userData);
    void RemoveCallback(ZuFCurveNodeCallback function, void* userData);
    void Notify(int code);
    bool SetNotifyEnabled(bool enabled);
    bool IsNotifyEnabled() const;
    void ClearPending();
    const ZuFCurveNodeCallbacks* GetCallbacks() const { return mCallbacks; }

    // --- Evaluation ----------------------------------------------------------
    // The values an evaluation writes; the values of the layer form (what
    // EvaluateLayer writes for this node's own layer: one per curve in
    // ordinary trees); the curves of the tree, without layers.
    int GetValueCount() const;
    int GetLayerValueCount() const;
    int GetCurveCount() const;

    double* Evaluate(double* out, ZuTime time, int* hint = nullptr);
    // Writes GetValueCount() values at out and returns the end. A null hint
    // starts from key 0.
    double* EvaluateEx(double* out, ZuTime time, int* hint, bool useCache);
    // Writes at most capacity values and returns how many the node has.
    int EvaluateBounded(double* out, int capacity, ZuTime time, int* hint = nullptr, bool useCache = true);
    // True when an evaluation without the cache writes exactly count values,
    // curves[i]->Evaluate (time, hint) in order: no own curve, warp, layer or
    // rotation interpolation, and count leaves each holding a curve. Callers
    // evaluating many nodes at many times call the curves directly.
    bool GetPlainCurves(ZuFCurve** curves, int count) const;
    // The raw curve values in curve order (GetCurveCount values): no warp,
    // layers, cache or rotation interpolation.
    double* EvaluateCurves(double* out, ZuTime time, int* hint) const;
    double* EvaluateRotation(double* out, ZuTime time, int* hint, bool useCache);
    // Only the layer with that id, its curves as they are: no time warps
    // and no folding of other layers. A missing layer writes nothing.
    double* EvaluateLayer(double* out, ZuTime time, int layerId, int* hint);
    double* EvaluateLayerCached(double* out, ZuTime time, int layerId, int* hint);

    // What a cache hit writes, when the cache is valid.
    double* GetCachedValues(double* out) const;
    // The cache as stored, at most capacity values: for a quaternion
    // channel its own value then x, y, z, w.
    int GetCache(double* values, ZuTime* time, int capacity = 4) const;
    int GetCacheCount() const { return mCachedCount; }
    bool IsCacheValid() const { return mCacheState == eCacheValid; }
    bool ResetCache(int layerId, bool following);

    // --- Layers ----------------------------------------------------------------
    ZuFCurveNode* GetNextLayer() const { return mNextLayer; }
    void SetNextLayer(ZuFCurveNode* node, bool destroyOld);
    ZuFCurveNode* GetBaseLayer() const { return mBaseLayer; }
    void SetBaseLayer(ZuFCurveNode* node) { mBaseLayer = node ? node : this; }
    bool IsBaseNode() const { return mBaseLayer == this; }
    int GetEffectiveLayerId(int id) const { return GetLayersEnabled() ? id : 0; }
    ZuFCurveNode* FindLayer(int id) const;
    ZuFCurveNode* FindLayerExact(int id) const;
    ZuFCurveNode* GetLayer(int id, bool create);
    ZuFCurveNode* FindLayerPredecessor(int id) const;
    ZuFCurveNode* DetachLayer(int id, bool destroy);
    ZuFCurveNode* CreateLayer(int id, bool destroyOld);
    void AddLayer(int id);
    ZuFCurveNode* SetLayerFrom(int id, ZuFCurveNode* source);
    void CopyLayerData(ZuFCurveNode* source, bool move);
    void CopyLayers(ZuFCurveNode* source, bool move);
    void CopyLayerDataAndLayers(ZuFCurveNode* source, bool move);

    // Layer form (GetLayerValueCount values): one per curve in curve order.
    double* GetNeutralValues(double* out) const;
    // The values the layer must hold so that the folded total equals the
    // target, all other layers at their values at the time (which is not
    // warped here).
    void ComputeLayerValue(double* out, const double* target, ZuTime time, int layerId, int* hint) const;

    // --- Candidates -------------------------------------------------------------
    // Values in evaluation form (GetValueCount values); returns the end of
    // the values used. On a base node only.
    const double* SetCandidate(ZuTime time, const double* values, int layerId);
    // Values in layer form.
    const double* SetCandidateOnLayer(ZuTime time, const double* values, int layerId);
    void TransferCandidate(int layerId);
    // Layer form; null, with the neutral values, when there is neither the
    // layer nor a pending candidate.
    double* GetCandidate(double* out, ZuTime* time, int layerId);
    double* GetCurveCandidates(double* out, ZuTime* time) const;
    // The mask holds a character per position the tree reaches; 0 skips a
    // curve. Null keys every curve.
    bool KeyCandidate(int* hint, int layerId, const char* mask, bool neutral, int interpolation, int tangentMode,
                      bool tangentBreak, bool replaceType, ZuTime time, double tolerance);
    void KeyLayerCandidates(int* hint, int layerId, const char* mask, int interpolation, int tangentMode,
                            bool tangentBreak, bool replaceType, ZuTime time, double tolerance);
    int KeyCountOfChildInLayers(int index) const;

    // --- Key queries and bulk operations over the tree -----------------------
    // Masks select curves by position: a node tests its own curve against
    // mask[0] and hands mask + i to child i, so a child's own curve is tested
    // against its parent's mask[i]; a 0 skips that curve, or that child and
    // everything below it. The caller gives a character for every position
    // the tree reaches; a null mask selects every curve. With layers, each
    // node's following layers take part with the node's mask.

    // Own curve, children without layers, and with layers the next layer's
    // count with layers.
    int KeyGetCount(bool withLayers) const;
    // Over the curves of the tree, no layers: curves, keys, and the smallest
    // and largest key count (2147483647 and -2147483648 without curves).
    void KeyCountStatistics(int* curves, int* keys, int* minimum, int* maximum) const;
    // Sums of the curves' stamps; the key stamp includes every layer.
    int GetUpdateStamp() const;
    int GetKeyUpdateStamp() const;
    bool AllLeavesHaveCurves() const;
    // Some curve holds evenly spaced keys at most the period apart and a
    // cubic auto key with both auto parameters 0 after its first key.
    bool HasSampledZeroAutoCurve(ZuTime period) const;

    // Lowers first and raises last to the key times of every curve and layer;
    // false, nothing changed, without keys.
    bool GetKeyInterval(ZuTime* first, ZuTime* last) const;
    // Widens start and stop by the key interval; false, nothing changed,
    // without keys.
    bool GetAnimationInterval(ZuTime* start, ZuTime* stop) const;
    // (infinite, minus infinite) without keys.
    void GetKeyIntervalOnly(ZuTime* first, ZuTime* last) const;
    // The earliest first key (the latest last key) of the masked curves; a
    // key already in *key takes part and stays on ties.
    void FindFirstKey(ZuFCurveKey** key, const char* mask, bool withLayers) const;
    void FindLastKey(ZuFCurveKey** key, const char* mask, bool withLayers) const;
    // Minus infinite, respectively infinite, without keys.
    ZuTime* GetFirstKeyTime(ZuTime* out, const char* mask, bool withLayers) const;
    ZuTime* GetLastKeyTime(ZuTime* out, const char* mask, bool withLayers) const;
    // The latest key time strictly before the time (the earliest strictly
    // after it) over the masked curves; the time itself when there is none.
    ZuTime* KeyFindPrevious(ZuTime* out, ZuTime time, const char* mask) const;
    ZuTime* KeyFindNext(ZuTime* out, ZuTime time, const char* mask, bool withLayers) const;
    // 2 when every masked curve has a key at the time (within the tolerance,
    // in fractions of a key interval; 0 asks for an exact hit) whose value
    // lies in [minimum, maximum], also when no curve is masked; 1 when some
    // do; 0 when none do. No layers.
    int IsKey(ZuTime time, int* hint, const char* mask, double tolerance, double minimum, double maximum) const;

    // The masked curves with a key at the time (as IsKey finds it) lose it;
    // the caches above are reset. True when a key went.
    bool KeyRemoveAt(ZuTime time, const char* mask, double tolerance);
    // Keys strictly between the times, on every curve of the tree.
    void KeyRemoveBetween(ZuTime start, ZuTime stop);
    // One value per curve in value order, each a cubic key with flat auto
    // tangents at the time (replacing a key there); returns the end of the
    // values used.
    const double* KeyAddAt(ZuTime time, const double* values);
    // Appends one key per curve after its last key. With closestEuler, a
    // rotation node of three component curves first moves its three angles
    // to the equivalent triple nearest the tree at its previous key.
    const double* KeyAppendValues(ZuTime time, const double* values, bool closestEuler);
    // On a node without own curve and with three children only: in moved to
    // the equivalent Euler triple nearest the curves at the latest key before
    // the time (or at the time without one). out is not written otherwise.
    void ClosestToPreviousKey(double out[3], const double in[3], ZuTime time) const;
    // The curves' default values in value order; return the end.
    double* GetDefaultValues(double* out) const;
    const double* SetDefaultValues(const double* values);
    // The own curve's colour; null without curve.
    const float* GetColor() const;
    void SetColor(const float* color);
    // The own curve's settings; false without one, or when respectLock is set
    // and the node is locked.
    bool SetPreExtrapolation(int type, bool respectLock);
    bool SetPreExtrapolationCount(int count, bool respectLock);
    bool SetPostExtrapolation(int type, bool respectLock);
    bool SetPostExtrapolationCount(int count, bool respectLock);
    // The keys of [start, stop] from the source tree, by this node's layer
    // type: Euler channels with whole-turn offsets that keep the angles
    // continuous at both ends, quaternion channels scaled to this tree's
    // lengths at the ends, other trees curve by curve. Rotation and
    // quaternion channels without their component curves on both sides go
    // curve by curve. keepSpan and fillWhenEmpty go to the curves.
    void ReplaceSpan(const ZuFCurveNode& source, ZuTime start, ZuTime stop, bool keepSpan, bool fillWhenEmpty);
    // Whole-turn offsets (multiples of 360) that bring the angles next to the
    // reference; true when they use the alternative Euler form (x + 180,
    // 180 - y, z + 180), whose offsets each hold the extra 180.
    bool EulerTurnOffsets(double out[3], const double angles[3], const double reference[3]) const;

    // --- Snapshot ----------------------------------------------------------------
    // Candidate and cache state of this node and every following layer,
    // with the curves' candidates and default values, into the record chain.
    // False when memory ran short (the record then holds what was saved).
    bool SaveState(ZuFCurveNodeState* record) const;
    // Back from the record chain, as far as both chains go. With removeLayers
    // a base node first drops the following layers the record does not hold.
    void RestoreState(const ZuFCurveNodeState* record, bool removeLayers);

    // --- File form -----------------------------------------------------------------
    // "Channel" blocks: the node's names, time warp id, curve, children,
    // layer id and type, and its next layer as a "LayerChannel" block.
    bool StoreToFieldFile(IZuFieldFile& file, bool defaultsOnly, bool shortNames, bool noUserName,
                          const char* fieldName, bool withColour, bool olderAutoForm) const;
    // The next "Channel" block of the current block, matched against the
    // parent's children; null when none is left.
    static ZuFCurveNode* RetrieveChannels(IZuFieldFile& file, ZuFCurveNode* parent, bool defaultsOnly, bool create,
                                          bool withColour);
    static ZuFCurveNode* RetrieveRoot(IZuFieldFile& file, bool defaultsOnly, bool withColour);
    bool RetrieveFromFieldFile(IZuFieldFile& file, bool defaultsOnly, bool create, bool withColour);
    static ZuFCurveNode* ReadLayerChannel(IZuFieldFile& file, ZuFCurveNode* node, bool defaultsOnly);
    bool RetrieveNamed(IZuFieldFile& file, bool defaultsOnly, bool create, bool withColour);

private:
    void SetFlagBits(uint32_t bits, bool on) { mFlags = on ? (mFlags | bits) : (mFlags & ~bits); }
    void NotifyBase(int code) { mBaseLayer->Notify(code); }
    // The cache of this node and of every ancestor no longer matches the
    // shape of their values.
    void ShapeChanged();
    ZuFCurveNode* CloneInto(ZuFCurveNode* clone, bool reference, bool copyKeys, bool newCurves, int layerId) const;
    ZuFCurveNode* CopySpanNode(ZuTime start, ZuTime stop, bool withLayers) const;
    bool EvaluationReaches(const ZuFCurveNode* target, int depth) const;
    bool SegmentMatches(const ZuFCurveNode* child, const char* segment, int length) const;
    ZuFCurveNode* FindSegment(const char* segment, int length) const;
    // The first descendant, depth first in child order, that match accepts.
    template <class Match>
    ZuFCurveNode* FindFirst(Match match) const;
    void ChangeLock(int delta);
    void RepairLayerType(int sectionVersion);

    // Evaluation helpers.
    bool IsQuaternionForm() const;
    bool RotationCurvesReady() const;
    ZuTime WarpTime(ZuTime time, bool useCache);
    double* EvaluateQuaternionPath(double* out, ZuTime time, bool useCache, double f);
    void EvaluateQuaternionChildren(double q[4], ZuTime time, int* hint, bool useCache);
    void FoldNextLayer(double* values, int count, ZuTime time, bool useCache);
    int FoldCount(int count) const;
    double* EvaluateLayerNode(double* out, ZuTime time, int* hint, bool cached);
    double* StoreCache(const double* values, int count, ZuTime time);
    void SetCacheValues(const double* values, int count);
    double* CacheHit(double* out) const;

    // Layer and candidate helpers.
    bool CacheShapeMatches() const;
    void InitLayerCurves(const ZuFCurveNode* source, const double*& value, const double* end);
    const double* ValuesToLayerForm(const double* in, const double* inEnd, double*& out, double* outEnd) const;
    void CacheToLayerForm(double* out, int count) const;
    void EvaluateLayerAlone(const ZuFCurveNode* layer, double* out, int count, ZuTime time, int* hint,
                            bool cached) const;
    const double* SetCandidateOnLayerAt(ZuTime time, const double* values, const double* end, int layerId);
    const double* SetCurveDefaults(const double* values, const double* end);
    void KeyCurveCandidates(int* hint, const char* mask, int interpolation, int tangentMode, bool tangentBreak,
                            bool replaceType, ZuTime time, double tolerance);
    void ClosestToLayer(double* values, ZuTime time, const ZuFCurveNode* layer) const;

    // Key query and span helpers.
    bool SetCurveSetting(void (ZuFCurve::*setter)(int), int value, bool respectLock);
    bool ComponentCurves(ZuFCurve** curves, int count) const;
    bool IsPlainShape() const;
    void ReplaceEulerSpan(ZuFCurve* const own[3], ZuFCurve* const source[3], ZuTime start, ZuTime stop,
                          bool keepSpan, bool fillWhenEmpty);

    bool mQuaternionInterpolation;
    // Set while the node's time warp is being evaluated: a warp that leads
    // back here is not applied again.
    bool mWarpBusy;
    // GetPlainCurves' test of the shape, kept while the tree stamp stays.
    mutable bool mPlainKnown;
    mutable bool mPlainShape;
    ZuFCurveNodeNameRecord* mNameRecord;
    uint32_t mFlags;
    int mReferenceCount;
    ZuArrayTemplate<ZuFCurveNode*> mChildren;
    ZuFCurve* mCurve;
    ZuFCurveNode* mTimeWarp;
    ZuFCurveNode* mNextLayer;
    ZuFCurveNode* mBaseLayer;
    ZuFCurveNode* mReferenceNode;
    ZuFCurveNode* mLinkedNode;
    ZuFCurveNode* mParent;
    int mLayerType;
    int mLayerId;
    int mNotificationCount;
    int mRotationOrder;
    int mCandidateState;
    int mCacheState;
    // Sized by the node's own values; four stay inline.
    double mCachedInline[4];
    double* mCachedValues;
    int mCachedCount;
    int mCachedCapacity;
    ZuTime mCachedTime;
    ZuFCurveNodeCallbacks* mCallbacks;
    int mLockCount;
    // Where the searches of this node's curves start when it folds into the
    // layer before it: from the first key each time, successive times would
    // each search the whole curve. Moving it changes no value.
    int mLayerHint;
    mutable uint64_t mPlainStamp;
};

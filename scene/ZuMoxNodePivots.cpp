/*
 * Stores a node's pivot sets, transform state and limits, and keeps them in step with its
 * properties. The pivot block and the limits are made on first need: until then reads answer
 * shared start values, and writes of those values are skipped. Writes to set 0 are mirrored into
 * the transform state, where each edit moves a stamp; set 1 has no mirror. Two copy routines carry
 * values between this storage and the properties, one in each direction. When memory runs out,
 * setters drop the write and getters fall back to start values.
 */
#include "scene/ZuMoxNode.h"

#include "base/ZuHeap.h"
#include "scene/ZuMoxNodeProperties.h"

#include <cstring>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// Answers reads for nodes without a block and is what the setters compare against before making
// one.
const ZuMoxPivotSet kStartPivotSet;

// A function-local static, built on first use, so it does not depend on the order in which files
// initialise their globals.
const ZuMoxTransformState& StartState()
{
    static const ZuMoxTransformState start;
    return start;
}

// The start state as a read of the limit properties at their start values
// fills it: the scaling bounds at 0, which no flag lets count.
const ZuMoxTransformState& ReadStartState()
{
    static const ZuMoxTransformState read = [] {
        ZuMoxTransformState state;
        state.mScalingLimits = ZuMoxLimitState(0.0);
        return state;
    }();
    return read;
}

// Bits rather than values: -0.0 and 0.0 differ here, and a NaN equals itself. A write may be
// skipped only when storing it would change no byte.
bool SameBits(const double* a, const double* b, std::size_t n)
{
    return std::memcmp(a, b, n * sizeof(double)) == 0;
}

bool SameVector(const ZugeTVector& a, const ZugeTVector& b)
{
    // Compares all four components, so a differing fourth one also counts as a change.
    return SameBits(a, b, 4);
}

bool SameLimits(const ZuMoxLimitState& a, const ZuMoxLimitState& b)
{
    return a.mFlags == b.mFlags && SameVector(a.mMin, b.mMin) && SameVector(a.mMax, b.mMax);
}

using Vector = ZuPropertyTemplate<ZugeTVector>;
using Flag = ZuPropertyTemplate<bool>;

// The properties of one kind of limits.
struct LimitProperties
{
    // These pointers lead into the node's own property block; the struct owns nothing and must not
    // outlive that block.
    Flag* mActive;
    Flag* mMin[3];
    Flag* mMax[3];
    Vector* mMinimum;
    Vector* mMaximum;
};

// Lets the copy loops treat the three kinds alike. A kind that is neither translation nor rotation
// gets the scaling properties.
LimitProperties KindProperties(ZuMoxNodeProperties& p, int kind)
{
    switch (kind) {
    case ZuMoxNodeLimits::eTranslation:
        return {&p.m_translationActive,
                {&p.m_translationMinX, &p.m_translationMinY, &p.m_translationMinZ},
                {&p.m_translationMaxX, &p.m_translationMaxY, &p.m_translationMaxZ},
                &p.m_translationMin,
                &p.m_translationMax};
    case ZuMoxNodeLimits::eRotation:
        return {&p.m_rotationActive,
                {&p.m_rotationMinX, &p.m_rotationMinY, &p.m_rotationMinZ},
                {&p.m_rotationMaxX, &p.m_rotationMaxY, &p.m_rotationMaxZ},
                &p.m_rotationMin,
                &p.m_rotationMax};
    default:
        return {&p.m_scalingActive,
                {&p.m_scalingMinX, &p.m_scalingMinY, &p.m_scalingMinZ},
                {&p.m_scalingMaxX, &p.m_scalingMaxY, &p.m_scalingMaxZ},
                &p.m_scalingMin,
                &p.m_scalingMax};
    }
}

// The pivot-set fields the properties mirror, in the order of the writes.
struct MirroredVector
{
    // Pointers to members, so that one table serves every node.
    Vector ZuMoxNodeProperties::*mProperty;
    ZugeTVector ZuMoxPivotSet::*mField;
    void (ZuMoxNode::*mSetter)(int, ZugeTVector);
    // The start value all but geometric scaling have.
    double mStart;
};

// Read in both directions: CopyStateToProperties goes from field to property,
// CopyPropertiesToState from property to setter. A new row is picked up by both, and its start
// value decides whether the property counts as given.
const MirroredVector kMirroredVectors[] = {
    {&ZuMoxNodeProperties::m_rotationOffset, &ZuMoxPivotSet::mRotationOffset, &ZuMoxNode::SetRotationOffset, 0.0},
    {&ZuMoxNodeProperties::m_rotationPivot, &ZuMoxPivotSet::mRotationPivot, &ZuMoxNode::SetRotationPivot, 0.0},
    {&ZuMoxNodeProperties::m_rotationPivotUpdateOffset, &ZuMoxPivotSet::mRotationPivotUpdateOffset,
     &ZuMoxNode::SetRotationPivotUpdateOffset, 0.0},
    {&ZuMoxNodeProperties::m_preRotation, &ZuMoxPivotSet::mPreRotation, &ZuMoxNode::SetPreRotation, 0.0},
    {&ZuMoxNodeProperties::m_postRotation, &ZuMoxPivotSet::mPostRotation, &ZuMoxNode::SetPostRotation, 0.0},
    {&ZuMoxNodeProperties::m_scalingOffset, &ZuMoxPivotSet::mScalingOffset, &ZuMoxNode::SetScalingOffset, 0.0},
    {&ZuMoxNodeProperties::m_scalingPivot, &ZuMoxPivotSet::mScalingPivot, &ZuMoxNode::SetScalingPivot, 0.0},
    {&ZuMoxNodeProperties::m_scalingPivotUpdateOffset, &ZuMoxPivotSet::mScalingPivotUpdateOffset,
     &ZuMoxNode::SetScalingPivotUpdateOffset, 0.0},
    {&ZuMoxNodeProperties::m_geometricTranslation, &ZuMoxPivotSet::mGeometricTranslation,
     &ZuMoxNode::SetGeometricTranslation, 0.0},
    {&ZuMoxNodeProperties::m_geometricRotation, &ZuMoxPivotSet::mGeometricRotation, &ZuMoxNode::SetGeometricRotation,
     0.0},
    {&ZuMoxNodeProperties::m_geometricScaling, &ZuMoxPivotSet::mGeometricScaling, &ZuMoxNode::SetGeometricScaling,
     1.0},
};

// The only two indexes valid for mSets; code that indexes with a caller's number tests it here
// first.
bool IsPivotSet(int set)
{
    return set == 0 || set == 1;
}

// The state's rotation-order index of an order; orders a file gave outside
// the enumeration wrap rather than overflow.
int OrderIndex(ERotationOrder order)
{
    // Order value 3 gives 6. Order value -1 becomes 0xFFFFFFFE in unsigned arithmetic and reads
    // back as -2, where a signed product could overflow for large values.
    return int(2u * unsigned(order));
}

} // namespace

// Answers null when the node has no properties or memory ran out, so callers must test the result.
// Once made, the same block is answered each time.
ZuMoxPivotData* ZuMoxNode::PivotData()
{
    if (!m_pivotData && m_properties) {
        // Through the containers' heap, whose failures a test can choose.
        if (void* block = ZuHeapRealloc(nullptr, sizeof(ZuMoxPivotData))) {
            // Constructed in place in memory from ZuHeapRealloc, so a plain delete does not match
            // it.
            auto* data = new (block) ZuMoxPivotData;
            // Must come before m_pivotData is set: TransformValues then still answers the shared
            // state this node showed so far, including the choice made by m_limitStatesRead.
            // Afterwards it would answer the new block itself.
            data->mState = TransformValues();
            m_pivotData = data;
        }
    }
    return m_pivotData;
}

// Null covers a set other than 0 or 1 as well as a block that could not be made; the setters drop
// their write in both cases.
ZuMoxPivotSet* ZuMoxNode::PivotSet(int set)
{
    ZuMoxPivotData* data = IsPivotSet(set) ? PivotData() : nullptr;
    return data ? &data->mSets[set] : nullptr;
}

// Makes no block and does not check the index, so the caller must pass 0 or 1.
const ZuMoxPivotSet& ZuMoxNode::PivotValues(int set) const
{
    return m_pivotData ? m_pivotData->mSets[set] : kStartPivotSet;
}

const ZuMoxPivotSet* ZuMoxNode::GetPivotSet(int set) const
{
    if (!m_properties || !IsPivotSet(set))
        return nullptr;
    // Made here, so that the set answered is the one later writes change.
    ZuMoxPivotData* data = const_cast<ZuMoxNode*>(this)->PivotData();
    // After a failed allocation the caller gets the shared start set, which later writes to this
    // node do not change.
    return data ? &data->mSets[set] : &kStartPivotSet;
}

// Without a block, m_limitStatesRead picks between the two shared states; they differ only in
// their scaling limits.
const ZuMoxTransformState& ZuMoxNode::TransformValues() const
{
    if (m_pivotData)
        return m_pivotData->mState;
    return m_limitStatesRead ? ReadStartState() : StartState();
}

const ZuMoxTransformState& ZuMoxNode::GetTransformState() const
{
    // Made here, so that the state answered is the one later writes change.
    if (m_properties)
        const_cast<ZuMoxNode*>(this)->PivotData();
    return TransformValues();
}

// Needs an existing block, so callers get one from PivotSet or PivotData first. The stamp moves on
// each call, even if the value then written equals the old one.
ZuMoxTransformState& ZuMoxNode::EditTransformState()
{
    ++m_stateStamp;
    return m_pivotData->mState;
}

// Hands out the live field, making the block if needed. Writing through the reference changes the
// pivot set alone; the transform state and the stamp follow only the setters.
ZugeTVector& ZuMoxNode::PivotVector(int set, ZugeTVector ZuMoxPivotSet::*field)
{
    if (ZuMoxPivotSet* pivots = PivotSet(set))
        return pivots->*field;
    thread_local ZugeTVector scratch;
    // Refilled on each call, so an earlier write to the scratch is not seen again. References from
    // two failed calls on one thread name the same vector.
    scratch = kStartPivotSet.*field;
    return scratch;
}

// Null when the node has no properties or memory ran out; otherwise the limits are made once and
// kept.
ZuMoxNodeLimits* ZuMoxNode::Limits()
{
    if (!m_limits && m_properties) {
        // Through the containers' heap, whose failures a test can choose.
        if (void* block = ZuHeapRealloc(nullptr, sizeof(ZuMoxNodeLimits)))
            m_limits = new (block) ZuMoxNodeLimits(this, ZuMoxNodeLimits::LeavePropertyTag());
    }
    return m_limits;
}

ZuMoxNodeLimits* ZuMoxNode::GetLimits() const
{
    return const_cast<ZuMoxNode*>(this)->Limits();
}

// Reads limits without making them: a node that has none shares one start record that belongs to
// no node.
const ZuMoxNodeLimits& ZuMoxNode::LimitValues() const
{
    static const ZuMoxNodeLimits start(nullptr);
    return m_limits ? *m_limits : start;
}

// For fields that have no counterpart in the transform state, so the stamp stays where it is.
void ZuMoxNode::SetPlain(int set, ZugeTVector ZuMoxPivotSet::*field, const ZugeTVector& value)
{
    if (HoldsStart() && SameVector(value, kStartPivotSet.*field))
        return;
    if (ZuMoxPivotSet* pivots = PivotSet(set))
        pivots->*field = value;
}

// Set 1 changes its own field only. For set 0 the value also goes to the transform state, and its
// flag is set or cleared by IsNonZero(value).
void ZuMoxNode::SetMirrored(int set, ZugeTVector ZuMoxPivotSet::*field, const ZugeTVector& value,
                            ZugeTVector ZuMoxTransformState::*mirror, int flag)
{
    // The write may be skipped only if it would leave the field, its mirror and the flag as they
    // are. A value of (-0.0, 0, 0) fails the bit comparison, so it is stored.
    if (HoldsStart() && SameVector(value, kStartPivotSet.*field) && SameVector(value, StartState().*mirror) &&
        !IsNonZero(value))
        return;
    ZuMoxPivotSet* pivots = PivotSet(set);
    if (!pivots)
        return;
    pivots->*field = value;
    if (set != 0)
        return;
    ZuMoxTransformState& state = EditTransformState();
    state.*mirror = value;
    state.SetFlag(flag, IsNonZero(value));
}

// The pivot set keeps the angles while the transform state keeps the matrix made from them, so
// both must be written together.
void ZuMoxNode::SetRotationMirror(int set, ZugeTVector ZuMoxPivotSet::*field, const ZugeTVector& value, bool post)
{
    const ZugeAffineMatrix matrix(value[0], value[1], value[2]);
    if (HoldsStart() && SameVector(value, kStartPivotSet.*field) && !IsNonZero(value)) {
        const ZuMoxRotationState& start = StartState().mRotation;
        // The stored matrix is compared as well, all 16 doubles, because equal angles alone do not
        // show that the state would stay the same.
        if (SameBits(matrix, post ? start.mPostRotation : start.mPreRotation, 16))
            return;
    }
    ZuMoxPivotSet* pivots = PivotSet(set);
    if (!pivots)
        return;
    pivots->*field = value;
    if (set != 0)
        return;
    ZuMoxRotationState& rotation = EditTransformState().mRotation;
    (post ? rotation.mPostRotation : rotation.mPreRotation) = matrix;
    int flag = post ? ZuMoxRotationState::ePostRotation : ZuMoxRotationState::ePreRotation;
    // Only this rotation's bit changes; the other one, and whatever else mFlags holds, stays as it
    // was.
    rotation.mFlags = IsNonZero(value) ? (rotation.mFlags | flag) : (rotation.mFlags & ~flag);
}

void ZuMoxNode::SetRotationOffset(int set, ZugeTVector value)
{
    SetMirrored(set, &ZuMoxPivotSet::mRotationOffset, value, &ZuMoxTransformState::mRotationOffset,
                ZuMoxTransformState::eRotationOffset);
}

ZugeTVector& ZuMoxNode::GetRotationOffset(int set)
{
    return PivotVector(set, &ZuMoxPivotSet::mRotationOffset);
}

void ZuMoxNode::SetRotationPivot(int set, ZugeTVector value)
{
    SetMirrored(set, &ZuMoxPivotSet::mRotationPivot, value, &ZuMoxTransformState::mRotationPivot,
                ZuMoxTransformState::eRotationPivot);
}

ZugeTVector& ZuMoxNode::GetRotationPivot(int set)
{
    return PivotVector(set, &ZuMoxPivotSet::mRotationPivot);
}

void ZuMoxNode::SetRotationPivotUpdateOffset(int set, ZugeTVector value)
{
    // The update offset has no place in the transform state, hence the plain write.
    SetPlain(set, &ZuMoxPivotSet::mRotationPivotUpdateOffset, value);
}

ZugeTVector& ZuMoxNode::GetRotationPivotUpdateOffset(int set)
{
    return PivotVector(set, &ZuMoxPivotSet::mRotationPivotUpdateOffset);
}

void ZuMoxNode::SetPreRotation(int set, ZugeTVector value)
{
    SetRotationMirror(set, &ZuMoxPivotSet::mPreRotation, value, false);
}

ZugeTVector& ZuMoxNode::GetPreRotation(int set)
{
    return PivotVector(set, &ZuMoxPivotSet::mPreRotation);
}

void ZuMoxNode::SetPostRotation(int set, ZugeTVector value)
{
    SetRotationMirror(set, &ZuMoxPivotSet::mPostRotation, value, true);
}

ZugeTVector& ZuMoxNode::GetPostRotation(int set)
{
    return PivotVector(set, &ZuMoxPivotSet::mPostRotation);
}

void ZuMoxNode::SetScalingOffset(int set, ZugeTVector value)
{
    SetMirrored(set, &ZuMoxPivotSet::mScalingOffset, value, &ZuMoxTransformState::mScalingOffset,
                ZuMoxTransformState::eScalingOffset);
}

ZugeTVector& ZuMoxNode::GetScalingOffset(int set)
{
    return PivotVector(set, &ZuMoxPivotSet::mScalingOffset);
}

void ZuMoxNode::SetScalingPivot(int set, ZugeTVector value)
{
    SetMirrored(set, &ZuMoxPivotSet::mScalingPivot, value, &ZuMoxTransformState::mScalingPivot,
                ZuMoxTransformState::eScalingPivot);
}

ZugeTVector& ZuMoxNode::GetScalingPivot(int set)
{
    return PivotVector(set, &ZuMoxPivotSet::mScalingPivot);
}

void ZuMoxNode::SetScalingPivotUpdateOffset(int set, ZugeTVector value)
{
    SetPlain(set, &ZuMoxPivotSet::mScalingPivotUpdateOffset, value);
}

ZugeTVector& ZuMoxNode::GetScalingPivotUpdateOffset(int set)
{
    return PivotVector(set, &ZuMoxPivotSet::mScalingPivotUpdateOffset);
}

void ZuMoxNode::SetGeometricTranslation(int set, ZugeTVector value)
{
    SetPlain(set, &ZuMoxPivotSet::mGeometricTranslation, value);
}

// Answers a copy and makes no block, unlike the getters that return references; a set other than 0
// or 1 gives the start value.
ZugeTVector ZuMoxNode::GetGeometricTranslation(int set) const
{
    return (IsPivotSet(set) ? PivotValues(set) : kStartPivotSet).mGeometricTranslation;
}

void ZuMoxNode::SetGeometricRotation(int set, ZugeTVector value)
{
    SetPlain(set, &ZuMoxPivotSet::mGeometricRotation, value);
}

ZugeTVector ZuMoxNode::GetGeometricRotation(int set) const
{
    return (IsPivotSet(set) ? PivotValues(set) : kStartPivotSet).mGeometricRotation;
}

void ZuMoxNode::SetGeometricScaling(int set, ZugeTVector value)
{
    SetPlain(set, &ZuMoxPivotSet::mGeometricScaling, value);
}

ZugeTVector ZuMoxNode::GetGeometricScaling(int set) const
{
    return (IsPivotSet(set) ? PivotValues(set) : kStartPivotSet).mGeometricScaling;
}

// The set keeps the order itself, the state its doubled index. The write is skipped only when both
// already hold what it would store.
void ZuMoxNode::SetRotationOrder(int set, ERotationOrder order)
{
    if (HoldsStart() && order == kStartPivotSet.mRotationOrder &&
        OrderIndex(order) == StartState().mRotation.mRotationOrderIndex)
        return;
    ZuMoxPivotSet* pivots = PivotSet(set);
    if (!pivots)
        return;
    pivots->mRotationOrder = order;
    if (set == 0)
        EditTransformState().mRotation.mRotationOrderIndex = OrderIndex(order);
}

void ZuMoxNode::GetRotationOrder(int set, ERotationOrder& order) const
{
    order = (IsPivotSet(set) ? PivotValues(set) : kStartPivotSet).mRotationOrder;
}

// Stored in both places for set 0, like the rotation order, and in the pivot set alone for set 1.
void ZuMoxNode::SetRotationSpaceForLimitOnly(int set, bool on)
{
    if (HoldsStart() && on == kStartPivotSet.mRotationSpaceForLimitOnly && on == StartState().mRotationSpaceForLimitOnly)
        return;
    ZuMoxPivotSet* pivots = PivotSet(set);
    if (!pivots)
        return;
    pivots->mRotationSpaceForLimitOnly = on;
    if (set == 0)
        EditTransformState().mRotationSpaceForLimitOnly = on;
}

bool ZuMoxNode::GetRotationSpaceForLimitOnly(int set) const
{
    return (IsPivotSet(set) ? PivotValues(set) : kStartPivotSet).mRotationSpaceForLimitOnly;
}

// Decides whether LocalPivotSetMatrix uses this set's pivots. It has no mirror in the transform
// state, so the stamp does not move.
void ZuMoxNode::SetPivotState(int set, int state)
{
    if (HoldsStart() && state == kStartPivotSet.mPivotState)
        return;
    if (ZuMoxPivotSet* pivots = PivotSet(set))
        pivots->mPivotState = state;
}

void ZuMoxNode::GetPivotState(int set, int& state) const
{
    state = (IsPivotSet(set) ? PivotValues(set) : kStartPivotSet).mPivotState;
}

// Node-wide transform values

void ZuMoxNode::SetTransformInheritType(ETransformInheritType type)
{
    if (!m_properties)
        return;
    // Worked out before PivotData can make the block, and used again below to decide whether the
    // state needs the write.
    const bool held = HoldsStart() && type == StartState().mInheritType;
    // When memory ran out, the property keeps the type the state has.
    if (!held && !PivotData())
        return;
    // Written even when the state already holds the type, since the getter reads the property. The
    // block is secured first, so a failed allocation changes neither.
    m_properties->m_inheritType.Set(type);
    if (!held)
        EditTransformState().mInheritType = type;
}

void ZuMoxNode::GetTransformInheritType(ETransformInheritType& type) const
{
    // A node without properties answers eInheritRrSs.
    type = m_properties ? m_properties->m_inheritType.Get() : eInheritRrSs;
}

// Switching on makes the limits if needed, while switching off without any writes only the
// property. The property is also the fallback when the limits cannot be made.
void ZuMoxNode::SetRotationActive(bool active)
{
    // Limits not made yet hold false already.
    if (ZuMoxNodeLimits* limits = active || m_limits ? Limits() : nullptr)
        limits->SetRotationActive(active);
    else
        SetRotationActiveProperty(active);
}

bool ZuMoxNode::GetRotationActive() const
{
    return m_properties && m_properties->m_rotationActive.Get();
}

void ZuMoxNode::SetRotationActiveProperty(bool active)
{
    if (m_properties)
        m_properties->m_rotationActive.Set(active);
}

namespace {

using Triple = ZuPropertyTemplate<double> ZuMoxNodeProperties::*;

// Takes the first three components and ignores the fourth; without properties nothing happens.
void SetTriple(ZuMoxNodeProperties* p, const Triple (&members)[3], const ZugeTVector& value)
{
    if (p)
        for (int i = 0; i < 3; ++i)
            (p->*members[i]).Set(value[i]);
}

ZugeTVector GetTriple(ZuMoxNodeProperties* p, const Triple (&members)[3])
{
    // Without properties the answer stays (0, 0, 0) with a fourth component of 1.
    ZugeTVector value(0.0, 0.0, 0.0, 1.0);
    if (p)
        for (int i = 0; i < 3; ++i)
            value[i] = (p->*members[i]).Get();
    return value;
}

// Each table lists its members in X, Y, Z order, because SetTriple and GetTriple pair them with
// components 0, 1 and 2.
const Triple kStiffness[3] = {&ZuMoxNodeProperties::m_rotationStiffnessX, &ZuMoxNodeProperties::m_rotationStiffnessY,
                              &ZuMoxNodeProperties::m_rotationStiffnessZ};
const Triple kMinDampRange[3] = {&ZuMoxNodeProperties::m_minDampRangeX, &ZuMoxNodeProperties::m_minDampRangeY,
                                 &ZuMoxNodeProperties::m_minDampRangeZ};
const Triple kMaxDampRange[3] = {&ZuMoxNodeProperties::m_maxDampRangeX, &ZuMoxNodeProperties::m_maxDampRangeY,
                                 &ZuMoxNodeProperties::m_maxDampRangeZ};
const Triple kMinDampStrength[3] = {&ZuMoxNodeProperties::m_minDampStrengthX,
                                    &ZuMoxNodeProperties::m_minDampStrengthY,
                                    &ZuMoxNodeProperties::m_minDampStrengthZ};
const Triple kMaxDampStrength[3] = {&ZuMoxNodeProperties::m_maxDampStrengthX,
                                    &ZuMoxNodeProperties::m_maxDampStrengthY,
                                    &ZuMoxNodeProperties::m_maxDampStrengthZ};
const Triple kPreferedAngle[3] = {&ZuMoxNodeProperties::m_preferedAngleX, &ZuMoxNodeProperties::m_preferedAngleY,
                                  &ZuMoxNodeProperties::m_preferedAngleZ};

} // namespace

// Stiffness, like the damping values and preferred angle below, goes straight to the properties:
// no block is made and the stamp does not move.
void ZuMoxNode::SetRotationStiffness(const ZugeTVector& value)
{
    SetTriple(m_properties, kStiffness, value);
}

ZugeTVector ZuMoxNode::GetRotationStiffness() const
{
    return GetTriple(m_properties, kStiffness);
}

void ZuMoxNode::SetMinDampRange(const ZugeTVector& value)
{
    SetTriple(m_properties, kMinDampRange, value);
}

ZugeTVector ZuMoxNode::GetMinDampRange() const
{
    return GetTriple(m_properties, kMinDampRange);
}

void ZuMoxNode::SetMaxDampRange(const ZugeTVector& value)
{
    SetTriple(m_properties, kMaxDampRange, value);
}

ZugeTVector ZuMoxNode::GetMaxDampRange() const
{
    return GetTriple(m_properties, kMaxDampRange);
}

void ZuMoxNode::SetMinDampStrength(const ZugeTVector& value)
{
    SetTriple(m_properties, kMinDampStrength, value);
}

ZugeTVector ZuMoxNode::GetMinDampStrength() const
{
    return GetTriple(m_properties, kMinDampStrength);
}

void ZuMoxNode::SetMaxDampStrength(const ZugeTVector& value)
{
    SetTriple(m_properties, kMaxDampStrength, value);
}

ZugeTVector ZuMoxNode::GetMaxDampStrength() const
{
    return GetTriple(m_properties, kMaxDampStrength);
}

void ZuMoxNode::SetPreferedAngle(const ZugeTVector& value)
{
    SetTriple(m_properties, kPreferedAngle, value);
}

ZugeTVector ZuMoxNode::GetPreferedAngle() const
{
    return GetTriple(m_properties, kPreferedAngle);
}

// Synchronisation with the properties

void ZuMoxNode::CopyStateToProperties()
{
    // Nothing is allocated on this path: a node without a block or limits writes the shared start
    // values into its properties.
    if (!m_properties)
        return;
    ZuMoxNodeProperties& p = *m_properties;
    // Only set 0 is copied out; set 1 has no counterpart among the properties.
    const ZuMoxPivotSet& pivots = PivotValues(0);
    for (const MirroredVector& vector : kMirroredVectors)
        (p.*vector.mProperty).SetSilently(pivots.*vector.mField);
    p.m_rotationOrder.SetSilently(pivots.mRotationOrder);
    p.m_rotationSpaceForLimitOnly.SetSilently(pivots.mRotationSpaceForLimitOnly);
    const ZuMoxNodeLimits& held = LimitValues();
    for (int kind = 0; kind < 3; ++kind) {
        LimitProperties properties = KindProperties(p, kind);
        // A reference into the held or shared limits, read here and left unchanged.
        const ZuMoxAxisLimits& limits = *held.GetLimits(kind);
        bool min[3];
        bool max[3];
        limits.GetMinActive(min[0], min[1], min[2]);
        limits.GetMaxActive(max[0], max[1], max[2]);
        properties.mActive->SetSilently(held.GetActive(kind));
        for (int i = 0; i < 3; ++i) {
            properties.mMin[i]->SetSilently(min[i]);
            properties.mMax[i]->SetSilently(max[i]);
        }
        properties.mMinimum->SetSilently(limits.GetMin());
        properties.mMaximum->SetSilently(limits.GetMax());
    }
}

namespace {

// What the properties of one kind say, as a limits record.
ZuMoxAxisLimits LimitsOf(const LimitProperties& properties)
{
    // Leaves out the kind's active flag, which the limits hold outside this record; callers
    // compare or copy it separately.
    ZuMoxAxisLimits limits;
    limits.SetMinActive(properties.mMin[0]->Get(), properties.mMin[1]->Get(), properties.mMin[2]->Get());
    limits.SetMaxActive(properties.mMax[0]->Get(), properties.mMax[1]->Get(), properties.mMax[2]->Get());
    limits.SetMin(properties.mMinimum->Get());
    limits.SetMax(properties.mMaximum->Get());
    return limits;
}

} // namespace

// Needs m_properties, which it dereferences untested. Reading through LimitValues lets the
// comparison run without making limits.
bool ZuMoxNode::LimitsEqualProperties() const
{
    const ZuMoxNodeLimits& held = LimitValues();
    for (int kind = 0; kind < 3; ++kind) {
        LimitProperties properties = KindProperties(*m_properties, kind);
        if (held.GetActive(kind) != properties.mActive->Get() || !(*held.GetLimits(kind) == LimitsOf(properties)))
            return false;
    }
    return true;
}

void ZuMoxNode::CopyLimitsFromProperties()
{
    // When memory ran out, the limits keep what they hold.
    ZuMoxNodeLimits* limits = Limits();
    if (!limits)
        return;
    // For each kind the active flag goes through its own setter, then the whole record is
    // replaced.
    for (int kind = 0; kind < 3; ++kind) {
        LimitProperties properties = KindProperties(*m_properties, kind);
        bool active = properties.mActive->Get();
        if (kind == ZuMoxNodeLimits::eTranslation)
            limits->SetTranslationActive(active);
        else if (kind == ZuMoxNodeLimits::eRotation)
            limits->SetRotationActive(active);
        else
            limits->SetScalingActive(active);
        *limits->GetLimits(kind) = LimitsOf(properties);
    }
}

// Builds all three limit states in local copies first, so they can be compared with the shared
// ones and a failed allocation leaves the old states whole. Needs m_properties.
void ZuMoxNode::FillLimitStates()
{
    const ZuMoxTransformState& held = TransformValues();
    // Starting from the held states keeps the fourth component of each bound, which the loops
    // below do not write but SameLimits compares.
    ZuMoxLimitState made[3] = {held.mTranslationLimits, held.mRotation.mLimits, held.mScalingLimits};
    const int minFlags[3] = {ZuMoxLimitState::eMinX, ZuMoxLimitState::eMinY, ZuMoxLimitState::eMinZ};
    const int maxFlags[3] = {ZuMoxLimitState::eMaxX, ZuMoxLimitState::eMaxY, ZuMoxLimitState::eMaxZ};
    for (int kind = 0; kind < 3; ++kind) {
        LimitProperties properties = KindProperties(*m_properties, kind);
        ZuMoxLimitState& limit = made[kind];
        // Flags are built from nothing, so bits of switched-off limits drop out. An active kind
        // bounded below in X and above in Z gets eActive, eMinX and eMaxZ.
        int flags = properties.mActive->Get() ? ZuMoxLimitState::eActive : 0;
        for (int i = 0; i < 3; ++i) {
            flags |= properties.mMin[i]->Get() ? minFlags[i] : 0;
            flags |= properties.mMax[i]->Get() ? maxFlags[i] : 0;
        }
        limit.mFlags = flags;
        ZugeTVector minimum = properties.mMinimum->Get();
        ZugeTVector maximum = properties.mMaximum->Get();
        for (int i = 0; i < 3; ++i) {
            limit.mMin[i] = minimum[i];
            limit.mMax[i] = maximum[i];
        }
    }
    // Limits at their start values, or as a read of the start properties
    // leaves them, need no block; when memory ran out, the states stay as
    // they were.
    if (HoldsStart())
        for (const ZuMoxTransformState* start : {&StartState(), &ReadStartState()})
            if (SameLimits(made[0], start->mTranslationLimits) && SameLimits(made[1], start->mRotation.mLimits) &&
                SameLimits(made[2], start->mScalingLimits)) {
                // Which shared state matched is all that has to be remembered; TransformValues
                // answers it from now on.
                const bool read = start == &ReadStartState();
                // Switching between the shared states changes what readers see without passing
                // EditTransformState, so the stamp is moved here, and only on a real switch.
                if (read != m_limitStatesRead)
                    ++m_stateStamp;
                m_limitStatesRead = read;
                return;
            }
    if (!PivotData())
        return;
    // A new block has already copied the state shown before, so only the three limit states need
    // replacing.
    ZuMoxTransformState& state = EditTransformState();
    state.mTranslationLimits = made[0];
    state.mRotation.mLimits = made[1];
    state.mScalingLimits = made[2];
}

void ZuMoxNode::CopyPropertiesToState()
{
    if (!m_properties)
        return;
    ZuMoxNodeProperties& p = *m_properties;
    ERotationOrder order = p.m_rotationOrder.Get();
    // A rotation order other than eEulerXYZ is enough to count the pivots as given. If nothing is
    // given, both pivot sets stay untouched.
    bool pivotsGiven = order != eEulerXYZ;
    for (const MirroredVector& vector : kMirroredVectors) {
        // A rotation pivot X of 0.0000005 still counts as the start value, while 0.001 counts as
        // given. Geometric scaling is measured against (1, 1, 1).
        const double s = vector.mStart;
        // Vectors compare within 1e-6.
        pivotsGiven = pivotsGiven || (p.*vector.mProperty).Get() != ZugeTVector(s, s, s);
    }
    if (pivotsGiven) {
        // Going through the setters for set 0 brings the transform state and its stamp along with
        // the pivot set.
        SetRotationOrder(0, order);
        for (const MirroredVector& vector : kMirroredVectors)
            (this->*vector.mSetter)(0, (p.*vector.mProperty).Get());
        SetRotationSpaceForLimitOnly(0, p.m_rotationSpaceForLimitOnly.Get());
        if (ZuMoxPivotData* data = PivotData()) {
            // Makes LocalPivotSetMatrix use the pivots just read; the matrix cached before them is
            // marked old, and set 1 goes through Reset.
            data->mSets[0].mPivotState = ZuMoxPivotSet::eActive;
            data->mSets[0].mMatrixUpToDate = false;
            data->mSets[1].Reset();
        }
    }
    // Evaluation reads the limit states alone: they follow the properties
    // even when the limits themselves already do.
    if (!LimitsEqualProperties())
        CopyLimitsFromProperties();
    // Reads the properties rather than the limits, so the states can follow even if the limits
    // could not be made above.
    FillLimitStates();
}

} // namespace moxsdk_2005_08_beta1

/*
 * Builds and maintains trees of curve nodes, where a node may hold children, a curve, a chain of
 * layers and a counted time warp, and shares a counted name record with its references and layer
 * clones. Changes to children, curve or layer type end in ShapeChanged, which touches the shared
 * tree stamp and drops the cached values of the node and its ancestors. Destruction runs through
 * RemoveAll, which deletes owned children but merely unhooks shared ones. Lookups walk the tree by
 * name or one-letter channel segment. Callbacks hear of changes at once or, if notification was
 * off, in one round when it is switched on.
 */
#include "curves/ZuFCurveNode.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveTreeStamp.h"
#include "objects/ZuDataType.h"
#include "objects/ZuProperty.h"

#include <cstring>
#include <new>

namespace {

// GetTransformCurves looks components up by the same names that CreateForDataType gives them, so
// both depend on this table.
const char* const kComponentNames[] = {"X", "Y", "Z"};

void ReleaseNameRecord(ZuFCurveNodeNameRecord* record)
{
    if (record && --record->mReferenceCount <= 0)
        delete record;
}

bool IsDataType(const ZuDataType* type, const char* name)
{
    return type && std::strcmp(type->GetName(), name) == 0;
}

// The data type that a one-letter channel name stands for, or null.
const char* LocalTypeOfLetter(const char* segment, int length)
{
    // The letters are matched as capitals, although names are compared without case: t stands for
    // no data type.
    if (length != 1)
        return nullptr;
    switch (segment[0]) {
    case 'T':
        return "Lcl Translation";
    case 'R':
        return "Lcl Rotation";
    case 'S':
        return "Lcl Scaling";
    default:
        return nullptr;
    }
}

// Names compared without case over a segment that is not terminated.
bool EqualsSegmentNoCase(const char* name, const char* segment, int length)
{
    for (int i = 0; i < length; ++i) {
        unsigned char a = static_cast<unsigned char>(name[i]);
        unsigned char b = static_cast<unsigned char>(segment[i]);
        // The name ended before the segment did; stopping here also keeps the loop from reading
        // past its terminator.
        if (a == 0)
            return false;
        if (a >= 'A' && a <= 'Z')
            a = static_cast<unsigned char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<unsigned char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    // A name that goes on after the segment is no match. With the segment Lcl cut from Lcl/X,
    // length 3, the name lcl matches, Lc fails in the loop and LclX fails here.
    return name[length] == 0;
}

} // namespace

// --- Construction -------------------------------------------------------

ZuFCurveNode::ZuFCurveNode(const char* name, const char* userName, ZuDataType* dataType, int layerType, int layerId)
    : mQuaternionInterpolation(false), mWarpBusy(false), mPlainKnown(false), mPlainShape(false),
      mNameRecord(new ZuFCurveNodeNameRecord), mFlags(eFlag20 | eLayersEnabled),
      mReferenceCount(0), mChildren(16), mCurve(nullptr), mTimeWarp(nullptr), mNextLayer(nullptr), mBaseLayer(this),
      mReferenceNode(nullptr), mLinkedNode(nullptr), mParent(nullptr), mLayerType(0), mLayerId(0),
      mNotificationCount(0), mRotationOrder(0), mCandidateState(eCandidateNone), mCacheState(eCacheInvalid),
      mCachedInline{}, mCachedValues(mCachedInline), mCachedCount(0), mCachedCapacity(4),
      mCachedTime(ZuTimeInfinite), mCallbacks(nullptr), mLockCount(0), mLayerHint(0), mPlainStamp(0)
{
    mNameRecord->mName = name;
    mNameRecord->mUserName = userName;
    mNameRecord->mDataType = dataType;
    SetLayerType(layerType, nullptr);
    mLayerId = layerId;
}

ZuFCurveNode::ZuFCurveNode(const ZuFCurveNode& source)
    : mQuaternionInterpolation(source.mQuaternionInterpolation), mWarpBusy(false), mPlainKnown(false),
      mPlainShape(false), mNameRecord(source.mNameRecord),
      mFlags(eFlag20 | eLayersEnabled), mReferenceCount(0), mChildren(16), mCurve(nullptr), mTimeWarp(nullptr),
      mNextLayer(nullptr), mBaseLayer(this), mReferenceNode(const_cast<ZuFCurveNode*>(&source)),
      mLinkedNode(nullptr), mParent(nullptr), mLayerType(0), mLayerId(0), mNotificationCount(0),
      mRotationOrder(source.mRotationOrder), mCandidateState(source.mCandidateState),
      mCacheState(source.mCacheState), mCachedInline{}, mCachedValues(mCachedInline), mCachedCount(0),
      mCachedCapacity(4), mCachedTime(source.mCachedTime), mCallbacks(nullptr), mLockCount(0), mLayerHint(0),
      mPlainStamp(0)
{
    // The record is shared, not copied: a name set through one of the two nodes shows on the other
    // until either takes another record.
    if (mNameRecord)
        ++mNameRecord->mReferenceCount;
    // Without children the layer type is only stored.
    mLayerType = source.mLayerType;
    SetCacheValues(source.mCachedValues, source.mCachedCount);
    if (!CacheShapeMatches())
        mCacheState = eCacheInvalid;
}

ZuFCurveNode::~ZuFCurveNode()
{
    // The callbacks run first, while children, curve and names are still there to be read.
    Notify(eNotifyDestroyed);
    delete mCallbacks;
    mCallbacks = nullptr;
    RemoveAll();
    // This serves a node that is destroyed directly. Delete and RemoveChild take the node off the
    // list beforehand, so there is then nothing left to remove here.
    if (mParent) {
        int index = mParent->mChildren.Find(this);
        if (index >= 0) {
            mParent->mChildren.RemoveAt(index);
            mParent->ShapeChanged();
        }
    }
    ReleaseNameRecord(mNameRecord);
    if (mCachedValues != mCachedInline)
        delete[] mCachedValues;
}

ZuFCurveNode* ZuFCurveNode::Create(const char* name, ZuDataType* dataType, int layerType, int layerId)
{
    bool warp = IsDataType(dataType, "TimeWarp");
    return new (std::nothrow) ZuFCurveNode(name, warp ? nullptr : name, dataType, layerType, layerId);
}

ZuFCurveNode* ZuFCurveNode::CreateByTypeName(const char* name, const char* userName, const char* typeName,
                                             int layerType, int layerId)
{
    ZuDataType* type = typeName ? ::FindDataType(typeName) : nullptr;
    return new (std::nothrow) ZuFCurveNode(name, userName, type, layerType, layerId);
}

// The layer type follows from the name of the data type: rotations compose as Euler angles,
// scalings multiply, and the rest, a null type included, add.
ZuFCurveNode* ZuFCurveNode::CreateForDataType(ZuDataType* dataType, const char* name)
{
    int layerType = eLayerAdditive;
    if (IsDataType(dataType, "Lcl Rotation") || IsDataType(dataType, "Matrix Rotation"))
        layerType = eLayerEuler;
    else if (IsDataType(dataType, "Scaling") || IsDataType(dataType, "Lcl Scaling") ||
             IsDataType(dataType, "Matrix Scaling") || IsDataType(dataType, "Scaling UV"))
        layerType = eLayerMultiplicative;
    ZuFCurveNode* node = Create(name, dataType, layerType, 0);
    if (!node || !dataType)
        return node;
    int components = dataType->GetComponentCount();
    // A type of one component stays a leaf. One of three gets children X, Y and Z; from the fourth
    // on the name is a single space.
    if (components > 1) {
        for (int i = 0; i < components; ++i) {
            ZuFCurveNode* child = Create(i < 3 ? kComponentNames[i] : " ", nullptr, 0, 0);
            if (!child)
                break;
            node->Add(child);
        }
    }
    return node;
}

// The reference count is not looked at here; counted holders such as layer chains and time warps
// go through Release.
void ZuFCurveNode::Destroy(ZuFCurveNode* node)
{
    delete node;
}

// A new node starts at a count of 0, so a Release without an IncrementReference before it deletes
// the node too.
void ZuFCurveNode::Release(ZuFCurveNode* node)
{
    if (node && --node->mReferenceCount <= 0)
        delete node;
}

// --- Children -------------------------------------------------------------

void ZuFCurveNode::RemoveAll()
{
    bool shared = GetSharedChildren();
    // Going from the end keeps the remaining indices valid as entries leave the list.
    for (int i = mChildren.GetCount() - 1; i >= 0; --i) {
        if (shared)
            Remove(i);
        else
            Delete(i);
    }
    mChildren.Clear();
    if (mCurve) {
        ZuFCurve::Destroy(mCurve);
        mCurve = nullptr;
    }
    // The link is cleared before the release, so nothing run by the deletion can follow it from
    // here. A next layer whose count reaches zero goes through its own RemoveAll, and so the chain
    // comes down link by link.
    ZuFCurveNode* next = mNextLayer;
    mNextLayer = nullptr;
    mBaseLayer = this;
    Release(next);
    ZuFCurveNode* warp = mTimeWarp;
    mTimeWarp = nullptr;
    Release(warp);
    ShapeChanged();
}

// Shared children keep the parent they already have. Taking the node out of an earlier parent is
// left to the caller.
int ZuFCurveNode::Add(ZuFCurveNode* node)
{
    if (!GetSharedChildren())
        node->SetParent(this);
    int index = mChildren.Add(node);
    ShapeChanged();
    return index;
}

// The child is unhooked, not deleted, and passes to the caller. The index is not checked here and
// must be in range.
void ZuFCurveNode::Remove(int index)
{
    if (!GetSharedChildren())
        mChildren[index]->SetParent(nullptr);
    mChildren.RemoveAt(index);
    ShapeChanged();
}

void ZuFCurveNode::Delete(int index)
{
    ZuFCurveNode* child = mChildren[index];
    Remove(index);
    Destroy(child);
}

int ZuFCurveNode::GetCount() const
{
    return mChildren.GetCount();
}

ZuFCurveNode* ZuFCurveNode::Get(int index) const
{
    return index >= 0 && index < mChildren.GetCount() ? mChildren[index] : nullptr;
}

bool ZuFCurveNode::IsChild(const ZuFCurveNode* node, bool recursive) const
{
    for (int i = 0; i < mChildren.GetCount(); ++i) {
        if (mChildren[i] == node || (recursive && mChildren[i]->IsChild(node, true)))
            return true;
    }
    return false;
}

// Looks at direct children; a null type finds the first child that has none.
ZuFCurveNode* ZuFCurveNode::FindDataType(const ZuDataType* dataType) const
{
    for (int i = 0; i < mChildren.GetCount(); ++i)
        if (mChildren[i]->GetDataType() == dataType)
            return mChildren[i];
    return nullptr;
}

int ZuFCurveNode::Find(const ZuFCurveNode* node) const
{
    return mChildren.Find(const_cast<ZuFCurveNode*>(node));
}

int ZuFCurveNode::FindName(const char* name) const
{
    for (int i = 0; i < mChildren.GetCount(); ++i)
        if (ZuStricmp(mChildren[i]->GetName(), name) == 0)
            return i;
    return -1;
}

void ZuFCurveNode::SetParent(ZuFCurveNode* parent)
{
    mParent = parent;
}

ZuFCurveNode* ZuFCurveNode::GetParent() const
{
    return mParent;
}

// The list is expected to be sorted already. The new node goes before the first name that is not
// smaller, so among equal names the latest comes first: adding C to A, C, E gives index 1.
int ZuFCurveNode::AddSorted(ZuFCurveNode* node)
{
    const char* name = node->GetName();
    int count = mChildren.GetCount();
    int index = count;
    for (int i = 0; i < count; ++i) {
        if (ZuStricmp(name, mChildren[i]->GetName()) <= 0) {
            index = i;
            break;
        }
    }
    mChildren.InsertAt(index, node);
    ShapeChanged();
    return index;
}

ZuFCurveNode* ZuFCurveNode::FindOrAddChild(const char* name, bool withCurve)
{
    int index = FindName(name);
    ZuFCurveNode* child = index >= 0 ? mChildren[index] : nullptr;
    if (!child) {
        child = new (std::nothrow) ZuFCurveNode(name, name, nullptr, 0, 0);
        if (!child)
            return nullptr;
        Add(child);
    }
    if (withCurve && !child->mCurve)
        child->SetFCurve(ZuFCurve::Create(), true);
    return child;
}

// Unlike Remove this destroys the node, whether or not it was found in the list, so the pointer is
// dead afterwards.
void ZuFCurveNode::RemoveChild(ZuFCurveNode* node)
{
    if (!node)
        return;
    if (!GetSharedChildren())
        node->SetParent(nullptr);
    int index = mChildren.Find(node);
    if (index >= 0) {
        mChildren.RemoveAt(index);
        ShapeChanged();
    }
    Destroy(node);
}

void ZuFCurveNode::SetLayerType(int type, ZuFCurveNode* base)
{
    if (type == mLayerType)
        return;
    int count = mChildren.GetCount();
    // Euler wants three children and quaternion four; other types accept the present count. Going
    // from three to quaternion adds a W child with its own curve, and leaving quaternion for Euler
    // deletes it. Other counts, such as a node with no children, just get the new type.
    int wanted = type == eLayerEuler ? 3 : type == eLayerQuaternion ? 4 : count;
    if (wanted != count) {
        if (count == 3 && type == eLayerQuaternion) {
            ZuFCurveNode* w = Create("W", ::FindDataType("Number"), 0, mLayerId);
            if (w) {
                w->SetFCurve(ZuFCurve::Create(), true);
                if (base)
                    w->mBaseLayer = base;
                Add(w);
            }
        } else if (count == 4 && mLayerType == eLayerQuaternion && type == eLayerEuler) {
            Delete(3);
        }
    }
    mLayerType = type;
    ShapeChanged();
}

// Curves belong to the leaves: a node with children passes the request down and gets none itself.
void ZuFCurveNode::EnsureCurves()
{
    if (mChildren.GetCount() == 0) {
        if (!mCurve)
            SetFCurve(ZuFCurve::Create(), true);
        return;
    }
    for (int i = 0; i < mChildren.GetCount(); ++i)
        mChildren[i]->EnsureCurves();
}

ZuFCurveNode* ZuFCurveNode::CloneStructure(bool reference, bool copyKeys, bool newCurves, int layerId) const
{
    ZuFCurveNode* clone;
    if (reference) {
        clone = new (std::nothrow) ZuFCurveNode(*this);
    } else {
        ZuFCurveNodeNameRecord* record = mNameRecord;
        clone = new (std::nothrow) ZuFCurveNode(GetName(), GetUserName(), GetDataType(), mLayerType,
                                                layerId == -1 ? mLayerId : layerId);
        if (clone) {
            clone->mLockCount = mLockCount;
            clone->mQuaternionInterpolation = mQuaternionInterpolation;
            clone->mRotationOrder = mRotationOrder;
            clone->SetFlagBits(eFlag2, GetFlag2());
            // A nonzero id marks a layer: the clone gets the same base as this node, though
            // nothing here links it into the base's chain.
            if (clone->mLayerId != 0) {
                clone->mBaseLayer = mBaseLayer;
                // A layer node shares the channel's names with its base.
                if (record)
                    clone->SetNameRecord(record);
            }
            clone->ResetCache(clone->mLayerId, false);
            clone->NotifyBase(eNotifyLayers);
        }
    }
    return clone ? CloneInto(clone, reference, copyKeys, newCurves, layerId) : nullptr;
}

// Next layers and the time warp are not taken along.
ZuFCurveNode* ZuFCurveNode::CloneInto(ZuFCurveNode* clone, bool reference, bool copyKeys, bool newCurves,
                                      int layerId) const
{
    // copyKeys brings the keys, newCurves alone gives a newly created curve, and with neither the
    // clone has no curve. A failed key copy also leaves the clone without one, rather than with
    // part of the keys.
    if (mCurve && (copyKeys || newCurves)) {
        ZuFCurve* curve = ZuFCurve::Create();
        if (curve && copyKeys && !curve->CopyFrom(*mCurve, true)) {
            ZuFCurve::Destroy(curve);
            curve = nullptr;
        }
        if (curve)
            clone->ReplaceFCurve(curve);
    }
    // The arguments pass down unchanged. Outside reference clones, a layer id other than -1 is
    // thus given to the whole subtree, while -1 lets the nodes keep their own.
    for (int i = 0; i < mChildren.GetCount(); ++i) {
        ZuFCurveNode* child = mChildren[i]->CloneStructure(reference, copyKeys, newCurves, layerId);
        if (child)
            clone->Add(child);
    }
    return clone;
}

ZuFCurveNode* ZuFCurveNode::CloneWithKeys(bool reference) const
{
    return CloneStructure(reference, true, false, -1);
}

ZuFCurveNode* ZuFCurveNode::CopySpan(ZuTime start, ZuTime stop) const
{
    return CopySpanNode(start, stop, false);
}

ZuFCurveNode* ZuFCurveNode::CopySpanWithLayers(ZuTime start, ZuTime stop) const
{
    return CopySpanNode(start, stop, true);
}

ZuFCurveNode* ZuFCurveNode::CopySpanNode(ZuTime start, ZuTime stop, bool withLayers) const
{
    auto* copy = new (std::nothrow) ZuFCurveNode(GetName(), GetUserName(), GetDataType(), mLayerType, mLayerId);
    if (!copy)
        return nullptr;
    if (mCurve)
        copy->ReplaceFCurve(mCurve->Copy(start, stop));
    // The withLayers choice concerns the top node; its children bring their layers in both kinds
    // of copy.
    for (int i = 0; i < mChildren.GetCount(); ++i) {
        ZuFCurveNode* child = mChildren[i]->CopySpanNode(start, stop, true);
        if (child)
            copy->Add(child);
    }
    // The states last: adding the children resets the cache.
    copy->mCandidateState = mCandidateState;
    copy->mCachedTime = mCachedTime;
    copy->SetCacheValues(mCachedValues, mCachedCount);
    copy->mCacheState = copy->CacheShapeMatches() ? mCacheState : int(eCacheInvalid);
    if (withLayers && mNextLayer) {
        ZuFCurveNode* layer = copy->CreateLayer(mNextLayer->mLayerId, false);
        if (layer)
            layer->mFlags = mNextLayer->mFlags;
        copy->CopyLayers(const_cast<ZuFCurveNode*>(this), false);
    }
    return copy;
}

// --- Names and binding ----------------------------------------------------

const char* ZuFCurveNode::GetName() const
{
    if (!mNameRecord)
        return "";
    if (mNameRecord->mProperty)
        return mNameRecord->mProperty->GetName();
    return mNameRecord->mName;
}

const char* ZuFCurveNode::GetUserName() const
{
    return mNameRecord ? static_cast<const char*>(mNameRecord->mUserName) : "";
}

// The name lives in the shared record, so references and layer clones of this node see the change
// too.
void ZuFCurveNode::SetUserName(const char* userName)
{
    if (mNameRecord)
        mNameRecord->mUserName = userName;
}

ZuDataType* ZuFCurveNode::GetDataType() const
{
    return mNameRecord ? mNameRecord->mDataType : nullptr;
}

const char* ZuFCurveNode::GetDataTypeName() const
{
    ZuDataType* type = GetDataType();
    return type ? type->GetName() : "";
}

ZuProperty* ZuFCurveNode::GetProperty() const
{
    return mNameRecord ? mNameRecord->mProperty : nullptr;
}

void ZuFCurveNode::SetProperty(ZuProperty* property)
{
    if (mNameRecord)
        mNameRecord->mProperty = property;
    // The property names the node from now on.
    ZuFCurveTreeStamp().Touch();
}

void ZuFCurveNode::SetNameRecord(ZuFCurveNodeNameRecord* record)
{
    // This guards the count: with this node as sole holder, releasing first would delete the
    // record and the lines below would store a dangling pointer.
    if (record == mNameRecord)
        return;
    ReleaseNameRecord(mNameRecord);
    mNameRecord = record;
    if (record)
        ++record->mReferenceCount;
    ZuFCurveTreeStamp().Touch();
}

// Null ends the link of this node and leaves names and children as they are. Otherwise the node
// adopts the reference's name record and the children are paired by index as far as the shorter
// list goes: 3 children against 4 link the first three.
void ZuFCurveNode::SetReferenceNode(ZuFCurveNode* reference)
{
    if (reference == mReferenceNode)
        return;
    mReferenceNode = reference;
    if (!reference)
        return;
    // Releasing the record held so far also balances a previous reference.
    SetNameRecord(reference->mNameRecord);
    int count = mChildren.GetCount() < reference->mChildren.GetCount() ? mChildren.GetCount()
                                                                        : reference->mChildren.GetCount();
    for (int i = 0; i < count; ++i)
        mChildren[i]->SetReferenceNode(reference->mChildren[i]);
}

// With A linked to B and B to C, linking C to A is refused and C keeps the link it had. Linking a
// node to itself unlinks it, and unlinking touches this node alone, recursive or not.
void ZuFCurveNode::SetLinkedNode(ZuFCurveNode* node, bool recursive)
{
    if (node == this)
        node = nullptr;
    // Links form chains: one that would come back here is refused.
    for (ZuFCurveNode* n = node; n; n = n->mLinkedNode)
        if (n == this)
            return;
    mLinkedNode = node;
    if (!recursive || !node)
        return;
    for (int i = 0; i < mChildren.GetCount() && i < node->mChildren.GetCount(); ++i)
        mChildren[i]->SetLinkedNode(node->mChildren[i], true);
}

ZuFCurveNode* ZuFCurveNode::GetLinkedRoot()
{
    ZuFCurveNode* node = this;
    // This ends because SetLinkedNode refuses a link that would close a ring. A node without a
    // link is its own root.
    while (node->mLinkedNode)
        node = node->mLinkedNode;
    return node;
}

// --- Curve, flags and counters --------------------------------------------

ZuFCurve* ZuFCurveNode::SetFCurve(ZuFCurve* curve, bool destroyOld)
{
    // Setting the curve already held must stop here, or destroyOld would free the very curve being
    // set.
    if (curve == mCurve)
        return nullptr;
    // The previous curve is returned if it was not destroyed, and the caller then has to take care
    // of it.
    ZuFCurve* previous = mCurve;
    if (destroyOld && previous) {
        ZuFCurve::Destroy(previous);
        previous = nullptr;
    }
    mCurve = curve;
    ShapeChanged();
    Notify(eNotifyCurve);
    return previous;
}

void ZuFCurveNode::ReplaceFCurve(ZuFCurve* curve)
{
    SetFCurve(curve, true);
}

void ZuFCurveNode::SetFlag2(bool on, bool recursive, bool withLayers, int childIndex)
{
    if (withLayers && mNextLayer)
        mNextLayer->SetFlag2(on, recursive, true, childIndex);
    // -1 addresses the node itself, with its subtree if recursive. Another index addresses that
    // one child, and one out of range changes no flag. The layer recursion above hands the index
    // on, so the matching child of the following layers is set too.
    if (childIndex == -1) {
        SetFlagBits(eFlag2, on);
        if (recursive)
            for (int i = 0; i < mChildren.GetCount(); ++i)
                mChildren[i]->SetFlag2(on, true, false, -1);
    } else if (ZuFCurveNode* child = Get(childIndex)) {
        child->SetFlag2(on, recursive, false, -1);
    }
    Notify(eNotifyFlag2);
}

void ZuFCurveNode::SetLayersEnabled(bool on)
{
    SetFlagBits(eLayersEnabled, on);
    for (int i = 0; i < mChildren.GetCount(); ++i)
        mChildren[i]->SetLayersEnabled(on);
}

void ZuFCurveNode::SetQuaternionInterpolation(bool on)
{
    // The loop starts at this node, so earlier layers keep their setting; a call on the base
    // covers the chain.
    for (ZuFCurveNode* node = this; node; node = node->mNextLayer)
        node->mQuaternionInterpolation = on;
    ZuFCurveTreeStamp().Touch();
    mBaseLayer->ResetCache(mBaseLayer->mLayerId, true);
    NotifyBase(eNotifyLayers);
}

void ZuFCurveNode::SetRotationOrder(int order)
{
    for (ZuFCurveNode* node = this; node; node = node->mNextLayer) {
        node->mRotationOrder = order;
        node->mCacheState = eCacheInvalid;
    }
}

void ZuFCurveNode::SetLayerId(int id)
{
    if (id == mLayerId)
        return;
    mLayerId = id;
    ShapeChanged();
}

bool ZuFCurveNode::SetTimeWarp(ZuFCurveNode* warp)
{
    if (warp == mTimeWarp)
        return true;
    // A warp whose own evaluation would come back to this node is refused, as evaluating it would
    // not end; the old warp then stays.
    if (warp && (warp == this || warp->EvaluationReaches(this, 0)))
        return false;
    ZuFCurveNode* old = mTimeWarp;
    mTimeWarp = warp;
    ZuFCurveTreeStamp().Touch();
    // The new warp is counted before the old one is released, so it survives even if the old one
    // held the last reference to it.
    if (warp)
        warp->IncrementReference();
    Release(old);
    mCacheState = eCacheInvalid;
    Notify(eNotifyTimeWarp);
    return true;
}

// Whether evaluating this node evaluates the target: through children, next
// layers and time warps. Too deep a structure counts as reaching it.
bool ZuFCurveNode::EvaluationReaches(const ZuFCurveNode* target, int depth) const
{
    // Children, layers and warps add one to the depth per step, so the limit also ends a walk
    // through a ring.
    if (this == target || depth > 4 * kMaxFileDepth)
        return true;
    for (int i = 0; i < mChildren.GetCount(); ++i)
        if (mChildren[i]->EvaluationReaches(target, depth + 1))
            return true;
    if (mNextLayer && mNextLayer->EvaluationReaches(target, depth + 1))
        return true;
    return mTimeWarp && mTimeWarp->EvaluationReaches(target, depth + 1);
}

void ZuFCurveNode::IncrementLock()
{
    ChangeLock(1);
}

void ZuFCurveNode::DecrementLock()
{
    ChangeLock(-1);
}

// This covers the following layers and the children of each. Lock and unlock visit the tree as it
// is at the time, so the structure should stay the same between the two or the counts drift apart.
void ZuFCurveNode::ChangeLock(int delta)
{
    for (ZuFCurveNode* node = this; node; node = node->mNextLayer) {
        node->mLockCount += delta;
        for (int i = 0; i < node->mChildren.GetCount(); ++i)
            node->mChildren[i]->ChangeLock(delta);
    }
}

// The walk goes up the parents, so a change deep in the tree also drops the cached values of the
// root.
void ZuFCurveNode::ShapeChanged()
{
    ZuFCurveTreeStamp().Touch();
    for (ZuFCurveNode* node = this; node; node = node->mParent) {
        node->mCacheState = eCacheInvalid;
        node->mCachedCount = 0;
    }
}

// --- Lookup -----------------------------------------------------------------

bool ZuFCurveNode::SegmentMatches(const ZuFCurveNode* child, const char* segment, int length) const
{
    // The segment T matches a child named T or t, and also a child of type Lcl Translation under
    // another name.
    if (EqualsSegmentNoCase(child->GetName(), segment, length))
        return true;
    const char* local = LocalTypeOfLetter(segment, length);
    return local && IsDataType(child->GetDataType(), local);
}

// A child is tried before its own subtree, and that subtree before the next sibling; the starting
// node itself is not offered to match. A match that returns false throughout sees the whole tree,
// which FindChildrenBySteps uses to gather several results.
template <class Match>
ZuFCurveNode* ZuFCurveNode::FindFirst(Match match) const
{
    // Depth first in child order, on a stack of its own: trees read from
    // files may be deeper than the call stack would like. The levels of
    // usual trees fit in place; deeper ones go on to the heap.
    struct Level
    {
        const ZuFCurveNode* mNode;
        int mNext;
    };
    constexpr int kInPlace = 8;
    Level inPlace[kInPlace];
    int depth = 0;
    ZuArrayTemplate<Level> deeper(16);
    Level level{this, 0};
    for (;;) {
        if (level.mNext < level.mNode->mChildren.GetCount()) {
            // mNext moves on before the level is put aside, so that coming back up continues with
            // the next child.
            ZuFCurveNode* child = level.mNode->mChildren[level.mNext++];
            if (match(child))
                return child;
            if (child->mChildren.GetCount() > 0) {
                // Depths 0 to 7 use the array and depth 8 is entry 0 of the heap list; the pop
                // below must make the same choice. If the list cannot grow, the search ends as not
                // found.
                if (depth < kInPlace)
                    inPlace[depth] = level;
                else if (deeper.Add(level) < 0)
                    return nullptr;
                ++depth;
                level = Level{child, 0};
            }
        } else if (depth > 0) {
            --depth;
            level = depth < kInPlace ? inPlace[depth] : deeper.RemoveLast();
        } else {
            return nullptr;
        }
    }
}

ZuFCurveNode* ZuFCurveNode::FindSegment(const char* segment, int length) const
{
    return FindFirst([&](const ZuFCurveNode* child) { return SegmentMatches(child, segment, length); });
}

// Answers several lookups in one walk. With steps T, empty and S in a tree that has T but no S,
// wanted is 2, left ends at 1 and the result is 1, with found[1] and found[2] null.
int ZuFCurveNode::FindChildrenBySteps(const char* const* steps, int count, ZuFCurveNode** found,
                                      bool* propertyNamed) const
{
    int left = 0;
    for (int i = 0; i < count; ++i) {
        found[i] = nullptr;
        left += steps[i] && *steps[i] ? 1 : 0;
    }
    const int wanted = left;
    if (propertyNamed)
        *propertyNamed = false;
    if (left > 0)
        FindFirst([&](ZuFCurveNode* child) {
            // This tells of the children visited, so a walk that finds its last step early leaves
            // the rest of the tree untested.
            if (propertyNamed && child->GetProperty())
                *propertyNamed = true;
            // One child may answer several steps, and a step keeps its first match.
            for (int i = 0; i < count; ++i)
                if (!found[i] && steps[i] && *steps[i] && SegmentMatches(child, steps[i], int(std::strlen(steps[i])))) {
                    found[i] = child;
                    --left;
                }
            return left == 0;
        });
    return wanted - left;
}

ZuFCurveNode* ZuFCurveNode::FindChildByPath(const char* path) const
{
    if (!path)
        return nullptr;
    const ZuFCurveNode* node = this;
    // A segment is searched at any depth under the previous match, so T/X also finds an X that is
    // not a direct child of T. The first match is final: if the rest of the path fails under it,
    // no other T is tried.
    for (;;) {
        const char* slash = std::strchr(path, '/');
        int length = slash ? int(slash - path) : int(std::strlen(path));
        // An empty segment finds nothing, so T/ and T//X both give null.
        ZuFCurveNode* match = length > 0 ? node->FindSegment(path, length) : nullptr;
        if (!match || !slash)
            return match;
        node = match;
        path = slash + 1;
    }
}

ZuFCurveNode* ZuFCurveNode::FindChildByStep(const char* step) const
{
    if (!step || !*step)
        return nullptr;
    return FindSegment(step, int(std::strlen(step)));
}

ZuFCurveNode* ZuFCurveNode::FindDataTypeRecursive(const ZuDataType* dataType) const
{
    for (int i = 0; i < mChildren.GetCount(); ++i) {
        if (mChildren[i]->GetDataType() == dataType)
            return mChildren[i];
        if (ZuFCurveNode* deeper = mChildren[i]->FindDataTypeRecursive(dataType))
            return deeper;
    }
    return nullptr;
}

// Fills nine curves, three per channel, and gives false at the first one missing. Entries written
// before that stay written, so the arrays are complete only on true.
bool ZuFCurveNode::GetTransformCurves(ZuFCurve* t[3], ZuFCurve* r[3], ZuFCurve* s[3]) const
{
    const char* const paths[] = {"T", "R", "S"};
    const char* const types[] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"};
    ZuFCurve** outs[] = {t, r, s};
    for (int part = 0; part < 3; ++part) {
        ZuFCurveNode* node = FindChildByPath(paths[part]);
        if (!node)
            node = FindDataTypeRecursive(::FindDataType(types[part]));
        if (!node)
            return false;
        for (int i = 0; i < 3; ++i) {
            ZuFCurveNode* component = node->FindChildByPath(kComponentNames[i]);
            ZuFCurve* curve = component ? component->mCurve : nullptr;
            if (!curve)
                return false;
            outs[part][i] = curve;
        }
    }
    return true;
}

// --- Change notification ----------------------------------------------------

void ZuFCurveNode::AddCallback(ZuFCurveNodeCallback function, void* userData)
{
    if (!mCallbacks) {
        mCallbacks = new (std::nothrow) ZuFCurveNodeCallbacks;
        if (!mCallbacks)
            return;
    }
    // Entry i of one list belongs to entry i of the other, so the two must be changed together.
    mCallbacks->mFunctions.Add(function);
    mCallbacks->mUserData.Add(userData);
}

void ZuFCurveNode::RemoveCallback(ZuFCurveNodeCallback function, void* userData)
{
    if (!mCallbacks)
        return;
    // The search starts at the newest entry and removes one pair, so a pair added twice needs two
    // removals.
    for (int i = mCallbacks->mFunctions.GetCount() - 1; i >= 0; --i) {
        if (mCallbacks->mFunctions[i] == function && mCallbacks->mUserData[i] == userData) {
            mCallbacks->mFunctions.RemoveAt(i);
            mCallbacks->mUserData.RemoveAt(i);
            return;
        }
    }
    // Reached when no pair matched. Removing the last pair returns above and leaves the empty
    // record in place, so a callback that removes itself does not pull the record from under
    // Notify.
    if (mCallbacks->mFunctions.GetCount() == 0) {
        delete mCallbacks;
        mCallbacks = nullptr;
    }
}

void ZuFCurveNode::Notify(int code)
{
    if (!mCallbacks)
        return;
    // Codes are gathered as bits and counted, so a callback can read from the record what
    // happened. A node without callbacks counts nothing.
    mCallbacks->mEventFlags |= uint32_t(code);
    ++mCallbacks->mEventCount;
    ++mNotificationCount;
    if (!mCallbacks->mEnabled)
        return;
    ZuFCurveNodeCallbacks* record = mCallbacks;
    // A callback may remove itself or others: the index is checked again
    // against the list as it is.
    for (int i = record->mFunctions.GetCount() - 1; i >= 0; --i) {
        if (i >= record->mFunctions.GetCount())
            continue;
        record->mFunctions[i](this, record, record->mUserData[i]);
        // The callback dropped the record, so it may be freed and must not be touched again.
        if (mCallbacks != record)
            return;
    }
    ClearPending();
}

bool ZuFCurveNode::SetNotifyEnabled(bool enabled)
{
    if (!mCallbacks || mCallbacks->mEnabled == enabled)
        return true;
    // Delivers what was gathered in one round, in the order the callbacks were added: three events
    // of codes 1, 1 and 4 arrive as flags 5 and a count of 3. mEnabled is still false during the
    // round, so events raised by the callbacks are gathered and then cleared without a call of
    // their own.
    if (enabled && mCallbacks->mEventCount > 0) {
        ZuFCurveNodeCallbacks* record = mCallbacks;
        for (int i = 0; i < record->mFunctions.GetCount(); ++i) {
            record->mFunctions[i](this, record, record->mUserData[i]);
            if (mCallbacks != record)
                return true;
        }
        ClearPending();
    }
    mCallbacks->mEnabled = enabled;
    return true;
}

bool ZuFCurveNode::IsNotifyEnabled() const
{
    return !mCallbacks || mCallbacks->mEnabled;
}

void ZuFCurveNode::ClearPending()
{
    if (!mCallbacks)
        return;
    mCallbacks->mEventFlags = 0;
    mCallbacks->mEventCount = 0;
    mCallbacks->mReserved = 0;
}

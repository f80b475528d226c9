/*
 * Builds a node's local matrix for one of its two pivot sets from the "Lcl" properties and pivots,
 * and composes it with the parent's into a global matrix cached in the set. A stale or forced
 * request climbs to the root and updates the tree downward, since each product needs the parent's
 * finished matrix. When a block or the walk fails, the matrix is recomputed along the parent chain
 * without storing anything. Translation, rotation and scaling are then read off that matrix.
 */
#include "scene/ZuMoxNode.h"

#include "base/ZugeMatrixMath.h"
#include "base/ZugeVectorMath.h"
#include "scene/ZuMoxNodeProperties.h"
#include "scene/ZuMoxNodeWalk.h"
#include "scene/ZuMoxTransformMath.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// An "Lcl" value; the missing value in each component the property lacks.
ZugeTVector LocalValue(ZuMoxNodeProperties* properties, const char* name, double missing)
{
    double values[4] = {missing, missing, missing, 1.0};
    if (ZuProperty* property = properties->FindProperty(name))
        property->GetDoubleArray(values);
    // The fourth component stays 1 whatever the property wrote into values[3].
    return ZugeTVector(values[0], values[1], values[2], 1.0);
}

} // namespace

// Null parentPivots means no parent to correct for. With Lcl Translation (10,0,0), an active
// rotation pivot (1,0,0) and offset (0,2,0), the translation is (11,2,0); an active parent pivot
// (4,0,0) without post-rotation makes it (7,2,0).
ZugeMatrix ZuMoxNode::LocalPivotSetMatrix(int set, const ZuMoxPivotSet* parentPivots) const
{
    const ZuMoxPivotSet& pivots = PivotValues(set);
    const bool active = pivots.mPivotState == ZuMoxPivotSet::eActive;

    ZugeTVector t = LocalValue(m_properties, "Lcl Translation", 0.0);
    if (active)
        t += pivots.mRotationPivot;
    if (parentPivots && parentPivots->mPivotState == ZuMoxPivotSet::eActive) {
        ZugeAffineMatrix back;
        // The transpose of a rotation is its inverse, so the parent's pivot is turned back through
        // its post-rotation before it is subtracted.
        TransposeRotationMatrix(back, ZugeAffineMatrix(parentPivots->mPostRotation));
        double pivot[3];
        ZugeMatrixRotateVector(pivot, back, parentPivots->mRotationPivot);
        for (int i = 0; i < 3; ++i)
            t[i] -= pivot[i];
    }
    ZugeAffineMatrix pre;
    ZugeAffineMatrix post;
    if (active) {
        t += pivots.mRotationOffset;
        pre = ZugeAffineMatrix(pivots.mPreRotation);
        post = ZugeAffineMatrix(pivots.mPostRotation);
    }
    const ZugeAffineMatrix rotation(LocalValue(m_properties, "Lcl Rotation", 0.0));
    const ZugeTVector s = LocalValue(m_properties, "Lcl Scaling", 1.0);

    // The post-rotation itself, where evaluation takes its inverse.
    ZugeMatrix local;
    ZuMoxThen(local, post, rotation);
    ZuMoxThen(local, local, pre);
    ZugeMatrixScaleRows(local, local, s);
    // Written last and directly, so this node's rotation and scaling leave the translation as
    // summed above.
    ZugeVector3Set(static_cast<double*>(local) + 12, t[0], t[1], t[2]);
    return local;
}

// The parent must be updated first. A parent without properties counts as none, and the local
// matrix then becomes the whole result.
bool ZuMoxNode::UpdatePivotSetMatrix(int set, ZuMoxNode* parent)
{
    ZuMoxPivotSet* pivots = PivotSet(set);
    const bool parentHeld = parent && parent->m_properties;
    // A parent without its block kept no matrix to compose with; one the
    // walk could not bring up to date holds an old one.
    if (!pivots || (parentHeld && (!parent->m_pivotData || !parent->m_pivotData->mSets[set].mMatrixUpToDate))) {
        // Clearing the flag also makes the children fail their test later in the same walk, so no
        // old matrix spreads down.
        if (pivots)
            pivots->mMatrixUpToDate = false;
        return false;
    }
    const ZuMoxPivotSet* parentPivots = parentHeld ? &parent->m_pivotData->mSets[set] : nullptr;
    const ZugeMatrix local = LocalPivotSetMatrix(set, parentPivots);
    // Full products apply their second operand first.
    pivots->mMatrix = parentPivots ? parentPivots->mMatrix * local : local;
    pivots->mMatrixUpToDate = true;
    return true;
}

// The result lives in one matrix per thread, overwritten by the next call there. With two
// ancestors, d runs 2, 1, 0: root, parent, this node.
ZugeMatrix& ZuMoxNode::PivotSetMatrixAfresh(int set) const
{
    // Top down, each node found by a climb from this one: no list to make
    // when memory ran out.
    int depth = 0;
    for (const ZuMoxNode* at = GetParent(); at; at = at->GetParent())
        ++depth;
    thread_local ZugeMatrix afresh;
    const ZuMoxNode* above = nullptr;
    for (int d = depth; d >= 0; --d) {
        const ZuMoxNode* node = this;
        for (int k = 0; k < d; ++k)
            node = node->GetParent();
        const bool parentHeld = above && above->m_properties;
        const ZugeMatrix local = node->LocalPivotSetMatrix(set, parentHeld ? &above->PivotValues(set) : nullptr);
        afresh = parentHeld ? afresh * local : local;
        above = node;
    }
    return afresh;
}

ZugeMatrix& ZuMoxNode::GetPivotSetMatrix(int set, bool force)
{
    if (!m_properties || (set != 0 && set != 1)) {
        thread_local ZugeMatrix scratch;
        scratch.SetIdentity();
        return scratch;
    }
    ZuMoxPivotSet* pivots = PivotSet(set);
    // The flag is taken at its word; only force recomputes a matrix marked up to date.
    if (pivots && !force && pivots->mMatrixUpToDate)
        return pivots->mMatrix;
    ZuMoxNode* top = this;
    while (ZuMoxNode* parent = top->GetParent())
        top = parent;
    // A walk cut short could leave this node's flag set from an earlier pass, so the flag counts
    // only if this pass got here.
    bool reached = top == this;
    top->UpdatePivotSetMatrix(set, nullptr);
    ZuMoxWalkBelow(top, [this, set, &reached](ZuMoxNode* node, ZuMoxNode* parent) {
        node->UpdatePivotSetMatrix(set, parent);
        reached = reached || node == this;
        return ZuMoxWalkStep::eDescend;
    });
    if (reached && pivots && pivots->mMatrixUpToDate)
        return pivots->mMatrix;
    // Memory ran out for a block on the way, or for the walk.
    return PivotSetMatrixAfresh(set);
}

ZugeTVector ZuMoxNode::GetPivotSetTranslation(int set, bool force)
{
    const ZugeMatrix& m = GetPivotSetMatrix(set, force);
    return ZugeTVector(m.GetElement(3, 0), m.GetElement(3, 1), m.GetElement(3, 2), 1.0);
}

ZugeTVector ZuMoxNode::GetPivotSetRotation(int set, bool force)
{
    ZugeTVector r(0.0, 0.0, 0.0, 1.0);
    ZuMoxRotationOfScaled(r, GetPivotSetMatrix(set, force));
    return r;
}

ZugeTVector ZuMoxNode::GetPivotSetScaling(int set, bool force)
{
    ZugeTVector s(0.0, 0.0, 0.0, 1.0);
    ZugeAffineMatrixGetScaling(s, GetPivotSetMatrix(set, force));
    return s;
}

} // namespace moxsdk_2005_08_beta1

/*
 * Gathers the three curves of a rotation from a node, by name or by position, and checks that
 * their keys can be read as whole rotations. The reading methods use the curves without null
 * checks, so one of the From methods must have returned true first. The lent node goes the other
 * way and wraps three loose curves in a temporary node.
 */
#include "curves/ZuFCurveEulerTriple.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "objects/ZuDataType.h"

#include <cmath>

namespace {

// Used both to look children up and to name those of the lent node, so FromNamedChildren can
// search such a node by the same names.
const char* const kAxisNames[3] = {"X", "Y", "Z"};

} // namespace

bool ZuFCurveEulerTriple::FromNamedChildren(const ZuFCurveNode& node)
{
    for (int i = 0; i < 3; ++i) {
        mChildIndices[i] = node.FindName(kAxisNames[i]);
        mCurves[i] = mChildIndices[i] < 0 ? nullptr : node.Get(mChildIndices[i])->GetFCurve();
        // On failure the entries after this one keep their former values, so the triple must not
        // be used.
        if (!mCurves[i])
            return false;
    }
    return true;
}

bool ZuFCurveEulerTriple::FromFirstChildren(const ZuFCurveNode& node)
{
    for (int i = 0; i < 3; ++i) {
        ZuFCurveNode* child = node.Get(i);
        mChildIndices[i] = i;
        mCurves[i] = child ? child->GetFCurve() : nullptr;
        if (!mCurves[i])
            return false;
    }
    return true;
}

bool ZuFCurveEulerTriple::KeysAligned(int first, int last) const
{
    // Counts are checked first so that no time is read past the end; last = 4 needs five keys on
    // each curve. The times must then match exactly, with no tolerance.
    for (const ZuFCurve* curve : mCurves)
        if (curve->KeyGetCount() <= last)
            return false;
    for (int k = first; k <= last; ++k) {
        ZuTime time = mCurves[0]->KeyGetTime(k);
        if (mCurves[1]->KeyGetTime(k) != time || mCurves[2]->KeyGetTime(k) != time)
            return false;
    }
    return true;
}

bool ZuFCurveEulerTriple::SameKeyCounts() const
{
    int n = mCurves[0]->KeyGetCount();
    return mCurves[1]->KeyGetCount() == n && mCurves[2]->KeyGetCount() == n;
}

void ZuFCurveEulerTriple::Values(int key, double out[3]) const
{
    for (int i = 0; i < 3; ++i)
        out[i] = mCurves[i]->KeyGetValue(key);
}

ZuFCurveLentRotationNode::ZuFCurveLentRotationNode(ZuFCurve* const curves[3])
    : mNode(ZuFCurveNode::Create("R", nullptr, ZuFCurveNode::eLayerNone, 0))
{
    if (!mNode)
        return;
    ZuDataType* number = FindDataType("Number");
    for (int i = 0; i < 3; ++i) {
        ZuFCurveNode* child = ZuFCurveNode::Create(kAxisNames[i], number, ZuFCurveNode::eLayerNone, 0);
        if (!child) {
            // Takes back the curves lent to earlier children and leaves mNode null, so Get reports
            // the failure and the destructor finds nothing to do.
            Release();
            return;
        }
        child->SetFCurve(curves[i], false);
        mNode->Add(child);
    }
    mNode->SetLayerType(ZuFCurveNode::eLayerEuler, nullptr);
    mNode->SetRotationOrder(0);
}

ZuFCurveLentRotationNode::~ZuFCurveLentRotationNode()
{
    Release();
}

void ZuFCurveLentRotationNode::Release()
{
    if (!mNode)
        return;
    // Curves are detached before the node is destroyed, since they belong to the caller. Looping
    // to the node's own count also covers a node that got fewer than three children.
    for (int i = 0; i < mNode->GetCount(); ++i)
        mNode->Get(i)->SetFCurve(nullptr, false);
    ZuFCurveNode::Destroy(mNode);
    mNode = nullptr;
}

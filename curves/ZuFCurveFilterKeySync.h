#pragma once

#include "curves/ZuFCurveFilter.h"

// Gives a group of curves keys at the same times: every time at which any
// curve of the group has a key within the span becomes a key time of every
// curve, the added keys keeping each curve's shape and value there. Channels
// that are later converted key by key (Euler triples, vectors) need it.
//
// A group holds at most kMaxCurveCount curves; larger groups, groups with a
// missing curve and trees with a child without curve are refused in every
// form. On a tree the group is the node's children's curves in child order.
class ZuFCurveFilterKeySync : public ZuFCurveFilter
{
public:
    static constexpr int kMaxCurveCount = 20;

    enum EError
    {
        eErrorNoKey,
        eErrorLeftUnchanged,
        eErrorMultipleKeyCount,
        eErrorUnsynchedKeys,
        eErrorTooManyCurves,
        eErrorCount
    };

    ZuFCurveFilterKeySync();

    // One curve is nothing to synchronise: code 1, false.
    bool NeedApply(ZuFCurve& curve) override;
    // True when the key counts (code 2) or the key times (code 3) differ;
    // false for a synchronised group, which sets no error.
    bool NeedApply(ZuFCurve** curves, int count) override;
    bool NeedApply(ZuFCurveNode& node, bool recursive) override;
    bool Apply(ZuFCurve& curve) override;
    // Code 1 and false for fewer than two curves.
    bool Apply(ZuFCurve** curves, int count) override;
    bool Apply(ZuFCurveNode& node, bool recursive) override;

private:
    // False, with the error set, for a group that cannot be synchronised.
    bool CheckCount(int count);
    bool CheckGroup(ZuFCurve* const* curves, int count);
    // The children's curves; false, with the error set, when they are no group.
    bool CollectChildCurves(const ZuFCurveNode& node, ZuFCurve** curves, int& count);
    bool NothingChanged();
};

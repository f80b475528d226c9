/*
 * Checks the filter base class through a small subclass that logs each call it receives and always
 * answers false. The log shows the order in which the base walks nodes and curves, and the false
 * answers show that its default walks return true regardless. Further tests cover the state before
 * and after Reset, error codes and texts, and the key indices of a span. The last two check the
 * static time arithmetic, where counts and steps must hold up at the ends of the 64-bit range.
 */
#include "CurveNodeFixture.h"

#include "curves/ZuFCurveFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace curvetest;

// A failure code is the index into this table, so the order matters, and the count given to the
// constructor must match its length.
const char* const kMessages[] = {"No key", "Left unchanged"};

// Records what the base calls, by the curve's tag or the node's name.
class RecordingFilter : public ZuFCurveFilter
{
public:
    RecordingFilter() : ZuFCurveFilter("Recording", kMessages, 2) {}

    using ZuFCurveFilter::NeedApply;
    // This override would hide the base's node version of NeedApply, which the tests call on this
    // class; the using declaration keeps it visible.
    bool NeedApply(ZuFCurve& curve) override
    {
        calls.push_back("need " + std::to_string(curve.GetTag()));
        return false;
    }
    bool Apply(ZuFCurve& curve) override
    {
        calls.push_back("curve " + std::to_string(curve.GetTag()));
        return false;
    }
    bool Apply(ZuFCurve** curves, int count) override { return ApplyCurvesDefault(curves, count); }
    bool Apply(ZuFCurveNode& node, bool recursive) override
    {
        calls.push_back(std::string("node ") + node.GetName());
        // Applying this node removes its parent's last child.
        if (dropLastSibling == node.GetName()) {
            // Runs before the node's own children are walked, while the parent is still looping
            // over its children. The named node needs a parent and must not be the last child, or
            // it would remove itself.
            ZuFCurveNode* parent = node.GetParent();
            parent->Delete(parent->GetCount() - 1);
        }
        // The walk is the left operand, so it still runs; only its result is turned into false.
        return ApplyNodeDefault(node, recursive) && false;
    }
    bool Refuse(int code, const char* text) { return Fail(code, text); }
    bool RefuseByTable(int code) { return FailCode(code); }

    std::vector<std::string> calls;
    std::string dropLastSibling;
};

// "Root" with curve 1 and children "A" (curve 2, child "A1" with curve 3)
// and "B" (curve 4).
NodePtr Tree()
{
    NodePtr root(Leaf("Root"));
    root->GetFCurve()->SetTag(1);
    ZuFCurveNode* a = Leaf("A");
    a->GetFCurve()->SetTag(2);
    ZuFCurveNode* a1 = Leaf("A1");
    a1->GetFCurve()->SetTag(3);
    a->Add(a1);
    ZuFCurveNode* b = Leaf("B");
    b->GetFCurve()->SetTag(4);
    // The order of these two calls sets the visiting order. With children before their parent's
    // curve, the tags come out as 3, 2, 4, 1.
    root->Add(a);
    root->Add(b);
    return root;
}

TEST(ZuFCurveFilterTest, StartsWithAClosedSpanUntilReset)
{
    RecordingFilter filter;
    EXPECT_STREQ(filter.GetName(), "Recording");
    // The base starts with the span 0 to 0, so a filter that wants the whole curve has to call
    // Reset or set both ends.
    EXPECT_EQ(filter.GetStartTime(), ZuTime(0));
    EXPECT_EQ(filter.GetStopTime(), ZuTime(0));
    EXPECT_EQ(filter.GetErrorCode(), -1);
    EXPECT_STREQ(filter.GetErrorText(), "");
    filter.Reset();
    // The open ends are symmetric: the lower one is the negated upper one, which is one above the
    // smallest 64-bit value.
    EXPECT_EQ(filter.GetStartTime().Get(), -9223372036854775807LL);
    EXPECT_EQ(filter.GetStopTime().Get(), 9223372036854775807LL);
}

TEST(ZuFCurveFilterTest, FailuresCarryCodeAndExactText)
{
    RecordingFilter filter;
    EXPECT_FALSE(filter.Refuse(0, "Recording, No key to be filtered."));
    EXPECT_EQ(filter.GetErrorCode(), 0);
    EXPECT_STREQ(filter.GetErrorText(), "Recording, No key to be filtered.");
    // A second failure replaces both the code and the text of the first, this time with the text
    // taken from the table.
    EXPECT_FALSE(filter.RefuseByTable(1));
    EXPECT_EQ(filter.GetError().GetCode(), 1);
    EXPECT_STREQ(filter.GetErrorText(), "Left unchanged");
}

TEST(ZuFCurveFilterTest, SpanGivesInclusiveKeyIndices)
{
    ZuFCurve curve;
    Fill(curve, {{1, 0}, {2, 0}, {3, 0}, {4, 0}});
    struct Case
    {
        double start, stop;
        // The keys at 1, 2, 3 and 4 seconds have indices 0 to 3. An end between keys takes the
        // earlier key, so 1.5 gives 0 and 3.5 gives 2, and an end before the first key gives 0. An
        // index therefore does not prove that its key lies inside the span. A backward span is not
        // swapped: 3.5 to 1.5 gives 2 and 0.
        int first, last;
    };
    const ZuTime open = ZuTimeInfinite;
    const Case cases[] = {
        {-1e9, 1e9, 0, 3},  // beyond both ends
        {2, 3, 1, 2},       // on keys
        {1.5, 3.5, 0, 2},   // between keys: the keys at or before
        {5, 6, 3, 3},       // wholly after the last key
        {-2, 0.5, 0, 0},    // wholly before the first key
        {3.5, 1.5, 2, 0},   // backwards
    };
    RecordingFilter filter;
    for (const Case& c : cases) {
        filter.SetStartTime(Sec(c.start));
        filter.SetStopTime(Sec(c.stop));
        EXPECT_EQ(filter.GetStartKeyIndex(curve), c.first) << c.start;
        EXPECT_EQ(filter.GetStopKeyIndex(curve), c.last) << c.stop;
    }
    filter.Reset();
    EXPECT_EQ(filter.GetStartKeyIndex(curve), 0);
    EXPECT_EQ(filter.GetStopKeyIndex(curve), 3);
    ZuFCurve empty;
    // Without keys there is no index to give, so callers must handle -1 before reading a key.
    EXPECT_EQ(filter.GetStartKeyIndex(empty), -1);
    EXPECT_EQ(filter.GetStopKeyIndex(empty), -1);
    filter.SetStopTime(open);
    EXPECT_EQ(filter.GetStopKeyIndex(curve), 3);
}

TEST(ZuFCurveFilterTest, DefaultApplicationsVisitChildrenFirst)
{
    NodePtr root = Tree();
    RecordingFilter filter;
    // Called directly on the root, so "node Root" is not logged. Children go through the virtual
    // node Apply, which logs "node A" before descending, and a node's own curve comes after its
    // children.
    EXPECT_TRUE(filter.ApplyNodeDefault(*root, true));
    EXPECT_EQ(filter.calls, (std::vector<std::string>{"node A", "node A1", "curve 3", "curve 2", "node B", "curve 4",
                                                      "curve 1"}));
    filter.calls.clear();
    EXPECT_TRUE(filter.ApplyNodeDefault(*root, false));
    EXPECT_EQ(filter.calls, (std::vector<std::string>{"curve 1"}));

    filter.calls.clear();
    ZuFCurve a, b;
    a.SetTag(7);
    b.SetTag(8);
    ZuFCurve* curves[] = {&a, nullptr, &b};
    EXPECT_TRUE(filter.Apply(curves, 3));
    EXPECT_EQ(filter.calls, (std::vector<std::string>{"curve 7", "curve 8"}));
}

TEST(ZuFCurveFilterTest, ChildCountIsReadAgainAfterEachChild)
{
    NodePtr root = Tree();
    ZuFCurveNode* c = Leaf("C");
    c->GetFCurve()->SetTag(5);
    root->Add(c);
    RecordingFilter filter;
    filter.dropLastSibling = "B";
    filter.Apply(*root, true);
    // Root starts with A, B and C. Applying B deletes C, so a child count of 3 read once at the
    // start would lead the loop to a child that is gone. Neither "node C" nor "curve 5" may
    // appear.
    EXPECT_EQ(filter.calls, (std::vector<std::string>{"node Root", "node A", "node A1", "curve 3", "curve 2", "node B",
                                                      "curve 4", "curve 1"}));
    EXPECT_EQ(root->GetCount(), 2);
}

TEST(ZuFCurveFilterTest, NeedApplyAsksEveryCurveAndAnswersTrue)
{
    NodePtr root = Tree();
    RecordingFilter filter;
    // Each curve answers false, yet the result is true and all four are asked, so the walk does
    // not stop at an answer.
    EXPECT_TRUE(filter.NeedApply(*root, true));
    EXPECT_EQ(filter.calls, (std::vector<std::string>{"need 3", "need 2", "need 4", "need 1"}));
    filter.calls.clear();
    EXPECT_TRUE(filter.NeedApply(*root, false));
    EXPECT_EQ(filter.calls, (std::vector<std::string>{"need 1"}));
}

TEST(ZuFCurveFilterTest, SampleCountsAreBoundedInSixtyFourBits)
{
    struct Case
    {
        // The count is the whole periods between start and stop plus one: 0 to 99 by 10 gives 9 +
        // 1 = 10. A stop off the grid adds no sample here. From -inf to inf by inf there are two
        // periods, so 3. A count above the cap gives -1, not the cap.
        int64_t start, stop, period, cap, count;
    };
    const int64_t inf = ZuTimeInfinite.Get();
    const int64_t big = ZuFCurveFilter::kMaxSampleCount;
    const Case cases[] = {
        {0, 100, 10, big, 11},
        {0, 99, 10, big, 10},
        {5, 5, 10, big, 1},
        {0, 100, 0, big, -1},      // no period
        {0, 100, -10, big, -1},    // negative period
        {100, 0, 10, big, -1},     // backwards
        {-inf, inf, 1, big, -1},   // open: the difference does not fit signed
        {-inf, inf, inf, big, 3},  // open but coarse
        {0, 99, 10, 10, 10},       // exactly the cap
        {0, 100, 10, 10, -1},      // one beyond
        {0, big * 1000, 1000, big, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZuFCurveFilter::CountSamples(ZuTime(c.start), ZuTime(c.stop), ZuTime(c.period), c.cap), c.count)
            << c.start << " " << c.stop << " " << c.period;
}

TEST(ZuFCurveFilterTest, StepsHoldAtTheEndsOfTime)
{
    const int64_t inf = ZuTimeInfinite.Get();
    struct Case
    {
        // The sum is held at plus or minus inf instead of overflowing: inf - 3 plus 5 gives inf. A
        // time already below -inf is brought back to it. Since inf plus 1 stays inf, a loop
        // stepping towards an infinite stop cannot rely on time alone to end.
        int64_t time, step, result;
    };
    const Case cases[] = {
        {10, 5, 15},
        {inf - 3, 5, inf},
        {inf, 1, inf},
        {-inf + 3, -5, -inf},
        {-inf - 1, -1, -inf},
        {-inf, inf, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZuFCurveFilter::StepTime(ZuTime(c.time), ZuTime(c.step)).Get(), c.result) << c.time << " " << c.step;
}

} // namespace

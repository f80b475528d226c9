// A node's default take is filled when something first asks for it. Twin
// nodes, one whose take is filled at once and one left deferred, go through
// the same random steps and must then show the same takes, bindings and
// property values.
#include "NodeFixture.h"
#include "base/ZuHeap.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxTakeNode.h"

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace scenetest {
namespace {

// Appends one line per curve node to out, indented two spaces for each level. A node with a curve
// also shows its value and key count, so two trees that differ in shape, value or keys give
// different text.
void DumpTree(const ZuFCurveNode* node, std::string& out)
{
    // Depth first, children in their order.
    std::vector<std::pair<const ZuFCurveNode*, int>> stack{{node, 0}};
    while (!stack.empty()) {
        auto [at, depth] = stack.back();
        stack.pop_back();
        out += std::string(size_t(depth) * 2, ' ') + at->GetName();
        if (ZuFCurve* curve = at->GetFCurve())
            out += " = " + std::to_string(curve->GetValue()) + " keys " + std::to_string(curve->KeyGetCount());
        out += "\n";
        // Pushed last to first, so the first child ends on top of the stack and is printed next.
        for (int i = at->GetCount() - 1; i >= 0; --i)
            stack.push_back({at->Get(i), depth + 1});
    }
}

// Turns what the twins must agree on into one text. It asks for the takes and the bindings, which
// fills a take still deferred, so it belongs after the last step of a round.
std::string Dump(ZuMoxNode* node)
{
    std::string out = "current " + std::to_string(node->GetCurrentTakeNodeIndex()) + "\n";
    for (int i = 0; i < node->GetTakeNodeCount(); ++i) {
        ZuMoxTakeNode* take = node->GetTakeNode(i);
        out += std::string("take ") + take->GetName() + "\n";
        DumpTree(take->GetRootCurveNode(), out);
    }
    out += "bindings " + std::to_string(node->GetBindingCount()) + "\n";
    ZuMoxNodeProperties* holder = node->GetProperties();
    for (int i = 0; i < holder->GetPropertyCount(); ++i) {
        ZuProperty* property = holder->GetProperty(i);
        // The state is printed beside the value, so twins with equal values but different states
        // still fail.
        out += std::string(property->GetName()) + " " + PropertyValueToText(property).Buffer() + " state " +
               std::to_string(property->GetState()) + "\n";
    }
    return out;
}

class ZuMoxNodeDeferredTakeTest : public NodeTest
{
};

TEST_F(ZuMoxNodeDeferredTakeTest, DeferredTakesMatchTakesFilledAtOnce)
{
    // The order matters: checkAsMade pairs the first three entries with T, R and S by index and
    // treats the fourth as a single channel.
    const char* const transforms[] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling", "Visibility"};
    for (int round = 0; round < 40; ++round) {
        // Seeded from the round, so a failure can be repeated from the round number in its
        // message: round 5 uses 7005.
        std::mt19937 random(7000 + round);
        auto pick = [&random](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
        ZuMoxNode* made = Node(("Made" + std::to_string(round)).c_str());
        ZuMoxNode* deferred = Node(("Deferred" + std::to_string(round)).c_str());
        ASSERT_TRUE(made && deferred);
        // Asking for the bindings fills this twin's take before the first step; the other twin is
        // left alone.
        made->GetBindingCount();
        // A take still deferred that counts as made holds, once filled, what
        // the properties hold, to the sign of a zero.
        auto checkAsMade = [&] {
            if (!deferred->IsDefaultTakeAsMade())
                return;
            // Read from the twin that was filled at once, since asking the deferred one for its
            // take could fill it and end the state being checked. Both went through the same
            // steps, so this take shows what a fill should give.
            ZuMoxTakeNode* take = made->GetDefaultTakeNode();
            const char* const steps[] = {"T", "R", "S"};
            const char* const axes[] = {"X", "Y", "Z"};
            for (int part = 0; part < 4; ++part) {
                // Four slots, as in the arrays the steps write, though only three are compared, or
                // one for Visibility.
                double values[4] = {};
                made->GetProperties()->FindProperty(transforms[part])->GetDoubleArray(values);
                for (int axis = 0; axis < (part < 3 ? 3 : 1); ++axis) {
                    ZuFCurve* curve = part < 3 ? take->GetCurve("Transform", steps[part], axes[axis])
                                               : take->GetCurve("Visibility");
                    ASSERT_NE(curve, nullptr);
                    double value = curve->GetValue();
                    // 0.0 == -0.0 is true, so equality alone would miss a lost sign; signbit tells
                    // the two apart.
                    EXPECT_TRUE(value == values[axis] && std::signbit(value) == std::signbit(values[axis]))
                        << "round " << round << " " << transforms[part] << " " << axis;
                }
            }
        };
        int takes = 0;
        int users = 0;
        for (int step = 0; step < 12; ++step) {
            // All random numbers of a step are drawn before the loop over the twins, so both get
            // the same action and values. Drawing inside that loop would send them different ways.
            int action = pick(10);
            // Quarter steps from -2.5 to 2.5, which a float holds exactly: a pick of 13 gives
            // 0.75. A pick of 10 gives 0, whose negation below is -0.
            double v = double(pick(21) - 10) * 0.25;
            const char* name = transforms[pick(4)];
            int take = pick(1000);
            for (ZuMoxNode* node : {made, deferred}) {
                switch (action) {
                case 0:
                case 1: {
                    // Straight into the property: no channel hears of it.
                    ZuProperty* property = node->GetProperties()->FindProperty(name);
                    // With v at 0 the second value is -0, the case the sign test in checkAsMade is
                    // there for.
                    const double values[4] = {v, -v, v * 2, 1.0};
                    property->SetDoubleArray(values);
                    break;
                }
                case 2:
                    if (ZuMoxCustomProperty* handle = node->FindCustomProperty(name)) {
                        if (std::string(name) == "Visibility")
                            handle->SetDoubleValue(v);
                        else
                            handle->SetVectorValue(v, v + 1, -v);
                    }
                    break;
                case 3:
                    node->SetVisibility(v > 0);
                    break;
                case 4:
                    node->CreateTakeNode(("Take" + std::to_string(takes + 1)).c_str());
                    break;
                case 5:
                    // The remainder runs from 0 to the take count, so an index one past the last
                    // take is tried too: with 2 takes, 5 gives 2.
                    node->SetCurrentTakeNode(take % (node->GetTakeNodeCount() + 1));
                    break;
                case 6:
                    // Goes in through the curve, the opposite way to the property writes of cases
                    // 0 and 1.
                    if (ZuFCurve* curve = node->GetDefaultTakeNode()->GetTransformTY())
                        curve->SetDefaultValue(float(v));
                    break;
                case 7:
                    if (ZuMoxCustomProperty* handle = m_manager->CreateNamedCustomProperty(
                            ("User" + std::to_string(users)).c_str(), "Vector", "")) {
                        handle->SetFlag(ZuMoxCustomProperty::eFlagAnimatable, true);
                        node->AddCustomProperty(handle);
                        handle->SetVectorValue(v, 0, 1);
                    }
                    break;
                case 8:
                    // Created inside the twin loop, so each twin gets a null of its own rather
                    // than sharing one.
                    node->SetNodeAttribute(m_manager->CreateNull());
                    break;
                default:
                    node->ResetTakeNodes();
                    break;
                }
            }
            // Counted after both twins have acted, so both use the same name for the same step.
            // Takes start at Take1, user properties at User0.
            takes += action == 4;
            users += action == 7;
            // Checked after each step, because a later step may fill the take. A failing ASSERT
            // leaves only the lambda, and the remaining steps still run.
            checkAsMade();
        }
        std::string expected = Dump(made);
        EXPECT_EQ(Dump(deferred), expected) << "round " << round;
    }
}

// Filling would write a 0 over the -0 a property holds.
TEST_F(ZuMoxNodeDeferredTakeTest, ANegativeZeroIsNotTheValueATakeIsMadeWith)
{
    ZuMoxNode* node = Node("Zero");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->IsDefaultTakeAsMade());
    const double values[4] = {0.0, -0.0, 0.0, 1.0};
    node->GetProperties()->FindProperty("Lcl Rotation")->SetDoubleArray(values);
    // The write itself does not fill the take; it only stops the take from counting as made.
    EXPECT_TRUE(node->IsDefaultTakeDeferred());
    EXPECT_FALSE(node->IsDefaultTakeAsMade());
}

// Writes each notification down as a line with its code and property name, so that two runs can be
// compared as text.
class VisibilityEdits : public ICallback
{
public:
    void* QueryInterface(int, int) override { return nullptr; }
    // Nothing to free: the listener is a local of the test.
    void Destroy(int) override {}
    void OnEdit(const ZuNotifyChain*, int code, ZuPlug* plug, const void*, const void*, const void*)
    {
        // IsA comes before the cast, as a plug may be null or something other than a property;
        // those are written as a dash.
        m_edits += std::to_string(code) + " " + (plug && plug->IsA(ZuProperty::ClassId()) ? static_cast<ZuProperty*>(plug)->GetName() : "-") + "\n";
    }
    std::string m_edits;
};

// Showing a shown node reaches the holder's listeners whether its take 0
// and handles are made yet or not.
TEST_F(ZuMoxNodeDeferredTakeTest, ShowingAShownNodeIsAnEditEitherWay)
{
    std::string edits[2];
    for (int made = 0; made < 2; ++made) {
        ZuMoxNode* node = Node(made ? "Made" : "Deferred");
        ASSERT_NE(node, nullptr);
        if (made) {
            // Handles and take are made before the listener is attached, so the edits of making
            // them stay out of the record.
            node->GetCustomPropertyCount();
            node->GetBindingCount();
        }
        EXPECT_EQ(node->IsDefaultTakeDeferred(), !made);
        VisibilityEdits listener;
        ZuPlug* holder = node->GetProperties();
        ASSERT_TRUE(holder->AddCallback(&listener, &VisibilityEdits::OnEdit, nullptr, nullptr));
        node->SetVisibilityValue(1.0);
        edits[made] = listener.m_edits;
        // The holder outlives the listener, which ends with this pass of the loop, so it must be
        // detached here.
        holder->RemoveCallback(&listener);
        EXPECT_EQ(node->IsDefaultTakeDeferred(), !made) << "a value the take is made with fills nothing";
    }
    // Without this, two empty records would compare equal and the test would pass with no edit
    // seen.
    EXPECT_NE(edits[1].find("Visibility"), std::string::npos) << edits[1];
    EXPECT_EQ(edits[0], edits[1]);
}

// Fails the heap request of one number, counted from when it is armed.
struct FailOneRequest
{
    // Static because the hook captures nothing and has no other way to reach its counters. Only
    // one instance can be armed at a time.
    static inline int sLeft = -1;
    static inline int sSeen = 0;
    explicit FailOneRequest(int which)
    {
        sLeft = which;
        sSeen = 0;
        ZuHeapSetFailureHook([](size_t) {
            ++sSeen;
            // With 2 armed, the first two requests see 2 and 1 and go through, the third sees 0
            // and is refused, and later ones see negative numbers and go through.
            return sLeft-- == 0;
        });
    }
    ~FailOneRequest() { ZuHeapSetFailureHook(nullptr); }
};

// A take filled while the heap refuses one request, at every request the
// fill makes: whatever it could not attach is gone rather than leaked (the
// sanitizer's leak check), and the properties bound to what it did attach
// still write their curves and nothing freed.
TEST_F(ZuMoxNodeDeferredTakeTest, AFillShortOfMemoryAttachesOrDestroysEachChannel)
{
    int requests = 0;
    // Round 0 runs before the number of requests is known and measures it. If it sees 12, rounds 0
    // to 11 run, each refusing a different request.
    for (int which = 0; which == 0 || which < requests; ++which) {
        ZuMoxNode* node = Node(("Short" + std::to_string(which)).c_str());
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(node->IsDefaultTakeDeferred());
        {
            // The inner scope takes the hook away before the properties are written, so the
            // refusal falls within the fill.
            FailOneRequest failing(which);
            node->GetBindingCount();
            if (which == 0)
                requests = FailOneRequest::sSeen;
        }
        // Written after the broken fill, so that a property still bound to a freed curve would be
        // caught by the sanitizer here.
        const double values[4] = {1.5, 2.5, 3.5, 1.0};
        for (const char* name : {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"})
            node->GetProperties()->FindProperty(name)->SetDoubleArray(values);
        node->SetVisibilityValue(0.5);
        ZuMoxTakeNode* take = node->GetTakeNode(0);
        ASSERT_NE(take, nullptr);
        // Walks what was attached and checks that each child points back to the node that lists
        // it.
        std::vector<const ZuFCurveNode*> stack{take->GetRootCurveNode()};
        while (!stack.empty()) {
            const ZuFCurveNode* at = stack.back();
            stack.pop_back();
            for (int i = 0; i < at->GetCount(); ++i) {
                EXPECT_EQ(at->Get(i)->GetParent(), at) << "request " << which;
                stack.push_back(at->Get(i));
            }
        }
        m_manager->DestroyAllObjects();
    }
    // Guards the loop itself: a fill that made no requests would end it after round 0 with little
    // tested.
    EXPECT_GT(requests, 4);
}

} // namespace
} // namespace scenetest

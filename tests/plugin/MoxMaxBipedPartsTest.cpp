// Biped parts by table and through the core interface, Biped values taken
// into the parent's space, and the Biped's keys plotted onto curves.
#include "BipedFixture.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveKey.h"
#include "curves/ZuFCurveNode.h"
#include "plugin/MoxMaxImportMath.h"
#include "scene/ZuMoxTakeNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace {

using namespace moxsdk_2005_08_beta1;
using Key = ZuFCurveKey;

// A quarter turn in radians, the unit of the Biped's own rotation values here; the scene text and
// the plotted rotation curves are in degrees, so the same turn reads 90 there.
constexpr float kHalfPi = 1.5707963267948966f;

// The casts are explicit so that cases can mix whole numbers and doubles without narrowing at each
// use.
Point3 P(double x, double y, double z)
{
    return Point3(float(x), float(y), float(z));
}

// group index name node-id effector-id (- for none); every other entry of
// the 25 x 15 table is empty.
const char kTable[] = R"(
0 0 LeftShoulder 11 -   0 1 LeftArm 12 13   0 2 LeftForeArm 13 7   0 3 LeftHand 14 3
1 0 RightShoulder 15 -  1 1 RightArm 16 14  1 2 RightForeArm 17 8  1 3 RightHand 18 4
2 0 LeftThumb1 37 20  2 1 LeftThumb2 38 20  2 2 LeftThumb3 39 20  2 3 LeftIndex1 40 21  2 4 LeftIndex2 41 21
2 5 LeftIndex3 42 21  2 6 LeftMiddle1 43 22  2 7 LeftMiddle2 44 22  2 8 LeftMiddle3 45 22  2 9 LeftRing1 46 23
2 10 LeftRing2 47 23  2 11 LeftRing3 48 23  2 12 LeftPinky1 49 24  2 13 LeftPinky2 50 24  2 14 LeftPinky3 51 24
3 0 RightThumb1 52 26  3 1 RightThumb2 53 26  3 2 RightThumb3 54 26  3 3 RightIndex1 55 27  3 4 RightIndex2 56 27
3 5 RightIndex3 57 27  3 6 RightMiddle1 58 28  3 7 RightMiddle2 59 28  3 8 RightMiddle3 60 28  3 9 RightRing1 61 29
3 10 RightRing2 62 29  3 11 RightRing3 63 29  3 12 RightPinky1 64 30  3 13 RightPinky2 65 30  3 14 RightPinky3 66 30
4 0 LeftUpLeg 1 16  4 1 LeftLeg 2 5  4 2 LeftAnkle 3 1  4 3 LeftFoot 4 11
5 0 RightUpLeg 5 17  5 1 RightLeg 6 6  5 2 RightAnkle 7 2  5 3 RightFoot 8 12
6 0 LeftFootThumbA 132 32  6 1 LeftFootThumbB 133 32  6 2 LeftFootThumbC 134 32
6 3 LeftFootIndexA 137 33  6 4 LeftFootIndexB 138 33  6 5 LeftFootIndexC 139 33
6 6 LeftFootMiddleA 142 34  6 7 LeftFootMiddleB 143 34  6 8 LeftFootMiddleC 144 34
6 9 LeftFootRingA 147 35  6 10 LeftFootRingB 148 35  6 11 LeftFootRingC 149 35
6 12 LeftFootPinkyA 152 36  6 13 LeftFootPinkyB 153 36  6 14 LeftFootPinkyC 154 36
7 0 RightFootThumbA 162 38  7 1 RightFootThumbB 163 38  7 2 RightFootThumbC 164 38
7 3 RightFootIndexA 167 39  7 4 RightFootIndexB 168 39  7 5 RightFootIndexC 169 39
7 6 RightFootMiddleA 172 40  7 7 RightFootMiddleB 173 40  7 8 RightFootMiddleC 174 40
7 9 RightFootRingA 177 41  7 10 RightFootRingB 178 41  7 11 RightFootRingC 179 41
7 12 RightFootPinkyA 182 42  7 13 RightFootPinkyB 183 42  7 14 RightFootPinkyC 184 42
8 0 Spine0 9 9  8 1 Spine1 10 -  8 2 Spine2 29 -  8 3 Spine3 30 -  8 4 Spine4 31 -
10 0 Head 20 15  11 0 Hips 0 0  12 0 Reference 67 -  13 0 Reference 67 -  14 0 Reference 67 -
16 0 Neck 19 10  16 1 Neck1 92 -  16 2 Neck2 93 -  16 3 Neck3 94 -  16 4 Neck4 95 -
19 0 Prop1 71 -  20 0 Prop2 72 -  21 0 Prop3 73 -
)";

// Parses the listing into a map, then asks the lookup for each position of the grid and one step
// beyond it on each side.
TEST(BipedPartTableTest, EveryEntryAsListedAndTheRestEmpty)
{
    // Keyed by group and index, so a position listed twice would collapse into one entry and show
    // in the count below.
    std::map<std::pair<int, int>, std::string> listed;
    std::istringstream in(kTable);
    int group, index;
    std::string name, node, effector;
    // Reads five fields at a time split by any whitespace, so the listing's columns and line
    // breaks carry no meaning. The effector is read as text because a dash would make a numeric
    // read fail and end the loop early.
    while (in >> group >> index >> name >> node >> effector)
        listed[{group, index}] = name + " " + node + " " + (effector == "-" ? "-1" : effector);
    EXPECT_EQ(listed.size(), 94u);
    // Valid groups are 0 to 24 and indices 0 to 14; -1, 25 and 15 check that a position outside
    // the table answers an empty entry instead of reading past it.
    for (int g = -1; g <= 25; ++g)
        for (int i = -1; i <= 15; ++i) {
            const BipedPartEntry& e = GetBipedPartEntry(g, i);
            auto found = listed.find({g, i});
            if (found == listed.end()) {
                EXPECT_EQ(e.name, nullptr) << g << " " << i;
                EXPECT_EQ(e.nodeId, -1);
                EXPECT_EQ(e.effectorId, -1);
            } else {
                // Must stop the test on null, since the next line builds a std::string from the
                // name.
                ASSERT_NE(e.name, nullptr) << g << " " << i;
                // Joins the entry in the form the map stores, such as "LeftArm 12 13", so one
                // comparison covers the name and both ids.
                EXPECT_EQ(std::string(e.name) + " " + std::to_string(e.nodeId) + " " + std::to_string(e.effectorId),
                          found->second);
            }
        }
}

TEST(BipedPartTableTest, CurveColoursByIndex)
{
    // Curves are made by Create and released by Destroy, so the pointer carries Destroy as its
    // deleter instead of using delete.
    std::unique_ptr<ZuFCurve, void (*)(ZuFCurve*)> curve(ZuFCurve::Create(), ZuFCurve::Destroy);
    struct
    {
        // 23 and 3 must give the same colour, and a negative index must still give one, red.
        int index;
        float r, g, b;
    } cases[] = {{23, 1, 1, 0}, {3, 1, 1, 0}, {-1, 1, 0, 0}, {19, 0.65f, 0.65f, 0}, {27, 0.3f, 0.61f, 0}};
    for (const auto& c : cases) {
        SetCurveColorByIndex(curve.get(), c.index);
        EXPECT_FLOAT_EQ(curve->GetColor()[0], c.r) << c.index;
        EXPECT_FLOAT_EQ(curve->GetColor()[1], c.g) << c.index;
        EXPECT_FLOAT_EQ(curve->GetColor()[2], c.b) << c.index;
    }
}

class BipedPartsTest : public BipedTest
{
protected:
    // The caller owns the curve; returning the pointer with its deleter keeps the release right
    // even when an assertion leaves the test early.
    static std::unique_ptr<ZuFCurve, void (*)(ZuFCurve*)> NewCurve()
    {
        return {ZuFCurve::Create(), ZuFCurve::Destroy};
    }
};

TEST_F(BipedPartsTest, PartsAnswerTheirEntryOnlyWhenTheCoreKnowsThemValid)
{
    // Node names differ from the table's on purpose: a part is known by its group and index.
    // "Thumb" sits at 2 1, the second link of its finger, and "Toe" at 6 0, the first link of its
    // toe.
    Scene("node \"Hips\" object bone\nnode \"Thumb\" parent \"Hips\" object bone\n"
          "node \"Thumb3\" parent \"Thumb\" object bone\nnode \"Toe\" parent \"Hips\" object bone\n"
          "node \"Toe3\" parent \"Toe\" object bone\nnode \"Odd\" parent \"Hips\" object bone\n"
          "node \"Prop\" object dummy\n"
          "part \"Hips\" 11 0\npart \"Thumb\" 2 1\npart \"Thumb3\" 2 2\npart \"Toe\" 6 0\npart \"Toe3\" 6 2\n"
          "part \"Odd\" 9 0\n");
    EXPECT_STREQ(BipedPartNameOfNode(Node("Hips")), "Hips");
    // Group 2, index 2 is the LeftThumb3 entry, whose node id is 39.
    EXPECT_EQ(BipedCharacterNodeIdOfNode(Node("Thumb3")), 39);
    // Group 9 is empty, a node of no Biped has no part.
    EXPECT_EQ(BipedPartName(sbhost::FindNode("Odd")), nullptr);
    EXPECT_EQ(BipedCharacterNodeId(sbhost::FindNode("Odd")), -1);
    EXPECT_EQ(BipedEffectorId(sbhost::FindNode("Prop"), nullptr), -1);
    // Identifications outside the table, and a failed validity test.
    ASSERT_TRUE(SetBipedPartIdentification(sbhost::FindNode("Odd"), 25, 15, true));
    // 25 and 15 are each one past the last valid value, so the lookup must come back empty
    // although the identification itself is marked valid.
    EXPECT_EQ(BipedPartName(sbhost::FindNode("Odd")), nullptr);
    EXPECT_EQ(BipedEffectorId(sbhost::FindNode("Odd"), nullptr), -1);
    // 11 0 would be the Hips entry, so the validity flag alone makes the answers below empty.
    ASSERT_TRUE(SetBipedPartIdentification(sbhost::FindNode("Odd"), 11, 0, false));
    EXPECT_EQ(BipedPartName(sbhost::FindNode("Odd")), nullptr);
    EXPECT_EQ(BipedCharacterNodeId(sbhost::FindNode("Odd")), -1);

    // Finger and toe links below the chain's last drive no effector.
    BipedStructure record;
    struct
    {
        int fingers, toes;
        // A link drives its effector when its place in the chain, counted from 0, is at least the
        // link count less one. With 3 finger links the limit is 2: Thumb at 1 gives -1, Thumb3 at
        // 2 gives 20. With 2 the limit is 1 and both drive; with 0 nothing is held back.
        int thumb, thumb3, toe, toe3;
    } cases[] = {{3, 3, -1, 20, -1, 32}, {0, 0, 20, 20, 32, 32}, {2, 1, 20, 20, 32, 32}};
    for (const auto& c : cases) {
        record.header.fingerLinks = c.fingers;
        record.header.toeLinks = c.toes;
        EXPECT_EQ(BipedEffectorId(sbhost::FindNode("Thumb"), &record), c.thumb) << c.fingers;
        EXPECT_EQ(BipedEffectorId(sbhost::FindNode("Thumb3"), &record), c.thumb3) << c.fingers;
        EXPECT_EQ(BipedEffectorId(sbhost::FindNode("Toe"), &record), c.toe) << c.toes;
        EXPECT_EQ(BipedEffectorId(sbhost::FindNode("Toe3"), &record), c.toe3) << c.toes;
    }
    // Without a record there is no link count to compare with, so the table's effector stands.
    EXPECT_EQ(BipedEffectorId(sbhost::FindNode("Thumb"), nullptr), 20);
    // The record lives on this test's stack and is only lent to the node, hence the false; it has
    // to be detached again before the test returns.
    Node("Thumb")->SetBipedRecord(&record, false);
    // Changed after attaching: the 2 left by the last case would give 20, so the -1 below shows
    // that the node's current record is consulted.
    record.header.fingerLinks = 3;
    EXPECT_EQ(BipedEffectorIdOfNode(Node("Thumb")), -1);
    Node("Thumb")->SetBipedRecord(nullptr, false);
}

TEST_F(BipedPartsTest, FramesAtTheHostsRate)
{
    for (int rate : {30, 25}) {
        // Starts from the current options so that only the frame rate changes.
        sbhost::HostOptions options = sbhost::GetOptions();
        options.frameRate = rate;
        sbhost::SetOptions(options);
        // As many frames as the rate make exactly one second.
        EXPECT_EQ(TimeFromFrames(rate).Get(), ZuTimeTicksPerSecond) << rate;
        // Negative times count too. At 30 the argument is -12 frames and at 25 it is -10, both two
        // fifths of a second before zero; both rates divide by 5, so the integer division loses
        // nothing.
        EXPECT_EQ(TimeFromFrames(-rate / 5 * 2).Get(), -ZuTimeTicksPerSecond * 2 / 5) << rate;
    }
}

// The root's values go into its host parent's frame without scale, a
// part's into its parent part's Biped frame.
TEST_F(BipedPartsTest, ValuesIntoTheParentsSpace)
{
    Scene("node \"Base\" at 10 0 0\nnode \"Hips\" parent \"Base\" object bone\n"
          "node \"Spine\" parent \"Hips\" object bone\n"
          "part \"Hips\" 11 0 at 0 0 90 rotate 0 0 90\npart \"Spine\" 8 0 at 0 0 100 rotate 0 0 90\n");
    BipedStructure* record = Record("Hips", {"Spine"});
    struct Case
    {
        const char* node;
        // 't' is a translation, 'r' a rotation in radians and 's' a scale; 'x' stands for a kind
        // the conversion does not know, which must leave the value as it was.
        char kind;
        Point3 in, out;
    };
    // For a translation the parent's position is subtracted and its turn undone, which for a
    // quarter about Z takes (x, y) to (y, -x). Spine's (1, 2, 103) becomes (1, 2, 13), then (2,
    // -1, 13); the root's (1, 2, 3) becomes (-9, 2, 3), then (2, 9, 3).
    auto check = [&](const Case& c) {
        // The conversion works in place, so it gets a copy and the case stays unchanged for the
        // comparison.
        Point3 v = c.in;
        EXPECT_EQ(BipedKeyToParentSpace(Node(c.node), 0, record, v, c.kind), 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(v[k], c.out[k], 1e-4) << c.node << " " << c.kind << " " << k;
    };
    // Spine's parent is Hips at (0, 0, 90), a quarter about Z.
    for (const Case& c : {Case{"Spine", 't', P(1, 2, 103), P(2, -1, 13)},
                          Case{"Spine", 'r', P(0, 0, kHalfPi), P(0, 0, 0)},
                          Case{"Spine", 'x', P(1, 2, 3), P(1, 2, 3)}})
        check(c);
    // The root's host parent, a quarter about Z, scaled by 2 (which does
    // not count) at (10, 0, 0): (1, 2, 3) less (10, 0, 0), turned back.
    Matrix3 turned = RotateZMatrix(kHalfPi) * ScaleMatrix(P(2, 2, 2));
    // Set after the product so that the scale does not reach the translation and the parent stays
    // at (10, 0, 0).
    turned.SetTrans(P(10, 0, 0));
    sbhost::FindNode("Base")->SetNodeTM(0, turned);
    for (const Case& c : {Case{"Hips", 't', P(1, 2, 3), P(2, 9, 3)},
                          Case{"Hips", 'r', P(0, 0, 2 * kHalfPi), P(0, 0, kHalfPi)},
                          Case{"Hips", 's', P(2, 3, 4), P(2, 3, 4)}})
        check(c);
}

TEST_F(BipedPartsTest, AKeyAtATimeFromTheBipedsWorldValues)
{
    // In world space Spine stands 10 above Hips and is turned a quarter about Z, while Hips is not
    // turned; the key should therefore hold a Z of 10 and a Z rotation of 90.
    Scene("node \"Hips\" object bone\nnode \"Spine\" parent \"Hips\" object bone\n"
          "part \"Hips\" 11 0 at 0 0 90\npart \"Spine\" 8 0 at 0 0 100 rotate 0 0 90\n");
    BipedStructure* record = Record("Hips", {"Spine"});
    auto owned = std::array{NewCurve(), NewCurve(), NewCurve(), NewCurve(), NewCurve(), NewCurve(), NewCurve(),
                            NewCurve(), NewCurve()};
    // The plotting calls take plain curve pointers, three in a row for each of translation,
    // rotation and scaling; the array above keeps ownership.
    ZuFCurve* c[9];
    for (int i = 0; i < 9; ++i) {
        c[i] = owned[std::size_t(i)].get();
        // The key goes to a given index, here 1, so two keys must exist beforehand, and the batch
        // opened here has to be closed before the keys are read.
        c[i]->ResizeKeyBuffer(2);
        c[i]->KeyBatchBegin(2);
    }
    // Key index 1 at host time 2400; the host counts 4800 ticks a second, so the key lands at half
    // a second.
    PlotBipedKeyAtTime(Node("Spine"), 1, 2400, record, c, c + 3, c + 6);
    for (ZuFCurve* curve : c)
        curve->KeyBatchEnd(2);
    const float expected[9] = {0, 0, 10, 0, 0, 90, 1, 1, 1};
    for (int i = 0; i < 9; ++i) {
        const Key& key = *c[i]->KeyGetPtr(1);
        EXPECT_EQ(key.GetTime().Get(), ZuTimeTicksPerSecond / 2) << i;
        EXPECT_NEAR(key.GetValue(), expected[i], 1e-3) << i;
        EXPECT_EQ(key.GetTangentMode(), Key::eTangentTCB) << i;
        // A value sampled at a time has no tension or bias of its own, so both stay neutral.
        EXPECT_EQ(key.GetDataFloat(0), 0.0f);
        EXPECT_EQ(key.GetBias(), 0.0f);
    }
}

// ---- plotting

class BipedPlotTest : public BipedPartsTest
{
protected:
    void SetUp() override
    {
        BipedPartsTest::SetUp();
        // In the hips' frame the arm is at (10, 0, 10). Marker belongs to no Biped and serves as a
        // plotting target.
        Scene("node \"Hips\" object bone\nnode \"LeftArm\" parent \"Hips\" object bone\n"
              "node \"Marker\" object dummy\n"
              "part \"Hips\" 11 0 at 0 0 90\npart \"LeftArm\" 0 1 at 10 0 100\n");
        record = Record("Hips", {"LeftArm"});
        for (int i = 0; i < 9; ++i) {
            owned[std::size_t(i)].reset(ZuFCurve::Create());
            curves[i] = owned[std::size_t(i)].get();
        }
    }
    // Numbers count from 1 and give the key its place; the time is in frames. Only X is set, so
    // reading the first curve tells which key arrived.
    static BipedLimbKey Limb(int number, int frame, float x, const char* part = "LeftArm")
    {
        BipedLimbKey key;
        key.part = part;
        key.number = number;
        key.time = frame;
        key.position = P(x, 0, 0);
        return key;
    }
    bool Plot(bool world = true)
    {
        // Cleared first, so that after the call the flags tell about this plot alone.
        flags[0] = flags[1] = flags[2] = false;
        return PlotBipedKeys(Node("LeftArm"), curves, flags[0], flags[1], flags[2], world);
    }
    std::vector<float> Values(int curve) const
    {
        std::vector<float> v;
        for (int i = 0; i < curves[curve]->KeyGetCount(); ++i)
            v.push_back(curves[curve]->KeyGetValue(i));
        return v;
    }

    BipedStructure* record = nullptr;
    // A deleter that is a function pointer has no usable default, so each element must name
    // Destroy; SetUp fills in the curves.
    std::unique_ptr<ZuFCurve, void (*)(ZuFCurve*)> owned[9] = {
        {nullptr, ZuFCurve::Destroy}, {nullptr, ZuFCurve::Destroy}, {nullptr, ZuFCurve::Destroy},
        {nullptr, ZuFCurve::Destroy}, {nullptr, ZuFCurve::Destroy}, {nullptr, ZuFCurve::Destroy},
        {nullptr, ZuFCurve::Destroy}, {nullptr, ZuFCurve::Destroy}, {nullptr, ZuFCurve::Destroy}};
    // Translation X, Y, Z, then rotation, then scaling; these point into the owners above.
    ZuFCurve* curves[9] = {};
    bool flags[3] = {};
};

// Kinds in the order 1, 3, 2: each refills the nine curves, so the last
// with keys stays; each sets its own flag.
TEST_F(BipedPlotTest, KindsInTheirOrderWithTheirFlags)
{
    struct
    {
        // Each key's value is its kind's number, so the value left on the curve names the kind
        // that was written last. Kinds 3 and 2 together leave 2 but raise both flags: being
        // overwritten does not take a flag back.
        std::vector<int> kinds;
        float last;
        bool flags[3];
    } cases[] = {
        {{1}, 1.0f, {true, false, false}},
        {{1, 3}, 3.0f, {true, false, true}},
        {{1, 2}, 2.0f, {true, true, false}},
        {{3, 2}, 2.0f, {false, true, true}},
    };
    for (const auto& c : cases) {
        // The record is shared by the cases, so keys of the previous one have to go first.
        for (auto& list : record->limbKeys)
            list.clear();
        // Kind k is kept in list k - 1.
        for (int kind : c.kinds)
            record->limbKeys[kind - 1] = {Limb(1, 0, float(kind)), Limb(2, 30, float(kind))};
        ASSERT_TRUE(Plot());
        // Two keys, not four, when two kinds have keys: the later kind replaces the earlier one's
        // keys instead of adding to them.
        EXPECT_EQ(Values(0), (std::vector<float>{c.last, c.last})) << c.kinds.size();
        for (int f = 0; f < 3; ++f)
            EXPECT_EQ(flags[f], c.flags[f]) << c.kinds.size() << " kind " << f + 1;
    }
}

TEST_F(BipedPlotTest, AKeyOfEachValueWithItsTcbAndTime)
{
    BipedLimbKey key = Limb(1, 15, 4.0f);
    key.position = P(4, 5, 6);
    key.rotation.SetEuler(0, 0, kHalfPi);
    key.scale = P(2, 3, 4);
    // The host's values run from 0 to 50 with 25 as neutral and are mapped to -1 to 1 as (v - 25)
    // / 25: 0 gives -1, 25 gives 0 and 50 gives 1.
    key.tension = 0;
    key.continuity = 25;
    key.bias = 50;
    record->limbKeys[0] = {key};
    ASSERT_TRUE(Plot(true));
    const float expected[9] = {4, 5, 6, 0, 0, 90, 2, 3, 4};
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(curves[i]->KeyGetCount(), 1) << i;
        const Key& k = *curves[i]->KeyGetPtr(0);
        EXPECT_NEAR(k.GetValue(), expected[i], 1e-4) << i;
        EXPECT_EQ(k.GetTime().Get(), ZuTimeTicksPerSecond / 2);
        EXPECT_EQ(k.GetTangentMode(), Key::eTangentTCB);
        EXPECT_FLOAT_EQ(k.GetDataFloat(0), -1.0f);
        EXPECT_FLOAT_EQ(k.GetDataFloat(1), 0.0f);
        EXPECT_FLOAT_EQ(k.GetBias(), 1.0f);
    }
    // Not in world space: the position is the arm's in the hips' frame.
    ASSERT_TRUE(Plot(false));
    // The hips are not turned, so X stays 4 and only their height comes off Z: 6 - 90 = -84.
    EXPECT_NEAR(curves[0]->KeyGetValue(0), 4.0f, 1e-4);
    EXPECT_NEAR(curves[2]->KeyGetValue(0), 6.0f - 90.0f, 1e-4);
}

TEST_F(BipedPlotTest, ALimbWithoutKeysIsSampledAtItsTimes)
{
    std::vector<std::pair<HostTime, Matrix3>> locals;
    // 160 host ticks are one frame at 30 frames a second. X grows by one per sample, so a skipped
    // or swapped time would show in the values.
    for (int i = 0; i < 5; ++i)
        locals.emplace_back(HostTime(i * 160), TransMatrix(P(10.0f + float(i), 0, 10)));
    ASSERT_TRUE(SetBipedPartKeys(sbhost::FindNode("LeftArm"), locals));
    // The times are found by part name; the entry for another part comes first so that simply
    // taking the first one would fail.
    record->sampledTimes = {{"Other", {0}}, {"LeftArm", {0, 160, 320, 480, 640}}};
    ASSERT_TRUE(Plot(false));
    // Sampled values belong to no single kind, so the three flags are raised together.
    EXPECT_TRUE(flags[0] && flags[1] && flags[2]);
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(curves[c]->KeyGetCount(), 5) << c;
    EXPECT_EQ(Values(0), (std::vector<float>{10, 11, 12, 13, 14}));
    EXPECT_EQ(curves[0]->KeyGetTime(4).Get(), TimeFromHostTicks(640).Get());
    // Keys of its own win over the times.
    record->limbKeys[0] = {Limb(1, 0, 7.0f)};
    ASSERT_TRUE(Plot(true));
    EXPECT_EQ(Values(0), std::vector<float>{7.0f});
    EXPECT_TRUE(flags[0]);
    EXPECT_FALSE(flags[1] || flags[2]);
}

// 20,000 keys given in reverse number order come out in number order; a
// number missing ends the kind at the keys before it.
TEST_F(BipedPlotTest, KeysByNumberUpToTheFirstMissing)
{
    // Number, frame and value are equal, so the value at index i must be i + 1 once the keys are
    // in order.
    std::vector<BipedLimbKey>& keys = record->limbKeys[0];
    const int n = 20000;
    for (int number = n; number >= 1; --number)
        keys.push_back(Limb(number, number, float(number)));
    // Shares number 1 with a key of the arm but belongs to another part; if parts were mixed up,
    // its -1 or an extra key would appear.
    keys.push_back(Limb(1, 0, -1.0f, "Elsewhere"));
    ASSERT_TRUE(Plot());
    ASSERT_EQ(curves[0]->KeyGetCount(), n);
    for (int i = 0; i < n; i += 997)
        EXPECT_EQ(curves[0]->KeyGetValue(i), float(i + 1)) << i;
    struct
    {
        // Counting starts at 1 and stops at the first gap: 1, 2, 4 gives two keys and 2, 3 gives
        // none. A repeated number counts once, and numbers below 1 are passed over.
        std::vector<int> numbers;
        int count;
    } cases[] = {{{1, 2, 4}, 2}, {{2, 3}, 0}, {{1, 1, 2}, 2}, {{1, 1, 1}, 1}, {{3, 1, 2}, 3}, {{0, -5, 1}, 1}};
    for (const auto& c : cases) {
        keys.clear();
        for (int number : c.numbers)
            keys.push_back(Limb(number, number, float(number)));
        // With no key numbered 1 the plot reports false, so the curves are inspected only when
        // something was written.
        EXPECT_EQ(Plot(), c.count > 0);
        if (c.count > 0) {
            EXPECT_EQ(curves[0]->KeyGetCount(), c.count) << c.numbers.size();
        }
    }
}

TEST_F(BipedPlotTest, TheRootsOwnLists)
{
    BipedRootHorizontalKey h;
    h.time = 30;
    h.x = 1;
    h.y = 2;
    BipedRootVerticalKey v;
    v.time = 60;
    v.z = 95;
    v.tension = 50;
    BipedRootTurningKey r;
    r.rotation.SetEuler(0, 0, kHalfPi);
    // The root's position comes from two lists, horizontal keys for X and Y and vertical keys for
    // Z, so those curves can differ in key count and times. Turning keys feed the rotation.
    record->rootHorizontal = {h, h};
    record->rootHorizontal[1].time = 45;
    record->rootVertical = {v};
    record->rootTurning = {r};
    bool f1 = false, f2 = false, f3 = false;
    ASSERT_TRUE(PlotBipedKeys(Node("Hips"), curves, f1, f2, f3, true));
    // The flags stand for the three kinds of limb keys; the root's own lists leave them alone.
    EXPECT_FALSE(f1 || f2 || f3);
    EXPECT_EQ(curves[0]->KeyGetCount(), 2);
    // Frame 45 at 30 frames a second is one and a half seconds.
    EXPECT_EQ(curves[0]->KeyGetTime(1).Get(), ZuTimeTicksPerSecond * 3 / 2);
    EXPECT_EQ(curves[1]->KeyGetValue(0), 2.0f);
    EXPECT_EQ(curves[2]->KeyGetValue(0), 95.0f);
    EXPECT_FLOAT_EQ(curves[2]->KeyGetPtr(0)->GetDataFloat(0), 1.0f);
    EXPECT_NEAR(curves[5]->KeyGetValue(0), 90.0f, 1e-4);
    // None of the root's lists carries a scale, so these curves stay empty.
    for (int c : {6, 7, 8})
        EXPECT_EQ(curves[c]->KeyGetCount(), 0);
    // In the host parent's frame: the scene root's, the identity.
    ASSERT_TRUE(PlotBipedKeys(Node("Hips"), curves, f1, f2, f3, false));
    EXPECT_EQ(curves[2]->KeyGetValue(0), 95.0f);
    // Nothing of its own: nothing written.
    record->rootHorizontal.clear();
    record->rootVertical.clear();
    record->rootTurning.clear();
    // With its three lists empty the root reports false, and here no sampled times stand in for
    // them.
    EXPECT_FALSE(PlotBipedKeys(Node("Hips"), curves, f1, f2, f3, true));
}

TEST_F(BipedPlotTest, TheTakeOfTheTarget)
{
    ZuMoxNode* marker = Node("Marker");
    // Kept to show below that the keys go to a take of their own and the default take stays empty.
    ZuMoxTakeNode* fallback = marker->GetDefaultTakeNode();
    record->limbKeys[0] = {Limb(1, 0, 1.0f), Limb(2, 30, 5.0f)};
    // The pair is source, then target: the arm's keys are written onto the marker's take.
    PlotBipedTake({Node("LeftArm"), marker}, true);
    ZuMoxTakeNode* take = marker->GetCurrentTakeNode();
    ASSERT_NE(take, fallback);
    EXPECT_STREQ(take->GetName(), "Take 001");
    ASSERT_EQ(take->GetTransformTX()->KeyGetCount(), 2);
    EXPECT_EQ(take->GetTransformTX()->KeyGetValue(1), 5.0f);
    // The limb keys leave their scale at its default, which is plotted as 1 like any other value.
    EXPECT_EQ(take->GetTransformSZ()->KeyGetValue(0), 1.0f);
    EXPECT_TRUE(take->GetRootCurveNode()->GetFlag2());
    EXPECT_TRUE(take->GetRootCurveNode()->FindChildByPath("Transform/T/X")->GetFlag2());
    EXPECT_EQ(fallback->GetTransformTX()->KeyGetCount(), 0);
    // Again: the keys over the new keys' span are replaced, the others
    // stay.
    record->limbKeys[0] = {Limb(1, 10, 3.0f), Limb(2, 20, 4.0f)};
    // The old keys at frames 0 and 30 lie outside the new span of 10 to 20, so X reads 1, 3, 4, 5
    // and index 2 holds 4. The take made before is found again, not duplicated.
    PlotBipedTake({Node("LeftArm"), marker}, true);
    EXPECT_EQ(marker->GetCurrentTakeNode(), take);
    ASSERT_EQ(take->GetTransformTX()->KeyGetCount(), 4);
    EXPECT_EQ(take->GetTransformTX()->KeyGetValue(2), 4.0f);
    // A source without record plots nothing.
    ZuMoxNode* other = Node("Hips");
    // Here the marker turns from target into source, and it must have no record for this case.
    Node("Marker")->SetBipedRecord(nullptr, false);
    PlotBipedTake({Node("Marker"), other}, true);
    // Only the take it started with: no new one is made when there is nothing to plot.
    EXPECT_EQ(other->GetTakeNodeCount(), 1);
}

}  // namespace

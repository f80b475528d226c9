/*
 * Checks how AMC motion text becomes take curves on a skeleton that an ASF read has built before.
 * The fixture imports the walker's ASF and keeps the options object, which carries the skeleton on
 * to the AMC reads; so the ASF must come first, and what one read leaves in the options, or as the
 * current take, is still there for the next read in that test. Expected rotations are built apart
 * from the reader, as row-vector matrices whose left factor turns first, and compared as matrices,
 * since different Euler angles can name the same turn. Broken text must end in false with error
 * code 0.
 */
#include "motion/ZuMoxReaderAcclaimAmc.h"

#include "AcclaimFixture.h"
#include "RowMatrix.h"
#include "TimeBound.h"
#include "curves/ZuFCurve.h"
#include "motion/ZuMoxAsfScene.h"
#include "motion/ZuMoxReaderAcclaimAsf.h"
#include "scene/ZuMoxTakeInfo.h"
#include "scene/ZuMoxTakeNode.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace acclaimtest;
using namespace bvhtest;
using namespace rowmatrix;

namespace {

// For a pure rotation the transpose is the inverse, which is how the world test undoes a bone's
// axis.
Mat Transposed(const Mat& m)
{
    Mat t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t[size_t(r)][size_t(c)] = m[size_t(c)][size_t(r)];
    return t;
}

// The unit direction times the length, as a row vector turned by m.
std::array<double, 3> Apply(const double* direction, double length, const Mat& m)
{
    // A zero direction, as the root has, gives the zero vector instead of a division by zero.
    // Otherwise only the direction counts, not its size: (0.5, -0.5, 0) with length 10 becomes
    // (7.07, -7.07, 0) before the turn.
    const double norm = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    std::array<double, 3> out{};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k)
            out[size_t(c)] += (norm > 0 ? direction[k] / norm * length : 0.0) * m[size_t(k)][size_t(c)];
    return out;
}

// Starts each test with the walker's skeleton in the scene and in the options. A test may read
// several motions in a row, and they all land in this scene unless the test replaces it.
class ZuMoxReaderAcclaimAmcTest : public SceneTest
{
protected:
    ZuMoxReaderAcclaimAmcTest()
    {
        // The reader is gone when the constructor ends, but the options it made live on and belong
        // to the fixture. The checks are EXPECT because ASSERT returns from its function, which a
        // constructor does not allow.
        ZuMoxReaderAcclaimAsf asf(manager);
        EXPECT_TRUE(asf.FileOpen(Write("walk.asf", FixtureBytes("walk.asf")).c_str()));
        options = static_cast<ZuStreamOptionsMotion*>(asf.GetReadOptions(true));
        EXPECT_TRUE(asf.Read(scene, options));
    }
    ~ZuMoxReaderAcclaimAmcTest() override { options->Destroy(); }

    // Writes the text to a file of that name and reads it with the fixture's options. The name
    // matters, as the take is called after it. On failure the reason is in code, where 0 is an
    // error like the others and not a sign of success.
    bool Read(const std::string& name, const std::string& text)
    {
        return ReadAmc(manager, scene, options, Write(name, text), &code);
    }

    // The curve's values in key order. A null curve and a curve without keys both give an empty
    // list, so a caller that takes element 0 relies on there being a key.
    static std::vector<float> Keys(ZuFCurve* curve)
    {
        std::vector<float> keys;
        for (int i = 0; curve && i < curve->KeyGetCount(); ++i)
            keys.push_back(curve->KeyGetValue(i));
        return keys;
    }

    // Looks in the current take, so the answer changes once another motion has been read. Null if
    // the scene has no node of that name.
    ZuMoxTakeNode* Take(const char* name) { return Find(name) ? Find(name)->GetCurrentTakeNode() : nullptr; }

    // Made by the ASF read in the constructor and released in the destructor; the skeleton hangs
    // on it as the attached object.
    ZuStreamOptionsMotion* options = nullptr;
};

TEST_F(ZuMoxReaderAcclaimAmcTest, KeysWorkedOutByHand)
{
    // With the reduction off, a curve read from several frames keeps one key a frame, so counts
    // and values can be compared directly.
    FilterSettings off(0, false);
    ASSERT_TRUE(Read("walk.amc", FixtureBytes("walk.amc"))) << code;
    EXPECT_STREQ(scene->GetCurrentTakeName(), "walk");
    ZuMoxTakeNode* root = Take("root");
    ASSERT_TRUE(root);
    EXPECT_STREQ(root->GetName(), "walk");
    // File lengths are scaled by 2.54 / 0.45, about 5.644. This copy is already rounded to float,
    // so it serves only for comparisons with a tolerance; the exact comparison below computes in
    // double and rounds once, giving 5.644 and 11.289 for 1 and 2.
    const float cm = float(2.54 / 0.45);
    EXPECT_EQ(Keys(root->GetTransformTX()), (std::vector<float>{float(1 * 2.54 / 0.45), float(2 * 2.54 / 0.45)}));
    EXPECT_NEAR(Keys(root->GetTransformTY())[0], 2 * cm, 1e-4);
    // lhip: dofs rx ry rz, axis (0, 0, 20), the root's axes the identity.
    ZuMoxTakeNode* hip = Take("lhip");
    // The file's turn of 30 about X comes first, then the bone's axis of 20 about Z. The keys hold
    // the product as Euler angles, so they are turned back into a matrix before comparing.
    const Mat expected = Times(AxisTurn(0, 30), AxisTurn(2, 20));
    const Mat keyed = EulerXYZ(Keys(hip->GetTransformRX())[0], Keys(hip->GetTransformRY())[0],
                               Keys(hip->GetTransformRZ())[0]);
    EXPECT_TRUE(Near(keyed, expected, 1e-5));
    // Rotation dofs only: no translation curves.
    EXPECT_EQ(hip->GetTransformTX()->KeyGetCount(), 0);
    ZuMoxTakeInfo* info = scene->GetTakeInfo("walk");
    ASSERT_TRUE(info);
    // Two frames with the first at time zero: the last key, and so the span's stop, lies one
    // period in.
    EXPECT_EQ(info->mLocalTimeSpan.GetStop().Get(), options->GetFramePeriod().Get());

    // A second file of the same name is numbered; one frame leaves no
    // curve.
    ASSERT_TRUE(Read("walk.amc", "1\nroot 1 2 3 0 0 0\nlhip 1 2 3\n"));
    EXPECT_STREQ(scene->GetCurrentTakeName(), "walk 1");
    EXPECT_EQ(Take("root")->GetTransformTX()->KeyGetCount(), 0);
    EXPECT_EQ(Take("lhip")->GetTransformRX()->KeyGetCount(), 0);
}

// A motion read into the skeleton an earlier import made: bones keep the
// nodes they find by name, and a bone whose node went gets a new one.
TEST_F(ZuMoxReaderAcclaimAmcTest, TheEarlierSkeletonGetsTheBonesItLacks)
{
    FilterSettings off(0, false);
    ZuMoxNode* femur = Find("lfemur");
    ZuMoxNode* hip = Find("lhip");
    ASSERT_TRUE(femur && hip);
    ASSERT_TRUE(manager->DestroyNode(Find("ltibia"), true));
    ASSERT_EQ(Find("ltibia"), nullptr);
    // Counted after the removal, so the two nodes gained by the read are ltibia and its end node,
    // and no other bone has been doubled.
    const int nodes = manager->GetNodeCount();
    ASSERT_TRUE(Read("walk.amc", FixtureBytes("walk.amc"))) << code;
    // Comparing pointers shows that the node itself was kept, not replaced by a new one of the
    // same name.
    EXPECT_EQ(Find("lfemur"), femur);
    EXPECT_EQ(Find("lhip"), hip);
    ZuMoxNode* tibia = Find("ltibia");
    ASSERT_TRUE(tibia);
    EXPECT_EQ(tibia->GetParent(), femur);
    EXPECT_TRUE(Find("ltibia_End"));
    EXPECT_EQ(manager->GetNodeCount(), nodes + 2);
    ZuMoxTakeNode* take = tibia->GetCurrentTakeNode();
    ASSERT_TRUE(take);
    EXPECT_STREQ(take->GetName(), "walk");
    EXPECT_EQ(take->GetTransformRX()->KeyGetCount(), 2);
    EXPECT_EQ(Take("lfemur")->GetTransformRX()->KeyGetCount(), 2);
}

// Curves the constant key reducer leaves without keys keep their value as
// the channel's: at every frame the node turns by the file's angles
// through the bone's axis, and moves by its translation.
TEST_F(ZuMoxReaderAcclaimAmcTest, ChannelsTheReducerThinsKeepTheFilesValues)
{
    FilterSettings on(2, true);
    struct Case
    {
        const char* name;
        const char* dofs;
        // The bone's values at frame f (from 1), in dof order.
        std::function<std::vector<double>(int)> values;
    };
    // The second case holds its last angle at 5 for frames 1 and 2 and at 0 from frame 3 on, while
    // the other two stay constant. The third changes in all three, with 6, 8 and 2 at frame 2. The
    // last mixes a translation with turns that are not in X, Y, Z order, so values must be matched
    // by the dof's place in the list.
    const Case cases[] = {
        {"constant", "rx ry rz", [](int) { return std::vector<double>{10, -4, 5}; }},
        {"constant after reduction", "rx ry rz",
         [](int f) { return std::vector<double>{10, 0, f <= 2 ? 5.0 : 0.0}; }},
        {"varying", "rx ry rz", [](int f) { return std::vector<double>{3.0 * f, 10.0 - f, 0.5 * f * f}; }},
        {"one translation dof", "ty rz rx", [](int) { return std::vector<double>{2, 7, -12}; }},
    };
    const int kAmcFrames = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->DestroyAllObjects();
        // Bones are matched to nodes by name, so without an empty scene a case would pick up the
        // bone left by the one before.
        scene = manager->CreateSceneContainer();
        // One bone with its axis turned 20 about Z. The length unit is 1.0 here, so translations
        // scale by 2.54 alone.
        const std::string asf = std::string(":version 1.10\n:name T\n:units\n  mass 1.0\n  length 1.0\n  angle deg\n"
                                            ":root\n   order TX TY TZ RX RY RZ\n   axis XYZ\n   position 0 0 0\n"
                                            "   orientation 0 0 0\n:bonedata\n  begin\n     id 1\n     name a\n"
                                            "     direction 0 1 0\n     length 10\n     axis 0 0 20 XYZ\n    dof ") +
                                c.dofs + "\n  end\n:hierarchy\n  begin\n    root a\n  end\n";
        std::string amc = ":FULLY-SPECIFIED\n:DEGREES\n";
        for (int f = 1; f <= kAmcFrames; ++f) {
            amc += std::to_string(f) + "\nroot " + std::to_string(f) + " 0 0 0 0 0\na";
            for (double v : c.values(f))
                amc += " " + std::to_string(v);
            amc += "\n";
        }
        // This skeleton is not the walker's, so the case needs options of its own. The period is
        // copied out before they are destroyed, and they are destroyed before the result is
        // asserted, so a failed read does not leave them behind.
        ZuStreamOptionsMotion* own = ReadAsf(manager, scene, Write("t.asf", asf));
        ASSERT_TRUE(own);
        const bool read = ReadAmc(manager, scene, own, Write("t.amc", amc), &code);
        const ZuTime period = own->GetFramePeriod();
        own->Destroy();
        ASSERT_TRUE(read) << code;
        ZuMoxNode* a = Find("a");
        ASSERT_TRUE(a);
        const std::string dofs = c.dofs;
        // Frames 2 and 3 lie on either side of the jump in the second case; 1 and 10 are the ends.
        for (int f : {1, 2, 3, 6, 10}) {
            SCOPED_TRACE(f);
            // The dofs turn first dof first, then the bone's axis.
            Mat turn = Identity();
            double ty = 0.0;
            const std::vector<double> v = c.values(f);
            // Each dof takes three characters with its blank, and k counts the values alongside.
            // For "ty rz rx" with 2, 7, -12: ty becomes 5.08, then 'z' - 'x' = 2 turns 7 about Z,
            // then 0 turns -12 about X.
            for (size_t i = 0, k = 0; i < dofs.size(); i += 3, ++k) {
                if (dofs[i] == 't')
                    ty = v[k] * 2.54;
                else
                    turn = Times(turn, AxisTurn(dofs[i + 1] - 'x', v[k]));
            }
            // Evaluating the node instead of reading keys also covers a channel that has no keys
            // left and holds just a value. Frame 1 is at time zero, hence f - 1.
            const ZugeAffineMatrix local = a->EvaluateLocalTransform(ZuTime(period.Get() * (f - 1)));
            EXPECT_TRUE(Near(FromLibrary(local), Times(turn, AxisTurn(2, 20)), 1e-5));
            // The translation dof moves along the bone's own Y axis.
            const Mat axis = AxisTurn(2, 20);
            // Elements 12 to 14 hold the translation, and row 1 of the axis matrix is where the
            // bone's Y axis points.
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(local[12 + k], ty * axis[1][size_t(k)], 1e-4) << k;
        }
    }
}

TEST_F(ZuMoxReaderAcclaimAmcTest, FramesAndHeaders)
{
    FilterSettings off(0, false);
    // Builds one frame per entry, using the entry both as the frame number and as the root's X
    // value, so a key's value tells which frame it came from. The value argument goes to lhip's
    // first dof.
    auto frames = [](std::vector<std::string> numbers, const char* value = "1") {
        std::string text;
        for (const std::string& n : numbers)
            text += n + "\nroot " + n + " 0 0 0 0 0\nlhip " + value + " 0 0\n";
        return text;
    };
    {
        SCOPED_TRACE("out of order, repeated");
        // The frames must come out sorted, at 0, 1 and 2 periods with 1, 2 and 3 as values. The
        // repeated 3 adds no fourth key.
        ASSERT_TRUE(Read("order.amc", frames({"1", "3", "2", "3"})));
        ZuFCurve* tx = Take("root")->GetTransformTX();
        ASSERT_EQ(tx->KeyGetCount(), 3);
        const float cm = float(2.54 / 0.45);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(tx->KeyGetTime(i).Get(), i * options->GetFramePeriod().Get());
            EXPECT_NEAR(tx->KeyGetValue(i), (i + 1) * cm, 1e-4);
        }
    }
    {
        SCOPED_TRACE("bone lines in another order from frame to frame");
        // Gathers the rotation keys of three bones from the current take, so it has to be called
        // after the read it is meant for and before the next one.
        auto keys = [this] {
            std::vector<float> all;
            for (const char* bone : {"lhip", "lfemur", "ltibia"}) {
                ZuMoxTakeNode* take = Take(bone);
                for (ZuFCurve* curve : {take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ()}) {
                    const std::vector<float> k = Keys(curve);
                    all.insert(all.end(), k.begin(), k.end());
                }
            }
            return all;
        };
        const char* lines[3][3] = {{"lhip 30 0 0", "lfemur 10", "ltibia 5 6"},
                                   {"lhip 40 1 0", "lfemur 20", "ltibia 7 8"},
                                   {"lhip 50 2 0", "lfemur 30", "ltibia 9 10"}};
        // Row f is the order in which frame f writes its bone lines: the second frame has ltibia,
        // lhip, lfemur. Only the order differs between the two texts, so their keys must be equal.
        const int orders[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
        std::string same, moved;
        for (int f = 0; f < 3; ++f) {
            same += std::to_string(f + 1) + "\nroot 0 0 0 0 0 0\n";
            moved += std::to_string(f + 1) + "\nroot 0 0 0 0 0 0\n";
            for (int l = 0; l < 3; ++l) {
                same += std::string(lines[f][l]) + "\n";
                moved += std::string(lines[f][orders[f][l]]) + "\n";
            }
        }
        ASSERT_TRUE(Read("same.amc", same));
        const std::vector<float> expected = keys();
        ASSERT_TRUE(Read("moved.amc", moved));
        EXPECT_EQ(keys(), expected);
        // A name that only starts like the bone of its line is no bone.
        EXPECT_FALSE(Read("unknown.amc", "1\nroot 0 0 0 0 0 0\nlhip 1 0 0\n2\nroot 0 0 0 0 0 0\nlhipx 1 0 0\n"));
    }
    {
        SCOPED_TRACE("range 10-19 over 30 frames");
        std::vector<std::string> numbers;
        for (int i = 1; i <= 30; ++i)
            numbers.push_back(std::to_string(i));
        // Both ends of the range count: frames 10 to 19 give 10 keys out of 30. The read also
        // writes the range into the options, with the start at the frame number times the period.
        ASSERT_TRUE(Read("range.amc", ":FRAME-RANGE 10-19\n" + frames(numbers)));
        EXPECT_EQ(Take("root")->GetTransformTX()->KeyGetCount(), 10);
        EXPECT_EQ(options->GetStart().Get(), 10 * options->GetFramePeriod().Get());
    }
    // A rate that gives no usable period leaves the header's options at
    // their own rate.
    ZuStreamOptionsMotion* fresh = ZuStreamOptionsMotion::Create();
    const double defaultRate = fresh->GetFrameRate();
    fresh->Destroy();
    for (const char* rate : {"0", "-30", "1e400"}) {
        SCOPED_TRACE(rate);
        // The options are shared by the reads, so the rate is moved away before each one.
        // Otherwise the second and third passes would start from the default the first had left
        // and show nothing. 1e400 is beyond the range of a double.
        options->SetFrameRate(0, 24.0);
        ASSERT_TRUE(Read(std::string("rate") + rate + ".amc", std::string(":SAMPLES-PER-SECOND ") + rate + "\n" + frames({"1", "2"})));
        EXPECT_DOUBLE_EQ(options->GetFrameRate(), defaultRate);
    }
    {
        SCOPED_TRACE("120 a second");
        ASSERT_TRUE(Read("fast.amc", ":SAMPLES-PER-SECOND 120\n" + frames({"1", "2"})));
        EXPECT_DOUBLE_EQ(options->GetFrameRate(), 120.0);
    }
    {
        SCOPED_TRACE("nan ends the values");
        // The value list stops at nan and the rest count as missing, so lhip reads as 0 0 0 and
        // the file is still accepted.
        ASSERT_TRUE(Read("nan.amc", frames({"1", "2"}, "nan")));
        EXPECT_EQ(Keys(Take("lhip")->GetTransformRX()), (std::vector<float>{0.0f, 0.0f}));
    }
    {
        SCOPED_TRACE("frame 2.7 counts as frame 2");
        // The number is cut down for the key's time, one period in, but the root's X is an
        // ordinary value and keeps its 2.7, giving 15.24.
        ASSERT_TRUE(Read("fraction.amc", frames({"1", "2.7"})));
        ZuFCurve* tx = Take("root")->GetTransformTX();
        ASSERT_EQ(tx->KeyGetCount(), 2);
        EXPECT_EQ(tx->KeyGetTime(1).Get(), options->GetFramePeriod().Get());
        EXPECT_NEAR(tx->KeyGetValue(1), 2.7 * 2.54 / 0.45, 1e-4);
    }
    {
        // Each line keys as its plain twin: values past six are ignored,
        // missing ones are 0.
        SCOPED_TRACE("extra and missing values");
        const std::string texts[] = {"1\nroot 1 2 3 10 20 30\nlhip 1 2 3\n2\nroot 1 2 3 0 0 0\nlhip 5 0 0\n",
                                     "1\nroot 1 2 3 10 20 30 7 8\nlhip 1 2 3 4 5 6 7 8\n2\nroot 1 2 3\nlhip 5\n"};
        std::vector<std::vector<float>> keys[2];
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(Read(i ? "odd.amc" : "plain.amc", texts[i]));
            for (const char* bone : {"root", "lhip"}) {
                ZuMoxTakeNode* take = Take(bone);
                for (ZuFCurve* curve : {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                                        take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ()})
                    keys[i].push_back(Keys(curve));
            }
        }
        EXPECT_EQ(keys[0], keys[1]);
        // Six curves of the root come first, then lhip's three translations, so index 9 is its X
        // rotation. Checking its size keeps the comparison above from passing on empty lists
        // alone.
        EXPECT_EQ(keys[1][9].size(), 2u);  // lhip's R X at both frames
    }
    struct Broken
    {
        const char* name;
        std::string text;
    };
    const Broken broken[] = {
        {"frame 1e300", "1e300\nroot 0 0 0 0 0 0\n"},
        {"unknown bone", "1\nroot 0 0 0 0 0 0\nnobody 1 2 3\n"},
        {"a second root", "1\nroot 0 0 0 0 0 0\nroot 0 0 0 0 0 0\n"},
        {"a header only", ":FULLY-SPECIFIED\n"},
        {"a word for a frame", "walk\n"},
        {"first-frame indexed", ":FORMAT FIRSTFRAME-INDEXED\n1\n"},
    };
    for (const Broken& b : broken) {
        SCOPED_TRACE(b.name);
        EXPECT_FALSE(Read("broken.amc", b.text));
        // Code 0 is the result expected for bad text. It differs from the 6 below, where the text
        // is good but there is no skeleton.
        EXPECT_EQ(code, 0);
    }
    // Without a skeleton in the options.
    ZuMoxReaderAcclaimAmc reader(manager);
    ASSERT_TRUE(reader.FileOpen(Write("alone.amc", frames({"1", "2"})).c_str()));
    ZuStreamOptions* own = reader.GetReadOptions(true);
    ASSERT_TRUE(own);
    EXPECT_FALSE(reader.Read(scene, own));
    EXPECT_EQ(reader.GetErrorCode(), 6);
    own->Destroy();
}

TEST_F(ZuMoxReaderAcclaimAmcTest, DamagedCopiesEndTrueOrCorrupted)
{
    const TimeBound bound("AMC damaged copies");
    const std::string walk = FixtureBytes("walk.amc");
    std::vector<std::string> copies;
    // Truncated copies, one every 17 bytes, beginning with an empty file.
    for (size_t at = 0; at < walk.size(); at += 17)
        copies.push_back(walk.substr(0, at));
    // The fixed seed makes the same copies on each run, so the index in a failure's trace leads
    // back to the same bytes. Up to three bytes change in a copy, as positions may repeat.
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i) {
        std::string copy = walk;
        for (int flips = 0; flips < 3; ++flips)
            copy[random() % copy.size()] = char(random() % 256);
        copies.push_back(copy);
    }
    // Put in place of the second frame's number: values outside the range of a 32-bit int, values
    // that are not finite, and a range that claims some two billion frames.
    for (const char* by : {"1e300", "-2147483649", "99999999999", "nan", "inf", ":FRAME-RANGE 5-2147483647"}) {
        std::string copy = walk;
        // Adding 1 steps over the line break, so only the digit goes. The fixture must have a line
        // with just a 2: for a failed search npos + 1 wraps to 0, and the first byte would be
        // replaced instead.
        copy.replace(copy.find("\n2\n") + 1, 1, by);
        copies.push_back(copy);
    }
    for (size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        const bool read = Read("damaged.amc", copies[i]);
        // Damage may leave a text that still reads, so true is fine; a failure must carry code 0
        // and no other.
        EXPECT_TRUE(read || code == 0) << code;
    }
}

// The bones share the file's bytes: the room reserved before any frame is
// read, over all the curves, is bounded by them whatever the frame count.
TEST_F(ZuMoxReaderAcclaimAmcTest, FirstKeyRoomIsBoundedByTheFilesBytes)
{
    // The ASF read leaves the skeleton attached to the options. Its class is checked before the
    // cast, as static_cast checks nothing.
    ZuObject* held = options->GetAttachedObject();
    ASSERT_TRUE(held && held->IsA(ZuMoxAsfScene::ClassId()));
    ZuMoxAsfBone* root = static_cast<ZuMoxAsfScene*>(held)->root;
    ASSERT_TRUE(root);
    const std::vector<ZuMoxAsfBone*> bones = root->Subtree();
    ASSERT_GE(bones.size(), 4u);
    constexpr std::int64_t bytes = 20000;
    ASSERT_TRUE(root->CreateCurves());
    // Ten million frames are announced for only 20000 bytes. The curves have to exist first, and
    // their capacity is added up before EndKeys and DestroyCurves.
    EXPECT_TRUE(root->BeginKeys(10000000, bytes));
    std::int64_t room = 0;
    for (const ZuMoxAsfBone* bone : bones) {
        for (const ZuFCurve* curve : bone->curves)
            room += curve ? curve->KeyGetCapacity() : 0;
    }
    root->EndKeys();
    root->DestroyCurves();
    // At most six curves a bone, for a line of at least two bytes.
    EXPECT_GT(room, 0);
    // 20000 bytes hold at most 10000 lines of two bytes, and six curves for each make 60000 keys,
    // which is 3 * bytes.
    EXPECT_LE(room, 3 * bytes);
}

// Forward kinematics written from the ASF description of the walker alone:
// each bone's motion frame W = (axisᵀ · R · axis) · W(parent), R its dof
// turns first dof first; a bone starts where its parent's bone vector,
// turned by W(parent), ends.
TEST_F(ZuMoxReaderAcclaimAmcTest, WorldMotionFollowsTheSkeletonDescription)
{
    FilterSettings off(0, false);
    // One row of the skeleton, typed in by hand so that the expected motion does not depend on
    // what the ASF reader made of the file.
    struct Bone
    {
        const char* name;
        int parent;  // index in the table, -1 for the root
        Mat axis;
        std::vector<int> dofs;  // axes turned, first applied first
        double direction[3];
        double length;
    };
    const Mat yzx = Times(Times(AxisTurn(1, 20), AxisTurn(2, 30)), AxisTurn(0, 10));
    // A parent must stand before its children, because the loop below uses the parent's frame and
    // start from the same pass. The values in frames follow this order too.
    const std::vector<Bone> bones = {
        {"root", -1, Identity(), {0, 1, 2}, {0, 0, 0}, 0},
        {"lhip", 0, Times(Times(AxisTurn(0, 0), AxisTurn(1, 0)), AxisTurn(2, 20)), {0, 1, 2}, {0.5, -0.5, 0}, 10},
        {"lfemur", 1, yzx, {0}, {0, -1, 0}, 15},
        {"ltibia", 2, Identity(), {0, 2}, {0, -1, 0}, 12},
        {"lowerback", 0, Identity(), {}, {0, 1, 0}, 5},
        {"upperback", 4, AxisTurn(2, -15), {2, 1, 0}, {0, 1, 0}, 6},
    };
    const double unit = 2.54 / 0.45;
    // Per frame: the root's translation and turns, then each bone's values.
    const std::vector<std::vector<std::vector<double>>> frames = {
        {{1, 2, 3, 10, -20, 30}, {30, 0, 0}, {10}, {5, 6}, {}, {1, 2, 3}},
        {{2, 2, 3, 15, -25, 35}, {40, 5, -5}, {20}, {5, 7}, {}, {1, 2, 4}},
        {{3, 1, 0, -5, 80, 0}, {-10, 60, 5}, {90}, {-45, 7}, {}, {30, -20, 4}},
    };
    std::string amc = ":FULLY-SPECIFIED\n:DEGREES\n";
    for (size_t f = 0; f < frames.size(); ++f) {
        amc += std::to_string(f + 1) + "\n";
        for (size_t b = 0; b < bones.size(); ++b) {
            // A bone without dofs has no line in the motion, though it keeps its empty place in
            // the table.
            if (bones[b].dofs.empty())
                continue;
            amc += bones[b].name;
            for (double v : frames[f][b])
                amc += " " + std::to_string(v);
            amc += "\n";
        }
    }
    ASSERT_TRUE(Read("world.amc", amc)) << code;
    for (size_t f = 0; f < frames.size(); ++f) {
        SCOPED_TRACE(f);
        const ZuTime time(options->GetFramePeriod().Get() * std::int64_t(f));
        std::vector<Mat> w(bones.size());
        std::vector<std::array<double, 3>> start(bones.size());
        for (size_t b = 0; b < bones.size(); ++b) {
            const Bone& bone = bones[b];
            const std::vector<double>& values = frames[f][b];
            Mat r = Identity();
            // The root's first three values are its translation, so its turns start at index 3:
            // 10, -20 and 30 in the first frame. Other bones hold turns only.
            const size_t turns = bone.parent < 0 ? 3 : 0;
            for (size_t d = 0; d < bone.dofs.size(); ++d)
                r = Times(r, AxisTurn(bone.dofs[d], values[turns + d]));
            // Undoes the axis, turns, and applies the axis again, so a bone whose values are all 0
            // gets the identity and simply follows its parent.
            Mat local = Times(Times(Transposed(bone.axis), r), bone.axis);
            if (bone.parent < 0) {
                w[b] = local;
                for (int c = 0; c < 3; ++c)
                    start[b][size_t(c)] = values[size_t(c)] * unit;
            } else {
                const Bone& parent = bones[size_t(bone.parent)];
                w[b] = Times(local, w[size_t(bone.parent)]);
                // The offset is turned by the parent's frame, not the bone's own: a bone's turn
                // moves its children's starts but not its own.
                const std::array<double, 3> vector = Apply(parent.direction, parent.length * unit, w[size_t(bone.parent)]);
                for (int c = 0; c < 3; ++c)
                    start[b][size_t(c)] = start[size_t(bone.parent)][size_t(c)] + vector[size_t(c)];
            }
            // The dummy went at reading: its children carry its frame.
            if (bone.dofs.empty())
                continue;
            SCOPED_TRACE(bone.name);
            const ZugeAffineMatrix& global = Find(bone.name)->EvaluateGlobalTransform(time);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(global[12 + c], start[b][size_t(c)], 1e-3) << c;
            // The node's frame includes the bone's axis, which W leaves out. Written out, axis · W
            // is R · axis · W(parent), the same order of turns as in the hand-worked keys.
            EXPECT_TRUE(Near(FromLibrary(global), Times(bone.axis, w[b]), 1e-5));
        }
        // The end node: where the last bone's vector ends.
        const std::array<double, 3> tip = Apply(bones[3].direction, bones[3].length * unit, w[3]);
        const ZugeAffineMatrix& end = Find("ltibia_End")->EvaluateGlobalTransform(time);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(end[12 + c], start[3][size_t(c)] + tip[size_t(c)], 1e-3) << c;
    }
}

}  // namespace

#include "motion/ZuMoxReaderAcclaimAmc.h"

#include "BvhFixture.h"
#include "RowMatrix.h"
#include "curves/ZuFCurve.h"
#include "motion/ZuMoxAsfScene.h"
#include "motion/ZuMoxReaderAcclaimAsf.h"
#include "scene/ZuMoxTakeInfo.h"
#include "scene/ZuMoxTakeNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace bvhtest;
using namespace rowmatrix;

namespace {

class ZuMoxReaderAcclaimAmcTest : public SceneTest
{
protected:
    ZuMoxReaderAcclaimAmcTest()
    {
        ZuMoxReaderAcclaimAsf asf(manager);
        EXPECT_TRUE(asf.FileOpen(Write("walk.asf", FixtureBytes("walk.asf")).c_str()));
        options = static_cast<ZuStreamOptionsMotion*>(asf.GetReadOptions(true));
        EXPECT_TRUE(asf.Read(scene, options));
    }
    ~ZuMoxReaderAcclaimAmcTest() override { options->Destroy(); }

    // The motion read as the plug-in does: its header into the shared
    // options, then the read.
    bool Read(const std::string& name, const std::string& text)
    {
        ZuMoxReaderAcclaimAmc reader(manager);
        if (!reader.FileOpen(Write(name, text).c_str()))
            return false;
        ZuStreamOptions* header = reader.GetReadOptions(true);
        if (header) {
            auto* motion = static_cast<ZuStreamOptionsMotion*>(header);
            options->SetFrameRate(motion->GetTimeMode(), motion->GetFrameRate());
            options->SetStart(motion->GetStart());
            options->SetFrameCount(motion->GetFrameCount());
            header->Destroy();
        }
        const bool read = header && reader.Read(scene, options);
        code = reader.GetErrorCode();
        return read;
    }

    static std::vector<float> Keys(ZuFCurve* curve)
    {
        std::vector<float> keys;
        for (int i = 0; curve && i < curve->KeyGetCount(); ++i)
            keys.push_back(curve->KeyGetValue(i));
        return keys;
    }

    ZuMoxTakeNode* Take(const char* name) { return Find(name) ? Find(name)->GetCurrentTakeNode() : nullptr; }

    ZuStreamOptionsMotion* options = nullptr;
    int code = -1;
};

TEST_F(ZuMoxReaderAcclaimAmcTest, KeysWorkedOutByHand)
{
    FilterSettings off(0, false);
    ASSERT_TRUE(Read("walk.amc", FixtureBytes("walk.amc"))) << code;
    EXPECT_STREQ(scene->GetCurrentTakeName(), "walk");
    ZuMoxTakeNode* root = Take("root");
    ASSERT_TRUE(root);
    EXPECT_STREQ(root->GetName(), "walk");
    const float cm = float(2.54 / 0.45);
    EXPECT_EQ(Keys(root->GetTransformTX()), (std::vector<float>{float(1 * 2.54 / 0.45), float(2 * 2.54 / 0.45)}));
    EXPECT_NEAR(Keys(root->GetTransformTY())[0], 2 * cm, 1e-4);
    // lhip: dofs rx ry rz, axis (0, 0, 20), the root's axes the identity.
    ZuMoxTakeNode* hip = Take("lhip");
    const Mat expected = Times(AxisTurn(0, 30), AxisTurn(2, 20));
    const Mat keyed = EulerXYZ(Keys(hip->GetTransformRX())[0], Keys(hip->GetTransformRY())[0],
                               Keys(hip->GetTransformRZ())[0]);
    EXPECT_TRUE(Near(keyed, expected, 1e-5));
    // Rotation dofs only: no translation curves.
    EXPECT_EQ(hip->GetTransformTX()->KeyGetCount(), 0);
    ZuMoxTakeInfo* info = scene->GetTakeInfo("walk");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->mLocalTimeSpan.GetStop().Get(), options->GetFramePeriod().Get());

    // A second file of the same name is numbered; one frame leaves no
    // curve.
    ASSERT_TRUE(Read("walk.amc", "1\nroot 1 2 3 0 0 0\nlhip 1 2 3\n"));
    EXPECT_STREQ(scene->GetCurrentTakeName(), "walk 1");
    EXPECT_EQ(Take("root")->GetTransformTX()->KeyGetCount(), 0);
    EXPECT_EQ(Take("lhip")->GetTransformRX()->KeyGetCount(), 0);
}

TEST_F(ZuMoxReaderAcclaimAmcTest, FramesAndHeaders)
{
    FilterSettings off(0, false);
    auto frames = [](std::vector<std::string> numbers, const char* value = "1") {
        std::string text;
        for (const std::string& n : numbers)
            text += n + "\nroot " + n + " 0 0 0 0 0\nlhip " + value + " 0 0\n";
        return text;
    };
    {
        SCOPED_TRACE("out of order, repeated");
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
        SCOPED_TRACE("range 10-19 over 30 frames");
        std::vector<std::string> numbers;
        for (int i = 1; i <= 30; ++i)
            numbers.push_back(std::to_string(i));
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
        ASSERT_TRUE(Read("nan.amc", frames({"1", "2"}, "nan")));
        EXPECT_EQ(Keys(Take("lhip")->GetTransformRX()), (std::vector<float>{0.0f, 0.0f}));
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

}  // namespace

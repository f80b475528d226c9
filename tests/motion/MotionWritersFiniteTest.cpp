// Every motion writer over nodes whose matrices lose axes: a node scaled to
// nothing, a node scaled flat along one axis with a turned child whose
// axes then lie in a plane, and, written from global positions, the whole
// skeleton under a node scaled to nothing. The files hold finite numbers
// only and read back through their own readers.
#include "AcclaimFixture.h"
#include "MotionIo.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

using namespace markertest;

namespace {

constexpr int kFrames = 3;

class MotionWritersFiniteTest : public MarkerTest
{
protected:
    // Keys at every frame of each transform curve of the node's take.
    void Hold(ZuMoxNode* node, ZugeTVector t, ZugeTVector r, ZugeTVector s)
    {
        const CurveOf curves[9] = {&ZuMoxTakeNode::GetTransformTX, &ZuMoxTakeNode::GetTransformTY,
                                   &ZuMoxTakeNode::GetTransformTZ, &ZuMoxTakeNode::GetTransformRX,
                                   &ZuMoxTakeNode::GetTransformRY, &ZuMoxTakeNode::GetTransformRZ,
                                   &ZuMoxTakeNode::GetTransformSX, &ZuMoxTakeNode::GetTransformSY,
                                   &ZuMoxTakeNode::GetTransformSZ};
        const ZugeTVector* parts[3] = {&t, &r, &s};
        for (int c = 0; c < 9; ++c) {
            std::vector<std::pair<double, float>> keys;
            for (int i = 0; i < kFrames; ++i)
                keys.push_back({i / 30.0, float((*parts[c / 3])[c % 3] + (c == 0 ? 2.0 * i : 0.0))});
            Key(node, curves[c], keys);
        }
    }

    // hips, moving, over a node scaled to nothing and one scaled flat; every
    // node but the holder marked, so that each writer takes them all.
    void Build(bool holder)
    {
        ZuMoxNode* top = nullptr;
        if (holder) {
            top = Marked("holder", nullptr, false);
            Hold(top, {1, 2, 3, 1}, {0, 0, 0, 1}, {0, 0, 0, 1});
        }
        ZuMoxNode* hips = Marked("hips", top);
        Hold(hips, {0, 90, 0, 1}, {0, 10, 0, 1}, {1, 1, 1, 1});
        ZuMoxNode* gone = Marked("gone", hips);
        Hold(gone, {5, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1});
        Hold(Marked("tip", gone), {0, 4, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 1});
        ZuMoxNode* flat = Marked("flat", hips);
        Hold(flat, {-5, 0, 0, 1}, {0, 0, 0, 1}, {1, 0, 1, 1});
        ZuMoxNode* turned = Marked("turned", flat);
        Hold(turned, {0, 3, 2, 1}, {0, 0, 45, 1}, {1, 1, 1, 1});
        Hold(Marked("point", turned), {1, 1, 1, 1}, {0, 0, 0, 1}, {1, 1, 1, 1});
    }
};

// The words of a text that read as a number that is not finite.
std::vector<std::string> NotFinite(const std::string& text)
{
    std::vector<std::string> found;
    std::string word;
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? char(std::tolower((unsigned char)text[i])) : ' ';
        if (std::isalpha((unsigned char)c)) {
            word += c;
            continue;
        }
        if (word.find("nan") == 0 || word.find("inf") == 0)
            found.push_back(word);
        word.clear();
    }
    return found;
}

// Every key of every transform curve of the current takes below the
// scene's root is finite.
::testing::AssertionResult FiniteKeys(ZuMoxSceneContainer* scene)
{
    std::vector<ZuMoxNode*> pending{scene->GetRootNode()};
    while (!pending.empty()) {
        ZuMoxNode* node = pending.back();
        pending.pop_back();
        for (int i = 0; i < node->GetChildCount(); ++i)
            pending.push_back(node->GetChild(i));
        ZuMoxTakeNode* take = node->GetCurrentTakeNode();
        if (!take)
            continue;
        for (ZuFCurve* curve : {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                                take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ(),
                                take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ()}) {
            for (int k = 0; curve && k < curve->KeyGetCount(); ++k)
                if (!std::isfinite(curve->KeyGetValue(k)))
                    return ::testing::AssertionFailure() << node->GetName() << " key " << k;
            if (curve && !std::isfinite(curve->GetValue()))
                return ::testing::AssertionFailure() << node->GetName() << " default";
        }
    }
    return ::testing::AssertionSuccess();
}

// The turn read back for the node of the name: none for a node scaled to
// nothing or scaled flat without a turn of its own.
void ExpectNoTurn(ZuMoxSceneContainer* scene, const char* name)
{
    ZuMoxNode* node = scene->GetRootNode()->FindChild(name, true);
    ASSERT_TRUE(node) << name;
    ZuMoxTakeNode* take = node->GetCurrentTakeNode();
    for (ZuFCurve* curve : {take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ()})
        EXPECT_NEAR(curve->Evaluate(ZuTime(0)), 0.0, 1e-6) << name;
}

TEST_F(MotionWritersFiniteTest, DegenerateMatricesWriteFiniteNumbersThatReadBack)
{
    struct Writer
    {
        const char* name;
        int writer;
        int reader;
        bool text;
    };
    const Writer writers[] = {
        {"BVH", 8, 6, true},   {"HTR", 9, 7, true},   {"TRC", 10, 8, true},  {"C3D", 13, 11, false},
        {"AOA", 14, 12, true}, {"MCD", 15, 13, true}, {"VPM", 16, 14, true}, {"MOV", 17, 15, true},
        {"BRD", 18, 16, true},
    };
    for (auto [holder, global] : {std::pair{false, false}, {true, false}, {true, true}}) {
        SCOPED_TRACE(std::string(holder ? "under a node scaled to nothing" : "degenerate nodes") +
                     (global ? ", from global positions" : ""));
        manager->DestroyAllObjects();
        scene = manager->CreateSceneContainer();
        Build(holder);
        auto edit = [global = global](ZuStreamOptionsMotion& o) {
            o.SetFrameRate(0, 30.0);
            o.SetStart(ZuTime(0));
            o.SetFrameCount(kFrames);
            o.SetOption(13, global ? 1 : 0);
        };
        for (const Writer& w : writers) {
            SCOPED_TRACE(w.name);
            const std::string name = std::string("out.") + w.name;
            std::string status;
            ASSERT_TRUE(ExportFile(manager, scene, w.writer, dir.Path(name), edit, &status)) << status;
            if (w.text) {
                EXPECT_EQ(NotFinite(dir.ReadBytes(name)), std::vector<std::string>());
            }
            ZuMoxSceneContainer* back = manager->CreateSceneContainer();
            EXPECT_TRUE(ImportFile(manager, back, w.reader, dir.Path(name)));
            EXPECT_TRUE(FiniteKeys(back));
            // The marker nodes of these two follow the marked nodes' order.
            if (!holder && (w.writer == 17 || w.writer == 18)) {
                ExpectNoTurn(back, "Marker1");
                ExpectNoTurn(back, "Marker3");
            }
        }
        // ASF and AMC with one options object, as the exporter and the
        // plug-in do.
        SCOPED_TRACE("ASF/AMC");
        ZuStreamOptionsMotion* options = acclaimtest::NewWriteOptions(kFrames, true);
        options->SetOption(13, global ? 1 : 0);
        int code = -1;
        const bool written =
            acclaimtest::WriteWith<ZuMoxWriterAcclaimAsf>(manager, scene, options, dir.Path("out.asf"), &code) &&
            acclaimtest::WriteWith<ZuMoxWriterAcclaimAmc>(manager, scene, options, dir.Path("out.amc"), &code);
        options->Destroy();
        ASSERT_TRUE(written) << code;
        EXPECT_EQ(NotFinite(dir.ReadBytes("out.asf") + dir.ReadBytes("out.amc")), std::vector<std::string>());
        ZuMoxSceneContainer* back = manager->CreateSceneContainer();
        ZuStreamOptionsMotion* read = acclaimtest::ReadAsf(manager, back, dir.Path("out.asf"), &code);
        ASSERT_TRUE(read) << code;
        EXPECT_TRUE(acclaimtest::ReadAmc(manager, back, read, dir.Path("out.amc"), &code)) << code;
        read->Destroy();
        EXPECT_TRUE(FiniteKeys(back));
    }
}

}  // namespace

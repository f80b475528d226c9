// A scene imported by the module and written back by the export direction:
// each take of the file chosen in turn, its curves through the host's
// controllers and out again into "Take 001" of fresh scene nodes.
#include "E2eFixture.h"

#include "tests/plugin/CurveKeysFixture.h"

#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/Interface.h"
#include "plugin/MoxMaxAnimationConverter.h"
#include "plugin/MoxMaxMoxSdkManager.h"
#include "plugin/MoxMaxNode.h"
#include "plugin/MoxMaxUserParams.h"
#include "scene/ZuMoxTakeNode.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace moxsdk_2005_08_beta1;
using namespace curvekeys;
using Key = ZuFCurveKey;

// The keys of the translation and rotation curves X, Y, Z of one take.
struct TakeKeys
{
    const char* name;
    // Index 0 to 2 is translation X, Y, Z and 3 to 5 is rotation X, Y, Z; TakeCurve uses the same
    // order, so the two must change together.
    std::vector<KeySpec> curves[6];
};

std::vector<KeySpec> OfKind(int kind, std::vector<std::pair<double, float>> points, float slope = 0.0f)
{
    std::vector<KeySpec> keys;
    for (std::size_t i = 0; i < points.size(); ++i) {
        KeySpec k{points[i].first, points[i].second, kind};
        if (kind == kCubic) {
            // User and broken tangents by turns, smooth rotations.
            k.mode = i % 2 ? kBreak : kUser;
            k.right = slope * float(i + 1);
            k.nextLeft = -slope * 0.5f * float(i);
        }
        keys.push_back(k);
    }
    return keys;
}

// The three takes share their times and values and differ in name and interpolation. Their order
// matters, because the test derives the importer's take index from the position here.
std::vector<TakeKeys> Takes()
{
    std::vector<TakeKeys> takes(3);
    takes[0].name = "Curved";
    takes[1].name = "Straight";
    takes[2].name = "Stepped";
    const int kinds[3] = {kCubic, kLinear, kConstant};
    for (int t = 0; t < 3; ++t) {
        int kind = kinds[t];
        TakeKeys& take = takes[std::size_t(t)];
        take.curves[0] = OfKind(kind, {{0.0, 0.0f}, {0.5, 3.0f}, {1.25, -2.0f}, {2.0, 5.0f}}, 1.5f);
        take.curves[1] = OfKind(kind, {{0.0, 1.0f}, {1.0, 2.0f}, {2.0, 1.5f}}, -0.75f);
        // The one curve that starts after time 0, and between two frames; it exercises the
        // first-frame arithmetic of the linear check.
        take.curves[2] = OfKind(kind, {{0.25, 4.0f}, {2.0, 4.5f}}, 2.0f);
        take.curves[3] = OfKind(kind, {{0.0, 10.0f}, {1.0, 20.0f}, {2.0, 25.0f}}, 5.0f);
        take.curves[4] = OfKind(kind, {{0.0, -5.0f}, {1.0, 0.0f}, {2.0, 5.0f}}, 3.0f);
        take.curves[5] = OfKind(kind, {{0.0, 30.0f}, {1.0, 35.0f}, {2.0, 32.0f}}, -2.0f);
    }
    return takes;
}

// The index must lie in 0 to 5; nothing checks it.
ZuFCurve* TakeCurve(ZuMoxTakeNode* take, int i)
{
    ZuFCurve* curves[6] = {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                           take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ()};
    return curves[i];
}

class ExportRoundTripTest : public E2eTest
{
protected:
    // The test changes the shared export parameters, so they go back to their defaults even when
    // an assertion ends the body early.
    void TearDown() override
    {
        GetUserParams().ResetExportDefaults();
        E2eTest::TearDown();
    }
};

TEST_F(ExportRoundTripTest, ChosenTakesComeBackAsTheyWent)
{
    const std::vector<TakeKeys> takes = Takes();
    // Order matters inside the builder: a take is made current before its curves are fetched,
    // since they come from the node's current take.
    std::string file = WriteScene("takes.mox", true, [&](ZuMoxSdkManager& manager, ZuMoxSceneContainer* scene) {
        ZuMoxNode* box = Node(manager, scene->GetRootNode(), "Box");
        for (const TakeKeys& take : takes) {
            scene->AddTakeToAll(take.name);
            scene->MakeTakeCurrent(take.name);
            for (int i = 0; i < 6; ++i)
                SetKeys(*TakeCurve(box->GetCurrentTakeNode(), i), take.curves[i]);
        }
    });
    MoxMaxUserParams& params = GetUserParams();
    params.ResetExportDefaults();
    // Set after the reset, which would otherwise undo it. Key counts are compared exactly below,
    // so no key may be reduced away.
    params.SetBool(eParamExportApplyCstKeyRed, false);
    // One host tick, at 4800 a second, in the SDK's time units; the extra 1 covers the remainder
    // the integer division drops.
    const int64_t hostTick = ZuTimeTicksPerSecond / 4800 + 1;

    for (std::size_t t = 0; t < takes.size(); ++t) {
        SCOPED_TRACE(takes[t].name);
        sbhost::Reset();
        sbhost::LoadedModule module;
        std::string error;
        ASSERT_TRUE(sbhost::LoadModule(SB_SCENEBRIDGE, module, error)) << error;
        // Unloaded on every way out, so that no option set here outlives it.
        struct UnloadOnExit
        {
            // A failed ASSERT returns from the test body. Locals die in reverse order, so the
            // manager and converter declared later go before this guard unloads the module.
            sbhost::LoadedModule& module;
            ~UnloadOnExit() { sbhost::UnloadModule(module); }
        } unload{module};
        // Filters and axis conversion are off so that the keys can be compared with the ones
        // written. The take index counts from one: t = 0 asks for 1, "Curved".
        for (const std::string& text : std::vector<std::string>{"MOXImporterSetParam \"FilterUnroll\" false",
                                 "MOXImporterSetParam \"FilterKeyReducer\" false",
                                 "MOXImporterSetParam \"YUpZUp\" false", "MOXImporterSetParam \"Mode\" #create",
                                 "MOXImporterSetParam \"TakeIndex\" " + std::to_string(t + 1)})
            EXPECT_EQ(sbscript::RunText(text), "OK") << text;
        EXPECT_EQ(sbhost::RunImport(module, file, true), 1);
        HostNode* host = sbhost::FindNode("Box");
        ASSERT_NE(host, nullptr);

        std::unique_ptr<MoxMaxMoxSdkManager> manager(new MoxMaxMoxSdkManager(MoxMaxMoxSdkManager::eEncode));
        MoxMaxAnimationConverter converter(GetCOREInterface(), manager.get());
        ZuMoxNode* root = manager->CreateNode("Root");
        for (HostNode* h : sbhost::AllNodes()) {
            MoxMaxNode* node = manager->CreateNodeForHost(h->GetName(), h);
            node->SetNodeAttribute(manager->CreateNull());
            root->AddChild(node);
            // The end time matches the last key of every curve, 2 s.
            converter.ExportNodeAnimation(node, ZuTime(0), ZuTime(0), Seconds(2.0));
        }
        MoxMaxNode* box = manager->FindNodeByHostNode(host);
        ASSERT_NE(box, nullptr);
        ZuMoxTakeNode* exported = box->GetCurrentTakeNode();
        ASSERT_STREQ(exported->GetName(), "Take 001");
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            // Built from the specs rather than read from the file, so a loss in either direction
            // shows.
            CurvePtr expected = MakeCurve(takes[t].curves[i]);
            ZuFCurve* back = TakeCurve(exported, i);
            // The first key speaks for the whole curve, because OfKind gives one kind to all its
            // keys.
            if (takes[t].curves[i][0].interpolation == kLinear) {
                // The import samples linear keys onto the frames; they come
                // back as those samples.
                int first = int(std::floor(takes[t].curves[i][0].seconds * 30.0));
                // Two seconds at 30 frames give frames 0 to 60, 61 samples. A curve starting at
                // 0.25 s has floor(7.5) = 7 as its first frame, leaving 54.
                ASSERT_EQ(back->KeyGetCount(), 61 - first);
                for (int k = 0; k < back->KeyGetCount(); ++k) {
                    SCOPED_TRACE(k);
                    EXPECT_LE(std::llabs(back->KeyGetTime(k).Get() - Seconds((first + k) / 30.0).Get()), hostTick);
                    // Evaluated at the time that came back, not at the ideal frame, so that tick
                    // rounding isn't counted as a value error.
                    float value = expected->Evaluate(back->KeyGetTime(k));
                    EXPECT_NEAR(back->KeyGetValue(k), value, 1e-5 * std::max(1.0f, std::fabs(value)));
                }
                continue;
            }
            // Has to be fatal: the loop below uses one index for both curves.
            ASSERT_EQ(back->KeyGetCount(), expected->KeyGetCount());
            for (int k = 0; k < back->KeyGetCount(); ++k) {
                SCOPED_TRACE(k);
                EXPECT_LE(std::llabs(back->KeyGetTime(k).Get() - expected->KeyGetTime(k).Get()), hostTick);
                float value = expected->KeyGetValue(k);
                EXPECT_NEAR(back->KeyGetValue(k), value, 1e-5 * std::max(1.0f, std::fabs(value)));
                EXPECT_EQ(back->KeyGetInterpolation(k), expected->KeyGetInterpolation(k));
                // The two slopes shape the segment up to the following key, so the last key is
                // left out: three keys compare slopes at k = 0 and 1.
                if (expected->KeyGetInterpolation(k) != kCubic || k + 1 == back->KeyGetCount())
                    continue;
                for (int slot : {0, 1}) {
                    float slope = expected->KeyGetDataDouble(k, slot);
                    // Ten times looser than for values, and relative above 1: a slope of 10 may
                    // differ by 0.001.
                    EXPECT_NEAR(back->KeyGetDataDouble(k, slot), slope, 1e-4 * std::max(1.0f, std::fabs(slope)))
                        << "slot " << slot;
                }
            }
        }
        // The exported nodes are tied to host nodes, so they go before the module is unloaded.
        // Faults are read last, to include any raised by the unloading.
        manager.reset();
        sbhost::UnloadModule(module);
        EXPECT_TRUE(sbhost::Faults().empty()) << sbhost::Faults().front();
    }
}

}  // namespace

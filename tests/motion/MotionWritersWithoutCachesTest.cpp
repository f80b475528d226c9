// The motion writers over nodes that cannot make their transform caches
// (memory ran out): a write either fails with the code of what failed or
// writes the very bytes it writes with the caches, never a file of
// identity transforms.
#include "tests/ScratchDir.h"

#include "base/ZuHeap.h"
#include "io/ZuMoxExporter.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionKinds.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace moxsdk_2005_08_beta1;

struct Written
{
    bool ok;
    int code;
    std::string bytes;
};

// A marked chain below the root, keyed, written at three frames from
// global positions by a fresh manager: no node has made its caches before.
Written WriteChain(int kind, ScratchDir& dir, const std::string& name, bool failing)
{
    std::unique_ptr<ZuMoxSdkManager> manager(ZuMoxSdkManager::Create());
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNode* hips = manager->CreateNode("hips");
    scene->GetRootNode()->AddChild(hips);
    hips->SetRootMark(true, false);
    hips->SetLocalTranslation(ZugeTVector(1, 2, 3, 1));
    hips->SetLocalRotation(ZugeTVector(10, 20, 30, 1));
    ZuMoxNode* tip = manager->CreateNode("tip");
    hips->AddChild(tip);
    tip->SetRootMark(true, false);
    tip->SetLocalTranslation(ZugeTVector(0, 10, 0, 1));

    ZuMoxExporter* exporter = manager->CreateExporter();
    const std::string path = dir.Path(name + "." + ZuMoxExporter::GetFileExtension(kind));
    exporter->Initialize(path.c_str());
    exporter->SetFileKind(kind);
    auto* options = static_cast<ZuStreamOptionsMotion*>(exporter->GetExportOptions());
    options->SetFrameRate(0, 30.0);
    options->SetStart(ZuTime(0));
    options->SetFrameCount(3);
    options->SetOption(13, 1);
    if (failing)
        ZuHeapSetFailureHook([](size_t bytes) { return bytes == sizeof(ZuMoxNodeEvaluation); });
    Written written{exporter->Export(scene, options), exporter->GetLastErrorCode(), ""};
    ZuHeapSetFailureHook(nullptr);
    if (written.ok)
        written.bytes = dir.ReadBytes(name + "." + ZuMoxExporter::GetFileExtension(kind));
    ZuMoxExporter::DestroyStreamOptions(options);
    manager->DestroyExporter(exporter);
    return written;
}

TEST(MotionWritersWithoutCaches, FailOrWriteWhatTheCachesGive)
{
    ZuRegisterMotionKinds();
    ScratchDir dir;
    ASSERT_TRUE(dir.Ok());
    // The ASF and AMC pair needs a skeleton the options carry: left to
    // their own tests.
    for (int kind : {8, 9, 10, 13, 14, 15, 16, 17, 18}) {
        SCOPED_TRACE(kind);
        const Written sound = WriteChain(kind, dir, "sound" + std::to_string(kind), false);
        ASSERT_TRUE(sound.ok) << sound.code;
        const Written starved = WriteChain(kind, dir, "starved" + std::to_string(kind), true);
        if (starved.ok)
            EXPECT_EQ(starved.bytes, sound.bytes);
        else
            EXPECT_EQ(starved.code, ZuMoxExporter::eUnidentifiedError);
    }
}

} // namespace

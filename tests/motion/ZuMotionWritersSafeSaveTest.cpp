// The motion writers through the exporter: a failed export leaves the file
// it was to replace byte for byte, with the code of what failed.
#include "tests/SafeExport.h"

#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionKinds.h"
#include "motion/ZuMoxWriterAcclaimAsf.h"
#include "scene/ZuMoxNode.h"

#include <string>
#include <sys/stat.h>

namespace {

using namespace moxsdk_2005_08_beta1;

// A marked chain below the root, the skeleton and markers every writer takes.
ZuMoxSceneContainer* ChainScene(ZuMoxSdkManager* manager, const char* name)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNode* hips = manager->CreateNode("hips");
    scene->GetRootNode()->AddChild(hips);
    hips->SetRootMark(true, false);
    ZuMoxNode* tip = manager->CreateNode(name);
    hips->AddChild(tip);
    tip->SetRootMark(true, false);
    tip->SetLocalTranslation(ZugeTVector(0, 10, 0));
    return scene;
}

// Three frames at 30 a second from global positions.
void Frames(ZuMoxSdkManager*, ZuMoxSceneContainer*, ZuStreamOptions* options)
{
    auto* motion = static_cast<ZuStreamOptionsMotion*>(options);
    motion->SetFrameRate(0, 30.0);
    motion->SetStart(ZuTime(0));
    motion->SetFrameCount(3);
    motion->SetOption(13, 1);
}

// An AMC file needs the skeleton an ASF write leaves in the options.
void FramesAndSkeleton(ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene, ZuStreamOptions* options)
{
    Frames(manager, scene, options);
    // Open to all: the skeleton is written under whichever user the check runs as.
    static ScratchDir elsewhere;
    static int count = 0;
    chmod(elsewhere.Root().c_str(), 0777);
    ZuMoxWriterAcclaimAsf asf(manager);
    ASSERT_TRUE(asf.FileCreate(elsewhere.Path("skeleton" + std::to_string(++count) + ".asf").c_str()));
    ASSERT_TRUE(asf.Write(scene, options)) << asf.GetLastErrorCode() << " " << asf.GetLastErrorText();
}

TEST(MotionSafeSave, AFailedExportLeavesTheOldFile)
{
    ZuRegisterMotionKinds();
    const safeexport::Row rows[] = {
        {"BVH", 8, ChainScene, false, false, Frames},   {"HTR", 9, ChainScene, false, false, Frames},
        {"TRC", 10, ChainScene, false, false, Frames},  {"ASF", 11, ChainScene, false, false, Frames},
        {"AMC", 12, ChainScene, false, false, FramesAndSkeleton},
        {"C3D", 13, ChainScene, false, false, Frames},  {"AOA", 14, ChainScene, false, false, Frames},
        {"MCD", 15, ChainScene, false, false, Frames},  {"VPM", 16, ChainScene, false, false, Frames},
        {"MOV", 17, ChainScene, false, false, Frames},  {"BRD", 18, ChainScene, false, false, Frames},
    };
    for (const safeexport::Row& row : rows)
        safeexport::Check(row);
}

}  // namespace

// The BVH, HTR and AMC writers on a sampled scene against a bare loop that
// formats the same number of values with "%g" into memory, in the same run.
//
// The scene: a chain of 30 limb nodes below the scene root, the first marked
// as the root and moving, every joint turning, keyed at each of 20,000
// frames at 30 frames a second.
// - bvh_20000, htr_20000/baseline: the values of the file's frame lines
//   formatted into a buffer; /ours: the writer into a file (warm cache).
// - bvh_scale, htr_scale, amc_scale: the write of 20,000 and of 40,000
//   frames; the ratio shows the write stays linear (at most 2.2).
// Each scene is built once, outside the timing; the first write bakes it.

#include "ScratchFolder.h"
#include "RatioReporter.h"
#include "curves/ZuFCurve.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMoxAsfScene.h"
#include "motion/ZuMoxWriterAcclaimAmc.h"
#include "motion/ZuMoxWriterAcclaimAsf.h"
#include "motion/ZuMoxWriterBiovision.h"
#include "motion/ZuMoxWriterMotionAnalysisHtr.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxSkeleton.h"
#include "scene/ZuMoxTakeNode.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace moxsdk_2005_08_beta1;

constexpr int kJoints = 30;

// One scene per frame count, kept for the run.
struct Walk
{
    std::unique_ptr<ZuMoxSdkManager> manager;
    ZuMoxSceneContainer* scene = nullptr;
};

double Value(int joint, int channel, int frame)
{
    return 40.0 * std::sin(0.01 * frame + 0.3 * joint + channel);
}

Walk& Scene(int frames)
{
    static std::map<int, Walk> walks;
    Walk& walk = walks[frames];
    if (walk.scene)
        return walk;
    walk.manager.reset(ZuMoxSdkManager::Create());
    walk.scene = walk.manager->CreateSceneContainer();
    ZuMoxNode* parent = walk.scene->GetRootNode();
    const ZuTime period(ZuTimeTicksPerSecond / 30);
    for (int j = 0; j < kJoints; ++j) {
        std::string name = "J";
        name += std::to_string(j);
        ZuMoxNode* node = walk.manager->CreateNode(name.c_str());
        ZuMoxSkeleton* skeleton = walk.manager->CreateSkeleton();
        skeleton->SetSkeletonType(ZuMoxSkeleton::eLimbNode);
        node->SetNodeAttribute(skeleton);
        node->SetLocalTranslation(ZugeTVector(0.0, j ? 10.0 : 90.0, 0.0, 1.0));
        parent->AddChild(node);
        if (j == 0)
            node->SetRootMark(true, false);
        ZuMoxTakeNode* take = node->CreateTakeNode("Walk");
        node->SetCurrentTakeNode("Walk");
        ZuFCurve* curves[6] = {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                               take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ()};
        for (int c = j ? 3 : 0; c < 6; ++c) {
            curves[c]->ResizeKeyBuffer(frames);
            curves[c]->KeyModifyBegin();
            for (int f = 0; f < frames; ++f)
                curves[c]->KeyAppend(ZuTime(period.Get() * f), float(Value(j, c, f) + (c == 1 ? 90.0 : 0.0)));
            curves[c]->KeyModifyEnd();
        }
        parent = node;
    }
    return walk;
}

ZuStreamOptionsMotion* Options(ZuStreamOptions* made, int frames)
{
    auto* options = static_cast<ZuStreamOptionsMotion*>(made);
    options->SetFrameRate(0, 30.0);
    options->SetStart(ZuTime(0));
    options->SetFrameCount(frames);
    return options;
}

std::string OutPath(const char* name)
{
    return ScratchPath("motion_export_bench." + std::string(name));
}

template <class Writer>
bool WriteOnce(Walk& walk, ZuStreamOptionsMotion* options, const std::string& path)
{
    Writer writer(walk.manager.get());
    return writer.FileCreate(path.c_str()) && writer.Write(walk.scene, options) && writer.FileClose();
}

template <class Writer>
void Write(benchmark::State& state, int frames, const char* extension)
{
    Walk& walk = Scene(frames);
    ZuStreamOptionsMotion* options = Options(Writer(walk.manager.get()).GetWriteOptions(), frames);
    const std::string path = OutPath(extension);
    for (auto _ : state) {
        if (!WriteOnce<Writer>(walk, options, path))
            state.SkipWithError("write failed");
    }
    options->Destroy();
}

// The AMC writer after the skeleton it writes against.
void WriteAmc(benchmark::State& state, int frames)
{
    Walk& walk = Scene(frames);
    ZuStreamOptionsMotion* options = Options(ZuNewAcclaimWriteOptions(), frames);
    if (!WriteOnce<ZuMoxWriterAcclaimAsf>(walk, options, OutPath("asf")))
        state.SkipWithError("skeleton write failed");
    const std::string path = OutPath("amc");
    for (auto _ : state) {
        if (!WriteOnce<ZuMoxWriterAcclaimAmc>(walk, options, path))
            state.SkipWithError("write failed");
    }
    options->Destroy();
}

// The values of that many frame lines with "%g" into one buffer.
void Format(benchmark::State& state, int frames, int valuesPerFrame)
{
    std::string buffer;
    char number[32];
    for (auto _ : state) {
        buffer.clear();
        for (int f = 0; f < frames; ++f) {
            for (int v = 0; v < valuesPerFrame; ++v) {
                const int n = std::snprintf(number, sizeof number, "%g ", Value(v / 6, v % 6, f));
                buffer.append(number, std::size_t(n));
            }
            buffer.back() = '\n';
        }
        benchmark::DoNotOptimize(buffer.data());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // BVH: six root channels and three for each other joint; HTR: six for
    // every segment.
    RegisterRatioCase("bvh_20000", [](benchmark::State& s) { Format(s, 20000, 6 + 3 * (kJoints - 1)); },
                      [](benchmark::State& s) { Write<ZuMoxWriterBiovision>(s, 20000, "bvh"); });
    RegisterRatioCase("htr_20000", [](benchmark::State& s) { Format(s, 20000, 6 * kJoints); },
                      [](benchmark::State& s) { Write<ZuMoxWriterMotionAnalysisHtr>(s, 20000, "htr"); });
    RegisterRatioCase("bvh_scale", [](benchmark::State& s) { Write<ZuMoxWriterBiovision>(s, 20000, "bvh"); },
                      [](benchmark::State& s) { Write<ZuMoxWriterBiovision>(s, 40000, "bvh"); });
    RegisterRatioCase("htr_scale", [](benchmark::State& s) { Write<ZuMoxWriterMotionAnalysisHtr>(s, 20000, "htr"); },
                      [](benchmark::State& s) { Write<ZuMoxWriterMotionAnalysisHtr>(s, 40000, "htr"); });
    RegisterRatioCase("amc_scale", [](benchmark::State& s) { WriteAmc(s, 20000); },
                      [](benchmark::State& s) { WriteAmc(s, 40000); });
    return RunWithRatios(argc, argv);
}

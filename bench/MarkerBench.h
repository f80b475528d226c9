#pragma once

// What the marker-file benchmarks share: scratch paths, byte counts, and a
// scene of marked nodes with keyed translations written through the
// exporter.

#include "curves/ZuFCurve.h"
#include "io/ZuMoxExporter.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionKinds.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

namespace markerbench {

using namespace moxsdk_2005_08_beta1;

inline std::string TempPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

inline void SetBytes(benchmark::State& state, std::int64_t bytes)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes);
}

inline void SetBytes(benchmark::State& state, const std::string& path)
{
    SetBytes(state, std::int64_t(std::filesystem::file_size(path)));
}

// markers marked nodes under the root, each translation keyed at frames
// frames of 120 a second with positions within +-200.
inline ZuMoxSceneContainer* MarkedScene(ZuMoxSdkManager* manager, int markers, int frames)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    std::mt19937 random(2);
    std::uniform_real_distribution<float> position(-200.0f, 200.0f);
    const ZuTime period(ZuTimeTicksPerSecond / 120);
    for (int i = 0; i < markers; ++i) {
        std::string name = "M";
        name += std::to_string(i);
        ZuMoxNode* node = manager->CreateNode(name.c_str());
        scene->GetRootNode()->AddChild(node);
        node->SetRootMark(true, false);
        node->CreateTakeNode("Take");
        node->SetCurrentTakeNode("Take");
        ZuMoxTakeNode* take = node->GetCurrentTakeNode();
        for (ZuFCurve* curve : {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ()}) {
            curve->ResizeKeyBuffer(frames);
            for (int j = 0; j < frames; ++j)
                curve->KeySet(j, ZuTime(j * period.Get()), position(random), ZuFCurveKey::eInterpolationLinear,
                              ZuFCurveKey::eTangentAuto, 0, 0, 0, 1.0f / 3, 1.0f / 3, 0, 0);
        }
    }
    return scene;
}

// Writes frames frames at 120 a second of the scene per iteration through the
// exporter's writer of the kind; edit sets further options.
inline void ExportScene(benchmark::State& state, int kind, int markers, int frames, const std::string& path,
                        const std::function<void(ZuStreamOptionsMotion&)>& edit = nullptr)
{
    ZuRegisterMotionKinds();
    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    ZuMoxSceneContainer* scene = MarkedScene(manager, markers, frames);
    for (auto _ : state) {
        ZuMoxExporter* exporter = manager->CreateExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileKind(kind);
        auto* options = static_cast<ZuStreamOptionsMotion*>(exporter->GetExportOptions());
        options->SetFrameRate(1, 0.0);
        options->SetFrameCount(frames);
        if (edit)
            edit(*options);
        const bool ok = exporter->Export(scene, options);
        options->Destroy();
        manager->DestroyExporter(exporter);
        if (!ok) {
            state.SkipWithError("export");
            break;
        }
    }
    SetBytes(state, path);
    std::filesystem::remove(path);
    delete manager;
}

}  // namespace markerbench

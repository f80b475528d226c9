#pragma once

// What the marker-file benchmarks share: scratch paths, byte counts, the
// file layer of a marker file, an import, plain writes, and a scene of
// marked nodes with keyed translations written through the exporter.

#include "ScratchFolder.h"
#include "curves/ZuFCurve.h"
#include "io/ZuMoxExporter.h"
#include "io/ZuMoxImporter.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/IMoxFileMotionBase.h"
#include "motion/ZuMotionKinds.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace markerbench {

using namespace moxsdk_2005_08_beta1;

inline std::string TempPath(const std::string& name)
{
    return ScratchPath(name);
}

inline void SetBytes(benchmark::State& state, std::int64_t bytes)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes);
}

inline void SetBytes(benchmark::State& state, const std::string& path)
{
    SetBytes(state, std::int64_t(std::filesystem::file_size(path)));
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The file layer of a marker file: its header, its names and every frame
// into sample arrays, as the reader base asks for them.
template <class File>
bool ReadMarkerFile(const std::string& path, const char* mode, ZuTime period)
{
    File file;
    int markers = 0, count = 0, number = 0;
    ZuTime start, time;
    double rate = 0, scale = 0;
    if (!file.Open(path.c_str(), mode) || !file.ReadHeader(markers, start, count, rate, scale))
        return false;
    std::vector<ZuString> texts(static_cast<std::size_t>(markers));
    ZuMotionNames names;
    for (ZuString& text : texts)
        names.Add(&text);
    bool ok = file.ReadMarkerNames(names, false);
    std::vector<ZuMotionSamples*> samples;
    for (int j = 0; ok && j < count; ++j) {
        samples.push_back(new ZuMotionSamples(markers));
        ok = file.ReadFrame(*samples.back(), markers, time, number, period, false);
    }
    for (ZuMotionSamples* s : samples)
        delete s;
    return ok;
}

// One import of the file through the importer into a fresh manager; after
// marks the heap the scene holds before it goes.
inline bool ImportOnce(int kind, const std::string& path, const std::function<void()>& after = nullptr)
{
    ZuRegisterMotionKinds();
    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxImporter* importer = manager->CreateImporter();
    importer->Initialize(path.c_str());
    importer->SetFileKind(kind);
    ZuStreamOptions* options = importer->GetImportOptions(false);
    const bool ok = options && importer->ImportScene(scene, options);
    if (options)
        options->Destroy();
    manager->DestroyImporter(importer);
    if (after)
        after();
    delete manager;
    return ok;
}

inline void ImportFile(benchmark::State& state, int kind, const std::string& path)
{
    for (auto _ : state) {
        if (!ImportOnce(kind, path)) {
            state.SkipWithError("import");
            break;
        }
    }
    SetBytes(state, path);
}

// The bytes written with one fwrite per iteration: what a writer of a file
// that size cannot beat.
inline void PlainWrite(benchmark::State& state, const std::string& bytes, const std::string& path)
{
    for (auto _ : state) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    std::filesystem::remove(path);
    SetBytes(state, std::int64_t(bytes.size()));
}

// A ratio case whose side under test runs once: a write takes seconds. The
// baseline, a plain write of tens of milliseconds, runs five times and its
// fastest run counts: one run alone is at the mercy of the page cache and
// the machine's other work.
inline void RegisterOnceCase(const std::string& name, const std::function<void(benchmark::State&)>& baseline,
                             const std::function<void(benchmark::State&)>& ours)
{
    auto fastest = [](const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); };
    benchmark::RegisterBenchmark((name + "/baseline").c_str(), baseline)
        ->Iterations(1)
        ->Repetitions(5)
        ->DisplayAggregatesOnly(true)
        ->ComputeStatistics("min", fastest)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "/ours").c_str(), ours)->Iterations(1)->Repetitions(1)->Unit(
        benchmark::kMillisecond);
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

using ExportEdit = std::function<void(ZuStreamOptionsMotion&)>;

// One write of frames frames at 120 a second of the scene through the
// exporter's writer of the kind; edit sets further options.
inline bool ExportOnce(ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene, int kind, int frames,
                       const std::string& path, const ExportEdit& edit)
{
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
    return ok;
}

// ExportOnce per iteration over a scene of that many marked nodes.
inline void ExportScene(benchmark::State& state, int kind, int markers, int frames, const std::string& path,
                        const ExportEdit& edit = nullptr)
{
    ZuRegisterMotionKinds();
    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    ZuMoxSceneContainer* scene = MarkedScene(manager, markers, frames);
    for (auto _ : state) {
        if (!ExportOnce(manager, scene, kind, frames, path, edit)) {
            state.SkipWithError("export");
            break;
        }
    }
    SetBytes(state, path);
    std::filesystem::remove(path);
    delete manager;
}

// The bytes the writer of the kind writes for that scene: what its
// plain-write baseline writes. The last one made is kept for the
// baseline's repetitions.
inline const std::string& ExportedBytes(int kind, int markers, int frames, const std::string& editName = "",
                                        const ExportEdit& edit = nullptr)
{
    static std::string madeKey, bytes;
    const std::string key = std::to_string(kind) + "/" + std::to_string(markers) + "/" + std::to_string(frames) +
                            "/" + editName;
    if (key == madeKey)
        return bytes;
    madeKey = key;
    bytes.clear();
    ZuRegisterMotionKinds();
    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    ZuMoxSceneContainer* scene = MarkedScene(manager, markers, frames);
    const std::string path = TempPath("marker_bench_exported");
    if (ExportOnce(manager, scene, kind, frames, path, edit))
        bytes = ReadText(path);
    std::filesystem::remove(path);
    delete manager;
    return bytes;
}

}  // namespace markerbench

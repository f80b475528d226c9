#pragma once

// What the marker-file benchmarks share: scratch paths, byte counts, the
// file layer of a marker file, an import, plain writes, and a scene of
// marked nodes with keyed translations written through the exporter.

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

// A ratio case run once each side: a write takes seconds.
inline void RegisterOnceCase(const std::string& name, const std::function<void(benchmark::State&)>& baseline,
                             const std::function<void(benchmark::State&)>& ours)
{
    for (auto* bench : {benchmark::RegisterBenchmark((name + "/baseline").c_str(), baseline),
                        benchmark::RegisterBenchmark((name + "/ours").c_str(), ours)})
        bench->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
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

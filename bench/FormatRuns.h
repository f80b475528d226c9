#pragma once

#include <benchmark/benchmark.h>

#include "io/ZuStreamOptions.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

// The measured loops of the format benchmarks.

// A whole read of the file into a fresh scene with the reader's default
// options; the manager's teardown is not measured.
template <class Reader>
void ReadRuns(benchmark::State& state, const std::string& file)
{
    using namespace moxsdk_2005_08_beta1;
    for (auto _ : state) {
        ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
        ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
        Reader* reader = new Reader(manager);
        reader->FileOpen(file.c_str());
        ZuStreamOptions* options = reader->GetReadOptions(false);
        benchmark::DoNotOptimize(reader->Read(scene, options));
        options->Destroy();
        delete reader;
        state.PauseTiming();
        delete manager;
        state.ResumeTiming();
    }
}

// The bytes of the file from written to the path with one fwrite per
// iteration: what a writer of those bytes cannot beat.
inline void PlainWriteRuns(benchmark::State& state, const std::string& from, const std::string& path)
{
    std::string bytes;
    if (std::FILE* in = std::fopen(from.c_str(), "rb")) {
        char chunk[1 << 16];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
            bytes.append(chunk, n);
        std::fclose(in);
    }
    for (auto _ : state) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) {
            state.SkipWithError(("cannot create " + path).c_str());
            return;
        }
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

// A whole write of the scene to the path with the given options.
template <class Writer, class Options>
void WriteRuns(benchmark::State& state, moxsdk_2005_08_beta1::ZuMoxSdkManager* manager,
               moxsdk_2005_08_beta1::ZuMoxSceneContainer* scene, const std::string& path, Options* options)
{
    for (auto _ : state) {
        Writer* writer = new Writer(manager);
        writer->FileCreate(path.c_str());
        benchmark::DoNotOptimize(writer->Write(scene, options));
        delete writer;
    }
}

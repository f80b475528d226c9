#pragma once

// What the field-file benchmarks share: a file written once into a private
// temporary folder (removed at exit), a plain read of it, and the run that
// times ours against a baseline in the same iterations, with its counters.

#include "base/ZuChainedFile.h"
#include "io/ZuMox.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct BenchFieldFile
{
    std::string dir, path;
    std::int64_t size = 0;  // 0 when the file could not be written

    BenchFieldFile(const char* name, bool binary, const std::function<void(moxsdk_2005_08_beta1::ZuMox&)>& write)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sbbench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        dir = pattern;
        path = dir + "/" + name;
        moxsdk_2005_08_beta1::ZuMox mox;
        if (!mox.FileCreate(path.c_str(), binary, false, nullptr))
            return;
        write(mox);
        mox.FileClose();
        if (mox.GetErrorCode() < 0)
            size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    }
    ~BenchFieldFile()
    {
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }
    BenchFieldFile(const BenchFieldFile&) = delete;
    BenchFieldFile& operator=(const BenchFieldFile&) = delete;
};

// ours_ms, baseline_ms, ours_MBps and ratio = ours time / baseline time.
inline void ReportRatio(benchmark::State& state, std::chrono::steady_clock::duration ours,
                        std::chrono::steady_clock::duration baseline, std::int64_t bytes)
{
    const double iterations = double(state.iterations());
    double oursSeconds = std::chrono::duration<double>(ours).count() / iterations;
    state.counters["ours_ms"] = oursSeconds * 1e3;
    state.counters["baseline_ms"] = std::chrono::duration<double, std::milli>(baseline).count() / iterations;
    state.counters["ours_MBps"] = oursSeconds > 0 ? double(bytes) / oursSeconds / 1e6 : 0;
    state.counters["ratio"] = baseline.count() > 0 ? double(ours.count()) / double(baseline.count()) : 0;
    state.SetBytesProcessed(state.iterations() * bytes);
}

// Reads the file in chunks of chunk.size() bytes through a bottom
// ZuChainedFile, handing each to use(data, count); false when it cannot be opened.
template <class Use>
bool ReadInChunks(const std::string& path, std::vector<char>& chunk, Use use)
{
    ZuChainedFile bottom(0, nullptr, 0, true);
    if (!bottom.Open(path.c_str(), "rb"))
        return false;
    for (int n; (n = bottom.Read(chunk.data(), static_cast<int>(chunk.size()))) > 0;)
        use(chunk.data(), n);
    bottom.Close();
    return true;
}

// Times baseline() and ours() in each iteration and reports the ratio. Each
// returns an empty text, or why the run is skipped.
template <class Baseline, class Ours>
void RunAgainstBaseline(benchmark::State& state, const BenchFieldFile& file, Baseline baseline, Ours ours)
{
    using Clock = std::chrono::steady_clock;
    if (file.size == 0) {
        state.SkipWithError("no file");
        return;
    }
    Clock::duration oursTime{}, baselineTime{};
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        std::string skip = baseline();
        Clock::time_point t1 = Clock::now();
        if (skip.empty())
            skip = ours();
        Clock::time_point t2 = Clock::now();
        if (!skip.empty()) {
            state.SkipWithError(skip.c_str());
            return;
        }
        baselineTime += t1 - t0;
        oursTime += t2 - t1;
    }
    ReportRatio(state, oursTime, baselineTime, file.size);
}

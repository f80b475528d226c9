#pragma once

// What the field-file benchmarks share: a file written once into a private
// temporary folder (removed at exit), and the counters of a run that timed
// ours against a baseline in the same iterations.

#include "io/ZuMox.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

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

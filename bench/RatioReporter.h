#pragma once

// Console reporting plus one line per case giving our time over the
// baseline's, both measured in this run. A case is a pair of benchmarks
// registered as "<case>/baseline" and "<case>/ours" (RegisterRatioCase).
// Each side runs several times and its fastest run counts: the least
// disturbed by other work on the machine.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // The fastest repetition of each side: the least disturbed by a busy machine.
            std::string name = run.run_name.function_name;
            size_t slash = name.rfind('/');
            bool counted = run.run_type == Run::RT_Iteration || run.aggregate_name == "min";
            if (!counted || slash == std::string::npos || run.iterations == 0)
                continue;
            double time = run.GetAdjustedCPUTime();
            Pair& pair = mCases[name.substr(0, slash)];
            double& side = name.substr(slash + 1) == "baseline" ? pair.baseline : pair.ours;
            if (side == 0 || time < side)
                side = time;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nratio ours / baseline (cpu time; below 1 is faster):\n");
        for (const auto& [name, pair] : mCases)
            if (pair.baseline > 0 && pair.ours > 0)
                std::printf("  %-40s %8.3f\n", name.c_str(), pair.ours / pair.baseline);
    }

protected:
    struct Pair
    {
        double baseline = 0;
        double ours = 0;
    };
    // Fastest times by case name, for reporters that add lines of their own.
    const std::map<std::string, Pair>& Cases() const { return mCases; }

private:
    std::map<std::string, Pair> mCases;
};

template <class Baseline, class Ours>
void RegisterRatioCase(const std::string& name, Baseline baseline, Ours ours)
{
    auto fastest = [](const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); };
    for (auto* bench : {benchmark::RegisterBenchmark((name + "/baseline").c_str(), std::move(baseline)),
                        benchmark::RegisterBenchmark((name + "/ours").c_str(), std::move(ours))})
        bench->Repetitions(5)->DisplayAggregatesOnly(true)->ComputeStatistics("min", fastest);
}

inline int RunWithReporter(int argc, char** argv, RatioReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

inline int RunWithRatios(int argc, char** argv)
{
    RatioReporter reporter;
    return RunWithReporter(argc, argv, reporter);
}

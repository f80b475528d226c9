#pragma once

// Console reporting plus one line per case giving our time over the
// baseline's, both measured in this run. A case is a pair of benchmarks
// registered as "<case>/baseline" and "<case>/ours" (RegisterRatioCase).
// Each side runs several times and its fastest run counts: the least
// disturbed by other work on the machine. Benchmarks that time both sides
// themselves and report a "ratio" counter join the table with its median.
//
// By default each side repeats three times for at least 0.2 s each, so a
// side takes about a second. `--full` (taken out of the arguments by
// TakeFullFlag or RunWithRatios) repeats five times for 0.5 s and lets a
// program choose its larger sizes; Google Benchmark's own
// --benchmark_repetitions and --benchmark_min_time still win when given.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Whether `--full` was given: the larger sizes and longer runs.
inline bool& FullRun()
{
    static bool full = false;
    return full;
}

// Takes `--full` out of the arguments; call it before registering what
// depends on it.
inline bool TakeFullFlag(int& argc, char** argv)
{
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--full") == 0)
            FullRun() = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return FullRun();
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            std::string name = run.run_name.function_name;
            auto counter = run.counters.find("ratio");
            if (counter != run.counters.end()) {
                const std::string& args = run.run_name.args;
                if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                    mCounted[args.empty() ? name : name + "/" + args] = counter->second.value;
                continue;
            }
            // The fastest repetition of each side: the least disturbed by a busy machine.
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
        for (const auto& [name, ratio] : mCounted)
            std::printf("  %-40s %8.3f\n", name.c_str(), ratio);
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
    // The "ratio" counters, by benchmark name.
    std::map<std::string, double> mCounted;
};

template <class Baseline, class Ours>
void RegisterRatioCase(const std::string& name, Baseline baseline, Ours ours)
{
    auto fastest = [](const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); };
    for (auto* bench : {benchmark::RegisterBenchmark((name + "/baseline").c_str(), std::move(baseline)),
                        benchmark::RegisterBenchmark((name + "/ours").c_str(), std::move(ours))})
        bench->DisplayAggregatesOnly(true)->ComputeStatistics("min", fastest);
}

inline int RunWithReporter(int argc, char** argv, RatioReporter& reporter)
{
    TakeFullFlag(argc, argv);
    std::vector<char*> args(argv, argv + argc);
    auto given = [&](const char* flag) {
        for (char* arg : args)
            if (std::strncmp(arg, flag, std::strlen(flag)) == 0)
                return true;
        return false;
    };
    static char repetitions[] = "--benchmark_repetitions=3", fullRepetitions[] = "--benchmark_repetitions=5";
    static char minTime[] = "--benchmark_min_time=0.2", fullMinTime[] = "--benchmark_min_time=0.5";
    if (!given("--benchmark_repetitions"))
        args.push_back(FullRun() ? fullRepetitions : repetitions);
    if (!given("--benchmark_min_time"))
        args.push_back(FullRun() ? fullMinTime : minTime);
    argc = int(args.size());
    args.push_back(nullptr);
    argv = args.data();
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

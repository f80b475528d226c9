// TRC files against a bare parse of the same bytes, in the same run, with
// the file in the page cache (warm).
//
// The file: 100 markers, 5 % of the cells empty, at 10,000 and 20,000
// frames (about 30 and 60 MB).
// - trc_file: the file layer (header, names, every frame into sample
//   arrays) against a bare loop that splits the lines at tabs and converts
//   every number with std::from_chars into one flat array;
// - trc_import: the import through the importer into a fresh scene, against
//   the same bare loop (MB/s);
// - trc_write: 100 marked nodes with keyed translations through the
//   exporter, against one fwrite of the bytes it writes (MB/s);
// - rename: 100,000 and 200,000 copies of one name made unique as the
//   reader does with "RenameDuplicateNames" on, against inserting their
//   folded forms into a std::unordered_set.
// The scale table gives time(2N) / time(N) of each row (at most 2.2).

#include "MarkerBench.h"
#include "ScaleReporter.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionKinds.h"
#include "motion/ZuMoxFileMotionAnalysisTrc.h"
#include "motion/ZuMoxReaderMotionBase.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;
using namespace markerbench;

constexpr int kMarkers = 100;

// The file of that many frames, written once per run.
const std::string& TrcFile(int frames)
{
    static std::map<int, std::string> paths;
    std::string& path = paths[frames];
    if (!path.empty())
        return path;
    path = TempPath("trc_bench_" + std::to_string(frames) + ".trc");
    std::ofstream out(path, std::ios::binary);
    out << "PathFileType\t4\t(X/Y/Z)\tbench.trc\n"
           "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\tOrigDataRate\tOrigDataStartFrame\tOrigNumFrames\n"
        << "120.00\t120.00\t" << frames << "\t" << kMarkers << "\tmm\t120.00\t1\t" << frames << "\nFrame#\tTime";
    for (int i = 1; i <= kMarkers; ++i)
        out << "\tMarker " << i << "\t\t";
    out << "\n\t";
    for (int i = 1; i <= kMarkers; ++i)
        out << "\tX" << i << "\tY" << i << "\tZ" << i;
    out << "\n\n";
    std::mt19937 random(1);
    std::uniform_real_distribution<double> position(-2000.0, 2000.0);
    char number[48];
    std::string line;
    for (int f = 0; f < frames; ++f) {
        line.clear();
        int n = std::snprintf(number, sizeof number, "%d\t%.3f", f + 1, f / 120.0);
        line.append(number, std::size_t(n));
        for (int i = 0; i < kMarkers; ++i) {
            if (random() % 20 == 0) {
                line += "\t\t\t";
                continue;
            }
            n = std::snprintf(number, sizeof number, "\t%.5f\t%.5f\t%.5f", position(random), position(random),
                              position(random));
            line.append(number, std::size_t(n));
        }
        line += " \n";
        out << line;
    }
    return path;
}

// Read the file, split it at tabs and line ends, convert every number.
void BareParse(benchmark::State& state, int frames)
{
    const std::string& path = TrcFile(frames);
    std::vector<double> values;
    for (auto _ : state) {
        const std::string bytes = ReadText(path);
        values.clear();
        const char* p = bytes.data();
        const char* end = p + bytes.size();
        while (p < end) {
            const char* cell = p;
            while (p < end && *p != '\t' && *p != '\n')
                ++p;
            double value = 0;
            if (std::from_chars(cell, p, value).ec == std::errc())
                values.push_back(value);
            ++p;
        }
        benchmark::DoNotOptimize(values.data());
    }
    SetBytes(state, path);
}

void FileLayer(benchmark::State& state, int frames)
{
    const std::string& path = TrcFile(frames);
    for (auto _ : state) {
        if (!ReadMarkerFile<ZuMoxFileMotionAnalysisTrc>(path, "r", ZuTime())) {
            state.SkipWithError("file");
            break;
        }
    }
    SetBytes(state, path);
}

void Export(benchmark::State& state, int frames)
{
    ExportScene(state, 10, kMarkers, frames, TempPath("trc_bench_out.trc"));
}

void FoldedSet(benchmark::State& state, int copies)
{
    for (auto _ : state) {
        std::unordered_set<std::string> folded;
        for (int i = 0; i < copies; ++i) {
            std::string name = "marker";
            if (!folded.insert(name).second)
                folded.insert(name + " " + std::to_string(i));
        }
        benchmark::DoNotOptimize(folded.size());
    }
}

void Rename(benchmark::State& state, int copies)
{
    for (auto _ : state) {
        state.PauseTiming();
        ZuMotionNames names;
        for (int i = 0; i < copies; ++i)
            names.Add(new ZuString("Marker"));
        state.ResumeTiming();
        ZuString report;
        if (!ZuMotionRenameDuplicates(names, report))
            state.SkipWithError("rename");
        state.PauseTiming();
        for (int i = 0; i < names.GetCount(); ++i)
            delete names[i];
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    for (int frames : {10000, 20000}) {
        const std::string n = " n=" + std::to_string(frames);
        RegisterRatioCase("trc_file" + n, [=](benchmark::State& s) { BareParse(s, frames); },
                          [=](benchmark::State& s) { FileLayer(s, frames); });
        RegisterRatioCase("trc_import" + n, [=](benchmark::State& s) { BareParse(s, frames); },
                          [=](benchmark::State& s) { ImportFile(s, 8, TrcFile(frames)); });
        RegisterRatioCase("trc_write" + n,
                          [=](benchmark::State& s) {
                              PlainWrite(s, ExportedBytes(10, kMarkers, frames), TempPath("trc_bench_plain.trc"));
                          },
                          [=](benchmark::State& s) { Export(s, frames); });
    }
    for (int copies : {100000, 200000}) {
        const std::string n = " n=" + std::to_string(copies);
        RegisterRatioCase("rename" + n, [=](benchmark::State& s) { FoldedSet(s, copies); },
                          [=](benchmark::State& s) { Rename(s, copies); });
    }
    ScaleReporter reporter;
    return RunWithReporter(argc, argv, reporter);
}

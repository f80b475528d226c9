// BVH import against a bare parse of the same bytes, in the same run, with
// the file in the page cache (warm).
//
// The file: a 30-joint skeleton, a six-channel root and 29 three-channel
// joints, values of six significant digits, 20,000 frames (about 16 MB).
// - bvh_20000/baseline: every number of the bytes in memory converted with
//   std::from_chars;
// - bvh_20000/ours: the reader's options call and read into a fresh scene,
//   with the filters the program starts with.
// - bvh_scale/baseline and /ours: the same read of 20,000 and of 40,000
//   frames; the ratio shows the read stays linear (at most 2.2).
// - BM_BvhShortFile: 2,000 frames with short values (about 0.7 MB).

#include "RatioReporter.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMoxReaderBiovision.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

namespace {

using namespace moxsdk_2005_08_beta1;

std::string Skeleton()
{
    std::string text = "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS 6 Xposition Yposition Zposition Zrotation "
                       "Xrotation Yrotation\n";
    for (int j = 1; j < 30; ++j)
        text += " JOINT J" + std::to_string(j) + "\n {\n  OFFSET 0 " + std::to_string(j) +
                " 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n";
    text += "  End Site\n  {\n   OFFSET 0 1 0\n  }\n";
    for (int j = 1; j < 30; ++j)
        text += " }\n";
    return text + "}\n";
}

// The file of that many frames, written once per run.
const std::string& BvhFile(int frames, bool shortValues)
{
    static std::map<std::pair<int, bool>, std::string> paths;
    std::string& path = paths[{frames, shortValues}];
    if (!path.empty())
        return path;
    path = (std::filesystem::temp_directory_path() /
            ("motion_bench_" + std::to_string(frames) + (shortValues ? "s" : "") + ".bvh"))
               .string();
    std::ofstream out(path, std::ios::binary);
    out << Skeleton() << "MOTION\nFrames: " << frames << "\nFrame Time: 0.0083333\n";
    std::mt19937 random(1);
    std::uniform_real_distribution<double> angle(-179.0, 179.0);
    char number[32];
    for (int f = 0; f < frames; ++f) {
        std::string line;
        for (int v = 0; v < 6 + 29 * 3; ++v) {
            const double value = angle(random);
            int n = shortValues ? std::snprintf(number, sizeof number, "%.0f ", value)
                                : std::snprintf(number, sizeof number, "%.6g ", value);
            line.append(number, std::size_t(n));
        }
        line.back() = '\n';
        out << line;
    }
    return path;
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool Import(const std::string& path)
{
    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    bool read = false;
    {
        ZuMoxReaderBiovision reader(manager);
        if (reader.FileOpen(path.c_str())) {
            if (ZuStreamOptions* options = reader.GetReadOptions(true)) {
                read = reader.Read(scene, options);
                options->Destroy();
            }
        }
    }
    delete manager;
    return read;
}

void ReadFrames(benchmark::State& state, int frames)
{
    const std::string& path = BvhFile(frames, false);
    for (auto _ : state) {
        if (!Import(path))
            state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(std::filesystem::file_size(path)));
}

void ParseBytes(benchmark::State& state)
{
    const std::string bytes = Bytes(BvhFile(20000, false));
    for (auto _ : state) {
        double sum = 0;
        const char* p = bytes.data();
        const char* end = p + bytes.size();
        while (p < end) {
            double value = 0;
            std::from_chars_result r = std::from_chars(p, end, value);
            if (r.ec == std::errc()) {
                sum += value;
                p = r.ptr;
            } else {
                ++p;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

void BM_BvhShortFile(benchmark::State& state)
{
    const std::string& path = BvhFile(2000, true);
    for (auto _ : state) {
        if (!Import(path))
            state.SkipWithError("read failed");
    }
}
BENCHMARK(BM_BvhShortFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    RegisterRatioCase("bvh_20000", ParseBytes, [](benchmark::State& s) { ReadFrames(s, 20000); });
    RegisterRatioCase("bvh_scale", [](benchmark::State& s) { ReadFrames(s, 20000); },
                      [](benchmark::State& s) { ReadFrames(s, 40000); });
    return RunWithRatios(argc, argv);
}

// C3D files against bare loops over the same bytes, in the same run, with
// the files in the page cache (warm).
//
// The file: 100 markers of float points with 100 analog values per frame,
// 3 % of the points invalid, at 25,000 and 50,000 frames (50 and 100 MB), in
// DEC form and as Intel and MIPS copies.
// - c3d_file: the file layer (header, names, every frame into sample
//   arrays) against a bare loop that reads the bytes and converts every
//   point float from DEC to double into one flat array; c3d_file_intel and
//   c3d_file_mips the same over the copies, against the same DEC loop;
// - c3d_import: the import through the importer into a fresh scene against
//   a plain read of the file's bytes, with the heap the scene holds after it (MB_held);
// - c3d_write_float and c3d_write_integer: 100 marked nodes with keyed
//   translations through the exporter, once, against one fwrite of the
//   bytes it writes, the fastest of five.
// The scale table gives time(2N) / time(N) of each row (at most 2.2).

#include "MarkerBench.h"
#include "ScaleReporter.h"
#include "motion/C3dBuilder.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionKinds.h"
#include "motion/ZuMoxFileVicon.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;
using namespace markerbench;
namespace c3d = c3dtest;

constexpr int kMarkers = 100;
constexpr int kAnalog = 100;
constexpr int kPointBytes = 16;

std::vector<std::string>& Written()
{
    static std::vector<std::string> paths;
    return paths;
}

// The file of that many frames in that form, written once per run.
const std::string& C3dFile(c3d::Format format, int frames)
{
    static std::map<std::pair<int, int>, std::string> paths;
    std::string& path = paths[{format, frames}];
    if (!path.empty())
        return path;
    path = TempPath(std::string("c3d_bench_") + c3d::FormatName(format) + "_" + std::to_string(frames) + ".c3d");
    Written().push_back(path);
    c3d::File file;
    file.format = format;
    c3d::Header& h = file.header;
    h.pointCount = kMarkers;
    h.analogCount = kAnalog;
    h.firstFrame = 1;
    h.lastFrame = frames;
    h.scale = -1.0;
    h.rate = 120.0;
    std::vector<std::string> labels;
    for (int i = 0; i < kMarkers; ++i)
        labels.push_back("Actor:M" + std::to_string(i));
    file.records = {c3d::Group("POINT", 1), c3d::Words(format, 1, "USED", {kMarkers}),
                    c3d::Text(1, "LABELS", labels, 10), c3d::Text(1, "UNITS", {"mm"}, 2),
                    c3d::Text(1, "X_SCREEN", {"+X"}, 2), c3d::Text(1, "Y_SCREEN", {"+Z"}, 2)};
    // The header and the section from the builder; the frames, too many for
    // its recipes, straight from its encoders.
    std::FILE* out = std::fopen(path.c_str(), "wb");
    const std::string head = c3d::Build(file);
    std::fwrite(head.data(), 1, head.size(), out);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> position(-2000.0, 2000.0);
    std::string frame;
    for (int j = 0; j < frames; ++j) {
        frame.clear();
        for (int i = 0; i < kMarkers; ++i) {
            const bool valid = random() % 33 != 0;
            for (double v : {position(random), position(random), position(random), valid ? 0.0 : -1.0})
                frame += c3d::FloatBytes(format, v);
        }
        for (int a = 0; a < kAnalog; ++a)
            frame += c3d::FloatBytes(format, double(a) / 8);
        std::fwrite(frame.data(), 1, frame.size(), out);
    }
    std::fclose(out);
    return path;
}

std::int64_t FileSize(const std::string& path)
{
    return std::int64_t(std::filesystem::file_size(path));
}

std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::vector<unsigned char> bytes(std::size_t(FileSize(path)));
    std::FILE* in = std::fopen(path.c_str(), "rb");
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
    std::fclose(in);
    bytes.resize(got);
    return bytes;
}

void PlainRead(benchmark::State& state, int frames)
{
    const std::string& path = C3dFile(c3d::kDec, frames);
    for (auto _ : state) {
        std::vector<unsigned char> bytes = ReadBytes(path);
        benchmark::DoNotOptimize(bytes.data());
    }
    SetBytes(state, FileSize(path));
}

// DEC F-floating as two little-endian words, the sign's half first; its
// exponent is the IEEE one plus 2.
void BareConversion(benchmark::State& state, int frames)
{
    const std::string& path = C3dFile(c3d::kDec, frames);
    std::vector<double> values;
    for (auto _ : state) {
        const std::vector<unsigned char> bytes = ReadBytes(path);
        values.clear();
        const std::size_t dataAt = std::size_t(bytes[16] | bytes[17] << 8) * 512 - 512;
        const std::size_t frameBytes = kMarkers * kPointBytes + kAnalog * 4;
        for (std::size_t at = dataAt; at + frameBytes <= bytes.size(); at += frameBytes)
            for (std::size_t p = at; p < at + kMarkers * kPointBytes; p += 4) {
                const unsigned char* b = &bytes[p];
                std::uint32_t bits = std::uint32_t(b[1]) << 24 | std::uint32_t(b[0]) << 16 |
                                     std::uint32_t(b[3]) << 8 | b[2];
                bits = ((bits >> 23) & 0xFF) >= 3 ? bits - (2u << 23) : 0;
                values.push_back(std::bit_cast<float>(bits));
            }
        benchmark::DoNotOptimize(values.data());
    }
    SetBytes(state, FileSize(path));
}

void FileLayer(benchmark::State& state, c3d::Format format, int frames)
{
    const std::string& path = C3dFile(format, frames);
    for (auto _ : state) {
        if (!ReadMarkerFile<ZuMoxFileVicon>(path, "rb", ZuTime(ZuTimeTicksPerSecond / 120))) {
            state.SkipWithError("file");
            break;
        }
    }
    SetBytes(state, FileSize(path));
}

std::size_t HeapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void Import(benchmark::State& state, int frames)
{
    const std::string& path = C3dFile(c3d::kDec, frames);
    double held = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        if (!ImportOnce(11, path, [&] { held = double(HeapInUse() - before) / (1 << 20); })) {
            state.SkipWithError("import");
            break;
        }
    }
    state.counters["MB_held"] = held;
    SetBytes(state, FileSize(path));
}

ExportEdit RealFormat(bool floats)
{
    return [=](ZuStreamOptionsMotion& o) { o.SetOption(12, floats ? 1 : 0); };
}

void PlainBytes(benchmark::State& state, bool floats, int frames)
{
    PlainWrite(state, ExportedBytes(13, kMarkers, frames, floats ? "float" : "integer", RealFormat(floats)),
               TempPath("c3d_bench_plain.c3d"));
}

void Export(benchmark::State& state, bool floats, int frames)
{
    ExportScene(state, 13, kMarkers, frames, TempPath("c3d_bench_out.c3d"), RealFormat(floats));
}

}  // namespace

int main(int argc, char** argv)
{
    for (int frames : {25000, 50000}) {
        const std::string n = " n=" + std::to_string(frames);
        RegisterRatioCase("c3d_file" + n, [=](benchmark::State& s) { BareConversion(s, frames); },
                          [=](benchmark::State& s) { FileLayer(s, c3d::kDec, frames); });
        RegisterRatioCase("c3d_file_intel" + n, [=](benchmark::State& s) { BareConversion(s, frames); },
                          [=](benchmark::State& s) { FileLayer(s, c3d::kIntel, frames); });
        RegisterRatioCase("c3d_file_mips" + n, [=](benchmark::State& s) { BareConversion(s, frames); },
                          [=](benchmark::State& s) { FileLayer(s, c3d::kMips, frames); });
        RegisterRatioCase("c3d_import" + n, [=](benchmark::State& s) { PlainRead(s, frames); },
                          [=](benchmark::State& s) { Import(s, frames); });
        for (bool floats : {true, false})
            RegisterOnceCase(std::string(floats ? "c3d_write_float" : "c3d_write_integer") + n,
                             [=](benchmark::State& s) { PlainBytes(s, floats, frames); },
                             [=](benchmark::State& s) { Export(s, floats, frames); });
    }
    ScaleReporter reporter;
    const int status = RunWithReporter(argc, argv, reporter);
    for (const std::string& path : Written())
        std::filesystem::remove(path);
    return status;
}

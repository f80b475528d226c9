// The AOA, BRD, VPM and MOV files against a bare parse of the same bytes, in
// the same run, with the file in the page cache (warm).
//
// The files, each at N and 2N:
// - AOA: 100 markers at 10,000 and 20,000 frames;
// - BRD: 20 sensors at 25,000 and 50,000 frames, the records shuffled;
// - VPM: 20 segments at 10,000 and 20,000 frames;
// - MOV: 20 nodes with every channel at 10,000 and 20,000 rows.
// The baseline reads the file, splits it at blanks, tabs and line ends and
// converts every number with std::from_chars into one flat array.
// - <format>_file: the file layer (for BRD the load into sorted tracks);
// - <format>_import: the import through the importer, filters included
//   (MB/s);
// - <format>_write: the writer through the exporter over the same counts,
//   once, against one fwrite of the bytes it writes (MB/s), the fastest of
//   five.
// The scale table gives time(2N) / time(N) of each row (at most 2.2).

#include "MarkerBench.h"
#include "ScaleReporter.h"
#include "motion/ZuMoxFileAdaptiveOptics.h"
#include "motion/ZuMoxFilePuppeteer.h"
#include "motion/ZuMoxFileWavefrontMov.h"
#include "motion/ZuMoxReaderAscension.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;
using namespace markerbench;

// Generates motion text from fixed seeds and registers timing cases that read it, import it or
// write scenes of the same size. The format table drives everything: main turns each row into
// cases at two sizes, and the row carries the generator and codes those cases need. Reading cases
// get their input from TextFile, which generates a file at the first request and notes its path in
// Written, so that main can delete it after the run. The file-layer readers check how much they
// found, so a short read ends as an error and not as a good time.
constexpr int kAoaMarkers = 100;
constexpr int kBrdSensors = 20;
constexpr int kVpmSegments = 20;
constexpr int kMovNodes = 20;

// One row of the format table. FileLayer and main also branch on the name, so a new format needs
// more than a new row here.
struct Format
{
    // Serves as row label, file extension and key of the file cache, so it must be unique.
    const char* name;
    int reader;
    int writer;
    // Goes to the exporter cases as the node count; it has to match the count the generator writes
    // for both sides to cover like amounts of data.
    int nodes;
    std::string (*text)(int frames);
};

// The fixed seed gives the same text in every run of one build. The three draws are arguments of
// one call, whose evaluation order C++ leaves open, so another compiler may swap the columns.
std::string AoaText(int frames)
{
    std::mt19937 random(1);
    std::uniform_real_distribution<double> position(-2000.0, 2000.0);
    std::string text = "frames = " + std::to_string(frames) + " markers = " + std::to_string(kAoaMarkers) + " Hz = 120\n";
    char line[96];
    for (int j = 0; j < frames * kAoaMarkers; ++j) {
        const int n = std::snprintf(line, sizeof line, "%.5f %.5f %.5f\n", position(random), position(random),
                                    position(random));
        text.append(line, std::size_t(n));
    }
    return text;
}

// Builds all records in frame order first and shuffles them afterwards, so that the loader has to
// restore the order by itself.
std::string BrdText(int frames)
{
    std::mt19937 random(2);
    std::uniform_real_distribution<double> position(-200.0, 200.0);
    std::uniform_real_distribution<double> angle(-M_PI, M_PI);
    std::vector<std::string> lines;
    lines.reserve(std::size_t(frames) * kBrdSensors);
    char line[200];
    for (int f = 0; f < frames; ++f) {
        // The product needs 64 bits: frame 49,999 gives about 5e10 before the division. Frame 121
        // gives 1008333, written below as 1 second and 8333 microseconds.
        const long long microseconds = (long long)f * 1000000 / 120;
        for (int s = 0; s < kBrdSensors; ++s) {
            // Half the angle, because the sine and cosine become the last two of four quaternion
            // values with zeros before them: a rotation about one axis, of unit length up to the
            // rounding to six decimals.
            const double half = angle(random) / 2;
            const int n = std::snprintf(line, sizeof line, "%d\t%d\tP\t%.4f\t%.4f\t%.4f\tQ\t0\t0\t%.6f\t%.6f\t%lld\t%lld\n",
                                        f, s, position(random), position(random), position(random), std::sin(half),
                                        std::cos(half), microseconds / 1000000, microseconds % 1000000);
            lines.emplace_back(line, std::size_t(n));
        }
    }
    std::shuffle(lines.begin(), lines.end(), random);
    std::string text;
    for (const std::string& l : lines)
        text += l;
    return text;
}

// Segments follow one another, each with its own header and all its frames, so a reader meets the
// frame count again before every block of rows.
std::string VpmText(int frames)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> value(-90.0, 90.0);
    std::string text;
    char line[200];
    for (int s = 0; s < kVpmSegments; ++s) {
        text += "Segment:\tS" + std::to_string(s) + "\nFrames:\t" + std::to_string(frames) + "\nFrame Time:\t0.00833333\n"
                "XTRAN\tYTRAN\tZTRAN\tXROT\tYROT\tZROT\tXSCALE\tYSCALE\tZSCALE\n"
                "INCHES\tINCHES\tINCHES\tDEGREES\tDEGREES\tDEGREES\tPERCENT\tPERCENT\tPERCENT\n";
        for (int j = 0; j < frames; ++j) {
            const int n = std::snprintf(line, sizeof line, "%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t100\t100\t100\n",
                                        value(random), value(random), value(random), value(random), value(random),
                                        value(random));
            text.append(line, std::size_t(n));
        }
    }
    return text;
}

// A row is the time and nine values for each node: 1 + 9 * 20 = 181 columns, the number ReadMov
// checks. Each row ends in a tab before the line feed, which must not count as a further column.
std::string MovText(int frames)
{
    std::mt19937 random(4);
    std::uniform_real_distribution<double> value(-90.0, 90.0);
    std::string text;
    char number[32];
    for (int j = 0; j < frames; ++j) {
        int n = std::snprintf(number, sizeof number, "%g\t", j / 120.0);
        text.append(number, std::size_t(n));
        for (int k = 0; k < kMovNodes; ++k) {
            for (int c = 0; c < 6; ++c) {
                n = std::snprintf(number, sizeof number, "%.4f\t", value(random));
                text.append(number, std::size_t(n));
            }
            text += "1\t1\t1\t";
        }
        text += "\n";
    }
    return text;
}

// Static storage matters: the cases main registers hold references to these rows.
const Format kFormats[] = {
    {"aoa", 12, 14, kAoaMarkers, AoaText},
    {"brd", 16, 18, kBrdSensors, BrdText},
    {"vpm", 14, 16, kVpmSegments, VpmText},
    {"mov", 15, 17, kMovNodes, MovText},
};

std::vector<std::string>& Written()
{
    static std::vector<std::string> paths;
    return paths;
}

// The file of that format and size, written once per run.
const std::string& TextFile(const Format& format, int frames)
{
    // References into a std::map survive later insertions, so callers may keep the returned path
    // while other files are added.
    static std::map<std::pair<std::string, int>, std::string> paths;
    std::string& path = paths[{format.name, frames}];
    // An empty path marks an entry just inserted by the lookup above, whose file is still to be
    // made.
    if (!path.empty())
        return path;
    path = TempPath(std::string("motion_text_bench_") + std::to_string(frames) + "." + format.name);
    Written().push_back(path);
    const std::string text = format.text(frames);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    return path;
}

bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Getting the path before the loop keeps the generation of the file out of the timing; reading the
// file is inside it.
void BareParse(benchmark::State& state, const Format& format, int frames)
{
    const std::string& path = TextFile(format, frames);
    std::vector<double> values;
    for (auto _ : state) {
        const std::string bytes = ReadText(path);
        // Clearing keeps the capacity, so iterations after the first do not pay for growing the
        // array.
        values.clear();
        const char* p = bytes.data();
        const char* end = p + bytes.size();
        while (p < end) {
            while (p < end && IsSeparator(*p))
                ++p;
            const char* word = p;
            while (p < end && !IsSeparator(*p))
                ++p;
            double value = 0;
            // Words that do not start with a number are dropped: of "frames = 10000" only 10000 is
            // kept. The word is empty when the file ends in separators.
            if (word < p && std::from_chars(word, p, value).ec == std::errc())
                values.push_back(value);
        }
        benchmark::DoNotOptimize(values.data());
    }
    SetBytes(state, path);
}

bool ReadBrd(const std::string& path)
{
    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    bool ok;
    {
        // The inner block destroys the reader before the manager it was made with is deleted.
        ZuMoxReaderAscension reader(manager);
        ok = reader.FileOpen(path.c_str()) && reader.Load() && reader.GetTracks().size() == kBrdSensors;
    }
    delete manager;
    return ok;
}

// The header loop ends at the first header that cannot be read, whether at the end of the file or
// earlier; the segment count at the end tells the two apart.
bool ReadVpm(const std::string& path)
{
    ZuMoxFilePuppeteer file(false);
    if (!file.Open(path.c_str(), "r"))
        return false;
    std::vector<ZugeTVector> values;
    ZuString name;
    int frames = 0;
    double frameTime = 0;
    int segments = 0;
    for (bool first = true; file.ReadSegmentHeader(name, frames, frameTime, first); first = false) {
        if (!file.SkipColumnHeaders())
            return false;
        // One segment's values at a time, as the reader keys them.
        values.clear();
        // Three vectors are kept per frame, so a segment of 10,000 frames leaves 30,000 entries.
        ZugeTVector t, r, s;
        for (int j = 0; j < frames; ++j) {
            if (!file.ReadFrame(t, r, s))
                return false;
            values.push_back(t);
            values.push_back(r);
            values.push_back(s);
        }
        ++segments;
    }
    return segments == kVpmSegments;
}

// Both counts are taken before any row is read, since they size one flat array: at 20,000 rows 181
// * 20,000 = 3,620,000 doubles. Row j starts at j * columns.
bool ReadMov(const std::string& path)
{
    ZuMoxFileWavefrontMov file(false);
    int columns = 0, lines = 0;
    if (!file.Open(path.c_str(), "r") || !file.CountColumns(&columns) || !file.CountLines(&lines))
        return false;
    std::vector<double> rows(std::size_t(columns) * std::size_t(lines));
    for (int j = 0; j < lines; ++j)
        if (!file.ReadRow(&rows[std::size_t(j) * std::size_t(columns)], columns, j == 0))
            return false;
    return columns == 1 + 9 * kMovNodes;
}

void FileLayer(benchmark::State& state, const Format& format, int frames)
{
    const std::string& path = TextFile(format, frames);
    const std::string name = format.name;
    for (auto _ : state) {
        bool ok = false;
        // The period is a 120th of a second, matching the "Hz = 120" that AoaText writes.
        if (name == "aoa")
            ok = ReadMarkerFile<ZuMoxFileAdaptiveOptics>(path, "r", ZuTime(ZuTimeTicksPerSecond / 120));
        else if (name == "brd")
            ok = ReadBrd(path);
        else if (name == "vpm")
            ok = ReadVpm(path);
        else
            ok = ReadMov(path);
        if (!ok) {
            state.SkipWithError("file");
            // SkipWithError does not leave the loop by itself.
            break;
        }
    }
    SetBytes(state, path);
}

void Export(benchmark::State& state, const Format& format, int frames)
{
    ExportScene(state, format.writer, format.nodes, frames, TempPath(std::string("motion_text_bench_out.") + format.name));
}

}  // namespace

int main(int argc, char** argv)
{
    for (const Format& format : kFormats) {
        // BRD has one line per sensor and frame, so its base size is 25,000 * 20 = 500,000 lines.
        const int base = std::string(format.name) == "brd" ? 25000 : 10000;
        for (int frames : {base, 2 * base}) {
            const std::string n = " n=" + std::to_string(frames);
            const std::string row = format.name;
            // The row is captured by reference because it outlives the run, the frame count by
            // value because the loop variable does not.
            RegisterRatioCase(row + "_file" + n, [&format, frames](benchmark::State& s) { BareParse(s, format, frames); },
                              [&format, frames](benchmark::State& s) { FileLayer(s, format, frames); });
            RegisterRatioCase(row + "_import" + n,
                              [&format, frames](benchmark::State& s) { BareParse(s, format, frames); },
                              [&format, frames](benchmark::State& s) {
                                  ImportFile(s, format.reader, TextFile(format, frames));
                              });
            RegisterOnceCase(row + "_write" + n,
                             [&format, frames](benchmark::State& s) {
                                 // Takes the same writer, node count and frames as Export, so that
                                 // both sides write the same amount.
                                 PlainWrite(s, ExportedBytes(format.writer, format.nodes, frames),
                                            TempPath(std::string("motion_text_bench_plain.") + format.name));
                             },
                             [&format, frames](benchmark::State& s) { Export(s, format, frames); });
        }
    }
    ScaleReporter reporter;
    const int status = RunWithReporter(argc, argv, reporter);
    // Only after the run, as the cases of one format and size share a file. Files of cases that
    // did not run were never made and are not listed.
    for (const std::string& path : Written())
        std::filesystem::remove(path);
    return status;
}

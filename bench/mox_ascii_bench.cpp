// Reading ascii field files against a plain pass over the same bytes, both
// timed in the same iterations with the file in the page cache (warm).
//
// BM_AsciiFieldFileReadRatio: about 30 MB, 2000 blocks side by side, each
// with a few named fields and a wrapped array of 1000 doubles.
// - baseline: the file read in 4 MiB chunks through a bottom ZuChainedFile,
//   every number in it converted with std::from_chars;
// - ours: ZuMox opens the file and its section, enters every block, finds its
//   fields and reads every value as a double.
//
// BM_AsciiDeepNestingReadRatio: 190 "Channel" blocks nested in each other,
// each with 100 "Default" fields before its nested block (about 240 MB, the
// writer's indentation and wrapping growing with the depth). Each block's
// list passes over the blocks nested in it, so this measures that nested
// bytes are not scanned again at every level.
// - baseline: the file read in 4 MiB chunks, its line feeds counted;
// - ours: ZuMox opens the file and its section and enters every block,
//   counting the fields of each.
//
// Counters: ours_MBps and ratio = ours time / baseline time.

#include "FieldFileBench.h"
#include "RatioReporter.h"
#include "io/ZuMox.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace {

using moxsdk_2005_08_beta1::ZuMox;

constexpr int kBlocks = 2000;
constexpr int kValues = 1000;
constexpr int kChunk = 4 << 20;

BenchFieldFile& File()
{
    static BenchFieldFile file("blocks.mox", false, [](ZuMox& mox) {
        for (int b = 0; b < kBlocks; ++b) {
            mox.OpenTypedFieldBlock("Model", "Model::Part", "Mesh");
            mox.WriteIntField("Version", 232);
            mox.BeginField("Lcl Translation");
            mox.WriteValueDouble(b * 0.25);
            mox.WriteValueDouble(-1.5);
            mox.WriteValueDouble(1e-3 * b);
            mox.EndField();
            mox.BeginField("Vertices");
            for (int i = 0; i < kValues; ++i)
                mox.WriteValueDouble(b + i * 1.0009765625);
            mox.EndField();
            mox.EndFieldBlock();
        }
    });
    return file;
}

// Every number of the bytes, converted; the last one's sum.
double ParseNumbers(const char* p, const char* end, double* sum)
{
    double last = 0;
    while (p < end) {
        if ((*p >= '0' && *p <= '9') || *p == '-') {
            double value = 0;
            std::from_chars_result result = std::from_chars(p, end, value);
            if (result.ec == std::errc()) {
                *sum += value;
                last = value;
                p = result.ptr;
                continue;
            }
        }
        ++p;
    }
    return last;
}

void BM_AsciiFieldFileReadRatio(benchmark::State& state)
{
    BenchFieldFile& file = File();
    std::vector<char> chunk(kChunk);
    std::vector<double> values(kValues);
    auto plain = [&]() -> std::string {
        // Numbers cut at a chunk's end are parsed in two pieces: close enough for a baseline.
        double sum = 0;
        bool read = ReadInChunks(file.path, chunk,
                                 [&sum](const char* data, int count) { ParseNumbers(data, data + count, &sum); });
        benchmark::DoNotOptimize(sum);
        return read ? "" : "open failed";
    };
    auto ours = [&]() -> std::string {
        ZuMox mox;
        if (!mox.FileOpen(file.path.c_str(), false, true, nullptr))
            return mox.GetErrorText();
        double sum = 0;
        int blocks = 0;
        while (mox.FindField("Model")) {
            if (mox.EnterFieldBlock()) {
                sum += mox.ReadFieldInt("Version", 0);
                double translation[3];
                mox.ReadFieldDoubleArray("Lcl Translation", translation, nullptr, 3);
                if (mox.FindField("Vertices")) {
                    int count = mox.GetFieldValueCount();
                    if (count > kValues)
                        count = kValues;
                    mox.ReadValueDoubles(values.data(), count);
                    sum += values[count - 1] + translation[0];
                    mox.EndReadField();
                }
                mox.LeaveFieldBlock();
            }
            mox.EndReadField();
            ++blocks;
        }
        mox.FileClose();
        benchmark::DoNotOptimize(sum);
        return blocks == kBlocks ? "" : "blocks missing";
    };
    RunAgainstBaseline(state, file, plain, ours);
}

BENCHMARK(BM_AsciiFieldFileReadRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(1);

constexpr int kDepth = 190;
constexpr int kDefaults = 100;

BenchFieldFile& DeepFile()
{
    static BenchFieldFile file("deep.mox", false, [](ZuMox& mox) {
        for (int d = 0; d < kDepth; ++d) {
            mox.BeginField("Channel");
            mox.WriteValueString("n");
            mox.OpenFieldBlock();
            for (int p = 0; p < kDefaults; ++p) {
                mox.BeginField("Default");
                mox.WriteValueDouble(p);
                mox.EndField();
            }
        }
        for (int d = 0; d < kDepth; ++d) {
            mox.CloseFieldBlock();
            mox.EndField();
        }
    });
    return file;
}

// Blocks entered below the current one, every one holding all its fields.
int EnterChannels(ZuMox& mox)
{
    int entered = 0;
    while (mox.FindField("Channel")) {
        if (mox.EnterFieldBlock()) {
            if (mox.GetFieldInstanceCount("Default") == kDefaults)
                entered += 1 + EnterChannels(mox);
            mox.LeaveFieldBlock();
        }
        mox.EndReadField();
    }
    return entered;
}

void BM_AsciiDeepNestingReadRatio(benchmark::State& state)
{
    BenchFieldFile& file = DeepFile();
    std::vector<char> chunk(kChunk);
    auto plain = [&]() -> std::string {
        long lines = 0;
        bool read = ReadInChunks(file.path, chunk, [&lines](const char* data, int count) {
            for (const char* end = data + count;
                 (data = static_cast<const char*>(std::memchr(data, '\n', std::size_t(end - data)))); ++data)
                ++lines;
        });
        benchmark::DoNotOptimize(lines);
        return read ? "" : "open failed";
    };
    auto ours = [&]() -> std::string {
        ZuMox mox;
        if (!mox.FileOpen(file.path.c_str(), false, true, nullptr))
            return mox.GetErrorText();
        int entered = EnterChannels(mox);
        mox.FileClose();
        return entered == kDepth ? "" : "blocks missing";
    };
    RunAgainstBaseline(state, file, plain, ours);
}

BENCHMARK(BM_AsciiDeepNestingReadRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(1);

}  // namespace

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv);
}

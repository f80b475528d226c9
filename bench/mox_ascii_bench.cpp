// Reading an ascii field file of about 30 MB (2000 nested blocks, each with
// a few named fields and a wrapped array of 1000 doubles) against a plain
// parse of the same bytes, both timed in the same iterations with the file in
// the page cache (warm):
// - baseline: the file read in 4 MiB chunks through a bottom ZuChainedFile,
//   every number in it converted with std::from_chars;
// - ours: ZuMox opens the file and its section, enters every block, finds its
//   fields and reads every value as a double.
// Counters: ours_MBps and ratio = ours time / baseline time.

#include "FieldFileBench.h"
#include "base/ZuChainedFile.h"
#include "io/ZuMox.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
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

using Clock = std::chrono::steady_clock;

void BM_AsciiFieldFileReadRatio(benchmark::State& state)
{
    BenchFieldFile& file = File();
    if (file.size == 0) {
        state.SkipWithError("no file");
        return;
    }
    std::vector<char> chunk(kChunk + 1);
    std::vector<double> values(kValues);
    Clock::duration ours{}, plain{};
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        {
            ZuChainedFile bottom(0, nullptr, 0, true);
            if (!bottom.Open(file.path.c_str(), "rb")) {
                state.SkipWithError("open failed");
                return;
            }
            // Numbers cut at a chunk's end are parsed in two pieces: close enough for a baseline.
            double sum = 0;
            for (int n; (n = bottom.Read(chunk.data(), kChunk)) > 0;)
                ParseNumbers(chunk.data(), chunk.data() + n, &sum);
            benchmark::DoNotOptimize(sum);
            bottom.Close();
        }
        Clock::time_point t1 = Clock::now();
        double sum = 0;
        int blocks = 0;
        {
            ZuMox mox;
            if (!mox.FileOpen(file.path.c_str(), false, true, nullptr)) {
                state.SkipWithError(mox.GetErrorText());
                return;
            }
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
        }
        benchmark::DoNotOptimize(sum);
        Clock::time_point t2 = Clock::now();
        if (blocks != kBlocks) {
            state.SkipWithError("blocks missing");
            return;
        }
        plain += t1 - t0;
        ours += t2 - t1;
    }
    ReportRatio(state, ours, plain, file.size);
}

BENCHMARK(BM_AsciiFieldFileReadRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// Reading a binary field file of about 200 MB, almost all of it large arrays
// of doubles, against a plain read of the same bytes, both timed in the same
// iterations with the file in the page cache (warm):
// - baseline: the file read in 4 MiB chunks through a bottom ZuChainedFile;
// - ours: ZuMox opens the file and its section, finds every field and reads
//   every value into an array.
// Counters: ours_MBps (target: at least 1000) and ratio = ours time / baseline time.

#include "FieldFileBench.h"
#include "base/ZuChainedFile.h"
#include "io/ZuMox.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using moxsdk_2005_08_beta1::ZuMox;

constexpr int kArrays = 20;
constexpr int kValues = 1150000;  // 9 bytes each: about 10 MB per array
constexpr int kChunk = 4 << 20;

BenchFieldFile& File()
{
    static BenchFieldFile file("arrays.mox", true, [](ZuMox& mox) {
        mox.WriteStringField("Name", "Arrays");
        for (int a = 0; a < kArrays; ++a) {
            mox.BeginField("Array");
            for (int i = 0; i < kValues; ++i)
                mox.WriteValueDouble(a + i * 1e-3);
            mox.EndField();
        }
    });
    return file;
}

using Clock = std::chrono::steady_clock;

void BM_FieldFileReadRatio(benchmark::State& state)
{
    BenchFieldFile& file = File();
    if (file.size == 0) {
        state.SkipWithError("no file");
        return;
    }
    std::vector<char> chunk(kChunk);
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
            std::int64_t total = 0;
            for (int n; (n = bottom.Read(chunk.data(), kChunk)) > 0;)
                total += n;
            benchmark::DoNotOptimize(total);
            bottom.Close();
        }
        Clock::time_point t1 = Clock::now();
        double sum = 0;
        int arrays = 0;
        {
            ZuMox mox;
            if (!mox.FileOpen(file.path.c_str(), false, true, nullptr)) {
                state.SkipWithError(mox.GetErrorText());
                return;
            }
            while (mox.FindField("Array")) {
                int count = mox.GetFieldValueCount();
                if (count > kValues)
                    count = kValues;
                mox.ReadValueDoubles(values.data(), count);
                sum += values[count - 1];
                mox.EndReadField();
                ++arrays;
            }
            mox.FileClose();
        }
        benchmark::DoNotOptimize(sum);
        Clock::time_point t2 = Clock::now();
        if (arrays != kArrays) {
            state.SkipWithError("arrays missing");
            return;
        }
        plain += t1 - t0;
        ours += t2 - t1;
    }
    ReportRatio(state, ours, plain, file.size);
}

BENCHMARK(BM_FieldFileReadRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// Reading a binary field file of about 200 MB, almost all of it large arrays
// of doubles, against a plain read of the same bytes, both timed in the same
// iterations with the file in the page cache (warm):
// - baseline: the file read in 4 MiB chunks through a bottom ZuChainedFile;
// - ours: ZuMox opens the file and its section, finds every field and reads
//   every value into an array.
// Counters: ours_MBps (target: at least 1000) and ratio = ours time / baseline time.

#include "FieldFileBench.h"
#include "RatioReporter.h"
#include "io/ZuMox.h"

#include <benchmark/benchmark.h>

#include <cstdint>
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

void BM_FieldFileReadRatio(benchmark::State& state)
{
    BenchFieldFile& file = File();
    std::vector<char> chunk(kChunk);
    std::vector<double> values(kValues);
    auto plain = [&]() -> std::string {
        std::int64_t total = 0;
        bool read = ReadInChunks(file.path, chunk, [&total](const char*, int count) { total += count; });
        benchmark::DoNotOptimize(total);
        return read ? "" : "open failed";
    };
    auto ours = [&]() -> std::string {
        ZuMox mox;
        if (!mox.FileOpen(file.path.c_str(), false, true, nullptr))
            return mox.GetErrorText();
        double sum = 0;
        int arrays = 0;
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
        benchmark::DoNotOptimize(sum);
        return arrays == kArrays ? "" : "arrays missing";
    };
    RunAgainstBaseline(state, file, plain, ours);
}

BENCHMARK(BM_FieldFileReadRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(1);

}  // namespace

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv);
}

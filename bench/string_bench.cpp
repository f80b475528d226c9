// Append cost of ZuString against std::string, building the same text from
// 8-byte pieces. ZuString sizes every buffer exactly, so beyond the 62 inline
// bytes each append allocates and copies; std::string grows geometrically.
// BM_AppendRatio times both in the same iterations and reports
// ratio = ZuString time / std::string time.

#include "RatioReporter.h"

#include "base/ZuString.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

constexpr char kPiece[] = "piece-8b";
constexpr int kPieceLen = 8;

void BuildZu(int length)
{
    ZuString s;
    for (int n = 0; n < length; n += kPieceLen)
        s.AppendBuffer(kPieceLen, kPiece);
    benchmark::DoNotOptimize(s.Buffer());
}

void BuildStd(int length)
{
    std::string s;
    for (int n = 0; n < length; n += kPieceLen)
        s.append(kPiece, kPieceLen);
    benchmark::DoNotOptimize(s.data());
}

void BM_AppendZuString(benchmark::State& state)
{
    for (auto _ : state)
        BuildZu(int(state.range(0)));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_AppendStdString(benchmark::State& state)
{
    for (auto _ : state)
        BuildStd(int(state.range(0)));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_AppendRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const int length = int(state.range(0));
    Clock::duration zu{}, standard{};
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        BuildZu(length);
        Clock::time_point t1 = Clock::now();
        BuildStd(length);
        Clock::time_point t2 = Clock::now();
        zu += t1 - t0;
        standard += t2 - t1;
    }
    const double iterations = double(state.iterations());
    state.counters["zu_ns"] = std::chrono::duration<double, std::nano>(zu).count() / iterations;
    state.counters["std_ns"] = std::chrono::duration<double, std::nano>(standard).count() / iterations;
    state.counters["ratio"] = standard.count() > 0 ? double(zu.count()) / double(standard.count()) : 0.0;
}

// 56 bytes stay inline; the longer texts live on the heap.
void Lengths(benchmark::internal::Benchmark* b)
{
    for (int length : {56, 256, 1024, 4096})
        b->Arg(length);
}

BENCHMARK(BM_AppendZuString)->Apply(Lengths);
BENCHMARK(BM_AppendStdString)->Apply(Lengths);
BENCHMARK(BM_AppendRatio)->Apply(Lengths);

} // namespace

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv);
}

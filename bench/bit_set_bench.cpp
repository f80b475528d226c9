// Identifier sets against std::vector<bool> doing the same work: handing out
// the first free identifier with churn (a forward scan in both); copying a
// dense set and only reading the copy (a shared table for ZuBitSet, a whole
// copy for the vector); and copying a sparse set of many segments to change
// one bit, where the private table touches every segment's share count.

#include "RatioReporter.h"

#include "objects/ZuBitSet.h"

#include <string>
#include <vector>

namespace {

int FirstFree(std::vector<bool>& bits)
{
    for (size_t i = 0; i < bits.size(); ++i)
        if (!bits[i])
            return int(i);
    bits.push_back(false);
    return int(bits.size() - 1);
}

// n identifiers taken, every third given back, as many taken again.
void ChurnVector(benchmark::State& state, int n)
{
    for (auto _ : state) {
        std::vector<bool> bits;
        for (int i = 0; i < n; ++i)
            bits[FirstFree(bits)] = true;
        for (int i = 0; i < n; i += 3)
            bits[i] = false;
        for (int i = 0; i < n; i += 3)
            bits[FirstFree(bits)] = true;
        benchmark::DoNotOptimize(bits);
    }
}

void ChurnBitSet(benchmark::State& state, int n)
{
    for (auto _ : state) {
        ZuBitSet bits;
        for (int i = 0; i < n; ++i)
            bits.SetBit(bits.AllocateFirstFree());
        for (int i = 0; i < n; i += 3)
            bits.ClearBit(i);
        for (int i = 0; i < n; i += 3)
            bits.SetBit(bits.AllocateFirstFree());
        benchmark::DoNotOptimize(bits.GetBitCount());
    }
}

void CopyAndWriteVector(benchmark::State& state, int n)
{
    std::vector<bool> original(size_t(n), false);
    for (int i = 0; i < n; i += 1024)
        original[size_t(i)] = true;
    for (auto _ : state) {
        std::vector<bool> copy = original;
        copy[size_t(n / 2 / 1024 * 1024)] = false;
        benchmark::DoNotOptimize(copy);
    }
}

void CopyAndWriteBitSet(benchmark::State& state, int n)
{
    ZuBitSet original;
    // One bit in 1024: many segments, of which the write copies one.
    for (int i = 0; i < n; i += 1024)
        original.SetBit(i);
    for (auto _ : state) {
        ZuBitSet copy = original;
        copy.ClearBit((n / 2) / 1024 * 1024);
        benchmark::DoNotOptimize(copy.GetSegmentCount());
    }
}

// Dense identifiers copied and only read: the copy shares the table.
void CopyAndReadVector(benchmark::State& state, int n)
{
    std::vector<bool> original(size_t(n), true);
    for (auto _ : state) {
        std::vector<bool> copy = original;
        benchmark::DoNotOptimize(copy[size_t(n) - 1]);
    }
}

void CopyAndReadBitSet(benchmark::State& state, int n)
{
    ZuBitSet original;
    for (int i = 0; i < n; ++i)
        original.SetBit(i);
    for (auto _ : state) {
        ZuBitSet copy = original;
        benchmark::DoNotOptimize(copy.IsBitSet(n - 1));
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (int n : {100, 2000}) {
        RegisterRatioCase(
            "first free with churn n=" + std::to_string(n), [n](benchmark::State& s) { ChurnVector(s, n); },
            [n](benchmark::State& s) { ChurnBitSet(s, n); });
    }
    RegisterRatioCase(
        "copy, write one bit n=1000000", [](benchmark::State& s) { CopyAndWriteVector(s, 1000000); },
        [](benchmark::State& s) { CopyAndWriteBitSet(s, 1000000); });
    RegisterRatioCase(
        "copy, read dense n=1000000", [](benchmark::State& s) { CopyAndReadVector(s, 1000000); },
        [](benchmark::State& s) { CopyAndReadBitSet(s, 1000000); });
    return RunWithRatios(argc, argv);
}

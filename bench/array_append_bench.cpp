// Appending items one at a time: ZuArrayTemplate::Add, which grows by one
// block per overflow, against std::vector::push_back, which doubles.

#include "RatioReporter.h"

#include "base/ZuArrayTemplate.h"

#include <string>
#include <vector>

namespace {

template <class T>
T Item(int i)
{
    // Pointers get distinct non-null values, 8 for i = 0 and 24 for i = 2, which are stored but
    // never dereferenced.
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<T>(static_cast<uintptr_t>(i + 1) * 8);
    else
        return static_cast<T>(i);
}

template <class T>
void AppendToVector(benchmark::State& state, int n)
{
    for (auto _ : state) {
        // Built afresh in each pass with nothing reserved, so the time includes every reallocation
        // and the final release.
        std::vector<T> items;
        for (int i = 0; i < n; ++i)
            items.push_back(Item<T>(i));
        // Together these two calls keep the compiler from dropping the stores, as nothing else
        // reads the items.
        benchmark::DoNotOptimize(items.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

template <class T>
void AppendToArray(benchmark::State& state, int n, int blockSize)
{
    for (auto _ : state) {
        ZuArrayTemplate<T> items(blockSize);
        for (int i = 0; i < n; ++i)
            items.Add(Item<T>(i));
        benchmark::DoNotOptimize(items.GetArray());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

template <class T>
void RegisterCase(const char* type, int n, int blockSize)
{
    // The block size belongs in the name because the reporter keys its pairs by it: the two int
    // cases at 100000 would otherwise merge.
    std::string name = std::string("append ") + type + " n=" + std::to_string(n) + " block=" + std::to_string(blockSize);
    // Captured by value, as the lambdas run after this function has returned.
    RegisterRatioCase(
        name, [n](benchmark::State& s) { AppendToVector<T>(s, n); },
        [n, blockSize](benchmark::State& s) { AppendToArray<T>(s, n, blockSize); });
}

} // namespace

int main(int argc, char** argv)
{
    for (int n : {100, 10000, 100000}) {
        RegisterCase<int>("int", n, 16);
        RegisterCase<void*>("pointer", n, 16);
    }
    // With 1024 a block, 100000 items need about 98 blocks instead of 6250 at 16.
    RegisterCase<int>("int", 100000, 1024);
    return RunWithRatios(argc, argv);
}

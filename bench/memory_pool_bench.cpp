// Allocation and release of small blocks through the default pool against
// the C heap. A kept block costs a list pop and push under the pool's lock
// and no heap call; the heap keeps its own per-thread caches.

#include "RatioReporter.h"

#include "base/ZuMemoryReusePool.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Holds a batch of blocks at once so that both sides reuse released memory.
constexpr int kBatch = 256;

void HeapBlocks(benchmark::State& state, size_t size)
{
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (void*& block : blocks)
            block = std::malloc(size);
        benchmark::DoNotOptimize(blocks.data());
        for (void* block : blocks)
            std::free(block);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void PoolBlocks(benchmark::State& state, size_t size)
{
    ZuMemoryReusePool& pool = *ZuMemoryReusePool::GetDefaultPool();
    ZuMemoryReusePool::ZuXAllocStd heap;
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (void*& block : blocks)
            block = pool.Alloc(heap, size);
        benchmark::DoNotOptimize(blocks.data());
        for (void* block : blocks)
            pool.Free(heap, block);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

} // namespace

int main(int argc, char** argv)
{
    ZuMemoryReusePool::CreatePoolList();
    for (size_t size : {16, 120, 1000}) {
        RegisterRatioCase(
            "alloc+free " + std::to_string(size) + " bytes", [size](benchmark::State& s) { HeapBlocks(s, size); },
            [size](benchmark::State& s) { PoolBlocks(s, size); });
    }
    int result = RunWithRatios(argc, argv);
    ZuMemoryReusePool::DestroyAllPools();
    return result;
}

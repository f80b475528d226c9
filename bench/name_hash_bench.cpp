// Names of an entity's members: ZuNameHashTable against std::unordered_map
// with the same case folding, storing distinct names and then looking every
// one of them up. The table sums characters into 1024 buckets, as an entity's
// does; the map hashes whole strings.

#include "NoCaseKeys.h"
#include "RatioReporter.h"

#include "objects/ZuNameHashTable.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Multiplying by the prime 7919 modulo n visits each number below n once, as long as n is no
// multiple of 7919, so the names are distinct but out of numeric order: for n = 1000 the first
// suffixes are 0, 919, 838. The product must fit an int, which holds up to an n of about 271000.
std::vector<std::string> Names(int n)
{
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back("Model::Character_Bone" + std::to_string(i * 7919 % n));
    return names;
}

void StoreInMap(benchmark::State& state, const std::vector<std::string>& names)
{
    for (auto _ : state) {
        // Built anew in each iteration, so construction, growth and destruction are timed along
        // with the insertions.
        NoCaseMap map;
        for (const std::string& name : names)
            map.emplace(name, &map);
        benchmark::DoNotOptimize(map.size());
    }
    // One iteration stores the whole list, so the rate is per name.
    state.SetItemsProcessed(state.iterations() * names.size());
}

void StoreInTable(benchmark::State& state, const std::vector<std::string>& names)
{
    for (auto _ : state) {
        ZuNameHashTable table(10, 64);
        for (const std::string& name : names)
            benchmark::DoNotOptimize(table.MakeUnique(name.c_str(), &table));
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}

void LookUpInMap(benchmark::State& state, const std::vector<std::string>& names)
{
    // Filled before the timed loop, so only the finds count; each one is a hit.
    NoCaseMap map;
    for (const std::string& name : names)
        map.emplace(name, &map);
    for (auto _ : state)
        for (const std::string& name : names)
            benchmark::DoNotOptimize(map.find(name));
    state.SetItemsProcessed(state.iterations() * names.size());
}

void LookUpInTable(benchmark::State& state, const std::vector<std::string>& names)
{
    // Filled outside the timing, as in LookUpInMap, and queried in insertion order.
    ZuNameHashTable table(10, 64);
    for (const std::string& name : names)
        table.MakeUnique(name.c_str(), &table);
    for (auto _ : state)
        for (const std::string& name : names)
            benchmark::DoNotOptimize(table.Lookup(name.c_str()));
    state.SetItemsProcessed(state.iterations() * names.size());
}

} // namespace

int main(int argc, char** argv)
{
    static std::vector<std::vector<std::string>> workloads;
    // The lambdas below keep references to the elements, so the vector must not reallocate: raise
    // this count when adding sizes.
    workloads.reserve(2);
    for (int n : {1000, 10000}) {
        const std::vector<std::string>& names = workloads.emplace_back(Names(n));
        std::string size = " n=" + std::to_string(n);
        // The map goes first and the table second, in both cases.
        RegisterRatioCase(
            "store" + size, [&names](benchmark::State& s) { StoreInMap(s, names); },
            [&names](benchmark::State& s) { StoreInTable(s, names); });
        RegisterRatioCase(
            "look up" + size, [&names](benchmark::State& s) { LookUpInMap(s, names); },
            [&names](benchmark::State& s) { LookUpInTable(s, names); });
    }
    return RunWithRatios(argc, argv);
}

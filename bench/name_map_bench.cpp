// Interleaved additions and lookups: ZuNameMap, which looks up what it has
// not merged yet through an index of its tail, against std::map, which keeps
// its order as it goes. Both compare keys without regard to ASCII case and
// own copies of them.

#include "NoCaseKeys.h"
#include "RatioReporter.h"

#include "base/ZuNameMap.h"

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Keys in random order, and for step i the index of an earlier key to look up.
struct Workload
{
    std::vector<std::string> keys;
    std::vector<int> lookups;

    explicit Workload(int n)
    {
        std::mt19937 random(12345);
        for (int i = 0; i < n; ++i)
            keys.push_back("Model::node_" + std::to_string(i));
        std::shuffle(keys.begin(), keys.end(), random);
        for (int i = 0; i < n; ++i)
            lookups.push_back(std::uniform_int_distribution<int>(0, i)(random));
    }
};

void AddAndFindInStdMap(benchmark::State& state, const Workload& work)
{
    for (auto _ : state) {
        std::map<std::string, void*, NoCaseLess> map;
        for (size_t i = 0; i < work.keys.size(); ++i) {
            map.emplace(work.keys[i], &map);
            benchmark::DoNotOptimize(map.find(work.keys[work.lookups[i]]));
        }
    }
    state.SetItemsProcessed(state.iterations() * work.keys.size());
}

void AddAndFindInNameMap(benchmark::State& state, const Workload& work)
{
    for (auto _ : state) {
        ZuNameMap map;
        for (size_t i = 0; i < work.keys.size(); ++i) {
            map.Add(work.keys[i].c_str(), &map);
            benchmark::DoNotOptimize(map.Find(work.keys[work.lookups[i]].c_str()));
        }
    }
    state.SetItemsProcessed(state.iterations() * work.keys.size());
}

} // namespace

int main(int argc, char** argv)
{
    static std::vector<Workload> workloads;
    workloads.reserve(3);
    for (int n : {20, 200, 2000}) {
        const Workload& work = workloads.emplace_back(n);
        RegisterRatioCase(
            "add+find n=" + std::to_string(n), [&work](benchmark::State& s) { AddAndFindInStdMap(s, work); },
            [&work](benchmark::State& s) { AddAndFindInNameMap(s, work); });
    }
    return RunWithRatios(argc, argv);
}

// The host mirror of the first import step over host scenes of 10,000 and
// 20,000 nodes, a third of them exact duplicates and a third case-only
// variants of other names: mirror nodes, both encoding passes, the
// host-name map and the names committed. The baseline creates as many
// scene nodes through a library manager and destroys it again. Also the
// mirror at 20,000 over 10,000.

#include "RatioReporter.h"

#include "platform/hostsdk/Inspection.h"
#include "plugin/MoxMaxImport.h"
#include "scene/ZuMoxSdkManager.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;

// Per three nodes: a name, the same name again, and the name upper-cased.
std::vector<std::string> HostNames(int count)
{
    std::vector<std::string> names;
    names.reserve(std::size_t(count));
    char text[40];
    for (int i = 0; int(names.size()) < count; ++i) {
        std::snprintf(text, sizeof text, "Bone%06d", i);
        names.push_back(text);
        names.push_back(text);
        std::snprintf(text, sizeof text, "BONE%06d", i);
        names.push_back(text);
    }
    names.resize(std::size_t(count));
    return names;
}

// The host scene of that size under the root; loaded once per size.
void LoadHostScene(int count)
{
    static int loaded = 0;
    if (loaded == count)
        return;
    sbhost::Reset();
    std::string text;
    std::vector<std::string> names = HostNames(count);
    for (int i = 0; i < count; ++i) {
        text += "node \"" + names[std::size_t(i)] + "\"\n";
    }
    std::string error;
    if (!sbhost::LoadHostSceneText(text, "bench", &error))
        std::fprintf(stderr, "host scene: %s\n", error.c_str());
    loaded = count;
}

void CreateNodes(benchmark::State& state, int count)
{
    std::vector<std::string> names = HostNames(count);
    for (auto _ : state) {
        std::unique_ptr<ZuMoxSdkManager> manager(ZuMoxSdkManager::Create());
        for (const std::string& name : names)
            benchmark::DoNotOptimize(manager->CreateNode(name.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void MirrorHost(benchmark::State& state, int count)
{
    LoadHostScene(count);
    for (auto _ : state) {
        MoxMaxImport import;
        if (!import.MirrorHostScene(sbhost::RootNode()) || import.GetHostNameMap().GetCount() != count)
            state.SkipWithError("the mirror lost names");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

int main(int argc, char** argv)
{
    const int base = 10000;
    const int twice = 2 * base;
    RegisterRatioCase(
        "Host mirror, 10,000", [base](benchmark::State& s) { CreateNodes(s, base); },
        [base](benchmark::State& s) { MirrorHost(s, base); });
    RegisterRatioCase(
        "Host mirror, 20,000", [twice](benchmark::State& s) { CreateNodes(s, twice); },
        [twice](benchmark::State& s) { MirrorHost(s, twice); });
    RegisterRatioCase(
        "Host mirror, 20,000 over 10,000", [base](benchmark::State& s) { MirrorHost(s, base); },
        [twice](benchmark::State& s) { MirrorHost(s, twice); });
    return RunWithRatios(argc, argv);
}

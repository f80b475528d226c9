// The Skin weights of one mesh: 100 links over n vertices, four influences
// a vertex (each link holds 4n/100 pairs in random order, one in fifty a
// repeat), written through the stand-in host's add-weights calls. The
// baseline buckets the same pairs by vertex with a counting sort and
// normalises each vertex's weights into flat arrays. Also the Physique
// gather (every pair kept) against the same buckets without the
// normalisation; n = 100,000 and 200,000, and the growth 2n/n.

#include "HeapReuse.h"
#include "ScaleReporter.h"

#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxMesh.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/Inspection.h"
#include "platform/hostsdk/Interface.h"
#include "platform/hostsdk/Modifiers.h"
#include "plugin/MoxMaxEnvelopeRecord.h"
#include "plugin/MoxMaxImport.h"
#include "plugin/MoxMaxNode.h"

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;

// The stride of 25 between a vertex's links in Load relies on these two values: 4 * 25 = 100, so
// the four influences land in different links.
const int kLinks = 100;
const int kInfluences = 4;

// The mesh, its bones and the host side, made once per size.
struct Workload
{
    // The manager that makes the mesh, the links and the nodes is reached through this import, so
    // the raw pointers below are replaced together with it.
    std::unique_ptr<MoxMaxImport> import;
    ZuMoxMesh* mesh = nullptr;
    MoxMaxEnvelopeRecord record;
    SkinModifier* skin = nullptr;
    std::vector<HostNode*> bones;
    // Key of the cached workload: 0 until one is built, then the vertex count it was built for.
    int points = 0;
};

// Returns the one cached workload, rebuilding it when the size changes. The reference names the
// same static object each time, so a call with another size changes what earlier references see.
Workload& Load(int points)
{
    static Workload w;
    if (w.points == points)
        return w;
    // Releases the previous import and clears the raw pointers and the bone list before the host
    // scene is reset and filled again.
    w = Workload();
    sbhost::Reset();
    std::string scene = "node \"Mesh\" object mesh\n";
    for (int l = 0; l < kLinks; ++l)
        scene += "node \"Bone" + std::to_string(l) + "\" object dummy\n";
    std::string error;
    if (!sbhost::LoadHostSceneText(scene, "bench", &error))
        std::fprintf(stderr, "host scene: %s\n", error.c_str());
    w.import = std::make_unique<MoxMaxImport>();
    MoxMaxMoxSdkManager& manager = w.import->GetManager();
    auto* node = static_cast<MoxMaxNode*>(manager.CreateNode("Mesh"));
    node->SetHostNode(sbhost::FindNode("Mesh"));
    w.mesh = manager.CreateMesh();
    w.mesh->InitControlPoints(points);
    node->SetNodeAttribute(w.mesh);
    auto* skin = static_cast<SkinModifier*>(CreateInstance(hostid::Modifier, hostid::Skin));
    auto* import = static_cast<SkinImportInterface*>(skin->GetInterface(hostid::SkinImportNumber));
    // Each vertex's four influences in different links; pairs shuffled.
    std::mt19937 random(7);
    std::vector<std::vector<std::pair<int, double>>> pairs(kLinks);
    for (int c = 0; c < points; ++c) {
        int first = int(random() % kLinks);
        // With first = 90 the vertex goes to links 90, 15, 40 and 65 with weights 0.1, 0.2, 0.3
        // and 0.4.
        for (int k = 0; k < kInfluences; ++k)
            pairs[std::size_t((first + 25 * k) % kLinks)].emplace_back(c, 0.1 + 0.1 * k);
    }
    for (int l = 0; l < kLinks; ++l) {
        std::vector<std::pair<int, double>>& list = pairs[std::size_t(l)];
        // Taken before the list grows: 4,000 pairs give 80 repeats, 4,080 in all. A list under 50
        // pairs gets none, so an empty one never reaches the modulo below. A repeat carries the
        // weight of its original, so the shuffle cannot change which weight a first-pair rule
        // keeps.
        std::size_t repeats = list.size() / 50;
        for (std::size_t r = 0; r < repeats; ++r)
            list.push_back(list[random() % list.size()]);
        std::shuffle(list.begin(), list.end(), random);
        auto* bone = static_cast<MoxMaxNode*>(manager.CreateNode(("Bone" + std::to_string(l)).c_str()));
        HostNode* host = sbhost::FindNode(("Bone" + std::to_string(l)).c_str());
        bone->SetHostNode(host);
        import->AddBone(host, 1);
        // Bones, host bones and mesh links are all appended in this loop, so index l means the
        // same bone in each.
        w.bones.push_back(host);
        ZuMoxLink* link = manager.CreateLink();
        link->SetLink(bone);
        link->ReserveControlPoints(int(list.size()));
        for (const auto& [index, weight] : list)
            link->AddControlPointIndex(index, weight);
        w.mesh->AddLink(link);
    }
    w.record.node = node;
    w.record.added = true;
    w.record.skin = skin;
    w.record.boneCount = kLinks;
    w.skin = skin;
    w.points = points;
    return w;
}

// Counting sort of the pairs by vertex, a point's first pair per link.
void Buckets(const Workload& w, std::vector<int>& start, std::vector<int>& links, std::vector<float>& weights,
             bool firstPerLink)
{
    std::size_t n = std::size_t(w.points);
    start.assign(n + 1, 0);
    // The last link that touched each vertex, -1 for none. Comparing with l finds repeats within a
    // link without clearing the array for every link.
    std::vector<int> mark(n, -1);
    for (int l = 0; l < kLinks; ++l) {
        ZuMoxLink* link = w.mesh->GetLink(l);
        const int* indices = link->GetControlPointIndices();
        for (int j = 0; j < link->GetControlPointIndicesCount(); ++j) {
            if (firstPerLink && mark[std::size_t(indices[j])] == l)
                continue;
            mark[std::size_t(indices[j])] = l;
            // Counted one slot up so that the running sum turns counts into start offsets: counts
            // 2, 0, 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
            ++start[std::size_t(indices[j]) + 1];
        }
    }
    for (std::size_t c = 0; c < n; ++c)
        start[c + 1] += start[c];
    links.resize(std::size_t(start[n]));
    weights.resize(std::size_t(start[n]));
    // A write cursor per vertex, without the final total; start itself must stay intact for the
    // caller.
    std::vector<int> next(start.begin(), start.end() - 1);
    // The counting pass left each vertex's last link here. Without the reset, a vertex last seen
    // in link 99 would have its pair there skipped, leaving a counted slot unfilled.
    mark.assign(n, -1);
    for (int l = 0; l < kLinks; ++l) {
        ZuMoxLink* link = w.mesh->GetLink(l);
        const int* indices = link->GetControlPointIndices();
        const double* values = link->GetControlPointWeights();
        for (int j = 0; j < link->GetControlPointIndicesCount(); ++j) {
            std::size_t c = std::size_t(indices[j]);
            if (firstPerLink && mark[c] == l)
                continue;
            mark[c] = l;
            std::size_t at = std::size_t(next[c]++);
            links[at] = l;
            weights[at] = float(values[j]);
        }
    }
}

void BaselineSkin(benchmark::State& state, int points)
{
    // Loading comes before the timed loop, so building the scene is not measured.
    const Workload& w = Load(points);
    std::vector<int> start, links;
    std::vector<float> weights;
    for (auto _ : state) {
        Buckets(w, start, links, weights, true);
        for (int c = 0; c < points; ++c) {
            float sum = 0;
            for (int k = start[std::size_t(c)]; k < start[std::size_t(c) + 1]; ++k)
                sum += weights[std::size_t(k)];
            // A vertex without pairs, or whose weights sum to zero, is left as it is rather than
            // divided by zero.
            if (sum != 0)
                for (int k = start[std::size_t(c)]; k < start[std::size_t(c) + 1]; ++k)
                    weights[std::size_t(k)] /= sum;
        }
        benchmark::DoNotOptimize(weights.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * points);
}

void OursSkin(benchmark::State& state, int points)
{
    Workload& w = Load(points);
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied outside the timing, so the check after the loop sees only what the last
        // iteration wrote.
        w.skin->skinned.clear();
        state.ResumeTiming();
        w.import->WriteSkinWeights(w.record);
    }
    if (w.skin->skinned.empty() || int(w.skin->skinned[0].vertices.size()) != points)
        state.SkipWithError("the weights did not reach the host");
    state.SetItemsProcessed(state.iterations() * points);
}

void BaselineGather(benchmark::State& state, int points)
{
    const Workload& w = Load(points);
    std::vector<int> start, links;
    std::vector<float> weights;
    for (auto _ : state) {
        Buckets(w, start, links, weights, false);
        benchmark::DoNotOptimize(weights.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * points);
}

void OursGather(benchmark::State& state, int points)
{
    Workload& w = Load(points);
    // Declared outside the loop, like the baseline's vectors, so both sides can reuse their
    // storage between iterations.
    MoxMaxWeightLists lists;
    for (auto _ : state) {
        GatherLinkWeights(w.mesh, w.bones, points, false, lists);
        benchmark::DoNotOptimize(lists.weights.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * points);
}

}  // namespace

int main(int argc, char** argv)
{
    KeepFreedHeapBlocks();
    // Sizes in turn: the workload is made once per size.
    for (int points : {100000, 200000}) {
        std::string n = " n=" + std::to_string(points);
        RegisterRatioCase(
            "Skin weights" + n, [points](benchmark::State& s) { BaselineSkin(s, points); },
            [points](benchmark::State& s) { OursSkin(s, points); });
        RegisterRatioCase(
            "Physique gather" + n, [points](benchmark::State& s) { BaselineGather(s, points); },
            [points](benchmark::State& s) { OursGather(s, points); });
    }
    ScaleReporter reporter;
    return RunWithReporter(argc, argv, reporter);
}

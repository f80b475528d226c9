// The stand-in host's scene model and poly mesh at import sizes.
// - nodes: 10,000 nodes, half in chains 100 deep and half in one wide fan,
//   each with its default controllers and a dummy, made, named, added and
//   adopted by its parent keeping its position through the host's API;
//   against a plain model in standard containers making the same allocations
//   (a record per node and per controller, one hash insert per name, child
//   vectors).
// - mesh: one poly mesh of 1,000,000 quads, vertices and faces through the
//   host's calls, against filling std::vectors with the same vertices and
//   indices.
// - *_scaling: each at twice the size against itself at the smaller size,
//   so that child access, name lookups and adoption show when they grow with
//   the scene.

#include "RatioReporter.h"

#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Inspection.h"
#include "platform/hostsdk/Interface.h"
#include "platform/hostsdk/Mesh.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

std::vector<std::string> Names(int n)
{
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back("Node_" + std::to_string(i));
    return names;
}

// The parent of node i: chains of 100 for the first half, one fan for the
// rest; -1 for the scene root.
int ParentOf(int i, int n)
{
    if (i < n / 2)
        return i % 100 == 0 ? -1 : i - 1;
    return i == n / 2 ? -1 : n / 2;
}

void HostNodes(benchmark::State& state, int n)
{
    std::vector<std::string> names = Names(n);
    Interface* ip = GetCOREInterface();
    ImportInterface ii;
    std::vector<HostNode*> nodes(std::size_t(n), nullptr);
    for (auto _ : state) {
        sbhost::Reset();
        for (int i = 0; i < n; ++i) {
            ImportNodeHandle* h = ii.CreateNode();
            h->SetName(names[std::size_t(i)].c_str());
            h->SetObjectReference(static_cast<HostObject*>(ip->CreateInstance(hostid::Helper, hostid::Dummy)));
            ii.AddNodeToScene(h);
            HostNode* node = h->GetHostNode();
            int parent = ParentOf(i, n);
            if (parent >= 0)
                nodes[std::size_t(parent)]->AttachChild(node, 1);
            nodes[std::size_t(i)] = node;
        }
        benchmark::DoNotOptimize(sbhost::FindNode(names[std::size_t(n - 1)].c_str()));
        benchmark::DoNotOptimize(nodes[std::size_t(n / 2)]->GetChildNode(n / 4));
    }
    sbhost::Reset();
    state.SetItemsProcessed(state.iterations() * n);
}

struct PlainController
{
    int kind = 0;
    float value[4] = {};
    PlainController* subs[3] = {};
};

struct PlainObject
{
    float box[6] = {};
    float colour[3] = {};
};

struct PlainNode
{
    std::string name;
    PlainNode* parent = nullptr;
    std::vector<PlainNode*> children;
    PlainController* transform = nullptr;
    PlainObject* object = nullptr;
};

void PlainNodes(benchmark::State& state, int n)
{
    std::vector<std::string> names = Names(n);
    for (auto _ : state) {
        std::vector<std::unique_ptr<PlainNode>> nodes;
        std::vector<std::unique_ptr<PlainController>> controllers;
        std::vector<std::unique_ptr<PlainObject>> objects;
        std::unordered_multimap<std::string, PlainNode*> index;
        PlainNode root;
        for (int i = 0; i < n; ++i) {
            nodes.push_back(std::make_unique<PlainNode>());
            PlainNode* node = nodes.back().get();
            node->name = names[std::size_t(i)];
            for (int c = 0; c < 4; ++c)
                controllers.push_back(std::make_unique<PlainController>());
            node->transform = controllers[controllers.size() - 4].get();
            for (int c = 0; c < 3; ++c)
                node->transform->subs[c] = controllers[controllers.size() - 3 + std::size_t(c)].get();
            objects.push_back(std::make_unique<PlainObject>());
            node->object = objects.back().get();
            index.emplace(node->name, node);
            int parent = ParentOf(i, n);
            node->parent = parent >= 0 ? nodes[std::size_t(parent)].get() : &root;
            node->parent->children.push_back(node);
        }
        benchmark::DoNotOptimize(index.find(names[std::size_t(n - 1)]));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// A grid of side x side quads.
void HostMesh(benchmark::State& state, int side)
{
    int verts = (side + 1) * (side + 1), faces = side * side;
    for (auto _ : state) {
        MNMesh mesh;
        mesh.VAlloc(verts);
        mesh.FAlloc(faces);
        mesh.setNumVerts(verts);
        mesh.setNumFaces(faces);
        for (int y = 0; y <= side; ++y)
            for (int x = 0; x <= side; ++x)
                mesh.P(y * (side + 1) + x) = Point3(float(x), float(y), 0.0f);
        int corners[4];
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                int a = y * (side + 1) + x;
                corners[0] = a;
                corners[1] = a + 1;
                corners[2] = a + side + 2;
                corners[3] = a + side + 1;
                MNFace* f = mesh.F(y * side + x);
                f->MakePoly(4, corners);
                f->smGroup = 1;
            }
        }
        benchmark::DoNotOptimize(mesh.F(faces - 1)->Corner(3));
    }
    state.SetItemsProcessed(state.iterations() * faces);
}

void PlainMesh(benchmark::State& state, int side)
{
    int verts = (side + 1) * (side + 1), faces = side * side;
    for (auto _ : state) {
        std::vector<float> points(std::size_t(verts) * 3);
        std::vector<int> indices(std::size_t(faces) * 4);
        for (int y = 0; y <= side; ++y) {
            for (int x = 0; x <= side; ++x) {
                std::size_t v = std::size_t(y * (side + 1) + x) * 3;
                points[v] = float(x);
                points[v + 1] = float(y);
                points[v + 2] = 0;
            }
        }
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                int a = y * (side + 1) + x;
                std::size_t f = std::size_t(y * side + x) * 4;
                indices[f] = a;
                indices[f + 1] = a + 1;
                indices[f + 2] = a + side + 2;
                indices[f + 3] = a + side + 1;
            }
        }
        benchmark::DoNotOptimize(indices.back());
    }
    state.SetItemsProcessed(state.iterations() * faces);
}

}  // namespace

int main(int argc, char** argv)
{
    RegisterRatioCase(
        "nodes 10000", [](benchmark::State& s) { PlainNodes(s, 10000); },
        [](benchmark::State& s) { HostNodes(s, 10000); });
    RegisterRatioCase(
        "nodes_scaling 10000 to 20000", [](benchmark::State& s) { HostNodes(s, 10000); },
        [](benchmark::State& s) { HostNodes(s, 20000); });
    // 1000 x 1000 quads, and 1414 x 1414 (twice the quads).
    RegisterRatioCase(
        "mesh 1000000 quads", [](benchmark::State& s) { PlainMesh(s, 1000); },
        [](benchmark::State& s) { HostMesh(s, 1000); });
    RegisterRatioCase(
        "mesh_scaling 1000000 to 2000000 quads", [](benchmark::State& s) { HostMesh(s, 1000); },
        [](benchmark::State& s) { HostMesh(s, 1414); });
    return RunWithRatios(argc, argv);
}

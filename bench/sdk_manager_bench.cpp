// The library manager's ownership lists at the sizes of a large scene:
// - nulls made through CreateNull and destroyed by DestroyAllObjects, or
//   one by one through DestroyNodeAttribute in creation, reverse and random
//   order, against new and delete of the same nulls in the same order;
// - the same with named custom-property handles;
// - FindCustomProperty of the last of the names, against a strcmp loop
//   over the same names;
// - 10,000 nodes made through CreateNode, against new of as many plain
//   objects, each a name and a double under a std::string name for every
//   property of a node's holder;
// - the heap a default node takes, over 100,000 nodes (the counter
//   "heap/node", in bytes), and the time per node at 100,000 and 1,000,000
//   (--full) nodes.
// Each also runs at twice the size, against itself at the first size.

#include "RatioReporter.h"

#include "objects/ZuProperty.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeProperties.h"
#include "scene/ZuMoxNull.h"
#include "scene/ZuMoxSdkManager.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;

enum class Order
{
    All,
    Creation,
    Reverse,
    Random,
};

const char* OrderName(Order order)
{
    switch (order) {
    case Order::All:
        return "DestroyAllObjects";
    case Order::Creation:
        return "creation order";
    case Order::Reverse:
        return "reverse order";
    default:
        return "random order";
    }
}

// The order objects go in: indexes into the creation sequence.
std::vector<int> DeletionOrder(int count, Order order)
{
    std::vector<int> indexes(static_cast<size_t>(count));
    std::iota(indexes.begin(), indexes.end(), 0);
    if (order == Order::Reverse)
        std::reverse(indexes.begin(), indexes.end());
    if (order == Order::Random)
        std::shuffle(indexes.begin(), indexes.end(), std::mt19937(20050801));
    return indexes;
}

std::vector<std::string> Names(int count)
{
    std::vector<std::string> names(static_cast<size_t>(count));
    char text[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, "Property %07d", i);
        names[size_t(i)] = text;
    }
    return names;
}

// What differs between the kinds: how a plain object is made and how the
// manager makes and destroys one.
struct NullKind
{
    using Type = ZuMoxNull;
    static Type* New(ZuMoxSdkManager* manager, const std::string&) { return new ZuMoxNull(manager); }
    static Type* Create(ZuMoxSdkManager* manager, const std::string&) { return manager->CreateNull(); }
    static bool Destroy(ZuMoxSdkManager* manager, Type* object) { return manager->DestroyNodeAttribute(object); }
};

struct HandleKind
{
    using Type = ZuMoxCustomProperty;
    static Type* New(ZuMoxSdkManager* manager, const std::string& name)
    {
        return new ZuMoxCustomProperty(manager, name.c_str(), "Real", "");
    }
    static Type* Create(ZuMoxSdkManager* manager, const std::string& name)
    {
        return manager->CreateNamedCustomProperty(name.c_str(), "Real", "");
    }
    static bool Destroy(ZuMoxSdkManager* manager, Type* object) { return manager->DestroyCustomProperty(object); }
};

struct ManagerDelete
{
    void operator()(ZuMoxSdkManager* manager) const { delete manager; }
};

// Makes count objects and destroys them in the order, with plain new and
// delete or through the manager.
template <class Kind>
void MakeAndDestroy(benchmark::State& state, int count, Order order, bool throughManager)
{
    std::unique_ptr<ZuMoxSdkManager, ManagerDelete> manager(ZuMoxSdkManager::Create());
    std::vector<std::string> names = Names(count);
    std::vector<int> indexes = DeletionOrder(count, order);
    std::vector<typename Kind::Type*> objects(static_cast<size_t>(count));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            objects[size_t(i)] = throughManager ? Kind::Create(manager.get(), names[size_t(i)])
                                                : Kind::New(manager.get(), names[size_t(i)]);
        if (throughManager && order == Order::All) {
            manager->DestroyAllObjects();
            continue;
        }
        for (int index : indexes) {
            if (!throughManager)
                delete objects[size_t(index)];
            else if (!Kind::Destroy(manager.get(), objects[size_t(index)]))
                state.SkipWithError("an object the manager made was not found");
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The scene whose last handle is looked for, one size at a time.
struct Lookup
{
    std::unique_ptr<ZuMoxSdkManager, ManagerDelete> manager;
    std::vector<std::string> names;
};

Lookup& LookupOf(int count)
{
    static Lookup lookup;
    if (int(lookup.names.size()) != count) {
        lookup.manager.reset();
        lookup.names = Names(count);
        lookup.manager.reset(ZuMoxSdkManager::Create());
        for (const std::string& name : lookup.names)
            lookup.manager->CreateNamedCustomProperty(name.c_str(), "Real", "");
    }
    return lookup;
}

void StrcmpLoop(benchmark::State& state, int count)
{
    Lookup& lookup = LookupOf(count);
    const char* last = lookup.names.back().c_str();
    for (auto _ : state) {
        const std::string* found = nullptr;
        for (const std::string& name : lookup.names)
            if (std::strcmp(name.c_str(), last) == 0) {
                found = &name;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}

void FindLast(benchmark::State& state, int count)
{
    Lookup& lookup = LookupOf(count);
    const char* last = lookup.names.back().c_str();
    for (auto _ : state) {
        ZuMoxCustomProperty* found = lookup.manager->FindCustomProperty(last);
        benchmark::DoNotOptimize(found);
        if (!found)
            state.SkipWithError("the last handle was not found");
    }
}

// A node at its plainest: a name and, for each property of a node's
// holder, a double under a std::string name.
struct PlainNode
{
    struct Field
    {
        std::string name;
        double value = 0.0;
    };

    PlainNode(const std::string& nodeName, const std::vector<std::string>& fieldNames) : name(nodeName)
    {
        fields.reserve(fieldNames.size());
        for (const std::string& fieldName : fieldNames)
            fields.push_back(Field{fieldName, 0.0});
    }

    std::string name;
    std::vector<Field> fields;
};

// The names of a node holder's properties.
std::vector<std::string> HolderPropertyNames()
{
    std::unique_ptr<ZuMoxSdkManager, ManagerDelete> manager(ZuMoxSdkManager::Create());
    ZuMoxNodeProperties* holder = manager->CreateNode("Probe")->GetProperties();
    std::vector<std::string> names;
    for (int i = 0; i < holder->GetPropertyCount(); ++i)
        names.push_back(holder->GetProperty(i)->GetName());
    return names;
}

// Makes count nodes through the manager, or as many plain objects with new;
// what is made is destroyed outside the timing.
void MakeNodes(benchmark::State& state, int count, bool throughManager)
{
    static const std::vector<std::string> fieldNames = HolderPropertyNames();
    std::unique_ptr<ZuMoxSdkManager, ManagerDelete> manager(ZuMoxSdkManager::Create());
    std::vector<std::string> names = Names(count);
    std::vector<std::unique_ptr<PlainNode>> plain(static_cast<size_t>(count));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            if (throughManager)
                benchmark::DoNotOptimize(manager->CreateNode(names[size_t(i)].c_str()));
            else
                plain[size_t(i)].reset(new PlainNode(names[size_t(i)], fieldNames));
        }
        state.PauseTiming();
        manager->DestroyAllObjects();
        for (std::unique_ptr<PlainNode>& node : plain)
            node.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The heap in use, from the allocator's own count.
size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// Makes count default nodes and reports the heap they take per node.
void NodeHeap(benchmark::State& state, int count)
{
    std::unique_ptr<ZuMoxSdkManager, ManagerDelete> manager(ZuMoxSdkManager::Create());
    std::vector<std::string> names = Names(count);
    double perNode = 0.0;
    for (auto _ : state) {
        size_t before = HeapInUse();
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(manager->CreateNode(names[size_t(i)].c_str()));
        perNode = double(HeapInUse() - before) / count;
        state.PauseTiming();
        manager->DestroyAllObjects();
        state.ResumeTiming();
    }
    state.counters["heap/node"] = perNode;
    state.counters["us/node"] =
        benchmark::Counter(double(state.iterations()) * count / 1e6, benchmark::Counter::kIsRate |
                                                                       benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * count);
}

template <class Kind>
void RegisterKind(const char* kind, int base)
{
    for (Order order : {Order::All, Order::Creation, Order::Reverse, Order::Random}) {
        std::string name = std::string(kind) + ", " + OrderName(order);
        RegisterRatioCase(
            name + ", 100,000",
            [base, order](benchmark::State& s) { MakeAndDestroy<Kind>(s, base, order, false); },
            [base, order](benchmark::State& s) { MakeAndDestroy<Kind>(s, base, order, true); });
        RegisterRatioCase(
            name + ", 200,000 over 100,000",
            [base, order](benchmark::State& s) { MakeAndDestroy<Kind>(s, base, order, true); },
            [base, order](benchmark::State& s) { MakeAndDestroy<Kind>(s, 2 * base, order, true); });
    }
}

} // namespace

// The heap serves a fresh process much faster than one that has made and
// freed many objects: every case runs after the same warm-up, so that the
// first one measured is not the only one on a fresh heap.
void WarmUpHeap(int count)
{
    std::vector<std::string> names = Names(count);
    std::vector<ZuMoxNull*> nulls(static_cast<size_t>(count));
    std::vector<ZuMoxCustomProperty*> handles(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        nulls[size_t(i)] = NullKind::New(nullptr, names[size_t(i)]);
        handles[size_t(i)] = HandleKind::New(nullptr, names[size_t(i)]);
    }
    for (int index : DeletionOrder(count, Order::Random)) {
        delete nulls[size_t(index)];
        delete handles[size_t(index)];
    }
}

int main(int argc, char** argv)
{
    const int base = 100000;
    // Large blocks from the heap, kept when freed: otherwise whichever case
    // first frees a large block moves glibc's mmap threshold, and the cases
    // before it pay fresh pages on every iteration that those after do not.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, -1);
    WarmUpHeap(2 * base);
    RegisterKind<NullKind>("Nulls", base);
    RegisterKind<HandleKind>("Handles", base);
    RegisterRatioCase(
        "Find the last handle of 100,000", [base](benchmark::State& s) { StrcmpLoop(s, base); },
        [base](benchmark::State& s) { FindLast(s, base); });
    RegisterRatioCase(
        "Find the last handle, 200,000 over 100,000", [base](benchmark::State& s) { FindLast(s, base); },
        [base](benchmark::State& s) { FindLast(s, 2 * base); });
    const int nodes = 10000;
    RegisterRatioCase(
        "Nodes, 10,000", [nodes](benchmark::State& s) { MakeNodes(s, nodes, false); },
        [nodes](benchmark::State& s) { MakeNodes(s, nodes, true); });
    RegisterRatioCase(
        "Nodes, 20,000 over 10,000", [nodes](benchmark::State& s) { MakeNodes(s, nodes, true); },
        [nodes](benchmark::State& s) { MakeNodes(s, 2 * nodes, true); });
    const int heapNodes = TakeFullFlag(argc, argv) ? 1000000 : 100000;
    benchmark::RegisterBenchmark("Node heap", [heapNodes](benchmark::State& s) { NodeHeap(s, heapNodes); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return RunWithRatios(argc, argv);
}

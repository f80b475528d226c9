// Names of a large scene, on trees of branching 8:
// - the duplicate-name finder over a tree whose names repeat at 1 %,
//   against std::unordered_set<std::string> inserts of the same names in
//   the same order;
// - ZuNumberRenamingStrategy::Rename of names repeating at 10 %, against a
//   std::unordered_map<std::string, int> doing the same numbering;
// - a tree of unique names entering a scene under its root and leaving it,
//   against the first case's baseline over the same names.
// Each also at 20,000 over 10,000 (with --full 100,000 over 50,000).

#include "RatioReporter.h"

#include "base/ZuObjectName.h"
#include "objects/ZuClassId.h"
#include "objects/ZuPropertyObjectList.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeFinder.h"
#include "scene/ZuMoxNodeProperties.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuNumberRenamingStrategy.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;

constexpr int kBranching = 8;

// Node i's name; every hundredth (or tenth) repeats the one before it.
std::vector<std::string> Names(int count, int repeatEvery)
{
    std::vector<std::string> names(static_cast<size_t>(count));
    char text[40];
    for (int i = 0; i < count; ++i) {
        int n = repeatEvery > 0 && i > 0 && i % repeatEvery == 0 ? i - 1 : i;
        std::snprintf(text, sizeof text, "Model::Node%07d", n);
        names[size_t(i)] = text;
    }
    return names;
}

struct ManagerDelete
{
    void operator()(ZuMoxSdkManager* manager) const { delete manager; }
};

// A tree whose node i is a child of node (i - 1) / 8, and the names in the
// order the walk meets them (a node before its children, children in order).
struct Tree
{
    std::unique_ptr<ZuMoxSdkManager, ManagerDelete> manager;
    ZuMoxNode* top = nullptr;
    std::vector<std::string> walkOrder;
};

void CollectWalkOrder(Tree& tree)
{
    std::vector<ZuMoxNode*> stack{tree.top};
    while (!stack.empty()) {
        ZuMoxNode* node = stack.back();
        stack.pop_back();
        tree.walkOrder.push_back(node->GetName());
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            stack.push_back(node->GetChild(i));
    }
}

Tree& TreeOf(int count, int repeatEvery)
{
    static std::map<std::pair<int, int>, Tree> trees;
    Tree& tree = trees[{count, repeatEvery}];
    if (tree.top)
        return tree;
    // The classes the holders use, before the first node.
    ZuMoxNodeProperties::ClassId();
    ZuPropertyObjectList::ClassId();
    GetClassIdFilter(ZuMoxNodeProperties::ClassId());
    tree.manager.reset(ZuMoxSdkManager::Create());
    std::vector<std::string> names = Names(count, repeatEvery);
    std::vector<ZuMoxNode*> nodes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        nodes[size_t(i)] = tree.manager->CreateNode(names[size_t(i)].c_str());
        if (i > 0 && !nodes[size_t((i - 1) / kBranching)]->AddChild(nodes[size_t(i)]))
            std::fprintf(stderr, "a child was refused\n");
    }
    tree.top = nodes[0];
    CollectWalkOrder(tree);
    return tree;
}

void SetInserts(benchmark::State& state, int count, int repeatEvery)
{
    const std::vector<std::string>& names = TreeOf(count, repeatEvery).walkOrder;
    for (auto _ : state) {
        std::unordered_set<std::string> seen;
        int duplicates = 0;
        for (const std::string& name : names)
            duplicates += !seen.insert(name).second;
        benchmark::DoNotOptimize(duplicates);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void FindDuplicates(benchmark::State& state, int count)
{
    Tree& tree = TreeOf(count, 100);
    for (auto _ : state) {
        ZuMoxNodeFinderDuplicateName finder(nullptr);
        int found = finder.Find(tree.top).GetCount();
        benchmark::DoNotOptimize(found);
        if (found != (count - 1) / 100)
            state.SkipWithError("wrong number of duplicates");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void MapNumbering(benchmark::State& state, int count)
{
    std::vector<std::string> names = Names(count, 10);
    std::vector<std::string> renamed(names.size());
    for (auto _ : state) {
        std::unordered_map<std::string, int> entries;
        for (size_t i = 0; i < names.size(); ++i) {
            auto [at, added] = entries.try_emplace(names[i], 0);
            renamed[i] = added ? names[i] : names[i] + std::to_string(++at->second);
        }
        benchmark::DoNotOptimize(renamed.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void StrategyNumbering(benchmark::State& state, int count)
{
    std::vector<std::string> names = Names(count, 10);
    std::vector<ZuObjectName> records;
    records.reserve(names.size());
    for (const std::string& name : names)
        records.emplace_back(name.c_str());
    for (auto _ : state) {
        ZuNumberRenamingStrategy strategy;
        int renamed = 0;
        for (ZuObjectName& record : records) {
            // The name the object was made with, as the manager hands it over.
            record.SetCurrentName(record.GetInitialName());
            renamed += strategy.Rename(record);
        }
        benchmark::DoNotOptimize(renamed);
        if (renamed != (count - 1) / 10)
            state.SkipWithError("wrong number of renames");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void EnterAndLeave(benchmark::State& state, int count)
{
    Tree& tree = TreeOf(count, 0);
    ZuMoxSceneContainer* scene = tree.manager->CreateSceneContainer();
    ZuMoxNode* root = scene->GetRootNode();
    for (auto _ : state) {
        if (!root->AddChild(tree.top))
            state.SkipWithError("the tree was refused");
        if (scene->GetSceneContent()->GetNodeCount() != count + 1)
            state.SkipWithError("the tree did not enter");
        root->RemoveChild(tree.top);
    }
    tree.manager->DestroySceneContainer(scene, false);
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

int main(int argc, char** argv)
{
    // The trees stay made for the whole run: 20,000 nodes by default,
    // `--full` 100,000.
    const int base = TakeFullFlag(argc, argv) ? 100000 : 20000;
    const int half = base / 2;
    const std::string sizes = base == 100000 ? "100,000" : "20,000";
    const std::string over = sizes + (base == 100000 ? " over 50,000" : " over 10,000");
    RegisterRatioCase(
        "Duplicate-name finder, " + sizes, [base](benchmark::State& s) { SetInserts(s, base, 100); },
        [base](benchmark::State& s) { FindDuplicates(s, base); });
    RegisterRatioCase(
        "Duplicate-name finder, " + over, [half](benchmark::State& s) { FindDuplicates(s, half); },
        [base](benchmark::State& s) { FindDuplicates(s, base); });
    RegisterRatioCase(
        "Number renaming, " + sizes, [base](benchmark::State& s) { MapNumbering(s, base); },
        [base](benchmark::State& s) { StrategyNumbering(s, base); });
    RegisterRatioCase(
        "Number renaming, " + over, [half](benchmark::State& s) { StrategyNumbering(s, half); },
        [base](benchmark::State& s) { StrategyNumbering(s, base); });
    RegisterRatioCase(
        "Enter and leave a scene, " + sizes, [base](benchmark::State& s) { SetInserts(s, base, 0); },
        [base](benchmark::State& s) { EnterAndLeave(s, base); });
    RegisterRatioCase(
        "Enter and leave a scene, " + over, [half](benchmark::State& s) { EnterAndLeave(s, half); },
        [base](benchmark::State& s) { EnterAndLeave(s, base); });
    return RunWithRatios(argc, argv);
}

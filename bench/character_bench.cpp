// Characters:
// - name lookups of the character tables (node ids by name over the 187
//   names, group rows by name limited to their group as the MOX reader asks,
//   solver parameters over the 177 names, effectors over the 44), against
//   std::unordered_map<std::string, int> lookups of the same names;
// - characters that each link their own 191-node skeleton: every named id
//   through SetLinkRecord with its property, every FK link, the 44
//   effectors with one auxiliary each, every link read back, then the
//   character deleted, against as many inserts and finds in a
//   std::unordered_map keyed by (character, id); and the same at 500
//   characters against itself at 250.

#include "RatioReporter.h"

#include "rigging/ZuCharacterNodeTable.h"
#include "rigging/ZuCharacterParamValues.h"
#include "rigging/ZuMoxCharacter.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSdkManager.h"

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;

// The group is read by the group row lookup alone; the parameter and effector lists fill it with
// 0.
struct Name
{
    std::string text;
    int group;
};

// Ids without a name are skipped, so a position in the result need not equal the node id.
// MapLookups stores positions as map values, which is enough for timing a find.
std::vector<Name> NodeNames()
{
    std::vector<Name> names;
    for (int id = 0; id < eCharacterNodeCount; ++id) {
        const char* name = nullptr;
        int group = 0;
        int row = 0;
        // A named node that sits in no group row gets the last group index, so the group row
        // lookup still has a group to work with.
        if (GetCharacterNodeName(id, name))
            names.push_back({name, FindCharacterGroupRowByNodeId(id, group, row) ? group : eCharacterGroupCount - 1});
    }
    return names;
}

// The names keep parameter order, so position i is parameter i.
std::vector<Name> ParameterNames()
{
    std::vector<Name> names;
    for (int i = 0; i < eCharacterParamCount; ++i)
        names.push_back({ZuCharacterParamGetName(i), 0});
    return names;
}

std::vector<Name> EffectorNames()
{
    std::vector<Name> names;
    for (int i = 0; i < eCharacterEffectorCount; ++i)
        names.push_back({GetEffectorName(i), 0});
    return names;
}

// The map is filled before the timed loop, so only the finds are measured. The items counted are
// single lookups: 177 names give 177 items per iteration.
void MapLookups(benchmark::State& state, const std::vector<Name>& names)
{
    std::unordered_map<std::string, int> map;
    for (size_t i = 0; i < names.size(); ++i)
        map.emplace(names[i].text, int(i));
    for (auto _ : state)
        for (const Name& name : names) {
            auto found = map.find(name.text);
            benchmark::DoNotOptimize(found);
        }
    state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
}

// The lookup is a template argument rather than a std::function, so the compiler can inline it and
// no indirect call is added to the cost. Its result goes through DoNotOptimize, which keeps the
// call from being dropped.
template <class Lookup>
void TableLookups(benchmark::State& state, const std::vector<Name>& names, Lookup lookup)
{
    for (auto _ : state)
        for (const Name& name : names)
            benchmark::DoNotOptimize(lookup(name));
    state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
}

// Each character's skeleton, made once.
struct Skeletons
{
    // Nodes lie in one flat array, character after character, so node id of character c is at c *
    // eCharacterNodeCount + id. With 191 nodes each, node 5 of character 2 is at 387.
    // LinkCharacters depends on this layout.
    explicit Skeletons(int count) : manager(ZuMoxSdkManager::Create())
    {
        char name[64];
        for (int c = 0; c < count; ++c)
            for (int id = 0; id < eCharacterNodeCount; ++id) {
                std::snprintf(name, sizeof name, "C%dN%d", c, id);
                nodes.push_back(manager->CreateNode(name));
            }
    }
    // The vector holds plain pointers and frees no nodes itself; the manager is the one object
    // deleted here, so the pointers must not be used afterwards.
    ~Skeletons() { delete manager; }

    ZuMoxSdkManager* manager;
    std::vector<ZuMoxNode*> nodes;
};

// Skeletons and names are made once, outside the timed loop. Each iteration then creates, links,
// reads back and deletes its characters, so the next one starts again from the same nodes with no
// characters left over.
void LinkCharacters(benchmark::State& state, int count)
{
    Skeletons skeletons(count);
    std::vector<ZuMoxCharacter*> characters(static_cast<size_t>(count), nullptr);
    // Named as a reader names them.
    std::vector<std::string> names;
    for (int c = 0; c < count; ++c) {
        char name[64];
        // Character 0 takes the format without a number; the unused argument is ignored by
        // snprintf. The names run "Constraint::Character", "Constraint::Character1",
        // "Constraint::Character2".
        std::snprintf(name, sizeof name, c ? "Constraint::Character%d" : "Constraint::Character", c);
        names.push_back(name);
    }
    for (auto _ : state) {
        for (int c = 0; c < count; ++c) {
            ZuMoxCharacter* character = skeletons.manager->NewCharacter(names[size_t(c)].c_str());
            // Points at the first node of this character's own stretch of the flat array, so
            // nodes[id] below never reaches into another skeleton.
            ZuMoxNode* const* nodes = &skeletons.nodes[size_t(c) * eCharacterNodeCount];
            ZuMoxControlSet* set = character->GetControlSet();
            for (int id = 0; id < eCharacterNodeCount; ++id) {
                const char* name = nullptr;
                // Ids without a name get no link record, but the FK link below is set for them
                // too.
                if (GetCharacterNodeName(id, name)) {
                    ZuMoxCharacterLinkRecord record;
                    record.node = nodes[id];
                    character->SetLinkRecord(id, record, true);
                }
                ZuMoxControlSetLink link;
                link.node = nodes[id];
                set->SetFKLink(id, link);
            }
            for (int id = 0; id < eCharacterEffectorCount; ++id) {
                ZuMoxControlSetEffector effector;
                effector.node = nodes[id];
                set->SetEffector(id, effector);
                // Auxiliaries take the nodes straight after those of the effectors: with 44
                // effectors, effector 3 uses node 3 and its auxiliary node 47. The highest index
                // is 87, well within 191 nodes.
                set->SetAuxEffector(id, nodes[id + eCharacterEffectorCount], 1);
            }
            characters[size_t(c)] = character;
        }
        // Reading starts once the whole set of characters is linked, so the lookups run with count
        // characters alive at the same time. Ids that were given no record are asked for as well.
        ZuMoxCharacterLinkRecord out;
        for (ZuMoxCharacter* character : characters)
            for (int id = 0; id < eCharacterNodeCount; ++id)
                benchmark::DoNotOptimize(character->GetLinkRecord(id, &out));
        for (ZuMoxCharacter*& character : characters) {
            // Deletion is inside the timed loop and so part of the cost; LinkMap pays its
            // counterpart when its map is destroyed.
            ZuMoxSdkManager::DeleteCharacter(character);
            character = nullptr;
        }
    }
    // One item is a whole character, not a link, here and in LinkMap.
    state.SetItemsProcessed(state.iterations() * count);
}

// The standard library has no hash for std::pair, so the map needs this one. Two keys with equal
// hashes are still told apart by the pair's own comparison.
struct PairHash
{
    size_t operator()(const std::pair<const void*, int>& key) const
    {
        return std::hash<const void*>()(key.first) * 31 + size_t(key.second);
    }
};

// The same number of links, FK links, effectors and auxiliaries inserted,
// and the links found again, per character.
void LinkMap(benchmark::State& state, int count)
{
    std::vector<int> owners(static_cast<size_t>(count));
    for (auto _ : state) {
        // Built anew in each iteration, so growth, rehashing and destruction are all timed.
        std::unordered_map<std::pair<const void*, int>, const void*, PairHash> map;
        for (int c = 0; c < count; ++c) {
            const void* owner = &owners[size_t(c)];
            for (int id = 0; id < eCharacterNodeCount; ++id) {
                map.emplace(std::pair{owner, id}, owner);
                // Offsets keep the four kinds of entry apart under one owner. Ids stay below 1000,
                // so link 5, FK link 5, effector 5 and auxiliary 5 become keys 5, 1005, 2005 and
                // 3005, and no emplace is lost to a duplicate.
                map.emplace(std::pair{owner, 1000 + id}, owner);
            }
            for (int id = 0; id < eCharacterEffectorCount; ++id) {
                map.emplace(std::pair{owner, 2000 + id}, owner);
                map.emplace(std::pair{owner, 3000 + id}, owner);
            }
        }
        for (int c = 0; c < count; ++c)
            for (int id = 0; id < eCharacterNodeCount; ++id)
                benchmark::DoNotOptimize(map.find(std::pair{static_cast<const void*>(&owners[size_t(c)]), id}));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

int main(int argc, char** argv)
{
    // Large blocks kept when freed, so that no case pays fresh pages that
    // another does not.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    // For glibc, -1 turns off trimming, so free does not hand the top of the heap back to the
    // system.
    mallopt(M_TRIM_THRESHOLD, -1);
    // Static storage lets the lambdas below use the lists without capturing them, and keeps them
    // alive while RunWithRatios runs the cases.
    static const std::vector<Name> nodes = NodeNames();
    static const std::vector<Name> parameters = ParameterNames();
    static const std::vector<Name> effectors = EffectorNames();
    RegisterRatioCase(
        "Node ids by name, 187 names", [](benchmark::State& s) { MapLookups(s, nodes); },
        [](benchmark::State& s) {
            TableLookups(s, nodes, [](const Name& name) {
                int id = -1;
                GetCharacterNodeIdFromName(name.text.c_str(), id);
                return id;
            });
        });
    RegisterRatioCase(
        "Group rows by name up to their group", [](benchmark::State& s) { MapLookups(s, nodes); },
        [](benchmark::State& s) {
            TableLookups(s, nodes, [](const Name& name) {
                // The group goes in through a local copy, so the shared list stays unchanged
                // between lookups.
                int group = name.group;
                int row = -1;
                FindCharacterGroupRowByName(name.text.c_str(), true, group, row);
                return row;
            });
        });
    RegisterRatioCase(
        "Parameters by name, 177 names", [](benchmark::State& s) { MapLookups(s, parameters); },
        [](benchmark::State& s) {
            TableLookups(s, parameters, [](const Name& name) { return ZuCharacterParamFind(name.text.c_str()); });
        });
    RegisterRatioCase(
        "Effectors by name, 44 names", [](benchmark::State& s) { MapLookups(s, effectors); },
        [](benchmark::State& s) {
            TableLookups(s, effectors, [](const Name& name) { return GetEffectorIndex(name.text.c_str()); });
        });
    RegisterRatioCase(
        "Linking 250 characters", [](benchmark::State& s) { LinkMap(s, 250); },
        [](benchmark::State& s) { LinkCharacters(s, 250); });
    // Both sides run the same code. If the cost per character does not depend on how many there
    // are, an iteration at 500 takes about twice as long as one at 250.
    RegisterRatioCase(
        "Linking 500 characters over 250", [](benchmark::State& s) { LinkCharacters(s, 250); },
        [](benchmark::State& s) { LinkCharacters(s, 500); });
    return RunWithRatios(argc, argv);
}

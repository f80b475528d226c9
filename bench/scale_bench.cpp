// Cost at scene scale. Each row does the same work at n and at 2n items in
// one run, ours against the standard container doing it, and the closing
// table gives time(2n)/time(n) of both and ours/baseline at 2n: a growth
// near 2 is linear (n log n reads a little above; rows whose items no
// longer fit the caches grow faster on both sides).
//
// Rows:
// - properties: dynamic properties made on one object, with a lookup by
//   name of an earlier one after each, as a reader does per field
//   (std::unordered_map beside a std::vector of as many allocations);
// - property clashes: every new property asks for the same name and takes
//   the next free number;
// - sections: a binary file of empty sections opened from memory, against a
//   walk of the same footers into std::vector, reversed once;
// - name map random / sequential: keys added and looked up interleaved
//   (std::map); sorted pairs: the same with pointer-wide keys (std::multimap);
// - name hash distinct: member names stored and looked up, in the buckets of
//   an entity; name hash copies: one name made unique again and again
//   (std::unordered_map of the names it gives);
// - entity members: objects joined to an entity that keeps a view of its
//   objects, found by name and taken out last first, as objects go when a
//   scene is destroyed;
// - plug sources / destinations: plugs connected as sources (or
//   destinations) of one plug, looked up and disconnected in the order they
//   came (std::unordered_map beside a std::vector);
// - plug snapshot: the connections of a plug with n sources and n / 2
//   destinations saved, taken away and restored (std::vector of the items
//   with std::unordered_map of their peers, refilled);
// - world objects: objects given identifiers by a world and freed, last
//   first (a std::vector by identifier with a heap of freed ones);
// - object walk: every object of a tree of sources collected into a list, a
//   walk that meets each once (a depth-first walk with std::unordered_set);
// - object list: handles appended (std::vector);
// - object list finds and removals: handles of objects appended, found and
//   removed in the order they came (std::vector with std::unordered_map);
// - class names: class ids looked up by name, the registered names and as
//   many unknown ones (std::unordered_map);
// - field instances: a block of n fields of one name read back in order
//   (std::vector of n allocations).
//
// `scale_bench --scale=D` divides every n by D, for trees whose paths are
// too slow at full size.

#include "NoCaseKeys.h"
#include "RatioReporter.h"
#include "ScaleReporter.h"

#include "base/ZuNameMap.h"
#include "base/ZuSortedPairArray.h"
#include "io/ZuMox.h"
#include "io/ZuMoxFormat.h"
#include "objects/ZuClassId.h"
#include "objects/ZuEntity.h"
#include "objects/ZuNameHashTable.h"
#include "objects/ZuObjectList.h"
#include "objects/ZuProperty.h"
#include "objects/ZuWorld.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using moxsdk_2005_08_beta1::ZuMox;

int g_scale = 1;

// Work a row needs, made when a case first runs (not when it is registered,
// so that a filtered run makes only what it times) and kept for the run.
template <class T, class... Args>
const T& Shared(Args... args)
{
    static std::map<std::tuple<Args...>, std::unique_ptr<T>> made;
    std::unique_ptr<T>& item = made[std::tuple<Args...>(args...)];
    if (!item)
        item = std::make_unique<T>(args...);
    return *item;
}

// A handle on shared work that makes it on first use.
template <class T>
struct Lazy
{
    template <class... Args>
    explicit Lazy(Args... args) : get([args...]() -> const T& { return Shared<T>(args...); })
    {
    }
    const T& operator*() const { return get(); }
    std::function<const T&()> get;
};

using Side = std::function<void(benchmark::State&)>;

// Registers the row at n and 2n; make(n) gives its baseline and ours.
void Row(const std::string& name, int n, const std::function<std::pair<Side, Side>(int)>& make)
{
    int size = n / g_scale > 0 ? n / g_scale : 1;
    for (int items : {size, 2 * size}) {
        auto [baseline, ours] = make(items);
        RegisterRatioCase(name + " n=" + std::to_string(items), baseline, ours);
    }
}

// Keys in some order and, for step i, an earlier step whose key is looked up again.
template <class Key>
struct Keys
{
    std::vector<Key> keys;
    std::vector<int> lookups;

    Keys(const std::string& prefix, int n, bool shuffled)
    {
        std::mt19937_64 random(12345);
        for (int i = 0; i < n; ++i) {
            if constexpr (std::is_same_v<Key, std::string>)
                keys.push_back(prefix + std::to_string(i));
            else
                keys.push_back(Key(random()));
        }
        if (shuffled)
            std::shuffle(keys.begin(), keys.end(), random);
        for (int i = 0; i < n; ++i)
            lookups.push_back(std::uniform_int_distribution<int>(0, i)(random));
    }
};
using Names = Keys<std::string>;

const char* Text(const std::string& key)
{
    return key.c_str();
}

// A side that adds every key to a fresh Map and looks up an earlier one after it.
template <class Map, class Key>
Side AddAndFind(const Lazy<Keys<Key>>& work)
{
    return [work](benchmark::State& state) {
        const Keys<Key>& keys = *work;
        for (auto _ : state) {
            Map map;
            for (size_t i = 0; i < keys.keys.size(); ++i) {
                map.Add(keys.keys[i]);
                benchmark::DoNotOptimize(map.Find(keys.keys[size_t(keys.lookups[i])]));
            }
        }
    };
}

template <class Key, class Baseline, class Ours>
void AddAndFindRow(const std::string& name, const std::string& prefix, bool shuffled)
{
    Row(name, 500000, [prefix, shuffled](int n) {
        Lazy<Keys<Key>> work(prefix, n, shuffled);
        return std::pair{AddAndFind<Baseline>(work), AddAndFind<Ours>(work)};
    });
}

// The four maps of the add-and-find rows, behind one face.
struct StdNameMap
{
    NoCaseOrderedMap map;
    void Add(const std::string& key) { map.emplace(key, &map); }
    bool Find(const std::string& key) const { return map.find(key) != map.end(); }
};

struct OurNameMap
{
    ZuNameMap map;
    void Add(const std::string& key) { map.Add(Text(key), &map); }
    void* Find(const std::string& key) const { return map.Find(Text(key)); }
};

struct StdPairMap
{
    std::multimap<std::uintptr_t, void*> map;
    void Add(std::uintptr_t key) { map.emplace(key, &map); }
    bool Find(std::uintptr_t key) const { return map.find(key) != map.end(); }
};

struct OurPairMap
{
    ZuSortedPairArray map;
    void Add(std::uintptr_t key) { map.Add(key, &map); }
    void* Find(std::uintptr_t key) const { return map.Find(key); }
};

// A stand-in for an allocation the baseline makes where ours makes an object.
struct Payload
{
    char bytes[160];
};

// Properties

void PropertyRows()
{
    Row("properties", 50000, [](int n) {
        Lazy<Names> work(std::string("Prop"), n, true);
        Side baseline = [work](benchmark::State& state) {
            const Names& names = *work;
            for (auto _ : state) {
                std::unordered_map<std::string, Payload*> map;
                std::vector<std::unique_ptr<Payload>> list;
                for (size_t i = 0; i < names.keys.size(); ++i) {
                    list.push_back(std::make_unique<Payload>());
                    map.emplace(names.keys[i], list.back().get());
                    benchmark::DoNotOptimize(map.find(names.keys[size_t(names.lookups[i])]));
                }
            }
        };
        Side ours = [work](benchmark::State& state) {
            const Names& names = *work;
            for (auto _ : state) {
                ZuObject* object = new ZuObject("Holder");
                for (size_t i = 0; i < names.keys.size(); ++i) {
                    object->CreateDynamicProperty(Text(names.keys[i]), ZuPropertyInt, nullptr, false, true, nullptr,
                                                  false);
                    benchmark::DoNotOptimize(object->FindProperty(Text(names.keys[size_t(names.lookups[i])])));
                }
                object->Destroy();
            }
        };
        return std::pair{baseline, ours};
    });
    Row("property clashes", 20000, [](int n) {
        Side baseline = [n](benchmark::State& state) {
            for (auto _ : state) {
                std::unordered_map<std::string, Payload*> map;
                std::vector<std::unique_ptr<Payload>> list;
                for (int i = 0; i < n; ++i) {
                    list.push_back(std::make_unique<Payload>());
                    map.emplace(i == 0 ? std::string("Prop") : "Prop " + std::to_string(i - 1), list.back().get());
                }
            }
        };
        Side ours = [n](benchmark::State& state) {
            for (auto _ : state) {
                ZuObject* object = new ZuObject("Holder");
                for (int i = 0; i < n; ++i)
                    object->CreateDynamicProperty("Prop", ZuPropertyInt, nullptr, false, true, nullptr, false);
                object->Destroy();
            }
        };
        return std::pair{baseline, ours};
    });
}

// Files

// The bytes of a field file written through ZuMox, or none when it failed.
std::vector<char> WriteFieldFile(const std::function<void(ZuMox&)>& write)
{
    std::vector<char> bytes;
    std::string pattern = (std::filesystem::temp_directory_path() / "sbbench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return bytes;
    std::string path = pattern + "/scale.mox";
    {
        ZuMox mox;
        if (mox.FileCreate(path.c_str(), true, false, nullptr)) {
            write(mox);
            mox.FileClose();
        }
    }
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        bytes.resize(std::filesystem::file_size(path));
        if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
            bytes.clear();
        std::fclose(file);
    }
    std::filesystem::remove_all(pattern);
    return bytes;
}

std::vector<char> WriteSections(int sections)
{
    return WriteFieldFile([sections](ZuMox& mox) {
        mox.FinishSection();
        for (int i = 1; i < sections && mox.OpenNewSection(false); ++i)
            mox.FinishSection();
    });
}

// A file of n empty sections. Writing a million sections takes the writer
// most of a minute, so the last section of a small written file is repeated:
// its 32-bit words that hold file offsets (those that grow by one section's
// size from one section to the next) move on with each copy.
struct SectionFile
{
    std::vector<char> bytes;

    explicit SectionFile(int sections)
    {
        std::vector<char> three = WriteSections(3);
        std::vector<char> four = WriteSections(4);
        std::size_t size = four.size() - three.size();
        if (four.size() <= three.size() || three.size() < 2 * size || sections < 4)
            return;
        const char* second = three.data() + three.size() - size;
        const char* third = four.data() + four.size() - size;
        std::vector<std::size_t> moving;
        for (std::size_t at = 0; at + 4 <= size; ++at) {
            std::uint32_t a, b;
            std::memcpy(&a, second + at, 4);
            std::memcpy(&b, third + at, 4);
            if (b - a == size)
                moving.push_back(at);
        }
        bytes = three;
        bytes.reserve(three.size() + (std::size_t(sections) - 3) * size);
        for (int copy = 1; copy <= sections - 3; ++copy) {
            std::size_t start = bytes.size();
            bytes.insert(bytes.end(), second, second + size);
            for (std::size_t at : moving) {
                std::uint32_t word;
                std::memcpy(&word, second + at, 4);
                word += std::uint32_t(std::size_t(copy) * size);
                std::memcpy(bytes.data() + start + at, &word, 4);
            }
        }
    }
};

// One block of n fields named "Key".
struct InstanceFile
{
    std::vector<char> bytes;

    explicit InstanceFile(int fields)
        : bytes(WriteFieldFile([fields](ZuMox& mox) {
              for (int i = 0; i < fields; ++i)
                  mox.WriteIntField("Key", i);
          }))
    {
    }
};

void FileRows()
{
    Row("sections", 500000, [](int n) {
        Lazy<SectionFile> work(n);
        Side baseline = [work](benchmark::State& state) {
            using namespace moxsdk_2005_08_beta1;
            const std::vector<char>& bytes = (*work).bytes;
            for (auto _ : state) {
                std::vector<std::int64_t> offsets;
                std::vector<int> versions;
                for (std::int64_t end = std::int64_t(bytes.size());;) {
                    std::int64_t block = end - end % ZuMoxSectionAlignment - ZuMoxFooterSize;
                    unsigned char footer[ZuMoxFooterSize];
                    if (block < 0)
                        break;
                    std::memcpy(footer, bytes.data() + block, sizeof footer);
                    if (std::memcmp(footer + ZuMoxSectionBlockSize, ZuMoxFooterConstant, ZuMoxFooterConstantSize))
                        break;
                    std::uint32_t distance;
                    std::int32_t version;
                    std::memcpy(&distance, footer, 4);
                    std::memcpy(&version, footer + 4, 4);
                    if (distance == 0 || block - distance >= end)
                        break;
                    offsets.push_back(block - distance);
                    versions.push_back(version);
                    end = block - distance;
                }
                std::reverse(offsets.begin(), offsets.end());
                std::reverse(versions.begin(), versions.end());
                benchmark::DoNotOptimize(offsets.data());
                benchmark::DoNotOptimize(versions.data());
            }
        };
        Side ours = [work, n](benchmark::State& state) {
            std::vector<char> bytes = (*work).bytes;
            for (auto _ : state) {
                ZuMox mox;
                if (!mox.FileOpenMemory(bytes.data(), int(bytes.size()), false, false, nullptr) ||
                    mox.GetSectionCount() != n) {
                    state.SkipWithError("sections missing");
                    return;
                }
                mox.FileClose();
            }
        };
        return std::pair{baseline, ours};
    });
    Row("field instances", 500000, [](int n) {
        Lazy<InstanceFile> work(n);
        Side baseline = [n](benchmark::State& state) {
            for (auto _ : state) {
                std::vector<std::unique_ptr<int>> instances;
                for (int i = 0; i < n; ++i)
                    instances.push_back(std::make_unique<int>(i));
                long long sum = 0;
                for (auto& instance : instances)
                    sum += *instance;
                benchmark::DoNotOptimize(sum);
            }
        };
        Side ours = [work, n](benchmark::State& state) {
            std::vector<char> bytes = (*work).bytes;
            for (auto _ : state) {
                ZuMox mox;
                if (!mox.FileOpenMemory(bytes.data(), int(bytes.size()), false, true, nullptr)) {
                    state.SkipWithError(mox.GetErrorText());
                    return;
                }
                long long sum = 0;
                int read = 0;
                for (int value; read < n && (value = mox.ReadFieldInt("Key", -1)) >= 0; ++read)
                    sum += value;
                mox.FileClose();
                benchmark::DoNotOptimize(sum);
                if (read != n) {
                    state.SkipWithError("fields missing");
                    return;
                }
            }
        };
        return std::pair{baseline, ours};
    });
}

// Name maps and the name hash table

// The names n copies of one name take.
struct CopyNames
{
    std::vector<std::string> names{"Model::Cube"};
    explicit CopyNames(int n)
    {
        for (int i = 1; i < n; ++i)
            names.push_back("Model::Cube " + std::to_string(i));
    }
};

void NameRows()
{
    AddAndFindRow<std::string, StdNameMap, OurNameMap>("name map random", "Model::node_", true);
    AddAndFindRow<std::string, StdNameMap, OurNameMap>("name map sequential", "Model::node_", false);
    AddAndFindRow<std::uintptr_t, StdPairMap, OurPairMap>("sorted pairs random", "", true);
    Row("name hash distinct", 500000, [](int n) {
        Lazy<Names> work(std::string("Model::Character_Bone"), n, true);
        Side baseline = [work](benchmark::State& state) {
            const Names& names = *work;
            for (auto _ : state) {
                NoCaseMap map;
                for (const std::string& name : names.keys)
                    map.emplace(name, &map);
                for (const std::string& name : names.keys)
                    benchmark::DoNotOptimize(map.find(name));
            }
        };
        Side ours = [work](benchmark::State& state) {
            const Names& names = *work;
            for (auto _ : state) {
                ZuNameHashTable table(10, 64);
                for (const std::string& name : names.keys)
                    benchmark::DoNotOptimize(table.MakeUnique(Text(name), &table));
                for (const std::string& name : names.keys)
                    benchmark::DoNotOptimize(table.Lookup(Text(name)));
            }
        };
        return std::pair{baseline, ours};
    });
    Row("name hash copies", 100000, [](int n) {
        Lazy<CopyNames> work(n);
        Side baseline = [work](benchmark::State& state) {
            const CopyNames& copies = *work;
            for (auto _ : state) {
                NoCaseMap map;
                for (const std::string& name : copies.names)
                    map.emplace(name, &map);
            }
        };
        Side ours = [n](benchmark::State& state) {
            for (auto _ : state) {
                ZuNameHashTable table(10, 64);
                for (int i = 0; i < n; ++i)
                    benchmark::DoNotOptimize(table.MakeUnique("Model::Cube", &table));
            }
        };
        return std::pair{baseline, ours};
    });
}

// Objects and plugs

// Plain objects made before the timed part of an iteration and destroyed after it.
struct Objects
{
    std::vector<ZuObject*> objects;
    explicit Objects(const Names& names)
    {
        for (const std::string& name : names.keys)
            objects.push_back(new ZuObject(Text(name)));
    }
    ~Objects()
    {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            (*it)->Destroy();
    }
};

// Every registered class name in turn and, as often, one that is not.
struct ClassLookups
{
    std::vector<std::string> names;
    explicit ClassLookups(int)
    {
        (ZuPlug::ClassId(), ZuObject::ClassId(), ZuProperty::ClassId(), ZuEntity::ClassId(), ZuObjectList::ClassId());
        for (int id = 1; id <= ZuClassIdRegistry::MaxId; ++id)
            if (ZuClassIdRecord* record = GetClassIdRecord(id)) {
                names.push_back(record->m_name);
                names.push_back("Unknown");
            }
    }
};

void ObjectRows()
{
    Row("entity members", 100000, [](int n) {
        Lazy<Names> work(std::string("Cube"), n, true);
        Side baseline = [work](benchmark::State& state) {
            const Names& names = *work;
            for (auto _ : state) {
                NoCaseMap map;
                std::vector<const std::string*> members;
                for (const std::string& name : names.keys) {
                    members.push_back(&name);
                    map.emplace(name, &map);
                }
                for (const std::string& name : names.keys)
                    benchmark::DoNotOptimize(map.find(name));
                for (auto it = names.keys.rbegin(); it != names.keys.rend(); ++it) {
                    map.erase(*it);
                    members.pop_back();
                }
            }
        };
        Side ours = [work](benchmark::State& state) {
            const Names& names = *work;
            for (auto _ : state) {
                state.PauseTiming();
                auto objects = std::make_unique<Objects>(names);
                HdlZuObject handle = CreateEntity("Scene");
                ZuEntity* entity = AsEntity(handle.Get());
                // Counting members of a class keeps a view of them, which
                // every new member joins.
                entity->GetSrcCount(ZuObject::ClassId());
                state.ResumeTiming();
                for (ZuObject* object : objects->objects)
                    entity->AddMembers(object);
                for (const std::string& name : names.keys)
                    benchmark::DoNotOptimize(entity->FindByName(Text(name)));
                for (auto it = objects->objects.rbegin(); it != objects->objects.rend(); ++it)
                    entity->RemoveMembers(*it);
                state.PauseTiming();
                entity->Destroy();
                objects.reset();
                state.ResumeTiming();
            }
        };
        return std::pair{baseline, ours};
    });
    for (bool sources : {true, false})
        Row(sources ? "plug sources" : "plug destinations", 100000, [sources](int n) {
            Side baseline = [n](benchmark::State& state) {
                std::vector<std::unique_ptr<Payload>> plugs;
                for (int i = 0; i < n; ++i)
                    plugs.push_back(std::make_unique<Payload>());
                for (auto _ : state) {
                    std::vector<Payload*> items;
                    std::unordered_map<Payload*, size_t> where;
                    for (auto& plug : plugs) {
                        where.emplace(plug.get(), items.size());
                        items.push_back(plug.get());
                    }
                    for (auto& plug : plugs)
                        benchmark::DoNotOptimize(where.find(plug.get()));
                    for (auto& plug : plugs)
                        where.erase(plug.get());
                    items.clear();
                }
            };
            Side ours = [n, sources](benchmark::State& state) {
                std::vector<ZuPlug*> plugs;
                for (int i = 0; i < n; ++i)
                    plugs.push_back(CreatePlug());
                for (auto _ : state) {
                    ZuPlug* hub = CreatePlug();
                    for (ZuPlug* plug : plugs)
                        sources ? hub->ConnectSrc(plug) : hub->ConnectDst(plug);
                    for (ZuPlug* plug : plugs)
                        benchmark::DoNotOptimize(sources ? hub->IsConnectedSrc(plug) : hub->IsConnectedDst(plug));
                    for (ZuPlug* plug : plugs)
                        sources ? hub->DisconnectSrc(plug) : hub->DisconnectDst(plug);
                    hub->Destroy();
                }
                for (ZuPlug* plug : plugs)
                    plug->Destroy();
            };
            return std::pair{baseline, ours};
        });
    Row("plug snapshot", 100000, [](int n) {
        Side baseline = [n](benchmark::State& state) {
            std::vector<std::unique_ptr<Payload>> plugs;
            for (int i = 0; i < n + n / 2; ++i)
                plugs.push_back(std::make_unique<Payload>());
            std::vector<std::pair<Payload*, unsigned char>> items;
            std::unordered_map<Payload*, size_t> where;
            for (auto& plug : plugs) {
                where.emplace(plug.get(), items.size());
                items.emplace_back(plug.get(), 0);
            }
            for (auto _ : state) {
                std::vector<std::pair<Payload*, unsigned char>> saved(items);
                where.clear();
                items.clear();
                for (auto& item : saved) {
                    where.emplace(item.first, items.size());
                    items.push_back(item);
                }
                benchmark::DoNotOptimize(items.data());
            }
        };
        Side ours = [n](benchmark::State& state) {
            ZuPlug* hub = CreatePlug();
            std::vector<ZuPlug*> plugs;
            for (int i = 0; i < n + n / 2; ++i) {
                plugs.push_back(CreatePlug());
                i < n ? hub->ConnectSrc(plugs.back()) : hub->ConnectDst(plugs.back());
            }
            for (auto _ : state) {
                hub->SaveConnections(nullptr, true);
                hub->DisconnectAllSrc();
                hub->DisconnectAllDst();
                benchmark::DoNotOptimize(hub->RestoreConnections());
            }
            hub->Destroy();
            for (ZuPlug* plug : plugs)
                plug->Destroy();
        };
        return std::pair{baseline, ours};
    });
    Row("world objects", 100000, [](int n) {
        Lazy<Names> work(std::string("Cube"), n, false);
        Side baseline = [n](benchmark::State& state) {
            std::vector<std::unique_ptr<Payload>> objects;
            for (int i = 0; i < n; ++i)
                objects.push_back(std::make_unique<Payload>());
            for (auto _ : state) {
                // A table by identifier that reuses the lowest freed one.
                std::vector<Payload*> table;
                std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> freed;
                std::vector<size_t> ids;
                for (auto& object : objects) {
                    size_t id = freed.empty() ? table.size() : freed.top();
                    if (freed.empty())
                        table.push_back(object.get());
                    else
                        freed.pop();
                    table[id] = object.get();
                    ids.push_back(id);
                }
                for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
                    table[*it] = nullptr;
                    freed.push(*it);
                }
                benchmark::DoNotOptimize(table.data());
            }
        };
        Side ours = [work](benchmark::State& state) {
            Objects objects(*work);
            for (auto _ : state) {
                ZuWorld* world = ZuWorld::Create();
                for (ZuObject* object : objects.objects)
                    world->AttachObject(object);
                for (auto it = objects.objects.rbegin(); it != objects.objects.rend(); ++it)
                    world->DetachObject(*it);
                DeleteWorld(world);
            }
        };
        return std::pair{baseline, ours};
    });
    Row("object walk", 100000, [](int n) {
        // A binary tree of objects: object i has the sources 2i + 1 and 2i + 2.
        struct Tree
        {
            std::vector<ZuObject*> objects;
            explicit Tree(int n)
            {
                for (int i = 0; i < n; ++i)
                    objects.push_back(new ZuObject(("Node" + std::to_string(i)).c_str()));
                for (int i = 1; i < n; ++i)
                    objects[size_t((i - 1) / 2)]->ConnectSrc(objects[size_t(i)]);
            }
        };
        Lazy<Tree> work(n);
        Side baseline = [n](benchmark::State& state) {
            for (auto _ : state) {
                std::vector<int> order;
                std::unordered_set<int> met;
                std::vector<int> pending{0};
                while (!pending.empty()) {
                    int next = pending.back();
                    pending.pop_back();
                    if (!met.insert(next).second)
                        continue;
                    order.push_back(next);
                    for (int source : {2 * next + 2, 2 * next + 1})
                        if (source < n)
                            pending.push_back(source);
                }
                benchmark::DoNotOptimize(order.data());
            }
        };
        Side ours = [work, n](benchmark::State& state) {
            const Tree& tree = *work;
            ZuObjectList* list = new ZuObjectList;
            for (auto _ : state) {
                CollectObjects(tree.objects[0], list, -1);
                if (list->GetCount() != n) {
                    state.SkipWithError("objects missing");
                    break;
                }
                list->Clear(false);
            }
            list->Destroy();
        };
        return std::pair{baseline, ours};
    });
    Row("object list", 500000, [](int n) {
        Side baseline = [n](benchmark::State& state) {
            for (auto _ : state) {
                std::vector<HdlZuObject> items;
                for (int i = 0; i < n; ++i)
                    items.push_back(HdlZuObject());
                benchmark::DoNotOptimize(items.data());
            }
        };
        Side ours = [n](benchmark::State& state) {
            ZuObjectList* list = new ZuObjectList;
            for (auto _ : state) {
                for (int i = 0; i < n; ++i)
                    list->Add(HdlZuObject());
                list->Clear(false);
            }
            list->Destroy();
        };
        return std::pair{baseline, ours};
    });
    Row("object list finds and removals", 100000, [](int n) {
        Lazy<Names> work(std::string("Item"), n, false);
        Side baseline = [work](benchmark::State& state) {
            Objects objects(*work);
            for (auto _ : state) {
                std::vector<HdlZuObject> items;
                std::unordered_map<const ZuObject*, size_t> where;
                for (ZuObject* object : objects.objects) {
                    where.emplace(object, items.size());
                    items.push_back(HdlZuObject(object));
                }
                for (ZuObject* object : objects.objects)
                    benchmark::DoNotOptimize(where.find(object));
                for (ZuObject* object : objects.objects)
                    where.erase(object);
                items.clear();
            }
        };
        Side ours = [work](benchmark::State& state) {
            Objects objects(*work);
            ZuObjectList* list = new ZuObjectList;
            for (auto _ : state) {
                for (ZuObject* object : objects.objects)
                    list->Add(HdlZuObject(object));
                for (ZuObject* object : objects.objects)
                    benchmark::DoNotOptimize(list->IndexOf(HdlZuObject(object)));
                // In the order they came, the order a scene tears down.
                for (ZuObject* object : objects.objects)
                    list->Remove(HdlZuObject(object));
            }
            list->Destroy();
        };
        return std::pair{baseline, ours};
    });
    Row("class names", 500000, [](int n) {
        Lazy<ClassLookups> work(0);
        Side baseline = [work, n](benchmark::State& state) {
            const std::vector<std::string>& lookups = (*work).names;
            std::unordered_map<std::string, int> ids;
            for (int id = ZuClassIdRegistry::MaxId; id >= 1; --id)
                if (ZuClassIdRecord* record = GetClassIdRecord(id))
                    ids[record->m_name] = id;
            for (auto _ : state)
                for (int i = 0; i < n; ++i) {
                    auto found = ids.find(lookups[size_t(i) % lookups.size()]);
                    benchmark::DoNotOptimize(found == ids.end() ? 0 : found->second);
                }
        };
        Side ours = [work, n](benchmark::State& state) {
            const std::vector<std::string>& lookups = (*work).names;
            for (auto _ : state)
                for (int i = 0; i < n; ++i)
                    benchmark::DoNotOptimize(FindClassIdByName(Text(lookups[size_t(i) % lookups.size()])));
        };
        return std::pair{baseline, ours};
    });
}

}  // namespace

int main(int argc, char** argv)
{
    // --scale=D is ours, the rest goes to the benchmark library.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--scale=", 8) == 0)
            g_scale = std::max(1, std::atoi(argv[i] + 8));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    // Large blocks from the heap, kept when freed: otherwise whichever case
    // first frees a large block moves glibc's mmap threshold, and the cases
    // before it pay fresh pages on every iteration that those after do not.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, -1);
    PropertyRows();
    FileRows();
    NameRows();
    ObjectRows();
    ScaleReporter reporter;
    return RunWithReporter(argc, argv, reporter);
}

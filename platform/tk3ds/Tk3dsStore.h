#pragma once
// Inside the kit: the database's records and the helpers its operations share.
#include "platform/tk3ds/Tk3dsCamera.h"
#include "platform/tk3ds/Tk3dsDatabase.h"
#include "platform/tk3ds/Tk3dsErrors.h"
#include "platform/tk3ds/Tk3dsLight.h"
#include "platform/tk3ds/Tk3dsMaterial.h"
#include "platform/tk3ds/Tk3dsMesh.h"
#include "platform/tk3ds/Tk3dsNodes.h"
#include "platform/tk3ds/Tk3dsSettings.h"

#include <deque>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace sb3ds {

template <class Value>
using NameMap = std::unordered_map<Text, Value, TextHash, std::equal_to<Text>, KitAllocator<std::pair<const Text, Value>>>;
using NameSet = std::unordered_set<Text, TextHash, std::equal_to<Text>, KitAllocator<Text>>;

// The records of one kind. A deque: no single allocation grows with the
// number of records a file holds, and a push_back that fails changes nothing.
template <class Record>
using RecordList = std::deque<Record, KitAllocator<Record>>;

enum class ObjectKind : std::uint8_t
{
    Mesh,
    OmniLight,
    SpotLight,
    Camera,
};

enum class NodeKind : std::uint8_t
{
    Object,
    Omni,
    Spot,
    Camera,
};

// A record of one kind, by its index in that kind's list: the put (or file)
// order across kinds.
template <class Kind>
struct KindRef
{
    Kind kind;
    std::uint32_t index;
};

struct Database : KitRecord
{
    bool meshFile = false;
    MeshSettings settings;
    KfSettings kfSettings;
    Background background;
    RecordList<Material> materials;
    NameMap<std::uint32_t> materialIndex;  // the first material of a name
    RecordList<Mesh> meshes;
    RecordList<Light> omniLights;
    RecordList<Light> spotLights;
    RecordList<Camera> cameras;
    Array<KindRef<ObjectKind>> objects;
    NameSet objectNames;
    RecordList<ObjectNode> objectNodes;
    RecordList<OmniNode> omniNodes;
    RecordList<SpotNode> spotNodes;
    RecordList<CameraNode> cameraNodes;
    Array<KindRef<NodeKind>> nodes;
};

namespace detail {

// Runs an operation; a failed allocation inside becomes "Out of memory".
template <class Operation>
bool Guarded(Operation&& operation)
{
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        PushError(ErrorOutOfMemory);
    } catch (const std::length_error&) {
        PushError(ErrorOutOfMemory);
    }
    return false;
}

inline bool CheckArgument(bool ok, const char* what)
{
    if (!ok)
        PushError(ErrorInvalidArgument, "%s", what);
    return ok;
}

// A database that holds a file (new or read); puts and saves need one.
inline bool CheckFileDatabase(const Database* database)
{
    return CheckArgument(database, "no database") && CheckArgument(database->meshFile, "database holds no file");
}

// Room for one more item, growing by doubling, so that a push_back after it
// cannot fail.
template <class List>
void ReserveOneMore(List& list)
{
    if (list.size() == list.capacity())
        list.reserve(list.size() < 8 ? 8 : list.size() * 2);
}

// A fresh record made by fill goes to *record: into the record it holds, or
// into a new one. Nothing changes when the fill fails.
template <class Record, class Fill>
bool InitRecord(Record** record, Fill&& fill)
{
    if (!CheckArgument(record, "no record"))
        return false;
    return Guarded([&] {
        Record fresh;
        if (!fill(fresh))
            return false;
        if (*record)
            **record = std::move(fresh);
        else
            *record = new Record(std::move(fresh));
        return true;
    });
}

template <class Record>
void ReleaseRecord(Record** record)
{
    if (!CheckArgument(record, "no record"))
        return;
    delete *record;
    *record = nullptr;
}

// A copy of the record to *record, allocated when null; an index outside the
// list is refused and leaves the record untouched.
template <class Record>
bool GetRecord(const RecordList<Record>& list, int index, Record** record)
{
    if (!CheckArgument(record, "no record"))
        return false;
    if (index < 0 || std::size_t(index) >= list.size()) {
        PushError(ErrorInvalidArgument, "index %d of %zu", index, list.size());
        return false;
    }
    return Guarded([&] {
        Record copy = list[std::size_t(index)];
        if (*record)
            **record = std::move(copy);
        else
            *record = new Record(std::move(copy));
        return true;
    });
}

template <class Record>
int CountOf(const Database* database, const RecordList<Record> Database::*list)
{
    if (!CheckArgument(database, "no database"))
        return 0;
    return int((database->*list).size());
}

template <class Record>
bool GetFrom(Database* database, const RecordList<Record> Database::*list, int index, Record** record)
{
    return CheckArgument(database, "no database") && GetRecord(database->*list, index, record);
}

// Zero-filled arrays of a count; a negative count is refused.
template <class List>
bool SizeArray(List& list, int count)
{
    if (!CheckArgument(count >= 0, "negative count"))
        return false;
    list.assign(std::size_t(count), typename List::value_type{});
    return true;
}

template <class Value>
bool SizeTrack(Track<Value>& track, int count)
{
    return SizeArray(track.keys, count) && SizeArray(track.values, count);
}

template <class Value>
bool CheckTrack(const Track<Value>& track)
{
    return CheckArgument(track.keys.size() == track.values.size(), "key headers and values differ in count");
}

// Appends a copy of a named object; a name the database holds is refused
// and nothing changes. adjust fixes the copy before it is stored.
template <class Record, class Adjust>
bool PutNamedObject(Database* database, RecordList<Record> Database::*list, ObjectKind kind, const Record* record,
                    Adjust&& adjust)
{
    if (!CheckFileDatabase(database) || !CheckArgument(record, "no record"))
        return false;
    if (database->objectNames.count(record->name)) {
        PushError(ErrorDuplicateName, "%s", record->name.c_str());
        return false;
    }
    return Guarded([&] {
        Record copy = *record;
        adjust(copy);
        RecordList<Record>& records = database->*list;
        ReserveOneMore(database->objects);
        auto name = database->objectNames.insert(copy.name).first;
        try {
            records.push_back(std::move(copy));
        } catch (...) {
            database->objectNames.erase(name);
            throw;
        }
        database->objects.push_back({kind, std::uint32_t(records.size() - 1)});
        return true;
    });
}

// Appends a copy of a keyframer node.
template <class Record>
bool PutNode(Database* database, RecordList<Record> Database::*list, NodeKind kind, const Record* record)
{
    if (!CheckFileDatabase(database) || !CheckArgument(record, "no record"))
        return false;
    return Guarded([&] {
        Record copy = *record;
        RecordList<Record>& records = database->*list;
        ReserveOneMore(database->nodes);
        records.push_back(std::move(copy));
        database->nodes.push_back({kind, std::uint32_t(records.size() - 1)});
        return true;
    });
}

// Parses the root chunk's bytes into a new database.
bool ReadChunks(const std::uint8_t* bytes, std::size_t size, Database* database);
// The bytes of a saved database, one block of the kit's heap.
struct EncodedFile
{
    std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    EncodedFile() = default;
    ~EncodedFile() { Free(bytes); }
    EncodedFile(const EncodedFile&) = delete;
    EncodedFile& operator=(const EncodedFile&) = delete;
};

// Encodes the database as a 3DS file; limits are checked first.
bool EncodeChunks(const Database& database, EncodedFile* file);

}  // namespace detail

}  // namespace sb3ds

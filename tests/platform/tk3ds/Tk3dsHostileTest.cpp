// Damaged files: each fails with its code, or reads into bounded records,
// and the database keeps what it held when a read fails.
#include "Tk3dsCompare.h"
#include "Tk3dsScenes.h"

#include <algorithm>
#include <vector>

namespace tk3dstest {
namespace {

// Feeds broken and odd files to the reader and checks the error reported, the records left behind
// and the memory asked for at once. Hand-made chunks cover single defects with known outcomes,
// while the mutation test derives many variants from two saved files and accepts either a
// successful read or one of two error codes. The allocation hook keeps its maximum in gLargest,
// which the tests share and which has to be reset before each measured read.
class Tk3dsHostile : public Tk3dsTest
{
};

// Each pass wraps the result of the last one. Depth 0 gives an empty string, depth 17 gives 17
// headers of 6 bytes, 102 bytes in all.
std::string Nested(int depth)
{
    std::string chunk;
    for (int i = 0; i < depth; ++i)
        chunk = Chunk(0x3D3D, chunk);
    return chunk;
}

// The wrapping fixes the offsets that error texts quote: the object chunk starts at 12, its name
// at 18, the mesh chunk at 22 after the 4 bytes of Box, and the first chunk of meshBody at 28.
std::string MeshFile(const std::string& meshBody)
{
    return File3ds(Chunk(0x4000, Str("Box") + Chunk(0x4100, meshBody)));
}

// A face takes 8 bytes: three corner indices and a flag word. The tail follows the faces inside
// the same chunk, where group and smoothing chunks belong, and is not part of the count.
std::string Faces(int count, const std::string& tail = "")
{
    std::string body = U16(std::uint16_t(count));
    for (int i = 0; i < count; ++i)
        body += U16(0) + U16(1) + U16(2) + U16(0);
    return Chunk(0x4120, body + tail);
}

TEST_F(Tk3dsHostile, DamagedFilesFailWithTheirCode)
{
    std::string vertex = Floats({1, 2, 3});
    struct Case
    {
        const char* name;
        std::string bytes;
        int code;
        // Null where only the start of the message is checked.
        const char* text;
    };
    // Lengths include the 6-byte header, so 5 can never be valid. In "child past its parent" the
    // root ends at 13 and the child claims bytes 6 to 26; the 40 bytes appended keep that inside
    // the file, so only a check against the parent catches it. In "a header cut short" the child
    // ends at 16 and leaves 3 bytes, too few for a header, and the parent is the chunk reported.
    const Case cases[] = {
        {"empty file", "", ErrorNot3ds, "Not a 3DS file: 0 bytes"},
        {"wrong root", Chunk(0x3D3D, Chunk(0x4D4D)), ErrorNot3ds, "Not a 3DS file: root chunk 0x3D3D"},
        {"root of length 5", U16(0x4D4D) + U32(5) + "xxxx", ErrorDamagedChunk,
         "Damaged chunk: chunk 0x4D4D at 0 of length 5"},
        {"root past the file", U16(0x4D4D) + U32(100) + "xxxx", ErrorDamagedChunk,
         "Damaged chunk: chunk 0x4D4D at 0 of length 100"},
        {"child of length 5", Chunk(0x4D4D, U16(0x3D3D) + U32(5) + "x"), ErrorDamagedChunk,
         "Damaged chunk: chunk 0x3D3D at 6: a length below 6"},
        {"child past its parent", Chunk(0x4D4D, U16(0x3D3D) + U32(20) + "x") + std::string(40, '\0'),
         ErrorDamagedChunk, "Damaged chunk: chunk 0x3D3D at 6: a length past its parent"},
        {"a header cut short", Chunk(0x4D4D, Chunk(0x0002, U32(3)) + "abc"), ErrorDamagedChunk,
         "Damaged chunk: chunk 0x4D4D at 16: a chunk header past its parent"},
        {"unknown chunk past its parent", Chunk(0x4D4D, Chunk(0x3D3D, U16(0x9999) + U32(50))), ErrorDamagedChunk,
         "Damaged chunk: chunk 0x9999 at 12: a length past its parent"},
        {"unterminated name", File3ds(Chunk(0x4000, "Box")), ErrorDamagedChunk,
         "Damaged chunk: chunk 0x4000 at 12: data past its chunk"},
        {"vertex count past its bytes", MeshFile(Chunk(0x4110, U16(2) + vertex)), ErrorDamagedChunk,
         "Damaged chunk: chunk 0x4110 at 28: data past its chunk"},
        {"vertex flag count", MeshFile(Chunk(0x4111, U16(3) + U16(0) + U16(0))), ErrorDamagedChunk, nullptr},
        {"texture vertex count", MeshFile(Chunk(0x4140, U16(1) + F32(0))), ErrorDamagedChunk, nullptr},
        {"face count", MeshFile(Chunk(0x4120, U16(2) + U16(0) + U16(1) + U16(2) + U16(0))), ErrorDamagedChunk, nullptr},
        {"group face count", MeshFile(Faces(1, Chunk(0x4130, Str("M") + U16(4) + U16(0)))), ErrorDamagedChunk, nullptr},
        {"unterminated group name", MeshFile(Faces(1, Chunk(0x4130, "M"))), ErrorDamagedChunk, nullptr},
        {"short matrix", MeshFile(Chunk(0x4160, Floats({1, 0, 0}))), ErrorDamagedChunk, nullptr},
        {"short light", File3ds(Chunk(0x4000, Str("L") + Chunk(0x4600, Floats({1, 2})))), ErrorDamagedChunk, nullptr},
        {"short camera", File3ds(Chunk(0x4000, Str("C") + Chunk(0x4700, Floats({1, 2, 3})))), ErrorDamagedChunk,
         nullptr},
        {"short master scale", File3ds(Chunk(0x0100, U16(1))), ErrorDamagedChunk, nullptr},
        {"key count past its bytes",
         File3ds("", Chunk(0xB002, Chunk(0xB020, U16(0) + std::string(8, '\0') + U32(1000) + U32(0) + U16(0) + vertex))),
         ErrorDamagedChunk, nullptr},
        {"key count near 2^32",
         File3ds("", Chunk(0xB002, Chunk(0xB021, U16(0) + std::string(8, '\0') + U32(0xFFFFFFFF)))), ErrorDamagedChunk,
         nullptr},
        {"spline values past the key",
         File3ds("", Chunk(0xB005, Chunk(0xB020, U16(0) + std::string(8, '\0') + U32(1) + U32(0) + U16(0x1F) + vertex))),
         ErrorDamagedChunk, nullptr},
        {"node header without its parent id", File3ds("", Chunk(0xB002, Chunk(0xB010, Str("N") + U16(0)))),
         ErrorDamagedChunk, nullptr},
        {"unterminated morph name",
         File3ds("", Chunk(0xB002, Chunk(0xB026, U16(0) + std::string(8, '\0') + U32(1) + U32(0) + U16(0) + "ab"))),
         ErrorDamagedChunk, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Errors would otherwise add up across the cases, and the count below has to be 1 for this
        // one alone.
        ClearErrors();
        NewDatabase db;
        ASSERT_TRUE(PutTriangle(db, "Keep"));
        EXPECT_FALSE(Load(c.bytes, db));
        ASSERT_EQ(GetErrorCount(), 1);
        EXPECT_EQ(ErrorCode(), c.code);
        if (c.text) {
            EXPECT_EQ(ErrorText(), c.text);
        } else {
            // Searching backwards from position 0 can match only at the start of the text.
            EXPECT_EQ(ErrorText().rfind("Damaged chunk: chunk 0x", 0), 0u) << ErrorText();
        }
        // What the database held stays.
        Held<Mesh> mesh;
        // Keep was put before the failed read, so a reader that filled the database as it went
        // along would show here.
        ASSERT_EQ(GetMeshCount(db), 1);
        ASSERT_TRUE(GetMesh(db, 0, mesh.Slot()));
        EXPECT_EQ(S(mesh->name), "Keep");
    }
}

TEST_F(Tk3dsHostile, LooseFilesReadIntoBoundedRecords)
{
    NewDatabase db;
    Held<Mesh> mesh;
    // Smoothing chunks give the masks their bytes hold, up to one per face.
    ASSERT_TRUE(Load(MeshFile(Faces(4, Chunk(0x4150, U32(1) + U32(2) + "xy"))), db));
    ASSERT_TRUE(GetMesh(db, 0, mesh.Slot()));
    EXPECT_TRUE(mesh->hasSmoothing);
    // The chunk holds 10 bytes for four faces: two whole masks and 2 stray bytes, which are
    // ignored. The array is not padded, so it can be shorter than the faces.
    EXPECT_EQ(mesh->smoothing, (Array<std::uint32_t>{1, 2}));
    ASSERT_TRUE(Load(MeshFile(Faces(1, Chunk(0x4150, U32(1) + U32(2) + U32(3)))), db));
    ASSERT_TRUE(GetMesh(db, 0, mesh.Slot()));
    // Three masks for a single face: the two in excess are dropped.
    EXPECT_EQ(mesh->smoothing, (Array<std::uint32_t>{1}));

    // Containers nested beyond what the format knows are skipped, not followed.
    ASSERT_TRUE(Load(Chunk(0x4D4D, Nested(17)), db));
    // A successful read replaces the contents, so the mesh of the previous load is gone.
    EXPECT_EQ(GetMeshCount(db), 0);
    EXPECT_EQ(GetMaterialCount(db), 0);

    // Key flag bits above 4 name no values; frames are any 32-bit value.
    std::string key = U32(0x80000000u) + U16(0xFFE0) + Floats({1, 2, 3});
    // The flags 0xFFE0 leave the five low bits clear, so the three floats after them are the
    // position itself. With 0x1F, as in the damaged spline case, five more floats would have to
    // come first.
    ASSERT_TRUE(Load(File3ds("", Chunk(0xB005, Chunk(0xB020, U16(0) + std::string(8, '\0') + U32(1) + key))), db));
    Held<OmniNode> node;
    ASSERT_TRUE(GetOmniNode(db, 0, node.Slot()));
    ASSERT_EQ(node->position.Count(), 1u);
    EXPECT_EQ(node->position.keys[0].frame, std::int32_t(0x80000000u));
    EXPECT_EQ(node->position.keys[0].flags, 0);
    EXPECT_EQ(node->position.values[0], (Vec3{1, 2, 3}));
    EXPECT_EQ(GetErrorCount(), 0);
}

// The largest single request since the last reset.
std::size_t gLargest = 0;
// Only records the size. The answer is false for every request, and the tests below expect reads
// to succeed with it.
bool WatchLargest(std::size_t bytes)
{
    gLargest = std::max(gLargest, bytes);
    return false;
}

class Tk3dsMutation : public Tk3dsTest
{
protected:
    // Reads the bytes, then counts and gets every kind; whether the read
    // succeeded. A failed read leaves an error pending.
    bool ReadAndWalk(const std::string& bytes, Database* db)
    {
        // Needed because the next check ties a pending error to this read; one left from an
        // earlier mutant would break it.
        ClearErrors();
        bool read = Load(bytes, db);
        EXPECT_EQ(ErrorPending(), !read);
        if (!read) {
            // Any other code fails the test, so a damaged file may not surface as some different
            // kind of error.
            int code = ErrorCode();
            EXPECT_TRUE(code == ErrorNot3ds || code == ErrorDamagedChunk) << code;
        }
        // The walk also runs after a failed read, because the database has to stay usable then.
        // Every index below a kind's count must give a record.
        ForEachKind([&](auto kind) {
            Held<typename decltype(kind)::RecordType> record;
            for (int i = 0; i < kind.count(db); ++i)
                EXPECT_TRUE(kind.get(db, i, record.Slot()));
        });
        return read;
    }
};

TEST_F(Tk3dsMutation, MutatedFilesEndInRecordsOrAPendingError)
{
    std::vector<std::string> files;
    {
        // Records and nodes are saved as two files, so each is mutated on its own.
        NewDatabase all, nodes;
        ASSERT_TRUE(PutSettings(all) && PutMaterials(all) && PutTriangle(all, "Tri", 5, 4) && PutLights(all) &&
                    PutCameraRecord(all, "Cam") && PutEmptyMesh(all));
        ASSERT_TRUE(PutNodes(nodes));
        files.push_back(Save(all));
        files.push_back(Save(nodes));
    }
    SetAllocationHook(WatchLargest);
    // The fixed seed makes every run produce the same mutants, so the number in a failure message
    // leads back to the same bytes.
    std::uint32_t seed = 12345;
    // The product wraps modulo 2^32, which is defined for unsigned values, and the assignment
    // carries the state on to the next call.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    int mutants = 0, read = 0;
    for (const std::string& original : files) {
        ASSERT_FALSE(original.empty());
        std::vector<std::string> variants;
        std::size_t size = original.size();
        // Truncations, as they are and with the root's length cut to match.
        for (std::size_t at = 0; at < size; at += std::max<std::size_t>(1, size / 97)) {
            // The cut advances by a 97th of the file, but by at least one byte, or a file under 97
            // bytes would loop forever. A file of 970 bytes gives steps of 10 and 97 cuts.
            variants.push_back(original.substr(0, at));
            if (at >= 6)
                variants.push_back(variants.back().replace(2, 4, U32(std::uint32_t(at))));
        }
        // Byte flips.
        for (int i = 0; i < 400; ++i) {
            std::string flipped = original;
            // The mask lies between 1 and 255 and is never 0, so the chosen byte really changes.
            flipped[next() % size] ^= char(1 + next() % 255);
            variants.push_back(flipped);
        }
        // Lengths and counts inflated at every offset.
        for (std::size_t at = 0; at + 4 <= size; at += 2) {
            std::string wide = original, narrow = original;
            std::uint32_t value;
            // The offset moves by 2 and need not be aligned for a 32-bit value, hence the copy
            // instead of a cast.
            std::memcpy(&value, original.data() + at, 4);
            // The added 0x10000 makes even a zero large: 0 becomes 65536 and 10 becomes 65566.
            // Very large values wrap around.
            wide.replace(at, 4, U32(value * 3 + 0x10000));
            narrow.replace(at, 2, U16(0xFFFF));
            variants.push_back(wide);
            variants.push_back(narrow);
        }
        for (const std::string& bytes : variants) {
            NewDatabase db;
            gLargest = 0;
            read += ReadAndWalk(bytes, db);
            ++mutants;
            // Ties the largest request to the file's size, so an inflated count cannot buy memory
            // that the bytes do not back. A mutant of 1000 bytes may ask for 64000 + 1048576 =
            // 1112576 bytes at once.
            ASSERT_LE(gLargest, 64 * bytes.size() + (1u << 20)) << "mutant " << mutants;
            // Checks inside ReadAndWalk do not stop the test, so this ends the file's loop at the
            // first bad mutant instead of repeating the failure many times.
            if (HasFailure())
                break;
        }
    }
    SetAllocationHook(nullptr);
    // Some mutants still read, so the walk over records was exercised.
    EXPECT_GT(read, mutants / 20);
    // At least one mutant must fail, so the error path was taken as well.
    EXPECT_LT(read, mutants);
}

TEST_F(Tk3dsMutation, ManySmallRecordsStayWithinTheAllocationBound)
{
    struct Case
    {
        const char* name;
        std::string meshData, keyframer;
        int (*count)(Database*);
        int expected;
    };
    auto repeat = [](const std::string& chunk, int times) {
        std::string bytes;
        for (int i = 0; i < times; ++i)
            bytes += chunk;
        return bytes;
    };
    // An empty chunk is 6 bytes, so 100000 of them make a file of some 600000 bytes and a bound
    // near 39.4 million, or about 394 bytes a record in one request. A larger record type can
    // break this. Nameless materials and meshes are kept apart on reading, although putting a
    // material under a taken name replaces the old one.
    const Case cases[] = {
        {"empty object nodes", "", repeat(Chunk(0xB002), 100000), GetObjectNodeCount, 100000},
        {"empty spot nodes and targets", "", repeat(Chunk(0xB007) + Chunk(0xB006), 50000), GetSpotNodeCount, 50000},
        {"empty materials", repeat(Chunk(0xAFFF), 100000), "", GetMaterialCount, 100000},
        {"empty meshes", repeat(Chunk(0x4000, Str("") + Chunk(0x4100)), 50000), "", GetMeshCount, 50000},
    };
    SetAllocationHook(WatchLargest);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = File3ds(c.meshData, c.keyframer);
        NewDatabase db;
        gLargest = 0;
        EXPECT_TRUE(Load(bytes, db));
        EXPECT_EQ(c.count(db), c.expected);
        EXPECT_LE(gLargest, 64 * bytes.size() + (1u << 20));
    }
    SetAllocationHook(nullptr);
}

}  // namespace
}  // namespace tk3dstest

#pragma once
// Shared pieces of the kit's tests: hand-made chunks, records released at
// the end of their scope, and saving and loading through scratch files.
#include "platform/tk3ds/Tk3ds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "ScratchDir.h"

namespace tk3dstest {

using namespace sb3ds;

// Little-endian pieces of hand-made chunks.
inline std::string U16(std::uint16_t value)
{
    return std::string{char(value & 0xFF), char(value >> 8)};
}
inline std::string U32(std::uint32_t value)
{
    return U16(std::uint16_t(value & 0xFFFF)) + U16(std::uint16_t(value >> 16));
}
inline std::string F32(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return U32(bits);
}
inline std::string Floats(std::initializer_list<float> values)
{
    std::string bytes;
    for (float value : values)
        bytes += F32(value);
    return bytes;
}
inline std::string Str(const std::string& text)
{
    return text + '\0';
}
// A chunk: its id, its length with the 6-byte header, then its body.
inline std::string Chunk(std::uint16_t id, const std::string& body = "")
{
    return U16(id) + U32(std::uint32_t(6 + body.size())) + body;
}
// A file holding the mesh-data and keyframer bodies given.
inline std::string File3ds(const std::string& meshData, const std::string& keyframer = "")
{
    return Chunk(0x4D4D, Chunk(0x3D3D, meshData) + (keyframer.empty() ? "" : Chunk(0xB000, keyframer)));
}
// A track chunk of keys with no spline values: frame, then value bytes.
inline std::string TrackChunk(std::uint16_t id, std::initializer_list<std::pair<int, std::string>> keys)
{
    std::string body = U16(0) + std::string(8, '\0') + U32(std::uint32_t(keys.size()));
    for (const auto& [frame, value] : keys)
        body += U32(std::uint32_t(frame)) + U16(0) + value;
    return Chunk(id, body);
}

// A kit text as a standard one, for comparisons.
inline std::string S(const Text& text)
{
    return std::string(text.data(), text.size());
}

inline void Release(Mesh** record) { ReleaseMesh(record); }
inline void Release(Material** record) { ReleaseMaterial(record); }
inline void Release(Light** record) { ReleaseLight(record); }
inline void Release(Camera** record) { ReleaseCamera(record); }
inline void Release(ObjectNode** record) { ReleaseObjectNode(record); }
inline void Release(OmniNode** record) { ReleaseOmniNode(record); }
inline void Release(SpotNode** record) { ReleaseSpotNode(record); }
inline void Release(CameraNode** record) { ReleaseCameraNode(record); }
inline void Release(MeshSettings** record) { ReleaseMeshSettings(record); }
inline void Release(KfSettings** record) { ReleaseKfSettings(record); }
inline void Release(Background** record) { ReleaseBackground(record); }
inline void Release(Database** record) { ReleaseDatabase(record); }

// A kit record released through the kit when the scope ends.
template <class Record>
class Held
{
public:
    Held() = default;
    ~Held()
    {
        if (m_record)
            Release(&m_record);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Record** Slot() { return &m_record; }
    Record* Get() const { return m_record; }
    Record* operator->() const { return m_record; }
    Record& operator*() const { return *m_record; }

private:
    Record* m_record = nullptr;
};

// A new mesh-file database.
class NewDatabase : public Held<Database>
{
public:
    NewDatabase()
    {
        InitDatabase(Slot());
        CreateNewDatabase(Get(), DatabaseMeshFile);
    }
    operator Database*() const { return Get(); }
};

inline int ErrorCode(int index = 0)
{
    int code = 0;
    GetError(index, &code, nullptr);
    return code;
}
inline std::string ErrorText(int index = 0)
{
    const char* text = "";
    GetError(index, nullptr, &text);
    return text;
}

// Exactly one error is pending, with this code and text.
#define EXPECT_ONLY_ERROR(code, text)              \
    do {                                           \
        EXPECT_EQ(::sb3ds::GetErrorCount(), 1);    \
        EXPECT_EQ(::tk3dstest::ErrorCode(), code); \
        EXPECT_EQ(::tk3dstest::ErrorText(), text); \
    } while (0)

// Every test starts with an empty error stack, not ignoring errors.
class Tk3dsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearErrors();
        SetIgnoreErrors(false);
    }
    void TearDown() override
    {
        SetIgnoreErrors(false);
        ClearErrors();
    }

    // Saves into the scratch folder; the file's bytes, "" when the save failed.
    std::string Save(Database* database, const std::string& name = "out.3ds")
    {
        File file = OpenFile(m_dir.Path(name).c_str(), "wb");
        bool saved = WriteDatabase(file, database);
        ReleaseFile(&file);
        return saved ? m_dir.ReadBytes(name) : std::string();
    }
    // Reads bytes through a scratch file into the database.
    bool Load(const std::string& bytes, Database* database, const std::string& name = "in.3ds")
    {
        m_dir.WriteBytes(name, bytes);
        File file = OpenFile(m_dir.Path(name).c_str(), "rb");
        bool read = CreateDatabase(file, database);
        ReleaseFile(&file);
        return read;
    }

    ScratchDir m_dir;
};

}  // namespace tk3dstest

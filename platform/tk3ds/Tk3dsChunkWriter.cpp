// Saving a database: the limits of the format are checked over every record
// first, so a refused save writes nothing; then the chunk tree is encoded
// into memory with each length patched when its chunk ends.
#include "platform/tk3ds/Tk3dsStore.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace sb3ds::detail {

namespace {

// Values go to the block by memcpy straight from memory, with no byte swapping anywhere, so a
// big-endian host would write every number reversed. The build stops there instead.
static_assert(std::endian::native == std::endian::little, "arrays are copied as the file stores them");

// The largest count a 16-bit field can hold. It also bounds node ids: 65535 ids run from 0 to
// 65534, which leaves 0xFFFF free for kNoParent.
constexpr std::size_t kMaxCount = 65535;
// The name limits here and below count bytes without the terminating zero, so a 10-byte name takes
// 11 bytes in the file.
constexpr std::size_t kObjectName = 10;
constexpr std::size_t kNodeName = 10;
constexpr std::size_t kInstanceName = 10;
constexpr std::size_t kMaterialName = 16;
constexpr std::size_t kMapName = 12;
constexpr std::uint16_t kNoParent = 0xFFFF;
// Capacity of the stack of open chunks. The deepest paths here use six levels, for example 0x4D4D,
// 0x3D3D, 0x4000, 0x4100, 0x4120, 0x4130. Begin does not test the depth, so raise this before
// nesting further.
constexpr int kMaxNesting = 8;

// Writes into a block sized beforehand, or only counts the bytes when it has
// none: the first pass over the records measures the file, the second fills it.
class ChunkWriter
{
public:
    // A null out selects counting only. Otherwise out must have room for the size the counting
    // pass arrived at.
    void Reset(std::uint8_t* out)
    {
        m_out = out;
        m_size = 0;
        m_depth = 0;
    }
    std::size_t Size() const { return m_size; }

    void Begin(std::uint16_t id)
    {
        U16(id);
        // Keeps the offset of the length field, which lies just after the two-byte id. The zero
        // written next only holds the place until End fills it in.
        m_open[m_depth++] = m_size;
        U32(0);
    }
    void End()
    {
        // Stepping back over the id gives the chunk's start, so the length includes the six-byte
        // header. The 0x0002 chunk in Pass starts at 6, has its length field at 8 and its value at
        // 12, and ends at 16: start is 8 - 2 = 6, and the length 10 goes to offset 8.
        std::size_t start = m_open[--m_depth] - 2;
        std::size_t length = m_size - start;
        // The flag is already set in the counting pass, so Run can give up before it allocates.
        // The narrowed value below is then never stored.
        if (length > 0xFFFFFFFFu)
            m_tooLong = true;
        std::uint32_t value = std::uint32_t(length);
        if (m_out)
            std::memcpy(m_out + start + 2, &value, 4);
    }
    // A chunk holding one value.
    template <class Value>
    void Chunk(std::uint16_t id, const Value& value)
    {
        Begin(id);
        Put(value);
        End();
    }
    void Raw(const void* data, std::size_t size)
    {
        // memcpy must not be given a null pointer even for zero bytes, so empty data is skipped.
        if (m_out && size)
            std::memcpy(m_out + m_size, data, size);
        // The size grows the same way whether or not bytes are stored, which is what makes the two
        // passes agree.
        m_size += size;
    }
    // Writes the object exactly as it lies in memory, so its type decides the width:
    // std::uint32_t(3) takes four bytes. Cast to the width the field needs, and pass only plain
    // structs whose layout matches the file.
    template <class Value>
    void Put(const Value& value)
    {
        Raw(&value, sizeof value);
    }
    void U16(std::uint16_t value) { Put(value); }
    void U32(std::uint32_t value) { Put(value); }
    void F32(float value) { Put(value); }
    // Writes up to and including the terminating zero, so an empty text still takes one byte.
    void Name(const Text& text) { Raw(text.c_str(), std::strlen(text.c_str()) + 1); }
    void Zeros(std::size_t count)
    {
        if (m_out)
            std::memset(m_out + m_size, 0, count);
        m_size += count;
    }
    bool TooLong() const { return m_tooLong; }

private:
    std::uint8_t* m_out = nullptr;
    std::size_t m_size = 0;
    // Offsets of the length fields of the chunks still open, the innermost last. Each Begin needs
    // its End, or later lengths are patched into the wrong chunk.
    std::size_t m_open[kMaxNesting];
    int m_depth = 0;
    bool m_tooLong = false;
};

// Turns a fraction into whole percent, halves rounded up for positive values: 0.256 gives 25.6 +
// 0.5 = 26.1, cut to 26. NaN becomes 0.
std::int16_t PercentOf(float fraction)
{
    if (std::isnan(fraction))
        return 0;
    double value = std::trunc(double(fraction) * 100.0 + 0.5);
    // Clamped while still a double, because converting an out-of-range floating value to an
    // integer is undefined. Infinities end at the limits too.
    return std::int16_t(value < -32768.0 ? -32768.0 : value > 32767.0 ? 32767.0 : value);
}

// Maps 0..1 to 0..255 with rounding: 0.5 gives 127.5 + 0.5 = 128. Values outside are clamped, so
// 2.0 is stored as 255 and -1.0 as 0.
std::uint8_t ByteOf(float component)
{
    if (std::isnan(component))
        return 0;
    double value = std::trunc(double(component) * 255.0 + 0.5);
    return std::uint8_t(value < 0.0 ? 0.0 : value > 255.0 ? 255.0 : value);
}

// Lens length is inversely proportional to the angle in degrees: 60 gives 40. An angle that is
// NaN, infinite or outside the open range 0 to 180 counts as 45, about 53.3, so the division never
// meets zero.
float LensOf(float fieldOfView)
{
    if (!std::isfinite(fieldOfView) || fieldOfView <= 0 || fieldOfView >= 180)
        fieldOfView = 45;
    return 2400.0f / fieldOfView;
}

std::uint16_t FlagsOfTiling(int tiling)
{
    return tiling == TilingDecal ? 0x11 : tiling == TilingBoth ? 0x01 : 0x00;
}

// Builds the text by which other nodes name an object node as parent: "Wheel" with instance "Left"
// gives "Wheel.Left", and without an instance the bare name is used.
Text ReferenceOf(const Text& name, const Text& instance)
{
    if (instance.empty())
        return name;
    Text reference = name;
    reference += '.';
    reference += instance;
    return reference;
}

// Each check pushes an error and stops at the first breach, so a refused database reports one
// problem. Encoder depends on this having passed, since it narrows counts and ids to 16 bits
// untested: 65536 faces would be written as a count of 0.
class LimitCheck
{
public:
    bool Count(std::size_t count, const char* what, const Text& owner)
    {
        if (count <= kMaxCount)
            return true;
        PushError(ErrorLimitExceeded, "%zu %s in %s", count, what, owner.c_str());
        return false;
    }
    bool Name(const Text& name, std::size_t limit, const char* what)
    {
        if (name.size() <= limit)
            return true;
        PushError(ErrorLimitExceeded, "%s %s longer than %zu bytes", what, name.c_str(), limit);
        return false;
    }
    // Covers the arrays that are stored with a 16-bit count. The number of groups and the
    // smoothing entries have no count field, so they are not limited here.
    bool Mesh(const sb3ds::Mesh& mesh)
    {
        if (!Name(mesh.name, kObjectName, "object name") || !Count(mesh.vertices.size(), "vertices", mesh.name) ||
            !Count(mesh.textureVertices.size(), "texture vertices", mesh.name) ||
            !Count(mesh.vertexFlags.size(), "vertex flags", mesh.name) ||
            !Count(mesh.faces.size(), "faces", mesh.name))
            return false;
        for (const MaterialGroup& group : mesh.groups)
            if (!Name(group.name, kMaterialName, "material name") ||
                !Count(group.faces.size(), "group faces", mesh.name))
                return false;
        return true;
    }
    // Parent references need no length check, because they are resolved to ids and never written
    // as text.
    bool Database(const sb3ds::Database& db)
    {
        for (const sb3ds::Mesh& mesh : db.meshes)
            if (!Mesh(mesh))
                return false;
        for (const RecordList<Light>* lights : {&db.omniLights, &db.spotLights})
            for (const Light& light : *lights)
                if (!Name(light.name, kObjectName, "object name"))
                    return false;
        for (const Camera& camera : db.cameras)
            if (!Name(camera.name, kObjectName, "object name"))
                return false;
        for (const Material& material : db.materials) {
            if (!Name(material.name, kMaterialName, "material name"))
                return false;
            for (const TextureMap& map : material.maps)
                if (!Name(map.fileName, kMapName, "map file name"))
                    return false;
        }
        for (const ObjectNode& node : db.objectNodes)
            if (!Name(node.name, kNodeName, "node name") || !Name(node.instance, kInstanceName, "instance name"))
                return false;
        for (const OmniNode& node : db.omniNodes)
            if (!Name(node.name, kNodeName, "node name"))
                return false;
        for (const SpotNode& node : db.spotNodes)
            if (!Name(node.name, kNodeName, "node name"))
                return false;
        for (const CameraNode& node : db.cameraNodes)
            if (!Name(node.name, kNodeName, "node name"))
                return false;
        // 0xFFFF stands for no parent.
        std::size_t ids = db.objectNodes.size() + db.omniNodes.size() + 2 * (db.spotNodes.size() + db.cameraNodes.size());
        // Spot and camera nodes count twice because their targets take an id of their own. The
        // total comes from the lists per kind while AssignNodeIds walks db.nodes, so the two agree
        // only if each node record is listed there once.
        if (ids > kMaxCount) {
            PushError(ErrorLimitExceeded, "%zu node ids", ids);
            return false;
        }
        return true;
    }
};

// Walks the database twice through the same code. It keeps a reference, so the database must
// outlive it and stay unchanged until Run returns; a change between the passes would make the
// second one disagree with the measured size.
class Encoder
{
public:
    explicit Encoder(const Database& db) : m_db(db) { AssignNodeIds(); }

    // Measures the file, then encodes it into one block of that size.
    bool Run(EncodedFile* file)
    {
        // Whatever the passes emit may depend only on the database and the ids fixed in the
        // constructor. Output that differed between them could run past the block.
        Pass(nullptr);
        if (m_w.TooLong()) {
            PushError(ErrorLimitExceeded, "a chunk longer than 4 GiB");
            return false;
        }
        std::size_t size = m_w.Size();
        // The block is handed over in file->bytes. If allocation fails that pointer is null and
        // file->size is left as it was; if a chunk is too long, file is not touched at all.
        file->bytes = static_cast<std::uint8_t*>(Allocate(size));
        if (!file->bytes) {
            PushError(ErrorOutOfMemory);
            return false;
        }
        file->size = size;
        Pass(file->bytes);
        return true;
    }

private:
    // All else nests inside the 0x4D4D chunk, so its patched length equals the size of the whole
    // file.
    void Pass(std::uint8_t* out)
    {
        m_w.Reset(out);
        m_w.Begin(0x4D4D);
        m_w.Chunk(0x0002, std::uint32_t(3));
        MeshData();
        Keyframer();
        m_w.End();
    }

    void FloatColor(std::uint16_t id, const Rgb& color)
    {
        m_w.Chunk(id, color);
    }
    // Stores the same three bytes twice, under 0x0011 and 0x0012. Each inner chunk takes 9 bytes,
    // so the holder is 6 + 18 = 24 bytes long.
    void ByteColors(std::uint16_t id, const Rgb& color)
    {
        std::uint8_t bytes[3] = {ByteOf(color.r), ByteOf(color.g), ByteOf(color.b)};
        m_w.Begin(id);
        m_w.Begin(0x0011);
        m_w.Raw(bytes, 3);
        m_w.End();
        m_w.Begin(0x0012);
        m_w.Raw(bytes, 3);
        m_w.End();
        m_w.End();
    }
    // The percentage sits in a chunk of its own inside the holder: 6 + 6 + 2 = 14 bytes.
    void Percent(std::uint16_t id, float fraction)
    {
        m_w.Begin(id);
        m_w.Chunk(0x0030, PercentOf(fraction));
        m_w.End();
    }
    void ColorHolder(std::uint16_t id, const Rgb& color)
    {
        m_w.Begin(id);
        FloatColor(0x0010, color);
        m_w.End();
    }

    void MeshData()
    {
        const MeshSettings& settings = m_db.settings;
        m_w.Begin(0x3D3D);
        m_w.Chunk(0x3D3E, std::uint32_t(3));
        for (const Material& material : m_db.materials)
            WriteMaterial(material);
        m_w.Chunk(0x0100, settings.masterScale);
        m_w.Chunk(0x1400, settings.lowShadowBias);
        m_w.Chunk(0x1420, settings.shadowMapSize);
        m_w.Chunk(0x1450, settings.shadowFilter);
        m_w.Chunk(0x1460, settings.rayTraceBias);
        m_w.Chunk(0x1500, settings.objectConstants);
        ColorHolder(0x1200, m_db.background.solid);
        ColorHolder(0x2100, settings.ambient);
        // The objects list fixes the order across kinds, and each entry's index picks the record
        // from the list of its kind. An index must therefore be valid in that list.
        for (const KindRef<ObjectKind>& object : m_db.objects) {
            switch (object.kind) {
            case ObjectKind::Mesh:
                WriteMesh(m_db.meshes[object.index]);
                break;
            case ObjectKind::OmniLight:
                WriteLight(m_db.omniLights[object.index], false);
                break;
            case ObjectKind::SpotLight:
                WriteLight(m_db.spotLights[object.index], true);
                break;
            case ObjectKind::Camera:
                WriteCamera(m_db.cameras[object.index]);
                break;
            }
        }
        m_w.End();
    }

    void WriteMaterial(const Material& material)
    {
        m_w.Begin(0xAFFF);
        m_w.Begin(0xA000);
        m_w.Name(material.name);
        m_w.End();
        ByteColors(0xA010, material.ambient);
        ByteColors(0xA020, material.diffuse);
        ByteColors(0xA030, material.specular);
        Percent(0xA040, material.shininess);
        Percent(0xA041, material.shininessStrength);
        Percent(0xA050, material.transparency);
        Percent(0xA084, material.selfIllumination);
        // The chunk's presence is the whole message: a bare six-byte header means two-sided, and
        // no chunk means not.
        if (material.twoSided) {
            m_w.Begin(0xA081);
            m_w.End();
        }
        WriteMap(0xA200, material.maps[0]);
        WriteMap(0xA33A, material.maps[1]);
        m_w.End();
    }

    // Fields at their defaults are left out.
    void WriteMap(std::uint16_t id, const TextureMap& map)
    {
        // The file name decides whether a map exists. Without one the whole chunk is dropped,
        // whatever the other fields hold.
        if (map.fileName.empty())
            return;
        m_w.Begin(id);
        m_w.Chunk(0x0030, PercentOf(map.strength));
        m_w.Begin(0xA300);
        m_w.Name(map.fileName);
        m_w.End();
        m_w.Chunk(0xA351, FlagsOfTiling(map.tiling));
        // The two scales are written as a pair as soon as either differs from 1, and the offsets
        // below likewise when either is not 0.
        if (map.uScale != 1 || map.vScale != 1) {
            m_w.Chunk(0xA354, map.uScale);
            m_w.Chunk(0xA356, map.vScale);
        }
        if (map.uOffset != 0 || map.vOffset != 0) {
            m_w.Chunk(0xA358, map.uOffset);
            m_w.Chunk(0xA35A, map.vOffset);
        }
        if (map.rotation != 0)
            m_w.Chunk(0xA35C, map.rotation);
        m_w.End();
    }

    // Copies the items as one run after a 16-bit count, so the chunk is 6 + 2 + count *
    // sizeof(Item) bytes and Item must be laid out as the file stores it. LimitCheck has already
    // ensured that the count fits.
    template <class Item>
    void CountedArray(std::uint16_t id, const Array<Item>& items)
    {
        m_w.Begin(id);
        m_w.U16(std::uint16_t(items.size()));
        m_w.Raw(items.data(), items.size() * sizeof(Item));
        m_w.End();
    }

    // Leaves the object chunk open so that the caller can nest its data in it. The caller must
    // finish with the matching End.
    void BeginObject(const Text& name)
    {
        m_w.Begin(0x4000);
        m_w.Name(name);
    }

    void WriteMesh(const Mesh& mesh)
    {
        BeginObject(mesh.name);
        m_w.Begin(0x4100);
        if (!mesh.vertices.empty())
            CountedArray(0x4110, mesh.vertices);
        if (!mesh.vertexFlags.empty())
            CountedArray(0x4111, mesh.vertexFlags);
        // Tested by flag and not by size, so a mesh marked as having texture vertices but holding
        // none still gets a chunk with count 0.
        if (mesh.hasTextureVertices)
            CountedArray(0x4140, mesh.textureVertices);
        m_w.Chunk(0x4160, mesh.matrix);
        // Groups and smoothing live inside the face chunk, so either one calls for it even when
        // there are no faces; the face count is then 0.
        if (!mesh.faces.empty() || !mesh.groups.empty() || mesh.hasSmoothing) {
            m_w.Begin(0x4120);
            m_w.U16(std::uint16_t(mesh.faces.size()));
            // The faces are bare data without a chunk of their own, so they must follow their
            // count directly, before the nested group and smoothing chunks.
            m_w.Raw(mesh.faces.data(), mesh.faces.size() * sizeof(Face));
            for (const MaterialGroup& group : mesh.groups) {
                m_w.Begin(0x4130);
                m_w.Name(group.name);
                m_w.U16(std::uint16_t(group.faces.size()));
                m_w.Raw(group.faces.data(), group.faces.size() * 2);
                m_w.End();
            }
            if (mesh.hasSmoothing) {
                m_w.Begin(0x4150);
                // No count is stored for smoothing; the chunk's length alone tells how many
                // four-byte entries there are.
                m_w.Raw(mesh.smoothing.data(), mesh.smoothing.size() * 4);
                m_w.End();
            }
            m_w.End();
        }
        m_w.End();
        // This marker belongs to the object chunk, so it is written after the 0x4100 chunk has
        // been closed.
        if (mesh.fastDisplay) {
            m_w.Begin(0x4014);
            m_w.End();
        }
        m_w.End();
    }

    // The spot argument follows from which list the light came from. For an omni light, whatever
    // light.spot holds is ignored.
    void WriteLight(const Light& light, bool spot)
    {
        BeginObject(light.name);
        m_w.Begin(0x4600);
        m_w.Put(light.position);
        FloatColor(0x0010, light.color);
        m_w.Chunk(0x465B, light.multiplier);
        if (spot) {
            m_w.Begin(0x4610);
            m_w.Put(light.spot.target);
            m_w.F32(light.spot.hotspot);
            m_w.F32(light.spot.falloff);
            if (light.spot.projector) {
                m_w.Begin(0x4653);
                m_w.Name(light.spot.projectorName);
                m_w.End();
            }
            m_w.Chunk(0x4656, light.spot.roll);
            m_w.End();
        }
        m_w.End();
        m_w.End();
    }

    void WriteCamera(const Camera& camera)
    {
        BeginObject(camera.name);
        m_w.Begin(0x4700);
        m_w.Put(camera.position);
        m_w.Put(camera.target);
        m_w.F32(camera.roll);
        // Only this static camera record stores a lens length. The keyframer's field of view track
        // writes its values unconverted.
        m_w.F32(LensOf(camera.fieldOfView));
        m_w.Begin(0x4720);
        m_w.F32(camera.nearPlane);
        m_w.F32(camera.farPlane);
        m_w.End();
        m_w.End();
        m_w.End();
    }

    // Ids in put order, a spot or camera node taking two: itself, then its
    // target. Targets are never parents.
    void AssignNodeIds()
    {
        // For an object, a spot and another object the ids are 0, 1 and 3, with 2 kept for the
        // spot's target.
        std::uint32_t next = 0;
        m_ids.reserve(m_db.nodes.size());
        for (const KindRef<NodeKind>& node : m_db.nodes) {
            m_ids.push_back(next);
            // emplace leaves an existing entry alone, so when several nodes share a reference the
            // first one keeps it. All kinds share this one map, so a light can take the name from
            // an object put later.
            m_firstId.emplace(Reference(node), next);
            next += node.kind == NodeKind::Spot || node.kind == NodeKind::Camera ? 2 : 1;
        }
    }

    Text Reference(const KindRef<NodeKind>& node) const
    {
        switch (node.kind) {
        case NodeKind::Object: {
            const ObjectNode& object = m_db.objectNodes[node.index];
            return ReferenceOf(object.name, object.instance);
        }
        case NodeKind::Omni:
            return m_db.omniNodes[node.index].name;
        case NodeKind::Spot:
            return m_db.spotNodes[node.index].name;
        case NodeKind::Camera:
            return m_db.cameraNodes[node.index].name;
        }
        // Reached only for a kind outside the four above. An empty reference is harmless as a key,
        // since ParentId returns before looking one up.
        return Text();
    }

    // The first node put before id with that reference, else no parent.
    std::uint16_t ParentId(const Text& reference, std::uint32_t id) const
    {
        if (reference.empty())
            return kNoParent;
        auto found = m_firstId.find(reference);
        // The strict comparison means a node can be neither its own parent nor a child of a later
        // node, so parent links cannot form a loop. A target has its owner's id plus one, so a
        // spot with id 1 can still be the parent of its target, id 2.
        return found != m_firstId.end() && found->second < id ? std::uint16_t(found->second) : kNoParent;
    }

    // Every node chunk starts with this. The parent is looked up against the node's own id, so the
    // id passed must be the one set aside by AssignNodeIds.
    void NodeHeader(std::uint32_t id, const Text& name, const Text& parent)
    {
        m_w.Chunk(0xB030, std::uint16_t(id));
        m_w.Begin(0xB010);
        m_w.Name(name);
        m_w.U16(0);
        m_w.U16(0);
        m_w.U16(ParentId(parent, id));
        m_w.End();
    }

    // This set of overloads lets WriteTrack serve each track type: the type of the key's value
    // picks how it is written. A new track type needs an overload here.
    void Value(const Vec3& value) { m_w.Put(value); }
    void Value(const Rgb& value) { m_w.Put(value); }
    void Value(float value) { m_w.F32(value); }
    void Value(const RotationKey& value)
    {
        m_w.F32(value.angle);
        m_w.Put(value.axis);
    }
    void Value(const Text& value) { m_w.Name(value); }
    // Keys without a value consist of their header alone.
    void Value(const NoValue&) {}

    // Writes ten zero bytes, the key count and then the keys, so a track with no keys still takes
    // 6 + 10 + 4 = 20 bytes. keys and values run in parallel, and values must hold at least as
    // many entries as keys.
    template <class Value>
    void WriteTrack(std::uint16_t id, const Track<Value>& track)
    {
        m_w.Begin(id);
        m_w.U16(0);
        m_w.Zeros(8);
        m_w.U32(std::uint32_t(track.keys.size()));
        for (std::size_t i = 0; i < track.keys.size(); ++i) {
            const KeyHeader& key = track.keys[i];
            // Keeps just the five bits that announce a spline float below. Any other bit would
            // promise the reader data that is not written.
            std::uint16_t flags = key.flags & 0x1F;
            m_w.U32(std::uint32_t(key.frame));
            m_w.U16(flags);
            const float spline[] = {key.tension, key.continuity, key.bias, key.easeTo, key.easeFrom};
            // Bit n stands for entry n of the array, and only floats whose bit is set are stored.
            // Flags 0x09 write tension and easeTo, so the value starts 4 + 2 + 8 = 14 bytes into
            // the key.
            for (int bit = 0; bit < 5; ++bit)
                if (flags & (1 << bit))
                    m_w.F32(spline[bit]);
            // The template parameter Value hides the member functions of that name, so this-> is
            // needed to reach them.
            this->Value(track.values[i]);
        }
        m_w.End();
    }

    // Targets are nodes in their own right, with their owner's name but their own parent and a
    // position track only.
    void TargetNode(std::uint16_t chunk, std::uint32_t id, const Text& name, const Text& parent,
                    const PositionTrack& track)
    {
        m_w.Begin(chunk);
        NodeHeader(id, name, parent);
        WriteTrack(0xB020, track);
        m_w.End();
    }

    void Keyframer()
    {
        const KfSettings& kf = m_db.kfSettings;
        m_w.Begin(0xB000);
        m_w.Begin(0xB00A);
        m_w.U16(5);
        m_w.Name(Text());
        m_w.U32(std::uint32_t(kf.animationLength));
        m_w.End();
        m_w.Begin(0xB008);
        // When no segment is in use the whole animation stands in for it: with a length of 100 the
        // chunk holds 0 and 100.
        m_w.U32(std::uint32_t(kf.segment.inUse ? kf.segment.start : 0));
        m_w.U32(std::uint32_t(kf.segment.inUse ? kf.segment.end : kf.animationLength));
        m_w.End();
        m_w.Chunk(0xB009, std::uint32_t(kf.currentFrame));
        // m_ids was filled in this same order, so entry i belongs to node i.
        for (std::size_t i = 0; i < m_db.nodes.size(); ++i) {
            const KindRef<NodeKind>& node = m_db.nodes[i];
            std::uint32_t id = m_ids[i];
            switch (node.kind) {
            case NodeKind::Object: {
                const ObjectNode& object = m_db.objectNodes[node.index];
                m_w.Begin(0xB002);
                NodeHeader(id, object.name, object.parent);
                if (!object.instance.empty()) {
                    m_w.Begin(0xB011);
                    m_w.Name(object.instance);
                    m_w.End();
                }
                m_w.Chunk(0xB013, object.pivot);
                // Bounds are written only for object nodes with exactly this name; for the rest
                // boundMin and boundMax are not saved.
                if (object.name == "$$$DUMMY") {
                    m_w.Begin(0xB014);
                    m_w.Put(object.boundMin);
                    m_w.Put(object.boundMax);
                    m_w.End();
                }
                WriteTrack(0xB020, object.position);
                WriteTrack(0xB021, object.rotation);
                WriteTrack(0xB022, object.scale);
                // Morph and hide tracks are left out when they have no keys, unlike the three
                // tracks above, which are written even when empty.
                if (object.morph.Count())
                    WriteTrack(0xB026, object.morph);
                if (object.hide.Count())
                    WriteTrack(0xB029, object.hide);
                m_w.End();
                break;
            }
            case NodeKind::Omni: {
                const OmniNode& omni = m_db.omniNodes[node.index];
                m_w.Begin(0xB005);
                NodeHeader(id, omni.name, omni.parent);
                WriteTrack(0xB020, omni.position);
                WriteTrack(0xB025, omni.color);
                m_w.End();
                break;
            }
            case NodeKind::Spot: {
                const SpotNode& spot = m_db.spotNodes[node.index];
                m_w.Begin(0xB007);
                NodeHeader(id, spot.name, spot.parent);
                WriteTrack(0xB020, spot.position);
                WriteTrack(0xB025, spot.color);
                WriteTrack(0xB027, spot.hotspot);
                WriteTrack(0xB028, spot.falloff);
                WriteTrack(0xB024, spot.roll);
                m_w.End();
                // The target comes after the spot's chunk is closed, as a sibling and not a child.
                // It uses the second id that AssignNodeIds skipped over for this node; cameras
                // below do the same.
                TargetNode(0xB006, id + 1, spot.name, spot.targetParent, spot.target);
                break;
            }
            case NodeKind::Camera: {
                const CameraNode& camera = m_db.cameraNodes[node.index];
                m_w.Begin(0xB003);
                NodeHeader(id, camera.name, camera.parent);
                WriteTrack(0xB020, camera.position);
                WriteTrack(0xB023, camera.fieldOfView);
                WriteTrack(0xB024, camera.roll);
                m_w.End();
                TargetNode(0xB004, id + 1, camera.name, camera.targetParent, camera.target);
                break;
            }
            }
        }
        m_w.End();
    }

    const Database& m_db;
    ChunkWriter m_w;
    // Parallel to m_db.nodes: the id of each node itself. A target's id is not stored, being one
    // higher.
    Array<std::uint32_t> m_ids;
    NameMap<std::uint32_t> m_firstId;
};

}  // namespace

// On success the caller takes over the block in file->bytes. On false an error has been pushed,
// and the limit check fails before file is used at all.
bool EncodeChunks(const Database& database, EncodedFile* file)
{
    LimitCheck limits;
    if (!limits.Database(database))
        return false;
    Encoder encoder(database);
    return encoder.Run(file);
}

}  // namespace sb3ds::detail

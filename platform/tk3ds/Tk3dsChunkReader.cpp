// Reading a 3DS file: an iterative walk over the chunk tree, with an explicit
// stack, that descends only into the containers it knows in their place and
// skips every other chunk after checking that it lies inside its parent.
// Each count is checked against the bytes present before anything is sized.
#include "platform/tk3ds/Tk3dsStore.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace sb3ds::detail {

namespace {

// The arrays are copied byte for byte with no swapping, so a build for a big-endian machine has to
// stop here rather than read reversed numbers.
static_assert(std::endian::native == std::endian::little, "arrays are copied as the file stores them");
// Padding in one of these records would shift each item after the first when a whole array is
// copied at once.
static_assert(sizeof(Vec3) == 12 && sizeof(Uv) == 8 && sizeof(Face) == 8, "records match the file's arrays");

// A chunk header is a 2-byte id and a 4-byte length, and the length counts the header itself: an
// empty chunk has length 6.
constexpr std::size_t kHeader = 6;
constexpr int kMaxDepth = 16;
constexpr std::uint16_t kNoParent = 0xFFFF;

// What an id means depends on the chunk around it, so the walk keeps a context for each open
// chunk. ChildContext picks it, Enter prepares it, Leaf reads by it and Finish closes it.
enum class Context : std::uint8_t
{
    Skip,  // not a container here
    Root,
    MeshData,
    Object,
    Mesh,
    Faces,
    Light,
    Spot,
    Camera,
    Material,
    Color,
    Percent,
    Map,
    Keyframer,
    Node,
};

// Reads little-endian values inside one chunk's data; running short marks it
// failed and yields zeros.
class Cursor
{
public:
    Cursor(const std::uint8_t* data, std::size_t size) : m_data(data), m_left(size) {}

    bool Ok() const { return m_ok; }
    std::size_t Left() const { return m_left; }
    // A failure is lasting: once a read runs short, later reads fail too and consume nothing.
    // Callers can therefore read several values in a row and test Ok once at the end. The size is
    // compared with the bytes left before the pointer moves, so the pointer stays inside the
    // chunk.
    const std::uint8_t* Take(std::size_t bytes)
    {
        if (!m_ok || bytes > m_left) {
            m_ok = false;
            return nullptr;
        }
        const std::uint8_t* at = m_data;
        m_data += bytes;
        m_left -= bytes;
        return at;
    }
    template <class Value>
    Value Read()
    {
        // Copied through memcpy because a chunk can begin at an odd address, where reading through
        // a typed pointer would not be valid.
        Value value{};
        if (const std::uint8_t* at = Take(sizeof value))
            std::memcpy(&value, at, sizeof value);
        return value;
    }
    std::uint16_t U16() { return Read<std::uint16_t>(); }
    std::uint32_t U32() { return Read<std::uint32_t>(); }
    float F32() { return Read<float>(); }
    Vec3 Point() { return Read<Vec3>(); }
    // A text ends with a NUL inside the chunk.
    void Name(Text* text)
    {
        // The search stops at the chunk's end, so a text without a NUL fails instead of running
        // into the next chunk, and the target text stays as it was. "Box" takes 4 bytes, its NUL
        // included.
        const void* end = m_ok ? std::memchr(m_data, 0, m_left) : nullptr;
        if (!end) {
            m_ok = false;
            return;
        }
        std::size_t length = std::size_t(static_cast<const std::uint8_t*>(end) - m_data);
        text->assign(reinterpret_cast<const char*>(m_data), length);
        Take(length + 1);
    }
    // A 16-bit count of items of the given size, checked against the bytes left.
    template <class Item>
    void CountedArray(Array<Item>* items)
    {
        // Dividing the bytes left, rather than multiplying the count, gives the limit without
        // overflow: with 100 bytes left, at most 8 items of 12 bytes are accepted. The check comes
        // before the resize, so a false count does not cause a large allocation.
        std::size_t count = U16();
        if (!m_ok || count > m_left / sizeof(Item)) {
            m_ok = false;
            return;
        }
        items->resize(count);
        if (count)
            std::memcpy(items->data(), Take(count * sizeof(Item)), count * sizeof(Item));
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_left;
    bool m_ok = true;
};

// One open container of the walk. The pointers aim into the record being filled. Those into a
// material stay valid because the materials list grows only when a new material opens under the
// mesh data, after the frames of the previous one have closed.
struct Frame
{
    Context context = Context::Skip;
    std::uint16_t id = 0;
    std::size_t position = 0;  // of the next child
    std::size_t end = 0;
    // Known chunks met here; of a repeated one the first wins.
    std::uint16_t seen[24] = {};
    int seenCount = 0;
    Rgb* color = nullptr;      // Light and Color contexts
    int colorForm = 0;         // 0 none yet, 1 a linear form, 2 a plain form
    float* percent = nullptr;  // Percent context
    TextureMap* map = nullptr;  // Map context
    std::uint32_t index = 0;   // the material or the node being read

    // True the first time a chunk id is met in this frame.
    bool First(std::uint16_t chunk)
    {
        for (int i = 0; i < seenCount; ++i)
            if (seen[i] == chunk)
                return false;
        if (seenCount < int(sizeof seen / sizeof seen[0]))
            seen[seenCount++] = chunk;
        return true;
    }
};

// A keyframer node as the file holds it, before ids are resolved.
struct RawNode
{
    std::uint16_t chunk;
    // Wider than the 16-bit id in the file, so that -1 cannot be confused with a real one.
    std::int32_t id = -1;  // 0xB030, -1 when absent
    std::uint16_t parentId = kNoParent;
    Text name;
    Text instance;
    std::uint32_t index;  // in its kind's list, or in the targets for 0xB004 and 0xB006
};

// A lens of 48 gives 50 degrees. The quotient is tested as well, because a tiny positive lens can
// overflow it to infinity; that case also gives 45.
float FieldOfViewOfLens(float lens)
{
    float fov = 2400.0f / lens;
    // A lens of 0, below 0 or not finite has no meaningful angle.
    return std::isfinite(lens) && lens > 0 && std::isfinite(fov) ? fov : 45.0f;
}

// The decal bit is tested first, so flags 0x11 give TilingDecal, 0x01 gives TilingBoth and 0 gives
// TilingTile.
int TilingOfFlags(std::uint16_t flags)
{
    if (flags & 0x10)
        return TilingDecal;
    return flags & 0x01 ? TilingBoth : TilingTile;
}

// Reads one file into one database. Run keeps a stack of open chunks, and the members below the
// stack hold the named object and the keyframer nodes until they are complete: an object is
// committed when its chunk closes, the nodes are linked after the walk. This state is not reset,
// so a reader serves for a single Run.
class ChunkReader
{
public:
    ChunkReader(const std::uint8_t* bytes, std::size_t size, Database* database)
        : m_bytes(bytes), m_size(size), m_db(*database)
    {
    }

    // The walk starts behind the main chunk's header without looking at it, and the root ends
    // where the bytes end. The caller must pass at least 6 bytes that begin with that header.
    bool Run()
    {
        Frame& root = m_stack[0];
        root.context = Context::Root;
        root.id = 0x4D4D;
        root.position = kHeader;
        root.end = m_size;
        m_depth = 1;
        while (m_depth > 0) {
            Frame& frame = m_stack[m_depth - 1];
            // Equality is enough: each child's length was checked against the space left, so the
            // position cannot step over the end.
            if (frame.position == frame.end) {
                Finish(frame);
                --m_depth;
                continue;
            }
            std::size_t at = frame.position;
            if (frame.end - at < kHeader)
                return Damaged(frame.id, at, "a chunk header past its parent");
            std::uint16_t id;
            std::uint32_t length;
            std::memcpy(&id, m_bytes + at, 2);
            std::memcpy(&length, m_bytes + at + 2, 4);
            // With 40 bytes left, a length of 40 is accepted and 41 is refused. The lower bound
            // also keeps the walk moving, since a length of 0 would leave the position on the same
            // chunk for good.
            if (length < kHeader || length > frame.end - at)
                return Damaged(id, at, length < kHeader ? "a length below 6" : "a length past its parent");
            // Moved past the child before the child is opened, so that the parent continues behind
            // it once the child's frame is popped.
            frame.position = at + length;
            Cursor data(m_bytes + at + kHeader, length - kHeader);
            Context child = ChildContext(frame, id);
            // At this depth all the frames are in use, and Enter would write past the end of the
            // stack. Leaves and skipped chunks need no frame and may still occur here.
            if (child != Context::Skip && m_depth == kMaxDepth)
                return Damaged(id, at, "nesting deeper than 16 levels");
            bool ok = child == Context::Skip ? Leaf(frame, id, data) : Enter(frame, child, id, at, data);
            // Many leaf readers return true without testing their reads, so the cursor is tested
            // here for all of them.
            if (!ok || !data.Ok())
                return Damaged(id, at, "data past its chunk");
        }
        // Done last because a node may name a parent, or need a target, that comes later in the
        // file.
        ResolveNodes();
        return true;
    }

private:
    bool Damaged(std::uint16_t id, std::size_t at, const char* what)
    {
        PushError(ErrorDamagedChunk, "chunk 0x%04X at %zu: %s", id, at, what);
        return false;
    }

    // The context a chunk opens inside its parent, Skip for a leaf, an unknown
    // chunk or a repeat of a single one.
    Context ChildContext(Frame& parent, std::uint16_t id)
    {
        Context context = Context::Skip;
        switch (parent.context) {
        case Context::Root:
            context = id == 0x3D3D ? Context::MeshData : id == 0xB000 ? Context::Keyframer : Context::Skip;
            break;
        case Context::MeshData:
            // Materials and objects return before the repeat test at the end, since a file holds
            // many of each; the keyframer's nodes do the same.
            if (id == 0xAFFF)
                return Context::Material;
            if (id == 0x4000)
                return Context::Object;
            context = id == 0x1200 || id == 0x2100 ? Context::Color : Context::Skip;
            break;
        case Context::Object:
            // The three kinds share the key 0x4100 in the seen list, so a light after a mesh in
            // one object is skipped like a second mesh.
            if (id == 0x4100 || id == 0x4600 || id == 0x4700)
                // Of several object chunks the first decides.
                return parent.First(0x4100) ? (id == 0x4100   ? Context::Mesh
                                               : id == 0x4600 ? Context::Light
                                                              : Context::Camera)
                                            : Context::Skip;
            break;
        case Context::Mesh:
            context = id == 0x4120 ? Context::Faces : Context::Skip;
            break;
        case Context::Light:
            context = id == 0x4610 ? Context::Spot : Context::Skip;
            break;
        case Context::Material:
            switch (id) {
            case 0xA010:
            case 0xA020:
            case 0xA030:
                context = Context::Color;
                break;
            case 0xA040:
            case 0xA041:
            case 0xA050:
            case 0xA084:
                context = Context::Percent;
                break;
            case 0xA200:
            case 0xA33A:
                context = Context::Map;
                break;
            }
            break;
        case Context::Keyframer:
            if (id >= 0xB002 && id <= 0xB007)
                return Context::Node;
            break;
        default:
            break;
        }
        // The repeat test stands last because it also records the id, which should happen only for
        // an id that opens a context. A repeat comes back as Skip and goes to Leaf, which ignores
        // it.
        return context != Context::Skip && parent.First(id) ? context : Context::Skip;
    }

    bool Enter(Frame& parent, Context context, std::uint16_t id, std::size_t at, Cursor& data)
    {
        // Run has made sure that this slot exists. Clearing it matters because an earlier sibling
        // may have used it and left its seen ids and pointers behind.
        Frame& frame = m_stack[m_depth];
        frame = Frame();
        frame.context = context;
        frame.id = id;
        frame.end = at + kHeader + data.Left();
        frame.index = parent.index;
        switch (context) {
        case Context::Material:
            frame.index = std::uint32_t(m_db.materials.size());
            m_db.materials.emplace_back();
            break;
        case Context::Object:
            // The name comes before the object's child chunks. The flags are cleared so that
            // nothing carries over from the previous object; if no mesh, light or camera follows,
            // m_object stays false and Finish drops the object.
            data.Name(&m_objectName);
            m_object = false;
            m_fast = false;
            break;
        case Context::Mesh:
            m_object = true;
            m_objectKind = ObjectKind::Mesh;
            // The previous mesh was moved into the database, so its remains are replaced by a
            // fresh record. The light and the camera are handled the same way.
            m_mesh = Mesh{};
            break;
        case Context::Faces:
            // The face array stands ahead of the child chunks, so the face count is known when the
            // smoothing masks arrive.
            data.CountedArray(&m_mesh.faces);
            break;
        case Context::Light:
            m_object = true;
            // A light counts as an omni light until a spot chunk inside it changes the kind.
            m_objectKind = ObjectKind::OmniLight;
            m_light = Light{};
            m_light.position = data.Point();
            frame.color = &m_light.color;
            break;
        case Context::Spot:
            m_objectKind = ObjectKind::SpotLight;
            m_light.spot.present = true;
            m_light.spot.target = data.Point();
            m_light.spot.hotspot = data.F32();
            m_light.spot.falloff = data.F32();
            break;
        case Context::Camera:
            m_object = true;
            m_objectKind = ObjectKind::Camera;
            m_camera = Camera{};
            m_camera.position = data.Point();
            m_camera.target = data.Point();
            m_camera.roll = data.F32();
            m_camera.fieldOfView = FieldOfViewOfLens(data.F32());
            break;
        case Context::Color:
            frame.color = ColorOf(parent, id);
            break;
        case Context::Percent: {
            Material& material = m_db.materials[parent.index];
            frame.percent = id == 0xA040   ? &material.shininess
                            : id == 0xA041 ? &material.shininessStrength
                            : id == 0xA050 ? &material.transparency
                                           : &material.selfIllumination;
            break;
        }
        case Context::Map:
            frame.map = &m_db.materials[parent.index].maps[id == 0xA200 ? 0 : 1];
            break;
        case Context::Node:
            frame.index = AddNode(id);
            break;
        default:
            break;
        }
        if (!data.Ok())
            return false;
        // The children start after the fixed data read above. A spot chunk at 100 with length 50
        // ends at 150; its 20 bytes of data leave 24, so the first child is at 126.
        frame.position = frame.end - data.Left();
        ++m_depth;
        return true;
    }

    Rgb* ColorOf(const Frame& parent, std::uint16_t id)
    {
        if (parent.context == Context::MeshData)
            return id == 0x1200 ? &m_db.background.solid : &m_db.settings.ambient;
        Material& material = m_db.materials[parent.index];
        return id == 0xA010 ? &material.ambient : id == 0xA020 ? &material.diffuse : &material.specular;
    }

    void Finish(const Frame& frame)
    {
        switch (frame.context) {
        case Context::Object:
            if (m_object)
                CommitObject();
            break;
        case Context::Material:
            // Indexed on closing because the name is a child chunk and is unknown when the
            // material opens.
            m_db.materialIndex.emplace(m_db.materials[frame.index].name, frame.index);
            break;
        case Context::Keyframer: {
            KfSettings& kf = m_db.kfSettings;
            // Left until the section closes, since the segment and the length may come in either
            // order. Without a segment chunk the whole animation counts. With a length of 100, a
            // segment of 0 to 100 is not in use, while 10 to 100 is.
            if (!m_segment) {
                m_segmentStart = 0;
                m_segmentEnd = kf.animationLength;
            }
            kf.segment.start = m_segmentStart;
            kf.segment.end = m_segmentEnd;
            kf.segment.inUse = m_segmentStart != 0 || m_segmentEnd != kf.animationLength;
            break;
        }
        default:
            break;
        }
    }

    void CommitObject()
    {
        ReserveOneMore(m_db.objects);
        m_db.objectNames.insert(m_objectName);
        std::uint32_t index = 0;
        switch (m_objectKind) {
        case ObjectKind::Mesh:
            m_mesh.name = m_objectName;
            m_mesh.fastDisplay = m_fast;
            // The counts are taken from the arrays, so they agree with what was read.
            m_mesh.vertexCount = int(m_mesh.vertices.size());
            m_mesh.faceCount = int(m_mesh.faces.size());
            m_mesh.groupCount = int(m_mesh.groups.size());
            index = Append(m_db.meshes, m_mesh);
            break;
        case ObjectKind::OmniLight:
        case ObjectKind::SpotLight:
            m_light.name = m_objectName;
            index = Append(m_objectKind == ObjectKind::OmniLight ? m_db.omniLights : m_db.spotLights, m_light);
            break;
        case ObjectKind::Camera:
            m_camera.name = m_objectName;
            index = Append(m_db.cameras, m_camera);
            break;
        }
        // The object list keeps the file's order across all kinds; each entry holds the kind and
        // the position in that kind's list.
        m_db.objects.push_back({m_objectKind, index});
    }

    template <class List, class Record>
    static std::uint32_t Append(List& list, Record& record)
    {
        list.push_back(std::move(record));
        return std::uint32_t(list.size() - 1);
    }

    template <class List>
    static std::uint32_t AppendNew(List& list)
    {
        list.emplace_back();
        return std::uint32_t(list.size() - 1);
    }

    // The raw node's index; its record is filled as its chunks come.
    std::uint32_t AddNode(std::uint16_t chunk)
    {
        RawNode raw;
        raw.chunk = chunk;
        // Camera and spot targets are not nodes of their own in the database. Their tracks wait in
        // m_targets until ResolveNodes hands them to a camera or spot node, so they get no entry
        // in the node list.
        if (chunk == 0xB004 || chunk == 0xB006) {
            raw.index = AppendNew(m_targets);
        } else {
            NodeKind kind = chunk == 0xB002   ? NodeKind::Object
                            : chunk == 0xB003 ? NodeKind::Camera
                            : chunk == 0xB005 ? NodeKind::Omni
                                              : NodeKind::Spot;
            raw.index = kind == NodeKind::Object   ? AppendNew(m_db.objectNodes)
                        : kind == NodeKind::Camera ? AppendNew(m_db.cameraNodes)
                        : kind == NodeKind::Omni   ? AppendNew(m_db.omniNodes)
                                                   : AppendNew(m_db.spotNodes);
            m_db.nodes.push_back({kind, raw.index});
        }
        m_nodes.push_back(std::move(raw));
        // An index rather than a pointer, because the list may move in memory as later nodes are
        // added.
        return std::uint32_t(m_nodes.size() - 1);
    }

    // A chunk that opens no context: the data of its parent's record.
    bool Leaf(Frame& frame, std::uint16_t id, Cursor& data)
    {
        switch (frame.context) {
        case Context::MeshData:
            return MeshDataLeaf(frame, id, data);
        case Context::Object:
            if (id == 0x4014)
                m_fast = true;
            return true;
        case Context::Mesh:
            return MeshLeaf(frame, id, data);
        case Context::Faces:
            return FacesLeaf(frame, id, data);
        case Context::Light:
            // A repeated multiplier falls through to ColorLeaf, which ignores ids that are not
            // colours.
            if (id == 0x465B && frame.First(id))
                m_light.multiplier = data.F32();
            return ColorLeaf(frame, id, data);
        case Context::Spot:
            if (id == 0x4653 && frame.First(id)) {
                m_light.spot.projector = true;
                data.Name(&m_light.spot.projectorName);
            } else if (id == 0x4656 && frame.First(id))
                m_light.spot.roll = data.F32();
            return true;
        case Context::Camera:
            if (id == 0x4720 && frame.First(id)) {
                m_camera.nearPlane = data.F32();
                m_camera.farPlane = data.F32();
            }
            return true;
        case Context::Material:
            return MaterialLeaf(frame, id, data);
        case Context::Color:
            return ColorLeaf(frame, id, data);
        case Context::Percent:
            return PercentLeaf(frame, id, data, frame.percent);
        case Context::Map:
            return MapLeaf(frame, id, data);
        case Context::Keyframer:
            return KeyframerLeaf(frame, id, data);
        case Context::Node:
            return NodeLeaf(frame, id, data);
        default:
            return true;
        }
    }

    bool MeshDataLeaf(Frame& frame, std::uint16_t id, Cursor& data)
    {
        MeshSettings& settings = m_db.settings;
        // Unknown ids leave here, before they can take up room in the frame's seen list; the
        // second switch then deals only with first occurrences.
        switch (id) {
        case 0x0100:
        case 0x1400:
        case 0x1420:
        case 0x1450:
        case 0x1460:
        case 0x1500:
            if (!frame.First(id))
                return true;
            break;
        default:
            return true;
        }
        switch (id) {
        case 0x0100:
            settings.masterScale = data.F32();
            break;
        case 0x1400:
            settings.lowShadowBias = data.F32();
            break;
        case 0x1420:
            settings.shadowMapSize = data.U16();
            break;
        case 0x1450:
            settings.shadowFilter = data.F32();
            break;
        case 0x1460:
            settings.rayTraceBias = data.F32();
            break;
        case 0x1500:
            settings.objectConstants = data.Point();
            break;
        }
        return true;
    }

    bool MeshLeaf(Frame& frame, std::uint16_t id, Cursor& data)
    {
        if ((id != 0x4110 && id != 0x4111 && id != 0x4140 && id != 0x4160) || !frame.First(id))
            return true;
        switch (id) {
        case 0x4110:
            data.CountedArray(&m_mesh.vertices);
            break;
        case 0x4111:
            data.CountedArray(&m_mesh.vertexFlags);
            break;
        case 0x4140:
            data.CountedArray(&m_mesh.textureVertices);
            // The flag records that the chunk was there, so an empty list still counts as having
            // texture vertices.
            m_mesh.hasTextureVertices = data.Ok();
            break;
        case 0x4160:
            for (float& value : m_mesh.matrix)
                value = data.F32();
            break;
        }
        return true;
    }

    bool FacesLeaf(Frame& frame, std::uint16_t id, Cursor& data)
    {
        // Not limited to the first: each of these chunks adds one material group with its own face
        // list.
        if (id == 0x4130) {
            MaterialGroup group;
            data.Name(&group.name);
            data.CountedArray(&group.faces);
            if (data.Ok())
                m_mesh.groups.push_back(std::move(group));
        } else if (id == 0x4150 && frame.First(id)) {
            // The masks its bytes hold, up to one per face.
            std::size_t count = std::min(data.Left() / 4, m_mesh.faces.size());
            // With 10 faces and 28 bytes left, 7 masks are read. The array may thus be shorter
            // than the face list, and users of it must go by its own size.
            m_mesh.smoothing.resize(count);
            if (count)
                std::memcpy(m_mesh.smoothing.data(), data.Take(count * 4), count * 4);
            m_mesh.hasSmoothing = true;
        }
        return true;
    }

    // The plain form of a colour wins over the linear one; of each, the first.
    static bool ColorLeaf(Frame& frame, std::uint16_t id, Cursor& data)
    {
        if (id < 0x0010 || id > 0x0013 || !frame.color)
            return true;
        bool plain = id == 0x0010 || id == 0x0011;
        Rgb color;
        // Ids 0x0010 and 0x0013 hold three floats, the other two hold three bytes: 255, 51, 0
        // becomes 1.0, 0.2, 0.0.
        if (id == 0x0010 || id == 0x0013) {
            color.r = data.F32();
            color.g = data.F32();
            color.b = data.F32();
        } else {
            const std::uint8_t* bytes = data.Take(3);
            if (bytes)
                color = {bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f};
        }
        int form = plain ? 2 : 1;
        // A colour is stored only over a lower form. Linear then plain stores both, ending with
        // the plain one; plain then linear keeps the plain one; a second of the same form changes
        // nothing.
        if (data.Ok() && frame.colorForm < form) {
            *frame.color = color;
            frame.colorForm = form;
        }
        return true;
    }

    // 0x0030 an integer, 0x0031 a float percentage; the first of either wins.
    static bool PercentLeaf(Frame& frame, std::uint16_t id, Cursor& data, float* fraction)
    {
        // Both ids are recorded as 0x0030, which is what makes the two forms exclude each other.
        if ((id != 0x0030 && id != 0x0031) || !frame.First(0x0030))
            return true;
        // The integer is signed, so 25 gives 0.25 and the bytes FF FF give -0.01.
        float value = id == 0x0030 ? float(std::int16_t(data.U16())) : data.F32();
        *fraction = value / 100.0f;
        return true;
    }

    bool MaterialLeaf(Frame& frame, std::uint16_t id, Cursor& data)
    {
        Material& material = m_db.materials[frame.index];
        // The presence of 0xA081 is itself the value, so it needs no data and a repeat does no
        // harm.
        if (id == 0xA000 && frame.First(id))
            data.Name(&material.name);
        else if (id == 0xA081)
            material.twoSided = true;
        return true;
    }

    bool MapLeaf(Frame& frame, std::uint16_t id, Cursor& data)
    {
        TextureMap& map = *frame.map;
        // A map's strength has the same form as a percent chunk. It is passed directly because the
        // frame's percent pointer is not set in this context.
        if (id == 0x0030 || id == 0x0031)
            return PercentLeaf(frame, id, data, &map.strength);
        float* value = nullptr;
        switch (id) {
        case 0xA300:
            if (frame.First(id))
                data.Name(&map.fileName);
            return true;
        case 0xA351:
            if (frame.First(id))
                map.tiling = TilingOfFlags(data.U16());
            return true;
        case 0xA354:
            value = &map.uScale;
            break;
        case 0xA356:
            value = &map.vScale;
            break;
        case 0xA358:
            value = &map.uOffset;
            break;
        case 0xA35A:
            value = &map.vOffset;
            break;
        case 0xA35C:
            value = &map.rotation;
            break;
        default:
            return true;
        }
        if (frame.First(id))
            *value = data.F32();
        return true;
    }

    bool KeyframerLeaf(Frame& frame, std::uint16_t id, Cursor& data)
    {
        if ((id != 0xB00A && id != 0xB008 && id != 0xB009) || !frame.First(id))
            return true;
        KfSettings& kf = m_db.kfSettings;
        if (id == 0xB00A) {
            // The name is not kept, but it has to be read because the length follows it and its
            // size varies.
            Text name;
            data.U16();  // revision
            data.Name(&name);
            kf.animationLength = std::int32_t(data.U32());
        } else if (id == 0xB008) {
            m_segment = true;
            m_segmentStart = std::int32_t(data.U32());
            m_segmentEnd = std::int32_t(data.U32());
        } else {
            kf.currentFrame = std::int32_t(data.U32());
        }
        return true;
    }

    bool NodeLeaf(Frame& frame, std::uint16_t id, Cursor& data)
    {
        RawNode& raw = m_nodes[frame.index];
        // Id and header are common to all node kinds, targets included, and are handled before the
        // split by kind. Both wait in the raw node because a parent can be resolved only when all
        // the ids are known.
        switch (id) {
        case 0xB030:
            if (frame.First(id))
                raw.id = data.U16();
            return true;
        case 0xB010:
            if (frame.First(id)) {
                data.Name(&raw.name);
                data.U16();  // flags
                data.U16();
                raw.parentId = data.U16();
            }
            return true;
        default:
            break;
        }
        // Of several tracks with the same id in one node, only the first is read.
        if (!frame.First(id))
            return true;
        switch (raw.chunk) {
        case 0xB002: {
            ObjectNode& node = m_db.objectNodes[raw.index];
            switch (id) {
            case 0xB011:
                data.Name(&raw.instance);
                break;
            case 0xB013:
                node.pivot = data.Point();
                break;
            case 0xB014:
                node.boundMin = data.Point();
                node.boundMax = data.Point();
                break;
            case 0xB020:
                return ReadTrack(data, &node.position);
            case 0xB021:
                return ReadTrack(data, &node.rotation);
            case 0xB022:
                return ReadTrack(data, &node.scale);
            case 0xB026:
                return ReadTrack(data, &node.morph);
            case 0xB029:
                return ReadTrack(data, &node.hide);
            }
            return true;
        }
        case 0xB003: {
            CameraNode& node = m_db.cameraNodes[raw.index];
            switch (id) {
            case 0xB020:
                return ReadTrack(data, &node.position);
            case 0xB023:
                return ReadTrack(data, &node.fieldOfView);
            case 0xB024:
                return ReadTrack(data, &node.roll);
            }
            return true;
        }
        case 0xB005: {
            OmniNode& node = m_db.omniNodes[raw.index];
            switch (id) {
            case 0xB020:
                return ReadTrack(data, &node.position);
            case 0xB025:
                return ReadTrack(data, &node.color);
            }
            return true;
        }
        case 0xB007: {
            SpotNode& node = m_db.spotNodes[raw.index];
            switch (id) {
            case 0xB020:
                return ReadTrack(data, &node.position);
            case 0xB025:
                return ReadTrack(data, &node.color);
            case 0xB027:
                return ReadTrack(data, &node.hotspot);
            case 0xB028:
                return ReadTrack(data, &node.falloff);
            case 0xB024:
                return ReadTrack(data, &node.roll);
            }
            return true;
        }
        default:
            // A target has just a position track, kept under the index that AddNode gave it.
            return id == 0xB020 ? ReadTrack(data, &m_targets[raw.index]) : true;
        }
    }

    // The overloads let ReadTrack serve each track type: the type of the value selects how its
    // bytes are read. A value without data, as NoValue, consumes nothing.
    static void ReadValue(Cursor& data, Vec3* value) { *value = data.Point(); }
    static void ReadValue(Cursor& data, Rgb* value) { *value = data.Read<Rgb>(); }
    static void ReadValue(Cursor& data, float* value) { *value = data.F32(); }
    static void ReadValue(Cursor& data, RotationKey* value)
    {
        value->angle = data.F32();
        value->axis = data.Point();
    }
    static void ReadValue(Cursor& data, Text* value) { data.Name(value); }
    static void ReadValue(Cursor&, NoValue*) {}

    // The fewest bytes a key's value takes in the file.
    static constexpr std::size_t ValueBytes(const Vec3*) { return 12; }
    static constexpr std::size_t ValueBytes(const Rgb*) { return 12; }
    static constexpr std::size_t ValueBytes(const float*) { return 4; }
    static constexpr std::size_t ValueBytes(const RotationKey*) { return 16; }
    static constexpr std::size_t ValueBytes(const Text*) { return 1; }
    static constexpr std::size_t ValueBytes(const NoValue*) { return 0; }

    // Flags, 8 unused bytes, the key count, then each key: frame, spline
    // flags, the spline values its flags name, and the value.
    template <class Value>
    static bool ReadTrack(Cursor& data, Track<Value>* track)
    {
        data.U16();
        data.Take(8);
        std::size_t count = data.U32();
        // A key takes at least 6 bytes for its frame and flags, plus the value. A position key
        // needs 18, so 100 bytes left allow at most 5 keys; a larger count is refused before the
        // arrays are sized.
        std::size_t smallest = 6 + ValueBytes(static_cast<const Value*>(nullptr));
        if (!data.Ok() || count > data.Left() / smallest)
            return false;
        Track<Value> read;
        read.keys.resize(count);
        read.values.resize(count);
        for (std::size_t i = 0; i < count && data.Ok(); ++i) {
            KeyHeader& key = read.keys[i];
            key.frame = std::int32_t(data.U32());
            // Only the five low bits are kept, as each stands for one float that follows. Flags
            // 0x05 mean a tension and then a bias, 8 bytes before the value.
            key.flags = data.U16() & 0x1F;
            float* spline[] = {&key.tension, &key.continuity, &key.bias, &key.easeTo, &key.easeFrom};
            for (int bit = 0; bit < 5; ++bit)
                if (key.flags & (1 << bit))
                    *spline[bit] = data.F32();
            ReadValue(data, &read.values[i]);
        }
        // The keys were read into a local track, so the node's own track is replaced only by a
        // complete one.
        if (!data.Ok())
            return false;
        *track = std::move(read);
        return true;
    }

    // The reference a node's children name it by.
    Text Reference(const RawNode& raw) const
    {
        // A node "Box" with the instance "Lid" is named "Box.Lid", which tells instances of one
        // object apart.
        if (raw.instance.empty())
            return raw.name;
        Text reference = raw.name;
        reference += '.';
        reference += raw.instance;
        return reference;
    }

    void ResolveNodes()
    {
        // Ids are lookups, never followed: a cycle reads as names.
        std::unordered_map<std::uint32_t, std::uint32_t, std::hash<std::uint32_t>, std::equal_to<std::uint32_t>,
                           KitAllocator<std::pair<const std::uint32_t, std::uint32_t>>>
            byId;
        // A node without an id is known by its position in the file: with no ids at all, three
        // nodes answer to 0, 1 and 2. If two nodes claim the same id, emplace keeps the first.
        for (std::uint32_t i = 0; i < m_nodes.size(); ++i)
            byId.emplace(m_nodes[i].id >= 0 ? std::uint32_t(m_nodes[i].id) : i, i);
        auto parentOf = [&](const RawNode& raw) {
            // No parent and an id that matches no node both give an empty name.
            auto found = raw.parentId == kNoParent ? byId.end() : byId.find(raw.parentId);
            return found == byId.end() ? Text() : Reference(m_nodes[found->second]);
        };
        // The targets of each name, in file order, with the next unpaired one.
        NameMap<std::pair<std::size_t, Array<std::uint32_t>>> spotTargets, cameraTargets;
        for (std::uint32_t i = 0; i < m_nodes.size(); ++i) {
            if (m_nodes[i].chunk == 0xB006)
                spotTargets[m_nodes[i].name].second.push_back(i);
            else if (m_nodes[i].chunk == 0xB004)
                cameraTargets[m_nodes[i].name].second.push_back(i);
        }
        auto pairTarget = [&](auto& targets, const RawNode& raw, Text* targetParent, PositionTrack* track) {
            auto found = targets.find(raw.name);
            // No target of that name, or none left: the node keeps its default target and an empty
            // target parent.
            if (found == targets.end() || found->second.first == found->second.second.size())
                return;
            // Each target is handed out once, so its track can be moved. With two spots and two
            // targets all called "Lamp", the first spot gets the first target and the second spot
            // the second.
            const RawNode& target = m_nodes[found->second.second[found->second.first++]];
            *targetParent = parentOf(target);
            *track = std::move(m_targets[target.index]);
        };
        for (const RawNode& raw : m_nodes) {
            switch (raw.chunk) {
            case 0xB002: {
                ObjectNode& node = m_db.objectNodes[raw.index];
                node.name = raw.name;
                node.instance = raw.instance;
                node.parent = parentOf(raw);
                break;
            }
            case 0xB005: {
                OmniNode& node = m_db.omniNodes[raw.index];
                node.name = raw.name;
                node.parent = parentOf(raw);
                break;
            }
            case 0xB007: {
                SpotNode& node = m_db.spotNodes[raw.index];
                node.name = raw.name;
                node.parent = parentOf(raw);
                pairTarget(spotTargets, raw, &node.targetParent, &node.target);
                break;
            }
            case 0xB003: {
                CameraNode& node = m_db.cameraNodes[raw.index];
                node.name = raw.name;
                node.parent = parentOf(raw);
                pairTarget(cameraTargets, raw, &node.targetParent, &node.target);
                break;
            }
            default:
                break;
            }
        }
    }

    // Borrowed, not copied: the bytes must stay in place until Run returns.
    const std::uint8_t* m_bytes;
    std::size_t m_size;
    Database& m_db;
    // A fixed array, so deeply nested input can exhaust neither the call stack nor memory.
    Frame m_stack[kMaxDepth];
    int m_depth = 0;

    // The named object being read; named objects do not nest.
    Text m_objectName;
    bool m_object = false;
    bool m_fast = false;
    ObjectKind m_objectKind = ObjectKind::Mesh;
    Mesh m_mesh;
    Light m_light;
    Camera m_camera;

    // The keyframer section.
    Array<RawNode> m_nodes;
    Array<PositionTrack> m_targets;
    bool m_segment = false;
    std::int32_t m_segmentStart = 0, m_segmentEnd = 0;
};

}  // namespace

// The database is written during the walk. On false it still holds the records read before the
// damage, with nodes whose names and parents were not filled in, so the caller should not use it
// as a finished result.
bool ReadChunks(const std::uint8_t* bytes, std::size_t size, Database* database)
{
    ChunkReader reader(bytes, size, database);
    return reader.Run();
}

}  // namespace sb3ds::detail

/*
 * Turns a DXF drawing, a text of group code and value pairs, into scene nodes with meshes and
 * materials. Read loads the rest of the open file into memory and hands it to Impl, which moves
 * through it by byte offset. Layer colours from the TABLES section are gathered first; the BLOCKS
 * section is only remembered by position; ENTITIES does the building and ends the read. An INSERT
 * pushes a frame, jumps back to the block's text, and the ENDBLK that closes it jumps forward
 * again to just after the INSERT. Geometry gathers per layer, per entity or per frame, depending
 * on m_derivation, and Build makes meshes of the gathered lists.
 */
#include "formats/ZuMoxReaderDxf.h"

#include "base/ZuHeap.h"
#include "base/ZuNumberText.h"
#include "base/ZuObjectName.h"
#include "base/ZuPath.h"
#include "formats/ZuCaseLess.h"
#include "formats/ZuDxfColours.h"
#include "formats/ZuHeapAllocator.h"
#include "formats/ZuPointWeldIndex.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "io/ZuStreamOptionsBase.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

#include <climits>
#include <cmath>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// A file point (x, y, z) in the scene's axes.
ZugeTVector ScenePoint(const double p[3])
{
    // The file's z becomes the scene's y: (1, 2, 3) goes to (1, 3, -2). This is a pure turn about
    // x, not a mirroring, so it leaves the winding of faces as it was.
    return ZugeTVector(p[0], p[2], -p[1], 1.0);
}

// The axes of the object coordinate system of an extrusion direction, by
// the drawing format's arbitrary-axis rule, as three unit vectors: x, y and
// the direction. False for the world's own z, and for a direction of no
// length or not finite, which drawings do not mean as a turn.
bool ObjectAxes(const double extrusion[3], double axes[3][3])
{
    for (int c = 0; c < 3; ++c)
        if (!std::isfinite(extrusion[c]))
            return false;
    const double length = std::hypot(extrusion[0], extrusion[1], extrusion[2]);
    // Written as a negated comparison so that a NaN would fail too. Three finite components can
    // still have a length that overflows to infinity, hence the second test.
    if (!(length > 0) || !std::isfinite(length))
        return false;
    double* x = axes[0];
    double* y = axes[1];
    double* n = axes[2];
    for (int c = 0; c < 3; ++c)
        n[c] = extrusion[c] / length;
    // Compared after normalising, so (0, 0, 5) counts as the world's z as well. (0, 0, -1) goes on
    // and gives x = (-1, 0, 0) and y = (0, 1, 0).
    if (n[0] == 0 && n[1] == 0 && n[2] == 1)
        return false;
    // Near the world's z the x axis is the world's y across the direction,
    // elsewhere the world's z across it.
    const double limit = 1.0 / 64;
    // Both cross products have a usable length in their own range: near z the first is close to 1
    // long, elsewhere the second is at least 1/64. That keeps normalise from dividing by zero.
    const bool nearZ = std::abs(n[0]) < limit && std::abs(n[1]) < limit;
    x[0] = nearZ ? n[2] : -n[1];
    x[1] = nearZ ? 0 : n[0];
    x[2] = nearZ ? -n[0] : 0;
    auto normalise = [](double* v) {
        const double l = std::hypot(v[0], v[1], v[2]);
        for (int c = 0; c < 3; ++c)
            v[c] /= l;
    };
    normalise(x);
    // y is the direction crossed with x, which makes x, y and the direction a right-handed set, as
    // EulerXYZ needs for a proper rotation.
    y[0] = n[1] * x[2] - n[2] * x[1];
    y[1] = n[2] * x[0] - n[0] * x[2];
    y[2] = n[0] * x[1] - n[1] * x[0];
    normalise(y);
    return true;
}

// Euler XYZ degrees of a rotation given as the rows of its matrix in the
// library's layout. The library's own conversion snaps within 1e-6 of the
// gimbal; here the third angle is taken from the first, which keeps the
// rotation exact there too.
ZugeTVector EulerXYZ(const double m[3][3])
{
    // When the second angle is 90 degrees both arguments are about 0 and the first angle is
    // whatever atan2 makes of them. That does no harm, because z is worked out for the x chosen
    // here.
    const double x = std::atan2(m[1][2], m[2][2]);
    // hypot is not negative, so this angle stays between -90 and 90 degrees.
    const double y = std::atan2(-m[0][2], std::hypot(m[0][0], m[0][1]));
    const double sx = std::sin(x), cx = std::cos(x);
    // Undoing the first turn leaves exactly sin z and cos z as the two arguments, without a factor
    // cos y that would vanish at the gimbal.
    const double z = std::atan2(sx * m[2][0] - cx * m[1][0], cx * m[1][1] - sx * m[2][1]);
    return ZugeTVector(x * 180 / kPi, y * 180 / kPi, z * 180 / kPi);
}

// Point and face lists that entities gather into, with the weld index of
// the points when welding is on. Faces: entry 0 tells whether any face has
// a colour, entry 1 whether lines were added, then records of a vertex
// count, a colour number and that many point indices.
struct Lists
{
    ZuHeapVector<ZugeTVector> points;
    ZuHeapVector<int> faces{0, 0};
    // Every point is entered, so that a weld finds what a search of the
    // whole list would.
    bool welding = false;
    ZuPointWeldIndex weld;

    // A polyline vertex: always a point of its own.
    int Append(const ZugeTVector& p)
    {
        // Point indices and the count Build takes are ints, so the list stops at INT_MAX points.
        // Read catches the exception and reports failure.
        if (points.size() >= size_t(INT_MAX))
            throw std::bad_alloc();
        points.push_back(p);
        int index = int(points.size() - 1);
        // The index is given the current data pointer on each call because push_back may have
        // moved the points.
        if (welding)
            weld.Add(points.data(), index);
        return index;
    }
    // A line or face corner: the first equal point when welding.
    int Add(const ZugeTVector& p)
    {
        if (welding) {
            int found = weld.Find(points.data(), p);
            if (found >= 0)
                return found;
        }
        return Append(p);
    }
    // On fresh lists, Record(7, {0, 1, 2}) leaves faces as 1, 0, 3, 7, 0, 1, 2. Colour 0 means
    // none. Colours must stay within 0 to 255, since Build uses them to index a table of 256.
    void Record(int colour, std::initializer_list<int> indices)
    {
        if (colour >= 1)
            faces[0] = 1;
        faces.push_back(int(indices.size()));
        faces.push_back(colour);
        faces.insert(faces.end(), indices);
    }
};

}  // namespace

// One read over the file's bytes.
class ZuMoxReaderDxf::Impl
{
public:
    Impl(ZuMoxReaderDxf& reader, const char* data, size_t size) : r(reader), m_data(data), m_size(size) {}

    // The section loop; false when the file ends first or is malformed.
    bool Run(ZuMoxNode* parent);

private:
    // One level of nesting: the entities section at the bottom of m_frames and, above it, one
    // frame for each block insertion being built. The last frame receives what is read.
    struct Frame
    {
        ZuMoxNode* node = nullptr;    // the block's node; null for the entities of modes 0 and 1
        ZuMoxNode* parent = nullptr;  // where the node goes when the block is done
        // Parent for the blocks inserted while this frame is on top. In a block it is the block's
        // own node; at the bottom it is the scene parent, even when an ENTITIES node exists.
        ZuMoxNode* insertParent = nullptr;
        Lists lists;
        // Set when a line, face or polyline is met, even one that adds nothing to the lists.
        bool geometry = false;
        // Set by an INSERT even when its block is unknown or not followed, so such a node is still
        // kept.
        bool inserted = false;
        bool topLevel = false;
        double point[3] = {0, 0, 0};
        double scale[3] = {1, 1, 1};
        double base[3] = {0, 0, 0};
        double rotation = 0;
        double extrusion[3] = {0, 0, 1};
        // Offset of the pair after the INSERT, where reading goes on once the block is done.
        size_t resume = 0;
        // The block's offset in the file, which identifies it for the recursion test; SIZE_MAX for
        // the bottom frame, which is no block.
        size_t id = SIZE_MAX;
    };

    // Pairs.
    bool Line(std::string_view& line);
    bool Next();
    // Undoes one Next, and only the last one. m_code and m_value keep the pair, and a pair read
    // again inside an insertion is charged again.
    void Back() { m_at = m_pairStart; }
    void SeekTo(size_t at) { m_at = at; }
    // Keywords, types and section names, found after any leading blanks.
    std::string_view Word() const
    {
        size_t at = 0;
        while (at < m_value.size() && IsWhite(m_value[at]))
            ++at;
        return m_value.substr(at);
    }
    // The comparison is exact, upper and lower case included; leading blanks are passed by Word
    // and trailing ones were cut by Next.
    bool Is(int code, const char* word) const { return m_code == code && Word() == word; }
    int IntValue(int fallback) const;
    double DoubleValue(double fallback) const;
    // Reads the pairs of an entity up to the next pair of code 0, which is
    // left to be read again; false when the file ends first.
    template <class Visit>
    bool ReadEntity(Visit visit);

    bool ReadTables();
    bool ReadLayerTable();
    int LayerColour(std::string_view layer) const;
    int ColourOf(bool given, int value, std::string_view layer) const;

    bool ReadEntities(ZuMoxNode* parent);
    bool ReadGeometry(Frame& frame, ZuMoxNode* parent);
    bool ReadLine(Lists* lists, ZuMoxMesh** mesh);
    bool ReadFace(Lists* lists, ZuMoxMesh** mesh);
    bool ReadPolyline(Lists* lists, ZuMoxMesh** mesh);
    bool ReadVertex(Lists& lists, int base, int polylineColour, bool& another);
    bool ReadInsert(Frame& frame);
    bool FinishFrame();
    // The block node's transform from its insertion.
    static void Place(const Frame& f);
    bool FinishLayers(ZuMoxNode* parent);
    bool Lookup(std::string_view name, size_t& at);
    void BuildBlockIndex();
    bool Charge(std::int64_t cost);

    ZuMoxNode* MakeNode(const std::string& name);
    ZuMoxMesh* Build(Lists& lists);
    // Lists of the entity's layer in mode 0, of the frame otherwise.
    Lists& ListsOf(Frame& frame, std::string_view layer);

    ZuMoxReaderDxf& r;
    const char* m_data;
    size_t m_size;
    size_t m_at = 0;
    size_t m_pairStart = 0;
    int m_code = 0;
    // A view into the file's bytes, not a copy. Names taken from it stay valid through the whole
    // read, because Read frees the buffer only after Impl is gone.
    std::string_view m_value;
    // A group code that is no integer, or the insertion budget spent.
    bool m_broken = false;
    // True while a block's text is being read for an insertion; only then does Next charge each
    // pair.
    bool m_counting = false;
    // Summed over all insertions of the read and not reset between them.
    std::int64_t m_spent = 0;
    bool m_blocksMet = false;
    size_t m_blocksAt = 0;
    bool m_indexed = false;
    // Block name to the offset just after the name pair. The keys are views into the file's bytes.
    ZuHeapHashMap<std::string_view, size_t> m_blocks;
    // Layer name to its colour number as written, sign included, because FinishLayers hides the
    // layers whose number is negative.
    ZuHeapMap<std::string, int, ZuCaseLess> m_layers;
    ZuHeapMap<std::string, Lists, ZuCaseLess> m_layerLists;
    ZuHeapVector<Frame> m_frames;
};

bool ZuMoxReaderDxf::Impl::Line(std::string_view& line)
{
    // A last line without a line end is still returned, while a line end that closes the file does
    // not produce one more empty line.
    if (m_at >= m_size)
        return false;
    // One pass over the short lines of a drawing: a line ends at "\n",
    // "\r\n" or a lone "\r"; its text ends at a NUL byte.
    const char* start = m_data + m_at;
    const char* end = m_data + m_size;
    const char* p = start;
    while (p < end && *p != '\n' && *p != '\r' && *p != '\0')
        ++p;
    line = std::string_view(start, size_t(p - start));
    if (p < end && *p == '\0')
        while (p < end && *p != '\n' && *p != '\r')
            ++p;
    if (p < end)
        p += *p == '\r' && p + 1 < end && p[1] == '\n' ? 2 : 1;
    m_at = size_t(p - m_data);
    return true;
}

// Reads one pair: a line with the code, then a line with the value. False means either the end of
// the file or m_broken; the latter stays set, so each later call fails too and the read unwinds
// from any depth.
bool ZuMoxReaderDxf::Impl::Next()
{
    if (m_broken)
        return false;
    m_pairStart = m_at;
    std::string_view codeLine, valueLine;
    if (!Line(codeLine))
        return false;
    // The group code: an integer, with white space around it.
    const char* p = codeLine.data();
    const char* end = p + codeLine.size();
    while (p < end && IsWhite(*p))
        ++p;
    int code = 0;
    int used = p < end ? ZuScanCInt(p, code) : 0;
    // The scan is given no end, so a number that runs past its line is rejected here, as is a
    // blank line. Only blanks may follow the number: " 10 " passes, "10 x" does not.
    if (used == 0 || p + used > end) {
        m_broken = true;
        return false;
    }
    for (p += used; p < end; ++p)
        if (!IsWhite(*p)) {
            m_broken = true;
            return false;
        }
    // A code with no value line after it counts as the end of the file, without setting m_broken.
    if (!Line(valueLine))
        return false;
    // The whole line: names hold blanks, and an empty line is an empty value.
    size_t stop = valueLine.size();
    // Only trailing blanks go. Leading ones belong to a name, and Word skips them where a keyword
    // is expected.
    while (stop > 0 && IsWhite(valueLine[stop - 1]))
        --stop;
    m_value = valueLine.substr(0, stop);
    m_code = code;
    if (m_counting && !Charge(1))
        return false;
    return true;
}

// Spending exactly the budget is allowed; the first cost beyond it breaks the read for good. The
// limit matters because nesting multiplies: ten inserts of a block that itself holds ten inserts
// make 100 inner nodes, and each further level multiplies again.
bool ZuMoxReaderDxf::Impl::Charge(std::int64_t cost)
{
    m_spent += cost;
    if (m_spent > r.m_insertBudget)
        m_broken = true;
    return !m_broken;
}

// The value starts out as the fallback. Callers pass the field's present value, so a scan that
// stores nothing leaves the field unchanged.
int ZuMoxReaderDxf::Impl::IntValue(int fallback) const
{
    int value = fallback;
    ZuScanInt(m_value.data(), m_value.data() + m_value.size(), &value);
    return value;
}

double ZuMoxReaderDxf::Impl::DoubleValue(double fallback) const
{
    double value = fallback;
    ZuScanDouble(m_value.data(), m_value.data() + m_value.size(), &value);
    return value;
}

template <class Visit>
bool ZuMoxReaderDxf::Impl::ReadEntity(Visit visit)
{
    // Called once the pair that names the entity has been consumed. The visitor sees each pair in
    // file order with m_value set, so for a repeated code the visitors that simply assign keep the
    // last value.
    for (;;) {
        if (!Next())
            return false;
        if (m_code == 0) {
            Back();
            return true;
        }
        visit(m_code);
    }
}

bool ZuMoxReaderDxf::Impl::Run(ZuMoxNode* parent)
{
    // When SECTION is not followed by a name, the pair read instead is examined again without a
    // new Next, since it may itself be an EOF or another SECTION.
    bool again = false;
    for (;;) {
        if (!again && !Next())
            return false;
        again = false;
        if (Is(0, "EOF"))
            return true;
        if (!Is(0, "SECTION"))
            continue;
        if (!Next())
            return false;
        if (m_code != 2) {
            again = true;
            continue;
        }
        if (Word() == "TABLES") {
            if (!ReadTables())
                return false;
        } else if (Word() == "BLOCKS") {
            // Only the place is kept; the blocks are indexed when an INSERT first asks for one.
            // The loop then runs over the section's pairs without acting on them.
            m_blocksMet = true;
            m_blocksAt = m_at;
        } else if (Word() == "ENTITIES") {
            // The entities decide the result, and sections after them are not read here;
            // BuildBlockIndex may still look ahead for a late BLOCKS section.
            return ReadEntities(parent);
        }
    }
}

bool ZuMoxReaderDxf::Impl::ReadTables()
{
    for (;;) {
        if (!Next())
            return false;
        if (Is(0, "ENDSEC"))
            return true;
        if (!Is(0, "TABLE"))
            continue;
        if (!Next())
            return false;
        if (Is(2, "LAYER")) {
            if (!ReadLayerTable())
                return false;
            continue;
        }
        // The test comes before the read because the pair after TABLE may already be the ENDTAB of
        // an empty table.
        while (!Is(0, "ENDTAB"))
            if (!Next())
                return false;
    }
}

bool ZuMoxReaderDxf::Impl::ReadLayerTable()
{
    // Not reset between entries: an entry without a colour takes the last.
    int colour = 0;
    for (;;) {
        if (!Next())
            return false;
        if (Is(0, "ENDTAB"))
            return true;
        if (!Is(0, "LAYER"))
            continue;
        std::string_view name;
        bool named = false;
        if (!ReadEntity([&](int code) {
                if (code == 2) {
                    name = m_value;
                    named = true;
                } else if (code == 62) {
                    colour = IntValue(colour);
                }
            }))
            return false;
        // The first entry of a name counts.
        if (named && !name.empty())
            m_layers.try_emplace(std::string(name), colour);
    }
}

int ZuMoxReaderDxf::Impl::LayerColour(std::string_view layer) const
{
    auto found = m_layers.find(layer);
    if (found == m_layers.end())
        return 0;
    // Widened first, as the smallest int has no positive counterpart in int. A hidden layer's -7
    // gives colour 7, and anything outside 1 to 255 gives 0.
    std::int64_t value = found->second;
    if (value < 0)
        value = -value;
    return value >= 1 && value <= 255 ? int(value) : 0;
}

// Gives 1 to 255, or 0 for no colour. A given 5 stays 5, a missing colour or 256 goes to the
// layer, and 300 or -3 becomes 0.
int ZuMoxReaderDxf::Impl::ColourOf(bool given, int value, std::string_view layer) const
{
    if (given && value >= 1 && value <= 255)
        return value;
    // 0, by layer (256) and by entity (257) take the layer's colour.
    if (!given || value == 0 || value == 256 || value == 257)
        return LayerColour(layer);
    return 0;
}

// Makes the name go through the names already used in this read, then creates a node that is not
// yet attached. The caller must test for null and then either add the node to a parent or destroy
// it.
ZuMoxNode* ZuMoxReaderDxf::Impl::MakeNode(const std::string& text)
{
    ZuObjectName name(text.c_str());
    r.m_names.Rename(name);
    return r.m_manager->CreateNode(name.GetCurrentName());
}

Lists& ZuMoxReaderDxf::Impl::ListsOf(Frame& frame, std::string_view layer)
{
    // A frame with a node keeps everything in its own lists, whatever layers its entities name.
    // Only the bottom frame in mode 0 sorts by layer.
    if (frame.node || r.m_derivation != 0)
        return frame.lists;
    auto found = m_layerLists.find(layer);
    if (found == m_layerLists.end()) {
        found = m_layerLists.try_emplace(std::string(layer)).first;
        found->second.welding = r.m_weld;
    }
    return found->second;
}

ZuMoxMesh* ZuMoxReaderDxf::Impl::Build(Lists& lists)
{
    ZuMoxMesh* mesh = r.m_manager->CreateMesh();
    if (!mesh)
        return nullptr;
    // The cast cannot overflow because Append stops the list at INT_MAX points.
    const int n = int(lists.points.size());
    if (!mesh->InitControlPoints(n)) {
        r.m_manager->DestroyNodeAttribute(mesh);
        return nullptr;
    }
    const ZuHeapVector<int>& faces = lists.faces;
    // Without a coloured face the mesh gets no material indices at all.
    if (faces[0] == 1)
        mesh->InitMaterialIndices(ZuMoxLayerElement::eByPolygon);
    std::copy(lists.points.begin(), lists.points.end(), mesh->GetControlPoints());
    // Only the two header entries: the mesh keeps its points and has no polygons, as for a
    // polyline whose vertices added no records.
    if (faces.size() < 3)
        return mesh;
    int records = 0, vertices = 0;
    for (size_t at = 2; at + 1 < faces.size(); at += 2 + size_t(faces[at])) {
        ++records;
        // A record of two indices is written as three corners, so it must be reserved as three.
        vertices += faces[at] + (faces[at] == 2 ? 1 : 0);
    }
    if (!mesh->ReservePolygons(records, vertices)) {
        r.m_manager->DestroyNodeAttribute(mesh);
        return nullptr;
    }
    // Remembers where each colour number sits among this mesh's materials, so that a colour used
    // by many faces is added once; -1 means not yet added.
    int materialAt[256];
    std::fill(std::begin(materialAt), std::end(materialAt), -1);
    for (size_t at = 2; at + 1 < faces.size(); at += 2 + size_t(faces[at])) {
        const int count = faces[at], colour = faces[at + 1];
        const int* index = &faces[at + 2];
        // A record naming a point outside the list would be followed by
        // every later writer.
        bool inside = true;
        for (int k = 0; k < count; ++k)
            inside = inside && index[k] >= 0 && index[k] < n;
        // Such records come from polyline faces, whose corner numbers are taken from the file.
        // They are tested here rather than when read, because a face may name a point that comes
        // after it.
        if (!inside)
            continue;
        int material = 0;
        if (colour >= 1) {
            if (materialAt[colour] < 0) {
                ZuMoxMaterial* m = r.MaterialOf(colour);
                int added = m ? mesh->AddMaterial(m, 0) : -1;
                materialAt[colour] = added < 0 ? 0 : added;
            }
            material = materialAt[colour];
        }
        mesh->BeginPolygon(material);
        for (int k = 0; k < count; ++k)
            mesh->AddPolygon(index[k]);
        // Closes an edge back on its start: indices 4, 5 become the polygon 4, 5, 4.
        if (count == 2)
            mesh->AddPolygon(index[0]);
        mesh->EndPolygon();
    }
    return mesh;
}

// A non-null lists only says that the line is to be gathered; the destination comes from ListsOf,
// once the layer is known. With null, the line becomes a mesh of its own in *made.
bool ZuMoxReaderDxf::Impl::ReadLine(Lists* lists, ZuMoxMesh** made)
{
    double p[2][3] = {{0, 0, 0}, {0, 0, 0}};
    std::string_view layer;
    bool given = false;
    int raw = 0;
    if (!ReadEntity([&](int code) {
            if (code == 8)
                layer = m_value;
            else if (code == 62)
                given = true, raw = IntValue(raw);
            else if (code >= 10 && code <= 11)
                p[code - 10][0] = DoubleValue(p[code - 10][0]);
            else if (code >= 20 && code <= 21)
                p[code - 20][1] = DoubleValue(p[code - 20][1]);
            else if (code >= 30 && code <= 31)
                p[code - 30][2] = DoubleValue(p[code - 30][2]);
        }))
        return false;
    const int colour = ColourOf(given, raw, layer);
    if (lists) {
        Lists& into = ListsOf(m_frames.back(), layer);
        int a = into.Add(ScenePoint(p[0]));
        int b = into.Add(ScenePoint(p[1]));
        // A line is stored as the flat triangle a, b, a, the same shape that Build gives to
        // two-index records.
        into.Record(colour, {a, b, a});
        into.faces[1] = 1;
        return true;
    }
    ZuMoxMesh* mesh = r.m_manager->CreateMesh();
    if (!mesh || !mesh->InitControlPoints(2)) {
        if (mesh)
            r.m_manager->DestroyNodeAttribute(mesh);
        // Without a mesh the entity is skipped, not the read: *made stays null and ReadGeometry
        // drops the node.
        return true;
    }
    mesh->GetControlPoints()[0] = ScenePoint(p[0]);
    mesh->GetControlPoints()[1] = ScenePoint(p[1]);
    int material = 0;
    if (ZuMoxMaterial* m = colour >= 1 ? r.MaterialOf(colour) : nullptr) {
        mesh->InitMaterialIndices(ZuMoxLayerElement::eByPolygon);
        material = std::max(0, mesh->AddMaterial(m, 0));
    }
    mesh->BeginPolygon(material);
    mesh->AddPolygon(0);
    mesh->AddPolygon(1);
    mesh->AddPolygon(0);
    mesh->EndPolygon();
    *made = mesh;
    return true;
}

bool ZuMoxReaderDxf::Impl::ReadFace(Lists* lists, ZuMoxMesh** made)
{
    double c[4][3] = {};
    std::string_view layer;
    bool given = false;
    int raw = 0;
    if (!ReadEntity([&](int code) {
            if (code == 8)
                layer = m_value;
            else if (code == 62)
                given = true, raw = IntValue(raw);
            else if (code >= 10 && code <= 13)
                c[code - 10][0] = DoubleValue(c[code - 10][0]);
            else if (code >= 20 && code <= 23)
                c[code - 20][1] = DoubleValue(c[code - 20][1]);
            else if (code >= 30 && code <= 33)
                c[code - 30][2] = DoubleValue(c[code - 30][2]);
        }))
        return false;
    const int colour = ColourOf(given, raw, layer);
    // A fourth corner exactly equal to the third marks a triangle. The file's values are compared
    // before any conversion, so nearly equal corners still make a quad.
    const int n = c[3][0] == c[2][0] && c[3][1] == c[2][1] && c[3][2] == c[2][2] ? 3 : 4;
    if (lists) {
        ZugeTVector a = ScenePoint(c[0]), b = ScenePoint(c[1]), d = ScenePoint(c[2]);
        if (a == b && b == d && a == d)
            return true;
        Lists& into = ListsOf(m_frames.back(), layer);
        int index[4];
        // The corners go in from last to first, 3, 2, 1, 0 for a quad, which turns the winding
        // round. ReadVertex reverses its faces in the same way, so both kinds face alike.
        for (int k = 0; k < n; ++k)
            index[k] = into.Add(ScenePoint(c[n - 1 - k]));
        if (n == 3)
            into.Record(colour, {index[0], index[1], index[2]});
        else
            into.Record(colour, {index[0], index[1], index[2], index[3]});
        return true;
    }
    ZuMoxMesh* mesh = r.m_manager->CreateMesh();
    if (!mesh || !mesh->InitControlPoints(n)) {
        if (mesh)
            r.m_manager->DestroyNodeAttribute(mesh);
        return true;
    }
    for (int k = 0; k < n; ++k)
        mesh->GetControlPoints()[k] = ScenePoint(c[n - 1 - k]);
    int material = 0;
    if (ZuMoxMaterial* m = colour >= 1 ? r.MaterialOf(colour) : nullptr) {
        mesh->InitMaterialIndices(ZuMoxLayerElement::eByPolygon);
        material = std::max(0, mesh->AddMaterial(m, 0));
    }
    mesh->BeginPolygon(material);
    for (int k = 0; k < n; ++k)
        mesh->AddPolygon(k);
    mesh->EndPolygon();
    *made = mesh;
    return true;
}

bool ZuMoxReaderDxf::Impl::ReadPolyline(Lists* lists, ZuMoxMesh** made)
{
    std::string_view layer;
    bool given = false;
    int raw = 0, flags = 0;
    if (!ReadEntity([&](int code) {
            if (code == 8)
                layer = m_value;
            else if (code == 62)
                given = true, raw = IntValue(raw);
            else if (code == 70)
                flags = IntValue(flags);
        }))
        return false;
    const int colour = ColourOf(given, raw, layer);
    // Gathers the polyline's points when it is to become a mesh of its own; welding stays off
    // there.
    Lists own;
    Lists& into = lists ? ListsOf(m_frames.back(), layer) : own;
    // Where this polyline's points begin in a list that may already hold other entities. Its
    // vertices count from here: with 10 points present, its first vertex has index 10.
    const int base = int(into.points.size());
    if (!Next())
        return false;
    bool vertices = Is(0, "VERTEX");
    if (!vertices)
        Back();
    // ReadVertex has already consumed the next VERTEX pair when it sets another; any other pair
    // has been put back for ReadEntities, which passes over types it does not handle.
    for (bool another = vertices; another;)
        if (!ReadVertex(into, base, colour, another))
            return false;
    // Adds the segment from the last point back to the first: with base 4 and three points the
    // record is 4, 6, 4.
    if (flags == 9 && int(into.points.size()) > base)
        into.Record(colour, {base, int(into.points.size()) - 1, base});
    // A polyline without vertices leaves *made null, so it gives no node.
    if (!lists && vertices)
        *made = Build(own);
    return true;
}

// Reads one vertex, whose flags decide its part: 192 adds a point only, 128 adds a face over
// earlier or later points, 32 adds a point joined to the one before. Other flags add nothing.
bool ZuMoxReaderDxf::Impl::ReadVertex(Lists& lists, int base, int polylineColour, bool& another)
{
    double p[3] = {0, 0, 0};
    std::string_view layer;
    // The vertex starts with the colour already worked out for its polyline and replaces it only
    // if it has its own.
    int colour = polylineColour, flags = 0;
    int face[4] = {0, 0, 0, 0};
    if (!ReadEntity([&](int code) {
            if (code == 8)
                layer = m_value;
            else if (code == 62)
                colour = IntValue(colour);
            else if (code == 70)
                flags = IntValue(flags);
            else if (code >= 10 && code <= 30 && code % 10 == 0)
                p[code / 10 - 1] = DoubleValue(p[code / 10 - 1]);
            else if (code >= 71 && code <= 74)
                face[code - 71] = IntValue(face[code - 71]);
        }))
        return false;
    // The pair of code 0 that follows is read again by the caller.
    if (!Next())
        return false;
    another = Is(0, "VERTEX");
    if (!another)
        Back();
    if (flags == 192) {
        lists.Append(ScenePoint(p));
    } else if (flags == 128) {
        colour = ColourOf(true, colour, layer);
        // Fewer than two corners make neither an edge nor a face.
        if (face[0] == 0 || face[1] == 0)
            return true;
        // Counted from 1; a negative value marks a hidden edge.
        auto at = [&](int value) {
            std::int64_t index = std::int64_t(value < 0 ? -std::int64_t(value) : value) - 1 + base;
            return index >= 0 && index <= INT_MAX ? int(index) : -1;
        };
        if (face[2] == 0)
            lists.Record(colour, {at(face[0]), at(face[1])});
        else if (face[3] == 0)
            lists.Record(colour, {at(face[2]), at(face[1]), at(face[0])});
        else
            lists.Record(colour, {at(face[3]), at(face[2]), at(face[1]), at(face[0])});
    } else if (flags == 32) {
        // Append rather than Add: every vertex must take a new index, even at a repeated position,
        // or m - 1 would not be the vertex before it.
        int m = lists.Append(ScenePoint(p));
        // The first vertex has no predecessor in this polyline, and m - 1 would then be a point of
        // another entity.
        if (m > base)
            lists.Record(colour >= 1 && colour <= 255 ? colour : 0, {m, m - 1, m});
    }
    return true;
}

bool ZuMoxReaderDxf::Impl::ReadGeometry(Frame& frame, ZuMoxNode* parent)
{
    // Taken before the entity is read, since Word follows the current pair.
    const std::string type(Word());
    auto read = [&](Lists* lists, ZuMoxMesh** mesh) {
        return type == "LINE" ? ReadLine(lists, mesh) : type == "3DFACE" ? ReadFace(lists, mesh)
                                                                           : ReadPolyline(lists, mesh);
    };
    // Blocks always gather, in every mode; only direct entities in mode 1 get a node each.
    if (frame.node || r.m_derivation != 1) {
        frame.geometry = true;
        return read(&frame.lists, nullptr);
    }
    ZuMoxNode* node = MakeNode(type);
    if (!node)
        return false;
    ZuMoxMesh* mesh = nullptr;
    // A failed read leaves mesh null, so the unattached node is all there is to release.
    if (!read(nullptr, &mesh)) {
        r.m_manager->DestroyNode(node, true);
        return false;
    }
    if (!mesh) {
        r.m_manager->DestroyNode(node, true);
        return true;
    }
    node->SetNodeAttribute(mesh);
    if (type == "LINE")
        node->SetShadingMode(1);
    parent->AddChild(node);
    return true;
}

bool ZuMoxReaderDxf::Impl::ReadEntities(ZuMoxNode* parent)
{
    // Room for the bottom frame and the deepest nesting that ReadInsert allows.
    m_frames.reserve(size_t(kMaxBlockDepth) + 2);
    Frame& top = m_frames.emplace_back();
    top.insertParent = parent;
    top.lists.welding = r.m_weld;
    if (r.m_derivation == 2) {
        // Mode 2 gathers all direct geometry in one node. Inserted blocks do not go below it but
        // beside it, because insertParent remains the scene parent.
        top.node = MakeNode("ENTITIES");
        if (!top.node)
            return false;
        top.parent = parent;
        top.topLevel = true;
    }
    for (;;) {
        if (!Next())
            return false;
        if (m_code != 0)
            continue;
        // Looked up again on each turn, because an INSERT pushes a frame and an ENDBLK removes
        // one. Blocks are expanded by this same loop, not by recursion.
        Frame& frame = m_frames.back();
        const std::string_view type = Word();
        if (type == "ENDSEC" || type == "ENDBLK") {
            // Noted before FinishFrame removes the frame. Only the end of the bottom frame ends
            // the section.
            const bool last = m_frames.size() == 1;
            if (!FinishFrame())
                return false;
            if (last)
                return true;
        } else if (type == "LINE" || type == "3DFACE" || type == "POLYLINE") {
            if (!ReadGeometry(frame, parent))
                return false;
        } else if (type == "INSERT") {
            if (!ReadInsert(frame))
                return false;
        }
    }
}

bool ZuMoxReaderDxf::Impl::ReadInsert(Frame& frame)
{
    std::string_view name;
    double point[3] = {0, 0, 0}, scale[3] = {1, 1, 1}, rotation = 0, extrusion[3] = {0, 0, 1};
    if (!ReadEntity([&](int code) {
            if (code == 2)
                name = m_value;
            else if (code == 10 || code == 20 || code == 30)
                point[code / 10 - 1] = DoubleValue(point[code / 10 - 1]);
            else if (code >= 41 && code <= 43)
                scale[code - 41] = DoubleValue(scale[code - 41]);
            else if (code == 50)
                rotation = DoubleValue(rotation);
            else if (code == 210 || code == 220 || code == 230)
                extrusion[code / 10 - 21] = DoubleValue(extrusion[code / 10 - 21]);
        }))
        return false;
    // ReadEntity has put the following pair back, so m_at is where the enclosing entities
    // continue.
    const size_t resume = m_at;
    frame.inserted = true;
    size_t at = 0;
    // An unknown or missing name is passed over; only a malformed pair met while indexing makes
    // this fail.
    if (name.empty() || !Lookup(name, at))
        return !m_broken;
    // A block already being built would insert itself without end.
    for (const Frame& f : m_frames)
        if (f.id == at)
            return true;
    // The bottom frame counts as one, so at most kMaxBlockDepth blocks are nested. A deeper INSERT
    // is read and left out.
    if (int(m_frames.size()) > kMaxBlockDepth)
        return true;
    ZuMoxNode* insertParent = frame.insertParent;
    // The offset lies just after the block's name, so what remains of its header, base point
    // included, is read next. ReadEntities then carries on with the block's first entity, now in
    // the new frame.
    SeekTo(at);
    double base[3] = {0, 0, 0};
    if (!ReadEntity([&](int code) {
            if (code == 10 || code == 20 || code == 30)
                base[code / 10 - 1] = DoubleValue(base[code / 10 - 1]);
        }))
        return false;
    ZuMoxNode* node = MakeNode(std::string(name));
    if (!node)
        return false;
    // frame is not used from here on: the new frame may move the others.
    Frame& block = m_frames.emplace_back();
    block.node = node;
    block.parent = insertParent;
    block.insertParent = node;
    block.lists.welding = r.m_weld;
    for (int c = 0; c < 3; ++c) {
        block.point[c] = point[c];
        block.scale[c] = scale[c];
        block.base[c] = base[c];
        block.extrusion[c] = extrusion[c];
    }
    block.rotation = rotation;
    block.resume = resume;
    block.id = at;
    // Set before the charge below and kept until FinishFrame returns to the bottom frame, so the
    // pairs of nested blocks count as well.
    m_counting = true;
    // Every node keeps its own copy of the name, however long.
    return Charge(kNodeCost + std::int64_t(name.size()));
}

bool ZuMoxReaderDxf::Impl::FinishFrame()
{
    Frame& f = m_frames.back();
    // Bottom frame of modes 0 and 1: mode 0 turns its layers into nodes now, while mode 1 has
    // already attached its nodes one by one.
    if (!f.node) {
        bool ok = r.m_derivation != 0 || FinishLayers(f.insertParent);
        m_frames.pop_back();
        return ok;
    }
    bool keep = true;
    // With geometry the node is kept even if no mesh could be built. Without it, a block that only
    // inserts others is kept as their parent, an empty block is destroyed, and so is an ENTITIES
    // node, as inserted blocks do not hang below it.
    if (f.geometry) {
        if (ZuMoxMesh* mesh = Build(f.lists))
            f.node->SetNodeAttribute(mesh);
    } else if (f.topLevel || !f.inserted) {
        r.m_manager->DestroyNode(f.node, true);
        keep = false;
    }
    if (keep && !f.topLevel)
        Place(f);
    if (keep)
        f.parent->AddChild(f.node);
    // Copied out because pop_back destroys the frame that f refers to.
    const bool nested = !f.topLevel;
    const size_t resume = f.resume;
    m_frames.pop_back();
    if (nested) {
        SeekTo(resume);
        // Counting goes on if the block was inserted by another block, and stops on return to the
        // entities section.
        m_counting = m_frames.size() > 1;
    }
    return true;
}

void ZuMoxReaderDxf::Impl::Place(const Frame& f)
{
    const double* s = f.scale;
    // Scales follow the swap of axes but carry no sign: (2, 3, 4) in the file is (2, 4, 3) in the
    // scene.
    if (s[0] != 1 || s[1] != 1 || s[2] != 1)
        f.node->SetLocalScaling(ZugeTVector(s[0], s[2], s[1]));
    // The block's base point lands on the insertion point.
    double a = f.rotation * kPi / 180.0;
    // The base point is scaled and turned like the rest of the block, then taken off the insertion
    // point. With point (10, 0, 0), base (1, 0, 0), scale 2 and rotation 90 it lands at (0, 2, 0),
    // so t is (10, -2, 0).
    double bx = s[0] * f.base[0], by = s[1] * f.base[1], bz = s[2] * f.base[2];
    double t[3] = {f.point[0] - (std::cos(a) * bx - std::sin(a) * by),
                   f.point[1] - (std::sin(a) * bx + std::cos(a) * by), f.point[2] - bz};
    double axes[3][3];
    if (!ObjectAxes(f.extrusion, axes)) {
        // The file's z is the scene's y, so a plain rotation is about y, with the same sign.
        if (f.rotation != 0)
            f.node->SetLocalRotation(ZugeTVector(0, f.rotation, 0));
        if (t[0] != 0 || t[1] != 0 || t[2] != 0)
            f.node->SetLocalTranslation(ZugeTVector(t[0], t[2], -t[1]));
        return;
    }
    // Insertion point and rotation are in the extrusion's object
    // coordinates: t and the turned block axes go to the world through
    // those axes, then to the scene's axes as every point does.
    auto scene = [](const double v[3]) { return ZugeTVector(v[0], v[2], -v[1]); };
    const double* ax = axes[0];
    const double* ay = axes[1];
    const double* n = axes[2];
    const double c = std::cos(a), sn = std::sin(a);
    double world[3], xAxis[3], zAxis[3];
    for (int k = 0; k < 3; ++k) {
        // t is a sum of steps along the object axes. With the extrusion (0, 0, -1) and t = (5, 0,
        // 0) the block goes to x = -5.
        world[k] = t[0] * ax[k] + t[1] * ay[k] + t[2] * n[k];
        xAxis[k] = c * ax[k] + sn * ay[k];
        zAxis[k] = sn * ax[k] - c * ay[k];
    }
    // The scene's x, y and z axes turned, as rows: the file's x, its z (the
    // extrusion) and its -y.
    const ZugeTVector rx = scene(xAxis), ry = scene(n), rz = scene(zAxis);
    const double rows[3][3] = {{rx[0], rx[1], rx[2]}, {ry[0], ry[1], ry[2]}, {rz[0], rz[1], rz[2]}};
    const ZugeTVector r = EulerXYZ(rows);
    if (r[0] != 0 || r[1] != 0 || r[2] != 0)
        f.node->SetLocalRotation(r);
    if (world[0] != 0 || world[1] != 0 || world[2] != 0)
        f.node->SetLocalTranslation(scene(world));
}

bool ZuMoxReaderDxf::Impl::FinishLayers(ZuMoxNode* parent)
{
    // Nodes come in the map's order of layers, not in the order in which the drawing uses them.
    for (auto& [layer, lists] : m_layerLists) {
        ZuMoxMesh* mesh = Build(lists);
        if (!mesh)
            continue;
        ZuMoxNode* node = MakeNode(layer);
        if (!node) {
            // The mesh has no node to own it yet, so it must be released by hand.
            r.m_manager->DestroyNodeAttribute(mesh);
            return false;
        }
        node->SetNodeAttribute(mesh);
        auto found = m_layers.find(layer);
        if (found != m_layers.end() && found->second < 0)
            node->SetVisibility(false);
        parent->AddChild(node);
        // Releases the gathered points as soon as the mesh holds its own copy, so only one layer
        // at a time is held twice.
        lists = Lists();
    }
    m_layerLists.clear();
    return true;
}

bool ZuMoxReaderDxf::Impl::Lookup(std::string_view name, size_t& at)
{
    // Set before the scan, so it runs only once per read, even in a drawing that has no blocks.
    if (!m_indexed) {
        m_indexed = true;
        BuildBlockIndex();
        if (m_broken)
            return false;
    }
    auto found = m_blocks.find(name);
    if (found == m_blocks.end())
        return false;
    at = found->second;
    return true;
}

void ZuMoxReaderDxf::Impl::BuildBlockIndex()
{
    // The scan uses the same cursor as the entities, so the whole position is saved here and put
    // back at the end. m_broken is deliberately not among them: a malformed pair found by the scan
    // must still end the read.
    const size_t at = m_at, pairStart = m_pairStart;
    const int code = m_code;
    const std::string_view value = m_value;
    const bool counting = m_counting;
    m_counting = false;
    bool found = m_blocksMet;
    if (found) {
        SeekTo(m_blocksAt);
    } else {
        // The first BLOCKS section after the lookup point.
        bool section = false;
        while (!found && Next()) {
            // True only for a BLOCKS name directly after a SECTION pair; the order of these two
            // assignments lets section still describe the previous pair.
            found = section && Is(2, "BLOCKS");
            section = Is(0, "SECTION");
        }
        if (found) {
            m_blocksMet = true;
            m_blocksAt = m_at;
        }
    }
    while (found && Next()) {
        if (Is(0, "EOF") || Is(0, "ENDSEC"))
            break;
        if (!Is(0, "BLOCK"))
            continue;
        // The entry's first name, up to the next pair of code 0.
        while (Next() && m_code != 0)
            if (m_code == 2) {
                m_blocks.try_emplace(m_value, m_at);
                break;
            }
        // An entry without a name ended at the next pair of code 0, which may be another BLOCK or
        // the ENDSEC and so must be seen by the outer loop. Where a name is defined twice, the
        // first definition stays.
        if (m_code == 0)
            Back();
    }
    m_at = at;
    m_pairStart = pairStart;
    m_code = code;
    m_value = value;
    m_counting = counting;
}

// The reader

ZuMoxReader* ZuCreateReaderDxf(ZuMoxSdkManager* manager)
{
    // Gives null instead of throwing when memory runs out.
    return new (std::nothrow) ZuMoxReaderDxf(manager);
}

ZuMoxReaderDxf::ZuMoxReaderDxf(ZuMoxSdkManager* manager) : ZuMoxReader(manager) {}

ZuMoxReaderDxf::~ZuMoxReaderDxf()
{
    FileClose();
}

bool ZuMoxReaderDxf::FileOpen(const char* name)
{
    FileClose();
    if (!name || !m_file.Open(name, "rt")) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    m_fileName = name;
    return true;
}

bool ZuMoxReaderDxf::FileClose()
{
    bool ok = true;
    if (m_file.IsOpen())
        ok = m_file.Close();
    // The name goes even if closing failed, so no later node is named after this file.
    m_fileName.Empty();
    return ok;
}

bool ZuMoxReaderDxf::IsFileOpen()
{
    return m_file.IsOpen();
}

ZuStreamOptions* ZuMoxReaderDxf::GetReadOptions(bool)
{
    // Read accepts options of this class only.
    return ZuStreamOptionsDxf::Create();
}

ZuMoxMaterial* ZuMoxReaderDxf::MaterialOf(int colour)
{
    if (colour < 1 || colour > 255)
        return nullptr;
    // One material per colour is shared by all meshes and kept for later reads. The counter moves
    // on only after a material was really created.
    if (!m_materials[colour]) {
        ZuString name("Material");
        name += m_materialCounter;
        ZuMoxMaterial* material = m_manager->CreateMaterial(name);
        if (!material)
            return nullptr;
        ++m_materialCounter;
        material->SetDiffuse(ZuDxfPaletteColour(colour));
        m_materials[colour] = material;
        // Kept so that ForgetLostMaterials can tell this material from a different one later found
        // at the same address.
        m_materialNames[colour] = material->GetName();
    }
    return m_materials[colour];
}

void ZuMoxReaderDxf::ForgetLostMaterials()
{
    bool any = false;
    for (ZuMoxMaterial* m : m_materials)
        any = any || m;
    if (!any || !m_manager)
        return;
    // The kept pointers may refer to materials destroyed since the last read, so they are looked
    // up by address among those the manager holds before anything is read through them.
    std::unordered_set<const void*> held;
    for (int i = 0; i < m_manager->GetMaterialCount(); ++i)
        held.insert(m_manager->GetMaterial(i));
    for (int c = 0; c < 256; ++c) {
        ZuMoxMaterial* m = m_materials[c];
        // The order matters: GetName is called only once the address is known to be live. The name
        // then catches a new material placed where the old one was.
        if (m && (!held.count(m) || m_materialNames[c] != m->GetName())) {
            m_materials[c] = nullptr;
            m_materialNames[c].Empty();
        }
    }
}

bool ZuMoxReaderDxf::Read(ZuMoxSceneContainer* scene, ZuStreamOptions* options)
{
    if (!m_file.IsOpen() || !scene || !m_manager || !scene->GetRootNode()) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    if (!options || !options->IsA(ZuStreamOptionsDxf::ClassId())) {
        m_error.SetCode(eStreamOptionsNotSet);
        return false;
    }
    auto* dxf = static_cast<ZuStreamOptionsDxf*>(options);
    // The mode, which must be set before Impl runs: 0 gives a node per layer, 1 a node per entity,
    // 2 a single node for all direct geometry.
    m_derivation = dxf->GetObjectDerivation();
    m_weld = dxf->GetOption(4) == 1;
    m_reference = dxf->GetOption(1) == 1;
    m_names.Clear();

    bool ok = false;
    char* data = nullptr;
    try {
        ForgetLostMaterials();
        // The rest of the file, read once: pairs are found by offset.
        std::int64_t start = m_file.Tell(), end = -1;
        if (start >= 0 && m_file.Seek(2, 0) == 0)
            end = m_file.Tell();
        m_file.SetPosition(start < 0 ? 0 : start);
        const bool known = start >= 0 && end >= start;
        // An unknown size starts with 65536 bytes and doubles. Each allocation has one byte more
        // than the capacity, for the terminator.
        size_t size = 0, capacity = known ? size_t(end - start) : 1 << 16;
        data = static_cast<char*>(ZuHeapRealloc(nullptr, capacity + 1));
        for (;;) {
            if (!data)
                throw std::bad_alloc();
            if (size == capacity) {
                if (known)
                    break;
                // Not a file of a known size: grow as it comes.
                capacity *= 2;
                char* grown = static_cast<char*>(ZuHeapRealloc(data, capacity + 1));
                if (!grown)
                    throw std::bad_alloc();
                data = grown;
            }
            size_t want = capacity - size;
            // The stream takes an int count, so large files come in several pieces. Text mode may
            // deliver fewer bytes than the measured size; the loop then ends when nothing more
            // comes.
            int got = m_file.Read(data + size, want > size_t(INT_MAX) ? INT_MAX : int(want));
            if (got <= 0)
                break;
            size += size_t(got);
        }
        // Gives the code scan, which has no end pointer, a byte to stop at when the last line has
        // no line end.
        data[size] = '\0';

        ZuMoxNode* parent = scene->GetRootNode();
        if (m_reference) {
            ZuString name = ZuExtractFileName(m_fileName, false);
            name += "_root";
            ZuMoxNode* reference = m_manager->CreateNode(name);
            if (!reference)
                throw std::bad_alloc();
            parent->AddChild(reference);
            parent = reference;
        }
        Impl read(*this, data, size);
        // Run only returns false and does not take back what it has built: nodes attached before a
        // failure stay in the scene.
        ok = read.Run(parent);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    ZuHeapFree(data);
    // Running out of memory and a malformed or cut-off drawing are reported with the same code.
    if (!ok)
        m_error.SetCode(eFileCorrupted);
    return ok;
}

}  // namespace moxsdk_2005_08_beta1

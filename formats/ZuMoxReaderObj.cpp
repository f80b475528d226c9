/*
 * Turns the text of an OBJ file and its material libraries into mesh and NURBS nodes under the
 * scene's root. One pass over the statements fills vertex, normal and UV arrays shared by the
 * whole file and sorts faces into named groups whose corners index those arrays, with -1 for a
 * missing part. Surfaces become nodes during that pass, while each group becomes a mesh only once
 * the pass has succeeded, after its missing normals are computed. A file must be opened before
 * Read and stay open through it, since its path also locates the libraries. Any failure or refused
 * memory ends the read with an error code, and nodes already added stay in the scene.
 */
#include "formats/ZuMoxReaderObj.h"

#include "base/ZuNumberText.h"
#include "base/ZuObjectName.h"
#include "base/ZuPath.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxArrayGrowth.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxTexture.h"
#include "io/ZuStreamOptionsBase.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <system_error>
#include <cmath>
#include <cstring>
#include <string_view>

namespace moxsdk_2005_08_beta1 {

namespace {

using Element = ZuMoxLayerElement;

// Bytes asked for per read, 1048576. It puts no limit on a line, which is gathered across blocks.
constexpr int kBlockSize = 1 << 20;
// Corners of a face with its own normal are matched among themselves up to
// this many; longer faces go through the keys.
constexpr int kOwnNormalScan = 16;
// A longer first word is cut here, and its remaining characters become the start of the
// statement's rest.
constexpr size_t kKeywordMax = 20;

// Narrower than IsSpace: words are parted only at these two, so a stray form feed or carriage
// return inside a line stays part of its word.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The range covers the codes 9 to 13, tab to carriage return. It does not depend on the locale,
// and bytes above 127 are never taken for spaces.
bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

void StripRight(std::string& text)
{
    size_t n = text.size();
    while (n > 0 && IsSpace(text[n - 1]))
        --n;
    text.resize(n);
}

// The words of a text, split at blanks and tabs.
template <class Visit>
void ForEachWord(std::string_view text, Visit visit)
{
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        size_t start = at;
        while (at < text.size() && !IsBlank(text[at]))
            ++at;
        // The visitor returns false to stop early. The length test drops the empty word that
        // trailing blanks would otherwise produce.
        if (at > start && !visit(text.substr(start, at - start)))
            return;
    }
}

// The result is a view into the text, so it must not outlive it; it is empty when there is no
// word.
std::string_view FirstWord(std::string_view text)
{
    std::string_view first;
    ForEachWord(text, [&](std::string_view w) {
        first = w;
        return false;
    });
    return first;
}

// Whether the text has at least that many words; counts no further.
bool HasWords(std::string_view text, int wanted)
{
    int count = 0;
    ForEachWord(text, [&](std::string_view) { return ++count < wanted; });
    return count >= wanted;
}

// Up to max numbers read one after the other, as sscanf reads a run of
// "%lf" or "%d"; the count read.
template <class T>
int ScanNumbers(std::string_view text, T* out, int max, const char* (*scan)(const char*, const char*, T*))
{
    const char* p = text.data();
    const char* end = p + text.size();
    int n = 0;
    // The first number that does not scan ends the run. Slots of out beyond the returned count
    // keep what the caller put there, which Vertex uses for its defaults.
    while (n < max && p) {
        T value;
        p = scan(p, end, &value);
        if (p)
            out[n++] = value;
    }
    return n;
}

int ScanDoubles(std::string_view text, double* out, int max)
{
    return ScanNumbers<double>(text, out, max, &ZuScanDouble);
}

int ScanInts(std::string_view text, int* out, int max)
{
    return ScanNumbers<int>(text, out, max, &ZuScanInt);
}

// The integer a part of a corner reads as, in 64 bits; 0 when none.
std::int64_t IndexOf(std::string_view part)
{
    const char* p = part.data();
    const char* end = p + part.size();
    while (p < end && IsSpace(*p))
        ++p;
    // from_chars accepts no leading plus, so it is stepped over here. It is left in place before a
    // second sign, so "+7" reads as 7 while "+-7" fails to parse and gives 0.
    if (p < end && *p == '+' && p + 1 < end && p[1] != '-' && p[1] != '+')
        ++p;
    std::int64_t value = 0;
    // Only the leading digits count: "12abc" reads as 12.
    std::from_chars_result r = std::from_chars(p, end, value);
    // An overflowing index becomes an extreme value, not 0. ZuObjConvertIndex turns either extreme
    // into -1, which drops one corner of a face, whereas a vertex index of 0 drops the whole face.
    if (r.ec == std::errc::result_out_of_range)
        return *p == '-' ? INT64_MIN : INT64_MAX;
    return r.ec == std::errc() ? value : 0;
}

// The physical lines of a file, read in large blocks, without their line
// ends ("\n" or "\r\n"); a NUL byte ends a line's text.
class LineSource
{
public:
    explicit LineSource(ZuFile& file)
        : m_file(file), m_block(static_cast<char*>(ZuHeapRealloc(nullptr, kBlockSize)))
    {
        // Read catches this and reports the file as failed.
        if (!m_block)
            throw std::bad_alloc();
    }
    ~LineSource() { ZuHeapFree(m_block); }
    // The block is freed by its one owner; a copy would free it a second time.
    LineSource(const LineSource&) = delete;
    LineSource& operator=(const LineSource&) = delete;

    bool Next(std::string& line)
    {
        line.clear();
        // Tells an empty line from the end of the file: a lone line end still counts as a line,
        // and so does a last line that has none.
        bool any = false;
        for (;;) {
            if (m_at == m_length) {
                if (m_end)
                    break;
                int got = m_file.Read(m_block, kBlockSize);
                // A failed read is treated like the end of the file, and m_end keeps later calls
                // from reading again.
                if (got <= 0) {
                    m_end = true;
                    break;
                }
                m_at = 0;
                m_length = size_t(got);
            }
            any = true;
            const char* start = m_block + m_at;
            const void* nl = std::memchr(start, '\n', m_length - m_at);
            // Without a line end in what is left of the block, the whole remainder is taken and
            // the loop goes on with the next block, so a line may span several blocks.
            size_t part = nl ? size_t(static_cast<const char*>(nl) - start) : m_length - m_at;
            line.append(start, part);
            m_at += part;
            if (nl) {
                ++m_at;
                break;
            }
        }
        if (!any)
            return false;
        // Done after the parts are joined, because "\r" and "\n" can fall into different blocks.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only the text is cut; the bytes behind the NUL are already consumed, so the next call
        // starts at the next physical line.
        size_t nul = line.find('\0');
        if (nul != std::string::npos)
            line.resize(nul);
        return true;
    }

private:
    ZuFile& m_file;
    char* m_block;
    size_t m_at = 0;
    size_t m_length = 0;
    bool m_end = false;
};

// One statement: a keyword of at most 20 characters and the rest of its
// logical line, stripped, with lines ending in a backslash joined.
class StatementSource
{
public:
    explicit StatementSource(ZuFile& file) : m_lines(file) {}

    bool Next(std::string& keyword, std::string& rest)
    {
        keyword.clear();
        for (;;) {
            if (!m_lines.Next(m_line))
                return false;
            size_t start = 0;
            while (start < m_line.size() && IsSpace(m_line[start]))
                ++start;
            // Blank lines are passed over, so a returned keyword has at least one character and
            // Run may look at its first one unchecked.
            if (start == m_line.size())
                continue;
            size_t end = start;
            while (end < m_line.size() && !IsSpace(m_line[end]) && end - start < kKeywordMax)
                ++end;
            keyword.assign(m_line, start, end - start);
            while (end < m_line.size() && IsSpace(m_line[end]))
                ++end;
            rest.assign(m_line, end, std::string::npos);
            StripRight(rest);
            // The backslash turns into a blank so that words on both sides stay apart: "f 1 2 \"
            // followed by "3 4" gives the rest "1 2  3 4". Stripping before each test lets a
            // backslash count even with blanks behind it.
            while (!rest.empty() && rest.back() == '\\') {
                rest.back() = ' ';
                // A file that ends right after a backslash still yields the statement read so far.
                if (!m_lines.Next(m_line))
                    break;
                rest += m_line;
                StripRight(rest);
            }
            return true;
        }
    }

private:
    LineSource m_lines;
    std::string m_line;
};

// A word of a face or surface split at runs of '/': vertex, texture and
// normal index, 0 for a missing part.
void SplitCorner(std::string_view word, std::int64_t& v, std::int64_t& vt, std::int64_t& vn)
{
    std::string_view parts[3];
    int count = 0;
    size_t at = 0;
    bool normalOnly = false;
    while (at < word.size() && count < 3) {
        size_t slashes = at;
        while (at < word.size() && word[at] == '/')
            ++at;
        // A run of two or more slashes means that the texture part is left out. In the first round
        // no slash has usually been passed, so the difference is 0.
        normalOnly = normalOnly || at - slashes > 1;
        size_t start = at;
        while (at < word.size() && word[at] != '/')
            ++at;
        if (at > start)
            parts[count++] = word.substr(start, at - start);
    }
    // A "//" anywhere, also past the parts read.
    normalOnly = normalOnly || word.find("//", at) != std::string_view::npos;
    v = count > 0 ? IndexOf(parts[0]) : 0;
    vt = !normalOnly && count > 1 ? IndexOf(parts[1]) : 0;
    // With a double slash the second part is the normal: "5//7" gives v 5, vt 0, vn 7, while
    // "5/6/7" gives all three and "5/6" leaves vn at 0.
    vn = normalOnly ? (count > 1 ? IndexOf(parts[1]) : 0) : (count > 2 ? IndexOf(parts[2]) : 0);
}

// A decimal of at most 18 digits, with an optional minus sign, at p; the
// first character after it, or null when there is none.
const char* PlainIndex(const char* p, const char* end, std::int64_t& value)
{
    bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    const char* digits = p;
    std::int64_t n = 0;
    // Eighteen digits stay below 10^18, which fits 64 bits, so the sum needs no overflow check.
    while (p < end && *p >= '0' && *p <= '9' && p - digits < 18)
        n = n * 10 + (*p++ - '0');
    // A nineteenth digit is refused here, which leaves long numbers to IndexOf and its handling of
    // overflow.
    if (p == digits || (p < end && *p >= '0' && *p <= '9'))
        return nullptr;
    value = negative ? -n : n;
    return p;
}

// The forms nearly every file writes, "v", "v/vt", "v/vt/vn" and "v//vn",
// read as SplitCorner reads them; false for any other word, which
// SplitCorner then reads.
bool SplitPlainCorner(std::string_view word, std::int64_t& v, std::int64_t& vt, std::int64_t& vn)
{
    const char* p = word.data();
    const char* end = p + word.size();
    std::int64_t* parts[3] = {&v, &vt, &vn};
    vt = vn = 0;
    for (int part = 0; part < 3; ++part) {
        // A word may fail after some parts were stored. That does no harm, as SplitCorner then
        // sets all three again.
        if (!(p = PlainIndex(p, end, *parts[part])))
            return false;
        if (p == end)
            return true;
        if (*p++ != '/')
            return false;
        // "v//vn" has no texture index.
        if (part == 0 && p < end && *p == '/') {
            ++p;
            // The loop's own increment moves on to part 2: in "3//8" the 3 goes to v, both slashes
            // are consumed, and the 8 lands in vn while vt keeps its 0.
            part = 1;
        }
    }
    // Reached when a slash follows the normal index, as in "1/2/3/".
    return false;
}

// Clamps to the range 0 to 1. A NaN fails both comparisons and becomes 0.
double Unit(double value)
{
    return value > 1.0 ? 1.0 : value >= 0.0 ? value : 0.0;
}

struct CornerHash
{
    // The casts to unsigned keep a -1 from being sign-extended. Shifting the running value between
    // the parts makes their order count, so swapped indices tend to hash apart.
    size_t operator()(const std::array<int, 3>& k) const noexcept
    {
        size_t h = size_t(unsigned(k[0])) * 0x9E3779B97F4A7C15ull;
        h ^= size_t(unsigned(k[1])) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
        h ^= size_t(unsigned(k[2])) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
        return h;
    }
};

// The control point of each distinct corner (v, vt, vn) of a mesh, numbered
// in the order first met. The keys of a vertex hang in a short list from
// its head; a vertex met with many texture and normal indices puts the
// rest in a hash map, so that no list is walked far.
class CornerKeys
{
public:
    // heads: one per vertex of the file, all -1, and left so.
    explicit CornerKeys(ZuHeapVector<int>& heads) : m_heads(heads) {}
    // Resets only the heads this mesh used, so many small groups in a file with many vertices
    // don't each pay for the whole array. BuildMesh counts on finding all heads at -1 for its next
    // mesh.
    ~CornerKeys()
    {
        for (int v : m_touched)
            m_heads[size_t(v)] = -1;
    }
    CornerKeys(const CornerKeys&) = delete;
    CornerKeys& operator=(const CornerKeys&) = delete;

    void Reserve(size_t corners) { m_keys.reserve(corners); }
    // The next point, for a key no later corner can have.
    int Skip() { return m_count++; }
    // The point of the corner; made tells whether it is new.
    int Find(int v, int vt, int vn, bool& made)
    {
        int& head = m_heads[size_t(v)];
        // The newest key carries the length of the whole list, so it is known without walking it.
        int length = head < 0 ? 0 : m_keys[size_t(head)].length;
        for (int at = head; at >= 0; at = m_keys[size_t(at)].next)
            if (m_keys[size_t(at)].vt == vt && m_keys[size_t(at)].vn == vn)
                return made = false, m_keys[size_t(at)].point;
        made = true;
        // From the seventeenth distinct corner of a vertex on, new keys go to the map. The sixteen
        // already listed stay in the list, which is searched first, so no corner can be in both.
        if (length >= kListMax) {
            // The candidate number is stored only if the key is new, and m_count advances only
            // then. A known key keeps its earlier point.
            auto [it, fresh] = m_spill.try_emplace(std::array<int, 3>{v, vt, vn}, m_count);
            made = fresh;
            return fresh ? m_count++ : it->second;
        }
        // Recorded while the list is still empty, so each vertex is noted once.
        if (head < 0)
            m_touched.push_back(v);
        // New keys go to the front: the old head becomes next, and the first key of a vertex has
        // next -1 and length 1.
        m_keys.push_back(Key{vt, vn, head, m_count, length + 1});
        head = int(m_keys.size() - 1);
        return m_count++;
    }

private:
    static constexpr int kListMax = 16;
    struct Key
    {
        int vt, vn;
        int next;
        int point;
        // Of the list from this key on.
        int length;
    };
    // For each vertex, the place in m_keys of its newest key, or -1.
    ZuHeapVector<int>& m_heads;
    ZuHeapVector<int> m_touched;
    ZuHeapVector<Key> m_keys;
    ZuHeapHashMap<std::array<int, 3>, int, CornerHash> m_spill;
    // Counts all points handed out, by the list, the map and Skip alike, so it can exceed the
    // number of keys.
    int m_count = 0;
};

}  // namespace

// The normal follows the turning order of the three points. When the cross product has no length,
// as for coinciding points, the division is skipped, which avoids NaN components.
ZugeTVector ZuObjFaceNormal(const ZugeTVector& p0, const ZugeTVector& p1, const ZugeTVector& p2)
{
    ZugeTVector n = (p1 - p0).CrossProduct(p2 - p0);
    double length = n.Length();
    if (length > 0.0)
        for (int c = 0; c < 3; ++c)
            n[c] /= length;
    n[3] = 1.0;
    return n;
}

// Turns an OBJ index, counted from 1 or backwards from the end, into one counted from 0. With 10
// elements, 1 gives 0, 10 gives 9, -1 gives 9 and -10 gives 0; 0, 11 and -11 give -1.
int ZuObjConvertIndex(std::int64_t index, std::int64_t count)
{
    // INT64_MIN is excluded before the negation because its positive counterpart does not fit.
    if (index < 0 && index != INT64_MIN && -index <= count)
        return int(count + index);
    if (index > 0 && index <= count)
        return int(index - 1);
    return -1;
}

// Transposes a grid stored with nu points to a row into one with nv points to a row. For nv 3 and
// nu 4, point 5 lies in row 1, column 1 and goes to 1 + 3 * 1 = 4. nu must not be 0, which
// BuildNurb makes sure of.
int ZuObjRemapControlPoint(int k, int nv, int nu)
{
    return k / nu + nv * (k % nu);
}

// The statement loop of one read.
class ZuMoxReaderObj::Impl
{
public:
    Impl(ZuMoxReaderObj& reader, ZuMoxSceneContainer* scene) : r(reader), m_scene(scene), m_in(reader.m_file) {}

    bool Run();

private:
    bool Vertex(const std::string& rest);
    void Face(const std::string& rest);
    bool SurfaceBlock(const std::string& rest);
    void UseMaterial(const std::string& rest);
    bool OpenLibraries(const std::string& rest);
    void ParseLibrary(ZuFile& file, Library& library);
    void SkipBlock();

    ZuMoxReaderObj& r;
    ZuMoxSceneContainer* m_scene;
    StatementSource m_in;
    std::string m_keyword, m_rest;
    std::string m_group = "default";
    // The entry of m_group, once a face needed it.
    Group* m_current = nullptr;
    int m_smoothing = 0;
    // Material and texture hold for the faces and surfaces that follow, until the next usemtl that
    // names one.
    ZuMoxMaterial* m_material = nullptr;
    ZuMoxTexture* m_texture = nullptr;
    // The place in Run's list of types, counted from 1; 0 until a cstype names a known one.
    int m_type = 0;
    bool m_rational = false;
    int m_degree[2] = {0, 0};
    int m_step[2] = {0, 0};
};

// False ends the whole read: a vertex statement with too few numbers, or a surface before any
// known cstype. Unknown statements and library trouble only add to the messages.
bool ZuMoxReaderObj::Impl::Run()
{
    while (m_in.Next(m_keyword, m_rest)) {
        const std::string& k = m_keyword;
        if (k[0] == '#')
            continue;
        if (k == "v" || k == "vn" || k == "vt" || k == "vp") {
            if (!Vertex(m_rest))
                return false;
        } else if (k == "f") {
            Face(m_rest);
        } else if (k == "g") {
            // Forgetting the entry makes the next face look it up under the new name. A group that
            // gets no face thus makes no entry and no mesh.
            m_current = nullptr;
            if (m_rest.empty()) {
                m_group = "default";
            } else {
                m_group = m_rest;
                size_t blank = m_group.find_first_of(" \t");
                if (blank != std::string::npos)
                    m_group[blank] = '_';
            }
        } else if (k == "s") {
            int value;
            // A text that is neither a number nor "off" leaves the smoothing group as it was.
            if (ScanInts(m_rest, &value, 1) == 1)
                m_smoothing = value;
            else if (FirstWord(m_rest) == "off")
                m_smoothing = 0;
        } else if (k == "usemtl") {
            UseMaterial(m_rest);
        } else if (k == "mtllib") {
            // Set even if the library then fails to load; from here on the meshes map materials by
            // polygon.
            r.m_materialsUsed = true;
            if (!OpenLibraries(m_rest))
                r.m_messages += "Unable to load material library\n";
        } else if (k == "mg" || k == "o" || k == "bmat") {
        } else if (k == "cstype") {
            std::string_view words[2];
            int n = 0;
            // Stores at most two words. Missing ones stay empty views, which match no type name
            // and leave m_type unchanged.
            ForEachWord(m_rest, [&](std::string_view w) { return words[n++] = w, n < 2; });
            std::string_view type = words[0];
            if (type == "rat") {
                m_rational = true;
                type = words[1];
            }
            // The order gives the codes: "bspline" at place 2 becomes type 3, the one BuildNurb
            // accepts.
            static const char* const types[] = {"bmatrix", "bezier", "bspline", "cardinal", "taylor"};
            for (int i = 0; i < 5; ++i)
                if (type == types[i])
                    m_type = i + 1;
        } else if (k == "deg") {
            // With a single number the second degree keeps its former value.
            ScanInts(m_rest, m_degree, 2);
        } else if (k == "step") {
            ScanInts(m_rest, m_step, 2);
        } else if (k == "curv" || k == "curv2") {
            // The lines of a curve are consumed up to its "end"; otherwise they would be reported
            // one by one as unsupported.
            SkipBlock();
        } else if (k == "surf") {
            if (!SurfaceBlock(m_rest))
                return false;
        } else {
            r.m_messages += "Object not supported : " + k + "\n";
        }
    }
    return true;
}

bool ZuMoxReaderObj::Impl::Vertex(const std::string& rest)
{
    double n[4] = {0, 0, 0, 1};
    const std::string& k = m_keyword;
    if (k == "v") {
        // A fourth number is taken as w; without it w is 1. Fewer than three numbers fail the
        // read.
        int count = ScanDoubles(rest, n, 4);
        if (count < 3)
            return false;
        r.m_vertices.push_back(ZugeTVector(n[0], n[1], n[2], count == 4 ? n[3] : 1.0));
    } else if (k == "vn") {
        if (ScanDoubles(rest, n, 3) < 3)
            return false;
        r.m_normals.push_back(ZugeTVector(n[0], n[1], n[2], 0.0));
        r.m_hasNormals = true;
    } else if (k == "vt") {
        n[1] = 0.0;
        // One number is enough, the second then being 0. A third is scanned but not kept.
        if (ScanDoubles(rest, n, 3) < 1)
            return false;
        r.m_uvs.push_back(ZugeTVector2(n[0], n[1]));
        r.m_hasUVs = true;
    } else {
        n[1] = 0.0;
        n[2] = 1.0;
        // Missing numbers take the defaults set above, so "vp 0.5" stores 0.5, 0 and 1.
        if (ScanDoubles(rest, n, 3) < 1)
            return false;
        r.m_parameterVertices.push_back(ZugeTVector(n[0], n[1], n[2]));
    }
    return true;
}

void ZuMoxReaderObj::Impl::Face(const std::string& rest)
{
    // The faces of a group come in runs: one lookup per run.
    if (!m_current) {
        m_current = &r.m_groups[m_group];
        if (m_current->name.empty())
            m_current->name = m_group;
    }
    Group& group = *m_current;
    // Fewer than three words leave fewer than three corners: no face.
    const std::int64_t vertices = std::int64_t(r.m_vertices.size());
    // The counts are those at this statement, because negative indices are relative to what has
    // been read so far. That is why corners are converted now and not when the mesh is built.
    const std::int64_t normals = std::int64_t(r.m_normals.size());
    // Until a material with a texture has been used the count is 0, so that every vt converts to
    // -1 and the corner gets no UV.
    const std::int64_t uvs = r.m_texturesUsed ? std::int64_t(r.m_uvs.size()) : 0;
    const size_t first = group.corners.size();
    bool failed = false, hasNormals = true;
    ForEachWord(rest, [&](std::string_view word) {
        std::int64_t v, vt, vn;
        if (!SplitPlainCorner(word, v, vt, vn))
            SplitCorner(word, v, vt, vn);
        // A vertex index of 0 or an unreadable one drops the whole face, while one out of range
        // drops only its corner. With 4 vertices, "f 1 2 9 3" keeps three corners and "f 1 0 2 3"
        // makes no face.
        if (v == 0) {
            failed = true;
            return false;
        }
        Corner c{ZuObjConvertIndex(v, vertices), ZuObjConvertIndex(vt, uvs), ZuObjConvertIndex(vn, normals)};
        if (c.v < 0)
            return true;
        // One corner without a usable normal marks the face for ComputeMissingNormals.
        hasNormals = hasNormals && c.vn >= 0;
        group.corners.push_back(c);
        return true;
    });
    size_t count = group.corners.size() - first;
    // A face left with fewer than three corners has no normal of its own.
    if (failed || count < 3 || count > size_t(INT_MAX) || first > size_t(INT_MAX)) {
        // Takes back the corners already appended, so that the corner array holds those of kept
        // faces only. The INT_MAX tests protect the narrowing to int below.
        group.corners.resize(first);
        return;
    }
    group.faces.push_back(ZuMoxReaderObj::Face{m_material, m_texture, int(first), int(count), m_smoothing, hasNormals});
    group.allHaveNormals = group.allHaveNormals && hasNormals;
    // Together the two texture flags let BuildMesh see a group that mixes textured and plain
    // faces, which needs a placeholder texture.
    group.allTextured = group.allTextured && m_texture;
    group.someTextured = group.someTextured || m_texture;
}

// Also stops at the end of the file when no "end" comes. What it reads goes into local strings and
// is dropped.
void ZuMoxReaderObj::Impl::SkipBlock()
{
    std::string keyword, rest;
    while (m_in.Next(keyword, rest) && keyword != "end") {
    }
}

bool ZuMoxReaderObj::Impl::SurfaceBlock(const std::string& rest)
{
    if (m_type == 0)
        return false;
    Surface surface;
    surface.type = m_type;
    surface.rational = m_rational;
    surface.degreeU = m_degree[0];
    surface.degreeV = m_degree[1];
    surface.material = m_material;
    surface.texture = m_texture;
    // The first four words are the parameter ranges, the others control points. With fewer than
    // four words both stay unread, and the empty vertex list makes BuildNurb refuse the surface.
    if (HasWords(rest, 4)) {
        int at = 0;
        const std::int64_t vertices = std::int64_t(r.m_vertices.size());
        ForEachWord(rest, [&](std::string_view word) {
            if (at < 4) {
                ScanDoubles(word, &surface.range[at++], 1);
                return true;
            }
            std::int64_t v, vt, vn;
            SplitCorner(word, v, vt, vn);
            // A 0 ends the list and an index out of range is left out. Both shorten the list that
            // BuildNurb compares with the count the knots call for.
            if (v == 0)
                return false;
            int index = ZuObjConvertIndex(v, vertices);
            if (index >= 0)
                surface.vertices.push_back(index);
            return true;
        });
    }
    std::string keyword, line;
    while (m_in.Next(keyword, line) && keyword != "end") {
        if (keyword != "parm" || !HasWords(line, 2))
            continue;
        // The first character of the line picks the direction. Several parm lines for one
        // direction add to the same list.
        ZuHeapVector<double>* list = line[0] == 'u' ? &surface.uParameters : line[0] == 'v' ? &surface.vParameters : nullptr;
        if (!list)
            continue;
        bool skip = true;
        ForEachWord(line, [&](std::string_view word) {
            double value;
            // The first word is the direction itself, not a number.
            if (skip)
                return skip = false, true;
            if (ScanDoubles(word, &value, 1) != 1)
                return false;
            list->push_back(value);
            return true;
        });
    }
    // A surface that cannot be built is passed over without failing the read.
    if (ZuMoxNurb* nurb = r.BuildNurb(surface)) {
        ZuObjectName name(m_group.c_str());
        r.m_names.Rename(name);
        ZuMoxNode* node = r.m_manager->CreateNode(name.GetCurrentName());
        ZuMoxNode* root = m_scene->GetRootNode();
        if (!node || !root) {
            // No node holds the NURBS yet, so it is destroyed here explicitly. Reading goes on all
            // the same.
            r.m_manager->DestroyNodeAttribute(nurb);
            if (node)
                r.m_manager->DestroyNode(node, true);
            return true;
        }
        node->SetNodeAttribute(nurb);
        // Surfaces hang directly under the scene's root, also when BuildScene later makes a
        // reference node for the meshes.
        root->AddChild(node);
    }
    return true;
}

void ZuMoxReaderObj::Impl::UseMaterial(const std::string& rest)
{
    std::string name(FirstWord(rest));
    if (name.empty())
        return;
    // The first use of a name settles its material and texture for the whole read, null pointers
    // included.
    auto known = r.m_materialsByName.find(name);
    if (known != r.m_materialsByName.end()) {
        m_material = known->second.first;
        m_texture = known->second.second;
        return;
    }
    // Made even if no library describes the name, so that faces can still refer to it.
    ZuMoxMaterial* material = r.m_manager->CreateMaterial(name.c_str());
    ZuMoxTexture* texture = nullptr;
    const Library::Statement* block = nullptr;
    size_t blockSize = 0;
    // Libraries are searched in the order they were loaded, and the first that has the name wins.
    for (const Library& library : r.m_libraries) {
        auto found = library.blocks.find(name);
        if (found != library.blocks.end()) {
            block = found->second.data();
            blockSize = found->second.size();
            break;
        }
    }
    // The block pointer cannot answer this, since a material without statements has an empty
    // vector whose data may be null.
    bool found = false;
    for (const Library& library : r.m_libraries)
        if (library.blocks.count(name)) {
            found = true;
            break;
        }
    if (!found) {
        r.m_messages += "Unable to read material \"" + name + "\" in .mtl file\n";
    } else if (material) {
        // Applied after the loop, so the result does not depend on whether illum or Ns comes
        // first.
        int illumination = 2;
        for (size_t i = 0; i < blockSize; ++i) {
            const std::string& key = block[i].first;
            const std::string& value = block[i].second;
            double n[3];
            if (key == "Ka" || key == "Kd" || key == "Ks") {
                if (ScanDoubles(value, n, 3) < 3)
                    continue;
                ZugeRGBVector color(Unit(n[0]), Unit(n[1]), Unit(n[2]), 1.0);
                if (key == "Ka")
                    material->SetAmbient(color);
                else if (key == "Kd")
                    material->SetDiffuse(color);
                else
                    material->SetSpecular(color);
            } else if (key == "illum") {
                int model;
                if (ScanInts(value, &model, 1) == 1)
                    illumination = model;
            } else if (key == "Ns") {
                // Scales the exponent by a hundredth and clamps it: 50 gives 0.5, and 100 or more
                // gives 1.
                if (ScanDoubles(value, n, 1) == 1)
                    material->SetShininess(Unit(n[0] * 0.01));
            } else if (key == "Tr" || key == "d") {
                if (ScanDoubles(value, n, 1) == 1)
                    material->SetOpacity(Unit(n[0]));
            } else if (key == "map_Kd") {
                // The texture takes the material's name and the whole rest of the line as its file
                // name. If the line is repeated, the last texture made is used.
                if (ZuMoxTexture* made = r.m_manager->CreateTexture(name.c_str())) {
                    made->SetFileName(value.c_str());
                    texture = made;
                }
            }
        }
        if (illumination < 2)
            material->SetShininess(0.0);
    }
    r.m_materialsByName[name] = {material, texture};
    m_material = material;
    m_texture = texture;
    // Faces read from now on keep their texture indices. The cached path above needs no such step,
    // as a cached texture has set the flag before.
    if (texture)
        r.m_texturesUsed = true;
}

// True only if at least one library is named and each one is open or already loaded. A failure
// does not stop the later names from being tried.
bool ZuMoxReaderObj::Impl::OpenLibraries(const std::string& rest)
{
    ZuString folder = ZuExtractDirectory(r.m_objPath);
    bool any = false, all = true;
    ForEachWord(rest, [&](std::string_view word) {
        any = true;
        std::string name(word);
        // Beside the OBJ file only: the process's folder has no say.
        ZuString path = folder.IsEmpty() ? ZuCleanPath(name.c_str()) : ZuMakeFullPath(folder, name.c_str());
        std::string key(path.Buffer(), size_t(path.GetLen()));
        if (key.empty()) {
            all = false;
            return true;
        }
        // Keyed by the resolved path, so a library named again is not parsed twice and still
        // counts as loaded.
        if (r.m_libraryPaths.count(key))
            return true;
        ZuFile file;
        if (!file.OpenRegular(path, "rb")) {
            all = false;
            return true;
        }
        // The entry is added first and filled in place. No other library is added while it is
        // being parsed, so the reference stays valid.
        r.m_libraries.emplace_back();
        r.m_libraryPaths[key] = int(r.m_libraries.size() - 1);
        ParseLibrary(file, r.m_libraries.back());
        file.Close();
        return true;
    });
    return any && all;
}

void ZuMoxReaderObj::Impl::ParseLibrary(ZuFile& file, Library& library)
{
    StatementSource in(file);
    std::string keyword, rest;
    ZuHeapVector<Library::Statement>* block = nullptr;
    while (in.Next(keyword, rest)) {
        if (keyword == "newmtl") {
            std::string name(FirstWord(rest));
            // try_emplace leaves an existing block untouched, so a repeated name keeps its first
            // definition. The block pointer is set anew after each insertion and never used across
            // one.
            auto made = library.blocks.try_emplace(name);
            // Only a name's first block is ever read.
            block = made.second ? &made.first->second : nullptr;
        } else if (block) {
            // Statements ahead of the first newmtl belong to no block and are dropped.
            block->emplace_back(keyword, rest);
        }
    }
}

// The reader

ZuMoxReader* ZuCreateReaderObj(ZuMoxSdkManager* manager)
{
    // Gives null instead of throwing when there is no memory for the reader.
    return new (std::nothrow) ZuMoxReaderObj(manager);
}

ZuMoxReaderObj::ZuMoxReaderObj(ZuMoxSdkManager* manager) : ZuMoxReader(manager) {}

ZuMoxReaderObj::~ZuMoxReaderObj()
{
    FileClose();
}

bool ZuMoxReaderObj::FileOpen(const char* name)
{
    // A file still open from before is closed first, even if the new name then turns out to be
    // null.
    FileClose();
    if (!name || !m_file.Open(name, "rt")) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    // Needed during Read for the folder of the libraries and the name of the reference node.
    m_objPath = name;
    return true;
}

bool ZuMoxReaderObj::FileClose()
{
    // Closing with no file open counts as success.
    bool ok = true;
    if (m_file.IsOpen())
        ok = m_file.Close();
    m_objPath.Empty();
    return ok;
}

bool ZuMoxReaderObj::IsFileOpen()
{
    return m_file.IsOpen();
}

ZuStreamOptions* ZuMoxReaderObj::GetReadOptions(bool)
{
    return ZuStreamOptionsObj::Create();
}

void ZuMoxReaderObj::Clear()
{
    m_names.Clear();
    m_hasNormals = m_materialsUsed = m_texturesUsed = m_hasUVs = false;
    m_groups.clear();
    m_materialsByName.clear();
    m_libraries.clear();
    m_libraryPaths.clear();
    m_vertices.clear();
    m_uvs.clear();
    m_normals.clear();
    m_parameterVertices.clear();
    m_messages.clear();
}

bool ZuMoxReaderObj::Read(ZuMoxSceneContainer* scene, ZuStreamOptions* options)
{
    // The type check must come first, as the cast further down relies on it.
    if (!options || !options->IsA(ZuStreamOptionsObj::ClassId())) {
        m_error.SetCode(eStreamOptionsNotSet);
        return false;
    }
    if (!m_file.IsOpen() || !scene || !m_manager) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    m_createReferenceNode = static_cast<ZuStreamOptionsObj*>(options)->GetOption(1) == 1;
    bool ok = false;
    try {
        Clear();
        // Rewinds, so the same open file can be read more than once.
        m_file.SetPosition(0);
        Impl loop(*this, scene);
        // Meshes are built only if every statement was accepted; a failed loop leaves at most the
        // surface nodes.
        ok = loop.Run() && BuildScene(scene);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok)
        m_error.SetCode(eFileCorrupted);
    m_groups.clear();
    m_libraries.clear();
    // Swapping with an empty vector gives the memory back, which clear alone need not do.
    ZuHeapVector<int>().swap(m_cornerHeads);
    // The messages reach the status text on failure too.
    m_statusText += m_messages.c_str();
    m_messages.clear();
    return ok;
}

bool ZuMoxReaderObj::BuildScene(ZuMoxSceneContainer* scene)
{
    ZuMoxNode* parent = scene->GetRootNode();
    if (!parent)
        return false;
    if (m_createReferenceNode) {
        ZuString name = ZuExtractFileName(m_objPath, false);
        name += "_root";
        ZuMoxNode* reference = m_manager->CreateNode(name);
        if (!reference)
            return false;
        parent->AddChild(reference);
        parent = reference;
    }
    for (auto& [key, group] : m_groups) {
        ZuObjectName name(group.name.c_str());
        // Surfaces take their names through the same m_names, so groups and surfaces of one read
        // are renamed against one record.
        m_names.Rename(name);
        ZuMoxNode* node = m_manager->CreateNode(name.GetCurrentName());
        if (!node)
            return false;
        ZuMoxMesh* mesh = BuildMesh(group);
        if (!mesh) {
            // The node is not in the scene yet and would otherwise be lost. Groups added before it
            // stay.
            m_manager->DestroyNode(node, true);
            return false;
        }
        node->SetNodeAttribute(mesh);
        // The flag belongs to the whole read, so groups without a texture of their own get this
        // mode as well.
        if (m_texturesUsed)
            node->SetShadingMode(5);
        parent->AddChild(node);
    }
    return true;
}

namespace {

// The faces of a group by smoothing group, ascending, in reading order
// within each.
ZuHeapVector<int> SmoothingOrder(const ZuMoxReaderObj::Group& group)
{
    ZuHeapVector<int> order(group.faces.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    auto before = [&](int a, int b) {
        // Compared as unsigned, so negative smoothing numbers come last. For faces numbered 2, 0,
        // 2, 1 the order is 1, 3, 0, 2.
        return unsigned(group.faces[size_t(a)].smoothing) < unsigned(group.faces[size_t(b)].smoothing);
    };
    // Most groups are one run of a smoothing group, or runs in order.
    if (!std::is_sorted(order.begin(), order.end(), before))
        std::stable_sort(order.begin(), order.end(), before);
    return order;
}

}  // namespace

// Gives every corner a normal by appending to the shared normal array. Indices already stored stay
// valid, because nothing is inserted before them.
bool ZuMoxReaderObj::ComputeMissingNormals(Group& group)
{
    ZuHeapVector<int> order = SmoothingOrder(group);
    auto faceNormal = [&](const Face& f) {
        const Corner* c = &group.corners[f.first];
        // Uses the first three corners only; Face keeps no face with fewer.
        return ZuObjFaceNormal(m_vertices[c[0].v], m_vertices[c[1].v], m_vertices[c[2].v]);
    };
    // A corner by its vertex, its face's place in the run and its index.
    struct Use
    {
        int v, face, corner;
    };
    ZuHeapVector<Use> uses, sorted;
    ZuHeapVector<int> starts;
    ZuHeapVector<ZugeTVector> faceNormals;
    for (size_t at = 0; at < order.size();) {
        int smoothing = group.faces[order[at]].smoothing;
        size_t end = at;
        while (end < order.size() && group.faces[order[end]].smoothing == smoothing)
            ++end;
        // Without smoothing each incomplete face gets one flat normal. It replaces the normals of
        // all its corners, also those that came from the file.
        if (smoothing == 0) {
            size_t wanted = 0;
            for (size_t i = at; i < end; ++i)
                wanted += group.faces[order[i]].hasNormals ? 0 : 1;
            m_normals.reserve(m_normals.size() + wanted);
            for (size_t i = at; i < end; ++i) {
                Face& f = group.faces[order[i]];
                if (f.hasNormals)
                    continue;
                m_normals.push_back(faceNormal(f));
                int index = int(m_normals.size() - 1);
                for (int k = 0; k < f.count; ++k)
                    group.corners[f.first + k].vn = index;
                f.hasNormals = true;
                // Tells BuildMesh that no other face shares this normal index.
                f.ownNormal = true;
            }
        } else {
            // Each face normal once, for the faces with a corner that lacks one.
            faceNormals.resize(end - at);
            uses.clear();
            for (size_t i = at; i < end; ++i) {
                const Face& f = group.faces[order[i]];
                // The entries of complete faces are left unset. They are never read, as the sum
                // below takes a face normal only for a corner without one.
                if (!f.hasNormals)
                    faceNormals[i - at] = faceNormal(f);
                for (int k = 0; k < f.count; ++k)
                    uses.push_back(Use{group.corners[f.first + k].v, int(i - at), f.first + k});
            }
            // By vertex, keeping the order within each: counted out when the
            // uses are many for the vertices there are.
            if (uses.size() * 8 >= m_vertices.size()) {
                starts.assign(m_vertices.size() + 1, 0);
                // Counting one place higher makes the running sum below give each vertex its first
                // slot. For uses of vertices 0, 2, 0 among 3, starts becomes 0, 2, 2, 3.
                for (const Use& use : uses)
                    ++starts[size_t(use.v) + 1];
                for (size_t v = 1; v < starts.size(); ++v)
                    starts[v] += starts[v - 1];
                sorted.resize(uses.size());
                // Going through the uses in order and advancing the slot keeps their order within
                // a vertex, as the stable sort in the other branch does.
                for (const Use& use : uses)
                    sorted[size_t(starts[size_t(use.v)]++)] = use;
                uses.swap(sorted);
            } else {
                std::stable_sort(uses.begin(), uses.end(), [](const Use& a, const Use& b) { return a.v < b.v; });
            }
            for (size_t u = 0; u < uses.size();) {
                size_t last = u;
                ZugeTVector sum(0, 0, 0, 0);
                bool missing = false;
                // Adds up one normal for each corner at this vertex within the smoothing group,
                // its own where it has one and otherwise its face's, without weighting by area or
                // angle.
                for (; last < uses.size() && uses[last].v == uses[u].v; ++last) {
                    int vn = group.corners[uses[last].corner].vn;
                    if (vn >= 0) {
                        sum += m_normals[vn];
                    } else {
                        sum += faceNormals[size_t(uses[last].face)];
                        missing = true;
                    }
                }
                // A vertex whose corners all have normals adds nothing to the array.
                if (missing) {
                    double length = sum.Length();
                    // Normals that cancel out leave a sum without length, which is stored
                    // undivided.
                    if (length > 0.0)
                        for (int c = 0; c < 3; ++c)
                            sum[c] /= length;
                    m_normals.push_back(sum);
                    int index = int(m_normals.size() - 1);
                    // Corners with a normal from the file keep it; only the others share the new
                    // one.
                    for (size_t i = u; i < last; ++i)
                        if (group.corners[uses[i].corner].vn < 0)
                            group.corners[uses[i].corner].vn = index;
                }
                u = last;
            }
            for (size_t i = at; i < end; ++i)
                group.faces[order[i]].hasNormals = true;
        }
        at = end;
    }
    return true;
}

ZuMoxMesh* ZuMoxReaderObj::BuildMesh(Group& group)
{
    // Must come first: the normal index is part of the key that decides which corners share a
    // control point.
    if (!group.allHaveNormals && !ComputeMissingNormals(group))
        return nullptr;
    ZuMoxMesh* mesh = m_manager->CreateMesh();
    if (!mesh)
        return nullptr;

    ZuHeapVector<int> order = SmoothingOrder(group);

    // Filled once for the first group, since no vertices are added after the statement loop. Later
    // groups find it reset by the destructor of CornerKeys.
    if (m_cornerHeads.size() != m_vertices.size())
        m_cornerHeads.assign(m_vertices.size(), -1);
    // Each control point comes from the first corner of its key; the mesh is
    // filled from those once their number is known.
    ZuHeapVector<int> sourceOf;
    sourceOf.reserve(group.corners.size());
    ZuHeapVector<int> pointOf(group.corners.size());
    {
        // The inner block ends the life of the keys, which resets the heads and frees their memory
        // before the mesh is filled.
        CornerKeys keys(m_cornerHeads);
        size_t keyed = 0;
        for (const Face& face : group.faces)
            keyed += face.ownNormal && face.count <= kOwnNormalScan ? 0 : size_t(face.count);
        keys.Reserve(keyed);
        for (int f : order) {
            const Face& face = group.faces[f];
            // No other face has its normal: a corner can only meet the
            // same key earlier in the face.
            if (face.ownNormal && face.count <= kOwnNormalScan) {
                // Compares each corner with the earlier ones of its face, at most 120 pairs for 16
                // corners. The normal index is the same throughout and need not be compared.
                for (int k = 0; k < face.count; ++k) {
                    const Corner& c = group.corners[face.first + k];
                    int same = 0;
                    while (same < k && (group.corners[face.first + same].v != c.v ||
                                        group.corners[face.first + same].vt != c.vt))
                        ++same;
                    if (same < k) {
                        pointOf[face.first + k] = pointOf[face.first + same];
                    } else {
                        // Each number taken goes with one entry in sourceOf, here and after Find,
                        // so a point's number is also its place in that list.
                        pointOf[face.first + k] = keys.Skip();
                        sourceOf.push_back(face.first + k);
                    }
                }
                continue;
            }
            for (int k = 0; k < face.count; ++k) {
                const Corner& c = group.corners[face.first + k];
                bool made = false;
                int point = keys.Find(c.v, c.vt, c.vn, made);
                if (made)
                    sourceOf.push_back(face.first + k);
                pointOf[face.first + k] = point;
            }
        }
    }
    const int n = int(sourceOf.size());
    int uvCount = 0;
    for (int i = 0; i < n; ++i)
        uvCount += group.corners[sourceOf[i]].vt >= 0 ? 1 : 0;
    // The UV index of each point, for meshes that have UVs.
    ZuHeapVector<int> uvOf(uvCount > 0 ? sourceOf.size() : 0);
    // Only points with a UV are numbered: texture indices 4, -1, 7 give 0, -1, 1. These numbers
    // are places in the mesh's own UV array, not in the file's.
    for (int i = 0, next = 0; i < n && uvCount > 0; ++i)
        uvOf[i] = group.corners[sourceOf[i]].vt >= 0 ? next++ : -1;

    if (!mesh->InitControlPoints(n) || !mesh->InitNormals(0) || !mesh->GetOrCreateLayer0()) {
        m_manager->DestroyNodeAttribute(mesh);
        return nullptr;
    }
    mesh->InitMaterialIndices(m_materialsUsed ? Element::eByPolygon : Element::eAllSame);
    ZuMoxLayer* layer = mesh->GetLayer(0);
    if (uvCount > 0) {
        mesh->InitTextureUVIndices(Element::eByPolygonVertex);
        ZuArrayTemplate<ZugeTVector2>& direct = layer->GetUVs()->GetDirectArray();
        if (mesh->InitTextureUV(uvCount) != uvCount) {
            m_manager->DestroyNodeAttribute(mesh);
            return nullptr;
        }
        ZugeTVector2* uvs = direct.GetArray();
        for (int i = 0; i < n; ++i)
            if (uvOf[i] >= 0)
                uvs[uvOf[i]] = m_uvs[group.corners[sourceOf[i]].vt];
    }
    if (group.someTextured) {
        mesh->InitTextureIndices(Element::eByPolygon);
        if (!group.allTextured) {
            // Added before any other texture of this fresh mesh, so that index 0, which faces
            // without a texture get below, refers to it.
            ZuMoxTexture* empty = m_manager->CreateTexture("_empty_");
            if (empty) {
                empty->SetDefaultAlpha(0.0);
                mesh->AddTexture(empty, 0);
            }
        }
    }
    ZugeTVector* points = mesh->GetControlPoints();
    ZugeTVector* meshNormals = mesh->GetNormals();
    for (int i = 0; i < n; ++i) {
        const Corner& c = group.corners[sourceOf[i]];
        // Face dropped corners without a vertex, so c.v is a valid index here.
        points[i] = m_vertices[c.v];
        if (meshNormals)
            meshNormals[i] = c.vn >= 0 ? m_normals[c.vn] : ZugeTVector(0, 0, 0, 0);
    }

    if (!mesh->ReservePolygons(int(group.faces.size()), int(group.corners.size()))) {
        m_manager->DestroyNodeAttribute(mesh);
        return nullptr;
    }
    // Each material and texture is looked up in the layer once. The manager
    // keeps names unique, so a pointer not seen yet is new to this fresh
    // mesh and is appended, as AddMaterial and AddTexture would append it,
    // without their scans of the layer.
    ZuHeapHashMap<const void*, int> materialIndex, textureIndex;
    ZuMoxLayerElementMaterial* materialElement = layer->GetMaterials();
    ZuMoxLayerElementTexture* textureElement = layer->GetTextures();
    const bool detached = !mesh->GetSceneContent();
    auto indexOf = [&](auto* object, auto* element, ZuHeapHashMap<const void*, int>& cache, int none, auto find,
                       auto add) {
        // Objects that are null share the fallback: -1 for materials, 0 for textures.
        if (!object)
            return none;
        // Stores the fallback first and replaces it below, so each object goes through the lookup
        // once per mesh.
        auto [it, made] = cache.try_emplace(object, none);
        if (made) {
            int found = detached ? -1 : find(object);
            if (found >= 0)
                it->second = found;
            else if (detached && element && ZuReserveGrowth(element->GetDirectArray(), element->GetDirectArray().GetCount() + 1))
                it->second = element->GetDirectArray().Add(object);
            else
                it->second = add(object);
        }
        return it->second;
    };
    for (int f : order) {
        const Face& face = group.faces[f];
        int materialAt = 0, textureAt = 0;
        // Textures need no test of their own: they come only from libraries, and mtllib sets this
        // flag before it opens one.
        if (m_materialsUsed) {
            materialAt = indexOf(
                face.material, materialElement, materialIndex, -1,
                [&](ZuMoxMaterial* m) { return mesh->FindMaterialIndexByName(m->GetName(), 0); },
                [&](ZuMoxMaterial* m) { return mesh->AddMaterial(m, 0); });
            textureAt = indexOf(
                face.texture, textureElement, textureIndex, 0,
                [&](ZuMoxTexture* t) { return mesh->FindTextureIndexByName(t->GetName(), 0); },
                [&](ZuMoxTexture* t) { return mesh->AddTexture(t, 0); });
        }
        mesh->BeginPolygon(materialAt, textureAt, -1);
        for (int k = 0; k < face.count; ++k) {
            int point = pointOf[face.first + k];
            // The UV index goes with the control point, because the texture index was part of the
            // point's key.
            mesh->AddPolygon(point, uvCount == 0 ? -1 : uvOf[point]);
        }
        mesh->EndPolygon();
    }
    return mesh;
}

ZuMoxNurb* ZuMoxReaderObj::BuildNurb(const Surface& surface)
{
    // Only rational B-splines are built; other types give null and the caller moves on.
    if (surface.type != 3 || !surface.rational)
        return nullptr;
    // Counts from the file are checked before anything is sized by them.
    if (surface.degreeU < 1 || surface.degreeV < 1)
        return nullptr;
    // A direction has as many points as knots minus the degree minus 1: 8 knots at degree 3 give 4
    // points, so a surface like that in both directions needs 16 vertices. Too few knots give a
    // value below 1 and are refused.
    std::int64_t nu = std::int64_t(surface.uParameters.size()) - surface.degreeU - 1;
    std::int64_t nv = std::int64_t(surface.vParameters.size()) - surface.degreeV - 1;
    if (nu < 1 || nv < 1 || nu * nv != std::int64_t(surface.vertices.size()) || nu * nv > INT_MAX)
        return nullptr;
    ZuMoxNurb* nurb = m_manager->CreateNurb();
    if (!nurb)
        return nullptr;
    // The file's V becomes the U of the NURBS and the other way round. Order, point counts, knot
    // vectors and the remapping of points must all keep to this exchange.
    nurb->SetOrder(surface.degreeV + 1, surface.degreeU + 1);
    if (!nurb->InitControlPoints(int(nv), ZuMoxNurb::eOpen, int(nu), ZuMoxNurb::eOpen)) {
        m_manager->DestroyNodeAttribute(nurb);
        return nullptr;
    }
    nurb->SetStep(3, 3);
    // Limited to both the room in the knot vector and the values read, so the copy overruns
    // neither.
    int uKnots = std::min<int>(nurb->GetUKnotCapacity(), int(surface.vParameters.size()));
    int vKnots = std::min<int>(nurb->GetVKnotCapacity(), int(surface.uParameters.size()));
    std::copy(surface.vParameters.begin(), surface.vParameters.begin() + uKnots, nurb->GetUKnotVector());
    std::copy(surface.uParameters.begin(), surface.uParameters.begin() + vKnots, nurb->GetVKnotVector());
    ZugeTVector* points = nurb->GetControlPoints();
    for (int k = 0; k < int(surface.vertices.size()); ++k)
        points[ZuObjRemapControlPoint(k, int(nv), int(nu))] = m_vertices[surface.vertices[k]];
    if (surface.material)
        nurb->AddMaterial(surface.material, 0);
    if (surface.texture) {
        // Matches the exchange of U and V made for the surface itself.
        surface.texture->SetSwapUV(true);
        nurb->AddTexture(surface.texture, 0);
    }
    return nurb;
}

}  // namespace moxsdk_2005_08_beta1

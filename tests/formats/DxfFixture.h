#pragma once
// DXF text for the tests, reading it into the fixture's scene and writing
// the scene back, with the meshes as plain values.
#include "ObjFixture.h"
#include "formats/ZuMoxReaderDxf.h"
#include "formats/ZuMoxWriterDxf.h"

#include <array>
#include <cstdio>
#include <sstream>

namespace dxftest {

using namespace objtest;
using fmt::ZuMoxReaderDxf;
using fmt::ZuMoxWriterDxf;
using fmt::ZuStreamOptionsDxf;

using Point = std::array<double, 3>;

// Group-code pairs: the code right-aligned in three columns, as drawings
// usually have it.
class Dxf
{
public:
    Dxf& operator()(int code, const std::string& value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%3d\n", code);
        m_text += text + value + "\n";
        return *this;
    }
    Dxf& operator()(int code, double value)
    {
        std::ostringstream out;
        out.precision(17);
        out << value;
        return (*this)(code, out.str());
    }
    Dxf& Int(int code, long long value) { return (*this)(code, std::to_string(value)); }
    Dxf& Raw(const std::string& text)
    {
        m_text += text;
        return *this;
    }
    Dxf& Section(const char* name) { return (*this)(0, "SECTION")(2, name); }
    Dxf& End() { return (*this)(0, "ENDSEC"); }
    Dxf& Eof() { return (*this)(0, "EOF"); }
    Dxf& Point3(int code, const Point& p) { return (*this)(code, p[0])(code + 10, p[1])(code + 20, p[2]); }
    // An optional colour: INT_MIN leaves out code 62.
    Dxf& Colour(long long colour)
    {
        return colour == kNoColour ? *this : Int(62, colour);
    }
    Dxf& Layers(const std::vector<std::pair<std::string, long long>>& layers)
    {
        Section("TABLES")(0, "TABLE")(2, "LAYER");
        for (const auto& [name, colour] : layers)
            (*this)(0, "LAYER")(2, name).Colour(colour);
        return (*this)(0, "ENDTAB").End();
    }
    Dxf& Line(const Point& a, const Point& b, const std::string& layer = "0", long long colour = kNoColour)
    {
        (*this)(0, "LINE")(8, layer).Colour(colour);
        return Point3(10, a).Point3(11, b);
    }
    Dxf& Face(const std::vector<Point>& corners, const std::string& layer = "0", long long colour = kNoColour)
    {
        (*this)(0, "3DFACE")(8, layer).Colour(colour);
        for (size_t k = 0; k < corners.size(); ++k)
            Point3(int(10 + k), corners[k]);
        return *this;
    }
    // A polyface mesh: its points, then faces of 1-based indices.
    Dxf& Polyface(const std::vector<Point>& points, const std::vector<std::vector<long long>>& faces,
                  const std::string& layer = "0", long long colour = kNoColour)
    {
        (*this)(0, "POLYLINE")(8, layer).Colour(colour).Int(66, 1).Int(70, 64);
        for (const Point& p : points)
            (*this)(0, "VERTEX")(8, layer).Point3(10, p).Int(70, 192);
        for (const auto& face : faces) {
            (*this)(0, "VERTEX")(8, layer).Point3(10, {0, 0, 0}).Int(70, 128);
            for (size_t k = 0; k < face.size(); ++k)
                Int(int(71 + k), face[k]);
        }
        return (*this)(0, "SEQEND");
    }
    Dxf& Polyline3d(const std::vector<Point>& points, bool closed, const std::string& layer = "0",
                    long long colour = kNoColour)
    {
        (*this)(0, "POLYLINE")(8, layer).Colour(colour).Int(66, 1).Int(70, closed ? 9 : 8);
        for (const Point& p : points)
            (*this)(0, "VERTEX")(8, layer).Point3(10, p).Int(70, 32);
        return (*this)(0, "SEQEND");
    }
    Dxf& Insert(const std::string& block, const Point& at = {0, 0, 0}, const Point& scale = {1, 1, 1},
                double rotation = 0)
    {
        (*this)(0, "INSERT")(8, "0")(2, block).Point3(10, at);
        if (scale != Point{1, 1, 1})
            (*this)(41, scale[0])(42, scale[1])(43, scale[2]);
        if (rotation != 0)
            (*this)(50, rotation);
        return *this;
    }
    Dxf& Block(const std::string& name, const Point& base = {0, 0, 0})
    {
        return (*this)(0, "BLOCK")(8, "0")(2, name).Int(70, 0).Point3(10, base);
    }
    Dxf& EndBlock() { return (*this)(0, "ENDBLK"); }

    const std::string& Text() const { return m_text; }

    static constexpr long long kNoColour = -(1ll << 62);

private:
    std::string m_text;
};

struct DxfOptionsDeleter
{
    void operator()(ZuStreamOptionsDxf* o) const { o->Destroy(); }
};
using DxfOptions = std::unique_ptr<ZuStreamOptionsDxf, DxfOptionsDeleter>;

// Derivation choices as option 6 takes them.
enum Choice
{
    kByLayer = 0,
    kByBlock = 1,
    kByEntity = 2
};

inline DxfOptions MakeDxfOptions(int choice = kByLayer, bool weld = true, bool reference = false)
{
    DxfOptions o(ZuStreamOptionsDxf::Create());
    o->SetOption(6, choice);
    o->SetOption(4, weld ? 1 : 0);
    o->SetOption(1, reference ? 1 : 0);
    return o;
}

struct DxfRead
{
    bool ok = false;
    int code = -1;
    std::string text;
};

struct DxfWritten
{
    bool ok = false;
    int code = -1;
    std::string dxf, status;
};

class DxfTest : public ObjTest
{
public:
    // Into the test's scene unless another is given.
    DxfRead ReadFile(const std::string& path, ZuStreamOptionsDxf* options, ZuMoxReaderDxf* use = nullptr,
                     ZuMoxSceneContainer* into = nullptr)
    {
        std::unique_ptr<ZuMoxReaderDxf> own;
        if (!use) {
            own = std::make_unique<ZuMoxReaderDxf>(m_manager);
            use = own.get();
        }
        DxfRead r;
        if (!use->FileOpen(path.c_str())) {
            r.code = use->GetErrorCode();
            r.text = use->GetErrorText();
            return r;
        }
        r.ok = use->Read(into ? into : m_scene, options);
        r.code = r.ok ? -1 : use->GetErrorCode();
        r.text = r.ok ? "" : use->GetErrorText();
        return r;
    }
    DxfRead Read(const std::string& text, int choice = kByLayer, bool weld = true, bool reference = false)
    {
        m_dir().WriteBytes("x.dxf", text);
        DxfOptions options = MakeDxfOptions(choice, weld, reference);
        return ReadFile(m_dir().Path("x.dxf"), options.get());
    }
    DxfRead ReadEntities(const Dxf& entities, int choice = kByLayer, bool weld = true)
    {
        return Read(Dxf().Section("ENTITIES").Raw(entities.Text()).End().Eof().Text(), choice, weld);
    }

    DxfWritten WriteDxf(ZuStreamOptionsDxf* options = nullptr, const std::string& file = "out.dxf")
    {
        DxfOptions own;
        if (!options) {
            own = MakeDxfOptions();
            options = own.get();
        }
        DxfWritten w;
        ZuMoxWriterDxf writer(m_manager);
        if (!writer.FileCreate(m_dir().Path(file).c_str()))
            return w;
        w.ok = writer.Write(m_scene, options);
        w.code = w.ok ? -1 : writer.GetLastErrorCode();
        writer.FileClose();
        ::ZuString status;
        writer.GetStatusText(status);
        w.status = status.Buffer();
        w.dxf = m_dir().ReadBytes(file);
        return w;
    }

    ZuMoxNode* Child(ZuMoxNode* parent, int index) { return parent ? parent->GetChild(index) : nullptr; }
    std::vector<std::string> ChildNames(ZuMoxNode* parent)
    {
        std::vector<std::string> names;
        for (int i = 0; parent && i < parent->GetChildCount(false); ++i)
            names.push_back(parent->GetChild(i)->GetNameWithoutPrefix().Buffer());
        return names;
    }
    static ZuMoxMesh* MeshOf(ZuMoxNode* node)
    {
        return node && node->GetNodeAttribute() && node->GetNodeAttribute()->GetAttributeType() == 4
                   ? static_cast<ZuMoxMesh*>(node->GetNodeAttribute())
                   : nullptr;
    }
    static std::vector<Point> Points(ZuMoxMesh* mesh)
    {
        std::vector<Point> out;
        for (int i = 0; mesh && i < mesh->GetControlPointsCount(); ++i) {
            const ZugeTVector& p = mesh->GetControlPoints()[i];
            out.push_back({p[0], p[1], p[2]});
        }
        return out;
    }
    static std::vector<std::vector<int>> Polygons(ZuMoxMesh* mesh)
    {
        std::vector<std::vector<int>> out;
        for (int p = 0; mesh && p < mesh->GetPolygonCount(); ++p) {
            std::vector<int> polygon;
            for (int k = 0; k < mesh->GetPolygonSize(p); ++k)
                polygon.push_back(mesh->GetPolygonVertex(p, k));
            out.push_back(polygon);
        }
        return out;
    }
    // The material of each polygon, null without one.
    static std::vector<ZuMoxMaterial*> PolygonMaterials(ZuMoxMesh* mesh)
    {
        std::vector<ZuMoxMaterial*> out;
        for (int p = 0; mesh && p < mesh->GetPolygonCount(); ++p) {
            int* indices = mesh->GetMaterialIndices();
            out.push_back(indices && mesh->GetMaterialCount(0) > 0 ? mesh->GetMaterial(indices[p], 0) : nullptr);
        }
        return out;
    }
};

}  // namespace dxftest

namespace dxftest {

using DxfPairs = std::vector<std::pair<std::string, std::string>>;

// The pairs of a DXF text, codes without their blanks.
inline DxfPairs ParsePairs(const std::string& text)
{
    DxfPairs pairs;
    std::istringstream in(text);
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value)) {
        size_t first = code.find_first_not_of(' ');
        pairs.push_back({first == std::string::npos ? "" : code.substr(first), value});
    }
    return pairs;
}

// One VERTEX or other entity as its codes and values in order.
struct DxfEntity
{
    std::string type;
    DxfPairs pairs;
    std::string Get(const std::string& code, const std::string& missing = "") const
    {
        for (const auto& [c, v] : pairs)
            if (c == code)
                return v;
        return missing;
    }
    int Int(const std::string& code) const { return std::stoi(Get(code, "0")); }
};

inline std::vector<DxfEntity> Entities(const std::string& text)
{
    std::vector<DxfEntity> out;
    bool inside = false;
    for (const auto& [code, value] : ParsePairs(text)) {
        if (code == "2" && value == "ENTITIES" && !inside) {
            inside = true;
            continue;
        }
        if (!inside)
            continue;
        if (code == "0") {
            if (value == "ENDSEC")
                break;
            out.push_back({value, {}});
        } else if (!out.empty()) {
            out.back().pairs.push_back({code, value});
        }
    }
    return out;
}

}  // namespace dxftest

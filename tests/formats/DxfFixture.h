/*
 * Takes tests from DXF text to a scene and back, and turns the results into plain vectors and
 * strings that can be compared. Text is saved in the test's directory and read from there into the
 * scene; writing goes through a file in the same directory, whose bytes are returned. Reads and
 * writes report failure in their result instead of asserting, so a test can expect an error.
 * Written text can then be split into pairs and entities, and meshes into points, polygons and
 * materials.
 */
#pragma once
// DXF text for the tests, reading it into the fixture's scene and writing
// the scene back, with the meshes as plain values.
#include "DxfDrawing.h"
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

// Options come from Create and go back through Destroy, so the default delete of unique_ptr must
// not be used on them.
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
    // Sets these three options on each call, so a test doesn't lean on the library's defaults for
    // them.
    DxfOptions o(ZuStreamOptionsDxf::Create());
    o->SetOption(6, choice);
    o->SetOption(4, weld ? 1 : 0);
    o->SetOption(1, reference ? 1 : 0);
    return o;
}

// A successful read has code -1 and empty text; otherwise both come from the reader, whether
// opening or reading failed.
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
        // Declared outside the if so that a reader made here lives until the function returns; one
        // passed in stays the caller's.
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
    // Overwrites x.dxf on each call. Nothing here empties the scene between two reads in one test.
    DxfRead Read(const std::string& text, int choice = kByLayer, bool weld = true, bool reference = false)
    {
        m_dir().WriteBytes("x.dxf", text);
        DxfOptions options = MakeDxfOptions(choice, weld, reference);
        return ReadFile(m_dir().Path("x.dxf"), options.get());
    }
    // Expects bare entities, since it adds the section around them and the end of file itself.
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
        // On failure the result keeps its defaults, so code -1 means success only together with
        // ok.
        if (!writer.FileCreate(m_dir().Path(file).c_str()))
            return w;
        w.ok = writer.Write(m_scene, options);
        w.code = w.ok ? -1 : writer.GetLastErrorCode();
        writer.FileClose();
        ::ZuString status;
        writer.GetStatusText(status);
        w.status = status.Buffer();
        // Read back after FileClose, so output still buffered while writing is not missed.
        w.dxf = m_dir().ReadBytes(file);
        return w;
    }

    // Passes a null parent on as null, so calls can be nested and only the last result checked.
    ZuMoxNode* Child(ZuMoxNode* parent, int index) { return parent ? parent->GetChild(index) : nullptr; }
    std::vector<std::string> ChildNames(ZuMoxNode* parent)
    {
        std::vector<std::string> names;
        for (int i = 0; parent && i < parent->GetChildCount(false); ++i)
            names.push_back(parent->GetChild(i)->GetNameWithoutPrefix().Buffer());
        return names;
    }
    // The attribute type is compared before the static_cast, which checks nothing itself. A null
    // node, a node without an attribute and another type all give null.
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
    // Each polygon lists control point indices, which can be used on the result of Points for the
    // same mesh. A null mesh gives an empty list.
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
            // Indexed by polygon, so this relies on one material index per polygon. Without
            // indices or materials the entry is null, which keeps the result as long as the
            // polygon list.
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
    // Takes two lines at a time and drops a last code that has no value. Only leading spaces of
    // the code are removed: "  0" becomes "0", while values stay exactly as written.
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
        // The first match wins, so a repeated code hides its later values from Get.
        for (const auto& [c, v] : pairs)
            if (c == code)
                return v;
        return missing;
    }
    // A missing code counts as 0, but a value that doesn't start with a number makes stoi throw.
    int Int(const std::string& code) const { return std::stoi(Get(code, "0")); }
};

// Code 0 starts an entity and the pairs after it are added to that one, so a polyline's VERTEX and
// SEQEND records become entries of their own.
inline std::vector<DxfEntity> Entities(const std::string& text)
{
    std::vector<DxfEntity> out;
    bool inside = false;
    for (const auto& [code, value] : ParsePairs(text)) {
        // Testing inside keeps a later code 2 with the value ENTITIES, such as a block name, as an
        // ordinary pair.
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

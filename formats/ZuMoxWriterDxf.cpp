/*
 * Turns a scene's mesh nodes into a DXF text: a layer table first, then one polyface POLYLINE per
 * mesh. FileCreate opens the destination, and Write makes two passes over the node tree and then
 * puts the finished file in place. The layer pass has to come first, because it is the one that
 * converts patches, NURBS surfaces and, when asked, meshes into triangle meshes; the entity pass
 * takes the nodes that are meshes by then. Both passes share m_layers, so the entities of a node
 * name the same layer as its table record.
 */
#include "formats/ZuMoxWriterDxf.h"

#include "formats/ZuDxfColours.h"
#include "formats/ZuWriterGeometry.h"
#include "geometry/ZuGeometryFunctions.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxMeshConverter.h"
#include "io/ZuStreamOptionsBase.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeAttribute.h"
#include "scene/ZuMoxNodeWalk.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

#include <new>
#include <vector>

namespace moxsdk_2005_08_beta1 {

namespace {

using Element = ZuMoxLayerElement;

// A node without an attribute gives -1, so callers compare the result with the enum and need no
// null test before they cast the attribute.
int AttributeType(ZuMoxNode* node)
{
    ZuMoxNodeAttribute* attribute = node->GetNodeAttribute();
    return attribute ? attribute->GetAttributeType() : -1;
}

int ColourNumber(const ZuMoxMaterial* material)
{
    ZugeRGBVector c = material->GetDiffuse();
    return ZuDxfColourNumber(c[0], c[1], c[2]);
}

// The colour number of the mesh's last material, 0 without one.
int MeshColour(ZuMoxMesh* mesh)
{
    int count = mesh->GetMaterialCount(0);
    ZuMoxMaterial* material = count > 0 ? mesh->GetMaterial(count - 1, 0) : nullptr;
    return material ? ColourNumber(material) : 0;
}

// The colour of the material an index array names at position i, or -1
// when it names none.
int IndexedColour(ZuMoxMesh* mesh, int i)
{
    ZuMoxLayer* layer = mesh->GetLayer(0);
    ZuMoxLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr;
    if (!element || i < 0)
        return -1;
    const ZuArrayTemplate<int>& indices = element->GetIndexArray();
    if (i >= indices.GetCount())
        return -1;
    // The stored index is checked against the material count before use: with two materials, 0 and
    // 1 are looked up and 2 gives -1. Unlike the 0 of MeshColour, -1 lets the caller tell "no
    // material named" from a colour number.
    int at = indices[i];
    ZuMoxMaterial* material = at >= 0 && at < mesh->GetMaterialCount(0) ? mesh->GetMaterial(at, 0) : nullptr;
    return material ? ColourNumber(material) : -1;
}

std::string StatusName(ZuMoxNode* node)
{
    ZuString name = node->GetNameWithoutPrefix();
    return std::string(name.Buffer(), size_t(name.GetLen()));
}

// Every node below the root, each before its children, in child order.
template <class Visit>
void WalkBelowRoot(ZuMoxNode* root, Visit visit)
{
    // The visitor asks to descend at each node, so the children of nodes that are not meshes are
    // reached too.
    ZuMoxWalkBelow(root, [&visit](ZuMoxNode* node, ZuMoxNode*) {
        visit(node);
        return ZuMoxWalkStep::eDescend;
    });
}

// The text stops inside the open TABLES section, so that the line type and layer tables can follow
// it.
const char* const kHeader =
    "999\nBrisvel Dxf writer for MOX\n  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1008\n"
    "  9\n$UCSORG\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  9\n$UCSXDIR\n 10\n1.0\n 20\n0.0\n 30\n0.0\n"
    "  9\n$TILEMODE\n 70\n   1\n  9\n$UCSYDIR\n 10\n0.0\n 20\n1.0\n 30\n0.0\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nTABLES\n";
const char* const kLineTypes = "  0\nTABLE\n  2\nLTYPE\n 70\n   1\n  0\nLTYPE\n  2\nCONTINUOUS\n 70\n   64\n"
                               "  3\nSolid line\n 72\n   65\n 73\n   0\n 40\n0.0\n  0\nENDTAB\n";
// Begins with the ENDSEC that closes TABLES and ends with ENTITIES open; Write closes that section
// after the last mesh.
const char* const kBlocks = "  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
const char* const kOrigin = " 10\n0.0\n 20\n0.0\n 30\n0.0\n";

}  // namespace

// Running out of memory for the writer gives null here instead of an exception.
ZuMoxWriter* ZuCreateWriterDxf(ZuMoxSdkManager* manager, ZuMoxExporter*)
{
    return new (std::nothrow) ZuMoxWriterDxf(manager);
}

ZuMoxWriterDxf::ZuMoxWriterDxf(ZuMoxSdkManager* manager) : ZuMoxWriter(manager), m_out(m_file) {}

ZuMoxWriterDxf::~ZuMoxWriterDxf()
{
    FileClose();
}

// The previous file is closed before the name is looked at, so a failed call leaves no file open
// and m_path empty.
bool ZuMoxWriterDxf::FileCreate(const char* fileName)
{
    FileClose();
    // The file of this name stays as it was until a write succeeds.
    if (!fileName || !*fileName || !m_file.CreateReplacing(fileName, "wt")) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    m_path = fileName;
    return true;
}

bool ZuMoxWriterDxf::FileClose()
{
    bool ok = true;
    if (m_file.IsOpen()) {
        ok = m_out.Flush();
        // Close stands before ok in the expression so that it runs even when the flush failed; the
        // other way round the file would stay open.
        ok = m_file.Close() && ok;
    }
    m_path.Empty();
    return ok;
}

bool ZuMoxWriterDxf::IsFileOpen()
{
    return m_file.IsOpen();
}

ZuStreamOptions* ZuMoxWriterDxf::GetWriteOptions()
{
    return ZuStreamOptionsDxf::Create();
}

// A DXF group is two lines, the code and then its value. Codes are passed as text with their
// padding, so "  0" goes out as it stands.
void ZuMoxWriterDxf::Pair(const char* code, const char* value)
{
    m_out.Put(code);
    m_out.Put('\n');
    m_out.Put(value);
    m_out.Put('\n');
}

void ZuMoxWriterDxf::IntPair(const char* code, long long value)
{
    m_out.Put(code);
    m_out.Put("\n   ");
    m_out.PutInt(value);
    m_out.Put('\n');
}

// The name is kept per node because asking m_names a second time could give a different one.
// References into an unordered_map survive later insertions, which lets WriteMesh hold on to the
// characters of its name.
const std::string& ZuMoxWriterDxf::LayerName(ZuMoxNode* node)
{
    auto found = m_layers.find(node);
    if (found == m_layers.end())
        found = m_layers.emplace(node, m_names.Give(node->GetNameWithoutPrefix().Buffer())).first;
    return found->second;
}

void ZuMoxWriterDxf::CoordinatePair(const char* code, double value)
{
    m_out.Put(code);
    m_out.Put('\n');
    m_out.PutFixed(value);
    m_out.Put('\n');
}

bool ZuMoxWriterDxf::Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options)
{
    // The class check has to precede the static_cast further down, which does no checking itself.
    if (!options || !options->IsA(ZuStreamOptionsDxf::ClassId())) {
        m_error.SetCode(eStreamOptionsNotSet);
        return false;
    }
    if (!m_file.IsOpen()) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    ZuMoxNode* root = scene ? scene->GetRootNode() : nullptr;
    if (!root) {
        m_error.SetCode(eUnidentifiedError);
        return false;
    }
    auto* dxf = static_cast<ZuStreamOptionsDxf*>(options);
    m_triangulate = dxf->GetOption(2) == 1;
    m_evaluateDeformations = dxf->GetOption(3) == 1;

    bool ok = true;
    // Names and node pointers of an earlier Write must not carry over: its names would count as
    // taken in this file.
    m_names.Clear();
    m_layers.clear();
    try {
        const int children = root->GetChildCount(false);
        m_out.Put(kHeader);
        if (children > 0) {
            m_out.Put(kLineTypes);
            Pair("  0", "TABLE");
            Pair("  2", "LAYER");
            // This number goes out before the records and does not count them: WriteLayer skips
            // the nodes that have no mesh.
            IntPair(" 70", root->GetChildCount(true));
            WalkBelowRoot(root, [this](ZuMoxNode* node) { WriteLayer(node); });
            Pair("  0", "ENDTAB");
        }
        m_out.Put(kBlocks);
        WalkBelowRoot(root, [this](ZuMoxNode* node) {
            if (AttributeType(node) == ZuMoxNodeAttribute::eMesh)
                WriteMesh(node, static_cast<ZuMoxMesh*>(node->GetNodeAttribute()));
        });
        Pair("  0", "ENDSEC");
        Pair("  0", "EOF");
    } catch (const std::bad_alloc&) {
        // The exception ends here and not in the caller, so the file is still finished below, with
        // ok false.
        m_error.SetCode(eUnidentifiedError);
        ok = false;
    }
    // The exporter deletes the writer without closing it: the file is put
    // in place here.
    bool written = m_out.Flush() && !m_file.IsError();
    // A write failure is reported only when nothing failed before it, which keeps the earlier
    // error code.
    if (ok && !written) {
        SetWriteFailure(m_file.IsOutOfSpace(), m_path.Buffer());
        ok = false;
    }
    return EndReplacingFile(m_file, ok);
}

// Converts the node's geometry if needed, then writes its layer record. A failed conversion is
// reported and does not stop the export; the node still gets a layer if it holds a mesh.
void ZuMoxWriterDxf::WriteLayer(ZuMoxNode* node)
{
    int type = AttributeType(node);
    bool surface = type == ZuMoxNodeAttribute::eNurb || type == ZuMoxNodeAttribute::ePatch;
    if (surface || (type == ZuMoxNodeAttribute::eMesh && m_triangulate)) {
        ZuMoxMeshConverter* converter = m_manager ? m_manager->CreateGeometryConverter() : nullptr;
        if (!converter || !converter->TriangulateInPlace(node))
            AddStatus("Unable to convert \"" + StatusName(node) + "\" to a mesh.\n");
        if (converter)
            m_manager->DestroyGeometryConverter(converter);
    }
    // The type is read again because the conversion above may have turned the surface into a mesh.
    if (AttributeType(node) != ZuMoxNodeAttribute::eMesh)
        return;
    int colour = MeshColour(static_cast<ZuMoxMesh*>(node->GetNodeAttribute()));
    Pair("  0", "LAYER");
    Pair("  2", LayerName(node).c_str());
    IntPair(" 70", 0);
    // A negative colour number marks a layer as switched off in DXF: colour 5 is written as 5 for
    // a visible node and as -5 for a hidden one.
    IntPair(" 62", node->GetVisibility() ? colour : -colour);
    Pair("  6", "CONTINUOUS");
}

// Writes the polyline header, one vertex per control point, the face records and the closing
// SEQEND. The header holds the counts of both, so the polygons are judged before the first line
// goes out.
void ZuMoxWriterDxf::WriteMesh(ZuMoxNode* node, ZuMoxMesh* mesh)
{
    const int n = mesh->GetControlPointsCount() > 0 ? mesh->GetControlPointsCount() : 0;
    const int polygons = mesh->GetPolygonCount();
    const int colour = MeshColour(mesh);
    const int mode = mesh->GetMaterialMappingMode();
    const char* name = LayerName(node).c_str();

    // Polygons whose vertices all name control points, and the face
    // records they give: polygons of more than four vertices are split
    // into triangles.
    std::vector<char> writable(size_t(polygons > 0 ? polygons : 0), 1);
    long long records = 0;
    bool leftOut = false;
    for (int p = 0; p < polygons; ++p) {
        int size = mesh->GetPolygonSize(p);
        for (int k = 0; k < size && writable[p]; ++k) {
            int v = mesh->GetPolygonVertex(p, k);
            if (v < 0 || v >= n) {
                writable[p] = 0;
                leftOut = true;
            }
        }
        // An empty polygon is dropped without a status message; leftOut reports bad vertex numbers
        // only.
        if (size <= 0)
            writable[p] = 0;
        // Must match what the face loop emits: polygons of 4, 6 and 3 vertices add 1, 4 and 1,
        // which makes 6 records.
        if (writable[p])
            records += size > 4 ? size - 2 : 1;
    }
    if (leftOut)
        AddStatus("Mesh \"" + StatusName(node) + "\": polygons with a vertex outside its control points were left out.\n");

    ZugeAffineMatrix m(node->GetPivotSetTranslation(0, false), node->GetPivotSetRotation(0, false),
                       node->GetPivotSetScaling(0, false));

    Pair("  0", "POLYLINE");
    Pair("  8", name);
    if (mesh->GetMaterialCount(0) > 0)
        IntPair(" 62", colour);
    IntPair(" 66", 1);
    m_out.Put(kOrigin);
    // 64 marks the polyline as a polyface mesh; codes 71 and 72 then give its vertex and face
    // counts.
    IntPair(" 70", 64);
    IntPair(" 71", n);
    IntPair(" 72", records);

    // Shapes and skins act on a copy: the scene keeps its points.
    const ZugeTVector* points = mesh->GetControlPoints();
    // Declared outside the block because points refers to its storage until the vertex loop is
    // done.
    std::vector<ZugeTVector> deformed;
    if (n > 0 && m_evaluateDeformations && (mesh->GetShapeCount() > 0 || mesh->GetLinkCount() > 0)) {
        deformed.assign(points, points + n);
        // Shapes come before links, so the skin moves points that already have their shape.
        if (mesh->GetShapeCount() > 0)
            ZuDeformByShapes(mesh, deformed.data());
        if (mesh->GetLinkCount() > 0)
            ZuDeformByLinks(m, mesh, deformed.data());
        points = deformed.data();
    }

    for (int i = 0; i < n; ++i) {
        ZugeTVector q = m.TransformPoint(points[i]);
        Pair("  0", "VERTEX");
        Pair("  8", name);
        if (mode == Element::eByVertice) {
            int own = IndexedColour(mesh, i);
            if (own >= 0)
                IntPair(" 62", own);
        }
        // Turns the Y-up scene into Z-up: the point (1, 2, 3) is written as 1, -3, 2.
        CoordinatePair(" 10", q[0]);
        CoordinatePair(" 20", -q[2]);
        CoordinatePair(" 30", q[1]);
        // 192 is 128 + 64, a polyface vertex that carries a position; the face records below use
        // 128 alone.
        IntPair(" 70", 192);
    }

    std::vector<int> triangles;
    for (int p = 0; p < polygons; ++p) {
        if (!writable[p])
            continue;
        int f = colour;
        bool found = false;
        if (mode == Element::eByPolygon) {
            int own = IndexedColour(mesh, p);
            found = own >= 0;
            if (found)
                f = own;
        }
        // With by-polygon mapping, a colour the polygon names is written even when it is 0. A mesh
        // colour used instead must be above 0.
        const bool coloured = mode == Element::eByPolygon ? found || f > 0 : f > 0;
        auto face = [&](std::initializer_list<int> positions) {
            Pair("  0", "VERTEX");
            Pair("  8", name);
            if (coloured)
                IntPair(" 62", f);
            m_out.Put(kOrigin);
            IntPair(" 70", 128);
            // Counted from 1, in reverse order.
            static const char* const codes[4] = {" 71", " 72", " 73", " 74"};
            // For a triangle on control points 4, 7 and 9, codes 71, 72 and 73 receive 10, 8 and
            // 5.
            int k = 0;
            for (auto it = std::rbegin(positions); it != std::rend(positions); ++it)
                IntPair(codes[k++], (long long)mesh->GetPolygonVertex(p, *it) + 1);
        };
        // One record has room for four vertex numbers, so polygons of up to four go out whole and
        // larger ones as triangles.
        const int size = mesh->GetPolygonSize(p);
        if (size == 1)
            face({0});
        else if (size == 2)
            face({0, 1});
        else if (size == 3)
            face({0, 1, 2});
        else if (size == 4)
            face({0, 1, 2, 3});
        else {
            // The triangles made here have to number size - 2, as counted for code 72 above.
            triangles.resize(size_t(PolygonTriangleIndexCount(size)));
            int count = BuildPolygonTriangleIndices(triangles.data(), size);
            for (int t = 0; t + 2 < count; t += 3)
                face({triangles[t], triangles[t + 1], triangles[t + 2]});
        }
    }
    Pair("  0", "SEQEND");
}

}  // namespace moxsdk_2005_08_beta1

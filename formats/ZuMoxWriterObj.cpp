/*
 * Writes a scene's meshes as Wavefront OBJ text and, when a surface has materials or textures, a
 * material library beside it with copies of the texture files. Write runs PrepareNodes first,
 * which converts the geometry and finds out whether a library is needed, and then writes the nodes
 * one by one. OBJ numbers run through the whole file, so the m_next counters carry over from mesh
 * to mesh and must grow by exactly the lines written. UseMaterial adds a material and texture pair
 * to the library on first use and names it in the OBJ. At the end Write drops the shared tables
 * and puts both files in place.
 */
#include "formats/ZuMoxWriterObj.h"

#include "base/ZuDirectory.h"
#include "base/ZuFileQuery.h"
#include "base/ZuObjectName.h"
#include "base/ZuPath.h"
#include "formats/ZuFileCopy.h"
#include "formats/ZuWriterGeometry.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxMeshConverter.h"
#include "geometry/ZuMoxTexture.h"
#include "io/ZuStreamOptionsBase.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeAttribute.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

using Element = ZuMoxLayerElement;

// Names tried for a texture copy before the writer gives up: stem_1 to this.
constexpr int kMaxCopyNames = 9999;

// PrepareNodes casts the attributes of these types to ZuMoxGeometry, so a type added here has to
// derive from it.
bool IsSurface(int type)
{
    return type == ZuMoxNodeAttribute::eMesh || type == ZuMoxNodeAttribute::eNurb ||
           type == ZuMoxNodeAttribute::ePatch;
}

int AttributeType(ZuMoxNode* node)
{
    ZuMoxNodeAttribute* attribute = node->GetNodeAttribute();
    return attribute ? attribute->GetAttributeType() : -1;
}

// Visits the tree depth first, each node before its children in index
// order, on a stack of its own.
template <class Visit>
void WalkTree(ZuMoxNode* root, Visit visit)
{
    std::vector<ZuMoxNode*> stack{root};
    while (!stack.empty()) {
        ZuMoxNode* node = stack.back();
        stack.pop_back();
        visit(node);
        // Children are pushed from last to first, so the first is popped next: of A, B and C, A
        // comes out with its whole subtree before B. The children are read after the visit, so
        // changes the visitor makes to them are seen.
        for (int i = node->GetChildCount(false) - 1; i >= 0; --i)
            if (ZuMoxNode* child = node->GetChild(i))
                stack.push_back(child);
    }
}

// The folder part of a path and a name joined plainly: a full-path join
// would take a name with ':' for a drive.
std::string JoinFolder(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

// The cofactors of W's 3x3 part, signed like the inverse's determinant: the
// transpose of the inverse up to a positive factor, and finite for a W that
// has no inverse.
void NormalMatrix(const ZugeAffineMatrix& w, double n[3][3])
{
    double a[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[r][c] = w.GetElement(r, c);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Taking the indices in a cycle gives each cofactor its sign without a separate
            // factor: for r = 0, c = 1 it yields a[1][2] * a[2][0] - a[1][0] * a[2][2].
            int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            n[r][c] = a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1];
        }
    }
    // The determinant is negative when the matrix mirrors, and the cofactors then point opposite
    // to the inverse transpose. For a scaling of (-1, 1, 1) they are (1, -1, -1) on the diagonal,
    // and the negation makes them (-1, 1, 1).
    double det = a[0][0] * n[0][0] + a[0][1] * n[0][1] + a[0][2] * n[0][2];
    if (det < 0.0)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                n[r][c] = -n[r][c];
}

// A statement of three numbers: "v", "vn", "Ka", "Kd", "Ks".
void PutTriple(ZuTextOutput& out, const char* key, double x, double y, double z)
{
    out.Put(key);
    out.Put(' ');
    out.PutFixed(x);
    out.Put(' ');
    out.PutFixed(y);
    out.Put(' ');
    out.PutFixed(z);
    out.Put('\n');
}

// WriteMesh also takes the name in its "g" line from here, so messages and file agree on it.
std::string StatusName(ZuMoxNode* node)
{
    ZuString name = node->GetNameWithoutPrefix();
    return std::string(name.Buffer(), size_t(name.GetLen()));
}

}  // namespace

ZuMoxWriter* ZuCreateWriterObj(ZuMoxSdkManager* manager, ZuMoxExporter*)
{
    return new (std::nothrow) ZuMoxWriterObj(manager);
}

// Each text output is bound to a file of its own, so the two are flushed separately before their
// files are finished.
ZuMoxWriterObj::ZuMoxWriterObj(ZuMoxSdkManager* manager)
    : ZuMoxWriter(manager), m_obj(m_objFile), m_mtl(m_mtlFile)
{
}

ZuMoxWriterObj::~ZuMoxWriterObj()
{
    if (m_objFile.IsOpen())
        m_objFile.Close();
    if (m_mtlFile.IsOpen())
        m_mtlFile.Close();
    m_objPath.Empty();
}

bool ZuMoxWriterObj::FileCreate(const char* fileName)
{
    // Closing first also empties m_objPath, so a call that fails below leaves no old path behind.
    FileClose();
    if (!fileName || !*fileName) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    // Missing folders are made before the open. The result is not looked at here; a folder that
    // could not be made shows as a failed open.
    ZuCreateDirectoryPath(fileName);
    // The file of this name stays as it was until a write succeeds.
    if (!m_objFile.CreateReplacing(fileName, "wt")) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    // Kept beyond the open because the library's name and the folder for texture copies are both
    // derived from it.
    m_objPath = fileName;
    return true;
}

// With no file open this counts as success. Text still held by m_obj has to be flushed before the
// file under it closes.
bool ZuMoxWriterObj::FileClose()
{
    bool ok = true;
    if (m_objFile.IsOpen()) {
        m_obj.Flush();
        ok = m_objFile.Close();
    }
    m_objPath.Empty();
    return ok;
}

bool ZuMoxWriterObj::IsFileOpen()
{
    return m_objFile.IsOpen();
}

ZuStreamOptions* ZuMoxWriterObj::GetWriteOptions()
{
    return ZuStreamOptionsObj::Create();
}

bool ZuMoxWriterObj::Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options)
{
    // WriteScene is reached only with options of the OBJ class and an open file; the class test is
    // what makes the static_cast below valid.
    if (!options || !options->IsA(ZuStreamOptionsObj::ClassId())) {
        m_error.SetCode(eStreamOptionsNotSet);
        return false;
    }
    if (!m_objFile.IsOpen()) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    auto* obj = static_cast<ZuStreamOptionsObj*>(options);
    m_triangulate = obj->GetOption(2) == 1;
    m_evaluateDeformations = obj->GetOption(3) == 1;

    bool ok = false;
    // Whatever happens inside, control comes back to the clean-up below, which both success and
    // failure need.
    try {
        ok = WriteScene(scene);
    } catch (const std::bad_alloc&) {
        m_error.SetCode(eUnidentifiedError);
        ok = false;
    }

    if (m_defaultMaterial && m_manager)
        m_manager->DestroyMaterial(m_defaultMaterial);
    m_defaultMaterial = nullptr;
    // The entries and the index hold plain pointers to scene materials, textures and the default
    // material just destroyed, so none may be left for a later Write.
    m_materialEntries.clear();
    m_entryIndex.clear();
    m_copiedTextures.clear();
    m_names.Clear();

    // The exporter deletes the writer without closing it: the files are
    // put in place here, the library before the file that names it.
    bool written = m_obj.Flush() && !m_objFile.IsError();
    // The library's flush stands first in the expression, so it runs even when the OBJ text has
    // already failed.
    if (m_mtlFile.IsOpen())
        written = m_mtl.Flush() && !m_mtlFile.IsError() && written;
    // An error found while writing the scene keeps its own code and is not covered by a write
    // failure.
    if (ok && !written) {
        SetWriteFailure(m_objFile.IsOutOfSpace() || m_mtlFile.IsOutOfSpace(), m_objPath.Buffer());
        ok = false;
    }
    // The result of the library feeds the call for the OBJ: if the library cannot be put in place,
    // the OBJ does not replace the old file either.
    ok = EndReplacingFile(m_mtlFile, ok);
    ok = EndReplacingFile(m_objFile, ok);
    m_mtlName.Empty();
    return ok;
}

// Fails only for a scene without a root. Meshes, polygons or textures that cannot be written are
// reported in the status text and the rest goes on.
bool ZuMoxWriterObj::WriteScene(ZuMoxSceneContainer* scene)
{
    ZuMoxNode* root = scene ? scene->GetRootNode() : nullptr;
    if (!root)
        return false;
    // Has to run before the header, since it sets m_writeMaterialLibrary, which decides on the
    // "mtllib" line.
    PrepareNodes(root);

    m_obj.Put("# \n# Wavefront OBJ file\n# Created with Brisvel MOX\n# \n");
    if (m_writeMaterialLibrary) {
        OpenMaterialLibrary();
        // The line is written only when the library could be opened, so the OBJ does not name a
        // file that was not made.
        if (m_mtlFile.IsOpen()) {
            m_obj.Put("mtllib ");
            m_obj.PutName(m_mtlName);
            m_obj.Put("\n\n");
        }
        // One material per file stands in for polygons that have none. It stays null without a
        // manager, and UseMaterial ignores a null material.
        ZuObjectName name("default");
        m_names.Rename(name);
        if (m_manager)
            m_defaultMaterial = m_manager->CreateMaterial(name.GetCurrentName());
    }
    WalkTree(root, [this](ZuMoxNode* node) { WriteNode(node); });
    return true;
}

void ZuMoxWriterObj::PrepareNodes(ZuMoxNode* root)
{
    // Made when the first node needs it and shared by the rest of the walk; a scene of meshes that
    // needs no triangulation makes none.
    ZuMoxMeshConverter* converter = nullptr;
    WalkTree(root, [&](ZuMoxNode* node) {
        int type = AttributeType(node);
        if (!IsSurface(type))
            return;
        if (type != ZuMoxNodeAttribute::eMesh || m_triangulate) {
            if (!converter && m_manager)
                converter = m_manager->CreateGeometryConverter();
            if (!converter || !converter->TriangulateInPlace(node))
                AddStatus("Unable to convert \"" + StatusName(node) + "\" to a mesh.\n");
        }
        // The attribute is fetched again because the conversion may have replaced it. This also
        // runs for surfaces whose conversion failed, so their materials can call for a library
        // too.
        auto* geometry = static_cast<ZuMoxLayerContainer*>(static_cast<ZuMoxGeometry*>(node->GetNodeAttribute()));
        if (geometry->GetMaterialCount(0) > 0 || geometry->GetTextureCount(0) > 0)
            m_writeMaterialLibrary = true;
    });
    if (converter)
        m_manager->DestroyGeometryConverter(converter);
}

// Derives the library's name from the OBJ path: "out/Car Body.OBJ" gives the folder "out" and the
// name "car_body.mtl". Only the file name is changed, the folder stays as given.
void ZuMoxWriterObj::OpenMaterialLibrary()
{
    std::string path(m_objPath.Buffer(), size_t(m_objPath.GetLen()));
    ZuString folderText = ZuExtractDirectory(m_objPath);
    std::string folder(folderText.Buffer(), size_t(folderText.GetLen()));
    // The cut counts on a folder text without its closing separator, hence the 1 added to its
    // length.
    std::string name = path.substr(folder.empty() ? 0 : folder.size() + 1);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        // The "mtllib" line is split at blanks when it is read back, and a
        // line break would end it.
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            c = '_';
    }
    // The name is in lower case by now, so ".OBJ" is found as well. Without the extension there is
    // no library, and the OBJ gets no "mtllib" line.
    size_t at = name.find(".obj");
    if (at == std::string::npos)
        return;
    name.replace(at, 4, ".mtl");
    if (!m_mtlFile.CreateReplacing(JoinFolder(folder, name).c_str(), "wt"))
        return;
    // Holds the name without its folder, so the OBJ and its library can be moved together.
    m_mtlName = name.c_str();
    m_mtl.Put("# \n# Wavefront material file\n# Created with Brisvel MOX\n# \n");
}

// A surface that could not be converted is still no mesh and is passed over here; PrepareNodes has
// already reported it.
void ZuMoxWriterObj::WriteNode(ZuMoxNode* node)
{
    if (AttributeType(node) != ZuMoxNodeAttribute::eMesh)
        return;
    WriteMesh(node, static_cast<ZuMoxMesh*>(node->GetNodeAttribute()));
}

// First settles which polygons, UVs and normals can be written, then puts out the "v", "vt" and
// "vn" lines, and the faces last. The order matters: a face corner names UV and normal numbers
// only if the lines for them were written, and no form may change after its first line.
void ZuMoxWriterObj::WriteMesh(ZuMoxNode* node, ZuMoxMesh* mesh)
{
    const int n = mesh->GetControlPointsCount() > 0 ? mesh->GetControlPointsCount() : 0;
    ZuMoxLayer* layer = mesh->GetLayer(0);
    ZuMoxLayerElementUV* uvElement = layer ? layer->GetUVs() : nullptr;
    const ZugeTVector2* uvs = uvElement ? uvElement->GetDirectArray().GetArray() : nullptr;
    const int uvCount = uvElement ? uvElement->GetDirectArray().GetCount() : 0;
    const int materialCount = mesh->GetMaterialCount(0);
    const int textureCount = mesh->GetTextureCount(0);
    const int polygonCount = mesh->GetPolygonCount();
    ZuMoxLayerElementMaterial* materialElement = layer ? layer->GetMaterials() : nullptr;
    ZuMoxLayerElementTexture* textureElement = layer ? layer->GetTextures() : nullptr;
    const int materialMode = materialElement ? materialElement->GetMappingMode() : Element::eNoMappingInformation;
    const int textureMode = mesh->GetTextureMappingMode();
    const int uvMode = mesh->GetTextureUVMappingMode();
    ZuMoxLayerElementNormal* normalElement = layer ? layer->GetNormals() : nullptr;
    // Normals are used only when there is one for each control point. That lets a corner find its
    // normal by the vertex number alone; entries beyond n are ignored.
    const bool hasNormals = n > 0 && normalElement && normalElement->GetMappingMode() == Element::eByVertice &&
                            normalElement->GetDirectArray().GetCount() >= n;
    // The bases are taken before the counters move on. They turn the mesh's own numbers into file
    // numbers: with a vertexBase of 9, control point 2 is written as 11.
    const long long vertexBase = m_nextVertexIndex;
    const long long uvBase = m_nextUVIndex;
    const long long normalBase = m_nextNormalIndex;
    const ZugeTVector* scenePoints = mesh->GetControlPoints();
    const std::string name = StatusName(node);

    ZugeAffineMatrix w(node->GetPivotSetTranslation(0, false), node->GetPivotSetRotation(0, false),
                       node->GetPivotSetScaling(0, false));

    // Which polygons can be written: every vertex names a control point.
    std::vector<char> writable(size_t(polygonCount > 0 ? polygonCount : 0), 1);
    bool leftOut = false;
    for (int p = 0; p < polygonCount; ++p) {
        int size = mesh->GetPolygonSize(p);
        // An empty polygon is skipped without a message, since it has no vertex that could lie
        // outside.
        if (size <= 0) {
            writable[p] = 0;
            continue;
        }
        for (int k = 0; k < size; ++k) {
            int v = mesh->GetPolygonVertex(p, k);
            if (v < 0 || v >= n) {
                writable[p] = 0;
                leftOut = true;
                break;
            }
        }
    }
    if (leftOut)
        AddStatus("Mesh \"" + name + "\": polygons with a vertex outside its control points were left out.\n");

    // The texture of a polygon: the last one when the mapping is the same for all, the indexed one
    // when it is by polygon. A missing or invalid index gives null, and the polygon is then
    // written without a texture.
    auto textureAt = [&](int polygon) -> ZuMoxTexture* {
        if (textureCount <= 0)
            return nullptr;
        if (textureMode == Element::eAllSame)
            return mesh->GetTexture(textureCount - 1, 0);
        if (textureMode == Element::eByPolygon && textureElement) {
            const ZuArrayTemplate<int>& indices = textureElement->GetIndexArray();
            if (polygon < indices.GetCount() && indices[polygon] >= 0 && indices[polygon] < textureCount)
                return mesh->GetTexture(indices[polygon], 0);
        }
        return nullptr;
    };

    // UVs: "vt" lines and UV indices together or not at all.
    enum UVForm { kNoUVs, kPerCorner, kByMapping };
    // With textures by polygon each corner gets a "vt" line of its own, because two polygons may
    // share a UV entry while only one of their textures swaps U and V. Otherwise the array is
    // written once and the corners refer to it.
    UVForm uvForm = kNoUVs;
    if (uvCount > 0) {
        if (textureCount > 0 && textureMode == Element::eByPolygon)
            uvForm = kPerCorner;
        else if (uvMode == Element::eByVertice || uvMode == Element::eByPolygonVertex)
            uvForm = kByMapping;
    }
    // The UV entry a corner uses: for the per-corner form, by the mesh's UV
    // mapping; else the index its mapping gives.
    auto uvEntry = [&](int polygon, int position) -> int {
        // Without a usable UV mapping all corners take the first entry, which exists because this
        // form is chosen only when uvCount is above 0.
        if (uvForm == kPerCorner && uvMode != Element::eByVertice && uvMode != Element::eByPolygonVertex)
            return 0;
        if (uvMode == Element::eByVertice)
            return mesh->GetPolygonVertex(polygon, position);
        return mesh->GetTextureUVIndex(polygon, position);
    };
    // All indices are tried before the first "vt" line, and a single bad one drops the UVs of the
    // whole mesh. Polygons that are left out anyway are not tested.
    if (uvForm != kNoUVs) {
        bool inside = true;
        for (int p = 0; p < polygonCount && inside; ++p) {
            if (!writable[p])
                continue;
            for (int k = 0; k < mesh->GetPolygonSize(p) && inside; ++k) {
                int entry = uvEntry(p, k);
                inside = entry >= 0 && entry < uvCount;
            }
        }
        if (!inside) {
            uvForm = kNoUVs;
            AddStatus("Mesh \"" + name + "\": texture coordinates were left out, an index lies outside the UV array.\n");
        }
    }

    m_obj.Put("g ");
    m_obj.PutName(name.c_str());
    m_obj.Put('\n');

    // Shapes and skins act on copies: the scene keeps its points and normals.
    std::vector<ZugeTVector> points;
    std::vector<ZugeTVector> normals;
    const ZugeTVector* outPoints = scenePoints;
    const ZugeTVector* outNormals = hasNormals ? normalElement->GetDirectArray().GetArray() : nullptr;
    bool shapes = mesh->GetShapeCount() > 0, links = mesh->GetLinkCount() > 0;
    if (n > 0 && m_evaluateDeformations && (shapes || links)) {
        points.assign(scenePoints, scenePoints + n);
        // A normal cannot go through the deformers itself, as they move points. Its tip, point
        // plus normal, is deformed like the point, and the difference is the new normal: for the
        // point (1, 0, 0) and normal (0, 1, 0), a shift by (5, 0, 0) gives (6, 0, 0) and (6, 1,
        // 0), so the normal stays (0, 1, 0).
        std::vector<ZugeTVector> tips;
        if (hasNormals) {
            tips.resize(size_t(n));
            for (int i = 0; i < n; ++i)
                tips[i] = points[i] + outNormals[i];
        }
        // Points and tips must pass through the same deformers in the same order, shapes before
        // links, or their difference would mean nothing.
        if (shapes) {
            ZuDeformByShapes(mesh, points.data());
            if (hasNormals)
                ZuDeformByShapes(mesh, tips.data());
        }
        if (links) {
            ZuDeformByLinks(w, mesh, points.data());
            if (hasNormals)
                ZuDeformByLinks(w, mesh, tips.data());
        }
        if (hasNormals) {
            normals.resize(size_t(n));
            for (int i = 0; i < n; ++i)
                normals[i] = tips[i] - points[i];
            outNormals = normals.data();
        }
        outPoints = points.data();
    }

    // Every control point is written, used by a face or not, so that a vertex number plus
    // vertexBase finds its line.
    for (int i = 0; i < n; ++i) {
        ZugeTVector p = w.TransformPoint(outPoints[i]);
        PutTriple(m_obj, "v", p[0], p[1], p[2]);
    }
    m_nextVertexIndex += n;

    // Counts each line as it is written, which keeps m_nextUVIndex right for both forms. With
    // swap, the pair (0.2, 0.7) comes out as 0.7 0.2.
    auto putUV = [&](const ZugeTVector2& uv, bool swap) {
        m_obj.Put("vt ");
        m_obj.PutFixed(swap ? uv[1] : uv[0]);
        m_obj.Put(' ');
        m_obj.PutFixed(swap ? uv[0] : uv[1]);
        m_obj.Put('\n');
        ++m_nextUVIndex;
    };
    if (uvForm == kByMapping) {
        ZuMoxTexture* last = textureCount > 0 ? mesh->GetTexture(textureCount - 1, 0) : nullptr;
        // The last texture decides on the swap because it is the one the whole mesh is drawn with
        // under this mapping.
        bool swap = textureCount > 0 && textureMode == Element::eAllSame && last && last->GetSwapUV();
        for (int i = 0; i < uvCount; ++i)
            putUV(uvs[i], swap);
    } else if (uvForm == kPerCorner) {
        // Has to visit the same polygons and corners in the same order as the face loop, which
        // numbers these lines by counting alone.
        for (int p = 0; p < polygonCount; ++p) {
            if (!writable[p])
                continue;
            ZuMoxTexture* texture = textureAt(p);
            bool swap = texture && texture->GetSwapUV();
            for (int k = 0; k < mesh->GetPolygonSize(p); ++k)
                putUV(uvs[uvEntry(p, k)], swap);
        }
    }

    if (hasNormals) {
        double nm[3][3];
        NormalMatrix(w, nm);
        for (int i = 0; i < n; ++i) {
            const ZugeTVector& v = outNormals[i];
            double out[3];
            for (int c = 0; c < 3; ++c)
                out[c] = v[0] * nm[0][c] + v[1] * nm[1][c] + v[2] * nm[2][c];
            double length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
            // A normal of length zero is written as zeros instead of being divided by it; leaving
            // out its line would shift the numbers of those after it.
            if (length > 0.0)
                for (double& c : out)
                    c /= length;
            PutTriple(m_obj, "vn", out[0], out[1], out[2]);
        }
        m_nextNormalIndex += n;
    }

    // True when one material and one texture, or none, hold for the whole mesh. One "usemtl"
    // before the faces is then enough, and the face loop writes none.
    const bool uniform = (materialCount <= 0 || materialMode == Element::eAllSame) &&
                         (textureCount <= 0 || textureMode == Element::eAllSame);
    if (uniform && (materialCount > 0 || textureCount > 0)) {
        ZuMoxMaterial* material = materialCount > 0 ? mesh->GetMaterial(materialCount - 1, 0) : nullptr;
        ZuMoxTexture* texture = textureCount > 0 ? mesh->GetTexture(textureCount - 1, 0) : nullptr;
        UseMaterial(material ? material : m_defaultMaterial, texture, false);
    } else if (uniform && m_writeMaterialLibrary) {
        // A mesh with neither still names the default material when the file has a library; its
        // faces would otherwise belong to the material of the mesh before it.
        UseMaterial(m_defaultMaterial, nullptr, true);
    }

    auto materialAt = [&](int polygon) -> ZuMoxMaterial* {
        ZuMoxMaterial* material = nullptr;
        if (materialCount > 0) {
            if (materialMode == Element::eAllSame) {
                material = mesh->GetMaterial(materialCount - 1, 0);
            } else if (materialMode == Element::eByPolygon && materialElement) {
                const ZuArrayTemplate<int>& indices = materialElement->GetIndexArray();
                if (polygon < indices.GetCount() && indices[polygon] >= 0 && indices[polygon] < materialCount)
                    material = mesh->GetMaterial(indices[polygon], 0);
            } else if (materialMode == Element::eByVertice) {
                int first = mesh->GetPolygonVertex(polygon, 0);
                if (first >= 0 && first < materialCount)
                    material = mesh->GetMaterial(first, 0);
            }
        }
        // None would leave the face under the previous mesh's "usemtl".
        return material ? material : m_defaultMaterial;
    };

    // A "usemtl" goes out only where the pair changes: polygons using A, A, B, A give three lines.
    // The null pair at the start makes the first polygon with a material count as a change.
    Pair current(nullptr, nullptr);
    // Starts at the first "vt" line of this mesh and goes up by one for each corner written.
    long long cornerUV = uvBase;
    for (int p = 0; p < polygonCount; ++p) {
        if (!writable[p])
            continue;
        if (!uniform) {
            Pair pair(materialAt(p), textureAt(p));
            if (pair != current) {
                current = pair;
                if (pair.first)
                    UseMaterial(pair.first, pair.second, false);
            }
        }
        m_obj.Put('f');
        int size = mesh->GetPolygonSize(p);
        for (int k = 0; k < size; ++k) {
            int v = mesh->GetPolygonVertex(p, k);
            // The texture and normal numbers are mostly the vertex's own:
            // its digits are made once.
            const long long vertex = v + vertexBase;
            // A long long takes at most 20 characters with its sign, so the buffer is large
            // enough. to_chars writes no terminator, so the length is passed along.
            char digits[24];
            const size_t length = size_t(std::to_chars(digits, digits + sizeof digits, vertex).ptr - digits);
            auto put = [&](long long value) {
                if (value == vertex)
                    m_obj.Put(digits, length);
                else
                    m_obj.PutInt(value);
            };
            m_obj.Put(' ');
            m_obj.Put(digits, length);
            // The first slash is needed even with normals alone: a corner reads 5, 5/7, 5//3 or
            // 5/7/3, depending on which numbers it has.
            if (hasNormals || uvForm != kNoUVs)
                m_obj.Put('/');
            if (uvForm == kPerCorner)
                put(cornerUV++);
            else if (uvForm == kByMapping)
                put(uvEntry(p, k) + uvBase);
            if (hasNormals) {
                m_obj.Put('/');
                put(v + normalBase);
            }
        }
        m_obj.Put('\n');
    }
}

// Entries are kept by material and texture together, since a library entry holds one texture: a
// material used with two textures becomes two entries with names of their own. A pair seen before
// only gets its "usemtl" line.
void ZuMoxWriterObj::UseMaterial(ZuMoxMaterial* material, ZuMoxTexture* texture, bool keepBlanks)
{
    if (!material)
        return;
    auto found = m_entryIndex.find(Pair(material, texture));
    if (found == m_entryIndex.end()) {
        std::string candidate(material->GetNameWithoutPrefix().Buffer());
        if (!keepBlanks) {
            size_t blank = candidate.find(' ');
            if (blank != std::string::npos)
                candidate[blank] = '_';
        }
        ZuObjectName name(candidate.c_str());
        m_names.Rename(name);
        m_materialEntries.push_back(ZuObjMaterialEntry{material, texture, ZuString(name.GetCurrentName())});
        // The index stores a position and not a pointer, because the vector may move its entries
        // when it grows.
        found = m_entryIndex.emplace(Pair(material, texture), m_materialEntries.size() - 1).first;
        WriteMaterialBlock(m_materialEntries.back());
    }
    m_obj.Put("usemtl ");
    m_obj.PutName(m_materialEntries[found->second].mName);
    m_obj.Put('\n');
}

void ZuMoxWriterObj::WriteMaterialBlock(const ZuObjMaterialEntry& entry)
{
    // Without a library the entry keeps its name, and the OBJ still tells the materials apart by
    // it.
    if (!m_mtlFile.IsOpen())
        return;
    m_mtl.Put("\nnewmtl ");
    m_mtl.PutName(entry.mName);
    m_mtl.Put('\n');
    // Textures with another use leave no trace in the library, and their files are not copied.
    if (entry.mTexture && entry.mTexture->GetTextureUse() == 0) {
        std::string mapName = CopyTexture(entry.mTexture->GetFileName());
        m_mtl.Put("map_Kd ");
        m_mtl.PutName(mapName.c_str());
        m_mtl.Put('\n');
    }
    auto color = [this](const char* key, const ZugeRGBVector& c) { PutTriple(m_mtl, key, c[0], c[1], c[2]); };
    color("Ka", entry.mMaterial->GetAmbient());
    color("Kd", entry.mMaterial->GetDiffuse());
    color("Ks", entry.mMaterial->GetSpecular());
    m_mtl.Put("illum 2\nNs ");
    // Scales the stored value by 100: a shininess of 0.2 is written as 20.
    m_mtl.PutFixed(entry.mMaterial->GetShininess() * 100.0);
    // "d" is the format's opacity; "Tr" reads as its complement elsewhere.
    m_mtl.Put("\nd ");
    m_mtl.PutFixed(entry.mMaterial->GetOpacity());
    m_mtl.Put('\n');
}

// Puts a copy of the texture into the folder of the OBJ and returns its bare name for "map_Kd". A
// failure is reported in the status text and still returns a name, so the library entry is
// completed.
std::string ZuMoxWriterObj::CopyTexture(const char* source)
{
    std::string sourcePath = source ? source : "";
    ZuString nameText = ZuExtractFileName(sourcePath.c_str(), true);
    std::string name(nameText.Buffer(), size_t(nameText.GetLen()));
    // Looked up by the full source path, so files of the same name from different folders stay
    // apart, and a texture shared by several entries is copied once.
    auto copied = m_copiedTextures.find(sourcePath);
    if (copied != m_copiedTextures.end())
        return copied->second;

    ZuFile input;
    // A null source has become an empty name and ends here, as do "." and "..", which name
    // folders.
    if (name.empty() || name == "." || name == ".." || !input.OpenRegular(sourcePath.c_str(), "rb")) {
        AddStatus("Unable to locate texture file \"" + sourcePath + "\".\n");
        return name;
    }
    ZuString folderText = ZuExtractDirectory(m_objPath);
    std::string folder(folderText.Buffer(), size_t(folderText.GetLen()));
    size_t dot = name.rfind('.');
    // Splits at the last dot: "wood.old.png" gives "wood.old" and ".png", so the next name tried
    // is "wood.old_1.png". A name whose only dot comes first is all stem.
    std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    std::string extension = stem.size() == name.size() ? "" : name.substr(stem.size());

    // The plain name is tried first, then the numbered ones, until one is free or already holds
    // the same content.
    for (int k = 0; k <= kMaxCopyNames; ++k) {
        std::string candidate = k == 0 ? name : stem + "_" + std::to_string(k) + extension;
        std::string destination = JoinFolder(folder, candidate);
        ZuFile existing;
        if (existing.OpenRegular(destination.c_str(), "rb")) {
            // An earlier comparison may have left the input somewhere in the middle, so it is
            // rewound each time. Equal content is taken over without a copy, which also covers a
            // source that already lies in the output folder.
            input.SetPosition(0);
            if (ZuSameFileContent(input, existing)) {
                m_copiedTextures[sourcePath] = candidate;
                return candidate;
            }
            continue;
        }
        // A name taken by a link, a folder or a device is passed over.
        if (ZuFileExists(destination.c_str()) || ZuIsSymbolicLink(destination.c_str()) ||
            ZuDirectoryExists(destination.c_str()))
            continue;
        // The input is rewound here too, or a copy made after a comparison would lack its
        // beginning.
        input.SetPosition(0);
        if (!ZuCopyToNewFile(input, destination.c_str())) {
            // A failed copy is not remembered, so another entry with the same texture tries again
            // and reports again.
            AddStatus("Error writing texture file \"" + destination + "\".\n");
            return candidate;
        }
        m_copiedTextures[sourcePath] = candidate;
        return candidate;
    }
    // Reached only when the plain name and all numbered ones are taken by something else.
    AddStatus("Error writing texture file \"" + JoinFolder(folder, name) + "\".\n");
    return name;
}

}  // namespace moxsdk_2005_08_beta1

/*
 * Gives OBJ reader tests a way to load text into a scene and compare the result as plain arrays.
 * ReadText stores the text as x.obj and passes the path to ReadFile, which opens the file, reads
 * it into m_scene and gathers the outcome in a ReadResult. A test then goes from the root through
 * Child and FirstMesh to a mesh, which Polygons flattens into corners.
 */
#pragma once
// Reading OBJ text written by the tests, and the meshes it gives as plain
// values.
#include "ObjFixture.h"
#include "formats/ZuMoxReaderObj.h"
#include "geometry/ZuMoxNurb.h"

#include <array>
#include <tuple>

namespace objtest {

using fmt::ZuMoxReaderObj;

struct ReadResult
{
    bool ok = false;
    // Stays -1 after a successful read, so a test can tell it from the codes a failed open or read
    // stores here.
    int code = -1;
    std::string text, status;
};

// One polygon corner as the scene holds it.
struct SceneCorner
{
    std::array<double, 3> position, normal;
    std::array<double, 2> uv;
    bool hasUV;
};

class ObjReadTest : public ObjTest
{
public:
    ReadResult ReadFile(const std::string& path, int reference = 0, ZuMoxReaderObj* use = nullptr)
    {
        std::unique_ptr<ZuMoxReaderObj> own;
        if (!use) {
            own = std::make_unique<ZuMoxReaderObj>(m_manager);
            use = own.get();
        }
        ReadResult r;
        // A file that fails to open returns here, with ok false and status left empty, before
        // options are made or the scene is touched.
        if (!use->FileOpen(path.c_str())) {
            r.code = use->GetErrorCode();
            r.text = use->GetErrorText();
            return r;
        }
        Options options = MakeOptions();
        options->SetOption(1, reference);
        // A caller may pass in a reader it has used before; clearing first keeps earlier messages
        // out of r.status.
        use->ClearStatusText();
        r.ok = use->Read(m_scene, options.get());
        r.code = r.ok ? -1 : use->GetErrorCode();
        r.text = r.ok ? "" : use->GetErrorText();
        ::ZuString status;
        use->GetStatusText(status);
        r.status = status.Buffer();
        return r;
    }
    ReadResult ReadText(const std::string& obj, int reference = 0)
    {
        m_dir().WriteBytes("x.obj", obj);
        return ReadFile(m_dir().Path("x.obj"), reference);
    }

    ZuMoxNode* Child(ZuMoxNode* parent, int index) { return parent ? parent->GetChild(index) : nullptr; }
    std::vector<std::string> ChildNames(ZuMoxNode* parent)
    {
        std::vector<std::string> names;
        for (int i = 0; parent && i < parent->GetChildCount(false); ++i)
            names.push_back(parent->GetChild(i)->GetNameWithoutPrefix().Buffer());
        return names;
    }
    ZuMoxMesh* MeshOf(ZuMoxNode* node)
    {
        // The static_cast checks nothing itself, so the type test must come before it. A null
        // node, a node without an attribute or one of another type gives null.
        return node && node->GetNodeAttribute() && node->GetNodeAttribute()->GetAttributeType() == 4
                   ? static_cast<ZuMoxMesh*>(node->GetNodeAttribute())
                   : nullptr;
    }
    ZuMoxMesh* FirstMesh() { return MeshOf(Child(Root(), 0)); }

    static std::vector<std::vector<SceneCorner>> Polygons(ZuMoxMesh* mesh)
    {
        std::vector<std::vector<SceneCorner>> out;
        const ZugeTVector2* uvs = mesh->GetTextureUV();
        for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
            std::vector<SceneCorner> polygon;
            for (int k = 0; k < mesh->GetPolygonSize(p); ++k) {
                int v = mesh->GetPolygonVertex(p, k);
                SceneCorner c{};
                // Positions and normals are both looked up by control point, so this suits meshes
                // that hold one normal per control point. UVs go through an index per corner
                // instead.
                const ZugeTVector& pos = mesh->GetControlPoints()[v];
                c.position = {pos[0], pos[1], pos[2]};
                if (mesh->GetNormals()) {
                    const ZugeTVector& n = mesh->GetNormals()[v];
                    c.normal = {n[0], n[1], n[2]};
                }
                int uv = mesh->GetTextureUVIndex(p, k);
                c.hasUV = uv >= 0;
                // The uvs array is read only for an index of 0 or more; a corner without one keeps
                // hasUV false and a zero uv.
                if (c.hasUV)
                    c.uv = {uvs[uv][0], uvs[uv][1]};
                polygon.push_back(c);
            }
            out.push_back(polygon);
        }
        return out;
    }
};

}  // namespace objtest

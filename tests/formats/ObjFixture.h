/*
 * Gives each test its own manager, scene and scratch folder, and a short way from a scene to the
 * bytes of its files. Nodes, meshes, materials and textures are made through the manager and hung
 * below the root; Write then saves the scene, closes the file and reads the OBJ and MTL text back
 * into a Written. SetUp has to run before any helper, and pointers got from one manager are of no
 * use after TearDown.
 */
#pragma once
// A manager and scene for the format tests, with helpers that build mesh
// nodes and run the OBJ writer into a scratch folder.
#include "ScratchDir.h"
#include "formats/ZuFormatKinds.h"
#include "formats/ZuMoxWriterObj.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxShape.h"
#include "geometry/ZuMoxTexture.h"
#include "io/ZuStreamOptionsBase.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace objtest {

namespace fmt = moxsdk_2005_08_beta1;
using fmt::ZuMoxLink;
using fmt::ZuMoxMaterial;
using fmt::ZuMoxMesh;
using fmt::ZuMoxNode;
using fmt::ZuMoxSceneContainer;
using fmt::ZuMoxSdkManager;
using fmt::ZuMoxShape;
using fmt::ZuMoxTexture;
using fmt::ZuStreamOptionsObj;
using Element = fmt::ZuMoxLayerElement;

// Options objects are released through their own Destroy, so a plain unique_ptr, which would call
// delete, does not fit.
struct OptionsDeleter
{
    void operator()(ZuStreamOptionsObj* o) const { o->Destroy(); }
};
using Options = std::unique_ptr<ZuStreamOptionsObj, OptionsDeleter>;

inline Options MakeOptions(int triangulate = 0, int deform = 1)
{
    Options o(ZuStreamOptionsObj::Create());
    o->SetOption(2, triangulate);
    o->SetOption(3, deform);
    return o;
}

// Names as the case-blind lookups see them.
inline std::string Fold(std::string s)
{
    // The cast matters for bytes above 127: std::tolower is undefined for a negative char other
    // than EOF.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The defaults describe a file that could not be created. A code of -1 therefore goes with that
// case as well as with success, and ok tells them apart.
struct Written
{
    bool ok = false;
    int code = -1;
    std::string obj, mtl, status;
};

class ObjTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        fmt::ZuRegisterFormatKinds();
        m_manager = ZuMoxSdkManager::Create();
        m_scene = m_manager->CreateSceneContainer();
        m_folder = std::make_unique<ScratchDir>();
        ASSERT_TRUE(m_dir().Ok());
    }
    // May be followed by SetUp within one test, as the peer tests do between trials. A second call
    // in a row has no effect, since delete accepts null and the folder pointer is already empty.
    void TearDown() override
    {
        delete m_manager;
        m_manager = nullptr;
        m_folder.reset();
    }
    // A new folder for every SetUp, so that table cases start apart.
    ScratchDir& m_dir() { return *m_folder; }

    ZuMoxNode* Root() { return m_scene->GetRootNode(); }

    // A mesh node under parent (the root when null) with the points and
    // polygons given.
    ZuMoxMesh* MeshNode(const char* name, const std::vector<ZugeTVector>& points,
                        const std::vector<std::vector<int>>& polygons, ZuMoxNode* parent = nullptr,
                        ZuMoxNode** made = nullptr)
    {
        ZuMoxNode* node = m_manager->CreateNode(name);
        ZuMoxMesh* mesh = m_manager->CreateMesh();
        // The array gets its size first, because the loop below writes to it by index.
        mesh->InitControlPoints(int(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
            mesh->GetControlPoints()[i] = points[i];
        // Indices are passed on as given, with no check here against the number of points.
        for (const auto& polygon : polygons) {
            mesh->BeginPolygon();
            for (int v : polygon)
                mesh->AddPolygon(v);
            mesh->EndPolygon();
        }
        node->SetNodeAttribute(mesh);
        (parent ? parent : Root())->AddChild(node);
        if (made)
            *made = node;
        return mesh;
    }

    ZuMoxMesh* Triangle(const char* name, ZuMoxNode* parent = nullptr, ZuMoxNode** made = nullptr)
    {
        return MeshNode(name, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, parent, made);
    }

    // shade sets just the red part of the diffuse colour, so materials made with different shades
    // can be told apart by it while the rest stays equal.
    ZuMoxMaterial* Material(const char* name, double shade = 0.5)
    {
        ZuMoxMaterial* m = m_manager->CreateMaterial(name);
        m->SetAmbient(ZugeRGBVector(0.1, 0.2, 0.3));
        m->SetDiffuse(ZugeRGBVector(shade, 0.25, 0.75));
        m->SetSpecular(ZugeRGBVector(1, 1, 1));
        m->SetShininess(0.4);
        m->SetOpacity(0.9);
        return m;
    }

    ZuMoxTexture* Texture(const char* name, const std::string& file)
    {
        ZuMoxTexture* t = m_manager->CreateTexture(name);
        t->SetFileName(file.c_str());
        return t;
    }

    Written Write(const std::string& file = "scene.obj", ZuStreamOptionsObj* options = nullptr)
    {
        // Declared outside the if so that the default options live until the write is done.
        Options own;
        if (!options) {
            own = MakeOptions();
            options = own.get();
        }
        Written w;
        // The writer's buffers are large for a small stack.
        auto owned = std::make_unique<fmt::ZuMoxWriterObj>(m_manager);
        fmt::ZuMoxWriterObj& writer = *owned;
        std::string path = m_dir().Path(file);
        // Leaves with ok false, code -1 and no text when the file cannot be created.
        if (!writer.FileCreate(path.c_str()))
            return w;
        w.ok = writer.Write(m_scene, options);
        w.code = w.ok ? -1 : writer.GetLastErrorCode();
        // The file is closed before it is read back, so that no output is still held in a buffer.
        writer.FileClose();
        ::ZuString status;
        writer.GetStatusText(status);
        w.status = status.Buffer();
        w.obj = m_dir().ReadBytes(file);
        // The material file is looked for under the lower-case name: "Scene.OBJ" gives
        // "scene.mtl". A name without .obj leaves mtl empty.
        std::string lib = Fold(file);
        size_t at = lib.find(".obj");
        if (at != std::string::npos)
            w.mtl = m_dir().ReadBytes(lib.replace(at, 4, ".mtl"));
        return w;
    }

    ZuMoxSdkManager* m_manager = nullptr;
    ZuMoxSceneContainer* m_scene = nullptr;
    std::unique_ptr<ScratchDir> m_folder;
};

inline const char* kHeader = "# \n# Wavefront OBJ file\n# Created with Brisvel MOX\n# \n";
inline const char* kMtlHeader = "# \n# Wavefront material file\n# Created with Brisvel MOX\n# \n";

}  // namespace objtest

// Random scenes written by the 3DS writer and read back by the 3DS reader:
// the nodes keep their transforms at every written frame, the meshes their
// triangles in the world, the materials their colours and the lights their
// place and colour.
#include "Tds3dsWriteFixture.h"

#include "base/ZugeMatrixMath.h"
#include "formats/ZuMoxReader3DS.h"
#include "geometry/ZuMoxLayerContainer.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace tdswrite {
namespace {

using Matrix = std::array<double, 16>;
using Point = std::array<double, 3>;
using Tri = std::array<Point, 3>;

// The node's local transform at that time: keyed curves of the current
// take where there are any, else the local values, as both the writer and
// the reader place a node.
Matrix LocalAt(ZuMoxNode* node, const ZuTime& time)
{
    // Rows are translation, rotation and scaling, in the same order as the curve table below, so
    // one pair of indices serves both.
    ZugeTVector local[3] = {node->GetLocalTranslation(), node->GetLocalRotation(), node->GetLocalScaling()};
    if (fmt::ZuMoxTakeNode* take = node->GetCurrentTakeNode()) {
        ZuFCurve* curves[3][3] = {
            {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ()},
            {take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ()},
            {take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ()},
        };
        // Each component is decided by itself. A node with keys on TX alone takes X from the curve
        // and Y and Z from its local translation.
        for (int part = 0; part < 3; ++part)
            for (int c = 0; c < 3; ++c)
                if (curves[part][c] && curves[part][c]->KeyGetCount() > 0)
                    local[part][c] = curves[part][c]->Evaluate(time);
    }
    double t[3], r[3], s[3];
    for (int c = 0; c < 3; ++c)
        t[c] = local[0][c], r[c] = local[1][c], s[c] = local[2][c];
    Matrix m;
    // A new Matrix holds indeterminate values. The identity sets all sixteen elements before the
    // call below fills in the transform.
    ZugeMatrixIdentity(m.data());
    ZugeMatrixFromTRS(m.data(), t, r, s);
    return m;
}

// Up to the scene's root, which is not written.
Matrix GlobalAt(ZuMoxNode* node, const ZuTime& time)
{
    Matrix global;
    ZugeMatrixIdentity(global.data());
    // Climbs from the node towards the root. The root has no parent, so the loop stops before its
    // transform is taken in.
    for (; node && node->GetParent(); node = node->GetParent()) {
        const Matrix local = LocalAt(node, time);
        Matrix next;
        ZugeMatrixIdentity(next.data());
        // Each step brings in the next outer level as the first operand. The product goes to a
        // matrix of its own, so neither operand is overwritten while it is being read.
        ZugeAffineMatrixMultiply(next.data(), local.data(), global.data());
        global = next;
    }
    return global;
}

Point Apply(const Matrix& m, const ZugeTVector& p)
{
    const double in[3] = {p[0], p[1], p[2]};
    Point out;
    ZugeMatrixTransformPoint(out.data(), m.data(), in);
    return out;
}

// The tolerance grows with the size of the first point's coordinate: with 1e-4, a value of 9 may
// differ by 1e-3. The first point is therefore the reference, and swapping the arguments can
// change the result at the limit.
bool Near(const Point& a, const Point& b, double tolerance)
{
    for (int c = 0; c < 3; ++c)
        if (std::fabs(a[size_t(c)] - b[size_t(c)]) > tolerance * (1 + std::fabs(a[size_t(c)])))
            return false;
    return true;
}
// The same triangle, winding kept, whichever corner comes first.
bool SameTriangle(const Tri& a, const Tri& b, double tolerance)
{
    // Tries the three rotations of the corners. Shift 1 compares corners 0, 1, 2 of the first
    // triangle with 1, 2, 0 of the second. The reversed order 0, 2, 1 is not among them, so a
    // flipped face does not match.
    for (int shift = 0; shift < 3; ++shift) {
        bool all = true;
        for (int k = 0; k < 3 && all; ++k)
            all = Near(a[size_t(k)], b[size_t((k + shift) % 3)], tolerance);
        if (all)
            return true;
    }
    return false;
}

std::vector<Tri> WorldTriangles(ZuMoxNode* node, bool splitQuads)
{
    std::vector<Tri> out;
    // The cast is unchecked: the node must carry a mesh, which the test makes sure of before it
    // calls this.
    auto* mesh = static_cast<ZuMoxMesh*>(node->GetNodeAttribute());
    // Meshes are compared at time 0, in world space, so a change of local axes between writing and
    // reading does not matter as long as the parents make up for it.
    const Matrix global = GlobalAt(node, ZuTime(0));
    const ZugeTVector* p = mesh->GetControlPoints();
    for (int polygon = 0; polygon < mesh->GetPolygonCount(); ++polygon) {
        const int size = mesh->GetPolygonSize(polygon);
        auto at = [&](int k) { return Apply(global, p[mesh->GetPolygonVertex(polygon, k)]); };
        // The original's quads are split along the diagonal from corner 0 to corner 2, and the
        // written triangles have to use the same one to match. Without splitQuads a quad is
        // skipped, so one coming back from the reader would show up as a wrong count.
        if (size == 3 || (size == 4 && splitQuads))
            out.push_back({at(0), at(1), at(2)});
        if (size == 4 && splitQuads)
            out.push_back({at(2), at(3), at(0)});
    }
    return out;
}

// Makes random scenes from a seed. RandomScene picks kinds and parents, RandomMesh and Place fill
// in the nodes, and all of them draw from m_random, so adding or moving a single draw changes
// every scene that follows from the same seed.
class Writer3dsRoundTripTest : public Tds3dsWriteTest
{
public:
    std::mt19937 m_random;
    // Counts on across the seeds. At most 11 nodes for each of 24 seeds reach N264, well inside
    // the seven characters the writer keeps, so no name is cut or numbered.
    int m_names = 0;
    std::vector<ZuMoxNode*> m_nodes;

    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_random); }
    // Gives 0 to n - 1, both included, so n must be at least 1.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    ZugeTVector Vector(double low, double high)
    {
        return ZugeTVector(Uniform(low, high), Uniform(low, high), Uniform(low, high));
    }
    ZugeRGBVector Colour() { return ZugeRGBVector(Uniform(0, 1), Uniform(0, 1), Uniform(0, 1)); }

    void Place(ZuMoxNode* node)
    {
        node->SetLocalTranslation(Vector(-5, 5));
        node->SetLocalRotation(Vector(-180, 180));
        node->SetLocalScaling(Vector(0.5, 2));
        // Some curves keyed at whole frames within the first second: the
        // file keeps the frames from 0 to the last key's, and no more.
        fmt::ZuMoxTakeNode* take = Take(node);
        ZuFCurve* curves[] = {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                              take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ(),
                              take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ()};
        for (int c = 0; c < 9; ++c) {
            // One curve in four gets keys, so most nodes mix animated components with constant
            // ones.
            if (Below(4) != 0)
                continue;
            const double low = c < 3 ? -5 : c < 6 ? -180 : 0.5, high = c < 3 ? 5 : c < 6 ? 180 : 2;
            // The first key is at frame 9 at the latest and two more steps add at most 10 each, so
            // the last possible key is frame 29. Steps are at least 1, so no two keys share a
            // time.
            int frame = Below(10);
            for (int k = 0, keys = 1 + Below(3); k < keys; ++k, frame += 1 + Below(10))
                curves[c]->KeySetValue(curves[c]->KeyAdd(ZuMoxWriter3DS::FrameTime(frame)), float(Uniform(low, high)));
        }
    }

    ZuMoxNode* RandomMesh(ZuMoxNode* parent, const std::string& name)
    {
        std::vector<ZugeTVector> points;
        std::vector<std::vector<int>> polygons;
        for (int k = 0, count = 1 + Below(4); k < count; ++k) {
            // Each face is spanned by a corner and two edges. A quad is thus a parallelogram and
            // flat, and splitting it does not change its surface.
            const ZugeTVector o = Vector(-2, 2), u = Vector(-1, 1), v = Vector(-1, 1);
            // Taken before the points are added, as it is the index the new face starts at. Faces
            // share no points.
            const int first = int(points.size());
            if (Below(2)) {
                points.insert(points.end(), {o, o + u, o + u + v, o + v});
                polygons.push_back({first, first + 1, first + 2, first + 3});
            } else {
                points.insert(points.end(), {o, o + u, o + v});
                polygons.push_back({first, first + 1, first + 2});
            }
        }
        ZuMoxNode* node = nullptr;
        ZuMoxMesh* mesh = MeshNode(name.c_str(), points, polygons, parent, &node);
        ZuMoxMaterial* material = m_manager->CreateMaterial(("M" + name).c_str());
        material->SetAmbient(Colour());
        material->SetDiffuse(Colour());
        material->SetSpecular(Colour());
        objtest::SetMaterials(mesh, Element::eAllSame, {material}, {0});
        return node;
    }

    // A tree of meshes and nulls, lights as leaves.
    void RandomScene(unsigned seed)
    {
        m_random.seed(seed);
        m_nodes.clear();
        // The nodes that may still get children, with their depth. Lights are never added, which
        // makes them leaves.
        std::vector<std::pair<ZuMoxNode*, int>> open{{Root(), 0}};
        for (int count = 0, total = 4 + Below(8); count < total; ++count) {
            // The pair is copied out, not referred to: the emplace_back further down may move the
            // vector's elements.
            auto [parent, depth] = open[size_t(Below(int(open.size())))];
            const std::string name = "N" + std::to_string(++m_names);
            // Out of five: 0 is a light, 1 a null, and 2 to 4 a mesh.
            const int kind = Below(5);
            ZuMoxNode* node = nullptr;
            if (kind == 0) {
                ZuMoxLight* light = LightNode(name.c_str(), ZuMoxLight::ePoint, &node);
                light->SetDefaultColor(Colour());
                light->SetDefaultIntensity(Uniform(10, 200));
                if (parent != Root()) {
                    // LightNode puts the light under the root, so it has to be taken from there
                    // before it can hang from its chosen parent.
                    Root()->RemoveChild(node);
                    parent->AddChild(node);
                }
                // A light gets no rotation, scaling or keys of its own, since the test compares
                // positions only. It still moves when a parent is animated.
                node->SetLocalTranslation(Vector(-5, 5));
            } else {
                node = kind == 1 ? Null(name.c_str(), parent) : RandomMesh(parent, name);
                Place(node);
                // Parents have a depth of at most 3, so the tree ends four levels below the root.
                if (depth < 3)
                    open.emplace_back(node, depth + 1);
            }
            m_nodes.push_back(node);
        }
    }
};

TEST_F(Writer3dsRoundTripTest, RandomScenesComeBack)
{
    for (unsigned seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The test framework has run SetUp once already and runs TearDown after the test. Calling
        // them in this order gives each seed a fresh scene and keeps the calls paired.
        TearDown();
        SetUp();
        RandomScene(seed);
        Written3ds w = Write3ds();
        ASSERT_TRUE(w.ok) << w.status;

        // Reads into a manager of its own, so that the nodes read cannot be mixed up with the
        // originals of the same names.
        fmt::ZuMoxSdkManager* manager = fmt::ZuMoxSdkManager::Create();
        fmt::ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
        {
            fmt::ZuMoxReader3DS reader(manager);
            ASSERT_TRUE(reader.FileOpen(PathOf("out.3ds").c_str()));
            fmt::ZuStreamOptions* options = reader.GetReadOptions(false);
            ASSERT_TRUE(reader.Read(scene, options)) << reader.GetErrorText();
            options->Destroy();
        }
        for (ZuMoxNode* original : m_nodes) {
            const std::string name = ZuMoxWriter3DS::ShortName(original).Buffer();
            SCOPED_TRACE(name);
            // A null has no attribute and gets type 0 here, so it counts as neither mesh nor
            // light.
            const int type = original->GetNodeAttribute() ? int(original->GetNodeAttribute()->GetAttributeType()) : 0;
            const bool isMesh = type == fmt::ZuMoxNodeAttribute::eMesh;
            const bool isLight = type == fmt::ZuMoxNodeAttribute::eLight;
            // The reader names a null by the dummy prefix and the node's name, while meshes and
            // lights keep the plain name.
            const std::string readName = isMesh || isLight ? name : "$$$DUMMY." + name;
            ZuMoxNode* back = scene->GetRootNode()->FindChild(readName.c_str(), true);
            ASSERT_NE(back, nullptr);

            // Transforms at the written frames; lights have positions only.
            const sb3ds::ObjectNode* record = isLight ? nullptr : w.file.Node(name);
            const sb3ds::OmniNode* omni = isLight ? FileRecords::Named(w.file.omniNodes, name) : nullptr;
            ASSERT_TRUE(record || omni);
            const int count = int(record ? record->position.Count() : omni->position.Count());
            // Samples the written frames: 30 frames give a step of 4 and the frames 0, 4 and so on
            // to 28. Below 14 frames the step is 1 and all of them are checked.
            for (int k = 0; k < count; k += std::max(1, count / 7)) {
                const ZuTime time = ZuMoxWriter3DS::FrameTime(k);
                const Matrix expected = GlobalAt(original, time), actual = GlobalAt(back, time);
                if (isLight) {
                    // Elements 12 to 14 of the matrix are its translation.
                    const Point at = {expected[12], expected[13], expected[14]};
                    EXPECT_TRUE(Near(at, {actual[12], actual[13], actual[14]}, 1e-4)) << "frame " << k;
                    continue;
                }
                EXPECT_EQ(ZugeAffineMatrixCompare(expected.data(), actual.data(), 1e-3), 0) << "frame " << k;
            }
            if (isLight) {
                auto* light = static_cast<ZuMoxLight*>(back->GetNodeAttribute());
                auto* source = static_cast<ZuMoxLight*>(original->GetNodeAttribute());
                ASSERT_NE(light, nullptr);
                ZugeRGBVector a, b;
                light->GetDefaultColor(a);
                source->GetDefaultColor(b);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(a[c], b[c], 1.0 / 255);
                EXPECT_NEAR(light->GetDefaultIntensity(), source->GetDefaultIntensity(), 1e-3);
            }
            if (!isMesh)
                continue;
            // Key times: one key per frame of the written animation.
            ZuFCurve* tx = back->GetCurrentTakeNode()->GetTransformTX();
            // A node without animation has one written frame, and no keys are asked of it.
            // Otherwise X has a key for every frame even if a different curve was the animated
            // one, because the writer samples them all.
            if (count > 1) {
                ASSERT_EQ(tx->KeyGetCount(), int(record->position.Count()));
                for (int k = 0; k < tx->KeyGetCount(); ++k)
                    EXPECT_EQ(tx->KeyGetTime(k).Get(), ZuMoxWriter3DS::FrameTime(k).Get());
            }
            // Triangles in the world, and the material's colours.
            const std::vector<Tri> before = WorldTriangles(original, true), after = WorldTriangles(back, false);
            ASSERT_EQ(before.size(), after.size());
            // Marks the triangles already matched. As the counts are equal and none is used twice,
            // each original has a partner of its own, and a doubled triangle cannot stand in for a
            // missing one.
            std::vector<bool> used(after.size());
            for (const Tri& t : before) {
                size_t j = 0;
                while (j < after.size() && (used[j] || !SameTriangle(t, after[j], 1e-4)))
                    ++j;
                ASSERT_LT(j, after.size()) << "a triangle is missing";
                used[j] = true;
            }
            auto* mesh = static_cast<ZuMoxMesh*>(back->GetNodeAttribute());
            const fmt::ZuMoxMaterial* material = mesh->GetMaterial(0, 0);
            const fmt::ZuMoxMaterial* source = static_cast<ZuMoxMesh*>(original->GetNodeAttribute())->GetMaterial(0, 0);
            ASSERT_NE(material, nullptr);
            // The specular colour comes back times its strength, a quarter of
            // its sum kept as a whole percentage, and 4/3.
            const ZugeRGBVector specular = source->GetSpecular();
            // A quarter of the sum times 4/3 is the mean of the three. A specular colour of (0.6,
            // 0.3, 0.3) has strength 0.4 and is expected back as (0.24, 0.12, 0.12).
            const double strength = (specular[0] + specular[1] + specular[2]) / 3;
            const ZugeRGBVector colours[2][3] = {
                {material->GetAmbient(), material->GetDiffuse(), material->GetSpecular()},
                {source->GetAmbient(), source->GetDiffuse(),
                 ZugeRGBVector(specular[0] * strength, specular[1] * strength, specular[2] * strength)}};
            // Each colour may be off by one step of a byte. For the specular colour, rounding the
            // percentage adds up to 0.005, which times 4/3 is about 0.0067 and fits within the
            // extra 0.007.
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(colours[0][k][c], colours[1][k][c], 1.0 / 255 + (k == 2 ? 0.007 : 1e-6))
                        << "colour " << k;
        }
        delete manager;
    }
}

}  // namespace
}  // namespace tdswrite

/*
 * Tests the matrices of scene nodes and the two deformations of control points, by shapes and by
 * links. Small cases carry fixed expected points; larger random skins are computed again in two
 * other ways, over plain 4 by 4 arrays and with one blend matrix per point for the whole mesh. The
 * shape and link tests build a mesh through the fixtures, deform a copy of its points in place and
 * compare that copy. Matrices are stored for row vectors, with the translation in elements 12 to
 * 14, while the class's product operator applies its right operand first.
 */
#include "formats/ZuWriterGeometry.h"

#include "ObjFixture.h"
#include "base/ZuHeap.h"
#include "base/ZugeMatrixMath.h"
#include "scene/NodeFixture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>

using namespace objtest;
using fmt::ZuDeformByLinks;
using fmt::ZuDeformByShapes;
using fmt::ZuGetNodeGlobalMatrix;
using fmt::ZuGetNodeLocalMatrix;

namespace {

ZugeAffineMatrix Translation(double x, double y, double z)
{
    ZugeAffineMatrix m;
    m.SetTranslationKeepRS(ZugeTVector(x, y, z));
    return m;
}

ZugeAffineMatrix Scaling(double x, double y, double z)
{
    ZugeScalingVector s;
    s.Set(x, y, z);
    return ZugeAffineMatrix(s);
}

void ExpectNear(const ZugeAffineMatrix& a, const ZugeAffineMatrix& b, double tolerance = 1e-12)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.GetElement(r, c), b.GetElement(r, c), tolerance) << r << "," << c;
}

TEST(ZuWriterMatrixTest, OperationsActOnAllSixteenEntries)
{
    ZugeAffineMatrix m, other;
    double* e = m;
    double* o = other;
    for (int i = 0; i < 16; ++i) {
        e[i] = i + 1;
        o[i] = 100 * (i + 1);
    }
    fmt::ZugeAffineMatrixScale(m, 2.0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(e[i], 2.0 * (i + 1)) << i;
    fmt::ZugeAffineMatrixAddToDiagonal(m, 3.0);
    // i % 5 == 0 picks entries 0, 5, 10 and 15, the diagonal. Entry 5 goes from 6 to 12, then to
    // 15, and after the addition of 600 to 615. These small integers are exact in a double, so the
    // checks need no tolerance.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(e[i], 2.0 * (i + 1) + (i % 5 == 0 ? 3.0 : 0.0)) << i;
    fmt::ZugeAffineMatrixAdd(m, other);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(e[i], 102.0 * (i + 1) + (i % 5 == 0 ? 3.0 : 0.0)) << i;
}

class ZuWriterGeometryTest : public ObjTest
{
protected:
    ZuMoxNode* Node(const char* name, ZuMoxNode* parent, ZugeTVector t, ZugeTVector r, ZugeTVector s)
    {
        ZuMoxNode* node = m_manager->CreateNode(name);
        node->SetLocalTranslation(t);
        node->SetLocalRotation(r);
        node->SetLocalScaling(s);
        if (parent)
            parent->AddChild(node);
        return node;
    }
};

TEST_F(ZuWriterGeometryTest, NodeMatricesAreTheLiteralProductOfTheChain)
{
    ZugeTVector t[3] = {{1, 2, 3}, {-4, 0.5, 2}, {0, 0, 7}};
    ZugeTVector r[3] = {{30, 0, 0}, {10, 20, 30}, {0, -45, 90}};
    ZugeTVector s[3] = {{1, 1, 1}, {2, 2, 2}, {0.5, 3, 1}};
    ZuMoxNode* nodes[3];
    for (int i = 0; i < 3; ++i)
        nodes[i] = Node(("n" + std::to_string(i)).c_str(), i ? nodes[i - 1] : Root(), t[i], r[i], s[i]);
    // Pivots and pre-rotations play no part.
    nodes[1]->SetRotationPivot(0, ZugeTVector(5, 5, 5));
    nodes[1]->SetPreRotation(0, ZugeTVector(45, 0, 0));
    nodes[2]->SetRotationActive(true);
    nodes[2]->SetPreRotation(0, ZugeTVector(0, 90, 0));

    ZugeAffineMatrix literal[3];
    for (int i = 0; i < 3; ++i) {
        // The right operand acts first, so a point is scaled, then rotated, then moved. The same
        // order puts the topmost node's matrix leftmost in the global product below.
        literal[i] = Translation(t[i][0], t[i][1], t[i][2]) * ZugeAffineMatrix(r[i]) * Scaling(s[i][0], s[i][1], s[i][2]);
        ExpectNear(ZuGetNodeLocalMatrix(nodes[i]), literal[i]);
    }
    ExpectNear(ZuGetNodeGlobalMatrix(nodes[2]), literal[0] * literal[1] * literal[2], 1e-9);
    ExpectNear(ZuGetNodeGlobalMatrix(nullptr), ZugeAffineMatrix());
}

// Carries the manager into the function run on the small stack and the resulting x back out, as
// that function takes and returns bare pointers.
struct DeepChain
{
    ZuMoxSdkManager* manager;
    double x = 0;
};

void* GlobalOfDeepChain(void* data)
{
    auto* chain = static_cast<DeepChain*>(data);
    // Joined from the bottom up, so that no join climbs a long chain.
    std::vector<ZuMoxNode*> links;
    for (int i = 0; i < 1000; ++i) {
        links.push_back(chain->manager->CreateNode(("d" + std::to_string(i)).c_str()));
        links.back()->SetLocalTranslation(ZugeTVector(1, 0, 0));
    }
    for (size_t i = links.size() - 1; i > 0; --i)
        links[i - 1]->AddChild(links[i]);
    chain->x = ZuGetNodeGlobalMatrix(links.back()).GetElement(3, 0);
    return nullptr;
}

TEST_F(ZuWriterGeometryTest, DeepChainsNeedNoStackPerLevel)
{
    DeepChain chain{m_manager};
    // 64 KiB over 1000 levels leaves about 65 bytes for each, less than the 128 bytes of one
    // matrix of sixteen doubles, so a walk that recursed with a matrix per level would overrun the
    // stack.
    EXPECT_TRUE(scenetest::RunOnSmallStack(64 * 1024, GlobalOfDeepChain, &chain));
    EXPECT_DOUBLE_EQ(chain.x, 1000.0);
}

// Shapes

struct ShapeSpec
{
    // Where the shape puts its points, as full positions and not as offsets from the base.
    std::vector<ZugeTVector> points;
    // The share of the way from the base to the shape that a point moves: with 0.5, a base w of 1
    // and a shape w of 3 give 1 + 0.5 * 2 = 2.
    double value;
};

TEST_F(ZuWriterGeometryTest, ShapeCases)
{
    const std::vector<ZugeTVector> base = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    struct Case
    {
        const char* name;
        std::vector<ShapeSpec> shapes;
        std::vector<ZugeTVector> expected;
    };
    // The result is the base plus every shape's own difference times its value. In the order case
    // the first point gains 0.5 * 2 along x and 1 * 1 along z, giving (1, 0, 1).
    const std::vector<Case> cases = {
        {"value 0 changes nothing", {{{{5, 5, 5, 1}, {5, 5, 5, 1}, {5, 5, 5, 1}}, 0.0}}, base},
        {"two full shapes on one point add",
         {{{{0, 0, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, 1.0}, {{{2, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, 1.0}},
         {{2, 0, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}},
        {"order does not matter",
         {{{{2, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, 0.5}, {{{0, 0, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, 1.0}},
         {{1, 0, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}},
        {"w moves too", {{{{0, 0, 0, 3}, {1, 0, 0, 1}, {0, 1, 0, 1}}, 0.5}}, {{0, 0, 0, 2}, {1, 0, 0, 1}, {0, 1, 0, 1}}},
        {"a short shape moves its own points", {{{{0, 0, 4, 1}}, 0.5}}, {{0, 0, 2, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuMoxMesh* mesh = MeshNode(c.name, base, {{0, 1, 2}});
        for (size_t k = 0; k < c.shapes.size(); ++k) {
            ZuMoxShape* shape = m_manager->CreateShape();
            shape->InitControlPoints(int(c.shapes[k].points.size()));
            for (size_t i = 0; i < c.shapes[k].points.size(); ++i)
                shape->GetControlPoints()[i] = c.shapes[k].points[i];
            ASSERT_GE(mesh->AddShape(shape, ("s" + std::to_string(k)).c_str()), 0);
            mesh->SetDefaultShapeValue(int(k), c.shapes[k].value);
        }
        // A copy is deformed, so that the check at the end can tell whether the mesh's own points
        // were written: two full shapes would leave a z of 1 there instead of 0.
        std::vector<ZugeTVector> points = base;
        ASSERT_TRUE(ZuDeformByShapes(mesh, points.data()));
        for (size_t i = 0; i < base.size(); ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_DOUBLE_EQ(points[i][k], c.expected[i][k]) << i << "," << k;
        // The geometry's own points stay.
        EXPECT_EQ(mesh->GetControlPoints()[0][2], 0.0);
    }
}

// Links

struct LinkSpec
{
    // 0 divides by the total weight, 1 applies the links one after another, and 2 leaves the
    // weight missing from 1 to the point's old position.
    int mode;
    ZugeTVector bonePosition;
    ZugeTVector boneScaling;
    std::vector<std::pair<int, double>> pairs;
    bool withNode = true;
};

class ZuWriterLinkTest : public ZuWriterGeometryTest
{
protected:
    // Bind matrices are left at their defaults, so with a default geometry matrix whatever
    // placement a bone has now shows up as movement of its points.
    ZuMoxMesh* Skinned(const std::vector<ZugeTVector>& points, const std::vector<LinkSpec>& links)
    {
        ZuMoxMesh* mesh = MeshNode(("skin" + std::to_string(m_count++)).c_str(), points, {});
        for (const LinkSpec& spec : links) {
            ZuMoxNode* bone = Node(("bone" + std::to_string(m_count++)).c_str(), Root(), spec.bonePosition,
                                   {0, 0, 0}, spec.boneScaling);
            ZuMoxLink* link = m_manager->CreateLink();
            if (spec.withNode)
                link->SetLink(bone);
            link->SetLinkMode(spec.mode);
            for (auto [i, w] : spec.pairs)
                link->AddControlPointIndex(i, w);
            mesh->AddLink(link);
        }
        return mesh;
    }
    int m_count = 0;
};

TEST_F(ZuWriterLinkTest, LinkCases)
{
    const ZugeTVector p{1, 1, 1, 1};
    const ZugeTVector one{1, 1, 1};
    struct Case
    {
        const char* name;
        std::vector<LinkSpec> links;
        ZugeTVector expected;
    };
    // With the bone 2 along x, a point at 1 goes to 3. At weight 0.5, normalizing gives 1.5 / 0.5
    // = 3, and total-one gives 1.5 + 0.5 * 1 = 2. The additive pair first moves x to 3 and then
    // doubles it to 6; the other order would give 4. In the last case the first link's mode
    // decides for both, and the total weight of 1 again gives 3.
    const std::vector<Case> cases = {
        {"normalize 0.5", {{0, {2, 0, 0}, one, {{0, 0.5}}}}, {3, 1, 1}},
        {"total-one 0.5", {{2, {2, 0, 0}, one, {{0, 0.5}}}}, {2, 1, 1}},
        {"additive composes in order", {{1, {2, 0, 0}, one, {{0, 1.0}}}, {1, {0, 0, 0}, {2, 2, 2}, {{0, 1.0}}}}, {6, 2, 2}},
        {"additive half", {{1, {2, 0, 0}, one, {{0, 0.5}}}}, {2, 1, 1}},
        {"weight 0", {{0, {2, 0, 0}, one, {{0, 0.0}}}}, p},
        {"untouched point", {{0, {2, 0, 0}, one, {{2, 1.0}}}}, p},
        {"link without node", {{0, {2, 0, 0}, one, {{0, 1.0}}, false}}, p},
        {"later mode ignored", {{0, {2, 0, 0}, one, {{0, 0.5}}}, {1, {2, 0, 0}, one, {{0, 0.5}}}}, {3, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuMoxMesh* mesh = Skinned({p, p, p}, c.links);
        std::vector<ZugeTVector> points = {p, p, p};
        ASSERT_TRUE(ZuDeformByLinks(ZugeAffineMatrix(), mesh, points.data()));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(points[0][k], c.expected[k], 1e-12) << k;
        EXPECT_EQ(points[1], p);
    }
}

TEST_F(ZuWriterLinkTest, BindEqualToPresentMovesNothing)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> u(-3, 3);
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        ZugeTVector p{u(random), u(random), u(random), 1};
        ZuMoxMesh* mesh = Skinned({p}, {{mode, {u(random), u(random), u(random)}, {1.5, 1.5, 1.5}, {{0, 0.3}}},
                                       {mode, {u(random), 0, 0}, {1, 1, 1}, {{0, 0.45}}}});
        ZugeAffineMatrix geometry(ZugeTVector(1, 2, 3), ZugeTVector(10, 20, 30), ZugeTVector(2, 2, 2));
        // The bind matrices record the present placement, so each link's matrix reduces to the
        // identity. The weights sum to 0.75: mode 0 divides that out, mode 2 adds back the missing
        // 0.25 of the point, and mode 1 multiplies identities. This has to follow the placing of
        // the bones, as it reads their global matrices.
        for (int k = 0; k < mesh->GetLinkCount(); ++k) {
            ZuMoxLink* link = mesh->GetLink(k);
            link->SetTransformMatrix(geometry);
            link->SetTransformLinkMatrix(ZuGetNodeGlobalMatrix(link->GetLink()));
        }
        ZugeTVector q = p;
        ASSERT_TRUE(ZuDeformByLinks(geometry, mesh, &q));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(q[k], mode == 2 ? p[k] : p[k], 1e-9) << k;
    }
}

// The skin algorithm transcribed over plain arrays, row vectors, with an
// inverse of its own.
using M16 = std::array<double, 16>;

M16 Raw(const ZugeAffineMatrix& m)
{
    M16 r;
    const double* e = m;
    for (int i = 0; i < 16; ++i)
        r[i] = e[i];
    r[3] = r[7] = r[11] = 0;
    r[15] = 1;
    return r;
}

// The operands stand in the reverse order of the matrix class's operator: Mul(a, b) here is b * a
// there.
M16 Mul(const M16& a, const M16& b)  // a then b
{
    M16 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r[4 * i + j] += a[4 * i + k] * b[4 * k + j];
    return r;
}

// Takes its matrix by value because elimination consumes it: as a is reduced to the identity, the
// same row steps turn inv from the identity into the inverse. The matrix must be invertible, since
// a pivot of 0 would be divided by; the callers' uniform scales of at least 0.5 ensure that.
M16 GaussJordan(M16 a)
{
    M16 inv{};
    for (int i = 0; i < 4; ++i)
        inv[5 * i] = 1;
    for (int c = 0; c < 4; ++c) {
        // The largest entry left in the column becomes the pivot, which keeps rounding small and
        // passes over a 0 on the diagonal.
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[4 * r + c]) > std::fabs(a[4 * pivot + c]))
                pivot = r;
        for (int k = 0; k < 4; ++k) {
            std::swap(a[4 * c + k], a[4 * pivot + k]);
            std::swap(inv[4 * c + k], inv[4 * pivot + k]);
        }
        // d, and f below, are copies because the loops overwrite the very entries they came from:
        // a[4 * c + c] is already 1 once k has passed c.
        double d = a[4 * c + c];
        for (int k = 0; k < 4; ++k) {
            a[4 * c + k] /= d;
            inv[4 * c + k] /= d;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == c)
                continue;
            double f = a[4 * r + c];
            for (int k = 0; k < 4; ++k) {
                a[4 * r + k] -= f * a[4 * c + k];
                inv[4 * r + k] -= f * inv[4 * c + k];
            }
        }
    }
    return inv;
}

// Random placements: translations in [-5, 5], angles in [-180, 180] and
// uniform scales in [0.5, 2].
struct RandomPlacements
{
    explicit RandomPlacements(unsigned seed) : random(seed) {}
    ZugeAffineMatrix Trs()
    {
        double s = scale(random);
        return ZugeAffineMatrix(ZugeTVector(u(random), u(random), u(random)),
                                ZugeTVector(angle(random), angle(random), angle(random)), ZugeTVector(s, s, s));
    }
    std::mt19937 random;
    std::uniform_real_distribution<double> u{-5, 5}, angle{-180, 180}, scale{0.5, 2}, weight{0, 1};
};

TEST_F(ZuWriterLinkTest, RandomSkinsMatchTheTranscription)
{
    RandomPlacements placements(11);
    auto& random = placements.random;
    auto &u = placements.u, &angle = placements.angle, &scale = placements.scale, &weight = placements.weight;
    auto trs = [&] { return placements.Trs(); };
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        const int n = 12, mode = trial % 3;
        std::vector<ZugeTVector> points(n);
        for (auto& p : points)
            p = ZugeTVector(u(random), u(random), u(random), 1);
        ZuMoxMesh* mesh = MeshNode(("r" + std::to_string(trial)).c_str(), points, {});
        ZugeAffineMatrix g = trs();
        std::vector<M16> blend(n, M16{});
        std::vector<double> total(n, 0.0);
        // Additive links multiply into the blend, so it starts as the identity; the other modes
        // add to it, so it starts at 0.
        if (mode == 1)
            for (auto& m : blend)
                m = Raw(ZugeAffineMatrix());
        for (int k = 0; k < 3; ++k) {
            ZuMoxNode* bone = Node(("rb" + std::to_string(trial) + "_" + std::to_string(k)).c_str(), Root(), {0, 0, 0},
                                   {0, 0, 0}, {1, 1, 1});
            double s = scale(random);
            bone->SetLocalTranslation(ZugeTVector(u(random), u(random), u(random)));
            bone->SetLocalRotation(ZugeTVector(angle(random), angle(random), angle(random)));
            bone->SetLocalScaling(ZugeTVector(s, s, s));
            ZuMoxLink* link = m_manager->CreateLink();
            link->SetLink(bone);
            link->SetLinkMode(mode);
            ZugeAffineMatrix t = trs(), tl = trs();
            link->SetTransformMatrix(t);
            link->SetTransformLinkMatrix(tl);
            M16 bound = Raw(link->GetTransformMatrix()), present = Raw(g);
            ZuMoxNode* associate = nullptr;
            if (mode == 1 && k == 1) {
                associate = Node(("ra" + std::to_string(trial)).c_str(), Root(), {u(random), 0, 0}, {0, 30, 0}, {1, 1, 1});
                link->SetAssociateModel(associate);
                link->SetTransformAssociateModelMatrix(trs());
                bound = Raw(link->GetTransformAssociateModelMatrix());
                present = Raw(ZuGetNodeLocalMatrix(associate));
            }
            // Read from left to right: d carries a point from its bind placement into the bone's
            // space, and the inverse of e carries it from the bone's space as it is now back into
            // that of present. The local matrices serve as global ones because these nodes hang
            // directly under Root.
            M16 d = Mul(bound, GaussJordan(Raw(link->GetTransformLinkMatrix())));
            M16 e = Mul(present, GaussJordan(Raw(ZuGetNodeLocalMatrix(bone))));
            M16 f = Mul(d, GaussJordan(e));
            for (int j = 0; j < 5; ++j) {
                int i = int(random() % n);
                double w = j == 4 ? 0.0 : weight(random);
                link->AddControlPointIndex(i, w);
                if (w == 0)
                    continue;
                M16 x;
                for (int q = 0; q < 16; ++q)
                    x[q] = f[q] * w;
                // Mixes the link with the identity: weight 0.25 keeps three quarters of the point
                // in place. Multiplying on the right makes later links act on the result of
                // earlier ones.
                if (mode == 1) {
                    for (int q = 0; q < 4; ++q)
                        x[5 * q] += 1 - w;
                    blend[i] = Mul(blend[i], x);
                    total[i] = 1;
                } else {
                    for (int q = 0; q < 16; ++q)
                        blend[i][q] += x[q];
                    total[i] += w;
                }
            }
            mesh->AddLink(link);
        }
        std::vector<ZugeTVector> deformed = points;
        ASSERT_TRUE(ZuDeformByLinks(g, mesh, deformed.data()));
        for (int i = 0; i < n; ++i) {
            double expected[3];
            for (int c = 0; c < 3; ++c) {
                const M16& m = blend[i];
                double v = points[i][0] * m[c] + points[i][1] * m[4 + c] + points[i][2] * m[8 + c] + m[12 + c];
                // A total of 0 must be handled first, as mode 0 would divide by it. In mode 2 a
                // total above 1 makes the remaining share negative: at 1.4 it is -0.4.
                if (total[i] == 0)
                    v = points[i][c];
                else if (mode == 0)
                    v /= total[i];
                else if (mode == 2)
                    v += (1 - total[i]) * points[i][c];
                expected[c] = v;
            }
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(deformed[i][c], expected[c], 1e-9 * (1 + std::fabs(expected[c]))) << i << "," << c;
        }
    }
}

// The skin blend as first written: one matrix per point over the whole mesh,
// every link's pairs in turn. The reference for the blends made by tiles.
void WholeMeshBlend(const ZugeAffineMatrix& g, ZuMoxMesh* geometry, ZugeTVector* points)
{
    int n = geometry->GetControlPointsCount();
    int mode = geometry->GetLink(0)->GetLinkMode();
    bool additive = mode == ZuMoxLink::eAdditive;
    // Widened before multiplying, so that 16 * n is not computed as an int.
    std::vector<double> blend(size_t(16) * size_t(n), 0.0), weights(size_t(n), 0.0);
    if (additive)
        for (int i = 0; i < n; ++i)
            ZugeMatrixIdentity(&blend[size_t(16) * size_t(i)]);
    for (int k = 0; k < geometry->GetLinkCount(); ++k) {
        ZuMoxLink* link = geometry->GetLink(k);
        ZuMoxNode* bone = link->GetLink();
        ZugeAffineMatrix bound = link->GetTransformMatrix(), present = g;
        if (additive && link->GetAssociateModel()) {
            bound = link->GetTransformAssociateModelMatrix();
            present = ZuGetNodeGlobalMatrix(link->GetAssociateModel());
        }
        // The same d and e as in the array version, written in the class's operand order. Each
        // link needs a node, and the matrices inverted here must have an inverse.
        ZugeAffineMatrix toBone = link->GetTransformLinkMatrix().Inverse() * bound;
        ZugeAffineMatrix f = (ZuGetNodeGlobalMatrix(bone).Inverse() * present).Inverse() * toBone;
        const double* fe = f;
        for (int j = 0; j < link->GetControlPointIndicesCount(); ++j) {
            int i = link->GetControlPointIndices()[j];
            double w = link->GetControlPointWeights()[j];
            if (w == 0.0 || i < 0 || i >= n)
                continue;
            double* m = &blend[size_t(16) * size_t(i)];
            if (additive) {
                ZugeAffineMatrix x;
                double* xe = x;
                for (int q = 0; q < 16; ++q)
                    xe[q] = fe[q];
                fmt::ZugeAffineMatrixScale(x, w);
                fmt::ZugeAffineMatrixAddToDiagonal(x, 1.0 - w);
                ZugeAffineMatrixMultiply(m, xe, m);
                weights[size_t(i)] = 1.0;
            } else {
                for (int q = 0; q < 16; ++q)
                    m[q] += fe[q] * w;
                weights[size_t(i)] += w;
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        double wi = weights[size_t(i)];
        if (wi == 0.0)
            continue;
        double p[4] = {0, 0, 0, 0};
        ZugeMatrixTransformPoint(p, &blend[size_t(16) * size_t(i)], points[i]);
        // Clears the transformed fourth component, so in the total-one mode it becomes the old one
        // times 1 - wi, and in the other modes it stays 0.
        p[3] = 0.0;
        for (int c = 0; c < 4; ++c) {
            // Divides by wi instead of multiplying by its reciprocal, which can round differently;
            // the test that uses this result compares bits.
            if (mode == ZuMoxLink::eLinkModeNone)
                p[c] = p[c] / wi;
            else if (mode == ZuMoxLink::eTotal1)
                p[c] += points[i][c] * (1.0 - wi);
        }
        points[i] = ZugeTVector(p);
    }
}

TEST_F(ZuWriterLinkTest, LargeSkinsGiveTheBitsOfTheWholeMeshBlend)
{
    RandomPlacements placements(57);
    auto& random = placements.random;
    auto &u = placements.u, &angle = placements.angle, &weight = placements.weight;
    auto trs = [&] { return placements.Trs(); };
    // Several tiles of points, reached by few links or many; in the middle
    // rounds one link names its points out of order.
    const int n = 4500;
    for (int round = 0; round < 9; ++round) {
        SCOPED_TRACE(round);
        const int mode = round % 3;
        // Rounds 0 to 2 use five links in order, 3 to 5 shuffle one of them, and 6 to 8 use ten
        // links; each group goes through all three modes.
        const bool shuffled = round >= 3 && round < 6;
        const int linkCount = round < 6 ? 5 : 10;
        std::vector<ZugeTVector> points(static_cast<size_t>(n));
        for (auto& p : points)
            p = ZugeTVector(u(random), u(random), u(random), 1);
        ZuMoxMesh* mesh = MeshNode(("big" + std::to_string(round)).c_str(), points, {});
        ZugeAffineMatrix g = trs();
        for (int k = 0; k < linkCount; ++k) {
            ZuMoxNode* bone = Node(("bb" + std::to_string(round) + "_" + std::to_string(k)).c_str(), Root(),
                                   {u(random), u(random), u(random)}, {angle(random), angle(random), 0}, {1, 1, 1});
            ZuMoxLink* link = m_manager->CreateLink();
            link->SetLink(bone);
            link->SetLinkMode(mode);
            link->SetTransformMatrix(trs());
            link->SetTransformLinkMatrix(trs());
            if (mode == 1 && k == 2) {
                link->SetAssociateModel(Node(("ba" + std::to_string(round)).c_str(), Root(), {u(random), 0, 0},
                                             {0, 30, 0}, {1, 1, 1}));
                link->SetTransformAssociateModelMatrix(trs());
            }
            // Increasing points with repeats and weights of 0, and pairs
            // naming no point at either end.
            std::vector<int> named = {-1};
            // A draw of 1 or 2 out of four names the point and draws again, so a link leaves about
            // half the points unnamed and names about a quarter twice or more.
            for (int i = 0; i < n; ++i)
                for (int r = int(random() % 4); r == 1 || r == 2; r = int(random() % 4))
                    named.push_back(i);
            named.push_back(n);
            named.push_back(INT_MAX);
            if (shuffled && k == 3)
                std::shuffle(named.begin(), named.end(), random);
            for (int i : named)
                link->AddControlPointIndex(i, random() % 50 == 0 ? 0.0 : weight(random));
            mesh->AddLink(link);
        }
        std::vector<ZugeTVector> ours = points, expected = points;
        ASSERT_TRUE(ZuDeformByLinks(g, mesh, ours.data()));
        WholeMeshBlend(g, mesh, expected.data());
        int moved = 0;
        for (int i = 0; i < n; ++i) {
            // Equal bits are stricter than equal values: -0.0 and 0.0 differ here. Floating-point
            // sums depend on their order, so the tiles must take a point's pairs in the same order
            // as the reference.
            ASSERT_EQ(std::memcmp(&ours[size_t(i)], &expected[size_t(i)], sizeof(ZugeTVector)), 0) << i;
            moved += ours[size_t(i)] != points[size_t(i)];
        }
        // With five links a point goes unnamed with a chance of about 1 in 32, so most must move;
        // otherwise two results that both did nothing would agree.
        EXPECT_GT(moved, n / 2);
    }
}

TEST_F(ZuWriterLinkTest, HostileLinks)
{
    const ZugeTVector p{1, 1, 1, 1};
    // Pairs naming no control point are skipped.
    ZuMoxMesh* mesh = Skinned({p, p}, {{0, {2, 0, 0}, {1, 1, 1}, {{-1, 1.0}, {2, 1.0}, {INT_MAX, 1.0}, {1, 1.0}}}});
    std::vector<ZugeTVector> points = {p, p};
    ASSERT_TRUE(ZuDeformByLinks(ZugeAffineMatrix(), mesh, points.data()));
    // The mesh has points 0 and 1, so 2 is the first number past its end. Only the last pair
    // counts, and it moves point 1 from x = 1 to 3.
    EXPECT_EQ(points[0], p);
    EXPECT_NEAR(points[1][0], 3.0, 1e-12);

    // A bone scaled to 0 has no inverse: skipped, nothing infinite.
    for (int mode = 0; mode < 3; ++mode) {
        ZuMoxMesh* flat = Skinned({p}, {{mode, {2, 0, 0}, {0, 1, 1}, {{0, 1.0}}}});
        ZugeTVector q = p;
        ASSERT_TRUE(ZuDeformByLinks(ZugeAffineMatrix(), flat, &q));
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(std::isfinite(q[k])) << mode << "," << k;
        // The point must come back exactly, not merely finite: skipping the only link leaves no
        // weight to apply.
        EXPECT_EQ(q, p);
    }

    // Refused memory leaves the points.
    ZuMoxMesh* big = Skinned({p, p, p}, {{0, {2, 0, 0}, {1, 1, 1}, {{0, 1.0}, {1, 1.0}}}});
    std::vector<ZugeTVector> before = {p, p, p}, after = before;
    // Refuses requests of 24 bytes or more, the size of one double for each of the three points,
    // so the per-point arrays cannot be had.
    ZuHeapSetFailureHook([](size_t bytes) { return bytes >= 3 * sizeof(double); });
    bool ok = ZuDeformByLinks(ZugeAffineMatrix(), big, after.data());
    bool shapes = ZuDeformByShapes(big, after.data());
    // Taken off before the checks, which may allocate memory themselves.
    ZuHeapSetFailureHook(nullptr);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(shapes);  // no shapes: nothing to allocate
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(&before[i], &after[i], sizeof(ZugeTVector)), 0);
}

}  // namespace

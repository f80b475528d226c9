/*
 * Sets up library nodes and works out what their global transforms ought to be, so that a test can
 * compare the two. One NodeSetup goes both ways: Apply writes it to a node, and LocalOracle and
 * GlobalOracle turn it into expected matrices. LocalOracle transposes its result, and from there
 * on translations sit in row 3. RandomTree lists parents before children, and Oracle relies on
 * that to compose globals in one pass. Without defaults, Oracle reads the take at index 1, so a
 * take such as the one KeyAll adds has to exist first.
 */
#pragma once

#include "NodeFixture.h"
#include "base/ZuRotationOrder.h"
#include "base/ZuTime.h"
#include "base/ZugeAffineMatrix.h"
#include "scene/ZuMoxNodeProperties.h"
#include "curves/ZuFCurve.h"
#include "scene/ZuMoxTakeNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

// An oracle of node transforms that shares no code with the library's
// evaluation: 4 x 4 matrices of its own, pivot chains in column-vector
// order built from elementary matrices, and globals composed as the inherit
// types say. Nodes are set up as a reader does: through their properties,
// then CopyPropertiesToState.
namespace scenetest {

using Mat = std::array<std::array<double, 4>, 4>;

inline Mat Identity4()
{
    Mat m{};
    for (int i = 0; i < 4; ++i)
        m[i][i] = 1.0;
    return m;
}

// With column vectors b acts first, with row vectors a does; both readings are used below. Mat is
// an alias of std::array, so argument-dependent lookup does not find this operator outside
// scenetest.
inline Mat operator*(const Mat& a, const Mat& b)
{
    // The sums below accumulate in place, so the entries have to start at zero.
    Mat m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                m[r][c] += a[r][k] * b[k][c];
    return m;
}

// Serves both to switch between column and row layout and as the inverse of a pure rotation.
inline Mat Transposed(const Mat& a)
{
    Mat m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = a[c][r];
    return m;
}

// Column-vector elementary matrices.
inline Mat Translate(const double v[3], double sign = 1.0)
{
    // With sign -1 this is the inverse translation, which is how the pivot chain steps back from a
    // pivot.
    Mat m = Identity4();
    for (int i = 0; i < 3; ++i)
        m[i][3] = sign * v[i];
    return m;
}

inline Mat Diagonal(const double v[3])
{
    Mat m = Identity4();
    for (int i = 0; i < 3; ++i)
        m[i][i] = v[i];
    return m;
}

inline Mat AxisRotation(int axis, double degrees)
{
    const double a = degrees * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // The two axes after the given one, in cyclic order, keep the rotation right-handed: axis 1
    // gives i = 2 and j = 0, so -s lands in m[2][0] and s in m[0][2].
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    Mat m = Identity4();
    m[i][i] = c;
    m[i][j] = -s;
    m[j][i] = s;
    m[j][j] = c;
    return m;
}

// The rows of a row-layout matrix of the library as a column-vector matrix.
inline Mat FromLibrary(const double* m)
{
    // Swapping r and c transposes on the way: a translation in m[12] to m[14] ends up in column 3.
    Mat out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[c][r] = m[4 * r + c];
    return out;
}

// Rotation orders 0 to 5 as single-axis rotations, the first named applied
// first; the spherical order through the base library.
inline Mat EulerColumn(const double r[3], int order)
{
    // Each row lists the axes in the order they act: order 1 is X, then Z, then Y.
    static const int kSequence[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    // The table has rows for 0 to 5 only, so order 6 has to leave before the lookup.
    if (order == 6) {
        ZugeAffineMatrix m;
        ZuRotationOrder(12).EulerToMatrix(m, r);
        return FromLibrary(m);
    }
    Mat m = Identity4();
    for (int k = 0; k < 3; ++k) {
        const int axis = kSequence[order][k];
        // Multiplying on the left makes the later axis act later on a column vector; order 1 ends
        // as Ry * Rz * Rx.
        m = AxisRotation(axis, r[axis]) * m;
    }
    return m;
}

// What a reader stores in a node's properties.
struct NodeSetup
{
    // The defaults describe an identity transform: no offsets, no angles, unit scales.
    double t[3] = {0, 0, 0};
    double r[3] = {0, 0, 0};
    double s[3] = {1, 1, 1};
    double rotationOffset[3] = {0, 0, 0};
    double rotationPivot[3] = {0, 0, 0};
    double scalingOffset[3] = {0, 0, 0};
    double scalingPivot[3] = {0, 0, 0};
    double pre[3] = {0, 0, 0};
    double post[3] = {0, 0, 0};
    // Takes 0 to 6, and matters to the oracle only while rotationActive is set and limitOnly is
    // not.
    int order = 0;
    bool rotationActive = false;
    bool limitOnly = false;
    // Picks how the parent's scaling is passed on, 0 to 2; see GlobalOracle.
    int inherit = 0;
};

inline ZugeTVector Vec(const double v[3])
{
    return ZugeTVector(v[0], v[1], v[2], 1.0);
}

inline void Apply(ZuMoxNode* node, const NodeSetup& setup)
{
    ZuMoxNodeProperties& p = *node->GetProperties();
    p.m_rotationOffset.Set(Vec(setup.rotationOffset));
    p.m_rotationPivot.Set(Vec(setup.rotationPivot));
    p.m_scalingOffset.Set(Vec(setup.scalingOffset));
    p.m_scalingPivot.Set(Vec(setup.scalingPivot));
    p.m_preRotation.Set(Vec(setup.pre));
    p.m_postRotation.Set(Vec(setup.post));
    p.m_rotationOrder.Set(ERotationOrder(setup.order));
    p.m_rotationActive.Set(setup.rotationActive);
    p.m_rotationSpaceForLimitOnly.Set(setup.limitOnly);
    node->CopyPropertiesToState();
    // The inherit type and the three local parts go through the node's own setters, not through
    // the property set.
    node->SetTransformInheritType(ETransformInheritType(setup.inherit));
    node->SetLocalTranslation(Vec(setup.t));
    node->SetLocalRotation(Vec(setup.r));
    node->SetLocalScaling(Vec(setup.s));
}

// The local transform of the pivot chain, as the library lays matrices out
// (row vectors), with its rotation and scaling apart.
struct OracleLocal
{
    Mat matrix;
    Mat rotation;
    double s[3];
};

// The values t, r and s are passed in because Oracle reads them from curves; n.t, n.r and n.s are
// not used here.
inline OracleLocal LocalOracle(const NodeSetup& n, const double t[3], const double r[3], const double s[3])
{
    // When inactive, pre, post and the order are all dropped and r is taken as order 0. Offsets
    // and pivots still apply.
    const bool active = n.rotationActive && !n.limitOnly;
    // The post rotation enters inverted: with r = (0, 0, 30), post = (0, 0, 10) and no pre
    // rotation, the net turn is 20 degrees about Z.
    Mat rotation = active ? EulerColumn(n.pre, 0) * EulerColumn(r, n.order) * Transposed(EulerColumn(n.post, 0))
                          : EulerColumn(r, 0);
    // Read from the right, as a point meets it. With a scaling pivot of (2, 0, 0), s = (3, 1, 1)
    // and all else zero, x = 2 stays put and x = 3 goes to 3 * (3 - 2) + 2 = 5.
    Mat chain = Translate(t) * Translate(n.rotationOffset) * Translate(n.rotationPivot) * rotation *
                Translate(n.rotationPivot, -1) * Translate(n.scalingOffset) * Translate(n.scalingPivot) *
                Diagonal(s) * Translate(n.scalingPivot, -1);
    OracleLocal local{Transposed(chain), Transposed(rotation), {s[0], s[1], s[2]}};
    return local;
}

// A node's global parts in the row layout.
struct OracleGlobal
{
    // The upper 3 x 3 of matrix is scaling * rotation. The scaling is diagonal for inherit type 0
    // but may be a full 3 x 3 for a child of the other types. localScaling is the node's own, kept
    // for children of type 2.
    Mat matrix;
    Mat rotation;
    Mat scaling;
    double localScaling[3];
};

// Keeps the upper 3 x 3 and resets the rest to identity, so a translation cannot leak into a
// product.
inline Mat Rotation3(const Mat& m)
{
    Mat out = m;
    for (int i = 0; i < 3; ++i)
        out[3][i] = out[i][3] = 0.0;
    out[3][3] = 1.0;
    return out;
}

// A null parent means a root. Otherwise the parent's global must be complete, since its rotation,
// scaling and matrix are all read.
inline OracleGlobal GlobalOracle(const OracleLocal& local, int inherit, const OracleGlobal* parent)
{
    OracleGlobal g{};
    std::copy(local.s, local.s + 3, g.localScaling);
    const Mat sm = Diagonal(local.s);
    const Mat& rm = local.rotation;
    double tv[3] = {local.matrix[3][0], local.matrix[3][1], local.matrix[3][2]};
    double t[3] = {tv[0], tv[1], tv[2]};
    if (parent) {
        g.rotation = rm * parent->rotation;
        // Type 0 multiplies scales axis by axis, ignoring rotation: a parent of (2, 1, 1) and a
        // child of (3, 1, 1) give (6, 1, 1) however the child is turned.
        if (inherit == 0) {
            double d[3];
            for (int i = 0; i < 3; ++i)
                d[i] = parent->scaling[i][i] * local.s[i];
            g.scaling = Diagonal(d);
        } else {
            Mat ps = Rotation3(parent->scaling);
            if (inherit == 2) {
                // Type 2 divides out the parent's own local scale, which must not be zero. Under a
                // root scaled (2, 1, 1), 0.5 * 2 leaves 1, and the child shows just its own scale.
                double inverse[3];
                for (int i = 0; i < 3; ++i)
                    inverse[i] = 1.0 / parent->localScaling[i];
                ps = Diagonal(inverse) * ps;
            }
            // The trailing transpose cancels against rm in g.rotation, so the final product is sm
            // * rm * ps * parent rotation.
            g.scaling = sm * rm * ps * Transposed(rm);
        }
        // The position goes through the parent's full matrix for every inherit type. A child at x
        // = 3 under an unrotated parent at the origin, scaled (2, 1, 1), lands at x = 6 even with
        // type 2.
        for (int c = 0; c < 3; ++c)
            t[c] = tv[0] * parent->matrix[0][c] + tv[1] * parent->matrix[1][c] + tv[2] * parent->matrix[2][c] +
                   parent->matrix[3][c];
    } else {
        g.rotation = rm;
        g.scaling = sm;
    }
    if (inherit == 0) {
        double d[3] = {g.scaling[0][0], g.scaling[1][1], g.scaling[2][2]};
        g.matrix = Diagonal(d) * g.rotation;
    } else {
        g.matrix = Rotation3(g.scaling) * g.rotation;
    }
    for (int c = 0; c < 3; ++c)
        g.matrix[3][c] = t[c];
    return g;
}

// The twelve x, y, z entries within 1e-9 of the matrix's size.
inline ::testing::AssertionResult NearMatrix(const double* actual, const Mat& expected, double tolerance = 1e-9)
{
    // Starting at 1 keeps the tolerance from shrinking for small matrices; a largest entry of 250
    // allows a difference of 2.5e-7.
    double size = 1.0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            size = std::max(size, std::fabs(expected[r][c]));
    // The negated comparison makes a NaN entry fail, which a plain greater-than test would let
    // through.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(std::fabs(actual[4 * r + c] - expected[r][c]) <= tolerance * size))
                return ::testing::AssertionFailure()
                       << "entry (" << r << ", " << c << ") is " << actual[4 * r + c] << ", expected "
                       << expected[r][c];
    return ::testing::AssertionSuccess();
}

// The two transpositions cancel, so entry (r, c) is m[4 * r + c], the layout of OracleGlobal.
inline Mat RowMatrix(const double* m)
{
    return Transposed(FromLibrary(m));
}

inline ZuTime Seconds(double seconds)
{
    ZuTime time;
    time.SetFromSeconds(seconds);
    return time;
}

// Covers all sixteen entries, including the fourth column that NearMatrix leaves out.
inline bool AllFinite(const double* m)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i]))
            return false;
    return true;
}

// Trees of nodes set up as a reader does.
class TransformTest : public NodeTest
{
protected:
    // A random tree: depth up to six and up to three children, or a chain.
    struct Tree
    {
        // Three parallel lists. A root has parent -1, and any other parent index is lower than the
        // node's own.
        std::vector<ZuMoxNode*> nodes;
        std::vector<int> parents;
        std::vector<NodeSetup> setups;
    };

    static double Uniform(std::mt19937& random, double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(random);
    }

    static void RandomTriple(std::mt19937& random, double v[3], double low, double high, double chance = 1.0)
    {
        // One draw decides for the whole triple, so it is either all random or all zero. A chance
        // of 1.0 always passes, as the draw stays below 1.
        bool present = Uniform(random, 0.0, 1.0) < chance;
        for (int i = 0; i < 3; ++i)
            v[i] = present ? Uniform(random, low, high) : 0.0;
    }

    // Gentle ranges keep long chains in bounds: thirty scales of 1.03 multiply to about 2.4,
    // thirty of 2.0 to about 1e9.
    NodeSetup RandomSetup(std::mt19937& random, bool gentle, int maxOrder)
    {
        NodeSetup n;
        // The sequence of draws ties a seed to its trees; reordering these calls gives other trees
        // for the same seed.
        RandomTriple(random, n.t, gentle ? -1.0 : -10.0, gentle ? 1.0 : 10.0);
        RandomTriple(random, n.r, -80.0, 80.0);
        RandomTriple(random, n.s, gentle ? 0.97 : 0.5, gentle ? 1.03 : 2.0);
        RandomTriple(random, n.rotationOffset, -5.0, 5.0, 0.5);
        RandomTriple(random, n.rotationPivot, -5.0, 5.0, 0.5);
        RandomTriple(random, n.scalingOffset, -5.0, 5.0, 0.5);
        RandomTriple(random, n.scalingPivot, -5.0, 5.0, 0.5);
        RandomTriple(random, n.pre, -80.0, 80.0, 0.5);
        RandomTriple(random, n.post, -80.0, 80.0, 0.5);
        n.order = std::uniform_int_distribution<int>(0, maxOrder)(random);
        n.rotationActive = Uniform(random, 0.0, 1.0) < 0.75;
        n.limitOnly = Uniform(random, 0.0, 1.0) < 0.1;
        n.inherit = std::uniform_int_distribution<int>(0, 2)(random);
        return n;
    }

    // May return fewer nodes than count: without chain, growth stops once every node above the
    // sixth level has three children, at 1 + 3 + 9 + 27 + 81 + 243 = 364 nodes.
    Tree RandomTree(std::mt19937& random, bool chain, int count, int maxOrder = 6)
    {
        Tree tree;
        std::vector<int> depth;
        std::vector<int> children;
        for (int i = 0; i < count; ++i) {
            int parent = -1;
            if (chain) {
                parent = i - 1;
            } else if (i > 0) {
                std::vector<int> open;
                for (int j = 0; j < i; ++j)
                    if (depth[j] < 5 && children[j] < 3)
                        open.push_back(j);
                if (open.empty())
                    break;
                parent = open[std::uniform_int_distribution<size_t>(0, open.size() - 1)(random)];
            }
            ZuMoxNode* node = Node(("N" + std::to_string(m_serial++)).c_str());
            NodeSetup setup = RandomSetup(random, chain, maxOrder);
            Apply(node, setup);
            if (parent >= 0) {
                // ASSERT_TRUE needs a function returning void, so a refused child is recorded here
                // and the build goes on.
                EXPECT_TRUE(tree.nodes[parent]->AddChild(node));
                ++children[parent];
            }
            tree.nodes.push_back(node);
            tree.parents.push_back(parent);
            tree.setups.push_back(setup);
            depth.push_back(parent >= 0 ? depth[parent] + 1 : 0);
            children.push_back(0);
        }
        return tree;
    }

    // Keys on the nine curves of a new current take, at 0, 1 and 2 s.
    void KeyAll(Tree& tree, std::mt19937& random)
    {
        // A failed ASSERT leaves just this function; a caller that must stop has to check for the
        // fatal failure itself.
        for (ZuMoxNode* node : tree.nodes) {
            ZuMoxTakeNode* take = node->CreateTakeNode("Walk");
            ASSERT_NE(take, nullptr);
            ZuFCurve* curves[3][3] = {{take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ()},
                                      {take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ()},
                                      {take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ()}};
            // Rows match the rows of curves. Keyed scales start at 0.5, away from the zero that
            // GlobalOracle could not divide by.
            const double ranges[3][2] = {{-10.0, 10.0}, {-80.0, 80.0}, {0.5, 2.0}};
            for (int part = 0; part < 3; ++part)
                for (ZuFCurve* curve : curves[part])
                    for (double seconds : {0.0, 1.0, 2.0})
                        curve->KeyAppend(Seconds(seconds),
                                         float(Uniform(random, ranges[part][0], ranges[part][1])));
            ASSERT_TRUE(node->SetCurrentTakeNode("Walk"));
        }
    }

    // The oracle of every node at the time (or of the defaults).
    static std::vector<OracleGlobal> Oracle(const Tree& tree, bool defaults, ZuTime time)
    {
        std::vector<OracleGlobal> globals;
        for (size_t i = 0; i < tree.nodes.size(); ++i) {
            // Index 0 supplies the defaults, read with GetValue, and the time is then ignored. The
            // take is used unchecked, so it must exist on every node.
            ZuMoxTakeNode* take = tree.nodes[i]->GetTakeNode(defaults ? 0 : 1);
            ZuFCurve* curves[3][3] = {{take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ()},
                                      {take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ()},
                                      {take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ()}};
            double values[3][3];
            for (int part = 0; part < 3; ++part)
                for (int c = 0; c < 3; ++c)
                    values[part][c] = defaults ? curves[part][c]->GetValue() : curves[part][c]->Evaluate(time);
            OracleLocal local = LocalOracle(tree.setups[i], values[0], values[1], values[2]);
            int parent = tree.parents[i];
            // The parent's entry is already filled, and the result is computed before push_back
            // can move the vector's storage.
            globals.push_back(GlobalOracle(local, tree.setups[i].inherit, parent >= 0 ? &globals[parent] : nullptr));
        }
        return globals;
    }

    // Makes a single node without a parent. Its C prefix keeps it apart from the N names of
    // RandomTree, which share the counter.
    ZuMoxNode* Configured(const NodeSetup& setup)
    {
        ZuMoxNode* node = Node(("C" + std::to_string(m_serial++)).c_str());
        Apply(node, setup);
        return node;
    }

    int m_serial = 0;
};

} // namespace scenetest

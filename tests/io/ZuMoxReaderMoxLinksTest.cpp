/*
 * Checks how links and deformers are read and how links are later bound to nodes. Expected
 * matrices are built here from translation, rotation and scaling, written into the file, and
 * compared with what the reader stores, which for some fields is a product with the bone's matrix.
 * Reading a link leaves it with model names alone; ResolveLinkModels turns these into node
 * pointers once the nodes are registered. Invalid control point indices are dropped together with
 * their weights.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MoxGeometryFixture.h"
#include "geometry/ZuMoxDeformer.h"
#include "geometry/ZuMoxLink.h"
#include "scene/ZuMoxNode.h"

namespace {

using namespace moxtest;
namespace fmt = moxsdk_2005_08_beta1;
using fmt::ZuMoxDeformer;
using fmt::ZuMoxLink;

// The oracle of a matrix from its parts, written out: scaling, then the
// rotations about X, Y and Z in that order, then the translation, for row
// vectors.
struct Parts
{
    double t[3];
    // In degrees, about X, Y and Z; Literal converts them to radians.
    double r[3];
    double s[3];
};

using Matrix = std::vector<double>;  // 16, row-major

// With row vectors the left matrix acts first, so Product(a, b) means a, then b. The entries are
// sums built up in place, which is why the result starts at zero.
Matrix Product(const Matrix& a, const Matrix& b)
{
    Matrix out(16, 0.0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                out[4 * r + c] += a[4 * r + k] * b[4 * k + c];
    return out;
}

// Multiplies the parts from left to right in the order they act. For kAssociate the point (0, 0,
// 1) is scaled to (0, 0, 0.5), turned 90 degrees about Y to (0.5, 0, 0), then moved to (0.5, 0,
// 7).
Matrix Literal(const Parts& p)
{
    const double d = M_PI / 180.0;
    double cx = std::cos(p.r[0] * d), sx = std::sin(p.r[0] * d);
    double cy = std::cos(p.r[1] * d), sy = std::sin(p.r[1] * d);
    double cz = std::cos(p.r[2] * d), sz = std::sin(p.r[2] * d);
    Matrix scaling = {p.s[0], 0, 0, 0, 0, p.s[1], 0, 0, 0, 0, p.s[2], 0, 0, 0, 0, 1};
    // The sines carry the signs for row vectors, so these rotations are the transposes of the
    // column vector forms; mixing the two would turn the wrong way.
    Matrix rx = {1, 0, 0, 0, 0, cx, sx, 0, 0, -sx, cx, 0, 0, 0, 0, 1};
    Matrix ry = {cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1};
    Matrix rz = {cz, sz, 0, 0, -sz, cz, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // For row vectors the translation sits in the last row, entries 12 to 14.
    Matrix translation = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, p.t[0], p.t[1], p.t[2], 1};
    return Product(Product(Product(Product(scaling, rx), ry), rz), translation);
}

// Writes the sixteen entries as the values of one field, row by row.
void WriteMatrix(ZuMox& mox, const char* name, const Matrix& m)
{
    mox.BeginField(name);
    for (double v : m)
        mox.WriteValueDouble(v);
    mox.EndField();
}

// Compares with a tolerance, since the two sides may round differently on the way to the same
// product.
void ExpectNear(const ZugeAffineMatrix& actual, const Matrix& expected)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(static_cast<const double*>(actual)[i], expected[i], 1e-9) << "entry " << i;
}

// The four transforms differ from one another, so a matrix read from the wrong field, or a product
// taken in the wrong order, does not match.
const Parts kTransform = {{1, 2, 3}, {10, 20, 30}, {1, 2, 3}};
const Parts kTransformLink = {{-4, 5, 0.5}, {-35, 15, 60}, {2, 2, 2}};
const Parts kAssociate = {{0, 0, 7}, {0, 90, 0}, {1, 1, 0.5}};
const Parts kParent = {{9, 8, 7}, {0, 0, 45}, {1, 1, 1}};

// Each case leaves out some optional fields and checks what the link holds instead. Mode texts
// ignore case, and both an unknown mode and a missing one give eLinkModeNone.
TEST_F(GeometryTest, LinkFields)
{
    struct Case
    {
        const char* label;
        const char* mode;  // null: no "Mode"
        int expectedMode;
        bool indexes;
        bool transformLink;
        bool associateTransform;
    } cases[] = {
        {"additive", "additive", ZuMoxLink::eAdditive, true, true, true},
        {"total1", "TOTAL1", ZuMoxLink::eTotal1, true, false, false},
        {"other mode", "Normalize", ZuMoxLink::eLinkModeNone, false, true, false},
        {"no mode", nullptr, ZuMoxLink::eLinkModeNone, true, false, true},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(EncodingName(encoding)) + ": " + c.label);
            auto reader = InBlock(encoding, [&c](ZuMox& mox) {
                mox.BeginField("Link");
                mox.WriteValueString("Model::Bone");
                mox.OpenFieldBlock();
                if (c.mode)
                    Text(mox, "Mode", c.mode);
                mox.BeginField("UserData");
                mox.WriteValueString("id");
                mox.WriteValueString("some data");
                mox.EndField();
                if (c.indexes)
                    Ints(mox, "Indexes", {0, 5, -1, 2, 4});
                // One weight fewer than there are indexes. Paired by position, (0, 0.1) and (2,
                // 0.4) stay, 5 and -1 go with 0.2 and 0.3, and index 4 has no weight left and gets
                // 0.0.
                Doubles(mox, "Weights", {0.1, 0.2, 0.3, 0.4});
                WriteMatrix(mox, "Transform", Literal(kTransform));
                if (c.transformLink)
                    WriteMatrix(mox, "TransformLink", Literal(kTransformLink));
                // The block nested here has a "Transform" of its own, which the reader must not
                // confuse with the link's field of the same name.
                mox.BeginField("AssociateModel");
                mox.WriteValueString("Model::Associate");
                // A field with a block is closed by ending the block, and one without by EndField,
                // hence the two branches.
                if (c.associateTransform) {
                    mox.OpenFieldBlock();
                    WriteMatrix(mox, "Transform", Literal(kAssociate));
                    mox.EndFieldBlock();
                } else {
                    mox.EndField();
                }
                WriteMatrix(mox, "TransformParent", Literal(kParent));
                mox.EndFieldBlock();
            });
            ASSERT_TRUE(reader->File()->FindField("Link"));
            ZuMoxLink* link = manager->CreateLink();
            // The second argument is the number of control points, so 0 to 4 are the valid
            // indices.
            EXPECT_TRUE(reader->ReadLink(link, 5));
            EXPECT_STREQ(link->GetLinkName(), "Model::Bone");
            // Reading stores the bone's name alone; the pointer stays null until ResolveLinkModels
            // runs.
            EXPECT_EQ(link->GetLink(), nullptr);
            EXPECT_EQ(link->GetLinkMode(), c.expectedMode);
            EXPECT_STREQ(link->GetUserDataID(), "id");
            EXPECT_STREQ(link->GetUserData(), "some data");
            // Index 5 is past the points and -1 is none: both go with their weights.
            std::vector<int> indexes;
            std::vector<double> weights;
            for (int i = 0; i < link->GetControlPointIndicesCount(); ++i) {
                indexes.push_back(link->GetControlPointIndices()[i]);
                weights.push_back(link->GetControlPointWeights()[i]);
            }
            if (c.indexes) {
                EXPECT_EQ(indexes, (std::vector<int>{0, 2, 4}));
                EXPECT_EQ(weights, (std::vector<double>{0.1, 0.4, 0.0}));
            } else {
                // Weights without indexes add no control points, although the "Weights" field is
                // present.
                EXPECT_TRUE(indexes.empty());
            }
            // Without "TransformLink" the bone's matrix is the identity, and the product below
            // then equals the stored transform.
            Matrix bone = c.transformLink ? Literal(kTransformLink) : Literal({{0, 0, 0}, {0, 0, 0}, {1, 1, 1}});
            ExpectNear(link->GetTransformLinkMatrix(), bone);
            // The stored transform, then the bone's.
            ExpectNear(link->GetTransformMatrix(), Product(Literal(kTransform), bone));
            EXPECT_STREQ(link->GetAssociateModelName(), "Model::Associate");
            // A missing associate transform leaves the identity, not the bone's matrix.
            if (c.associateTransform)
                ExpectNear(link->GetTransformAssociateModelMatrix(), Product(Literal(kAssociate), bone));
            else
                ExpectNear(link->GetTransformAssociateModelMatrix(), Literal({{0, 0, 0}, {0, 0, 0}, {1, 1, 1}}));
            EXPECT_TRUE(link->HasTransformParent());
            // Unlike the two transforms above, the parent matrix is kept as stored, with no
            // product.
            ExpectNear(link->GetTransformParentMatrix(), Literal(kParent));
        }
}

// With no block the read succeeds and takes the name, but the mode stays eAdditive as constructed.
// This differs from a block that lacks "Mode", which gives eLinkModeNone.
TEST_F(GeometryTest, LinkWithoutBlockKeepsItsConstruction)
{
    auto reader = InBlock(Encoding::Ascii, [](ZuMox& mox) { Text(mox, "Link", "Model::Bone"); });
    ASSERT_TRUE(reader->File()->FindField("Link"));
    ZuMoxLink* link = manager->CreateLink();
    EXPECT_TRUE(reader->ReadLink(link, 3));
    EXPECT_STREQ(link->GetLinkName(), "Model::Bone");
    EXPECT_EQ(link->GetLinkMode(), ZuMoxLink::eAdditive);
    EXPECT_FALSE(link->HasTransformParent());
}

// The same fields are read into both kinds, and each takes its own: a skin takes the accuracy and
// ignores the indexes, while a cluster does the reverse and reads the matrices as a link does. The
// kind text ignores case.
TEST_F(GeometryTest, Deformers)
{
    struct Case
    {
        const char* kind;
        bool cluster;
    } cases[] = {{"sKiN", false}, {"SKIN", false}, {"Cluster", true}, {"CLUSTER", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto reader = InBlock(Encoding::BinaryLittle, [](ZuMox& mox) {
            mox.WriteIntField("Version", 100);
            mox.WriteIntField("MultiLayer", 1);
            mox.WriteDoubleField("Link_DeformAcuracy", 25.0);
            Text(mox, "Mode", "Total1");
            Ints(mox, "Indexes", {3, -2, 1});
            Doubles(mox, "Weights", {0.5, 0.25, 1.0});
            WriteMatrix(mox, "Transform", Literal(kTransform));
            WriteMatrix(mox, "TransformLink", Literal(kTransformLink));
            mox.BeginField("AssociateModel");
            mox.WriteValueString("Model::Associate");
            mox.OpenFieldBlock();
            WriteMatrix(mox, "Transform", Literal(kAssociate));
            mox.EndFieldBlock();
        });
        ZuMoxDeformer* deformer = manager->CreateDeformer("Deformer::One", c.kind);
        ASSERT_NE(deformer, nullptr);
        ASSERT_EQ(deformer->GetDeformerType(), c.cluster ? ZuMoxDeformer::eCluster : ZuMoxDeformer::eSkin);
        // Taken before the read, to show below that a cluster keeps the accuracy it was created
        // with.
        double accuracy = deformer->GetLinkDeformAccuracy();
        EXPECT_TRUE(reader->ReadDeformer(deformer));
        EXPECT_TRUE(deformer->GetMultiLayer());
        if (!c.cluster) {
            EXPECT_EQ(deformer->GetLinkDeformAccuracy(), 25.0);
            EXPECT_EQ(deformer->GetControlPointIndicesCount(), 0);
            continue;
        }
        EXPECT_EQ(deformer->GetLinkDeformAccuracy(), accuracy);
        EXPECT_EQ(deformer->GetLinkMode(), ZuMoxLink::eTotal1);
        // ReadDeformer is given no point count, so there is no upper limit to check: 3 stays, and
        // -2 goes with its weight 0.25. The second remaining pair is therefore index 1 with weight
        // 1.0.
        ASSERT_EQ(deformer->GetControlPointIndicesCount(), 2);
        EXPECT_EQ(deformer->GetControlPointIndices()[1], 1);
        EXPECT_EQ(deformer->GetControlPointWeights()[1], 1.0);
        ExpectNear(deformer->GetTransformLinkMatrix(), Literal(kTransformLink));
        ExpectNear(deformer->GetTransformMatrix(), Product(Literal(kTransform), Literal(kTransformLink)));
        ExpectNear(deformer->GetTransformAssociateModelMatrix(),
                   Product(Literal(kAssociate), Literal(kTransformLink)));
        EXPECT_FALSE(deformer->HasTransformParent());
    }
}

// Builds one chain from n0 down to n1499 with a side branch under n10, then binds links across it:
// from the bottom up to n3, and from the branch to the bottom. Node names have no "Model::" prefix
// while the link names do, and the two must still match.
TEST_F(GeometryTest, ResolveLinkModelsBindsAnywhereInADeepTree)
{
    GeometryReader reader(manager);
    ZuMoxNode* root = manager->CreateNode("Scene");
    // Deeper than any call stack would bear.
    const int depth = 1500;
    std::vector<ZuMoxNode*> chain;
    ZuMoxNode* parent = root;
    for (int i = 0; i < depth; ++i) {
        ZuMoxNode* node = manager->CreateNode(("n" + std::to_string(i)).c_str());
        ASSERT_TRUE(parent->AddChild(node));
        // Nodes are registered with the reader as they are made, ahead of the call that looks up
        // the link names.
        ASSERT_TRUE(reader.Register(node));
        chain.push_back(node);
        parent = node;
    }
    ZuMoxNode* side = manager->CreateNode("side");
    chain[10]->AddChild(side);
    reader.Register(side);
    // Meshes at the bottom and on the side branch.
    struct Bound
    {
        ZuMoxNode* owner;
        const char* bone;
        const char* associate;
        ZuMoxNode* expectedBone;
        ZuMoxNode* expectedAssociate;
    } cases[] = {
        {chain.back(), "Model::n3", "Model::side", chain[3], side},
        {side, "Model::n1499", "", chain.back(), nullptr},
        {side, "Model::nobody", "Model::nobody", nullptr, nullptr},
    };
    for (const Bound& c : cases) {
        // The side node owns two of the links, so its mesh is created once and reused; both links
        // are fetched from it below.
        if (!c.owner->GetNodeAttribute())
            c.owner->SetNodeAttribute(manager->CreateMesh());
        ZuMoxLink* link = manager->CreateLink();
        link->SetLinkName(c.bone);
        link->SetAssociateModelName(c.associate);
        c.owner->GetGeometry()->AddLink(link);
    }
    // The result is true although one link names a model that does not exist; that link just keeps
    // null pointers.
    EXPECT_TRUE(reader.ResolveLinkModels(root));
    // Listed in the order of the cases, since the loop below pairs the two by position.
    std::vector<ZuMoxLink*> links = {chain.back()->GetGeometry()->GetLink(0), side->GetGeometry()->GetLink(0),
                                     side->GetGeometry()->GetLink(1)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].bone);
        EXPECT_EQ(links[i]->GetLink(), cases[i].expectedBone);
        EXPECT_EQ(links[i]->GetAssociateModel(), cases[i].expectedAssociate);
    }
}

}  // namespace

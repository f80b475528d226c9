// Envelopes in the stand-in host: the choice between Skin and Physique, the
// Skin modifier's place, its bind transforms against a chain worked out
// here, the weights as the host receives them, and the gathering of the
// links' pairs against a scan of every link for every point.
#include "ImportStepsFixture.h"

#include "base/ZugeMatrixMath.h"
#include "geometry/ZuMoxLink.h"
#include "plugin/MoxMaxEnvelopeRecord.h"
#include "platform/hostsdk/HostFixture.h"
#include "plugin/MoxMaxHostHelpers.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/Modifiers.h"
#include "scene/ZuMoxPose.h"

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <utility>

using namespace stepstest;

namespace {

using Pairs = std::vector<std::pair<int, double>>;

// Scenes are described first with Bone, Skinned and Link, which file each node under its name in
// m_nodes. Build then makes the host nodes, and only after it can AddModifier, SkinOf and
// Envelopes find something to work on.
class EnvelopeTest : public StepsTest
{
protected:
    ZuMoxNode* Bone(const char* name) { return m_nodes[name] = Add(name, import->GetManager().CreateNull()); }
    ZuMoxMesh* Skinned(const char* name, int points)
    {
        ZuMoxMesh* mesh = import->GetManager().CreateMesh();
        mesh->InitControlPoints(points);
        for (int i = 0; i < points; ++i)
            mesh->GetControlPoints()[i] = ZugeTVector(i, 0, 0, 1);
        m_nodes[name] = Add(name, mesh);
        return mesh;
    }
    // The pairs go into the link in the order given and unfiltered, so a test can pass repeated,
    // negative or too large indices and NaN weights. The order matters where a repeat in one link
    // is resolved by position.
    ZuMoxLink* Link(ZuMoxMesh* mesh, ZuMoxNode* bone, const Pairs& pairs)
    {
        ZuMoxLink* link = import->GetManager().CreateLink();
        link->SetLink(bone);
        for (const auto& [index, weight] : pairs)
            link->AddControlPointIndex(index, weight);
        mesh->AddLink(link);
        return link;
    }
    // The host nodes made, without envelopes: the passes are then run by
    // the test itself.
    void Build(const sbhost::HostOptions& options = sbhost::HostOptions())
    {
        sbhost::SetOptions(options);
        GetUserParams().SetBool(eParamImportSkins, false);
        // A failed ASSERT returns from Build alone. The calling test would carry on, so a failure
        // here can be followed by further failures in the caller.
        ASSERT_TRUE(Run());
    }
    static Modifier* AddModifier(const char* node, const ClassId& id)
    {
        HostNode* host = Node(node);
        HostObject* object = host->GetObjectRef();
        // An object that is already derived is reused, so a second call adds to the same stack
        // instead of wrapping it again. The superclass check is also what makes the static_cast
        // valid.
        DerivedObject* derived = object->GetSuperClassId() == hostid::DerivedObject
                                     ? static_cast<DerivedObject*>(object)
                                     : CreateDerivedObject(object);
        host->SetObjectRef(derived);
        auto* modifier = static_cast<Modifier*>(GetCOREInterface()->CreateInstance(hostid::Modifier, id));
        // Position 0 is the top of the stack. Adding Physique and then Skin therefore reads back
        // as "skin ...;physique ...;" in Envelopes.
        derived->AddModifier(modifier, nullptr, 0);
        return modifier;
    }
    static SkinModifier* SkinOf(const char* node)
    {
        return dynamic_cast<SkinModifier*>(FindNodeModifier(Node(node), hostid::Skin));
    }
    // The node's modifiers from the top, with what they were given.
    static std::string Envelopes(const char* node)
    {
        // An empty string stands for a node whose object is not a derived object, and equally for
        // a derived object with no entries. Tests that must tell these apart compare the object
        // pointer itself.
        HostObject* object = Node(node)->GetObjectRef();
        if (!object || object->GetSuperClassId() != hostid::DerivedObject)
            return "";
        std::string text;
        for (const DerivedObject::Entry& e : static_cast<DerivedObject*>(object)->Entries()) {
            if (auto* s = dynamic_cast<SkinModifier*>(e.modifier))
                text += "skin bones " + std::to_string(s->bones.size()) + " skinned " +
                        std::to_string(s->skinned.size()) + ";";
            else if (auto* p = dynamic_cast<PhysiqueModifier*>(e.modifier))
                text += "physique contexts " + std::to_string(p->contexts.size()) + ";";
            else
                text += std::string(e.modifier->Kind()) + ";";
        }
        return text;
    }
    // An unknown name throws from at() instead of yielding null.
    MoxMaxNode* MoxNode(const char* name) { return static_cast<MoxMaxNode*>(m_nodes.at(name)); }

    std::map<std::string, ZuMoxNode*> m_nodes;
};

// Returns one "bone:weight" text for each weight the vertex received. The vertex's span gives a
// start and a length in the shared bones and weights arrays, and the bones array holds positions
// in skin->bones. A span of length 0 gives an empty list.
std::vector<std::string> Weights(SkinModifier* skin, int vertex)
{
    std::vector<std::string> out;
    const SkinModifier::Skinned& s = skin->skinned.at(0);
    const SkinModifier::Span& span = s.vertices.at(std::size_t(vertex));
    for (int i = span.first; i < span.first + span.count; ++i) {
        char text[64];
        // Seven digits hide the float rounding: 0.3 stored as a float is about 0.300000012 and
        // still prints as 0.3, so the expected texts can be written in plain decimals.
        std::snprintf(text, sizeof text, "%s:%.7g", skin->bones.at(std::size_t(s.bones.at(std::size_t(i)))).node->GetName(),
                      double(s.weights.at(std::size_t(i))));
        out.push_back(text);
    }
    return out;
}

}  // namespace

TEST_F(EnvelopeTest, TheChoiceOfModifier)
{
    struct Case
    {
        // The first two say which modifiers the mesh already carries before the pass. The setting
        // goes to SetEnvelopeSystem: with no modifier present, 0 yields Skin, 1 yields Physique
        // and 2 yields nothing.
        bool physique, skin;
        int setting;
        bool addon;
        const char* outcome;
    };
    const char* kSkin = "skin bones 1 skinned 1;";
    // Setting 1 without the add-on gives nothing and does not fall back to Skin. A Physique
    // already on the node is filled even under settings 0 and 2, so what the node carries outranks
    // the setting.
    const Case cases[] = {
        {false, false, 0, true, kSkin},
        {false, false, 1, true, "physique contexts 1;"},
        {false, false, 2, true, ""},
        {false, false, 1, false, ""},
        {true, false, 0, true, "physique contexts 1;"},
        {true, false, 2, true, "physique contexts 1;"},
        // An existing Skin is kept as it is, with or without Physique.
        {false, true, 1, true, "skin bones 0 skinned 0;"},
        {true, true, 2, true, "skin bones 0 skinned 0;physique contexts 0;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.physique) + std::to_string(c.skin) + std::to_string(c.setting) +
                     std::to_string(c.addon));
        // SetUp is run again by hand so that each case starts over. It belongs to the base class
        // and cannot reach m_nodes, so the map is cleared here, or names would still lead to nodes
        // of the previous case.
        SetUp();
        m_nodes.clear();
        sbhost::HostOptions options;
        options.characterAddon = c.addon;
        ZuMoxNode* bone = Bone("Bone");
        Link(Skinned("Mesh", 2), bone, {{0, 1.0}, {1, 0.5}});
        Build(options);
        if (c.physique)
            AddModifier("Mesh", hostid::Physique);
        if (c.skin)
            AddModifier("Mesh", hostid::Skin);
        // Build has switched skin import off, yet the direct call to ImportEnvelopes below is
        // still expected to make envelopes: only the full run heeds that parameter.
        GetUserParams().SetEnvelopeSystem(c.setting);
        import->ImportEnvelopes();
        EXPECT_EQ(Envelopes("Mesh"), c.outcome);
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(sbhost::Faults().empty()) << sbhost::Faults().front();
    }
}

TEST_F(EnvelopeTest, NodesThePassLeavesAlone)
{
    ZuMoxNode* bone = Bone("Bone");
    // Plain is the control that proves the pass ran. Each of the others lacks one condition, and
    // NoLinks is the one that gets no link at all.
    for (const char* name : {"Plain", "Surface", "NoImport", "NoHost", "NoLinks"}) {
        ZuMoxMesh* mesh = Skinned(name, 1);
        if (std::string(name) != "NoLinks")
            Link(mesh, bone, {{0, 1.0}});
    }
    Build();
    // These changes come after Build because the host nodes must exist first. NoHost loses just
    // the pointer in its own node; its host node can still be looked up by name, which is how
    // Envelopes reads it afterwards.
    MoxNode("Surface")->SetConvertedSurface(true);
    MoxNode("NoImport")->SetImportNode(nullptr);
    MoxNode("NoHost")->SetHostNode(nullptr);
    import->ImportEnvelopes();
    EXPECT_EQ(Envelopes("Plain"), "skin bones 1 skinned 1;");
    for (const char* name : {"Surface", "NoImport", "NoHost", "NoLinks"})
        EXPECT_EQ(Envelopes(name), "") << name;
}

TEST_F(EnvelopeTest, TheSkinModifierGoesOnTopOfADerivedObject)
{
    ZuMoxNode* bone = Bone("Bone");
    Link(Skinned("Bare", 1), bone, {{0, 1.0}});
    Link(Skinned("Morphed", 1), bone, {{0, 1.0}});
    Build();
    HostObject* bare = Node("Bare")->GetObjectRef();
    AddModifier("Morphed", hostid::Morph);
    // Taken after AddModifier, so this is the derived object itself. The test later expects the
    // same pointer on the node, which shows that Skin joined the existing stack and was not put in
    // a second derived object around it.
    HostObject* derived = Node("Morphed")->GetObjectRef();
    for (const char* name : {"Bare", "Morphed"}) {
        MoxMaxEnvelopeRecord record;
        record.node = MoxNode(name);
        EXPECT_TRUE(import->AddSkinModifier(record));
        EXPECT_TRUE(record.added);
        EXPECT_EQ(record.skin, FindNodeModifier(Node(name), hostid::Skin));
        // A second call finds it.
        MoxMaxEnvelopeRecord again;
        again.node = record.node;
        // The return value tells whether this call added a modifier, not whether the node has one.
        // The second call returns false and still fills in record.skin.
        EXPECT_FALSE(import->AddSkinModifier(again));
        EXPECT_EQ(again.skin, record.skin);
    }
    auto* made = static_cast<DerivedObject*>(Node("Bare")->GetObjectRef());
    ASSERT_EQ(made->GetSuperClassId(), hostid::DerivedObject);
    EXPECT_EQ(made->GetObjectRef(), bare);
    EXPECT_EQ(Node("Morphed")->GetObjectRef(), derived);
    const auto& entries = static_cast<DerivedObject*>(derived)->Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].modifier->GetClassId(), hostid::Skin);
    EXPECT_EQ(entries[1].modifier->GetClassId(), hostid::Morph);
    // The bit 0x08000000 is expected on the entry of the Skin just added and nowhere else: not on
    // the Morph entry, nor among the animatable flags of either derived object.
    EXPECT_EQ(entries[0].flags & 0x08000000u, 0x08000000u);
    EXPECT_EQ(entries[1].flags & 0x08000000u, 0u);
    EXPECT_EQ(derived->GetAnimatableFlags() & 0x08000000u, 0u);
    EXPECT_EQ(made->GetAnimatableFlags() & 0x08000000u, 0u);
    EXPECT_TRUE(sbhost::Faults().empty());
}

TEST_F(EnvelopeTest, WithoutTheSkinClassNothingIsAdded)
{
    sbhost::HostOptions options;
    options.noSkin = true;
    Link(Skinned("Mesh", 1), Bone("Bone"), {{0, 1.0}});
    Build(options);
    // Kept to show that a failed AddSkinModifier leaves no empty derived object behind. The two
    // later passes are then run with a null skin in the record and must change nothing either.
    HostObject* object = Node("Mesh")->GetObjectRef();
    MoxMaxEnvelopeRecord record;
    record.node = MoxNode("Mesh");
    EXPECT_FALSE(import->AddSkinModifier(record));
    EXPECT_FALSE(record.added);
    EXPECT_EQ(record.skin, nullptr);
    EXPECT_EQ(import->ComputeBindTransforms(record), 0);
    import->WriteSkinWeights(record);
    EXPECT_EQ(Node("Mesh")->GetObjectRef(), object);
}

namespace {

// The chain written out: 4x4 products of row vectors and a general inverse.
using M = std::vector<double>;

// Matrices are stored row by row, with the translation in elements 12 to 14. As points are row
// vectors, Product(a, b) applies a first and then b.
M Product(const M& a, const M& b)
{
    M out(16, 0.0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                out[std::size_t(4 * r + c)] += a[std::size_t(4 * r + k)] * b[std::size_t(4 * k + c)];
    return out;
}

// Gauss-Jordan elimination: the steps that turn a into the identity turn out, which starts as the
// identity, into the inverse. The argument is taken by value because it is used up. A singular
// matrix would end in a division by 0, so callers pass only invertible ones.
M Inverse(M a)
{
    M out(16, 0.0);
    for (int i = 0; i < 4; ++i)
        out[std::size_t(5 * i)] = 1.0;
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        // The row with the largest entry in the column becomes the pivot. A rotation can put a 0
        // on the diagonal of an invertible matrix, and dividing by it would spoil the result.
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[std::size_t(4 * r + c)]) > std::fabs(a[std::size_t(4 * pivot + c)]))
                pivot = r;
        for (int k = 0; k < 4; ++k) {
            std::swap(a[std::size_t(4 * c + k)], a[std::size_t(4 * pivot + k)]);
            std::swap(out[std::size_t(4 * c + k)], out[std::size_t(4 * pivot + k)]);
        }
        // Copied before the loop, because the step k == c sets this very element to 1 and the
        // later columns would then be divided by 1.
        double d = a[std::size_t(5 * c)];
        for (int k = 0; k < 4; ++k) {
            a[std::size_t(4 * c + k)] /= d;
            out[std::size_t(4 * c + k)] /= d;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == c)
                continue;
            // Copied for the same reason as the divisor: the step k == c brings this element to 0,
            // and the remaining columns would be left without their subtraction.
            double f = a[std::size_t(4 * r + c)];
            for (int k = 0; k < 4; ++k) {
                a[std::size_t(4 * r + k)] -= f * a[std::size_t(4 * c + k)];
                out[std::size_t(4 * r + k)] -= f * out[std::size_t(4 * c + k)];
            }
        }
    }
    return out;
}

M Of(const double* m)
{
    return M(m, m + 16);
}

// Compares three columns, since the host matrix has no fourth. The tolerance grows with the value:
// 1e-4 for an expected 0, 1e-3 for an expected 9. The finite test is needed because a comparison
// with NaN is false and would let it pass as a match.
testing::AssertionResult Matches(const Matrix3& host, const M& m)
{
    for (int r = 0; r < 4; ++r) {
        const float got[3] = {host.row[r].x, host.row[r].y, host.row[r].z};
        for (int c = 0; c < 3; ++c) {
            double want = m[std::size_t(4 * r + c)];
            if (!std::isfinite(got[c]) || std::fabs(got[c] - want) > 1e-4 * (1.0 + std::fabs(want)))
                return testing::AssertionFailure() << "row " << r << " column " << c << ": " << got[c] << " for "
                                                   << want;
        }
    }
    return testing::AssertionSuccess();
}

ZugeTVector Random3(std::mt19937& random, double low, double high)
{
    // The order in which the three arguments are drawn is up to the compiler, so one seed may give
    // different vectors elsewhere. Expected values must therefore be worked out from the vectors
    // themselves and not written in as constants.
    std::uniform_real_distribution<double> d(low, high);
    return ZugeTVector(d(random), d(random), d(random));
}

// Rotation, a scaling positive or mirrored, and a translation.
ZugeAffineMatrix RandomAffine(std::mt19937& random)
{
    // Factors from 0.5 to 2 stay clear of 0, which keeps the matrix invertible for Inverse.
    // Negating x alone makes the determinant negative, which is the mirrored case.
    ZugeTVector s = Random3(random, 0.5, 2.0);
    if (random() % 2)
        s = ZugeTVector(-s[0], s[1], s[2]);
    return ZugeAffineMatrix(Random3(random, -10, 10), Random3(random, -180, 180), s);
}

}  // namespace

TEST_F(EnvelopeTest, BindTransformsFollowTheChain)
{
    std::mt19937 random(41);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        SetUp();
        m_nodes.clear();
        // Odd rounds have a bind pose and even rounds have none, six of each.
        bool posed = round % 2 == 1;
        ZuMoxMesh* mesh = Skinned("Mesh", 2);
        ZuMoxNode* bones[3] = {Bone("A"), Bone("B"), Bone("Flat")};
        for (ZuMoxNode* n : {m_nodes.at("Mesh"), bones[0], bones[1], bones[2]}) {
            n->SetLocalTranslation(Random3(random, -5, 5));
            n->SetLocalRotation(Random3(random, -90, 90));
            n->SetLocalScaling(Random3(random, 0.5, 2));
        }
        ZuMoxLink* links[3];
        for (int i = 0; i < 3; ++i) {
            links[i] = Link(mesh, bones[i], {{0, 1.0}});
            links[i]->SetTransformMatrix(RandomAffine(random));
            links[i]->SetTransformLinkMatrix(RandomAffine(random));
        }
        // An axis of length 0.
        links[2]->SetTransformMatrix(ZugeAffineMatrix(ZugeTVector(1, 2, 3), ZugeTVector(10, 20, 30),
                                                      ZugeTVector(1, 0, 1)));
        ZugeMatrix poseMesh(Random3(random, -5, 5), Random3(random, -90, 90), Random3(random, 0.5, 2));
        ZugeMatrix poseA(Random3(random, -5, 5), Random3(random, -90, 90), Random3(random, 0.5, 2));
        if (posed) {
            // The pose names the mesh and A only. B has to take its transform from the link
            // matrices even in the posed rounds.
            ZuMoxPose* pose = import->GetManager().CreatePose("Bind", 'b');
            pose->Add("Mesh", poseMesh);
            pose->Add("A", poseA);
            import->GetScene()->AddPose(pose);
        }
        Build();
        // Non-zero object offsets make objectTm differ from nodeTm, so a mix-up of the two or a
        // forgotten offset shows up. A keeps whatever offset the import gave it.
        Node("B")->SetObjectOffsetPosition(Point3(1.0f, 2.0f, 3.0f));
        Node("Mesh")->SetObjectOffsetPosition(Point3(-1.0f, 0.0f, 4.0f));

        MoxMaxEnvelopeRecord record;
        record.node = MoxNode("Mesh");
        ASSERT_TRUE(import->AddSkinModifier(record));
        EXPECT_EQ(import->ComputeBindTransforms(record), 3);
        EXPECT_EQ(record.boneCount, 3);
        SkinModifier* skin = SkinOf("Mesh");
        ASSERT_EQ(skin->bones.size(), 3u);
        ASSERT_EQ(skin->skinned.size(), 1u);

        M c = Of(import->GetStoredConversionMatrix());
        M g = Of(record.node->GetPivotSetMatrix(1, false));
        // The mesh's bind transform is its pose followed by the conversion matrix, or its current
        // pivot matrix when there is no pose.
        M base = posed ? Product(Of(poseMesh), c) : g;
        Matrix3 offset;
        GetObjectOffsetMatrix(Node("Mesh"), offset);
        EXPECT_TRUE(Matches(skin->skinned[0].nodeTm, base));
        Matrix3 baseTm;
        HostMatrixFromRows(baseTm, base.data());
        EXPECT_TRUE(Near(skin->skinned[0].objectTm, offset * baseTm, 1e-4f));

        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const SkinModifier::Bone& b = skin->bones[std::size_t(i)];
            EXPECT_EQ(b.node, Node(bones[i]->GetNameWithoutPrefix().Buffer()));
            EXPECT_EQ(b.update, 1);
            // Three sources in order of choice: the bone's own pose with the conversion matrix;
            // otherwise the link matrix times the inverse of the transform matrix times the mesh's
            // pivot matrix; and for Flat, whose y scaling of 0 leaves no inverse, the bone's
            // current pivot matrix.
            M expected;
            if (i == 0 && posed)
                expected = Product(Of(poseA), c);
            else if (i == 2)
                expected = Of(bones[2]->GetPivotSetMatrix(1, false));
            else
                expected = Product(Product(Of(links[i]->GetTransformLinkMatrix()),
                                           Inverse(Of(links[i]->GetTransformMatrix()))),
                                   g);
            EXPECT_TRUE(Matches(b.nodeTm, expected));
            Matrix3 boneOffset, boneTm;
            GetObjectOffsetMatrix(b.node, boneOffset);
            HostMatrixFromRows(boneTm, expected.data());
            EXPECT_TRUE(Near(b.objectTm, boneOffset * boneTm, 1e-3f));
        }
        EXPECT_TRUE(sbhost::Faults().empty());
    }
}

TEST_F(EnvelopeTest, ARefusedSkinInterfaceLeavesTheModifierEmpty)
{
    sbhost::HostOptions options;
    options.refuseSkinImport = true;
    Link(Skinned("Mesh", 2), Bone("Bone"), {{0, 1.0}});
    Build(options);
    MoxMaxEnvelopeRecord record;
    record.node = MoxNode("Mesh");
    // A leftover count that has to be overwritten. If it stayed at 5 after the refusal, later
    // steps would count on bones that were never added.
    record.boneCount = 5;
    ASSERT_TRUE(import->AddSkinModifier(record));
    EXPECT_EQ(import->ComputeBindTransforms(record), 0);
    EXPECT_EQ(record.boneCount, 0);
    import->WriteSkinWeights(record);
    EXPECT_EQ(Envelopes("Mesh"), "skin bones 0 skinned 0;");
}

TEST_F(EnvelopeTest, WeightsAsTheHostReceivesThem)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Valid indices are 0 to 7. The indices 8, -1 and 1000 used below lie outside and must vanish
    // without a fault from the host.
    ZuMoxMesh* mesh = Skinned("Mesh", 8);
    ZuMoxNode* a = Bone("A");
    ZuMoxNode* b = Bone("B");
    ZuMoxNode* c = Bone("C");
    // Made but never placed in the scene: no host node.
    ZuMoxNode* lost = import->GetManager().CreateNode("Lost");
    Link(mesh, a, {{0, 0.3}, {1, 0.5}, {2, 0.4}, {2, 0.9}, {3, 0.0}, {4, nan}, {5, 0.5}, {8, 1.0}, {-1, 1.0}});
    Link(mesh, b, {{0, 0.3}, {1, 0.50005}, {2, 0.6}, {3, 0.0}, {4, inf}, {1000, 0.2}});
    Link(mesh, c, {{4, 0.5}, {7, 1e39}, {7, 0.5}});
    Link(mesh, lost, {{5, 0.5}, {6, 1.0}});
    Build();
    import->ImportEnvelopes();
    SkinModifier* skin = SkinOf("Mesh");
    ASSERT_NE(skin, nullptr);
    // Lost takes no place in the bone list, so positions in it need not equal link numbers.
    ASSERT_EQ(skin->bones.size(), 3u);
    ASSERT_EQ(skin->skinned.size(), 1u);
    // One call for each control point, including point 6, which has no weights left to pass.
    EXPECT_EQ(skin->skinned[0].weightCalls, 8);
    ASSERT_EQ(skin->skinned[0].vertices.size(), 8u);
    // The sums behind the cases: point 0 has 0.3 + 0.3, and 0.3 / 0.6 is 0.5. Point 1 has 1.00005,
    // only 5e-5 off. Point 2 takes 0.4 and drops 0.9, which makes 1 with B's 0.6. Point 5 keeps
    // only A's 0.5, which is scaled to 1.
    struct Case
    {
        int vertex;
        const char* what;
        std::vector<std::string> weights;
    };
    const Case cases[] = {
        {0, "a sum of 0.6 is brought to 1", {"A:0.5", "B:0.5"}},
        {1, "a sum within 1e-4 of 1 stays", {"A:0.5", "B:0.50005"}},
        {2, "a repeat in one link counts once", {"A:0.4", "B:0.6"}},
        {3, "a sum of 0 passes unchanged", {"A:0", "B:0"}},
        {4, "NaN and inf count as 0", {"A:0", "B:0", "C:1"}},
        {5, "a link without a host bone is left out", {"A:1"}},
        {6, "a point of that link alone gets an empty call", {}},
        // 1e39 is no float; its repeat in the link is ignored.
        {7, "a weight beyond the floats counts as 0", {"C:0"}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Weights(skin, k.vertex), k.weights) << k.what;
    EXPECT_TRUE(sbhost::Faults().empty());
}

namespace {

// Every control point's pairs by the scan of every link for every point.
std::vector<std::vector<std::pair<int, float>>> Scan(ZuMoxGeometry* geometry, const std::vector<HostNode*>& bones,
                                                     int points, bool firstPerLink)
{
    std::vector<std::vector<std::pair<int, float>>> out;
    out.resize(std::size_t(points));
    for (int p = 0; p < points; ++p) {
        for (int l = 0; l < geometry->GetLinkCount(); ++l) {
            // Links without a bone are skipped but still counted, so the first member of each pair
            // is the link's number in the geometry.
            if (!bones[std::size_t(l)])
                continue;
            ZuMoxLink* link = geometry->GetLink(l);
            for (int j = 0; j < link->GetControlPointIndicesCount(); ++j) {
                // Indices outside the range never equal any p, so they drop out here without a
                // check of their own.
                if (link->GetControlPointIndices()[j] != p)
                    continue;
                out[std::size_t(p)].emplace_back(l, float(link->GetControlPointWeights()[j]));
                if (firstPerLink)
                    break;
            }
        }
    }
    return out;
}

}  // namespace

TEST_F(EnvelopeTest, GatheringEqualsTheScanOfEveryLink)
{
    // The gathering only needs to know whether a link has a host bone, so one dummy node serves
    // for all of them.
    ASSERT_TRUE(Host("node \"B\" object dummy\n"));
    std::mt19937 random(43);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        // Both 0 points and, below, 0 links can come up, which covers the empty lists.
        int points = int(random() % 40);
        ZuMoxMesh* mesh = import->GetManager().CreateMesh();
        mesh->InitControlPoints(points);
        std::vector<HostNode*> bones;
        int links = int(random() % 7);
        for (int l = 0; l < links; ++l) {
            ZuMoxLink* link = import->GetManager().CreateLink();
            int pairs = int(random() % 60);
            // Indices run from -3 to points + 2, so with 10 points from -3 to 12, three beyond
            // either end. As many as 59 pairs over at most 45 values make repeats within a link
            // common.
            for (int j = 0; j < pairs; ++j)
                link->AddControlPointIndex(int(random() % std::uint32_t(points + 6)) - 3,
                                           double(random() % 1000) / 1000.0);
            mesh->AddLink(link);
            bones.push_back(random() % 5 ? Node("B") : nullptr);
        }
        // With first set, a repeated index in a link counts once, as the Skin weights above
        // expect; without it every repeat is kept, as the Physique vertices below expect.
        for (bool first : {true, false}) {
            MoxMaxWeightLists lists;
            GatherLinkWeights(mesh, bones, points, first, lists);
            auto expected = Scan(mesh, bones, points, first);
            for (int p = 0; p < points; ++p) {
                std::vector<std::pair<int, float>> got;
                // The entries of point p run from start[p] up to but not including start[p + 1],
                // so start needs points + 1 elements, and equal neighbours mean a point without
                // weights.
                for (int k = lists.start[std::size_t(p)]; k < lists.start[std::size_t(p) + 1]; ++k)
                    got.emplace_back(lists.links[std::size_t(k)], lists.weights[std::size_t(k)]);
                // Exact comparison is right here, as both sides hold the same doubles narrowed to
                // float with no arithmetic in between.
                ASSERT_EQ(got, expected[std::size_t(p)]) << "point " << p << (first ? " first" : " every");
            }
        }
    }
}

namespace {

PhysiqueModifier* PhysiqueOf(const char* node)
{
    return dynamic_cast<PhysiqueModifier*>(FindNodeModifier(sbhost::FindNode(node), hostid::Physique));
}

// Each vertex of the node's context: its type and bones, blended ones with
// their weights, and whether it was released.
std::vector<std::string> Vertices(PhysiqueModifier* physique, const char* node)
{
    std::vector<std::string> out;
    const PhysiqueContext& context = *physique->contexts.at(sbhost::FindNode(node));
    for (const auto& [number, v] : context.vertices) {
        std::string text = std::to_string(number) + (v->type == kPhysiqueRigid ? " rigid" : " blended");
        for (std::size_t i = 0; i < v->bones.size(); ++i) {
            text += std::string(" ") + v->bones[i]->GetName();
            if (v->type == kPhysiqueBlended) {
                char weight[32];
                std::snprintf(weight, sizeof weight, ":%.7g", double(v->weights[i]));
                text += weight;
            }
        }
        // Only an unreleased vertex gets a mark, so every expected text without "held" also
        // asserts that the vertex was released.
        out.push_back(text + (v->released ? "" : " held"));
    }
    return out;
}

sbhost::HostOptions WithAddon()
{
    sbhost::HostOptions options;
    options.characterAddon = true;
    options.trace = true;
    return options;
}

}  // namespace

TEST_F(EnvelopeTest, PhysiqueRigidAndBlendedVertices)
{
    ZuMoxMesh* mesh = Skinned("Mesh", 5);
    ZuMoxNode* a = Bone("A");
    ZuMoxNode* b = Bone("B");
    // Point 0 has one pair and becomes rigid whatever its weight; point 1 has none and becomes
    // blended without bones. Unlike Skin, the sums are not brought to 1: point 2 stays at 0.3 and
    // 0.3, and point 3 keeps both of A's pairs. Index 9 is beyond the 5 points, and NaN counts as
    // 0.
    Link(mesh, a, {{0, 0.4}, {2, 0.3}, {3, 0.2}, {3, 0.7}, {9, 1.0}, {4, std::nan("")}});
    Link(mesh, b, {{2, 0.3}, {4, 0.5}});
    Build(WithAddon());
    GetUserParams().SetEnvelopeSystem(1);
    import->ImportEnvelopes();
    PhysiqueModifier* physique = PhysiqueOf("Mesh");
    ASSERT_NE(physique, nullptr);
    EXPECT_EQ(Vertices(physique, "Mesh"), (std::vector<std::string>{"0 rigid A", "1 blended", "2 blended A:0.3 B:0.3",
                                                                     "3 blended A:0.2 A:0.7", "4 blended A:0 B:0.5"}));
    EXPECT_EQ(physique->setUps, (std::vector<std::string>{"first none t=0", "second none t=0"}));
    EXPECT_TRUE(physique->contexts.at(Node("Mesh"))->released);
    EXPECT_EQ(physique->importInterfaces, 2);
    // Every import interface obtained has to be given back, so the two counts must agree.
    EXPECT_EQ(physique->importReleases, 2);
    // On a new derived object, with a context over the identity.
    auto* derived = static_cast<DerivedObject*>(Node("Mesh")->GetObjectRef());
    ASSERT_EQ(derived->Entries().size(), 1u);
    ModContext* context = derived->GetModContext(0);
    ASSERT_NE(context, nullptr);
    ASSERT_NE(context->transform, nullptr);
    EXPECT_EQ(*context->transform, Matrix3(1));
    EXPECT_EQ(context->box, nullptr);
    EXPECT_TRUE(sbhost::Faults().empty());
}

TEST_F(EnvelopeTest, AnExistingPhysiqueIsUsed)
{
    Link(Skinned("Mesh", 1), Bone("A"), {{0, 1.0}});
    Build(WithAddon());
    Modifier* existing = AddModifier("Mesh", hostid::Physique);
    EXPECT_TRUE(import->ImportPhysique(MoxNode("Mesh")));
    EXPECT_EQ(Envelopes("Mesh"), "physique contexts 1;");
    EXPECT_EQ(PhysiqueOf("Mesh"), existing);
    EXPECT_EQ(Vertices(PhysiqueOf("Mesh"), "Mesh"), std::vector<std::string>{"0 rigid A"});
    // The set-up calls went to the new instance, which the host keeps.
    EXPECT_TRUE(PhysiqueOf("Mesh")->setUps.empty());
    // Counts the set-up lines of any Physique other than the existing one. The space after the
    // serial number keeps a serial of 1 from also matching 12.
    int setUps = 0;
    for (const std::string& line : sbhost::TraceLines())
        if (line.find("Physique #") != std::string::npos && line.find(" set-up ") != std::string::npos &&
            line.find("#" + std::to_string(existing->Serial()) + " ") == std::string::npos)
            ++setUps;
    EXPECT_EQ(setUps, 2);
}

TEST_F(EnvelopeTest, ARefusedVertexEndsTheAssignment)
{
    sbhost::HostOptions options = WithAddon();
    // Vertices 0 and 1 are assigned before the refusal. Vertex 3 would be accepted but is never
    // tried, and the context and interfaces must still be released on this way out.
    options.refusePhysiqueVertex = 2;
    ZuMoxMesh* mesh = Skinned("Mesh", 4);
    Link(mesh, Bone("A"), {{0, 1.0}, {1, 0.5}, {2, 1.0}, {3, 1.0}});
    Build(options);
    EXPECT_FALSE(import->ImportPhysique(MoxNode("Mesh")));
    PhysiqueModifier* physique = PhysiqueOf("Mesh");
    ASSERT_NE(physique, nullptr);
    EXPECT_EQ(Vertices(physique, "Mesh"), (std::vector<std::string>{"0 rigid A", "1 rigid A"}));
    EXPECT_TRUE(physique->contexts.at(Node("Mesh"))->released);
    EXPECT_EQ(physique->importReleases, physique->importInterfaces);
}

TEST_F(EnvelopeTest, WithoutTheAddonPhysiqueTouchesNothing)
{
    Link(Skinned("Mesh", 1), Bone("A"), {{0, 1.0}});
    Build();
    // The same pointer afterwards proves that the node was not given a derived object before the
    // missing add-on was noticed.
    HostObject* object = Node("Mesh")->GetObjectRef();
    EXPECT_FALSE(import->ImportPhysique(MoxNode("Mesh")));
    EXPECT_EQ(Node("Mesh")->GetObjectRef(), object);
    EXPECT_TRUE(sbhost::Faults().empty());
}

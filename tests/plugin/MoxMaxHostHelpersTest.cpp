// The host scene helpers over the stand-in host.
#include "platform/hostsdk/HostFixture.h"
#include "base/ZugeMatrixMath.h"
#include "plugin/MoxMaxHostHelpers.h"
#include "plugin/MoxMaxMoxSdkManager.h"
#include "platform/hostsdk/Character.h"
#include "platform/hostsdk/Controllers.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Inspection.h"
#include "platform/hostsdk/Interface.h"
#include "platform/hostsdk/Materials.h"
#include "platform/hostsdk/Modifiers.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSkeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;

// Base of the helper tests. Scene loads a piece of host scene text and returns one of its nodes by
// name, which the tests then hand to the helpers.
class MoxMaxHostHelpersTest : public HostTest
{
protected:
    static HostNode* Scene(const std::string& text, const char* name)
    {
        std::string error;
        // A text that fails to load is reported with the loader's message, but the test goes on,
        // so callers that depend on the node check the pointer themselves.
        EXPECT_TRUE(sbhost::LoadHostSceneText(text, "scene", &error)) << error;
        return sbhost::FindNode(name);
    }
};

TEST_F(MoxMaxHostHelpersTest, MatricesRoundTripThroughTheHostForm)
{
    double m[16], back[16];
    // The last column is 0, 0, 0, 1, as in any affine matrix, because the host's rows hold only x,
    // y and z and could not carry anything else. The other entries are multiples of 0.25, which a
    // float holds exactly, so the round trip can be compared with a tolerance of 0.
    for (int i = 0; i < 16; ++i)
        m[i] = i % 4 == 3 ? (i == 15 ? 1.0 : 0.0) : 0.25 * i - 1.5;
    Matrix3 host(false);
    HostMatrixFromRows(host, m);
    EXPECT_EQ(host.row[1].y, float(m[5]));
    EXPECT_EQ(host.row[3].z, float(m[14]));
    MatrixFromHostMatrix(back, host);
    EXPECT_EQ(ZugeMatrixCompare(back, m, 0), 0);
    double moved[16];
    MakeTranslationMatrix(moved, 1, 2, 3);
    const double t[3] = {4, 5, 6};
    // The translation is replaced and not added to: x becomes 4, not 1 + 4 = 5, and the rest of
    // the matrix stays.
    SetMatrixTranslation(moved, t);
    EXPECT_EQ(moved[12], 4.0);
    EXPECT_EQ(moved[0], 1.0);
}

// The offset the plug-in writes from a translation, Euler rotation and
// scaling reads back as the library composes the same three.
TEST_F(MoxMaxHostHelpersTest, TheObjectOffsetMatrixFollowsTheLibrarysConventions)
{
    HostNode* node = Scene("node \"Box\" object dummy\n", "Box");
    ASSERT_TRUE(node);
    // The fixed seed gives the same rounds on each run, so a failing round number can be
    // reproduced.
    std::mt19937 random(145);
    std::uniform_real_distribution<double> angle(-180.0, 180.0), place(-10.0, 10.0), size(0.5, 2.0);
    for (int round = 0; round < 50; ++round) {
        double tr[3] = {place(random), place(random), place(random)};
        double r[3] = {angle(random), angle(random), angle(random)};
        // Even rounds scale all axes alike and odd rounds scale each by itself, since a wrong
        // order of rotation and scaling shows only when the factors differ.
        bool uniform = round % 2 == 0;
        double s0 = size(random);
        double s[3] = {s0, uniform ? s0 : size(random), uniform ? s0 : size(random)};
        float radians[3];
        for (int i = 0; i < 3; ++i)
            radians[i] = float(r[i] * M_PI / 180.0);
        Quat q;
        EulerToQuat(radians, q);
        node->SetObjectOffsetPosition(Point3(float(tr[0]), float(tr[1]), float(tr[2])));
        // The host is given the inverse of the quaternion that EulerToQuat makes. With q itself
        // the offset would turn the other way from the library's matrix.
        node->SetObjectOffsetRotation(Inverse(q));
        node->SetObjectOffsetScale(ScaleValue(Point3(float(s[0]), float(s[1]), float(s[2]))));
        Matrix3 offset;
        GetObjectOffsetMatrix(node, offset);
        double got[16], expected[16];
        MatrixFromHostMatrix(got, offset);
        ZugeMatrixIdentity(expected);
        // The library takes the angles in degrees, while the host side above was given the same
        // angles in radians. The tolerance leaves room for the host's float values.
        ZugeMatrixFromTRS(expected, tr, r, s);
        EXPECT_EQ(ZugeAffineMatrixCompare(got, expected, 1e-4), 0) << "round " << round;
        // The host's object transform of a node at the origin is that offset.
        EXPECT_TRUE(node->GetObjectTM(0).Equals(offset, 1e-5f)) << "round " << round;
    }
}

TEST_F(MoxMaxHostHelpersTest, FindModifierSearchesTheNodesDerivedObjectOnly)
{
    HostNode* node = Scene("node \"Skinned\" object mesh\nmodifier \"Skinned\" skin\n", "Skinned");
    ASSERT_TRUE(node);
    EXPECT_TRUE(FindModifier(node, hostid::Skin));
    EXPECT_FALSE(FindModifier(node, hostid::Morph));
    // A null node is allowed and counts as having no modifier.
    EXPECT_FALSE(FindModifier(nullptr, hostid::Skin));

    // A morph on a derived object below the node's own is not found.
    HostNode* other = Scene("node \"Plain\" object mesh\n", "Plain");
    Interface* ip = GetCOREInterface();
    DerivedObject* inner = CreateDerivedObject(other->GetObjectRef());
    inner->AddModifier(static_cast<Modifier*>(ip->CreateInstance(hostid::Modifier, hostid::Morph)));
    // The outer object wraps the inner one and holds no modifier itself, so the morph sits one
    // level below what the node refers to.
    DerivedObject* outer = CreateDerivedObject(inner);
    other->SetObjectRef(outer);
    EXPECT_FALSE(FindModifier(other, hostid::Morph));
    // The node now refers to the inner object directly. The same morph is found, so it was only
    // its depth that hid it before.
    other->SetObjectRef(inner);
    EXPECT_TRUE(FindModifier(other, hostid::Morph));
    // This node has no object at all, which must give no result and not a crash.
    EXPECT_FALSE(FindModifier(Scene("node \"Empty\"\n", "Empty"), hostid::Morph));
}

TEST_F(MoxMaxHostHelpersTest, SkeletonChildrenOfTypeOneOrTwo)
{
    // A child of type 1 or 2 counts as found, and type 2 also sets the limb flag. In {3, 2, 1} the
    // 3 is passed over and the 2 sets the flag.
    struct Case
    {
        std::vector<int> types;  // -1: a child without an attribute
        bool found, limb;
    } cases[] = {
        {{}, false, false},       {{1}, true, false},      {{2}, true, true},     {{0, 3}, false, false},
        {{-1, 2}, true, true},    {{1, 0}, true, false},   {{3, 2, 1}, true, true},
    };
    for (const Case& c : cases) {
        MoxMaxMoxSdkManager manager(MoxMaxMoxSdkManager::eDecode);
        ZuMoxNode* parent = manager.CreateNode("Parent");
        for (int type : c.types) {
            ZuMoxNode* child = manager.CreateNode("Child");
            parent->AddChild(child);
            if (type >= 0) {
                ZuMoxSkeleton* skeleton = manager.CreateSkeleton();
                skeleton->SetSkeletonType(type);
                child->SetNodeAttribute(skeleton);
            }
        }
        // The flag starts as the opposite of what is expected, so the helper has to write it in
        // every case, also when it finds no skeleton child.
        bool limb = !c.limb;
        EXPECT_EQ(HasSkeletonChildren(parent, limb), c.found) << c.types.size();
        EXPECT_EQ(limb, c.limb) << c.types.size();
    }
}

TEST_F(MoxMaxHostHelpersTest, ApplicationAndControllerTests)
{
    // Rows are the application ids 1 to 3 and columns the variants 0 to 2. Id 1 answers to variant
    // 0 and id 2 to variant 1; id 3 and variant 2 match nothing.
    const bool expected[3][3] = {{true, false, false}, {false, true, false}, {false, false, false}};
    for (int application = 1; application <= 3; ++application) {
        sbhost::HostOptions options;
        options.applicationId = application;
        Fresh(options);
        for (int variant = 0; variant <= 2; ++variant)
            EXPECT_EQ(IsHostApplication(variant), expected[application - 1][variant])
                << application << " " << variant;
    }
    sbhost::HostOptions addon;
    addon.characterAddon = true;
    Fresh(addon);
    // The part line makes "Hips" belong to a character, while "Box" is an ordinary node and serves
    // as the counterexample for each helper.
    HostNode* hips = Scene("node \"Hips\"\npart \"Hips\" 0 0\nnode \"Box\" object dummy\n", "Hips");
    ASSERT_TRUE(hips);
    EXPECT_TRUE(IsBipedController(hips->GetTMController()));
    // The position controller below the transform controller has to be recognised too, not just
    // the transform controller itself.
    EXPECT_TRUE(IsBipedController(hips->GetTMController()->GetPositionController()));
    EXPECT_TRUE(HasBipedKeyEditing(hips));
    HostNode* box = sbhost::FindNode("Box");
    EXPECT_FALSE(IsBipedController(box->GetTMController()));
    EXPECT_FALSE(IsBipedController(nullptr));
    EXPECT_FALSE(HasBipedKeyEditing(box));
    // A node without biped key editing gives 0, so the call can be made without asking
    // HasBipedKeyEditing first.
    EXPECT_EQ(ForwardToKeyEditing10(box), 0);
}

TEST_F(MoxMaxHostHelpersTest, SubMaterialsAreNumberedByTheirFirstSlot)
{
    MultiMaterial* multi = NewDefaultMultiMtl();
    StandardMaterial* a = NewDefaultStdMat();
    StandardMaterial* b = NewDefaultStdMat();
    // Of the four slots, the third repeats the first material and the fourth is left empty, to
    // cover both special cases of the list.
    multi->SetNumSubMtls(4);
    multi->SetSubMtl(0, a);
    multi->SetSubMtl(1, b);
    multi->SetSubMtl(2, a);
    SubMaterialList* list = ListSubMaterials(multi);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetCount(), 4);
    struct
    {
        Material* material;
        bool first;
        // A repeated material takes the number of its first appearance and is not marked as first.
        // The empty slot keeps its place in the list with a null material and the number -1.
        int number;
    } expected[] = {{a, true, 0}, {b, true, 1}, {a, false, 0}, {nullptr, false, -1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list->GetAt(i)->material, expected[i].material) << i;
        EXPECT_EQ(list->GetAt(i)->first, expected[i].first) << i;
        EXPECT_EQ(list->GetAt(i)->number, expected[i].number) << i;
    }
    EXPECT_EQ(FindRecordByKey(list, b), 1);
    EXPECT_EQ(FindRecordByKey(list, multi), -1);
    // Only first appearances are flagged, so the four slots give two: a and b.
    EXPECT_EQ(CountFlaggedRecords(list), 2);
    EXPECT_EQ(CountFlaggedRecords(nullptr), 0);
    // The caller owns the list and has to free it.
    FreeRecordList(list);
    // A material that is not a multi-material has no slots to list, and the result is null and not
    // an empty list.
    EXPECT_EQ(ListSubMaterials(a), nullptr);
}

// Each bone weighting the Skin joins the list once, after what it held.
TEST_F(MoxMaxHostHelpersTest, SkinBonesAreCollectedOnce)
{
    HostNode* body = Scene("node \"Body\" object mesh\nnode \"A\" object bone\nnode \"B\" object bone\n"
                           "node \"C\" object bone\nmodifier \"Body\" skin\n",
                           "Body");
    HostNode* a = sbhost::FindNode("A");
    HostNode* b = sbhost::FindNode("B");
    HostNode* c = sbhost::FindNode("C");
    auto* skin = GetInterfaceAs<SkinImportInterface>(FindModifier(body, hostid::Skin), hostid::SkinImportNumber);
    ASSERT_NE(skin, nullptr);
    for (HostNode* bone : {a, b, c})
        ASSERT_TRUE(skin->AddBone(bone, 0));
    // Over the three vertices the bones come up as b, c, c, a, b, so b and c are each met twice
    // and a is already in the list before the search.
    const std::vector<std::vector<HostNode*>> weights = {{b, c}, {c}, {a, b}};
    for (int v = 0; v < int(weights.size()); ++v) {
        Tab<HostNode*> bones;
        Tab<float> w;
        for (HostNode* bone : weights[std::size_t(v)]) {
            bones.Append(1, &bone);
            float half = 0.5f;
            w.Append(1, &half);
        }
        ASSERT_TRUE(skin->AddWeights(body, v, bones, w));
    }
    ZuArrayTemplate<HostNode*> list;
    list.Add(a);
    // The result is the number of bones added, not the length of the list: b and c are new, a is
    // not.
    EXPECT_EQ(CollectSkinBones(body, list), 2);
    std::vector<HostNode*> got;
    for (int i = 0; i < list.GetCount(); ++i)
        got.push_back(list.GetAt(i));
    EXPECT_EQ(got, (std::vector<HostNode*>{a, b, c}));
    // With every bone already in the list, a second call adds nothing and returns 0.
    EXPECT_EQ(CollectSkinBones(body, list), 0);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(CollectSkinBones(a, list), 0) << "no Skin";
}

TEST_F(MoxMaxHostHelpersTest, DuplicateNamesOfNodesAndMaterials)
{
    HostNode* root = sbhost::RootNode();
    // Two names differ only in case, and the second "Arm" lies below "Leg", so the search has to
    // ignore case and go down to the children.
    Scene("node \"Arm\"\nnode \"arm\"\nnode \"Leg\"\nnode \"Arm\" parent \"Leg\"\n", "Arm");
    StandardMaterial* first = NewDefaultStdMat();
    first->SetName(CStr("Steel"));
    StandardMaterial* second = NewDefaultStdMat();
    second->SetName(CStr("steel"));
    MultiMaterial* multi = NewDefaultMultiMtl();
    multi->SetNumSubMtls(2);
    multi->SetSubMtl(0, first);
    // The multi-material holds itself as a sub-material. The search through the materials must
    // still come to an end.
    multi->SetSubMtl(1, multi);
    sbhost::FindNode("Arm")->SetMaterial(multi);
    sbhost::FindNode("Leg")->SetMaterial(second);
    ZuString nodes, materials;
    EXPECT_TRUE(FindDuplicateNames(nodes, materials, root));
    // The first bearer of a name is not listed, only the later ones, each in its own spelling and
    // followed by a space.
    EXPECT_STREQ(nodes.Buffer(), "arm Arm ");
    // "Steel" is reached only as a sub-material of the multi-material, so the match with "steel"
    // shows that sub-materials are searched as well. Material names are put in quotes, unlike node
    // names.
    EXPECT_STREQ(materials.Buffer(), "'steel' ");
}

}  // namespace

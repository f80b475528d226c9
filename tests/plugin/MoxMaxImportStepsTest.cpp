/*
 * Builds small scenes in memory, runs the import steps over them and checks the host nodes,
 * objects, controllers and poses that come out. The usual path is to set user parameters and host
 * contents, Add nodes with their attributes, call Run, and then look at host nodes by name or
 * through the MoxMaxNode they came from. The parameters, the host scene and `import` are shared
 * state, so they have to be prepared before Run, and a test with several cases calls SetUp again
 * before each. The bind pose index and the small controller and name helpers are called directly,
 * without a run.
 */
#include "ImportStepsFixture.h"

#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "curves/ZuFCurve.h"
#include "geometry/ZuMoxLink.h"
#include "plugin/MoxMaxBindPoseIndex.h"
#include "platform/hostsdk/Controllers.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostMath.h"
#include "scene/ZuMoxPose.h"
#include "scene/ZuMoxTakeNode.h"

#include <climits>
#include <cmath>
#include <random>

using namespace stepstest;

namespace {

// Gives ClassId(0, 0) for a missing node or a node without an object, so a comparison fails with a
// message instead of crashing.
ClassId ObjectClass(HostNode* node)
{
    HostObject* object = node ? node->GetObjectRef() : nullptr;
    return object ? object->GetClassId() : ClassId(0, 0);
}

}  // namespace

TEST_F(StepsTest, ModesMatchCreateOrSkipByEncodedName)
{
    // Merging reuses a host node whose name matches exactly: "box" does not match "Box", so a
    // second node is made. The exclusive merge reuses matches as well but makes nothing new, which
    // leaves Sphere without a host node. Creating makes both.
    struct Case
    {
        int mode;
        const char* host;
        bool newBox;      // a second Box beside the host's
        bool sphere;      // the file's Sphere has a host node
    } cases[] = {
        {eLoadMerge, "node \"Box\" object dummy\n", false, true},
        {eLoadMerge, "node \"box\" object dummy\n", true, true},
        {eLoadExclusiveMerge, "node \"Box\" object dummy\n", false, false},
        {eLoadCreate, "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode ") + std::to_string(c.mode) + " host " + c.host);
        SetUp();
        GetUserParams().SetLoadMode(c.mode);
        ASSERT_TRUE(Host(c.host));
        ZuMoxNode* box = Add("Box", import->GetManager().CreateNull());
        box->SetGeometricTranslation(0, ZugeTVector(1, 2, 3));
        ZuMoxNode* sphere = Add("Sphere", import->GetManager().CreateNull());
        ASSERT_TRUE(Run());
        int boxes = 0;
        for (HostNode* node : sbhost::AllNodes())
            boxes += std::string(node->GetName()) == "Box";
        // Comes to 1 in each of the four cases: either the new node is the one called exactly
        // "Box", or the host's own is reused. In the second case the host's "box" is not counted.
        EXPECT_EQ(boxes, c.newBox ? 1 : (std::string(c.host).find("\"Box\"") != std::string::npos ? 1 : 0));
        HostNode* matched = static_cast<MoxMaxNode*>(box)->GetHostNode();
        ASSERT_NE(matched, nullptr);
        EXPECT_EQ(matched->GetObjectOffsetPosition(), Point3(1.0f, 2.0f, 3.0f));
        // An import node exists only where the import made the host node. A matched node still
        // takes the file's geometric translation as its object offset, as checked just above.
        EXPECT_EQ(static_cast<MoxMaxNode*>(box)->HasImportNode(), c.newBox);
        EXPECT_EQ(static_cast<MoxMaxNode*>(sphere)->GetHostNode() != nullptr, c.sphere);
    }
}

TEST_F(StepsTest, HostObjectsByAttributeAndSwitch)
{
    GetUserParams().SetBool(eParamImportMarkers, false);
    Add("Null", import->GetManager().CreateNull());
    Add("Marker", import->GetManager().CreateMarker());
    Add("Bone", Skeleton(ZuMoxSkeleton::eLimbNode));
    Add("Mesh", import->GetManager().CreateMesh());
    Add("Plain");
    ASSERT_TRUE(Run());
    EXPECT_EQ(ObjectClass(Node("Null")), hostid::Dummy);
    EXPECT_EQ(ObjectClass(Node("Plain")), hostid::Dummy);
    EXPECT_EQ(ObjectClass(Node("Bone")), hostid::Bone);
    EXPECT_EQ(ObjectClass(Node("Mesh")), hostid::TriangleObject);
    // No marker object with markers off.
    EXPECT_EQ(Node("Marker"), nullptr);
}

TEST_F(StepsTest, DesignEditionMakesNoBones)
{
    sbhost::HostOptions options;
    options.applicationId = 2;
    sbhost::SetOptions(options);
    ZuMoxNode* bone = Add("Bone", Skeleton(ZuMoxSkeleton::eLimbNode));
    ASSERT_TRUE(Run());
    EXPECT_EQ(Node("Bone"), nullptr);
    // Not merely hidden under another name: no import node was made for the bone, and no dummy
    // takes its place.
    EXPECT_EQ(static_cast<MoxMaxNode*>(bone)->GetImportNode(), nullptr);
}

TEST_F(StepsTest, BoneDisplayOfRootsNeedsALimbNodeChild)
{
    ZuMoxNode* withLimbs = Add("WithLimbs", Skeleton(ZuMoxSkeleton::eRoot));
    Add("Limb", Skeleton(ZuMoxSkeleton::eLimb), withLimbs);
    ZuMoxNode* withNode = Add("WithNode", Skeleton(ZuMoxSkeleton::eRoot));
    Add("LimbNode", Skeleton(ZuMoxSkeleton::eLimbNode), withNode);
    ASSERT_TRUE(Run());
    // A limb child does not switch on the bone display of its root; a limb node child does. The
    // limb itself is displayed as a bone all the same.
    EXPECT_EQ(Node("WithLimbs")->GetBoneDisplay(), 0);
    EXPECT_EQ(Node("WithNode")->GetBoneDisplay(), 1);
    EXPECT_EQ(Node("Limb")->GetBoneDisplay(), 1);
}

TEST_F(StepsTest, LightTypeCodes)
{
    ZuMoxNode* target = Add("Target", import->GetManager().CreateNull());
    Add("Point", Light(ZuMoxLight::ePoint));
    Add("FreeSpot", Light(ZuMoxLight::eSpot));
    Add("AimedSpot", Light(ZuMoxLight::eSpot))->SetLookAtTarget(target);
    Add("FreeDirectional", Light(ZuMoxLight::eInfinite));
    Add("AimedDirectional", Light(ZuMoxLight::eInfinite))->SetLookAtTarget(target);
    // A type value that the importer has no light for. The node is left out altogether rather than
    // imported without an object.
    Add("Other", Light(ZuMoxLight::ELightType(5)));
    ASSERT_TRUE(Run());
    auto code = [](const char* name) {
        auto* light = dynamic_cast<LightObject*>(Node(name) ? Node(name)->GetObjectRef() : nullptr);
        return light ? light->GetLightType() : -1;
    };
    // Whether the node has a look-at target picks between two codes: a spot is 3 when free and 1
    // when aimed, a directional light 2 and 4. The lambda's -1 for a missing light stays apart
    // from 0, the point light's code.
    EXPECT_EQ(code("Point"), 0);
    EXPECT_EQ(code("FreeSpot"), 3);
    EXPECT_EQ(code("AimedSpot"), 1);
    EXPECT_EQ(code("FreeDirectional"), 2);
    EXPECT_EQ(code("AimedDirectional"), 4);
    EXPECT_EQ(Node("Other"), nullptr);
    EXPECT_EQ(Node("AimedSpot")->GetTarget(), Node("Target"));
}

TEST_F(StepsTest, ATargetedCamerasTargetIsMadeOnceAndEnteredInBothMaps)
{
    GetUserParams().SetLoadMode(eLoadMerge);
    ZuMoxNode* camera = Add("Camera", import->GetManager().CreateCamera());
    ZuMoxNode* target = Add("Aim", import->GetManager().CreateNull());
    camera->SetLookAtTarget(target);
    ASSERT_TRUE(Run());
    int aims = 0;
    for (HostNode* node : sbhost::AllNodes())
        aims += std::string(node->GetName()) == "Aim";
    EXPECT_EQ(aims, 1);
    // The file gives Aim a null attribute, which would otherwise become a dummy. Being the
    // camera's look-at target decides the object's class instead.
    EXPECT_EQ(ObjectClass(Node("Aim")), hostid::Target);
    EXPECT_NE(import->GetHostNameMap().Find("Aim"), nullptr);
    EXPECT_NE(import->GetCreatedNodeMap().Find("Aim"), nullptr);
    EXPECT_EQ(Node("Camera")->GetTarget(), Node("Aim"));
    EXPECT_TRUE(Node("Aim")->IsTarget());
}

TEST_F(StepsTest, DummySizesFollowTheAncestorsScalings)
{
    ZuMoxNode* twice = Add("Twice", import->GetManager().CreateNull());
    twice->SetLocalScaling(ZugeTVector(2, 2, 2));
    ZuMoxNode* four = Add("Four", import->GetManager().CreateNull(), twice);
    four->SetLocalScaling(ZugeTVector(4, 4, 4));
    Add("Leaf", import->GetManager().CreateNull(), four);
    ZuMoxNode* zero = Add("Zero", import->GetManager().CreateNull());
    zero->SetLocalScaling(ZugeTVector(0, 0, 0));
    Add("UnderZero", import->GetManager().CreateNull(), zero);
    ASSERT_TRUE(Run());
    auto edge = [](const char* name) {
        auto* dummy = dynamic_cast<DummyObject*>(Node(name)->GetObjectRef());
        return dummy ? dummy->GetBox().pmax.x - dummy->GetBox().pmin.x : -1.0f;
    };
    // The edge is the product of the scalings above the node, its own left out: Twice has nothing
    // above it and gets 1, Four gets 2, and Leaf gets 2 * 4 = 8. Under a scaling of zero the
    // product would collapse the dummy to nothing, so the edge stays 1.
    EXPECT_FLOAT_EQ(edge("Twice"), 1.0f);
    EXPECT_FLOAT_EQ(edge("Four"), 2.0f);
    EXPECT_FLOAT_EQ(edge("Leaf"), 8.0f);
    EXPECT_FLOAT_EQ(edge("UnderZero"), 1.0f);
}

namespace {

// Euler angles at time 0, in radians. A missing node or controller gives zeros as well, so a
// result of zero does not prove that a rotation controller exists.
Point3 RotationOf(HostNode* node)
{
    Controller* tm = node ? node->GetTMController() : nullptr;
    Controller* rotation = tm ? tm->GetRotationController() : nullptr;
    float angles[3] = {0, 0, 0};
    if (rotation)
        QuatToEuler(rotation->GetQuat(0), angles);
    return Point3(angles[0], angles[1], angles[2]);
}

}  // namespace

TEST_F(StepsTest, RootConversionKeepsOrAbsorbsRootHolders)
{
    // A root holder is absorbed when its own matrix undoes the axis and unit conversion, and kept
    // when it does not. The name "BVH:reference" is treated as a root holder's too, and a unit
    // scale of 0 counts as 1.
    struct Case
    {
        const char* name;
        double unitScale;
        bool zUp;
        bool holderCancels;  // the holder's matrix is the conversion's inverse
        const char* holderName;
        bool absorbed;
    } cases[] = {
        {"PlainIdentity", 1.0, false, true, "Mox_Root", true},
        {"PlainMoved", 1.0, false, false, "Mox_Root", false},
        {"TurnedInverse", 1.0, true, true, "Mox_Root", true},
        {"TurnedIdentity", 1.0, true, false, "Mox_Root", false},
        {"Renamed", 1.0, false, true, "BVH:reference", true},
        {"Scaled", 2.54, true, true, "Mox_Root", true},
        {"ScaleZero", 0.0, false, true, "Mox_Root", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        GetUserParams().SetMasterScale(c.unitScale, true);
        GetUserParams().SetBool(eParamImportZUPRotation, c.zUp);
        double unit = c.unitScale > 0 ? c.unitScale : 1.0;
        ZuMoxNode* holder = Add(c.holderName, import->GetManager().CreateNull());
        // The inverse of the conversion: with scale 2.54 and Z up the holder is scaled by 1 /
        // 2.54, about 0.394, and turned by -90 degrees about X, which leaves nothing of its own to
        // import.
        if (c.holderCancels) {
            holder->SetLocalScaling(ZugeTVector(1 / unit, 1 / unit, 1 / unit));
            holder->SetLocalRotation(ZugeTVector(c.zUp ? -90.0 : 0.0, 0, 0));
        } else {
            holder->SetLocalTranslation(ZugeTVector(3, 0, 0));
        }
        ZuMoxNode* child = Add("Child", import->GetManager().CreateNull(), holder);
        ZuMoxNode* other = Add("Other", import->GetManager().CreateNull());
        ASSERT_TRUE(Run());
        // The run renames the holder, so "BVH:reference" reads "Mox_Root" from here on; the other
        // cases had that name from the start.
        EXPECT_EQ(std::string(holder->GetNameWithoutPrefix().Buffer()), "Mox_Root");
        EXPECT_EQ(import->IsAbsorbedRoot(holder), c.absorbed);
        EXPECT_EQ(static_cast<MoxMaxNode*>(holder)->GetHostNode() == nullptr, c.absorbed);
        EXPECT_DOUBLE_EQ(import->GetUnitScale(), unit);
        // Root holders and an absorbed holder's children stay out of the root dummy.
        EXPECT_FALSE(import->IsNodeImported(c.absorbed ? child : holder));
        EXPECT_TRUE(import->IsNodeImported(other));
        HostNode* dummy = nullptr;
        int dummies = 0;
        // The root dummy is the red one; a kept holder has a dummy of its own.
        for (HostNode* node : sbhost::AllNodes())
            if (auto* object = dynamic_cast<DummyObject*>(node->GetObjectRef()))
                if (object->GetColor() == Point3(1.0f, 0.0f, 0.0f)) {
                    dummy = node;
                    ++dummies;
                }
        ASSERT_EQ(dummies, 1);
        EXPECT_EQ(Parent("Other"), "Mox_Root");
        // With the holder absorbed, its child moves up to the host's scene root. Otherwise the
        // child hangs below the holder's own host node.
        EXPECT_EQ(static_cast<MoxMaxNode*>(child)->GetHostNode()->GetParentNode()->IsRootNode(), c.absorbed);
        EXPECT_NEAR(RotationOf(dummy).x, c.zUp ? M_PI / 2 : 0.0, 1e-6);
        auto* box = dynamic_cast<DummyObject*>(dummy->GetObjectRef());
        // The dummy's edge shrinks with the square of the unit scale: 2.54 gives 1 / 6.4516, about
        // 0.155.
        EXPECT_NEAR(box->GetBox().pmax.x - box->GetBox().pmin.x, 1.0 / (unit * unit), 1e-6);
        // The scene root takes the conversion.
        double expected[16];
        ZugeMatrixIdentity(expected);
        ZugeEulerXYZToMatrix(expected, c.zUp ? 90.0 : 0.0, 0, 0);
        // Scales the upper 3x3 part of the 4x4 matrix, entries 0 to 2, 4 to 6 and 8 to 10. Entries
        // 3 and 7 are skipped because they belong to the fourth column and must stay 0.
        for (int i = 0; i < 11; ++i)
            if (i % 4 != 3)
                expected[i] *= unit;
        const double* root = import->GetScene()->GetRootNode()->GetPivotSetMatrix(0, true);
        for (int i = 0; i < 11; ++i)
            EXPECT_NEAR(root[i], expected[i], 1e-9) << i;
    }
}

TEST_F(StepsTest, MergedNodesKeepTheirHostParents)
{
    GetUserParams().SetLoadMode(eLoadMerge);
    ASSERT_TRUE(Host("node \"Holder\" object dummy\nnode \"Kept\" parent \"Holder\" object dummy\n"));
    ZuMoxNode* top = Add("Top", import->GetManager().CreateNull());
    Add("Kept", import->GetManager().CreateNull(), top);
    Add("New", import->GetManager().CreateNull(), top);
    ASSERT_TRUE(Run());
    // Kept sits under Top in the file but under Holder in the host, and the host's parent wins for
    // a matched node. Nodes made by the import follow the file, and those without a parent there
    // go below the root dummy.
    EXPECT_EQ(Parent("Kept"), "Holder");
    EXPECT_EQ(Parent("New"), "Top");
    EXPECT_EQ(Parent("Top"), "Mox_Root");
    EXPECT_EQ(Parent("Mox_Root"), "root");
}

TEST_F(StepsTest, LightSettingsFromTheDefaultTake)
{
    ZuMoxLight* spot = Light(ZuMoxLight::eSpot);
    // The defaults live in the node's default take.
    Add("Spot", spot);
    spot->SetDefaultIntensity(150.0);
    spot->SetDefaultConeAngle(40.0);
    spot->SetDefaultColor(ZugeRGBVector(1.0, 0.5, 0.25));
    spot->SetCastLightOnObject(false);
    ASSERT_TRUE(Run());
    auto* light = dynamic_cast<LightObject*>(Node("Spot")->GetObjectRef());
    ASSERT_NE(light, nullptr);
    // The file's intensity is a percentage and the host's a factor, so 150 becomes 1.5. The one
    // cone angle fills both hotspot and falloff.
    EXPECT_FLOAT_EQ(light->GetIntensity(0), 1.5f);
    EXPECT_FLOAT_EQ(light->GetHotspot(0), 40.0f);
    EXPECT_FLOAT_EQ(light->GetFalloff(0), 40.0f);
    EXPECT_EQ(light->GetRGBColor(0), Point3(1.0f, 0.5f, 0.25f));
    EXPECT_EQ(light->GetUseLight(), 0);
}

TEST_F(StepsTest, CameraClippingAndTheRootsScaling)
{
    // With the near plane at 10, a far plane of 4000 leaves manual clipping off and 5000 switches
    // it on. A root scaling divides both planes: 2 turns 10 and 5000 into 5 and 2500. The scaling
    // 1e-320 is too small to divide by, since 10 / 1e-320 exceeds the range of a double, so the
    // planes stay as they were. A rootScale of 0 means that no root holder is added.
    struct Case
    {
        double nearPlane, farPlane, rootScale;
        int manual;
        float nearClip, farClip;
    } cases[] = {
        {10, 4000, 0, 0, 10, 4000},
        {10, 5000, 0, 1, 10, 5000},
        {10, 5000, 2, 1, 5, 2500},
        {10, 5000, 1e-320, 1, 10, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.farPlane) + " root " + std::to_string(c.rootScale));
        SetUp();
        ZuMoxCamera* attribute = import->GetManager().CreateCamera();
        attribute->SetNearPlane(c.nearPlane);
        attribute->SetFarPlane(c.farPlane);
        Add("Camera", attribute);
        if (c.rootScale != 0) {
            // A kept root holder: its scaling does not cancel the conversion.
            ZuMoxNode* root = Add("Mox_Root", import->GetManager().CreateNull());
            root->SetLocalScaling(ZugeTVector(c.rootScale, c.rootScale, c.rootScale));
        }
        ASSERT_TRUE(Run());
        auto* camera = dynamic_cast<CameraObject*>(Node("Camera")->GetObjectRef());
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->GetManualClip(), c.manual);
        EXPECT_FLOAT_EQ(camera->GetClipDistance(0, 1), c.nearClip);
        EXPECT_FLOAT_EQ(camera->GetClipDistance(0, 2), c.farClip);
    }
}

TEST_F(StepsTest, HiddenStateFollowsVisibility)
{
    Add("Shown", import->GetManager().CreateNull())->SetVisibility(true);
    Add("Hidden", import->GetManager().CreateNull())->SetVisibility(false);
    ASSERT_TRUE(Run());
    EXPECT_FALSE(Node("Shown")->IsHidden());
    EXPECT_TRUE(Node("Hidden")->IsHidden());
}

TEST_F(StepsTest, BonesGetTheirSizesOptionsAndLengths)
{
    MoxMaxUserParams& params = GetUserParams();
    params.SetBoneWidth(2.0);
    params.SetBoneHeight(3.0);
    params.SetBoneTaper(0.5);
    ZuMoxNode* leaf = Add("Leaf", Skeleton(ZuMoxSkeleton::eLimbNode));
    ZuMoxNode* parent = Add("Parent", Skeleton(ZuMoxSkeleton::eLimbNode));
    Add("Child", import->GetManager().CreateNull(), parent)->SetLocalTranslation(ZugeTVector(5, 0, 0));
    ZuMoxNode* off = Add("Off", Skeleton(ZuMoxSkeleton::eLimbNode));
    Add("Aside", import->GetManager().CreateNull(), off)->SetLocalTranslation(ZugeTVector(5, 4, 0));
    ZuMoxSkeleton* sized = Skeleton(ZuMoxSkeleton::eLimbNode);
    sized->SetSize(250.0);
    Add("Sized", sized);
    // The skeletons take the user's bone sizes only without a Size of their own.
    for (ZuMoxNode* node : {leaf, parent, off})
        node->GetSkeleton()->SetSize(0.0);
    ASSERT_TRUE(Run());
    // Without the animation pass the host nodes stand where they were made:
    // the children are placed, and the pass runs once more.
    Node("Child")->SetNodeTM(0, TransMatrix(Point3(5.0f, 0.0f, 0.0f)));
    Node("Aside")->SetNodeTM(0, TransMatrix(Point3(5.0f, 4.0f, 0.0f)));
    // The lengths are measured from where the children stand in the host, so this second pass must
    // come after the two SetNodeTM calls.
    for (ZuMoxNode* node : {parent, off})
        import->FinishNodeImport(node);
    auto parameter = [](const char* name, int index) {
        float value = -1;
        Interval valid;
        ParameterBlock* block = Node(name)->GetObjectRef()->GetParameterBlock(0);
        block->GetValue(index, 0, value, valid);
        return value;
    };
    // Size 0 makes width and height 0, so an off-axis child gives length 0.
    EXPECT_FLOAT_EQ(parameter("Leaf", 2), 100.0f);
    EXPECT_FLOAT_EQ(parameter("Leaf", 3), 0.0f);
    // Parent's child lies on the X axis at 5, which gives length 5. Off's child at (5, 4, 0) is
    // beside the axis and does not count.
    EXPECT_FLOAT_EQ(parameter("Parent", 3), 5.0f);
    EXPECT_FLOAT_EQ(parameter("Off", 3), 0.0f);
    // The user's taper reaches a bone that has a child, while the childless Leaf got 100 above.
    EXPECT_FLOAT_EQ(parameter("Parent", 2), 0.5f);
    // A size of its own is divided by 100 and beats the user's width 2 and height 3: 250 gives
    // 2.5. Without a child to measure to, the length takes the same value.
    EXPECT_FLOAT_EQ(parameter("Sized", 0), 2.5f);
    EXPECT_FLOAT_EQ(parameter("Sized", 1), 2.5f);
    EXPECT_FLOAT_EQ(parameter("Sized", 3), 2.5f);
    HostNode* bone = Node("Parent");
    EXPECT_EQ(bone->GetWireColor(), 0xCBBAAEul);
    const int options[6] = {1, 1, 0, 1, 0, 0};
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(bone->GetBoneOption(n), options[n - 1]) << n;
    EXPECT_EQ(bone->FurtherSwitch(), 0);
    // One update from Run and one from the extra FinishNodeImport call. That second call does not
    // enter the bones again: the list still holds Leaf, Parent, Off and Sized.
    EXPECT_EQ(bone->BoneUpdates(), 2);
    EXPECT_EQ(import->m_boneNodes.GetCount(), 4);
}

TEST_F(StepsTest, NoDuplicateNameWarningWhenAddingToANewScene)
{
    ASSERT_TRUE(Host("node \"A_ncl1_1\"\nnode \"A\"\nnode \"A\"\n"));
    GetUserParams().SetLoadMode(eLoadCreate);
    ASSERT_TRUE(Run());
    EXPECT_TRUE(Details(2).empty());
    SetUp();
    ASSERT_TRUE(Host("node \"A_ncl1_1\"\nnode \"A\"\nnode \"A\"\n"));
    GetUserParams().SetLoadMode(eLoadMerge);
    ASSERT_TRUE(Run());
    // The same host scene now produces one entry, for the encoded name. The two plain "A" nodes
    // are not listed, although they share a name.
    EXPECT_EQ(Details(2), std::vector<std::string>{"A_ncl1_1"});
}

TEST_F(StepsTest, AnimationRangeFromTheScenesInterval)
{
    Add("Still", import->GetManager().CreateNull());
    // Taken before the run, because a scene without keys must leave the host's animation range as
    // it was.
    Interval before = GetCOREInterface()->GetAnimRange();
    ASSERT_TRUE(Run());
    EXPECT_EQ(GetCOREInterface()->GetAnimRange().Start(), before.Start());
    EXPECT_EQ(GetCOREInterface()->GetAnimRange().End(), before.End());
    SetUp();
    ZuMoxNode* node = Add("Moving", import->GetManager().CreateNull());
    ZuMoxTakeNode* take = node->GetDefaultTakeNode();
    ZuFCurve* curve = take->GetTransformTX();
    ASSERT_NE(curve, nullptr);
    ZuTime start, stop;
    start.SetFromSeconds(0.0);
    // Ten days are 864000 seconds. At Max's 4800 ticks a second that is 4147200000 ticks, more
    // than an int holds, so the end of the range must stop at INT_MAX instead of wrapping to a
    // negative time.
    stop.SetFromSeconds(10 * 86400.0);
    curve->KeyAdd(start);
    // Keys of one value would leave the animation step one key.
    curve->KeySetValue(curve->KeyAdd(stop), 1.0f);
    ASSERT_TRUE(Run());
    Interval range = GetCOREInterface()->GetAnimRange();
    EXPECT_EQ(range.Start(), 0);
    EXPECT_EQ(range.End(), INT_MAX);
}

namespace {

ZugeMatrix Placed(double tx, double ty, double tz, double s)
{
    return ZugeMatrix(ZugeTVector(tx, ty, tz), ZugeTVector(0, 0, 0), ZugeTVector(s, s, s));
}

}  // namespace

TEST_F(StepsTest, SkinPosesOfANewSceneFollowTheBindPoseChain)
{
    ZuMoxNode* parent = Add("Parent", import->GetManager().CreateNull());
    Add("Child", import->GetManager().CreateNull(), parent);
    ZuMoxNode* flat = Add("Flat", import->GetManager().CreateNull());
    Add("OnFlat", import->GetManager().CreateNull(), flat);
    ZuMoxPose* pose = import->GetManager().CreatePose("Bind", 'b');
    ASSERT_NE(pose, nullptr);
    ASSERT_GE(pose->Add("Parent", Placed(1, 2, 3, 2)), 0);
    ASSERT_GE(pose->Add("Child", Placed(5, 6, 7, 2)), 0);
    // Scaling 0 makes this matrix singular, which is the case OnFlat needs below.
    ASSERT_GE(pose->Add("Flat", Placed(0, 0, 0, 0)), 0);
    ASSERT_GE(pose->Add("OnFlat", Placed(1, 1, 1, 1)), 0);
    import->GetScene()->AddPose(pose);
    ASSERT_TRUE(Run());
    // The parent sits below the scene root, whose set-1 matrix is the identity.
    const SkinPose& top = Node("Parent")->Pose();
    EXPECT_EQ(top.position, Point3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(top.scale, Point3(2.0f, 2.0f, 2.0f));
    // The child: its matrix, then the inverse of its parent's.
    const SkinPose& child = Node("Child")->Pose();
    // The parent's offset is taken off and its scaling divided out: (5, 6, 7) - (1, 2, 3) = (4, 4,
    // 4), halved to (2, 2, 2). The scalings cancel in the same way, 2 / 2 = 1.
    EXPECT_EQ(child.position, Point3(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(child.scale, Point3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(child.firstSwitch, 0);
    EXPECT_EQ(child.secondSwitch, 0);
    // Added up so that one check requires position, rotation and scale all to be in use.
    EXPECT_EQ(child.positionInUse + child.rotationInUse + child.scaleInUse, 3);
    // A parent without axes cannot be inverted: the host keeps its own pose.
    EXPECT_FALSE(Node("OnFlat")->Pose().written);
    EXPECT_TRUE(Details(17).empty());
}

TEST_F(StepsTest, SkinPosesOnlyWhenAddingToANewScene)
{
    GetUserParams().SetLoadMode(eLoadMerge);
    Add("Parent", import->GetManager().CreateNull());
    ZuMoxPose* pose = import->GetManager().CreatePose("Bind", 'b');
    pose->Add("Parent", Placed(1, 2, 3, 1));
    import->GetScene()->AddPose(pose);
    ASSERT_TRUE(Run());
    // The bind pose is in the scene, yet merging leaves the host node's skin pose unwritten.
    EXPECT_FALSE(Node("Parent")->Pose().written);
}

TEST_F(StepsTest, LinksWithoutABindPoseWarnOnceAndBuildOne)
{
    // Two skinned meshes share one bone that has no bind pose. With skins on, the run warns once,
    // not per mesh, and leaves a bind pose behind; with skins off it does neither.
    for (bool skins : {true, false}) {
        SCOPED_TRACE(skins ? "skins" : "no skins");
        SetUp();
        GetUserParams().SetBool(eParamImportSkins, skins);
        ZuMoxNode* bone = Add("Bone", import->GetManager().CreateNull());
        for (const char* name : {"SkinA", "SkinB"}) {
            ZuMoxMesh* mesh = import->GetManager().CreateMesh();
            Add(name, mesh);
            ZuMoxLink* link = import->GetManager().CreateLink();
            link->SetLink(bone);
            mesh->AddLink(link);
        }
        ASSERT_TRUE(Run());
        EXPECT_EQ(Details(17), skins ? std::vector<std::string>{" "} : std::vector<std::string>{});
        EXPECT_EQ(import->GetManager().GetBindPoseCount(import->GetScene()) > 0, skins);
    }
}

TEST_F(StepsTest, TheBindPoseIndexAnswersAsThePoseSearch)
{
    // A fixed seed outside the loop: the rounds differ from each other, but a failing round comes
    // back on the next run.
    std::mt19937 random(17);
    const char* names[] = {"A", "B", "C", "D", "E"};
    for (int round = 0; round < 40; ++round) {
        SetUp();
        ZuMoxSdkManager& manager = import->GetManager();
        // Two scenes in one manager, with each pose put into either at random, so the index must
        // also agree with the search on the order across scenes. Some poses are of the other kind
        // and must be passed over, and names and matrices repeat often because there are few of
        // them.
        ZuMoxSceneContainer* scenes[] = {import->GetScene(), manager.CreateSceneContainer()};
        for (int p = 0; p < 6; ++p) {
            bool bind = random() % 4 != 0;
            ZuMoxPose* pose = manager.CreatePose(("P" + std::to_string(p)).c_str(), bind ? 'b' : 'r');
            for (int e = 0; e < 3; ++e)
                pose->Add(names[random() % 5], Placed(double(random() % 2), 0, 0, 1));
            scenes[random() % 2]->AddPose(pose);
        }
        // Built once the poses are all in place, so that the index and the search look at the same
        // data.
        MoxMaxBindPoseIndex index(&manager);
        for (const char* name : names) {
            ZuArrayTemplate<ZuMoxPose*> poses(4);
            ZuArrayTemplate<int> entries(4);
            bool found = ZuMoxPose::GetBindPoseContaining(&manager, name, poses, entries);
            const ZuMoxPose* pose = nullptr;
            int entry = -1;
            ASSERT_EQ(index.Find(name, pose, entry), found) << round << " " << name;
            if (found) {
                // The search collects matches in its own order. The index returns a single one,
                // which has to be the first of them, the entry number included.
                EXPECT_EQ(pose, poses[0]);
                EXPECT_EQ(entry, entries[0]);
            }
        }
    }
}

TEST(ImportStepHelpersTest, StandardSuffixAndControllerValues)
{
    // The suffix goes together with the blanks before it and with whatever follows, so "A
    // (Standard) B" becomes "A". Text that starts with the suffix is kept whole, as cutting it
    // would leave no name. A null text gives an empty string.
    struct Case
    {
        const char* text;
        const char* stripped;
    } cases[] = {
        {"Wood  (Standard)", "Wood"}, {"(Standard)", "(Standard)"}, {"Wood", "Wood"},
        {"A (Standard) B", "A"},      {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(StripStandardSuffix(c.text).Buffer()), c.stripped) << c.text;
    EXPECT_EQ(std::string(StripStandardSuffix(nullptr).Buffer()), "");

    sbhost::Reset();
    ASSERT_TRUE(sbhost::LoadHostSceneText("node \"N\" object dummy\n", "host", nullptr));
    HostNode* node = sbhost::FindNode("N");
    Controller* tm = node->GetTMController();
    const double point[3] = {1, 2, 3}, angles[3] = {0.5, 0, 0}, scale[3] = {2, 3, 4};
    SetControllerPoint(point, tm->GetPositionController());
    SetControllerEuler(angles, tm->GetRotationController());
    SetControllerScale(scale, tm->GetScaleController());
    EXPECT_EQ(tm->GetPositionController()->GetPoint3(0), Point3(1.0f, 2.0f, 3.0f));
    float euler[3];
    QuatToEuler(tm->GetRotationController()->GetQuat(0), euler);
    // The angle is in radians and went through a quaternion and back, hence a tolerance here while
    // point and scale are compared exactly.
    EXPECT_NEAR(euler[0], 0.5f, 1e-6);
    EXPECT_EQ(tm->GetScaleController()->GetScale(0).s, Point3(2.0f, 3.0f, 4.0f));
    // A null controller is ignored; the check of the host's faults below confirms that the call
    // raised none.
    SetControllerPoint(point, nullptr);
    EXPECT_EQ(FindMorpherModifier(node), nullptr);
    EXPECT_TRUE(sbhost::Faults().empty());
    sbhost::Reset();
}

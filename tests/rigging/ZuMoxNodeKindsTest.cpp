/*
 * Runs node copying, the layer and take flags, the media counts of a scene content, the duplicate
 * name finder and the bone axis helper against real attribute kinds. The media fixture builds on
 * the plain one and supplies two materials, a texture and a clip, with a mesh node that uses them.
 * Its subtree is filled while still outside a scene and added afterwards, so the counts in the
 * content show what came in with it. Those counts are measured by taking a material out and
 * putting it back, so a measurement changes the content for a moment.
 */
#include "RiggingFixture.h"
#include "geometry/GeometryFixture.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "geometry/ZuMoxShape.h"
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxNodeFinder.h"
#include "scene/ZuMoxNodeLimitsHelper.h"
#include "scene/ZuMoxNull.h"
#include "scene/ZuMoxOpticalReference.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSkeleton.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The node operations that reach the attribute kinds, materials, textures
// and clips of the later folders.
namespace {

using namespace riggingtest;
using geometrytest::GeometryClasses;
using appearancetest::AppearanceClasses;

class ZuMoxNodeKindsTest : public GeometryClasses, public AppearanceClasses, public RiggingTest
{
protected:
    bool Listed(const ZuMoxNodeAttribute* attribute) const
    {
        // Only addresses are compared and the attribute is not dereferenced, so the tests can ask
        // about one that a copy has already destroyed.
        for (int i = 0; i < m_manager->GetNodeAttributeCount(); ++i)
            if (m_manager->GetNodeAttribute(i) == attribute)
                return true;
        return false;
    }
};

// One kind: made with something of its own, and that something read back.
struct Kind
{
    const char* name;
    // The value GetAttributeType must give; it also decides which stand-by attribute the copy test
    // puts on the target.
    int type;
    // Each call creates a new attribute in the manager, so one kind can supply both the source and
    // a second node.
    std::function<ZuMoxNodeAttribute*(ZuMoxSdkManager*)> make;
    // Casts down without a check, so it may only be given an attribute of this entry's own kind.
    std::function<int(const ZuMoxNodeAttribute*)> mark;
};

std::vector<Kind> Kinds()
{
    // The values set here are compared between original and copy, not with constants, so an entry
    // may use another value as long as its mark can tell it from a fresh attribute.
    return {
        {"null", ZuMoxNodeAttribute::eNull,
         [](ZuMoxSdkManager* m) {
             ZuMoxNull* null = m->CreateNull();
             null->SetSize(7.0);
             return null;
         },
         [](const ZuMoxNodeAttribute* a) { return int(static_cast<const ZuMoxNull*>(a)->GetSize()); }},
        {"marker", ZuMoxNodeAttribute::eMarker,
         [](ZuMoxSdkManager* m) {
             ZuMoxMarker* marker = m->CreateMarker();
             marker->SetType(ZuMoxMarker::eFKEffector);
             return marker;
         },
         [](const ZuMoxNodeAttribute* a) { return static_cast<const ZuMoxMarker*>(a)->GetType(); }},
        {"skeleton", ZuMoxNodeAttribute::eSkeleton,
         [](ZuMoxSdkManager* m) {
             ZuMoxSkeleton* skeleton = m->CreateSkeleton();
             skeleton->SetSkeletonType(2);
             return skeleton;
         },
         [](const ZuMoxNodeAttribute* a) { return static_cast<const ZuMoxSkeleton*>(a)->GetSkeletonType(); }},
        {"mesh", ZuMoxNodeAttribute::eMesh,
         [](ZuMoxSdkManager* m) {
             ZuMoxMesh* mesh = m->CreateMesh();
             mesh->InitControlPoints(5);
             return mesh;
         },
         [](const ZuMoxNodeAttribute* a) { return static_cast<const ZuMoxMesh*>(a)->GetControlPointsCount(); }},
        {"nurb", ZuMoxNodeAttribute::eNurb,
         [](ZuMoxSdkManager* m) {
             ZuMoxNurb* nurb = m->CreateNurb();
             // The two orders differ, so a copy that put the first in place of the second would
             // give another mark.
             nurb->SetOrder(3, 4);
             return nurb;
         },
         [](const ZuMoxNodeAttribute* a) { return static_cast<const ZuMoxNurb*>(a)->GetVOrder(); }},
        {"patch", ZuMoxNodeAttribute::ePatch,
         [](ZuMoxSdkManager* m) {
             ZuMoxPatch* patch = m->CreatePatch();
             // Two different steps, for the same reason as the orders of the nurb.
             patch->SetStep(6, 9);
             return patch;
         },
         [](const ZuMoxNodeAttribute* a) { return static_cast<const ZuMoxPatch*>(a)->GetVStep(); }},
        {"camera", ZuMoxNodeAttribute::eCamera,
         [](ZuMoxSdkManager* m) {
             ZuMoxCamera* camera = m->CreateCamera();
             camera->SetPixelRatio(1.25);
             return camera;
         },
         [](const ZuMoxNodeAttribute* a) {
             // Scaled before the cast to keep the fraction: 1.25 becomes 125, where a plain cast
             // would leave 1 and hide a lost quarter.
             return int(100 * static_cast<const ZuMoxCamera*>(a)->GetPixelRatio());
         }},
        {"light", ZuMoxNodeAttribute::eLight,
         [](ZuMoxSdkManager* m) {
             ZuMoxLight* light = m->CreateLight();
             light->SetLightType(ZuMoxLight::eSpot);
             return light;
         },
         [](const ZuMoxNodeAttribute* a) { return int(static_cast<const ZuMoxLight*>(a)->GetLightType()); }},
    };
}

TEST_F(ZuMoxNodeKindsTest, CopyMakesTheSourcesKindAndCopiesIt)
{
    // Each kind goes through both ways a copy can end: the target's attribute is replaced by a new
    // one, or it is kept and filled.
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        ZuMoxNode* source = Node("Source");
        ZuMoxNodeAttribute* original = kind.make(m_manager);
        source->SetNodeAttribute(original);
        // Another kind is replaced, and destroyed.
        ZuMoxNode* target = Node("Target");
        // The target must start with a kind other than the source's, or it would be kept instead
        // of replaced. A null serves for all kinds but null itself, which gets a skeleton.
        ZuMoxNodeAttribute* replaced = kind.type == ZuMoxNodeAttribute::eNull
                                           ? static_cast<ZuMoxNodeAttribute*>(m_manager->CreateSkeleton())
                                           : m_manager->CreateNull();
        target->SetNodeAttribute(replaced);
        target->Copy(*source);
        ZuMoxNodeAttribute* copy = target->GetNodeAttribute();
        // Fatal, because the lines below dereference the copy.
        ASSERT_NE(copy, nullptr);
        // A separate object of the same kind with the same mark: the two nodes do not share an
        // attribute.
        EXPECT_NE(copy, original);
        EXPECT_EQ(copy->GetAttributeType(), kind.type);
        EXPECT_EQ(kind.mark(copy), kind.mark(original));
        EXPECT_EQ(copy->GetNode(), target);
        EXPECT_TRUE(Listed(copy));
        EXPECT_FALSE(Listed(replaced));
        // The source keeps its own attribute; copying does not move it over.
        EXPECT_EQ(source->GetNodeAttribute(), original);
        EXPECT_EQ(target->GetMultiLayer(), source->GetMultiLayer());
        EXPECT_EQ(target->GetMultiTake(), source->GetMultiTake());

        // An attribute of the kind already there takes the contents.
        ZuMoxNode* same = Node("Same");
        ZuMoxNodeAttribute* own = kind.make(m_manager);
        same->SetNodeAttribute(own);
        // A source without an attribute clears the target's and destroys it, so the pointer in own
        // is dead after this line.
        same->Copy(*Node("Plain"));
        EXPECT_EQ(same->GetNodeAttribute(), nullptr);
        EXPECT_FALSE(Listed(own));
        // Made anew because the copy from the plain node destroyed the first one.
        own = kind.make(m_manager);
        same->SetNodeAttribute(own);
        same->Copy(*source);
        // Same address as before the copy: with matching kinds the object stays, and pointers held
        // to it remain good.
        EXPECT_EQ(same->GetNodeAttribute(), own);
    }
}

TEST_F(ZuMoxNodeKindsTest, CopyOfOtherKindsRemovesTheAttribute)
{
    // An optical reference is not among the kinds above. Copying such a node gives the target no
    // attribute at all, and the light it had is still destroyed rather than left in the manager.
    ZuMoxNode* optical = Node("Optical");
    optical->SetNodeAttribute(m_manager->CreateOpticalReference());
    ZuMoxNode* target = Node("Target");
    ZuMoxNodeAttribute* light = m_manager->CreateLight();
    target->SetNodeAttribute(light);
    target->Copy(*optical);
    EXPECT_EQ(target->GetNodeAttribute(), nullptr);
    EXPECT_FALSE(Listed(light));
}

TEST_F(ZuMoxNodeKindsTest, LayersAndTakesFollowTheAttributeKind)
{
    struct Case
    {
        const char* what;
        // Called once per case, when the node is ready; may return null, which takes the attribute
        // off.
        std::function<ZuMoxNodeAttribute*()> make;
        bool multiLayer;
        // Compared as a number, with 0 and 1 as the two values used.
        int multiTake;
    };
    // Returns a maker for one marker type. The type is captured by value because the maker runs
    // long after this call has returned.
    auto marker = [this](int type) {
        return [this, type]() -> ZuMoxNodeAttribute* {
            ZuMoxMarker* m = m_manager->CreateMarker();
            // Set before the marker is handed to the node, so the node already sees the final type
            // when it derives its flags.
            m->SetType(type);
            return m;
        };
    };
    // Multi layer is true just for the two effector markers, and multi take is 0 just for the
    // optical marker, the camera and the light. The marker rows show that the attribute type alone
    // does not decide; the marker's own type counts too.
    const Case cases[] = {
        {"none", [] { return nullptr; }, false, 1},
        {"null", [this] { return m_manager->CreateNull(); }, false, 1},
        {"standard marker", marker(ZuMoxMarker::eStandard), false, 1},
        {"optical marker", marker(ZuMoxMarker::eOptical), false, 0},
        {"IK effector", marker(ZuMoxMarker::eIKEffector), true, 1},
        {"FK effector", marker(ZuMoxMarker::eFKEffector), true, 1},
        {"skeleton", [this] { return m_manager->CreateSkeleton(); }, false, 1},
        {"mesh", [this] { return m_manager->CreateMesh(); }, false, 1},
        {"nurb", [this] { return m_manager->CreateNurb(); }, false, 1},
        {"patch", [this] { return m_manager->CreatePatch(); }, false, 1},
        {"camera", [this] { return m_manager->CreateCamera(); }, false, 0},
        {"switcher", [this] { return m_manager->CreateCameraSwitcher(); }, false, 1},
        {"light", [this] { return m_manager->CreateLight(); }, false, 0},
        {"optical reference", [this] { return m_manager->CreateOpticalReference(); }, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZuMoxNode* node = Node("Node");
        // From the opposite state, so that each flag must be written.
        node->SetMultiLayer(!c.multiLayer);
        // Turns the expected value round: 0 starts from 1, and 1 starts from 0.
        node->SetMultiTake(c.multiTake == 0 ? 1 : 0);
        // A null is attached first so that the case replaces an attribute, and the case without
        // one has something to take off. Attaching it writes the flags itself, to false and 1 as
        // its own row says, which is why the opposite state is set once more below.
        node->SetNodeAttribute(m_manager->CreateNull());
        node->SetMultiLayer(!c.multiLayer);
        node->SetMultiTake(c.multiTake == 0 ? 1 : 0);
        node->SetNodeAttribute(c.make());
        EXPECT_EQ(node->GetMultiLayer(), c.multiLayer);
        EXPECT_EQ(node->GetMultiTake(), c.multiTake);
    }
}

// A mesh whose layers use two materials, one of them twice, and a texture
// that shows a clip.
class ZuMoxNodeMediaTest : public ZuMoxNodeKindsTest
{
protected:
    // The manager comes from a base class and therefore exists before these members are
    // initialised. SetUp would be too late for anything that must be ready here.
    ZuMoxNodeMediaTest()
        : m_first(m_manager->CreateMaterial("First")), m_second(m_manager->CreateMaterial("Second")),
          m_texture(m_manager->CreateTexture("Wood")), m_clip(m_manager->CreateVideo("Wood"))
    {
        // The clip becomes a source of the texture. This connection is the only way the clip is
        // tied to the subtree, so it has to stand before the subtree enters a scene.
        EXPECT_TRUE(m_texture->GetPropertyHandler()->ConnectSrc(m_clip->GetPropertyHandler()));
    }

    // Parent, then the mesh node below it.
    ZuMoxNode* Subtree(const char* parentName, const char* meshName)
    {
        // Returns the parent without adding it to a scene; the caller decides when it enters.
        // EXPECT is used because a fatal assertion cannot leave a function that returns a value.
        ZuMoxNode* parent = Node(parentName);
        ZuMoxNode* node = Node(meshName);
        EXPECT_TRUE(parent->AddChild(node));
        // Each call overwrites m_mesh, so it refers to the latest subtree only.
        m_mesh = m_manager->CreateMesh();
        // The second argument is the layer, and the result is the index within that layer: 0 and 1
        // on layer 0, then 0 again for the first material on layer 1.
        EXPECT_EQ(m_mesh->AddMaterial(m_first, 0), 0);
        EXPECT_EQ(m_mesh->AddMaterial(m_second, 0), 1);
        EXPECT_EQ(m_mesh->AddMaterial(m_first, 1), 0);
        EXPECT_EQ(m_mesh->AddTexture(m_texture, 0), 0);
        node->SetNodeAttribute(m_mesh);
        return parent;
    }

    // How often the content counts the material: removals until it goes,
    // given back afterwards.
    static int Uses(ZuMoxSceneContent& content, ZuMoxTakeNodeContainer* material)
    {
        // With two uses, the first removal returns false without the not found error and counts 1,
        // the second returns true and counts 2, and both are added again. A material that is
        // absent fails with that error at once and gives 0.
        int uses = 0;
        // The limit of 100 ends the loop if a removal should keep failing in some other way.
        for (bool gone = false; !gone && uses < 100;) {
            gone = content.RemoveMaterial(material);
            if (!gone && content.GetLastErrorID() == ZuMoxSceneContent::eMaterialNotFound)
                break;
            ++uses;
        }
        for (int i = 0; i < uses; ++i)
            content.AddMaterial(material);
        return uses;
    }

    // Used on both layers of the mesh, so a content counts it twice.
    ZuMoxMaterial* m_first;
    // Used once by the mesh; one test adds a further use through a shape.
    ZuMoxMaterial* m_second;
    ZuMoxTexture* m_texture;
    ZuMoxVideo* m_clip;
    // Null until Subtree has run.
    ZuMoxMesh* m_mesh = nullptr;
};

TEST_F(ZuMoxNodeMediaTest, ASubtreeEntersAndLeavesWithItsMedia)
{
    ZuMoxSceneContainer* scene = m_manager->CreateSceneContainer();
    ZuMoxSceneContent& content = *scene->GetSceneContent();
    ZuMoxNode* parent = Subtree("Parent", "Body");
    EXPECT_EQ(m_mesh->GetSceneContent(), nullptr);

    ASSERT_TRUE(scene->GetRootNode()->AddChild(parent));
    // Two different materials, although the mesh has three uses; the uses are counted separately
    // from the list.
    EXPECT_EQ(content.GetMaterialCount(), 2);
    EXPECT_EQ(Uses(content, m_first), 2);
    EXPECT_EQ(Uses(content, m_second), 1);
    EXPECT_EQ(content.GetTextureCount(), 1);
    // No one added the clip: it came in through its connection to the texture.
    EXPECT_EQ(content.GetVideoCount(), 1);
    EXPECT_EQ(content.GetVideo(0), m_clip);
    // The geometry follows its node, so a later material is counted too.
    EXPECT_EQ(m_mesh->GetSceneContent(), &content);
    ZuMoxMaterial* third = m_manager->CreateMaterial("Third");
    // Layer 0 already holds two materials, so the new one gets index 2.
    EXPECT_EQ(m_mesh->AddMaterial(third, 0), 2);
    EXPECT_EQ(Uses(content, third), 1);

    scene->GetRootNode()->RemoveChild(parent);
    // The third material, added while the mesh was inside, has to leave as well for this to reach
    // 0.
    EXPECT_EQ(content.GetMaterialCount(), 0);
    EXPECT_EQ(content.GetTextureCount(), 0);
    EXPECT_EQ(content.GetVideoCount(), 0);
    EXPECT_EQ(m_mesh->GetSceneContent(), nullptr);

    // Back in, then the scene goes; detaching the mesh afterwards touches
    // nothing of it.
    ASSERT_TRUE(scene->GetRootNode()->AddChild(parent));
    EXPECT_EQ(Uses(content, m_first), 2);
    // The reference content is dead from here on. The subtree must outlive the scene, since its
    // mesh is still read below.
    EXPECT_TRUE(m_manager->DestroySceneContainer(scene, false));
    EXPECT_EQ(m_mesh->GetSceneContent(), nullptr);
    parent->GetChild(0)->SetNodeAttribute(nullptr);
}

TEST_F(ZuMoxNodeMediaTest, AClearedContentLeavesNoGeometryPointingAtIt)
{
    // Owned by the test instead of a scene container, so that it can be destroyed while the
    // subtree lives on.
    auto content = std::make_unique<ZuMoxSceneContent>(m_manager);
    ZuMoxNode* parent = Subtree("Parent", "Body");
    ZuMoxShape* shape = m_manager->CreateShape();
    shape->InitControlPoints(0);
    EXPECT_EQ(shape->AddMaterial(m_second, 0), 0);
    ASSERT_EQ(m_mesh->AddShape(shape, "Smile"), 0);
    ASSERT_TRUE(content->GetRootNode()->AddChild(parent));
    EXPECT_EQ(m_mesh->GetSceneContent(), content.get());
    EXPECT_EQ(shape->GetSceneContent(), content.get());
    // The shape's own uses are its own.
    EXPECT_EQ(Uses(*content, m_second), 2);

    content->ClearContent();
    EXPECT_EQ(m_mesh->GetSceneContent(), nullptr);
    EXPECT_EQ(shape->GetSceneContent(), nullptr);
    // With the content gone, detaching the mesh would reach freed memory if the mesh or the shape
    // still pointed at it.
    content.reset();
    parent->GetChild(0)->SetNodeAttribute(nullptr);
}

TEST_F(ZuMoxNodeMediaTest, MediaClashesAreReportedOnlyWhenAsked)
{
    ZuMoxSceneContainer* scene = m_manager->CreateSceneContainer();
    ZuMoxSceneContent& content = *scene->GetSceneContent();
    // The content holds another material, texture and clip of the same names.
    ZuMoxNode* resident = Node("Resident");
    ZuMoxMesh* residentMesh = m_manager->CreateMesh();
    // Created as another name and then renamed with the full prefix, so that two separate objects
    // carry one name.
    ZuMoxMaterial* twin = m_manager->CreateMaterial("Other");
    twin->SetName("Material::First");
    ZuMoxTexture* twinTexture = m_manager->CreateTexture("Other");
    twinTexture->SetName("Texture::Wood");
    residentMesh->AddMaterial(twin, 0);
    residentMesh->AddTexture(twinTexture, 0);
    resident->SetNodeAttribute(residentMesh);
    ASSERT_TRUE(scene->GetRootNode()->AddChild(resident));
    // This clip is added to the content directly and is not connected to the twin texture.
    ZuMoxVideo* twinClip = m_manager->CreateVideo("Other");
    twinClip->SetName("Video::Wood");
    ASSERT_TRUE(content.AddVideo(twinClip));

    ZuMoxNode* parent = Subtree("Parent", "Body");
    struct Case
    {
        const char* what;
        int flag;
        int duplicates;
        // Whether a duplicate also puts the node into the result of Find. For videos it does not:
        // the clash appears in the duplicate list while the result stays empty.
        bool checked;
    };
    const Case cases[] = {
        // First once for each of its two uses.
        {"materials", ZuMoxNodeFinderDuplicateName::eCheckMaterials, 2, true},
        {"textures", ZuMoxNodeFinderDuplicateName::eCheckTextures, 1, true},
        {"videos", ZuMoxNodeFinderDuplicateName::eCheckVideos, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new finder for each case, because results pile up over several calls of Find.
        ZuMoxNodeFinderDuplicateName finder(&content);
        finder.SetCheckFlag(c.flag, true);
        EXPECT_EQ(finder.Find(parent).GetCount(), c.checked ? 1 : 0);
        ZuArrayTemplate<ZuMoxTakeNodeContainer*>& duplicates =
            c.flag == ZuMoxNodeFinderDuplicateName::eCheckMaterials ? finder.GetDuplicateMaterials()
            : c.flag == ZuMoxNodeFinderDuplicateName::eCheckTextures ? finder.GetDuplicateTextures()
                                                                     : finder.GetDuplicateVideos();
        EXPECT_EQ(duplicates.GetCount(), c.duplicates);
    }
    // Without a content, a material seen before matches its own entry: the
    // second use of First in the first run, its first use in the second
    // run, after which that run looks no further among what was seen.
    ZuMoxNodeFinderDuplicateName finder(nullptr);
    // With the node check off, the counts below come from the materials alone.
    finder.SetCheckFlag(ZuMoxNodeFinderDuplicateName::eCheckNodes, false);
    finder.SetCheckFlag(ZuMoxNodeFinderDuplicateName::eCheckMaterials, true);
    EXPECT_EQ(finder.Find(parent).GetCount(), 1);
    EXPECT_EQ(finder.GetDuplicateMaterials().GetCount(), 1);
    // The finder keeps its results: one from the first run and one from this run.
    EXPECT_EQ(finder.Find(parent).GetCount(), 2);
    ASSERT_EQ(finder.GetDuplicateMaterials().GetCount(), 2);
    EXPECT_EQ(finder.GetDuplicateMaterials()[0], m_first);
    EXPECT_EQ(finder.GetDuplicateMaterials()[1], m_first);
    // First and Second are each remembered once, in spite of two uses and two runs.
    EXPECT_EQ(finder.GetMaterials().GetCount(), 2);

    // The move into the scene keeps the default flags: it goes through.
    ASSERT_TRUE(scene->GetRootNode()->AddChild(parent));
    // Uses are counted by object, not by name: the twin with the same name does not add to these
    // 2.
    EXPECT_EQ(Uses(content, m_first), 2);
}

TEST_F(ZuMoxNodeKindsTest, AChildlessBoneTakesItsFarthestControlPoint)
{
    ZuMoxNode* parent = Node("Parent");
    ZuMoxNode* bone = Node("Bone");
    ASSERT_TRUE(parent->AddChild(bone));
    ZuMoxMesh* mesh = m_manager->CreateMesh();
    mesh->InitControlPoints(3);
    // The distances from the origin are 1, 3 and about 2.83, so the second point wins. Its
    // coordinate is negative, so a choice by the largest value instead of the length would pick
    // another point.
    mesh->GetControlPoints()[0] = ZugeTVector(1, 0, 0, 1);
    mesh->GetControlPoints()[1] = ZugeTVector(0, -3, 0, 1);
    mesh->GetControlPoints()[2] = ZugeTVector(2, 2, 0, 1);
    bone->SetNodeAttribute(mesh);
    ZuMoxNodeLimitsHelper helper(bone->GetLimits());
    scenetest::ExpectVector(helper.ComputeAxisVector(bone), 0, -3, 0);
    // A node without geometry has none.
    scenetest::ExpectVector(helper.ComputeAxisVector(parent), 0, 0, 0);
    // This node has neither child nor attribute, while the parent above does have a child; both
    // give the zero vector.
    ZuMoxNode* plain = Node("Plain");
    scenetest::ExpectVector(helper.ComputeAxisVector(plain), 0, 0, 0);
}

} // namespace

/*
 * Checks the services that the host offers an importer: class lookup and creation, units, progress
 * displays, lights and cameras, skin and physique modifiers, materials, the call trace and NURBS
 * surfaces. The tests set values through the importer's calls and read them back from the host's
 * objects or records. A call that the host does not model, or one with an index out of range,
 * leaves a fault text that HasFault looks for. Tests that depend on options call Fresh with them
 * before they create anything.
 */
#include "HostFixture.h"

#include "platform/hostsdk/Character.h"
#include "platform/hostsdk/Controllers.h"
#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Interface.h"
#include "platform/hostsdk/Materials.h"
#include "platform/hostsdk/Modifiers.h"
#include "platform/hostsdk/Nurbs.h"

#include <cmath>

namespace {

using HostServicesTest = HostTest;

// Takes the importer's own path to a node: create a handle, name it, give it a mesh object, add it
// to the scene. The ImportInterface ends with this function while the returned node stays in use,
// so callers need not keep one alive.
HostNode* MeshNode(const char* name)
{
    ImportInterface ii;
    ImportNodeHandle* h = ii.CreateNode();
    h->SetName(name);
    h->SetObjectReference(CreateNewTriObject());
    ii.AddNodeToScene(h);
    return h->GetHostNode();
}

}  // namespace

TEST_F(HostServicesTest, TheClassDirectoryListsWhatTheOptionsGive)
{
    // The condition is a plain function pointer, which the lambdas convert to because they capture
    // nothing. Each row thus states for itself which options make its class appear.
    struct Case
    {
        SuperClassId super;
        ClassId id;
        bool (*present)(const sbhost::HostOptions&);
    } cases[] = {
        {hostid::Modifier, hostid::Skin, [](const sbhost::HostOptions& o) { return !o.noSkin; }},
        {hostid::Modifier, hostid::Morph, [](const sbhost::HostOptions& o) { return !o.noMorph; }},
        {hostid::Modifier, hostid::Physique, [](const sbhost::HostOptions& o) { return o.characterAddon; }},
        {hostid::TransformController, hostid::BipedRoot, [](const sbhost::HostOptions& o) { return o.characterAddon; }},
        {hostid::Utility, hostid::Solver, [](const sbhost::HostOptions& o) { return o.solver; }},
        {hostid::Utility, hostid::SolverUtility, [](const sbhost::HostOptions& o) { return o.solver; }},
        {hostid::Helper, hostid::Dummy, [](const sbhost::HostOptions&) { return true; }},
    };
    // Variant 0 is the plain host, 1 lacks skin, 2 lacks morph, and 3 has both the character
    // add-on and the solver.
    for (int variant = 0; variant < 4; ++variant) {
        sbhost::HostOptions o;
        o.noSkin = variant == 1;
        o.noMorph = variant == 2;
        o.characterAddon = variant == 3;
        o.solver = variant == 3;
        Fresh(o);
        ClassDirectory& directory = GetCOREInterface()->GetClassDirectory();
        for (const Case& c : cases)
            EXPECT_EQ(directory.FindClass(c.super, c.id) != nullptr, c.present(o)) << variant << " " << c.id.PartA();
        EXPECT_EQ(GetCOREInterface(hostid::BipedCore) != nullptr, o.characterAddon);
        EXPECT_EQ(GetCOREInterface(hostid::SolverFunctions) != nullptr, o.solver);
        EXPECT_NE(GetCOREInterface(hostid::MaterialEditor), nullptr);
        // Creation has to agree with the directory: a class that is not listed gives null, one
        // that is listed gives an object.
        EXPECT_EQ(CreateInstance(hostid::Modifier, hostid::Skin) != nullptr, !o.noSkin);
        EXPECT_EQ(CreateInstance(hostid::Modifier, hostid::Physique) != nullptr, o.characterAddon);
        // A class the host lacks is no fault.
        EXPECT_TRUE(sbhost::Faults().empty()) << variant;
    }
    // Listed but made only by the solver's scripts: creation is refused.
    EXPECT_EQ(CreateInstance(hostid::Utility, hostid::Solver), nullptr);
    // The host is still the one of variant 3, where the solver class is listed, so this null does
    // leave a fault, unlike those in the loop.
    EXPECT_TRUE(HasFault("CreateInstance of class (0x1020, (0x4E224FDE, 0x4F0D34CD)) not modelled"));
}

TEST_F(HostServicesTest, UnitsAndMasterScales)
{
    // The expected value is the length of one master unit, times its scale, in the unit asked for:
    // a millimetre unit with scale 10 is 10 x 0.1 = 1 centimetre. Generic units count as 1
    // whatever is asked, here inches.
    struct Case
    {
        int unit;
        float scale;
        int asked;
        double expected;
    } cases[] = {
        {sbhost::Centimetre, 1, sbhost::Centimetre, 1},  {sbhost::Metre, 1, sbhost::Centimetre, 100},
        {sbhost::Inch, 1, sbhost::Centimetre, 2.54},      {sbhost::Generic, 1, sbhost::Inch, 1},
        {sbhost::Millimetre, 10, sbhost::Centimetre, 1},  {sbhost::Foot, 1, sbhost::Inch, 12},
    };
    for (const Case& c : cases) {
        sbhost::HostOptions o;
        o.unitType = c.unit;
        o.unitScale = c.scale;
        Fresh(o);
        // Starting values that no case expects, so a call that wrote nothing would show.
        int type = -1;
        float scale = 0;
        GetMasterUnitInfo(&type, &scale);
        EXPECT_EQ(type, c.unit);
        EXPECT_FLOAT_EQ(scale, c.scale);
        EXPECT_NEAR(GetMasterScale(c.asked), c.expected, 1e-6) << c.unit << " " << c.asked;
    }
    // An unknown unit gives the neutral factor 1 and a fault, so a caller that goes on does not
    // scale by 0.
    EXPECT_DOUBLE_EQ(GetMasterScale(42), 1);
    EXPECT_TRUE(HasFault("GetMasterScale of unit type 42 not modelled"));
}

TEST_F(HostServicesTest, ProgressAndNewSceneAreKeptPerImport)
{
    Interface* ip = GetCOREInterface();
    ip->ProgressUpdate(5);
    EXPECT_TRUE(HasFault("progress update 5 with no display open"));
    MeshNode("before");
    // Opens the record that the progress displays and the new-scene request below go into;
    // EndImport closes it, and it is then the last one in Imports.
    HostCore::Get().BeginImport("file.mox", false);
    ip->ProgressStart("Step", true, nullptr, nullptr);
    ip->ProgressUpdate(10, false, "a");
    ip->ProgressUpdate(20, false, "a");
    ip->ProgressUpdate(30, false, "b");
    // The second display is a fault but is still opened and recorded. It therefore needs its own
    // ProgressEnd, and the record holds 2 displays.
    ip->ProgressStart("Nested", false, nullptr, nullptr);
    EXPECT_TRUE(HasFault("progress display \"Nested\" started while another is open"));
    ip->ProgressEnd();
    ip->ProgressEnd();
    ImportInterface ii;
    EXPECT_EQ(ii.NewScene(), 1);
    HostCore::Get().EndImport(1);
    const sbhost::ImportRecord& r = HostCore::Get().Imports().back();
    ASSERT_EQ(r.progress.size(), 2u);
    EXPECT_EQ(r.progress[0].updates, 3);
    EXPECT_EQ(r.progress[0].lastPercent, 30);
    // A title is listed when it changes: the three updates carried a, a and b, which leaves two
    // entries.
    EXPECT_EQ(r.progress[0].titles, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(r.newSceneAsked);
    // The node made before the import is gone: an accepted NewScene empties the scene. When
    // declined, as below, it returns 0 and the nodes stay.
    EXPECT_EQ(sbhost::RootNode()->NumberOfChildren(), 0);
    sbhost::HostOptions decline;
    decline.declineNewScene = true;
    Fresh(decline);
    MeshNode("kept");
    EXPECT_EQ(ImportInterface().NewScene(), 0);
    EXPECT_NE(sbhost::FindNode("kept"), nullptr);
}

TEST_F(HostServicesTest, LightAndCameraValuesKeyInAnimateMode)
{
    Interface* ip = GetCOREInterface();
    LightObject* light = static_cast<LightObject*>(ip->CreateInstance(hostid::Light, hostid::OmniLight));
    // With animate mode off the value is stored as a constant, so no controller comes into being.
    light->SetIntensity(0, 2.0f);
    EXPECT_EQ(light->GetIntensityController(), nullptr);
    // Suspend and Resume form a pair around the keyed part; Resume brings back the mode from
    // before, so later values are not keyed by accident.
    SuspendAnimate();
    AnimateOn();
    for (int i = 0; i <= 30; ++i)
        light->SetIntensity(160 * i, 0.01f * i);
    ResumeAnimate();
    Controller* c = light->GetIntensityController();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(GetInterfaceAs<KeyControl>(c, hostid::KeyControlNumber)->GetNumKeys(), 31);
    // Time 4800 is the last key, 160 x 30, with the value 0.01 x 30 = 0.3. Both ends of the loop
    // count, which makes 31 keys.
    EXPECT_FLOAT_EQ(light->GetIntensity(4800), 0.3f);
    // Controllers of another value type are refused.
    Controller* point = static_cast<Controller*>(ip->CreateInstance(hostid::Point3Controller, hostid::BezierColor));
    // The controller holds a Point3. A hotspot is a single float and turns it down, while a colour
    // has three parts and takes it.
    EXPECT_FALSE(light->SetHotspotController(point));
    EXPECT_TRUE(light->SetColorController(point));
    CameraObject* camera = ip->CreateCameraObject(0);
    EXPECT_EQ(camera->GetTargetType(), 0);
    EXPECT_EQ(ip->CreateCameraObject(2), nullptr);
    camera->SetClipDistance(0, 3, 1.0f);
    EXPECT_TRUE(HasFault("SetClipDistance 3 not modelled"));
    EXPECT_FLOAT_EQ(camera->GetTargetDistance(0), 160.0f);
}

TEST_F(HostServicesTest, SkinAndPhysiqueKeepWhatTheyAreGiven)
{
    sbhost::HostOptions o;
    o.characterAddon = true;
    // The physique class exists only with the character add-on, and the nodes have to be made in
    // the new host, so this comes first.
    Fresh(o);
    HostNode* body = MeshNode("Body");
    HostNode* bone = MeshNode("Bone");
    HostNode* other = MeshNode("Other");
    Modifier* skin = static_cast<Modifier*>(CreateInstance(hostid::Modifier, hostid::Skin));
    // One modifier is seen through two interfaces: this one writes bones and weights, and the
    // SkinInterface further down reads them.
    SkinImportInterface* si = GetInterfaceAs<SkinImportInterface>(skin, hostid::SkinImportNumber);
    ASSERT_NE(si, nullptr);
    EXPECT_TRUE(si->AddBone(bone, 1));
    Tab<HostNode*> bones;
    Tab<float> weights;
    float half = 0.5f;
    // The two tables run in parallel: the weight at index i belongs to the bone at index i.
    bones.Append(1, &bone);
    weights.Append(1, &half);
    EXPECT_TRUE(si->AddWeights(body, 3, bones, weights));
    EXPECT_FALSE(si->AddWeights(body, -1, bones, weights));
    EXPECT_FALSE(si->SetBoneTransforms(other, Matrix3(true), Matrix3(true)));
    EXPECT_TRUE(HasFault("Skin SetBoneTransforms of Other, which is no bone of it"));
    SkinInterface* reading = GetInterfaceAs<SkinInterface>(skin, hostid::SkinInterfaceNumber);
    EXPECT_EQ(reading->GetNumBones(), 1);
    SkinContextData* context = reading->GetContextInterface(body);
    ASSERT_NE(context, nullptr);
    // Vertex 3 is the highest one given weights, and the points are counted from 0, so there are
    // 4.
    EXPECT_EQ(context->GetNumPoints(), 4);
    EXPECT_EQ(context->GetNumAssignedBones(3), 1);
    // A vertex stores the bone's number in the modifier's list, not the node, so the number has to
    // go through GetBone.
    EXPECT_EQ(reading->GetBone(context->GetAssignedBone(3, 0)), bone);
    EXPECT_FLOAT_EQ(context->GetBoneWeight(3, 0), 0.5f);
    // Contexts are kept per node: Other was never given weights by this modifier and has none.
    EXPECT_EQ(reading->GetContextInterface(other), nullptr);
    // A vertex given weights again keeps its first ones before them.
    float quarter = 0.25f;
    weights[0] = quarter;
    EXPECT_TRUE(si->AddWeights(body, 1, bones, weights));
    EXPECT_TRUE(si->AddWeights(body, 3, bones, weights));
    // The context was fetched before these weights were added and still shows them, so it is a
    // view of the modifier's data and not a snapshot.
    EXPECT_EQ(context->GetNumAssignedBones(3), 2);
    EXPECT_FLOAT_EQ(context->GetBoneWeight(3, 0), 0.5f);
    EXPECT_FLOAT_EQ(context->GetBoneWeight(3, 1), 0.25f);
    EXPECT_FLOAT_EQ(context->GetBoneWeight(1, 0), 0.25f);
    // Vertex 2 lies between the weighted vertices 1 and 3 and was given nothing; it counts as a
    // point with no bones.
    EXPECT_EQ(context->GetNumAssignedBones(2), 0);

    PhysiqueModifier* physique =
        static_cast<PhysiqueModifier*>(CreateInstance(hostid::Modifier, hostid::Physique));
    PhysiqueImportInterface* pi =
        GetInterfaceAs<PhysiqueImportInterface>(physique, hostid::PhysiqueImportNumber);
    ASSERT_NE(pi, nullptr);
    pi->SetUpFirst(nullptr, 0);
    pi->SetUpSecond(nullptr, 0);
    PhysiqueContext* ctx = pi->GetContextInterface(body);
    // The kind is fixed when the vertex is set up: a rigid vertex takes one node through SetNode,
    // a blended one takes weighted nodes. A kind that is neither, such as 3 below, gives null.
    PhysiqueVertex* rigid = ctx->SetVertexInterface(0, kPhysiqueRigid);
    rigid->SetNode(bone);
    PhysiqueVertex* blended = ctx->SetVertexInterface(1, kPhysiqueBlended);
    blended->AddWeightedNode(bone, 0.3f, 1);
    blended->AddWeightedNode(other, 0.3f, 0);
    rigid->AddWeightedNode(bone, 1, 1);
    EXPECT_TRUE(HasFault("Physique AddWeightedNode on rigid vertex 0"));
    EXPECT_EQ(ctx->SetVertexInterface(2, 3), nullptr);
    ctx->ReleaseVertexInterface(rigid);
    pi->ReleaseContextInterface(ctx);
    physique->ReleaseInterface(hostid::PhysiqueImportNumber, pi);
    EXPECT_EQ(physique->setUps, (std::vector<std::string>{"first none t=0", "second none t=0"}));
    // The weights add up to 0.6 and are kept so: nothing scales them to 1.
    EXPECT_EQ(blended->weights, (std::vector<float>{0.3f, 0.3f}));
    // Release only sets a mark, so the vertex and the context can still be read here. Code that
    // releases them can thus be checked afterwards.
    EXPECT_TRUE(rigid->released && ctx->released);
    EXPECT_EQ(physique->importReleases, 1);
}

TEST_F(HostServicesTest, MaterialsReadBackWhatWasSet)
{
    StandardMaterial* m = NewDefaultStdMat();
    m->SetName(CStr("Body"));
    m->SetShininess(0.25f, 0);
    m->SetOpacity(0.75f, 0);
    m->SetSelfIllumColorOn(1);
    m->SetSelfIllumColor(Color(0.1f, 0.2f, 0.3f), 0);
    EXPECT_FLOAT_EQ(m->GetShininess(), 0.25f);
    // Transparency is the complement of opacity: 1 - 0.75 = 0.25.
    EXPECT_FLOAT_EQ(m->GetTransparency(), 0.25f);
    EXPECT_TRUE(m->GetSelfIllumColorOn());
    EXPECT_FLOAT_EQ(m->GetSelfIllumColor().b, 0.3f);
    m->SetSubTexmap(12, nullptr);
    EXPECT_TRUE(HasFault("StandardMaterial::SetSubTexmap of map 12 outside 0 to 11"));
    MultiMaterial* multi = NewDefaultMultiMtl();
    multi->SetNumSubMtls(2);
    multi->SetSubMtl(1, m);
    multi->SetSubMtl(2, m);
    EXPECT_TRUE(HasFault("MultiMaterial::SetSubMtl 2 outside 2 sub-materials"));
    // Two sub-materials have the indices 0 and 1. The refused index 2 leaves the one set before it
    // in place.
    EXPECT_EQ(multi->GetSubMtl(1), m);
    EXPECT_EQ(multi->GetClassId(), hostid::MultiMaterial);
    MaterialEditor* editor = static_cast<MaterialEditor*>(GetCOREInterface(hostid::MaterialEditor));
    // The editor has 24 slots, so 23 is the last valid index and 24 the first one outside.
    editor->PutMaterialInSlot(m, 23);
    editor->PutMaterialInSlot(m, 24);
    EXPECT_EQ(editor->GetSlot(23), m);
    EXPECT_TRUE(HasFault("MaterialEditor::PutMaterialInSlot 24 outside 0 to 23"));
}

TEST_F(HostServicesTest, TheTraceListsChangingCalls)
{
    sbhost::HostOptions o;
    o.trace = true;
    Fresh(o);
    HostNode* node = MeshNode("Traced");
    node->Hide(true);
    const std::vector<std::string>& trace = sbhost::TraceLines();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "Hide node \"Traced\" 1");
    bool named = false;
    // Searched for rather than expected at a fixed place, since other calls are traced around it.
    // The node is named as it was before the call, hence the empty name in the line.
    for (const std::string& line : trace)
        named = named || line == "SetName node \"\" \"Traced\"";
    EXPECT_TRUE(named);
}

TEST_F(HostServicesTest, NurbsSurfacesAreRecordedAsGiven)
{
    NURBSSet set;
    NURBSCVSurface* s = new NURBSCVSurface();
    s->SetName("Patch_shape");
    s->CloseInU();
    s->FlipNormals(1);
    ASSERT_TRUE(s->SetNumCVs(3, 2));
    s->SetUOrder(2);
    s->SetVOrder(2);
    // A knot vector has as many entries as control points plus the order: 3 + 2 = 5 along U, with
    // the indices 0 to 4.
    ASSERT_TRUE(s->SetNumUKnots(5));
    s->SetUKnot(4, 1.0);
    s->SetUKnot(5, 2.0);
    NURBSControlVertex cv;
    cv.SetPosition(0, Point3(1.0f, 2.0f, 3.0f));
    cv.SetWeight(0, 0.5);
    s->SetCV(2, 1, cv);
    s->SetCV(3, 1, cv);
    // Refused by the limit of 4096 per direction; the surface keeps its 3 x 2 points, as the
    // weight read below shows.
    EXPECT_FALSE(s->SetNumCVs(5000, 1));
    set.AppendObject(s);
    HostObject* object = CreateNURBSObject(nullptr, &set, Matrix3(true));
    ASSERT_EQ(object->GetClassId(), hostid::NurbsObject);
    const NurbsObject* nurbs = static_cast<NurbsObject*>(object);
    ASSERT_EQ(nurbs->surfaces.size(), 1u);
    const NURBSCVSurface& kept = nurbs->surfaces[0];
    EXPECT_EQ(kept.name, "Patch_shape");
    EXPECT_TRUE(kept.closedU);
    EXPECT_FALSE(kept.closedV);
    EXPECT_DOUBLE_EQ(kept.uKnots[4], 1.0);
    // Points are stored with U running fastest, at u + v x 3 for three points along U, so (2, 1)
    // is entry 5, the last one.
    EXPECT_DOUBLE_EQ(kept.cvs[2 + 1 * 3].weight, 0.5);
    for (const char* fault : {"NURBSCVSurface::SetUKnot 5 outside 5 knots", "NURBSCVSurface::SetCV (3, 1) outside 3 x 2",
                              "NURBSCVSurface::SetNumCVs u 5000 outside 0 to 4096"})
        EXPECT_TRUE(HasFault(fault)) << fault;
}

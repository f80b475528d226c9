// Takes of the version 5 layout: every animated kind of object read back
// key for key, the spans a take gets, which takes and objects have blocks,
// and what the write leaves in the scene.
#include "Mox5Fixture.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "curves/ZuFCurveTools.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxTexture.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxTakeInfo.h"
#include "scene/ZuMoxTakeNode.h"

namespace mox5test {
namespace {

using scenedump::SameDump;
using V = std::vector<std::string>;

void Key(ZuFCurve* curve, double seconds, double value)
{
    // A failed ASSERT leaves only this helper, not the calling test. The null it guards against
    // comes from Curve, when the object lacks the take.
    ASSERT_NE(curve, nullptr);
    ZuTime time;
    time.SetFromSeconds(seconds);
    ZuFCurveInsertCubicAutoKey(*curve, time, float(value));
}

// The keyed curves of every take but "Default", object by object, as
// "take object channel: time:value ...". The scene's current take is put
// back.
V TakeCurves(ZuMoxSceneContainer* scene)
{
    // The switcher is added by hand ahead of the walk, and the root itself is walked but not
    // listed.
    std::vector<ZuMoxTakeNodeContainer*> objects = {scene->GetCameraSwitcherNode()};
    std::vector<ZuMoxNode*> pending = {scene->GetRootNode()};
    while (!pending.empty()) {
        ZuMoxNode* node = pending.back();
        pending.pop_back();
        if (node != scene->GetRootNode())
            objects.push_back(node);
        for (int i = 0; i < node->GetChildCount(); ++i)
            pending.push_back(node->GetChild(i));
    }
    ZuMoxSceneContent* content = scene->GetSceneContent();
    // Textures and materials are not nodes, so the walk above cannot reach them. Only those in the
    // scene content are found, which is why BuildTakeScene puts them on a mesh.
    for (int i = 0; i < content->GetTextureCount(); ++i)
        objects.push_back(content->GetTexture<ZuMoxTexture>(i));
    for (int i = 0; i < content->GetMaterialCount(); ++i)
        objects.push_back(content->GetMaterial<ZuMoxMaterial>(i));
    ZuArrayTemplate<ZuString*> takes(8);
    scene->FillTakeNameArray(takes);
    V lines;
    for (int t = 0; t < takes.GetCount(); ++t) {
        std::string take = takes[t]->Buffer();
        // The array holds pointers to strings the caller must free. The text is copied first, and
        // the delete stands before the skip of "Default" so that its name is freed as well.
        delete takes[t];
        if (take == "Default")
            continue;
        for (ZuMoxTakeNodeContainer* object : objects) {
            // Reading a take's curves means switching the object to that take, which is the side
            // effect undone at the end. Objects without the take are passed over.
            if (!object->SetCurrentTakeNode(take.c_str()))
                continue;
            // The curve tree is walked with a stack of nodes and their paths. The root adds
            // nothing to the path, so a translation curve ends in "/Transform/T/Y", and its key at
            // 1.5 s with value 1 starts as "69279237000:1".
            std::vector<std::pair<ZuFCurveNode*, std::string>> nodes = {
                {object->GetCurrentTakeNode()->GetRootCurveNode(), ""}};
            while (!nodes.empty()) {
                // The pair is copied, not referenced, because the next line removes it from the
                // vector.
                auto [node, path] = nodes.back();
                nodes.pop_back();
                ZuFCurve* curve = node->GetFCurve();
                // Channels without keys give no line, so a take with no keys at all, such as
                // "Still", leaves no trace in the result.
                if (curve && curve->KeyGetCount() > 0) {
                    std::string line = take + " " + object->GetName() + path + ":";
                    for (int k = 0; k < curve->KeyGetCount(); ++k)
                        line += " " + std::to_string(curve->KeyGetTime(k).Get()) + ":" +
                                scenedump::Number(curve->KeyGetValue(k));
                    lines.push_back(line);
                }
                for (int i = 0; i < node->GetCount(); ++i)
                    nodes.push_back({node->Get(i), path + "/" + node->Get(i)->GetName()});
            }
        }
    }
    // Sorting makes the result independent of the order in which a scene lists its objects and
    // takes, so a written and a read scene can be compared.
    std::sort(lines.begin(), lines.end());
    // Everything goes back to the scene's own current take. An object that stood at a different
    // take before the call is not returned to it, since that was not remembered.
    if (scene->GetCurrentTakeName())
        scene->MakeTakeCurrent(scene->GetCurrentTakeName());
    return lines;
}

// Returns null when the object does not have the take. Otherwise the object is left at that take,
// so callers have to make the scene's take current again before writing. The later names are
// optional: "FieldOfView" needs one, a translation axis three.
ZuFCurve* Curve(ZuMoxTakeNodeContainer* object, const char* take, const char* a, const char* b = nullptr,
                const char* c = nullptr)
{
    return object->SetCurrentTakeNode(take) ? object->GetCurrentTakeNode()->GetCurve(a, b, c) : nullptr;
}

// A quad mesh using one material and one texture on layer 0, so that both
// are in the scene content and written.
ZuMoxMesh* Dressed(ZuMoxSdkManager* m, ZuMoxMaterial* material, ZuMoxTexture* texture)
{
    ZuMoxMesh* mesh = mox6test::QuadMesh(m, 4);
    mox6test::Polygon(mesh, {0, 1, 2, 3});
    // CreateLayer gives an index, not a layer, hence the second GetLayer call. A layer the mesh
    // already has is used as it is.
    ZuMoxLayer* layer = mesh->GetLayer(0) ? mesh->GetLayer(0) : mesh->GetLayer(mesh->CreateLayer());
    ZuMoxLayerElementMaterial* materials = layer->GetOrCreateMaterials();
    // With one mapping for the whole mesh and an index into the direct array, the single index 0
    // gives every polygon the first material. The texture below is set up the same way.
    materials->SetMappingMode(ZuMoxLayerElement::eAllSame);
    materials->SetReferenceMode(ZuMoxLayerElement::eIndexToDirect);
    materials->GetDirectArray().Add(material);
    materials->GetIndexArray().Add(0);
    ZuMoxLayerElementTexture* textures = layer->GetOrCreateTextures();
    textures->SetMappingMode(ZuMoxLayerElement::eAllSame);
    textures->SetReferenceMode(ZuMoxLayerElement::eIndexToDirect);
    textures->GetDirectArray().Add(texture);
    textures->GetIndexArray().Add(0);
    return mesh;
}

// Holds just the objects the test needs after building. The pointers are plain and the struct
// frees nothing.
struct TakeScene
{
    ZuMoxSceneContainer* scene = nullptr;
    ZuMoxNode* hips = nullptr;
    ZuMoxMaterial* material = nullptr;
};

// Takes over every kind of animated object: "Walk Cycle" keyed from 1 s to
// 2 s everywhere, "Run" with a stored record (description, thumbnail,
// spans), "Hidden" unselected, "Still" without keys; "Run" current.
TakeScene BuildTakeScene(ZuMoxSdkManager* m)
{
    TakeScene s;
    s.scene = m->CreateSceneContainer();
    ZuMoxSceneContainer* scene = s.scene;
    ZuMoxNode* root = scene->GetRootNode();
    s.hips = Below(m, root, "Hips", m->CreateNull());
    ZuMoxNode* arm = Below(m, s.hips, "Arm", Skeleton(m, 1));
    ZuMoxNode* camera = Below(m, root, "Camera", m->CreateCamera());
    ZuMoxLight* light = m->CreateLight();
    ZuMoxNode* lamp = Below(m, root, "Lamp", light);
    s.material = m->CreateMaterial("Skin");
    s.material->SetShininess(0.25);
    ZuMoxTexture* texture = m->CreateTexture("Wood");
    Below(m, root, "Box", Dressed(m, s.material, texture));
    scene->GetCameraSwitcherNode()->GetCameraSwitcher()->AddCameraName("Model::Camera");
    // The takes are added once all objects exist, because an object made later would have none of
    // them and Curve would give null for it.
    for (const char* take : {"Walk Cycle", "Run", "Hidden", "Still"})
        scene->AddTakeToAll(take);

    ZuMoxTakeNodeContainer* switcher = scene->GetCameraSwitcherNode();
    // The keys lie at 1 s and 2 s with values that differ by channel: the hips' X goes 3, 6 and
    // the arm's Z goes -45, -90. Swapped channels would therefore show up in the comparison.
    for (double t : {1.0, 2.0}) {
        Key(Curve(s.hips, "Walk Cycle", "Transform", "T", "X"), t, t * 3);
        Key(Curve(arm, "Walk Cycle", "Transform", "R", "Z"), t, -t * 45);
        Key(Curve(camera, "Walk Cycle", "FieldOfView"), t, 30 + t);
        Key(Curve(lamp, "Walk Cycle", "Intensity"), t, 50 * t);
        Key(Curve(s.material, "Walk Cycle", "Diffuse", "X"), t, 0.25 * t);
        Key(Curve(s.material, "Walk Cycle", "Shininess"), t, 0.125 * t);
        Key(Curve(texture, "Walk Cycle", "Translation", "X"), t, t / 8);
        Key(Curve(switcher, "Walk Cycle", "Camera Index"), t, 1);
        // The keys of "Run" lie at 1.5 s and 2.5 s, inside the stored span of 0 to 3 s below. The
        // two ranges differ on purpose, so a stored span cannot be mistaken for a computed one.
        Key(Curve(s.hips, "Run", "Transform", "T", "Y"), t + 0.5, t);
        Key(Curve(s.hips, "Hidden", "Transform", "T", "Z"), t, t);
    }
    ZuMoxTakeInfo run;
    run.mName = "Run";
    run.mDescription = "fast steps";
    run.mLocalTimeSpan.Set(ZuTime(), ZuTime(3 * 46186158000LL));
    run.mReferenceTimeSpan = run.mLocalTimeSpan;
    ZuMoxThumbnail* thumbnail = m->CreateThumbnail();
    thumbnail->SetSize(64);
    // The size must be set before this loop, which runs over the resulting byte count. The values
    // wrap at 256, so byte 100 holds 300 - 256 = 44, the one checked after reading.
    for (int i = 0; i < thumbnail->GetSizeInBytes(); ++i)
        thumbnail->GetThumbnailImage()[i] = static_cast<unsigned char>(i * 3);
    run.SetTakeThumbnail(thumbnail);
    scene->SetTakeInfo(run);
    ZuMoxTakeInfo hidden;
    hidden.mName = "Hidden";
    // Hidden has keys like the other takes, so its absence from the file can only be due to this
    // flag.
    hidden.mSelect = false;
    scene->SetTakeInfo(hidden);
    // This has to follow the Curve calls, each of which left its object at the take it asked for.
    scene->MakeTakeCurrent("Run");
    return s;
}

// The parameter is the write mode, 0 for ascii and 1 for binary.
class Mox5TakesTest : public Mox5Test, public ::testing::WithParamInterface<int>
{
};

TEST_P(Mox5TakesTest, EveryAnimatedObjectReadsBackKeyForKey)
{
    TakeScene s = BuildTakeScene(manager);
    V built = TakeCurves(s.scene);
    ZuFCurve* shininess = Curve(s.material, "Walk Cycle", "Shininess");
    // This is the second key, at 2 s with value 0.25. It is copied before the write, so the later
    // check compares against the old value and not against the curve itself.
    const float shininessKey = shininess->KeyGetValue(1);
    // Fetching the shininess curve moved the material to "Walk Cycle", so the take is made current
    // again before the write.
    s.scene->MakeTakeCurrent("Run");
    Options options = NewOptions();
    ASSERT_TRUE(Write5(s.scene, options.get(), GetParam(), "takes.mox")) << lastStatus.Buffer();

    // The scene keeps its current take and its curves, shininess unscaled.
    EXPECT_STREQ(s.scene->GetCurrentTakeName(), "Run");
    EXPECT_EQ(s.hips->GetCurrentTakeNode()->GetName(), std::string("Run"));
    EXPECT_EQ(shininess->KeyGetValue(1), shininessKey);
    EXPECT_EQ(TakeCurves(s.scene), built);

    ZuMoxSceneContainer* read = ReadFile("takes.mox");
    ASSERT_NE(read, nullptr) << readCode;
    V expected;
    // Lines begin with the take's name and a space, so these seven characters pick out exactly the
    // curves of the unselected take, which must not be in the file.
    for (const std::string& line : built)
        if (line.compare(0, 7, "Hidden ") != 0)
            expected.push_back(line);
    EXPECT_TRUE(SameDump(scenedump::Joined(expected), scenedump::Joined(TakeCurves(read))));
    EXPECT_FALSE(read->HasTakeName("Hidden"));
    EXPECT_STREQ(read->GetCurrentTakeName(), "Run");
    ZuMoxTakeInfo* run = read->GetTakeInfo("Run");
    ASSERT_NE(run, nullptr);
    EXPECT_STREQ(run->mDescription, "fast steps");
    // The stop is the stored 3 s, although the last key of this take lies at 2.5 s.
    EXPECT_EQ(run->mLocalTimeSpan.GetStop().Get(), 3 * 46186158000LL);
    ASSERT_NE(run->GetTakeThumbnail(), nullptr);
    EXPECT_EQ(run->GetTakeThumbnail()->GetSize(), 64);
    EXPECT_EQ(run->GetTakeThumbnail()->GetThumbnailImage()[100], static_cast<unsigned char>(300));
    // Computed spans travel too.
    ZuMoxTakeInfo* walk = read->GetTakeInfo("Walk Cycle");
    ASSERT_NE(walk, nullptr);
    // "Walk Cycle" was given no record, so its span of 1 s to 2 s comes from its first and last
    // keys.
    EXPECT_EQ(walk->mLocalTimeSpan.GetStart().Get(), 46186158000LL);
    EXPECT_EQ(walk->mLocalTimeSpan.GetStop().Get(), 2 * 46186158000LL);
}

INSTANTIATE_TEST_SUITE_P(Modes, Mox5TakesTest, ::testing::Values(0, 1));

// "LocalTime" or "ReferenceTime" of a take block as seconds.
std::string Span(const V& lines, const char* name)
{
    // A line "LocalTime: 46186158000,92372316000" becomes "1 2". If the colon or comma is missing,
    // the line is returned as found, so the failing comparison shows it.
    std::string line = Line(lines, name);
    std::size_t colon = line.find(": "), comma = line.find(',');
    if (colon == std::string::npos || comma == std::string::npos)
        return line;
    const double second = 46186158000.0;
    return scenedump::Number(std::stoll(line.substr(colon + 2, comma - colon - 2)) / second) + " " +
           scenedump::Number(std::stoll(line.substr(comma + 1)) / second);
}

// The take loop both layouts share.
class TakeLoopTest : public Mox5Test, public ::testing::WithParamInterface<int>
{
};

TEST_P(TakeLoopTest, TakeNamesSpansAndBlocks)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNode* node = Below(manager, scene->GetRootNode(), "Hips", manager->CreateNull());
    // The first name holds a space and a tab, both of which have to be replaced in the take's file
    // name further down.
    for (const char* take : {"Walk Cycle\t2", "Early", "Late", "LocalOnly", "Unselected"})
        scene->AddTakeToAll(take);
    // A node made after the takes has none of them; one whose default take
    // node goes by a take's name has that take as its default.
    Below(manager, scene->GetRootNode(), "Newcomer", manager->CreateNull());
    Below(manager, scene->GetRootNode(), "Stand-in", manager->CreateNull())->GetDefaultTakeNode()->SetName("Late");
    // Each take gets an interval of its own: Early 1 to 2 s, Late 5 to 6 s, LocalOnly 3 to 4 s.
    for (double t : {1.0, 2.0}) {
        Key(Curve(node, "Early", "Transform", "T", "X"), t, t);
        Key(Curve(node, "Late", "Transform", "T", "X"), t + 4, t);
        Key(Curve(node, "LocalOnly", "Transform", "T", "X"), t + 2, t);
    }
    ZuMoxTakeInfo local;
    local.mName = "LocalOnly";
    // Only the local span is set, 0.5 to 10 s, well outside the keys, and the reference span is
    // left for the write to fill.
    local.mLocalTimeSpan.Set(ZuTime(46186158000LL / 2), ZuTime(10 * 46186158000LL));
    scene->SetTakeInfo(local);
    ZuMoxTakeInfo unselected;
    unselected.mName = "Unselected";
    unselected.mSelect = false;
    scene->SetTakeInfo(unselected);
    scene->MakeTakeCurrent("Early");

    Options options = NewOptions();
    // Layout 5 goes through Write5 and layout 6 through WriteFile. Both write mode 0, as all
    // checks below search the text.
    ASSERT_TRUE(GetParam() == 5 ? Write5(scene, options.get(), 0, "spans.mox")
                                : WriteFile(scene, options.get(), 0, "spans.mox"))
        << lastStatus.Buffer();
    const std::string text = dir.ReadBytes("spans.mox");
    V takes = Names(AsciiBlock(text, {"Takes"}));
    // Of the five takes added, four remain: "Unselected" is left out, and so is "Default".
    EXPECT_EQ(takes, (V{"Current", "Take", "Take", "Take", "Take"}));
    EXPECT_EQ(Line(AsciiBlock(text, {"Takes"}), "Current"), "Current: \"Early\"");
    EXPECT_EQ(text.find("Take: \"Unselected\""), std::string::npos);
    EXPECT_EQ(text.find("Take: \"Default\""), std::string::npos);

    V tabbed = AsciiBlock(text, {"Takes", "Take: \"Walk Cycle\t2\""});
    EXPECT_EQ(Line(tabbed, "FileName"), "FileName: \"Walk_Cycle_2.tak\"");
    // No keys anywhere: zero to one second, kept in the record.
    EXPECT_EQ(Span(tabbed, "LocalTime"), "0 1");
    EXPECT_EQ(Span(tabbed, "ReferenceTime"), "0 1");
    ZuMoxTakeInfo* made = scene->GetTakeInfo("Walk Cycle\t2");
    ASSERT_NE(made, nullptr);
    // The record is looked up in the scene that was written. None was stored for this take, so the
    // write made it and filled in both spans.
    EXPECT_EQ(made->mLocalTimeSpan.GetStop().Get(), 46186158000LL);
    EXPECT_EQ(made->mReferenceTimeSpan.GetStop().Get(), 46186158000LL);
    // Each take's interval is its own.
    V early = AsciiBlock(text, {"Takes", "Take: \"Early\""});
    EXPECT_EQ(Span(early, "LocalTime"), "1 2");
    V late = AsciiBlock(text, {"Takes", "Take: \"Late\""});
    // An interval carried over from Early would make this start at 1 instead of 5.
    EXPECT_EQ(Span(late, "LocalTime"), "5 6");
    EXPECT_EQ(Span(late, "ReferenceTime"), "5 6");
    // A stored local span stays; the reference is computed.
    V localOnly = AsciiBlock(text, {"Takes", "Take: \"LocalOnly\""});
    EXPECT_EQ(Span(localOnly, "LocalTime"), "0.5 10");
    EXPECT_EQ(Span(localOnly, "ReferenceTime"), "3 4");
    // Only the objects that have the take; each block starts with "Version".
    V models = Names(AsciiBlock(text, {"Takes", "Take: \"Early\""}));
    EXPECT_EQ(std::count(models.begin(), models.end(), "Model"), 2);  // the switcher and Hips
    // The search starts at the takes section, because the node is also named earlier in the file,
    // among the objects.
    EXPECT_EQ(text.find("Model: \"Model::Newcomer\"", text.find("Takes:")), std::string::npos);
    V hips = AsciiBlock(text, {"Takes", "Take: \"Early\"", "Model: \"Model::Hips\""});
    ASSERT_FALSE(hips.empty());
    EXPECT_EQ(hips[0], "Version: 1.1");
    EXPECT_EQ(std::count(hips.begin(), hips.end(), "Channel: \"Transform\""), 1);
    EXPECT_EQ(AsciiBlock(text, {"Takes", "Take: \"Late\"", "Model: \"Model::Stand-in\""}), V{"Version: 1.1"});
    EXPECT_EQ(text.find("Model: \"Model::Stand-in\"", text.find("Take: \"Early\"")),
              text.find("Model: \"Model::Stand-in\"", text.find("Take: \"Late\"")));
    EXPECT_STREQ(scene->GetCurrentTakeName(), "Early");
}

INSTANTIATE_TEST_SUITE_P(Layouts, TakeLoopTest, ::testing::Values(5, 6));

}  // namespace
}  // namespace mox5test

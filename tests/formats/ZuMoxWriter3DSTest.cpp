// The 3DS writer's frame: renaming, options, errors, the walk, the save and
// the axis conversion.
#include "Tds3dsWriteFixture.h"

#include "FileSizeLimit.h"
#include "SmallStack.h"
#include "base/ZuObjectName.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeQuaternion.h"
#include "formats/ZuMoxReader3DS.h"
#include "formats/ZuRenamingStrategy3DS.h"
#include "io/ZuMoxExporter.h"
#include "scene/ZuMoxGlobalLightSettings.h"

#include <cmath>
#include <functional>
#include <set>

namespace tdswrite {
namespace {

using tk3dstest::S;

// Adds a scene with one of each kind of record, so that switching off a single option has
// something to remove. The other tests build just the nodes they need.
class Writer3dsTest : public Tds3dsWriteTest
{
public:
    // A textured quad with a material and keys, a light, a camera and an
    // ambient colour.
    ZuMoxNode* EveryKind()
    {
        ZuMoxNode* box = nullptr;
        ZuMoxMesh* mesh = MeshNode("Box", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, nullptr, &box);
        objtest::SetMaterials(mesh, Element::eAllSame, {Material("Wood")}, {0});
        objtest::SetTextures(mesh, Element::eAllSame, {Texture("Grain", "grain.png")}, {0});
        // Given per polygon vertex, so that the tests can see whether the writer has turned them
        // into UVs per control point.
        objtest::SetUVs(mesh, Element::eByPolygonVertex, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 1, 2, 3});
        // Keys from 0 to 1 second give 31 written frames, which the animation option cuts to one.
        Key(Take(box)->GetTransformTX(), 0, 0);
        Key(Take(box)->GetTransformTX(), 1, 5);
        LightNode("Lamp", ZuMoxLight::ePoint);
        CameraNode("Cam");
        // Quarters are exact in binary, so the colour read back can be compared with == as floats.
        m_scene->GetGlobalLightSettings()->SetAmbientColor(ZugeRGBVector(0.25, 0.5, 0.75));
        return box;
    }
};

// Renaming

std::vector<std::string> Renamed(const std::vector<std::pair<std::string, int>>& names)
{
    // One strategy serves the whole list, since it has to remember the names already given out.
    // The order of the list therefore decides which name stays plain and which is numbered.
    fmt::ZuRenamingStrategy3DS strategy;
    std::vector<std::string> out;
    for (const auto& [name, length] : names) {
        ZuObjectName record(name.c_str());
        strategy.RenameToLength(record, length);
        out.push_back(record.GetCurrentName());
    }
    return out;
}

TEST_F(Writer3dsTest, RenamingTable)
{
    using Names = std::vector<std::string>;
    const struct
    {
        const char* what;
        // Each name comes with its greatest length, counter included. Three characters are kept
        // for the counter, so a length of 10 leaves seven for the base and 15 leaves twelve. Only
        // the first "::" ends a type prefix, and a given name that equals a numbered one is
        // numbered itself: the third "Box1" becomes "Box11".
        std::vector<std::pair<std::string, int>> in;
        Names out;
    } cases[] = {
        {"seven equal first characters", {{"Sevenfoldx", 10}, {"Sevenfoldy", 10}}, {"Sevenfo", "Sevenfo1"}},
        {"a material after a node", {{"Model::Wood", 10}, {"Material::Wood", 15}}, {"Wood", "Wood1"}},
        {"the type prefix", {{"Model::Box", 10}, {"a::b::c", 10}}, {"Box", "b::c"}},
        {"a name like a numbered one", {{"Box", 10}, {"Box", 10}, {"Box1", 10}}, {"Box", "Box1", "Box11"}},
        {"materials keep twelve", {{"Averylongmaterialname", 15}}, {"Averylongmat"}},
        // The euro sign is three bytes; a cut at 7 falls inside it.
        {"UTF-8 across the cut", {{"abcdef\xE2\x82\xACgh", 10}, {"abcdef\xE2\x82\xACgh", 10}}, {"abcdef", "abcdef1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Renamed(c.in), c.out) << c.what;

    // Past 999 repeats the counter needs the base's room.
    std::vector<std::pair<std::string, int>> many(1001, {"Abcdefg", 10});
    // The first name stays plain, so index 999 carries the counter 999 and fills all ten
    // characters. The counter 1000 would make eleven, so the base gives up its last letter.
    Names results = Renamed(many);
    EXPECT_EQ(results[999], "Abcdefg999");
    EXPECT_EQ(results[1000], "Abcdef1000");
    // Shortening the base must not lead back to a name already in use, so all 1001 results have to
    // differ.
    std::set<std::string> distinct(results.begin(), results.end());
    EXPECT_EQ(distinct.size(), results.size());
    for (const std::string& r : results)
        EXPECT_LE(r.size(), 10u);
}

TEST_F(Writer3dsTest, SceneNamesAreChangedToMatch)
{
    Triangle("Sevenfoldx");
    Triangle("Sevenfoldy");
    Material("Sevenfo");
    Written3ds w = Write3ds();
    ASSERT_TRUE(w.ok) << w.status;
    // The write renames the nodes in the scene itself. The type prefix stays and does not count
    // towards the seven characters.
    EXPECT_STREQ(Root()->GetChild(0)->GetName(), "Model::Sevenfo");
    EXPECT_STREQ(Root()->GetChild(1)->GetName(), "Model::Sevenfo1");
    EXPECT_NE(w.file.Mesh("Sevenfo"), nullptr);
    EXPECT_NE(w.file.Mesh("Sevenfo1"), nullptr);
    // Nodes and materials share one set of names, with nodes first. "Sevenfo" and "Sevenfo1" are
    // taken by then, so the material gets the 2.
    EXPECT_STREQ(m_manager->GetMaterial(0)->GetName(), "Material::Sevenfo2");
}

// Options and the frame

TEST_F(Writer3dsTest, EachOptionShowsItsEffect)
{
    using Check = std::function<bool(const Written3ds&)>;
    auto mesh = [](const Written3ds& w) { return w.file.Mesh("Box"); };
    auto box = [](const Written3ds& w) { return w.file.Node("Box"); };
    // Looks at the scene and not at the file, because the writer converts the mesh's UVs in place.
    // The root is fetched at the call, so it is that of the scene built last.
    auto uvMode = [&] { return Root()->GetChild(0)->GetMesh<ZuMoxMesh>()->GetTextureUVMappingMode(); };
    // Option 1 is switched on by its row; the other rows switch their option off. Each row pairs a
    // check for the default settings with one for the changed value.
    const struct
    {
        int option, value;
        Check defaults, changed;
    } cases[] = {
        // Without texture mapping the polygon-vertex UVs stay as they are.
        {8, 0, [&](auto&) { return uvMode() == Element::eByVertice; },
         [&](auto&) { return uvMode() == Element::eByPolygonVertex; }},
        {7, 0, [&](auto& w) { return mesh(w)->groups.size() == 1; }, [&](auto& w) { return mesh(w)->groups.empty(); }},
        {9, 0, [&](auto& w) { return box(w)->position.Count() == 31; },
         [&](auto& w) { return box(w)->position.Count() == 1; }},
        {10, 0, [&](auto& w) { return w.file.meshes.size() == 1; }, [&](auto& w) { return w.file.meshes.empty(); }},
        {11, 0, [&](auto& w) { return w.file.omnis.size() == 1; }, [&](auto& w) { return w.file.omnis.empty(); }},
        {12, 0, [&](auto& w) { return w.file.cameras.size() == 1; }, [&](auto& w) { return w.file.cameras.empty(); }},
        {13, 0, [&](auto& w) { return w.file.settings.ambient == sb3ds::Rgb{0.25f, 0.5f, 0.75f}; },
         [&](auto& w) { return w.file.settings.ambient == sb3ds::Rgb{}; }},
        {14, 0, [&](auto& w) { return w.file.settings.masterScale == float(1 / 2.54); },
         [&](auto& w) { return w.file.settings.masterScale == 1.0f; }},
        {1, 1, [&](auto& w) { return !w.file.Node("RootNod"); },
         [&](auto& w) { return w.file.Node("RootNod") && S(box(w)->parent) == "$$$DUMMY.RootNod"; }},
        // UV per polygon vertex gives the quad a control point per corner.
        {17, 0, [&](auto& w) { return mesh(w)->vertices.size() == 4 && uvMode() == Element::eByVertice; },
         [&](auto& w) { return mesh(w)->vertices.size() == 4 && uvMode() == Element::eByPolygonVertex; }},
    };
    for (const auto& c : cases) {
        for (bool change : {false, true}) {
            // A write alters the scene, its names and UVs among other things. Each of the two
            // writes of a row therefore starts from a newly built scene.
            TearDown();
            SetUp();
            EveryKind();
            Written3ds w = change ? Write3ds({{c.option, c.value}}) : Write3ds();
            // The checks follow pointers to the mesh and node records, so a failed write or load
            // must stop the test here.
            ASSERT_TRUE(w.ok && w.file.loaded) << c.option << " " << w.status;
            EXPECT_TRUE(change ? c.changed(w) : c.defaults(w)) << "option " << c.option << (change ? " changed" : "");
        }
    }
}

TEST_F(Writer3dsTest, WithoutOptionsTheFileIsStillWritten)
{
    Triangle("Box");
    // The last argument makes the fixture write without an options object. The write succeeds but
    // still sets an error code, so a caller cannot take a nonzero code alone as failure.
    Written3ds w = Write3ds({}, "out.3ds", true);
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(w.code, 4);
    EXPECT_NE(w.file.Mesh("Box"), nullptr);
}

TEST_F(Writer3dsTest, ASceneWithoutKeysHasOneKeyAndLengthHundred)
{
    ZuMoxNode* node = Null("Arm");
    node->SetLocalTranslation(ZugeTVector(1, 2, 3));
    Triangle("Tri", node);
    Written3ds w = Write3ds();
    ASSERT_TRUE(w.ok) << w.status;
    // Without any animation the length is 100, not the 0 that a last frame of 0 would give.
    EXPECT_EQ(w.file.keyframer.animationLength, 100);
    const sb3ds::ObjectNode* arm = w.file.Node("Arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(S(arm->name), "$$$DUMMY");
    EXPECT_EQ(arm->position.Count(), 1u);
    EXPECT_EQ(arm->position.values[0], (sb3ds::Vec3{1, -3, 2}));
    // A null has no points to take a box from, so its dummy gets a fixed one whose lower corner
    // lies at -0.5 on each axis.
    EXPECT_EQ(arm->boundMin, (sb3ds::Vec3{-0.5f, -0.5f, -0.5f}));
    EXPECT_EQ(S(w.file.Node("Tri")->parent), "$$$DUMMY.Arm");
}

TEST_F(Writer3dsTest, FileErrorsAndTheSafeSave)
{
    ZuMoxWriter3DS missing(m_manager);
    // The folder does not exist, so the failure comes from FileCreate already, before any scene is
    // written.
    EXPECT_FALSE(missing.FileCreate(PathOf("no/such/folder/x.3ds").c_str()));

    Triangle("Box");
    const std::string path = PathOf("kept.3ds");
    // An earlier file at the target, to show what a failed save does to it.
    m_dir().WriteBytes("kept.3ds", "the old bytes");
    {
        // The kit refuses every request of a vertex array: the save fails.
        ZuMoxWriter3DS writer(m_manager);
        ASSERT_TRUE(writer.FileCreate(path.c_str()));
        Options3ds o = MakeOptions3ds();
        // The triangle has three vertices, so its vertex array is recognised by its size in bytes.
        // Returning true refuses the request.
        sb3ds::SetAllocationHook([](std::size_t bytes) { return bytes == 3 * sizeof(sb3ds::Vec3); });
        EXPECT_FALSE(writer.Write(m_scene, o.get()));
        // The hook applies to the whole kit and not to one writer, so it has to go before anything
        // else is saved.
        sb3ds::SetAllocationHook(nullptr);
        EXPECT_EQ(writer.GetLastErrorCode(), 5);
        ::ZuString status;
        writer.GetStatusText(status);
        // rfind with position 0 can match only at the start, so this asks whether the text begins
        // with the message.
        EXPECT_EQ(std::string(status.Buffer()).rfind("3DS toolkit: Out of memory", 0), 0u) << status.Buffer();
    }
    // Read after the failed writer is gone, so neither its save nor its destructor may have
    // touched the file.
    EXPECT_EQ(m_dir().ReadBytes("kept.3ds"), "the old bytes");

    // One FileCreate, one save.
    ZuMoxWriter3DS writer(m_manager);
    ASSERT_TRUE(writer.FileCreate(path.c_str()));
    Options3ds o = MakeOptions3ds();
    EXPECT_TRUE(writer.Write(m_scene, o.get()));
    // The first Write used up the file opened by FileCreate, so a second one fails with code 5
    // until FileCreate is called again.
    EXPECT_FALSE(writer.Write(m_scene, o.get()));
    EXPECT_EQ(writer.GetLastErrorCode(), 5);
    // The failures left nothing pending: the next write goes through.
    ASSERT_TRUE(writer.FileCreate(path.c_str()));
    EXPECT_TRUE(writer.Write(m_scene, o.get()));
    // The writer still exists at this point: its handle has to be closed by the save and not just
    // by the destructor.
    EXPECT_EQ(sb3ds::GetOpenFileCount(), 0);
}

TEST_F(Writer3dsTest, RepeatedFileCreateKeepsOneHandle)
{
    ZuMoxWriter3DS writer(m_manager);
    const int before = sb3ds::GetOpenFileCount();
    // Each call replaces the file opened by the one before. If the old handle stayed open, the
    // count below would grow by 300 instead of 1.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(writer.FileCreate(PathOf("again.3ds").c_str())) << i;
    EXPECT_EQ(sb3ds::GetOpenFileCount(), before + 1);
    // Another writer's file stays open through this one's save.
    ZuMoxWriter3DS other(m_manager);
    ASSERT_TRUE(other.FileCreate(PathOf("other.3ds").c_str()));
    Options3ds o = MakeOptions3ds();
    // Both writers hold an open file here. The first one's save may close its own handle but not
    // the other's, or the Write after it would fail.
    EXPECT_TRUE(writer.Write(m_scene, o.get()));
    EXPECT_TRUE(other.Write(m_scene, o.get()));
}

TEST_F(Writer3dsTest, NoKitErrorIsLeftForOthers)
{
    // A pending error would make the next reader's or kit user's save fail.
    {
        // Covers a writer that is made and destroyed without opening a file.
        ZuMoxWriter3DS unused(m_manager);
    }
    EXPECT_FALSE(sb3ds::ErrorPending());
    {
        ZuMoxWriter3DS writer(m_manager);
        ASSERT_TRUE(writer.FileCreate(PathOf("first.3ds").c_str()));
        EXPECT_FALSE(sb3ds::ErrorPending());
        Options3ds o = MakeOptions3ds();
        EXPECT_TRUE(writer.Write(m_scene, o.get()));
        // Without a new FileCreate: reported in the status text only.
        EXPECT_FALSE(writer.Write(m_scene, o.get()));
        // The kit's error state is shared, so the failed second Write must clear it itself. The
        // check after the block does the same for the destructor.
        EXPECT_FALSE(sb3ds::ErrorPending());
    }
    EXPECT_FALSE(sb3ds::ErrorPending());
}

TEST_F(Writer3dsTest, TheReferenceNodeSetsTheMasterScale)
{
    const struct
    {
        // The master scale is the scaling divided by 2.54, so 5.08 gives 2. Zero, negative and
        // infinite scalings cannot be used and give 1 / 2.54, the same as a scaling of 1.
        double scaling;
        float masterScale;
    } cases[] = {{2.54, 1.0f}, {5.08, 2.0f}, {0, float(1 / 2.54)}, {-1, float(1 / 2.54)}, {INFINITY, float(1 / 2.54)}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        ZuMoxNode* reference = Null("Mox_Root");
        reference->SetLocalScaling(ZugeTVector(c.scaling, c.scaling, c.scaling));
        Triangle("Box", reference);
        Written3ds w = Write3ds();
        ASSERT_TRUE(w.ok) << w.status;
        EXPECT_FLOAT_EQ(w.file.settings.masterScale, c.masterScale) << c.scaling;
        // The reference node itself is no dummy; its children refer to none.
        EXPECT_EQ(w.file.Node("Mox_Roo"), nullptr);
        EXPECT_EQ(S(w.file.Node("Box")->parent), "");
    }
}

TEST_F(Writer3dsTest, LightsOfEachType)
{
    LightNode("Point", ZuMoxLight::ePoint);
    LightNode("Sun", ZuMoxLight::eInfinite);
    LightNode("Spot", ZuMoxLight::eSpot);
    Written3ds w = Write3ds();
    ASSERT_TRUE(w.ok) << w.status;
    EXPECT_EQ(w.file.omnis.size(), 1u);
    EXPECT_EQ(w.file.spots.size(), 1u);
    EXPECT_EQ(w.file.omniNodes.size(), 1u);
    EXPECT_EQ(w.file.spotNodes.size(), 1u);
    // The infinite light is in none of the lists: it is written neither as an omni or spot light
    // nor as a dummy in its place.
    EXPECT_EQ(w.file.objectNodes.size(), 0u);
}

// Axis conversion

TEST_F(Writer3dsTest, PositionsAndScalingsTurnZUp)
{
    const struct
    {
        // A position (x, y, z) becomes (x, -z, y). A scaling swaps Y and Z in the same way but
        // takes no sign, since it is a size along an axis: (1, 2, 3) gives (1, 3, 2).
        ZugeTVector in, position, scaling;
    } cases[] = {
        {{1, 2, 3}, {1, -3, 2}, {1, 3, 2}},
        {{0, 0, 5}, {0, -5, 0}, {0, 5, 0}},
        {{-1, -2, 0}, {-1, 0, -2}, {-1, 0, -2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZuMoxWriter3DS::ConvertPosition(c.in), c.position);
        EXPECT_EQ(ZuMoxWriter3DS::ConvertScaling(c.in), c.scaling);
    }
}

TEST_F(Writer3dsTest, RotationsTurnAsTheirQuaternion)
{
    // A turn about the scene's Y axis is one about the file's Z axis.
    const double angles[][3] = {{0, 30, 0}, {45, 0, 0}, {10, 20, 30}, {-120, 60, 170}, {0, 0, 0}};
    for (const auto& a : angles) {
        ZugeTVector out = ZuMoxWriter3DS::ConvertRotation(ZugeTVector(a[0], a[1], a[2]));
        // The test's own: the scene rotation's quaternion (x, y, z, w)
        // becomes (x, -z, y, w), compared as the turns of three points.
        double q[4];
        ZugeEulerXYZToQuaternion(q, a[0], a[1], a[2]);
        // The rotation axis is turned like a position. For 30 degrees about Y the quaternion (0,
        // sin 15, 0, cos 15) becomes (0, 0, sin 15, cos 15), which is 30 degrees about Z.
        const double turned[4] = {q[0], -q[2], q[1], q[3]};
        double expected[16], actual[16];
        ZugeMatrixIdentity(expected);
        ZugeQuaternionToMatrix(expected, turned);
        ZugeMatrixIdentity(actual);
        ZugeEulerXYZToMatrix(actual, out[0], out[1], out[2]);
        // Compared as matrices because different Euler angles can describe the same turn, so
        // comparing the three angles could fail on a right result.
        EXPECT_EQ(ZugeAffineMatrixCompare(expected, actual, 1e-9), 0) << a[0] << " " << a[1] << " " << a[2];
    }
}

// End to end

TEST_F(Writer3dsTest, ThroughTheExporter)
{
    Triangle("Box");
    fmt::ZuMoxExporter* exporter = m_manager->CreateExporter();
    ASSERT_NE(exporter, nullptr);
    exporter->SetFileKind(6);
    ASSERT_TRUE(exporter->Initialize(PathOf("exported.3ds").c_str()));
    fmt::ZuStreamOptions* options = exporter->GetExportOptions();
    ASSERT_NE(options, nullptr);
    // Shows that file kind 6 leads to the 3DS writer's own options.
    EXPECT_TRUE(options->IsA(ZuStreamOptions3ds::ClassId()));
    // A texture that is not there: the status text carries the line.
    ZuMoxMesh* mesh = Triangle("Textured");
    objtest::SetTextures(mesh, Element::eAllSame, {Texture("Gone", PathOf("gone.png"))}, {0});
    // A missing texture does not fail the export. It is reported in the status text alone, which
    // is why that is searched below.
    EXPECT_TRUE(exporter->Export(m_scene, options));
    options->Destroy();
    ::ZuString status;
    exporter->GetStatusText(status);
    EXPECT_NE(std::string(status.Buffer()).find("Unable to locate texture file \"" + PathOf("gone.png") + "\".\n"),
              std::string::npos)
        << status.Buffer();
    m_manager->DestroyExporter(exporter);
    FileRecords file = LoadRecords(PathOf("exported.3ds"));
    EXPECT_NE(file.Mesh("Box"), nullptr);
    // "Textured" is cut to its first seven characters in the file.
    EXPECT_NE(file.Mesh("Texture"), nullptr);
}

// Carries the input and the results through the void pointer that RunOnSmallStack hands to its
// function. That function returns a pointer, so it cannot use ASSERT, and the counts are checked
// after it has returned.
struct DeepChain
{
    Writer3dsTest* test;
    int depth;
    size_t written = 0;
    int read = 0;
};

TEST_F(Writer3dsTest, ADeepChainIsWrittenAndReadBack)
{
    // Deep enough to overflow the small stack one frame per level; each
    // node costs the scene model a good deal under the sanitizers.
    constexpr int kDepth = 2500;
    ZuMoxNode* parent = Root();
    for (int i = 0; i < kDepth; ++i) {
        ZuMoxNode* node = m_manager->CreateNode(("N" + std::to_string(i)).c_str());
        ASSERT_TRUE(parent->AddChild(node));
        parent = node;
    }
    DeepChain chain{this, kDepth};
    // 128 KB shared by 2500 levels leaves about 52 bytes a level, less than a recursive call that
    // handles a node would need. Walking, saving and reading must therefore work without recursing
    // once per level.
    ASSERT_TRUE(scenetest::RunOnSmallStack(
        128 * 1024,
        [](void* data) -> void* {
            auto* c = static_cast<DeepChain*>(data);
            Written3ds w = c->test->Write3ds({}, "deep.3ds");
            // Stays 0 when the write or the load fails, so the check after the run reports it.
            c->written = w.ok && w.file.loaded ? w.file.objectNodes.size() : 0;
            fmt::ZuMoxSdkManager* manager = fmt::ZuMoxSdkManager::Create();
            fmt::ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
            fmt::ZuMoxReader3DS reader(manager);
            if (reader.FileOpen(c->test->PathOf("deep.3ds").c_str())) {
                fmt::ZuStreamOptions* options = reader.GetReadOptions(false);
                if (reader.Read(scene, options))
                    c->read = manager->GetNodeCount();
                options->Destroy();
            }
            delete manager;
            return nullptr;
        },
        &chain));
    EXPECT_EQ(chain.written, size_t(kDepth));
    // The count covers every node of the manager, which may be more than the chain, so this is a
    // lower bound. The file's object records above have to match exactly.
    EXPECT_GE(chain.read, kDepth);
}

}  // namespace
}  // namespace tdswrite

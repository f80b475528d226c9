// The animation step end to end: takes chosen by index, the host keys and
// world transforms they give, Biped, Physique, NURBS and refusing nodes in a
// merge, an animated root holder, and sampling rates and keys beyond reason.
#include "ImportOptions.h"
#include "SceneFixture.h"
#include "plugin/CurveKeysFixture.h"

#include "geometry/ZuMoxMesh.h"
#include "io/ZuMoxImporter.h"
#include "platform/hostsdk/HostNode.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;
using namespace curvekeys;
using scenefixture::Body;
using Key = ZuFCurveKey;

const std::int64_t kSecond = 46186158000;
const char* const kAxes[] = {"x", "y", "z"};
const char* const kChannels[] = {"position", "rotation", "scale"};

// Takes' channels, each set on a node of the model's attribute kind and
// written with its keys by the curve nodes.
class ChannelWriter
{
public:
    using Attribute = std::function<ZuMoxNodeAttribute*(ZuMoxSdkManager*)>;

    ChannelWriter() : m_manager(ZuMoxSdkManager::Create()) {}
    ~ChannelWriter() { delete m_manager; }
    ChannelWriter(const ChannelWriter&) = delete;
    ChannelWriter& operator=(const ChannelWriter&) = delete;

    Body Channels(const Attribute& attribute, const std::function<void(ZuMoxTakeNode*)>& keys) const
    {
        ZuMoxSdkManager* manager = m_manager;
        return [manager, attribute, keys](ZuMox& mox) {
            moxtest::Channels(
                mox, manager,
                [&](ZuMoxNode* node) {
                    if (attribute)
                        node->SetNodeAttribute(attribute(manager));
                    keys(node->GetDefaultTakeNode());
                },
                true);
        };
    }

    static ZuMoxNodeAttribute* Camera(ZuMoxSdkManager* m) { return m->CreateCamera(); }
    static ZuMoxNodeAttribute* Light(ZuMoxSdkManager* m) { return m->CreateLight(); }

private:
    ZuMoxSdkManager* m_manager;
};

// The nine transform curves of a take, keyed at the same times: the
// translation of axis a at key j is 100 k + 10 a + j, the rotation
// 5 k + a + j degrees, the scaling 1 + 0.1 k + 0.01 j.
struct TakeKeys
{
    int k;
    std::vector<double> seconds;
    int mode = Key::eTangentAuto;

    static double Value(int k, int channel, int axis, int j)
    {
        return channel == 0 ? 100.0 * k + 10 * axis + j : channel == 1 ? 5.0 * k + axis + j : 1 + 0.1 * k + 0.01 * j;
    }
    void Apply(ZuMoxTakeNode* take) const
    {
        ZuFCurve* curves[3][3] = {{take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ()},
                                  {take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ()},
                                  {take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ()}};
        for (int c = 0; c < 3; ++c)
            for (int a = 0; a < 3; ++a) {
                std::vector<KeySpec> keys;
                for (std::size_t j = 0; j < seconds.size(); ++j) {
                    KeySpec key{seconds[j], float(Value(k, c, a, int(j)))};
                    key.mode = mode;
                    // User tangents: a slope of its own on each side.
                    key.right = float(0.5 * (a + 1) * (c == 2 ? 0.1 : 1.0));
                    key.nextLeft = float(-0.25 * (j + 1) * (c == 2 ? 0.1 : 1.0));
                    keys.push_back(key);
                }
                SetKeys(*curves[c][a], keys);
            }
    }
};

const char* const kTakeNames[] = {"", "One", "Two", "Three"};

std::vector<double> TakeSeconds(int k)
{
    const double step[] = {0, 0.3, 0.4, 0.45};
    std::vector<double> out;
    for (int j = 0; j < 4; ++j)
        out.push_back(0.05 * k + j * step[k]);
    return out;
}

int Ticks(double seconds)
{
    return int(std::llround(seconds * 4800.0));
}

class AnimationImportTest : public ImportStepsTest
{
protected:
    // A null, a camera and a light, each keyed differently in takes One,
    // Two and Three (current: One); the curves of the null take the mode.
    scenefixture::Scene ThreeTakes(int nullMode = Key::eTangentAuto) const
    {
        scenefixture::Scene scene;
        scene.models.push_back({"Mover", "Null"});
        scene.models.push_back({"Eye", "Camera"});
        scene.models.push_back({"Lamp", "Light"});
        scene.currentTake = "One";
        for (int k = 1; k <= 3; ++k) {
            scenefixture::Take take;
            take.name = kTakeNames[k];
            take.stop = 2 * kSecond;
            TakeKeys keys{k, TakeSeconds(k), nullMode};
            TakeKeys plain{k, TakeSeconds(k)};
            take.models.push_back({"Mover", channels.Channels(nullptr, [keys](ZuMoxTakeNode* t) { keys.Apply(t); })});
            take.models.push_back({"Eye", channels.Channels(ChannelWriter::Camera, [plain](ZuMoxTakeNode* t) {
                                       plain.Apply(t);
                                       std::vector<KeySpec> fov;
                                       for (std::size_t j = 0; j < plain.seconds.size(); ++j)
                                           fov.push_back({plain.seconds[j], float(30 + 10 * plain.k + j)});
                                       SetKeys(*t->GetFieldOfView(), fov);
                                   })});
            take.models.push_back({"Lamp", channels.Channels(ChannelWriter::Light, [plain](ZuMoxTakeNode* t) {
                                       plain.Apply(t);
                                       SetKeys(*t->GetIntensity(), {{plain.seconds.front(), float(100.0 * plain.k)},
                                                                    {plain.seconds.back(), float(50.0 * plain.k)}});
                                   })});
            scene.takes.push_back(take);
        }
        return scene;
    }

    ChannelWriter channels;
};

TEST_F(AnimationImportTest, TheTakeChosenByIndexAloneGivesTheKeys)
{
    std::string file = scenefixture::WriteSceneFile(mScratch, "takes.mox", ThreeTakes());
    ASSERT_FALSE(file.empty());
    for (int k : {1, 2}) {
        SCOPED_TRACE(kTakeNames[k]);
        SbhostResult r = Import(file,
                                {Number("kImportTakeIndex", k), Flag("kImportApplyUnroll", false),
                                 Flag("kImportApplyCstKeyRed", false)},
                                {"--exact"});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Faults(r.out), "");
        std::vector<int> ticks;
        for (double s : TakeSeconds(k))
            ticks.push_back(Ticks(s));
        for (const char* node : {"Mover", "Lamp", "Eye"})
            for (int c = 0; c < 3; ++c) {
                // The camera's rotation turns to the host's view axis, and
                // it takes no scaling.
                if (std::string(node) == "Eye" && c > 0)
                    continue;
                for (int a = 0; a < 3; ++a) {
                    SCOPED_TRACE(std::string(node) + " " + kChannels[c] + " " + kAxes[a]);
                    AxisKeys axis = FindAxis(r.out, node, kChannels[c], kAxes[a]);
                    ASSERT_EQ(axis.count, 4);
                    EXPECT_EQ(axis.times, ticks);
                    for (int j = 0; j < 4; ++j) {
                        float value = float(TakeKeys::Value(k, c, a, j));
                        EXPECT_FLOAT_EQ(float(axis.values[std::size_t(j)]), c == 1 ? value * 0.017453292f : value);
                    }
                }
            }
        // The camera's field of view keyed at the take's times.
        std::size_t eye = r.out.find("node \"Eye\"");
        std::size_t fov = r.out.find("field of view ", eye);
        ASSERT_NE(fov, std::string::npos);
        std::istringstream fovKeys(r.out.substr(r.out.find('\n', r.out.find("controller #", fov)) + 1));
        for (int t : ticks) {
            int index = -1;
            std::string time;
            fovKeys >> index >> time;
            EXPECT_EQ(time, "t=" + std::to_string(t));
            fovKeys.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        }
        // The light's intensity sampled at 30 a second from the grid time
        // at or below its first key, in hundredths.
        std::size_t lamp = r.out.find("node \"Lamp\"");
        std::size_t intensity = r.out.find("intensity ", lamp);
        ASSERT_NE(intensity, std::string::npos);
        std::size_t keys = r.out.find(" keys ", intensity);
        int first = Ticks(TakeSeconds(k).front()) / 160 * 160, last = Ticks(TakeSeconds(k).back());
        EXPECT_EQ(std::stoi(r.out.substr(keys + 6)), (last - first + 159) / 160 + 1);
        std::size_t key0 = r.out.find("0 t=", keys);
        EXPECT_EQ(r.out.substr(key0, r.out.find(" flags", key0) - key0),
                  "0 t=" + std::to_string(first) + " " + std::to_string(k));
    }

    // The default filters: rotations resampled on the 30 a second grid
    // from the span start, the other take's keys nowhere.
    SbhostResult r = Import(file, {Number("kImportTakeIndex", 2), Flag("kImportApplyUnroll", true),
                                   Flag("kImportApplyCstKeyRed", true)});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Faults(r.out), "");
    for (int a = 0; a < 3; ++a) {
        AxisKeys axis = FindAxis(r.out, "Mover", "rotation", kAxes[a]);
        ASSERT_GT(axis.count, 4) << kAxes[a];
        EXPECT_EQ(axis.times.front(), Ticks(0.1));
        for (int t : axis.times)
            EXPECT_EQ((t - Ticks(0.1)) % 160, 0) << t;
        EXPECT_EQ(axis.times.back(), Ticks(1.3));
    }
}

// Host world transforms against the library's own evaluation of the chosen
// take, through the root holder's conversion.
TEST_F(AnimationImportTest, WorldTransformsFollowTheSceneThroughTheRootHolder)
{
    std::string file = scenefixture::WriteSceneFile(mScratch, "takes.mox", ThreeTakes(Key::eTangentUser));
    ASSERT_FALSE(file.empty());
    SbhostResult r = Import(file, {Number("kImportTakeIndex", 2), Flag("kImportApplyUnroll", false),
                                   Flag("kImportApplyCstKeyRed", false)});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(Faults(r.out), "");

    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxImporter* importer = manager->CreateImporter();
    ASSERT_TRUE(importer->Initialize(file.c_str()));
    ASSERT_TRUE(importer->ImportScene(scene));
    ZuMoxNode* mover = nullptr;
    for (int i = 0; i < scene->GetRootNode()->GetChildCount(); ++i)
        if (std::string(scene->GetRootNode()->GetChild(i)->GetName()).find("Mover") != std::string::npos)
            mover = scene->GetRootNode()->GetChild(i);
    ASSERT_NE(mover, nullptr);
    ASSERT_TRUE(mover->SetCurrentTakeNode("Two"));

    HostNode* host = sbhost::FindNode("Mover");
    HostNode* root = sbhost::FindNode("Mox_Root");
    ASSERT_NE(host, nullptr);
    ASSERT_NE(root, nullptr);
    Matrix3 conversion = root->GetNodeTM(0);
    std::vector<int> times;
    for (double s : TakeSeconds(2))
        times.push_back(Ticks(s));
    // Between the keys the user tangents give custom host keys.
    for (std::size_t j = 0; j + 1 < 4; ++j)
        for (int part : {1, 2, 3})
            times.push_back(times[j] + (times[j + 1] - times[j]) * part / 4);
    for (int t : times) {
        SCOPED_TRACE(t);
        const ZugeAffineMatrix& global = mover->EvaluateGlobalTransform(ZuTime(std::int64_t(t) * kSecond / 4800));
        Matrix3 scene3;
        for (int row = 0; row < 4; ++row)
            scene3.SetRow(row, Point3(float(global.GetElement(row, 0)), float(global.GetElement(row, 1)),
                                      float(global.GetElement(row, 2))));
        Matrix3 expected = scene3 * conversion;
        Matrix3 actual = host->GetNodeTM(t);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column) {
                float e = expected.GetRow(row)[column], a = actual.GetRow(row)[column];
                EXPECT_NEAR(a, e, 1e-4 * std::max(1.0f, std::fabs(e))) << row << " " << column;
            }
    }
    manager->DestroyImporter(importer);
    delete manager;
}

}  // namespace

namespace {

TEST_F(AnimationImportTest, MergeIntoBipedPhysiqueNurbsAndRefusingNodes)
{
    std::string host = Write("host.scene",
                             "node \"Bip01\" object dummy\n"
                             "part \"Bip01\" 0 0 at 0 0 10\n"
                             "node \"Skinned\" object mesh\n"
                             "modifier \"Skinned\" physique\n"
                             "node \"Dome\" object nurbs\n"
                             "modifier \"Dome\" morph\n"
                             "node \"Stiff\" object dummy\n"
                             "refuse-controllers \"Stiff\"\n");
    scenefixture::Scene scene;
    for (const char* name : {"Bip01", "Skinned", "Stiff"})
        scene.models.push_back({name, "Null"});
    // No node attribute: the host's NURBS object stands, and its two
    // children without shapes agree.
    scene.models.push_back({"Dome", "Group"});
    scene.models.push_back({"DomeA", "Null"});
    scene.models.push_back({"DomeB", "Null"});
    scene.connections = {{"Model::DomeA", "Model::Dome"}, {"Model::DomeB", "Model::Dome"}};
    scene.currentTake = "Take";
    scenefixture::Take take{"Take", 0, kSecond, {}};
    auto moving = channels.Channels(nullptr, [](ZuMoxTakeNode* t) {
        SetKeys(*t->GetTransformTX(), {{0.0, 1.0f}, {0.5, 4.0f}, {1.0, 2.0f}});
        SetKeys(*t->GetTransformRZ(), {{0.0, 0.0f}, {1.0, 45.0f}});
    });
    for (const char* name : {"Bip01", "Skinned", "Stiff", "DomeA"})
        take.models.push_back({name, moving});
    scene.takes.push_back(take);
    std::string file = scenefixture::WriteSceneFile(mScratch, "merge.mox", scene);
    SbhostResult r = Import(file, {Mode("kMerge"), Flag("kImportApplyUnroll", false)},
                            {"--host-scene", host, "--character-addon"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Faults(r.out), "");
    ExpectGolden(ImportPart(r.out), "animation_merge.dump");
    // The Biped part converted inside one bracket; the Physique node and the
    // refusing one keep their controllers; the NURBS node asked no dialog.
    std::string dumped = DumpSection(r.out, "scene");
    EXPECT_NE(dumped.find("key editing opened 1 closed 1"), std::string::npos);
    for (const char* node : {"Skinned", "Stiff"}) {
        std::size_t at = dumped.find("\n  node \"" + std::string(node) + "\"");
        std::string block = dumped.substr(at, dumped.find("\n  node \"", at + 1) - at);
        EXPECT_NE(block.find("Bezier point3"), std::string::npos) << block;
        EXPECT_EQ(block.find("keys"), std::string::npos) << block;
    }
    EXPECT_EQ(FindAxis(r.out, "DomeA", "position", "x").count, 3);
    EXPECT_EQ(DumpSection(r.out, "dialogs").find("106"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(AnimationImportTest, AnAnimatedRootHolderIsCorrectedAtTimeZeroOnly)
{
    scenefixture::Scene recipe;
    recipe.models.push_back({"Mox_Root", "Null"});
    recipe.models.push_back({"Kid", "Null"});
    recipe.connections = {{"Model::Kid", "Model::Mox_Root"}};
    recipe.currentTake = "Take";
    scenefixture::Take take{"Take", 0, kSecond, {}};
    take.models.push_back({"Mox_Root", channels.Channels(nullptr, [](ZuMoxTakeNode* t) {
                               SetKeys(*t->GetTransformTY(), {{0.0, 2.0f}, {1.0, 6.0f}});
                           })});
    recipe.takes.push_back(take);
    std::string file = scenefixture::WriteSceneFile(mScratch, "root.mox", recipe);
    SbhostResult r = Import(file, {Flag("kImportApplyUnroll", false)}, {"--exact"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Faults(r.out), "");
    // Converted as any node, then its time-0 transform times the
    // conversion: a quarter turn about X takes the lift of 2 along Y to Z.
    std::string scene = DumpSection(r.out, "scene");
    std::size_t root = scene.find("node \"Mox_Root\"");
    ASSERT_NE(root, std::string::npos);
    const char* world = "world (1 0 0) (0 2.220446e-16 1) (0 -1 2.220446e-16) (0 1.2246469e-16 2)";
    EXPECT_NE(scene.find(world, root), std::string::npos) << scene;
    EXPECT_EQ(scene.find("node \"Mox_Root\"", root + 1), std::string::npos) << "one root holder";
    // Only the time-0 key takes the correction (its lift now along Z, what
    // is left along Y the turn's rounding); the key at 1 s stays as it came.
    AxisKeys y = FindAxis(r.out, "Mox_Root", "position", "y");
    EXPECT_EQ(y.times, (std::vector<int>{0, 4800}));
    ASSERT_EQ(y.values.size(), 2u);
    EXPECT_NEAR(y.values[0], 0, 1e-6);
    EXPECT_EQ(y.values[1], 6);
    EXPECT_NE(scene.find("z #21 Bezier float (0x2007, 0x0) value 2\n"), std::string::npos);
    EXPECT_NE(scene.find("x #23 Bezier float (0x2007, 0x0) value 1.5707964"), std::string::npos);
    std::size_t kid = scene.find("node \"Kid\"", root);
    EXPECT_NE(scene.find(world, kid), std::string::npos);
}

}  // namespace

namespace {

// Files whose keys no sound import can take as they stand: each answers 1
// with no fault, in bounded time.
TEST_F(AnimationImportTest, KeysBeyondReasonAndRatesThatCannotSampleThem)
{
    const std::int64_t day = 24 * 3600 * kSecond;
    scenefixture::Scene scene;
    scene.models.push_back({"Wild", "Null"});
    scene.models.push_back({"Slow", "Null"});
    scene.currentTake = "Take";
    scenefixture::Take take{"Take", 0, kSecond, {}};
    take.models.push_back({"Wild", channels.Channels(nullptr, [](ZuMoxTakeNode* t) {
                               SetKeys(*t->GetTransformTX(), {{0.0, NAN}, {1.0, 2.0f}, {2.0, INFINITY}});
                               ZuFCurve* y = t->GetTransformTY();
                               SetKeys(*y, {{0.0, 1.0f}, {1.0, 2.0f}, {2.0, 3.0f}});
                               y->KeySetTime(0, ZuTimeMinusInfinite);
                               y->KeySetTime(2, ZuTimeInfinite);
                           })});
    take.models.push_back({"Slow", channels.Channels(nullptr, [day](ZuMoxTakeNode* t) {
                               ZuFCurve* x = t->GetTransformTX();
                               SetKeys(*x, {{0.0, 0.0f, Key::eInterpolationLinear}, {1.0, 10.0f, Key::eInterpolationLinear}});
                               x->KeySetTime(1, ZuTime(10 * day));
                           })});
    scene.takes.push_back(take);
    std::string file = scenefixture::WriteSceneFile(mScratch, "wild.mox", scene);
    struct Row
    {
        float rate;
        int slowKeys;  // -1: none, the axis refused
    } rows[] = {{1000.0f, -1}, {0.001f, 865}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rate);
        SbhostResult r = Import(file, {Number("kExportSamplingRate", row.rate), Flag("kImportApplyCstKeyRed", false)},
                                {"--exact"});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Faults(r.out), "");
        AxisKeys wild = FindAxis(r.out, "Wild", "position", "x");
        ASSERT_EQ(wild.count, 3);
        EXPECT_TRUE(std::isnan(wild.values[0]));
        EXPECT_TRUE(std::isinf(wild.values[2]));
        EXPECT_EQ(FindAxis(r.out, "Wild", "position", "y").times,
                  (std::vector<int>{std::numeric_limits<int>::min(), 4800, std::numeric_limits<int>::max()}));
        AxisKeys slow = FindAxis(r.out, "Slow", "position", "x");
        EXPECT_EQ(slow.count, row.slowKeys);
        std::string log = DumpSection(r.out, "log");
        EXPECT_EQ(log.find("[Resampling FCurves]") != std::string::npos, row.slowKeys < 0) << log;
        EXPECT_EQ(log.find("Slow") != std::string::npos, row.slowKeys < 0) << log;
    }
}

// Rates the registry holds that no sampling can use fall back to 30 a
// second; one whose period is below a host tick refuses the axis.
TEST_F(AnimationImportTest, RatesOutOfReasonFallBackOrRefuse)
{
    scenefixture::Scene scene;
    scene.models.push_back({"Slide", "Null"});
    scene.currentTake = "Take";
    scenefixture::Take take{"Take", 0, kSecond, {}};
    take.models.push_back({"Slide", channels.Channels(nullptr, [](ZuMoxTakeNode* t) {
                               SetKeys(*t->GetTransformTX(), {{0.0, 0.0f, Key::eInterpolationLinear},
                                                              {1.0, 10.0f, Key::eInterpolationLinear}});
                           })});
    scene.takes.push_back(take);
    std::string file = scenefixture::WriteSceneFile(mScratch, "slide.mox", scene);
    struct Row
    {
        double rate;
        int keys;  // -1: none, the axis refused
    } rows[] = {{0.0, 31}, {-5.0, 31}, {double(NAN), 31}, {1e12, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rate);
        SbhostResult r = Import(file, {Number("kExportSamplingRate", row.rate), Flag("kImportApplyCstKeyRed", false)});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Faults(r.out), "");
        AxisKeys slide = FindAxis(r.out, "Slide", "position", "x");
        EXPECT_EQ(slide.count, row.keys);
        if (row.keys > 0) {
            EXPECT_EQ(slide.times[1], 160);
        }
        std::string log = DumpSection(r.out, "log");
        EXPECT_EQ(log.find("[Resampling FCurves]") != std::string::npos, row.keys < 0) << log;
    }
}

}  // namespace

namespace {

// A mesh with a shape: the mesh pass gives it a morph modifier whose channel
// the animation step keys from the chosen take's shape channel.
TEST_F(AnimationImportTest, ShapeWeightsKeyTheMorphChannel)
{
    scenefixture::Scene scene;
    scenefixture::Model face{"Face", "Mesh"};
    face.hasMesh = true;
    face.mesh.vertices = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    face.mesh.polygonVertexIndex = scenefixture::PolygonIndex({{0, 1, 2, 3}});
    face.fields = [](ZuMox& mox) {
        mox.BeginField("Shape");
        mox.WriteValueString("Smile");
        mox.OpenFieldBlock();
        moxtest::Ints(mox, "Indexes", {2, 3});
        moxtest::Doubles(mox, "Vertices", {0, 0.5, 0, 0, 0.5, 0});
        mox.EndFieldBlock();
    };
    scene.models.push_back(face);
    scene.currentTake = "Take";
    scenefixture::Take take{"Take", 0, kSecond, {}};
    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    take.models.push_back({"Face", [manager](ZuMox& mox) {
                               moxtest::Channels(
                                   mox, manager,
                                   [manager](ZuMoxNode* node) {
                                       ZuMoxMesh* mesh = manager->CreateMesh();
                                       node->SetNodeAttribute(mesh);
                                       mesh->AddShape(manager->CreateShape(), "Smile");
                                       SetKeys(*mesh->GetShapeChannel(node->GetDefaultTakeNode(), 0),
                                               {{0.0, 0.0f}, {0.5, 100.0f}, {1.0, 25.0f}});
                                   },
                                   true);
                           }});
    scene.takes.push_back(take);
    std::string file = scenefixture::WriteSceneFile(mScratch, "morph.mox", scene);
    delete manager;
    for (bool shapes : {true, false}) {
        SCOPED_TRACE(shapes);
        SbhostResult r = Import(file, {Flag("kImportShapes", shapes)}, {"--exact"});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Faults(r.out), "");
        std::string scene = DumpSection(r.out, "scene");
        std::size_t channel = scene.find("channel 0 \"Smile\" in use 1");
        ASSERT_EQ(channel != std::string::npos, shapes) << scene;
        if (!shapes)
            continue;
        std::size_t keys = scene.find("keys 3\n", scene.find("param 0 float \"weight\"", channel));
        ASSERT_NE(keys, std::string::npos) << scene;
        std::istringstream lines(scene.substr(keys + 7));
        const char* expected[] = {"t=0 0 ", "t=2400 100 ", "t=4800 25 "};
        for (const char* e : expected) {
            std::string line;
            std::getline(lines, line);
            EXPECT_NE(line.find(e), std::string::npos) << line;
        }
    }
}

}  // namespace

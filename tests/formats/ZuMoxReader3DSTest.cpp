// The 3DS reader's frame: options, errors, the take and the kit's lifetime.
#include "Tds3dsFixture.h"

#include "curves/ZuFCurve.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "io/ZuMoxImporter.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"
#include "scene/ZuMoxGlobalLightSettings.h"
#include "scene/ZuMoxTakeInfo.h"

#include <functional>

namespace tdstest {
namespace {

using fmt::ZuMoxMesh;

// Tests of the reader as a whole share one file with an object of each kind. They read it with
// different options, or damage it, and then check the scene, the error code and text, and the
// number of files the kit still holds open.
class Reader3dsTest : public Tds3dsTest
{
public:
    // A mesh "Box" on a node with four linear position keys, a mapped
    // material on two faces of two smoothing groups, an omni light and a
    // camera.
    static Tds3dsFile EveryKind()
    {
        Tds3dsFile file;
        file.settings.ambient = sb3ds::Rgb{0.2f, 0.4f, 0.6f};
        file.AddMaterial("Wood", "wood.png");
        sb3ds::Mesh& mesh = file.AddMesh("Box", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 3, 0}});
        // The two faces are in different smoothing groups, so their common edge is hard. Splitting
        // it duplicates its two vertices, which turns 4 control points into 6.
        Tds3dsFile::Smooth(mesh, {1, 2});
        Tds3dsFile::Texels(mesh, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        Tds3dsFile::Group(mesh, "Wood", {0, 1});
        file.AddOmni("Lamp");
        file.AddCamera("Cam");
        // The keys lie on a straight line, so the reducer can leave just the two ends.
        file.AddNode("Box").position = Positions({{0, {0, 0, 0}}, {3, {3, 0, 0}}, {6, {6, 0, 0}}, {9, {9, 0, 0}}});
        return file;
    }
};

// Without keyframer data, mesh nodes are made in file order directly under the root with an
// identity transform.
TEST_F(Reader3dsTest, MeshesWithoutKeyframerGetANodeEach)
{
    Tds3dsFile file;
    file.AddMesh("Box", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    file.AddMesh("Cone", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    ReadResult r = Read(file);
    ASSERT_TRUE(r.ok) << r.text << r.status;
    ASSERT_EQ(Root()->GetChildCount(), 2);
    EXPECT_EQ(NameOf(Root()->GetChild(0)), "Box");
    EXPECT_EQ(NameOf(Root()->GetChild(1)), "Cone");
    ZuMoxNode* box = Node("Box");
    EXPECT_NE(box->GetMesh<ZuMoxMesh>(), nullptr);
    EXPECT_EQ(box->GetLocalTranslation(), ZugeTVector(0, 0, 0));
    EXPECT_EQ(box->GetLocalRotation(), ZugeTVector(0, 0, 0));
    EXPECT_EQ(box->GetLocalScaling(), ZugeTVector(1, 1, 1));
    EXPECT_STREQ(box->GetCurrentTakeNodeName(), "default take");
    fmt::ZuMoxTakeInfo* info = m_scene->GetTakeInfo("default take");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mLocalTimeSpan.GetStart().Get(), 0);
    // With no keys to measure, the take falls back to a span from 0 to 5 seconds.
    EXPECT_DOUBLE_EQ(info->mLocalTimeSpan.GetStop().ToSeconds(), 5.0);
    EXPECT_EQ(info->mReferenceTimeSpan.GetStop(), info->mLocalTimeSpan.GetStop());
}

// The take runs from the earliest key to the latest over the nodes of the file. At 30 frames a
// second, frames -15 and 12 give -0.5 and 0.4 seconds, and Box's frames 0 to 9 lie within. Nodes
// without tracks have the take set as well.
TEST_F(Reader3dsTest, TakeSpansTheKeysAndIsCurrentOnEveryNode)
{
    Tds3dsFile file = EveryKind();
    file.AddNode("Other").position = Positions({{-15, {0, 0, 0}}, {12, {1, 1, 1}}});
    ReadResult r = Read(file);
    ASSERT_TRUE(r.ok) << r.status;
    fmt::ZuMoxTakeInfo* info = m_scene->GetTakeInfo("default take");
    ASSERT_NE(info, nullptr);
    EXPECT_DOUBLE_EQ(info->mLocalTimeSpan.GetStart().ToSeconds(), -0.5);
    EXPECT_DOUBLE_EQ(info->mLocalTimeSpan.GetStop().ToSeconds(), 0.4);
    for (const char* name : {"Box", "Other", "Lamp", "Cam", "Cam.Target"})
        EXPECT_STREQ(Node(name)->GetCurrentTakeNodeName(), "default take") << name;
}

// Each switch on and off, with what it changes in the same file.
TEST_F(Reader3dsTest, EachOptionShowsItsEffect)
{
    using Probe = std::function<double(Reader3dsTest&)>;
    // Serves two rows of the table: switching animation off leaves no keys, and reducing them
    // leaves 2 of 4.
    auto keysOfBox = [](Reader3dsTest& t) { return double(t.Take("Box")->GetTransformTX()->KeyGetCount()); };
    struct Case
    {
        int option;
        // The probe turns what the option affects into a number, and these are its values with the
        // option set to 1 and to 0.
        double whenOn, whenOff;
        Probe probe;
    };
    const Case cases[] = {
        {1, 1, 0, [](Reader3dsTest& t) { return double(t.Root()->FindChild("Mox_Root") != nullptr); }},
        {7, 1, 0, [](Reader3dsTest& t) { return double(t.m_manager->GetMaterialCount()); }},
        {8, 1, 0, [](Reader3dsTest& t) { return double(t.m_manager->GetTextureCount()); }},
        {9, 4, 0, keysOfBox},
        {10, 1, 0, [](Reader3dsTest& t) { return double(t.Node("Box")->GetMesh<ZuMoxMesh>() != nullptr); }},
        {11, 1, 0, [](Reader3dsTest& t) { return double(t.Node("Lamp") != nullptr); }},
        {12, 1, 0, [](Reader3dsTest& t) { return double(t.Node("Cam") != nullptr); }},
        {13, 0.4, 0, [](Reader3dsTest& t) { return t.m_scene->GetGlobalLightSettings()->GetAmbientColor()[1]; }},
        {14, 2.54, 1,
         [](Reader3dsTest& t) { return t.Node("Box")->GetMesh<ZuMoxMesh>()->GetControlPoints()[1][0]; }},
        {15, 2, 4, keysOfBox},
        {16, 6, 4,
         [](Reader3dsTest& t) { return double(t.Node("Box")->GetMesh<ZuMoxMesh>()->GetControlPointsCount()); }},
    };
    const Tds3dsFile file = EveryKind();
    for (const Case& c : cases) {
        for (int value : {1, 0}) {
            // Several probes count objects in the manager, so a material or texture left over from
            // the pass with the option on would spoil the pass with it off.
            Fresh();
            // Just the option under test is set; the others keep the values that MakeOptions gives
            // them.
            Options options = MakeOptions({{c.option, value}});
            ReadResult r = Read(file, options.get());
            ASSERT_TRUE(r.ok) << c.option << r.status;
            EXPECT_NEAR(c.probe(*this), value ? c.whenOn : c.whenOff, 1e-6) << "option " << c.option << " " << value;
        }
    }
}

// Missing options are recorded as an error but do not stop the read, so a caller can see true
// together with code 6. The scene is then built with defaults: meshes and lights are present and
// the reference node is not.
TEST_F(Reader3dsTest, ReadWithoutOptionsRecordsErrorSixAndBuildsTheScene)
{
    ReadResult r = Read(EveryKind(), nullptr, true);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.code, 6);
    EXPECT_EQ(r.text, "Stream options not set");
    ASSERT_NE(Node("Box"), nullptr);
    EXPECT_NE(Node("Box")->GetMesh<ZuMoxMesh>(), nullptr);
    EXPECT_NE(Node("Lamp"), nullptr);
    EXPECT_EQ(Node("Mox_Root"), nullptr);
}

// The switches must also suppress the targets that belong to spots and cameras, which leaves Box
// as the single node.
TEST_F(Reader3dsTest, LightsAndCamerasOffLeaveNoSuchNode)
{
    Tds3dsFile file = EveryKind();
    file.AddSpot("Spot");
    file.AddSpotNode("Spot");
    file.AddOmniNode("Lamp");
    file.AddCameraNode("Cam");
    ReadResult r = Read(file, {{11, 0}, {12, 0}});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(Root()->GetChildCount(true), 1);
    for (const char* name : {"Lamp", "Spot", "Spot.Target", "Cam", "Cam.Target"})
        EXPECT_EQ(Node(name), nullptr) << name;
    // Nothing was made for them either: the cameras left are the scene's
    // seven viewers.
    int cameras = 0;
    // An attribute attached to no node would escape the checks by name, so the manager's whole
    // attribute list is searched.
    for (int i = 0; i < m_manager->GetNodeAttributeCount(); ++i) {
        int type = m_manager->GetNodeAttribute(i)->GetAttributeType();
        EXPECT_NE(type, 9);
        EXPECT_NE(type, 2);
        cameras += type == 7;
    }
    EXPECT_EQ(cameras, 7);
}

// A master scale of 2 gives 2 * 2.54 = 5.08. Zero, negative, NaN and infinite values are ignored
// and leave 2.54, since they would collapse, mirror or ruin the coordinates.
TEST_F(Reader3dsTest, MasterScaleMultipliesTheUnitWhenAboveZero)
{
    const struct
    {
        float masterScale;
        double x;
    } cases[] = {{1, 2.54}, {2, 5.08}, {0, 2.54}, {-3, 2.54}, {NAN, 2.54}, {INFINITY, 2.54}};
    for (const auto& c : cases) {
        Fresh();
        Tds3dsFile file;
        file.settings.masterScale = c.masterScale;
        file.AddMesh("Box", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
        ReadResult r = Read(file);
        ASSERT_TRUE(r.ok);
        EXPECT_DOUBLE_EQ(Node("Box")->GetMesh<ZuMoxMesh>()->GetControlPoints()[1][0], c.x) << c.masterScale;
    }
}

TEST_F(Reader3dsTest, FilesThatCannotBeOpenedGiveErrorThree)
{
    ReadResult r = ReadPath(Dir().Path("missing.3ds"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.text, "File not opened");

    ASSERT_TRUE(EveryKind().Save(Dir().Path("in.3ds")));
    std::vector<sb3ds::File> held;
    // Uses up the kit's limit of open files, so that a file which does exist cannot be opened
    // either; the error must be the same as for a missing one.
    while (sb3ds::GetOpenFileCount() < sb3ds::MaxOpenFiles)
        held.push_back(sb3ds::OpenFile(Dir().Path("in.3ds").c_str(), "rb"));
    r = ReadPath(Dir().Path("in.3ds"));
    EXPECT_EQ(r.code, 3);
    // The handles have to go back before the last read, which shows that the failure was
    // temporary.
    for (sb3ds::File& file : held)
        sb3ds::ReleaseFile(&file);
    EXPECT_TRUE(ReadPath(Dir().Path("in.3ds")).ok);
}

// Damage found while parsing gives code 0 and a fixed text, while the kit's own message goes to
// the status.
TEST_F(Reader3dsTest, BrokenFilesGiveErrorZeroWithTheKitsText)
{
    const std::string good = "good.3ds";
    ASSERT_TRUE(EveryKind().Save(Dir().Path(good)));
    std::string bytes = Dir().ReadBytes(good);
    // The root chunk's length past the end of the file.
    std::string damaged = bytes;
    // Bytes 2 to 5 hold the root chunk's length with the low byte first. Filling the low two makes
    // it at least 65535.
    damaged[2] = char(0xFF);
    damaged[3] = char(0xFF);
    Dir().WriteBytes("damaged.3ds", damaged);
    Dir().WriteBytes("text.3ds", "this is no 3DS file at all");
    const struct
    {
        const char* file;
        const char* line;
    } cases[] = {{"text.3ds", "3DS toolkit: Not a 3DS file"}, {"damaged.3ds", "3DS toolkit: Damaged chunk"}};
    for (const auto& c : cases) {
        ReadResult r = ReadPath(Dir().Path(c.file));
        EXPECT_FALSE(r.ok) << c.file;
        EXPECT_EQ(r.code, 0) << c.file;
        EXPECT_EQ(r.text, "File is corrupted");
        // Searching backwards from position 0 can match just at the start, so this tests for a
        // prefix and allows further lines after it.
        EXPECT_EQ(r.status.rfind(c.line, 0), 0u) << r.status;
        EXPECT_EQ(r.status.back(), '\n');
        // The kit's stack of errors does not fail the next read.
        Fresh();
        ReadResult next = ReadPath(Dir().Path(good));
        EXPECT_TRUE(next.ok) << next.status;
        EXPECT_EQ(next.status, "");
    }
}

// A reader owns the file it opened. A successful read closes it, and otherwise the destructor
// does, without touching files that other readers hold.
TEST_F(Reader3dsTest, ReadReleasesOnlyItsOwnFileAndAllItsRecords)
{
    ASSERT_TRUE(EveryKind().Save(Dir().Path("a.3ds")));
    const int before = sb3ds::GetOpenFileCount();
    {
        ZuMoxReader3DS first(m_manager), second(m_manager);
        ASSERT_TRUE(first.FileOpen(Dir().Path("a.3ds").c_str()));
        ASSERT_TRUE(second.FileOpen(Dir().Path("a.3ds").c_str()));
        Options options = MakeOptions();
        EXPECT_TRUE(first.Read(m_scene, options.get()));
        // Both readers had the file open, so the count was two above the start; the first read
        // gives back one.
        EXPECT_EQ(sb3ds::GetOpenFileCount(), before + 1);
        // The first read closed nothing of the second's.
        ZuMoxSceneContainer* other = m_manager->CreateSceneContainer();
        EXPECT_TRUE(second.Read(other, options.get()));
        EXPECT_EQ(sb3ds::GetOpenFileCount(), before);
        // A second read has no file any more.
        EXPECT_FALSE(first.Read(m_scene, options.get()));
        EXPECT_EQ(first.GetErrorCode(), 3);
    }
    {
        // Destroyed without a read, and after a failed one.
        ZuMoxReader3DS unread(m_manager), failed(m_manager);
        ASSERT_TRUE(unread.FileOpen(Dir().Path("a.3ds").c_str()));
        Dir().WriteBytes("b.3ds", "no 3DS");
        ASSERT_TRUE(failed.FileOpen(Dir().Path("b.3ds").c_str()));
        Options options = MakeOptions();
        EXPECT_FALSE(failed.Read(m_scene, options.get()));
        // A failed read keeps its file open just as an unread one does, so both are still counted
        // here and are released when the readers go out of scope.
        EXPECT_EQ(sb3ds::GetOpenFileCount(), before + 2);
    }
    EXPECT_EQ(sb3ds::GetOpenFileCount(), before);
}

TEST_F(Reader3dsTest, ImporterReadsKindFour)
{
    ASSERT_TRUE(EveryKind().Save(Dir().Path("scene.3ds")));
    fmt::ZuMoxImporter* importer = m_manager->CreateImporter();
    ASSERT_NE(importer, nullptr);
    // The kind is set before Initialize, and the importer then supplies 3DS options and reads the
    // scene with them.
    importer->SetFileKind(4);
    ASSERT_TRUE(importer->Initialize(Dir().Path("scene.3ds").c_str()));
    fmt::ZuStreamOptions* options = importer->GetImportOptions();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->IsA(ZuStreamOptions3ds::ClassId()));
    EXPECT_TRUE(importer->ImportScene(m_scene, options));
    // The options handed out by the importer are destroyed here by the caller, after the import
    // has used them and before the importer itself goes.
    options->Destroy();
    EXPECT_NE(Node("Box"), nullptr);
    EXPECT_NE(Node("Cam.Target"), nullptr);
    m_manager->DestroyImporter(importer);
}

}  // namespace
}  // namespace tdstest

// The frame of the version 5 writer: the block order by options, the own
// and the handed file, error codes and texts, the end of the own file on a
// full disk, the node identifier, texts ascii cannot hold, deep trees and
// the progress it reports.
#include <functional>
#include <set>

#include "Mox5Fixture.h"
#include "geometry/ZuMoxMesh.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxExporter.h"
#include "io/ZuMoxHeaderInfo.h"
#include "io/ZuStreamOptionsMotion.h"
#include "rigging/ZuMoxCharacterPose.h"
#include "tests/FileSizeLimit.h"
#include "tests/SmallStack.h"

namespace mox5test {
namespace {

using V = std::vector<std::string>;

// Gives -1 for a file that cannot be opened, which no expected count equals, so a failed open
// shows up as a failed comparison.
int SectionCount(const std::string& path)
{
    ZuMox mox;
    return mox.FileOpen(path.c_str(), false, false, nullptr) ? mox.GetSectionCount() : -1;
}

// The small scene with a mesh node, whose attribute options 0 decides.
SmallScene SceneWithMesh(ZuMoxSdkManager* manager)
{
    // The small scene brings five models. The "Body" node added here makes the sixth, which is why
    // kModels has six entries.
    SmallScene s = BuildSmallScene(manager);
    ZuMoxMesh* mesh = manager->CreateMesh();
    mesh->InitControlPoints(3);
    Below(manager, s.scene->GetRootNode(), "Body", mesh);
    return s;
}

// The top-level blocks of the small scene with a mesh, by options.
const V kModels = {"Model", "Model", "Model", "Model", "Model", "Model"};

// Takes the first list by value and appends to the copy, so the shared constants stay as they are
// when rows combine them.
V Joined(V head, const V& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The blocks after the models of a scene without characters, poses or
// scene information.
const V kTakes = {"Takes"};
// Kept apart from the takes and the settings so that the rows below can leave out one group and
// join the rest.
const V kGobos = {"GoboManager"};
const V kSettings = {"AmbientRenderSettings", "FogOptions", "RendererSetting", "Settings"};
// Built from the three lists above when the program starts, so it has to stay below them.
const V kTail = Joined(Joined(kTakes, kGobos), kSettings);

TEST_F(Mox5Test, EmptySceneBlockOrderAndHeader)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    Options options = NewOptions();
    // Binary comes first and ascii last on purpose: both passes write the same file name, and the
    // text checks after the loop need the ascii version to be the one left over.
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(Write5(scene, options.get(), mode, "empty.mox")) << lastStatus.Buffer();
        // The list is given in its plain form, and AsWritten turns it into what the mode at hand
        // should yield.
        EXPECT_EQ(BlockNames(dir.Path("empty.mox")), AsWritten(Joined({"Media"}, kTail), mode));
        EXPECT_EQ(BlockNames(dir.Path("empty.mox"), {"Media:"}), V{"Video"});
        EXPECT_EQ(BlockNames(dir.Path("empty.mox"), {"Takes:"}), V{"Current"});
        EXPECT_EQ(BlockNames(dir.Path("empty.mox"), {"GoboManager:"}), V{});
        // The Summary section follows the body of a binary file only.
        EXPECT_EQ(SectionCount(dir.Path("empty.mox")), mode == 0 ? 1 : 2);
        ZuMox mox;
        ASSERT_TRUE(mox.FileOpen(dir.Path("empty.mox").c_str(), false, true, nullptr));
        EXPECT_EQ(mox.GetVersion(), 5800);
    }
    std::string text = dir.ReadBytes("empty.mox");
    EXPECT_NE(text.find("MOXVersion: 5800\n"), std::string::npos);
    // The text left by the last pass is searched as a whole, so the field must not occur in any
    // block.
    EXPECT_EQ(text.find("CurrentCameraResolution"), std::string::npos);
    // The empty "Video" block stands even without clips.
    EXPECT_EQ(AsciiBlock(text, {"Media:", "Video:"}), V{});
}

// Each row switches off one option and leaves the others at their defaults, so a block missing
// from the file can be put down to that option alone.
TEST_F(Mox5Test, OptionsSwitchedOffAlone)
{
    SmallScene s = SceneWithMesh(manager);
    const V head = Joined({"Media", "Switcher"}, kModels);
    const V all = Joined(head, kTail);
    struct Row
    {
        // An option below 0 switches nothing off and gives the row to compare the others with.
        int option;
        V top;
        const char* bodyType;  // the mesh node's attribute
    };
    // Textures control "Media", gobos "GoboManager", animation "Takes" and global settings the
    // last four blocks. Geometry removes no block but turns the mesh node into a null. Characters
    // and embedded media change nothing at the top level, as the expected list of this scene stays
    // complete.
    const Row rows[] = {
        {-1, all, nullptr},
        {eMoxOptionGeometry, all, "Type: \"Null\""},
        {eMoxOptionTextures, Joined(Joined({"Switcher"}, kModels), kTail), nullptr},
        {eMoxOptionGobos, Joined(Joined(head, kTakes), kSettings), nullptr},
        {eMoxOptionAnimation, Joined(Joined(head, kGobos), kSettings), nullptr},
        {eMoxOptionCharacters, all, nullptr},
        {eMoxOptionGlobalSettings, Joined(Joined(head, kTakes), kGobos), nullptr},
        {eMoxOptionEmbedMedia, all, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option);
        // Made anew for each row, so that an option switched off before does not carry over.
        Options options = NewOptions();
        if (row.option >= 0)
            options->SetOption(row.option, false);
        ASSERT_TRUE(Write5(s.scene, options.get(), 0, "options.mox")) << lastStatus.Buffer();
        EXPECT_EQ(BlockNames(dir.Path("options.mox")), row.top);
        std::string body = Line(AsciiBlock(dir.ReadBytes("options.mox"), {"Model: \"Model::Body\""}), "Type");
        // A node with its mesh has no "Type" line, so a null bodyType stands for the text Line
        // gives for a missing field.
        EXPECT_EQ(body, row.bodyType ? row.bodyType : "(absent)");
    }
}

// Runs the four kinds of options against three places to write to, in both modes, which makes 24
// writes. Besides the result, each run checks which files were touched and what they hold.
TEST_F(Mox5Test, OptionsFileAndResultTable)
{
    SmallScene s = SceneWithMesh(manager);
    enum EOptions { eMox, eMotion, eNull, eOther };
    // With eOwn the writer uses the file it created itself. With eHanded it has such a file too
    // but is given another one to write into. With eNone it has neither.
    enum EFile { eOwn, eHanded, eNone };
    struct Row
    {
        EOptions options;
        EFile file;
        // The options are judged before the file: unsuitable options give 4 even where there is no
        // file, and 2 is left for good options without one.
        int code;  // -1 for success
    };
    const Row rows[] = {
        {eMox, eOwn, -1},    {eMotion, eOwn, -1},    {eNull, eOwn, 4},    {eOther, eOwn, 4},
        {eMox, eHanded, -1}, {eMotion, eHanded, -1}, {eNull, eHanded, 4}, {eOther, eHanded, 4},
        {eMox, eNone, 2},    {eMotion, eNone, 2},    {eNull, eNone, 4},   {eOther, eNone, 4},
    };
    // A base-class object stands for options of another class.
    struct Other : ZuStreamOptions
    {
    };
    int n = 0;
    for (int mode : {0, 1}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(row.options) + " " + std::to_string(row.file));
            std::string own = "own" + std::to_string(n) + ".mox";
            // The counter goes up here, after both names used it, so a run's two files share a
            // number and no run meets the files of an earlier one.
            std::string handed = "handed" + std::to_string(n++) + ".mox";
            ZuMoxWriterMox writer(manager, nullptr);
            writer.SetFileMode(mode);
            if (row.file != eNone) {
                ASSERT_TRUE(writer.FileCreate(dir.Path(own).c_str()));
            }
            // Taken after the file was created, to show later that writing into the handed file
            // leaves it as it was.
            std::string ownBefore = dir.ReadBytes(own);
            IMoxObject* file = nullptr;
            if (row.file == eHanded) {
                file = IMoxObject::Create();
                file->SetOldLayout(true);
                ZuMoxHeaderInfo header;
                ASSERT_TRUE(file->FileCreate(dir.Path(handed).c_str(), mode != 0, false, &header));
                // The handed file already has an open block. What the writer adds has to end up
                // inside it, and the writer must leave closing the block and the file to the
                // caller.
                file->BeginField("Outer");
                file->OpenFieldBlock();
            }
            Options mox = NewOptions();
            ZuStreamOptionsMotion* motion = ZuStreamOptionsMotion::Create();
            Other other;
            // The casts bring the branches to one pointer type, which the conditional operator
            // needs.
            ZuStreamOptions* options = row.options == eMox      ? static_cast<ZuStreamOptions*>(mox.get())
                                       : row.options == eMotion ? static_cast<ZuStreamOptions*>(motion)
                                       : row.options == eOther  ? static_cast<ZuStreamOptions*>(&other)
                                                                : nullptr;
            bool ok = writer.Write(s.scene, options, file);
            EXPECT_EQ(ok, row.code < 0);
            EXPECT_EQ(writer.GetLastErrorCode(), row.code);
            if (row.code >= 0) {
                EXPECT_STREQ(writer.GetLastErrorText(), row.code == 4 ? "Stream options not set" : "File not created");
            }
            // Motion options: no media, geometry nodes as nulls, takes and
            // nothing else after the models.
            V written = row.options == eMotion ? Joined(Joined({"Switcher"}, kModels), kTakes)
                                               : Joined(Joined({"Media", "Switcher"}, kModels), kTail);
            if (file) {
                // The test finishes what it opened, from the inside out: block, field, file,
                // object.
                file->CloseFieldBlock();
                file->EndField();
                file->FileClose();
                file->Destroy();
                // One section in both modes: a handed file gets no summary section from the
                // writer, even when it is binary.
                EXPECT_EQ(SectionCount(dir.Path(handed)), 1);
                EXPECT_EQ(BlockNames(dir.Path(handed)), V{"Outer"});
                EXPECT_EQ(BlockNames(dir.Path(handed), {"Outer:"}), row.code < 0 ? AsWritten(written, mode) : V{});
                // The own file is not touched by a write into another.
                EXPECT_EQ(dir.ReadBytes(own), ownBefore);
            }
            bool ownWritten = row.file == eOwn && row.code < 0;
            if (row.file != eNone) {
                // The own file stays open after Write, whether that succeeded or failed, until the
                // caller closes it.
                EXPECT_TRUE(writer.IsFileOpen());
                EXPECT_TRUE(writer.FileClose());
                if (ownWritten) {
                    EXPECT_EQ(BlockNames(dir.Path(own)), AsWritten(written, mode));
                } else {
                    EXPECT_FALSE(dir.Exists(own)) << "a file never written into is not put in place";
                }
            }
            // The attribute line can be read as text in ascii mode only. Motion options turn the
            // mesh node into a null, just as switching off geometry does.
            if (ownWritten && mode == 0) {
                std::string body = Line(AsciiBlock(dir.ReadBytes(own), {"Model: \"Model::Body\""}), "Type");
                EXPECT_EQ(body, row.options == eMotion ? "Type: \"Null\"" : "(absent)");
            }
            motion->Destroy();
        }
    }
}

TEST_F(Mox5Test, CreateCloseAndSecondWrite)
{
    // A regular file with the name of the folder used next: a path through it cannot be created,
    // whatever rights the test runs with.
    dir.WriteBytes("plain", "x");
    ZuMoxWriterMox writer(manager, nullptr);
    EXPECT_FALSE(writer.FileCreate(dir.Path("plain/scene.mox").c_str()));
    // Either code is accepted, but the text must be neither of the two general ones, so the caller
    // learns something about the cause.
    EXPECT_TRUE(writer.GetLastErrorCode() == 2 || writer.GetLastErrorCode() == 5) << writer.GetLastErrorCode();
    EXPECT_STRNE(writer.GetLastErrorText(), "File not created");
    EXPECT_STRNE(writer.GetLastErrorText(), "Unidentified error");
    // Even after a failed creation the writer counts as open. A write is then refused with code 2,
    // and the writer has to be closed before it counts as not open.
    EXPECT_TRUE(writer.IsFileOpen());
    Options options = NewOptions();
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    EXPECT_FALSE(writer.Write(scene, options.get()));
    EXPECT_EQ(writer.GetLastErrorCode(), 2);
    writer.FileClose();
    EXPECT_FALSE(writer.IsFileOpen());
    // The second close has nothing left to close and fails with code 1.
    EXPECT_FALSE(writer.FileClose());
    EXPECT_EQ(writer.GetLastErrorCode(), 1);
    EXPECT_STREQ(writer.GetLastErrorText(), "File not opened");

    // A second write would put blocks after the last section: refused, the file unchanged.
    ZuMoxWriterMox second(manager, nullptr);
    ASSERT_TRUE(second.FileCreate(dir.Path("once.mox").c_str()));
    ASSERT_TRUE(second.Write(scene, options.get()));
    // Read before the writer is closed, so that the comparison below covers the second write and
    // nothing else.
    std::string bytes = dir.ReadBytes("once.mox");
    EXPECT_FALSE(second.Write(scene, options.get()));
    EXPECT_EQ(second.GetLastErrorCode(), 2);
    EXPECT_EQ(dir.ReadBytes("once.mox"), bytes);
    EXPECT_TRUE(second.FileClose());

    // After error 4 the file waits for a write with proper options.
    ZuMoxWriterMox third(manager, nullptr);
    ASSERT_TRUE(third.FileCreate(dir.Path("later.mox").c_str()));
    EXPECT_FALSE(third.Write(scene, nullptr));
    EXPECT_EQ(third.GetLastErrorCode(), 4);
    EXPECT_TRUE(third.Write(scene, options.get()));
    EXPECT_TRUE(third.FileClose());
    // This writer was never given a mode, and the list for mode 1 is expected: binary is the
    // default.
    EXPECT_EQ(BlockNames(dir.Path("later.mox")), AsWritten(Joined({"Media"}, kTail), 1));
}

TEST_F(Mox5Test, FullDiskNeverReportsSuccess)
{
    // Every block of the layout, a nested pose scene among them.
    SmallScene s = BuildFullScene(manager);
    // Creating the pose returns its index, which is what looks it up here. The node added below
    // goes into the pose's own scene, so that its nested block has a model to write.
    ZuMoxCharacterPose* pose = s.scene->GetCharacterPose(s.scene->CreateCharacterPose("Posed"));
    ASSERT_NE(pose, nullptr);
    Below(manager, pose->GetScene()->GetRootNode(), "Inner", manager->CreateNull());
    Options options = NewOptions();
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // A complete write first: its bytes show where each block starts, and the limits are
        // chosen from them.
        ASSERT_TRUE(Write5(s.scene, options.get(), mode, "full.mox"));
        const std::string bytes = dir.ReadBytes("full.mox");
        const long size = static_cast<long>(bytes.size());
        // A spread over the file, the start of each block kind and the last bytes.
        for (long limit : FullDiskLimits(bytes, 64,
                                         {"Takes", "GoboManager", "CHARACTER", "Constraints", "SceneGenericPersistence",
                                          "PoseScene", "AmbientRenderSettings", "Settings", "Summary"}))
            WriteOnFullDisk<ZuMoxWriterMox>(s.scene, options.get(), mode, limit);
        // The counterpart to the limits above: with 32 bytes to spare beyond the full size, the
        // same write has to succeed.
        FileSizeLimit exact(static_cast<rlim_t>(size + 32));
        EXPECT_TRUE(Write5(s.scene, options.get(), mode, "exact.mox"));
    }
}

TEST_F(Mox5Test, NodeIdentifierAndPasswordTexts)
{
    SmallScene s = BuildSmallScene(manager);
    Options options = NewOptions();
    options->mPasswordProtection = true;
    options->mPassword = "secret";
    ASSERT_TRUE(Write5(s.scene, options.get(), 1, "protected.mox"));
    // The names can be read only with the password. The additional "NodeId" block stands between
    // the five models and the takes.
    EXPECT_EQ(BlockNames(dir.Path("protected.mox"), {}, "secret"),
              AsWritten(Joined(Joined(Joined({"Media", "Switcher"}, V(5, "Model")), {"NodeId"}), kTail), 1));
    EXPECT_TRUE(lastStatus.IsEmpty());
    ASSERT_NE(ReadFile("protected.mox", "secret"), nullptr) << readCode;
    EXPECT_EQ(ReadFile("protected.mox", "wrong"), nullptr);
    // The code tells a wrong password from a damaged or missing file.
    EXPECT_EQ(readCode, ZuMoxIO::ePasswordError);

    // Ascii cannot carry it: a status line, no identifier, and never the password.
    ASSERT_TRUE(Write5(s.scene, options.get(), 0, "ascii.mox"));
    EXPECT_STREQ(lastStatus, "Password protection needs a binary file: the file was written without it.\n");
    EXPECT_EQ(BlockNames(dir.Path("ascii.mox")), Joined(Joined({"Media", "Switcher"}, V(5, "Model")), kTail));
    EXPECT_EQ(dir.ReadBytes("ascii.mox").find("secret"), std::string::npos);
}

TEST_F(Mox5Test, AsciiTextsWithQuotesOrLineEndsFailTheWrite)
{
    // In ascii a text stands between quotes on a single line, so a quote inside it would end it
    // early and a line end would break it in two.
    for (const char* name : {"Bad\"Name", "Two\nLines"}) {
        SCOPED_TRACE(name);
        ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
        Below(manager, scene->GetRootNode(), name, nullptr);
        Options options = NewOptions();
        EXPECT_FALSE(Write5(scene, options.get(), 0, "bad.mox"));
        EXPECT_EQ(lastCode, 5);
        EXPECT_TRUE(lastStatus.IsEmpty());
        // A failed write must not leave a half-written file behind.
        EXPECT_FALSE(dir.Exists("bad.mox"));
        // The same scene can be written in binary mode, and the node is found again under its
        // unchanged name.
        EXPECT_TRUE(Write5(scene, options.get(), 1, "good.mox"));
        ASSERT_NE(ReadFile("good.mox"), nullptr);
        EXPECT_NE(readers.back()->FindNode((std::string("Model::") + name).c_str(), 0), nullptr);
    }
}


TEST_F(Mox5Test, DeepChainIsWrittenWithoutRecursion)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNode* parent = scene->GetRootNode();
    // On a stack of 64 KiB this leaves 65536 / 2000, or less than 33 bytes per level, too little
    // for one call frame each.
    const int depth = 2000;
    // Each new node becomes the parent of the next, so the tree is a single chain and its depth
    // equals its number of nodes.
    for (int i = 0; i < depth; ++i)
        parent = Below(manager, parent, ("N" + std::to_string(i)).c_str(), nullptr);
    Options options = NewOptions();
    // The function for the small stack is a plain pointer with one void argument and cannot
    // capture anything. This struct carries the real closure through that argument.
    struct Call
    {
        std::function<void()> run;
    } call{[&] { lastCode = Write5(scene, options.get(), 1, "deep.mox") ? -1 : lastCode; }};
    // 64 KiB: a frame per level would take the whole stack long before the end.
    ASSERT_TRUE(scenetest::RunOnSmallStack(
        64 * 1024, [](void* data) -> void* { static_cast<Call*>(data)->run(); return nullptr; }, &call));
    // The ASSERT above covers the run on the small stack and not the write itself, whose result
    // comes back through lastCode: -1 for success, otherwise the writer's code.
    EXPECT_EQ(lastCode, -1);
    EXPECT_EQ(BlockNames(dir.Path("deep.mox")), AsWritten(Joined(Joined({"Media"}, V(depth, "Model")), kTail), 1));
}

struct Note
{
    // A copy and not the pointer that was passed in, so a note stays valid after the callback
    // returns.
    std::string text;
    float percent;
};
// The progress callback is a plain function, so the list to fill is reached through this global.
// It points to a local vector during an export and is null otherwise, which makes Record do
// nothing.
std::vector<Note>* g_notes = nullptr;

void Record(int, const char* text, float percent)
{
    // Steps that send no text are noted as "(none)", so they can be told apart from a step with a
    // text.
    if (g_notes)
        g_notes->push_back(Note{text ? text : "(none)", percent});
}

TEST_F(Mox5Test, ProgressThroughTheExporter)
{
    ZuMoxSceneContainer* rootOnly = manager->CreateSceneContainer();
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNode* a = Below(manager, scene->GetRootNode(), "A", nullptr);
    Below(manager, a, "B", nullptr);
    Below(manager, scene->GetRootNode(), "C", nullptr);
    ZuMoxExporter* exporter = manager->CreateExporter();
    struct Row
    {
        ZuMoxSceneContainer* scene;
        std::vector<float> percents;
    };
    // Three nodes make four steps: 0 at the start and then a third more after each node. The root
    // is not counted, so a scene of its root alone sends a single 0.
    const Row rows[] = {{rootOnly, {0.0f}}, {scene, {0.0f, 100.0f / 3, 200.0f / 3, 100.0f}}};
    for (int kind : {3, 4}) {
        for (const Row& row : rows) {
            ASSERT_TRUE(exporter->Initialize(dir.Path("progress.mox").c_str()));
            exporter->SetFileKind(kind);
            Options options = NewOptions();
            options->mProgress = &Record;
            std::vector<Note> notes;
            g_notes = &notes;
            EXPECT_TRUE(exporter->Export(row.scene, options.get()));
            // Cleared before the vector goes out of scope, so that no later callback writes into a
            // dead object.
            g_notes = nullptr;
            // One note more than there are percentages: the first carries the text "Storing
            // models", and the steps follow from index 1 on.
            ASSERT_EQ(notes.size(), row.percents.size() + 1);
            EXPECT_EQ(notes[0].text, "Storing models");
            for (std::size_t i = 0; i < row.percents.size(); ++i) {
                EXPECT_EQ(notes[i + 1].text, "(none)");
                // The thirds are rounded, so they are compared with a small tolerance and not for
                // exact equality.
                EXPECT_FLOAT_EQ(notes[i + 1].percent, row.percents[i]) << i;
            }
            EXPECT_NE(ReadFile("progress.mox"), nullptr) << kind;
        }
    }
}

// A take over a scene of its root alone counts nothing: its steps send 0,
// in both layouts.
TEST_F(Mox5Test, TakeProgressOverNothingSendsZero)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    scene->AddTakeToAll("Take 001");
    ZuMoxExporter* exporter = manager->CreateExporter();
    for (int kind : {0, 1, 3, 4}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(exporter->Initialize(dir.Path("progress.mox").c_str()));
        exporter->SetFileKind(kind);
        Options options = NewOptions();
        options->mProgress = &Record;
        std::vector<Note> notes;
        g_notes = &notes;
        EXPECT_TRUE(exporter->Export(scene, options.get()));
        g_notes = nullptr;
        // Without this flag the test would also pass if no note came at all, as the loop below
        // would have nothing to check.
        bool sawTake = false;
        for (const Note& note : notes) {
            sawTake = sawTake || note.text == "Storing take Take 001";
            // Exact equality is right here. A percentage divided by a count of zero would give
            // NaN, which equals nothing, and the check would fail.
            EXPECT_EQ(note.percent, 0.0f) << note.text;
        }
        EXPECT_TRUE(sawTake);
    }
}

}  // namespace
}  // namespace mox5test

/*
 * Runs ZuMoxExporter against fake writers and checks what it reports, then tests two helpers of
 * the ZuMoxWriter base. A test sets the wanted outcome in g_writer, calls the exporter, and
 * compares the error, text and status it gives back with what the fake writer noted in the same
 * struct. The fixture puts the fakes into factory slots 0 and 3, empties slot 5, and restores the
 * old factories afterwards. Since g_writer is shared by the whole file, it is reset before a test
 * and also counts living writers, so one the exporter fails to free makes the test fail.
 */
#include "io/ZuMoxExporter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../scene/NodeFixture.h"
#include "MoxReaderFixture.h"
#include "io/IZuMoxFileObjectWriter.h"
#include "io/ZuMoxKindRegistry.h"
#include "io/ZuMoxWriter.h"
#include "io/ZuStreamOptionsBase.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneInfo.h"

namespace {

using namespace moxtest;
namespace fmt = moxsdk_2005_08_beta1;
using fmt::ZuMoxExporter;
using fmt::ZuMoxIO;
using fmt::ZuMoxWriter;

// ---------------------------------------------------------------------------
// Recording writers

struct WriterScript
{
    // When false, FileCreate fails and leaves createCode with a fixed text as the writer's error.
    bool createOk = true;
    int createCode = 2;
    bool writeOk = true;
    // Write pairs code 3 with "Out of disk space" and other codes with "writer's own text", so a
    // test can see which text came through.
    int writeCode = 3;
    int writes = 0;
    // Raised by the writer's constructor and lowered by its destructor; 0 after a call means the
    // exporter holds no writer.
    int alive = 0;
    // Noted inside Write because it cannot be checked later: GetCurrentOptions is null again once
    // Export has returned.
    bool currentDuringWrite = false;
    bool passwordProtection = false;
    std::string password;
    // Indexed by option number, as seen in the latest Write that got mox options; empty before
    // that.
    std::vector<bool> options;
    // Kept for comparing addresses with the options a test passed in.
    ZuStreamOptions* written = nullptr;
    std::string createdName;
    // The exporter under test, set by the fixture; while it is null, currentDuringWrite stays
    // false.
    ZuMoxIO* io = nullptr;
};
WriterScript g_writer;

class RecordingWriter : public ZuMoxWriter
{
public:
    explicit RecordingWriter(ZuMoxSdkManager* manager) : ZuMoxWriter(manager) { ++g_writer.alive; }
    ~RecordingWriter() override { --g_writer.alive; }
    bool FileCreate(const char* name) override
    {
        // Noted before success or failure is decided, so an empty createdName means FileCreate was
        // not reached at all.
        g_writer.createdName = name;
        if (!g_writer.createOk)
            m_error.SetCodeAndText(g_writer.createCode, "writer's own text");
        return g_writer.createOk;
    }
    bool FileClose() override { return true; }
    bool IsFileOpen() override { return true; }
    // Makes a new object per call; the tests that ask for one through the exporter free it with
    // DestroyStreamOptions.
    ZuStreamOptions* GetWriteOptions() override { return ZuStreamOptionsMox::Create(); }
    bool Write(ZuMoxSceneContainer*, ZuStreamOptions* options) override
    {
        ++g_writer.writes;
        g_writer.written = options;
        g_writer.currentDuringWrite = g_writer.io && g_writer.io->GetCurrentOptions() == options;
        // The cast below is valid only for mox options, so the class is checked first and other
        // options leave the recorded values as they were.
        if (options && options->IsA(ZuStreamOptionsMox::ClassId())) {
            auto* mox = static_cast<ZuStreamOptionsMox*>(options);
            g_writer.passwordProtection = mox->mPasswordProtection;
            // A std::string cannot be assigned a null pointer, so a null Buffer() is recorded as
            // an empty password.
            g_writer.password = mox->mPassword.Buffer() ? mox->mPassword.Buffer() : "";
            // Without the clear, a second Write would append its values and options[12] would
            // still show the first export.
            g_writer.options.clear();
            for (int i = 0; i < fmt::eMoxOptionCount; ++i)
                g_writer.options.push_back(mox->GetOption(i));
        }
        // Set on failure as well. The exporter is asked for this text after the writer is gone, so
        // it has to keep its own copy.
        m_statusText = "written";
        if (!g_writer.writeOk)
            m_error.SetCodeAndText(g_writer.writeCode, g_writer.writeCode == 3 ? "Out of disk space" : "writer's own text");
        return g_writer.writeOk;
    }
};

// Adds the file-object interface on top of the recording. FileObjectForms needs both kinds of
// writer: this one to succeed, and a bare RecordingWriter to be refused.
class FileObjectWriter : public RecordingWriter, public fmt::IZuMoxFileObjectWriter
{
public:
    using RecordingWriter::RecordingWriter;
    using RecordingWriter::GetWriteOptions;
    using RecordingWriter::Write;
    // Declaring this form hides the base's form without arguments, which is why the using
    // declarations above bring the base overloads back.
    ZuStreamOptions* GetWriteOptions(IMoxObject*) override { return ZuStreamOptionsMox::Create(); }
    bool Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options, IMoxObject*) override
    {
        // Picks the two-argument form of the base, so a write to a file object is counted and
        // recorded in the same way as a write by name.
        return Write(scene, options);
    }
};

class ExporterTest : public ReaderTest
{
protected:
    // The manager belongs to the ReaderTest base, which is complete before this initializer runs.
    ExporterTest() : exporter(manager->CreateExporter())
    {
        // The reset has to come before io is set, since assigning a new script sets io to null.
        g_writer = WriterScript();
        g_writer.io = exporter;
        m_old0 = fmt::ZuSetWriterFactory(
            0, [](ZuMoxSdkManager* m, ZuMoxExporter*) -> ZuMoxWriter* { return new RecordingWriter(m); });
        m_old3 = fmt::ZuSetWriterFactory(
            3, [](ZuMoxSdkManager* m, ZuMoxExporter*) -> ZuMoxWriter* { return new FileObjectWriter(m); });
        // An empty slot stands for a file kind that has no writer.
        m_old5 = fmt::ZuSetWriterFactory(5, nullptr);
        // Gives each test a name to write to and the default flags; tests that need other values
        // call Initialize again.
        exporter->Initialize(dir.Path("out.mox").c_str());
    }
    ~ExporterTest() override
    {
        // The slots are set without naming a manager or an exporter, so fakes left in them would
        // reach later tests.
        fmt::ZuSetWriterFactory(0, m_old0);
        fmt::ZuSetWriterFactory(3, m_old3);
        fmt::ZuSetWriterFactory(5, m_old5);
        // Runs after the test body, when writers local to a test are already destroyed, so a count
        // above 0 points to one still held by the exporter.
        EXPECT_EQ(g_writer.alive, 0);
    }
    ZuMoxExporter* exporter;
    fmt::ZuWriterFactory m_old0, m_old3, m_old5;
};

// ---------------------------------------------------------------------------
// Tables and flags

TEST(ExporterTables, KindRowsAndEmptyTextOutside)
{
    const char* rows[][2] = {
        {"mox", "MOX binary (*.mox)"},          {"mox", "MOX ascii (*.mox)"},
        {"mox", "MOX encrypted (*.mox)"},       {"mox", "MOX 5.0 binary (*.mox)"},
        {"mox", "MOX 5.0 ascii (*.mox)"},       {"dxf", "Autocad DXF (*.dxf)"},
        {"3ds", "3D Studio 3DS (*.3ds)"},       {"obj", "Norel OBJ (*.obj)"},
        {"bvh", "Biovision (*.bvh)"},           {"htr", "Motion Analysis HTR (*.htr)"},
        {"trc", "Motion Analysis TRC (*.trc)"}, {"asf", "Acclaim ASF (*.asf)"},
        {"amc", "Acclaim AMC (*.amc)"},         {"c3d", "Vicon C3D (*.c3d)"},
        {"aoa", "Adaptive Optics AOA (*.aoa)"}, {"mcd", "Superfluo MCD (*.mcd)"},
        {"vpm", "Puppeteer VPM (*.vpm)"},       {"mov", "Wavefront MOV (*.mov)"},
        {"brd", "Ascension BRD (*.brd)"},
    };
    // Ties the table to the loop below: a row added or dropped here must change the 19 as well.
    ASSERT_EQ(std::size(rows), 19u);
    for (int kind = 0; kind < 19; ++kind) {
        EXPECT_STREQ(ZuMoxExporter::GetFileExtension(kind), rows[kind][0]) << kind;
        EXPECT_STREQ(ZuMoxExporter::GetFileFormatDescription(kind), rows[kind][1]) << kind;
    }
    // One below the range, one past its end and one far beyond it. The result must be an empty
    // string, since EXPECT_STREQ does not take null as equal to "".
    for (int kind : {-1, 19, 1 << 30}) {
        EXPECT_STREQ(ZuMoxExporter::GetFileExtension(kind), "");
        EXPECT_STREQ(ZuMoxExporter::GetFileFormatDescription(kind), "");
    }
}

TEST_F(ExporterTest, BinaryKindsAndFlagsToOptions)
{
    struct Case
    {
        int kind;
        bool binary;
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, true}, {4, false}, {5, false}, {-1, false}, {40, false}};
    // Kinds outside the table, -1 and 40, are stored and returned unchanged and simply count as
    // not binary.
    for (const Case& c : cases) {
        exporter->SetFileKind(c.kind);
        EXPECT_EQ(exporter->GetFileKind(), c.kind);
        EXPECT_EQ(exporter->IsBinary(), c.binary) << c.kind;
    }
    // The kind is 40 here, so SetBinary replaces whatever was set: false gives kind 1 and true
    // gives kind 0.
    exporter->SetBinary(false);
    EXPECT_EQ(exporter->GetFileKind(), 1);
    exporter->SetBinary(true);
    EXPECT_EQ(exporter->GetFileKind(), 0);

    // After Initialize the flags are on, except for position 3, the one that leads to password
    // protection.
    for (int position = 0; position < 11; ++position)
        EXPECT_EQ(exporter->GetOptionFlag(position), position != 3);
    // Positions outside 0 to 10 are ignored when set and read as false, even though true was just
    // passed.
    exporter->SetOptionFlag(-1, true);
    exporter->SetOptionFlag(11, true);
    EXPECT_FALSE(exporter->GetOptionFlag(-1));
    EXPECT_FALSE(exporter->GetOptionFlag(11));

    // Maps a flag position to its option number. They agree except at position 3, which drives
    // option 12, so option 3 is not reached by a flag.
    const int option[11] = {0, 1, 2, 12, 4, 5, 6, 7, 8, 9, 10};
    // A round turns off one position and leaves the other ten on, so two swapped positions would
    // show up. With position 3 off, option 12 must be false and options 0 to 2 and 4 to 10 true.
    for (int position = 0; position < 11; ++position) {
        SCOPED_TRACE(position);
        for (int i = 0; i < 11; ++i)
            exporter->SetOptionFlag(i, i != position);
        Options options = NewOptions();
        exporter->FillStreamOptions(*options);
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(options->GetOption(option[i]), i != position) << "option " << option[i];
        // Untouched by the flags: the media and constraints switches keep the
        // defaults of a reset; the time warps are off after a reset.
        EXPECT_TRUE(options->GetOption(3));
        EXPECT_TRUE(options->GetOption(13));
        EXPECT_FALSE(options->GetOption(11));
    }
    // The last round, for position 10, left flag 3 on, so reading false afterwards proves that
    // Initialize restores the defaults.
    exporter->Initialize("again.mox");
    EXPECT_FALSE(exporter->GetOptionFlag(3));
    EXPECT_TRUE(exporter->GetOptionFlag(0));
}

// ---------------------------------------------------------------------------
// Exports

TEST_F(ExporterTest, ExportWithoutOptionsPassesFlagsAndPassword)
{
    exporter->SetFileKind(0);
    EXPECT_TRUE(exporter->Export(scene)) << exporter->GetLastErrorText();
    EXPECT_EQ(g_writer.writes, 1);
    EXPECT_TRUE(g_writer.currentDuringWrite);
    // The options made for this export are current only while it runs.
    EXPECT_EQ(exporter->GetCurrentOptions(), nullptr);
    EXPECT_FALSE(g_writer.passwordProtection);
    EXPECT_FALSE(g_writer.options[12]);
    // The writer gets the name from Initialize unchanged.
    EXPECT_EQ(g_writer.createdName, dir.Path("out.mox"));
    ZuString status;
    exporter->GetStatusText(status);
    EXPECT_STREQ(status, "written");
    EXPECT_EQ(g_writer.alive, 0);

    // The password needs flag 3 as well: the export above ran with the flag off and reached the
    // writer without protection.
    exporter->SetPassword("secret");
    exporter->SetOptionFlag(3, true);
    exporter->SetOptionFlag(0, false);
    EXPECT_TRUE(exporter->Export(scene));
    EXPECT_TRUE(g_writer.passwordProtection);
    EXPECT_EQ(g_writer.password, "secret");
    EXPECT_TRUE(g_writer.options[12]);
    EXPECT_FALSE(g_writer.options[0]);
    EXPECT_EQ(g_writer.alive, 0);

    // The scene info made for each write is given back.
    fmt::ZuMoxSceneInfo* info = manager->CreateSceneInfo();
    info->mTitle = "Exported";
    scene->SetSceneInfo(info);
    // Counted after the test's own scene info exists, so two exports must leave the number exactly
    // where it is.
    int infos = manager->GetSceneInfoCount();
    EXPECT_TRUE(exporter->Export(scene));
    EXPECT_TRUE(exporter->Export(scene));
    EXPECT_EQ(manager->GetSceneInfoCount(), infos);

    // Caller options: used as they are.
    Options options = NewOptions();
    EXPECT_TRUE(exporter->Export(scene, options.get()));
    // The same object reaches the writer, not a copy filled from the flags.
    EXPECT_EQ(g_writer.written, options.get());

    // Each writer code in the exporter's table; "Out of disk space" only for a full disk.
    struct Case
    {
        // The code the fake writer leaves behind, and below it the exporter code and text a caller
        // must see. Writer code 3, for example, comes out as eOutOfDiskSpace.
        int writerCode;
        int code;
        const char* text;
    } cases[] = {{3, ZuMoxIO::eOutOfDiskSpace, "Out of disk space"},
                 {0, ZuMoxIO::eFileCorrupted, "writer's own text"},
                 {1, ZuMoxIO::eFileNotOpened, "writer's own text"},
                 {2, ZuMoxIO::eFileNotCreated, "writer's own text"},
                 {4, ZuMoxIO::eStreamOptionsNotSet, "writer's own text"},
                 {5, ZuMoxIO::eUnidentifiedError, "writer's own text"}};
    g_writer.writeOk = false;
    for (const Case& c : cases) {
        g_writer.writeCode = c.writerCode;
        // Passes no options, so the exporter also has its own options to deal with on the failing
        // path.
        EXPECT_FALSE(exporter->Export(scene));
        EXPECT_EQ(exporter->GetLastErrorCode(), c.code);
        EXPECT_STREQ(exporter->GetLastErrorText(), c.text);
        EXPECT_EQ(g_writer.alive, 0);
    }
}

TEST_F(ExporterTest, FileCreateCodesAndExportEndingWithFileNotCreated)
{
    struct Case
    {
        // Writer codes 1 and 5 both come out of FileCreate as 7, while 0, 2 and 3 have results of
        // their own.
        int writerCode;
        int code;
    } cases[] = {{0, 0}, {2, 4}, {1, 7}, {3, 5}, {5, 7}};
    exporter->SetFileKind(0);
    g_writer.createOk = false;
    for (const Case& c : cases) {
        g_writer.createCode = c.writerCode;
        // Called directly, FileCreate keeps the writer's text whatever the code.
        EXPECT_FALSE(exporter->FileCreate());
        EXPECT_EQ(exporter->GetLastErrorCode(), c.code);
        EXPECT_STREQ(exporter->GetLastErrorText(), "writer's own text");
        EXPECT_EQ(g_writer.alive, 0);
        // A disk too full for the first bytes keeps saying so.
        EXPECT_FALSE(exporter->Export(scene));
        // Export replaces the detail with a general error, except for a full disk. Writer code 2
        // gives 4 and the writer's text above but eFileNotCreated and "File not created" here;
        // writer code 3 keeps its meaning and its text.
        EXPECT_EQ(exporter->GetLastErrorCode(), c.code == 5 ? ZuMoxIO::eOutOfDiskSpace : ZuMoxIO::eFileNotCreated);
        EXPECT_STREQ(exporter->GetLastErrorText(), c.code == 5 ? "writer's own text" : "File not created");
    }
    // A failed create must end the export before Write is called.
    EXPECT_EQ(g_writer.writes, 0);

    exporter->Initialize("");
    // Creation would succeed again, so the failure below can come only from the empty name.
    g_writer.createOk = true;
    EXPECT_FALSE(exporter->FileCreate());
    EXPECT_EQ(exporter->GetLastErrorCode(), ZuMoxIO::eUninitializedFilename);
}

TEST_F(ExporterTest, KindsWithoutWritersMakeNoFile)
{
    exporter->Initialize(dir.Path("out.dxf").c_str());
    exporter->SetFileKind(5);
    // With no options passed, the exporter needs a writer to make them, so an empty slot shows up
    // as missing options and not as a missing file.
    EXPECT_FALSE(exporter->Export(scene));
    EXPECT_EQ(exporter->GetLastErrorCode(), ZuMoxIO::eStreamOptionsNotSet);
    EXPECT_STREQ(exporter->GetLastErrorText(), "Stream options not set");
    Options options = NewOptions();
    // Caller options remove that first obstacle, and the lack of a writer is then reported as
    // eFileNotCreated. Kinds 19 and -1 lie outside the table of kinds.
    for (int kind : {5, 1, 19, -1}) {
        SCOPED_TRACE(kind);
        exporter->SetFileKind(kind);
        EXPECT_FALSE(exporter->Export(scene, options.get()));
        EXPECT_EQ(exporter->GetLastErrorCode(), ZuMoxIO::eFileNotCreated);
        EXPECT_EQ(exporter->GetExportOptions(), nullptr);
        EXPECT_EQ(exporter->GetLastErrorCode(), ZuMoxIO::eFileNotCreated);
        EXPECT_FALSE(exporter->FileCreate());
        EXPECT_EQ(exporter->GetLastErrorCode(), ZuMoxIO::eFileNotCreated);
    }
    EXPECT_FALSE(dir.Exists("out.dxf"));
    // Confirms that no fake writer was asked to create a file in any of the calls above.
    EXPECT_EQ(g_writer.createdName, "");

    exporter->SetFileKind(0);
    ZuStreamOptions* made = exporter->GetExportOptions();
    ASSERT_NE(made, nullptr);
    ZuMoxExporter::DestroyStreamOptions(made);
    // Null must be accepted here, as with delete.
    ZuMoxExporter::DestroyStreamOptions(nullptr);
    // The writer stays in its slot until the next Initialize.
    EXPECT_EQ(g_writer.alive, 1);
    // Also needed by the fixture, whose destructor expects no living writer.
    exporter->Initialize("next.mox");
    EXPECT_EQ(g_writer.alive, 0);
}

TEST_F(ExporterTest, FileObjectForms)
{
    Options options = NewOptions();
    // The cast selects the file-object overload; the other GetExportOptions takes no argument.
    EXPECT_EQ(exporter->GetExportOptions(static_cast<IMoxObject*>(nullptr)), nullptr);
    EXPECT_EQ(exporter->GetLastErrorCode(), ZuMoxIO::eFileNotCreated);
    // Missing options are reported before the missing file object: only when options are given, as
    // in the next call, does the null file become the error.
    EXPECT_FALSE(exporter->Export(scene, nullptr, nullptr));
    EXPECT_EQ(exporter->GetLastErrorCode(), ZuMoxIO::eStreamOptionsNotSet);
    EXPECT_FALSE(exporter->Export(scene, options.get(), nullptr));
    EXPECT_EQ(exporter->GetLastErrorCode(), ZuMoxIO::eFileNotCreated);

    IMoxObject* file = IMoxObject::Create();
    ASSERT_NE(file, nullptr);
    ZuStreamOptions* made = exporter->GetExportOptions(file);
    EXPECT_NE(made, nullptr);
    ZuMoxExporter::DestroyStreamOptions(made);
    EXPECT_TRUE(exporter->Export(scene, options.get(), file));
    EXPECT_TRUE(g_writer.currentDuringWrite);
    g_writer.writeOk = false;
    EXPECT_FALSE(exporter->Export(scene, options.get(), file));
    EXPECT_EQ(exporter->GetLastErrorCode(), ZuMoxIO::eOutOfDiskSpace);

    // A kind-3 writer without the file-object side.
    fmt::ZuSetWriterFactory(
        3, [](ZuMoxSdkManager* m, ZuMoxExporter*) -> ZuMoxWriter* { return new RecordingWriter(m); });
    EXPECT_EQ(exporter->GetExportOptions(file), nullptr);
    EXPECT_EQ(exporter->GetLastErrorCode(), ZuMoxIO::eFileNotCreated);
    EXPECT_FALSE(exporter->Export(scene, options.get(), file));
    EXPECT_EQ(exporter->GetLastErrorCode(), ZuMoxIO::eFileNotCreated);
    // The test created the file object and destroys it; the exporter uses it only during the
    // calls.
    file->Destroy();
}

TEST_F(ExporterTest, ManagerListsAndRefusesExporters)
{
    ZuMoxExporter* second = manager->CreateExporter();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(manager->DestroyExporter(second));
    // Built on the stack and not by CreateExporter, so the manager does not list it and must
    // refuse to destroy it.
    ZuMoxExporter stray(manager);
    EXPECT_FALSE(manager->DestroyExporter(&stray));
}

// ---------------------------------------------------------------------------
// The writer base

class PlainWriter : public RecordingWriter
{
public:
    using RecordingWriter::RecordingWriter;
};

TEST_F(ExporterTest, FindRootNodeCases)
{
    // Made directly, without a factory, and destroyed when the body ends, before the fixture
    // checks the count.
    PlainWriter writer(manager);
    // A new writer has no error, which is shown as -1, since 0 is a code that writers do report.
    EXPECT_EQ(writer.GetLastErrorCode(), -1);
    // Starts as "x" to prove that an empty status overwrites the string.
    ZuString status("x");
    writer.GetStatusText(status);
    EXPECT_STREQ(status, "");
    EXPECT_EQ(writer.FindRootNode(nullptr), nullptr);

    ZuMoxNode* root = scene->GetRootNode();
    ZuMoxNode* a = manager->CreateNode("A");
    ZuMoxNode* b = manager->CreateNode("B");
    ZuMoxNode* c = manager->CreateNode("C");
    ZuMoxNode* d = manager->CreateNode("D");
    // Builds root > A > B with C and D under B: a single line down to B, then a fork.
    ASSERT_TRUE(root->AddChild(a) && a->AddChild(b) && b->AddChild(c) && b->AddChild(d));
    // No node is marked yet, so the walk finds nothing.
    EXPECT_EQ(writer.FindRootNode(scene), nullptr);
    b->SetRootMark(true, false);
    // B is found although it has two children: the mark is tested before the fork ends the walk.
    EXPECT_EQ(writer.FindRootNode(scene), b);
    // Below a fork the search stops.
    b->SetRootMark(false, false);
    c->SetRootMark(true, false);
    EXPECT_EQ(writer.FindRootNode(scene), nullptr);
    ZuMoxNode* e = manager->CreateNode("E");
    // With E beside A the root itself forks, so the marked B is no longer reached.
    ASSERT_TRUE(root->AddChild(e));
    b->SetRootMark(true, false);
    EXPECT_EQ(writer.FindRootNode(scene), nullptr);
}

TEST_F(ExporterTest, SpacesInNodeNamesInDepthFirstOrder)
{
    PlainWriter writer(manager);
    ZuMoxNode* top = manager->CreateNode("Top");
    ZuMoxNode* first = manager->CreateNode("First");
    ZuMoxNode* deep = manager->CreateNode("Deep\tName");
    ZuMoxNode* second = manager->CreateNode("Second Name");
    ASSERT_TRUE(top->AddChild(first) && first->AddChild(deep) && top->AddChild(second));
    ZuString message("start");
    EXPECT_FALSE(writer.CheckSpaceInNodeName(top, message));
    // Found names are appended to the text already in the message, one per line, parents before
    // children. GetName is used on both sides because the stored form of "Deep\tName" may differ
    // from the one passed in.
    EXPECT_EQ(std::string(message.Buffer()), std::string("start\n    ") + deep->GetName() + "\n    " + second->GetName());
    ZuString below;
    // Starting lower limits the check to that branch, so "Second Name" is left out.
    EXPECT_FALSE(writer.CheckSpaceInNodeName(first, below));
    EXPECT_EQ(std::string(below.Buffer()), std::string("\n    ") + deep->GetName());
    ZuString none;
    ZuMoxNode* alone = manager->CreateNode("Alone");
    EXPECT_TRUE(writer.CheckSpaceInNodeName(alone, none));
    // A null node counts as having no spaces, and the message is left untouched.
    EXPECT_TRUE(writer.CheckSpaceInNodeName(nullptr, none));
    EXPECT_STREQ(none, "");
}

// Bundles the arguments and the results of the check, since the function run on the small stack
// takes a single void pointer.
struct DeepCheck
{
    ZuMoxWriter* writer;
    ZuMoxNode* top;
    ZuString message;
    bool result = true;
};

void* CheckDeepChain(void* data)
{
    auto* check = static_cast<DeepCheck*>(data);
    // Only stores the outcome; the test looks at it after the small stack is done.
    check->result = check->writer->CheckSpaceInNodeName(check->top, check->message);
    return nullptr;
}

TEST_F(ExporterTest, SpaceCheckOfADeepChainOnASmallStack)
{
    PlainWriter writer(manager);
    // Deep enough that a recursion per level overflows 64 KB.
    const int depth = 5000;
    ZuMoxNode* top = manager->CreateNode("Link0");
    ZuMoxNode* node = top;
    for (int i = 1; i < depth; ++i) {
        // Only the last name, "Last 4999", has a space, so the right message proves that the whole
        // chain was walked.
        std::string name = (i == depth - 1 ? "Last " : "Link") + std::to_string(i);
        ZuMoxNode* child = manager->CreateNode(name.c_str());
        ASSERT_TRUE(node->AddChild(child));
        node = child;
    }
    DeepCheck check{&writer, top, ZuString(), true};
    // Tells whether the run itself worked; the answer of the check is in check.result, which must
    // be false here.
    EXPECT_TRUE(scenetest::RunOnSmallStack(64 * 1024, CheckDeepChain, &check));
    EXPECT_FALSE(check.result);
    EXPECT_EQ(std::string(check.message.Buffer()), std::string("\n    ") + node->GetName());
}

}  // namespace

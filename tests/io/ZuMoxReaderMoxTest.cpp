/*
 * Drives the scene file reader through whole files and checks what it returns, reports and leaves
 * on disk. Most tests fill in a SceneRecipe, have it written into a temporary directory and open
 * the result with a LoggingReader, which records the steps of a read in calls and lets a test
 * plant nodes or failures in them. Control then follows the reader's own order: open, ask for the
 * options from a Summary or by a scan, read the scene, close. The write-back tests compare the
 * file's bytes before and after, since a failed or refused write must change nothing. The last
 * tests decode the binary records by hand, so the Summary's layout is checked without the reader's
 * own parsing.
 */
#include "io/ZuMoxReaderMox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "MoxReaderFixture.h"
#include "io/ZuStreamOptionsMotion.h"
#include "objects/ZuMoxObjectManager.h"
#include "rigging/ZuMoxCamera.h"
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxGlobalCameraSettings.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSceneInfo.h"
#include "scene/ZuMoxThumbnail.h"

namespace {

using namespace moxtest;
namespace fmt = moxsdk_2005_08_beta1;

// ---------------------------------------------------------------------------
// Opening, closing and the small queries

TEST_F(ReaderTest, OpenReportsTheEncodingVersionAndCameraResolution)
{
    // The byte order does not show in the encoding code: both binary forms report 1, ascii 0 and
    // encrypted 2.
    struct Case
    {
        const char* label;
        Encoding encoding;
        bool encrypted;
        bool resolution;
        int encodingCode;
    } cases[] = {
        {"binary", Encoding::BinaryLittle, false, true, 1},
        {"big-endian", Encoding::BinaryBig, false, false, 1},
        {"ascii", Encoding::Ascii, false, true, 0},
        {"encrypted", Encoding::BinaryLittle, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SceneRecipe recipe;
        recipe.encoding = c.encoding;
        recipe.encrypted = c.encrypted;
        recipe.cameraResolution = c.resolution;
        std::unique_ptr<LoggingReader> reader = Opened(Write(recipe));
        EXPECT_TRUE(reader->IsFileOpen());
        EXPECT_EQ(reader->GetFileEncoding(), c.encodingCode);
        int major = 0, minor = 0, revision = 0;
        reader->GetFileVersion(major, minor, revision);
        // The three parts fold into one number, so 6.0.0 gives 6 * 1000 + 0 * 100 + 0 = 6000.
        EXPECT_EQ(major * 1000 + minor * 100 + revision, 6000);
        // These start values are ones the reader would not produce, so finding them again below
        // proves that a file without a resolution leaves the caller's variables alone.
        ZuString camera("untouched"), mode("untouched");
        double width = -1, height = -1;
        EXPECT_EQ(reader->GetCurrentCameraResolution(camera, mode, width, height), c.resolution);
        if (c.resolution) {
            EXPECT_STREQ(camera, "Producer Perspective");
            EXPECT_STREQ(mode, "Custom");
            EXPECT_EQ(width, 640);
            EXPECT_EQ(height, 480);
        } else {
            EXPECT_STREQ(camera, "untouched");
            EXPECT_EQ(width, -1);
        }
        EXPECT_TRUE(reader->FileClose());
        EXPECT_FALSE(reader->IsFileOpen());
        // Closing twice.
        EXPECT_FALSE(reader->FileClose());
        // The second close both returns false and sets the error, the same code and text that a
        // read without an open file gives.
        EXPECT_EQ(reader->GetErrorCode(), ZuMoxReader::eFileNotOpened);
        EXPECT_STREQ(reader->GetErrorText(), "File not opened");
    }
}

TEST_F(ReaderTest, OpenFailuresPassTheFieldFileCodeAndText)
{
    SceneRecipe recipe;
    std::string good = WriteSceneFile(dir, recipe);
    // WriteSceneFile hands back the file's bytes, not its path, so the version can be changed in
    // them before they go to disk under another name.
    std::string tooNew = WithVersion(good, 7000);
    dir.WriteBytes("new.mox", tooNew);
    dir.WriteBytes("bad.mox", "this is no scene file at all");
    // Paths read as the user gave them, with this system's separators.
    struct Case
    {
        const char* name;
        int code;
        std::string text;
    } cases[] = {
        {"missing.mox", ZuMoxReader::eFileNotOpened, "Unable to open file " + dir.Path("missing.mox")},
        {"bad.mox", ZuMoxReader::eFileCorrupted, "File is corrupted " + dir.Path("bad.mox")},
        {"new.mox", ZuMoxReader::eFileVersionNotSupportedYet,
         "MOX file version 7.0.0 is not supported in this product"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh reader for each file, so an error code cannot be left over from the case before.
        LoggingReader reader(manager);
        EXPECT_FALSE(reader.FileOpen(dir.Path(c.name).c_str()));
        EXPECT_EQ(reader.GetErrorCode(), c.code);
        EXPECT_EQ(reader.GetErrorText(), c.text);
    }
    // The refused file still tells its version.
    LoggingReader reader(manager);
    EXPECT_FALSE(reader.FileOpen(dir.Path("new.mox").c_str()));
    int major = 0, minor = 0, revision = 0;
    reader.GetFileVersion(major, minor, revision);
    EXPECT_EQ(major, 7);
    LoggingReader none(manager);
    // A null path is refused with the same code as a missing file.
    EXPECT_FALSE(none.FileOpen(nullptr));
    EXPECT_EQ(none.GetErrorCode(), ZuMoxReader::eFileNotOpened);
}

// ---------------------------------------------------------------------------
// Ascii files cut short

// A version 5 scene in ascii: models with points, polygons and texts, and takes.
SceneRecipe CutVersion5Scene()
{
    SceneRecipe recipe;
    // Ascii is what makes the cuts meaningful: StopsInsideAField judges a prefix by its
    // indentation, braces, commas and quotes, which a binary file does not have.
    recipe.encoding = Encoding::Ascii;
    recipe.version = 5800;
    recipe.oldLayout = true;
    recipe.definitions = false;
    recipe.models = {"Model::Cube", "Model::Lamp post"};
    // Twelve coordinates from -3 to 10.75 in steps of 1.25, then two index lists, give each model
    // fields with many values, so that there are more places to cut inside a field.
    recipe.modelBody = [](ZuMox& mox) {
        mox.WriteStringField("Culling", "CullingOff");
        mox.BeginField("Vertices");
        for (int i = 0; i < 12; ++i)
            mox.WriteValueDouble(i * 1.25 - 3);
        mox.EndField();
        mox.BeginField("PolygonVertexIndex");
        for (int v : {0, 1, -3, 1, 2, -4})
            mox.WriteValueInt(v);
        mox.EndField();
    };
    recipe.takes.present = true;
    recipe.takes.current = "Walk";
    // The take's description and its times are the texts that the cut test searches for, "slow and
    // 46186, so changing them here means changing them there.
    recipe.takes.takes = {InlineTake("Walk", "slow walk", 0, 46186158000, 0, 46186158000)};
    return recipe;
}

// Whether the first bytes of a text the writer laid out stop inside a field:
// inside a block (its lines are indented), after an opening brace or a
// comma, or inside a quoted text. A cut between two top-level fields leaves
// a shorter file as well formed as a whole one.
bool StopsInsideAField(const std::string& prefix)
{
    // Only the quotes on the last line are counted, which is enough as long as no quoted text runs
    // over a line end.
    std::size_t quotes = 0;
    // For a prefix that ends in a newline the search finds that newline, lineStart becomes the
    // prefix's size and no quotes are counted. The test for empty keeps size() - 1 from wrapping
    // around.
    std::size_t lineStart = prefix.rfind('\n', prefix.empty() ? 0 : prefix.size() - 1);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    for (std::size_t i = lineStart; i < prefix.size(); ++i)
        quotes += prefix[i] == '"';
    // An odd count means a text was opened and not closed: a line cut after "Model::La has one
    // quote, the whole line two.
    if (quotes % 2 != 0)
        return true;
    // The last line that is neither empty nor a comment.
    std::size_t end = prefix.size();
    // Walks backwards line by line, with end one past the current line's last character. The first
    // line with real content decides the answer, and empty lines and comments are passed over.
    while (end > 0) {
        std::size_t start = prefix.rfind('\n', end - 1);
        start = start == std::string::npos ? 0 : start + 1;
        std::string line = prefix.substr(start, end - start);
        // Trailing blanks go first, so that a brace or comma followed by a space is still seen as
        // the line's last character.
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        // Not zero means the line is indented and so belongs to an open block. An indented closing
        // brace counts as well, because the block around it is still open, while a closing brace
        // in the first column ends a top-level field and lets the cut pass as well formed.
        std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] != ';')
            return first > 0 || line.back() == '{' || line.back() == ',';
        // Steps onto the newline before this line, which the next pass then leaves out. At the
        // start of the text there is no such newline, and start - 1 would wrap around.
        end = start == 0 ? 0 : start - 1;
        if (start == 0)
            break;
    }
    // Nothing but empty lines and comments was found, so no field has been started yet.
    return false;
}

// Cuts two ascii files after their lines and within chosen values, then holds the reader to
// StopsInsideAField: a cut inside a field must already fail at FileOpen, and any other cut must
// open, give options and read.
TEST_F(ReaderTest, AsciiFilesCutInsideAFieldAreRefusedAtOpen)
{
    std::string demo;
    {
        // Binary mode keeps the line ends as they are on disk, so the offsets found in the string
        // are offsets into the file.
        std::ifstream in(std::string(SB_SAMPLES_DIR) + "/demo.mox", std::ios::binary);
        demo.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A sample that cannot be opened leaves the string empty. Without this check the test would go
    // on with nothing to cut.
    ASSERT_GT(demo.size(), 1000u);
    const struct
    {
        const char* label;
        std::string bytes;
        // Inside a text and inside a number.
        std::vector<std::string> within;
    } files[] = {
        {"demo", demo, {"\"scenebridge demo", "\"Model::Spin", "13855847"}},
        {"version 5", WriteSceneFile(dir, CutVersion5Scene(), "whole.mox"), {"\"Model::Lamp", "\"slow", "46186"}},
    };
    const std::string path = dir.Path("cut.mox");
    for (const auto& file : files) {
        SCOPED_TRACE(file.label);
        ASSERT_FALSE(file.bytes.empty());
        std::vector<std::size_t> cuts;
        // One cut after each line end except the last, where the prefix would be the whole file.
        // The loop stops on that last newline, when at + 1 equals the size, so it counts on the
        // file ending in a newline.
        for (std::size_t at = file.bytes.find('\n'); at + 1 < file.bytes.size(); at = file.bytes.find('\n', at + 1))
            cuts.push_back(at + 1);
        for (const std::string& text : file.within) {
            std::size_t at = file.bytes.find(text);
            ASSERT_NE(at, std::string::npos) << text;
            // Two characters short of the end of the searched text, so the cut falls inside it:
            // for 46186 the prefix ends in 461, and for "Model::Lamp in "Model::La.
            cuts.push_back(at + text.size() - 2);
        }
        int refused = 0, read = 0;
        for (std::size_t cut : cuts) {
            SCOPED_TRACE(cut);
            std::string prefix = file.bytes.substr(0, cut);
            dir.WriteBytes("cut.mox", prefix);
            // The reader itself rather than LoggingReader, whose results a test can set, so
            // opening and reading here depend on the file alone.
            ZuMoxReaderMox reader(manager, nullptr);
            bool opened = reader.FileOpen(path.c_str());
            if (StopsInsideAField(prefix)) {
                ++refused;
                EXPECT_FALSE(opened);
                EXPECT_EQ(reader.GetErrorCode(), ZuMoxReader::eFileCorrupted);
                EXPECT_EQ(reader.GetErrorText(), "File is corrupted " + path);
                continue;
            }
            ++read;
            ASSERT_TRUE(opened) << reader.GetErrorText();
            // A null file means the one the reader has open, and true allows it to parse the
            // content, which these files need because a cut may have taken away anything else that
            // could answer.
            Options options(reader.GetReadOptions(nullptr, true));
            ASSERT_NE(options, nullptr);
            EXPECT_TRUE(reader.Read(scene, options.get())) << reader.GetErrorText();
        }
        // Guards the predicate as well as the reader: if StopsInsideAField gave the same answer
        // for all cuts, one of the two counts would be 0 and the test would fail.
        EXPECT_GT(refused, read);
        EXPECT_GT(read, 0);
        // The whole file reads.
        dir.WriteBytes("cut.mox", file.bytes);
        ZuMoxReaderMox reader(manager, nullptr);
        ASSERT_TRUE(reader.FileOpen(path.c_str())) << reader.GetErrorText();
        Options options(reader.GetReadOptions(nullptr, true));
        ASSERT_NE(options, nullptr);
        EXPECT_TRUE(reader.Read(scene, options.get())) << reader.GetErrorText();
        EXPECT_GT(scene->GetRootNode()->GetChildCount(), 0);
    }
}

// Pins the rule that tells the two layouts apart. Below 5800 the layout is old even with
// Definitions, above it new even without, and at exactly 5800 the Definitions section decides:
// without it old, with it new. Negative versions fall on the old side.
TEST_F(ReaderTest, LayoutProbe)
{
    struct Case
    {
        int version;
        bool definitions;
        bool oldLayout;
    } cases[] = {
        {5700, true, true},   {5800, false, true},  {5800, true, false}, {5801, false, false},
        {5900, false, false}, {6000, false, false}, {4000, true, true},  {5000, true, true},
        {-5800, true, true},  {-1, false, true},    {999, true, true},
    };
    for (const Case& c : cases) {
        for (bool openFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.version << (c.definitions ? " with" : " without")
                                            << " Definitions, open first " << openFirst);
            SceneRecipe recipe;
            recipe.version = c.version;
            recipe.definitions = c.definitions;
            std::unique_ptr<LoggingReader> reader = Opened(Write(recipe));
            IMoxObject* file = reader->File();
            // Starts from the opposite of the expected answer, so a probe that leaves the flag
            // untouched fails.
            file->SetOldLayout(!c.oldLayout);
            // With false the probe works on a section that the caller has already opened.
            if (!openFirst) {
                ASSERT_TRUE(file->OpenFirstSection());
            }
            reader->ProbeLayout(openFirst);
            EXPECT_EQ(file->IsOldLayout(), c.oldLayout);
            // The probe leaves the file as it found it: a section it opened itself is closed
            // again, giving -1, and one opened by the caller stays open as section 0.
            EXPECT_EQ(file->GetCurrentSection(), openFirst ? -1 : 0);
        }
    }
}

// ---------------------------------------------------------------------------
// The read order

TEST_F(ReaderTest, ReadRunsTheSectionsInTheirOrderWithTheSwitchesAsked)
{
    // These two lambdas write nearly empty top-level blocks. The reader is only asked whether to
    // run the matching steps, so the presence of the block matters here and not its content.
    auto goboManager = [](fmt::ZuMox& mox) {
        mox.BeginField("GoboManager");
        mox.OpenFieldBlock();
        mox.WriteIntField("Version", 100);
        mox.EndFieldBlock();
    };
    auto version5Block = [](fmt::ZuMox& mox) {
        mox.BeginField("Version5");
        mox.OpenFieldBlock();
        mox.WriteIntField("Version", 100);
        mox.EndFieldBlock();
    };
    const std::vector<std::string> head = {"Definitions", "Switcher"};
    // The expected lists show what each step hangs on. Media needs its option, Gobos its option
    // and the block, and the steps from ResetLights on need the options and the Version5 block.
    // Takes needs a take in the options. Connections are read in version 6 only, Characters and
    // Version5Settings in version 5 only.
    struct Case
    {
        const char* label;
        bool oldLayout;
        bool extras;
        bool allOptions;
        bool takeInfo;
        std::vector<std::string> calls;
    } cases[] = {
        {"version 6, everything",
         false,
         true,
         true,
         true,
         {"Definitions", "Switcher", "Objects", "Hierarchy", "CameraBackgrounds", "MergeTextures", "MergeMaterials",
          "Media", "Gobos", "SceneGenericPersistence", "ResetLights", "Ambient", "Fog", "ShadowPlanes", "TimeSettings",
          "Renderer", "Connections", "Takes", "ConvertConnections", "FixSwitcherIndexes"}},
        {"version 6, switches off",
         false,
         true,
         false,
         true,
         {"Definitions", "Switcher", "Objects", "Hierarchy", "CameraBackgrounds", "MergeTextures", "MergeMaterials",
          "SceneGenericPersistence", "Connections", "ConvertConnections", "FixSwitcherIndexes"}},
        {"version 6 without gobos or version 5 settings",
         false,
         false,
         true,
         false,
         {"Definitions", "Switcher", "Objects", "Hierarchy", "CameraBackgrounds", "MergeTextures", "MergeMaterials",
          "Media", "SceneGenericPersistence", "Connections", "ConvertConnections", "FixSwitcherIndexes"}},
        {"version 5, everything",
         true,
         true,
         true,
         true,
         {"Definitions", "Switcher", "Models", "Hierarchy", "CameraBackgrounds", "MergeTextures", "MergeMaterials",
          "Media", "Gobos", "Characters", "SceneGenericPersistence", "ResetLights", "Ambient", "Fog", "ShadowPlanes",
          "Version5Settings", "Takes", "FixSwitcherIndexes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SceneRecipe recipe;
        recipe.oldLayout = c.oldLayout;
        recipe.version = c.oldLayout ? 5000 : 6000;
        if (c.extras)
            recipe.extraTop = {goboManager, version5Block};
        std::unique_ptr<LoggingReader> reader = Opened(Write(recipe));
        Options options = NewOptions();
        // All switches go the same way, so a step that ignores its option shows up in the case
        // with the switches off.
        for (int i = 0; i < fmt::eMoxOptionCount; ++i)
            options->SetOption(i, c.allOptions);
        // One entry is enough to ask for the takes. The third case adds none, and its list has no
        // "Takes" even though the options are all on.
        if (c.takeInfo)
            options->mTakeInfo.Add(new fmt::ZuMoxTakeInfo);
        ASSERT_TRUE(reader->Read(scene, options.get())) << reader->GetErrorText();
        // Compares the whole list, so a step that is missing, doubled or out of order fails, not
        // just one that is absent.
        EXPECT_EQ(reader->calls, c.calls);
        // The reader holds the options only while Read runs. The caller may destroy them
        // afterwards.
        EXPECT_EQ(reader->CurrentOptions(), nullptr);
        // The root answers to "Model::Scene".
        EXPECT_EQ(reader->File()->FindObject("Model::Scene"),
                  static_cast<IZuObject*>(scene->GetRootNode()->GetPropertyHandler()));
    }
}

// A step that returns false ends the read at once, and the node left in the scene from before is
// gone all the same, because the scene is cleared before the steps run.
TEST_F(ReaderTest, FailedStepsStopTheReadButTheSceneIsEmptied)
{
    std::string path = Write(SceneRecipe());
    for (bool objectsFail : {true, false}) {
        SCOPED_TRACE(objectsFail);
        std::unique_ptr<LoggingReader> reader = Opened(path);
        reader->objectsResult = !objectsFail;
        // False in both passes. In the first the read must stop at "Objects" and never get here,
        // which is what the last entry in calls shows.
        reader->takesResult = false;
        ASSERT_TRUE(scene->GetRootNode()->AddChild(manager->CreateNode("Left over")));
        Options options = NewOptions();
        // Without a take in the options the "Takes" step would not run, and the second pass would
        // have nothing to fail on.
        options->mTakeInfo.Add(new fmt::ZuMoxTakeInfo);
        EXPECT_FALSE(reader->Read(scene, options.get()));
        EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
        EXPECT_EQ(reader->calls.back(), objectsFail ? "Objects" : "Takes");
    }
}

// Read refuses null options, and options of another kind in the same way, before any step runs.
// The scene is still emptied, so a caller cannot count on keeping its content when the options are
// wrong.
TEST_F(ReaderTest, ReadRefusesMissingOptionsAndAMissingFile)
{
    std::string path = Write(SceneRecipe());
    // A real options object of the wrong type. It is used by the loop's second pass and destroyed
    // after it by the test, since the reader does not take it over.
    ZuStreamOptions* motion = fmt::ZuStreamOptionsMotion::Create();
    for (ZuStreamOptions* options : {static_cast<ZuStreamOptions*>(nullptr), motion}) {
        std::unique_ptr<LoggingReader> reader = Opened(path);
        ASSERT_TRUE(scene->GetRootNode()->AddChild(manager->CreateNode("Left over")));
        EXPECT_FALSE(reader->Read(scene, options));
        EXPECT_EQ(reader->GetErrorCode(), ZuMoxReader::eStreamOptionsNotSet);
        EXPECT_STREQ(reader->GetErrorText(), "Stream options not set");
        EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
        EXPECT_TRUE(reader->calls.empty());
    }
    motion->Destroy();

    LoggingReader closed(manager);
    Options options = NewOptions();
    EXPECT_FALSE(closed.Read(scene, options.get()));
    EXPECT_EQ(closed.GetErrorCode(), ZuMoxReader::eFileNotOpened);
    EXPECT_STREQ(closed.GetErrorText(), "File not opened");
    // Asking a closed reader for options gives null and reports the same error as reading from it.
    EXPECT_EQ(closed.GetReadOptions(true), nullptr);
    EXPECT_EQ(closed.GetErrorCode(), ZuMoxReader::eFileNotOpened);
}

TEST_F(ReaderTest, ReadingTwiceRewindsTheOpenSection)
{
    std::unique_ptr<LoggingReader> reader = Opened(Write(SceneRecipe()));
    Options options = NewOptions();
    int visits = 0;
    // Runs during the "Objects" step of each read, so visits counts how often that step was
    // reached.
    reader->objects = [&](LoggingReader& self, ZuMoxSceneContainer*) {
        // Each read finds the first model again.
        EXPECT_TRUE(self.File()->FindField("Objects"));
        ++visits;
        return true;
    };
    ASSERT_TRUE(reader->Read(scene, options.get()));
    // Leaves the section open and the file's position somewhere past its start. The second read
    // has to go back to the beginning by itself for the hook to find the field again.
    reader->File()->FindField("Objects");
    reader->File()->EndReadField();
    ASSERT_TRUE(reader->Read(scene, options.get()));
    EXPECT_EQ(visits, 2);
}

// ---------------------------------------------------------------------------
// The password

struct Unlocker
{
    // What the receiver tries on the file when a mismatch is announced. It may be wrong, in which
    // case the read still fails.
    std::string password;
    // Counts password mismatches only. Other events pass through Callback without changing it.
    int calls = 0;
    // Has the signature the hub calls, with the registered Unlocker coming back as self. The event
    // carries the file in its context, so the receiver can unlock it on the spot, and the read
    // goes on if that worked. Nothing is returned: the state of the file is the answer.
    static void Callback(void* self, intptr_t, void* event)
    {
        auto* unlocker = static_cast<Unlocker*>(self);
        ZuObjectManagerEvent* record = ZuAsObjectManagerEvent(event);
        // The hub may pass on events of other kinds, for which the conversion gives null, and
        // other codes, whose context need not be a file.
        if (!record || record->code != ZuMoxObjectManager::CodePasswordMismatch)
            return;
        ++unlocker->calls;
        static_cast<IMoxObject*>(record->context)->CheckPassword(unlocker->password.c_str());
    }
};

// Asks the global object manager for its register interface. Null if there is no manager, so
// callers must check before they register.
IRegister* Hub()
{
    IZuObject* hub = ZuGetObjectManager();
    return hub ? static_cast<IRegister*>(hub->QueryInterface(ZuInterfaceRegister)) : nullptr;
}

// A password matters only to a file that has one. Both the direct check and a whole read accept
// whatever is given.
TEST_F(ReaderTest, AnUnprotectedFilePassesAnyPassword)
{
    std::unique_ptr<LoggingReader> reader = Opened(Write(SceneRecipe()));
    ASSERT_TRUE(reader->File()->OpenFirstSection());
    EXPECT_TRUE(reader->CheckPassword(ZuString("")));
    EXPECT_TRUE(reader->CheckPassword(ZuString("anything")));
    Options options = NewOptions();
    options->mPassword = "nonsense";
    EXPECT_TRUE(reader->Read(scene, options.get()));
}

TEST_F(ReaderTest, AWrongPasswordReadsNothingAndTheRightOneThen)
{
    SceneRecipe recipe;
    recipe.password = "open sesame";
    std::unique_ptr<LoggingReader> reader = Opened(Write(recipe));
    ASSERT_TRUE(scene->GetRootNode()->AddChild(manager->CreateNode("Left over")));
    Options options = NewOptions();
    // Includes a beginning of the right password and the right password with one more character,
    // so a comparison over only the shorter length would let one of them through.
    for (const char* wrong : {"", "open", "open sesame!"}) {
        SCOPED_TRACE(wrong);
        options->mPassword = wrong;
        // The same reader is used for all the attempts, so each refusal has to leave the file open
        // and fit for the next try.
        EXPECT_FALSE(reader->Read(scene, options.get()));
        EXPECT_EQ(reader->GetErrorCode(), ZuMoxReader::eWrongPassword);
        EXPECT_STREQ(reader->GetErrorText(), "Wrong password");
        EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
        EXPECT_TRUE(reader->calls.empty());
    }
    options->mPassword = "open sesame";
    EXPECT_TRUE(reader->Read(scene, options.get())) << reader->GetErrorText();
    EXPECT_FALSE(reader->calls.empty());
    // The failures before are not this read's.
    EXPECT_EQ(reader->GetErrorCode(), -1);
    EXPECT_STREQ(reader->GetErrorText(), "");
}

// The password check applies to the file that is read, not to the reader's own. This reader has no
// file open at all and still works on the one passed to Read.
TEST_F(ReaderTest, ANestedReadOfAProtectedFileNeedsItsPasswordToo)
{
    SceneRecipe recipe;
    recipe.password = "pose";
    OpenScene nested(WriteSceneFile(dir, recipe), false);
    ASSERT_TRUE(nested.opened);
    LoggingReader reader(manager);
    Options options = NewOptions();
    EXPECT_FALSE(reader.Read(scene, options.get(), nested.file.get()));
    EXPECT_EQ(reader.GetErrorCode(), ZuMoxReader::eWrongPassword);
    EXPECT_TRUE(reader.calls.empty());
    options->mPassword = "pose";
    EXPECT_TRUE(reader.Read(scene, options.get(), nested.file.get()));
    // Unlocked now: a nested read without the password passes.
    options->mPassword = "";
    // The unlocked state stays with the file object, so it outlasts the single read. A fresh
    // object over the same bytes would need the password again.
    EXPECT_TRUE(reader.Read(scene, options.get(), nested.file.get()));
}

// The wrong password in the options makes the reader announce a mismatch. Whether the read then
// succeeds depends on the receiver alone: "not it" leaves the file locked, the right password lets
// the same read go on.
TEST_F(ReaderTest, AReceiverOfThePasswordEventMayUnlockTheFile)
{
    SceneRecipe recipe;
    recipe.password = "from the receiver";
    std::string path = Write(recipe);
    IRegister* hub = Hub();
    ASSERT_NE(hub, nullptr);
    for (const char* known : {"not it", "from the receiver"}) {
        SCOPED_TRACE(known);
        Unlocker unlocker{known};
        // The hub keeps the address of a local variable, so it has to be unregistered before the
        // end of the pass.
        ASSERT_TRUE(hub->Register(ZuMoxObjectManager::EventId, &unlocker, &Unlocker::Callback, 0));
        std::unique_ptr<LoggingReader> reader = Opened(path);
        Options options = NewOptions();
        options->mPassword = "wrong";
        bool unlocks = std::string(known) == recipe.password;
        // EXPECT and not ASSERT from here on: leaving the test early would skip Unregister and
        // leave the hub pointing to a dead Unlocker.
        EXPECT_EQ(reader->Read(scene, options.get()), unlocks);
        // One announcement per read, also when the receiver could not unlock the file.
        EXPECT_EQ(unlocker.calls, 1);
        EXPECT_TRUE(hub->Unregister(ZuMoxObjectManager::EventId, &unlocker, &Unlocker::Callback));
    }
}

// ---------------------------------------------------------------------------
// Nested reads

TEST_F(ReaderTest, ANestedReadGivesEverythingBack)
{
    std::unique_ptr<LoggingReader> reader = Opened(Write(SceneRecipe()));
    IMoxObject* own = reader->File();
    ASSERT_TRUE(own->OpenFirstSection());
    // Puts the reader's own file at a known place inside the section. EnterFieldBlock below can
    // only succeed if the nested read has not moved it.
    ASSERT_TRUE(own->FindField("Objects"));

    OpenScene nested(WriteSceneFile(dir, SceneRecipe(), "nested.mox"), false);
    ASSERT_TRUE(nested.opened);
    ZuObject* mine = new ZuObject;
    // A name registered before the nested read. It must be out of sight while the read runs and
    // back afterwards, with the read's own names, such as "Model::Scene", gone again.
    ASSERT_TRUE(nested.file->RegisterObject("Model::Mine", mine));
    int names = nested.file->GetRegisteredNameCount();
    IMoxObject* during = nullptr;
    reader->objects = [&](LoggingReader& self, ZuMoxSceneContainer*) {
        // Kept for the check after the read that File() gave the nested file during the steps and
        // not the reader's own.
        during = self.File();
        // Only the nested read's own names are seen.
        EXPECT_EQ(self.File()->FindObject("Model::Mine"), nullptr);
        return true;
    };
    Options options = NewOptions();
    EXPECT_TRUE(reader->Read(scene, options.get(), nested.file.get()));
    EXPECT_EQ(during, nested.file.get());
    EXPECT_EQ(reader->File(), own);
    EXPECT_EQ(nested.file->FindObject("Model::Mine"), mine);
    EXPECT_EQ(nested.file->FindObject("Model::Scene"), nullptr);
    EXPECT_EQ(nested.file->GetRegisteredNameCount(), names);
    // The reader's own file is where it was.
    EXPECT_EQ(own->GetCurrentSection(), 0);
    EXPECT_TRUE(own->EnterFieldBlock());
    // And the read options of the nested file come from it.
    Options fromNested(reader->GetReadOptions(nested.file.get(), true));
    ASSERT_NE(fromNested, nullptr);
    EXPECT_EQ(reader->File(), own);
    // Destroyed by the test that made it, and only after the last lookup through the nested file.
    mine->Destroy();
}

// ---------------------------------------------------------------------------
// Camera switchers (version 6)

class SwitcherTest : public ReaderTest
{
protected:
    // Makes a node with a switcher attribute but puts it under no parent and registers it nowhere.
    // The test does both as it needs.
    ZuMoxNode* Switcher(const char* name)
    {
        ZuMoxNode* node = manager->CreateNode(name);
        node->SetNodeAttribute(manager->CreateCameraSwitcher());
        return node;
    }
};

// A version 6 read keeps a single camera switcher, the last in the order of the reader's keys,
// here "Model::Switch C". The scene's former switcher and the other candidates are destroyed with
// their children.
TEST_F(SwitcherTest, TheLastSwitcherInKeyOrderWinsAndTheOthersAreGone)
{
    std::unique_ptr<LoggingReader> reader = Opened(Write(SceneRecipe()));
    ZuMoxNode* own = scene->GetCameraSwitcherNode();
    ZuMoxNode* first = nullptr;
    ZuMoxNode* second = nullptr;
    ZuMoxNode* child = nullptr;
    ZuMoxNode* third = nullptr;
    ZuMoxNode* plain = nullptr;
    reader->objects = [&](LoggingReader& self, ZuMoxSceneContainer*) {
        // Registered out of key order: the map's order counts.
        second = Switcher("Switch B");
        first = Switcher("Switch A");
        child = manager->CreateNode("Below A");
        EXPECT_TRUE(first->AddChild(child));
        third = Switcher("Switch C");
        plain = manager->CreateNode("Plain");
        for (ZuMoxNode* node : {second, first, child, third, plain})
            EXPECT_TRUE(self.RegisterModel(node));
        // A null node is refused and not entered in the map.
        EXPECT_FALSE(self.RegisterModel(nullptr));
        return true;
    };
    // Taken before the read, so it still includes the scene's own switcher, one of the four nodes
    // that the read destroys.
    int nodes = manager->GetNodeCount();
    Options options = NewOptions();
    ASSERT_TRUE(reader->Read(scene, options.get()));
    EXPECT_EQ(scene->GetCameraSwitcherNode(), third);
    // Five made; the scene's own switcher, A with its child and B destroyed.
    EXPECT_EQ(manager->GetNodeCount(), nodes + 5 - 4);
    // A destroyed node has to leave both the reader's models and the file's names, or a later
    // lookup would return a dangling pointer.
    for (const char* gone : {"Model::Switch A", "Model::Below A", "Model::Switch B"}) {
        EXPECT_EQ(reader->FindModel(gone), nullptr) << gone;
        EXPECT_EQ(reader->File()->FindObject(gone), nullptr) << gone;
    }
    // The winner and a node without a switcher keep their entries, so only the losing switchers
    // are cleaned out.
    EXPECT_EQ(reader->FindModel("Model::Switch C"), third);
    EXPECT_EQ(reader->FindModel("Model::Plain"), plain);
    EXPECT_EQ(reader->File()->FindObject("Model::Plain"), static_cast<IZuObject*>(plain->GetPropertyHandler()));
    (void)own;
}

// Nests the candidates as S1, S2, S3, each below the one before. Destroying S1 also destroys S2,
// which must not be destroyed a second time, and S3 has to be taken out first because it is the
// winner.
TEST_F(SwitcherTest, ASwitcherBelowAnotherIsDestroyedOnce)
{
    std::unique_ptr<LoggingReader> reader = Opened(Write(SceneRecipe()));
    ZuMoxNode* last = nullptr;
    reader->objects = [&](LoggingReader& self, ZuMoxSceneContainer*) {
        ZuMoxNode* outer = Switcher("S1");
        ZuMoxNode* inner = Switcher("S2");
        last = Switcher("S3");
        EXPECT_TRUE(outer->AddChild(inner));
        // The winner below a loser is taken out before the loser goes.
        EXPECT_TRUE(inner->AddChild(last));
        for (ZuMoxNode* node : {outer, inner, last})
            self.RegisterModel(node);
        return true;
    };
    Options options = NewOptions();
    ASSERT_TRUE(reader->Read(scene, options.get()));
    EXPECT_EQ(scene->GetCameraSwitcherNode(), last);
    // The kept switcher stands on its own and no longer points to the destroyed S2.
    EXPECT_EQ(last->GetParent(), nullptr);
    EXPECT_EQ(reader->FindModel("Model::S1"), nullptr);
    EXPECT_EQ(reader->FindModel("Model::S2"), nullptr);
    EXPECT_EQ(last->GetCameraSwitcher()->GetDefaultCameraIndex(), 1);
}

TEST_F(SwitcherTest, ProducerCamerasAreCopiedIntoTheSettings)
{
    std::unique_ptr<LoggingReader> reader = Opened(Write(SceneRecipe()));
    reader->objects = [&](LoggingReader& self, ZuMoxSceneContainer*) {
        // Only the first name should be copied. The second has the prefix but matches no producer
        // camera, and the third does not have the prefix.
        for (const char* name : {"Producer Top", "Producer Unknown", "Camera"}) {
            ZuMoxNode* node = manager->CreateNode(name);
            node->SetNodeAttribute(manager->CreateCamera());
            // The roll serves as a mark: finding 12.5 in the scene's settings proves that the
            // camera's values arrived there.
            node->GetCamera<fmt::ZuMoxCamera>()->SetDefaultRoll(12.5);
            self.RegisterModel(node);
        }
        // A node of the name without a camera is no producer camera.
        self.RegisterModel(manager->CreateNode("Producer Front"));
        return true;
    };
    Options options = NewOptions();
    ASSERT_TRUE(reader->Read(scene, options.get()));
    std::vector<std::string> producers;
    // rfind with position 0 tests for a beginning only. The entry is the word Producer followed by
    // the node's name, hence the doubled "Producer Producer Top".
    for (const std::string& call : reader->calls)
        if (call.rfind("Producer", 0) == 0)
            producers.push_back(call);
    EXPECT_EQ(producers, std::vector<std::string>{"Producer Producer Top"});
    EXPECT_EQ(scene->GetGlobalCameraSettings()->GetCameraProducerTop()->GetDefaultRoll(), 12.5);
    // The node named "Producer Front" has no camera, so the settings for it must not carry the
    // mark.
    EXPECT_NE(scene->GetGlobalCameraSettings()->GetCameraProducerFront()->GetDefaultRoll(), 12.5);
}

// The counterpart for the old layout: the scene's own switcher is left in place, and the file's
// switcher stays an ordinary model that can still be found.
TEST_F(SwitcherTest, Version5FilesKeepTheSceneSwitcher)
{
    SceneRecipe recipe;
    recipe.oldLayout = true;
    recipe.version = 5000;
    std::unique_ptr<LoggingReader> reader = Opened(Write(recipe));
    ZuMoxNode* own = scene->GetCameraSwitcherNode();
    reader->objects = [&](LoggingReader& self, ZuMoxSceneContainer*) { return self.RegisterModel(Switcher("S")); };
    Options options = NewOptions();
    ASSERT_TRUE(reader->Read(scene, options.get()));
    EXPECT_EQ(scene->GetCameraSwitcherNode(), own);
    EXPECT_NE(reader->FindModel("Model::S"), nullptr);
}

// ---------------------------------------------------------------------------
// Read options: the Summary

SceneRecipe SummaryScene(int summaryAt, int sections)
{
    // summaryAt is the index of the appended section that holds the Summary, counted from 0
    // without the file's first section, and sections is how many are appended in all.
    SceneRecipe recipe;
    recipe.appendedSections = sections;
    recipe.summaryAt = summaryAt;
    SummaryRecipe& summary = recipe.summary;
    summary.templateFlag = 1;
    summary.passwordProtection = 1;
    // A different number for each kind, 10, 11 and so on, so counts read into the wrong slot are
    // noticed.
    for (int i = 0; i < fmt::eMoxCountCount; ++i)
        summary.counts[i] = 10 + i;
    summary.takes.present = true;
    // The second take and not the first, because the first is also what an unknown name falls back
    // to.
    summary.takes.current = "Jump";
    summary.takes.takes = {InlineTake("Walk", "slow walk", 0, 46186158000, 5, 6), InlineTake("Jump", "", 7, 8, 9, 10),
                           InlineTake("Crawl", "on all fours", -3, 3, 0, 0)};
    return recipe;
}

// The Summary is found in whichever appended section it stands, and the result is the same whether
// parsing is allowed or not. Asking for the options leaves the bytes alone.
TEST_F(ReaderTest, TheSummaryGivesTheOptionsWithoutParsingSectionZero)
{
    for (int summaryAt : {0, 1, 2}) {
        SCOPED_TRACE(summaryAt);
        SceneRecipe recipe = SummaryScene(summaryAt, 3);
        std::string path = Write(recipe);
        std::string before = dir.ReadBytes("scene.mox");
        for (bool parse : {false, true})
            EXPECT_EQ(OptionsOf(path, parse), ExpectedOptions(recipe));
        EXPECT_EQ(dir.ReadBytes("scene.mox"), before);
    }
}

TEST_F(ReaderTest, SummaryVersionsAndTheCurrentTake)
{
    // The scene info is read from Summary version 101 on. A current take that names no take in the
    // list gives way to the first one, "Walk", and with no takes the name is empty.
    struct Case
    {
        const char* label;
        int version;
        std::string current;
        int takes;
        bool sceneInfo;
        std::string expected;
    } cases[] = {
        {"version 100", 100, "Jump", 3, false, "Jump"},
        {"version 101", 101, "Jump", 3, true, "Jump"},
        {"current names no take", 101, "Fly", 3, true, "Walk"},
        {"no takes", 101, "Fly", 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SceneRecipe recipe = SummaryScene(0, 1);
        recipe.summary.version = c.version;
        recipe.summary.takes.current = c.current;
        // Cuts the list down to the case's number: 3 keeps all the takes and 0 removes them.
        recipe.summary.takes.takes.resize(c.takes);
        std::unique_ptr<LoggingReader> reader = Opened(Write(recipe));
        Options options(reader->GetReadOptions(nullptr, false));
        ASSERT_NE(options, nullptr);
        EXPECT_STREQ(options->mCurrentTakeName, c.expected.c_str());
        EXPECT_EQ(options->mTakeInfo.GetCount(), c.takes);
        // The reader logs "SceneInfo" when it gets to that block, so the log tells whether the
        // version let it do so.
        bool asked = std::find(reader->calls.begin(), reader->calls.end(), "SceneInfo") != reader->calls.end();
        EXPECT_EQ(asked, c.sceneInfo);
        // A take's import name starts out as its own name.
        for (int i = 0; i < options->mTakeInfo.GetCount(); ++i)
            EXPECT_STREQ(options->mTakeInfo[i]->mImportName, options->mTakeInfo[i]->mName);
    }
    // A Summary without any field: every default.
    SceneRecipe bare = SummaryScene(0, 1);
    // Drops all the content but keeps the place of the section. The content count has to be
    // switched off separately to leave the block without fields.
    bare.summary = SummaryRecipe();
    bare.summary.contentCount = false;
    EXPECT_EQ(OptionsOf(Write(bare)), OptionsView());
}

TEST_F(ReaderTest, TakeFilesAreFoundBesideTheSceneOrFallBack)
{
    // A take kept in a file of its own gets its description from there. If that file is missing,
    // version 2000 and later fall back to what the Summary says, "slow walk", while 1999 is left
    // with an empty description.
    struct Case
    {
        const char* label;
        int version;
        bool written;
    } cases[] = {
        {"found", 6000, true},
        {"missing from version 2000 on", 2000, false},
        {"missing below 2000", 1999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SceneRecipe recipe = SummaryScene(0, 1);
        recipe.version = c.version;
        recipe.summary.takes.takes[0].fileName = "walk.tak";
        recipe.summary.takes.takes[0].writeTakeFile = c.written;
        // The first case has written this file, and the ones after it need it to be missing.
        std::remove(dir.Path("walk.tak").c_str());
        OptionsView view = OptionsOf(Write(recipe));
        EXPECT_EQ(view, ExpectedOptions(recipe));
        ASSERT_EQ(view.takes.size(), 3u);
        EXPECT_EQ(view.takes[0].description, c.written ? "from the take file: slow walk"
                                             : c.version >= 2000 ? "slow walk"
                                                                 : "");
    }
    // A take file is only read, and only when it is a regular file.
    SceneRecipe recipe = SummaryScene(0, 1);
    recipe.summary.takes.takes[0].fileName = "old.tak";
    recipe.summary.takes.takes[0].writeTakeFile = false;
    recipe.summary.takes.takes[1].fileName = "fifo.tak";
    // An old single-section file is one the reader adds to when it imports it as a scene. As a
    // take file it must come through byte for byte.
    std::string old = OldFile("Comments", 5);
    dir.WriteBytes("old.tak", old);
    // Opening a pipe for reading waits until something writes to it, so a reader that opened this
    // before checking its type would hang the test.
    ASSERT_EQ(mkfifo(dir.Path("fifo.tak").c_str(), 0600), 0);
    OptionsView view = OptionsOf(Write(recipe));
    EXPECT_EQ(dir.ReadBytes("old.tak"), old);
    ASSERT_EQ(view.takes.size(), 3u);
    EXPECT_EQ(view.takes[1].description, "");
    // The take behind the pipe keeps the values from the Summary: 8 is the local stop that
    // SummaryScene gave "Jump".
    EXPECT_EQ(view.takes[1].localStop, 8);
}

// ---------------------------------------------------------------------------
// Read options: the content scan

TEST_F(ReaderTest, TheScanCountsTheContent)
{
    // Each case only states its change to CountedScene. ExpectedOptions works out the result from
    // the changed recipe, so the scan is compared with what was written.
    struct Case
    {
        const char* label;
        std::function<void(SceneRecipe&)> change;
    } cases[] = {
        {"everything", [](SceneRecipe&) {}},
        {"no template model", [](SceneRecipe& r) { r.models = {"Model::A", "Model::~moxexport~x"}; }},
        {"template without a colon", [](SceneRecipe& r) { r.models = {"~moxexport~"}; }},
        {"nothing counted",
         [](SceneRecipe& r) {
             r.models.clear();
             r.devices = r.characters = r.actors = 0;
             r.constraintGroups.clear();
             r.videos.clear();
             r.takes = TakesRecipe();
         }},
        {"version 6 models are not counted", [](SceneRecipe& r) { r.oldLayout = false; }},
        {"current take unknown", [](SceneRecipe& r) { r.takes.current = "Fly"; }},
        {"password", [](SceneRecipe& r) { r.password = "pw"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SceneRecipe recipe = CountedScene();
        c.change(recipe);
        std::string path = Write(recipe);
        std::unique_ptr<LoggingReader> reader = Opened(path);
        // Without parsing there are no options.
        EXPECT_EQ(reader->GetReadOptions(nullptr, false), nullptr);
        Options options(reader->GetReadOptions(nullptr, true));
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(ViewOf(*options), ExpectedOptions(recipe));
        // The scan announces itself exactly once, and the refused call before it announced
        // nothing.
        EXPECT_EQ(reader->notes, std::vector<std::string>{"Retrieving content information"});
        // The scan closes the section that it opened.
        EXPECT_EQ(reader->File()->GetCurrentSection(), -1);
    }
}

// An open section takes the Summary out of play. Although the file has one, the call without
// parsing gives null, and the scan reports the one model and no takes of the open section, where
// the Summary says three takes. The section stays open.
TEST_F(ReaderTest, WithASectionOpenTheScanRunsOnIt)
{
    SceneRecipe recipe = SummaryScene(0, 1);
    recipe.oldLayout = true;
    recipe.models = {"Model::Only"};
    std::unique_ptr<LoggingReader> reader = Opened(Write(recipe));
    ASSERT_TRUE(reader->File()->OpenFirstSection());
    EXPECT_EQ(reader->GetReadOptions(nullptr, false), nullptr);
    Options options(reader->GetReadOptions(nullptr, true));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->GetContentCount(fmt::eMoxCountModels), 1);
    EXPECT_EQ(options->mTakeInfo.GetCount(), 0);
    EXPECT_EQ(reader->File()->GetCurrentSection(), 0);
}

// ---------------------------------------------------------------------------
// The write-back

std::vector<std::pair<std::string, SceneRecipe>> WritableScenes()
{
    // Files the reader is able to add a Summary to. None of them has one yet, so their options
    // have to come from a scan first.
    std::vector<std::pair<std::string, SceneRecipe>> scenes;
    scenes.push_back({"counted, version 5", CountedScene()});
    SceneRecipe big = CountedScene();
    big.encoding = Encoding::BinaryBig;
    scenes.push_back({"big-endian", big});
    SceneRecipe six;
    six.takes.present = true;
    six.takes.current = "B";
    six.takes.takes = {InlineTake("A", "first", 0, 1, 2, 3), InlineTake("B", "second", 4, 5, 6, 7)};
    scenes.push_back({"version 6", six});
    SceneRecipe files = CountedScene();
    files.takes.takes[0].fileName = "walk.tak";
    // One take file is there and one is missing, so the appended Summary has to repeat both
    // outcomes.
    files.takes.takes[1].fileName = "gone.tak";
    files.takes.takes[1].writeTakeFile = false;
    scenes.push_back({"take files", files});
    SceneRecipe locked = CountedScene();
    locked.password = "secret";
    scenes.push_back({"password", locked});
    SceneRecipe appended = CountedScene();
    // The new section has to go behind two that are already there and do not answer the question.
    appended.appendedSections = 2;
    scenes.push_back({"sections without a Summary", appended});
    SceneRecipe old = CountedScene();
    old.version = 1500;
    scenes.push_back({"version 1.5", old});
    return scenes;
}

// Follows a file through its first import: the scan gives the options, the read succeeds, and a
// Summary is appended. From then on the options come from the Summary, must equal the scanned
// ones, and the file no longer grows.
TEST_F(ReaderTest, TheAppendedSummaryGivesWhatTheScanFound)
{
    for (const auto& [label, recipe] : WritableScenes()) {
        SCOPED_TRACE(label);
        std::string path = Write(recipe);
        std::string original = dir.ReadBytes("scene.mox");
        // The options alone write nothing: the read has not shown the file sound.
        EXPECT_EQ(OptionsOf(path), ExpectedOptions(recipe));
        EXPECT_EQ(dir.ReadBytes("scene.mox"), original);
        OptionsView scanned = ImportedOptions(path, recipe.password);
        EXPECT_EQ(scanned, ExpectedOptions(recipe));
        std::string grown = dir.ReadBytes("scene.mox");
        EXPECT_GT(grown.size(), original.size());
        // The write-back only appends. The original bytes remain the unchanged beginning of the
        // longer file.
        EXPECT_EQ(grown.compare(0, original.size(), original), 0);
        // Read from the Summary, without parsing.
        EXPECT_EQ(OptionsOf(path, false), scanned);
        EXPECT_EQ(OptionsOf(path), scanned);
        EXPECT_EQ(dir.ReadBytes("scene.mox"), grown);
        // The scene itself still reads.
        std::unique_ptr<LoggingReader> reader = Opened(path);
        Options options = NewOptions();
        options->mPassword = recipe.password.c_str();
        EXPECT_TRUE(reader->Read(scene, options.get())) << reader->GetErrorText();
    }
}

// A file from before appended sections needs more than a Summary: it is first brought into a form
// that can take one. Afterwards it has two sections, and a further open and close adds nothing.
TEST_F(ReaderTest, AnOldSingleSectionFileGetsItsIdsAndASummary)
{
    std::string old = OldFile();
    dir.WriteBytes("old.mox", old);
    std::string path = dir.Path("old.mox");
    OptionsView scanned = ImportedOptions(path);
    EXPECT_EQ(scanned, OptionsView());
    std::string grown = dir.ReadBytes("old.mox");
    EXPECT_GT(grown.size(), old.size());
    std::unique_ptr<LoggingReader> reader = Opened(path);
    EXPECT_EQ(reader->File()->GetSectionCount(), 2);
    Options options(reader->GetReadOptions(nullptr, false));
    EXPECT_NE(options, nullptr);
    EXPECT_TRUE(reader->FileClose());
    EXPECT_EQ(dir.ReadBytes("old.mox"), grown);
}

// Where the reader cannot or may not append, the import still gives the right options and the file
// stays as it was.
TEST_F(ReaderTest, FilesThatAreNeverWrittenStayByteIdentical)
{
    struct Case
    {
        const char* label;
        std::function<void(SceneRecipe&)> change;
        bool readOnly;
        bool damageAppended;
    } cases[] = {
        {"ascii", [](SceneRecipe& r) { r.encoding = Encoding::Ascii; }, false, false},
        {"encrypted", [](SceneRecipe& r) { r.encrypted = true; }, false, false},
        {"read-only", [](SceneRecipe&) {}, true, false},
        {"damaged appended section", [](SceneRecipe& r) { r.appendedSections = 2; }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SceneRecipe recipe = CountedScene();
        c.change(recipe);
        std::string path = Write(recipe);
        std::string bytes = dir.ReadBytes("scene.mox");
        if (c.damageAppended) {
            // The first appended section's first record claims to end past its section.
            std::size_t at = bytes.find("Appended");
            ASSERT_NE(at, std::string::npos);
            // The name comes after 13 bytes: three 32-bit numbers, for end, count and length, and
            // one byte for the name's length. Going back 13 from the name gives the start of the
            // record.
            std::size_t record = at - 13;
            // The third byte of the little-endian end offset. 0x7F there adds 0x7F0000, more than
            // 8 million, which lies far beyond this small file.
            bytes[record + 2] = 0x7F;
            dir.WriteBytes("scene.mox", bytes);
        }
        // Rights that ignore file modes (root's) leave it as it is too.
        if (c.readOnly) {
            ASSERT_EQ(chmod(path.c_str(), 0444), 0);
        }
        EXPECT_EQ(ImportedOptions(path), ExpectedOptions(recipe));
        EXPECT_EQ(dir.ReadBytes("scene.mox"), bytes);
        // Makes the file writable again, so the next case can write its own scene to the same
        // path.
        chmod(path.c_str(), 0644);
    }
    // A file object over the bytes in memory.
    std::string bytes = WriteSceneFile(dir, CountedScene());
    OpenScene memory(bytes, true);
    ASSERT_TRUE(memory.opened);
    // With a section open the scan would run on that section. Closing it first has the options
    // asked for in the normal way.
    memory.file->FinishSection();
    LoggingReader reader(manager);
    Options options(reader.GetReadOptions(memory.file.get(), true));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(ViewOf(*options), ExpectedOptions(CountedScene()));
    // Still only the first section: nothing was appended to the bytes in memory.
    EXPECT_EQ(memory.file->GetSectionCount(), 1);
}

// Runs out of space at each size the file passes through while it grows, so a write that fails at
// any byte has to be taken back completely.
TEST_F(ReaderTest, AWriteBackOutOfRoomLeavesTheFileAsItWas)
{
    struct Case
    {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"scene", WriteSceneFile(dir, CountedScene(), "model.mox")},
        {"old single section", OldFile()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string path = dir.Path("limited.mox");
        dir.WriteBytes("limited.mox", c.bytes);
        // A run without a limit supplies the options to compare with and, through the file's new
        // size, the end of the range of limits.
        OptionsView expected = ImportedOptions(path);
        std::size_t grown = dir.ReadBytes("limited.mox").size();
        // Without growth the loop below would have no passes and the test would prove nothing.
        ASSERT_GT(grown, c.bytes.size());
        for (std::size_t limitAt = c.bytes.size(); limitAt < grown; ++limitAt) {
            SCOPED_TRACE(limitAt);
            dir.WriteBytes("limited.mox", c.bytes);
            std::unique_ptr<LoggingReader> reader = Opened(path);
            // Set only after the file has been restored, and lifted at the end of the pass, so it
            // affects the reader's writing and not the test's own.
            FileSizeLimit limit(limitAt);
            Options options(reader->GetReadOptions(nullptr, true));
            ASSERT_NE(options, nullptr);
            EXPECT_EQ(ViewOf(*options), expected);
            // The write-back follows the read, and is undone whole.
            EXPECT_TRUE(reader->Read(scene, options.get())) << reader->GetErrorText();
            EXPECT_EQ(dir.ReadBytes("limited.mox"), c.bytes);
            // The failed write-back is not reported as an error of the file, as the read itself
            // succeeded.
            EXPECT_EQ(reader->File()->GetErrorCode(), -1);
            EXPECT_TRUE(reader->FileClose());
            // Checked again because closing is another chance for held-back bytes to reach the
            // disk.
            EXPECT_EQ(dir.ReadBytes("limited.mox"), c.bytes);
        }
    }
}

// ---------------------------------------------------------------------------
// UpdateSummary

TEST_F(ReaderTest, UpdateSummaryRewritesInPlaceOrAppends)
{
    // Only a Summary that is alone in the last section is rewritten in place, so 3 appended
    // sections stay 3. In a middle section, or beside another field, a new section is appended and
    // 3 become 4.
    struct Case
    {
        const char* label;
        int summaryAt;
        int sections;
        bool otherField;
        int sectionsAfter;
    } cases[] = {
        {"in a middle section", 0, 3, false, 4},
        {"in the last section", 2, 3, false, 3},
        {"in the last section beside another field", 2, 3, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SceneRecipe recipe = SummaryScene(c.summaryAt, c.sections);
        recipe.summary.otherField = c.otherField;
        std::string path = Write(recipe);
        Options changed = NewOptions();
        // Two takes for a file that has three, which shows that they replace by position and that
        // the rest of the list stays.
        for (const char* description : {"new walk", "new jump"}) {
            auto* take = new fmt::ZuMoxTakeInfo;
            // The name is written like the other values, whatever its text suggests: the expected
            // takes below bear it.
            take->mName = "Ignored";
            take->mDescription = description;
            take->mLocalTimeSpan.Set(ZuTime(100), ZuTime(200));
            changed->mTakeInfo.Add(take);
        }
        {
            // The reader is closed at the end of this block, so the one after it sees what reached
            // the disk.
            std::unique_ptr<LoggingReader> reader = Opened(path);
            EXPECT_TRUE(reader->UpdateSummary(changed.get()));
            EXPECT_TRUE(reader->FileClose());
        }
        std::unique_ptr<LoggingReader> reader = Opened(path);
        // The section count includes the file's first section, hence the one added to the appended
        // ones.
        EXPECT_EQ(reader->File()->GetSectionCount(), c.sectionsAfter + 1);
        if (c.otherField) {
            ASSERT_TRUE(reader->File()->OpenAppendedSection(c.summaryAt));
            // The section that held the old Summary is still there, with its other field unharmed.
            EXPECT_EQ(reader->File()->ReadFieldInt("Other", 0), 1);
            reader->File()->FinishSection();
        }
        Options options(reader->GetReadOptions(nullptr, false));
        ASSERT_NE(options, nullptr);
        // Starts from the file's own values: the counts and flags stay as they were, although the
        // options passed in hold only defaults for them.
        OptionsView expected = ExpectedOptions(recipe);
        // The first takes are what the caller gave; the third keeps its own.
        expected.takes[0] = {"Ignored", "new walk", 100, 200, 0, 0};
        expected.takes[1] = {"Ignored", "new jump", 100, 200, 0, 0};
        // No take is called "Jump" any more. Both replaced takes have this name, so the current
        // take must read back under it.
        expected.current = "Ignored";
        EXPECT_EQ(ViewOf(*options), expected);
    }
}

// Without an open file, without options, with a section open or without a Summary to replace, the
// update returns false and the bytes on disk stay the same.
TEST_F(ReaderTest, UpdateSummaryRefusals)
{
    Options changed = NewOptions();
    LoggingReader closed(manager);
    EXPECT_FALSE(closed.UpdateSummary(changed.get()));

    std::string path = Write(SummaryScene(0, 1));
    std::string bytes = dir.ReadBytes("scene.mox");
    std::unique_ptr<LoggingReader> reader = Opened(path);
    EXPECT_FALSE(reader->UpdateSummary(nullptr));
    ASSERT_TRUE(reader->File()->OpenFirstSection());
    EXPECT_FALSE(reader->UpdateSummary(changed.get()));
    reader->File()->FinishSection();
    EXPECT_TRUE(reader->FileClose());
    EXPECT_EQ(dir.ReadBytes("scene.mox"), bytes);

    std::string none = Write(CountedScene(), "none.mox");
    std::string noneBytes = dir.ReadBytes("none.mox");
    // Replaces the reader of the first file, which has been closed just above.
    reader = Opened(none);
    EXPECT_FALSE(reader->UpdateSummary(changed.get()));
    EXPECT_TRUE(reader->FileClose());
    EXPECT_EQ(dir.ReadBytes("none.mox"), noneBytes);
}

// ---------------------------------------------------------------------------
// The Summary block as written

std::uint32_t u32At(const std::string& bytes, std::size_t at)
{
    // Copied byte by byte because the offset need not be aligned for a 32-bit read. The value is
    // right where the machine is little-endian like the file, and the caller must see to it that
    // four bytes follow.
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Every record of a little-endian binary block in the order of the bytes:
// its path, then each value's type and value; an "ImageData" field as its
// count and its first and last values.
void Describe(const std::string& bytes, std::size_t position, const std::string& path,
              std::vector<std::string>& out)
{
    auto u32 = [&](std::size_t at) { return u32At(bytes, at); };
    // A record's fixed part is 13 bytes: end, count and length with four each, and one for the
    // length of the name. With fewer left there is no further record.
    while (position + 13 <= bytes.size()) {
        std::uint32_t end = u32(position), count = u32(position + 4), length = u32(position + 8);
        // A record whose end is 0 closes a list of nested records.
        if (end == 0)
            return;
        // Through unsigned char, as a length above 127 would otherwise become negative and then a
        // huge size.
        std::size_t nameLength = static_cast<unsigned char>(bytes[position + 12]);
        std::string name = bytes.substr(position + 13, nameLength);
        std::size_t value = position + 13 + nameLength;
        std::vector<std::string> values;
        for (std::uint32_t i = 0; i < count; ++i) {
            // Each value is preceded by a letter for its type, which also fixes its size: 4 bytes
            // for I, 8 for L, and for S a 32-bit length followed by the text.
            char type = bytes[value++];
            std::string text = std::string(1, type) + ":";
            if (type == 'I') {
                text += std::to_string(static_cast<std::int32_t>(u32(value)));
                value += 4;
            } else if (type == 'L') {
                std::int64_t number;
                std::memcpy(&number, bytes.data() + value, 8);
                text += std::to_string(number);
                value += 8;
            } else if (type == 'S') {
                std::string body = bytes.substr(value + 4, u32(value));
                // An object name is stored as name, 0, 1, type.
                std::size_t zero = body.find(std::string("\0\1", 2));
                text += zero == std::string::npos ? body : body.substr(zero + 2) + "::" + body.substr(0, zero);
                value += 4 + u32(value);
            } else
                text += "?";
            values.push_back(text);
        }
        std::string line = path + name;
        if (name == "ImageData" && !values.empty())
            line += " " + std::to_string(count) + " values, " + values.front() + " to " + values.back();
        else
            for (const std::string& text : values)
                line += " " + text;
        out.push_back(line);
        // Taken from the stored length and not from where the loop ended, so the nested records
        // are found even after a value of unknown type.
        std::size_t valuesEnd = position + 13 + nameLength + length;
        // What lies between the values and the record's end is its nested block. It is described
        // before the next record, so a parent's line comes before those of its children.
        if (valuesEnd < end)
            Describe(bytes, valuesEnd, path + name + "/", out);
        // End is an offset from the start of the file, not a length, which is why the whole file's
        // bytes are passed down.
        position = end;
    }
}

// Opens up the protected writing step, so the Summary can be written from hand-made options
// without a scan or a read before it.
class SummaryWriter : public LoggingReader
{
public:
    using LoggingReader::LoggingReader;
    bool Write(ZuStreamOptionsMox* options)
    {
        // WriteSummary takes its options from this member. It is set for the one call and cleared
        // again, as the caller keeps ownership.
        m_options = options;
        // As the write-back does: the reader holds its file otherwise.
        m_file->HoldWrites(false);
        bool written = WriteSummary(false);
        m_options = nullptr;
        return written;
    }
};

TEST_F(ReaderTest, TheSummaryBlockFieldByField)
{
    std::string path = Write(SceneRecipe());
    Options options = NewOptions();
    options->mTemplate = true;
    // Numbered from 1 up, so the expected lines show which slot goes to which field: Model gets 1
    // and Media 6.
    for (int i = 0; i < fmt::eMoxCountCount; ++i)
        options->SetContentCount(i, i + 1);
    options->mCurrentTakeName = "Second";
    fmt::ZuMoxThumbnail empty;
    fmt::ZuMoxThumbnail picture;
    picture.SetSize(64);
    picture.GetThumbnailImage()[0] = 200;
    // The last of 64 * 64 * 3 = 12288 bytes. With the first one set to 200, the two ends show that
    // the whole picture was written in order.
    picture.GetThumbnailImage()[64 * 64 * 3 - 1] = 7;
    auto* first = new fmt::ZuMoxTakeInfo;
    first->mName = "First";
    // The empty description and the empty thumbnail test what is left out: the expected lines for
    // "First" have neither Comments nor Thumbnail.
    first->mDescription = "";
    first->mLocalTimeSpan.Set(ZuTime(1), ZuTime(2));
    first->SetTakeThumbnail(&empty);
    auto* second = new fmt::ZuMoxTakeInfo;
    second->mName = "Second";
    second->mDescription = "notes";
    second->mReferenceTimeSpan.Set(ZuTime(3), ZuTime(4));
    second->SetTakeThumbnail(&picture);
    options->mTakeInfo.Add(first);
    options->mTakeInfo.Add(second);
    fmt::ZuMoxSceneInfo info;
    info.mTitle = "T";
    info.mComment = "C";
    options->mSceneInfo = &info;
    {
        SummaryWriter writer(manager);
        ASSERT_TRUE(writer.FileOpen(path.c_str()));
        ASSERT_TRUE(writer.Write(options.get()));
        EXPECT_TRUE(writer.FileClose());
    }
    // The scene info lives on the stack and is gone before the options are, so they must let go of
    // it first.
    options->mSceneInfo = nullptr;

    std::string bytes = dir.ReadBytes("scene.mox");
    // The byte 7 is the length stored before the name. Searching for both together avoids a hit on
    // the word inside some other text.
    std::string marker = "\x07Summary";
    std::size_t at = bytes.find(marker);
    ASSERT_NE(at, std::string::npos);
    // The length byte found is at offset 12 of the record, so its start lies 12 bytes back.
    std::size_t record = at - 12;
    std::vector<std::string> lines;
    // Skips the 13 fixed bytes, the 7 letters of the name and the record's values, whose length is
    // stored at offset 8. The nested records start there.
    Describe(bytes, record + 13 + 7 + u32At(bytes, record + 8), "", lines);
    std::vector<std::string> expected = {
        "Version I:101",
        "Template I:1",
        "PasswordProtection I:0",
        "ContentCount",
        "ContentCount/Version S:100",
        "ContentCount/Model I:1",
        "ContentCount/Device I:2",
        "ContentCount/Character I:3",
        "ContentCount/Actor I:4",
        "ContentCount/Constraint I:5",
        "ContentCount/Media I:6",
        "SceneInfo S:SceneInfo::GlobalInfo",
        "SceneInfo/Type S:UserData",
        "SceneInfo/Version I:100",
        "SceneInfo/MetaData",
        "SceneInfo/MetaData/Version I:100",
        "SceneInfo/MetaData/Title S:T",
        "SceneInfo/MetaData/Subject S:",
        "SceneInfo/MetaData/Author S:",
        "SceneInfo/MetaData/Keywords S:",
        "SceneInfo/MetaData/Revision S:",
        "SceneInfo/MetaData/Comment S:C",
        "Takes",
        "Takes/Version I:101",
        "Takes/Current S:Second",
        "Takes/Take S:First",
        "Takes/Take/LocalTime L:1 L:2",
        "Takes/Take/ReferenceTime L:0 L:0",
        "Takes/Take S:Second",
        "Takes/Take/Comments S:notes",
        "Takes/Take/LocalTime L:0 L:0",
        "Takes/Take/ReferenceTime L:3 L:4",
        "Takes/Take/Thumbnail",
        "Takes/Take/Thumbnail/Version I:100",
        "Takes/Take/Thumbnail/Format I:0",
        "Takes/Take/Thumbnail/Size I:64",
        "Takes/Take/Thumbnail/ImageEncoding I:0",
        "Takes/Take/Thumbnail/ImageData 12288 values, I:200 to I:7",
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace

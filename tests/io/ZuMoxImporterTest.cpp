/*
 * Checks the importer front end from its static tables up to whole scene imports. The kind tables
 * and the option mirrors are tested first, then Notify on the shared base, then files that a
 * SceneRecipe writes to a scratch folder and the importer opens, queries and imports. A scripted
 * reader registered for kind 6 shows how a reader's codes, texts and options come through the
 * importer. The usual order of calls is Initialize, an optional take or option query, then
 * ImportScene; the password may be set before Initialize, while scene info has to be taken after
 * it. The factory tables, g_progress and g_script outlive a single test, so the tests that use
 * them put them back or reset them.
 */
#include "io/ZuMoxImporter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MoxReaderFixture.h"
#include "io/ZuMoxKindRegistry.h"
#include "io/ZuStreamOptionsBase.h"
#include "scene/ZuMoxSceneInfo.h"
#include "scene/ZuMoxTakeInfo.h"

namespace {

using namespace moxtest;
namespace fmt = moxsdk_2005_08_beta1;
using fmt::ZuMoxImporter;
using fmt::ZuMoxIO;

// ---------------------------------------------------------------------------
// Tables and flags

TEST(ImporterTables, KindRowsAndEmptyTextOutside)
{
    // The position of a row is the file kind, so the order matters: kinds 0 to 2 share the
    // extension "mox" and differ only in their description, and kind 6 is the bvh row that later
    // tests use.
    const char* rows[][2] = {
        {"mox", "MOX binary (*.mox)"},          {"mox", "MOX ascii (*.mox)"},
        {"mox", "MOX encrypted (*.mox)"},       {"dxf", "Autocad DXF (*.dxf)"},
        {"3ds", "3D Studio 3DS (*.3ds)"},       {"obj", "Norel OBJ (*.obj)"},
        {"bvh", "Biovision (*.bvh)"},           {"htr", "Motion Analysis (*.htr)"},
        {"trc", "Motion Analysis (*.trc)"},     {"asf", "Acclaim ASF (*.asf)"},
        {"amc", "Acclaim AMC (*.amc)"},         {"c3d", "Vicon C3D (*.c3d)"},
        {"aoa", "Adaptive Optics AOA (*.aoa)"}, {"mcd", "Superfluo MCD (*.mcd)"},
        {"vpm", "Puppeteer VPM (*.vpm)"},       {"mov", "Wavefront MOV (*.mov)"},
        {"brd", "Ascension BRD (*.brd)"},
    };
    // Stops the test before the loop below could read past the end of a shortened table.
    ASSERT_EQ(std::size(rows), 17u);
    for (int kind = 0; kind < 17; ++kind) {
        EXPECT_STREQ(ZuMoxImporter::GetFileExtension(kind), rows[kind][0]) << kind;
        EXPECT_STREQ(ZuMoxImporter::GetFileFormatDescription(kind), rows[kind][1]) << kind;
    }
    // One below, one above and one far above the range 0 to 16. The answer is an empty string and
    // not null, so a caller can use it as text without a check.
    for (int kind : {-1, 17, 1 << 30}) {
        EXPECT_STREQ(ZuMoxImporter::GetFileExtension(kind), "");
        EXPECT_STREQ(ZuMoxImporter::GetFileFormatDescription(kind), "");
    }
}

TEST(ImporterTables, MoxFileNames)
{
    // The extension only has to contain "mox", in upper or lower case: "a.moxx" and "a.xmoxy"
    // count, "a.mo" does not. A dot is needed, so plain "mox" fails, and a dot in a directory name
    // does not help, so "a.mox/b" fails too. Null is a legal argument and gives false.
    struct Case
    {
        const char* name;
        bool mox;
    } cases[] = {
        {"a.mox", true},       {"A.MOX", true},       {"dir/a.moxx", true},  {"a.b.Mox", true},
        {"a.obj", false},      {"mox", false},        {"a.mox/b", false},    {"dir.mox/file", false},
        {"", false},           {"a.mo", false},       {"a.xmoxy", true},     {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZuMoxImporter::IsMoxFileName(c.name), c.mox) << (c.name ? c.name : "null");
}

TEST(ImporterTables, FactoryTablesRefuseKindsOutsideAndHandBackTheOldFactory)
{
    auto factory = [](fmt::ZuMoxSdkManager*) -> fmt::ZuMoxReader* { return nullptr; };
    for (int kind : {-1, 0, 2, 17})
        EXPECT_EQ(fmt::ZuSetReaderFactory(kind, factory), nullptr) << kind;
    // A refused set and a set that replaces an empty entry both return null, so kind 0 is read
    // back to see that nothing was stored.
    EXPECT_EQ(fmt::ZuGetReaderFactory(0), nullptr);
    fmt::ZuReaderFactory old = fmt::ZuSetReaderFactory(16, factory);
    // The unary plus turns the captureless lambda into a plain function pointer, the type that the
    // table holds and returns.
    EXPECT_EQ(fmt::ZuGetReaderFactory(16), +factory);
    // Puts the old entry back. The table is shared by the whole test program, and
    // EmptyAndNonMoxNames needs kind 16 to have no reader.
    EXPECT_EQ(fmt::ZuSetReaderFactory(16, old), +factory);
    EXPECT_EQ(fmt::ZuGetReaderFactory(16), old);

    // The writer table has its own range: it takes kind 18 and refuses 19, while the reader table
    // already refuses 17.
    auto writer = [](fmt::ZuMoxSdkManager*, fmt::ZuMoxExporter*) -> fmt::ZuMoxWriter* { return nullptr; };
    for (int kind : {-1, 19})
        EXPECT_EQ(fmt::ZuSetWriterFactory(kind, writer), nullptr) << kind;
    fmt::ZuWriterFactory oldWriter = fmt::ZuSetWriterFactory(18, writer);
    EXPECT_EQ(fmt::ZuSetWriterFactory(18, oldWriter), +writer);
}

// The base fixture is constructed before the member initialiser runs, so its manager exists when
// the importer is created from it. The pointer is not destroyed here.
class ImporterTest : public ReaderTest
{
protected:
    ImporterTest() : importer(manager->CreateImporter()) {}
    ZuMoxImporter* importer;
};

TEST_F(ImporterTest, OptionMirrorsByPositionBothWays)
{
    // Indexed by mirror position, the value is the option it stands for. Position 3 stands for
    // option 4, position 10 for option 13 and position 11 for option 11; options 3 and 12 have no
    // mirror.
    const int option[12] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 13, 11};
    for (int position = 0; position < 12; ++position)
        EXPECT_TRUE(importer->GetOptionFlag(position));
    importer->SetOptionFlag(-1, false);
    importer->SetOptionFlag(12, false);
    // All twelve real flags read true at this point, so false can only be the answer for a
    // position outside 0 to 11.
    EXPECT_FALSE(importer->GetOptionFlag(-1));
    EXPECT_FALSE(importer->GetOptionFlag(12));

    for (int position = 0; position < 12; ++position) {
        SCOPED_TRACE(position);
        // Into the options: only the mirror's own option moves.
        importer->ResetOptionFlags();
        importer->SetOptionFlag(position, false);
        Options filled = NewOptions();
        // Options 3 and 12 have no mirror, so they get known, different values that the fill must
        // leave alone.
        filled->SetOption(3, false);
        filled->SetOption(12, true);
        importer->FillStreamOptions(filled.get());
        for (int i = 0; i < fmt::eMoxOptionCount; ++i) {
            // For position 3, option 4 is expected off because of its mirror, option 3 is off
            // because it was set so above, and the rest are on.
            bool expected = i == option[position] ? false : i == 3 ? false : true;
            EXPECT_EQ(filled->GetOption(i), expected) << "option " << i;
        }
        // Out of the options: every mirror but 10 follows.
        importer->ResetOptionFlags();
        Options taken = NewOptions();
        for (int i = 0; i < fmt::eMoxOptionCount; ++i)
            taken->SetOption(i, true);
        taken->SetOption(option[position], false);
        importer->TakeStreamOptions(taken.get());
        // For position 3, option 4 is off, so mirror 3 must read false and the other eleven true.
        // For position 10, option 13 is off, yet all twelve must still read true.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(importer->GetOptionFlag(i), i != position || position == 10) << "mirror " << i;
    }
}

TEST_F(ImporterTest, TakenOptionsAreCopiesAndFillCarriesTakesNameAndPassword)
{
    Options options = NewOptions();
    auto* take = new fmt::ZuMoxTakeInfo;
    take->mName = "Walk";
    take->mSelect = false;
    options->mTakeInfo.Add(take);
    options->mCurrentTakeName = "Walk";
    fmt::ZuMoxSceneInfo info;
    info.mTitle = "Title";
    options->mSceneInfo = &info;
    // The count is compared, not fixed, since the manager may hold infos already. The first take
    // adds one scene info for the importer's copy; the second must not add another, or repeated
    // calls would pile them up.
    int infos = manager->GetSceneInfoCount();
    importer->TakeStreamOptions(options.get());
    EXPECT_EQ(manager->GetSceneInfoCount(), infos + 1);
    importer->TakeStreamOptions(options.get());
    EXPECT_EQ(manager->GetSceneInfoCount(), infos + 1);

    importer->SetPassword("secret");
    Options filled = NewOptions();
    importer->FillStreamOptions(filled.get());
    ASSERT_EQ(filled->mTakeInfo.GetCount(), 1);
    // A different address with the same name and select flag shows a copy: the filled options
    // never share a take info with the options it came from.
    EXPECT_NE(filled->mTakeInfo[0], take);
    EXPECT_STREQ(filled->mTakeInfo[0]->mName, "Walk");
    EXPECT_FALSE(filled->mTakeInfo[0]->mSelect);
    EXPECT_STREQ(filled->mCurrentTakeName, "Walk");
    EXPECT_STREQ(filled->mPassword, "secret");
    // The importer holds a scene info here, but filling does not pass it on. It reaches the scene
    // through ImportScene, as SceneInfoReachesTheScene checks.
    EXPECT_EQ(filled->mSceneInfo, nullptr);
}

// ---------------------------------------------------------------------------
// The base

std::vector<std::string> g_progress;

// The options take a plain function as progress callback, so the calls are gathered in a global. A
// null text is replaced before joining, because building a std::string from null is undefined, and
// the percentage is cut to a whole number to keep the expected strings exact.
void RecordProgress(int code, const char* text, float percent)
{
    g_progress.push_back(std::to_string(code) + "|" + (text ? text : "(null)") + "|" +
                         std::to_string(static_cast<int>(percent)));
}

// Opens the protected current options to the test, so that Notify can be run without an import
// around it. No manager is needed for the calls made on it.
class NotifyingIO : public ZuMoxIO
{
public:
    NotifyingIO() : ZuMoxIO(nullptr) {}
    void SetCurrent(ZuStreamOptions* options) { m_currentOptions = options; }
};

TEST(FrontEndBase, NotifyJoinsTheDetailOnlyWhileOptionsAreCurrent)
{
    g_progress.clear();
    NotifyingIO io;
    // The callback is reached through the current options, so without them a notification is
    // dropped and does not fail.
    io.Notify(1, "Reading", "detail", 10);
    EXPECT_TRUE(g_progress.empty());
    Options options = NewOptions();
    options->mProgress = RecordProgress;
    io.SetCurrent(options.get());
    io.Notify(1, "Reading", "nodes", 10);
    io.Notify(2, "Writing", "", 50);
    io.Notify(3, "Done", nullptr, 100);
    io.Notify(4, nullptr, nullptr, 0);
    // "Reading" with "nodes" becomes "Reading - nodes". An empty or null detail also drops the
    // separator, so "Writing" stays as it is, and a null text with a null detail is passed on as
    // null.
    EXPECT_EQ(g_progress, (std::vector<std::string>{"1|Reading - nodes|10", "2|Writing|50", "3|Done|100",
                                                     "4|(null)|0"}));
    int major = 0, minor = 0, revision = 0;
    ZuMoxIO::GetCurrentFileVersion(major, minor, revision);
    // Folds the three parts into one number to compare them at once: 6, 0 and 0 give 600.
    EXPECT_EQ(major * 100 + minor * 10 + revision, 600);
    EXPECT_EQ(io.GetLastErrorCode(), -1);
    EXPECT_TRUE(io.Initialize("x.mox"));
    EXPECT_STREQ(io.GetFileName(), "x.mox");
}

// ---------------------------------------------------------------------------
// End to end

TEST_F(ImporterTest, ImportsEveryLayoutAndEncoding)
{
    struct Case
    {
        const char* label;
        Encoding encoding;
        bool encrypted;
        bool oldLayout;
        bool summary;
        // The kind that Initialize must find from the content: 0 for binary in either byte order,
        // 1 for ascii, 2 for encrypted. The old layout does not change it.
        int kind;
    } cases[] = {
        {"binary", Encoding::BinaryLittle, false, false, false, 0},
        {"binary, Summary", Encoding::BinaryLittle, false, false, true, 0},
        {"binary version 5", Encoding::BinaryLittle, false, true, true, 0},
        {"big-endian", Encoding::BinaryBig, false, false, false, 0},
        {"ascii", Encoding::Ascii, false, false, false, 1},
        {"ascii version 5", Encoding::Ascii, false, true, false, 1},
        {"encrypted", Encoding::BinaryLittle, true, false, false, 2},
        {"encrypted version 5", Encoding::BinaryLittle, true, true, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SceneRecipe recipe;
        recipe.encoding = c.encoding;
        recipe.encrypted = c.encrypted;
        recipe.oldLayout = c.oldLayout;
        recipe.cameraResolution = true;
        recipe.takes.present = true;
        recipe.takes.current = "Run";
        recipe.takes.takes = {InlineTake("Walk", "slow", 0, 1000, 0, 2000), InlineTake("Run", "", 5, 10, 15, 20)};
        if (c.summary) {
            // The Summary goes into the one appended section, number 0, and repeats the same
            // takes, so the take checks below hold for this case as for those without a Summary.
            recipe.appendedSections = 1;
            recipe.summaryAt = 0;
            recipe.summary.takes = recipe.takes;
        }
        std::string path = Write(recipe, std::string(c.label) + ".mox");
        // The importer is reused for all cases, so the kind is set back to 0. Otherwise a kind
        // left by the case before, such as 1 after an ascii file, could pass for a detected one.
        importer->SetFileKind(0);
        ASSERT_TRUE(importer->Initialize(path.c_str())) << importer->GetLastErrorText();
        EXPECT_EQ(importer->GetFileKind(), c.kind);
        int major = 0, minor = 0, revision = 0;
        importer->GetFileVersion(major, minor, revision);
        // The version 5 cases give 600 as well: only the layout is old there, and the recipe's
        // version is left at its default.
        EXPECT_EQ(major * 100 + minor * 10 + revision, 600);
        ZuString camera, mode;
        double width = 0, height = 0;
        EXPECT_TRUE(importer->GetCurrentCameraResolution(camera, mode, width, height));
        EXPECT_STREQ(camera, "Producer Perspective");
        EXPECT_STREQ(mode, "Custom");
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);

        ASSERT_EQ(importer->GetTakeCount(), 2);
        EXPECT_STREQ(importer->GetTakeInfo(0)->mName, "Walk");
        EXPECT_STREQ(importer->GetTakeInfo(1)->mName, "Run");
        EXPECT_EQ(importer->GetTakeInfo(2), nullptr);
        EXPECT_EQ(importer->GetTakeInfo(-1), nullptr);
        EXPECT_STREQ(importer->GetCurrentTakeName(), "Run");

        // The same bytes under a second name let a separate reader repeat the calls while the
        // importer keeps its own file open.
        std::string twinName = std::string(c.label) + " twin.mox";
        dir.WriteBytes(twinName, dir.ReadBytes(std::string(c.label) + ".mox"));

        // GetImportOptions replaces the take infos by copies of its options'.
        fmt::ZuMoxTakeInfo* before = importer->GetTakeInfo(0);
        // Marks the old take info. GetTakeInfo(0) must read true again after the options are
        // fetched, which shows that the marked object was replaced. The pointer is not used past
        // that call.
        before->mSelect = false;
        // The caller owns the returned options, so they go into the owning handle at once. The
        // cast relies on the file being a MOX kind; the IsA check below confirms it.
        Options options(static_cast<ZuStreamOptionsMox*>(importer->GetImportOptions(false)));
        ASSERT_NE(options, nullptr);
        ASSERT_TRUE(options->IsA(ZuStreamOptionsMox::ClassId()));
        EXPECT_EQ(ViewOf(*options), OptionsOf(dir.Path(twinName)));
        EXPECT_EQ(importer->GetTakeCount(), 2);
        EXPECT_NE(importer->GetTakeInfo(0), options->mTakeInfo[0]);
        EXPECT_TRUE(importer->GetTakeInfo(0)->mSelect);
        EXPECT_TRUE(importer->ImportScene(scene, options.get())) << importer->GetLastErrorText();

        // UpdateSummary is the reader's, after the same calls on a twin.
        ZuMoxReaderMox reader(manager, nullptr);
        ASSERT_TRUE(reader.FileOpen(dir.Path(twinName).c_str()));
        // Two option reads repeat the importer's two, one for the take query and one for
        // GetImportOptions. The scene is then read with the second, so both readers stand at the
        // same point when UpdateSummary is compared.
        Options first(reader.GetReadOptions(nullptr, true));
        Options second(reader.GetReadOptions(nullptr, true));
        EXPECT_TRUE(reader.Read(scene, second.get()));
        EXPECT_EQ(importer->UpdateSummary(options.get()), reader.UpdateSummary(options.get()));

        // Without options after a take query: the importer's own copies.
        ASSERT_TRUE(importer->Initialize(path.c_str()));
        ASSERT_EQ(importer->GetTakeCount(), 2);
        EXPECT_TRUE(importer->ImportScene(scene)) << importer->GetLastErrorText();
    }
}

TEST_F(ImporterTest, VersionsAndRefusedVersions)
{
    SceneRecipe recipe;
    recipe.oldLayout = true;
    recipe.definitions = false;
    // The stored number 3000 is not reported as 3.0.0: the importer answers 5.0.0, which folds to
    // 500.
    recipe.version = 3000;
    std::string path = Write(recipe);
    ASSERT_TRUE(importer->Initialize(path.c_str())) << importer->GetLastErrorText();
    int major = 0, minor = 0, revision = 0;
    importer->GetFileVersion(major, minor, revision);
    EXPECT_EQ(major * 100 + minor * 10 + revision, 500);

    std::string good = WriteSceneFile(dir, SceneRecipe());
    // A sound file with only its version changed, so that the refusal can come from nothing but
    // the version.
    dir.WriteBytes("new.mox", WithVersion(good, 7000));
    EXPECT_FALSE(importer->Initialize(dir.Path("new.mox").c_str()));
    EXPECT_EQ(importer->GetLastErrorCode(), ZuMoxIO::eFileVersionNotSupportedYet);
    EXPECT_STREQ(importer->GetLastErrorText(), "MOX file version 7.0.0 is not supported in this product");
    // The version of a refused file can still be asked for, which lets a caller name it: 7000 is
    // given as 7, 0, 0.
    importer->GetFileVersion(major, minor, revision);
    EXPECT_EQ(major, 7);
    // No half-open reader answers afterwards.
    EXPECT_EQ(importer->GetTakeCount(), 0);
    EXPECT_FALSE(importer->UpdateSummary(nullptr));

    // A file that is there but holds no scene gives the corrupted code, while a missing file gives
    // the not-opened code.
    dir.WriteBytes("bad.mox", "no scene at all");
    EXPECT_FALSE(importer->Initialize(dir.Path("bad.mox").c_str()));
    EXPECT_EQ(importer->GetLastErrorCode(), ZuMoxIO::eFileCorrupted);
    EXPECT_FALSE(importer->Initialize(dir.Path("missing.mox").c_str()));
    EXPECT_EQ(importer->GetLastErrorCode(), ZuMoxIO::eFileNotOpened);
    // The failed open sets the version back to zero, so the 7 of the refused file does not linger.
    importer->GetFileVersion(major, minor, revision);
    EXPECT_EQ(major, 0);
}

TEST_F(ImporterTest, SceneInfoReachesTheScene)
{
    Options options = NewOptions();
    fmt::ZuMoxSceneInfo info;
    info.mTitle = "Imported";
    options->mSceneInfo = &info;
    // Taken before Initialize only to show that it gets lost. A scene info meant for the import
    // has to be taken after Initialize, as done further down.
    importer->TakeStreamOptions(options.get());
    std::string path = Write(SceneRecipe());
    importer->Initialize(path.c_str());
    // Initialize forgot it.
    EXPECT_EQ(importer->GetSceneInfo(), nullptr);
    importer->TakeStreamOptions(options.get());
    ASSERT_NE(importer->GetSceneInfo(), nullptr);
    EXPECT_STREQ(importer->GetSceneInfo()->mTitle, "Imported");
    // These options carry no scene info of their own, so the title found on the scene can only
    // come from the importer.
    Options own = NewOptions();
    EXPECT_TRUE(importer->ImportScene(scene, own.get()));
    ASSERT_NE(scene->GetSceneInfo(), nullptr);
    // The scene gets an object of its own, not the importer's, so the two can change or go away
    // separately.
    EXPECT_NE(scene->GetSceneInfo(), importer->GetSceneInfo());
    EXPECT_STREQ(scene->GetSceneInfo()->mTitle, "Imported");
}

TEST_F(ImporterTest, PasswordErrorAndSetPassword)
{
    SceneRecipe recipe;
    recipe.password = "open sesame";
    std::string path = Write(recipe);
    // A take query makes the importer read the file's options before the import, so the password
    // has to be checked both with and without that earlier read.
    for (bool queryFirst : {true, false}) {
        SCOPED_TRACE(queryFirst);
        // The password outlasts Initialize, so the second pass must clear the right one left by
        // the first; otherwise its failing import would succeed.
        importer->SetPassword("");
        ASSERT_TRUE(importer->Initialize(path.c_str()));
        if (queryFirst)
            importer->GetTakeCount();
        EXPECT_FALSE(importer->ImportScene(scene));
        EXPECT_EQ(importer->GetLastErrorCode(), ZuMoxIO::ePasswordError);
        EXPECT_STREQ(importer->GetLastErrorText(), "File is password protected and the provided password is wrong.");
        // The message may say that the password is wrong but must not contain the real one.
        EXPECT_EQ(std::string(importer->GetLastErrorText()).find("sesame"), std::string::npos);

        importer->SetPassword("open sesame");
        ASSERT_TRUE(importer->Initialize(path.c_str()));
        if (queryFirst)
            importer->GetTakeCount();
        EXPECT_TRUE(importer->ImportScene(scene)) << importer->GetLastErrorText();
    }
    // Caller options with a wrong password.
    ASSERT_TRUE(importer->Initialize(path.c_str()));
    Options options = NewOptions();
    // The importer still holds the right password from the loop. The import must fail all the
    // same, because the password in the caller's options is the one that counts.
    options->mPassword = "wrong";
    EXPECT_FALSE(importer->ImportScene(scene, options.get()));
    EXPECT_EQ(importer->GetLastErrorCode(), ZuMoxIO::ePasswordError);
}

// A binary or encrypted file cut after its header opens and fails to read:
// code 7 with the field file's text, and a sound read after it leaves no
// code.
TEST_F(ImporterTest, AFileCutAfterItsHeaderFailsWithTheFieldFilesText)
{
    std::string sound = Write(SceneRecipe(), "sound.mox");
    for (bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted);
        SceneRecipe recipe;
        recipe.encrypted = encrypted;
        std::string bytes = WriteSceneFile(dir, recipe, "whole.mox");
        ASSERT_GT(bytes.size(), 64u);
        // Half of the bytes still include what Initialize looks at, so opening succeeds and the
        // damage shows only when ImportScene reads the content.
        dir.WriteBytes("cut.mox", bytes.substr(0, bytes.size() / 2));
        ASSERT_TRUE(importer->Initialize(dir.Path("cut.mox").c_str())) << importer->GetLastErrorText();
        EXPECT_FALSE(importer->ImportScene(scene));
        EXPECT_EQ(importer->GetLastErrorCode(), ZuMoxIO::eUnidentifiedError);
        EXPECT_STREQ(importer->GetLastErrorText(), "File is corrupted");

        ASSERT_TRUE(importer->Initialize(sound.c_str()));
        EXPECT_TRUE(importer->ImportScene(scene)) << importer->GetLastErrorText();
        EXPECT_EQ(importer->GetLastErrorCode(), -1);
    }
}

TEST_F(ImporterTest, EmptyAndNonMoxNames)
{
    // An empty name is accepted here. The error is raised by the first call that needs the file.
    ASSERT_TRUE(importer->Initialize(""));
    const char* text = "Uninitialized filename, use method Initialize(char* pFilename) first";
    // The query runs while the argument is worked out, so its error is already set when the body
    // looks. Clearing it at the end keeps one query's error from passing for the next one's.
    auto expectUninitialised = [&](bool ok) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(importer->GetLastErrorCode(), ZuMoxIO::eUninitializedFilename);
        EXPECT_STREQ(importer->GetLastErrorText(), text);
        importer->GetError().Clear();
    };
    expectUninitialised(importer->GetTakeCount() != 0);
    expectUninitialised(importer->GetTakeInfo(0) != nullptr);
    // Reading the first character relies on the name being an empty string, not null, when there
    // is no file.
    expectUninitialised(*importer->GetCurrentTakeName() != 0);
    expectUninitialised(importer->GetSceneInfo() != nullptr);
    expectUninitialised(importer->GetImportOptions(false) != nullptr);
    expectUninitialised(importer->ImportScene(scene));

    // Not a MOX name: nothing opened.
    std::string path = Write(SceneRecipe(), "scene.bvh");
    ASSERT_TRUE(importer->Initialize(path.c_str()));
    EXPECT_EQ(importer->GetLastErrorCode(), -1);
    // Kind 6 has no reader registered in this test, yet asking for takes is no error: a kind that
    // is not MOX simply has none. Only fetching options or importing needs the reader.
    importer->SetFileKind(6);
    EXPECT_EQ(importer->GetTakeCount(), 0);
    EXPECT_EQ(importer->GetLastErrorCode(), -1);
    EXPECT_STREQ(importer->GetCurrentTakeName(), "");
    // Kinds without a reader, inside and outside the table.
    for (int kind : {6, 16, 17, -1}) {
        // The kind is stored unchecked, even 17 and -1, and GetFileKind gives it back unchanged.
        // The missing reader is reported later, by the calls that need one.
        importer->SetFileKind(kind);
        importer->GetError().Clear();
        EXPECT_EQ(importer->GetImportOptions(false), nullptr);
        EXPECT_EQ(importer->GetLastErrorCode(), ZuMoxIO::eFileNotOpened) << kind;
        EXPECT_FALSE(importer->ImportScene(scene));
        EXPECT_EQ(importer->GetLastErrorCode(), ZuMoxIO::eFileNotOpened) << kind;
        EXPECT_EQ(importer->GetFileKind(), kind);
    }
}

// ---------------------------------------------------------------------------
// A registered reader

struct TestReaderScript
{
    // A negative code lets FileOpen succeed; 0 or more makes it fail with this code and openText.
    int openCode = -1;
    std::string openText;
    // Chooses the class of the options handed out: MOX options when true, OBJ options when false.
    bool mox = true;
    bool readOk = true;
    // Set as the reader's error only when readOk is false.
    int readCode = 7;
    int reads = 0;
    // The importer's current options as seen from inside Read, the only time they are expected to
    // be set.
    ZuStreamOptions* current = nullptr;
    // The importer under test, set by the fixture. While it is null, Read records null as the
    // current options.
    ZuMoxIO* io = nullptr;
};
// Global because the tests never hold the reader that the importer creates, and the factory is a
// captureless function that can carry no state.
TestReaderScript g_script;

// Looks at g_script on each call and not at construction, so a test can change the outcome between
// two calls without registering anything again.
class TestReader : public fmt::ZuMoxReader
{
public:
    explicit TestReader(ZuMoxSdkManager* manager) : ZuMoxReader(manager) {}
    bool FileOpen(const char*) override
    {
        if (g_script.openCode < 0)
            return true;
        m_error.SetCodeAndText(g_script.openCode, g_script.openText.c_str());
        return false;
    }
    bool FileClose() override { return true; }
    bool IsFileOpen() override { return true; }
    ZuStreamOptions* GetReadOptions(bool) override
    {
        if (g_script.mox) {
            ZuStreamOptionsMox* options = ZuStreamOptionsMox::Create();
            // Option 0 is switched off as a mark: mirror 0 reads false once the importer has taken
            // these options in.
            options->SetOption(0, false);
            return options;
        }
        return fmt::ZuStreamOptionsObj::Create();
    }
    bool Read(ZuMoxSceneContainer*, ZuStreamOptions*) override
    {
        ++g_script.reads;
        g_script.current = g_script.io ? g_script.io->GetCurrentOptions() : nullptr;
        m_statusText = "read by the test reader";
        if (!g_script.readOk)
            m_error.SetCode(g_script.readCode);
        return g_script.readOk;
    }
};

class RegisteredReaderTest : public ImporterTest
{
protected:
    RegisteredReaderTest()
    {
        // The script is replaced as a whole first, so that nothing set by an earlier test remains;
        // the importer is entered after that, or it would be wiped again.
        g_script = TestReaderScript();
        g_script.io = importer;
        m_old = fmt::ZuSetReaderFactory(6, [](ZuMoxSdkManager* m) -> ZuMoxReader* { return new TestReader(m); });
        importer->SetFileKind(6);
        // Not a MOX name, so nothing is opened here and the file need not exist. The registered
        // reader comes into play with the first call that needs it.
        importer->Initialize("motion.bvh");
    }
    // Gives kind 6 its former entry back, since EmptyAndNonMoxNames expects no reader there.
    ~RegisteredReaderTest() override { fmt::ZuSetReaderFactory(6, m_old); }
    fmt::ZuReaderFactory m_old;
};

TEST_F(RegisteredReaderTest, OpenCodesMapWithTheReadersText)
{
    struct Case
    {
        // Codes 0 to 3 keep their number, while 4 to 7 all become 7: a reader's 5 on opening
        // arrives as 7, with the reader's text unchanged.
        int readerCode;
        int code;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 7}, {5, 7}, {6, 7}, {7, 7}};
    for (const Case& c : cases) {
        g_script.openCode = c.readerCode;
        // The text differs for each case, so one left over from the case before would be noticed.
        g_script.openText = "reader text " + std::to_string(c.readerCode);
        EXPECT_EQ(importer->GetImportOptions(false), nullptr);
        EXPECT_EQ(importer->GetLastErrorCode(), c.code);
        EXPECT_EQ(importer->GetLastErrorText(), g_script.openText);
    }
}

TEST_F(RegisteredReaderTest, OptionsOfTheKindAndStatusText)
{
    // Options of another class are handed out, not taken in.
    g_script.mox = false;
    ZuStreamOptions* options = importer->GetImportOptions(false);
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(options->IsA(ZuStreamOptionsMox::ClassId()));
    EXPECT_TRUE(importer->GetOptionFlag(0));
    EXPECT_TRUE(importer->ImportScene(scene, options));
    // The caller's own object is current during the read, not a copy, and it is no longer current
    // once ImportScene returns.
    EXPECT_EQ(g_script.current, options);
    EXPECT_EQ(importer->GetCurrentOptions(), nullptr);
    ZuMoxImporter::DestroyStreamOptions(options);
    ZuMoxImporter::DestroyStreamOptions(nullptr);
    ZuString status;
    importer->GetStatusText(status);
    EXPECT_STREQ(status, "read by the test reader");

    g_script.mox = true;
    // With no options given, the importer gets them from the reader and takes them in, which is
    // why mirror 0 is off afterwards.
    EXPECT_TRUE(importer->ImportScene(scene));
    EXPECT_NE(g_script.current, nullptr);
    EXPECT_FALSE(importer->GetOptionFlag(0));
    EXPECT_EQ(importer->GetTakeCount(), 0);

    g_script.readOk = false;
    // Read codes map differently from open codes: 5 becomes the password error, and 3, which is
    // kept on opening, becomes the unidentified error here.
    for (int code : {5, 3}) {
        g_script.readCode = code;
        EXPECT_FALSE(importer->ImportScene(scene));
        EXPECT_EQ(importer->GetLastErrorCode(), code == 5 ? ZuMoxIO::ePasswordError : ZuMoxIO::eUnidentifiedError);
    }
    // Only the MOX reader's own text is carried.
    EXPECT_STREQ(importer->GetLastErrorText(), "Unidentified error");
}

// ---------------------------------------------------------------------------
// The file-object forms

TEST_F(ImporterTest, FileObjectFormsLeaveTheImportersStateAlone)
{
    // The cast selects the file-object form; the other form used in these tests takes a bool.
    EXPECT_EQ(importer->GetImportOptions(static_cast<IMoxObject*>(nullptr)), nullptr);
    EXPECT_EQ(importer->GetLastErrorCode(), ZuMoxIO::eFileNotCreated);
    Options options = NewOptions();
    // With both the options and the file missing, the options are reported first.
    EXPECT_FALSE(importer->ImportScene(scene, nullptr, nullptr));
    EXPECT_EQ(importer->GetLastErrorCode(), ZuMoxIO::eStreamOptionsNotSet);
    EXPECT_FALSE(importer->ImportScene(scene, options.get(), nullptr));
    EXPECT_EQ(importer->GetLastErrorCode(), ZuMoxIO::eFileNotCreated);

    SceneRecipe recipe;
    recipe.takes.present = true;
    recipe.takes.current = "Walk";
    recipe.takes.takes = {InlineTake("Walk", "", 0, 10, 0, 10)};
    std::string path = Write(recipe);
    // This recipe asks for no takes, so the importer's count of 1 would change if the nested
    // file's options were taken in.
    SceneRecipe other;
    std::string otherPath = Write(other, "other.mox");
    ASSERT_TRUE(importer->Initialize(path.c_str()));
    ASSERT_EQ(importer->GetTakeCount(), 1);
    fmt::ZuMoxTakeInfo* take = importer->GetTakeInfo(0);
    // Switched off as a mark: taking in the nested options would be expected to turn it on again.
    importer->SetOptionFlag(4, false);

    std::unique_ptr<LoggingReader> nested = Opened(otherPath);
    Options nestedOptions(static_cast<ZuStreamOptionsMox*>(importer->GetImportOptions(nested->File())));
    ASSERT_NE(nestedOptions, nullptr);
    EXPECT_TRUE(importer->ImportScene(scene, nestedOptions.get(), nested->File())) << importer->GetLastErrorText();
    EXPECT_EQ(importer->GetTakeCount(), 1);
    // The same address means that the take list was not even rebuilt, unlike after
    // GetImportOptions(false), which replaces the infos by copies.
    EXPECT_EQ(importer->GetTakeInfo(0), take);
    EXPECT_FALSE(importer->GetOptionFlag(4));
    EXPECT_TRUE(importer->ImportScene(scene)) << importer->GetLastErrorText();
}

// ---------------------------------------------------------------------------
// Through the manager

TEST_F(ImporterTest, ManagerListsAndRefusesImporters)
{
    ZuMoxImporter* second = manager->CreateImporter();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, importer);
    EXPECT_EQ(second->GetManager(), manager);
    EXPECT_TRUE(manager->DestroyImporter(second));
    // Built with the manager but not by it, so the manager does not list it. Destroying it must be
    // refused, because the object lives on the stack.
    ZuMoxImporter stray(manager);
    EXPECT_FALSE(manager->DestroyImporter(&stray));
    EXPECT_FALSE(manager->DestroyImporter(nullptr));
}

}  // namespace

// The frame of the version 6 writer: sections and comment lines, options,
// the own and the handed file, error codes and texts, the node identifier,
// texts the ascii encoding cannot hold, deep hierarchies, and the rotation
// comparison it shares.
#include <algorithm>
#include <pthread.h>
#include <cmath>
#include <random>

#include "Mox6Fixture.h"
#include "base/ZuEulerContinuity.h"
#include "base/ZugeEuler.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxHeaderInfo.h"
#include "io/ZuStreamOptionsMotion.h"

namespace mox6test {
namespace {

// The body's top-level fields of a file's first section, by name (the
// header fields apart); the ascii cases check their order in the text.
std::vector<std::string> TopFields(const std::string& path, const char* password = nullptr)
{
    // The seven names TopFields looks for. Other fields at the top level are dropped, so header
    // fields do not disturb the comparisons. A name that occurs twice in the file is kept twice,
    // which makes a doubled section show up as a mismatch.
    static const std::vector<std::string> kBody = {"Definitions", "Objects",     "NodeId",  "Relations",
                                                   "Connections", "Takes",       "Version5"};
    ZuMox mox;
    std::vector<std::string> names;
    // A file that does not open gives one odd entry and not an empty list, because an empty list
    // is a valid result: the result table expects 0 body fields in a handed file after a refused
    // write.
    if (!mox.FileOpen(path.c_str(), false, true, nullptr))
        return {"(not opened)"};
    // The password has to be given after the open and before the fields are listed.
    if (password)
        mox.CheckPassword(password);
    for (int i = 0; i < mox.GetFieldCount(); ++i) {
        std::string name = mox.GetFieldName(i);
        if (std::find(kBody.begin(), kBody.end(), name) != kBody.end())
            names.push_back(name);
    }
    // Sorting makes the result independent of the file's order, so expected lists are written
    // alphabetically. Order in the file is checked separately by InOrder.
    std::sort(names.begin(), names.end());
    return names;
}

// Gives -1 for a file that does not open, which can match neither of the expected counts, 1 and 2.
int SectionCount(const std::string& path)
{
    ZuMox mox;
    return mox.FileOpen(path.c_str(), false, false, nullptr) ? mox.GetSectionCount() : -1;
}

// Alphabetical to match the sorted result of TopFields; this is not the order in which the
// sections stand in a file.
const std::vector<std::string> kSections = {"Connections", "Definitions", "Objects", "Relations", "Takes",
                                            "Version5"};

// The positions of the top-level fields in an ascii text, in order.
bool InOrder(const std::string& text, const std::vector<std::string>& names)
{
    // Each search starts just past the previous hit, so a name that stands only before its
    // predecessor is not found. The leading line end ties the name to the start of a line, so an
    // indented field of the same name does not count.
    std::size_t at = 0;
    for (const std::string& name : names) {
        std::size_t found = text.find("\n" + name + ": ", at);
        if (found == std::string::npos)
            return false;
        at = found + 1;
    }
    return true;
}

TEST_F(Mox6Test, EmptySceneGivesTheFiveSectionsWithCommentsInAscii)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    Options options = NewOptions();
    ASSERT_TRUE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eAscii, "empty.mox"));
    std::string text = dir.ReadBytes("empty.mox");
    std::string dashes(66, '-');
    // Moves past each comment found, so the four titles must come in the listed order and not
    // merely be present.
    std::size_t at = 0;
    for (const char* title : {" Object definitions", " Object properties", " Object relations",
                              " Object connections"}) {
        std::string comments = std::string("\n;") + title + "\n;" + dashes + "\n\n";
        std::size_t found = text.find(comments, at);
        ASSERT_NE(found, std::string::npos) << title;
        at = found + comments.size();
    }
    // The last comment differs in form from the four above: no space before the title and 52
    // dashes where they have 66.
    EXPECT_NE(text.find(";Takes and animation section\n;" + std::string(52, '-') + "\n\n", at), std::string::npos);
    EXPECT_EQ(TopFields(dir.Path("empty.mox")), kSections);
    EXPECT_TRUE(InOrder(text, {"Definitions", "Objects", "Relations", "Connections", "Takes", "Version5"}));
    EXPECT_EQ(SectionCount(dir.Path("empty.mox")), 1);
    EXPECT_EQ(text.find("Summary"), std::string::npos);

    // The same scene and options go through a second write, so the differences below come from the
    // binary mode alone.
    ASSERT_TRUE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eBinary, "empty binary.mox"));
    EXPECT_EQ(TopFields(dir.Path("empty binary.mox")), kSections);
    EXPECT_EQ(dir.ReadBytes("empty binary.mox").find("Object definitions"), std::string::npos);
    // The Summary section follows the body in a binary file only.
    EXPECT_EQ(SectionCount(dir.Path("empty binary.mox")), 2);
}

// Runs every pairing of four kinds of options with three file situations, once in each file mode:
// 12 rows in 2 modes, so 24 writers. Each round uses a fresh writer and fresh file names, so no
// error code or file carries over from the row before.
TEST_F(Mox6Test, OptionsFileAndResultTable)
{
    SmallScene s = BuildSmallScene(manager);
    enum EOptions { eMox, eMotion, eNull, eOther };
    enum EFile { eOwn, eHanded, eNone };
    struct Row
    {
        EOptions options;
        EFile file;
        int code;  // -1 for success
    };
    // Where both options and file are wrong, the options decide: null options with no file give 4,
    // and only usable options with no file give 2.
    const Row rows[] = {
        {eMox, eOwn, -1},    {eMotion, eOwn, -1},    {eNull, eOwn, 4},    {eOther, eOwn, 4},
        {eMox, eHanded, -1}, {eMotion, eHanded, -1}, {eNull, eHanded, 4}, {eOther, eHanded, 4},
        {eMox, eNone, 2},    {eMotion, eNone, 2},    {eNull, eNone, 4},   {eOther, eNone, 4},
    };
    int n = 0;
    for (int mode : {0, 1}) {
        for (const Row& row : rows) {
            std::string label = std::to_string(mode) + " " + std::to_string(row.options) + " " +
                                std::to_string(row.file);
            SCOPED_TRACE(label);
            // Both names share one number, raised only on the second line. The first round uses
            // own0 and handed0, and the second mode starts at own12, so a file left by an earlier
            // round cannot satisfy a later check.
            std::string own = "own" + std::to_string(n) + ".mox";
            std::string handed = "handed" + std::to_string(n++) + ".mox";
            ZuMoxWriterMox6 writer(manager, nullptr);
            writer.SetFileMode(mode);
            // The writer's own file is created in the handed rows too. That lets the checks below
            // show that a handed file takes precedence and the own one stays unwritten.
            if (row.file != eNone) {
                ASSERT_TRUE(writer.FileCreate(dir.Path(own).c_str()));
            }
            IMoxObject* file = nullptr;
            if (row.file == eHanded) {
                file = IMoxObject::Create();
                ZuMoxHeaderInfo header;
                ASSERT_TRUE(file->FileCreate(dir.Path(handed).c_str(), mode != 0, false, &header));
            }
            Options mox = NewOptions();
            ZuStreamOptionsMotion* motion = ZuStreamOptionsMotion::Create();
            // For eOther the motion pointer is only a placeholder; it is replaced below by the
            // plain base-class object before the write.
            ZuStreamOptions* options = row.options == eMox      ? static_cast<ZuStreamOptions*>(mox.get())
                                       : row.options == eMotion ? static_cast<ZuStreamOptions*>(motion)
                                       : row.options == eOther  ? static_cast<ZuStreamOptions*>(motion)
                                                                : nullptr;
            // A base-class object stands for options of another class.
            struct Other : ZuStreamOptions
            {
            };
            Other* other = nullptr;
            if (row.options == eOther) {
                other = new Other;
                options = other;
            }
            bool ok = writer.Write(s.scene, options, file);
            EXPECT_EQ(ok, row.code < 0);
            EXPECT_EQ(writer.GetLastErrorCode(), row.code);
            if (row.code >= 0) {
                // Code 2 has this text when no file was ever created. CreateAndCloseErrors expects
                // a different text for the same code after a create that failed.
                EXPECT_STREQ(writer.GetLastErrorText(), row.code == 4 ? "Stream options not set" : "File not created");
            }
            if (file) {
                // The write does not close a handed file: the caller still owns it, and has to
                // close it before it can be read back here.
                file->FileClose();
                file->Destroy();
                // Motion options write no Version5 block.
                std::size_t fields = row.options == eMotion ? 5u : 6u;
                EXPECT_EQ(TopFields(dir.Path(handed)).size(), row.code < 0 ? fields : 0u);
                // A handed file keeps a single section in both modes, while the writer's own
                // binary file gets a second one, checked further down.
                EXPECT_EQ(SectionCount(dir.Path(handed)), 1);
            }
            bool ownWritten = row.file == eOwn && row.code < 0;
            if (row.file != eNone) {
                // Neither a successful write, a refused one, nor one into a handed file closes the
                // writer's own file; that takes FileClose.
                EXPECT_TRUE(writer.IsFileOpen());
                EXPECT_TRUE(writer.FileClose());
                if (ownWritten) {
                    EXPECT_EQ(TopFields(dir.Path(own)).size(), row.options == eMotion ? 5u : 6u);
                    EXPECT_EQ(SectionCount(dir.Path(own)), mode == 0 ? 1 : 2);
                } else {
                    EXPECT_FALSE(dir.Exists(own)) << "a file never written into is not put in place";
                }
            }
            if (ownWritten && row.options == eMotion) {
                // Motion options: the switcher is written as a null, no characters.
                std::string bytes = dir.ReadBytes(own);
                // Only the ascii file is searched, since the quoted form of the switcher's name is
                // a matter of the text format.
                if (mode == 0) {
                    EXPECT_EQ(bytes.find("\"CameraSwitcher\""), std::string::npos);
                    EXPECT_EQ(bytes.find("ControlSetPlug::"), std::string::npos);
                    EXPECT_EQ(bytes.find("Constraint::Hero"), std::string::npos);
                    EXPECT_NE(bytes.find("Constraint::Follow"), std::string::npos);
                }
            }
            // Both objects belong to the test. The motion options are made in every round, used or
            // not, while other is null except in the eOther rows, where delete on null does
            // nothing.
            motion->Destroy();
            delete other;
        }
    }
}

TEST_F(Mox6Test, CreateAndCloseErrors)
{
    // An ordinary file named plain makes plain/scene.mox a path through something that is not a
    // directory, so the create must fail.
    dir.WriteBytes("plain", "x");
    ZuMoxWriterMox6 writer(manager, nullptr);
    EXPECT_FALSE(writer.FileCreate(dir.Path("plain/scene.mox").c_str()));
    // Either code is accepted for the failed create; the two checks after it make sure that the
    // text is a specific one.
    EXPECT_TRUE(writer.GetLastErrorCode() == 2 || writer.GetLastErrorCode() == 5) << writer.GetLastErrorCode();
    EXPECT_STRNE(writer.GetLastErrorText(), "File not created");
    EXPECT_STRNE(writer.GetLastErrorText(), "Unidentified error");
    // A failed create still leaves the writer counted as open. Writing is refused with code 2
    // until FileClose resets it, and only then does another close report code 1.
    EXPECT_TRUE(writer.IsFileOpen());
    Options options = NewOptions();
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    EXPECT_FALSE(writer.Write(scene, options.get()));
    EXPECT_EQ(writer.GetLastErrorCode(), 2);
    writer.FileClose();
    EXPECT_FALSE(writer.IsFileOpen());
    EXPECT_FALSE(writer.FileClose());
    EXPECT_EQ(writer.GetLastErrorCode(), 1);
    EXPECT_STREQ(writer.GetLastErrorText(), "File not opened");

    // A second write would put a body after the Summary: refused, the file unchanged.
    ZuMoxWriterMox6 second(manager, nullptr);
    ASSERT_TRUE(second.FileCreate(dir.Path("once.mox").c_str()));
    ASSERT_TRUE(second.Write(scene, options.get()));
    // Taken while the writer is still open, between the two writes, so the comparison below sees
    // only what the refused second write did.
    std::string bytes = dir.ReadBytes("once.mox");
    EXPECT_FALSE(second.Write(scene, options.get()));
    EXPECT_EQ(second.GetLastErrorCode(), 2);
    EXPECT_EQ(dir.ReadBytes("once.mox"), bytes);
    EXPECT_TRUE(second.FileClose());

    // After error 4 the file waits for a write with proper options.
    ZuMoxWriterMox6 third(manager, nullptr);
    ASSERT_TRUE(third.FileCreate(dir.Path("later.mox").c_str()));
    EXPECT_FALSE(third.Write(scene, nullptr));
    EXPECT_EQ(third.GetLastErrorCode(), 4);
    EXPECT_TRUE(third.Write(scene, options.get()));
    EXPECT_TRUE(third.FileClose());
    EXPECT_EQ(TopFields(dir.Path("later.mox")), kSections);
}

TEST_F(Mox6Test, NodeIdentifierStandsAtTheTopLevel)
{
    SmallScene s = BuildSmallScene(manager);
    Options options = NewOptions();
    options->mPasswordProtection = true;
    options->mPassword = "secret";
    ASSERT_TRUE(WriteFile(s.scene, options.get(), ZuMoxWriterMox6::eBinary, "protected.mox"));
    // NodeId stands here by alphabet, between Definitions and Objects; the position in the file is
    // not tested.
    std::vector<std::string> expected = {"Connections", "Definitions", "NodeId", "Objects", "Relations", "Takes",
                                         "Version5"};
    EXPECT_EQ(TopFields(dir.Path("protected.mox"), "secret"), expected);
    EXPECT_EQ(lastStatus.IsEmpty(), true);

    // Ascii cannot carry it: a status line, no identifier, and never the password.
    ASSERT_TRUE(WriteFile(s.scene, options.get(), ZuMoxWriterMox6::eAscii, "ascii.mox"));
    // The ascii write succeeds with the protection left out, so this status line is the only sign
    // the caller gets.
    EXPECT_STREQ(lastStatus, "Password protection needs a binary file: the file was written without it.\n");
    EXPECT_EQ(TopFields(dir.Path("ascii.mox")), kSections);
    EXPECT_EQ(dir.ReadBytes("ascii.mox").find("secret"), std::string::npos);

    // Inside an open block the field file refuses and writes nothing.
    ZuMox mox;
    ZuMoxHeaderInfo header;
    ASSERT_TRUE(mox.FileCreate(dir.Path("block.mox").c_str(), true, false, &header));
    mox.BeginField("Objects");
    mox.OpenFieldBlock();
    // The same call succeeds a few lines later, once the block and its field are closed, so it is
    // the place that is refused and not the password.
    EXPECT_FALSE(mox.WriteNodeId("secret"));
    mox.CloseFieldBlock();
    mox.EndField();
    // The error is read after the block and field are closed, so it has to outlast both calls.
    EXPECT_LT(mox.GetErrorCode(), 0);
    EXPECT_TRUE(mox.WriteNodeId("secret"));
    mox.FileClose();
    // The refused attempt left no trace and the later one did: NodeId is listed once, ahead of
    // Objects only because of the sorting.
    EXPECT_EQ(TopFields(dir.Path("block.mox"), "secret"), (std::vector<std::string>{"NodeId", "Objects"}));
}

TEST_F(Mox6Test, AsciiTextsWithQuotesOrLineEndsFailTheWrite)
{
    // One name for each refused character: a double quote, a line feed and a carriage return.
    for (const char* name : {"Bad\"Name", "Two\nLines", "Carriage\rReturn"}) {
        SCOPED_TRACE(name);
        ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
        Below(manager, scene->GetRootNode(), name, nullptr);
        Options options = NewOptions();
        EXPECT_FALSE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eAscii, "bad.mox"));
        // Refused before a byte is written, naming the node.
        EXPECT_EQ(lastCode, 5);
        EXPECT_EQ(lastText, std::string("Names an ascii file cannot hold (a double quote or a line end):\n    Model::") +
                                name);
        EXPECT_TRUE(lastStatus.IsEmpty());
        EXPECT_FALSE(dir.Exists("bad.mox"));
        // Any other text the field file cannot hold fails the write with its own text.
        ZuMoxSceneContainer* titled = manager->CreateSceneContainer();
        // The scene title is not a node name, so it passes the check that lists names and fails
        // only when the field is written. Both paths end in code 5, and the text tells them apart.
        ZuMoxSceneInfo* info = manager->CreateSceneInfo();
        info->mTitle = name;
        titled->SetSceneInfo(info);
        EXPECT_FALSE(WriteFile(titled, options.get(), ZuMoxWriterMox6::eAscii, "bad.mox"));
        EXPECT_EQ(lastCode, 5);
        EXPECT_EQ(lastText, std::string("Write field error : Text holds a quote or a line end: ") + name);
        EXPECT_FALSE(dir.Exists("bad.mox"));
        // Binary files hold any text.
        EXPECT_TRUE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eBinary, "good.mox"));
        ZuMoxSceneContainer* read = ReadFile("good.mox");
        ASSERT_NE(read, nullptr);
        // Looking the node up by its full name proves that the quote or line end survived the
        // round trip unchanged.
        EXPECT_NE(readers.back()->FindNode((std::string("Model::") + name).c_str(), 0), nullptr);
    }
}

// Runs the call on a thread with a small stack: a walk that recursed per
// level would overflow it long before the chain ends.
template <class Call>
void OnSmallStack(std::size_t bytes, Call call)
{
    // The function returns void because ASSERT_EQ leaves it with a plain return. It blocks until
    // the thread is done, so callers can read results the call stored by reference.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer pthread_create takes, so
    // the call travels through the void pointer. It points at this function's own parameter, which
    // is why the join must come before the return.
    auto run = [](void* argument) -> void* {
        (*static_cast<Call*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &call), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST_F(Mox6Test, DeepChainIsWrittenWithoutRecursion)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNode* parent = scene->GetRootNode();
    // At least 32 bytes a level would take the whole stack.
    const int depth = 1000;
    // Each new node becomes the parent of the next, giving one chain from N0 under the root down
    // to N999.
    for (int i = 0; i < depth; ++i)
        parent = Below(manager, parent, ("N" + std::to_string(i)).c_str(), nullptr);
    Options options = NewOptions();
    // Starts false, so the test also fails if the thread never ran the write.
    bool ok = false;
    // 32 * 1024 is 32768 bytes, or about 33 for each of the 1000 levels, less than a recursive
    // walk would need. Only the write runs on this stack; the reading below uses the normal one.
    OnSmallStack(32 * 1024, [&] { ok = WriteFile(scene, options.get(), ZuMoxWriterMox6::eBinary, "deep.mox"); });
    EXPECT_TRUE(ok);
    ZuMox mox;
    ASSERT_TRUE(mox.FileOpen(dir.Path("deep.mox").c_str(), false, true, nullptr));
    ASSERT_TRUE(mox.FindField("Objects"));
    ASSERT_TRUE(mox.EnterFieldBlock());
    // The models stand side by side in the Objects block whatever their depth in the scene, so one
    // count at this level finds the whole chain. The file holds 8 Model fields besides the chain's
    // 1000, so 1008 are expected.
    EXPECT_EQ(mox.GetFieldInstanceCount("Model"), depth + 8);

    // And it reads back as the same chain.
    ZuMoxSceneContainer* read = ReadFile("deep.mox");
    ASSERT_NE(read, nullptr) << readCode;
    ZuMoxNode* deepest = readers.back()->FindNode(("Model::N" + std::to_string(depth - 1)).c_str(), 0);
    ASSERT_NE(deepest, nullptr);
    int levels = 0;
    // Climbs from N999 to the root, counting the deepest node but not the root, so an unbroken
    // chain gives exactly 1000. A lost link would end the climb early.
    for (ZuMoxNode* node = deepest; node && node != read->GetRootNode(); node = node->GetParent())
        ++levels;
    EXPECT_EQ(levels, depth);
}

TEST(ZugeRotationsDifferTest, CasesAndTolerance)
{
    const double a[3] = {10, 20, 30};
    // The same rotation in its other Euler form, (x + 180, 180 - y, z + 180): (10, 20, 30) becomes
    // (190, 160, 210). The triple below turns x and z but leaves y at 20, which makes it a
    // different rotation.
    const double same[3] = {190, 160, 210};
    const double other[3] = {190, 20, 210};
    EXPECT_EQ(ZugeRotationsDiffer(a, same, 0.001), 0);
    EXPECT_EQ(ZugeRotationsDiffer(a, other, 0.001), 1);
    struct Row
    {
        double b[3];
        int expected;
    };
    // Pairs just inside and just outside the tolerance of 0.001, first on the plain form and then
    // on the flipped one: 10.0009 is off by 0.0009 and passes, 10.0011 is off by 0.0011 and does
    // not. The row with -170 and -150 is the flipped form less a full turn on x and z, so whole
    // turns must not count.
    const Row rows[] = {
        {{10.0009, 20, 30}, 0},  {{10.0011, 20, 30}, 1},  {{190.0009, 160, 210}, 0},
        {{190.0011, 160, 210}, 1}, {{190, 159.9991, 210}, 0}, {{190, 159.9989, 210}, 1},
        {{-170, 160, -150}, 0},  {{0, 0, 0}, 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ZugeRotationsDiffer(a, row.b, 0.001), row.expected) << row.b[0] << " " << row.b[1] << " " << row.b[2];
}

bool SameMatrix(const double a[3], const double b[3], double tolerance)
{
    // Matrices are compared because different angle triples can describe one rotation, yet give
    // the same matrix. Both start at zero, so an element the conversion leaves alone compares
    // equal.
    double ma[16] = {}, mb[16] = {};
    ZugeEulerXYZToMatrix(ma, a[0], a[1], a[2]);
    ZugeEulerXYZToMatrix(mb, b[0], b[1], b[2]);
    for (int i = 0; i < 16; ++i)
        if (std::fabs(ma[i] - mb[i]) > tolerance)
            return false;
    return true;
}

TEST(ZugeRotationsDifferTest, ZeroAlwaysMeansTheSameRotation)
{
    // The fixed seed repeats the same triples on every run, so a failure can be reproduced.
    std::mt19937 random(52);
    std::uniform_real_distribution<double> angle(-359.0, 359.0);
    int zeros = 0;
    for (int i = 0; i < 20000; ++i) {
        double a[3] = {angle(random), angle(random), angle(random)};
        double b[3];
        // Even rounds build the flipped form of a, which must compare as equal; its angles can
        // pass 360, as 359 + 180 gives 539. Odd rounds take an unrelated triple, which hardly ever
        // matches.
        if (i % 2 == 0) {
            b[0] = a[0] + 180;
            b[1] = 180 - a[1];
            b[2] = a[2] + 180;
            EXPECT_EQ(ZugeRotationsDiffer(a, b, 1e-6), 0) << a[0] << " " << a[1] << " " << a[2];
        } else {
            for (double& value : b)
                value = angle(random);
        }
        // Checked in one direction only: a result of 0 must mean equal matrices, but a nonzero
        // result is not held against them.
        if (ZugeRotationsDiffer(a, b, 1e-6) == 0) {
            ++zeros;
            EXPECT_TRUE(SameMatrix(a, b, 1e-6));
        }
    }
    // The 10000 even rounds must each have given 0. This keeps the matrix check from passing
    // merely because it was never reached.
    EXPECT_GE(zeros, 10000);
}

}  // namespace
}  // namespace mox6test

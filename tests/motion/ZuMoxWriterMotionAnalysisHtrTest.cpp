/*
 * Checks the HTR writer by writing scenes read from an HTR text or built in code, then comparing
 * header text, single lines of numbers, curves or world positions. Most tests go round: a scene is
 * read or built, its root is marked, WriteOut fills the shared text and code, and ReadInto loads
 * the output into a second scene beside the first. Reads depend on the pass set beforehand and on
 * the filter settings in force, so those come first in a test.
 */
#include "motion/ZuMoxWriterMotionAnalysisHtr.h"

#include "MotionWriterTest.h"
#include "HtrFixture.h"
#include "curves/ZuFCurve.h"
#include "io/ZuMoxExporter.h"
#include "io/ZuMoxImporter.h"
#include "scene/ZuMoxTakeNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace acclaimtest;
using namespace bvhtest;
using namespace htrtest;

namespace {

// The frames BuildChain keys, and so the number to write for a built chain. Scenes read from the
// Arm text are written with 3.
constexpr int kFrames = 4;

// The tolerance is relative to the larger value but never less than absolute for small ones: at
// 1e-5, values near 900 may differ by 0.009 and values near 0 by 0.00001.
bool Close(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

::testing::AssertionResult SameTransform(const ZugeAffineMatrix& a, const ZugeAffineMatrix& b, double tolerance)
{
    // Leaves out entries 3, 7, 11 and 15, the fourth column, and compares the twelve that hold
    // axes and translation.
    for (int i = 0; i < 15; ++i) {
        if (i % 4 != 3 && !Close(a[i], b[i], tolerance))
            return ::testing::AssertionFailure() << "entry " << i << ": " << a[i] << " against " << b[i];
    }
    return ::testing::AssertionSuccess();
}

// The numbers after the first marker past the section, to the line's end.
std::vector<double> LineAfter(const std::string& text, const std::string& section, const std::string& marker)
{
    // Stays empty when the section or the marker is missing, so that Values then fails on the
    // count and not on a stray number.
    std::vector<double> values;
    size_t at = text.find(section);
    // The search for the marker starts at the section, so an equal line in an earlier section is
    // passed over.
    at = at == std::string::npos ? at : text.find(marker, at);
    if (at == std::string::npos)
        return values;
    at += marker.size();
    // On a last line without a line end the length runs past the text, and substr cuts it there.
    std::istringstream line(text.substr(at, text.find('\n', at) - at));
    double v;
    // Stops at the first word that is not a number.
    while (line >> v)
        values.push_back(v);
    return values;
}

::testing::AssertionResult Values(const std::vector<double>& got, const std::vector<double>& expected)
{
    // Comparing the counts first keeps the loop within both lists.
    if (got.size() != expected.size())
        return ::testing::AssertionFailure() << got.size() << " values";
    for (size_t i = 0; i < got.size(); ++i) {
        if (std::fabs(got[i] - expected[i]) > 1e-4)
            return ::testing::AssertionFailure() << "value " << i << ": " << got[i] << " against " << expected[i];
    }
    return ::testing::AssertionSuccess();
}

// Takes the scene as an argument, since the tests hold several scenes whose nodes have the same
// names.
ZuMoxNode* In(ZuMoxSceneContainer* scene, const std::string& name)
{
    return scene->GetRootNode()->FindChild(name.c_str(), true);
}

class ZuMoxWriterMotionAnalysisHtrTest : public MotionWriterTest<ZuMoxWriterMotionAnalysisHtr, HtrTest>
{
protected:
    // The text read into a new scene with the pass as given.
    ZuMoxSceneContainer* ReadInto(const std::string& path, const char* pass)
    {
        // The pass is set here and not put back, so a later read that needs another one must set
        // it itself.
        SetPass(pass);
        ZuMoxSceneContainer* into = manager->CreateSceneContainer();
        // An ASSERT cannot be used in a function that returns a value. After a failed read the
        // scene is still returned, and the caller goes on with it.
        EXPECT_TRUE(Read(path, -1, into)) << code;
        return into;
    }

    // A marked root, translated and turned, and a chain below it with one
    // joint at its parent's origin, every joint moving.
    ZuMoxNode* BuildChain(ZuMoxSceneContainer* into)
    {
        ZuMoxNode* base = AddJoint(manager, into->GetRootNode(), "Base", {5, 10, -3, 1}, {20, 30, 40, 1});
        base->SetRootMark(true, false);
        ZuMoxNode* a = AddJoint(manager, base, "A", {0, 8, 0, 1}, {10, 0, 0, 1});
        ZuMoxNode* b = AddJoint(manager, a, "B", {0, 0, 0, 1}, {0, 45, 0, 1});
        ZuMoxNode* c = AddJoint(manager, b, "C", {3, 4, 0, 1}, {0, 0, -20, 1});
        for (ZuMoxNode* node : {base, a, b, c}) {
            // The rest values are copied into the lambda, and keys are offsets from them. Base in
            // frame 2 stands at 7 14 3; its turn of 20 30 40 becomes 26 26 46 in frame 1.
            const ZugeTVector t0 = node->GetLocalTranslation();
            const ZugeTVector r0 = node->GetLocalRotation();
            const bool moves = node == base;
            Animate(node, "Take", kFrames, ZuTime(ZuTimeTicksPerSecond / 30), [=](int i, double* t, double* r) {
                for (int k = 0; k < 3; ++k) {
                    t[k] = t0[k] + (moves ? (k + 1) * i : 0);
                    r[k] = r0[k] + (k == 1 ? -4.0 : 6.0) * i;
                }
            });
        }
        return base;
    }

    // World positions of the named nodes in one frame, in the order of the names. A missing node
    // fails the test and leaves the list shorter, so compare sizes before indexing. The ticks of
    // one frame are worked out before multiplying, which keeps the time on a multiple of the
    // period BuildChain uses.
    std::vector<ZugeTVector> Origins(ZuMoxSceneContainer* from, const std::vector<std::string>& names, int frame)
    {
        std::vector<ZugeTVector> origins;
        for (const std::string& name : names) {
            ZuMoxNode* node = In(from, name);
            EXPECT_TRUE(node) << name;
            if (node)
                origins.push_back(node->EvaluateGlobalTransform(ZuTime(ZuTimeTicksPerSecond / 30 * frame)).GetTranslation());
        }
        return origins;
    }
};

TEST_F(ZuMoxWriterMotionAnalysisHtrTest, WhatTheWriterWrites)
{
    struct Case
    {
        const char* name;
        std::string source;
        // Called once the source is read and Pelvis is marked, so it may add nodes to the scene as
        // well as set options.
        std::function<void(ZuStreamOptionsMotion*)> change;
        int code;  // -1: written
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // One unbroken string, so the order of the lines is checked along with their values. It ends
    // where the numbers of the first base position begin.
    const std::string header =
        "[Header]\nFileType HTR\nDataType HTRS\nFileVersion 1\nNumSegments 3\nNumFrames 3\nDataFrameRate 30\n"
        "EulerRotationOrder ZYX\nCalibrationUnits mm\nRotationUnits Degrees\nGlobalAxisofGravity Y\n"
        "BoneLengthAxis Y\nScaleFactor 1.0\n[SegmentNames&Hierarchy]\nPelvis\tGLOBAL\nThigh\tPelvis\nShin\tThigh\n"
        "[BasePosition]\nPelvis\t";
    // A source that differs from the fixed header in units, rotation order, scale, bone axis and
    // angle unit. None of these may carry over into the file written.
    std::string other = Replace(Arm(), "CalibrationUnits mm", "CalibrationUnits in");
    other = Replace(Replace(other, "EulerRotationOrder ZYX", "EulerRotationOrder YXZ"), "ScaleFactor 1.0", "ScaleFactor 2");
    other = Replace(Replace(other, "BoneLengthAxis Y", "BoneLengthAxis X"), "RotationUnits Degrees", "RotationUnits Radians");
    // Shin_End is a node of the scene read, yet no segment: with active limits a leaf only marks
    // the end of its parent's bone. Toe has none and raises NumSegments from 3 to 4. The rate is
    // cut and not rounded, 29.97 giving 29. With no frames the section headings still appear, one
    // after another.
    const std::vector<Case> cases = {
        {"the fixed header", Arm(), [](auto*) {}, -1, {header}, {"Shin_End"}},
        {"the fixed header whatever the file read", other, [](auto*) {}, -1, {header}, {}},
        {"29.97 frames a second", Arm(), [](ZuStreamOptionsMotion* o) { o->SetFrameRate(0, 29.97); }, -1,
         {"\nDataFrameRate 29\n"}, {}},
        {"frames numbered from 1 whatever the start", Arm(),
         [](ZuStreamOptionsMotion* o) { o->SetStart(ZuTime(ZuTimeTicksPerSecond)); }, -1,
         {"[Pelvis]\n1\t", "\n3\t", "[Shin]\n1\t"}, {"\n4\t"}},
        {"a leaf without active limits is a segment", Arm(),
         [this](auto*) { AddJoint(manager, Find("Shin"), "Toe", {0, -5, 0, 1}, {0, 0, 0, 1}); }, -1,
         {"NumSegments 4\n", "\nToe\tShin\n", "[Toe]\n1\t"}, {"Shin_End"}},
        {"no frames", Arm(), [](ZuStreamOptionsMotion* o) { o->SetFrameCount(0); }, -1,
         {"NumFrames 0\n", "\n[Pelvis]\n[Thigh]\n[Shin]\n[EndOfFile]\n"}, {}},
        {"a frame period of 0", Arm(),
         [](ZuStreamOptionsMotion* o) { o->SetFrameRate(0, std::numeric_limits<double>::infinity()); }, 4, {}, {}},
        {"a negative frame period", Arm(), [](ZuStreamOptionsMotion* o) { o->SetFrameRate(0, -30.0); }, 4, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, as the Toe added by one must not reach the next.
        Restart();
        SetPass("Yes");
        ASSERT_TRUE(Read(Write("in.htr", c.source))) << code;
        Find("Pelvis")->SetRootMark(true, false);
        ZuStreamOptionsMotion* options = Options(3);
        c.change(options);
        ExpectOutcome(WriteOut(scene, options), c.code, c.present, c.absent);
    }
}

TEST_F(ZuMoxWriterMotionAnalysisHtrTest, FrameLinesAreTheFilesOwn)
{
    // Read with the pass on and the default filters, written again: the
    // lines come back, the root's in its parent's frame or the scene's.
    for (int global : {0, 1}) {
        SCOPED_TRACE(global);
        SetPass("Yes");
        ZuMoxSceneContainer* from = manager->CreateSceneContainer();
        ASSERT_TRUE(Read(Write("arm.htr", Arm()), -1, from));
        In(from, "Pelvis")->SetRootMark(true, false);
        // Lifts the parent of the root by 50 scene units, which are 500 in the file's millimetres.
        // Only with option 13 at 1 does this reach the root's frame lines: y is 0 + 500 in frame 1
        // and -5 + 500 in frame 2.
        In(from, "HTR:reference")->SetLocalTranslation(ZugeTVector(0.0, 50.0, 0.0, 1.0));
        ZuStreamOptionsMotion* options = Options(3);
        options->SetOption(13, global);
        ASSERT_TRUE(WriteOut(from, options)) << code;
        // Base positions have seven numbers: translation, rotation and bone length. They are the
        // same for both settings of option 13.
        EXPECT_TRUE(Values(LineAfter(text, "[BasePosition]", "\nPelvis\t"), {100, 900, 20, 10, -20, 30, 120}));
        EXPECT_TRUE(Values(LineAfter(text, "[BasePosition]", "\nShin\t"), {0, -420, 0, 20, -10, 5, 380}));
        // The bare line end as marker keeps the frame number as the first of eight values. The
        // marker with the 2 below uses it up and leaves seven, the last being the scale.
        EXPECT_TRUE(Values(LineAfter(text, "[Pelvis]", "\n"), {1, 0, global ? 500.0 : 0.0, 0, 0, 0, 0, 1}));
        EXPECT_TRUE(Values(LineAfter(text, "[Pelvis]", "\n2\t"), {10, global ? 495.0 : -5.0, 3, 5, 10, -15, 1}));
        EXPECT_TRUE(Values(LineAfter(text, "[Thigh]", "\n"), {1, 0, 0, 0, 0, 0, 0, 1}));
        EXPECT_TRUE(Values(LineAfter(text, "[Shin]", "\n2\t"), {0, 0, 0, 0, 0, 60, 1}));
    }
}

TEST_F(ZuMoxWriterMotionAnalysisHtrTest, TheArmReadsBackAsItWasRead)
{
    // With the reducer off, constant curves keep their keys and the counts below can be compared.
    FilterSettings off(0, false);
    const std::string arm = Write("arm.htr", Arm());
    // The file is read twice. This copy is neither marked nor written, so the comparison does not
    // depend on what happens to the other.
    ZuMoxSceneContainer* expected = ReadInto(arm, "Yes");
    ASSERT_TRUE(Read(arm));
    Find("Pelvis")->SetRootMark(true, false);
    ASSERT_TRUE(WriteOut(scene, Options(3))) << code;
    ZuMoxSceneContainer* back = ReadInto(dir.Path("out"), "Yes");
    for (const char* name : {"Pelvis", "Thigh", "Shin", "Shin_End"}) {
        SCOPED_TRACE(name);
        ZuMoxNode* a = In(expected, name);
        ZuMoxNode* b = In(back, name);
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(SameTransform(b->EvaluateDefaultLocalTransform(), a->EvaluateDefaultLocalTransform(), 1e-5));
        // The end node has only its rest transform to compare, no motion.
        if (std::string(name) == "Shin_End")
            continue;
        ZuMoxTakeNode* ta = a->GetCurrentTakeNode();
        ZuMoxTakeNode* tb = b->GetCurrentTakeNode();
        ZuFCurve* ca[6] = {ta->GetTransformTX(), ta->GetTransformTY(), ta->GetTransformTZ(),
                           ta->GetTransformRX(), ta->GetTransformRY(), ta->GetTransformRZ()};
        ZuFCurve* cb[6] = {tb->GetTransformTX(), tb->GetTransformTY(), tb->GetTransformTZ(),
                           tb->GetTransformRX(), tb->GetTransformRY(), tb->GetTransformRZ()};
        for (int c = 0; c < 6; ++c) {
            // Has to hold before the values are compared, as the loop counts by the first curve
            // and indexes both.
            ASSERT_EQ(cb[c]->KeyGetCount(), ca[c]->KeyGetCount()) << c;
            for (int k = 0; k < ca[c]->KeyGetCount(); ++k)
                EXPECT_TRUE(Close(cb[c]->KeyGetValue(k), ca[c]->KeyGetValue(k), 1e-5))
                    << c << " " << k << ": " << cb[c]->KeyGetValue(k) << " against " << ca[c]->KeyGetValue(k);
        }
    }
}

TEST_F(ZuMoxWriterMotionAnalysisHtrTest, SegmentOriginsKeepTheirWorldPositions)
{
    // The constant key reducer on, as by default.
    FilterSettings filters(0, true);
    const std::vector<std::string> arm = {"Pelvis", "Thigh", "Shin"};
    const std::vector<std::string> chain = {"Base", "A", "B", "C"};
    struct Case
    {
        const char* name;
        std::string file;  // empty: the chain built
        // A reference: the lists above must outlive the cases.
        const std::vector<std::string>& names;
    };
    // The file always states Y as its bone axis, so sources with X or Z make the writer convert.
    // The built chain adds a root with a rest turn and B at the origin of A, a bone of no length.
    const std::vector<Case> cases = {
        {"bone length axis Y", Arm(), arm},
        {"bone length axis X", Replace(Arm(), "BoneLengthAxis Y", "BoneLengthAxis X"), arm},
        {"bone length axis Z", Replace(Arm(), "BoneLengthAxis Y", "BoneLengthAxis Z"), arm},
        {"a chain built", "", chain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        int frames = kFrames;
        if (c.file.empty()) {
            BuildChain(scene);
        } else {
            SetPass("Yes");
            ASSERT_TRUE(Read(Write("in.htr", c.file))) << code;
            Find("Pelvis")->SetRootMark(true, false);
            frames = 3;
        }
        // Taken before the write, as the positions the file has to reproduce.
        std::vector<std::vector<ZugeTVector>> before;
        for (int f = 0; f < frames; ++f)
            before.push_back(Origins(scene, c.names, f));
        ASSERT_TRUE(WriteOut(scene, Options(frames))) << code;
        // One file, read with the pass on and off: the origins must come out the same either way.
        for (const char* pass : {"Yes", "No"}) {
            SCOPED_TRACE(pass);
            ZuMoxSceneContainer* back = ReadInto(dir.Path("out"), pass);
            for (int f = 0; f < frames; ++f) {
                const std::vector<ZugeTVector> after = Origins(back, c.names, f);
                // Guards the indexing below against a node that was not found.
                ASSERT_EQ(after.size(), c.names.size());
                for (size_t s = 0; s < c.names.size(); ++s)
                    for (int k = 0; k < 3; ++k)
                        EXPECT_NEAR(after[s][k], before[size_t(f)][s][k], 1e-3) << c.names[s] << " frame " << f;
            }
        }
    }
}

TEST_F(ZuMoxWriterMotionAnalysisHtrTest, NamesTheFileCannotCarryAreRefused)
{
    // 255 characters are the limit here, and one more is refused. The # is refused as well, even
    // as part of an otherwise plain name.
    const std::string longest(255, 'n');
    ExpectNames({{"L Arm", "Error|Spaces are not allowed in HTR node names:\n    Model::L Arm"},
                 {"A\r", "Error|Characters not allowed in HTR node names:\n    Model::A\r"},
                 {"#A", "Error|Characters not allowed in HTR node names:\n    Model::#A"},
                 {longest + "n", "Error|Characters not allowed in HTR node names:\n    Model::nnn"},
                 {longest, nullptr}},
                [this] {
                    BuildChain(scene);
                    return In(scene, "B");
                });
    // A hierarchy line is the name, a tab and the parent, and B hangs below A. The accepted name
    // comes last in the list so that text still holds its write.
    EXPECT_NE(text.find("\n" + longest + "\tA\n"), std::string::npos);
}

TEST_F(ZuMoxWriterMotionAnalysisHtrTest, FailuresLeaveNoCopyBehind)
{
    BuildChain(scene);
    // Counted with the chain in place, so a node left over from a failed write would raise the
    // number.
    const int nodes = manager->GetNodeCount();
    EXPECT_FALSE(WriteOut(scene, Options(kFrames), "/dev/full"));
    EXPECT_EQ(code, 3);
    EXPECT_EQ(manager->GetNodeCount(), nodes);
    // More keys than a curve takes: refused before a line is written.
    EXPECT_FALSE(WriteOut(scene, Options(ZuFCurve::kMaxKeyCount + 1)));
    EXPECT_EQ(code, 5);
    // Empty text shows that the refusal comes before any output, unlike the full disk above, which
    // fails while writing.
    EXPECT_EQ(text, "");
    EXPECT_EQ(manager->GetNodeCount(), nodes);
}

TEST_F(ZuMoxWriterMotionAnalysisHtrTest, ThroughTheExporterAndTheImporter)
{
    BuildChain(scene);
    ZuMoxExporter* exporter = manager->CreateExporter();
    ASSERT_TRUE(exporter->Initialize(dir.Path("x.htr").c_str()));
    // Exporter and importer number their kinds separately: HTR is 9 here and 7 for the importer
    // below. The kind must be set before the options are fetched, because the cast relies on it.
    exporter->SetFileKind(9);
    ZuStreamOptions* options = exporter->GetExportOptions();
    ASSERT_TRUE(options);
    auto* motion = static_cast<ZuStreamOptionsMotion*>(options);
    EXPECT_EQ(motion->GetOption(13), 0);
    EXPECT_EQ(motion->GetOption(14), 1);
    motion->SetFrameRate(0, 30.0);
    motion->SetFrameCount(kFrames);
    EXPECT_TRUE(exporter->Export(scene, options));
    // The options stay the caller's to destroy, once the export is done with them.
    options->Destroy();
    manager->DestroyExporter(exporter);

    ZuMoxSceneContainer* back = manager->CreateSceneContainer();
    ZuMoxImporter* importer = manager->CreateImporter();
    importer->SetFileKind(7);
    ASSERT_TRUE(importer->Initialize(dir.Path("x.htr").c_str()));
    importer->SetFileKind(7);
    ZuStreamOptions* read = importer->GetImportOptions(false);
    // Checked before use, since both the import and the Destroy after it go through this pointer.
    ASSERT_TRUE(read);
    EXPECT_TRUE(importer->ImportScene(back, read));
    read->Destroy();
    manager->DestroyImporter(importer);
    ZuMoxNode* c = In(back, "C");
    ASSERT_TRUE(c);
    // C turns a little further in every frame, so each of the four frames must have kept its key.
    EXPECT_EQ(c->GetCurrentTakeNode()->GetTransformRX()->KeyGetCount(), kFrames);
    // BuildChain makes no such node; reading the file adds it at the end of the last bone.
    EXPECT_TRUE(In(back, "C_End"));
}

}  // namespace

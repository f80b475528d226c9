/*
 * Writes small scene and take files into a scratch directory, reads them back and compares the
 * curves, current takes, error codes and time spans that result. Plain descriptions of takes
 * become a file through TakesSection, Open hands back a reader on that file, and Read fills the
 * fixture's scene, where TakeNamed and KeysOf pick out the keys to compare. Open also installs a
 * hook that adds the animated nodes, since the scene files hold no models. Some tests skip the
 * scene file and call the time warp or camera index routines directly. The default frame period
 * and the key reducer switch are global, so the tests that change them put the old values back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MoxHookReader.h"
#include "MoxReaderFixture.h"
#include "base/ZuSortedPairArray.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveKey.h"
#include "curves/ZuFCurveNode.h"
#include "curves/ZuFCurveSettings.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "io/ZuStreamOptionsMox.h"
#include "rigging/ZuMoxCamera.h"
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeInfo.h"
#include "scene/ZuMoxTakeNode.h"

namespace {

using namespace moxtest;
namespace fmt = moxsdk_2005_08_beta1;
using fmt::ZuMoxNode;
using fmt::ZuMoxSceneContainer;
using fmt::ZuMoxSdkManager;
using fmt::ZuMoxTakeInfo;
using fmt::ZuMoxTakeNode;
using fmt::ZuStreamOptionsMox;

using Keys = CurveKeys;

constexpr std::int64_t kSecond = ZuTimeTicksPerSecond;

// A channel as a take block stores it.
struct Channel
{
    std::string name;
    Keys keys;
    // Zero means no warp. Any other value refers to the Warp with the same id in the same take.
    int warpId = 0;
    std::vector<Channel> children;
};

// Writes the channel's own curve first and then its children, each nested inside the parent's
// block, so the file has the same tree as the description.
void WriteChannel(ZuMox& mox, const Channel& channel)
{
    mox.BeginField("Channel");
    mox.WriteValueString(channel.name.c_str());
    mox.OpenFieldBlock();
    if (channel.warpId != 0)
        mox.WriteIntField("TimeWarpID", channel.warpId);
    // A channel without keys gets no curve at all, which is how pure groups such as "Transform"
    // are written. The curve object exists just long enough to be stored.
    if (!channel.keys.empty()) {
        ZuFCurve* curve = MakeLinearCurve(channel.keys);
        curve->StoreToFieldFile(&mox, false, true, false);
        ZuFCurve::Destroy(curve);
    }
    for (const Channel& child : channel.children)
        WriteChannel(mox, child);
    mox.EndFieldBlock();
}

// Transform/T/X with the keys.
Channel TranslationX(const Keys& keys, int warpId = 0)
{
    // The warp id goes on T while the keys are on X, so a warp has to reach the curve through its
    // parent node.
    Channel t{"T", {}, warpId, {Channel{"X", keys, 0, {}}}};
    return Channel{"Transform", {}, 0, {t}};
}

// One object of a take: its field ("Model", "Texture", ...), name and channels.
struct Animated
{
    std::string field;
    std::string name;
    std::vector<Channel> channels;
};

struct Warp
{
    // The number a channel gives as its warpId to be read through this warp.
    int id;
    // Times are ticks of scene time, values are seconds of curve time.
    Keys keys;
};

struct Take
{
    std::string name;
    std::vector<Animated> objects;
    std::vector<Warp> warps;
    // Names a separate file holding the take's curves. When empty, no "FileName" field is written.
    std::string fileName;
};

// Opens no enclosing block of its own, so the same content can stand inside a "Take" block or
// directly as a section of a separate take file.
void WriteTakeContent(ZuMox& mox, const Take& take)
{
    // A take without warps has no "TimeWarps" field, rather than an empty one.
    if (!take.warps.empty()) {
        mox.BeginField("TimeWarps");
        mox.OpenFieldBlock();
        mox.WriteIntField("Version", 100);
        for (const Warp& warp : take.warps) {
            mox.BeginField("TW");
            mox.WriteValueInt(warp.id);
            mox.OpenFieldBlock();
            // The warp's curve is stored like any other channel, under the name "Warp" inside the
            // block of its id.
            WriteChannel(mox, Channel{"Warp", warp.keys, 0, {}});
            mox.EndFieldBlock();
        }
        mox.EndFieldBlock();
    }
    for (const Animated& object : take.objects) {
        mox.BeginField(object.field.c_str());
        mox.WriteValueString(object.name.c_str());
        mox.OpenFieldBlock();
        for (const Channel& channel : object.channels)
            WriteChannel(mox, channel);
        mox.EndFieldBlock();
    }
}

SectionWriter TakesSection(const std::vector<Take>& takes)
{
    // The takes are captured by value because the writer runs later, when the caller's vector may
    // already be gone.
    return [takes](ZuMox& mox) {
        mox.BeginField("Takes");
        mox.OpenFieldBlock();
        for (const Take& take : takes) {
            mox.BeginField("Take");
            mox.WriteValueString(take.name.c_str());
            mox.OpenFieldBlock();
            if (!take.fileName.empty())
                mox.WriteStringField("FileName", take.fileName.c_str());
            WriteTakeContent(mox, take);
            mox.EndFieldBlock();
        }
        mox.EndFieldBlock();
    };
}

// Options of the takes, each selected as asked, the current one named.
Options TakeOptions(const std::vector<std::pair<std::string, bool>>& takes, const std::string& current)
{
    Options options = NewOptions();
    options->SetOption(fmt::eMoxOptionAnimation, true);
    for (const auto& [name, selected] : takes) {
        ZuMoxTakeInfo* take = new ZuMoxTakeInfo;
        take->mName = name.c_str();
        take->mImportName = name.c_str();
        take->mSelect = selected;
        options->mTakeInfo.Add(take);
    }
    // The name need not be among the takes listed above; one case below passes a take that is
    // nowhere in the file.
    options->mCurrentTakeName = current.c_str();
    return options;
}

// Gives each key as a pair of tick time and value. A null curve gives no keys, so comparing with
// an empty list accepts both an absent curve and an empty one.
std::vector<std::pair<std::int64_t, float>> KeysOf(const ZuFCurve* curve)
{
    Keys keys;
    for (int i = 0; curve && i < curve->KeyGetCount(); ++i)
        keys.emplace_back(curve->KeyGetTime(i).Get(), curve->KeyGetValue(i));
    return keys;
}

// Returns null when no take has the name. The object itself must not be null, as it is
// dereferenced at once.
ZuMoxTakeNode* TakeNamed(fmt::ZuMoxTakeNodeContainer* object, const char* name)
{
    for (int i = 0; i < object->GetTakeNodeCount(); ++i)
        if (std::string(object->GetTakeNodeName(i)) == name)
            return object->GetTakeNode(i);
    return nullptr;
}

class TakesTest : public ::testing::Test
{
protected:
    TakesTest() : manager(ZuMoxSdkManager::Create()), scene(manager->CreateSceneContainer()) {}
    ~TakesTest() override { delete manager; }

    // A scene file with the takes, and a reader that makes the named nodes
    // below the root before the takes are read.
    std::unique_ptr<HookReader> Open(const std::vector<Take>& takes, const std::vector<std::string>& nodes,
                                     int version = 6000)
    {
        SceneRecipe recipe;
        // The file describes no models, so the only animated nodes are those the hook below
        // creates.
        recipe.models = {};
        recipe.version = version;
        // Versions under 5800 use the old layout and carry no definitions: 1999 and 2000 fall on
        // that side, 6000 on the other.
        recipe.oldLayout = version < 5800;
        recipe.definitions = !recipe.oldLayout;
        recipe.extraTop.push_back(TakesSection(takes));
        // EXPECT is used rather than ASSERT because a fatal assertion can only return from a
        // function whose result is void.
        EXPECT_FALSE(WriteSceneFile(dir, recipe).empty());
        auto reader = std::make_unique<HookReader>(manager);
        EXPECT_TRUE(reader->FileOpen(dir.Path("scene.mox").c_str())) << reader->GetErrorText();
        // The hook runs during Read, after Open has returned, so it holds its own copy of the
        // names. It also holds the fixture, which must therefore outlive the reader.
        reader->objects = [this, nodes](HookReader& self, ZuMoxSceneContainer* into) {
            for (const std::string& name : nodes) {
                ZuMoxNode* node = manager->CreateNode(name.c_str());
                into->GetRootNode()->AddChild(node);
                self.RegisterModel(node);
            }
        };
        return reader;
    }
    ZuMoxNode* Node(const char* name) { return scene->GetRootNode()->FindChild(name, true); }

    ScratchDir dir;
    // Must stay declared before scene: members are initialised in declaration order, and the scene
    // is created from the manager.
    ZuMoxSdkManager* manager;
    ZuMoxSceneContainer* scene;
};

// Walk and Run differ in both values and length, so keys that come from the wrong take cannot pass
// for the right ones.
const Keys kWalkKeys = {{0, 1.0f}, {kSecond, 3.0f}};
const Keys kRunKeys = {{0, 5.0f}, {2 * kSecond, 9.0f}};

TEST_F(TakesTest, SelectedTakesAnimateTheObjectsTheyName)
{
    // "Model::Nowhere" matches no node in the scene, and the read has to succeed all the same.
    std::vector<Take> takes = {
        {"Walk", {{"Model", "Model::Cube", {TranslationX(kWalkKeys)}}, {"Model", "Model::Nowhere", {}}}, {}, ""},
        {"Run", {{"Model", "Model::Cube", {TranslationX(kRunKeys)}}}, {}, ""},
    };
    struct Case
    {
        const char* label;
        bool runSelected;
        std::string current;
        // The requested take stays current only if it was really read. "Run" is in the file but
        // not selected in the second case, so the result is "Default", just as for "Jump", which
        // does not exist.
        const char* currentAfter;
    } cases[] = {
        {"current take read", false, "Walk", "Walk"},
        {"current take not read", false, "Run", "Default"},
        {"current take unknown", true, "Jump", "Default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<HookReader> reader = Open(takes, {"Cube"});
        Options options = TakeOptions({{"Walk", true}, {"Run", c.runSelected}}, c.current);
        ASSERT_TRUE(reader->Read(scene, options.get())) << reader->GetErrorText();
        ZuMoxNode* cube = Node("Cube");
        ASSERT_NE(cube, nullptr);
        EXPECT_STREQ(cube->GetCurrentTakeNodeName(), c.currentAfter);
        EXPECT_STREQ(scene->GetCurrentTakeName(), c.currentAfter);
        EXPECT_NE(scene->GetTakeInfo("Walk"), nullptr);
        EXPECT_EQ(scene->GetTakeInfo("Run") != nullptr, c.runSelected);
        ZuMoxTakeNode* walk = TakeNamed(cube, "Walk");
        ASSERT_NE(walk, nullptr);
        EXPECT_EQ(KeysOf(walk->GetTransformTX()), kWalkKeys);
        // The keys belong to the named take alone; the default take must not receive a copy.
        EXPECT_EQ(KeysOf(cube->GetDefaultTakeNode()->GetTransformTX()), Keys());
        ZuMoxTakeNode* run = TakeNamed(cube, "Run");
        EXPECT_EQ(run != nullptr, c.runSelected);
        if (run) {
            EXPECT_EQ(KeysOf(run->GetTransformTX()), kRunKeys);
        }
        // An unselected take gets no progress either.
        std::vector<std::string> expected = {"Retrieving take Walk"};
        if (c.runSelected)
            expected.push_back("Retrieving take Run");
        // Other progress notes are dropped. Searching backwards from position 0 can match only at
        // the very start, so this is a prefix test.
        std::vector<std::string> retrieving;
        for (const std::string& note : reader->notes)
            if (note.rfind("Retrieving take", 0) == 0)
                retrieving.push_back(note);
        EXPECT_EQ(retrieving, expected);
    }
}

TEST_F(TakesTest, TheSwitcherIsReachedByItsTwoNames)
{
    for (const char* name : {"Camera Switcher", "Model::Camera Switcher"}) {
        SCOPED_TRACE(name);
        Channel index{"Camera Index", {{0, 2.0f}, {kSecond, 1.0f}}, 0, {}};
        // No nodes are asked for, so the channel can only land on the scene's own switcher node.
        std::unique_ptr<HookReader> reader = Open({{"Walk", {{"Model", name, {index}}}, {}, ""}}, {});
        Options options = TakeOptions({{"Walk", true}}, "Walk");
        ASSERT_TRUE(reader->Read(scene, options.get()));
        ZuMoxTakeNode* walk = TakeNamed(scene->GetCameraSwitcherNode(), "Walk");
        ASSERT_NE(walk, nullptr);
        EXPECT_EQ(KeysOf(walk->GetCameraIndex()), index.keys);
        // The name must not produce an ordinary node below the root as well.
        EXPECT_EQ(Node("Camera Switcher"), nullptr);
    }
}

TEST_F(TakesTest, TakeFilesOpenedOrNotWithTheirCodes)
{
    // The take file holds the curves; the block holds others, which files
    // from version 2000 on fall back to.
    FileRecipe file;
    // The take file gets the Walk keys and the block in the scene file gets the Run keys, so the
    // keys found afterwards tell which source was read.
    Take inFile{"Walk", {{"Model", "Model::Cube", {TranslationX(kWalkKeys)}}}, {}, ""};
    file.sections.push_back([inFile](ZuMox& mox) { WriteTakeContent(mox, inFile); });
    // The bytes are kept to show after each case that reading leaves the take file unchanged.
    std::string fileBytes = WriteFile(dir, file, "walk.tak");
    struct Case
    {
        const char* label;
        const char* fileName;
        int version;
        bool ok;
        Keys keys;
        // Compared only when the read is expected to fail; -1 fills the place otherwise.
        int code;
    } cases[] = {
        {"opened", "walk.tak", 6000, true, kWalkKeys, -1},
        {"missing at 2000", "none.tak", 2000, true, kRunKeys, -1},
        {"missing at 1999", "none.tak", 1999, false, {}, fmt::ZuMoxReader::eFileNotOpened},
        {"takefile-fifo", "fifo.tak", 1999, false, {}, fmt::ZuMoxReader::eFileNotOpened},
        {"fifo at 2000", "fifo.tak", 2000, true, kRunKeys, -1},
    };
    // A plain open for reading on a FIFO without a writer blocks. The two FIFO cases therefore
    // also require the reader to turn it down without hanging, and then to act as it does for a
    // file that is not there.
    ASSERT_EQ(mkfifo(dir.Path("fifo.tak").c_str(), 0600), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Take take{"Walk", {{"Model", "Model::Cube", {TranslationX(kRunKeys)}}}, {}, c.fileName};
        std::unique_ptr<HookReader> reader = Open({take}, {"Cube"}, c.version);
        Options options = TakeOptions({{"Walk", true}}, "Walk");
        EXPECT_EQ(reader->Read(scene, options.get()), c.ok);
        if (!c.ok) {
            EXPECT_EQ(reader->GetErrorCode(), c.code) << reader->GetErrorText();
        }
        // Cube must exist even where the read fails, since TakeNamed dereferences it. That holds
        // because the hook adds the nodes before the takes are read.
        ZuMoxTakeNode* walk = TakeNamed(Node("Cube"), "Walk");
        EXPECT_EQ(walk != nullptr, c.ok);
        if (walk) {
            EXPECT_EQ(KeysOf(walk->GetTransformTX()), c.keys);
        }
        EXPECT_EQ(dir.ReadBytes("walk.tak"), fileBytes);
    }
}

TEST_F(TakesTest, AnOldSingleSectionTakeFileIsNeverWritten)
{
    SCOPED_TRACE("takefile-old-single-section");
    std::string old = OldFile("Comments", 5);
    dir.WriteBytes("old.tak", old);
    std::unique_ptr<HookReader> reader = Open({{"Walk", {}, {}, "old.tak"}}, {"Cube"});
    Options options = TakeOptions({{"Walk", true}}, "Walk");
    EXPECT_TRUE(reader->Read(scene, options.get()));
    // The bytes are compared only after closing, so that a write delayed until the close would
    // show too.
    EXPECT_TRUE(reader->FileClose());
    EXPECT_EQ(dir.ReadBytes("old.tak"), old);
}

// ---------------------------------------------------------------------------
// Time warps

// The warp as the reader reads it: seconds of scene time to seconds of curve time.
ZuFCurveNode* WarpNode(const Keys& keys)
{
    ZuFCurveNode* warp = new ZuFCurveNode("Warp", "Warp", nullptr, 0, 0);
    warp->SetFCurve(MakeLinearCurve(keys), true);
    return warp;
}

// What the warped curve must hold: the curve read at the warp's value, at
// start + i x period before the warp's end.
Keys Expected(const Keys& curveKeys, const Keys& warpKeys)
{
    ZuFCurve* curve = MakeLinearCurve(curveKeys);
    ZuFCurve* warp = MakeLinearCurve(warpKeys);
    // The warp needs at least one key, with its keys in time order, because its first and last
    // keys bound the sampling.
    std::int64_t start = warpKeys.front().first, stop = warpKeys.back().first;
    std::int64_t period = GetDefaultFramePeriod().Get();
    Keys keys;
    // The end itself is not sampled. The period must be positive, or the time would never reach
    // the end and the loop would not finish.
    for (std::int64_t i = 0; start + i * period < stop; ++i) {
        ZuTime t(start + i * period);
        ZuTime u;
        // The warp yields seconds while curves are evaluated in ticks. With the warp of the next
        // test, half a second of scene time gives 0.75, so the curve is read at three quarters of
        // a second.
        u.SetFromSeconds(warp->Evaluate(t));
        keys.emplace_back(t.Get(), curve->Evaluate(u));
    }
    ZuFCurve::Destroy(curve);
    ZuFCurve::Destroy(warp);
    return keys;
}

TEST_F(TakesTest, WarpedCurvesAgainstTheWarpItself)
{
    // Scene time t seconds reads the curve at 2t - 0.25 seconds, over one
    // second: thirty periods exactly, so no key at the end.
    Keys warpKeys = {{0, -0.25f}, {kSecond, 1.75f}};
    // The warp starts below zero, ahead of the first key here. Frame 3 still reads at 2 x 0.1 -
    // 0.25 = -0.05 seconds, so frames 0 to 3 all give the same value, which is the flat start
    // mentioned below.
    Keys curveKeys = {{0, 0.0f}, {kSecond / 2, 10.0f}, {2 * kSecond, -4.0f}};
    Take take{"Walk", {{"Model", "Model::Cube", {TranslationX(curveKeys, 7)}}}, {{7, warpKeys}}, ""};
    std::unique_ptr<HookReader> reader = Open({take}, {"Cube"});
    Options options = TakeOptions({{"Walk", true}}, "Walk");
    options->SetOption(fmt::eMoxOptionTimeWarps, true);
    // Every sample kept: the reducer would thin the flat start.
    bool reduce = GetApplyConstantKeyReducer();
    SetApplyConstantKeyReducer(false);
    // The result is kept in a variable so that the reducer setting is restored before an assertion
    // can leave the test.
    bool read = reader->Read(scene, options.get());
    SetApplyConstantKeyReducer(reduce);
    ASSERT_TRUE(read);
    ZuMoxTakeNode* walk = TakeNamed(Node("Cube"), "Walk");
    ASSERT_NE(walk, nullptr);
    Keys keys = KeysOf(walk->GetTransformTX());
    Keys expected = Expected(curveKeys, warpKeys);
    // The sample count rests on this: i runs from 0 to 29, and i = 30 would fall exactly on the
    // excluded end.
    ASSERT_EQ(GetDefaultFramePeriod().Get() * 30, kSecond);
    EXPECT_EQ(expected.size(), 30u);
    EXPECT_EQ(keys, expected);
    ZuFCurveNode* t = walk->GetRootCurveNode()->FindChildByPath("Transform/T");
    ASSERT_NE(t, nullptr);
    // The node of the warp keeps it; its child lost it as it was rebuilt.
    EXPECT_NE(t->GetTimeWarp(), nullptr);
    EXPECT_EQ(t->Get(0)->GetTimeWarp(), nullptr);

    // Without the option the curve stays as read.
    std::unique_ptr<HookReader> plain = Open({take}, {"Cube"});
    // The options object is used again with just this one switched off, so the file's own three
    // keys must come back unsampled.
    options->SetOption(fmt::eMoxOptionTimeWarps, false);
    ASSERT_TRUE(plain->Read(scene, options.get()));
    EXPECT_EQ(KeysOf(TakeNamed(Node("Cube"), "Walk")->GetTransformTX()), curveKeys);
}

// Calls ApplyTimeWarpCurve directly with warps that cannot be sampled sensibly. A zero period
// never advances, a negative one moves away from the end, and an interval of 2e18 ticks would need
// a huge number of samples. With a single key, start and end coincide, so there is nothing to
// sample and the curve must stay rather than become empty.
TEST_F(TakesTest, WarpSamplingThatWouldNotEndLeavesTheCurve)
{
    Keys curveKeys = {{0, 0.0f}, {kSecond, 10.0f}};
    struct Case
    {
        const char* label;
        Keys warpKeys;
        std::int64_t period;
        Keys expected;
    } cases[] = {
        {"warp-period-zero", {{0, 0.0f}, {kSecond, 1.0f}}, 0, curveKeys},
        {"warp-period-negative", {{0, 0.0f}, {kSecond, 1.0f}}, -5, curveKeys},
        {"warp-interval-2e18", {{0, 0.0f}, {2000000000000000000, 1.0f}}, kSecond / 30, curveKeys},
        {"warp of one key", {{0, 0.0f}}, kSecond / 30, curveKeys},
    };
    ZuTime saved = GetDefaultFramePeriod();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetDefaultFramePeriod(ZuTime(c.period));
        ZuFCurveNode* node = new ZuFCurveNode("X", "X", nullptr, 0, 0);
        node->SetFCurve(MakeLinearCurve(curveKeys), true);
        ZuFCurveNode* warp = WarpNode(c.warpKeys);
        // The test's own hold, as the reader's table keeps one.
        warp->IncrementReference();
        ASSERT_TRUE(node->SetTimeWarp(warp));
        fmt::ZuMoxReaderMox::ApplyTimeWarpCurve(node, warp);
        EXPECT_EQ(KeysOf(node->GetFCurve()), c.expected);
        // The warp is detached even though the curve was left alone.
        EXPECT_EQ(node->GetTimeWarp(), nullptr);
        ZuFCurveNode::Destroy(node);
        ZuFCurveNode::Release(warp);
    }
    SetDefaultFramePeriod(saved);
}

TEST_F(TakesTest, TimeWarpTables)
{
    // A "TW" without a block adds nothing; two of one id are both added.
    FileRecipe file;
    // Written by hand because WriteTakeContent gives each warp a block, and the entry with id 3
    // must have none.
    file.sections.push_back([](ZuMox& mox) {
        mox.BeginField("TimeWarps");
        mox.OpenFieldBlock();
        mox.WriteIntField("Version", 100);
        mox.BeginField("TW");
        mox.WriteValueInt(3);
        mox.EndField();
        // Both curves are constant, at 1 and at 2, so the value alone tells which of the two
        // entries with id 5 was read.
        for (float value : {1.0f, 2.0f}) {
            mox.BeginField("TW");
            mox.WriteValueInt(5);
            mox.OpenFieldBlock();
            WriteChannel(mox, Channel{"Warp", {{0, value}, {kSecond, value}}, 0, {}});
            mox.EndFieldBlock();
        }
        mox.EndFieldBlock();
    });
    WriteFile(dir, file, "warps.mox");
    ZuMox mox;
    ASSERT_TRUE(mox.FileOpenReadOnly(dir.Path("warps.mox").c_str(), false, true, nullptr));
    ZuSortedPairArray warps(20);
    fmt::ZuMoxReaderMox::ReadTimeWarps(mox, warps);
    ASSERT_EQ(warps.GetCount(), 2);
    std::vector<float> values;
    for (int i = 0; i < warps.GetCount(); ++i) {
        ZuSortedPairKey key = 0;
        auto* warp = static_cast<ZuFCurveNode*>(warps.GetAt(i, &key));
        EXPECT_EQ(key, 5u);
        // The single reference is the one held on behalf of the table, so whoever empties the
        // table has to release each warp once, as happens below.
        EXPECT_EQ(warp->GetReferenceCount(), 1);
        values.push_back(warp->GetFCurve()->KeyGetValue(0));
        ZuFCurveNode::Release(warp);
    }
    // Both entries have the same key, so the test does not depend on which comes first in the
    // table.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<float>{1.0f, 2.0f}));
    mox.FileClose();
}

// ---------------------------------------------------------------------------
// Offsets

TEST_F(TakesTest, TakeOffsets)
{
    Keys keys = {{3 * kSecond, 1.0f}, {5 * kSecond, 2.0f}};
    struct Case
    {
        const char* label;
        int type;
        std::int64_t offset;
        bool keyed;
        // Type 1 adds the offset to each key. Type 0 moves the first key onto the offset, so the
        // shift is the offset minus the first key's time: 1 s - 3 s = -2 s. Type 0 without keys
        // has no first key to align, and nothing moves even though the offset is 7.
        std::int64_t shift;
    } cases[] = {
        {"type 1, offset 0", 1, 0, true, 0},
        {"type 1, offset 100", 1, 100, true, 100},
        {"type 0, offset 0", 0, 0, true, -3 * kSecond},
        {"type 0, offset 1 s", 0, kSecond, true, -2 * kSecond},
        {"type 0 without keys", 0, 7, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Take take{"Walk", {{"Model", "Model::Cube", {}}}, {}, ""};
        if (c.keyed)
            take.objects[0].channels.push_back(TranslationX(keys));
        std::unique_ptr<HookReader> reader = Open({take}, {"Cube"});
        Options options = TakeOptions({{"Walk", true}}, "Walk");
        // The read writes the moved time span back into this same object, which is why the pointer
        // is kept for the checks at the end.
        ZuMoxTakeInfo* info = options->mTakeInfo[0];
        info->mImportOffsetType = c.type;
        info->mImportOffset = ZuTime(c.offset);
        // The span is unrelated to the key times, so it shows that the shift is applied to it as
        // such and not worked out again from the keys.
        info->mLocalTimeSpan.Set(ZuTime(10), ZuTime(20));
        ASSERT_TRUE(reader->Read(scene, options.get()));
        Keys moved;
        for (const auto& [time, value] : (c.keyed ? keys : Keys()))
            moved.emplace_back(time + c.shift, value);
        ZuMoxTakeNode* walk = TakeNamed(Node("Cube"), "Walk");
        ASSERT_NE(walk, nullptr);
        EXPECT_EQ(KeysOf(walk->GetTransformTX()), moved);
        // Nothing is clamped at zero: a shift of -3 s takes the start from tick 10 to well below
        // zero.
        EXPECT_EQ(info->mLocalTimeSpan.GetStart().Get(), 10 + c.shift);
        EXPECT_EQ(info->mLocalTimeSpan.GetStop().Get(), 20 + c.shift);
    }
}

// ---------------------------------------------------------------------------
// Camera-switcher fix-up

TEST_F(TakesTest, SwitcherIndexesFollowTheSceneCameras)
{
    SCOPED_TRACE("camera-index-nan");
    // No file is opened, because the index routine works on the scene alone.
    HookReader reader(manager);
    // The order matters: A becomes the scene's camera 1 and B its camera 2, the reverse of the
    // list given to the switcher below.
    for (const char* name : {"A", "B"}) {
        ZuMoxNode* camera = manager->CreateNode(name);
        camera->SetNodeAttribute(manager->CreateCamera());
        scene->GetRootNode()->AddChild(camera);
    }
    ZuMoxNode* node = scene->GetCameraSwitcherNode();
    fmt::ZuMoxCameraSwitcher* switcher = node->GetCameraSwitcher();
    // The file's list: B, A and a camera the scene does not hold.
    for (const char* name : {"Model::B", "Model::A", "Model::Gone"})
        switcher->AddCameraName(name);
    ZuFCurve* curve = node->GetDefaultTakeNode()->GetCameraIndex();
    ASSERT_NE(curve, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Indexes count from 1 in the file's list. 1 is B, now 2; 2 is A, now 1; 3 is a camera the
    // scene lacks, so it stays. 2.9 is cut to 2 and becomes 1, while 0.5 is cut to 0, which names
    // no camera, and stays. NaN and 1e30 must be caught before any conversion to int, since that
    // conversion is undefined for them.
    const float values[] = {1.0f, 2.0f, 3.0f, nan, 1e30f, 0.5f, 2.9f, -1.0f};
    for (int i = 0; i < 8; ++i) {
        int k = curve->KeyAdd(ZuTime(i * kSecond));
        curve->KeySetValue(k, values[i]);
    }
    // The default value is an index too and has to be mapped along with the keys.
    curve->SetDefaultValue(2.0f);
    reader.FixCameraSwitcherIndexes(scene);
    const float expected[] = {2.0f, 1.0f, 3.0f, nan, 1e30f, 0.5f, 1.0f, -1.0f};
    ASSERT_EQ(curve->KeyGetCount(), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // NaN compares unequal even to itself, so it needs a check of its own.
        if (std::isnan(expected[i])) {
            EXPECT_TRUE(std::isnan(curve->KeyGetValue(i)));
        } else {
            EXPECT_EQ(curve->KeyGetValue(i), expected[i]);
        }
    }
    // The default of 2 named A, which is camera 1 in the scene.
    EXPECT_EQ(curve->GetValue(), 1.0f);
}

}  // namespace

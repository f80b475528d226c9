/*
 * Checks the option objects for MOX, motion, OBJ, 3DS and DXF files and the streams that store one
 * value in a file. Several tests run twice over the same object, changing it and calling Reset in
 * between, so that a reset object is held to the same defaults as a new one. Copies are checked
 * for what they own, what they share and what they leave out. TestStream is registered as a stream
 * kind and writes its calls to a shared log, through which the tests see the order of store,
 * retrieve, finish and destruction.
 */
#include "io/ZuStreamOptions.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "base/ZuSettingsFile.h"
#include "io/ZuStream.h"
#include "io/ZuStreamOptionsBase.h"
#include "io/ZuStreamOptionsMotion.h"
#include "io/ZuStreamOptionsMox.h"
#include "objects/ZuNamedEntryRegistry.h"
#include "scene/ZuMoxSceneInfo.h"
#include "scene/ZuMoxTakeInfo.h"

using namespace moxsdk_2005_08_beta1;

namespace {

// Deleter that ends an object through Destroy. A plain delete would not compile for a class such
// as TestStream, whose destructor is protected.
template <class T>
struct Destroyed
{
    void operator()(T* object) const { object->Destroy(); }
};
template <class T>
using Owned = std::unique_ptr<T, Destroyed<T>>;

// A stream kind that keeps its value as the text of its file.
class TestStream : public ZuStream
{
public:
    // Supplies the class name and id that the identity test asks for.
    ZU_CLASS(TestStream, ZuStream)

    static std::vector<std::string>& Log()
    {
        // Static inside the function, so it exists from its first use, is shared by all instances
        // and outlives each stream that logs its own destruction.
        static std::vector<std::string> log;
        return log;
    }
    // Factory for the registry; its arguments are ignored. The pointer is turned into an IZuObject
    // before it becomes void, because a void pointer may only be cast back to the type it came
    // from.
    static void* Make(int, const char*, int) { return static_cast<IZuObject*>(new TestStream); }

    bool Store(HdlZuObject) override
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // anyone reads it.
        std::ofstream(GetFileName()) << GetValue();
        Log().push_back("store " + std::to_string(GetValue()));
        return true;
    }
    bool Retrieve(HdlZuObject) override
    {
        std::ifstream in(GetFileName());
        long long value = 0;
        // An absent file and one that does not start with a number both end here, with the value
        // unchanged and nothing logged.
        if (!(in >> value))
            return false;
        SetValue(value);
        Log().push_back("retrieve " + std::to_string(value));
        return true;
    }
    bool Finish() override
    {
        Log().push_back("finish");
        return true;
    }

protected:
    // Logged so that a test can see when a stream goes away, also one whose Retrieve failed.
    ~TestStream() override { Log().push_back("destroyed"); }
};

// Identity

TEST(ZuStreamOptionsClasses, IdentitiesAndTheirParents)
{
    Owned<ZuStreamOptionsMox> mox(ZuStreamOptionsMox::Create());
    Owned<ZuStreamOptionsMotion> motion(ZuStreamOptionsMotion::Create());
    Owned<ZuStreamOptionsObj> obj(ZuStreamOptionsObj::Create());
    Owned<ZuStreamOptions3ds> threeDs(ZuStreamOptions3ds::Create());
    Owned<ZuStreamOptionsDxf> dxf(ZuStreamOptionsDxf::Create());
    // TestStream has no Create of its own, so it is made with new; Destroy still ends it.
    Owned<TestStream> stream(new TestStream);
    struct Case
    {
        ZuObject* object;
        const char* name;
        int id;
        // Classes the object must be a kind of, besides its own and ZuObject, which the loop
        // checks for each case.
        std::vector<int> bases;
        // Classes it must not be taken for, such as its siblings. The MOX and motion options come
        // straight from ZuStreamOptions, without ZuStreamOptionsBase in between.
        std::vector<int> others;
    } cases[] = {
        {mox.get(), "ZuStreamOptionsMox", ZuStreamOptionsMox::ClassId(), {ZuStreamOptions::ClassId()},
         {ZuStreamOptionsBase::ClassId(), ZuStream::ClassId()}},
        {motion.get(), "ZuStreamOptionsMotion", ZuStreamOptionsMotion::ClassId(), {ZuStreamOptions::ClassId()},
         {ZuStreamOptionsMox::ClassId()}},
        {obj.get(), "ZuStreamOptionsObj", ZuStreamOptionsObj::ClassId(),
         {ZuStreamOptionsBase::ClassId(), ZuStreamOptions::ClassId()}, {ZuStreamOptions3ds::ClassId()}},
        {threeDs.get(), "ZuStreamOptions3ds", ZuStreamOptions3ds::ClassId(),
         {ZuStreamOptionsBase::ClassId(), ZuStreamOptions::ClassId()}, {ZuStreamOptionsDxf::ClassId()}},
        {dxf.get(), "ZuStreamOptionsDxf", ZuStreamOptionsDxf::ClassId(),
         {ZuStreamOptionsBase::ClassId(), ZuStreamOptions::ClassId()}, {ZuStreamOptionsObj::ClassId()}},
        {stream.get(), "TestStream", TestStream::ClassId(), {ZuStream::ClassId()}, {ZuStreamOptions::ClassId()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.object->GetClassName(), c.name);
        EXPECT_EQ(c.object->GetClassId(), c.id);
        EXPECT_TRUE(c.object->IsA(c.id));
        EXPECT_TRUE(c.object->IsA(ZuObject::ClassId()));
        for (int base : c.bases)
            EXPECT_TRUE(c.object->IsA(base)) << base;
        for (int other : c.others)
            EXPECT_FALSE(c.object->IsA(other)) << other;
    }
    // These three are looked up by their class records and not through an object; the parents of
    // the last two show that the option and stream families meet only in ZuObject.
    EXPECT_STREQ(GetClassIdRecord(ZuStreamOptionsBase::ClassId())->m_name, "ZuStreamOptionsBase");
    EXPECT_STREQ(GetClassIdRecord(ZuStreamOptions::ClassId())->m_parent->m_name, "ZuObject");
    EXPECT_STREQ(GetClassIdRecord(ZuStream::ClassId())->m_parent->m_name, "ZuObject");
}

// Callbacks

int AnswerSeven(const char*, const char*, const char*, const char*, int, int)
{
    // Ignores the default passed last. In the test below that default is 0, so a 7 proves that
    // this function answered.
    return 7;
}

TEST(ZuStreamOptionsCallbacks, DefaultsAnswerTheDefaultAndResetRestoresThem)
{
    Owned<ZuStreamOptionsMox> options(ZuStreamOptionsMox::Create());
    EXPECT_EQ(options->mProgress, &ZuStreamOptions::DefaultProgress);
    // Only has to return; the default progress callback gives no result to check.
    options->mProgress(1, "Reading", 50.0f);
    // The default query returns its last argument, whatever the texts: 1 for the first call, -4
    // for the second, which passes null for all four.
    for (auto query : {options->mQuestion, options->mMessage, options->mQuery}) {
        EXPECT_EQ(query("Load", "Load x?", "Yes", "No", 3, 1), 1);
        EXPECT_EQ(query(nullptr, nullptr, nullptr, nullptr, 0, -4), -4);
    }
    // Only two of the three are replaced. The untouched mQuery then shows that copying takes over
    // each callback separately: the copy answers 0 there and 7 for mQuestion.
    options->mQuestion = &AnswerSeven;
    options->mMessage = &AnswerSeven;
    Owned<ZuStreamOptionsMotion> other(ZuStreamOptionsMotion::Create());
    other->CopyCallbacks(*options);
    EXPECT_EQ(other->mQuestion("", "", "", "", 0, 0), 7);
    EXPECT_EQ(other->mQuery("", "", "", "", 0, 0), 0);
    other->Reset();
    options->Reset();
    // The casts bring both pointers to one type, which the braced list needs.
    for (ZuStreamOptions* each : {static_cast<ZuStreamOptions*>(options.get()), static_cast<ZuStreamOptions*>(other.get())}) {
        EXPECT_EQ(each->mQuestion, &ZuStreamOptions::DefaultQuery);
        EXPECT_EQ(each->mMessage, &ZuStreamOptions::DefaultQuery);
    }
}

// MOX options

const int Indexes[] = {-1, 0, 5, 6, 11, 12, 13, 14, INT_MIN, INT_MAX};

// The indexes sit at the edges of the valid ranges, 0 to 13 for switches and 0 to 5 for counts,
// with the extreme integers to catch arithmetic on an index before it is checked.
TEST(ZuStreamOptionsMox, SwitchesAndCountsByIndex)
{
    Owned<ZuStreamOptionsMox> options(ZuStreamOptionsMox::Create());
    // The first pass sees the constructed object and the second the one reset at the end of the
    // first; both must match the same defaults.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "constructed" : "reset");
        for (int index : Indexes) {
            bool inside = index >= 0 && index <= 13;
            // Switches 11 and 12 start off, the other valid ones on; outside the range the answer
            // is false.
            EXPECT_EQ(options->GetOption(index), inside && index != 11 && index != 12) << index;
            EXPECT_EQ(options->GetContentCount(index), 0) << index;
        }
        EXPECT_EQ(options->mTakeInfo.GetCount(), 0);
        EXPECT_STREQ(options->mCurrentTakeName, "");
        EXPECT_STREQ(options->mPassword, "");
        EXPECT_EQ(options->mSceneInfo, nullptr);
        EXPECT_FALSE(options->mPasswordProtection);
        EXPECT_FALSE(options->mTemplate);
        // Change everything, so that the reset has to undo it.
        for (int index : Indexes) {
            // The setters return the index given, even one they ignore. Only switch 0 goes off
            // here, so 0, 11 and 12 each end up opposite to their default.
            EXPECT_EQ(options->SetOption(index, index != 0), index);
            // The count differs by index and is nonzero for each one, 40 for index 0 and 45 for
            // index 5, so a value stored in the wrong place would show.
            EXPECT_EQ(options->SetContentCount(index, 40 + index % 7), index);
        }
        for (int index : Indexes) {
            bool inside = index >= 0 && index <= 13;
            EXPECT_EQ(options->GetOption(index), inside && index != 0) << index;
            EXPECT_EQ(options->GetContentCount(index), index >= 0 && index <= 5 ? 40 + index % 7 : 0) << index;
        }
        // The options take over the take info; the second pass expects Reset to have emptied the
        // list.
        options->mTakeInfo.Add(new ZuMoxTakeInfo);
        options->mCurrentTakeName = "Take 001";
        options->mPassword = "secret";
        options->mPasswordProtection = true;
        options->mTemplate = true;
        options->Reset();
    }
}

TEST(ZuStreamOptionsMox, CopiesOwnTheirTakesAndShareTheSceneInfo)
{
    // The options hold just a pointer to it. Declared first, it is destroyed last and outlives
    // both objects that point to it.
    ZuMoxSceneInfo info;
    Owned<ZuStreamOptionsMox> source(ZuStreamOptionsMox::Create());
    for (const char* name : {"Take 001", "Take 002"}) {
        auto* take = new ZuMoxTakeInfo;
        take->mName = name;
        // Character 7 is the last digit of "Take 001", so only the first take is selected.
        take->mSelect = name[7] == '1';
        take->mImportOffsetType = 0;
        take->mImportOffset = ZuTime(99);
        source->mTakeInfo.Add(take);
    }
    source->mSceneInfo = &info;
    source->mCurrentTakeName = "Take 002";
    source->mPassword = "pw";
    source->mPasswordProtection = true;
    source->mTemplate = true;
    // Switch 11 is off and switch 3 on by default. Setting both the other way makes sure that a
    // copy left at its defaults would fail.
    source->SetOption(11, true);
    source->SetOption(3, false);
    source->SetContentCount(5, 12);
    source->mMessage = &AnswerSeven;

    Owned<ZuStreamOptionsMox> copy(ZuStreamOptionsMox::Create());
    // Gives the target a take of its own; the count of 2 below shows that copying replaces the
    // list and does not append to it.
    copy->mTakeInfo.Add(new ZuMoxTakeInfo);
    copy->CopyFrom(*source);
    // A copy onto itself must change nothing; clearing the list before reading the source would
    // lose the takes here.
    copy->CopyFrom(*copy);
    ASSERT_EQ(copy->mTakeInfo.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        // Different pointers with equal content: each take is duplicated, while the scene info
        // further down is the same object.
        EXPECT_NE(copy->mTakeInfo[i], source->mTakeInfo[i]);
        EXPECT_STREQ(copy->mTakeInfo[i]->mName, source->mTakeInfo[i]->mName);
        EXPECT_EQ(copy->mTakeInfo[i]->mSelect, i == 0);
        EXPECT_EQ(copy->mTakeInfo[i]->mImportOffset, ZuTime(99));
        EXPECT_EQ(copy->mTakeInfo[i]->mImportOffsetType, 0);
    }
    EXPECT_EQ(copy->mSceneInfo, &info);
    EXPECT_STREQ(copy->mCurrentTakeName, "Take 002");
    EXPECT_STREQ(copy->mPassword, "pw");
    EXPECT_TRUE(copy->mPasswordProtection);
    EXPECT_TRUE(copy->mTemplate);
    EXPECT_TRUE(copy->GetOption(11));
    EXPECT_FALSE(copy->GetOption(3));
    EXPECT_EQ(copy->GetContentCount(5), 12);
    EXPECT_EQ(copy->mMessage, &AnswerSeven);
    // Destroys the source with its takes, so the next line would read freed memory if the copy
    // still pointed to them.
    source.reset();
    EXPECT_STREQ(copy->mTakeInfo[1]->mName, "Take 002") << "the copy's takes outlive the source";
}

// Motion options

TEST(ZuStreamOptionsMotion, DefaultsOptionsAndNames)
{
    Owned<ZuStreamOptionsMotion> options(ZuStreamOptionsMotion::Create());
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_STREQ(options->GetText(), "");
        EXPECT_EQ(options->GetStart(), ZuTime());
        EXPECT_EQ(options->GetFrameCount(), 0);
        EXPECT_EQ(options->GetTimeMode(), ZuTime::GetGlobalTimeMode());
        EXPECT_EQ(options->GetFrameRate(), ZuTime::GetFrameRate(ZuTime::GetGlobalTimeMode()));
        EXPECT_EQ(options->GetAttachedObject(), nullptr);
        for (int index : {-1, 0, 17, 18, INT_MIN, INT_MAX}) {
            // Here -1 means two things: a valid option that has not been set, as for 0 and 17, and
            // an index out of range. Setting tells them apart, since only the valid ones then read
            // 1.
            EXPECT_EQ(options->GetOption(index), -1) << index;
            EXPECT_EQ(options->SetOption(index, 1), index);
            EXPECT_EQ(options->GetOption(index), index == 0 || index == 17 ? 1 : -1) << index;
        }
        options->SetText("take");
        options->SetStart(ZuTime(5));
        // A negative frame count becomes 0. The 12 set afterwards is there for Reset to undo.
        options->SetFrameCount(-5);
        EXPECT_EQ(options->GetFrameCount(), 0);
        options->SetFrameCount(12);
        options->SetFrameRate(10, 0);
        options->Reset();
    }
    struct Name
    {
        int index;
        const char* text;
    } names[] = {{0, "Translation"}, {6, "ImportSetOccludedToLastValidPosition"}, {12, "ExportC3DRealFormat"},
                 {17, "RenameDuplicateNames"}, {18, ""}, {-1, ""}, {INT_MIN, ""}};
    // Static, so no options object is needed. The names cover 0 to 17 and anything else gives an
    // empty string, not null.
    for (const Name& n : names)
        EXPECT_STREQ(ZuStreamOptionsMotion::GetOptionName(n.index), n.text) << n.index;
}

TEST(ZuStreamOptionsMotion, FrameRatesAndPeriods)
{
    struct Case
    {
        // A mode other than 0 decides alone and the rate beside it is ignored: 10 with 99.0 still
        // gives 25 frames.
        int mode;
        // Counts only with mode 0. A rate very close to a known one selects that mode, so 25.0005
        // becomes mode 10, but 24.002 is too far off and stays mode 0. With no rate either, the
        // result is mode 6 at 30 frames.
        double rate;
        int expectedMode;
        // The rate is kept as given even when it selects a mode, so 25.0005 is not rounded to 25.
        double expectedRate;
        // With a known mode the period is the exact fraction of a second, ZuTimeTicksPerSecond /
        // 25 also for 25.0005. Without one it is divided by the rate itself and cut to whole
        // ticks.
        std::int64_t period;
    } cases[] = {
        {10, 0.0, 10, 25.0, ZuTimeTicksPerSecond / 25},
        {10, 99.0, 10, 25.0, ZuTimeTicksPerSecond / 25},
        {0, 25.0005, 10, 25.0005, ZuTimeTicksPerSecond / 25},
        {0, 24.002, 0, 24.002, std::int64_t(ZuTimeTicksPerSecond / 24.002)},
        {0, 17.0, 0, 17.0, std::int64_t(double(ZuTimeTicksPerSecond) / 17.0)},
        {0, 0.0, 6, 30.0, ZuTimeTicksPerSecond / 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.rate));
        Owned<ZuStreamOptionsMotion> options(ZuStreamOptionsMotion::Create());
        options->SetFrameRate(c.mode, c.rate);
        EXPECT_EQ(options->GetTimeMode(), c.expectedMode);
        EXPECT_EQ(options->GetFrameRate(), c.expectedRate);
        EXPECT_EQ(options->GetFramePeriod().Get(), c.period);
    }
}

TEST(ZuStreamOptionsMotion, AttachedObjectsAndTheirOwnership)
{
    Owned<ZuStreamOptionsMotion> owner(ZuStreamOptionsMotion::Create());
    // The handles notice when their object is destroyed, so IsValid tells at each step whether it
    // is still alive.
    HdlZuObject first(new ZuObject);
    HdlZuObject second(new ZuObject);
    HdlZuObject shared(new ZuObject);
    owner->SetAttachedObject(static_cast<ZuObject*>(first.Get()), true);
    // Passing the object already held returns early in effect: the false does not take the
    // ownership away.
    owner->SetAttachedObject(static_cast<ZuObject*>(first.Get()), false);
    EXPECT_TRUE(owner->OwnsAttachedObject()) << "the same object again changes nothing";
    {
        Owned<ZuStreamOptionsMotion> copy(ZuStreamOptionsMotion::Create());
        // The copy gets the pointer without the ownership, otherwise both objects would destroy
        // it.
        copy->CopyFrom(*owner);
        EXPECT_EQ(copy->GetAttachedObject(), first.Get());
        EXPECT_FALSE(copy->OwnsAttachedObject());
        copy->CopyFrom(*copy);
        EXPECT_EQ(copy->GetAttachedObject(), first.Get());
        // The source does not own the object, but it is the one already held, so the owner stays
        // responsible for it. Losing the ownership here would leave nobody to destroy it.
        owner->CopyFrom(*copy);
        EXPECT_TRUE(owner->OwnsAttachedObject()) << "the object held keeps its owner";
    }
    // Checked after the scope has closed and the copy is gone.
    EXPECT_TRUE(first.IsValid()) << "a copy never destroys it";
    owner->SetAttachedObject(static_cast<ZuObject*>(second.Get()), true);
    EXPECT_FALSE(first.IsValid()) << "an owned object is destroyed when replaced";
    // Reset lets go of the attached object as a replacement does, and destroys it because it is
    // owned.
    owner->Reset();
    EXPECT_FALSE(second.IsValid());
    owner->SetAttachedObject(static_cast<ZuObject*>(shared.Get()), false);
    // This is the reset of the smart pointer, which destroys the options themselves, unlike the
    // Reset call above. The shared object was attached without ownership and has to survive, so
    // the test destroys it by hand.
    owner.reset();
    EXPECT_TRUE(shared.IsValid());
    shared.DestroyObject();
    Owned<ZuStreamOptionsMotion> last(ZuStreamOptionsMotion::Create());
    HdlZuObject dying(new ZuObject);
    last->SetAttachedObject(static_cast<ZuObject*>(dying.Get()), true);
    last.reset();
    EXPECT_FALSE(dying.IsValid()) << "destroyed with its owner";
}

// Numbered options

enum Format
{
    Obj,
    ThreeDs,
    Dxf,
};

// Makes the options of one format behind the common base; the caller owns the result. Dxf is
// served by the default branch, so every path returns an object.
ZuStreamOptionsBase* MakeFormat(Format format)
{
    switch (format) {
    case Obj:
        return ZuStreamOptionsObj::Create();
    case ThreeDs:
        return ZuStreamOptions3ds::Create();
    default:
        return ZuStreamOptionsDxf::Create();
    }
}

TEST(ZuStreamOptionsBase, EachFormatsTableAfterConstructionAndReset)
{
    struct Row
    {
        Format format;
        int index;
        const char* name;
        int value;
        int direction;
        int presentation;
        // Index of the option this one goes with, or 0 for none. The only link in the table is
        // from Texture Mapping, 8, to Materials, 7.
        int linked;
    } rows[] = {
        {Obj, 1, "Create Reference Node", 1, 0, 1, 0},
        {Obj, 2, "Force Triangulation", 0, 1, 1, 0},
        {Obj, 3, "Evaluate Link/Shape deformations", 1, 1, 1, 0},
        {ThreeDs, 1, "Create Reference Node", 0, 2, 1, 0},
        {ThreeDs, 7, "Materials", 1, 2, 1, 0},
        {ThreeDs, 8, "Texture Mapping", 1, 2, 1, 7},
        {ThreeDs, 9, "Anim", 1, 2, 1, 0},
        {ThreeDs, 10, "Geometries", 1, 2, 1, 0},
        {ThreeDs, 11, "Lights", 1, 2, 1, 0},
        {ThreeDs, 12, "Camera", 1, 2, 1, 0},
        {ThreeDs, 13, "Ambient Light", 1, 2, 1, 0},
        {ThreeDs, 14, "Rescale", 1, 2, 1, 0},
        {ThreeDs, 15, "Reduce Keys", 0, 0, 1, 0},
        {ThreeDs, 16, "Smooth Group", 1, 2, 1, 0},
        {ThreeDs, 17, "UV per polygon", 1, 1, 1, 0},
        {Dxf, 1, "Create Reference Node", 1, 0, 1, 0},
        {Dxf, 2, "Force Triangulation", 1, 1, 1, 0},
        {Dxf, 3, "Evaluate Link/Shape deformations", 1, 1, 1, 0},
        {Dxf, 4, "Weld Vertices", 1, 0, 1, 0},
        {Dxf, 5, "Object Derivation", 0, 0, 0, 0},
        {Dxf, 6, "Layer~Block~Entity", 0, 0, 2, 0},
    };
    for (Format format : {Obj, ThreeDs, Dxf}) {
        SCOPED_TRACE(format);
        Owned<ZuStreamOptionsBase> options(MakeFormat(format));
        for (int pass = 0; pass < 2; ++pass) {
            // Size 18 lets the numbers 1 to 17 be used as they are; entry 0 stays unused.
            std::vector<bool> listed(18, false);
            for (const Row& row : rows) {
                if (row.format != format)
                    continue;
                SCOPED_TRACE(row.index);
                listed[row.index] = true;
                // An option counts as defined when its format lists it, whatever its value: some
                // listed ones start at 0.
                EXPECT_TRUE(options->IsDefined(row.index));
                EXPECT_STREQ(options->GetOptionName(row.index), row.name);
                EXPECT_EQ(options->GetOption(row.index), row.value);
                EXPECT_EQ(options->GetDirection(row.index), row.direction);
                EXPECT_EQ(options->GetPresentation(row.index), row.presentation);
                EXPECT_EQ(options->GetLinkedOption(row.index), row.linked);
            }
            for (int index = 1; index <= 17; ++index)
                if (!listed[index]) {
                    EXPECT_FALSE(options->IsDefined(index)) << index;
                    // Options a format does not list keep what was set before its reset.
                    EXPECT_EQ(options->GetOption(index), pass == 0 ? 0 : 9) << index;
                    EXPECT_EQ(options->GetDirection(index), 2) << index;
                    EXPECT_EQ(options->GetPresentation(index), 1) << index;
                    EXPECT_STREQ(options->GetOptionName(index), "") << index;
                }
            // Sets listed and unlisted options alike. After Reset, option 2 of Obj is back at 0
            // from its table, while option 4, which Obj does not list, still holds the 9 that the
            // second pass expects.
            for (int index = 1; index <= 17; ++index)
                options->SetOption(index, 9);
            options->Reset();
        }
    }
}

TEST(ZuStreamOptionsBase, IndexesOutsideTheOptionsAreIgnored)
{
    Owned<ZuStreamOptionsBase> options(ZuStreamOptionsObj::Create());
    // The valid numbers are 1 to 17, so 0 is outside as well.
    for (int index : {0, 18, -1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(options->SetOption(index, 5), index);
        EXPECT_EQ(options->SetDefined(index, true), index);
        EXPECT_EQ(options->SetDirection(index, 0), index);
        EXPECT_EQ(options->SetPresentation(index, 2), index);
        EXPECT_EQ(options->SetOptionName(index, ZuString("x")), index);
        EXPECT_EQ(options->SetLinkedOption(index, 3), index);
        EXPECT_EQ(options->GetOption(index), 0);
        EXPECT_FALSE(options->IsDefined(index));
        EXPECT_EQ(options->GetDirection(index), 2);
        // Outside the range the presentation is 0, whereas an unlisted option inside it has 1. The
        // direction is 2 in both cases.
        EXPECT_EQ(options->GetPresentation(index), 0);
        EXPECT_STREQ(options->GetOptionName(index), "");
        EXPECT_EQ(options->GetLinkedOption(index), 0);
    }
    Owned<ZuStreamOptions3ds> threeDs(ZuStreamOptions3ds::Create());
    // This separate set of values has just three places, counted from 0, unlike the options, which
    // start at 1.
    for (int index : {-1, 0, 2, 3, INT_MIN, INT_MAX}) {
        EXPECT_EQ(threeDs->SetValue(index, 8), index);
        EXPECT_EQ(threeDs->GetValue(index), index == 0 || index == 2 ? 8 : 0) << index;
    }
    // Index 1 was skipped in the loop and must not have been touched by the writes around it.
    EXPECT_EQ(threeDs->GetValue(1), 0);
    EXPECT_EQ(options->GetReservedInt1(), 4);
    EXPECT_FALSE(options->GetReservedFlag1());
    EXPECT_FALSE(options->GetReservedFlag2());
    EXPECT_EQ(options->GetReservedInt2(), 1);
}

TEST(ZuStreamOptionsBase, TakeNamesOnlyOn3ds)
{
    for (Format format : {Obj, ThreeDs, Dxf}) {
        Owned<ZuStreamOptionsBase> options(MakeFormat(format));
        // Each format accepts the call through the base, but only 3DS keeps the name. The others
        // then return null, so a caller has to check before using it as text.
        options->SetTakeName("default take");
        EXPECT_EQ(options->HasTakeName(), format == ThreeDs);
        if (format == ThreeDs)
            EXPECT_STREQ(options->GetTakeName(), "default take");
        else
            EXPECT_EQ(options->GetTakeName(), nullptr) << format;
    }
}

TEST(ZuStreamOptionsDxf, DerivationFromTheChoice)
{
    struct Case
    {
        int choice;
        int code;
    } cases[] = {{0, 0}, {1, 2}, {2, 1}, {3, 1}, {-1, 1}};
    // One object serves all cases, so their order matters: choices 3 and -1 have no code of their
    // own and answer the 1 left by choice 2.
    Owned<ZuStreamOptionsDxf> options(ZuStreamOptionsDxf::Create());
    for (const Case& c : cases) {
        options->SetOption(6, c.choice);
        EXPECT_EQ(options->GetObjectDerivation(), c.code) << c.choice << ": other values keep the last code";
    }
    // The setter takes a choice and not a code: 1 is stored in option 6 and then reads as code 2,
    // since choices 1 and 2 map to each other's number.
    options->SetObjectDerivation(1);
    EXPECT_EQ(options->GetOption(6), 1);
    EXPECT_EQ(options->GetObjectDerivation(), 2);
    // 7 is none of the choices 0 to 2, so nothing is mapped and the number comes back as given.
    options->SetObjectDerivation(7);
    EXPECT_EQ(options->GetObjectDerivation(), 7);
}

TEST(ZuStreamOptionsBase, CopiesTakeOptionsAndEachFormatsOwnFields)
{
    Owned<ZuStreamOptions3ds> source(ZuStreamOptions3ds::Create());
    source->SetOption(9, 0);
    source->SetOptionName(9, ZuString("Renamed"));
    // Option 2 is not listed by 3DS, and its link is copied all the same.
    source->SetLinkedOption(2, 5);
    source->SetValue(1, 6);
    // The take name and the reserved number are set just to show that CopyFrom leaves them out:
    // the copy keeps an empty name and its initial 4.
    source->SetTakeName("kept");
    source->SetReservedInt1(40);
    source->mQuestion = &AnswerSeven;
    Owned<ZuStreamOptions3ds> copy(ZuStreamOptions3ds::Create());
    copy->CopyFrom(*source);
    copy->CopyFrom(*copy);
    EXPECT_EQ(copy->GetOption(9), 0);
    EXPECT_STREQ(copy->GetOptionName(9), "Renamed");
    EXPECT_EQ(copy->GetLinkedOption(2), 5);
    EXPECT_EQ(copy->GetValue(1), 6);
    EXPECT_STREQ(copy->GetTakeName(), "") << "not the take name";
    EXPECT_EQ(copy->GetReservedInt1(), 4) << "nor the further settings";
    EXPECT_EQ(copy->mQuestion, &AnswerSeven);

    Owned<ZuStreamOptionsDxf> dxf(ZuStreamOptionsDxf::Create());
    dxf->SetObjectDerivation(2);
    Owned<ZuStreamOptionsDxf> dxfCopy(ZuStreamOptionsDxf::Create());
    dxfCopy->CopyFrom(*dxf);
    // A choice of 9 has no mapping, so the getter falls back on the code held inside. That it
    // answers 2 shows that CopyFrom carried this field over, not only option 6.
    dxfCopy->SetOption(6, 9);
    EXPECT_EQ(dxfCopy->GetObjectDerivation(), 2);

    Owned<ZuStreamOptionsObj> obj(ZuStreamOptionsObj::Create());
    // Source and target are of different formats, so only the part they share in the base is
    // copied. Option 9 is not in the Obj table and still takes the new name.
    obj->CopyFrom(*source);
    EXPECT_STREQ(obj->GetOptionName(9), "Renamed") << "the base copy between formats";
}

// Streams

class StreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without its folder.
        ASSERT_TRUE(dir.Ok());
        // The log is static and would otherwise still hold the calls of earlier tests.
        TestStream::Log().clear();
    }
    // The registry is shared by the whole process; a kind left in it would be found by tests that
    // expect none.
    void TearDown() override { ZuNamedEntryRegistry::Clear(); }
    ScratchDir dir;
};

TEST_F(StreamTest, SystemFolderDefaultsToTheApplicationFolder)
{
    // This holds only as long as nothing in the process has set or asked for the stream system
    // folder before, because the answer is kept. The other test here that sets one comes later.
    std::string expected = std::string(ZuGetApplicationFolder().Buffer()) + "/system";
    const char* first = ZuGetStreamSystemFolder();
    EXPECT_EQ(std::string(first), expected);
    ZuString application = ZuGetApplicationFolder();
    // Moves the application folder to show that the system folder is not worked out again, then
    // puts it back for whatever runs next.
    ZuSetApplicationFolder((dir.Root() + "/elsewhere").c_str());
    EXPECT_EQ(std::string(ZuGetStreamSystemFolder()), expected) << "kept from the first call";
    ZuSetApplicationFolder(application);
    EXPECT_TRUE(ZuSetStreamSystemFolder(dir.Path("sys").c_str()));
    EXPECT_EQ(std::string(ZuGetStreamSystemFolder()), dir.Path("sys"));
}

TEST_F(StreamTest, NothingIsFoundWithoutAStreamKind)
{
    // The file does exist, so the failures below come from there being no stream kind for it.
    dir.WriteBytes("value.tst", "12");
    EXPECT_FALSE(ZuCreateStreamForFile(dir.Path("value.tst").c_str(), nullptr, true).IsValid());
    EXPECT_FALSE(ZuCreateStreamForName(dir.Path("value.tst").c_str(), "Streams").IsValid());
    // The second argument is no fallback value: 5 is passed and 0 comes back, just as with the 9
    // for an absent file in the next test.
    EXPECT_EQ(ZuRetrieveFromFile(dir.Path("value.tst").c_str(), 5, "Streams", true), 0);
    EXPECT_FALSE(ZuStoreToFile(dir.Path("value.tst").c_str(), 5, nullptr));
    EXPECT_FALSE(ZuCreateStreamForFile(nullptr, nullptr, true).IsValid());
}

TEST_F(StreamTest, AKindStoresRetrievesAndFallsBackToTheSystemFolder)
{
    // Ties the extension "tst" in the group "Streams" to TestStream::Make. The files below end in
    // .TST too, so the match must not depend on case.
    ASSERT_TRUE(ZuNamedEntryRegistry::Register("Streams", "tst", "", &TestStream::Make, false, "", HdlZuObject()));
    EXPECT_TRUE(ZuStoreToFile(dir.Path("value.TST").c_str(), 1234, "Streams"));
    EXPECT_EQ(dir.ReadBytes("value.TST"), "1234");
    EXPECT_EQ(ZuRetrieveFromFile(dir.Path("value.TST").c_str(), 0, "Streams", false), 1234);
    // The kind is known here but its file is absent, so a stream is made, fails to retrieve and is
    // destroyed without being finished. That accounts for the single "destroyed" at the end of the
    // expected log.
    EXPECT_EQ(ZuRetrieveFromFile(dir.Path("absent.tst").c_str(), 9, "Streams", false), 0);
    EXPECT_EQ(TestStream::Log(), (std::vector<std::string>{"store 1234", "finish", "destroyed", "retrieve 1234",
                                                           "finish", "destroyed", "destroyed"}));

    std::filesystem::create_directories(dir.Path("sys"));
    dir.WriteBytes("sys/shared.tst", "77");
    // Has to come before the calls below, which pass a bare file name.
    ZuSetStreamSystemFolder(dir.Path("sys").c_str());
    EXPECT_EQ(ZuRetrieveFromFile("shared.tst", 0, "Streams", true), 77);
    // Without the last argument set, the system folder is not searched and the same name gives 0.
    EXPECT_EQ(ZuRetrieveFromFile("shared.tst", 0, "Streams", false), 0);
    HdlZuObject handle = ZuCreateStreamForFile("shared.tst", "Streams", true);
    ASSERT_TRUE(handle.IsValid());
    auto* stream = static_cast<ZuStream*>(handle.Get());
    // The stream holds the path where the file was found, not the bare name it was asked for.
    EXPECT_EQ(std::string(stream->GetFileName()), dir.Path("sys") + "/shared.tst");
    EXPECT_TRUE(stream->IsValid());
    // The handle does not end the stream by itself; whoever asked for it destroys it.
    handle.DestroyObject();
    // Creation by name needs a kind for the extension but no file, so the stream is valid although
    // there is nothing to read.
    HdlZuObject named = ZuCreateStreamForName("nowhere.tst", "Streams");
    ASSERT_TRUE(named.IsValid());
    EXPECT_FALSE(static_cast<ZuStream*>(named.Get())->FileExists());
    named.DestroyObject();
}

TEST(ZuStreamBase, StoresAndRetrievesNothing)
{
    // Adds nothing, so the calls below reach what ZuStream itself does.
    class Bare : public ZuStream
    {
    };
    Owned<ZuStream> stream(new Bare);
    EXPECT_EQ(stream->GetValue(), 0);
    EXPECT_STREQ(stream->GetFileName(), "");
    EXPECT_FALSE(stream->IsValid());
    // The value is plain state of the stream and can be set without a file name.
    stream->SetValue(-3);
    EXPECT_EQ(stream->GetValue(), -3);
    // The base reports failure for storing, retrieving and finishing, so a kind has to override
    // these to be of use, as TestStream does.
    EXPECT_FALSE(stream->Store(HdlZuObject()));
    EXPECT_FALSE(stream->Retrieve(HdlZuObject()));
    EXPECT_FALSE(stream->Finish());
    EXPECT_FALSE(stream->Reserved4());
    EXPECT_EQ(stream->Reserved1() + stream->Reserved2(), 0);
}

}  // namespace

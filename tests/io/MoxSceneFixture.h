#pragma once
// Small MOX scene files written by recipe through the field file's own
// writer, for the reader's tests: the sections of both layouts, any file
// version, every encoding, a password, a camera resolution, "Summary"
// sections in any appended place, inline takes and take files, and the
// content the read options count. Each recipe also tells the read options
// a reader must build from it, as an oracle of its own.
//
// Later readers extend the recipe: a SectionWriter of their own appended to
// extraTop writes whatever else section 0 needs.
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "MoxFixture.h"
#include "tests/ScratchDir.h"
#include "base/ZuTime.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveKey.h"
#include "io/ZuMox.h"
#include "io/ZuMoxFormat.h"
#include "io/ZuMoxHeaderInfo.h"
#include "io/ZuStreamOptionsMox.h"
#include "scene/ZuMoxTakeInfo.h"

namespace moxtest {

using moxsdk_2005_08_beta1::ZuMoxTakeInfo;
using moxsdk_2005_08_beta1::ZuStreamOptionsMox;

// One take as a "Take" field describes it: inline, or in a take file whose
// name (relative to the scene's folder) the field holds.
struct TakeRecipe
{
    std::string name;
    std::string comments;
    std::int64_t localStart = 0;
    std::int64_t localStop = 0;
    std::int64_t referenceStart = 0;
    std::int64_t referenceStop = 0;
    // Non-empty: the take lives in this file.
    std::string fileName;
    // The take file is written; a missing one tests the fallbacks.
    bool writeTakeFile = true;
    // Further fields of the block (the curves of the take), when set.
    SectionWriter content;
};

inline TakeRecipe InlineTake(const std::string& name, const std::string& comments, std::int64_t localStart,
                             std::int64_t localStop, std::int64_t referenceStart, std::int64_t referenceStop)
{
    TakeRecipe take;
    take.name = name;
    take.comments = comments;
    take.localStart = localStart;
    take.localStop = localStop;
    take.referenceStart = referenceStart;
    take.referenceStop = referenceStop;
    return take;
}

// The "Takes" block of a "Summary" or of section 0.
struct TakesRecipe
{
    bool present = false;
    std::string current;
    std::vector<TakeRecipe> takes;
};

struct SummaryRecipe
{
    int version = 101;
    int templateFlag = 0;
    int passwordProtection = 0;
    int counts[moxsdk_2005_08_beta1::eMoxCountCount] = {};
    bool contentCount = true;
    TakesRecipe takes;
    // Further top-level fields of the Summary's section.
    bool otherField = false;
};

struct SceneRecipe
{
    Encoding encoding = Encoding::BinaryLittle;
    bool encrypted = false;
    // Any version; the field file writes 5800 and 6000, others are patched in
    // (plain binary files only).
    int version = 6000;
    // The version 5 layout's "Model" fields instead of the version 6 sections.
    bool oldLayout = false;
    // The version 6 layout's "Definitions" field (also for version 5.8.0 files).
    bool definitions = true;
    std::string password;
    bool cameraResolution = false;

    // Section 0 content the content scan counts.
    std::vector<std::string> models = {"Model::Cube", "Model::Light"};
    // The subtype of the version 6 layout's models, and what follows their
    // "Version" in every model block.
    std::string modelSubtype = "Mesh";
    SectionWriter modelBody;
    int devices = 0;
    int characters = 0;
    int actors = 0;
    std::vector<int> constraintGroups;
    // Types of the videos inside "Media" { "Video" { ... } }.
    std::vector<std::string> videos;
    TakesRecipe takes;
    // Further "Connect" fields of the version 6 "Connections", after those
    // of the models: each the values of one.
    std::vector<std::vector<std::string>> connects;
    std::vector<SectionWriter> extraTop;

    // Appended sections: empty ones, and a Summary at summaryAt (-1: none).
    int appendedSections = 0;
    int summaryAt = -1;
    SummaryRecipe summary;
};

// The read options as plain values, for comparisons and messages.
struct TakeView
{
    std::string name;
    std::string description;
    std::int64_t localStart = 0, localStop = 0, referenceStart = 0, referenceStop = 0;
    bool operator==(const TakeView&) const = default;
};

struct OptionsView
{
    bool templateFlag = false;
    bool passwordProtection = false;
    int counts[moxsdk_2005_08_beta1::eMoxCountCount] = {};
    std::string current;
    std::vector<TakeView> takes;
    bool operator==(const OptionsView& other) const
    {
        return templateFlag == other.templateFlag && passwordProtection == other.passwordProtection &&
               std::memcmp(counts, other.counts, sizeof counts) == 0 && current == other.current &&
               takes == other.takes;
    }
};

inline std::ostream& operator<<(std::ostream& out, const OptionsView& view)
{
    out << "{template " << view.templateFlag << ", password " << view.passwordProtection << ", counts";
    for (int count : view.counts)
        out << ' ' << count;
    out << ", current \"" << view.current << "\", takes";
    for (const TakeView& take : view.takes)
        out << " [" << take.name << " \"" << take.description << "\" " << take.localStart << '-' << take.localStop
            << ' ' << take.referenceStart << '-' << take.referenceStop << ']';
    return out << '}';
}

inline OptionsView ViewOf(const ZuStreamOptionsMox& options)
{
    OptionsView view;
    view.templateFlag = options.mTemplate;
    view.passwordProtection = options.mPasswordProtection;
    for (int i = 0; i < moxsdk_2005_08_beta1::eMoxCountCount; ++i)
        view.counts[i] = options.GetContentCount(i);
    view.current = options.mCurrentTakeName.Buffer();
    for (int i = 0; i < options.mTakeInfo.GetCount(); ++i) {
        const ZuMoxTakeInfo& take = *options.mTakeInfo[i];
        view.takes.push_back({take.mName.Buffer(), take.mDescription.Buffer(), take.mLocalTimeSpan.GetStart().Get(),
                              take.mLocalTimeSpan.GetStop().Get(), take.mReferenceTimeSpan.GetStart().Get(),
                              take.mReferenceTimeSpan.GetStop().Get()});
    }
    return view;
}

// ---------------------------------------------------------------------------
// Writing

inline void WriteTimeSpanField(ZuMox& mox, const char* name, std::int64_t start, std::int64_t stop)
{
    mox.BeginField(name);
    mox.WriteValueTimeSpan(ZuTime(start), ZuTime(stop));
    mox.EndField();
}

inline void WriteTakeBody(ZuMox& mox, const TakeRecipe& take)
{
    if (!take.comments.empty())
        mox.WriteStringField("Comments", take.comments.c_str());
    WriteTimeSpanField(mox, "LocalTime", take.localStart, take.localStop);
    WriteTimeSpanField(mox, "ReferenceTime", take.referenceStart, take.referenceStop);
}

inline void WriteTakes(ZuMox& mox, const TakesRecipe& takes)
{
    if (!takes.present)
        return;
    mox.BeginField("Takes");
    mox.OpenFieldBlock();
    mox.WriteIntField("Version", 101);
    mox.WriteStringField("Current", takes.current.c_str());
    for (const TakeRecipe& take : takes.takes) {
        mox.BeginField("Take");
        mox.WriteValueString(take.name.c_str());
        mox.OpenFieldBlock();
        if (!take.fileName.empty())
            mox.WriteStringField("FileName", take.fileName.c_str());
        // A take file's own description goes to the take file; the block keeps
        // one too, which files of version 2000 on fall back to.
        WriteTakeBody(mox, take);
        if (take.content)
            take.content(mox);
        mox.EndFieldBlock();
    }
    mox.EndFieldBlock();
}

inline void WriteSummaryBlock(ZuMox& mox, const SummaryRecipe& summary)
{
    mox.BeginField("Summary");
    mox.OpenFieldBlock();
    mox.WriteIntField("Version", summary.version);
    mox.WriteIntField("Template", summary.templateFlag);
    mox.WriteIntField("PasswordProtection", summary.passwordProtection);
    if (summary.contentCount) {
        static const char* const names[] = {"Model", "Device", "Character", "Actor", "Constraint", "Media"};
        mox.BeginField("ContentCount");
        mox.OpenFieldBlock();
        mox.WriteStringField("Version", "100");
        for (int i = 0; i < moxsdk_2005_08_beta1::eMoxCountCount; ++i)
            mox.WriteIntField(names[i], summary.counts[i]);
        mox.EndFieldBlock();
    }
    WriteTakes(mox, summary.takes);
    mox.EndFieldBlock();
    if (summary.otherField)
        mox.WriteIntField("Other", 1);
}

// The "Definitions" of a version 6 file that holds models alone.
inline void WriteModelDefinitions(ZuMox& mox, int count)
{
    mox.BeginField("Definitions");
    mox.OpenFieldBlock();
    mox.WriteIntField("Version", 100);
    mox.BeginField("ObjectType");
    mox.WriteValueString("Model");
    mox.OpenFieldBlock();
    mox.WriteIntField("Count", count);
    mox.EndFieldBlock();
    mox.EndFieldBlock();
}

inline void WriteSectionZero(ZuMox& mox, const SceneRecipe& recipe)
{
    if (!recipe.password.empty())
        mox.WriteNodeId(recipe.password.c_str());
    if (recipe.oldLayout) {
        for (const std::string& model : recipe.models) {
            mox.BeginField("Model");
            mox.WriteValueString(model.c_str());
            mox.OpenFieldBlock();
            mox.WriteIntField("Version", 232);
            if (recipe.modelBody)
                recipe.modelBody(mox);
            mox.EndFieldBlock();
        }
    } else {
        if (recipe.definitions)
            WriteModelDefinitions(mox, static_cast<int>(recipe.models.size()));
        mox.BeginField("Objects");
        mox.OpenFieldBlock();
        for (const std::string& model : recipe.models) {
            mox.BeginField("Model");
            mox.WriteValueString(model.c_str());
            mox.WriteValueString(recipe.modelSubtype.c_str());
            mox.OpenFieldBlock();
            mox.WriteIntField("Version", 232);
            if (recipe.modelBody)
                recipe.modelBody(mox);
            mox.EndFieldBlock();
        }
        mox.EndFieldBlock();
        mox.BeginField("Connections");
        mox.OpenFieldBlock();
        for (const std::string& model : recipe.models) {
            mox.BeginField("Connect");
            mox.WriteValueString("OO");
            mox.WriteValueString(model.c_str());
            mox.WriteValueString("Model::Scene");
            mox.EndField();
        }
        for (const std::vector<std::string>& connect : recipe.connects) {
            mox.BeginField("Connect");
            for (const std::string& value : connect)
                mox.WriteValueString(value.c_str());
            mox.EndField();
        }
        mox.EndFieldBlock();
    }
    for (int i = 0; i < recipe.devices; ++i)
        mox.WriteStringField("Device", "Device::Glove");
    for (int i = 0; i < recipe.characters; ++i) {
        mox.BeginField("CHARACTER");
        mox.OpenFieldBlock();
        mox.WriteStringField("CONSTRAINT", "Hero");
        mox.EndFieldBlock();
    }
    for (int i = 0; i < recipe.actors; ++i) {
        mox.BeginField("ACTOR");
        mox.OpenFieldBlock();
        mox.WriteIntField("Version", 100);
        mox.EndFieldBlock();
    }
    if (!recipe.constraintGroups.empty()) {
        mox.BeginField("Constraints");
        mox.OpenFieldBlock();
        for (int count : recipe.constraintGroups) {
            mox.BeginField("Group");
            mox.WriteValueString("Group");
            mox.OpenFieldBlock();
            for (int i = 0; i < count; ++i)
                mox.WriteStringField("Constraint", "Constraint::Aim");
            mox.EndFieldBlock();
        }
        mox.EndFieldBlock();
    }
    if (!recipe.videos.empty()) {
        mox.BeginField("Media");
        mox.OpenFieldBlock();
        mox.BeginField("Video");
        mox.OpenFieldBlock();
        for (const std::string& type : recipe.videos) {
            mox.BeginField("Video");
            mox.WriteValueString("Video::Clip");
            mox.OpenFieldBlock();
            mox.WriteStringField("Type", type.c_str());
            mox.EndFieldBlock();
        }
        mox.EndFieldBlock();
        mox.EndFieldBlock();
    }
    WriteTakes(mox, recipe.takes);
    for (const SectionWriter& extra : recipe.extraTop)
        extra(mox);
}

// The version of every section of a plain little-endian binary file, in
// its header extension and in each section footer.
inline std::string WithVersion(std::string bytes, int version)
{
    using namespace moxsdk_2005_08_beta1;
    std::string field("\x0AMOXVersionI", 12);
    std::size_t at = bytes.find(field);
    if (at == std::string::npos)
        return std::string();
    bytes.replace(at + field.size(), 4, Int32(version));
    std::string constant(reinterpret_cast<const char*>(ZuMoxFooterConstant), ZuMoxFooterConstantSize);
    for (std::size_t end = bytes.find(constant); end != std::string::npos; end = bytes.find(constant, end + 1))
        if (end >= ZuMoxSectionBlockSize)
            bytes.replace(end - ZuMoxSectionBlockSize + 4, 4, Int32(version));
    return bytes;
}

// Take files the recipe names, written beside the scene.
inline void WriteTakeFiles(const ScratchDir& dir, const SceneRecipe& recipe)
{
    for (const TakesRecipe* list : {&recipe.takes, &recipe.summary.takes})
        for (const TakeRecipe& take : list->takes) {
            if (take.fileName.empty() || !take.writeTakeFile)
                continue;
            FileRecipe file;
            TakeRecipe own = take;
            own.comments = "from the take file: " + take.comments;
            file.sections.push_back([own](ZuMox& mox) { WriteTakeBody(mox, own); });
            WriteFile(dir, file, take.fileName);
        }
}

// The scene file's bytes (empty when a write failed); take files are
// written into the folder as well.
inline std::string WriteSceneFile(const ScratchDir& dir, const SceneRecipe& recipe,
                                  const std::string& name = "scene.mox")
{
    using namespace moxsdk_2005_08_beta1;
    WriteTakeFiles(dir, recipe);
    ZuMox mox;
    mox.SetCreationTime(FixedTime());
    ZuMoxHeaderInfo info;
    info.m_version = recipe.version == 5800 ? 5800 : 6000;
    if (recipe.cameraResolution) {
        info.m_cameraResolutionPresent = true;
        info.m_cameraName = "Producer Perspective";
        info.m_cameraResolutionMode = "Custom";
        info.m_cameraResolutionWidth = 640;
        info.m_cameraResolutionHeight = 480;
    }
    bool binary = recipe.encoding != Encoding::Ascii;
    if (!mox.FileCreateAt(dir.Path(name).c_str(), binary, recipe.encrypted, &info))
        return std::string();
    WriteSectionZero(mox, recipe);
    mox.FinishSection();
    for (int i = 0; binary && i < recipe.appendedSections; ++i) {
        if (!mox.OpenNewSection(false))
            return std::string();
        if (i == recipe.summaryAt)
            WriteSummaryBlock(mox, recipe.summary);
        else
            mox.WriteIntField("Appended", i);
        mox.FinishSection();
    }
    mox.FileClose();
    if (mox.GetErrorCode() >= 0)
        return std::string();
    std::string bytes = dir.ReadBytes(name);
    if (recipe.version != info.m_version)
        bytes = binary && !recipe.encrypted ? WithVersion(bytes, recipe.version) : std::string();
    if (recipe.encoding == Encoding::BinaryBig)
        bytes = BigEndianTwin(bytes).Convert();
    dir.WriteBytes(name, bytes);
    return bytes;
}

// ---------------------------------------------------------------------------
// What the read options must be

inline TakeView ExpectedTake(const TakeRecipe& take, int fileVersion)
{
    TakeView view{take.name, take.comments, take.localStart, take.localStop, take.referenceStart, take.referenceStop};
    if (take.fileName.empty())
        return view;
    if (take.writeTakeFile) {
        view.description = "from the take file: " + take.comments;
        return view;
    }
    // A take file that does not open: the block's own values from version 2000 on.
    if (fileVersion < 2000)
        view = TakeView{take.name, "", 0, 0, 0, 0};
    return view;
}

inline void ExpectTakes(OptionsView& view, const TakesRecipe& takes, int fileVersion)
{
    if (!takes.present)
        return;
    for (const TakeRecipe& take : takes.takes)
        view.takes.push_back(ExpectedTake(take, fileVersion));
    view.current = takes.current;
    bool found = false;
    for (const TakeView& take : view.takes)
        found = found || take.name == takes.current;
    if (!found)
        view.current = view.takes.empty() ? "" : view.takes[0].name;
}

// From the Summary the recipe places, else from the scan of section 0.
inline OptionsView ExpectedOptions(const SceneRecipe& recipe)
{
    OptionsView view;
    bool binary = recipe.encoding != Encoding::Ascii;
    if (binary && recipe.summaryAt >= 0 && recipe.summaryAt < recipe.appendedSections) {
        view.templateFlag = recipe.summary.templateFlag != 0;
        view.passwordProtection = recipe.summary.passwordProtection != 0;
        if (recipe.summary.contentCount)
            std::memcpy(view.counts, recipe.summary.counts, sizeof view.counts);
        ExpectTakes(view, recipe.summary.takes, recipe.version);
        return view;
    }
    view.passwordProtection = !recipe.password.empty();
    view.counts[0] = recipe.oldLayout ? static_cast<int>(recipe.models.size()) : 0;
    for (const std::string& model : recipe.models) {
        std::size_t colon = model.rfind(':');
        if (model.substr(colon == std::string::npos ? 0 : colon + 1) == "~moxexport~")
            view.templateFlag = recipe.oldLayout;
    }
    view.counts[1] = recipe.devices;
    view.counts[2] = recipe.characters;
    view.counts[3] = recipe.actors;
    for (int count : recipe.constraintGroups)
        view.counts[4] += count;
    for (const std::string& type : recipe.videos)
        view.counts[5] += type == "Clip";
    ExpectTakes(view, recipe.takes, recipe.version);
    return view;
}

// The recipe with a little of everything the scan counts.
inline SceneRecipe CountedScene()
{
    SceneRecipe recipe;
    recipe.oldLayout = true;
    recipe.version = 5800;
    recipe.definitions = false;
    recipe.models = {"Model::Hips", "Model::Templates:~moxexport~", "Model::Spine"};
    recipe.devices = 2;
    recipe.characters = 1;
    recipe.actors = 3;
    recipe.constraintGroups = {2, 0, 3};
    recipe.videos = {"Clip", "Still", "Clip"};
    recipe.takes.present = true;
    recipe.takes.current = "Run";
    recipe.takes.takes = {InlineTake("Walk", "slow", 0, 1000, 0, 2000), InlineTake("Run", "", 5, 10, 15, 20)};
    return recipe;
}

using CurveKeys = std::vector<std::pair<std::int64_t, float>>;

// A new curve of linear keys at the times (ticks).
inline ZuFCurve* MakeLinearCurve(const CurveKeys& keys)
{
    ZuFCurve* curve = ZuFCurve::Create();
    for (const auto& [time, value] : keys) {
        ZuFCurveKey key;
        key.Set(ZuTime(time), value, ZuFCurveKey::eInterpolationLinear, ZuFCurveKey::eTangentAuto, 0, 0, 0,
                1.0f / 3, 1.0f / 3, 0, 0);
        curve->KeyInsert(ZuTime(time), key);
    }
    return curve;
}

// A curve of the keys as a "Channel" block, with its children written by
// the callback.
inline void WriteKeyedChannel(ZuMox& mox, const char* name, const CurveKeys& keys, int warpId = 0,
                              const std::function<void(ZuMox&)>& children = nullptr)
{
    mox.BeginField("Channel");
    mox.WriteValueString(name);
    mox.OpenFieldBlock();
    if (warpId != 0)
        mox.WriteIntField("TimeWarpID", warpId);
    if (!keys.empty()) {
        ZuFCurve* curve = MakeLinearCurve(keys);
        curve->StoreToFieldFile(&mox, false, true, false);
        ZuFCurve::Destroy(curve);
    }
    if (children)
        children(mox);
    mox.EndFieldBlock();
}

// A "Gobo" block of the gobo block, with its draw flags when given.
inline void WriteGobo(ZuMox& mox, const char* name, const char* path, const std::vector<int>& drawFlags = {})
{
    mox.BeginField("Gobo");
    mox.OpenFieldBlock();
    mox.WriteStringField("GoboName", name);
    mox.WriteStringField("GoboPath", path);
    if (!drawFlags.empty()) {
        mox.BeginField("DrawComponent");
        for (int flag : drawFlags)
            mox.WriteValueInt(flag);
        mox.EndField();
    }
    mox.EndFieldBlock();
}

// A version 6 scene of what the later sections read: connections of every
// kind, a take whose curves run through a time warp on the models and the
// switcher, and a gobo block.
inline SceneRecipe AnimatedScene()
{
    SceneRecipe recipe;
    recipe.models = {"Model::Cube", "Model::Light"};
    recipe.connects = {{"OO", "Model::Light", "Model::Cube"},
                       {"OP", "Model::Light", "Model::Cube", "Visibility"},
                       {"PO", "Model::Cube", "Visibility", "Model::Light"},
                       {"OO", "Model::Cube", "Model::Light"}};
    recipe.takes.present = true;
    recipe.takes.current = "Walk";
    TakeRecipe walk = InlineTake("Walk", "warped", 0, 46186158000, 0, 46186158000);
    walk.content = [](ZuMox& mox) {
        mox.BeginField("TimeWarps");
        mox.OpenFieldBlock();
        mox.WriteIntField("Version", 100);
        mox.BeginField("TW");
        mox.WriteValueInt(1);
        mox.OpenFieldBlock();
        WriteKeyedChannel(mox, "Warp", {{0, 0.0f}, {46186158000, 2.0f}});
        mox.EndFieldBlock();
        mox.EndFieldBlock();
        for (const char* model : {"Model::Cube", "Model::Camera Switcher"}) {
            mox.BeginField("Model");
            mox.WriteValueString(model);
            mox.OpenFieldBlock();
            WriteKeyedChannel(mox, "Transform", {}, 0, [](ZuMox& out) {
                WriteKeyedChannel(out, "T", {}, 1, [](ZuMox& in) {
                    WriteKeyedChannel(in, "X", {{0, 1.0f}, {46186158000, 3.0f}, {92372316000, -1.0f}});
                });
            });
            WriteKeyedChannel(mox, "Camera Index", {{0, 1.0f}, {46186158000, 2.0f}});
            mox.EndFieldBlock();
        }
    };
    recipe.takes.takes = {walk, InlineTake("Run", "", 0, 10, 0, 10)};
    recipe.extraTop.push_back([](ZuMox& mox) {
        mox.BeginField("GoboManager");
        mox.OpenFieldBlock();
        WriteGobo(mox, "Spots", "spots.png");
        mox.BeginField("LightGobo");
        mox.WriteValueString("Model::Light");
        mox.WriteValueString("Spots");
        mox.EndField();
        mox.EndFieldBlock();
    });
    return recipe;
}

// A version 5 scene whose "CHARACTER" sections reach the character readers:
// links by position and by name with an offset and a rotation space, solver
// parameters, a control set with its links and an effector, and two
// characters wired one into the other.
inline SceneRecipe CharacterScene()
{
    SceneRecipe recipe;
    recipe.oldLayout = true;
    recipe.version = 5800;
    recipe.definitions = false;
    recipe.models = {"Model::Hips", "Model::Spine", "Model::Hand"};
    recipe.extraTop.push_back([](ZuMox& mox) {
        auto link = [&mox](const char* name, const char* model, bool offsets) {
            mox.BeginField("LINK");
            mox.WriteValueString(name);
            mox.OpenFieldBlock();
            mox.WriteStringField("MODEL", model);
            if (offsets) {
                mox.WriteDoubleField("SOFFSETX", 2);
                mox.BeginField("ROTATIONSPACE");
                mox.OpenFieldBlock();
                mox.BeginField("MIN");
                for (double v : {1.0, 2.0, 3.0})
                    mox.WriteValueDouble(v);
                mox.EndField();
                mox.WriteIntField("XMINENABLE", 1);
                mox.EndFieldBlock();
            }
            mox.EndFieldBlock();
        };
        mox.BeginField("CHARACTER");
        mox.OpenFieldBlock();
        mox.WriteStringField("CONSTRAINT", "Hero");
        mox.WriteIntField("INPUTOUTPUTTYPE", 1);
        mox.WriteIntField("CHARACTERINDEX", 1);
        mox.BeginField("BASE");
        mox.OpenFieldBlock();
        link("", "Hips", true);
        link("", "Spine", false);
        mox.EndFieldBlock();
        mox.BeginField("FILTERSET");
        mox.OpenFieldBlock();
        mox.BeginField("PARAM");
        mox.OpenFieldBlock();
        mox.WriteStringField("NAME", "HipsTOffset");
        mox.WriteDoubleField("VALUE0", 5);
        mox.EndFieldBlock();
        mox.EndFieldBlock();
        mox.BeginField("CONTROLSET");
        mox.OpenFieldBlock();
        mox.WriteIntField("LOCK_XFORM", 1);
        mox.BeginField("BASE");
        mox.OpenFieldBlock();
        link("", "Hand", false);
        mox.EndFieldBlock();
        mox.BeginField("EFFECTOR");
        mox.OpenFieldBlock();
        link("", "Hips", false);
        mox.EndFieldBlock();
        mox.EndFieldBlock();
        mox.EndFieldBlock();
        // The character the first takes its input from.
        mox.BeginField("CHARACTER");
        mox.OpenFieldBlock();
        mox.WriteStringField("CONSTRAINT", "Source");
        mox.EndFieldBlock();
    });
    return recipe;
}

}  // namespace moxtest

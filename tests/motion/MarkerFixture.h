/*
 * A test fills in a Script, and each ScriptedFile made by ScriptedReader or ScriptedWriter answers
 * its calls from that one object and appends what it is told to write to it as text lines. The
 * script is held by reference throughout, so it has to outlive the reader, the writer and their
 * files, and it can still be inspected once they are gone. Calls catches option callbacks in
 * process-wide lists, which MarkerTest clears for each test. The remaining helpers build marked
 * nodes and keyed takes, and turn curves and whole scenes into values that compare with a plain
 * equality check.
 */
#pragma once
// The marker bases without a format: a marker file that serves a header,
// names and frames from a script and records what is written to it, with a
// reader and a writer over it; and what the marker tests share.
#include "BvhFixture.h"
#include "curves/ZuFCurve.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/IMoxFileMotionBase.h"
#include "motion/ZuMoxReaderMotionBase.h"
#include "motion/ZuMoxWriterMotionBase.h"
#include "rigging/ZuMoxMarker.h"
#include "scene/ZuMoxTakeNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace markertest {

using namespace moxsdk_2005_08_beta1;
using bvhtest::FixtureBytes;

// The defaults describe a successful read of zero markers and zero frames, so a test sets only the
// fields it is about.
struct Script
{
    // Reading.
    bool headerOk = true;
    int markers = 0;
    ZuTime start;
    int frames = 0;
    double rate = 30.0;
    double scale = 1.0;
    bool namesOk = true;
    std::vector<std::string> names;
    std::vector<std::vector<ZugeTVector>> rows;
    // Zero-based index into rows at which ReadFrame fails; -1 never matches, since the row counter
    // starts at 0 and only grows.
    int failFrame = -1;
    bool canRead = true;
    bool closeOk = true;
    // What the readers asked for.
    bool actorPrefix = false;
    // One entry per ReadFrame call, the failing call included, so its size also counts the
    // attempts.
    std::vector<bool> zeroAsOccluded;
    // Writing, as text: one line per call.
    std::vector<std::string> written;
};

// Nine significant digits keep float values distinct while short ones stay readable: 0.1f prints
// as 0.100000001 and 2 as 2.
inline std::string SampleText(const ZugeTVector& s)
{
    char text[128];
    std::snprintf(text, sizeof text, "(%.9g %.9g %.9g %.9g)", s[0], s[1], s[2], s[3]);
    return text;
}

class ScriptedFile : public IMoxFileMotionBase
{
public:
    explicit ScriptedFile(Script& script) : m_script(script) {}
    virtual ~ScriptedFile() = default;

    IMoxFileMotionBase* QueryInterface(int id) override { return id == 0 || id == kInterfaceId ? this : nullptr; }
    // Requires an object made with new, as OpenMotionFile and CreateMotionFile do; a ScriptedFile
    // on the stack must not be passed to code that calls this.
    void Delete() override { delete this; }
    bool Open(const char*, const char*) override { return true; }
    bool OpenReplacing(const char*, const char*) override { return true; }
    bool Close() override
    {
        // Logged before the result is returned, so a close that fails leaves its line too. Commit
        // comes through here as well and reads "close" in the log.
        m_script.written.push_back("close");
        return m_script.closeOk;
    }
    // A failed commit stands for a full disk.
    bool Commit() override { return Close(); }
    bool IsOutOfSpace() const override { return true; }
    bool ReadHeader(int& markers, ZuTime& start, int& frames, double& rate, double& scale) override
    {
        // Reading the header rewinds to the first row, even when the header then fails. A caller
        // that reads the header twice therefore still gets row 0 as its first frame.
        m_next = 0;
        if (!m_script.headerOk)
            return false;
        markers = m_script.markers;
        start = m_script.start;
        frames = m_script.frames;
        rate = m_script.rate;
        scale = m_script.scale;
        return true;
    }
    bool ReadMarkerNames(ZuMotionNames& names, bool actorPrefix) override
    {
        m_script.actorPrefix = actorPrefix;
        // Stops at the shorter of the two lists: with three names asked for and two scripted, the
        // third keeps the text it came with.
        for (int i = 0; i < names.GetCount() && i < int(m_script.names.size()); ++i)
            *names[i] = m_script.names[size_t(i)].c_str();
        return m_script.namesOk;
    }
    bool ReadFrame(ZuMotionSamples& samples, int markers, ZuTime&, int&, ZuTime, bool zero) override
    {
        // Recorded ahead of the failure check, so that a failed frame also shows which flag it was
        // asked with.
        m_script.zeroAsOccluded.push_back(zero);
        // A failure leaves m_next where it is, so asking again fails again instead of moving on to
        // the next row.
        if (m_next == m_script.failFrame || m_next >= int(m_script.rows.size()))
            return false;
        // The list is expected to arrive empty, because the rows are then stored by index from 0.
        // With 3 markers, a row of 5 overwrites three samples and adds two, giving 5; a row of 2
        // overwrites two and the count is cut to 2. Scripts can thus serve rows that disagree with
        // the header.
        for (int i = 0; i < markers; ++i)
            samples.Add(ZugeTVector());
        const std::vector<ZugeTVector>& row = m_script.rows[size_t(m_next++)];
        for (size_t i = 0; i < row.size(); ++i) {
            if (int(i) < markers)
                samples[int(i)] = row[i];
            else
                samples.Add(row[i]);
        }
        // A row shorter than the markers leaves its last samples unmade.
        if (int(row.size()) < markers)
            samples.SetCount(int(row.size()));
        return true;
    }
    bool CanRead() override { return m_script.canRead; }
    void WriteHeader(int markers, ZuTime start, int frames, double rate, double scale) override
    {
        char text[256];
        std::snprintf(text, sizeof text, "header %d %lld %d %.9g %.9g", markers, (long long)start.Get(), frames,
                      rate, scale);
        m_script.written.push_back(text);
    }
    void WriteMarkerNames(const ZuMotionNames& names) override
    {
        std::string text = "names";
        for (int i = 0; i < names.GetCount(); ++i)
            text += std::string(" ") + names[i]->Buffer();
        m_script.written.push_back(text);
    }
    // A frame line holds the frame number, the time in ticks and then each sample, as in "frame 2
    // 500 (1 2 3 0)"; tests compare this text exactly, so a change of layout breaks them.
    void WriteFrame(const ZugeTVector* samples, int count, ZuTime time, int frame) override
    {
        std::string text = "frame " + std::to_string(frame) + " " + std::to_string(time.Get());
        for (int i = 0; i < count; ++i)
            text += " " + SampleText(samples[i]);
        m_script.written.push_back(text);
    }
    void WriteEnd() override { m_script.written.push_back("end"); }

private:
    Script& m_script;
    int m_next = 0;
};

class ScriptedReader : public ZuMoxReaderMotionBase
{
public:
    ScriptedReader(ZuMoxSdkManager* manager, Script& script) : ZuMoxReaderMotionBase(manager), m_script(script)
    {
        m_namePrefix = "SCR";
    }

protected:
    // The path is ignored. Each call makes a fresh file whose row counter starts at 0, while the
    // script and its log carry on from earlier files.
    IMoxFileMotionBase* OpenMotionFile(const char*) override { return new ScriptedFile(m_script); }
    void SetDefaultOptions(ZuStreamOptionsMotion* options) override { options->SetOption(4, 1); }

private:
    Script& m_script;
};

class ScriptedWriter : public ZuMoxWriterMotionBase
{
public:
    ScriptedWriter(ZuMoxSdkManager* manager, Script& script) : ZuMoxWriterMotionBase(manager), m_script(script) {}

protected:
    IMoxFileMotionBase* CreateMotionFile(const char*) override { return new ScriptedFile(m_script); }
    void SetDefaultOptions(ZuStreamOptionsMotion* options) override { options->SetOption(11, 0); }

private:
    Script& m_script;
};

// Messages and progress the options' callbacks received.
struct Calls
{
    // A function-local static gives one list for the whole process without a definition in a
    // source file. The callbacks are plain function pointers with no object to write to, so their
    // record has to be static.
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    static std::vector<std::string>& Progress()
    {
        static std::vector<std::string> progress;
        return progress;
    }
    // Returned by reference so that a test can choose the reply to the next question by assigning
    // to it; Clear puts it back to 1.
    static int& Answer()
    {
        static int answer = 1;
        return answer;
    }
    // Serves both messages and questions. The second button is left out when null, giving
    // "title|text|OK" or "title|text|Yes|No"; title, text and button must not be null, since they
    // go straight into strings.
    static int Message(const char* title, const char* text, const char* button, const char* second, int, int)
    {
        Messages().push_back(std::string(title) + "|" + text + "|" + button + (second ? std::string("|") + second : ""));
        return Answer();
    }
    static void OnProgress(int, const char* text, float percent)
    {
        char line[256];
        // Text too long for the buffer is cut, and the percentage has at most six significant
        // digits, so 50 prints as "50" and 33.333333 as "33.3333".
        std::snprintf(line, sizeof line, "%s %g", text ? text : "(null)", percent);
        Progress().push_back(line);
    }
    static void Clear()
    {
        Messages().clear();
        Progress().clear();
        Answer() = 1;
    }
    static void Attach(ZuStreamOptions* options)
    {
        options->mMessage = &Message;
        options->mQuestion = &Message;
        options->mProgress = &OnProgress;
    }
};

// A null curve gives an empty list, the same as a curve without keys.
inline std::vector<float> Values(ZuFCurve* curve)
{
    std::vector<float> values;
    for (int i = 0; curve && i < curve->KeyGetCount(); ++i)
        values.push_back(curve->KeyGetValue(i));
    return values;
}

// The scene and the manager's lists, as text: two states compare equal
// when a failed read left everything as it was.
inline std::string SceneState(ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene)
{
    std::string state;
    // An explicit stack walks the tree depth first, each parent ahead of its children.
    std::vector<ZuMoxNode*> pending{scene->GetRootNode()};
    while (!pending.empty()) {
        ZuMoxNode* node = pending.back();
        pending.pop_back();
        ZuMoxNodeAttribute* attribute = node->GetNodeAttribute();
        // -1 stands for a node without an attribute, and further down for a take without a TX
        // curve, which keeps that apart from a curve with 0 keys.
        state += std::string(node->GetName()) + " attribute " +
                 std::to_string(attribute ? attribute->GetAttributeType() : -1) + " takes " +
                 std::to_string(node->GetTakeNodeCount());
        // Only the number of TX keys enters the text, so changed key values or other curves do not
        // show; compare those with KeyValues.
        if (ZuMoxTakeNode* take = node->GetCurrentTakeNode())
            state += std::string(" current ") + take->GetName() + " keys " +
                     std::to_string(take->GetTransformTX() ? take->GetTransformTX()->KeyGetCount() : -1);
        state += "\n";
        // Pushed last to first because the stack reverses them: for children A and B, B goes in
        // first and A comes out first, so the lines follow child order.
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            pending.push_back(node->GetChild(i));
    }
    state += "nodes " + std::to_string(manager->GetNodeCount()) + " attributes " +
             std::to_string(manager->GetNodeAttributeCount()) + " take infos " +
             std::to_string(scene->GetTakeInfoCount()) + " current " +
             (scene->GetCurrentTakeName() ? scene->GetCurrentTakeName() : "") + "\n";
    return state;
}

class MarkerTest : public bvhtest::SceneTest
{
protected:
    // The lists outlive each test, so without this a test would see the messages and the answer
    // left by the one before.
    MarkerTest() { Calls::Clear(); }

    // A node of the scene with its own mark, under parent (the root when null).
    ZuMoxNode* Marked(const char* name, ZuMoxNode* parent = nullptr, bool mark = true)
    {
        ZuMoxNode* node = manager->CreateNode(name);
        (parent ? parent : scene->GetRootNode())->AddChild(node);
        node->SetRootMark(mark, false);
        return node;
    }

    // A marked node with an optical marker, whose takes carry an occlusion
    // curve.
    ZuMoxNode* MarkerNode(const char* name)
    {
        ZuMoxNode* node = Marked(name);
        ZuMoxMarker* marker = manager->CreateMarker();
        node->SetNodeAttribute(marker);
        marker->SetType(ZuMoxMarker::eOptical);
        return node;
    }

    using CurveOf = ZuFCurve* (ZuMoxTakeNode::*)();

    // The key values of those curves of the current take of the node of the
    // name under the scene's root; empty without such a node.
    static std::vector<std::vector<float>> KeyValues(ZuMoxSceneContainer* in, const char* name,
                                                     std::initializer_list<CurveOf> curves)
    {
        ZuMoxNode* node = in->GetRootNode()->FindChild(name, true);
        // Without a node or a current take the outer list stays empty; with a take, each requested
        // curve adds one list, itself empty when the curve is missing.
        ZuMoxTakeNode* take = node ? node->GetCurrentTakeNode() : nullptr;
        std::vector<std::vector<float>> values;
        for (CurveOf curve : curves)
            if (take)
                values.push_back(Values((take->*curve)()));
        return values;
    }

    // Keys of T X/Y/Z, R X/Y/Z and S X/Y/Z.
    static std::vector<std::vector<float>> TransformKeys(ZuMoxSceneContainer* in, const char* name)
    {
        // The index is 3 * group + axis with T, R, S as 0, 1, 2, so R Y is list 4 and S X list 6.
        return KeyValues(in, name,
                         {&ZuMoxTakeNode::GetTransformTX, &ZuMoxTakeNode::GetTransformTY, &ZuMoxTakeNode::GetTransformTZ,
                          &ZuMoxTakeNode::GetTransformRX, &ZuMoxTakeNode::GetTransformRY, &ZuMoxTakeNode::GetTransformRZ,
                          &ZuMoxTakeNode::GetTransformSX, &ZuMoxTakeNode::GetTransformSY,
                          &ZuMoxTakeNode::GetTransformSZ});
    }

    // Keys of one curve of the node's take, made current.
    static void Key(ZuMoxNode* node, ZuFCurve* (ZuMoxTakeNode::*curve)(), const std::vector<std::pair<double, float>>& keys)
    {
        // Keying several curves of one node shares a take: once the node has two take nodes, no
        // other is made and the keys go to whichever is current.
        if (node->GetTakeNodeCount() < 2) {
            node->CreateTakeNode("Take");
            node->SetCurrentTakeNode("Take");
        }
        ZuFCurve* c = (node->GetCurrentTakeNode()->*curve)();
        // Stops this function only, not the calling test, and comes before KeyModifyBegin so that
        // no edit is left open.
        ASSERT_TRUE(c);
        c->KeyModifyBegin();
        c->ResizeKeyBuffer(c->KeyGetCount() + int(keys.size()));
        for (const auto& [seconds, value] : keys) {
            // Rounded to the nearest tick, because a product such as 0.1 s times the tick rate can
            // land just under a whole number and truncation would lose a tick.
            const ZuTime t(std::llround(seconds * double(ZuTimeTicksPerSecond)));
            // The index is the current key count, so keys are appended after those present.
            // Nothing here sorts them; pass times in ascending order.
            c->KeySet(c->KeyGetCount(), t, value, ZuFCurveKey::eInterpolationLinear, ZuFCurveKey::eTangentAuto, 0.0f,
                      0.0f, 0, ZuFCurveKey::kDefaultWeightValue, ZuFCurveKey::kDefaultWeightValue, 0.0f, 0.0f);
        }
        c->KeyModifyEnd();
    }
};

}  // namespace markertest

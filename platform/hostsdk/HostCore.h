#pragma once
// The stand-in host's process-wide state: every host object it made, the
// scene root, the name index, the modes, the records the dump prints, the
// faults and the trace. Internal to the stand-in and its runner.
#include "platform/hostsdk/Animatable.h"
#include "platform/hostsdk/Inspection.h"

#include <cstdarg>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class HostNode;
class ImportNodeHandle;
class MtlBase;

namespace sbhost {

struct ProgressRecord
{
    std::string title;
    bool showBar = false;
    int updates = 0;
    int lastPercent = 0;
    std::vector<std::string> titles;  // update titles, each once, in order
    bool ended = false;
};

struct RedrawRecord
{
    HostTime time;
    int flag;
    int object;  // serial, 0 for none
};

// What one import did through the main and import interfaces.
struct ImportRecord
{
    std::string file;
    bool suppressPrompts = false;
    int result = 0;
    bool newSceneAsked = false;
    int newSceneAnswer = 0;
    std::vector<ProgressRecord> progress;
    std::vector<RedrawRecord> redraws;
    std::vector<std::string> events;  // mode switches, range, ambient, selection
};

struct DialogRecord
{
    std::string text;  // the block the dump prints for one opening
};

// What the main interface holds.
struct MainState
{
    Point3 ambient;
    bool ambientSet = false;
    Interval range{0, 16000};
    std::vector<HostNode*> selection;
    int openProgress = 0;
};

}  // namespace sbhost

class HostCore
{
public:
    static HostCore& Get();

    // Makes an object in the host's arena; the host owns it until Reset,
    // which runs every destructor and frees the arena at once. Objects are
    // never freed one by one: a deleted one stays as a tombstone.
    template <class T, class... Args>
    T* Make(Args&&... args)
    {
        void* block = Allocate(sizeof(T), alignof(T));
        T* made = new (block) T(std::forward<Args>(args)...);
        mObjects.push_back(made);
        return made;
    }
    int NextSerial() { return ++mSerial; }
    const std::vector<Animatable*>& Objects() const { return mObjects; }

    ImportNodeHandle* MakeHandle(HostNode* node);
    const std::vector<ImportNodeHandle*>& Handles() const { return mHandles; }

    void Reset();

    sbhost::HostOptions& Options() { return mOptions; }

    void Fault(const std::string& text);
    const std::vector<std::string>& Faults() const { return mFaults; }
    bool Tracing() const { return mOptions.trace; }
    void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const std::vector<std::string>& TraceLines() const { return mTrace; }

    HostNode* Root();
    // Name index of live nodes.
    void IndexName(HostNode* node);
    void UnindexName(HostNode* node);
    HostNode* FindNode(const std::string& name);

    // Bumped by every change that no single node owns; world transforms
    // cached before it are stale.
    unsigned long SceneStamp() const { return mStamp; }
    void TouchScene() { ++mStamp; }

    // Animate and set-key modes: a suspend keeps the mode and switches it
    // off, its resume brings the kept mode back.
    bool Animating() const { return mAnimate; }
    bool SetKeyMode() const { return mSetKeySuspends == 0; }
    void AnimateOn();
    void AnimateOff();
    void SuspendAnimate();
    void ResumeAnimate();
    void SuspendSetKeyMode();
    void ResumeSetKeyMode();

    // The import now running, or null; events outside imports go to the
    // record of the session.
    sbhost::ImportRecord* CurrentImport();
    sbhost::ImportRecord& BeginImport(const std::string& file, bool suppressPrompts);
    void EndImport(int result);
    const std::vector<sbhost::ImportRecord>& Imports() const { return mImports; }
    void Event(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool SuppressingPrompts() const;

    std::vector<sbhost::DialogRecord>& Dialogs() { return mDialogs; }
    std::vector<std::string>& Listener() { return mListener; }

    // Materials in the editor's 24 sample slots.
    MtlBase* SampleSlot(int slot) const { return slot >= 0 && slot < 24 ? mSlots[slot] : nullptr; }
    void SetSampleSlot(int slot, MtlBase* material) { mSlots[slot] = material; }

    std::string& TempFolder() { return mTemp; }
    sbhost::MainState& Main() { return mMain; }

private:
    HostCore();
    void* Allocate(std::size_t size, std::size_t alignment);

    sbhost::HostOptions mOptions;
    std::vector<Animatable*> mObjects;
    std::vector<ImportNodeHandle*> mHandles;
    std::vector<std::unique_ptr<char[]>> mChunks;
    char* mCursor = nullptr;
    std::size_t mLeft = 0;
    int mSerial = 0;
    HostNode* mRoot = nullptr;
    std::unordered_multimap<std::string, HostNode*> mNames;
    unsigned long mStamp = 1;
    bool mAnimate = false;
    std::vector<bool> mAnimateSuspends;
    int mSetKeySuspends = 0;
    std::vector<std::string> mFaults;
    std::vector<std::string> mTrace;
    std::vector<sbhost::ImportRecord> mImports;
    sbhost::ImportRecord mSession;
    bool mInImport = false;
    std::vector<sbhost::DialogRecord> mDialogs;
    std::vector<std::string> mListener;
    MtlBase* mSlots[24] = {};
    std::string mTemp;
    sbhost::MainState mMain;
};

// Formats like printf into a string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* format, va_list args);

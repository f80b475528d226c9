/*
 * Imports marker files of any format that sits behind the motion file interface. Read takes the
 * header, the marker names and then the samples of all frames into a ReadState, and only
 * afterwards creates nodes and keys from them, since a frame may hold more samples than the header
 * declared and the node count is known only at the end. The reference node joins the scene as the
 * last step that can fail, so earlier failures need only destroy the detached nodes. The options
 * carry the frame count between the steps and are lowered when the file holds less.
 */
#include "motion/ZuMoxReaderMotionBase.h"

#include "base/ZuFileQuery.h"
#include "base/ZuPath.h"
#include "curves/ZuFCurve.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionFrameTime.h"
#include "motion/ZuMotionImport.h"
#include "motion/ZuMotionOptionEntries.h"
#include "motion/ZuMotionOptions.h"
#include "objects/ZuNameHashTable.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr int kNameTableBits = 8;
constexpr int kNameTableStep = 64;

// The division is done in whole numbers and in 64 bits, so i * span does not overflow: item 25 of
// 100 with span 50 and offset 50 gives 12 + 50 = 62. With nothing to count the result is the
// offset.
float Percent(std::int64_t i, std::int64_t n, int span, int offset)
{
    return n > 0 ? float(i * span / n + offset) : float(offset);
}

}  // namespace

// What one read holds until it ends: freed whatever the outcome.
struct ZuMoxReaderMotionBase::ReadState
{
    // Frees the names and samples only. The nodes are not owned here: they either join the scene
    // through the reference node or are destroyed by Read when it fails.
    ~ReadState()
    {
        for (int i = 0; i < names.GetCount(); ++i)
            delete names[i];
        for (ZuMotionSamples* frame : frames)
            delete frame;
    }

    int markerCount = 0;
    // Applied when the keys are written; the samples in frames keep the file's own units.
    double positionScale = 1.0;
    int frameCount = 0;
    ZuTime start;
    ZuTime period;
    std::int64_t fileSize = 0;
    // The largest number of samples any frame held beyond markerCount. Each of these gets a node
    // of its own.
    int excess = 0;
    ZuMotionNames names;
    std::vector<ZuMotionSamples*> frames;
    std::vector<ZuMoxNode*> nodes;
    ZuMoxNode* reference = nullptr;
};

ZuMoxReaderMotionBase::ZuMoxReaderMotionBase(ZuMoxSdkManager* manager) : ZuMoxReader(manager), m_file(nullptr) {}

ZuMoxReaderMotionBase::~ZuMoxReaderMotionBase()
{
    if (m_file)
        m_file->Delete();
    m_file = nullptr;
    m_filePath.Empty();
}

bool ZuMoxReaderMotionBase::FileOpen(const char* name)
{
    // Opening while a file is open closes that one first, even if the new one then cannot be
    // opened.
    if (m_file)
        FileClose();
    m_file = name ? OpenMotionFile(name) : nullptr;
    if (!m_file) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    m_filePath = name;
    return true;
}

bool ZuMoxReaderMotionBase::FileClose()
{
    if (!m_file) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    m_file->Delete();
    m_file = nullptr;
    m_filePath.Empty();
    return true;
}

ZuStreamOptions* ZuMoxReaderMotionBase::GetReadOptions(bool)
{
    if (!m_file) {
        m_error.SetCode(eFileNotOpened);
        return nullptr;
    }
    int markers = 0;
    ZuTime start;
    int frames = 0;
    double rate = 0.0;
    double scale = 1.0;
    if (!m_file->ReadHeader(markers, start, frames, rate, scale)) {
        m_error.SetCode(eFileCorrupted);
        return nullptr;
    }
    ZuStreamOptionsMotion* options = ZuStreamOptionsMotion::Create();
    if (!options) {
        m_error.SetCode(eFileCorrupted);
        return nullptr;
    }
    options->SetStart(start);
    options->SetFrameCount(frames);
    options->SetFrameRate(0, rate);
    // Comes after the header's values are stored, so a format may replace them, the start
    // included.
    SetDefaultOptions(options);
    return options;
}

// Names are entered in list order, so which of two equal names changes depends on their position.
// Names that come back as they went in are left out of the report.
bool ZuMotionRenameDuplicates(ZuMotionNames& names, ZuString& report)
{
    ZuNameHashTable table(kNameTableBits, kNameTableStep);
    // Appends to a text allocate its exact size: the lines gather here.
    std::string lines;
    for (int i = 0; i < names.GetCount(); ++i) {
        ZuString& name = *names[i];
        // The value stored with a name is its index plus one, so the first name does not carry a
        // null pointer.
        const char* unique = table.MakeUnique(name.Buffer(), reinterpret_cast<void*>(std::intptr_t(i) + 1));
        if (!unique) {
            // The table keeps no empty name: it stays as it is.
            if (name.IsEmpty())
                continue;
            return false;
        }
        if (name == unique)
            continue;
        // The old name has to be written to the report before the assignment below overwrites it.
        lines.append(name.Buffer(), std::size_t(name.GetLen()));
        lines += "  -->  ";
        lines += unique;
        lines += '\n';
        name = unique;
    }
    if (!lines.empty())
        report += lines.c_str();
    return report.IsValid();
}

bool ZuMoxReaderMotionBase::Read(ZuMoxSceneContainer* scene, ZuStreamOptions* streamOptions)
{
    if (!m_file) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    ZuStreamOptionsMotion* options = ZuAsMotionOptions(streamOptions);
    ZuMoxNode* root = scene ? scene->GetRootNode() : nullptr;
    if (!options || !root || !m_manager) {
        m_error.SetCode(eStreamOptionsNotSet);
        return false;
    }
    try {
        ReadState state;
        ZuTime fileStart;
        double rate = 0.0;
        if (!m_file->ReadHeader(state.markerCount, fileStart, state.frameCount, rate, state.positionScale)) {
            m_error.SetCode(eFileCorrupted);
            return false;
        }
        // A file without markers counts as a successful read: no node and no take is added.
        if (state.markerCount <= 0)
            return true;
        // The caller may ask for fewer frames than the header declares but not for more: 500 asked
        // of a file with 300 becomes 300. The result goes back into the options because the later
        // steps read the count from there.
        if (options->GetFrameCount() > state.frameCount)
            options->SetFrameCount(state.frameCount);
        const int n = options->GetFrameCount();
        state.start = options->GetStart();
        state.period = options->GetFramePeriod();
        ZuTime stop = state.start;
        // The time of the last frame is checked before any frame is read, so a start and period
        // that cannot reach it fail the import early.
        if (n > 0 && !ZuMotionFrameTime(state.start, state.period, n - 1, stop)) {
            m_error.SetCode(eFileCorrupted);
            return false;
        }
        state.fileSize = ZuGetFileSize(m_filePath.Buffer());

        state.names.SetCapacity(state.markerCount);
        for (int i = 0; i < state.markerCount; ++i) {
            ZuString* name = new ZuString();
            // A name that was not added is not in the list the state frees, so it is deleted here.
            if (state.names.Add(name) < 0) {
                delete name;
                m_error.SetCode(eFileCorrupted);
                return false;
            }
        }
        if (!m_file->ReadMarkerNames(state.names, options->GetOption(kMotionImportActorPrefix) == 1)) {
            m_error.SetCode(eFileCorrupted);
            return false;
        }
        // Without this option equal names stay as they are, and the duplicate check in BuildNodes
        // then decides whether the import fails.
        if (options->GetOption(kMotionRenameDuplicateNames) == 1) {
            ZuString report;
            if (!ZuMotionRenameDuplicates(state.names, report)) {
                m_error.SetCode(eFileCorrupted);
                return false;
            }
            if (!report.IsEmpty()) {
                ZuString message = "Some objects have been renamed due to naming conflicts:\n";
                message += report;
                message += "\n\n";
                options->mMessage("Warning", message.Buffer(), "Ok", nullptr, 0, 0);
            }
        }
        if (!ReadFrames(state, *options) || !m_file->CanRead()) {
            m_error.SetCode(eFileCorrupted);
            return false;
        }
        const int read = int(state.frames.size());
        // With 300 frames asked for and 120 found, the count becomes 120 and stop moves back to
        // frame 119. The user is told through the status text, and the import still succeeds.
        if (read < n) {
            options->SetFrameCount(read);
            stop = state.start;
            if (read > 0)
                ZuMotionFrameTime(state.start, state.period, read - 1, stop);
            char text[128];
            std::snprintf(text, sizeof text, "File ended early: %d of %d declared frames read.\n", read,
                          state.frameCount);
            m_statusText += text;
        }
        // The order matters: the scene is touched only by the last call, after all nodes and keys
        // exist. On failure the reference may still be null and the node list incomplete, and both
        // are handed over as they are.
        if (!BuildNodes(state, *options) || !LoadFramesIntoNodes(state, *options) ||
            !root->AddChild(state.reference)) {
            ZuMotionDestroyNodes(m_manager, state.reference, state.nodes.data(), int(state.nodes.size()));
            m_error.SetCode(eFileCorrupted);
            return false;
        }
        ZuMotionStoreTake(scene, ZuMotionTakeName(m_filePath.Buffer()), state.start, stop, options->GetTimeMode());
        return true;
    } catch (const std::bad_alloc&) {
        m_error.SetCode(eFileCorrupted);
        return false;
    }
}

bool ZuMoxReaderMotionBase::ReadFrames(ReadState& state, ZuStreamOptionsMotion& options)
{
    const int n = options.GetFrameCount();
    const int m = state.markerCount;
    const bool zeroAsOccluded = options.GetOption(kMotionImportExactZeroAsOccluded) == 1;
    const bool holdLast = options.GetOption(kMotionImportSetOccludedToLastValidPosition) == 1;
    // Every sample a file holds costs it bytes: more samples than the file
    // has bytes come from counts nothing backs.
    auto withinFile = [&](std::int64_t frames) { return (std::int64_t(m) + state.excess) * frames <= state.fileSize; };
    ZuTime time = state.start;
    int frameNumber = 0;
    // The declared count is not trusted for the reservation: for a million frames of 50 markers in
    // a file of 10000 bytes, room is made for 201 entries. The inner max keeps a marker count of
    // zero from dividing.
    state.frames.reserve(std::size_t(std::min<std::int64_t>(n, state.fileSize / std::max(m, 1) + 1)));
    for (int j = 0; j < n; ++j) {
        options.mProgress(0, "Reading animation frames", Percent(j, n, 50, 0));
        // Tested before the samples are allocated: with 1000 markers and 10000 bytes the eleventh
        // frame is refused without taking memory.
        if (!withinFile(std::int64_t(j) + 1))
            return false;
        ZuMotionSamples* samples = new ZuMotionSamples(m);
        // Listed before it is filled, so the state frees it on each early return below.
        state.frames.push_back(samples);
        if (!m_file->ReadFrame(*samples, m, time, frameNumber, state.period, zeroAsOccluded)) {
            // Rows that stop early are still sound: the frames before keep.
            if (!m_file->IsAtEnd())
                return false;
            delete samples;
            state.frames.pop_back();
            break;
        }
        // A frame with 43 samples for 40 markers raises the excess to 3. The bound is then tested
        // again, because each frame now counts as 43 samples.
        state.excess = std::max(state.excess, samples->GetCount() - m);
        if (!withinFile(std::int64_t(j) + 1))
            return false;
        // A fourth component of 1 marks an occluded sample. It takes the position of the frame
        // before but stays occluded. That frame has already been treated the same way, so a marker
        // seen in frame 4 and lost in frames 5 to 7 holds its frame 4 position through all three.
        // The first frame has nothing to copy from.
        if (holdLast && j > 0) {
            const ZuMotionSamples& previous = *state.frames[std::size_t(j) - 1];
            const int shared = std::min(samples->GetCount(), previous.GetCount());
            for (int i = 0; i < shared; ++i) {
                ZugeTVector& sample = (*samples)[i];
                if (sample[3] == 1.0)
                    sample.Set(previous[i][0], previous[i][1], previous[i][2], 1.0);
            }
        }
    }
    return true;
}

bool ZuMoxReaderMotionBase::BuildNodes(ReadState& state, ZuStreamOptionsMotion& options)
{
    const int total = state.markerCount + state.excess;
    state.nodes.reserve(std::size_t(total));
    for (int i = 0; i < total; ++i) {
        ZuString unnamed;
        if (i >= state.markerCount) {
            unnamed = "*Unnamed_";
            // Numbering continues from the markers: with 40 markers and an excess of 3 the extra
            // nodes are *Unnamed_41 to *Unnamed_43.
            unnamed += i + 1;
        }
        ZuMoxNode* node = ZuMotionCreateMarkerNode(m_manager, i < state.markerCount ? state.names[i]->Buffer()
                                                                                     : unnamed.Buffer());
        if (!node)
            return false;
        // Recorded at once, so that Read can destroy the nodes made so far if a later one fails.
        state.nodes.push_back(node);
    }
    ZuString name = m_namePrefix;
    name += options.GetOption(kMotionImportAsOpticalSegments) == 1 ? ":optical" : ":reference";
    state.reference = ZuMotionCreateReferenceNode(m_manager, name.Buffer());
    if (!state.reference)
        return false;
    for (ZuMoxNode* node : state.nodes) {
        if (!state.reference->AddChild(node))
            return false;
    }
    ZuString message = "Duplicate names found in ";
    message += ZuExtractFileName(m_filePath.Buffer(), true);
    message += ":";
    if (!CheckDuplicateNodeNames(state.reference, message)) {
        options.mMessage("Error", message.Buffer(), "Ok", nullptr, 0, 0);
        return false;
    }
    return true;
}

bool ZuMoxReaderMotionBase::LoadFramesIntoNodes(ReadState& state, ZuStreamOptionsMotion& options)
{
    const ZuString takeName = ZuMotionTakeName(m_filePath.Buffer());
    // Read has already lowered this count to the frames actually held, so indexing frames by j
    // stays in range.
    const int n = options.GetFrameCount();
    const int count = int(state.nodes.size());
    const double scale = state.positionScale;
    for (int i = 0; i < count; ++i) {
        options.mProgress(0, "Loading animation frames in nodes", Percent(i, count, 50, 50));
        ZuMoxNode* node = state.nodes[std::size_t(i)];
        ZuMoxTakeNode* take = node->CreateTakeNode(takeName.Buffer());
        if (!take || !node->SetCurrentTakeNode(takeName.Buffer()))
            return false;
        ZuFCurve* curves[4] = {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                               take->GetOcclusion()};
        bool ok = true;
        // ok stands last in the condition so that KeyBatchBegin is still called on the remaining
        // curves after one has failed. The loop at the end calls KeyBatchEnd on the same non-null
        // curves.
        for (ZuFCurve* curve : curves)
            ok = curve && curve->KeyBatchBegin(n) && ok;
        for (int j = 0; ok && j < n; ++j) {
            const ZuTime time(state.start.Get() + std::int64_t(j) * state.period.Get());
            const ZuMotionSamples& frame = *state.frames[std::size_t(j)];
            // A frame with fewer samples than there are nodes leaves this value in place: the
            // marker is keyed at the origin as occluded, and each curve still gets n keys.
            ZugeTVector sample(0.0, 0.0, 0.0, 1.0);
            if (i < frame.GetCount()) {
                sample = frame[i];
                // Only the position is scaled; the fourth component is the occlusion flag and must
                // stay as it is.
                sample.Set(sample[0] * scale, sample[1] * scale, sample[2] * scale, sample[3]);
            }
            for (int a = 0; a < 3; ++a)
                ZuMotionCubicKey(*curves[a]->KeyGetPtr(j), time, float(sample[a]));
            // The flag gets a constant key, so it switches from frame to frame instead of being
            // interpolated like the position.
            ZuMotionConstantKey(*curves[3]->KeyGetPtr(j), time, float(sample[3]));
        }
        for (ZuFCurve* curve : curves) {
            // After a failure the batch is closed with zero keys, as the n keys were not all
            // written.
            if (curve)
                curve->KeyBatchEnd(ok ? n : 0);
        }
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace moxsdk_2005_08_beta1

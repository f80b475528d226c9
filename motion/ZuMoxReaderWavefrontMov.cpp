/*
 * Imports a table of numbers whose first column is time and whose further columns come in triples,
 * one per switched-on channel of a node. GetReadOptions samples the first rows for a start time
 * and a rate, and Read works from the options it is handed. Read loads the rows into memory,
 * builds a reference node with its markers and lets LoadFramesIntoNodes key them. The tree joins
 * the scene root after that, and the take is stored last. Keys are timed by the options' start and
 * period, not by the time column.
 */
#include "motion/ZuMoxReaderWavefrontMov.h"

#include "base/ZuFileQuery.h"
#include "curves/ZuFCurve.h"
#include "motion/ZuMotionFrameTime.h"
#include "motion/ZuMotionImport.h"
#include "motion/ZuMotionKeys.h"
#include "motion/ZuMotionOptionEntries.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxTakeNode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// Upper limit of the rows sampled for the rate; a shorter file gives fewer.
constexpr int kRateSamples = 10;

}  // namespace

ZuMoxReaderWavefrontMov::ZuMoxReaderWavefrontMov(ZuMoxSdkManager* manager) : ZuMoxReaderTextTemplate(manager) {}

ZuStreamOptions* ZuMoxReaderWavefrontMov::GetReadOptions(bool)
{
    if (!m_file) {
        m_error.SetCode(eFileNotOpened);
        return nullptr;
    }
    int columns = 0, n = 0;
    if (!m_file->CountColumns(&columns) || !m_file->CountLines(&n)) {
        m_error.SetCode(eFileCorrupted);
        return nullptr;
    }
    double times[kRateSamples];
    int read = 0;
    // Reads one value per row, the time, and stops at the first row that fails. Entries of times
    // from read on stay uninitialised, so the code below must not go past read.
    while (read < std::min(n, kRateSamples) && m_file->ReadRow(&times[read], 1, read == 0))
        ++read;
    // The mean of the steps, the first from the first time on; a step of no
    // time gives no rate.
    double rate = 0.0;
    for (int j = 1; j < read; ++j) {
        // Written as a negation so that a NaN time is skipped too.
        if (!(times[j] > times[0]) || times[j] == times[j - 1])
            continue;
        // Each step is averaged with the result so far, so later steps weigh more: times 0, 0.1,
        // 0.15 and 0.2 give 10, then 15, then 17.5.
        rate = rate > 0.0 ? (rate + 1.0 / (times[j] - times[j - 1])) * 0.5 : 1.0 / (times[j] - times[0]);
    }
    ZuStreamOptionsMotion* options = ZuStreamOptionsMotion::Create();
    if (!options) {
        m_error.SetCode(eFileCorrupted);
        return nullptr;
    }
    ZuTime start;
    start.SetFromSeconds(read > 0 ? times[0] : 0.0);
    options->SetStart(start);
    // This is the line count, an upper bound: Read lowers it when fewer rows can be read.
    options->SetFrameCount(n);
    // A single row, for example, leaves the rate at 0 and falls back to the global time mode.
    if (std::isfinite(rate) && rate > 0.0)
        options->SetFrameRate(0, rate);
    else
        options->SetFrameRate(ZuTime::GetGlobalTimeMode(), 0.0);
    options->SetOption(kMotionTranslation, 1);
    options->SetOption(kMotionRotation, 1);
    options->SetOption(kMotionScaling, 1);
    options->SetOption(kMotionImportAsOpticalSegments, 0);
    return options;
}

// Walks the columns with one running cursor, node by node and, within a node, translation,
// rotation, scale. With translation and rotation on, the first node takes columns 1-3 and 4-6, the
// second 7-9 and 10-12. The cursor stays inside the row because Read derives the node count from
// the same columns and channels.
bool ZuMoxReaderWavefrontMov::LoadFramesIntoNodes(const std::vector<ZuMoxNode*>& nodes, const std::vector<double>& rows,
                                                  int columns, int rowCount, const bool channels[3],
                                                  const ZuString& takeName, ZuStreamOptionsMotion& options)
{
    const ZuTime start = options.GetStart();
    const ZuTime period = options.GetFramePeriod();
    int column = 1;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        // Keying reports the second half of the progress, from 50 up; reading the rows reported
        // the first.
        options.mProgress(0, "Loading MOV animation frames in nodes",
                          float(std::int64_t(k) * 50 / std::int64_t(nodes.size()) + 50));
        ZuMoxTakeNode* take = nodes[k]->CreateTakeNode(takeName.Buffer());
        if (!take || !nodes[k]->SetCurrentTakeNode(takeName.Buffer()))
            return false;
        ZuFCurve* curves[3][3] = {{take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ()},
                                  {take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ()},
                                  {take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ()}};
        for (int c = 0; c < 3; ++c) {
            if (!channels[c])
                continue;
            ZuMotionKeyBatch batch(curves[c], 3, rowCount, rowCount);
            bool ok = batch.IsReady();
            for (int j = 0; ok && j < rowCount; ++j) {
                ZuTime time;
                ok = ZuMotionFrameTime(start, period, j, time);
                const double* row = &rows[std::size_t(j) * std::size_t(columns)];
                for (int a = 0; ok && a < 3; ++a)
                    ZuMotionCubicKey(batch.Key(a, j), time, float(row[column + a]));
            }
            // End is reached on failure too, with a count of 0, before the function returns.
            batch.End(ok ? rowCount : 0);
            if (!ok)
                return false;
            ZuMotionFilterTriple(curves[c], c == 1);
            // A switched-off channel does not move the cursor, since the table has no columns for
            // it.
            column += 3;
        }
    }
    return true;
}

bool ZuMoxReaderWavefrontMov::Read(ZuMoxSceneContainer* scene, ZuStreamOptions* streamOptions)
{
    // BeginRead tests the file as well, but CountColumns uses it before that.
    if (!m_file) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    int columns = 0;
    if (!m_file->CountColumns(&columns)) {
        m_error.SetCode(eFileCorrupted);
        return false;
    }
    ZuMoxNode* root = nullptr;
    ZuStreamOptionsMotion* options = BeginRead(scene, streamOptions, root);
    if (!options)
        return false;
    // Just the value 1 switches a channel on; another nonzero value does not.
    const bool channels[3] = {options->GetOption(kMotionTranslation) == 1, options->GetOption(kMotionRotation) == 1,
                              options->GetOption(kMotionScaling) == 1};
    const int switches = int(channels[0]) + int(channels[1]) + int(channels[2]);
    // This also keeps the node count below from dividing by zero.
    if (switches == 0) {
        m_error.SetCodeAndText(eUnidentifiedError, "No animation to import.");
        return false;
    }
    const int n = options->GetFrameCount();
    const std::int64_t fileSize = std::max<std::int64_t>(ZuGetFileSize(m_path.Buffer()), 0);
    // Declared outside the try block so that the cleanup after it can reach what was made.
    std::vector<ZuMoxNode*> nodes;
    ZuMoxNode* reference = nullptr;
    bool ok = true;
    try {
        // Every row holds a value per column: more values than the file has
        // bytes come from a first line nothing after it backs.
        const std::int64_t width = std::max(columns, 1);
        std::vector<double> rows;
        // Capped by the file size as well as the frame count: 1000 bytes and 10 columns reserve at
        // most 101 rows.
        rows.reserve(std::size_t(std::min<std::int64_t>(n, fileSize / width + 1) * width));
        int rowCount = 0;
        for (; rowCount < n; ++rowCount) {
            options->mProgress(0, "Reading MOV animation frames", float(std::int64_t(rowCount) * 50 / n));
            // Tested before the resize, so memory cannot grow past what the file backs. Unlike a
            // row that does not read, which just ends the loop, this fails the whole import.
            if ((std::int64_t(rowCount) + 1) * width > fileSize) {
                ok = false;
                break;
            }
            rows.resize(std::size_t((std::int64_t(rowCount) + 1) * width));
            if (!m_file->ReadRow(&rows[std::size_t(rowCount * width)], columns, rowCount == 0))
                break;
        }
        // Rows ending early are accepted if at least one was read; a read error is not, nor is no
        // row when frames were asked for.
        ok = ok && !m_file->HasReadError() && (n <= 0 || rowCount > 0);
        // The take ends at the last row read.
        if (ok && rowCount < n)
            options->SetFrameCount(rowCount);
        // The stop is the time of the last row, not one period after it; without rows it equals
        // the start.
        ZuTime stop = options->GetStart();
        ok = ok && (rowCount == 0 || ZuMotionFrameTime(options->GetStart(), options->GetFramePeriod(), rowCount - 1, stop));
        // Column 0 is the time, and leftover columns are dropped: 20 columns with three channels
        // give 19 / 9 = 2 nodes.
        const int nodeCount = columns > 0 ? (columns - 1) / (3 * switches) : 0;
        const char* name = options->GetOption(kMotionImportAsOpticalSegments) == 1 ? "MOV:optical" : "MOV:reference";
        reference = ok ? ZuMotionCreateReferenceNode(m_manager, name) : nullptr;
        ok = reference != nullptr;
        for (int k = 0; ok && k < nodeCount; ++k) {
            ZuString markerName = "Marker";
            markerName += k;
            ZuMoxNode* node = ZuMotionCreateMarkerNode(m_manager, markerName.Buffer());
            // Listed before it is attached, so a failing AddChild still leaves the node to the
            // cleanup.
            if (node)
                nodes.push_back(node);
            ok = node && reference->AddChild(node);
        }
        const ZuString takeName = ZuMotionTakeName(m_path.Buffer());
        // The root takes the tree after the keys are in, so a failure while keying leaves the
        // scene root without a half-filled tree.
        ok = ok && LoadFramesIntoNodes(nodes, rows, columns, rowCount, channels, takeName, *options) &&
             root->AddChild(reference);
        if (ok)
            ZuMotionStoreTake(scene, takeName, options->GetStart(), stop, options->GetTimeMode());
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        ZuMotionDestroyNodes(m_manager, reference, nodes.data(), int(nodes.size()));
        m_error.SetCode(eFileCorrupted);
        return false;
    }
    return true;
}

}  // namespace moxsdk_2005_08_beta1

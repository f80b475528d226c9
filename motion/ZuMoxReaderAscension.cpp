/*
 * Imports sensor records as animated marker nodes, one per sensor. Load parses the whole file once
 * into tracks sorted by sensor and frame, and derives the frame range, rate and start from them.
 * GetReadOptions copies these values into the options; Read takes the count, start and period back
 * from the options and has KeyTrack key each track. The nodes hang under a reference node that
 * stays outside the scene until all tracks are keyed.
 */
#include "motion/ZuMoxReaderAscension.h"

#include "base/ZuFileQuery.h"
#include "base/ZugeEuler.h"
#include "base/ZugeQuaternion.h"
#include "curves/ZuFCurve.h"
#include "motion/ZuMotionFrameTime.h"
#include "motion/ZuMotionImport.h"
#include "motion/ZuMotionOptionEntries.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxTakeNode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// A record together with its sensor, kept in one flat list so that a single sort can group the
// whole file.
struct Loaded
{
    int sensor;
    ZuBrdRecord record;
};

// Converts by way of a rotation matrix. Each call stands alone, so neighbouring frames can come
// out as different angles for nearly the same rotation; KeyTrack filters the finished curves for
// that reason.
ZugeTVector EulerOf(const ZugeVector4& quaternion)
{
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const double q[4] = {quaternion[0], quaternion[1], quaternion[2], quaternion[3]};
    ZugeQuaternionToMatrix(m, q);
    double euler[3];
    ZugeMatrixToEulerXYZ(euler, m);
    return ZugeTVector(euler[0], euler[1], euler[2], 0.0);
}

}  // namespace

ZuMoxReaderAscension::ZuMoxReaderAscension(ZuMoxSdkManager* manager) : ZuMoxReaderTextTemplate(manager)
{
    ResetData();
}

// Load begins with this and also fails through it, so no half-built tracks remain while m_loaded
// is false.
void ZuMoxReaderAscension::ResetData()
{
    m_loaded = false;
    m_tracks.clear();
    m_start = ZuTime();
    m_frameCount = 0;
    m_frameRate = 0.0;
    m_firstFrame = m_lastFrame = 0;
    m_firstTime = m_lastTime = ZuTime();
}

bool ZuMoxReaderAscension::FileClose()
{
    const bool closed = ZuMoxReaderTextTemplate::FileClose();
    // Without this reset, Load would return at once for a file opened later and serve the tracks
    // of the previous one.
    if (closed)
        ResetData();
    return closed;
}

bool ZuMoxReaderAscension::Load()
{
    // GetReadOptions and Read both call Load; after a success the second call costs nothing.
    if (m_loaded)
        return true;
    ResetData();
    if (!m_file)
        return false;
    try {
        std::vector<Loaded> loaded;
        Loaded next{};
        for (bool first = true; m_file->ReadRecord(next.record.frame, next.sensor, next.record.position,
                                                   next.record.quaternion, next.record.time, first);
             first = false) {
            const int frame = next.record.frame;
            // The file need not be in frame order, so both ends of the range are searched for,
            // each with its time stamp for the rate below.
            if (loaded.empty() || frame < m_firstFrame) {
                m_firstFrame = frame;
                m_firstTime = next.record.time;
            }
            if (loaded.empty() || frame > m_lastFrame) {
                m_lastFrame = frame;
                m_lastTime = next.record.time;
            }
            loaded.push_back(next);
        }
        // The loop stops at any failed ReadRecord; only a stop at the end of the file without a
        // read error counts as a complete load.
        if (!m_file->IsEndOfFile() || m_file->HasReadError()) {
            ResetData();
            return false;
        }
        // Sorted once by sensor and frame; of the records of one frame the
        // last in the file wins.
        std::stable_sort(loaded.begin(), loaded.end(), [](const Loaded& a, const Loaded& b) {
            return a.sensor != b.sensor ? a.sensor < b.sensor : a.record.frame < b.record.frame;
        });
        for (std::size_t i = 0; i < loaded.size(); ++i) {
            const Loaded& l = loaded[i];
            // The stable sort keeps file order among equal keys, so skipping each record whose
            // successor has the same sensor and frame leaves the last one.
            if (i + 1 < loaded.size() && loaded[i + 1].sensor == l.sensor && loaded[i + 1].record.frame == l.record.frame)
                continue;
            if (m_tracks.empty() || m_tracks.back().sensor != l.sensor)
                m_tracks.push_back(ZuBrdSensorTrack{l.sensor, {}});
            m_tracks.back().records.push_back(l.record);
        }
    } catch (const std::bad_alloc&) {
        ResetData();
        return false;
    }
    // Every sensor is keyed at every frame of the range: a range the file's
    // bytes cannot back for all of them comes from numbers nothing backs.
    const std::int64_t frames = std::int64_t(m_lastFrame) - m_firstFrame + 1;
    const std::int64_t size = ZuGetFileSize(m_path.Buffer());
    // Two sensors over frames 1 to 1000 need a file of at least 2000 bytes. The sums are 64-bit
    // because the distance between two int frames can exceed an int. A file without records passes
    // if its size can be read, with no tracks and a frame count of 1.
    if (frames > INT_MAX || std::int64_t(m_tracks.size()) * frames > std::max<std::int64_t>(size, 0)) {
        ResetData();
        return false;
    }
    m_frameCount = int(frames);
    const double duration = (m_lastTime - m_firstTime).ToSeconds();
    // Frames 10 to 70 stamped one second apart make 61 frames and 60 intervals, so the rate is 60.
    // The start then comes from the frame number, 10 / 60 seconds, and not from the time stamp.
    double rate = duration != 0.0 && m_frameCount > 1 ? (m_frameCount - 1) / duration : 0.0;
    // Time stamps that fall as frames rise give no rate.
    if (!std::isfinite(rate) || rate <= 0.0)
        rate = ZuTime::GetFrameRate(ZuTime::GetGlobalTimeMode());
    m_frameRate = rate;
    m_start.SetFromSeconds(m_firstFrame / rate);
    m_loaded = true;
    return true;
}

ZuStreamOptions* ZuMoxReaderAscension::GetReadOptions(bool)
{
    return NewHeaderOptions([this](ZuMoxFileAscension&, ZuStreamOptionsMotion* options) {
        if (!Load())
            return false;
        options->SetStart(m_start);
        options->SetFrameCount(m_frameCount);
        options->SetFrameRate(0, m_frameRate);
        options->SetOption(kMotionImportAsOpticalSegments, 0);
        options->SetOption(kMotionImportSetOccludedToLastValidPosition, 1);
        return true;
    });
}

// Keys all seven curves at each of the options' frames, whether the sensor has a record there or
// not. Index k stands for file frame m_firstFrame + k, so a count larger than the loaded range
// adds occluded frames at the end.
bool ZuMoxReaderAscension::KeyTrack(const ZuBrdSensorTrack& track, ZuMoxNode* node, const ZuString& takeName,
                                    ZuStreamOptionsMotion& options)
{
    ZuMoxTakeNode* take = node->CreateTakeNode(takeName.Buffer());
    if (!take || !node->SetCurrentTakeNode(takeName.Buffer()))
        return false;
    // The order matters: the key loop and the calls after it address translation as 0 to 2,
    // rotation as 3 to 5 and occlusion as 6.
    ZuFCurve* curves[7] = {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                           take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ(),
                           take->GetOcclusion()};
    const int n = options.GetFrameCount();
    const ZuTime start = options.GetStart();
    const ZuTime period = options.GetFramePeriod();
    const bool holdLast = options.GetOption(kMotionImportSetOccludedToLastValidPosition) == 1;
    ZuMotionKeyBatch batch(curves, 7, n, n);
    bool ok = batch.IsReady();
    std::size_t hit = 0;
    ZugeTVector position, rotation;
    for (int k = 0; ok && k < n; ++k) {
        ZuTime time;
        if (!ZuMotionFrameTime(start, period, k, time)) {
            ok = false;
            break;
        }
        const std::int64_t frame = std::int64_t(m_firstFrame) + k;
        // Records are sorted with one per frame, so hit only moves forward. With records at 10 and
        // 13 and a first frame of 10, k = 1 moves hit to the second record, which then waits until
        // k = 3.
        while (hit < track.records.size() && track.records[hit].frame < frame)
            ++hit;
        // A frame without a record is keyed as occluded. Position and rotation keep the values of
        // the last record when holdLast is set; before the sensor's first record both modes key
        // the default vector.
        float occlusion = 1.0f;
        if (hit < track.records.size() && track.records[hit].frame == frame) {
            position = track.records[hit].position;
            rotation = EulerOf(track.records[hit].quaternion);
            occlusion = 0.0f;
        } else if (!holdLast) {
            position = rotation = ZugeTVector();
        }
        for (int a = 0; a < 3; ++a) {
            ZuMotionCubicKey(batch.Key(a, k), time, float(position[a]));
            ZuMotionCubicKey(batch.Key(3 + a, k), time, float(rotation[a]));
        }
        ZuMotionConstantKey(batch.Key(6, k), time, occlusion);
    }
    // The batch is ended on failure too, then with no keys.
    batch.End(ok ? n : 0);
    if (!ok)
        return false;
    // The rotation curves still have a key at every frame here; the reductions that follow may
    // remove some.
    ZuMotionFilterRotation(curves + 3);
    ZuMotionReduceConstantKeys(curves, 3);
    ZuMotionReduceConstantKeys(curves + 3, 3);
    ZuMotionReduceConstantKeys(curves + 6, 1);
    return true;
}

bool ZuMoxReaderAscension::Read(ZuMoxSceneContainer* scene, ZuStreamOptions* streamOptions)
{
    if (!m_file) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    // Read needs the tracks even if GetReadOptions was never called.
    if (!Load()) {
        m_error.SetCode(eFileCorrupted);
        return false;
    }
    ZuMoxNode* root = nullptr;
    ZuStreamOptionsMotion* options = BeginRead(scene, streamOptions, root);
    if (!options)
        return false;
    const ZuString takeName = ZuMotionTakeName(m_path.Buffer());
    const int n = options->GetFrameCount();
    ZuTime stop = options->GetStart();
    std::vector<ZuMoxNode*> nodes;
    ZuMoxNode* reference = nullptr;
    // The stop is the time of the last frame; with a count of 0 or less it stays at the start.
    bool ok = n <= 0 || ZuMotionFrameTime(options->GetStart(), options->GetFramePeriod(), n - 1, stop);
    try {
        // Everything is made under the reference node, which joins the scene
        // only once the read has succeeded.
        const char* name = options->GetOption(kMotionImportAsOpticalSegments) == 1 ? "BRD:optical" : "BRD:reference";
        reference = ok ? ZuMotionCreateReferenceNode(m_manager, name) : nullptr;
        ok = reference != nullptr;
        for (std::size_t i = 0; ok && i < m_tracks.size(); ++i) {
            ZuString markerName = "Marker";
            markerName += m_tracks[i].sensor;
            ZuMoxNode* node = ZuMotionCreateMarkerNode(m_manager, markerName.Buffer());
            // Listed before AddChild, so that a node the reference refuses is still among those
            // destroyed on failure.
            if (node)
                nodes.push_back(node);
            ok = node && reference->AddChild(node);
        }
        for (std::size_t i = 0; ok && i < nodes.size(); ++i) {
            options->mProgress(0, "Loading BRD animation frames in nodes",
                               ZuMotionPercent(std::int64_t(i), std::int64_t(nodes.size())));
            // m_tracks[i] and nodes[i] belong together, because a node that could not be made has
            // already cleared ok.
            ok = KeyTrack(m_tracks[i], nodes[i], takeName, *options);
        }
        // Kept as the last step that can fail, so the cleanup below deals with nodes that have not
        // joined the scene.
        ok = ok && root->AddChild(reference);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        ZuMotionDestroyNodes(m_manager, reference, nodes.data(), int(nodes.size()));
        m_error.SetCode(eFileCorrupted);
        return false;
    }
    ZuMotionStoreTake(scene, takeName, options->GetStart(), stop, options->GetTimeMode());
    return true;
}

}  // namespace moxsdk_2005_08_beta1

/*
 * Imports a file made of consecutive segments, each with its own header, column titles and frame
 * lines. ReadSegment turns one segment into a marker node with nine keyed curves and leaves the
 * file where the next segment begins, so Read simply calls it until it returns false. The nodes
 * gather under a detached reference node, which joins the scene only after the last segment and
 * the duplicate check. A failed read destroys that node.
 */
#include "motion/ZuMoxReaderPuppeteer.h"

#include "base/ZuPath.h"
#include "curves/ZuFCurve.h"
#include "motion/ZuMotionFrameTime.h"
#include "motion/ZuMotionImport.h"
#include "motion/ZuMotionKeys.h"
#include "motion/ZuMotionOptionEntries.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace moxsdk_2005_08_beta1 {

ZuMoxReaderPuppeteer::ZuMoxReaderPuppeteer(ZuMoxSdkManager* manager) : ZuMoxReaderTextTemplate(manager) {}

ZuStreamOptions* ZuMoxReaderPuppeteer::GetReadOptions(bool)
{
    return NewHeaderOptions([](ZuMoxFilePuppeteer& file, ZuStreamOptionsMotion* options) {
        ZuString name;
        int frames = 0;
        double frameTime = 0.0;
        if (!file.ReadSegmentHeader(name, frames, frameTime, true))
            return false;
        options->SetStart(ZuTime());
        options->SetFrameCount(frames);
        // The header gives the duration of a frame, and the options want its inverse: 0.04 becomes
        // a rate of 25.
        options->SetFrameRate(0, 1.0 / frameTime);
        options->SetOption(kMotionImportAsOpticalSegments, 0);
        return true;
    });
}

// False can mean that no further segment follows as well as a failure. Read tells them apart by
// asking the file for a read error, and treats false from the first segment as a failure in any
// case.
bool ZuMoxReaderPuppeteer::ReadSegment(ZuMoxNode* reference, const ZuString& takeName, ZuStreamOptionsMotion& options,
                                       bool fromStart)
{
    const ZuTime start = options.GetStart();
    const ZuTime period = options.GetFramePeriod();
    ZuString name;
    int frames = 0;
    double frameTime = 0.0;
    if (!m_file->ReadSegmentHeader(name, frames, frameTime, fromStart) || !m_file->SkipColumnHeaders())
        return false;
    // A segment may be shorter than the count in the options, and the options may ask for less
    // than the segment holds. The smaller number is keyed.
    const int n = std::min(frames, options.GetFrameCount());
    ZuMoxNode* node = ZuMotionCreateMarkerNode(m_manager, name.Buffer());
    ZuMoxTakeNode* take = node ? node->CreateTakeNode(takeName.Buffer()) : nullptr;
    bool ok = take && node->SetCurrentTakeNode(takeName.Buffer());
    // Stays all null when the node or its take could not be made; the batch below is then given no
    // curves.
    ZuFCurve* curves[9] = {};
    if (ok) {
        ZuFCurve* const all[9] = {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                                  take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ(),
                                  take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ()};
        std::copy(all, all + 9, curves);
    }
    {
        // A count from the file only bounds the loop: room is reserved for
        // the lines the rest of the file can hold and grows as they come.
        ZuMotionKeyBatch batch(curves, ok ? 9 : 0,
                               ZuMotionKeyCapacity(n, m_file->GetBytesLeft(), ZuMoxFilePuppeteer::kMinFrameBytes), n);
        ok = ok && batch.IsReady();
        for (int j = 0; ok && j < n; ++j) {
            if (j % 64 == 0)
                options.mProgress(0, "Reading VPM nodes", ZuMotionPercent(j, n));
            ZugeTVector values[3];
            ZuTime time;
            // The order counts: a key is written only once the line was read, its time was formed
            // and the batch has room for index j.
            ok = m_file->ReadFrame(values[0], values[1], values[2]) && ZuMotionFrameTime(start, period, j, time) &&
                 batch.Reserve(j);
            // The nine curves are three triples in the order translation, rotation, scaling. Curve
            // 5 takes values[1][2], the third rotation value.
            for (int c = 0; ok && c < 9; ++c)
                ZuMotionCubicKey(batch.Key(c, j), time, float(values[c / 3][c % 3]));
        }
        batch.End(ok ? n : 0);
    }
    // Until AddChild succeeds the node belongs to no parent, so destroying the reference later
    // would not reach it and it is destroyed here.
    if (!ok || m_file->HasReadError() || !reference->AddChild(node)) {
        if (node)
            m_manager->DestroyNode(node, true);
        return false;
    }
    // Runs after the key batch has been closed. The flag is true only for c == 3, the rotation
    // triple.
    for (int c = 0; c < 9; c += 3)
        ZuMotionFilterTriple(curves + c, c == 3);
    // The lines the options did not ask for, up to the end of the file.
    for (int j = n; j < frames && m_file->NextLine(); ++j) {
    }
    return true;
}

bool ZuMoxReaderPuppeteer::Read(ZuMoxSceneContainer* scene, ZuStreamOptions* streamOptions)
{
    ZuMoxNode* root = nullptr;
    ZuStreamOptionsMotion* options = BeginRead(scene, streamOptions, root);
    if (!options)
        return false;
    const int n = options->GetFrameCount();
    ZuTime stop = options->GetStart();
    if (n > 0 && !ZuMotionFrameTime(options->GetStart(), options->GetFramePeriod(), n - 1, stop)) {
        m_error.SetCode(eFileCorrupted);
        return false;
    }
    const char* name = options->GetOption(kMotionImportAsOpticalSegments) == 1 ? "VPM:optical" : "VPM:reference";
    ZuMoxNode* reference = ZuMotionCreateReferenceNode(m_manager, name);
    const ZuString takeName = ZuMotionTakeName(m_path.Buffer());
    bool ok = false;
    try {
        // The first call starts at the beginning of the file, because GetReadOptions may already
        // have read the first header. The calls in the loop go on from where the previous segment
        // ended.
        ok = reference && ReadSegment(reference, takeName, *options, true);
        while (ok && ReadSegment(reference, takeName, *options, false)) {
        }
        // The loop ends on the first false, so this test is what keeps a read error from passing
        // for the end of the file.
        ok = ok && !m_file->HasReadError();
        if (ok) {
            ZuString message = "Duplicate names found in ";
            message += ZuExtractFileName(m_path.Buffer(), true);
            message += ":";
            if (!CheckDuplicateNodeNames(reference, message)) {
                options->mMessage("Error", message.Buffer(), "Ok", nullptr, 0, 0);
                ok = false;
            }
        }
        ok = ok && root->AddChild(reference);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        // Nothing of a failed read stays with the manager.
        if (reference)
            m_manager->DestroyNode(reference, true);
        m_error.SetCode(eFileCorrupted);
        return false;
    }
    // The take's span comes from the count in the options: 200 frames end at frame 199, even if
    // each segment is shorter.
    ZuMotionStoreTake(scene, takeName, options->GetStart(), stop, options->GetTimeMode());
    return true;
}

}  // namespace moxsdk_2005_08_beta1

/*
 * Drives a marker file from a scene: it collects the marked nodes once, then samples their
 * positions frame by frame and hands each frame to the format's file object. Derived classes
 * supply that object and the default options, and can refuse after the header or add a step after
 * the last frame. FileCreate has to succeed before Write, and a completed write ends by committing
 * the file under the stored path.
 */
#include "motion/ZuMoxWriterMotionBase.h"

#include "base/ZugeAffineMatrix.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionFrameTime.h"
#include "motion/ZuMotionMarkedNodes.h"
#include "motion/ZuMotionOptionEntries.h"
#include "motion/ZuMotionOptions.h"
#include "scene/ZuMoxNode.h"

#include <cstdio>
#include <new>
#include <vector>

namespace moxsdk_2005_08_beta1 {

ZuMoxWriterMotionBase::ZuMoxWriterMotionBase(ZuMoxSdkManager* manager) : ZuMoxWriter(manager), m_file(nullptr) {}

ZuMoxWriterMotionBase::~ZuMoxWriterMotionBase()
{
    if (m_file)
        m_file->Delete();
}

bool ZuMoxWriterMotionBase::FileCreate(const char* fileName)
{
    // An earlier file is closed first, so its object is not lost when m_file is overwritten.
    if (m_file)
        FileClose();
    m_file = fileName ? CreateMotionFile(fileName) : nullptr;
    m_path = fileName ? fileName : "";
    if (!m_file) {
        char text[1024];
        std::snprintf(text, sizeof text, "Cannot open file \"%s\" for writing.", fileName ? fileName : "");
        m_error.SetCodeAndText(eFileNotOpened, text);
        return false;
    }
    return true;
}

bool ZuMoxWriterMotionBase::FileClose()
{
    if (!m_file) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    m_file->Delete();
    m_file = nullptr;
    return true;
}

ZuStreamOptions* ZuMoxWriterMotionBase::GetWriteOptions()
{
    ZuStreamOptionsMotion* options = ZuStreamOptionsMotion::Create();
    if (options)
        SetDefaultOptions(options);
    return options;
}

bool ZuMoxWriterMotionBase::Write(ZuMoxSceneContainer* scene, ZuStreamOptions* streamOptions)
{
    if (!m_file) {
        m_error.SetCode(eFileNotOpened);
        return false;
    }
    ZuStreamOptionsMotion* options = ZuAsMotionOptions(streamOptions);
    ZuMoxNode* start = options ? ZuMotionStartNode(*this, scene, *options) : nullptr;
    // Missing motion options and a missing start node end in the same error.
    if (!start) {
        m_error.SetCode(eStreamOptionsNotSet);
        return false;
    }
    // Failed allocations, including those of the vectors, meet in the one handler below. It closes
    // the stream but keeps m_file, so IsFileOpen stays true until FileClose.
    try {
        if (!ZuMotionMakeCaches(start))
            throw std::bad_alloc();
        ZuMotionPrepareStartNode(start);
        std::vector<ZuMoxNode*> nodes;
        ZuMotionCollectMarkedNodes(start, nodes);
        const int count = int(nodes.size());
        ZuMotionNames names(count > 0 ? count : 1);
        // Sized in full before the loop, so the addresses handed to names.Add stay valid until the
        // names are written.
        std::vector<ZuString> nameTexts(nodes.size());
        std::vector<ZugeTVector> samples(nodes.size());
        for (int i = 0; i < count; ++i) {
            nameTexts[std::size_t(i)] = ZuMotionShortName(nodes[std::size_t(i)]->GetName());
            if (names.Add(&nameTexts[std::size_t(i)]) < 0)
                throw std::bad_alloc();
            samples[std::size_t(i)] = ZuMotionGlobalMatrix(nodes[std::size_t(i)]).GetTranslation();
        }
        const int n = options->GetFrameCount();
        const ZuTime first = options->GetStart();
        const ZuTime period = options->GetFramePeriod();
        const bool gapsAsValid = options->GetOption(kMotionExportGapsAsValidData) == 1;
        // In C3D a negative scale factor marks samples stored as floating point.
        const double scale = options->GetOption(kMotionExportC3DRealFormat) == 1 ? -1.0 : 1.0;

        m_file->WriteHeader(count, first, n, options->GetFrameRate(), scale);
        // The override sets the error itself, so only the stream is closed here.
        if (!AcceptHeader()) {
            m_file->Close();
            return false;
        }
        m_file->WriteMarkerNames(names);
        ZuMotionOcclusions occlusions(nodes);
        ZuMotionSubtree subtree;
        subtree.List(start, nodes);
        // Frame numbers start at 1 but times at the first frame: with a period of 1/30 s, frame 31
        // lies one second after the start.
        for (int i = 1; i <= n; ++i) {
            ZuTime t;
            if (!ZuMotionFrameTime(first, period, i - 1, t)) {
                m_file->Close();
                m_error.SetCode(eUnidentifiedError);
                return false;
            }
            options->mProgress(0, "Writing animation frames", ZuMotionPercent(i, n));
            subtree.PrepareFrame(t);
            for (int k = 0; k < count; ++k) {
                ZuMoxNode* node = nodes[std::size_t(k)];
                ZugeTVector& sample = samples[std::size_t(k)];
                sample = ZuMotionGlobalMatrix(node).GetTranslation();
                // The fourth component carries the gap flag. An occlusion value of 1 gives 1.0, or
                // 0.0 when gaps are exported as valid data.
                sample[3] = !gapsAsValid && occlusions.At(std::size_t(k), t) > 0.5 ? 1.0 : 0.0;
            }
            m_file->WriteFrame(samples.data(), count, t, i);
        }
        m_file->WriteEnd();
        FinishWrite();
        // The early exits above close the stream without reaching this commit.
        return CommitReplacing(*m_file, m_path.Buffer());
    } catch (const std::bad_alloc&) {
        m_file->Close();
        m_error.SetCode(eUnidentifiedError);
        return false;
    }
}

}  // namespace moxsdk_2005_08_beta1

#pragma once

#include "base/ZuTime.h"
#include "base/ZugeTVector.h"
#include "motion/ZuTextFile.h"

#include <cstdint>
#include <vector>

class ZuFCurve;

namespace moxsdk_2005_08_beta1 {

class ZuMoxNode;
class ZuMoxSdkManager;
class ZuStreamOptionsMotion;

// One ROOT, JOINT or End Site of a BVH hierarchy, with the node and curves
// the reader makes for it.
struct ZuBvhSegment
{
    enum EChannel : int
    {
        eXposition = 0,
        eYposition = 1,
        eZposition = 2,
        eXrotation = 3,
        eYrotation = 4,
        eZrotation = 5,
    };
    static constexpr int kMaxChannels = 6;
    static constexpr int kMaxNameLength = 127;

    ZuBvhSegment* parent = nullptr;
    std::vector<ZuBvhSegment*> children;  // not owned
    char name[kMaxNameLength + 1] = {};
    int channelCount = 0;
    int channels[kMaxChannels] = {};
    bool isEndSite = false;
    ZugeTVector offset{0.0, 0.0, 0.0, 1.0};
    ZugeTVector translation{0.0, 0.0, 0.0, 1.0};
    double rotation[3] = {};          // Euler XYZ, degrees
    double previousRotation[3] = {};  // the last finite rotation keyed
    ZuMoxNode* node = nullptr;
    ZuFCurve* translationCurves[3] = {};
    ZuFCurve* rotationCurves[3] = {};

    bool HasPositionChannel() const;
    // The translation from the offset and the position channels, the
    // rotation from the rotation channels, the last applied first.
    void ApplyChannels(const double* values);
};

// A BVH motion file: the hierarchy of joints with offsets and channel
// lists, then one line of channel values per frame.
class ZuMoxFileBiovision : public ZuTextFile
{
public:
    // The deepest nesting of blocks read; deeper files are refused.
    static constexpr int kMaxDepth = 1024;

    explicit ZuMoxFileBiovision(bool reportEnabled);
    ~ZuMoxFileBiovision() override;

    // From the start of the file through the "Frame Time:" line.
    bool ReadHierarchy();
    bool ReadOptions(ZuStreamOptionsMotion* options);
    // The current line and the next: "Frames:" and "Frame Time:".
    bool ReadMotionHeader(ZuStreamOptionsMotion* options);
    void DeleteSegments();

    const std::vector<ZuBvhSegment*>& GetSegments() const { return m_segments; }
    std::int64_t GetTotalChannelCount() const { return m_totalChannelCount; }
    int GetFrameCount() const { return m_frameCount; }
    double GetFrameTime() const { return m_frameTime; }

    // A limb-node skeleton node per segment under the reference node, each
    // with a take of the name made current and limits from its offsets.
    // False when the manager makes nothing or a node refuses its child.
    bool BuildNodes(ZuMoxSdkManager* manager, ZuMoxNode* reference, const char* takeName);
    // The frame lines keyed into the segments' curves, then filtered.
    bool ReadMotion(ZuStreamOptionsMotion* options);

    // Writing: whole lines, two blanks of indentation per level.
    void WriteJointHeader(const char* name, bool isRoot, const ZugeTVector& offset, int level, bool rotationsOnly,
                          bool zxyOrder);
    void WriteEndSite(const ZugeTVector& offset, int level);
    void WriteCloseBrace(int level);
    void WriteMotionHeader(int frameCount, double frameTime);
    void WriteJointValues(bool isRoot, const ZugeTVector& translation, const double rotation[3], bool rotationsOnly);
    void BeginFrame() {}
    void EndFrame();

private:
    ZuBvhSegment* NewSegment(ZuBvhSegment* parent, bool endSite);
    // "{", "OFFSET" and "CHANNELS" of a ROOT or JOINT on the next lines.
    bool ReadBlockHeader(ZuBvhSegment* segment);
    bool ReadOffset(ZuBvhSegment* segment);
    bool ReadChannels(ZuBvhSegment* segment);
    bool ReadEndSite(ZuBvhSegment* parent);
    // The block of a ROOT and everything nested in it.
    bool ReadRoot();
    void WriteOffset(const ZugeTVector& offset, int level);
    void ContinueRotation(ZuBvhSegment& segment, int index);

    std::vector<ZuBvhSegment*> m_segments;  // owned, in file order
    std::int64_t m_totalChannelCount;
    int m_frameCount;
    double m_frameTime;
};

}  // namespace moxsdk_2005_08_beta1

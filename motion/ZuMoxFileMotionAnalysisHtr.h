#pragma once

#include "base/ZuString.h"
#include "base/ZuTime.h"
#include "base/ZugeAffineMatrix.h"
#include "base/ZugeTVector.h"
#include "motion/ZuTextFile.h"

#include <string>
#include <unordered_map>
#include <vector>

class ZuFCurve;

namespace moxsdk_2005_08_beta1 {

class ZuMotionKeyBatch;
class ZuMoxNode;
class ZuMoxPose;
class ZuMoxSceneContainer;
class ZuMoxSdkManager;
class ZuStreamOptionsMotion;

// One segment of an HTR hierarchy: its base position and the node and
// curves the reader makes for it.
struct ZuMoxHtrSegment
{
    static constexpr int kMaxNameLength = 255;
    enum ECurve : int
    {
        eTx = 0,
        eTy,
        eTz,
        eRx,
        eRy,
        eRz,
        eSx,
        eSy,
        eSz,
        eCurveCount,
    };

    ZuString name;
    ZuString parentName;
    int dataType = -1;
    ZugeTVector baseTranslation{0.0, 0.0, 0.0, 1.0};
    ZugeAffineMatrix baseRotation;
    double length = 0.0;
    ZugeAffineMatrix restInverse;
    ZuMoxHtrSegment* parent = nullptr;  // null for the root
    ZuMoxNode* node = nullptr;
    // The take's channels, owned by them.
    ZuFCurve* curves[eCurveCount] = {};

    void SetNames(const char* segment, const char* parentSegment, int type);
    // The rotation from angles about X, Y and Z applied in the order.
    void SetBasePosition(const ZugeTVector& translation, const double* angles, int order, double baseLength);
};

// A Motion Analysis HTR file: a header, the segment hierarchy, base
// positions and a block of frame lines per segment.
class ZuMoxFileMotionAnalysisHtr : public ZuTextFile
{
public:
    // The deepest hierarchy read; deeper files are refused.
    static constexpr int kMaxDepth = 1024;

    // Reads whether the rotation-offset pass runs from the user's settings.
    explicit ZuMoxFileMotionAnalysisHtr(bool reportEnabled);
    ~ZuMoxFileMotionAnalysisHtr() override;

    // The header alone into the fields and the options' frame count and
    // rate; option 8 set.
    bool ReadHeaderOptions(ZuStreamOptionsMotion* options);
    // Header, hierarchy and base positions; the cursor on the first block.
    bool ReadStructure();
    // A limb-node skeleton node per segment below the holder with a take of
    // the name made current, rotation limits, end nodes below leaves. False
    // for no root or two, a node refused by its parent, or a hierarchy past
    // the depth cap.
    bool CreateNodes(ZuMoxSdkManager* manager, ZuMoxNode* holder, const char* takeName,
                     ZuStreamOptionsMotion* options);
    // The blocks keyed into the segments' curves, the rotation-offset pass
    // when it is on, then the global filters.
    bool ReadFrames(ZuStreamOptionsMotion* options);
    bool CreateRestPose(ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene, const char* name);
    // The first pose whose full name is the name followed by "_RESTPOSE".
    static ZuMoxPose* FindRestPose(ZuMoxSceneContainer* scene, const char* name);

    // The line parsers.
    bool ReadHeaderKey(ZuStreamOptionsMotion* options);
    bool ReadSegmentLine();
    bool ReadBasePositionLine();
    ZuMoxHtrSegment* ReadBlockHeader();
    // The frame line's keys, at the index of the batch of the segment's curves.
    bool ReadFrameLine(ZuMoxHtrSegment* segment, ZuMotionKeyBatch& batch, int index, ZuTime time);

    ZuMoxHtrSegment* FindSegment(const char* name) const;
    ZuMoxHtrSegment* FindSegmentByNode(const ZuMoxNode* node) const;
    const std::vector<ZuMoxHtrSegment*>& GetSegments() const { return m_segments; }
    ZuMoxNode* GetRootNode() const { return m_rootNode; }
    bool GetMinimizeRotationOffset() const { return m_minimizeRotationOffset; }
    void SetMinimizeRotationOffset(bool on) { m_minimizeRotationOffset = on; }

    // Writing, every line at level 0.
    void WriteHeader(int segmentCount, int frameCount, int rate);
    void WriteHierarchyTitle();
    void WriteSegmentLine(const char* name, const char* parent);
    void WriteBasePositionTitle();
    void WriteBasePositionLine(const char* name, double tx, double ty, double tz, double rx, double ry, double rz,
                               double length);
    void WriteBlockHeader(const char* name);
    void WriteFrameLine(int frame, double tx, double ty, double tz, double rx, double ry, double rz);
    void WriteEnd();

    int fileType = 0;
    int dataType = 0;
    int fileVersion = 1;
    int segmentCount = 0;
    int frameCount = 0;
    int dataFrameRate = 60;
    int eulerOrder = 0;
    int calibrationUnits = 0;
    int rotationUnits = 0;
    int gravityAxis = 1;
    int boneLengthAxis = 1;
    double scaleFactor = 1.0;
    int rotationOrder = 0;
    double lengthFactor = 0.1;
    double angleFactor = 1.0;
    // Takes +X onto the bone length axis.
    ZugeAffineMatrix boneAxisMatrix;

private:
    enum ESection : int
    {
        eNoSection = -1,
        eHeaderSection = 0,
        eHierarchySection = 1,
        eBaseSection = 2,
        eBaseComplete = 100,
    };

    void DeleteSegments();
    void SetBoneLengthAxis(int axis);
    void SetSegmentLimits(ZuMoxHtrSegment* segment);
    void SetEndNodeLimits(ZuMoxHtrSegment* segment);
    // Frame j's keys of the subtree re-expressed against each segment's
    // rest orientation, origins kept.
    bool MinimizeRotationOffset(int frame);
    // The same for frames 0 to frames - 1, the subtree walked once.
    bool MinimizeRotationOffsets(int frames);
    void PlaceEndNodeAlongParent(ZuMoxNode* node);
    // One segment's keys of the frame, from its parent's old and new global
    // frames; its own are written. Without announce the values go straight
    // into the keys and the caller records their events.
    bool OffsetFrame(ZuMoxHtrSegment* segment, int frame, const ZugeAffineMatrix& oldParent,
                     const ZugeAffineMatrix& newParent, ZugeAffineMatrix& oldGlobal, ZugeAffineMatrix& newGlobal,
                     bool announce);

    int m_section;
    int m_segmentIndex;
    bool m_minimizeRotationOffset;
    std::vector<ZuMoxHtrSegment*> m_segments;  // owned, in hierarchy order
    std::unordered_map<std::string, ZuMoxHtrSegment*> m_byName;  // the first of each name
    std::unordered_map<const ZuMoxNode*, ZuMoxHtrSegment*> m_byNode;
    ZuMoxNode* m_rootNode;
};

}  // namespace moxsdk_2005_08_beta1

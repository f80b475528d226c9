#pragma once

#include "motion/ZuMoxFileMotionAnalysisHtr.h"
#include "motion/ZuMoxWriterTextTemplate.h"

#include <vector>

namespace moxsdk_2005_08_beta1 {

// Writes the node tree below a scene's root node as an HTR file: a segment
// per node but the reader's end nodes, base positions from the nodes'
// limits or a rest pose, and per segment a line per frame relative to its
// base position, in millimetres and degrees. The frames are sampled into a
// copy of the tree that the write destroys.
class ZuMoxWriterMotionAnalysisHtr : public ZuMoxWriterTextTemplate<ZuMoxFileMotionAnalysisHtr>
{
public:
    using ZuMoxWriterTextTemplate::ZuMoxWriterTextTemplate;

    ZuStreamOptions* GetWriteOptions() override;
    bool Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;

    // A leaf with active rotation limits and no axis length: what the HTR
    // reader adds below leaf segments.
    static bool IsEndNode(ZuMoxNode* node);

private:
    // One written segment, parents before children.
    struct Segment
    {
        ZuMoxNode* source;
        ZuMoxNode* copy;
        int parent;  // index, -1 for the root
        // The limits as they were before baking.
        ZugeTVector translation;
        ZugeTVector axis;
        double axisLength;
        // The frame the segment's children are placed in.
        ZugeAffineMatrix frame;
        ZuFCurve* curves[6];
    };

    bool MakeCopy(ZuMoxNode* root, int frames);
    void DestroyCopy();
    void ResetWorld(bool wholeTree);
    void SetBasePositions(ZuMoxSceneContainer* scene);
    void SampleFrame(ZuTime time, int index);

    ZuMoxNode* m_world = nullptr;
    bool m_placed = false;
    ZugeAffineMatrix m_placement;
    std::vector<Segment> m_segments;
};

}  // namespace moxsdk_2005_08_beta1

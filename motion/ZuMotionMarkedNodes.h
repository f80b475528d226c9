#pragma once

#include "base/ZuString.h"
#include "base/ZuTime.h"
#include "scene/ZuMoxTransformCache.h"

#include <vector>

class ZuFCurve;
class ZugeAffineMatrix;

namespace moxsdk_2005_08_beta1 {

class ZuMoxNode;
class ZuMoxSceneContainer;
class ZuMoxWriter;
class ZuStreamOptions;
class ZuStreamOptionsMotion;

// The steps the motion writers share: the node their values are relative
// to, the marked nodes they write, and the writer caches of each frame.

// The scene's root when "ExportFromGlobalPosition" is on, else the marked
// node FindRootNode picks, the root when it picks none.
ZuMoxNode* ZuMotionStartNode(ZuMoxWriter& writer, ZuMoxSceneContainer* scene, const ZuStreamOptionsMotion& options);

// The start node's subtree as a write evaluates it at every frame: listed
// once, parents before children, each with its parent, so a frame neither
// walks the holders' views again nor climbs from each marked node to its
// ancestors.
class ZuMotionSubtree
{
public:
    // The subtree of start; the global caches of the nodes (all marked
    // nodes under start) and their ancestors are the ones kept up to date.
    void List(ZuMoxNode* start, const std::vector<ZuMoxNode*>& nodes);
    // The local caches evaluated at the time, the start node the origin of
    // the global caches again, and the nodes' global caches composed.
    void PrepareFrame(ZuTime time);

private:
    struct Entry
    {
        ZuMoxNode* node;
        ZuMoxNode* parent;
        bool global;
        ZuMoxWriterFrameMemo memo;
    };
    std::vector<Entry> m_entries;
};

// What a frame by frame motion write works on: its options, the start
// node and the marked nodes under it.
struct ZuMotionWritePass
{
    ZuStreamOptionsMotion* options = nullptr;
    ZuMoxNode* start = nullptr;
    std::vector<ZuMoxNode*> nodes;
    int frames = 0;
    ZuMotionSubtree subtree;

    // The time of frame i, the subtree evaluated at it.
    ZuTime PrepareFrame(int i);
};

// The checks a motion write starts with: an open file (error 1), motion
// options (error 4) whose frames stay on the time line (error 4), and the
// start node with its marked nodes. False after a refusal, with the
// writer's error set.
bool ZuMotionBeginWrite(ZuMoxWriter& writer, bool fileOpen, ZuMoxSceneContainer* scene, ZuStreamOptions* streamOptions,
                        ZuMotionWritePass& pass);

// The transform caches of every node of the subtree, made before a write
// relies on them: a node without them would write the identity. False when
// memory ran out for one; the writers then fail with error 5.
bool ZuMotionMakeCaches(ZuMoxNode* start);

// Pivots baked, local caches from the defaults over the subtree, and the
// start node made the origin of the global caches.
void ZuMotionPrepareStartNode(ZuMoxNode* start);

// Depth first, parent before children, children in index order, from the
// start node itself: every node carrying its own mark and no optical
// reference. The walk keeps its own stack.
void ZuMotionCollectMarkedNodes(ZuMoxNode* start, std::vector<ZuMoxNode*>& nodes);

// The node's global cache brought up to date, relative to the start node.
const ZugeAffineMatrix& ZuMotionGlobalMatrix(ZuMoxNode* node);

// A full name without everything up to and including its last ':'.
ZuString ZuMotionShortName(const char* fullName);

// The occlusion of each node's current take, 0 without a curve; the
// curves are looked up once, as the lookup walks the take's curves by name.
class ZuMotionOcclusions
{
public:
    explicit ZuMotionOcclusions(const std::vector<ZuMoxNode*>& nodes);
    // Of nodes[k] at the time.
    double At(std::size_t k, ZuTime time);

private:
    std::vector<ZuFCurve*> m_curves;
    std::vector<int> m_hints;
};

}  // namespace moxsdk_2005_08_beta1

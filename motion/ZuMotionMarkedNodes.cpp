/*
 * Prepares a motion write and keeps the node matrices right from frame to frame.
 * ZuMotionBeginWrite checks the file and options, picks the start node, collects the marked nodes
 * and lists the subtree; PrepareFrame then evaluates that list at each frame's time. Global
 * matrices are relative to the start node, whose own global cache is set to the origin. The list
 * holds plain node pointers, so the nodes must outlive the pass and keep their parents while it
 * runs.
 */
#include "motion/ZuMotionMarkedNodes.h"

#include "base/ZugeAffineMatrix.h"
#include "curves/ZuFCurve.h"
#include "io/ZuMoxWriter.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionFrameTime.h"
#include "motion/ZuMotionOptionEntries.h"
#include "motion/ZuMotionOptions.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeAttribute.h"
#include "scene/ZuMoxNodeWalk.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxTakeNode.h"

#include <cstring>
#include <unordered_map>

namespace moxsdk_2005_08_beta1 {

namespace {

// A default matrix as the start node's global cache makes the matrices composed below it relative
// to that node, whatever lies above it in the scene.
void MakeOrigin(ZuMoxNode* start)
{
    start->SetGlobalTransformCache(ZugeAffineMatrix());
    start->SetGlobalTransformCacheState(0, true);
    start->SetGlobalTransformCacheState(1, false);
}

}  // namespace

ZuMoxNode* ZuMotionStartNode(ZuMoxWriter& writer, ZuMoxSceneContainer* scene, const ZuStreamOptionsMotion& options)
{
    ZuMoxNode* root = scene ? scene->GetRootNode() : nullptr;
    // Without a scene or root this returns null, which ZuMotionBeginWrite turns into a refusal.
    if (!root || options.GetOption(kMotionExportFromGlobalPosition) == 1)
        return root;
    ZuMoxNode* marked = writer.FindRootNode(scene);
    return marked ? marked : root;
}

bool ZuMotionBeginWrite(ZuMoxWriter& writer, bool fileOpen, ZuMoxSceneContainer* scene, ZuStreamOptions* streamOptions,
                        ZuMotionWritePass& pass)
{
    if (!fileOpen) {
        writer.GetError().SetCode(ZuMoxWriter::eFileNotOpened);
        return false;
    }
    ZuStreamOptionsMotion* options = ZuAsMotionOptions(streamOptions);
    ZuMoxNode* start = options ? ZuMotionStartNode(writer, scene, *options) : nullptr;
    ZuTime last;
    const int n = options ? options->GetFrameCount() : 0;
    // Frame times are evenly spaced, so testing the last one covers those before it: start 0,
    // period 10 and 3 frames test only time 20. With no frames there is nothing to test and the
    // write goes on.
    if (!start || (n > 0 && !ZuMotionFrameTime(options->GetStart(), options->GetFramePeriod(), n - 1, last))) {
        writer.GetError().SetCode(ZuMoxWriter::eStreamOptionsNotSet);
        return false;
    }
    // The pass is filled only after the checks, so a refused write leaves it as it was.
    pass.options = options;
    pass.start = start;
    pass.frames = n;
    ZuMotionCollectMarkedNodes(start, pass.nodes);
    pass.subtree.List(start, pass.nodes);
    return true;
}

ZuTime ZuMotionWritePass::PrepareFrame(int i)
{
    ZuTime t;
    // The result is not tested because ZuMotionBeginWrite has checked the last frame; i must lie
    // in 0 to frames - 1.
    ZuMotionFrameTime(options->GetStart(), options->GetFramePeriod(), i, t);
    subtree.PrepareFrame(t);
    return t;
}

void ZuMotionSubtree::List(ZuMoxNode* start, const std::vector<ZuMoxNode*>& nodes)
{
    m_entries.clear();
    if (!start)
        return;
    // Maps each node to its place in m_entries, so that a parent can be found without a search;
    // place 0 is the start node.
    std::unordered_map<ZuMoxNode*, std::size_t> index;
    m_entries.push_back({start, nullptr, false, {}});
    index.emplace(start, 0);
    ZuMoxWalkBelow(start, [&](ZuMoxNode* node, ZuMoxNode* parent) {
        index.emplace(node, m_entries.size());
        m_entries.push_back({node, parent, false, {}});
        return ZuMoxWalkStep::eDescend;
    });
    // The start node is the origin: only the nodes below it are composed.
    for (ZuMoxNode* node : nodes) {
        // Climbs from a marked node and stops at an ancestor already flagged, as everything above
        // that one is flagged too. If B and C both lie under A, B flags B and A, and C flags only
        // itself.
        for (auto at = index.find(node); at != index.end() && at->second != 0 && !m_entries[at->second].global;
             at = index.find(m_entries[at->second].parent))
            m_entries[at->second].global = true;
    }
}

void ZuMotionSubtree::PrepareFrame(ZuTime time)
{
    // A node's global cache takes its own local cache and its parent's
    // caches, all made by then: parents come first.
    for (std::size_t k = 0; k < m_entries.size(); ++k) {
        Entry& entry = m_entries[k];
        // The memo belongs to the entry and stays with it from one frame to the next, until List
        // builds the entries anew.
        entry.node->EvaluateLocalTransformCache(time, entry.memo);
        if (k == 0) {
            entry.node->SetGlobalTransformCache(ZugeAffineMatrix());
            entry.node->GetGlobalWriterCache().mState = 1;
        } else if (entry.global)
            entry.node->ComposeGlobalWriterCache(1, entry.parent, &entry.memo);
        else
            entry.node->GetGlobalWriterCache().mState = 0;
    }
}

bool ZuMotionMakeCaches(ZuMoxNode* start)
{
    return ZuMoxWalkSubtree(start, [](ZuMoxNode* node) { return node->MakeTransformCaches(); });
}

void ZuMotionPrepareStartNode(ZuMoxNode* start)
{
    if (!start)
        return;
    // Pivots are baked before the local caches are filled, so that the caches are made from the
    // baked values.
    start->BakePivots();
    start->UpdateLocalTransformCacheFromDefault(true);
    MakeOrigin(start);
}

void ZuMotionCollectMarkedNodes(ZuMoxNode* start, std::vector<ZuMoxNode*>& nodes)
{
    nodes.clear();
    std::vector<ZuMoxNode*> pending;
    if (start)
        pending.push_back(start);
    while (!pending.empty()) {
        ZuMoxNode* node = pending.back();
        pending.pop_back();
        const ZuMoxNodeAttribute* attribute = node->GetNodeAttribute();
        // An optical reference is left out of the list, but its children are still visited below.
        const bool reference = attribute && attribute->GetAttributeType() == ZuMoxNodeAttribute::eOpticalReference;
        if (node->GetRootMark(false) && !reference)
            nodes.push_back(node);
        // Pushed last to first, as the stack gives back the latest entry: children 0, 1, 2 go in
        // as 2, 1, 0 and come out in index order.
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            pending.push_back(node->GetChild(i));
    }
}

// The result is relative to the start node only once that node has been made the origin, by
// ZuMotionPrepareStartNode or by a frame's preparation.
const ZugeAffineMatrix& ZuMotionGlobalMatrix(ZuMoxNode* node)
{
    node->UpdateGlobalTransformCache(1, false);
    return node->GetGlobalTransformCache();
}

ZuString ZuMotionShortName(const char* fullName)
{
    if (!fullName)
        return ZuString();
    // "A:B:Hip" gives "Hip", a name without a colon is kept whole, and one ending in a colon gives
    // an empty name.
    const char* colon = std::strrchr(fullName, ':');
    return ZuString(colon ? colon + 1 : fullName);
}

ZuMotionOcclusions::ZuMotionOcclusions(const std::vector<ZuMoxNode*>& nodes)
    : m_curves(nodes.size(), nullptr), m_hints(nodes.size(), 0)
{
    // Curves and hints share the index of the node list, and a null node simply has no curve. A
    // take made current later is not noticed.
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        ZuMoxTakeNode* take = nodes[k] ? nodes[k]->GetCurrentTakeNode() : nullptr;
        m_curves[k] = take ? take->GetOcclusion() : nullptr;
    }
}

double ZuMotionOcclusions::At(std::size_t k, ZuTime time)
{
    // Each curve has its own hint, handed back to it on the next call; k is not checked against
    // the node count.
    return m_curves[k] ? m_curves[k]->Evaluate(time, &m_hints[k]) : 0.0;
}

}  // namespace moxsdk_2005_08_beta1

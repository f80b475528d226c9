// The animation step's per-node entries: plain nodes, Biped nodes, the root
// holder's correction and the node the morph weights of a NURBS object come
// from.
#include "plugin/MoxMaxImport.h"

#include "curves/ZuFCurveTools.h"
#include "geometry/ZuMoxGeometry.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "plugin/MorphMergeChoice.h"
#include "plugin/MoxMaxAnimationConverter.h"
#include "plugin/MoxMaxHostHelpers.h"
#include "plugin/MoxMaxImportMath.h"
#include "plugin/MoxMaxModule.h"
#include "plugin/MoxMaxNode.h"
#include "plugin/MoxMaxUserParams.h"

#include <string>
#include <vector>

namespace moxsdk_2005_08_beta1 {

namespace {

// The shape channels of the node's geometry in its current take, missing
// ones left out; none without geometry.
std::vector<ZuFCurve*> ShapeChannels(ZuMoxNode* node, int& count)
{
    // The count is the geometry's shape count, not the size of the result: three shapes of which
    // one has no channel give a count of 3 and two curves.
    std::vector<ZuFCurve*> channels;
    ZuMoxGeometry* geometry = node->GetGeometry();
    count = geometry ? geometry->GetShapeCount() : 0;
    for (int i = 0; i < count; ++i)
        if (ZuFCurve* channel = geometry->GetShapeChannel(node->GetCurrentTakeNode(), i))
            channels.push_back(channel);
    return channels;
}

// Compares by position, so equal curves in another order count as different.
bool SameChannels(const std::vector<ZuFCurve*>& a, const std::vector<ZuFCurve*>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!ZuFCurveIsEqual(*a[i], *b[i]))
            return false;
    return true;
}

}  // namespace

// Every later child is held against the first one, and the loop stops at the first that differs.
// With shape counts 3, 3 and 2 the third child settles it, and the user is asked unless prompts
// are off.
ZuMoxNode* MoxMaxImport::ChooseMorphSource(ZuMoxNode* node)
{
    int children = node->GetChildCount();
    if (children == 0)
        return node;
    int count = 0;
    std::vector<ZuFCurve*> reference = ShapeChannels(node->GetChild(0), count);
    bool differ = false;
    for (int j = 1; j < children && !differ; ++j) {
        int other = 0;
        std::vector<ZuFCurve*> channels = ShapeChannels(node->GetChild(j), other);
        // The counts are compared as well because missing channels are dropped: children with 3
        // and 2 shapes could both yield two equal curves.
        differ = other != count || !SameChannels(reference, channels);
    }
    if (!differ || m_suppressPrompts)
        return node->GetChild(0);
    MorphMergeChoice choice;
    for (int j = 0; j < children; ++j)
        choice.AddNode(node->GetChild(j));
    ZuMoxNode* picked = choice.Show(MoxMaxModule::GetInstance(), m_mainInterface->GetMainWindow());
    // A dialog that returns no node falls back to the first child, as the silent path does.
    return picked ? picked : node->GetChild(0);
}

void MoxMaxImport::ImportNodeAnimation(ZuMoxNode* node, int& counter)
{
    if (!node)
        return;
    // Counted before the host node is looked up, so nodes without one still move the progress on.
    ++counter;
    m_mainInterface->ProgressUpdate(ProgressPercent(counter, m_manager.GetNodeCount()), false,
                                    node->GetNameWithoutPrefix().Buffer());
    auto* plugNode = static_cast<MoxMaxNode*>(node);
    HostNode* host = plugNode->GetHostNode();
    // A host node with Physique gets neither converted curves nor the root correction; the morph
    // part below still runs for it.
    if (host && !FindModifier(host, hostid::Physique)) {
        if (m_converter)
            m_converter->ConvertNode(node);
        if (IsRootHolder(node)) {
            Matrix3 conversion;
            HostMatrixFromRows(conversion, m_conversionMatrix);
            // Read after ConvertNode, so the correction builds on the transform the conversion
            // left. Host matrices act on row vectors, so the factor on the right applies after the
            // node's own transform.
            Matrix3 corrected = host->GetNodeTM(0) * conversion;
            // A node still held by an import handle gets its transform through that handle, any
            // other directly.
            if (plugNode->HasImportNode())
                plugNode->GetImportNode()->SetTransform(0, corrected);
            else
                host->SetNodeTM(0, corrected);
        }
    }
    // Only the source of the weights may change to a child. The morph modifier is still looked up
    // on this node's host node, which also receives the animation.
    ZuMoxNode* source = node;
    if (!node->GetNodeAttribute() && host && IsNurbsObjectNode(host, 0))
        source = ChooseMorphSource(node);
    if (host && FindModifier(host, hostid::Morph) && GetUserParams().GetBool(eParamImportShapes))
        ImportMorphChannelAnimation(source, host);
}

void MoxMaxImport::ImportBipedAnimation(ZuMoxNode* node, int& counter)
{
    // With animation import off the counter does not move either.
    if (!node || !GetUserParams().GetBool(eParamImportAnimation))
        return;
    ++counter;
    HostNode* host = static_cast<MoxMaxNode*>(node)->GetHostNode();
    if (!host)
        return;
    std::string title = std::string("LBG: ") + host->GetName();
    m_mainInterface->ProgressUpdate(ProgressPercent(counter, m_manager.GetNodeCount()), false, title.c_str());
    BeginBipedKeyEditing(host);
    // A root holder is not converted, but its key editing is still opened and closed. No return
    // may come between the two calls, or the editing would stay open.
    if (!IsRootHolder(node) && m_converter)
        m_converter->ConvertNode(node);
    EndBipedKeyEditing(host);
}

}  // namespace moxsdk_2005_08_beta1

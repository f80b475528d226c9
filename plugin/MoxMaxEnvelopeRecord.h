#pragma once

#include "base/ZuArrayTemplate.h"

#include <vector>

class HostNode;
class Modifier;

namespace moxsdk_2005_08_beta1 {

class MoxMaxBindPoseIndex;
class ZuMoxGeometry;
class ZuMoxNode;

// One node the envelope pass gives a Skin modifier, for the length of the
// pass.
struct MoxMaxEnvelopeRecord
{
    ZuMoxNode* node = nullptr;
    // The modifier was made by this import: only such a modifier receives
    // transforms and weights.
    bool added = false;
    Modifier* skin = nullptr;
    ZuArrayTemplate<HostNode*> bones{16};
    // The link count once the transforms were set; 0 before, and without
    // the Skin's import interface.
    int boneCount = 0;
    // The pass's index of the bind poses; null: each step makes its own.
    const MoxMaxBindPoseIndex* poses = nullptr;
};

// Every control point's (link, weight) pairs in link order, flat: the pairs
// of point c are [start[c], start[c + 1]).
struct MoxMaxWeightLists
{
    std::vector<int> start;
    std::vector<int> links;
    std::vector<float> weights;

    int Count(int point) const { return start[std::size_t(point) + 1] - start[std::size_t(point)]; }
};

// The host node of each link's bone, null for a link without a bone or
// whose bone has no host node: such a link takes part in nothing.
std::vector<HostNode*> GetLinkHostBones(ZuMoxGeometry* geometry);
// Gathers the pairs of the links with a host bone in one pass per link.
// firstPerLink keeps a point's first pair in each link only; indices
// outside the control points are skipped and weights that are not finite
// as floats count as 0.
void GatherLinkWeights(ZuMoxGeometry* geometry, const std::vector<HostNode*>& linkBones, int pointCount,
                       bool firstPerLink, MoxMaxWeightLists& out);

}  // namespace moxsdk_2005_08_beta1

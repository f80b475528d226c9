// Envelopes: each skinned node gets a Skin modifier, with its bind
// transforms and per-vertex weights, or a Physique modifier.
#include "plugin/MoxMaxImport.h"

#include "base/ZugeMatrixMath.h"
#include "geometry/ZuMoxGeometry.h"
#include "geometry/ZuMoxLink.h"
#include "plugin/MoxMaxBindPoseIndex.h"
#include "plugin/MoxMaxEnvelopeRecord.h"
#include "plugin/MoxMaxHostHelpers.h"
#include "plugin/MoxMaxImportMath.h"
#include "plugin/MoxMaxNode.h"
#include "plugin/MoxMaxUserParams.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Modifiers.h"
#include "scene/ZuMoxPose.h"

#include <cmath>
#include <memory>
#include <optional>

namespace moxsdk_2005_08_beta1 {

namespace {

// Set on the derived object while a Skin modifier joins its stack.
const unsigned long kAddingModifierFlag = 0x08000000;
const int kCommandPanelModify = 2;

// The cast is unchecked, so the node has to be a MoxMaxNode. Null gives null, which callers test
// for.
HostNode* HostOf(ZuMoxNode* node)
{
    return node ? static_cast<MoxMaxNode*>(node)->GetHostNode() : nullptr;
}

// The node's object as a derived object: a new one over the object unless
// it is one already.
DerivedObject* EnsureDerivedObject(HostNode* host)
{
    HostObject* object = host->GetObjectRef();
    if (object && object->GetSuperClassId() == hostid::DerivedObject)
        return static_cast<DerivedObject*>(object);
    DerivedObject* derived = CreateDerivedObject();
    // The new object takes hold of the old one before it replaces it on the node, so the old
    // object is not left without a holder in between.
    derived->ReferenceObject(object);
    host->SetObjectRef(derived);
    return derived;
}

SkinImportInterface* SkinImportOf(Modifier* skin)
{
    return skin ? static_cast<SkinImportInterface*>(skin->GetInterface(hostid::SkinImportNumber)) : nullptr;
}

// The first bind pose entry of the node's initial name, followed by the
// conversion matrix; false when no bind pose holds the node or the product
// is not finite.
bool BindPoseMatrix(const MoxMaxBindPoseIndex& poses, ZuMoxNode* node, const double conversion[16], double out[16])
{
    const ZuMoxPose* pose = nullptr;
    int entry = -1;
    if (!poses.Find(node->GetInitialNameWithoutPrefix().Buffer(), pose, entry))
        return false;
    ZugeMatrixIdentity(out);
    ZugeAffineMatrixMultiply(out, conversion, pose->GetMatrix(entry));
    // A product that is not finite has already overwritten out when this returns false, so the
    // caller has to fill it again, as ComputeBindTransforms does.
    return IsFiniteMatrix(out);
}

}  // namespace

// One entry for each link, in link order, with null where a link has no host bone. The gaps must
// stay: GatherLinkWeights stores link numbers, and the Skin and Physique writers use them as
// indices into this list.
std::vector<HostNode*> GetLinkHostBones(ZuMoxGeometry* geometry)
{
    std::vector<HostNode*> bones;
    for (int i = 0; geometry && i < geometry->GetLinkCount(); ++i) {
        ZuMoxLink* link = geometry->GetLink(i);
        bones.push_back(link ? HostOf(link->GetLink()) : nullptr);
    }
    return bones;
}

// Turns the weights from lists per link into lists per point. The pairs of point c lie from
// start[c] up to, but not including, start[c + 1]. One walk counts the pairs, a second one fills
// them in, and both must accept exactly the same pairs or the second would write to wrong places.
void GatherLinkWeights(ZuMoxGeometry* geometry, const std::vector<HostNode*>& linkBones, int pointCount,
                       bool firstPerLink, MoxMaxWeightLists& out)
{
    // A negative count is taken as 0 points, which leaves start with a single 0 and the other
    // lists empty.
    std::size_t points = std::size_t(pointCount > 0 ? pointCount : 0);
    out.start.assign(points + 1, 0);
    out.links.clear();
    out.weights.clear();
    // The last link that gave each point a pair, for the first-per-link rule.
    std::vector<int> mark;
    int links = geometry ? geometry->GetLinkCount() : 0;
    // Links beyond the end of linkBones have no bone to point to and are left out.
    if (int(linkBones.size()) < links)
        links = int(linkBones.size());
    // Each pair the rules keep, links in order: step (point, link, pair).
    auto forEachPair = [&](auto step) {
        // Each walk needs fresh marks. Those left by the counting walk would make the filling walk
        // drop pairs that were counted.
        if (firstPerLink)
            mark.assign(points, -1);
        for (int l = 0; l < links; ++l) {
            // A link without a host bone gives no pairs, so the link numbers stored in out lead to
            // bones that are not null.
            ZuMoxLink* link = linkBones[std::size_t(l)] ? geometry->GetLink(l) : nullptr;
            if (!link)
                continue;
            // The index and weight lists may differ in length; a pair needs both halves.
            int n = link->GetControlPointIndicesCount();
            if (n > link->ControlPointWeights().GetCount())
                n = link->ControlPointWeights().GetCount();
            const int* indices = link->GetControlPointIndices();
            for (int j = 0; j < n; ++j) {
                int c = indices[j];
                if (c < 0 || std::size_t(c) >= points)
                    continue;
                if (firstPerLink) {
                    // Links are walked in order, so one number per point is enough: the same link
                    // giving a point twice is caught, and the next link simply overwrites the
                    // mark.
                    if (mark[std::size_t(c)] == l)
                        continue;
                    mark[std::size_t(c)] = l;
                }
                step(std::size_t(c), l, link, j);
            }
        }
    };
    // Counts first, then every pair at its point's place.
    forEachPair([&](std::size_t c, int, ZuMoxLink*, int) { ++out.start[c + 1]; });
    // Turns counts into starting places. Take 3 points, link 0 on points 0 and 2, and link 1 on
    // point 2: the counts 0, 1, 0, 2 become 0, 1, 1, 3. Point 1 then has no pairs, and point 2 has
    // pairs 1 and 2.
    for (std::size_t c = 0; c < points; ++c)
        out.start[c + 1] += out.start[c];
    out.links.resize(std::size_t(out.start[points]));
    out.weights.resize(std::size_t(out.start[points]));
    // The next free place of each point. The last element of start is left out, as it is the total
    // and not the place of a point.
    std::vector<int> next(out.start.begin(), out.start.end() - 1);
    forEachPair([&](std::size_t c, int l, ZuMoxLink* link, int j) {
        float w = float(link->GetControlPointWeights()[j]);
        std::size_t at = std::size_t(next[c]++);
        out.links[at] = l;
        // A weight that is not finite becomes 0 but keeps its place, because the counting walk has
        // counted it.
        out.weights[at] = std::isfinite(w) ? w : 0.0f;
    });
}

// Works in passes. The scan handles Physique nodes at once and collects the Skin nodes; after that
// the modifiers are added to all of them, then the bind transforms are set, then the weights are
// written.
void MoxMaxImport::ImportEnvelopes()
{
    std::vector<std::unique_ptr<MoxMaxEnvelopeRecord>> records;
    int system = GetUserParams().GetEnvelopeSystem();
    for (int i = 0; i < m_manager.GetNodeCount(); ++i) {
        auto* node = static_cast<MoxMaxNode*>(m_manager.GetNode(i));
        HostNode* host = node ? node->GetHostNode() : nullptr;
        ZuMoxGeometry* geometry = node ? node->GetGeometry() : nullptr;
        if (!host || !node->HasImportNode() || !geometry || geometry->GetLinkCount() == 0 ||
            node->IsConvertedSurface())
            continue;
        bool physique = FindModifier(host, hostid::Physique) != nullptr;
        bool skin = FindModifier(host, hostid::Skin) != nullptr;
        // A modifier already on the node decides, and the setting counts when there is neither.
        // Physique alone stays Physique, and Skin, with or without Physique, becomes a record. A
        // node with neither gets Physique for system 1, Skin for 0, and nothing for other values.
        if ((physique && !skin) || (!physique && !skin && system == 1)) {
            ImportPhysique(node);
            continue;
        }
        if (!skin && system != 0)
            continue;
        records.push_back(std::make_unique<MoxMaxEnvelopeRecord>());
        records.back()->node = node;
    }
    if (!records.empty()) {
        // Built once for all records. They keep a pointer to it, which is good inside this block
        // and no longer.
        MoxMaxBindPoseIndex poses(&m_manager);
        for (auto& record : records) {
            record->poses = &poses;
            AddSkinModifier(*record);
        }
        m_mainInterface->ResetSelection(0);
        for (auto& record : records)
            ComputeBindTransforms(*record);
        m_mainInterface->ResetSelection(0);
        for (auto& record : records) {
            m_mainInterface->SetCommandPanelTask(kCommandPanelModify);
            m_mainInterface->SelectNode(HostOf(record->node), 1);
            WriteSkinWeights(*record);
        }
    }
    m_mainInterface->ResetSelection(0);
}

// True when a new Skin modifier has joined the node's stack. A Skin found there is recorded with
// added false, and the two later passes skip such a record, so its bones and weights stay as they
// are.
bool MoxMaxImport::AddSkinModifier(MoxMaxEnvelopeRecord& record)
{
    HostNode* host = HostOf(record.node);
    if (!host)
        return false;
    if (Modifier* existing = FindModifier(host, hostid::Skin)) {
        record.skin = existing;
        record.added = false;
        return false;
    }
    // Without the class nothing joins the node's object.
    auto* skin = static_cast<Modifier*>(m_mainInterface->CreateInstance(hostid::Modifier, hostid::Skin));
    if (!skin) {
        record.added = false;
        return false;
    }
    record.added = true;
    DerivedObject* derived = EnsureDerivedObject(host);
    derived->SetAnimatableFlags(kAddingModifierFlag);
    derived->AddModifier(skin, nullptr, 0);
    derived->ClearAnimatableFlags(kAddingModifierFlag);
    record.skin = skin;
    return true;
}

// Sets the bind transforms of the mesh and its bones on a newly added Skin. It returns the link
// count, or 0 when nothing was set, and WriteSkinWeights goes by the count kept in the record.
int MoxMaxImport::ComputeBindTransforms(MoxMaxEnvelopeRecord& record)
{
    if (!record.added)
        return 0;
    SkinImportInterface* skin = SkinImportOf(record.skin);
    if (!skin) {
        record.boneCount = 0;
        return 0;
    }
    ZuMoxNode* node = record.node;
    ZuMoxGeometry* geometry = node->GetGeometry();
    HostNode* host = HostOf(node);
    if (!geometry || geometry->GetLinkCount() == 0 || !host)
        return 0;
    // Holds an index of its own for a record that came without one; declared out here so that it
    // lives as long as the pointer to it.
    std::optional<MoxMaxBindPoseIndex> own;
    const MoxMaxBindPoseIndex* poses = record.poses;
    if (!poses)
        poses = &own.emplace(&m_manager);

    double g[16], base[16];
    // The node's pivot-set-1 matrix has two uses: it stands in for a missing bind pose of the
    // mesh, and it places bones that have no bind pose themselves.
    ZugeMatrixCopy(g, node->GetPivotSetMatrix(1, false));
    if (!BindPoseMatrix(*poses, node, m_conversionMatrix, base))
        ZugeMatrixCopy(base, g);
    // A mesh without a finite bind matrix gets no transforms, and so no
    // weights.
    if (!IsFiniteMatrix(base))
        return 0;
    Matrix3 baseTm, offset;
    HostMatrixFromRows(baseTm, base);
    GetObjectOffsetMatrix(host, offset);
    // The first matrix is the object's, with its offset applied before the node's matrix; the
    // second is the node's alone. The bones below follow the same pattern.
    skin->SetSkinBaseTransforms(host, offset * baseTm, baseTm);
    m_mainInterface->ResetSelection(0);

    std::vector<HostNode*> bones = GetLinkHostBones(geometry);
    for (int i = 0; i < int(bones.size()); ++i) {
        if (!bones[std::size_t(i)])
            continue;
        // Neither link nor bone can be null here, as GetLinkHostBones gives a host bone for an
        // existing link and node alone.
        ZuMoxLink* link = geometry->GetLink(i);
        ZuMoxNode* bone = link->GetLink();
        double b[16];
        // The bone's matrix is looked for in three places: the bind pose, the link's own matrices,
        // and the bone's pivot-set-1 matrix. With plain shifts, a mesh bound at 10, its bone at 15
        // and the mesh matrix at 100 place the bone at 105.
        if (!BindPoseMatrix(*poses, bone, m_conversionMatrix, b)) {
            // The bone's bind matrix relative to the mesh's, on the mesh's
            // pivot-set-1 matrix.
            ZugeAffineMatrix t = link->GetTransformMatrix(), tl = link->GetTransformLinkMatrix();
            double inverse[16], relative[16];
            ZugeMatrixIdentity(inverse);
            ZugeMatrixIdentity(relative);
            ZugeMatrixIdentity(b);
            ZugeAffineMatrixInverse(inverse, t);
            ZugeAffineMatrixMultiply(relative, inverse, tl);
            ZugeAffineMatrixMultiply(b, g, relative);
        }
        // A Transform with an axis of length 0 cannot be inverted.
        if (!IsFiniteMatrix(b))
            ZugeMatrixCopy(b, bone->GetPivotSetMatrix(1, false));
        if (!IsFiniteMatrix(b))
            continue;
        HostNode* boneHost = bones[std::size_t(i)];
        Matrix3 boneTm, boneOffset;
        HostMatrixFromRows(boneTm, b);
        // The bone joins the skin first, since the transforms that follow are set for a bone the
        // skin already has.
        skin->AddBone(boneHost, 1);
        GetObjectOffsetMatrix(boneHost, boneOffset);
        skin->SetBoneTransforms(boneHost, boneOffset * boneTm, boneTm);
    }
    // Counts the links, skipped ones included. A value above 0 tells WriteSkinWeights that the
    // base transforms were set, not how many bones the skin holds.
    record.boneCount = geometry->GetLinkCount();
    return record.boneCount;
}

// Gives each control point its bones and weights. Skins that were on the node before, and meshes
// without bind transforms, are left alone.
void MoxMaxImport::WriteSkinWeights(MoxMaxEnvelopeRecord& record)
{
    if (!record.added || record.boneCount == 0)
        return;
    SkinImportInterface* skin = SkinImportOf(record.skin);
    HostNode* host = HostOf(record.node);
    ZuMoxGeometry* geometry = record.node->GetGeometry();
    if (!skin || !host || !geometry)
        return;
    std::vector<HostNode*> bones = GetLinkHostBones(geometry);
    int points = geometry->GetControlPointsCount();
    MoxMaxWeightLists lists;
    // True keeps a link's first pair for a point and drops its repeats; ImportPhysique passes
    // false and keeps them.
    GatherLinkWeights(geometry, bones, points, true, lists);
    Tab<HostNode*> nodes;
    Tab<float> weights;
    for (int c = 0; c < points; ++c) {
        int first = lists.start[std::size_t(c)], count = lists.Count(c);
        // A point whose tables cannot be sized is passed over, and the rest still get their
        // weights.
        if (!nodes.SetCount(count) || !weights.SetCount(count))
            continue;
        float sum = 0.0f;
        for (int k = 0; k < count; ++k) {
            nodes[k] = bones[std::size_t(lists.links[std::size_t(first + k)])];
            weights[k] = lists.weights[std::size_t(first + k)];
            sum += weights[k];
        }
        // A sum of 0 would give the host infinities: such weights pass as
        // they are, as do weights whose quotients overflow.
        if ((sum < 0.9999f || sum > 1.0001f) && sum != 0.0f) {
            bool finite = true;
            // The quotients are tested before a weight is changed, so a point is scaled as a whole
            // or not at all.
            for (int k = 0; k < count && finite; ++k)
                finite = std::isfinite(weights[k] / sum);
            for (int k = 0; k < count && finite; ++k)
                weights[k] /= sum;
        }
        skin->AddWeights(host, c, nodes, weights);
    }
}

// Puts the weights into a Physique modifier, new or already present. True means that each vertex
// was written; after a false, vertices written before the failure keep what they were given.
bool MoxMaxImport::ImportPhysique(ZuMoxNode* node)
{
    HostNode* host = HostOf(node);
    ZuMoxGeometry* geometry = node ? node->GetGeometry() : nullptr;
    if (!host || !geometry)
        return false;
    auto* made = dynamic_cast<PhysiqueModifier*>(CreateInstance(hostid::Modifier, hostid::Physique));
    if (!made)
        return false;
    // Set up while the new modifier is not on a stack yet, and done even if an existing Physique
    // is used in the end.
    if (auto* setUp = static_cast<PhysiqueImportInterface*>(made->GetInterface(hostid::PhysiqueImportNumber))) {
        setUp->SetUpFirst(nullptr, 0);
        setUp->SetUpSecond(nullptr, 0);
        made->ReleaseInterface(hostid::PhysiqueImportNumber, setUp);
    }
    // An existing Physique is used; the new instance then stays the host's.
    auto* physique = dynamic_cast<PhysiqueModifier*>(FindModifier(host, hostid::Physique));
    if (!physique) {
        DerivedObject* derived = EnsureDerivedObject(host);
        auto* transform = new Matrix3;
        transform->IdentityMatrix();
        derived->AddModifier(made, new ModContext(transform, nullptr, nullptr), 0);
        physique = made;
    }
    auto* import = static_cast<PhysiqueImportInterface*>(physique->GetInterface(hostid::PhysiqueImportNumber));
    if (!import)
        return false;
    PhysiqueContext* context = import->GetContextInterface(host);
    bool done = context != nullptr;
    std::vector<HostNode*> bones = GetLinkHostBones(geometry);
    // Without a context there are 0 points, so the lists stay empty, the loop does not run, and
    // the function still reaches the release below.
    int points = context ? geometry->GetControlPointsCount() : 0;
    MoxMaxWeightLists lists;
    GatherLinkWeights(geometry, bones, points, false, lists);
    for (int c = 0; c < points; ++c) {
        int first = lists.start[std::size_t(c)], count = lists.Count(c);
        auto bone = [&](int k) { return bones[std::size_t(lists.links[std::size_t(first + k)])]; };
        // One pair makes a rigid vertex, which gets the bone without its weight, so a single 0.4
        // counts like a 1. Two or more pairs make a blended vertex, and so does none, which then
        // gets no bones.
        PhysiqueVertex* vertex = context->SetVertexInterface(c, count == 1 ? kPhysiqueRigid : kPhysiqueBlended);
        if (!vertex) {
            done = false;
            break;
        }
        if (count == 1) {
            vertex->SetNode(bone(0));
        } else {
            // The weights go over as gathered; unlike in WriteSkinWeights they are not scaled to a
            // sum of 1. The closing 1 marks the first bone of the vertex.
            for (int k = 0; k < count; ++k)
                vertex->AddWeightedNode(bone(k), lists.weights[std::size_t(first + k)], k == 0 ? 1 : 0);
        }
        context->ReleaseVertexInterface(vertex);
    }
    // What was obtained is released in reverse order: vertex, context, then the import interface.
    // A failed vertex leaves the loop with break, not return, so that it still gets here.
    if (context)
        import->ReleaseContextInterface(context);
    physique->ReleaseInterface(hostid::PhysiqueImportNumber, import);
    return done;
}

}  // namespace moxsdk_2005_08_beta1

/*
 * Records what an importer hands to the skin, morph and character modifiers and lets the skin data
 * be read back. A modifier gives out its interfaces by number, and these write straight into the
 * modifier's own lists. Bones have to be added to a skin before transforms or weights can name
 * them, since weights store positions in the bone list. Refused arguments mostly end in a recorded
 * fault and a null or false result. Interface, context, vertex and channel pointers all point at
 * storage held by the modifier, so callers must not delete them.
 */
#include "platform/hostsdk/Modifiers.h"

#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"

namespace {

// A vertex number beyond this is refused: one call may not size a table
// past what a mesh can hold.
constexpr int MaxVertex = 1 << 22;

// The operation only words the fault. Skin's import calls test their own modifier first, so a
// deleted modifier makes them fail without a fault, while a bad node records one.
bool LiveNode(HostNode* node, const char* operation)
{
    if (node && !node->IsDeleted())
        return true;
    HostCore::Get().Fault(Format("%s with %s", operation, node ? "a deleted node" : "no node"));
    return false;
}

}  // namespace

Modifier::Modifier(const ClassId& classId, const char* kind) : Animatable(hostid::Modifier, classId, kind) {}

// ------------------------------------------------------------------ Skin

SkinModifier::SkinModifier() : Modifier(hostid::Skin, "Skin") {}

// The import interface can be switched off through the host's options, in which case the caller
// gets null just as for an unknown number.
HostInterface* SkinModifier::GetInterface(unsigned long number)
{
    if (IsDeleted())
        return nullptr;
    if (number == hostid::SkinImportNumber)
        return HostCore::Get().Options().refuseSkinImport ? nullptr : &mImport;
    if (number == hostid::SkinInterfaceNumber)
        return &mReading;
    return nullptr;
}

// Looks the node up by address in mBoneIndex, which has to stay in step with the bones list: a
// bone put in one and not the other would be missed or misnumbered.
int SkinModifier::FindBone(HostNode* node) const
{
    auto found = mBoneIndex.find(node);
    return found == mBoneIndex.end() ? -1 : found->second;
}

// Searches linearly by node. The pointer is good only until another entry is made, because growing
// the vector may move the entries.
SkinModifier::Skinned* SkinModifier::FindSkinned(HostNode* node, bool make)
{
    for (Skinned& s : skinned)
        if (s.node == node)
            return &s;
    if (!make)
        return nullptr;
    skinned.emplace_back();
    skinned.back().node = node;
    return &skinned.back();
}

// Adding a bone twice succeeds but changes nothing: the first update value stays, and so does the
// index that stored weights refer to.
bool SkinImportInterface::AddBone(HostNode* bone, int update)
{
    if (mOwner->IsDeleted() || !LiveNode(bone, "Skin AddBone"))
        return false;
    if (HostCore::Get().Tracing())
        HostCore::Get().Trace("Skin AddBone %s update=%d", bone->GetName(), update);
    if (mOwner->FindBone(bone) < 0) {
        SkinModifier::Bone b;
        b.node = bone;
        b.update = update;
        mOwner->bones.push_back(b);
        // The bone is already in the list here, so its index is the size less one: 0 for the first
        // bone.
        mOwner->mBoneIndex.emplace(bone, int(mOwner->bones.size()) - 1);
    }
    return true;
}

// Makes the node's entry if there is none, so base transforms and weights may come in either
// order. A second call overwrites the first.
bool SkinImportInterface::SetSkinBaseTransforms(HostNode* skinned, const Matrix3& objectTm, const Matrix3& nodeTm)
{
    if (mOwner->IsDeleted() || !LiveNode(skinned, "Skin SetSkinBaseTransforms"))
        return false;
    SkinModifier::Skinned* s = mOwner->FindSkinned(skinned, true);
    s->base = true;
    s->objectTm = objectTm;
    s->nodeTm = nodeTm;
    return true;
}

// Unlike the base transforms, this makes no entry of its own: the bone must have gone through
// AddBone.
bool SkinImportInterface::SetBoneTransforms(HostNode* bone, const Matrix3& objectTm, const Matrix3& nodeTm)
{
    if (mOwner->IsDeleted() || !LiveNode(bone, "Skin SetBoneTransforms"))
        return false;
    int index = mOwner->FindBone(bone);
    if (index < 0) {
        HostCore::Get().Fault(Format("Skin SetBoneTransforms of %s, which is no bone of it", bone->GetName()));
        return false;
    }
    SkinModifier::Bone& b = mOwner->bones[std::size_t(index)];
    b.transforms = true;
    b.objectTm = objectTm;
    b.nodeTm = nodeTm;
    return true;
}

// Appends to the vertex's weights rather than replacing them, and stores the values as given,
// without normalising. The two tabs are parallel, so their counts must agree.
bool SkinImportInterface::AddWeights(HostNode* skinned, int vertex, const Tab<HostNode*>& bones,
                                     const Tab<float>& weights)
{
    HostCore& core = HostCore::Get();
    if (mOwner->IsDeleted() || !LiveNode(skinned, "Skin AddWeights"))
        return false;
    if (vertex < 0 || vertex >= MaxVertex || bones.Count() != weights.Count()) {
        core.Fault(Format("Skin AddWeights refused: vertex %d, %d bones, %d weights", vertex, bones.Count(),
                          weights.Count()));
        return false;
    }
    SkinModifier::Skinned* s = mOwner->FindSkinned(skinned, true);
    ++s->weightCalls;
    // Vertices may come in any order. Weighting vertex 5 first makes six spans, and 0 to 4 stay
    // empty until they get weights.
    if (std::size_t(vertex) >= s->vertices.size())
        s->vertices.resize(std::size_t(vertex) + 1);
    SkinModifier::Span& span = s->vertices[std::size_t(vertex)];
    // A vertex given weights again continues at the end of the lists.
    if (span.count > 0 && std::size_t(span.first + span.count) != s->bones.size()) {
        // A span must be contiguous, so one that no longer ends the lists is copied there first.
        // Say vertex 0 holds entries 0 and 1 and vertex 1 holds entry 2: more weights for vertex 0
        // copy its two to 3 and 4, first becomes 3, and the new one lands at 5. The old entries
        // stay behind with no span pointing at them.
        int first = int(s->bones.size());
        for (int k = 0; k < span.count; ++k) {
            s->bones.push_back(s->bones[std::size_t(span.first + k)]);
            s->weights.push_back(s->weights[std::size_t(span.first + k)]);
        }
        span.first = first;
    }
    // An empty span has no place yet, so it starts wherever the lists now end.
    if (span.count == 0)
        span.first = int(s->bones.size());
    for (int i = 0; i < bones.Count(); ++i) {
        int index = mOwner->FindBone(bones[i]);
        // An unknown bone costs only its own weight: the others are still stored and the call
        // returns true. Counting after the push keeps the span equal to what was stored.
        if (index < 0) {
            core.Fault(Format("Skin AddWeights of vertex %d names a node that is no bone of it", vertex));
            continue;
        }
        s->bones.push_back(index);
        s->weights.push_back(weights[i]);
        ++span.count;
    }
    return true;
}

int SkinInterface::GetNumBones()
{
    return mOwner->IsDeleted() ? 0 : int(mOwner->bones.size());
}

HostNode* SkinInterface::GetBone(int index)
{
    if (mOwner->IsDeleted() || index < 0 || std::size_t(index) >= mOwner->bones.size())
        return nullptr;
    return mOwner->bones[std::size_t(index)].node;
}

// A node qualifies once base transforms or weights have made its entry. The context is made on
// first request and kept, so asking again gives the same pointer.
SkinContextData* SkinInterface::GetContextInterface(HostNode* node)
{
    if (mOwner->IsDeleted() || !mOwner->FindSkinned(node, false))
        return nullptr;
    std::unique_ptr<SkinContextData>& slot = mContexts[node];
    if (!slot)
        slot = std::make_unique<SkinContextData>(mOwner, node);
    return slot.get();
}

// The entry is looked up by node on each call, as a kept pointer could go stale when the list
// grows. The result is the highest weighted vertex number plus one, vertices without weights
// included.
int SkinContextData::GetNumPoints()
{
    SkinModifier::Skinned* s = mOwner->FindSkinned(mNode, false);
    return s ? int(s->vertices.size()) : 0;
}

int SkinContextData::GetNumAssignedBones(int vertex)
{
    SkinModifier::Skinned* s = mOwner->FindSkinned(mNode, false);
    if (!s || vertex < 0 || std::size_t(vertex) >= s->vertices.size())
        return 0;
    return s->vertices[std::size_t(vertex)].count;
}

// The count is 0 for an unknown node or vertex, so passing the range test also proves that the
// entry exists. With a span of first 3 and count 3, index 2 reads element 5.
int SkinContextData::GetAssignedBone(int vertex, int index)
{
    if (index < 0 || index >= GetNumAssignedBones(vertex))
        return -1;
    SkinModifier::Skinned* s = mOwner->FindSkinned(mNode, false);
    return s->bones[std::size_t(s->vertices[std::size_t(vertex)].first + index)];
}

// Outside the range the result is 0, which looks the same as a stored weight of 0;
// GetNumAssignedBones tells them apart.
float SkinContextData::GetBoneWeight(int vertex, int index)
{
    if (index < 0 || index >= GetNumAssignedBones(vertex))
        return 0;
    SkinModifier::Skinned* s = mOwner->FindSkinned(mNode, false);
    return s->weights[std::size_t(s->vertices[std::size_t(vertex)].first + index)];
}

// ------------------------------------------------------------------ morph

bool MorphChannel::Resize(int count)
{
    if (count < 0 || count > MaxVertex) {
        HostCore::Get().Fault(Format("morph channel point count %d refused", count));
        return false;
    }
    // Old values are dropped, not kept: assign refills all three lists, so they stay equally long
    // and match pointCount.
    points.assign(std::size_t(count), Point3());
    deltas.assign(std::size_t(count), Point3());
    weights.assign(std::size_t(count), 0.0);
    pointCount = count;
    return true;
}

MorphModifier::MorphModifier() : Modifier(hostid::Morph, "morph")
{
    HostCore& core = HostCore::Get();
    for (MorphChannel& channel : mChannels) {
        // The parameter is added before the controller, which is attached to parameter 0 by
        // number.
        channel.weightBlock.Add("weight", kParamFloat, 0);
        channel.weightBlock.SetController(
            0, core.Make<KeyController>(hostid::FloatController, hostid::BezierFloat, KeyKind::BezFloat));
    }
}

MorphChannel* MorphModifier::GetChannel(int index)
{
    if (Dead("MorphModifier::GetChannel"))
        return nullptr;
    if (index < 0 || index >= ChannelCount) {
        HostCore::Get().Fault(Format("MorphModifier::GetChannel %d outside 0 to 99", index));
        return nullptr;
    }
    // The channel lives inside the modifier's own array, so the pointer stays the same between
    // calls and ends with the modifier.
    return &mChannels[index];
}

// ---------------------------------------------------------------- Physique

void PhysiqueVertex::SetNode(HostNode* bone)
{
    if (type != kPhysiqueRigid) {
        HostCore::Get().Fault(Format("Physique SetNode on blended vertex %d", vertex));
        return;
    }
    if (!LiveNode(bone, "Physique SetNode"))
        return;
    bones.assign(1, bone);
    weights.assign(1, 1.0f);
}

void PhysiqueVertex::AddWeightedNode(HostNode* bone, float weight, int initialise)
{
    if (type != kPhysiqueBlended) {
        HostCore::Get().Fault(Format("Physique AddWeightedNode on rigid vertex %d", vertex));
        return;
    }
    if (!LiveNode(bone, "Physique AddWeightedNode"))
        return;
    // Clearing waits until the type and node have passed, so a refused call leaves the list as it
    // was. Both lists are cleared and extended together to keep bone and weight paired by index.
    if (initialise) {
        bones.clear();
        weights.clear();
    }
    bones.push_back(bone);
    weights.push_back(weight);
}

// Asking again for a vertex number starts it anew: the earlier object is destroyed along with its
// bones, and pointers to it must no longer be used.
PhysiqueVertex* PhysiqueContext::SetVertexInterface(int vertex, int type)
{
    if (mOwner->IsDeleted() || vertex < 0 || vertex >= MaxVertex ||
        (type != kPhysiqueRigid && type != kPhysiqueBlended)) {
        HostCore::Get().Fault(Format("Physique SetVertexInterface refused: vertex %d, type %d", vertex, type));
        return nullptr;
    }
    // The host's options can name one vertex to refuse. That gives null without a fault, and
    // leaves any earlier object for the vertex in place.
    if (vertex == HostCore::Get().Options().refusePhysiqueVertex)
        return nullptr;
    std::unique_ptr<PhysiqueVertex>& slot = vertices[vertex];
    slot = std::make_unique<PhysiqueVertex>(vertex, type);
    return slot.get();
}

// Only marks the vertex; it stays in the map so that its bones and weights can still be read.
void PhysiqueContext::ReleaseVertexInterface(PhysiqueVertex* v)
{
    if (v)
        v->released = true;
}

PhysiqueContext* PhysiqueImportInterface::GetContextInterface(HostNode* node)
{
    if (mOwner->IsDeleted() || !LiveNode(node, "Physique GetContextInterface"))
        return nullptr;
    std::unique_ptr<PhysiqueContext>& slot = mOwner->contexts[node];
    if (!slot)
        slot = std::make_unique<PhysiqueContext>(mOwner, node);
    // A context is kept per node and reused with its vertices, so asking again after a release has
    // to reopen it.
    slot->released = false;
    return slot.get();
}

void PhysiqueImportInterface::ReleaseContextInterface(PhysiqueContext* context)
{
    if (context)
        context->released = true;
}

// Takes a null node and records it as none. The call is only written down with its arguments; no
// vertex or context changes.
void PhysiqueImportInterface::SetUp(const char* which, HostNode* node, HostTime t)
{
    HostCore& core = HostCore::Get();
    std::string call = Format("%s %s t=%d", which, node ? sbhost::Quote(node->GetName()).c_str() : "none", t);
    if (core.Tracing())
        core.Trace("Physique #%d set-up %s", mOwner->Serial(), call.c_str());
    mOwner->setUps.push_back(call);
}

void PhysiqueImportInterface::SetUpFirst(HostNode* node, HostTime t)
{
    SetUp("first", node, t);
}

void PhysiqueImportInterface::SetUpSecond(HostNode* node, HostTime t)
{
    SetUp("second", node, t);
}

PhysiqueModifier::PhysiqueModifier() : Modifier(hostid::Physique, "Physique") {}

HostInterface* PhysiqueModifier::GetInterface(unsigned long number)
{
    if (IsDeleted() || number != hostid::PhysiqueImportNumber)
        return nullptr;
    // Counted per successful request, to be set against importReleases: the two are equal when
    // each request was matched by a release.
    ++importInterfaces;
    return &mImport;
}

// Counts only the matching number and pointer together. It does not ask whether the modifier is
// deleted, so a late release still counts.
void PhysiqueModifier::ReleaseInterface(unsigned long number, HostInterface* interface)
{
    if (number == hostid::PhysiqueImportNumber && interface == &mImport)
        ++importReleases;
}

// Looks only at the object the node refers to directly. The superclass test must come before the
// cast, which checks nothing itself.
Modifier* FindNodeModifier(HostNode* node, const ClassId& classId)
{
    if (!node || node->IsDeleted())
        return nullptr;
    HostObject* object = node->GetObjectRef();
    if (!object || object->GetSuperClassId() != hostid::DerivedObject)
        return nullptr;
    DerivedObject* derived = static_cast<DerivedObject*>(object);
    for (const DerivedObject::Entry& entry : derived->Entries())
        if (entry.modifier->GetClassId() == classId)
            return entry.modifier;
    return nullptr;
}

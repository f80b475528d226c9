// The morph modifier of a new host node whose geometry has shapes: one
// channel per shape, and the channels' weight controllers for the shape
// animation.
#include "plugin/MoxMaxImport.h"

#include "geometry/ZuMoxGeometry.h"
#include "geometry/ZuMoxShape.h"
#include "plugin/MoxMaxHostHelpers.h"
#include "scene/ZuMoxNode.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Modifiers.h"

namespace moxsdk_2005_08_beta1 {

namespace {

const float kChannelUpper = 100.0f;

// The cast yields null both for a missing modifier and for one of another class, so callers need a
// single null test.
MorphModifier* MorphOf(HostNode* hostNode)
{
    return dynamic_cast<MorphModifier*>(FindMorpherModifier(hostNode));
}

}  // namespace

// Wraps the object already on the host node, so that object must be set before the call. Returns
// the derived object now on the node, or null with the node unchanged.
HostObject* MoxMaxImport::CreateMorphModifier(ZuMoxNode* node, HostNode* hostNode)
{
    HostObject* object = hostNode ? hostNode->GetObjectRef() : nullptr;
    ZuMoxGeometry* geometry = node ? node->GetGeometry() : nullptr;
    if (!object || !geometry || geometry->GetShapeCount() == 0)
        return nullptr;
    // Asked first: a host without the class leaves the node's object alone.
    auto* morph = dynamic_cast<MorphModifier*>(m_importInterface->CreateInstance(hostid::Modifier, hostid::Morph));
    if (!morph)
        return nullptr;
    DerivedObject* derived = CreateDerivedObject();
    derived->ReferenceObject(object);
    hostNode->SetObjectRef(derived);
    // Every channel is reset first, so those without a shape stay out of use and are skipped when
    // ranks are counted.
    for (int i = 0; i < MorphModifier::ChannelCount; ++i) {
        MorphChannel* channel = morph->GetChannel(i);
        if (!channel)
            continue;
        channel->owner = morph;
        channel->inUse = 0;
        channel->lower = 0.0f;
        channel->upper = kChannelUpper;
    }
    // Shapes past the channels get none.
    int shapes = geometry->GetShapeCount();
    if (shapes > MorphModifier::ChannelCount)
        shapes = MorphModifier::ChannelCount;
    for (int i = 0; i < shapes; ++i) {
        MorphChannel* channel = morph->GetChannel(i);
        ZuMoxShape* shape = geometry->GetShape(i);
        if (!channel)
            continue;
        int count = shape ? shape->GetControlPointsCount() : 0;
        channel->secondFlag = 1;
        // A failed resize falls back to an empty channel. The count is then read back from the
        // channel, so the copy below stays within the points it really holds.
        if (!channel->Resize(count))
            channel->Resize(0);
        count = channel->pointCount;
        // An empty or null shape keeps its channel but leaves it out of use. Shapes of 8, 0 and 8
        // points put channels 0 and 2 in use, with ranks 0 and 1.
        channel->inUse = count > 0 ? 1 : 0;
        const ZugeTVector* points = shape ? shape->GetControlPoints() : nullptr;
        for (int p = 0; p < count; ++p) {
            channel->points[std::size_t(p)] = Point3(float(points[p][0]), float(points[p][1]), float(points[p][2]));
            channel->weights[std::size_t(p)] = 1.0;
        }
        channel->name = geometry->GetShapeName(i);
    }
    derived->AddModifier(morph, nullptr, 0);
    return derived;
}

// Here n counts channels in use, not channel indices: with channels 0, 2 and 5 in use, n = 1 gives
// the controller of channel 2.
Controller* GetMorphChannelController(HostNode* hostNode, int n)
{
    MorphModifier* morph = MorphOf(hostNode);
    if (!morph || n < 0)
        return nullptr;
    int rank = 0;
    for (int i = 0; i < MorphModifier::ChannelCount; ++i) {
        MorphChannel* channel = morph->GetChannel(i);
        if (!channel || !channel->inUse)
            continue;
        // A channel that fails this test still takes up a rank, so asking for it gives null and
        // not the next channel's controller.
        if (channel->weightBlock.ParameterTest(0) == 0) {
            Controller* controller = channel->weightBlock.GetController(0);
            if (rank == n)
                return controller;
        }
        ++rank;
    }
    return nullptr;
}

// Turns a channel index into the rank GetMorphChannelController expects. With channels 0, 2 and 5
// in use, channel 5 gives 2 and channel 3 gives -1.
int GetMorphChannelRank(HostNode* hostNode, int channel)
{
    MorphModifier* morph = MorphOf(hostNode);
    if (!morph || channel < 0 || channel >= MorphModifier::ChannelCount || morph->IsDeleted() ||
        !morph->Channel(channel).inUse)
        return -1;
    int rank = 0;
    for (int i = 0; i < channel; ++i)
        rank += morph->Channel(i).inUse ? 1 : 0;
    return rank;
}

bool IsMorphModifierAvailable()
{
    Interface* main = GetCOREInterface();
    return main && main->GetClassDirectory().FindClassEntry(hostid::Modifier, hostid::Morph) != nullptr;
}

}  // namespace moxsdk_2005_08_beta1

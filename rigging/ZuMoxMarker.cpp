/*
 * Implements a marker whose look, size, color, label switch and pivot live in a property holder,
 * while occlusion and the two IK reach values live only in curves of the node's takes. The
 * marker's type decides which of these channels exist: one for an optical marker, two for an IK
 * effector, none otherwise. Adding, removing and reading channels all consult the stored type, so
 * it must agree with what the takes contain, and SetType detaches and attaches again around a
 * change. Each marker made also enters its functions in a shared record for scene code.
 */
#include "rigging/ZuMoxMarker.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "objects/ZuDataType.h"
#include "rigging/ZuMoxAttributeChannels.h"
#include "scene/ZuMoxSceneKinds.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

using namespace ZuMoxAttributeChannels;

const char kOcclusion[] = "Occlusion";
const char kIKReachTranslation[] = "IK Reach Translation";
const char kIKReachRotation[] = "IK Reach Rotation";

// Indexed by the value of the look, so the order must follow ELook.
const char* const kLookTexts[] = {"Cube", "Hard Cross", "Light Cross", "Sphere"};

// The channels of a type, in the order they are added.
struct TypeChannels
{
    // A null second name ends the list early, as for the optical marker, which has one channel.
    const char* mNames[2];
    int mLayerType;
};

// Null means that the type has no channels of its own. The tables are static, so the pointer stays
// good after the return.
const TypeChannels* ChannelsOf(int type)
{
    static const TypeChannels kOptical = {{kOcclusion, nullptr}, 0};
    static const TypeChannels kIKEffector = {{kIKReachTranslation, kIKReachRotation}, 1};
    switch (type) {
    case ZuMoxMarker::eOptical:
        return &kOptical;
    case ZuMoxMarker::eIKEffector:
        return &kIKEffector;
    default:
        return nullptr;
    }
}

// Lets scene code ask for the type through a function pointer. The cast is unchecked, so the
// attribute must be a marker.
int MarkerTypeOf(const ZuMoxNodeAttribute* marker)
{
    return static_cast<const ZuMoxMarker*>(marker)->GetType();
}

ZuMoxNodeAttribute* CreateMarker(ZuMoxSdkManager* manager)
{
    return manager->CreateMarker();
}

void CopyMarker(ZuMoxNodeAttribute* to, const ZuMoxNodeAttribute* from)
{
    static_cast<ZuMoxMarker*>(to)->Copy(*static_cast<const ZuMoxMarker*>(from));
}

// Written again by every marker made: a test may have cleared the record.
void MakeKindKnown()
{
    ZuMoxSceneLaterKinds& kinds = GetSceneLaterKinds();
    kinds.mMarkerType = &MarkerTypeOf;
    kinds.mAttributes[ZuMoxNodeAttribute::eMarker] = {&CreateMarker, &CopyMarker};
}

} // namespace

ZuMoxMarkerProperties::ZuMoxMarkerProperties()
{
    m_look.Declare("Look", this, nullptr, nullptr);
    m_size.Declare("Size", this, nullptr, nullptr);
    m_color.Declare("Color", this, nullptr, nullptr);
    m_showLabel.Declare("ShowLabel", this, nullptr, nullptr);
    m_ikPivot.Declare("IKPivot", this, nullptr, nullptr);
    m_look.SetType(ZuPropertyEnum);
    // The look is shown by text: 0 to 3 give the four names, other values give null.
    m_look.SetEnumTextCallback(&ZuMoxMarkerProperties::LookText);
}

const char* ZuMoxMarkerProperties::LookText(int value) const
{
    return value >= 0 && value < int(sizeof kLookTexts / sizeof kLookTexts[0]) ? kLookTexts[value] : nullptr;
}

// The type is set before Reset and does not depend on the holder, which may be null when memory
// ran out.
ZuMoxMarker::ZuMoxMarker(ZuMoxSdkManager* manager)
    : ZuMoxNodeAttribute(manager), m_type(eStandard), m_holder(new (std::nothrow) ZuMoxMarkerProperties())
{
    MakeKindKnown();
    Reset();
}

ZuMoxMarker::~ZuMoxMarker()
{
    if (m_holder)
        m_holder->Destroy();
}

void ZuMoxMarker::AddTakeChannels(ZuMoxTakeNode* take)
{
    ZuMoxNodeAttribute::AddTakeChannels(take);
    // A missing take or root, or a type without channels, ends the work after the base class has
    // done its part.
    ZuFCurveNode* root = take ? take->GetRootCurveNode() : nullptr;
    const TypeChannels* channels = ChannelsOf(m_type);
    if (!root || !channels)
        return;
    for (const char* name : channels->mNames) {
        if (!name)
            break;
        // A channel is made new without a search for one already there, so the channels of an
        // earlier call must have been removed from the take first.
        ZuFCurveNode* channel = ZuFCurveNode::Create(name, FindDataType(name), channels->mLayerType, 0);
        ZuFCurve* curve = channel ? ZuFCurve::Create() : nullptr;
        // A channel without a curve is discarded, and the loop goes on to the next name.
        if (!curve) {
            ZuFCurveNode::Destroy(channel);
            continue;
        }
        channel->SetFCurve(curve, true);
        SetCurveLook(curve, 0.0f, 0.75f, 0.0f, 0.0f);
        // The channel joins the root last, complete with its curve, so the take does not see a
        // half-built one.
        root->Add(channel);
    }
}

void ZuMoxMarker::RemoveTakeChannels(ZuMoxTakeNode* take)
{
    ZuFCurveNode* root = take ? take->GetRootCurveNode() : nullptr;
    const TypeChannels* channels = ChannelsOf(m_type);
    // Channels are found by data type here, not by name, and the current type picks them. With a
    // type other than the one they were added under, the search would look for the wrong channels
    // and leave the old ones in the take.
    for (int i = 0; root && channels && i < 2 && channels->mNames[i]; ++i)
        if (ZuDataType* dataType = FindDataType(channels->mNames[i]))
            RemoveNode(take, root->FindDataType(dataType));
    ZuMoxNodeAttribute::RemoveTakeChannels(take);
}

void ZuMoxMarker::FillPropertyList(ZuArrayTemplate<ZuProperty*>& list)
{
    AppendProperties(m_holder, list);
}

ZuString ZuMoxMarker::GetTypeName() const
{
    // The name depends on the type, while GetTypeNames gives the same list for every marker.
    switch (m_type) {
    case eOptical:
        return ZuString("OpticalMarker");
    case eIKEffector:
        return ZuString("IKEffector");
    case eFKEffector:
        return ZuString("FKEffector");
    default:
        return ZuString("Marker");
    }
}

ZuStringList ZuMoxMarker::GetTypeNames() const
{
    return MakeTypeNames({"Marker"});
}

void ZuMoxMarker::SetType(int type)
{
    // Setting the same type again returns early, which leaves the channels and the values in their
    // curves alone.
    if (type == m_type)
        return;
    // The channels follow the stored type: the old ones go before it
    // changes, the new ones come after.
    ZuMoxTakeNodeContainer* node = GetNode();
    // The node is kept in a local variable because it is needed again after the marker has left
    // it. Going from eOptical to eIKEffector, the disconnect takes Occlusion away and the connect
    // adds the two IK reach channels. A marker without a node only stores the type.
    if (node)
        DisconnectFromNode();
    m_type = type;
    if (node)
        ConnectToNode(node);
}

void ZuMoxMarker::SetLook(ELook look)
{
    if (m_holder)
        m_holder->m_look.SetSilently(look);
}

ZuMoxMarker::ELook ZuMoxMarker::GetLook() const
{
    // The fallbacks of the getters for a missing holder are the values Reset writes; change both
    // together.
    return m_holder ? m_holder->m_look.GetCache() : eCube;
}

void ZuMoxMarker::SetSize(double size)
{
    if (m_holder)
        m_holder->m_size.SetSilently(size);
}

double ZuMoxMarker::GetSize() const
{
    return m_holder ? m_holder->m_size.GetCache() : 100.0;
}

void ZuMoxMarker::SetShowLabel(bool show)
{
    if (m_holder)
        m_holder->m_showLabel.SetSilently(show);
}

bool ZuMoxMarker::GetShowLabel() const
{
    return m_holder && m_holder->m_showLabel.GetCache();
}

void ZuMoxMarker::SetColor(ZugeRGBVector color)
{
    if (m_holder)
        m_holder->m_color.SetSilently(color);
}

ZugeRGBVector ZuMoxMarker::GetColor() const
{
    if (!m_holder)
        return ZugeRGBVector(1.0, 0.0, 0.0, 1.0);
    const ZugeRGBVector& stored = m_holder->m_color.GetCache();
    // Alpha is always answered as 1: a color stored as 0.2, 0.4, 0.6, 0.5 comes back as 0.2, 0.4,
    // 0.6, 1.
    return ZugeRGBVector(stored[0], stored[1], stored[2], 1.0);
}

void ZuMoxMarker::GetColor(ZugeRGBVector& color) const
{
    color = GetColor();
}

void ZuMoxMarker::SetIKPivot(const ZugeTVector& pivot)
{
    if (m_holder)
        m_holder->m_ikPivot.SetSilently(pivot);
}

ZugeTVector ZuMoxMarker::GetIKPivot() const
{
    if (!m_holder)
        return ZugeTVector(0.0, 0.0, 0.0, 1.0);
    const ZugeTVector& stored = m_holder->m_ikPivot.GetCache();
    // The fourth component is fixed at 1 as well, whatever was stored.
    return ZugeTVector(stored[0], stored[1], stored[2], 1.0);
}

ZuFCurve* ZuMoxMarker::DefaultCurve(int type, ZuFCurve* (ZuMoxTakeNode::*channel)()) const
{
    // The type is tested before the take is asked, so an optical marker never yields an IK reach
    // curve, nor an IK effector an occlusion curve.
    return m_type == type ? ZuMoxAttributeChannels::DefaultCurve(*this, channel) : nullptr;
}

double ZuMoxMarker::GetDefaultOcclusion() const
{
    // There is no property behind this value, unlike a light's: with another type or without a
    // curve the answer is 0.
    return ValueOr(DefaultCurve(eOptical, &ZuMoxTakeNode::GetOcclusion), 0.0);
}

void ZuMoxMarker::SetDefaultOcclusion(double value)
{
    // Without a curve the value has nowhere to go and is not kept for a later attach. The same
    // holds for the two IK reach setters.
    WriteDefault(DefaultCurve(eOptical, &ZuMoxTakeNode::GetOcclusion), value);
}

double ZuMoxMarker::GetDefaultIKReachTranslation() const
{
    return ValueOr(DefaultCurve(eIKEffector, &ZuMoxTakeNode::GetIKReachTranslation), 0.0);
}

void ZuMoxMarker::SetDefaultIKReachTranslation(double value)
{
    WriteDefault(DefaultCurve(eIKEffector, &ZuMoxTakeNode::GetIKReachTranslation), value);
}

double ZuMoxMarker::GetDefaultIKReachRotation() const
{
    return ValueOr(DefaultCurve(eIKEffector, &ZuMoxTakeNode::GetIKReachRotation), 0.0);
}

void ZuMoxMarker::SetDefaultIKReachRotation(double value)
{
    WriteDefault(DefaultCurve(eIKEffector, &ZuMoxTakeNode::GetIKReachRotation), value);
}

// Look, size, color, label and pivot are written through the setters, which skip a missing holder.
void ZuMoxMarker::Reset()
{
    m_type = eStandard;
    SetLook(eCube);
    SetSize(100.0);
    SetColor(ZugeRGBVector(1.0, 0.0, 0.0, 1.0));
    SetShowLabel(false);
    SetIKPivot(ZugeTVector(0.0, 0.0, 0.0, 1.0));
}

ZuMoxMarker& ZuMoxMarker::Copy(const ZuMoxMarker& other)
{
    if (&other == this)
        return *this;
    m_type = other.m_type;
    // Reading through the getters means that a source without a holder copies as a red cube of
    // size 100 without label.
    SetLook(other.GetLook());
    SetSize(other.GetSize());
    SetColor(other.GetColor());
    SetShowLabel(other.GetShowLabel());
    return *this;
}

} // namespace moxsdk_2005_08_beta1

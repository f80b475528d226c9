/*
 * Holds the limits of one node: an axis record with switches and vectors for each kind, and beside
 * them the active switches and the axis length. These are plain members, except that the rotation
 * switch is written through to a property of the node, so later changes to it have to go through
 * SetRotationActive to keep the two in step.
 */
#include "scene/ZuMoxNodeLimits.h"

#include "scene/ZuMoxNode.h"

namespace moxsdk_2005_08_beta1 {

ZuMoxAxisLimits::ZuMoxAxisLimits() : m_minActive{}, m_maxActive{}
{
}

void ZuMoxAxisLimits::SetMinActive(bool x, bool y, bool z)
{
    m_minActive[0] = x;
    m_minActive[1] = y;
    m_minActive[2] = z;
}

void ZuMoxAxisLimits::GetMinActive(bool& x, bool& y, bool& z) const
{
    x = m_minActive[0];
    y = m_minActive[1];
    z = m_minActive[2];
}

void ZuMoxAxisLimits::SetMaxActive(bool x, bool y, bool z)
{
    m_maxActive[0] = x;
    m_maxActive[1] = y;
    m_maxActive[2] = z;
}

void ZuMoxAxisLimits::GetMaxActive(bool& x, bool& y, bool& z) const
{
    x = m_maxActive[0];
    y = m_maxActive[1];
    z = m_maxActive[2];
}

bool ZuMoxAxisLimits::IsAnyActive() const
{
    for (int i = 0; i < 3; ++i)
        if (m_minActive[i] || m_maxActive[i])
            return true;
    return false;
}

// Switches must match exactly, vectors within a tolerance, so equality is not transitive: of the x
// values 0, 0.8e-6 and 1.6e-6 neighbours are equal, but the first and last are not.
bool ZuMoxAxisLimits::operator==(const ZuMoxAxisLimits& other) const
{
    for (int i = 0; i < 3; ++i)
        if (m_minActive[i] != other.m_minActive[i] || m_maxActive[i] != other.m_maxActive[i])
            return false;
    // Vector equality is within 1e-6.
    return m_min == other.m_min && m_max == other.m_max;
}

ZuMoxNodeLimits::ZuMoxNodeLimits(ZuMoxNode* node) : ZuMoxNodeLimits(node, LeavePropertyTag())
{
    // The delegated constructor has already set m_node and turned the switch off; the property is
    // brought to the same state.
    if (m_node)
        m_node->SetRotationActiveProperty(false);
}

ZuMoxNodeLimits::ZuMoxNodeLimits(ZuMoxNode* node, LeavePropertyTag)
    : m_node(node), m_translationActive(false), m_rotationActive(false), m_scalingActive(false)
{
}

void ZuMoxNodeLimits::SetRotationActive(bool active)
{
    m_rotationActive = active;
    if (m_node)
        m_node->SetRotationActiveProperty(active);
}

bool ZuMoxNodeLimits::GetActive(int kind) const
{
    switch (kind) {
    case eTranslation:
        return m_translationActive;
    case eRotation:
        return m_rotationActive;
    case eScaling:
        return m_scalingActive;
    default:
        return false;
    }
}

ZuMoxAxisLimits* ZuMoxNodeLimits::GetLimits(int kind)
{
    // The cast to const picks the other overload; without it the function would call itself
    // endlessly.
    return const_cast<ZuMoxAxisLimits*>(static_cast<const ZuMoxNodeLimits*>(this)->GetLimits(kind));
}

const ZuMoxAxisLimits* ZuMoxNodeLimits::GetLimits(int kind) const
{
    switch (kind) {
    case eTranslation:
        return &m_translation;
    case eRotation:
        return &m_rotation;
    case eScaling:
        return &m_scaling;
    default:
        return nullptr;
    }
}

void ZuMoxNodeLimits::CopyFrom(const ZuMoxNodeLimits& other)
{
    if (&other == this)
        return;
    m_translation = other.m_translation;
    m_rotation = other.m_rotation;
    m_scaling = other.m_scaling;
    m_translationActive = other.m_translationActive;
    m_scalingActive = other.m_scalingActive;
    m_axisLength = other.m_axisLength;
    // Through the setter, so that this node's own property follows; m_node is not copied.
    SetRotationActive(other.m_rotationActive);
}

} // namespace moxsdk_2005_08_beta1

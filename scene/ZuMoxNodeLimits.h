#pragma once

#include "base/ZugeTVector.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxNode;

// The limits of one kind (translation, rotation or scaling): per axis a
// minimum and a maximum switch, and the two vectors.
class ZuMoxAxisLimits
{
public:
    ZuMoxAxisLimits();

    void SetMinActive(bool x, bool y, bool z);
    void GetMinActive(bool& x, bool& y, bool& z) const;
    void SetMaxActive(bool x, bool y, bool z);
    void GetMaxActive(bool& x, bool& y, bool& z) const;
    // Any of the six switches on.
    bool IsAnyActive() const;
    void SetMin(const ZugeTVector& min) { m_min = min; }
    ZugeTVector GetMin() const { return m_min; }
    void SetMax(const ZugeTVector& max) { m_max = max; }
    ZugeTVector GetMax() const { return m_max; }

    bool operator==(const ZuMoxAxisLimits& other) const;

private:
    bool m_minActive[3];
    bool m_maxActive[3];
    ZugeTVector m_min;
    ZugeTVector m_max;
};

// The working copy of a node's limit properties, one block per node. Only
// the rotation switch reaches a property at once ("RotationActive"); the
// node copies the rest between block and properties around file input and
// output.
class ZuMoxNodeLimits
{
public:
    enum EKind : int
    {
        eTranslation = 0,
        eRotation = 1,
        eScaling = 2,
    };

    // With a node, its "RotationActive" becomes false.
    explicit ZuMoxNodeLimits(ZuMoxNode* node);
    // The limits a node makes when first asked for: its "RotationActive"
    // stays as it is.
    struct LeavePropertyTag
    {
    };
    ZuMoxNodeLimits(ZuMoxNode* node, LeavePropertyTag);

    void SetTranslationActive(bool active) { m_translationActive = active; }
    bool GetTranslationActive() const { return m_translationActive; }
    // Also the node's "RotationActive".
    void SetRotationActive(bool active);
    bool GetRotationActive() const { return m_rotationActive; }
    void SetScalingActive(bool active) { m_scalingActive = active; }
    bool GetScalingActive() const { return m_scalingActive; }
    // By kind; false outside 0 to 2.
    bool GetActive(int kind) const;
    // The length of the bone along the limit frame's x axis; 1.0 fresh.
    void SetAxisLength(double length) { m_axisLength = length; }
    double GetAxisLength() const { return m_axisLength; }

    ZuMoxNode* GetNode() const { return m_node; }
    ZuMoxAxisLimits& GetTranslationLimits() { return m_translation; }
    ZuMoxAxisLimits& GetRotationLimits() { return m_rotation; }
    ZuMoxAxisLimits& GetScalingLimits() { return m_scaling; }
    const ZuMoxAxisLimits& GetTranslationLimits() const { return m_translation; }
    const ZuMoxAxisLimits& GetRotationLimits() const { return m_rotation; }
    const ZuMoxAxisLimits& GetScalingLimits() const { return m_scaling; }
    // By kind; null outside 0 to 2.
    ZuMoxAxisLimits* GetLimits(int kind);
    const ZuMoxAxisLimits* GetLimits(int kind) const;

    // The records and the switches of the other; the node stays, and its
    // "RotationActive" follows the switch.
    void CopyFrom(const ZuMoxNodeLimits& other);
    ZuMoxNodeLimits& operator=(const ZuMoxNodeLimits& other)
    {
        CopyFrom(other);
        return *this;
    }
    ZuMoxNodeLimits(const ZuMoxNodeLimits&) = delete;

private:
    ZuMoxAxisLimits m_translation;
    ZuMoxAxisLimits m_rotation;
    ZuMoxAxisLimits m_scaling;
    ZuMoxNode* m_node;
    bool m_translationActive;
    bool m_rotationActive;
    bool m_scalingActive;
    double m_axisLength = 1.0;
};

} // namespace moxsdk_2005_08_beta1

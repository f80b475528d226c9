#pragma once

#include "base/ZugeRGBVector.h"
#include "base/ZugeTVector.h"
#include "objects/ZuObject.h"
#include "objects/ZuPropertyTemplate.h"
#include "scene/ZuMoxNodeAttribute.h"

class ZuFCurve;

namespace moxsdk_2005_08_beta1 {

class ZuMoxMarkerProperties;

// A marker: a plain one, an optical marker of a capture set, or an IK or
// FK effector of a rig. Its type decides which channels the node's takes
// carry; those channels are bound to no property and are found by their
// data types.
class ZuMoxMarker : public ZuMoxNodeAttribute
{
public:
    enum EMarkerType : int
    {
        eStandard = 0,
        eOptical = 1,
        eIKEffector = 2,
        eFKEffector = 3,
    };

    enum ELook : int
    {
        eCube = 0,
        eHardCross = 1,
        eLightCross = 2,
        eSphere = 3,
    };

    explicit ZuMoxMarker(ZuMoxSdkManager* manager);
    ~ZuMoxMarker() override;

    int GetAttributeType() const override { return eMarker; }
    // "Occlusion" for optical markers, the two IK reach channels for IK
    // effectors, each appended to the take's root.
    void AddTakeChannels(ZuMoxTakeNode* take) override;
    void RemoveTakeChannels(ZuMoxTakeNode* take) override;
    // Every property of the holder in order, those added to it later too.
    void FillPropertyList(ZuArrayTemplate<ZuProperty*>& list) override;
    // "Marker", "OpticalMarker", "IKEffector", "FKEffector"; "Marker" for
    // any other type.
    ZuString GetTypeName() const override;
    ZuStringList GetTypeNames() const override;

    // An attached marker leaves its node and comes back with the channels
    // of the new type in every take.
    void SetType(int type);
    int GetType() const { return m_type; }

    void SetLook(ELook look);
    ELook GetLook() const;
    void SetSize(double size);
    double GetSize() const;
    void SetShowLabel(bool show);
    bool GetShowLabel() const;
    // Red, green and blue, unclamped; the getters clamp, with alpha 1.
    void SetColor(ZugeRGBVector color);
    ZugeRGBVector GetColor() const;
    void GetColor(ZugeRGBVector& color) const;
    void SetIKPivot(const ZugeTVector& pivot);
    // w is 1.
    ZugeTVector GetIKPivot() const;

    // Take 0's curves of the type's channels: 0.0 from the getters and
    // nothing written for other types, a detached marker or a take 0
    // without the channel.
    double GetDefaultOcclusion() const;
    void SetDefaultOcclusion(double value);
    double GetDefaultIKReachTranslation() const;
    void SetDefaultIKReachTranslation(double value);
    double GetDefaultIKReachRotation() const;
    void SetDefaultIKReachRotation(double value);

    // Null only when memory ran out at construction.
    ZuMoxMarkerProperties* GetProperties() const { return m_holder; }

    // The defaults; the node's channels stay as they are.
    void Reset();
    // Type (stored as it is, channels untouched), look, size, the other's
    // clamped colour and the label switch; the pivot stays.
    ZuMoxMarker& Copy(const ZuMoxMarker& other);

private:
    ZuFCurve* DefaultCurve(int type, ZuFCurve* (ZuMoxTakeNode::*channel)()) const;

    int m_type;
    ZuMoxMarkerProperties* m_holder;
};

// The properties of a marker, in the order of its lists and file blocks.
class ZuMoxMarkerProperties : public ZuObject
{
public:
    ZU_CLASS(ZuMoxMarkerProperties, ZuObject)

    ZuMoxMarkerProperties();

    // "Cube", "Hard Cross", "Light Cross", "Sphere"; null past the last.
    const char* LookText(int value) const;

    ZuPropertyTemplate<ZuMoxMarker::ELook> m_look;
    ZuPropertyTemplate<double> m_size;
    ZuPropertyTemplate<ZugeRGBVector> m_color;
    ZuPropertyTemplate<bool> m_showLabel;
    ZuPropertyTemplate<ZugeTVector> m_ikPivot;

protected:
    ~ZuMoxMarkerProperties() override = default;
};

} // namespace moxsdk_2005_08_beta1

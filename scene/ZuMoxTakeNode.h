#pragma once

#include "base/ZuError.h"
#include "base/ZuString.h"
#include "base/ZuTime.h"

class ZuDataType;
class ZuFCurve;
class ZuFCurveNode;
class ZugeTVector;

namespace moxsdk_2005_08_beta1 {

class ZuMoxCustomProperty;
class ZuMoxGeometry;
class ZuMoxObject;
class ZuMoxTakeNodeContainer;

// One take of an object: a name and the tree of its channels below a root
// node "Defaults". The take owns the tree; a copy owns a deep copy of it,
// curves and keys included.
//
// Lookups walk steps below the root: each step is one name, searched depth
// first without regard to case, "T", "R" and "S" also matching the local
// transform channels by data type. A lookup that finds no curve sets error
// code 0 ("Curve not found"); one that finds it leaves the error alone.
class ZuMoxTakeNode
{
public:
    enum EError
    {
        eCurveNotFound = 0,
    };

    explicit ZuMoxTakeNode(const char* name);
    ZuMoxTakeNode(const ZuMoxTakeNode& other);
    ZuMoxTakeNode& operator=(const ZuMoxTakeNode&) = delete;
    ~ZuMoxTakeNode();

    void SetName(const char* name);
    const char* GetName() const { return m_name; }
    // Null only when memory ran out as the take was made.
    ZuFCurveNode* GetRootCurveNode() const { return Root(); }
    // The channels below the root are made by the container when something
    // first asks for the tree (ZuMoxTakeNodeContainer::FillDeferredTakeNode).
    void DeferFill(ZuMoxTakeNodeContainer* container) { m_filler = container; }
    bool IsFillDeferred() const { return m_filler != nullptr; }
    ZuError& GetError() { return m_error; }
    int GetErrorCode() const { return m_error.GetCode(); }
    const char* GetErrorText() const { return m_error.GetText(); }
    // Widens the interval by the keys of the whole tree; false without keys.
    bool GetAnimationInterval(ZuTime* start, ZuTime* stop) const;

    // Null steps are passed over; the curve of the node reached.
    ZuFCurve* GetCurve(const char* a, const char* b = nullptr, const char* c = nullptr);
    // The last step is the first descendant of that data type.
    ZuFCurve* GetCurveByDataType(const char* a, const char* b, const ZuDataType* dataType);
    bool HasKeys(const char* a, const char* b = nullptr, const char* c = nullptr);
    bool HasKeysByDataType(const char* a, const char* b, const ZuDataType* dataType);
    // Component of the property's channel: the channel's own curve for
    // component 0 of a channel without children, else child i's curve.
    ZuFCurve* GetPropertyCurve(const ZuMoxCustomProperty* handle, int component);
    // The curve of a shape of the geometry in this take, found by the
    // geometry, which keeps the error of its own lookup. Defined with the
    // geometry.
    ZuFCurve* GetShapeChannel(ZuMoxGeometry* geometry, int shapeIndex);

    // The channel of a property: the root's direct child of the whole name,
    // compared as channel names compare. With mapLocal, "Lcl Translation",
    // "Lcl Rotation" and "Lcl Scaling" are the "T", "R" and "S" of the
    // root's "Transform". A name that is "Transform" itself has no channel:
    // a user property must never take the transform animation.
    ZuFCurveNode* FindPropertyChannel(const char* propertyName, bool mapLocal = true) const;
    static bool IsTransformChannelName(const char* name);
    // "T", "R" or "S" for the local transform property names, else null.
    static const char* GetLocalTransformStep(const char* propertyName);
    // Destroys a node with everything below it; the caller takes it out of
    // its parent first.
    static void DestroyTree(ZuFCurveNode* node);

    // Channels of the objects of the scene, by their fixed paths.
#define ZU_TAKE_XYZ(Name, Channel)                                                                              \
    ZuFCurve* Get##Name##X() { return GetCurve(Channel, "X"); }                                                 \
    ZuFCurve* Get##Name##Y() { return GetCurve(Channel, "Y"); }                                                 \
    ZuFCurve* Get##Name##Z() { return GetCurve(Channel, "Z"); }
#define ZU_TAKE_TRANSFORM(Part)                                                                                 \
    ZuFCurve* GetTransform##Part##X() { return GetCurve("Transform", #Part, "X"); }                             \
    ZuFCurve* GetTransform##Part##Y() { return GetCurve("Transform", #Part, "Y"); }                             \
    ZuFCurve* GetTransform##Part##Z() { return GetCurve("Transform", #Part, "Z"); }
#define ZU_TAKE_ONE(Name, Channel)                                                                              \
    ZuFCurve* Get##Name() { return GetCurve(Channel); }
#define ZU_TAKE_TYPED(Name, TypeName)                                                                           \
    ZuFCurve* Get##Name() { return GetCurveByTypeName(TypeName); }

    ZU_TAKE_TRANSFORM(T)
    ZU_TAKE_TRANSFORM(R)
    ZU_TAKE_TRANSFORM(S)
    ZU_TAKE_TYPED(Visibility, "Visibility")
    // Lights.
    ZU_TAKE_XYZ(Color, "Color")
    ZU_TAKE_ONE(Intensity, "Intensity")
    ZU_TAKE_ONE(ConeAngle, "Cone angle")
    ZU_TAKE_ONE(Fog, "Fog")
    // Cameras and camera switchers.
    ZU_TAKE_ONE(FieldOfView, "FieldOfView")
    ZU_TAKE_ONE(FieldOfViewX, "FieldOfViewX")
    ZU_TAKE_ONE(FieldOfViewY, "FieldOfViewY")
    ZU_TAKE_ONE(OpticalCenterX, "OpticalCenterX")
    ZU_TAKE_ONE(OpticalCenterY, "OpticalCenterY")
    ZU_TAKE_ONE(Roll, "Roll")
    ZU_TAKE_ONE(TurnTable, "TurnTable")
    ZU_TAKE_XYZ(BackgroundColor, "BackgroundColor")
    ZU_TAKE_ONE(CameraIndex, "Camera Index")
    // Markers.
    ZU_TAKE_TYPED(Occlusion, "Occlusion")
    ZU_TAKE_TYPED(IKReachTranslation, "IK Reach Translation")
    ZU_TAKE_TYPED(IKReachRotation, "IK Reach Rotation")
    // Textures and constraints.
    ZU_TAKE_XYZ(Translation, "Translation")
    ZU_TAKE_XYZ(Rotation, "Rotation")
    ZU_TAKE_XYZ(Scaling, "Scaling")
    ZU_TAKE_ONE(Alpha, "Alpha")
    // Materials.
    ZU_TAKE_XYZ(Emissive, "Emissive")
    ZU_TAKE_XYZ(Ambient, "Ambient")
    ZU_TAKE_XYZ(Diffuse, "Diffuse")
    ZU_TAKE_XYZ(Specular, "Specular")
    ZU_TAKE_ONE(Opacity, "Opacity")
    ZU_TAKE_ONE(Reflectivity, "Reflectivity")
    ZU_TAKE_ONE(Shininess, "Shininess")
    // Constraints.
    ZU_TAKE_XYZ(RotationOffset, "RotationOffset")
    ZU_TAKE_XYZ(WorldUpVector, "WorldUpVector")
    ZU_TAKE_XYZ(AimVector, "AimVector")
    ZU_TAKE_XYZ(UpVector, "UpVector")
    ZU_TAKE_ONE(Weight, "Weight")
    ZU_TAKE_ONE(Twist, "Twist")
    ZU_TAKE_XYZ(PoleVector, "PoleVector")

#undef ZU_TAKE_XYZ
#undef ZU_TAKE_TRANSFORM
#undef ZU_TAKE_ONE
#undef ZU_TAKE_TYPED

    // Per-source channels of a constraint, named after the source's initial
    // name without its own prefix: "<source>.Weight", "<source>.Offset T"
    // and "<source>.Offset R" with "X", "Y", "Z".
    ZuFCurve* GetConstraintWeight(const ZuMoxObject* source) { return GetConstraintCurve(source, ".Weight", nullptr); }
#define ZU_TAKE_SOURCE_XYZ(Name, Suffix)                                                                        \
    ZuFCurve* Get##Name##X(const ZuMoxObject* source) { return GetConstraintCurve(source, Suffix, "X"); }       \
    ZuFCurve* Get##Name##Y(const ZuMoxObject* source) { return GetConstraintCurve(source, Suffix, "Y"); }       \
    ZuFCurve* Get##Name##Z(const ZuMoxObject* source) { return GetConstraintCurve(source, Suffix, "Z"); }
    ZU_TAKE_SOURCE_XYZ(ConstraintOffsetT, ".Offset T")
    ZU_TAKE_SOURCE_XYZ(ConstraintOffsetR, ".Offset R")
#undef ZU_TAKE_SOURCE_XYZ

    // Rotates the translation channel about the origin by Euler XYZ angles
    // in degrees: the defaults, and at every key time of the three curves a
    // cubic key of each. False, and nothing changed, when a translation
    // curve is missing or memory runs out.
    bool RotateTranslationCurves(const ZugeTVector& angles);

private:
    ZuFCurveNode* Root() const
    {
        if (m_filler)
            Fill();
        return m_root;
    }
    void Fill() const;
    ZuFCurve* Found(ZuFCurve* curve);
    ZuFCurveNode* Walk(const char* a, const char* b) const;
    ZuFCurve* GetCurveByTypeName(const char* typeName);
    ZuFCurve* GetConstraintCurve(const ZuMoxObject* source, const char* suffix, const char* component);

    ZuString m_name;
    ZuFCurveNode* m_root;
    mutable ZuMoxTakeNodeContainer* m_filler = nullptr;
    ZuError m_error;
};

} // namespace moxsdk_2005_08_beta1

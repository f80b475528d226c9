#pragma once

#include "base/ZugeRGBVector.h"
#include "objects/ZuObject.h"
#include "objects/ZuPropertyTemplate.h"
#include "scene/ZuMoxNodeAttribute.h"

namespace moxsdk_2005_08_beta1 {

// The properties of a skeleton bone.
class ZuMoxSkeletonProperties : public ZuObject
{
public:
    ZU_CLASS(ZuMoxSkeletonProperties, ZuObject)

    ZuMoxSkeletonProperties();

    ZuPropertyTemplate<double> m_size;
    ZuPropertyTemplate<double> m_limbLength;
    ZuPropertyTemplate<ZugeRGBVector> m_color;

protected:
    ~ZuMoxSkeletonProperties() override = default;
};

// A bone: a root, a limb or a limb node. Each value carries a mark telling
// whether it was set. Files may give any type; it is kept as given, and
// only limbs have a length and only limbs and limb nodes a colour that is
// stored.
class ZuMoxSkeleton : public ZuMoxNodeAttribute
{
public:
    enum ESkeletonType : int
    {
        eRoot = 0,
        eLimb = 1,
        eLimbNode = 2,
        eEffector = 3,
    };

    explicit ZuMoxSkeleton(ZuMoxSdkManager* manager);
    ~ZuMoxSkeleton() override;

    int GetAttributeType() const override { return eSkeleton; }
    void FillPropertyList(ZuArrayTemplate<ZuProperty*>& list) override;
    // "Root" (also for effectors), "Limb" or "LimbNode"; "" for other types.
    ZuString GetTypeName() const override;
    ZuStringList GetTypeNames() const override;

    // "Color" is stored for limbs and limb nodes only.
    void SetSkeletonType(int type);
    int GetSkeletonType() const { return m_type; }
    bool IsSkeletonTypeSet() const { return m_typeSet; }
    static int GetDefaultSkeletonType() { return eRoot; }

    // Limbs only; false and nothing changed for the other types.
    bool SetLimbLength(double length);
    double GetLimbLength() const;
    bool IsLimbLengthSet() const { return m_limbLengthSet; }
    static double GetDefaultLimbLength() { return 1.0; }

    bool SetSize(double size);
    double GetSize() const;
    bool IsSizeSet() const { return m_sizeSet; }
    static double GetDefaultSize() { return 100.0; }

    // Limbs and limb nodes only: red, green and blue.
    bool SetLimbColor(const ZugeRGBVector& color);
    // Alpha 1.
    ZugeRGBVector GetLimbColor() const;
    bool IsLimbColorSet() const { return m_limbColorSet; }
    static ZugeRGBVector GetDefaultLimbColor() { return ZugeRGBVector(0.8, 0.8, 0.8, 1.0); }

    // Null only when memory ran out at construction.
    ZuMoxSkeletonProperties* GetPropertyHandler() const { return m_holder; }

    void Reset();
    // Reset, then the other's type and the values its type has, and its marks.
    void CopyFrom(const ZuMoxSkeleton& other);
    ZuMoxSkeleton& operator=(const ZuMoxSkeleton& other)
    {
        CopyFrom(other);
        return *this;
    }

private:
    bool IsLimb() const { return m_type == eLimb; }
    bool HasLimbColor() const { return m_type == eLimb || m_type == eLimbNode; }
    void StoreType(int type);

    ZuMoxSkeletonProperties* m_holder;
    int m_type;
    bool m_limbLengthSet;
    bool m_sizeSet;
    bool m_limbColorSet;
    bool m_typeSet;
};

} // namespace moxsdk_2005_08_beta1

#pragma once

#include "objects/ZuObject.h"
#include "objects/ZuPropertyTemplate.h"
#include "scene/ZuMoxNodeAttribute.h"

namespace moxsdk_2005_08_beta1 {

// The properties of a null.
class ZuMoxNullProperties : public ZuObject
{
public:
    ZU_CLASS(ZuMoxNullProperties, ZuObject)

    ZuMoxNullProperties();

    ZuPropertyTemplate<double> m_size;

protected:
    ~ZuMoxNullProperties() override = default;
};

// A dummy node: nothing but a display size, with a mark telling whether it
// was set.
class ZuMoxNull : public ZuMoxNodeAttribute
{
public:
    explicit ZuMoxNull(ZuMoxSdkManager* manager);
    ~ZuMoxNull() override;

    int GetAttributeType() const override { return eNull; }
    void FillPropertyList(ZuArrayTemplate<ZuProperty*>& list) override;
    ZuString GetTypeName() const override;
    ZuStringList GetTypeNames() const override;

    void SetSize(double size);
    double GetSize() const;
    bool IsSizeSet() const { return m_sizeSet; }
    static double GetDefaultSize() { return 100.0; }
    // Null only when memory ran out at construction.
    ZuMoxNullProperties* GetPropertyHandler() const { return m_holder; }

    void Reset();
    // Reset, then the other's size and mark.
    ZuMoxNull& operator=(const ZuMoxNull& other);

private:
    ZuMoxNullProperties* m_holder;
    bool m_sizeSet;
};

} // namespace moxsdk_2005_08_beta1

#pragma once

#include "base/ZuError.h"
#include "base/ZugeRGBVector.h"
#include "base/ZugeTVector.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "objects/ZuDataType.h"
#include "objects/ZuPlug.h"
#include "objects/ZuPropertyTemplate.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxObject.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxTakeNode.h"
#include "scene/ZuMoxTakeNodeContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A holder and a container in the way the scene classes build theirs, for
// the tests of the scene layer.
namespace scenetest {

using namespace moxsdk_2005_08_beta1;

// An object of any kind, with no holder.
class KindObject : public ZuMoxObject
{
public:
    KindObject(int type, const char* name) : ZuMoxObject(nullptr, name), m_type(type) {}
    int GetObjectType() const override { return m_type; }

    void PropertyAdded(ZuMoxCustomProperty* handle) override { m_log.push_back("added " + Name(handle)); }
    void PropertyRemoved(ZuMoxCustomProperty* handle) override { m_log.push_back("removed " + Name(handle)); }
    static std::string Name(ZuMoxCustomProperty* handle) { return std::string(handle->GetName()); }

    int m_type;
    std::vector<std::string> m_log;
};

// A fixed underlying type: curves and files may hand an enum property any int.
enum ETestMode : int
{
    eTestModeOff,
    eTestModeOn,
    eTestModeBlink,
};

class TestContainer;

// Animatable members of every kind the channels know, a plain double, a
// text, and "Lcl Translation" made by data-type name as nodes make theirs.
class TestProperties : public ZuMoxPropertyHandler
{
public:
    ZU_CLASS(TestProperties, ZuMoxPropertyHandler)

    explicit TestProperties(TestContainer* owner) : m_owner(owner)
    {
        m_visible.Declare("Visible", this, nullptr, nullptr);
        m_count.Declare("Count", this, nullptr, nullptr);
        m_mode.Declare("Mode", this, nullptr, nullptr);
        m_mode.SetType(ZuPropertyEnum);
        m_mode.GetFlags()->SetEnumTextCallback(&TestProperties::ModeText);
        m_weight.Declare("Weight", this, nullptr, nullptr);
        m_offset.Declare("Offset", this, nullptr, nullptr);
        m_tint.Declare("Tint", this, nullptr, nullptr);
        m_size.Declare("Size", this, nullptr, nullptr);
        m_caption.Declare("Caption", this, nullptr, nullptr);
        for (ZuProperty* property : Animatable()) {
            property->GetFlags()->SetFlag(ZuPropertyFlags::Animatable, true);
            property->SetStateFlag(ZuProperty::StateAnimated, true);
        }
        m_weight.Set(0.5);
        m_offset.Set(ZugeTVector(1, 2, 3, 1));
        m_tint.Set(ZugeRGBAVector(0.25, 0.5, 0.75, 1));
        m_translation = CreateProperty("Lcl Translation", ZuPropertyVector3D, FindDataType("Lcl Translation"), true);
        m_translation->SetStateFlag(ZuProperty::StateAnimated, true);
    }

    void OnCustomPropertyChanged(ZuMoxCustomProperty* handle) override;
    ZuMoxTakeNodeContainer* GetTakeNodeContainer() override;
    const char* ModeText(int value)
    {
        static const char* const texts[] = {"Off", "On", "Blink"};
        return value >= 0 && value < 3 ? texts[value] : nullptr;
    }
    std::vector<ZuProperty*> Animatable()
    {
        return {&m_visible, &m_count, &m_mode, &m_weight, &m_offset, &m_tint};
    }

    TestContainer* m_owner;
    ZuPropertyTemplate<bool> m_visible;
    ZuPropertyTemplate<int> m_count;
    ZuPropertyTemplate<ETestMode> m_mode;
    ZuPropertyTemplate<double> m_weight;
    ZuPropertyTemplate<ZugeTVector> m_offset;
    ZuPropertyTemplate<ZugeRGBAVector> m_tint;
    ZuPropertyTemplate<double> m_size;
    ZuPropertyTemplate<ZuString> m_caption;
    ZuProperty* m_translation;
    int m_changes = 0;

protected:
    ~TestProperties() override = default;
};

// A take-node container whose takes hold the "Transform" channel ("T"
// bound to "Lcl Translation" in the default take) and a channel for every
// other animatable property of its holder.
class TestContainer : public ZuMoxTakeNodeContainer
{
public:
    explicit TestContainer(const char* name = "Model::Box", int type = eMoxObjectNode)
        : ZuMoxTakeNodeContainer(nullptr, name, &m_error), m_type(type)
    {
        m_holder = new TestProperties(this);
        CreateDefaultTakeNode();
    }
    ~TestContainer() override
    {
        ReleaseTakeNodes();
        DestroyHolder();
    }
    // The holder may go before the takes: the bindings then write nothing.
    void DestroyHolder()
    {
        if (m_holder)
            m_holder->Destroy();
        m_holder = nullptr;
    }

    int GetObjectType() const override { return m_type; }
    ZuMoxPropertyHandler* GetPropertyHandler() const override { return m_holder; }
    void InitTakeNode(ZuMoxTakeNode* take) override
    {
        ++m_initialised;
        if (!m_holder)
            return;
        ZuFCurveNode* transform = ZuFCurveNode::Create("Transform", nullptr, 0, 0);
        const char* const parts[] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"};
        const char* const steps[] = {"T", "R", "S"};
        const char* const components[] = {"X", "Y", "Z"};
        for (int p = 0; p < 3; ++p) {
            ZuFCurveNode* part = ZuFCurveNode::Create(steps[p], FindDataType(parts[p]), p + 1, 0);
            double values[4] = {};
            if (p == 0)
                m_holder->m_translation->GetDoubleArray(values);
            for (int c = 0; c < 3; ++c) {
                ZuFCurveNode* component = ZuFCurveNode::Create(components[c], nullptr, 0, 0);
                component->SetFCurve(ZuFCurve::Create(), true);
                component->GetFCurve()->SetDefaultValueSilently(float(p == 2 ? 1.0 : values[c]));
                if (p == 0 && IsDefaultTake(take))
                    BindPropertyToCurve(m_holder->m_translation, c, component->GetFCurve());
                part->Add(component);
            }
            transform->Add(part);
        }
        take->GetRootCurveNode()->Add(transform);
        for (int i = 0; i < m_holder->GetPropertyCount(); ++i) {
            ZuProperty* property = m_holder->GetProperty(i);
            if (property->IsAnimatable())
                CreatePropertyCurveNode(property, take);
        }
    }
    ZuMoxCustomProperty* CreateCustomProperty(ZuProperty* property) override
    {
        m_handles.push_back(std::make_unique<ZuMoxCustomProperty>(nullptr, property));
        return m_handles.back().get();
    }

    using ZuMoxTakeNodeContainer::ReleaseTakeNodes;

    ZuError m_error;
    int m_type;
    TestProperties* m_holder;
    int m_initialised = 0;
    std::vector<std::unique_ptr<ZuMoxCustomProperty>> m_handles;
};

inline void TestProperties::OnCustomPropertyChanged(ZuMoxCustomProperty* handle)
{
    ++m_changes;
    m_owner->UpdatePropertyCurveDefaults(handle);
}

inline ZuMoxTakeNodeContainer* TestProperties::GetTakeNodeContainer()
{
    return m_owner;
}

// The live plugs (holders and properties) come back to their count at the
// start; the test's classes are registered first, since that makes plugs.
class SceneTest : public ::testing::Test
{
public:
    SceneTest() : m_liveAtStart((RegisterClasses(), ZuPlug::GetLiveCount())) {}
    ~SceneTest() override { EXPECT_EQ(ZuPlug::GetLiveCount(), m_liveAtStart); }

private:
    static void RegisterClasses()
    {
        ZuObject::ClassId();
        ZuProperty::ClassId();
        TestProperties::ClassId();
    }

    int m_liveAtStart;
};

// The curve of a channel path below a take's root, or null.
inline ZuFCurve* CurveAt(ZuMoxTakeNode* take, const char* a, const char* b = nullptr)
{
    ZuFCurveNode* node = take->GetRootCurveNode()->Get(take->GetRootCurveNode()->FindName(a));
    if (node && b)
        node = node->Get(node->FindName(b));
    return node ? node->GetFCurve() : nullptr;
}

// A curve with linear keys at whole seconds.
inline void AddKeys(ZuFCurve* curve, std::initializer_list<std::pair<double, float>> keys)
{
    for (const auto& [seconds, value] : keys) {
        ZuTime time;
        time.SetFromSeconds(seconds);
        curve->KeyAppend(time, value);
    }
}

} // namespace scenetest

// Take-node containers in the numbers a scene file brings:
// - take fan-out: every container of a scene gets a take (a copy of its
//   Default take, "Transform" and five scalar channels of 100 keys), makes
//   it current by name and removes it, against copying the same channel
//   trees with their keys and deleting them;
// - bound defaults: a new default on every bound curve of the Default
//   takes, each reaching its property through the binding, against writing
//   the same values into the properties directly.
// Each also runs at twice the containers, against itself at the first size.

#include "RatioReporter.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "objects/ZuDataType.h"
#include "objects/ZuPropertyTemplate.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxTakeNode.h"
#include "scene/ZuMoxTakeNodeContainer.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;

constexpr int kScalars = 5;
constexpr int kKeys = 100;

class BenchContainer;

class BenchProperties : public ZuMoxPropertyHandler
{
public:
    ZU_CLASS(BenchProperties, ZuMoxPropertyHandler)

    explicit BenchProperties(BenchContainer* owner) : m_owner(owner)
    {
        static const char* const names[kScalars] = {"Intensity", "Weight", "Opacity", "Roll", "Twist"};
        for (int i = 0; i < kScalars; ++i) {
            m_scalars[i].Declare(names[i], this, nullptr, nullptr);
            m_scalars[i].GetFlags()->SetFlag(ZuPropertyFlags::Animatable, true);
        }
        m_translation = CreateProperty("Translation", ZuPropertyVector3D, FindDataType("Translation"), true);
    }
    void OnCustomPropertyChanged(ZuMoxCustomProperty*) override {}
    ZuMoxTakeNodeContainer* GetTakeNodeContainer() override;

    BenchContainer* m_owner;
    ZuPropertyTemplate<double> m_scalars[kScalars];
    ZuProperty* m_translation;

protected:
    ~BenchProperties() override = default;
};

class BenchContainer : public ZuMoxTakeNodeContainer
{
public:
    explicit BenchContainer(bool keyed) : ZuMoxTakeNodeContainer(nullptr, "Model::Bench", &m_error)
    {
        m_holder = new BenchProperties(this);
        CreateDefaultTakeNode();
        if (!keyed)
            return;
        ZuMoxTakeNode* take = GetDefaultTakeNode();
        for (int i = 0; i < kScalars; ++i) {
            ZuFCurve* curve = take->GetCurve(m_holder->m_scalars[i].GetName());
            curve->ResizeKeyBuffer(kKeys);
            for (int k = 0; k < kKeys; ++k)
                curve->KeyAppend(ZuTime(int64_t(k) * (ZuTimeTicksPerSecond / 30)), float(k % 7) + float(i));
        }
    }
    ~BenchContainer() override
    {
        ReleaseTakeNodes();
        m_holder->Destroy();
    }
    int GetObjectType() const override { return eMoxObjectNode; }
    ZuMoxPropertyHandler* GetPropertyHandler() const override { return m_holder; }
    void InitTakeNode(ZuMoxTakeNode* take) override
    {
        ZuFCurveNode* transform = ZuFCurveNode::Create("Transform", nullptr, 0, 0);
        const char* const parts[][2] = {{"Lcl Translation", "T"}, {"Lcl Rotation", "R"}, {"Lcl Scaling", "S"}};
        for (const auto& part : parts) {
            ZuFCurveNode* channel = ZuFCurveNode::CreateForDataType(FindDataType(part[0]), part[1]);
            channel->EnsureCurves();
            transform->Add(channel);
        }
        take->GetRootCurveNode()->Add(transform);
        for (ZuPropertyTemplate<double>& scalar : m_holder->m_scalars)
            CreatePropertyCurveNode(&scalar, take);
        CreatePropertyCurveNode(m_holder->m_translation, take);
    }
    ZuMoxCustomProperty* CreateCustomProperty(ZuProperty*) override { return nullptr; }

    ZuError m_error;
    BenchProperties* m_holder;
};

ZuMoxTakeNodeContainer* BenchProperties::GetTakeNodeContainer()
{
    return m_owner;
}

// One scene at a time: the sizes run one after the other, and two scenes
// of keyed containers would hold more memory than the measure needs.
struct Scene
{
    int count = 0;
    bool keyed = false;
    std::vector<std::unique_ptr<BenchContainer>> containers;
};

Scene& SceneOf(int count, bool keyed)
{
    static Scene scene;
    if (scene.count != count || scene.keyed != keyed) {
        scene.containers.clear();
        for (int i = 0; i < count; ++i)
            scene.containers.push_back(std::make_unique<BenchContainer>(keyed));
        scene.count = count;
        scene.keyed = keyed;
    }
    return scene;
}

void CopyTrees(benchmark::State& state, int count)
{
    Scene& scene = SceneOf(count, true);
    for (auto _ : state)
        for (auto& container : scene.containers)
            ZuFCurveNode::Destroy(container->GetDefaultTakeNode()->GetRootCurveNode()->CloneWithKeys(false));
    state.SetItemsProcessed(state.iterations() * count);
}

void FanOutTakes(benchmark::State& state, int count)
{
    Scene& scene = SceneOf(count, true);
    for (auto _ : state) {
        for (auto& container : scene.containers) {
            container->CreateTakeNode("Take 001");
            container->SetCurrentTakeNode("Take 001");
            container->RemoveTakeNode(1);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The bound curves of every Default take, each with the value it is given
// and the property and component it drives.
struct Write
{
    ZuFCurve* curve;
    ZuProperty* property;
    int component;
};

std::vector<Write> BoundWrites(Scene& scene)
{
    std::vector<Write> writes;
    for (auto& container : scene.containers)
        for (int i = 0; i < container->GetBindingCount(); ++i) {
            const ZuMoxPropertyCurveBinding* binding = container->GetBinding(i);
            writes.push_back({binding->mCurve, static_cast<ZuProperty*>(binding->mProperty.Get()),
                              binding->mComponent});
        }
    return writes;
}

void WriteProperties(benchmark::State& state, int count)
{
    std::vector<Write> writes = BoundWrites(SceneOf(count, false));
    float value = 0.0f;
    for (auto _ : state) {
        value += 1.0f;
        for (const Write& write : writes) {
            if (write.property->GetType() == ZuPropertyVector3D) {
                double values[3] = {value, value, value};
                write.property->SetDoubleArray(values);
            } else {
                write.property->SetDouble(value);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(writes.size()));
}

void WriteBoundDefaults(benchmark::State& state, int count)
{
    std::vector<Write> writes = BoundWrites(SceneOf(count, false));
    float value = 0.0f;
    for (auto _ : state) {
        value += 1.0f;
        for (const Write& write : writes)
            write.curve->SetDefaultValue(value);
    }
    double last[4] = {};
    if (writes.empty() || !writes.back().property->GetDoubleArray(last) ||
        last[writes.back().component] != double(value))
        state.SkipWithError("a bound write did not reach its property");
    state.SetItemsProcessed(state.iterations() * int64_t(writes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    const int base = 10000;
    // The unkeyed scenes first, on a heap no keyed scene has broken up yet.
    RegisterRatioCase(
        "Bound defaults, 10,000 containers", [base](benchmark::State& s) { WriteProperties(s, base); },
        [base](benchmark::State& s) { WriteBoundDefaults(s, base); });
    RegisterRatioCase(
        "Bound defaults, 20,000 over 10,000", [base](benchmark::State& s) { WriteBoundDefaults(s, base); },
        [base](benchmark::State& s) { WriteBoundDefaults(s, 2 * base); });
    RegisterRatioCase(
        "Take fan-out, 10,000 containers", [base](benchmark::State& s) { CopyTrees(s, base); },
        [base](benchmark::State& s) { FanOutTakes(s, base); });
    RegisterRatioCase(
        "Take fan-out, 20,000 over 10,000", [base](benchmark::State& s) { FanOutTakes(s, base); },
        [base](benchmark::State& s) { FanOutTakes(s, 2 * base); });
    return RunWithRatios(argc, argv);
}

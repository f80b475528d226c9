// A "Transform" curve node ("T", "R", "S" with nine curves) evaluated at
// successive times against the nine bare curve evaluations at the same
// times, each curve with its own hint:
// - the plain path (no layers, rotation channel without quaternion path);
// - the quaternion path of the rotation channel with two animation layers
//   on each channel, against the same bare baseline.

#include "RatioReporter.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "objects/ZuDataType.h"

#include <memory>
#include <random>
#include <vector>

namespace {

using Key = ZuFCurveKey;

constexpr int kKeys = 2000;
constexpr int kSamplesPerKey = 4;

void FillCurve(ZuFCurve& curve, std::mt19937& random, float scale)
{
    std::uniform_real_distribution<float> value(-scale, scale);
    curve.ResizeKeyBuffer(kKeys);
    for (int k = 0; k < kKeys; ++k)
        curve.KeySet(k, ZuTime(int64_t(k) * (ZuTimeTicksPerSecond / 30)), value(random), Key::eInterpolationCubic,
                     Key::eTangentAuto, 0.0f, 0.0f, 0, Key::kDefaultWeightValue, Key::kDefaultWeightValue, 0.0f,
                     0.0f);
}

struct Scene
{
    ZuFCurveNode* root = nullptr;
    std::vector<ZuFCurve*> curves; // the nine of the base layer, in value order
    std::vector<int64_t> times;

    Scene(bool quaternionWithLayers)
    {
        std::mt19937 random(3);
        root = ZuFCurveNode::Create("Transform", nullptr, 0, 0);
        const char* types[] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"};
        for (const char* type : types) {
            ZuFCurveNode* channel = ZuFCurveNode::CreateForDataType(FindDataType(type), type);
            channel->EnsureCurves();
            for (int c = 0; c < 3; ++c) {
                FillCurve(*channel->Get(c)->GetFCurve(), random, 90.0f);
                curves.push_back(channel->Get(c)->GetFCurve());
            }
            if (quaternionWithLayers) {
                channel->SetQuaternionInterpolation(true);
                for (int id : {1, 2}) {
                    ZuFCurveNode* layer = channel->GetLayer(id, true);
                    for (int c = 0; c < 3; ++c)
                        FillCurve(*layer->Get(c)->GetFCurve(), random, 5.0f);
                }
            }
            root->Add(channel);
        }
        int64_t step = ZuTimeTicksPerSecond / 30 / kSamplesPerKey;
        for (int64_t i = 0; i < int64_t(kKeys - 1) * kSamplesPerKey; ++i)
            times.push_back(i * step + step / 3);
    }
    ~Scene() { ZuFCurveNode::Destroy(root); }
};

void RegisterCase(const char* name, bool quaternionWithLayers)
{
    auto scene = std::make_shared<Scene>(quaternionWithLayers);
    RegisterRatioCase(
        name,
        [scene](benchmark::State& state) {
            for (auto _ : state) {
                int hints[9] = {};
                double sum = 0;
                for (int64_t t : scene->times)
                    for (int c = 0; c < 9; ++c)
                        sum += scene->curves[c]->Evaluate(ZuTime(t), &hints[c]);
                benchmark::DoNotOptimize(sum);
            }
            state.SetItemsProcessed(state.iterations() * int64_t(scene->times.size()));
        },
        [scene](benchmark::State& state) {
            for (auto _ : state) {
                int hint = 0;
                double values[9];
                double sum = 0;
                for (int64_t t : scene->times) {
                    scene->root->Evaluate(values, ZuTime(t), &hint);
                    sum += values[0] + values[4] + values[8];
                }
                benchmark::DoNotOptimize(sum);
            }
            state.SetItemsProcessed(state.iterations() * int64_t(scene->times.size()));
        });
}

} // namespace

int main(int argc, char** argv)
{
    RegisterCase("Transform plain", false);
    RegisterCase("Transform quaternion, two layers", true);
    return RunWithRatios(argc, argv);
}

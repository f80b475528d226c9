// Layer merging of a translation channel with three layers (the base and
// two additive layers, keys every third frame) over one hour at 30 frames
// per second, into an output channel, against the bare evaluation of the
// nine curves at the same sample times, each with its own hint: three bare
// evaluations for every merged value.

#include "RatioReporter.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "curves/ZuLayerMerge.h"
#include "objects/ZuDataType.h"

#include <memory>
#include <random>
#include <vector>

namespace {

using Key = ZuFCurveKey;

constexpr int64_t kFrame = ZuTimeTicksPerSecond / 30;
constexpr int64_t kFrames = 30 * 3600;
constexpr int kKeyEvery = 3;

struct NodeDeleter
{
    void operator()(ZuFCurveNode* node) const { ZuFCurveNode::Destroy(node); }
};

struct Scene
{
    std::unique_ptr<ZuFCurveNode, NodeDeleter> channel;
    std::unique_ptr<ZuFCurveNode, NodeDeleter> output;
    std::vector<ZuFCurve*> curves; // the nine of the three layers

    Scene()
    {
        std::mt19937 random(29);
        std::normal_distribution<float> step(0.0f, 0.2f);
        ZuDataType* type = FindDataType("Lcl Translation");
        channel.reset(ZuFCurveNode::CreateForDataType(type, "T"));
        output.reset(ZuFCurveNode::CreateForDataType(type, "Out"));
        channel->EnsureCurves();
        output->EnsureCurves();
        channel->AddLayer(1);
        channel->AddLayer(2);
        for (ZuFCurveNode* layer = channel.get(); layer; layer = layer->GetNextLayer())
            for (int c = 0; c < 3; ++c) {
                ZuFCurve& curve = *layer->Get(c)->GetFCurve();
                int n = int(kFrames / kKeyEvery) + 1;
                curve.ResizeKeyBuffer(n);
                float value = 0.0f;
                for (int k = 0; k < n; ++k) {
                    value += step(random);
                    curve.KeySet(k, ZuTime(int64_t(k) * kKeyEvery * kFrame), value, Key::eInterpolationCubic,
                                 Key::eTangentAuto, 0.0f, 0.0f, 0, Key::kDefaultWeightValue,
                                 Key::kDefaultWeightValue, 0.0f, 0.0f);
                }
                curves.push_back(&curve);
            }
    }
};

} // namespace

int main(int argc, char** argv)
{
    static Scene scene;
    RegisterRatioCase(
        "merge_3_layers_1h_30fps_vs_3x_bare",
        [](benchmark::State& state) {
            for (auto _ : state) {
                int hints[9] = {};
                double sum = 0.0;
                for (int64_t f = 0; f <= kFrames + 1; ++f)
                    for (int c = 0; c < 9; ++c)
                        sum += scene.curves[size_t(c)]->Evaluate(ZuTime(f * kFrame), &hints[c]);
                benchmark::DoNotOptimize(sum);
            }
        },
        [](benchmark::State& state) {
            for (auto _ : state) {
                MergeLayers(scene.channel.get(), nullptr, 0, 0, ZuTime(0), ZuTime(kFrames * kFrame), ZuTime(kFrame),
                            scene.output.get(), nullptr, false, nullptr);
                benchmark::DoNotOptimize(scene.output->Get(0)->GetFCurve()->KeyGetCount());
            }
        });
    return RunWithRatios(argc, argv);
}

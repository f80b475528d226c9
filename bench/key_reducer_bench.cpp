// The key reducer on noisy motion-capture-like curves (120 keys per second,
// slow waves plus noise, fixed seeds):
// - against one evaluation of the source at each of its key times after
//   copying it, at 10,000 and 100,000 keys: the reduction's cost per key
//   over a single pass, whose growth between the two sizes shows how the
//   reduction scales;
// - one curve of 100,000 keys against ten curves of 10,000: 1.0 would be
//   linear.

#include "RatioReporter.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveFilterKeyReducer.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using Key = ZuFCurveKey;

std::unique_ptr<ZuFCurve> MotionCurve(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 0.4f);
    std::uniform_real_distribution<double> phase(0.0, 6.0);
    double p1 = phase(random), p2 = phase(random), p3 = phase(random);
    auto curve = std::make_unique<ZuFCurve>();
    curve->ResizeKeyBuffer(n);
    for (int i = 0; i < n; ++i) {
        double s = i / 120.0;
        float value = float(30.0 * std::sin(0.7 * s + p1) + 8.0 * std::sin(2.9 * s + p2) + 2.0 * std::sin(11.0 * s + p3)) +
                      noise(random);
        curve->KeySet(i, ZuTime(int64_t(i) * (ZuTimeTicksPerSecond / 120)), value, Key::eInterpolationCubic,
                      Key::eTangentAuto, 0.0f, 0.0f, 0, Key::kDefaultWeightValue, Key::kDefaultWeightValue, 0.0f,
                      0.0f);
    }
    return curve;
}

void Reduce(benchmark::State& state, const std::vector<std::unique_ptr<ZuFCurve>>& sources)
{
    ZuFCurveFilterKeyReducer filter;
    ZuFCurve curve;
    int kept = 0;
    for (auto _ : state) {
        kept = 0;
        for (const auto& source : sources) {
            curve.CopyFrom(*source, true);
            filter.Apply(curve);
            kept += curve.KeyGetCount();
        }
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = kept;
}

void CopyAndEvaluate(benchmark::State& state, const std::vector<std::unique_ptr<ZuFCurve>>& sources)
{
    ZuFCurve curve;
    for (auto _ : state) {
        double sum = 0.0;
        for (const auto& source : sources) {
            curve.CopyFrom(*source, true);
            int hint = -1;
            for (int k = 0; k < source->KeyGetCount(); ++k)
                sum += curve.Evaluate(source->KeyGetTime(k), &hint);
        }
        benchmark::DoNotOptimize(sum);
    }
}

std::vector<std::unique_ptr<ZuFCurve>> Curves(int count, int keys)
{
    std::vector<std::unique_ptr<ZuFCurve>> curves;
    for (int i = 0; i < count; ++i)
        curves.push_back(MotionCurve(keys, 100 + unsigned(i)));
    return curves;
}

} // namespace

int main(int argc, char** argv)
{
    static const auto small = Curves(1, 10000);
    static const auto tenSmall = Curves(10, 10000);
    static const auto large = Curves(1, 100000);
    RegisterRatioCase(
        "reduce_10k_keys_vs_one_pass", [](benchmark::State& state) { CopyAndEvaluate(state, small); },
        [](benchmark::State& state) { Reduce(state, small); });
    RegisterRatioCase(
        "reduce_100k_keys_vs_one_pass", [](benchmark::State& state) { CopyAndEvaluate(state, large); },
        [](benchmark::State& state) { Reduce(state, large); });
    RegisterRatioCase(
        "reduce_100k_keys_vs_ten_10k", [](benchmark::State& state) { Reduce(state, tenSmall); },
        [](benchmark::State& state) { Reduce(state, large); });
    return RunWithRatios(argc, argv);
}

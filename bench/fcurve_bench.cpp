// Function curves against plain code over the same keys:
// - sequential evaluation through the hint against a flat-array Bezier
//   evaluator that walks its own hint;
// - evaluation at random times against std::upper_bound plus the segment, at
//   several key counts, so that both sides show how the cost grows;
// - appending keys one at a time against std::vector::push_back.

#include "FlatBezier.h"
#include "RatioReporter.h"

#include "curves/ZuFCurve.h"

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Key = ZuFCurveKey;

// The same keys in both forms: times, values and the two slopes of each
// segment, as a cubic curve with user tangents.
struct Keys
{
    std::vector<int64_t> times;
    std::vector<float> values;
    std::vector<float> right; // slope leaving key i
    std::vector<float> left;  // slope arriving at key i + 1
};

Keys MakeKeys(int n)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    std::uniform_int_distribution<int64_t> step(ZuTimeTicksPerSecond / 60, ZuTimeTicksPerSecond / 10);
    Keys keys;
    int64_t t = 0;
    for (int i = 0; i < n; ++i) {
        keys.times.push_back(t);
        keys.values.push_back(value(random));
        keys.right.push_back(value(random));
        keys.left.push_back(value(random));
        t += step(random);
    }
    return keys;
}

// User keys store the slopes; automatic keys get parameter 0 (the mean of
// the neighbouring segment slopes), which the baseline computes by hand.
void BuildCurve(ZuFCurve& curve, const Keys& keys, int tangentMode)
{
    int n = int(keys.times.size());
    bool user = tangentMode != Key::eTangentAuto;
    curve.ResizeKeyBuffer(n);
    for (int i = 0; i < n; ++i)
        curve.KeySet(i, ZuTime(keys.times[i]), keys.values[i], Key::eInterpolationCubic, tangentMode,
                     user ? keys.right[i] : 0.0f, user && i + 1 < n ? keys.left[i] : 0.0f, 0,
                     Key::kDefaultWeightValue, Key::kDefaultWeightValue, 0.0f, 0.0f);
}

// The segment from key j, as a hand-written evaluator would: with the stored
// slopes, or with automatic ones from the neighbouring segments.
template <bool automatic>
float Segment(const Keys& keys, int j, int64_t t)
{
    if constexpr (automatic)
        return FlatAutoBezier(keys.times.data(), keys.values.data(), int(keys.times.size()), j, t);
    return FlatBezier(keys.times.data(), keys.values.data(), j, t, keys.right[j], keys.left[j]);
}

template <bool automatic>
float FlatSequential(const Keys& keys, int64_t t, int& hint)
{
    int last = int(keys.times.size()) - 1;
    if (t <= keys.times[0])
        return keys.values[0];
    if (t >= keys.times[last])
        return keys.values[last];
    while (hint < last - 1 && keys.times[hint + 1] < t)
        ++hint;
    return Segment<automatic>(keys, hint, t);
}

float FlatRandom(const Keys& keys, int64_t t)
{
    int last = int(keys.times.size()) - 1;
    if (t <= keys.times[0])
        return keys.values[0];
    if (t >= keys.times[last])
        return keys.values[last];
    int j = int(std::upper_bound(keys.times.begin(), keys.times.end(), t) - keys.times.begin()) - 1;
    return Segment<false>(keys, j, t);
}

// Sample times: four per segment in order, or shuffled.
std::vector<int64_t> SampleTimes(const Keys& keys, bool shuffled)
{
    std::vector<int64_t> times;
    for (size_t i = 0; i + 1 < keys.times.size(); ++i)
        for (int s = 0; s < 4; ++s)
            times.push_back(keys.times[i] + (keys.times[i + 1] - keys.times[i]) * (2 * s + 1) / 8);
    if (shuffled)
        std::shuffle(times.begin(), times.end(), std::mt19937(3));
    return times;
}

template <bool automatic>
void RegisterSequential(int n, int tangentMode, const char* kind)
{
    auto keys = std::make_shared<Keys>(MakeKeys(n));
    auto times = std::make_shared<std::vector<int64_t>>(SampleTimes(*keys, false));
    auto curve = std::make_shared<ZuFCurve>();
    BuildCurve(*curve, *keys, tangentMode);
    std::string name = std::string("sequential ") + kind + " n=" + std::to_string(n);
    RegisterRatioCase(
        name,
        [keys, times](benchmark::State& state) {
            for (auto _ : state) {
                int hint = 0;
                float sum = 0;
                for (int64_t t : *times)
                    sum += FlatSequential<automatic>(*keys, t, hint);
                benchmark::DoNotOptimize(sum);
            }
            state.SetItemsProcessed(state.iterations() * int64_t(times->size()));
        },
        [curve, times](benchmark::State& state) {
            for (auto _ : state) {
                int hint = 0;
                float sum = 0;
                for (int64_t t : *times)
                    sum += curve->Evaluate(ZuTime(t), &hint);
                benchmark::DoNotOptimize(sum);
            }
            state.SetItemsProcessed(state.iterations() * int64_t(times->size()));
        });
}

void RegisterRandom(int n)
{
    auto keys = std::make_shared<Keys>(MakeKeys(n));
    auto all = SampleTimes(*keys, true);
    all.resize(std::min<size_t>(all.size(), 100000));
    auto times = std::make_shared<std::vector<int64_t>>(std::move(all));
    auto curve = std::make_shared<ZuFCurve>();
    BuildCurve(*curve, *keys, Key::eTangentBreak);
    RegisterRatioCase(
        "random n=" + std::to_string(n),
        [keys, times](benchmark::State& state) {
            for (auto _ : state) {
                float sum = 0;
                for (int64_t t : *times)
                    sum += FlatRandom(*keys, t);
                benchmark::DoNotOptimize(sum);
            }
            state.SetItemsProcessed(state.iterations() * int64_t(times->size()));
        },
        [curve, times](benchmark::State& state) {
            for (auto _ : state) {
                float sum = 0;
                for (int64_t t : *times)
                    sum += curve->Evaluate(ZuTime(t)); // the curve's own hint jumps
                benchmark::DoNotOptimize(sum);
            }
            state.SetItemsProcessed(state.iterations() * int64_t(times->size()));
        });
}

void RegisterAppend(int n)
{
    RegisterRatioCase(
        "append n=" + std::to_string(n),
        [n](benchmark::State& state) {
            for (auto _ : state) {
                std::vector<Key> keys;
                for (int i = 0; i < n; ++i) {
                    Key key;
                    key.Init();
                    key.Set(ZuTime(int64_t(i) * 1000), float(i), Key::eInterpolationCubic, Key::eTangentAuto, 0.0f,
                            0.0f, 0, Key::kDefaultWeightValue, Key::kDefaultWeightValue, 0.0f, 0.0f);
                    keys.push_back(key);
                }
                benchmark::DoNotOptimize(keys.data());
                benchmark::ClobberMemory();
            }
            state.SetItemsProcessed(state.iterations() * n);
        },
        [n](benchmark::State& state) {
            for (auto _ : state) {
                ZuFCurve curve;
                for (int i = 0; i < n; ++i)
                    curve.KeyAppend(ZuTime(int64_t(i) * 1000), float(i));
                benchmark::DoNotOptimize(curve.KeyGetPtr(n - 1));
                benchmark::ClobberMemory();
            }
            state.SetItemsProcessed(state.iterations() * n);
        });
}

} // namespace

int main(int argc, char** argv)
{
    RegisterSequential<false>(10000, Key::eTangentBreak, "cubic user");
    RegisterSequential<true>(10000, Key::eTangentAuto, "cubic auto");
    for (int n : {1000, 10000, 100000, 1000000})
        RegisterRandom(n);
    RegisterAppend(1000000);
    return RunWithRatios(argc, argv);
}

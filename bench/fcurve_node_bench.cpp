// A "Transform" curve node ("T", "R", "S" with nine curves) evaluated at
// successive times against the nine bare curve evaluations at the same
// times, each curve with its own hint:
// - the plain path (no layers, rotation channel without quaternion path);
// - the quaternion path of the rotation channel with two animation layers
//   on each channel, against the same layers and quaternion blend computed
//   directly on flat arrays of the keys.

#include "FlatBezier.h"
#include "RatioReporter.h"

#include "base/ZuEulerContinuity.h"
#include "base/ZuRotationOrder.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeQuaternion.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveLayerValues.h"
#include "curves/ZuFCurveNode.h"
#include "curves/ZuFCurveNodeMath.h"
#include "objects/ZuDataType.h"

#include <memory>
#include <random>
#include <vector>

namespace {

using Key = ZuFCurveKey;

constexpr int kKeys = 2000;
// With 2000 keys there are 1999 segments, so Scene makes 7996 sample times.
constexpr int kSamplesPerKey = 4;

// The division comes first, so the spacing is one whole number of ticks and is the same between
// any two neighbouring keys.
int64_t KeyTime(int k)
{
    return int64_t(k) * (ZuTimeTicksPerSecond / 30);
}

// The values also go to the flat copy.
void FillCurve(ZuFCurve& curve, std::vector<float>& flat, std::mt19937& random, float scale)
{
    std::uniform_real_distribution<float> value(-scale, scale);
    // The buffer gets its size first because KeySet below addresses keys by index.
    curve.ResizeKeyBuffer(kKeys);
    for (int k = 0; k < kKeys; ++k) {
        // The curve is given the float just stored in the flat copy, so both sides evaluate
        // identical keys.
        flat.push_back(value(random));
        curve.KeySet(k, ZuTime(KeyTime(k)), flat.back(), Key::eInterpolationCubic, Key::eTangentAuto, 0.0f, 0.0f, 0,
                     Key::kDefaultWeightValue, Key::kDefaultWeightValue, 0.0f, 0.0f);
    }
}

// The base layer at index 0 and the two animation layers with ids 1 and 2.
constexpr int kLayers = 3;

// Holds the same animation twice, as a node tree and as flat arrays, so that both sides of a case
// work on equal data. It owns the root node and destroys it at the end.
struct Scene
{
    ZuFCurveNode* root = nullptr;
    std::vector<ZuFCurve*> curves; // the nine of the base layer, in value order
    std::vector<int64_t> times;
    // The flat copy: key times, and the values of each channel, layer and
    // component.
    std::vector<int64_t> keyTimes;
    std::vector<float> values[3][kLayers][3];

    Scene(bool quaternionWithLayers)
    {
        // One generator with a fixed seed feeds the curves in turn, so the data repeats from run
        // to run, but changing the order of the FillCurve calls changes the values.
        std::mt19937 random(3);
        root = ZuFCurveNode::Create("Transform", nullptr, 0, 0);
        const char* types[] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"};
        for (int t = 0; t < 3; ++t) {
            ZuFCurveNode* channel = ZuFCurveNode::CreateForDataType(FindDataType(types[t]), types[t]);
            // Must come before the Get(c)->GetFCurve() calls below, which expect the curves to be
            // there.
            channel->EnsureCurves();
            for (int c = 0; c < 3; ++c) {
                FillCurve(*channel->Get(c)->GetFCurve(), values[t][0][c], random, 90.0f);
                curves.push_back(channel->Get(c)->GetFCurve());
            }
            if (quaternionWithLayers) {
                channel->SetQuaternionInterpolation(true);
                // The layer id doubles as the index into values, whose entry 0 is already taken by
                // the base layer.
                for (int id : {1, 2}) {
                    ZuFCurveNode* layer = channel->GetLayer(id, true);
                    for (int c = 0; c < 3; ++c)
                        FillCurve(*layer->Get(c)->GetFCurve(), values[t][id][c], random, 5.0f);
                }
            }
            root->Add(channel);
        }
        for (int k = 0; k < kKeys; ++k)
            keyTimes.push_back(KeyTime(k));
        // Four samples per segment, shifted by a third of a step so that none falls on a key: they
        // lie at about 1/12, 4/12, 7/12 and 10/12 of the segment. The last one is still before the
        // last key.
        int64_t step = ZuTimeTicksPerSecond / 30 / kSamplesPerKey;
        for (int64_t i = 0; i < int64_t(kKeys - 1) * kSamplesPerKey; ++i)
            times.push_back(i * step + step / 3);
    }
    ~Scene() { ZuFCurveNode::Destroy(root); }
};

// What the Transform node computes with two layers and the quaternion path,
// written out over the flat copy: every curve a cubic with automatic
// tangents of parameter 0, every time inside segment j.
struct FlatTransform
{
    // The caller must pick j so that t lies between keys j and j + 1; nothing here searches or
    // clamps.
    const Scene& scene;
    int j;
    int64_t t;

    float Value(int channel, int layer, int component) const
    {
        return FlatAutoBezier(scene.keyTimes.data(), scene.values[channel][layer][component].data(), kKeys, j, t);
    }

    // Key rotations are taken relative to key j, turned into quaternions and blended along a cubic
    // Bezier; the result is then put back onto the rotation of key j and converted to Euler
    // angles.
    void Rotation(int layer, double out[3]) const
    {
        const int64_t* times = scene.keyTimes.data();
        const auto& values = scene.values[1][layer];
        ZuRotationOrder order(0);
        bool hasPrevious = j > 0;
        bool hasNext = j + 2 < kKeys;
        int64_t t0 = times[j];
        int64_t t1 = times[j + 1];
        // Lengths in seconds of the segment before, the current one and the one after. At either
        // end of the curve the missing length is replaced by that of the current segment, which
        // also keeps the slope divisions below away from zero.
        double s0 = double(hasPrevious ? t0 - times[j - 1] : t1 - t0) / double(ZuTimeTicksPerSecond);
        double s1 = double(t1 - t0) / double(ZuTimeTicksPerSecond);
        double s2 = double(hasNext ? times[j + 2] - t1 : t1 - t0) / double(ZuTimeTicksPerSecond);
        double r[4][16];
        for (int k = 0; k < 4; ++k) {
            // Slots 0 to 3 stand for keys j - 1 to j + 2. A key outside the curve is skipped and
            // its slot stays unset: r[0] for j = 0, r[3] for j = 1998. The hasPrevious and hasNext
            // tests below keep those slots from being read.
            int key = j - 1 + k;
            if (key < 0 || key >= kKeys)
                continue;
            double euler[3] = {values[0][key], values[1][key], values[2][key]};
            ZugeMatrixIdentity(r[k]);
            order.EulerToMatrix(r[k], euler);
        }
        const double* r0 = r[1];
        double a[16], b[16], c[16], d[16];
        ZugeMatrixIdentity(a);
        ZugeMatrixIdentity(b);
        ZugeMatrixIdentity(c);
        ZugeMatrixIdentity(d);
        ZugeRMatrixMultiply(b, r0, r0);
        ZugeRMatrixMultiply(c, r0, r[2]);
        // Without a previous key, the transpose of c, its inverse, stands in: the turn from key j
        // to j + 1 carried on backwards.
        if (hasPrevious)
            ZugeRMatrixMultiply(a, r0, r[0]);
        else
            TransposeRotationMatrix(a, c);
        // Without a following key the turn c is applied twice, as if the motion went on at the
        // same rate.
        if (hasNext)
            ZugeRMatrixMultiply(d, r0, r[3]);
        else
            ZugeMatrixMultiplyRotation(d, c, c);
        double q[4][4];
        ZugeMatrixToQuaternion(q[0], a);
        ZugeMatrixToQuaternion(q[1], b);
        ZugeMatrixToQuaternion(q[2], c);
        ZugeMatrixToQuaternion(q[3], d);
        // q and -q are the same rotation, but blending between opposite signs would take the long
        // way round. Going upwards matters, since each quaternion is compared with its neighbour
        // after that one may have been flipped.
        for (int k = 1; k < 4; ++k)
            if (ZugeQuaternionDot(q[k], q[k - 1]) < 0.0)
                ZugeQuaternionScale(q[k], q[k], -1.0);
        double p[4][4];
        for (int i = 0; i < 4; ++i) {
            // Slopes per second over the three segments. The inner control points lie a third of
            // the segment along the mean of two neighbouring slopes: with ta = 1, tb = 3 and s1 =
            // 0.3 the first offset is 2 * 0.3 / 3 = 0.2.
            double ta = (q[1][i] - q[0][i]) / s0;
            double tb = (q[2][i] - q[1][i]) / s1;
            double tc = (q[3][i] - q[2][i]) / s2;
            p[0][i] = q[1][i];
            p[1][i] = q[1][i] + 0.5 * (ta + tb) * s1 / 3.0;
            p[2][i] = q[2][i] - 0.5 * (tb + tc) * s1 / 3.0;
            p[3][i] = q[2][i];
        }
        for (int k = 1; k < 4; ++k)
            if (ZugeQuaternionDot(p[k], p[k - 1]) < 0.0)
                ZugeQuaternionScale(p[k], p[k], -1.0);
        // Position within the segment, 0 at key j and 1 at key j + 1.
        double u = double(t - t0) / double(t1 - t0);
        double blend[4], m[16], result[16];
        ZugeDoubleArrayDeCasteljau(blend, p[0], p[1], p[2], p[3], u, 4);
        ZugeMatrixIdentity(m);
        ZugeQuaternionToMatrix(m, blend);
        ZugeMatrixIdentity(result);
        ZugeMatrixMultiplyRotation(result, r0, m);
        order.MatrixToEuler(out, result);
    }

    // The nine values, each channel's layers folded from the last backwards.
    void Evaluate(double out[9]) const
    {
        // Translation layers add and scaling layers multiply, the two upper layers first and in
        // double. Values 10, 1 and 2 give 13 for translation and 20 for scaling.
        for (int c = 0; c < 3; ++c) {
            out[c] = Value(0, 0, c) + (double(Value(0, 1, c)) + Value(0, 2, c));
            out[6 + c] = Value(2, 0, c) * (double(Value(2, 1, c)) * Value(2, 2, c));
        }
        double rotation[kLayers][3];
        for (int layer = 0; layer < kLayers; ++layer)
            Rotation(layer, rotation[layer]);
        // Layer 2 is folded into layer 1 in place, and the next call reads that result to combine
        // it with the base. Swapping the two calls would lose layer 2.
        ZuLayerValuesCombine(ZuFCurveNode::eLayerEuler, 0, rotation[1], rotation[1], rotation[2], 3);
        ZuLayerValuesCombine(ZuFCurveNode::eLayerEuler, 0, out + 3, rotation[0], rotation[1], 3);
    }
};

void RegisterCase(const char* name, bool quaternionWithLayers)
{
    // Shared by both lambdas, because the cases run after this function has returned.
    auto scene = std::make_shared<Scene>(quaternionWithLayers);
    RegisterRatioCase(
        name,
        [scene, quaternionWithLayers](benchmark::State& state) {
            for (auto _ : state) {
                // Each iteration starts again at the first time, so the hints start from 0 again
                // as well, one per curve.
                int hints[9] = {};
                double sum = 0;
                int j = 0;
                for (int64_t t : scene->times) {
                    if (quaternionWithLayers) {
                        // The times ascend, so j only moves forward. It stops at 1998 at the
                        // latest, because the last time lies before key 1999, and keyTimes[j + 1]
                        // stays in range.
                        while (scene->keyTimes[j + 1] < t)
                            ++j;
                        double values[9];
                        FlatTransform{*scene, j, t}.Evaluate(values);
                        // One value per channel is enough to keep the result in use; the same
                        // three are summed on the node's side.
                        sum += values[0] + values[4] + values[8];
                    } else {
                        for (int c = 0; c < 9; ++c)
                            sum += scene->curves[c]->Evaluate(ZuTime(t), &hints[c]);
                    }
                }
                benchmark::DoNotOptimize(sum);
            }
            state.SetItemsProcessed(state.iterations() * int64_t(scene->times.size()));
        },
        [scene](benchmark::State& state) {
            for (auto _ : state) {
                // A single hint serves the whole node here, where the plain baseline keeps nine.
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

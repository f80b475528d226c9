// Node transform evaluation over 10,000 nodes, as one deep chain and as a
// wide tree (a root with 10,000 children), each node with rotation and
// scaling pivots and offsets and a pre-rotation, its rotation active:
// - the default pose: ComputeDefaultGlobalTransform of every node after a
//   take switch, against the same math as a bare loop over flat arrays
//   (nine values per node read from an array, Euler to matrix, the pivot
//   offset, the product with the parent's global found by a parent-index
//   array);
// - a keyed take: EvaluateGlobalTransform of every node at a new time, nine
//   keyed curves per node, against the same loop reading the nine values
//   by bare ZuFCurve::Evaluate calls.
// The deep chain also runs at 20,000 nodes, against itself at 10,000.

#include "RatioReporter.h"

#include "base/ZuRotationOrder.h"
#include "base/ZugeAffineMatrix.h"
#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "curves/ZuFCurve.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeProperties.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;

constexpr int kKeys = 8;

ZuTime Seconds(double seconds)
{
    ZuTime time;
    time.SetFromSeconds(seconds);
    return time;
}

// A new time between the keys at every call.
ZuTime NextTime(double& seconds)
{
    seconds = seconds + 0.125 > kKeys - 1 ? 0.25 : seconds + 0.125;
    return Seconds(seconds);
}

// A tree of nodes with the same values in flat arrays beside it.
struct Scene
{
    ZuMoxSdkManager* manager = nullptr;
    std::vector<ZuMoxNode*> nodes;
    std::vector<int> parents;
    // T, R, S per node; the pivots and the pre-rotation matrix shared.
    std::vector<double> values;
    std::vector<ZuFCurve*> curves;
    ZugeTVector rotationPivot{0.5, 1.0, 0.0, 1.0};
    ZugeTVector scalingPivot{0.0, 0.5, 0.25, 1.0};
    ZugeTVector rotationOffset{0.1, 0.0, 0.0, 1.0};
    ZugeTVector scalingOffset{0.0, 0.0, 0.2, 1.0};
    ZugeTVector preRotation{0.0, 0.0, 15.0, 1.0};

    ~Scene() { delete manager; }
};

Scene* Build(int count, bool chain)
{
    auto* scene = new Scene;
    scene->manager = ZuMoxSdkManager::Create();
    scene->values.resize(size_t(count) * 9);
    for (int i = 0; i < count; ++i) {
        ZuMoxNode* node = scene->manager->CreateNode(("Node" + std::to_string(i)).c_str());
        ZuMoxNodeProperties& p = *node->GetProperties();
        p.m_rotationPivot.Set(scene->rotationPivot);
        p.m_scalingPivot.Set(scene->scalingPivot);
        p.m_rotationOffset.Set(scene->rotationOffset);
        p.m_scalingOffset.Set(scene->scalingOffset);
        p.m_preRotation.Set(scene->preRotation);
        p.m_rotationActive.Set(true);
        node->CopyPropertiesToState();
        double* v = &scene->values[size_t(i) * 9];
        const double t[3] = {0.01 * (i % 7), 0.02, 0.0};
        const double r[3] = {0.5 * (i % 5), 0.25, 0.1 * (i % 3)};
        const double s[3] = {1.0, 1.0 + 0.0001 * (i % 4), 1.0};
        for (int c = 0; c < 3; ++c) {
            v[c] = t[c];
            v[3 + c] = r[c];
            v[6 + c] = s[c];
        }
        node->SetLocalTranslation(ZugeTVector(t[0], t[1], t[2], 1.0));
        node->SetLocalRotation(ZugeTVector(r[0], r[1], r[2], 1.0));
        node->SetLocalScaling(ZugeTVector(s[0], s[1], s[2], 1.0));
        ZuMoxTakeNode* take = node->CreateTakeNode("Walk");
        ZuFCurve* nine[9] = {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                             take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ(),
                             take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ()};
        for (int c = 0; c < 9; ++c) {
            for (int k = 0; k < kKeys; ++k)
                nine[c]->KeyAppend(Seconds(k), float(v[c] + 0.001 * ((k + c) % 3)));
            scene->curves.push_back(nine[c]);
        }
        int parent = i == 0 ? -1 : chain ? i - 1 : 0;
        scene->parents.push_back(parent);
        scene->nodes.push_back(node);
    }
    // Joined from the bottom up: no join climbs the chain.
    for (int i = count - 1; i > 0; --i)
        scene->nodes[size_t(scene->parents[size_t(i)])]->AddChild(scene->nodes[size_t(i)]);
    return scene;
}

Scene& SceneOf(int count, bool chain)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<Scene>> scenes;
    std::unique_ptr<Scene>& scene = scenes[{count, chain}];
    if (!scene)
        scene.reset(Build(count, chain));
    return *scene;
}

// The bare loop: the local matrix with its pivots, then the parent's.
void BareLoop(benchmark::State& state, Scene& scene, bool keyed)
{
    const size_t count = scene.nodes.size();
    std::vector<ZugeAffineMatrix> globals(count);
    const ZugeAffineMatrix pre(scene.preRotation);
    double seconds = 0.25;
    for (auto _ : state) {
        ZuTime time = NextTime(seconds);
        for (size_t i = 0; i < count; ++i) {
            double v[9];
            if (keyed)
                for (int c = 0; c < 9; ++c)
                    v[c] = scene.curves[9 * i + size_t(c)]->Evaluate(time);
            else
                for (int c = 0; c < 9; ++c)
                    v[c] = scene.values[9 * i + size_t(c)];
            ZugeAffineMatrix rm;
            ZugeEulerXYZToMatrix(rm, v[3], v[4], v[5]);
            rm = pre * rm;
            double offset[3];
            for (int c = 0; c < 3; ++c)
                offset[c] = (1.0 - v[6 + c]) * scene.scalingPivot[c] + scene.scalingOffset[c] -
                            scene.rotationPivot[c];
            double turned[3];
            ZugeMatrixRotateVector(turned, rm, offset);
            ZugeAffineMatrix local;
            ZugeMatrixScaleRows(local, rm, v + 6);
            for (int c = 0; c < 3; ++c)
                static_cast<double*>(local)[12 + c] =
                    v[c] + turned[c] + scene.rotationPivot[c] + scene.rotationOffset[c];
            int parent = scene.parents[i];
            globals[i] = parent < 0 ? local : globals[size_t(parent)] * local;
        }
        benchmark::DoNotOptimize(globals.back());
    }
}

void DefaultPose(benchmark::State& state, Scene& scene)
{
    for (auto _ : state) {
        state.PauseTiming();
        for (ZuMoxNode* node : scene.nodes)
            node->SetCurrentTakeNode(0);
        state.ResumeTiming();
        for (ZuMoxNode* node : scene.nodes)
            benchmark::DoNotOptimize(node->ComputeDefaultGlobalTransform());
    }
}

void KeyedTake(benchmark::State& state, Scene& scene)
{
    for (ZuMoxNode* node : scene.nodes)
        node->SetCurrentTakeNode(1);
    double seconds = 0.25;
    for (auto _ : state) {
        ZuTime time = NextTime(seconds);
        for (ZuMoxNode* node : scene.nodes)
            benchmark::DoNotOptimize(node->EvaluateGlobalTransform(time));
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int base = 10000;
    for (bool chain : {true, false}) {
        const std::string shape = chain ? "deep chain" : "wide tree";
        RegisterRatioCase(
            "Default pose, " + shape + " of 10,000",
            [=](benchmark::State& s) { BareLoop(s, SceneOf(base, chain), false); },
            [=](benchmark::State& s) { DefaultPose(s, SceneOf(base, chain)); });
        RegisterRatioCase(
            "Keyed take, " + shape + " of 10,000",
            [=](benchmark::State& s) { BareLoop(s, SceneOf(base, chain), true); },
            [=](benchmark::State& s) { KeyedTake(s, SceneOf(base, chain)); });
    }
    RegisterRatioCase(
        "Default pose, deep chain 20,000 over 10,000", [=](benchmark::State& s) { DefaultPose(s, SceneOf(base, true)); },
        [=](benchmark::State& s) { DefaultPose(s, SceneOf(2 * base, true)); });
    RegisterRatioCase(
        "Keyed take, deep chain 20,000 over 10,000", [=](benchmark::State& s) { KeyedTake(s, SceneOf(base, true)); },
        [=](benchmark::State& s) { KeyedTake(s, SceneOf(2 * base, true)); });
    return RunWithRatios(argc, argv);
}

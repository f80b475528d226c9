// The animation step of an import: nulls with nine transform curves each
// (translations of cubic automatic keys, rotations of user-tangent keys on
// smooth waves, scalings of automatic keys, all at 30 a second), converted
// into the stand-in host's controllers by MoxMaxImport::ImportAnimation
// alone. The host nodes come from the import's earlier steps, run before
// the keys are set; each timed run gets a fresh scene, as the import changes
// its curves. The baseline evaluates the same keys at their own times
// through the curve's running hint, on curves the import never touches.
//
// Rows: filters off (classification, channels and host key writes) and the
// default filters (unroll resampling, gimbal killer, constant key reducer),
// at N nodes and N/2, and at K keys a curve and K/2. N and K are the first
// two arguments (default 50 and 10,000); the size run is printed.

#include "HeapReuse.h"
#include "ScaleReporter.h"

#include "curves/ZuFCurve.h"
#include "platform/hostsdk/Inspection.h"
#include "platform/hostsdk/Interface.h"
#include "platform/registry/Registry.h"
#include "plugin/MoxMaxImport.h"
#include "plugin/MoxMaxUserParams.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNull.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxTakeNode.h"
#include "tests/plugin/StandInImport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;
using Key = ZuFCurveKey;

// The nine curves every node takes, in take order (TX .. SZ).
std::vector<std::unique_ptr<ZuFCurve, void (*)(ZuFCurve*)>> MakeCurves(int keys)
{
    std::vector<std::unique_ptr<ZuFCurve, void (*)(ZuFCurve*)>> curves;
    for (int c = 0; c < 9; ++c) {
        curves.emplace_back(ZuFCurve::Create(), [](ZuFCurve* f) { ZuFCurve::Destroy(f); });
        ZuFCurve& curve = *curves.back();
        curve.ResizeKeyBuffer(keys);
        bool rotation = c >= 3 && c < 6;
        for (int i = 0; i < keys; ++i) {
            double s = i / 30.0;
            double phase = s * (0.7 + 0.1 * c);
            float value = rotation ? float(40.0 * std::sin(phase)) : c < 3 ? float(10.0 * std::cos(phase) + c)
                                                                           : float(1.0 + 0.2 * std::sin(phase));
            float slope = rotation ? float(40.0 * (0.7 + 0.1 * c) * std::cos(phase)) : 0.0f;
            curve.KeySet(i, ZuTime(std::int64_t(std::llround(s * double(ZuTimeTicksPerSecond)))), value,
                         Key::eInterpolationCubic, rotation ? Key::eTangentUser : Key::eTangentAuto, slope, slope, 0,
                         Key::kDefaultWeightValue, Key::kDefaultWeightValue, 0.0f, 0.0f);
        }
    }
    return curves;
}

ZuFCurve* TakeCurve(ZuMoxTakeNode* take, int c)
{
    ZuFCurve* curves[9] = {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                           take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ(),
                           take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ()};
    return curves[c];
}

struct Template
{
    int keys = 0;
    std::vector<std::unique_ptr<ZuFCurve, void (*)(ZuFCurve*)>> curves;
};

Template& Curves(int keys)
{
    static Template t;
    if (t.keys != keys) {
        t.curves = MakeCurves(keys);
        t.keys = keys;
    }
    return t;
}

void Options(bool filters, bool animation)
{
    MoxMaxUserParams& params = GetUserParams();
    params.SetBool(eParamImportAnimation, animation);
    params.SetBool(eParamImportApplyCstKeyRed, filters);
    params.SetBool(eParamImportApplyUnroll, filters);
}

void Import(benchmark::State& state, int nodes, int keys, bool filters)
{
    Template& curves = Curves(keys);
    for (auto _ : state) {
        state.PauseTiming();
        sbhost::Reset();
        auto import = std::make_unique<StandInImport>();
        ZuMoxNode* root = import->GetScene()->GetRootNode();
        std::vector<ZuMoxNode*> made;
        for (int n = 0; n < nodes; ++n) {
            char name[24];
            std::snprintf(name, sizeof name, "N%d", n);
            ZuMoxNode* node = import->GetManager().CreateNode(name);
            node->SetNodeAttribute(import->GetManager().CreateNull());
            root->AddChild(node);
            made.push_back(node);
        }
        // The earlier steps make the host nodes; the keys come after them.
        Options(filters, false);
        import->RunSteps();
        Options(filters, true);
        for (ZuMoxNode* node : made)
            for (int c = 0; c < 9; ++c)
                TakeCurve(node->GetDefaultTakeNode(), c)->CopyFrom(*curves.curves[std::size_t(c)], true);
        Interface* ui = GetCOREInterface();
        SuspendAnimate();
        AnimateOff();
        ui->ProgressStart("Import Animation.", true, nullptr, nullptr);
        state.ResumeTiming();
        import->ImportAnimation(root);
        state.PauseTiming();
        ui->ProgressEnd();
        ResumeAnimate();
        if (!sbhost::Faults().empty())
            state.SkipWithError(sbhost::Faults().front().c_str());
        import.reset();
        sbhost::Reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(nodes) * 9 * keys);
}

void Baseline(benchmark::State& state, int nodes, int keys)
{
    Template& curves = Curves(keys);
    for (auto _ : state) {
        double sum = 0;
        for (int n = 0; n < nodes; ++n)
            for (const auto& curve : curves.curves) {
                int hint = 0;
                for (int i = 0; i < curve->KeyGetCount(); ++i)
                    sum += curve->Evaluate(curve->KeyGetTime(i), &hint);
            }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(nodes) * 9 * keys);
}

// One run a repetition: each run needs a fresh scene, made outside the timing.
void Register(const std::string& name, int nodes, int keys, bool filters)
{
    auto fastest = [](const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); };
    benchmark::RegisterBenchmark((name + "/baseline").c_str(),
                                 [nodes, keys](benchmark::State& s) { Baseline(s, nodes, keys); })
        ->Repetitions(3)
        ->DisplayAggregatesOnly(true)
        ->ComputeStatistics("min", fastest)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "/ours").c_str(),
                                 [nodes, keys, filters](benchmark::State& s) { Import(s, nodes, keys, filters); })
        ->Iterations(1)
        ->Repetitions(3)
        ->DisplayAggregatesOnly(true)
        ->ComputeStatistics("min", fastest)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv)
{
    KeepFreedHeapBlocks();
    int nodes = argc > 1 && argv[1][0] != '-' ? std::atoi(argv[1]) : 50;
    int keys = argc > 2 && argv[2][0] != '-' ? std::atoi(argv[2]) : 10000;
    int skipped = (argc > 1 && argv[1][0] != '-') + (argc > 2 && argv[2][0] != '-');
    for (int i = 1; i + skipped < argc; ++i)
        argv[i] = argv[i + skipped];
    argc -= skipped;
    if (nodes < 2 || keys < 2) {
        std::fprintf(stderr, "usage: animation_import_bench [NODES [KEYS]] [benchmark options]\n");
        return 1;
    }
    std::printf("%d nodes x 9 curves x %d keys (%lld keys a side)\n", nodes, keys,
                static_cast<long long>(nodes) * 9 * keys);
    sbreg::UseStoreFile(nullptr);
    GetUserParams().ResetImportDefaults();
    GetUserParams().SetLoadMode(eLoadCreate);
    for (bool filters : {false, true}) {
        std::string row = filters ? "default filters" : "filters off";
        Register(row + " nodes n=" + std::to_string(nodes / 2), nodes / 2, keys, filters);
        Register(row + " nodes n=" + std::to_string(nodes), nodes, keys, filters);
        Register(row + " keys n=" + std::to_string(keys / 2), nodes, keys / 2, filters);
        Register(row + " keys n=" + std::to_string(keys), nodes, keys, filters);
    }
    ScaleReporter reporter;
    return RunWithReporter(argc, argv, reporter);
}

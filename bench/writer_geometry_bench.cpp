// The skin deformation of the writers against a flat loop that blends the
// same four matrices per point and moves the point.
#include "RatioReporter.h"

#include "formats/ZuWriterGeometry.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxMesh.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace moxsdk_2005_08_beta1;

namespace {

struct Skin
{
    // Makes n random points in the cube from -1 to 1 and binds each of them to four bones with
    // weight 0.25, so the weights of a point add up to 1.
    explicit Skin(int n)
    {
        manager = ZuMoxSdkManager::Create();
        ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
        ZuMoxNode* node = manager->CreateNode("skin");
        mesh = manager->CreateMesh();
        mesh->InitControlPoints(n);
        // The fixed seed gives the same points in every run.
        std::mt19937 random(4);
        std::uniform_real_distribution<double> u(-1, 1);
        for (int i = 0; i < n; ++i)
            mesh->GetControlPoints()[i] = ZugeTVector(u(random), u(random), u(random), 1);
        node->SetNodeAttribute(mesh);
        scene->GetRootNode()->AddChild(node);
        for (int k = 0; k < 4; ++k) {
            ZuMoxNode* bone = manager->CreateNode(("bone" + std::to_string(k)).c_str());
            // Position and rotation both depend on k, so the four links contribute four different
            // matrices to the blend.
            bone->SetLocalTranslation(ZugeTVector(k, 1, 0));
            bone->SetLocalRotation(ZugeTVector(10 * k, 5, 0));
            scene->GetRootNode()->AddChild(bone);
            ZuMoxLink* link = manager->CreateLink();
            link->SetLink(bone);
            link->SetLinkMode(0);  // normalize: the blend the baseline makes
            link->ReserveControlPoints(n);
            for (int i = 0; i < n; ++i)
                link->AddControlPointIndex(i, 0.25);
            mesh->AddLink(link);
            // d comes from the matrices the link holds and e from the bone's current global
            // matrix. Their product is worked out once per link, so the flat loop only blends and
            // multiplies.
            ZugeAffineMatrix d = link->GetTransformLinkMatrix().Inverse() * link->GetTransformMatrix();
            ZugeAffineMatrix e = ZuGetNodeGlobalMatrix(bone).Inverse() * ZugeAffineMatrix();
            matrices.push_back(e.Inverse() * d);
        }
        points.assign(mesh->GetControlPoints(), mesh->GetControlPoints() + n);
        // Per-point weights, as the skin holds them, so that no blend is shared.
        weights.assign(size_t(4) * size_t(n), 0.25);
    }
    // The mesh was made by this manager and is used through a bare pointer, so a Skin must outlive
    // every case that reads it.
    ~Skin() { delete manager; }

    ZuMoxSdkManager* manager;
    ZuMoxMesh* mesh;
    std::vector<ZugeAffineMatrix> matrices;
    std::vector<ZugeTVector> points;
    std::vector<double> weights;
};

void FlatLoop(benchmark::State& state, Skin& skin)
{
    std::vector<ZugeTVector> out(skin.points.size());
    for (auto _ : state) {
        for (size_t i = 0; i < skin.points.size(); ++i) {
            double m[16] = {};
            for (int k = 0; k < 4; ++k) {
                const double* e = skin.matrices[k];
                // The weights lie point by point, four to a point: point 2 uses entries 8 to 11.
                double w = skin.weights[4 * i + k];
                for (int q = 0; q < 16; ++q)
                    m[q] += e[q] * w;
            }
            const ZugeTVector& p = skin.points[i];
            // Points are row vectors, with the translation in elements 12 to 14. Element 12 is
            // added unscaled because w is taken as 1, and the w of the result is not written.
            for (int c = 0; c < 3; ++c)
                out[i][c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void Ours(benchmark::State& state, Skin& skin)
{
    std::vector<ZugeTVector> work(skin.points.size());
    for (auto _ : state) {
        // ZuDeformByLinks works in place, so each iteration starts again from the undeformed
        // points; without the copy the deformations would pile up. The copy is part of the
        // measured time.
        std::memcpy(static_cast<void*>(work.data()), skin.points.data(), sizeof(ZugeTVector) * work.size());
        ZuDeformByLinks(ZugeAffineMatrix(), skin.mesh, work.data());
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Static storage lets the lambdas below use both skins without capturing them, and both are
    // built before anything is timed.
    static Skin half(500000), full(1000000);
    RegisterRatioCase("deform 1,000,000 points by 4 links", [](benchmark::State& s) { FlatLoop(s, full); },
                      [](benchmark::State& s) { Ours(s, full); });
    // The smaller skin serves as the baseline here, so the ratio is time(2N) / time(N), about 2
    // when the cost grows linearly.
    RegisterRatioCase("deform scaling 2N over N", [](benchmark::State& s) { Ours(s, half); },
                      [](benchmark::State& s) { Ours(s, full); });
    return RunWithRatios(argc, argv);
}

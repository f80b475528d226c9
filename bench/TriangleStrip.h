/*
 * The constructor builds the whole scene through one manager, then runs the mesh's control points
 * through the node's own transform to fill world. Writers can then take the scene while baselines
 * take the plain points, both from the same data. The destructor deletes the manager alone, so the
 * other pointers must not be used after it.
 */
#pragma once

#include "base/ZugeAffineMatrix.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

#include <random>
#include <vector>

// The scene the writers' benchmarks write: one moved mesh node "big" of a
// strip of triangles over random points with one material "paint", and the
// points in world space for the baselines.
struct TriangleStrip
{
    explicit TriangleStrip(int triangles)
    {
        using namespace moxsdk_2005_08_beta1;
        manager = ZuMoxSdkManager::Create();
        scene = manager->CreateSceneContainer();
        node = manager->CreateNode("big");
        node->SetLocalTranslation(ZugeTVector(1, 2, 3));
        mesh = manager->CreateMesh();
        const int n = triangles / 2 + 2;
        mesh->InitControlPoints(n);
        // The fixed seed repeats the same points in every run of a build, which keeps timings
        // comparable.
        std::mt19937 random(6);
        std::uniform_real_distribution<double> u(-100, 100);
        for (int i = 0; i < n; ++i)
            mesh->GetControlPoints()[i] = ZugeTVector(u(random), u(random), u(random), 1);
        mesh->ReservePolygons(triangles, 3 * triangles);
        for (int t = 0; t < triangles; ++t) {
            mesh->BeginPolygon();
            // Triangles come in pairs over the same three points: t = 4 and t = 5 both use 2, 3
            // and 4.
            int a = t / 2;
            mesh->AddPolygon(a);
            mesh->AddPolygon(a + 1);
            mesh->AddPolygon(a + 2);
            mesh->EndPolygon();
        }
        material = manager->CreateMaterial("paint");
        mesh->AddMaterial(material, 0);
        mesh->InitMaterialIndices(ZuMoxLayerElement::eAllSame);
        node->SetNodeAttribute(mesh);
        scene->GetRootNode()->AddChild(node);
        // Read back from the node, so world follows the translation set above; the root's
        // transform does not enter.
        ZugeAffineMatrix w(node->GetPivotSetTranslation(0, false), node->GetPivotSetRotation(0, false),
                           node->GetPivotSetScaling(0, false));
        for (int i = 0; i < n; ++i)
            world.push_back(w.TransformPoint(mesh->GetControlPoints()[i]));
    }
    ~TriangleStrip() { delete manager; }
    // A copy would delete the same manager twice.
    TriangleStrip(const TriangleStrip&) = delete;
    TriangleStrip& operator=(const TriangleStrip&) = delete;

    moxsdk_2005_08_beta1::ZuMoxSdkManager* manager;
    moxsdk_2005_08_beta1::ZuMoxSceneContainer* scene;
    moxsdk_2005_08_beta1::ZuMoxNode* node;
    moxsdk_2005_08_beta1::ZuMoxMesh* mesh;
    moxsdk_2005_08_beta1::ZuMoxMaterial* material;
    // In control point order: world[i] belongs to control point i.
    std::vector<ZugeTVector> world;
};

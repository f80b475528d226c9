// The scene container in the numbers of a large production scene:
// - take fan-out over 8,000 keyed nodes in a tree, 1,000 keyed materials and
//   1,000 keyed textures: ten takes added, each made current, the names
//   listed and the takes removed, against the same calls per object in a
//   bare loop over a vector of the objects (names into a std::unordered_set);
// - skins as deformers: meshes skinned to the same 50 bones, every cluster
//   name repeating once per mesh, against making as many deformers of
//   unique names;
// - character poses: a character with every link, FK link and effector set
//   copied with its hierarchy, against the hierarchy alone.
// Each runs at n and 2n: n = 10,000 with --full, 2,500 by default.

#include "ScaleReporter.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveTools.h"
#include "curves/ZuFCurveNode.h"
#include "geometry/ZuMoxDeformer.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxTexture.h"
#include "rigging/ZuCharacterNodeTable.h"
#include "rigging/ZuMoxCharacter.h"
#include "rigging/ZuMoxCharacterPose.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;

// Sets one key at a time given in seconds. The curve may be null, in which case nothing is keyed,
// so callers can pass a curve getter's result without testing it.
void Key(ZuFCurve* curve, double seconds, double value)
{
    if (!curve)
        return;
    ZuTime time;
    time.SetFromSeconds(seconds);
    ZuFCurveInsertCubicAutoKey(*curve, time, float(value));
}

// Keys on every curve of the take's root channels, children first.
void KeyAll(ZuFCurveNode* node, int keys)
{
    // The node is tested in the loop condition and again below, so a null node passes through
    // without a key. This lets callers hand over GetRootCurveNode() unchecked.
    for (int i = 0; node && i < node->GetCount(); ++i)
        KeyAll(node->Get(i), keys);
    // A curve node may carry no curve of its own; then only its children were keyed. With keys = 4
    // a curve gets the values 0, 1, 2 and 3 at the seconds of the same number.
    if (ZuFCurve* curve = node ? node->GetFCurve() : nullptr)
        for (int k = 0; k < keys; ++k)
            Key(curve, k, k);
}

// The item counts below multiply by 10 and FillNamesCase expects 11 names, so both numbers must
// change along with this list.
const char* const kTakes[10] = {"T0", "T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9"};

// One prepared scene with a snapshot of its objects. The bare loops go through the vector while
// the other rows call the container, so both must cover the same objects for the ratio to mean
// anything.
struct TakeScene
{
    std::unique_ptr<ZuMoxSdkManager> manager;
    ZuMoxSceneContainer* scene = nullptr;
    // The objects the fan-out reaches, in its order.
    std::vector<ZuMoxTakeNodeContainer*> objects;
};

// count objects: 80 % nodes in a tree of ten children a node, keyed T, R
// and S; a tenth keyed materials, a tenth keyed textures.
std::unique_ptr<TakeScene> MakeTakeScene(int count)
{
    auto s = std::make_unique<TakeScene>();
    s->manager.reset(ZuMoxSdkManager::Create());
    s->scene = s->manager->CreateSceneContainer();
    ZuMoxSdkManager* m = s->manager.get();
    ZuMoxSceneContent* content = s->scene->GetSceneContent();
    std::vector<ZuMoxNode*> nodes;
    // Multiplied before dividing to stay in whole numbers: 2500 gives 2000 nodes here, and count /
    // 10 below gives 250 materials and 250 textures.
    const int nodeCount = count * 8 / 10;
    for (int i = 0; i < nodeCount; ++i) {
        ZuMoxNode* node = m->CreateNode(("Node " + std::to_string(i)).c_str());
        ZuMoxTakeNode* take = node->GetCurrentTakeNode();
        // Three curves with four keys each, so every node carries twelve keys.
        for (ZuFCurve* curve : {take->GetTransformTX(), take->GetTransformRY(), take->GetTransformSZ()})
            for (int k = 0; k < 4; ++k)
                Key(curve, k, k);
        nodes.push_back(node);
    }
    // Joined from the leaves up, then the tops below the root.
    for (int i = nodeCount - 1; i >= 10; --i)
        nodes[size_t(i / 10 - 1)]->AddChild(nodes[size_t(i)]);
    // By now each top holds its finished subtree, so these few calls bring the whole tree below
    // the root. The second bound covers trees of fewer than ten nodes.
    for (int i = 0; i < 10 && i < nodeCount; ++i)
        s->scene->GetRootNode()->AddChild(nodes[size_t(i)]);
    for (int i = 0; i < count / 10; ++i) {
        ZuMoxMaterial* material = m->CreateMaterial(("Material " + std::to_string(i)).c_str());
        ZuMoxTexture* texture = m->CreateTexture(("Texture " + std::to_string(i)).c_str());
        KeyAll(material->GetCurrentTakeNode()->GetRootCurveNode(), 4);
        KeyAll(texture->GetCurrentTakeNode()->GetRootCurveNode(), 4);
        content->AddMaterial(material);
        content->AddTexture(texture);
    }
    // Gathered only after everything is in the scene, because the vector is not updated later: an
    // object added after this point would be missing from the bare loops.
    s->objects.push_back(s->scene->GetCameraSwitcherNode());
    for (int i = 0; i < content->GetNodeCount(); ++i)
        s->objects.push_back(content->GetNode(i));
    for (int i = 0; i < content->GetTextureCount(); ++i)
        s->objects.push_back(content->GetTexture(i));
    for (int i = 0; i < content->GetMaterialCount(); ++i)
        s->objects.push_back(content->GetMaterial(i));
    return s;
}

// Builds the scene for a size on first request and returns the same one afterwards. The cases
// share it, so each has to remove the takes it added before it returns.
TakeScene& TakeSceneOf(int count)
{
    static std::map<int, std::unique_ptr<TakeScene>> scenes;
    // A new map entry starts as a null pointer, which marks a scene not built yet. References into
    // a std::map stay valid when other sizes are inserted.
    std::unique_ptr<TakeScene>& slot = scenes[count];
    if (!slot)
        slot = MakeTakeScene(count);
    return *slot;
}

// Adds the ten takes either through the container's single call per take or, when bare, by one
// call per object. Both go take by take, so the order of work matches.
void AddTakes(TakeScene& s, bool bare)
{
    for (const char* take : kTakes) {
        if (!bare) {
            s.scene->AddTakeToAll(take);
            continue;
        }
        for (ZuMoxTakeNodeContainer* object : s.objects)
            object->CreateTakeNode(take);
    }
}

void RemoveTakes(TakeScene& s, bool bare)
{
    for (const char* take : kTakes) {
        if (!bare) {
            s.scene->RemoveTakeFromAll(take);
            continue;
        }
        for (ZuMoxTakeNodeContainer* object : s.objects)
            object->RemoveTakeNode(take);
    }
}

// Times the adding alone. Each round must start without the ten takes, so they are removed again
// while the timer is stopped.
void AddTakesCase(benchmark::State& state, int count, bool bare)
{
    TakeScene& s = TakeSceneOf(count);
    for (auto _ : state) {
        AddTakes(s, bare);
        state.PauseTiming();
        // The cleanup takes the bare path in both rows, so the two start each round from a scene
        // restored in the same way.
        RemoveTakes(s, true);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s.objects.size()) * 10);
}

// The mirror of AddTakesCase: the takes are put back with the timer stopped and only their removal
// is timed.
void RemoveTakesCase(benchmark::State& state, int count, bool bare)
{
    TakeScene& s = TakeSceneOf(count);
    for (auto _ : state) {
        state.PauseTiming();
        AddTakes(s, true);
        state.ResumeTiming();
        RemoveTakes(s, bare);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s.objects.size()) * 10);
}

// The takes are added once before the loop, since switching between them leaves them in place. One
// round makes each of the ten current in turn.
void MakeCurrentCase(benchmark::State& state, int count, bool bare)
{
    TakeScene& s = TakeSceneOf(count);
    AddTakes(s, true);
    for (auto _ : state) {
        for (const char* take : kTakes) {
            if (!bare) {
                s.scene->MakeTakeCurrent(take);
                continue;
            }
            for (ZuMoxTakeNodeContainer* object : s.objects)
                object->SetCurrentTakeNode(take);
        }
    }
    // The last round leaves T9 current. Switching back to the default take first means that none
    // of the takes removed next is the current one.
    s.scene->MakeTakeCurrent("Default");
    RemoveTakes(s, true);
    state.SetItemsProcessed(state.iterations() * int64_t(s.objects.size()) * 10);
}

// Compares the container's list of take names with a set and vector filled by hand. The takes are
// added before the timed loop and removed after it.
void FillNamesCase(benchmark::State& state, int count, bool bare)
{
    TakeScene& s = TakeSceneOf(count);
    AddTakes(s, true);
    ZuArrayTemplate<ZuString*> names;
    size_t listed = 0;
    for (auto _ : state) {
        if (!bare) {
            s.scene->FillTakeNameArray(names);
            listed = size_t(names.GetCount());
            continue;
        }
        std::unordered_set<std::string> seen;
        std::vector<std::string> order;
        // insert().second is true only for a name not seen before, so the vector keeps each name
        // once, in order of first appearance.
        for (ZuMoxTakeNodeContainer* object : s.objects)
            for (int i = 0; i < object->GetTakeNodeCount(); ++i)
                if (seen.insert(object->GetTakeNodeName(i)).second)
                    order.push_back(object->GetTakeNodeName(i));
        listed = order.size();
    }
    // The ten added takes and the default one make 11. The check stands outside the loop, so it
    // looks at the result of the last round.
    if (listed != 11)
        state.SkipWithError("not every take listed once");
    // The strings in the array are deleted here by the caller. In the bare row the array was never
    // filled and the loop does nothing.
    for (int i = 0; i < names.GetCount(); ++i)
        delete names[i];
    RemoveTakes(s, true);
    // No factor of 10 here, unlike the other take cases: one round lists the names of all takes in
    // a single pass over the objects.
    state.SetItemsProcessed(state.iterations() * int64_t(s.objects.size()));
}

// Skins

struct SkinScene
{
    std::unique_ptr<ZuMoxSdkManager> manager;
    ZuMoxSceneContainer* scene = nullptr;
    // Counted while the links are made. DeformersCase adds one skin per mesh to get the number of
    // deformers it expects.
    int clusters = 0;
};

std::unique_ptr<SkinScene> MakeSkinScene(int meshes)
{
    auto s = std::make_unique<SkinScene>();
    s->manager.reset(ZuMoxSdkManager::Create());
    ZuMoxSdkManager* m = s->manager.get();
    s->scene = m->CreateSceneContainer();
    ZuMoxNode* root = s->scene->GetRootNode();
    std::vector<ZuMoxNode*> bones;
    for (int b = 0; b < 50; ++b) {
        bones.push_back(m->CreateNode(("Bone " + std::to_string(b)).c_str()));
        root->AddChild(bones.back());
    }
    for (int i = 0; i < meshes; ++i) {
        ZuMoxMesh* mesh = m->CreateMesh();
        mesh->InitControlPoints(50);
        ZuMoxNode* node = m->CreateNode(("Mesh " + std::to_string(i)).c_str());
        node->SetNodeAttribute(mesh);
        root->AddChild(node);
        // Every mesh gets one link to each of the shared bones. Link b moves control point b with
        // full weight, so the indices run from 0 to 49 and need the 50 points set up above.
        for (int b = 0; b < 50; ++b) {
            ZuMoxLink* link = m->CreateLink();
            link->SetLink(bones[size_t(b)]);
            link->AddControlPointIndex(b, 1.0);
            mesh->AddLink(link);
            ++s->clusters;
        }
    }
    return s;
}

SkinScene& SkinSceneOf(int meshes)
{
    static std::unique_ptr<SkinScene> scenes[2];
    // Two slots serve the two sizes registered in main: 200 meshes use slot 0 and 400 use slot 1.
    // Other sizes there would need this choice revised, as a filled slot is returned whatever size
    // it was built for.
    std::unique_ptr<SkinScene>& slot = scenes[meshes > 200 ? 1 : 0];
    if (!slot)
        slot = MakeSkinScene(meshes);
    return *slot;
}

void DeformersCase(benchmark::State& state, int meshes, bool bare)
{
    SkinScene& s = SkinSceneOf(meshes);
    ZuMoxSdkManager* m = s.manager.get();
    // The unique names are built ahead of the loop so that string formatting does not count
    // towards the baseline.
    std::vector<std::string> names;
    if (bare)
        for (int i = 0; i < s.clusters + meshes; ++i)
            names.push_back("Deformer " + std::to_string(i));
    for (auto _ : state) {
        if (bare) {
            // The first deformers are skins, one per mesh, and the rest clusters. With 200 meshes
            // that is 200 skins and 10,000 clusters, the same total the other branch must reach.
            for (int i = 0; i < s.clusters + meshes; ++i)
                s.scene->AddDeformer(m->CreateDeformer(names[size_t(i)].c_str(), i < meshes ? "Skin" : "Cluster"));
        } else {
            s.scene->BuildDeformersFromLinks();
        }
        state.PauseTiming();
        // The count matches only if the round began with no deformers, which is why they are
        // destroyed below before the timer resumes.
        if (s.scene->GetDeformerCount() != s.clusters + meshes)
            state.SkipWithError("not every deformer made");
        s.scene->DestroyDeformers();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s.clusters + meshes));
}

// Character poses

struct PoseScene
{
    std::unique_ptr<ZuMoxSdkManager> manager;
    ZuMoxSceneContainer* scene = nullptr;
    ZuMoxCharacterPose* rigged = nullptr;
    ZuMoxCharacterPose* bare = nullptr;
    // Target of the copies in both rows, reset after each round.
    ZuMoxCharacterPose* destination = nullptr;
};

// A hierarchy of count nodes, ten children a node, below the pose's root.
void FillHierarchy(ZuMoxSdkManager* m, ZuMoxCharacterPose* pose, int count, std::vector<ZuMoxNode*>* made)
{
    std::vector<ZuMoxNode*> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(m->CreateNode(("Joint " + std::to_string(i)).c_str()));
    // Node i goes below node i / 10 - 1: nodes 10 to 19 below node 0, 20 to 29 below node 1. Nodes
    // 0 to 9 have no parent here and go below the pose's root next.
    for (int i = count - 1; i >= 10; --i)
        nodes[size_t(i / 10 - 1)]->AddChild(nodes[size_t(i)]);
    for (int i = 0; i < 10 && i < count; ++i)
        pose->GetRootNode()->AddChild(nodes[size_t(i)]);
    // The node list is optional: only the rigged pose needs it, to pick the nodes its links point
    // to.
    if (made)
        *made = nodes;
}

std::unique_ptr<PoseScene> MakePoseScene(int count)
{
    auto s = std::make_unique<PoseScene>();
    s->manager.reset(ZuMoxSdkManager::Create());
    ZuMoxSdkManager* m = s->manager.get();
    s->scene = m->CreateSceneContainer();
    // CreateCharacterPose returns the index by which GetCharacterPose then finds the pose.
    s->rigged = s->scene->GetCharacterPose(s->scene->CreateCharacterPose("Rigged"));
    s->bare = s->scene->GetCharacterPose(s->scene->CreateCharacterPose("Bare"));
    s->destination = s->scene->GetCharacterPose(s->scene->CreateCharacterPose("Copy"));
    std::vector<ZuMoxNode*> nodes;
    FillHierarchy(m, s->rigged, count, &nodes);
    FillHierarchy(m, s->bare, count, nullptr);
    // The hierarchy alone: a pose without character copies nothing else.
    s->bare->GetScene()->DestroyCharacter(0);
    ZuMoxCharacter* character = s->rigged->GetCharacter();
    ZuMoxControlSet* set = character->GetControlSet();
    // Linked nodes spread over the hierarchy, the deepest among them.
    auto spread = [&nodes](int i, int of) { return nodes[size_t((int64_t(i) * 7919 + of) % int64_t(nodes.size()))]; };
    // The offset keeps the kinds of link on neighbouring nodes. With 2500 nodes, id 1 gives 7919 %
    // 2500 = 419 for the link, 420 for the FK link, 421 for the effector and 422 for the auxiliary
    // one. The node list must not be empty, as its size is the divisor.
    for (int id = 0; id < eCharacterNodeCount; ++id) {
        ZuMoxCharacterLinkRecord record;
        record.node = spread(id, 0);
        character->SetLinkRecord(id, record, true);
        ZuMoxControlSetLink fk;
        fk.node = spread(id, 1);
        set->SetFKLink(id, fk);
    }
    for (int id = 0; id < eCharacterEffectorCount; ++id) {
        ZuMoxControlSetEffector effector;
        effector.node = spread(id, 2);
        set->SetEffector(id, effector);
        set->SetAuxEffector(id, spread(id, 3), 1);
    }
    return s;
}

PoseScene& PoseSceneOf(int count)
{
    static std::map<int, std::unique_ptr<PoseScene>> scenes;
    std::unique_ptr<PoseScene>& slot = scenes[count];
    if (!slot)
        slot = MakePoseScene(count);
    return *slot;
}

// Both rows time the same CopyPose call and differ only in the source, so the ratio shows what the
// character adds to copying a hierarchy of equal size.
void CopyPoseCase(benchmark::State& state, int count, bool bare)
{
    PoseScene& s = PoseSceneOf(count);
    ZuMoxCharacterPose* source = bare ? s.bare : s.rigged;
    for (auto _ : state) {
        s.destination->CopyPose(*source);
        state.PauseTiming();
        // The recursive count leaves out the root itself, so it must equal the number of joints
        // made by FillHierarchy.
        if (s.destination->GetRootNode()->GetChildCount(true) != count)
            state.SkipWithError("the hierarchy was not copied");
        s.destination->ResetPose();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Registers a case at n and 2n, with the bare variant first as the baseline and the container's
// variant second. The lambdas capture run and size by value, so they do not depend on the loop
// variable after it is gone.
template <class Case>
void RegisterRows(const char* row, int n, Case run)
{
    for (int size : {n, 2 * n})
        RegisterRatioCase(
            std::string(row) + " n=" + std::to_string(size), [run, size](benchmark::State& s) { run(s, size, true); },
            [run, size](benchmark::State& s) { run(s, size, false); });
}

} // namespace

// The flag is read before any row is registered because n becomes part of each row's name and
// size. Scenes are built when a case first asks for them, ahead of its timed loop.
int main(int argc, char** argv)
{
    // A quarter of the scene by default, `--full` the whole.
    const int n = TakeFullFlag(argc, argv) ? 10000 : 2500;
    RegisterRows("add ten takes", n, AddTakesCase);
    RegisterRows("make each current", n, MakeCurrentCase);
    RegisterRows("fill take names", n, FillNamesCase);
    RegisterRows("remove ten takes", n, RemoveTakesCase);
    // Counted in meshes, not objects, and the same with or without the flag: 200 and 400 meshes
    // make 10,200 and 20,400 deformers.
    RegisterRows("deformers from links", 200, DeformersCase);
    RegisterRows("copy pose", n, CopyPoseCase);
    ScaleReporter reporter;
    return RunWithReporter(argc, argv, reporter);
}

/*
 * Turns the host's bipeds into characters with links, a control rig and plotted takes.
 * BuildCharactersFromBipeds runs first over the manager's nodes: it fills one record for each
 * biped root, shares it with the other driven nodes and sets their figure pose.
 * BuildCharacterFromBiped then links the parts, builds effectors and FK nodes, and plots each
 * pair. All of these steps read the record attached to the nodes, so it must be in place before
 * them.
 */
#include "plugin/MoxMaxBipedCharacter.h"

#include "base/ZugeMatrixMath.h"
#include "base/ZugeRGBVector.h"
#include "base/ZugeTVector.h"
#include "platform/hostsdk/Character.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/Interface.h"
#include "plugin/MoxMaxHostHelpers.h"
#include "plugin/MoxMaxMoxSdkManager.h"
#include "plugin/MoxMaxNode.h"
#include "rigging/ZuMoxCharacter.h"
#include "rigging/ZuMoxMarker.h"
#include "scene/ZuMoxSceneContainer.h"

#include <cmath>
#include <string>
#include <unordered_map>

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr int kLeftArm = 12;
constexpr int kRightArm = 16;

MoxMaxNode* Child(MoxMaxNode* node, int i)
{
    return static_cast<MoxMaxNode*>(node->GetChild(i));
}

std::string NameOf(const ZuMoxNode* node)
{
    return node->GetNameWithoutPrefix().Buffer();
}

// Translation, Euler XYZ degrees and scaling of a host matrix.
void Decompose(const Matrix3& m, ZugeTVector& t, ZugeTVector& r, ZugeTVector& s)
{
    // The host matrix is laid out by rows with the translation in the fourth, hence elements 12 to
    // 14.
    double rows[16];
    MatrixFromHostMatrix(rows, m);
    double angles[3], scaling[3];
    ZugeAffineMatrixGetRotation(angles, rows);
    ZugeAffineMatrixGetScaling(scaling, rows);
    t = ZugeTVector(rows[12], rows[13], rows[14]);
    r = ZugeTVector(angles[0], angles[1], angles[2]);
    s = ZugeTVector(scaling[0], scaling[1], scaling[2]);
}

void SetLocalFrom(ZuMoxNode* node, const Matrix3& m)
{
    ZugeTVector t, r, s;
    Decompose(m, t, r, s);
    node->SetLocalTranslation(t);
    node->SetLocalRotation(r);
    node->SetLocalScaling(s);
}

// A name the record does not hold counts as identity, so the products made with the result stay
// usable.
Matrix3 FigureOrIdentity(const BipedStructure* record, const std::string& name)
{
    const Matrix3* found = FindFigureTransform(record, name.c_str());
    return found ? *found : Matrix3(true);
}

// Without a transform the offsets keep their defaults.
void SetLink(ZuMoxCharacter* character, int id, MoxMaxNode* node, const char* name, const Matrix3* t)
{
    ZuMoxCharacterLinkRecord link;
    link.node = node;
    link.name = name;
    if (t)
        Decompose(*t, link.translationOffset, link.rotationOffset, link.scalingOffset);
    character->SetLinkRecord(id, link, true);
}

// An arm's link: the rest rotation, with the lengths of T's axes and its
// translation.
Matrix3 ArmRest(const Matrix3& t, float turnZ)
{
    // The row lengths are the scale along each axis. T's own rotation is dropped: the fixed rest
    // turns replace it, the scaling goes in front of them, and the translation is set last so that
    // the turns do not move it.
    Point3 lengths(Length(t.GetRow(0)), Length(t.GetRow(1)), Length(t.GetRow(2)));
    Matrix3 rest(true);
    rest.RotateX(kBipedArmRotationX);
    rest.RotateY(0.0f);
    rest.RotateZ(turnZ);
    rest = ScaleMatrix(lengths) * rest;
    rest.SetTrans(t.GetTrans());
    return rest;
}

// How the links below a part are bound: chained up to a stop id, or each
// child in turn.
struct Chain
{
    // Chained sends each child's subtree to BindCharacterLinks; otherwise BuildCharacterLinks
    // steps through the children itself. The stop id matters only when chained.
    bool chained = false;
    int stopId = -1;
};

Chain ChainOf(int id, const BipedStructure* record)
{
    // Without a record the leg count is 0, which picks the longer chain. Three leg links end the
    // chain from 1 at 3, and any other number ends it at 4; from 5 the ends are 7 and 8.
    int legLinks = record ? record->header.legLinks : 0;
    switch (id) {
    case 1:
        return {true, legLinks == 3 ? 3 : 4};
    case 5:
        return {true, legLinks == 3 ? 7 : 8};
    case 10:
        return {true, 19};
    case 92:
        return {true, 20};
    case 20:
    case 132:
    case 137:
    case 142:
    case 147:
    case 152:
    case 162:
    case 167:
    case 172:
    case 177:
    case 182:
        // Nodes without a part id also report -1, so such a chain ends at the first node below
        // that has no id.
        return {true, -1};
    default:
        return {};
    }
}

// The link of one part as BuildCharacterLinks makes it; its chain.
Chain LinkPart(MoxMaxNode* node, ZuMoxCharacter* character, const Matrix3& rootMatrix)
{
    // A node that is not a named part gets no link and an empty chain, so the build still goes
    // through its children one by one.
    const char* name = BipedPartNameOfNode(node);
    int id = BipedCharacterNodeIdOfNode(node);
    if (!name || id == -1)
        return {};
    const BipedStructure* record = node->GetBipedRecord();
    HostNode* host = node->GetHostNode();
    // Vectors are rows here, so the figure transform applies first and the scene root's matrix
    // after it.
    Matrix3 t = FigureOrIdentity(record, host ? host->GetName() : "") * rootMatrix;
    // The two arms take a fixed rest rotation instead of the figure's and differ only in the turn
    // about Z.
    if (id == kLeftArm)
        t = ArmRest(t, 0.0f);
    else if (id == kRightArm)
        t = ArmRest(t, kBipedRightArmRotationZ);
    SetLink(character, id, node, name, &t);
    return ChainOf(id, record);
}

}  // namespace

// The figure pose of a node relative to its parent. Own times the inverse of the parent's takes
// the parent's part away: without rotation, a node at x 10 under a parent at x 4 gets x 6. Scale
// is removed from both, so the result holds only rotation and translation.
void GetBipedLocalFigureTransform(const MoxMaxNode* node, Matrix3& out, const BipedStructure* record)
{
    out = Matrix3(true);
    if (!node)
        return;
    Matrix3 own = FigureOrIdentity(record, NameOf(node));
    HostNode* host = node->GetHostNode();
    HostNode* parent = host ? host->GetParentNode() : nullptr;
    Matrix3 above(true);
    // The node that owns the record is the biped's root, whose parent lies outside the figure, so
    // the parent's node transform at time 0 is used. For the others the parent's pose comes from
    // the same record.
    if (node->OwnsBipedRecord())
        above = parent ? parent->GetNodeTM(0) : Matrix3(true);
    else if (parent)
        above = FigureOrIdentity(record, parent->GetName());
    out = RemoveScale(own) * Inverse(RemoveScale(above));
}

void ApplyBipedFigureTransform(MoxMaxNode* node)
{
    if (!node || !node->GetBipedRecord())
        return;
    Matrix3 local;
    GetBipedLocalFigureTransform(node, local, node->GetBipedRecord());
    SetLocalFrom(node, local);
}

// Links the parts below a chain start until the stop id and returns the stop node, or null when
// there is none. The stop itself is not linked here, and its subtree is not entered; the caller
// carries on from it.
MoxMaxNode* BindCharacterLinks(MoxMaxNode* node, ZuMoxCharacter* character, const Matrix3& rootMatrix, int stopId)
{
    if (!node || !character)
        return nullptr;
    // The stop met last: a part that ends the chain is answered wherever
    // among the children it stands.
    MoxMaxNode* met = nullptr;
    std::vector<MoxMaxNode*> stack{node};
    while (!stack.empty()) {
        MoxMaxNode* n = stack.back();
        stack.pop_back();
        int id = BipedCharacterNodeIdOfNode(n);
        if (id == stopId) {
            met = n;
            continue;
        }
        const char* name = BipedPartNameOfNode(n);
        if (name && id != -1) {
            // Links inside a chain take the figure transform relative to the parent, while
            // LinkPart uses the record's transform itself. Without a record the link keeps its
            // default offsets.
            Matrix3 t(true);
            if (n->GetBipedRecord()) {
                GetBipedLocalFigureTransform(n, t, n->GetBipedRecord());
                t = t * rootMatrix;
            }
            SetLink(character, id, n, name, n->GetBipedRecord() ? &t : nullptr);
        }
        // Pushed in reverse so that the first child is popped first. The order counts, because the
        // stop met last is the one returned.
        for (int i = n->GetChildCount() - 1; i >= 0; --i)
            stack.push_back(Child(n, i));
    }
    return met;
}

// Walks the biped with its own stack instead of recursion. Each frame remembers the next child to
// visit and how its children are bound, so the walk can resume a part after finishing a subtree.
void BuildCharacterLinks(MoxMaxNode* node, ZuMoxCharacter* character, const Matrix3& rootMatrix)
{
    if (!node || !character)
        return;
    struct Frame
    {
        MoxMaxNode* node;
        Chain chain;
        int next;
    };
    std::vector<Frame> stack;
    stack.push_back({node, LinkPart(node, character, rootMatrix), 0});
    while (!stack.empty()) {
        // The reference is good only until the next push_back, which may move the stack's storage.
        // Each branch below therefore changes top before it pushes and does not touch it
        // afterwards.
        Frame& top = stack.back();
        if (top.next >= top.node->GetChildCount()) {
            stack.pop_back();
            continue;
        }
        MoxMaxNode* child = Child(top.node, top.next++);
        if (!top.chain.chained) {
            stack.push_back({child, LinkPart(child, character, rootMatrix), 0});
            continue;
        }
        // A null result means the chain ran out below this child, whose parts are linked by then,
        // so the loop goes on to the next child with the same stop id.
        if (MoxMaxNode* met = BindCharacterLinks(child, character, rootMatrix, top.chain.stopId)) {
            // The chain ends there: the build goes on from the part met, and
            // no further child of this one is visited.
            top.next = top.node->GetChildCount();
            stack.push_back({met, LinkPart(met, character, rootMatrix), 0});
        }
    }
}

void BuildFkRig(MoxMaxNode* node, ZuMoxCharacter* character, ZuMoxNode* parent, MoxMaxMoxSdkManager* manager,
                std::vector<BipedPlotPair>& pairs)
{
    if (!node || !character || !manager)
        return;
    // Each entry carries the nearest FK node above it, so the FK nodes keep the biped's hierarchy
    // even across nodes that are not parts.
    std::vector<std::pair<MoxMaxNode*, ZuMoxNode*>> stack{{node, parent}};
    while (!stack.empty()) {
        // The entry is copied out before pop_back destroys it.
        auto [n, above] = stack.back();
        stack.pop_back();
        const char* name = BipedPartNameOfNode(n);
        int id = BipedCharacterNodeIdOfNode(n);
        // Stays the parent's FK node when this node gets none, and its children are then attached
        // there.
        ZuMoxNode* below = above;
        if (name && id != -1) {
            ZuMoxMarker* marker = manager->CreateMarker();
            MoxMaxNode* fk = manager->CreateNodeForHost(name, nullptr);
            if (marker && fk) {
                marker->SetLook(ZuMoxMarker::eSphere);
                marker->SetColor(ZugeRGBVector(1.0, 1.0, 0.0, 1.0));
                fk->SetNodeAttribute(marker);
                // The local figure transform fits here because the FK nodes are nested like the
                // parts they stand for.
                if (n->GetBipedRecord()) {
                    Matrix3 local;
                    GetBipedLocalFigureTransform(n, local, n->GetBipedRecord());
                    SetLocalFrom(fk, local);
                }
                ZuMoxControlSetLink link;
                link.node = fk;
                link.name = name;
                character->GetControlSet()->SetFKLink(id, link);
                if (above)
                    above->AddChild(fk);
                // Only collected here; the caller plots the takes once the whole rig stands.
                pairs.push_back({n, fk});
                below = fk;
            }
        }
        for (int i = n->GetChildCount() - 1; i >= 0; --i)
            stack.emplace_back(Child(n, i), below);
    }
}

void BuildEffectorRig(MoxMaxNode* node, ZuMoxCharacter* character, ZuMoxNode* parent, MoxMaxMoxSdkManager* manager,
                      std::vector<BipedPlotPair>& pairs)
{
    if (!node || !character || !manager)
        return;
    // No parent travels on this stack: the effectors all hang directly under the given parent, not
    // under one another as the FK nodes do.
    std::vector<MoxMaxNode*> stack{node};
    while (!stack.empty()) {
        MoxMaxNode* n = stack.back();
        stack.pop_back();
        int e = BipedEffectorIdOfNode(n);
        const char* name = BipedPartNameOfNode(n);
        if (e != -1 && name) {
            ZuMoxMarker* marker = manager->CreateMarker();
            MoxMaxNode* effector = manager->CreateNodeForHost((std::string(name) + "_Effector").c_str(), nullptr);
            if (marker && effector) {
                marker->SetLook(ZuMoxMarker::eSphere);
                marker->SetType(ZuMoxMarker::eIKEffector);
                // Ids up to 4 and id 15 are blue, the rest red.
                bool blue = e <= 4 || e == 15;
                marker->SetColor(blue ? ZugeRGBVector(0.25, 0.25, 1.0, 1.0) : ZugeRGBVector(1.0, 0.25, 0.25, 1.0));
                effector->SetNodeAttribute(marker);
                // The record's transform is used as it is, not relative to the biped parent, since
                // the effector does not sit below that parent's counterpart.
                SetLocalFrom(effector, FigureOrIdentity(n->GetBipedRecord(), NameOf(n)));
                ZuMoxControlSetEffector flags;
                flags.node = effector;
                flags.show = true;
                // Ids 1 to 4 reach for a position, and only 1 and 2 for a rotation as well.
                // Effector 3 thus starts with translation active and rotation off, and effector 5
                // with both off.
                flags.tActive = e >= 1 && e <= 4;
                flags.rActive = e == 1 || e == 2;
                character->GetControlSet()->SetEffector(e, flags);
                if (parent)
                    parent->AddChild(effector);
                pairs.push_back({n, effector});
            }
        }
        for (int i = n->GetChildCount() - 1; i >= 0; --i)
            stack.push_back(Child(n, i));
    }
}

void BuildCharacterFromBiped(const BipedCharacterPair& pair, ZuMoxNode* sceneRoot, MoxMaxMoxSdkManager* manager)
{
    if (!pair.root || !pair.character || !manager)
        return;
    // Holds the scene root's rotation and scaling but not its translation; without a scene root it
    // stays identity. The root's angles are in degrees and the host's matrix calls take radians.
    Matrix3 rootMatrix(true);
    if (sceneRoot) {
        ZugeTVector r = sceneRoot->GetLocalRotation();
        ZugeTVector s = sceneRoot->GetLocalScaling();
        rootMatrix.RotateZ(float(r[2] * kDegreesToRadians));
        rootMatrix.RotateY(float(r[1] * kDegreesToRadians));
        rootMatrix.RotateX(float(r[0] * kDegreesToRadians));
        rootMatrix.Scale(Point3(float(s[0]), float(s[1]), float(s[2])));
    }
    // The links come before the rig, so a rig node that cannot be made still leaves a linked
    // character.
    BuildCharacterLinks(pair.root, pair.character, rootMatrix);
    pair.character->GetControlSet()->SetType(ZuMoxControlSet::EType(1));

    ZuMoxNode* rig = manager->CreateNode((NameOf(pair.root) + ":ControlRig").c_str());
    if (!rig)
        return;
    if (sceneRoot)
        sceneRoot->AddChild(rig);
    // The record's limb keys are indexed once for all its parts.
    BipedLimbKeyIndex index(pair.root->GetBipedRecord());
    std::vector<BipedPlotPair> effectors, links;
    // Both builders fill their own list because the plotting differs: effector pairs are plotted
    // with true, FK pairs with false, and both share the one key index.
    BuildEffectorRig(pair.root, pair.character, rig, manager, effectors);
    for (const BipedPlotPair& p : effectors)
        PlotBipedTake(p, true, &index);
    BuildFkRig(pair.root, pair.character, rig, manager, links);
    for (const BipedPlotPair& p : links)
        PlotBipedTake(p, false, &index);
    // The character takes its input from a control-set plug only: the offer
    // of the rig node leaves it as it was.
    pair.character->SetInput(ZuMoxCharacter::eInputControlSet, rig);
}

void BuildCharactersFromBipeds(Interface* mainInterface, MoxMaxMoxSdkManager* manager, ZuMoxSceneContainer* scene,
                               ZuMoxNode* sceneRoot)
{
    // Without a biped core, a manager or a scene, nothing is built and the nodes stay as they are.
    BipedCore* core = GetBipedCore();
    if (!core || !manager || !scene)
        return;
    // The roots first, so that a part met before its root in the manager's
    // order still finds the record.
    std::unordered_map<HostNode*, BipedStructure*> records;
    std::vector<BipedCharacterPair> characters;
    std::vector<MoxMaxNode*> driven;
    for (int i = 0; i < manager->GetNodeCount(); ++i) {
        // Only biped-driven nodes with a host node go on. They are all gathered in driven, roots
        // included, for the second pass.
        auto* node = static_cast<MoxMaxNode*>(manager->GetNode(i));
        HostNode* host = node && node->IsBipedDriven() ? node->GetHostNode() : nullptr;
        if (!host)
            continue;
        driven.push_back(node);
        // A root is a node that is its own root. The count test keeps a second node of the same
        // host from filling another record; the pass below lends it the first one.
        if (core->GetRootNode(host) != host || records.count(host))
            continue;
        auto* record = new BipedStructure;
        core->FillStructure(host, record, mainInterface);
        // The flag true makes this node the record's owner. The other nodes get the same pointer
        // with false below, so they must not outlive the owner's record.
        node->SetBipedRecord(record, true);
        records.emplace(host, record);
        // If no character comes back, the record stays and the figure pose is still applied, but
        // no links or rig are built for this biped.
        if (ZuMoxCharacter* character = scene->GetCharacter(scene->CreateCharacter(NameOf(node).c_str())))
            characters.push_back({node, character});
    }
    for (MoxMaxNode* node : driven) {
        auto found = records.find(core->GetRootNode(node->GetHostNode()));
        if (found == records.end())
            continue;
        // The owner already holds this record and is skipped, since setting it again with false
        // would take its ownership away.
        if (node->GetBipedRecord() != found->second)
            node->SetBipedRecord(found->second, false);
        // Must follow SetBipedRecord, as a node without a record is passed over.
        ApplyBipedFigureTransform(node);
    }
    int n = int(characters.size());
    for (int i = 0; i < n; ++i) {
        // The percentage is taken before each character is built: three characters report 0, 33
        // and 66. The loop does not run for n of 0, so the division is never by zero.
        if (mainInterface)
            mainInterface->ProgressUpdate(i * 100 / n, false, "Building MOX Character...");
        BuildCharacterFromBiped(characters[std::size_t(i)], sceneRoot, manager);
    }
}

}  // namespace moxsdk_2005_08_beta1

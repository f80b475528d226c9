/*
 * Builds one densely linked scene and returns pointers to the objects that tests reach for most.
 * BuildEverythingScene makes the nodes first, then hands the same struct to helpers that add
 * constraints, characters and poses. Those helpers read the node pointers from the struct, so the
 * skeleton, mesh, camera and light must be filled in before they run. Takes come last, and each
 * one is made current before its curves are keyed.
 */
#pragma once

#include "geometry/ZuMoxDeformer.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "geometry/ZuMoxShape.h"
#include "geometry/ZuMoxTexture.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxCharacter.h"
#include "rigging/ZuMoxCharacterPose.h"
#include "rigging/ZuMoxConstraintAim.h"
#include "rigging/ZuMoxConstraintChannel.h"
#include "rigging/ZuMoxConstraintParent.h"
#include "rigging/ZuMoxConstraintSingleChainIK.h"
#include "rigging/ZuMoxControlSetPlug.h"
#include "rigging/ZuMoxLight.h"
#include "rigging/ZuMoxMarker.h"
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxGenericNode.h"
#include "scene/ZuMoxGlobalLightSettings.h"
#include "scene/ZuMoxGlobalTimeSettings.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNull.h"
#include "scene/ZuMoxOpticalReference.h"
#include "scene/ZuMoxPose.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneInfo.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxSkeleton.h"
#include "scene/ZuMoxTakeInfo.h"
#include "scene/ZuMoxTakeNode.h"
#include "scene/ZuMoxThumbnail.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveTools.h"

#include <string>
#include <vector>

// A scene holding an object of every kind the scene model has, linked the
// way files link them, for tests that take scenes down, read and write
// them. Everything is made through the manager and the scene; nothing is
// owned by the builder.
namespace everythingscene {

using namespace moxsdk_2005_08_beta1;

// The pointers only refer to objects held elsewhere, so copying or dropping this struct frees
// nothing. They start as null and are filled in as the build goes on, which makes the order of the
// steps matter to the helpers.
struct EverythingScene
{
    ZuMoxSdkManager* manager = nullptr;
    ZuMoxSceneContainer* scene = nullptr;
    // The skeleton: hips, spine, head, and a leg below the hips.
    ZuMoxNode* hips = nullptr;
    ZuMoxNode* spine = nullptr;
    ZuMoxNode* head = nullptr;
    ZuMoxNode* leg = nullptr;
    ZuMoxNode* mesh = nullptr;
    ZuMoxNode* camera = nullptr;
    ZuMoxNode* light = nullptr;
    // The character linked to the skeleton, one fed by it, one by a plug.
    ZuMoxCharacter* rigged = nullptr;
    ZuMoxCharacter* follower = nullptr;
    ZuMoxCharacter* plugged = nullptr;
    std::vector<std::string> takes;
};

namespace detail {

// Makes a node, gives it the attribute and hangs it below the parent, in that order. A null
// attribute is allowed and leaves the node without one, as "Plain" is. The returned node can serve
// as the parent of the next call, which is how the skeleton is chained.
inline ZuMoxNode* Below(EverythingScene& s, ZuMoxNode* parent, const char* name, ZuMoxNodeAttribute* attribute)
{
    ZuMoxNode* node = s.manager->CreateNode(name);
    if (attribute)
        node->SetNodeAttribute(attribute);
    parent->AddChild(node);
    return node;
}

// Adds one key at a time given in seconds. A null curve is skipped silently, so a channel that is
// missing from a take leaves the scene without that key and does not stop the build.
inline void Key(ZuFCurve* curve, double seconds, double value)
{
    if (!curve)
        return;
    ZuTime time;
    time.SetFromSeconds(seconds);
    ZuFCurveInsertCubicAutoKey(*curve, time, float(value));
}

// Gives the mesh a unit square with materials, layer elements, a shape and two links. It reads
// hips, leg and spine from the struct, so the skeleton has to exist before this call.
inline void FillMesh(EverythingScene& s, ZuMoxMesh* mesh, ZuMoxMaterial* material, ZuMoxTexture* texture)
{
    mesh->InitControlPoints(4);
    // Integer division and remainder lay out the corners: i = 0, 1, 2, 3 gives (0,0), (1,0),
    // (0,1), (1,1).
    for (int i = 0; i < 4; ++i)
        mesh->SetControlPointAt(ZugeTVector(i % 2, i / 2, 0, 1), ZugeTVector(0, 0, 1, 0), i);
    mesh->BeginPolygon(0, 0, 0);
    // The corners are stored row by row, so the outline must visit 0, 1, 3, 2. Plain order 0, 1,
    // 2, 3 would cross itself. This order runs counterclockwise seen from +Z, which agrees with
    // the normals (0, 0, 1).
    for (int i : {0, 1, 3, 2})
        mesh->AddPolygon(i, i);
    mesh->EndPolygon();
    mesh->AddMaterial(material, 0);
    mesh->AddTexture(texture, 0);
    ZuMoxLayer* layer = mesh->GetOrCreateLayer0();
    ZuMoxLayerElementNormal* normals = layer->GetOrCreateNormals();
    for (int i = 0; i < 4; ++i)
        normals->GetDirectArray().Add(ZugeTVector(0, 0, 1, 0));
    ZuMoxLayerElementUV* uvs = layer->GetOrCreateUVs();
    for (int i = 0; i < 4; ++i)
        uvs->GetDirectArray().Add(ZugeTVector2(i % 2, i / 2));
    // The group and colour elements are made with new and set on the layer, unlike the normals and
    // UVs, which the layer creates itself. Each gets a single entry, not one per corner.
    auto* groups = new ZuMoxLayerElementPolygonGroup;
    groups->GetDirectArray().Add(7);
    layer->SetPolygonGroups(groups);
    auto* colors = new ZuMoxLayerElementColor;
    colors->GetDirectArray().Add(ZugeRGBAVector(1, 0, 0, 1));
    layer->SetVertexColors(colors);
    ZuMoxShape* shape = s.manager->CreateShape();
    // The shape has as many control points as the mesh, four.
    shape->InitControlPoints(4);
    mesh->AddShape(shape, "Smile");
    const ZuMoxNode* bones[] = {s.hips, s.leg};
    for (int b = 0; b < 2; ++b) {
        ZuMoxLink* link = s.manager->CreateLink();
        link->SetLink(const_cast<ZuMoxNode*>(bones[b]));
        link->SetAssociateModel(s.spine);
        // Each bone takes its own pair of points: hips (b = 0) gets 0 and 1, leg (b = 1) gets 2
        // and 3. The first of a pair is added with 0.5 and the second with 1.0.
        link->AddControlPointIndex(2 * b, 0.5);
        link->AddControlPointIndex(2 * b + 1, 1.0);
        mesh->AddLink(link);
    }
}

// A template because the position, rotation and scale constraints are passed as their own types
// while the calls on them are the same.
template <class Constraint>
void Channel(Constraint* channel, EverythingScene& s)
{
    channel->SetConstrainedObject(s.camera);
    channel->AddConstraintSource(s.head, 100.0);
    channel->AddConstraintSource(s.leg, 50.0);
}

inline void AddConstraints(EverythingScene& s)
{
    ZuMoxSdkManager* m = s.manager;
    // The kind number decides which class the constraint is cast to below. The static_casts are
    // unchecked, so a case must name the class that CreateConstraint makes for its number.
    for (int kind = 1; kind <= 6; ++kind) {
        ZuMoxConstraint* constraint = m->CreateConstraint(("Kind " + std::to_string(kind)).c_str(), kind);
        s.scene->AddConstraint(constraint);
        switch (kind) {
        case 1:
            Channel(static_cast<ZuMoxConstraintPosition*>(constraint), s);
            break;
        case 2:
            Channel(static_cast<ZuMoxConstraintRotation*>(constraint), s);
            break;
        case 3:
            Channel(static_cast<ZuMoxConstraintScale*>(constraint), s);
            break;
        case 4: {
            auto* parent = static_cast<ZuMoxConstraintParent*>(constraint);
            parent->SetConstrainedObject(s.light);
            parent->AddConstraintSource(s.spine, 100.0);
            break;
        }
        case 5: {
            // The chain runs from hips to leg, which is its direct child, with the mesh node as
            // effector.
            auto* ik = static_cast<ZuMoxConstraintSingleChainIK*>(constraint);
            ik->SetFirstJointObject(s.hips);
            ik->SetEndJointObject(s.leg);
            ik->SetEffectorObject(s.mesh);
            ik->AddPoleVectorObject(s.head, 100.0);
            break;
        }
        case 6: {
            auto* aim = static_cast<ZuMoxConstraintAim*>(constraint);
            aim->SetConstrainedObject(s.camera);
            aim->AddConstraintSource(s.head, 100.0);
            aim->SetWorldUpObject(s.spine);
            break;
        }
        }
    }
}

inline void AddCharacters(EverythingScene& s)
{
    ZuMoxSceneContainer* scene = s.scene;
    s.rigged = scene->GetCharacter(scene->CreateCharacter("Rigged"));
    s.follower = scene->GetCharacter(scene->CreateCharacter("Follower"));
    s.plugged = scene->GetCharacter(scene->CreateCharacter("Plugged"));
    ZuMoxNode* bones[] = {s.hips, s.spine, s.head, s.leg};
    // Link ids for hips, spine, head and leg, matched to the bones by position. Links and FK links
    // use these ids, while effectors below use the plain loop index 0 to 3.
    const int ids[] = {1, 8, 15, 3};
    for (int i = 0; i < 4; ++i) {
        ZuMoxCharacterLinkRecord record;
        record.node = bones[i];
        record.name = bones[i]->GetName();
        // Gives each of the four links a different rotation order, 0 to 3.
        record.rotationOrder = i;
        s.rigged->SetLinkRecord(ids[i], record, true);
        ZuMoxControlSetLink fk;
        fk.node = bones[i];
        fk.name = bones[i]->GetName();
        s.rigged->GetControlSet()->SetFKLink(ids[i], fk);
        ZuMoxControlSetEffector effector;
        effector.node = bones[i];
        effector.tActive = true;
        s.rigged->GetControlSet()->SetEffector(i, effector);
        // The remainder wraps round the bone list, so an effector's two extra nodes differ from
        // each other and from its own. For i = 0 they are spine and head; for i = 3 they are hips
        // and spine.
        s.rigged->GetControlSet()->SetAuxEffector(i, bones[(i + 1) % 4], 1);
        s.rigged->GetControlSet()->SetAuxEffector(i, bones[(i + 2) % 4], 2);
    }
    s.rigged->GetParamValues()->SetValue(3, 25.0);
    // The input is another character, so "Rigged" has to be created before this point.
    s.follower->SetInput(ZuMoxCharacter::eInputCharacter, s.rigged);
    ZuMoxControlSetPlug* plug = scene->GetControlSetPlug(scene->CreateControlSetPlug("Rig"));
    s.plugged->SetInput(ZuMoxCharacter::eInputControlSet, plug);
    // No character takes this plug as input, so the scene has both a connected and an unconnected
    // one.
    scene->CreateControlSetPlug("Spare");
}

inline void AddPoses(EverythingScene& s)
{
    ZuMoxSceneContainer* scene = s.scene;
    s.manager->BuildBindPose(scene);
    ZuMoxPose* rest = s.manager->CreatePose("Rest", 0);
    ZugeMatrix identity;
    // The rest pose refers to nodes by name, not by pointer.
    rest->Add(s.hips->GetName(), identity);
    rest->Add(s.head->GetName(), identity, true);
    scene->AddPose(rest);

    ZuMoxCharacterPose* byHand = scene->GetCharacterPose(scene->CreateCharacterPose("By Hand"));
    ZuMoxNode* root = byHand->GetRootNode();
    // These are new nodes below the character pose's own root. They share the names "Hips" and
    // "Spine" with the scene's skeleton but are not s.hips and s.spine.
    ZuMoxNode* hips = s.manager->CreateNode("Hips");
    ZuMoxNode* spine = s.manager->CreateNode("Spine");
    hips->AddChild(spine);
    root->AddChild(hips);
    ZuMoxCharacterLinkRecord record;
    record.node = spine;
    // Id 8 is the spine here as well, the same as in AddCharacters. Only the node is set, so the
    // record's other fields keep their defaults.
    byHand->GetCharacter()->SetLinkRecord(8, record, true);
    ZuMoxControlSetEffector effector;
    effector.node = hips;
    byHand->GetCharacter()->GetControlSet()->SetEffector(0, effector);
    ZuMoxCharacterPose* copied = scene->GetCharacterPose(scene->CreateCharacterPose("Copied"));
    // Copying comes last, once the source pose has its nodes, link and effector.
    copied->CopyPose(*byHand);
}

} // namespace detail

// Every kind of object in one scene of the manager, with three takes made
// current in turn.
inline EverythingScene BuildEverythingScene(ZuMoxSdkManager* manager)
{
    using namespace detail;
    EverythingScene s;
    s.manager = manager;
    s.scene = manager->CreateSceneContainer();
    ZuMoxSceneContainer* scene = s.scene;
    ZuMoxNode* root = scene->GetRootNode();

    // Nodes of every attribute kind, and one without.
    Below(s, root, "Plain", nullptr);
    Below(s, root, "Null", manager->CreateNull());
    Below(s, root, "Marker", manager->CreateMarker());
    // Hips carries two branches, Spine with Head below it, and Leg. Each parent must be stored in
    // the struct before its child is made.
    s.hips = Below(s, root, "Hips", manager->CreateSkeleton());
    s.spine = Below(s, s.hips, "Spine", manager->CreateSkeleton());
    s.head = Below(s, s.spine, "Head", manager->CreateSkeleton());
    s.leg = Below(s, s.hips, "Leg", manager->CreateSkeleton());
    s.hips->SetOldModelMark(true);
    ZuMoxMaterial* material = manager->CreateMaterial("Skin");
    ZuMoxTexture* texture = manager->CreateTexture("Freckles");
    texture->SetFileName("/maps/freckles.png");
    texture->SetRelativeFileName("maps/freckles.png");
    ZuMoxMesh* mesh = manager->CreateMesh();
    s.mesh = Below(s, root, "Body", mesh);
    FillMesh(s, mesh, material, texture);
    ZuMoxNurb* nurb = manager->CreateNurb();
    Below(s, root, "Surface", nurb);
    nurb->InitControlPoints(4, 0, 4, 0);
    nurb->SetOrder(4, 4);
    nurb->AddMaterial(manager->CreateMaterial("Metal"), 0);
    ZuMoxPatch* patch = manager->CreatePatch();
    Below(s, root, "Patch", patch);
    patch->InitControlPoints(4, 0, 4, 0);
    patch->AddTexture(manager->CreateTexture("Cloth"), 0);
    ZuMoxCamera* camera = manager->CreateCamera();
    s.camera = Below(s, root, "Camera", camera);
    s.camera->SetLookAtTarget(s.head);
    Below(s, root, "Switcher", manager->CreateCameraSwitcher());
    ZuMoxLight* light = manager->CreateLight();
    s.light = Below(s, root, "Lamp", light);
    light->SetFileName("/gobos/star.tif");
    Below(s, root, "Optical", manager->CreateOpticalReference());

    scene->CreateMediaVideos();
    // Works from the links that FillMesh added, so it has to follow that call.
    scene->BuildDeformersFromLinks();

    ZuMoxGenericNode* generic = manager->CreateGenericNode("Extra");
    scene->AddGenericNode(generic);
    // "Heat" is marked animatable as well as user and sits on the generic node; "Note" is only
    // marked user and sits on the mesh node.
    ZuMoxCustomProperty* heat = manager->CreateNamedCustomProperty("Heat", "Real", "Heat");
    heat->SetFlag(ZuMoxCustomProperty::eFlagAnimatable, true);
    heat->SetFlag(ZuMoxCustomProperty::eFlagUser, true);
    generic->AddCustomProperty(heat);
    ZuMoxCustomProperty* note = manager->CreateNamedCustomProperty("Note", "Real", "Note");
    note->SetFlag(ZuMoxCustomProperty::eFlagUser, true);
    s.mesh->AddCustomProperty(note);

    // Constraints need the camera, light, mesh and skeleton nodes, while characters and poses need
    // the skeleton, so these calls stay below the node section.
    AddConstraints(s);
    AddCharacters(s);
    AddPoses(s);

    ZuMoxSceneInfo* info = manager->CreateSceneInfo();
    info->mTitle = "Everything";
    ZuMoxThumbnail* thumbnail = manager->CreateThumbnail();
    thumbnail->SetSize(64);
    info->SetThumbnail(thumbnail);
    scene->SetSceneInfo(info);

    ZuMoxShadowPlane plane;
    scene->GetGlobalLightSettings()->AddShadowPlane(plane);
    ZuMoxTimeMarker marker;
    marker.mName = "Start";
    scene->GetGlobalTimeSettings()->AddTimeMarker(marker);

    // Takes are added after the objects above are in place. The description is joined from the
    // name, so "Walk" becomes "the Walk".
    for (const char* take : {"Walk", "Run", "Jump"}) {
        scene->AddTakeToAll(take);
        s.takes.push_back(take);
        ZuMoxTakeInfo takeInfo;
        takeInfo.mName = take;
        takeInfo.mDescription = (std::string("the ") + take).c_str();
        scene->SetTakeInfo(takeInfo);
    }
    for (const std::string& take : s.takes) {
        // The curves below are fetched from the current take, so the switch must come first or the
        // keys would land in another take. "Jump" is the last one made current.
        scene->MakeTakeCurrent(take.c_str());
        Key(s.hips->GetCurrentTakeNode()->GetTransformTX(), 1.0, 2.0);
        Key(s.camera->GetCurrentTakeNode()->GetRoll(), 1.0, 15.0);
    }
    return s;
}

} // namespace everythingscene

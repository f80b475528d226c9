// Lights, cameras, the keyframer's nodes, their links and their tracks.

#include "formats/ZuMoxReader3DS.h"

#include "base/ZugeAffineMatrix.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeQuaternion.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveFilterKeyReducer.h"
#include "curves/ZuFCurveFilterUnroll.h"
#include "geometry/ZuMoxLayerContainer.h"
#include "geometry/ZuMoxMesh.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"
#include "rigging/ZuMoxMarker.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeWalk.h"
#include "scene/ZuMoxObject.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace moxsdk_2005_08_beta1 {

namespace {

// True when all the values are finite numbers; d may be left out.
bool Finite(double a, double b, double c, double d = 0)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// The relative turn of a rotation key in scene axes.
ZugeQuaternion TurnOf(const sb3ds::RotationKey& key)
{
    // The same change of axes as for points: file (x, y, z) becomes (x, z, -y). The length is
    // taken because the axis in the file need not be a unit vector.
    double axis[3] = {key.axis.x, key.axis.z, -double(key.axis.y)};
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // A key without a direction, or one that is not a number, turns nothing:
    // it would make every later key NaN.
    if (!(length > 0) || !Finite(length, key.angle, 0))
        return ZugeQuaternion();
    // The angle is in radians and turns the opposite way in the scene. A quarter turn about the
    // file's z axis gives half = -pi/4 about the scene's y axis, that is (0, -0.707, 0, 0.707).
    const double half = -double(key.angle) / 2;
    const double s = std::sin(half) / length;
    return ZugeQuaternion(axis[0] * s, axis[1] * s, axis[2] * s, std::cos(half));
}

// Rotation keys accumulate: each turns further from the orientation the
// key before left.
class Orientation
{
public:
    // The Euler XYZ degrees after the turn.
    void Turn(const sb3ds::RotationKey& key, float out[3])
    {
        ZugeQuaternion q = TurnOf(key);
        double product[4];
        // The order of the factors matters, since turns about different axes do not commute: the
        // new turn comes first and the orientation so far second.
        ZugeQuaternionMultiply(product, q, m_q);
        // Brought back to unit length after each key, so that rounding does not build up over a
        // long track. A product with no usable length starts again from no turn.
        const double length = ZugeQuaternionLength(product);
        if (length > 0 && std::isfinite(length))
            m_q = ZugeQuaternion(product[0] / length, product[1] / length, product[2] / length, product[3] / length);
        else
            m_q = ZugeQuaternion();
        double m[16];
        ZugeMatrixIdentity(m);
        ZugeQuaternionToMatrix(m, m_q);
        ZugeAffineMatrix matrix;
        // Only the rotation part is copied; the affine matrix keeps its own translation and last
        // column.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                static_cast<double*>(matrix)[4 * r + c] = m[4 * r + c];
        ZugeTVector euler = matrix.GetRotation();
        for (int c = 0; c < 3; ++c)
            out[c] = float(euler[c]);
    }

private:
    // Carries over from key to key, so one object serves one track, and its keys must be given in
    // order, each once.
    ZugeQuaternion m_q;
};

// The frame number goes in whole, without being split into seconds: at 30 frames per second, frame
// 45 lies at 1.5 seconds.
ZuTime FrameTime(std::int32_t frame)
{
    ZuTime time;
    time.SetFromTimecode(0, 0, 0, frame, 0, ZuMoxReader3DS::kTimeMode);
    return time;
}

}  // namespace

// The name maps and the made nodes are cleared together, because m_madeNames holds positions in
// m_madeNodes. The nodes themselves are not destroyed here.
void ZuMoxReader3DS::ClearReadState()
{
    m_usedNames.Clear();
    m_lastCounters.Clear();
    m_madeNames.Clear();
    m_madeNodes.clear();
}

// Looks up the name as the file gave it, not the name the node ended up with, so a parent name
// still finds its node after a renaming. Null when no node was asked for under that name.
ZuMoxNode* ZuMoxReader3DS::FindMadeNode(const char* name) const
{
    int number = m_madeNames.Find(name);
    return number < 0 ? nullptr : m_madeNodes[size_t(m_madeNames.Value(number))];
}

// Chooses a free name, creates the node and enters it in both name maps. Null means that nothing
// was made or that the node was destroyed again. The node is not linked anywhere yet; LinkNodes
// does that.
ZuMoxNode* ZuMoxReader3DS::MakeNode(const char* name)
{
    // m_usedNames holds names with the prefix, the counters are kept by the plain name. The two
    // forms must not be mixed up in the lookups.
    ZuString full = MakeObjectName("Model::", name);
    ZuString plain = StripObjectNamePrefix(full.Buffer());
    ZuString chosen = plain;
    if (m_usedNames.Contains(full.Buffer())) {
        // Counters of a name only grow: every smaller one is taken already.
        bool added = false;
        int number = m_lastCounters.Insert(plain.Buffer(), added);
        if (number < 0)
            return nullptr;
        // A reference, so the count stays in the map for the next repeat. When "Box" is taken and
        // its last counter is 1, "Box2" is tried next, then "Box3" if some other node already
        // holds "Box2".
        int& counter = m_lastCounters.Value(number);
        do {
            ++counter;
            chosen = plain + counter;
        } while (m_usedNames.Contains(MakeObjectName("Model::", chosen.Buffer()).Buffer()));
        m_statusText += "Node name \"";
        m_statusText += plain;
        m_statusText += "\" used twice; the second is named \"";
        m_statusText += chosen;
        m_statusText += "\".\n";
    }
    ZuMoxNode* node = m_manager->CreateNode(chosen.Buffer());
    if (!node)
        return nullptr;
    // Add also gives false for a name already there, so Contains tells that harmless case from a
    // failure to store. On failure the node is in no list yet and must be destroyed here.
    if (!m_usedNames.Add(node->GetName()) && !m_usedNames.Contains(node->GetName())) {
        m_manager->DestroyNode(node, false);
        return nullptr;
    }
    bool added = false;
    int number = m_madeNames.Insert(name, added);
    if (number < 0) {
        m_manager->DestroyNode(node, false);
        return nullptr;
    }
    // Only the first node asked for under a name is entered. A later one is returned to the caller
    // but not listed, and children naming that parent go to the first.
    if (added) {
        m_madeNames.Value(number) = int(m_madeNodes.size());
        m_madeNodes.push_back(node);
    }
    return node;
}

// Makes one scene object per kit record, in record order, so that the index of a record is the
// index of its object. Materials must be converted before, because ConvertMesh reads them. Nodes
// get these objects later, in CreateNodes.
bool ZuMoxReader3DS::CreateNodeAttributes()
{
    m_meshes.assign(m_meshRecords.records.size(), nullptr);
    for (size_t i = 0; i < m_meshRecords.records.size(); ++i) {
        ZuMoxMesh* mesh = m_manager->CreateMesh();
        if (!mesh)
            return false;
        m_meshes[i] = mesh;
        const sb3ds::Mesh& record = *m_meshRecords.records[i];
        // A record without faces keeps an empty mesh: its vertices are not converted, but a node
        // can still carry it.
        if (!record.faces.empty() && !ConvertMesh(record, mesh))
            return false;
    }
    // Only the type is set here. Colour and intensity follow in ReadTracks, for the lights that a
    // node carries.
    for (size_t i = 0; i < m_omniRecords.records.size(); ++i) {
        ZuMoxLight* light = m_manager->CreateLight();
        if (!light)
            return false;
        light->SetLightType(ZuMoxLight::ePoint);
        // Appending keeps lights and records in step only if the list was empty before. The same
        // holds for the spot lights, the cameras and their targets below.
        m_omniLights.push_back(light);
    }
    for (sb3ds::Light* record : m_spotRecords.records) {
        ZuMoxLight* light = m_manager->CreateLight();
        // The target is made only when the light was, so the single test below covers both
        // failures.
        ZuMoxMarker* target = light ? m_manager->CreateMarker() : nullptr;
        if (!target)
            return false;
        light->SetLightType(ZuMoxLight::eSpot);
        if (record->spot.projector)
            light->SetFileName(record->spot.projectorName.c_str());
        m_spotLights.push_back(light);
        m_spotTargets.push_back(target);
    }
    for (sb3ds::Camera* record : m_cameraRecords.records) {
        ZuMoxCamera* camera = m_manager->CreateCamera();
        ZuMoxMarker* target = camera ? m_manager->CreateMarker() : nullptr;
        if (!target)
            return false;
        ConvertCamera(*record, camera);
        m_cameras.push_back(camera);
        m_cameraTargets.push_back(target);
    }
    return true;
}

void ZuMoxReader3DS::ConvertCamera(const sb3ds::Camera& record, ZuMoxCamera* camera)
{
    camera->SetNearPlane(record.nearPlane * m_unitFactor);
    camera->SetFarPlane(record.farPlane * m_unitFactor * 10);
    // A field of view outside (0, 180) has no focal length.
    const double fov = record.fieldOfView > 0 && record.fieldOfView < 180 ? double(record.fieldOfView) : 45.0;
    // The focal length falls as the field of view grows: 45 degrees gives about 53.3, 90 degrees
    // about 26.7. The test above also sends a value that is not a number to 45.
    camera->SetFocalLength(2400 / fov);
    camera->SetApertureMode(ZuMoxCamera::eHorizontal);
    camera->SetBackgroundColor(ZugeRGBVector(m_background[0], m_background[1], m_background[2]));
}

// Makes a node for every keyframer record and hangs on it the object of the same name. Needs the
// objects from CreateNodeAttributes; the nodes stay without parents until LinkNodes. Object nodes
// come first, so they keep their names when a light or camera repeats one.
bool ZuMoxReader3DS::CreateNodes(ZuMoxSceneContainer* scene)
{
    // The scene's names, its root's included, are taken.
    bool walked = ZuMoxWalkSubtree(scene->GetRootNode(), [this](ZuMoxNode* node) {
        // A name that occurs twice in the scene is no failure: the walk goes on as long as the
        // name is in the set afterwards.
        return m_usedNames.Add(node->GetName()) || m_usedNames.Contains(node->GetName());
    });
    if (!walked)
        return false;
    // The reference node's name is held back, so that a node of the file called "Mox_Root" is
    // renamed and cannot clash with it.
    if (m_flags.createReferenceNode && !m_usedNames.Add("Model::Mox_Root") && !m_usedNames.Contains("Model::Mox_Root"))
        return false;

    // Object nodes. The points are shifted by the pivots once every node
    // has its mesh: a later node naming the same mesh takes a copy of it
    // unshifted.
    auto& objects = m_objectNodes;
    objects.nodes.assign(objects.records.size(), nullptr);
    objects.carried.assign(objects.records.size(), -1);
    // The mesh each node carries, whether the record's own or a copy; null for a node without one.
    // The pivot loop below works from this list and so shifts each mesh once.
    ZuHeapVector<ZuMoxMesh*> shifted(objects.records.size(), nullptr);
    ZuHeapVector<char> taken(m_meshRecords.records.size(), 0);
    for (size_t i = 0; i < objects.records.size(); ++i) {
        const sb3ds::ObjectNode& record = *objects.records[i];
        ZuString name = record.name.c_str();
        // The instance only adds to the node's name: "Box" with instance "01" makes the node
        // "Box.01". The mesh is still looked up by "Box", so all instances share one record.
        if (!record.instance.empty()) {
            name += ".";
            name += record.instance.c_str();
        }
        ZuMoxNode* node = MakeNode(name.Buffer());
        if (!node)
            return false;
        objects.nodes[i] = node;
        int k = m_flags.geometries ? m_meshRecords.Find(record.name.c_str()) : -1;
        if (k < 0 || !m_meshes[size_t(k)])
            continue;
        ZuMoxMesh* mesh = m_meshes[size_t(k)];
        // The first node takes the mesh itself and each later one a copy, because every node
        // shifts its mesh by its own pivot.
        if (taken[size_t(k)]) {
            ZuMoxMesh* copy = m_manager->CreateMesh();
            if (!copy)
                return false;
            *copy = *m_meshes[size_t(k)];
            mesh = copy;
        }
        taken[size_t(k)] = 1;
        node->SetNodeAttribute(mesh);
        objects.carried[i] = k;
        shifted[i] = mesh;
        if (mesh->GetTextureCount(0) > 0)
            node->SetShadingMode(4);
    }
    const double unit = m_flags.createReferenceNode ? 1.0 : m_unitFactor;
    for (size_t i = 0; i < objects.records.size(); ++i) {
        if (!shifted[i])
            continue;
        const sb3ds::Vec3& pivot = objects.records[i]->pivot;
        // The pivot goes through the same axes and units as the points: (1, 2, 3) with a factor of
        // 2.54 gives (2.54, 7.62, -5.08), which is then taken off every control point.
        const double shift[3] = {pivot.x * unit, pivot.z * unit, -double(pivot.y) * unit};
        ZugeTVector* points = shifted[i]->GetControlPoints();
        for (int p = 0; p < shifted[i]->GetControlPointsCount(); ++p)
            for (int c = 0; c < 3; ++c)
                points[p][c] -= shift[c];
    }

    // Light and camera nodes; an object a second node names stays with the
    // first.
    auto attach = [this](auto& list, const auto& records, bool on, auto& attributes, auto* targets) {
        list.nodes.assign(list.records.size(), nullptr);
        list.carried.assign(list.records.size(), -1);
        if (targets)
            list.targets.assign(list.records.size(), nullptr);
        ZuHeapVector<char> used(records.records.size(), 0);
        for (size_t i = 0; i < list.records.size(); ++i) {
            const char* name = list.records[i]->name.c_str();
            ZuMoxNode* node = MakeNode(name);
            if (!node)
                return false;
            list.nodes[i] = node;
            ZuMoxNode* target = nullptr;
            if (targets) {
                // The target goes through MakeNode too, so it can be renamed, and it can be named
                // as a parent: "Key.Target" finds the target of "Key".
                target = MakeNode((ZuString(name) + ".Target").Buffer());
                if (!target)
                    return false;
                list.targets[i] = target;
            }
            int k = on ? records.Find(name) : -1;
            if (k < 0 || used[size_t(k)])
                continue;
            used[size_t(k)] = 1;
            list.carried[i] = k;
            node->SetNodeAttribute(attributes[size_t(k)]);
            if (target)
                target->SetNodeAttribute((*targets)[size_t(k)]);
        }
        return true;
    };
    // A typed null pointer, because the lambda's auto* parameter cannot be deduced from a bare
    // nullptr.
    ZuHeapVector<ZuMoxMarker*>* none = nullptr;
    if (!attach(m_omniNodes, m_omniRecords, m_flags.lights, m_omniLights, none) ||
        !attach(m_spotNodes, m_spotRecords, m_flags.lights, m_spotLights, &m_spotTargets) ||
        !attach(m_cameraNodes, m_cameraRecords, m_flags.cameras, m_cameras, &m_cameraTargets))
        return false;
    // A node makes a camera's animated channels anew from their defaults:
    // the background colour is given again once the camera has its node.
    const ZugeRGBVector background(m_background[0], m_background[1], m_background[2]);
    for (int k : m_cameraNodes.carried)
        if (k >= 0)
            m_cameras[size_t(k)]->SetBackgroundColor(background);
    return true;
}

// Puts every node made by CreateNodes under its parent and ties spot lights and cameras to their
// targets. All nodes must exist by then, since a parent may stand later in the file than its
// child. False only when the reference refuses a node too.
bool ZuMoxReader3DS::LinkNodes(ZuMoxSceneContainer* scene)
{
    ZuMoxNode* reference = m_referenceNode ? m_referenceNode : scene->GetRootNode();
    // Under the first node made with the parent name; under the reference
    // when there is none or the scene refuses (the node itself, or a node
    // below it).
    auto link = [&](ZuMoxNode* node, const sb3ds::Text& parentName) {
        ZuMoxNode* parent = parentName.empty() ? nullptr : FindMadeNode(parentName.c_str());
        // Links are made one at a time, so a loop is broken at its last step: if A names B and B
        // names A, A goes under B, then B is refused under A and goes under the reference.
        return (parent && parent->AddChild(node)) || reference->AddChild(node);
    };
    auto linkAll = [&](auto& list) {
        for (size_t i = 0; i < list.nodes.size(); ++i)
            if (!link(list.nodes[i], list.records[i]->parent))
                return false;
        return true;
    };
    // Each node, then its target: under the node's parent without a target
    // parent name.
    auto linkWithTargets = [&](auto& list, bool spot) {
        for (size_t i = 0; i < list.nodes.size(); ++i) {
            ZuMoxNode* node = list.nodes[i];
            ZuMoxNode* target = list.targets[i];
            if (!link(node, list.records[i]->parent))
                return false;
            const sb3ds::Text& targetParent = list.records[i]->targetParent;
            bool linked = false;
            if (targetParent.empty()) {
                // Read only after the node itself was linked, which is why the node goes first.
                // The target then lands beside the node, even where the node fell back to the
                // reference.
                ZuMoxNode* parent = node->GetParent();
                linked = (parent && parent->AddChild(target)) || reference->AddChild(target);
            } else {
                linked = link(target, targetParent);
            }
            if (!linked)
                return false;
            node->SetLookAtTarget(target);
            if (spot)
                node->SetPostTargetRotation(ZugeTVector(0, 0, 90));
        }
        return true;
    };
    return linkAll(m_objectNodes) && linkAll(m_omniNodes) && linkWithTargets(m_spotNodes, true) &&
           linkWithTargets(m_cameraNodes, false);
}

// Shared by all tracks; convert turns one value into at most three channel values. A false return
// can leave the curves partly filled, and the callers pass it on.
template <class Value, class Convert>
bool ZuMoxReader3DS::ConvertTrack(ZuFCurve* const* curves, int channels, const sb3ds::Track<Value>& track,
                                  const Value& fallback, Convert convert, bool* keyed, float* single,
                                  bool reduce)
{
    // Headers and values are paired by index, so a longer list of either is cut to the shorter.
    const size_t n = std::min(track.keys.size(), track.values.size());
    *keyed = n >= 2 && m_flags.anim;
    if (!*keyed) {
        // Without keys on the curves, convert is called exactly once and the value goes to the
        // caller, who decides where to store it. An empty track uses the fallback.
        convert(n > 0 ? track.values[0] : fallback, single);
        return true;
    }
    if (n > size_t(ZuFCurve::kMaxKeyCount))
        return false;
    // Room is made on every curve before any modification begins, so these returns leave no curve
    // with its KeyModifyBegin open.
    for (int c = 0; c < channels; ++c)
        if (!curves[c]->ResizeKeyBuffer(int(n)))
            return false;
    for (int c = 0; c < channels; ++c)
        curves[c]->KeyModifyBegin();
    // From here to KeyModifyEnd a failure is kept in ok instead of returning, so that each curve
    // begun is also ended.
    bool ok = true;
    int count = 0;
    std::int32_t last = 0;
    for (size_t i = 0; i < n && ok; ++i) {
        const sb3ds::KeyHeader& key = track.keys[i];
        // Keys out of frame order, or on a frame already keyed, go.
        if (count > 0 && key.frame <= last)
            continue;
        last = key.frame;
        float value[3] = {0, 0, 0};
        // Called once for each key kept, in rising frame order; the rotation track depends on it,
        // as its converter carries the orientation along.
        convert(track.values[i], value);
        const ZuTime time = FrameTime(key.frame);
        // A parameter counts only when its flag is set; otherwise the value in the record is
        // ignored and 0 is used. Continuity and bias follow the same rule.
        const float tension = key.flags & sb3ds::KeyUsesTension ? key.tension : 0.0f;
        const float continuity = key.flags & sb3ds::KeyUsesContinuity ? key.continuity : 0.0f;
        const float bias = key.flags & sb3ds::KeyUsesBias ? key.bias : 0.0f;
        for (int c = 0; c < channels && ok; ++c)
            ok = curves[c]->KeySetTCB(count, time, value[c], tension, continuity, bias);
        ++count;
    }
    for (int c = 0; c < channels; ++c)
        curves[c]->KeyModifyEnd();
    // Runs after the edit is closed, and only on curves that took all their keys.
    if (ok && reduce && m_flags.reduceKeys) {
        ZuFCurveFilterKeyReducer reducer;
        reducer.SetPrecision(1.0);
        reducer.Apply(const_cast<ZuFCurve**>(curves), channels);
    }
    return ok;
}

namespace {

// One key at time 0 on each curve: how a single value of a light or camera
// channel is kept.
bool SingleKeys(ZuFCurve* const* curves, int channels, const float* value)
{
    // The buffer is set to a single key first, then the key is written at index 0 with no tension,
    // continuity or bias.
    for (int c = 0; c < channels; ++c)
        if (!curves[c]->ResizeKeyBuffer(1) || !curves[c]->KeySetTCB(0, ZuTime(0), value[c], 0, 0, 0))
            return false;
    return true;
}

}  // namespace

// Each channel group is handled only when the take has all three of its curves. Several keys go on
// the curves; a single value becomes both the curves' default and the node's local transform, so
// that the two agree.
bool ZuMoxReader3DS::ReadTransformTracks(ZuMoxNode* node, ZuMoxTakeNode* take, const sb3ds::PositionTrack& position,
                                         const sb3ds::RotationTrack* rotation, const sb3ds::PositionTrack* scale)
{
    const double unit = m_flags.createReferenceNode ? 1.0 : m_unitFactor;
    bool keyed = false;
    float value[3];
    ZuFCurve* t[3] = {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ()};
    if (t[0] && t[1] && t[2]) {
        // Same axes and units as the mesh points in ConvertMesh: (x, y, z) becomes (x, z, -y), so
        // that nodes and geometry share one space.
        auto toScene = [unit](const sb3ds::Vec3& v, float* out) {
            out[0] = float(v.x * unit);
            out[1] = float(v.z * unit);
            out[2] = float(-double(v.y) * unit);
        };
        if (!ConvertTrack(t, 3, position, sb3ds::Vec3{}, toScene, &keyed, value))
            return false;
        if (!keyed) {
            for (int c = 0; c < 3; ++c)
                t[c]->SetDefaultValue(value[c]);
            node->SetLocalTranslation(ZugeTVector(value[0], value[1], value[2], 1.0));
        }
    }
    ZuFCurve* r[3] = {take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ()};
    if (rotation && r[0] && r[1] && r[2]) {
        // A new one for each track, so that no node starts from the last orientation of the node
        // before.
        Orientation orientation;
        auto turn = [&orientation](const sb3ds::RotationKey& key, float* out) { orientation.Turn(key, out); };
        // Thinned only once unrolled: the reducer must see the turns whole.
        if (!ConvertTrack(r, 3, *rotation, sb3ds::RotationKey{0, sb3ds::Vec3{0, 1, 0}}, turn, &keyed, value, false))
            return false;
        if (keyed) {
            // Euler angles taken from a matrix jump at the end of their range. Unrolling makes
            // them run on, so 179 followed by -179 degrees becomes 179 followed by 181, and the
            // curve does not spin back between the keys.
            ZuFCurveFilterUnroll unroll;
            unroll.SetPath(true);
            unroll.SetPrecision(0.25);
            unroll.Apply(r, 3);
            if (m_flags.reduceKeys) {
                ZuFCurveFilterKeyReducer reducer;
                reducer.SetPrecision(1.0);
                reducer.Apply(r, 3);
            }
        } else {
            for (int c = 0; c < 3; ++c)
                r[c]->SetDefaultValue(value[c]);
            node->SetLocalRotation(ZugeTVector(value[0], value[1], value[2], 1.0));
        }
    }
    ZuFCurve* s[3] = {take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ()};
    if (scale && s[0] && s[1] && s[2]) {
        // Scales swap y and z but take no minus sign, as a factor has no direction, and no unit.
        // An empty track gives 1 on each axis.
        auto toScene = [](const sb3ds::Vec3& v, float* out) {
            out[0] = v.x;
            out[1] = v.z;
            out[2] = v.y;
        };
        if (!ConvertTrack(s, 3, *scale, sb3ds::Vec3{1, 1, 1}, toScene, &keyed, value))
            return false;
        if (!keyed) {
            for (int c = 0; c < 3; ++c)
                s[c]->SetDefaultValue(value[c]);
            node->SetLocalScaling(ZugeTVector(value[0], value[1], value[2], 1.0));
        }
    }
    return true;
}

// Several keys go on the curves and leave the light's default colour alone. A single value is set
// as the default and also kept as one key at time 0; an empty track counts as white.
bool ZuMoxReader3DS::ReadColorTrack(ZuMoxTakeNode* take, const sb3ds::ColorTrack& track, ZuMoxLight* light)
{
    ZuFCurve* curves[3] = {take->GetColorX(), take->GetColorY(), take->GetColorZ()};
    // A node without the channel (no light of its name) has no such track.
    if (!light || !curves[0] || !curves[1] || !curves[2])
        return true;
    bool keyed = false;
    float value[3];
    auto copy = [](const sb3ds::Rgb& c, float* out) {
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
    };
    if (!ConvertTrack(curves, 3, track, sb3ds::Rgb{1, 1, 1}, copy, &keyed, value))
        return false;
    if (keyed)
        return true;
    light->SetDefaultColor(ZugeRGBVector(value[0], value[1], value[2]));
    return SingleKeys(curves, 3, value);
}

template <class Set>
bool ZuMoxReader3DS::ReadFloatTrack(ZuFCurve* curve, const sb3ds::FloatTrack& track, float fallback, Set set)
{
    // Callers pass null when the node has no light or camera. Returning here means set is not
    // called, so the setters may capture a null object.
    if (!curve)
        return true;
    bool keyed = false;
    float value[3];
    auto copy = [](float v, float* out) { out[0] = v; };
    // The lone curve is passed as an array of one, so only value[0] is filled and used.
    if (!ConvertTrack(&curve, 1, track, fallback, copy, &keyed, value))
        return false;
    if (keyed)
        return true;
    set(value[0]);
    return SingleKeys(&curve, 1, value);
}

ZuMoxTakeNode* ZuMoxReader3DS::BeginTake(ZuMoxNode* node)
{
    // The take must be made current before it can be fetched. Null when the node refuses either
    // step, which the callers treat as a failed read.
    if (!node->CreateTakeNode(kTakeName) || !node->SetCurrentTakeNode(kTakeName))
        return nullptr;
    return node->GetCurrentTakeNode();
}

// Gives every node its take and fills it from the node's record. CreateNodes must have run, as
// carried tells which light or camera a node holds; a node holding none still gets its transform
// tracks.
bool ZuMoxReader3DS::ReadTracks()
{
    for (size_t i = 0; i < m_objectNodes.nodes.size(); ++i) {
        const sb3ds::ObjectNode& record = *m_objectNodes.records[i];
        ZuMoxTakeNode* take = BeginTake(m_objectNodes.nodes[i]);
        if (!take || !ReadTransformTracks(m_objectNodes.nodes[i], take, record.position, &record.rotation,
                                          &record.scale))
            return false;
    }
    // The intensity is the multiplier of the record whose light the node
    // carries, whatever the order of the keyframer.
    auto intensity = [](ZuMoxLight* light, const sb3ds::Light& record) {
        // A multiplier of 1 is an intensity of 100, and 0.5 is 50.
        light->SetDefaultIntensity(100.0 * record.multiplier);
    };
    for (size_t i = 0; i < m_omniNodes.nodes.size(); ++i) {
        const sb3ds::OmniNode& record = *m_omniNodes.records[i];
        ZuMoxNode* node = m_omniNodes.nodes[i];
        const int k = m_omniNodes.carried[i];
        // Indexed by the carried object, not by i: keyframer nodes and light records can stand in
        // different orders, and a node can carry no light at all.
        ZuMoxLight* light = k >= 0 ? m_omniLights[size_t(k)] : nullptr;
        ZuMoxTakeNode* take = BeginTake(node);
        if (!take || !ReadTransformTracks(node, take, record.position, nullptr, nullptr) ||
            !ReadColorTrack(take, record.color, light))
            return false;
        if (light)
            intensity(light, *m_omniRecords.records[size_t(k)]);
    }
    for (size_t i = 0; i < m_spotNodes.nodes.size(); ++i) {
        const sb3ds::SpotNode& record = *m_spotNodes.records[i];
        ZuMoxNode* node = m_spotNodes.nodes[i];
        const int k = m_spotNodes.carried[i];
        ZuMoxLight* light = k >= 0 ? m_spotLights[size_t(k)] : nullptr;
        ZuMoxTakeNode* take = BeginTake(node);
        if (!take || !ReadTransformTracks(node, take, record.position, nullptr, nullptr) ||
            !ReadColorTrack(take, record.color, light))
            return false;
        // Captures the light even when it is null. That is harmless because the curve passed below
        // is null in the same case, and ReadFloatTrack then returns before calling it.
        auto cone = [light](float v) { light->SetDefaultConeAngle(v); };
        if (!ReadFloatTrack(light ? take->GetConeAngle() : nullptr, record.hotspot, 45.0f, cone))
            return false;
        if (light)
            intensity(light, *m_spotRecords.records[size_t(k)]);
        // The target moves by a position track of its own, in the same space as the light. Where
        // the light points comes from the look-at link made in LinkNodes, as the record gives no
        // rotation track here.
        ZuMoxTakeNode* targetTake = BeginTake(m_spotNodes.targets[i]);
        if (!targetTake || !ReadTransformTracks(m_spotNodes.targets[i], targetTake, record.target, nullptr, nullptr))
            return false;
    }
    for (size_t i = 0; i < m_cameraNodes.nodes.size(); ++i) {
        const sb3ds::CameraNode& record = *m_cameraNodes.records[i];
        ZuMoxNode* node = m_cameraNodes.nodes[i];
        const int k = m_cameraNodes.carried[i];
        ZuMoxCamera* camera = k >= 0 ? m_cameras[size_t(k)] : nullptr;
        ZuMoxTakeNode* take = BeginTake(node);
        if (!take || !ReadTransformTracks(node, take, record.position, nullptr, nullptr))
            return false;
        auto fov = [camera](float v) { camera->SetDefaultFieldOfView(v); };
        auto roll = [camera](float v) { camera->SetDefaultRoll(v); };
        // Without keys the field of view falls back to 45 degrees, the same value ConvertCamera
        // uses, and the roll to 0. The track's value is set after the camera record's and so comes
        // last.
        if (!ReadFloatTrack(camera ? take->GetFieldOfView() : nullptr, record.fieldOfView, 45.0f, fov) ||
            !ReadFloatTrack(camera ? take->GetRoll() : nullptr, record.roll, 0.0f, roll))
            return false;
        ZuMoxTakeNode* targetTake = BeginTake(m_cameraNodes.targets[i]);
        if (!targetTake ||
            !ReadTransformTracks(m_cameraNodes.targets[i], targetTake, record.target, nullptr, nullptr))
            return false;
    }
    return true;
}

}  // namespace moxsdk_2005_08_beta1

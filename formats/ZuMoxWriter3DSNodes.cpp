// Keyframer nodes of the 3DS writer: object and dummy nodes, lights and
// cameras with their targets, and the samplers that turn curves into keys
// at whole frames of 30 per second.

#include "formats/ZuMoxWriter3DS.h"

#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeQuaternion.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeAttribute.h"
#include "scene/ZuMoxTakeNode.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace moxsdk_2005_08_beta1 {

namespace {

// The roll's own factor, not 180 / pi.
constexpr double kRollFactor = 57.29564553093965;

sb3ds::KeyHeader Header(int frame)
{
    constexpr std::uint16_t kTcb = sb3ds::KeyUsesTension | sb3ds::KeyUsesContinuity | sb3ds::KeyUsesBias;
    return sb3ds::KeyHeader{frame, kTcb, 0, 0, 0, 0, 0};
}

template <class Value>
void Size(sb3ds::Track<Value>& track, int count)
{
    track.keys.resize(size_t(count));
    track.values.resize(size_t(count));
}

// The node types that are referred to by their plain name. ParentName and TargetTrack put
// $$$DUMMY. before the name of any other type.
bool Written(int type)
{
    return type == ZuMoxNodeAttribute::eMesh || type == ZuMoxNodeAttribute::eNurb ||
           type == ZuMoxNodeAttribute::ePatch || type == ZuMoxNodeAttribute::eLight ||
           type == ZuMoxNodeAttribute::eCamera;
}

int TypeOf(const ZuMoxNode* node)
{
    const ZuMoxNodeAttribute* attribute = node ? node->GetNodeAttribute() : nullptr;
    return attribute ? attribute->GetAttributeType() : -1;
}

void Constants(ZuMoxWriter3DS::Channel c[3], const ZugeTVector& v)
{
    for (int i = 0; i < 3; ++i)
        c[i] = ZuMoxWriter3DS::Channel{nullptr, float(v[i])};
}

// The curve when it holds keys, else the value.
ZuMoxWriter3DS::Channel Keyed(const ZuFCurve* curve, double value)
{
    return ZuMoxWriter3DS::Channel{curve && curve->KeyGetCount() > 0 ? curve : nullptr, float(value)};
}

double Clamp(double x)
{
    return x < -1 ? -1 : x > 1 ? 1 : x;
}

}  // namespace

// Samples frames 0 to count - 1, one key each, and turns each point Z up: (1, 2, 3) becomes (1,
// -3, 2), the same turn PutPieces gives the vertices.
bool ZuMoxWriter3DS::SamplePositionTrack(const Channel c[3], int count, sb3ds::PositionTrack& track)
{
    Size(track, count);
    for (int i = 0; i < count; ++i) {
        const ZuTime time = FrameTime(i);
        const float x = c[0].At(time), y = c[1].At(time), z = c[2].At(time);
        track.keys[size_t(i)] = Header(i);
        track.values[size_t(i)] = sb3ds::Vec3{x, -z, y};
    }
    return true;
}

bool ZuMoxWriter3DS::SampleScaleTrack(const Channel c[3], int count, sb3ds::PositionTrack& track)
{
    Size(track, count);
    for (int i = 0; i < count; ++i) {
        const ZuTime time = FrameTime(i);
        const float x = c[0].At(time), y = c[1].At(time), z = c[2].At(time);
        track.keys[size_t(i)] = Header(i);
        // Only a scale with all three parts near zero is replaced by 1; (0, 0, 2) stays and
        // becomes (0, 2, 0). Y and Z change places without a change of sign, because a scale has
        // no direction along its axis.
        const bool none = std::fabs(x) < 0.00001f && std::fabs(y) < 0.00001f && std::fabs(z) < 0.00001f;
        track.values[size_t(i)] = none ? sb3ds::Vec3{1, 1, 1} : sb3ds::Vec3{x, z, y};
    }
    return true;
}

bool ZuMoxWriter3DS::SampleColorTrack(const Channel c[3], int count, sb3ds::ColorTrack& track)
{
    Size(track, count);
    for (int i = 0; i < count; ++i) {
        const ZuTime time = FrameTime(i);
        track.keys[size_t(i)] = Header(i);
        track.values[size_t(i)] = sb3ds::Rgb{c[0].At(time), c[1].At(time), c[2].At(time)};
    }
    return true;
}

bool ZuMoxWriter3DS::SampleFloatTrack(const Channel& c, int count, sb3ds::FloatTrack& track)
{
    Size(track, count);
    for (int i = 0; i < count; ++i) {
        track.keys[size_t(i)] = Header(i);
        track.values[size_t(i)] = c.At(FrameTime(i));
    }
    return true;
}

// Each key holds an axis and the turn since the key before, not the full rotation. The previous
// matrix starts as the identity, so key 0 carries the whole rotation of frame 0. A node turning 10
// degrees a frame from 0 gets no turn in key 0 and a turn of 10 degrees in each later key.
bool ZuMoxWriter3DS::SampleRotationTrack(const Channel c[3], int count, sb3ds::RotationTrack& track)
{
    Size(track, count);
    double previous[16];
    ZugeMatrixIdentity(previous);
    for (int i = 0; i < count; ++i) {
        const ZuTime time = FrameTime(i);
        double q[16], inverse[16], d[16], quaternion[4];
        ZugeMatrixIdentity(q);
        ZugeEulerXYZToMatrix(q, c[0].At(time), c[1].At(time), c[2].At(time));
        ZugeMatrixIdentity(inverse);
        ZugeAffineMatrixInverse(inverse, previous);
        ZugeMatrixIdentity(d);
        // The turn since the key before: its inverse first, then Q.
        ZugeAffineMatrixMultiply(d, q, inverse);
        ZugeMatrixToQuaternion(quaternion, d);
        ZugeAffineMatrixCopy(previous, q);
        double axis[3] = {quaternion[0], quaternion[1], quaternion[2]};
        const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        if (length > 0)
            for (double& a : axis)
                a /= length;
        // Rounding may put w just outside acos's range.
        float angle = float(-2 * std::acos(Clamp(quaternion[3])));
        // The axis is turned Z up like a position. The angle is negated above: a quarter turn has
        // w about 0.7071 and gives about -1.5708.
        sb3ds::Vec3 turned{float(axis[0]), float(-axis[2]), float(axis[1])};
        // A key without a turn still gets an axis of length 1, here (-1, 0, 0) with angle 0. A
        // small real turn is not caught, because its axis was scaled to length 1 above.
        if (std::fabs(turned.x) < 0.00001f && std::fabs(turned.y) < 0.00001f && std::fabs(turned.z) < 0.00001f &&
            std::fabs(angle) < 0.00001f) {
            turned = sb3ds::Vec3{-1, 0, 0};
            angle = 0;
        }
        track.keys[size_t(i)] = Header(i);
        track.values[size_t(i)] = sb3ds::RotationKey{angle, turned};
    }
    return true;
}

// The number of keys a node needs, from frame 0 to the end of its take, both included: an end at
// frame 100 gives 101. Without animation or a take it is 1. Too many frames add a line to the
// status text, set m_stop and give -1, which callers must test before narrowing to int.
std::int64_t ZuMoxWriter3DS::FrameCount(ZuMoxNode* node, ZuMoxTakeNode* take, bool animated)
{
    if (!animated || !take)
        return 1;
    // From (0, 0): keys only before 0 give one frame.
    ZuTime start(0), stop(0);
    take->GetAnimationInterval(&start, &stop);
    const std::int64_t frames = stop.GetFrame(true, 6) + 1;
    if (frames <= kMaxFrames)
        return frames;
    char line[64];
    std::snprintf(line, sizeof line, "%" PRId64, frames);
    m_statusText += "Node \"";
    m_statusText += ShortName(node);
    m_statusText += "\": ";
    m_statusText += line;
    m_statusText += " frames of animation are more than the 3DS writer takes.\n";
    m_stop = true;
    return -1;
}

// Fills nine channels: a keyed curve where the take has one, the node's local value elsewhere. The
// curve table starts as nulls, so Keyed falls back to the values when animation is off or the take
// has no root curve node. The node must not be null.
void ZuMoxWriter3DS::TransformChannels(ZuMoxNode* node, ZuMoxTakeNode* take, Channel t[3], Channel r[3],
                                       Channel s[3])
{
    const ZugeTVector local[3] = {node->GetLocalTranslation(), node->GetLocalRotation(), node->GetLocalScaling()};
    Channel* out[3] = {t, r, s};
    ZuFCurve* curves[3][3] = {};
    if (m_animation && take && take->GetRootCurveNode())
        take->GetRootCurveNode()->GetTransformCurves(curves[0], curves[1], curves[2]);
    for (int part = 0; part < 3; ++part)
        for (int c = 0; c < 3; ++c)
            out[part][c] = Keyed(curves[part][c], local[part][c]);
}

// The name a node's record gives for its parent. No parent gives an empty name, a written type its
// name cut to 20, another type $$$DUMMY. and the name. With referenceCase, an unwritten parent
// whose name starts with Mox_Roo becomes $$$DUMMY.RootNod or, without a reference node, empty.
// BuildObjectNode asks for that case; the light and camera nodes do not.
ZuString ZuMoxWriter3DS::ParentName(ZuMoxNode* node, bool referenceCase)
{
    ZuMoxNode* parent = node ? node->GetParent() : nullptr;
    if (!parent)
        return ZuString("");
    const ZuString name = ShortName(parent);
    if (Written(TypeOf(parent)))
        return ZuCutUtf8(name.Buffer(), 20);
    if (referenceCase && std::strncmp(name.Buffer(), "Mox_Roo", 7) == 0)
        return ZuString(m_createReferenceNode ? "$$$DUMMY.RootNod" : "");
    return ZuString("$$$DUMMY.") + name;
}

// Builds the keyframer record of a node, with position, rotation and scale tracks of one length.
// Null means no node, too many frames or a failed InitObjectNode; with too many frames, FrameCount
// has also set m_stop.
sb3ds::ObjectNode* ZuMoxWriter3DS::BuildObjectNode(ZuMoxNode* node)
{
    if (!node)
        return nullptr;
    ZuMoxTakeNode* take = node->GetCurrentTakeNode();
    const std::int64_t frames = FrameCount(node, take, m_animation);
    if (frames < 0)
        return nullptr;
    const int p = int(frames);
    Channel t[3], r[3], s[3];
    TransformChannels(node, take, t, r, s);
    sb3ds::ObjectNode* record = nullptr;
    if (!sb3ds::InitObjectNode(&record, p, p, p, 0, 0))
        return nullptr;
    // The cut to 10 is the one PutPieces makes, so the record carries the name of the mesh's first
    // piece.
    record->name = ZuCutUtf8(ShortName(node).Buffer(), 10).Buffer();
    record->parent = ParentName(node, true).Buffer();
    SamplePositionTrack(t, p, record->position);
    SampleRotationTrack(r, p, record->rotation);
    SampleScaleTrack(s, p, record->scale);
    return record;
}

// Lights and cameras

namespace {

// Fills what omni and spot lights share. The scene gives the intensity in percent, so 100 becomes
// a multiplier of 1 and 50 becomes 0.5.
void FillLight(sb3ds::Light& record, ZuMoxLight& light, const char* name, const ZugeTVector& translation)
{
    const ZugeTVector position = ZuMoxWriter3DS::ConvertPosition(translation);
    ZugeRGBVector color;
    light.GetDefaultColor(color);
    record.name = ZuCutUtf8(name, 10).Buffer();
    record.position = sb3ds::Vec3{float(position[0]), float(position[1]), float(position[2])};
    record.color = sb3ds::Rgb{float(color[0]), float(color[1]), float(color[2])};
    record.multiplier = float(light.GetDefaultIntensity() * 0.01);
}

}  // namespace

sb3ds::Light* ZuMoxWriter3DS::BuildOmniLight(ZuMoxLight* light, const char* name, const ZugeTVector& translation)
{
    sb3ds::Light* record = nullptr;
    if (!light || !sb3ds::InitOmniLight(&record))
        return nullptr;
    FillLight(*record, *light, name, translation);
    return record;
}

sb3ds::Light* ZuMoxWriter3DS::BuildSpotLight(ZuMoxLight* light, const char* name, const ZugeTVector& translation)
{
    sb3ds::Light* record = nullptr;
    if (!light || !sb3ds::InitSpotLight(&record))
        return nullptr;
    FillLight(*record, *light, name, translation);
    record->spot.present = true;
    record->spot.hotspot = float(light->GetDefaultConeAngle());
    return record;
}

// Besides building the camera record, this puts the camera's background colour into the database
// as a solid background. A background that cannot be created is left out, and the camera is still
// returned.
sb3ds::Camera* ZuMoxWriter3DS::BuildCamera(ZuMoxCamera* camera, const char* name, const ZugeTVector& translation)
{
    sb3ds::Camera* record = nullptr;
    if (!camera || !sb3ds::InitCamera(&record))
        return nullptr;
    const ZugeTVector position = ConvertPosition(translation);
    record->name = ZuCutUtf8(name, 10).Buffer();
    record->position = sb3ds::Vec3{float(position[0]), float(position[1]), float(position[2])};
    sb3ds::Background* background = nullptr;
    if (sb3ds::InitBackground(&background)) {
        const ZugeRGBVector color = camera->GetDefaultBackgroundColor();
        background->solid = sb3ds::Rgb{float(color[0]), float(color[1]), float(color[2])};
        sb3ds::PutBackground(m_database, background);
    }
    sb3ds::ReleaseBackground(&background);
    return record;
}

namespace {

// The point a node without target looks at: ahead of it along the axis
// given, turned with it; m receives the turn.
ZugeTVector Ahead(const ZuMoxWriter3DS::Channel t[3], const ZuMoxWriter3DS::Channel r[3], const ZuTime& time,
                  const double ahead[3], double m[16])
{
    // Rotates the offset, then adds the position at the same time. An unrotated spot light at (5,
    // 20, 0) looks at (5, 10, 0), as its offset is (0, -10, 0). The matrix is left for
    // BuildCameraNode, which reads a turned axis from it.
    double point[3];
    ZugeMatrixIdentity(m);
    ZugeEulerXYZToMatrix(m, r[0].At(time), r[1].At(time), r[2].At(time));
    ZugeMatrixRotateVector(point, m, ahead);
    return ZugeTVector(point[0] + t[0].At(time), point[1] + t[1].At(time), point[2] + t[2].At(time));
}

constexpr double kSpotAhead[3] = {0, -10, 0};
constexpr double kCameraAhead[3] = {10, 0, 0};

}  // namespace

// Fills the target track and its parent name. Without a look-at target the point is computed ahead
// of the node, one key for each of count frames, under the node's own parent. With one, the
// target's position is sampled over the target's own frames, so the track's length can differ from
// count, and the target itself is named. False means the target has too many frames.
bool ZuMoxWriter3DS::TargetTrack(ZuMoxNode* node, int count, const Channel t[3], const Channel r[3], bool spot,
                                 sb3ds::PositionTrack& track, sb3ds::Text& parentName)
{
    ZuMoxNode* target = node->GetLookAtTarget();
    if (!target) {
        parentName = ParentName(node, false).Buffer();
        Size(track, count);
        for (int k = 0; k < count; ++k) {
            double m[16];
            const ZugeTVector g = Ahead(t, r, FrameTime(k), spot ? kSpotAhead : kCameraAhead, m);
            track.keys[size_t(k)] = Header(k);
            track.values[size_t(k)] = sb3ds::Vec3{float(g[0]), float(-g[2]), float(g[1])};
        }
        return true;
    }
    ZuMoxTakeNode* take = target->GetCurrentTakeNode();
    const std::int64_t frames = FrameCount(target, take, true);
    if (frames < 0)
        return false;
    const ZuString name = ShortName(target);
    parentName = (Written(TypeOf(target)) ? ZuCutUtf8(name.Buffer(), 20) : ZuString("$$$DUMMY.") + name).Buffer();
    const ZugeTVector local = target->GetLocalTranslation();
    Channel c[3];
    Constants(c, local);
    if (m_animation && take) {
        ZuFCurve* curves[3] = {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ()};
        // A spot light's target without a moving Z stays where it is.
        const bool still = spot && (!curves[2] || curves[2]->KeyGetCount() <= 1);
        // Camera targets are not held still. For a spot light, a Z curve with one key or none
        // holds back X and Y as well, even when those are keyed.
        if (!still)
            for (int i = 0; i < 3; ++i)
                c[i] = Keyed(curves[i], local[i]);
    }
    return SamplePositionTrack(c, int(frames), track);
}

sb3ds::OmniNode* ZuMoxWriter3DS::BuildOmniNode(ZuMoxNode* node)
{
    LightChannels c;
    if (!BuildLightChannels(node, c))
        return nullptr;
    const int p = c.frames;
    sb3ds::OmniNode* record = nullptr;
    if (!sb3ds::InitOmniNode(&record, p, p))
        return nullptr;
    record->name = ZuCutUtf8(ShortName(node).Buffer(), 10).Buffer();
    record->parent = ParentName(node, false).Buffer();
    SamplePositionTrack(c.t, p, record->position);
    SampleColorTrack(c.color, p, record->color);
    return record;
}

// Common start of the omni and spot nodes. The attribute type is tested before the cast, which
// checks nothing itself. On false, c may be partly filled and must not be used.
bool ZuMoxWriter3DS::BuildLightChannels(ZuMoxNode* node, LightChannels& c)
{
    ZuMoxNodeAttribute* attribute = node ? node->GetNodeAttribute() : nullptr;
    if (!attribute || attribute->GetAttributeType() != ZuMoxNodeAttribute::eLight)
        return false;
    c.light = static_cast<ZuMoxLight*>(attribute);
    c.take = node->GetCurrentTakeNode();
    const std::int64_t frames = FrameCount(node, c.take, m_animation);
    if (frames < 0)
        return false;
    c.frames = int(frames);
    TransformChannels(node, c.take, c.t, c.r, c.s);
    LightColor(c.light, c.take, c.color);
    return true;
}

void ZuMoxWriter3DS::LightColor(ZuMoxLight* light, ZuMoxTakeNode* take, Channel color[3])
{
    ZugeRGBVector fallback;
    light->GetDefaultColor(fallback);
    const bool keyed = m_animation && take;
    ZuFCurve* curves[3] = {keyed ? take->GetColorX() : nullptr, keyed ? take->GetColorY() : nullptr,
                           keyed ? take->GetColorZ() : nullptr};
    for (int c = 0; c < 3; ++c)
        color[c] = Keyed(curves[c], fallback[c]);
}

sb3ds::SpotNode* ZuMoxWriter3DS::BuildSpotNode(ZuMoxNode* node)
{
    LightChannels c;
    if (!BuildLightChannels(node, c))
        return nullptr;
    const int p = c.frames;
    const Channel cone = Keyed(m_animation && c.take ? c.take->GetConeAngle() : nullptr, c.light->GetDefaultConeAngle());
    sb3ds::SpotNode* record = nullptr;
    if (!sb3ds::InitSpotNode(&record, p, p, p, p, 1, 0))
        return nullptr;
    record->name = ZuCutUtf8(ShortName(node).Buffer(), 10).Buffer();
    record->parent = ParentName(node, false).Buffer();
    SamplePositionTrack(c.t, p, record->position);
    SampleColorTrack(c.color, p, record->color);
    SampleFloatTrack(cone, p, record->hotspot);
    SampleFloatTrack(cone, p, record->falloff);
    SampleFloatTrack(Channel{nullptr, 0}, 1, record->roll);
    // TargetTrack sizes the target track itself. If it fails, the finished record is given up, and
    // the return below relies on the release setting record to null.
    if (!TargetTrack(node, p, c.t, c.r, true, record->target, record->targetParent))
        sb3ds::ReleaseSpotNode(&record);
    return record;
}

sb3ds::CameraNode* ZuMoxWriter3DS::BuildCameraNode(ZuMoxNode* node)
{
    ZuMoxNodeAttribute* attribute = node ? node->GetNodeAttribute() : nullptr;
    if (!attribute || attribute->GetAttributeType() != ZuMoxNodeAttribute::eCamera)
        return nullptr;
    auto* camera = static_cast<ZuMoxCamera*>(attribute);
    ZuMoxTakeNode* take = node->GetCurrentTakeNode();
    const std::int64_t frames = FrameCount(node, take, m_animation);
    if (frames < 0)
        return nullptr;
    const int p = int(frames);
    Channel t[3], r[3], s[3];
    TransformChannels(node, take, t, r, s);

    // The file's field of view spans the film's width.
    const double ratio = camera->GetFilmWidth() / camera->GetFilmHeight() * camera->GetFilmSqueezeRatio();
    // A film height of 0 leaves no usable ratio; angles then pass through unchanged.
    const bool convertible = camera->GetFilmHeight() != 0 && std::isfinite(ratio);
    // Turns a vertical angle in degrees into a horizontal one by scaling the tangent of the half
    // angle. The factors are pi / 360 and 360 / pi, which take the full angle to a half angle in
    // radians and back. With ratio 2, 90 degrees become about 126.9; with ratio 1 nothing changes.
    auto convert = [ratio, convertible](double v) {
        return convertible ? std::atan(std::tan(v * 0.008726646259971648) * ratio) * 114.59155902616465 : v;
    };
    Channel fov;
    ZuFCurve* fovCurve = m_animation && take ? take->GetFieldOfView() : nullptr;
    if (fovCurve && fovCurve->KeyGetCount() > 0) {
        // The scene's keys are converted in place.
        if (convertible) {
            // A curve must pass here only once, because converting a converted value changes it
            // again: with ratio 2, 90 becomes about 126.9, and a second pass would make that about
            // 151.9.
            fovCurve->KeyModifyBegin();
            for (int i = 0; i < fovCurve->KeyGetCount(); ++i)
                fovCurve->KeySetValue(i, float(convert(fovCurve->KeyGetValue(i))));
            fovCurve->KeyModifyEnd();
        }
        fov.curve = fovCurve;
    } else {
        // A horizontal aperture already gives the angle across the width, and with both angles the
        // X one is taken; any other mode goes through the conversion.
        const int mode = camera->GetApertureMode();
        fov.value = float(mode == ZuMoxCamera::eHorizontal              ? camera->ComputeFieldOfView()
                          : mode == ZuMoxCamera::eHorizontalAndVertical ? camera->GetDefaultFieldOfViewX()
                          : convert(m_animation ? camera->GetDefaultFieldOfView() : camera->ComputeFieldOfView()));
    }
    const Channel roll = Keyed(m_animation && take ? take->GetRoll() : nullptr, camera->GetRoll());

    sb3ds::CameraNode* record = nullptr;
    if (!sb3ds::InitCameraNode(&record, p, p, p, 0))
        return nullptr;
    record->name = ZuCutUtf8(ShortName(node).Buffer(), 10).Buffer();
    record->parent = ParentName(node, false).Buffer();
    SamplePositionTrack(t, p, record->position);
    SampleFloatTrack(fov, p, record->fieldOfView);
    if (node->GetLookAtTarget()) {
        SampleFloatTrack(roll, p, record->roll);
    } else {
        // The roll that keeps the camera upright as it looks ahead.
        for (int k = 0; k < p; ++k) {
            const ZuTime time = FrameTime(k);
            double m[16];
            const ZugeTVector g = Ahead(t, r, time, kCameraAhead, m);
            const double z[3] = {m[8], m[9], m[10]};
            // The angle of the turned Z axis over the horizontal plane. A level axis has z[1] = 0
            // and gives 0 to within about 0.0002, as kRollFactor is slightly below 180 / pi; z[1]
            // = 0.5 gives about 30.
            double angle = 90 - std::acos(Clamp(z[1])) * kRollFactor;
            const double up[3] = {z[0] + t[0].At(time), z[1] + t[1].At(time), z[2] + t[2].At(time)};
            // A level vector at a right angle to g. Whether it or its opposite lies nearer to up
            // decides the sign of the angle, and a tie negates it. An unrotated camera at the
            // origin has g (10, 0, 0), cross (0, 0, 10) and up (0, 0, 1): near is 81, far is 121,
            // and the sign stays.
            const double cross[3] = {-g[2], 0, g[0]};
            double near = 0, far = 0;
            for (int c = 0; c < 3; ++c) {
                near += (cross[c] - up[c]) * (cross[c] - up[c]);
                far += (-cross[c] - up[c]) * (-cross[c] - up[c]);
            }
            if (near >= far)
                angle = -angle;
            record->roll.keys[size_t(k)] = Header(k);
            record->roll.values[size_t(k)] = float(roll.At(time) + angle);
        }
    }
    if (!TargetTrack(node, p, t, r, false, record->target, record->targetParent))
        sb3ds::ReleaseCameraNode(&record);
    return record;
}

}  // namespace moxsdk_2005_08_beta1

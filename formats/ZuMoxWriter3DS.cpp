// The 3DS writer's frame: options, the renaming, the node walk and the save.

#include "formats/ZuMoxWriter3DS.h"

#include "base/ZugeEuler.h"
#include "base/ZugeMatrixMath.h"
#include "base/ZugeQuaternion.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxMeshConverter.h"
#include "io/ZuStreamOptionsBase.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"
#include "scene/ZuMoxGlobalLightSettings.h"
#include "geometry/ZuMoxMaterial.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeAttribute.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace moxsdk_2005_08_beta1 {

// Turns a scene into a 3DS file by filling a kit database in memory and saving it at the end.
// FileCreate has to succeed before Write, since SaveAndRelease writes to the handle it opened.
// Write runs PrepareWrite for the switches, fresh kit records and short names, then WriteNodeTree,
// which passes nodes through WriteNode to the geometry, light and camera writers, and last adds
// the mesh and keyframer settings. These steps share m_database, m_unitScale and m_stop, and a
// false from one ends the write. Kit errors stay pending until KitOk notices them and KitFailed
// turns them into status text.
ZuMoxWriter* ZuCreateWriter3DS(ZuMoxSdkManager* manager, ZuMoxExporter*)
{
    return new (std::nothrow) ZuMoxWriter3DS(manager);
}

ZuMoxWriter3DS::ZuMoxWriter3DS(ZuMoxSdkManager* manager) : ZuMoxWriter(manager) {}

ZuMoxWriter3DS::~ZuMoxWriter3DS()
{
    ReleaseAll();
    ReleaseOwnFile();
}

bool ZuMoxWriter3DS::FileCreate(const char* path)
{
    sb3ds::ClearErrors();
    // A handle of an earlier FileCreate goes; its target stays as it was.
    ReleaseOwnFile();
    // Emptied before the open, so a failed FileCreate leaves no path of an earlier file behind.
    // CopyTextureFile later takes the output folder from m_path.
    m_path.Empty();
    m_file = sb3ds::OpenFile(path ? path : "", "wb");
    if (!m_file) {
        sb3ds::ClearErrors();
        return false;
    }
    m_path = path;
    return true;
}

bool ZuMoxWriter3DS::FileClose()
{
    return true;
}

bool ZuMoxWriter3DS::IsFileOpen()
{
    return true;
}

ZuStreamOptions* ZuMoxWriter3DS::GetWriteOptions()
{
    ZuStreamOptions3ds* options = ZuStreamOptions3ds::Create();
    if (options)
        options->Reset();
    return options;
}

float ZuMoxWriter3DS::Channel::At(const ZuTime& time) const
{
    return curve ? curve->Evaluate(time) : value;
}

ZuTime ZuMoxWriter3DS::FrameTime(int frame)
{
    ZuTime time;
    time.SetFromTimecodeAndResidual(0, 0, 0, frame, 0, 0, 6);
    return time;
}

ZugeTVector ZuMoxWriter3DS::ConvertPosition(const ZugeTVector& v)
{
    // A quarter turn about X: (1, 2, 3) becomes (1, -3, 2), and the up vector (0, 1, 0) becomes
    // (0, 0, 1). The minus keeps the system right-handed; a bare swap of Y and Z would mirror the
    // scene.
    return ZugeTVector(v[0], -v[2], v[1]);
}

ZugeTVector ZuMoxWriter3DS::ConvertScaling(const ZugeTVector& v)
{
    // Factors along an axis have no direction, so Y and Z trade places without the sign change of
    // ConvertPosition: (1, 2, 3) becomes (1, 3, 2).
    return ZugeTVector(v[0], v[2], v[1]);
}

ZugeTVector ZuMoxWriter3DS::ConvertRotation(const ZugeTVector& v)
{
    double m[16], q[4], turned[16], out[3];
    ZugeMatrixIdentity(m);
    ZugeEulerXYZToMatrix(m, v[0], v[1], v[2]);
    ZugeMatrixToQuaternion(q, m);
    // Euler angles cannot be swapped one by one, because their order of application matters. The
    // quaternion's axis part is turned exactly like a position while its last element, which holds
    // the angle, stays. A turn of 90 degrees about Y, (0, 0.707, 0, 0.707), becomes (0, 0, 0.707,
    // 0.707), which is 90 degrees about Z.
    const double swapped[4] = {q[0], -q[2], q[1], q[3]};
    ZugeMatrixIdentity(turned);
    ZugeQuaternionToMatrix(turned, swapped);
    ZugeMatrixToEulerXYZ(out, turned);
    return ZugeTVector(out[0], out[1], out[2]);
}

bool ZuMoxWriter3DS::KitOk()
{
    // A pending error does not count as a failure while the kit is set to ignore errors.
    return !sb3ds::ErrorPending() || sb3ds::IgnoringErrors();
}

bool ZuMoxWriter3DS::KitFailed()
{
    const int count = sb3ds::GetErrorCount();
    bool outOfSpace = false;
    // The count may be higher than the number of entries the kit can hand out, hence the second
    // bound. The texts must be read before ClearErrors below.
    for (int i = 0; i < count && i < sb3ds::MaxErrorEntries; ++i) {
        int code = 0;
        const char* text = "";
        if (!sb3ds::GetError(i, &code, &text))
            continue;
        outOfSpace = outOfSpace || (code == sb3ds::ErrorCannotWrite && std::strstr(text, sb3ds::kNoSpaceDetail));
        m_statusText += "3DS toolkit: ";
        m_statusText += text;
        m_statusText += "\n";
    }
    sb3ds::ClearErrors();
    // One entry that reports a full disk decides the code, whatever other errors stand beside it.
    m_error.SetCode(outOfSpace ? eOutOfDiskSpace : eUnidentifiedError);
    return false;
}

// Runs with both pointers still null on a first Write, and again from the destructor after a
// finished save, so it must stay harmless when there is nothing to release.
void ZuMoxWriter3DS::ReleaseAll()
{
    sb3ds::ReleaseMeshSettings(&m_meshSettings);
    sb3ds::ReleaseDatabase(&m_database);
}

void ZuMoxWriter3DS::ReleaseOwnFile()
{
    if (m_file)
        sb3ds::ReleaseFile(&m_file);
}

bool ZuMoxWriter3DS::Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options)
{
    sb3ds::ClearErrors();
    m_stop = false;
    m_scene = scene;
    bool ok = false;
    try {
        // The order carries meaning: PrepareWrite sets m_root, which is read for WriteNodeTree
        // only after PrepareWrite has returned true. A null scene or a scene without a root stops
        // here, before anything is built.
        ok = scene && scene->GetRootNode() && PrepareWrite(options) && WriteNodeTree(m_root);
        if (ok) {
            ZuMoxGlobalLightSettings* lights = scene->GetGlobalLightSettings();
            const ZugeRGBVector ambient = lights ? lights->GetAmbientColor() : ZugeRGBVector(0, 0, 0);
            if (m_ambientLight)
                m_meshSettings->ambient = sb3ds::Rgb{float(ambient[0]), float(ambient[1]), float(ambient[2])};
            // Must come after the node walk, because WriteNode may have replaced m_unitScale with
            // the scale of a reference node. Without rescaling the master scale is 1.
            m_meshSettings->masterScale = float(m_rescale ? m_unitScale : 1.0);
            m_meshSettings->shadowMapSize = 500;
            m_meshSettings->shadowFilter = 3.0f;
            m_meshSettings->rayTraceBias = 3.0f;
            ok = sb3ds::PutMeshSettings(m_database, m_meshSettings) && KitOk();
        }
        if (ok) {
            sb3ds::KfSettings* keyframer = nullptr;
            ok = sb3ds::InitKfSettings(&keyframer);
            if (ok) {
                const std::int64_t frame = m_animationStop.GetFrame(true);
                // The frame number is 64 bits wide and the record's field 32, so it is clamped
                // rather than wrapped: frame 3000000000 is stored as 2147483647.
                keyframer->animationLength =
                    std::int32_t(frame > INT32_MAX ? INT32_MAX : frame < INT32_MIN ? INT32_MIN : frame);
                ok = sb3ds::PutKfSettings(m_database, keyframer);
            }
            sb3ds::ReleaseKfSettings(&keyframer);
            ok = ok && KitOk();
        }
        ok = ok && SaveAndRelease();
    } catch (const std::bad_alloc&) {
        m_statusText += "Out of memory.\n";
        m_stop = true;
        ok = false;
    }
    if (!ok) {
        // Kit errors are turned into text first, since that sets the error code. The general code
        // below is then a fallback for failures that have set none, and does not overwrite a more
        // specific one.
        if (sb3ds::ErrorPending())
            KitFailed();
        if (m_error.GetCode() < 0)
            m_error.SetCode(eUnidentifiedError);
        ReleaseAll();
        // The target stays as it was.
        ReleaseOwnFile();
    }
    return ok;
}

bool ZuMoxWriter3DS::PrepareWrite(ZuStreamOptions* options)
{
    m_root = m_scene->GetRootNode();
    if (!options || !options->IsA(ZuStreamOptions3ds::ClassId())) {
        m_error.SetCode(eStreamOptionsNotSet);
    } else {
        auto* o = static_cast<ZuStreamOptions3ds*>(options);
        auto on = [o](int index) { return o->GetOption(index) == 1; };
        m_textureMapping = on(8);
        m_materials = on(7);
        m_animation = on(9);
        m_geometries = on(10);
        m_lights = on(11);
        m_cameras = on(12);
        m_ambientLight = on(13);
        m_createReferenceNode = on(1);
        m_rescale = on(14);
        m_uvPerPolygon = on(17);
    }
    m_unitScale = m_rescale ? kInchesPerUnit : 1.0;

    // Drops what an earlier Write may have left before the pointers are filled again. The kit is
    // asked after each step, as a call can return true and still leave an error pending.
    ReleaseAll();
    if (!sb3ds::InitDatabase(&m_database) || !KitOk() ||
        !sb3ds::CreateNewDatabase(m_database, sb3ds::DatabaseMeshFile) || !KitOk() ||
        !sb3ds::InitMeshSettings(&m_meshSettings) || !KitOk())
        return false;

    // One strategy for nodes and materials: a material named like a node
    // gets the next counter of that base.
    m_names.Clear();
    auto rename = [this](ZuMoxObject* object, int length) {
        ZuObjectName name(object->GetName());
        m_names.RenameToLength(name, length);
        object->SetName(name.GetCurrentName());
    };
    // Goes through the nodes of the manager, not just those below the root. Nodes come before
    // materials, so on a clash the node keeps the plainer name. BuildMaterial draws on the same
    // m_names later, so the strategy must not be cleared in between.
    for (int i = 0; i < m_manager->GetNodeCount(); ++i)
        if (ZuMoxNode* node = m_manager->GetNode(i))
            rename(node, 10);
    for (int i = 0; i < m_manager->GetMaterialCount(); ++i)
        if (ZuMoxMaterial* material = m_manager->GetMaterial(i))
            rename(material, 15);

    m_root->GetAnimationInterval(&m_animationStart, &m_animationStop);
    // An empty interval means there is nothing to animate: tracks are then built as not animated,
    // and the keyframer gets the range from frame 0 to 100.
    if (m_animationStart == m_animationStop) {
        m_animation = false;
        m_animationStart = ZuTime(0);
        m_animationStop.SetFromTimecode(0, 0, 0, 100, 0, 0);
    }
    return true;
}

bool ZuMoxWriter3DS::WriteNodeTree(ZuMoxNode* root)
{
    // Pre-order, children in child order, on a stack of our own: the
    // keyframer holds chains far deeper than the call stack.
    std::vector<ZuMoxNode*> stack{root};
    while (!stack.empty()) {
        ZuMoxNode* node = stack.back();
        stack.pop_back();
        if (!WriteNode(node))
            return false;
        // Pushed from last to first, because the stack returns the latest entry first: children A,
        // B, C are pushed as C, B, A and written as A, B, C.
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (ZuMoxNode* child = node->GetChild(i))
                stack.push_back(child);
    }
    return true;
}

namespace {

bool StartsWith(const ZuString& text, const char* prefix)
{
    return std::strncmp(text.Buffer(), prefix, std::strlen(prefix)) == 0;
}

}  // namespace

ZuString ZuMoxWriter3DS::ShortName(const ZuMoxObject* object)
{
    const char* name = object && object->GetName() ? object->GetName() : "";
    const char* prefix = std::strstr(name, "::");
    return ZuString(prefix ? prefix + 2 : name);
}

bool ZuMoxWriter3DS::WriteNode(ZuMoxNode* node)
{
    Values values{node->GetLocalTranslation(), node->GetLocalRotation(), node->GetLocalScaling()};
    if (ZuMoxTakeNode* take = node->GetCurrentTakeNode(); take && take->GetRootCurveNode()) {
        // The curves start as null, so a part whose curves are not filled in fails the test below.
        // A part is replaced by its values at time 0 only if it has all three curves; otherwise
        // the node's own local values stand, never a mix of both.
        ZuFCurve* curves[3][3] = {};
        take->GetRootCurveNode()->GetTransformCurves(curves[0], curves[1], curves[2]);
        ZugeTVector* out[3] = {&values.t, &values.r, &values.s};
        for (int part = 0; part < 3; ++part)
            if (curves[part][0] && curves[part][1] && curves[part][2])
                for (int c = 0; c < 3; ++c)
                    (*out[part])[c] = curves[part][c]->EvaluateCached(ZuTime(0));
    }

    ZuMoxNodeAttribute* attribute = node->GetNodeAttribute();
    const int type = attribute ? attribute->GetAttributeType() : -1;
    switch (type) {
    case ZuMoxNodeAttribute::eMesh:
    case ZuMoxNodeAttribute::eNurb:
    case ZuMoxNodeAttribute::ePatch:
        // A type that is switched off counts as success: the node gets no record and no keyframer
        // node, but WriteNodeTree still goes on to its children.
        return !m_geometries || WriteGeometry(node, type, values);
    case ZuMoxNodeAttribute::eLight:
        return !m_lights || WriteLight(node, values);
    case ZuMoxNodeAttribute::eCamera:
        return !m_cameras || WriteCamera(node, values);
    default:
        break;
    }
    const ZuString name = ShortName(node);
    // Compares just the first seven letters, so whatever follows them in the name does not matter.
    const bool reference = StartsWith(name, "Mox_Roo");
    if (reference) {
        // A scaling readers would refuse as master scale leaves the unit.
        const double scale = node->GetLocalScaling()[0] * kInchesPerUnit;
        // Nodes are walked parent first, so nodes written after this one see the new unit scale. A
        // local X scaling of 2.54 gives 2.54 * 0.3937 = 1.
        if (std::isfinite(scale) && scale > 0)
            m_unitScale = scale;
    }
    // Neither kind of node gets a record, yet true lets the walk continue with the children.
    if ((!node->GetParent() && !m_createReferenceNode) || reference)
        return true;
    sb3ds::ObjectNode* dummy = BuildObjectNode(node);
    // No record does not by itself mean failure: the write ends only if m_stop was set, otherwise
    // this node is skipped. The light, camera and geometry writers follow the same rule.
    if (!dummy)
        return !m_stop;
    // The real name has to move to the instance field before the marker name overwrites it.
    dummy->instance = dummy->name;
    dummy->name = "$$$DUMMY";
    dummy->boundMin = sb3ds::Vec3{-0.5f, -0.5f, -0.5f};
    dummy->boundMax = sb3ds::Vec3{0.5f, 0.5f, 0.5f};
    sb3ds::PutObjectNode(m_database, dummy);
    sb3ds::ReleaseObjectNode(&dummy);
    return true;
}

bool ZuMoxWriter3DS::WriteGeometry(ZuMoxNode* node, int type, const Values& values)
{
    const bool textureMapping = m_textureMapping;
    if (type != ZuMoxNodeAttribute::eMesh) {
        if (ZuMoxMeshConverter* converter = m_manager->CreateGeometryConverter()) {
            converter->TriangulateInPlace(node);
            m_manager->DestroyGeometryConverter(converter);
        }
        m_textureMapping = false;
    }
    // Fetched again, because the conversion above can give the node another attribute. If the node
    // still holds no mesh, BuildMesh gets null.
    ZuMoxNodeAttribute* attribute = node->GetNodeAttribute();
    ZuMoxMesh* mesh = attribute && attribute->GetAttributeType() == ZuMoxNodeAttribute::eMesh
                          ? static_cast<ZuMoxMesh*>(attribute)
                          : nullptr;
    std::vector<ZuString> pieces;
    const bool built = BuildMesh(mesh, node, values, pieces);
    // Put back before the result is looked at, so that a failure cannot leave mapping switched off
    // for the meshes that follow.
    m_textureMapping = textureMapping;
    if (!built)
        return false;
    sb3ds::ObjectNode* record = BuildObjectNode(node);
    if (!record)
        return !m_stop;
    sb3ds::PutObjectNode(m_database, record);
    // Each further piece of a split mesh moves as the node does.
    for (size_t i = 1; i < pieces.size(); ++i) {
        // Starts at piece 1, as the record already went in once under the node's name. Three
        // pieces therefore make three keyframer nodes with the same tracks.
        record->name = pieces[i].Buffer();
        sb3ds::PutObjectNode(m_database, record);
    }
    sb3ds::ReleaseObjectNode(&record);
    return true;
}

bool ZuMoxWriter3DS::WriteLight(ZuMoxNode* node, const Values& values)
{
    auto* light = static_cast<ZuMoxLight*>(node->GetNodeAttribute());
    const ZuString name = ShortName(node);
    const int type = light->GetLightType();
    if (type == ZuMoxLight::ePoint) {
        // The light record and its keyframer node are built separately, so a missing light record
        // does not keep the tracks from being written.
        if (sb3ds::Light* record = BuildOmniLight(light, name.Buffer(), values.t)) {
            sb3ds::PutOmniLight(m_database, record);
            sb3ds::ReleaseLight(&record);
        }
        sb3ds::OmniNode* keys = BuildOmniNode(node);
        if (!keys)
            return !m_stop;
        sb3ds::PutOmniNode(m_database, keys);
        sb3ds::ReleaseOmniNode(&keys);
    } else if (type == ZuMoxLight::eSpot) {
        if (sb3ds::Light* record = BuildSpotLight(light, name.Buffer(), values.t)) {
            sb3ds::PutSpotLight(m_database, record);
            sb3ds::ReleaseLight(&record);
        }
        sb3ds::SpotNode* keys = BuildSpotNode(node);
        if (!keys)
            return !m_stop;
        sb3ds::PutSpotNode(m_database, keys);
        sb3ds::ReleaseSpotNode(&keys);
    }
    // An infinite light has no 3DS form.
    return true;
}

bool ZuMoxWriter3DS::WriteCamera(ZuMoxNode* node, const Values& values)
{
    auto* camera = static_cast<ZuMoxCamera*>(node->GetNodeAttribute());
    if (sb3ds::Camera* record = BuildCamera(camera, ShortName(node).Buffer(), values.t)) {
        sb3ds::PutCamera(m_database, record);
        sb3ds::ReleaseCamera(&record);
    }
    sb3ds::CameraNode* keys = BuildCameraNode(node);
    if (!keys)
        return !m_stop;
    sb3ds::PutCameraNode(m_database, keys);
    sb3ds::ReleaseCameraNode(&keys);
    return true;
}

bool ZuMoxWriter3DS::SaveAndRelease()
{
    // The file handle is released last, once the database is written and both kit structures are
    // gone without an error. An early false leaves the remaining releases to the failure branch of
    // Write.
    if (!sb3ds::WriteDatabase(m_file, m_database) || !KitOk())
        return false;
    sb3ds::ReleaseMeshSettings(&m_meshSettings);
    if (!KitOk())
        return false;
    sb3ds::ReleaseDatabase(&m_database);
    if (!KitOk())
        return false;
    // Only this writer's file: the kit's other files belong to other readers
    // and writers. Freeing the handle commits the save.
    ReleaseOwnFile();
    return KitOk();
}

}  // namespace moxsdk_2005_08_beta1

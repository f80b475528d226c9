/*
 * Builds or matches a host node for each scene node and gives it a host object, an object offset
 * and, where asked, a morph modifier. The walk in CreateHostNodes hands nodes to
 * CreateOrMatchHostNode, which looks them up by name and, depending on the load mode, calls
 * CreateHostNode. That in turn lets CreateHostObject pick a creator by attribute type, and a null
 * object from it cancels the host node. Two name tables are shared along the way: m_hostNames for
 * matching and m_createdNodes for nodes made here. A camera can add to both ahead of the walk,
 * because it makes its own target. Node materials and the root dummy are handled by separate
 * methods outside this path.
 */
#include "plugin/MoxMaxImport.h"

#include "plugin/MoxMaxHostHelpers.h"

#include "curves/ZuFCurve.h"
#include "geometry/ZuMoxGeometry.h"
#include "geometry/ZuMoxMeshConverter.h"
#include "plugin/MoxMaxImportMath.h"
#include "plugin/MoxMaxImportPasses.h"
#include "plugin/MoxMaxNode.h"
#include "plugin/MoxMaxNodeWalk.h"
#include "plugin/MoxMaxUserParams.h"
#include "plugin/ZuMoxWarning.h"
#include "platform/hostsdk/Controllers.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/Interface.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Materials.h"
#include "rigging/ZuMoxLight.h"
#include "scene/ZuMoxSkeleton.h"
#include "scene/ZuMoxTakeNode.h"

namespace moxsdk_2005_08_beta1 {

namespace {

const int kNurbsConverted = 3;
const double kDummyColour[4] = {0.6, 0.8, 1.0, 1.0};

// The cast is unchecked, so each node passed in must really be a MoxMaxNode.
MoxMaxNode* Host(ZuMoxNode* node)
{
    return static_cast<MoxMaxNode*>(node);
}

// The default take's value of a scaling curve, 1 without one.
double DefaultScaling(ZuMoxNode* node, int axis)
{
    ZuMoxTakeNode* take = node->GetDefaultTakeNode();
    ZuFCurve* curve = nullptr;
    // Axis 0 is X, 1 is Y and any other value is Z. A missing take and a missing curve both end in
    // 1, which leaves a product of scalings unchanged.
    if (take)
        curve = axis == 0 ? take->GetTransformSX() : axis == 1 ? take->GetTransformSY() : take->GetTransformSZ();
    return curve ? curve->GetValue() : 1.0;
}

}  // namespace

// The counter is taken by reference so its numbering can carry on from one subtree to the next,
// keeping the progress percentage relative to the whole scene.
void MoxMaxImport::CreateHostNodes(ZuMoxNode* node, int& counter)
{
    ForNodeAndBelowCounted(node, counter, [this](ZuMoxNode* n, int at) { CreateOrMatchHostNode(n, at); });
}

void MoxMaxImport::CreateOrMatchHostNode(ZuMoxNode* node, int counter)
{
    ZuString name = node->GetNameWithoutPrefix();
    m_mainInterface->ProgressUpdate(ProgressPercent(counter, m_manager.GetNodeCount()), false, name.Buffer());
    auto* host = static_cast<HostNode*>(m_hostNames.Find(name.Buffer()));
    // Merging creates a node only if no host node has its name. Other modes than these two create
    // nothing and only link nodes to their matches by name.
    switch (GetUserParams().GetLoadMode()) {
    case eLoadMerge:
        if (!host && !IsAbsorbedRoot(node))
            host = CreateHostNode(node, false);
        break;
    case eLoadCreate:
        // The result replaces the match found above. For a name already in m_hostNames,
        // CreateHostNode returns the host node this scene node holds, so a camera target made
        // earlier is not built twice.
        if (!IsAbsorbedRoot(node))
            host = CreateHostNode(node, false);
        break;
    default:
        break;
    }
    if (host) {
        // The link must be set first, since ApplyNodeTransform reads the host node back from the
        // scene node. A node left without a host gets neither.
        Host(node)->SetHostNode(host);
        ApplyNodeTransform(node);
    }
}

// Creates the host node, its object and its name, and adds it to the scene. Null means the host
// gave no node or no object was made. The target flag matters only where the object turns out to
// be a dummy.
HostNode* MoxMaxImport::CreateHostNode(ZuMoxNode* node, bool target)
{
    MoxMaxNode* moxNode = Host(node);
    ZuString name = node->GetNameWithoutPrefix();
    if (m_hostNames.Find(name.Buffer()))
        return moxNode->GetHostNode();
    ImportNodeHandle* handle = m_importInterface->CreateNode();
    if (!handle)
        return nullptr;
    moxNode->SetImportNode(handle);
    HostNode* host = handle->GetHostNode();
    // Registered before the object is created, because creating a camera may come back here for
    // its target. If two cameras look at each other, the second finds the first in this table and
    // the recursion ends.
    m_createdNodes.Add(name.Buffer(), host);
    HostObject* object = CreateHostObject(node, handle, target);
    ZuMoxGeometry* geometry = node->GetGeometry();
    // Must follow CreateHostObject, as the modifier wraps the object on the node. The returned
    // derived object is not needed here, since it has already been set on the host node.
    if (geometry && geometry->GetShapeCount() > 0 && GetUserParams().GetBool(eParamImportShapes) &&
        IsMorphModifierAvailable())
        CreateMorphModifier(node, host);
    // Types switched off in the parameters arrive here too. The handle, the host link and the
    // table entry are all taken back so that nothing refers to the deleted node.
    if (!object) {
        // Nothing keeps a host node the host was told to delete.
        host->Delete(0, 1);
        moxNode->SetImportNode(nullptr);
        moxNode->SetHostNode(nullptr);
        m_createdNodes.Remove(name.Buffer(), host);
        return nullptr;
    }
    handle->SetName(name.Buffer());
    m_importInterface->AddNodeToScene(handle);
    if (ZuMoxSkeleton* skeleton = node->GetSkeleton()) {
        int type = skeleton->GetSkeletonType();
        bool limbNode = false;
        // Called ahead of the test below because it also fills limbNode.
        bool children = HasSkeletonChildren(node, limbNode);
        // Types other than root and effector always show as bones. A root or effector does so only
        // with skeleton children and limbNode set; children alone are not enough.
        if ((type != ZuMoxSkeleton::eRoot && type != ZuMoxSkeleton::eEffector) || (children && limbNode))
            host->SetBoneDisplay(1);
    }
    return host;
}

// The object is put on the handle's node by the creator called here. Null makes CreateHostNode
// drop the node, which is how the import switches take effect. A node with no attribute, or a type
// not listed, becomes a dummy whatever the switches say.
HostObject* MoxMaxImport::CreateHostObject(ZuMoxNode* node, ImportNodeHandle* handle, bool target)
{
    MoxMaxUserParams& params = GetUserParams();
    const ZuMoxNodeAttribute* attribute = node->GetNodeAttribute();
    int type = attribute ? attribute->GetAttributeType() : ZuMoxNodeAttribute::eUnidentified;
    auto dummy = [&]() {
        return CreateDummyObject(node, handle, target, 1.0, kDummyColour[0], kDummyColour[1], kDummyColour[2],
                                 kDummyColour[3]);
    };
    switch (type) {
    case ZuMoxNodeAttribute::eMarker:
        return params.GetBool(eParamImportMarkers) ? dummy() : nullptr;
    case ZuMoxNodeAttribute::eSkeleton:
        return IsHostApplication(0) ? CreateBoneObject(node, handle) : nullptr;
    case ZuMoxNodeAttribute::eNurb:
    case ZuMoxNodeAttribute::ePatch:
        if (!params.GetBool(eParamImportGeometries))
            return nullptr;
        if (ZuMoxMeshConverter* converter = m_manager.CreateGeometryConverter()) {
            // This changes the scene node itself, so it has to run before ImportPolyMesh reads the
            // node.
            converter->TriangulateInPlace(node);
            m_manager.DestroyGeometryConverter(converter);
        }
        Host(node)->SetConvertedSurface(true);
        if (m_warning)
            m_warning->AddDetail(kNurbsConverted, node, false);
        return ImportPolyMesh(node, handle->GetHostNode());
    case ZuMoxNodeAttribute::eMesh:
        return params.GetBool(eParamImportGeometries) ? ImportPolyMesh(node, handle->GetHostNode()) : nullptr;
    case ZuMoxNodeAttribute::eCamera:
        return params.GetBool(eParamImportCameras) ? CreateHostCamera(node, handle) : nullptr;
    case ZuMoxNodeAttribute::eLight:
        return params.GetBool(eParamImportLights) ? CreateHostLight(node, handle) : nullptr;
    default:
        return dummy();
    }
}

// For a target, the size and colour are ignored and the host's own target object is used.
// Otherwise the node may be null, as it is for the root dummy, and the size is then worked out
// with an ancestor scale of 1.
HostObject* MoxMaxImport::CreateDummyObject(ZuMoxNode* node, ImportNodeHandle* handle, bool target, double size,
                                            double r, double g, double b, double)
{
    if (target) {
        HostObject* object = m_mainInterface->CreateTargetObject();
        if (object)
            handle->GetHostNode()->SetObjectRef(object);
        return object;
    }
    auto* dummy = dynamic_cast<DummyObject*>(m_mainInterface->CreateInstance(hostid::Helper, hostid::Dummy));
    if (!dummy)
        return nullptr;
    handle->GetHostNode()->SetObjectRef(dummy);
    if (node)
        size = DummyBoxSize(size, AncestorInverseScale(node), m_unitScale);
    else
        size = DummyBoxSize(size, ZugeTVector(1.0, 1.0, 1.0), m_unitScale);
    // The box is centred on the node's origin: a size of 10 runs from -5 to 5 on each axis.
    float half = float(size / 2.0);
    dummy->SetBox(Box3(Point3(-half, -half, -half), Point3(half, half, half)));
    dummy->SetColor(Point3(float(r), float(g), float(b)));
    return dummy;
}

// The node's own scaling is not part of the result, only that of its ancestors, axis by axis.
// Cached values hold only as long as the parents and their default scalings stay the same.
ZugeTVector MoxMaxImport::AncestorInverseScale(ZuMoxNode* node)
{
    // Each node's product of its ancestors' inverse scalings is kept, so a
    // deep chain costs one product per node. Climb to the nearest known
    // ancestor, then fill the cache downwards.
    std::vector<ZuMoxNode*> path;
    ZugeTVector product(1.0, 1.0, 1.0);
    for (ZuMoxNode* n = node; n; n = n->GetParent()) {
        auto known = m_inverseScales.find(n);
        if (known != m_inverseScales.end()) {
            // The cached product already covers everything above this node, so the climb can stop.
            // If the node itself is cached, the path stays empty and the value is returned
            // directly.
            product = known->second;
            break;
        }
        path.push_back(n);
    }
    // The path was gathered from the node upwards, so it is read in reverse. For a chain A, B, C
    // with nothing cached, A gets 1, B gets A's factor, and C gets A's factor times B's.
    for (auto at = path.rbegin(); at != path.rend(); ++at) {
        ZuMoxNode* parent = (*at)->GetParent();
        if (parent)
            for (int axis = 0; axis < 3; ++axis)
                product[axis] *= InverseScaleFactor(DefaultScaling(parent, axis));
        m_inverseScales[*at] = product;
    }
    return product;
}

HostObject* MoxMaxImport::CreateBoneObject(ZuMoxNode* node, ImportNodeHandle* handle)
{
    auto* bone = dynamic_cast<HostObject*>(m_mainInterface->CreateInstance(hostid::GeometricObject, hostid::Bone));
    if (!bone)
        return nullptr;
    handle->GetHostNode()->SetObjectRef(bone);
    // Recorded only once the bone object is in place, so nodes whose bone could not be created
    // stay off the list.
    m_boneNodes.AddDoubling(node);
    return bone;
}

// The light type picks the host class, and having a look-at target picks the code within it. A
// spot gets 1 with a target and 3 without; an infinite light gets 4 or 2; a point light ignores
// the target. The target node is not created here, unlike for cameras.
HostObject* MoxMaxImport::CreateHostLight(ZuMoxNode* node, ImportNodeHandle* handle)
{
    auto* light = dynamic_cast<ZuMoxLight*>(node->GetNodeAttribute());
    if (!light)
        return nullptr;
    bool targeted = node->GetLookAtTarget() != nullptr;
    unsigned long number = 0;
    int code = 0;
    switch (light->GetLightType()) {
    case ZuMoxLight::ePoint:
        number = 0x1011;
        code = 0;
        break;
    case ZuMoxLight::eInfinite:
        number = 0x1013;
        code = targeted ? 4 : 2;
        break;
    case ZuMoxLight::eSpot:
        number = 0x1014;
        code = targeted ? 1 : 3;
        break;
    default:
        return nullptr;
    }
    auto* object = dynamic_cast<LightObject*>(m_mainInterface->CreateInstance(hostid::Light, ClassId(number, 0)));
    if (!object)
        return nullptr;
    handle->GetHostNode()->SetObjectRef(object);
    object->SetOn(1);
    object->SetLightType(code);
    return object;
}

HostObject* MoxMaxImport::CreateHostCamera(ZuMoxNode* node, ImportNodeHandle* handle)
{
    ZuMoxNode* target = node->GetLookAtTarget();
    CameraObject* camera = m_mainInterface->CreateCameraObject(target ? 1 : 0);
    if (!camera)
        return nullptr;
    handle->GetHostNode()->SetObjectRef(camera);
    camera->SetDisplayOption(0, 0);
    camera->SetDisplayOption(1, 1);
    camera->SetDisplayOption(2, 1);
    camera->SetManualClip(1);
    camera->SetTargetDistance(0, 160.0f);
    if (target) {
        ZuString name = target->GetNameWithoutPrefix();
        // The walk may not have reached the target yet, so it is made now with the target flag
        // set. Entering it in m_hostNames lets the later visit match it by name.
        if (!m_hostNames.Find(name.Buffer()) && !m_createdNodes.Find(name.Buffer())) {
            HostNode* made = CreateHostNode(target, true);
            m_hostNames.Add(name.Buffer(), made);
        }
    }
    return camera;
}

// Sets only the object's offset from its node; the node's own transform is not touched. Does
// nothing for a node without a host link.
void ApplyNodeTransform(ZuMoxNode* node)
{
    HostNode* host = Host(node)->GetHostNode();
    if (!host)
        return;
    ZugeTVector t = node->GetGeometricTranslation(0);
    ZugeTVector r = node->GetGeometricRotation(0);
    ZugeTVector s = node->GetGeometricScaling(0);
    host->SetObjectOffsetPosition(Point3(t[0], t[1], t[2]));
    Quat q;
    q.SetEuler(float(r[0] * kImportDegreesToRadians), float(r[1] * kImportDegreesToRadians),
               float(r[2] * kImportDegreesToRadians));
    // The offset rotation is stored inverted, so code that reads it back has to invert it again.
    host->SetObjectOffsetRotation(Inverse(q));
    host->SetObjectOffsetScale(ScaleValue(Point3(s[0], s[1], s[2]), Quat()));
}

// Returns true on every path, even when no material was set, so the result does not tell whether
// the node has one.
bool MoxMaxImport::CreateNodeMaterial(ZuMoxNode* node, HostNode* hostNode, const ZuArrayTemplate<Material*>& materials)
{
    if (!hostNode || materials.GetCount() == 0)
        return true;
    if (materials.GetCount() == 1) {
        hostNode->SetMaterial(materials[0]);
        return true;
    }
    MultiMaterial* multi = NewDefaultMultiMtl();
    if (!multi)
        return true;
    // Sub-material i is materials[i], so the array's order fixes the numbering. Three materials on
    // a node named Wall give a three-slot material named WallMtl.
    multi->SetNumSubMtls(materials.GetCount());
    for (int i = 0; i < materials.GetCount(); ++i)
        multi->SetSubMtl(i, materials[i]);
    multi->SetName((node->GetNameWithoutPrefix() + "Mtl").Buffer());
    hostNode->SetMaterial(multi);
    return true;
}

// Has no scene node behind it, so it does by hand what CreateHostNode does for others: handle,
// name, table entry, object, scene.
HostNode* MoxMaxImport::CreateRootDummy()
{
    ImportNodeHandle* handle = m_importInterface->CreateNode();
    if (!handle)
        return nullptr;
    HostNode* host = handle->GetHostNode();
    host->SetName(GetRootName().Buffer());
    m_createdNodes.Add(GetRootName().Buffer(), host);
    // The base size is the inverse of the unit scale that the node itself is given below: with a
    // unit scale of 2 it is 0.5. The unit scale must not be zero.
    CreateDummyObject(nullptr, handle, false, 1.0 / m_unitScale, 1.0, 0.0, 0.0, 1.0);
    m_importInterface->AddNodeToScene(handle);
    // Each controller is optional, and a missing one skips only its own part.
    if (Controller* tm = host->GetTMController()) {
        if (Controller* position = tm->GetPositionController()) {
            Point3 zero(0.0f, 0.0f, 0.0f);
            position->SetValue(0, &zero, 1, kAbsolute);
        }
        if (Controller* rotation = tm->GetRotationController()) {
            Quat q;
            // The angles go in unconverted, so they must already be in radians, unlike the degrees
            // ApplyNodeTransform starts from.
            q.SetEuler(float(m_rootDummyAngles[0]), float(m_rootDummyAngles[1]), float(m_rootDummyAngles[2]));
            rotation->SetValue(0, &q, 1, kAbsolute);
            // Set only when the rotation was really applied, so the flag stays untouched if the
            // controller is missing.
            m_rootDummyRotated = true;
        }
        if (Controller* scale = tm->GetScaleController()) {
            float u = float(m_unitScale);
            ScaleValue value(Point3(u, u, u), Quat());
            scale->SetValue(0, &value, 1, kAbsolute);
        }
    }
    m_mainInterface->GetRootNode()->AttachChild(host, 1);
    return host;
}

}  // namespace moxsdk_2005_08_beta1

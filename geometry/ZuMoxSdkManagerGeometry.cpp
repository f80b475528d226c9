// The members of ZuMoxSdkManager for the kinds of this folder.

#include "geometry/ZuImageHandlerRegistry.h"
#include "geometry/ZuMoxDeformer.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxMeshConverter.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "geometry/ZuMoxShape.h"
#include "geometry/ZuMoxTexture.h"
#include "geometry/ZuMoxVideo.h"
#include "base/ZugeMatrixMath.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxPose.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManagerKinds.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

ZuImageHandlerRegistry* ZuMoxSdkManager::NewImageHandlerRegistry()
{
    // An allocation failure gives a null result in place of an exception, so the caller has to
    // test the pointer. The other factories of this file that use std::nothrow work in the same
    // way.
    return new (std::nothrow) ZuImageHandlerRegistry(this);
}

void ZuMoxSdkManager::DeleteObject(ZuImageHandlerRegistry* registry)
{
    delete registry;
}

// Materials

ZuMoxMaterial* ZuMoxSdkManager::NewMaterial(const char* fullName)
{
    ZuMoxMaterial* material = new (std::nothrow) ZuMoxMaterial(this, fullName);
    // A constructor has no result to report failure with, so a missing property handler is taken
    // as the sign that the material is only half built. It is then destroyed here, and the caller
    // sees the same null as for a failed allocation. Textures, videos and deformers are tested
    // alike.
    if (material && !material->GetPropertyHandler()) {
        delete material;
        return nullptr;
    }
    return material;
}

ZuMoxMaterial* ZuMoxSdkManager::CreateMaterial(const char* name)
{
    // CreateMaterial and FindMaterial both form the full name with MakeObjectName and the same
    // prefix; if one of them changed its prefix, lookups would no longer fit the names given at
    // creation. NewMaterial takes a name that is already full. A null from it goes on to
    // AdoptRenamed unchecked.
    return AdoptRenamed(m_materials, NewMaterial(MakeObjectName("Material::", name)), m_materialStrategy);
}

ZuMoxMaterial* ZuMoxSdkManager::FindMaterial(const char* name, int occurrence)
{
    return FindNamed(m_materials, MakeObjectName("Material::", name), occurrence);
}

void ZuMoxSdkManager::DeleteObject(ZuMoxMaterial* material)
{
    // The connections are cut while the material is still whole, then it is destroyed. The call
    // needs a real object, so null must not be passed, unlike in the overloads that consist of a
    // plain delete.
    material->DisconnectAll();
    delete material;
}

// Textures

ZuMoxTexture* ZuMoxSdkManager::NewTexture(const char* fullName)
{
    ZuMoxTexture* texture = new (std::nothrow) ZuMoxTexture(this, fullName);
    if (texture && !texture->GetPropertyHandler()) {
        delete texture;
        return nullptr;
    }
    return texture;
}

ZuMoxTexture* ZuMoxSdkManager::CreateTexture(const char* name)
{
    return AdoptRenamed(m_textures, NewTexture(MakeObjectName("Texture::", name)), m_textureStrategy);
}

ZuMoxTexture* ZuMoxSdkManager::FindTexture(const char* name, int occurrence)
{
    return FindNamed(m_textures, MakeObjectName("Texture::", name), occurrence);
}

void ZuMoxSdkManager::DeleteObject(ZuMoxTexture* texture)
{
    texture->DisconnectAll();
    delete texture;
}

// Video clips

ZuMoxVideo* ZuMoxSdkManager::NewVideo(const char* fullName)
{
    ZuMoxVideo* video = new (std::nothrow) ZuMoxVideo(this, fullName);
    if (video && !video->GetPropertyHandler()) {
        delete video;
        return nullptr;
    }
    return video;
}

ZuMoxVideo* ZuMoxSdkManager::CreateVideo(const char* name)
{
    return AdoptRenamed(m_videos, NewVideo(MakeObjectName("Video::", name)), m_videoStrategy);
}

ZuMoxVideo* ZuMoxSdkManager::FindVideo(const char* name, int occurrence)
{
    return FindNamed(m_videos, MakeObjectName("Video::", name), occurrence);
}

void ZuMoxSdkManager::DeleteObject(ZuMoxVideo* video)
{
    video->DisconnectAll();
    delete video;
}

// Links and deformers

ZuMoxLink* ZuMoxSdkManager::NewLink()
{
    return new (std::nothrow) ZuMoxLink();
}

void ZuMoxSdkManager::DeleteObject(ZuMoxLink* link)
{
    delete link;
}

ZuMoxMesh* ZuMoxSdkManager::NewMesh()
{
    return new (std::nothrow) ZuMoxMesh(this);
}

ZuMoxPatch* ZuMoxSdkManager::NewPatch()
{
    return new (std::nothrow) ZuMoxPatch(this);
}

ZuMoxNurb* ZuMoxSdkManager::NewNurb()
{
    return new (std::nothrow) ZuMoxNurb(this);
}

ZuMoxShape* ZuMoxSdkManager::NewShape()
{
    return new (std::nothrow) ZuMoxShape(this);
}

ZuMoxMesh* ZuMoxSdkManager::CreateMesh()
{
    // NewMesh only makes the object; this step also enters it in m_nodeAttributes, the list shared
    // with patches and NURBS.
    return Adopt(m_nodeAttributes, NewMesh());
}

ZuMoxPatch* ZuMoxSdkManager::CreatePatch()
{
    return Adopt(m_nodeAttributes, NewPatch());
}

ZuMoxNurb* ZuMoxSdkManager::CreateNurb()
{
    return Adopt(m_nodeAttributes, NewNurb());
}

// Shapes are made here directly: no factory of a derived manager makes them.
ZuMoxShape* ZuMoxSdkManager::CreateShape()
{
    // Shapes go to m_shapes, apart from the node attributes, since a shape belongs to a geometry
    // and not to a node.
    return Adopt(m_shapes, new (std::nothrow) ZuMoxShape(this));
}

void ZuMoxSdkManager::DeleteObject(ZuMoxShape* shape)
{
    delete shape;
}

ZuMoxDeformer* ZuMoxSdkManager::NewDeformer(const char* fullName, const char* kind)
{
    if (!fullName || !kind)
        return nullptr;
    ZuMoxDeformer* deformer = new (std::nothrow) ZuMoxDeformer(this, fullName, kind);
    if (deformer && !deformer->GetPropertyHandler()) {
        delete deformer;
        return nullptr;
    }
    return deformer;
}

ZuMoxDeformer* ZuMoxSdkManager::CreateDeformer(const char* name, const char* kind)
{
    // The test is needed here although NewDeformer repeats it: the kind is already used for the
    // name prefix while the arguments of that call are worked out.
    if (!kind)
        return nullptr;
    return AdoptRegistered(NewDeformer(MakeObjectName(GetDeformerNamePrefix(kind), name), kind));
}

// The bind pose of skinned geometry

namespace {

ZugeMatrix PoseMatrix(const ZugeAffineMatrix& m)
{
    ZugeMatrix out;
    ZugeMatrixCopy(out, m);
    return out;
}

bool NearlyEqual(const ZugeAffineMatrix& a, const ZugeAffineMatrix& b)
{
    // A result of 0 means equal within 0.5. The tolerance acts on BuildBindPose in two directions:
    // a tighter one lets fewer link matrices pass as identity, but makes more transforms count as
    // different.
    return ZugeAffineMatrixCompare(a, b, 0.5) == 0;
}

// Whether a bind pose other than ours holds the node. Entries are named
// without prefix, as the builder adds them, but files may name them in full:
// both forms are looked for.
bool HeldElsewhere(ZuMoxSdkManager* manager, ZuMoxNode* node, const ZuMoxPose* ours)
{
    // Finding our own pose settles the answer as false, even if another pose holds the node too. A
    // node can be in ours already, as the bone of an earlier geometry, and must still get its own
    // entry. While ours is null, one pose holding the node is enough for true.
    ZuArrayTemplate<ZuMoxPose*> poses;
    ZuArrayTemplate<int> indices;
    ZuMoxPose::GetBindPoseContaining(manager, node->GetInitialName(), poses, indices);
    ZuMoxPose::GetBindPoseContaining(manager, StripObjectNamePrefix(node->GetInitialName()), poses, indices);
    for (int i = 0; i < poses.GetCount(); ++i)
        if (poses[i] == ours)
            return false;
    return poses.GetCount() > 0;
}

} // namespace

// Walks the nodes of the manager and gathers the skinned ones, with their bones, into one new
// pose. Nodes held by another bind pose are left out.
void ZuMoxSdkManager::BuildBindPose(ZuMoxSceneContainer* scene)
{
    if (!scene)
        return;
    const ZugeAffineMatrix identity;
    ZuMoxPose* pose = nullptr;
    for (int n = 0; n < GetNodeCount(); ++n) {
        ZuMoxNode* node = GetNode(n);
        ZuMoxGeometry* geometry = node ? node->GetGeometry() : nullptr;
        if (!geometry || geometry->GetLinkCount() == 0 || HeldElsewhere(this, node, pose))
            continue;
        // The first link serves as the yardstick for the others; the link count was tested above,
        // so link 0 exists.
        ZugeAffineMatrix first = geometry->GetLink(0)->GetTransformMatrix();
        bool linksIdentity = true;
        bool transformsEqual = true;
        for (int i = 0; i < geometry->GetLinkCount(); ++i) {
            const ZuMoxLink* link = geometry->GetLink(i);
            linksIdentity = linksIdentity && NearlyEqual(link->GetTransformLinkMatrix(), identity);
            transformsEqual = transformsEqual && NearlyEqual(link->GetTransformMatrix(), first);
        }
        // Link matrices that say nothing while the transforms disagree: the
        // matrices are derived from where the node is at time 0.
        const bool derive = linksIdentity && !transformsEqual;
        ZugeAffineMatrix global;
        if (derive)
            global = node->EvaluateGlobalTransform(ZuTime(0));
        // The pose is made at the first node that needs it, so a scene without such nodes gets no
        // empty pose. From then on HeldElsewhere is given this pose.
        if (!pose) {
            pose = CreatePose("MoxSDKBindPose", 1);
            if (!pose)
                return;
            scene->AddPose(pose);
        }
        for (int i = 0; i < geometry->GetLinkCount(); ++i) {
            const ZuMoxLink* link = geometry->GetLink(i);
            // The node gets one entry, from link 0, and before the bone is tested: it is recorded
            // even when that link has no bone.
            const ZugeAffineMatrix transform = link->GetTransformMatrix();
            if (i == 0)
                pose->Add(StripObjectNamePrefix(node->GetInitialName()), PoseMatrix(derive ? global : transform),
                          false);
            // A link may have no bone (yet): it has no entry to give.
            ZuMoxNode* bone = link->GetLink();
            if (!bone)
                continue;
            // The link matrix, then the inverse of the transform, then the
            // node: the product reads from the right.
            const ZugeAffineMatrix linkMatrix = link->GetTransformLinkMatrix();
            // Example with pure translations along x: node at 10, transform at 4, link matrix
            // identity. The derived bone matrix is 10 - 4 + 0 = 6, which keeps the offset between
            // bone and geometry. Without deriving, the link matrix is stored as it is.
            pose->Add(StripObjectNamePrefix(bone->GetInitialName()),
                      PoseMatrix(derive ? global * transform.Inverse() * linkMatrix : linkMatrix), false);
        }
    }
}

// Geometry converters

ZuMoxMeshConverter* ZuMoxSdkManager::NewGeometryConverter()
{
    return new (std::nothrow) ZuMoxMeshConverter(this);
}

void ZuMoxSdkManager::DeleteObject(ZuMoxMeshConverter* converter)
{
    delete converter;
}

} // namespace moxsdk_2005_08_beta1

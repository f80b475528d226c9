// The members of ZuMoxSdkManager for the kinds of this folder.

#include "geometry/ZuImageHandlerRegistry.h"
#include "geometry/ZuMoxDeformer.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "geometry/ZuMoxShape.h"
#include "geometry/ZuMoxTexture.h"
#include "geometry/ZuMoxVideo.h"
#include "scene/ZuMoxSdkManagerKinds.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

ZuImageHandlerRegistry* ZuMoxSdkManager::NewImageHandlerRegistry()
{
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
    if (material && !material->GetPropertyHandler()) {
        delete material;
        return nullptr;
    }
    return material;
}

ZuMoxMaterial* ZuMoxSdkManager::CreateMaterial(const char* name)
{
    return AdoptRenamed(m_materials, NewMaterial(MakeObjectName("Material::", name)), m_materialStrategy);
}

ZuMoxMaterial* ZuMoxSdkManager::FindMaterial(const char* name, int occurrence)
{
    return FindNamed(m_materials, MakeObjectName("Material::", name), occurrence);
}

void ZuMoxSdkManager::DeleteObject(ZuMoxMaterial* material)
{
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
    if (!kind)
        return nullptr;
    return AdoptRegistered(NewDeformer(MakeObjectName(GetDeformerNamePrefix(kind), name), kind));
}

} // namespace moxsdk_2005_08_beta1

// The members of ZuMoxGlobalCameraSettings that use the cameras of this
// folder.

#include "objects/ZuProperty.h"
#include "rigging/ZuMoxCamera.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxGlobalCameraSettings.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSdkManager.h"

#include <cstring>

namespace moxsdk_2005_08_beta1 {

// Builds one camera on its own hidden node for each viewer, then places them all through Reset.
// Without a manager no camera is made and only the default camera name and viewing mode get their
// values.
ZuMoxGlobalCameraSettings::ZuMoxGlobalCameraSettings(ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene)
    : m_manager(manager), m_scene(scene), m_defaultCamera(""), m_defaultViewingMode(0), m_cameras{}, m_nodes{},
      m_positions{}, m_positionIndices{}, m_error(kErrorTexts, eErrorCount)
{
    for (int i = 0; manager && i < eViewerCount; ++i) {
        ZuMoxCamera* camera = manager->CreateCamera();
        ZuMoxNode* node = camera ? manager->CreateNode(GetViewerName(i)) : nullptr;
        if (!node) {
            // A camera is only ever handed out on its node.
            if (camera)
                manager->DestroyNodeAttribute(camera);
            // The slot keeps its null camera and node, which is why the other methods test
            // m_cameras before they use an entry. The remaining viewers are still made.
            continue;
        }
        node->SetNodeAttribute(camera);
        node->SetVisibility(false);
        m_cameras[i] = camera;
        m_nodes[i] = node;
        ZuMoxPropertyHandler* holder = node->GetPropertyHandler();
        // Finds the translation property once and keeps both pointer and index. The index lets
        // SetViewerPosition check with a single lookup that the holder still has this very
        // property.
        for (int k = 0; holder && k < holder->GetPropertyCount(); ++k)
            if (ZuProperty* property = holder->GetProperty(k);
                property && std::strcmp(property->GetName(), "Lcl Translation") == 0) {
                m_positions[i] = property;
                m_positionIndices[i] = k;
                break;
            }
    }
    Reset();
}

// Copies settings from camera to camera, and only where both sides have one. The nodes and the
// remembered position properties stay with their own object, since they belong to the scene it was
// made for.
ZuMoxGlobalCameraSettings& ZuMoxGlobalCameraSettings::operator=(const ZuMoxGlobalCameraSettings& other)
{
    if (&other == this)
        return *this;
    m_defaultCamera = other.m_defaultCamera;
    m_defaultViewingMode = other.m_defaultViewingMode;
    for (int i = 0; i < eViewerCount; ++i)
        if (m_cameras[i] && other.m_cameras[i])
            m_cameras[i]->Copy(*other.m_cameras[i]);
    return *this;
}

void ZuMoxGlobalCameraSettings::Reset()
{
    m_defaultCamera = GetViewerName(ePerspective);
    m_defaultViewingMode = 0;
    // The rows are matched to the viewers by index, so their order must follow the viewer numbers.
    // The two viewers on the Y axis, at 4000 and -4000, take -Z as up: an up vector along the line
    // to the origin would leave the roll of the view open.
    const struct
    {
        ZuMoxCamera::ECameraProjectionType mProjection;
        double mNear;
        double mFar;
        ZugeTVector mPosition;
        ZugeTVector mUp;
    } viewers[eViewerCount] = {
        {ZuMoxCamera::ePerspective, 10.0, 4000.0, ZugeTVector(0, 71.3, 287.5, 1), ZugeTVector(0, 1, 0, 1)},
        {ZuMoxCamera::eOrthogonal, 1.0, 30000.0, ZugeTVector(0, 4000, 0, 1), ZugeTVector(0, 0, -1, 1)},
        {ZuMoxCamera::eOrthogonal, 1.0, 30000.0, ZugeTVector(0, -4000, 0, 1), ZugeTVector(0, 0, -1, 1)},
        {ZuMoxCamera::eOrthogonal, 1.0, 30000.0, ZugeTVector(0, 0, 4000, 1), ZugeTVector(0, 1, 0, 1)},
        {ZuMoxCamera::eOrthogonal, 1.0, 30000.0, ZugeTVector(0, 0, -4000, 1), ZugeTVector(0, 1, 0, 1)},
        {ZuMoxCamera::eOrthogonal, 1.0, 30000.0, ZugeTVector(4000, 0, 0, 1), ZugeTVector(0, 1, 0, 1)},
        {ZuMoxCamera::eOrthogonal, 1.0, 30000.0, ZugeTVector(-4000, 0, 0, 1), ZugeTVector(0, 1, 0, 1)},
    };
    for (int i = 0; i < eViewerCount; ++i) {
        ZuMoxCamera* camera = m_cameras[i];
        if (!camera)
            continue;
        camera->ResetAllButPosition();
        // The position is left out of the camera's own reset and goes through the remembered
        // property instead.
        SetViewerPosition(i, viewers[i].mPosition);
        camera->SetFieldOfViewAngle(40.0);
        camera->SetProjectionType(viewers[i].mProjection);
        camera->SetNearPlane(viewers[i].mNear);
        camera->SetFarPlane(viewers[i].mFar);
        camera->SetUpVector(viewers[i].mUp);
    }
}

// A search by name walks the node's dozens of handles, and every clear of
// the scene places all seven viewers.
void ZuMoxGlobalCameraSettings::SetViewerPosition(int viewer, const ZugeTVector& position)
{
    ZuMoxCamera* camera = m_cameras[viewer];
    ZuMoxNode* node = m_nodes[viewer];
    ZuProperty* property = m_positions[viewer];
    ZuMoxPropertyHandler* holder = node ? node->GetPropertyHandler() : nullptr;
    // The remembered property is used only while the camera is still on its node and the holder
    // has the same pointer at the same index. The order matters: the name is read last, after the
    // pointer was found in the holder, so a property that is gone is not touched. If one test
    // fails, the camera sets the position itself.
    if (!property || !holder || camera->GetNode() != node || holder->GetProperty(m_positionIndices[viewer]) != property ||
        std::strcmp(property->GetName(), "Lcl Translation") != 0)
        return camera->SetPosition(position);
    // Only x, y and z are written. The curve defaults follow only when the write succeeded.
    if (ZuMoxCustomProperty::WriteVector(property, position[0], position[1], position[2]))
        node->UpdateCurveDefaultsOfProperty(property);
}

// Copies the camera's settings into the viewer of exactly that name and keeps no pointer to the
// camera passed in. A name that matches no viewer changes nothing.
void ZuMoxGlobalCameraSettings::SetCameraProducer(const char* name, const ZuMoxCamera* camera)
{
    if (!name || !*name || !camera)
        return;
    for (int i = 0; i < eViewerCount; ++i)
        if (std::strcmp(name, GetViewerName(i)) == 0 && m_cameras[i])
            m_cameras[i]->Copy(*camera);
}

} // namespace moxsdk_2005_08_beta1

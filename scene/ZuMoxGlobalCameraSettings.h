#pragma once

#include "base/ZuError.h"
#include "base/ZuString.h"

class ZuProperty;
class ZugeTVector;

namespace moxsdk_2005_08_beta1 {

class ZuMoxCamera;
class ZuMoxNode;
class ZuMoxSceneContainer;
class ZuMoxSdkManager;

// The scene's default camera and viewing mode, and the seven viewer
// cameras, each on a node of its own, "Model::Producer Perspective" to
// "Model::Producer Left", that belongs to no scene content and has no
// parent. The manager makes and destroys cameras and nodes; the settings
// cannot be copied, only assigned, camera by camera.
//
// The members that use the cameras themselves are defined with the camera
// class, in the rigging folder.
class ZuMoxGlobalCameraSettings
{
public:
    enum EError : int
    {
        eNullParameter = 0,
        eUnknownCameraName = 1,
        eErrorCount = 2,
    };

    enum EViewer : int
    {
        ePerspective = 0,
        eTop = 1,
        eBottom = 2,
        eFront = 3,
        eBack = 4,
        eRight = 5,
        eLeft = 6,
        eViewerCount = 7,
    };

    // Without a manager, or when one could not make them, a viewer has no
    // camera or node.
    ZuMoxGlobalCameraSettings(ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene);
    ZuMoxGlobalCameraSettings(const ZuMoxGlobalCameraSettings&) = delete;
    // The default camera, the viewing mode and each camera's values.
    ZuMoxGlobalCameraSettings& operator=(const ZuMoxGlobalCameraSettings& other);
    // Destroys the seven nodes with their cameras through the manager.
    ~ZuMoxGlobalCameraSettings();

    // "Producer Perspective", mode 0, the viewers at their places.
    void Reset();

    // A viewer's name, "Camera Switcher", or the name of a node below the
    // scene's root, given with or without its "Model::" prefix.
    bool SetDefaultCamera(const char* name);
    const char* GetDefaultCamera() const { return m_defaultCamera.Buffer(); }
    void SetDefaultViewingMode(int mode) { m_defaultViewingMode = mode; }
    int GetDefaultViewingMode() const { return m_defaultViewingMode; }

    // "Producer Perspective" ... "Producer Left"; null past the last.
    static const char* GetViewerName(int viewer);
    // Null past the last.
    ZuMoxCamera* GetViewerCamera(int viewer) const;
    ZuMoxNode* GetViewerNode(int viewer) const;

    ZuMoxCamera* GetCameraProducerPerspective() const { return m_cameras[ePerspective]; }
    ZuMoxCamera* GetCameraProducerTop() const { return m_cameras[eTop]; }
    ZuMoxCamera* GetCameraProducerBottom() const { return m_cameras[eBottom]; }
    ZuMoxCamera* GetCameraProducerFront() const { return m_cameras[eFront]; }
    ZuMoxCamera* GetCameraProducerBack() const { return m_cameras[eBack]; }
    ZuMoxCamera* GetCameraProducerRight() const { return m_cameras[eRight]; }
    ZuMoxCamera* GetCameraProducerLeft() const { return m_cameras[eLeft]; }
    ZuMoxNode* GetCameraProducerPerspectiveNode() const { return m_nodes[ePerspective]; }
    ZuMoxNode* GetCameraProducerTopNode() const { return m_nodes[eTop]; }
    ZuMoxNode* GetCameraProducerBottomNode() const { return m_nodes[eBottom]; }
    ZuMoxNode* GetCameraProducerFrontNode() const { return m_nodes[eFront]; }
    ZuMoxNode* GetCameraProducerBackNode() const { return m_nodes[eBack]; }
    ZuMoxNode* GetCameraProducerRightNode() const { return m_nodes[eRight]; }
    ZuMoxNode* GetCameraProducerLeftNode() const { return m_nodes[eLeft]; }

    // The viewer of exactly that name copies the camera; nothing for an
    // empty or unknown name or a null camera.
    void SetCameraProducer(const char* name, const ZuMoxCamera* camera);

    ZuError& GetError() { return m_error; }
    int GetErrorCode() const { return m_error.GetCode(); }
    const char* GetErrorText() const { return m_error.GetText(); }

private:
    static const char* const kErrorTexts[eErrorCount];

    // The viewer's position goes to the "Lcl Translation" its node was made
    // with while the node still holds it there; else by name, as any node's.
    void SetViewerPosition(int viewer, const ZugeTVector& position);

    ZuMoxSdkManager* m_manager;
    ZuMoxSceneContainer* m_scene;
    ZuString m_defaultCamera;
    int m_defaultViewingMode;
    ZuMoxCamera* m_cameras[eViewerCount];
    ZuMoxNode* m_nodes[eViewerCount];
    ZuProperty* m_positions[eViewerCount];
    int m_positionIndices[eViewerCount];
    ZuError m_error;
};

} // namespace moxsdk_2005_08_beta1

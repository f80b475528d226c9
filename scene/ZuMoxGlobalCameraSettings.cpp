/*
 * Looks up the seven viewer cameras and their nodes by number, checks a name before it becomes the
 * scene's default camera, and destroys the viewer nodes at the end. The name table and the two
 * pointer arrays share one index, the EViewer value. A refused name sets a code in m_error and
 * leaves the default camera as it was.
 */
#include "scene/ZuMoxGlobalCameraSettings.h"

#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

// In the order of EViewer, whose value is the index here: eBottom is 2 and gives "Producer
// Bottom".
const char* const kViewerNames[ZuMoxGlobalCameraSettings::eViewerCount] = {
    "Producer Perspective", "Producer Top", "Producer Bottom", "Producer Front",
    "Producer Back",        "Producer Right", "Producer Left"};

} // namespace

const char* const ZuMoxGlobalCameraSettings::kErrorTexts[eErrorCount] = {"Null parameter.", "Unknown camera name."};

ZuMoxGlobalCameraSettings::~ZuMoxGlobalCameraSettings()
{
    // The manager deletes scenes first, and with them these settings, so
    // the nodes are still listed when they are destroyed here.
    for (ZuMoxNode*& node : m_nodes) {
        if (node && m_manager)
            m_manager->DestroyNode(node, true);
        node = nullptr;
    }
}

const char* ZuMoxGlobalCameraSettings::GetViewerName(int viewer)
{
    return viewer >= 0 && viewer < eViewerCount ? kViewerNames[viewer] : nullptr;
}

ZuMoxCamera* ZuMoxGlobalCameraSettings::GetViewerCamera(int viewer) const
{
    return viewer >= 0 && viewer < eViewerCount ? m_cameras[viewer] : nullptr;
}

ZuMoxNode* ZuMoxGlobalCameraSettings::GetViewerNode(int viewer) const
{
    return viewer >= 0 && viewer < eViewerCount ? m_nodes[viewer] : nullptr;
}

bool ZuMoxGlobalCameraSettings::SetDefaultCamera(const char* name)
{
    if (!name) {
        m_error.SetCode(eNullParameter);
        return false;
    }
    // The fixed names are compared first; the node tree is searched only when neither the switcher
    // nor a viewer matches, and only when there is a scene with a root.
    bool known = std::strcmp(name, "Camera Switcher") == 0;
    for (int i = 0; !known && i < eViewerCount; ++i)
        known = std::strcmp(name, kViewerNames[i]) == 0;
    ZuMoxNode* root = !known && m_scene ? m_scene->GetRootNode() : nullptr;
    if (root)
        known = root->FindChild(name, true, false) != nullptr;
    if (!known) {
        m_error.SetCode(eUnknownCameraName);
        return false;
    }
    m_defaultCamera = name;
    return true;
}

} // namespace moxsdk_2005_08_beta1

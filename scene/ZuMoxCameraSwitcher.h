#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuString.h"
#include "scene/ZuMoxNodeAttribute.h"

class ZuFCurve;

namespace moxsdk_2005_08_beta1 {

// Switches a scene's view between cameras: the "Camera Index" channel of
// each take of its node says which, and the names list the cameras. It
// has no properties.
class ZuMoxCameraSwitcher : public ZuMoxNodeAttribute
{
public:
    explicit ZuMoxCameraSwitcher(ZuMoxSdkManager* manager);
    ~ZuMoxCameraSwitcher() override;

    int GetAttributeType() const override { return eCameraSwitcher; }
    // "Camera Index" below the take's root, with a curve of default 1.
    void AddTakeChannels(ZuMoxTakeNode* take) override;
    void RemoveTakeChannels(ZuMoxTakeNode* take) override;

    // The default of take 0's "Camera Index", truncated toward zero with the
    // range of int kept (NaN gives 0); 0 while there is no such curve.
    int GetDefaultCameraIndex() const;
    // Nothing while there is no such curve.
    void SetDefaultCameraIndex(int index);

    // A copy of the name, appended; its index, or -1 when memory ran out.
    int AddCameraName(const char* name);
    int GetCameraNameCount() const { return m_cameraNames.GetCount(); }
    // Null outside 0 to count - 1.
    const char* GetCameraName(int index) const;
    // Appends copies of the other's names.
    void CopyCameraNames(const ZuMoxCameraSwitcher& other);
    void ClearCameraNames();

private:
    ZuFCurve* CameraIndexCurve() const;

    ZuArrayTemplate<ZuString*> m_cameraNames;
};

} // namespace moxsdk_2005_08_beta1

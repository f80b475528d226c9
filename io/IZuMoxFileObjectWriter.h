#pragma once

namespace moxsdk_2005_08_beta1 {

class IMoxObject;
class ZuMoxSceneContainer;
class ZuStreamOptions;

// What the MOX writers add to ZuMoxWriter: their options and their write
// over a scene-file object that is open already, for a scene nested in it.
class IZuMoxFileObjectWriter
{
public:
    // A new options object the caller destroys, or null.
    virtual ZuStreamOptions* GetWriteOptions(IMoxObject* file) = 0;
    virtual bool Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options, IMoxObject* file) = 0;

protected:
    ~IZuMoxFileObjectWriter() = default;
};

}  // namespace moxsdk_2005_08_beta1
